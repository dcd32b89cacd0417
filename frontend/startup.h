#pragma once
// The start-up steps of the program after its options are read.

// Standard output, error and input flush after every operation, and the underlying files
// have no buffer (standard input keeps its buffer on Windows).  Unbuffered input leaves every
// unread byte in the system's pipe, where the pending-input test of pondering sees it.
void set_up_streams();

// Fills the hash tables from their fixed seed and creates the evaluation singletons (feature
// weights, 3x3 pattern matcher, network), so that all of them exist before any search thread.
void start_engine();

// The thread count to use for the "threads" option's value: at most four per processor and
// at most the search's own limit, so that any value starts a search the machine can run.  A
// capped value is reported in one line on the log stream.  Values below 1 are kept (the
// search then runs on the calling thread alone).
int capped_thread_count(int asked);
