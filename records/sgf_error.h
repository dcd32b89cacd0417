#pragma once
// The one error type of the game-record code: a runtime error carrying an English message
// ("Error opening file", "SGF Game is not a Go game", "Board size not supported.",
// "Illegal move", "Illegal SGF move", "SGF game tree too large").

#include <stdexcept>
#include <string>

class SgfError : public std::runtime_error {
public:
    explicit SgfError(const std::string& message) : std::runtime_error(message) {}
};
