// The automated player's mission follower on mission doubles: the sub-goals by objective class and by
// survivor request kind, the transition routes through the guide route table to kind-3 volumes, the
// arrival's one-shot requests, the inventory cycle, the one pending request, and the money in a
// request's name.
#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "library/systemlib/common/hash.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/gameobjectfactory.h"
#include "source/common/ai/environmentmanager/triggervolumeprop.h"
#include "source/common/ai/inventorymanager/inventorymanager.h"
#include "source/common/ai/missionmanager/missionmanager.h"
#include "source/common/ai/npcpartymanager/npcpartymanager.h"
#include "source/common/ai/playerai/playeraiautovardo.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/assets/levelnames.h"
#include "source/common/assets/worldobjects.h"
#include "source/common/core/scene.h"
#include "source/common/core/tests/gametestworld.h"

namespace {

// The levels of the guide route table's examples.
constexpr int32_t EXTERIOR = 29;
constexpr int32_t CROWN_POINT = 39;
constexpr int32_t HERE = 40;  // the safe house
constexpr int32_t PLAZA = 42;

// Answers the follower's questions about missions, party, volumes, inventory and money from plain
// members. The overrides that would change the player or the world only note the name, so a test
// decides itself when an effect has happened.
class cMissionVardo : public AutoVardo {
public:
    using AutoVardo::AutoVardo;
    using AutoVardo::HasTransitionMission;
    using AutoVardo::PickMainMission;

    // Both managers belong to the double and are built without a context of their own, so a test's
    // missions and party stay apart from the game world's.
    cMissionManager mMissions{nullptr};
    cNPCPartyManager mParty{nullptr};
    // The same default as AddObjective uses, so an objective lies in the current level unless a
    // test moves one of the two.
    int32_t mArea = HERE;
    // Not owned: the fixture's mVolumes holds the objects, and these pointers are valid as long as
    // it does.
    std::vector<const cTriggerVolumeProp*> mVolumes;
    std::map<std::string, cGameActor*> mNPCs;
    // Name hash of the item in the hands; a test puts 0 here for empty hands.
    uint32_t mHeld = 0;
    tInventoryInfo mInventory;
    int32_t mMoney = 0;
    std::vector<std::string> mRemoved;
    std::vector<std::string> mApplied;
    // ApplyOutfitNamed does not add to this list. An outfit counts as worn once the test puts it
    // here, which gives the follower a time between putting on and wearing.
    std::vector<std::string> mWorn;
    std::vector<std::string> mLog;

protected:
    void Log(const char* text) override { mLog.emplace_back(text); }
    // The override is const but hands out a manager that can be changed, hence the cast; mMissions
    // itself is not a const object.
    cMissionManager* Missions() const override { return const_cast<cMissionManager*>(&mMissions); }
    const cNPCPartyManager* Party() const override { return &mParty; }
    int32_t CurrentArea() const override { return mArea; }
    int32_t TriggerVolumeCount() const override { return static_cast<int32_t>(mVolumes.size()); }
    const cTriggerVolumeProp* TriggerVolumeAt(int32_t index) const override {
        // An index outside the list gives null, not an out-of-range read.
        return index >= 0 && index < TriggerVolumeCount() ? mVolumes[index] : nullptr;
    }
    cGameActor* FindNPCByName(const cStringName& name) const override {
        auto found = mNPCs.find(name.GetText());
        return found != mNPCs.end() ? found->second : nullptr;
    }
    void RemovePropNamed(cGameActor&, const char* name) override { mRemoved.emplace_back(name); }
    uint32_t HeldItemHash(cGameActor&) const override { return mHeld; }
    tInventoryInfo* InventoryOf(cGameActor&) override { return &mInventory; }
    int32_t PlayerMoney() const override { return mMoney; }
    bool IsWearingOutfitNamed(cGameActor&, const char* outfit) const override {
        for (const std::string& worn : mWorn)
            if (worn == outfit) return true;
        return false;
    }
    void ApplyOutfitNamed(cGameActor&, const char* outfit) override { mApplied.emplace_back(outfit); }
};

// A placed volume of an action kind that leads to a level.
struct tVolume {
    cTriggerVolume mDefinition;
    cTriggerVolumeProp mProp;
    tVolume(int32_t kind, const char* level, const COORD3& at) {
        mDefinition.mActionType = kind;
        mDefinition.mLevel.Set(level);
        // The prop points into its own object, so copying or moving a tVolume would leave the
        // pointer at the old definition. The fixture keeps volumes behind unique_ptr for that
        // reason.
        mProp.mDefinition = &mDefinition;
        mProp.mPosition = at;
    }
};

// Gives every test one running main mission without objectives. A test adds objectives, volumes or
// a pending request, then calls a single stage of the follower: ReadObjective, FollowMission,
// RequestTarget or OnArrived.
class AutoVardoMissionTest : public ::testing::Test {
protected:
    AutoVardoMissionTest() {
        mPlayer = mWorld.ActivePlayer(0);
        mPlayer->SetPosition(COORD3(0.0f, 0.0f, 0.0f));
        // The second player of the world plays the survivor "srv_ada". Its x of 7 differs from the
        // other points used in the tests, so a result of 7 means the survivor.
        mSurvivor = mWorld.ActivePlayer(1);
        mSurvivor->SetPosition(COORD3(7.0f, 0.0f, 3.0f));
        mVardo.mNPCs["srv_ada"] = mSurvivor;
        mVardo.Reset();
        // Must come before the first read, as the follower prefers a followed or named mission and
        // a pending request over the main mission.
        ClearGlobals();
        mMission.mName.Set("M_Test");
        mMission.mState = cMission::STATE_RUNNING;
        mVardo.mMissions.RegisterMission(&mMission);
        mVardo.mMissions.SetMainMission(&mMission);
    }
    // The globals may point at missions and requests that die with the test, so they are cleared
    // before those pointers can dangle.
    ~AutoVardoMissionTest() override { ClearGlobals(); }
    static void ClearGlobals() {
        gAutoVardoTestMission = gAutoVardoFollowedMission = nullptr;
        gAutoVardoPendingSurvivorRequest = nullptr;
        gAutoVardoJoinObjective = nullptr;
        gAutoVardoMoneyTarget = 0;
        gAutoVardoSurvivorName.Set("");
    }
    // The mission keeps the objective's address. Holding each objective through unique_ptr lets
    // the vector grow without moving the objectives themselves.
    cMissionObjective& AddObjective(const char* className, const char* name, int32_t area = HERE) {
        mObjectives.push_back(std::make_unique<cMissionObjective>(className, name));
        cMissionObjective& objective = *mObjectives.back();
        objective.mArea = area;
        // An x of 4 marks the objective's own place in the position checks, unless a test sets
        // another.
        objective.mLocation = COORD3(4.0f, 0.0f, 4.0f);
        mMission.AddObjective(&objective);
        return objective;
    }
    // Keeps ownership here and shows the follower a plain pointer, in the same order, so
    // mVolumes[0] is the first volume in both lists.
    tVolume& AddVolume(int32_t kind, const char* level, const COORD3& at) {
        mVolumes.push_back(std::make_unique<tVolume>(kind, level, at));
        mVardo.mVolumes.push_back(&mVolumes.back()->mProp);
        return *mVolumes.back();
    }
    // Reuses the fixture's one request object. mSatisfied and mCompletions are left as they are; a
    // test that needs them sets them after this call.
    void Pending(int32_t kind, const char* name) {
        mRequest.mHasRequest = true;
        mRequest.mRequest.mKind = kind;
        mRequest.mRequest.mName.Set(name);
        mRequest.mRequest.mDone = false;
        gAutoVardoPendingSurvivorRequest = &mRequest;
    }

    gametest::cGameWorld mWorld;
    cPlayerActor* mPlayer = nullptr;
    cPlayerActor* mSurvivor = nullptr;
    // Built from the scene of mWorld, which must therefore be declared above it.
    cMissionVardo mVardo{&mWorld.Scene(), AutoVardo::LOGIC_ID};
    cMission mMission;
    std::vector<std::unique_ptr<cMissionObjective>> mObjectives;
    std::vector<std::unique_ptr<tVolume>> mVolumes;
    cSurvivorRequestObject mRequest;
};

// ---- Sub-goals ----

TEST_F(AutoVardoMissionTest, EachObjectiveClassGivesItsSubGoalAndTarget) {
    struct tCase {
        const char* mClass;
        int32_t mSubGoal;
        const char* mTargetItem;  // null: the target stays
        const char* mSurvivor;    // null: the name stays
    } cases[] = {
        {"cMissionObjectiveBeAtLocation", 0, nullptr, nullptr},
        {"cMissionObjectiveEvent", 0, nullptr, nullptr},
        {"cMissionObjectiveOnTime", 0, nullptr, nullptr},
        {"cMissionObjectiveSurvivorLives", 0, nullptr, nullptr},
        {"cMissionObjectiveMissionStatus", 0, nullptr, nullptr},
        {"cMissionObjectiveBringNPC", 2, nullptr, "Obj"},
        {"cMissionObjectiveBringItem", 3, "Obj", nullptr},
        {"cMissionObjectiveGiveItemToNPC", 4, nullptr, nullptr},
        {"cMissionObjectiveKillBoss", 5, nullptr, nullptr},
        {"cMissionObjectiveKillZombies", 6, nullptr, nullptr},
        {"cMissionObjectivePP", 6, nullptr, nullptr},
        {"cMissionObjectiveNPCJoin", 7, nullptr, "srv_join"},
        {"cMissionObjectiveItemDestroyed", 9, "Obj", nullptr},
        // A class the follower does not tell apart keeps the sub-goal.
        {"cMissionObjective", 8, nullptr, nullptr},
    };
    for (const tCase& c : cases) {
        // Empties the mission for this row. The earlier objectives stay alive in the fixture's
        // list but are no longer read.
        mMission.mObjectiveCount = 0;
        cMissionObjective& objective = AddObjective(c.mClass, "Obj");
        // The objective's own name and its NPC name differ on purpose. Bringing an NPC takes the
        // own name, "Obj", while joining takes the NPC name, "srv_join", and mixing them up would
        // show.
        objective.mNPCName.Set("srv_join");
        // Sub-goal 8, hash 1 and the name "before" are markers that no row writes, so a value left
        // alone can be told from one that was set.
        mVardo.mMissionSubGoal = 8;
        mVardo.mTargetItemNameHash = 1;
        gAutoVardoSurvivorName.Set("before");
        mVardo.ReadObjective(&mMission, *mPlayer);
        EXPECT_EQ(mVardo.mMissionSubGoal, c.mSubGoal) << c.mClass;
        EXPECT_EQ(mVardo.mTargetItemNameHash, c.mTargetItem ? HashName(c.mTargetItem) : 1u) << c.mClass;
        EXPECT_STREQ(gAutoVardoSurvivorName.GetText(), c.mSurvivor ? c.mSurvivor : "before") << c.mClass;
    }
    // The first open objective counts; done ones are passed over, and with none the sub-goal stays.
    mMission.mObjectiveCount = 0;
    // Done and in first place, so sub-goal 5 would show that it was read by mistake.
    AddObjective("cMissionObjectiveKillBoss", "Boss").mDone = true;
    AddObjective("cMissionObjectiveBringItem", "Crate");
    mVardo.ReadObjective(&mMission, *mPlayer);
    EXPECT_EQ(mVardo.mMissionSubGoal, 3);
    EXPECT_EQ(mVardo.mTargetItemNameHash, HashName("Crate"));
    mMission.mObjectives[1]->mDone = true;
    // A value that reading the crate would overwrite with 3, so 5 afterwards shows that nothing
    // was read.
    mVardo.mMissionSubGoal = 5;
    mVardo.ReadObjective(&mMission, *mPlayer);
    EXPECT_EQ(mVardo.mMissionSubGoal, 5);
}

TEST_F(AutoVardoMissionTest, AMissionStatusObjectiveFollowsTheMissionItNames) {
    cMission other;
    other.mName.Set("M_Other");
    mVardo.mMissions.RegisterMission(&other);
    // For this class the objective's name is the name of a mission, which is looked up among the
    // registered ones.
    AddObjective("cMissionObjectiveMissionStatus", "M_Other");
    mVardo.ReadObjective(&mMission, *mPlayer);
    EXPECT_EQ(gAutoVardoFollowedMission, &other);
}

TEST_F(AutoVardoMissionTest, EachRequestKindGivesItsTargetOrRequest) {
    struct tCase {
        int32_t mKind;
        const char* mName;
        // Rows named "x" show the kinds that do not take the target from the name: kind 5 aims at
        // "Apple" whatever the name says, while kind 2 aims at the item it names.
        const char* mTargetItem;  // null: the target stays
        bool mKept;               // the pending request stays
        bool mTargetNPC;
        bool mActivate;
    } cases[] = {
        {1, "srv_ada", nullptr, true, true, false},
        {2, "Crate", "Crate", true, false, false},
        {4, "Mop", "Mop", true, false, false},
        {5, "x", "Apple", true, false, false},
        {6, "x", "Beer", true, false, false},
        {7, "Lamp", "Lamp", true, false, false},
        {8, "x", "HandGun", true, false, false},
        {9, "x", nullptr, true, false, false},
        {10, "Give250", "OneHundredDollars", true, false, false},
        {11, "outfit_a", nullptr, true, false, true},
        {12, "Pipe", "Pipe", true, false, false},
        {13, "x", "Beer", true, false, false},
        {14, "Cake", "Cake", false, false, false},
        {15, "x", "Quellix", true, false, false},
        {16, "x", nullptr, false, false, false},
        {-1, "x", nullptr, false, false, false},
        // Without a kind the request is dropped and the objective read.
        {0, "x", nullptr, false, false, false},
    };
    // Gives sub-goal 5 if it is read, which tells the row that falls through to the objective from
    // those that act on the request.
    AddObjective("cMissionObjectiveKillBoss", "Boss");
    for (const tCase& c : cases) {
        Pending(c.mKind, c.mName);
        mVardo.mTargetItemNameHash = 1;
        mVardo.mMissionSubGoal = 8;
        // Both flags stay set until something clears them, so each row starts with them down.
        mVardo.mRequestTargetNPC = mVardo.mRequestActivateTarget = false;
        mVardo.ReadObjective(&mMission, *mPlayer);
        EXPECT_EQ(mVardo.mTargetItemNameHash, c.mTargetItem ? HashName(c.mTargetItem) : 1u) << c.mKind;
        EXPECT_EQ(gAutoVardoPendingSurvivorRequest != nullptr, c.mKept) << c.mKind;
        EXPECT_EQ(mVardo.mRequestTargetNPC, c.mTargetNPC) << c.mKind;
        EXPECT_EQ(mVardo.mRequestActivateTarget, c.mActivate) << c.mKind;
        // A request with a kind is acted on instead of the objective, even when that drops it.
        EXPECT_EQ(mVardo.mMissionSubGoal, c.mKind != 0 ? 8 : 5) << c.mKind;
    }
    // Read from the digits in "Give250" by the row of kind 10. The later rows leave the sum alone.
    EXPECT_EQ(gAutoVardoMoneyTarget, 250);
    // Of all the kinds in the table just 14 removes a prop, and it removes the one the request
    // names.
    ASSERT_EQ(mVardo.mRemoved.size(), 1u);
    EXPECT_EQ(mVardo.mRemoved[0], "Cake");
}

TEST_F(AutoVardoMissionTest, ASatisfiedOrDoneRequestIsDroppedForTheObjective) {
    AddObjective("cMissionObjectiveKillZombies", "Zone");
    Pending(2, "Crate");
    // A satisfied request is completed once and dropped, and the same call goes on to the
    // objective, so the sub-goal is already 6 when it returns.
    mRequest.mSatisfied = true;
    mVardo.ReadObjective(&mMission, *mPlayer);
    EXPECT_EQ(mRequest.mCompletions, 1);
    EXPECT_EQ(gAutoVardoPendingSurvivorRequest, nullptr);
    EXPECT_EQ(mVardo.mMissionSubGoal, 6);
    // A survivor that asks for nothing now is dropped as well.
    Pending(2, "Crate");
    mRequest.mHasRequest = false;
    mVardo.ReadObjective(&mMission, *mPlayer);
    EXPECT_EQ(gAutoVardoPendingSurvivorRequest, nullptr);
}

TEST_F(AutoVardoMissionTest, TheMoneyInARequestsNameIsItsDigitsHeldAtTheLargestInt32) {
    // Digits are taken from the first run only: "a1b2" gives 1, and the sign in "-7" is passed
    // over like a letter. 2147483648 is one more than an int32_t holds and gives the largest value
    // instead of wrapping.
    struct tCase {
        const char* mName;
        bool mFound;
        int32_t mValue;
    } cases[] = {{"Give500Dollars", true, 500},
                 {"0042", true, 42},
                 {"-7", true, 7},
                 {"a1b2", true, 1},
                 {"99999999999999", true, INT32_MAX},
                 {"2147483647", true, INT32_MAX},
                 {"2147483648", true, INT32_MAX},
                 {"OneHundredDollars", false, -5},
                 {"", false, -5},
                 {"\xd9\xa5", false, -5}};  // an Arabic-Indic five is no digit here
    for (const tCase& c : cases) {
        // A negative start can't come from parsing, so -5 afterwards shows that the output is left
        // untouched when no digit is found.
        int32_t value = -5;
        EXPECT_EQ(ParseRequestMoney(c.mName, &value), c.mFound) << c.mName;
        EXPECT_EQ(value, c.mValue) << c.mName;
    }
    // A null name is answered before the null output could be written.
    EXPECT_FALSE(ParseRequestMoney(nullptr, nullptr));
    // A money request without a number is dropped with a log line, asking nothing of the player;
    // the next frame reads the objective.
    AddObjective("cMissionObjectiveKillBoss", "Boss");
    // An earlier sum, which must survive a request that names none.
    gAutoVardoMoneyTarget = 9;
    Pending(10, "OneHundredDollars");
    mVardo.mTargetItemNameHash = 1;
    mVardo.ReadObjective(&mMission, *mPlayer);
    EXPECT_EQ(gAutoVardoPendingSurvivorRequest, nullptr);
    EXPECT_EQ(gAutoVardoMoneyTarget, 9);
    EXPECT_EQ(mVardo.mTargetItemNameHash, 1u);
    // The call above dropped the request but did not go on to the objective, so it takes this
    // second read to reach sub-goal 5. That read logs nothing, hence the single line expected
    // below.
    mVardo.ReadObjective(&mMission, *mPlayer);
    EXPECT_EQ(mVardo.mMissionSubGoal, 5);
    ASSERT_EQ(mVardo.mLog.size(), 1u);
    EXPECT_NE(mVardo.mLog[0].find("AutoVardo: the money request \"OneHundredDollars\" names no sum"),
              std::string::npos);
}

TEST_F(AutoVardoMissionTest, ADialogueRequestFollowsItsMissionAndTakesItsJoinObjective) {
    cMission dialogueMission;
    dialogueMission.mName.Set("M_Dialogue");
    dialogueMission.mState = cMission::STATE_RUNNING;
    mVardo.mMissions.RegisterMission(&dialogueMission);
    cMissionObjective join("cMissionObjectiveNPCJoin", "srv_bo");
    join.mNPCName.Set("srv_bo");
    dialogueMission.AddObjective(&join);
    cMissionDialogue first;
    // A dialogue is found either by one of its name hashes, here in a slot other than the first,
    // or by the NPC it spawns, as with the second one. The answer is the mission that owns it.
    first.mNameHashes[2] = HashName("srv_cy");
    first.mOwner = &mMission;
    cMissionDialogue second;
    second.mSpawnedNPC.Set("srv_bo");
    second.mOwner = &dialogueMission;
    mVardo.mMissions.RegisterDialogue(&first);
    mVardo.mMissions.RegisterDialogue(&second);
    EXPECT_EQ(mVardo.FindDialogueMission(cStringName("srv_cy")), &mMission);
    EXPECT_EQ(mVardo.FindDialogueMission(cStringName("srv_bo")), &dialogueMission);
    EXPECT_EQ(mVardo.FindDialogueMission(cStringName("nobody")), nullptr);
    EXPECT_EQ(mVardo.FindJoinObjective(cStringName("srv_bo")), &join);

    // Read while following another mission, the request only switches the mission followed.
    Pending(3, "srv_bo");
    // The request is used up although the join objective is not taken yet. Reading it while on the
    // dialogue's own mission is what brings the objective into use.
    mVardo.ReadObjective(&mMission, *mPlayer);
    EXPECT_EQ(gAutoVardoFollowedMission, &dialogueMission);
    EXPECT_EQ(gAutoVardoJoinObjective, nullptr);
    EXPECT_EQ(gAutoVardoPendingSurvivorRequest, nullptr);
    // Read on the dialogue's own mission, the join objective comes into use, and is read next.
    Pending(3, "srv_bo");
    mVardo.ReadObjective(&dialogueMission, *mPlayer);
    EXPECT_EQ(gAutoVardoJoinObjective, &join);
    // No request is pending any more, so this read takes the join objective and sets both the
    // sub-goal and the survivor's name from it.
    mVardo.ReadObjective(&dialogueMission, *mPlayer);
    EXPECT_EQ(mVardo.mMissionSubGoal, 7);
    EXPECT_STREQ(gAutoVardoSurvivorName.GetText(), "srv_bo");
    // A done join objective is dropped.
    join.mDone = true;
    // Dropped even while another mission is being read, so a finished join can't steer the
    // follower again.
    mVardo.ReadObjective(&mMission, *mPlayer);
    EXPECT_EQ(gAutoVardoJoinObjective, nullptr);
}

// ---- Transitions ----

TEST_F(AutoVardoMissionTest, TheGuideRouteTableFindsStretchesForwardsOrReversed) {
    const cGuideRoute& routes = mVardo.mMissions.GetGuideRoute();
    EXPECT_EQ(routes.GetRouteCount(), 29);
    struct tCase {
        int32_t mFrom, mTo;
        std::vector<int32_t> mLevels;
    } cases[] = {
        {HERE, PLAZA, {40, 39, 1, 2, 42}},   // the first route holding both, cut to the stretch
        {PLAZA, CROWN_POINT, {42, 29, 39}},  // only the other way round: reversed
        {HERE, EXTERIOR, {40, 39, 29}},
        {HERE, HERE, {}},
        {32, EXTERIOR, {}},
        {83, EXTERIOR, {}},
        {HERE, 83, {}},
        {-1, 500, {}},
    };
    for (const tCase& c : cases) {
        // The route comes back by value with a fixed array, of which only the first mCount levels
        // are filled. It is empty for equal ends, for levels that no route joins and for numbers
        // outside the table.
        const cGuideRoute::tRoute route = routes.FindRoute(c.mFrom, c.mTo);
        EXPECT_EQ(std::vector<int32_t>(route.mLevels, route.mLevels + route.mCount), c.mLevels)
            << c.mFrom << " to " << c.mTo;
    }
}

TEST_F(AutoVardoMissionTest, TransitionRoutesLeadToTheVolumeOfTheNextArea) {
    // Leads to the same level as the next volume but stands at x 1, so a result of 1 would show
    // that the kind was not checked.
    AddVolume(4, "CROWN_POINT", COORD3(1.0f, 0.0f, 0.0f));  // not a transition
    AddVolume(3, "CROWN_POINT", COORD3(2.0f, 0.0f, 0.0f));
    AddVolume(3, "GLIMMER_EXTERIOR", COORD3(3.0f, 0.0f, 0.0f));
    AddVolume(3, "ROOFTOP_SAFEHOUSE", COORD3(5.0f, 0.0f, 0.0f));
    struct tCase {
        int32_t mCurrent, mArea;
        float mX;  // 0: no volume
    } cases[] = {
        {HERE, PLAZA, 2.0f},         // forward: next is Crown Point
        {PLAZA, CROWN_POINT, 3.0f},  // reversed: next is the exterior
        {HERE, 36, 5.0f},            // a stretch of a longer route
        {PLAZA, PLAZA, 3.0f},        // a route of no step: the exterior's instead
        {PLAZA, 12, 3.0f},           // no route at all: the exterior's
        {2, 34, 0.0f},               // next is the plaza, which no volume leads to
        {32, PLAZA, 0.0f},           // no route here, nor to the exterior
        {PLAZA, 83, 0.0f},           // none: no route, and no way to the exterior either
        {PLAZA, 200, 0.0f},          // outside the table
        {PLAZA, -4, 0.0f},
    };
    for (const tCase& c : cases) {
        mVardo.mArea = c.mCurrent;
        // Set beforehand, so a null afterwards proves that a failed search clears the earlier
        // choice and does not merely leave it.
        mVardo.mChosenVolume = &mVolumes[0]->mProp;
        const COORD3 at = mVardo.FindTransitionVolume(c.mArea);
        // The x names the volume that was found. Without one the result is the zero vector, which
        // no volume here stands at.
        EXPECT_EQ(at.x, c.mX) << c.mCurrent << " to " << c.mArea;
        EXPECT_EQ(mVardo.mChosenVolume != nullptr, c.mX != 0.0f) << c.mCurrent << " to " << c.mArea;
    }
}

TEST_F(AutoVardoMissionTest, AnObjectiveElsewhereSendsThePlayerToTheTransitionVolume) {
    AddVolume(3, "CROWN_POINT", COORD3(6.0f, 0.0f, 1.0f));  // the exterior lies beyond Crown Point
    AddObjective("cMissionObjectiveBringItem", "Crate", EXTERIOR);
    // The route from the safe house to the exterior is 40, 39, 29. The next level is 39, Crown
    // Point, so the volume at x 6 is the destination.
    const COORD3 at = mVardo.FollowMission(*mPlayer);
    EXPECT_EQ(at.x, 6.0f);
    // Reading the objective alone would give sub-goal 3 for the item; the transition replaces it
    // because the objective lies in another level.
    EXPECT_EQ(mVardo.mMissionSubGoal, AutoVardo::SUB_GOAL_LEVEL_TRANSITION);
    EXPECT_EQ(mVardo.mChosenVolume, &mVolumes[0]->mProp);
    // Arriving there activates the trigger and ends the sub-goal.
    mVardo.OnArrived(*mPlayer);
    EXPECT_TRUE(mVardo.mRequestActivateTrigger);
    EXPECT_EQ(mVardo.mMissionSubGoal, 0);
    // A mission without an open objective has area 83: no route, no destination.
    mMission.mObjectives[0]->mDone = true;
    // With the only objective done, the volume chosen before must be dropped too, or the player
    // would keep walking to it.
    EXPECT_EQ(mVardo.FollowMission(*mPlayer).x, 0.0f);
    EXPECT_EQ(mVardo.mChosenVolume, nullptr);
}

TEST_F(AutoVardoMissionTest, TheMissionIsTheFollowedOneWhileItRunsThenTheNamedThenTheMain) {
    // Each mission's objective has its own x: the main one 1, the followed one 2, its follow-up 3
    // and the named one 5. The x returned therefore tells which mission was chosen.
    AddObjective("cMissionObjectiveBeAtLocation", "Here").mLocation = COORD3(1.0f, 0.0f, 1.0f);
    cMission followed, next, named;
    cMissionObjective a("cMissionObjectiveBeAtLocation", "A"), b("cMissionObjectiveBeAtLocation", "B"),
        n("cMissionObjectiveBeAtLocation", "N");
    // All in the current level, so the point returned is the objective's own and not that of a
    // transition volume.
    a.mArea = b.mArea = n.mArea = HERE;
    a.mLocation = COORD3(2.0f, 0.0f, 0.0f);
    b.mLocation = COORD3(3.0f, 0.0f, 0.0f);
    n.mLocation = COORD3(5.0f, 0.0f, 0.0f);
    followed.AddObjective(&a);
    next.AddObjective(&b);
    named.AddObjective(&n);
    for (cMission* m : {&followed, &next, &named}) mVardo.mMissions.RegisterMission(m);
    followed.mState = cMission::STATE_RUNNING;
    gAutoVardoFollowedMission = &followed;
    EXPECT_EQ(mVardo.FollowMission(*mPlayer).x, 2.0f);
    // A waiting followed mission gives way to its second follow-up when it has no first.
    followed.mState = cMission::STATE_WAITING;
    // The first follow-up is left empty, so the second must be looked at.
    followed.mFollowUps[1] = &next;
    next.mState = cMission::STATE_RUNNING;
    EXPECT_EQ(mVardo.FollowMission(*mPlayer).x, 3.0f);
    EXPECT_EQ(gAutoVardoFollowedMission, &next);
    // An over one with a pending owner step is still followed; without it, it is dropped.
    next.mState = cMission::STATE_SUCCEEDED;
    next.mOwnerStepPending = true;
    EXPECT_EQ(mVardo.FollowMission(*mPlayer).x, 3.0f);
    // With the owner step gone the finished mission loses its hold, and the choice falls to the
    // named mission and then to the main one.
    next.mOwnerStepPending = false;
    gAutoVardoTestMission = &named;
    named.mState = cMission::STATE_WAITING;
    EXPECT_EQ(mVardo.FollowMission(*mPlayer).x, 1.0f);  // the named one waits: the main one
    EXPECT_EQ(gAutoVardoFollowedMission, nullptr);
    named.mState = cMission::STATE_RUNNING;
    EXPECT_EQ(mVardo.FollowMission(*mPlayer).x, 5.0f);
    // A mission the manager no longer keeps is never read.
    mVardo.mMissions.ClearMissions();
    EXPECT_EQ(mVardo.FollowMission(*mPlayer).x, 0.0f);
}

// ---- Requests and arrival ----

TEST_F(AutoVardoMissionTest, AnItemToFetchIsSoughtWhereItLiesElseThroughAnotherVolume) {
    AddObjective("cMissionObjectiveGiveItemToNPC", "Give");
    // Set directly, because an objective of this class leaves the target item as it is.
    mVardo.mTargetItemNameHash = HashName("Crate");
    AddVolume(3, "SAFEHOUSE", COORD3(1.0f, 0.0f, 0.0f));  // the nearest
    AddVolume(3, "SAFEHOUSE", COORD3(9.0f, 0.0f, 0.0f));
    // The item is not in the level, so the search leads out of it. The nearest volume, at x 1, is
    // passed over for the one at 9.
    EXPECT_EQ(mVardo.FollowMission(*mPlayer).x, 9.0f);
    EXPECT_EQ(mVardo.mMissionSubGoal, AutoVardo::SUB_GOAL_LEVEL_TRANSITION);
    EXPECT_EQ(mVardo.mMissionLocationB.x, 9.0f);
    // The item itself lies in the level: it is the point.
    cDynamicProp* crate = mWorld.MakeProp("Crate");
    ASSERT_NE(crate, nullptr);
    crate->SetPosition(COORD3(-3.0f, 0.0f, 2.0f));
    // Forgets the volume picked above, so the item's own place has to come from a new search.
    mVardo.mMissionLocationB = COORD3(0.0f, 0.0f, 0.0f);
    mVardo.mMissionSubGoal = AutoVardo::SUB_GOAL_GIVE_ITEM;
    // With the crate in the level, its place at x -3 wins over both volumes and is remembered as
    // location A.
    EXPECT_EQ(mVardo.RequestTarget(*mPlayer).x, -3.0f);
    EXPECT_EQ(mVardo.mMissionLocationA.x, -3.0f);
    // Once carried, the mission locations are forgotten and the objective's place stands.
    mVardo.mInventory.mSlots[2].mItem = tPropHandle::Of(crate);
    mVardo.mMissionSubGoal = AutoVardo::SUB_GOAL_GIVE_ITEM;
    // The point is the objective's place at x 4, where the item is to be given, and both
    // remembered locations are zeroed.
    EXPECT_EQ(mVardo.FollowMission(*mPlayer).x, 4.0f);
    EXPECT_EQ(mVardo.mMissionLocationA.x, 0.0f);
    EXPECT_EQ(mVardo.mMissionLocationB.x, 0.0f);
}

TEST_F(AutoVardoMissionTest, ASurvivorToBringOrWaitingElsewhereGivesItsPoint) {
    AddObjective("cMissionObjectiveBringNPC", "srv_ada");
    // The objective's name, "srv_ada", is looked up among the NPCs. The survivor's position, x 7,
    // is used rather than the objective's own place at 4.
    EXPECT_EQ(mVardo.FollowMission(*mPlayer).x, 7.0f);
    EXPECT_EQ(mVardo.mMissionSubGoal, AutoVardo::SUB_GOAL_BRING_SURVIVOR);
    // A party survivor left in another area: the way back there wins over the objective.
    mMission.mObjectives[0]->mType = HashName("cMissionObjectiveBeAtLocation");
    AddVolume(3, "CROWN_POINT", COORD3(8.0f, 0.0f, 0.0f));
    // The plaza is reached from the safe house through Crown Point, so the volume at x 8 is the
    // way to the survivor left behind, ahead of the objective in this level.
    mVardo.mParty.SetMemberLevel(3, PLAZA);
    EXPECT_EQ(mVardo.FollowMission(*mPlayer).x, 8.0f);
    EXPECT_EQ(mVardo.mMissionSubGoal, AutoVardo::SUB_GOAL_LEVEL_TRANSITION);
    // Kind 1 and 9 requests point at the survivor; kind 11 puts the outfit on until it is worn.
    mVardo.mParty.SetMemberLevel(3, cNPCPartyManager::NO_LEVEL);
    gAutoVardoSurvivorName.Set("srv_ada");
    for (int32_t kind : {1, 9}) {
        Pending(kind, "srv_ada");
        EXPECT_EQ(mVardo.RequestTarget(*mPlayer).x, 7.0f) << kind;
    }
    Pending(11, "outfit_a");
    // The outfit is put on but not yet worn, so the request stays for a later call to settle.
    mVardo.RequestTarget(*mPlayer);
    ASSERT_EQ(mVardo.mApplied.size(), 1u);
    EXPECT_EQ(mVardo.mApplied[0], "outfit_a");
    EXPECT_NE(gAutoVardoPendingSurvivorRequest, nullptr);
    mVardo.mWorn.push_back("outfit_a");
    // Now that it is worn the request is dropped, and the outfit is not put on a second time.
    mVardo.RequestTarget(*mPlayer);
    EXPECT_EQ(gAutoVardoPendingSurvivorRequest, nullptr);
    EXPECT_EQ(mVardo.mApplied.size(), 1u);
}

TEST_F(AutoVardoMissionTest, ArrivalSetsTheRequestOfTheSubGoal) {
    struct tCase {
        int32_t mSubGoal;
        bool mHeld;     // the held prop is the target item
        bool mInParty;  // the survivor is already in the party
        const char* mRequest;
    } cases[] = {
        {1, false, false, "trigger"},
        {2, false, false, "join"},
        {7, false, false, "join"},
        {3, false, false, "pickup"},
        {3, true, false, ""},
        {4, true, false, "linked"},
        {4, false, false, "pickup"},
        {9, false, false, "destroy"},
        {0, false, false, ""},
        {5, false, false, ""},
        {6, false, false, ""},
        // Last: the survivor joins the party and stays in it.
        {2, false, true, ""},
        {7, false, true, ""},
    };
    gAutoVardoSurvivorName.Set("srv_ada");
    for (const tCase& c : cases) {
        // Clears the one-shot requests of the row before; the flags would otherwise add up from
        // row to row.
        mVardo.Reset();
        gAutoVardoSurvivorName.Set("srv_ada");
        // The party belongs to the double and is not emptied between rows.
        if (c.mInParty) mVardo.mParty.AddMember(mSurvivor);
        mVardo.mMissionSubGoal = c.mSubGoal;
        mVardo.mTargetItemNameHash = HashName("Crate");
        // A row without the target still holds something, a mop, so the check has to compare the
        // item and not merely see a full hand.
        mVardo.mHeld = c.mHeld ? HashName("Crate") : HashName("Mop");
        mVardo.OnArrived(*mPlayer);
        // All five flags are joined into one text, so a request raised in addition to the expected
        // one fails the row too.
        std::string set;
        if (mVardo.mRequestActivateTrigger) set += "trigger";
        if (mVardo.mRequestJoiningSurvivor) set += "join";
        if (mVardo.mRequestPickUp) set += "pickup";
        if (mVardo.mRequestLinkedActor) set += "linked";
        if (mVardo.mRequestDestroyItem) set += "destroy";
        EXPECT_EQ(set, c.mRequest) << c.mSubGoal << " held " << c.mHeld;
        EXPECT_EQ(mVardo.mMissionSubGoal, 0) << c.mSubGoal;
        // Without a pending survivor request arrival leaves the inventory alone, even when the
        // wrong item is in the hands.
        EXPECT_EQ(mVardo.mInventory.mCycleRequest, tInventoryInfo::CYCLE_NONE) << c.mSubGoal;
    }
}

TEST_F(AutoVardoMissionTest, ArrivalWithARequestHandsOverCyclesToTheItemOrFetchesIt) {
    cDynamicProp* crate = mWorld.MakeProp("Crate");
    ASSERT_NE(crate, nullptr);
    // For an item, the rows go from held, which hands it over, to carried, which cycles, to
    // neither, which picks up. A sub-goal of 1 still activates its trigger alongside. For money,
    // 300 just meets the sum and 299 does not.
    struct tCase {
        int32_t mKind;
        int32_t mSubGoal;
        bool mHeld;
        bool mCarried;
        int32_t mMoney;
        const char* mRequest;
        bool mKept;
        int32_t mCycle;
    } cases[] = {
        {2, 3, true, false, 0, "join", true, tInventoryInfo::CYCLE_NONE},
        // The item in the inventory but not in the hands: cycle left to bring it there.
        {2, 3, false, true, 0, "", true, tInventoryInfo::CYCLE_LEFT},
        {2, 1, false, false, 0, "pickuptrigger", true, tInventoryInfo::CYCLE_NONE},
        {10, 3, false, false, 300, "join", true, tInventoryInfo::CYCLE_NONE},
        {10, 1, false, false, 299, "trigger", true, tInventoryInfo::CYCLE_NONE},
        {1, 1, false, false, 0, "trigger", false, tInventoryInfo::CYCLE_NONE},
        {3, 3, false, false, 0, "", false, tInventoryInfo::CYCLE_NONE},
        {9, 3, false, false, 0, "", false, tInventoryInfo::CYCLE_NONE},
        {11, 3, false, false, 0, "", false, tInventoryInfo::CYCLE_NONE},
        {13, 3, false, false, 0, "", false, tInventoryInfo::CYCLE_NONE},
    };
    for (const tCase& c : cases) {
        mVardo.Reset();
        Pending(c.mKind, "Crate");
        // Set for every row, though only the two rows of kind 10 depend on it.
        gAutoVardoMoneyTarget = 300;
        mVardo.mMoney = c.mMoney;
        mVardo.mMissionSubGoal = c.mSubGoal;
        mVardo.mTargetItemNameHash = HashName("Crate");
        mVardo.mHeld = c.mHeld ? HashName("Crate") : 0;
        // A fresh inventory removes the crate and the cycle request that an earlier row may have
        // left.
        mVardo.mInventory = tInventoryInfo{};
        if (c.mCarried) mVardo.mInventory.mSlots[5].mItem = tPropHandle::Of(crate);
        mVardo.OnArrived(*mPlayer);
        std::string set;
        // The order of these checks fixes the order of the words, so a pick-up together with a
        // trigger reads "pickuptrigger".
        if (mVardo.mRequestPickUp) set += "pickup";
        if (mVardo.mRequestJoiningSurvivor) set += "join";
        if (mVardo.mRequestActivateTrigger) set += "trigger";
        EXPECT_EQ(set, c.mRequest) << c.mKind;
        EXPECT_EQ(gAutoVardoPendingSurvivorRequest != nullptr, c.mKept) << c.mKind;
        EXPECT_EQ(mVardo.mInventory.mCycleRequest, c.mCycle) << c.mKind;
    }
}

TEST_F(AutoVardoMissionTest, OnlyTheSurvivorTalkedToLastIsFollowed) {
    AddObjective("cMissionObjectiveKillBoss", "Boss");
    // The two kinds have different fixed targets, kind 5 an apple and kind 15 "Quellix", so the
    // target hash tells which request was read.
    cSurvivorRequestObject first, last;
    first.mRequest.mKind = 5;
    last.mRequest.mKind = 15;
    gAutoVardoPendingSurvivorRequest = &first;
    gAutoVardoPendingSurvivorRequest = &last;  // talking to the second replaces the first
    mVardo.ReadObjective(&mMission, *mPlayer);
    EXPECT_EQ(mVardo.mTargetItemNameHash, HashName("Quellix"));
    // Replacing a pending request is not completing it, so neither survivor's count moves.
    EXPECT_EQ(first.mCompletions + last.mCompletions, 0);
}

TEST_F(AutoVardoMissionTest, TheMainMissionIsTheFirstActiveStoryMissionAndAsksForTransitions) {
    // Takes away the fixture's own main mission, leaving the follower with none to find.
    mVardo.mMissions.ClearMissions();
    EXPECT_FALSE(mVardo.HasTransitionMission());
    cMission side, story, flagged;
    // Kind 3 without the flag does not make a main mission. Kind 14 does, and so does any kind
    // that carries mMainMissionFlag, which is why the flagged one below also has kind 3.
    side.mKind = 3;
    story.mKind = 14;
    flagged.mKind = 3;
    flagged.mMainMissionFlag = true;
    for (cMission* m : {&side, &flagged, &story}) {
        m->mActive = true;
        mVardo.mMissions.RegisterMission(m);
    }
    // Registered ahead of the story mission but not active, so the pick has to pass over it.
    flagged.mActive = false;
    mVardo.PickMainMission();
    EXPECT_EQ(mVardo.mMissions.GetMainMission(), &story);
    // Once there is one it stays.
    flagged.mActive = true;
    mVardo.PickMainMission();
    EXPECT_EQ(mVardo.mMissions.GetMainMission(), &story);
    EXPECT_TRUE(mVardo.HasTransitionMission());
    mVardo.mMissions.ClearMissions();
    // Registered before the story mission; with both active and no main mission set, the order of
    // registration decides.
    mVardo.mMissions.RegisterMission(&flagged);
    mVardo.mMissions.RegisterMission(&story);
    mVardo.PickMainMission();
    EXPECT_EQ(mVardo.mMissions.GetMainMission(), &flagged);
    // The interpreter's mission asks for transitions while the manager keeps it.
    mVardo.mMissions.ClearMissions();
    mVardo.mMissions.RegisterMission(&side);
    // No main mission is set here, so the answer rests on this mission alone, and its kind 3 does
    // not matter.
    gAutoVardoTestMission = &side;
    EXPECT_TRUE(mVardo.HasTransitionMission());
    // The story mission is active but no longer registered, so it does not count.
    gAutoVardoTestMission = &story;
    EXPECT_FALSE(mVardo.HasTransitionMission());
}

// Standing in the chosen transition volume counts as arriving there, however far its point: the walk
// ends with the trigger's activation once a mission asks for the transition.
TEST_F(AutoVardoMissionTest, StandingInTheChosenVolumeArrivesAndActivatesIt) {
    // Creates the factory only when there is none and remembers that, so the end of the test
    // destroys its own and leaves one that others use alone.
    const bool ownFactory = cGameObjectFactory::Instance() == nullptr;
    if (ownFactory) cGameObjectFactory::CreateInstance();
    cEnvironmentManager& environment = *mWorld.Scene().GetAIManager()->GetEnvironmentManager();
    cTriggerVolume exit;
    exit.mActionType = AutoVardo::TRANSITION_VOLUME_KIND;
    exit.mLevel.Set("CROWN_POINT");
    // Registered with the world's own environment manager, not the double's list, because the
    // player's status names the volume by its index there.
    const int32_t index = environment.RegisterTriggerVolume(&exit, COORD3(30.0f, 0.0f, 0.0f), nullptr);
    ASSERT_GE(index, 0);
    mVardo.mMode = AutoVardo::MODE_MISSION_MASTER;
    mVardo.mMissionSubGoal = AutoVardo::SUB_GOAL_LEVEL_TRANSITION;
    mVardo.mChosenVolume = environment.GetTriggerVolume(index);
    // Thirty units from the player at the origin, so being near the point can't be what ends the
    // walk.
    mVardo.mDestination = COORD3(30.0f, 0.0f, 0.0f);
    tActorCommand command;
    command.Reset();
    // Outside it, the player walks on.
    mVardo.GoToPoint(*mPlayer, command, false);
    EXPECT_FALSE(mVardo.mRequestActivateTrigger);
    // The player has not moved; the status index alone now says that it stands inside the chosen
    // volume.
    mPlayer->GetStatusInfo().mTriggerVolume = index;
    command.Reset();
    // The arrival is handled within this call: it returns true, raises the trigger request and
    // ends the sub-goal.
    EXPECT_TRUE(mVardo.GoToPoint(*mPlayer, command, false));
    EXPECT_TRUE(mVardo.mRequestActivateTrigger);
    EXPECT_EQ(mVardo.mMissionSubGoal, AutoVardo::SUB_GOAL_IDLE);
    // The volume's definition is a local of this test, so neither the player's status nor the
    // follower may go on referring to it.
    mPlayer->GetStatusInfo().mTriggerVolume = -1;
    mVardo.mChosenVolume = nullptr;
    if (ownFactory) cGameObjectFactory::DestroyInstance();
}

}  // namespace
