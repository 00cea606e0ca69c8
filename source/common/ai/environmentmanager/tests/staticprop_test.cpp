// Static props: the texture-coordinate animation's phases, offsets and start, the mesh-hide mask,
// the texture manager's state moves and the opacity of a draw.
#include "source/common/ai/environmentmanager/staticprop.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "library/renderlib/common/commandbuffer.h"
#include "library/renderlib/common/drawdescription.h"
#include "library/renderlib/common/factorypools.h"
#include "library/renderlib/common/frustum.h"
#include "library/renderlib/common/model.h"
#include "library/renderlib/common/modelarchive.h"
#include "library/renderlib/common/renderobject.h"
#include "library/renderlib/testing/rendertesting.h"
#include "library/systemlib/common/asyncfilesystem.h"
#include "library/systemlib/common/bigfile.h"
#include "library/systemlib/common/thread.h"
#include "library/systemlib/common/timer.h"
#include "library/systemlib/testing/testsupport.h"
#include "platform/window/window.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/gameobjectfactory.h"
#include "source/common/ai/environmentmanager/tests/propmodelbuilder.h"
#include "source/common/ai/environmentmanager/tests/testitems.h"
#include "source/common/assets/assetfactoryobjects/item/baseitem.h"
#include "source/common/ai/gameservices/staticpropservices.h"
#include "source/common/ai/zonemanager/zone.h"
#include "source/common/ai/zonemanager/zonefile.h"
#include "source/common/assets/level.h"
#include "source/common/core/game.h"
#include "source/common/core/tests/gametestworld.h"
#include "source/common/render/renderview.h"
#include "tools/renderdata/renderdata.h"

namespace {

using testsupport::cAssertRecorder;
using testsupport::cPropModelBuilder;

tTicks gWorldClock = 0;
const tPropClocks kTestClocks{[] { return gWorldClock; }, [] { return tTicks(0); }, [] { return 0.0f; },
                              [](const cScene*) { return 0.0f; }};

// What the prop tells the zones, the texture manager and the renderer, in order.
class cRecordingServices : public cStaticPropServices {
public:
    void MoveTextureSet(int32_t handle, int32_t from, int32_t to) override {
        Log("move " + std::to_string(handle) + " " + std::to_string(from) + " " + std::to_string(to));
    }
    void RegisterTextureSet(int32_t handle, int32_t state) override {
        Log("register " + std::to_string(handle) + " " + std::to_string(state));
    }
    void UnregisterTextureSet(int32_t handle, int32_t state) override {
        Log("unregister " + std::to_string(handle) + " " + std::to_string(state));
    }
    bool GetLevelCameraPosition(COORD3& out) override {
        out = mCamera;
        return true;
    }
    void BindLights(const int32_t*, int32_t count) override { Log("lights " + std::to_string(count)); }
    void UnbindLights() override { Log("unbind"); }
    void PushTint(float r, float g, float b, float a) override {
        char text[64];
        snprintf(text, sizeof(text), "tint %.2f %.2f %.2f %.2f", r, g, b, a);
        Log(text);
    }
    void PopTint() override { Log("untint"); }
    void Submit(cTransModel&, const MATRIX44&, int32_t mode) override { Log("draw " + std::to_string(mode)); }
    void SubmitPose(cTransModel&, int32_t mode) override { Log("pose " + std::to_string(mode)); }
    void Log(const std::string& line) { mCalls.push_back(line); }
    std::vector<std::string> Take() {
        std::vector<std::string> calls;
        calls.swap(mCalls);
        return calls;
    }
    std::vector<std::string> mCalls;
    COORD3 mCamera{0.0f, 0.0f, 0.0f};
};

class StaticPropTest : public ::testing::Test {
protected:
    void SetUp() override {
        cAssertRecorder::Clear();
        SetStaticPropServices(&mServices);
        ASSERT_TRUE(mLevel.InitModelPools(mHeap.Index(), MODEL_ENTRIES, 4, UV_RECORDS, 4));
        cLevel::SetInstance(&mLevel);
        mRenderObject = std::make_unique<rendertesting::cNullRenderObject>();
        ASSERT_TRUE(mRenderObject->IsCreated());
        gWorldClock = SecondsToTicks(100.0f);
        SetPropClocks(&kTestClocks);
        OpenArchive();
    }
    void TearDown() override {
        mProps.clear();
        SetPropClocks(nullptr);
        cLevel::SetInstance(nullptr);
        mLevel.ShutdownModelPools();
        mRenderObject.reset();
        SetStaticPropServices(nullptr);
        cAssertRecorder::Clear();
    }
    void OpenArchive() {
        const std::string path = mFolder.File("zone.big");
        std::vector<std::string> names;
        for (int32_t i = 0; i < MODEL_ENTRIES; ++i) names.push_back("m" + std::to_string(i));
        ASSERT_TRUE(testsupport::WriteTestArchive(path, names));
        std::ifstream file(path, std::ios::binary);
        mImage.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
        mArchive = std::make_unique<cBigFile>(mImage.data(), mImage.size(), false);
    }
    cStaticProp& MakeProp() {
        mRecords.push_back(std::make_unique<tPropTransform>());
        mProps.push_back(std::make_unique<cStaticProp>(&mWorld.Scene(), mRecords.back().get()));
        return *mProps.back();
    }
    // A prop placed and loaded as a zone does it, with a model of that many meshes.
    cStaticProp& MakeReadyProp(int32_t meshes, uint32_t hideMask = 0) {
        cStaticProp& prop = MakeProp();
        cPropModelBuilder builder;
        for (int32_t i = 0; i < meshes; ++i) builder.Mesh(("mesh" + std::to_string(i)).c_str(), false);
        const std::string entry = "m" + std::to_string(mModels++);
        prop.mModelHandle = cSubmitRender::Instance().LoadModel(*mArchive, entry.c_str(), 0);
        if (cModel* model = cSubmitRender::Instance().GetModel(prop.mModelHandle)) *model = builder.Build();
        prop.mMeshHideMask = hideMask;
        prop.mTransform->mFlag2 |= cProp::FLAG2_MODEL_LOADED | cProp::FLAG2_TEXTURE_SET_LOADED |
                                   cProp::FLAG2_PHYSICS_CREATED | cStaticProp::FLAG2_QUEUED;
        EXPECT_TRUE(prop.Instantiate(0));
        return prop;
    }
    // The running record, set to a phase and a time in it.
    void SetPhase(cStaticProp& prop, int32_t phase, float time) {
        auto* record = const_cast<tCustomUVAnimationInfo*>(prop.GetCustomUVAnimInfo());
        ASSERT_NE(record, nullptr);
        record->mPhase = phase;
        record->mPhaseTime = time;
    }
    // The constant as the offsets' set pushed last gives it.
    static const float* Constant(const char* name) {
        const COORD4* value = rendertesting::LastPushedConstant(name);
        return value != nullptr ? &value->x : nullptr;
    }

    static constexpr int32_t UV_RECORDS = 2;
    static constexpr int32_t MODEL_ENTRIES = 8;
    std::unique_ptr<rendertesting::cNullRenderObject> mRenderObject;
    testsupport::cTempFolder mFolder;
    testsupport::cTestHeap mHeap{4u << 20, "Level"};
    cLevel mLevel;
    gametest::cGameWorld mWorld;
    cRecordingServices mServices;
    std::vector<char> mImage;
    std::unique_ptr<cBigFile> mArchive;
    int32_t mModels = 0;
    std::vector<std::unique_ptr<tPropTransform>> mRecords;
    std::vector<std::unique_ptr<cStaticProp>> mProps;
};

TEST_F(StaticPropTest, ConstructionResetsTheRecordForTheZone) {
    cStaticProp& prop = MakeProp();
    EXPECT_EQ(prop.AsStaticProp(), &prop);
    EXPECT_EQ(prop.mPropKind, cProp::KIND_STATIC);
    EXPECT_EQ(prop.mTransform->mFlag2 & (cStaticProp::FLAG2_AUDIO_BANK_DONE | cProp::FLAG2_ACTIVE),
              cStaticProp::FLAG2_AUDIO_BANK_DONE);
    EXPECT_EQ(prop.GetCustomUVAnimInfo(), nullptr);
    EXPECT_EQ(prop.mOpacity, 2.0f);
    // A reset gives a held record back to the pool.
    prop.StartCustomUVAnimation(0);
    EXPECT_EQ(mLevel.GetCustomUVAnimInfoPool().GetCurrent(), 1);
    prop.mTransform->mFlag2 |= cProp::FLAG2_ACTIVE;
    prop.Reset();
    EXPECT_EQ(prop.GetCustomUVAnimInfo(), nullptr);
    EXPECT_EQ(mLevel.GetCustomUVAnimInfoPool().GetCurrent(), 0);
    EXPECT_EQ(prop.mTransform->mFlag2 & cProp::FLAG2_ACTIVE, 0u);
}

struct tPhaseCase {
    int32_t mKind, mPhase;
    float mTime, mSeconds;
    int32_t mExpectedPhase;
    float mExpectedTime;
};

TEST_F(StaticPropTest, AnimationAdvancesThroughItsKindsPhasesAtMostAHundredStepsACall) {
    const tPhaseCase cases[] = {
        {0, 0, 0.0f, 13.0f, 1, 1.0f},       // past the first 12 s phase
        {0, 1, 2.0f, 0.5f, 1, 2.5f},        // inside the 3 s phase
        {0, 3, 3.0f, 0.5f, 0, 0.0f},        // the last phase wraps to the first
        {0, 0, 0.0f, 22.5f, 0, 0.0f},       // one whole cycle: 12 + 3 + 4 + 3.5
        {1, 0, 0.0f, 4.5f, 1, 0.5f},        // 4 s phases
        {1, 2, 0.0f, 4000.0f, 2, 3600.0f},  // a hundred steps of 4 s, whatever is left stays
        {2, 1, 1.0f, 100.0f, 1, 1.0f},      // kind 2 does not animate
    };
    for (const tPhaseCase& c : cases) {
        cStaticProp& prop = MakeProp();
        ASSERT_GE(prop.StartCustomUVAnimation(c.mKind), 0.0f);
        SetPhase(prop, c.mPhase, c.mTime);
        prop.AdvanceCustomUVAnimation(c.mSeconds);
        EXPECT_EQ(prop.GetCustomUVAnimInfo()->mPhase, c.mExpectedPhase) << c.mKind << " " << c.mSeconds;
        EXPECT_NEAR(prop.GetCustomUVAnimInfo()->mPhaseTime, c.mExpectedTime, 1e-3f) << c.mKind << " " << c.mSeconds;
        prop.Deinstantiate(nullptr, 0, 0);
    }
}

struct tOffsetCase {
    int32_t mKind, mPhase;
    float mTime, mU, mV;
};

TEST_F(StaticPropTest, OffsetsFollowTheKindAndPhaseAndGoToTheShaderConstants) {
    const tOffsetCase cases[] = {
        {1, 2, 0.25f, 0.625f, 0.0f},  // (2 + 0.5) x 0.25
        {1, 3, 2.0f, 1.0f, 0.0f},     // a frame slides in over half a second, no farther
        {0, 0, 2.0f, 0.25f, 0.0f},    // scrolling
        {0, 1, 0.7f, 0.0f, 0.5f},     // flipping by half-seconds
        {0, 2, 1.0f, 0.0f, 0.375f},   // 0.5 - 1 x 0.125
        {0, 3, 1.7f, 0.0f, 1.5f},     // floor(3.4) x 0.5
    };
    for (const tOffsetCase& c : cases) {
        cStaticProp& prop = MakeProp();
        ASSERT_GE(prop.StartCustomUVAnimation(c.mKind), 0.0f);
        SetPhase(prop, c.mPhase, c.mTime);
        float u = -1.0f, v = -1.0f;
        ASSERT_TRUE(prop.GetCustomUVOffsets(u, v));
        EXPECT_FLOAT_EQ(u, c.mU) << c.mKind << " " << c.mPhase;
        EXPECT_FLOAT_EQ(v, c.mV) << c.mKind << " " << c.mPhase;
        prop.ApplyCustomUVOffsets();
        for (const char* name : {"gUVOffset01", "gUVOffset23"}) {
            ASSERT_NE(Constant(name), nullptr);
            EXPECT_FLOAT_EQ(Constant(name)[0], c.mU);
            EXPECT_FLOAT_EQ(Constant(name)[1], c.mV);
        }
        ASSERT_NE(Constant("gUVOffset45"), nullptr);
        EXPECT_EQ(Constant("gUVOffset45")[0], 0.0f);
        EXPECT_EQ(Constant("gUVOffset45")[1], 0.0f);
        prop.Deinstantiate(nullptr, 0, 0);
    }
    cStaticProp& still = MakeProp();
    still.StartCustomUVAnimation(2);
    float u, v;
    EXPECT_FALSE(still.GetCustomUVOffsets(u, v));
}

TEST_F(StaticPropTest, StartTakesItsTimeFromRandomStreamTwoAndRefusesASecondStart) {
    SeedRand(2, 12345);
    const uint32_t r = Rand(2);
    SeedRand(2, 12345);
    cStaticProp& prop = MakeProp();
    EXPECT_FLOAT_EQ(prop.StartCustomUVAnimation(1), static_cast<float>(r) / 10000.0f);
    const tCustomUVAnimationInfo* record = prop.GetCustomUVAnimInfo();
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->mKind, 1);
    EXPECT_EQ(record->mPhase, 0);
    EXPECT_FLOAT_EQ(record->mPhaseTime, static_cast<float>(r % 10000u) * 0.01f);
    // A second start is the caller's fault: asserted, and the first record is kept, not leaked.
    EXPECT_EQ(prop.StartCustomUVAnimation(0), -1.0f);
    EXPECT_TRUE(cAssertRecorder::Saw("NULL == mCustomUVAnimInfo"));
    EXPECT_EQ(prop.GetCustomUVAnimInfo(), record);
    EXPECT_EQ(record->mKind, 1);
    EXPECT_EQ(mLevel.GetCustomUVAnimInfoPool().GetCurrent(), 1);
    // Leaving the world gives the record back.
    prop.Deinstantiate(nullptr, 0, 0);
    EXPECT_EQ(prop.GetCustomUVAnimInfo(), nullptr);
    EXPECT_EQ(mLevel.GetCustomUVAnimInfoPool().GetCurrent(), 0);
}

TEST_F(StaticPropTest, AnEmptyPoolStartsNoAnimation) {
    for (int32_t i = 0; i < UV_RECORDS; ++i) EXPECT_GE(MakeProp().StartCustomUVAnimation(0), 0.0f);
    cAssertRecorder::Clear();
    cStaticProp& prop = MakeProp();
    EXPECT_EQ(prop.StartCustomUVAnimation(0), -1.0f);
    EXPECT_EQ(prop.GetCustomUVAnimInfo(), nullptr);
    prop.AdvanceCustomUVAnimation(1.0f);
    prop.ApplyCustomUVOffsets();
    EXPECT_EQ(Constant("gUVOffset01"), nullptr);
    cAssertRecorder::Clear();
}

TEST_F(StaticPropTest, InstantiationHidesOnlyMeshesTheModelHas) {
    // The zone file's mask may name meshes past the model's three.
    cStaticProp& prop = MakeReadyProp(3, 0xFFFFFFF5u);
    ASSERT_NE(prop.mModelInstance, nullptr);
    EXPECT_EQ(prop.mModelInstance->mHiddenMeshes, 0x5u);
    EXPECT_TRUE(prop.mModelInstance->mStaticInstance);
    EXPECT_EQ(prop.mTransform->mFlag2 & cStaticProp::FLAG2_QUEUED, 0u);
    EXPECT_EQ(MakeReadyProp(2, 0).mModelInstance->mHiddenMeshes, 0u);
}

TEST_F(StaticPropTest, TextureSetsMoveWithTheStateInTheTextureManager) {
    cStaticProp& prop = MakeProp();
    prop.mTextureSetHandle = 7;
    EXPECT_FALSE(prop.SetState(0));
    EXPECT_TRUE(prop.SetState(3));
    EXPECT_EQ(prop.mState, 3);
    prop.OnTextureSetAttached(9, 0);
    prop.OnTextureSetDetached(9, 0);
    EXPECT_EQ(mServices.Take(), (std::vector<std::string>{"move 7 0 3", "register 9 3", "unregister 9 3"}));
}

TEST_F(StaticPropTest, TickDropsThePendingStateAfterTheFadeInAndTheFadeOutBitOnceItRunsDown) {
    cStaticProp& prop = MakeReadyProp(1);
    mServices.Take();
    mServices.mCamera = COORD3(3.0f, 4.0f, 0.0f);
    // The fade-in has 0.5 s to run: the pending state waits for it.
    prop.mFadeStartTicks = gWorldClock;
    prop.mPendingZoneState = -2;
    prop.Tick(0.1f, 5, 6);
    EXPECT_TRUE(mServices.Take().empty());
    EXPECT_EQ(prop.mPendingZoneState, -2);
    EXPECT_FLOAT_EQ(prop.mCameraDistance, 5.0f);
    gWorldClock += SecondsToTicks(0.5f);
    prop.Tick(0.1f, 5, 6);
    EXPECT_EQ(prop.mPendingZoneState, -1);
    prop.mTransform->mFlag |= cStaticProp::FLAG_FADING_OUT;
    prop.Tick(0.1f, 5, 6);
    EXPECT_EQ(prop.mTransform->mFlag & cStaticProp::FLAG_FADING_OUT, 0u);
    EXPECT_TRUE(mServices.Take().empty());
}

TEST_F(StaticPropTest, TheFlagTimerClearsItsBitWhenItRunsOutEvenBeforeTheZoneIsLoaded) {
    cStaticProp& prop = MakeProp();
    prop.mTransform->mFlag |= cStaticProp::FLAG_TIMER_RUNNING;
    prop.mFlagTimer = 0.25f;
    prop.Tick(0.2f, 0, 0);
    EXPECT_NE(prop.mTransform->mFlag & cStaticProp::FLAG_TIMER_RUNNING, 0u);
    prop.Tick(0.2f, 0, 0);
    EXPECT_EQ(prop.mTransform->mFlag & cStaticProp::FLAG_TIMER_RUNNING, 0u);
    EXPECT_EQ(prop.mFlagTimer, 0.0f);
}

struct tOpacityCase {
    float mOpacity;
    std::vector<std::string> mCalls;
};

TEST_F(StaticPropTest, OpacityChoosesTheDrawOpaqueTintedOrNone) {
    const tOpacityCase cases[] = {
        {2.0f, {"lights 0", "draw 2", "unbind"}},
        {1.0f, {"lights 0", "draw 2", "unbind"}},
        {0.5f, {"lights 0", "tint 1.00 1.00 1.00 0.50", "draw 3", "untint", "unbind"}},
        {0.0f, {"lights 0", "unbind"}},
    };
    for (const tOpacityCase& c : cases) {
        cStaticProp& prop = MakeReadyProp(1);
        prop.mFadeStartTicks = 0;  // faded in long ago
        prop.mOpacity = c.mOpacity;
        mServices.Take();
        prop.Render(&mWorld.Scene());
        EXPECT_EQ(mServices.Take(), c.mCalls) << c.mOpacity;
    }
    // A prop still fading in draws translucent; one with node animations draws its pose.
    cStaticProp& fading = MakeReadyProp(1);
    fading.mFadeStartTicks = gWorldClock;
    mServices.Take();
    fading.Render(&mWorld.Scene());
    EXPECT_EQ(mServices.Take(), (std::vector<std::string>{"lights 0", "draw 3", "unbind"}));
    cStaticProp& posed = MakeReadyProp(1);
    posed.mFadeStartTicks = 0;
    posed.mTransform->mFlag |= cProp::FLAG_NODE_ANIMATED;
    mServices.Take();
    posed.Render(&mWorld.Scene());
    EXPECT_EQ(mServices.Take(), (std::vector<std::string>{"lights 0", "pose 2", "unbind"}));
}

// With the game's clocks a prop fades in over the game's steps, as the main viewport counts them, never
// over the time the frames took: a frame drawn at a fixed step must show the same props drawn the same way.
TEST_F(StaticPropTest, WithTheGameClocksTheFadeInFollowsTheMainViewportsClock) {
    SetPropClocks(nullptr);
    cRenderView* main = mWorld.Game().GetViewport(cGame::MAIN_VIEWPORT);
    ASSERT_NE(main, nullptr);
    main->mClocks[0] = SecondsToTicks(10.0f);
    cStaticProp& prop = MakeReadyProp(1);
    struct tStepCase {
        float mSeconds;  // since the prop was made, on the main viewport's clock
        float mFadeIn;
        const char* mDraw;
    };
    const tStepCase cases[] = {{0.0f, 0.0f, "draw 3"}, {0.25f, 0.5f, "draw 3"}, {0.5f, 1.0f, "draw 2"}};
    for (const tStepCase& c : cases) {
        main->mClocks[0] = SecondsToTicks(10.0f + c.mSeconds);
        EXPECT_NEAR(prop.GetFadeInFactor(), c.mFadeIn, 1e-3f) << c.mSeconds;
        mServices.Take();
        prop.Render(&mWorld.Scene());
        EXPECT_EQ(mServices.Take(), (std::vector<std::string>{"lights 0", c.mDraw, "unbind"})) << c.mSeconds;
    }
}

TEST_F(StaticPropTest, RenderSetsTheOffsetsForTheDrawAndResetsThemAfter) {
    cStaticProp& prop = MakeReadyProp(1);
    prop.mFadeStartTicks = 0;
    ASSERT_GE(prop.StartCustomUVAnimation(1), 0.0f);
    SetPhase(prop, 2, 0.25f);
    const cShaderConstantSetStack& stack = *cSubmitRender::Instance().GetShaderConstantSetStack();
    const int32_t nodes = stack.GetNodeCount();
    prop.Render(&mWorld.Scene());
    // One set pushed for the draw, (2 + 0.5) x 0.25 in both leading pairs, popped after it and already
    // queued for release.
    EXPECT_EQ(stack.GetNodeCount(), nodes + 1);
    EXPECT_EQ(stack.GetDepth(), 0);
    EXPECT_EQ(stack.GetReleaseCount(), 1);
    EXPECT_FLOAT_EQ(Constant("gUVOffset01")[0], 0.625f);
    EXPECT_FLOAT_EQ(Constant("gUVOffset23")[0], 0.625f);
    EXPECT_EQ(Constant("gUVOffset01")[2], 0.0f);
    // Not ready: nothing at all.
    cStaticProp& unready = MakeProp();
    mServices.Take();
    unready.Render(&mWorld.Scene());
    EXPECT_TRUE(mServices.Take().empty());
}

// A zone's instance that draws on its own gets a static prop on its first draw, placed by its record and
// drawing its resident model through the services; it fades in once, keeps its prop while it stays and
// gives it up with its instance or its zone.
TEST_F(StaticPropTest, AZoneInstanceDrawsThroughItsOwnPropUntilItOrItsZoneGoes) {
    cPropModelBuilder builder;
    builder.Mesh("mesh0", false);
    const int32_t model = cSubmitRender::Instance().LoadModel(*mArchive, "m7", 0);
    ASSERT_NE(cSubmitRender::Instance().GetModel(model), nullptr);
    *cSubmitRender::Instance().GetModel(model) = builder.Build();
    tModelInstanceRecord record{};
    record.mPosition[0] = 4.0f;
    record.mRotation[3] = 1.0f;
    tZonePropState state;
    state.mModel = model;
    cZoneStaticProps props;
    mServices.Take();
    ASSERT_TRUE(props.Draw(&mWorld.Scene(), 2, 5, record, state));
    EXPECT_EQ(mServices.Take(), (std::vector<std::string>{"lights 0", "draw 3", "unbind"}));
    gWorldClock += SecondsToTicks(1.0f);
    ASSERT_TRUE(props.Draw(&mWorld.Scene(), 2, 5, record, state));
    EXPECT_EQ(mServices.Take(), (std::vector<std::string>{"lights 0", "draw 2", "unbind"}));
    EXPECT_EQ(props.GetCount(), 1);
    ASSERT_TRUE(props.Draw(&mWorld.Scene(), 2, 6, record, state));
    ASSERT_TRUE(props.Draw(&mWorld.Scene(), 3, 5, record, state));
    EXPECT_EQ(props.GetCount(), 3);
    props.Remove(2, 5);
    EXPECT_EQ(props.GetCount(), 2);
    props.RemoveZone(2);
    EXPECT_EQ(props.GetCount(), 1);
    props.RemoveAll();
    EXPECT_EQ(props.GetCount(), 0);
}

// An event may name a zone instance before it has drawn: its prop is made then, draws nothing until
// its draw, is the one its draw uses, and tells the zone and instance it stands for.
TEST_F(StaticPropTest, AZoneInstancesPropIsMadeBeforeItsFirstDrawAndKnowsItsInstance) {
    cPropModelBuilder builder;
    builder.Mesh("mesh0", false);
    const int32_t model = cSubmitRender::Instance().LoadModel(*mArchive, "m7", 0);
    ASSERT_NE(cSubmitRender::Instance().GetModel(model), nullptr);
    *cSubmitRender::Instance().GetModel(model) = builder.Build();
    tModelInstanceRecord record{};
    record.mPosition[2] = -3.0f;
    record.mRotation[3] = 1.0f;
    tZonePropState state;
    state.mModel = model;
    cZoneStaticProps props;
    mServices.Take();
    cStaticProp* prop = props.Obtain(&mWorld.Scene(), 1, 4, record, state);
    ASSERT_NE(prop, nullptr);
    EXPECT_TRUE(mServices.Take().empty()) << "made, not drawn";
    EXPECT_FLOAT_EQ(prop->mTransform->mPosition.z, -3.0f);
    EXPECT_EQ(props.Obtain(&mWorld.Scene(), 1, 4, record, state), prop);
    ASSERT_TRUE(props.Draw(&mWorld.Scene(), 1, 4, record, state));
    EXPECT_EQ(props.GetCount(), 1);
    int32_t zone = -1, instance = -1;
    ASSERT_TRUE(props.Locate(prop, &zone, &instance));
    EXPECT_EQ(zone, 1);
    EXPECT_EQ(instance, 4);
    cStaticProp& stranger = MakeProp();
    EXPECT_FALSE(props.Locate(&stranger, &zone, &instance));
    EXPECT_FALSE(props.Locate(nullptr, &zone, &instance));
    props.Remove(1, 4);
    EXPECT_FALSE(props.Locate(prop, &zone, &instance));
}

// A zone's frame steps its own props only: a running flag timer counts down there and nowhere else.
TEST_F(StaticPropTest, AZonesFrameStepsTheStaticPropsOfThatZone) {
    tModelInstanceRecord record{};
    record.mRotation[3] = 1.0f;
    const tZonePropState state;
    cZoneStaticProps props;
    cStaticProp* mine[] = {props.Obtain(&mWorld.Scene(), 2, 0, record, state),
                           props.Obtain(&mWorld.Scene(), 2, 7, record, state)};
    cStaticProp* other = props.Obtain(&mWorld.Scene(), 3, 0, record, state);
    ASSERT_NE(other, nullptr);
    for (cStaticProp* prop : {mine[0], mine[1], other}) {
        ASSERT_NE(prop, nullptr);
        prop->mTransform->mFlag |= cStaticProp::FLAG_TIMER_RUNNING;
        prop->mFlagTimer = 1.0f;
    }
    props.TickZone(2, 0.25f);
    for (cStaticProp* prop : mine) EXPECT_FLOAT_EQ(prop->mFlagTimer, 0.75f);
    EXPECT_FLOAT_EQ(other->mFlagTimer, 1.0f);
    props.TickZone(2, 1.0f);
    EXPECT_EQ(mine[0]->mTransform->mFlag & cStaticProp::FLAG_TIMER_RUNNING, 0u) << "run out";
    props.RemoveAll();
}

constexpr int32_t NO_TEXTURE_SLOT = 0xFFFF;

// The textures a strip of the instance binds, in its command order.
std::vector<int32_t> StripTextures(const cModel& instance, int32_t strip) {
    std::vector<int32_t> textures;
    const tHWDrawInfo* info = instance.GetStripDrawInfo(strip);
    uint32_t at = info != nullptr ? info->mCommands : NO_COMMAND_REFERENCE;
    for (int32_t n = 0; n < 256; ++n) {
        const auto* word = static_cast<const uint32_t*>(ResolveCommandReference(at, 4));
        if (word == nullptr || CommandOpcode(*word) == CMD_RET || CommandOpcode(*word) == CMD_END) break;
        if (CommandOpcode(*word) == SET_TEXTURE) textures.push_back(static_cast<int32_t>(CommandSlotHandle(*word)));
        at += GetCommandLength(*word);
    }
    return textures;
}

// The prop's texture set gives its model instance's strips the textures its materials name.
TEST_F(StaticPropTest, TheModelInstanceDrawsWithTheTexturesOfThePropsSet) {
    cSubmitRender& render = cSubmitRender::Instance();
    renderdata::tBytes model, wood, other;
    ASSERT_TRUE(renderdata::MakeModelImage(renderdata::SampleLevelCrate("crate_diffuse"), &model));
    ASSERT_TRUE(renderdata::MakeTextureSetImage({renderdata::SampleWoodTexture("crate_diffuse")}, &wood));
    ASSERT_TRUE(renderdata::MakeTextureSetImage({renderdata::SampleWoodTexture("shelf_diffuse")}, &other));
    const int32_t handle = render.CreateModel(model.data(), static_cast<uint32_t>(model.size()), "crate.big", 0, 0);
    ASSERT_NE(render.GetModel(handle), nullptr);
    const int32_t woodSet = render.LoadTextureSet(wood.data(), wood.size(), "crate.tex", MAP_RENDER_MISC_TEX, 0,
                                                  cSubmitRender::TEXTURE_SET_KEEP_IMAGE);
    const int32_t otherSet = render.LoadTextureSet(other.data(), other.size(), "other.tex", MAP_RENDER_MISC_TEX, 0,
                                                   cSubmitRender::TEXTURE_SET_KEEP_IMAGE);
    ASSERT_GE(woodSet, 0);
    ASSERT_GE(otherSet, 0);
    const int32_t woodTexture = render.GetTextureSetTexture(woodSet, 0);
    ASSERT_GE(woodTexture, 0);

    // Given before the instance, as a zone loads its props: a set without the name leaves the missing
    // texture; given to the instance, the set's texture of that name replaces it.
    cStaticProp& prop = MakeProp();
    prop.mModelHandle = handle;
    prop.SetTextureSet(otherSet, 0);
    ASSERT_TRUE(prop.Instantiate(0));
    ASSERT_NE(prop.mModelInstance, nullptr);
    // This render object has no missing texture: the strip then binds the no-texture handle.
    const int32_t missing = render.GetMissingTexture() >= 0 ? render.GetMissingTexture() : NO_TEXTURE_SLOT;
    EXPECT_EQ(StripTextures(*prop.mModelInstance, 0), std::vector<int32_t>{missing});
    prop.SetTextureSet(woodSet, 0);
    EXPECT_EQ(StripTextures(*prop.mModelInstance, 0), std::vector<int32_t>{woodTexture});
    prop.Deinstantiate(&mWorld.Scene(), 0, 0);
}

// A prop made at run time takes its item's model and the texture set beside it, so that with its
// instance and body it reads as fully in the world (the four low bits of the second flag word), as the
// target finder and the attach rules ask. Without a set beside the model it lacks only that bit.
TEST_F(StaticPropTest, ADynamicPropTakesItsModelAndTextureSetAndReadsAsLoaded) {
    ASSERT_TRUE(renderdata::WriteModelFile(mFolder.File("crate.big"), renderdata::SampleLevelCrate("crate_diffuse")));
    ASSERT_TRUE(renderdata::WriteModelFile(mFolder.File("bare.big"), renderdata::SampleLevelCrate("crate_diffuse")));
    ASSERT_TRUE(renderdata::WriteTextureSet(mFolder.File("crate.tex"), {renderdata::SampleWoodTexture("crate_diffuse")}));
    // The bits the prop's own loads set; its body's bit is the physics kit's.
    constexpr uint32_t LOADED = cProp::FLAG2_MODEL_LOADED | cProp::FLAG2_TEXTURE_SET_LOADED | cProp::FLAG2_INSTANTIATED;
    // The files are read through the file system, as the game reads them.
    const bool ownFileSystem = GetAsyncFileSystem() == nullptr;
    if (ownFileSystem) {
        InitThreads();
        ASSERT_NE(CreateAsyncFileSystem(288), nullptr);
    }
    cGameObjectFactory::CreateInstance();
    {
        cEnvironmentManager manager(&mWorld.Scene());
        struct tCase {
            const char* mModel;
            uint32_t mLoaded;
        } const cases[] = {{"crate", LOADED}, {"bare", LOADED & ~cProp::FLAG2_TEXTURE_SET_LOADED}};
        for (const tCase& c : cases) {
            auto item = testsupport::MakeItem<cPhysicsItem>(c.mModel);
            item->mAssetFilename = cStringName(mFolder.File(c.mModel).c_str());
            tDynamicPropParams params;
            params.mItem = item.get();
            params.mInstanceId = 7;
            cDynamicProp* prop = manager.CreateDynamicProp(params);
            ASSERT_NE(prop, nullptr);
            EXPECT_NE(prop->mModelInstance, nullptr) << c.mModel;
            EXPECT_EQ(prop->mTransform->mFlag2 & LOADED, c.mLoaded) << c.mModel;
            manager.DestroyProp(prop->GetSlot());
        }
    }
    cGameObjectFactory::DestroyInstance();
    if (ownFileSystem) {
        DestroyAsyncFileSystem();
        ShutdownThreads();
    }
}

// The game's services tint a draw with the diffuse colour, pushed for it and popped after.
TEST_F(StaticPropTest, TheGameServicesPushTheTintForTheDrawAndPopIt) {
    cGameStaticPropServices services;
    const cShaderConstantSetStack& stack = *cSubmitRender::Instance().GetShaderConstantSetStack();
    services.PushTint(1.0f, 1.0f, 1.0f, 0.5f);
    EXPECT_EQ(stack.GetDepth(), 1);
    ASSERT_NE(Constant("gDiffuseColour"), nullptr);
    EXPECT_FLOAT_EQ(Constant("gDiffuseColour")[3], 0.5f);
    services.PopTint();
    services.PopTint();  // one pop too many takes nothing off
    EXPECT_EQ(stack.GetDepth(), 0);
}

// The game's draw of a static prop's instance into a bound pass (null device, one viewport, camera at the
// origin looking down +z over depths 1 to 101), and the sort nodes it leaves there.
class StaticPropDrawTest : public ::testing::Test {
protected:
    static constexpr int32_t TARGET = 2;
    struct tNode {
        uint32_t mOverride = 0;  // word A of the node's draw-state override, 0 for none
        uint32_t mSortKey = 0;
    };
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(rendertesting::CreateNullDisplayRender(640, 480, &mRender));
        mRender->InitRenderTarget(TARGET, 1, "scene");
        mRender->SetViewportInfo(TARGET, 0, 4, "scene");
        mRender->BeginFrame(0.0f);
        mFrustum.mNear = 1.0f;
        mFrustum.mFar = 101.0f;
        ASSERT_TRUE(mRender->SetRenderPass(TARGET, 0, 0, 0, 0, 0, nullptr, &mFrustum));
        mRender->SetCameraProjectionMatrix(MATRIX44{});
        InitRenderLibraryPools();
    }
    void TearDown() override {
        mInstance.reset();
        mModel = cModel{};
        ShutdownRenderLibraryPools();
        DestroyRenderObject();
        cSubmitRender::Instance().Clear();
        window::SelectDriver(window::eDriver::Automatic);
        for (const std::string& assertion : cAssertRecorder::Take()) ADD_FAILURE() << assertion;
    }
    cModel& Load(const renderdata::tModelFile& file) {
        mInstance.reset();
        mModel = cModel{};
        EXPECT_TRUE(renderdata::MakeModelImage(file, &mImage));
        EXPECT_TRUE(mOuter.SetBuffer("test.big", mImage.data(), mImage.size(), false, false));
        testing::internal::CaptureStdout();
        EXPECT_TRUE(
            LoadModelResource(mModel, mOuter, MAP_RENDER, nullptr, 0, nullptr, modelarchive::LOAD_CALLER_KEEPS_MEMORY));
        testing::internal::GetCapturedStdout();
        mRender->BuildQueuedMaterials();
        mInstance.reset(mModel.CreateInstance(true));
        EXPECT_NE(mInstance, nullptr);
        return *mInstance;
    }
    // The nodes added to the pass since `first`, in order.
    std::vector<tNode> NodesSince(int32_t first) {
        std::vector<tNode> nodes;
        const cViewportInfo* record = mRender->GetViewportInfo(TARGET, 0);
        const int32_t count = mRender->GetDrawNodeCount();
        if (record == nullptr || record->mLastNode == nullptr || count == 0) return nodes;
        const tDrawNode* base = record->mLastNode - (count - 1);
        const uint32_t* words = mRender->GetCommandBuffer()->GetSubmitBuffer();
        for (int32_t i = first; i < count; ++i) {
            tNode node{0, DrawNodeSortKey(base[i])};
            for (uint32_t at = DrawNodeWordOffset(base[i]); CommandOpcode(words[at]) != CMD_REF_FAR;
                 at += GetCommandLength(words[at]))
                if (CommandOpcode(words[at]) == OVERRIDE_DRAW_STATE) node.mOverride = CommandArgument(words[at]);
            nodes.push_back(node);
        }
        return nodes;
    }

    cDrawRender* mRender = nullptr;
    cFrustum mFrustum;
    renderdata::tBytes mImage;
    cBigFile mOuter;
    cModel mModel;
    std::unique_ptr<cModel> mInstance;
};

constexpr uint32_t TRANSLUCENT_SORT_BIT = 0x8000000u;

// The glass case's base draws as the room's solids do and its glass reaches the pass in every sub-pass
// of its group, under one key that sorts it with the translucent draws; a translucent (fading) draw of a
// solid prop still draws its strips; the pose draw reaches the pass as the matrix draw does.
TEST_F(StaticPropDrawTest, EveryDrawModeReachesThePassWithEachSubPassItsModelHas) {
    renderdata::tModelFile glassCase;
    for (const renderdata::tSampleLevelModel& model : renderdata::SampleLevelModels())
        if (model.mName == "level_glasscase") glassCase = model.mModel;
    ASSERT_EQ(glassCase.mMeshes.size(), 2u);
    const renderdata::tModelFile crate = renderdata::SampleLevelCrate("crate_diffuse");
    struct tCase {
        const renderdata::tModelFile* mModel;
        int32_t mMode;
        bool mPose;
        std::vector<uint32_t> mOverrides;  // per node, in order; the first is the model's solid mesh
    };
    // The group's pairs: depth lay-down, colour where the depth is its own, the blend, the blend of the
    // other side.
    const std::vector<uint32_t> group = {0u, 0x990u, 0xF00Eu, 0x2F190u, 0x1F990u};
    const tCase cases[] = {
        {&glassCase, cStaticProp::DRAW_OPAQUE, false, group},  {&glassCase, cStaticProp::DRAW_OPAQUE, true, group},
        {&crate, cStaticProp::DRAW_OPAQUE, false, {0u}},       {&crate, cStaticProp::DRAW_TRANSLUCENT, false, {0u}},
        {&crate, cStaticProp::DRAW_TRANSLUCENT, true, {0u}},
    };
    cGameStaticPropServices services;
    const MATRIX44 placed = MATRIX44::MakeTranslation(COORD3{0.0f, 0.0f, 51.0f});
    for (const tCase& c : cases) {
        const std::string name = c.mModel->mMeshes[0].mName + " mode " + std::to_string(c.mMode) +
                                 (c.mPose ? " by pose" : " by matrix");
        cModel& instance = Load(*c.mModel);
        const int32_t first = mRender->GetDrawNodeCount();
        if (c.mPose) {
            instance.UpdatePose(placed, true);
            services.SubmitPose(instance, c.mMode);
        } else {
            services.Submit(instance, placed, c.mMode);
        }
        const std::vector<tNode> nodes = NodesSince(first);
        ASSERT_EQ(nodes.size(), c.mOverrides.size()) << name;
        EXPECT_EQ(nodes[0].mSortKey, 0u) << name << ": the solid mesh keeps the solids' order";
        for (size_t i = 1; i < nodes.size(); ++i) {
            EXPECT_EQ(nodes[i].mOverride, c.mOverrides[i]) << name << " node " << i;
            EXPECT_NE(nodes[i].mSortKey & TRANSLUCENT_SORT_BIT, 0u) << name << " node " << i;
            EXPECT_EQ(nodes[i].mSortKey, nodes[1].mSortKey) << name << " node " << i;
        }
        EXPECT_EQ(nodes[0].mOverride, 0u) << name;
    }
}

}  // namespace
