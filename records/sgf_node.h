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
    // Property name to value; the values of one name keep the order in which they were read.
    std::multimap<std::string, std::string> properties;

    // An empty 25x25 board, komi 7.5, Black to move, no children, no properties.
    SgfNode();
    // Copies the position, the properties and the whole subtree.
    SgfNode(const SgfNode& other);
    SgfNode(SgfNode&& other) noexcept;
    SgfNode& operator=(const SgfNode& other);
    SgfNode& operator=(SgfNode&& other) noexcept;
    // Destroys the subtree without recursing once per level, so deep trees are safe.
    ~SgfNode();

    // Adds a value after the values already stored for the name.
    void add_property(const std::string& name, const std::string& value);
    // Appends a copy of node to the children; returns the stored child.
    SgfNode* add_child(const SgfNode& node);

    // Reads SGF text from in and builds properties and children below node.  Any byte
    // sequence parses; bytes that play no part are skipped.  Throws SgfError "SGF game tree
    // too large" (after storing MAX_NODES nodes) and only then.
    static void parse(std::istream& in, SgfNode* node);
    // Parses the game text (of read_sgf_game_text or split_sgf_games) into this new node and
    // computes the positions of the tree.  Throws SgfError with the messages of
    // populate_positions; the tree then holds every parsed node, and the nodes not reached
    // keep the position of a new node.
    void load_from_string(const std::string& text);
    // load_from_string of game number index of the file.  An index beyond the last game loads
    // an empty 25x25 board.  Throws SgfError "Error opening file" as well.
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

    // The position of this node from its setup properties ("GM", "SZ", "KM", "AB", "AW",
    // "PL"), then those of all nodes below it, each child from its parent plus its move.
    // Throws SgfError "SGF Game is not a Go game", "Board size not supported.",
    // "Illegal move", "Illegal SGF move" or "SGF game tree too large".
    void populate_positions();
    // The vertex of an SGF point text on this node's board, or PASS (the empty text, and
    // "tt" on boards up to 19x19).  Throws SgfError "Illegal SGF move" for a point off the
    // board.
    int sgf_to_vertex(const std::string& text) const;
    // This node's move for a colour (first value of "B" or "W"), or 0 when it has none.
    int get_move(int colour) const;

private:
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
    // Plays the setup properties of this node on its position.
    void apply_setup();
    // This node's position is its parent's; plays this node's move for the parent's side to
    // move, if it has one.
    void play_own_move(int mover);
    // Adds this node's hash history to a running total; throws when the total is too large.
    void count_history(std::size_t& total) const;
};

// Destroys a tree made with new; null does nothing.
void delete_sgf_tree(SgfNode* root);

// A new Game whose start position is the root's position and whose moves are those of the
// main-line nodes 1 to n (every node for a negative n).  The moves are read on the game's own
// board: a point off that board throws SgfError "Illegal SGF move", a point that is occupied
// there "Illegal move"; nothing is returned then.
Game game_from_sgf(const SgfNode* root, int n);

// The game at move number moves of the first game in the SGF file at path, as the GTP
// command "loadsgf" loads it.  Throws SgfError with the reader's English text on any failure;
// nothing has been changed then.
Game load_sgf_game(const std::string& path, int moves);

// The vertex of an SGF point text on a board of the given size, or PASS; throws SgfError
// "Illegal SGF move" for a point off the board.
int sgf_point_to_vertex(const std::string& text, int board_size);
