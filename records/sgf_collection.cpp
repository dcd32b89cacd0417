// The three collection scanners.  Each reads the file one byte at a time through the stream
// buffer (binary mode, no line-end translation).

#include "records/sgf_collection.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "records/sgf_error.h"
#include "rules/log.h"

namespace {

// Opens a game-record file for reading.  Only regular files are read: a FIFO, a terminal or
// a device such as /dev/zero would block the program or never end, so they are refused like
// a missing file.
void open_record_file(const std::string& path, std::ifstream& in) {
    std::error_code error;
    if (path.empty() || !std::filesystem::is_regular_file(path, error)) {
        throw SgfError("Error opening file");
    }
    in.open(path, std::ios::in | std::ios::binary);
    if (!in.is_open()) {
        throw SgfError("Error opening file");
    }
}

bool is_blank(int c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

constexpr int END = std::char_traits<char>::eof();

}  // namespace

int count_sgf_games(const std::string& path) {
    std::ifstream in;
    open_record_file(path, in);
    std::streambuf* buffer = in.rdbuf();
    // The depth may go negative (a ")" without its "("); 64 bits so that no file overflows it.
    long long depth = 0;
    int count = 0;
    auto next_non_blank = [buffer]() {
        int c;
        do {
            c = buffer->sbumpc();
        } while (c != END && is_blank(c));
        return c;
    };
    for (;;) {
        int c = next_non_blank();
        if (c == END) {
            return count;
        }
        if (c < 0x80) {
            if (c == '(') {
                ++depth;
            } else if (c == ')') {
                if (--depth == 0) {
                    ++count;
                }
            }
            continue;
        }
        // A run of bytes of 0x80 and above, and the byte that ends it, are not examined.
        do {
            c = next_non_blank();
            if (c == END) {
                return count;
            }
        } while (c >= 0x80);
    }
}

std::string read_sgf_game_text(const std::string& path, int index) {
    std::ifstream in;
    open_record_file(path, in);
    std::streambuf* buffer = in.rdbuf();
    long long depth = 0;
    int game = 0;
    std::string text;
    std::string result;
    while (game <= index) {
        const int b = buffer->sbumpc();
        if (b == END) {
            break;
        }
        if (game == index) {
            text.push_back(static_cast<char>(b));
        }
        if (b == '(') {
            if (depth == 0) {
                buffer->sbumpc();  // the ";" of the root node, whatever it is
                if (game == index) {
                    text.clear();
                }
            }
            ++depth;
        } else if (b == ')') {
            if (--depth == 0) {
                if (game == index) {
                    result.assign(text, 0, text.size() - 1);
                }
                ++game;
            }
        }
    }
    return result;
}

std::vector<std::string> split_sgf_games(const std::string& path) {
    std::ifstream in;
    open_record_file(path, in);
    std::streambuf* buffer = in.rdbuf();
    long long line = 0;
    long long value_depth = 0;
    long long depth = 0;
    std::string text;
    std::vector<std::string> games;
    for (;;) {
        const int b = buffer->sbumpc();
        if (b == END) {
            return games;
        }
        if (b == '\n') {
            ++line;
        }
        text.push_back(static_cast<char>(b));
        if (value_depth > 0 && b == '\\') {
            // The escaped byte is taken as it is.
            const int escaped = buffer->sbumpc();
            if (escaped == END) {
                return games;
            }
            if (escaped == '\n') {
                ++line;
            }
            text.push_back(static_cast<char>(escaped));
            continue;
        }
        if (b == '(' && value_depth == 0) {
            if (depth == 0) {
                buffer->sbumpc();  // the ";" of the root node, whatever it is
                text.clear();
            }
            ++depth;
        } else if (b == ')' && value_depth == 0) {
            if (--depth == 0) {
                games.push_back(text);
            }
        } else if (b == '[') {
            ++value_depth;
        } else if (b == ']') {
            if (--value_depth < 0) {
                log_printf("Tag error on line %lld", line);
            }
        }
    }
}
