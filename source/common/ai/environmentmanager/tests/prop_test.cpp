// The prop base: its records and flag words, the load order of model, texture set, instance and
// physics and the release order of Unload, physics objects and their names, keyed and node
// animation, effect slots, locators and fades.
#include "source/common/ai/environmentmanager/prop.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "library/physicslib/common/physicslib.h"
#include "library/renderlib/common/animationposer.h"
#include "library/renderlib/common/renderobject.h"
#include "library/renderlib/common/texturemanager.h"
#include "library/renderlib/common/texturesetmanager.h"
#include "library/renderlib/testing/rendertesting.h"
#include "library/systemlib/common/bigfile.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/testing/testsupport.h"
#include "platform/physics/physics.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/environmentmanager/tests/propmodelbuilder.h"
#include "source/common/ai/physics/physicsobjectfactory.h"
#include "source/common/ai/physics/shapefactory.h"
#include "source/common/ai/physics/worldcollisionlistener.h"
#include "source/common/ai/physics/worldphysics.h"
#include "source/common/ai/zonemanager/zonemanager.h"
#include "source/common/assets/assetmanagers.h"
#include "source/common/core/tests/gametestworld.h"
#include "tools/renderdata/renderdata.h"

namespace {

using gametest::cGameWorld;
using testsupport::cAssertRecorder;
using testsupport::cPropModelBuilder;

// Creates no members at all, so an AI manager can be built for its effect calls alone.
class cNoMembers : public cAIMemberFactory {
public:
    cAIInterface* Create(eAIMember, int32_t, cScene*, cAIInterface* const*) override { return nullptr; }
    void Destroy(eAIMember, cAIInterface*) override {}
};

// The AI manager's effect operations as the prop calls them.
class cRecordingEffects : public cAIManager {
public:
    cRecordingEffects(cScene* scene, cAIMemberFactory& members) : cAIManager(scene, members) {}
    void StopEffect(int32_t handle) override { mStopped.push_back(handle); }
    // The second argument is a point in time on the scene's clock, not a duration; the StopEffect
    // test relies on that.
    void SetEffectParam(int32_t handle, float endTime) override {
        mEndHandles.push_back(handle);
        mEndTimes.push_back(endTime);
    }
    void SetEffectTransform(int32_t handle, const QUAT&, const COORD3& position) override {
        mMoved.push_back(handle);
        mMovedTo.push_back(position);
    }
    // Knows one name, answered with 7; any other gets 0. The last name asked for is kept, so a
    // test can see which text the prop passed on.
    int32_t FindEffectId(const char* name) override {
        mLookedUp = name;
        return mLookedUp == "fx_spark" ? 7 : 0;
    }
    std::vector<int32_t> mStopped, mEndHandles, mMoved;
    std::vector<float> mEndTimes;
    std::vector<COORD3> mMovedTo;
    std::string mLookedUp;
};

// A prop of either kind, with an optional external transform buffer.
class cTestProp : public cProp {
public:
    // The transform record is passed in and not owned: the fixture keeps it alive for as long as
    // the prop.
    cTestProp(cScene* scene, int32_t kind, tPropTransform* record) : cProp(scene, kind, record) {}
    // The kind given at construction decides both casts and IsDynamic, so one class serves as
    // either sort of prop.
    cProp* AsStaticProp() override { return mPropKind == KIND_STATIC ? this : nullptr; }
    cProp* AsDynamicProp() override { return mPropKind == KIND_DYNAMIC ? this : nullptr; }
    bool IsDynamic() const override { return mPropKind == KIND_DYNAMIC; }
    // An empty buffer answers null, meaning that the prop offers no transforms of its own; a test
    // that wants one resizes mBuffer before Instantiate.
    MATRIX44* GetRenderTransformBuffer() override { return mBuffer.empty() ? nullptr : mBuffer.data(); }
    int32_t GetRenderTransformCount() const override { return static_cast<int32_t>(mBuffer.size()); }
    void OnTextureSetDetached(int32_t handle, uint32_t) override { mDetached.push_back(handle); }
    std::vector<MATRIX44> mBuffer;
    std::vector<int32_t> mDetached;
};

// The clock functions below capture nothing and read these globals, so a test moves time simply by
// assigning to them.
tTicks gWorldClock = 0;
float gViewportSeconds = 0.0f;
float gHours = 0.0f;
const tPropClocks kTestClocks{[] { return gWorldClock; }, [] { return tTicks(0); }, [] { return gViewportSeconds; },
                              [](const cScene*) { return gHours; }};

class PropTest : public ::testing::Test {
protected:
    rendertesting::cNullRenderObject mRenderObject;  // the texture set table
    void SetUp() override {
        // The physics library must be up before the world, whose scene creates bodies in it.
        // ASSERT stops the set-up here, as nothing below works without it.
        ASSERT_TRUE(CreateLibPhysics(0x1100000));
        ASSERT_TRUE(gLibPhysics->Setup(false));
        mWorld = std::make_unique<cGameWorld>();
        // The actors' own bodies (their eject bodies) are live before any prop is.
        mBaseline = Factory().GetLiveCount();
        // The test props stand in for dynamic props without being the game's: the game's contact
        // answers, which read every dynamic prop's body as a cDynamicProp's, stay out of their world.
        Scene().GetWorldPhysics()->mCollisionListener->SetServices(nullptr);
        mEffects = std::make_unique<cRecordingEffects>(&Scene(), mNoMembers);
        Scene().SetAIManagerOverride(mEffects.get());
        ASSERT_TRUE(mLevel.InitModelPools(mHeap.Index()));
        cLevel::SetInstance(&mLevel);
        // This is one instance for the whole process: calls and deferred releases left from an
        // earlier test would otherwise be found by Released and counted as this test's.
        cSubmitRender::Instance().Clear();
        // The clock starts away from zero, so a time stamp that was never set would differ from
        // one taken now.
        gWorldClock = SecondsToTicks(100.0f);
        gViewportSeconds = 0.0f;
        gHours = 0.0f;
        SetPropClocks(&kTestClocks);
        OpenArchive();
        mBox = physics::CreateBoxShape({0.5f, 0.5f, 0.5f});
        // All 70 entries share one box but have their own reference counts, so the counts can be
        // checked for each entry.
        for (tCollisionShape& shape : mShapes) shape.mShape = mBox;
        // Cleared last, so that nothing recorded during set-up is taken for a result of the test.
        cAssertRecorder::Clear();
        cZoneManager::ClearLoadLogNames();
    }
    void TearDown() override {
        // The props go first, while the records, scene, level and physics they point to still
        // exist.
        mProps.clear();
        SetPropClocks(nullptr);
        Scene().SetAIManagerOverride(nullptr);
        // The override was taken off the scene just before, so the scene never points at a
        // destroyed manager.
        mEffects.reset();
        cLevel::SetInstance(nullptr);
        mLevel.ShutdownModelPools();
        mWorld.reset();
        cSubmitRender::Instance().Clear();
        // The box goes after the world, whose bodies use it, and before the library that it
        // belongs to.
        physics::DestroyShape(mBox);
        DestroyLibPhysics();
        ResetPhysicsObjectIds();
        cAssertRecorder::Clear();
        cZoneManager::ClearLoadLogNames();
    }
    cScene& Scene() { return mWorld->Scene(); }
    cPhysicsObjectFactory& Factory() { return *Scene().GetWorldPhysics()->GetObjectFactory(); }

    // A model resource of the builder's model, as the environment manager loads one.
    int32_t LoadModel(const cPropModelBuilder& builder) {
        // Each call takes the next entry, so no two models share a name. The archive has
        // ARCHIVE_ENTRIES of them, which limits the number of models in one test.
        const std::string entry = "m" + std::to_string(mModels++);
        const int32_t handle = cSubmitRender::Instance().LoadModel(*mArchive, entry.c_str(), 0);
        EXPECT_GE(handle, 0) << entry;
        // The archive entry only serves to get a valid handle; the loaded content is then replaced
        // by the model the builder describes.
        if (cModel* model = cSubmitRender::Instance().GetModel(handle)) *model = builder.Build();
        return handle;
    }
    // An empty set of its own name in the render object's set table.
    int32_t LoadTextureSet() {
        // LoadTexture draws on the same counter, so a set and a texture made in one test never
        // have the same name.
        const std::string entry = "t" + std::to_string(mTextureSets++);
        return cSubmitRender::Instance().GetTextureSetManager()->AllocateTextureSet(entry.c_str(), 0);
    }
    // A small .qzt image of its own name as a texture of the texture manager.
    int32_t LoadTexture() {
        const std::string name = "t" + std::to_string(mTextureSets++);
        const std::vector<uint8_t> image = renderdata::QztBytes(
            renderdata::MakeTexture(renderdata::QZT_A8R8G8B8, 4, 4, renderdata::SolidPixels(4, 4, 0xFF808080u)));
        return cSubmitRender::Instance().CreateTextureFromFile(image.data(), image.size(), name.c_str(), MAP_RENDER, 0,
                                                               0);
    }
    // The resources' archive: entries m0, m1 ... and t0, t1 ...
    void OpenArchive() {
        std::vector<std::string> names;
        for (int32_t i = 0; i < ARCHIVE_ENTRIES; ++i) {
            names.push_back("m" + std::to_string(i));
            names.push_back("t" + std::to_string(i));
        }
        const std::string path = mFolder.File("props.big");
        ASSERT_TRUE(testsupport::WriteTestArchive(path, names));
        // Binary mode matters: a text-mode read could alter bytes and shift the archive's contents
        // on some platforms.
        std::ifstream file(path, std::ios::binary);
        // The bytes are kept in a member declared before mArchive, so they outlive the archive
        // that was given a pointer to them.
        mImage.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
        mArchive = std::make_unique<cBigFile>(mImage.data(), mImage.size(), false);
    }
    cTestProp& MakeProp(int32_t kind, const cPropModelBuilder& builder, const char* name = "crate") {
        mRecords.push_back(std::make_unique<tDynamicPropTransform>());
        // Props and records are held by pointer, so the reference returned stays good when a later
        // MakeProp makes the vectors grow.
        mProps.push_back(std::make_unique<cTestProp>(&Scene(), kind, mRecords.back().get()));
        cTestProp& prop = *mProps.back();
        prop.SetName(name);
        prop.mModelHandle = LoadModel(builder);
        // LoadModel bypasses the prop, so the flag that says its model is loaded has to be set by
        // hand.
        prop.mTransform->mFlag2 |= cProp::FLAG2_MODEL_LOADED;
        return prop;
    }
    // A collision definition of the first count shapes.
    const tCollisionDefinition* Definition(int32_t count) {
        // The definition refers to mShapes instead of copying it, so definitions overlap: shape 0
        // is part of every one and its reference count adds up over the props using it.
        mDefinitions.push_back(std::make_unique<tCollisionDefinition>(tCollisionDefinition{mShapes, count}));
        return mDefinitions.back().get();
    }
    bool Released(eSubmitCall call, int32_t handle) const {
        const cSubmitRender& render = cSubmitRender::Instance();
        // A release is recorded with its handle in mBuffer. Both the kind of call and the handle
        // must match, as a model and a texture set may have equal handles.
        for (int32_t i = 0; i < render.GetCallCount(); ++i)
            if (render.GetCall(i)->mCall == call && render.GetCall(i)->mBuffer == static_cast<uint32_t>(handle))
                return true;
        return false;
    }

    testsupport::cTempFolder mFolder;
    testsupport::cTestHeap mHeap{8u << 20, "Level"};
    cLevel mLevel;
    std::unique_ptr<cGameWorld> mWorld;
    // Bodies that were alive before any prop; tests compare with this number, not with zero, to
    // find leaked or missing bodies.
    int32_t mBaseline = 0;
    cNoMembers mNoMembers;
    std::unique_ptr<cRecordingEffects> mEffects;
    physics::cShape* mBox = nullptr;
    // 70 entries, so that a definition can go past the limit of 64 objects for one prop.
    tCollisionShape mShapes[70];
    std::vector<std::unique_ptr<tCollisionDefinition>> mDefinitions;
    std::vector<std::unique_ptr<tDynamicPropTransform>> mRecords;
    std::vector<std::unique_ptr<cTestProp>> mProps;
    cPropModelBuilder mPlain;
    static constexpr int32_t ARCHIVE_ENTRIES = 16;
    std::vector<char> mImage;
    std::unique_ptr<cBigFile> mArchive;
    int32_t mModels = 0;
    int32_t mTextureSets = 0;
};

TEST(PropRecords, InstanceRecordsStartAndResetAtTheirInitialValues) {
    const tPropTransform base;
    EXPECT_EQ(base.mPosition, COORD3(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(base.mRotation, QUAT(0.0f, 0.0f, 0.0f, 1.0f));
    for (int32_t id : base.mIds) EXPECT_EQ(id, -1);
    EXPECT_EQ(base.mInstanceId, -1);
    EXPECT_EQ(base.mFlag | base.mFlag2, 0u);

    tDynamicPropTransform record;
    EXPECT_EQ(record.mBoundingRadius, 0.2f);
    EXPECT_EQ(record.mStreamingRadius, -1.0f);
    EXPECT_EQ(record.mFlag3, 4u);
    record.mBoundingRadius = 3.0f;
    record.mStreamingRadius = 40.0f;
    // 0x21 lacks the initial bit 4. Reset must therefore replace the word: only setting the bit
    // would give 0x25, not 4.
    record.mFlag3 = 0x21;
    record.mFlag2 = 0xF;
    record.mInstanceId = 12;
    record.mIds[2] = 5;
    EXPECT_EQ(record.Reset(), -1);
    EXPECT_EQ(record.mBoundingRadius, 0.2f);
    EXPECT_EQ(record.mStreamingRadius, -1.0f);
    EXPECT_EQ(record.mFlag3, 4u);
    EXPECT_EQ(record.mFlag2, 0u);
    EXPECT_EQ(record.mInstanceId, -1);
    EXPECT_EQ(record.mIds[2], -1);
}

TEST(PropRecords, LocatorTypesAreNamedByTheirNumbers) {
    EXPECT_STREQ(GetLocatorTypeName(0), "LOCATORTYPE_INVALID");
    EXPECT_STREQ(GetLocatorTypeName(16), "LOCATORTYPE_PARTICLE_EFFECT_POSITION");
    EXPECT_STREQ(GetLocatorTypeName(43), "LOCATORTYPE_COLLISION_DETECTION_END");
    // 43 is the last named type. One past it answers null, not a text, so a caller has to check
    // before printing it.
    EXPECT_EQ(GetLocatorTypeName(44), nullptr);
    EXPECT_EQ(GetLocatorTypeFromName("LOCATORTYPE_DOOR_HANDLE"), 37);
    EXPECT_EQ(GetLocatorTypeFromName(""), 0);
    EXPECT_EQ(GetLocatorTypeFromName("LOCATORTYPE_INVALID"), 0);
}

TEST_F(PropTest, ConstructionClearsActiveAndSetsTheInitialFields) {
    tPropTransform record;
    // Two bits go in and only the hidden one comes out: the constructor clears the active bit and
    // leaves the rest of the caller's record alone.
    record.mFlag2 = cProp::FLAG2_ACTIVE | cProp::FLAG2_HIDDEN;
    cTestProp prop(&Scene(), cProp::KIND_STATIC, &record);
    EXPECT_EQ(record.mFlag2, cProp::FLAG2_HIDDEN);
    for (int32_t handle : prop.mEffectHandles) EXPECT_EQ(handle, -1);
    EXPECT_EQ(prop.mFadeAlpha, 1.0f);
    EXPECT_EQ(prop.mOpacity, 2.0f);
    EXPECT_EQ(prop.mPendingZoneState, -1);
    EXPECT_EQ(prop.mPropKind, cProp::KIND_STATIC);
    EXPECT_EQ(prop.mScene, &Scene());
    // SetState reports whether the state changed. Asking for 0 answers false because a new prop is
    // already in state 0.
    EXPECT_FALSE(prop.SetState(0));
    EXPECT_TRUE(prop.SetState(3));
    EXPECT_FALSE(prop.SetState(3));
    EXPECT_EQ(prop.mState, 3);
    prop.Withdraw();
    EXPECT_EQ(record.mFlag2 & (cProp::FLAG2_ACTIVE | cProp::FLAG2_WITHDRAWN), cProp::FLAG2_WITHDRAWN);
}

TEST_F(PropTest, LoadsInOrderAndUnloadReleasesInReverseWithTheFrameDelays) {
    cTestProp& prop = MakeProp(cProp::KIND_DYNAMIC, mPlain);
    prop.mCollisionDef = Definition(1);
    const int32_t model = prop.mModelHandle;
    const int32_t set = LoadTextureSet();
    const int32_t texture = LoadTexture();
    prop.SetTexture(texture);
    prop.SetTextureSet(set, 0);
    // Both ready bits are set, one for the model and one for the texture set. IsReady needs more:
    // it stays false until the instance and the physics exist as well.
    EXPECT_EQ(prop.mTransform->mFlag2 & cProp::FLAG2_READY, 0x3u);
    ASSERT_TRUE(prop.Instantiate(-1));
    EXPECT_NE(prop.mTransform->mFlag & cProp::FLAG_INSTANCE_READY, 0u);
    EXPECT_EQ(prop.mModelInstance->mTextureSet, set);
    EXPECT_EQ(mLevel.GetTransModelPool().GetCurrent(), 1);
    EXPECT_FALSE(prop.IsReady());
    prop.CreatePhysics(&Scene(), nullptr, 0);
    EXPECT_TRUE(prop.IsReady());
    EXPECT_TRUE(prop.HasActivePhysics());

    // Not forced, yet the body is released, because the prop is dynamic. The handles are reset to
    // -1 at once, although the resources themselves are released later.
    prop.Unload(&Scene(), false, 0, 0);
    EXPECT_EQ(Factory().GetLiveCount(), mBaseline);
    EXPECT_EQ(prop.GetPhysicsObject(), nullptr);
    EXPECT_EQ(prop.mModelInstance, nullptr);
    EXPECT_EQ(mLevel.GetTransModelPool().GetCurrent(), 0);
    EXPECT_EQ(prop.mTransform->mFlag2 & cProp::FLAG2_READY, 0u);
    EXPECT_EQ(prop.mModelHandle, -1);
    EXPECT_EQ(prop.mTextureSetHandle, -1);
    EXPECT_EQ(prop.mTextureHandle, -1);
    EXPECT_EQ(prop.mDetached, std::vector<int32_t>{set});

    cSubmitRender& render = cSubmitRender::Instance();
    // Texture, texture set and model are each waiting for their release.
    EXPECT_EQ(render.GetDeferredReleaseCount(), 3);
    EXPECT_NE(render.GetTexture(texture), nullptr);
    // The texture goes at the end of the first frame, the set and the model only at the end of the
    // second. A frame already submitted may still be drawing with them.
    render.EndFrame();
    EXPECT_EQ(render.GetTexture(texture), nullptr);
    EXPECT_FALSE(Released(eSubmitCall::ReleaseTextureSet, set));
    EXPECT_FALSE(Released(eSubmitCall::ReleaseModel, model));
    render.EndFrame();
    EXPECT_TRUE(Released(eSubmitCall::ReleaseTextureSet, set));
    EXPECT_TRUE(Released(eSubmitCall::ReleaseModel, model));
    EXPECT_EQ(render.GetDeferredReleaseCount(), 0);
}

TEST_F(PropTest, UnloadReleasesPhysicsWhenForcedOrForADynamicPropInTheWorld) {
    struct tCase {
        int32_t mKind;
        bool mForce;
        bool mReleased;
    };
    const tCase cases[] = {
        {cProp::KIND_STATIC, false, false},
        {cProp::KIND_STATIC, true, true},
        {cProp::KIND_DYNAMIC, false, true},
    };
    for (const tCase& c : cases) {
        // Puts both inputs into one number, so a failure message tells the forced static case from
        // the unforced one.
        SCOPED_TRACE(c.mKind * 10 + c.mForce);
        cTestProp& prop = MakeProp(c.mKind, mPlain);
        prop.mCollisionDef = Definition(1);
        prop.CreatePhysics(&Scene(), nullptr, 0);
        ASSERT_NE(prop.GetPhysicsObject(), nullptr);
        // An unforced Unload leaves a static prop's body and its created flag in place; flag and
        // object always have to agree here.
        prop.Unload(&Scene(), c.mForce, 0, 0);
        EXPECT_EQ(prop.GetPhysicsObject() == nullptr, c.mReleased);
        EXPECT_EQ(prop.CheckFlag2(cProp::FLAG2_PHYSICS_CREATED), !c.mReleased);
        // Removes the body that the unforced static case kept. In the other two cases it is a
        // second release, which must change nothing.
        prop.ReleasePhysics(&Scene(), true);
        EXPECT_EQ(Factory().GetLiveCount(), mBaseline);
    }
}

TEST_F(PropTest, PhysicsObjectsAreNamedByIndexOrBySlotAndOwnedByTheProp) {
    cTestProp& one = MakeProp(cProp::KIND_DYNAMIC, mPlain, "crate");
    one.mCollisionDef = Definition(1);
    one.CreatePhysics(&Scene(), nullptr, 3);
    ASSERT_NE(one.GetPhysicsObject(), nullptr);
    EXPECT_EQ(one.mNumPhysicsObjects, 1);
    // A single object is named with the index given to CreatePhysics, after an @. With several
    // shapes that index is not used: each object takes its own place in the array, after a #.
    EXPECT_EQ(*one.GetPhysicsObject()->GetValue(0), HashName("crate@3"));
    EXPECT_EQ(one.GetPhysicsObject()->mOwner, &one);
    EXPECT_EQ(one.GetPhysicsObject()->mType, 2u);
    // With one object the index does not matter: even -1 and 7 answer it. The bounds are checked
    // only when there are several.
    for (int32_t index : {-1, 0, 1, 7}) EXPECT_EQ(one.GetPhysicsObjectAt(index), one.GetPhysicsObject());
    EXPECT_EQ(mShapes[0].mRefCount, 1);

    cTestProp& several = MakeProp(cProp::KIND_DYNAMIC, mPlain, "shelf");
    several.mCollisionDef = Definition(3);
    several.CreatePhysics(&Scene(), nullptr, 3);
    ASSERT_EQ(several.mNumPhysicsObjects, 3);
    // With several objects there is no single one to answer, so callers must go through
    // GetPhysicsObjectAt.
    EXPECT_EQ(several.GetPhysicsObject(), nullptr);
    for (int32_t i = 0; i < 3; ++i) {
        ASSERT_NE(several.GetPhysicsObjectAt(i), nullptr);
        EXPECT_EQ(*several.GetPhysicsObjectAt(i)->GetValue(0), HashName(("shelf#" + std::to_string(i)).c_str()));
        EXPECT_EQ(several.GetPhysicsObjectAt(i)->mOwner, &several);
    }
    // Past either end of the array there is no object, not memory beyond it.
    EXPECT_EQ(several.GetPhysicsObjectAt(3), nullptr);
    EXPECT_EQ(several.GetPhysicsObjectAt(-1), nullptr);
    // One body of the crate and three of the shelf. Shape 0 is used by both props, hence its count
    // of 2.
    EXPECT_EQ(Factory().GetLiveCount(), mBaseline + 4);
    EXPECT_EQ(mShapes[0].mRefCount, 2);

    several.ReleasePhysics(&Scene(), true);
    one.ReleasePhysics(&Scene(), true);
    EXPECT_EQ(Factory().GetLiveCount(), mBaseline);
    EXPECT_EQ(mShapes[0].mRefCount, 0);
    EXPECT_EQ(several.mNumPhysicsObjects, 0);
    EXPECT_FALSE(several.CheckFlag2(cProp::FLAG2_PHYSICS_CREATED));
}

TEST_F(PropTest, OnlyDefinitionShapesMakeObjectsYetPhysicsCountsAsCreated) {
    cPropModelBuilder boxed;
    // The model claims a bounding box, but the prop has no collision definition, so no body is
    // made from that box.
    boxed.Flags(cModel::FLAG_BOUNDING_BOX);
    cTestProp& box = MakeProp(cProp::KIND_STATIC, boxed);
    cTestProp& bare = MakeProp(cProp::KIND_DYNAMIC, mPlain);
    for (cTestProp* prop : {&box, &bare}) {
        prop->CreatePhysics(&Scene(), nullptr, 0);
        // The flag says that creation was carried out, not that a body exists. Code that reads it
        // must still expect a null object.
        EXPECT_TRUE(prop->CheckFlag2(cProp::FLAG2_PHYSICS_CREATED));
        EXPECT_EQ(prop->GetPhysicsObjectAt(0), nullptr);
        // Without physics the velocities are zero and setting them changes nothing.
        prop->SetLinearVelocity(COORD3(1.0f, 2.0f, 3.0f));
        prop->SetAngularVelocity(COORD3(1.0f, 2.0f, 3.0f));
        EXPECT_EQ(prop->GetLinearVelocity(), COORD3(0.0f, 0.0f, 0.0f));
        EXPECT_EQ(prop->GetAngularVelocity(), COORD3(0.0f, 0.0f, 0.0f));
    }
    EXPECT_EQ(Factory().GetLiveCount(), mBaseline);
}

TEST_F(PropTest, ADefinitionOfMoreThanSixtyFourShapesStopsAtSixtyFour) {
    cTestProp& prop = MakeProp(cProp::KIND_DYNAMIC, mPlain);
    mLevel.SetCollisionDefinitions(nullptr, 0);
    // The long definition stands at index 1, so a prop that ignored its index would make a single
    // body instead of 64.
    const tCollisionDefinition* table[] = {Definition(1), Definition(70)};
    mLevel.SetCollisionDefinitions(table, 2);
    prop.mCollisionDefIndex = 1;
    // Whatever the call prints is captured and dropped, which keeps it out of the test's output.
    testing::internal::CaptureStdout();
    prop.CreatePhysics(&Scene(), nullptr, 0);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(prop.mNumPhysicsObjects, 64);
    EXPECT_EQ(Factory().GetLiveCount(), mBaseline + 64);
    prop.ReleasePhysics(&Scene(), true);
    // The table is a local array, so the level has to let go of it before the test returns.
    mLevel.SetCollisionDefinitions(nullptr, 0);
}

TEST_F(PropTest, ATooSmallRenderTransformBufferIsReportedAndTheInstanceKeepsItsOwnPose) {
    cPropModelBuilder bones;
    bones.Bone("root", -1, COORD3(0.0f, 0.0f, 0.0f)).Bone("lid", 0, COORD3(0.0f, 1.0f, 0.0f));
    // The model has two bones: a buffer of one matrix is one short, a buffer of two just fits.
    for (int32_t size : {1, 2}) {
        SCOPED_TRACE(size);
        cTestProp& prop = MakeProp(cProp::KIND_STATIC, bones);
        prop.mBuffer.resize(static_cast<size_t>(size));
        ASSERT_TRUE(prop.Instantiate(-1));
        const bool tooSmall = size < 2;
        // A buffer that is too small does not make Instantiate fail. The instance falls back to
        // its own pose, and one name is added to the load log.
        EXPECT_EQ(prop.mModelInstance->UsesOwnPose(), tooSmall);
        EXPECT_EQ(cAssertRecorder::Saw("Your render transform buffer is too small."), tooSmall);
        EXPECT_EQ(cZoneManager::GetLoadLogNameCount(), tooSmall ? 1 : 0);
        prop.UpdateNodeAnimations();
        prop.Unload(&Scene(), true, 0, 0);
        // Both logs accumulate, so the first pass's report would otherwise be seen again in the
        // second, which expects none.
        cAssertRecorder::Clear();
        cZoneManager::ClearLoadLogNames();
    }
}

TEST_F(PropTest, PlayModelAnimationHandlesEveryMatchingRecordByKind) {
    cPropModelBuilder records;
    records.Flags(cModel::FLAG_ANIMATION_PLAYER)
        .Bone("hand", -1, COORD3(0.0f, 0.0f, 0.0f))
        .Animation(1, 5, 10)
        .Animation(3, 5, 11)
        .Animation(5, 5, 12, 0, 60)
        .Animation(3, 6, 10)
        .Animation(9, 5, 10, 0, 0, false);
    struct tCase {
        uint32_t mKey;
        uint32_t mSecondKey;
        bool mResult;
        uint32_t mFlags;
    };
    // With key 5 and any second key the first three records match, so all three bits are set.
    // Second keys 10, 11 and 12 pick out one each. Only the kind 3 record makes the result true.
    const tCase cases[] = {
        {5, cProp::ANY_SECOND_KEY, true,
         cProp::FLAG_ANIM_FLAG_KIND | cProp::FLAG_ANIMATING | cProp::FLAG_NODE_ANIMATED},
        {5, 10, false, cProp::FLAG_ANIM_FLAG_KIND},
        {5, 11, true, cProp::FLAG_ANIMATING},
        {5, 12, false, cProp::FLAG_NODE_ANIMATED},
        {7, cProp::ANY_SECOND_KEY, false, 0},
    };
    constexpr uint32_t ANIMATION_BITS =
        cProp::FLAG_ANIM_FLAG_KIND | cProp::FLAG_ANIMATING | cProp::FLAG_NODE_ANIMATED | cProp::FLAG_ANIM_PAUSED;
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mSecondKey);
        cTestProp& prop = MakeProp(cProp::KIND_DYNAMIC, records);
        EXPECT_FALSE(prop.PlayModelAnimation(c.mKey, 9, 4, c.mSecondKey, false));  // no instance yet
        ASSERT_TRUE(prop.Instantiate(-1));
        // Instantiation may already have set some of these bits. They are cleared so that the ones
        // compared below come from the play call, and the paused bit is set to see whether playing
        // lifts it.
        prop.mTransform->mFlag &= ~ANIMATION_BITS;
        prop.mTransform->mFlag |= cProp::FLAG_ANIM_PAUSED;
        const QUAT turned = QUAT::FromAxisAngle(COORD3(0.0f, 1.0f, 0.0f), 1.0f, false);
        prop.SetRotation(turned);
        EXPECT_EQ(prop.PlayModelAnimation(c.mKey, 9, 4, c.mSecondKey, false), c.mResult);
        // A call that starts no keyed animation returns false and leaves the pause as it was.
        const uint32_t paused = c.mResult ? 0u : cProp::FLAG_ANIM_PAUSED;
        EXPECT_EQ(prop.mTransform->mFlag & ANIMATION_BITS, c.mFlags | paused);
        if (c.mResult) {
            // The rotation the prop has when the animation starts is kept as its base rotation.
            EXPECT_EQ(prop.mBaseRotation, turned);
            tModelAnimationPlayer* player = prop.mModelInstance->GetAnimationPlayer();
            // The third argument of the play call becomes the player's animation and the second
            // its value.
            EXPECT_EQ(player->mAnimation, 4);
            EXPECT_EQ(player->mValue, 9);
            prop.UpdateModelAnimation(0.25f);
            EXPECT_EQ(player->mTime, 0.25f);
        }
        prop.Unload(&Scene(), true, 0, 0);
    }
}

TEST_F(PropTest, AKeyedAnimationMovesTheInstancesPoserWithItsPlayer) {
    cPropModelBuilder records;
    records.Flags(cModel::FLAG_ANIMATION_PLAYER).Bone("lid", -1, COORD3(0.0f, 0.0f, 0.0f)).Animation(3, 5, 1);
    cTestProp& prop = MakeProp(cProp::KIND_DYNAMIC, records);
    ASSERT_TRUE(prop.Instantiate(-1));
    cAnimationPoser* poser = prop.mModelInstance->GetPoser();
    ASSERT_NE(poser, nullptr);
    tAnimation animation;
    animation.mDuration = 2.0f;
    animation.mNumFrames = 61;
    float time = -1.0f, length = -1.0f;
    EXPECT_FALSE(prop.GetModelAnimationTimes(&time, &length)) << "no keyed animation plays yet";
    // The poser has an animation before the play call, so the length below can come from it while
    // the time comes from the player.
    poser->SetAnimationKeepTime(&animation);
    ASSERT_TRUE(prop.PlayModelAnimation(5, 1, 0, cProp::ANY_SECOND_KEY, false));
    prop.UpdateModelAnimation(0.25f);
    prop.UpdateModelAnimation(0.5f);
    // 0.25 + 0.5: each update moves the player and takes the poser along.
    EXPECT_EQ(poser->mTime, 0.75f);
    // The time is the player's, the length the duration of what the poser plays.
    ASSERT_TRUE(prop.GetModelAnimationTimes(&time, &length));
    EXPECT_EQ(time, 0.75f);
    EXPECT_EQ(length, 2.0f);
    prop.PauseModelAnimation(5, 1);
    prop.UpdateModelAnimation(0.5f);
    EXPECT_EQ(poser->mTime, 0.75f) << "a paused animation holds its pose";
    // The animation is a local variable, so the poser must drop its pointer before the test
    // returns.
    poser->SetAnimationKeepTime(nullptr);
    prop.Unload(&Scene(), true, 0, 0);
}

TEST_F(PropTest, NodeAnimationsTurnTheirNodesByTheClocks) {
    cPropModelBuilder clock;
    // A bind rotation other than identity shows that a turn is added to the bind pose and does not
    // replace it.
    const QUAT bind = QUAT::FromAxisAngle(COORD3(0.0f, 0.0f, 1.0f), 0.5f, false);
    clock.Bone("hours", -1, COORD3(0.0f, 0.0f, 0.0f), bind)
        .Bone("minutes", -1, COORD3(0.0f, 0.0f, 0.0f), bind)
        .Bone("wheel", -1, COORD3(0.0f, 0.0f, 0.0f), bind)
        .Bone("fan", -1, COORD3(0.0f, 0.0f, 0.0f), bind)
        .Animation(9, 1, 0, 0)
        .Animation(10, 1, 0, 1)
        .Animation(5, 1, 0, 2, 150)
        .Animation(7, 1, 0, 3, 150);
    cTestProp& prop = MakeProp(cProp::KIND_STATIC, clock);
    ASSERT_TRUE(prop.Instantiate(-1));
    // Node animation needs no play call: instantiating a model with such records is enough to set
    // the flag.
    EXPECT_NE(prop.mTransform->mFlag & cProp::FLAG_NODE_ANIMATED, 0u);
    gHours = 3.5f;
    gViewportSeconds = 2.0f;  // 150 / 600 turns a second: half a turn
    prop.UpdateNodeAnimations();
    struct tCase {
        int32_t mNode;
        COORD3 mAxis;
        float mDegrees;
    };
    // At 3.5 hours the first hand has turned 3.5 x 30 = 105 degrees and the second, half an hour
    // on, 180. The wheel and the fan turn 150 / 600 x 2 seconds = half a turn, each about its own
    // axis.
    const tCase cases[] = {
        {0, COORD3(1.0f, 0.0f, 0.0f), -105.0f},
        {1, COORD3(1.0f, 0.0f, 0.0f), -180.0f},
        {2, COORD3(1.0f, 0.0f, 0.0f), 180.0f},
        {3, COORD3(0.0f, -1.0f, 0.0f), 180.0f},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mNode);
        const QUAT expected =
            QUAT::Multiply(bind, QUAT::FromAxisAngle(c.mAxis, c.mDegrees * DEGREES_TO_RADIANS, false));
        const QUAT& got = prop.mModelInstance->GetJoints()[c.mNode].mRotation;
        // A quaternion and its negative are the same rotation, so the dot product may come out as
        // 1 or -1; its absolute value accepts both.
        EXPECT_NEAR(std::fabs(got.Dot(expected)), 1.0f, 1e-5f);
    }
    prop.Unload(&Scene(), true, 0, 0);
}

TEST_F(PropTest, StopEffectStopsAtOnceOrSetsAnEndTimeAndKeepsTheHandle) {
    cTestProp& prop = MakeProp(cProp::KIND_DYNAMIC, mPlain);
    Scene().SetElapsedSeconds(20.0f);
    struct tCase {
        float mSeconds;
        int32_t mHandleAfter;
        bool mStopped;
    };
    // With time left, the effect gets the end time 20 + 1.5 = 21.5 and the caller keeps handle 41.
    // Zero and negative times stop it at once and write -1 into the handle, which is passed by
    // reference.
    const tCase cases[] = {{1.5f, 41, false}, {0.0f, -1, true}, {-2.0f, -1, true}};
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mSeconds);
        mEffects->mStopped.clear();
        mEffects->mEndTimes.clear();
        int32_t handle = 41;
        prop.StopEffect(handle, c.mSeconds);
        EXPECT_EQ(handle, c.mHandleAfter);
        EXPECT_EQ(mEffects->mStopped.size(), c.mStopped ? 1u : 0u);
        if (!c.mStopped) {
            EXPECT_EQ(mEffects->mEndTimes, std::vector<float>{21.5f});
        }
    }
    mEffects->mStopped.clear();
    // A handle of -1 means that no effect is running, so the AI manager is not called.
    int32_t none = -1;
    prop.StopEffect(none, 0.0f);
    EXPECT_TRUE(mEffects->mStopped.empty());
    // Two of the slots are filled with a gap between them: the empty ones are skipped and the
    // others stopped in slot order.
    prop.mEffectHandles[1] = 5;
    prop.mEffectHandles[3] = 6;
    prop.StopAllEffects();
    EXPECT_EQ(mEffects->mStopped, (std::vector<int32_t>{5, 6}));
    for (int32_t handle : prop.mEffectHandles) EXPECT_EQ(handle, -1);
    EXPECT_EQ(prop.GetEffectHandle(2), &prop.mEffectHandles[2]);
    // The slots are 0 to 3, and an index past the last answers null.
    EXPECT_EQ(prop.GetEffectHandle(4), nullptr);
}

TEST_F(PropTest, EffectsFollowTheirLocatorsAndTakeTheirIdsByLocatorText) {
    cPropModelBuilder effects;
    effects.Locator(LOCATORTYPE_PARTICLE_EFFECT_POSITION, 2, COORD3(0.0f, 1.0f, 0.0f), -1, "fx_spark");
    cTestProp& prop = MakeProp(cProp::KIND_DYNAMIC, effects);
    EXPECT_EQ(prop.GetEffectId(2), 0);  // not ready
    prop.SetTextureSet(LoadTextureSet(), 0);
    ASSERT_TRUE(prop.Instantiate(-1));
    // There is no collision definition, so no body is made, but the prop becomes ready all the
    // same because physics counts as created.
    prop.CreatePhysics(&Scene(), nullptr, 0);
    ASSERT_TRUE(prop.IsReady());
    EXPECT_EQ(prop.GetEffectId(2), 7);
    EXPECT_EQ(mEffects->mLookedUp, "fx_spark");
    // The model has no effect locator numbered 1, so there is no text to look up and the id is 0.
    EXPECT_EQ(prop.GetEffectId(1), 0);

    prop.SetPosition(COORD3(4.0f, 0.0f, 0.0f));
    // The slot number is also the number of the locator to follow: slot 2 has one, slot 0 has
    // none. The higher slot is filled first to show that updates go by slot and not by the order
    // of filling.
    prop.mEffectHandles[2] = 30;
    prop.mEffectHandles[0] = 31;
    prop.UpdateEffectTransforms();
    ASSERT_EQ(mEffects->mMoved, (std::vector<int32_t>{31, 30}));
    EXPECT_EQ(mEffects->mMovedTo[0], COORD3(4.0f, 0.0f, 0.0f));  // no locator: the prop's own place
    // The prop's place (4, 0, 0) plus the locator's offset (0, 1, 0).
    EXPECT_EQ(mEffects->mMovedTo[1], COORD3(4.0f, 1.0f, 0.0f));
    prop.mTransform->mFlag2 |= cProp::FLAG2_HIDDEN;
    mEffects->mMoved.clear();
    prop.UpdateEffectTransforms();
    EXPECT_TRUE(mEffects->mMoved.empty());
    prop.mTransform->mFlag2 &= ~cProp::FLAG2_HIDDEN;
    prop.Unload(&Scene(), true, 0, 0);
    // Unload stops the effects that are still running, so none goes on without its prop.
    EXPECT_EQ(mEffects->mStopped, (std::vector<int32_t>{31, 30}));
}

TEST_F(PropTest, LocatorMatricesAreTheWorldOrBoneMatrixTimesTheLocalOne) {
    cPropModelBuilder locators;
    locators.Bone("root", -1, COORD3(0.0f, 0.0f, 0.0f))
        .Bone("arm", 0, COORD3(0.0f, 2.0f, 0.0f))
        .Locator(LOCATORTYPE_RIGHT_HAND_HOLD_POSITION, 1, COORD3(1.0f, 0.0f, 0.0f))
        .Locator(LOCATORTYPE_LEFT_HAND_HOLD_POSITION, 1, COORD3(1.0f, 0.0f, 0.0f), 1);
    cTestProp& prop = MakeProp(cProp::KIND_STATIC, locators);
    ASSERT_TRUE(prop.Instantiate(-1));
    // A quarter turn about y takes the locator's x offset to minus z.
    prop.SetRotation(QUAT::FromAxisAngle(COORD3(0.0f, 1.0f, 0.0f), 0.5f * PI, false));
    prop.SetPosition(COORD3(10.0f, 0.0f, 0.0f));
    const COORD3 loose = prop.GetNodeWorldPosition(LOCATORTYPE_RIGHT_HAND_HOLD_POSITION, 1);
    EXPECT_NEAR(loose.x, 10.0f, 1e-5f);
    EXPECT_NEAR(loose.z, -1.0f, 1e-5f);
    // The arm bone adds its height of 2 to the same x offset, and the turn takes that offset to
    // minus z as before. ANY_NAME finds the locator without its number.
    const COORD3 onBone = prop.GetNodeWorldPosition(LOCATORTYPE_LEFT_HAND_HOLD_POSITION, cProp::ANY_NAME);
    EXPECT_NEAR(onBone.x, 10.0f, 1e-5f);
    EXPECT_NEAR(onBone.y, 2.0f, 1e-5f);
    EXPECT_NEAR(onBone.z, -1.0f, 1e-5f);
    float rotation[9];
    ASSERT_TRUE(prop.GetNodeWorldRotation(LOCATORTYPE_RIGHT_HAND_HOLD_POSITION, 1, rotation));
    // Rows of the matrix become columns: the turned x axis (0, 0, -1) is the first row.
    EXPECT_NEAR(rotation[2], -1.0f, 1e-5f);
    EXPECT_NEAR(rotation[6], 1.0f, 1e-5f);
    // A missing node is reported as false here, while the position falls back to the prop's own
    // and FindModelNode answers null. Only those two let a caller notice it.
    EXPECT_FALSE(prop.GetNodeWorldRotation(LOCATORTYPE_DOOR_HANDLE, 1, rotation));
    // The grip of a node in the model's own space, a quarter turn about x, inverted: it takes the
    // node back to the origin.
    const MATRIX44 grip = prop.GetNodeGripMatrix(LOCATORTYPE_LEFT_HAND_HOLD_POSITION, cProp::ANY_NAME);
    // (1, 2, 0) is the node's place in the model: offset 1 along x on a bone 2 up. The prop's
    // position and turn do not enter into the grip.
    const COORD3 node = grip.TransformPoint(COORD3(1.0f, 2.0f, 0.0f));
    EXPECT_NEAR(node.LengthSquared(), 0.0f, 1e-8f);
    // A node the model lacks answers the prop's own matrix.
    EXPECT_EQ(prop.GetNodeWorldPosition(LOCATORTYPE_DOOR_HANDLE, 1), COORD3(10.0f, 0.0f, 0.0f));
    EXPECT_EQ(prop.FindModelNode(LOCATORTYPE_DOOR_HANDLE, 1), nullptr);
    prop.Unload(&Scene(), true, 0, 0);
}

TEST_F(PropTest, AStaticPropWithPhysicsIsKeyframedOnInstantiation) {
    cTestProp& prop = MakeProp(cProp::KIND_STATIC, mPlain);
    prop.mCollisionDef = Definition(2);
    // Physics comes before the instance here, so Instantiate finds both bodies already there and
    // has to switch each of them to keyframed.
    prop.CreatePhysics(&Scene(), nullptr, 0);
    ASSERT_TRUE(prop.Instantiate(-1));
    for (int32_t i = 0; i < 2; ++i) EXPECT_EQ(prop.GetPhysicsObjectAt(i)->GetMotionType(), MOTION_KEYFRAMED);
    EXPECT_TRUE(prop.CheckFlag2(cProp::FLAG2_PHYSICS_ACTIVE | cProp::FLAG2_SUB_PHYSICS));
    prop.Unload(&Scene(), true, 0, 0);
}

TEST_F(PropTest, TheDebugReadOutShowsOnlyWithinThePropInfoRadius) {
    cTestProp& prop = MakeProp(cProp::KIND_STATIC, mPlain);
    // The display settings are global, so they are saved here and put back at the end; otherwise
    // later tests would run with the last case's values.
    const tPropDebugDisplay saved = gPropDebugDisplay;
    struct tCase {
        bool mOn;
        float mRadius;
        float mDistance;
        float mAdvance;
    };
    // A radius of 0 means the default of 8, and the limit itself is outside: 7.9 shows, 8.0 does
    // not. With a radius of 20, a distance of 15 shows.
    const tCase cases[] = {
        {false, 0.0f, 1.0f, 0.0f}, {true, 0.0f, 7.9f, 4.0f}, {true, 0.0f, 8.0f, 0.0f}, {true, 20.0f, 15.0f, 4.0f}};
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mDistance);
        gPropDebugDisplay.mPropInfo = c.mOn;
        gPropDebugDisplay.mPropInfoRadius = c.mRadius;
        prop.mCameraDistance = c.mDistance;
        float cursor[2] = {10.0f, 50.0f};
        prop.DebugDraw(cursor, 12.0f);
        // A shown read-out takes four lines, moving the cursor from 50 to 50 + 12 x 4 = 98; a
        // hidden one leaves it where it was.
        EXPECT_EQ(cursor[1], 50.0f + 12.0f * c.mAdvance);
    }
    gPropDebugDisplay = saved;
}

TEST_F(PropTest, FadeFactorsFollowTheWorldClockFromTheStamp) {
    cTestProp& prop = MakeProp(cProp::KIND_STATIC, mPlain);
    ASSERT_TRUE(prop.Instantiate(-1));
    // Instantiate takes the stamp, so fades count from the moment the instance appears.
    EXPECT_EQ(prop.mFadeStartTicks, gWorldClock);
    const tTicks start = gWorldClock;
    struct tCase {
        float mSeconds;
        float mAlpha;
        float mIn;
        float mOut;
        bool mDone;
    };
    // A fade takes half a second, so 0.25 seconds gives 0.5 both ways. Afterwards the factors
    // hold: fading in stops at mFadeAlpha, 0.7 in the last case, and fading out at 0.
    const tCase cases[] = {
        {0.0f, 1.0f, 0.0f, 1.0f, false},
        {0.25f, 1.0f, 0.5f, 0.5f, false},
        {0.5f, 1.0f, 1.0f, 0.0f, true},
        {2.0f, 0.7f, 0.7f, 0.0f, true},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mSeconds);
        // Set from the fixed start and not added up, so each case stands on its own.
        gWorldClock = start + SecondsToTicks(c.mSeconds);
        prop.mFadeAlpha = c.mAlpha;
        EXPECT_NEAR(prop.GetFadeInFactor(), c.mIn, 1e-4f);
        EXPECT_NEAR(prop.GetFadeOutFactor(), c.mOut, 1e-4f);
        EXPECT_EQ(prop.IsFadeInDone(), c.mDone);
    }
    prop.Unload(&Scene(), true, 0, 0);
}

}  // namespace

namespace {

TEST_F(PropTest, PauseAndResumeNeedAnEnabledRecordWithBothKeys) {
    cPropModelBuilder records;
    records.Flags(cModel::FLAG_ANIMATION_PLAYER)
        .Bone("hand", -1, COORD3(0.0f, 0.0f, 0.0f))
        .Animation(3, 3, 1)
        .Animation(3, 4, 2, -1, 0, false);
    cTestProp& prop = MakeProp(cProp::KIND_DYNAMIC, records);
    ASSERT_TRUE(prop.Instantiate(-1));
    // Starts from a known state, so that a paused bit seen below can only come from the calls made
    // here.
    prop.mTransform->mFlag &= ~cProp::FLAG_ANIM_PAUSED;
    // 3 belongs to the first record and 2 to the second. Both keys have to match within one
    // record, so nothing is paused.
    prop.PauseModelAnimation(3, 2);  // keys of two records, not of one
    prop.PauseModelAnimation(4, 2);  // a disabled record
    EXPECT_EQ(prop.mTransform->mFlag & cProp::FLAG_ANIM_PAUSED, 0u);
    prop.PauseModelAnimation(3, 1);
    EXPECT_NE(prop.mTransform->mFlag & cProp::FLAG_ANIM_PAUSED, 0u);
    // The disabled record is refused for resuming as well, so the pause set through the first
    // record stays until that record's own keys lift it.
    prop.ResumeModelAnimation(4, 2);
    EXPECT_NE(prop.mTransform->mFlag & cProp::FLAG_ANIM_PAUSED, 0u);
    prop.ResumeModelAnimation(3, 1);
    EXPECT_EQ(prop.mTransform->mFlag & cProp::FLAG_ANIM_PAUSED, 0u);
}

}  // namespace
