// The state-graph file reader and the one-object writer: the grammar, what malformed text gives, the
// state-node table of the main graph, viewport shapes and action treatments, and write-back.
#include "source/common/animation/stategraphfile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "library/systemlib/common/filesystem.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/testing/testsupport.h"
#include "source/common/animation/actiontreatment.h"
#include "source/common/animation/animationmanager.h"
#include "source/common/animation/tests/animationtesting.h"
#include "source/common/animation/viewportshape.h"
#include "source/common/debugmenu/debugmenu.h"
#include "tools/sgraphwrite/sgraphwrite.h"

namespace {

// Reads the whole file as raw bytes, without converting line ends. A file that cannot be opened
// gives an empty string and not an error, so callers have to check the content.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The size is passed explicitly, so the file gets the characters of the text and no terminating
// zero.
bool WriteText(const std::string& path, const std::string& text) {
    return WriteWholeFile(path.c_str(), text.data(), static_cast<uint32_t>(text.size()));
}

// A text the reader refuses, and what it logs.
struct tRefusal {
    const char* mText;
    const char* mLog;
};

class StateGraphReader : public cAnimationManagerTest {
protected:
    // Each refused text is read by a fresh manager.
    void ExpectRefused(const tRefusal& refusal) {
        // There is one manager at a time, and mManager must be taken anew after Destroy. Objects
        // and announced sizes stay in a manager between reads, so a text read into a used one
        // could log something else.
        cAnimationManager::Destroy();
        mManager = cAnimationManager::Create();
        std::string log;
        EXPECT_FALSE(LoadLogged(refusal.mText, &log)) << refusal.mText;
        // The whole log is compared, so an extra message fails the test just as a missing one
        // does.
        EXPECT_EQ(log, refusal.mLog) << refusal.mText;
    }
};

TEST_F(StateGraphReader, ReadsObjectsPropertiesCommentsAndBareNumbers) {
    const char* text =
        "// a comment before everything\n"
        "// and another\n"
        "#cGenericAnimState 2\n"
        "#cGenericTransitioner \"3\"\n"
        "cViewportShape Wide\n"
        "{\n"
        "\t// a comment inside\n"
        "\tX = -12\n"
        "\tY = \"0.25\"\n"
        "\twidth = 1\n"
        "}\n"
        "// a comment between\n"
        "cGenericAnimState 171\n"
        "{\n"
        "\tcGenericTransitioner Out { Dest = \"5\" }\n"
        "}\n"
        "cGenericAnimState \"5\" {}\n";
    // The viewport shape needs no size directive because its class has room from the start; the
    // states and transitioners are announced first, once with a bare count and once with a quoted
    // one.
    ASSERT_TRUE(Load(text));
    const cViewportShape* shape = Object<cViewportShape>(CLASS_cViewportShape, 0);
    EXPECT_STREQ(shape->GetName(), "Wide");
    EXPECT_EQ(shape->mNameOrNumber, HashName("Wide"));
    EXPECT_FLOAT_EQ(shape->mX, -12.0f);  // a bare number reads like a quoted one
    EXPECT_FLOAT_EQ(shape->mY, 0.25f);
    EXPECT_FLOAT_EQ(shape->mWidth, 1.0f);  // names match without regard to case
    const cStateGraphObject* state = mManager->FindObjectById(CATEGORY_ANIMSTATE, 171);
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->mClassIndex, CLASS_cGenericAnimState);
    ASSERT_NE(state->mFirstChild, nullptr);
    EXPECT_EQ(static_cast<const cAnimStateTransitioner*>(state->mFirstChild)->mDest, 5);
    // A number in quotes is no number as an object's name: it reads as 0.
    EXPECT_NE(mManager->FindObjectById(CATEGORY_ANIMSTATE, 0), nullptr);
    // This is the room announced by the quoted "3", not the number of objects made; the text holds
    // a single transitioner.
    EXPECT_EQ(mManager->GetClassArrayCount(CLASS_cGenericTransitioner), 3);
}

TEST_F(StateGraphReader, MalformedTextFailsWithTheFileTheLineAndTheToken) {
    const tRefusal cases[] = {
        {"cViewportShape A\n{\n\tDice = PERNPC\n}\n",
         "[ANIM] test.txt(3): a value must be a number or quoted, not \"PERNPC\"\n"},
        {"cViewportShape A\n{\n}\n}\n", "[ANIM] test.txt(4): a closing brace outside any block: \"}\"\n"},
        {"cViewportShape A\n{\n\tX = \"1\"\n", "[ANIM] test.txt(4): the text ends inside a block \"\"\n"},
        {"#cNoSuchClass 4000\n", "[ANIM] test.txt(1): a size directive names no class: \"cNoSuchClass\"\n"},
        {"#cAnimRef\n", "[ANIM] test.txt(2): a size directive needs a count, not \"\"\n"},
        {"cNoSuchClass A {}\n", "[ANIM] test.txt(1): a word at the top level that names no class: \"cNoSuchClass\"\n"},
        {"cViewportShape {\n}\n", "[ANIM] test.txt(1): an object needs a name or a number, not \"{\"\n"},
        {"cViewportShape A\n=\n", "[ANIM] test.txt(2): \"{\" must follow an object's name, not \"=\"\n"},
        {"cViewportShape A { X \"1\" }", "[ANIM] test.txt(1): \"=\" must follow a property name, not \"\"1\"\"\n"},
        {"cViewportShape A {}\n;\n", "[ANIM] test.txt(2): unexpected \";\"\n"},
        {"cViewportShape A {}\n<<\n", "[ANIM] test.txt(2): unexpected \"<\"\n"},
        {"cViewportShape A {}\ncViewportShape B",
         "[ANIM] test.txt(2): the text ends inside an object or a property \"\"\n"},
        {"cViewportShape A { X =", "[ANIM] test.txt(1): the text ends inside a block \"\"\n"},
        {"cAnimRef A {}\n",
         "[ANIM] No objects of cAnimRef were announced: a size directive must come before the first\n"
         "[ANIM] test.txt(1): no room for the object \"A\"\n"},
    };
    for (const tRefusal& c : cases) ExpectRefused(c);
}

TEST_F(StateGraphReader, SizeDirectivesMakeRoomForExactlyTheCountAndOnlyBeforeTheFirstObject) {
    // The array has its full announced size although the text makes no object.
    ASSERT_TRUE(Load("#cAnimRef 4000\n"));
    EXPECT_EQ(mManager->GetClassArrayCount(CLASS_cAnimRef), 4000);
    // The count must lie in 1 to 65536. 99999999999 does not fit in 32 bits and is held at
    // 2147483647 before the range check, while the second message still quotes the text as
    // written. A directive after the first object is refused even though 5 is more than 1. In the
    // last row the announced 1 replaces the room viewport shapes have by default, so the second
    // shape finds the array full.
    const tRefusal cases[] = {
        {"#cAnimRef 0\n",
         "[ANIM] A size directive for cAnimRef announces 0 objects; 1 to 65536 are allowed\n"
         "[ANIM] test.txt(1): the size directive is refused: \"0\"\n"},
        {"#cAnimRef -5\n",
         "[ANIM] A size directive for cAnimRef announces -5 objects; 1 to 65536 are allowed\n"
         "[ANIM] test.txt(1): the size directive is refused: \"-5\"\n"},
        {"#cAnimRef 99999999999\n",
         "[ANIM] A size directive for cAnimRef announces 2147483647 objects; 1 to 65536 are allowed\n"
         "[ANIM] test.txt(1): the size directive is refused: \"99999999999\"\n"},
        {"#cViewportShape 1\ncViewportShape A {}\n#cViewportShape 5\n",
         "[ANIM] A size directive for cViewportShape comes after 1 of its objects were made\n"
         "[ANIM] test.txt(3): the size directive is refused: \"5\"\n"},
        {"#cViewportShape 1\ncViewportShape A {}\ncViewportShape B {}\n",
         "[ANIM] The array of cViewportShape is full: the file announced 1 objects\n"
         "[ANIM] test.txt(3): no room for the object \"B\"\n"},
    };
    for (const tRefusal& c : cases) ExpectRefused(c);
}

TEST_F(StateGraphReader, ASecondBlockOfAStateAddsToTheSameObjectAndLaterPropertiesGoToTheNestedObject) {
    // Dest = "7" stands after B's block has closed, yet it goes to B and not to the state around
    // it: the last nested object stays the target of properties. The three transitioners announced
    // here also cover C, which the next read adds without a directive of its own.
    ASSERT_TRUE(
        Load("#cGenericAnimState 2\n#cGenericTransitioner 3\n"
             "cGenericAnimState 171\n{\n\tcGenericTransitioner A { Dest = \"1\" }\n}\n"
             "cGenericAnimState 171\n{\n\tcGenericTransitioner B\n\t{\n\t}\n\tDest = \"7\"\n}\n"));
    ASSERT_TRUE(Load("cGenericAnimState 171\n{\n\tcGenericTransitioner C { Dest = \"2\" }\n}\n", "later.txt"));
    EXPECT_EQ(mManager->GetCategoryCount(CATEGORY_ANIMSTATE), 1);
    EXPECT_EQ(mManager->GetClassUsedCount(CLASS_cGenericAnimState), 1);
    const cStateGraphObject* state = mManager->FindObjectById(CATEGORY_ANIMSTATE, 171);
    const int32_t expected[] = {1, 7, 2};
    int32_t n = 0;
    // The children must come in the order they were read, across blocks and files. The assertion
    // inside the loop keeps a longer list from reading past expected, and the count after it
    // catches a shorter one.
    for (const cStateGraphObject* child = state->mFirstChild; child != nullptr; child = child->mNextSibling, ++n) {
        ASSERT_LT(n, 3);
        EXPECT_EQ(static_cast<const cAnimStateTransitioner*>(child)->mDest, expected[n]) << n;
    }
    EXPECT_EQ(n, 3);
}

TEST_F(StateGraphReader, NestingIsBoundedAndAZeroByteEndsTheRead) {
    auto nested = [](int32_t depth) {
        std::string text = "#cAnimGroup 40\n";
        for (int32_t i = 0; i < depth; ++i) text += "cAnimGroup G" + std::to_string(i) + " {\n";
        for (int32_t i = 0; i < depth; ++i) text += "}\n";
        return text;
    };
    EXPECT_TRUE(Load(nested(cAnimationManager::MAX_NESTING_DEPTH)));
    cAnimationManager::Destroy();
    mManager = cAnimationManager::Create();
    std::string log;
    EXPECT_FALSE(LoadLogged(nested(cAnimationManager::MAX_NESTING_DEPTH + 1), &log));
    EXPECT_EQ(log, "[ANIM] test.txt(34): objects nest too deep at \"{\"\n");

    // The explicit length keeps what follows the zero: 20 characters of the first line, the zero
    // itself and 19 of the second line make 40. Built from the literal alone, the string would end
    // at the zero and the reader would never meet it.
    const std::string zero("cViewportShape A {}\n\0cViewportShape B {}\n", 40);
    EXPECT_FALSE(LoadLogged(zero, &log));
    EXPECT_EQ(log, "[ANIM] test.txt(2): the text holds a zero byte\n");
}

// A state with many children that is opened again and again makes the reader walk its children each
// time; the reader's work has a bound, and the read ends there.
TEST_F(StateGraphReader, TheWorkOfOneReadIsBounded) {
    std::string text = "#cGenericAnimState 1\n#cAnimRef 24000\ncGenericAnimState 0\n{\n";
    for (int32_t i = 0; i < 20000; ++i) text += "cAnimRef a{}";
    text += "}\n";
    for (int32_t i = 0; i < 3999; ++i) text += "cGenericAnimState 0{cAnimRef b{}}";
    std::string log;
    EXPECT_FALSE(LoadLogged(text, &log));
    // Only the start of the message is searched for, since the token at which the reader stops
    // depends on how it counts its work.
    EXPECT_NE(log.find("[ANIM] test.txt(6): the text takes too long to read; stopped at \""), std::string::npos) << log;
}

TEST_F(StateGraphReader, TheSampleGraphGivesEveryStateItsNode) {
    testsupport::cTempFolder folder;
    const std::string path = folder.File("sgraph.txt");
    ASSERT_TRUE(WriteText(path, sgraphwrite::SampleStateGraph()));
    testsupport::cFinalSwitch logging(0);
    testing::internal::CaptureStdout();
    ASSERT_TRUE(mManager->LoadStateGraph(path.c_str()));
    const std::string log = testing::internal::GetCapturedStdout();
    // rfind with position 0 tests whether the log starts with this text. The number of states is
    // fixed; the counts after it may change with the sample graph.
    EXPECT_EQ(log.rfind("[ANIM] State graph " + path + ": 891 states, ", 0), 0u) << log;
    EXPECT_EQ(mManager->GetStateNodeCount(), ANIMSTATE_MAX);
    // The first and the last state, and two between them whose classes are checked below. Each
    // node must carry its own number, so a table shifted by one entry would fail.
    for (int32_t state : {0, 450, 624, 890}) {
        ASSERT_NE(mManager->GetStateNode(state), nullptr) << state;
        EXPECT_EQ(mManager->GetStateNode(state)->mNameOrNumber, static_cast<uint32_t>(state));
    }
    EXPECT_EQ(mManager->GetStateNode(450)->mClassIndex, CLASS_cNullState);
    EXPECT_EQ(mManager->GetStateNode(624)->mClassIndex, CLASS_cRemoteControlAnimState);
    // Valid numbers run from 0 to ANIMSTATE_MAX - 1; one past the end and a negative number both
    // give null instead of reading outside the table.
    EXPECT_EQ(mManager->GetStateNode(ANIMSTATE_MAX), nullptr);
    EXPECT_EQ(mManager->GetStateNode(-1), nullptr);
    EXPECT_EQ(mManager->FindBlender(871, 874)->mDest, 874);
    EXPECT_EQ(mManager->GetTransitioners(871, 636).mTransitioners[0]->mClassIndex, CLASS_cGenericFootTransitioner);
}

// The sample graph's transition table: routes along the walk and run cycle, out of the pivot and out of
// a start, the idle's hint that walks into a run, the running jump that the air state, asked for itself, leaves for its landing, and a
// transitioner of every class.
TEST_F(StateGraphReader, TheSampleGraphBuildsItsTransitionTable) {
    const std::string text = sgraphwrite::SampleStateGraph();
    std::string log;
    testsupport::cFinalSwitch logging(0);
    testing::internal::CaptureStdout();
    ASSERT_TRUE(mManager->LoadStateGraphText(text.c_str(), static_cast<uint32_t>(text.size()), "sgraph.txt"));
    log = testing::internal::GetCapturedStdout();
    const int32_t pairs = mManager->GetTransitionTable().GetTotal();
    EXPECT_GT(pairs, 0);
    // The leading comma and blank keep the number whole: without them a logged 1234 would also
    // match a total of 234.
    EXPECT_NE(log.find(", " + std::to_string(pairs) + " transition pairs\n"), std::string::npos) << log;
    // Looks states up by name, so the routes below do not depend on state numbers.
    const auto state = [](const char* name) { return FindAnimStateNoCase(name); };
    const struct {
        const char* mFrom;
        const char* mTo;
        const char* mNext;
    } routes[] = {{"CasualIdle", "Walk", "IdleToWalk"},
                  {"CasualIdle", "Run", "IdleToWalk"},
                  {"IdleToRun", "Walk", "Run"},
                  {"Walk", "CasualIdle", "WalkToIdle"},
                  {"CasualIdle", "AttackSequence", "CombatIdle"},
                  {"RemoteControlPing", "RemoteControlPong", "RemoteControlPong"},
                  {"RunJumpA", "RunJumpB", "RunJumpB"},
                  {"RunJumpB", "RunJumpB", "RunJumpC"},
                  {"RunJumpC", "Run", "IdleToRun"},
                  // The pivot goes on as the idle does, into either start; a stand stops a start.
                  {"Pivot", "Walk", "IdleToWalk"},
                  {"Pivot", "IdleToWalk", "IdleToWalk"},
                  {"IdleToRun", "CasualIdle", "CasualIdle"}};
    // GetNextState gives only the first step of a route, not its end. From CasualIdle both Walk
    // and Run give IdleToWalk, because the way to the run leads through the walk. RunJumpB asked
    // for itself does not stay but goes on to RunJumpC.
    for (const auto& route : routes) {
        const tNextState next = mManager->GetNextState(state(route.mFrom), state(route.mTo));
        // Whether a route exists is told by mFound, apart from mState, so it is checked before the
        // step itself is compared.
        EXPECT_TRUE(next.mFound) << route.mFrom << " to " << route.mTo;
        EXPECT_EQ(next.mState, state(route.mNext)) << route.mFrom << " to " << route.mTo;
    }
    // This relies on the transitioner classes having consecutive indices, from the generic one to
    // the hint.
    for (int32_t classIndex = CLASS_cGenericTransitioner; classIndex <= CLASS_cTransitionHint; ++classIndex)
        EXPECT_GT(mManager->GetClassUsedCount(classIndex), 0) << GetStateGraphClassName(classIndex);
    EXPECT_EQ(mManager->FindBlender(state("BastienLocomotion"), state("BastienMelee"))->mClassIndex,
              CLASS_cBossLocomotionBlender);
}

TEST_F(StateGraphReader, StatesSitAtTheirOwnNumbersAndStrayNumbersAreLogged) {
    // 891 states without number 5 leave 890, and the two stray numbers bring the objects to 892,
    // exactly the room announced.
    std::string text = "#cGenericAnimState 892\n";
    for (int32_t state = 0; state < ANIMSTATE_MAX; ++state)
        if (state != 5) text += "cGenericAnimState " + std::to_string(state) + " {}\n";
    text += "cGenericAnimState 2000 {}\ncGenericAnimState -1 {}\n";
    testsupport::cTempFolder folder;
    const std::string path = folder.File("gap.txt");
    ASSERT_TRUE(WriteText(path, text));
    testsupport::cFinalSwitch logging(0);
    testing::internal::CaptureStdout();
    // Stray numbers and gaps are logged but do not fail the load.
    ASSERT_TRUE(mManager->LoadStateGraph(path.c_str()));
    // The strays come first, in file order, then the gap with the number and name of its first
    // state, then the summary. The summary counts 890 states with a node but 892 objects, as the
    // strays exist without one.
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "[ANIM] " + path + ": state number 2000 is not a state (0 to 890); it has no node\n" + "[ANIM] " + path +
                  ": state number -1 is not a state (0 to 890); it has no node\n" + "[ANIM] " + path +
                  ": 1 states have no node, the first of them 5 BastienClearout\n" + "[ANIM] State graph " + path +
                  ": 890 states, 892 objects, 0 transition pairs\n");
    // The gap stays empty and the states after it do not move up: 6 is still found at 6.
    EXPECT_EQ(mManager->GetStateNode(5), nullptr);
    EXPECT_EQ(mManager->GetStateNode(6)->mNameOrNumber, 6u);
    EXPECT_EQ(mManager->GetStateNode(890)->mNameOrNumber, 890u);
}

TEST_F(StateGraphReader, AFailedOrMissingMainGraphLeavesTheStateTableEmpty) {
    testsupport::cTempFolder folder;
    const std::string path = folder.File("broken.txt");
    ASSERT_TRUE(WriteText(path, "#cGenericAnimState 2\ncGenericAnimState 0 {}\ncGenericAnimState 1 { Dice = x }\n"));
    testsupport::cFinalSwitch logging(0);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(mManager->LoadStateGraph(path.c_str()));
    EXPECT_FALSE(mManager->LoadStateGraph(folder.File("missing.txt").c_str()));
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "[ANIM] " + path + "(3): a value must be a number or quoted, not \"x\"\n" +
                  "[ANIM] The state-graph file " + folder.File("missing.txt") + " could not be read\n");
    // The table is filled only by a successful load of the main graph, so a state lookup never
    // meets a half-filled one here.
    EXPECT_EQ(mManager->GetStateNodeCount(), 0);
    EXPECT_EQ(mManager->GetCategoryCount(CATEGORY_ANIMSTATE), 2);  // what was read stays
}

TEST_F(StateGraphReader, ViewportShapesAreReadAgainByNameAndKeptUpToTheirCapacities) {
    const std::string viewports = sgraphwrite::SampleViewports();
    ASSERT_TRUE(Load(viewports, "viewport.txt"));
    EXPECT_EQ(mManager->GetCategoryCount(CATEGORY_VIEWPORT), 7);
    for (const char* name :
         {"MainView_16x9", "MainView_16x10", "MainView_4x3", "MainView_5x4", "MainView_16x10_16x9_Letterbox",
          "MainView_4x3_16x9_Letterbox", "MainView_5x4_16x9_Letterbox"})
        EXPECT_NE(mManager->FindObjectByNameText(CATEGORY_VIEWPORT, name), nullptr) << name;
    // Both blocks reopen the shape already read from the sample file. For a property given twice
    // the last value wins, so Aspect ends at 1.25, and the list still holds 7 shapes.
    ASSERT_TRUE(
        Load("cViewportShape MainView_4x3 { Aspect = \"1.5\" }\n"
             "cViewportShape MainView_4x3 { Aspect = \"1.25\" X = \"0.5\" }\n"));
    EXPECT_EQ(mManager->GetCategoryCount(CATEGORY_VIEWPORT), 7);
    const auto* shape =
        static_cast<const cViewportShape*>(mManager->FindObjectByNameText(CATEGORY_VIEWPORT, "MainView_4x3"));
    EXPECT_FLOAT_EQ(shape->mAspect, 1.25f);
    EXPECT_FLOAT_EQ(shape->mX, 0.5f);

    cAnimationManager::Destroy();
    mManager = cAnimationManager::Create();
    std::string many;
    for (int32_t i = 0; i < 21; ++i) many += "cViewportShape V" + std::to_string(i) + " {}\n";
    std::string log;
    EXPECT_FALSE(LoadLogged(many, &log));
    EXPECT_EQ(log,
              "[ANIM] The array of cViewportShape is full: the file announced 20 objects\n"
              "[ANIM] test.txt(21): no room for the object \"V20\"\n");
    cAnimationManager::Destroy();
    mManager = cAnimationManager::Create();
    // many still holds V0 to V20, so this extends it to 55 shapes, V0 to V54.
    for (int32_t i = 21; i < 55; ++i) many += "cViewportShape V" + std::to_string(i) + " {}\n";
    // The list keeps V0 to V49. On the second pass those 50 are found again, while V50 to V54 are
    // made a second time: 55 + 5 = 60, just the room announced. The list being full is logged
    // once, although ten shapes are turned away from it.
    EXPECT_TRUE(LoadLogged("#cViewportShape 60\n" + many + many, &log));  // the second time, found by name
    EXPECT_EQ(log,
              "[ANIM] The Viewport list is full (50): further top-level cViewportShape objects are not kept in it\n");
    EXPECT_EQ(mManager->GetCategoryCount(CATEGORY_VIEWPORT), 50);
    // Shapes the list could not keep are not found again, so their second blocks make new ones.
    EXPECT_EQ(mManager->GetClassUsedCount(CLASS_cViewportShape), 60);
}

// ---- Writing ----

// An object with one property of each kind the writer knows, the hashed text among them.
class cEveryKindObject : public cStateGraphObject {
public:
    int32_t GetCategory() const override { return CATEGORY_ANIMREF; }
    // The order of registration is the order of the lines in the written text.
    void RegisterProperties() override {
        RegisterAnimProperty("Looping", ANIM_PROPERTY_BOOL, &mLooping);
        RegisterAnimProperty("Speed", ANIM_PROPERTY_FLOAT, &mSpeed);
        // Only the hash of this text is stored, and a hash cannot be turned back into its text, so
        // the writer leaves the property out and the expected text has no Label line.
        RegisterAnimProperty("Label", ANIM_PROPERTY_HASHED_TEXT, &mLabel);
        RegisterAnimProperty("Count", ANIM_PROPERTY_INT, &mCount);
        // Shares mCount with the property before it: an enum is written as its plain number, so
        // both lines show 3.
        RegisterAnimProperty("Kind", ANIM_PROPERTY_ENUM, &mCount);
        RegisterAnimProperty("Event", ANIM_PROPERTY_ID, &mEvent);
        RegisterAnimProperty("Name", ANIM_PROPERTY_STRING, &mName);
    }
    bool mLooping = true;
    float mSpeed = 0.5f;
    uint32_t mLabel = 7;
    int32_t mCount = 3;
    int32_t mEvent = -1257689311;
    cStringName mName{"Walk_Anim"};
};

TEST(StateGraphWriter, WritesOneObjectAsTheReaderTakesIt) {
    cEveryKindObject object;
    object.mClassIndex = CLASS_cAnimRef;
    // The object has no name text, so the writer falls back on the number and writes it signed, as
    // -7 and not as a large unsigned value.
    object.mNameOrNumber = static_cast<uint32_t>(-7);
    char text[512];
    const int32_t length = FormatStateGraphObject(object, text, sizeof(text));
    const std::string expected =
        "cAnimRef -7\n{\n\tLooping = \"true\"\n\tSpeed = \"0.500000\"\n\tCount = \"3\"\n\tKind = \"3\"\n"
        "\tEvent = \"-1257689311\"\n\tName = \"Walk_Anim\"\n}\n";
    // A failed write returns -1; the guard keeps that from being used as a length, so the test
    // then fails by comparison.
    EXPECT_EQ(std::string(text, length > 0 ? length : 0), expected);
    object.mLooping = false;
    ASSERT_GT(FormatStateGraphObject(object, text, sizeof(text)), 0);
    EXPECT_NE(std::string(text).find("\tLooping = \"false\"\n"), std::string::npos);

    testsupport::cFinalSwitch logging(0);
    testing::internal::CaptureStdout();
    EXPECT_EQ(FormatStateGraphObject(object, text, static_cast<int32_t>(expected.size())), -1);  // no room for "\0"
    // Changed only after the buffer check, because the message about the short buffer names the
    // class.
    object.mClassIndex = -1;
    EXPECT_EQ(FormatStateGraphObject(object, text, sizeof(text)), -1);
    // The two blanks after cAnimRef surround the object's name, which is empty here.
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "[ANIM] The text of cAnimRef  does not fit in " + std::to_string(expected.size()) +
                  " characters\n[ANIM] Only an object of a state-graph class can be written\n");
}

TEST_F(StateGraphReader, TheExportWritesTheTreatmentWhichReadsBackEqual) {
    // Only some properties are given, so the written file also has to carry the defaults of the
    // others, which are checked at the end.
    ASSERT_TRUE(
        Load("cActionTreatment Fall\n{\n\tNumCameras = \"3\"\n\tCam2Duration = \"1.5\"\n"
             "\tAnimName = \"Freefall\"\n\tPlaybackRate = \"0.5\"\n\tCam1PosX = \"2.25\"\n"
             "\tCam3FOV = \"50\"\n\tDepthOfField = \"4\"\n\tActorHeading = \"-1.75\"\n}\n"));
    cActionTreatment* treatment = Object<cActionTreatment>(CLASS_cActionTreatment, 0);
    EXPECT_EQ(treatment->mAnimNameHash, HashName("Freefall"));
    // Opening the menu has two global effects: the treatment becomes the current one and the free
    // camera goes on. Both are undone further down so that they do not reach other tests.
    treatment->AddDebugMenuItems(nullptr);
    EXPECT_EQ(cActionTreatment::GetCurrent(), treatment);
    EXPECT_TRUE(gDebugFreeCamera) << "opening the treatment's menu turns the manual camera on";
    gDebugFreeCamera = false;

    testsupport::cTempFolder folder;
    const std::filesystem::path saved = std::filesystem::current_path();
    // The export goes to a file name relative to the working directory, so that directory is
    // switched to the temporary folder for the call.
    std::filesystem::current_path(folder.Path());
    const bool exported = cActionTreatment::GetCurrent()->SaveExport();
    // Restored before the result is asserted. A failed ASSERT leaves the test at once and would
    // otherwise leave the process in the temporary folder.
    std::filesystem::current_path(saved);
    // The treatment belongs to the manager destroyed below, so it must no longer be the current
    // one by then.
    cActionTreatment::SetCurrent(nullptr);
    ASSERT_TRUE(exported);
    const std::string text = ReadFile(folder.File(cActionTreatment::EXPORT_FILE));
    EXPECT_EQ(text.rfind("cActionTreatment Fall\n{\n\tNumCameras = \"3\"\n\tCam2Duration = \"1.500000\"\n", 0), 0u)
        << text;

    // A fresh manager, so the values checked below can come only from the written text and the
    // defaults, not from the treatment that was exported.
    cAnimationManager::Destroy();
    mManager = cAnimationManager::Create();
    ASSERT_TRUE(Load(text, "ActionTreatment.txt"));
    const cActionTreatment* reread = Object<cActionTreatment>(CLASS_cActionTreatment, 0);
    EXPECT_STREQ(reread->GetName(), "Fall");
    EXPECT_EQ(reread->mNumCameras, 3);
    // The property names count cameras from 1 and the arrays from 0: Cam2Duration lands in element
    // 1, Cam3FOV in mCameras[2].
    EXPECT_FLOAT_EQ(reread->mCameraDurations[1], 1.5f);
    EXPECT_STREQ(reread->mAnimName.GetText(), "Freefall");
    // The hash is made again from the name when the text is read.
    EXPECT_EQ(reread->mAnimNameHash, HashName("Freefall"));
    EXPECT_FLOAT_EQ(reread->mPlaybackRate, 0.5f);
    EXPECT_FLOAT_EQ(reread->mCameras[0].mPosition[0], 2.25f);
    EXPECT_FLOAT_EQ(reread->mCameras[2].mFieldOfView, 50.0f);
    EXPECT_FLOAT_EQ(reread->mCameras[1].mFieldOfView, 35.0f);  // the defaults are written too
    EXPECT_FLOAT_EQ(reread->mCameras[1].mView[2], 1.0f);
    EXPECT_FLOAT_EQ(reread->mCameras[1].mUp[1], 1.0f);
    EXPECT_EQ(reread->mDepthOfField, 4);
    EXPECT_FLOAT_EQ(reread->mActorHeading, -1.75f);
    EXPECT_FLOAT_EQ(reread->mActorScale, 1.0f);
}

// Every object of the sample graph and the viewport file, written one at a time after the size
// directives its classes need, reads back into a fresh manager with the same name, class and
// properties (children are not written with their parent).
TEST_F(StateGraphReader, WrittenObjectsReadBackEqual) {
    ASSERT_TRUE(Load(sgraphwrite::SampleStateGraph(), "sgraph.txt"));
    ASSERT_TRUE(Load(sgraphwrite::SampleViewports(), "viewport.txt"));
    // Copies of what each object was, as text and numbers; the objects themselves go when the
    // manager is destroyed.
    struct tWritten {
        int32_t mClassIndex;
        uint32_t mNameOrNumber;
        std::string mText;
    };
    std::vector<tWritten> objects;
    std::string text;
    char buffer[16384];
    // All the directives are written before any object, since one that came after the first object
    // of its class would be refused. The used counts give exactly the room needed.
    for (int32_t classIndex = 0; classIndex < NUM_STATE_GRAPH_CLASSES; ++classIndex) {
        const int32_t used = mManager->GetClassUsedCount(classIndex);
        if (used > 0) text += "#" + std::string(GetStateGraphClassName(classIndex)) + " " + std::to_string(used) + "\n";
    }
    for (int32_t classIndex = 0; classIndex < NUM_STATE_GRAPH_CLASSES; ++classIndex) {
        // This walks nested objects as well as top-level ones. Each is written as a block of its
        // own at the top level, without its children.
        for (int32_t i = 0; i < mManager->GetClassUsedCount(classIndex); ++i) {
            cStateGraphObject& object = *mManager->GetClassObject(classIndex, i);
            const int32_t length = FormatStateGraphObject(object, buffer, sizeof(buffer));
            ASSERT_GT(length, 0);
            objects.push_back({classIndex, object.mNameOrNumber, std::string(buffer, static_cast<size_t>(length))});
            text += objects.back().mText;
        }
    }
    // Guards against a test that passes because almost nothing was loaded; the sample graph alone
    // has 891 states.
    ASSERT_GT(objects.size(), 900u);

    cAnimationManager::Destroy();
    mManager = cAnimationManager::Create();
    ASSERT_TRUE(Load(text, "written.txt"));
    // Counts per class how many objects have been compared. The text is written class by class in
    // index order, so the nth block of a class must come back as its nth object. A block that
    // reopened an earlier object instead of making its own would shift the rest and show as a
    // mismatch.
    std::map<int32_t, int32_t> next;
    for (const tWritten& original : objects) {
        cStateGraphObject* reread = mManager->GetClassObject(original.mClassIndex, next[original.mClassIndex]++);
        ASSERT_NE(reread, nullptr) << GetStateGraphClassName(original.mClassIndex);
        EXPECT_EQ(reread->mNameOrNumber, original.mNameOrNumber);
        const int32_t length = FormatStateGraphObject(*reread, buffer, sizeof(buffer));
        // Writing the reread object again and comparing the texts covers every property the writer
        // puts out, without naming them one by one.
        EXPECT_EQ(std::string(buffer, length > 0 ? static_cast<size_t>(length) : 0), original.mText);
    }
    const auto* shape = static_cast<const cViewportShape*>(
        mManager->FindObjectByNameText(CATEGORY_VIEWPORT, "MainView_4x3_16x9_Letterbox"));
    ASSERT_NE(shape, nullptr);
    // A 16:9 picture on a 4:3 screen fills (4/3) / (16/9) = 0.75 of the height. The remaining 0.25
    // is split into two equal bars, so the picture starts at 0.125.
    EXPECT_FLOAT_EQ(shape->mY, 0.125f);
    EXPECT_FLOAT_EQ(shape->mHeight, 0.75f);
    EXPECT_NEAR(shape->mAspect, 16.0f / 9.0f, 1e-6f);
}

}  // namespace
