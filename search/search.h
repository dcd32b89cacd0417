// One move decision (think) or pondering spell (ponder) on the game: the tree, its simulations,
// the worker threads, the stop rules, the pass and resign rules and the log output.
//
// Threads: think and ponder run on the command thread and start cfg_num_threads - 1 UCTWorker
// threads on the same tree, joined before they return.  Locks as in search_node.h: a node's and
// a table slot's are each held alone, never two at once.  The game is only read while workers
// run.
#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>

#include "evaluation/playout.h"
#include "rules/game.h"
#include "search/search_node.h"

class Search {
public:
    // Bit 0 of think's flags: avoid passing ("kgs-genmove_cleanup", handicap placement, tools).
    static constexpr int AVOID_PASS = 1;
    // Past this many nodes the tree stops growing and leaves are only played out.
    static constexpr int MAX_TREE_NODES = 10000000;
    // Simulations stop once the root has this many visits (or the ownership statistics this many
    // playouts), so that no visit count can overflow during an endless ponder or a 31-day budget.
    static constexpr int VISIT_LIMIT = (1 << 30) - (1 << 16);

    explicit Search(Game& game);
    ~Search();
    Search(const Search&) = delete;
    Search& operator=(const Search&) = delete;

    // Chooses a move for colour: a vertex, PASS or RESIGN.  Makes colour the side to move of the
    // game (SuperkoPosition::set_to_move: the position's hash, which keys the transposition
    // table and seeds the dead-stone playouts, and the last entry of its hash history follow;
    // the history entry is kept, so undo after the move comes back to the position as it was
    // before); charges its clock (except for opening-table replies), logs the statistics.  The
    // caller plays the move.
    int think(int colour, int flags = 0);

    // Searches the game's position for its side to move until input waits on standard input.
    void ponder();

    // Simulates from the root on cfg_num_threads threads, as ponder does (the root is expanded by
    // the simulations), until simulation_limit stops them: no budget, no output, no move.  Needs
    // a simulation_limit above 0.
    void run_to_limit();

    // One simulation from node, playing on pos (the caller's private copy of node's position).
    PlayoutResult simulate(SuperkoPosition& pos, SearchNode& node);

    // The child a simulation from node descends into for colour (the side to move there): with
    // network priors the best of prior-weighted win rate and exploration among the children whose
    // prior is at least a fifth of the first's; with feature priors the best blend of
    // all-moves-as-first and win rate among the first feature_child_limit valid children.
    // nullptr when no child is valid.  Copies the child list (SearchNode::children: without the
    // lock unless the copy overlapped a write); the children's statistics are read with relaxed
    // loads.
    SearchNode* select_child(SearchNode& node, int colour);
    // How many valid children feature-prior selection looks at, for a node's visits: 2, growing
    // with the logarithm of the visits (3 from 29, 4 from 40, 8 from 149, 16 from 2136).
    static int feature_child_limit(int visits);
    // select_child on a copy of the child list, with the node's visits.
    SearchNode* select_from(const SearchNode::ChildList& list, int node_visits, int colour) const;

    // The progress line: root visits, win rate, principal variation.
    void dump_analysis();
    // The table of the best six root moves with their variations and the summary line.
    void dump_stats(Game& game, SearchNode& root);
    // The principal variation from node: the texts of the first-ranked children that have been
    // expanded, each followed by a blank; plays them on game (pass a copy).
    std::string pv_text(Game& game, SearchNode& node);

    // The pass and resign rules on the sorted root (after the workers have ended).
    int choose_move(int colour, int flags);

    // True once the root's visits or the playout count reach VISIT_LIMIT.
    bool saturated();
    // Blocks a new worker until the command thread has started all of them.
    void wait_for_start();

    Game* const game;  // not owned; only read while workers run
    SearchNode root;   // move PASS, prior 0, threshold 1; children owned
    // Nodes created by expansions during this search; added to by every simulating thread.
    std::atomic<int> node_count{0};
    // Win rate of the best root child for the searching colour; set by think, main thread only.
    float last_winrate = 0.0f;
    // A stop on the work done, beside the budget, the early exit and the input test: think,
    // ponder and run_to_limit end once their threads have run this many simulations together
    // (each thread stops at its next test, so a few more may run); 0 for no such stop.  A search
    // of fixed work on one thread with a seeded generator chooses the same move however busy the
    // machine is.
    int simulation_limit = 0;
    // Simulations run by this search's threads together; added to after each one.
    std::atomic<int> simulations{0};
    // Whether `done` simulations reach simulation_limit.
    bool limit_reached(int done) const { return simulation_limit > 0 && done >= simulation_limit; }
    // Set while the search runs: written only by the command thread (set before the workers
    // start, cleared before they are joined), read by each worker after each simulation.
    std::atomic<bool> running{false};
    // Network priors (19x19 only); fixed at construction.
    const bool use_network;

private:
    // The start gate of the workers: gate_open_ is guarded by gate_mutex_.
    std::mutex gate_mutex_;
    std::condition_variable gate_;
    bool gate_open_ = false;

    // Starts the workers, then simulates on this thread until `stop` says so; joins them.
    template <class StopTest>
    void run_threads(StopTest stop);
    void prune_superko_root_moves();
};
