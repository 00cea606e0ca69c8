// The render debug variables: their defaults, the "name = value" reader with its exact names and bool
// rule, texts that end mid-line, the reset by a null text or a missing file, and the value readers.
#include "library/renderlib/common/renderdebugvariables.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <type_traits>

#include "library/systemlib/common/asyncfilesystem.h"
#include "library/systemlib/common/filesystem.h"
#include "library/systemlib/common/math.h"
#include "library/systemlib/common/thread.h"
#include "library/systemlib/testing/testsupport.h"

namespace {

// The variables both threads touch are relaxed atomics.
static_assert(std::is_same_v<decltype(gDumpRenderFrame), cRelaxedAtomic<bool>>);
static_assert(std::is_same_v<decltype(gDisableEndFrameFence), cRelaxedAtomic<bool>>);
static_assert(std::is_same_v<decltype(gForceBackfaceCulling), cRelaxedAtomic<bool>>);
static_assert(std::is_same_v<decltype(gForceZombieBackfaceCulling), cRelaxedAtomic<bool>>);
static_assert(std::is_same_v<decltype(gForceFullCascades), cRelaxedAtomic<bool>>);
// The count stays signed because its default is -1.
static_assert(std::is_same_v<decltype(gBulkInstanceCount), cRelaxedAtomic<int32_t>>);

// The variables are globals shared by the whole test program, so they are reset before a test,
// against what ran earlier, and after it, so that nothing set here reaches later tests.
class RenderDebugVariablesTest : public ::testing::Test {
protected:
    void SetUp() override { ResetRenderDebugVariables(); }
    void TearDown() override { ResetRenderDebugVariables(); }
    // A copy that ends exactly at its terminator, so a read past it is seen by the sanitizer.
    static void ParseExact(const std::string& text) {
        std::unique_ptr<char[]> copy(new char[text.size() + 1]);
        std::memcpy(copy.get(), text.c_str(), text.size() + 1);
        ParseRenderDebugVariables(copy.get());
    }
};

// SetUp has just run the reset, so these are the values ResetRenderDebugVariables restores.
TEST_F(RenderDebugVariablesTest, TheDefaultsAreThoseDrawingHangsOn) {
    EXPECT_TRUE(gDrawText);
    EXPECT_TRUE(gDrawFE);
    EXPECT_TRUE(gDisableEndFrameFence);
    EXPECT_TRUE(gForceZombieBackfaceCulling);
    EXPECT_FALSE(gForceBackfaceCulling);
    EXPECT_TRUE(gDrawVertexBuffers);
    EXPECT_TRUE(gDrawParticles);
    EXPECT_FALSE(gDumpRenderFrame);
    EXPECT_FLOAT_EQ(gFinalGamma, 1.0f);
    EXPECT_FLOAT_EQ(gParticlesFadeOutStartSize, 0.4f);
    EXPECT_EQ(gBulkInstanceCount, -1);
    EXPECT_EQ(gForceLayer, -1);
    EXPECT_EQ(gSingleEffectToPlayHandle, -1);
    EXPECT_EQ(gLockMovieFrameNumber, -1);
}

TEST_F(RenderDebugVariablesTest, LinesSetVariablesByTheirExactNames) {
    // The lines mostly go against a default, so that a wrongly handled one shows: gDrawText starts
    // true and would turn false if names were matched without case. An unknown name is passed over
    // and the lines after it are still read. Leading blanks, a missing blank around the equals
    // sign, a carriage return and a last line without a newline are all accepted.
    ParseExact(
        "gDrawParticles = 0\n"
        "gDrawAxes = 1\n"
        "gDrawFE = True\n"  // a capital T is not true
        "gDrawCameraPos = true\n"
        "gdrawtext = 0\n"  // another case is another name
        "gNoSuchVariable = 1\n"
        "gForceLayer = 3 and the rest of the line\n"
        "   gFinalGamma=2.2\r\n"
        "gBulkInstanceCount = -12\n"
        "gDumpRenderFrame = 1");
    EXPECT_FALSE(gDrawParticles);
    EXPECT_TRUE(gDrawAxes);
    EXPECT_FALSE(gDrawFE);
    EXPECT_TRUE(gDrawCameraPos);
    EXPECT_TRUE(gDrawText);
    // Reading stops after the number, and the words behind it do not spoil the value.
    EXPECT_EQ(gForceLayer, 3);
    EXPECT_FLOAT_EQ(gFinalGamma, 2.2f);
    EXPECT_EQ(gBulkInstanceCount, -12);
    // Exchange hands back the old value and stores false in one step, so a request to dump a frame
    // is consumed once.
    EXPECT_TRUE(gDumpRenderFrame.Exchange(false));
    EXPECT_FALSE(gDumpRenderFrame);

    // A null text puts everything back.
    gDrawVertexBuffers = false;
    // gDrawVertexBuffers was changed directly and not by the text, so the reset has to cover
    // variables that no line named.
    ParseRenderDebugVariables(nullptr);
    EXPECT_FLOAT_EQ(gFinalGamma, 1.0f);
    EXPECT_TRUE(gDrawVertexBuffers);
    EXPECT_TRUE(gDrawParticles);
    EXPECT_EQ(gBulkInstanceCount, -1);
}

TEST_F(RenderDebugVariablesTest, ATextEndingMidLineIsNeverReadPastItsEnd) {
    const char* texts[] = {
        "",  "gDrawAxes", "gDrawAxes ",  "gDrawAxes =", "gDrawAxes =  ",     "gFinalGamma =",
        "=", "= =",       "gForceLayer", "\n\n  \t",    "// only a comment", "gDrawAxes = 1 // trailing"};
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        // Without this a value set by one text would still be there when the next is checked.
        ResetRenderDebugVariables();
        ParseExact(text);
        // A known name with nothing after the equals sign is set to 0; it does not keep its
        // default of 1.
        EXPECT_FLOAT_EQ(gFinalGamma, std::strcmp(text, "gFinalGamma =") == 0 ? 0.0f : 1.0f);
        // Even a bare name without an equals sign counts as an assignment of 0, which the default
        // of -1 makes visible.
        EXPECT_EQ(gForceLayer, std::strcmp(text, "gForceLayer") == 0 ? 0 : -1);
    }
    EXPECT_TRUE(gDrawAxes);  // the last text
}

TEST_F(RenderDebugVariablesTest, AFileSetsTheVariablesAndAMissingOneResets) {
    // Threads are started before the file system and stopped after it.
    InitThreads();
    ASSERT_NE(CreateAsyncFileSystem(288), nullptr);
    testsupport::cTempFolder folder;
    const std::string path = folder.File("renderdebug.txt");
    {
        // The inner scope closes the stream, so the text is on disk before it is loaded.
        std::ofstream file(path, std::ios::binary);
        file << "gDrawParticleInfo = 1\ngParticlesFadeOutStartSize = 0.75\n";
    }
    LoadRenderDebugVariables(path.c_str());
    EXPECT_TRUE(gDrawParticleInfo);
    EXPECT_FLOAT_EQ(gParticlesFadeOutStartSize, 0.75f);
    // A missing file acts like a null text: both values loaded above fall back to their defaults.
    LoadRenderDebugVariables(folder.File("absent.txt").c_str());
    EXPECT_FALSE(gDrawParticleInfo);
    EXPECT_FLOAT_EQ(gParticlesFadeOutStartSize, 0.4f);
    cFileSystem::Shutdown();
    ShutdownThreads();
}

TEST_F(RenderDebugVariablesTest, TheValueReadersAdvanceOverWhatTheyRead) {
    // One cursor runs through all the readers, so a reader that stopped too early or too late
    // would upset the checks after it. Here "tRUE" and "1x" read as true, while "True" in the
    // earlier test did not: a lower-case t is enough, whatever the case of the letters behind it.
    const char* cursor = "1.5 -2 3.25 9 tRUE false 1x";
    COORD3 three;
    ReadRenderDebugCOORD3(&cursor, &three);
    EXPECT_FLOAT_EQ(three.x, 1.5f);
    EXPECT_FLOAT_EQ(three.y, -2.0f);
    EXPECT_FLOAT_EQ(three.z, 3.25f);
    EXPECT_EQ(ReadRenderDebugInt(&cursor), 9);
    EXPECT_TRUE(ReadRenderDebugBool(&cursor));
    EXPECT_FALSE(ReadRenderDebugBool(&cursor));
    EXPECT_TRUE(ReadRenderDebugBool(&cursor));
    EXPECT_FALSE(ReadRenderDebugBool(&cursor));  // nothing left
    EXPECT_EQ(*cursor, '\0');

    const char* four = "0.5 1 2 4";
    COORD4 value;
    ReadRenderDebugCOORD4(&four, &value);
    EXPECT_FLOAT_EQ(value.x, 0.5f);
    EXPECT_FLOAT_EQ(value.w, 4.0f);
    // At the end of the text the float reader gives 0, the same result as the empty "gFinalGamma
    // =" line.
    EXPECT_FLOAT_EQ(ReadRenderDebugFloat(&four), 0.0f);
}

}  // namespace
