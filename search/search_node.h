// One node of the search tree, its expansion and the ordering of its children.
//
// Locks: every node has a spin lock that serialises the writes of its child list and of its
// statistics.  Each lock is held for a few loads and stores: an expansion marks the node and
// computes its priors without the lock, so no thread waits for another's network pass.  No code
// holds two of these locks at once, nor a node's together with a transposition-table slot's
// (sort_children reads each child under the child's lock before it takes the parent's), so no
// lock order is needed; keep it that way.  Readers copy the child list
// out (children()) without the lock, as under a sequence lock: sort_children reorders the list
// while other threads simulate, and a copy that overlapped such a write is made again.  Work on
// the copy is safe because no child is freed while simulations run.
//
// Statistics are atomics read anywhere with relaxed loads.  visits and black_wins are written
// together under the node's own lock (a relaxed load and store), so that the pair stored into
// the transposition table belongs together; the all-moves-as-first pair is raised by atomic
// read-modify-writes that need no lock, since every simulation raises many siblings' counts.  A
// reader may see one update half applied (visits raised, black_wins not yet), which moves a win
// rate by at most one result; no reader needs the fields to agree exactly.
//
// A node fills one cache line, so that threads updating neighbouring nodes do not contend.
#pragma once

#include <atomic>
#include <vector>

#include "evaluation/spin_lock.h"

class SuperkoPosition;

class alignas(64) SearchNode {
public:
    // Most children a node gets at its one expansion.
    static constexpr int MAX_CHILDREN = 35;
    // Expansion thresholds: a child is expanded by the first simulation that finds more visits.
    static constexpr int NETWORK_THRESHOLD = 250;
    static constexpr int NETWORK_URGENT_THRESHOLD = 83;
    static constexpr int FEATURE_THRESHOLD = 15;
    static constexpr int FEATURE_URGENT_THRESHOLD = 5;

    // One entry of a child list: the child's move beside the pointer, so that a walk looking
    // for moves does not touch the children themselves.
    struct ChildRef {
        int move;
        SearchNode* node;
    };
    // A copy of a child list, in list order.
    struct ChildList {
        int count = 0;
        ChildRef refs[MAX_CHILDREN];
        SearchNode* operator[](int i) const { return refs[i].node; }
    };

    SearchNode(int move, float prior, int expand_threshold);
    // Frees the subtree (delete_children) if the owner has not done so.
    ~SearchNode();
    SearchNode(const SearchNode&) = delete;
    SearchNode& operator=(const SearchNode&) = delete;

    // Gives the node its children, once: pos is the position at this node, whose side to move
    // plays the children's moves.  Priors come from the network (use_network) or the move
    // features; root_flag marks the root expansion of a move decision (all eight network
    // symmetries, the pass's own feature prior).  Returns the children created: 0 when the node
    // already has children, another thread is expanding it, or the position has two consecutive
    // passes.  The lock is held only to mark the node as being expanded and to install the
    // children: the priors are computed without it.
    int expand(const SuperkoPosition& pos, bool use_network, bool root_flag);

    // Makes `list` (new nodes, in list order, at most MAX_CHILDREN) the node's children and
    // takes ownership of them, if it has none yet; returns whether it did.  The last step of
    // expand; also builds trees for tests.
    bool adopt_children(const std::vector<SearchNode*>& list);

    // Deletes the whole subtree below this node (each node under its own lock, parent first).
    void delete_children();
    // Unlinks one child (under the lock) and deletes it with its subtree; for root pruning
    // before any simulation runs.
    void remove_child(SearchNode* child);

    // The child list, copied without the lock as under a sequence lock (see list_version_);
    // only a copy that overlapped a write is made again under the lock.
    void children(ChildList& out);
    std::vector<SearchNode*> children();
    bool has_children();
    // Whether a thread is computing this node's children right now.
    bool being_expanded();
    // The first child in list order, or nullptr.
    SearchNode* first_child();

    // The first child in list order whose move is PASS, or nullptr.
    SearchNode* find_pass_child();

    // black_wins / visits for BLACK, 1 minus that for WHITE.  Only for a node with visits.
    float winrate(int colour) const;

    // Orders the children as the search ranks them for colour (the side to move here): visited
    // before unvisited; among visited ones the contenders (>= 16 visits and more than half the
    // most visits) by win rate, the rest by visits; unvisited ones by prior.  Stable.
    void sort_children(int colour);

    // Adds one simulation's result: visits and amaf_visits + 1, black_result to black_wins and
    // mover_gain to amaf_wins.  visits and black_wins under the lock; returns their new values
    // through the pointers.
    void add_result(double black_result, double mover_gain, double* new_black_wins, int* new_visits);
    // One all-moves-as-first count for the player of `move`: amaf_visits + 1, gain to
    // amaf_wins (atomic additions, no lock).
    void add_amaf(double gain);
    // Takes (visits, black_wins) from the transposition table when that has more visits.  Under
    // the lock; all-moves-as-first statistics stay.
    void raise_from_table(int table_visits, double table_black_wins);
    // Clears `valid` (under the lock).
    void invalidate();

    // Set at creation, never changed afterwards: read without a lock.
    const int move;          // vertex, PASS for the pass child and for the root
    const float prior;       // prior given at expansion
    const int expand_threshold;

    // Statistics, changed through the operations above (tests set them directly before any
    // simulation), read with relaxed loads.  (Their order packs a node into one cache line.)
    // Under lock_: the simulations counted and the sum of their results from Black's view
    // (1 / 0.5 / 0 + 0.05 x score per point).
    std::atomic<int> visits{0};
    std::atomic<double> black_wins{0.0};
    // Atomic additions: all-moves-as-first wins of the player of `move`, and their count.
    std::atomic<double> amaf_wins{10.0};
    std::atomic<int> amaf_visits{20};
    // Under lock_: false once `move` was found to repeat a stone arrangement; never set again.
    std::atomic<bool> valid{true};

private:
    // Guards the child list's writes, expanding_ and the writes of the statistics.
    SpinLock lock_;
    // Set while one thread computes this node's children (under lock_): a second expansion
    // returns 0 at once, and the search treats the node as a leaf until the children are in.
    bool expanding_ = false;

    // One entry of the shared child list.
    struct SharedRef {
        std::atomic<int> move{0};
        std::atomic<SearchNode*> node{nullptr};
    };
    // Writes the list under lock_: list_version_ is odd while the entries change.
    void write_list(const ChildRef* refs, int count);
    // Copies the list; the caller holds lock_.
    void copy_list_locked(ChildList& out) const;

    // The child list in list order, written under lock_ (adoption, sort_children, remove_child)
    // and copied without it as under a sequence lock: a copy that saw list_version_ odd or
    // changed is made again under the lock.  The array is made at adoption and freed only by
    // delete_children, after the simulations.  The children are owned.
    std::atomic<unsigned> list_version_{0};
    std::atomic<int> child_count_{0};
    std::atomic<SharedRef*> children_{nullptr};
    // The memory of the children that expand made, one block for all of them (written under
    // lock_); nullptr when there are none, or when each child was allocated alone (adopt_children).
    SearchNode* block_ = nullptr;
};

// Many nodes per search: a node and its statistics fill exactly one cache line.
static_assert(sizeof(SearchNode) == 64, "a search node is one cache line");
