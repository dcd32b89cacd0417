// The norvu program as a child process: options, start-up, the console and GTP loops, the end
// of input, and pondering that gives way to the next command.

#include <gtest/gtest.h>

#include <chrono>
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

}  // namespace
