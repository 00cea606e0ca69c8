// The automated player on a fake world: its ranges and labels, the target and destination choice, the
// decision order of a frame, walking with arrival, vaults and the stuck recovery on scripted paths,
// the not-moving watch, driving, the update's timers, the stuck report through the telemetry poster,
// and a bounded soak over the game's own path scheduler.
#include "source/common/ai/playerai/playeraiautovardo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "library/renderlib/common/animdecompressionbuffer.h"
#include "library/renderlib/common/model.h"
#include "library/renderlib/common/renderobject.h"
#include "library/systemlib/common/stringname.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/triggervolumeprop.h"
#include "source/common/ai/pathfinding/dynamicobstacleavoidance.h"
#include "source/common/ai/environmentmanager/vehicle.h"
#include "source/common/ai/missionmanager/mission.h"
#include "source/common/ai/npcai/rootmotioncache.h"
#include "source/common/ai/playerai/playerai.h"
#include "source/common/ai/tests/lonezombie.h"
#include "source/common/assets/assetfactoryobjects/item/vehicleitems.h"
#include "source/common/assets/assetmanagers/zombieassetphysicsmanager.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/core/actormanager.h"
#include "source/common/core/scene.h"
#include "source/common/core/telemetrymanager.h"
#include "source/common/core/tests/gametestworld.h"
#include "source/common/core/vehicleinputtable.h"
#include "tools/renderdata/renderdata.h"

namespace {

// One ask as RequestPath received it. The fake appends them in call order, so back() is the latest
// ask and an empty list proves that no walk was tried.
struct tRecordedPath {
    AutoVardo::tPathRequest mRequest;
};

// The automated player with the world in the test's hands.
class cTestAutoVardo : public AutoVardo {
public:
    using AutoVardo::AutoVardo;
    using AutoVardo::Execute;

    // Seconds of the clock that Now() answers. It moves only when a test or Frame adds to it, so
    // elapsed time is exact and independent of the machine's speed.
    float mNow = 100.0f;
    bool mSilenced = false;
    cGameActor* mLocal = nullptr;
    // While this is false, FindSpawnPoint fails and leaves its three outputs unwritten, which is
    // the case where a recovery has no place to go back to.
    bool mHasSpawn = false;
    COORD3 mSpawn{5.0f, 0.0f, 5.0f};
    // Yaw and pitch are in degrees, while SetSpawnCamera receives radians: the standing-still test
    // expects 90 to arrive as 90 * pi / 180 + pi and a pitch of 10 to arrive negated.
    float mSpawnYaw = 90.0f;
    float mSpawnPitch = 10.0f;
    std::vector<std::pair<float, float>> mCameras;
    std::vector<COORD3> mPlacements;
    std::vector<float> mPlacementHeadings;
    float mMaxHealth = 150.0f;
    std::vector<COORD3> mClears;
    // One answer for every line of sight, whatever its two ends are.
    bool mLineClear = true;
    // True records a stuck report and ends it there; false hands it to the real ReportStuck, so
    // that the telemetry manager's poster can be watched.
    bool mTelemetry = true;
    std::vector<std::pair<COORD3, COORD3>> mStuckReports;
    // Only the days of each clock advance are kept; the other three arguments are dropped.
    std::vector<int32_t> mClockAdvances;
    // Each draw from RandStream0 returns this same number, which makes the explorer's turn
    // predictable.
    uint32_t mRand = 0;
    // Scripted paths: once ready, a request gives a plan whose current point is the script's.
    bool mPathReady = true;
    // Set by the first request made while mPathReady holds. Nothing in the fake clears it, so from
    // then on each scripted frame finds a plan.
    bool mHasPlan = false;
    bool mStale = false;
    COORD3 mPlanPoint{0.0f, 0.0f, 0.0f};
    // While true, each request overwrites mPlanPoint with its own goal. A test that wants a point
    // of its own has to clear this first, or the next request replaces the point.
    bool mPlanPointIsGoal = true;
    std::vector<tRecordedPath> mRequests;
    float mPlayerSize = 1.0f;
    float mVolumeRadius = 3.0f;
    // Steer, axis, throttle and brake as last written. They start at 9, a value no driving test
    // expects, so an expected 0 proves that the input was really written and not merely left
    // alone.
    float mInputs[4] = {9.0f, 9.0f, 9.0f, 9.0f};
    int32_t mInputPlayer = -1;
    std::vector<int32_t> mAVEvents;
    bool mNetwork = false;
    bool mPaused = false;
    std::vector<std::string> mLines;
    // The real path scheduler instead of the script.
    bool mUseScheduler = false;
    bool mOnlineCoop = false;

    // Opens the inherited candidate table so that tests can fill it by hand.
    cNearbyTargetTable& Table() { return mNearbyTargets; }

protected:
    float Now() const override { return mNow; }
    bool IsLoggingSilenced() const override { return mSilenced; }
    void Log(const char*) override {}
    cGameActor* LocalPlayer() const override { return mLocal; }
    // Does nothing on purpose: the records a test inserted have to survive the frame, and a
    // refresh from the scene would put the table out of the test's hands.
    void RefreshNearbyTargets(cGameActor&) override {}
    void SetClockPaused(bool paused) override { mPaused = paused; }
    void AdvanceClock(int32_t days, int32_t, int32_t, int32_t) override { mClockAdvances.push_back(days); }
    bool IsNetworkGameConnected() const override { return mNetwork; }
    bool IsOnlineCoopGame() const override { return mOnlineCoop; }
    void DispatchAVEvent(int32_t kind) override { mAVEvents.push_back(kind); }
    bool FindSpawnPoint(COORD3& position, float& yaw, float& pitch) const override {
        if (!mHasSpawn) return false;
        position = mSpawn;
        yaw = mSpawnYaw;
        pitch = mSpawnPitch;
        return true;
    }
    void SetSpawnCamera(float heading, float pitch) override { mCameras.emplace_back(heading, pitch); }
    // Besides recording the placement it really moves the actor, so the movement watches of the
    // next frame see the jump, just as they would in the game.
    void SetActorPosition(cGameActor& actor, const COORD3& position, float heading) override {
        mPlacements.push_back(position);
        mPlacementHeadings.push_back(heading);
        actor.SetPosition(position);
    }
    float MaxPlayerHealth() const override { return mMaxHealth; }
    void DestroyZombiesInRadius(const COORD3& centre, float) override { mClears.push_back(centre); }
    bool IsLineClear(const COORD3&, const COORD3&) const override { return mLineClear; }
    bool ReportStuck(const COORD3& position, const COORD3& destination) override {
        if (!mTelemetry) return AutoVardo::ReportStuck(position, destination);
        mStuckReports.emplace_back(position, destination);
        return true;
    }
    uint32_t RandStream0() override { return mRand; }
    const char* SessionText() const override { return "S1"; }
    // The ask is recorded before the branch, so mRequests counts walks under the real scheduler as
    // well as under the script. In scripted mode a plan appears at once, within the same call.
    void RequestPath(cGameActor& actor, const tPathRequest& request) override {
        mRequests.push_back({request});
        if (mUseScheduler) return AutoVardo::RequestPath(actor, request);
        if (mPathReady) mHasPlan = true;
        if (mPlanPointIsGoal) mPlanPoint = request.mGoal;
    }
    // A scripted plan needs no following: its current point stays put until a request or the test
    // changes it.
    void UpdateAgentPathFollow(cGameActor& actor) override {
        if (mUseScheduler) AutoVardo::UpdateAgentPathFollow(actor);
    }
    bool AgentHasPath(const cGameActor& actor) const override {
        return mUseScheduler ? AutoVardo::AgentHasPath(actor) : mHasPlan;
    }
    bool AgentTrackStale(const cGameActor& actor) const override {
        return mUseScheduler ? AutoVardo::AgentTrackStale(actor) : mStale;
    }
    // The script has a single point and returns it for every index; only the scheduler's paths
    // tell the indices apart.
    COORD3 PlanPoint(const cGameActor& actor, int32_t index) const override {
        return mUseScheduler ? AutoVardo::PlanPoint(actor, index) : mPlanPoint;
    }
    float PlayerSize(const cGameActor&) const override { return mPlayerSize; }
    float VolumeRadius(const cTriggerVolumeProp&) const override { return mVolumeRadius; }
    void SetVehicleInputs(int32_t player, float steer, float axis, float throttle, float brake) override {
        mInputPlayer = player;
        mInputs[0] = steer;
        mInputs[1] = axis;
        mInputs[2] = throttle;
        mInputs[3] = brake;
    }
    void DrawDebugLine(float, float, const char* text) override { mLines.emplace_back(text); }
};

// A zombie that counts as alive with a body, at a place.
class cTargetZombie : public testsupport::cLoneZombie {
public:
    // Pointing the proxy at the zombie's own mBody is what gives it a body for ChooseTarget. The
    // bodiless case of the target test sets the same pointer back to null and is refused.
    explicit cTargetZombie(const COORD3& at) {
        StorePosition(at);
        mPhysicsProxy = &mBody;
    }
    // The pointer is dropped here because mBody is destroyed before the base class destructor
    // runs, which would otherwise find a proxy that no longer exists.
    ~cTargetZombie() override { mPhysicsProxy = nullptr; }

private:
    tZombiePhysicsEntry mBody{};
};

// Squared metres, the unit of the target table's distance field. The soak compares it with 4.0,
// which means 2 m.
float DistanceSquared(const COORD3& a, const COORD3& b) {
    const COORD3 d = a - b;
    return d.x * d.x + d.y * d.y + d.z * d.z;
}

class AutoVardoTest : public ::testing::Test {
protected:
    // Puts player 0 at the origin, facing heading 0, with 100 health. With the player there, a
    // target's position and its offset from the player are the same numbers, which many checks
    // below rely on.
    AutoVardoTest() {
        mPlayer = mWorld.ActivePlayer(0);
        mPlayer->SetPosition(COORD3(0.0f, 0.0f, 0.0f));
        mPlayer->SetHeading(0.0f);
        mPlayer->GetStatusInfo().SetHealth(100.0f);
        mVardo.mLocal = mPlayer;
        mVardo.Reset();
        mSavedSwitch = gAutomatedPlayerEnabled;
    }
    // The switch is a global that outlives the fixture, and one test writes it, so the value found
    // at the start is put back for the tests that follow.
    ~AutoVardoTest() override { gAutomatedPlayerEnabled = mSavedSwitch; }

    // One frame of the automated player for the player, the scene's clock a frame step on (by default
    // the thirtieth of a second that the watches count in).
    tActorCommand Frame(float step = 1.0f / 30.0f) {
        // The clock moves before Execute runs, so the watches see one full step elapsed even on
        // the first frame. The command is returned and Execute's own answer goes to mAnswer. The
        // command is not applied: the player stays where he is unless the test moves him.
        mVardo.mNow += step;
        tActorCommand command;
        command.Reset();
        mAnswer = mVardo.Execute(*mPlayer, command);
        return command;
    }
    // The squared distance is worked out once, at insertion. A player who moves afterwards leaves
    // the record's distance as it was, so tests that depend on it place the player first or fill
    // the table again. The weight is 1, which makes the sort key the plain squared distance.
    void AddTarget(cZombieInfo& zombie) {
        const COORD3 at = zombie.GetPosition();
        mVardo.Table().Insert(
            {&zombie, nullptr, DistanceSquared(at, mPlayer->GetPosition()), 1.0f, {at.x, at.y, at.z}});
    }

    // Declared ahead of mVardo because mVardo's initialiser takes the world's scene. Members are
    // destroyed in reverse order, so the world also outlives the automated player.
    gametest::cGameWorld mWorld;
    cPlayerActor* mPlayer = nullptr;
    cTestAutoVardo mVardo{&mWorld.Scene(), AutoVardo::LOGIC_ID};
    bool mAnswer = false;
    bool mSavedSwitch = false;
};

// ---- Ranges and labels ----

TEST_F(AutoVardoTest, EachModeHasItsRangeAndLabel) {
    struct tCase {
        int32_t mMode;
        float mRange;
        const char* mLabel;
    } cases[] = {{0, 3.0f, "LOUNGER"},
                 {1, 3.0f, "ITEM PICKER"},
                 {2, 10.0f, "ZOMBIE KILLER"},
                 {3, 3.0f, "EXPLORER"},
                 {4, 1.0f, "PRI MISSION MASTER"},
                 {5, 10.0f, "COOP PLAYER <2>"},
                 {6, 3.0f, "COOP PLAYER VEHICLE <6>"},
                 // A mode the interpreter stored outside the table acts as mode 0 and shows its label.
                 {9, 3.0f, "LOUNGER"},
                 {-3, 3.0f, "LOUNGER"}};
    // The labels print one less than these two indices: 3 shows as <2> and 7 shows as <6>.
    mVardo.mNextWeaponIndex = 3;
    mVardo.mVehicleIndex = 7;
    for (const tCase& c : cases) {
        mVardo.mMode = c.mMode;
        EXPECT_EQ(mVardo.AttackRange(), c.mRange) << c.mMode;
        char label[64];
        mVardo.FormatModeLabel(label, sizeof(label));
        EXPECT_STREQ(label, c.mLabel) << c.mMode;
    }
    // The mission master's survivor request gives SEC, the join objective ALT, which wins.
    cSurvivorRequestObject request;
    // The two globals are set one after the other. With the request alone the label reads SEC; the
    // request is still set when the join objective is added, so ALT shows that the objective takes
    // precedence.
    cMissionObjective join("cMissionObjectiveNPCJoin", "J");
    mVardo.mMode = AutoVardo::MODE_MISSION_MASTER;
    gAutoVardoPendingSurvivorRequest = &request;
    char label[64];
    mVardo.FormatModeLabel(label, sizeof(label));
    EXPECT_STREQ(label, "SEC MISSION MASTER");
    gAutoVardoJoinObjective = &join;
    mVardo.FormatModeLabel(label, sizeof(label));
    EXPECT_STREQ(label, "ALT MISSION MASTER");
    // Both globals point at locals of this test and have to be cleared before those go out of
    // scope. The checks above are EXPECTs, which carry on after a failure, so these lines are
    // reached either way.
    gAutoVardoPendingSurvivorRequest = nullptr;
    gAutoVardoJoinObjective = nullptr;
    mVardo.mMode = AutoVardo::MODE_COOP_PLAYER;
    mVardo.mThrowingVariant = true;
    mVardo.FormatModeLabel(label, sizeof(label));
    EXPECT_STREQ(label, "COOP PLAYER <2> (throwing)");
}

// Walks through the text's second line: a known mission step gives its own text, an unknown one
// falls back to the action name, and outside the mission master there is no second line at all,
// even though the action name is still set.
TEST_F(AutoVardoTest, TheDebugTextShowsTheModeAndTheMissionStepUnlessSilenced) {
    mVardo.mMode = AutoVardo::MODE_MISSION_MASTER;
    mVardo.mMissionSubGoal = 3;
    mVardo.DebugText();
    // An ASSERT, because the next two lines index into the vector and must not run on a shorter
    // one.
    ASSERT_EQ(mVardo.mLines.size(), 2u);
    EXPECT_EQ(mVardo.mLines[0], "AUTOVARDO THE PRI MISSION MASTER (S1)");
    EXPECT_EQ(mVardo.mLines[1], "MISSION GET ITEM");
    mVardo.mLines.clear();
    mVardo.mMissionSubGoal = 12;
    mVardo.SetActionName("Attack Zombie");
    mVardo.DebugText();
    EXPECT_EQ(mVardo.mLines.back(), "Attack Zombie") << "an unknown sub-goal shows the action name";
    mVardo.mLines.clear();
    mVardo.mMode = AutoVardo::MODE_EXPLORER;
    mVardo.DebugText();
    EXPECT_EQ(mVardo.mLines, std::vector<std::string>{"AUTOVARDO THE EXPLORER (S1)"});
    mVardo.mLines.clear();
    mVardo.mSilenced = true;
    mVardo.DebugText();
    EXPECT_TRUE(mVardo.mLines.empty());
}

// ---- Targets and destinations ----

TEST_F(AutoVardoTest, TheTargetIsTheFirstClearLiveZombieInsideTheModesRadius) {
    // The range meets squared distances: a radius of 1 m in mode 4, about 3.16 m in mode 2, 1.73 m
    // otherwise.
    struct tCase {
        // The pairs sit on either side of each limit. Mode 2 has a range of 10: 3.15 squared is
        // 9.92 and is taken, 3.17 squared is 10.05 and is not. Mode 0 has a range of 3: 1.72
        // squared is 2.96, 1.74 squared is 3.03. Mode 4 has a range of 1: 0.98 against 1.02.
        int32_t mMode;
        float mDistance;
        bool mTaken;
    } cases[] = {{4, 0.99f, true},  {4, 1.01f, false}, {2, 3.15f, true},
                 {2, 3.17f, false}, {0, 1.72f, true},  {0, 1.74f, false}};
    for (const tCase& c : cases) {
        // The zombie is local to the round, so the last round's record must go before the table is
        // read again.
        mVardo.Table().Clear();
        mVardo.mMode = c.mMode;
        cTargetZombie zombie(COORD3(0.0f, 0.0f, c.mDistance));
        AddTarget(zombie);
        const AutoVardo::tTarget& target = mVardo.ChooseTarget(*mPlayer);
        EXPECT_EQ(target.mZombie.Get() != nullptr, c.mTaken) << c.mMode << " at " << c.mDistance;
        if (c.mTaken) {
            // The table holds squared distances, but the chosen target's mDistance is in plain
            // metres.
            EXPECT_NEAR(target.mDistance, c.mDistance, 1e-4f);
            EXPECT_NEAR(target.mOffset.z, c.mDistance, 1e-4f);
        }
    }
    // Dead, bodiless, not of body type 0, freed or out of sight: none is taken.
    mVardo.mMode = AutoVardo::MODE_ZOMBIE_KILLER;
    // Each of the five stands within 1 m, well inside this mode's 3.16 m, so distance cannot be
    // the reason that one is refused.
    cTargetZombie dead(COORD3(0.0f, 0.0f, 1.0f)), bodiless(COORD3(1.0f, 0.0f, 0.0f)), looter(COORD3(0.5f, 0.0f, 0.0f)),
        freed(COORD3(0.0f, 0.0f, 0.5f)), hidden(COORD3(0.2f, 0.0f, 0.2f));
    dead.mHealth = -1.0f;
    bodiless.mPhysicsProxy = nullptr;
    looter.mBodyType = 22;
    mVardo.Table().Clear();
    for (cZombieInfo* z : {&dead, &bodiless, &looter, &freed}) AddTarget(*z);
    // Freed after its record went in, so the table still holds an entry for a zombie that is no
    // longer in play. ChooseTarget has to pass over such a record.
    freed.TakeOutOfPlay();
    EXPECT_EQ(mVardo.ChooseTarget(*mPlayer).mZombie.Get(), nullptr);
    // The hidden zombie has nothing wrong with it except the blocked line, so only the sight check
    // can refuse it.
    mVardo.mLineClear = false;
    AddTarget(hidden);
    EXPECT_EQ(mVardo.ChooseTarget(*mPlayer).mZombie.Get(), nullptr);
}

// In the weapon test a living actor is a target too, and once one is seen the zombies are passed over.
TEST_F(AutoVardoTest, TheCoopPlayerTargetsActorsFirstOnceItSeesOne) {
    cPlayerActor& other = *mWorld.ActivePlayer(1);
    other.SetPosition(COORD3(0.0f, 0.0f, 2.0f));
    other.GetStatusInfo().SetHealth(100.0f);
    cTargetZombie zombie(COORD3(0.0f, 0.0f, 1.0f));
    // The table's order is its key (squared distance x weight): the actor's record comes first.
    mVardo.Table().Insert({nullptr, &other, 4.0f, 0.1f, {}});
    // Sort key 1.0 x 1.0 = 1.0, against 4.0 x 0.1 = 0.4 for the actor. The low weight puts the
    // actor first although it is twice as far away.
    mVardo.Table().Insert({&zombie, nullptr, 1.0f, 1.0f, {}});
    // Starts at 0 so that the 1 checked below must have been written by ChooseTarget itself.
    gConfig.ignore_boss_damage = 0;
    mVardo.mMode = AutoVardo::MODE_COOP_PLAYER;
    const AutoVardo::tTarget& target = mVardo.ChooseTarget(*mPlayer);
    EXPECT_EQ(target.mActor.Get(), &other);
    EXPECT_EQ(target.mZombie.Get(), nullptr) << "the nearer zombie comes after an actor was seen";
    EXPECT_FLOAT_EQ(target.mDistance, 2.0f);
    EXPECT_EQ(gConfig.ignore_boss_damage, 1);
    // Outside the weapon test actors are no targets.
    mVardo.mMode = AutoVardo::MODE_ZOMBIE_KILLER;
    // Same table, and the actor's record still comes first; outside the weapon test it is skipped
    // and the search goes on to the zombie.
    EXPECT_EQ(mVardo.ChooseTarget(*mPlayer).mZombie.Get(), &zombie);
}

TEST_F(AutoVardoTest, TheNearestZombieStaysTheNearestOnceOneIsWithinAMetre) {
    // Table order is not distance order here: a record within 1 m must not be replaced by a farther
    // one that comes after it.
    cTargetZombie near(COORD3(0.0f, 0.0f, 0.5f)), far(COORD3(0.0f, 0.0f, 6.0f)), nearer(COORD3(0.3f, 0.0f, 0.0f));
    // The third field is the squared distance, 0.5 * 0.5 = 0.25. The last field is left at its
    // default, so the 0.5 expected below has to come from the zombie's own position.
    mVardo.Table().Insert({&near, nullptr, 0.25f, 1.0f, {}});
    mVardo.Table().Insert({&far, nullptr, 36.0f, 1.0f, {}});
    EXPECT_EQ(mVardo.NearestZombie().z, 0.5f);
    // 0.3 squared is 0.09, less than 0.25: a record under 1 m may still be replaced, but only by a
    // closer one.
    mVardo.Table().Insert({&nearer, nullptr, 0.09f, 1.0f, {}});
    EXPECT_EQ(mVardo.NearestZombie().x, 0.3f);
    mVardo.Table().Clear();
    EXPECT_EQ(mVardo.NearestZombie().z, 0.0f) << "none without a candidate";
}

// Most modes have no destination and give the zero vector. The killer and the weapon test go to
// the nearest zombie, the explorer goes 10 m along its direction, and sub-goal 6 sends a mode to
// the nearest zombie whatever it would do by itself.
TEST_F(AutoVardoTest, TheDestinationFollowsTheMode) {
    cTargetZombie zombie(COORD3(4.0f, 0.0f, 0.0f));
    AddTarget(zombie);
    // Off the origin, so that a position can be told from an offset: the zombie's position is x =
    // 4 while its offset would be 3, and the explorer's 10 m along +x lead to x = 11, z = 1.
    mPlayer->SetPosition(COORD3(1.0f, 0.0f, 1.0f));
    struct tCase {
        int32_t mMode;
        int32_t mSubGoal;
        COORD3 mExpected;
    } cases[] = {{0, 0, {0.0f, 0.0f, 0.0f}}, {2, 0, {4.0f, 0.0f, 0.0f}}, {3, 0, {11.0f, 0.0f, 1.0f}},
                 {4, 0, {0.0f, 0.0f, 0.0f}}, {5, 0, {4.0f, 0.0f, 0.0f}}, {6, 0, {0.0f, 0.0f, 0.0f}},
                 {0, 6, {4.0f, 0.0f, 0.0f}}, {3, 6, {4.0f, 0.0f, 0.0f}}, {11, 0, {0.0f, 0.0f, 0.0f}}};
    for (const tCase& c : cases) {
        mVardo.mMode = c.mMode;
        mVardo.mMissionSubGoal = c.mSubGoal;
        const COORD3 d = mVardo.ChooseDestination(*mPlayer);
        // Exact comparison is fine here, since the expected values are small whole numbers that
        // floats hold without rounding.
        EXPECT_TRUE(d.x == c.mExpected.x && d.y == c.mExpected.y && d.z == c.mExpected.z)
            << c.mMode << "/" << c.mSubGoal << ": " << d.x << "," << d.y << "," << d.z;
    }
}

// ---- The decision of a frame ----

TEST_F(AutoVardoTest, AFrameWithNothingToDoStandsWithFullHealthAndSaysNoAction) {
    mVardo.mMode = AutoVardo::MODE_LOUNGER;
    // Set beforehand so that the check below shows the frame clearing it.
    mPlayer->GetStatusInfo().mHoldByte = true;
    const tActorCommand command = Frame();
    EXPECT_TRUE(mAnswer) << "Execute always answers true";
    EXPECT_EQ(command.mType, GOAL_IDLE);
    EXPECT_STREQ(mVardo.GetActionName().GetText(), "No Action!");
    EXPECT_FALSE(mPlayer->GetStatusInfo().mHoldByte);
    // The fixture starts the player at 100; 150 is the fake's MaxPlayerHealth, so the frame has
    // topped him up.
    EXPECT_EQ(mPlayer->GetStatusInfo().GetHealth(), 150.0f);
}

// The weapon test's prop-sync wait takes the frame ahead of every later step, and the mission flag
// keeps the zombies from attacking while the walk goes on.
TEST_F(AutoVardoTest, TheEarlyStepsTakeTheFrameBeforeTheWalk) {
    // At 2.5 m the squared distance is 6.25, under the range of 10 that both modes used here have.
    // The zombie is therefore near enough to be a target throughout, and distance does not explain
    // a frame without an attack.
    cTargetZombie zombie(COORD3(0.0f, 0.0f, 2.5f));
    AddTarget(zombie);
    mVardo.mMode = AutoVardo::MODE_COOP_PLAYER;
    // The handshake runs only with its setting on in an online co-op game.
    gConfig.autovardo_enable_propsync = 1;
    mVardo.mOnlineCoop = true;
    // State 3 is a handshake still under way and holds the frame; state 7, set further down,
    // counts as finished and lets the frame go on to the walk.
    mVardo.mPropSyncState = 3;
    tActorCommand command = Frame();
    EXPECT_EQ(command.mType, GOAL_IDLE);
    EXPECT_TRUE(mVardo.mChoseThisFrame);
    EXPECT_TRUE(mVardo.mRequests.empty()) << "no walk while the prop sync waits";
    mVardo.mPropSyncState = 7;
    command = Frame();
    EXPECT_EQ(command.mType, GOAL_RUN) << "a finished sync lets the walk to the nearest zombie run";
    // The walk's point is the zombie's position, because the script makes each request's goal the
    // plan's point.
    EXPECT_EQ(mVardo.mNextPathPoint.z, 2.5f);

    // Cleared first, so that the 1 checked after the frame must come from the mission flag's step.
    gConfig.zombie_attack_disabled = 0;
    mVardo.mMode = AutoVardo::MODE_ZOMBIE_KILLER;
    mVardo.mMissionFlag = true;
    command = Frame();
    EXPECT_EQ(gConfig.zombie_attack_disabled, 1);
    EXPECT_EQ(mVardo.mMissionFlagFrames, 1);
    EXPECT_EQ(command.mType, GOAL_RUN) << "no attack under the mission flag: the walk";
}

TEST_F(AutoVardoTest, WhileThePathIsSearchedTheWalkWritesNothing) {
    mVardo.mMode = AutoVardo::MODE_EXPLORER;
    // The request is still made and recorded, but AgentHasPath keeps answering false, as it does
    // while a search is running.
    mVardo.mPathReady = false;
    const tActorCommand command = Frame();
    EXPECT_EQ(command.mType, GOAL_IDLE) << "the closing step's stand";
    EXPECT_STREQ(mVardo.GetActionName().GetText(), "No Action!");
    ASSERT_EQ(mVardo.mRequests.size(), 1u);
    // The goal lies 10 m along the explorer's starting direction, +x, from the origin.
    EXPECT_EQ(mVardo.mRequests[0].mRequest.mGoal.x, 10.0f);
}

// Speed follows the remaining distance up to 4 m: the first frame has 10 m to go and runs at 1.0,
// the last has 2 m to go and runs at 2 / 4 = 0.5.
TEST_F(AutoVardoTest, TheExplorerRunsAlongThePathAtASpeedThatFallsNearTheEnd) {
    mVardo.mMode = AutoVardo::MODE_EXPLORER;
    tActorCommand command = Frame();
    ASSERT_EQ(command.mType, GOAL_RUN);
    EXPECT_EQ(command.mRun.mDirection.x, 1.0f);
    EXPECT_EQ(command.mRun.mSpeed, 1.0f) << "full speed beyond 4 m";
    EXPECT_TRUE(mVardo.mNextPathPointValid);
    EXPECT_EQ(mVardo.mNextPathPoint.x, 10.0f);
    EXPECT_STREQ(mVardo.GetActionName().GetText(), "Run in direction (1.000000,0.000000,0.000000)");
    const AutoVardo::tPathRequest& request = mVardo.mRequests.back().mRequest;
    EXPECT_EQ(request.mGoalTolerance, AutoVardo::PATH_TOLERANCE);
    EXPECT_EQ(request.mSecondTolerance, 0.5f);
    EXPECT_EQ(request.mAgentType, 0) << "no obstacle data";

    // The walk toward a point 2 m off runs at half speed, and a stale track heads for the point itself.
    mVardo.mMode = AutoVardo::MODE_ZOMBIE_KILLER;
    // At 12 m it is far beyond the killer's 3.16 m, so the frame walks toward it and does not
    // attack.
    cTargetZombie zombie(COORD3(0.0f, 0.0f, 12.0f));
    AddTarget(zombie);
    // Without this the next request would overwrite the scripted point with the zombie's position,
    // and the two directions could not be told apart.
    mVardo.mPlanPointIsGoal = false;
    // From the origin the point (3, 5, 0) loses its height and becomes (3, 0, 0), which normalises
    // to (1, 0, 0).
    mVardo.mPlanPoint = COORD3(3.0f, 5.0f, 0.0f);
    command = Frame();
    EXPECT_EQ(command.mRun.mDirection.x, 1.0f) << "the plan's point, flattened";
    EXPECT_EQ(command.mRun.mDirection.y, 0.0f);
    // A stale track makes the walk ignore the plan's point: the direction turns from +x to +z,
    // straight at the zombie.
    mVardo.mStale = true;
    command = Frame();
    EXPECT_EQ(command.mRun.mDirection.z, 1.0f);
    mVardo.Table().Clear();
    // 2 m squared is 4, above the lounger's range of 3, so he walks. The killer, with a range of
    // 10, would have had it as a target.
    cTargetZombie close(COORD3(0.0f, 0.0f, 2.0f));
    AddTarget(close);
    mVardo.mMode = AutoVardo::MODE_LOUNGER;
    mVardo.mMissionSubGoal = AutoVardo::SUB_GOAL_KILL_NEAREST;
    // A lounger with the kill sub-goal walks to the zombie; within its 1.73 m it would attack instead.
    command = Frame();
    EXPECT_EQ(command.mType, GOAL_RUN);
    EXPECT_FLOAT_EQ(command.mRun.mSpeed, 0.5f);
}

TEST_F(AutoVardoTest, ArrivalStandsFacingThePointAndAsksOnlyWhenNotChasing) {
    mVardo.mMode = AutoVardo::MODE_ITEM_PICKER;
    // 1.41 m from the player: near enough for the ordinary arrival, though farther than the 1 m
    // that the chase below allows.
    mVardo.mDestination = COORD3(1.0f, 0.0f, 1.0f);
    tActorCommand command;
    EXPECT_TRUE(mVardo.GoToPoint(*mPlayer, command, false));
    EXPECT_EQ(command.mType, GOAL_IDLE);
    EXPECT_TRUE(command.mIdle.mSetHeading);
    // The heading is measured from +z toward +x, so a point equally far along both axes gives pi /
    // 4.
    EXPECT_NEAR(command.mIdle.mHeading, 0.7853982f, 1e-5f);
    EXPECT_TRUE(mVardo.mRequestPickUp);
    EXPECT_STREQ(mVardo.GetActionName().GetText(), "Go To Point(1.000000,0.000000,1.000000)");
    // Chasing (arrive-only) arrives within 1 m only and asks for nothing.
    mVardo.mRequestPickUp = false;
    mVardo.mDestination = COORD3(0.0f, 0.0f, 1.2f);
    command.Reset();
    EXPECT_TRUE(mVardo.GoToPoint(*mPlayer, command, true));
    EXPECT_EQ(command.mType, GOAL_RUN) << "1.2 m is beyond the chase's 1 m";
    mVardo.mDestination = COORD3(0.0f, 0.0f, 0.9f);
    command.Reset();
    EXPECT_TRUE(mVardo.GoToPoint(*mPlayer, command, true));
    EXPECT_EQ(command.mType, GOAL_IDLE);
    EXPECT_FALSE(mVardo.mRequestPickUp);
    // A point at the player's own position counts as reached; no destination is no walk.
    mVardo.mDestination = COORD3(0.0f, 0.0f, 0.0f);
    // The destination is now the zero vector, which is also what ChooseDestination gives a mode
    // that has nowhere to go. GoToPoint answers false, so the caller can go on to its closing
    // step.
    command.Reset();
    EXPECT_FALSE(mVardo.GoToPoint(*mPlayer, command, false));
}

// With a volume chosen, the tolerance is its radius less 0.24606 for each unit of player size,
// with a floor at zero so that the search is never given a negative one.
TEST_F(AutoVardoTest, TheGoalToleranceShrinksByThePlayersSizeAndStopsAtZero) {
    cTriggerVolumeProp volume;
    mVardo.mChosenVolume = &volume;
    // 8 m is more than the largest radius below, so each round walks and makes a request instead
    // of arriving.
    mVardo.mDestination = COORD3(0.0f, 0.0f, 8.0f);
    // The rounds work out as 3 - 0.24606 = 2.75394, then 1 - 0.98424 = 0.01576, then 0.5 - 2.4606,
    // which is negative and becomes 0, and last a radius of 0, which also stays at 0.
    struct tCase {
        float mRadius;
        float mSize;
        float mTolerance;
    } cases[] = {
        {3.0f, 1.0f, 3.0f - 0.24606f}, {1.0f, 4.0f, 1.0f - 4.0f * 0.24606f}, {0.5f, 10.0f, 0.0f}, {0.0f, 1.0f, 0.0f}};
    for (const tCase& c : cases) {
        mVardo.mVolumeRadius = c.mRadius;
        mVardo.mPlayerSize = c.mSize;
        tActorCommand command;
        // Cleared so that no round starts with the path point that the round before it left
        // behind.
        mVardo.mNextPathPointValid = false;
        mVardo.GoToPoint(*mPlayer, command, false);
        EXPECT_FLOAT_EQ(mVardo.mRequests.back().mRequest.mGoalTolerance, c.mTolerance) << c.mRadius << "/" << c.mSize;
        EXPECT_GE(mVardo.mRequests.back().mRequest.mGoalTolerance, 0.0f);
    }
}

// ---- Stuck ----

TEST_F(AutoVardoTest, AStuckPlayerVaultsOnceThenRecoversAtAHundredFrames) {
    mVardo.mMode = AutoVardo::MODE_ZOMBIE_KILLER;
    // Far outside the attack radius, so each frame reaches the walk. Frame does not carry out
    // commands, so the player never moves and the stuck count climbs.
    cTargetZombie zombie(COORD3(0.0f, 0.0f, 20.0f));
    AddTarget(zombie);
    int32_t vaults = 0;
    int32_t firstVault = -1;
    int32_t recovered = -1;
    // Ends at the first recovery. The limit of 120 turns a recovery that never comes into a failed
    // check instead of an endless loop.
    for (int32_t frame = 1; frame <= 120 && recovered < 0; ++frame) {
        const tActorCommand command = Frame();
        if (command.mType == GOAL_JUMP) {
            ++vaults;
            if (firstVault < 0) firstVault = frame;
            EXPECT_TRUE(command.mJump.mHold);
            EXPECT_TRUE(command.mJump.mTurn);
            // The jump's direction keeps its full length of 20 m; unlike the run's direction it is
            // not normalised.
            EXPECT_EQ(command.mJump.mDirection.z, 20.0f);
        }
        if (!mVardo.mStuckReports.empty()) recovered = frame;
    }
    EXPECT_EQ(vaults, 1) << "one vault until the player moves 0.4 m";
    // The walk of frame 61 is the first to find a count of 60, so the vault comes one frame after
    // the count is reached.
    EXPECT_EQ(firstVault, 61) << "the count reached 60 on frame 60";
    // The vault's frame keeps the count without adding to it: the hundredth stuck frame is frame 101.
    EXPECT_EQ(recovered, 101);
    ASSERT_EQ(mVardo.mStuckReports.size(), 1u);
    EXPECT_EQ(mVardo.mStuckReports[0].second.z, 20.0f);
    ASSERT_EQ(mVardo.mPlacements.size(), 1u);
    EXPECT_EQ(mVardo.mPlacements[0].z, 20.0f) << "the next path point";
    EXPECT_EQ(mVardo.mPlacementHeadings[0], 0.0f) << "no spawn point: heading 0";
    // A recovery starts both over, so the player may vault again if he is stuck at the new place.
    EXPECT_EQ(mVardo.mStuckFrames, 0);
    EXPECT_FALSE(mVardo.mStuckVaultUsed);
}

TEST_F(AutoVardoTest, MovingAwayFromTheVaultAllowsTheNextOne) {
    mVardo.mDestination = COORD3(0.0f, 0.0f, 20.0f);
    // Set by hand, and GoToPoint is called directly instead of through Execute, so no movement
    // watch runs and the count stays exactly as the test leaves it.
    mVardo.mStuckFrames = 60;
    tActorCommand command;
    EXPECT_TRUE(mVardo.GoToPoint(*mPlayer, command, false));
    EXPECT_EQ(command.mType, GOAL_JUMP);
    EXPECT_EQ(mVardo.mStuckFrames, 60) << "the vault keeps the count";
    command.Reset();
    // Same place and same count, but the vault has been used, so the call does not jump again.
    mVardo.GoToPoint(*mPlayer, command, false);
    EXPECT_NE(command.mType, GOAL_JUMP);
    // 0.5 m from the place of the last vault, just past the 0.4 m that allows another.
    mPlayer->SetPosition(COORD3(0.5f, 0.0f, 0.0f));
    mVardo.mStuckFrames = 70;
    command.Reset();
    mVardo.GoToPoint(*mPlayer, command, false);
    EXPECT_EQ(command.mType, GOAL_JUMP) << "more than 0.4 m from the last vault";
}

// Four recoveries are forced at the same spot. The killer is placed four times and skips days
// once; the explorer changes direction instead, so neither list grows for him.
TEST_F(AutoVardoTest, RecoveriesInOnePlaceSkipFourDaysExceptWhenExploring) {
    struct tCase {
        int32_t mMode;
        size_t mSkips;
        size_t mPlacements;
    } cases[] = {{AutoVardo::MODE_ZOMBIE_KILLER, 1, 4}, {AutoVardo::MODE_EXPLORER, 0, 0}};
    for (const tCase& c : cases) {
        // Reset also puts the mode back to its default, so the mode has to be set after it. The
        // fake's recording lists are not touched by Reset and are cleared separately.
        mVardo.Reset();
        mVardo.mClockAdvances.clear();
        mVardo.mPlacements.clear();
        mVardo.mMode = c.mMode;
        mVardo.mHasSpawn = false;
        for (int32_t recovery = 0; recovery < 4; ++recovery) {
            mPlayer->SetPosition(COORD3(0.0f, 0.0f, 0.0f));
            // With no spawn point the recovery uses the next path point. Keeping it at the origin
            // puts the player back where he was, so the recoveries all count as one place.
            mVardo.mNextPathPoint = COORD3(0.0f, 0.0f, 0.0f);
            // Starts at the threshold, so one Execute is enough for a recovery and a hundred
            // frames need not be played.
            mVardo.mStuckFrames = AutoVardo::STUCK_RECOVERY_FRAMES;
            mVardo.mDestination = COORD3(0.0f, 0.0f, 0.0f);
            tActorCommand command;
            mVardo.Execute(*mPlayer, command);
        }
        EXPECT_EQ(mVardo.mClockAdvances.size(), c.mSkips) << c.mMode;
        if (!mVardo.mClockAdvances.empty()) {
            EXPECT_EQ(mVardo.mClockAdvances[0], 4);
        }
        EXPECT_EQ(mVardo.mPlacements.size(), c.mPlacements) << c.mMode;
    }
}

TEST_F(AutoVardoTest, TheExplorerTurnsItsDirectionWhenStuck) {
    mVardo.mMode = AutoVardo::MODE_EXPLORER;
    // The draw is 135, and 135 % 90 = 45; the cosine and sine of 45 degrees are both 0.7071068.
    mVardo.mRand = 90 + 45;  // 45 degrees after the remainder by 90
    mVardo.mStuckFrames = AutoVardo::STUCK_RECOVERY_FRAMES;
    mVardo.mPathReady = false;
    Frame();
    EXPECT_NEAR(mVardo.mExploreDirection.x, 0.7071068f, 1e-5f);
    // Only the size is checked, so the test does not depend on which way the explorer turns.
    EXPECT_NEAR(std::fabs(mVardo.mExploreDirection.z), 0.7071068f, 1e-5f);
    EXPECT_TRUE(mVardo.mPlacements.empty());
}

TEST_F(AutoVardoTest, StandingStillFor450FramesPutsThePlayerOnTheSpawnPoint) {
    mVardo.mMode = AutoVardo::MODE_LOUNGER;
    mVardo.mHasSpawn = true;
    // One frame short of the limit. At the default step 450 frames are 15 seconds, and the single
    // Frame() after the check is the one that completes them.
    for (int32_t frame = 0; frame < 449; ++frame) Frame();
    EXPECT_TRUE(mVardo.mPlacements.empty());
    Frame();
    ASSERT_EQ(mVardo.mPlacements.size(), 1u);
    EXPECT_EQ(mVardo.mPlacements[0].x, 5.0f);
    ASSERT_EQ(mVardo.mCameras.size(), 1u);
    // The yaw is turned half a circle: 90 degrees become pi / 2 + pi, about 4.712. The pitch only
    // changes sign, so 10 degrees become about -0.1745.
    EXPECT_NEAR(mVardo.mCameras[0].first, 90.0f * 3.14159265f / 180.0f + 3.14159265f, 1e-5f);
    EXPECT_NEAR(mVardo.mCameras[0].second, -10.0f * 3.14159265f / 180.0f, 1e-5f);
    EXPECT_EQ(mVardo.mNotMovingFrames, 0);
    // Without a spawn point the count still starts over, and nothing moves.
    mVardo.mHasSpawn = false;
    mVardo.mPlacements.clear();
    Frame();  // the move onto the spawn point counts as moving
    // A full 450 frames, after which the count is back at 0 rather than still growing, although
    // there was nowhere to put the player.
    for (int32_t frame = 0; frame < 450; ++frame) Frame();
    EXPECT_TRUE(mVardo.mPlacements.empty());
    EXPECT_EQ(mVardo.mNotMovingFrames, 0);
}

// The watches count thirtieths of a second, not the game's frames: at 120 frames a second a player
// standing still vaults after 2 s and is put on the spawn point after 15 s, as at 30, and a player
// running 7.5 m/s (a quarter of a metre each thirtieth) never counts as stuck.
TEST_F(AutoVardoTest, TheMovementWatchesCountThirtiethsOfASecondWhateverTheFrameRate) {
    // At 120 Hz a runner at 7.5 m/s covers only 0.0625 m a frame but 0.25 m a thirtieth. A watch
    // that compared single frames would judge the same run differently at each rate, which these
    // cases would catch.
    struct tCase {
        float mRate;
        float mSpeed;
        float mVaultSeconds;  // negative: no vault within 3 s
    } cases[] = {{30.0f, 0.0f, 2.0f}, {120.0f, 0.0f, 2.0f}, {60.0f, 0.0f, 2.0f}, {120.0f, 7.5f, -1.0f},
                 {30.0f, 7.5f, -1.0f}};
    for (const tCase& c : cases) {
        mVardo.Reset();
        mVardo.mMode = AutoVardo::MODE_ZOMBIE_KILLER;
        mPlayer->SetPosition(COORD3(0.0f, 0.0f, 0.0f));
        // A runner covers at most 7.5 * 3 = 22.5 m in the time allowed, so he never gets near
        // enough to attack or arrive.
        cTargetZombie zombie(COORD3(0.0f, 0.0f, 100.0f));
        mVardo.Table().Reset();
        AddTarget(zombie);
        const float step = 1.0f / c.mRate;
        float vaulted = -1.0f;
        for (int32_t frame = 1; frame <= static_cast<int32_t>(3.0f * c.mRate) && vaulted < 0.0f; ++frame) {
            if (Frame(step).mType == GOAL_JUMP) vaulted = static_cast<float>(frame) * step;
            // Moved after the frame, so the next Execute sees the step. With a speed of 0 this
            // writes back the same position.
            mPlayer->SetPosition(mPlayer->GetPosition() + COORD3(0.0f, 0.0f, c.mSpeed * step));
        }
        if (c.mVaultSeconds < 0.0f) {
            EXPECT_LT(vaulted, 0.0f) << c.mRate << " Hz, " << c.mSpeed << " m/s";
        } else {
            // The margin is one count of the watch plus one frame. At 30 Hz the vault falls on
            // frame 61, at 2.033 s, which is inside it.
            EXPECT_NEAR(vaulted, c.mVaultSeconds, 1.0f / 30.0f + step) << c.mRate << " Hz, " << c.mSpeed << " m/s";
        }
    }
    // Standing still at 120 frames a second: on the spawn point after 450 thirtieths, not 450 frames.
    mVardo.Reset();
    mVardo.mMode = AutoVardo::MODE_LOUNGER;
    mVardo.mHasSpawn = true;
    mVardo.mPlacements.clear();
    mPlayer->SetPosition(COORD3(0.0f, 0.0f, 0.0f));
    int32_t frames = 0;
    // The limit is 2000 frames, about 16.7 s, while 15 s take 1800. It only ends the loop if the
    // placement never comes.
    while (mVardo.mPlacements.empty() && frames < 2000) {
        Frame(1.0f / 120.0f);
        ++frames;
    }
    // Two thirtieths are allowed, which is 8 frames at this rate.
    EXPECT_NEAR(static_cast<float>(frames) / 120.0f, 15.0f, 2.0f / 30.0f);
}

// The sample hero's run, as his bank's root channel carries him, covers more than the stuck watch's step
// each thirtieth of a second, so a running hero is never counted stuck (at the survivors' pace he was,
// and vaulted after 2 s of running).
TEST(AutoVardoSampleHero, TheSampleHerosRunOutpacesTheStuckStepEachThirtieth) {
    // The renderer and the animation buffers are shared by the whole test program, so both are
    // emptied before use and again at the end. The rig belongs to the renderer and may be used
    // only until that last Clear.
    cSubmitRender& render = cSubmitRender::Instance();
    render.Clear();
    GetAnimDecompressionBufferManager().Clear();
    GetAnimDecompressionBufferManager().CreateSizePool(16, 4096);
    renderdata::tBytes modelImage;
    ASSERT_TRUE(renderdata::MakeModelImage(renderdata::SampleCharacter(), &modelImage));
    const cModel* rig = render.GetModel(
        render.CreateModel(modelImage.data(), static_cast<uint32_t>(modelImage.size()), "character.big", 0, 0));
    ASSERT_NE(rig, nullptr);
    const renderdata::tAnimBankFile bank = renderdata::SampleDefaultBank();
    constexpr int32_t ROOT_CHANNEL = 1;
    for (const char* name : {"Run_Anim.anm", "IdleToRun_Anim.anm"}) {
        const renderdata::tBytes* bytes = nullptr;
        // Looks the clip up by name in the root channel. A bank without it leaves the pointer
        // null, and the ASSERT then stops before the bytes are read.
        for (const renderdata::tAnimBankAnimationFile& entry : bank.mChannels[ROOT_CHANNEL])
            if (entry.mName == name) bytes = &entry.mBytes;
        ASSERT_NE(bytes, nullptr) << name;
        tAnimation animation;
        ASSERT_TRUE(tAnimation::Read(bytes->data(), static_cast<uint32_t>(bytes->size()), &animation)) << name;
        COORD3 travel(0.0f, 0.0f, 0.0f);
        ASSERT_TRUE(cRootMotionCache::Measure(animation, rig, &travel)) << name;
        // Travel over the whole clip divided by its length in thirtieths. A clip of 0.5 s that
        // carried him 3 m would give 3 / 15 = 0.2 m.
        const float perThirtieth = travel.Length() / (animation.mDuration * 30.0f);
        EXPECT_GT(perThirtieth, AutoVardo::STUCK_STEP) << name;
    }
    render.Clear();
    GetAnimDecompressionBufferManager().Clear();
}

// ---- Driving ----

class AutoVardoDriveTest : public AutoVardoTest {
protected:
    // Seats the player as driver of a two-seat vehicle. Both sides of the link are needed: the
    // vehicle's seat 0 holds the player, and the player's status points at the vehicle, which
    // Drive requires.
    AutoVardoDriveTest() {
        tDynamicPropParams params;
        params.mName = "Cart";
        mProp = mWorld.Scene().GetAIManager()->GetEnvironmentManager()->CreateDynamicProp(params);
        mItem.mNumberOfSeats = 2;
        mProp->mItemDef = &mItem;
        mVehicle = std::make_unique<cVehicle>(mProp);
        mProp->SetExtension(mVehicle.get());
        mVehicle->Reset();
        // The item, the seat count and the input slot are written after Reset, so that it cannot
        // undo them.
        mVehicle->mItem = &mItem;
        mVehicle->SetNumSeats(2);
        // Any value other than -1 would do; it lets the test see Drive change the slot.
        mVehicle->mInputSlot = 3;
        mVehicle->PlaceActorInSeat(mPlayer, 0);
        mPlayer->GetStatusInfo().mVehicle = mVehicle.get();
        mVardo.mMode = AutoVardo::MODE_COOP_VEHICLE;
    }
    // mVehicle is destroyed with this class, before the base fixture's world and the prop in it,
    // so the prop must let go of its extension first.
    ~AutoVardoDriveTest() override { mProp->SetExtension(nullptr); }

    cVehicleItem mItem;
    cDynamicProp* mProp = nullptr;
    std::unique_ptr<cVehicle> mVehicle;
};

// Each case gives a target around a driver who faces +z. The sign of the steering follows the
// target's side when driving forward and is reversed when backing up, as the +x target shows: 1
// ahead, -1 behind.
TEST_F(AutoVardoDriveTest, TheDriverSteersAndThrottlesTowardTheTarget) {
    struct tCase {
        COORD3 mTarget;
        float mSteer;
        float mThrottle;
    } cases[] = {{{0.0f, 0.0f, 2.0f}, 0.0f, 0.75f},  // ahead
                 {{1.5f, 0.0f, 1.5f}, 1.0f, 0.75f},  // ahead, to the +x side
                 {{-1.5f, 0.0f, 1.5f}, -1.0f, 0.75f},
                 {{1.5f, 0.0f, -1.5f}, -1.0f, -0.75f}};  // behind: backs up, the steering turns over
    for (const tCase& c : cases) {
        mVardo.Table().Clear();
        cTargetZombie zombie(c.mTarget);
        // The vehicle mode's range of 3 would refuse these targets, whose squared distances are 4
        // and 4.5. The killer's range of 10 accepts them.
        mVardo.mMode = AutoVardo::MODE_ZOMBIE_KILLER;
        AddTarget(zombie);
        // Drive works from the stored mTarget and does not choose one itself, so the choice has to
        // come first.
        mVardo.ChooseTarget(*mPlayer);
        ASSERT_NE(mVardo.mTarget.mZombie.Get(), nullptr);
        tActorCommand command;
        EXPECT_TRUE(mVardo.Drive(*mPlayer, command));
        EXPECT_EQ(command.mType, GOAL_VEHICLE);
        EXPECT_EQ(command.mVehicle.mVehicle, mVehicle.get());
        EXPECT_EQ(mVardo.mInputPlayer, 0);
        EXPECT_EQ(mVardo.mInputs[0], c.mSteer) << c.mTarget.x << "," << c.mTarget.z;
        EXPECT_EQ(mVardo.mInputs[2], c.mThrottle) << c.mTarget.x << "," << c.mTarget.z;
        // Axis and brake are written as 0 on each drive, not skipped: the fake starts them at 9.
        EXPECT_EQ(mVardo.mInputs[1], 0.0f);
        EXPECT_EQ(mVardo.mInputs[3], 0.0f);
        EXPECT_EQ(mVehicle->mInputSlot, -1) << "the vehicle reads its driver's inputs";
        EXPECT_EQ(mVardo.mRequests.back().mRequest.mGoalTolerance, AutoVardo::DRIVE_TOLERANCE);
    }
}

TEST_F(AutoVardoDriveTest, WithoutATargetTheDriverStaysAndAPassengerDoesNotDrive) {
    tActorCommand command;
    // Drive still answers true with no target: the driver keeps the frame, with neutral steering
    // and throttle, instead of falling through to walking.
    EXPECT_TRUE(mVardo.Drive(*mPlayer, command));
    EXPECT_EQ(mVardo.mInputs[0], 0.0f);
    EXPECT_EQ(mVardo.mInputs[2], 0.0f) << "toward its own position: no throttle";
    // A frame of the vehicle test drives.
    command = Frame();
    EXPECT_EQ(command.mType, GOAL_VEHICLE);
    EXPECT_EQ(command.mVehicle.mVehicle, mVehicle.get());
    // Out of the driver's seat: no drive.
    mVehicle->RemovePassenger(mPlayer, true);
    // Seat 1 is a passenger's seat; only the actor in seat 0 gets a drive.
    mVehicle->PlaceActorInSeat(mPlayer, 1);
    command.Reset();
    EXPECT_FALSE(mVardo.Drive(*mPlayer, command));
    // With no vehicle in his status the player is on foot, and Drive declines before it has
    // anything to steer.
    mPlayer->GetStatusInfo().mVehicle = nullptr;
    EXPECT_FALSE(mVardo.Drive(*mPlayer, command));
}

// ---- The update ----

TEST_F(AutoVardoTest, TheUpdateFlipsTheChargeToggleAndSendsThePeriodicEventOffline) {
    // Both bytes are set by hand, so that the checks can tell when an update clears them: not
    // while the toggle is off, but once it is on.
    mVardo.mCharging = mVardo.mLastWasCharge = true;
    mVardo.Update(0.1f);
    EXPECT_FALSE(mVardo.mChargeToggle) << "the timer starts at 0: the first update flips it";
    EXPECT_TRUE(mVardo.mCharging);
    // 201 steps of 0.1 s are 20.1 s, enough for the timer to run out again and turn the toggle
    // back on.
    for (int32_t i = 0; i < 201; ++i) mVardo.Update(0.1f);
    EXPECT_TRUE(mVardo.mChargeToggle);
    EXPECT_FALSE(mVardo.mCharging) << "a set toggle clears both charge bytes";
    EXPECT_FALSE(mVardo.mLastWasCharge);
    EXPECT_TRUE(mVardo.mAVEvents.empty());
    // With these the updates come to 1202 steps, about 120 s. One event has been sent by now, and
    // none had been at about 20 s.
    for (int32_t i = 0; i < 1000; ++i) mVardo.Update(0.1f);
    EXPECT_EQ(mVardo.mAVEvents, std::vector<int32_t>{AutoVardo::PERIODIC_AV_EVENT_KIND});
    mVardo.mNetwork = true;
    // 130 s is longer than it took for the first event to appear, so a second would have shown up
    // if a network game did not hold it back.
    for (int32_t i = 0; i < 1300; ++i) mVardo.Update(0.1f);
    EXPECT_EQ(mVardo.mAVEvents.size(), 1u) << "not in a network game";
    EXPECT_FALSE(mVardo.mPaused);
    mVardo.mMode = AutoVardo::MODE_COOP_PLAYER;
    mVardo.Update(0.1f);
    EXPECT_TRUE(mVardo.mPaused);
}

// The mode serves as the marker: Reset would turn the killer back into the mission master, so a
// killer who survives Start proves that no reset took place.
TEST_F(AutoVardoTest, StartResetsOnlyWithTheSwitchOn) {
    mVardo.mMode = AutoVardo::MODE_ZOMBIE_KILLER;
    gAutomatedPlayerEnabled = false;
    mVardo.Start();
    EXPECT_EQ(mVardo.mMode, AutoVardo::MODE_ZOMBIE_KILLER);
    gAutomatedPlayerEnabled = true;
    mVardo.Start();
    EXPECT_EQ(mVardo.mMode, AutoVardo::MODE_MISSION_MASTER);
    EXPECT_EQ(mVardo.Table().mRefreshInterval, 1.0f);
}

// ---- Reports ----

struct tPosted {
    // One post with its values copied into strings, so that they can be read after the call that
    // made them has returned.
    std::string mPage;
    std::vector<std::string> mValues;
};
// A global because the poster is a plain function and cannot carry the test's own state. The test
// empties it before use.
std::vector<tPosted> gPosted;
// Stands in for the telemetry sender. The value names are ignored, so the checks go by position in
// the list.
void RecordPost(const char* page, int32_t count, const cStringName*, const cStringName* values) {
    tPosted posted{page, {}};
    for (int32_t i = 0; i < count; ++i) posted.mValues.emplace_back(values[i].GetText());
    gPosted.push_back(posted);
}

TEST_F(AutoVardoTest, TheStuckReportIsTelemetryKindNineWithBothPositions) {
    cTelemetryManager* telemetry = mWorld.Scene().GetAIManager()->GetTelemetryManager();
    ASSERT_NE(telemetry, nullptr);
    telemetry->SetPoster(RecordPost);
    gPosted.clear();
    // Sends the report through the real ReportStuck, the path that ends in RecordPost.
    mVardo.mTelemetry = false;
    mVardo.mMode = AutoVardo::MODE_ZOMBIE_KILLER;
    mPlayer->SetPosition(COORD3(1.0f, 2.0f, 3.0f));
    mVardo.mDestination = COORD3(0.0f, 0.0f, 0.0f);
    mVardo.mStuckFrames = AutoVardo::STUCK_RECOVERY_FRAMES;
    Frame();
    bool found = false;
    for (const tPosted& posted : gPosted) {
        // Other pages may be posted during the frame too, so they are passed over rather than
        // counted as errors.
        if (posted.mPage != "gravemarch/vardostuck.php") continue;
        found = true;
        ASSERT_GE(posted.mValues.size(), 3u);
        // The position is the one where the player got stuck. Value 1 is that place and value 2
        // the destination, each as three comma-separated numbers.
        EXPECT_EQ(posted.mValues[1], "1.000000,2.000000,3.000000");
        EXPECT_EQ(posted.mValues[2], "0.000000,0.000000,0.000000");
    }
    // Without this the test would pass when nothing was posted, because the checks inside the loop
    // would never run.
    EXPECT_TRUE(found);
}

// ---- The scheduler's request ----

// The automated player's ask becomes a mesh search under the priority queue, keeping to the plan's
// points within its second tolerance; only the obstacle agent type sweeps for obstacles.
TEST(AutoVardoPaths, TheAskBecomesAPriorityMeshSearchWithObstacleValidatorsOnlyForTheObstacleAgent) {
    // The two tolerances differ on purpose: the request's radius is checked to be 0.5, so it has
    // to come from the second tolerance and not from the goal's 1.2.
    AutoVardo::tPathRequest ask;
    ask.mGoal = COORD3(0.0f, 0.0f, 10.0f);
    ask.mGoalTolerance = 1.2f;
    ask.mSecondTolerance = 0.5f;
    for (const int32_t type : {0, AutoVardo::PATH_AGENT_OBSTACLES}) {
        ask.mAgentType = type;
        const tPathRequest request = AutoVardo::MakeSchedulerRequest(ask);
        EXPECT_EQ(request.mProbeType, cPathFinder::MESH_PROBE);
        EXPECT_NE(request.mFlags & tPathRequest::FLAG_INCREMENTAL, 0u);
        EXPECT_NE(request.mFlags & tPathRequest::FLAG_PRIORITY, 0u);
        EXPECT_FLOAT_EQ(request.mRadius, 0.5f);
        // The mesh check holds the first place for both agent types; the obstacle check is an
        // addition to it, not a replacement.
        EXPECT_EQ(request.mValidators[0], &ValidateMeshEdge);
        EXPECT_EQ(request.HasValidator(cDynamicObstacleAvoidance::ValidateEdge), type == AutoVardo::PATH_AGENT_OBSTACLES);
    }
}

// ---- The soak ----

TEST_F(AutoVardoTest, ASoakOfTenThousandFramesEndsCleanlyWithTheNamePoolFlat) {
    // A small floor: the player walks by its commands over the game's own straight-track paths, a few
    // zombies stand about, and the modes take turns.
    mVardo.mUseScheduler = true;
    cTargetZombie zombies[3] = {cTargetZombie(COORD3(6.0f, 0.0f, 0.0f)), cTargetZombie(COORD3(-4.0f, 0.0f, 7.0f)),
                                cTargetZombie(COORD3(2.0f, 0.0f, -9.0f))};
    // Each mode runs for 200 frames, so the 10000 frames make 50 turns, and each change of mode
    // happens wherever the player then stands.
    const int32_t modes[] = {AutoVardo::MODE_LOUNGER, AutoVardo::MODE_ZOMBIE_KILLER, AutoVardo::MODE_MISSION_MASTER};
    mVardo.mHasSpawn = true;
    mVardo.mSpawn = COORD3(0.0f, 0.0f, 0.0f);
    // The action name holds at most one pool entry, whatever it is rewritten to.
    const int32_t poolBefore = cStringName::LongNamePoolInUse();
    // The highest use seen after any round, so a brief rise is caught even if the pool is back to
    // its old level at the end.
    int32_t poolMost = poolBefore;
    const float dt = 1.0f / 30.0f;
    for (int32_t frame = 0; frame < 10000; ++frame) {
        // The table is filled anew at each turn, because the records keep the distances they were
        // inserted with while the player and the zombies move.
        if (frame % 200 == 0) {
            mVardo.mMode = modes[(frame / 200) % 3];
            mVardo.Table().Clear();
            for (cTargetZombie& zombie : zombies) AddTarget(zombie);
        }
        mVardo.mNow += dt;
        tActorCommand command = Frame();
        mVardo.Update(dt);
        ASSERT_TRUE(mAnswer);
        ASSERT_NE(command.mType, GOAL_NONE);
        if (command.mType == GOAL_RUN) {
            // Full speed is taken as 5 m/s, about 0.167 m for each round. Here the test carries
            // out the run command itself, which Frame does not do.
            COORD3 step = command.mRun.mDirection * (command.mRun.mSpeed * 5.0f * dt);
            mPlayer->SetPosition(mPlayer->GetPosition() + step);
        }
        // The zombies keep away from the player, so the killer walks on after them.
        for (cTargetZombie& zombie : zombies) {
            // Closer than 2 m the zombie is mirrored through the origin and shifted by (1, 0, 1):
            // (6, 0, 0) goes to (-5, 0, 1). A second move brings it back to (6, 0, 0), so the
            // zombies never drift off however long the soak runs.
            if (DistanceSquared(zombie.GetPosition(), mPlayer->GetPosition()) < 4.0f)
                zombie.StorePosition(zombie.GetPosition() * -1.0f + COORD3(1.0f, 0.0f, 1.0f));
        }
        if (cStringName::LongNamePoolInUse() > poolMost) poolMost = cStringName::LongNamePoolInUse();
    }
    const COORD3 at = mPlayer->GetPosition();
    // A single NaN or infinity in a direction or speed would stay in the position from then on, so
    // checking once at the end covers the whole run.
    EXPECT_TRUE(std::isfinite(at.x) && std::isfinite(at.y) && std::isfinite(at.z));
    EXPECT_LE(poolMost, poolBefore + 1);
    // Guards against an empty success: a player who only stood about would pass the other checks
    // too.
    EXPECT_GT(mVardo.mRequests.size(), 100u) << "the soak walked";
}

}  // namespace
