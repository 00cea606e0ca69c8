// The survivor behaviours against a scripted world and logic: completion of their data, when the
// hostile behaviour turns and whom it takes, the gun's engagement and bursts, the melee reach and
// chase, the wander switch and the friends' reunion.
#include "source/common/assets/assetfactoryobjects/item/survivorbehaviours.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "source/common/ai/environmentmanager/prop.h"
#include "source/common/assets/assetfactoryobjects/item/actoritems.h"
#include "source/common/assets/assetfactoryobjects/item/survivorbehaviours/survivorworld.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/assets/tests/itemstest.h"
#include "source/common/core/broadcastevents.h"

namespace {

// Runs survivor definitions parsed from text against a fake world and a fake logic, then checks
// three outputs: the command filled in, the status kept for the NPC, and the broadcasts sent. The
// fixture installs the fake world globally, so behaviours reach it without being handed it, while
// the logic is passed in on each run. A test usually parses a definition and makes an actor from
// it, then sets held props, records or the level before executing the behaviour. Status persists
// between calls on the same actor, so steps within a test depend on their order. The skeleton
// names here go into the survivor and NPC definitions the tests build.
const char* const SKELETONS =
    "SkeletonSlotName = \"SkeletonPlayer\" CinematicSkeletonSlotName = \"SkeletonCinematicPlayer\" ";

// A world of a few actors, their definitions, records and held props, which records what is sent.
class cScriptedWorld : public cSurvivorWorld {
public:
    // A flat copy of the fields the tests compare, taken while the event is at hand. Action -1, a
    // null actor and animation state 0 mean that the event was neither of the two kinds unpacked
    // in Broadcast.
    struct tSent {
        int32_t mType;
        int32_t mRouting;
        int32_t mAction;
        cGameActor* mActor;
        int32_t mAnimState;
    };

    float GetFrameTime() override { return mFrameTime; }
    int32_t GetPlayerCount() override { return static_cast<int32_t>(mPlayers.size()); }
    // The index is not checked, so it must lie between 0 and GetPlayerCount() - 1. Players keep
    // the order in which MakeActor added them.
    cGameActor* GetPlayer(int32_t index) override { return mPlayers[index]; }
    // Searches only actors registered in mSurvivors, so a friend has to be made with MakeSurvivor
    // to be found. The map's keys are const pointers, hence the cast on the way out.
    cGameActor* FindActorByNameHash(uint32_t hash) override {
        for (auto& [actor, survivor] : mSurvivors)
            if (survivor->GetNameHash() == hash) return const_cast<cGameActor*>(actor);
        return nullptr;
    }
    cSurvivorItem* GetSurvivorItem(const cGameActor* actor) override {
        auto found = mSurvivors.find(actor);
        return found != mSurvivors.end() ? found->second : nullptr;
    }
    cProp* GetHeldProp(const cGameActor* actor) override {
        auto found = mHeld.find(actor);
        return found != mHeld.end() ? found->second : nullptr;
    }
    // Compares identity with the one prop chosen as mGun. The null check matters while mGun is
    // still null: without it, empty hands would count as a gun.
    bool IsGun(const cProp* prop) override { return prop != nullptr && prop == mGun; }
    float GetRateOfFire(const cProp*) override { return mRate; }
    bool HasAmmunition(const cProp* prop) override { return prop != nullptr; }
    // Answers yes for set 291 alone, and only while mShooting holds; a behaviour that asks about
    // another set is told no.
    bool IsInAnimStateSet(const cGameActor*, int32_t set) override { return set == 291 && mShooting; }
    tLineOfFireHit CastLineOfFire(cGameActor*, cProp*, float) override { return mLineOfFire; }
    // Null means that the actor has no record, which is a case of its own for the callers. The
    // pointer leads into a std::map node, so it stays valid when records for other actors are
    // added later.
    tSurvivorRecord* GetPersistentRecord(const cGameActor* actor) override {
        auto found = mRecords.find(actor);
        return found != mRecords.end() ? &found->second : nullptr;
    }
    // Keyed by definition rather than by actor, and kept apart from mRecords: adding a record to
    // one map does not make it visible through the other.
    tSurvivorRecord* GetSurvivorRecord(const cSurvivorItem* survivor) override {
        auto found = mSurvivorRecords.find(survivor);
        return found != mSurvivorRecords.end() ? &found->second : nullptr;
    }
    // Keeps the path alone, so tests can count loads and compare names but not the other
    // arguments.
    void LoadAnimBank(const char* path, int32_t, int32_t, int32_t) override { mBanks.emplace_back(path); }
    int32_t GetActorLevel(const cGameActor*) override { return mLevel; }
    bool CountsAsWeapon(const cProp* prop) override { return prop != nullptr; }
    bool DialogueQueueSpawnsNPC(uint32_t hash) override { return hash == mSpawnedByQueue; }
    // Returns the lower bound to make results repeatable. The upper bound then never shows in the
    // result, so both bounds are stored for tests to check the range that was asked for.
    float Random(float low, float high) override {
        mDrawn.emplace_back(low, high);
        return low;
    }
    // The type number decides the downcast, so each static_cast is reached only by events that
    // carry the matching TYPE. For a party event just the first actor is kept.
    void Broadcast(cBroadcastEvent& event, const char*, int32_t) override {
        tSent sent{event.mBroadcastType, event.mRoutingMode, -1, nullptr, 0};
        if (event.mBroadcastType == cNPCPartyBroadcastEvent::TYPE) {
            auto& party = static_cast<cNPCPartyBroadcastEvent&>(event);
            sent.mAction = party.mAction;
            sent.mActor = party.mActors[0];
        } else if (event.mBroadcastType == cSetNPCLogicBroadcastEvent::TYPE) {
            auto& logic = static_cast<cSetNPCLogicBroadcastEvent&>(event);
            sent.mAction = logic.mAction;
            sent.mActor = logic.mActor;
            sent.mAnimState = logic.mScriptedAnimState;
        }
        mSent.push_back(sent);
    }

    // One thirtieth of a second per call, so 30 calls make up one second of behaviour time.
    float mFrameTime = 1.0f / 30.0f;
    std::vector<cGameActor*> mPlayers;
    std::map<const cGameActor*, cSurvivorItem*> mSurvivors;
    std::map<const cGameActor*, cProp*> mHeld;
    std::map<const cGameActor*, tSurvivorRecord> mRecords;
    std::map<const cSurvivorItem*, tSurvivorRecord> mSurvivorRecords;
    cProp* mGun = nullptr;
    float mRate = 0.0f;
    bool mShooting = true;
    tLineOfFireHit mLineOfFire;
    // Holds the hash of the one NPC the dialogue queue is said to spawn; tests put it back to 0 to
    // say that there is none.
    uint32_t mSpawnedByQueue = 0;
    std::vector<std::pair<float, float>> mDrawn;
    std::vector<std::string> mBanks;
    int32_t mLevel = 1;
    std::vector<tSent> mSent;
};

// A logic that records its move requests and sees everyone.
class cScriptedLogic : public cAILogic {
public:
    bool Execute(cGameActor*, tActorCommand*) override { return false; }
    // Accepts each move and writes GOAL_RUN into the command if there is one, but never changes
    // the actor's position. Tests therefore move actors themselves between calls.
    bool MoveToPoint(cGameActor*, const COORD3& point, tActorCommand* command, cGameActor*, bool, float radius,
                     float) override {
        mMoves.emplace_back(point, radius);
        if (command != nullptr) command->mType = GOAL_RUN;
        return true;
    }
    bool CanSee(const cGameActor*, const cGameActor*, float) override { return true; }
    // Ignores the centre and range passed in and gives a fixed point, so a wander move can be
    // recognised by its x of 4.
    COORD3 GetWanderPoint(cGameActor*, const COORD3&, float, const COORD3&, float) override {
        return COORD3(4.0f, 0.0f, 0.0f);
    }
    std::vector<std::pair<COORD3, float>> mMoves;
};

// Owns the world, the logic, the actors and the gun for one test. Members are destroyed in reverse
// order of declaration, so the actors go first and the world they were registered in goes last.
class SurvivorBehavioursTest : public testfamily::cItemsTest {
protected:
    // The base fixture is set up first and the fake world installed on top of it; TearDown undoes
    // the two in the opposite order.
    void SetUp() override {
        cItemsTest::SetUp();
        cSurvivorWorld::Install(&mWorld);
    }
    void TearDown() override {
        // The installed pointer refers to a member of this fixture, so it has to be withdrawn
        // before the fixture is destroyed, or the global would dangle into the next test.
        cSurvivorWorld::Install(nullptr);
        cItemsTest::TearDown();
    }
    // Creates an actor that the fixture owns and returns a plain pointer to it. The pointer
    // survives later calls, because growth of the vector moves the unique_ptrs and not the actors.
    // Only players are entered in the world here; an NPC becomes known to it through MakeSurvivor.
    cGameActor* MakeActor(const COORD3& position, bool player) {
        // The number of players so far serves as the new player's index: the first gets 0, the
        // second 1. It must be read before the push into mPlayers below.
        if (player)
            mActors.push_back(std::make_unique<cPlayerActor>(nullptr, 0, static_cast<int32_t>(mWorld.mPlayers.size())));
        else
            mActors.push_back(std::make_unique<cNPCActor>(nullptr, 112, 48, 2, 32, 28));
        cGameActor* actor = mActors.back().get();
        actor->SetPosition(position);
        actor->mRole = player ? ROLE_NONE : ROLE_NPC;
        if (player) mWorld.mPlayers.push_back(actor);
        return actor;
    }
    // A survivor definition of that name with the behaviours given, and an NPC made from it.
    cGameActor* MakeSurvivor(const char* name, const std::string& body, const COORD3& position) {
        EXPECT_TRUE(Parse(std::string("cSurvivorItem ") + name + " { " + SKELETONS + body + " }\n")) << name;
        cGameActor* actor = MakeActor(position, false);
        cSurvivorItem* survivor = Find<cSurvivorItem>(name);
        // Registration comes before SetUpBehaviours, so that the world can already match the actor
        // to its definition if the setup asks for it.
        mWorld.mSurvivors[actor] = survivor;
        survivor->SetUpBehaviours(actor);
        return actor;
    }
    // Returns the survivor's first behaviour child. The cast is unchecked, so T must be the type
    // that the definition lists first; a second behaviour in the same definition cannot be reached
    // this way.
    template <typename T>
    T* Behaviour(const char* survivor) {
        return static_cast<T*>(FindFirstChildOfKind<cSurvivorBehaviourItem>(Find<cSurvivorItem>(survivor)));
    }

    cScriptedWorld mWorld;
    cScriptedLogic mLogic;
    // A prop the world answers for: a gun when it is the world's gun, a weapon in any hands.
    tPropTransform mGunTransform;
    // Takes the address of mGunTransform, which is why the transform is declared above it: it is
    // constructed earlier and destroyed later than the prop.
    cProp mGunProp{&mGunTransform};
    std::vector<std::unique_ptr<cGameActor>> mActors;
};

TEST_F(SurvivorBehavioursTest, CompletionMovesSharedFieldsAndConvertsArcsAndNames) {
    // Most types appear once with a value and once without, so the same parse covers both the
    // moved field and its default: H carries Condition 3, while H2 must end up with 0.
    ASSERT_TRUE(
        Parse("cHostileBehaviour H { Condition = 3 }\ncHostileBehaviour H2 { }\n"
              "cFrightenedBehaviour F { AwarenessArc = 90 }\ncFollowPlayerBehaviour P { }\n"
              "cAnimationBehaviour A { AnimName = \"dance\" Type = 3 }\n"
              "cReceiveItemBehaviour R { Condition = 2 ItemName = \"Pie\" }\ncReceiveItemBehaviour R2 { }\n"
              "cFriendBehaviour Fr { Friend = \"srv_bob\" }\ncFriendBehaviour Fr2 { }\n"));
    auto find = [this](const char* name) { return mItems.FindByName(name, nullptr); };
    EXPECT_EQ(static_cast<cHostileBehaviour*>(find("H"))->mCondition, 3);
    EXPECT_EQ(static_cast<cHostileBehaviour*>(find("H2"))->mCondition, 0);
    // The data gives degrees and the completed item holds radians: 90 * 0.017453292 is about
    // 1.5708. P below names no arc and gets the default of 45 degrees, about 0.7854.
    EXPECT_FLOAT_EQ(static_cast<cFrightenedBehaviour*>(find("F"))->mAwarenessArc, 90.0f * 0.017453292f);
    EXPECT_FLOAT_EQ(static_cast<cFollowPlayerBehaviour*>(find("P"))->mAwarenessArc, 45.0f * 0.017453292f);
    // The extension is appended before hashing, so the data says \"dance\" and the hash is that of
    // \"dance.anm\".
    EXPECT_EQ(static_cast<cAnimationBehaviour*>(find("A"))->mAnimationHash, HashName("dance.anm"));
    const auto* receive = static_cast<cReceiveItemBehaviour*>(find("R"));
    EXPECT_EQ(receive->mCondition, 2);
    EXPECT_EQ(receive->mItemNameHash, HashName("Pie"));
    EXPECT_EQ(static_cast<cReceiveItemBehaviour*>(find("R2"))->mCondition, 0);
    EXPECT_EQ(static_cast<cFriendBehaviour*>(find("Fr"))->mFriendNameHash, HashName("srv_bob"));
    EXPECT_EQ(static_cast<cFriendBehaviour*>(find("Fr2"))->mFriendNameHash, 0u);
    EXPECT_NE(static_cast<cSurvivorBehaviourItem*>(find("A"))->AsAnimation(), nullptr);
    EXPECT_EQ(static_cast<cSurvivorBehaviourItem*>(find("R"))->AsAnimation(), nullptr);
    // The type indexes the NPC's animation table.
    EXPECT_FALSE(ParseQuietly("cAnimationBehaviour Bad { AnimName = \"dance\" Type = 8 }\n"));
}

TEST_F(SurvivorBehavioursTest, HostileByTurnsAlternatesFiveSecondsEachAtThirtyCallsASecond) {
    ASSERT_TRUE(Parse("cHostileBehaviour H { Condition = 4 }\n"));
    auto* hostile = static_cast<cHostileBehaviour*>(mItems.FindByName("H", nullptr));
    cGameActor* npc = MakeActor(COORD3(0.0f, 0.0f, 0.0f), false);
    hostile->Reset(npc);
    std::vector<std::pair<bool, int32_t>> runs;
    // 600 calls at 30 a second cover 20 seconds, room for four phases of 5 seconds. Successive
    // equal answers are folded into runs of a value and its length.
    for (int32_t call = 0; call < 30 * 20; ++call) {
        const bool hostileNow = hostile->IsHostileNow(npc);
        if (runs.empty() || runs.back().first != hostileNow)
            runs.emplace_back(hostileNow, 1);
        else
            ++runs.back().second;
    }
    ASSERT_GE(runs.size(), 4u);
    EXPECT_TRUE(runs[0].first);
    // Each run should last 5 * 30 = 150 calls; the margin of 2 allows for rounding as frame times
    // add up. The last run is left out, since the loop may cut it short.
    for (size_t i = 0; i + 1 < runs.size(); ++i) EXPECT_NEAR(runs[i].second, 150, 2) << i;
}

TEST_F(SurvivorBehavioursTest, TheHostileTakesTheLaterCandidateWhenTheFirstIsThreeOrMoreAway) {
    // Both players are 3 metres or more away, at 5 and 7, so the first choice does not hold and
    // the later one at 7 replaces it although it is farther.
    cGameActor* npc = MakeSurvivor("srv_angry", "cHostileBehaviour H { Condition = 1 }", COORD3(0.0f, 0.0f, 0.0f));
    cGameActor* near = MakeActor(COORD3(5.0f, 0.0f, 0.0f), true);
    cGameActor* far = MakeActor(COORD3(7.0f, 0.0f, 0.0f), true);
    auto* hostile = Behaviour<cHostileBehaviour>("srv_angry");
    ASSERT_NE(hostile, nullptr);
    hostile->Execute(npc, nullptr, nullptr);
    // A reference to the live status, so the checks after the second Execute see the new enemy
    // without fetching it again.
    const tSurvivorStatus& status = SurvivorStatusOf(npc);
    EXPECT_EQ(status.mCurrentEnemy, far);
    EXPECT_EQ(status.mTarget.GetActor(), far);
    EXPECT_FLOAT_EQ(status.mTarget.mDistance, 7.0f);
    // A first choice within 3 metres holds against a farther one.
    near->SetPosition(COORD3(2.0f, 0.0f, 0.0f));
    // The target from the first run is dropped so that the second run chooses afresh, now with the
    // first player at 2 metres.
    SurvivorStatusOf(npc).mTarget.Clear();
    hostile->Execute(npc, nullptr, nullptr);
    EXPECT_EQ(status.mCurrentEnemy, near);
}

TEST_F(SurvivorBehavioursTest, ALostPreciousItemTurnsTheSurvivorAndTellsTheHostOnce) {
    cGameActor* npc = MakeSurvivor("srv_owner", "cHostileBehaviour H { Condition = 3 }", COORD3(0.0f, 0.0f, 0.0f));
    auto* hostile = Behaviour<cHostileBehaviour>("srv_owner");
    // Indexing the map creates the record, and a health of 0 marks the precious item as lost.
    mWorld.mRecords[npc].mPreciousItemHealth = 0.0f;
    EXPECT_TRUE(hostile->IsHostileNow(npc));
    // The second call must still answer hostile but send nothing more, which the count of one
    // broadcast below confirms.
    EXPECT_TRUE(hostile->IsHostileNow(npc));
    ASSERT_EQ(mWorld.mSent.size(), 1u);
    EXPECT_EQ(mWorld.mSent[0].mType, 131);
    EXPECT_EQ(mWorld.mSent[0].mRouting, BROADCAST_HOST_ONLY);
    EXPECT_EQ(mWorld.mSent[0].mAction, 5);
    EXPECT_EQ(mWorld.mSent[0].mActor, npc);
}

TEST_F(SurvivorBehavioursTest, TheGunEngagesFiveTimesFartherAgainstAPlayerInControlStateTwo) {
    // The engagement distance of 3 becomes 3 * 5 = 15 against control state 2, so 12 metres
    // engages and 16 does not. The other two distances, 20 and 100, are larger than any position
    // tried here.
    cGameActor* npc = MakeSurvivor("srv_gun",
                                   "cGunAttackBehaviour G { RangedEngagementDistance = 3 RangedAttackDistance = 20 "
                                   "MinShotInterval = 1 MaxShotInterval = 3 HostileAttackDistance = 100 }",
                                   COORD3(0.0f, 0.0f, 0.0f));
    cProp* gun = &mGunProp;
    mWorld.mGun = gun;
    mWorld.mHeld[npc] = gun;
    // The actors' own test of control state 2.
    cGameActor* player = MakeActor(COORD3(12.0f, 0.0f, 0.0f), false);
    player->mControlState = 2;
    auto* behaviour = Behaviour<cGunAttackBehaviour>("srv_gun");
    tSurvivorStatus& status = SurvivorStatusOf(npc);
    for (const auto& [distance, engages] : {std::pair{12.0f, true}, std::pair{16.0f, false}}) {
        player->SetPosition(COORD3(distance, 0.0f, 0.0f));
        status.mTarget.Clear();
        status.mTarget.SetActor(player);
        // A fresh command for each round, since the refused case expects GOAL_NONE and would
        // otherwise still hold GOAL_SHOOT from the round before.
        tActorCommand command;
        EXPECT_EQ(behaviour->Execute(npc, &command, &mLogic), engages) << distance;
        EXPECT_EQ(command.mType, engages ? GOAL_SHOOT : GOAL_NONE) << distance;
    }
    // The same 12 metres that engaged above is now beyond the plain limit of 3, so the control
    // state alone makes the difference.
    player->mControlState = 0;
    player->SetPosition(COORD3(12.0f, 0.0f, 0.0f));
    tActorCommand command;
    EXPECT_FALSE(behaviour->Execute(npc, &command, &mLogic));
}

TEST_F(SurvivorBehavioursTest, BurstsAreTheWholeRatePlusOneShotsAndPausesGrowWithDistance) {
    ASSERT_TRUE(Parse("cGunAttackBehaviour G { MinShotInterval = 1 MaxShotInterval = 3 RangedAttackDistance = 20 }\n"));
    auto* gun = static_cast<cGunAttackBehaviour*>(mItems.FindByName("G", nullptr));
    // With no shots left, the next call has to draw a pause and start a new burst instead of
    // spacing shots.
    gun->mShotsLeft = 0;
    // The first burst ends at once; the next holds five shots a quarter second apart.
    EXPECT_FLOAT_EQ(gun->NextPause(4.0f, 10.0f), 1.0f);
    ASSERT_EQ(mWorld.mDrawn.size(), 1u);
    EXPECT_FLOAT_EQ(mWorld.mDrawn[0].first, 1.0f);
    // The upper bound grows with distance as a share of the attack range: 1 + (3 - 1) * 10 / 20 =
    // 2. The result itself is 1 because the world's Random returns the lower bound.
    EXPECT_FLOAT_EQ(mWorld.mDrawn[0].second, 2.0f);
    // A rate of 4 gives 4 + 1 = 5 shots. Four calls then return 1 / 4 = 0.25 seconds, and the
    // fifth ends the burst with a second draw.
    EXPECT_EQ(gun->mShotsLeft, 5);
    for (int32_t shot = 0; shot < 4; ++shot) EXPECT_FLOAT_EQ(gun->NextPause(4.0f, 10.0f), 0.25f) << shot;
    EXPECT_FLOAT_EQ(gun->NextPause(4.0f, 10.0f), 1.0f);
    EXPECT_EQ(mWorld.mDrawn.size(), 2u);
    // A rate of 0 fires single shots, and a range of 0 draws from the shortest pause alone.
    gun->mRangedAttackDistance = 0.0f;
    gun->mShotsLeft = 0;
    EXPECT_FLOAT_EQ(gun->NextPause(0.0f, 10.0f), 1.0f);
    EXPECT_EQ(gun->mShotsLeft, 1);
    EXPECT_FLOAT_EQ(mWorld.mDrawn.back().second, 1.0f);
}

TEST_F(SurvivorBehavioursTest, MeleeStrikesWithinReachAndNeverChasesWithAGun) {
    cGameActor* npc =
        MakeSurvivor("srv_fist", "MeleeAttackDistance = 10 cMeleeAttackBehaviour M { DelayBetweenAttacks = 0.5 }",
                     COORD3(0.0f, 0.0f, 0.0f));
    auto* melee = Behaviour<cMeleeAttackBehaviour>("srv_fist");
    cGameActor* enemy = MakeActor(COORD3(1.0f, 0.0f, 0.0f), true);
    tSurvivorStatus& status = SurvivorStatusOf(npc);
    status.mTarget.SetActor(enemy);
    status.mCurrentEnemy = enemy;
    // One second on the timer exceeds the 0.5 second delay between attacks, so the delay does not
    // hold back the strike.
    status.mMeleeTimer = 1.0f;
    tActorCommand command;
    ASSERT_TRUE(melee->Execute(npc, &command, &mLogic));
    EXPECT_EQ(command.mType, GOAL_SURVIVORATTACK);
    EXPECT_EQ(command.mSurvivorAttack.mState, cMeleeAttackBehaviour::ANIM_BARE_HANDED);
    // The enemy at 1 metre is just inside the usual reach of 1.1. Actor kind 9 reaches 2.5, and
    // the kind is set back afterwards so that the chase below runs with the usual reach.
    EXPECT_FLOAT_EQ(cMeleeAttackBehaviour::GetReach(npc), 1.1f);
    npc->mActorKind = 9;
    EXPECT_FLOAT_EQ(cMeleeAttackBehaviour::GetReach(npc), 2.5f);
    npc->mActorKind = 0;
    // Out of reach it closes in, stopping 1 metre short.
    enemy->SetPosition(COORD3(5.0f, 0.0f, 0.0f));
    tActorCommand chase;
    ASSERT_TRUE(melee->Execute(npc, &chase, &mLogic));
    ASSERT_EQ(mLogic.mMoves.size(), 1u);
    // The enemy is at x = 5 and the NPC at 0, so stopping 1 metre short gives a goal of 4.
    EXPECT_FLOAT_EQ(mLogic.mMoves[0].first.x, 4.0f);
    EXPECT_FLOAT_EQ(mLogic.mMoves[0].second, 0.5f);
    EXPECT_EQ(status.mActivity, cMeleeAttackBehaviour::CHASE_ACTIVITY);
    // With a gun in hand it strikes when close but never chases.
    cProp* gun = &mGunProp;
    mWorld.mGun = gun;
    mWorld.mHeld[npc] = gun;
    tActorCommand none;
    EXPECT_FALSE(melee->Execute(npc, &none, &mLogic));
    // Still the single move from the bare-handed chase: the refused call must not have asked the
    // logic for another.
    EXPECT_EQ(mLogic.mMoves.size(), 1u);
    enemy->SetPosition(COORD3(1.0f, 0.0f, 0.0f));
    tActorCommand strike;
    ASSERT_TRUE(melee->Execute(npc, &strike, &mLogic));
    // The prop in hand selects a different animation state from the bare-handed strike, even
    // though the enemy stands at the same 1 metre.
    EXPECT_EQ(strike.mSurvivorAttack.mState, cMeleeAttackBehaviour::ANIM_WITH_PROP);
}

TEST_F(SurvivorBehavioursTest, WanderingStopsForGoodOnceTheDialogueQueueSpawnsTheNPC) {
    cGameActor* npc =
        MakeSurvivor("srv_walker", "cWanderBehaviour W { NewTargetInterval = 3 }", COORD3(0.0f, 0.0f, 0.0f));
    auto* wander = Behaviour<cWanderBehaviour>("srv_walker");
    tActorCommand command;
    ASSERT_TRUE(wander->Execute(npc, &command, &mLogic));
    ASSERT_EQ(mLogic.mMoves.size(), 1u);
    // The goal is the logic's fixed wander point, handed on to MoveToPoint unchanged with an
    // arrival radius of 1.2.
    EXPECT_FLOAT_EQ(mLogic.mMoves[0].first.x, 4.0f);
    EXPECT_FLOAT_EQ(mLogic.mMoves[0].second, 1.2f);
    EXPECT_EQ(SurvivorStatusOf(npc).mActivity, cWanderBehaviour::WANDER_ACTIVITY);
    mWorld.mSpawnedByQueue = HashName("srv_walker");
    EXPECT_FALSE(wander->Execute(npc, &command, &mLogic));
    // Clearing the queue must not bring wandering back: the first match is remembered in the
    // behaviour, not read from the world anew each time.
    mWorld.mSpawnedByQueue = 0;
    EXPECT_FALSE(wander->Execute(npc, &command, &mLogic));
    EXPECT_TRUE(wander->IsSwitchedOff());
}

TEST_F(SurvivorBehavioursTest, FriendsOfEqualHeightLetTheFriendStartTheReunion) {
    // The definition names a friend who does not exist yet. That is fine at this stage, because
    // the data is completed to a name hash and the actor is looked up later.
    cGameActor* bob = MakeSurvivor("srv_bob", "cFriendBehaviour F { Friend = \"srv_ann\" }", COORD3(0.0f, 0.0f, 0.0f));
    cGameActor* ann = MakeSurvivor("srv_ann", "", COORD3(0.0f, 0.0f, 0.5f));
    // Indexing creates empty records for both. The reunion is written to each of them, and without
    // an entry the world would return null.
    mWorld.mRecords[bob];
    mWorld.mRecords[ann];
    auto* behaviour = Behaviour<cFriendBehaviour>("srv_bob");
    // MakeSurvivor set this behaviour up before Ann and the records existed, so it is reset now
    // that both can be found.
    behaviour->Reset(bob);
    EXPECT_EQ(SurvivorStatusOf(bob).mFriendState, tSurvivorStatus::FRIEND_REUNION);
    // Facing each other (bob looks along +z, ann along -z).
    ann->SetHeading(3.14159265f);
    tActorCommand command;
    ASSERT_TRUE(behaviour->Execute(bob, &command, &mLogic));
    // Bob only idles, while the broadcast asks for the animation on Ann. Both stand at height 0,
    // the tie in which the friend is the one to start.
    EXPECT_EQ(command.mType, GOAL_IDLE);
    ASSERT_EQ(mWorld.mSent.size(), 1u);
    EXPECT_EQ(mWorld.mSent[0].mType, cSetNPCLogicBroadcastEvent::TYPE);
    EXPECT_EQ(mWorld.mSent[0].mAction, 5);
    EXPECT_EQ(mWorld.mSent[0].mActor, ann);
    EXPECT_EQ(mWorld.mSent[0].mAnimState, cFriendBehaviour::REUNION_ANIMATION);
    // Both records are marked in the same run, so the reunion is noted for either friend and not
    // just for the one whose behaviour ran.
    EXPECT_TRUE(mWorld.mRecords[bob].mReunited);
    EXPECT_TRUE(mWorld.mRecords[ann].mReunited);
    EXPECT_EQ(SurvivorStatusOf(bob).mFriendState, tSurvivorStatus::FRIEND_DONE);
}

// ---- Survivor setup, natures and their reactions ----

TEST_F(SurvivorBehavioursTest, SetUpFillsTheTargetingSettings) {
    // An awareness range of 6 is stored squared, as 36. The boss below has the same range in its
    // data but gets 1, along with the default priority instead of 10.
    cGameActor* bob = MakeSurvivor("srv_bob", "AwarenessRange = 6", COORD3(0.0f, 0.0f, 0.0f));
    cGameActor* boss =
        MakeSurvivor("srv_boss", "IsBossSurvivor = \"true\" AwarenessRange = 6", COORD3(0.0f, 0.0f, 0.0f));
    cGameActor* calm = MakeSurvivor("srv_calm", "AttackZombiesAndBosses = \"false\"", COORD3(0.0f, 0.0f, 0.0f));
    const tTargetingSettings& bobs = SurvivorStatusOf(bob).mTargeting;
    EXPECT_EQ(bobs.mMode, gNPCPerceptionDefaults.mTargetingMode);
    EXPECT_FLOAT_EQ(bobs.mRangeSquared, 36.0f);
    EXPECT_EQ(bobs.mPriority, 10);
    EXPECT_FALSE(bobs.mFlag);
    const tTargetingSettings& bosses = SurvivorStatusOf(boss).mTargeting;
    EXPECT_FLOAT_EQ(bosses.mRangeSquared, 1.0f);
    EXPECT_EQ(bosses.mPriority, gNPCPerceptionDefaults.mTargetPriority);
    EXPECT_TRUE(bosses.mFlag);
    // Refusing to attack zombies and bosses is expressed as targeting mode -1, in place of the
    // default mode the others receive.
    EXPECT_EQ(SurvivorStatusOf(calm).mTargeting.mMode, -1);
}

TEST_F(SurvivorBehavioursTest, TheNatureIndexLivesInThePersistentRecord) {
    // The index does not follow the order of parsing: Nature_Brave comes second here yet is found
    // under 5, and Nature_Sad under 0.
    ASSERT_TRUE(Parse("cSurvivorNatureItem Nature_Sad { }\ncSurvivorNatureItem Nature_Brave { }\n"));
    MakeSurvivor("srv_kept", "Nature = 5", COORD3(0.0f, 0.0f, 0.0f));
    cSurvivorItem* survivor = Find<cSurvivorItem>("srv_kept");
    EXPECT_STREQ(survivor->GetNature()->GetName(), "Nature_Brave");
    // Without a record nothing changes.
    survivor->SetNatureIndex(0);
    EXPECT_STREQ(survivor->GetNature()->GetName(), "Nature_Brave");
    // Creates an empty record for the definition. The same SetNatureIndex(0) that had no effect a
    // moment ago now has a place to store the index.
    mWorld.mSurvivorRecords[survivor];
    survivor->SetNatureIndex(0);
    EXPECT_STREQ(survivor->GetNature()->GetName(), "Nature_Sad");
    EXPECT_EQ(mWorld.mSurvivorRecords[survivor].mNatureIndex, 0);
    // A later selection keeps the record's nature, and an index from a save outside the table is Sad.
    survivor->SelectNature();
    EXPECT_STREQ(survivor->GetNature()->GetName(), "Nature_Sad");
    survivor->SetNatureIndex(-3);
    EXPECT_STREQ(survivor->GetNature()->GetName(), "Nature_Sad");
}

TEST_F(SurvivorBehavioursTest, MatchingReactionsPostTheirAnimationAndMayTurnTheSurvivor) {
    // The reactions hang under Nature_Sad, and the survivor below names no nature, so they apply
    // only because Sad is what it gets by default. The natures are parsed first so that they exist
    // when the survivor is set up.
    ASSERT_TRUE(Parse(
        "cSurvivorNatureItem Nature_Sad { cSurvivorNatureBehaviourItem Group { } "
        "cSurvivorNatureEventReaction Scream { Event = 4 ReactionAnim = 12 TimeToPost = 3 BecomeHostile = \"true\" "
        "HostileTimer = 7 SetNewBehaviour = \"true\" Behaviour = 17 } "
        "cSurvivorNatureEventReaction Between { Event = 5 DataFilterOp1 = 2 DataValue1 = 1 DataValue2 = 3 "
        "ReactionAnim = 20 } "
        "cSurvivorNatureEventReaction Armed { Event = 6 IsArmedWithGun = \"true\" ReactionAnim = 30 } }\n"));
    cGameActor* npc = MakeSurvivor("srv_feel", "", COORD3(0.0f, 0.0f, 0.0f));
    cGameActor* other = MakeActor(COORD3(1.0f, 0.0f, 0.0f), true);
    cSurvivorItem* survivor = Find<cSurvivorItem>("srv_feel");
    const tSurvivorStatus& status = SurvivorStatusOf(npc);
    // Only the address counts: it must come back unchanged as the reaction's reference.
    const int32_t marker = 0;
    survivor->DispatchEvent({4, npc, other, &marker, 0.0f});
    ASSERT_EQ(status.mReactionsPosted, 1);
    EXPECT_EQ(status.mReaction.mAnimation, 12);
    // The duration posted is 5, although the data gives a TimeToPost of 3.
    EXPECT_FLOAT_EQ(status.mReaction.mDuration, 5.0f);
    EXPECT_EQ(status.mReaction.mReference, &marker);
    // BecomeHostile starts the countdown from HostileTimer and takes the event's other actor as
    // the target; SetNewBehaviour puts the Behaviour number into the activity.
    EXPECT_FLOAT_EQ(status.mHostileCountdown, 7.0f);
    EXPECT_EQ(status.mHostileTarget, other);
    EXPECT_EQ(status.mActivity, 17);
    // The value test is strict at both ends.
    survivor->DispatchEvent({5, npc, other, nullptr, 2.0f});
    EXPECT_EQ(status.mReaction.mAnimation, 20);
    survivor->DispatchEvent({5, npc, other, nullptr, 3.0f});
    EXPECT_EQ(status.mReactionsPosted, 2);
    // A reaction for the armed needs a gun in the NPC's hands.
    survivor->DispatchEvent({6, npc, other, nullptr, 0.0f});
    EXPECT_EQ(status.mReactionsPosted, 2);
    cProp* gun = &mGunProp;
    mWorld.mGun = gun;
    mWorld.mHeld[npc] = gun;
    survivor->DispatchEvent({6, npc, other, nullptr, 0.0f});
    EXPECT_EQ(status.mReactionsPosted, 3);
    // The AI's switch silences them all.
    gNPCPerceptionDefaults.mReactionsDisabled = true;
    survivor->DispatchEvent({4, npc, other, nullptr, 0.0f});
    // The defaults are global and outlive this test, so the switch has to be put back or reactions
    // in later tests would stay silent.
    gNPCPerceptionDefaults.mReactionsDisabled = false;
    EXPECT_EQ(status.mReactionsPosted, 3);
}

TEST_F(SurvivorBehavioursTest, AnAnimationLoadsItsBankUnlessPreloadedJoinedOrNamedOutsideTheData) {
    ASSERT_TRUE(
        Parse("cAnimationBehaviour Dance { AnimName = \"dance\" Type = 3 }\n"
              "cAnimationBehaviour Kept { AnimName = \"wave\" Type = 2 PreLoaded = \"true\" }\n"
              "cAnimationBehaviour Sneaky { AnimName = \"../../etc/x\" Type = 1 }\n"));
    cGameActor* npc = MakeActor(COORD3(0.0f, 0.0f, 0.0f), false);
    auto reset = [&](const char* name) {
        static_cast<cSurvivorBehaviourItem*>(mItems.FindByName(name, nullptr))->Reset(npc);
    };
    // Keeps whatever the resets print out of the test log; the captured text is thrown away and
    // not checked.
    testing::internal::CaptureStdout();
    reset("Dance");
    reset("Kept");
    reset("Sneaky");
    testing::internal::GetCapturedStdout();
    // Three resets lead to one load. Kept is preloaded and only registers its hash, and Sneaky's
    // name climbs out of the data directory and is refused.
    EXPECT_EQ(mWorld.mBanks, (std::vector<std::string>{"dance.big"}));
    const tSurvivorStatus& status = SurvivorStatusOf(npc);
    EXPECT_EQ(status.mAnimations[3], HashName("dance.anm"));
    EXPECT_EQ(status.mAnimations[2], HashName("wave.anm"));
    // A joined NPC loads nothing more unless the type always loads; in a safe house it only registers.
    npc->GetStatusInfo().mPartyMember = true;
    // The slot is emptied so that a later registration shows. It stays 0 after the next reset and
    // is filled only once the level changes.
    SurvivorStatusOf(npc).mAnimations[3] = 0;
    reset("Dance");
    EXPECT_EQ(status.mAnimations[3], 0u);
    mWorld.mLevel = 40;
    reset("Dance");
    EXPECT_EQ(status.mAnimations[3], HashName("dance.anm"));
    EXPECT_EQ(mWorld.mBanks.size(), 1u);
}

TEST_F(SurvivorBehavioursTest, ArmedOrDistantPlayersTurnAWaryStrangerWithinItsRange) {
    cGameActor* npc = MakeSurvivor(
        "srv_wary", "AwarenessRange = 10 TalkingDistanceToLowerGuns = 4 cHostileBehaviour H { Condition = 2 }",
        COORD3(0.0f, 0.0f, 0.0f));
    auto* hostile = Behaviour<cHostileBehaviour>("srv_wary");
    cGameActor* player = MakeActor(COORD3(3.0f, 0.0f, 0.0f), true);
    // At 3 metres and unarmed the player is inside the talking distance of 4, so the survivor
    // stays calm. At 6, between 4 and the awareness range of 10, it turns.
    EXPECT_FALSE(hostile->IsHostileNow(npc));
    player->SetPosition(COORD3(6.0f, 0.0f, 0.0f));
    EXPECT_TRUE(hostile->IsHostileNow(npc));
    player->SetPosition(COORD3(3.0f, 0.0f, 0.0f));
    // The world counts any held prop as a weapon, so arming the player does not need mGun. At 3
    // metres the weapon alone now turns the survivor.
    mWorld.mHeld[player] = &mGunProp;
    EXPECT_TRUE(hostile->IsHostileNow(npc));
    // The player is still armed, but 12 metres lies beyond the range of 10, and outside it neither
    // weapon nor distance matters.
    player->SetPosition(COORD3(12.0f, 0.0f, 0.0f));
    EXPECT_FALSE(hostile->IsHostileNow(npc));
    // Party members and safe houses keep the peace.
    player->SetPosition(COORD3(6.0f, 0.0f, 0.0f));
    npc->GetStatusInfo().mPartyMember = true;
    EXPECT_FALSE(hostile->IsHostileNow(npc));
    npc->GetStatusInfo().mPartyMember = false;
    mWorld.mLevel = 18;
    EXPECT_FALSE(hostile->IsHostileNow(npc));
}

TEST_F(SurvivorBehavioursTest, AFriendKilledByAPlayerNearbyMakesTheSurvivorDefect) {
    cGameActor* bob =
        MakeSurvivor("srv_bob", "cFriendBehaviour F { Friend = \"srv_ann\" DefectWhenFriendKilled = \"true\" }",
                     COORD3(0.0f, 0.0f, 0.0f));
    cGameActor* ann = MakeSurvivor("srv_ann", "", COORD3(20.0f, 0.0f, 0.0f));
    cGameActor* player = MakeActor(COORD3(1.0f, 0.0f, 0.0f), true);
    cSurvivorItem* survivor = Find<cSurvivorItem>("srv_bob");
    tActorCommand command;
    // OnSurvivorKilled is given no NPC and no logic, so the survivor has to have run once with
    // both before its sight can be consulted. Anything that run sent is cleared so that the counts
    // below start from 0.
    survivor->RunBehaviours(bob, &command, &mLogic);
    mWorld.mSent.clear();
    // A killer who is no player, or a victim who is no friend, changes nothing.
    survivor->OnSurvivorKilled(ann, ann);
    survivor->OnSurvivorKilled(player, player);
    EXPECT_TRUE(mWorld.mSent.empty());
    // Out of 10 metres, the NPC's sight decides: the scripted logic sees everyone.
    survivor->OnSurvivorKilled(player, ann);
    ASSERT_EQ(mWorld.mSent.size(), 1u);
    EXPECT_EQ(mWorld.mSent[0].mType, cNPCPartyBroadcastEvent::TYPE);
    EXPECT_EQ(mWorld.mSent[0].mRouting, BROADCAST_HOST_ONLY);
    EXPECT_EQ(mWorld.mSent[0].mAction, 5);
    EXPECT_EQ(mWorld.mSent[0].mActor, bob);
    // A survivor already hostile has nothing to defect from.
    SurvivorStatusOf(bob).mHostile = true;
    survivor->OnSurvivorKilled(player, ann);
    EXPECT_EQ(mWorld.mSent.size(), 1u);
}

TEST_F(SurvivorBehavioursTest, TheGamesWorldFindsTheSurvivorAnNPCWasSpawnedAs) {
    // With nothing installed, Get() falls back to the game's own world, which works from the
    // actor's spawn character and not from the maps used in the other tests.
    cSurvivorWorld::Install(nullptr);
    ASSERT_TRUE(Parse(std::string("cSurvivorItem srv_found { ") + SKELETONS + " }\ncNPCItem npc_plain { " + SKELETONS +
                      " }\n"));
    cGameActor npc(nullptr);
    cSurvivorWorld& world = cSurvivorWorld::Get();
    EXPECT_EQ(world.GetSurvivorItem(&npc), nullptr);
    cSurvivorItem* survivor = Find<cSurvivorItem>("srv_found");
    ASSERT_NE(survivor, nullptr);
    npc.SetSpawnCharacter(survivor);
    EXPECT_EQ(world.GetSurvivorItem(&npc), survivor);
    // A plain NPC definition is no survivor.
    npc.SetSpawnCharacter(Find<cNPCItem>("npc_plain"));
    // Makes sure that the plain definition was really found and set. Otherwise the null result
    // below could come from a missing definition and would prove nothing about its kind.
    ASSERT_NE(npc.GetSpawnCharacter(), nullptr);
    EXPECT_EQ(world.GetSurvivorItem(&npc), nullptr);
    npc.SetSpawnCharacter(nullptr);
    // Without a scene there are no players and no NPCs to find.
    EXPECT_EQ(world.GetPlayerCount(), 0);
    EXPECT_EQ(world.GetPlayer(0), nullptr);
    EXPECT_EQ(world.FindActorByNameHash(HashName("srv_found")), nullptr);
    cSurvivorWorld::Install(&mWorld);
}

}  // namespace

namespace {

// Needs neither fixture nor world, because ResetRun works on the behaviour's own fields. Each
// field starts at a value other than its cleared one, so the checks can tell what was reset from
// what was kept.
TEST(HostileBehaviour, AFreshRunKeepsTheNPCAndTheCondition) {
    cHostileBehaviour hostile;
    cGameActor npc(nullptr);
    hostile.mNPC = &npc;
    hostile.mCondition = 3;
    hostile.mHostileTime = 2.0f;
    hostile.mTriggered = true;
    hostile.mCalmTime = 4.0f;
    hostile.ResetRun();
    EXPECT_EQ(hostile.mNPC, &npc);
    EXPECT_EQ(hostile.mCondition, 3);
    EXPECT_FLOAT_EQ(hostile.mHostileTime, 0.0f);
    EXPECT_FALSE(hostile.mTriggered);
    EXPECT_FLOAT_EQ(hostile.mCalmTime, 0.0f);
}

}  // namespace
