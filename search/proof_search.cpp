// Proof-number capture search: static evaluation, expansion, back-up and the group scan.

#include "search/proof_search.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "rules/clock.h"
#include "rules/log.h"
#include "rules/zobrist.h"

namespace {

// Own-colour neighbours of a point from the packed counts (a border neighbour counts as one
// of each colour).
int colour_neighbours(const Board& board, int vertex, int colour) {
    // The :: is needed because this function hides the two-argument one of the same name in the
    // outer scope.
    return ::colour_neighbours(board.neighbour_counts[vertex], colour);
}

// Adds in 64 bits and stops at PROOF_INFINITY, so summing over many children cannot overflow, and
// infinity plus anything stays infinity.
int capped_sum(std::int64_t a, std::int64_t b) {
    return static_cast<int>(std::min<std::int64_t>(a + b, PROOF_INFINITY));
}

// Iterations of the nested search a leaf gets in a tree of the given size: a logistic curve
// that is 0 below 1,757 nodes and grows to 225,000 at 450,000.
int nested_budget(int nodes) {
    const float b = static_cast<float>(nodes);
    // For example, 150,000 nodes give an exponent of 5, so the curve is about 1/149 and the budget
    // about 1,000 iterations.
    const float curve = 1.0f / (std::pow(2.7182817f, (450000.0f - b) * 1.6666667e-5f) + 1.0f);
    return static_cast<int>(b * curve);
}

}  // namespace

// Sets a node's first numbers: proof 0 means the target string lives, disproof 0 means it is lost.
// Decided cases come first, then two eyes, then a nested search if the budget allows, and last an
// estimate from eyes and liberties. When expand calls this, pos is the position before mv, so mv
// is not on the board and the tests have to allow for it. Later changes to the numbers come from
// back_up.
void ProofNode::evaluate(const SuperkoPosition& pos, int mv, int target, int group, int budget) {
    if (evaluated) {
        return;
    }
    evaluated = true;

    if (pos.passes >= 2) {  // the game is over and the group stands
        proof = 0;
        disproof = PROOF_INFINITY;
        return;
    }
    if (pos.squares[group] != target) {  // captured, or an attacker stone stands there
        proof = PROOF_INFINITY;
        disproof = 0;
        return;
    }
    const int s = pos.string_id[group];

    // An empty point next to a string with one liberty must be that liberty, so an attacker's mv
    // there captures. A pass has no neighbours to look at and is excluded first.
    if (mv != PASS && pos.liberties[s] <= 1 && pos.to_move != target) {
        for (int d : pos.dirs) {
            if (pos.string_id[mv + d] == s) {  // the attacker takes the last liberty
                proof = PROOF_INFINITY;
                disproof = 0;
                return;
            }
        }
    }

    // Eyes: empty points next to the string walled in by own stones, the border or the move.
    const int attacker = !target;
    const int w = pos.board_size + 2;
    const int diagonals[4] = {-w - 1, -w + 1, w - 1, w + 1};
    // Several stones of the string can touch the same point; marking it keeps one eye from
    // counting twice.
    bool looked[NUM_VERTICES] = {};
    int eyes = 0;
    int stone = s;
    do {
        for (int d : pos.dirs) {
            const int p = stone + d;
            if (pos.squares[p] != EMPTY || looked[p]) {
                continue;
            }
            looked[p] = true;
            const int own = colour_neighbours(pos, p, target);
            // Border sides count as own here. mv can fill one side at most, so a point with two or
            // fewer own sides is out, and one with three stays only if mv is a real move.
            if (own <= 2 || (own == 3 && mv == PASS)) {
                continue;
            }
            bool walled = true;
            for (int e : pos.dirs) {
                const int q = p + e;
                if (pos.squares[q] != target && pos.squares[q] != OFF_BOARD && q != mv) {
                    walled = false;
                }
            }
            if (!walled) {
                continue;
            }
            // Diagonals decide whether the eye counts. Attacker stones are bad, and so are empty
            // points other than mv that are not own on all four sides. In the middle one bad
            // diagonal is tolerated and two spoil the eye; next to the border a single one does.
            int bad = 0;
            bool edge = false;
            for (int e : diagonals) {
                const int q = p + e;
                if (pos.squares[q] == OFF_BOARD) {
                    edge = true;
                } else if (pos.squares[q] == attacker) {
                    ++bad;
                } else if (pos.squares[q] == EMPTY && q != mv &&
                           colour_neighbours(pos, q, target) <= 3) {
                    ++bad;
                }
            }
            if (edge ? bad == 0 : bad <= 1) {
                if (++eyes == 2) {
                    proof = 0;
                    disproof = PROOF_INFINITY;
                    return;
                }
            }
        }
        stone = pos.next_stone[stone];
    } while (stone != s);

    if (budget > 0) {
        const int limit = nested_budget(budget);
        if (limit >= 1) {
            // A complete second search from pos itself (without this node's move), scored by
            // static evaluations only.
            ProofSearch nested(pos);
            nested.target = target;
            nested.root = std::make_unique<ProofNode>();
            // The nested calls pass a budget of 0, both here and in iterate, so their leaves start
            // no further search and the nesting stops at one level.
            nested.root->evaluate(nested.base, PASS, target, s, 0);
            for (int i = 0; i < limit; ++i) {
                if (nested.root->proof == 0 || nested.root->disproof == 0) {
                    break;
                }
                nested.iterate(s, 0);
            }
            proof = nested.root->proof;
            disproof = nested.root->disproof;
            return;
        }
    }

    // Fewer than two eyes were found, so proof is 2 or 1, and disproof is held at 1 or more: a 0
    // in either would read as solved. One eye and five liberties give proof 1 and disproof 5.
    proof = 2 - eyes;
    disproof = std::max<int>(pos.liberties[s], 1);
}

// Collects points around the group, drops suicides and repeated arrangements, makes a child for
// each remaining move and evaluates them. Returns the number of children made, which solve adds to
// its node count.
int ProofNode::expand(const SuperkoPosition& pos, int target, int group, int budget) {
    if (pos.squares[group] != target) {
        // Only a solved node can lose its group; keep it a solved leaf rather than gathering
        // strings from an empty point.
        proof = PROOF_INFINITY;
        disproof = 0;
        // expanded stays false, so back_up keeps these numbers and recomputes only the ancestors.
        return 0;
    }

    std::vector<int> region;
    gather_connected_strings(pos, group, region);
    std::vector<int> stones;
    for (int id : region) {
        const std::vector<int> list = pos.string_stones_list(id);
        stones.insert(stones.end(), list.begin(), list.end());
    }
    // Each add_empty_neighbours call keeps its input and reaches one step further, so b goes two
    // steps out from the group. c holds weak enemy strings near the group and d the weak strings
    // of the group's own colour near c; e and f add their liberties. The lists still contain
    // stones, which the loop below skips.
    const std::vector<int> a = add_empty_neighbours(pos, stones);
    const std::vector<int> b = add_empty_neighbours(pos, a);
    const std::vector<int> c = weak_enemy_stones_near(pos, stones);
    const std::vector<int> d = weak_enemy_stones_near(pos, c);
    const std::vector<int> e = add_empty_neighbours(pos, c);
    const std::vector<int> f = add_empty_neighbours(pos, d);

    std::vector<int> candidates(b);
    candidates.insert(candidates.end(), e.begin(), e.end());
    candidates.insert(candidates.end(), f.begin(), f.end());
    // The lists overlap; a point left in twice would become two children and count twice in the
    // sums of back_up.
    std::sort(candidates.begin(), candidates.end());
    candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());

    const int m = pos.to_move;
    const auto& keys = ZobristTables::keys;
    for (int v : candidates) {
        if (pos.squares[v] != EMPTY) {
            continue;
        }
        // ko_point needs no test of its own: retaking a ko at once restores an arrangement already
        // in the history, which the superko test rejects.
        if (pos.empty_neighbour_count(v) == 0 && pos.is_suicide(v, m)) {
            continue;
        }
        // Stone arrangement after m plays v, for the superko test.
        std::uint64_t h = pos.ko_hash ^ keys[EMPTY][v] ^ keys[m][v];
        int captured[4];
        int ncaptured = 0;
        for (int dir : pos.dirs) {
            const int n = v + dir;
            if (pos.squares[n] != !m || pos.string_liberties(n) > 1) {
                continue;
            }
            const int id = pos.string_id[n];
            // A string touching v on two sides must be XORed once, since a second pass would undo
            // the first.
            if (std::find(captured, captured + ncaptured, id) != captured + ncaptured) {
                continue;
            }
            captured[ncaptured++] = id;
            int st = id;
            do {
                h ^= keys[!m][st] ^ keys[EMPTY][st];
                st = pos.next_stone[st];
            } while (st != id);
        }
        const auto& history = pos.ko_hash_history;
        if (std::find(history.begin(), history.end(), h) != history.end()) {
            continue;
        }
        children.emplace_back();
        children.back().parent = this;
        children.back().move = v;
    }
    // A pass is offered only when fewer than three moves are left, which also means an expanded
    // node has at least one child.
    if (children.size() < 3) {
        children.emplace_back();
        children.back().parent = this;
        children.back().move = PASS;
    }
    for (ProofNode& child : children) {
        child.evaluate(pos, child.move, target, group, budget);
    }
    expanded = true;
    return static_cast<int>(children.size());
}

// Recomputes the numbers from this node up to the root; the flag names the side to move at this
// node and flips at each level. One good move is enough for the defender, so there proof is the
// least child proof and disproof the sum of child disproofs; at attacker nodes the roles swap.
// Children with proof/disproof 1/5 and 2/3 give 1/8 with the defender to move and 3/3 with the
// attacker to move.
void ProofNode::back_up(bool defender_to_move) {
    for (ProofNode* node = this; node != nullptr; node = node->parent) {
        if (node->expanded) {
            std::int64_t sum = 0;
            int least = PROOF_INFINITY;
            for (const ProofNode& child : node->children) {
                if (defender_to_move) {
                    least = std::min(least, child.proof);
                    sum = capped_sum(sum, child.disproof);
                } else {
                    least = std::min(least, child.disproof);
                    sum = capped_sum(sum, child.proof);
                }
            }
            // A side without moves has failed: the defender gets proof infinity and disproof 0,
            // the attacker the reverse.
            if (node->children.empty()) {
                least = PROOF_INFINITY;
                sum = 0;
            }
            if (defender_to_move) {
                node->proof = least;
                node->disproof = static_cast<int>(sum);
            } else {
                node->proof = static_cast<int>(sum);
                node->disproof = least;
            }
        }
        defender_to_move = !defender_to_move;
    }
}

// Finds the child that supplied the minimum in back_up: equal proof at defender nodes, equal
// disproof at attacker nodes. Among equals the earliest child wins.
ProofNode* ProofNode::select_child(bool defender_to_move) {
    for (ProofNode& child : children) {
        if (defender_to_move ? child.proof == proof : child.disproof == disproof) {
            return &child;
        }
    }
    // Back-up makes such a child exist on every searched path; the first child keeps the
    // descent well defined should numbers ever disagree.
    return children.empty() ? nullptr : &children.front();
}

// One round of the search: walk from the root to a leaf, expand it and back its numbers up. The
// root must exist. Returns the number of nodes added, which is 0 if the leaf has lost the group.
int ProofSearch::iterate(int group, int budget) {
    // Replaying the path on a fresh copy of base also puts its arrangements into the history,
    // where the superko test of expand looks for them.
    work = base;
    ProofNode* node = root.get();
    bool side = work.to_move == target;
    while (node->expanded) {
        ProofNode* child = node->select_child(side);
        if (child == nullptr) {
            break;
        }
        work.play_move(work.to_move, child->move);
        side = !side;
        node = child;
    }
    int made = 0;
    if (!node->expanded) {
        made = node->expand(work, target, group, budget);
    }
    // expand does not play on work, so its side to move is still that of the leaf, where back_up
    // starts.
    node->back_up(work.to_move == target);
    return made;
}

// Searches from base until the root is solved or the iteration limit is reached. group must hold a
// stone, as its colour becomes the target. The outcome is logged and stays in root until the next
// call replaces the tree.
void ProofSearch::solve(int group) {
    root = std::make_unique<ProofNode>();
    target = base.squares[group];
    root->evaluate(base, PASS, target, group, 0);

    const TimeStamp start;
    int last_report = 0;
    int nodes = 1;
    int iteration = 0;
    for (;;) {
        if (root->proof == 0 || root->disproof == 0) {
            break;
        }
        // The check comes before the work, so at most 4,999 iterations run.
        if (++iteration == 5000) {
            break;
        }
        // The tree size serves as the budget, so leaves get longer nested searches as the tree
        // grows, and plain static evaluation while it is small.
        nodes += iterate(group, nodes);
        const int elapsed = TimeStamp::diff_centiseconds(start, TimeStamp());
        if (elapsed - last_report > 100) {
            // iterate leaves work at a leaf; pv_text takes the side to move from it, so it must be
            // back at the root position.
            work = base;
            log_printf("P: %d D: %d N: %d Iter: %d PV: %s\n", root->proof, root->disproof, nodes,
                       iteration, pv_text(work, *root).c_str());
            last_report = elapsed;
        }
    }
    work = base;
    log_printf("P: %d D: %d Iter: %d PV: %s\n", root->proof, root->disproof, iteration,
               pv_text(work, *root).c_str());
}

// Follows select_child from node and ends with the first child that is not expanded, whose move is
// still printed. pos must have the side to move of node; the moves are not played on it.
std::string ProofSearch::pv_text(const SuperkoPosition& pos, ProofNode& node) {
    bool side = pos.to_move == target;
    std::string text;
    ProofNode* current = &node;
    while (!current->children.empty()) {
        ProofNode* child = current->select_child(side);
        text += pos.move_to_text(child->move);
        text += ' ';
        side = !side;
        if (!child->expanded) {
            break;
        }
        current = child;
    }
    return text;
}

// Solves each string of two or more stones, unless an earlier group already took it in. String ids
// stay valid throughout, because the search plays on work and leaves base alone.
void ProofSearch::scan_groups() {
    bool seen[NUM_STRING_SLOTS] = {};
    const int size = base.board_size;
    for (int x = 0; x < size; ++x) {
        for (int y = 0; y < size; ++y) {
            const int v = base.xy_to_vertex(x, y);
            if (base.squares[v] != BLACK && base.squares[v] != WHITE) {
                continue;
            }
            const int g = base.string_id[v];
            if (seen[g] || base.string_stones[g] < 2) {
                continue;
            }
            log_printf("Scanning group %s\n", base.move_to_text(g).c_str());
            solve(g);
            seen[g] = true;
            std::vector<int> ids;
            gather_connected_strings(base, v, ids);
            std::string text;
            for (int id : ids) {
                seen[id] = true;
                text += base.move_to_text(id);
                text += ' ';
            }
            // text ends in a space, so the format needs none before "as".
            log_printf("Marking %sas seen\n", text.c_str());
        }
    }
}

// Appends the string at vertex and, by recursion, the own strings linked to it. ids doubles as the
// visited list that ends the recursion. vertex must hold a stone, since the id of an empty point
// is NO_STRING, which is not a vertex.
void gather_connected_strings(const Board& board, int vertex, std::vector<int>& ids) {
    const int s = board.string_id[vertex];
    if (std::find(ids.begin(), ids.end(), s) != ids.end()) {
        return;
    }
    ids.push_back(s);

    const int c = board.squares[vertex];
    bool looked[NUM_VERTICES] = {};
    bool met[NUM_STRING_SLOTS] = {};
    int stone = s;
    do {
        for (int d : board.dirs) {
            const int q = stone + d;
            if (board.squares[q] != EMPTY || looked[q]) {
                continue;
            }
            looked[q] = true;
            // One shared liberty links two strings if at least three of its sides are own or
            // border; otherwise they need two shared liberties. met records the first, and the
            // second triggers the recursion.
            const bool protected_liberty = colour_neighbours(board, q, c) >= 3;
            for (int e : board.dirs) {
                const int n = q + e;
                if (board.squares[n] != c || board.string_id[n] == s) {
                    continue;
                }
                const int t = board.string_id[n];
                if (protected_liberty || met[t]) {
                    gather_connected_strings(board, n, ids);
                } else {
                    met[t] = true;
                }
            }
        }
        stone = board.next_stone[stone];
    } while (stone != s);
}

// The result starts with the given points, stones included, and may hold duplicates, so callers
// have to filter it.
std::vector<int> add_empty_neighbours(const Board& board, const std::vector<int>& points) {
    std::vector<int> result(points);
    for (int p : points) {
        for (int d : board.dirs) {
            if (board.squares[p + d] == EMPTY) {
                result.push_back(p + d);
            }
        }
    }
    return result;
}

// Returns all stones of enemy strings with at most three liberties that touch the points,
// including stones far from them. The first point sets the own colour, so the points should share
// one colour; an empty list, or a first point without a stone, gives an empty result.
std::vector<int> weak_enemy_stones_near(const Board& board, const std::vector<int>& points) {
    std::vector<int> result;
    if (points.empty()) {
        return result;
    }
    const int own = board.squares[points.front()];
    if (own != BLACK && own != WHITE) {
        return result;
    }
    const int enemy = !own;
    std::vector<int> ids;
    for (int p : points) {
        for (int d : board.all_dirs) {
            const int n = p + d;
            if (board.squares[n] == enemy && board.string_liberties(n) <= 3) {
                ids.push_back(board.string_id[n]);
            }
        }
    }
    // Many points can touch the same string, and each string's stones should be listed once.
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    for (int id : ids) {
        const std::vector<int> list = board.string_stones_list(id);
        result.insert(result.end(), list.begin(), list.end());
    }
    return result;
}
