// The actor and NPC handlers on a machine of a session: what a peer's lists may remove, the slots a
// spawn may take, the battles and party members a peer may name.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

#include "library/systemlib/common/hash.h"
#include "source/common/ai/battlemanager/battlemanager.h"
#include "source/common/ai/npcai/bossstates/bossdefinitions.h"
#include "source/common/ai/npcpartymanager/npcpartymanager.h"
#include "source/common/ai/tests/handlertestworld.h"
#include "source/common/assets/assetfactoryobjects/item/actoritems.h"
#include "source/common/assets/gameactors/actorstatusinfo/npcstatusinfo.h"
#include "source/common/core/actormanager.h"

namespace {

using namespace handlertest;

// Fixture for driving the client's copy of a scene with peer messages. A test fills in a broadcast
// event, hands it to Deliver for CLIENT, then reads the actors, the watched AI manager or the
// recording services to see what the handler did. The services also carry the answers a handler
// asks for, such as definitions, held props and the online state, so these must be set before the
// delivery that depends on them.
class ActorHandlers : public cHandlerWorld {
protected:
    // Spawns inside the client's own context, as the scene and its actor manager belong to that
    // machine. The request carries the character's address and tests compare GetSpawnCharacter
    // with that same address, so the character has to outlive the NPC's use in the test.
    cNPCActor* Spawn(cNPCItem& character, int32_t slot) {
        cNPCActor* npc = nullptr;
        mSession.As(CLIENT, [&] {
            tSpawnNPCRequest request;
            request.mCharacter = &character;
            request.mRequestedSlot = slot;
            npc = mSession.Scene(CLIENT).GetActorManager()->SpawnNPC(request);
        });
        return npc;
    }
    cWatchedAIManager& Ai() { return *mAI[CLIENT]; }
    cRecordingHandlerServices& Services() { return mServices[CLIENT]; }
    cActorManager& Actors() { return *mSession.Scene(CLIENT).GetActorManager(); }
    cCharacter mBoss{"cast_vodevida"};
    cCharacter mOther{"cast_mirel"};
};

// A battle that records what the boss battle events ask of it.
class cRecordingBattle : public cBattleInterface {
public:
    using cBattleInterface::cBattleInterface;
    // Keeps the count alone, so tests see whether a list was taken but not which enemies were in
    // it.
    void TakeEnemies(const int32_t*, int32_t count) override { mEnemies = count; }
    void OnEnd() override { ++mEnds; }
    void SetCraneAlarm(bool on) override { mPhase = on ? 1 : 0; }
    // Keeps the time alone. A refused speed or target shows only as a call count that did not
    // move.
    void SetTiming(float time, float, float) override {
        ++mTimings;
        mTime = time;
    }
    void SetThrowDirection(float direction) override {
        ++mThrows;
        mThrowDirection = direction;
    }
    int32_t mThrows = 0;
    float mThrowDirection = 0.0f;
    int32_t mTimings = 0;
    float mTime = 0.0f;
    // Starts at -1, a value no accepted list gives, so a list with no enemies still differs from
    // no call at all.
    int32_t mEnemies = -1;
    int32_t mEnds = 0;
    // Three-valued: -1 means SetCraneAlarm was never called, 0 that it was called with false, 1
    // with true.
    int32_t mPhase = -1;
};

// The train's timing reaches the chase on a client only from the host's user and only with numbers.
TEST_F(ActorHandlers, TheTrainsTimingReachesTheChaseOnlyFromTheHostAndOnlyAsNumbers) {
    cBattleManager* battles = Ai().GetBattleManager();
    ASSERT_NE(battles, nullptr);
    cRecordingBattle chase(&mSession.Scene(CLIENT));
    // The battle in the table is a local object here, so the former entry is kept and put back at
    // the end. Otherwise the manager would be left pointing at a destroyed battle.
    cBattleInterface* saved = battles->mBattles[cBattleManager::BATTLE_TRAIN_CHASE];
    battles->mBattles[cBattleManager::BATTLE_TRAIN_CHASE] = &chase;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Each refused row has one thing wrong: the sender, or one of the three numbers. The last row
    // shows that zero speed and zero target are ordinary numbers and are taken.
    struct tCase {
        int32_t mUser;
        float mTime, mSpeed, mTarget;
        bool mTaken;
    } cases[] = {{0, 3.0f, 0.8f, 0.9f, true},  {1, 4.0f, 0.8f, 0.9f, false}, {0, nan, 0.8f, 0.9f, false},
                 {0, 5.0f, inf, 0.9f, false},  {0, 5.0f, 0.8f, -inf, false}, {0, 6.0f, 0.0f, 0.0f, true}};
    // Running total of the messages that should have got through. Over the six rows it goes 1, 1,
    // 1, 1, 1, 2, so a refused message shows as a total that stays put.
    int32_t taken = 0;
    for (const tCase& c : cases) {
        cBossBattleActionBroadcastEvent timing;
        timing.SetSpeed(c.mTime, c.mSpeed, c.mTarget);
        timing.StampHeader(c.mUser, 0);
        Deliver(CLIENT, timing);
        taken += c.mTaken ? 1 : 0;
        EXPECT_EQ(chase.mTimings, taken) << c.mUser << " " << c.mTime;
        // Checked only for taken rows: after a refusal the chase still holds the time of the last
        // accepted message, 3.0 until the sixth row.
        if (c.mTaken) { EXPECT_EQ(chase.mTime, c.mTime); }
    }
    battles->mBattles[cBattleManager::BATTLE_TRAIN_CHASE] = saved;
}

TEST_F(ActorHandlers, DestroyNPCRemovesTheListedOrAllButTheBossAndDropsAListOverTen) {
    cNPCActor* boss = Spawn(mBoss, 0);
    cNPCActor* other = Spawn(mOther, 1);
    ASSERT_NE(boss, nullptr);
    ASSERT_NE(other, nullptr);
    cDestroyNPCBroadcastEvent tooMany;
    tooMany.mAction = 0;
    // The count is written directly, past what the list holds, with one real NPC in front. That
    // NPC surviving shows the whole list is dropped, not cut down to its first ten entries.
    tooMany.mNumNPCs = 11;
    tooMany.mNPCs[0] = other;
    Deliver(CLIENT, tooMany);
    EXPECT_EQ(other->GetSpawnCharacter(), &mOther) << "a list over ten removes nobody";

    cDestroyNPCBroadcastEvent listed;
    listed.mAction = 0;
    // A player stands first in the list on purpose: an entry that is no NPC must not stop the
    // handler from reaching the NPC behind it.
    listed.AddNPC(Player(CLIENT, 0));
    listed.AddNPC(other);
    Deliver(CLIENT, listed);
    // Removal clears the spawn character but leaves the actor object in place, which is why the
    // old pointer can still be read here and below.
    EXPECT_EQ(other->GetSpawnCharacter(), nullptr);
    EXPECT_EQ(boss->GetSpawnCharacter(), &mBoss);

    Spawn(mOther, 1);
    cDestroyNPCBroadcastEvent all;
    // Action 1 ignores the list and goes over all NPCs, while action 0 above removes just the
    // listed ones. With mFlag set the boss stays; the second delivery clears it and he goes too.
    all.mAction = 1;
    all.mFlag = true;
    Deliver(CLIENT, all);
    EXPECT_EQ(boss->GetSpawnCharacter(), &mBoss) << "the bit keeps exactly the boss";
    EXPECT_EQ(other->GetSpawnCharacter(), nullptr);
    all.mFlag = false;
    Deliver(CLIENT, all);
    EXPECT_EQ(boss->GetSpawnCharacter(), nullptr);
}

TEST_F(ActorHandlers, SpawnNPCTakesOnlyOneOfTheTenSlotsAndSetsTheNPCUp) {
    // The message carries only a name. The handler gets the definition by looking that name up in
    // the services, so it has to be registered before any delivery.
    Services().mDefinitions["cast_mirel"] = &mOther;
    cSpawnNPCBroadcastEvent spawn("cast_mirel", COORD3(1.0f, 2.0f, 3.0f), 0.5f, 4);
    // The valid slots are 0 to 9. The values -1 and 10 lie just outside either end and 200 lies
    // far past it.
    for (int32_t slot : {-1, 10, 200}) {
        spawn.mIndexToUse = slot;
        Deliver(CLIENT, spawn);
        // The search goes by name and not by slot, so it would also catch an NPC that had been
        // moved to some other slot instead of being refused.
        EXPECT_EQ(Actors().FindNPCByName("cast_mirel", true), nullptr) << slot;
    }
    cSpawnNPCBroadcastEvent unknown("nobody", COORD3(0.0f, 0.0f, 0.0f), 0.0f, 0);
    // Slot 2 is valid and is used successfully below, so the missing definition is the only reason
    // left for the refusal.
    unknown.mIndexToUse = 2;
    Deliver(CLIENT, unknown);
    EXPECT_EQ(Actors().GetNPC(2)->GetSpawnCharacter(), nullptr) << "no definition, no NPC";

    spawn.mIndexToUse = 2;
    spawn.mIsJoinedSurvivor = true;
    spawn.mSpawnName.Set("Mirel");
    Deliver(CLIENT, spawn);
    cNPCActor* npc = Actors().GetNPC(2);
    ASSERT_EQ(npc->GetSpawnCharacter(), &mOther);
    // The 4 is the last constructor argument of the spawn message, carried through to the
    // survivor's status.
    EXPECT_EQ(SurvivorStatusOf(npc).mActivity, 4);
    EXPECT_TRUE(npc->GetStatusInfo().mPartyMember);
    EXPECT_EQ(Services().Count("SetUpBehaviours"), 1);
    EXPECT_EQ(Services().Count("PrepareNPCStatus"), 1);
    // An ordinary NPC gets 100 in the second place. One in control state 2 gets 3 there, as the
    // next test shows.
    EXPECT_EQ(Services().mAttractions, std::vector<std::string>{"100,100,0"});
    EXPECT_EQ(Services().mDisplayName, "Mirel");
    EXPECT_TRUE(Services().mSpawnedPropName.empty());
}

TEST_F(ActorHandlers, SpawnNPCOfControlStateTwoAttractsLessAndComesWithItsProp) {
    Services().mDefinitions["cast_vodevida"] = &mBoss;
    // One entry per machine of the session. The handler works on the client's scene, so it must be
    // given that scene's own copy, props[CLIENT].
    cDynamicProp* props[2] = {};
    CreateEverywhere("Cleaver", props);
    Services().mHeldPropToSpawn = props[CLIENT];
    // A boss's definition: his registration puts him in control state 2.
    mBoss.mNPCType = cNPCItem::NPC_TYPE_BOSS_RERODIPATH;
    cSpawnNPCBroadcastEvent spawn("cast_vodevida", COORD3(0.0f, 0.0f, 0.0f), 0.0f, 1);
    spawn.mIndexToUse = 3;
    // The 40 is the prop's health and comes out again as mSetPropHealth. The prop is looked for by
    // the name sent here.
    spawn.SetSpawnWithDurability("Cleaver", 40.0f, 1, 12);
    Deliver(CLIENT, spawn);
    EXPECT_EQ(Actors().GetNPC(3)->GetSpawnCharacter(), &mBoss);
    EXPECT_TRUE(Actors().GetNPC(3)->IsPlayerControlState2());
    EXPECT_EQ(Services().mAttractions, std::vector<std::string>{"100,3,0"});
    EXPECT_EQ(Services().mSpawnedPropName, "Cleaver");
    EXPECT_EQ(Services().mSetPropHealth, 40.0f);
}

TEST_F(ActorHandlers, BossBattleActionsReachOnlyBattlesOfTheTable) {
    cBattleManager* battles = Ai().GetBattleManager();
    ASSERT_NE(battles, nullptr);
    cRecordingBattle running(&mSession.Scene(CLIENT));
    cRecordingBattle helicopter(&mSession.Scene(CLIENT));
    // Completion acts only on a battle that is running, so the state is set by hand before the
    // table entry is used.
    running.mState = cBattleInterface::STATE_RUNNING;
    battles->mBattles[3] = &running;
    battles->mBattles[6] = &helicopter;

    cBossBattleActionBroadcastEvent message;
    // 125 seconds are shown as 125 / 60 = 2 minutes and 125 % 60 = 5 seconds. The first 2 in the
    // expected values is the message type.
    message.SetMessage(2, 125);
    Deliver(CLIENT, message);
    const auto* shown = Services().FindAV(66);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->mValues, (std::vector<tAIWord>{2, 2, 5})) << "type, minutes, seconds";

    cBossBattleActionBroadcastEvent finish;
    finish.SetCompletion(22, 1, 0);
    Deliver(CLIENT, finish);
    EXPECT_EQ(Ai().Count("91"), 0) << "battle 22 is past the table";
    // Same message with a battle inside the table. It ends battle 3 once, moves it to STATE_ENDED
    // and raises 91. That state is what makes the repeat below do nothing.
    finish.SetCompletion(3, 1, 0);
    Deliver(CLIENT, finish);
    EXPECT_EQ(running.mEnds, 1);
    EXPECT_EQ(running.mState, cBattleInterface::STATE_ENDED);
    EXPECT_EQ(Ai().Count("91"), 1);
    Deliver(CLIENT, finish);
    EXPECT_EQ(running.mEnds, 1) << "an ended battle is not ended again";
    EXPECT_EQ(Ai().Count("91"), 1) << "nor is its completion raised twice";

    cBossBattleActionBroadcastEvent enemies;
    const int32_t zombies[2] = {4, 5};
    enemies.SetEnemies(6, zombies, 2);
    Deliver(CLIENT, enemies);
    EXPECT_EQ(helicopter.mEnemies, 2);
    // Only the count is changed, so the list and the sender stay good. The battle keeping 2 shows
    // that an oversized count drops the message instead of being clipped.
    enemies.mNumWorldEnemies = 13;
    Deliver(CLIENT, enemies);
    EXPECT_EQ(helicopter.mEnemies, 2) << "more enemies than the list holds";
    // The enemies come only from the host's user (and only to a client: the two-scene case).
    enemies.mNumWorldEnemies = 1;
    enemies.StampHeader(1, 0);
    Deliver(CLIENT, enemies);
    EXPECT_EQ(helicopter.mEnemies, 2) << "from a user who is not the host";
    enemies.StampHeader(0, 0);

    cBossBattleActionBroadcastEvent phase;
    // Action 6 on an otherwise default event reaches the helicopter battle as
    // SetCraneAlarm(false), moving mPhase from -1 to 0.
    phase.mAction = 6;
    Deliver(CLIENT, phase);
    EXPECT_EQ(helicopter.mPhase, 0);

    // The completion above left this battle ended, and the end time and the odd results below need
    // a running one to act on.
    running.mState = cBattleInterface::STATE_RUNNING;
    cBossBattleActionBroadcastEvent end;
    end.SetEndDeltaTime(2.0f);
    Deliver(CLIENT, end);
    // The message says how long ago the battle ended, not when, so the client takes 2 seconds off
    // its own clock. The exact comparison holds because no scene time passes between delivery and
    // check.
    EXPECT_EQ(running.mEndTime, mSession.Scene(CLIENT).GetElapsedSeconds() - 2.0f);
    // A delta that is no number moves no end; a result of an unknown status or player is dropped.
    end.SetEndDeltaTime(std::numeric_limits<float>::quiet_NaN());
    Deliver(CLIENT, end);
    EXPECT_EQ(running.mEndTime, mSession.Scene(CLIENT).GetElapsedSeconds() - 2.0f);
    cBossBattleActionBroadcastEvent odd;
    // First a status of 2, then a player of 4, both for battle 3. Either one, if taken, would end
    // the running battle and raise 91 a second time.
    odd.SetCompletion(3, 2, 0);
    Deliver(CLIENT, odd);
    odd.SetCompletion(3, 0, 4);
    Deliver(CLIENT, odd);
    EXPECT_EQ(running.mState, cBattleInterface::STATE_RUNNING);
    EXPECT_EQ(Ai().Count("91"), 1);
    // Both battles are locals of this test, so the table must let go of them before they are
    // destroyed.
    battles->mBattles[3] = nullptr;
    battles->mBattles[6] = nullptr;
}

// The Grell battle takes the direction of its boss's throw as a number only.
TEST_F(ActorHandlers, TheGrellBattleTakesItsThrowDirectionOnlyAsANumber) {
    cBattleManager* battles = Ai().GetBattleManager();
    ASSERT_NE(battles, nullptr);
    cRecordingBattle grell(&mSession.Scene(CLIENT));
    // Entry 2 is the slot the throw message goes to. Its former content is restored at the end
    // because grell lives only as long as this test.
    cBattleInterface* saved = battles->mBattles[2];
    battles->mBattles[2] = &grell;
    cBossBattleActionBroadcastEvent toss;
    toss.SetThrowDir(1.5f);
    Deliver(CLIENT, toss);
    EXPECT_EQ(grell.mThrows, 1);
    EXPECT_EQ(grell.mThrowDirection, 1.5f);
    // Both bad values come after a good one, so the count staying at 1 shows they never reached
    // the battle.
    for (float odd : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        toss.SetThrowDir(odd);
        Deliver(CLIENT, toss);
    }
    EXPECT_EQ(grell.mThrows, 1) << "a direction that is no number turns no throw";
    battles->mBattles[2] = saved;
}

TEST_F(ActorHandlers, NPCPartyEventsKeepTheMembersTheirFlagsAndTheirModes) {
    cNPCPartyManager* party = Ai().GetNPCPartyManager();
    ASSERT_NE(party, nullptr);
    cNPCActor* boss = Spawn(mBoss, 0);
    cNPCActor* other = Spawn(mOther, 1);
    // The null entry checks that an add without an actor takes up no place: after three messages,
    // member 2 is still empty.
    cGameActor* const joining[] = {boss, other, nullptr};
    for (cGameActor* member : joining) {
        cNPCPartyBroadcastEvent add;
        add.mAction = 2;
        add.mActors[0] = member;
        Deliver(CLIENT, add);
    }
    EXPECT_TRUE(party->IsMember(boss));
    EXPECT_TRUE(party->IsMember(other));
    EXPECT_EQ(party->GetMember(2), nullptr);

    cNPCPartyBroadcastEvent flags;
    flags.mAction = 4;
    // 0x402 is bit 1 plus bit 10. Members are numbered in joining order, so bit 1 is the second
    // NPC, the boss as member 0 stays unflagged, and bit 10 has no member to go to.
    flags.mBitlist = 0x402;  // member 1, and a bit past the ten
    Deliver(CLIENT, flags);
    EXPECT_FALSE(party->GetMemberFlag(0));
    EXPECT_TRUE(party->GetMemberFlag(1));

    cNPCPartyBroadcastEvent buff;
    buff.SetPartyBuff(true);
    Deliver(CLIENT, buff);
    EXPECT_EQ(boss->GetNPCStatusInfo()->mGroupMode, 1);
    EXPECT_EQ(other->GetNPCStatusInfo()->mGroupMode, 1);

    cNPCPartyBroadcastEvent left;
    left.SetNameText(boss, "Vo");
    Deliver(CLIENT, left);
    ASSERT_EQ(Ai().Count("120"), 1);
    // The argument is the address as a cGameActor pointer. The cast to that base comes first,
    // since a base pointer need not hold the same address as the derived one.
    EXPECT_EQ(Ai().Find("120")->mArguments[0], reinterpret_cast<uintptr_t>(static_cast<cGameActor*>(boss)));
    EXPECT_FALSE(party->IsMember(boss)) << "the party's own reaction to the NPC leaving";

    cNPCPartyBroadcastEvent unknown;
    // An action without a meaning changes nothing. One member is left because the boss went out
    // with the event before.
    unknown.mAction = 8;
    Deliver(CLIENT, unknown);
    EXPECT_EQ(party->GetMemberCount(), 1);
}

TEST_F(ActorHandlers, AJoinRequestCompletesOnceEveryOnlinePlayerAskedIt) {
    cNPCActor* npc = Spawn(mOther, 0);
    cNPCPartyBroadcastEvent request;
    request.mAction = 1;
    request.mActors[0] = npc;
    request.mActors[1] = Player(CLIENT, 1);
    Deliver(CLIENT, request);
    EXPECT_EQ(Ai().Count("117"), 1) << "offline one request is enough";

    Ai().mNotes.clear();
    // The first request left player 1's mark on the NPC. It is cleared so that the online part
    // starts with nobody having asked.
    npc->GetStatusInfo().mPartyMarks[1] = false;
    Services().mOnlineCoop = true;
    // Online, the request is complete when each of the session's two players has a mark. Player 1
    // asks first and raises nothing; player 0 then completes the pair and raises 117 once.
    Services().mSessionPlayers = 2;
    Deliver(CLIENT, request);
    EXPECT_EQ(Ai().Count("117"), 0) << "player 0 has not asked yet";
    request.mActors[1] = Player(CLIENT, 0);
    Deliver(CLIENT, request);
    EXPECT_EQ(Ai().Count("117"), 1);
}

TEST_F(ActorHandlers, SmallActorEventsNeedTheActorsTheyName) {
    cNPCActor* npc = Spawn(mOther, 1);
    cPlayNPCAudioEventDataBroadcastEvent audio;
    // From here one condition fails at a time: the name, then the health, then the audio switch.
    // Each is put right before the next is broken, so the final delivery shows that these were the
    // only obstacles.
    audio.Set(npc, "", 0.0f);
    Deliver(CLIENT, audio);
    EXPECT_TRUE(Services().mNPCAudio.empty()) << "no sound without a name";
    audio.Set(npc, "Greet", 0.0f);
    npc->GetStatusInfo().SetHealth(0.0f);
    Deliver(CLIENT, audio);
    EXPECT_TRUE(Services().mNPCAudio.empty()) << "the dead say nothing";
    npc->GetStatusInfo().SetHealth(10.0f);
    Services().mAudioOn = false;
    Deliver(CLIENT, audio);
    EXPECT_TRUE(Services().mNPCAudio.empty());
    Services().mAudioOn = true;
    Deliver(CLIENT, audio);
    EXPECT_EQ(Services().mNPCAudio, "Greet");

    // BossStateChange applies to boss NPCs only (its readings are tested below).
    cBossStateChangeBroadcastEvent state;
    state.Set(npc, 7);
    // Stamped with the client's own user, which the boss tests below show to be accepted, so it is
    // the kind of NPC that gets the change refused.
    state.StampHeader(mSession.Scene(CLIENT).GetLocalUserPlayer(), 0);
    Deliver(CLIENT, state);
    EXPECT_EQ(npc->GetNPCStatusInfo()->mBossStateInfo.mEventsApplied, 0);

    cSetNPCLogicBroadcastEvent logic;
    logic.SetGoTo(npc, COORD3(1.0f, 0.0f, 0.0f));
    Deliver(CLIENT, logic);
    // The same message without its actor. Note 113 staying at one over both deliveries shows that
    // only the first was acted on.
    logic.mActor = nullptr;
    Deliver(CLIENT, logic);
    EXPECT_EQ(Ai().Count("113"), 1);

    cActorBroadcastEvent clear(BROADCAST_TYPE_ACTOR_CLEAR_PENDING_HIT, npc);
    npc->GetStatusInfo().mPendingHit = true;
    Deliver(CLIENT, clear);
    EXPECT_FALSE(npc->GetStatusInfo().mPendingHit);
}

// Kind 4 ends a survivor's keeping its place when idle; the other kinds leave it.
TEST_F(ActorHandlers, SetNPCLogicKindFourClearsTheSurvivorsStaysPutFlag) {
    cSurvivorItem survivor;
    // The flag sits on the survivor's item and MayStayPut follows it, so clearing the item's flag
    // also changes the NPC's answer.
    survivor.mStaysPutOnIdleCopy = true;
    cNPCActor* npc = Spawn(survivor, 1);
    ASSERT_NE(npc, nullptr);
    EXPECT_TRUE(npc->GetNPCStatusInfo()->MayStayPut());
    cSetNPCLogicBroadcastEvent logic;
    logic.SetKind7(npc);
    Deliver(CLIENT, logic);
    EXPECT_TRUE(survivor.mStaysPutOnIdleCopy);
    logic.SetKind4(npc);
    Deliver(CLIENT, logic);
    EXPECT_FALSE(survivor.mStaysPutOnIdleCopy);
    EXPECT_FALSE(npc->GetNPCStatusInfo()->MayStayPut());
    // This NPC comes from a plain cCharacter, which has no such flag. The delivery only has to get
    // through without touching one.
    logic.SetKind4(Spawn(mOther, 2));
    Deliver(CLIENT, logic);  // an NPC that is no survivor: nothing to clear
}

TEST(CarryCameraHeading, BehindThePlayerTurnedByTheCarryKindWithinAHalfTurn) {
    constexpr float PI = 3.14159265f;
    struct tCase {
        float mHeading;
        int32_t mKind;
        float mCamera;
    };
    // The camera starts half a turn from the heading. Kind 1 takes a quarter turn off that, kind 3
    // a half turn, and kinds 0 and 2 nothing. Results are brought back within a half turn: heading
    // 0.5 gives 0.5 + PI, which is past PI and becomes 0.5 - PI, while exactly PI stays positive.
    const tCase cases[] = {
        {0.0f, 0, PI}, {0.5f, 0, 0.5f - PI}, {0.0f, 1, PI * 0.5f}, {0.0f, 3, 0.0f}, {-1.0f, 2, PI - 1.0f},
    };
    for (const tCase& entry : cases)
        EXPECT_NEAR(broadcasthandlers::CarryCameraHeading(entry.mHeading, entry.mKind), entry.mCamera, 1e-5f)
            << entry.mHeading << " " << entry.mKind;
}

TEST_F(ActorHandlers, AttachToNPCGoesOnOnlyWhenTheOnlineAIAnswersTwo) {
    cNPCActor* npc = Spawn(mOther, 1);
    cGameActor* player = Player(CLIENT, 1);  // the client's own player
    cAttachToNPCBroadcastEvent take;
    take.Set(player, npc, false, false);
    // With any answer but 2 the handler must stop before its first side effect, hence the check
    // that no service call was recorded at all.
    Services().mAttachAnswer = 0;
    Deliver(CLIENT, take);
    EXPECT_EQ(Ai().Count("12"), 0);
    EXPECT_TRUE(Services().mCalls.empty());

    Services().mAttachAnswer = 2;
    Services().mCarryKind = 1;
    cDynamicProp* props[2] = {};
    CreateEverywhere("Bat", props);
    Services().mHeld = props[CLIENT];
    // Set so that the take can be seen to clear it.
    npc->mBusy = true;
    Deliver(CLIENT, take);
    // The whole list is compared, so this fixes the order too: both animation requests come before
    // the item is put away, and nothing else is recorded.
    EXPECT_EQ(Services().mCalls,
              (std::vector<std::string>{"ActorAnimRequest:171", "ActorAnimRequest:171", "PutAwayCurrentItem"}));
    EXPECT_FALSE(npc->mBusy);
    EXPECT_NE(Services().mCameraHeading, -1.0f) << "the local player's camera turns";
    ASSERT_EQ(Ai().Count("12"), 1);

    // Emptied so that the counts below belong to the second take alone. With both flags set there
    // is no animation, and the held item is marked for dropping and released instead of put away.
    Services().mCalls.clear();
    take.Set(player, npc, true, true);  // action 3, dropping what the player holds
    Deliver(CLIENT, take);
    EXPECT_EQ(Services().Count("ActorAnimRequest:171"), 0);
    EXPECT_EQ(Services().Count("SetInventoryDropMark"), 1);
    EXPECT_EQ(Ai().Count("NotifyPropReleased"), 1);

    cAttachToNPCBroadcastEvent letGo;
    letGo.SetKind1(player, npc);
    Deliver(CLIENT, letGo);
    EXPECT_EQ(Ai().Count("22"), 0) << "only an NPC someone carries is let go";
    // The same let-go message failed above only for want of a carrier. Carry kind 2 is what brings
    // in the RefreshHeldItem call.
    Services().mCarrier = player;
    Services().mCarryKind = 2;
    Deliver(CLIENT, letGo);
    EXPECT_EQ(Ai().Count("22"), 1);
    EXPECT_TRUE(player->GetStatusInfo().mCarriedSurvivorDropped);
    EXPECT_EQ(Services().Count("RefreshHeldItem"), 1) << "this survivor hands the item back";

    cAttachToNPCBroadcastEvent noNPC;
    // The carrier is still set, so the missing NPC is the only thing that can keep 22 from being
    // raised again.
    noNPC.SetKind2(player, nullptr);
    Deliver(CLIENT, noNPC);
    EXPECT_EQ(Ai().Count("22"), 1);
}

TEST_F(ActorHandlers, ZombieActorInteractStartsAndEndsGrapples) {
    cGameActor* player = Player(CLIENT, 1);
    cZombieInfo* zombie = Zombie(CLIENT);
    tZombieBodyPart part;
    // The zombie points at a local body part, so the pointer has to be cleared again before the
    // test returns.
    zombie->mBodyPart = &part;
    zombie->MarkUpdating(true);
    cDynamicProp* props[2] = {};
    CreateEverywhere("Axe", props);
    Services().mZombieLocal = true;
    Services().mStuckProps = {props[CLIENT]};
    cZombieActorInteractBroadcastEvent start;
    // The grapple is recorded on both sides. Bone 7 must arrive in the zombie's body part as well
    // as in the player's status, and each side must name the other.
    start.SetKind1(zombie, player, 7);
    start.mForceZombieState = 20;
    Deliver(CLIENT, start);
    EXPECT_NE(zombie->mFlags & 0x8000u, 0u);
    EXPECT_EQ(Services().mLockedState, 20);
    EXPECT_TRUE(part.mGrappling);
    EXPECT_EQ(part.mGrabbedActor, player) << "the one record of the grapple the zombie handlers read too";
    EXPECT_EQ(part.mGrappleSyncBone, 7);
    EXPECT_TRUE(player->GetStatusInfo().mGrappled);
    EXPECT_EQ(player->GetStatusInfo().mGrappleSyncBone, 7);
    EXPECT_EQ(player->GetStatusInfo().mGrappledZombie, zombie);

    // Health above zero is what leads to state 13 when the grapple ends with no holder.
    zombie->mHealth = 50.0f;
    cZombieActorInteractBroadcastEvent end;
    end.SetKind2(zombie, player);
    Deliver(CLIENT, end);
    EXPECT_FALSE(player->GetStatusInfo().mGrappled);
    EXPECT_EQ(player->GetStatusInfo().mGrappledZombie, nullptr);
    EXPECT_EQ(Services().mZombieDesiredState, 13) << "a living zombie nobody holds squirms";
    EXPECT_FALSE(part.mGrappling);
    EXPECT_EQ(part.mGrabbedActor, nullptr);
    EXPECT_EQ(part.mGrappleSyncBone, 34);
    // Reset to -1 so that an untouched value can be told from a new one. With a holder, the same
    // end message releases the zombie from the actor and asks for no state.
    Services().mZombieDesiredState = -1;
    Services().mZombieHolder = Player(CLIENT, 0);
    Deliver(CLIENT, end);
    EXPECT_EQ(Services().Count("ReleaseZombieFromActor"), 1);
    EXPECT_EQ(Services().mZombieDesiredState, -1);

    cZombieActorInteractBroadcastEvent tear;
    tear.Set(zombie, nullptr);
    Deliver(CLIENT, tear);
    EXPECT_EQ(Services().Count("SpawnSeveredLimb:1"), 0) << "nothing without the actor";
    tear.Set(zombie, player);
    // One message tears off two limbs, 1 and 2, each exactly once.
    Deliver(CLIENT, tear);
    EXPECT_EQ(Services().Count("SpawnSeveredLimb:1"), 1);
    EXPECT_EQ(Services().Count("SpawnSeveredLimb:2"), 1);
    cZombieActorInteractBroadcastEvent reset;
    reset.SetKind5(player);
    Deliver(CLIENT, reset);
    EXPECT_EQ(Services().Count("ResetActorGrapple"), 1);
    zombie->mBodyPart = nullptr;
}

// Each scripted-scene record needs every actor it names; with them it reaches the boss utilities once.
TEST_F(ActorHandlers, ScriptRecordsNeedEveryActorTheyName) {
    cGameActor* actor = Player(CLIENT, 0);
    cGameActor* partner = Player(CLIENT, 1);
    cActorScriptInfoBroadcastEvent script;
    cActorBroadcastEvent clearScript(BROADCAST_TYPE_CLEAR_SCRIPT_INFO);
    cPartnerScriptInfoBroadcastEvent partnerScript;
    cActorPairBroadcastEvent clearPartner(BROADCAST_TYPE_CLEAR_PARTNER_SCRIPT_INFO);
    cActorAnimPartnerBroadcastEvent link;
    cActorPairBroadcastEvent unlink(BROADCAST_TYPE_ACTOR_CLEAR_ANIM_PARTNER);
    cActorActorCollisionGroupBroadcastEvent group;
    cSetActorAbsTransModePositionBroadcastEvent root;
    cTrackZombifiedSurvivorBroadcastEvent track;
    struct tCase {
        // The table points at the events above and its lambdas fill those same objects through
        // references, so the events have to be declared first and outlive the table.
        cBroadcastEvent* mEvent;
        const char* mCall;
        std::function<void(bool)> mFill;  // with or without the second reference
    };
    const tCase cases[] = {
        {&script, "ForceScriptAction", [&](bool all) { script.mActor = all ? actor : nullptr; }},
        {&clearScript, "ClearScriptAction", [&](bool all) { clearScript.mActor = all ? actor : nullptr; }},
        // A scripted pair with one of its actors gone still plays that one's state.
        {&partnerScript, "SetPartnerScript",
         [&](bool all) {
             // The partner is missing in both runs. The actor alone decides whether the script is
             // set.
             partnerScript.mActor = all ? actor : nullptr;
             partnerScript.mPartner = nullptr;
         }},
        {&clearPartner, "ClearPartnerScript",
         [&](bool all) {
             // The reverse of the case above it: here the partner is present in both runs, and
             // that is not enough without the actor.
             clearPartner.mActor = all ? actor : nullptr;
             clearPartner.mPartner = partner;
         }},
        {&link, "LinkAnimPartners",
         [&](bool all) {
             link.mActor = actor;
             link.mPartner = all ? partner : nullptr;
         }},
        {&unlink, "UnlinkAnimPartners",
         [&](bool all) {
             unlink.mActor = actor;
             unlink.mPartner = all ? partner : nullptr;
         }},
        // A group without a second actor releases the first one's group.
        {&group, "GroupActors",
         [&](bool all) {
             group.mActor = all ? actor : nullptr;
             group.mSecondActor = nullptr;
         }},
        {&root, "SetAbsTransPosition", [&](bool all) { root.Set(COORD3(1.0f, 0.0f, 0.0f), all ? actor : nullptr); }},
        {&track, "TrackZombifiedSurvivor", [&](bool all) { track.mZombieInfo = all ? Zombie(CLIENT) : nullptr; }},
    };
    // The incomplete record goes first, so a count of 0 proves the refusal and the 1 that follows
    // comes from the complete record. Counts are not cleared between rows, so each call name may
    // belong to one row only.
    for (const tCase& entry : cases) {
        entry.mFill(false);
        Deliver(CLIENT, *entry.mEvent);
        EXPECT_EQ(Services().Count(entry.mCall), 0) << entry.mCall;
        entry.mFill(true);
        Deliver(CLIENT, *entry.mEvent);
        EXPECT_EQ(Services().Count(entry.mCall), 1) << entry.mCall;
    }
    // The same record type with its flagged form takes another path: the root is set from a bone,
    // not from a position.
    root.SetFlagged(actor);
    Deliver(CLIENT, root);
    EXPECT_EQ(Services().Count("SetRootFromBone"), 1);
}

}  // namespace

namespace {

// A boss NPC of the diva's kind on the client, driven there.
class BossStateChangeHandler : public ActorHandlers {
protected:
    // The base set-up comes first because Spawn needs the scenes. Type and boss type are filled in
    // before the spawn so that the state info starts with kind 18. A failed assertion here makes
    // gtest skip the test body.
    void SetUp() override {
        ActorHandlers::SetUp();
        mDiva.mNPCType = cNPCItem::NPC_TYPE_BOSS_RERODIPATH;
        mDiva.mBossType = 18;
        mBossNPC = Spawn(mDiva, 2);
        ASSERT_NE(mBossNPC, nullptr);
    }
    cNPCAIBossStateInfo& Info() { return mBossNPC->GetNPCStatusInfo()->mBossStateInfo; }
    // Sends one state change for the boss. Without a user, or with a negative one, it is stamped
    // with the client's local user, which is accepted; pass a user of 0 or more to test another
    // sender.
    void Send(int32_t newState, float time, bool bits, cGameActor* target = nullptr, int32_t user = -1) {
        cBossStateChangeBroadcastEvent change;
        change.Set(mBossNPC, newState);
        change.SetTime(mBossNPC, time, bits);
        change.mTarget = target;
        change.StampHeader(user < 0 ? mSession.Scene(CLIENT).GetLocalUserPlayer() : user, 0);
        Deliver(CLIENT, change);
    }
    cCharacter mDiva{"SampleDiva"};
    cNPCActor* mBossNPC = nullptr;
};

// The three readings: a target is stored and nothing else; 52 swaps with the previous state under
// the event's time and bits; any other state is the kind's statedef, entered.
TEST_F(BossStateChangeHandler, StoresATargetSwapsOn52AndEntersAnyOtherStateOfTheKind) {
    // Taken after the spawn so that the test counts only its own four events, whatever number
    // stands there at the start.
    const int32_t applied = Info().mEventsApplied;
    EXPECT_EQ(Info().mKind, 18);
    Send(7, 0.0f, false);
    ASSERT_NE(Info().mCurrentState, nullptr);
    // The current state is a pointer into the table row of the boss's kind, not a copy, so the
    // address itself can be compared.
    EXPECT_EQ(Info().mCurrentState, &BossStateDefTable[18][7]);
    Send(3, 0.0f, false);
    EXPECT_EQ(Info().GetCurrentStateId(), 3);
    EXPECT_EQ(Info().GetPreviousStateId(), 7);
    // Before this the current state is 3 and the previous one 7; the swap makes them 7 and 3. The
    // time sent, 4.5, is filed as the exit time of state 3, the one being left.
    Send(BOSS_STATE_NONE, 4.5f, false);
    EXPECT_EQ(Info().GetCurrentStateId(), 7);
    EXPECT_EQ(Info().GetPreviousStateId(), 3);
    EXPECT_FLOAT_EQ(Info().mExitTimes[3], 4.5f);
    EXPECT_FALSE(Info().mStateChanged) << "the swap takes the event's bits";
    cGameActor* player = Player(CLIENT, 0);
    // State 9 and set bits are sent along with the target to show that both are ignored: the state
    // stays 7 and mStateChanged stays false.
    Send(9, 0.0f, true, player);
    EXPECT_EQ(Info().mTargeting.mTarget.Get(), player);
    EXPECT_EQ(Info().GetCurrentStateId(), 7) << "a target is stored, nothing else";
    EXPECT_FALSE(Info().mStateChanged);
    EXPECT_EQ(Info().mEventsApplied, applied + 4);
}

// Outside input: every refusal leaves the state info as it was.
TEST_F(BossStateChangeHandler, RefusesWhatNoDriverOfABossCouldSend) {
    Send(7, 0.0f, false);
    const int32_t applied = Info().mEventsApplied;
    cNPCActor* other = Spawn(mOther, 3);
    ASSERT_NE(other, nullptr);
    struct tCase {
        const char* mWhat;
        int32_t mState;
        float mTime;
        cGameActor* mTarget;
        int32_t mUser;
    };
    // Users 0 and 1 are the session's; the boss is owned by 0, which drives it.
    const int32_t peer = 3;
    ASSERT_NE(mSession.Scene(CLIENT).GetLocalUserPlayer(), peer);
    ASSERT_EQ(mBossNPC->GetPlayerIndex(), 0);
    // Each row has a single fault. State 5 in the last two is valid, as the accepted change at the
    // end of the test shows, so it cannot be the cause of the refusal.
    const tCase cases[] = {
        {"a state past 52", 53, 0.0f, nullptr, -1},
        {"a time that is no number", BOSS_STATE_NONE, std::nanf(""), nullptr, -1},
        {"an endless time", 5, INFINITY, nullptr, -1},
        {"a change from a user who does not drive the boss", 5, 0.0f, nullptr, peer},
    };
    for (const tCase& c : cases) {
        Send(c.mState, c.mTime, true, c.mTarget, c.mUser);
        EXPECT_EQ(Info().mEventsApplied, applied) << c.mWhat;
        EXPECT_EQ(Info().GetCurrentStateId(), 7) << c.mWhat;
    }
    cBossStateChangeBroadcastEvent notABoss;
    notABoss.Set(other, 5);
    notABoss.StampHeader(mSession.Scene(CLIENT).GetLocalUserPlayer(), 0);
    Deliver(CLIENT, notABoss);
    EXPECT_EQ(other->GetNPCStatusInfo()->mBossStateInfo.mCurrentState, nullptr);
    // The kind is changed on the item after the spawn and still gets the event refused, so the
    // handler looks at the item's boss type when an event arrives and not only at spawn.
    mDiva.mBossType = 25;
    Send(5, 0.0f, false);
    EXPECT_EQ(Info().mEventsApplied, applied) << "a boss NPC without a kind";
    mDiva.mBossType = 18;
    // The same state 5 that was refused from peer 3 is taken from user 0, so the sender alone made
    // the difference.
    Send(5, 0.0f, false, nullptr, 0);
    EXPECT_EQ(Info().GetCurrentStateId(), 5) << "the driver's change is taken";
}

}  // namespace
