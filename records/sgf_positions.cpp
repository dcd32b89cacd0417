// Games from SGF trees: the main line replayed node by node, and SGF point texts.
//
// A node is read as SGF FF[4] describes it: the root's GM and SZ (19 when it is missing), the
// game information of any node (KM, HA), then its setup (AE, AB, AW, PL), then its move,
// played for the colour its property names.  GM and SZ below the root are not read.  Setup
// stones are placed, not played: they overwrite what stands on their points and capture
// nothing.  A setup below the root is one step of the game (one history entry, so undo takes
// it back at once); without PL, a setup-only node hands the turn to the colour of the
// record's next move.

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "records/sgf_node.h"
#include "records/sgf_text.h"
#include "rules/zobrist.h"

namespace {

// "a" to "z" give 0 to 25, "A" to "Z" give 26 to 51; anything else is off every board.
int point_letter_value(char c) {
    if (c >= 'a' && c <= 'z') {
        return c - 'a';
    }
    if (c >= 'A' && c <= 'Z') {
        return c - 'A' + 26;
    }
    return INT_MAX / 2;
}


// A whole number from the start of the text as a stream reads an int (leading blanks, an
// optional sign, digits; the rest ignored).  False when none can be read or it does not fit.
bool read_whole_number(const std::string& text, long long& number) {
    std::size_t i = 0;
    while (i < text.size() && is_sgf_blank(text[i])) {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    if (i >= text.size() || !std::isdigit(static_cast<unsigned char>(text[i]))) {
        return false;
    }
    long long value = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > INT_MAX) {
            return false;
        }
    }
    number = negative ? -value : value;
    return true;
}

// A komi: a decimal number at the start of the text (blanks skipped, the rest ignored).  A
// text that does not start with one, and a number that is no komi (not finite, or more
// points than the largest board has), give 0.
float read_komi(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size() && is_sgf_blank(text[i])) {
        ++i;
    }
    std::string number;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        number.push_back(text[i++]);
    }
    auto digits = [&] {
        bool any = false;
        while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
            number.push_back(text[i++]);
            any = true;
        }
        return any;
    };
    bool any = digits();
    if (i < text.size() && text[i] == '.') {
        number.push_back(text[i++]);
        any = digits() || any;
    }
    if (!any) {
        return 0.0f;
    }
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        const std::size_t mark = number.size();
        const std::size_t at = i;
        number.push_back(text[i++]);
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
            number.push_back(text[i++]);
        }
        if (!digits()) {
            number.resize(mark);
            i = at;
        }
    }
    const double komi = std::strtod(number.c_str(), nullptr);
    constexpr double LARGEST = MAX_BOARD_SIZE * MAX_BOARD_SIZE;
    if (!std::isfinite(komi) || std::fabs(komi) > LARGEST) {
        return 0.0f;
    }
    return static_cast<float>(komi);
}

// The points of one value of a point list: a point, a pass, or FF[4]'s compressed
// rectangle "aa:cc" (every point between the two corners).
template <class Visit>
void for_each_listed_point(const std::string& value, int board_size, Visit visit) {
    const std::size_t colon = value.find(':');
    if (colon == std::string::npos) {
        visit(sgf_point_to_vertex(value, board_size));
        return;
    }
    const int a = sgf_point_to_vertex(value.substr(0, colon), board_size);
    const int b = sgf_point_to_vertex(value.substr(colon + 1), board_size);
    if (a == PASS || b == PASS) {
        throw SgfError("Illegal SGF move");
    }
    const int w = board_size + 2;
    const int x0 = std::min(a % w, b % w);
    const int x1 = std::max(a % w, b % w);
    const int y0 = std::min(a / w, b / w);
    const int y1 = std::max(a / w, b / w);
    for (int y = y1; y >= y0; --y) {  // top row first, as the points are written
        for (int x = x0; x <= x1; ++x) {
            visit(y * w + x);
        }
    }
}

// The stone-arrangement and position hashes of p recomputed from its board, and the last
// entries of its histories made to match: for a setup that changes the position in place.
void rehash_in_place(SuperkoPosition& p) {
    p.ko_hash = p.compute_ko_hash();
    p.compute_hash();
    if (p.passes > 0) {
        p.hash ^= ZobristTables::pass_keys[0] ^ ZobristTables::pass_keys[p.passes];
    }
    p.ko_hash_history.back() = p.ko_hash;
    p.hash_history.back() = p.hash;
}

// A game keeps a history entry per move and per setup node: a record with more of them than
// the game holds is refused rather than allowed to fill the memory.
void make_room(const Game& game) {
    if (!game.has_room_for(1)) {
        throw SgfError(TREE_TOO_LARGE);
    }
}

// The game information (KM, HA), setup (AE, AB, AW) and PL of a node, in place (a setup below
// the root as a step of its own).  root: the node is the start of the game, read as if it held
// no move (its move is the game's first, and next_colour covers it).  next_colour: the colour
// of the first move at or after this node along its chain of first children (BLACK, WHITE, or
// another value when there is none or its colour is not plain).
void play_node_setup(const SgfNode& node, Game& p, bool root, int next_colour) {
    // Game information, in whichever node it stands.
    if (const std::string* km = node.first_value("KM")) {
        p.komi = read_komi(*km);
        p.refresh_history_entry();
    }
    if (const std::string* ha = node.first_value("HA")) {
        // FF[4]: two stones or more; the stones themselves come with AB.
        long long stones = 0;
        const bool valid = read_whole_number(*ha, stones) && stones >= 2 &&
                           stones <= static_cast<long long>(p.board_size) * p.board_size;
        p.handicap = valid ? static_cast<int>(stones) : 0;
        p.refresh_history_entry();
    }
    // Setup (FF[4]): AE, AB and AW overwrite the points they list, in that order, and nothing
    // is captured.  Below the start it is one step of the game.  A value that reads as a pass
    // lists no point.
    const auto setup_of = [&node](const char* name) {
        const auto it = node.properties.find(name);
        return it == node.properties.end() ? nullptr : &it->second;
    };
    const std::vector<std::string>* listed[3] = {setup_of("AE"), setup_of("AB"), setup_of("AW")};
    const bool setup = listed[0] != nullptr || listed[1] != nullptr || listed[2] != nullptr;
    int last_placed = EMPTY;  // the colour of the last stone listed
    if (setup) {
        std::uint8_t contents[NUM_VERTICES];
        std::copy(p.squares, p.squares + p.num_vertices, contents);
        const int kinds[3] = {EMPTY, BLACK, WHITE};
        for (int k = 0; k < 3; ++k) {
            if (listed[k] == nullptr) {
                continue;
            }
            for (const std::string& value : *listed[k]) {
                for_each_listed_point(value, p.board_size, [&](int v) {
                    if (v != PASS) {
                        contents[v] = static_cast<std::uint8_t>(kinds[k]);
                        last_placed = kinds[k] == EMPTY ? last_placed : kinds[k];
                    }
                });
            }
        }
        if (!root) {
            make_room(p);
            p.add_setup_step();
        }
        if (!std::equal(p.squares, p.squares + p.num_vertices, contents)) {
            p.set_stones(contents);
            if (p.ko_point > 0) {
                p.ko_point = -1;  // the ko's stones may be gone
            }
            rehash_in_place(p);
        }
        p.refresh_history_entry();
    }
    const bool own_move =
        !root && (node.first_value("B") != nullptr || node.first_value("W") != nullptr);
    const std::string* pl = node.first_value("PL");
    if (pl != nullptr && (*pl == "B" || *pl == "W")) {
        p.set_to_move(*pl == "B" ? BLACK : WHITE);
        p.refresh_history_entry();
    } else if (setup) {
        // Without PL: the colour of the record's next move after a setup-only node, else the
        // opponent of the last stone listed, as when setup stones handed the turn on.
        int side = p.to_move;
        if (!own_move && (next_colour == BLACK || next_colour == WHITE)) {
            side = next_colour;
        } else if (last_placed != EMPTY) {
            side = !last_placed;
        }
        p.set_to_move(side);
        p.refresh_history_entry();
    }
}

// The colour whose move a node holds, as it is played on a position with to_move to move: the
// side to move's when the node has a move of both, -1 when it has none.
int played_colour(const SgfNode& node, int to_move) {
    if (node.first_value(to_move == BLACK ? "B" : "W") != nullptr) {
        return to_move;
    }
    if (node.first_value(to_move == BLACK ? "W" : "B") != nullptr) {
        return !to_move;
    }
    return -1;
}

// The move of a node.
void play_node_move(const SgfNode& node, Game& p) {
    const int colour = played_colour(node, p.to_move);
    if (colour < 0) {
        return;
    }
    const std::string* text = node.first_value(colour == BLACK ? "B" : "W");
    const int vertex = sgf_point_to_vertex(*text, p.board_size);
    if (vertex != PASS && p.squares[vertex] != EMPTY) {
        throw SgfError("Illegal move");
    }
    if (vertex == PASS && colour != p.to_move) {
        // A pass hands the turn on from the side to move: that must be the passing colour.
        p.set_to_move(colour);
        p.refresh_history_entry();
    }
    make_room(p);
    p.play_move(colour, vertex);
}


}  // namespace

int sgf_point_to_vertex(const std::string& text, int board_size) {
    if (text.empty()) {
        return PASS;
    }
    if (board_size <= 19 && text == "tt") {
        return PASS;
    }
    const int x = point_letter_value(text[0]);
    const int row = text.size() >= 2 ? point_letter_value(text[1]) : INT_MAX / 2;
    const int y = board_size - 1 - row;
    if (x < 0 || x >= board_size || y < 0 || y >= board_size) {
        throw SgfError("Illegal SGF move");
    }
    return (y + 1) * (board_size + 2) + x + 1;
}

int SgfNode::get_move(int colour, int board_size) const {
    const std::string* text = nullptr;
    if (colour == BLACK) {
        text = first_value("B");
    } else if (colour == WHITE) {
        text = first_value("W");
    }
    return text == nullptr ? 0 : sgf_point_to_vertex(*text, board_size);
}

namespace {

// The board size of a game from its root's GM and SZ (SGF's default 19 when SZ is missing).
int root_board_size(const SgfNode& root) {
    if (const std::string* gm = root.first_value("GM"); gm != nullptr && *gm != "1") {
        throw SgfError("SGF Game is not a Go game");
    }
    int size = 19;
    if (const std::string* sz = root.first_value("SZ")) {
        long long number = 0;
        if (!read_whole_number(*sz, number) || !Board::is_valid_size(static_cast<int>(number))) {
            throw SgfError("Board size not supported.");
        }
        size = static_cast<int>(number);
    }
    return size;
}

// The colour of the move a node holds: BLACK or WHITE, EMPTY when it holds both, NO_MOVE when
// it holds none.
constexpr int NO_MOVE = -1;
int move_colour_of(const SgfNode& node) {
    const bool black = node.first_value("B") != nullptr;
    const bool white = node.first_value("W") != nullptr;
    if (black && white) {
        return EMPTY;
    }
    return black ? BLACK : white ? WHITE : NO_MOVE;
}

}  // namespace

MainLineReplay::MainLineReplay(const SgfNode& root) : MainLineReplay(root, true) {}

MainLineReplay::MainLineReplay(const SgfNode& root, bool root_move) : node_(&root) {
    std::vector<const SgfNode*> main_line;
    for (const SgfNode* node = &root; node != nullptr; node = node->child(0)) {
        main_line.push_back(node);
    }
    next_colours_.assign(main_line.size() + 1, NO_MOVE);
    for (std::size_t i = main_line.size(); i-- > 0;) {
        const int own = move_colour_of(*main_line[i]);
        next_colours_[i] = own != NO_MOVE ? own : next_colours_[i + 1];
    }
    SuperkoPosition start;
    start.init(root_board_size(root), 7.5f);
    static_cast<SuperkoPosition&>(game_) = start;
    game_.restart_history();
    // Room for an entry per node (as far as a game goes), so that the history is not copied
    // as it grows.
    game_.history.reserve(std::min<std::uint64_t>(main_line.size() + 1, game_.move_limit() + 1));
    // The start position is the root without its move; the move is the game's first.
    play_node_setup(root, game_, true, next_colours_[0]);
    if (root_move) {
        play_node_move(root, game_);
    }
}

bool MainLineReplay::enter_child() {
    const SgfNode* child = node_->child(0);
    if (child == nullptr) {
        return false;
    }
    play_node_setup(*child, game_, false, next_colours_[index_ + 1]);
    node_ = child;
    ++index_;
    return true;
}

void MainLineReplay::play_own_move() { play_node_move(*node_, game_); }

bool MainLineReplay::next() {
    if (!enter_child()) {
        return false;
    }
    play_own_move();
    return true;
}

Game game_from_sgf(const SgfNode* root, int move_number) {
    if (move_number <= 0) {
        return game_from_sgf_nodes(root, -1);
    }
    // Node by node, each node's setup and then its move, up to the node holding move
    // move_number: its setup is played, its move is not, and its colour is to move.
    MainLineReplay replay(*root, false);
    Game& game = replay.game_;
    int moves = 0;
    do {
        const int colour = played_colour(replay.node(), game.to_move);
        if (colour >= 0 && ++moves == move_number) {
            game.set_to_move(colour);
            game.refresh_history_entry();
            break;
        }
        replay.play_own_move();
    } while (replay.enter_child());
    return std::move(game);
}

Game game_from_sgf_nodes(const SgfNode* root, int n) {
    MainLineReplay replay(*root);
    while (static_cast<unsigned>(replay.index()) < static_cast<unsigned>(n) && replay.next()) {
    }
    return std::move(replay.game_);
}
