// Loads every game record under the given folders (default: the professional collection
// unpacked in /tmp/sgf) and reports how many load, the errors of the others, and the speed of
// parsing and replaying the main line, on one thread.
//
//   bench_sgf_load [folder...]
//
// The files are read into memory first; SgfNode::load_from_string with game_from_sgf of the
// whole main line is timed (parse and replay: "loaded" counts the records that do both).

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "records/sgf_collection.h"
#include "records/sgf_node.h"

namespace {

double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void run_folder(const std::string& folder) {
    std::vector<std::string> paths;
    std::error_code error;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, error);
         it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        if (error) {
            break;
        }
        if (it->is_regular_file() && it->path().extension() == ".sgf") {
            paths.push_back(it->path().string());
        }
    }
    std::sort(paths.begin(), paths.end());
    if (paths.empty()) {
        std::printf("%s: no .sgf files\n", folder.c_str());
        return;
    }

    std::vector<std::string> texts;
    texts.reserve(paths.size());
    std::map<std::string, int> failures;
    for (const std::string& path : paths) {
        try {
            texts.push_back(read_sgf_game_text(path, 0));
        } catch (const SgfError& e) {
            texts.emplace_back();
            ++failures[e.what()];
        }
    }

    int loaded = 0;
    int loaded_19 = 0;
    long long nodes = 0;
    std::map<std::string, std::vector<std::string>> examples;
    const auto start = std::chrono::steady_clock::now();
    for (std::size_t i = 0; i < texts.size(); ++i) {
        auto root = std::make_unique<SgfNode>();
        try {
            root->load_from_string(texts[i]);
            const Game game = game_from_sgf(root.get(), -1);
            ++loaded;
            loaded_19 += game.board_size == 19;
            nodes += root->mainline_move_count();
        } catch (const SgfError& e) {
            ++failures[e.what()];
            if (examples[e.what()].size() < 10) {
                examples[e.what()].push_back(paths[i]);
            }
        }
    }
    const double load_seconds = seconds_since(start);

    std::printf("%s: %zu files, %d loaded (%d on 19x19), %lld main-line nodes\n", folder.c_str(),
                paths.size(), loaded, loaded_19, nodes);
    for (const auto& [message, count] : failures) {
        std::printf("  failed: %d x \"%s\"", count, message.c_str());
        for (const std::string& example : examples[message]) {
            std::printf(" %s", example.c_str());
        }
        std::printf("\n");
    }
    std::printf("  parse + replay: %.2f s, %.0f games/s, %.0f nodes/s\n", load_seconds,
                texts.size() / load_seconds, nodes / load_seconds);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> folders(argv + 1, argv + argc);
    if (folders.empty()) {
        folders.push_back("/tmp/sgf/pro-aeb-19x19");
    }
    for (const std::string& folder : folders) {
        run_folder(folder);
    }
    return 0;
}
