// What feeds the decals once a frame, in a started scene over the physics world: particle hits cast
// onto a floor mesh and turned into stains, splashes, fires and lens splats, the minigame switch, the
// 32 casts a frame, and the AI manager's answers to a decal ray by ray kind and collidable.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <memory>
#include <vector>

#include "library/physicslib/common/physicslib.h"
#include "library/physicslib/common/physicsobject.h"
#include "library/renderlib/common/particleeffectmanager.h"
#include "library/renderlib/common/renderobject.h"
#include "library/renderlib/testing/rendertesting.h"
#include "library/systemlib/testing/testsupport.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/minigamemanager/minigameinterface.h"
#include "source/common/ai/minigamemanager/minigamemanager.h"
#include "source/common/ai/physics/actorproxies.h"
#include "source/common/ai/physics/shapefactory.h"
#include "source/common/ai/physics/worldcollisionlistener.h"
#include "source/common/ai/physics/worldphysics.h"
#include "source/common/ai/recordingaiinterface.h"
#include "source/common/ai/tests/lonezombie.h"
#include "source/common/audio/audiomanager.h"
#include "source/common/core/config.h"
#include "source/common/core/tests/gametestworld.h"
#include "source/common/render/decalmanager.h"

namespace {

// Feeds hand-built particle records to the scene's decal manager and reads back what came of them:
// active world and screen decals, records left, live effects and audio notifications. The fixture
// stands up a render object, physics and a game world, with one floor body that decal rays can
// meet. Tests queue records in a shared list and run an update, which may mark the floor, splat
// the lens, start an effect or drop records. That list and the decals carry over between updates,
// so the table tests clear both before each case. The ray classification test at the end skips the
// fixture and puts prepared hits straight to an AI manager.
const float NaN = std::numeric_limits<float>::quiet_NaN();

// A minigame that does nothing but be current and playing.
class cStillMiniGame : public cMiniGameInterface {
public:
    uint32_t GetSplashScreen() const override { return 0; }
    int32_t GetTitleStringId() const override { return 0; }
    void Setup() override {}
    void Cleanup() override {}
    void UpdateIntro() override {}
    void UpdatePlay() override {}
    void Render(int32_t) override {}
};

// Consents to lens splats, so a missing splat in the lens test comes from the path or the decal
// type and not from a refusal here.
class cSplattingServices : public cDecalServices {
public:
    bool CanLensSplat() override { return true; }
};

tParticleDecalHit Particle(int32_t type, const COORD3& from, const COORD3& to, float size = 0.3f) {
    tParticleDecalHit hit;
    hit.mDecalType = type;
    hit.mPrevious = from;
    hit.mCurrent = to;
    hit.mSize = size;
    // Later than the 1.0 and 1.1 the updates normally run at, so records survive them; the update
    // at 200 lies past it and drops the record.
    hit.mEndTime = 100.0f;
    // The corners are sorted axis by axis, so a falling path still gives an ordered box: a drop
    // from y 1.0 to -0.5 has y from -0.5 to 1.0. When both ends have a NaN x, both corners keep
    // it, because the failed comparison returns the first argument.
    hit.mBoxMin = COORD3(std::min(from.x, to.x), std::min(from.y, to.y), std::min(from.z, to.z));
    hit.mBoxMax = COORD3(std::max(from.x, to.x), std::max(from.y, to.y), std::max(from.z, to.z));
    return hit;
}

// A drop falling onto the floor at the point.
tParticleDecalHit Drop(int32_t type, float x, float z, float size = 0.3f) {
    // The path runs 1.5 down from height 1, so it crosses height 0 two thirds of the way along,
    // with x and z unchanged.
    return Particle(type, COORD3(x, 1.0f, z), COORD3(x, -0.5f, z), size);
}

class DecalSourcesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(rendertesting::BeginFrameTest(mFolder, mHeap, &mSavedFolder));
        ASSERT_NO_FATAL_FAILURE(rendertesting::CreateNullDisplayRender(64, 64, &mRender));
        mRender->BeginFrame(1.0f / 60.0f);
        // The effects the decal types name are looked up when the scene makes its decal manager.
        cParticleEffectManager::Instance().Clear();
        cParticleEffectManager::Instance().AddDefinition("fire_wpn_dc_3");
        cParticleEffectManager::Instance().AddDefinition("splashcoffee_env_bs_1");
        // Physics is up before the game world is built on it, and TearDown takes the two down in
        // the opposite order.
        ASSERT_TRUE(CreateLibPhysics(0x1100000));
        ASSERT_TRUE(gLibPhysics->Setup(false));
        mWorld = std::make_unique<gametest::cGameWorld>();
        mDecals = mWorld->Scene().GetDecalManager();
        ASSERT_NE(mDecals, nullptr);
        // The same number as the casts a frame that the 33-record test relies on; another count
        // would make that test's figures meaningless.
        ASSERT_EQ(mDecals->GetPhantomCount(), 32);

        // An 8 by 8 floor at height 0 that takes decals.
        const float vertices[] = {-4, 0, -4, 4, 0, -4, -4, 0, 4, 4, 0, 4};
        // Both triangles are wound so that their edge cross product points up: 0, 2, 1 gives
        // (0,0,8) x (8,0,0) = (0,64,0), and 1, 2, 3 gives the same. Drops therefore meet the front
        // of the floor.
        const uint32_t indices[] = {0, 2, 1, 1, 2, 3};
        tCollisionMeshDesc mesh;
        mesh.mVertexCount = 4;
        mesh.mTriangleCount = 2;
        mesh.mVertices = vertices;
        mesh.mIndices = indices;
        tCollisionShapeDesc description;
        description.mKind = SHAPE_DESC_MESH;
        description.mMesh = &mesh;
        tCollisionShape* record = mShapes->CreateShape(1, description);
        ASSERT_NE(record, nullptr);
        mFloor.mType = cWorldCollisionListener::TYPE_STATIC;
        mFloor.mMask = cDecalManager::DECAL_COLLISION_FLAG | 0xFFFF;
        mFloor.mShapeRecord = record;
        // The body is tied to mFloor, which is how a ray hit leads back to its type and mask and
        // how TearDown names the body to release. As a fixture member it stays at one address for
        // the whole test.
        ASSERT_NE(gLibPhysics->CreateRigidBody(record->mShape, COORD3(0, 0, 0), QUAT(), MOTION_FIXED, 0.0f, &mFloor,
                                               true, false),
                  nullptr);
    }
    void TearDown() override {
        // The floor body goes first, while physics and the shape it was built from both still
        // exist.
        gLibPhysics->ReleaseEntity(&mFloor, true);
        // Shapes and world are reset by hand because members are destroyed only after TearDown
        // returns, and by then DestroyLibPhysics has already run.
        mShapes.reset();
        mWorld.reset();
        DestroyLibPhysics();
        // The effect manager is a process-wide instance, so effects and definitions left in it
        // would show up in the next test's live counts.
        cParticleEffectManager::Instance().ResetAll();
        cParticleEffectManager::Instance().Clear();
        DestroyRenderObject();
        cSubmitRender::Instance().Clear();
        rendertesting::EndFrameTest(mSavedFolder);
    }
    // One update over the records, a new frame's memory first.
    void Update(std::vector<tParticleDecalHit> records, float time = 1.0f) {
        // Records join whatever mHits already holds, so a test that wants only its own must clear
        // the list first.
        for (const tParticleDecalHit& record : records) mHits.Add(record);
        Update(time);
    }
    void Update(float time = 1.0f) {
        mRender->BeginFrame(1.0f / 60.0f);
        // The list is passed by pointer because the manager removes records from it; the tests
        // read the remaining count afterwards.
        mDecals->Update(time, &mHits);
    }
    int32_t WorldDecals() { return mDecals->GetWorldList().CountActive(); }

    testsupport::cTempFolder mFolder;
    testsupport::cTestHeap mHeap{4u << 20, "decal heap"};
    std::filesystem::path mSavedFolder;
    cDrawRender* mRender = nullptr;
    std::unique_ptr<gametest::cGameWorld> mWorld;
    // Borrowed from the scene inside mWorld, so it must not be used once mWorld is reset.
    cDecalManager* mDecals = nullptr;
    std::unique_ptr<cShapeFactory> mShapes = std::make_unique<cShapeFactory>();
    cPhysicsObject mFloor;
    cParticleDecalHitList mHits;
};

TEST_F(DecalSourcesTest, ParticleHitsBecomeStainsWhereTheyMeetTheFloor) {
    const struct {
        const char* mWhat;
        tParticleDecalHit mHit;
        int32_t mDecals;
        int32_t mRecordsLeft;  // the floor takes the mark and lets nothing pass, so its records stay
    } cases[] = {
        {"coffee falling onto the floor", Drop(EMITTERDECAL_COFFEE_LIGHT, 1.0f, 1.0f), 1, 1},
        {"a path above the floor", Particle(EMITTERDECAL_COFFEE_LIGHT, COORD3(0, 2, 0), COORD3(0, 1, 0)), 0, 1},
        {"a path past the floor's edge", Drop(EMITTERDECAL_COFFEE_LIGHT, 9.0f, 0.0f), 0, 1},
        {"a position that is not a number", Drop(EMITTERDECAL_COFFEE_LIGHT, NaN, 0.0f), 0, 1},
        {"no decal type", Drop(NO_DECAL_TYPE, 0.0f, 0.0f), 0, 1},
        {"a splash type spawns its effect instead", Drop(EMITTERDECAL_SPAWN_COFFEE_SPLASH, 0.0f, 0.0f), 0, 1},
    };
    for (const auto& c : cases) {
        mDecals->ClearAll();
        mHits.Clear();
        // Live effects are compared as a difference, since an effect started by an earlier case
        // may still be running.
        const int32_t liveBefore = cParticleEffectManager::Instance().GetLiveCount();
        Update({c.mHit});
        EXPECT_EQ(WorldDecals(), c.mDecals) << c.mWhat;
        EXPECT_EQ(mHits.GetCount(), c.mRecordsLeft) << c.mWhat;
        const bool splash = c.mHit.mDecalType == EMITTERDECAL_SPAWN_COFFEE_SPLASH;
        EXPECT_EQ(cParticleEffectManager::Instance().GetLiveCount() - liveBefore, splash ? 1 : 0) << c.mWhat;
    }
    // The stain lies where the drop met the floor, and the records leave once their effect is over.
    mDecals->ClearAll();
    mHits.Clear();
    Update({Drop(EMITTERDECAL_COFFEE_LIGHT, 1.0f, -2.0f)});
    // Asked at height 0, though the path ended at -0.5: the stain must lie at the crossing and not
    // at the particle's last position.
    const int32_t type = mDecals->FindDecalTypeAt(COORD3(1.0f, 0.0f, -2.0f));
    EXPECT_EQ(type, EMITTERDECAL_COFFEE_LIGHT);
    Update(200.0f);
    EXPECT_EQ(mHits.GetCount(), 0);
}

TEST_F(DecalSourcesTest, ThirtyTwoRecordsAreCastAFrameAndTheRestWaitTheirTurn) {
    // Lays the drops out in rows of eight, 0.9 apart. Columns run from x -3.5 to 2.8 and the 33rd
    // drop starts a fifth row at z 0.1, so all land on the floor. Holes of size 0.1 at that
    // spacing are too far apart to merge, and each cast record counts as its own decal.
    for (int32_t n = 0; n < 33; ++n)
        mHits.Add(Drop(EMITTERDECAL_BULLET_HOLE_LIGHT, -3.5f + 0.9f * static_cast<float>(n % 8),
                       -3.5f + 0.9f * static_cast<float>(n / 8), 0.1f));
    Update();
    EXPECT_EQ(WorldDecals(), 32);
    EXPECT_EQ(mHits.GetCount(), 33);
    // The floor lets nothing pass, so the records stay until their particles go: once one has gone the
    // last is cast too, and the others merge into their own holes.
    mHits.RemoveAt(0);
    // Only 32 records are left, so all fit in one frame: 31 fall on holes they already made and
    // one is new, giving 32 + 1 = 33.
    Update(1.1f);
    EXPECT_EQ(WorldDecals(), 33);
}

TEST_F(DecalSourcesTest, DecalsDuringAMinigameFollowTheSwitch) {
    cMiniGameManager* minigames = mWorld->Scene().GetAIManager()->GetMiniGameManager();
    ASSERT_NE(minigames, nullptr);
    cStillMiniGame game;
    // The manager is given the address of a local, so the slot is emptied again at the end, before
    // game goes out of scope.
    minigames->SetMiniGame(0, &game);
    // gConfig is global. The loop uses EXPECT and not ASSERT, so a failing case still reaches the
    // lines that put this value and the minigame slot back.
    const uint8_t saved = gConfig.disable_minigame_decals;
    const struct {
        const char* mWhat;
        bool mSwitch;
        bool mRunning;
        int32_t mDecals;
    } cases[] = {
        {"switch off, minigame running", false, true, 1},
        {"switch on, minigame running", true, true, 0},
        {"switch on, minigame current but not playing", true, false, 1},
    };
    for (const auto& c : cases) {
        mDecals->ClearAll();
        mHits.Clear();
        // Decals are held back only when the switch is on and the minigame is playing; each of the
        // other two cases drops one of these conditions and expects the stain.
        gConfig.disable_minigame_decals = c.mSwitch ? 1 : 0;
        minigames->SetCurrentMiniGame(0);
        if (c.mRunning)
            game.StartPlay();
        else
            game.StartIntro();
        Update({Drop(EMITTERDECAL_COFFEE_LIGHT, 0.0f, 0.0f)});
        EXPECT_EQ(WorldDecals(), c.mDecals) << c.mWhat;
    }
    gConfig.disable_minigame_decals = saved;
    minigames->SetCurrentMiniGame(cMiniGameManager::MINIGAME_NONE);
    minigames->SetMiniGame(0, nullptr);
}

TEST_F(DecalSourcesTest, AMolotovStainCarriesItsFireUntilItGoes) {
    Update({Drop(EMITTERDECAL_MOLOTOV_COCKTAIL, 0.0f, 0.0f, 0.5f)});
    ASSERT_EQ(WorldDecals(), 1);
    int32_t slot = -1;
    // Exactly one decal is active by the assertion above, so the last match is the only match.
    for (int32_t n = 0; n < mDecals->GetWorldList().GetCapacity(); ++n)
        if (mDecals->GetWorldList().GetDecal(n).mActive) slot = n;
    // An index into the effect manager, where 0 is a valid effect and -1 means none.
    const int32_t fire = mDecals->GetWorldList().GetRenderInfo(slot).mEffect;
    ASSERT_GE(fire, 0);
    const tParticleEffectInstance* instance = cParticleEffectManager::Instance().GetEffect(fire);
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(instance->mFlags & tParticleEffectInstance::FLAG_STOP_REQUESTED, 0u);
    // Removing the stain asks its fire to stop and does not destroy it at once, which is why the
    // same instance can still be read for the flag. The slot's link goes back to -1, so it no
    // longer refers to that effect.
    mDecals->GetWorldList().RemoveDecal(slot);
    EXPECT_NE(instance->mFlags & tParticleEffectInstance::FLAG_STOP_REQUESTED, 0u);
    EXPECT_EQ(mDecals->GetWorldList().GetRenderInfo(slot).mEffect, -1);
}

TEST_F(DecalSourcesTest, APathThroughTheLensPlaneLeavesASplat) {
    cSplattingServices splatting;
    // Points the manager at a local, so it is set back to null before the test ends.
    mDecals->SetServices(&splatting);
    // The camera 1 m above the floor looking along +z: the plane lies 2.1 ahead, the view 1.2 x 2.1 wide
    // there; every path stays clear of the floor.
    cCameraView camera;
    camera.mPosition = COORD3(0.0f, 1.0f, 0.0f);
    tDecalView view;
    view.mView = camera.GetViewMatrix();
    view.mNear = 0.1f;
    view.mValid = true;
    mDecals->SetView(view);
    const float k = 2.1f;
    // Half the view's width at the plane: 1.2 * 2.1 = 2.52. Blood at x 5 crosses at 5 / 2.52 =
    // 1.98, well outside, while x 0.5 crosses at about 0.2.
    const float extent = 1.2f * k;
    const struct {
        const char* mWhat;
        int32_t mType;
        COORD3 mFrom;
        COORD3 mTo;
        bool mSplat;
    } cases[] = {
        {"blood through the plane", EMITTERDECAL_BLOOD_LIGHT, COORD3(0.5f, 2, 1), COORD3(0.5f, 2, 3), true},
        {"blood straight down the middle", EMITTERDECAL_BLOOD_LIGHT, COORD3(0, 1, 1), COORD3(0, 1, 3), true},
        {"blood outside the view", EMITTERDECAL_BLOOD_LIGHT, COORD3(5, 2, 1), COORD3(5, 2, 3), false},
        {"blood that stays short of the plane", EMITTERDECAL_BLOOD_LIGHT, COORD3(0.5f, 2, 1), COORD3(0.5f, 2, 2), false},
        {"coffee has no screen texture", EMITTERDECAL_COFFEE_LIGHT, COORD3(0.5f, 2, 1), COORD3(0.5f, 2, 3), false},
    };
    for (const auto& c : cases) {
        mDecals->ClearAll();
        mHits.Clear();
        // The audio manager's count runs on across cases, so only the increase over this update is
        // checked.
        const int32_t heard = cAudioManager::Instance().GetDecalNotifyCount(c.mType);
        Update({Particle(c.mType, c.mFrom, c.mTo, 0.5f)});
        const cScreenDecalList& screen = mDecals->GetScreenList();
        // This has to be an ASSERT: the search for the active slot below has no end condition of
        // its own and relies on one splat being there.
        ASSERT_EQ(screen.CountActive(), c.mSplat ? 1 : 0) << c.mWhat;
        EXPECT_EQ(WorldDecals(), 0) << c.mWhat;
        // A record that splats is used up, while one that does not stays queued, unlike stains on
        // the floor, whose records stay in either case.
        EXPECT_EQ(mHits.GetCount(), c.mSplat ? 0 : 1) << c.mWhat;
        EXPECT_EQ(cAudioManager::Instance().GetDecalNotifyCount(c.mType) - heard, c.mSplat ? 1 : 0) << c.mWhat;
        if (!c.mSplat) continue;
        int32_t slot = 0;
        while (!screen.GetDecal(slot).mActive) ++slot;
        const tDecal& splat = screen.GetDecal(slot);
        // 0.4 of the particle's size, shown at three times that.
        EXPECT_NEAR(splat.mSize, 0.5f * 0.4f * 3.0f, 1e-5f) << c.mWhat;
        // Splat positions are in view space, so the depth is the plane's distance and not a world
        // z.
        EXPECT_NEAR(splat.mPosition.z, k, 1e-4f) << c.mWhat;
        // Pushed out towards the rim by w = 0.1 / sqrt(r) + 0.9 / r; the middle stays in the middle.
        const COORD3 crossing = view.mView.TransformPoint(c.mFrom);
        // The path's start can stand in for the crossing point because these paths run parallel to
        // the view axis, which leaves view x and y the same at both.
        const float x = crossing.x / extent;
        const float y = crossing.y / extent;
        const float r = std::sqrt(x * x + y * y);
        // For the first case x and y are 0.198 and 0.397 in size, r is 0.444 and w is 0.150 +
        // 2.029 = 2.179, which moves the splat from 0.5 and 1 off the axis to about 1.09 and 2.18.
        // At r = 0 the formula would divide by zero, so the weight is taken as 0.
        const float w = r > 0.0f ? 0.1f / std::sqrt(r) + 0.9f / r : 0.0f;
        EXPECT_NEAR(splat.mPosition.x, w * x * extent, 1e-3f) << c.mWhat;
        EXPECT_NEAR(splat.mPosition.y, w * y * extent, 1e-3f) << c.mWhat;
        EXPECT_TRUE(std::isfinite(splat.mPosition.x) && std::isfinite(splat.mPosition.y)) << c.mWhat;
    }
    mDecals->SetServices(nullptr);
}

// Every member a recording listener, so the notifications the answers raise can be counted.
class cRecordingMembers : public cAIMemberFactory {
public:
    // NPC logic is made several times over, so it gets a recorder for each index; the other
    // members get one each.
    cRecordingMembers() {
        for (int32_t i = 0; i < AI_MEMBER_COUNT; ++i) mMembers.push_back(std::make_unique<cRecordingAIInterface>());
        for (int32_t i = 0; i < AI_NPC_LOGIC_LISTENERS; ++i) mLogic.push_back(std::make_unique<cRecordingAIInterface>());
    }
    cAIInterface* Create(eAIMember member, int32_t index, cScene*, cAIInterface* const*) override {
        return member == AI_MEMBER_NPC_LOGIC ? mLogic[index].get() : mMembers[member].get();
    }
    // Nothing to free, as the recorders belong to the vectors below. The factory must therefore
    // outlive the manager that uses them, which the test ensures by declaring it first.
    void Destroy(eAIMember, cAIInterface*) override {}
    // One listener is enough to count notifications, since the test looks for exactly one call on
    // it per answer.
    cRecordingAIInterface& First() { return *mMembers[0]; }

    std::vector<std::unique_ptr<cRecordingAIInterface>> mMembers;
    std::vector<std::unique_ptr<cRecordingAIInterface>> mLogic;
};

TEST(DecalRayHitTest, TheAnswersFollowTheRayKindAndWhatWasHit) {
    gametest::cGameWorld world;
    cRecordingMembers members;
    // A second manager over the same scene, built with the recorders; the scene's own manager is
    // not the one being asked.
    cAIManager ai(&world.Scene(), members);
    testsupport::cLoneZombie zombie(&world.Scene(), 0);
    cZombieProxyObject zombieProxy;
    zombieProxy.mProxyOwner = &zombie;
    cActorProxyObject actorProxy{PLAYER_PROXY_TYPE, PLAYER_PROXY_MASK, 0};
    actorProxy.mProxyOwner = world.ActivePlayer(0);
    cDynamicProp* prop = world.MakeProp("DecalTestProp");
    ASSERT_NE(prop, nullptr);
    cPhysicsObject propBody;
    propBody.mType = cWorldCollisionListener::TYPE_PROP;
    propBody.mOwner = prop;
    // Has the prop type but no owner set, so the answer must cope without a prop: it neither
    // passes nor marks, yet the prop notification is still raised.
    cPhysicsObject ownerless;
    ownerless.mType = cWorldCollisionListener::TYPE_PROP;
    cPhysicsObject wall;
    wall.mType = cWorldCollisionListener::TYPE_STATIC;
    cPhysicsObject other;
    // A type that matches none of the bodies above, to reach the answer for unknown collidables.
    other.mType = 0x400;
    const struct {
        const char* mWhat;
        cPhysicsObject* mObject;
        int32_t mKind;
        bool mPasses;
        bool mMarks;
        int32_t mNotification;  // 0 for none
    } cases[] = {
        {"mustard on a zombie", &zombieProxy, 14, true, true, 107},
        {"paint on a zombie passes unmarked", &zombieProxy, 23, true, false, 107},
        {"a collision death marks a zombie", &zombieProxy, 77, false, true, 107},
        {"blood on a zombie", &zombieProxy, 0, false, false, 107},
        {"blood on an actor", &actorProxy, 0, true, true, 108},
        {"paint on an actor passes unmarked", &actorProxy, 23, true, false, 108},
        {"puke marks an actor", &actorProxy, 47, false, true, 108},
        {"mustard on an actor", &actorProxy, 14, false, false, 108},
        {"a prop answers for itself", &propBody, 37, false, true, 109},
        {"a prop body without its prop", &ownerless, 37, false, false, 109},
        {"static geometry takes every mark", &wall, 37, false, true, 110},
        {"another kind", &other, 37, false, false, 0},
        {"nothing", nullptr, 37, false, false, 0},
    };
    for (const auto& c : cases) {
        members.First().ClearCalls();
        cRayCastHit hit;
        hit.mObject = c.mObject;
        hit.mFraction = 0.5f;
        // Both start true, so an expected false proves that the call wrote it, including for the
        // unknown type and the null object.
        bool passes = true;
        bool marks = true;
        // The ray runs from y 1 to y -1, so the fraction of 0.5 puts the hit at height 0.
        ai.ClassifyRayHit(COORD3(0, 1, 0), COORD3(0, -1, 0), hit, c.mKind, &passes, &marks);
        EXPECT_EQ(passes, c.mPasses) << c.mWhat;
        EXPECT_EQ(marks, c.mMarks) << c.mWhat;
        // All four notification slots are checked each time, so an answer that raises the right
        // one plus another fails; with 0 expected, none may be raised.
        for (int32_t slot : {107, 108, 109, 110})
            EXPECT_EQ(members.First().CountCalls(slot), slot == c.mNotification ? 1 : 0) << c.mWhat << " " << slot;
    }
    world.Scene().GetAIManager()->GetEnvironmentManager()->DestroyAllObjects();
}

}  // namespace
