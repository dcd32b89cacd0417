// One fuzz input through the whole reader: the three collection scanners over the bytes as a
// file, the parser, the main line replayed node by node, and games taken from the tree.
// Any crash, sanitizer report or broken invariant (abort) is a finding; SgfError is the
// expected way to refuse bad input.
//
// Built as a libFuzzer target with clang (fuzz_sgf_libfuzzer), and linked with the seeded
// mutation loop of sgf_fuzz_main.cpp otherwise (fuzz_sgf).

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <vector>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include <unistd.h>

#include "records/sgf_collection.h"
#include "records/sgf_node.h"

namespace {

void check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

// Board bookkeeping that every position must keep, whatever the record held.
void check_position(const SuperkoPosition& p, bool history_from_start) {
    check(Board::is_valid_size(p.board_size));
    check(p.num_vertices == (p.board_size + 2) * (p.board_size + 2));
    if (history_from_start) {
        check(p.hash_history.size() == p.move_number + 1);
    }
    check(p.ko_hash_history.size() == p.hash_history.size());
    check(p.hash_history.back() == p.hash && p.ko_hash_history.back() == p.ko_hash);
    check(p.ko_hash == p.compute_ko_hash());
    int empty = 0;
    int stones[2] = {0, 0};
    for (int v = 0; v < p.num_vertices; ++v) {
        if (p.squares[v] == EMPTY) {
            ++empty;
        } else if (p.squares[v] == BLACK || p.squares[v] == WHITE) {
            ++stones[p.squares[v]];
            // Setup may leave a string without a liberty, and then it has truly none.
            if (p.string_liberties(v) == 0) {
                for (const int s : p.string_stones_list(v)) {
                    check(p.empty_neighbour_count(s) == 0);
                }
            }
        }
    }
    check(empty == p.empty_count);
    check(stones[BLACK] == p.stones_on_board[BLACK] && stones[WHITE] == p.stones_on_board[WHITE]);
}

// The same shape and properties.
void same_tree(const SgfNode& a, const SgfNode& b) {
    std::vector<std::pair<const SgfNode*, const SgfNode*>> work{{&a, &b}};
    while (!work.empty()) {
        const auto [x, y] = work.back();
        work.pop_back();
        check(x->properties == y->properties && x->children.size() == y->children.size());
        for (std::size_t i = 0; i < x->children.size(); ++i) {
            work.emplace_back(&x->children[i], &y->children[i]);
        }
    }
}

void remove_scratch_file();

// The file the scanners read each input from; removed when the program ends normally.
const std::string& scratch_path() {
    static const std::string path = [] {
        const char* dir = std::getenv("TMPDIR");
        return std::string(dir != nullptr ? dir : "/tmp") + "/norvu_sgf_fuzz_" +
               std::to_string(static_cast<long>(getpid())) + ".sgf";
    }();
    // Registered after the path is made, so it runs while the path still exists.
    static const bool removed_at_exit = std::atexit(remove_scratch_file) == 0;
    (void)removed_at_exit;
    return path;
}

void remove_scratch_file() { std::remove(scratch_path().c_str()); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);

    {
        std::ofstream out(scratch_path(), std::ios::binary | std::ios::trunc);
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
    }
    const int count = count_sgf_games(scratch_path());
    check(count >= 0);
    const std::string first = read_sgf_game_text(scratch_path(), 0);
    check(first.size() <= size);
    const std::vector<std::string> games = split_sgf_games(scratch_path());
    for (const std::string& game : games) {
        check(!game.empty() && game.back() == ')' && game.size() <= size);
    }

    // Parsing refuses only a tree that is too large, and keeps what it parsed.
    auto root = std::make_unique<SgfNode>();
    try {
        root->load_from_string(text);
    } catch (const SgfError& e) {
        check(std::string(e.what()) == TREE_TOO_LARGE);
    }
    const int length = root->mainline_move_count();

    // The main line replayed node by node: every position keeps its bookkeeping, and every
    // node's move reads or fails cleanly.
    bool replayed = true;  // the whole main line
    int nodes = 0;
    try {
        MainLineReplay walk(*root);
        for (;;) {
            check_position(walk.game(), true);
            check(walk.game().history.size() == walk.game().move_number + 1);
            check(walk.index() == nodes);
            ++nodes;
            for (const int colour : {BLACK, WHITE}) {
                try {
                    walk.node().get_move(colour, walk.game().board_size);
                } catch (const SgfError&) {
                }
            }
            if (!walk.next()) {
                break;
            }
        }
    } catch (const SgfError&) {
        replayed = false;
    }
    check(!replayed || nodes == length + 1);

    const SgfNode copy(*root);
    check(copy.mainline_move_count() == length);
    same_tree(copy, *root);

    for (const int n : {-1, length / 2}) {
        try {
            const Game game = game_from_sgf_nodes(root.get(), n);
            check_position(game, false);
            check(game.history.size() == game.move_number + 1);
            // The game is the position the replay reaches at main-line node n.
            MainLineReplay walk(*root);
            for (int i = 0; (n < 0 || i < n) && walk.next(); ++i) {
            }
            const Game& last = walk.game();
            check(std::equal(std::begin(game.squares), std::end(game.squares),
                             std::begin(last.squares)));
            check(game.to_move == last.to_move && game.hash == last.hash &&
                  game.ko_hash == last.ko_hash && game.komi == last.komi &&
                  game.handicap == last.handicap &&
                  game.prisoners[BLACK] == last.prisoners[BLACK] &&
                  game.prisoners[WHITE] == last.prisoners[WHITE] &&
                  game.hash_history == last.hash_history);
        } catch (const SgfError&) {
            // A main line that replays whole replays in part too.
            check(!replayed);
        }
    }
    // Counted in moves: the position before a move keeps its bookkeeping, and has no more
    // moves than the whole main line.
    for (const int move : {1, length / 2 + 1}) {
        try {
            const Game game = game_from_sgf(root.get(), move);
            check_position(game, false);
            check(game.history.size() == game.move_number + 1);
            check(game.hash_history.back() == game.hash);
        } catch (const SgfError&) {
            check(!replayed);
        }
    }
    // "loadsgf"'s route: the first game of the file, refused or loaded, never a crash.
    try {
        const Game game = load_sgf_game(scratch_path(), 999);
        check_position(game, false);
    } catch (const SgfError&) {
    }
    return 0;
}
