/*
 * Tests the animated crowd sprites at three levels. The static rules come first: which animation
 * follows, what a mood requests, which animator a cell shows and how time wraps. Next, crowds
 * without models take moods and replay records, which need only the state of the four figures.
 * Last, a fixture writes sample models to a temporary folder, loads them on a null display and
 * checks the two sheets, the starting offsets and the draws. Random stream 1 and the forced
 * animation setting are global, so tests that change them restore them.
 */
#include "source/common/render/spritecrowd.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "library/renderlib/common/model.h"
#include "library/renderlib/common/renderobject.h"
#include "library/renderlib/common/texturemanager.h"
#include "library/renderlib/testing/rendertesting.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/timer.h"
#include "library/systemlib/testing/testsupport.h"
#include "source/common/core/config.h"
#include "source/common/core/replay.h"
#include "source/common/render/protoshaderconstantmanager.h"
#include "tools/renderdata/renderdata.h"

namespace {

// Used only as an input: EXPECT_NEAR fails on a NaN, so the expected values have to be finite.
constexpr float NaN = std::numeric_limits<float>::quiet_NaN();

// ---- The rules ----

TEST(SpriteCrowdRules, TheNextAnimationFollowsTheForcedOneTheLoopTransitionsTheSitDownAndTheRequest) {
    // The current animation and the request are both in and out values, so each case gives them
    // before and after one choice.
    struct tCase {
        const char* mWhat;
        int32_t mForce, mCurrent, mRequested;
        int32_t mNextCurrent, mNextRequested;
    };
    // The forced value counts from one and 0 means none, so 4 plays animation 3. A value of 12
    // would be index 11, past the table, and leaves both values alone instead of using the normal
    // rules. Where a transition is put in between, the request is kept for the next choice: (4, 2)
    // becomes (5, 2). Only when a request is taken does it fall back, to 7 after animations 0 and
    // 2 and to 1 after the others here.
    const tCase cases[] = {
        {"force_crowd_anim 4 plays animation 3", 4, 2, 2, 3, 2},
        {"force_crowd_anim 1 plays animation 0", 1, 6, 4, 0, 4},
        {"a forced index past the table is ignored", 12, 6, 4, 6, 4},
        {"into a loop from a one-shot: the stand-up loop", 0, 4, 2, 5, 2},
        {"out of a loop into a one-shot: the stand-up", 0, 2, 4, 3, 4},
        {"a seated request while standing (1): the sit-down", 0, 1, 0, 6, 0},
        {"a cheer request while standing (5): the sit-down", 0, 5, 2, 6, 2},
        {"a seated request is taken and falls back to the calm loop", 0, 7, 0, 0, 7},
        {"a cheer is taken and falls back to the calm loop", 0, 2, 2, 2, 7},
        {"a one-shot after a one-shot is taken and falls back to standing", 0, 3, 10, 10, 1},
        {"a loop after a loop is taken and falls back to standing", 0, 6, 6, 6, 1},
    };
    for (const tCase& c : cases) {
        int32_t current = c.mCurrent, requested = c.mRequested;
        cSpriteCrowd::ChooseNextAnimation(c.mForce, current, requested);
        EXPECT_EQ(current, c.mNextCurrent) << c.mWhat;
        EXPECT_EQ(requested, c.mNextRequested) << c.mWhat;
    }
}

TEST(SpriteCrowdRules, MoodsTwoThreeAndFourAskForTheirAnimationsUnlessTheFigureIsInTheWay) {
    struct tCase {
        const char* mWhat;
        int32_t mMood, mCurrent;
        uint32_t mDraw;
        // The starting request of 7 is not the result of a mood in this table, so a 7 at the end
        // means that the mood changed nothing.
        int32_t mRequested;  // from a request of 7
    };
    // The draw counts only for mood 2, where its lowest bit picks between 2 and 0; the other moods
    // get a 0 here. Whether a figure is in the way depends on its current animation.
    const tCase cases[] = {
        {"mood 2 on an even draw: the cheer", 2, 0, 10, 2},
        {"mood 2 on an odd draw: the seated loop", 2, 0, 11, 0},
        {"mood 2 while standing up (3): nothing", 2, 3, 10, 7},
        {"mood 3: the sit-down one-shot", 3, 2, 0, 4},
        {"mood 3 while standing (5): nothing", 3, 5, 0, 7},
        {"mood 4: the last reaction", 4, 0, 0, 10},
        {"mood 4 while standing (5): nothing", 4, 5, 0, 7},
        {"mood 1: nothing", 1, 0, 0, 7},
        {"mood 5: nothing", 5, 0, 0, 7},
        {"mood -1: nothing", -1, 0, 0, 7},
    };
    for (const tCase& c : cases) {
        int32_t requested = 7;
        cSpriteCrowd::ApplyMood(c.mMood, c.mCurrent, requested, c.mDraw);
        EXPECT_EQ(requested, c.mRequested) << c.mWhat;
    }
}

TEST(SpriteCrowdRules, EverySheetCellShowsTheAnimatorOfItsRowAndColumn) {
    // Row r is row 0 moved on by r: columns alternate between the two halves of the animators.
    const int32_t expected[4][8] = {
        {0, 2, 1, 3, 2, 0, 3, 1}, {1, 3, 2, 0, 3, 1, 0, 2}, {2, 0, 3, 1, 0, 2, 1, 3}, {3, 1, 0, 2, 1, 3, 2, 0}};
    // Each row holds each animator twice and each column holds all four, so the same figure never
    // stands directly above itself. Row 2, column 3 is (3 + 2) mod 4 = 1.
    for (int32_t row = 0; row < 4; ++row)
        for (int32_t column = 0; column < 8; ++column)
            EXPECT_EQ(cSpriteCrowd::CellAnimator(row, column), expected[row][column]) << row << ", " << column;
    EXPECT_EQ(cSpriteCrowd::CellAnimator(1, 3), 0) << "(2 + 1 + 1) mod 4";
}

TEST(SpriteCrowdRules, TimeWrapsAtTheLengthAndALengthOfNothingHoldsItAtZero) {
    struct tCase {
        const char* mWhat;
        float mTime, mStep, mLength, mExpected;
    };
    // The step is reduced by the length before it is added: 2.25 becomes 0.25, and 0.5 + 0.25 =
    // 0.75. A negative time goes to 0 and not to -0.4 or 0.6. A bad length gives 0, while a bad
    // step keeps the time as it was, so a NaN never stays in a figure's clock.
    const tCase cases[] = {
        {"a plain step", 0.5f, 0.25f, 1.0f, 0.75f},
        {"past the end it wraps", 0.9f, 0.2f, 1.0f, 0.1f},
        {"a step longer than the length is reduced first", 0.5f, 2.25f, 1.0f, 0.75f},
        {"a negative time restarts the loop", -0.5f, 0.1f, 1.0f, 0.0f},
        {"a length of 0", 0.4f, 0.3f, 0.0f, 0.0f},
        {"a length that is not a number", 0.4f, 0.3f, NaN, 0.0f},
        {"a step that is not a number", 0.4f, NaN, 1.0f, 0.4f},
    };
    for (const tCase& c : cases)
        EXPECT_NEAR(cSpriteCrowd::AdvanceTime(c.mTime, c.mStep, c.mLength), c.mExpected, 1e-5f) << c.mWhat;
}

// ---- Moods on a crowd ----

TEST(SpriteCrowdMoods, ACheerDrawsEachFiguresRequestFromRandomStreamOne) {
    // Moods touch only the figures' state, so a crowd without models and without Init will do.
    cSpriteCrowd crowd(nullptr, tSpriteCrowdAssets());
    const uint32_t saved = GetRandState(1);
    SeedRand(1, 12345);
    uint32_t draws[cSpriteCrowd::NUM_FIGURES];
    // These are the values the crowd should draw. Seeding again with the same number replays them,
    // which also fixes the order: one draw per figure, from figure 0 up.
    for (uint32_t& draw : draws) draw = Rand(1);
    SeedRand(1, 12345);
    crowd.SetMood(2);
    for (int32_t figure = 0; figure < cSpriteCrowd::NUM_FIGURES; ++figure)
        EXPECT_EQ(crowd.GetRequestedAnimation(figure), (draws[figure] & 1u) == 0 ? 2 : 0) << figure;
    // Only figure 0 is put into the standing animation 5, so the same mood call must skip it and
    // still reach the others.
    crowd.SetFigureState(0, 5, 7, 0.0f);
    crowd.SetMood(3);
    EXPECT_EQ(crowd.GetRequestedAnimation(0), 7) << "a standing figure keeps its request";
    EXPECT_EQ(crowd.GetRequestedAnimation(1), 4);
    crowd.SetMood(4);
    EXPECT_EQ(crowd.GetRequestedAnimation(1), 10);
    // Puts the shared stream back where it was, so later users of stream 1 do not depend on this
    // test.
    SeedRand(1, saved);
}

// ---- Replays ----

// One recorded frame as the crowd writes it: the four current animations, the four requests, then the
// times, the frames and the lengths.
void WriteFrame(cReplayPacket& packet, const tCrowdFigureReplay (&figures)[4]) {
    for (const tCrowdFigureReplay& f : figures) packet.WriteU32(static_cast<uint32_t>(f.mCurrent));
    for (const tCrowdFigureReplay& f : figures) packet.WriteU32(static_cast<uint32_t>(f.mRequested));
    for (const tCrowdFigureReplay& f : figures) packet.WriteFloat(f.mTime);
    for (const tCrowdFigureReplay& f : figures) packet.WriteFloat(f.mFrame);
    for (const tCrowdFigureReplay& f : figures) packet.WriteFloat(f.mLength);
}

constexpr uint64_t CROWD_ID = 1u << 5;

// Keeps the writer together with the reader, because the reader is set up on the writer's data
// pointer and must not outlive it.
struct tRecorded {
    cReplayPacket mWriter;
    cReplayPacket mReader;
};
// The ASSERT macros return from this function only, so callers wrap it in ASSERT_NO_FATAL_FAILURE
// to stop as well.
void Record(tRecorded& recorded, const tCrowdFigureReplay (&figures)[4]) {
    ASSERT_TRUE(recorded.mWriter.Create(1024));
    ASSERT_TRUE(recorded.mWriter.BeginRecord(CROWD_ID));
    WriteFrame(recorded.mWriter, figures);
    recorded.mWriter.EndRecord();
    recorded.mReader.View(recorded.mWriter.GetData(), recorded.mWriter.GetTotalDataLength());
    // The reader has to stand on the crowd's record before ReadReplay is called, since that call
    // receives no id.
    ASSERT_TRUE(recorded.mReader.Seek(CROWD_ID));
}

TEST(SpriteCrowdReplay, TheCrowdWritesEightyBytesInItsOrder) {
    cSpriteCrowd crowd(nullptr, tSpriteCrowdAssets());
    // The three values differ from figure to figure and between fields, so a swapped field or
    // figure shows up in the reads below.
    for (int32_t figure = 0; figure < 4; ++figure) crowd.SetFigureState(figure, figure + 1, figure + 5, 0.25f * figure);
    cReplayPacket packet;
    ASSERT_TRUE(packet.Create(1024));
    ASSERT_TRUE(packet.BeginRecord(CROWD_ID));
    EXPECT_EQ(crowd.WriteReplay(packet, REPLAY_REASON_FRAME), REPLAY_WROTE_KEY);
    packet.EndRecord();
    // The total counts two headers besides the 80 bytes of figure data.
    EXPECT_EQ(packet.GetTotalDataLength(), 2 * REPLAY_HEADER_SIZE + cSpriteCrowd::REPLAY_BYTES);
    cReplayPacket reader;
    reader.View(packet.GetData(), packet.GetTotalDataLength());
    ASSERT_TRUE(reader.Seek(CROWD_ID));
    uint32_t word = 0;
    for (int32_t figure = 0; figure < 4; ++figure) {
        ASSERT_TRUE(reader.ReadU32(&word));
        EXPECT_EQ(word, static_cast<uint32_t>(figure + 1));
    }
    for (int32_t figure = 0; figure < 4; ++figure) {
        ASSERT_TRUE(reader.ReadU32(&word));
        EXPECT_EQ(word, static_cast<uint32_t>(figure + 5));
    }
    for (int32_t figure = 0; figure < 4; ++figure) {
        float time = -1.0f;
        ASSERT_TRUE(reader.ReadFloat(&time));
        EXPECT_FLOAT_EQ(time, 0.25f * figure);
    }
}

// Reads two neighbouring records and blends the time between them. When the animation changed, the
// newer time is first moved past the older animation's end, so both lie on one line and the
// blended time tells which of the two is showing.
TEST(SpriteCrowdReplay, AFigureShowsTheTimeBetweenTwoFramesAndSwitchesPastTheOlderAnimationsEnd) {
    struct tCase {
        const char* mWhat;
        // The frame number is written as 0 and not checked; the results follow from the indices,
        // the time and the length.
        tCrowdFigureReplay mOlder, mNewer;
        // Position between the records, 0 at the older and 1 at the newer.
        float mFraction;
        int32_t mCurrent, mRequested;
        float mTime;
    };
    // The figure stood at animation 6, request 1, time 0.3 before the read.
    const tCase cases[] = {
        {"the same animation: newer indices, time between",
         {2, 2, 0.2f, 0, 1.0f},
         {2, 7, 0.6f, 0, 1.0f},
         0.5f,
         2,
         7,
         0.4f},
        {"a changed animation before the older one's end: it plays on",
         {2, 2, 0.6f, 0, 1.0f},
         {3, 4, 0.2f, 0, 0.5f},
         0.25f,
         2,
         4,
         0.75f},
        {"a changed animation past the older one's end: the newer takes over",
         {2, 2, 0.6f, 0, 1.0f},
         {3, 4, 0.2f, 0, 0.5f},
         0.75f,
         3,
         4,
         0.05f},
        {"a current index outside the table is ignored",
         {2, 2, 0.2f, 0, 1.0f},
         {11, 2, 0.6f, 0, 1.0f},
         0.5f,
         6,
         1,
         0.3f},
        {"a negative request is ignored", {2, 2, 0.2f, 0, 1.0f}, {2, -1, 0.6f, 0, 1.0f}, 0.5f, 6, 1, 0.3f},
        {"a time that is not a number keeps the time", {2, 2, NaN, 0, 1.0f}, {2, 7, 0.6f, 0, 1.0f}, 0.5f, 2, 7, 0.3f},
        {"an infinite length keeps the figure", {2, 2, 0.6f, 0, INFINITY}, {3, 4, 0.2f, 0, 0.5f}, 0.5f, 6, 1, 0.3f},
        {"a time past the older end that overflows keeps the figure",
         {2, 2, 2e38f, 0, -2e38f},
         {3, 4, 2e38f, 0, 0.5f},
         0.0f,
         6,
         1,
         0.3f},
    };
    // For the changed animation the newer time becomes 1.0 + 0.2 = 1.2. At 0.25 the blend is 0.6 +
    // 0.25 * 0.6 = 0.75, before the end at 1.0, so animation 2 plays on. At 0.75 it is 1.05, so
    // animation 3 shows at 0.05. In the last case 2e38 minus a length of -2e38 is 4e38, more than
    // a float can hold, and the figure keeps its whole state.
    for (const tCase& c : cases) {
        cSpriteCrowd crowd(nullptr, tSpriteCrowdAssets());
        // No accepted case ends with this state, so finding it again proves that the figure was
        // left alone.
        for (int32_t figure = 0; figure < 4; ++figure) crowd.SetFigureState(figure, 6, 1, 0.3f);
        const tCrowdFigureReplay older[4] = {c.mOlder, c.mOlder, c.mOlder, c.mOlder};
        const tCrowdFigureReplay newer[4] = {c.mNewer, c.mNewer, c.mNewer, c.mNewer};
        tRecorded a, b;
        ASSERT_NO_FATAL_FAILURE(Record(a, older));
        ASSERT_NO_FATAL_FAILURE(Record(b, newer));
        // A bad value is a matter for its figure alone: the call still returns true as long as
        // both records are complete.
        ASSERT_TRUE(crowd.ReadReplay(a.mReader, b.mReader, c.mFraction)) << c.mWhat;
        for (int32_t figure = 0; figure < 4; ++figure) {
            EXPECT_EQ(crowd.GetCurrentAnimation(figure), c.mCurrent) << c.mWhat;
            EXPECT_EQ(crowd.GetRequestedAnimation(figure), c.mRequested) << c.mWhat;
            EXPECT_NEAR(crowd.GetFigureTime(figure), c.mTime, 1e-5f) << c.mWhat;
        }
    }
}

TEST(SpriteCrowdReplay, AShortRecordChangesNothing) {
    cSpriteCrowd crowd(nullptr, tSpriteCrowdAssets());
    crowd.SetFigureState(0, 6, 1, 0.3f);
    cReplayPacket writer;
    ASSERT_TRUE(writer.Create(1024));
    ASSERT_TRUE(writer.BeginRecord(CROWD_ID));
    // The 2 is a valid index, so nothing but the missing word can cause the refusal. Had the crowd
    // applied values while still reading, figure 0 would show animation 2, so the whole record has
    // to be read first.
    for (int32_t i = 0; i < 19; ++i) writer.WriteU32(2);  // one word short of a frame
    writer.EndRecord();
    cReplayPacket older, newer;
    older.View(writer.GetData(), writer.GetTotalDataLength());
    newer.View(writer.GetData(), writer.GetTotalDataLength());
    ASSERT_TRUE(older.Seek(CROWD_ID) && newer.Seek(CROWD_ID));
    EXPECT_FALSE(crowd.ReadReplay(older, newer, 0.5f));
    EXPECT_EQ(crowd.GetCurrentAnimation(0), 6);
    EXPECT_FLOAT_EQ(crowd.GetFigureTime(0), 0.3f);
}

// ---- The crowd on the null device, over the sample crowd's models ----

class SpriteCrowdRender : public ::testing::Test {
protected:
    // Builds the render object, both sheet targets, the constant manager and the models, in that
    // order. Loading needs the render object, and the frame is begun last so that each test starts
    // inside one.
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(rendertesting::BeginFrameTest(mFolder, mHeap, &mSavedFolder));
        ASSERT_NO_FATAL_FAILURE(rendertesting::CreateNullDisplayRender(64, 64, &mRender));
        // Each viewport takes a layer record, a sort-node record and its four pairs.
        ASSERT_TRUE(mRender->InitViewportPools(512, cSubmitRender::MAX_DRAW_NODES, 256, 1024));
        // As the graphics start-up names them: 64 viewports of the figure sheet, 8 of the seat sheet.
        mRender->InitRenderTarget(5, 64, "sprite_crowd");
        for (int32_t v = 0; v < 64; ++v) mRender->SetViewportInfo(5, v, 1, nullptr);
        mRender->InitRenderTarget(6, 8, "sprite_crowd_empty_seat");
        for (int32_t v = 0; v < 8; ++v) mRender->SetViewportInfo(6, v, 1, nullptr);
        cProtoShaderConstantManager::Create();
        mSavedForce = gConfig.force_crowd_anim;
        // -1 marks an asset without a model. The loading loop, the asset callback and TearDown all
        // rely on it.
        for (int32_t i = 0; i < 120; ++i) mModels[i] = -1;
        auto load = [&](int32_t index, const renderdata::tModelFile& file) {
            renderdata::tBytes image;
            ASSERT_TRUE(renderdata::MakeModelImage(file, &image));
            // The models go through real files because the loader takes a path; the index in the
            // name keeps them apart.
            const std::string path = mFolder.File("crowd" + std::to_string(index) + ".big");
            std::ofstream(path, std::ios::binary)
                .write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
            mModels[index] = mRender->LoadModelByName(path.c_str(), 0);
            ASSERT_GE(mModels[index], 0) << index;
        };
        for (int32_t figure = 0; figure < 4; ++figure) load(98 + figure, renderdata::SampleCrowdFigure(figure));
        load(102, renderdata::SampleCrowdSeat());
        load(103, renderdata::SampleCrowdSkeleton());
        for (int32_t index = 0; index < cSpriteCrowd::NUM_ANIMATIONS; ++index) {
            renderdata::tBytes animation;
            ASSERT_TRUE(renderdata::MakeAnimation(renderdata::SampleCrowdAnimation(index), &animation));
            // An animation file is the skeleton model with one more entry that holds the animation
            // data.
            renderdata::tModelFile model = renderdata::SampleCrowdSkeleton();
            model.mEntries.push_back({"_ANIM_", animation, false});
            // An asset index that already has a model is not loaded again; a second load would
            // overwrite its handle, and the first model would never be released.
            if (mModels[cSpriteCrowd::ANIMATION_ASSETS[index]] < 0) load(cSpriteCrowd::ANIMATION_ASSETS[index], model);
        }
        mAssets.mContext = this;
        // The lambda captures nothing and reaches the fixture through the context pointer. It
        // gives null for an index outside the table or without a model.
        mAssets.mModel = [](void* context, int32_t index) -> cModel* {
            const SpriteCrowdRender* self = static_cast<const SpriteCrowdRender*>(context);
            return index >= 0 && index < 120 && self->mModels[index] >= 0
                       ? cSubmitRender::Instance().GetModel(self->mModels[index])
                       : nullptr;
        };
        mRender->BeginFrame(1.0f / 60.0f);
    }
    void TearDown() override {
        gConfig.force_crowd_anim = mSavedForce;
        // The manager and the models go while the render object still exists, because the release
        // calls go through it.
        cProtoShaderConstantManager::Destroy();
        for (int32_t& handle : mModels)
            if (handle >= 0) cSubmitRender::Instance().ReleaseModel(handle);
        DestroyRenderObject();
        cSubmitRender::Instance().Clear();
        rendertesting::EndFrameTest(mSavedFolder);
    }
    float AnimationLength(int32_t index) const {
        // The sample animations' lengths: (frames - 1) / 30.
        const renderdata::tAnimationFile file = renderdata::SampleCrowdAnimation(index);
        // A run of N frames has N - 1 steps between them, so 40 frames at 30 a second last 39 / 30
        // = 1.3 s.
        return static_cast<float>(file.mNumFrames - 1) / file.mFrameRate;
    }

    testsupport::cTempFolder mFolder;
    testsupport::cTestHeap mHeap{16u << 20, "sprite crowd heap"};
    std::filesystem::path mSavedFolder;
    cDrawRender* mRender = nullptr;
    // Model handles by asset index: the figures at 98 to 101, the seat at 102, the skeleton at
    // 103, and the animations where ANIMATION_ASSETS places them.
    int32_t mModels[120];
    tSpriteCrowdAssets mAssets;
    int32_t mSavedForce = 0;
};

TEST_F(SpriteCrowdRender, InitMakesBothSheetsWithTheirNamedDepthStencilsAndCellViewports) {
    cSpriteCrowd crowd(nullptr, mAssets);
    ASSERT_TRUE(crowd.Init(5));
    struct tSheet {
        int32_t mTarget, mColour, mHeight, mCells, mRows;
        const char* mDepthName;
    };
    // Both sheets are 1024 wide with eight columns. With 512 / 4 and 128 / 1 in height, a cell is
    // 128 by 128 in each of them.
    const tSheet sheets[2] = {{5, crowd.GetFigureSheet(), 512, 32, 4, "cSpriteCrowd::mDepthStencilHandle"},
                              {6, crowd.GetSeatSheet(), 128, 8, 1, "cSpriteCrowd::mEmptySeatDepthStencilHandle"}};
    for (const tSheet& sheet : sheets) {
        const tRenderTargetInfo* info = mRender->GetRenderTargetInfo(sheet.mTarget);
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->Colour(), sheet.mColour);
        const tTexture* colour = mRender->GetTexture(info->Colour());
        const tTexture* depth = mRender->GetTexture(info->Depth());
        ASSERT_TRUE(colour != nullptr && depth != nullptr) << sheet.mTarget;
        EXPECT_EQ(colour->mHWTexture.mWidth, 1024);
        EXPECT_EQ(colour->mHWTexture.mHeight, sheet.mHeight);
        EXPECT_EQ(colour->mHWTexture.mFormat, 0) << "the sheets hold colour and alpha (A8R8G8B8)";
        EXPECT_EQ(depth->mHWTexture.mWidth, 1024);
        EXPECT_EQ(depth->mHWTexture.mHeight, sheet.mHeight);
        EXPECT_EQ(depth->mHWTexture.mFormat, 25);
        EXPECT_STREQ(depth->mName, sheet.mDepthName);
        for (int32_t cell = 0; cell < sheet.mCells; ++cell) {
            // Cells run row by row, and a viewport is given in fractions of its sheet. Cell 13 is
            // row 1, column 5, so on the figure sheet its rectangle is (0.625, 0.25, 0.75, 0.5).
            const int32_t row = cell / 8, column = cell % 8;
            const cViewportInfo* viewport = mRender->GetViewportInfo(sheet.mTarget, cell);
            ASSERT_NE(viewport, nullptr);
            EXPECT_FLOAT_EQ(viewport->mRect[0], column / 8.0f) << cell;
            EXPECT_FLOAT_EQ(viewport->mRect[1], static_cast<float>(row) / sheet.mRows) << cell;
            EXPECT_FLOAT_EQ(viewport->mRect[2], (column + 1) / 8.0f) << cell;
            EXPECT_FLOAT_EQ(viewport->mRect[3], static_cast<float>(row + 1) / sheet.mRows) << cell;
        }
    }
}

TEST_F(SpriteCrowdRender, TheFiguresStartOutOfStepOnTheCheerAndAForcedAnimationFollowsEachLoop) {
    cSpriteCrowd crowd(nullptr, mAssets);
    ASSERT_TRUE(crowd.Init(5));
    const float length = AnimationLength(2);
    // Starting points as fractions of the animation's length. At 1.3 s the four figures begin at
    // about 0, 0.16, 0.21 and 0.25 s, which keeps them from moving as one.
    const float offsets[4] = {0.0f, 0.125f, 0.165f, 0.19f};
    for (int32_t figure = 0; figure < 4; ++figure) {
        EXPECT_EQ(crowd.GetCurrentAnimation(figure), 2);
        EXPECT_NEAR(crowd.GetFigureTime(figure), offsets[figure] * length, 1e-4f) << figure;
    }
    // Set after Init, so the cheer is already running; the forced animation takes over only when a
    // figure reaches the end of its loop. Figure 0 started at zero and is the last to get there,
    // after 1.3 s.
    gConfig.force_crowd_anim = 4;
    // 1.5 s: more than the cheer's 1.3 s, less than it and a stand-up: every figure has looped once.
    for (int32_t step = 0; step < 90; ++step) crowd.Update(1.0f / 60.0f);
    for (int32_t figure = 0; figure < 4; ++figure) EXPECT_EQ(crowd.GetCurrentAnimation(figure), 3) << figure;
    gConfig.force_crowd_anim = 0;
}

TEST_F(SpriteCrowdRender, ARenderDrawsTheThirtyTwoFigureCellsAndTheEightSeatCells) {
    cSpriteCrowd crowd(nullptr, mAssets);
    ASSERT_TRUE(crowd.Init(5));
    // The depth is compared after the render: a push left on the stack would carry the crowd's
    // constants into whatever is drawn next.
    const int32_t constants = mRender->GetShaderConstantSetStack()->GetDepth();
    crowd.Render(14);
    // The 32 figure cells take two draws each, 64 in all, and the eight seat cells one each, which
    // gives 72.
    EXPECT_EQ(crowd.GetLastModelDraws(), 40 + 32) << "a figure and its seat in each figure cell, a seat alone in eight";
    EXPECT_EQ(mRender->GetShaderConstantSetStack()->GetDepth(), constants) << "every push popped";
    EXPECT_FALSE(cSpriteCrowd::IsDrawingSheets()) << "the crowd flag is restored";
    for (int32_t cell = 0; cell < 32; ++cell) {
        const cViewportInfo* viewport = mRender->GetViewportInfo(5, cell);
        ASSERT_NE(viewport, nullptr);
        // The total alone would not show draws piled into one viewport, so each cell must have
        // received nodes of its own.
        EXPECT_GT(viewport->mNodeCount, 0) << "figure cell " << cell;
    }
    for (int32_t cell = 0; cell < 8; ++cell) EXPECT_GT(mRender->GetViewportInfo(6, cell)->mNodeCount, 0) << cell;
}

}  // namespace
