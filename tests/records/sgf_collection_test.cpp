// The collection scanners: counting, reading one game, splitting all games.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "records/sgf_collection.h"
#include "records/sgf_error.h"
#include "tests/records/records_test_util.h"

namespace {

struct ScanCase {
    const char* name;
    std::string file;
    std::vector<std::string> games;  // split_sgf_games; the others agree with it
    std::string log;                 // what the scan logs
};

// Each test runs in a fresh folder of its own, where it writes its collections.
class SgfCollection : public records_test::ScratchFiles {};

// One scan serves counting, reading and splitting, so all three find the same games.
TEST_F(SgfCollection, OneScanForCountingReadingAndSplitting) {
    const std::vector<ScanCase> cases = {
        {"two games", "(;GM[1];B[aa])\n(;GM[1];W[bb])\n", {"GM[1];B[aa])", "GM[1];W[bb])"}, ""},
        {"variations nest", "(;SZ[9](;B[aa])(;B[bb]))", {"SZ[9](;B[aa])(;B[bb]))"}, ""},
        {"missing closing parenthesis", "(;GM[1];B[aa])(;GM[1];W[bb]", {"GM[1];B[aa])"}, ""},
        // Brackets hold text: parentheses in a value are no structure.
        {"parenthesis in a comment", "(;C[smile :)];B[aa])(;B[bb])", {"C[smile :)];B[aa])", "B[bb])"}, ""},
        {"round name", "(;RO[Game 75 (Go on 1 win; replay of tied game))];B[aa])",
         {"RO[Game 75 (Go on 1 win; replay of tied game))];B[aa])"}, ""},
        {"bracket in a comment", "(;C[see [1\\] (a)];B[aa])", {"C[see [1\\] (a)];B[aa])"}, ""},
        {"escaped bracket", "(;C[a\\]b];B[aa])", {"C[a\\]b];B[aa])"}, ""},
        {"escaped parenthesis", "(;C[\\)];B[aa])", {"C[\\)];B[aa])"}, ""},
        // Only "(" and ";" open a game; other bytes between games are text around them.
        {"stray parenthesis first", ")(;B[aa])", {"B[aa])"}, ""},
        {"text in parentheses first", "Game (from an archive)\n(;B[aa])", {"B[aa])"}, ""},
        {"blank after the parenthesis", "( ;B[aa])", {"B[aa])"}, ""},
        {"editor layout", "(\n  ;GM[1]FF[4]SZ[9]\n  ;B[ee]\n)\n", {"GM[1]FF[4]SZ[9]\n  ;B[ee]\n)"}, ""},
        {"utf-8 before the game", "\xc3\xa9(;B[aa])", {"B[aa])"}, ""},
        {"utf-8 inside a value", "(;C[\xc3\xa9t\xc3\xa9)];B[aa])", {"C[\xc3\xa9t\xc3\xa9)];B[aa])"}, ""},
        // A stray "]" logs a line of its own, lines counted from 1; after the first five of a
        // file one line counts the rest.
        {"stray bracket on line 3", "(;B[aa]\n\n])", {"B[aa]\n\n])"}, "Tag error on line 3\n"},
        {"stray brackets in a game log each", "(;B[aa]]])", {"B[aa]]])"},
         "Tag error on line 1\nTag error on line 1\n"},
        {"a file of stray brackets", "(;B[aa]" + std::string(20000, ']') + "\n]\n])",
         {"B[aa]" + std::string(20000, ']') + "\n]\n])"},
         "Tag error on line 1\nTag error on line 1\nTag error on line 1\nTag error on line 1\n"
         "Tag error on line 1\n19997 more tag errors in the file\n"},
        {"brackets across games", "(;]\n])\n(;]\n]\n]])", {"]\n])", "]\n]\n]])"},
         "Tag error on line 1\nTag error on line 2\nTag error on line 3\nTag error on line 4\n"
         "Tag error on line 5\n1 more tag errors in the file\n"},
        {"unclosed value", "(;C[abc)", {}, ""},
        {"empty file", "", {}, ""},
        {"text without games", "no games here (really)\n", {}, ""},
        {"parentheses without a node", "(B[aa])", {}, ""},
    };
    for (const ScanCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = write_file("scan.sgf", c.file);
        EXPECT_EQ(count_sgf_games(path), static_cast<int>(c.games.size()));
        testing::internal::CaptureStderr();
        const std::vector<std::string> split = split_sgf_games(path);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.log);
        EXPECT_EQ(split, c.games);
        for (std::size_t i = 0; i <= c.games.size(); ++i) {
            std::string text;
            const bool found = find_sgf_game_text(path, static_cast<int>(i), text);
            EXPECT_EQ(found, i < c.games.size()) << "index " << i;
            const std::string expected = found ? c.games[i].substr(0, c.games[i].size() - 1) : "";
            EXPECT_EQ(text, expected) << "index " << i;
            EXPECT_EQ(read_sgf_game_text(path, static_cast<int>(i)), expected) << "index " << i;
        }
        EXPECT_EQ(read_sgf_game_text(path, -1), "");
    }
}

TEST_F(SgfCollection, UnreadablePathsFailWithTheOpeningError) {
    const std::vector<std::string> paths = {
        "", "/nonexistent/dir/game.sgf", NORVU_SOURCE_DIR,
        "/dev/zero",  // would never end
        "/dev/null",  // not a regular file either
    };
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        for (int which = 0; which < 3; ++which) {
            try {
                if (which == 0) {
                    count_sgf_games(path);
                } else if (which == 1) {
                    read_sgf_game_text(path, 0);
                } else {
                    split_sgf_games(path);
                }
                ADD_FAILURE() << "scanner " << which << " did not throw";
            } catch (const SgfError& e) {
                EXPECT_STREQ(e.what(), "Error opening file");
            }
        }
    }
}

// A collection made of the sample games: every scan finds every game, UTF-8 names with
// parentheses ("(5段)" in the triple-ko record) included, and the texts are the originals.
TEST_F(SgfCollection, CollectionOfRealGames) {
    std::string collection;
    std::vector<std::string> originals;
    for (const std::string& game : records_test::sample_games()) {
        originals.push_back(records_test::read_file(game));
        collection += originals.back() + "\n";
        EXPECT_EQ(count_sgf_games(game), 1) << game;
    }
    ASSERT_GE(originals.size(), 5u);

    const std::string path = write_file("collection.sgf", collection);
    EXPECT_EQ(count_sgf_games(path), static_cast<int>(originals.size()));
    const std::vector<std::string> split = split_sgf_games(path);
    ASSERT_EQ(split.size(), originals.size());
    for (std::size_t i = 0; i < originals.size(); ++i) {
        const std::string text = read_sgf_game_text(path, static_cast<int>(i));
        EXPECT_EQ(text + ")", split[i]);
        // The original starts with "(;" and ends with ")" and at most a line feed.
        std::string body = originals[i].substr(2);
        while (!body.empty() && body.back() != ')') {
            body.pop_back();
        }
        EXPECT_EQ(split[i], body);
    }
    EXPECT_EQ(read_sgf_game_text(path, static_cast<int>(originals.size())), "");
}

}  // namespace
