// The collection scanner.  It reads the file one byte at a time through the stream buffer
// (binary mode, no line-end translation).

#include "records/sgf_collection.h"

#include <filesystem>
#include <fstream>
#include <system_error>

#include "records/sgf_error.h"
#include "records/sgf_text.h"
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


constexpr int END = std::char_traits<char>::eof();

// The stray "]" messages of one scan: the first few, one a line, then a count of the rest
// when the scan ends, so that a file full of them cannot flood the log.
class TagErrors {
public:
    static constexpr long long LOGGED = 5;
    TagErrors() = default;
    TagErrors(const TagErrors&) = delete;
    TagErrors& operator=(const TagErrors&) = delete;
    ~TagErrors() {
        if (count_ > LOGGED) {
            log_printf("%lld more tag errors in the file\n", count_ - LOGGED);
        }
    }
    void report(long long line) {
        if (++count_ <= LOGGED) {
            log_printf("Tag error on line %lld\n", line);
        }
    }

private:
    long long count_ = 0;
};

// Calls on_game with the text of each complete game (ending with its closing ")"), in file
// order, until it returns false.
template <class OnGame>
void scan_games(const std::string& path, OnGame on_game) {
    std::ifstream in;
    open_record_file(path, in);
    std::streambuf* buffer = in.rdbuf();
    TagErrors tag_errors;
    long long line = 1;
    long long depth = 0;  // 0 outside every game
    bool in_value = false;
    std::string text;
    for (;;) {
        int b = buffer->sbumpc();
        if (b == END) {
            return;
        }
        if (b == '\n') {
            ++line;
        }
        if (depth == 0) {
            if (b != '(') {
                continue;
            }
            while (is_sgf_blank(buffer->sgetc())) {
                line += buffer->sbumpc() == '\n';
            }
            if (buffer->sgetc() == ';') {
                buffer->sbumpc();
                depth = 1;
                in_value = false;
                text.clear();
            }
            continue;
        }
        text.push_back(static_cast<char>(b));
        if (in_value) {
            if (b == '\\') {
                b = buffer->sbumpc();
                if (b == END) {
                    return;
                }
                line += b == '\n';
                text.push_back(static_cast<char>(b));
            } else if (b == ']') {
                in_value = false;
            }
        } else if (b == '[') {
            in_value = true;
        } else if (b == ']') {
            tag_errors.report(line);
        } else if (b == '(') {
            ++depth;
        } else if (b == ')') {
            if (--depth == 0 && !on_game(text)) {
                return;
            }
        }
    }
}

}  // namespace

int count_sgf_games(const std::string& path) {
    int count = 0;
    scan_games(path, [&count](const std::string&) {
        ++count;
        return true;
    });
    return count;
}

bool find_sgf_game_text(const std::string& path, int index, std::string& text) {
    text.clear();
    int game = 0;
    bool found = false;
    scan_games(path, [&](const std::string& game_text) {
        if (game++ != index) {
            return game <= index;
        }
        text.assign(game_text, 0, game_text.size() - 1);
        found = true;
        return false;
    });
    return found;
}

std::string read_sgf_game_text(const std::string& path, int index) {
    std::string text;
    find_sgf_game_text(path, index, text);
    return text;
}

std::vector<std::string> split_sgf_games(const std::string& path) {
    std::vector<std::string> games;
    scan_games(path, [&games](const std::string& text) {
        games.push_back(text);
        return true;
    });
    return games;
}
