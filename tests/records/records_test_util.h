#pragma once
// Small helpers of the game-record tests: scratch files and the sample games.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

namespace records_test {

// A scratch file with the given bytes, in a folder of this test process under the build tree.
inline std::string write_file(const std::string& name, const std::string& bytes) {
    const std::filesystem::path dir = std::filesystem::path(NORVU_BINARY_DIR) / "records_scratch" /
                                      std::to_string(static_cast<long>(getpid()));
    std::filesystem::create_directories(dir);
    const std::string path = (dir / name).string();
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return path;
}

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
