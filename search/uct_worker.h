// The function object each worker thread of a search runs.
#pragma once

class Game;
class Search;
class SearchNode;

class UCTWorker {
public:
    UCTWorker(const Game& game, Search& search, SearchNode& root)
        : game_(&game), search_(&search), root_(&root) {}

    // Simulates from a private copy of the game's position once, then again for as long as the
    // search's running flag stays set and its simulation limit is not reached; once the search
    // is saturated (Search::saturated) it waits, without simulating, for the flag to clear.
    void operator()();

private:
    const Game* game_;  // shared, only read while the search runs
    Search* search_;
    SearchNode* root_;
};
