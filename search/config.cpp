// Definitions of the process-wide search settings; main overwrites them from its options.
#include "search/config.h"

int cfg_num_threads = 1;
bool cfg_allow_pondering = true;
