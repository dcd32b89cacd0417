// The search on as many threads as there are processors: the shared tree's backups and
// expansions, several move decisions in a row within their budgets, and pondering stopped by
// input on standard input (a pipe put in its place).  Built again under ThreadSanitizer.
#include "search/search.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <initializer_list>
#include <set>
#include <thread>
#include <vector>

#include "rules/clock.h"
#include "rules/platform.h"
#include "search/config.h"
#include "search/time_budget.h"
#include "search/transposition_table.h"
#include "tests/search/search_fixture.h"
#include "tests/support/fixture.h"

namespace {

using search_fixture::OVERRUN_CS;

class SearchThreadsTest : public ::testing::Test {
protected:
    void SetUp() override { cfg_num_threads = std::max(2, processor_count()); }
    void TearDown() override { cfg_num_threads = 1; }
};

// Standard input replaced by a pipe for the life of the object.
class PipeStdin {
public:
    PipeStdin() {
        saved_ = dup(0);
        EXPECT_EQ(pipe(fds_), 0);
        dup2(fds_[0], 0);
    }
    ~PipeStdin() {
        dup2(saved_, 0);
        close(saved_);
        close(fds_[0]);
        close_writer();
    }
    void write_line() { EXPECT_EQ(write(fds_[1], "x\n", 2), 2); }
    void close_writer() {
        if (fds_[1] >= 0) close(fds_[1]);
        fds_[1] = -1;
    }

private:
    int saved_ = -1;
    int fds_[2] = {-1, -1};
};

// The nodes below node; fails the test where a child list holds a move twice.
int subtree_size(SearchNode& node) {
    int count = 0;
    std::set<int> moves;
    for (SearchNode* child : node.children()) {
        EXPECT_TRUE(moves.insert(child->move).second) << "move " << child->move << " twice in one list";
        count += 1 + subtree_size(*child);
    }
    return count;
}

// A 19x19 game after the moves; each test searches a position of its own, so that no table
// entry from another test raises its root.
Game game_after(std::initializer_list<const char*> moves) {
    Game game = search_fixture::empty_game(19);
    for (const char* move : moves) game.play_move(game.to_move, fixture::vertex_at(game, move));
    return game;
}

TEST_F(SearchThreadsTest, NetworkSearchOnManyThreadsCountsEverySimulationOnce) {
    Game game = game_after({"q4", "d16", "c4", "r16", "e3"});
    ASSERT_NE(TranspositionTable::get().read(game.hash).hash, game.hash);
    Search search(game);
    ASSERT_TRUE(search.use_network);
    // The root expanded first, as a move decision does; then enough simulations for expansions
    // below it (250 visits, 83 next to weak strings), several at the same time on different
    // threads.
    search.node_count += search.root.expand(game, true, false);
    constexpr int SIMULATIONS = 4000;
    std::atomic<int> started{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < cfg_num_threads; t++) {
        threads.emplace_back([&]() {
            while (started.fetch_add(1) < SIMULATIONS) {
                SuperkoPosition pos = *search.game;
                search.simulate(pos, search.root);
            }
        });
    }
    for (auto& t : threads) t.join();
    // Every backup counted once at the root, and in its own all-moves-as-first count.
    EXPECT_EQ(search.root.visits.load(), SIMULATIONS);
    EXPECT_EQ(search.root.amaf_visits.load(), 20 + SIMULATIONS);
    // Every child list made once: the tree holds exactly the nodes the expansions counted.
    const int nodes = subtree_size(search.root);
    EXPECT_EQ(nodes, search.node_count.load());
    EXPECT_GT(nodes, SearchNode::MAX_CHILDREN) << "no expansion below the root";
}

TEST_F(SearchThreadsTest, NodeBeingExpandedIsPlayedOutWithoutWaiting) {
    // On a busy machine the expansion may end before this thread gets to simulate at all; the
    // race is then run again on another position, until simulations have met an expansion.
    int played_out = 0;
    for (const char* last : {"k10", "k9", "j10", "l10", "k11", "j9", "l9", "j11"}) {
        Game game = game_after({"c3", "r17", "q3", "c17", last});
        ASSERT_NE(TranspositionTable::get().read(game.hash).hash, game.hash);
        Search search(game);
        SearchNode& root = search.root;
        root.visits = 10;  // above its threshold: a simulation would expand it
        // The expansion of all eight symmetries takes eight network passes.
        std::thread expander([&]() { root.expand(game, true, true); });
        while (!root.being_expanded() && !root.has_children()) std::this_thread::yield();
        int simulations = 0;
        while (root.being_expanded()) {
            SuperkoPosition pos = game;
            search.simulate(pos, root);
            simulations++;
            if (!root.has_children()) played_out++;
        }
        expander.join();
        EXPECT_EQ(root.visits.load(), 10 + simulations) << last;
        EXPECT_TRUE(root.has_children()) << last;
        if (played_out > 0) break;
    }
    // The simulations that met the expansion ended in playouts at the root, not in a wait.
    EXPECT_GT(played_out, 0);
}

TEST_F(SearchThreadsTest, SeveralDecisionsInARowKeepTheirBudgets) {
    for (int size : {9, 19}) {
        Game game = search_fixture::empty_game(size);
        game.play_move(BLACK, fixture::vertex_at(game, "c3"));
        game.play_move(WHITE, fixture::vertex_at(game, "d4"));
        const int budget = size == 9 ? 30 : 60;
        const int rounds = size == 9 ? 4 : 1;
        for (int i = 0; i < rounds; i++) {
            const int color = game.to_move;
            game.set_time_control(search_fixture::main_time_for_budget(size, budget), 0, 0, 0);
            ASSERT_EQ(move_budget(game.clock, color), budget);
            const TimeStamp start;
            Search search(game);
            const int move = search.think(color);
            const int took = TimeStamp::diff_centiseconds(start, TimeStamp());
            EXPECT_LE(took, budget + OVERRUN_CS) << size;
            EXPECT_GT(search.root.visits.load(), 0);
            EXPECT_FALSE(search.running.load());
            ASSERT_NE(move, RESIGN);
            game.play_move(color, move);
        }
    }
}

TEST_F(SearchThreadsTest, ThreadedDecisionCapturesTheBigGroup) {
    Game game = search_fixture::game_from_text(R"(
        . . . . . . . . .
        . . . . . . . . .
        . . X X X X X . .
        . X O O O O O X .
        . . O O O O O X .
        . . X X X X X . .
        . . . . . . . . .
        . . . . . . . . .
        . . . . . . . . .
    )", WHITE);
    // A fixed number of simulations, shared by all the threads: whatever the load, the capture
    // gathers the visits its value earns over moves with higher priors. Black wins here with most
    // moves, so a longer search lets a lucky sibling near b5's win rate (with score) and
    // become a contender now and then (about one run in 500 at 3000 simulations, none in 3,400
    // at 1500); the threads' order decides which.
    search_fixture::clock_without_limit(game);
    Search search(game);
    search.simulation_limit = 1500;
    EXPECT_EQ(game.move_to_text(search.think(BLACK)), "b5");
}

TEST_F(SearchThreadsTest, SimulationLimitStopsEveryThread) {
    for (int threads : {1, cfg_num_threads}) {
        cfg_num_threads = threads;
        Game game = search_fixture::empty_game(9);
        game.play_move(BLACK, fixture::vertex_at(game, threads == 1 ? "c7" : "g3"));
        ASSERT_NE(TranspositionTable::get().read(game.hash).hash, game.hash);
        Search search(game);
        search.simulation_limit = 2000;
        search.run_to_limit();
        // Each thread stops at its first test past the limit: at most one more each.
        const int done = search.simulations.load();
        EXPECT_GE(done, 2000) << threads;
        EXPECT_LE(done, 2000 + threads - 1) << threads;
        EXPECT_EQ(search.root.visits.load(), done) << threads;
        EXPECT_TRUE(search.root.has_children());
        EXPECT_FALSE(search.running.load());
    }
}

TEST_F(SearchThreadsTest, PonderStopsWhenInputArrives) {
    Game game = search_fixture::empty_game(9);
    game.play_move(BLACK, fixture::vertex_at(game, "g7"));
    PipeStdin input;
    Search search(game);
    // The line comes once the threads have simulated a few rounds, however long that takes; a
    // ponder that ended before it would leave the writer waiting for nothing.
    const int rounds = 3 * cfg_num_threads;
    std::atomic<bool> returned{false};
    bool wrote = false;
    std::thread writer([&]() {
        while (!returned.load() && search.simulations.load() < rounds) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        if (returned.load()) return;
        wrote = true;
        input.write_line();
    });
    search.ponder();
    returned = true;
    writer.join();
    EXPECT_TRUE(wrote) << "pondering ended before any input";
    EXPECT_GE(search.simulations.load(), rounds);
    EXPECT_TRUE(search.root.has_children());
}

TEST_F(SearchThreadsTest, PonderWithInputWaitingRunsOneSimulationPerThread) {
    for (int threads : {1, cfg_num_threads}) {
        cfg_num_threads = threads;
        Game game = search_fixture::empty_game(7);
        game.play_move(BLACK, fixture::vertex_at(game, threads == 1 ? "b2" : "f6"));
        PipeStdin input;
        input.write_line();
        Search search(game);
        search.ponder();
        if (threads == 1) {
            EXPECT_EQ(search.root.visits.load(), 1);
        } else {
            EXPECT_GE(search.root.visits.load(), threads);
        }
    }
}

TEST_F(SearchThreadsTest, PonderStopsAtTheEndOfInput) {
    for (int threads : {1, cfg_num_threads}) {
        cfg_num_threads = threads;
        Game game = search_fixture::empty_game(9);
        game.play_move(BLACK, fixture::vertex_at(game, threads == 1 ? "b8" : "h2"));
        PipeStdin input;
        input.close_writer();
        const TimeStamp start;
        Search search(game);
        search.ponder();
        // The calling thread stops after its first simulation: alone, that is the only one.
        if (threads == 1) {
            EXPECT_EQ(search.simulations.load(), 1);
        }
        EXPECT_GE(search.simulations.load(), threads);
        EXPECT_LE(TimeStamp::diff_centiseconds(start, TimeStamp()), OVERRUN_CS) << threads;
    }
}

}  // namespace
