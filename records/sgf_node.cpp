// SgfNode: the tree, its copy and destruction (iterative, so that the depth of a tree never
// reaches the depth of the call stack), and the parser.

#include "records/sgf_node.h"

#include <memory>
#include <sstream>
#include <utility>

#include "records/sgf_collection.h"

namespace {

constexpr int END = std::char_traits<char>::eof();

bool is_blank(int c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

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

// The same position with empty hash histories, so that copying it allocates nothing.
const SuperkoPosition& blank_node_position() {
    static const SuperkoPosition position = [] {
        SuperkoPosition p = new_node_position();
        p.ko_hash_history.clear();
        p.ko_hash_history.shrink_to_fit();
        p.hash_history.clear();
        p.hash_history.shrink_to_fit();
        return p;
    }();
    return position;
}

}  // namespace

SgfNode::SgfNode() : SuperkoPosition(new_node_position()) {}

SgfNode::SgfNode(Blank) : SuperkoPosition(blank_node_position()) {}

SgfNode::SgfNode(const SgfNode& other, NoChildren)
    : SuperkoPosition(other), properties(other.properties) {}

SgfNode::SgfNode(const SgfNode& other) : SgfNode(other, NoChildren{}) {
    copy_children_from(other);
}

SgfNode::SgfNode(SgfNode&& other) noexcept : SuperkoPosition() {
    Position::operator=(other);
    ko_hash_history.swap(other.ko_hash_history);
    hash_history.swap(other.hash_history);
    children.swap(other.children);
    properties.swap(other.properties);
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

void SgfNode::add_property(const std::string& name, const std::string& value) {
    // A multimap inserts after the elements with an equal key, so file order is kept.
    properties.emplace(name, value);
}

SgfNode* SgfNode::add_child(const SgfNode& node) {
    children.push_back(node);
    return &children.back();
}

const std::string* SgfNode::first_value(const std::string& name) const {
    const auto it = properties.lower_bound(name);
    if (it == properties.end() || it->first != name) {
        return nullptr;
    }
    return &it->second;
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

// The parser keeps one entry per open "(" level: the node that properties and ";" nodes of
// that level go to.  Each entry's node is a descendant of the entry below it, and children
// are only ever added to the top entry's node, so no stored address is moved while it is in
// use.  This is the same as parsing each "(" level by a recursive call, without the
// recursion.
void SgfNode::parse(std::istream& in, SgfNode* node) { parse_nodes(in, node, false); }

void SgfNode::parse_nodes(std::istream& in, SgfNode* node, bool blank) {
    std::streambuf* buffer = in.rdbuf();
    if (buffer == nullptr || node == nullptr) {
        return;
    }
    std::vector<SgfNode*> levels{node};
    std::size_t nodes = 0;
    auto new_child = [&nodes, blank](SgfNode* parent) {
        if (++nodes > MAX_NODES) {
            throw SgfError("SGF game tree too large");
        }
        if (blank) {
            parent->children.emplace_back(Blank{});
        } else {
            parent->children.emplace_back();
        }
        return &parent->children.back();
    };
    std::string name;
    std::string value;
    for (;;) {
        const int c = buffer->sbumpc();
        if (c == END) {
            return;
        }
        if (is_upper(c)) {
            name.assign(1, static_cast<char>(c));
            while (is_upper(buffer->sgetc())) {
                name.push_back(static_cast<char>(buffer->sbumpc()));
            }
            for (;;) {
                while (is_blank(buffer->sgetc())) {
                    buffer->sbumpc();
                }
                if (buffer->sgetc() != '[') {
                    break;
                }
                buffer->sbumpc();
                value.clear();
                bool ended = false;
                for (;;) {
                    int v = buffer->sbumpc();
                    if (v == END) {
                        ended = true;
                        break;
                    }
                    if (v == ']') {
                        break;
                    }
                    if (v == '\\') {
                        v = buffer->sbumpc();
                        if (v == END) {
                            ended = true;
                            break;
                        }
                    }
                    value.push_back(static_cast<char>(v));
                }
                levels.back()->add_property(name, value);
                if (ended) {
                    return;
                }
            }
        } else if (c == '(') {
            if (buffer->sgetc() == ';') {
                buffer->sbumpc();
            }
            levels.push_back(new_child(levels.back()));
        } else if (c == ')') {
            if (levels.size() == 1) {
                return;  // closes the outermost level: the rest of the text is ignored
            }
            levels.pop_back();
        } else if (c == ';') {
            levels.back() = new_child(levels.back());
        }
        // Blanks and every other byte are skipped.
    }
}

void SgfNode::load_from_string(const std::string& text) {
    std::istringstream in(text);
    try {
        parse_nodes(in, this, true);
        populate_positions();
    } catch (...) {
        complete_blank_nodes();
        throw;
    }
}

void SgfNode::complete_blank_nodes() {
    std::vector<SgfNode*> work{this};
    while (!work.empty()) {
        SgfNode* node = work.back();
        work.pop_back();
        if (node->hash_history.empty()) {
            node->ko_hash_history.assign(1, node->ko_hash);
            node->hash_history.assign(1, node->hash);
        }
        for (SgfNode& c : node->children) {
            work.push_back(&c);
        }
    }
}

void SgfNode::load_from_file(const std::string& path, int index) {
    load_from_string(read_sgf_game_text(path, index));
}

void delete_sgf_tree(SgfNode* root) { delete root; }

Game load_sgf_game(const std::string& path, int moves) {
    const auto root = std::make_unique<SgfNode>();
    root->load_from_file(path, 0);
    return game_from_sgf(root.get(), moves);
}
