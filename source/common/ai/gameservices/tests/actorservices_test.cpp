// The game's answers of what handlers, props and physics ask of actors, over real actors of a game
// scene: animation requests and forced states on the named controller, places and headings, the
// proxy's filter and motion type, and bone positions from the built pose.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

#include "library/physicslib/common/contactlistener.h"
#include "library/physicslib/common/physicslib.h"
#include "library/physicslib/common/physicsproxyobject.h"
#include "library/renderlib/common/animationposebuffer.h"
#include "library/renderlib/common/boneslots.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/environmentmanager/dispensers.h"
#include "source/common/ai/environmentmanager/door.h"
#include "source/common/ai/environmentmanager/hangmannooserig.h"
#include "source/common/ai/environmentmanager/playerweapon.h"
#include "source/common/ai/environmentmanager/projectileclothing.h"
#include "source/common/ai/environmentmanager/triggervolumeprop.h"
#include "source/common/ai/gameservices/combogarageservices.h"
#include "source/common/ai/gameservices/combostationservices.h"
#include "source/common/ai/gameservices/environmenteventservices.h"
#include "source/common/ai/gameservices/triggervolumeservices.h"
#include "source/common/ai/gameservices/zombieragdollservices.h"
#include "source/common/ai/handlerservices.h"
#include "source/common/ai/physics/actorproxies.h"
#include "source/common/ai/physics/actorproxylistener.h"
#include "source/common/ai/physics/worldphysics.h"
#include "source/common/ai/tests/lonezombie.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/animation/animstatecontroller.h"
#include "source/common/animation/animstatenames.h"
#include "source/common/assets/gameactors/actorstatusinfo/npcstatusinfo.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/core/scene.h"
#include "source/common/core/tests/gametestworld.h"

namespace {

constexpr int32_t MAIN = cGameActor::MAIN_ANIM_CONTROLLER;
constexpr int32_t NO_CONTROLLER = -1;
constexpr int32_t PRESET_CURRENT = 10;
constexpr int32_t PRESET_DESIRED = 11;

void ExpectNear(const COORD3& a, const COORD3& b) {
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}

class ActorServices : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(CreateLibPhysics(0x1100000));
        mWorld = std::make_unique<gametest::cGameWorld>();
        mActorStorage = std::make_unique<cPlayerActor>(&mWorld->Scene(), 0, 1);
    }
    void TearDown() override {
        mActorStorage.reset();
        mWorld.reset();
        DestroyLibPhysics();
        ResetPhysicsObjectIds();
    }
    cHandlerServices& Handlers() { return mWorld->Scene().GetAIManager()->GetHandlerServices(); }
    // Every controller in a known state with a known wish, so a request and a force tell apart.
    void Preset() {
        for (int32_t i = 0; i < cGameActor::NUM_ANIM_CONTROLLERS; ++i) {
            cAnimStateController* controller = Actor().GetAnimController(i);
            ASSERT_NE(controller, nullptr);
            controller->mCurrentState = PRESET_CURRENT;
            controller->SetDesiredState(PRESET_DESIRED);
        }
    }
    // The pose built with the actor standing at the place and heading, then one bone's matrix set.
    void PoseWith(const COORD3& position, float heading, int32_t boneId, const MATRIX44& matrix) {
        Actor().SetAnimFrame(position, heading);
        MATRIX44 bone;
        const int32_t index = Actor().FindBoneIndex(boneId);
        Actor().GetObjectNodeWorldMatrix(bone, index, false, 2);
        ASSERT_NE(Actor().FindBoneMatrix(index), nullptr);
        Actor().GetPoseBuffer()->GetMatrices()[index] = matrix;
    }
    cPlayerActor& Actor() { return *mActorStorage; }

    std::unique_ptr<gametest::cGameWorld> mWorld;
    std::unique_ptr<cPlayerActor> mActorStorage;
};

TEST_F(ActorServices, AnimationRequestsReachTheNamedControllerOfTheActor) {
    struct tCase {
        const char* mWhat;
        std::function<void(cHandlerServices&, cGameActor*)> mCall;
        int32_t mController;
        int32_t mState;
        bool mForced;
    };
    const COORD3 at(1.0f, 0.0f, 2.0f);
    const tCase cases[] = {
        {"handler request, upper body",
         [](cHandlerServices& h, cGameActor* a) { h.RequestAnimationState(a, 450, 0); }, 0, 450, false},
        {"handler request, main", [](cHandlerServices& h, cGameActor* a) { h.RequestAnimationState(a, 62, 3); },
         MAIN, 62, false},
        {"handler request, no such controller",
         [](cHandlerServices& h, cGameActor* a) { h.RequestAnimationState(a, 62, 4); }, NO_CONTROLLER, 0,
         false},
        {"handler play, main", [](cHandlerServices& h, cGameActor* a) { h.PlayAnimState(a, 100, 3); }, MAIN,
         100, true},
        {"handler play, no such controller",
         [](cHandlerServices& h, cGameActor* a) { h.PlayAnimState(a, 100, -1); }, NO_CONTROLLER, 0, true},
        {"volume faced", [&](cHandlerServices&, cGameActor* a) { GetTriggerVolumeServices().PlayActorAnimation(a, 385, at, 0.5f); },
         MAIN, 385, false},
        {"volume door", [&](cHandlerServices&, cGameActor* a) { GetTriggerVolumeServices().PlayActorAnimation(a, 313, at, 0.5f); },
         MAIN, 313, false},
        {"save volume used",
         [&](cHandlerServices&, cGameActor* a) { GetTriggerVolumeServices().RequestUseAnimation(a, at, 0.5f, 4); }, MAIN,
         658, false},
        {"door movement ended",
         [&](cHandlerServices&, cGameActor* a) { GetDoorServices().RequestUserAnimation(a, 891, at, 0.5f); }, MAIN,
         ANIMSTATE_MAX, false},
        {"outfit pose", [](cHandlerServices&, cGameActor* a) { GetDispenserServices().RequestOutfitPose(a); }, MAIN, 451,
         false},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mWhat);
        Preset();
        c.mCall(Handlers(), &Actor());
        c.mCall(Handlers(), nullptr);  // no actor: nothing
        for (int32_t i = 0; i < cGameActor::NUM_ANIM_CONTROLLERS; ++i) {
            SCOPED_TRACE(i);
            const cAnimStateController* controller = Actor().GetAnimController(i);
            if (i == c.mController) {
                EXPECT_EQ(controller->mDesiredState, c.mState);
                EXPECT_EQ(controller->mCurrentState, c.mForced ? ANIMSTATE_MAX : PRESET_CURRENT);
            } else if (c.mController == NO_CONTROLLER || !c.mForced) {
                // A forced main state lets the secondary layers start again; nothing else moves.
                EXPECT_EQ(controller->mDesiredState, PRESET_DESIRED);
                EXPECT_EQ(controller->mCurrentState, PRESET_CURRENT);
            }
        }
    }
}

TEST_F(ActorServices, PlacesHeadingsAndTheUpAxisReachTheActor) {
    cHandlerServices& handlers = Handlers();
    handlers.SetPositionAndHeading(&Actor(), COORD3(1.0f, 2.0f, 3.0f), 0.5f);
    EXPECT_EQ(handlers.GetActorPosition(&Actor()), COORD3(1.0f, 2.0f, 3.0f));
    EXPECT_FLOAT_EQ(handlers.GetActorHeading(&Actor()), 0.5f);
    // Non-finite places and headings are the actor's to refuse.
    handlers.SetPositionAndHeading(&Actor(), COORD3(std::nanf(""), 0.0f, 0.0f), std::nanf(""));
    EXPECT_EQ(Actor().GetPosition(), COORD3(1.0f, 2.0f, 3.0f));
    EXPECT_FLOAT_EQ(Actor().GetHeading(), 0.5f);

    handlers.SetAbsTransPosition(&Actor(), COORD3(4.0f, 5.0f, 6.0f));
    EXPECT_EQ(Actor().GetPosition(), COORD3(4.0f, 5.0f, 6.0f));
    EXPECT_FLOAT_EQ(Actor().GetHeading(), 0.5f);

    Actor().SetUpAxis(COORD3(1.0f, 0.0f, 0.0f));
    handlers.SetActorUpVector(&Actor());
    EXPECT_EQ(Actor().GetUpAxis(), COORD3(0.0f, 1.0f, 0.0f));

    for (cGameActor* none : {static_cast<cGameActor*>(nullptr)}) {
        handlers.SetPositionAndHeading(none, COORD3(0.0f, 0.0f, 0.0f), 0.0f);
        handlers.SetAbsTransPosition(none, COORD3(0.0f, 0.0f, 0.0f));
        handlers.SetActorUpVector(none);
        handlers.SetRootFromBone(none);
    }
}

TEST_F(ActorServices, TheRootTakesItsTurnFromTheRootBoneOfTheBuiltPose) {
    cHandlerServices& handlers = Handlers();
    Actor().SetAnimFrame(COORD3(0.0f, 0.0f, 0.0f), 1.0f);
    handlers.SetRootFromBone(&Actor());  // no pose built yet: nothing
    EXPECT_FLOAT_EQ(Actor().GetHeading(), 1.0f);

    const COORD3 up(0.0f, 1.0f, 0.0f);
    PoseWith(COORD3(0.0f, 0.0f, 0.0f), 1.0f, BONE_ROOT, MatrixFromAxisAngle(up, 0.7f));
    handlers.SetRootFromBone(&Actor());
    EXPECT_NEAR(Actor().GetHeading(), 0.7f, 1e-4f);
    EXPECT_NEAR(Actor().GetAnimHeading(), 0.7f, 1e-4f);
    const QUAT expected = QUAT::FromAxisAngle(up, 0.7f, false);
    EXPECT_NEAR(std::fabs(Actor().GetPrevRootMotion().mRotation.Dot(expected)), 1.0f, 1e-4f);

    // A root bone pointing straight up gives no heading: the actor keeps its own.
    MATRIX44 upright = MatrixFromAxisAngle(COORD3(1.0f, 0.0f, 0.0f), -1.5707964f);
    Actor().GetPoseBuffer()->GetMatrices()[Actor().FindBoneIndex(BONE_ROOT)] = upright;
    handlers.SetRootFromBone(&Actor());
    EXPECT_NEAR(Actor().GetHeading(), 0.7f, 1e-4f);
}

TEST_F(ActorServices, TheProxysFilterAndMotionTypeAreTheActorsProxys) {
    cHandlerServices& handlers = Handlers();
    EXPECT_EQ(handlers.GetProxyFilter(&Actor()), 0u);  // no proxy yet
    handlers.SetProxyFilter(&Actor(), 0x1287FBE);
    handlers.SetProxyMotionType(&Actor(), MOTION_KEYFRAMED);
    EXPECT_EQ(GetWorldPhysicsServices().GetProxyObject(&Actor()), nullptr);

    Actor().CreateCharacterProxy(0);
    ASSERT_NE(Actor().mProxy, nullptr);
    EXPECT_EQ(GetWorldPhysicsServices().GetProxyObject(&Actor()), Actor().mProxy);
    EXPECT_EQ(GetWorldPhysicsServices().GetProxyObject(nullptr), nullptr);

    handlers.SetProxyFilter(&Actor(), 0x1287FBE);
    EXPECT_EQ(Actor().mProxy->mMask, 0x1287FBEu);
    EXPECT_EQ(handlers.GetProxyFilter(&Actor()), 0x1287FBEu);
    handlers.UpdateProxyCollisionFilter(&Actor());
    EXPECT_EQ(handlers.GetProxyFilter(&Actor()), 0x1287FBEu);

    // The character proxy has no body of its own to take a motion type: the calls leave its filter
    // and its place alone.
    const COORD3 place = Actor().mProxy->GetPosition();
    for (int32_t type : {int32_t{MOTION_KEYFRAMED}, int32_t{MOTION_FIXED}, 3}) handlers.SetProxyMotionType(&Actor(), type);
    handlers.RestoreProxyMotionType(&Actor());
    EXPECT_EQ(Actor().mProxy->GetEntity(), nullptr);
    EXPECT_EQ(handlers.GetProxyFilter(&Actor()), 0x1287FBEu);
    EXPECT_EQ(Actor().mProxy->GetPosition(), place);
    EXPECT_EQ(handlers.GetProxyFilter(nullptr), 0u);
}

TEST_F(ActorServices, TheWeaponsSeeTheActorsHeight) {
    cPlayerWeaponServices& weapons = GetPlayerWeaponServices();
    EXPECT_FLOAT_EQ(weapons.GetActorHeight(Actor()), Actor().GetHeight());
    cNPCActor npc(&mWorld->Scene(), 0, nullptr, nullptr, nullptr, 0);
    EXPECT_FLOAT_EQ(weapons.GetActorHeight(npc), npc.GetHeight());
}

TEST_F(ActorServices, BonePositionsComeFromTheBuiltPose) {
    const COORD3 at(3.0f, 0.0f, -2.0f);
    cHangmanNooseRigServices& rig = GetHangmanNooseRigServices();
    cProjectileClothingServices& clothing = GetProjectileClothingServices();
    Actor().SetAnimFrame(at, 0.3f);
    // Before any pose: the rig sees the actor's own place, the clothing no bone.
    COORD3 hand(9.0f, 9.0f, 9.0f);
    ExpectNear(rig.GetBonePosition(Actor(), BONE_RIGHT_HAND_PROP), at);
    EXPECT_FALSE(clothing.GetBoneWorldPosition(Actor(), BONE_RIGHT_HAND_PROP, hand));

    struct tCase {
        int32_t mBone;
        bool mFound;
    };
    for (const tCase& c : {tCase{BONE_LEFT_HAND_PROP, true}, tCase{BONE_RIGHT_HAND_PROP, true}, tCase{BONE_NECK, true},
                           tCase{-1, false}, tCase{NUM_BONE_SLOTS, false}}) {
        SCOPED_TRACE(c.mBone);
        // Each bone its own place in the pose, away from the actor's.
        const COORD3 placed(at.x + 0.1f * static_cast<float>(c.mBone), 1.5f, at.z);
        if (c.mFound) PoseWith(at, 0.3f, c.mBone, MATRIX44::MakeTranslation(placed));
        const COORD3 expected = c.mFound ? placed : at;
        ExpectNear(rig.GetBonePosition(Actor(), c.mBone), expected);
        COORD3 out(9.0f, 9.0f, 9.0f);
        EXPECT_EQ(clothing.GetBoneWorldPosition(Actor(), c.mBone, out), c.mFound);
        ExpectNear(out, c.mFound ? expected : COORD3(9.0f, 9.0f, 9.0f));
    }
}

// A ragdoll pinned to an actor's bone holds a handle to the actor: the bone is read while the actor is
// the one the handle was taken of, and once the actor is despawned (its slot's next life) the pin has
// nothing to follow, so the ragdoll lets the body go.
TEST_F(ActorServices, ARagdollPinReadsTheActorsBoneUntilTheActorIsDespawned) {
    cGameZombieRagdollServices services;
    Actor().SetInactive(false);  // a playing actor
    const COORD3 placed(2.0f, 1.5f, -1.0f);
    PoseWith(COORD3(2.0f, 0.0f, -1.0f), 0.3f, BONE_NECK, MATRIX44::MakeTranslation(placed));
    const tActorHandle handle = tActorHandle::Of(&Actor());
    MATRIX44 out;
    ASSERT_TRUE(services.GetActorBoneMatrix(handle, BONE_NECK, out));
    ExpectNear(out.GetTranslation(), placed);
    EXPECT_FALSE(services.GetActorBoneMatrix(tActorHandle(), BONE_NECK, out));
    ++Actor().mGeneration;  // what a despawn does to the actor's slot
    EXPECT_FALSE(services.GetActorBoneMatrix(handle, BONE_NECK, out));
    EXPECT_TRUE(services.GetActorBoneMatrix(tActorHandle::Of(&Actor()), BONE_NECK, out)) << "its next life answers";
}

// An actor asked for a proxy while it has one keeps it (the scene's level-change reset asks its players
// again): the proxy is not freed and made anew, it takes its collision word back and stands where the
// actor stands.
TEST_F(ActorServices, AnActorThatHasAProxyKeepsItWhenAskedForOneAgain) {
    Actor().SetInactive(false);
    Actor().CreateCharacterProxy(0);
    cPhysicsProxyObject* proxy = Actor().mProxy;
    ASSERT_NE(proxy, nullptr);
    // What the AI installed on the proxy stays with it; a proxy made anew has none.
    struct tAllowAll : cProxyContactFilter {
        bool Allows(cPhysicsObject*, cPhysicsObject*) override { return true; }
    } filter;
    proxy->mContactFilter = &filter;
    proxy->mMask = 0x1287FBE;
    Actor().SetAnimFrame(COORD3(3.0f, 0.0f, -2.0f), 0.5f);
    Actor().CreateCharacterProxy(0);
    ASSERT_EQ(Actor().mProxy->mContactFilter, &filter) << "the proxy was made anew";
    proxy->mContactFilter = nullptr;
    EXPECT_EQ(Actor().mProxy, proxy);
    EXPECT_EQ(GetWorldPhysicsServices().GetProxyObject(&Actor()), proxy);
    EXPECT_EQ(proxy->mMask, cHumanActor::FILTER_DEFAULT);
    COORD3 grounded;
    proxy->ProjectOntoGround(grounded, Actor().GetPosition(), Actor().GetHeading());
    ExpectNear(proxy->GetPosition(), grounded);
}

// Placements and teleports of the props' services go through the actor controller: the actor, its
// animation frame and its proxy stand at the place at once, and the trigger volumes read the actor's
// motion and height from the proxy.
TEST_F(ActorServices, PlacementsAndTeleportsGoThroughTheActorController) {
    Actor().CreateCharacterProxy(0);
    ASSERT_NE(Actor().mProxy, nullptr);
    cGameEnvironmentEventServices events;
    cGameComboStationServices stations;
    cGameComboGarageServices garages(&mWorld->Scene());
    cGameTriggerVolumeServices volumes;
    struct tCase {
        const char* what;
        std::function<void(const COORD3&, float)> place;
        bool keepsHeading;
    } cases[] = {
        {"environment event", [&](const COORD3& p, float h) { events.PlaceActor(Actor(), p, h); }, false},
        {"combo station", [&](const COORD3& p, float h) { stations.PlaceActor(Actor(), p, h); }, false},
        {"combo garage", [&](const COORD3& p, float h) { garages.PlaceActor(Actor(), p, h); }, false},
        {"trigger volume", [&](const COORD3& p, float) { volumes.TeleportActor(&Actor(), p); }, true},
    };
    float step = 1.0f;
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.what);
        Actor().SetAnimFrame(COORD3(0.0f, 0.0f, 0.0f), 0.25f);
        const COORD3 target(step, 2.0f, -step);
        c.place(target, 1.0f);
        step += 1.0f;
        ExpectNear(Actor().GetPosition(), target);
        EXPECT_NEAR(Actor().GetHeading(), c.keepsHeading ? 0.25f : 1.0f, 1e-5f);
        COORD3 grounded;
        Actor().mProxy->ProjectOntoGround(grounded, target, Actor().GetHeading());
        ExpectNear(Actor().mProxy->GetPosition(), grounded);
        COORD3 previous, current;
        volumes.GetActorMotion(&Actor(), previous, current);
        ExpectNear(current, target);
        ExpectNear(previous, target);
    }
    // The proxy's default shape stands the actor's full height.
    EXPECT_NEAR(volumes.GetActorHeight(&Actor()), -2.0f * Actor().mProxy->GetShapeOffset(), 1e-5f);
    EXPECT_GT(volumes.GetActorHeight(&Actor()), 1.0f);
}

TEST_F(ActorServices, TheActorsProxyMeetsTheZombieBehindTheObject) {
    Actor().CreateCharacterProxy(0);
    ASSERT_NE(Actor().mProxy, nullptr);
    auto* listener = static_cast<cActorProxyListener*>(Actor().mProxy->mOwnedListener);
    ASSERT_NE(listener, nullptr);
    testsupport::cLoneZombie zombie(&mWorld->Scene(), 2);
    tZombieUpdateInfo info;
    zombie.mUpdateInfo = &info;
    cZombieProxyObject proxy;
    proxy.mProxyOwner = &zombie;
    info.mBodyPosition = COORD3(1.0f, 0.0f, 2.0f);
    info.mBodyVelocity = COORD3(0.0f, 0.0f, -3.0f);
    info.mGrabbingActor = &Actor();
    zombie.SetDesiredState(ZOMBIESTATE_WANDER, false);

    // What the listener reads of the zombie is the zombie's own record.
    tProxyZombieState* state = GetActorProxyServices().GetZombie(&proxy);
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->mZombie, &zombie);
    EXPECT_TRUE(state->mUpdating);
    EXPECT_EQ(state->mHeldBy, nullptr);
    EXPECT_TRUE(state->mHasGrapplePartner);
    EXPECT_EQ(state->mDesiredState, ZOMBIESTATE_WANDER);
    EXPECT_EQ(state->mProxy, &proxy);
    EXPECT_EQ(state->mBodyVelocity.z, -3.0f);
    EXPECT_EQ(state->mBodyPosition.z, 2.0f);
    EXPECT_EQ(GetActorProxyServices().GetZombie(Actor().mProxy), nullptr) << "an actor's proxy is no zombie";

    // A zombie the actor holds lets the actor's proxy through; any other only stops moving it.
    tSurfacePlane plane;
    plane.mPlane[1] = 1.0f;
    EXPECT_TRUE(listener->OnSurface(&proxy, &plane));
    EXPECT_EQ(plane.mPlane[3], 0.0f);
    info.mHoldingActor = &Actor();
    EXPECT_TRUE(listener->OnSurface(&proxy, &plane));
    EXPECT_EQ(plane.mPlane[3], 1.0f);
    zombie.TakeOutOfPlay();
    EXPECT_EQ(GetActorProxyServices().GetZombie(&proxy), nullptr) << "a record back in the pool";
    zombie.mUpdateInfo = nullptr;
}

TEST_F(ActorServices, TheProxysSecondCarryingSetIsTheActorsFallingStates) {
    cAnimStateController* main = Actor().GetAnimController(MAIN);
    ASSERT_NE(main, nullptr);
    int32_t falling = 0;
    for (int32_t s = 0; s < ANIMSTATE_MAX; ++s) {
        main->mCurrentState = s;
        const bool expected = Actor().GetStatusInfo().IsCarryingStateAlt();
        falling += expected ? 1 : 0;
        ASSERT_EQ(GetActorProxyServices().IsInStateSet(&Actor(), eProxyStateSet::CARRYING_ALT), expected) << s;
    }
    EXPECT_GT(falling, 0);
}

// A vehicle's shove goes to the actor's mover: the controller's push ramps up over the value's seconds,
// and a second shove while one runs keeps what the first built up.
TEST_F(ActorServices, AShoveIsCarriedByTheStatussMoverOverItsSeconds) {
    mWorld->Scene().SetElapsedSeconds(10.0f);
    cHumanStatusInfo& status = Actor().GetStatusInfo();
    cActorProxyServices& services = GetActorProxyServices();
    services.RecordPush(&Actor(), COORD3(2.0f, 0.0f, 0.0f), 0.1f);
    status.UpdateMover(0.05f);
    ASSERT_TRUE(status.mPushVelocitySet);
    ExpectNear(status.GetPushVelocity(), COORD3(1.0f, 0.0f, 0.0f));
    status.ClearPushVelocity();
    services.RecordPush(&Actor(), COORD3(0.0f, 0.0f, 4.0f), 0.1f);
    status.UpdateMover(0.05f);
    ExpectNear(status.GetPushVelocity(), COORD3(1.0f, 0.0f, 2.0f));
    // Once the time is up the mover stops; a shove then starts afresh.
    mWorld->Scene().SetElapsedSeconds(11.0f);
    status.UpdateMover(0.05f);
    status.ClearPushVelocity();
    status.UpdateMover(0.05f);
    EXPECT_FALSE(status.mPushVelocitySet);
    services.RecordPush(&Actor(), COORD3(0.0f, 2.0f, 0.0f), 0.1f);
    status.UpdateMover(0.05f);
    ExpectNear(status.GetPushVelocity(), COORD3(0.0f, 1.0f, 0.0f));
}

// Two actors' proxies that meet turn aside: an NPC turns by the angle about the point through its
// push, its next motion step moving it around that point; a player keeps no push and is left alone.
TEST_F(ActorServices, AnNPCTurnsAsideAboutThePointAndAPlayerIsLeftAlone) {
    cNPCActor npc(&mWorld->Scene(), 0, nullptr, nullptr, nullptr, 0);
    cNPCStatusInfo* status = npc.GetNPCStatusInfo();
    ASSERT_NE(status, nullptr);
    npc.SetPosition(COORD3(1.0f, 0.0f, 0.0f));
    const float angle = 0.13962634f;
    GetActorProxyServices().TurnAside(&npc, angle, COORD3(0.0f, 0.0f, 0.0f));
    EXPECT_FLOAT_EQ(status->mPushAngle, angle);
    ExpectNear(status->mPushOrigin, COORD3(0.0f, 0.0f, 0.0f));
    status->UpdateMotion(1.0f / 30.0f);
    ASSERT_TRUE(status->mPushVelocitySet);
    EXPECT_LT(status->GetPushVelocity().z, 0.0f) << "moves around the point, not towards it";
    EXPECT_NEAR(status->mPushAngle, angle * 0.8f, 1e-6f);

    GetActorProxyServices().TurnAside(&Actor(), angle, COORD3(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(Actor().GetNPCStatusInfo(), nullptr);
    EXPECT_FALSE(Actor().GetStatusInfo().mPushVelocitySet);
}

}  // namespace
