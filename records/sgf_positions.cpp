// Positions of the nodes of an SGF tree, SGF point texts, and games taken from a tree.

#include <cctype>
#include <climits>
#include <sstream>
#include <utility>

#include "records/sgf_node.h"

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

bool is_blank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// A whole number from the start of the text as a stream reads an int (leading blanks, an
// optional sign, digits; the rest ignored).  False when none can be read or it does not fit.
bool read_whole_number(const std::string& text, long long& number) {
    std::size_t i = 0;
    while (i < text.size() && is_blank(text[i])) {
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

// A komi as a stream reads a float; a text that does not start with a number gives 0.
float read_komi(const std::string& text) {
    std::istringstream in(text);
    float komi = 0.0f;
    in >> komi;
    return komi;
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

void SgfNode::apply_setup() {
    if (const std::string* gm = first_value("GM"); gm != nullptr && *gm != "1") {
        throw SgfError("SGF Game is not a Go game");
    }
    if (const std::string* sz = first_value("SZ")) {
        long long size = 0;
        if (!read_whole_number(*sz, size) || !Board::is_valid_size(static_cast<int>(size))) {
            throw SgfError("Board size not supported.");
        }
        init(static_cast<int>(size), 7.5f);
    }
    if (const std::string* km = first_value("KM")) {
        init(board_size, read_komi(*km));
    }
    for (const int colour : {BLACK, WHITE}) {
        const auto range = properties.equal_range(colour == BLACK ? "AB" : "AW");
        for (auto it = range.first; it != range.second; ++it) {
            const int vertex = sgf_to_vertex(it->second);
            if (vertex != PASS && squares[vertex] != EMPTY) {
                throw SgfError("Illegal move");
            }
            // A value that reads as a pass plays a pass for the side to move.
            play_move(colour, vertex);
        }
    }
    if (const std::string* pl = first_value("PL")) {
        if (*pl == "W") {
            to_move = WHITE;
        } else if (*pl == "B") {
            to_move = BLACK;
        }
    }
}

void SgfNode::play_own_move(int mover) {
    const int vertex = get_move(mover);
    if (vertex == 0) {
        return;
    }
    if (vertex != PASS && squares[vertex] != EMPTY) {
        throw SgfError("Illegal move");
    }
    SuperkoPosition::play_move(mover, vertex);
}

void SgfNode::count_history(std::size_t& total) const {
    total += hash_history.size();
    if (total > MAX_HISTORY_ENTRIES) {
        throw SgfError("SGF game tree too large");
    }
}

// Depth first in child order, as a recursion over the children would go, with an explicit
// stack: each child takes its parent's position, plays its own move for the parent's side to
// move, then applies its own setup properties.
void SgfNode::populate_positions() {
    std::size_t history_entries = 0;
    apply_setup();
    count_history(history_entries);
    std::vector<std::pair<SgfNode*, const SgfNode*>> work;
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        work.emplace_back(&*it, this);
    }
    while (!work.empty()) {
        const auto [node, parent] = work.back();
        work.pop_back();
        // Room for the move first, so that the copied histories need one allocation each.
        node->ko_hash_history.reserve(parent->ko_hash_history.size() + 1);
        node->hash_history.reserve(parent->hash_history.size() + 1);
        node->SuperkoPosition::operator=(*parent);
        node->play_own_move(parent->to_move);
        node->apply_setup();
        node->count_history(history_entries);
        for (auto it = node->children.rbegin(); it != node->children.rend(); ++it) {
            work.emplace_back(&*it, node);
        }
    }
}

// The main line is replayed on the game's own board.  The nodes' stored positions are not
// used, and a node below the root may hold another board size ("SZ" there), so every move
// is read and checked against the game's board: a move that is off it or on an occupied
// point is refused with the reader's error instead of reaching the board unchecked.
Game game_from_sgf(const SgfNode* root, int n) {
    Game game;
    static_cast<SuperkoPosition&>(game) = root->position();
    game.restart_history();
    int expected = game.to_move;
    unsigned i = 0;
    for (const SgfNode* node = root; node != nullptr && i <= static_cast<unsigned>(n);
         node = node->child(0), ++i) {
        if (i == 0) {
            continue;
        }
        const std::string* text = node->first_value(expected == BLACK ? "B" : "W");
        if (text == nullptr) {
            continue;
        }
        const int vertex = sgf_point_to_vertex(*text, game.board_size);
        if (vertex != PASS && game.squares[vertex] != EMPTY) {
            throw SgfError("Illegal move");
        }
        game.play_move(game.to_move, vertex);
        expected = !expected;
    }
    return game;
}
