#pragma once
// The files the tools write, whole or not at all: the bytes go to a temporary file beside the
// file ("<file>.part"), which takes the file's place only once everything is written.  A write
// that fails leaves the file as it was, and the failure names the file and the system's reason.

#include <cstddef>
#include <cstdio>
#include <string>

class OutputFile {
public:
    // Opens the temporary file of path for writing.
    explicit OutputFile(std::string path);
    // Removes the temporary file when it has not taken the file's place.
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Appends bytes; false, and nothing more is written, once anything has failed.
    bool write(const void* data, std::size_t size);
    // Closes the temporary file, all written; false if anything has failed.
    bool close();
    // Closes the temporary file if open and puts it in the file's place; false if anything has
    // failed, and the file is then as it was.
    bool replace();
    // "Cannot write <path>: <the system's reason>" once something has failed, else "".
    const std::string& failure() const { return failure_; }

private:
    void fail(int error);
    void fail(const std::string& reason);
    std::string path_;
    std::string part_;
    std::FILE* file_ = nullptr;
    bool placed_ = false;
    std::string failure_;
};

// Writes the file whole (OutputFile); false, with the failure in *failure, when it cannot be
// written.
bool write_whole_file(const std::string& path, const std::string& bytes, std::string* failure);
