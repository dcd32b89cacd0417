#pragma once
// A loaded SGF game: a tree of SgfNode objects, one per SGF node, each holding the properties
// written in it; the first child continues the main line, later children are variations in
// file order.  Positions come from replaying the main line on a Game (MainLineReplay).

#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "records/sgf_error.h"
#include "rules/game.h"

constexpr const char* TREE_TOO_LARGE = "SGF game tree too large";

// One node of a parsed game: the properties written in it and the nodes that follow it.  A
// node knows nothing of positions; MainLineReplay makes them.
class SgfNode {
public:
    // A hostile or broken record is refused beyond this many nodes ("SGF game tree too
    // large"); real game records stay far below it.
    static constexpr std::size_t MAX_NODES = 10000;

    // Held by value: adding a child may move its earlier siblings, so a child's address is
    // valid only until its parent gets another child.
    std::vector<SgfNode> children;
    // Property name to its values, in the order in which they were read.  Each name is
    // stored once per node, however many values it has.
    using Properties = std::map<std::string, std::vector<std::string>>;
    Properties properties;

    // No properties, no children.
    SgfNode() = default;
    // Copies the properties and the whole subtree.
    SgfNode(const SgfNode& other);
    SgfNode(SgfNode&& other) noexcept = default;
    SgfNode& operator=(const SgfNode& other);
    SgfNode& operator=(SgfNode&& other) noexcept;
    // Destroys the subtree without recursing once per level, so deep trees are safe.
    ~SgfNode();

    // Appends a copy of node to the children; returns the stored child.
    SgfNode* add_child(const SgfNode& node);

    // Parses the game text (of read_sgf_game_text or split_sgf_games) into this node, which
    // must be new: the properties before the first ";" are this node's, and the nodes after
    // them its subtree.  Any byte sequence parses; bytes that play no part are skipped.
    // Throws SgfError "SGF game tree too large" after MAX_NODES nodes, and only then; the
    // nodes parsed so far are kept.
    void load_from_string(const std::string& text);
    // load_from_string of game number index of the file.  An index beyond the last game loads
    // an empty node.  Throws SgfError "Error opening file" as well.
    void load_from_file(const std::string& path, int index);

    // Nodes along the chain of first children below this node.
    int mainline_move_count() const;
    // The child with that index, or null when there is none.
    SgfNode* child(int index);
    const SgfNode* child(int index) const;

    // The first value of a property, or null when the node has none.
    const std::string* first_value(const std::string& name) const;
    // This node's move for a colour (first value of "B" or "W") on a board of the given size,
    // or 0 when it has none.  Throws SgfError "Illegal SGF move" for a point off the board.
    int get_move(int colour, int board_size) const;

private:
    void copy_children_from(const SgfNode& other);
    void destroy_children();
};

// Destroys a tree made with new; null does nothing.
void delete_sgf_tree(SgfNode* root);

// The main line of a parsed game replayed on a Game, node by node: the root's game properties,
// setup and own move first, then each first child's game information, setup and move.  This
// is the way from a tree to positions: "loadsgf", genesplit, the learning tools and the
// benchmarks all walk a game with it.
class MainLineReplay {
public:
    // The game at the root.  Throws SgfError when the root fails ("SGF Game is not a Go
    // game", "Board size not supported.", "Illegal SGF move", "Illegal move").
    explicit MainLineReplay(const SgfNode& root);

    // The node reached, its number along the main line (0 for the root), and the game there:
    // its position is the position at that node, its history one entry per move and per
    // setup node since the root.
    const SgfNode& node() const { return *node_; }
    int index() const { return index_; }
    const Game& game() const { return game_; }

    // Plays the node's first child and moves to it; false, with nothing changed, at the end of
    // the main line.  Throws SgfError when the child fails ("Illegal SGF move", "Illegal
    // move", or "SGF game tree too large" beyond the moves a game holds); the replay is then
    // not to be used further.
    bool next();

private:
    friend Game game_from_sgf(const SgfNode* root, int move_number);
    friend Game game_from_sgf_nodes(const SgfNode* root, int n);
    // The game at the root, with the root's own move played or not.
    MainLineReplay(const SgfNode& root, bool root_move);
    // The two halves of next: moving to the first child with its game information and setup
    // played (false at the end of the main line), then the node's own move.
    bool enter_child();
    void play_own_move();
    const SgfNode* node_;
    int index_ = 0;
    // Per main-line node: the colour of the first move at or after it, which decides the side
    // to move after a setup-only node.
    std::vector<int> next_colours_;
    Game game_;
};

// The game of a tree at the position before move move_number, as GTP's "loadsgf" counts
// moves: the moves are the main line's nodes holding B or W (the root's own move is move 1),
// every setup before that move is played (the setup of the move's own node too), and the
// colour of that move is to move.  A move_number of 0 or less, or one past the last move, gives
// the whole main line.  The start position is the root's setup, and the game's history holds
// the setup steps and moves played, as MainLineReplay plays them.  Throws its errors; nothing
// is returned then.
Game game_from_sgf(const SgfNode* root, int move_number);

// The same walk counted in nodes: the game at main-line node n (the root is node 0, its own
// move played), the whole main line for a negative n.
Game game_from_sgf_nodes(const SgfNode* root, int n);

// The game of the first game in the SGF file at path before move move_number (game_from_sgf),
// as the GTP command "loadsgf" loads it.  Only that part of the main line decides: errors in
// other variations or further on do not refuse it.  Throws SgfError with the reader's English
// text on any failure ("cannot load file" for a file without a game); nothing has been changed
// then.
Game load_sgf_game(const std::string& path, int move_number);

// The vertex of an SGF point text on a board of the given size, or PASS; throws SgfError
// "Illegal SGF move" for a point off the board.
int sgf_point_to_vertex(const std::string& text, int board_size);
