/*
 * Checks the debug renderer, the debug geometry builders and the profiler chart against a null
 * display device, by reading back what they queued, buffered or recorded instead of looking at
 * pixels. Debug draw calls add lines and texts to a live block, EndFrame copies that block and
 * ages the live records, PrepareDrawFrame writes the copied lines to a vertex buffer, and Render
 * records the draws. The fixtures build on one another: the debug renderer first, the static
 * geometry on top of it, the profiler's counters last, and they are taken down in reverse. The
 * render object and several switches are global, so a test that changes them has to leave them as
 * the next one expects.
 */
#include "library/renderlib/common/debugrender.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "library/renderlib/common/commandbuffer.h"
#include "library/renderlib/common/drawstate.h"
#include "library/renderlib/common/gfx.h"
#include "library/renderlib/common/renderdebugvariables.h"
#include "library/renderlib/common/renderobject.h"
#include "library/renderlib/common/shaderconstantset.h"
#include "library/renderlib/common/texturemanager.h"
#include "library/renderlib/testing/rendertesting.h"
#include "library/systemlib/common/asyncfilesystem.h"
#include "library/systemlib/common/chartz.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/filesystem.h"
#include "library/systemlib/common/thread.h"
#include "library/systemlib/testing/testsupport.h"
#include "platform/graphics/graphics.h"
#include "platform/window/window.h"
#include "tools/renderdata/renderdata.h"

namespace {

using testsupport::cAssertRecorder;

const float RED[4] = {1.0f, 0.0f, 0.0f, 1.0f};
// The alpha of one half makes a dropped or misplaced alpha visible once the colour is packed into
// four bytes.
const float BLUE[4] = {0.0f, 0.0f, 1.0f, 0.5f};

// The render object on a 1280 x 720 null device with render target 2 (two viewports of ten layers) as
// the debug overlay, its viewport 0, line layer 8 and text layer 9; the debug renderer made.
class DebugRenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // An ASSERT inside a helper only leaves the helper, so the wrapper is what stops SetUp
        // when the device could not be made.
        ASSERT_NO_FATAL_FAILURE(rendertesting::CreateNullDisplayRender(1280, 720, &mRender));
        mRender->InitRenderTarget(2, 2, "overlay");
        mRender->SetViewportInfo(2, 0, 10, "first");
        mRender->SetViewportInfo(2, 1, 10, "second");
        mRender->SetRenderTargetInfo(2, 0, -1);
        // The layer checks further down, 8 for lines and 9 for texts, rest on these numbers.
        const int32_t numbers[4] = {2, 0, 8, 9};
        for (int32_t i = 0; i < 4; ++i) mRender->SetConfiguredNumber(i, numbers[i]);
        mRender->BeginFrame(0.0f);
        // Target 2 becomes the current target here, which lets later tests check that a draw has
        // put the caller's render state back.
        ASSERT_TRUE(mRender->SetRenderPass(2, 0, 0, 0, 0, 0, nullptr, nullptr));
        mDebug = CreateDebugRender();
        ASSERT_NE(mDebug, nullptr);
        mDebug->CreateResource();
    }
    // The debug renderer goes before the render object, since its vertex buffers belong to that
    // object's device. The driver choice, the two display switches and the recorded asserts
    // outlive a test, so they return to their starting values here.
    void TearDown() override {
        DestroyDebugRender();
        DestroyRenderObject();
        cSubmitRender::Instance().Clear();
        window::SelectDriver(window::eDriver::Automatic);
        gDrawAxes = false;
        gDrawText = true;
        cAssertRecorder::Clear();
    }
    // Draw calls land in block 0, and what is left there after EndFrame is what still has time to
    // run.
    const tDebugPrimitiveBlock& Live() { return mDebug->GetBlock(0); }
    // EndFrame fills block 1 with the records to show for that frame. Drawing reads this block, so
    // a record with no duration left can be gone from the live block and still be drawn.
    const tDebugPrimitiveBlock& Copy() { return mDebug->GetBlock(1); }
    // The nodes the frame recorded so far.
    // The last node the overlay's viewport 0 recorded.
    tDrawNode LastNode() {
        // The pointer is null until the viewport has recorded a node; a zeroed node then stands
        // in, so a check on it fails instead of crashing.
        const tDrawNode* node = mRender->GetViewportInfo(2, 0)->mLastNode;
        return node ? *node : tDrawNode{};
    }

    // Neither pointer owns its object: TearDown destroys both through the global destroy
    // functions.
    cDrawRender* mRender = nullptr;
    cDebugRender* mDebug = nullptr;
};

TEST_F(DebugRenderTest, TextSplitsIntoLinesCutsThemAndDropsPastTheList) {
    // The empty middle line uses up a step of 0.02 but takes no record, so "third" is the second
    // record and sits two steps down, at 0.24. The scale of 1.5 does not stretch the step.
    mDebug->DrawText(0.1f, 0.2f, 1.0f, 0.5f, 0.25f, 1.0f, "first\n\nthird", 0.0f, true, 1.5f);
    ASSERT_EQ(Live().mTextCount, 2);
    EXPECT_STREQ(Live().mTexts[0].mText, "first");
    EXPECT_FLOAT_EQ(Live().mTexts[0].mY, 0.2f);
    EXPECT_STREQ(Live().mTexts[1].mText, "third");
    EXPECT_FLOAT_EQ(Live().mTexts[1].mY, 0.2f + 0.02f + 0.02f);
    EXPECT_EQ(Live().mTexts[1].mShowAlways, 1);
    EXPECT_FLOAT_EQ(Live().mTexts[1].mScale, 1.5f);
    EXPECT_FLOAT_EQ(Live().mTexts[1].mColour[2], 0.25f);

    const std::string longLine(100, 'x');
    mDebug->DrawText(0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f, longLine.c_str(), 0.0f, false, 1.0f);
    // A line longer than 80 characters is cut, not wrapped: the other 20 get no record of their
    // own.
    EXPECT_EQ(std::string(Live().mTexts[2].mText), std::string(80, 'x'));

    // Three records are already queued, so the last three of these calls find the list full and
    // must be dropped without writing past it.
    for (int32_t i = 0; i < tDebugPrimitiveBlock::MAX_TEXTS; ++i)
        mDebug->DrawText(0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f, "line", 0.0f, false, 1.0f);
    EXPECT_EQ(Live().mTextCount, tDebugPrimitiveBlock::MAX_TEXTS);
    EXPECT_FLOAT_EQ(cDebugRender::GetLineHeight(), 0.03f);
}

TEST_F(DebugRenderTest, DurationsKeepRecordsUntilTheFrameTimesUseThemUp) {
    const COORD3 origin(0.0f, 0.0f, 0.0f), end(1.0f, 2.0f, 3.0f);
    // The copy is taken before the time is subtracted. With frames of 0.2 the red line goes 0.5,
    // 0.3, 0.1 and then below zero, so it is shown three times; the blue one has no duration and
    // is shown once.
    mDebug->DrawLineSimple(origin, end, RED, 0.5f, 0);
    mDebug->DrawLineSimple(end, origin, BLUE, 0.0f, 0);
    mDebug->DrawText(0.5f, 0.5f, 1.0f, 1.0f, 1.0f, 1.0f, "once", 0.0f, false, 1.0f);
    const int32_t expected[] = {2, 1, 1, 0};  // lines shown by each frame
    for (const int32_t lines : expected) {
        mDebug->EndFrame(0.2f);
        EXPECT_EQ(Copy().mLineCount, lines);
    }
    // The kept line stayed first, with its duration alongside.
    mDebug->DrawLineSimple(origin, end, RED, 1.0f, 0);
    // After a frame of 0.5 this middle line has run out and the third moves down into its place.
    // Both end at the origin, so it is the duration of 2.0 - 0.5 = 1.5 that proves lines and
    // durations were moved together.
    mDebug->DrawLineSimple(end, origin, BLUE, 0.1f, 0);
    mDebug->DrawLineSimple(origin, origin, RED, 2.0f, 0);
    mDebug->EndFrame(0.5f);
    ASSERT_EQ(Live().mLineCount, 2);
    EXPECT_EQ(Live().mLines[1].mEnd, origin);
    EXPECT_FLOAT_EQ(Live().mLineDurations[1], 1.5f);
    // The text had no duration and went with the first frame; a copy that was added to instead of
    // replaced would still hold it.
    EXPECT_EQ(Copy().mTextCount, 0);

    // Two lines are still alive, so the list fills up before the loop ends and the rest is
    // dropped.
    for (int32_t i = 0; i < tDebugPrimitiveBlock::MAX_LINES + 1; ++i) mDebug->DrawLineSimple(origin, end, RED, 0, 0);
    EXPECT_EQ(Live().mLineCount, tDebugPrimitiveBlock::MAX_LINES);
    // Reset empties both blocks, whatever durations are left. The tests below use it between cases
    // so that indices start at 0 again.
    mDebug->Reset();
    EXPECT_EQ(Live().mLineCount, 0);
    EXPECT_EQ(Copy().mLineCount, 0);
}

TEST_F(DebugRenderTest, FullCircleHasSixteenSegmentsEndingAtTwoPiAndArcsGetRadials) {
    const COORD3 centre(1.0f, 2.0f, 3.0f);
    // The angle is passed by pointer, and a negative one asks for the whole circle.
    const float full = -1.0f;
    mDebug->DrawCircle(centre, 0.25f, 2.0f, &full, RED, 0.0f, 1);
    ASSERT_EQ(Live().mLineCount, 16);
    // The points are compared exactly, so the step is given by its bits. It is about 0.3696 rad,
    // and the fifteenth step reaches only about 5.54.
    const float step = std::bit_cast<float>(0x3EBD3C19u);
    // Heading 0 points along +z and grows towards +x, in the plane of the centre's y.
    auto point = [&](float heading) {
        return centre + COORD3(2.0f * std::sin(heading), 0.0f, 2.0f * std::cos(heading));
    };
    for (int32_t k = 0; k < 16; ++k) EXPECT_EQ(Live().mLines[k].mStart, point(0.25f + static_cast<float>(k) * step));
    // The last segment ends at the full angle itself and not at sixteen steps, which would be
    // about 5.91 and leave a gap. That makes it about twice as long as the others.
    EXPECT_EQ(Live().mLines[15].mEnd, point(0.25f + std::bit_cast<float>(0x40C90FDBu)));
    EXPECT_EQ(Live().mLines[0].mFlag, 1);

    mDebug->Reset();
    const float arc = 1.0f;  // 2.7 segments: 2, and the two radials
    mDebug->DrawCircle(centre, 0.0f, 1.0f, &arc, RED, 0.0f, 0);
    ASSERT_EQ(Live().mLineCount, 4);
    EXPECT_EQ(Live().mLines[2].mStart, centre);
    // The end of the arc is taken from the angle asked for, 1.0, not from the two whole steps,
    // which come to about 0.74.
    EXPECT_EQ(Live().mLines[3].mEnd, centre + COORD3(std::sin(1.0f), 0.0f, std::cos(1.0f)));

    mDebug->Reset();
    // Not-a-number and infinity must be turned away before they become a segment count. An angle
    // too small for one segment queues nothing at all, not even the two radials.
    const float broken[] = {std::nanf(""), INFINITY, 0.3f};  // 0.3 rad is less than one segment
    for (const float& angle : broken) mDebug->DrawCircle(centre, 0.0f, 1.0f, &angle, RED, 0.0f, 0);
    EXPECT_EQ(Live().mLineCount, 0);
}

TEST_F(DebugRenderTest, ShapesQueueTheirEdges) {
    struct tCase {
        const char* mName;
        // Lambdas without captures convert to this plain function pointer, which lets one table
        // hold every shape.
        void (*mDraw)(cDebugRender&);
        int32_t mLines;
    };
    const tCase cases[] = {
        {"cross", [](cDebugRender& d) { d.DrawCross(COORD3(1, 1, 1), 0.5f, RED, 0, 0); }, 3},
        {"box", [](cDebugRender& d) { d.DrawBox(COORD3(0, 0, 0), COORD3(1, 2, 3), RED, 0, 0); }, 12},
        {"matrix box", [](cDebugRender& d) { d.DrawMatrixBox(MATRIX44(), RED, BLUE, 0, 0); }, 12},
        {"axes", [](cDebugRender& d) { d.DrawAxes(MATRIX44(), 0, 0); }, 3},
        {"arrow", [](cDebugRender& d) { d.DrawArrow(COORD3(0, 0, 0), COORD3(0, 0, 0), RED, 0, 0); }, 3},
        {"cylinder", [](cDebugRender& d) { d.DrawCylinder(COORD3(0, 0, 0), COORD3(0, 1, 0), 1.0f, RED); }, 24},
    };
    // Only the number of lines is checked here. The arrow in the table has equal ends, so it also
    // shows that a zero length still queues its three lines.
    for (const tCase& test : cases) {
        mDebug->Reset();
        test.mDraw(*mDebug);
        EXPECT_EQ(Live().mLineCount, test.mLines) << test.mName;
    }
    mDebug->Reset();
    mDebug->DrawCross(COORD3(1, 1, 1), 0.5f, RED, 0, 0);
    // The size is the reach to each side of the centre, so 0.5 about x = 1 gives a line from 0.5
    // to 1.5.
    EXPECT_EQ(Live().mLines[0].mStart, COORD3(0.5f, 1.0f, 1.0f));  // x first
    EXPECT_EQ(Live().mLines[0].mEnd, COORD3(1.5f, 1.0f, 1.0f));
    mDebug->Reset();
    MATRIX44 placed;
    placed.SetTranslation(COORD3(5.0f, 6.0f, 7.0f));
    mDebug->DrawAxes(placed, 0.0f, 0);
    EXPECT_EQ(Live().mLines[1].mStart, COORD3(5.0f, 6.0f, 7.0f));
    EXPECT_FLOAT_EQ(Live().mLines[1].mEnd.y, 6.0f + 0.3f * 0.3048037f);
    EXPECT_EQ(Live().mLines[1].mStartColour[1], 1.0f);
    mDebug->Reset();
    mDebug->DrawTransformAxes(placed, 2.0f);
    EXPECT_EQ(Live().mLines[2].mEnd, COORD3(5.0f, 6.0f, 9.0f));
    // This call takes a length but no duration: the renderer gives the lines a short one of its
    // own.
    EXPECT_FLOAT_EQ(Live().mLineDurations[2], 0.01f);
    // The arrow's shaft runs from the end back to the start.
    mDebug->Reset();
    mDebug->DrawArrow(COORD3(0, 0, 0), COORD3(0, 0, 10), RED, 0, 0);
    EXPECT_EQ(Live().mLines[2].mStart, COORD3(0, 0, 10));
    EXPECT_EQ(Live().mLines[2].mEnd, COORD3(0, 0, 0));
    // The two strokes of the head are queued before the shaft; for a shaft of length 10 each
    // measured stroke is 1 long.
    EXPECT_NEAR((Live().mLines[0].mEnd - Live().mLines[0].mStart).Length(), 1.0f, 1e-5f);
}

TEST_F(DebugRenderTest, TextIn3DIsPlacedOnScreenAndNothingBehindTheCamera) {
    // With an identity view the camera sits at the origin, so a point on the view axis lands in
    // the middle of the screen, at 0.5, 0.5.
    MATRIX44 projection = MATRIX44::MakePerspective(90.0f, 1.0f, 1.0f, 100.0f);
    *mRender->GetProjectionMatrix() = projection;
    *mRender->GetViewMatrix() = MATRIX44();
    const float offset[2] = {0.0f, 0.0f};
    // One of the two points along the view axis is in front of the camera, the other behind it.
    mDebug->DrawText3D("ab", 0.0f, 0.0f, 10.0f, 1, 1, 1, 1, offset);
    // Dividing by a negative depth would put this point in the middle of the screen as well, so it
    // has to be rejected by its depth before the projection is used.
    mDebug->DrawText3D("ab", 0.0f, 0.0f, -10.0f, 1, 1, 1, 1, offset);
    ASSERT_EQ(Live().mTextCount, 1);
    // The two-character text starts 0.005 left of the projected point, while its height is left as
    // projected.
    EXPECT_FLOAT_EQ(Live().mTexts[0].mX, 0.5f - 0.005f);
    EXPECT_FLOAT_EQ(Live().mTexts[0].mY, 0.5f);
}

TEST_F(DebugRenderTest, PreparedLinesFillTheBufferRingWhileLinesAreSwitchedOn) {
    const float half[4] = {1.0f, 0.5f, 0.0f, 1.0f};
    mDebug->DrawLine(COORD3(1, 2, 3), COORD3(4, 5, 6), half, BLUE, 0.0f, 0);
    mDebug->EndFrame(0.016f);
    // The ring moves on even when no line is written, so the next prepared frame uses buffer 1.
    mDebug->PrepareDrawFrame();  // switched off: the buffer is recorded empty
    EXPECT_EQ(mDebug->GetRecordedLineCount(), 0);
    EXPECT_EQ(mDebug->GetNextLineBuffer(), 1);

    mDebug->SetLinesEnabled(true);
    // The same copied line is found again, because preparing reads the copy and does not use it
    // up.
    mDebug->PrepareDrawFrame();
    EXPECT_EQ(mDebug->GetRecordedLineCount(), 1);
    EXPECT_EQ(mDebug->GetRecordedLineBuffer(), mDebug->GetLineBuffer(1));
    // Each vertex takes 16 bytes: three floats of position, then the packed colour at byte 12. The
    // line's end is the second vertex, so its position starts at 16 and its colour at 28.
    const rendertesting::tDeviceVertexBuffer buffer = rendertesting::ReadVertexBuffer(mDebug->GetLineBuffer(1));
    ASSERT_FALSE(buffer.mName.empty());  // the record keeps the name's first characters
    EXPECT_EQ(std::string(cDebugRender::LINE_BUFFER_NAME).rfind(buffer.mName, 0), 0u);
    EXPECT_EQ(buffer.mCount, 16384);
    EXPECT_EQ(buffer.mElementSize, 16);
    ASSERT_GE(buffer.mBytes.size(), 32u);
    float position[3];
    uint32_t colours[2];
    std::memcpy(position, buffer.mBytes.data() + 16, sizeof(position));
    std::memcpy(&colours[0], buffer.mBytes.data() + 12, 4);
    std::memcpy(&colours[1], buffer.mBytes.data() + 28, 4);
    EXPECT_EQ(position[2], 6.0f);
    // The order is alpha, red, green, blue from the top byte down. A component of 0.5 gives 127.5,
    // which is cut to 127, or 7F, and not rounded up to 80.
    EXPECT_EQ(colours[0], 0xFFFF7F00u);  // components x 255, cut
    EXPECT_EQ(colours[1], 0x7F0000FFu);

    // The world axes join the copy while their display is on.
    gDrawAxes = true;
    mDebug->PrepareDrawFrame();
    // One queued line and the three axes. The ring has two buffers, so after buffer 1 the next is
    // 0 again.
    EXPECT_EQ(mDebug->GetRecordedLineCount(), 4);
    EXPECT_EQ(mDebug->GetNextLineBuffer(), 0);
    // Released handles become -1, so nothing can go on drawing from a buffer number the device may
    // hand out again.
    mDebug->ReleaseResources();
    EXPECT_EQ(mDebug->GetLineBuffer(0), -1);
    EXPECT_EQ(mDebug->GetRecordedLineBuffer(), -1);
}

TEST_F(DebugRenderTest, RenderDrawsTheRecordedLinesOnTheLineLayerAndNothingWhileSilenced) {
    mDebug->SetLinesEnabled(true);
    mDebug->DrawLineSimple(COORD3(0, 0, 0), COORD3(1, 1, 1), RED, 0.0f, 0);
    mDebug->DrawLineSimple(COORD3(0, 0, 0), COORD3(2, 2, 2), RED, 0.0f, 0);
    mDebug->EndFrame(0.016f);
    mDebug->PrepareDrawFrame();
    // The counts are compared with their values before the call, as the frame may already hold
    // nodes.
    const int32_t before = mRender->GetDrawNodeCount();
    const int32_t depth = mRender->GetLayerStackDepth();
    mDebug->Render();
    // Both lines go out in one draw, since they sit side by side in the same buffer.
    ASSERT_EQ(mRender->GetDrawNodeCount(), before + 1);
    const tDrawNode node = LastNode();
    EXPECT_EQ(DrawNodeRenderTarget(node), 2u);
    EXPECT_EQ(DrawNodeLayer(node), 8u);
    EXPECT_EQ(DrawNodeSortKey(node), 0u);
    // The line layer is pushed for the draw and has to be popped again, or everything drawn
    // afterwards would land on it.
    EXPECT_EQ(mRender->GetLayerStackDepth(), depth);
    EXPECT_EQ(mRender->GetDrawDescription().mVertexBuffers[0], mDebug->GetLineBuffer(0));

    // The flag is global, so its old value is put back before the check.
    const uint8_t final = gFinal;
    gFinal = 1;
    mDebug->Render();
    gFinal = final;
    EXPECT_EQ(mRender->GetDrawNodeCount(), before + 1);
}

TEST_F(DebugRenderTest, TextDrawsTwiceOnTheTextLayerShadowFirstAndOnlyWhatTheDisplayShows) {
    // The text staging buffers come with the frame cycle's start.
    InitThreads();
    ASSERT_TRUE(mRender->Init());
    // SetUp's frame began before Init, so the frame and its render pass are started again to get
    // the staging buffers.
    mRender->BeginFrame(0.016f);
    ASSERT_TRUE(mRender->SetRenderPass(2, 0, 0, 0, 0, 0, nullptr, nullptr));
    ASSERT_NE(CreateAsyncFileSystem(288), nullptr);
    testsupport::cTempFolder folder;
    ASSERT_NO_FATAL_FAILURE(rendertesting::LoadSampleSystemFont(*mRender, folder));
    ASSERT_GE(mRender->GetSystemFont(), 0);

    mDebug->DrawText(0.25f, 0.5f, 1.0f, 0.0f, 0.0f, 1.0f, "Always", 0.0f, true, 1.0f);
    mDebug->DrawText(0.25f, 0.6f, 1.0f, 0.0f, 0.0f, 1.0f, "Display", 0.0f, false, 1.0f);
    mDebug->EndFrame(0.016f);
    struct tCase {
        bool mDisplay;
        int32_t mDraws;
    };
    // Each text shown is drawn in two passes: two texts give four draws. With the display off only
    // the text marked as always shown remains, which gives two.
    for (const tCase& test : {tCase{true, 4}, tCase{false, 2}}) {
        gDrawText = test.mDisplay;
        const int32_t glyphs = mRender->GetTextGlyphCount();
        const int32_t before = mRender->GetDrawNodeCount();
        int32_t room = 0;
        // This has to be fetched before Render: it points at the free space where the first glyph
        // of the shadow pass will be written.
        const uint8_t* staging = mRender->GetFreeTextGlyphs(&room);
        ASSERT_NE(staging, nullptr);
        mDebug->Render();
        EXPECT_EQ(mRender->GetDrawNodeCount() - before, test.mDraws);
        EXPECT_EQ(DrawNodeLayer(LastNode()), 9u);
        EXPECT_EQ(DrawNodeSortKey(LastNode()), 1u);
        // "Always" has 6 glyphs and "Display" has 7, so a pass writes 13 with the display on and 6
        // with it off.
        const int32_t perPass = test.mDisplay ? 13 : 6;
        ASSERT_EQ(mRender->GetTextGlyphCount() - glyphs, 2 * perPass);
        // The shadow pass's first glyph sits one pixel right and down of the coloured pass's.
        float shadow[2], coloured[2];
        std::memcpy(shadow, staging, sizeof(shadow));
        // All texts go through the shadow pass before any goes through the coloured one. A glyph
        // is four vertices, so the coloured pass starts 4 x 13 or 4 x 6 vertices further on.
        std::memcpy(coloured, staging + 4 * perPass * cSubmitRender::TEXT_VERTEX_STRIDE, sizeof(coloured));
        EXPECT_NEAR(shadow[0] - coloured[0], 1.0f / 1280.0f, 1e-6f);
        EXPECT_NEAR(shadow[1] - coloured[1], 1.0f / 720.0f, 1e-6f);
    }
    mRender->ReleaseSystemFont();
    cFileSystem::Shutdown();
    mRender->Shutdown();
    ShutdownThreads();
}

// ---- Debug geometry ----

TEST(GFXShapes, BuildersRaiseTheirCountsAndSumTheAngleStep) {
    std::vector<float> cone(18 * cGFX::TEXTURED_FLOATS);
    // A cone uses six vertices a side, and fewer than three sides would enclose nothing, so a
    // request for 2 gives 3 x 6 = 18. The buffer must be sized for the raised count and not for
    // the one asked for.
    EXPECT_EQ(cGFX::WriteCone(cone.data(), 1.0f, 2.0f, 2), 18);  // 2 sides build 3
    const float step = 2.0f * 3.14159265f / 3.0f;
    // The angle is built by adding the step side by side; the comparisons below are exact, so the
    // test adds in the same way.
    const float a = step + step;  // side 2 starts at the summed step
    const float* side2 = cone.data() + 12 * cGFX::TEXTURED_FLOATS;
    EXPECT_FLOAT_EQ(side2[1], -1.0f);  // the base centre
    EXPECT_EQ(side2[cGFX::TEXTURED_FLOATS + 0], std::cos(a));
    EXPECT_EQ(side2[3], std::cos(a));  // u of every vertex of the side: r cos a
    EXPECT_EQ(side2[4], -1.0f);
    EXPECT_FLOAT_EQ(side2[3 * cGFX::TEXTURED_FLOATS + 1], 1.0f);  // the apex
    // With a null buffer the builders only count, which lets a caller size its buffer first. A
    // cylinder needs twelve vertices a side: 1 is raised to 3 and gives 36, and 20 give 240.
    EXPECT_EQ(cGFX::WriteCylinder(nullptr, 1.0f, 1.0f, 1), 36);
    EXPECT_EQ(cGFX::WriteCylinder(nullptr, 1.0f, 1.0f, 20), 240);
    EXPECT_EQ(cGFX::WriteCube(nullptr, COORD3(1, 1, 1)), 36);
    EXPECT_EQ(cGFX::WriteSphere(nullptr, 1.0f, 20, 10), 20 * 9 * 2);
    // Both numbers are raised to 2 here, which leaves 2 x (2 - 1) x 2 = 4 vertices.
    EXPECT_EQ(cGFX::WriteSphere(nullptr, 1.0f, 0, 1), 2 * 1 * 2);

    // The sphere carries slot 0's texture coordinates beside its positions.
    std::vector<float> sphere(static_cast<size_t>(20 * 9 * 2 * cGFX::TEXTURED_FLOATS));
    cGFX::WriteSphere(sphere.data(), 2.0f, 20, 10);
    const float* last = sphere.data() + (sphere.size() - cGFX::TEXTURED_FLOATS);
    EXPECT_NEAR(last[2], -2.0f, 1e-5f);  // the far pole
    EXPECT_FLOAT_EQ(last[3], 1.0f);
    EXPECT_FLOAT_EQ(last[4], 1.0f);

    std::vector<uint8_t> strips(cSubmitRender::DEBUG_SPHERE_VERTICES * cSubmitRender::DEBUG_SPHERE_VERTEX_SIZE);
    // The vertex count stays at 760 when the last range is halved, so the same buffer size serves
    // both.
    EXPECT_EQ(cGFX::BuildSphereStrips(strips.data(), COORD3(0, 0, 0), 1.0f, 20, 0.0f, 1.0f, 0x88888888u), 760);
    EXPECT_EQ(cGFX::BuildSphereStrips(strips.data(), COORD3(0, 0, 0), 1.0f, 20, 0.0f, 0.5f, 0x88888888u), 760);
}

// Adds the static geometry, which makes its buffers in the render object: Init has to follow the
// base SetUp, and Shutdown has to come before the base TearDown destroys that object.
class GFXTest : public DebugRenderTest {
protected:
    void SetUp() override {
        DebugRenderTest::SetUp();
        ASSERT_TRUE(cGFX::Init());
    }
    void TearDown() override {
        cGFX::Shutdown();
        DebugRenderTest::TearDown();
    }
    static std::vector<float> Floats(int32_t buffer) {
        const rendertesting::tDeviceVertexBuffer read = rendertesting::ReadVertexBuffer(buffer);
        std::vector<float> floats(read.mBytes.size() / 4);
        // An empty read leaves an empty list, without passing null pointers to the copy; the size
        // checks of the callers then report it.
        if (!floats.empty()) std::memcpy(floats.data(), read.mBytes.data(), floats.size() * 4);
        return floats;
    }
};

TEST_F(GFXTest, InitWritesTheStaticBuffersAndShutdownReleasesThem) {
    const std::vector<float> rectangle = Floats(cGFX::mDebugRectangle2d);
    // Four corners of three floats: x, y and the number of the corner.
    const std::vector<float> expected = {0, 0, 0, 0, 1, 1, 1, 0, 2, 1, 1, 3};
    EXPECT_EQ(rectangle, expected);
    EXPECT_EQ(rendertesting::ReadVertexBuffer(cGFX::mDebugRectangle2d).mName, cGFX::DEBUG_RECTANGLE_NAME);
    const std::vector<float> chart = Floats(cGFX::mChartzVertexBuffer);
    // Six vertices of three floats for each of 180 bars. The third float is the bar's number, so
    // vertex 4 of the last bar holds 179 in it and 1 in x.
    ASSERT_EQ(chart.size(), 1080u * 3u);
    EXPECT_EQ(chart[3 * (6 * 179 + 4) + 2], 179.0f);
    EXPECT_EQ(chart[3 * (6 * 179 + 4) + 0], 1.0f);
    const std::vector<float> full = Floats(cGFX::mFullScreenPoly);
    const std::vector<float> transposed = Floats(cGFX::mFullScreenTransposePoly);
    ASSERT_EQ(full.size(), 20u);
    EXPECT_EQ(full[5 + 3], 1.0f);  // corner 1: u 1, v 0
    // The transposed copy swaps u and v, so its corner 1 has 0, 1 where the plain one has 1, 0.
    EXPECT_EQ(transposed[5 + 3], 0.0f);
    EXPECT_EQ(transposed[5 + 4], 1.0f);
    EXPECT_EQ(rendertesting::ReadVertexBuffer(cGFX::mCone).mCount, 120);

    // The handle is kept because Shutdown sets the member to -1, and the old number is needed to
    // ask the device whether the buffer is gone.
    const int32_t cube = cGFX::mCube;
    cGFX::Shutdown();
    EXPECT_EQ(cGFX::mCube, -1);
    EXPECT_FALSE(rendertesting::ReadVertexBuffer(cube).mValid);
    // Started again so that TearDown has something to shut down, which also shows that Init works
    // a second time.
    ASSERT_TRUE(cGFX::Init());
}

// A full constant-set stack refuses the draws' transparency pushes: the caller's sets below stay, none
// popped from under it.
TEST_F(GFXTest, ARefusedTransparencyPushPopsNothingOfTheCallers) {
    cShaderConstantSetStack& stack = *mRender->GetShaderConstantSetStack();
    stack.BeginSet(__FILE__, __LINE__);
    const int32_t filler = stack.EndSet();
    ASSERT_NE(filler, -1);
    // Filled until it takes no more (its depth or its node pool).
    for (int32_t before = -1; stack.GetDepth() != before;) {
        // The depth is read before the push: a refused push leaves it unchanged, and that ends the
        // loop. The -1 at the start lets the first pass run.
        before = stack.GetDepth();
        stack.Push(filler, SCSID_SAMPLE);
    }
    cAssertRecorder::Clear();
    const int32_t depth = stack.GetDepth();
    ASSERT_GT(depth, 0);
    mDebug->SetLinesEnabled(true);
    mDebug->DrawLineSimple(COORD3(0, 0, 0), COORD3(1, 1, 1), RED, 0.0f, 0);
    mDebug->EndFrame(0.016f);
    mDebug->PrepareDrawFrame();
    mDebug->Render();
    // A pop made without regard to the refused push would take one of the fillers away and leave
    // the depth one lower.
    EXPECT_EQ(stack.GetDepth(), depth) << "the debug renderer";
    const float position[2] = {0.2f, 0.3f};
    const float size[2] = {0.1f, 0.1f};
    cGFX::DrawTexture2D(-1, position, size, false, RED, OVERLAY_DRAW_STATE_A, OVERLAY_DRAW_STATE_B);
    EXPECT_EQ(stack.GetDepth(), depth) << "the texture rectangle";
    while (stack.GetDepth() > 0) stack.Pop(SCSID_SAMPLE);
    cAssertRecorder::Clear();
}

TEST_F(GFXTest, TextureRectangleDrawsOnTheOverlayAndCaptionsOnlyARealTexture) {
    const float position[2] = {0.2f, 0.3f};
    const float size[2] = {0.1f, 0.1f};
    const int32_t before = mRender->GetDrawNodeCount();
    // The handle -1 still draws the rectangle, but the caption is left out even though it is asked
    // for, as there is no record to take a name and size from.
    cGFX::DrawTexture2D(-1, position, size, true, RED, OVERLAY_DRAW_STATE_A, OVERLAY_DRAW_STATE_B);
    ASSERT_EQ(mRender->GetDrawNodeCount(), before + 1);
    EXPECT_EQ(DrawNodeLayer(LastNode()), 9u);
    EXPECT_EQ(Live().mTextCount, 0);
    EXPECT_EQ(mRender->GetCurrentRenderTargetNumber(), 2);  // the render state came back

    const int32_t texture = mRender->GetSystemTexture(2);
    const tTexture* record = mRender->GetTexture(texture);
    ASSERT_NE(record, nullptr);
    cGFX::DrawTexture2D(texture, position, size, true, RED, OVERLAY_DRAW_STATE_A, OVERLAY_DRAW_STATE_B);
    ASSERT_EQ(Live().mTextCount, 1);
    char expected[96];
    std::snprintf(expected, sizeof(expected), "name=%s, size=%ix%ix%i", record->mName, record->mHWTexture.mWidth,
                  record->mHWTexture.mHeight, record->mMipCount);
    EXPECT_STREQ(Live().mTexts[0].mText, expected);
    // The caption goes one line height of 0.03 above the rectangle, at twice the normal scale.
    EXPECT_FLOAT_EQ(Live().mTexts[0].mY, 0.3f - 0.03f);
    EXPECT_FLOAT_EQ(Live().mTexts[0].mScale, 2.0f);
}

// The device's cube addressing: the face of a direction is its largest component's axis and sign, and
// the face's coordinates run across (sc) and down (tc) as the device's table gives them.
struct tFaceCoordinates {
    int32_t mFace;
    float mU, mV;
};
// Ties go to x before y and to y before z. For (2, 1, -1) x wins, so the face is 0, sc is 1 and tc
// is -1, which gives u = 0.75 and v = 0.25. The direction may have any length except zero, as it
// is divided by its largest component.
tFaceCoordinates AddressCube(const COORD3& d) {
    const float ax = std::fabs(d.x), ay = std::fabs(d.y), az = std::fabs(d.z);
    float sc, tc, ma;
    int32_t face;
    if (ax >= ay && ax >= az) {
        face = d.x > 0 ? 0 : 1, ma = ax, sc = d.x > 0 ? -d.z : d.z, tc = -d.y;
    } else if (ay >= az) {
        face = d.y > 0 ? 2 : 3, ma = ay, sc = d.x, tc = d.y > 0 ? d.z : -d.z;
    } else {
        face = d.z > 0 ? 4 : 5, ma = az, sc = d.z > 0 ? d.x : -d.x, tc = -d.y;
    }
    return {face, 0.5f * (sc / ma + 1.0f), 0.5f * (tc / ma + 1.0f)};
}

// Multiplies the face's matrix by (u, v, 1): the first column is the change across the face, the
// second the change down it, the third the corner at 0, 0. The result is not normalised.
COORD3 FaceDirection(int32_t face, float u, float v) {
    const MATRIX44 transform = cGFX::CubeFaceTransform(face);
    float direction[3];
    for (int32_t row = 0; row < 3; ++row)
        direction[row] = transform.At(row, 0) * u + transform.At(row, 1) * v + transform.At(row, 2);
    return COORD3(direction[0], direction[1], direction[2]);
}

TEST(GFXCubeViews, EachFaceSamplesItselfUprightAndTheCrossSharesItsEdges) {
    // A point of a face's rectangle samples that face at the same point.
    for (int32_t face = 0; face < cGFX::NUM_CUBE_FACES; ++face) {
        // The points stay off the rim, where two components are equally large and either face
        // would be a right answer.
        for (const float u : {0.125f, 0.5f, 0.875f}) {
            for (const float v : {0.25f, 0.75f}) {
                const tFaceCoordinates at = AddressCube(FaceDirection(face, u, v));
                EXPECT_EQ(at.mFace, face) << u << ", " << v;
                EXPECT_NEAR(at.mU, u, 1e-6f) << face;
                EXPECT_NEAR(at.mV, v, 1e-6f) << face;
            }
        }
    }
    // Cells side by side in the cross meet along the same cube edge: the right edge of the left cell is
    // the left edge of the right one, the bottom of the upper cell the top of the lower one.
    int32_t seams = 0;
    for (int32_t a = 0; a < cGFX::NUM_CUBE_FACES; ++a) {
        for (int32_t b = 0; b < cGFX::NUM_CUBE_FACES; ++b) {
            const int32_t dx = cGFX::CUBE_CROSS_CELLS[b][0] - cGFX::CUBE_CROSS_CELLS[a][0];
            const int32_t dy = cGFX::CUBE_CROSS_CELLS[b][1] - cGFX::CUBE_CROSS_CELLS[a][1];
            // Only the neighbour to the right or below counts, so each seam is met once and not
            // again with a and b exchanged.
            if (!((dx == 1 && dy == 0) || (dx == 0 && dy == 1))) continue;
            ++seams;
            // Both corners are included, so an edge that matches in the middle but runs the
            // opposite way is found. The vectors themselves are compared, which also holds the
            // faces to one common scale.
            for (const float along : {0.0f, 0.3f, 1.0f}) {
                const COORD3 from = dx ? FaceDirection(a, 1.0f, along) : FaceDirection(a, along, 1.0f);
                const COORD3 to = dx ? FaceDirection(b, 0.0f, along) : FaceDirection(b, along, 0.0f);
                EXPECT_NEAR((from - to).Length(), 0.0f, 1e-6f)
                    << cGFX::CUBE_FACE_NAMES[a] << " and " << cGFX::CUBE_FACE_NAMES[b];
            }
        }
    }
    EXPECT_EQ(seams, 5);  // three along the middle row, and the front's with the top and the bottom
    // The bounds matter to the whole-cube view, which divides its rectangle into this many columns
    // and rows.
    for (const int32_t* cell : cGFX::CUBE_CROSS_CELLS) {
        EXPECT_LT(cell[0], cGFX::CUBE_CROSS_COLUMNS);
        EXPECT_LT(cell[1], cGFX::CUBE_CROSS_ROWS);
    }
}

TEST_F(GFXTest, CubeViewsDrawOnTheOverlayWithTheirCaptions) {
    const int32_t cube = mRender->CreateRenderTarget(16, 16, 20, 1, cSubmitRender::CATEGORY_CUBE, 0);
    const tTexture* record = mRender->GetTexture(cube);
    ASSERT_NE(record, nullptr);
    ASSERT_TRUE(record->mHWTexture.mCube);
    const float position[2] = {0.2f, 0.3f};
    const float size[2] = {0.4f, 0.3f};
    const int32_t before = mRender->GetDrawNodeCount();
    // Face 2 is the one captioned as "top"; the caption takes its text from the face number.
    cGFX::DrawCubeFace(cube, 2, position, size, true);
    ASSERT_EQ(mRender->GetDrawNodeCount(), before + 1);
    EXPECT_EQ(DrawNodeRenderTarget(LastNode()), 2u);
    EXPECT_EQ(DrawNodeLayer(LastNode()), 9u);
    EXPECT_EQ(mRender->GetCurrentRenderTargetNumber(), 2);
    ASSERT_EQ(Live().mTextCount, 1);
    EXPECT_EQ(std::string(Live().mTexts[0].mText), std::string("name=") + record->mName + ", side=top");
    EXPECT_FLOAT_EQ(Live().mTexts[0].mX, 0.2f);
    EXPECT_FLOAT_EQ(Live().mTexts[0].mY, 0.3f - 0.03f);
    EXPECT_FLOAT_EQ(Live().mTexts[0].mScale, 2.0f);

    mDebug->Reset();
    cGFX::DrawCubeTexture(cube, position, size, true);
    // One draw for each of the six faces, but a single caption for the whole cross, with the size
    // in place of the side.
    EXPECT_EQ(mRender->GetDrawNodeCount(), before + 1 + 6);
    ASSERT_EQ(Live().mTextCount, 1);
    EXPECT_EQ(std::string(Live().mTexts[0].mText), std::string("name=") + record->mName + ", size=16x16");

    // No texture: drawn, nothing to caption. A face that is not one, or a texture a cube sampler cannot
    // read: nothing drawn.
    mDebug->Reset();
    cGFX::DrawCubeFace(-1, 0, position, size, true);
    EXPECT_EQ(mRender->GetDrawNodeCount(), before + 8);
    EXPECT_EQ(Live().mTextCount, 0);
    // Both ends of the face range are tried, just past the last and just below the first, and then
    // a texture that is no cube. The count stays at the eight draws made so far, and no caption is
    // queued.
    cGFX::DrawCubeFace(cube, 6, position, size, true);
    cGFX::DrawCubeFace(cube, -1, position, size, true);
    cGFX::DrawCubeFace(mRender->GetSystemTexture(2), 0, position, size, true);
    cGFX::DrawCubeTexture(mRender->GetSystemTexture(2), position, size, true);
    EXPECT_EQ(mRender->GetDrawNodeCount(), before + 8);
    EXPECT_EQ(Live().mTextCount, 0);
}

TEST_F(GFXTest, BeginWithoutAVertexSizeGivesTheLockBackAndNull) {
    // No shader tables: no pair has a vertex size, so no buffer can be made.
    EXPECT_EQ(cGFX::Begin(PRIM_LINE_LIST, 0, 0, 4), nullptr);
    EXPECT_EQ(mRender->GetDeferredVertexBufferReleaseCount(), 0);
    EXPECT_EQ(cGFX::GetBatchBuffer(), -1);
    // The lock is free again: a second thread's Begin would not wait; this one takes it and fails the same.
    EXPECT_EQ(cGFX::Begin(PRIM_LINE_LIST, 0, 0, 4), nullptr);
}

// Adds one profiler counter, whose values lie in a ring of HISTORY frames and are read by the
// chart through its frame tracker.
class ChartPanelTest : public GFXTest {
protected:
    void SetUp() override {
        GFXTest::SetUp();
        InitChartz(8, HISTORY, 2);
        mTracker = cChartzManager::GetFrameTracker("submit");
        mCounter = cChartzManager::GetCounter("Frame(ms)", mTracker);
        ASSERT_NE(mCounter, nullptr);
    }
    void TearDown() override {
        ShutdownChartz();
        GFXTest::TearDown();
    }
    static constexpr int32_t HISTORY = 400;
    cChartzFrameTracker* mTracker = nullptr;
    cChartzCounter* mCounter = nullptr;
};

TEST_F(ChartPanelTest, StatisticsScaleBarsAndLegendFollowTheSamples) {
    // The ring is filled directly, without running any frames, so the expected statistics can be
    // worked out by hand.
    for (int32_t frame = 0; frame < HISTORY; ++frame) mCounter->mValues[frame] = static_cast<float>(frame % 10);
    mCounter->SetThreshold(8.0f);
    mTracker->mFrame = 399;
    tChartPanel panel;
    panel.mCounter = mCounter;
    panel.mX = 0.1f;
    panel.mY = 0.2f;
    panel.mWidth = 20.0f / 1280.0f;  // 20 pixels
    panel.mHeight = 0.1f;
    // The chart takes one sample for each pixel and stays five frames behind the current one: 399
    // - 20 - 5 = 374 is the first frame read.
    panel.mCurrentFrame = 399;
    const int32_t before = mRender->GetDrawNodeCount();
    const tChartPanelStatistics statistics = DrawProfilerChartPanel(panel);
    // Frames 374 to 393: values 4..9, 0..9, 0..3.
    ASSERT_EQ(statistics.mSamples, 20);
    EXPECT_EQ(statistics.mSmallest, 0.0f);
    EXPECT_EQ(statistics.mLargest, 9.0f);
    EXPECT_FLOAT_EQ(statistics.mAverage, (39.0f + 45.0f + 6.0f) / 20.0f);
    // A value equal to the threshold counts as over it: 8 goes into the second list together with
    // 9.
    EXPECT_EQ(statistics.mBars[1], 4);  // 8 and 9, twice
    EXPECT_EQ(statistics.mBars[0], 16);
    // The scale leaves a fifth of headroom above the largest sample: 1.2 x 9 = 10.8.
    EXPECT_FLOAT_EQ(mCounter->mRange, 1.2f * 9.0f);
    EXPECT_EQ(mRender->GetDrawNodeCount(), before + 3);  // background and one batch per list
    ASSERT_EQ(Live().mTextCount, 1);
    EXPECT_STREQ(Live().mTexts[0].mText, "Frame(ms):   0.00,   9.00,   4.50");
    // The caption sits at the lower edge of the panel: 0.2 + 0.1.
    EXPECT_FLOAT_EQ(Live().mTexts[0].mY, 0.3f);
}

TEST_F(ChartPanelTest, WideChartsBatchTheirBarsAndStopAtTheSlotBeingWritten) {
    for (int32_t frame = 0; frame < HISTORY; ++frame) mCounter->mValues[frame] = 1.0f;
    tChartPanel panel;
    panel.mCounter = mCounter;
    panel.mWidth = 1.0f;  // 1280 pixels, cut to the ring less 5
    panel.mHeight = 0.1f;
    // The chart reads frames 600 to 994, which fill ring slots 200 to 399 and 0 to 194. Frame 997
    // has slot 197, between the two ends, so nothing stops the walk early.
    mTracker->mFrame = 997;  // its slot lies outside the frames read
    panel.mCurrentFrame = 1000;
    const int32_t before = mRender->GetDrawNodeCount();
    const tChartPanelStatistics statistics = DrawProfilerChartPanel(panel);
    EXPECT_EQ(statistics.mSamples, HISTORY - 5);
    // A batch holds at most the 180 bars of the static chart buffer, and the extra draw is the
    // background.
    EXPECT_EQ(mRender->GetDrawNodeCount(), before + 1 + 3);  // 395 bars: 180, 180, 35

    // A frame the tracker has not passed yet is the slot being written: the walk stops there.
    mTracker->mFrame = 990;
    // The walk starts at 600 and ends before 990, which leaves 390 samples.
    EXPECT_EQ(DrawProfilerChartPanel(panel).mSamples, 990 - (1000 - 395 - 5));
    // No samples at all: the average is 0.
    mTracker->mFrame = 1000 - 395 - 5;
    const tChartPanelStatistics none = DrawProfilerChartPanel(panel);
    EXPECT_EQ(none.mSamples, 0);
    EXPECT_EQ(none.mAverage, 0.0f);
}

}  // namespace
