// Tree nodes: expansion (filter, thresholds, the 35-child cap, order, the siblings' memory), win
// rates, child ordering.
#include "search/search_node.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "rules/position.h"
#include "tests/search/search_fixture.h"
#include "tests/support/fixture.h"

namespace {

std::vector<SearchNode*> children(SearchNode& node) { return node.children(); }

SearchNode* child_at(SearchNode& node, int move) {
    for (SearchNode* c : children(node)) {
        if (c->move == move) return c;
    }
    return nullptr;
}

TEST(SearchNodeTest, WinrateIsFromTheColoursView) {
    SearchNode node(PASS, 0.0f, 1);
    node.black_wins = 3.0;
    node.visits = 4;
    EXPECT_FLOAT_EQ(node.winrate(BLACK), 0.75f);
    EXPECT_FLOAT_EQ(node.winrate(WHITE), 0.25f);
}

TEST(SearchNodeTest, NoChildrenAfterTwoPassesAndNoSecondExpansion) {
    SuperkoPosition pos = fixture::position_from_text(R"(
        . . . .
        . X O .
        . X O .
        . . . .
    )");
    SearchNode node(PASS, 0.0f, 1);
    EXPECT_GT(node.expand(pos, false, false), 0);
    const std::vector<SearchNode*> before = children(node);
    EXPECT_EQ(node.expand(pos, false, false), 0);
    EXPECT_EQ(children(node), before);

    pos.play_pass();
    pos.play_pass();
    SearchNode ended(PASS, 0.0f, 1);
    EXPECT_EQ(ended.expand(pos, false, false), 0);
    EXPECT_FALSE(ended.has_children());
}

TEST(SearchNodeTest, KoPointTrueEyesAndSuicideAreNoCandidates) {
    // Black to move: b4 is a true black eye, e1 is suicide for Black, c1 is made the ko point,
    // a5 is a true eye in the corner.
    SuperkoPosition pos = fixture::position_from_text(R"(
        . X . . .
        X . X . .
        . X . . .
        . . . O O
        . . . O .
    )");
    pos.ko_point = fixture::vertex_at(pos, "c1");
    SearchNode node(PASS, 0.0f, 1);
    const int created = node.expand(pos, false, false);
    std::set<int> moves;
    for (SearchNode* c : children(node)) moves.insert(c->move);
    for (const char* excluded : {"b4", "e1", "c1", "a5"}) {
        EXPECT_EQ(moves.count(fixture::vertex_at(pos, excluded)), 0u) << excluded;
    }
    // 18 empty points, 4 filtered out, plus the pass.
    EXPECT_EQ(created, 15);
    EXPECT_EQ(static_cast<int>(moves.size()), 15);
    EXPECT_EQ(moves.count(PASS), 1u);
}

TEST(SearchNodeTest, UrgentThresholdNextToWeakStrings) {
    // Black to move.  White a1 has 2 liberties, white d5 has 2, black e5 is in atari, black e1
    // has 2 liberties.
    SuperkoPosition pos = fixture::position_from_text(R"(
        . . . O X
        . . . . .
        . . . . .
        . . . . .
        O . . . X
    )");
    struct Case {
        const char* move;
        int feature_threshold;
    } cases[] = {
        {"a2", 5}, {"b1", 5}, {"c5", 5}, {"d4", 5}, {"e4", 5},  // weak strings
        {"d1", 15}, {"e2", 15}, {"c3", 15}, {"pass", 15},       // own string with 2 liberties, open points
    };
    SearchNode node(PASS, 0.0f, 1);
    node.expand(pos, false, true);
    for (const Case& c : cases) {
        SearchNode* child = child_at(node, fixture::vertex_at(pos, c.move));
        ASSERT_NE(child, nullptr) << c.move;
        EXPECT_EQ(child->expand_threshold, c.feature_threshold) << c.move;
    }
}

TEST(SearchNodeTest, AtMost35ChildrenOrderedByPriorThenHigherVertex) {
    Game game = search_fixture::empty_game(9);
    SearchNode node(PASS, 0.0f, 1);
    EXPECT_EQ(node.expand(game, false, false), SearchNode::MAX_CHILDREN);
    const std::vector<SearchNode*> list = children(node);
    ASSERT_EQ(list.size(), 35u);
    int ties = 0;
    for (size_t i = 1; i < list.size(); i++) {
        EXPECT_GE(list[i - 1]->prior, list[i]->prior);
        if (list[i - 1]->prior == list[i]->prior) {
            ties++;
            EXPECT_GT(list[i - 1]->move, list[i]->move);
        }
    }
    EXPECT_GT(ties, 0);  // the empty board's symmetric points tie
    // Below the root the pass has prior 0 and is not among the 35 best of 82 candidates.
    EXPECT_EQ(node.find_pass_child(), nullptr);
}

// An expansion's children lie side by side, one cache line each.  Removing one (with a subtree
// of its own) and deleting the rest free each node once: the sanitizer builds report a double
// free, a use after free or a leak.
TEST(SearchNodeTest, SiblingsShareOneBlockAndAreFreedOnce) {
    const Game game = search_fixture::empty_game(9);
    SearchNode node(PASS, 0.0f, 1);
    ASSERT_EQ(node.expand(game, false, false), SearchNode::MAX_CHILDREN);
    const std::vector<SearchNode*> list = children(node);
    std::set<const char*> lines;
    for (SearchNode* c : list) lines.insert(reinterpret_cast<const char*>(c));
    EXPECT_EQ(lines.size(), list.size());
    EXPECT_EQ(*lines.rbegin() - *lines.begin(), static_cast<long>((list.size() - 1) * sizeof(SearchNode)));

    for (SearchNode* c : {list[0], list[17]}) {
        SuperkoPosition pos = game;
        pos.play_move(BLACK, c->move);
        ASSERT_GT(c->expand(pos, false, false), 0);
    }
    node.remove_child(list[17]);
    EXPECT_EQ(children(node).size(), list.size() - 1);
    node.delete_children();
    EXPECT_FALSE(node.has_children());
    ASSERT_GT(node.expand(game, false, false), 0);  // a new block after the old one is gone
}

TEST(SearchNodeTest, PassPriorAtTheRootAndBelow) {
    SuperkoPosition pos = fixture::position_from_text(R"(
        . . . . .
        . X . O .
        . . . . .
        . O . X .
        . . . . .
    )");
    SearchNode below(PASS, 0.0f, 1);
    below.expand(pos, false, false);
    SearchNode* pass = below.find_pass_child();
    ASSERT_NE(pass, nullptr);
    EXPECT_EQ(pass->prior, 0.0f);
    EXPECT_EQ(children(below).back(), pass);

    SearchNode root(PASS, 0.0f, 1);
    root.expand(pos, false, true);
    pass = root.find_pass_child();
    ASSERT_NE(pass, nullptr);
    EXPECT_GT(pass->prior, 0.0f);
    const std::vector<SearchNode*> list = children(root);
    for (size_t i = 1; i < list.size(); i++) EXPECT_GE(list[i - 1]->prior, list[i]->prior);
}

TEST(SearchNodeTest, NetworkPriorsPassChildOnlyWithFewCandidates) {
    Game empty = search_fixture::empty_game(19);
    SearchNode full(PASS, 0.0f, 1);
    EXPECT_EQ(full.expand(empty, true, false), 35);
    EXPECT_EQ(full.find_pass_child(), nullptr);
    for (SearchNode* c : children(full)) EXPECT_EQ(c->expand_threshold, SearchNode::NETWORK_THRESHOLD);

    // Black everywhere but ten points of the top row; White to move has ten candidates.
    std::string diagram = ". . . . . . . . . . X X X X X X X X X\n";
    for (int row = 1; row < 19; row++) {
        for (int col = 0; col < 19; col++) diagram += "X ";
        diagram += "\n";
    }
    SuperkoPosition pos = fixture::position_from_text(diagram, WHITE);
    SearchNode few(PASS, 0.0f, 1);
    EXPECT_EQ(few.expand(pos, true, false), 11);
    const std::vector<SearchNode*> list = children(few);
    EXPECT_EQ(list.back()->move, PASS);
    EXPECT_EQ(list.back()->prior, 0.0f);
    for (size_t i = 0; i + 1 < list.size(); i++) EXPECT_GT(list[i]->prior, 0.0f);
}

// Builds children with the given (visits, win rate for Black, prior) in list order and returns
// the moves (their indices) in sorted order.
std::vector<int> sorted_order(const std::vector<std::vector<double>>& stats, int color = BLACK) {
    SearchNode node(PASS, 0.0f, 1);
    std::vector<SearchNode*> list;
    for (size_t i = 0; i < stats.size(); i++) {
        SearchNode* c = new SearchNode(static_cast<int>(i), static_cast<float>(stats[i][2]), 15);
        c->visits = static_cast<int>(stats[i][0]);
        c->black_wins = stats[i][1] * stats[i][0];
        list.push_back(c);
    }
    node.adopt_children(list);
    node.sort_children(color);
    std::vector<int> order;
    for (SearchNode* c : children(node)) order.push_back(c->move);
    return order;
}

TEST(SearchNodeTest, SortChildren) {
    struct Case {
        const char* name;
        std::vector<std::vector<double>> stats;  // visits, Black's win rate, prior
        int color;
        std::vector<int> order;
    } cases[] = {
        {"contenders by rate", {{100, 0.40, 0}, {60, 0.55, 0}, {40, 0.90, 0}}, BLACK, {1, 0, 2}},
        {"few visits by visits", {{14, 0.1, 0}, {15, 0.9, 0}}, BLACK, {1, 0}},
        {"rates for White", {{100, 0.40, 0}, {60, 0.55, 0}}, WHITE, {0, 1}},
        {"equal rates by visits", {{50, 0.5, 0}, {80, 0.5, 0}}, BLACK, {1, 0}},
        {"equal everything keeps order", {{50, 0.5, 0}, {50, 0.5, 0}}, BLACK, {0, 1}},
        {"unvisited last by prior", {{0, 0, 0.1}, {0, 0, 0.3}, {0, 0, 0.1}, {3, 0.0, 0}}, BLACK, {3, 1, 0, 2}},
        {"one child", {{0, 0, 0.5}}, BLACK, {0}},
    };
    for (const Case& c : cases) EXPECT_EQ(sorted_order(c.stats, c.color), c.order) << c.name;

    SearchNode empty(PASS, 0.0f, 1);
    empty.sort_children(BLACK);
    EXPECT_FALSE(empty.has_children());
}

}  // namespace
