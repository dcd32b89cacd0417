// Whole games of norvu against GNU Go through GTP, with a referee that checks every move on a
// board of its own.  A game ends by two passes or a resignation; after two passes the final
// scores of both engines must agree within the margin that their dead-stone lists explain.
// The same program plays the longer matches of the benchmark and reports the win rate with
// its 95% confidence interval.
//
//   referee --norvu PATH [--gnugo PATH] [--games N] [--level L] [--size S] [--komi K]
//           [--time "MAIN BYO STONES"] [--threads T] [--max-moves M] [--sgf-dir DIR] [--quiet]

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine_process.h"
#include "rules/game.h"

namespace {

struct Options {
    std::string norvu;
    std::string gnugo = "/usr/games/gnugo";
    int games = 2;
    int level = 1;
    int size = 9;
    std::string komi = "7";
    std::string time = "3 0 0";
    int threads = 2;
    int max_moves = 400;
    std::string sgf_dir;
    bool quiet = false;
};

// The text of a successful reply, or the reply itself with a leading "?" on failure.
std::string reply_text(const std::string& reply) {
    if (reply.size() >= 4 && reply[0] == '=' && reply.compare(reply.size() - 2, 2, "\n\n") == 0) {
        std::size_t start = 1;
        while (start < reply.size() && reply[start] >= '0' && reply[start] <= '9') start++;
        return reply.substr(start + 1, reply.size() - start - 3);
    }
    return "?" + reply;
}

bool parse_score(const std::string& text, double* score) {
    if (text == "0") {
        *score = 0;
        return true;
    }
    if (text.size() < 3 || (text[0] != 'B' && text[0] != 'W') || text[1] != '+') return false;
    *score = std::atof(text.c_str() + 2) * (text[0] == 'B' ? 1 : -1);
    return true;
}

std::set<std::string> words(const std::string& text) {
    std::istringstream in(text);
    std::set<std::string> out;
    std::string w;
    while (in >> w) out.insert(w);
    return out;
}

std::string lower(std::string s) {
    for (char& c : s) if (c >= 'A' && c <= 'Z') c = char(c + 32);
    return s;
}

// The final board with the listed stones taken off: its area score (black minus white, komi
// subtracted) and the empty points both colours reach, which area scoring gives to neither.
struct AreaCount {
    float score = 0;
    int neutral = 0;
};

AreaCount area_without(const Game& game, const std::set<std::string>& dead) {
    Board board = game;
    const int size = board.get_board_size();
    for (int x = 0; x < size; x++) {
        for (int y = 0; y < size; y++) {
            const int v = board.xy_to_vertex(x, y);
            if (board.get_square(v) != EMPTY && dead.count(board.move_to_text(v))) {
                board.squares[v] = EMPTY;
            }
        }
    }
    const std::vector<bool> black = board.reach_map(BLACK), white = board.reach_map(WHITE);
    AreaCount count;
    count.score = board.area_score(game.komi);
    for (int x = 0; x < size; x++) {
        for (int y = 0; y < size; y++) {
            const int v = board.xy_to_vertex(x, y);
            count.neutral += board.get_square(v) == EMPTY && black[v] && white[v];
        }
    }
    return count;
}

class Engine {
public:
    Engine(const std::string& name, const std::vector<std::string>& argv) : name_(name), process_(argv) {}

    // A command that must succeed; its text.
    bool ask(const std::string& command, std::string* text, double seconds = 120) {
        const std::string reply = process_.command(command, seconds);
        *text = reply_text(reply);
        if (!text->empty() && (*text)[0] == '?') {
            std::fprintf(stderr, "%s: \"%s\" failed: [%s]\n", name_.c_str(), command.c_str(), reply.c_str());
            return false;
        }
        return true;
    }

    bool ask(const std::string& command) {
        std::string ignored;
        return ask(command, &ignored);
    }

    // The raw reply (for moves the other engine might refuse).
    std::string raw(const std::string& command) { return process_.command(command, 120); }

    EngineProcess& process() { return process_; }

private:
    std::string name_;
    EngineProcess process_;
};

struct Result {
    bool ok = true;
    bool finished = false;  // by two passes
    bool no_result = false; // ended by a GNU Go move that repeats an earlier position
    int winner = -1;        // BLACK or WHITE
    int moves = 0;
    double norvu_score = 0, gnugo_score = 0;
};

// One game; norvu plays norvu_colour.
Result play_game(const Options& o, Engine& norvu, Engine& gnugo, int norvu_colour, int number) {
    Result r;
    for (Engine* e : {&norvu, &gnugo}) {
        if (!e->ask("boardsize " + std::to_string(o.size)) || !e->ask("clear_board") || !e->ask("komi " + o.komi)) {
            r.ok = false;
            return r;
        }
    }
    if (!norvu.ask("time_settings " + o.time)) {
        r.ok = false;
        return r;
    }

    Game board;
    board.init(o.size);
    board.komi = float(std::atof(o.komi.c_str()));
    std::string sgf = "(;GM[1]FF[4]SZ[" + std::to_string(o.size) + "]KM[" + o.komi + "]PB[" +
                      (norvu_colour == BLACK ? "norvu" : "gnugo") + "]PW[" +
                      (norvu_colour == WHITE ? "norvu" : "gnugo") + "]";
    int colour = BLACK;
    int passes = 0;
    while (r.moves < o.max_moves) {
        const bool norvu_moves = colour == norvu_colour;
        Engine& mover = norvu_moves ? norvu : gnugo;
        Engine& other = norvu_moves ? gnugo : norvu;
        const char* name = norvu_moves ? "norvu" : "gnugo";
        const std::string c = colour == BLACK ? "b" : "w";
        std::string move;
        if (!mover.ask("genmove " + c, &move, 600)) {
            r.ok = false;
            return r;
        }
        move = lower(move);
        r.moves++;
        if (move == "resign") {
            r.winner = !colour;
            if (!o.quiet) std::printf("game %d: %s (%s) resigns at move %d\n", number, name, c.c_str(), r.moves);
            break;
        }
        if (move == "pass") {
            passes++;
            board.play_move(colour, PASS);
            sgf += std::string(";") + (colour == BLACK ? "B" : "W") + "[]";
        } else {
            // The referee's own check: an empty point on the board, not the ko point, not
            // suicide, and (for norvu, which keeps positional superko) no repeated arrangement.
            // The ko point binds only the move right after the capture: norvu's rules keep it
            // through a pass and for both colours, but the Go rules do not, and GNU Go may
            // then take it.
            const Game before = board;
            bool legal = false;
            if (move.size() >= 2 && move[0] >= 'a' && move[0] <= 'z') {
                const int x = move[0] < 'i' ? move[0] - 'a' : move[0] - 'a' - 1;
                const int y = std::atoi(move.c_str() + 1) - 1;
                if (move[0] != 'i' && x >= 0 && x < o.size && y >= 0 && y < o.size) {
                    const int v = board.xy_to_vertex(x, y);
                    for (int m : board.legal_moves(colour)) legal = legal || m == v;
                    if (!legal && v == board.get_ko_point() && board.passes > 0) {
                        legal = board.get_square(v) == EMPTY &&
                                (board.empty_neighbour_count(v) > 0 || !board.is_suicide(v, colour));
                    }
                    if (legal) {
                        board.play_move(colour, v);
                        if (board.repeats_earlier_arrangement()) {
                            if (norvu_moves) {
                                legal = false;
                            } else {
                                // GNU Go forbids only the simple ko; norvu rightly refuses
                                // any repetition, so such a game has no result.
                                if (!o.quiet) {
                                    std::printf("game %d: gnugo's %s at move %d repeats an earlier position: "
                                                "no result\n", number, move.c_str(), r.moves);
                                }
                                r.no_result = true;
                                return r;
                            }
                        }
                        char sgf_move[8];
                        std::snprintf(sgf_move, sizeof sgf_move, "[%c%c]", 'a' + x, 'a' + (o.size - 1 - y));
                        sgf += std::string(";") + (colour == BLACK ? "B" : "W") + sgf_move;
                    }
                }
            }
            if (!legal) {
                std::fprintf(stderr, "game %d: %s played the illegal move %s for %s at move %d\n", number, name,
                             move.c_str(), c.c_str(), r.moves);
                before.display_state();
                r.ok = false;
                return r;
            }
            passes = 0;
        }
        const std::string reply = other.raw("play " + c + " " + move);
        if (reply_text(reply)[0] == '?') {
            std::fprintf(stderr, "game %d: %s refused %s %s: [%s]\n", number, norvu_moves ? "gnugo" : "norvu",
                         c.c_str(), move.c_str(), reply.c_str());
            r.ok = false;
            return r;
        }
        if (passes == 2) {
            r.finished = true;
            break;
        }
        colour = !colour;
    }
    sgf += ")\n";
    if (!o.sgf_dir.empty()) {
        std::ofstream(o.sgf_dir + "/game" + std::to_string(number) + ".sgf") << sgf;
    }

    if (!r.finished && r.winner < 0) {
        std::fprintf(stderr, "game %d did not end within %d moves\n", number, o.max_moves);
        r.ok = false;
        return r;
    }
    if (r.finished) {
        // norvu's dead stones are a Monte-Carlo estimate made afresh by every call, so a group
        // near the threshold can flip between calls: it is asked three times, the closest of
        // its scores counts and every stone it called dead at least once is in its list.
        std::string gs, gd;
        std::string ns[3], nd[3];
        bool readable = gnugo.ask("final_score", &gs) && gnugo.ask("final_status_list dead", &gd) &&
                        parse_score(gs, &r.gnugo_score);
        std::set<std::string> a;
        double gap = 1e9;
        for (int k = 0; k < 3 && readable; k++) {
            double score = 0;
            readable = norvu.ask("final_score", &ns[k]) && norvu.ask("final_status_list dead", &nd[k]) &&
                       parse_score(ns[k], &score);
            for (const std::string& w : words(lower(nd[k]))) a.insert(w);
            if (std::fabs(score - r.gnugo_score) < gap) {
                gap = std::fabs(score - r.gnugo_score);
                r.norvu_score = score;
            }
        }
        if (!readable) {
            std::fprintf(stderr, "game %d: unreadable final scores\n", number);
            r.ok = false;
            return r;
        }
        // The margin: the engines may judge a stone's status differently, and a stone judged
        // alive inside the other's area can make a whole region neutral, so the margin is what
        // the two dead lists change on the board itself: the area scores of the board without
        // each list of norvu's and without GNU Go's, plus the empty points that both colours
        // reach without either list (neither's by area, but GNU Go's territory judgement may
        // give them to one side), plus one.
        const std::set<std::string> b = words(lower(gd));
        int differing = 0;
        for (const std::string& s : a) differing += !b.count(s);
        for (const std::string& s : b) differing += !a.count(s);
        const AreaCount by_gnugo = area_without(board, b);
        double spread = 0;
        for (int k = 0; k < 3; k++) {
            const AreaCount by_norvu = area_without(board, words(lower(nd[k])));
            spread = std::max(spread, std::fabs(double(by_norvu.score) - by_gnugo.score));
        }
        const int neutral = std::max(area_without(board, a).neutral, by_gnugo.neutral);
        const double margin = spread + neutral + 1.0;
        r.winner = r.gnugo_score > 0 ? BLACK : r.gnugo_score < 0 ? WHITE : -1;  // -1: a draw
        const std::string scores = ns[0] + " " + ns[1] + " " + ns[2];
        if (!o.quiet) {
            std::printf("game %d: two passes after %d moves; norvu %s, gnugo %s, dead stones differing %d, "
                        "neutral points %d\n", number, r.moves, scores.c_str(), gs.c_str(), differing, neutral);
        }
        if (gap > margin) {
            std::fprintf(stderr, "game %d: final scores %s and %s differ by more than %.1f\n", number,
                         scores.c_str(), gs.c_str(), margin);
            r.ok = false;
        }
    }
    return r;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; i++) {
        const std::string a = argv[i];
        const char* v = i + 1 < argc ? argv[i + 1] : "";
        if (a == "--norvu") o.norvu = v, i++;
        else if (a == "--gnugo") o.gnugo = v, i++;
        else if (a == "--games") o.games = std::atoi(v), i++;
        else if (a == "--level") o.level = std::atoi(v), i++;
        else if (a == "--size") o.size = std::atoi(v), i++;
        else if (a == "--komi") o.komi = v, i++;
        else if (a == "--time") o.time = v, i++;
        else if (a == "--threads") o.threads = std::atoi(v), i++;
        else if (a == "--max-moves") o.max_moves = std::atoi(v), i++;
        else if (a == "--sgf-dir") o.sgf_dir = v, i++;
        else if (a == "--quiet") o.quiet = true;
        else {
            std::fprintf(stderr, "unknown argument %s\n", a.c_str());
            return 2;
        }
    }
    if (o.norvu.empty()) {
        std::fprintf(stderr, "usage: referee --norvu PATH [options]\n");
        return 2;
    }

    int failures = 0, played = 0, draws = 0;
    double norvu_wins = 0;  // a draw counts half
    {
        Engine norvu("norvu", {o.norvu, "--gtp", "--threads", std::to_string(o.threads)});
        Engine gnugo("gnugo", {o.gnugo, "--mode", "gtp", "--chinese-rules", "--level", std::to_string(o.level)});
        for (int g = 0; g < o.games; g++) {
            const int norvu_colour = g % 2 == 0 ? BLACK : WHITE;
            const Result r = play_game(o, norvu, gnugo, norvu_colour, g + 1);
            if (!r.ok) {
                failures++;
                continue;
            }
            if (r.no_result) continue;
            played++;
            norvu_wins += r.winner == norvu_colour ? 1.0 : r.winner < 0 ? 0.5 : 0.0;
            draws += r.winner < 0;
            if (!o.quiet) {
                std::printf("game %d: norvu (%s) %s\n", g + 1, norvu_colour == BLACK ? "black" : "white",
                            r.winner == norvu_colour ? "wins" : r.winner < 0 ? "draws" : "loses");
                std::fflush(stdout);
            }
        }
        if (!norvu.ask("quit") || norvu.process().wait_exit(30) != 0) {
            std::fprintf(stderr, "norvu did not quit with status 0\n");
            failures++;
        }
        gnugo.ask("quit");
    }

    // Wilson score interval at 95%.
    if (played > 0) {
        const double n = played, p = norvu_wins / n, z = 1.96;
        const double centre = (p + z * z / (2 * n)) / (1 + z * z / n);
        const double half = z * std::sqrt(p * (1 - p) / n + z * z / (4 * n * n)) / (1 + z * z / n);
        std::printf("norvu scored %.1f of %d games (%d drawn, counted half): %.1f%% (95%% interval %.1f%% to %.1f%%)\n",
                    norvu_wins, played, draws, 100 * p, 100 * (centre - half), 100 * (centre + half));
    }
    std::printf("%d passed, %d failed\n", played, failures);
    return failures == 0 ? 0 : 1;
}
