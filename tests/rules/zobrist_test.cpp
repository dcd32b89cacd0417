/*
 * Pins the generator's state after seeding and the ko_hash of empty and one-stone boards as exact
 * constants, so a change in seeding, table setup or hashing that alters a value fails here.
 */
#include <gtest/gtest.h>

#include "rules/position.h"
#include "rules/random.h"
#include "rules/zobrist.h"
#include "tests/support/fixture.h"

namespace {

TEST(Zobrist, SeedStateAndPinnedStoneArrangementHashes) {
    Rng rng(5489);
    EXPECT_EQ(rng.s1, 0x22c9409fu);
    EXPECT_EQ(rng.s2, 0xb0422c59u);
    EXPECT_EQ(rng.s3, 0x95a14d75u);

    ZobristTables::init();
    SuperkoPosition pos;
    pos.init(9, 7.5f);
    EXPECT_EQ(pos.ko_hash, 0xf64da7066702b027ULL);
    pos.play_move(BLACK, fixture::vertex_at(pos, "e5"));
    EXPECT_EQ(pos.ko_hash, 0xf6760a0d837545ebULL);
    pos.init(19, 7.5f);
    EXPECT_EQ(pos.ko_hash, 0x15d007fee8e91047ULL);
}

}  // namespace
