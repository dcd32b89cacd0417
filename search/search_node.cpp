// Search tree nodes: expansion with network or feature priors, deletion, child ordering.
#include "search/search_node.h"

#include <algorithm>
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

}  // namespace

int SearchNode::expand(const SuperkoPosition& pos, bool use_network, bool root_flag) {
    SpinGuard guard(lock);
    if (first_child != nullptr) return 0;
    if (pos.passes >= 2) return 0;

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

    // Ascending by prior, then vertex; the children are pushed at the head of the list, so the
    // list runs from the highest prior down, the higher vertex first among equal priors.
    std::stable_sort(candidates.begin(), candidates.end());
    const int total = static_cast<int>(candidates.size());
    const int first = std::max(0, total - MAX_CHILDREN);
    const int normal = use_network ? NETWORK_THRESHOLD : FEATURE_THRESHOLD;
    const int urgent = use_network ? NETWORK_URGENT_THRESHOLD : FEATURE_URGENT_THRESHOLD;
    for (int i = first; i < total; i++) {
        const int v = candidates[i].second;
        const int threshold = (v != PASS && is_urgent(pos, v)) ? urgent : normal;
        SearchNode* child = new SearchNode(v, candidates[i].first, threshold);
        child->next_sibling = first_child;
        first_child = child;
    }
    return total - first;
}

void SearchNode::delete_children() {
    SpinGuard guard(lock);
    SearchNode* child = first_child;
    first_child = nullptr;
    while (child != nullptr) {
        SearchNode* next = child->next_sibling;
        delete child;  // its destructor deletes its own subtree under its own lock
        child = next;
    }
}

SearchNode* SearchNode::find_pass_child() {
    SpinGuard guard(lock);
    for (SearchNode* child = first_child; child != nullptr; child = child->next_sibling) {
        if (child->move == PASS) return child;
    }
    return nullptr;
}

float SearchNode::winrate(int color) const {
    const float black = static_cast<float>(black_wins / visits);
    return color == WHITE ? 1.0f - black : black;
}

namespace {

struct ChildRecord {
    float winrate;
    int visits;
    SearchNode* node;
};

// Whether a goes before b; see sort_children.
struct ChildOrder {
    int max_visits;
    bool operator()(const ChildRecord& a, const ChildRecord& b) const {
        if (a.visits > 0 && b.visits == 0) return true;
        if (a.visits == 0 && b.visits > 0) return false;
        if (a.visits == 0) return a.node->prior > b.node->prior;
        const bool contenders = a.visits >= 16 && b.visits >= 16 && 2 * a.visits > max_visits &&
                                2 * b.visits > max_visits;
        if (contenders && a.winrate != b.winrate) return a.winrate > b.winrate;
        return a.visits > b.visits;
    }
};

}  // namespace

void SearchNode::sort_children(int color) {
    SpinGuard guard(lock);
    if (first_child == nullptr) return;
    std::vector<ChildRecord> records;
    records.reserve(MAX_CHILDREN);
    int max_visits = 0;
    for (SearchNode* child = first_child; child != nullptr; child = child->next_sibling) {
        SpinGuard child_guard(child->lock);
        const int v = child->visits;
        records.push_back({v > 0 ? child->winrate(color) : 0.0f, v, child});
        max_visits = std::max(max_visits, v);
    }
    std::stable_sort(records.begin(), records.end(), ChildOrder{max_visits});
    first_child = records.front().node;
    for (size_t i = 0; i + 1 < records.size(); i++) records[i].node->next_sibling = records[i + 1].node;
    records.back().node->next_sibling = nullptr;
}
