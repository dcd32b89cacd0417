/*
 * Recomputes from the squares what a board otherwise keeps up to date move by move, and reports
 * the first difference as a failed assertion with the place and both values. The board check runs
 * from the geometry through the single points and the empty list to the strings, and later steps
 * index arrays with values that earlier steps have checked, so their order matters. The position
 * check runs the board check first and then compares the two stored hashes with ones built from
 * nothing. The functions only read their argument, so a test can call them after any move.
 */
#include "tests/support/consistency.h"

#include <algorithm>
#include <vector>

#include "rules/zobrist.h"

namespace fixture {

::testing::AssertionResult board_is_consistent(const Board& b, bool strings_may_lack_liberties) {
    const int size = b.board_size;
    // One border column on either side and a border row above and below: a 9x9 board has w = 11
    // and 121 vertices.
    const int w = size + 2;
    if (!Board::is_valid_size(size) || b.num_vertices != w * w) {
        return ::testing::AssertionFailure() << "size " << size << " with " << b.num_vertices << " vertices";
    }
    // The order is checked too, not just the set of offsets: one row back, right, one row on,
    // left. On 9x9 that is -11, 1, 11, -1.
    const int expected_dirs[4] = {-w, 1, w, -1};
    const int expected_all[8] = {-w - 1, -w, -w + 1, -1, 1, w - 1, w, w + 1};
    if (!std::equal(expected_dirs, expected_dirs + 4, b.dirs) || !std::equal(expected_all, expected_all + 8, b.all_dirs)) {
        return ::testing::AssertionFailure() << "neighbour offsets";
    }
    // Undoes v = (y + 1) * w + x + 1. On 9x9, vertex 12 is x = 0, y = 0, while vertex 11 gives x =
    // -1 and so belongs to the border.
    auto on_board = [&](int v) {
        const int x = v % w - 1;
        const int y = v / w - 1;
        return x >= 0 && x < size && y >= 0 && y < size;
    };
    int stones[2] = {0, 0};
    // Filled in rising vertex order, which lets it be compared directly with the sorted copy of
    // the board's list further down.
    std::vector<int> empties;
    for (int v = 0; v < b.num_vertices; v++) {
        const int sq = b.squares[v];
        if (!on_board(v)) {
            if (sq != OFF_BOARD) return ::testing::AssertionFailure() << "border vertex " << v << " holds " << sq;
            if (b.string_id[v] != NO_STRING) return ::testing::AssertionFailure() << "border vertex " << v << " has a string id";
            continue;
        }
        // Has to come before sq is used as an index into stones, which has room for the two
        // colours only.
        if (sq == OFF_BOARD || sq > OFF_BOARD) return ::testing::AssertionFailure() << "point " << v << " holds " << sq;
        if (sq == EMPTY) {
            empties.push_back(v);
            if (b.string_id[v] != NO_STRING) return ::testing::AssertionFailure() << "empty point " << v << " has string id " << b.string_id[v];
        } else {
            stones[sq]++;
        }
        int counts[3] = {0, 0, 0};
        for (int d : expected_dirs) {
            const int n = v + d;
            const int nsq = b.squares[n];
            // A border neighbour counts as a stone of both colours. An empty corner point with one
            // black and one empty neighbour thus has 3 black, 2 white and 1 empty, packed as
            // 0x123.
            if (nsq == OFF_BOARD) {
                counts[BLACK]++;
                counts[WHITE]++;
            } else {
                counts[nsq]++;
            }
        }
        // Four bits a count are enough, since none can exceed the four neighbours.
        const int packed = counts[BLACK] | (counts[WHITE] << 4) | (counts[EMPTY] << 8);
        if (b.neighbour_counts[v] != packed) {
            return ::testing::AssertionFailure() << "neighbour counts of " << b.move_to_text(v) << ": 0x" << std::hex
                                                 << b.neighbour_counts[v] << " instead of 0x" << packed;
        }
    }
    if (stones[BLACK] != b.stones_on_board[BLACK] || stones[WHITE] != b.stones_on_board[WHITE]) {
        return ::testing::AssertionFailure() << "stones on board " << b.stones_on_board[BLACK] << "/" << b.stones_on_board[WHITE]
                                             << " instead of " << stones[BLACK] << "/" << stones[WHITE];
    }

    // Empty list: exactly the empty points, with a matching index.
    if (b.empty_count != static_cast<int>(empties.size())) {
        return ::testing::AssertionFailure() << "empty count " << b.empty_count << " instead of " << empties.size();
    }
    // The count was compared first, so this range has the expected length. The order of the list
    // is free, which is why a copy is sorted.
    std::vector<int> listed(b.empty_points, b.empty_points + b.empty_count);
    for (int i = 0; i < b.empty_count; i++) {
        // The index must lead back to the slot. This also exposes a point listed twice, because
        // its index can match just one of the two slots.
        if (b.empty_index[b.empty_points[i]] != i) {
            return ::testing::AssertionFailure() << "empty index of " << b.empty_points[i] << " is " << b.empty_index[b.empty_points[i]]
                                                 << ", slot " << i;
        }
    }
    std::sort(listed.begin(), listed.end());
    if (listed != empties) return ::testing::AssertionFailure() << "empty list does not hold the empty points";

    // Strings by flood fill.
    std::vector<int> component(static_cast<size_t>(b.num_vertices), -1);
    std::vector<int> stack;
    for (int v = 0; v < b.num_vertices; v++) {
        // Squares above WHITE are empty or border. A component value of 0 or more marks a stone
        // already reached from an earlier one; the value is the first vertex of its string in scan
        // order.
        if (!on_board(v) || b.squares[v] > WHITE || component[v] >= 0) continue;
        const int colour = b.squares[v];
        std::vector<int> members;
        stack.assign(1, v);
        component[v] = v;
        while (!stack.empty()) {
            const int s = stack.back();
            stack.pop_back();
            members.push_back(s);
            for (int d : expected_dirs) {
                const int n = s + d;
                if (b.squares[n] == colour && component[n] < 0) {
                    // Marked when pushed, not when popped, so a stone next to two others of its
                    // string enters the stack once and members holds no duplicates.
                    component[n] = v;
                    stack.push_back(n);
                }
            }
        }
        const int id = b.string_id[v];
        // The id may be any stone of the string, not necessarily the first one scanned. The range
        // test guards the look-up in component.
        if (id >= b.num_vertices || component[id] != v) {
            return ::testing::AssertionFailure() << "string at " << b.move_to_text(v) << " has id " << id << " outside it";
        }
        std::vector<int> libs;
        for (int s : members) {
            if (b.string_id[s] != id) {
                return ::testing::AssertionFailure() << "stone " << b.move_to_text(s) << " has id " << b.string_id[s] << " not " << id;
            }
            for (int d : expected_dirs) {
                if (b.squares[s + d] == EMPTY) libs.push_back(s + d);
            }
        }
        std::sort(libs.begin(), libs.end());
        // An empty point touching several stones of the string was added once for each, as in the
        // inner corner of an L of three stones, but is one liberty. unique drops only adjacent
        // duplicates, hence the sort.
        libs.erase(std::unique(libs.begin(), libs.end()), libs.end());
        if (b.string_stones[id] != members.size()) {
            return ::testing::AssertionFailure() << "string " << b.move_to_text(id) << " counts " << b.string_stones[id] << " stones, has "
                                                 << members.size();
        }
        if (b.liberties[id] != libs.size()) {
            return ::testing::AssertionFailure() << "string " << b.move_to_text(id) << " counts " << b.liberties[id] << " liberties, has "
                                                 << libs.size();
        }
        if (libs.empty() && !strings_may_lack_liberties) return ::testing::AssertionFailure() << "string " << b.move_to_text(id) << " has no liberty";
        // The ring from the id visits every stone once.
        size_t walked = 0;
        int s = id;
        do {
            if (component[s] != v) return ::testing::AssertionFailure() << "ring of " << b.move_to_text(id) << " leaves the string";
            // Bounds the walk when the links run into a loop that never comes back to id. A ring
            // that closes early is caught by the count after the loop.
            if (++walked > members.size()) return ::testing::AssertionFailure() << "ring of " << b.move_to_text(id) << " is too long";
            s = b.next_stone[s];
        } while (s != id);
        if (walked != members.size()) return ::testing::AssertionFailure() << "ring of " << b.move_to_text(id) << " is too short";
    }
    // Empty and border vertices carry this id, so reading liberties through string_id there must
    // not look like a string with one liberty or none.
    if (b.liberties[NO_STRING] <= 1) return ::testing::AssertionFailure() << "liberties of the empty id reads " << b.liberties[NO_STRING];
    return ::testing::AssertionSuccess();
}

std::uint64_t reference_ko_hash(const Position& pos) {
    std::uint64_t h = 0x1234567887654321ULL;
    for (int v = 0; v < pos.num_vertices; v++) {
        // Empty points contribute a key as well; only the border is left out. Side to move,
        // prisoners and passes are absent, so equal boards give equal values.
        if (pos.squares[v] != OFF_BOARD) h ^= ZobristTables::keys[pos.squares[v]][v];
    }
    return h;
}

std::uint64_t reference_hash(const Position& pos) {
    std::uint64_t h = reference_ko_hash(pos);
    // Counts above 1457 share the last key: 1500 prisoners hash like 1457.
    h ^= ZobristTables::prisoner_keys[BLACK][std::min(pos.prisoners[BLACK], 1457)];
    h ^= ZobristTables::prisoner_keys[WHITE][std::min(pos.prisoners[WHITE], 1457)];
    if (pos.to_move == BLACK) h ^= 0xabcdabcdabcdabcdULL;
    // Swaps the key for no passes with the one for the current count. At zero the two would
    // cancel, so skipping the step gives the same hash.
    if (pos.passes > 0) h ^= ZobristTables::pass_keys[0] ^ ZobristTables::pass_keys[pos.passes];
    return h;
}

::testing::AssertionResult position_is_consistent(const Position& pos) {
    ::testing::AssertionResult board = board_is_consistent(pos);
    // The hashes use the squares as indices into the key tables, so a bad board must be reported
    // before they are computed.
    if (!board) return board;
    if (pos.ko_hash != reference_ko_hash(pos)) return ::testing::AssertionFailure() << "ko_hash differs from its definition";
    if (pos.hash != reference_hash(pos)) return ::testing::AssertionFailure() << "hash differs from its definition";
    return ::testing::AssertionSuccess();
}

}  // namespace fixture
