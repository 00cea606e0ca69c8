// The handlers of thrown, launched, created and broken props, hit effects, doors and trigger volumes,
// between the two machines of a session: what one sends takes effect on both, and what a peer sends
// out of range does nothing anywhere.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>

#include "library/systemlib/testing/testsupport.h"
#include "source/common/ai/environmentmanager/door.h"
#include "source/common/ai/environmentmanager/gameobjectfactory.h"
#include "source/common/ai/tests/handlertestworld.h"
#include "source/common/assets/assetfactoryobjects/item/baseitem.h"
#include "source/common/assets/assetfactoryobjects/item/gameobjectitems.h"
#include "source/common/assets/layoutobjects.h"
#include "source/common/core/config.h"
#include "source/common/core/packetbuffer.h"
#include "source/common/core/telemetrymanager.h"

namespace {

using namespace handlertest;
using broadcasthandlers::UnpackHighLevelEffects;

class PropHandlers : public cHandlerWorld {};

TEST_F(PropHandlers, AThrownPropIsPlacedAtTheThrowOffsetReleasedAndLaunchedOnBothMachines) {
    cDynamicProp* crate[2] = {};
    CreateEverywhere("Crate", crate);
    cPortableItem item[2];
    for (int32_t machine : {HOST, CLIENT}) {
        // The offset is scaled by 0.3048037 before it is added to the event's position: x becomes
        // 10 + 1 * 0.3048037 = 10.3048, and y becomes 0 + 2 * 0.3048037 = 0.6096.
        item[machine].mThrowOffset = COORD3(1.0f, 2.0f, 0.0f);
        // Each prop points at a local item, so the items must outlive the handling of the event.
        crate[machine]->mItemDef = &item[machine];
        crate[machine]->SetLinearVelocity(COORD3(5.0f, 0.0f, 0.0f));
        mServices[machine].mInHand = true;
    }
    cPropThrownBroadcastEvent thrown;
    // The kind says which pointer of the reference counts, so it is set along with the actor; the
    // zombie test below sets the other pair.
    thrown.mThrower.mKind = tEventObjectRef::KIND_ACTOR;
    thrown.mThrower.mActor = Player(HOST, 0);
    thrown.mProp = crate[HOST];
    thrown.mPosition = COORD3(10.0f, 0.0f, -4.0f);
    thrown.mVelocity = COORD3(0.0f, 3.0f, 9.0f);
    thrown.mSpin = COORD3(1.0f, 0.0f, 0.0f);
    SendAndPump(HOST, thrown);

    for (int32_t machine : {HOST, CLIENT}) {
        const COORD3& at = crate[machine]->mTransform->mPosition;
        EXPECT_NEAR(at.x, 10.0f + 0.3048037f, 1e-4f) << machine;
        EXPECT_NEAR(at.y, 2.0f * 0.3048037f, 1e-3f) << machine;
        EXPECT_NEAR(at.z, -4.0f, 1e-3f);
        EXPECT_NE(crate[machine]->mTransform->mFlag & 0x2000u, 0u) << "marked thrown";
        const cRecordingHandlerServices& services = mServices[machine];
        // The thrower must be resolved to this machine's own player 0, although the event was
        // filled with the host's pointer.
        EXPECT_EQ(services.mThrower, Player(machine, 0));
        EXPECT_EQ(services.Count("ThrowProp"), 1);
        EXPECT_NEAR(services.mThrowVelocity.z, 9.0f, 0.01f);
        EXPECT_EQ(services.mThrowSpin, COORD3(1.0f, 0.0f, 0.0f));
        // The whole list is compared, so both the order and the absence of other notes count: the
        // prop is released first and reported as thrown second.
        EXPECT_EQ(mAI[machine]->Names(), (std::vector<std::string>{"NotifyPropReleased", "OnPropThrown"})) << machine;
        EXPECT_EQ(mAI[machine]->Find("OnPropThrown")->mArguments[0], reinterpret_cast<uintptr_t>(Player(machine, 0)));
    }
}

TEST_F(PropHandlers, AThrowWithoutAThrowerRecordsNoneAndReleasesNothing) {
    cDynamicProp* crate[2] = {};
    CreateEverywhere("Crate", crate);
    // The prop is said to be in hand, so the missing release below comes from the missing thrower
    // and not from an empty hand.
    mServices[CLIENT].mInHand = true;
    cPropThrownBroadcastEvent thrown;
    thrown.mProp = crate[HOST];
    thrown.mVelocity = COORD3(0.0f, 0.0f, 2.0f);
    SendAndPump(HOST, thrown);
    EXPECT_EQ(mServices[CLIENT].Count("ThrowProp"), 1);
    EXPECT_EQ(mServices[CLIENT].Count("SetThrower"), 0);
    EXPECT_EQ(mAI[CLIENT]->Count("NotifyPropReleased"), 0);
    // The 0x2000 bit goes with a known thrower: the throw above sets it, while here the throw is
    // carried out and the bit stays clear.
    EXPECT_EQ(crate[CLIENT]->mTransform->mFlag & 0x2000u, 0u);
    EXPECT_EQ(mAI[CLIENT]->Find("OnPropThrown")->mArguments[0], 0u);
}

TEST_F(PropHandlers, AZombieThrowLetsThePropGoOfWhatItCarries) {
    cDynamicProp* crate[2] = {};
    CreateEverywhere("Crate", crate);
    cPropThrownBroadcastEvent thrown;
    thrown.mThrower.mKind = tEventObjectRef::KIND_ZOMBIE;
    thrown.mThrower.mZombie = Zombie(HOST);
    thrown.mProp = crate[HOST];
    SendAndPump(HOST, thrown);
    for (int32_t machine : {HOST, CLIENT}) {
        EXPECT_EQ(mServices[machine].Count("ReleaseAttachments"), 1);
        const auto* left = mAI[machine]->Find("OnPropLeftZombie");
        ASSERT_NE(left, nullptr);
        // The second argument is the zombie, and it has to be the receiving machine's own object
        // rather than the pointer from the host's event.
        EXPECT_EQ(left->mArguments[1], reinterpret_cast<uintptr_t>(Zombie(machine)));
        EXPECT_EQ(mServices[machine].mThrowRef.mZombie, Zombie(machine));
    }
}

TEST_F(PropHandlers, APropCreatedByAThrowIsFlaggedAndEitherThrownByEventOrGroupedWithItsThrower) {
    cCreateAndThrowPropBroadcastEvent create;
    create.mActor = Player(HOST, 0);
    create.mDirection = COORD3(0.0f, 0.0f, 2.0f);
    // With both flags on, the new prop gets the two bits of 0x3000000 and is thrown through a
    // PropThrown event of its own.
    create.mFlags[0] = true;
    create.mFlags[1] = true;
    SendAndPump(HOST, create, BROADCAST_LOCAL_ONLY);
    // Going from the slot to the id and back to the prop also shows that the new prop can be found
    // by its instance id.
    cProp* made = Environment(HOST).GetPropByInstanceId(Environment(HOST).GetPropInSlot(0)->GetInstanceId());
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->mTransform->mFlag & 0x3000000u, 0x3000000u);
    // The PropThrown it sent was handled here on the spot and went out to the peer.
    EXPECT_EQ(mAI[HOST]->Count("OnPropThrown"), 1);
    EXPECT_EQ(mServices[HOST].Count("ThrowProp"), 1);
    // The creation event was local only, so the single event counted here is the PropThrown that
    // its handler sent.
    EXPECT_EQ(mSession.SentBy(HOST), 1);

    cCreateAndThrowPropBroadcastEvent direct;
    direct.mActor = Player(HOST, 0);
    direct.mDirection = COORD3(0.0f, 0.0f, 2.0f);
    // With both flags off, the handler throws the prop itself: no second event, so ThrowProp stays
    // at 1, but the thrower is grouped with the prop.
    direct.mFlags[0] = false;
    direct.mFlags[1] = false;
    SendAndPump(HOST, direct, BROADCAST_LOCAL_ONLY);
    EXPECT_EQ(mServices[HOST].Count("ThrowProp"), 1) << "no second throw event";
    EXPECT_EQ(mServices[HOST].Count("GroupThrowerWithProp"), 1);
    EXPECT_FLOAT_EQ(mServices[HOST].mGroupSeparation, 0.4f);
    // The records were not cleared between the two halves, so 2 means one note from the event path
    // and one from the direct path.
    EXPECT_EQ(mAI[HOST]->Count("OnPropThrown"), 2);
}

TEST_F(PropHandlers, ALaunchedPropFliesAtFifteenTimesItsDirection) {
    cCreateAndLaunchPropBroadcastEvent launch;
    launch.mDirection = COORD3(0.0f, 1.0f, 0.0f);
    launch.mActor = Player(HOST, 0);
    SendAndPump(HOST, launch, BROADCAST_LOCAL_ONLY);
    // No prop was made before this, so the launched one is looked for in the first slot.
    cProp* made = Environment(HOST).GetPropInSlot(0);
    ASSERT_NE(made, nullptr);
    // A launch leaves the same 0x2000 mark as a throw by a known thrower, and it records the actor
    // as the thrower too.
    EXPECT_EQ(made->mTransform->mFlag & 0x2000u, 0x2000u);
    EXPECT_EQ(mServices[HOST].mThrower, Player(HOST, 0));
}

TEST_F(PropHandlers, AThrowOrLaunchWithAValueThatIsNotANumberIsRefused) {
    cDynamicProp* crate[2] = {};
    CreateEverywhere("Crate", crate);
    cPropThrownBroadcastEvent thrown;
    thrown.mProp = crate[HOST];
    // One bad component is enough to refuse the whole event; the x and z parts are ordinary
    // numbers.
    thrown.mVelocity = COORD3(0.0f, std::nanf(""), 2.0f);
    SendAndPump(HOST, thrown);
    EXPECT_EQ(mServices[CLIENT].Count("ThrowProp"), 0);
    EXPECT_EQ(mAI[CLIENT]->Count("OnPropThrown"), 0);
    cCreateAndLaunchPropBroadcastEvent launch;
    launch.mDirection = COORD3(std::numeric_limits<float>::infinity(), 0.0f, 0.0f);
    launch.mActor = Player(HOST, 0);
    SendAndPump(HOST, launch, BROADCAST_LOCAL_ONLY);
    // The crate made above takes the first slot, so a launched prop would have shown up in slot 1.
    // No thrower being recorded shows that the launch was refused before that step.
    EXPECT_EQ(Environment(HOST).GetPropInSlot(1), nullptr);
    EXPECT_EQ(mServices[HOST].Count("SetThrower"), 0);
}

TEST_F(PropHandlers, AProjectileGoesToTheFirstLauncherThePropHasAndANonLauncherAsserts) {
    cDynamicProp* gun[2] = {};
    CreateEverywhere("Launcher", gun);
    mServices[CLIENT].mLauncher = true;
    // Both kinds are switched on to show their order: the launcher is tried first and the vehicle
    // weapon is then left alone.
    mServices[CLIENT].mVehicleWeapon = true;
    cLaunchProjectileBroadcastEvent launch;
    launch.mProp = gun[HOST];
    // The recorder is static and keeps what earlier code left in it, so it is emptied before
    // anything is counted.
    testsupport::cAssertRecorder::Clear();
    SendAndPump(HOST, launch, BROADCAST_NET_ONLY);
    EXPECT_EQ(mServices[CLIENT].mLaunchedBy, "launcher");
    EXPECT_EQ(mServices[CLIENT].Count("Launch:vehicle"), 0);
    EXPECT_EQ(testsupport::cAssertRecorder::Count(), 0u);

    SendAndPump(CLIENT, launch, BROADCAST_LOCAL_ONLY);
    EXPECT_EQ(mServices[HOST].mLaunchedBy, "");
    // The client now sends and handles the event itself, so the event has to name the client's
    // gun.
    launch.mProp = gun[CLIENT];
    // With neither kind present the prop cannot launch anything, which asserts when the event is
    // the machine's own.
    mServices[CLIENT].mLauncher = mServices[CLIENT].mVehicleWeapon = false;
    SendAndPump(CLIENT, launch, BROADCAST_LOCAL_ONLY);
    EXPECT_TRUE(testsupport::cAssertRecorder::Saw("prop is not a launcher"));
    // Cleared so that the zero expected below speaks only of the peer's event.
    testsupport::cAssertRecorder::Clear();

    // The same fault in a peer's event is dropped: a peer cannot stop this machine.
    launch.mProp = gun[HOST];
    SendAndPump(HOST, launch, BROADCAST_NET_ONLY);
    EXPECT_EQ(testsupport::cAssertRecorder::Count(), 0u);
}

TEST_F(PropHandlers, ALaunchWithValuesThatAreNotNumbersOrANextIdOfNoOwnerIsDropped) {
    cDynamicProp* gun[2] = {};
    CreateEverywhere("Launcher", gun);
    mServices[CLIENT].mLauncher = true;
    const float nan = std::nanf("");
    const float inf = std::numeric_limits<float>::infinity();
    struct tCase {
        const char* mName;
        // An id keeps its owner above bit 12 and its index in the low 13 bits. Thus (3 << 13) | 7
        // is 24583, and (4 << 13) | 8191 is 40959, the highest one accepted here; 5 << 13 is
        // 40960, one past it. Of the two negative values only -1 passes, as no next prop.
        int32_t mNextId;
        // The three bad rows each spoil a different vector on a different axis, so a check that
        // looked at one component alone would let one of them through.
        COORD3 mPosition, mVelocity, mSpin;
        bool mLaunched;
    } cases[] = {
        {"none next", -1, {}, {}, {}, true},
        {"a user player's", (3 << 13) | 7, {}, {}, {}, true},
        {"the shared owner's", (4 << 13) | 8191, {}, {}, {}, true},
        {"owner five", 5 << 13, {}, {}, {}, false},
        {"beyond sixteen bits", 0x10000, {}, {}, {}, false},
        {"another negative", -2, {}, {}, {}, false},
        {"position", -1, {nan, 0.0f, 0.0f}, {}, {}, false},
        {"velocity", -1, {}, {0.0f, inf, 0.0f}, {}, false},
        {"spin", -1, {}, {}, {0.0f, 0.0f, nan}, false},
    };
    for (const tCase& c : cases) {
        // Emptied for each row, since a launch from an earlier row would otherwise pass for one by
        // this row.
        mServices[CLIENT].mLaunchedBy.clear();
        cLaunchProjectileBroadcastEvent launch;
        launch.mProp = gun[HOST];
        launch.mNewPropRawInstanceId = c.mNextId;
        launch.mPosition = c.mPosition;
        launch.mVelocity = c.mVelocity;
        launch.mSpin = c.mSpin;
        SendAndPump(HOST, launch, BROADCAST_NET_ONLY);
        EXPECT_EQ(mServices[CLIENT].mLaunchedBy, c.mLaunched ? "launcher" : "") << c.mName;
    }
}

TEST_F(PropHandlers, ACreationRequestRunsItsOpCodeAndFollowsItsHiddenFlags) {
    struct tCase {
        // Bit 0x200 asks for the op-code to be run. Without it op-code 2 is ignored, as the third
        // row shows, and with it an unknown op-code such as 4 still leaves the prop created.
        uint32_t mFlags;
        int32_t mOpCode;
        // Each flag is tried alone: the first hides the prop, the second gives it the fixed render
        // class, and the third changes nothing for a prop that is not a thrown object.
        bool mHidden[3];
        std::vector<std::string> mCalls;
        bool mHiddenAfter;
        uint32_t mFlagBits;
    } cases[] = {
        {0x200, 2, {false, false, false}, {"CreateItem", "RunPropOpCode:2"}, false, 0},
        {0x200, 4, {false, false, false}, {"CreateItem"}, false, 0},  // no such op-code
        {0, 2, {true, false, false}, {"CreateItem"}, true, 0},        // no op-code asked
        {0, 0, {false, true, false}, {"CreateItem", "SetActorFixedRenderClass"}, false, 0x1010000u},
        {0, 0, {false, false, true}, {"CreateItem"}, false, 0},  // not a thrown object
    };
    for (const tCase& c : cases) {
        // The lists are compared whole, so the calls of the row before must be gone.
        mServices[HOST].mCalls.clear();
        cPropCreationRequestBroadcastEvent request;
        request.mParams.mFlags = c.mFlags;
        request.mOpCode = c.mOpCode;
        for (int32_t i = 0; i < 3; ++i) request.mHidden[i] = c.mHidden[i];
        Deliver(HOST, request);
        EXPECT_EQ(mServices[HOST].mCalls, c.mCalls) << c.mFlags << " " << c.mOpCode;
        const tPropTransform* made = mServices[HOST].mLastCreated->mTransform;
        EXPECT_EQ((made->mFlag2 & tPropFlags::FLAG2_HIDDEN) != 0, c.mHiddenAfter);
        // A dynamic prop is made with bit 16 already; the fixed render class adds the sync bit.
        EXPECT_EQ(made->mFlag & 0x1010000u, c.mFlagBits | 0x10000u);
    }
}

TEST_F(PropHandlers, PropActionsSixAndSevenShowAndHideThePropWithItsTimer) {
    cDynamicProp* lamp[2] = {};
    CreateEverywhere("Lamp", lamp);
    cPropActionBroadcastEvent action;
    // Hiding comes first. A prop that was never hidden would pass the second check even if the
    // show action did nothing.
    action.SetKind7(lamp[HOST]);
    Deliver(HOST, action);
    EXPECT_NE(lamp[HOST]->mTransform->mFlag2 & tPropFlags::FLAG2_HIDDEN, 0u);
    action.SetKind6(lamp[HOST]);
    Deliver(HOST, action);
    EXPECT_EQ(lamp[HOST]->mTransform->mFlag2 & tPropFlags::FLAG2_HIDDEN, 0u);
    // Hiding clears the timer with key 4 and showing restarts it, in the order in which the two
    // actions were delivered.
    EXPECT_EQ(mServices[HOST].mCalls, (std::vector<std::string>{"ClearKeyedTimer:4", "RestartKeyedTimer:4"}));
}

// Builds the word that UnpackHighLevelEffects reads. The zombie and the slot are stored plus one,
// so -1 becomes 0 and means none. Nothing is masked, so a value too wide for its field would run
// into the next one; 511 is the largest effect id that fits in nine bits.
uint64_t PackEffects(int32_t zombie, int32_t slot, int32_t kind, int32_t impact, int32_t body, int32_t prop,
                     int32_t bodyLocator = 0) {
    // Each part is widened to 64 bits before it is shifted, because shifting a 32-bit value by 33
    // or more is undefined.
    return static_cast<uint64_t>(zombie + 1) | (static_cast<uint64_t>(bodyLocator) << 19) |
           (static_cast<uint64_t>(slot + 1) << 25) | (static_cast<uint64_t>(impact) << 33) |
           (static_cast<uint64_t>(body) << 42) | (static_cast<uint64_t>(prop) << 51) |
           (static_cast<uint64_t>(kind) << 60);
}

TEST(HighLevelEffectsWord, FieldsAreUnpackedAndOutOfRangeMeansNone) {
    struct tCase {
        uint64_t mPacked;
        // None is written as -1 for the actor and the zombie but as 0 for the effect. An NPC slot
        // comes out as slot + 4, so slot 3 gives 7, after the player slots.
        int32_t mActor, mZombie, mImpact;
    } cases[] = {
        {PackEffects(-1, 3, 1, 12, 0, 0), 7, -1, 12},  // NPC slot 3 is actor index 7
        {PackEffects(9, 2, 0, 370, 0, 0), 2, 9, 370},  // player slot 2, the last effect id
        {PackEffects(0, 11, 1, 371, 0, 0), -1, 0, 0},  // no NPC slot 11, no effect 371
        {PackEffects(0, 5, 0, 511, 0, 0), -1, 0, 0},   // no player 5
        {PackEffects(0, 1, 2, 5, 0, 0), -1, 0, 5},     // no actor kind 2
        {PackEffects(-1, -1, 0, 0, 0, 0), -1, -1, 0},  // nothing at all
    };
    for (const tCase& c : cases) {
        // Fields are judged one by one: the row with actor kind 2 loses its actor but keeps zombie
        // 0 and effect 5.
        const auto word = UnpackHighLevelEffects(c.mPacked);
        EXPECT_EQ(word.mActorIndex, c.mActor) << std::hex << c.mPacked;
        EXPECT_EQ(word.mZombieIndex, c.mZombie) << std::hex << c.mPacked;
        EXPECT_EQ(word.mImpactEffect, c.mImpact) << std::hex << c.mPacked;
    }
    // The snapshot mark is bit 62, just above the two bits that hold the actor kind.
    EXPECT_TRUE(UnpackHighLevelEffects(1ull << 62).mHasSnapshot);
}

TEST_F(PropHandlers, AnImpactEffectNeedsAnImpactPositionAndIsTurnedAlongTheDirection) {
    // gConfig is one global for both machines, so the test changes a copy's worth of settings and
    // puts the saved values back at its end.
    const tConfig saved = gConfig;
    gConfig.disable_blood_on_impact = 0;
    cPlayHighLevelEffectsBroadcastEvent effects;
    effects.mPackedDataU64 = PackEffects(-1, 3, 1, 12, 0, 0);
    // The length of 2 is deliberate input: the expected axis below is (0, 0, 1), so the direction
    // must be brought to unit length.
    effects.mDirection = COORD3(0.0f, 0.0f, 2.0f);
    SendAndPump(HOST, effects);
    // mImpactPosition has not been set yet, and a position at the origin counts as no impact, so
    // the otherwise valid effect 12 is not spawned.
    for (int32_t machine : {HOST, CLIENT}) EXPECT_EQ(mServices[machine].Count("SpawnEffect"), 0) << "at the origin";

    effects.mImpactPosition = COORD3(1.0f, 2.0f, 3.0f);
    SendAndPump(HOST, effects);
    for (int32_t machine : {HOST, CLIENT}) {
        // The vector must hold exactly one 7, which is NPC slot 3 as an actor index; a second
        // entry would mean that the send at the origin had spawned something.
        ASSERT_EQ(mServices[machine].mEffectActorIndices, std::vector<int32_t>{7}) << machine;
        EXPECT_EQ(mServices[machine].Count("SetEffectTransform"), 1);
        // d = +z, r = up: s = z x y = -x, t = z x -x = -y.
        const MATRIX44 expected =
            MATRIX44::FromAxes(COORD3(0, 0, 1), COORD3(-1, 0, 0), COORD3(0, -1, 0), COORD3(1.0f, 2.0f, 3.0f));
        for (int32_t i = 0; i < 16; ++i) EXPECT_NEAR(mServices[machine].mEffectAxes.m[i], expected.m[i], 1e-5f) << i;
    }

    // Straight up, the reference axis is x.
    const MATRIX44 up = broadcasthandlers::ImpactAxes(COORD3(0.0f, 3.0f, 0.0f), COORD3(0.0f, 0.0f, 0.0f));
    const MATRIX44 expected = MATRIX44::FromAxes(COORD3(0, 1, 0), COORD3(0, 0, -1), COORD3(-1, 0, 0), COORD3(0, 0, 0));
    for (int32_t i = 0; i < 16; ++i) EXPECT_NEAR(up.m[i], expected.m[i], 1e-5f) << i;

    gConfig.disable_blood_on_impact = 1;
    SendAndPump(HOST, effects);
    // The count is cumulative, so 1 is the spawn from the send before and the switched-off effect
    // has added nothing.
    EXPECT_EQ(mServices[CLIENT].Count("SpawnEffect"), 1) << "switched off";
    gConfig = saved;
}

TEST_F(PropHandlers, ABodyEffectOnTheZombiePlaysItsSoundOnce) {
    const tConfig saved = gConfig;
    gConfig.disable_blood_follow_victim = 0;
    cPlayHighLevelEffectsBroadcastEvent effects;
    // Only the body effect, 20 at locator 2, is filled in. No impact position is given, and the
    // effect plays all the same because it is placed on the zombie.
    effects.mPackedDataU64 = PackEffects(ZOMBIE_INDEX, 0, 0, 0, 20, 0, 2);
    SendAndPump(HOST, effects);
    for (int32_t machine : {HOST, CLIENT}) {
        EXPECT_EQ(mServices[machine].Count("SpawnEffectOnZombie"), 1);
        EXPECT_EQ(mServices[machine].Count("PlayImpactSound"), 1);
    }
    gConfig = saved;
}

TEST_F(PropHandlers, AStaticPropDestructionReachesTheAIOnEveryMachineWithItsMeshes) {
    tPropTransform transforms[2];
    // The transforms are declared first because each prop keeps a pointer to its own. The props
    // differ by machine, as each machine would find its own copy.
    cProp statics[2] = {cProp(&transforms[0]), cProp(&transforms[1])};
    for (int32_t machine : {HOST, CLIENT}) {
        mServices[machine].mStaticProp = &statics[machine];
        mServices[machine].mStaticPropCount = 10;
    }
    cStaticPropDestroyedBroadcastEvent destroyed;
    // The low sixteen bits are the index among the zone's props. With ten props, 9 is the last
    // valid one, and the test below shows 10 being refused.
    destroyed.mPropId = (3 << 16) | 9;
    destroyed.mColMeshIndex = 1;
    destroyed.mRenderMeshIndex = 2;
    SendAndPump(HOST, destroyed);
    for (int32_t machine : {HOST, CLIENT}) {
        const auto* note = mAI[machine]->Find("OnStaticPropDestroyed");
        ASSERT_NE(note, nullptr);
        // The second and third arguments carry the collision mesh and the render mesh through
        // unchanged.
        EXPECT_EQ(note->mArguments[1], 1u);
        EXPECT_EQ(note->mArguments[2], 2u);
    }
}

TEST_F(PropHandlers, AStaticPropDestructionNamingWhatIsNotThereIsDroppedEverywhere) {
    tPropTransform transform;
    cProp statics(&transform);
    struct tCase {
        // Each row breaks one thing and leaves the rest valid, so a refusal can only come from
        // that one. A mesh index of -2 is refused as lying below -1, the value for none.
        int32_t mPropId, mCollision, mRender;
        bool mLoaded;
    } cases[] = {
        {(1 << 16) | 10, 0, 0, true},  // index past the zone's props
        {(1 << 16) | 2, 4, 0, true},   // collision mesh past the prop's
        {(1 << 16) | 2, 0, 7, true},   // render mesh past the prop's
        {(1 << 16) | 2, -2, 0, true},  // below none
        {(1 << 16) | 2, 0, 0, false},  // zone not loaded
    };
    for (const tCase& c : cases) {
        // The services are set again for each row, since the loaded state differs between rows.
        for (int32_t machine : {HOST, CLIENT}) {
            mServices[machine].mStaticProp = &statics;
            mServices[machine].mStaticPropCount = 10;
            mServices[machine].mZoneLoaded = c.mLoaded;
        }
        cStaticPropDestroyedBroadcastEvent destroyed;
        destroyed.mPropId = c.mPropId;
        destroyed.mColMeshIndex = c.mCollision;
        destroyed.mRenderMeshIndex = c.mRender;
        SendAndPump(HOST, destroyed);
    }
    // Checked once after all the rows: the notes add up, so a single row accepted on either
    // machine makes the count differ from 0.
    for (int32_t machine : {HOST, CLIENT}) {
        EXPECT_EQ(mAI[machine]->Count("OnStaticPropDestroyed"), 0) << machine;
    }
}

// Held outside the test because the poster is a lambda without captures and cannot reach a local
// variable. Being shared, it is cleared before use.
std::vector<std::string> gTelemetryValues;

TEST_F(PropHandlers, ADoorOpenedWideReportsNoanimForAnActorThatMayNotPass) {
    cDynamicProp* door[2] = {};
    CreateEverywhere("Door", door);
    // Marks the prop as a door in the recording services, each machine under its own prop pointer.
    for (int32_t machine : {HOST, CLIENT}) mServices[machine].mExtensions[door[machine]] = ePropExtension::DOOR;
    mServices[HOST].mCanPass = false;
    const tConfig saved = gConfig;
    gConfig.soak_test_timer_expired_DONT_USE = 1;
    cTelemetryManager* telemetry = mAI[HOST]->GetTelemetryManager();
    ASSERT_NE(telemetry, nullptr);
    gTelemetryValues.clear();
    telemetry->SetPoster([](const char*, int32_t count, const cStringName*, const cStringName* values) {
        // The texts are copied into strings, so the checks do not depend on the arrays handed to
        // the poster after it returns.
        for (int32_t i = 0; i < count; ++i) gTelemetryValues.push_back(values[i].GetText());
    });
    cDoorInteractionBroadcastEvent open;
    // State 9 is the opening by width, which takes its amount from mWidth. Unlike states 2, 5 and
    // 6, the host accepts it from a client.
    open.mNextDoorState = 9;
    open.mActor = Player(CLIENT, 1);
    open.mProp = door[CLIENT];
    open.mWidth = 1.0f;
    // The host decides the widths: the client's request is handled there alone.
    SendAndPump(CLIENT, open);
    gConfig = saved;
    // The sender does nothing itself even though the route is the normal one, while the host's
    // list below shows the work being done there.
    EXPECT_TRUE(mServices[CLIENT].mCalls.empty());
    EXPECT_EQ(mServices[HOST].mCalls, (std::vector<std::string>{"DoorOpenByWidth", "NotifyAVDoorUsed"}));
    // Looks for a value anywhere in what was posted, so the order of the values and any further
    // ones do not matter.
    auto has = [](const char* text) {
        for (const std::string& value : gTelemetryValues)
            if (value == text) return true;
        return false;
    };
    EXPECT_TRUE(has("dooropen"));
    EXPECT_TRUE(has("BackDoor"));
    EXPECT_TRUE(has("noanim"));
}

TEST_F(PropHandlers, UsingADoorTellsTheAIThenWorksTheDoorAndAsksForItsAnimation) {
    cDynamicProp* door[2] = {};
    CreateEverywhere("Door", door);
    for (int32_t machine : {HOST, CLIENT}) mServices[machine].mExtensions[door[machine]] = ePropExtension::DOOR;
    // Only the client reports the actor on the door's side, so one event has to give two different
    // animation parameters, 38 on the host and 6 on the client.
    mServices[CLIENT].mDoorSide = true;
    cDoorInteractionBroadcastEvent use;
    use.mNextDoorState = 5;
    use.mActor = Player(HOST, 0);
    use.mProp = door[HOST];
    SendAndPump(HOST, use);
    // The AI is told once. The service calls are kept in a separate list, where the door is worked
    // before the animation is asked for and the door events are played last.
    EXPECT_EQ(mAI[HOST]->Names(), std::vector<std::string>{"OnDoorUsed"});
    EXPECT_EQ(mServices[HOST].mCalls, (std::vector<std::string>{"DoorSetCooperative", "DoorOpen", "SetAnimRequest",
                                                                "PlayDoorEvent", "PlayLinkedDoorEvent"}));
    EXPECT_EQ(mServices[HOST].mAnimParameter, 38);
    EXPECT_EQ(mServices[CLIENT].mAnimParameter, 6) << "from the door's side";
    EXPECT_EQ(mServices[CLIENT].mAnimation, 313);

    // State 2 on the far side moves the actor to the use position.
    cDoorInteractionBroadcastEvent change = use;
    change.mNextDoorState = 2;
    // Calls pile up in the recorder, so those of the first use are removed before the exact list
    // for the state change is compared.
    mServices[HOST].mCalls.clear();
    SendAndPump(HOST, change, BROADCAST_LOCAL_ONLY);
    EXPECT_EQ(mServices[HOST].mCalls,
              (std::vector<std::string>{"DoorChangeState", "SetAnimRequest", "SetPositionAndHeading", "PlayDoorEvent",
                                        "PlayLinkedDoorEvent"}));
}

TEST_F(PropHandlers, OnlyTheHostMovesDoorsAndOnlyAPlayersOwnMachineTeleportsOrUnlocksForIt) {
    cDynamicProp* door[2] = {};
    CreateEverywhere("Door", door);
    for (int32_t machine : {HOST, CLIENT}) mServices[machine].mExtensions[door[machine]] = ePropExtension::DOOR;
    struct tCase {
        int32_t mKind;
        int32_t mSender;
        int32_t mActor;  // player index on the sender
        bool mActs;
        const char* mCall;
    };
    // States 2, 5 and 6 are obeyed only from the host, so the client's are refused even for its
    // own player. States 11 and 12 depend on whose player is named: the client is refused for
    // player 0 and obeyed for player 1, and the host is obeyed for player 0.
    const tCase cases[] = {
        {2, CLIENT, 1, false, "DoorChangeState"}, {5, CLIENT, 1, false, "DoorOpen"},
        {6, CLIENT, 1, false, "DoorOpen"},        {5, HOST, 0, true, "DoorOpen"},
        {12, CLIENT, 0, false, "DoorOperation"},  {11, CLIENT, 0, false, "DoorOperation"},
        {12, CLIENT, 1, true, "DoorOperation"},   {11, HOST, 0, true, "DoorOperation"},
    };
    for (const tCase& c : cases) {
        const int32_t receiver = c.mSender == HOST ? CLIENT : HOST;
        mServices[receiver].mCalls.clear();
        cDoorInteractionBroadcastEvent event;
        event.mNextDoorState = c.mKind;
        event.mActor = Player(c.mSender, c.mActor);
        event.mProp = door[c.mSender];
        // Net-only routing means that only the receiver handles the event, so its calls show how
        // it judged the sender.
        SendAndPump(c.mSender, event, BROADCAST_NET_ONLY);
        EXPECT_EQ(mServices[receiver].Count(c.mCall), c.mActs ? 1 : 0) << c.mKind << " from " << c.mSender;
    }
}

// Each machine's layout has the door's placement; nothing else of the game is asked.
class cLayoutDoorServices : public cDoorServices {
public:
    // The placement is chosen by scene alone and the second argument is ignored. A scene other
    // than mHostScene gets the client's placement, so mHostScene must be set before a door is
    // made.
    cDoorPlacement* FindPlacement(cScene* scene, uint32_t) override {
        return &mPlacements[scene == mHostScene ? 0 : 1];
    }
    cGameActor* GetCurrentPlayer(cScene*) override { return nullptr; }
    cScene* mHostScene = nullptr;
    cDoorPlacement mPlacements[2];
};

TEST_F(PropHandlers, AClientsDoorOpensOnBothMachinesOnlyOnceTheHostGrantsIt) {
    // The factory is shared by the process. It is created only when there is none and destroyed at
    // the end only if this test created it.
    const bool ownFactory = cGameObjectFactory::Instance() == nullptr;
    if (ownFactory) cGameObjectFactory::CreateInstance();
    cLayoutDoorServices doorServices;
    doorServices.mHostScene = &mSession.Scene(HOST);
    // This installs a pointer to a local object, so it has to be reset before the test returns.
    SetDoorServices(&doorServices);
    cDoorItem item;
    item.SetName("door_wood", 9);
    // These replace the recording services, which only note calls; here the doors must really
    // change state.
    cHandlerServices real[2];
    cDoor* door[2] = {};
    // The id is read once, before the loop, because the host's allocation may move the next id on.
    // Both machines then make the door under the same number.
    const int32_t raw = Environment(HOST).PeekNextInstanceId(0);
    for (int32_t machine : {HOST, CLIENT}) {
        mAI[machine]->SetHandlerServices(&real[machine]);
        mSession.As(machine, [&] {
            tDynamicPropParams params;
            params.mName = "ShopDoor";
            params.mItem = &item;
            params.mInstanceId = Environment(machine).AllocateInstanceId(0, raw);
            cDynamicProp* prop = Environment(machine).CreateDynamicProp(params);
            // An ASSERT inside the lambda leaves only the lambda. The door pointer then stays
            // null, and the check after the lambda stops the test.
            ASSERT_NE(prop, nullptr);
            prop->mTransform->mFlag2 |= tPropFlags::FLAG2_READY;
            door[machine] = prop->GetExtension() ? prop->GetExtension()->AsDoor() : nullptr;
        });
        ASSERT_NE(door[machine], nullptr);
        ASSERT_EQ(door[machine]->GetSetupStage(), 3);
        door[machine]->Update(1.1f);
    }
    // The client's player asks; until the host answers nothing moves there.
    mSession.As(CLIENT, [&] { door[CLIENT]->Use(Player(CLIENT, 1)); });
    // Use on a client only sends a request, so its door must still be closed before the pump.
    EXPECT_EQ(door[CLIENT]->GetState(), cDoor::STATE_CLOSED);
    mSession.Pump();
    for (int32_t machine : {HOST, CLIENT}) {
        const int32_t state = door[machine]->GetState();
        // Either direction will do, since this test is not about which way the door swings; the
        // check after the loop demands that both machines agree on it.
        EXPECT_TRUE(state == cDoor::STATE_OPENING_NEGATIVE || state == cDoor::STATE_OPENING_POSITIVE)
            << machine << ": " << state;
    }
    EXPECT_EQ(door[HOST]->GetState(), door[CLIENT]->GetState()) << "one decision, the same way";
    // The AI managers belong to the session and outlive this function, so they must not be left
    // with pointers to the local real services.
    for (int32_t machine : {HOST, CLIENT}) mAI[machine]->SetHandlerServices(&mServices[machine]);
    SetDoorServices(nullptr);
    for (int32_t machine : {HOST, CLIENT})
        mSession.As(machine, [&] { Environment(machine).DestroyProp(door[machine]->GetOwner()->GetSlot()); });
    if (ownFactory) cGameObjectFactory::DestroyInstance();
}

TEST_F(PropHandlers, ATriggerVolumeIsMadeFromTheCreationFlagsAndAnEmptyPoolAsserts) {
    cTriggerVolumeCreationBroadcastEvent creation;
    // The flags add up to 0x79, with bits 1 and 2 clear. Bit 1 clear gives a false flag, but bit 2
    // is read inverted, so leaving it clear gives true. The radii are given as 3 and 5, and the
    // outer one must come out as 5.
    creation.Set("Gate", 7, COORD3(1.0f, 0.0f, 2.0f), 3.0f, 5.0f, 0x1 | 0x8 | 0x10 | 0x20 | 0x40);
    creation.SetZombie(0x1234u, "Mall", QUAT());
    SendAndPump(HOST, creation);
    for (int32_t machine : {HOST, CLIENT}) {
        const tTriggerVolumeSetup& setup = mServices[machine].mVolumeSetup;
        EXPECT_EQ(mServices[machine].mVolumeName, "Gate");
        EXPECT_EQ(setup.mDisplayNameId, 7);
        EXPECT_FLOAT_EQ(setup.mOuterRadius, 5.0f) << "the larger radius";
        EXPECT_EQ(setup.mFlags[0], true);
        EXPECT_EQ(setup.mFlags[1], false);
        EXPECT_EQ(setup.mFlags[2], true) << "bit 2 inverted";
        EXPECT_EQ(setup.mFlags[3], true);
        EXPECT_TRUE(setup.mRequiresProp);
        EXPECT_TRUE(setup.mLastFlag);
        EXPECT_EQ(setup.mKind, 17);
        EXPECT_EQ(setup.mZombiePoseHash, 0x1234u);
        EXPECT_FALSE(setup.mIsBox);
    }
    // Only the client's pool is emptied, and the event goes net only, so the host does not make
    // another volume. Unlike the launcher fault above, running out asserts even though a peer sent
    // the event.
    mServices[CLIENT].mVolumePool = false;
    testsupport::cAssertRecorder::Clear();
    SendAndPump(HOST, creation, BROADCAST_NET_ONLY);
    EXPECT_TRUE(testsupport::cAssertRecorder::Saw("out of memory, cannot create a trigger volume"));
    testsupport::cAssertRecorder::Clear();
}

TEST_F(PropHandlers, AVolumeOfKind35IsEnteredByTheLocalPlayerOfEachMachine) {
    for (int32_t machine : {HOST, CLIENT}) mServices[machine].mVolumeKind = 35;
    cTriggerVolumeEnteredBroadcastEvent entered;
    // The event names the host's player 0. For kind 35 the receiver puts its own local player in
    // place of the named actor, so the client is expected to report its own user and not its copy
    // of player 0.
    entered.Set(Player(HOST, 0), &mReferences[HOST]->mVolume);
    SendAndPump(HOST, entered);
    for (int32_t machine : {HOST, CLIENT}) {
        const auto* note = mAI[machine]->Find("OnTriggerVolumeEntered");
        ASSERT_NE(note, nullptr) << machine;
        EXPECT_EQ(note->mArguments[0], reinterpret_cast<uintptr_t>(Player(machine, cTwoSceneSession::UserOf(machine))));
    }
}

TEST_F(PropHandlers, APeersAttachOffsetStaysWithThePropAndLeavesTheSharedDefinitionAlone) {
    cDynamicProp* bat[2] = {};
    CreateEverywhere("Bat", bat);
    cPortableItem item;
    // The definition starts with an offset of its own, 0.5, so that a handler writing the peer's
    // 9.0 into it would be noticed; the new offset must reach the attachment only.
    item.mLocatorPositionOffset = COORD3(0.5f, 0.0f, 0.0f);
    bat[CLIENT]->mItemDef = &item;
    cUpdatePropAttachmentDataBroadcastEvent update(Player(HOST, 0), bat[HOST], 12, COORD3(9.0f, 9.0f, 9.0f), QUAT());
    SendAndPump(HOST, update);
    EXPECT_EQ(item.mLocatorPositionOffset, COORD3(0.5f, 0.0f, 0.0f));
    EXPECT_EQ(mServices[CLIENT].mBone, 12);
    EXPECT_NEAR(mServices[CLIENT].mAttachOffset.x, 9.0f, 0.01f);
    EXPECT_EQ(mAI[CLIENT]->Names(), (std::vector<std::string>{"NotifyPropReleased", "OnPlayerTookObject"}));
}

TEST_F(PropHandlers, ABreakageWithMorePiecesThanTheEventHoldsIsDropped) {
    cDynamicProp* vase[2] = {};
    CreateEverywhere("Vase", vase);
    cPropBreakageBroadcastEvent breakage;
    breakage.Set(vase[HOST], 1, 4);
    breakage.AddPiece(1, 2, 0);
    SendAndPump(HOST, breakage);
    for (int32_t machine : {HOST, CLIENT}) {
        EXPECT_EQ(mServices[machine].Count("BreakPortableProp"), 1);
        EXPECT_EQ(mServices[machine].Count("NotifyAVPropBroke"), 1);
    }
    // The count is set by hand to one more than the event has room for. A handler that believed it
    // would read past the piece array, so the event must be dropped whole and the count stay at
    // the 1 from the first send.
    breakage.mNumPiecesAvailable = cPropBreakageBroadcastEvent::NUM_PIECES + 1;
    Deliver(HOST, breakage);
    EXPECT_EQ(mServices[HOST].Count("BreakPortableProp"), 1);
}

TEST_F(PropHandlers, ATimedEffectReadsItsHalfFloatsWithTheCopiedLowBits) {
    cTimedEffectBroadcastEvent effect;
    effect.mZombie = Zombie(HOST);
    // 0x3C00 is 1.0 as a half float, and 1.0 as a float is 0x3F800000. The low 13 bits of the
    // half, 0x1C00, are copied into the low bits of the float, which gives 0x3F801C00, or about
    // 1.00085.
    effect.mEffectDuration = 0x3C00;
    SendAndPump(HOST, effect);
    for (int32_t machine : {HOST, CLIENT}) {
        EXPECT_EQ(mServices[machine].Count("SetOnFire"), 1);
        // Compared as bits, because a comparison with a tolerance could not tell this value from a
        // plain 1.0.
        EXPECT_EQ(std::bit_cast<uint32_t>(mServices[machine].mFireDuration), 0x3F801C00u);
    }
}

// A freeze handed off by the owner starts on both machines; a zombie out of play, or a time, rate or
// level that is not positive (the half floats of the wire are always finite), is dropped by every
// machine.
TEST_F(PropHandlers, ATimedEffectReachesBothMachinesUnlessItsZombieOrValuesAreUnusable) {
    struct tCase {
        const char* mName;
        int32_t mType;
        // The limits depend on the type: the fire row passes with rate and level at 0, while a
        // freeze needs all three above 0.
        float mDuration, mRate, mLevel;
        bool mInPlay;
        const char* mCall;  // null: dropped
    };
    const tCase cases[] = {
        {"freeze", 1, 4.0f, 0.05f, 1.0f, true, "Freeze"},
        {"fire", 0, 30.0f, 0.0f, 0.0f, true, "SetOnFire"},
        {"zombie out of play", 0, 30.0f, 0.0f, 0.0f, false, nullptr},
        {"fire for no time", 0, 0.0f, 0.0f, 0.0f, true, nullptr},
        {"fire for a negative time", 0, -3.0f, 0.0f, 0.0f, true, nullptr},
        {"freeze for a negative time", 1, -4.0f, 0.05f, 1.0f, true, nullptr},
        {"freeze at rate 0", 1, 4.0f, 0.0f, 1.0f, true, nullptr},
        {"freeze at a negative rate", 1, 4.0f, -0.05f, 1.0f, true, nullptr},
        {"freeze to level 0", 1, 4.0f, 0.05f, 0.0f, true, nullptr},
    };
    for (const tCase& c : cases) {
        for (int32_t machine : {HOST, CLIENT}) {
            mServices[machine].mCalls.clear();
            // The zombie is taken out of play on both machines for this row and put back at the
            // end of it, so that later rows are refused for their own values only.
            if (!c.mInPlay) Zombie(machine)->MarkFree();
        }
        cTimedEffectBroadcastEvent effect;
        if (c.mType == 1)
            effect.SetFreeze(Zombie(HOST), nullptr, c.mDuration, c.mRate, c.mLevel, nullptr);
        else
            effect.Set(Zombie(HOST), nullptr, c.mDuration, nullptr);
        SendAndPump(HOST, effect);
        for (int32_t machine : {HOST, CLIENT}) {
            // Both effects are counted together, so a row that started the wrong one is not
            // mistaken for a dropped one; the check below then asks for the right kind.
            EXPECT_EQ(mServices[machine].Count("Freeze") + mServices[machine].Count("SetOnFire"), c.mCall ? 1 : 0)
                << c.mName << " on machine " << machine;
            if (c.mCall) {
                EXPECT_EQ(mServices[machine].Count(c.mCall), 1) << c.mName;
            }
            if (!c.mInPlay) Zombie(machine)->TakeInUse(0, 0);
        }
    }
    // The value left is from the one accepted fire row, so no refused row has overwritten it. The
    // tolerance covers the copied low bits: 30 is 0x4F80 as a half, and its low 13 bits add about
    // 0.0076.
    EXPECT_NEAR(mServices[CLIENT].mFireDuration, 30.0f, 0.1f);
}

}  // namespace
