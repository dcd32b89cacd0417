#pragma once
// A loaded SGF game: a tree of SgfNode objects, one per SGF node, each holding the properties
// written in it and the position reached there.  The first child continues the main line;
// later children are variations in file order.

#include <cstddef>
#include <istream>
#include <map>
#include <string>
#include <vector>

#include "records/sgf_error.h"
#include "rules/game.h"
#include "rules/position.h"

class MainLineReplay;

constexpr const char* TREE_TOO_LARGE = "SGF game tree too large";

class SgfNode : public SuperkoPosition {
public:
    // Limits that keep a hostile or broken record from exhausting memory: every node holds a
    // whole position, and every position holds the hashes of all moves before it.  Real game
    // records stay far below both.  Loading a larger tree fails with "SGF game tree too large".
    static constexpr std::size_t MAX_NODES = 10000;
    static constexpr std::size_t MAX_HISTORY_ENTRIES = 8000000;

    // Held by value: adding a child may move its earlier siblings, so a child's address is
    // valid only until its parent gets another child.
    std::vector<SgfNode> children;
    // Property name to its values, in the order in which they were read.  Each name is
    // stored once per node, however many values it has.
    using Properties = std::map<std::string, std::vector<std::string>>;
    Properties properties;
    // Whether loading computed this node's position.  False for a new node, for a node whose
    // setup or move failed to load and for every node below it; such nodes keep the position
    // of a new node, or (the failed node) what its parent's position became before the
    // failure.
    bool loaded = false;

    // An empty 25x25 board, komi 7.5, Black to move, no children, no properties.  A loaded
    // root without "SZ" is a 19x19 board.
    SgfNode();
    // Copies the position, the properties and the whole subtree.
    SgfNode(const SgfNode& other);
    SgfNode(SgfNode&& other) noexcept;
    SgfNode& operator=(const SgfNode& other);
    SgfNode& operator=(SgfNode&& other) noexcept;
    // Destroys the subtree without recursing once per level, so deep trees are safe.
    ~SgfNode();

    // Appends a copy of node to the children; returns the stored child.
    SgfNode* add_child(const SgfNode& node);

    // Reads SGF text from in and builds properties and children below node.  Any byte
    // sequence parses; bytes that play no part are skipped.  Throws SgfError "SGF game tree
    // too large" (after storing MAX_NODES nodes) and only then.
    static void parse(std::istream& in, SgfNode* node);
    // Parses the game text (of read_sgf_game_text or split_sgf_games) into this new node and
    // computes the positions of the tree.  Throws SgfError with the messages of
    // populate_positions when a node of the main line fails; the tree then holds every
    // parsed node, and the nodes not loaded are marked so.
    void load_from_string(const std::string& text);
    // load_from_string of game number index of the file.  An index beyond the last game loads
    // an empty 19x19 board.  Throws SgfError "Error opening file" as well.
    void load_from_file(const std::string& path, int index);

    // Nodes along the chain of first children below this node.
    int mainline_move_count() const;
    // The child with that index, or null when there is none.
    SgfNode* child(int index);
    const SgfNode* child(int index) const;
    // The node seen as its position.
    SuperkoPosition& position() { return *this; }
    const SuperkoPosition& position() const { return *this; }

    // The first value of a property, or null when the node has none.
    const std::string* first_value(const std::string& name) const;

    // The position of this node as a root from its properties ("GM", "SZ", then "KM",
    // "HA", "AE", "AB", "AW", "PL" and its move), then those of all nodes below it, each from
    // its parent's position plus its own setup and move, the move played for the colour its
    // property names.  A node that fails is not loaded, nor is anything below it; the error
    // of a main-line node (the chain of first children) is thrown when the tree is done:
    // "SGF Game is not a Go game", "Board size not supported.", "Illegal move" or
    // "Illegal SGF move".  "SGF game tree too large" stops at once.
    void populate_positions();
    // The vertex of an SGF point text on this node's board, or PASS (the empty text, and
    // "tt" on boards up to 19x19).  Throws SgfError "Illegal SGF move" for a point off the
    // board.
    int sgf_to_vertex(const std::string& text) const;
    // This node's move for a colour (first value of "B" or "W") on this node's board, or 0
    // when it has none.
    int get_move(int colour) const;

private:
    friend Game game_from_sgf(const SgfNode* root, int n);
    friend class MainLineReplay;
    struct NoChildren {};
    struct PositionOnly {};
    struct ParsedTree;

public:
    // Copies position and properties, not the children (for the tree copy), or only a
    // position (for a child made from its parent while loading).  The tags are private.
    SgfNode(const SgfNode& other, NoChildren);
    SgfNode(const SuperkoPosition& position, PositionOnly);

private:
    // Makes the parsed nodes below this root, with their positions when with_positions is
    // set.
    void build(ParsedTree& tree, bool with_positions);
    static void add_child_position(SgfNode* parent);
    void copy_histories(const SgfNode& parent);
    void copy_children_from(const SgfNode& other);
    void destroy_children();
    // The root's own properties: GM, SZ (19 when missing); an empty board of that size.
    void apply_root_properties();
    // This node's position, which holds its parent's, made the node's own: the root's game
    // properties first for a root, then the node's game information, setup and move.  Marks the node loaded.
    // next_colour: the colour of the first move at or below the node along its chain of first
    // children (next_colour_of), which decides the side to move after a setup-only node.
    void populate_node(bool root, int next_colour);
    // The colour of the move a node holds: BLACK or WHITE, EMPTY when it holds both, NO_MOVE
    // when it holds none.
    static constexpr int NO_MOVE = -1;
    static int move_colour_of(const Properties& properties);
    // The next_colour of a node from its own move colour and its first child's next_colour.
    static int next_colour_of(int own_colour, int first_child_next) {
        return own_colour != NO_MOVE ? own_colour : first_child_next;
    }
    // Adds this node's hash history to a running total; throws when the total is too large.
    void count_history(std::size_t& total) const;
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
    const SgfNode* node_;
    int index_ = 0;
    // Per main-line node: the colour of the first move at or after it (SgfNode::next_colour_of).
    std::vector<int> next_colours_;
    Game game_;
};

// A new Game whose start position is the root's setup, whose first move is the root's move
// if it has one, and whose later moves are the setup steps and moves of the main-line nodes
// 1 to n (every node for a negative n), as MainLineReplay plays them.  Throws its errors;
// nothing is returned then.
Game game_from_sgf(const SgfNode* root, int n);

// Loads a game text into a new root for replaying its main line with game_from_sgf: as
// load_from_string, but the failure of a node below the root is left to the replay, which
// meets it when it lies within the moves replayed.  Throws SgfError when the root fails or
// the tree is too large.
void load_for_replay(SgfNode& root, const std::string& text);

// The game of the first game in the SGF file at path up to main-line node moves, as the
// GTP command "loadsgf" loads it.  Only that part of the main line decides: errors in other
// variations or further on do not refuse it.  Throws SgfError with the reader's English text
// on any failure ("cannot load file" for a file without a game); nothing has been changed
// then.
Game load_sgf_game(const std::string& path, int moves);

// The vertex of an SGF point text on a board of the given size, or PASS; throws SgfError
// "Illegal SGF move" for a point off the board.
int sgf_point_to_vertex(const std::string& text, int board_size);
