// GTP transcripts through gtp_execute: lines in, the exact bytes of standard output checked.

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

#include "evaluation/ownership.h"
#include "frontend/gtp.h"
#include "rules/game.h"
#include "rules/random.h"
#include "search/config.h"
#include "search/time_budget.h"
#include "tests/support/consistency.h"

namespace {

// Feeds lines to gtp_execute on one Game, as a controller would send them, and compares the
// captured standard output byte for byte. Table rows go through check(), or through loops in the
// tests that also compare a one-line text made by state(). The lines of one row act on the same
// game in order, and the tables that need a fresh game call init() before each row. Tests that the
// replies cannot settle look into the game itself: its clock, hash, history and handicap. Search
// settings, the ownership statistics and the random generator are global, so tests that depend on
// them set them first.
struct Transcript {
    const char* what;
    std::vector<std::string> lines;
    // The replies of the row's lines joined in order. A line that gets no reply adds nothing, so a
    // comment or a blank line alone expects an empty text, and two accepted lines expect "= \n\n=
    // \n\n".
    std::string expected;
};

class GtpTest : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so the game starts fresh, but the two cfg_
    // values are globals that live as long as the process. They are set here so that no test
    // depends on what ran before it.
    void SetUp() override {
        cfg_allow_pondering = false;
        cfg_num_threads = 1;
        game.init(19);
    }

    // One capture spans the whole list, so the replies come back as one text. The game is not
    // reset here: a second run() in the same test goes on from where the first one stopped.
    // GoogleTest allows one capture per stream at a time, so run() must not be called inside
    // another capture of standard output; a capture of standard error around it is fine.
    std::string run(const std::vector<std::string>& lines) {
        ::testing::internal::CaptureStdout();
        for (const std::string& line : lines) {
            gtp_execute(game, line);
        }
        return ::testing::internal::GetCapturedStdout();
    }

    // Needed for braced lists of literals. A pair such as {"play b e5", "play w e6"} could
    // otherwise also be read as one std::string built from two pointers; an initializer_list
    // parameter is the preferred match for a braced list, so the pair stays two lines.
    std::string run(std::initializer_list<std::string> lines) { return run(std::vector<std::string>(lines)); }
    std::string run(const std::string& line) { return run(std::vector<std::string>{line}); }

    // Restarts on 19x19 before each row, so a komi or size set by one row does not reach the next.
    // EXPECT_EQ is used and not ASSERT_EQ: a failing row is reported under its name and the later
    // rows still run.
    void check(const std::vector<Transcript>& table) {
        for (const Transcript& t : table) {
            game.init(19);
            EXPECT_EQ(run(t.lines), t.expected) << t.what;
        }
    }

    // Turns text such as "j5" into a board index. The column letters skip i, so h gives 7 and j
    // gives 9 - 1 = 8; the row counts from 1 in the text and from 0 on the board, so "j5" is x 8,
    // y 4. The text must be a lower-case vertex: "pass" or a column i would give a wrong point and
    // no error.
    int vertex(const char* text) const {
        const int x = text[0] < 'i' ? text[0] - 'a' : text[0] - 'a' - 1;
        return game.xy_to_vertex(x, std::atoi(text + 1) - 1);
    }

    Game game;
};

// An id is a first word made of digits that fits an int. "7name" is one word and so an unknown
// command without an id, "12" is an id with no command behind it, and 99999999999 is over
// 2147483647, so its digits are not echoed. The texts with NUL pass their length, since a
// std::string made from a plain literal stops at the first NUL. "\x1b" "e" is split because the e
// would otherwise be read as one more hex digit.
TEST_F(GtpTest, FramingIdsAndNormalisation) {
    check({
        {"plain", {"name"}, "= Norvu\n\n"},
        {"id", {"7 name"}, "=7 Norvu\n\n"},
        {"id zero", {"0 version"}, "=0 0.6.2\n\n"},
        {"protocol", {"protocol_version"}, "= 2\n\n"},
        {"upper case", {"NAME"}, "= Norvu\n\n"},
        {"carriage return", {"name\r"}, "= Norvu\n\n"},
        {"control characters dropped", {"na\x01m\x1b" "e\x7f"}, "= Norvu\n\n"},
        {"leading blank", {" name"}, "= Norvu\n\n"},
        {"trailing blank", {"name "}, "= Norvu\n\n"},
        {"tab becomes a blank", {"\tname"}, "= Norvu\n\n"},
        {"blanks only", {"   \t \t "}, ""},
        {"empty line", {""}, ""},
        {"lone hash", {"#"}, ""},
        {"hash with text", {"# a comment"}, ""},
        {"control characters only", {"\r\x01"}, ""},
        {"digits against the word are no id", {"7name"}, "? unknown command\n\n"},
        {"digits against genmove are no id", {"7genmove b"}, "? unknown command\n\n"},
        {"digits and letters are no id", {"1xname"}, "? unknown command\n\n"},
        {"a decimal is no id", {"6.5"}, "? unknown command\n\n"},
        {"a tab after the id", {"12\tname"}, "=12 Norvu\n\n"},
        {"id alone", {"12"}, "?12 unknown command\n\n"},
        {"id with a blank only", {"12 "}, "?12 unknown command\n\n"},
        {"id too large for an int", {"99999999999 name"}, "? unknown command\n\n"},
        {"exit after an id", {"1 exit"}, "?1 unknown command\n\n"},
        {"unknown", {"foo"}, "? unknown command\n\n"},
        {"unknown with id", {"3 foo bar"}, "?3 unknown command\n\n"},
        {"NUL is dropped", {std::string("name\0", 5)}, "= Norvu\n\n"},
        {"NUL only", {std::string("\0", 1)}, ""},
        {"NUL before the id", {std::string("\0" "999 name", 9)}, "=999 Norvu\n\n"},
        {"high bytes are kept", {"\xff\xfe"}, "? unknown command\n\n"},
        {"blank runs collapse", {"boardsize     9", "1 mc_score"}, "= \n\n=1 W+7.5\n\n"},
        {"a prefix is no command", {"boardsizex 9", "mc_scorez"}, "? unknown command\n\n? unknown command\n\n"},
        {"percent in a line", {"%s%n%x"}, "? unknown command\n\n"},
        {"the command word in any case, whatever the line holds", {"Komi 5 loadsgf", "KOMI 5 LOADSGF"},
         "= \n\n= \n\n"},
    });
}

// What a line may change, in one line: size, komi, moves, side to move, passes, stones of
// each colour, each colour's remaining time.
std::string state(const Game& g) {
    // snprintf cuts the text off at the buffer's size and does not write past it. The text leaves
    // out where the stones stand, the hash, the handicap and the history length, so tests that
    // care about those check them separately.
    char text[160];
    // %g drops trailing zeros, which the expected texts rely on: komi 5 prints as "5", 7.5 as
    // "7.5" and -625 as "-625". The times are in centiseconds, so 60000 is ten minutes.
    std::snprintf(text, sizeof text, "%dx%d komi %g move %llu %s passes %d stones %d/%d time %d/%d",
                  g.get_board_size(), g.get_board_size(), double(g.komi),
                  static_cast<unsigned long long>(g.move_number), g.get_to_move() == BLACK ? "B" : "W",
                  g.passes, g.stones_on_board[BLACK], g.stones_on_board[WHITE], g.clock.remaining[BLACK],
                  g.clock.remaining[WHITE]);
    return text;
}

// The state() of a new game with ten minutes a side. A row that expects it after its lines says
// that they changed none of the printed fields, whether they were refused or had nothing to
// change.
const char* const START = "19x19 komi 7.5 move 0 B passes 0 stones 0/0 time 60000/60000";

// Like Transcript, with the state of the game added. The tests that use it run their own loops,
// since check() looks at the replies alone.
struct StateTranscript {
    const char* what;
    std::vector<std::string> lines;
    std::string expected;
    std::string after;  // state() once the lines have run
};

// Each case from a new 19x19 game: the exact bytes, then what the game holds.
TEST_F(GtpTest, LinesCommandsAndArgumentsAsControllersSendThem) {
    // The colour on the line decides who moves, not the side to move: "play white pass" at the
    // start leaves Black to move with one pass counted. Too few words give "syntax not
    // understood", while enough words with a bad colour or vertex give "illegal move". "pass" has
    // to be the whole vertex word, so "passive" is refused, but words after a complete move are
    // ignored, as in "play b d4 pass".
    const StateTranscript cases[] = {
        // A command is its whole first word.
        {"a GUI's command is not go", {"gogui-analyze_commands"}, "? unknown command\n\n", START},
        {"with an id", {"7 gogui-analyze_commands"}, "?7 unknown command\n\n", START},
        {"not boardsize", {"boardsizex 7"}, "? unknown command\n\n", START},
        {"not play", {"playx b d4"}, "? unknown command\n\n", START},
        {"not genmove", {"genmovex b"}, "? unknown command\n\n", START},
        {"not komi", {"komi5"}, "? unknown command\n\n", START},
        {"extra words after a name", {"name of the engine"}, "= Norvu\n\n", START},
        {"upper case still found", {"3 BoardSize 9"}, "=3 \n\n", "9x9 komi 7.5 move 0 B passes 0 stones 0/0 time 60000/60000"},
        // Comments and white space.
        {"blank", {" "}, "", START},
        {"tab", {"\t"}, "", START},
        {"comment", {"# comment"}, "", START},
        {"comment after blanks", {"  \t# play b d4"}, "", START},
        {"comment after a command", {"play b d4 #pass"}, "= \n\n", "19x19 komi 7.5 move 1 W passes 0 stones 1/0 time 60000/60000"},
        {"comment against the word", {"name#x"}, "= Norvu\n\n", START},
        {"white space around", {"  name  "}, "= Norvu\n\n", START},
        {"white space around an id", {"\t4 name \t"}, "=4 Norvu\n\n", START},
        {"loadsgf in a comment keeps no case", {"Komi 5 # loadsgf"}, "= \n\n", "19x19 komi 5 move 0 B passes 0 stones 0/0 time 60000/60000"},
        // play: a colour and a vertex.
        {"white passes", {"play white pass"}, "= \n\n", "19x19 komi 7.5 move 1 B passes 1 stones 0/0 time 60000/60000"},
        {"pass in any case", {"play b PASS"}, "= \n\n", "19x19 komi 7.5 move 1 W passes 1 stones 0/0 time 60000/60000"},
        {"resign is a pass", {"play w resign"}, "= \n\n", "19x19 komi 7.5 move 1 B passes 1 stones 0/0 time 60000/60000"},
        {"pass after a stone", {"play b d4", "play b pass"}, "= \n\n= \n\n", "19x19 komi 7.5 move 2 W passes 1 stones 1/0 time 60000/60000"},
        {"no colour before resign", {"play x resign"}, "? illegal move\n\n", START},
        {"pass inside a word", {"play b passive"}, "? illegal move\n\n", START},
        {"pass as the colour", {"play pass d5"}, "? illegal move\n\n", START},
        {"pass without a colour", {"play pass"}, "? syntax not understood\n\n", START},
        {"a stone, then words", {"play b d4 pass"}, "= \n\n", "19x19 komi 7.5 move 1 W passes 0 stones 1/0 time 60000/60000"},
        // Every reply ends with one empty line.
        {"time_left colour", {"time_left x 1 1"}, "? Color in time adjust not understood.\n\n", START},
        // Values no game has.
        {"komi at the limits", {"komi 625", "komi -625"}, "= \n\n= \n\n", "19x19 komi -625 move 0 B passes 0 stones 0/0 time 60000/60000"},
        {"komi above", {"komi 625.5"}, "? syntax not understood\n\n", START},
        {"komi far above", {"komi 1e10"}, "? syntax not understood\n\n", START},
        {"komi far below", {"komi -1e10"}, "? syntax not understood\n\n", START},
        {"komi not a number", {"komi nan"}, "? syntax not understood\n\n", START},
        {"negative time left", {"time_left b -1 0"}, "? syntax not understood\n\n", START},
        {"negative stones left", {"time_left w 10 -1"}, "? syntax not understood\n\n", START},
        {"time left", {"time_left w 10 0"}, "= \n\n", "19x19 komi 7.5 move 0 B passes 0 stones 0/0 time 60000/1000"},
        {"negative main time", {"time_settings -1 0 0"}, "? syntax not understood\n\n", START},
        {"negative stones", {"time_settings 10 10 -1"}, "? syntax not understood\n\n", START},
        {"negative periods", {"kgs-time_settings byoyomi 10 10 -1"}, "? syntax not understood\n\n", START},
        {"kgs type within a word", {"kgs-time_settings xnonex"}, "? syntax not understood\n\n", START},
        {"kgs absolute", {"kgs-time_settings absolute 10"}, "= \n\n", "19x19 komi 7.5 move 0 B passes 0 stones 0/0 time 1000/1000"},
    };
    for (const StateTranscript& c : cases) {
        game.init(19);
        // Gives each row the 60000 centiseconds that START names, whatever clock the row before
        // set up. The "time left" row, for example, ends with White at 1000, and the row after it
        // expects 60000/60000 again.
        game.set_time_control(60000, 0, 25, 0);
        EXPECT_EQ(run(c.lines), c.expected) << c.what;
        EXPECT_EQ(state(game), c.after) << c.what;
    }
}

// Main time spent and byo-yomi to come: the move is budgeted as the first of byo-yomi, not at
// the 0 seconds of main time left.
TEST_F(GtpTest, MainTimeSpentThinksAsInByoYomi) {
    // The count 0 in "time_left w 0 0" means that White is still in main time, so in_byo stays
    // false although no main time is left. The budget then comes from the byo-yomi to come: 5 s
    // for one stone, less 2 s kept in hand, is 300 centiseconds.
    EXPECT_EQ(run({"time_settings 60 5 1", "time_left w 0 0"}), "= \n\n= \n\n");
    EXPECT_FALSE(game.clock.in_byo[WHITE]);
    EXPECT_EQ(move_budget(game.clock, WHITE), 300);
    EXPECT_EQ(run({"kgs-time_settings byoyomi 60 10 5", "time_left b 0 0"}), "= \n\n= \n\n");
    // A period of 10 s less the 2 s in hand gives 800. The absolute clock that follows has no
    // byo-yomi to fall back on, so the same report of no time left gives a budget of 0.
    EXPECT_EQ(move_budget(game.clock, BLACK), 800);
    EXPECT_EQ(run({"kgs-time_settings absolute 60", "time_left b 0 0"}), "= \n\n= \n\n");
    EXPECT_EQ(move_budget(game.clock, BLACK), 0);
}

// The budget of the next move of a colour, on clocks set as controllers set them.
TEST_F(GtpTest, BudgetsOfTheClocksControllersSet) {
    // The budgets are centiseconds for one move. With 3 s left in a period, 300 - 200 = 100; with
    // 1 s left the difference is below zero and the budget is 0; a 30-s period with more to follow
    // gives 3000 - 200 = 2800. Without a time limit the budget depends on the board: 830 on 19x19
    // and 3737 on 9x9.
    struct Case {
        const char* what;
        std::vector<std::string> lines;
        int colour;
        int budget;
    } cases[] = {
        // Byo-yomi time without stones is no time limit: a move of the default clock.
        {"no time limit", {"time_settings 0 30 0"}, BLACK, 830},
        {"no time limit, time reported", {"time_settings 0 30 0", "time_left w 0 0"}, WHITE, 830},
        {"no time limit, 9x9", {"boardsize 9", "time_settings 0 30 0"}, WHITE, 3737},
        // Every byo-yomi period keeps 2 s in hand, as absolute and Canadian time do.
        {"last period, 1 s left", {"kgs-time_settings byoyomi 300 5 3", "time_left w 1 1"}, WHITE, 0},
        {"last 10-s period, 3 s left", {"kgs-time_settings byoyomi 300 10 3", "time_left w 3 1"}, WHITE, 100},
        {"last 10-s period, whole", {"kgs-time_settings byoyomi 300 10 3", "time_left w 10 1"}, WHITE, 798},
        {"two periods left", {"kgs-time_settings byoyomi 300 10 3", "time_left w 3 2"}, WHITE, 100},
        {"five 10-s periods, 9x9", {"boardsize 9", "kgs-time_settings byoyomi 0 10 5", "time_left b 10 5"}, BLACK, 800},
        {"five 30-s periods", {"kgs-time_settings byoyomi 0 30 5", "time_left b 30 5"}, BLACK, 2800},
        {"absolute, 3 s left", {"kgs-time_settings absolute 300", "time_left b 3 0"}, BLACK, 1},
        {"Canadian, 3 s for one stone", {"time_settings 300 10 1", "time_left b 3 1"}, BLACK, 100},
    };
    for (const Case& c : cases) {
        game.init(19);
        // One accepted reply for each setup line. If a line is refused, this check fails and says
        // so, instead of leaving only a wrong budget that is hard to explain.
        std::string every_line_accepted;
        for (std::size_t i = 0; i < c.lines.size(); i++) every_line_accepted += "= \n\n";
        EXPECT_EQ(run(c.lines), every_line_accepted) << c.what;
        EXPECT_EQ(move_budget(game.clock, c.colour), c.budget) << c.what;
    }
}

// The game keeps at most ten moves per board point; the commands that add moves then fail and
// leave the game as it was, and the others go on.
TEST_F(GtpTest, GameLengthIsCapped) {
    // The smallest board keeps the test short: 2x2 has 4 points, so the cap is 10 x 4 = 40 moves,
    // and 40 passes reach it without any question of legality.
    run({"boardsize 2"});
    const std::vector<std::string> passes(40, "play b pass");
    EXPECT_EQ(run(passes), [] { std::string s; for (int i = 0; i < 40; i++) s += "= \n\n"; return s; }());
    // Black made all 40 passes, so White is to move. The move number shows the full 40 while
    // passes shows 4, so the pass counter is not a count of the passes played.
    const std::string full = "2x2 komi 7.5 move 40 W passes 4 stones 0/0 time 60000/60000";
    EXPECT_EQ(state(game), full);
    const StateTranscript cases[] = {
        {"a pass", {"play w pass"}, "? game too long\n\n", full},
        {"a stone", {"3 play w a1"}, "?3 game too long\n\n", full},
        {"genmove", {"genmove w"}, "? game too long\n\n", full},
        {"cleanup", {"kgs-genmove_cleanup b"}, "? game too long\n\n", full},
        {"free handicap", {"set_free_handicap a1"}, "? Not a valid number of handicap stones\n\n", full},
        {"go answers nothing", {"go"}, "", full},
        {"auto answers nothing", {"auto"}, "", full},
        {"other commands go on", {"komi 0.5", "mc_score"}, "= \n\n= W+0.5\n\n",
         "2x2 komi 0.5 move 40 W passes 4 stones 0/0 time 60000/60000"},
    };
    // There is no init() between these rows: each one starts from the full game that the refused
    // row before it must have left alone. The row that changes the komi therefore has to stay
    // last.
    for (const StateTranscript& c : cases) {
        EXPECT_EQ(run(c.lines), c.expected) << c.what;
        EXPECT_EQ(state(game), c.after) << c.what;
    }
    // Taking one move back makes room for exactly one more, so the game goes from 40 moves to 39
    // and back to 40.
    EXPECT_EQ(run({"undo", "play b a1"}), "= \n\n= \n\n");
    EXPECT_EQ(game.move_number, 40u);
    // The start position plus 40 moves. Undo by itself need not shorten history (the handicap
    // table further down has move 0 with history 2), so this shows that the new move replaced the
    // entry of the move taken back and was not added behind it.
    EXPECT_EQ(game.history.size(), 41u);
    EXPECT_EQ(game.hash_history.size(), 41u);

    // A list of stones longer than the room left places none of them.
    game.init(19);
    std::string list = "set_free_handicap";
    // 3611 is one more than the 10 x 361 moves that a 19x19 game may hold. The expected reply is
    // the one about the number of stones, not the "illegal move" that a repeated vertex gets in a
    // short list, so the length is judged before the vertices.
    for (int i = 0; i < 3611; i++) list += " a1";
    EXPECT_EQ(run(list), "? Not a valid number of handicap stones\n\n");
    EXPECT_EQ(state(game), START);
    EXPECT_EQ(game.handicap, 0);
}

TEST_F(GtpTest, ProtocolCommands) {
    // known_command answers for the whole word that follows it, in any case: "genmov" is not
    // known, while "PLAY" is. It says false for go and exit, although gtp_execute acts on both.
    check({
        {"known play", {"known_command play"}, "= true\n\n"},
        {"known influence", {"known_command influence"}, "= true\n\n"},
        {"known go", {"known_command go"}, "= false\n\n"},
        {"known exit", {"known_command exit"}, "= false\n\n"},
        {"known tool", {"known_command genetune"}, "= false\n\n"},
        {"known without a name", {"known_command"}, "? syntax not understood\n\n"},
        {"known without a name, id", {"2 known_command"}, "?2 syntax not understood\n\n"},
        {"known with extra words", {"5 known_command komi x y"}, "=5 true\n\n"},
        {"known of an empty entry", {"known_command \"\""}, "= false\n\n"},
        {"known, prefix word alone", {"known_commandx"}, "? unknown command\n\n"},
        {"known of a prefix of a name", {"known_command genmov"}, "= false\n\n"},
        {"known of a GUI's command", {"known_command gogui-analyze_commands"}, "= false\n\n"},
        {"known in upper case", {"KNOWN_COMMAND loadsgf", "Known_Command PLAY"}, "= true\n\n= true\n\n"},
    });
    // The names and their order are pinned exactly. go, auto, bench, pn and predict are run by
    // gtp_execute but are not listed. The final "\n\n" is the end of the last name's line followed
    // by the empty line that ends the reply.
    const std::string list =
        "= protocol_version\nname\nversion\nquit\nknown_command\nlist_commands\nquit\nboardsize\n"
        "clear_board\nkomi\nplay\ngenmove\nshowboard\nundo\nfinal_score\nfinal_status_list\n"
        "time_settings\ntime_left\ninfluence\nmc_score\nkgs-genmove_cleanup\nfixed_handicap\n"
        "place_free_handicap\nset_free_handicap\nloadsgf\nkgs-time_settings\n\n";
    EXPECT_EQ(run("list_commands"), list);
    // substr(1) drops the "=" and keeps the blank after it, so the expected text starts "=4
    // protocol_version".
    EXPECT_EQ(run("4 list_commands"), "=4" + list.substr(1));
}

TEST_F(GtpTest, QuitAndExitEndTheProcess) {
    // EXPECT_EXIT runs the statement in a child process, so ending that process does not end the
    // test program; the child has to leave with status 0. "quitx" further down runs in the test
    // process itself, because it must not end anything.
    EXPECT_EXIT(gtp_execute(game, "quit"), ::testing::ExitedWithCode(0), "");
    EXPECT_EXIT(gtp_execute(game, "EXIT"), ::testing::ExitedWithCode(0), "");
    EXPECT_EXIT(gtp_execute(game, "quit now"), ::testing::ExitedWithCode(0), "");
    EXPECT_EXIT(gtp_execute(game, "quit \t# bye"), ::testing::ExitedWithCode(0), "");
    EXPECT_EXIT(gtp_execute(game, " exit "), ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(run("quitx"), "? unknown command\n\n");
}

TEST_F(GtpTest, BoardSizeKomiAndClear) {
    // With no stones on the board mc_score shows the komi alone, which makes it the way to read
    // the komi back: 6.5 gives W+6.5, -3.5 gives B+3.5 and 0 gives a plain 0. Sizes 1 and 26 are
    // numbers outside the range 2 to 25 and get "unacceptable size"; 99999999999 does not fit an
    // int and counts as bad syntax.
    check({
        {"size 1", {"boardsize 1"}, "? unacceptable size\n\n"},
        {"size 26", {"boardsize 26"}, "? unacceptable size\n\n"},
        {"negative size", {"boardsize -9"}, "? unacceptable size\n\n"},
        {"no size", {"boardsize"}, "? syntax not understood\n\n"},
        {"size not a number", {"boardsize nine"}, "? syntax not understood\n\n"},
        {"size overflow", {"boardsize 99999999999"}, "? syntax not understood\n\n"},
        {"size 25 and 2", {"boardsize 25", "boardsize 2"}, "= \n\n= \n\n"},
        {"boardsize keeps komi", {"komi 6.5", "boardsize 9", "mc_score"}, "= \n\n= \n\n= W+6.5\n\n"},
        {"komi", {"komi -3.5", "mc_score"}, "= \n\n= B+3.5\n\n"},
        {"komi zero", {"komi 0", "mc_score"}, "= \n\n= 0\n\n"},
        {"no komi", {"komi", "mc_score"}, "? syntax not understood\n\n= W+7.5\n\n"},
        {"komi not a number", {"komi abc", "komi 1e999", "mc_score"},
         "? syntax not understood\n\n? syntax not understood\n\n= W+7.5\n\n"},
        {"clear keeps komi", {"komi 0.5", "play b d4", "clear_board", "mc_score"},
         "= \n\n= \n\n= \n\n= W+0.5\n\n"},
    });
    game.init(19);
    run({"boardsize 9", "komi 6.5", "play b e5", "clear_board"});
    EXPECT_EQ(game.get_board_size(), 9);
    EXPECT_EQ(game.stones_on_board[BLACK], 0);
    // The single entry is the start position: clear_board drops the move played before it, while
    // the size stays at 9.
    EXPECT_EQ(game.history.size(), 1u);
}

TEST_F(GtpTest, PlayAndUndo) {
    check({
        {"play and repeat", {"play b d4", "play w d4"}, "= \n\n? illegal move\n\n"},
        {"column i", {"play b i5"}, "? illegal move\n\n"},
        {"row 0", {"play b d0"}, "? illegal move\n\n"},
        {"row 20", {"play b a20"}, "? illegal move\n\n"},
        {"column beyond the board", {"play b z1"}, "? illegal move\n\n"},
        {"not a colour", {"play x d4"}, "? illegal move\n\n"},
        {"not a vertex", {"play b 44"}, "? illegal move\n\n"},
        {"huge row", {"play b a99999999999999"}, "? illegal move\n\n"},
        {"no vertex", {"play b"}, "? syntax not understood\n\n"},
        {"nothing", {"play"}, "? syntax not understood\n\n"},
        {"undo at the start", {"undo"}, "? cannot undo\n\n"},
        {"undo a move", {"play b d4", "undo", "undo"}, "= \n\n= \n\n? cannot undo\n\n"},
        {"upper-case vertex", {"PLAY B Q16"}, "= \n\n"},
    });

    // "play" with a pass word passes for the colour it names, as a stone would be played.
    game.init(19);
    // Black is to move here, yet the pass is White's, so the turn stays with Black. The "resign"
    // that follows is recorded as a second pass, with PASS as the last move, and the game goes on.
    EXPECT_EQ(run({"play white pass"}), "= \n\n");
    EXPECT_EQ(game.get_to_move(), BLACK);
    EXPECT_EQ(game.passes, 1);
    EXPECT_EQ(game.stones_on_board[BLACK] + game.stones_on_board[WHITE], 0);
    EXPECT_EQ(run({"play b resign"}), "= \n\n");
    EXPECT_EQ(game.get_to_move(), WHITE);
    EXPECT_EQ(game.passes, 2);
    EXPECT_EQ(game.get_last_move(), PASS);

    // A refused move leaves the game as it was.
    game.init(9);
    run({"play b e5", "play w e6"});
    // A full copy, so the refused lines cannot touch it. The hash is compared as well as the
    // counts because a stone moved to another point would leave the counts equal.
    const Game before = game;
    // Each line fails for its own reason on 9x9: e5 is taken, k would be the tenth column because
    // i is skipped, "x" is no vertex, "play w" lacks one, and rows 10 and 0 do not exist.
    run({"play b e5", "play b k1", "play b x", "play w", "play b e10", "play b j0"});
    EXPECT_EQ(game.hash, before.hash);
    EXPECT_EQ(game.move_number, before.move_number);
    EXPECT_EQ(game.history.size(), before.history.size());
    EXPECT_EQ(game.get_to_move(), before.get_to_move());
}

TEST_F(GtpTest, ShowboardRepliesBeforeTheDiagram) {
    ::testing::internal::CaptureStderr();
    // The reply goes to standard output and the diagram to standard error, so run() returns the
    // bare reply and the outer capture holds the board. The 00:10:00 looked for there is the
    // starting clock of 60000 centiseconds.
    EXPECT_EQ(run("9 showboard"), "=9 \n\n");
    const std::string diagram = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(diagram.find("Black (X) to move"), std::string::npos);
    EXPECT_NE(diagram.find("Black time: 00:10:00"), std::string::npos);
}

TEST_F(GtpTest, TimeCommands) {
    check({
        {"time_settings", {"time_settings 300 30 5"}, "= \n\n"},
        {"time_settings short", {"time_settings 300 30"}, "? syntax not understood\n\n"},
        {"time_settings negative", {"time_settings -1 30 5"}, "? syntax not understood\n\n"},
        {"kgs none", {"kgs-time_settings none"}, "= \n\n"},
        {"kgs canadian short", {"kgs-time_settings canadian 10 20"}, "? syntax not understood\n\n"},
        {"kgs unknown type", {"kgs-time_settings sudden 10"}, "? syntax not understood\n\n"},
        {"kgs no type", {"kgs-time_settings"}, "? syntax not understood\n\n"},
        {"time_left bad colour", {"time_left x 10 0"}, "? Color in time adjust not understood.\n\n"},
        {"time_left bad colour, id", {"3 time_left x 10 0"}, "?3 Color in time adjust not understood.\n\n"},
        {"time_left short", {"time_left b 10"}, "? syntax not understood\n\n"},
        {"time_left", {"time_left w 10 0"}, "= \n\n"},
    });

    // A reference and not a copy, so each check below reads the clock as the last run() left it.
    const GameClock& clock = game.clock;
    game.init(19);
    run({"time_settings 300 30 5"});
    EXPECT_EQ(clock.main_time, 30000);
    EXPECT_EQ(clock.byo_time, 3000);
    EXPECT_EQ(clock.byo_stones, 5);
    EXPECT_EQ(clock.byo_periods, 0);
    EXPECT_EQ(clock.remaining[BLACK], 30000);

    // Seconds that overflow centiseconds are clamped.
    run({"time_settings 21474837 2147483647 1"});
    EXPECT_EQ(clock.main_time, INT_MAX);
    EXPECT_EQ(clock.byo_time, INT_MAX);

    // Failed settings leave the clock as it was.
    run({"kgs-time_settings byoyomi 600 30 5"});
    EXPECT_EQ(clock.main_time, 60000);
    EXPECT_EQ(clock.byo_time, 3000);
    EXPECT_EQ(clock.byo_stones, 0);
    EXPECT_EQ(clock.byo_periods, 5);
    // Three of these lines lack a number and the last has a negative one in the middle. Its main
    // time of 1 s is valid, so a command that stored each number as it read it would leave 100
    // here and not 60000.
    run({"kgs-time_settings canadian 10 20", "time_settings 1 2", "kgs-time_settings absolute",
         "time_settings 1 -2 3"});
    EXPECT_EQ(clock.main_time, 60000);
    EXPECT_EQ(clock.byo_periods, 5);

    // "none" is kept as 180000 centiseconds, or 30 minutes, of main time with no byo-yomi.
    run({"kgs-time_settings none"});
    EXPECT_EQ(clock.main_time, 180000);
    EXPECT_EQ(clock.byo_time, 0);
    EXPECT_EQ(clock.byo_stones, 0);
    run({"kgs-time_settings absolute 90"});
    EXPECT_EQ(clock.main_time, 9000);
    run({"kgs-time_settings canadian 60 30 10"});
    EXPECT_EQ(clock.main_time, 6000);
    EXPECT_EQ(clock.byo_time, 3000);
    EXPECT_EQ(clock.byo_stones, 10);

    // time_left: remaining time, the byo-yomi flag for a nonzero count, stones or periods.
    run({"time_left black 25 3"});
    EXPECT_EQ(clock.remaining[BLACK], 2500);
    EXPECT_TRUE(clock.in_byo[BLACK]);
    EXPECT_EQ(clock.stones_left[BLACK], 3);
    EXPECT_FALSE(clock.in_byo[WHITE]);
    run({"time_left w 45 0"});
    EXPECT_EQ(clock.remaining[WHITE], 4500);
    EXPECT_FALSE(clock.in_byo[WHITE]);
    // The settings decide what the second number of time_left counts. With the Canadian settings
    // above, the 3 went to stones_left; with byo-yomi periods the 4 goes to periods_left. The main
    // time of 0 set here is also what White's clock still shows after its negative report is
    // refused.
    run({"kgs-time_settings byoyomi 0 30 5", "time_left b 20 4"});
    EXPECT_EQ(clock.periods_left[BLACK], 4);
    run({"time_left b 99999999 4", "time_left w -99999999 1"});
    EXPECT_EQ(clock.remaining[BLACK], INT_MAX);
    EXPECT_EQ(clock.remaining[WHITE], 0);  // the negative time is refused: as the settings left it
    run({"time_left x 1 1", "time_left b 1"});
    EXPECT_EQ(clock.remaining[BLACK], INT_MAX);
}

TEST_F(GtpTest, FixedAndFreeHandicap) {
    // The reply lists the stones by column and then by row number, not in the order they were
    // sent: "d4 q16 k10" comes back as "d4 k10 q16", and d4 stands before d10. Five stones need a
    // centre point, which a 10x10 board does not have. A single bad vertex refuses the whole list,
    // so the same row can then place d4 and q16.
    check({
        {"fixed 1", {"fixed_handicap 1"}, "? Not a valid number of handicap stones\n\n"},
        {"fixed 10", {"fixed_handicap 10"}, "? Not a valid number of handicap stones\n\n"},
        {"fixed none", {"fixed_handicap"}, "? Not a valid number of handicap stones\n\n"},
        {"fixed 2", {"fixed_handicap 2"}, "= d4 q16\n\n"},
        {"fixed 9", {"fixed_handicap 9"}, "= d4 d10 d16 k4 k10 k16 q4 q10 q16\n\n"},
        {"fixed 5 on an even board", {"boardsize 10", "fixed_handicap 5"},
         "= \n\n? Not a valid number of handicap stones\n\n"},
        {"fixed 4 on 9x9", {"boardsize 9", "fixed_handicap 4"}, "= \n\n= c3 c7 g3 g7\n\n"},
        {"fixed on an occupied point", {"play w q16", "fixed_handicap 2"},
         "= \n\n? board not empty\n\n"},
        {"free, every stone placed", {"set_free_handicap d4 q16 k10"}, "= d4 k10 q16\n\n"},
        {"free, no vertex", {"set_free_handicap"}, "? Not a valid number of handicap stones\n\n"},
        {"free, one unplayable", {"set_free_handicap d4 i5 q16", "set_free_handicap d4 q16"},
         "? illegal move\n\n= d4 q16\n\n"},
        {"free, upper case", {"SET_FREE_HANDICAP D4 C3"}, "= c3 d4\n\n"},
    });

    game.init(19);
    // Handicap stones are not moves: two stones stand on the board, yet the move number is 0 and
    // White is to move.
    run({"fixed_handicap 2"});
    EXPECT_EQ(game.get_to_move(), WHITE);
    EXPECT_EQ(game.handicap, 2);
    EXPECT_EQ(game.move_number, 0u);

    game.init(19);
    run({"set_free_handicap d4 q16"});
    EXPECT_EQ(game.handicap, 2);
    EXPECT_EQ(game.get_to_move(), WHITE);
    EXPECT_EQ(run("undo"), "? cannot undo\n\n");  // the stones are the start of the game
}

// Each case from a new 19x19 game: the replies, then the game, its handicap and its history.
// Handicap stones go on an empty board only, as the start of the game, and a refused command
// leaves everything as it was.
TEST_F(GtpTest, HandicapCommandsFailAsGtpSaysAndChangeNothing) {
    // Adds the two fields that state() leaves out. Without them a refused command that still set
    // the handicap or added a history entry would go unnoticed.
    const auto with_history = [](const Game& g) {
        return state(g) + " handicap " + std::to_string(g.handicap) + " history " +
               std::to_string(g.history.size());
    };
    const std::string start = std::string(START) + " handicap 0 history 1";
    // One white stone on a1 with Black to move; history 2 is the start position and that one move.
    const std::string after_a1 = "19x19 komi 7.5 move 1 B passes 0 stones 0/1 time 60000/60000 handicap 0 history 2";
    const std::string bad = "? Not a valid number of handicap stones\n\n";
    // The number of stones may run from 2 to one less than the points of the board: 3 fit on 2x2
    // but 4 do not, and 361 is refused on 19x19. After a handicap command history is 1, so undo
    // has nothing to take back. Taking back a later white move returns to move 0 with the handicap
    // stones in place, while history stays at 2 because undo keeps the entry.
    const StateTranscript cases[] = {
        {"fixed on stones", {"play w a1", "fixed_handicap 3"}, "= \n\n? board not empty\n\n", after_a1},
        {"place on stones", {"play w a1", "place_free_handicap 2"}, "= \n\n? board not empty\n\n", after_a1},
        {"set on stones", {"play w a1", "set_free_handicap c3 g7"}, "= \n\n? board not empty\n\n", after_a1},
        {"fixed twice", {"fixed_handicap 2", "5 fixed_handicap 2"}, "= d4 q16\n\n?5 board not empty\n\n",
         "19x19 komi 7.5 move 0 W passes 0 stones 2/0 time 60000/60000 handicap 2 history 1"},
        {"place one", {"place_free_handicap 1"}, bad, start},
        {"place none", {"place_free_handicap 0"}, bad, start},
        {"place a word", {"place_free_handicap x"}, bad, start},
        {"place nothing", {"place_free_handicap"}, bad, start},
        {"place the whole board", {"place_free_handicap 361"}, bad, start},
        {"set no vertex", {"set_free_handicap"}, bad, start},
        {"set one vertex", {"set_free_handicap e5"}, bad, start},
        {"set a vertex twice", {"set_free_handicap e5 e5"}, "? illegal move\n\n", start},
        {"set a pass", {"set_free_handicap c3 pass"}, "? illegal move\n\n", start},
        {"set off the board", {"set_free_handicap c3 z1 g7"}, "? illegal move\n\n", start},
        {"undo after set", {"set_free_handicap c3 g7 e5", "undo"}, "= c3 e5 g7\n\n? cannot undo\n\n",
         "19x19 komi 7.5 move 0 W passes 0 stones 3/0 time 60000/60000 handicap 3 history 1"},
        {"undo after fixed", {"fixed_handicap 3", "undo"}, "= d4 d16 q16\n\n? cannot undo\n\n",
         "19x19 komi 7.5 move 0 W passes 0 stones 3/0 time 60000/60000 handicap 3 history 1"},
        {"undo after place", {"place_free_handicap 2", "undo"}, "= d4 q16\n\n? cannot undo\n\n",
         "19x19 komi 7.5 move 0 W passes 0 stones 2/0 time 60000/60000 handicap 2 history 1"},
        {"undo to fixed", {"fixed_handicap 2", "play w c3", "undo"}, "= d4 q16\n\n= \n\n= \n\n",
         "19x19 komi 7.5 move 0 W passes 0 stones 2/0 time 60000/60000 handicap 2 history 2"},
        {"undo to place", {"place_free_handicap 2", "play w c3", "undo"}, "= d4 q16\n\n= \n\n= \n\n",
         "19x19 komi 7.5 move 0 W passes 0 stones 2/0 time 60000/60000 handicap 2 history 2"},
        {"undo to set", {"set_free_handicap c3 g7", "play w e5", "undo"}, "= c3 g7\n\n= \n\n= \n\n",
         "19x19 komi 7.5 move 0 W passes 0 stones 2/0 time 60000/60000 handicap 2 history 2"},
        {"after a stone taken back", {"play b d4", "undo", "SET_FREE_HANDICAP D4 Q16"}, "= \n\n= \n\n= d4 q16\n\n",
         "19x19 komi 7.5 move 0 W passes 0 stones 2/0 time 60000/60000 handicap 2 history 1"},
        {"all but one point of 2x2", {"boardsize 2", "set_free_handicap a1 a2 b1"}, "= \n\n= a1 a2 b1\n\n",
         "2x2 komi 7.5 move 0 W passes 0 stones 3/0 time 60000/60000 handicap 3 history 1"},
        {"every point of 2x2", {"boardsize 2", "set_free_handicap a1 a2 b1 b2"}, "= \n\n" + bad,
         "2x2 komi 7.5 move 0 B passes 0 stones 0/0 time 60000/60000 handicap 0 history 1"},
    };
    for (const StateTranscript& c : cases) {
        game.init(19);
        EXPECT_EQ(run(c.lines), c.expected) << c.what;
        EXPECT_EQ(with_history(game), c.after) << c.what;
    }
}

TEST_F(GtpTest, PlaceFreeHandicap) {
    check({
        {"nine as fixed", {"place_free_handicap 9"}, "= d4 d10 d16 k4 k10 k16 q4 q10 q16\n\n"},
        {"twelve, three from the grid", {"place_free_handicap 12"},
         "= d4 d7 d10 d13 d16 g4 k4 k10 k16 q4 q10 q16\n\n"},
        {"negative count", {"place_free_handicap -3"}, "? Not a valid number of handicap stones\n\n"},
        {"no count", {"place_free_handicap"}, "? Not a valid number of handicap stones\n\n"},
    });
    game.init(19);
    run({"place_free_handicap -3"});
    EXPECT_EQ(game.handicap, 0);
    EXPECT_EQ(game.get_to_move(), BLACK);
    // The stones beyond the nine of the fixed pattern are part of the start position too, so the
    // move number stays 0 and history holds one entry.
    run({"place_free_handicap 12"});
    EXPECT_EQ(game.handicap, 12);
    EXPECT_EQ(game.get_to_move(), WHITE);
    EXPECT_EQ(game.move_number, 0u);
    EXPECT_EQ(game.history.size(), 1u);

    // Five on 8x8: the board takes four in the fixed pattern, and one is searched.
    game.init(19);
    // The settings leave no thinking time, which keeps the search for the fifth stone short. Where
    // that stone goes is not pinned; the checks ask for five black stones, no white ones and White
    // to move.
    run({"boardsize 8", "time_settings 0 0 1"});
    const std::string reply = run("place_free_handicap 5");
    EXPECT_EQ(reply.substr(0, 2), "= ");
    EXPECT_EQ(game.handicap, 5);
    EXPECT_EQ(game.stones_on_board[BLACK], 5);
    EXPECT_EQ(game.stones_on_board[WHITE], 0);
    EXPECT_EQ(game.get_to_move(), WHITE);
}

TEST_F(GtpTest, ScoresAndStatusLists) {
    // In the row with stones, one stone each and komi 0 cancel out to a plain "0". An empty list
    // is still an accepted reply, "= \n\n". The status has to be a whole word, so "undead" does
    // not count as "dead".
    check({
        {"mc_score empty", {"mc_score"}, "= W+7.5\n\n"},
        {"mc_score stones", {"boardsize 5", "komi 0", "play b c3", "play w a1", "mc_score"},
         "= \n\n= \n\n= \n\n= \n\n= 0\n\n"},
        {"final score empty", {"final_score"}, "= W+7.5\n\n"},
        {"status seki", {"final_status_list seki"}, "= \n\n"},
        {"status none", {"final_status_list"}, "? syntax not understood\n\n"},
        {"status bogus", {"final_status_list bogus"}, "? syntax not understood\n\n"},
        {"status within a word", {"final_status_list undead"}, "? syntax not understood\n\n"},
        {"dead on an empty board", {"final_status_list dead"}, "= \n\n"},
        {"chat", {"kgs-chat hello there"}, "? I'm a go bot, not a chat bot.\n\n"},
        {"chat, id", {"8 kgs-chat"}, "?8 I'm a go bot, not a chat bot.\n\n"},
    });

    // Two living groups on 7x7: each string listed once, its stones from the id stone along
    // the ring, the lines in byte order.
    game.init(7);
    // Black fills the c column and White the e column, so each wall has two empty columns behind
    // it and d lies between them.
    run({"komi 0", "play b c1", "play b c2", "play b c3", "play b c4", "play b c5", "play b c6",
         "play b c7", "play w e1", "play w e2", "play w e3", "play w e4", "play w e5",
         "play w e6", "play w e7"});
    const std::string alive = run("final_status_list alive");
    ASSERT_EQ(alive.substr(0, 2), "= ");
    ASSERT_EQ(alive.substr(alive.size() - 2), "\n\n");
    // Cuts the "= " in front and the two newlines behind, four characters together, which leaves
    // the two lines with one newline between them.
    const std::string body = alive.substr(2, alive.size() - 4);
    const std::size_t newline = body.find('\n');
    ASSERT_NE(newline, std::string::npos);
    const std::string first = body.substr(0, newline);
    const std::string second = body.substr(newline + 1);
    EXPECT_LT(first, second);
    // Only the length and the first letter are checked, because the order of the stones within a
    // line follows the string's ring. Seven vertices of two characters and six blanks make 20.
    EXPECT_EQ(first.size(), std::string("c1 c2 c3 c4 c5 c6 c7").size());
    EXPECT_EQ(second.size(), std::string("e1 e2 e3 e4 e5 e6 e7").size());
    EXPECT_EQ(first[0], 'c');
    EXPECT_EQ(second[0], 'e');
    EXPECT_EQ(run("final_status_list dead"), "= \n\n");
}

// One position scored again and again, with the generator in a different state each time and
// after the game has left the position and come back: one score and one pair of status lists.
// The positions are a professional game at move 120 and at its end, where a few groups are
// close calls for the playouts.
TEST_F(GtpTest, TheSamePositionGetsTheSameScore) {
    const std::string record =
        std::string(NORVU_SOURCE_DIR) + "/tests/records/games/pro-aeb-19x19_Go_Seigen_1930-08-30.sgf";
    // The number makes loadsgf stop before that move; without it the record is loaded to its end.
    for (const char* moves : {" 120", ""}) {
        ASSERT_EQ(run("loadsgf " + record + moves), "= \n\n");
        const std::vector<std::string> scoring = {"final_score", "final_status_list dead", "final_status_list alive"};
        const std::string first = run(scoring);
        EXPECT_EQ(first.rfind("= ", 0), 0u) << first;
        for (std::uint32_t seed : {5u, 1234567u}) {
            // Each seed puts the global generator in another state. Scoring relies on playouts, so
            // the replies can match only if that state has no say in the result.
            Rng::get_global().seed(seed);
            EXPECT_EQ(run(scoring), first) << seed << moves;
        }
        // Away and back: a stone played and taken back, a pass played and taken back.
        EXPECT_EQ(run({"play b pass", "final_score", "undo"}).substr(0, 5), "= \n\n=");
        EXPECT_EQ(run(scoring), first) << moves;
    }
}

// A controller sends "komi" once, before "boardsize", and again only when it changes (as
// @sabaki/gtp's state tracker does): the game is played and scored with it.
TEST_F(GtpTest, KomiSentBeforeBoardsizeIsKept) {
    // mc_score counts the stones on the board, so one black stone less 0.5 is B+0.5. final_score
    // gives Black all 81 points, hence 81 - 0.5 = 80.5.
    EXPECT_EQ(run({"komi 0.5", "boardsize 9", "clear_board", "play b e5", "mc_score", "final_score"}),
              "= \n\n= \n\n= \n\n= \n\n= B+0.5\n\n= B+80.5\n\n");
    EXPECT_EQ(run({"boardsize 13", "mc_score"}), "= \n\n= W+0.5\n\n");
    // The start entry has to carry the komi as well, since undo can lead back to it.
    EXPECT_EQ(game.history.front().komi, 0.5f);
    EXPECT_EQ(run({"undo", "komi 7", "clear_board", "mc_score"}), "? cannot undo\n\n= \n\n= \n\n= W+7.0\n\n");
    // A komi sent during the game is the game's: undo keeps it.
    EXPECT_EQ(run({"play b d4", "play w k10", "komi 0.5", "undo", "undo", "mc_score", "play b d4", "undo", "mc_score"}),
              "= \n\n= \n\n= \n\n= \n\n= \n\n= W+0.5\n\n= \n\n= \n\n= W+0.5\n\n");
    // The moves were played at komi 7 and the change came after them. An entry still at 7 could
    // bring the old komi back when a move is undone.
    for (const SuperkoPosition& entry : game.history) EXPECT_EQ(entry.komi, 0.5f);
}

// "genmove" for the colour that is not to move, and the clean-up's reset of the passes, keep the
// hash what the same stones, side to move and passes give when reached by "play" alone: the
// transposition table and the dead-stone seed key on it.
TEST_F(GtpTest, HashAfterGenmoveAndCleanupIsThatOfTheSamePositionPlayed) {
    // Each case reaches one position in two ways. When genmove is asked for the side not to move,
    // the turn changes without a move; "play" alone gets there by a pass of the other side, so the
    // played list holds that extra pass before the final stone.
    struct Case {
        const char* what;
        std::vector<std::string> before;  // then the generating line
        const char* generate;
        std::vector<std::string> played;  // then "play <colour> <the generated move>"
        const char* colour;
    } cases[] = {
        {"genmove for the side not to move", {"play b e5"}, "genmove b", {"play b e5", "play w pass"}, "b"},
        {"genmove for the side to move", {"play b e5"}, "genmove w", {"play b e5"}, "w"},
        {"cleanup after a pass", {"play b e5", "play w pass"}, "kgs-genmove_cleanup b", {"play b e5", "play w pass"}, "b"},
        {"cleanup after two passes, other side", {"play b e5", "play w pass", "play b pass"}, "kgs-genmove_cleanup b",
         {"play b e5", "play w pass", "play b pass", "play w pass"}, "b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        game.init(9);
        run({"time_settings 0 0 1"});
        run(c.before);
        // Taken after the opening moves and before the generating line, so it is the position that
        // undo has to restore at the end.
        const Game prior = game;
        const std::string reply = run(c.generate);
        ASSERT_EQ(reply.substr(0, 2), "= ");
        const std::string move = reply.substr(2, reply.size() - 4);
        // The comparison needs a stone. In the first case a generated pass would follow a stone
        // directly, while the played line would already have White's pass before it, and the pass
        // counts would differ.
        ASSERT_NE(move, "pass");
        ASSERT_TRUE(fixture::position_is_consistent(game));
        EXPECT_EQ(game.hash_history.back(), game.hash);
        EXPECT_EQ(game.history.back().hash, game.hash);
        // One hash for the start position and one for each move. Handing the turn to the other
        // side must not add an entry of its own.
        EXPECT_EQ(game.hash_history.size(), game.move_number + 1);
        // Keeps the generated game before game is started again for the second route; the undo
        // further down then works on yet another copy.
        const Game generated = game;

        game.init(9);
        std::vector<std::string> lines = c.played;
        lines.push_back(std::string("play ") + c.colour + " " + move);
        run(lines);
        EXPECT_EQ(game.hash, generated.hash) << move;
        EXPECT_EQ(game.to_move, generated.to_move);
        EXPECT_EQ(game.passes, generated.passes);
        // Undo goes back to the position before the command, hash and all.
        Game back = generated;
        ASSERT_TRUE(back.undo_move());
        EXPECT_TRUE(fixture::position_is_consistent(back));
        EXPECT_EQ(back.hash, prior.hash);
        EXPECT_EQ(back.to_move, prior.to_move);
        EXPECT_EQ(back.passes, prior.passes);
        // Undo has to cut hash_history back to exactly what it was, with no hash left over from
        // the move taken back, unlike history, which may keep its entry.
        EXPECT_EQ(back.hash_history, prior.hash_history);
    }
}

TEST_F(GtpTest, GenmoveArguments) {
    // A colour that cannot be read gives "syntax error", a missing one "syntax not understood";
    // both commands answer in the same way.
    check({
        {"bad colour", {"genmove x"}, "? syntax error\n\n"},
        {"no colour", {"genmove"}, "? syntax not understood\n\n"},
        {"cleanup bad colour", {"kgs-genmove_cleanup blue"}, "? syntax error\n\n"},
        {"cleanup no colour", {"5 kgs-genmove_cleanup"}, "?5 syntax not understood\n\n"},
    });
    EXPECT_EQ(game.move_number, 0u);
}

TEST_F(GtpTest, GenmoveOnSmallBoards) {
    // Zero thinking time: the search runs its minimum and the move is played and answered.
    for (const char* size : {"2", "3", "9"}) {
        game.init(19);
        run({std::string("boardsize ") + size, "time_settings 0 0 1"});
        const std::string reply = run("1 genmove w");
        // Three characters of "=1 " and two newlines are the least a reply can hold. This has to
        // be an ASSERT: with a shorter reply the subtractions from size() below would wrap around.
        ASSERT_GE(reply.size(), 5u) << size;
        EXPECT_EQ(reply.substr(0, 3), "=1 ") << size;
        EXPECT_EQ(reply.substr(reply.size() - 2), "\n\n") << size;
        EXPECT_EQ(game.get_to_move(), BLACK) << size;
        // White is asked to move while Black has the turn, and still just one move is counted.
        EXPECT_EQ(game.move_number, 1u) << size;
        const std::string move = reply.substr(3, reply.size() - 5);
        // "pass" and "resign" name no point, and vertex() would turn them into one without
        // complaint.
        if (move != "pass" && move != "resign") {
            EXPECT_EQ(game.get_square(vertex(move.c_str())), WHITE) << move;
        }
    }
}

TEST_F(GtpTest, AnalysisCommands) {
    // "influence" replies first, then draws the map on the log stream, top row first.  With
    // no playout statistics no stone counts as dead.
    game.init(9);
    run({"play b c7", "play w g3"});
    // The statistics are shared by the whole process, and playouts of an earlier test could
    // otherwise mark one of these two stones as dead.
    OwnershipStats::get()->reset();
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(run("4 influence"), "=4 \n\n");
    const std::string map = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(map.begin(), map.end(), '\n'), 9) << map;
    // A line is nine cells of two characters and a newline, 19 in all. c7 lies in the third line
    // from the top, after two lines, and in the third cell, after two cells: 2 x 19 + 2 x 2 = 42.
    // As find() returns the first match, no other X may come before it.
    EXPECT_EQ(map.find("X "), 2 * 19 + 4u) << map;  // c7: third line, third cell
    EXPECT_NE(map.find("O "), std::string::npos) << map;
    EXPECT_NE(map.find("x "), std::string::npos) << map;
    EXPECT_NE(map.find("o "), std::string::npos) << map;
    EXPECT_EQ(map.find('\n'), 18u);

    // "go" plays for the side to move and writes only to the log stream.
    game.init(9);
    run({"play b c3", "time_settings 0 0 1"});
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(run("go"), "");
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(game.move_number, 2u);
    EXPECT_EQ(game.get_to_move(), BLACK);
    // The move appears only in the log, so its text is rebuilt from the game's last move and
    // looked for there with its line end.
    EXPECT_NE(log.find(game.move_to_text(game.get_last_move()) + "\n"), std::string::npos);

    // "auto" plays until two passes in a row and answers nothing, not even at the end.
    game.init(19);
    // Four lines but three replies, because auto adds nothing to standard output. With no thinking
    // time and a 4x4 board the game soon reaches the two passes that end it.
    EXPECT_EQ(run({"boardsize 4", "komi 0.5", "time_settings 0 0 1", "auto"}), "= \n\n= \n\n= \n\n");
    EXPECT_GE(game.passes, 2);

    // "bench" plays its games on the game itself and leaves it cleared, size and komi kept.
    game.init(19);
    run({"boardsize 3", "komi 2.5", "play b b2"});
    EXPECT_EQ(run("gogui-bench"), "? unknown command\n\n");  // begins with "go" and is not "go"
    EXPECT_EQ(game.move_number, 1u);
    EXPECT_EQ(run("bench"), "");
    EXPECT_EQ(game.get_board_size(), 3);
    EXPECT_EQ(game.komi, 2.5f);
    EXPECT_EQ(game.stones_on_board[BLACK] + game.stones_on_board[WHITE], 0);

    // "pn" and "predict" answer empty and leave the game as it was.
    game.init(5);
    // White's stones on a3 and b1 leave the black pair on a1 and a2 a single liberty, b2.
    run({"play b a1", "play b a2", "play w a3", "play w b1"});  // one string of two stones
    const Game before = game;
#ifndef NORVU_SANITIZED  // the scan runs its full iteration count, too slow under sanitizers
    EXPECT_EQ(run("pn"), "= \n\n");
#endif
    EXPECT_EQ(run("1 predict"), "=1 \n\n");
    EXPECT_EQ(game.hash, before.hash);
    EXPECT_EQ(game.history.size(), before.history.size());
    game.init(19);
    EXPECT_EQ(run("predict"), "= \n\n");
}

TEST_F(GtpTest, LoadSgf) {
    const std::string path = std::string(NORVU_BINARY_DIR) + "/frontend_LoadSgf_Game.sgf";
    {
        // The inner block closes the file before loadsgf opens it; without the block the text
        // could still sit in the stream's buffer. The later blocks are there for the same reason.
        std::ofstream out(path);
        out << "(;GM[1]SZ[9]KM[5.5];B[ee];W[ce];B[gc];W[cg])";
    }
    // The 3 stops the record before its third move, so one stone of each colour is on the board
    // and Black is to move. The stones cancel out in mc_score, which leaves the komi of 5.5 read
    // from the file.
    EXPECT_EQ(run("loadsgf " + path + " 3"), "= \n\n");  // before the third move
    EXPECT_EQ(game.get_board_size(), 9);
    EXPECT_EQ(game.stones_on_board[BLACK], 1);
    EXPECT_EQ(game.stones_on_board[WHITE], 1);
    EXPECT_EQ(game.get_to_move(), BLACK);
    EXPECT_EQ(run("mc_score"), "= W+5.5\n\n");

    EXPECT_EQ(run("5 loadsgf " + path), "=5 \n\n");
    EXPECT_EQ(game.stones_on_board[BLACK] + game.stones_on_board[WHITE], 4);

    // A failed load leaves the game unchanged.
    run({"time_settings 100 10 1"});
    const std::uint64_t hash = game.hash;
    EXPECT_EQ(run("loadsgf " + path + ".missing"), "? Error opening file\n\n");
    EXPECT_EQ(run("loadsgf"), "? Error opening file\n\n");
    // A directory is refused with the same reply as a missing file.
    EXPECT_EQ(run("loadsgf " + std::string(NORVU_BINARY_DIR)), "? Error opening file\n\n");
    {
        std::ofstream out(path);
        out << "(;GM[3]SZ[9])";
    }
    EXPECT_EQ(run("loadsgf " + path), "? SGF Game is not a Go game\n\n");
    {
        std::ofstream out(path);
        out << "(;SZ[9];B[ee];W[ee])";
    }
    // The first stone of this record is legal and the second falls on the same point. The
    // unchanged hash shows that not even the first one reached the game.
    EXPECT_EQ(run("loadsgf " + path), "? Illegal move\n\n");
    EXPECT_EQ(game.hash, hash);
    EXPECT_EQ(game.clock.main_time, 10000);
    EXPECT_EQ(game.stones_on_board[BLACK] + game.stones_on_board[WHITE], 4);

    // Loading resets the clock to that of a new game.
    {
        std::ofstream out(path);
        out << "(;SZ[9];B[ee])";
    }
    EXPECT_EQ(run("loadsgf " + path), "= \n\n");
    EXPECT_EQ(game.clock.main_time, 60000);
    std::remove(path.c_str());
}

// The command word in any case, the file name as written: beside a file whose name differs
// only in case, the other file is read, and a missing one is named as written.
TEST_F(GtpTest, LoadSgfKeepsTheCaseOfTheFileName) {
    const std::string path = std::string(NORVU_BINARY_DIR) + "/frontend_Mixed_CASE.sgf";
    const std::string lower = std::string(NORVU_BINARY_DIR) + "/frontend_mixed_case.sgf";
    // Each stream is a temporary that closes at the end of its statement, so both files are
    // complete before they are loaded. The sizes 13 and 9 tell which one was read. The file system
    // has to keep names apart that differ only in case.
    std::ofstream(path) << "(;SZ[13];B[dd])";
    std::ofstream(lower) << "(;SZ[9];B[ee])";
    EXPECT_EQ(run("LOADSGF\t" + path + "  0"), "= \n\n");
    EXPECT_EQ(game.get_board_size(), 13);
    EXPECT_EQ(run("loadsgf\t" + lower + "  0"), "= \n\n");
    EXPECT_EQ(game.get_board_size(), 9);
    // The record has a single move, so stopping before the second one still places it.
    EXPECT_EQ(run("LoadSgf " + path + " 2"), "= \n\n");
    EXPECT_EQ(game.get_board_size(), 13);
    EXPECT_EQ(game.stones_on_board[BLACK], 1);
    std::remove(lower.c_str());
    const std::uint64_t hash = game.hash;
    // A third spelling that matches neither file exactly. It has to fail even though
    // frontend_Mixed_CASE.sgf is still there, and the game has to keep its hash.
    EXPECT_EQ(run("loadsgf " + std::string(NORVU_BINARY_DIR) + "/frontend_MIXED_case.sgf"),
              "? Error opening file\n\n");
    EXPECT_EQ(game.hash, hash);
    std::remove(path.c_str());
}

}  // namespace
