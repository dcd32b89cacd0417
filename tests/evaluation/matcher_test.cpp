// The 3x3 pattern tables against a plain expansion of the pattern list: every code looked up by
// its canonical form, computed from the offsets of its points.

#include "evaluation/matcher.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "evaluation/playout_policy.h"
#include "rules/random.h"
#include "tests/evaluation/playout_reference.h"
#include "tests/support/fixture.h"

namespace {

// Image of a code under symmetry s, from the offsets: the content of the point at offset p
// goes to T(p), the flag of an orthogonal point with it.
int plain_image(int code, int s) {
    auto map = [s](int x, int y, int& tx, int& ty) {
        const int table[8][4] = {{1, 0, 0, 1},  {0, -1, 1, 0},  {-1, 0, 0, -1}, {0, 1, -1, 0},
                                 {0, 1, 1, 0},  {-1, 0, 0, 1},  {0, -1, -1, 0}, {1, 0, 0, -1}};
        // (tx, ty) = (a x + b y, c x + d y)
        tx = table[s][0] * x + table[s][1] * y;
        ty = table[s][2] * x + table[s][3] * y;
    };
    const int dx[8] = {-1, 0, 1, -1, 1, -1, 0, 1};
    const int dy[8] = {-1, -1, -1, 0, 0, 1, 1, 1};
    auto field = [&](int x, int y) {
        for (int k = 0; k < 8; k++) {
            if (dx[k] == x && dy[k] == y) return k;
        }
        return -1;
    };
    const int flag_x[4] = {0, -1, 1, 0};  // bits 19, 18, 17, 16
    const int flag_y[4] = {-1, 0, 0, 1};
    int out = 0;
    for (int k = 0; k < 8; k++) {
        int tx, ty;
        map(dx[k], dy[k], tx, ty);
        out |= ((code >> (14 - 2 * k)) & 3) << (14 - 2 * field(tx, ty));
    }
    for (int j = 0; j < 4; j++) {
        if (code & (1 << (19 - j))) {
            int tx, ty;
            map(flag_x[j], flag_y[j], tx, ty);
            for (int i = 0; i < 4; i++) {
                if (flag_x[i] == tx && flag_y[i] == ty) out |= 1 << (19 - i);
            }
        }
    }
    return out;
}

int plain_canonical(int code) {
    int best = code;
    for (int s = 0; s < 8; s++) best = std::min(best, plain_image(code, s));
    return best;
}

int plain_swap(int code) {
    int out = code & 0xf0000;
    for (int k = 0; k < 8; k++) {
        int c = (code >> (2 * k)) & 3;
        if (c < 2) c ^= 1;
        out |= c << (2 * k);
    }
    return out;
}

std::uint16_t plain_value(const std::map<int, float>& listed, int canonical) {
    const auto it = listed.find(canonical);
    if (it == listed.end()) return 256;
    const double v = static_cast<double>(it->second) * 256.0;
    return v >= 65535.0 ? 65535 : static_cast<std::uint16_t>(v);
}

#ifdef NORVU_SANITIZED
constexpr int CODE_STEP = 61;
#else
constexpr int CODE_STEP = 1;
#endif

TEST(Matcher, BuiltinRowsAndTheirImages) {
    const Matcher& m = *Matcher::get();
    struct Case { int code; int colour; int value; } cases[] = {
        {0x1159, BLACK, 6363}, {0x1a811, BLACK, 1683}, {0xaaaa, BLACK, 37},
        {0xaabf, BLACK, 0},    {0xaeff, BLACK, 0},
        // Other orientations of 0x1159, and its colour exchange for White.
        {0x1585, BLACK, 6363}, {0x5254, BLACK, 6363}, {0x6544, BLACK, 6363}, {0x4408, WHITE, 6363},
        // All empty for White is the same class.
        {0xaaaa, WHITE, 37},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(m.weights[c.colour][c.code], c.value) << std::hex << c.code << " colour " << c.colour;
    }
    // A class the list does not hold is neutral, in every orientation and for both colours.
    std::set<int> listed;
    for (const Matcher::Pattern& p : Matcher::builtin_patterns()) listed.insert(p.code);
    int unlisted = 0;
    while (listed.count(Matcher::canonical_code(unlisted)) != 0) unlisted++;
    for (int s = 0; s < 8; s++) {
        const int image = Matcher::symmetry_image(unlisted, s);
        EXPECT_EQ(m.weights[BLACK][image], 256) << std::hex << image;
        EXPECT_EQ(m.weights[WHITE][Matcher::colour_swap(image)], 256) << std::hex << image;
    }
}

TEST(Matcher, BuiltinCodesAreDistinctAndCanonical) {
    std::map<int, int> seen;
    for (const Matcher::Pattern& p : Matcher::builtin_patterns()) {
        EXPECT_EQ(plain_canonical(p.code), p.code) << std::hex << p.code;
        EXPECT_GT(p.weight, 0.0f);
        EXPECT_EQ(seen[p.code]++, 0) << std::hex << p.code;
    }
}

TEST(Matcher, HelpersMatchPlainDefinitions) {
    Rng rng(7);
    for (int k = 0; k < 20000; k++) {
        const int code = static_cast<int>(rng.random() & 0xfffff);
        for (int s = 0; s < 8; s++) ASSERT_EQ(Matcher::symmetry_image(code, s), plain_image(code, s));
        ASSERT_EQ(Matcher::canonical_code(code), plain_canonical(code));
        ASSERT_EQ(Matcher::colour_swap(code), plain_swap(code));
    }
    // A flag on v-W turns with its point: rotating by a quarter puts it on v-1 or v+1.
    EXPECT_EQ(Matcher::symmetry_image(1 << 19, 1) & 0xf0000, 1 << 17);
    EXPECT_EQ(Matcher::symmetry_image(1 << 19, 3) & 0xf0000, 1 << 18);
}

TEST(Matcher, TablesEqualPlainExpansionOfAList) {
    // Random canonical codes (some with atari flags), a repeated code (its first weight stays),
    // a non-canonical code (matches nothing) and weights on both sides of 1/256 and 256.
    Rng rng(11);
    std::vector<Matcher::Pattern> list;
    for (int k = 0; k < 300; k++) {
        const int code = plain_canonical(static_cast<int>(rng.random() & 0xfffff));
        list.push_back({code, static_cast<float>(rng.randint(5000)) / 100.0f});
    }
    list.push_back({list[3].code, 7.0f});
    list.push_back({0x1159, 0.001f});
    list.push_back({0x5254, 9.0f});  // not canonical
    list.push_back({0xaaaa, 300.0f});
    std::map<int, float> listed;
    for (const auto& p : list) listed.insert({p.code, p.weight});

    const Matcher m(list);
    for (int i = 0; i < Matcher::CODE_COUNT; i += CODE_STEP) {
        ASSERT_EQ(m.weights[0][i], plain_value(listed, plain_canonical(i))) << std::hex << i;
        ASSERT_EQ(m.weights[1][i], plain_value(listed, plain_canonical(plain_swap(i)))) << std::hex << i;
    }
    EXPECT_EQ(m.weights[0][0x1159], 0);      // below 1/256
    EXPECT_EQ(m.weights[0][0xaaaa], 65535);  // saturated
}

TEST(Matcher, TableValues) {
    struct Case { float weight; int value; } cases[] = {
        {1.0f, 256}, {24.8571f, 6363}, {0.5f, 128}, {1.0f / 512, 0}, {255.99f, 65533}, {256.0f, 65535},
        {1e9f, 65535}, {0.0f, 0}, {-3.0f, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(Matcher::table_value(c.weight), c.value) << c.weight;
}

TEST(Matcher, TuningParametersStartAtOneAndDoNotChangeTheBuiltinTables) {
    EXPECT_EQ(tuning_parameters, std::vector<float>{1.0f});
    // Genes of 1.0 leave every class as it is: such a candidate's Matcher equals the built-in
    // one (the genes' effect is tested with the genetic tuner).
    const std::vector<float> saved = tuning_parameters;
    tuning_parameters.assign(60, 1.0f);
    const Matcher candidate;
    tuning_parameters = saved;
    const Matcher& builtin = *Matcher::get();
    for (int c : {BLACK, WHITE}) {
        EXPECT_TRUE(std::equal(candidate.weights[c].get(), candidate.weights[c].get() + Matcher::CODE_COUNT,
                               builtin.weights[c].get()));
    }
}

TEST(Matcher, InstalledTableDrivesTheNextPolicyMove) {
    // White has just played the centre of an empty 5x5 board: Black's stage-1 candidates are the
    // eight points around it.  A table that halves the orthogonal points' class drops them
    // (128 is below the stage-1 threshold), so only diagonal points are played.
    SuperkoPosition start = fixture::position_from_text(R"(
        . . . . .
        . . . . .
        . . . . .
        . . . . .
        . . . . .
    )");
    start.play_move(WHITE, fixture::vertex_at(start, "c3"));
    const int orthogonal_code = Matcher::canonical_code(pattern3x3_code(start, fixture::vertex_at(start, "b3")));
    const std::set<int> diagonals = {fixture::vertex_at(start, "b2"), fixture::vertex_at(start, "d2"),
                                     fixture::vertex_at(start, "b4"), fixture::vertex_at(start, "d4")};
    Rng::get_global().seed(5);
    int orthogonal_before = 0;
    for (int k = 0; k < 64; k++) {
        Position pos(start);
        PolicyScratch scratch;
        orthogonal_before += diagonals.count(play_policy_move(pos, scratch, BLACK)) == 0;
    }
    EXPECT_GT(orthogonal_before, 0);

    reference::ScopedMatcher installed(new Matcher({{orthogonal_code, 0.5f}}));
    EXPECT_EQ(Matcher::get()->weights[BLACK][pattern3x3_code(start, fixture::vertex_at(start, "d3"))], 128);
    for (int k = 0; k < 64; k++) {
        Position pos(start);
        PolicyScratch scratch;
        EXPECT_EQ(diagonals.count(play_policy_move(pos, scratch, BLACK)), 1u);
    }
}

}  // namespace
