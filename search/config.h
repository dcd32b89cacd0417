// Process-wide settings of the search, taken from the command line by main before any search
// thread exists and only read afterwards.
#pragma once

// Simulating threads of a search: the calling thread plus cfg_num_threads - 1 workers
// (values below 1 mean the calling thread alone).
extern int cfg_num_threads;
// The most simulating threads a search runs, whatever cfg_num_threads says; main also caps the
// "threads" option at this and at four per processor.
constexpr int MAX_SEARCH_THREADS = 256;
// Whether "genmove" and "time_left" go on thinking on the opponent's time.
extern bool cfg_allow_pondering;
