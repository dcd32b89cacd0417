// The genetic tuner: genes, their effect on the playout tables, the position files it reads,
// the evolution's log and files, and the position selection that writes those files.

#include "tools/genetic_tuner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>


#include "evaluation/matcher.h"
#include "records/sgf_node.h"
#include "rules/random.h"
#include "tests/support/fresh_folder.h"

namespace {

class GeneDir : public fixture::InFreshFolder {
protected:
    GeneDir() : InFreshFolder("genetic") {}
    void SetUp() override {
        InFreshFolder::SetUp();
        Rng::get_global().seed(4242);
    }
    void TearDown() override {
        // The tuner leaves its last candidate installed; later tests play the built-in policy.
        tuning_parameters = {1.0f};
        Matcher::install(new Matcher());
        InFreshFolder::TearDown();
    }
    static void write(const std::string& name, const std::string& text) {
        std::ofstream(name, std::ios::binary) << text;
    }
    static std::string read(const std::string& name) {
        std::ifstream in(name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // The names in a folder, "." and ".." left out, in order.
    static std::vector<std::string> files_in(const std::string& folder) {
        std::vector<std::string> out;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            out.push_back(entry.path().filename().string());
        }
        std::sort(out.begin(), out.end());
        return out;
    }
    // The names in the working folder that start with prefix, in order.
    static std::vector<std::string> files_starting(const std::string& prefix) {
        std::vector<std::string> out;
        for (const std::string& name : files_in(".")) {
            if (name.compare(0, prefix.size(), prefix) == 0) out.push_back(name);
        }
        return out;
    }
};

// A 19x19 game of the given number of moves on points two apart, so nothing is ever captured.
std::string spread_game(int moves) {
    std::string text = "(;GM[1]SZ[19]";
    for (int i = 0; i < moves; i++) {
        const char x = static_cast<char>('a' + 2 * (i % 10));
        const char y = static_cast<char>('a' + 2 * (i / 10));
        text += std::string(i % 2 ? ";W[" : ";B[") + x + y + "]";
    }
    return text + ")\n";
}

TEST(GeneticGenes, DrawsAndFileNames) {
    EXPECT_FLOAT_EQ(GeneticTuner::gene_from_draw(0), 0.1f);
    EXPECT_EQ(GeneticTuner::gene_from_draw(10000), 1.0f);
    EXPECT_NEAR(GeneticTuner::gene_from_draw(19999), 9.9977f, 1e-3f);
    EXPECT_EQ(GeneticTuner::matcher_file_name(0.25f), "matcher_0.25.txt");
    EXPECT_EQ(GeneticTuner::matcher_file_name(0.1f), "matcher_0.100000001.txt");
    EXPECT_EQ(GeneticTuner::matcher_file_name(1e-5f), "matcher_9.99999975e-06.txt");
}

// The class of a 3x3 code for the genes, written out point by point.
int reference_class(int code) {
    int colour[8];
    for (int k = 0; k < 8; k++) colour[k] = (code >> (14 - 2 * k)) & 3;
    int own = 0, opponent = 0, off = 0;
    for (int c : colour) {
        if (c == 0) own++;
        if (c == 1) opponent++;
        if (c == 3) off++;
    }
    // v-W (field 1) bit 19, v-1 (field 3) bit 18, v+1 (field 4) bit 17, v+W (field 6) bit 16.
    bool own_atari = false, opponent_atari = false;
    const int fields[4] = {1, 3, 4, 6};
    const int bits[4] = {19, 18, 17, 16};
    for (int j = 0; j < 4; j++) {
        if ((code >> bits[j]) & 1) {
            if (colour[fields[j]] == 0) own_atari = true;
            if (colour[fields[j]] == 1) opponent_atari = true;
        }
    }
    const int edge = off == 0 ? 0 : (off <= 4 ? 1 : 2);
    int local = -1;
    if (own_atari && opponent_atari) {
        local = own >= opponent ? 18 : 19;
    } else if (own_atari && opponent == 0) {
        local = own == 1 ? 14 : 15;
    } else if (own_atari) {
        local = own >= opponent ? 16 : 17;
    } else if (opponent_atari && own == 0) {
        local = opponent == 1 ? 10 : 11;
    } else if (opponent_atari) {
        local = own >= opponent ? 12 : 13;
    } else if (own == 0 && opponent == 0) {
        local = 0;
    } else if (opponent == 0) {
        local = own >= 3 ? 3 : own;
    } else if (own == 0) {
        local = opponent >= 3 ? 6 : 3 + opponent;
    } else if (own > opponent) {
        local = 7;
    } else if (own == opponent) {
        local = 8;
    } else {
        local = 9;
    }
    return 20 * edge + local;
}

TEST(GeneticGenes, EachGeneScalesItsClassOfTableEntries) {
    const Matcher builtin;
    std::vector<float> genes(GeneticTuner::GENES);
    for (int g = 0; g < GeneticTuner::GENES; g++) genes[g] = 0.1f + 0.15f * g;
    const std::vector<float> saved = tuning_parameters;
    tuning_parameters = genes;
    const Matcher tuned;
    tuning_parameters = saved;
    int mismatches = 0;
    std::vector<int> seen(GeneticTuner::GENES, 0);
    for (int code = 0; code < Matcher::CODE_COUNT; code++) {
        const int c = reference_class(code);
        seen[c]++;
        const std::uint16_t expected =
            Matcher::table_value(builtin.weights[0][code] / 256.0f * genes[c]);
        mismatches += tuned.weights[0][code] != expected;
        mismatches += tuned.weights[1][code] != tuned.weights[0][Matcher::colour_swap(code)];
    }
    EXPECT_EQ(mismatches, 0);
    for (int g = 0; g < GeneticTuner::GENES; g++) EXPECT_GT(seen[g], 0) << "class " << g;
}

TEST_F(GeneDir, PoolsComeFromTheNumberedFilesAndEmptyPoolsAreRefused) {
    testing::internal::CaptureStderr();
    EXPECT_FALSE(GeneticTuner().genetune());
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Loaded 0 winning, 0 losing positions, 0 drawn\n"
              "No position to tune on in the win, loss and draw folders\n");

    for (const char* folder : {"win", "loss", "draw"}) {
        ASSERT_TRUE(std::filesystem::create_directory(folder));
    }
    write("win/1.sgf", "(;GM[1]SZ[9];B[ee];W[cc];B[gg])");
    write("win/3.sgf", "(;GM[1]SZ[9];B[ee])");                // after a gap
    write("win/7001.sgf", "(;GM[1]SZ[9];B[ee])");             // any number is read
    write("loss/2.sgf", "(;GM[1]SZ[9];B[ee];W[dd])");
    write("loss/4.sgf", "(;GM[3];B[ee])");                    // not Go
    write("loss/5.sgf", "(;GM[1]SZ[9];B[ee];W[ee])");         // occupied point
    write("draw/1.sgf", "(;GM[1]SZ[9])");                     // no moves
#ifndef _WIN32
    write("win\\2.sgf", "(;GM[1]SZ[9];B[ee])");  // a name with a backslash is no folder's file
#endif
    GeneticTuner tuner;
    testing::internal::CaptureStderr();
    tuner.load_pools();
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Loaded 3 winning, 1 losing positions, 0 drawn\n");
    ASSERT_EQ(tuner.win_pool.size(), 3u);
    // The last position of the main line: three stones, White to move.
    const Position& first = tuner.win_pool[0];
    EXPECT_EQ(first.board_size, 9);
    EXPECT_EQ(first.to_move, WHITE);
    EXPECT_EQ(first.get_square(first.xy_to_vertex(6, 2)), BLACK);
    EXPECT_EQ(tuner.loss_pool[0].to_move, BLACK);
}

// genesplit names a file by its game's number in the collection, so the numbers of a large
// collection lie far above the count of files: every numbered file is read, the lowest numbers
// first up to the cap, and the log says how many the cap left out.
TEST_F(GeneDir, EveryNumberedFileIsReadUpToTheCap) {
    for (const char* folder : {"win", "loss"}) {
        ASSERT_TRUE(std::filesystem::create_directory(folder));
    }
    write("win/7002.sgf", "(;GM[1]SZ[9];B[ee])");
    write("loss/7003.sgf", "(;GM[1]SZ[9];B[ee];W[cc])");
    GeneticTuner only_high;
    testing::internal::CaptureStderr();
    only_high.load_pools();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Loaded 1 winning, 1 losing positions, 0 drawn\n");

    // One stone more in each file, by number; names genesplit does not write are not read.
    const std::string moves[] = {";B[aa]", ";W[ba]", ";B[ca]", ";W[da]"};
    const char* numbers[] = {"123456", "40", "5", "1000"};
    for (int i = 0; i < 4; ++i) {
        std::string text = "(;GM[1]SZ[9]";
        for (int k = 0; k < 4 - i; ++k) text += moves[k];
        write(std::string("win/") + numbers[i] + ".sgf", text + ")");
    }
    for (const char* other : {"win/07.sgf", "win/8.sgf.part", "win/x.sgf", "win/9.SGF", "win/.sgf"}) {
        write(other, "(;GM[1]SZ[9];B[ee])");
    }
    GeneticTuner capped;
    testing::internal::CaptureStderr();
    capped.load_pools(3);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Left out 2 files of win, beyond the first 3 by number\n"
              "Loaded 3 winning, 1 losing positions, 0 drawn\n");
    ASSERT_EQ(capped.win_pool.size(), 3u);
    EXPECT_EQ(capped.win_pool[0].move_number, 2u);  // 5.sgf
    EXPECT_EQ(capped.win_pool[1].move_number, 3u);  // 40.sgf
    EXPECT_EQ(capped.win_pool[2].move_number, 1u);  // 1000.sgf
}

TEST_F(GeneDir, EvolutionLogsAndWritesEachNewBest) {
    // Open 9x9 positions whose playouts are far from certain.
    ASSERT_TRUE(std::filesystem::create_directory("win"));
    ASSERT_TRUE(std::filesystem::create_directory("loss"));
    write("win/1.sgf", "(;GM[1]SZ[9]KM[0.5];B[ee];W[cc])");
    write("loss/1.sgf", "(;GM[1]SZ[9]KM[0.5];B[ee];W[cc];B[gc])");
    GeneticTuner tuner;
    testing::internal::CaptureStderr();
    tuner.load_pools();
#ifdef NORVU_SANITIZED
    const int generations = 6;
#else
    const int generations = 30;
#endif
    tuner.evolve(6, generations, true);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(log.find("Loaded 1 winning, 1 losing positions, 0 drawn\nStarting MSE: "), 0u) << log;
    EXPECT_NE(log.find("Filling pool of 6 entries...done\nGetting pool errors...\nMSE: "),
              std::string::npos);
    EXPECT_NE(log.find(" Pool 5\nE:   0 OMSE: "), std::string::npos) << log;
    EXPECT_NE(log.find("New generation : 1\n"), std::string::npos);
    // The slot of a new best logs ELITE with the three errors equal.
    EXPECT_NE(log.find(" ELITE\n"), std::string::npos);

    const std::vector<std::string> files = files_starting("matcher_");
    ASSERT_FALSE(files.empty()) << log;
    for (const std::string& name : files) {
        std::istringstream in(read(name));
        int genes = 0;
        for (float g; in >> g; genes++) {
            EXPECT_GE(g, 0.0999f);
            EXPECT_LT(g, 10.0f);
        }
        EXPECT_EQ(genes, GeneticTuner::GENES) << name;
        // The name carries the error that a BMSE column reached.
        const std::string error = name.substr(8, name.size() - 12);
        char column[64];
        std::snprintf(column, sizeof column, "BMSE: %f", std::stof(error));
        EXPECT_NE(log.find(column), std::string::npos) << name;
    }
    EXPECT_EQ(tuning_parameters.size(), 60u);
}

TEST_F(GeneDir, SplitWalksBackSevenMovesAndNamesFilesByGame) {
    // Game 1: 15 moves, no search.  Game 2: no decision, three searches down to the start.
    // Game 3: too sure, then won.  Game 4: exactly 0.5 goes on, then lost.  Game 5: undecided.
    // Game 6: fails to load.
    write("games.sgf", spread_game(15) + spread_game(30) + spread_game(30) + spread_game(30) +
                           spread_game(30) + "(;GM[1]SZ[9];B[ee];W[ee];B[aa])\n");
    std::vector<float> script = {0.95f, 0.95f, 0.95f, 0.95f, 0.7f, 0.5f, 0.2f, 0.4f};
    std::vector<int> searched;
    std::size_t next = 0;
    testing::internal::CaptureStderr();
    // The loss folder exists already, win and draw are made.
    ASSERT_TRUE(std::filesystem::create_directory("loss"));
    GeneticTuner().genesplit("games.sgf", [&](Game& game) {
        EXPECT_EQ(game.history.size(), game.move_number + 1);
        searched.push_back(static_cast<int>(game.move_number));
        return next < script.size() ? script[next++] : 0.0f;
    });
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(searched, (std::vector<int>{14, 7, 0, 14, 7, 14, 7, 14}));
    EXPECT_EQ(log.find("Total games in file: 6\nGENETIC moving to next game\nScore: 0.950000\n"), 0u)
        << log;
    EXPECT_NE(log.find("Score: 0.700000\nDumping WIN\nGENETIC moving to next game\n"),
              std::string::npos);
    EXPECT_NE(log.find("Score: 0.500000\nScore: 0.200000\nDumping LOSS\n"), std::string::npos);
    EXPECT_NE(log.find("Score: 0.400000\nSkipping\n"), std::string::npos);
    EXPECT_NE(log.find("Game 6 not loaded: Illegal move\nGENETIC moving to next game\n"),
              std::string::npos)
        << log;

    // The files lie in the folders; nothing else is written.
    EXPECT_EQ(files_in("win"), (std::vector<std::string>{"3.sgf"}));
    EXPECT_EQ(files_in("loss"), (std::vector<std::string>{"4.sgf"}));
    EXPECT_EQ(files_in("draw"), (std::vector<std::string>{}));
    EXPECT_EQ(files_in("."), (std::vector<std::string>{"draw", "games.sgf", "loss", "win"}));
    // The file ends with the searched position: the game up to move 7.
    SgfNode root;
    root.load_from_file(GeneticTuner::position_file_name("win", 3), 0);
    EXPECT_EQ(root.mainline_move_count(), 7);
}

// The fields of a history entry that a record decides; "" when they agree.
std::string entry_difference(const SuperkoPosition& a, const SuperkoPosition& b) {
    if (!std::equal(a.squares, a.squares + a.num_vertices, b.squares)) return "squares";
    if (a.to_move != b.to_move || a.hash != b.hash || a.ko_hash != b.ko_hash) return "side or hash";
    if (a.komi != b.komi || a.handicap != b.handicap || a.passes != b.passes) return "komi or passes";
    if (a.move_number != b.move_number || a.last_move != b.last_move) return "moves";
    return "";
}

// genesplit reads the whole main line, as "loadsgf" does, and the file it writes replays to the
// game it read, entry by entry, up to the searched position: setup, PL alone, two moves of one
// colour, a pass and a komi below the root included.
TEST_F(GeneDir, SplitReadsTheWholeMainLineAndWritesItBack) {
    std::string edited =
        "(;GM[1]SZ[19]AB[jj];W[pd];B[dp];W[pq];AB[aa]AW[ba]AE[jj];W[dd];PL[W];W[qk];B[nc];B[pf];W[];"
        "W[pb];B[qc];KM[0.5];W[kc]";
    for (int i = 0; i < 23; ++i) {
        edited += std::string(i % 2 ? ";W[" : ";B[") + static_cast<char>('a' + i % 19) + (i < 19 ? "s" : "r") + "]";
    }
    edited += ")\n";
    std::string comments = "(;GM[1]SZ[19]";
    for (int i = 0; i < 1000; ++i) comments += ";C[note]";
    comments += spread_game(30).substr(std::string("(;GM[1]SZ[19]").size());
    write("games.sgf", edited + comments);

    std::vector<int> searched;
    testing::internal::CaptureStderr();
    std::string failure;
    EXPECT_TRUE(GeneticTuner().genesplit("games.sgf", [&](Game& game) {
        searched.push_back(static_cast<int>(game.move_number));
        return searched.size() == 1 ? 0.7f : searched.size() == 2 ? 0.95f : 0.2f;
    }, &failure));
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(searched, (std::vector<int>{19, 14, 7})) << log;
    EXPECT_EQ(failure, "");
    EXPECT_EQ(files_in("win"), (std::vector<std::string>{"1.sgf"}));
    EXPECT_EQ(files_in("loss"), (std::vector<std::string>{"2.sgf"}));

    SgfNode source;
    source.load_from_string(edited.substr(2));
    const Game game = game_from_sgf(&source, -1);
    SgfNode written;
    written.load_from_string(read("win/1.sgf").substr(2));
    const Game back = game_from_sgf(&written, -1);
    ASSERT_EQ(back.history.size(), 20u);
    for (std::size_t k = 0; k < back.history.size(); ++k) {
        EXPECT_EQ(entry_difference(back.history[k], game.history[k]), "") << k;
    }
}

// A split that writes nothing fails with the reason and leaves no folder behind; one that
// cannot write a file fails with the file and the system's reason, and the files written
// before it stay.
TEST_F(GeneDir, SplitFailsWhenItWritesNothingOrCannotWrite) {
    write("short.sgf", spread_game(15) + spread_game(10));
    write("undecided.sgf", spread_game(30));
    struct Case {
        const char* collection;
        const char* failure;
    };
    for (const Case& c : {Case{"short.sgf", "No game to split in the collection: short.sgf"},
                          Case{"undecided.sgf", "No searched position of the collection was clearly won or lost: undecided.sgf"}}) {
        std::string failure;
        testing::internal::CaptureStderr();
        EXPECT_FALSE(GeneticTuner().genesplit(c.collection, [](Game&) { return 0.5f; }, &failure));
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(failure, c.failure);
        EXPECT_NE(log.find(failure.substr(0, failure.find(':')) + "\n"), std::string::npos) << log;
        EXPECT_EQ(files_in("."), (std::vector<std::string>{"short.sgf", "undecided.sgf"}));
    }

    // Game 2's file cannot take its place: the split stops there, game 1's file is whole.
    write("three.sgf", spread_game(30) + spread_game(30) + spread_game(30));
    ASSERT_TRUE(std::filesystem::create_directories("win/2.sgf"));
    int searches = 0;
    std::string failure;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(GeneticTuner().genesplit("three.sgf", [&](Game&) { return ++searches, 0.7f; }, &failure));
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(failure, "Cannot write " + GeneticTuner::position_file_name("win", 2) + ": Is a directory");
    EXPECT_NE(log.find("Dumping WIN\nGENETIC moving to next game\nScore: 0.700000\n" + failure + "\n"),
              std::string::npos) << log;
    EXPECT_EQ(searches, 2);
    EXPECT_EQ(files_in("win"), (std::vector<std::string>{"1.sgf", "2.sgf"}));
    SgfNode root;
    root.load_from_file(GeneticTuner::position_file_name("win", 1), 0);
    EXPECT_EQ(root.mainline_move_count(), 14);
}

}  // namespace
