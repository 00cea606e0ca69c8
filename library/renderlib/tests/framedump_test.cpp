/*
 * Checks the text dump of a rendered frame: how the dump files are numbered, opened and closed,
 * and what is printed for command buffers, draw states and draw nodes. A test builds command words
 * in a vector, registers them as a region through Block, prints them into memory through Print and
 * compares the result with lines built by Line, so the output format is fixed to the character.
 * The file tests work on real files in a temporary working folder. Open dumps, registered regions
 * and the working folder are process-wide state, which TearDown puts back after each test.
 */
#include "library/renderlib/common/framedump.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "library/renderlib/common/commandbuffer.h"
#include "library/renderlib/common/drawdescription.h"
#include "library/renderlib/common/drawstate.h"
#include "library/renderlib/common/renderdebugvariables.h"
#include "library/renderlib/common/renderobject.h"
#include "library/systemlib/common/filesystem.h"
#include "library/systemlib/testing/testsupport.h"

namespace {

// Keeps what is written in memory.
class cTextCapture : public cTextOutputFile {
public:
    // Reporting success each time means the printer under test never meets a failed write.
    bool Write(const void* data, uint32_t size) override {
        mText.append(static_cast<const char*>(data), size);
        return true;
    }
    std::string mText;
};

// Every test runs in a folder of its own, so the dump files land there.
class FrameDumpTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Taken before the change of folder, as TearDown needs it to find the way back.
        mSaved = std::filesystem::current_path();
        std::filesystem::current_path(mFolder.Path());
    }
    void TearDown() override {
        // Closes a dump that a failed ASSERT left open; with none open the call just returns
        // false, which is ignored here.
        EndFrameDump();
        // The regions were registered from vectors local to the test body, which are already
        // destroyed at this point, so none may stay registered for the next test.
        for (int32_t region : mRegions) UnregisterCommandRegion(region);
        std::filesystem::current_path(mSaved);
    }
    // A registered block of words; its reference.
    uint32_t Block(std::vector<uint32_t>& words) {
        // The pointer and size are taken as they are now, so a test fills its vector completely
        // before calling Block.
        const int32_t region = RegisterCommandRegion(words.data(), static_cast<uint32_t>(words.size()));
        EXPECT_GE(region, 0);
        mRegions.push_back(region);
        // A reference holds the region number in its top 8 bits and a word offset in the low 24.
        // Region 3 gives 0x03000000, and buffer + 2 is then 0x03000002, the third word of the
        // block.
        return static_cast<uint32_t>(region) << 24;
    }
    // The value passed out through ended is true when the walk met CMD_END or was cut short, and
    // false when it came back through a CMD_RET at the outermost level.
    std::string Print(uint32_t buffer, int32_t indent = 0, bool* ended = nullptr) {
        cTextCapture capture;
        const bool result = PrintCommandBuffer(buffer, &capture, indent);
        if (ended) *ended = result;
        return capture.mText;
    }
    // A final newline adds no element of its own, so a "" at the end of an expected list means
    // that the text closes with an empty line.
    static std::vector<std::string> Lines(const std::string& text) {
        std::vector<std::string> lines;
        std::istringstream stream(text);
        for (std::string line; std::getline(stream, line);) lines.push_back(line);
        return lines;
    }
    testsupport::cTempFolder mFolder;
    std::filesystem::path mSaved;
    std::vector<int32_t> mRegions;
};

std::string Line(uint32_t reference, int32_t indent, const char* name, uint32_t opcode, uint32_t argument) {
    // The name is both padded and cut to 32 characters, and the indent is an empty string printed
    // to that width. Indent 4 therefore moves the name, opcode and argument right by four columns
    // while the reference stays at the left edge.
    char text[256];
    std::snprintf(text, sizeof(text), "0x%08x:  %*s%-32.32s  (0x%02x) 0x%06x", reference, indent, "", name, opcode,
                  argument);
    return text;
}

TEST_F(FrameDumpTest, TheNextFreeNumberIsTakenAndTheEndReportsWhetherOneWasOpen) {
    // Numbers 0 and 1 are taken, so the dump has to go to renderframedump_002.txt, which is read
    // back below.
    for (const char* name : {"renderframedump_000.txt", "renderframedump_001.txt"}) std::ofstream(name) << "x";
    EXPECT_FALSE(EndFrameDump());
    ASSERT_TRUE(StartFrameDump());
    EXPECT_TRUE(IsFrameDumpOpen());
    WriteFrameDump("\nRenderTarget %d (%s) : %d sort nodes\n", 57, "scene", 3);
    // Of the node's values only the layer, 5, and the sort key reach the text; the key is padded
    // to eight digits, 0x01234567.
    PrintDrawNode(MakeDrawNode(0, 57, 0, 5, 0x1234567, 10));
    EXPECT_TRUE(EndFrameDump());
    EXPECT_FALSE(IsFrameDumpOpen());
    std::ifstream file("renderframedump_002.txt");
    std::stringstream text;
    text << file.rdbuf();
    EXPECT_EQ(text.str(), "\nRenderTarget 57 (scene) : 3 sort nodes\nLayer 5, Sort key 0x01234567\n");
}

// A dump folder takes the dumps, numbered there; a folder too long to name a file keeps the working folder.
TEST_F(FrameDumpTest, TheDumpFolderTakesTheDumpsAndOneTooLongIsRefused) {
    std::filesystem::create_directories("dumps");
    // Number 0 is taken inside the folder only. The dump must become number 1 there, which shows
    // that the search for a free number looks in the dump folder and not in the working folder.
    std::ofstream("dumps/renderframedump_000.txt") << "x";
    SetFrameDumpFolder((std::filesystem::current_path() / "dumps").c_str());
    ASSERT_TRUE(StartFrameDump());
    WriteFrameDump("frame\n");
    EXPECT_TRUE(EndFrameDump());
    std::stringstream text;
    text << std::ifstream("dumps/renderframedump_001.txt").rdbuf();
    EXPECT_EQ(text.str(), "frame\n");
    EXPECT_FALSE(std::filesystem::exists("renderframedump_000.txt"));

    // The refused name also drops the folder set before: the next dump appears as number 0 in the
    // working folder, not as number 2 in "dumps".
    SetFrameDumpFolder(std::string(600, 'd').c_str());
    ASSERT_TRUE(StartFrameDump());
    EXPECT_TRUE(EndFrameDump());
    EXPECT_TRUE(std::filesystem::exists("renderframedump_000.txt"));
    // The dump folder outlives the test and TearDown does not touch it, so it is reset here for
    // the tests that follow.
    SetFrameDumpFolder(nullptr);
}

TEST_F(FrameDumpTest, AllNamesTakenGivesNoDump) {
    char name[64];
    // Fills each number from 0 to MAX_FRAME_DUMP_FILES - 1, so the search runs out without a free
    // name and must not overwrite an old dump.
    for (int32_t i = 0; i < MAX_FRAME_DUMP_FILES; ++i) {
        std::snprintf(name, sizeof(name), "renderframedump_%03d.txt", i);
        std::ofstream(name) << "x";
    }
    EXPECT_FALSE(StartFrameDump());
    EXPECT_FALSE(IsFrameDumpOpen());
}

TEST_F(FrameDumpTest, WhileLoggingIsSilencedEveryOperationSucceedsAndWritesNothing) {
    // In force until the end of the test body. Callers see success although no file is opened;
    // without it EndFrameDump returns false when no dump is open.
    testsupport::cFinalSwitch silence(1);
    EXPECT_TRUE(StartFrameDump());
    EXPECT_FALSE(IsFrameDumpOpen());
    EXPECT_TRUE(EndFrameDump());
    std::vector<uint32_t> words{MakeCommand(CMD_RET, 0)};
    // A lone CMD_RET at the outermost level normally gives false, so the true here comes from the
    // silencing. The null output shows that nothing is written through it.
    EXPECT_TRUE(PrintCommandBuffer(Block(words), nullptr, 0));
    EXPECT_FALSE(std::filesystem::exists("renderframedump_000.txt"));
}

TEST_F(FrameDumpTest, CommandsPrintWithReferencesExtraWordsAndDecodedDrawStates) {
    const uint32_t a = MakeDrawStateA(BLEND_MODE_ADD, BLEND_FACTOR_SOURCE_ALPHA, BLEND_FACTOR_INVERSE_SOURCE_ALPHA,
                                      false, 0xF, CULL_CLOCKWISE, 2);
    const uint32_t b = MakeDrawStateB(COMPARE_LESS_EQUAL, COMPARE_GREATER, 0x80);
    // Seven words but five commands: each of the two draw state commands carries a second word, so
    // the commands start at words 0, 2, 3, 4 and 6.
    std::vector<uint32_t> words{MakeCommand(SET_DRAW_STATE, a),
                                b,
                                MakeCommand(0x50, 0x123),
                                MakeCommand(CMD_NOP, 0),
                                MakeCommand(OVERRIDE_DRAW_STATE, 0xFFFFFF),
                                0xFFFFFFFFu,
                                MakeCommand(CMD_END, 0)};
    const uint32_t buffer = Block(words);
    bool ended = false;
    const std::vector<std::string> lines = Lines(Print(buffer, 0, &ended));
    EXPECT_TRUE(ended);
    // The second word of a draw state follows its command on the same line, and the decoded fields
    // come below it. Opcode 0x50 has no name, yet it is printed and stepped over as one word, so
    // the walk stays in step. A draw state with all bits set gives the single line "Invalid state"
    // instead of eight fields.
    const std::vector<std::string> want = {
        Line(buffer, 0, "SET_DRAW_STATE", 0x0E, a) + " 0x00008043",
        std::string(20, ' ') + " Blend op      = BLENDOP_ADD (BLENDPARM_As, BLENDPARM_INVAs)",
        std::string(20, ' ') + " Z writes      = off",
        std::string(20, ' ') + " Z compare     = CMPFUNC_LESSEQUAL",
        std::string(20, ' ') + " Alpha compare = CMPFUNC_GREATER",
        std::string(20, ' ') + " Alpha ref     = 128",
        std::string(20, ' ') + " Alpha to cvg  = ALPHATOCOVERAGE_DITHERED",
        std::string(20, ' ') + " Cull mode     = CULL_CW",
        std::string(20, ' ') + " Colour writes = 0x0f",
        Line(buffer + 2, 0, "CMD_UNDEFINED", 0x50, 0x123),
        Line(buffer + 3, 0, "CMD_NOP", 0xFF, 0),
        Line(buffer + 4, 0, "OVERRIDE_DRAW_STATE", 0x1C, 0xFFFFFF) + " 0xffffffff",
        std::string(20, ' ') + " Invalid state",
        Line(buffer + 6, 0, "CMD_END", 0, 0),
        "",
    };
    EXPECT_EQ(lines, want);
}

TEST_F(FrameDumpTest, NamesOutsideTheTablesAreInvalidAndModesKeepTheirDumpNames) {
    char text[1024];
    // Blend mode 7, source factor 12, compare 8, cull mode 3 and coverage mode 3 lie outside their
    // name tables. The second factor, 3, is a real one and keeps its name, so one bad field does
    // not spoil its neighbours.
    FormatDrawState(text, sizeof(text), MakeDrawStateA(7, 12, 3, true, 0, 3, 3), MakeDrawStateB(8, 15, 0), 0);
    const std::string decoded = text;
    EXPECT_NE(decoded.find("Blend op      = INVALID (INVALID, BLENDPARM_INVAs)"), std::string::npos);
    EXPECT_NE(decoded.find("Z compare     = INVALID"), std::string::npos);
    EXPECT_NE(decoded.find("Cull mode     = INVALID"), std::string::npos);
    EXPECT_NE(decoded.find("Alpha to cvg  = INVALID"), std::string::npos);
    EXPECT_STREQ(GetBlendModeName(3), "BLENDOP_HARDALPHA");
    EXPECT_STREQ(GetBlendModeName(5), "BLENDOP_MAX");
}

TEST_F(FrameDumpTest, CallsNestFourColumnsInAndReturnsComeBack) {
    std::vector<uint32_t> far{MakeCommand(CMD_NOP, 0), MakeCommand(CMD_RET, 0)};
    const uint32_t farBuffer = Block(far);
    // The near call's argument is a word offset in the block: 3 leads to the CMD_RET at word 3.
    // The far call takes its target from the word after it, so its return continues at word 3 as
    // well. That CMD_RET is thus printed twice, first at indent 4 inside the near call, then at
    // indent 0, where it ends the walk.
    std::vector<uint32_t> words{MakeCommand(CMD_CALL, 3), MakeCommand(CMD_CALL_FAR, 0), farBuffer,
                                MakeCommand(CMD_RET, 0)};
    words.push_back(MakeCommand(CMD_END, 0));  // never reached: the near call's return comes back first
    const uint32_t buffer = Block(words);
    bool ended = true;
    const std::vector<std::string> lines = Lines(Print(buffer, 0, &ended));
    // The walk left through a return, not through CMD_END.
    EXPECT_FALSE(ended);
    const std::vector<std::string> want = {
        Line(buffer, 0, "CMD_CALL", 2, 3),
        Line(buffer + 3, 4, "CMD_RET", 1, 0),
        Line(buffer + 1, 0, "CMD_CALL_FAR", 3, 0) + " " +
            [&] {
                char word[16];
                std::snprintf(word, sizeof(word), "0x%08x", farBuffer);
                return std::string(word);
            }(),
        Line(farBuffer, 4, "CMD_NOP", 0xFF, 0),
        Line(farBuffer + 1, 4, "CMD_RET", 1, 0),
        Line(buffer + 3, 0, "CMD_RET", 1, 0),
        "",
    };
    EXPECT_EQ(lines, want);
}

TEST_F(FrameDumpTest, AnImmediateConstantOfNoRegistersPrintsOnlyItsOwnWord) {
    // One word long by its register count, at the very end of its region: its opcode's extra words
    // would lie past it.
    std::vector<uint32_t> words{MakeCommand(SET_PS_CONST_IMM, 5)};
    // Guards the premise: were this command longer than one word, the check below would prove
    // nothing about extra words.
    ASSERT_EQ(GetCommandLength(words[0]), 1u);
    const uint32_t buffer = Block(words);
    const std::vector<std::string> lines = Lines(Print(buffer));
    ASSERT_FALSE(lines.empty());
    // Only the first line is compared, as the walk then runs off the end of the region and prints
    // more after it.
    EXPECT_EQ(lines[0], Line(buffer, 0, GetCommandName(SET_PS_CONST_IMM), SET_PS_CONST_IMM, 5));
}

TEST_F(FrameDumpTest, AJumpToItselfPrintsOnceAndLongerCyclesAreCut) {
    // Word 1 jumps to word 1. Meeting the same flow command twice running stops the walk before a
    // second line is printed.
    std::vector<uint32_t> self{MakeCommand(CMD_NOP, 0), MakeCommand(CMD_REF, 1)};
    const uint32_t buffer = Block(self);
    bool ended = false;
    EXPECT_EQ(Print(buffer, 0, &ended), Line(buffer, 0, "CMD_NOP", 0xFF, 0) + "\n" +
                                            Line(buffer + 1, 0, "CMD_REF", 4, 1) + "\n" +
                                            "Infinite loop detected!  Exiting.\n");
    EXPECT_TRUE(ended);
    // Two jumps between each other: bounded by the command count.
    std::vector<uint32_t> cycle{MakeCommand(CMD_REF, 1), MakeCommand(CMD_REF, 0)};
    cTextCapture capture;
    EXPECT_TRUE(PrintCommandBuffer(Block(cycle), &capture, 0, 100));
    EXPECT_EQ(Lines(capture.mText).size(), 101u);
    EXPECT_EQ(Lines(capture.mText).back(), "Infinite loop detected!  Exiting.");
    // A call straight to itself is the same flow command again; two calls into each other are bounded
    // by the depth.
    std::vector<uint32_t> recursion{MakeCommand(CMD_CALL, 0)};
    // One line for the call and one for the message.
    EXPECT_EQ(Lines(Print(Block(recursion))).size(), 2u);
    std::vector<uint32_t> mutual{MakeCommand(CMD_CALL, 1), MakeCommand(CMD_CALL, 0)};
    const std::vector<std::string> nested = Lines(Print(Block(mutual)));
    EXPECT_EQ(nested.size(), static_cast<size_t>(cCommandExecutor::MAX_CALL_DEPTH) + 1);
    // A block without an end stops at its region's end.
    std::vector<uint32_t> open{MakeCommand(CMD_NOP, 0)};
    EXPECT_EQ(Lines(Print(Block(open))).back(), "Infinite loop detected!  Exiting.");
}

TEST_F(FrameDumpTest, TheDebugVariableDumpsTheNextDrawnFrameAndIsCleared) {
    // The submit object is a singleton that outlives each test, so it is cleared before and after
    // use.
    cSubmitRender::Instance().Clear();
    ASSERT_TRUE(CreateRenderObject());
    cDrawRender* render = cDrawRender::DrawInstance();
    gDumpRenderFrame = true;
    render->BeginFrame(0.016f);
    render->EndFrame();
    EXPECT_FALSE(gDumpRenderFrame);
    EXPECT_FALSE(render->IsDumpingFrame());
    EXPECT_FALSE(IsFrameDumpOpen());
    EXPECT_TRUE(std::filesystem::exists("renderframedump_000.txt"));
    // A second frame with the variable now false. Had it stayed set, this frame would have taken
    // the next free number, 001.
    render->BeginFrame(0.016f);
    render->EndFrame();
    EXPECT_FALSE(std::filesystem::exists("renderframedump_001.txt"));
    DestroyRenderObject();
    cSubmitRender::Instance().Clear();
}

TEST_F(FrameDumpTest, DumpsCompareEqualBetweenRuns) {
    std::vector<uint32_t> words{MakeCommand(SET_DRAW_STATE, DEFAULT_DRAW_STATE_A),
                                DEFAULT_DRAW_STATE_B,
                                MakeCommand(CMD_DRAW, PRIM_TRIANGLE_LIST),
                                0,
                                3,
                                MakeCommand(CMD_END, 0)};
    const std::string first = Print(Block(words));
    // The copy lies at another address, so a host pointer leaking into the text would make the two
    // dumps differ.
    std::vector<uint32_t> copy(words);
    // The region is released first so that the copy can get the same number. The number is the top
    // byte of each printed reference, and another one would change the lines.
    UnregisterCommandRegion(mRegions.back());
    // Taken off the list too, or TearDown would unregister this region a second time.
    mRegions.pop_back();
    EXPECT_EQ(Print(Block(copy)), first);
}

}  // namespace
