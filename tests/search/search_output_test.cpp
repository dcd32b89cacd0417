// The log output of a search: the best-moves table with principal variations, and the progress
// line, as exact bytes.
#include "search/search.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/search/search_fixture.h"
#include "tests/support/fixture.h"

namespace {

// Wins are stored as a sum from Black's view, so a rate of 0.6 over 10 visits is kept as 6.0. The
// node is a plain allocation that the caller passes on to adopt_children.
SearchNode* node_with(const Game& game, const char* move, float prior, int visits, double black_rate) {
    SearchNode* n = new SearchNode(fixture::vertex_at(game, move), prior, 15);
    n->visits = visits;
    n->black_wins = black_rate * visits;
    return n;
}

// Root children a1 (with the variation pass, e5 below it), b1 and the unvisited c1.
class SearchOutputTest : public ::testing::Test {
protected:
    SearchOutputTest() : game(search_fixture::game_from_text(R"(
        . . . . .
        . . . . .
        . . . . .
        . . . X .
        . . . . .
    )")), search(game) {
        SearchNode* a1 = node_with(game, "a1", 0.5f, 10, 0.6);
        // This gives the R column of a1 its own figures, 15 of 25 or 60%. b1 keeps the starting
        // values of a new node, which print as 50% of 20.
        a1->amaf_wins = 15.0;
        a1->amaf_visits = 25;
        SearchNode* pass = node_with(game, "pass", 0.0f, 3, 0.5);
        pass->adopt_children({node_with(game, "e5", 0.1f, 1, 0.5)});
        a1->adopt_children({pass});
        // The children go in with the best one last, while the expected table starts with a1, so
        // dump_stats has to order them itself.
        search.root.adopt_children({node_with(game, "c1", 0.125f, 0, 0.0), node_with(game, "b1", 0.25f, 5, 0.2), a1});
        search.root.visits = 16;
        search.root.black_wins = 8.0;
    }

    // game must stay declared before search: members are built in declaration order, and search is
    // constructed from game.
    Game game;
    Search search;
};

TEST_F(SearchOutputTest, StatsTableListsVisitedAndUnvisitedChildrenWithTheirVariations) {
    ::testing::internal::CaptureStderr();
    search.dump_stats(game, search.root);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "  a1 ->      10 (U: 60.00%) (R: 60.00%:      25) (N: 50.0%) PV: a1 pass \n"
              "  b1 ->       5 (U: 20.00%) (R: 50.00%:      20) (N: 25.0%) PV: b1 \n"
              "  c1 ->       0 (U:  0.00%) (R:  0.00%:      20) (N: 12.5%) PV: c1 \n"
              "====================================\n"
              "10 visits, score 60.00% (from 50.00%) PV: a1 pass \n");
}

TEST_F(SearchOutputTest, ProgressLineClampsTheWinRate) {
    // Backed-up wins include a small score bonus, so the sum can exceed the visits or fall below
    // zero. Here 20 of 16 would be 125% and prints as 100%, -1 of 16 prints as 0%, and zero visits
    // must not lead to a division.
    struct Case {
        int visits;
        double black_wins;
        const char* line;
    } cases[] = {
        {16, 8.0, "Nodes: 16, Win: 50.00%, PV: a1 pass \n"},
        {16, 20.0, "Nodes: 16, Win: 100.00%, PV: a1 pass \n"},
        {16, -1.0, "Nodes: 16, Win:  0.00%, PV: a1 pass \n"},
        {0, 0.0, "Nodes: 0, Win:  0.00%, PV: a1 pass \n"},
    };
    for (const Case& c : cases) {
        search.root.visits = c.visits;
        search.root.black_wins = c.black_wins;
        ::testing::internal::CaptureStderr();
        search.dump_analysis();
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.line);
    }
}

TEST_F(SearchOutputTest, NothingWhenTheBestChildIsUnvisited) {
    Search fresh(game);
    // With no visited child there is no result to report, so even the separator line and the
    // summary are left out.
    fresh.root.adopt_children({node_with(game, "c1", 0.5f, 0, 0.0)});
    ::testing::internal::CaptureStderr();
    fresh.dump_stats(game, fresh.root);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    Game copy = game;
    EXPECT_EQ(fresh.pv_text(copy, fresh.root), "");
}

}  // namespace
