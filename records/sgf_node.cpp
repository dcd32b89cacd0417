// SgfNode: the tree, its copy and destruction (iterative, so that the depth of a tree never
// reaches the depth of the call stack), and the parser.

#include "records/sgf_node.h"

#include <algorithm>
#include <memory>
#include <sstream>
#include <utility>

#include "records/sgf_collection.h"
#include "records/sgf_text.h"

namespace {

constexpr int END = std::char_traits<char>::eof();


bool is_upper(int c) { return c >= 'A' && c <= 'Z'; }

// The position of every new node: an empty 25x25 board, komi 7.5.  Made once and copied,
// which is much cheaper than clearing a board for every node of a large tree.
const SuperkoPosition& new_node_position() {
    static const SuperkoPosition position = [] {
        SuperkoPosition p;
        p.init(MAX_BOARD_SIZE, 7.5f);
        return p;
    }();
    return position;
}

}  // namespace

SgfNode::SgfNode() : SuperkoPosition(new_node_position()) {}

SgfNode::SgfNode(const SgfNode& other, NoChildren)
    : SuperkoPosition(other), properties(other.properties), loaded(other.loaded) {}

SgfNode::SgfNode(const SuperkoPosition& position, PositionOnly) : SuperkoPosition(position) {}

SgfNode::SgfNode(const SgfNode& other) : SgfNode(other, NoChildren{}) {
    copy_children_from(other);
}

SgfNode::SgfNode(SgfNode&& other) noexcept : SuperkoPosition() {
    Position::operator=(other);
    ko_hash_history.swap(other.ko_hash_history);
    hash_history.swap(other.hash_history);
    children.swap(other.children);
    properties.swap(other.properties);
    loaded = other.loaded;
}

SgfNode& SgfNode::operator=(const SgfNode& other) {
    if (this != &other) {
        SgfNode copy(other);
        *this = std::move(copy);
    }
    return *this;
}

SgfNode& SgfNode::operator=(SgfNode&& other) noexcept {
    if (this != &other) {
        destroy_children();
        Position::operator=(other);
        ko_hash_history.swap(other.ko_hash_history);
        hash_history.swap(other.hash_history);
        children.swap(other.children);
        properties.swap(other.properties);
        loaded = other.loaded;
    }
    return *this;
}

SgfNode::~SgfNode() { destroy_children(); }

void SgfNode::destroy_children() {
    if (children.empty()) {
        return;
    }
    // Detach every child list before its nodes die, so that each node is destroyed with no
    // children of its own and the destructor never nests.
    std::vector<std::vector<SgfNode>> pending;
    pending.push_back(std::move(children));
    children.clear();
    while (!pending.empty()) {
        std::vector<SgfNode> level = std::move(pending.back());
        pending.pop_back();
        for (SgfNode& node : level) {
            if (!node.children.empty()) {
                pending.push_back(std::move(node.children));
                node.children.clear();
            }
        }
    }
}

void SgfNode::copy_children_from(const SgfNode& other) {
    std::vector<std::pair<const SgfNode*, SgfNode*>> work{{&other, this}};
    while (!work.empty()) {
        const auto [source, target] = work.back();
        work.pop_back();
        // Reserved first, so the addresses pushed below stay valid.
        target->children.reserve(source->children.size());
        for (const SgfNode& c : source->children) {
            target->children.emplace_back(c, NoChildren{});
        }
        for (std::size_t i = 0; i < source->children.size(); ++i) {
            if (!source->children[i].children.empty()) {
                work.emplace_back(&source->children[i], &target->children[i]);
            }
        }
    }
}

SgfNode* SgfNode::add_child(const SgfNode& node) {
    children.push_back(node);
    return &children.back();
}

const std::string* SgfNode::first_value(const std::string& name) const {
    const auto it = properties.find(name);
    if (it == properties.end() || it->second.empty()) {
        return nullptr;
    }
    return &it->second.front();
}

int SgfNode::mainline_move_count() const {
    int count = 0;
    for (const SgfNode* node = this; !node->children.empty(); node = &node->children.front()) {
        ++count;
    }
    return count;
}

SgfNode* SgfNode::child(int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= children.size()) {
        return nullptr;
    }
    return &children[index];
}

const SgfNode* SgfNode::child(int index) const {
    return const_cast<SgfNode*>(this)->child(index);
}

namespace {

// Reads a property value after its "[": every byte up to the next "]" that no backslash
// escapes; a backslash is dropped and the byte after it taken as it is.  False when the text
// ends inside the value (the bytes read so far are in value).
bool read_value(std::streambuf* buffer, std::string* value) {
    for (;;) {
        int v = buffer->sbumpc();
        if (v == END) {
            return false;
        }
        if (v == ']') {
            return true;
        }
        if (v == '\\') {
            v = buffer->sbumpc();
            if (v == END) {
                return false;
            }
        }
        if (value != nullptr) {
            value->push_back(static_cast<char>(v));
        }
    }
}

bool is_letter(int c) { return is_upper(c) || (c >= 'a' && c <= 'z'); }

// The grammar, over any tree that can add a child below a node and hand out the value list
// of a property of a node (Tree::Handle names a node).  The parser keeps one entry per open
// "(" level: the node that properties and ";" nodes of that level go to; a ")" closes the
// level, and the one that closes the outermost level ends the parse.  This is the same as
// parsing each "(" level by a recursive call, without the recursion.
//
// A property name is a run of letters of which only the upper-case ones count, so the long
// names of old files ("AddBlack") read as their upper-case letters ("AB"); a run without one
// stores nothing.  A "[" where no name stands before it opens a value that is read and
// dropped, so that brackets hold text wherever they stand, as the collection scanner reads
// them.
template <class Tree>
void parse_text(std::streambuf* buffer, Tree& tree, typename Tree::Handle root) {
    std::vector<typename Tree::Handle> levels{root};
    std::string name;
    std::string value;
    for (;;) {
        const int c = buffer->sbumpc();
        if (c == END) {
            return;
        }
        if (is_letter(c)) {
            name.clear();
            for (int l = c;; l = buffer->sbumpc()) {
                if (is_upper(l)) {
                    name.push_back(static_cast<char>(l));
                }
                if (!is_letter(buffer->sgetc())) {
                    break;
                }
            }
            std::vector<std::string>* values = nullptr;
            for (;;) {
                while (is_sgf_blank(buffer->sgetc())) {
                    buffer->sbumpc();
                }
                if (buffer->sgetc() != '[') {
                    break;
                }
                buffer->sbumpc();
                if (!name.empty() && values == nullptr) {
                    values = &tree.values(levels.back(), name);
                }
                value.clear();
                const bool closed = read_value(buffer, values != nullptr ? &value : nullptr);
                if (values != nullptr) {
                    values->push_back(value);
                }
                if (!closed) {
                    return;  // the end of the text ends the value, the property and the parse
                }
            }
        } else if (c == '[') {
            if (!read_value(buffer, nullptr)) {
                return;
            }
        } else if (c == '(') {
            while (is_sgf_blank(buffer->sgetc())) {
                buffer->sbumpc();
            }
            if (buffer->sgetc() == ';') {
                buffer->sbumpc();
            }
            levels.push_back(tree.add_child(levels.back()));
        } else if (c == ')') {
            if (levels.size() == 1) {
                return;  // the rest of the text is ignored
            }
            levels.pop_back();
        } else if (c == ';') {
            levels.back() = tree.add_child(levels.back());
        }
        // Blanks and every other byte are skipped.
    }
}

// The parser's target for SgfNode::parse: new nodes in the tree itself.  Children are only
// ever added to the node of the innermost level, and the nodes of the outer levels are its
// ancestors, so no stored address moves while it is in use.
struct NodeTree {
    using Handle = SgfNode*;
    std::size_t nodes = 0;
    SgfNode* add_child(SgfNode* parent) {
        if (++nodes > SgfNode::MAX_NODES) {
            throw SgfError(TREE_TOO_LARGE);
        }
        parent->children.emplace_back();
        return &parent->children.back();
    }
    std::vector<std::string>& values(SgfNode* node, const std::string& name) {
        return node->properties[name];
    }
};

}  // namespace

// The parser's target for loading: the bare shape and properties, indexed from 0 (the root),
// without positions, so that each node's position is then made once, as a copy of its
// parent's.  The properties go into the nodes' maps as the nodes are made.
struct SgfNode::ParsedTree {
    using Handle = int;
    struct Node {
        int first_child = -1;
        int last_child = -1;
        int next_sibling = -1;
        int child_count = 0;
        Properties properties;
    };
    std::vector<Node> nodes = std::vector<Node>(1);

    int add_child(int parent) {
        if (nodes.size() > MAX_NODES) {
            throw SgfError(TREE_TOO_LARGE);
        }
        const int id = static_cast<int>(nodes.size());
        nodes.emplace_back();
        Node& p = nodes[parent];
        (p.last_child < 0 ? p.first_child : nodes[p.last_child].next_sibling) = id;
        p.last_child = id;
        ++p.child_count;
        return id;
    }
    // Valid until the next add_child, which the parser never calls while it fills a list.
    std::vector<std::string>& values(int node, const std::string& name) {
        return nodes[node].properties[name];
    }
    void move_properties(int node, SgfNode& target) {
        target.properties = std::move(nodes[node].properties);
    }
};

void SgfNode::parse(std::istream& in, SgfNode* node) {
    std::streambuf* buffer = in.rdbuf();
    if (buffer == nullptr || node == nullptr) {
        return;
    }
    NodeTree tree;
    parse_text(buffer, tree, node);
}

void SgfNode::load_from_string(const std::string& text) {
    if (!children.empty() || !properties.empty()) {
        // Not a new node: parse into it as it is, then compute the positions.
        std::istringstream in(text);
        parse(in, this);
        populate_positions();
        return;
    }
    std::stringbuf buffer(text, std::ios::in);
    ParsedTree tree;
    // Room for every node the text can hold (one per ";" or "("), so that the list is
    // allocated once.
    std::size_t openings = 0;
    for (const char c : text) {
        openings += c == ';' || c == '(';
    }
    tree.nodes.reserve(std::min(openings, MAX_NODES) + 1);
    bool complete = true;
    std::string parse_error;
    try {
        parse_text(&buffer, tree, 0);
    } catch (const SgfError& e) {
        complete = false;  // the nodes parsed so far are kept
        parse_error = e.what();
    }
    build(tree, complete);
    if (!complete) {
        throw SgfError(parse_error);
    }
}

// Appends a child holding the parent's position without its hash histories (the parent's are
// moved aside for the copy, so they are not copied just to be copied again).
void SgfNode::add_child_position(SgfNode* parent) {
    std::vector<std::uint64_t> ko_history = std::move(parent->ko_hash_history);
    std::vector<std::uint64_t> history = std::move(parent->hash_history);
    try {
        parent->children.emplace_back(static_cast<const SuperkoPosition&>(*parent), PositionOnly{});
    } catch (...) {
        parent->ko_hash_history = std::move(ko_history);
        parent->hash_history = std::move(history);
        throw;
    }
    parent->ko_hash_history = std::move(ko_history);
    parent->hash_history = std::move(history);
}

// The parent's hash histories, with room for this node's own move, so that each needs one
// allocation.
void SgfNode::copy_histories(const SgfNode& parent) {
    ko_hash_history.reserve(parent.ko_hash_history.size() + 1);
    ko_hash_history.assign(parent.ko_hash_history.begin(), parent.ko_hash_history.end());
    hash_history.reserve(parent.hash_history.size() + 1);
    hash_history.assign(parent.hash_history.begin(), parent.hash_history.end());
}

// Makes the nodes of the parsed tree below this root and their positions, in the order of
// populate_positions: depth first in child order, each node's position a copy of its
// parent's with the node's own setup and move.  A child is added to its parent just before
// its own subtree is built; every child list is reserved first, so the parents' addresses on
// the work list stay valid.  A node that fails is left unloaded, and the nodes below it are
// made as new nodes with their properties; the first error on the main line is passed on
// when the tree is complete.
void SgfNode::build(ParsedTree& tree, bool with_positions) {
    // The next_colour of every parsed node; a child's id is above its parent's.
    std::vector<int> next_colours(tree.nodes.size(), NO_MOVE);
    for (std::size_t id = tree.nodes.size(); id-- > 0;) {
        const ParsedTree::Node& n = tree.nodes[id];
        next_colours[id] = next_colour_of(move_colour_of(n.properties),
                                          n.first_child < 0 ? NO_MOVE : next_colours[n.first_child]);
    }
    tree.move_properties(0, *this);
    struct Work {
        SgfNode* parent;
        int id;  // the parsed child
        bool main_line;
    };
    std::vector<Work> work;  // next one last
    // Either queues all children of a node or, failing to allocate, none.
    auto queue_children = [&work, &tree](SgfNode* node, int id, bool main_line) {
        node->children.reserve(tree.nodes[id].child_count);
        work.reserve(work.size() + tree.nodes[id].child_count);
        const std::size_t first = work.size();
        for (int c = tree.nodes[id].first_child; c >= 0; c = tree.nodes[c].next_sibling) {
            work.push_back({node, c, main_line && c == tree.nodes[id].first_child});
        }
        std::reverse(work.begin() + static_cast<std::ptrdiff_t>(first), work.end());
    };
    auto make_new_nodes = [&work, &tree, &queue_children] {
        while (!work.empty()) {
            const Work item = work.back();
            item.parent->children.emplace_back();
            work.pop_back();
            SgfNode* node = &item.parent->children.back();
            tree.move_properties(item.id, *node);
            queue_children(node, item.id, false);
        }
    };
    if (!with_positions) {
        queue_children(this, 0, true);
        make_new_nodes();
        return;
    }
    std::size_t history_entries = 0;
    std::string main_line_error;
    SgfNode* unqueued = this;  // a node made whose children are not queued yet
    int unqueued_id = 0;
    try {
        populate_node(true, next_colours[0]);
        count_history(history_entries);
        queue_children(this, 0, true);
        unqueued = nullptr;
        while (!work.empty()) {
            const Work item = work.back();
            if (!item.parent->loaded) {
                item.parent->children.emplace_back();
            } else {
                add_child_position(item.parent);
            }
            work.pop_back();
            SgfNode* node = &item.parent->children.back();
            unqueued = node;
            unqueued_id = item.id;
            tree.move_properties(item.id, *node);
            if (item.parent->loaded) {
                node->copy_histories(*item.parent);
                try {
                    node->populate_node(false, next_colours[item.id]);
                } catch (const SgfError& e) {
                    if (item.main_line) {
                        main_line_error = e.what();
                    }
                }
                if (node->loaded) {
                    node->count_history(history_entries);
                }
            }
            queue_children(node, item.id, item.main_line);
            unqueued = nullptr;
        }
    } catch (...) {
        if (unqueued != nullptr) {
            queue_children(unqueued, unqueued_id, false);
        }
        make_new_nodes();
        throw;
    }
    if (!main_line_error.empty()) {
        throw SgfError(main_line_error);
    }
}

void SgfNode::load_from_file(const std::string& path, int index) {
    load_from_string(read_sgf_game_text(path, index));
}

void delete_sgf_tree(SgfNode* root) { delete root; }

void load_for_replay(SgfNode& root, const std::string& text) {
    try {
        root.load_from_string(text);
    } catch (const SgfError& e) {
        // A node that fails below the root is met again by the replay when it lies within
        // the moves replayed; a tree cut short for its size is not.
        if (!root.loaded || std::string(e.what()) == TREE_TOO_LARGE) {
            throw;
        }
    }
}

Game load_sgf_game(const std::string& path, int moves) {
    std::string text;
    if (!find_sgf_game_text(path, 0, text)) {
        throw SgfError("cannot load file");
    }
    const auto root = std::make_unique<SgfNode>();
    load_for_replay(*root, text);
    return game_from_sgf(root.get(), moves);
}
