// Worker threads: simulate until the search clears its running flag.
#include "search/uct_worker.h"

#include <chrono>
#include <thread>

#include "search/search.h"

void UCTWorker::operator()() {
    search_->wait_for_start();
    int since_check = 0;
    bool saturated = false;
    do {
        // The visit limit is looked at once per 1024 simulations, not after each: it only guards
        // the counts against overflow, and its headroom below INT_MAX covers the simulations in
        // between.
        if (++since_check >= 1024) {
            since_check = 0;
            saturated = search_->saturated();
        }
        if (saturated) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            continue;
        }
        SuperkoPosition pos = *game_;
        search_->simulate(pos, *root_);
        if (search_->limit_reached(search_->simulations.fetch_add(1, std::memory_order_relaxed) + 1)) break;
    } while (search_->running.load());
}
