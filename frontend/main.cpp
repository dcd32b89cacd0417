// Stand-in entry point until the front end exists.
#include <cstdio>
int main() { std::puts("norvu 0.6.2"); return 0; }
