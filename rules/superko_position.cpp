/*
 * Plays full game moves while keeping the two hashes and their histories in step. The running
 * hashes take each change by XOR instead of being rebuilt from the board. init comes first: it
 * creates the first history entry, which set_to_move and clear_passes rewrite in place and which
 * moves, passes and setup steps append to.
 */
#include "rules/position.h"

#include "rules/zobrist.h"

void SuperkoPosition::init(int size, float new_komi) {
    reset_board(size);
    move_number = 0;
    ko_point = 0;
    last_move = 0;
    previous_move = 0;
    komi = new_komi;
    handicap = 0;
    passes = 0;
    ko_hash_history.clear();
    hash_history.clear();
    ko_hash = compute_ko_hash();
    ko_hash_history.push_back(ko_hash);
    hash_history.push_back(compute_hash());
}

void SuperkoPosition::play_pass() {
    move_number++;
    previous_move = last_move;
    last_move = PASS;
    to_move = !to_move;
    hash ^= ZobristTables::SIDE_KEY;
    const int p = passes;
    const int q = p < 4 ? p + 1 : 4;
    // The pass term is pass_keys[0] ^ pass_keys[passes], which is nothing at 0 passes. Going from
    // 1 to 2 swaps key 1 for key 2; from 4 to 4 the two XORs cancel.
    hash ^= ZobristTables::pass_keys[p];
    hash ^= ZobristTables::pass_keys[q];
    passes = q;
    ko_hash_history.push_back(ko_hash);
    hash_history.push_back(hash);
}

void SuperkoPosition::set_to_move(int colour) {
    if (colour == to_move) {
        return;
    }
    to_move = colour;
    hash ^= ZobristTables::SIDE_KEY;
    hash_history.back() = hash;
}

void SuperkoPosition::clear_passes() {
    if (passes == 0) {
        return;
    }
    hash ^= ZobristTables::pass_keys[0] ^ ZobristTables::pass_keys[passes];
    passes = 0;
    hash_history.back() = hash;
}

namespace {
// XOR of the keys that turn the stones of the ring at vertex (all of colour) into empty
// points.  The ring links survive a removal, so this also works after the string is gone.
std::uint64_t ring_to_empty(const Board& b, int vertex, int colour) {
    std::uint64_t delta = 0;
    int s = vertex;
    do {
        delta ^= ZobristTables::keys[colour][s] ^ ZobristTables::keys[EMPTY][s];
        s = b.next_stone[s];
    } while (s != vertex);
    return delta;
}
}  // namespace

void SuperkoPosition::play_move(int colour, int vertex) {
    if (vertex == PASS || vertex == RESIGN) {
        play_pass();
        return;
    }
    const int enemy = !colour;
    // The enemy strings whose only liberty is the vertex are the ones this move captures.
    int threatened[4];
    // The search for captures must come before place_stone, which changes the liberties and
    // removes the strings.
    int threatened_count = 0;
    for (int k = 0; k < 4; k++) {
        const int n = vertex + dirs[k];
        if (squares[n] == enemy && liberties[string_id[n]] == 1) {
            const int id = string_id[n];
            bool seen = false;
            for (int j = 0; j < threatened_count; j++) {
                seen = seen || threatened[j] == id;
            }
            // A string can touch the vertex on two sides; listed twice, its XORs would cancel and
            // the captured stones would stay in the hash.
            if (!seen) {
                threatened[threatened_count++] = id;
            }
        }
    }
    const int old_prisoners = prisoners[colour];

    ko_point = place_stone(colour, vertex);

    // If the move is suicide, the ring walk below XORs these same two keys again and so takes them
    // back out.
    std::uint64_t delta = ZobristTables::keys[EMPTY][vertex] ^ ZobristTables::keys[colour][vertex];
    for (int j = 0; j < threatened_count; j++) {
        // A string id is the vertex of one of its stones, so it can index squares and start the
        // ring walk.
        if (squares[threatened[j]] == EMPTY) {
            delta ^= ring_to_empty(*this, threatened[j], enemy);
        }
    }
    if (squares[vertex] == EMPTY) {
        // Suicide: the whole merged string, the new stone included, is gone.
        delta ^= ring_to_empty(*this, vertex, colour);
    }
    ko_hash ^= delta;
    hash ^= delta;

    if (prisoners[colour] != old_prisoners) {
        hash ^= ZobristTables::prisoner_key(colour, old_prisoners);
        hash ^= ZobristTables::prisoner_key(colour, prisoners[colour]);
    }

    move_number++;
    previous_move = last_move;
    last_move = vertex;

    // A move out of turn leaves the side to move as it was: White playing while Black is to move
    // leaves Black to move, so the key stays.
    if (colour == to_move) {
        hash ^= ZobristTables::SIDE_KEY;
    }
    to_move = enemy;

    if (passes > 0) {
        hash ^= ZobristTables::pass_keys[0];
        hash ^= ZobristTables::pass_keys[passes];
        passes = 0;
    }
    ko_hash_history.push_back(ko_hash);
    hash_history.push_back(hash);
}

bool SuperkoPosition::repeats_earlier_arrangement() const {
    // Comparing i + 1 with the size keeps an empty history from wrapping an unsigned size - 1.
    for (size_t i = 0; i + 1 < ko_hash_history.size(); i++) {
        if (ko_hash_history[i] == ko_hash) {
            return true;
        }
    }
    return false;
}

void SuperkoPosition::add_setup_step() {
    move_number++;
    ko_hash_history.push_back(ko_hash);
    hash_history.push_back(hash);
}
