// "loadsgf" on records as people keep them: one small file per layout, each checked by the
// position it gives; the board after loading against an independent reader (@sabaki/sgf) on
// real records and editor files; and the memory a hostile record takes.

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "frontend/gtp.h"
#include "records/sgf_node.h"
#include "tests/records/records_test_util.h"

namespace {

using fixture::stones_of;

// The reply of one GTP line on the game.
std::string gtp(Game& game, const std::string& line) {
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    gtp_execute(game, line);
    testing::internal::GetCapturedStderr();
    return testing::internal::GetCapturedStdout();
}

Game fresh_game() {
    Game game;
    game.init(19);
    return game;
}

std::string repeated(const std::string& text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) {
        out += text;
    }
    return out;
}

struct LayoutCase {
    const char* name;
    std::string file;
    std::string moves;  // the "loadsgf" argument after the file name
    std::string reply;
    // The position after loading (when the reply is "= "):
    int size = 0;
    std::string black = "", white = "";
    int to_move = BLACK;
    float komi = 0.0f;
    int handicap = 0;
};

// Each test runs in a fresh folder of its own, where it writes its records.
class LoadSgf : public records_test::ScratchFiles {};

TEST_F(LoadSgf, EachLayoutLoadsAsItsPropertiesSay) {
    const std::vector<LayoutCase> cases = {
        {"editor layout", "(\n  ;GM[1]FF[4]SZ[9]KM[6.5]\n  ;B[ee]\n  ;W[cc]\n)\n", "", "= \n\n", 9,
         "e5", "c7", BLACK, 6.5f, 0},
        {"no SZ", "(;GM[1]FF[3]KM[5.5];B[pd];W[dp];B[tt])", "", "= \n\n", 19, "q16", "d4", WHITE,
         5.5f, 0},
        {"parenthesis in a comment", "(;SZ[9]C[:)];B[ee]C[(nice)];W[cc])", "", "= \n\n", 9, "e5",
         "c7", BLACK, 7.5f, 0},
        {"round name", "(;SZ[9]RO[Game 75 (Go on 1 win; replay of tied game))];B[ee];W[gg])", "",
         "= \n\n", 9, "e5", "g3", BLACK, 7.5f, 0},
        {"White first after an even setup", "(;SZ[9]AB[cc][gg]AW[gc][cg];W[ee];B[ce])", "",
         "= \n\n", 9, "c5 c7 g3", "c3 e5 g7", WHITE, 7.5f, 0},
        {"two moves of one colour", "(;SZ[9];B[ee];B[cc];W[gg])", "", "= \n\n", 9, "c7 e5", "g3",
         BLACK, 7.5f, 0},
        {"root move", "(;SZ[9]B[ee];W[cc])", "", "= \n\n", 9, "e5", "c7", BLACK, 7.5f, 0},
        {"setup below the root", "(;SZ[9];B[ee];W[cc];AE[cc]AB[gc]AW[cg];W[dd])", "", "= \n\n", 9,
         "e5 g7", "c3 d6", BLACK, 7.5f, 0},
        // Setup places stones over whatever stands there and captures nothing.
        {"setup over a stone", "(;SZ[9];B[ee];W[cc];AB[cc])", "", "= \n\n", 9, "c7 e5", "",
         WHITE, 7.5f, 0},
        {"setup without liberties", "(;SZ[5]AB[aa]AW[ab][ba])", "", "= \n\n", 5, "a5", "a4 b5",
         BLACK, 7.5f, 0},
        {"setup filling the board", "(;SZ[5]AB[aa:ee])", "", "= \n\n", 5,
         "a1 a2 a3 a4 a5 b1 b2 b3 b4 b5 c1 c2 c3 c4 c5 d1 d2 d3 d4 d5 e1 e2 e3 e4 e5", "", WHITE,
         7.5f, 0},
        // After a setup-only node without PL, the colour of the record's next move is to move.
        {"side to move after setup", "(;SZ[9]AB[cc][gg]AW[cg][gc];W[ee];B[dd])", " 1",
         "= \n\n", 9, "c7 g3", "c3 g7", WHITE, 7.5f, 0},
        {"side to move after setup below the root", "(;SZ[9];B[ee];AW[cc]AB[gg];C[x];B[dd])", " 2",
         "= \n\n", 9, "e5 g3", "c7", BLACK, 7.5f, 0},
        {"compressed list", "(;SZ[9]AB[aa:bb]AW[cc:cd]PL[W];W[ee])", "", "= \n\n", 9,
         "a8 a9 b8 b9", "c6 c7 e5", BLACK, 7.5f, 0},
        {"PL", "(;SZ[9]AB[ee]PL[B])", "", "= \n\n", 9, "e5", "", BLACK, 7.5f, 0},
        {"HA", "(;SZ[9]HA[2]KM[0.5]AB[cc][gg];W[ee])", "", "= \n\n", 9, "c7 g3", "e5", BLACK, 0.5f,
         2},
        {"bad side variation", "(;SZ[9];B[ee](;W[cc])(;W[ee]))", "", "= \n\n", 9, "e5", "c7",
         BLACK, 7.5f, 0},
        {"bad move beyond the moves asked for", "(;SZ[9];B[ee];W[cc];B[cc])", " 3", "= \n\n", 9,
         "e5", "c7", BLACK, 7.5f, 0},
        {"KM[1e999]", "(;SZ[9]KM[1e999];B[ee])", "", "= \n\n", 9, "e5", "", WHITE, 0.0f, 0},
        {"old long names", "(;GaMe[1]SiZe[9]KoMi[3.5];Black[ee];White[cc]Comment[ok])", "",
         "= \n\n", 9, "e5", "c7", BLACK, 3.5f, 0},
        // Failures leave the game as it was.
        {"bad main line", "(;SZ[9];B[ee];W[cc];B[cc])", "", "? Illegal move\n\n"},
        {"text file", "no game (here)\n", "", "? cannot load file\n\n"},
        {"empty file", "", "", "? cannot load file\n\n"},
        {"not Go", "(;GM[2];B[ee])", "", "? SGF Game is not a Go game\n\n"},
        {"board too large", "(;SZ[26])", "", "? Board size not supported.\n\n"},
        {"point off the board", "(;SZ[9];B[zz])", "", "? Illegal SGF move\n\n"},
        // More moves than a game holds (ten per point), passes or setup stones alike.
        {"longer than a game", "(;SZ[2]" + repeated(";B[tt]", 41) + ")", "",
         "? SGF game tree too large\n\n"},
        {"setup longer than a game", "(;SZ[2]" + repeated(";AB[aa:bb];AE[aa:bb]", 21) + ")", "",
         "? SGF game tree too large\n\n"},
        // Without a move number, the whole main line, however many nodes it has.
        {"long main line", "(;SZ[19];B[dd]" + repeated(";W[tt];B[tt]", 599) + ";W[tt];B[pp])",
         "", "= \n\n", 19, "d16 q4", "", WHITE, 7.5f, 0},
        {"comment nodes first", "(;SZ[9]" + repeated(";C[note]", 995) +
         ";B[ee];W[cc];B[gg];W[gc];B[cg])", "", "= \n\n", 9, "c3 e5 g3", "c7 g7", WHITE, 7.5f, 0},
        {"comment nodes first, cut short", "(;SZ[9]" + repeated(";C[note]", 995) +
         ";B[ee];W[cc];B[gg];W[gc];B[cg])", " 5", "= \n\n", 9, "e5 g3", "c7 g7", BLACK, 7.5f, 0},
        {"long game cut short", "(;SZ[2]" + repeated(";B[tt]", 41) + ")", " 41", "= \n\n", 2, "",
         "", BLACK, 7.5f, 0},
        // "loadsgf FILE N" is the position before move N, with N's colour to move: N counts the
        // nodes that hold a move, and every setup before the move is placed.
        {"before move 1", "(;SZ[9];B[ee];W[cc];B[gg];W[cg])", " 1", "= \n\n", 9, "", "", BLACK,
         7.5f, 0},
        {"before move 2", "(;SZ[9];B[ee];W[cc];B[gg];W[cg])", " 2", "= \n\n", 9, "e5", "", WHITE,
         7.5f, 0},
        {"before the last move", "(;SZ[9];B[ee];W[cc];B[gg];W[cg])", " 4", "= \n\n", 9, "e5 g3",
         "c7", WHITE, 7.5f, 0},
        {"past the last move", "(;SZ[9];B[ee];W[cc];B[gg];W[cg])", " 5", "= \n\n", 9, "e5 g3",
         "c3 c7", BLACK, 7.5f, 0},
        {"move 0", "(;SZ[9];B[ee];W[cc];B[gg];W[cg])", " 0", "= \n\n", 9, "e5 g3", "c3 c7", BLACK,
         7.5f, 0},
        {"a negative number", "(;SZ[9];B[ee];W[cc])", " -3", "= \n\n", 9, "e5", "c7", BLACK, 7.5f,
         0},
        {"comment nodes are no moves", "(;SZ[9];C[a];C[b];C[c];B[ee];W[cc];B[gg])", " 2", "= \n\n",
         9, "e5", "", WHITE, 7.5f, 0},
        {"the root's move is move 1", "(;SZ[9]B[ee];W[cc])", " 1", "= \n\n", 9, "", "", BLACK,
         7.5f, 0},
        {"after the root's move", "(;SZ[9]B[ee];W[cc])", " 2", "= \n\n", 9, "e5", "", WHITE, 7.5f,
         0},
        {"setup nodes are no moves", "(;SZ[9];B[ee];AB[cc];AW[gg];W[gc])", " 2", "= \n\n", 9,
         "c7 e5", "g3", WHITE, 7.5f, 0},
        {"the setup of the move's own node", "(;SZ[9];B[ee];AW[cc]B[gg])", " 2", "= \n\n", 9, "e5",
         "c7", BLACK, 7.5f, 0},
        {"PL before the move, the move's colour wins", "(;SZ[9];B[ee];PL[B];W[gg])", " 2",
         "= \n\n", 9, "e5", "", WHITE, 7.5f, 0},
        {"two moves of one colour", "(;SZ[9];B[ee];B[cc];W[gg])", " 2", "= \n\n", 9, "e5", "",
         BLACK, 7.5f, 0},
        {"a handicap game before White's first move", "(;SZ[9]HA[2]KM[0.5]AB[cc][gg];W[ee])", " 1",
         "= \n\n", 9, "c7 g3", "", WHITE, 0.5f, 2},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = write_file("layout.sgf", c.file);
        Game game = fresh_game();
        ASSERT_EQ(gtp(game, "komi 3.5"), "= \n\n");
        ASSERT_EQ(gtp(game, "time_settings 600 30 5"), "= \n\n");
        ASSERT_EQ(gtp(game, "play b d4"), "= \n\n");
        const Game before = game;
        EXPECT_EQ(gtp(game, "loadsgf " + path + c.moves), c.reply);
        if (c.reply != "= \n\n") {
            EXPECT_EQ(records_test::position_difference(game, before), "");
            EXPECT_EQ(game.history.size(), before.history.size());
            EXPECT_EQ(game.clock.main_time, before.clock.main_time);
            EXPECT_EQ(game.clock.byo_time, before.clock.byo_time);
            continue;
        }
        EXPECT_EQ(game.board_size, c.size);
        EXPECT_EQ(stones_of(game, BLACK), c.black);
        EXPECT_EQ(stones_of(game, WHITE), c.white);
        EXPECT_EQ(game.to_move, c.to_move);
        EXPECT_FLOAT_EQ(game.komi, c.komi);
        EXPECT_EQ(game.handicap, c.handicap);
        // The hashes are those of the stones and the side to move, as a recomputation gives.
        SuperkoPosition recomputed = game;
        EXPECT_EQ(recomputed.compute_ko_hash(), game.ko_hash);
        if (game.passes == 0) {
            EXPECT_EQ(recomputed.compute_hash(), game.hash);
        }
        EXPECT_EQ(game.hash_history.back(), game.hash);
        EXPECT_EQ(records_test::entry_difference(game), "");
        EXPECT_EQ(game.history.size(), game.move_number + 1);
    }
}

// Undo takes back a setup node below the root as one step, and redo brings it back.
TEST_F(LoadSgf, UndoTakesBackASetupNodeAtOnce) {
    const std::string path = write_file("setup.sgf", "(;SZ[9];B[ee];W[cc];AE[cc]AB[aa][gg]AW[ab];B[dd])");
    Game game = fresh_game();
    ASSERT_EQ(gtp(game, "loadsgf " + path), "= \n\n");
    EXPECT_EQ(game.move_number, 4u);
    EXPECT_EQ(gtp(game, "undo"), "= \n\n");
    EXPECT_EQ(stones_of(game, BLACK), "a9 e5 g3");
    EXPECT_EQ(stones_of(game, WHITE), "a8");
    EXPECT_EQ(game.to_move, BLACK);
    EXPECT_EQ(gtp(game, "undo"), "= \n\n");
    EXPECT_EQ(stones_of(game, BLACK), "e5");
    EXPECT_EQ(stones_of(game, WHITE), "c7");
    EXPECT_EQ(game.to_move, BLACK);
    EXPECT_EQ(game.hash_history.back(), game.hash);
    EXPECT_EQ(records_test::entry_difference(game), "");
    ASSERT_TRUE(game.forward_move());
    EXPECT_EQ(stones_of(game, BLACK), "a9 e5 g3");
    EXPECT_EQ(stones_of(game, WHITE), "a8");
}

// A record with HA and its AB stones scores as the same stones placed by "set_free_handicap".
TEST_F(LoadSgf, HandicapScoresAsFreeHandicapStones) {
    const std::string path = write_file("handicap.sgf", "(;GM[1]FF[4]SZ[19]HA[2]KM[0.5]AB[dp][pd];W[qp];B[dd])");
    Game loaded = fresh_game();
    ASSERT_EQ(gtp(loaded, "loadsgf " + path), "= \n\n");
    Game placed = fresh_game();
    ASSERT_EQ(gtp(placed, "komi 0.5"), "= \n\n");
    ASSERT_EQ(gtp(placed, "set_free_handicap d4 q16"), "= d4 q16\n\n");
    ASSERT_EQ(gtp(placed, "play w r4"), "= \n\n");
    ASSERT_EQ(gtp(placed, "play b d16"), "= \n\n");
    EXPECT_EQ(stones_of(loaded, BLACK), stones_of(placed, BLACK));
    EXPECT_EQ(stones_of(loaded, WHITE), stones_of(placed, WHITE));
    EXPECT_EQ(loaded.handicap, placed.handicap);
    EXPECT_EQ(loaded.to_move, placed.to_move);
    EXPECT_EQ(loaded.hash, placed.hash);
    EXPECT_EQ(loaded.area_score(loaded.komi + loaded.handicap),
              placed.area_score(placed.komi + placed.handicap));
}

// The board of a main line as @sabaki/sgf reads the file, played out here: setup puts and
// removes stones, a move captures the enemy strings it leaves without liberty, then its own.
struct SabakiBoard {
    int size = 19;
    std::vector<int> cells;
    int to_move = -1;  // known only after a move or PL

    int& at(int x, int y) { return cells[y * size + x]; }
    bool on(int x, int y) const { return x >= 0 && y >= 0 && x < size && y < size; }
    std::vector<std::pair<int, int>> group(int x, int y) {
        const int colour = at(x, y);
        std::vector<std::pair<int, int>> stones{{x, y}};
        std::vector<bool> seen(cells.size());
        seen[y * size + x] = true;
        for (std::size_t i = 0; i < stones.size(); ++i) {
            const int d[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
            for (const auto& step : d) {
                const int nx = stones[i].first + step[0], ny = stones[i].second + step[1];
                if (on(nx, ny) && !seen[ny * size + nx] && at(nx, ny) == colour) {
                    seen[ny * size + nx] = true;
                    stones.emplace_back(nx, ny);
                }
            }
        }
        return stones;
    }
    bool has_liberty(int x, int y) {
        for (const auto& [sx, sy] : group(x, y)) {
            const int d[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
            for (const auto& step : d) {
                if (on(sx + step[0], sy + step[1]) && at(sx + step[0], sy + step[1]) == EMPTY) {
                    return true;
                }
            }
        }
        return false;
    }
    void clear(int x, int y) {
        for (const auto& [sx, sy] : group(x, y)) {
            at(sx, sy) = EMPTY;
        }
    }
    void play(int colour, int x, int y) {
        at(x, y) = colour;
        const int d[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
        for (const auto& step : d) {
            const int nx = x + step[0], ny = y + step[1];
            if (on(nx, ny) && at(nx, ny) == !colour && !has_liberty(nx, ny)) {
                clear(nx, ny);
            }
        }
        if (!has_liberty(x, y)) {
            clear(x, y);
        }
    }
    // Column and row from the top of an SGF point, or false for a pass.
    bool point(const std::string& text, int& x, int& y) const {
        if (text.empty() || (size <= 19 && text == "tt")) {
            return false;
        }
        x = text[0] - 'a';
        y = size - 1 - (text[1] - 'a');
        return true;
    }
};

SabakiBoard sabaki_board(const std::string& output) {
    SabakiBoard board;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string word;
        words >> word;
        if (word == "size") {
            words >> board.size;
            board.cells.assign(board.size * board.size, EMPTY);
        }
        if (word != "node") {
            continue;
        }
        while (words >> word) {
            const std::string name = word.substr(0, word.find(':'));
            const std::string values = word.substr(word.find(':') + 1);
            std::vector<std::string> list;
            std::istringstream split(values);
            for (std::string v; std::getline(split, v, ',');) {
                list.push_back(v);
            }
            if (values.empty()) {
                list.push_back("");
            }
            int x = 0, y = 0;
            if (name == "PL") {
                board.to_move = values == "B" ? BLACK : WHITE;
            } else if (name == "B" || name == "W") {
                const int colour = name == "B" ? BLACK : WHITE;
                if (board.point(values, x, y)) {
                    board.play(colour, x, y);
                }
                board.to_move = !colour;
            } else {
                board.to_move = -1;  // setup stones hand on the turn in norvu's game model
                for (const std::string& v : list) {
                    if (board.point(v, x, y)) {
                        board.at(x, y) = name == "AE" ? EMPTY : name == "AB" ? BLACK : WHITE;
                    }
                }
            }
        }
    }
    return board;
}

// The board after "loadsgf" is the board of the main line as @sabaki/sgf reads the file:
// real professional records (old and new, with comments, variations and round names) and
// files in the layouts SGF editors write (no SZ, handicap, setup below the root, compressed
// lists, long FF[1] names, problems with PL).
TEST_F(LoadSgf, BoardAgreesWithAnIndependentReader) {
    std::string missing;
    const std::string node = records_test::node_with_packages(&missing);
    if (node.empty()) {
        GTEST_SKIP() << missing;
    }
    std::vector<std::string> records = records_test::sample_games();
    const std::string editors = std::string(NORVU_SOURCE_DIR) + "/tests/records/editors";
    for (const auto& entry : std::filesystem::directory_iterator(editors)) {
        if (entry.path().extension() == ".sgf") {
            records.push_back(entry.path().string());
        }
    }
    std::sort(records.begin(), records.end());
    ASSERT_GE(records.size(), 16u);
    bool saw_no_size = false, saw_white_setup = false, saw_handicap = false;
    for (const std::string& record : records) {
        SCOPED_TRACE(record);
        const std::string output = fixture::run_command(node + " '" NORVU_SOURCE_DIR "/tests/records/sabaki_read.js' '" +
                                                        record + "' nodes");
        ASSERT_NE(output.find("games 1\n"), std::string::npos) << output;
        SabakiBoard expected = sabaki_board(output);
        // The GTP file name is one word: load a copy at a plain scratch path.
        const std::string text = records_test::read_file(record);
        const std::string path = write_file("cross_check.sgf", text);
        Game game = fresh_game();
        ASSERT_EQ(gtp(game, "loadsgf " + path), "= \n\n");
        ASSERT_EQ(game.board_size, expected.size);
        for (int y = 0; y < expected.size; ++y) {
            for (int x = 0; x < expected.size; ++x) {
                ASSERT_EQ(game.squares[game.xy_to_vertex(x, y)], expected.at(x, y))
                    << game.move_to_text(game.xy_to_vertex(x, y));
            }
        }
        if (expected.to_move >= 0) {
            EXPECT_EQ(game.to_move, expected.to_move);
        }
        saw_no_size |= text.find("SZ[") == std::string::npos;
        saw_white_setup |= text.find("AW[") != std::string::npos;
        saw_handicap |= text.find("HA[") != std::string::npos;
    }
    EXPECT_TRUE(saw_no_size && saw_white_setup && saw_handicap);
}

// The peak resident memory of a child process that loads the file, less its peak before.
long loading_memory_kb(const std::string& path) {
    int pipe_fds[2];
    if (pipe(pipe_fds) != 0) {
        return -1;
    }
    const pid_t child = fork();
    if (child == 0) {
        close(pipe_fds[0]);
        auto peak_kb = [] {
            std::ifstream status("/proc/self/status");
            for (std::string line; std::getline(status, line);) {
                if (line.rfind("VmHWM:", 0) == 0) {
                    return std::stol(line.substr(6));
                }
            }
            return -1L;
        };
        const long before = peak_kb();
        try {
            load_sgf_game(path, 999);
        } catch (const SgfError&) {
        }
        const long grown = peak_kb() - before;
        ssize_t written = write(pipe_fds[1], &grown, sizeof grown);
        (void)written;
        _exit(0);
    }
    close(pipe_fds[1]);
    long grown = -1;
    if (read(pipe_fds[0], &grown, sizeof grown) != static_cast<ssize_t>(sizeof grown)) {
        grown = -1;
    }
    close(pipe_fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return grown;
}

// A record's memory grows no faster than its size: a 120 KB file of one long property name
// with 40,000 values, and one of many nodes with long names, stay within a few megabytes.
TEST_F(LoadSgf, MemoryInProportionToTheFile) {
    const std::string long_name(40000, 'C');
    std::string many_values = "(;SZ[9]" + long_name;
    for (int i = 0; i < 40000; ++i) {
        many_values += "[]";
    }
    many_values += ";B[ee])";
    std::string many_nodes = "(;SZ[9]";
    for (int i = 0; i < 500; ++i) {
        many_nodes += ";" + std::string(50, 'X') + "[a][b][c]";
    }
    many_nodes += ")";
    for (const std::string& text : {many_values, many_nodes}) {
        SCOPED_TRACE(text.size());
        const long grown = loading_memory_kb(write_file("memory.sgf", text));
        ASSERT_GE(grown, 0);
        // A limit far below what storing the name once per value takes (gigabytes), and well
        // above a proportional cost, so that allocator and sanitizer overheads do not matter.
        EXPECT_LT(grown, 64 * 1024) << grown << " kB";
    }
}

}  // namespace
