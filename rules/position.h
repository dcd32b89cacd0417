#pragma once
// A position: a Board plus the position hash, the stone-arrangement hash, komi, handicap,
// consecutive passes, the ko point, the move number and the last two moves.  SuperkoPosition
// adds the histories of both hashes.

#include <cstdint>
#include <vector>

#include "rules/board.h"
#include "rules/types.h"

class Position : public Board {
public:
    // Position hash: stones, prisoners, side to move and the pass term.  Also the
    // transposition-table key.
    std::uint64_t hash = 0;
    // Stone-arrangement hash (squares only): the superko key.
    std::uint64_t ko_hash = 0;
    float komi = 0.0f;
    int handicap = 0;
    // Consecutive passes, 0 to 4; a stone resets it.
    int passes = 0;
    // The point forbidden by simple ko: 0 after a new game, -1 (no ko) or the captured
    // point after a stone; a pass leaves it unchanged.
    int ko_point = 0;
    // Moves (stones and passes) played since the start position.
    std::uint64_t move_number = 0;
    // Last move and the one before: a vertex, PASS, RESIGN (set by the game) or 0 for none.
    int last_move = 0;
    int previous_move = 0;

    Position() = default;
    Position(const Position&) = default;
    Position& operator=(const Position&) = default;

    // Recomputes hash from the squares, the prisoners and the side to move, stores and
    // returns it.  The pass term is left out (use it only when passes is 0).
    std::uint64_t compute_hash();
    // The stone-arrangement hash recomputed from the squares (ko_hash is not changed).
    std::uint64_t compute_ko_hash() const;
    // Empties the board for a size (precondition: Board::is_valid_size(size)) and sets both
    // hashes; no other position field is touched.
    void reset_board(int size);

    // The playout move for the side to move: a stone at an EMPTY on-board vertex (nothing is
    // checked) or PASS, never RESIGN.  Hashes and histories are not updated.  Returns vertex.
    int play_move_fast(int vertex);

    // What a score from Black's view has subtracted to decide the game: komi plus one point
    // per handicap stone.
    float score_offset() const { return static_cast<float>(handicap) + komi; }

    int get_ko_point() const { return ko_point; }
    int get_last_move() const { return last_move; }
    int get_previous_move() const { return previous_move; }

    // The points colour may play (not the ko point, not suicide) in empty-list order, then
    // PASS.  Superko is not tested.
    std::vector<int> legal_moves(int colour) const;
};

class SuperkoPosition : public Position {
public:
    // ko_hash and hash of the start position, then after every move.
    std::vector<std::uint64_t> ko_hash_history;
    std::vector<std::uint64_t> hash_history;

    SuperkoPosition() = default;
    SuperkoPosition(const SuperkoPosition&) = default;
    SuperkoPosition(SuperkoPosition&&) noexcept = default;
    SuperkoPosition& operator=(const SuperkoPosition&) = default;
    SuperkoPosition& operator=(SuperkoPosition&&) noexcept = default;
    ~SuperkoPosition() = default;

    // A new game position: empty board of the size (precondition: Board::is_valid_size),
    // Black to move, the komi, no handicap, one entry in each history.
    void init(int size, float komi);

    // A stone of colour at an EMPTY on-board vertex, or a pass for PASS and RESIGN; keeps
    // both hashes and appends to both histories.  Ko, suicide and superko are not tested
    // (a suicide is executed).
    void play_move(int colour, int vertex);
    // The side to move passes.
    void play_pass();
    // Counts a setup (SGF AB, AW or AE after the start) as one step of the game: the move
    // number and both histories grow by an entry of the current hashes, which the caller then
    // changes in place with the stones.  No stone is played; the side to move, the passes and
    // the last moves are kept.
    void add_setup_step();

    // Makes colour the side to move without a move (a move generated for the colour that is
    // not to move, SGF's PL).  The hash follows, and so does the last entry of the hash
    // history, which is the current position's.
    void set_to_move(int colour);
    // Clears the count of consecutive passes without a move (the clean-up phase of a game);
    // the hash drops its pass term, and the last entry of the hash history follows.
    void clear_passes();

    // Whether the current stone arrangement repeats an earlier one (any history entry but
    // the last).
    bool repeats_earlier_arrangement() const;
};
