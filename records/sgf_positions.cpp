// Positions of the nodes of an SGF tree, SGF point texts, and games taken from a tree.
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
#include <unordered_map>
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

// What a node's setup and move are played on: a node's own position, or a Game that keeps
// its history with every move.
struct PositionTarget {
    SuperkoPosition& position;
    void play(int colour, int vertex) { position.play_move(colour, vertex); }
    void add_setup_step() { position.add_setup_step(); }
    void changed_in_place() {}
};

struct GameTarget {
    Game& game;
    // A game keeps a history entry per move and per setup node: a record with more of them
    // than the game holds is refused rather than allowed to fill the memory.
    void play(int colour, int vertex) {
        if (!game.has_room_for(1)) {
            throw SgfError(TREE_TOO_LARGE);
        }
        game.play_move(colour, vertex);
    }
    void add_setup_step() {
        if (!game.has_room_for(1)) {
            throw SgfError(TREE_TOO_LARGE);
        }
        game.add_setup_step();
    }
    // The history entry of the current move follows a change made in place.
    void changed_in_place() { game.refresh_history_entry(); }
};

void set_side_to_move(SuperkoPosition& p, int colour) {
    if (p.to_move != colour) {
        p.to_move = colour;
        p.hash ^= ZobristTables::SIDE_KEY;
        p.hash_history.back() = p.hash;
    }
}

// Plays a node's game information (KM, HA), its setup (AE, AB, AW, PL) and then its move on
// the target's position p.  root: the node is the start of the game.  next_colour: the colour
// of the first move at or after this node along its chain of first children (BLACK, WHITE, or
// EMPTY when there is none or its colour is not plain).
template <class Target>
void play_node(const SgfNode& node, SuperkoPosition& p, Target target, bool root,
               int next_colour) {
    // Game information, in whichever node it stands.
    if (const std::string* km = node.first_value("KM")) {
        p.komi = read_komi(*km);
        target.changed_in_place();
    }
    if (const std::string* ha = node.first_value("HA")) {
        // FF[4]: two stones or more; the stones themselves come with AB.
        long long stones = 0;
        const bool valid = read_whole_number(*ha, stones) && stones >= 2 &&
                           stones <= static_cast<long long>(p.board_size) * p.board_size;
        p.handicap = valid ? static_cast<int>(stones) : 0;
        target.changed_in_place();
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
            target.add_setup_step();
        }
        if (!std::equal(p.squares, p.squares + p.num_vertices, contents)) {
            p.set_stones(contents);
            if (p.ko_point > 0) {
                p.ko_point = -1;  // the ko's stones may be gone
            }
            rehash_in_place(p);
        }
        target.changed_in_place();
    }
    const bool own_move = node.first_value("B") != nullptr || node.first_value("W") != nullptr;
    const std::string* pl = node.first_value("PL");
    if (pl != nullptr && (*pl == "B" || *pl == "W")) {
        set_side_to_move(p, *pl == "B" ? BLACK : WHITE);
        target.changed_in_place();
    } else if (setup) {
        // Without PL: the colour of the record's next move after a setup-only node, else the
        // opponent of the last stone listed, as when setup stones handed the turn on.
        int side = p.to_move;
        if (!own_move && (next_colour == BLACK || next_colour == WHITE)) {
            side = next_colour;
        } else if (last_placed != EMPTY) {
            side = !last_placed;
        }
        set_side_to_move(p, side);
        target.changed_in_place();
    }
    // The move of the side to move when the node has one, else the other colour's.
    int colour = p.to_move;
    const std::string* text = node.first_value(colour == BLACK ? "B" : "W");
    if (text == nullptr) {
        colour = !colour;
        text = node.first_value(colour == BLACK ? "B" : "W");
    }
    if (text == nullptr) {
        return;
    }
    const int vertex = sgf_point_to_vertex(*text, p.board_size);
    if (vertex != PASS && p.squares[vertex] != EMPTY) {
        throw SgfError("Illegal move");
    }
    if (vertex == PASS && colour != p.to_move) {
        // A pass hands the turn on from the side to move: that must be the passing colour.
        set_side_to_move(p, colour);
        target.changed_in_place();
    }
    target.play(colour, vertex);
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

int SgfNode::sgf_to_vertex(const std::string& text) const {
    return sgf_point_to_vertex(text, board_size);
}

int SgfNode::get_move(int colour) const {
    const std::string* text = nullptr;
    if (colour == BLACK) {
        text = first_value("B");
    } else if (colour == WHITE) {
        text = first_value("W");
    }
    return text == nullptr ? 0 : sgf_to_vertex(*text);
}

void SgfNode::apply_root_properties() {
    if (const std::string* gm = first_value("GM"); gm != nullptr && *gm != "1") {
        throw SgfError("SGF Game is not a Go game");
    }
    int size = 19;  // SGF's default board size
    if (const std::string* sz = first_value("SZ")) {
        long long number = 0;
        if (!read_whole_number(*sz, number) || !Board::is_valid_size(static_cast<int>(number))) {
            throw SgfError("Board size not supported.");
        }
        size = static_cast<int>(number);
    }
    init(size, 7.5f);
}

int SgfNode::move_colour_of(const Properties& properties) {
    const auto has = [&properties](const char* name) {
        const auto it = properties.find(name);
        return it != properties.end() && !it->second.empty();
    };
    const bool black = has("B");
    const bool white = has("W");
    if (black && white) {
        return EMPTY;
    }
    return black ? BLACK : white ? WHITE : NO_MOVE;
}

void SgfNode::populate_node(bool root, int next_colour) {
    if (root) {
        apply_root_properties();
    }
    play_node(*this, *this, PositionTarget{*this}, root, next_colour);
    loaded = true;
}

void SgfNode::count_history(std::size_t& total) const {
    total += hash_history.size();
    if (total > MAX_HISTORY_ENTRIES) {
        throw SgfError(TREE_TOO_LARGE);
    }
}

// Depth first in child order, as a recursion over the children would go, with an explicit
// stack: each child takes its parent's position and plays its own setup and move.  A node
// that fails is left unloaded with the nodes below it; only a failure on the main line is
// passed on, after the whole tree is done.
void SgfNode::populate_positions() {
    // The next_colour of every node, children before their parents (a reversed walk of the
    // tree level by level).
    std::unordered_map<const SgfNode*, int> next_colours;
    {
        std::vector<const SgfNode*> order{this};
        for (std::size_t i = 0; i < order.size(); ++i) {
            for (const SgfNode& c : order[i]->children) {
                order.push_back(&c);
            }
        }
        for (std::size_t i = order.size(); i-- > 0;) {
            const SgfNode* n = order[i];
            next_colours[n] = next_colour_of(move_colour_of(n->properties),
                                             n->children.empty() ? NO_MOVE : next_colours[&n->children[0]]);
        }
    }
    std::size_t history_entries = 0;
    std::string main_line_error;
    populate_node(true, next_colours[this]);  // nothing below a failed root is loaded
    count_history(history_entries);
    struct Work {
        SgfNode* node;
        const SgfNode* parent;
        bool main_line;
    };
    std::vector<Work> work;
    for (std::size_t i = children.size(); i-- > 0;) {
        work.push_back({&children[i], this, i == 0});
    }
    while (!work.empty()) {
        const Work item = work.back();
        work.pop_back();
        SgfNode* node = item.node;
        // Room for the move first, so that the copied histories need one allocation each.
        node->ko_hash_history.reserve(item.parent->ko_hash_history.size() + 1);
        node->hash_history.reserve(item.parent->hash_history.size() + 1);
        node->SuperkoPosition::operator=(*item.parent);
        try {
            node->populate_node(false, next_colours[node]);
        } catch (const SgfError& e) {
            if (item.main_line) {
                main_line_error = e.what();
            }
            continue;
        }
        node->count_history(history_entries);
        for (std::size_t i = node->children.size(); i-- > 0;) {
            work.push_back({&node->children[i], node, item.main_line && i == 0});
        }
    }
    if (!main_line_error.empty()) {
        throw SgfError(main_line_error);
    }
}

MainLineReplay::MainLineReplay(const SgfNode& root) : node_(&root) {
    std::vector<const SgfNode*> main_line;
    for (const SgfNode* node = &root; node != nullptr; node = node->child(0)) {
        main_line.push_back(node);
    }
    next_colours_.assign(main_line.size() + 1, SgfNode::NO_MOVE);
    for (std::size_t i = main_line.size(); i-- > 0;) {
        next_colours_[i] = SgfNode::next_colour_of(SgfNode::move_colour_of(main_line[i]->properties),
                                                   next_colours_[i + 1]);
    }
    // The start position is the root without its move; the move is the game's first.
    SgfNode start;
    start.properties = root.properties;
    start.properties.erase("B");
    start.properties.erase("W");
    start.populate_node(true, next_colours_[0]);
    static_cast<SuperkoPosition&>(game_) = start.position();
    game_.restart_history();
    SgfNode move_only;
    for (const char* name : {"B", "W"}) {
        if (const auto it = root.properties.find(name); it != root.properties.end()) {
            move_only.properties.insert(*it);
        }
    }
    play_node(move_only, game_, GameTarget{game_}, true, next_colours_[0]);
}

bool MainLineReplay::next() {
    const SgfNode* child = node_->child(0);
    if (child == nullptr) {
        return false;
    }
    play_node(*child, game_, GameTarget{game_}, false, next_colours_[index_ + 1]);
    node_ = child;
    ++index_;
    return true;
}

Game game_from_sgf(const SgfNode* root, int n) {
    MainLineReplay replay(*root);
    while (static_cast<unsigned>(replay.index()) < static_cast<unsigned>(n) && replay.next()) {
    }
    return replay.game();
}
