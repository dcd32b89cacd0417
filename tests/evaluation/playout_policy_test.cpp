// The playout policy: the 3x3 code and the random-move filter against their definitions, the
// stage-1 candidate lists as fixtures, and whole policy moves against a plain re-implementation
// that replays the same random draws.

#include "evaluation/playout_policy.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "evaluation/matcher.h"
#include "rules/random.h"
#include "tests/evaluation/playout_reference.h"
#include "tests/support/fixture.h"

namespace {

#ifdef NORVU_SANITIZED
// Rebuilds the playout policy from slow, direct definitions and requires the real one to agree
// move by move, down to the random numbers it uses. Stage 1 collects urgent points around the
// opponent's last move, weighs them and picks one in proportion to weight; stage 2 samples random
// empty points when stage 1 yields nothing. PolicyScratch holds the lists and also takes carried
// points from one move to the next, so a scratch belongs to one playout. Draws come from the
// global generator, which the tests seed or copy before a move. This constant divides the number
// of games in sanitized builds.
constexpr int SCALE = 8;
#else
constexpr int SCALE = 1;
#endif

const int SIZES[] = {2, 3, 5, 9, 13, 19, 25};

// Columns and rows are compared separately, using the row width with its border. The point itself
// does not count as near.
bool near_last(const Board& b, int p, int last) {
    const int w = b.board_size + 2;
    const int dx = p % w - last % w, dy = p / w - last / w;
    return p != last && dx >= -1 && dx <= 1 && dy >= -1 && dy <= 1;
}

// Stage 1 from its description; the string walks follow next_stone, since the order decides.
// carried holds the points carried into the move and is replaced by those it carries on.
std::vector<int> plain_candidates(const Position& pos, int c, std::vector<int>& carried) {
    const int o = !c, last = pos.last_move, w = pos.board_size + 2;
    std::vector<int> out;
    // Copied because the caller's list is cleared further down and refilled for the next move.
    const std::vector<int> carried_in = carried;
    for (int p : carried_in) {
        if (pos.squares[p] != EMPTY) continue;
        for (int n : reference::neighbours(pos, p)) {
            // A point carried by the other side is worth playing if it captures: an opposing
            // string beside it has no second liberty. The break lists the point once, even if it
            // would capture several strings.
            if (pos.squares[n] == o && reference::liberty_count(pos, n) <= 1) {
                out.push_back(p);
                break;
            }
        }
    }
    carried.clear();
    for (int n : reference::neighbours(pos, last)) {
        // Looks for own strings that the last move left in atari. A string touching the last stone
        // at two points is handled twice and its candidates are listed twice.
        if (pos.squares[n] != c || reference::liberty_count(pos, n) > 1) continue;
        const std::set<int> libs = reference::liberties_of(pos, n);
        // 0 stands for no liberty. It is a border vertex and never a point of the board.
        const int lib = libs.empty() ? 0 : *libs.begin();
        bool appended = false;
        // Extending on the last liberty is proposed only if the string is not in atari again
        // afterwards.
        if (lib && !pos.is_self_atari(c, lib)) {
            out.push_back(lib);
            appended = true;
        }
        std::vector<std::set<int>> taken;
        int s = n;
        do {
            for (int t : reference::neighbours(pos, s)) {
                // Opposing strings in atari next to the own string can be captured instead, up to
                // four of them. An opposing string met again from another stone is recognised by
                // its set of stones and listed once per walk.
                if (pos.squares[t] != o || reference::liberty_count(pos, t) > 1 || taken.size() >= 4) continue;
                const std::set<int> string = reference::string_at(pos, t);
                bool seen = false;
                for (const auto& g : taken) seen |= g == string;
                if (seen) continue;
                taken.push_back(string);
                out.push_back(*reference::liberties_of(pos, t).begin());
                appended = true;
            }
            // next_stone links the stones of a string in a ring, so the walk ends back at n. The
            // order of the ring decides the order of the candidates, and with it which point a
            // given draw picks.
            s = pos.next_stone[s];
        } while (s != n);
        // With no way out, the last liberty is remembered: on the next move the other colour finds
        // it as a capture.
        if (!appended && lib) carried.push_back(lib);
    }
    // Lowest row first, left to right. Border squares are not EMPTY, so offsets that leave the
    // board drop out by themselves.
    for (int d : {-w - 1, -w, -w + 1, -1, 1, w - 1, w, w + 1}) {
        const int p = last + d;
        if (pos.squares[p] == EMPTY && !pos.is_self_atari(c, p)) out.push_back(p);
    }
    return out;
}

// sum is the running total up to and including this vertex, not its own weight. Its own weight is
// the difference from the entry before.
struct Pair { int vertex; std::uint32_t sum; };

std::vector<Pair> plain_weights(const Position& pos, int c, const std::vector<int>& cands, bool& any) {
    const std::uint16_t* table = Matcher::get()->weights[c].get();
    std::vector<Pair> out;
    std::uint32_t sum = 0;
    any = false;
    for (int p : cands) {
        if (p == pos.ko_point) continue;
        // Set for any candidate besides the ko point, even one whose weight is dropped below. The
        // caller needs this to know whether stage 1 takes a random draw.
        any = true;
        std::uint32_t w = table[reference::pattern_code(pos, p)];
        // For each colour, the fewest liberties among the neighbouring strings. The start value 8
        // stands for no such string as well as for eight or more liberties.
        int least[2] = {8, 8};
        for (int n : reference::neighbours(pos, p)) {
            if (reference::is_stone(pos, n)) {
                least[pos.squares[n]] = std::min(least[pos.squares[n]], reference::liberty_count(pos, n));
            }
        }
        w *= OWN_LIBERTY_MULTIPLIER[least[c]] * OPPONENT_LIBERTY_MULTIPLIER[least[!c]];
        if (!near_last(pos, p, pos.last_move)) w *= 20;
        // Applied after the multipliers, so a point with a poor pattern can still qualify by
        // capturing or by lying away from the last move.
        if (w > 255) {
            sum += w;
            out.push_back({p, sum});
        }
    }
    return out;
}

int plain_pick(const std::vector<Pair>& pairs, std::uint32_t d) {
    // Scales the draw to 0 up to, but not including, the total; the product needs 64 bits. With
    // sums 256, 512, 768, 4352, 4608 and a draw of 2^31, r is 2304 and the fourth point wins. The
    // list must not be empty.
    const std::uint32_t r = static_cast<std::uint32_t>((static_cast<std::uint64_t>(pairs.back().sum) * d) >> 32);
    for (const Pair& p : pairs) {
        if (p.sum > r) return p.vertex;
    }
    // Not reached while the total is positive, because r is below the last sum. The value is no
    // vertex, so it would fail the comparison with the real policy.
    return -100;
}

// The whole policy choice for colour, drawing from rng as the policy does; carried as in
// plain_candidates.
int plain_policy_choice(const Position& pos, int c, Rng& rng, std::vector<int>& carried) {
    const int last = pos.last_move;
    // Stage 1 needs the last move to be a point that still holds the opponent's stone, which rules
    // out passes and suicides. When it is skipped, the carried points stay as they are.
    if (last > 0 && last < pos.num_vertices && pos.squares[last] == !c) {
        const std::vector<int> cands = plain_candidates(pos, c, carried);
        bool any;
        const std::vector<Pair> pairs = plain_weights(pos, c, cands, any);
        if (any) {
            // The draw is taken before it is known whether a pair exists. If all weights were too
            // low it is spent and stage 2 goes on from the next one.
            const std::uint32_t d = rng.random();
            if (!pairs.empty()) return plain_pick(pairs, d);
        }
    }
    const std::uint16_t* table = Matcher::get()->weights[c].get();
    const int e = pos.empty_count;
    if (e == 0) return PASS;
    std::vector<Pair> pairs;
    std::uint32_t sum = 0;
    for (int k = 0; k < std::max(1, e / 64); k++) {
        const std::uint32_t d1 = rng.random(), d2 = rng.random();
        // The upper 16 bits of the draw choose the starting place in the empty list. With 361
        // empty points and an upper half of 32768 this gives 180.
        const int start = static_cast<int>(((e & 0xffff) * (d1 >> 16)) >> 16);
        std::vector<int> order;
        // The top bit of the second draw sets the direction. Either way the walk wraps round and
        // visits each empty point once, so a candidate is found if there is one.
        if ((d2 >> 31) == 0) {
            for (int i = start; i < e; i++) order.push_back(i);
            for (int i = 0; i < start; i++) order.push_back(i);
        } else {
            for (int i = start; i >= 0; i--) order.push_back(i);
            for (int i = e - 1; i > start; i--) order.push_back(i);
        }
        int v = 0;
        for (int i : order) {
            if (reference::is_candidate(pos, c, pos.empty_points[i])) {
                v = pos.empty_points[i];
                break;
            }
        }
        // If one walk finds nothing, no other walk would, so the move is a pass and the final draw
        // is not taken.
        if (v == 0) return PASS;
        std::uint32_t w = table[reference::pattern_code(pos, v)];
        // A self-atari loses a factor of 64 but keeps a weight of at least 1. The running sums
        // therefore rise strictly and plain_pick always finds a point.
        if (pos.is_self_atari(c, v)) w >>= 6;
        sum += std::max<std::uint32_t>(w, 1);
        // The same point may be sampled more than once, and then it counts each time.
        pairs.push_back({v, sum});
    }
    // Taken even with a single sample, so that the number of draws depends on the number of
    // samples alone.
    return plain_pick(pairs, rng.random());
}

std::string texts(const Board& b, const int* vertices, int count) {
    std::string out;
    for (int i = 0; i < count; i++) out += (i ? " " : "") + b.move_to_text(vertices[i]);
    return out;
}

std::string texts(const Board& b, const std::vector<int>& vertices) {
    return texts(b, vertices.data(), static_cast<int>(vertices.size()));
}

TEST(PlayoutPolicy, PatternCodeAndFilterMatchDefinitionsOnRandomPositions) {
    Rng rng(3);
    for (int size : SIZES) {
        for (int game = 0; game < 12 / SCALE + 1; game++) {
            // Up to twice as many moves as points, so the positions range from nearly empty to
            // crowded ones with captures.
            const SuperkoPosition pos = reference::random_position(size, static_cast<int>(rng.randint(size * size * 2)), rng);
            for (int x = 0; x < size; x++) {
                for (int y = 0; y < size; y++) {
                    const int v = pos.xy_to_vertex(x, y);
                    ASSERT_EQ(pattern3x3_code(pos, v), reference::pattern_code(pos, v)) << size << " " << pos.move_to_text(v);
                    // The code is compared on stones too, the filter on empty points only.
                    if (pos.squares[v] != EMPTY) continue;
                    for (int c : {BLACK, WHITE}) {
                        ASSERT_EQ(is_playout_candidate(pos, c, v), reference::is_candidate(pos, c, v))
                            << size << " " << pos.move_to_text(v) << " colour " << c;
                    }
                }
            }
        }
    }
}

TEST(PlayoutPolicy, MovesMatchPlainPolicyAlongPlayouts) {
    // Every move of many playouts, on every size, is checked against the plain policy with the
    // same draws: the choice, the carried points and the number of draws taken.
    int urgent = 0, checked = 0;
    for (int size : SIZES) {
        for (int game = 0; game < 40 / SCALE; game++) {
            SuperkoPosition pos;
            pos.init(size, 7.5f);
            // Each size and game has its own seed, so a failing game can be repeated by itself.
            Rng::get_global().seed(1000 * size + game);
            PolicyScratch scratch;
            for (int move = 0; move < 2 * size * size && pos.passes < 2; move++) {
                const int c = pos.to_move;
                // A copy of the generator lets the plain policy use the very numbers that the real
                // one will draw. It runs first, because play_policy_move changes the position, the
                // scratch and the global generator.
                Rng replay = Rng::get_global();
                std::vector<int> carried = scratch.carried;
                const int expected = plain_policy_choice(pos, c, replay, carried);
                urgent += playout_policy::has_urgent_stage(pos, c);
                const int played = play_policy_move(pos, scratch, c);
                ASSERT_EQ(played, expected) << size << " move " << move;
                ASSERT_EQ(scratch.carried, carried);
                // Equal states after the move mean that both sides took the same number of draws,
                // even if the chosen move would have been the same anyway.
                ASSERT_EQ(Rng::get_global().s1, replay.s1);
                ASSERT_EQ(Rng::get_global().s2, replay.s2);
                checked++;
            }
        }
    }
    // Guards the test itself: stage 1 must have been open for more than half of the moves.
    EXPECT_GT(urgent, checked / 2);
}

// Stage-1 fixtures: the board before the other colour's last move, that move, and the mover's
// candidates and carried points.
struct UrgentCase {
    const char* name;
    const char* board;
    const char* last;  // played by White; Black answers
    const char* candidates;
    const char* carried;
};

// The lists are compared as text, so order and duplicates matter: in the third case e5 appears
// first as a capture and again as a neighbour of d5. Later tests use entries 3 and 4 by number, so
// new cases belong at the end.
const UrgentCase URGENT_CASES[] = {
    {"eight points around the last move", R"(
        . . . . . . .
        . . . . . . .
        . . . . . . .
        . . . . . . .
        . . . . . . .
        . . . . . . .
        . . . . . . .
    )", "d4", "c3 d3 e3 c4 e4 c5 d5 e5", ""},
    {"escape from atari", R"(
        . . . . . . .
        . . . . . . .
        . . . . . . .
        . . O X O . .
        . . . . . . .
        . . . . . . .
        . . . . . . .
    )", "d5", "d3 c5 e5 c6 d6 e6", ""},
    {"counter-capture of an adjacent string", R"(
        . . . . . . .
        . . . . . . .
        . . . . . . .
        . . O X O X .
        . . . . X . .
        . . . . . . .
        . . . . . . .
    )", "d5", "d3 e5 c5 e5 c6 d6 e6", ""},
    {"self-atari escape is carried", R"(
        . . . . . . .
        . . . . . . .
        . . . . . . .
        . . O X O . .
        . . O . O . .
        . . . O . . .
        . . . . . . .
    )", "d5", "c5 e5 c6 d6 e6", "d3"},
    {"capturing the last stone", R"(
        . . . . . . .
        . . . . . . .
        . . . . . . .
        . . X . X . .
        . . . X . . .
        . . . . . . .
        . . . . . . .
    )", "d4", "c3 e3 c5 d5 e5", ""},
};

TEST(PlayoutPolicy, UrgentCandidateFixtures) {
    for (const UrgentCase& c : URGENT_CASES) {
        SuperkoPosition pos = fixture::position_from_text(c.board, WHITE);
        // The move is played, not drawn in the diagram, because stage 1 starts from last_move.
        pos.play_move(WHITE, fixture::vertex_at(pos, c.last));
        ASSERT_TRUE(playout_policy::has_urgent_stage(pos, BLACK)) << c.name;
        PolicyScratch scratch;
        const int n = playout_policy::collect_urgent_candidates(pos, scratch, BLACK);
        EXPECT_EQ(texts(pos, scratch.candidates, n), c.candidates) << c.name;
        EXPECT_EQ(texts(pos, scratch.carried), c.carried) << c.name;
    }
}

TEST(PlayoutPolicy, CarriedPointLetsTheOtherColourCapture) {
    SuperkoPosition pos = fixture::position_from_text(URGENT_CASES[3].board, WHITE);
    pos.play_move(WHITE, fixture::vertex_at(pos, "d5"));
    PolicyScratch scratch;
    playout_policy::collect_urgent_candidates(pos, scratch, BLACK);
    // Black plays far away, so the stone on d4 stays in atari and d3, carried by the call above,
    // is still a capture for White. The same scratch has to be passed to both calls.
    pos.play_move(BLACK, fixture::vertex_at(pos, "a7"));
    const int n = playout_policy::collect_urgent_candidates(pos, scratch, WHITE);
    EXPECT_EQ(texts(pos, scratch.candidates, n), "d3 a6 b6 b7");
    EXPECT_TRUE(scratch.carried.empty());

    // d3 is away from a7 (x20) and captures a string in atari (x14); a6 and b7 touch a7, which
    // has two liberties (x12).
    reference::ScopedMatcher neutral(new Matcher(std::vector<Matcher::Pattern>{}));
    const int pairs =
        playout_policy::weigh_urgent_candidates(pos, scratch, WHITE, n, Matcher::get()->weights[WHITE].get());
    ASSERT_EQ(pairs, 4);
    EXPECT_EQ(scratch.weights[0].second, 256 * 20 * 14);
    EXPECT_EQ(scratch.weights[1].second, 256 * 20 * 14 + 256 * 12);
    // The running sums are 71680, 74752, 75008 and 78080. b6 touches a7 only diagonally, so it
    // adds the bare 256.
    EXPECT_EQ(scratch.weights[3].second, 256 * 20 * 14 + 256 * 12 + 256 + 256 * 12);
}

TEST(PlayoutPolicy, UrgentWeightsUseLibertyMultipliers) {
    reference::ScopedMatcher neutral(new Matcher(std::vector<Matcher::Pattern>{}));
    SuperkoPosition pos = fixture::position_from_text(URGENT_CASES[4].board, WHITE);
    pos.play_move(WHITE, fixture::vertex_at(pos, "d4"));
    PolicyScratch scratch;
    const int n = playout_policy::collect_urgent_candidates(pos, scratch, BLACK);
    const int pairs =
        playout_policy::weigh_urgent_candidates(pos, scratch, BLACK, n, Matcher::get()->weights[BLACK].get());
    // c3 e3 c5 d5 e5; d5 touches the white stone in atari (x14).
    std::ostringstream sums;
    for (int i = 0; i < pairs; i++) sums << pos.move_to_text(scratch.weights[i].first) << ":" << scratch.weights[i].second << " ";
    // No factor of 20 appears, since the five points all surround d4. d5 adds 256 x 14 = 3584 to
    // 768, giving 4352.
    EXPECT_EQ(sums.str(), "c3:256 e3:512 c5:768 d5:4352 e5:4608 ");
}

TEST(PlayoutPolicy, KoPointIsNeverWeighted) {
    // Black c1 captures b1 and makes b1 the ko point; with d2 filled White's only stage-1
    // candidate is the ko point, so stage 2 runs without the stage-1 draw.
    reference::ScopedMatcher neutral(new Matcher(std::vector<Matcher::Pattern>{}));
    for (bool d2_filled : {true, false}) {
        SuperkoPosition pos = fixture::position_from_text(d2_filled ? R"(
            . . . . .
            . . . . .
            . . . . .
            . X O O .
            X O . O .
        )" : R"(
            . . . . .
            . . . . .
            . . . . .
            . X O . .
            X O . O .
        )", BLACK);
        pos.play_move(BLACK, fixture::vertex_at(pos, "c1"));
        ASSERT_EQ(pos.ko_point, fixture::vertex_at(pos, "b1"));
        PolicyScratch scratch;
        const int n = playout_policy::collect_urgent_candidates(pos, scratch, WHITE);
        const std::uint16_t* table = Matcher::get()->weights[WHITE].get();
        const int pairs = playout_policy::weigh_urgent_candidates(pos, scratch, WHITE, n, table);
        if (d2_filled) {
            EXPECT_EQ(texts(pos, scratch.candidates, n), "b1");
            // -1 says that no candidate besides the ko point was found, which is the case where
            // any stays false in plain_weights.
            EXPECT_EQ(pairs, -1);
        } else {
            // The ko point is still collected here; it is dropped when the candidates are weighed.
            EXPECT_EQ(texts(pos, scratch.candidates, n), "b1 d2");
            ASSERT_EQ(pairs, 1);
            EXPECT_EQ(pos.move_to_text(scratch.weights[0].first), "d2");
        }
    }
}

TEST(PlayoutPolicy, NoUrgentStageAfterPassOrSuicide) {
    SuperkoPosition pos = fixture::position_from_text(R"(
        . X . .
        X . . .
        . . . .
        . . . .
    )", WHITE);
    pos.play_move(WHITE, fixture::vertex_at(pos, "a4"));  // suicide: the stone is gone again
    // last_move is a real point, but no white stone stands there any more.
    EXPECT_FALSE(playout_policy::has_urgent_stage(pos, BLACK));
    pos.play_move(BLACK, fixture::vertex_at(pos, "d1"));
    EXPECT_TRUE(playout_policy::has_urgent_stage(pos, WHITE));
    pos.play_pass();
    EXPECT_FALSE(playout_policy::has_urgent_stage(pos, BLACK));
}

// Draws taken by one policy move: 2 per random sample plus the pick.
int draws_taken(Position pos, int colour) {
    Rng& rng = Rng::get_global();
    rng.seed(99);
    const Rng before = rng;
    PolicyScratch scratch;
    play_policy_move(pos, scratch, colour);
    Rng replay = before;
    for (int k = 1; k < 64; k++) {
        replay.random();
        if (replay.s1 == rng.s1 && replay.s2 == rng.s2 && replay.s3 == rng.s3) return k;
    }
    return -1;
}

TEST(PlayoutPolicy, RandomSamplesPerEmptyPoints) {
    // One sample per 64 empty points, rounded down but at least one, and 2 x samples + 1 draws. 63
    // and 64 points both give one sample and 3 draws; 361 points give five samples and 11 draws.
    struct Case { int size; int stones; int empties; int draws; } cases[] = {
        {9, 18, 63, 3}, {9, 17, 64, 3}, {12, 16, 128, 5}, {13, 0, 169, 5}, {19, 0, 361, 11}, {25, 0, 625, 19},
    };
    for (const Case& c : cases) {
        SuperkoPosition pos;
        pos.init(c.size, 7.5f);
        for (int k = 0; k < c.stones; k++) pos.place_stone(BLACK, pos.xy_to_vertex(k % c.size, k / c.size));
        ASSERT_EQ(pos.empty_count, c.empties);
        // Placing stones is not a move of the opponent. With PASS as the last move stage 1 stays
        // closed and adds no draw to the count.
        pos.last_move = PASS;
        EXPECT_EQ(draws_taken(pos, WHITE), c.draws) << c.empties << " empty points";
    }
}

TEST(PlayoutPolicy, SelfAtariSampleKeepsWeightOne) {
    // Black b1 has one liberty; a1 is a self-atari for Black, a2 captures b2.  A table weight of
    // 25 for a1's class becomes 25 >> 6 = 0, raised to 1.
    SuperkoPosition pos = fixture::position_from_text(R"(
        . O
        . X
    )", BLACK);
    pos.last_move = PASS;
    const int a1 = fixture::vertex_at(pos, "a1");
    ASSERT_TRUE(pos.is_self_atari(BLACK, a1));
    // The pattern is entered under its canonical code, the form that stands for its whole class.
    // 0.1 of the neutral 256 is stored as 25.
    reference::ScopedMatcher low(new Matcher({{Matcher::canonical_code(pattern3x3_code(pos, a1)), 0.1f}}));
    int sampled = 0;
    for (int seed = 1; seed < 40; seed++) {
        Rng::get_global().seed(seed);
        Position copy(pos);
        PolicyScratch scratch;
        play_policy_move(copy, scratch, BLACK);
        // With two empty points there is one sample, on a1 or on a2. Seeds that sample a2 say
        // nothing about the self-atari weight, and the check after the loop makes sure that a1
        // came up at least once.
        if (scratch.weights[0].first != a1) continue;
        sampled++;
        EXPECT_EQ(scratch.weights[0].second, 1);
    }
    EXPECT_GT(sampled, 0);
}

// 32 white stones in atari along the edges of a 19x19 board, their liberties (into carried) as
// carried from an earlier move, and White's last move on k10: 40 stage-1 candidates for Black.
SuperkoPosition edge_ataris(std::vector<int>& carried) {
    const int size = 19;
    std::vector<std::string> rows(size, std::string(size, '.'));
    // Row 0 of the diagram is the top of the board, so y is turned round.
    auto put = [&](int x, int y, char ch) { rows[size - 1 - y][x] = ch; };
    for (int x = 0; x < size; x++) {
        put(x, 0, x % 2 ? 'O' : 'X');
        put(x, size - 1, x % 2 ? 'O' : 'X');
    }
    // The side columns leave the points next to the corners empty. Each corner stone keeps a
    // liberty there, and no two white stones share one. White has 9 stones on each of the top and
    // bottom edges and 7 on each side, 32 in total.
    for (int y = 2; y <= size - 3; y++) {
        put(0, y, y % 2 ? 'O' : 'X');
        put(size - 1, y, y % 2 ? 'O' : 'X');
    }
    std::string diagram;
    for (const auto& r : rows) diagram += r + "\n";
    SuperkoPosition pos = fixture::position_from_text(diagram, WHITE);
    std::vector<int> liberties;
    for (int v = 0; v < pos.num_vertices; v++) {
        // White stones never touch each other here, so each is a string of its own and contributes
        // its one liberty.
        if (pos.squares[v] == WHITE) liberties.push_back(*reference::liberties_of(pos, v).begin());
    }
    EXPECT_EQ(liberties.size(), 32u);
    pos.play_move(WHITE, fixture::vertex_at(pos, "k10"));
    carried = liberties;
    return pos;
}

TEST(PlayoutPolicy, ListsStopAtTheirSizeWithManyCandidates) {
    std::vector<int> liberties;
    SuperkoPosition pos = edge_ataris(liberties);
    const std::vector<std::uint64_t> history = pos.ko_hash_history;

    std::vector<int> carried = liberties;
    // The plain list has no size limit: 32 carried captures followed by the 8 points around k10.
    const std::vector<int> all = plain_candidates(pos, BLACK, carried);
    ASSERT_EQ(all.size(), 40u);
    Position copy(pos);
    PolicyScratch scratch;
    scratch.carried = liberties;
    const int n = playout_policy::collect_urgent_candidates(copy, scratch, BLACK);
    ASSERT_EQ(n, PolicyScratch::LIST_SIZE);
    // Collection stops when the list is full, so the kept candidates are the first ones in order
    // and the rest are never considered.
    EXPECT_EQ(std::vector<int>(scratch.candidates, scratch.candidates + n),
              std::vector<int>(all.begin(), all.begin() + n));
    const int pairs =
        playout_policy::weigh_urgent_candidates(copy, scratch, BLACK, n, Matcher::get()->weights[BLACK].get());
    EXPECT_LE(pairs, PolicyScratch::LIST_SIZE);

    // A whole move on the position and on a superko copy leaves what follows the lists intact.
    PolicyScratch whole;
    whole.carried = liberties;
    const int played = play_policy_move(pos, whole, BLACK);
    // The move has to come from the part of the list that was kept.
    EXPECT_NE(std::find(all.begin(), all.begin() + PolicyScratch::LIST_SIZE, played), all.begin() + PolicyScratch::LIST_SIZE);
    EXPECT_EQ(pos.ko_hash_history, history);
}

TEST(PlayoutPolicy, LargestTableWeightsDoNotOverflowTheSums) {
    // Every table entry at 65535 (a tuned table may saturate): 24 distant capture points, each
    // weighted 65535 x 14 x 20, still give increasing positive cumulative weights.
    Matcher* saturated = new Matcher(std::vector<Matcher::Pattern>{});
    std::fill(saturated->weights[0].get(), saturated->weights[0].get() + Matcher::CODE_COUNT, 65535);
    std::fill(saturated->weights[1].get(), saturated->weights[1].get() + Matcher::CODE_COUNT, 65535);
    reference::ScopedMatcher installed(saturated);
    PolicyScratch scratch;
    SuperkoPosition pos = edge_ataris(scratch.carried);
    const int n = playout_policy::collect_urgent_candidates(pos, scratch, BLACK);
    const int pairs =
        playout_policy::weigh_urgent_candidates(pos, scratch, BLACK, n, Matcher::get()->weights[BLACK].get());
    ASSERT_EQ(pairs, PolicyScratch::LIST_SIZE);
    // 65535 x 14 x 20 is 18349800, and 24 of these add up to 440395200, which still fits a signed
    // 32-bit integer.
    EXPECT_EQ(scratch.weights[0].second, 65535 * 14 * 20);
    for (int i = 1; i < pairs; i++) EXPECT_GT(scratch.weights[i].second, scratch.weights[i - 1].second) << i;
}

TEST(PlayoutPolicy, CarriedPointsOfAnEarlierLargerBoardAreSkipped) {
    // A 19x19 game leaves carried points behind; after a reset to 5x5 they are not points of the
    // board, whatever the arrays beyond the new board still hold.
    PolicyScratch scratch;
    SuperkoPosition pos = edge_ataris(scratch.carried);
    const std::vector<int> stale = scratch.carried;
    pos.reset_board(5);
    for (int v : stale) {
        // Makes each stale point look like a capture: empty, with a white stone beside it. It must
        // be turned away because it is off the new board, not because of what the array holds.
        pos.squares[v] = EMPTY;
        pos.squares[v + 1] = WHITE;
    }
    pos.place_stone(WHITE, pos.xy_to_vertex(2, 2));
    pos.last_move = pos.xy_to_vertex(2, 2);
    const int n = playout_policy::collect_urgent_candidates(pos, scratch, BLACK);
    for (int i = 0; i < n; i++) EXPECT_LT(scratch.candidates[i], pos.num_vertices);
    // These are the eight points around the stone in the centre, so the stale points added
    // nothing.
    EXPECT_EQ(n, 8);
}

TEST(PlayoutPolicy, FullBoardPasses) {
    // No empty point at all (a 2x2 board cannot be full, so the empty list is emptied by hand).
    SuperkoPosition pos;
    pos.init(3, 7.5f);
    pos.empty_count = 0;
    // Closes stage 1, so the empty list alone leads to the pass. The pass is really played, as the
    // pass count shows.
    pos.last_move = PASS;
    PolicyScratch scratch;
    EXPECT_EQ(play_policy_move(pos, scratch, BLACK), PASS);
    EXPECT_EQ(pos.passes, 1);
}

}  // namespace
