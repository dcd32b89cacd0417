// The SGF writer: exact layout, point texts, round trips through the reader, and an outside
// SGF parser reading what the writer writes.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "records/sgf_node.h"
#include "records/sgf_writer.h"
#include "rules/random.h"
#include "tests/records/records_test_util.h"

namespace {

Game new_game(int size, float komi = 7.5f) {
    Game game;
    game.init(size);
    game.komi = komi;
    game.history.front().komi = komi;
    return game;
}

// A game of legal random moves (no suicide, no simple-ko retake), passes mixed in, so that
// captures happen.  Deterministic for a seed.
Game random_game(int size, int moves, std::uint32_t seed, int handicap = 0) {
    Game game = new_game(size, 6.5f);
    if (handicap > 0) {
        EXPECT_TRUE(game.set_fixed_handicap(handicap));
    }
    Rng rng(seed);
    for (int i = 0; i < moves; ++i) {
        const std::vector<int> legal = game.legal_moves(game.to_move);
        int vertex = legal[rng.randint(static_cast<std::uint32_t>(legal.size()))];
        if (rng.randint(40) == 0) {
            vertex = PASS;
        }
        game.play_move(game.to_move, vertex);
    }
    return game;
}

std::string header(int size, const std::string& komi, const std::string& result) {
    return "(;GM[1]FF[4]RU[Chinese]SZ[" + std::to_string(size) + "]KM[" + komi +
           "]PB[Norvu 0.6.2]PW[Human]RE[" + result + "]";
}

// Each test runs in a fresh folder of its own, where it writes what it writes.
class SgfWriter : public records_test::ScratchFiles {};

TEST_F(SgfWriter, PointTexts) {
    Game g19 = new_game(19);
    Game g21 = new_game(21);
    Game g2 = new_game(2);
    EXPECT_EQ(move_to_sgf(g19, g19.xy_to_vertex(3, 3)), "dp");
    EXPECT_EQ(move_to_sgf(g19, g19.xy_to_vertex(0, 18)), "aa");
    EXPECT_EQ(move_to_sgf(g19, g19.xy_to_vertex(18, 0)), "ss");
    EXPECT_EQ(move_to_sgf(g19, PASS), "tt");
    EXPECT_EQ(move_to_sgf(g19, RESIGN), "tt");
    EXPECT_EQ(move_to_sgf(g19, -3), "error");
    EXPECT_EQ(move_to_sgf(g19, 21 * 21), "error");
    EXPECT_EQ(move_to_sgf(g21, PASS), "");
    EXPECT_EQ(move_to_sgf(g21, RESIGN), "");
    EXPECT_EQ(move_to_sgf(g21, g21.xy_to_vertex(20, 0)), "uu");
    EXPECT_EQ(move_to_sgf(g2, g2.xy_to_vertex(1, 0)), "bb");
    EXPECT_EQ(move_to_sgf(g2, 16), "error");
    // Every point of every size reads back as itself.
    for (int size = 2; size <= 25; ++size) {
        Game g = new_game(size);
        for (int x = 0; x < size; ++x) {
            for (int y = 0; y < size; ++y) {
                const int v = g.xy_to_vertex(x, y);
                ASSERT_EQ(sgf_point_to_vertex(move_to_sgf(g, v), size), v) << size << " " << x << " " << y;
            }
        }
        EXPECT_EQ(sgf_point_to_vertex(move_to_sgf(g, PASS), size), PASS) << size;
    }
}

TEST_F(SgfWriter, Layout) {
    EXPECT_EQ(sgf_from_game(new_game(19)), header(19, "7.5", "W+7.5") + "\n)");
    EXPECT_EQ(sgf_from_game(new_game(9, 0.0f)), header(9, "0", "0") + "\n)");
    EXPECT_EQ(sgf_from_game(new_game(9, -2.5f)), header(9, "-2.5", "B+2.5") + "\n)");

    Game handicap = new_game(19, 0.5f);
    ASSERT_TRUE(handicap.set_fixed_handicap(2));
    handicap.play_move(WHITE, handicap.xy_to_vertex(16, 2));
    const std::string text = sgf_from_game(handicap);
    EXPECT_EQ(text.substr(0, text.find('\n')).substr(text.find("HA[")), "HA[2]AB[dp][pd]");
    EXPECT_EQ(text.substr(text.find('\n')), "\n;W[qq])");

    // Ten moves to a line; passes and a resignation as "tt" here, as "" on larger boards.
    for (const int size : {19, 21}) {
        Game game = new_game(size);
        const std::string pass = size <= 19 ? "tt" : "";
        for (int i = 0; i < 11; ++i) {
            game.play_move(game.to_move, i == 9 ? PASS : game.xy_to_vertex(i, size - 1));
            if (i == 9) {
                const std::string ten = sgf_from_game(game);
                EXPECT_EQ(ten.substr(ten.size() - 2), "\n)");
                EXPECT_NE(ten.find(";B[ia];W[" + pass + "]\n)"), std::string::npos) << ten;
            }
        }
        game.play_move(game.to_move, RESIGN);
        const std::string twelve = sgf_from_game(game);
        EXPECT_NE(twelve.find("]\n;B[ka];W[" + pass + "])"), std::string::npos) << twelve;
    }

    // The colour comes from the side to move after each move: a stone leaves the other
    // colour to move, a pass is the side to move's whatever colour was asked for.
    Game twice = new_game(9);
    twice.play_move(BLACK, twice.xy_to_vertex(0, 0));
    twice.play_move(BLACK, twice.xy_to_vertex(1, 0));
    twice.play_move(BLACK, PASS);
    const std::string t = sgf_from_game(twice);
    EXPECT_EQ(t.substr(t.find('\n')), "\n;B[ai];B[bi];W[tt])");
}

// The start position's stones of both colours and the handicap are written, so the text
// read back is the same game: the same start, the same moves, the same score.
TEST_F(SgfWriter, StartStonesAndHandicapSurviveARoundTrip) {
    Game free_handicap = new_game(9);
    free_handicap.play_move(BLACK, free_handicap.xy_to_vertex(2, 2));
    free_handicap.play_move(BLACK, free_handicap.xy_to_vertex(6, 6));
    free_handicap.handicap = 2;  // as "set_free_handicap" places them
    free_handicap.play_move(WHITE, free_handicap.xy_to_vertex(4, 4));
    std::vector<Game> games = {free_handicap};
    for (const char* record : {"SZ[9]AB[cc][gg]AW[ee][ff];B[dd]", "SZ[9]HA[2]AB[cc][gg];W[ee]",
                               "SZ[13]KM[0.5]AW[aa:bb];B[gg];W[hh]"}) {
        SgfNode root;
        root.load_from_string(record);
        games.push_back(game_from_sgf(&root, -1));
    }
    EXPECT_EQ(games[2].handicap, 2);
    for (const Game& game : games) {
        const std::string text = sgf_from_game(game);
        SCOPED_TRACE(text);
        SgfNode root;
        ASSERT_NO_THROW(root.load_from_string(text.substr(2)));
        const Game back = game_from_sgf(&root, -1);
        ASSERT_EQ(back.history.size(), game.history.size());
        const SuperkoPosition& start = game.history.front();
        const SuperkoPosition& start_back = back.history.front();
        EXPECT_TRUE(std::equal(start.squares, start.squares + start.num_vertices, start_back.squares));
        EXPECT_EQ(start_back.to_move, start.to_move);
        EXPECT_EQ(start_back.ko_hash, start.ko_hash);
        EXPECT_EQ(back.ko_hash, game.ko_hash);
        EXPECT_EQ(back.hash, game.hash);
        EXPECT_EQ(back.handicap, game.handicap);
        EXPECT_EQ(back.area_score(back.komi + back.handicap), game.area_score(game.komi + game.handicap));
    }
    const std::string even = sgf_from_game(games[1]);
    EXPECT_NE(even.find("]AB[cc][gg]AW[ee][ff]\n;B[dd])"), std::string::npos) << even;
    EXPECT_EQ(even.find("HA["), std::string::npos);
}

TEST_F(SgfWriter, WriterDoesNotChangeTheGame) {
    Game game = random_game(9, 60, 7);
    const Game before = game;
    sgf_from_game(game);
    EXPECT_EQ(game.hash_history, before.hash_history);
    EXPECT_EQ(game.history.size(), before.history.size());
    EXPECT_EQ(game.move_number, before.move_number);
}

// The fields of a history entry that a record decides; "" when they agree, else the first
// that differs.
std::string step_difference(const SuperkoPosition& a, const SuperkoPosition& b) {
    if (a.board_size != b.board_size) return "size";
    if (!std::equal(a.squares, a.squares + a.num_vertices, b.squares)) return "squares";
    if (a.to_move != b.to_move) return "to_move";
    if (a.prisoners[BLACK] != b.prisoners[BLACK] || a.prisoners[WHITE] != b.prisoners[WHITE]) return "prisoners";
    if (a.hash != b.hash || a.ko_hash != b.ko_hash) return "hash";
    if (a.komi != b.komi) return "komi";
    if (a.handicap != b.handicap) return "handicap";
    // 0 and -1 both say there is no ko point (a new game, a move that made none).
    if (a.passes != b.passes || std::max(a.ko_point, 0) != std::max(b.ko_point, 0)) return "passes or ko";
    if (a.move_number != b.move_number || a.last_move != b.last_move || a.previous_move != b.previous_move) {
        return "moves";
    }
    return "";
}

// The game written, read back and compared with the game entry by entry: "" when every entry
// agrees, else where and what differs.  *text is the written text.
std::string round_trip_difference(const Game& game, std::string* text) {
    *text = sgf_from_game(game);
    std::string error;
    const Game back = records_test::replayed_game(text->substr(2), &error);
    if (!error.empty()) return "read back: " + error;
    if (back.history.size() != game.history.size()) {
        return "entries " + std::to_string(back.history.size()) + " for " + std::to_string(game.history.size());
    }
    for (std::size_t k = 0; k < game.history.size(); ++k) {
        if (const std::string d = step_difference(back.history[k], game.history[k]); !d.empty()) {
            return "entry " + std::to_string(k) + ": " + d;
        }
    }
    return "";
}

// A record read, written and read again is the same game step by step: setup nodes stay setup,
// each move keeps the colour that played it, PL alone and game information below the root
// survive.  The text shows how each is written.
TEST_F(SgfWriter, RecordsComeBackStepByStep) {
    struct Case {
        const char* name;
        const char* record;
        const char* written;  // a part of the written text
    };
    const Case cases[] = {
        {"setup after the root", "SZ[19];B[pd];W[dp];B[pq];W[nq];AB[aa];B[qk]", ";W[nq];AB[aa]PL[B];B[qk])"},
        {"setup removing and adding", "SZ[9];B[ee];W[cc];B[gg];AE[ee]AW[dd][ff];W[ee]",
         ";B[gg];AE[ee]AW[dd][ff]PL[W];W[ee])"},
        {"setup, PL and a move in one node", "SZ[9];B[ee];AW[cc]PL[W]W[gg];B[cg]", ";B[ee];AW[cc]PL[W];W[gg];B[cg])"},
        {"setup changing nothing", "SZ[9];B[ee];AB[ee];W[cc]", ";B[ee];AE[aa]PL[W];W[cc])"},
        {"PL alone", "SZ[9];B[ee];PL[B];B[cc];W[gg];PL[W];PL[B]", ";B[ee];PL[B];B[cc];W[gg])"},
        {"two moves of one colour", "SZ[9];B[ee];B[cc];W[gg];W[gc]", ";B[ee];B[cc];W[gg];W[gc])"},
        {"passes of one colour", "SZ[9];B[ee];B[];W[cc];B[];B[]", ";B[ee];PL[B];B[tt];W[cc];B[tt];PL[B];B[tt])"},
        {"root handicap", "SZ[19]HA[3]AB[dp][pd][dd];W[pp];B[qq];W[dj]", "HA[3]AB[dp][dd][pd]\n;W[pp]"},
        {"root handicap, no move", "SZ[9]HA[2]AB[cc][gg]", "HA[2]AB[cc][gg]\n)"},
        {"root stones, White to move, no move", "SZ[9]AB[cc]AW[gg]PL[W]", "AB[cc]AW[gg]PL[W]\n)"},
        {"root stones, the first move not the side to move", "SZ[9]AB[cc]PL[B];W[ee]", "AB[cc]PL[B]\n;W[ee])"},
        {"White first on an empty board", "SZ[9]PL[W];W[ee];B[cc]", "PL[W]\n;W[ee];B[cc])"},
        {"passes beyond four", "SZ[9];B[ee];W[];B[];W[];B[];W[];B[cc];W[tt]", ";W[tt];B[cc];W[tt])"},
        {"passes on 21x21", "SZ[21];B[kk];W[];B[jj]", ";B[kk];W[];B[jj])"},
        {"suicide", "SZ[9]AB[ba][ab];W[aa];B[cc]", "AB[ab][ba]\n;W[aa];B[cc])"},
        {"komi and handicap below the root", "SZ[9]KM[6.5];B[ee]KM[0.5];W[cc];HA[2]KM[3];B[gg]",
         "KM[0.5]PB[Norvu 0.6.2]"},
        {"komi below the root, in a node of its own", "SZ[9]KM[6.5];B[ee];W[cc];HA[2]KM[3];B[gg]",
         ";B[ee];W[cc];KM[3]HA[2];B[gg])"},
        {"ko", "SZ[9]AW[ba][ab][bc][cb]AB[ca][db][cc];B[bb];W[ee]", "\n;B[bb];W[ee])"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        const Game game = records_test::replayed_game(c.record, &error);
        ASSERT_EQ(error, "");
        std::string text;
        EXPECT_EQ(round_trip_difference(game, &text), "") << text;
        EXPECT_NE(text.find(c.written), std::string::npos) << text;
    }

    // A game made through "play": passes of the colour not to move and two stones of one
    // colour.  Its history keeps the side to move before each pass, so a pass is written as
    // that side's, then PL gives the turn the game has after it.
    Game game = new_game(9);
    game.play_move(BLACK, game.xy_to_vertex(4, 4));
    game.play_pass_of(WHITE);
    game.play_pass_of(WHITE);
    game.play_move(BLACK, game.xy_to_vertex(2, 2));
    game.play_move(BLACK, game.xy_to_vertex(6, 6));
    std::string text;
    EXPECT_EQ(round_trip_difference(game, &text), "") << text;
    EXPECT_NE(text.find(";B[ee];W[tt];B[tt];PL[B];B[cg];B[gc])"), std::string::npos) << text;
}

// Real records and the layouts of SGF editors (handicap, setup below the root, problems with
// PL, variations) come back step by step along their main lines.
TEST_F(SgfWriter, SampleRecordsComeBackStepByStep) {
    std::vector<std::string> paths = records_test::sample_games();
    for (const auto& entry : std::filesystem::directory_iterator(NORVU_SOURCE_DIR "/tests/records/editors")) {
        if (entry.path().extension() == ".sgf") {
            paths.push_back(entry.path().string());
        }
    }
    ASSERT_GE(paths.size(), 16u);
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        Game game;
        ASSERT_NO_THROW(game = load_sgf_game(path, -1));
        std::string text;
        EXPECT_EQ(round_trip_difference(game, &text), "") << text;
    }
}

// A drawn result is RE[0]: a board split evenly between two living walls, komi 0.
TEST_F(SgfWriter, ADrawIsWrittenAsZero) {
    std::string error;
    const Game game = records_test::replayed_game("SZ[9]KM[0]AB[da:di]AW[fa:fi];B[];W[]", &error);
    ASSERT_EQ(error, "");
    std::string text;
    EXPECT_EQ(round_trip_difference(game, &text), "");
    EXPECT_EQ(text, header(9, "0", "0") + "AB[di][dh][dg][df][de][dd][dc][db][da]AW[fi][fh][fg][ff][fe][fd][fc][fb][fa]"
                                          "\n;B[tt];W[tt])");
}

// Seeded random records of moves of either colour, passes, setup nodes, PL-only nodes and komi
// changes: each comes back entry by entry.
TEST_F(SgfWriter, RandomRecordsComeBackStepByStep) {
    int setups = 0;
    for (const int size : {5, 9, 19}) {
        for (std::uint32_t seed = 1; seed <= 20; ++seed) {
            SCOPED_TRACE(std::to_string(size) + " seed " + std::to_string(seed));
            Rng rng(seed);
            SgfNode root;
            root.properties["SZ"] = {std::to_string(size)};
            SgfNode* leaf = &root;
            auto point = [&] {
                const char x = static_cast<char>('a' + rng.randint(size));
                const char y = static_cast<char>('a' + rng.randint(size));
                return std::string{x, y};
            };
            for (int n = 0; n < 3 * size; ++n) {
                SgfNode node;
                const std::uint32_t kind = rng.randint(20);
                if (kind < 2) {
                    const char* names[3] = {"AE", "AB", "AW"};
                    for (int k = 0; k < 1 + static_cast<int>(rng.randint(3)); ++k) {
                        node.properties[names[rng.randint(3)]].push_back(point());
                    }
                    ++setups;
                } else if (kind == 2) {
                    node.properties["PL"] = {rng.randint(2) ? "B" : "W"};
                } else if (kind == 3) {
                    node.properties["KM"] = {std::to_string(rng.randint(10)) + ".5"};
                } else {
                    node.properties[rng.randint(3) ? "B" : "W"] = {kind == 4 ? "" : point()};
                }
                SgfNode* added = leaf->add_child(node);
                try {
                    game_from_sgf(&root, -1);
                    leaf = added;
                } catch (const SgfError&) {
                    leaf->children.clear();  // a stone on an occupied point: left out
                }
            }
            const Game game = game_from_sgf(&root, -1);
            std::string text;
            EXPECT_EQ(round_trip_difference(game, &text), "") << text;
        }
    }
    EXPECT_GT(setups, 50);
}

// Games written and read back give the same moves, start position and result.
TEST_F(SgfWriter, RoundTripThroughTheReader) {
    struct Case {
        int size, moves, handicap;
    };
    int captures = 0;
    for (const Case& c : std::vector<Case>{{19, 250, 0}, {19, 200, 4}, {9, 120, 0}, {21, 150, 0}, {2, 12, 0}, {25, 300, 9}}) {
        for (std::uint32_t seed = 1; seed <= 3; ++seed) {
            SCOPED_TRACE(std::to_string(c.size) + " seed " + std::to_string(seed));
            const Game game = random_game(c.size, c.moves, seed, c.handicap);
            const std::string text = sgf_from_game(game);
            const std::string path = write_file("round_trip.sgf", text);
            auto root = std::make_unique<SgfNode>();
            ASSERT_NO_THROW(root->load_from_file(path, 0));
            ASSERT_NE(root->first_value("RE"), nullptr);
            EXPECT_NE(text.find("RE[" + *root->first_value("RE") + "]"), std::string::npos);
            const Game back = game_from_sgf(root.get(), -1);
            EXPECT_EQ(back.komi, game.komi);
            ASSERT_EQ(back.history.size(), game.history.size());
            for (std::size_t k = 0; k < game.history.size(); ++k) {
                EXPECT_EQ(back.history[k].ko_hash, game.history[k].ko_hash) << k;
                if (k > 0) {
                    EXPECT_EQ(back.history[k].last_move, game.history[k].last_move) << k;
                }
            }
            EXPECT_EQ(back.prisoners[BLACK], game.prisoners[BLACK]);
            EXPECT_EQ(back.prisoners[WHITE], game.prisoners[WHITE]);
            EXPECT_EQ(back.handicap, game.handicap);
            EXPECT_EQ(back.hash, game.hash);
            captures += game.prisoners[BLACK] + game.prisoners[WHITE];
        }
    }
    EXPECT_GT(captures, 50);
}

// @sabaki/sgf, a widely used SGF parser, reads the writer's text as one game with the header
// properties and every move.
TEST_F(SgfWriter, AnOutsideParserReadsTheText) {
#ifdef _WIN32
    GTEST_SKIP() << "the reader runs under node through a POSIX shell's command line, which the "
                    "Windows command interpreter does not run";
#endif
    std::string missing;
    const std::string node = records_test::node_with_packages(&missing);
    if (node.empty()) {
        GTEST_SKIP() << missing;
    }
    struct Case {
        int size, moves, handicap;
    };
    for (const Case& c : std::vector<Case>{{19, 230, 3}, {9, 80, 0}, {21, 40, 0}}) {
        SCOPED_TRACE(c.size);
        const Game game = random_game(c.size, c.moves, 11, c.handicap);
        const std::string text = sgf_from_game(game);
        const std::string path = write_file("outside.sgf", text);
        const std::string output = fixture::run_command(node + " '" NORVU_SOURCE_DIR "/tests/records/sabaki_read.js' '" +
                                                        path + "' 2>&1");
        const std::size_t re = text.find("RE[");
        std::string expected = "games 1\nroot ";
        if (c.handicap > 0) {
            std::string stones;
            const SuperkoPosition& start = game.history.front();
            for (int x = 0; x < c.size; ++x) {
                for (int y = 0; y < c.size; ++y) {
                    if (start.squares[start.xy_to_vertex(x, y)] == BLACK) {
                        stones += (stones.empty() ? "" : ",") + move_to_sgf(start, start.xy_to_vertex(x, y));
                    }
                }
            }
            expected += "AB=" + stones + " ";
        }
        expected += "FF=4 GM=1 ";
        if (c.handicap > 0) {
            expected += "HA=" + std::to_string(c.handicap) + " ";
        }
        expected += "KM=6.5 PB=Norvu 0.6.2 PW=Human RE=" + text.substr(re + 3, text.find(']', re) - re - 3) +
                    " RU=Chinese SZ=" + std::to_string(c.size) + "\n";
        for (std::size_t k = 1; k < game.history.size(); ++k) {
            const SuperkoPosition& p = game.history[k];
            expected += std::string(p.to_move == WHITE ? "B " : "W ") + move_to_sgf(p, p.last_move) + "\n";
        }
        EXPECT_EQ(output, expected);
    }
}

}  // namespace
