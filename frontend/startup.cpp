#include "frontend/startup.h"

#include <cstdio>
#include <iostream>

#include "evaluation/feature_weights.h"
#include "evaluation/matcher.h"
#include "evaluation/network.h"
#include "rules/zobrist.h"

void set_up_streams() {
    std::cout.setf(std::ios::unitbuf);
    std::cerr.setf(std::ios::unitbuf);
    std::cin.setf(std::ios::unitbuf);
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
