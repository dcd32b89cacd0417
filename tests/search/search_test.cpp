// Simulations (leaf rules, backup, superko, selection), the transposition table, the pass and
// resign rules and whole move decisions on one thread with fixed seeds.
#include "search/search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <tuple>
#include <string>
#include <vector>

#include "rules/random.h"
#include "search/config.h"
#include "search/transposition_table.h"
#include "tests/search/search_fixture.h"
#include "tests/support/fixture.h"

namespace {

using search_fixture::game_from_text;

// A new child for a list that adopt_children hands to its parent.
SearchNode* new_child(std::vector<SearchNode*>& list, int move, float prior, int visits = 0, double black_rate = 0.0) {
    // black_rate is from Black's view whatever the side to move, and is stored as a sum: 0.05 over
    // 91 visits becomes 4.55 wins.
    SearchNode* c = new SearchNode(move, prior, 15);
    c->visits = visits;
    c->black_wins = black_rate * visits;
    list.push_back(c);
    return c;
}

std::vector<SearchNode*> children(SearchNode& node) { return node.children(); }

// The work of the whole-decision tests: one thread, a seeded generator and this many
// simulations give the same tree on any machine, however busy; each decision below is right
// from about half as many on every seed tried.
constexpr int DECISION_SIMULATIONS = 3000;

class SearchTest : public ::testing::Test {
protected:
    // Runs before each test, so the draws of one test do not depend on those of the tests before
    // it. Nothing here clears the transposition table, which is one shared object: entries stored
    // by an earlier test may still be there.
    void SetUp() override {
        cfg_num_threads = 1;
        Rng::get_global().seed(12345);
    }
};

// The slot ignores the upper half of the hash and wraps at 500000. For example 0xFFFFFFFF is
// 4294967295, which leaves 467295, and the low half 0x7A121 is 500001, which leaves 1.
TEST_F(SearchTest, TableSlotIsLow32BitsModuloSize) {
    struct Case {
        uint64_t hash;
        uint32_t slot;
    } cases[] = {
        {0, 0}, {7, 7}, {500000, 0}, {0xFFFFFFFFULL, 467295}, {0x123400000007ULL, 7}, {0xABCD00000007A121ULL, 1},
    };
    for (const Case& c : cases) EXPECT_EQ(TranspositionTable::slot(c.hash), c.slot) << std::hex << c.hash;
}

TEST_F(SearchTest, TableProbeMatchesOnlyTheFullHashAndLaterStoresWin) {
    TranspositionTable& table = TranspositionTable::get();
    const uint64_t h1 = 0x5EED000000012345ULL;
    const uint64_t h2 = 0x7EED000000012345ULL;  // same slot
    table.store(h1, 40.0, 50);

    SearchNode node(PASS, 0.0f, 15);
    node.visits = 10;
    // The entry has 50 visits against the node's 10, so its visits and wins replace those of the
    // node. The all-moves-as-first count stays at the 20 that a new node starts with, because the
    // table does not carry it.
    table.probe(h1, node);
    EXPECT_EQ(node.visits, 50);
    EXPECT_EQ(node.black_wins, 40.0);
    EXPECT_EQ(node.amaf_visits, 20);

    SearchNode more(PASS, 0.0f, 15);
    more.visits = 60;
    table.probe(h1, more);
    EXPECT_EQ(more.visits, 60);  // the entry has fewer visits than the node

    // Both hashes have the low half 0x00012345, so this store overwrites the entry of h1. A probe
    // for h1 then finds a foreign hash and must leave the node alone.
    table.store(h2, 1.0, 99);
    SearchNode other(PASS, 0.0f, 15);
    table.probe(h1, other);
    EXPECT_EQ(other.visits, 0);
    // read returns whatever occupies the slot, so a caller has to compare the hash before using
    // the entry.
    EXPECT_EQ(table.read(h1).hash, h2);
}

TEST_F(SearchTest, FeatureChildLimitGrowsWithTheLogOfVisits) {
    // The pairs sit on both sides of a step, and all fit the larger of 2 and floor(3 ln v) - 7.
    // For 39 visits 3 ln v is 10.99, giving 3, and for 40 it is 11.07, giving 4.
    const int cases[][2] = {{0, 2}, {1, 2}, {28, 2}, {29, 3}, {39, 3}, {40, 4}, {148, 7}, {149, 8}, {2135, 15}, {2136, 16}};
    for (const auto& c : cases) EXPECT_EQ(Search::feature_child_limit(c[0]), c[1]) << c[0];
}

// Backup of a finished game: the score stands from Black's view in black_wins, and the player
// who moved into the node gets all-moves-as-first credit for a win.
TEST_F(SearchTest, TerminalBackupSignsFromBlacksView) {
    struct Case {
        const char* diagram;
        float komi;
        // On 3x3 a lone stone owns all nine points, so Black gets 9 - 0.5 = 8.5 and White's stone
        // gives -9 - 0.5 = -9.5. The empty board with no komi is the draw.
        double score;  // area score minus komi
    } cases[] = {
        {". . .\n. X .\n. . .", 0.5f, 8.5},
        {". . .\n. O .\n. . .", 0.5f, -9.5},
        {". . .\n. . .\n. . .", 0.0f, 0.0},
    };
    for (const Case& c : cases) {
        Game game = game_from_text(c.diagram, BLACK, c.komi);
        Search search(game);
        SuperkoPosition pos = game;
        pos.play_pass();
        pos.play_pass();  // Black to move after two passes
        // A node is expanded once its visits exceed its threshold, and 0 already exceeds -1. It is
        // therefore the finished game, not a low visit count, that ends this simulation at the
        // node.
        SearchNode node(PASS, 0.0f, -1);
        const PlayoutResult r = search.simulate(pos, node);
        // The score is divided by the number of points, here 9, so 8.5 becomes about 0.944.
        const double s = c.score / 9.0;
        EXPECT_TRUE(r.done);
        EXPECT_TRUE(r.played[BLACK].none() && r.played[WHITE].none());
        EXPECT_NEAR(r.normalized_score, s, 1e-6);
        EXPECT_EQ(node.visits, 1);
        EXPECT_EQ(node.amaf_visits, 21);
        // A win counts 1 and a draw 0.5, plus a twentieth of the normalized score. Black's win
        // gives about 1.047, while a loss by 9.5 gives about -0.053, so black_wins can become
        // negative.
        const double expected = 0.05 * s + (s > 0 ? 1.0 : s == 0 ? 0.5 : 0.0);
        EXPECT_NEAR(node.black_wins, expected, 1e-6) << c.diagram;
        // White moved into the node: credited only when White won.
        EXPECT_NEAR(node.amaf_wins, s < 0 ? 10.0 + 1.0 + 0.05 * std::fabs(s) : 10.0, 1e-6) << c.diagram;
        // The result is filed under the hash of the position after both passes, which is the one
        // the node stands for.
        const TranspositionTable::Entry e = TranspositionTable::get().read(pos.hash);
        EXPECT_EQ(e.hash, pos.hash);
        EXPECT_EQ(e.visits, 1);
        EXPECT_NEAR(e.black_wins, expected, 1e-6);
    }
}

TEST_F(SearchTest, LeafIsPlayedOutUntilItsVisitsPassTheThreshold) {
    Game game = game_from_text(R"(
        . . . . .
        . X . . .
        . . O . .
        . . . X .
        . O . . .
    )");
    Search search(game);
    // The threshold is compared with the visits before the simulation. The first four start at 0
    // to 3 visits and play out from the node; the fifth starts at 4, which exceeds 3, and expands
    // it.
    SearchNode node(PASS, 0.0f, 3);
    for (int i = 1; i <= 4; i++) {
        // simulate plays its moves on the position it is given, so each run needs a fresh copy of
        // the game.
        SuperkoPosition pos = game;
        search.simulate(pos, node);
        EXPECT_FALSE(node.has_children()) << i;
        EXPECT_EQ(node.visits, i);
    }
    SuperkoPosition pos = game;
    search.simulate(pos, node);
    ASSERT_TRUE(node.has_children());
    EXPECT_EQ(search.node_count.load(), static_cast<int>(children(node).size()));
    int child_visits = 0;
    for (SearchNode* c : children(node)) child_visits += c->visits.load();
    // The simulation that expands the node goes on into one of the new children instead of
    // stopping there.
    EXPECT_EQ(child_visits, 1);
}

TEST_F(SearchTest, TableEntryWithMoreVisitsRaisesANewNode) {
    Game game = game_from_text(R"(
        . . . . .
        . O . . .
        . . X . .
        . . . O .
        . X X . .
    )");
    // The entry has to be stored under the game's own hash before the simulation, since the node
    // picks it up on its first visit.
    TranspositionTable::get().store(game.hash, 40.0, 50);
    Search search(game);
    SearchNode node(PASS, 0.0f, 15);
    SuperkoPosition pos = game;
    search.simulate(pos, node);
    // 50 visits come from the table and one from this simulation.
    EXPECT_EQ(node.visits, 51);
    EXPECT_TRUE(node.has_children());  // raised above its threshold, expanded at once
    // A lost simulation may take a little away. White owning all 25 points with komi 7.5 scores
    // -32.5, which adds 0.05 * -32.5 / 25 = -0.065 to the 40 wins, hence the margin below 40.
    EXPECT_GT(node.black_wins, 39.9);
}

TEST_F(SearchTest, MoveRepeatingAnArrangementIsInvalidatedAndCountsForTheParent) {
    Game game = game_from_text(R"(
        . . . . .
        . X O . .
        X O . O .
        . X O . .
        . . . . .
    )");
    game.play_move(BLACK, fixture::vertex_at(game, "c3"));  // takes the ko at b3
    ASSERT_EQ(game.ko_point, fixture::vertex_at(game, "b3"));
    Search search(game);
    SearchNode root(PASS, 0.0f, 1);
    std::vector<SearchNode*> list;
    // White's retake would restore the diagram. The child is made by hand because expand leaves
    // out the ko point, and the repetition would then never reach the check made during the
    // simulation.
    SearchNode* retake = new_child(list, fixture::vertex_at(game, "b3"), 1.0f);
    root.adopt_children(list);
    SuperkoPosition pos = game;
    search.simulate(pos, root);
    // The child is marked invalid and gets no visit, but the simulation is not lost: its result is
    // counted at the root.
    EXPECT_FALSE(retake->valid);
    EXPECT_EQ(retake->visits, 0);
    EXPECT_EQ(root.visits, 1);
    SuperkoPosition again = game;
    search.simulate(again, root);  // no valid child: played out from the root
    EXPECT_EQ(retake->visits, 0);
    EXPECT_EQ(root.visits, 2);
}

TEST_F(SearchTest, SelectionWithFeaturePriors) {
    Game game = search_fixture::empty_game(9);
    Search search(game);
    ASSERT_FALSE(search.use_network);
    struct Child {
        float prior;
        int visits;
        double black_rate;
        double amaf_wins;
        int amaf_visits;
        bool valid;
    };
    // With feature priors the children are considered in list order up to feature_child_limit,
    // counting valid ones. At 0 visits the limit is 2, so the prior 0.9 in third place is not
    // seen; at 29 visits the limit is 3 and it wins. In the case with an invalid first child, the
    // second and third are compared and 0.2 beats 0.1. In the last case a rate of 30 in 40
    // outweighs the higher prior of a child with 10 in 20.
    struct Case {
        const char* name;
        int node_visits;
        int color;
        std::vector<Child> children;
        int expected;  // index in list order, -1 for none
    } cases[] = {
        {"two considered at 0 visits", 0, BLACK, {{0.2f, 0, 0, 10, 20, true}, {0.1f, 0, 0, 10, 20, true}, {0.9f, 0, 0, 10, 20, true}}, 0},
        {"three considered from 29", 29, BLACK, {{0.2f, 0, 0, 10, 20, true}, {0.1f, 0, 0, 10, 20, true}, {0.9f, 0, 0, 10, 20, true}}, 2},
        {"invalid ones not counted", 0, BLACK, {{0.9f, 0, 0, 10, 20, false}, {0.1f, 0, 0, 10, 20, true}, {0.2f, 0, 0, 10, 20, true}, {0.8f, 0, 0, 10, 20, true}}, 2},
        {"none valid", 5, BLACK, {{0.9f, 0, 0, 10, 20, false}}, -1},
        {"good win rate for Black", 28, BLACK, {{0.1f, 100, 0.9, 10, 20, true}, {0.1f, 0, 0, 10, 20, true}}, 0},
        {"the same child is bad for White", 28, WHITE, {{0.1f, 100, 0.9, 10, 20, true}, {0.1f, 0, 0, 10, 20, true}}, 1},
        {"all-moves-as-first rate", 0, BLACK, {{0.5f, 0, 0, 10, 20, true}, {0.0f, 0, 0, 30, 40, true}}, 1},
    };
    for (const Case& c : cases) {
        SearchNode node(PASS, 0.0f, 1);
        node.visits = c.node_visits;
        std::vector<SearchNode*> list;
        for (size_t i = 0; i < c.children.size(); i++) {
            const Child& d = c.children[i];
            // The move field holds the list index, so the chosen child can be compared with the
            // expected index directly.
            SearchNode* n = new_child(list, static_cast<int>(i), d.prior, d.visits, d.black_rate);
            n->amaf_wins = d.amaf_wins;
            n->amaf_visits = d.amaf_visits;
            n->valid = d.valid;
        }
        node.adopt_children(list);
        SearchNode* chosen = search.select_child(node, c.color);
        EXPECT_EQ(chosen == nullptr ? -1 : chosen->move, c.expected) << c.name;
    }
}

TEST_F(SearchTest, SelectionWithNetworkPriors) {
    Game game = search_fixture::empty_game(19);
    Search search(game);
    // The 19x19 board switches the network priors on, where the 9x9 board of the previous test
    // leaves them off.
    ASSERT_TRUE(search.use_network);
    struct Child {
        float prior;
        int visits;
        double black_rate;
        bool valid;
    };
    // A child is dropped when its prior falls below a fifth of that of the first valid child. With
    // 0.5 the cut is 0.1, so 0.09 is out and 0.2 stays. In the third case the cut comes from 0.3
    // and is 0.06, which lets 0.1 through; the invalid 0.9 would have set it to 0.18.
    struct Case {
        const char* name;
        std::vector<Child> children;
        int expected;
    } cases[] = {
        {"a fifth of the first prior is cut", {{0.5f, 100, 0.2, true}, {0.09f, 0, 0, true}}, 0},
        {"unvisited child explores", {{0.5f, 100, 0.2, true}, {0.2f, 0, 0, true}}, 1},
        {"first valid child sets the cut", {{0.9f, 0, 0, false}, {0.3f, 10, 0.5, true}, {0.1f, 0, 0, true}}, 2},
        {"visited by win rate and prior", {{0.3f, 50, 0.3, true}, {0.3f, 50, 0.6, true}}, 1},
    };
    for (const Case& c : cases) {
        SearchNode node(PASS, 0.0f, 1);
        std::vector<SearchNode*> list;
        for (size_t i = 0; i < c.children.size(); i++) {
            const Child& d = c.children[i];
            new_child(list, static_cast<int>(i), d.prior, d.visits, d.black_rate)->valid = d.valid;
        }
        node.adopt_children(list);
        SearchNode* chosen = search.select_child(node, BLACK);
        EXPECT_EQ(chosen == nullptr ? -1 : chosen->move, c.expected) << c.name;
    }
}

// A position where Black leads on the board: Black's wall on f, White's on g.
const char* BLACK_LEADS = R"(
    . . . . . X O . .
    . . . . . X O . .
    . . . . . X O . .
    . . . . . X O . .
    . . . . . X O . .
    . . . . . X O . .
    . . . . . X O . .
    . . . . . X O . .
    . . . . . X O . .
)";

// Without a further stone Black owns columns a to f, 54 points against 27, and leads by 19.5 after
// a komi of 7.5. On the empty 3x3 board komi alone puts White ahead. A third of the 81 points is
// 27 moves, so resigning is possible at move 28 but not at 27, and it also needs more than 90
// visits, which is why 91 and 90 are paired.
TEST_F(SearchTest, PassAndResignRules) {
    struct Case {
        const char* name;
        const char* diagram;
        bool opponent_passed;
        int flags;
        int move_number;
        // children in list order: move text, visits, Black's win rate
        std::vector<std::tuple<const char*, int, double>> children;
        const char* expected;
        const char* log;
    } cases[] = {
        {"pass preferred when close", BLACK_LEADS, true, 0, 0, {{"a1", 200, 0.95}, {"pass", 150, 0.93}}, "pass",
         "Preferring to pass since it's 93.00% compared to 95.00%.\nPassing wins :-)\n"},
        {"opponent passed, pass barely tried, Black leads", BLACK_LEADS, true, 0, 0, {{"a1", 200, 0.6}, {"pass", 10, 0.5}}, "pass",
         "Passing wins, I'll pass out\nPassing wins :-)\n"},
        {"opponent passed, White leads", ". . .\n. . .\n. . .", true, 0, 0, {{"a1", 200, 0.6}, {"pass", 10, 0.5}}, "a1",
         "Passing loses, I'll play on\n"},
        {"avoid passing", BLACK_LEADS, false, Search::AVOID_PASS, 0, {{"pass", 200, 0.9}, {"b2", 100, 0.5}}, "b2",
         "Preferring not to pass.\n"},
        {"avoid passing, nothing else", BLACK_LEADS, false, Search::AVOID_PASS, 0, {{"pass", 200, 0.9}}, "pass",
         "Pass is the only acceptable move.\n"},
        {"pass loses", ". . .\n. . .\n. . .", false, 0, 0, {{"pass", 200, 0.9}, {"b2", 10, 0.5}}, "b2",
         "Passing loses :-(\nAvoiding pass because it loses.\n"},
        {"resign after a third of the board", BLACK_LEADS, false, 0, 28, {{"a1", 91, 0.05}, {"b1", 50, 0.02}}, "resign",
         "Score looks bad. Resigning.\n"},
        {"no resignation at a third", BLACK_LEADS, false, 0, 27, {{"a1", 91, 0.05}, {"b1", 50, 0.02}}, "a1", ""},
        {"no resignation with 90 visits", BLACK_LEADS, false, 0, 28, {{"a1", 90, 0.05}, {"b1", 50, 0.02}}, "a1", ""},
    };
    for (const Case& c : cases) {
        Game game = game_from_text(c.diagram, WHITE, 7.5f);
        if (c.opponent_passed) {
            game.play_move(WHITE, PASS);
        } else {
            // Any stone makes the last move something other than a pass. a2 is used by none of the
            // children, so their points stay empty.
            game.play_move(WHITE, fixture::vertex_at(game, "a2"));
        }
        // The move number is only ever raised, so cases that give 0 keep the real count of the
        // game. The explicit type is needed because the two arguments differ in type.
        game.move_number = std::max<uint64_t>(game.move_number, c.move_number);
        Search search(game);
        std::vector<SearchNode*> list;
        for (const auto& [text, visits, rate] : c.children) {
            new_child(list, fixture::vertex_at(game, text), 0.1f, visits, rate);
        }
        search.root.adopt_children(list);
        ::testing::internal::CaptureStderr();
        // The children's rates are from Black's view and Black is choosing, so they appear in the
        // log unchanged.
        const int move = search.choose_move(BLACK, c.flags);
        const std::string log = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(game.move_to_text(move), c.expected) << c.name;
        EXPECT_EQ(log, c.log) << c.name;
    }
}

TEST_F(SearchTest, OpeningTableAnswersWithoutTouchingTheClock) {
    struct Case {
        int size;
        const char* black_stone;
        int color;
        std::vector<std::string> replies;
    } cases[] = {
        {9, nullptr, BLACK, {"e5", "e6"}},
        {9, nullptr, WHITE, {"e5", "e6"}},
        {9, "e5", WHITE, {"e7", "d7"}},
        {19, nullptr, BLACK, {"q16", "q17", "r17"}},
    };
    for (const Case& c : cases) {
        // Several replies are acceptable for a position and the generator runs on between rounds,
        // so repeated rounds give different replies a chance to turn up.
        for (int round = 0; round < 8; round++) {
            Game game = search_fixture::empty_game(c.size);
            if (c.black_stone != nullptr) game.play_move(BLACK, fixture::vertex_at(game, c.black_stone));
            // Copied after the black stone is played and before think, so a difference below can
            // come from think alone.
            const GameClock before = game.clock;
            Search search(game);
            const std::string reply = game.move_to_text(search.think(c.color));
            EXPECT_NE(std::find(c.replies.begin(), c.replies.end(), reply), c.replies.end()) << reply;
            EXPECT_EQ(game.clock.remaining[c.color], before.remaining[c.color]);
            EXPECT_EQ(game.clock.turn_start[c.color].seconds, before.turn_start[c.color].seconds);
            EXPECT_EQ(game.clock.turn_start[c.color].microseconds, before.turn_start[c.color].microseconds);
            // Zero visits show that the reply came from the table and no simulation was run.
            EXPECT_EQ(search.root.visits, 0);
        }
    }
}

TEST_F(SearchTest, NoTimeLeftRunsOneSimulation) {
    for (int remaining : {0, -500}) {
        Game game = game_from_text(R"(
            . . . . . . .
            . . . . . . .
            . . X . O . .
            . . . . . . .
            . . O . X . .
            . . . . . . .
            . . . . . O .
        )", BLACK);
        // The two runs start from different positions. With the same one, the shared table could
        // hand the root the visit stored by the first run, and the count below would be 2 instead
        // of 1.
        game.play_move(BLACK, fixture::vertex_at(game, remaining == 0 ? "a1" : "a7"));
        // Set directly, because a negative remainder stands for a clock already overrun. Both
        // values must still produce a real move from the single simulation.
        game.clock.remaining[WHITE] = remaining;
        Search search(game);
        const int move = search.think(WHITE);
        EXPECT_EQ(search.root.visits, 1) << remaining;
        EXPECT_NE(move, RESIGN);
    }
}

TEST_F(SearchTest, NetworkWithOneClearCandidateRunsOneSimulation) {
    // Black everywhere but the true eyes k10 and d4 and the point b19, where Black captures the
    // white a19 stone: the root gets b19 and the pass, whose network prior is 0.
    std::string diagram;
    for (int row = 19; row >= 1; row--) {
        for (int col = 0; col < 19; col++) {
            const char* point = "X ";
            if (row == 19 && col == 0) point = "O ";
            // Columns count from 0 and the letter i is skipped, so column 9 is k and column 3 is
            // d.
            if ((row == 19 && col == 1) || (row == 10 && col == 9) || (row == 4 && col == 3)) point = ". ";
            diagram += point;
        }
        diagram += "\n";
    }
    Game game = game_from_text(diagram, BLACK);
    Search search(game);
    // A default-constructed TimeStamp holds the current time, so this starts the measurement.
    const TimeStamp start;
    const int move = search.think(BLACK);
    EXPECT_EQ(search.root.visits.load(), 1);
    EXPECT_EQ(search.root.children().size(), 2u);
    // Short of the budget of 830 cs, with room for a loaded machine.
    EXPECT_LT(TimeStamp::diff_centiseconds(start, TimeStamp()), 830);
    EXPECT_EQ(game.move_to_text(move), "b19");
}

TEST_F(SearchTest, TinyBoardsAndTinyTimesGiveShortSearches) {
    // The reserve takes 200 of the main time. Of 250 centiseconds 50 remain as the budget, while
    // 100 is less than the reserve and leaves nothing.
    struct Case {
        int size;
        int main_time;  // centiseconds, absolute time
        int budget;
    } cases[] = {
        {2, 250, 50},  // no moves-left estimate on 2x2: the whole time but the reserve
        {9, 100, 0},   // "time_settings 1 0 0"
        {3, 100, 0},
    };
    for (const Case& c : cases) {
        Game game = search_fixture::empty_game(c.size);
        // The stone takes the game off the empty board. On an empty 9x9 board the opening table
        // would answer without any simulation, and the count expected below would not be reached.
        game.play_move(BLACK, game.xy_to_vertex(0, 0));
        game.set_time_control(c.main_time, 0, 0, 0);
        const TimeStamp start;
        Search search(game);
        const int move = search.think(WHITE);
        // The measured time includes constructing the search, since the start is taken before it.
        EXPECT_LE(TimeStamp::diff_centiseconds(start, TimeStamp()), c.budget + search_fixture::OVERRUN_CS) << c.size;
        EXPECT_TRUE(move == PASS || move == RESIGN || game.get_square(move) == EMPTY) << c.size;
        // No time at all: the one simulation that every search runs, and no other.
        if (c.budget == 0) {
            EXPECT_EQ(search.simulations.load(), 1) << c.size;
        } else {
            EXPECT_GT(search.simulations.load(), 0) << c.size;
        }
    }
}

// Whole decisions on clear positions, of fixed work on one thread.
TEST_F(SearchTest, ClearDecisions) {
    // In the first position White's ten stones have their last liberty at b5. In the second
    // Black's six stones have theirs at f4, which also connects them to g4. In the third White has
    // just passed and Black is far ahead, so passing wins.
    struct Case {
        const char* name;
        const char* diagram;
        int color;
        const char* before;  // a move of the other colour played first (its last move), or null
        std::vector<std::string> expected;
    } cases[] = {
        {"captures a big group in atari", R"(
            . . . . . . . . .
            . . . . . . . . .
            . . X X X X X . .
            . X O O O O O X .
            . . O O O O O X .
            . . X X X X X . .
            . . . . . . . . .
            . . . . . . . . .
            . . . . . . . . .
        )", BLACK, nullptr, {"b5"}},
        {"saves its own group", R"(
            . . . . . . . . .
            . . . . . . . . .
            . . . . . . . . .
            . . O O O . . . .
            . O X X X O . . .
            . O X X X . X . .
            . . O O O . . . .
            . . . . . . . . .
            . . . . . . . . .
        )", BLACK, nullptr, {"f4"}},
        {"passes when the game is over", BLACK_LEADS, BLACK, "pass", {"pass"}},
    };
    for (const Case& c : cases) {
        // Negating the colour to get the opponent relies on BLACK and WHITE being 0 and 1.
        Game game = game_from_text(c.diagram, !c.color, 7.5f);
        if (c.before != nullptr) game.play_move(!c.color, fixture::vertex_at(game, c.before));
        // The clock and the limit below belong together: with a clock this long the simulation
        // limit is what ends the search, so the amount of work does not depend on the machine.
        search_fixture::clock_without_limit(game);
        Search search(game);
        search.simulation_limit = DECISION_SIMULATIONS;
        const std::string move = game.move_to_text(search.think(c.color));
        EXPECT_NE(std::find(c.expected.begin(), c.expected.end(), move), c.expected.end()) << c.name << ": " << move;
        // An exact count proves that neither the clock nor an early exit cut the search short.
        EXPECT_EQ(search.simulations.load(), DECISION_SIMULATIONS) << c.name;
    }
}

TEST_F(SearchTest, ResignsAHopelessGameLateEnough) {
    // White's one group with many eyes owns seven columns.
    const char* hopeless = R"(
        . X O . O O O O O
        . X O O O . O O O
        . X O O O O O . O
        . X O . O O O O O
        . X O O O O . O O
        . X O O O O O O O
        . X O O . O O O O
        . X O O O O O O .
        . X O O O O O O O
    )";
    // One game is past a third of the 81 points and the other far from it, so the same lost
    // position has to be resigned in the first and played on in the second.
    for (uint64_t moves : {28u, 10u}) {
        Game game = game_from_text(hopeless, WHITE, 7.5f);
        game.move_number = moves;
        // Different white moves give the two runs different root positions, so table entries for
        // the first root do not apply to the second.
        game.play_move(WHITE, fixture::vertex_at(game, moves == 28 ? "a9" : "a1"));
        search_fixture::clock_without_limit(game);
        Search search(game);
        search.simulation_limit = DECISION_SIMULATIONS;
        const int move = search.think(BLACK);
        if (moves == 28) {
            EXPECT_EQ(move, RESIGN);
        } else {
            EXPECT_NE(move, RESIGN);
        }
        // Checked in both runs: the early game is also judged lost, so it is the move number and
        // not a better estimate that prevents the resignation.
        EXPECT_LT(search.last_winrate, 0.1f);
    }
}

}  // namespace
