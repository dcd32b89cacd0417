#pragma once
// Proof-number capture search ("pn"): for every string of two or more stones, a best-first
// AND/OR search of whether the string can be captured.  Leaves are scored by a static life
// test (liberties and eyes) and, once the tree is large, by a smaller nested search.  Works on
// copies of the game position only and writes its results on the log stream.

#include <memory>
#include <string>
#include <vector>

#include "rules/board.h"
#include "rules/game.h"
#include "rules/position.h"

// A proof or disproof number that can no longer reach 0; sums are capped here.
constexpr int PROOF_INFINITY = 10000000;

class ProofNode {
public:
    ProofNode* parent = nullptr;
    // Made in one expand() call and never added to afterwards, so the addresses of the
    // children (and the parent pointers of their own children) stay valid.
    std::vector<ProofNode> children;
    int proof = 1;     // 0: the group is proved to live
    int disproof = 1;  // 0: the group is proved to be captured
    int move = PASS;   // the move from the parent; PASS for a pass child and a root
    bool evaluated = false;
    bool expanded = false;

    // Static score of a new node; pos is the position in which move is about to be played
    // (the move is not played).  budget > 0 lets a large tree score leaves by a nested search.
    void evaluate(const SuperkoPosition& pos, int move, int target, int group, int budget);
    // Creates and evaluates the children of this unexpanded leaf, whose position is pos;
    // returns the number made.
    int expand(const SuperkoPosition& pos, int target, int group, int budget);
    // Recomputes this node and its ancestors (the side alternates at every step up).
    void back_up(bool defender_to_move);
    // The first child carrying this node's proof (defender to move) or disproof number.
    ProofNode* select_child(bool defender_to_move);
};

class ProofSearch {
public:
    SuperkoPosition base;  // the game position, with both hash histories
    SuperkoPosition work;  // scratch, reset to base before every iteration
    int target = BLACK;    // colour of the group under analysis
    std::unique_ptr<ProofNode> root;

    explicit ProofSearch(const Game& game) : base(game) {}
    explicit ProofSearch(const SuperkoPosition& pos) : base(pos) {}

    // The whole analysis: every string of two or more stones, strings connected to one already
    // searched skipped; output on the log stream only.
    void scan_groups();
    // The search for the string whose id is group, with its progress and result lines.
    void solve(int group);
    // The principal variation from node as move texts, each followed by a blank.
    std::string pv_text(const SuperkoPosition& pos, ProofNode& node);

    // One iteration: descend from the root to a leaf, expand it with the given budget and
    // back up.  Returns the number of nodes created.
    int iterate(int group, int budget);
};

// Appends to ids the string at vertex and, depth first, the own strings counted as connected
// to it (sharing a liberty with three own neighbours, or touching its liberties twice).
void gather_connected_strings(const Board& board, int vertex, std::vector<int>& ids);
// The points, then every EMPTY neighbour of each point (duplicates kept).
std::vector<int> add_empty_neighbours(const Board& board, const std::vector<int>& points);
// The stones of the strings of the colour opposite to the first point's that lie within the
// eight surrounding points of a point and have at most three liberties.
std::vector<int> weak_enemy_stones_near(const Board& board, const std::vector<int>& points);
