#include "frontend/gtp.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "frontend/gtp_commands.h"
#include "rules/game.h"

const std::vector<std::string> gtp_commands = {
    "protocol_version", "name", "version", "quit", "known_command", "list_commands", "quit",
    "boardsize", "clear_board", "komi", "play", "genmove", "showboard", "undo", "final_score",
    "final_status_list", "time_settings", "time_left", "influence", "mc_score",
    "kgs-genmove_cleanup", "fixed_handicap", "place_free_handicap", "set_free_handicap",
    "loadsgf", "kgs-time_settings", "",
};

namespace {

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
}

void reply_empty(int id) { gtp_printf(id, "%s", ""); }

void protocol_version(Game&, int id, const std::string&) { gtp_printf(id, "2"); }
void name(Game&, int id, const std::string&) { gtp_printf(id, "Norvu"); }
void version(Game&, int id, const std::string&) { gtp_printf(id, "0.6.2"); }

void quit(Game&, int id, const std::string&) {
    reply_empty(id);
    std::exit(0);
}

// The name is the word after the command word; without one it stays the command word itself,
// which is a listed name when written in full.
void known_command(Game&, int id, const std::string& text) {
    GtpArgs args(text);
    std::string name = args.command();
    std::string word;
    args >> word;
    if (args.ok()) {
        name = word;
    }
    bool known = false;
    for (const std::string& command : gtp_commands) {
        if (!command.empty() && command == name) {
            known = true;
        }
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

struct Command {
    const char* name;
    bool whole_text;  // true: the command text must equal the name; false: start with it
    GtpHandler handler;
};

// The matching order: the first entry whose test holds runs, nothing else is tried.  A prefix
// test does not need a blank after the name, so "boardsizex" runs "boardsize".
const Command dispatch[] = {
    {"protocol_version", true, protocol_version},
    {"name", true, name},
    {"version", true, version},
    {"quit", true, quit},
    {"known_command", false, known_command},
    {"list_commands", false, list_commands},
    {"boardsize", false, gtp_boardsize},
    {"clear_board", false, gtp_clear_board},
    {"komi", false, gtp_komi},
    {"play", false, gtp_play},
    {"genmove", false, gtp_genmove},
    {"kgs-genmove_cleanup", false, gtp_genmove_cleanup},
    {"undo", false, gtp_undo},
    {"showboard", false, gtp_showboard},
    {"mc_score", false, gtp_mc_score},
    {"final_score", false, gtp_final_score},
    {"final_status_list", false, gtp_final_status_list},
    {"time_settings", false, gtp_time_settings},
    {"time_left", false, gtp_time_left},
    {"auto", false, gtp_auto},
    {"bench", false, gtp_bench},
    {"go", false, gtp_go},
    {"influence", false, gtp_influence},
    {"fixed_handicap", false, gtp_fixed_handicap},
    {"place_free_handicap", false, gtp_place_free_handicap},
    {"set_free_handicap", false, gtp_set_free_handicap},
    {"loadsgf", false, gtp_loadsgf},
    {"kgs-chat", false, gtp_kgs_chat},
    {"kgs-time_settings", false, gtp_kgs_time_settings},
    {"tune", false, gtp_tune},
    {"genetune", false, gtp_genetune},
    {"genesplit", false, gtp_genesplit},
    {"pn", false, gtp_pn},
    {"nettune", false, gtp_nettune},
    {"netbench", false, gtp_netbench},
    {"predict", false, gtp_predict},
};

bool is_white_space(char c) { return c == ' ' || c == '\n'; }

}  // namespace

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

std::string gtp_normalise_line(const std::string& line) {
    const bool keep_case = line.find("loadsgf") != std::string::npos;
    std::string out;
    out.reserve(line.size());
    for (const char raw : line) {
        unsigned char c = static_cast<unsigned char>(raw);
        if (c == 9) {
            c = ' ';
        } else if ((c >= 1 && c <= 8) || (c >= 11 && c <= 31) || c == 127) {
            continue;
        }
        if (!keep_case && c >= 'A' && c <= 'Z') {
            c = static_cast<unsigned char>(c - 'A' + 'a');
        }
        out.push_back(static_cast<char>(c));
        const std::size_t n = out.size();
        if (n >= 2 && is_white_space(out[n - 1]) && is_white_space(out[n - 2])) {
            out.pop_back();
        }
    }
    return out;
}

void gtp_execute(Game& game, const std::string& line) {
    const std::string input = gtp_normalise_line(line);

    if (input.empty() || input == "#") {
        return;
    }
    if (input == "exit") {
        std::fflush(stdout);
        std::exit(0);
    }

    int id = -1;
    std::string command;
    if (input[0] >= '0' && input[0] <= '9') {
        // The id, then exactly one more character (normally the blank after it), then the
        // command.  An id that does not fit an int is not echoed; a line that ends after the
        // id leaves the command empty.
        std::istringstream in(input);
        int number = 0;
        char separator = 0;
        if (in >> number) {
            id = number;
            if (in.get(separator)) {
                command = input.substr(std::size_t(in.tellg()));
            }
        }
    } else {
        command = input;
    }

    for (const Command& entry : dispatch) {
        const bool match = entry.whole_text ? command == entry.name
                                            : command.compare(0, std::char_traits<char>::length(entry.name),
                                                              entry.name) == 0;
        if (match) {
            entry.handler(game, id, command);
            return;
        }
    }
    gtp_fail_printf(id, "unknown command");
}
