// The generator's seeding and draws, the log printer and the status hook, the platform layer.

#include <gtest/gtest.h>

#include <string>

#ifndef _WIN32
#include <unistd.h>
#endif

#include "rules/log.h"
#include "rules/platform.h"
#include "rules/random.h"

namespace {

// Compares the generator with stored states and with values derived from its own raw draws, so a
// change in seeding or scaling shows as an exact mismatch. The log test captures both output
// streams, and the pipe test swaps standard input and puts it back. The global generator and the
// standard streams are shared by the process, so a test sets or redirects them before relying on
// them.
TEST(Rng, SeedingGivesTheListedStates) {
    const Rng a(5489);
    EXPECT_EQ(a.s1, 0x22c9409fu);
    EXPECT_EQ(a.s2, 0xb0422c59u);
    EXPECT_EQ(a.s3, 0x95a14d75u);
    for (std::uint32_t seed : {0u, 1u}) {
        Rng b(seed);
        EXPECT_EQ(b.s1, 0x2c2c57efu);
        EXPECT_EQ(b.s2, 0xcfaaf169u);
        EXPECT_EQ(b.s3, 0xe3582d35u);
        b.seed(5489);
        EXPECT_EQ(b.s1, a.s1);
    }
    // -1 seeds from the time; the state keeps its low bits set.
    const Rng t(static_cast<std::uint32_t>(-1));
    EXPECT_GE(t.s1, 2u);
    EXPECT_GE(t.s2, 8u);
    EXPECT_GE(t.s3, 16u);
}

TEST(Rng, BoundedAndOneBitDraws) {
    Rng a(77), b(77), c(77);
    // Equal seeds keep a, b and c in step: each call must use up exactly one raw draw, or later
    // rounds disagree.
    for (int i = 0; i < 100000; i++) {
        const std::uint32_t r = a.random();
        EXPECT_EQ(b.random_bit(), r >> 31);
        // The top 16 bits are scaled to the bound: for 65535 and bound 3, 196605 >> 16 gives 2, so
        // the bound itself is not reached.
        EXPECT_EQ(c.randint(3), ((r >> 16) * 3u) >> 16);
    }
    Rng d(5);
    int counts[3] = {0, 0, 0};
    for (int i = 0; i < 30000; i++) {
        EXPECT_EQ(d.randint(1), 0u);
        const std::uint32_t k = d.randint(3);
        ASSERT_LT(k, 3u);
        counts[k]++;
        EXPECT_LT(d.randint(65535), 65535u);
    }
    for (int n : counts) EXPECT_GT(n, 9000);
    // The bounded draw uses only the low 16 bits of its bound.
    Rng e(9), f(9);
    EXPECT_EQ(e.randint(65536), 0u);
    EXPECT_EQ(f.randint(65536 + 7), Rng(9).randint(7));
}

TEST(Rng, GlobalCanBeSeededForDeterminism) {
    Rng::get_global().seed(1234);
    const std::uint32_t first = Rng::get_global().random();
    Rng::get_global().seed(1234);
    EXPECT_EQ(Rng::get_global().random(), first);
    EXPECT_EQ(first, Rng(1234).random());
}

TEST(Log, PrintfWritesToStandardErrorAndStatusWritesNothing) {
    ::testing::internal::CaptureStderr();
    ::testing::internal::CaptureStdout();
    log_printf("%d visits, %s\n", 42, "ok");
    status_printf("Thinking at most %.1f seconds...", 3.5);
    // Long enough to show a cut-off; the closing bar proves that text after the argument survives
    // too.
    const std::string long_text(5000, 'x');
    log_printf("%s|", long_text.c_str());
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "42 visits, ok\n" + long_text + "|");
}

TEST(Platform, ProcessorsAndPendingInput) {
    EXPECT_GE(processor_count(), 1);
#ifdef _WIN32
    GTEST_SKIP() << "standard input as a POSIX pipe; the Windows test of pending input is "
                    "tests/windows/pipe_driver with ponder_probe";
#else
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const int saved = dup(STDIN_FILENO);
    ASSERT_GE(saved, 0);
    ASSERT_EQ(dup2(fds[0], STDIN_FILENO), STDIN_FILENO);
    // The write end is still open, so the pipe is empty but not at end of file.
    EXPECT_FALSE(input_pending());
    ASSERT_EQ(write(fds[1], "x\n", 2), 2);
    EXPECT_TRUE(input_pending());
    // Standard input must be restored before the saved descriptor is closed.
    dup2(saved, STDIN_FILENO);
    close(saved);
    close(fds[0]);
    close(fds[1]);
#endif
}

}  // namespace
