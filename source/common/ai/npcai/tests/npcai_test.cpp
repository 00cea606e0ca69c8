// The NPC AI over the ten NPC slots of a game scene: the order its logics are built and reset in,
// which logic writes an NPC's command in each situation, the commands reaching the goal blocks, the
// round robin, the corner look-ahead, the event reactions and a frame that allocates nothing.
#include "source/common/ai/npcai/npcai.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "library/renderlib/common/debugrender.h"
#include "library/systemlib/common/allocationcount.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/hash.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/environmentmanager/tests/testprops.h"
#include "source/common/ai/npcai/assignments/npcaistandinlogics.h"
#include "source/common/ai/npcai/assignments/npcaiultimatefanlogic.h"
#include "source/common/ai/npcmanager/npcmanager.h"
#include "source/common/ai/pathfinding/pathfinder.h"
#include "source/common/assets/assetfactoryobjects/item/actoritems.h"
#include "source/common/assets/gameactors/actorcomponents.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/core/actormanager.h"
#include "source/common/core/config.h"
#include "source/common/core/scene.h"
#include "source/common/core/tests/gametestworld.h"

namespace {

using gametest::cGameWorld;

using gametest::cNamed;

class NPCAI : public ::testing::Test {
protected:
    cNPCAI& AI() { return *static_cast<cNPCAI*>(mWorld.Scene().GetAIManager()->GetMember(AI_MEMBER_NPC_AI)); }
    cActorManager& Actors() { return *mWorld.Scene().GetActorManager(); }
    cNPCAIStandInLogic& Logic(eNPCLogicSlot slot) { return *AI().GetLogic(slot); }

    // An NPC of the kind in the slot: a survivor, a boss of the kind, or a plain NPC.
    cNPCActor* Spawn(int32_t slot, int32_t npcType, int32_t bossKind = 25, const char* name = nullptr) {
        const std::string text = name != nullptr ? name : "npc_" + std::to_string(slot);
        cNPCItem* character = npcType == cNPCItem::NPC_TYPE_SURVIVOR
                                  ? static_cast<cNPCItem*>(new cNamed<cSurvivorItem>(text.c_str()))
                                  : new cNamed<cNPCItem>(text.c_str());
        character->mNPCType = npcType;
        character->mBossType = bossKind;
        mCharacters.emplace_back(character);
        tSpawnNPCRequest request;
        request.mCharacter = character;
        request.mRequestedSlot = slot;
        return Actors().SpawnNPC(request);
    }
    void ScriptAll(bool answer) {
        for (int32_t i = 0; i < NUM_NPC_LOGICS; ++i) Logic(static_cast<eNPCLogicSlot>(i)).Script(answer, GOAL_NONE);
    }
    std::vector<int32_t> AskedIds(const std::vector<int32_t>& before) {
        std::vector<int32_t> asked;
        for (int32_t i = 0; i < NUM_NPC_LOGICS; ++i) {
            const cNPCAIStandInLogic& logic = Logic(static_cast<eNPCLogicSlot>(i));
            if (logic.GetExecuteCount() > before[static_cast<size_t>(i)]) asked.push_back(i);
        }
        return asked;
    }
    std::vector<int32_t> Counts() {
        std::vector<int32_t> counts;
        for (int32_t i = 0; i < NUM_NPC_LOGICS; ++i) counts.push_back(Logic(static_cast<eNPCLogicSlot>(i)).GetExecuteCount());
        return counts;
    }

    // The definitions outlive the world whose NPCs play them.
    std::vector<std::unique_ptr<cNPCItem>> mCharacters;
    cGameWorld mWorld;
};

}  // namespace

TEST_F(NPCAI, LogicsAreBuiltAndResetInTheirOrdersWithTheirIds) {
    const int32_t ids[NUM_NPC_LOGICS] = {20, 21, 21, 22, 23, 24, 25, 26, 27, 28, 29};
    for (int32_t i = 0; i < NUM_NPC_LOGICS; ++i) EXPECT_EQ(Logic(static_cast<eNPCLogicSlot>(i)).GetId(), ids[i]) << i;
    // Bound as if a boss of every kind had been added: the level reset unbinds them all.
    for (int32_t kind = 0; kind < cNPCAI::NUM_LOGIC_LISTENERS; ++kind) AI().GetBossLogic(kind)->SetKind(kind);
    AI().Init();
    // Built: fall, default, vehicle, pushable, minigame, survivor, rescue waiting, poker, grapple,
    // accompany, hit reaction. Reset: the same up to survivor, then poker, grapple, accompany, hit
    // reaction and rescue waiting last.
    const eNPCLogicSlot built[] = {NPC_LOGIC_FALL,     NPC_LOGIC_DEFAULT,        NPC_LOGIC_VEHICLE,
                                   NPC_LOGIC_RIDE_PUSHABLE, NPC_LOGIC_MINIGAME,  NPC_LOGIC_SURVIVOR,
                                   NPC_LOGIC_RESCUE_WAITING, NPC_LOGIC_POKER,    NPC_LOGIC_SURVIVOR_GRAPPLE,
                                   NPC_LOGIC_ACCOMPANY,     NPC_LOGIC_HIT_REACTION};
    const eNPCLogicSlot reset[] = {NPC_LOGIC_FALL,     NPC_LOGIC_DEFAULT,         NPC_LOGIC_VEHICLE,
                                   NPC_LOGIC_RIDE_PUSHABLE, NPC_LOGIC_MINIGAME,   NPC_LOGIC_SURVIVOR,
                                   NPC_LOGIC_POKER,         NPC_LOGIC_SURVIVOR_GRAPPLE, NPC_LOGIC_ACCOMPANY,
                                   NPC_LOGIC_HIT_REACTION,  NPC_LOGIC_RESCUE_WAITING};
    for (int32_t i = 1; i < NUM_NPC_LOGICS; ++i) {
        EXPECT_LT(Logic(built[i - 1]).GetBuildStamp(), Logic(built[i]).GetBuildStamp()) << i;
        EXPECT_LT(Logic(reset[i - 1]).GetResetStamp(), Logic(reset[i]).GetResetStamp()) << i;
    }
    // One boss logic per kind, each reset (unbound) with the level.
    for (int32_t kind = 0; kind < cNPCAI::NUM_LOGIC_LISTENERS; ++kind) {
        ASSERT_NE(AI().GetBossLogic(kind), nullptr);
        EXPECT_EQ(AI().GetBossLogic(kind)->GetKind(), cNPCAIBossLogic::NO_KIND) << kind;
        EXPECT_EQ(AI().GetLogicListener(kind), AI().GetBossLogic(kind));
        EXPECT_EQ(mWorld.Scene().GetAIManager()->GetLogicListener(kind), AI().GetBossLogic(kind));
    }
    EXPECT_EQ(AI().GetBossLogic(cNPCAI::NUM_LOGIC_LISTENERS), nullptr);
    EXPECT_NE(dynamic_cast<cNPCAIUltimateFanLogic*>(AI().GetBossLogic(cNPCAIUltimateFanLogic::KIND)), nullptr);
    EXPECT_EQ(AI().GetPathFinder(cNPCAI::PATH_FINDER_BOSSES)->GetNumBattlePathNodes(), 200);
    EXPECT_EQ(AI().GetPathFinder(cNPCAI::PATH_FINDER_EVERYONE)->GetNumBattlePathNodes(), 0);
}

// Which logic writes the command of one NPC: the first in the pass's priority that answers true, and
// which logics were asked on the way.
TEST_F(NPCAI, TheLogicPassAsksInPriorityAndStopsAtTheFirstAnswer) {
    constexpr int32_t SURVIVOR = cNPCItem::NPC_TYPE_SURVIVOR;
    constexpr int32_t PLAIN = cNPCItem::NPC_TYPE_NON_INTERACTIVE;
    constexpr int32_t BOSS = cNPCItem::NPC_TYPE_BOSS_RERODIPATH;
    constexpr int32_t NONE = -1;
    constexpr int32_t ALL = -2;
    using S = eNPCLogicSlot;
    const std::vector<S> onFoot = {NPC_LOGIC_POKER, NPC_LOGIC_FALL, NPC_LOGIC_HIT_REACTION, NPC_LOGIC_RESCUE_WAITING,
                                   NPC_LOGIC_SURVIVOR_GRAPPLE};
    auto join = [](std::vector<S> a, const std::vector<S>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    const std::vector<S> survivorHead = join({NPC_LOGIC_ACCOMPANY}, onFoot);
    struct tCase {
        const char* mName;
        int32_t mType;
        bool mBossSuspended;
        bool mSurvivorSuspended;
        int32_t mAnswering;  // the logic slot that answers true, NONE or ALL
        int32_t mId;
        std::vector<S> mAsked;
    };
    const tCase cases[] = {
        {"a survivor nobody answers", SURVIVOR, false, false, NONE, 0,
         join(survivorHead, {NPC_LOGIC_RIDE_PUSHABLE, NPC_LOGIC_VEHICLE, NPC_LOGIC_SURVIVOR})},
        {"an accompanied survivor", SURVIVOR, false, false, NPC_LOGIC_ACCOMPANY, 27, {NPC_LOGIC_ACCOMPANY}},
        {"a survivor on a pushable", SURVIVOR, false, false, NPC_LOGIC_RIDE_PUSHABLE, 21,
         join(survivorHead, {NPC_LOGIC_RIDE_PUSHABLE})},
        {"a survivor in a vehicle", SURVIVOR, false, false, NPC_LOGIC_VEHICLE, 21,
         join(survivorHead, {NPC_LOGIC_RIDE_PUSHABLE, NPC_LOGIC_VEHICLE})},
        {"a survivor's own logic", SURVIVOR, false, false, NPC_LOGIC_SURVIVOR, 24,
         join(survivorHead, {NPC_LOGIC_RIDE_PUSHABLE, NPC_LOGIC_VEHICLE, NPC_LOGIC_SURVIVOR})},
        {"a suspended survivor ends at the default", SURVIVOR, false, true, NPC_LOGIC_DEFAULT, 20,
         join(survivorHead, {NPC_LOGIC_MINIGAME, NPC_LOGIC_DEFAULT})},
        {"a grappled survivor", SURVIVOR, false, false, NPC_LOGIC_SURVIVOR_GRAPPLE, 26, survivorHead},
        {"a poker player", PLAIN, false, false, NPC_LOGIC_POKER, 25, {NPC_LOGIC_POKER}},
        {"a falling NPC", PLAIN, false, false, NPC_LOGIC_FALL, 22, {NPC_LOGIC_POKER, NPC_LOGIC_FALL}},
        {"an NPC in a hit state", PLAIN, false, false, NPC_LOGIC_HIT_REACTION, 29,
         {NPC_LOGIC_POKER, NPC_LOGIC_FALL, NPC_LOGIC_HIT_REACTION}},
        {"an NPC waiting for rescue", PLAIN, false, false, NPC_LOGIC_RESCUE_WAITING, 28,
         {NPC_LOGIC_POKER, NPC_LOGIC_FALL, NPC_LOGIC_HIT_REACTION, NPC_LOGIC_RESCUE_WAITING}},
        {"an NPC in a minigame", PLAIN, false, false, NPC_LOGIC_MINIGAME, 23, join(onFoot, {NPC_LOGIC_MINIGAME})},
        {"a plain NPC nobody answers", PLAIN, false, false, NONE, 0,
         join(onFoot, {NPC_LOGIC_MINIGAME, NPC_LOGIC_DEFAULT})},
        {"a boss outside a battle idles under its logic", BOSS, false, false, ALL, 30, {}},
        {"a suspended boss runs the shared logics", BOSS, true, false, NPC_LOGIC_FALL, 22,
         {NPC_LOGIC_POKER, NPC_LOGIC_FALL}},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mName);
        cNPCActor* npc = Spawn(4, c.mType, 3);
        ASSERT_NE(npc, nullptr);
        npc->GetNPCStatusInfo()->mAIPart.mBossLogicSuspended = c.mBossSuspended;
        npc->GetNPCStatusInfo()->mAIPart.mSurvivorLogicSuspended = c.mSurvivorSuspended;
        npc->GetNPCStatusInfo()->mAIPart.mLogicFlag = true;
        ScriptAll(c.mAnswering == ALL);
        if (c.mAnswering >= 0) Logic(static_cast<S>(c.mAnswering)).Script(true, GOAL_IDLE);
        const int32_t bossAsks = AI().GetBossLogic(3)->GetExecuteCount();
        const std::vector<int32_t> before = Counts();
        AI().Update(1.0f / 30.0f);
        EXPECT_EQ(AI().GetCommandLogicId(4), c.mId);
        std::vector<int32_t> expected;
        for (S slot : c.mAsked) expected.push_back(slot);
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(AskedIds(before), expected);
        EXPECT_EQ(AI().GetBossLogic(3)->GetExecuteCount() - bossAsks, c.mType == BOSS && !c.mBossSuspended ? 1 : 0);
        EXPECT_FALSE(npc->GetNPCStatusInfo()->mAIPart.mLogicFlag);
        for (int32_t slot = 0; slot < NUM_NPC_SLOTS; ++slot) {
            EXPECT_EQ(AI().GetCommandLogicId(slot), slot == 4 ? c.mId : 0) << slot;
        }
        ASSERT_TRUE(Actors().DespawnNPC(npc, 0));
    }
}

// The command the logics wrote reaches the NPC's goal block: a forwarded goal is asked for, any other
// number leaves the goal as it was; the upper body is cleared every frame.
TEST_F(NPCAI, CommandsReachTheGoalBlocks) {
    struct tCase {
        int32_t mGoal;
        int32_t mExpected;
    };
    const tCase cases[] = {{GOAL_RUN, GOAL_RUN},       {GOAL_DEAD, GOAL_DEAD},     {GOAL_REMOTE_ANIM, GOAL_REMOTE_ANIM},
                           {GOAL_RIDEPUSHABLE, GOAL_RIDEPUSHABLE}, {GOAL_LADDER, GOAL_PICKUP}, {GOAL_NONE, GOAL_PICKUP},
                           {GOAL_UB_IDLE, GOAL_PICKUP}};
    cNPCActor* npc = Spawn(7, cNPCItem::NPC_TYPE_NON_INTERACTIVE);
    ASSERT_NE(npc, nullptr);
    cActorComponents* components = npc->GetComponents();
    ASSERT_NE(components, nullptr);
    ScriptAll(false);
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mGoal);
        Logic(NPC_LOGIC_DEFAULT).Script(true, c.mGoal);
        components->mRequestedGoal = GOAL_PICKUP;
        components->mRequestedUpperBodyGoal = GOAL_UB_SHOOT;
        AI().Update(1.0f / 30.0f);
        EXPECT_EQ(AI().GetCommand(7)->mType, c.mGoal);
        EXPECT_EQ(AI().GetCommandLogicId(7), 20);
        EXPECT_EQ(components->mRequestedGoal, c.mExpected);
        EXPECT_EQ(components->mRequestedUpperBodyGoal, GOAL_CLEARUPPERBODY);
    }
    // A disabled NPC is neither asked nor given anything.
    npc->SetInactive(true);
    components->mRequestedGoal = GOAL_PICKUP;
    const int32_t asked = Logic(NPC_LOGIC_DEFAULT).GetExecuteCount();
    AI().Update(1.0f / 30.0f);
    EXPECT_EQ(Logic(NPC_LOGIC_DEFAULT).GetExecuteCount(), asked);
    EXPECT_EQ(components->mRequestedGoal, GOAL_PICKUP);
    EXPECT_EQ(AI().GetCommand(7)->mType, GOAL_NONE);
}

// An NPC another machine drives runs no logic here: it replays that machine's animation.
TEST_F(NPCAI, ARemoteNPCGetsOnlyTheRemoteCommand) {
    cNPCActor* npc = Spawn(2, cNPCItem::NPC_TYPE_SURVIVOR);
    ASSERT_NE(npc, nullptr);
    ASSERT_NE(Actors().GetPlayer(1), nullptr);
    npc->SetOwner(*Actors().GetPlayer(1));
    ASSERT_TRUE(npc->IsRemote());
    ScriptAll(true);
    const std::vector<int32_t> before = Counts();
    AI().Update(1.0f / 30.0f);
    EXPECT_EQ(AskedIds(before), std::vector<int32_t>{});
    EXPECT_EQ(AI().GetCommand(2)->mType, GOAL_REMOTE_ANIM);
    EXPECT_EQ(AI().GetCommandLogicId(2), 20);
    EXPECT_EQ(npc->GetComponents()->mRequestedGoal, GOAL_REMOTE_ANIM);
    // A pending animation request of the driving machine plays as the script goal.
    npc->GetStatusInfo().mAnimRequest.mState = 120;
    AI().Update(1.0f / 30.0f);
    EXPECT_EQ(AskedIds(before), std::vector<int32_t>{});
    EXPECT_EQ(AI().GetCommand(2)->mType, GOAL_SCRIPT);
    EXPECT_EQ(AI().GetCommand(2)->mScripted.mState, 120);
    EXPECT_EQ(AI().GetCommandLogicId(2), 0);
    EXPECT_EQ(npc->GetComponents()->mRequestedGoal, GOAL_SCRIPT);
}

// With or without NPCs the frame's pass runs: the records are rebuilt, and one NPC a frame gets the
// heavy update, round robin over the ten slots.
TEST_F(NPCAI, TheRoundRobinWrapsAndGivesOneNPCAFrameTheHeavyUpdate) {
    EXPECT_EQ(AI().GetRoundRobinIndex(), 0);
    for (int32_t frame = 1; frame <= 10; ++frame) {
        AI().Update(1.0f / 30.0f);
        EXPECT_EQ(AI().GetRoundRobinIndex(), frame % 10) << frame;
        for (int32_t slot = 0; slot < NUM_NPC_SLOTS; ++slot) EXPECT_EQ(AI().GetCommand(slot)->mType, GOAL_NONE);
    }
    cNPCActor* first = Spawn(0, cNPCItem::NPC_TYPE_NON_INTERACTIVE);
    cNPCActor* second = Spawn(1, cNPCItem::NPC_TYPE_NON_INTERACTIVE);
    ASSERT_TRUE(first != nullptr && second != nullptr);
    AI().Update(1.0f / 30.0f);
    EXPECT_TRUE(first->GetNPCStatusInfo()->mAIPart.mHeavyUpdate);
    EXPECT_FALSE(second->GetNPCStatusInfo()->mAIPart.mHeavyUpdate);
    AI().Update(1.0f / 30.0f);
    EXPECT_FALSE(first->GetNPCStatusInfo()->mAIPart.mHeavyUpdate);
    EXPECT_TRUE(second->GetNPCStatusInfo()->mAIPart.mHeavyUpdate);
    AI().Init();
    EXPECT_EQ(AI().GetRoundRobinIndex(), 0);
}

TEST_F(NPCAI, TheCornerLookAheadLeadsATargetRoundTheCorner) {
    const COORD3 previous(0.0f, 0.0f, -5.0f), current(0.0f, 0.0f, 0.0f), next(5.0f, 0.0f, 0.0f);
    struct tCase {
        const char* mName;
        COORD3 mTarget;
        COORD3 mNext;
        COORD3 mExpected;
    };
    const tCase cases[] = {
        // On the bisector: halfway between the legs' headings, k = 0.5 over the 5 of the next leg.
        {"on the bisector", {1.0f, 0.0f, -1.0f}, next, {2.5f, 0.0f, 0.0f}},
        {"a long next leg is capped", {1.0f, 0.0f, -1.0f}, {20.0f, 0.0f, 0.0f}, {3.45f, 0.0f, 0.0f}},
        // Along the previous leg S is 1: the smallest lead, a tenth.
        {"along the previous leg", {0.0f, 0.0f, -1.0f}, next, {0.5f, 0.0f, 0.0f}},
        {"outside the corner", {-1.0f, 0.0f, 1.0f}, next, current},
        {"too far", {0.0f, 0.0f, -7.0f}, next, current},
        {"a step up", {1.0f, 0.0f, -1.0f}, {5.0f, 0.3f, 0.0f}, current},
        {"a straight line", {1.0f, 0.0f, -1.0f}, {0.0f, 0.0f, 5.0f}, current},
        {"a turn back", {1.0f, 0.0f, -1.0f}, {0.1f, 0.0f, -5.0f}, current},
        {"a target at the corner", current, next, current},
        {"a next point at the corner", {1.0f, 0.0f, -1.0f}, current, current},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mName);
        const COORD3 out = cNPCAI::PredictCornerPoint(c.mTarget, previous, current, c.mNext);
        EXPECT_TRUE(std::isfinite(out.x) && std::isfinite(out.y) && std::isfinite(out.z));
        EXPECT_NEAR(out.x, c.mExpected.x, 1e-4f);
        EXPECT_NEAR(out.y, c.mExpected.y, 1e-4f);
        EXPECT_NEAR(out.z, c.mExpected.z, 1e-4f);
    }
}

// A player who leaves the session leaves its NPCs to the local player; an index that names no
// player of the session takes nothing over.
TEST_F(NPCAI, ALeavingPlayersNPCsAreTakenOverOnlyForAPlayerIndex) {
    cNPCActor* npc = Spawn(5, cNPCItem::NPC_TYPE_SURVIVOR);
    ASSERT_NE(npc, nullptr);
    npc->SetOwner(*Actors().GetPlayer(1));
    for (int32_t player : {-1, 4, 5, 10, 13, 0, 2, 3}) {
        AI().OnNotify214(player);
        EXPECT_TRUE(npc->IsRemote()) << player;
        EXPECT_EQ(npc->GetOwnerIndex(), 1) << player;
    }
    AI().OnNotify214(1);
    EXPECT_FALSE(npc->IsRemote());
    EXPECT_EQ(npc->GetOwnerIndex(), 0);
}

TEST_F(NPCAI, EventReactions) {
    // 118: the NPC faces the player; standing on the player's spot it faces pi.
    cNPCActor* survivor = Spawn(0, cNPCItem::NPC_TYPE_SURVIVOR);
    cPlayerActor* player = Actors().GetPlayer(0);
    ASSERT_TRUE(survivor != nullptr && player != nullptr);
    player->SetAnimFrame(COORD3(2.0f, 0.0f, 3.0f), 0.0f);
    struct tFacing {
        COORD3 mAt;
        float mHeading;
    };
    for (const tFacing& c : {tFacing{{2.0f, 0.0f, 3.0f}, 3.14159265f}, tFacing{{2.0f, 0.0f, 5.0f}, -3.14159265f},
                             tFacing{{3.0f, 0.0f, 3.0f}, -1.5707964f}, tFacing{{2.0f, 0.0f, 1.0f}, 0.0f}}) {
        survivor->SetAnimFrame(c.mAt, 1.0f);
        SurvivorStatusOf(survivor).SetActivity(7);
        AI().OnNotify118(survivor, false);
        EXPECT_NEAR(std::fabs(WrapAngle(survivor->GetHeading() - c.mHeading)), 0.0f, 1e-4f) << c.mAt.x << c.mAt.z;
        EXPECT_EQ(SurvivorStatusOf(survivor).mActivity, 0);
    }

    // 115: the set-up of a boss resets its kind's logic and binds it to the kind.
    cNPCActor* boss = Spawn(1, cNPCItem::NPC_TYPE_BOSS_RERODIPATH, 6);
    ASSERT_NE(boss, nullptr);
    AI().OnCharacterRegistered(boss);
    EXPECT_EQ(AI().GetBossLogic(6)->GetKind(), 6);
    // ...and his logic reports control state 2, which makes him AI-controlled for the battles.
    EXPECT_TRUE(boss->IsPlayerControlState2());
    // 116: a boss going lets go of every held prop of its list, all eight, and its logic is reset.
    tNPCAIPart& part = boss->GetNPCStatusInfo()->mAIPart;
    for (int32_t i = 0; i < tNPCAIPart::NUM_HELD_PROP_IDS; ++i) part.mHeldPropIds[i] = 900 + i;
    AI().OnNotify116(boss);
    for (int32_t id : part.mHeldPropIds) EXPECT_EQ(id, tNPCAIPart::NO_PROP_ID);
    EXPECT_EQ(AI().GetBossLogic(6)->GetKind(), cNPCAIBossLogic::NO_KIND);
    // ...while a survivor's list is not the NPC AI's to empty.
    survivor->GetNPCStatusInfo()->mAIPart.mHeldPropIds[7] = 42;
    AI().OnNotify116(survivor);
    EXPECT_EQ(survivor->GetNPCStatusInfo()->mAIPart.mHeldPropIds[7], 42);

    // 115: of the one special survivor, its flags.
    cNPCActor* tammy = Spawn(2, cNPCItem::NPC_TYPE_SURVIVOR, 25, "srv_tammy");
    ASSERT_NE(tammy, nullptr);
    AI().OnCharacterRegistered(tammy);
    // A survivor, even one in a slot whose last actor was a boss, is registered in control state 0.
    survivor->mControlState = cNPCAI::CONTROL_STATE_BOSS;
    AI().OnCharacterRegistered(survivor);
    EXPECT_FALSE(survivor->IsPlayerControlState2());
    EXPECT_TRUE(survivor->IsPlayerControlState0());
    EXPECT_TRUE(tammy->GetNPCStatusInfo()->mAIPart.mSpecial);
    EXPECT_TRUE(tammy->GetNPCStatusInfo()->mAIPart.mSpecialSecond);
    EXPECT_FALSE(survivor->GetNPCStatusInfo()->mAIPart.mSpecial);

    // 64 to 66: a hit without a hitting prop leaves no pending hit kind.
    survivor->GetStatusInfo().mRequestedReaction = 12;
    AI().OnBossDamagedNPC(player, survivor, nullptr, 5, 10.0f, nullptr);
    AI().OnNotify66(boss, survivor, nullptr, 5, 10.0f, nullptr);
    AI().OnWeaponHitObjectA(reinterpret_cast<tAIWord>(player), reinterpret_cast<tAIWord>(survivor), 0, 5, 0, 0);
    EXPECT_EQ(survivor->GetStatusInfo().mRequestedReaction, 12);
    EXPECT_EQ(cNPCAI::WorkOutPendingHitKind(player, survivor, nullptr, 5, 10.0f), -1);
}

// The NPC manager finds a registered NPC by its definition's name for the AI's events.
TEST_F(NPCAI, TheNPCManagerFindsRegisteredNPCsByName) {
    cNPCActor* elrod = Spawn(3, cNPCItem::NPC_TYPE_SURVIVOR, 25, "srv_elrod");
    ASSERT_NE(elrod, nullptr);
    cNPCManager manager(nullptr);
    manager.Init();
    EXPECT_EQ(manager.FindNPCByName("srv_elrod"), nullptr);
    manager.RegisterNPC(elrod);
    EXPECT_EQ(manager.FindNPCByName("srv_elrod"), elrod);
    EXPECT_EQ(manager.FindNPCByName("srv_trixielynn"), nullptr);
    EXPECT_EQ(manager.FindNPCByName(nullptr), nullptr);
}

TEST_F(NPCAI, TheMemoryReportKeepsItsFormat) {
    char line[256];
    cNPCAI::FormatMemoryLine(line, sizeof(line), "cNavMesh", 2048, 1);
    EXPECT_STREQ(line, "[cNavMesh]:\t\t2.00KB (2048B)\t\ttimes\t1:\t2.00KB total.\n");
    cNPCAI::FormatMemoryLine(line, sizeof(line), "cWorkSpace", 512, 15);
    EXPECT_STREQ(line, "[cWorkSpace]:\t\t0.50KB (512B)\t\ttimes\t15:\t7.50KB total.\n");
    EXPECT_STREQ(cNPCAI::MEMORY_REPORT_HEADER, "[cNPCAI::cNPCAI] Object\tSize\tNum\tTotal\n");
    EXPECT_STREQ(cNPCAI::MEMORY_REPORT_FINDER, "[cNPCAI::cNPCAI] Size of path finder\t   : %3.2fKB ( %dB ) times 2 = \n");
}

// Everything the pass uses is built with the manager: a frame of ten active NPCs allocates nothing.
TEST_F(NPCAI, AFrameOfTenActiveNPCsAllocatesNothing) {
    for (int32_t slot = 0; slot < NUM_NPC_SLOTS; ++slot)
        ASSERT_NE(Spawn(slot, slot % 2 == 0 ? cNPCItem::NPC_TYPE_SURVIVOR : cNPCItem::NPC_TYPE_NON_INTERACTIVE),
                  nullptr);
    Logic(NPC_LOGIC_SURVIVOR).Script(true, GOAL_RUN);
    Logic(NPC_LOGIC_DEFAULT).Script(true, GOAL_IDLE);
    AI().Update(1.0f / 30.0f);
    const uint64_t before = GetAllocationCount();
    AI().Update(1.0f / 30.0f);
    EXPECT_EQ(GetAllocationCount() - before, 0u);
    for (int32_t slot = 0; slot < NUM_NPC_SLOTS; ++slot)
        EXPECT_EQ(AI().GetCommandLogicId(slot), slot % 2 == 0 ? 24 : 20) << slot;
}

// The no-argument events: which of the path finders' level step, the boss logics' notices and the
// NPCs' status reset each one brings.
TEST_F(NPCAI, TheGameplayResetsAndLevelStepsReachTheFindersBossLogicsAndNPCs) {
    cNPCActor* npc = Spawn(3, cNPCItem::NPC_TYPE_SURVIVOR);
    ASSERT_NE(npc, nullptr);
    struct tCase {
        const char* mEvent;
        void (cNPCAI::*mRaise)();
        int32_t mFinderReady;
        int32_t mBossReset;
        int32_t mBossReady;
        bool mNPCReset;
    };
    const tCase cases[] = {
        {"140", &cNPCAI::OnLevelTransitionFinishing, 0, 1, 0, true},
        {"142", &cNPCAI::OnLevelRestart, 0, 0, 0, true},
        // The boss logics hear 143 from the AI manager's list, not from the NPC AI.
        {"143", &cNPCAI::OnNotify143, 1, 0, 0, false},
        {"144", &cNPCAI::OnNotify144, 0, 0, 0, false},
        {"145", &cNPCAI::OnNotify145, 1, 0, 0, false},
    };
    for (const tCase& c : cases) {
        int32_t finderReady[cNPCAI::NUM_PATH_FINDERS];
        for (int32_t i = 0; i < cNPCAI::NUM_PATH_FINDERS; ++i) finderReady[i] = AI().GetPathFinder(i)->GetLevelReadyCount();
        std::vector<int32_t> bossReset, bossReady;
        for (int32_t kind = 0; kind < cNPCAI::NUM_LOGIC_LISTENERS; ++kind) {
            bossReset.push_back(AI().GetBossLogic(kind)->GetGameplayResetCount());
            bossReady.push_back(AI().GetBossLogic(kind)->GetLevelReadyCount());
        }
        npc->GetNPCStatusInfo()->mAIPart.mPartyNoticeMarked = true;
        (AI().*c.mRaise)();
        for (int32_t i = 0; i < cNPCAI::NUM_PATH_FINDERS; ++i)
            EXPECT_EQ(AI().GetPathFinder(i)->GetLevelReadyCount(), finderReady[i] + c.mFinderReady) << c.mEvent << i;
        for (int32_t kind = 0; kind < cNPCAI::NUM_LOGIC_LISTENERS; ++kind) {
            const size_t k = static_cast<size_t>(kind);
            EXPECT_EQ(AI().GetBossLogic(kind)->GetGameplayResetCount(), bossReset[k] + c.mBossReset) << c.mEvent << kind;
            EXPECT_EQ(AI().GetBossLogic(kind)->GetLevelReadyCount(), bossReady[k] + c.mBossReady) << c.mEvent << kind;
        }
        EXPECT_EQ(npc->GetNPCStatusInfo()->mAIPart.mPartyNoticeMarked, !c.mNPCReset) << c.mEvent;
        EXPECT_EQ(AI().GetPathFinder(cNPCAI::PATH_FINDER_BOSSES)->GetUsedRequests(), 0) << c.mEvent;
    }
}

// The level restart resets the NPCs in play; a slot that holds none keeps its dormant actor as it is.
TEST_F(NPCAI, TheLevelRestartLeavesTheActorsOfEmptySlotsAlone) {
    cNPCActor* spawned = Spawn(2, cNPCItem::NPC_TYPE_SURVIVOR);
    cNPCActor* empty = Actors().GetNPC(6);
    ASSERT_TRUE(spawned != nullptr && empty != nullptr);
    ASSERT_TRUE(empty->mDormant);
    spawned->GetStatusInfo().mChaserCount = 2;
    empty->GetStatusInfo().mChaserCount = 3;
    AI().OnLevelRestart();
    EXPECT_EQ(spawned->GetStatusInfo().mChaserCount, 0);
    EXPECT_EQ(empty->GetStatusInfo().mChaserCount, 3);
}

// 37 reads only an actor of the scene that pushes the named pushable; its riders after the first
// get the pushed riding state. 120 takes the party notice once, from a present, enabled NPC.
TEST_F(NPCAI, ThePushersRidersAndThePartyNoticeAreCheckedBeforeUse) {
    cEnvironmentManager& environment = *mWorld.Scene().GetAIManager()->GetEnvironmentManager();
    cDynamicProp* cart = testsupport::MakeNamedProp(environment, "Cart", COORD3(0.0f, 0.0f, 0.0f));
    cDynamicProp* other = testsupport::MakeNamedProp(environment, "Other", COORD3(4.0f, 0.0f, 0.0f));
    ASSERT_TRUE(cart != nullptr && other != nullptr);
    cPlayerActor* pusher = Actors().GetPlayer(0);
    cNPCActor* riders[3] = {Spawn(0, cNPCItem::NPC_TYPE_SURVIVOR), Spawn(1, cNPCItem::NPC_TYPE_SURVIVOR),
                            Spawn(2, cNPCItem::NPC_TYPE_SURVIVOR)};
    ASSERT_TRUE(pusher != nullptr && riders[0] != nullptr && riders[1] != nullptr && riders[2] != nullptr);
    const tAIWord cartWord = reinterpret_cast<tAIWord>(static_cast<cProp*>(cart));
    pusher->GetStatusInfo().mAttachedPushable = tPropHandle::Of(cart);
    for (cNPCActor* rider : riders) rider->GetStatusInfo().mRiddenPushable = reinterpret_cast<cSceneObject*>(cartWord);
    int32_t notAnActor = 0;
    struct tPush {
        const char* mCase;
        tAIWord mActor;
        tAIWord mPushable;
        bool mPushed;
    };
    const tPush pushes[] = {
        {"no actor", 0, cartWord, false},
        {"not an actor", reinterpret_cast<tAIWord>(&notAnActor), cartWord, false},
        {"a rider, not the pusher", reinterpret_cast<tAIWord>(riders[0]), cartWord, false},
        {"another pushable", reinterpret_cast<tAIWord>(pusher), reinterpret_cast<tAIWord>(static_cast<cProp*>(other)), false},
        {"the pusher", reinterpret_cast<tAIWord>(pusher), cartWord, true},
    };
    for (const tPush& c : pushes) {
        for (cNPCActor* rider : riders) rider->GetStatusInfo().mRidingState = 0;
        AI().OnNotify37(c.mActor, c.mPushable);
        EXPECT_EQ(riders[0]->GetStatusInfo().mRidingState, 0) << c.mCase;
        for (int32_t i = 1; i < 3; ++i)
            EXPECT_EQ(riders[i]->GetStatusInfo().mRidingState, c.mPushed ? cNPCAI::RIDING_STATE_PUSHED : 0) << c.mCase;
    }

    cNPCActor* leaving = riders[1];
    cNPCActor* disabled = riders[2];
    disabled->SetInactive(true);
    cGameActor* notAnNPC = reinterpret_cast<cGameActor*>(&notAnActor);
    for (cGameActor* actor : {static_cast<cGameActor*>(nullptr), notAnNPC, static_cast<cGameActor*>(disabled)})
        AI().OnNotify120(actor, 5);
    EXPECT_FALSE(disabled->GetNPCStatusInfo()->mAIPart.mPartyNoticeMarked);
    for (int32_t time = 0; time < 2; ++time) {
        SurvivorStatusOf(leaving).mFollowTarget = pusher;
        SurvivorStatusOf(leaving).mPartyState = 3;
        AI().OnNotify120(leaving, 5);
        // The first notice is taken; a marked NPC keeps what it has.
        EXPECT_EQ(SurvivorStatusOf(leaving).mFollowTarget, time == 0 ? nullptr : pusher) << time;
        EXPECT_EQ(SurvivorStatusOf(leaving).mPartyState, time == 0 ? 0 : 3) << time;
        EXPECT_TRUE(leaving->GetNPCStatusInfo()->mAIPart.mPartyNoticeMarked) << time;
    }
}

// The manager's display queues its exact texts, one step apart from the cursor, and its cursor at the
// first local player raised by 0.15, only in the first viewport's pass, with its switch on and logging
// not silenced.
TEST_F(NPCAI, TheDebugDisplayQueuesItsTextsOnlyBehindItsSwitch) {
    const bool made = GetDebugRender() == nullptr;
    cDebugRender* render = made ? CreateDebugRender() : GetDebugRender();
    ASSERT_NE(render, nullptr);
    cPlayerActor* player = Actors().GetPlayer(0);
    ASSERT_NE(player, nullptr);
    player->SetAnimFrame(COORD3(3.0f, 1.0f, -2.0f), 0.0f);
    const int32_t switchWas = gConfig.pathfinding_debugger;
    const uint8_t finalWas = gFinal;
    struct tCase {
        const char* mCase;
        int32_t mSwitch;
        uint8_t mFinal;
        int32_t mViewKind;
        bool mDraws;
    };
    const tCase cases[] = {
        {"switch off", 0, 0, 0, false},
        {"logging silenced", 1, 1, 0, false},
        {"another view's pass", 1, 0, 2, false},
        {"on", 1, 0, 0, true},
    };
    for (const tCase& c : cases) {
        render->Reset();
        gConfig.pathfinding_debugger = c.mSwitch;
        gFinal = c.mFinal;
        tDebugTextCursor cursor;
        cursor.mX = 0.04f;
        cursor.mY = 0.25f;
        AI().DebugText(c.mViewKind, &cursor, 0.5f);
        gFinal = finalWas;
        const tDebugPrimitiveBlock& block = render->GetBlock(0);
        if (!c.mDraws) {
            EXPECT_EQ(block.mTextCount, 0) << c.mCase;
            EXPECT_EQ(block.mLineCount, 0) << c.mCase;
            EXPECT_FLOAT_EQ(cursor.mY, 0.25f) << c.mCase;
            continue;
        }
        const char* texts[] = {"NPC AI Manager", "Path Finder [0] : 0 / 10", "Path Finder [1] : 0 / 10"};
        ASSERT_EQ(block.mTextCount, 3) << c.mCase;
        for (int32_t i = 0; i < 3; ++i) {
            EXPECT_STREQ(block.mTexts[i].mText, texts[i]) << i;
            EXPECT_FLOAT_EQ(block.mTexts[i].mX, 0.04f) << i;
            EXPECT_FLOAT_EQ(block.mTexts[i].mY, 0.25f + 0.5f * static_cast<float>(i)) << i;
        }
        EXPECT_FLOAT_EQ(cursor.mY, 1.75f);
        EXPECT_GT(block.mLineCount, 0);
    }
    gConfig.pathfinding_debugger = switchWas;
    const COORD3 at = AI().GetDebugCursor();
    EXPECT_FLOAT_EQ(at.x, 3.0f);
    EXPECT_FLOAT_EQ(at.y, 1.15f);
    EXPECT_FLOAT_EQ(at.z, -2.0f);
    render->Reset();
    if (made) DestroyDebugRender();
}
