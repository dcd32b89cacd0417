// Seeded random and mutated GTP lines into one norvu process.  After every line a sentinel
// command with a unique id marks where the line's output ends; the line must have produced
// exactly one well-formed reply, with its id, ended by one empty line, or none at all for a
// line that is empty once its comment and white space are gone.  The engine must stay alive
// to the end and leave with "quit".
//
//   gtp_fuzz NORVU_BINARY [SEED [LINES [SGF_FILE...]]]

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "engine_process.h"

namespace {

// The line as the engine reads it, written here from the protocol's rules (the comment from
// "#" on removed, tabs to blanks, other control characters (NUL too) dropped, runs of white
// space collapsed, white space at both ends removed), and lower-cased here so that the command
// word is found whatever its case.
std::string normalise(const std::string& raw) {
    const std::string line = raw.substr(0, raw.find('#'));
    std::string out;
    for (unsigned char c : line) {
        if (c == '\t') c = ' ';
        else if (c <= 8 || (c >= 11 && c <= 31) || c == 127) continue;
        if (c >= 'A' && c <= 'Z') c = static_cast<unsigned char>(c + 32);
        if ((c == ' ' || c == '\n') && (out.empty() || out.back() == ' ' || out.back() == '\n')) continue;
        out.push_back(static_cast<char>(c));
    }
    if (!out.empty() && (out.back() == ' ' || out.back() == '\n')) out.pop_back();
    return out;
}

std::string first_word(const std::string& command) { return command.substr(0, command.find_first_of(" \n")); }

// Commands whose time the line does not bound, that run tools or that answer nothing are not
// sent (a command is its whole first word, so "gogui-analyze_commands" or "goto" is sent).
// The two move-generation commands are sent after a time setting that leaves no thinking time.
bool excluded(const std::string& command) {
    static const char* names[] = {"place_free_handicap", "auto", "bench", "go", "tune", "genetune", "genesplit", "pn",
                                  "nettune", "netbench", "predict", "influence", "quit"};
    for (const char* name : names) {
        if (first_word(command) == name) return true;
    }
    return false;
}

const std::vector<std::string> corpus = {
    "protocol_version", "name", "version", "known_command play", "known_command", "list_commands",
    "boardsize 9", "boardsize 19", "boardsize 2", "boardsize 25", "boardsize 7", "clear_board",
    "komi 6.5", "komi -100", "play b d4", "play w q16", "play black pass", "play w resign",
    "play b c3", "play w c4", "play b d3", "play white e5", "showboard", "undo", "mc_score",
    "final_score", "final_status_list dead", "final_status_list alive", "final_status_list seki",
    "time_settings 300 10 5", "time_settings 0 1 1", "time_left b 100 5", "time_left white 3 0",
    "kgs-time_settings byoyomi 600 30 5", "kgs-time_settings canadian 600 30 5",
    "kgs-time_settings none", "kgs-time_settings absolute 60", "fixed_handicap 4",
    "fixed_handicap 9", "set_free_handicap d4 q16 c3", "kgs-chat hi there", "#", "",
    "7 name", "12 boardsize 13", "3 play b a1", "genmove b", "genmove white", "kgs-genmove_cleanup w",
    "loadsgf missing.sgf", "loadsgf /", "loadsgf /dev/zero",
    // What GUIs and servers send, and the lines the protocol skips.
    "gogui-analyze_commands", "gogui-interrupt", "boardsizex 7", "playx b d4", "genmovex b", "goto",
    "quitx", "exit now", "# comment", " ", "\t", "  # play b d4", "play b d4 #pass", "name ", " 5 version\t",
    "komi 1e10", "komi 625", "komi -626", "time_left b -5 0", "time_left w 10 -1", "time_settings 60 5 1",
    "time_left w 0 0", "time_left x 1 1", "final_status_list bogus", "kgs-time_settings xnonex 10",
    "play b passive", "play x resign", "play pass d5", "play w PASS",
};

bool searches(const std::string& command) {
    return first_word(command) == "genmove" || first_word(command) == "kgs-genmove_cleanup";
}

const std::vector<std::string> tokens = {
    "99999999999999999999", "-2147483648", "2147483647", "1e999", "nan", "inf", "-0", "0x10",
    "b", "w", "black", "white", "pass", "resign", "a1", "t19", "z25", "i9", "a0", "aa", "%s%n",
    "alive", "dead", "none", "absolute", "canadian", "byoyomi", "\t", "\r", " ", "  ", "#", "# pass", "loadsgf",
};

class Fuzzer {
public:
    Fuzzer(std::uint32_t seed, const std::vector<std::string>& records) : rng_(seed), corpus_(corpus) {
        for (const std::string& path : records) {
            corpus_.push_back("loadsgf " + path);
            corpus_.push_back("loadsgf " + path + " 30");
        }
    }

    std::string line() {
        std::string s;
        switch (pick(10)) {
        case 0:  // random bytes
            for (int n = pick(40); n > 0; n--) s.push_back(byte());
            return s;
        case 1:  // a random move
            return std::string("play ") + (pick(2) ? "b " : "w ") + char('a' + pick(26)) +
                   std::to_string(int(pick(28)) - 1);
        default:
            s = corpus_[pick(corpus_.size())];
        }
        for (int n = pick(4); n > 0; n--) mutate(s);
        if (pick(200) == 0) {  // a very long line
            const std::string token = tokens[pick(tokens.size())] + " ";
            for (int n = 20000 + pick(20000); n > 0; n--) s += token;
        }
        return s;
    }

private:
    unsigned pick(std::size_t n) { return unsigned(rng_() % n); }

    char byte() {
        char c;
        do c = char(pick(256)); while (c == '\n');
        return c;
    }

    void mutate(std::string& s) {
        const std::size_t at = s.empty() ? 0 : pick(s.size() + 1);
        switch (pick(8)) {
        case 0: if (!s.empty() && at < s.size()) s[at] = byte(); break;
        case 1: s.insert(at, 1, byte()); break;
        case 2: if (!s.empty() && at < s.size()) s.erase(at, 1 + pick(4)); break;
        case 3: s.insert(at, tokens[pick(tokens.size())]); break;
        case 4: s = std::to_string(pick(100000)) + (pick(3) ? " " : "") + s; break;
        case 5: s += " " + tokens[pick(tokens.size())]; break;
        case 6: for (char& c : s) if (pick(2) && c >= 'a' && c <= 'z') c = char(c - 32); break;
        case 7: s.insert(at, std::string(1 + pick(5), pick(2) ? ' ' : '\t')); break;
        }
    }

    std::mt19937 rng_;
    std::vector<std::string> corpus_;
};

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The length of the line's id word, 0 when the first word is not all digits.
std::size_t id_digits(const std::string& line) {
    std::size_t n = 0;
    while (n < line.size() && is_digit(line[n])) n++;
    return n < line.size() && line[n] != ' ' && line[n] != '\n' ? 0 : n;
}

// Checks the output of one line; returns an empty text when it is right.
std::string check(const std::string& normalised, const std::string& out) {
    const bool silent = normalised.empty();
    if (silent) {
        return out.empty() ? "" : "a reply where none belongs";
    }
    if (out.size() < 4 || (out[0] != '=' && out[0] != '?')) {
        return "no well-formed reply";
    }
    // The id: the first word of the line when it is all digits and fits an int.
    std::string id;
    const std::size_t n = id_digits(normalised);
    if (n > 0) {
        std::size_t first = 0;
        while (first + 1 < n && normalised[first] == '0') first++;
        const std::string digits = normalised.substr(first, n - first);
        const long long value = digits.size() > 10 ? -1 : std::atoll(digits.c_str());
        if (value >= 0 && value <= 2147483647LL) id = std::to_string(value);
    }
    if (out.compare(1, id.size(), id) != 0 || out[1 + id.size()] != ' ') {
        return "wrong id";
    }
    // Exactly one reply: one empty line, at the end, and no other.
    const std::size_t end = out.find("\n\n");
    if (end == std::string::npos || end + 2 != out.size()) {
        return "not exactly one reply";
    }
    return "";
}

std::string printable(const std::string& s) {
    std::string out;
    for (unsigned char c : s.substr(0, 200)) {
        if (c >= 32 && c < 127) out.push_back(char(c));
        else { char hex[8]; std::snprintf(hex, sizeof hex, "\\x%02x", c); out += hex; }
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: gtp_fuzz NORVU_BINARY [SEED [LINES [SGF_FILE...]]]\n");
        return 2;
    }
    const std::uint32_t seed = argc > 2 ? std::uint32_t(std::strtoul(argv[2], nullptr, 10)) : 1;
#ifdef NORVU_SANITIZED
    int lines = 400;
#else
    int lines = 3000;
#endif
    if (argc > 3 && std::atoi(argv[3]) > 0) lines = std::atoi(argv[3]);
    std::vector<std::string> records(argv + std::min(argc, 4), argv + argc);

    EngineProcess engine({argv[1], "--gtp", "--threads", "2"});
    Fuzzer fuzzer(seed, records);
    int sent = 0, silent = 0;
    for (int i = 0; i < lines; i++) {
        std::string line = fuzzer.line();
        std::string normalised = normalise(line);
        std::string command = normalised;
        if (const std::size_t n = id_digits(command)) {
            command = n < command.size() ? command.substr(n + 1) : "";
        }
        if (excluded(command) || normalised == "exit") {
            continue;
        }
        if (searches(command) && engine.command("time_settings 0 0 1", 60) != "= \n\n") {
            std::fprintf(stderr, "line %d: the engine refused the time setting\n", i);
            return 1;
        }
        const std::string sentinel_id = std::to_string(1000000000 + i);
        const std::string sentinel = "=" + sentinel_id + " 2\n\n";
        if (!engine.write(line + "\n" + sentinel_id + " protocol_version\n")) {
            std::fprintf(stderr, "line %d: the engine has gone after [%s]\n", i, printable(line).c_str());
            return 1;
        }
        std::string out = engine.read_until(sentinel, 60);
        if (out.size() < sentinel.size() || out.compare(out.size() - sentinel.size(), sentinel.size(), sentinel) != 0) {
            std::fprintf(stderr, "line %d: no answer to the sentinel after [%s]; output [%s]; engine %s\n", i,
                         printable(line).c_str(), printable(out).c_str(), engine.running() ? "running" : "ended");
            return 1;
        }
        out.resize(out.size() - sentinel.size());
        const std::string error = check(normalised, out);
        if (!error.empty()) {
            std::fprintf(stderr, "line %d: %s: [%s] gave [%s]\n", i, error.c_str(), printable(line).c_str(),
                         printable(out).c_str());
            return 1;
        }
        sent++;
        silent += out.empty();
    }
    if (engine.command("quit") != "= \n\n" || engine.wait_exit(30) != 0) {
        std::fprintf(stderr, "quit did not end the engine with status 0\n");
        return 1;
    }
    std::printf("gtp_fuzz seed %u: %d lines, %d without a reply: 1 passed, 0 failed\n", seed, sent, silent);
    return 0;
}
