#pragma once
// Small helpers of the game-record tests: scratch files, the sample games and the outside
// reader under node.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "records/sgf_node.h"
#include "tests/support/fixture.h"
#include "tests/support/fresh_folder.h"

namespace records_test {

// The start of a shell command line that runs a script under node, found on the PATH, with the
// npm packages of tests/node; empty when node or @sabaki/sgf is missing, and *missing says
// which (the tests that need them skip).
inline std::string node_with_packages(std::string* missing) {
    std::string node = fixture::run_command("command -v node || command -v nodejs");
    while (!node.empty() && (node.back() == '\n' || node.back() == '\r')) {
        node.pop_back();
    }
    const std::string modules = std::string(NORVU_SOURCE_DIR) + "/tests/node/node_modules";
    if (node.empty()) {
        *missing = "node is not on the PATH";
        return "";
    }
    if (!std::filesystem::is_directory(modules + "/@sabaki/sgf")) {
        *missing = "@sabaki/sgf is not installed: npm ci in tests/node";
        return "";
    }
    return "NODE_PATH='" + modules + "' '" + node + "'";
}

// The fixture of a test suite that writes scratch files: each test runs in a fresh folder of its
// own, removed with everything in it when the test ends.
class ScratchFiles : public fixture::InFreshFolder {
protected:
    ScratchFiles() : InFreshFolder("records") {}

    // A scratch file with the given bytes in the test's folder; returns its full path.
    std::string write_file(const std::string& name, const std::string& bytes) const {
        const std::string path = (dir() / name).string();
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return path;
    }
};

inline std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline std::string games_dir() { return std::string(NORVU_SOURCE_DIR) + "/tests/records/games"; }

// The committed sample games, in name order.
inline std::vector<std::string> sample_games() {
    std::vector<std::string> paths;
    for (const auto& entry : std::filesystem::directory_iterator(games_dir())) {
        if (entry.path().extension() == ".sgf") {
            paths.push_back(entry.path().string());
        }
    }
    std::sort(paths.begin(), paths.end());
    return paths;
}

}  // namespace records_test

namespace records_test {

// "" when the two positions hold the same values in every field, else the first field that
// differs.
inline std::string position_difference(const SuperkoPosition& a, const SuperkoPosition& b) {
    auto same = [](const auto& x, const auto& y) { return std::equal(std::begin(x), std::end(x), std::begin(y)); };
    if (!same(a.squares, b.squares)) return "squares";
    if (!same(a.next_stone, b.next_stone)) return "next_stone";
    if (!same(a.string_id, b.string_id)) return "string_id";
    if (!same(a.liberties, b.liberties)) return "liberties";
    if (!same(a.string_stones, b.string_stones)) return "string_stones";
    if (!same(a.neighbour_counts, b.neighbour_counts)) return "neighbour_counts";
    if (!same(a.empty_points, b.empty_points) || !same(a.empty_index, b.empty_index)) return "empty list";
    if (a.empty_count != b.empty_count) return "empty_count";
    if (!same(a.prisoners, b.prisoners) || !same(a.stones_on_board, b.stones_on_board)) return "counts";
    if (a.to_move != b.to_move) return "to_move";
    if (a.board_size != b.board_size || a.num_vertices != b.num_vertices) return "size";
    if (a.hash != b.hash || a.ko_hash != b.ko_hash) return "hash";
    if (a.komi != b.komi || a.handicap != b.handicap) return "komi";
    if (a.passes != b.passes || a.ko_point != b.ko_point) return "passes or ko";
    if (a.move_number != b.move_number || a.last_move != b.last_move || a.previous_move != b.previous_move) {
        return "moves";
    }
    if (a.hash_history != b.hash_history || a.ko_hash_history != b.ko_hash_history) return "histories";
    return "";
}

// "" when the game's current history entry holds the game's position (the entries keep no
// hash histories of their own).
inline std::string entry_difference(const Game& game) {
    SuperkoPosition current = game;
    SuperkoPosition entry = game.history.at(game.move_number);
    current.hash_history.clear();
    current.ko_hash_history.clear();
    entry.hash_history.clear();
    entry.ko_hash_history.clear();
    return position_difference(entry, current);
}

// "" when the trees have the same shape and properties.
inline std::string tree_difference(const SgfNode& a, const SgfNode& b) {
    std::vector<std::pair<const SgfNode*, const SgfNode*>> work{{&a, &b}};
    for (int index = 0; !work.empty(); ++index) {
        const auto [x, y] = work.back();
        work.pop_back();
        const std::string where = "node " + std::to_string(index) + ": ";
        if (x->properties != y->properties) return where + "properties";
        if (x->children.size() != y->children.size()) return where + "children";
        for (std::size_t i = 0; i < x->children.size(); ++i) {
            work.emplace_back(&x->children[i], &y->children[i]);
        }
    }
    return "";
}

// The game at the end of the main line of a game text, parsed and replayed; *error is the
// reader's message when either fails ("" when none), and the game is then a new one.
inline Game replayed_game(const std::string& text, std::string* error) {
    error->clear();
    try {
        SgfNode root;
        root.load_from_string(text);
        return game_from_sgf(&root, -1);
    } catch (const SgfError& e) {
        *error = e.what();
    }
    return Game();
}

}  // namespace records_test
