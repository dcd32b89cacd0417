// The norvu program as a child process: options, start-up, the console and GTP loops, the end
// of input, and pondering that gives way to the next command.

#include <gtest/gtest.h>

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "engine_process.h"

namespace {

const std::string norvu = std::string(NORVU_BINARY_DIR) + "/norvu";

struct ProgramRun {
    std::string out;
    std::string log;
    int status;
};

// Runs norvu with the arguments on the given input (then end of input).
ProgramRun run_norvu(const std::vector<std::string>& args, const std::string& input) {
    std::vector<std::string> argv{norvu};
    argv.insert(argv.end(), args.begin(), args.end());
    EngineProcess engine(argv, true);
    engine.write(input);
    engine.close_input();
    ProgramRun r;
    r.out = engine.read_all(60);
    r.status = engine.wait_exit(30);
    r.log = engine.log();
    return r;
}

TEST(Program, Help) {
    for (const auto& args : {std::vector<std::string>{"--help"}, {"--gtp", "--help", "--threads", "3"}}) {
        const ProgramRun r = run_norvu(args, "name\n");
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out.rfind("Allowed options:\n", 0), 0u) << r.out;
        for (const char* text : {"--help", "Show commandline options", "--gtp", "Enable GTP mode",
                                 "--threads arg", "Number of threads to use (default=number of CPUs)",
                                 "--noponder", "Disable pondering"}) {
            EXPECT_NE(r.out.find(text), std::string::npos) << text;
        }
        EXPECT_EQ(r.out.find("= Norvu"), std::string::npos);
        EXPECT_EQ(r.log.find("feature weights loaded"), std::string::npos);
    }
}

TEST(Program, OptionErrors) {
    for (const auto& args : {std::vector<std::string>{"--bogus"}, {"--threads", "many"}, {"--threads"},
                             {"--gtp", "--noponder=1"}}) {
        const ProgramRun r = run_norvu(args, "name\n");
        EXPECT_EQ(r.status, 1) << args[0];
        EXPECT_EQ(r.out, "") << args[0];
        EXPECT_EQ(r.log.rfind("ERROR: ", 0), 0u) << r.log;
        ASSERT_GE(r.log.size(), 9u);
        EXPECT_EQ(r.log.substr(r.log.size() - 2), "\n\n") << r.log;
        EXPECT_EQ(r.log.find('\n'), r.log.size() - 2) << r.log;
    }
}

TEST(Program, GtpLoopAndTheWaysItEnds) {
    ProgramRun r = run_norvu({"--gtp"}, "name\n\n2 version\nquit\nname\n");
    EXPECT_EQ(r.out, "= Norvu\n\n=2 0.6.2\n\n= \n\n");
    EXPECT_EQ(r.status, 0);

    r = run_norvu({"--gtp", "--noponder", "--threads", "1"}, "protocol_version\nexit\nname\n");
    EXPECT_EQ(r.out, "= 2\n\n");
    EXPECT_EQ(r.status, 0);

    // The end of input ends the program with status 0; a last line without its newline is
    // still executed.
    r = run_norvu({"--gtp"}, "name\r\nversion");
    EXPECT_EQ(r.out, "= Norvu\n\n= 0.6.2\n\n");
    EXPECT_EQ(r.status, 0);
    r = run_norvu({"--gtp"}, "");
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.status, 0);

    // Start-up reports come before the first command, on the log stream only.
    EXPECT_NE(r.log.find("feature weights loaded"), std::string::npos) << r.log;
    EXPECT_NE(r.log.find("BLAS Core: "), std::string::npos) << r.log;
}

// One position scored in three runs, each after a different number of searched moves taken
// back (so that the generators have drawn differently): one score and one dead list in all.
TEST(Program, TheSamePositionGetsTheSameScoreInEveryRun) {
    const std::string record =
        std::string(NORVU_SOURCE_DIR) + "/tests/records/games/pro-aeb-19x19_Go_Seigen_1930-08-30.sgf";
    std::string first;
    for (int searches = 0; searches < 3; searches++) {
        std::string input = "loadsgf " + record + " 120\ntime_settings 0 0 1\n";
        for (int k = 0; k < searches; k++) input += "genmove b\nundo\n";
        input += "final_score\nfinal_status_list dead\nquit\n";
        const ProgramRun r = run_norvu({"--gtp", "--noponder", "--threads", "1"}, input);
        ASSERT_EQ(r.status, 0) << r.log;
        // The replies of the two scoring commands: after the searches' replies.
        std::size_t at = 0;
        for (int reply = 0; reply < 2 + 2 * searches; reply++) at = r.out.find("\n\n", at) + 2;
        const std::string scores = r.out.substr(at);
        EXPECT_EQ(scores.rfind("= ", 0), 0u) << scores;
        if (searches == 0) {
            first = scores;
        } else {
            EXPECT_EQ(scores, first) << searches << " searches";
        }
    }
}

TEST(Program, ConsoleModeShowsTheBoardAndAPrompt) {
    const ProgramRun r = run_norvu({}, "name\nplay b q16\n");
    EXPECT_EQ(r.out, "Norvu: = Norvu\n\nNorvu: = \n\nNorvu: ");
    EXPECT_EQ(r.status, 0);
    const std::size_t weights = r.log.find("feature weights loaded");
    const std::size_t board = r.log.find("Black (X) to move");
    ASSERT_NE(weights, std::string::npos);
    ASSERT_NE(board, std::string::npos);
    EXPECT_LT(weights, board);
    EXPECT_NE(r.log.find("White (O) to move"), std::string::npos);
    EXPECT_NE(r.log.find("(X)"), std::string::npos);
}

TEST(Program, PonderingStopsWhenTheNextLineArrives) {
    EngineProcess engine({norvu, "--gtp", "--threads", "2"});
    EXPECT_EQ(engine.command("boardsize 9"), "= \n\n");
    EXPECT_EQ(engine.command("time_settings 0 1 1"), "= \n\n");
    const std::string reply = engine.command("1 genmove b", 60);
    EXPECT_EQ(reply.substr(0, 3), "=1 ");
    // The engine now ponders; the next command is read as soon as it is written.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(engine.command("2 time_left w 10 1", 30), "=2 \n\n");
    EXPECT_EQ(engine.command("3 name", 30), "=3 Norvu\n\n");
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(seconds, 10.0);
    EXPECT_EQ(engine.command("quit"), "= \n\n");
    EXPECT_EQ(engine.wait_exit(30), 0);
}

// A "Vm...:" figure of /proc/<pid>/status in kilobytes, -1 when it cannot be read.
long status_kilobytes(pid_t pid, const std::string& field) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind(field, 0) == 0) {
            return std::stol(line.substr(field.size()));
        }
    }
    return -1;
}

// The threads the process runs now.
int thread_count(pid_t pid) {
    int n = 0;
    if (DIR* dir = opendir(("/proc/" + std::to_string(pid) + "/task").c_str())) {
        while (dirent* entry = readdir(dir)) {
            n += entry->d_name[0] != '.';
        }
        closedir(dir);
    }
    return n;
}

// A game's history grows with its moves, and a game stops at ten moves per point: 20,000
// passes on 9x9 keep the engine's peak memory under 100 MB (the peak of the whole process, as
// the system measures it).
TEST(Program, TwentyThousandPassesStayUnder100MB) {
    EngineProcess engine({norvu, "--gtp", "--noponder", "--threads", "1"});
    ASSERT_EQ(engine.command("boardsize 9"), "= \n\n");
    const long start = status_kilobytes(engine.pid(), "VmRSS:");
    int played = 0, refused = 0;
    for (int block = 0; block < 20; block++) {  // in blocks, so that neither pipe fills
        std::string lines;
        for (int i = 0; i < 1000; i++) {
            lines += i % 2 ? "play w pass\n" : "play b pass\n";
        }
        ASSERT_TRUE(engine.write(lines));
        for (int i = 0; i < 1000; i++) {
            const std::string reply = engine.read_reply(30);
            played += reply == "= \n\n";
            refused += reply == "? game too long\n\n";
        }
    }
    EXPECT_EQ(played, 810);
    EXPECT_EQ(refused, 20000 - 810);
    EXPECT_EQ(engine.command("undo"), "= \n\n");
    EXPECT_EQ(engine.command("play b e5"), "= \n\n");
    const long peak = status_kilobytes(engine.pid(), "VmHWM:");
    ASSERT_GT(peak, 0);
    std::printf("peak resident memory after 20,000 passes on 9x9: %ld kB (%ld kB at the start)\n", peak, start);
    EXPECT_LT(peak - start, 100 * 1024);
#ifndef NORVU_SANITIZED  // the sanitizers' shadow memory is no part of the engine's
    EXPECT_LT(peak, 100 * 1024);
#endif
    EXPECT_EQ(engine.command("quit"), "= \n\n");
}

// Any thread count is brought down to one the machine can run, said on the log stream, and
// a search then starts exactly that many simulating threads.
TEST(Program, ThreadCountIsCappedAtWhatTheMachineRuns) {
    const int processors = std::max(1, int(sysconf(_SC_NPROCESSORS_ONLN)));
    const int cap = std::min(256, 4 * processors);
    EngineProcess engine({norvu, "--gtp", "--noponder", "--threads", "2147483647"}, true);
    ASSERT_EQ(engine.command("boardsize 9"), "= \n\n");
    const std::string line = "Using " + std::to_string(cap) + " threads, not 2147483647: at most 4 per processor (" +
                             std::to_string(processors) + " processors) and 256 in all\n";
    EXPECT_NE(engine.log().find(line), std::string::npos) << engine.log();
    ASSERT_EQ(engine.command("play b c3"), "= \n\n");  // off the opening table
    ASSERT_EQ(engine.command("time_settings 30 0 0"), "= \n\n");
    const int idle = thread_count(engine.pid());
    ASSERT_TRUE(engine.send("genmove w"));
    int most = idle;
    std::string reply;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (reply.size() < 2 || reply.compare(reply.size() - 2, 2, "\n\n") != 0) {
        ASSERT_LT(std::chrono::steady_clock::now(), deadline) << reply;
        most = std::max(most, thread_count(engine.pid()));
        reply += engine.read_until("\n\n", 0.002);
    }
    EXPECT_EQ(reply.substr(0, 2), "= ");
    EXPECT_EQ(most - idle, cap - 1) << "the calling thread and cap - 1 workers";
    EXPECT_EQ(engine.command("name"), "= Norvu\n\n");
    EXPECT_EQ(engine.command("quit"), "= \n\n");
    EXPECT_EQ(engine.wait_exit(30), 0);
}

}  // namespace
