// Network training records: what "nettune" gathers from a collection, writes, and reads back.

#include "tools/net_trainer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "evaluation/network.h"
#include "rules/game.h"
#include "tests/support/fresh_folder.h"

namespace {

// Runs a test body inside a fresh temporary directory, since the tool writes its files into
// the working directory.
class InTempDir : public fixture::InFreshFolder {
protected:
    InTempDir() : InFreshFolder("nettune") {}
    static void write(const std::string& name, const std::string& text) {
        std::ofstream(name, std::ios::binary) << text;
    }
    static std::vector<std::uint8_t> read(const std::string& name) {
        std::ifstream in(name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
};

TEST(NetTrainerRecord, EncodeDecodeRoundTrip) {
    std::mt19937 rng(7);
    for (int n = 0; n < 50; ++n) {
        TrainingRecord record;
        record.move = static_cast<int>(rng() % 361);
        record.planes.resize(INPUT_PLANE_COUNT);
        for (auto& plane : record.planes) {
            for (int i = 0; i < NETWORK_POINTS; ++i) {
                plane[i] = rng() & 1;
            }
        }
        const auto bytes = NetTrainer::encode(record);
        const TrainingRecord back = NetTrainer::decode(bytes.data());
        EXPECT_EQ(back.move, record.move);
        EXPECT_EQ(back.planes, record.planes);
    }
}

// 21 moves of a 19x19 game (so one record lands in the testing file), a 9x9 game that gives
// nothing, a game that plays on an occupied point after two moves, and a game without SZ,
// which is a 19x19 game.
const char* const COLLECTION =
    "(;GM[1]SZ[19];B[pd];W[dp];B[pq];W[dd];B[qk];W[nc];B[pf];W[pb];B[qc];W[kc]"
    ";B[fq];W[cn];B[dr];W[cq];B[jp];W[cf];B[lq];W[hc];B[pn];W[fc];B[tt];W[qb])\n"
    "(;GM[1]SZ[9];B[ee];W[cc])\n"
    "(;GM[1]SZ[19];B[pd];W[dd];B[pd])\n"
    "(;GM[1]FF[3];B[dd];W[pp])\n";

TEST_F(InTempDir, GathersShufflesAndWritesRecords) {
    write("games.sgf", COLLECTION);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    ASSERT_TRUE(NetTrainer().nettune("games.sgf"));
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string log = testing::internal::GetCapturedStderr();
    // 21 points from the first game (its pass gives no record), 2 from the third and fourth.
    // Standard output belongs to the GTP replies: the progress goes to the log.
    EXPECT_EQ(out, "");
    EXPECT_NE(log.find("Shuffling training data...writing: 23 training positions.\n"
                       "2 testing positions.\nGathering pass done.\n"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("Total games in file: 4\n"), std::string::npos) << log;
    EXPECT_NE(log.find("Mainline move not found: "), std::string::npos) << log;
    EXPECT_NE(log.find("Gathering pass done.\n"), std::string::npos) << log;

    // Every written record is the position before one of the games' moves, with its planes.
    std::vector<TrainingRecord> expected;
    for (const char* moves : {"pd dp pq dd qk nc pf pb qc kc fq cn dr cq jp cf lq hc pn fc", "pd dd", "dd pp"}) {
        Game game;
        game.init(19);
        std::string text(moves);
        for (std::size_t at = 0; at < text.size(); at += 3) {
            const std::string sgf = text.substr(at, 2);
            const int x = sgf[0] - 'a';
            const int y = 18 - (sgf[1] - 'a');
            TrainingRecord r;
            r.move = 19 * y + x;
            NeuralNet::gather_input_planes(game, r.planes);
            expected.push_back(r);
            game.play_move(game.get_to_move(), game.xy_to_vertex(x, y));
        }
    }
    // The move after the pass in the first game.
    {
        Game game;
        game.init(19);
        for (const char* m : {"pd", "dp", "pq", "dd", "qk", "nc", "pf", "pb", "qc", "kc", "fq", "cn",
                              "dr", "cq", "jp", "cf", "lq", "hc", "pn", "fc"}) {
            game.play_move(game.get_to_move(), game.xy_to_vertex(m[0] - 'a', 18 - (m[1] - 'a')));
        }
        game.play_move(BLACK, PASS);
        TrainingRecord r;
        r.move = 19 * (18 - 1) + 16;  // qb
        NeuralNet::gather_input_planes(game, r.planes);
        expected.push_back(r);
    }
    std::vector<std::uint8_t> bytes = read(NetTrainer::TRAIN_FILE);
    const std::vector<std::uint8_t> test_bytes = read(NetTrainer::TEST_FILE);
    bytes.insert(bytes.end(), test_bytes.begin(), test_bytes.end());
    ASSERT_EQ(bytes.size(), expected.size() * NetTrainer::RECORD_BYTES);
    std::vector<bool> matched(expected.size(), false);
    for (std::size_t k = 0; k * NetTrainer::RECORD_BYTES < bytes.size(); ++k) {
        const TrainingRecord got = NetTrainer::decode(&bytes[k * NetTrainer::RECORD_BYTES]);
        bool found = false;
        for (std::size_t e = 0; e < expected.size() && !found; ++e) {
            if (!matched[e] && expected[e].move == got.move && expected[e].planes == got.planes) {
                matched[e] = found = true;
            }
        }
        EXPECT_TRUE(found) << "record " << k << " matches no position of the games";
    }
}

TEST_F(InTempDir, MissingCollectionFailsWithoutFiles) {
    testing::internal::CaptureStderr();
    EXPECT_FALSE(NetTrainer().nettune("no-such-file.sgf"));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Error opening file"), std::string::npos);
    EXPECT_TRUE(read(NetTrainer::TRAIN_FILE).empty());
}

}  // namespace
