// The small NPC logics over NPCs of a game scene beside player 0: the default, minigame, accompany,
// rescue-waiting and hit-reaction logics, each answering only in its own situation.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "source/common/ai/aimanager.h"
#include "source/common/ai/minigamemanager/minigameinterface.h"
#include "source/common/ai/minigamemanager/minigamemanager.h"
#include "source/common/ai/npcai/assignments/npcaiaccompanylogic.h"
#include "source/common/ai/npcai/assignments/npcaidefaultlogic.h"
#include "source/common/ai/npcai/assignments/npcaihitreactionlogic.h"
#include "source/common/ai/npcai/assignments/npcaiminigamelogic.h"
#include "source/common/ai/npcai/assignments/npcairescuewaitinglogic.h"
#include "source/common/ai/npcai/assignments/npcaisurvivorgrapplelogic.h"
#include "source/common/ai/npcai/util/npcaiaudioutil.h"
#include "source/common/ai/playerai/playeraipushablelogic.h"
#include "source/common/ai/tests/lonezombie.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/assets/assetfactoryobjects/item/actoritems.h"
#include "source/common/assets/gameactors/actorstatusinfo/npcstatusinfo.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/assets/gameactors/tests/animstatefixture.h"
#include "source/common/core/actormanager.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/scene.h"
#include "source/common/core/tests/gametestworld.h"

namespace {

// Radians in one degree, as headings are in radians: 61.0f * DEGREES is about 1.065.
constexpr float DEGREES = 0.017453292f;

// One recorded broadcast. Record fills it by position, so the order of the members must match its
// braces.
struct tSent {
    int32_t mType;
    std::string mText;
    std::string mFile;
    int32_t mLine;
};
// Global because Record is a free function with no fixture to write to. It outlives a test, so the
// fixture empties it on construction, and a test that counts entries per case must clear it
// itself.
std::vector<tSent> gSent;
// Stands in for the real sender. The text and the file name are copied into strings, so an entry
// stays valid after the event is gone; a null file becomes an empty string.
void Record(const cGameActor&, cBroadcastEvent& event, const char* file, int32_t line) {
    std::string text;
    // The cast below is valid only for this event type; an event of another type is still
    // recorded, with an empty text.
    if (event.mBroadcastType == cPlayNPCAudioEventDataBroadcastEvent::TYPE)
        text = static_cast<cPlayNPCAudioEventDataBroadcastEvent&>(event).mAudioString;
    gSent.push_back({event.mBroadcastType, text, file != nullptr ? file : "", line});
}

// The rescue-waiting logic with its clear-line test answered and its broadcasts recorded.
class cOpenRescueWaiting : public cNPCAIRescueWaitingLogic {
public:
    // Every broadcast this logic sends through its context lands in gSent instead of going out to
    // the game.
    cOpenRescueWaiting(cScene* scene, int32_t id) : cNPCAIRescueWaitingLogic(scene, id) { mContext.mSend = Record; }
    // Always clear, so distance, facing and rescue state alone decide the outcome and the world
    // needs no geometry.
    bool IsClearLineBetween(const COORD3&, const COORD3&, int32_t, float) override { return true; }
};

// A game world with player 0 at the origin facing +z, and NPCs spawned on demand. Each test builds
// its own logic and calls Execute directly, so no other logic of the NPC's pass can answer first.
class SmallNPCLogics : public ::testing::Test {
protected:
    SmallNPCLogics() {
        mPlayer = mWorld.ActivePlayer(0);
        mPlayer->SetPosition(COORD3(0.0f, 0.0f, 0.0f));
        mPlayer->SetHeading(0.0f);
        gSent.clear();
    }

    // Makes a survivor character and spawns an NPC from it in the given slot, with health 100,
    // heading 0 and the given activity. Returns null when the actor manager spawns nothing, so
    // callers assert on the result before using it.
    cNPCActor* Spawn(int32_t slot, const COORD3& at, int32_t activity = 0) {
        const std::string name = "small_" + std::to_string(slot);
        cNPCItem* character = new gametest::cNamed<cSurvivorItem>(name.c_str());
        character->mNPCType = cNPCItem::NPC_TYPE_SURVIVOR;
        // The fixture takes ownership here; the request below carries only the raw pointer.
        mCharacters.emplace_back(character);
        tSpawnNPCRequest request;
        request.mCharacter = character;
        request.mRequestedSlot = slot;
        cNPCActor* npc = mWorld.Scene().GetActorManager()->SpawnNPC(request);
        if (npc != nullptr) {
            npc->SetPosition(at);
            npc->SetHeading(0.0f);
            npc->GetStatusInfo().SetHealth(100.0f);
            npc->GetNPCStatusInfo()->mSurvivor.mActivity = activity;
            // A neutral state: the hit reaction logic, for one, does not answer in 62, so a test
            // that wants a reaction has to set another state.
            PutInAnimState(npc, 62);
        }
        return npc;
    }
    static cNPCStatusInfo& Status(cGameActor* actor) { return *actor->GetNPCStatusInfo(); }
    cScene* Scene() { return &mWorld.Scene(); }

    // Declared before mWorld on purpose: members are destroyed in reverse order, so the world and
    // its NPCs go first and the characters they were spawned from last.
    std::vector<std::unique_ptr<cNPCItem>> mCharacters;
    gametest::cGameWorld mWorld;
    cPlayerActor* mPlayer = nullptr;
};

}  // namespace

// Runs one disabled NPC through five logics. The accompany logic answers here although the
// activity is the waiting one; for an enabled NPC it is the activity that decides.
TEST_F(SmallNPCLogics, ADisabledNPCIdlesOnlyInTheDefaultAccompanyAndRescueWaitingLogics) {
    cNPCActor* npc = Spawn(0, COORD3(1.0f, 0.0f, 0.0f), cNPCAIRescueWaitingLogic::ACTIVITY_WAITING);
    ASSERT_NE(npc, nullptr);
    npc->SetInactive(true);
    cNPCAIDefaultLogic fallback(Scene(), 20);
    cNPCAIMinigameLogic minigame(Scene(), 23);
    cNPCAIAccompanyLogic accompany(Scene(), 27);
    cOpenRescueWaiting rescue(Scene(), 28);
    cNPCAIHitReactionLogic reaction(Scene(), 29);
    // Set after Spawn, which leaves the NPC in 62: the hit reaction logic needs a state it answers
    // in, and 594 is one.
    PutInAnimState(npc, 594);
    struct tCase {
        const char* mName;
        cAILogic* mLogic;
        bool mAnswer;
    } cases[] = {{"default", &fallback, true},   {"minigame", &minigame, false}, {"accompany", &accompany, true},
                 {"rescue waiting", &rescue, true}, {"hit reaction", &reaction, true}};
    for (const tCase& c : cases) {
        tActorCommand command;
        ASSERT_EQ(c.mLogic->Execute(npc, &command), c.mAnswer) << c.mName;
        // The hit reaction logic asks no disabled flag: the state alone decides it.
        const int32_t expected = c.mLogic == &reaction ? GOAL_HITREACTION : c.mAnswer ? GOAL_IDLE : GOAL_NONE;
        // A refusing logic must also leave the command untouched: the minigame logic returns false
        // and the goal stays GOAL_NONE.
        EXPECT_EQ(command.mType, expected) << c.mName;
    }
}

// Takes the default logic through its order of precedence: idling when nothing is wrong, a hit
// reaction when a hit is pending, the death goal when no health is left.
TEST_F(SmallNPCLogics, TheDefaultLogicAlwaysAnswersIdlingWithTheIdleFlagByteUnlessAHitOrDeathComesFirst) {
    cNPCActor* npc = Spawn(0, COORD3(3.0f, 0.0f, 0.0f));
    ASSERT_NE(npc, nullptr);
    cNPCAIDefaultLogic logic(Scene(), 20);
    // Raised beforehand so that the first Execute can be seen to clear it.
    logic.mFlag = true;
    for (bool flag : {false, true}) {
        Status(npc).mIdleFlag = flag;
        tActorCommand command;
        ASSERT_TRUE(logic.Execute(npc, &command));
        EXPECT_EQ(command.mType, GOAL_IDLE);
        // The force flag of the idle goal mirrors the status flag in both positions, so it is
        // neither fixed nor inverted.
        EXPECT_EQ(command.mIdle.mForce, flag);
        EXPECT_FALSE(logic.mFlag);
    }
    // A pending hit plays through the on-foot step.
    npc->GetStatusInfo().RequestReaction(2, 0.0f, 1.0f);
    tActorCommand hit;
    ASSERT_TRUE(logic.Execute(npc, &hit));
    EXPECT_EQ(hit.mType, GOAL_HITREACTION);
    // No health left: the death check's goal.
    npc->GetStatusInfo().mPendingHit = false;
    // The pending hit is cleared first; otherwise a goal other than idling could still come from
    // the hit and would prove nothing about death.
    npc->GetStatusInfo().SetHealth(0.0f);
    tActorCommand dead;
    ASSERT_TRUE(logic.Execute(npc, &dead));
    // The exact goal is left to the death check; here it only has to be a real goal and not
    // idling.
    EXPECT_NE(dead.mType, GOAL_IDLE);
    EXPECT_NE(dead.mType, GOAL_NONE);
    logic.Reset();
    EXPECT_FALSE(logic.mFlag);
}

// Three conditions are added one after another: a current minigame, its play having started, and
// something for the NPC to do. The logic answers only when all three hold, and taking the queued
// action away makes it refuse again.
TEST_F(SmallNPCLogics, TheMinigameLogicAnswersOnlyOnceARunningMinigameIsUnderWay) {
    cNPCActor* npc = Spawn(0, COORD3(3.0f, 0.0f, 0.0f));
    ASSERT_NE(npc, nullptr);
    cNPCAIMinigameLogic logic(Scene(), 23);
    cMiniGameManager* minigames = mWorld.Scene().GetAIManager()->GetMiniGameManager();
    ASSERT_NE(minigames, nullptr);
    // The NPC has something to do: a queued action.
    Status(npc).SetAnimRequest(704, nullptr, nullptr, 0, 0.0f, 0.0f, 0.0f, 0.0f, 0);
    // Each call gets a fresh command, so a goal seen afterwards was written by that call.
    tActorCommand none;
    EXPECT_FALSE(logic.Execute(npc, &none)) << "no minigame";
    minigames->SetCurrentMiniGame(cMiniGameManager::MINIGAME_BIKETUTORIAL);
    minigames->SetBikeTutorialMode(true);
    cMiniGameInterface* running = minigames->GetCurrentMiniGameObject();
    ASSERT_NE(running, nullptr);
    // During the intro a minigame is already current, yet the logic still refuses; only StartPlay
    // opens it.
    running->StartIntro();
    tActorCommand intro;
    EXPECT_FALSE(logic.Execute(npc, &intro)) << "state " << running->GetState();
    running->StartPlay();
    tActorCommand play;
    EXPECT_TRUE(logic.Execute(npc, &play));
    EXPECT_EQ(play.mType, GOAL_SCRIPT);
    // Nothing queued and no hit: nothing to do, the pass moves on.
    Status(npc).ClearAnimRequest();
    tActorCommand idle;
    EXPECT_FALSE(logic.Execute(npc, &idle));
    // Undone in the reverse order of the setup: first the tutorial mode, then the current
    // minigame.
    minigames->SetBikeTutorialMode(false);
    minigames->SetCurrentMiniGame(cMiniGameManager::MINIGAME_NONE);
}

// Which side of the line through the side point the NPC is on decides between running and idling,
// not how far away it is. Both off-point cases are about 1.06 from the point, one ahead and one
// behind, and only the one ahead runs.
TEST_F(SmallNPCLogics, AnAccompanyingSurvivorRunsToThePlayersRightOnlyFromTheWrongSideAndIsCarriedInActivityFour) {
    cNPCAIAccompanyLogic logic(Scene(), 27);
    mPlayer->SetHeading(0.0f);  // facing +z: the side point is (-0.85, 0, 0)
    const COORD3 side = cNPCAIAccompanyLogic::SidePoint(COORD3(0.0f, 0.0f, 0.0f), 0.0f);
    EXPECT_FLOAT_EQ(side.x, -0.85f);
    EXPECT_FLOAT_EQ(side.z, 0.0f);
    struct tCase {
        const char* mName;
        COORD3 mAt;
        int32_t mType;
    } cases[] = {
        {"exactly at the side point only idles", side, GOAL_IDLE},
        {"ahead of the player's line to the point runs", COORD3(-0.5f, 0.0f, 1.0f), GOAL_RUN},
        {"behind it idles", COORD3(-0.5f, 0.0f, -1.0f), GOAL_IDLE},
    };
    // Spawned at a default position, since each case moves the NPC before it asks the logic.
    cNPCActor* npc = Spawn(0, COORD3(), cNPCAIAccompanyLogic::ACTIVITY_BESIDE_PLAYER);
    ASSERT_NE(npc, nullptr);
    for (const tCase& c : cases) {
        npc->SetPosition(c.mAt);
        tActorCommand command;
        ASSERT_TRUE(logic.Execute(npc, &command)) << c.mName;
        EXPECT_EQ(command.mType, c.mType) << c.mName;
        // The idle part is filled in even when the goal is running: it carries the player's
        // heading, 0 here, with both flags set.
        EXPECT_FLOAT_EQ(command.mIdle.mHeading, 0.0f) << c.mName;
        EXPECT_TRUE(command.mIdle.mSetHeading && command.mIdle.mForce) << c.mName;
        if (c.mType == GOAL_RUN) {
            // Not normalised: the whole way to the point.
            EXPECT_FLOAT_EQ(command.mRun.mDirection.x, side.x - c.mAt.x) << c.mName;
            EXPECT_FLOAT_EQ(command.mRun.mDirection.z, side.z - c.mAt.z) << c.mName;
        }
    }
    // Carried: the being-carried goal; in another activity the logic does not apply.
    Status(npc).mSurvivor.mActivity = cNPCAIAccompanyLogic::ACTIVITY_CARRIED;
    npc->GetStatusInfo().mCarrier = tActorHandle::Of(mPlayer);
    tActorCommand carried;
    ASSERT_TRUE(logic.Execute(npc, &carried));
    EXPECT_EQ(carried.mType, GOAL_BEING_CARRIED);
    // The carrier stays set, so the refusal that follows comes from the activity alone.
    Status(npc).mSurvivor.mActivity = 0;
    tActorCommand other;
    EXPECT_FALSE(logic.Execute(npc, &other));
}

// The player's use press talks to an NPC linked back to it: carried by that player in activity 4.
TEST_F(SmallNPCLogics, APlayerFindsTheSurvivorItCarriesInActivityFourLinkedBackForTalk) {
    // Opens the pushable logic's link test to the outside; it adds no behaviour and takes over the
    // base constructors.
    class cTalkProbe : public cPlayerAIPushableLogic {
    public:
        using cPlayerAIPushableLogic::cPlayerAIPushableLogic;
        bool LinkedBack(const cGameActor& npc, const cGameActor& actor) { return IsLinkedBackForTalk(npc, actor); }
    } probe(Scene(), 17);
    cGameActor* other = mWorld.ActivePlayer(1);
    cNPCActor* npc = Spawn(0, COORD3(1.0f, 0.0f, 0.0f));
    ASSERT_NE(npc, nullptr);
    // The link needs both the carried activity and this very player as carrier. Each of the three
    // refused cases breaks just one of the two.
    struct tCase {
        const char* mName;
        int32_t mActivity;
        cGameActor* mCarrier;
        bool mLinked;
    } cases[] = {
        {"carried by the player in activity 4", cNPCAIAccompanyLogic::ACTIVITY_CARRIED, mPlayer, true},
        {"carried by another player", cNPCAIAccompanyLogic::ACTIVITY_CARRIED, other, false},
        {"no carrier", cNPCAIAccompanyLogic::ACTIVITY_CARRIED, nullptr, false},
        {"beside the player in activity 19", cNPCAIAccompanyLogic::ACTIVITY_BESIDE_PLAYER, mPlayer, false},
    };
    for (const tCase& c : cases) {
        Status(npc).mSurvivor.mActivity = c.mActivity;
        npc->GetStatusInfo().mCarrier = tActorHandle::Of(c.mCarrier);
        EXPECT_EQ(probe.LinkedBack(*npc, *mPlayer), c.mLinked) << c.mName;
    }
    // The player is passed where the NPC belongs; the answer must be no, whatever its carrier.
    EXPECT_FALSE(probe.LinkedBack(*other, *mPlayer)) << "a player is no NPC";
}

// One NPC goes through all the cases, so their order matters. The first three must not use up the
// greeting, the fourth spends it, and the fifth gets none although the player faces the survivor
// even better. In each case the logic still answers with safehouse idling.
TEST_F(SmallNPCLogics, AWaitingSurvivorGreetsOncePerPlacementOnlyWhileThePlayerStandsNearAndFacesIt) {
    cOpenRescueWaiting logic(Scene(), 28);
    // The survivor stands 2.0 ahead of the player, facing away from it.
    cNPCActor* npc = Spawn(0, COORD3(0.0f, 0.0f, 2.0f), cNPCAIRescueWaitingLogic::ACTIVITY_WAITING);
    ASSERT_NE(npc, nullptr);
    // In the first case the distance is 2.0 + 0.6 = 2.6, just over the limit of 2.5; in the others
    // it is 2.0. The 61 and 59 degree headings lie on either side of the 60 degree limit. At 61
    // the survivor still turns to the player, so turning asks for less than greeting does.
    struct tCase {
        const char* mName;
        COORD3 mPlayerAt;
        float mPlayerHeading;
        int32_t mRescueState;
        bool mTurns;  // towards the player behind it
        bool mGreets;
    } cases[] = {
        {"beyond 2.5 no greeting", COORD3(0.0f, 0.0f, -0.6f), 0.0f, 0, false, false},
        {"near but facing 61 degrees off", COORD3(0.0f, 0.0f, 0.0f), 61.0f * DEGREES, 0, true, false},
        {"near in rescue state 2", COORD3(0.0f, 0.0f, 0.0f), 0.0f, 2, false, false},
        {"near and facing within 60 degrees", COORD3(0.0f, 0.0f, 0.0f), 59.0f * DEGREES, 0, true, true},
        {"once per placement", COORD3(0.0f, 0.0f, 0.0f), 0.0f, 0, false, false},
    };
    for (const tCase& c : cases) {
        // Emptied for each case, because the count below must cover this one Execute only.
        gSent.clear();
        mPlayer->SetPosition(c.mPlayerAt);
        mPlayer->SetHeading(c.mPlayerHeading);
        Status(npc).mRescueState = c.mRescueState;
        tActorCommand command;
        ASSERT_TRUE(logic.Execute(npc, &command)) << c.mName;
        EXPECT_EQ(command.mType, GOAL_IDLE) << c.mName;
        EXPECT_TRUE(command.mIdle.mSafehouse) << c.mName;
        // Exactly one broadcast with this text counts, so a greeting sent twice in one call fails
        // the case that expects it.
        const bool greeted = gSent.size() == 1 && gSent[0].mText == "SurvivorRescue";
        EXPECT_EQ(greeted, c.mGreets) << c.mName;
        // The voice goes out from the NPC audio utility.
        if (greeted) {
            EXPECT_EQ(gSent[0].mType, cPlayNPCAudioEventDataBroadcastEvent::TYPE) << c.mName;
            EXPECT_EQ(gSent[0].mFile, NPC_AUDIO_SOURCE_FILE) << c.mName;
            EXPECT_GT(gSent[0].mLine, 0) << c.mName;
        }
        // The thanking gesture goes with the voice: both come in the same call or neither does.
        EXPECT_EQ(command.mIdle.mThank, c.mGreets) << c.mName;
        EXPECT_EQ(command.mIdle.mSetHeading, c.mTurns) << c.mName;
        if (c.mTurns) {
            // The player is straight behind, at half a turn. Pi and minus pi are the same heading,
            // so the sign is dropped before comparing.
            EXPECT_NEAR(std::fabs(command.mIdle.mHeading), 3.14159265f, 1e-4f) << c.mName;
        }
    }
    // Outside activities 23 and 17 the logic does not apply.
    Status(npc).mSurvivor.mActivity = 0;
    tActorCommand other;
    EXPECT_FALSE(logic.Execute(npc, &other));
}

// Shows that a group holds at most three and that a survivor who already has a leader is not taken
// into another group.
TEST_F(SmallNPCLogics, FiveWaitingSurvivorsCloseTogetherFormAGroupOfThreeThenOneOfTwo) {
    cOpenRescueWaiting logic(Scene(), 28);
    // About 70 away from the survivors, far beyond the greeting distance, so only the grouping is
    // at work.
    mPlayer->SetPosition(COORD3(50.0f, 0.0f, 50.0f));
    cNPCActor* npcs[5] = {};
    for (int32_t i = 0; i < 5; ++i) {
        // The survivors stand in a row 0.3 apart, at x from 0 to 1.2.
        npcs[i] = Spawn(i, COORD3(0.3f * static_cast<float>(i), 0.0f, 0.0f), cNPCAIRescueWaitingLogic::ACTIVITY_WAITING);
        ASSERT_NE(npcs[i], nullptr);
        // Set on all five before the first Execute, since that one call on the first NPC also
        // assigns its neighbours.
        Status(npcs[i]).mPartyMember = true;
        Status(npcs[i]).mIdleTime = 6.0f;
    }
    tActorCommand first;
    ASSERT_TRUE(logic.Execute(npcs[0], &first));
    // A leader is its own leader, so GetLeader on the first NPC gives that NPC back.
    EXPECT_EQ(Status(npcs[0]).GetLeader(), npcs[0]);
    EXPECT_EQ(Status(npcs[1]).GetLeader(), npcs[0]);
    EXPECT_EQ(Status(npcs[2]).GetLeader(), npcs[0]);
    EXPECT_FALSE(Status(npcs[3]).IsInGroup());
    tActorCommand second;
    // The third survivor is as near to the fourth as the fifth is, 0.3 on either side, but it is
    // already in a group, so only the fifth joins.
    ASSERT_TRUE(logic.Execute(npcs[3], &second));
    EXPECT_EQ(Status(npcs[3]).GetLeader(), npcs[3]);
    EXPECT_EQ(Status(npcs[4]).GetLeader(), npcs[3]);
}

// The animation state alone picks the answer and the reaction kind; health changes only whether
// held things are dropped.
TEST_F(SmallNPCLogics, TheHitReactionLogicKeepsThrownOffAndKnockBackReactionsGoing) {
    cNPCActor* npc = Spawn(0, COORD3(3.0f, 0.0f, 0.0f));
    ASSERT_NE(npc, nullptr);
    cNPCAIHitReactionLogic logic(Scene(), 29);
    // A value that no case sets, so finding it in mFacingOffset shows that the logic passes the
    // requested value on.
    npc->GetStatusInfo().mRequestedReactionValue = 4.5f;
    // State 594 gives kind 11, states 376 and 382 give kind 14. State 378 lies between those two
    // and is refused, so the states are not one continuous range.
    struct tCase {
        int32_t mState;
        float mHealth;
        bool mAnswer;
        int32_t mKind;
    } cases[] = {{594, 100.0f, true, 11}, {594, 0.0f, true, 11}, {376, 100.0f, true, 14}, {382, 50.0f, true, 14},
                 {378, 100.0f, false, 0},  {62, 100.0f, false, 0}};
    for (const tCase& c : cases) {
        PutInAnimState(npc, c.mState);
        npc->GetStatusInfo().SetHealth(c.mHealth);
        tActorCommand command;
        ASSERT_EQ(logic.Execute(npc, &command), c.mAnswer) << c.mState;
        if (!c.mAnswer) continue;
        EXPECT_EQ(command.mType, GOAL_HITREACTION) << c.mState;
        EXPECT_EQ(command.mHitReaction.mReactionValue, c.mKind) << c.mState;
        EXPECT_FLOAT_EQ(command.mHitReaction.mFacingOffset, 4.5f) << c.mState;
        // With no health left the reaction still goes on, and the NPC also drops what it holds; at
        // 50 it does not.
        EXPECT_EQ(command.mHitReaction.mDropHeld, c.mHealth <= 0.0f) << c.mState;
    }
}

// ---- The grappled survivor ----

class SurvivorGrapple : public SmallNPCLogics {
protected:
    // The base fixture is complete by now, so the world exists when the zombie takes its scene.
    // The hits are static and outlive a test, so they are emptied here.
    SurvivorGrapple() : mZombie(&mWorld.Scene(), 3) {
        mNPC = Spawn(0, COORD3(2.0f, 0.0f, 2.0f));
        mLogic.SetSender(RecordHit);
        gHits.clear();
    }
    // The zombie is a member of this class and is destroyed before the world in the base class,
    // where the NPC lives. Clearing the grapple first keeps the NPC from referring to a zombie
    // that is gone. The spawn may have failed, hence the null check.
    ~SurvivorGrapple() override {
        if (mNPC != nullptr) Grapple() = tGrappleInfo{};
    }
    // A reference into the NPC's own status, so writing through it changes what the logic reads
    // next.
    tGrappleInfo& Grapple() { return mNPC->GetStatusInfo().mGrapple.mInfo; }
    // Sets only the zombie reference; timer, struggle and angles keep the values the test gave
    // them.
    void Hold() { Grapple().mZombie = tGrappleZombieRef::Of(&mZombie); }

    struct tHit {
        int32_t mKind;
        float mDamage;
        std::string mFile;
        int32_t mLine;
    };
    // Static so that RecordHit, which has no fixture object, can reach it.
    static inline std::vector<tHit> gHits;
    // Keeps zombie hits only, so the size of gHits counts hits and no other broadcast; the check
    // also makes the cast below valid.
    static void RecordHit(const cGameActor&, cBroadcastEvent& event, const char* file, int32_t line) {
        if (event.mBroadcastType != cZombieHitActorBroadcastEvent::TYPE) return;
        auto& hit = static_cast<cZombieHitActorBroadcastEvent&>(event);
        gHits.push_back({hit.mAttackType, hit.mDamage, file != nullptr ? file : "", line});
    }

    testsupport::cLoneZombie mZombie;
    cNPCActor* mNPC = nullptr;
    cNPCAISurvivorGrappleLogic mLogic{&mWorld.Scene(), 26};
};

// Follows the grapple from no zombie, through the kill timer, to the bites that may come once the
// timer is at zero.
TEST_F(SurvivorGrapple, TheKillTimerRunsDownAFixedStepAFrameThenTheKillGoesOutAndBitesFollow) {
    ASSERT_NE(mNPC, nullptr);
    tActorCommand free;
    EXPECT_FALSE(mLogic.Execute(mNPC, &free)) << "no zombie holds it";
    EXPECT_EQ(free.mType, GOAL_NONE);
    Hold();
    Grapple().mKillTimer = 0.05f;
    tActorCommand first;
    ASSERT_TRUE(mLogic.Execute(mNPC, &first));
    EXPECT_EQ(first.mType, GOAL_ZOMBIEGRAPPLE);
    // One step is a thirtieth of a second: 0.05 - 0.0333333 leaves 0.0166667, so the kill is not
    // yet due.
    EXPECT_NEAR(Grapple().mKillTimer, 0.0166667f, 1e-5f);
    EXPECT_TRUE(gHits.empty());
    tActorCommand second;
    // The second step would take the timer below zero. It is held at exactly 0 instead, and the
    // kill goes out in this same call as kind 7 with 1000 damage.
    ASSERT_TRUE(mLogic.Execute(mNPC, &second));
    ASSERT_EQ(gHits.size(), 1u);
    EXPECT_EQ(gHits[0].mKind, 7);
    EXPECT_FLOAT_EQ(gHits[0].mDamage, 1000.0f);
    EXPECT_FLOAT_EQ(Grapple().mKillTimer, 0.0f);
    EXPECT_EQ(gHits[0].mFile, "source/common/ai/npcai/assignments/npcaisurvivorgrapplelogic");
    // Kept aside because gHits is emptied for each case below, where the line is compared with
    // that of the bite.
    const int32_t killLine = gHits[0].mLine;
    EXPECT_GT(killLine, 0);
    // No timer: a bite each frame only while the zombie should bite.
    struct tCase {
        const char* mName;
        uint8_t mFlags;
        bool mDying;
        float mStruggle;
        bool mSwitch;
        bool mBites;
    } cases[] = {{"nothing", 0, false, 0.0f, true, false},
                 {"first flag bit 0", 1, false, 0.0f, true, true},
                 {"a dying zombie", 0, true, 0.0f, false, true},
                 {"a struggle of exactly 45", 0, false, 45.0f, true, false},
                 {"a struggle above 45", 0, false, 45.5f, true, true},
                 {"a struggle with the switch off", 0, false, 45.5f, false, false}};
    // The switch is a global shared with every other test in the program, so its value is saved
    // here and put back after the cases.
    const bool savedSwitch = gGrappleStruggleBites;
    // The update info must be acquired before the loop writes the flag byte through GetUpdateInfo;
    // the release at the end pairs with it.
    ASSERT_NE(mZombie.AcquireUpdateInfo(), nullptr);
    tZombieBodyPart* const savedBody = mZombie.mBodyPart;
    tZombieBodyPart dyingBody;
    dyingBody.mDying = true;
    for (const tCase& c : cases) {
        gHits.clear();
        mZombie.GetUpdateInfo()->mFlagByte1 = c.mFlags;
        // In the dying case the zombie points at a local of this test, so the saved pointer has to
        // be put back before the test returns.
        mZombie.mBodyPart = c.mDying ? &dyingBody : savedBody;
        Grapple().mStruggle = c.mStruggle;
        // The switch governs the struggle alone: a dying zombie bites with it off, while a
        // struggle of 45.5 bites only with it on. The struggle limit itself is excluded, so
        // exactly 45 does not bite.
        gGrappleStruggleBites = c.mSwitch;
        tActorCommand command;
        ASSERT_TRUE(mLogic.Execute(mNPC, &command)) << c.mName;
        EXPECT_LE(gHits.size(), 1u) << c.mName;
        EXPECT_EQ(gHits.size() == 1 && gHits[0].mKind == 5 && gHits[0].mDamage == 10.0f, c.mBites) << c.mName;
        if (!gHits.empty()) {
            EXPECT_EQ(gHits[0].mFile, "source/common/ai/npcai/assignments/npcaisurvivorgrapplelogic") << c.mName;
            EXPECT_NE(gHits[0].mLine, killLine) << c.mName << ": the bite goes out from a line of its own";
        }
    }
    mZombie.mBodyPart = savedBody;
    gGrappleStruggleBites = savedSwitch;
    mZombie.ReleaseUpdateInfo();
}

// Calls FaceAttacker directly to test the turning alone, then goes through Execute to show that a
// pending hit comes before the grapple.
TEST_F(SurvivorGrapple, TheNPCFacesItsZombieOrTurnsItsBackWhenHeldFromTheOtherSide) {
    ASSERT_NE(mNPC, nullptr);
    Hold();
    struct tCase {
        const char* mName;
        float mZombieHeading;
        float mSideAngle;
        bool mNoTurn;
        bool mTurns;
        float mHeading;
    } cases[] = {
        {"within 5 degrees: no turn", 4.0f * DEGREES, 0.0f, false, false, 0.0f},
        {"beyond 5 degrees: the zombie's heading", 10.0f * DEGREES, 0.0f, false, true, 10.0f * DEGREES},
        {"from the other side: its heading plus pi", 1.0f, 2.0f, false, true, 1.0f + 3.14159265f},
        {"the no-turn flag writes no heading", 1.0f, 2.0f, true, false, 0.0f},
    };
    for (const tCase& c : cases) {
        mNPC->SetHeading(0.0f);
        mZombie.SetHeading(c.mZombieHeading);
        Grapple().mOpeningAngle = c.mSideAngle;
        Grapple().mTurnHeld = c.mNoTurn;
        tActorCommand command;
        ASSERT_TRUE(mLogic.FaceAttacker(mNPC, &command)) << c.mName;
        EXPECT_EQ(command.mType, GOAL_ZOMBIEGRAPPLE) << c.mName;
        EXPECT_EQ(command.mZombieGrapple.mUseHeading, c.mTurns) << c.mName;
        // Without mUseHeading the heading in the command means nothing, so it is checked only when
        // the NPC turns.
        if (c.mTurns) {
            EXPECT_NEAR(command.mZombieGrapple.mHeading, c.mHeading, 1e-5f) << c.mName;
        }
    }    // A pending hit while held plays through the on-foot step, and the kill timer waits for it.
    Grapple().mKillTimer = 1.0f;
    mNPC->GetStatusInfo().RequestReaction(2, 0.0f, 1.0f);
    tActorCommand hit;
    ASSERT_TRUE(mLogic.Execute(mNPC, &hit));
    EXPECT_EQ(hit.mType, GOAL_HITREACTION);
    // A grapple step would have left about 0.967, so an unchanged 1.0 shows that the hit was
    // answered before the timer was touched.
    EXPECT_FLOAT_EQ(Grapple().mKillTimer, 1.0f);
    mNPC->GetStatusInfo().mPendingHit = false;
}
