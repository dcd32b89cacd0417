#include "rules/board.h"

bool Board::is_self_atari(int colour, int vertex) const {
    if (two_or_more_empty_neighbours(neighbour_counts[vertex])) return false;
    // Bit 4r + l for each neighbour, r its colour seen by the mover (0 own, 1 enemy, 2 and 3
    // empty or border) and l its string's liberties capped at 3; found without a branch per
    // neighbour.
    unsigned seen = 0;
    for (int k = 0; k < 4; k++) {
        const int n = vertex + dirs[k];
        const int libs = liberties[string_id[n]];
        seen |= 1u << (((squares[n] ^ colour) << 2) | (libs < 3 ? libs : 3));
    }
    // An enemy string in atari is captured; an own string with three or more liberties keeps two.
    if (seen & ((1u << 3) | (1u << 4) | (1u << 5))) return false;
    // Without an own string of two liberties the new string has at most the one empty
    // neighbour (own strings with one liberty have only the vertex).
    if ((seen & (1u << 2)) == 0) return true;

    // Liberties of the string the move would form, besides the vertex itself (which is
    // never counted): a second one means the move is no self-atari.
    int other = 0;
    for (int k = 0; k < 4; k++) {
        const int n = vertex + dirs[k];
        const int sq = squares[n];
        if (sq == EMPTY) {
            if (n != other) {
                if (other != 0) return false;
                other = n;
            }
        } else if (sq == colour && liberties[string_id[n]] == 2) {
            int s = n;
            do {
                if (has_empty_neighbour(neighbour_counts[s])) {
                    for (int j = 0; j < 4; j++) {
                        const int t = s + dirs[j];
                        if (squares[t] == EMPTY && t != vertex && t != other) {
                            if (other != 0) return false;
                            other = t;
                        }
                    }
                }
                s = next_stone[s];
            } while (s != n);
        }
    }
    return true;
}

int Board::atari_escape_size(int colour, int vertex) const {
    for (int k = 0; k < 4; k++) {
        const int n = vertex + dirs[k];
        if (squares[n] == colour && liberties[string_id[n]] <= 1) {
            const int lib = find_liberty(n);
            if (lib != 0 && !is_self_atari(colour, lib)) {
                return string_stones[string_id[n]];
            }
        }
    }
    return 0;
}

std::pair<int, int> Board::liberties_after_move(int colour, int vertex) const {
    int counts[2] = {0, 0};
    const int sides[2] = {colour, !colour};
    for (int i = 0; i < 2; i++) {
        if (empty_neighbour_count(vertex) > 0 || !is_suicide(vertex, sides[i])) {
            Board scratch(*this);
            scratch.place_stone(sides[i], vertex);
            counts[i] = scratch.squares[vertex] == EMPTY ? 0 : scratch.string_liberties(vertex);
        }
    }
    return {counts[0], counts[1]};
}

namespace {
// Whether any attacker string next to vertex has at most one liberty (at_most_one) or exactly
// one.
bool attacker_next_with(const Board& b, int vertex, int attacker, bool at_most_one) {
    for (int k = 0; k < 4; k++) {
        const int n = vertex + b.dirs[k];
        if (b.squares[n] == attacker) {
            const int libs = b.liberties[b.string_id[n]];
            if (at_most_one ? libs <= 1 : libs == 1) return true;
        }
    }
    return false;
}

bool ladder_loop(Board& s, int defender, int r, int depth);

// The defender has just played (or extended) at r on s: 1 captured, 0 escaped, -1 go on.
int ladder_state(const Board& s, int r) {
    if (s.squares[r] == EMPTY) return 1;
    const int libs = s.string_liberties(r);
    if (libs == 1) return 1;
    if (libs >= 3) return 0;
    return -1;
}

bool ladder_read(const Board& board, int defender, int vertex, int depth) {
    if (depth > 5) return false;
    Board s(board);
    const int attacker = !defender;
    if (attacker_next_with(s, vertex, attacker, true)) return false;
    s.place_stone(defender, vertex);
    const int state = ladder_state(s, vertex);
    if (state >= 0) return state == 1;
    return ladder_loop(s, defender, vertex, depth);
}

bool ladder_loop(Board& s, int defender, int r, int depth) {
    const int attacker = !defender;
    for (;;) {
        if (attacker_next_with(s, r, attacker, false)) return false;
        // The two liberties of the defender's string.
        int a = 0;
        int b = 0;
        int stone = r;
        do {
            if (has_empty_neighbour(s.neighbour_counts[stone])) {
                for (int k = 0; k < 4 && b == 0; k++) {
                    const int t = stone + s.dirs[k];
                    if (s.squares[t] == EMPTY) {
                        if (a == 0) {
                            a = t;
                        } else if (t != a) {
                            b = t;
                        }
                    }
                }
            }
            stone = s.next_stone[stone];
        } while (stone != r && b == 0);
        if (a == 0 || b == 0) return true;  // cannot happen with two liberties
        const int ea = s.empty_neighbour_count(a);
        const int eb = s.empty_neighbour_count(b);
        if (ea == 3 && eb == 3) return false;
        if (ea == eb) {
            Board first(s);
            first.place_stone(attacker, a);
            if (!ladder_read(first, defender, b, depth + 1)) return false;
            Board second(s);
            second.place_stone(attacker, b);
            return ladder_read(second, defender, a, depth + 1);
        }
        const int attack = ea > eb ? a : b;
        const int extend = ea > eb ? b : a;
        s.place_stone(attacker, attack);
        r = extend;
        s.place_stone(defender, r);
        const int state = ladder_state(s, r);
        if (state >= 0) return state == 1;
    }
}
}  // namespace

bool Board::is_ladder_capture(int colour, int vertex, int depth) const {
    return ladder_read(*this, colour, vertex, depth);
}
