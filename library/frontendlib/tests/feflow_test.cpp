// The flow path files: the grammar (what a file keeps when it is cut short or wrong), the transitions
// and their directions, and the current node after a load and a go-to.
#include "library/frontendlib/common/feflow.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "library/frontendlib/testing/festringtesting.h"
#include "library/systemlib/common/hash.h"

namespace {

// The length handed over is the string's own size, so the closing terminator is not counted as
// part of the text.
bool Parse(cFEFlow& flow, const std::string& text) {
    return flow.ParseFlow(text.c_str(), static_cast<int32_t>(text.size()), 0, "test");
}

}  // namespace

// The node count is checked on failure as well as on success: a parse that returns false still
// leaves the nodes closed before the fault in the flow, and drops the one that was open.
TEST(FEFlowTest, TheGrammarKeepsTheCompleteNodesBeforeAFault) {
    struct tCase {
        const char* text;
        bool parsed;
        int32_t nodes;
    };
    // In the row with File = -1 and Level = 3 the values are accepted without quotes and node A is
    // complete. It is the second closing brace, with no node open, that makes the parse fail,
    // hence false with a count of 1. An unquoted word such as b.txt is refused inside the node, so
    // its count is 0.
    const tCase cases[] = {
        {"A { File = \"a.txt\" } B { Next = \">A\" }", true, 2},
        {"A{File=\"a.txt\"}B{Next=\">A\"}", true, 2},
        {"", true, 0},
        // Unterminated: the open node goes, the complete ones stay.
        {"A { File = \"a.txt\" } B { Next = \">A\"", false, 1},
        {"A { File = \"a.txt\" } B {", false, 1},
        {"A { File = \"a.txt", false, 0},
        // Syntax errors.
        {"_A { }", false, 0},
        {"A File = \"a\" }", false, 0},
        {"A { } B { File \"b\" }", false, 1},
        {"A { File = b.txt }", false, 0},
        {"A { File = -1 Level = 3 } }", false, 1},
        {"A { = \"x\" }", false, 0},
        {"A { } }", false, 1},
    };
    // Each row parses into a flow of its own, so a count never includes nodes left by the row
    // before.
    for (const tCase& c : cases) {
        cFEFlow flow;
        EXPECT_EQ(Parse(flow, c.text), c.parsed) << c.text;
        EXPECT_EQ(flow.GetNodeCount(), c.nodes) << c.text;
    }
    // A text that stops at a terminator before its length is read up to the terminator.
    cFEFlow terminated;
    // The array holds 11 characters and the literal's own terminator, and the length passed is 11.
    // Node B is therefore inside the given length but behind the embedded terminator, and a count
    // of 1 with a true result shows that the parse stopped there without calling it a fault.
    const char withNul[] = "A { }\0B { }";
    EXPECT_TRUE(terminated.ParseFlow(withNul, sizeof(withNul) - 1, 0, "test"));
    EXPECT_EQ(terminated.GetNodeCount(), 1);
}

// File, Assets and Mode are not counted as transitions. Back, Go and Plain are the first three,
// and Key0 to Key60 add 61, which makes exactly 64. Extra is the 65th and is dropped while the
// parse still succeeds.
TEST(FEFlowTest, TransitionsKeepTheFirst64WithTheirDirectionsAndTheTextsAreCut) {
    // The 80 and 70 character texts are both longer than the 63 characters a node keeps, so each
    // is cut to 63 without failing the parse.
    std::string text = "Hub {\n File = \"" + std::string(80, 'f') + "\"\n Assets = \"" + std::string(70, 'a') +
                       "\"\n Mode = \"Animate\"\n Back = \"<Title\"\n Go = \">Options\"\n Plain = \"Credits\"\n";
    for (int32_t i = 0; i < 61; ++i) text += " Key" + std::to_string(i) + " = \"N" + std::to_string(i) + "\"\n";
    text += " Extra = \">Lost\"\n}\n";
    cFEFlow flow;
    ASSERT_TRUE(Parse(flow, text));
    const tFEFlowNode* hub = flow.GetNode(HashName("Hub"));
    ASSERT_NE(hub, nullptr);
    EXPECT_EQ(hub->mTransitionCount, 64);
    // A target of 0 means that the node has no such key, so the dropped Extra reads the same as a
    // key that was never written.
    EXPECT_EQ(cFEFlow::GetTarget(hub, HashName("Extra")), 0u);
    EXPECT_EQ(cFEFlow::GetTarget(hub, HashName("Key60")), HashName("N60"));
    EXPECT_EQ(std::strlen(hub->mFile), 63u);
    EXPECT_EQ(std::strlen(hub->mAssets), 63u);
    // The styles are compared by address: nodes of one mode share a single style object.
    EXPECT_EQ(&cFEFlow::GetStyle(hub), &cFEFlow::AnimateStyle());
    EXPECT_TRUE(cFEFlow::GetStyle(hub).WaitsForExit());

    struct tCase {
        const char* key;
        uint32_t target;
        bool forward;
    };
    // The leading mark is not part of the target's name: "<Title" leads to the hash of Title. Only
    // "<" makes a transition a backward one, as Plain has no mark and still counts as forward. A
    // missing key is not forward either, so false alone does not mean backward.
    const tCase cases[] = {
        {"Back", HashName("Title"), false},
        {"Go", HashName("Options"), true},
        {"Plain", HashName("Credits"), true},
        {"Missing", 0, false},
    };
    for (const tCase& c : cases) {
        EXPECT_EQ(cFEFlow::GetTarget(hub, HashName(c.key)), c.target) << c.key;
        EXPECT_EQ(cFEFlow::HasForwardTransition(hub, HashName(c.key)), c.forward) << c.key;
    }
    EXPECT_EQ(cFEFlow::GetFirstBackKey(hub), HashName("Back"));
    // Go is written before Plain and the numbered keys, which are forward too, so the order in the
    // file decides.
    EXPECT_EQ(cFEFlow::GetFirstForwardKey(hub), HashName("Go"));

    // No transitions, and any other mode or none: "Normal".
    cFEFlow plain;
    ASSERT_TRUE(Parse(plain, "Leaf { Mode = \"Fade\" } Bare { }"));
    for (const char* name : {"Leaf", "Bare"}) {
        const tFEFlowNode* node = plain.GetNode(HashName(name));
        EXPECT_EQ(&cFEFlow::GetStyle(node), &cFEFlow::NormalStyle()) << name;
        EXPECT_EQ(cFEFlow::GetFirstForwardKey(node), 0u) << name;
        EXPECT_EQ(cFEFlow::GetFirstBackKey(node), 0u) << name;
    }
    EXPECT_FALSE(cFEFlow::GetStyle(nullptr).WaitsForExit());
}

// The target is a hash, with 0 for no wish. Both 0 and a hash that no node has end on the first
// node, and the load succeeds in either case.
TEST(FEFlowTest, ALoadPlacesTheCurrentNodeOnTheTargetOrTheFirstAndGoToKeepsThePrevious) {
    festringtesting::cFileSystemScope files;
    const char* path = "feflow_test_flow.txt";
    // Binary mode writes the line ends as they stand in the text on every platform.
    std::FILE* file = std::fopen(path, "wb");
    ASSERT_NE(file, nullptr);
    std::fputs(
        "PressStart { File = \"press.txt\" Assets = \"mainmenu\" Next = \">Title\" }\n"
        "Title { File = \"title.txt\" Back = \"<PressStart\" }\n",
        file);
    std::fclose(file);
    struct tCase {
        uint32_t target;
        const char* current;
    };
    const tCase cases[] = {{0, "press.txt"}, {HashName("Title"), "title.txt"}, {HashName("Nowhere"), "press.txt"}};
    for (const tCase& c : cases) {
        cFEFlow flow;
        ASSERT_TRUE(flow.LoadFile(path, 0, c.target));
        EXPECT_STREQ(flow.GetCurrentLayout(), c.current);
    }
    cFEFlow flow;
    ASSERT_TRUE(flow.LoadFile(path, 0, 0));
    EXPECT_STREQ(flow.GetCurrentPack(), "mainmenu");
    EXPECT_TRUE(flow.GoToNode(HashName("Title")));
    EXPECT_EQ(flow.GetPreviousNode(), flow.GetFirstNode());
    // A go-to with an unknown name returns false but still moves: the current node falls back to
    // the first, and Title, which was current, becomes the previous one. A caller can't take false
    // to mean that nothing changed.
    EXPECT_FALSE(flow.GoToNode(HashName("Nowhere")));
    EXPECT_EQ(flow.GetCurrentNode(), flow.GetFirstNode());
    EXPECT_EQ(flow.GetPreviousNode(), flow.GetNode(HashName("Title")));
    flow.ClearFlow();
    // With no current node the layout is an empty string and not null, so it can be compared
    // directly.
    EXPECT_STREQ(flow.GetCurrentLayout(), "");
    EXPECT_EQ(flow.GetNodeCount(), 0);
    std::remove(path);

    cFEFlow missing;
    EXPECT_FALSE(missing.LoadFile("feflow_test_no_such_flow.txt", 0, 0));
    EXPECT_EQ(missing.GetCurrentNode(), nullptr);
}
