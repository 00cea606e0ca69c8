// The survivor logic over survivors of a game scene: whom each survivor attacks and when it looks
// again, one frame of its move along a path over a written mesh, the groups idle survivors form, and
// the root-motion cache over our writer's rig and moves.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "library/renderlib/common/animdecompressionbuffer.h"
#include "library/renderlib/common/model.h"
#include "library/renderlib/common/renderobject.h"
#include "library/systemlib/testing/testsupport.h"
#include "library/renderlib/common/boneslots.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/simpleworldobjects.h"
#include "source/common/ai/handlersupport.h"
#include "source/common/ai/npcai/assignments/npcaisurvivorlogic.h"
#include "source/common/ai/npcai/npcai.h"
#include "source/common/ai/npcai/rootmotioncache.h"
#include "source/common/ai/npcpartymanager/npcpartymanager.h"
#include "source/common/ai/pathfinding/navmesh.h"
#include "source/common/ai/pathscheduler/pathscheduler.h"
#include "source/common/ai/tests/lonezombie.h"
#include "source/common/animation/animationmanager.h"
#include "source/common/assets/assetfactoryobjects/item/actoritems.h"
#include "source/common/assets/assetfactoryobjects/item/simpleitems.h"
#include "source/common/assets/gameactors/actorstatusinfo/npcstatusinfo.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/core/actormanager.h"
#include "source/common/core/config.h"
#include "source/common/core/scene.h"
#include "source/common/core/tests/gametestworld.h"
#include "tools/navmeshwrite/navmeshwrite.h"
#include "tools/renderdata/renderdata.h"

namespace {

using gametest::cGameWorld;
using gametest::cNamed;

// The logic with its sight ray and gun question scripted.
class cScriptedSurvivorLogic : public cNPCAISurvivorLogic {
public:
    using cNPCAISurvivorLogic::cNPCAISurvivorLogic;
    // What CastSightRay reports as a hit. It has nothing to do with mClearLine: blocking the sight
    // of an enemy leaves the clear way between two group members as it was, and the other way
    // round.
    bool mLineBlocked = false;
    bool mGun = false;
    // Answer for IsClearLineBetween, whatever the two points are. It starts true, so CanJoin and
    // AddGroupMember are decided by the distance and the group state unless a test turns it off.
    bool mClearLine = true;
    // Counts the sight rays asked for, so a test can tell "the ray was clear" from "no ray was
    // cast".
    int32_t mRays = 0;
    bool IsClearLineBetween(const COORD3&, const COORD3&, int32_t, float) override { return mClearLine; }

protected:
    // Only mHit is written; the other fields of the hit keep their defaults, so a test can script
    // whether the line is blocked but not what blocks it.
    tSightHit CastSightRay(const COORD3&, const COORD3&) override {
        ++mRays;
        tSightHit hit;
        hit.mHit = mLineBlocked;
        return hit;
    }
    // The same answer for whichever actor is asked about, so tests need no weapon in the
    // survivor's hands.
    bool HoldsGun(const cGameActor*) override { return mGun; }
};

// Owns a game world and a scripted logic over its scene. Tests spawn actors, write straight into
// their status records and then call one step of the logic, so what a step reads is what the test
// put there and not the result of earlier frames.
class SurvivorLogic : public ::testing::Test {
protected:
    void SetUp() override {
        // The frame phase is a global that Select and several tests overwrite. It is saved here
        // and put back in TearDown, so one test's last phase does not decide which survivors look
        // in the next.
        mSavedPhase = gAIFramePhase;
        mLogic = std::make_unique<cScriptedSurvivorLogic>(&mWorld.Scene(), 24);
    }
    void TearDown() override { gAIFramePhase = mSavedPhase; }

    cActorManager& Actors() { return *mWorld.Scene().GetActorManager(); }
    // The cast is unchecked: it relies on the scene's AI manager keeping a cNPCAI under this
    // member index.
    cNPCAI& AI() { return *static_cast<cNPCAI*>(mWorld.Scene().GetAIManager()->GetMember(AI_MEMBER_NPC_AI)); }
    cNPCPartyManager& Party() { return *mWorld.Scene().GetAIManager()->GetNPCPartyManager(); }

    // Puts an actor in the asked slot, at the given place and facing heading 0, which is +z in
    // these tests. The answer is null if the actor manager refuses the spawn. The name is built
    // from the slot, so respawning in a slot reuses the name with a new character item.
    cNPCActor* Spawn(int32_t slot, int32_t npcType = cNPCItem::NPC_TYPE_SURVIVOR, const COORD3& at = {}) {
        const std::string name = "srv_" + std::to_string(slot);
        // A survivor needs a real cSurvivorItem, since the tether test casts its character back to
        // that type to set the tether fields. Other types get the plain NPC item and are told
        // apart by mNPCType alone.
        cNPCItem* character = npcType == cNPCItem::NPC_TYPE_SURVIVOR
                                  ? static_cast<cNPCItem*>(new cNamed<cSurvivorItem>(name.c_str()))
                                  : new cNamed<cNPCItem>(name.c_str());
        character->mNPCType = npcType;
        // A survivor definition turns the per-survivor sight on; these survivors share the common
        // sight (90 degrees, 10, close 4).
        gConfig.use_homogeneous_survivor_awareness = false;
        // The fixture takes ownership before the spawn, so the item is held even if no actor comes
        // back. Items stay here after their actor is despawned, and their order is the order of
        // the Spawn calls, which the tether test counts on.
        mCharacters.emplace_back(character);
        tSpawnNPCRequest request;
        request.mCharacter = character;
        request.mRequestedSlot = slot;
        cNPCActor* npc = Actors().SpawnNPC(request);
        if (npc != nullptr) {
            npc->SetPosition(at);
            npc->SetHeading(0.0f);
        }
        return npc;
    }
    // Dereferences without a check, so the actor must be one that has an NPC status, as those made
    // by Spawn do.
    static cNPCStatusInfo& Status(cGameActor* actor) { return *actor->GetNPCStatusInfo(); }
    // Selects in the survivor's own frame of ten.
    void Select(cNPCActor* survivor) {
        // SelectTarget does its work only in the frame whose phase matches the survivor's index.
        // Index 3, for example, needs phase 3; in another phase the call would leave the target as
        // it was and a test would read an old result.
        gAIFramePhase = Actors().GetNPCIndex(survivor) % AI_FRAME_PHASE_COUNT;
        mLogic->SelectTarget(survivor);
    }
    // Puts a mesh under the path tests. It is written as text and read back through the loader, so
    // the search runs on a loaded mesh and not on one assembled in memory. Without this call
    // MoveToPoint has no ground to plan over.
    void LoadMesh() {
        navmeshwrite::tMesh mesh;
        navmeshwrite::AddGrid(mesh, -20.0f, 0.0f, -20.0f, 2.0f, 20, 20);
        testsupport::cFinalSwitch logging(1);
        AI().GetNavMesh()->LoadFromText("nm_test.txt", navmeshwrite::MeshText(mesh).c_str());
    }
    // Frames of the path scheduler until the move step writes something other than idle.
    tActorCommand MoveUntilRunning(cNPCActor* npc, const COORD3& goal, float radius, int32_t frames = 60) {
        // If no run is written within the given frames, the last command comes back, normally an
        // idle. Callers therefore check mType before they read mRun.
        tActorCommand command;
        for (int32_t i = 0; i < frames; ++i) {
            // Reset before each step, so that the type read below was written in this frame and
            // not left from the one before.
            command.Reset();
            mLogic->MoveToPoint(npc, goal, &command, nullptr, false, radius, 0.0f);
            if (command.mType == GOAL_RUN) break;
            // The scheduler runs after the step because the step is what files the path request. A
            // path found here is seen by the next MoveToPoint. Sixty frames of 1/30 give the
            // search two seconds of scheduler time.
            mWorld.Scene().GetAIManager()->GetPathScheduler()->Update(1.0f / 30.0f);
        }
        return command;
    }

    // Declared before the world, so it is destroyed after it: actors of the scene refer to these
    // items while the world is taken down. The logic, declared after the world it points into,
    // goes first.
    std::vector<std::unique_ptr<cNPCItem>> mCharacters;
    cGameWorld mWorld;
    std::unique_ptr<cScriptedSurvivorLogic> mLogic;
    int32_t mSavedPhase = 0;
};

}  // namespace

// ---- Target selection ----

TEST_F(SurvivorLogic, TenSurvivorsEachLookForATargetOnceInTenFrames) {
    // One zombie serves all ten survivors; each list entry carries its own place, so the zombie
    // itself need not be near any of them.
    testsupport::cLoneZombie zombie;
    cNPCActor* survivors[NUM_NPC_SLOTS] = {};
    for (int32_t slot = 0; slot < NUM_NPC_SLOTS; ++slot) {
        survivors[slot] = Spawn(slot, cNPCItem::NPC_TYPE_SURVIVOR, COORD3(10.0f * slot, 0.0f, 0.0f));
        ASSERT_NE(survivors[slot], nullptr);
        // The last argument is a place in the world, not an offset: slot 5 stands at (50, 0, 0)
        // and its entry at (50, 0, 2), two straight ahead. The cost 4 is that distance squared. As
        // every survivor has a target in easy sight, a missing target can only mean that it did
        // not look.
        Status(survivors[slot]).GetPerceptionList().AddZombie(&zombie, 4.0f, 1.0f, COORD3(10.0f * slot, 0.0f, 2.0f));
    }
    int32_t evaluations[NUM_NPC_SLOTS] = {};
    for (int32_t frame = 0; frame < AI_FRAME_PHASE_COUNT; ++frame) {
        // All ten are run with the same phase, as in a real frame. Each should pick a target in
        // just the one frame that matches its index.
        gAIFramePhase = frame;
        for (cNPCActor* survivor : survivors) {
            mLogic->SelectTarget(survivor);
            cNPCStatusInfo& status = Status(survivor);
            // Each look is seen and undone, so a second look in these frames would show.
            if (status.mAttackTarget.IsSet()) ++evaluations[Actors().GetNPCIndex(survivor)];
            // A target left standing would be counted again in each later frame, and the count
            // would no longer tell looks from frames.
            status.mAttackTarget.Clear();
        }
    }
    // Exactly one: zero would mean a survivor that is passed over in the whole cycle, two a
    // survivor that looks more often than its turn.
    for (int32_t slot = 0; slot < NUM_NPC_SLOTS; ++slot) EXPECT_EQ(evaluations[slot], 1) << slot;
}

// One entry before a survivor at the origin facing +z, with the shared sight (90 degrees, 10, close 4).
TEST_F(SurvivorLogic, TheSightConeRangesLineAndHeightDecideTheTarget) {
    // ZOMBIE and ACTOR are kept apart because a target record holds either kind, and the test
    // checks both getters in every case.
    enum eWant { NONE, ZOMBIE, ACTOR };
    struct tCase {
        const char* mName;
        COORD3 mAt;
        bool mBoss = false;
        bool mBlocked = false;
        bool mGun = false;
        // Value 21 stands for a narrower look in the cases below: the reach ends somewhere between
        // 4.9 and 6, and the close range that lets a survivor notice what is behind it does not
        // apply.
        int32_t mActivity = 0;
        eWant mWant = NONE;
    };
    // The cases come in pairs around each limit. A 90 degree cone reaches 45 to each side, so an
    // entry behind counts only inside the close range of 4: 3.5 passes, 6 does not. Ahead the
    // limit is 10. Height matters only without a gun, with the limit between 0.4 and 1.0. The boss
    // is taken although it is behind, beyond 4 and hidden by the blocked line.
    const tCase cases[] = {
        {"ahead at 3.5", {0, 0, 3.5f}, false, false, false, 0, ZOMBIE},
        {"behind at 3.5 (close range)", {0, 0, -3.5f}, false, false, false, 0, ZOMBIE},
        {"behind at 6", {0, 0, -6.0f}, false, false, false, 0, NONE},
        {"ahead at 9.9", {0, 0, 9.9f}, false, false, false, 0, ZOMBIE},
        {"ahead at 10.1", {0, 0, 10.1f}, false, false, false, 0, NONE},
        {"ahead, line blocked", {0, 0, 5.0f}, false, true, false, 0, NONE},
        {"1.0 above, no gun", {0, 1.0f, 3.0f}, false, false, false, 0, NONE},
        {"1.0 above, gun", {0, 1.0f, 3.0f}, false, false, true, 0, ZOMBIE},
        {"0.4 above, no gun", {0, 0.4f, 3.0f}, false, false, false, 0, ZOMBIE},
        {"activity 21, ahead at 4.9", {0, 0, 4.9f}, false, false, false, 21, ZOMBIE},
        {"activity 21, ahead at 6", {0, 0, 6.0f}, false, false, false, 21, NONE},
        {"activity 21, behind at 1", {0, 0, -1.0f}, false, false, false, 21, NONE},
        {"boss behind at 8, line blocked", {0, 0, -8.0f}, true, true, false, 0, ACTOR},
    };
    cNPCActor* survivor = Spawn(0);
    // Its real place is far from the one given in the perception entry. The expected offset is the
    // entry's, which shows that selection works from the list and not from where the actor stands
    // now.
    cNPCActor* boss = Spawn(1, cNPCItem::NPC_TYPE_BOSS_RERODIPATH, COORD3(50, 0, 50));
    ASSERT_NE(survivor, nullptr);
    ASSERT_NE(boss, nullptr);
    testsupport::cLoneZombie zombie;
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mName);
        cNPCStatusInfo& status = Status(survivor);
        // One survivor is used for every case, so the target, activity and list of the case before
        // must go first; a kept target could pass for a new choice.
        status.mAttackTarget.Clear();
        status.mSurvivor.mActivity = c.mActivity;
        status.GetPerceptionList().Clear();
        // Costs in the list are squared distances: 3.5 ahead gives 12.25.
        const float cost = c.mAt.LengthSquared();
        if (c.mBoss)
            status.GetPerceptionList().AddActor(boss, cost, 1.0f, c.mAt);
        else
            status.GetPerceptionList().AddZombie(&zombie, cost, 1.0f, c.mAt);
        mLogic->mLineBlocked = c.mBlocked;
        mLogic->mGun = c.mGun;
        Select(survivor);
        // Both getters are compared, so a target of the wrong kind fails as well as a missing one.
        EXPECT_EQ(status.mAttackTarget.GetZombie(), c.mWant == ZOMBIE ? &zombie : nullptr);
        EXPECT_EQ(status.mAttackTarget.GetActor(), c.mWant == ACTOR ? boss : nullptr);
        if (c.mWant != NONE) {
            // The distance is the full length with the height in it: 0.4 up and 3 ahead gives the
            // root of 9.16, about 3.03.
            EXPECT_NEAR(status.mAttackTarget.mDistance, c.mAt.Length(), 1e-4f);
            EXPECT_EQ(status.mAttackTarget.mOffset, c.mAt);
        }
    }
}

TEST_F(SurvivorLogic, TheLowestScoreWinsAndTheSmallestConsideredCostIsKept) {
    cNPCActor* survivor = Spawn(0);
    testsupport::cLoneZombie first, second, behind;
    cNPCStatusInfo& status = Status(survivor);
    cPerceptionList& list = status.GetPerceptionList();
    // Cost and score are set against each other here: the first is cheaper (9 against 25), the
    // second scores lower (1 against 2). Only a choice by score picks the second.
    list.AddZombie(&first, 9.0f, 2.0f, COORD3(0, 0, 3));
    list.AddZombie(&second, 25.0f, 1.0f, COORD3(0, 0, 5));
    // Its score of 0.5 would win if it were considered, but six behind is outside both the cone
    // and the close range of 4. Its cost of 1 is unlike its real distance on purpose, so that it
    // would show in the smallest cost.
    list.AddZombie(&behind, 1.0f, 0.5f, COORD3(0, 0, -6));  // not considered: its cost does not count
    Select(survivor);
    EXPECT_EQ(status.mAttackTarget.GetZombie(), &second);
    // The 9 belongs to the first zombie, which lost. The smallest cost is gathered over all
    // considered entries and not taken from the winner.
    EXPECT_FLOAT_EQ(status.mSmallestCandidateCost, 9.0f);

    // A locked target that is still there is kept; once its zombie is out of play it is dropped, and an
    // empty list leaves the record clear.
    status.mAttackTarget.mLockTimer = 1.0f;
    // With the list empty, the second zombie can only remain through the lock and not by being
    // chosen again.
    list.Clear();
    Select(survivor);
    EXPECT_EQ(status.mAttackTarget.GetZombie(), &second);
    second.TakeOutOfPlay();
    // The lock timer still stands at 1, so it is the zombie's leaving play that ends the lock and
    // not the passing of time.
    Select(survivor);
    EXPECT_FALSE(status.mAttackTarget.IsSet());
    EXPECT_FLOAT_EQ(status.mAttackTarget.mLockTimer, 0.0f);
    // With nothing considered, the value goes back to its "no candidate" mark and does not stay at
    // the 9 of the first look.
    EXPECT_FLOAT_EQ(status.mSmallestCandidateCost, cNPCStatusInfo::NO_CANDIDATE_COST);
}

TEST_F(SurvivorLogic, TheForwardKindLooksFromAPointAheadWithoutSightOrHeightTests) {
    cNPCActor* survivor = Spawn(0);
    survivor->mSkeletonKind = cNPCAISurvivorLogic::FORWARD_SKELETON_KIND;
    testsupport::cLoneZombie side, ahead;
    cNPCStatusInfo& status = Status(survivor);
    // If a ray were cast, the blocked line would reject both zombies. Together with the count of
    // zero rays below, this shows that the test is skipped and not merely passed.
    mLogic->mLineBlocked = true;
    // From the point one ahead: the side zombie is close (considered) but off the narrowed cone (+1000),
    // the one 6 ahead and 3 up is in the cone: it wins although listed second.
    status.GetPerceptionList().AddZombie(&side, 9.0f, 1.0f, COORD3(3, 0, 1));
    // Seen from (0, 0, 1), this one is at (0, 3, 6) and the side zombie at (3, 0, 0). The side
    // zombie's score becomes 1 + 1000 = 1001, against 2 here. The 3 of height would rule this one
    // out for an ordinary survivor without a gun.
    status.GetPerceptionList().AddZombie(&ahead, 36.0f, 2.0f, COORD3(0, 3, 7));
    Select(survivor);
    EXPECT_EQ(status.mAttackTarget.GetZombie(), &ahead);
    // The distance is measured from the point ahead: 3 up and 6 forward give the root of 45, about
    // 6.71. From the survivor itself it would be the root of 58, about 7.62.
    EXPECT_NEAR(status.mAttackTarget.mDistance, std::sqrt(45.0f), 1e-4f);
    EXPECT_EQ(mLogic->mRays, 0);
    // This kind of look leaves the mark in place even though it did consider candidates.
    EXPECT_FLOAT_EQ(status.mSmallestCandidateCost, cNPCStatusInfo::NO_CANDIDATE_COST);
}

// ---- The move step ----

TEST_F(SurvivorLogic, TheMoveStepArrivesWithinTheRadiusAndBelowTwoUp) {
    struct tCase {
        const char* mName;
        COORD3 mGoal;
        float mRadius;
        int32_t mSkeletonKind;
        bool mArrived;
    };
    // Distance over the ground and height are judged apart: 2.5 up fails although the ground
    // distance is within the radius. Kind 9 gets a wider reach than the radius of 1 it was given:
    // 1.9 counts as arrived and 2.0 does not, so the limit is not inclusive.
    const tCase cases[] = {
        {"1.5 away, 1.0 up", {1.5f, 1.0f, 0}, 2.0f, 0, true},
        {"1.5 away, 2.5 up", {1.5f, 2.5f, 0}, 2.0f, 0, false},
        {"1.9 away, radius 1, kind 9", {0, 0, 1.9f}, 1.0f, 9, true},
        {"1.9 away, radius 1", {0, 0, 1.9f}, 1.0f, 0, false},
        {"2.0 away, radius 1, kind 9", {0, 0, 2.0f}, 1.0f, 9, false},
    };
    cNPCActor* survivor = Spawn(0);
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mName);
        survivor->mSkeletonKind = c.mSkeletonKind;
        for (float value : {0.0f, 7.5f}) {  // the caller's speed changes nothing
            tActorCommand command;
            // The result says whether a command was written, so arriving gives false and leaves
            // the command untouched.
            const bool wrote = mLogic->MoveToPoint(survivor, c.mGoal, &command, nullptr, false, c.mRadius, value);
            EXPECT_EQ(wrote, !c.mArrived);
            // No path yet and no party: the survivor idles while it waits for one.
            EXPECT_EQ(command.mType, c.mArrived ? GOAL_NONE : GOAL_IDLE);
        }
    }
    // A move asked while the guard is up is refused without a word.
    Status(survivor).mMoveGuard = true;
    tActorCommand command;
    // The goal is 9 away with a radius of 1, so the false here cannot come from having arrived.
    // MoveToPoint raises the guard itself while it lets behaviours decide, which keeps a behaviour
    // that asks for a move from entering it again.
    EXPECT_FALSE(mLogic->MoveToPoint(survivor, COORD3(0, 0, 9), &command, nullptr, false, 1.0f, 0.0f));
    EXPECT_EQ(command.mType, GOAL_NONE);
}

TEST_F(SurvivorLogic, TheMoveStepRunsAlongItsPathOverTheMesh) {
    LoadMesh();
    cNPCActor* survivor = Spawn(0, cNPCItem::NPC_TYPE_SURVIVOR, COORD3(1, 0, 1));
    // Start and goal share z = 1, so the path runs straight along +x and the expected direction is
    // simply (1, 0, 0).
    const tActorCommand command = MoveUntilRunning(survivor, COORD3(11, 0, 1), 1.0f);
    ASSERT_EQ(command.mType, GOAL_RUN);
    EXPECT_NEAR(command.mRun.mDirection.x, 1.0f, 1e-3f);
    EXPECT_NEAR(command.mRun.mDirection.z, 0.0f, 1e-3f);
    // Headings are measured from +z towards +x, so atan2 takes x first. Running along +x gives a
    // quarter turn, about 1.5708.
    EXPECT_NEAR(command.mRun.mHeading, std::atan2(1.0f, 0.0f), 1e-3f);
    // MoveUntilRunning passes 0 as the speed; the run still gets 1.
    EXPECT_FLOAT_EQ(command.mRun.mSpeed, 1.0f);
    EXPECT_FALSE(command.mRun.mPush) << "no target to strike";
    // The request asked the mesh (probe 4) and, for a survivor not told to wait, no restart.
    const tPathRecord& plan = survivor->GetStatusInfo().mPath;
    // The work space must still be attached to the plan after the path is found, since the request
    // is read back through it.
    ASSERT_NE(plan.mWorkSpace, nullptr);
    EXPECT_EQ(plan.mWorkSpace->GetRequest().mProbeType, cNPCAISurvivorLogic::MESH_PROBE);
    EXPECT_EQ(plan.mWorkSpace->GetRequest().mRestartExpansions, 0);

    // Arrived at the planned goal: the plan is cleared and nothing is written.
    survivor->SetPosition(COORD3(10.5f, 0, 1));
    tActorCommand arrived;
    // From 10.5 to 11 is 0.5, within the radius of 1. Since plan is a reference to the survivor's
    // own record, the count read below is the one after this call.
    EXPECT_FALSE(mLogic->MoveToPoint(survivor, COORD3(11, 0, 1), &arrived, nullptr, false, 1.0f, 0.0f));
    EXPECT_EQ(arrived.mType, GOAL_NONE);
    // An old path left behind would be followed again when the survivor is next sent somewhere.
    EXPECT_EQ(plan.mCount, 0);
}

TEST_F(SurvivorLogic, AWaitingPartyMemberRestartsItsSearchesAndWithoutAPathLetsItsBehavioursDecide) {
    LoadMesh();
    cNPCActor* survivor = Spawn(0, cNPCItem::NPC_TYPE_SURVIVOR, COORD3(1, 0, 1));
    // Membership is held in two places: the party manager's list and the survivor's own status.
    // Both are set, since adding to the party is not relied on here to write the status flag.
    // Member 0 is this survivor, the first one added.
    ASSERT_TRUE(Party().AddMember(survivor));
    Party().SetMemberFlag(0, true);
    Status(survivor).mPartyMember = true;
    tActorCommand command;
    // The first frame has no plan yet: the survivor's behaviours (it has none) leave it idle, and the
    // guard is down again afterwards.
    EXPECT_TRUE(mLogic->MoveToPoint(survivor, COORD3(11, 0, 1), &command, nullptr, false, 1.0f, 0.0f));
    EXPECT_EQ(command.mType, GOAL_IDLE);
    // A guard left up would make MoveToPoint refuse every later move, so it has to come down on
    // this way out too.
    EXPECT_FALSE(Status(survivor).mMoveGuard);
    ASSERT_NE(survivor->GetStatusInfo().mPath.mWorkSpace, nullptr);
    // The same request for a survivor outside the party carries 0, as the mesh test above checks;
    // the member flag makes the difference.
    EXPECT_EQ(survivor->GetStatusInfo().mPath.mWorkSpace->GetRequest().mRestartExpansions, 1);

    // Without the mesh setting the request keeps the default probe.
    gConfig.pathfinding_do_not_use_navigation_mesh = true;
    // The plan already holds a request made with the mesh setting. Clearing it forces a new
    // request, which then picks up the changed setting.
    survivor->GetStatusInfo().mPath.Clear();
    mLogic->MoveToPoint(survivor, COORD3(11, 0, 1), &command, nullptr, false, 1.0f, 0.0f);
    ASSERT_NE(survivor->GetStatusInfo().mPath.mWorkSpace, nullptr);
    // Compared with the default request and not with a number, so the test holds if the default
    // probe changes.
    EXPECT_EQ(survivor->GetStatusInfo().mPath.mWorkSpace->GetRequest().mProbeType, DefaultPathRequest().mProbeType);
}

TEST_F(SurvivorLogic, TheStrikeWhileMovingNeedsANearUprightZombieAheadWhileRunning) {
    cNPCActor* survivor = Spawn(0);
    // The running test reads the state of this controller, so writing mCurrentState is enough to
    // make the survivor run or stand without playing an animation.
    cAnimStateController* main = survivor->GetAnimController(cGameActor::MAIN_ANIM_CONTROLLER);
    ASSERT_NE(main, nullptr);
    testsupport::cLoneZombie zombie;
    struct tCase {
        const char* mName;
        bool mZombie;
        float mDistance;
        COORD3 mOffset;
        int32_t mState;
        bool mCrawler;
        bool mStrike;
    };
    // The first case meets every condition and each later one changes a single thing. The distance
    // limit lies between 1.0 and 1.1. The last two offsets have length 1 and turn by 1.0297 and
    // 1.0647 radians, 59 and 61 degrees, on either side of a 60 degree limit.
    const tCase cases[] = {
        {"near, ahead, running", true, 1.0f, {0, 0, 1}, 730, false, true},
        {"no zombie", false, 1.0f, {0, 0, 1}, 730, false, false},
        {"1.1 away", true, 1.1f, {0, 0, 1}, 730, false, false},
        {"not running", true, 1.0f, {0, 0, 1}, 677, false, false},
        {"crawling", true, 1.0f, {0, 0, 1}, 730, true, false},
        {"59 degrees off", true, 1.0f, {std::sin(1.0297f), 0, std::cos(1.0297f)}, 730, false, true},
        {"61 degrees off", true, 1.0f, {std::sin(1.0647f), 0, std::cos(1.0647f)}, 730, false, false},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mName);
        cNPCStatusInfo& status = Status(survivor);
        status.mAttackTarget.Clear();
        // Distance and offset are filled in even when there is no zombie, so the "no zombie" case
        // fails for the missing target and not for a zero distance.
        if (c.mZombie) status.mAttackTarget.mRef.mZombie = tGrappleZombieRef::Of(&zombie);
        status.mAttackTarget.mDistance = c.mDistance;
        status.mAttackTarget.mOffset = c.mOffset;
        // Only the crawler bit is touched. The zombie is shared by all cases, so the bit has to be
        // cleared again as well as set.
        zombie.mStatusFlags = c.mCrawler ? (zombie.mStatusFlags | cZombieInfo::STATUS_CRAWLER)
                                         : (zombie.mStatusFlags & ~cZombieInfo::STATUS_CRAWLER);
        main->mCurrentState = c.mState;
        EXPECT_EQ(mLogic->ShouldStrikeWhileMoving(survivor), c.mStrike);
    }
}

// ---- Groups ----

TEST_F(SurvivorLogic, AFormedGroupSetsItsSlotsOnACircleFromTheLeadersSide) {
    // The leader stands on the +z side of the centre, so slot angles counted from its side start
    // at heading 0.
    cNPCActor* leader = Spawn(0, cNPCItem::NPC_TYPE_SURVIVOR, COORD3(0, 0, 1));
    cNPCStatusInfo& status = Status(leader);
    // The count includes the leader: two slots mean the leader and one free place.
    status.FormGroup(2, -1, COORD3(0, 0, 0));
    EXPECT_EQ(status.GetLeader(), leader);
    EXPECT_EQ(status.mFollowerSlots[0].mActor.Get(), leader);
    // The leader's slot is the spot it already stands on, 1 from the centre, and is not moved onto
    // the circle. Forming a group therefore does not make its leader walk.
    EXPECT_EQ(status.GetOwnSlotPosition(), COORD3(0, 0, 1));
    EXPECT_NEAR(status.mFollowerSlots[1].mPosition.z, -0.5f, 1e-5f) << "opposite the leader at 0.5";
    EXPECT_NEAR(status.mFollowerSlots[1].mPosition.x, 0.0f, 1e-5f);
    EXPECT_EQ(status.mFollowerSlots[1].mActor.Get(), nullptr);
    // The timer is drawn from a range, so only its bounds can be checked: 30 can occur, 45 cannot.
    EXPECT_GE(status.mRegroupTimer, 30.0f);
    EXPECT_LT(status.mRegroupTimer, 45.0f);
    EXPECT_FLOAT_EQ(status.mGroupSpacing[0], 2.0f);
    EXPECT_FLOAT_EQ(status.mGroupSpacing[1], 2.0f);
    EXPECT_EQ(status.mGroupTag, -1);

    // The group is dissolved before the next one is formed, so that slots of the old group cannot
    // pass for new ones.
    status.DisbandGroup();
    status.FormGroup(4, -1, COORD3(0, 2, 0));
    for (int32_t i = 1; i < 4; ++i) {
        const COORD3 p = status.mFollowerSlots[i].mPosition;
        // Four slots use a radius of 0.8 where two used 0.5, so the circle grows with the group.
        // Only x and z count, as the height is taken from the centre.
        EXPECT_NEAR(std::sqrt(p.x * p.x + p.z * p.z), 0.8f, 1e-5f) << i;
        EXPECT_FLOAT_EQ(p.y, 2.0f) << "the centre's height";
        const float heading = std::atan2(p.x, p.z);
        // Slot i stands i quarter turns from the leader. atan2 answers within half a turn either
        // way, so slot 3 gives -90 degrees where 270 is expected; remainder folds that full turn
        // back to 0.
        EXPECT_NEAR(std::fabs(std::remainder(heading - 1.5707963f * static_cast<float>(i), 6.2831853f)), 0.0f, 1e-4f)
            << i;
    }
    // Counts from the behaviours are kept to the ten slots.
    for (const auto& [asked, kept] : {std::pair{0, 1}, std::pair{15, 10}, std::pair{10, 10}}) {
        status.DisbandGroup();
        // Zero becomes 1 because the leader takes a slot itself. Fifteen becomes 10, and 10 shows
        // that the upper limit may be reached.
        status.FormGroup(asked, -1, COORD3(0, 0, 0));
        EXPECT_EQ(status.mFollowerSlotCount, kept) << asked;
    }
}

TEST_F(SurvivorLogic, MembersJoinNearAndSeenTheCentreCountsFreeSlotsAndDisbandingUnlinksEveryone) {
    // Distances from the leader are 2.0 for near and 2.2 for far, one on each side of the join
    // limit. The fourth actor is beyond nobody's reach that matters: it is 1.41 from near, whose
    // group it joins later.
    cNPCActor* leader = Spawn(0, cNPCItem::NPC_TYPE_SURVIVOR, COORD3(0, 0, 0));
    cNPCActor* near = Spawn(1, cNPCItem::NPC_TYPE_SURVIVOR, COORD3(2.0f, 0, 0));
    cNPCActor* far = Spawn(2, cNPCItem::NPC_TYPE_SURVIVOR, COORD3(2.2f, 0, 0));
    cNPCActor* sub = Spawn(3, cNPCItem::NPC_TYPE_SURVIVOR, COORD3(1, 0, 1));
    EXPECT_TRUE(Status(leader).CanJoin(near, mLogic.get()));
    EXPECT_FALSE(Status(leader).CanJoin(far, mLogic.get())) << "2.2 apart";
    // The distance stays at 2.0, so the refusal comes from the line alone.
    mLogic->mClearLine = false;
    EXPECT_FALSE(Status(leader).CanJoin(near, mLogic.get())) << "no clear way";
    mLogic->mClearLine = true;

    Status(leader).FormGroup(3, -1, COORD3(1, 0, 0));
    ASSERT_TRUE(Status(leader).AddGroupMember(near, true, mLogic.get()));
    EXPECT_EQ(Status(near).GetLeader(), leader);
    // The member is still near and in clear view, and one slot is free; what refuses it is that it
    // already has a leader.
    EXPECT_FALSE(Status(leader).AddGroupMember(near, true, mLogic.get())) << "already in a group";
    EXPECT_FALSE(Status(leader).AddGroupMember(far, true, mLogic.get()));
    // Two of three slots used: the sum over three.
    const COORD3 centre = Status(leader).GetMembersCentre();
    // The leader at x = 0 and the member at x = 2 add up to 2, divided by the three slots and not
    // by the two members. The free slot thus pulls the centre towards the world's origin.
    EXPECT_NEAR(centre.x, 2.0f / 3.0f, 1e-5f);

    // The member leads a group of its own: disbanding the leader unlinks both groups.
    Status(near).mLeader.Clear();
    Status(near).FormGroup(2, -1, COORD3(2, 0, 1));
    // Written by hand, so that the leader's slot names an actor that leads a group itself. This
    // gives the two linked levels that disbanding has to walk through.
    Status(leader).mFollowerSlots[1].mActor = tActorHandle::Of(near);
    ASSERT_TRUE(Status(near).AddGroupMember(sub, true, mLogic.get()));
    Status(leader).DisbandGroup();
    // The third actor is linked to the outer leader only through the middle one, so it comes free
    // only if disbanding goes on into the member's own group.
    for (cNPCActor* actor : {leader, near, sub}) EXPECT_FALSE(Status(actor).IsInGroup());
    EXPECT_EQ(Status(leader).mFollowerSlotCount, 0);
    EXPECT_EQ(Status(near).mFollowerSlotCount, 0);
    // Disbanding also puts the leader's reaction back: no event reaction (-1) and reaction level
    // 3.
    EXPECT_EQ(Status(leader).mSurvivor.mEventReaction, -1);
    EXPECT_EQ(Status(leader).mReactionLevel, 3);
}

TEST_F(SurvivorLogic, IdlePartyMembersGatherAndWalkToTheirSlots) {
    struct tCase {
        const char* mName;
        bool mMember;
        float mIdle;
        bool mInGroup;
        bool mSwitch;
        bool mCanGather;
    };
    // The first case may gather and each of the others differs from it in one field. Idle time
    // must exceed 5 seconds: 5.1 passes and exactly 5.0 does not.
    const tCase cases[] = {
        {"idle member", true, 5.1f, false, true, true},     {"not a member", false, 5.1f, false, true, false},
        {"idle 5.0", true, 5.0f, false, true, false},       {"in a group", true, 5.1f, true, true, false},
        {"gathering off", true, 5.1f, false, false, false},
    };
    cNPCActor* a = Spawn(0, cNPCItem::NPC_TYPE_SURVIVOR, COORD3(0, 0, 0));
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mName);
        cNPCStatusInfo& status = Status(a);
        // Clears the group that the "in a group" case forms, which would otherwise make the next
        // case fail for the wrong reason.
        status.DisbandGroup();
        status.mPartyMember = c.mMember;
        status.mIdleTime = c.mIdle;
        // A group of one is enough: the survivor then counts as being in a group, with itself as
        // leader.
        if (c.mInGroup) status.FormGroup(1, -1, COORD3(0, 0, 0));
        gSurvivorGatheringEnabled = c.mSwitch;
        EXPECT_EQ(status.CanGather(), c.mCanGather);
    }
    // The switch is a global that the last case turned off. The gathering below needs it on, and
    // so does anything that runs after this test.
    gSurvivorGatheringEnabled = true;
    Status(a).DisbandGroup();

    // Two idle members near each other: the first forms a group of two around the other, the second
    // joins it and its slot is where it stands.
    cNPCActor* b = Spawn(1, cNPCItem::NPC_TYPE_SURVIVOR, COORD3(1.5f, 0, 0));
    // Both need party membership and more than 5 seconds of idling, or neither would be allowed to
    // gather. They stand 1.5 apart, within the join distance.
    for (cNPCActor* actor : {a, b}) {
        ASSERT_TRUE(Party().AddMember(actor));
        Status(actor).mPartyMember = true;
        Status(actor).mIdleTime = 6.0f;
    }
    tActorCommand command;
    // False means that no move was written. The group itself is formed as a side effect, which the
    // next lines check.
    EXPECT_FALSE(mLogic->GatherIdle(a, &command)) << "the leader stands in its own slot";
    EXPECT_EQ(Status(a).GetLeader(), a);
    EXPECT_EQ(Status(a).mFollowerSlotCount, 2);
    // The centre is the other member's place and not the midpoint of the two.
    EXPECT_EQ(Status(a).mGroupCentre, COORD3(1.5f, 0, 0));
    mLogic->GatherIdle(b, &command);
    EXPECT_EQ(Status(b).GetLeader(), a);
    EXPECT_EQ(Status(b).GetOwnSlotPosition(), COORD3(1.5f, 0, 0));
    // The link must hold both ways: the member names its leader, and the leader's slot names the
    // member.
    EXPECT_EQ(Status(a).mFollowerSlots[1].mActor.Get(), b);
    // A member away from its slot walks there (no path yet: idle, which counts as nothing written).
    Status(b).mFollowPosition = COORD3(5, 0, 0);
    command.Reset();
    // The member is 3.5 from its slot and asks for a path. With no mesh loaded it can only wait,
    // and the idle written while waiting is reported as false so that later behaviours still get
    // their turn.
    EXPECT_FALSE(mLogic->GatherIdle(b, &command));
    EXPECT_EQ(command.mType, GOAL_IDLE);
}

// ---- The frame ----

// One frame of the logic for a survivor in each situation: the behaviour of the priority list that
// writes, and the command it leaves.
TEST_F(SurvivorLogic, TheFirstBehaviourOfThePriorityListThatWritesEndsTheFrame) {
    struct tCase {
        const char* mName;
        // The lambdas capture nothing, so they convert to plain function pointers and the whole
        // table can be const data.
        void (*mSetUp)(cNPCActor& survivor, cNPCActor& other);
        int32_t mGoal;
        int32_t mState;  // the script's state, for the script goal
    };
    const tCase cases[] = {
        {"a queued animation plays first",
         [](cNPCActor& s, cNPCActor&) {
             // The event reaction of the next case is set as well. Seeing 801 and not 704 shows
             // the order of the two behaviours.
             s.GetStatusInfo().SetAnimRequest(801, nullptr, nullptr, 0, 0, 0, 0, 0, 0);
             Status(&s).mSurvivor.mEventReaction = 10;
         },
         GOAL_SCRIPT, 801},
        {"reaction state 10 plays its animation",
         [](cNPCActor& s, cNPCActor&) { Status(&s).mSurvivor.mEventReaction = 10; }, GOAL_SCRIPT, 704},
        {"no health is death", [](cNPCActor& s, cNPCActor&) { s.GetStatusInfo().SetHealth(0.0f); }, GOAL_DEAD, -1},
        {"the hold flag idles though a leader is set",
         [](cNPCActor& s, cNPCActor& o) {
             // A follow target with activity 1 is what makes a survivor follow. Both are set so
             // that the hold flag has something to overrule.
             Status(&s).mHoldFlag = true;
             Status(&s).mSurvivor.mFollowTarget = &o;
             Status(&s).mSurvivor.mActivity = 1;
         },
         GOAL_IDLE, -1},
        {"a follower far from its leader moves (idle until it has a path)",
         [](cNPCActor& s, cNPCActor& o) {
             // Moved from 3 away to 8, far enough that the follower wants to move. No mesh is
             // loaded, so the move leaves an idle command.
             o.SetPosition(COORD3(0, 0, 8));
             Status(&s).mSurvivor.mFollowTarget = &o;
             Status(&s).mSurvivor.mActivity = 1;
         },
         GOAL_IDLE, -1},
        {"nothing to do: idle", [](cNPCActor&, cNPCActor&) {}, GOAL_IDLE, -1},
        {"idle in an idle state with no enemy near fidgets",
         [](cNPCActor& s, cNPCActor&) {
             // Fidgeting needs the main controller to be in an idle state; in the case before,
             // with the state left as spawned, the result is a plain idle.
             s.GetAnimController(cGameActor::MAIN_ANIM_CONTROLLER)->mCurrentState = 677;
             Status(&s).mSurvivor.mEventReaction = 3;  // targetable
         },
         GOAL_SCRIPT, 704},
        {"with an enemy candidate near it only idles",
         [](cNPCActor& s, cNPCActor& o) {
             s.GetAnimController(cGameActor::MAIN_ANIM_CONTROLLER)->mCurrentState = 677;
             Status(&s).mSurvivor.mEventReaction = 3;
             // The entry is 2 away (cost 4) and behind the survivor. It is the only change from
             // the fidget case, so it alone holds the fidget back.
             Status(&s).GetPerceptionList().AddActor(&o, 4.0f, 1.0f, COORD3(0, 0, -2));
         },
         GOAL_IDLE, -1},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mName);
        // Both actors are made anew for each case, since the set-ups change health, flags and
        // animation state that would carry over.
        cNPCActor* survivor = Spawn(0);
        cNPCActor* other = Spawn(1, cNPCItem::NPC_TYPE_NON_INTERACTIVE, COORD3(0, 0, 3));
        ASSERT_NE(survivor, nullptr);
        ASSERT_NE(other, nullptr);
        // Slot 0 looks for targets in phase 0, so target selection takes part in this frame.
        gAIFramePhase = 0;
        c.mSetUp(*survivor, *other);
        tActorCommand command;
        // True in every case: even a survivor with nothing to do writes an idle command.
        EXPECT_TRUE(mLogic->Execute(survivor, &command));
        EXPECT_EQ(command.mType, c.mGoal);
        // The script part of the command has meaning only for a script goal; the -1 in the other
        // cases is just a filler.
        if (c.mGoal == GOAL_SCRIPT) {
            EXPECT_EQ(command.mScripted.mState, c.mState);
        }
        // Frees slots 0 and 1, which the next case asks for again.
        Actors().DespawnNPC(survivor, 0);
        Actors().DespawnNPC(other, 0);
    }
}

TEST_F(SurvivorLogic, ASurvivorLeavingItsGroupToFollowDisbandsTheWholeGroup) {
    cNPCActor* leader = Spawn(0, cNPCItem::NPC_TYPE_SURVIVOR, COORD3(0, 0, 0));
    cNPCActor* member = Spawn(1, cNPCItem::NPC_TYPE_SURVIVOR, COORD3(1, 0, 0));
    // Twelve away from the member, so the member really has to leave its place in the group to
    // follow.
    cNPCActor* player = Spawn(2, cNPCItem::NPC_TYPE_NON_INTERACTIVE, COORD3(1, 0, 12));
    Status(leader).FormGroup(2, -1, COORD3(0.5f, 0, 0));
    ASSERT_TRUE(Status(leader).AddGroupMember(member, true, mLogic.get()));
    Status(member).mSurvivor.mFollowTarget = player;
    Status(member).mSurvivor.mActivity = 1;
    tActorCommand command;
    // The command is not checked; what matters is that starting to follow breaks up the group on
    // the way.
    mLogic->Execute(member, &command);
    EXPECT_FALSE(Status(member).IsInGroup());
    // The leader was not run at all in this test, so its group was dissolved from the member's
    // frame.
    EXPECT_FALSE(Status(leader).IsInGroup());
    EXPECT_EQ(Status(leader).mFollowerSlotCount, 0);
}

TEST_F(SurvivorLogic, TheHeadLooksAtTheTargetTheGroupLeaderOrTheLeader) {
    cNPCActor* survivor = Spawn(0);
    cNPCActor* leader = Spawn(1, cNPCItem::NPC_TYPE_NON_INTERACTIVE, COORD3(0, 0, 4));
    cNPCStatusInfo& status = Status(survivor);
    status.mSurvivor.mFollowTarget = leader;
    tActorCommand command;
    // The survivor has no attack target and no group here, so the follow target is what remains to
    // look at.
    mLogic->Execute(survivor, &command);
    EXPECT_NEAR(status.mLookAtPoint.y, 1.8288221f, 1e-5f) << "6 ft above the leader";
    EXPECT_FLOAT_EQ(status.mLookAtPoint.z, 4.0f);
    // The height of the look depends on the leader's animation state: 76 counts as low, which
    // halves 6 ft (1.8288) to 3 ft (0.9144).
    leader->GetAnimController(cGameActor::MAIN_ANIM_CONTROLLER)->mCurrentState = 76;
    mLogic->Execute(survivor, &command);
    EXPECT_NEAR(status.mLookAtPoint.y, 0.9144f, 1e-5f) << "3 ft while the leader is low";
    testsupport::cLoneZombie zombie;
    // The follow target stays set, so the result shows that the attack target comes before it. The
    // lock timer keeps the target through Execute, whose own selection finds an empty list.
    status.mAttackTarget.mRef.mZombie = tGrappleZombieRef::Of(&zombie);
    status.mAttackTarget.mLockTimer = 1.0f;
    mLogic->Execute(survivor, &command);
    EXPECT_NEAR(status.mLookAtPoint.y, zombie.GetPosition().y + 1.5240185f, 1e-5f) << "5 ft above the target";
    status.mAttackTarget.Clear();
    status.mSurvivor.mFollowTarget = nullptr;
    mLogic->Execute(survivor, &command);
    // With no one to look at, the point goes back to zero and does not keep the last target's
    // place.
    EXPECT_EQ(status.mLookAtPoint, COORD3(0, 0, 0));
}

// ---- The root-motion cache ----

namespace {

// The sample character's rig and moves of our animation writer as the cache's sources: animation 1
// and up are the run's settle (0.6 on), 7777 none; kind 0 has the rig, other kinds none. A switch
// makes every animation the run (3.5 on), so that a measurement made again would show.
class RootMotionSources {
public:
    // Order matters: the buffer pool must exist before a move is measured, and the rig must be in
    // the renderer before the cache is given sources that hand it out. Resetting the cache comes
    // last and also drops pairs kept by an earlier test.
    RootMotionSources() {
        cSubmitRender& render = cSubmitRender::Instance();
        render.Clear();
        GetAnimDecompressionBufferManager().Clear();
        GetAnimDecompressionBufferManager().CreateSizePool(16, 4096);
        EXPECT_TRUE(renderdata::MakeModelImage(renderdata::SampleCharacter(), &mModelImage));
        gRig = render.GetModel(
            render.CreateModel(mModelImage.data(), static_cast<uint32_t>(mModelImage.size()), "character.big", 0, 0));
        EXPECT_TRUE(renderdata::MakeAnimation(renderdata::SampleCharacterRunSettle(), &gSettle));
        EXPECT_TRUE(renderdata::MakeAnimation(renderdata::SampleCharacterRunForward(), &gRun));
        renderdata::tAnimationFile other = renderdata::SampleCharacterRunSettle();
        // One changed bit in the key is enough to make this the move of a different skeleton,
        // while its tracks stay the same.
        other.mSkeletonKey ^= 1u;
        EXPECT_TRUE(renderdata::MakeAnimation(other, &gOtherSkeleton));
        // Static, so it outlives the object; it is set again here in case a test ended with the
        // switch on.
        gRunInstead = false;
        cRootMotionCache::tSources sources;
        sources.mFindAnimation = [](uint32_t animation, tAnimation* out) {
            // Zero stands for no animation and MISSING for one that cannot be found. Every other
            // number gives the same move, so a test can fill the cache with distinct keys and
            // still know each result.
            if (animation == 0 || animation == MISSING) return false;
            const renderdata::tBytes& bytes = gRunInstead ? gRun : gSettle;
            return tAnimation::Read(bytes.data(), static_cast<uint32_t>(bytes.size()), out);
        };
        sources.mRootRigOf = [](int32_t kind) -> const cModel* { return kind == 0 ? gRig : nullptr; };
        mSources = sources;
        cRootMotionCache::Instance().Reset(sources);
    }
    // The cache goes back to the game's sources first, so that it no longer hands out the rig when
    // the renderer drops its models.
    ~RootMotionSources() {
        cRootMotionCache::Instance().Reset(cRootMotionCache::GameSources());
        cSubmitRender::Instance().Clear();
        GetAnimDecompressionBufferManager().Clear();
    }
    static constexpr uint32_t MISSING = 7777;
    // Static because the source lambdas capture nothing. The pointer is valid only while a
    // RootMotionSources object exists.
    static inline const cModel* gRig = nullptr;
    static inline renderdata::tBytes gSettle, gRun, gOtherSkeleton;
    static inline bool gRunInstead = false;
    // A copy for tests that reset the cache again, as the returning survivor does when it switches
    // between known and unknown travel.
    cRootMotionCache::tSources mSources;

private:
    renderdata::tBytes mModelImage;
};

// Measures a move directly, without the cache. A RootMotionSources object must be alive, as it
// supplies the rig.
COORD3 Measured(const renderdata::tBytes& bytes) {
    tAnimation animation;
    // Starts at -1 so that a measurement which succeeds without writing its result is not mistaken
    // for no travel.
    COORD3 travel(-1.0f, -1.0f, -1.0f);
    EXPECT_TRUE(tAnimation::Read(bytes.data(), static_cast<uint32_t>(bytes.size()), &animation));
    EXPECT_TRUE(cRootMotionCache::Measure(animation, RootMotionSources::gRig, &travel));
    return travel;
}

}  // namespace

TEST(RootMotionCache, TheTravelIsTheRootAtTheAnimationsEndLessItsStart) {
    // Not read by name, but its lifetime keeps the rig and the buffers in place until the test
    // ends.
    RootMotionSources sources;
    ASSERT_NE(RootMotionSources::gRig, nullptr);
    const COORD3 settle = Measured(RootMotionSources::gSettle);
    EXPECT_NEAR(settle.x, 0.0f, 1e-3f);
    EXPECT_NEAR(settle.y, 0.0f, 1e-3f);
    EXPECT_NEAR(settle.z, renderdata::SETTLE_TRAVEL, 1e-2f);
    const COORD3 run = Measured(RootMotionSources::gRun);
    EXPECT_NEAR(run.z, 3.5f, 2e-2f) << "a second of the run";
    EXPECT_NEAR(run.y, 0.0f, 1e-3f) << "its bob ends where it starts";
    // An animation of another skeleton does not play on the rig.
    tAnimation other;
    ASSERT_TRUE(tAnimation::Read(RootMotionSources::gOtherSkeleton.data(),
                                 static_cast<uint32_t>(RootMotionSources::gOtherSkeleton.size()), &other));
    COORD3 travel;
    // Measure answers false here, which the cache turns into no travel without keeping it.
    EXPECT_FALSE(cRootMotionCache::Measure(other, RootMotionSources::gRig, &travel));
    EXPECT_FALSE(cRootMotionCache::Measure(other, nullptr, &travel));
}

TEST(RootMotionCache, KeepsAHundredPairsAndThenAnswersNoTravelWithoutKeepingMore) {
    RootMotionSources sources;
    cRootMotionCache& cache = cRootMotionCache::Instance();
    const COORD3 none(0.0f, 0.0f, 0.0f);
    // What cannot be measured answers no travel and is not kept, so it is measured once it loads.
    EXPECT_EQ(cache.Get(RootMotionSources::MISSING, 0), none);
    EXPECT_EQ(cache.Get(1, 5), none) << "no rig for kind 5";
    // Both failures left the cache empty. Had they been kept, an animation asked for too early
    // would answer zero from then on.
    EXPECT_EQ(cache.GetCount(), 0);
    const float settle = cache.Get(1, 0).z;
    EXPECT_NEAR(settle, renderdata::SETTLE_TRAVEL, 1e-2f);
    // A kept pair answers what it kept, not a new measurement.
    RootMotionSources::gRunInstead = true;
    // A new measurement would now give the run's 3.5, so the equal value can only come from the
    // kept pair.
    EXPECT_EQ(cache.Get(1, 0).z, settle);
    EXPECT_EQ(cache.GetCount(), 1);
    RootMotionSources::gRunInstead = false;
    // Animation 1 is kept already, so the numbers from 2 to MAX_ENTRIES fill the cache exactly to
    // its limit.
    for (uint32_t animation = 2; animation <= cRootMotionCache::MAX_ENTRIES; ++animation)
        EXPECT_NEAR(cache.Get(animation, 0).z, settle, 1e-6f) << animation;
    EXPECT_EQ(cache.GetCount(), cRootMotionCache::MAX_ENTRIES);
    // This animation can be measured like the others, so the zero travel comes from the full cache
    // alone. Nothing is pushed out to make room.
    EXPECT_EQ(cache.Get(cRootMotionCache::MAX_ENTRIES + 1, 0), none) << "full";
    EXPECT_EQ(cache.GetCount(), cRootMotionCache::MAX_ENTRIES);
    EXPECT_EQ(cache.Get(50, 0).z, settle) << "the kept pairs still answer";
}

// A survivor sent back to its own spot allows for the travel of the settle that ends its run (state
// 731 of its state graph): 1.5 from the spot it has arrived within 1.0 plus the settle's 0.6.
TEST_F(SurvivorLogic, ASurvivorReturningToItsSpotAllowsForItsSettlesTravel) {
    RootMotionSources sources;
    // The manager is shared by the whole process. The test makes one only if there is none and
    // destroys only the one it made.
    const bool ownManager = cAnimationManager::Instance() == nullptr;
    if (ownManager) {
        ASSERT_NE(cAnimationManager::Create(), nullptr);
    }
    // State 731 with animation file "1", a number the sources answer with the settle. This is the
    // link from the survivor's state to a travel the cache can measure.
    const std::string graph =
        "#cGenericAnimState 1\n#cAnimRef 1\ncGenericAnimState 731 {\n  cAnimRef 0 { File = \"1\" }\n}\n";
    {
        testsupport::cFinalSwitch logging(1);
        ASSERT_TRUE(cAnimationManager::Instance()->LoadStateGraphText(
            graph.c_str(), static_cast<uint32_t>(graph.size()), "sgraph.txt"));
    }
    struct tCase {
        const char* mName;
        bool mSettleKnown;
        bool mWrote;
    };
    const tCase cases[] = {{"without the settle's travel it moves on", false, true},
                           {"with it the survivor has arrived", true, false}};
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mName);
        // Empty sources can measure nothing, so the travel is zero; the reset also drops the pair
        // kept by the other case.
        cRootMotionCache::Instance().Reset(c.mSettleKnown ? sources.mSources : cRootMotionCache::tSources());
        cNPCActor* survivor = Spawn(0);
        ASSERT_NE(survivor, nullptr);
        survivor->mSkeletonKind = 0;  // the kind whose rig the sources have
        cNPCStatusInfo& status = Status(survivor);
        status.mSurvivor.SetActivity(cNPCAISurvivorLogic::ACTIVITY_OWN_SPOT, -10.0f);
        // The survivor spawns at the origin facing +z, so the spot is 1.5 straight ahead, in the
        // direction of the settle's travel.
        status.mOwnSpot = COORD3(0.0f, 0.0f, 1.5f);
        tActorCommand command;
        // Without the travel, 1.5 is beyond the 1.0 allowed and a move is written. With it the
        // limit is 1.0 + 0.6 = 1.6, so the survivor counts as arrived and nothing is written.
        EXPECT_EQ(mLogic->ReturnToSpot(survivor, &command, 1), c.mWrote);
        // The offset is recorded in either case, and is zero when the travel is unknown.
        EXPECT_NEAR(status.mSettleOffset.z, c.mSettleKnown ? renderdata::SETTLE_TRAVEL : 0.0f, 1e-2f);
        Actors().DespawnNPC(survivor, 0);
    }
    if (ownManager) cAnimationManager::Destroy();
}

// Food in a survivor's hands is eaten (its script names what it holds); anything else it holds asks
// for nothing, and a held object does not outrank a greeting.
TEST_F(SurvivorLogic, ASurvivorEatsTheFoodInItsHandsAndNothingElseItHolds) {
    // The items live for the whole test, longer than the props of each case that refer to them.
    cNamed<cFoodItem> food("Apple");
    cNamed<cPortableItem> plank("Plank");
    struct tCase {
        const char* mName;
        const cBaseItem* mItem;
        bool mGreeted;
        int32_t mGoal;
    };
    const tCase cases[] = {{"food is eaten", &food, false, GOAL_SCRIPT},
                           {"a plank asks for nothing", &plank, false, GOAL_IDLE},
                           {"nothing held", nullptr, false, GOAL_IDLE},
                           {"a greeting comes first", &food, true, GOAL_IDLE}};
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mName);
        cNPCActor* survivor = Spawn(0);
        ASSERT_NE(survivor, nullptr);
        cDynamicProp* prop = c.mItem != nullptr ? mWorld.MakeProp("held_thing", c.mItem) : nullptr;
        if (c.mItem != nullptr) {
            ASSERT_NE(prop, nullptr);
        }
        // Called with null as well, which leaves the hand empty for the "nothing held" case.
        survivor->GetStatusInfo().SetHeldObjectByBone(prop, BONE_RIGHT_HAND_PROP);
        survivor->GetStatusInfo().SetAnimRequest(801, nullptr, nullptr, 0, 0, 0, 0, 0, 0);
        // The request must be gone before Execute runs, because a queued animation comes before
        // everything else and would hide the eating.
        survivor->GetStatusInfo().ClearAnimRequest();
        Status(survivor).mGreetingRequest = c.mGreeted;
        gAIFramePhase = 0;
        tActorCommand command;
        EXPECT_TRUE(mLogic->Execute(survivor, &command));
        EXPECT_EQ(command.mType, c.mGoal);
        if (c.mGoal == GOAL_SCRIPT) {
            EXPECT_EQ(command.mScripted.mState, cNPCAISurvivorLogic::STATE_HELD_OBJECT);
            // The script command carries the prop itself, so the script knows which object to use.
            EXPECT_EQ(command.mScripted.mHeldObject, prop);
        }
        // The survivor goes first, so that no actor still holds the prop when it is destroyed.
        Actors().DespawnNPC(survivor, 0);
        if (prop != nullptr) mWorld.Scene().GetAIManager()->GetEnvironmentManager()->DestroyPropByPointer(prop);
    }
}

// A tethered survivor runs back to its type's tether prop once it strays farther than the tether
// distance, or to whoever carries the prop; without the switch, in activity 11, within the distance or
// with no such prop it stays where it is.
TEST_F(SurvivorLogic, ATetheredSurvivorRunsBackToItsTetherPropOrWhoeverCarriesIt) {
    LoadMesh();
    struct tCase {
        const char* mName;
        bool mSwitch;
        int32_t mActivity;
        COORD3 mProp;
        bool mCarried;  // by an actor standing next to the survivor
        bool mNamed;    // a prop of the tether's name exists
        bool mRuns;
    };
    // The survivor starts at (1, 0, 1) with a tether of 6. A prop at x = 11 is 10 away and calls
    // it back; one at x = 5 is 4 away and does not. In the carried case the prop is still 10 away,
    // but the carrier at x = 2 is only 1 away, and that is the distance that counts.
    const tCase cases[] = {
        {"strayed 10 from the prop", true, 0, {11, 0, 1}, false, true, true},
        {"within the distance", true, 0, {5, 0, 1}, false, true, false},
        {"the switch is off", false, 0, {11, 0, 1}, false, true, false},
        {"activity 11 has no tether", true, cNPCAISurvivorLogic::ACTIVITY_NO_TETHER, {11, 0, 1}, false, true, false},
        {"the prop far but its carrier near", true, 0, {11, 0, 1}, true, true, false},
        {"no prop of that name", true, 0, {11, 0, 1}, false, false, false},
    };
    int32_t index = 0;
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mName);
        // A name of its own for each case's prop: a removed prop may linger until the frame's end.
        const std::string name = "tether_post_" + std::to_string(index++);
        cNPCActor* survivor = Spawn(0, cNPCItem::NPC_TYPE_SURVIVOR, COORD3(1, 0, 1));
        cNPCActor* carrier = Spawn(1, cNPCItem::NPC_TYPE_NON_INTERACTIVE, COORD3(2, 0, 1));
        ASSERT_NE(survivor, nullptr);
        ASSERT_NE(carrier, nullptr);
        // The two Spawn calls above added the survivor's item and then the carrier's, so the
        // survivor's is the last but one. Another Spawn in between, or the two in a different
        // order, would make this cast point at the wrong item.
        auto* type = static_cast<cSurvivorItem*>(mCharacters[mCharacters.size() - 2].get());
        type->mTetherSwitch = c.mSwitch;
        type->mTetherPropName.Set(name.c_str());
        type->mTetherDistance = 6.0f;
        Status(survivor).mSurvivor.SetActivity(c.mActivity, -10.0f);
        // In the last case a prop still stands at the far place under a different name, so it is
        // the name and not the absence of props that keeps the survivor still.
        cDynamicProp* post = mWorld.MakeProp(c.mNamed ? name.c_str() : "other_post");
        ASSERT_NE(post, nullptr);
        post->SetPosition(c.mProp);
        // Made for every case but attached only when the prop is carried. The parent link is how
        // the logic gets from the prop to whoever carries it.
        cUtilityObject object(post);
        if (c.mCarried) {
            post->SetExtension(&object);
            object.mParentLink.mParent.SetActor(carrier);
        }
        tActorCommand command;
        // Several frames are needed, because the first only asks for a path. Cases that must not
        // run use up all sixty, so a late start would be caught too. The phase goes round so that
        // the survivor also gets its own frame.
        for (int32_t frame = 0; frame < 60 && command.mType != GOAL_RUN; ++frame) {
            command.Reset();
            gAIFramePhase = frame % AI_FRAME_PHASE_COUNT;
            mLogic->Execute(survivor, &command);
            mWorld.Scene().GetAIManager()->GetPathScheduler()->Update(1.0f / 30.0f);
        }
        // Compared as a yes or no, since a survivor that stays may end on any command other than a
        // run.
        EXPECT_EQ(command.mType == GOAL_RUN, c.mRuns);
        if (c.mRuns) {
            EXPECT_NEAR(command.mRun.mDirection.x, 1.0f, 1e-3f) << "towards the prop";
        }
        Actors().DespawnNPC(survivor, 0);
        Actors().DespawnNPC(carrier, 0);
        // The extension is a local of this loop turn. It is taken off before the prop is
        // destroyed, so the prop does not keep a pointer to an object that is about to go out of
        // scope.
        post->SetExtension(nullptr);
        mWorld.Scene().GetAIManager()->GetEnvironmentManager()->DestroyPropByPointer(post);
    }
}
