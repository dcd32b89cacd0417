// Broken and hostile records: every one loads or fails with one of the reader's messages.

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "records/sgf_node.h"
#include "rules/random.h"
#include "tests/records/records_test_util.h"

namespace {

const std::set<std::string> MESSAGES = {
    "SGF Game is not a Go game", "Board size not supported.", "Illegal move", "Illegal SGF move",
    "SGF game tree too large",
};

// Parses the text and replays its main line; returns "" or the error's message, which must be
// one of the reader's.
std::string load(const std::string& text, std::unique_ptr<SgfNode>* keep = nullptr) {
    auto root = std::make_unique<SgfNode>();
    std::string message;
    try {
        root->load_from_string(text);
        game_from_sgf(root.get(), -1);
    } catch (const SgfError& e) {
        message = e.what();
        EXPECT_EQ(MESSAGES.count(message), 1u) << message;
    }
    if (keep != nullptr) {
        *keep = std::move(root);
    }
    return message;
}

// Prefixes of every sample game (a file cut short anywhere) loads or fails cleanly, and a
// game cut inside its moves still gives its first moves.
TEST(SgfRobustness, TruncatedRealGames) {
#ifdef NORVU_SANITIZED
    const std::size_t step = 17;
#else
    const std::size_t step = 3;
#endif
    int loaded = 0;
    for (const std::string& path : records_test::sample_games()) {
        const std::string text = records_test::read_file(path).substr(2);
        for (std::size_t length = 0; length <= text.size(); length += step) {
            loaded += load(text.substr(0, length)).empty();
        }
        std::unique_ptr<SgfNode> half;
        ASSERT_EQ(load(text.substr(0, text.rfind(';', text.size() / 2)), &half), "");
        EXPECT_GT(half->mainline_move_count(), 10);
    }
    EXPECT_GT(loaded * static_cast<int>(step), 5000);
}

TEST(SgfRobustness, HostileTexts) {
    Rng rng(12345);
    std::string garbage;
    for (int i = 0; i < 1 << 16; ++i) {
        garbage.push_back(static_cast<char>(rng.random()));
    }
    std::string structure;
    const char symbols[] = "();[]\\BW";
    for (int i = 0; i < 1 << 16; ++i) {
        structure.push_back(symbols[rng.randint(8)]);
    }
    std::string same_point = "SZ[19]AB";
    for (int i = 0; i < 1000; ++i) {
        same_point += "[dd]";
    }
    struct Case {
        std::string name, text, error;
    };
    const std::vector<Case> cases = {
        {"huge comment", "SZ[19]C[" + std::string(1 << 22, 'x') + "];B[dd]", ""},
        {"huge property name", std::string(1 << 20, 'B') + "[aa]", ""},
        {"huge point text", "SZ[19];B[" + std::string(1 << 20, 'd') + "]", ""},
        {"huge numbers", "SZ[1" + std::string(400, '9') + "]", "Board size not supported."},
        {"huge komi", "SZ[9]KM[1" + std::string(400, '9') + "];B[aa]", ""},
        {"binary garbage", garbage, "?"},
        {"random structure", structure, "?"},
        {"same point many times", same_point, ""},
        {"many passes", [] {
             std::string t = "SZ[19]AB";
             for (int i = 0; i < 3000; ++i) {
                 t += "[]";
             }
             return t + ";B[aa]";
         }(), ""},
        {"unclosed variations", std::string(5000, '(') + ";B[aa]", ""},
        {"closing parentheses first", std::string(5000, ')') + "(;B[aa])", ""},
        {"only brackets", std::string(5000, '[') + std::string(5000, ']'), ""},
        {"nul bytes", std::string(1000, '\0') + "SZ[9]" + std::string(1000, '\0'), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string error = load(c.text);
        if (c.error != "?") {
            EXPECT_EQ(error, c.error);
        }
    }
}

// A ko fought back and forth 1600 times by each side: prisoner counts beyond the hash keys'
// range, thousands of moves, and the game replays to the same position.
TEST(SgfRobustness, LongKoFight) {
    // 19x19, so that the game holds all 3,200 moves (ten moves per point at most).
    std::string text = "SZ[19]AB[ba][ab][bc]AW[ca][db][cc][bb]PL[B]";
    for (int i = 0; i < 1600; ++i) {
        text += ";B[cb];W[bb]";
    }
    std::unique_ptr<SgfNode> root;
    ASSERT_EQ(load(text, &root), "");
    MainLineReplay walk(*root);
    while (walk.next()) {
    }
    const Game* last = &walk.game();
    EXPECT_EQ(last->prisoners[BLACK], 1600);
    EXPECT_EQ(last->prisoners[WHITE], 1600);
    EXPECT_TRUE(last->repeats_earlier_arrangement());
    const Game game = game_from_sgf(root.get(), -1);
    EXPECT_EQ(game.hash, last->hash);
    EXPECT_EQ(game.ko_hash, last->ko_hash);
    EXPECT_EQ(game.move_number, 3200u);
}

}  // namespace
