// GTP transcripts of the learning commands: exact standard output, in a fresh directory.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "frontend/gtp.h"
#include "rules/game.h"

namespace {

class LearningGtp : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/norvu-learning-gtp-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        ASSERT_NE(getcwd(old_, sizeof old_), nullptr);
        ASSERT_EQ(chdir(dir_.c_str()), 0);
        game_.init(19);
    }
    void TearDown() override {
        ASSERT_EQ(chdir(old_), 0);
        std::system(("rm -rf " + dir_).c_str());
    }
    std::string run(const std::vector<std::string>& lines) {
        ::testing::internal::CaptureStdout();
        ::testing::internal::CaptureStderr();
        for (const std::string& line : lines) gtp_execute(game_, line);
        log_ = ::testing::internal::GetCapturedStderr();
        return ::testing::internal::GetCapturedStdout();
    }
    static bool exists(const std::string& name) { return std::ifstream(name).good(); }
    Game game_;
    std::string log_;
    std::string dir_;
    char old_[4096] = {};
};

TEST_F(LearningGtp, UnreadableCollectionsFailAndTheProgramGoesOn) {
    EXPECT_EQ(run({"tune missing.sgf", "genesplit missing.sgf", "5 nettune missing.sgf", "name"}),
              "? Error opening file: missing.sgf\n\n"
              "? Error opening file: missing.sgf\n\n"
              "?5 Error opening file: missing.sgf\n\n"
              "= Norvu\n\n");
}

TEST_F(LearningGtp, ToolRepliesAndOutputOrder) {
    // One 15-move game: genesplit searches nothing and writes nothing.
    std::ofstream("games.sgf")
        << "(;GM[1]SZ[19];B[pd];W[dp];B[pq];W[dd];B[qk];W[nc];B[pf];W[pb];B[qc];W[kc]"
           ";B[fq];W[cn];B[dr];W[cq];B[jp])\n";
    EXPECT_EQ(run({"genetune", "3 genesplit games.sgf", "nettune games.sgf", "known_command tune"}),
              "= \n\n"
              "=3 \n\n"
              "Shuffling training data...writing: 14 training positions.\n1 testing positions.\n"
              "= \n\n"
              "= false\n\n");
    EXPECT_NE(log_.find("No positions to tune on"), std::string::npos);
    EXPECT_NE(log_.find("Total games in file: 1\nGENETIC moving to next game\n"), std::string::npos);
    EXPECT_FALSE(exists("win\\1.sgf"));
    EXPECT_FALSE(exists("loss\\1.sgf"));
    EXPECT_TRUE(exists("nettune_train.bin"));
    // The game is left as it was.
    EXPECT_EQ(game_.move_number, 0u);
}

}  // namespace
