// The proof-number capture search on small capture problems, with its exact log lines.

#include "search/proof_search.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/fixture.h"

namespace {

using fixture::position_from_text;
using fixture::vertex_at;

// The log lines of solving the string at the point.
std::string solve_output(const SuperkoPosition& pos, const char* point) {
    ProofSearch search(pos);
    // solve takes a string id, not a vertex, so the point must lie on a stone of the string to be
    // solved.
    const int group = pos.string_id[vertex_at(pos, point)];
    // Capture starts after the search is constructed, so the expected text holds what solve itself
    // writes.
    testing::internal::CaptureStderr();
    search.solve(group);
    return testing::internal::GetCapturedStderr();
}

std::string scan_output(const SuperkoPosition& pos) {
    ProofSearch search(pos);
    testing::internal::CaptureStderr();
    search.scan_groups();
    return testing::internal::GetCapturedStderr();
}

// One black string of 13 stones on 7x7 with separate one-point eyes at c5 and e5. White cannot
// fill either eye while the other stays open.
const char* const TWO_EYES = R"(
    . . . . . . .
    . X X X X X .
    . X . X . X .
    . X X X X X .
    . . . . . . .
    . . . . . . .
    . . . . . . .
)";

TEST(ProofSearch, GroupWithTwoEyesIsProvedAtOnce) {
    const SuperkoPosition pos = position_from_text(TWO_EYES, WHITE);
    // P and D count towards the claim that the string stands: P 0 means it stands, D 0 means it is
    // captured. Iter 0 shows that the answer came from the evaluation of the root, before any
    // expansion.
    EXPECT_EQ(solve_output(pos, "b6"), "P: 0 D: 10000000 Iter: 0 PV: \n");
}

TEST(ProofSearch, AfterTwoPassesEveryGroupStands) {
    SuperkoPosition pos = position_from_text(R"(
        . . . . .
        . X X . .
        X O O . .
        . X X . .
        . . . . .
    )", BLACK);
    // The white string has one liberty left and Black would be to move, so without the two passes
    // this board gives the opposite result, as the next test shows.
    pos.play_move(BLACK, PASS);
    pos.play_move(WHITE, PASS);
    EXPECT_EQ(solve_output(pos, "b3"), "P: 0 D: 10000000 Iter: 0 PV: \n");
}

TEST(ProofSearch, FillingTheLastLibertyIsDisprovedAtEvaluation) {
    const SuperkoPosition pos = position_from_text(R"(
        . . . . .
        . X X . .
        X O O . .
        . X X . .
        . . . . .
    )", BLACK);
    // The string b3, c3 has its last liberty at d3. Black's move there captures it, which ends the
    // search after one iteration with that move as the variation.
    EXPECT_EQ(solve_output(pos, "b3"), "P: 10000000 D: 0 Iter: 1 PV: d3 \n");
}

struct Problem {
    const char* name;
    const char* board;
    int to_move;
    const char* group;
    // True expects the final line to report D 0, false expects P 0.
    bool captured;
};

// Known answers: a ladder, and a group that lives with the attacker to move.
const Problem PROBLEMS[] = {
    {"ladder", R"(
        . . . . . . . . .
        . . . . . . . . .
        . . . . . . . . .
        . . . . . . . . .
        . . . . . . . . .
        . . . X . . . . .
        . . X O O X . . .
        . . . X . . . . .
        . . . . . . . . .
    )", BLACK, "d3", true},
    {"two eyes, attacker to move", TWO_EYES, BLACK, "b6", false},
};

TEST(ProofSearch, KnownCaptureProblems) {
    for (const Problem& p : PROBLEMS) {
        SCOPED_TRACE(p.name);
        const SuperkoPosition pos = position_from_text(p.board, p.to_move);
        const std::string out = solve_output(pos, p.group);
        // The search may log interim results, so the verdict is read from the last one. The
        // pattern "P: " does not match inside "PV: ", which would otherwise be found later in the
        // same line.
        const std::string last = out.substr(out.rfind("P: "));
        if (p.captured) {
            EXPECT_EQ(last.find("P: 10000000 D: 0 "), 0u) << out;
        } else {
            EXPECT_EQ(last.find("P: 0 D: 10000000 "), 0u) << out;
        }
    }
}

TEST(ProofSearch, ScanSkipsSingleStonesAndMarksConnectedStrings) {
    EXPECT_EQ(scan_output(position_from_text(R"(
        . . . . .
        . X . O .
        . . . . .
        . O . X .
        . . . . .
    )")), "");

    // A string with two eyes, and a second string sharing a liberty that has three black
    // neighbours (the border counts as black): one search, both ids in its marking line.
    const SuperkoPosition pos = position_from_text(R"(
        X X X X . X .
        . X . X . X .
        X X X X . . .
        . . . . . . .
        . . . . . . .
        . . . . . . .
        . . . . . . .
    )", WHITE);
    // The log prints a string id as the text of a vertex, and that need not be the point used for
    // the lookup. Converting the ids the same way keeps the test free of which stone names the
    // string.
    const std::string main_id = pos.move_to_text(pos.string_id[vertex_at(pos, "a5")]);
    const std::string joined_id = pos.move_to_text(pos.string_id[vertex_at(pos, "f6")]);
    // The shared liberty is e7, with d7, f7 and the upper border around it. The string f6, f7
    // therefore gets no scanning line of its own.
    EXPECT_EQ(scan_output(pos), "Scanning group " + main_id + "\n" +
                                    "P: 0 D: 10000000 Iter: 0 PV: \n" +
                                    "Marking " + main_id + " " + joined_id + " as seen\n");
}

TEST(ProofSearch, ExpansionFromAnEmptyGroupPointMakesNoChildren) {
    const SuperkoPosition pos = position_from_text(TWO_EYES, BLACK);
    ProofNode node;
    // a1 is empty in the diagram, so the group passed in has no stones. The node then carries the
    // numbers of a captured string: the proof is infinite and the disproof 0.
    EXPECT_EQ(node.expand(pos, WHITE, vertex_at(pos, "a1"), 0), 0);
    EXPECT_FALSE(node.expanded);
    EXPECT_EQ(node.proof, PROOF_INFINITY);
    EXPECT_EQ(node.disproof, 0);
}

TEST(ProofSearch, CandidatesThatRepeatAnArrangementAreNoChildren) {
    // White just captured at the ko; Black's immediate recapture would repeat the arrangement.
    SuperkoPosition pos = position_from_text(R"(
        . . . . .
        . X O . .
        X O . O .
        . X O . .
        . . . . .
    )", BLACK);
    pos.play_move(BLACK, vertex_at(pos, "c3"));   // black takes the ko
    // This restores the diagram's arrangement. Black at c3 would then recreate the arrangement
    // that followed the first move, which is the repetition that expand has to leave out.
    pos.play_move(WHITE, vertex_at(pos, "b3"));   // white retakes
    ProofNode root;
    const int group = pos.string_id[vertex_at(pos, "b4")];
    root.evaluate(pos, PASS, BLACK, group, 0);
    root.expand(pos, BLACK, group, 0);
    for (const ProofNode& child : root.children) {
        EXPECT_NE(child.move, vertex_at(pos, "c3"));
    }
}

}  // namespace
