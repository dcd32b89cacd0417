// One node of the search tree, its expansion and the ordering of its children.
//
// Locks: every node has a spin lock that guards its child list and all its statistics.  Lock
// order: the transposition table's lock before a node's, a parent's lock before its children's;
// no node lock is held while the table's lock is taken.  A thread that walks a child list holds
// the parent's lock, since sort_children relinks the list while other threads simulate.
#pragma once

#include "search/spin_lock.h"

class SuperkoPosition;

class SearchNode {
public:
    // Most children a node gets at its one expansion.
    static constexpr int MAX_CHILDREN = 35;
    // Expansion thresholds: a child is expanded by the first simulation that finds more visits.
    static constexpr int NETWORK_THRESHOLD = 250;
    static constexpr int NETWORK_URGENT_THRESHOLD = 83;
    static constexpr int FEATURE_THRESHOLD = 15;
    static constexpr int FEATURE_URGENT_THRESHOLD = 5;

    SearchNode(int move, float prior, int expand_threshold);
    // Frees the subtree (delete_children) if the owner has not done so.
    ~SearchNode();
    SearchNode(const SearchNode&) = delete;
    SearchNode& operator=(const SearchNode&) = delete;

    // Gives the node its children, once: pos is the position at this node, whose side to move
    // plays the children's moves.  Priors come from the network (use_network) or the move
    // features; root_flag marks the root expansion of a move decision (all eight network
    // symmetries, the pass's own feature prior).  Returns the children created: 0 when the node
    // already has children or the position has two consecutive passes.  Holds the node's lock
    // throughout, prior computation included.
    int expand(const SuperkoPosition& pos, bool use_network, bool root_flag);

    // Deletes the whole subtree below this node (each node under its own lock, parent first).
    void delete_children();

    // The first child in list order whose move is PASS, or nullptr.  Takes the node's lock.
    SearchNode* find_pass_child();

    // black_wins / visits for BLACK, 1 minus that for WHITE.  Only for a node with visits; the
    // caller holds the node's lock or no other thread runs.
    float winrate(int color) const;

    // Orders the children as the search ranks them for color (the side to move here): visited
    // before unvisited; among visited ones the contenders (>= 16 visits and more than half the
    // most visits) by win rate, the rest by visits; unvisited ones by prior.  Stable.
    void sort_children(int color);

    // Guards everything below.  Statistics of a child are read under the child's lock, taken
    // while the parent's lock is held.
    SpinLock lock;

    // Child list, written at expansion, by sort_children and by root pruning, all under `lock`.
    SearchNode* first_child = nullptr;  // owning head of the list
    SearchNode* next_sibling = nullptr;  // owned by the parent; written under the parent's lock

    // Set at creation, never changed afterwards: read without a lock.
    const int move;          // vertex, PASS for the pass child and for the root
    const float prior;       // prior given at expansion
    const int expand_threshold;

    // Statistics, read and written under `lock`.
    double black_wins = 0.0;  // sum of results from Black's view (1 / 0.5 / 0, + 0.05 x score/points)
    int visits = 0;
    double amaf_wins = 10.0;  // all-moves-as-first wins of the player of `move`
    int amaf_visits = 20;
    bool valid = true;        // false once `move` was found to repeat a stone arrangement
};
