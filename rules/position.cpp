/*
 * Rebuilds both hashes of a position from its squares, plays light playout moves and lists the
 * playable points. The stone hash covers the squares; the full hash puts prisoner and side keys on
 * top of it, without a pass term. Playout moves leave both hashes stale, so code that needs them
 * current must play through SuperkoPosition.
 */
#include "rules/position.h"

#include "rules/zobrist.h"

std::uint64_t Position::compute_ko_hash() const {
    std::uint64_t h = ZobristTables::START_HASH;
    for (int v = 0; v < num_vertices; v++) {
        // Empty points carry a key too, so placing a stone must XOR out the EMPTY key as well as
        // add the stone's.
        if (squares[v] != OFF_BOARD) {
            h ^= ZobristTables::keys[squares[v]][v];
        }
    }
    return h;
}

namespace {
// The position hash from the stone-arrangement hash: the prisoner keys and the side key added.
std::uint64_t hash_from_ko_hash(const Position& pos, std::uint64_t ko_hash) {
    std::uint64_t h = ko_hash;
    h ^= ZobristTables::prisoner_key(BLACK, pos.prisoners[BLACK]);
    h ^= ZobristTables::prisoner_key(WHITE, pos.prisoners[WHITE]);
    if (pos.to_move == BLACK) {
        h ^= ZobristTables::SIDE_KEY;
    }
    return h;
}
}  // namespace

std::uint64_t Position::compute_hash() {
    hash = hash_from_ko_hash(*this, compute_ko_hash());
    return hash;
}

void Position::reset_board(int size) {
    Board::reset_board(size);
    ko_hash = compute_ko_hash();
    hash = hash_from_ko_hash(*this, ko_hash);
}

int Position::play_move_fast(int vertex) {
    if (vertex == PASS) {
        // 4 is the last index of pass_keys.
        passes = passes < 4 ? passes + 1 : 4;
    } else {
        ko_point = place_stone(to_move, vertex);
        passes = 0;
    }
    previous_move = last_move;
    last_move = vertex;
    move_number++;
    to_move = !to_move;
    return vertex;
}

std::vector<int> Position::legal_moves(int colour) const {
    std::vector<int> moves;
    moves.reserve(static_cast<size_t>(empty_count) + 1);
    for (int i = 0; i < empty_count; i++) {
        const int p = empty_points[i];
        if (p == ko_point) continue;
        // An empty neighbour is a liberty, so is_suicide runs only for points without one.
        if (empty_neighbour_count(p) > 0 || !is_suicide(p, colour)) {
            moves.push_back(p);
        }
    }
    moves.push_back(PASS);
    return moves;
}
