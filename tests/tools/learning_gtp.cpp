// GTP transcripts of the learning commands: exact standard output, in a fresh directory.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "frontend/gtp.h"
#include "rules/game.h"
#include "tests/support/fresh_folder.h"

namespace {

class LearningGtp : public fixture::InFreshFolder {
protected:
    LearningGtp() : InFreshFolder("learning-gtp") {}
    void SetUp() override {
        InFreshFolder::SetUp();
        game_.init(19);
    }
    std::string run(const std::vector<std::string>& lines) {
        ::testing::internal::CaptureStdout();
        ::testing::internal::CaptureStderr();
        for (const std::string& line : lines) gtp_execute(game_, line);
        log_ = ::testing::internal::GetCapturedStderr();
        return ::testing::internal::GetCapturedStdout();
    }
    static bool exists(const std::string& name) { return std::ifstream(name).good(); }
    static std::string records(const std::string& name) {
        std::ifstream in(name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    Game game_;
    std::string log_;
};

TEST_F(LearningGtp, UnreadableCollectionsFailAndTheProgramGoesOn) {
    EXPECT_EQ(run({"tune missing.sgf", "genesplit missing.sgf", "5 nettune missing.sgf", "name"}),
              "? Error opening file: missing.sgf\n\n"
              "? Error opening file: missing.sgf\n\n"
              "?5 Error opening file: missing.sgf\n\n"
              "= Norvu\n\n");
}

// The tools read the file named, in its case: a file whose name differs only in case is not
// read, and the failure names the file as written.
TEST_F(LearningGtp, FileNamesKeepTheirCase) {
    std::ofstream("coll.sgf")
        << "(;GM[1]SZ[19];B[pd];W[dp];B[pq];W[dd];B[qk];W[nc];B[pf];W[pb];B[qc];W[kc])\n";
    EXPECT_EQ(run({"TUNE Coll.sgf", "genesplit Coll.sgf", "NetTune Coll.sgf"}),
              "? Error opening file: Coll.sgf\n\n"
              "? Error opening file: Coll.sgf\n\n"
              "? Error opening file: Coll.sgf\n\n");
    EXPECT_FALSE(exists("nettune_train.bin"));
}

// A directory or a device is no collection: each tool fails with the reader's message.
TEST_F(LearningGtp, DirectoriesAndDevicesFailAndTheProgramGoesOn) {
    ASSERT_EQ(system("mkdir sub"), 0);
    for (const std::string path : {"sub", "/dev/null"}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(run({"tune " + path, "genesplit " + path, "nettune " + path, "loadsgf " + path,
                       "name"}),
                  "? Error opening file: " + path + "\n\n"
                  "? Error opening file: " + path + "\n\n"
                  "? Error opening file: " + path + "\n\n"
                  "? Error opening file\n\n"
                  "= Norvu\n\n");
    }
}

// A collection without a usable position: "tune" stops with a failure and writes no weight
// file, "nettune" keeps the files of an earlier run, "genesplit" has no game to split; each
// fails with its reason.
TEST_F(LearningGtp, CollectionsWithoutPositions) {
    std::ofstream("games.sgf")
        << "(;GM[1]SZ[19];B[pd];W[dp];B[pq];W[dd];B[qk];W[nc];B[pf];W[pb];B[qc];W[kc])\n";
    ASSERT_EQ(run({"nettune games.sgf"}), "= \n\n");
    const std::string train = records("nettune_train.bin");
    const std::string test = records("nettune_test.bin");
    ASSERT_FALSE(train.empty());
    std::ofstream("empty.sgf");
    std::ofstream("text.sgf") << "no game (here)\n";
    std::ofstream("other.sgf") << "(;GM[5];B[ee];W[cc])\n";
    for (const std::string name : {"empty.sgf", "text.sgf", "other.sgf"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(run({"tune " + name, "nettune " + name, "genesplit " + name, "name"}),
                  "? No position to learn from in the collection: " + name + "\n\n"
                  "? No training position in the collection: " + name + "\n\n"
                  "? No game to split in the collection: " + name + "\n\n"
                  "= Norvu\n\n");
        EXPECT_NE(log_.find("No game to split in the collection\n"), std::string::npos);
        EXPECT_FALSE(exists("r_fparam1.txt"));
        EXPECT_EQ(records("nettune_train.bin"), train);
        EXPECT_EQ(records("nettune_test.bin"), test);
        EXPECT_NE(log_.find("No training position in the collection: nettune_train.bin and "
                            "nettune_test.bin are kept\n"),
                  std::string::npos);
    }
}

// A tool that cannot write its files fails with the file and the system's reason, and what an
// earlier run wrote stays as it was: "nettune" whose training file's name is taken by a folder,
// "genesplit" whose folders' names are taken by plain files (before any search).
TEST_F(LearningGtp, ToolsThatCannotWriteFail) {
    std::ofstream("games.sgf")
        << "(;GM[1]SZ[19];B[pd];W[dp];B[pq];W[dd];B[qk];W[nc];B[pf];W[pb];B[qc];W[kc]"
           ";B[fq];W[cn];B[dr];W[cq];B[jp];W[ek];B[fk];W[gk];B[hk];W[ik])\n";
    ASSERT_EQ(run({"nettune games.sgf"}), "= \n\n");
    const std::string test = records("nettune_test.bin");
    ASSERT_EQ(std::remove("nettune_train.bin"), 0);
    ASSERT_EQ(system("mkdir nettune_train.bin"), 0);
    std::ofstream("win") << "a plain file\n";
    std::ofstream("loss") << "a plain file\n";
    EXPECT_EQ(run({"nettune games.sgf", "2 genesplit games.sgf", "name"}),
              "? Cannot write nettune_train.bin: Is a directory\n\n"
              "?2 Cannot make folder win: File exists\n\n"
              "= Norvu\n\n");
    EXPECT_NE(log_.find("Cannot write nettune_train.bin: Is a directory\n"), std::string::npos) << log_;
    EXPECT_EQ(log_.find("writing: "), std::string::npos) << log_;
    EXPECT_EQ(log_.find("Score: "), std::string::npos) << log_;
    EXPECT_EQ(records("nettune_test.bin"), test);
    EXPECT_EQ(records("win"), "a plain file\n");
    EXPECT_FALSE(exists("nettune_train.bin.part"));
    EXPECT_FALSE(exists("nettune_test.bin.part"));
    EXPECT_FALSE(exists("draw"));
}

TEST_F(LearningGtp, ToolRepliesAndOutputOrder) {
    // One 15-move game: genesplit searches nothing and writes nothing.
    std::ofstream("games.sgf")
        << "(;GM[1]SZ[19];B[pd];W[dp];B[pq];W[dd];B[qk];W[nc];B[pf];W[pb];B[qc];W[kc]"
           ";B[fq];W[cn];B[dr];W[cq];B[jp])\n";
    EXPECT_EQ(run({"genetune", "3 genesplit games.sgf", "nettune games.sgf", "known_command tune"}),
              "? No position to tune on in the win, loss and draw folders\n\n"
              "?3 No game to split in the collection: games.sgf\n\n"
              "= \n\n"
              "= false\n\n");
    EXPECT_NE(log_.find("Shuffling training data...writing: 14 training positions.\n"
                        "1 testing positions.\n"),
              std::string::npos);
    EXPECT_NE(log_.find("No position to tune on in the win, loss and draw folders\n"),
              std::string::npos);
    EXPECT_NE(log_.find("Total games in file: 1\nGENETIC moving to next game\n"), std::string::npos);
    // A split that writes nothing leaves no folder behind.
    EXPECT_FALSE(exists("win"));
    EXPECT_FALSE(exists("loss"));
    EXPECT_FALSE(exists("draw"));
    EXPECT_TRUE(exists("nettune_train.bin"));
    // The game is left as it was.
    EXPECT_EQ(game_.move_number, 0u);
}

}  // namespace
