// The built-in 3x3 playout pattern list, generated at build time from data/patterns3x3.txt
// (see data/patterns3x3.cmake).  The Matcher (evaluation/matcher.h) expands it into its tables.
#pragma once

// Canonical 3x3 codes (Black to move) and their weights; entry k of the weights belongs to
// entry k of the codes.  The codes are distinct, canonical, and below 2^20.
extern const int builtin_3x3_count;
extern const int builtin_3x3_codes[];
extern const float builtin_3x3_weights[];
