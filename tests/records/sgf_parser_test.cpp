// The SGF parser: tree shape, properties, escapes, and the tree's copy and destruction.

#include <gtest/gtest.h>

#include <pthread.h>

#include <memory>
#include <string>
#include <vector>

#include "records/sgf_node.h"
#include "tests/records/records_test_util.h"

namespace {

// A node written back in an SGF-like form: its properties in stored order, then ";" and the
// only child, or "(" the children separated by "|" ")".
std::string dump(const SgfNode& node) {
    std::string text;
    for (const auto& [name, values] : node.properties) {
        text += name;
        for (const std::string& value : values) {
            text += "[" + value + "]";
        }
    }
    if (node.children.size() == 1) {
        text += ";" + dump(node.children[0]);
    } else if (node.children.size() > 1) {
        text += "(";
        for (std::size_t i = 0; i < node.children.size(); ++i) {
            text += (i ? "|" : "") + dump(node.children[i]);
        }
        text += ")";
    }
    return text;
}

std::string parse_text(const std::string& text, SgfNode& root) {
    root.load_from_string(text);
    return dump(root);
}

TEST(SgfParser, TreeShapesAndProperties) {
    struct Case {
        std::string text;
        std::string tree;
        int mainline;
    };
    const std::vector<Case> cases = {
        // First child continues the main line; variations follow in file order.
        {"GM[1]SZ[9];B[ee];W[cc](;B[gg])(;B[cg];W[gc])", "GM[1]SZ[9];B[ee];W[cc](B[gg]|B[cg];W[gc])", 3},
        {"SZ[9](;B[aa])(;B[bb])(;B[cc])", "SZ[9](B[aa]|B[bb]|B[cc])", 1},
        {"SZ[9];B[aa](;W[bb];B[cc](;W[dd])(;W[ee]))(;W[ff])", "SZ[9];B[aa](W[bb];B[cc](W[dd]|W[ee])|W[ff])", 4},
        // Several values keep their order, blanks between values allowed; names sort.
        {"AB[aa][bb] [cc]", "AB[aa][bb][cc]", 0},
        {"W[aa]B[bb]B[cc]", "B[bb][cc]W[aa]", 0},
        {"B [aa]", "B[aa]", 0},
        // Escapes: a backslash takes the next byte as it is.
        {"C[a\\]b\\\\c]", "C[a]b\\c]", 0},
        {"C[x\\y]", "C[xy]", 0},
        {"C[one\ntwo\r\n]", "C[one\ntwo\r\n]", 0},
        {"C[(;)]", "C[(;)]", 0},
        {"C[(;B[aa])]", "C[(;B[aa]", 0},  // the value ends at the first "]"
        {"C[]", "C[]", 0},
        // A name is a run of letters read as its upper-case ones, so the long names of old
        // files read as the short ones; a run without one stores nothing.
        {"AddBlack[aa]", "AB[aa]", 0},
        {"AddBlack[a;b]", "AB[a;b]", 0},
        {"Black[ee]White[cc]", "B[ee]W[cc]", 0},
        {"b[aa]", "", 0},
        {"B1[aa]", "", 0},
        // A text that begins with ";" leaves the root without properties.
        {";B[aa]", ";B[aa]", 1},
        {"", "", 0},
        {";;;", ";;;", 3},
        // The end of the text ends a value, keeping what was read.
        {"B[", "B[]", 0},
        {"SZ[9];B[ab", "SZ[9];B[ab]", 1},
        {"C[a\\", "C[a]", 0},
        // A ")" closing the outermost level ends the parse.
        {"B[aa]C[x])B[bb]", "B[aa]C[x]", 0},
        {"(;B[aa]))(;W[bb])", ";B[aa]", 1},
        // Unbalanced and stray structure only changes the shape.
        {"((((B[aa]", ";;;;B[aa]", 4},
        {"]]]B[aa]", "B[aa]", 0},
        // A bracket where no name stands opens a value that is dropped: brackets hold text.
        {std::string("\0\xff\x80[B[aa]", 9), "", 0},
        {"[(;)];B[aa]", ";B[aa]", 1},
        // Blanks between "(" and ";" are nothing.
        {"( ;B[aa])", ";B[aa]", 1},
        {"SZ[9]\n  (\n  ;B[aa]\n  ;W[bb]\n  )", "SZ[9];B[aa];W[bb]", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        SgfNode root;
        EXPECT_EQ(parse_text(c.text, root), c.tree);
        EXPECT_EQ(root.mainline_move_count(), c.mainline);
    }
}

TEST(SgfParser, NewNodeAndChildAccess) {
    const SgfNode fresh;
    EXPECT_TRUE(fresh.properties.empty());
    EXPECT_TRUE(fresh.children.empty());
    // A root without "SZ" replays as SGF's default board.
    SgfNode root;
    root.load_from_string("");
    const Game start = game_from_sgf(&root, -1);
    EXPECT_EQ(start.board_size, 19);
    EXPECT_FLOAT_EQ(start.komi, 7.5f);
    EXPECT_EQ(start.to_move, BLACK);
    EXPECT_EQ(start.move_number, 0u);
    EXPECT_EQ(start.empty_count, 361);
    EXPECT_EQ(start.hash_history.size(), 1u);
    EXPECT_TRUE(root.properties.empty());
    EXPECT_EQ(root.child(0), nullptr);
    EXPECT_EQ(root.child(-1), nullptr);

    SgfNode tree;
    tree.load_from_string("SZ[9];B[aa](;W[bb])(;W[cc])");
    ASSERT_NE(tree.child(0), nullptr);
    EXPECT_EQ(tree.child(1), nullptr);
    EXPECT_EQ(tree.child(0)->child(1)->properties.begin()->second.front(), "cc");
    EXPECT_EQ(tree.child(0)->child(2), nullptr);
    EXPECT_EQ(tree.child(0)->child(-1), nullptr);
    ASSERT_NE(tree.first_value("SZ"), nullptr);
    EXPECT_EQ(*tree.first_value("SZ"), "9");
    EXPECT_EQ(tree.first_value("S"), nullptr);
    EXPECT_EQ(tree.first_value("SZZ"), nullptr);

    // add_child stores a copy of the whole subtree.
    SgfNode holder;
    SgfNode* stored = holder.add_child(tree);
    EXPECT_EQ(dump(*stored), dump(tree));
    EXPECT_EQ(stored->child(0)->child(1)->get_move(WHITE, 9),
              tree.child(0)->child(1)->get_move(WHITE, 9));
}

// Runs fn on a thread with a small stack (256 KiB), where a recursion one call per tree
// level would overflow long before the trees below end.
void run_with_small_stack(void (*fn)()) {
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, 256 * 1024);
    pthread_t thread;
    ASSERT_EQ(pthread_create(&thread, &attributes, [](void* f) -> void* {
        reinterpret_cast<void (*)()>(f)();
        return nullptr;
    }, reinterpret_cast<void*>(fn)), 0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);
}

// Nested variations and long sequences load, copy, replay and die without recursion.
TEST(SgfParser, DeepTreesNeedNoRecursion) {
    run_with_small_stack([] {
        const int depth = 4000;
        std::string nested;
        for (int i = 0; i < depth; ++i) {
            nested += "(;";
        }
        nested += "C[bottom]";
        for (int i = 0; i < depth; ++i) {
            nested += ")";
        }
        const std::string chain = "SZ[9]" + std::string(depth, ';');
        for (const std::string& text : {nested, chain}) {
            auto root = std::make_unique<SgfNode>();
            root->load_from_string(text);
            EXPECT_EQ(root->mainline_move_count(), depth);
            EXPECT_EQ(game_from_sgf(root.get(), -1).board_size, text == chain ? 9 : 19);
            auto copy = std::make_unique<SgfNode>(*root);
            EXPECT_EQ(copy->mainline_move_count(), depth);
            SgfNode assigned;
            assigned = *copy;
            EXPECT_EQ(assigned.mainline_move_count(), depth);
            delete_sgf_tree(root.release());
            copy.reset();
        }
        delete_sgf_tree(nullptr);
    });
}

TEST(SgfParser, TreesBeyondTheLimitsFailWithAnError) {
    const std::vector<std::string> texts = {
        std::string(SgfNode::MAX_NODES + 1, ';'),
        std::string(SgfNode::MAX_NODES + 1, '('),
        "SZ[9]" + std::string(SgfNode::MAX_NODES + 1, ';') + "B[aa]",
        // More moves than a game on the board holds.
        [] {
            std::string t = "SZ[2]";
            for (int i = 0; i < 4500; ++i) {
                t += i % 2 ? ";W[]" : ";B[]";
            }
            return t;
        }(),
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text.substr(0, 12));
        std::string error;
        records_test::replayed_game(text, &error);
        EXPECT_EQ(error, "SGF game tree too large");
        // Whatever parsing left is a tree whose main line replays as far as a game holds.
        SgfNode root;
        try {
            root.load_from_string(text);
        } catch (const SgfError&) {
        }
        EXPECT_LE(root.mainline_move_count(), static_cast<int>(SgfNode::MAX_NODES));
    }
}

}  // namespace
