// The collection scanners: counting, reading one game, splitting all games.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "records/sgf_collection.h"
#include "records/sgf_error.h"
#include "tests/records/records_test_util.h"

using records_test::write_file;

namespace {

struct ScanCase {
    const char* name;
    std::string file;
    int count;                         // count_sgf_games
    std::vector<std::string> texts;    // read_sgf_game_text for index 0, 1, ...
    std::vector<std::string> split;    // split_sgf_games
    std::string log;                   // what the splitter logs
};

TEST(SgfCollection, ScannersAgreeAndDifferAsDesigned) {
    const std::vector<ScanCase> cases = {
        {"two games", "(;GM[1];B[aa])\n(;GM[1];W[bb])\n", 2,
         {"GM[1];B[aa]", "GM[1];W[bb]", ""}, {"GM[1];B[aa])", "GM[1];W[bb])"}, ""},
        {"variations nest", "(;SZ[9](;B[aa])(;B[bb]))", 1, {"SZ[9](;B[aa])(;B[bb])", ""},
         {"SZ[9](;B[aa])(;B[bb]))"}, ""},
        {"missing closing parenthesis", "(;GM[1];B[aa])(;GM[1];W[bb]", 1, {"GM[1];B[aa]", ""},
         {"GM[1];B[aa])"}, ""},
        // A ")" in a comment ends the game for the counter and the reader; the game's own ")"
        // then takes the depth to -1, so the next game is lost to them.
        {"parenthesis in a comment", "(;C[smile :)];B[aa])(;B[bb])", 1, {"C[smile :", ""},
         {"C[smile :)];B[aa])", "B[bb])"}, ""},
        {"escaped bracket", "(;C[a\\]b];B[aa])", 1, {"C[a\\]b];B[aa]"},
         {"C[a\\]b];B[aa])"}, ""},
        {"escaped parenthesis", "(;C[\\)];B[aa])", 1, {"C[\\"}, {"C[\\)];B[aa])"}, ""},
        {"stray parenthesis first", ")(;B[aa])", 0, {""}, {}, ""},
        {"blank after the parenthesis", "( ;B[aa])", 1, {";B[aa]"}, {";B[aa])"}, ""},
        {"line feed after the parenthesis", "(\n;\tB[aa]\n)\n", 1, {";\tB[aa]\n"},
         {";\tB[aa]\n)"}, ""},
        // Two bytes of an accented letter start a run that swallows the "(" as well.
        {"utf-8 before the game", "\xc3\xa9(;B[aa])", 0, {"B[aa]"}, {"B[aa])"}, ""},
        {"utf-8 inside a value", "(;C[\xc3\xa9t\xc3\xa9];B[aa])", 1, {"C[\xc3\xa9t\xc3\xa9];B[aa]"},
         {"C[\xc3\xa9t\xc3\xa9];B[aa])"}, ""},
        {"stray bracket on line 2", "(;B[aa]\n\n])", 1, {"B[aa]\n\n]"}, {}, "Tag error on line 2"},
        {"stray brackets log each", "]](;B[aa])", 1, {"B[aa]"}, {},
         "Tag error on line 0Tag error on line 0Tag error on line 0"},
        {"unclosed value", "(;C[abc)", 1, {"C[abc"}, {}, ""},
        {"empty file", "", 0, {""}, {}, ""},
        {"text without games", "no games here\n", 0, {""}, {}, ""},
    };
    for (const ScanCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = write_file("scan.sgf", c.file);
        EXPECT_EQ(count_sgf_games(path), c.count);
        for (std::size_t i = 0; i < c.texts.size(); ++i) {
            EXPECT_EQ(read_sgf_game_text(path, static_cast<int>(i)), c.texts[i]) << "index " << i;
        }
        EXPECT_EQ(read_sgf_game_text(path, -1), "");
        testing::internal::CaptureStderr();
        const std::vector<std::string> split = split_sgf_games(path);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.log);
        EXPECT_EQ(split, c.split);
    }
}

TEST(SgfCollection, UnreadablePathsFailWithTheOpeningError) {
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

// A collection made of the sample games: the reader and the splitter find every game, and
// the splitter's texts equal the reader's plus the closing parenthesis.  The counter finds
// them all only in the ASCII files: it skips the byte after a run of UTF-8 bytes, and the
// triple-ko record writes "(5段)" in a player's name, whose ")" is skipped that way.
TEST(SgfCollection, CollectionOfRealGames) {
    std::string collection;
    std::string ascii_collection;
    std::vector<std::string> originals;
    int ascii_games = 0;
    for (const std::string& game : records_test::sample_games()) {
        originals.push_back(records_test::read_file(game));
        collection += originals.back() + "\n";
        const bool ascii = std::all_of(originals.back().begin(), originals.back().end(),
                                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
        if (ascii) {
            ascii_collection += originals.back();
            ++ascii_games;
        }
        if (game.find("triple_ko") != std::string::npos) {
            EXPECT_EQ(count_sgf_games(game), 0);
        }
    }
    ASSERT_GE(originals.size(), 5u);
    ASSERT_GE(ascii_games, 2);
    EXPECT_EQ(count_sgf_games(write_file("ascii.sgf", ascii_collection)), ascii_games);

    const std::string path = write_file("collection.sgf", collection);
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
