// The GTP executor: how a line is read, the table of every command with its handler and how it
// answers, the reply framing and the protocol commands.
#include "frontend/gtp.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "frontend/gtp_commands.h"
#include "rules/game.h"

namespace {

// How a command answers.  Every command line gets exactly one reply, except the commands that
// answer nothing when they run.
enum class Answer {
    ONE,              // the handler's reply, or the empty success when the handler wrote none
    EMPTY_FIRST,      // the empty success, then the handler, which writes to the log stream only
    ONE_THEN_PONDER,  // as ONE; after a success the engine thinks on the opponent's time
    NONE,             // no reply ("auto", "bench", "go", "tune"); the handler may still fail
};

struct Command {
    const char* name;
    GtpHandler handler;
    bool listed;  // answered by "known_command" and "list_commands"
    Answer answer;
};

void protocol_version(Game&, int id, const std::string&) { gtp_printf(id, "2"); }
void name(Game&, int id, const std::string&) { gtp_printf(id, "Norvu"); }
void version(Game&, int id, const std::string&) { gtp_printf(id, "0.6.2"); }

void quit(Game&, int id, const std::string&) {
    gtp_reply_empty(id);
    std::exit(0);
}

void known_command(Game&, int id, const std::string& text);
void list_commands(Game&, int id, const std::string& text);

// Every command, found by the whole first word of the command text.  The listed ones come in
// the order "list_commands" gives them; "quit" is listed twice, as controllers of this engine
// have always seen it (the second row is never reached by a lookup).
const Command commands[] = {
    {"protocol_version", protocol_version, true, Answer::ONE},
    {"name", name, true, Answer::ONE},
    {"version", version, true, Answer::ONE},
    {"quit", quit, true, Answer::ONE},
    {"known_command", known_command, true, Answer::ONE},
    {"list_commands", list_commands, true, Answer::ONE},
    {"quit", quit, true, Answer::ONE},
    {"boardsize", gtp_boardsize, true, Answer::ONE},
    {"clear_board", gtp_clear_board, true, Answer::ONE},
    {"komi", gtp_komi, true, Answer::ONE},
    {"play", gtp_play, true, Answer::ONE},
    {"genmove", gtp_genmove, true, Answer::ONE_THEN_PONDER},
    {"showboard", gtp_showboard, true, Answer::EMPTY_FIRST},
    {"undo", gtp_undo, true, Answer::ONE},
    {"final_score", gtp_final_score, true, Answer::ONE},
    {"final_status_list", gtp_final_status_list, true, Answer::ONE},
    {"time_settings", gtp_time_settings, true, Answer::ONE},
    {"time_left", gtp_time_left, true, Answer::ONE_THEN_PONDER},
    {"influence", gtp_influence, true, Answer::EMPTY_FIRST},
    {"mc_score", gtp_mc_score, true, Answer::ONE},
    {"kgs-genmove_cleanup", gtp_genmove_cleanup, true, Answer::ONE},
    {"fixed_handicap", gtp_fixed_handicap, true, Answer::ONE},
    {"place_free_handicap", gtp_place_free_handicap, true, Answer::ONE},
    {"set_free_handicap", gtp_set_free_handicap, true, Answer::ONE},
    {"loadsgf", gtp_loadsgf, true, Answer::ONE},
    {"kgs-time_settings", gtp_kgs_time_settings, true, Answer::ONE},
    {"auto", gtp_auto, false, Answer::NONE},
    {"bench", gtp_bench, false, Answer::NONE},
    {"go", gtp_go, false, Answer::NONE},
    {"kgs-chat", gtp_kgs_chat, false, Answer::ONE},
    {"tune", gtp_tune, false, Answer::NONE},
    {"genetune", gtp_genetune, false, Answer::ONE},
    {"genesplit", gtp_genesplit, false, Answer::ONE},
    {"pn", gtp_pn, false, Answer::ONE},
    {"nettune", gtp_nettune, false, Answer::ONE},
    {"netbench", gtp_netbench, false, Answer::ONE},
    {"predict", gtp_predict, false, Answer::ONE},
};

std::vector<std::string> listed_names() {
    std::vector<std::string> names;
    for (const Command& command : commands) {
        if (command.listed) {
            names.push_back(command.name);
        }
    }
    names.push_back("");
    return names;
}

// The replies written so far and whether the last one was a failure: the executor reads them
// to finish a command by its answer rule.
int replies_written = 0;
bool last_reply_failed = false;

// One reply: the marker with the optional id, the formatted text, an empty line.  The whole
// reply is written with one call, so it reaches the controller in one piece.
void write_reply(char marker, int id, const char* format, va_list args) {
    std::string reply(1, marker);
    if (id != -1) {
        reply += std::to_string(id);
    }
    reply += ' ';
    va_list copy;
    va_copy(copy, args);
    const int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (length > 0) {
        const std::size_t start = reply.size();
        reply.resize(start + std::size_t(length) + 1);
        std::vsnprintf(&reply[start], std::size_t(length) + 1, format, args);
        reply.resize(start + std::size_t(length));
    }
    reply += "\n\n";
    std::fwrite(reply.data(), 1, reply.size(), stdout);
    std::fflush(stdout);
    replies_written++;
    last_reply_failed = marker == '?';
}

// The name is the word after the command word, which GTP requires.
void known_command(Game&, int id, const std::string& text) {
    GtpArgs args(text);
    std::string name;
    args >> name;
    if (!args.ok()) {
        gtp_fail_printf(id, "syntax not understood");
        return;
    }
    bool known = false;
    for (const Command& command : commands) {
        known = known || (command.listed && name == command.name);
    }
    gtp_printf(id, "%s", known ? "true" : "false");
}

void list_commands(Game&, int id, const std::string&) {
    std::string list;
    for (const std::string& command : gtp_commands) {
        if (command.empty()) {
            break;
        }
        if (!list.empty()) {
            list += '\n';
        }
        list += command;
    }
    gtp_printf(id, "%s", list.c_str());
}

bool is_white_space(char c) { return c == ' ' || c == '\n'; }

const Command* find_command(const std::string& text) {
    std::size_t end = 0;
    while (end < text.size() && !is_white_space(text[end])) {
        end++;
    }
    for (const Command& command : commands) {
        if (text.compare(0, end, command.name) == 0) {
            return &command;
        }
    }
    return nullptr;
}

}  // namespace

const std::vector<std::string> gtp_commands = listed_names();

void gtp_printf(int id, const char* format, ...) {
    va_list args;
    va_start(args, format);
    write_reply('=', id, format, args);
    va_end(args);
}

void gtp_fail_printf(int id, const char* format, ...) {
    va_list args;
    va_start(args, format);
    write_reply('?', id, format, args);
    va_end(args);
}

void gtp_reply_empty(int id) { gtp_printf(id, "%s", ""); }

std::string gtp_normalise_line(const std::string& line) {
    const std::string text = line.substr(0, line.find('#'));
    std::string out;
    out.reserve(text.size());
    for (const char raw : text) {
        unsigned char c = static_cast<unsigned char>(raw);
        if (c == 9) {
            c = ' ';
        } else if (c <= 8 || (c >= 11 && c <= 31) || c == 127) {
            continue;  // control characters, NUL included, are no part of a command
        }
        if (is_white_space(char(c)) && (out.empty() || is_white_space(out.back()))) {
            continue;  // leading white space, or a run
        }
        out.push_back(static_cast<char>(c));
    }
    if (!out.empty() && is_white_space(out.back())) {
        out.pop_back();
    }
    return out;
}

void gtp_execute(Game& game, const std::string& line) {
    const std::string input = gtp_normalise_line(line);

    if (input.empty()) {
        return;  // empty, white space only or a comment only: no command, no reply
    }
    if (gtp_lower_case(input) == "exit") {
        std::fflush(stdout);
        std::exit(0);
    }

    // The id is a whole first word of digits ("1xname" and "6.5" are commands without one).
    // An id that does not fit an int is not echoed and leaves the command empty, as does a
    // line that ends after the id.
    int id = -1;
    std::string text = input;
    std::size_t digits = 0;
    while (digits < input.size() && input[digits] >= '0' && input[digits] <= '9') {
        digits++;
    }
    if (digits > 0 && (digits == input.size() || is_white_space(input[digits]))) {
        std::istringstream in(input.substr(0, digits));
        int number = 0;
        text.clear();
        if (in >> number) {
            id = number;
            if (digits < input.size()) {
                text = input.substr(digits + 1);
            }
        }
    }

    // The command word counts whatever its case; the arguments keep theirs, for file names.
    for (std::size_t i = 0; i < text.size() && !is_white_space(text[i]); i++) {
        text[i] = gtp_lower_case(text[i]);
    }
    const Command* command = find_command(text);
    if (command == nullptr) {
        gtp_fail_printf(id, "unknown command");
        return;
    }
    if (command->answer == Answer::EMPTY_FIRST) {
        gtp_reply_empty(id);
    }
    const int replies_before = replies_written;
    command->handler(game, id, text);
    if (command->answer == Answer::ONE || command->answer == Answer::ONE_THEN_PONDER) {
        if (replies_written == replies_before) {
            gtp_reply_empty(id);
        }
        if (command->answer == Answer::ONE_THEN_PONDER && !last_reply_failed) {
            gtp_ponder(game);
        }
    }
}
