// Process-wide settings of the search, taken from the command line by main before any search
// thread exists and only read afterwards.
#pragma once

// Simulating threads of a search: the calling thread plus cfg_num_threads - 1 workers
// (values below 1 mean the calling thread alone).
extern int cfg_num_threads;
// Whether "genmove" and "time_left" go on thinking on the opponent's time.
extern bool cfg_allow_pondering;
