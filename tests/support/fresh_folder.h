#pragma once
// A test that runs in a fresh folder of its own: the tools write their files into the working
// folder, so each test starts with an empty one and leaves nothing behind.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace fixture {

class InFreshFolder : public ::testing::Test {
protected:
    // The folder is made under the system's temporary folder, named "norvu-<name>-" and a
    // number no other folder there has.
    explicit InFreshFolder(std::string name) : name_(std::move(name)) {}

    // Makes the folder and enters it.
    void SetUp() override;
    // Goes back to the folder the test started in and removes the fresh one with everything in it.
    void TearDown() override;

    const std::filesystem::path& dir() const { return dir_; }

private:
    std::string name_;
    std::filesystem::path dir_;
    std::filesystem::path old_;
};

}  // namespace fixture
