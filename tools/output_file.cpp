// OutputFile: a temporary file beside the file, renamed over it once complete.

#include "tools/output_file.h"

#include <cerrno>
#include <filesystem>
#include <system_error>
#include <utility>

// Bytes collect in part_, and path_ changes only when replace() renames the finished file over it,
// so a failed run leaves an earlier file intact. The first failure is kept in failure_ and makes
// later write(), close() and replace() calls return false, so a caller can chain them and read one
// reason at the end. The destructor discards whatever was not placed.
OutputFile::OutputFile(std::string path) : path_(std::move(path)), part_(path_ + ".part") {
    errno = 0;
    file_ = std::fopen(part_.c_str(), "wb");
    if (file_ == nullptr) {
        fail(errno);
    }
}

OutputFile::~OutputFile() {
    if (file_ != nullptr) {
        std::fclose(file_);
    }
    if (!placed_) {
        std::error_code ignored;
        std::filesystem::remove(part_, ignored);
    }
}

void OutputFile::fail(int error) {
    // A stream that fails without setting an error number still fails.
    fail(std::generic_category().message(error != 0 ? error : EIO));
}

void OutputFile::fail(const std::string& reason) {
    // Later errors often follow from the first, so they must not overwrite its reason.
    if (failure_.empty()) {
        failure_ = "Cannot write " + path_ + ": " + reason;
    }
}

bool OutputFile::write(const void* data, std::size_t size) {
    if (!failure_.empty() || file_ == nullptr) {
        return false;
    }
    errno = 0;
    if (size > 0 && std::fwrite(data, 1, size, file_) != size) {
        fail(errno);
        return false;
    }
    return true;
}

bool OutputFile::close() {
    if (file_ != nullptr) {
        errno = 0;
        const bool flushed = std::fflush(file_) == 0;
        // fclose may change errno, so the flush's error number is saved before it.
        const int error = errno;
        const bool closed = std::fclose(file_) == 0;
        // A stream is unusable after fclose even when that fails; clearing it keeps the destructor
        // from closing it twice.
        file_ = nullptr;
        if (!flushed || !closed) {
            fail(flushed ? errno : error);
        }
    }
    return failure_.empty();
}

bool OutputFile::replace() {
    if (placed_) {
        return true;
    }
    // Buffered bytes may fail to reach the disk only at this point, which must stop the rename.
    if (!close()) {
        return false;
    }
    std::error_code error;
    std::filesystem::rename(part_, path_, error);
    if (error) {
        fail(error.message());
        return false;
    }
    placed_ = true;
    return true;
}

bool write_whole_file(const std::string& path, const std::string& bytes, std::string* failure) {
    OutputFile file(path);
    if (file.write(bytes.data(), bytes.size()) && file.replace()) {
        return true;
    }
    if (failure != nullptr) {
        *failure = file.failure();
    }
    return false;
}
