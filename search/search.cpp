// The search: simulations over the shared tree, the move decision with its time budget and stop
// rules, pondering, the pass and resign rules and the log output.
#include "search/search.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <thread>
#include <vector>

#include <boost/thread/thread.hpp>

#include "evaluation/dead_stones.h"
#include "evaluation/feature_weights.h"
#include "evaluation/matcher.h"
#include "evaluation/network.h"
#include "evaluation/ownership.h"
#include "rules/log.h"
#include "rules/platform.h"
#include "rules/clock.h"
#include "search/config.h"
#include "search/opening_table.h"
#include "search/time_budget.h"
#include "search/transposition_table.h"
#include "search/uct_worker.h"

Search::Search(Game& g)
    : game(&g), root(PASS, 0.0f, 1), use_network(g.get_board_size() == 19) {}

Search::~Search() { root.delete_children(); }

void Search::wait_for_start() {
    std::unique_lock<std::mutex> hold(gate_mutex_);
    gate_.wait(hold, [this]() { return gate_open_; });
}

bool Search::saturated() {
    return root.visits.load(std::memory_order_relaxed) >= VISIT_LIMIT ||
           OwnershipStats::get()->playouts.load(std::memory_order_relaxed) >= VISIT_LIMIT;
}

namespace {

// Result of one simulation from Black's view: 1 for a win, 0.5 for a tie, plus 0.05 x score.
double black_result(float s) { return 0.05 * s + (s > 0 ? 1.0 : s == 0 ? 0.5 : 0.0); }

constexpr std::memory_order relaxed = std::memory_order_relaxed;

// The stop rules of a move decision.
// A progress line once more than this many centiseconds have passed since the last one: a
// long search shows its state every few seconds without flooding the log.
constexpr int REPORT_INTERVAL_CS = 250;
// The early exit is considered only in the second half of the budget (elapsed above budget /
// this): before that the visit counts are too small for the tests below to mean much.
constexpr int EARLY_EXIT_BUDGET_DIVISOR = 2;
// The best move's lead must exceed this many standard errors of each of the two win rates, so
// that more simulations would hardly change the ranking.
constexpr double EARLY_EXIT_SIGMAS = 3.0;
// The largest variance of one result (a win rate of one half): the standard error of a win rate
// over m visits is at most sqrt(this / m).
constexpr double RESULT_VARIANCE_BOUND = 0.25;
// A best move this sure to win, or this sure to lose, will not be changed by more time.
constexpr double EARLY_EXIT_WINNING = 0.95;
constexpr double EARLY_EXIT_LOSING = 0.1;

}  // namespace

int Search::feature_child_limit(int visits) {
    if (visits <= 0) return 2;
    return std::max(2, static_cast<int>(3.0 * (std::log(static_cast<double>(visits)) - 3.0) + 2.0));
}

SearchNode* Search::select_child(SearchNode& node, int colour) {
    SearchNode::ChildList list;
    node.children(list);
    return select_from(list, node.visits.load(relaxed), colour);
}

SearchNode* Search::select_from(const SearchNode::ChildList& list, int node_visits, int colour) const {
    SearchNode* best = nullptr;
    float best_value = -1000.0f;
    if (use_network) {
        int sum = 0;
        float p0 = -1.0f;
        for (int i = 0; i < list.count; i++) {
            const SearchNode* child = list[i];
            if (!child->valid.load(relaxed)) continue;
            sum += child->visits.load(relaxed);
            if (p0 < 0.0f) p0 = child->prior;
        }
        const float root_n = std::sqrt(static_cast<float>(1 + sum));
        for (int i = 0; i < list.count; i++) {
            SearchNode* child = list[i];
            if (!child->valid.load(relaxed)) continue;
            if (child->prior * 5.0f < p0) break;
            const int v = child->visits.load(relaxed);
            const float value = v > 0 ? child->winrate(colour) + 2.0f * child->prior * root_n / (1 + v)
                                      : 1.0f + 2.0f * child->prior * root_n;
            if (value > best_value) {
                best_value = value;
                best = child;
            }
        }
        return best;
    }
    const int k = feature_child_limit(node_visits);
    int considered = 0;
    for (int i = 0; i < list.count && considered < k; i++) {
        SearchNode* child = list[i];
        if (!child->valid.load(relaxed)) continue;
        considered++;
        const float r = static_cast<float>(child->amaf_wins.load(relaxed) / child->amaf_visits.load(relaxed));
        const int v = child->visits.load(relaxed);
        float value;
        if (v > 0) {
            float beta = static_cast<float>(1.0 - std::log(1.0 + v) / 11.0);
            if (beta < 0.0f) beta = 0.0f;
            value = beta * (r + std::sqrt(0.005f * child->prior / v)) + (1.0f - beta) * child->winrate(colour);
        } else {
            value = r + std::sqrt(0.005f * child->prior);
        }
        if (value > best_value) {
            best_value = value;
            best = child;
        }
    }
    return best;
}

PlayoutResult Search::simulate(SuperkoPosition& pos, SearchNode& node) {
    const uint64_t h = pos.hash;
    const int c = pos.to_move;
    PlayoutResult result;
    result.clear();
    TranspositionTable& table = TranspositionTable::get();
    table.probe(h, node);

    // The child list is copied once (SearchNode::children); selection and the all-moves-as-first
    // update work on the copy (children are never freed while simulations run).
    SearchNode::ChildList list;
    node.children(list);
    bool descend = list.count > 0;
    if (!descend) {
        if (node.visits.load(relaxed) <= node.expand_threshold || node_count.load() >= MAX_TREE_NODES) {
            run_playout(result, pos, true);
        } else {
            node_count += node.expand(pos, use_network, false);
            node.children(list);
            if (list.count > 0) {
                descend = true;
            } else if (node_count.load() >= MAX_TREE_NODES || pos.passes < 2) {
                // Past the node limit, or another thread is computing this node's children right
                // now: a leaf, played out, rather than a wait for that thread's network pass.
                run_playout(result, pos, true);
            } else {
                // Two consecutive passes: the game is over, score it as it stands.
                const int size = pos.get_board_size();
                result.done = true;
                result.score = pos.area_score(pos.score_offset());
                result.normalized_score = result.score / (size * size);
            }
        }
    }

    if (descend) {
        SearchNode* child = select_from(list, node.visits.load(relaxed), c);
        if (child == nullptr) {
            run_playout(result, pos, true);
        } else if (child->move == PASS) {
            pos.play_pass();
            result = simulate(pos, *child);
        } else {
            pos.play_move(c, child->move);
            if (pos.repeats_earlier_arrangement()) {
                child->invalidate();
                run_playout(result, pos, true);  // counted for this node, not for the child
            } else {
                result = simulate(pos, *child);
            }
        }

        // All-moves-as-first: every child (valid or not) whose point c played first.
        const float s = result.normalized_score;
        const bool c_won = c == BLACK ? s > 0 : s < 0;
        const double gain = s == 0 ? 0.5 : c_won ? 1.0 + 0.05 * std::fabs(s) : 0.0;
        for (int i = 0; i < list.count; i++) {
            const int m = list.refs[i].move;
            if (m != PASS && result.played[c].test(m)) list[i]->add_amaf(gain);
        }
    }

    const float s = result.normalized_score;
    const bool mover_won = c == BLACK ? s < 0 : s > 0;  // the player who moved into this node
    double black_wins;
    int visits;
    node.add_result(black_result(s), mover_won ? 1.0 + 0.05 * std::fabs(s) : 0.0, &black_wins, &visits);
    table.store(h, black_wins, visits);
    return result;
}

void Search::prune_superko_root_moves() {
    const int c = game->to_move;
    for (SearchNode* child : root.children()) {
        if (child->move == PASS) continue;
        SuperkoPosition pos = *game;
        pos.play_move(c, child->move);
        if (pos.repeats_earlier_arrangement()) root.remove_child(child);
    }
}

template <class StopTest>
void Search::run_threads(StopTest stop) {
    // The process-wide tables are created here, before any worker starts, if start-up has not
    // done so.  Their lazy creation is safe from any thread (function-local statics, the
    // matcher's mutex), but made here no worker waits at its first simulation while another
    // builds a table or loads the network.
    TranspositionTable::get();
    OwnershipStats::get();
    Matcher::get();
    if (use_network) {
        NeuralNet::get();
    } else {
        FeatureWeights::get();
    }
    running = true;
    {
        // Workers wait at the gate until all are created: with more threads than processors,
        // running workers would otherwise starve this thread while it creates the rest.
        std::lock_guard<std::mutex> hold(gate_mutex_);
        gate_open_ = false;
    }
    boost::thread_group workers;
    for (int i = 1; i < std::min(cfg_num_threads, MAX_SEARCH_THREADS); i++) {
        try {
            workers.create_thread(UCTWorker(*game, *this, root));
        } catch (const boost::thread_resource_error&) {
            log_printf("Could only start %d threads.\n", i);
            break;
        }
    }
    {
        std::lock_guard<std::mutex> hold(gate_mutex_);
        gate_open_ = true;
    }
    gate_.notify_all();
    for (;;) {
        SuperkoPosition pos = *game;
        simulate(pos, root);
        const int done = simulations.fetch_add(1, relaxed) + 1;
        if (stop()) break;
        if (limit_reached(done)) break;
    }
    running = false;
    workers.join_all();
}

int Search::think(int colour, int flags) {
    game->set_to_move(colour);
    const TimeStamp t0;
    game->clock.moves_left = moves_left_estimate(game->get_board_size());
    const int budget = move_budget(game->clock, colour);
    status_printf("Thinking at most %.1f seconds...", budget * 0.01);

    if (game->handicap == 0) {
        int move;
        if (opening_table_move(*game, &move)) return move;
    }

    game->clock.turn_start[colour] = TimeStamp();
    OwnershipStats::get()->reset();

    float mean_score = 0.0f;
    const float estimate = playout_estimate(*game, 64, &mean_score);
    log_printf("MC winrate=%f score=", estimate);
    if (mean_score > 0) {
        log_printf("B+%3.1f\n", mean_score);
    } else {
        log_printf("W+%3.1f\n", -mean_score);
    }

    node_count += root.expand(*game, use_network, true);
    prune_superko_root_moves();

    bool single_simulation = false;
    const std::vector<SearchNode*> root_children = root.children();
    if (use_network && game->last_move != PASS && !root_children.empty()) {
        single_simulation = root_children.size() == 1 || root_children[0]->prior > 5.0f * root_children[1]->prior;
    }

    int last_report = 0;
    run_threads([&]() {
        const int elapsed = TimeStamp::diff_centiseconds(t0, TimeStamp());
        if (elapsed - last_report > REPORT_INTERVAL_CS) {
            dump_analysis();
            last_report = elapsed;
        }
        if (single_simulation) return true;
        if (elapsed >= budget) return true;
        if (saturated()) return true;
        if (elapsed <= budget / EARLY_EXIT_BUDGET_DIVISOR) return false;
        SearchNode::ChildList list;
        root.sort_children(game->to_move);
        root.children(list);
        if (list.count == 0) return false;
        const int m1 = list[0]->visits.load(relaxed);
        if (m1 == 0) return false;
        const int m2 = list.count > 1 ? list[1]->visits.load(relaxed) : 0;
        if (m2 == 0) return true;
        const double w1 = list[0]->winrate(game->to_move), w2 = list[1]->winrate(game->to_move);
        const double low = w1 - EARLY_EXIT_SIGMAS * std::sqrt(RESULT_VARIANCE_BOUND / m1);
        const double high = w2 + EARLY_EXIT_SIGMAS * std::sqrt(RESULT_VARIANCE_BOUND / m2);
        if (low > high) {
            log_printf("Allowing early exit: low: %f%% > high: %f%%\n", low * 100.0, high * 100.0);
            return true;
        }
        if (w1 > EARLY_EXIT_WINNING || w1 < EARLY_EXIT_LOSING) {
            log_printf("Allowing early exit: score: %f%%\n", w1 * 100.0);
            return true;
        }
        return false;
    });

    if (!root.has_children()) return PASS;
    charge_move(game->clock, colour);

    log_printf("\n");
    dump_stats(*game, root);
    const int e = TimeStamp::diff_centiseconds(t0, TimeStamp());
    if (e != 0) {
        // In 64 bits: visits x 100 overflows an int after about 21 million visits.
        const int vps = static_cast<int>(static_cast<int64_t>(root.visits.load()) * 100 / (e + 1));
        log_printf("\n%d visits, %d nodes, %d vps\n\n", root.visits.load(), node_count.load(), vps);
        status_printf("%d visits, %d nodes, %d vps", root.visits.load(), node_count.load(), vps);
    }

    const int move = choose_move(colour, flags);
    status_printf("Best move: %s", game->move_to_text(move).c_str());
    return move;
}

int Search::choose_move(int colour, int flags) {
    root.sort_children(colour);
    const std::vector<SearchNode*> list = root.children();
    if (list.empty()) return PASS;
    SearchNode* best = list[0];
    if (best->visits == 0) return best->move;

    auto opponent_leads = [&]() {
        const float score = final_area_score(*game);
        return colour == WHITE ? score > 0 : score < 0;
    };
    auto first_non_pass = [&]() -> SearchNode* {
        for (SearchNode* child : list) {
            if (child->move != PASS) return child;
        }
        return nullptr;
    };
    auto rate_of = [&](SearchNode* n) { return n->visits > 0 ? n->winrate(colour) : 1.0f; };

    float w = best->winrate(colour);
    last_winrate = w;
    int chosen = best->move;
    bool pass_check = false;

    if (flags & AVOID_PASS) {
        if (chosen == PASS) {
            SearchNode* alt = first_non_pass();
            if (alt == nullptr) {
                log_printf("Pass is the only acceptable move.\n");
                return PASS;
            }
            log_printf("Preferring not to pass.\n");
            chosen = alt->move;
            w = rate_of(alt);
        }
    } else if (game->last_move == PASS) {
        SearchNode* pass_child = root.find_pass_child();
        if (pass_child != nullptr && pass_child->visits > 100) {
            const float pw = pass_child->winrate(colour);
            if (pw > 0.9f && w - pw < 0.05f) {
                log_printf("Preferring to pass since it's %5.2f%% compared to %5.2f%%.\n", pw * 100.0f, w * 100.0f);
                pass_check = true;
            } else {
                pass_check = chosen == PASS;
            }
        } else if (opponent_leads()) {
            log_printf("Passing loses, I'll play on\n");
            pass_check = chosen == PASS;
        } else {
            log_printf("Passing wins, I'll pass out\n");
            pass_check = true;
        }
    } else {
        pass_check = chosen == PASS;
    }

    if (pass_check) {
        if (!opponent_leads()) {
            log_printf("Passing wins :-)\n");
            return PASS;
        }
        log_printf("Passing loses :-(\n");
        SearchNode* alt = first_non_pass();
        if (alt == nullptr) {
            log_printf("No alternative to passing.\n");
            return PASS;
        }
        log_printf("Avoiding pass because it loses.\n");
        chosen = alt->move;
        w = rate_of(alt);
    }

    const int size = game->get_board_size();
    if (w < 0.1f && best->visits > 90 && game->move_number > static_cast<uint64_t>(size * size / 3)) {
        log_printf("Score looks bad. Resigning.\n");
        return RESIGN;
    }
    return chosen;
}

void Search::ponder() {
    OwnershipStats::get()->reset();
    playout_estimate(*game, 64, nullptr);
    int since_check = 0;
    bool full = false;
    run_threads([&]() {
        // Past the visit limit only the input is polled, without simulating.
        while (true) {
            if (input_pending()) return true;
            if (++since_check >= 1024) {
                since_check = 0;
                full = saturated();
            }
            if (!full) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    log_printf("\n");
    dump_stats(*game, root);
    log_printf("\n%d visits, %d nodes\n\n", root.visits.load(), node_count.load());
}

void Search::run_to_limit() {
    if (simulation_limit <= 0) return;
    run_threads([]() { return false; });
}

std::string Search::pv_text(Game& g, SearchNode& node) {
    node.sort_children(g.to_move);
    SearchNode* best = node.first_child();
    if (best == nullptr || !best->has_children()) return "";
    std::string text = g.move_to_text(best->move) + " ";
    g.play_move(g.to_move, best->move);
    return text + pv_text(g, *best);
}

void Search::dump_analysis() {
    Game copy = *game;
    const int c = copy.to_move;
    const std::string pv = pv_text(copy, root);
    const int visits = root.visits.load(relaxed);
    float w = visits > 0 ? root.winrate(c) * 100.0f : 0.0f;
    if (!(w >= 0.0f)) w = 0.0f;  // also a rate that is not a number
    if (w > 100.0f) w = 100.0f;
    log_printf("Nodes: %d, Win: %5.2f%%, PV: %s\n", visits, w, pv.c_str());
    status_printf("Nodes: %d, Win: %5.2f%%, PV: %s", visits, w, pv.c_str());
}

void Search::dump_stats(Game& g, SearchNode& node) {
    const int c = g.to_move;
    node.sort_children(c);
    const std::vector<SearchNode*> list = node.children();
    if (list.empty() || list[0]->visits == 0) return;
    SearchNode* first = list[0];
    for (size_t i = 0; i < list.size() && i < 6; i++) {
        SearchNode* child = list[i];
        const bool visited = child->visits > 0;
        const std::string text = g.move_to_text(child->move);
        log_printf("%4s -> %7d (U: %5.2f%%) (R: %5.2f%%: %7d) (N: %4.1f%%) PV: %s ", text.c_str(), child->visits.load(),
                   visited ? child->winrate(c) * 100.0f : 0.0f,
                   visited ? child->amaf_wins.load() / child->amaf_visits.load() * 100.0 : 0.0, child->amaf_visits.load(),
                   child->prior * 100.0f, text.c_str());
        Game copy = g;
        copy.play_move(copy.to_move, child->move);
        log_printf("%s", pv_text(copy, *child).c_str());
        log_printf("\n");
    }
    log_printf("====================================\n%d visits, score %5.2f%% (from %5.2f%%) PV: ", first->visits.load(),
               first->winrate(c) * 100.0f, node.winrate(c) * 100.0f);
    Game copy = g;
    log_printf("%s", pv_text(copy, node).c_str());
    log_printf("\n");
}
