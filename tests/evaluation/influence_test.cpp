// Dilation-erosion influence maps (the grids are compared as text) and dead-stone cleaning from
// the ownership statistics.

#include "evaluation/influence.h"

#include <gtest/gtest.h>

#include <sstream>

#include "evaluation/ownership.h"
#include "tests/support/fixture.h"

namespace {

std::string grid(const Board& b, const std::vector<int>& map) {
    std::ostringstream out;
    for (int y = b.board_size - 1; y >= 0; y--) {
        for (int x = 0; x < b.board_size; x++) out << (x ? " " : "") << map[b.xy_to_vertex(x, y)];
        out << "\n";
    }
    return out.str();
}

TEST(Influence, DilationErosionMaps) {
    struct Case { const char* board; int erosions; const char* map; } cases[] = {
        // A lone stone: no point ever has a neighbour at 0 or below, so erosion changes nothing.
        {R"(
            . . . . .
            . . . . .
            . . X . .
            . . . . .
            . . . . .
        )", 0, "4 7 8 7 4\n7 12 14 12 7\n8 14 144 14 8\n7 12 14 12 7\n4 7 8 7 4\n"},
        {R"(
            . . . . .
            . . . . .
            . . X . .
            . . . . .
            . . . . .
        )", 21, "4 7 8 7 4\n7 12 14 12 7\n8 14 144 14 8\n7 12 14 12 7\n4 7 8 7 4\n"},
        // Two stones facing each other: column c stays 0.
        {R"(
            . . . . .
            . . . . .
            . X . O .
            . . . . .
            . . . . .
        )", 10, "2 0 0 0 -2\n10 1 0 -1 -10\n11 130 0 -130 -11\n10 1 0 -1 -10\n2 0 0 0 -2\n"},
        {R"(
            . . . . .
            . . . . .
            . X . O .
            . . . . .
            . . . . .
        )", 21, "0 0 0 0 0\n0 0 0 0 0\n11 119 0 -119 -11\n0 0 0 0 0\n0 0 0 0 0\n"},
    };
    for (const Case& c : cases) {
        const SuperkoPosition pos = fixture::position_from_text(c.board);
        std::vector<int> map;
        dilation_erosion_map(map, pos, c.erosions);
        ASSERT_EQ(map.size(), static_cast<size_t>(pos.num_vertices));
        EXPECT_EQ(grid(pos, map), c.map) << c.erosions << " erosions";
        for (int v = 0; v < pos.num_vertices; v++) {
            if (pos.squares[v] == OFF_BOARD) {
                EXPECT_EQ(map[v], 0);
            }
        }
    }
}

TEST(Influence, CleaningFollowsOwnershipRatios) {
    const SuperkoPosition pos = fixture::position_from_text(R"(
        X X O O
        . . . .
        . . . .
        . . . .
    )");
    const int a4 = fixture::vertex_at(pos, "a4"), b4 = fixture::vertex_at(pos, "b4");
    const int c4 = fixture::vertex_at(pos, "c4"), d4 = fixture::vertex_at(pos, "d4");
    OwnershipStats& stats = *OwnershipStats::get();
    stats.reset();
    Board cleaned;
    clean_dead_stones(cleaned, pos);  // no playout counted: nothing removed
    EXPECT_EQ(fixture::board_to_text(cleaned), fixture::board_to_text(pos));

    // Five playouts: a4 Black's in none (0.0, removed), b4 in one (0.2, kept), c4 in four
    // (0.8, kept), d4 in all (1.0, removed).
    for (int k = 0; k < 5; k++) {
        bool black[NUM_VERTICES] = {};
        black[b4] = k == 0;
        black[c4] = k > 0;
        black[d4] = true;
        stats.add_playout(black, NUM_VERTICES, k % 2 == 0);
    }
    clean_dead_stones(cleaned, pos);
    EXPECT_EQ(cleaned.squares[a4], EMPTY);
    EXPECT_EQ(cleaned.squares[b4], BLACK);
    EXPECT_EQ(cleaned.squares[c4], WHITE);
    EXPECT_EQ(cleaned.squares[d4], EMPTY);
    EXPECT_EQ(pos.squares[a4], BLACK);  // the position itself is untouched

    // The 10- and 21-erosion maps are those of the cleaned board.
    std::vector<int> expected, map;
    dilation_erosion_map(expected, cleaned, 21);
    dilation_erosion_map_21(map, pos);
    EXPECT_EQ(map, expected);
    dilation_erosion_map(expected, cleaned, 10);
    dilation_erosion_map_10(map, pos);
    EXPECT_EQ(map, expected);
    stats.reset();
}

}  // namespace
