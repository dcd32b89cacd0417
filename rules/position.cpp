#include "rules/position.h"

#include "rules/zobrist.h"

std::uint64_t Position::compute_ko_hash() const {
    std::uint64_t h = ZobristTables::START_HASH;
    for (int v = 0; v < num_vertices; v++) {
        if (squares[v] != OFF_BOARD) {
            h ^= ZobristTables::keys[squares[v]][v];
        }
    }
    return h;
}

std::uint64_t Position::compute_hash() {
    std::uint64_t h = compute_ko_hash();
    h ^= ZobristTables::prisoner_key(BLACK, prisoners[BLACK]);
    h ^= ZobristTables::prisoner_key(WHITE, prisoners[WHITE]);
    if (to_move == BLACK) {
        h ^= ZobristTables::SIDE_KEY;
    }
    hash = h;
    return h;
}

void Position::reset_board(int size) {
    Board::reset_board(size);
    compute_hash();
    ko_hash = compute_ko_hash();
}

int Position::play_move_fast(int vertex) {
    if (vertex == PASS) {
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
