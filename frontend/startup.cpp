/*
 * Prepares the process for searching: unbuffered standard streams, shared tables and evaluation
 * singletons, and a bounded thread count.
 */
#include "frontend/startup.h"

#include <algorithm>
#include <cstdio>
#include <iostream>

#include "evaluation/feature_weights.h"
#include "evaluation/matcher.h"
#include "evaluation/network.h"
#include "rules/log.h"
#include "rules/platform.h"
#include "rules/zobrist.h"
#include "search/config.h"

void set_up_streams() {
    std::cout.setf(std::ios::unitbuf);
    std::cerr.setf(std::ios::unitbuf);
    std::cin.setf(std::ios::unitbuf);
    // The C library accepts setvbuf only before other operations on a stream, so this must run
    // ahead of the first input or output.
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    std::setvbuf(stderr, nullptr, _IONBF, 0);
#ifndef _WIN32
    std::setvbuf(stdin, nullptr, _IONBF, 0);
#endif
}

void start_engine() {
    ZobristTables::init();
    FeatureWeights::get();
    Matcher::get();
    NeuralNet::get();
}

int capped_thread_count(int asked) {
    const int processors = processor_count();
    // A processor count below 1 is taken as 1; 2 processors give the smaller of 8 and
    // MAX_SEARCH_THREADS.
    const int limit = std::min(MAX_SEARCH_THREADS, 4 * std::max(processors, 1));
    if (asked <= limit) {
        return asked;
    }
    log_printf("Using %d threads, not %d: at most 4 per processor (%d processors) and %d in all\n",
               limit, asked, processors, MAX_SEARCH_THREADS);
    return limit;
}
