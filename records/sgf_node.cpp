// SgfNode: the tree, its copy and destruction (iterative, so that the depth of a tree never
// reaches the depth of the call stack), and the parser.

#include "records/sgf_node.h"

#include <memory>
#include <sstream>
#include <utility>

#include "records/sgf_collection.h"
#include "records/sgf_text.h"

namespace {

constexpr int END = std::char_traits<char>::eof();

bool is_upper(int c) { return c >= 'A' && c <= 'Z'; }

}  // namespace

SgfNode::SgfNode(const SgfNode& other) : properties(other.properties) {
    copy_children_from(other);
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
            target->children.emplace_back();
            target->children.back().properties = c.properties;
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

// The grammar, building the tree below root.  The parser keeps one entry per open "(" level:
// the node that properties and ";" nodes of that level go to; a ")" closes the level, and the
// one that closes the outermost level ends the parse.  This is the same as parsing each "("
// level by a recursive call, without the recursion.  Children are only ever added to the node
// of the innermost level, and the nodes of the outer levels are its ancestors, so no stored
// address moves while it is in use.
//
// A property name is a run of letters of which only the upper-case ones count, so the long
// names of old files ("AddBlack") read as their upper-case letters ("AB"); a run without one
// stores nothing.  A "[" where no name stands before it opens a value that is read and
// dropped, so that brackets hold text wherever they stand, as the collection scanner reads
// them.
void parse_text(std::streambuf* buffer, SgfNode* root) {
    std::vector<SgfNode*> levels{root};
    std::size_t nodes = 0;
    const auto add_child = [&nodes](SgfNode* parent) {
        if (++nodes > SgfNode::MAX_NODES) {
            throw SgfError(TREE_TOO_LARGE);
        }
        parent->children.emplace_back();
        return &parent->children.back();
    };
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
                    values = &levels.back()->properties[name];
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
            levels.push_back(add_child(levels.back()));
        } else if (c == ')') {
            if (levels.size() == 1) {
                return;  // the rest of the text is ignored
            }
            levels.pop_back();
        } else if (c == ';') {
            levels.back() = add_child(levels.back());
        }
        // Blanks and every other byte are skipped.
    }
}

}  // namespace

void SgfNode::load_from_string(const std::string& text) {
    std::stringbuf buffer(text, std::ios::in);
    parse_text(&buffer, this);
}

void SgfNode::load_from_file(const std::string& path, int index) {
    load_from_string(read_sgf_game_text(path, index));
}

void delete_sgf_tree(SgfNode* root) { delete root; }

Game load_sgf_game(const std::string& path, int move_number) {
    std::string text;
    if (!find_sgf_game_text(path, 0, text)) {
        throw SgfError("cannot load file");
    }
    const auto root = std::make_unique<SgfNode>();
    root->load_from_string(text);
    return game_from_sgf(root.get(), move_number);
}
