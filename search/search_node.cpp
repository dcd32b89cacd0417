// Search tree nodes: expansion with network or feature priors, deletion, child ordering.
#include "search/search_node.h"

#include <algorithm>
#include <new>
#include <utility>
#include <vector>

#include "evaluation/feature_weights.h"
#include "evaluation/influence.h"
#include "evaluation/network.h"
#include "rules/position.h"

SearchNode::SearchNode(int move_, float prior_, int threshold)
    : move(move_), prior(prior_), expand_threshold(threshold) {}

SearchNode::~SearchNode() { delete_children(); }

namespace {

// A move next to an opponent string with at most two liberties, or next to an own string in
// atari, is expanded sooner.
bool is_urgent(const SuperkoPosition& pos, int v) {
    const int me = pos.to_move;
    for (int d : pos.dirs) {
        const int n = v + d;
        const int c = pos.squares[n];
        if (c != BLACK && c != WHITE) continue;
        const int libs = pos.liberties[pos.string_id[n]];
        if (c == !me && libs <= 2) return true;
        if (c == me && libs == 1) return true;
    }
    return false;
}

// The candidate filter: not the ko point, not a true eye of the side to move, not suicide.
bool is_candidate(const SuperkoPosition& pos, int v) {
    if (v == pos.ko_point) return false;
    if (!pos.not_own_true_eye(v)) return false;
    return pos.empty_neighbour_count(v) > 0 || !pos.is_suicide(v, pos.to_move);
}

// The children of an expansion, in list order: the best MAX_CHILDREN candidates by prior with
// their thresholds, made side by side in one block of memory, returned through `block`.  Touches
// no node of the tree: reads the position, the process-wide tables and the ownership
// statistics, and draws the network's symmetry from the thread's generator.
void make_children(const SuperkoPosition& pos, bool use_network, bool root_flag, SearchNode::ChildList& list,
                   SearchNode** block) {
    std::vector<std::pair<float, int>> candidates;
    candidates.reserve(pos.empty_count + 1);
    if (use_network) {
        const auto probs = NeuralNet::get()->move_probabilities(pos, root_flag ? 2 : 1);
        for (const auto& pv : probs) {
            if (is_candidate(pos, pv.second)) candidates.emplace_back(pv.first, pv.second);
        }
        candidates.emplace_back(0.0f, PASS);
    } else {
        std::vector<int> map21, map10;
        dilation_erosion_map_21(map21, pos);
        dilation_erosion_map_10(map10, pos);
        for (int i = 0; i < pos.empty_count; i++) {
            const int v = pos.empty_points[i];
            if (is_candidate(pos, v)) candidates.emplace_back(feature_prior(pos, map21, map10, v), v);
        }
        candidates.emplace_back(root_flag ? feature_prior(pos, map21, map10, PASS) : 0.0f, PASS);
    }

    // Ascending by prior, then vertex; the best MAX_CHILDREN are taken from the top, so the list
    // runs from the highest prior down, the higher vertex first among equal priors.
    std::stable_sort(candidates.begin(), candidates.end());
    const int total = static_cast<int>(candidates.size());
    const int first = std::max(0, total - SearchNode::MAX_CHILDREN);
    const int normal = use_network ? SearchNode::NETWORK_THRESHOLD : SearchNode::FEATURE_THRESHOLD;
    const int urgent = use_network ? SearchNode::NETWORK_URGENT_THRESHOLD : SearchNode::FEATURE_URGENT_THRESHOLD;
    list.count = total - first;
    // One block of cache lines for the siblings: selection reads them one after the other, and
    // nodes allocated one by one would each take three lines of the heap for one line of node.
    *block = static_cast<SearchNode*>(
        ::operator new(list.count * sizeof(SearchNode), std::align_val_t(alignof(SearchNode))));
    for (int i = total - 1, k = 0; i >= first; i--, k++) {
        const int v = candidates[i].second;
        const int threshold = (v != PASS && is_urgent(pos, v)) ? urgent : normal;
        list.refs[k] = {v, new (*block + k) SearchNode(v, candidates[i].first, threshold)};
    }
}

// Ends one child: a child in a block is destroyed in place (the block is freed with the last of
// them, by delete_children), one allocated alone is deleted.
void end_child(SearchNode* child, const SearchNode* block) {
    if (block != nullptr) {
        child->~SearchNode();
    } else {
        delete child;
    }
}

}  // namespace

int SearchNode::expand(const SuperkoPosition& pos, bool use_network, bool root_flag) {
    {
        SpinGuard guard(lock_);
        if (child_count_.load(std::memory_order_relaxed) > 0 || expanding_) return 0;
        if (pos.passes >= 2) return 0;
        expanding_ = true;
    }
    // The priors (a network pass, or the feature prior of every empty point) are computed without
    // the lock, so that threads selecting through this node, backing up into it or probing the
    // table for it go on meanwhile; expanding_ turns every other expansion away until the
    // children are in.
    ChildList list;
    SearchNode* block = nullptr;
    make_children(pos, use_network, root_flag, list, &block);
    SpinGuard guard(lock_);
    block_ = block;
    children_.store(new SharedRef[list.count](), std::memory_order_relaxed);
    write_list(list.refs, list.count);
    expanding_ = false;
    return list.count;
}

bool SearchNode::adopt_children(const std::vector<SearchNode*>& list) {
    SpinGuard guard(lock_);
    if (child_count_.load(std::memory_order_relaxed) > 0 || expanding_ || list.empty() ||
        list.size() > MAX_CHILDREN) {
        return false;
    }
    ChildList refs;
    refs.count = static_cast<int>(list.size());
    for (int i = 0; i < refs.count; i++) refs.refs[i] = {list[i]->move, list[i]};
    children_.store(new SharedRef[refs.count](), std::memory_order_relaxed);
    write_list(refs.refs, refs.count);
    return true;
}

void SearchNode::write_list(const ChildRef* refs, int count) {
    // A sequence lock's write: a reader that copies while the version is odd, or across a change
    // of it, copies again.  Each entry is stored with release, so a reader that loads it (with
    // acquire) also sees the odd version.  The caller stores the array pointer first; the
    // count's release publishes it.
    const unsigned version = list_version_.load(std::memory_order_relaxed);
    list_version_.store(version + 1, std::memory_order_relaxed);
    SharedRef* list = children_.load(std::memory_order_relaxed);
    for (int i = 0; i < count; i++) {
        list[i].move.store(refs[i].move, std::memory_order_release);
        list[i].node.store(refs[i].node, std::memory_order_release);
    }
    child_count_.store(count, std::memory_order_release);
    list_version_.store(version + 2, std::memory_order_release);
}

void SearchNode::copy_list_locked(ChildList& out) const {
    out.count = child_count_.load(std::memory_order_relaxed);
    const SharedRef* list = children_.load(std::memory_order_relaxed);
    for (int i = 0; i < out.count; i++) {
        out.refs[i] = {list[i].move.load(std::memory_order_relaxed), list[i].node.load(std::memory_order_relaxed)};
    }
}

void SearchNode::delete_children() {
    ChildList list;
    SearchNode* block;
    {
        SpinGuard guard(lock_);
        copy_list_locked(list);
        write_list(nullptr, 0);
        delete[] children_.exchange(nullptr, std::memory_order_relaxed);
        block = block_;
        block_ = nullptr;
    }
    for (int i = 0; i < list.count; i++) end_child(list[i], block);  // each frees its own subtree
    if (block != nullptr) ::operator delete(block, std::align_val_t(alignof(SearchNode)));
}

void SearchNode::remove_child(SearchNode* child) {
    SearchNode* block;
    {
        SpinGuard guard(lock_);
        block = block_;
        ChildList list;
        copy_list_locked(list);
        int k = 0;
        for (int i = 0; i < list.count; i++) {
            if (list[i] != child) list.refs[k++] = list.refs[i];
        }
        if (k == list.count) return;
        write_list(list.refs, k);
    }
    end_child(child, block);
}

void SearchNode::children(ChildList& out) {
    // An optimistic copy without the lock (see write_list).  The acquire loads keep the second
    // look at the version after the entries.
    const unsigned before = list_version_.load(std::memory_order_acquire);
    if ((before & 1) == 0) {
        const int count = child_count_.load(std::memory_order_acquire);
        const SharedRef* list = children_.load(std::memory_order_relaxed);
        for (int i = 0; i < count; i++) {
            out.refs[i] = {list[i].move.load(std::memory_order_acquire), list[i].node.load(std::memory_order_acquire)};
        }
        if (list_version_.load(std::memory_order_relaxed) == before) {
            out.count = count;
            return;
        }
    }
    // A write overlapped the copy: the lock waits for it to end.
    SpinGuard guard(lock_);
    copy_list_locked(out);
}

std::vector<SearchNode*> SearchNode::children() {
    ChildList list;
    children(list);
    std::vector<SearchNode*> out(list.count);
    for (int i = 0; i < list.count; i++) out[i] = list[i];
    return out;
}

bool SearchNode::has_children() { return child_count_.load(std::memory_order_acquire) > 0; }

bool SearchNode::being_expanded() {
    SpinGuard guard(lock_);
    return expanding_;
}

SearchNode* SearchNode::first_child() {
    ChildList list;
    children(list);
    return list.count > 0 ? list[0] : nullptr;
}

SearchNode* SearchNode::find_pass_child() {
    ChildList list;
    children(list);
    for (int i = 0; i < list.count; i++) {
        if (list.refs[i].move == PASS) return list[i];
    }
    return nullptr;
}

float SearchNode::winrate(int colour) const {
    const float black = static_cast<float>(black_wins.load(std::memory_order_relaxed) /
                                           visits.load(std::memory_order_relaxed));
    return colour == WHITE ? 1.0f - black : black;
}

void SearchNode::add_result(double black_result, double mover_gain, double* new_black_wins, int* new_visits) {
    SpinGuard guard(lock_);
    const int v = visits.load(std::memory_order_relaxed) + 1;
    const double bw = black_wins.load(std::memory_order_relaxed) + black_result;
    visits.store(v, std::memory_order_relaxed);
    black_wins.store(bw, std::memory_order_relaxed);
    *new_black_wins = bw;
    *new_visits = v;
    add_amaf(mover_gain);
}

void SearchNode::add_amaf(double gain) {
    amaf_visits.fetch_add(1, std::memory_order_relaxed);
    if (gain != 0.0) {
        double old = amaf_wins.load(std::memory_order_relaxed);
        while (!amaf_wins.compare_exchange_weak(old, old + gain, std::memory_order_relaxed)) {
        }
    }
}

void SearchNode::raise_from_table(int table_visits, double table_black_wins) {
    SpinGuard guard(lock_);
    if (table_visits > visits.load(std::memory_order_relaxed)) {
        visits.store(table_visits, std::memory_order_relaxed);
        black_wins.store(table_black_wins, std::memory_order_relaxed);
    }
}

void SearchNode::invalidate() {
    SpinGuard guard(lock_);
    valid.store(false, std::memory_order_relaxed);
}

namespace {

struct ChildRecord {
    float winrate;
    int visits;
    SearchNode::ChildRef ref;
};

// Whether a goes before b; see sort_children.
struct ChildOrder {
    int max_visits;
    bool operator()(const ChildRecord& a, const ChildRecord& b) const {
        if (a.visits > 0 && b.visits == 0) return true;
        if (a.visits == 0 && b.visits > 0) return false;
        if (a.visits == 0) return a.ref.node->prior > b.ref.node->prior;
        const bool contenders = a.visits >= 16 && b.visits >= 16 && 2 * a.visits > max_visits &&
                                2 * b.visits > max_visits;
        if (contenders && a.winrate != b.winrate) return a.winrate > b.winrate;
        return a.visits > b.visits;
    }
};

}  // namespace

void SearchNode::sort_children(int colour) {
    // The records are read without this node's lock (each child's under its own), so that the
    // simulations passing through here wait only for the few stores of the new order.
    ChildList list;
    children(list);
    if (list.count == 0) return;
    ChildRecord records[MAX_CHILDREN];
    int max_visits = 0;
    for (int i = 0; i < list.count; i++) {
        SearchNode* child = list[i];
        // One consistent pair per child: its lock orders this read after any update in flight.
        SpinGuard child_guard(child->lock_);
        const int v = child->visits.load(std::memory_order_relaxed);
        records[i] = {v > 0 ? child->winrate(colour) : 0.0f, v, list.refs[i]};
        max_visits = std::max(max_visits, v);
    }
    std::stable_sort(records, records + list.count, ChildOrder{max_visits});
    for (int i = 0; i < list.count; i++) list.refs[i] = records[i].ref;
    SpinGuard guard(lock_);
    write_list(list.refs, list.count);
}
