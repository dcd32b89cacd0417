#pragma once
// Plain recomputations for the playout tests: liberties by flood fill from the point contents,
// the 3x3 code and the random-move filter from their definitions, and random positions.

#include <set>
#include <vector>

#include "evaluation/matcher.h"
#include "rules/position.h"
#include "rules/random.h"

namespace reference {

inline int width(const Board& b) { return b.board_size + 2; }

inline std::vector<int> neighbours(const Board& b, int v) {
    const int w = width(b);
    return {v - w, v + 1, v + w, v - 1};
}

// The stones of the string at v, found by flood fill over the squares.
inline std::set<int> string_at(const Board& b, int v) {
    std::set<int> stones{v};
    std::vector<int> todo{v};
    while (!todo.empty()) {
        const int s = todo.back();
        todo.pop_back();
        for (int n : neighbours(b, s)) {
            if (b.squares[n] == b.squares[v] && stones.insert(n).second) todo.push_back(n);
        }
    }
    return stones;
}

inline std::set<int> liberties_of(const Board& b, int v) {
    std::set<int> libs;
    for (int s : string_at(b, v)) {
        for (int n : neighbours(b, s)) {
            if (b.squares[n] == EMPTY) libs.insert(n);
        }
    }
    return libs;
}

inline int liberty_count(const Board& b, int v) { return static_cast<int>(liberties_of(b, v).size()); }

inline bool is_stone(const Board& b, int v) { return b.squares[v] == BLACK || b.squares[v] == WHITE; }

// The code from its definition: the eight points by (dx, dy) with dy = -1 the row v - W.
inline int pattern_code(const Board& b, int v) {
    const int w = width(b);
    const int dx[8] = {-1, 0, 1, -1, 1, -1, 0, 1};
    const int dy[8] = {-1, -1, -1, 0, 0, 1, 1, 1};
    int code = 0;
    for (int k = 0; k < 8; k++) code |= b.squares[v + dy[k] * w + dx[k]] << (14 - 2 * k);
    const int flagged[4] = {v - w, v - 1, v + 1, v + w};
    for (int k = 0; k < 4; k++) {
        if (is_stone(b, flagged[k]) && liberty_count(b, flagged[k]) == 1) code |= 1 << (19 - k);
    }
    return code;
}

inline bool is_candidate(const Position& p, int colour, int v) {
    if (v == p.ko_point) return false;
    const int w = width(p);
    const int other = !colour;
    bool own_or_border = true, enemy_or_border = true;
    for (int n : neighbours(p, v)) {
        own_or_border &= p.squares[n] == colour || p.squares[n] == OFF_BOARD;
        enemy_or_border &= p.squares[n] == other || p.squares[n] == OFF_BOARD;
    }
    if (own_or_border) {
        int enemy = 0, border = 0;
        for (int d : {-w - 1, -w + 1, w - 1, w + 1}) {
            enemy += p.squares[v + d] == other;
            border += p.squares[v + d] == OFF_BOARD;
        }
        if (border == 0 ? enemy <= 1 : enemy == 0) return false;
    }
    if (enemy_or_border) {
        for (int n : neighbours(p, v)) {
            if (p.squares[n] == other && liberty_count(p, n) < 2) return true;
        }
        return false;
    }
    return true;
}

// A position after `moves` random moves that the rules allow (not the ko point, not suicide),
// passing when none is left; captures, ko and strings in atari come up often.
inline SuperkoPosition random_position(int size, int moves, Rng& rng) {
    SuperkoPosition pos;
    pos.init(size, 7.5f);
    for (int k = 0; k < moves; k++) {
        const std::vector<int> legal = pos.legal_moves(pos.to_move);  // ends with PASS
        const int choice = legal.size() > 1 ? legal[rng.randint(static_cast<std::uint32_t>(legal.size() - 1))] : PASS;
        pos.play_move(pos.to_move, choice);
    }
    return pos;
}

// Installs a Matcher for the life of the guard, then the built-in one again.
struct ScopedMatcher {
    explicit ScopedMatcher(Matcher* m) { Matcher::install(m); }
    ~ScopedMatcher() { Matcher::install(new Matcher()); }
};

}  // namespace reference
