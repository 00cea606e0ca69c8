// The actor status info's rules: hold slots, attachments and links, timed states and the status
// timer, status effects, the linear mover, the animation request and health.
#include "source/common/assets/gameactors/actorstatusinfo/humanstatusinfo.h"
#include "source/common/assets/gameactors/actorstatusinfo/compoundprop.h"

#include <gtest/gtest.h>

#include "library/renderlib/common/boneslots.h"
#include "source/common/ai/environmentmanager/tests/testprops.h"
#include "source/common/ai/hitinfo.h"
#include "source/common/assets/assetfactoryobjects/item/actoritems.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/assets/gameactors/tests/animstatefixture.h"
#include "source/common/core/config.h"
#include "source/common/storage/gamedata.h"
#include "source/common/storage/playerdatatracker.h"

namespace {

// Checks the status info of a player built by the fixture, and of NPCs where a rule differs for
// them. Time comes from gClock, which the fixture sets to 10 before each test and hands to the
// player's status through mClock, so end times are exact sums. The checks read the status's public
// fields as well as its answers. Some tests change state that outlives them, namely the compound
// query, the outfit hook, the game data and the config, and put it back before they end.
float gClock = 0.0f;
float TestClock(const cActorStatusInfo&) { return gClock; }

class ActorStatusInfo : public ::testing::Test {
protected:
    void SetUp() override {
        gClock = 10.0f;
        Status().mClock = TestClock;
    }
    cHumanStatusInfo& Status() { return mPlayer.GetStatusInfo(); }
    cDynamicProp* Prop(const char* name) { return testsupport::MakeNamedProp(mProps, name, COORD3(0, 0, 0)); }

    // Declared before the player, so it is built first and destroyed last: the player and its
    // handles are gone before the props' manager is.
    cEnvironmentManager mProps{nullptr};
    cPlayerActor mPlayer{nullptr, 0, 1};
};

TEST_F(ActorStatusInfo, HoldSlotsFollowTheAttachBoneAndAnswerRightHandFirst) {
    struct tCase {
        int32_t mBone;
        int32_t mSlot;  // -1: stores nothing
    } cases[] = {{BONE_LEFT_HAND_PROP, 0}, {BONE_RIGHT_HAND_PROP, 1}, {BONE_HEAD, 2}, {BONE_PROP_PELVIS, 3},
                 {BONE_LEFT_HAND, -1},     {BONE_ROOT, -1}};
    ASSERT_EQ(BONE_LEFT_HAND, 14);
    for (const tCase& c : cases) {
        cHumanStatusInfo& status = Status();
        // The cases share the fixture's player, so what the previous one stored is cleared first.
        for (tPropHandle& slot : status.mHoldSlots) slot.Clear();
        cDynamicProp* prop = Prop("held");
        status.SetHeldObjectByBone(prop, c.mBone);
        for (int32_t slot = 0; slot < cActorStatusInfo::NUM_HOLD_SLOTS; ++slot)
            EXPECT_EQ(status.mHoldSlots[slot].Get(), slot == c.mSlot ? prop : nullptr) << c.mBone;
        // The pelvis counts as held but is no held prop.
        EXPECT_EQ(status.GetHeldObject(), c.mSlot >= 0 ? prop : nullptr) << c.mBone;
        EXPECT_EQ(status.GetHeldProp(), c.mSlot >= 0 && c.mSlot != 3 ? prop : nullptr) << c.mBone;
    }

    cHumanStatusInfo& status = Status();
    cDynamicProp* left = Prop("left");
    cDynamicProp* right = Prop("right");
    status.SetHeldObjectByBone(left, BONE_LEFT_HAND_PROP);
    status.SetHeldObjectByBone(right, BONE_RIGHT_HAND_PROP);
    // The left hand was filled first, so the answer follows the order of looking, slot 1 before
    // slot 0, and not the order of storing.
    EXPECT_EQ(status.GetHeldObject(), right);
    EXPECT_TRUE(status.IsInHandSlot(left));
    // A destroyed prop is held no longer.
    mProps.DestroyProp(right->GetSlot());
    EXPECT_EQ(status.GetHeldObject(), left);
}

// A held part of a compound prop answers for its compound; without the compound props' query no prop
// is a part.
cDynamicProp* gCompound = nullptr;
cDynamicProp* gPart = nullptr;
// Knows a single part; for other props the null answer makes the status answer the held prop
// itself.
cDynamicProp* CompoundOfPart(const cDynamicProp* prop) { return prop == gPart ? gCompound : nullptr; }

TEST_F(ActorStatusInfo, AHeldCompoundPartAnswersItsCompound) {
    cHumanStatusInfo& status = Status();
    gCompound = Prop("compound");
    gPart = Prop("part");
    status.SetHeldObjectByBone(gPart, BONE_RIGHT_HAND_PROP);
    EXPECT_EQ(status.GetHeldObject(), gPart);
    SetCompoundParentQuery(CompoundOfPart);
    EXPECT_EQ(status.GetHeldObject(), gCompound);
    cDynamicProp* other = Prop("other");
    // The part still sits in the right hand, which is asked first and would hide the prop put into
    // the left.
    status.mHoldSlots[1].Clear();
    status.SetHeldObjectByBone(other, BONE_LEFT_HAND_PROP);
    EXPECT_EQ(status.GetHeldObject(), other) << "a prop that is no part answers itself";
    // The query is global and its props end with this test, so it is taken out before the next one
    // runs.
    SetCompoundParentQuery(nullptr);
}

TEST_F(ActorStatusInfo, ReleasingClearsOnlyTheFirstSlotThatHoldsTheObject) {
    cHumanStatusInfo& status = Status();
    cDynamicProp* prop = Prop("both");
    status.SetHeldObjectByBone(prop, BONE_LEFT_HAND_PROP);
    status.SetHeldObjectByBone(prop, BONE_RIGHT_HAND_PROP);
    status.SetItemAction(nullptr, 4);
    // The search goes from slot 0 up and stops at the first match, so the left hand lets go while
    // the right one holds the prop until the second release.
    status.ReleaseHeldObject(prop);
    EXPECT_EQ(status.mHoldSlots[0].Get(), nullptr);
    EXPECT_EQ(status.mHoldSlots[1].Get(), prop);
    EXPECT_EQ(status.mItemActionValue, -1) << "the item action goes first";
    status.ReleaseHeldObject(prop);
    EXPECT_EQ(status.GetHeldObject(), nullptr);
}

TEST_F(ActorStatusInfo, AttachmentsRefuseARepeatedKindAndAFullList) {
    cHumanStatusInfo& status = Status();
    cDynamicProp* cart = Prop("cart");
    cDynamicProp* other = Prop("other");
    // A successful attach leaves two traces, an entry in the list and the link of its kind.
    // DetachObject has to clear both, or the kind would still count as attached.
    EXPECT_TRUE(status.AttachObject(tActorAttachments::KIND_PUSHABLE, cart, nullptr));
    EXPECT_EQ(status.mAttachedPushable.Get(), cart);
    EXPECT_TRUE(status.IsRidingVehicleOrPushable());
    EXPECT_FALSE(status.AttachObject(tActorAttachments::KIND_PUSHABLE, other, nullptr)) << "one of a kind";
    EXPECT_FALSE(status.AttachObject(tActorAttachments::KIND_PROP, other, nullptr)) << "no link of that kind";

    cNPCActor carried(nullptr, 112, 1, 1, 1, 28);
    EXPECT_TRUE(status.AttachObject(tActorAttachments::KIND_ACTOR, nullptr, &carried));
    EXPECT_EQ(status.mCarriedActor.Get(), &carried);
    // The handle remembers the generation it was made with. Once the actor's differs, the handle
    // answers null even though the actor object still exists.
    ++carried.mGeneration;  // the slot was despawned and reused
    EXPECT_EQ(status.mCarriedActor.Get(), nullptr);

    status.DetachObject(tActorAttachments::KIND_PUSHABLE);
    EXPECT_EQ(status.mAttachedPushable.Get(), nullptr);
    EXPECT_FALSE(status.mAttachments.HasKind(tActorAttachments::KIND_PUSHABLE));

    // With all 25 entries used nothing more is attached.
    for (tActorAttachments::tEntry& entry : status.mAttachments.mEntries) {
        entry.mProp = tPropHandle::Of(other);
        entry.mKind = 9;
    }
    EXPECT_FALSE(status.AttachObject(tActorAttachments::KIND_CANNON, cart, nullptr));
    // A refused attach must not write the link, or there would be a link without an entry in the
    // list.
    EXPECT_EQ(status.mAttachedCannon.Get(), nullptr);
}

TEST_F(ActorStatusInfo, OnlyALongTimedStateOfATimedKindStartsTheStatusTimer) {
    struct tCase {
        float mDuration;
        int32_t mKind;
        bool mTimer;
    } cases[] = {{2.0f, 0, false}, {2.01f, 0, true}, {5.0f, 2, false}, {5.0f, 1, true}};
    for (const tCase& c : cases) {
        cHumanStatusInfo& status = Status();
        // The timer may still run from the case before, and a kind that starts none would then
        // look as if it had.
        status.mStatusTimer.StopNow();
        // The limit of 2 is exclusive: a duration of 2.0 sets the timed state without the timer,
        // while 2.01 starts it with its end at 12.01. Kind 2 doesn't start it even for 5.
        status.StartTimedState(c.mDuration, 3, c.mKind);
        EXPECT_TRUE(status.mTimedState.mActive);
        EXPECT_FLOAT_EQ(status.mTimedState.mEnd, 10.0f + c.mDuration);
        EXPECT_EQ(status.mTimedState.mKind, c.mKind);
        EXPECT_EQ(status.mStatusTimer.mRunning, c.mTimer) << c.mDuration << " kind " << c.mKind;
        if (c.mTimer) {
            EXPECT_EQ(status.mStatusTimer.mMode, cActorStatusInfo::TIMER_MODE_TIMED);
            EXPECT_FLOAT_EQ(status.mStatusTimer.mEnd, 10.0f + c.mDuration);
        }
    }
    // A disabled timer refuses; a running one keeps the later end.
    tStatusTimer timer;
    timer.mDisabled = true;
    EXPECT_FALSE(timer.Start(5.0f, 2, 1.0f, false));
    timer.mDisabled = false;
    EXPECT_FALSE(timer.Start(5.0f, 2, 1.0f, true)) << "paused";
    EXPECT_TRUE(timer.Start(5.0f, 2, 1.0f, false));
    // This start at time 2 would end at 3, before the 6 already set by 5 + 1. The end and the mode
    // of the longer one stay, although the call still answers true.
    EXPECT_TRUE(timer.Start(1.0f, 1, 2.0f, false));
    EXPECT_FLOAT_EQ(timer.mEnd, 6.0f);
    EXPECT_EQ(timer.mMode, 2);
    // Stopping: pending while busy, at once while running or idle.
    EXPECT_FALSE(timer.Stop(false, false));
    EXPECT_TRUE(timer.mRunning && timer.mStopPending);
    // The first stop left only a pending mark on a running timer; this one goes through and ends
    // it.
    EXPECT_TRUE(timer.Stop(true, false));
    EXPECT_FALSE(timer.mRunning);
    EXPECT_EQ(timer.mMode, tStatusTimer::MODE_STOPPED);
}

TEST_F(ActorStatusInfo, StatusEffectsKeepTheLongerTimeAndRefuseAFullTable) {
    cHumanStatusInfo& status = Status();
    EXPECT_TRUE(status.AddStatusEffect(4, 3.0f));
    // A repeat finds its entry by id and keeps the greater time: 3 stays against 1, then 7
    // replaces 3. No second entry is made for the same id.
    EXPECT_TRUE(status.AddStatusEffect(4, 1.0f));
    EXPECT_FLOAT_EQ(status.mStatusEffects[0].mTime, 3.0f);
    EXPECT_TRUE(status.AddStatusEffect(4, 7.0f));
    EXPECT_FLOAT_EQ(status.mStatusEffects[0].mTime, 7.0f);
    EXPECT_TRUE(status.HasStatusEffect(4));
    EXPECT_FALSE(status.HasStatusEffect(5));
    // Ids 10 to 16 take seven entries, which together with id 4 fill the table.
    for (int32_t id = 10; id < 17; ++id) EXPECT_TRUE(status.AddStatusEffect(id, 1.0f)) << id;
    EXPECT_FALSE(status.AddStatusEffect(20, 1.0f)) << "all eight used";
    EXPECT_TRUE(status.AddStatusEffect(12, 2.0f)) << "a repeat still counts";
    status.Reset();
    for (const tStatusEffect& effect : status.mStatusEffects) EXPECT_EQ(effect.mId, tStatusEffect::FREE);
}

TEST_F(ActorStatusInfo, AResetBringsTheMissionSwitchesBackToTheirStart) {
    cHumanStatusInfo& status = Status();
    status.mAttacksDisabled = status.mAttacksDisabledByItem = status.mInteractionsDisabled = true;
    status.mMissionDrop = status.mMissionMarked = status.mOnRadio = true;
    // Entries 0 and 2 start as true and entry 1 as false, so they are set the other way round
    // here. A reset that gave the three one common value would fail.
    status.mZombieAttackFlags[0] = status.mZombieAttackFlags[2] = false;
    status.mZombieAttackFlags[1] = true;
    status.mHeldItemAnimation = 5;
    status.Reset();
    EXPECT_FALSE(status.mAttacksDisabled);
    EXPECT_FALSE(status.mAttacksDisabledByItem);
    EXPECT_FALSE(status.mInteractionsDisabled);
    EXPECT_FALSE(status.mMissionDrop);
    EXPECT_FALSE(status.mMissionMarked);
    EXPECT_FALSE(status.mOnRadio);
    EXPECT_TRUE(status.mZombieAttackFlags[0]);
    EXPECT_FALSE(status.mZombieAttackFlags[1]);
    EXPECT_TRUE(status.mZombieAttackFlags[2]);
    EXPECT_EQ(status.mHeldItemAnimation, 0);
}

TEST_F(ActorStatusInfo, TheMoverRampsItsPushOverItsDurationAndAZeroDurationPushesOnce) {
    cHumanStatusInfo& status = Status();
    status.StartMover(COORD3(4.0f, 0.0f, 0.0f), 2.0f);
    gClock = 11.0f;
    // The push is the vector times the elapsed share times the step: at 11 half of the 2 s is
    // over, so 4 * 0.5 * 0.5 = 1.
    status.UpdateMover(0.5f);
    EXPECT_TRUE(status.mPushVelocitySet);
    EXPECT_FLOAT_EQ(status.GetPushVelocity().x, 1.0f);
    gClock = 12.5f;  // past the duration: the push of this call, then idle
    status.UpdateMover(0.5f);
    // The share is held at 1, since 1.25 would give 2.5, and the new push replaces the earlier 1
    // and isn't added to it.
    EXPECT_FLOAT_EQ(status.GetPushVelocity().x, 2.0f);
    EXPECT_FLOAT_EQ(status.mMover.mStartTime, -1.0f);
    // Without this the last push would stay set and hide whether the idle mover makes one.
    status.ClearPushVelocity();
    status.UpdateMover(0.5f);
    EXPECT_FALSE(status.mPushVelocitySet) << "an idle mover pushes nothing";

    status.StartMover(COORD3(0.0f, 3.0f, 0.0f), 0.0f);
    // A duration of 0 gives no share to work with, so the whole vector is pushed once, not scaled
    // by the step of 0.016, and the start time goes back to -1, which marks an idle mover.
    status.UpdateMover(0.016f);
    EXPECT_FLOAT_EQ(status.GetPushVelocity().y, 3.0f);
    EXPECT_FLOAT_EQ(status.mMover.mStartTime, -1.0f);
}

TEST_F(ActorStatusInfo, TheAnimationRequestTakesItsFlagBitsInTheRecordsOrder) {
    cHumanStatusInfo& status = Status();
    EXPECT_FALSE(status.HasAnimRequest());
    // Bits 0, 1, 4, 2, 3, 5, 6 and 9: bit 0 to the flag byte, the others in that order.
    const uint32_t flags = (1u << 0) | (1u << 4) | (1u << 3) | (1u << 9);
    EXPECT_TRUE(status.SetAnimRequest(389, nullptr, nullptr, 7, 1.0f, 2.0f, 3.0f, 0.5f, flags));
    EXPECT_EQ(status.mAnimRequest.mState, 389);
    EXPECT_EQ(status.mAnimRequest.mValue, 7);
    EXPECT_FLOAT_EQ(status.mAnimRequest.mHeading, 0.5f);
    EXPECT_EQ(status.mAnimRequest.mFlag, 1);
    // An entry's place follows the listed order and not the bit number: bit 4 lands in entry 1,
    // bit 3 in entry 3 and bit 9 in entry 6.
    const uint8_t expected[7] = {0, 1, 0, 1, 0, 0, 1};
    for (int32_t i = 0; i < 7; ++i) EXPECT_EQ(status.mAnimRequest.mFlags[i], expected[i]) << i;
    EXPECT_FALSE(status.SetAnimRequest(62, nullptr, nullptr, 0, 0.0f, 0.0f, 0.0f, 0.0f, 1u << 1));
    status.ClearAnimRequest();
    EXPECT_FALSE(status.HasAnimRequest());
}

TEST_F(ActorStatusInfo, HealthStartsAt600AndAPlayersIsCappedAt400) {
    EXPECT_FLOAT_EQ(Status().GetHealth(), 400.0f);
    EXPECT_EQ(Status().GetPlayerIndex(), 1);
    EXPECT_EQ(Status().GetMaxValue(), cHumanStatusInfo::INITIAL_MAX_VALUE);

    cNPCActor npc(nullptr, 112, 1, 1, 1, 28);
    EXPECT_FLOAT_EQ(npc.GetStatusInfo().GetHealth(), 600.0f);
    EXPECT_EQ(npc.GetStatusInfo().GetPlayerIndex(), cActorStatusInfo::NO_PLAYER);
    npc.GetStatusInfo().Reset();
    EXPECT_FLOAT_EQ(npc.GetStatusInfo().GetHealth(), 600.0f);

    // A survivor's health is its definition's, loaded from "HealthAmount".
    cSurvivorItem survivor;
    survivor.mNPCType = cNPCItem::NPC_TYPE_SURVIVOR;
    survivor.mCurrentHealth = 75.0f;
    npc.SetSpawnCharacter(&survivor);
    ASSERT_TRUE(npc.IsSurvivorNPC());
    EXPECT_FLOAT_EQ(npc.GetStatusInfo().GetHealth(), 75.0f);
    // The write goes through to the survivor's item, which then holds the 20.
    npc.GetStatusInfo().SetHealth(20.0f);
    EXPECT_FLOAT_EQ(survivor.mCurrentHealth, 20.0f);
    EXPECT_FLOAT_EQ(npc.GetStatusInfo().mHealth, 600.0f);
    EXPECT_FALSE(npc.GetStatusInfo().IsLowHealth()) << "the low-health test reads the status's own health";
    // The survivor is declared after the NPC and so destroyed first; the NPC must not keep
    // pointing at it.
    npc.SetSpawnCharacter(nullptr);
}

TEST_F(ActorStatusInfo, ALocalPlayersHealthIsItsProgressRecordsAndArmourTakesFiveHits) {
    cGameData::Create();
    cPlayerDataTracker* record = cGameData::Instance()->GetTracker();
    ASSERT_NE(record, nullptr);
    record->mHealth = 250.0f;
    record->mHealthBlocks = 3;
    cHumanStatusInfo& status = Status();
    EXPECT_FLOAT_EQ(status.GetHealth(), 250.0f);
    status.SetHealth(350.0f);
    EXPECT_FLOAT_EQ(record->mHealth, 300.0f) << "no more than 100 a health block";
    EXPECT_FLOAT_EQ(status.mHealth, 400.0f) << "the status's own stays";

    const auto wears = cHumanStatusInfo::sWearsOutfit;
    cHumanStatusInfo::sWearsOutfit = [](const cGameActor*, int32_t outfit) { return outfit == 10; };
    // Each pass asks to drop from 300 to 200 and is absorbed, which uses up one hit. The request
    // after the loop is the first to reach the record.
    for (int32_t hit = 0; hit < cHumanStatusInfo::ARMOUR_HITS; ++hit) status.SetHealth(200.0f);
    EXPECT_FLOAT_EQ(record->mHealth, 300.0f) << "the armour took them";
    status.SetHealth(200.0f);
    EXPECT_FLOAT_EQ(record->mHealth, 200.0f);
    status.SetHealth(260.0f);
    EXPECT_FLOAT_EQ(record->mHealth, 260.0f) << "a gain passes the armour";
    cHumanStatusInfo::sWearsOutfit = wears;

    // A remote player keeps its health on the status.
    mPlayer.mNotLocallyControlled = true;
    EXPECT_FLOAT_EQ(status.GetHealth(), 400.0f);
    status.SetHealth(90.0f);
    EXPECT_TRUE(status.IsLowHealth());
    EXPECT_FLOAT_EQ(record->mHealth, 260.0f);
    mPlayer.mNotLocallyControlled = false;
    // The game data is global and would give players in later tests a record to read their health
    // from.
    cGameData::Destroy();
}

TEST_F(ActorStatusInfo, AHitIsReactedToOutsideTheBlockingStatesAndNeverInGodMode) {
    cNPCActor npc(nullptr, 112, 1, 1, 1, 28);
    cSurvivorItem survivor;
    survivor.mNPCType = cNPCItem::NPC_TYPE_SURVIVOR;
    // The columns mSet21 and mSet33 put the victim into state 286 or 78. The first stops a plain
    // hit but not a fatal one, the second stops a fatal one. God mode covers the local player and
    // not an NPC.
    struct tCase {
        const char* mName;
        cGameActor* mVictim;
        bool mFatal;
        bool mSet21, mSet33, mGodMode, mSurvivorProtected;
        bool mReacts;
    } cases[] = {
        {"a plain hit", &npc, false, false, false, false, false, true},
        {"a fatal hit", &npc, true, false, false, false, false, true},
        {"in a state without reactions", &npc, false, true, false, false, false, false},
        {"fatal there still reacts", &npc, true, true, false, false, false, true},
        {"fatal in a death-blocking state", &npc, true, false, true, false, false, false},
        {"a survivor the player protects", &npc, false, false, false, false, true, false},
        {"the local player in god mode", &mPlayer, false, false, false, true, false, false},
        {"an NPC in god mode", &npc, false, false, false, true, false, true},
    };
    const tConfig saved = gConfig;
    for (const tCase& c : cases) {
        // The rows share their victims, so each pass sets character, state, protection and god
        // mode anew and nothing carries over from the row before.
        npc.SetSpawnCharacter(c.mSurvivorProtected ? &survivor : nullptr);
        cHumanStatusInfo& status = c.mVictim->GetStatusInfo();
        // A hit reaction blocks other reactions; death blocks fatal ones.
        PutInAnimState(c.mVictim, c.mSet21 ? 286 : c.mSet33 ? 78 : cActorStatusInfo::NO_ANIM_STATE);
        status.mPlayerProtected = c.mSurvivorProtected;
        gConfig.vardo_in_god_mode = c.mGodMode ? 1 : 0;
        tHitInfo hit;
        hit.mVictim = c.mVictim;
        EXPECT_EQ(status.CanReactToHit(c.mFatal, hit), c.mReacts) << c.mName;
    }
    gConfig = saved;
    npc.SetSpawnCharacter(nullptr);
}

}  // namespace
