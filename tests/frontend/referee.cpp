// Whole games of norvu against GNU Go through GTP, with a referee that checks every move on a
// board of its own.  A game ends by two passes or a resignation; after two passes the final
// scores of both engines must agree within the margin that their dead-stone lists explain.
// The same program plays the longer matches of the benchmark and reports the win rate with
// its 95% confidence interval.
//
//   referee --norvu PATH [--gnugo PATH] [--games N] [--level L] [--size S] [--komi K]
//           [--time "MAIN BYO STONES"] [--threads T] [--max-moves M] [--sgf-dir DIR] [--quiet]
//           [--handicap H] [--opponent PATH [--opponent-threads T]] [--noponder]
//
// --handicap H: the opponent takes Black with H fixed handicap stones ("fixed_handicap" to
// every engine, whose stone lists must agree) and norvu plays White in every game; without it
// the colours alternate, norvu Black in the odd-numbered games.
// --opponent PATH: a second norvu binary (its own threads, default --threads) plays in place
// of GNU Go, which then only follows the moves and scores the finished games; both norvus'
// final scores are checked against GNU Go's, and both are held to positional superko.
// --noponder: the norvus do not think on the opponent's time; two pondering norvus on one
// machine would otherwise share its cores while either thinks.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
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
    int handicap = 0;
    std::string opponent;  // a second norvu binary in place of GNU Go as the player
    int opponent_threads = 0;  // 0: the same as threads
    bool noponder = false;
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

// A point's text ("q16", either case) as board coordinates; false for pass, resign and
// anything that is not a point of the board.
bool parse_point(const std::string& text, int size, int* x, int* y) {
    const std::string t = lower(text);
    if (t.size() < 2 || t[0] < 'a' || t[0] > 'z' || t[0] == 'i') return false;
    for (std::size_t k = 1; k < t.size(); k++) if (t[k] < '0' || t[k] > '9') return false;
    *x = t[0] < 'i' ? t[0] - 'a' : t[0] - 'a' - 1;
    *y = std::atoi(t.c_str() + 1) - 1;
    return *x >= 0 && *x < size && *y >= 0 && *y < size;
}

class Engine {
public:
    // is_norvu: the engine keeps positional superko, so a move of it that repeats an earlier
    // arrangement is a fault; GNU Go forbids only the simple ko.  restartable: the engine may
    // crash now and then (GNU Go 3.8 does, in some long 19x19 games) and is then started afresh
    // with another random seed, given the game so far and asked the command again; norvu is
    // not, as its crash is a fault to report.
    Engine(const std::string& name, const std::vector<std::string>& argv, bool is_norvu, bool restartable = false)
        : name_(name), argv_(argv), is_norvu_(is_norvu), restartable_(restartable),
          process_(std::make_unique<EngineProcess>(argv)) {}

    const std::string& name() const { return name_; }
    bool is_norvu() const { return is_norvu_; }

    // A command that must succeed; its text.
    bool ask(const std::string& command, std::string* text, double seconds = 120) {
        const std::string reply = raw(command, seconds);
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

    // The raw reply (for moves the other engine might refuse).  An engine that ends while it
    // answers may have written part of the reply first (a crash is not timed to the output).
    std::string raw(const std::string& command, double seconds = 120) {
        std::string reply = process_->command(command, seconds);
        for (int retry = 0; retry < 2 && restartable_ && !complete(reply) && has_ended(); retry++) {
            if (!restart(command)) break;
            reply = process_->command(command, seconds);
        }
        remember(command, reply);
        return reply;
    }

    EngineProcess& process() { return *process_; }

private:
    // The commands that set up the current game and its moves, so that a restarted engine
    // can be brought to the same position; an engine's own moves go in as "play".
    void remember(const std::string& command, const std::string& reply) {
        const std::string text = reply_text(reply);
        if (!text.empty() && text[0] == '?') return;
        if (command.rfind("boardsize ", 0) == 0) {
            game_.clear();
            game_.push_back(command);
        } else if (command == "clear_board") {
            game_.resize(std::min<std::size_t>(game_.size(), 1));
            game_.push_back(command);
        } else if (command.rfind("komi ", 0) == 0 || command.rfind("fixed_handicap ", 0) == 0 ||
                   command.rfind("play ", 0) == 0) {
            game_.push_back(command);
        } else if (command.rfind("genmove ", 0) == 0 && lower(text) != "resign") {
            game_.push_back("play " + command.substr(8) + " " + text);
        }
    }

    // Whether the reply ends with the empty line that ends every GTP reply.
    static bool complete(const std::string& reply) {
        return reply.size() >= 2 && reply.compare(reply.size() - 2, 2, "\n\n") == 0;
    }

    // After an incomplete reply: whether the process ends within a moment (its output closes just
    // before it can be waited for).
    bool has_ended() {
        for (int k = 0; k < 200; k++) {
            if (!process_->running()) return true;
            usleep(10000);
        }
        return false;
    }

    bool restart(const std::string& command) {
        const int status = process_->exit_status_;
        seed_++;
        std::vector<std::string> argv = argv_;
        argv.push_back("--seed");
        argv.push_back(std::to_string(seed_));
        std::fprintf(stderr, "%s ended (status %d) at \"%s\"; restarted with seed %d and the game's %zu commands\n",
                     name_.c_str(), status, command.c_str(), seed_, game_.size());
        process_ = std::make_unique<EngineProcess>(argv);
        for (const std::string& c : game_) {
            const std::string text = reply_text(process_->command(c, 120));
            if (!text.empty() && text[0] == '?') {
                std::fprintf(stderr, "%s: the restarted engine refused \"%s\"\n", name_.c_str(), c.c_str());
                return false;
            }
        }
        return true;
    }

    std::string name_;
    std::vector<std::string> argv_;
    bool is_norvu_;
    bool restartable_;
    int seed_ = 0;
    std::unique_ptr<EngineProcess> process_;
    std::vector<std::string> game_;
};

struct Result {
    bool ok = true;
    bool finished = false;  // by two passes
    bool no_result = false; // ended by a GNU Go move that repeats an earlier position
    int winner = -1;        // BLACK or WHITE
    int moves = 0;
    double norvu_score = 0, gnugo_score = 0;
};

// A norvu engine's final score held against GNU Go's.  norvu's dead stones are a Monte-Carlo
// estimate made afresh by every call, so a group near the threshold can flip between calls: it
// is asked three times, the closest of its scores counts and every stone it called dead at
// least once is in its list.
struct ScoreCheck {
    bool readable = true;
    std::string scores;   // the three replies
    double closest = 0;   // the one nearest GNU Go's
    double gap = 1e9;
    double margin = 0;
    int differing = 0;    // dead stones in one list only
    int neutral = 0;
};

ScoreCheck check_score(Engine& engine, const Game& board, double gnugo_score, const std::set<std::string>& gnugo_dead) {
    ScoreCheck c;
    std::string ns[3], nd[3];
    std::set<std::string> a;
    for (int k = 0; k < 3 && c.readable; k++) {
        double score = 0;
        c.readable = engine.ask("final_score", &ns[k]) && engine.ask("final_status_list dead", &nd[k]) &&
                     parse_score(ns[k], &score);
        for (const std::string& w : words(lower(nd[k]))) a.insert(w);
        if (std::fabs(score - gnugo_score) < c.gap) {
            c.gap = std::fabs(score - gnugo_score);
            c.closest = score;
        }
    }
    if (!c.readable) return c;
    c.scores = ns[0] + " " + ns[1] + " " + ns[2];
    // The margin: the engines may judge a stone's status differently, and a stone judged
    // alive inside the other's area can make a whole region neutral, so the margin is what
    // the two dead lists change on the board itself: the area scores of the board without
    // each list of norvu's and without GNU Go's, plus the empty points that both colours
    // reach without either list (neither's by area, but GNU Go's territory judgement may
    // give them to one side), plus one.
    const std::set<std::string>& b = gnugo_dead;
    for (const std::string& s : a) c.differing += !b.count(s);
    for (const std::string& s : b) c.differing += !a.count(s);
    const AreaCount by_gnugo = area_without(board, b);
    double spread = 0;
    for (int k = 0; k < 3; k++) {
        const AreaCount by_norvu = area_without(board, words(lower(nd[k])));
        spread = std::max(spread, std::fabs(double(by_norvu.score) - by_gnugo.score));
    }
    c.neutral = std::max(area_without(board, a).neutral, by_gnugo.neutral);
    c.margin = spread + c.neutral + 1.0;
    return c;
}

// The handicap stones on every engine's board and on the referee's: each engine's
// "fixed_handicap" reply must list exactly the points the referee placed.  The SGF setup
// properties of the stones are appended to sgf.
bool place_handicap(const Options& o, const std::vector<Engine*>& engines, Game& board, std::string& sgf, int number) {
    if (!board.set_fixed_handicap(o.handicap)) {
        std::fprintf(stderr, "game %d: %d handicap stones do not fit a %dx%d board\n", number, o.handicap, o.size,
                     o.size);
        return false;
    }
    std::set<std::string> placed;
    std::string setup, placed_text;
    for (int x = 0; x < o.size; x++) {
        for (int y = 0; y < o.size; y++) {
            const int v = board.xy_to_vertex(x, y);
            if (board.get_square(v) != BLACK) continue;
            placed.insert(lower(board.move_to_text(v)));
            placed_text += (placed_text.empty() ? "" : " ") + lower(board.move_to_text(v));
            setup += std::string("[") + char('a' + x) + char('a' + (o.size - 1 - y)) + "]";
        }
    }
    sgf += "HA[" + std::to_string(o.handicap) + "]AB" + setup;
    for (Engine* e : engines) {
        std::string text;
        if (!e->ask("fixed_handicap " + std::to_string(o.handicap), &text)) return false;
        if (words(lower(text)) != placed) {
            std::fprintf(stderr, "game %d: %s placed the handicap stones [%s], the referee [%s]\n", number,
                         e->name().c_str(), text.c_str(), placed_text.c_str());
            return false;
        }
    }
    return true;
}

struct SgfFile {
    std::string path, text;
    ~SgfFile() {
        if (!path.empty()) std::ofstream(path) << text << ")\n";
    }
};

// One game; norvu plays norvu_colour against the opponent (GNU Go or a second norvu).  GNU Go
// follows every move and scores the finished game.
Result play_game(const Options& o, Engine& norvu, Engine& opponent, Engine& gnugo, int norvu_colour, int number) {
    Result r;
    std::vector<Engine*> engines = {&norvu, &opponent};
    if (&gnugo != &opponent) engines.push_back(&gnugo);
    for (Engine* e : engines) {
        if (!e->ask("boardsize " + std::to_string(o.size)) || !e->ask("clear_board") || !e->ask("komi " + o.komi)) {
            r.ok = false;
            return r;
        }
    }
    for (Engine* e : {&norvu, &opponent}) {
        if (e->is_norvu() && !e->ask("time_settings " + o.time)) {
            r.ok = false;
            return r;
        }
    }

    Game board;
    board.init(o.size);
    board.komi = float(std::atof(o.komi.c_str()));
    const std::string& opponent_name = opponent.name();
    // The record is written however the game ends, a failed game's moves included.
    SgfFile record;
    if (!o.sgf_dir.empty()) record.path = o.sgf_dir + "/game" + std::to_string(number) + ".sgf";
    std::string& sgf = record.text;
    sgf = "(;GM[1]FF[4]SZ[" + std::to_string(o.size) + "]KM[" + o.komi + "]PB[" +
                      (norvu_colour == BLACK ? "norvu" : opponent_name) + "]PW[" +
                      (norvu_colour == WHITE ? "norvu" : opponent_name) + "]";
    if (o.handicap > 0 && !place_handicap(o, engines, board, sgf, number)) {
        r.ok = false;
        return r;
    }
    int colour = o.handicap > 0 ? WHITE : BLACK;
    int passes = 0;
    while (r.moves < o.max_moves) {
        const bool norvu_moves = colour == norvu_colour;
        Engine& mover = norvu_moves ? norvu : opponent;
        const char* name = mover.name().c_str();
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
            int x = 0, y = 0;
            if (parse_point(move, o.size, &x, &y)) {
                const int v = board.xy_to_vertex(x, y);
                for (int m : board.legal_moves(colour)) legal = legal || m == v;
                if (!legal && v == board.get_ko_point() && board.passes > 0) {
                    legal = board.get_square(v) == EMPTY &&
                            (board.empty_neighbour_count(v) > 0 || !board.is_suicide(v, colour));
                }
                if (legal) {
                    board.play_move(colour, v);
                    if (board.repeats_earlier_arrangement()) {
                        if (mover.is_norvu()) {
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
            if (!legal) {
                std::fprintf(stderr, "game %d: %s played the illegal move %s for %s at move %d\n", number, name,
                             move.c_str(), c.c_str(), r.moves);
                before.display_state();
                r.ok = false;
                return r;
            }
            passes = 0;
        }
        for (Engine* e : engines) {
            if (e == &mover) continue;
            const std::string reply = e->raw("play " + c + " " + move);
            if (reply_text(reply)[0] == '?') {
                std::fprintf(stderr, "game %d: %s refused %s %s: [%s]\n", number, e->name().c_str(), c.c_str(),
                             move.c_str(), reply.c_str());
                r.ok = false;
                return r;
            }
        }
        if (passes == 2) {
            r.finished = true;
            break;
        }
        colour = !colour;
    }
    if (!r.finished && r.winner < 0) {
        std::fprintf(stderr, "game %d did not end within %d moves\n", number, o.max_moves);
        r.ok = false;
        return r;
    }
    if (r.finished) {
        std::string gs, gd;
        bool readable = gnugo.ask("final_score", &gs) && gnugo.ask("final_status_list dead", &gd) &&
                        parse_score(gs, &r.gnugo_score);
        const std::set<std::string> gnugo_dead = words(lower(gd));
        ScoreCheck mine, theirs;
        if (readable) mine = check_score(norvu, board, r.gnugo_score, gnugo_dead);
        if (readable && opponent.is_norvu()) theirs = check_score(opponent, board, r.gnugo_score, gnugo_dead);
        if (!readable || !mine.readable || !theirs.readable) {
            std::fprintf(stderr, "game %d: unreadable final scores\n", number);
            r.ok = false;
            return r;
        }
        r.norvu_score = mine.closest;
        r.winner = r.gnugo_score > 0 ? BLACK : r.gnugo_score < 0 ? WHITE : -1;  // -1: a draw
        if (!o.quiet) {
            std::printf("game %d: two passes after %d moves; norvu %s, gnugo %s, dead stones differing %d, "
                        "neutral points %d", number, r.moves, mine.scores.c_str(), gs.c_str(), mine.differing,
                        mine.neutral);
            if (opponent.is_norvu()) {
                std::printf("; opponent %s, dead stones differing %d", theirs.scores.c_str(), theirs.differing);
            }
            std::printf("\n");
        }
        for (const ScoreCheck* c : {&mine, &theirs}) {
            if (c == &theirs && !opponent.is_norvu()) continue;
            if (c->gap > c->margin) {
                std::fprintf(stderr, "game %d: final scores %s (%s) and %s differ by more than %.1f\n", number,
                             c->scores.c_str(), c == &mine ? "norvu" : "opponent", gs.c_str(), c->margin);
                r.ok = false;
            }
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
        else if (a == "--handicap") o.handicap = std::atoi(v), i++;
        else if (a == "--opponent") o.opponent = v, i++;
        else if (a == "--opponent-threads") o.opponent_threads = std::atoi(v), i++;
        else if (a == "--noponder") o.noponder = true;
        else {
            std::fprintf(stderr, "unknown argument %s\n", a.c_str());
            return 2;
        }
    }
    if (o.norvu.empty()) {
        std::fprintf(stderr, "usage: referee --norvu PATH [options]\n");
        return 2;
    }
    if (o.handicap == 1 || o.handicap < 0 || o.handicap > 9) {
        std::fprintf(stderr, "--handicap takes 2 to 9 stones (or 0 for none)\n");
        return 2;
    }
    if (o.opponent_threads <= 0) o.opponent_threads = o.threads;

    int failures = 0, played = 0, draws = 0;
    double norvu_wins = 0;  // a draw counts half
    {
        auto norvu_argv = [&](const std::string& path, int threads) {
            std::vector<std::string> argv = {path, "--gtp", "--threads", std::to_string(threads)};
            if (o.noponder) argv.push_back("--noponder");
            return argv;
        };
        Engine norvu("norvu", norvu_argv(o.norvu, o.threads), true);
        Engine gnugo("gnugo", {o.gnugo, "--mode", "gtp", "--chinese-rules", "--level", std::to_string(o.level)},
                     false, true);
        std::unique_ptr<Engine> second;
        if (!o.opponent.empty()) {
            second = std::make_unique<Engine>("opponent", norvu_argv(o.opponent, o.opponent_threads), true);
        }
        Engine& opponent = second ? *second : gnugo;
        for (int g = 0; g < o.games; g++) {
            // With a handicap the opponent takes Black in every game.
            const int norvu_colour = o.handicap > 0 || g % 2 == 1 ? WHITE : BLACK;
            const Result r = play_game(o, norvu, opponent, gnugo, norvu_colour, g + 1);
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
        if (second && (!second->ask("quit") || second->process().wait_exit(30) != 0)) {
            std::fprintf(stderr, "the opponent did not quit with status 0\n");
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
