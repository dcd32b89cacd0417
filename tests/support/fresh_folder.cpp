/*
 * Gives each test a newly made working folder under the system's temporary one, and on the way out
 * restores the previous working folder before deleting it.
 */
#include "tests/support/fresh_folder.h"

#include <random>
#include <system_error>

namespace fixture {

void InFreshFolder::SetUp() {
    const std::filesystem::path base = std::filesystem::temp_directory_path();
    std::random_device seed;
    std::mt19937_64 draw(seed());
    for (int attempt = 0; attempt < 100 && dir_.empty(); attempt++) {
        const std::filesystem::path candidate = base / ("norvu-" + name_ + "-" + std::to_string(draw() % 1000000000));
        std::error_code error;
        // create_directory returns false for a folder that already exists, so a name in use leads
        // to another draw, up to 100.
        if (std::filesystem::create_directory(candidate, error)) dir_ = candidate;
    }
    ASSERT_FALSE(dir_.empty()) << "no fresh folder under " << base;
    old_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
}

void InFreshFolder::TearDown() {
    // An empty dir_ means SetUp failed before changing folder, so old_ was never set.
    if (dir_.empty()) return;
    std::filesystem::current_path(old_);
    std::error_code error;
    std::filesystem::remove_all(dir_, error);
    EXPECT_FALSE(error) << "removing " << dir_ << ": " << error.message();
}

}  // namespace fixture
