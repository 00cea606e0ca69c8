// The ultimate fan's riding and arena over a scripted sweep world of boxes and a recorded bike (a bike
// prop whose body records its impulses and velocity): the steering table, the probes and their best,
// the obstacle manoeuvres in order, the zones and forbidden areas read from the battle's nodes and
// points, the path choice and patrol speeds, the stuck check's restarts and the bike kept in bounds.
//
// The arena, in the world: zone 3 the square x, z in -50..50, zone 0 the square 20..30 inside it; the
// home path up x = 0 (z 0 to 30), a side path up x = 2, an inner and an outer path, a last home path far
// off and a path without points; forbidden area 0 a circle of 46 points round (-30, -30), a point that
// belongs to none, and forbidden area 1 a triangle round (30, -30).
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "library/physicslib/common/physicsobject.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/battlemanager/battlemanager.h"
#include "source/common/ai/battlemanager/battleultimatefan.h"
#include "source/common/ai/environmentmanager/bike.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/tests/testitems.h"
#include "source/common/ai/npcai/assignments/npcaiultimatefanlogic.h"
#include "source/common/ai/npcai/bossstates/bossdefinitions.h"
#include "source/common/ai/npcai/bossstates/bosskindblocks.h"
#include "source/common/ai/npcai/bossstates/npcaibossstateinfo.h"
#include "source/common/ai/npcai/bosstuning.h"
#include "source/common/ai/npcai/tests/bosslogicfixture.h"
#include "source/common/ai/npcai/tests/scriptedboxes.h"
#include "source/common/ai/npcai/util/bosssight.h"
#include "source/common/ai/physics/worldphysics.h"
#include "source/common/assets/assetfactoryobjects/item/actoritems.h"
#include "source/common/assets/assetfactoryobjects/item/vehicleitems.h"
#include "source/common/assets/gameactors/actorstatusinfo/npcstatusinfo.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/assets/levelobjectmanagers.h"
#include "source/common/assets/tests/testfamily.h"
#include "source/common/core/actormanager.h"
#include "source/common/core/scene.h"
#include "source/common/core/tests/gametestworld.h"

namespace {

using bosslogictest::Place;
using Logic = cNPCAIUltimateFanLogic;
using Data = cNPCAIUltimateFanStateData;
constexpr float NOW = 100.0f;
constexpr float DEG = 0.017453294f;
constexpr int32_t HOME = 0, SIDE = 1, INNER = 2, OUTER = 3, LAST_HOME = 4, EMPTY = 5;

// The scripted world: boxes that stop sweeps and rays where the segment enters them.
struct tBox {
    COORD3 mLow, mHigh;
};
std::vector<tBox> gBoxes;

bool BoxSweep(const COORD3& from, const COORD3& to, float, COORD3* hit) {
    float enter = 0.0f;
    COORD3 normal;
    if (scriptedboxes::NearestBoxEntered(gBoxes, from, to, &enter, &normal) < 0) return false;
    if (hit != nullptr) *hit = from + (to - from) * enter;
    return true;
}

bool BoxRay(cPhysicsObject*, const COORD3& from, const COORD3& to, cRayCastHit* hit) {
    float enter = 0.0f;
    COORD3 normal;
    if (scriptedboxes::NearestBoxEntered(gBoxes, from, to, &enter, &normal) < 0) return false;
    hit->mFraction = enter;
    hit->mNormal = normal;
    return true;
}

// The bike's body: it keeps its pose and records what the fan asks of it.
class cRecordedBody : public cPhysicsObject {
public:
    void SetPosition(const COORD3& position) override { mPosition = position; }
    void SetRotation(const QUAT& rotation) override { mRotation = rotation; }
    COORD3 GetPosition() const override { return mPosition; }
    QUAT GetRotation() const override { return mRotation; }
    void GetTransform(MATRIX44& matrix) const override { matrix = MATRIX44::FromQuatTranslation(mRotation, mPosition); }
    void SetLinearVelocity(const COORD3& velocity) override {
        mVelocity = velocity;
        ++mVelocitySets;
    }
    COORD3 GetLinearVelocity() const override { return mVelocity; }
    void ApplyLinearImpulse(const COORD3& impulse) override { mImpulses.push_back(impulse); }
    COORD3 mPosition{0.0f, 0.0f, 0.0f};
    QUAT mRotation;
    COORD3 mVelocity{1.0f, 0.0f, 1.0f};
    int32_t mVelocitySets = 0;
    std::vector<COORD3> mImpulses;
};

class cTestFan : public bosslogictest::tBossLogicProbe<cNPCAIUltimateFanLogic> {
public:
    using tBossLogicProbe::tBossLogicProbe;
    void SetTarget(cGameActor* target) { mTarget = target; }
};

std::string Node(const char* name, int32_t type, int32_t subId, float x, float z) {
    return std::string("cBossNode ") + name + " { Boss = \"boss_ultimatefan\" Type = " + std::to_string(type) +
           " SubID = " + std::to_string(subId) + " Location = \"" + std::to_string(x) + ",0," + std::to_string(z) +
           "\" }\n";
}

std::string Path(const char* name, int32_t type, const std::vector<COORD3>& points) {
    std::string text = std::string("cPatrolPath ") + name +
                       " { Boss = \"boss_ultimatefan\" Type = " + std::to_string(type) +
                       " NumPoints = " + std::to_string(points.size());
    for (size_t i = 0; i < points.size(); ++i)
        text += " Point" + std::to_string(i) + " = \"" + std::to_string(points[i].x) + "," +
                std::to_string(points[i].y) + "," + std::to_string(points[i].z) + "\"";
    return text + " }\n";
}

std::string Waypoint(int32_t index, const COORD3& at) {
    return "cWaypoint Forbid" + std::to_string(index) + " { Location = \"" + std::to_string(at.x) + "," +
           std::to_string(at.y) + "," + std::to_string(at.z) + "\" }\n";
}

std::string ArenaText() {
    std::string text;
    const float arena[4][2] = {{-50, -50}, {50, -50}, {50, 50}, {-50, 50}};
    const float inner[4][2] = {{20, 20}, {30, 20}, {30, 30}, {20, 30}};
    for (int32_t i = 0; i < 4; ++i) {
        text += Node(("Arena" + std::to_string(i)).c_str(), 4, 3, arena[i][0], arena[i][1]);
        text += Node(("Inner" + std::to_string(i)).c_str(), 4, 0, inner[i][0], inner[i][1]);
    }
    text += Node("TauntA", 5, 0, 40, 40) + Node("TauntB", 5, 0, -40, 40);
    text += Path("Home", 0, {{0, 0, 0}, {0, 0, 10}, {0, 0, 20}, {0, 0, 30}});
    text += Path("Side", 1, {{2, 0, 0}, {2, 0, 10}, {2, 0, 20}});
    text += Path("Inner", 2, {{25, 0, 22}, {25, 0, 25}, {25, 0, 28}});
    text += Path("Outer", 3, {{-300, 0, 0}, {-300, 0, 10}, {-300, 0, 20}, {-300, 0, 30}, {-300, 0, 40}});
    text += Path("LastHome", 0, {{0, 0, 200}, {0, 0, 210}});
    text += Path("Empty", 0, {});
    for (int32_t i = 0; i < 46; ++i) {
        const float a = static_cast<float>(i) * 6.2831855f / 46.0f;
        text += Waypoint(i, COORD3(-30.0f + 3.0f * std::cos(a), 0.5f, -30.0f + 3.0f * std::sin(a)));
    }
    text += Waypoint(46, COORD3(100, 0, 100));
    text += Waypoint(47, COORD3(28, 0, -32)) + Waypoint(48, COORD3(32, 0, -32)) + Waypoint(49, COORD3(30, 0, -28));
    return text;
}

// The fan at the origin on his bike facing +z in the running ultimate fan battle, the player 20 ahead.
class UltimateFanDrivingTest : public testing::Test {
protected:
    void SetUp() override {
        mSavedTuning = gUltimateFanBossTuning;
        gBoxes.clear();
        SetBossRayCast(BoxRay);
        SetBossSphereSweep(BoxSweep);
        cScene& scene = mWorld.Scene();
        mBattle =
            static_cast<cBattleUltimateFan*>(scene.GetAIManager()->GetBattleManager()->GetBattle(Logic::BATTLE_INDEX));
        ASSERT_TRUE(bosslogictest::Parse(*scene.GetBattleAssetManager(), ArenaText(), "battle_ultimatefan.txt"));
        mBattle->LoadBattleData("data/datafile/battles/absent.txt");
        ASSERT_TRUE(mBattle->mDataLoaded);
        bosslogictest::RunBattle(*mBattle, NOW);
        mBoss = bosslogictest::SpawnNPC(scene, mCharacter, 0);
        ASSERT_NE(mBoss, nullptr);
        bosslogictest::NameStates(Logic::KIND);
        mPlayer = mWorld.ActivePlayer(0);
        for (int32_t i = 1; i < 4; ++i)
            if (cGameActor* other = scene.GetPlayer(i)) Place(other, {100.0f * static_cast<float>(i), 0.0f, 500.0f});
        Place(mPlayer, {0.0f, 0.0f, 20.0f});
        Place(mBoss, {0.0f, 0.0f, 0.0f});
        mLogic.SetKind(Logic::KIND);
        mLogic.SetClock(bosslogictest::SetSceneNow(scene, NOW));
        tActorCommand command;
        mLogic.Execute(mBoss, &command);
        ASSERT_NE(Record(), nullptr);
        // The recorded bike, ridden by the fan.
        mBikeItem = testsupport::MakeItem<cBikeItem>("UltimateFanBike");
        mBikeProp = mWorld.MakeProp("UltimateFanBike", mBikeItem.get());
        ASSERT_NE(mBikeProp, nullptr);
        ASSERT_NE(mBikeProp->mTransform, nullptr);
        mBike = std::make_unique<cBike>(mBikeProp);
        mBikeProp->mPhysicsObject = &mBody;
        mBoss->GetStatusInfo().mVehicle = mBike.get();
        mLogic.SetTarget(mPlayer);
        PlaceBike({0.0f, 0.0f, 0.0f}, 0.0f);
        Info().mStateChanged = false;
    }
    void TearDown() override {
        mBoss->GetStatusInfo().mVehicle = nullptr;
        mBikeProp->mPhysicsObject = nullptr;
        mBike.reset();
        SetBossRayCast(nullptr);
        SetBossSphereSweep(nullptr);
        gBoxes.clear();
        gUltimateFanBossTuning = mSavedTuning;
        ResetBossDefinitionsForTest();
        mBattle->UnloadBattleData();
        mBattle->mState = cBattleInterface::STATE_IDLE;
    }
    // The bike (and its rider) at the point, facing the heading, captured into the record; front and
    // rear points one unit ahead and behind.
    void PlaceBike(const COORD3& at, float heading) {
        mBikeProp->mTransform->mPosition = at;
        mBike->mRotation = QUAT::FromAxisAngle(COORD3(0.0f, 1.0f, 0.0f), heading, false);
        mBikeProp->mTransform->mRotation = mBody.mRotation = mBike->mRotation;
        mBody.mPosition = at;
        Place(mBoss, at, heading);
        Data& record = *Record();
        record.mBike.mPosition = at;
        record.mBike.mHeading = heading;
        const COORD3 ahead(std::sin(heading), 0.0f, std::cos(heading));
        record.mBike.mFront = at + ahead;
        record.mBike.mRear = at - ahead;
    }
    void SetSpeedKmh(float kmh) { mBike->mLinearVelocity = COORD3(0.0f, 0.0f, kmh / 3.6f); }
    Data* Record() { return mLogic.Record(); }
    cNPCAIBossStateInfo& Info() { return bosslogictest::Info(mBoss); }
    // A point at the bearing (degrees, positive towards increasing heading) and distance from the bike.
    static COORD3 AtBearing(float degrees, float distance) {
        return COORD3(distance * std::sin(degrees * DEG), 0.0f, distance * std::cos(degrees * DEG));
    }
    void Drive(const COORD3& point, float throttle = 1.0f) {
        mCommand.Reset();
        mLogic.DriveTo(mBoss, &mCommand, point, throttle, false);
    }
    void Probes(const float (&distances)[6], int32_t best) {
        for (int32_t i = 0; i < 6; ++i) Record()->mProbeDistances[i] = distances[i];
        Record()->mBestProbe = best;
    }

    testfamily::cFamilyFixture mFamily;
    bosslogictest::cBossCharacter mCharacter{"boss_ultimatefan", Logic::KIND};
    gametest::cGameWorld mWorld;
    tUltimateFanBossTuning mSavedTuning;
    cBattleUltimateFan* mBattle = nullptr;
    cNPCActor* mBoss = nullptr;
    cGameActor* mPlayer = nullptr;
    std::unique_ptr<cBikeItem> mBikeItem;
    cDynamicProp* mBikeProp = nullptr;
    std::unique_ptr<cBike> mBike;
    cRecordedBody mBody;
    cTestFan mLogic{&mWorld.Scene()};
    tActorCommand mCommand;
};

}  // namespace

// Full lock either way, none within 2 degrees, and a proportional band within 25 degrees only for a
// point more than 6 away (full lock at 22.5 degrees).
TEST_F(UltimateFanDrivingTest, SteeringFollowsTheBearingTable) {
    SetSpeedKmh(30.0f);
    struct tCase {
        float mBearing, mDistance, mSteering;
    } cases[] = {
        {0.0f, 10.0f, 0.0f},      {1.5f, 5.0f, 0.0f},    {-1.5f, 5.0f, 0.0f},  {10.0f, 10.0f, -0.4444f},
        {-10.0f, 10.0f, 0.4444f}, {10.0f, 5.0f, -1.0f},  {-10.0f, 5.0f, 1.0f}, {22.5f, 10.0f, -1.0f},
        {24.0f, 10.0f, -1.0f},    {30.0f, 10.0f, -1.0f}, {-60.0f, 3.0f, 1.0f}, {1.0f, 10.0f, -0.0444f},
    };
    for (const tCase& c : cases) {
        Drive(AtBearing(c.mBearing, c.mDistance), 0.6f);
        EXPECT_NEAR(mLogic.mInputs.mSteering, c.mSteering, 1e-3f) << c.mBearing << " at " << c.mDistance;
        EXPECT_FLOAT_EQ(mLogic.mInputs.mThrottle, 0.6f);
        EXPECT_FLOAT_EQ(mLogic.mInputs.mBrake, 0.0f);
        EXPECT_FLOAT_EQ(mLogic.mInputs.mWheelie, 0.0f) << "no wheelie above 15 km/h";
        EXPECT_EQ(Record()->mDriveMode, Data::DRIVE_FORWARD);
    }
    // Slower than 15 km/h the plain drive pulls a wheelie.
    SetSpeedKmh(10.0f);
    Drive(AtBearing(0.0f, 10.0f));
    EXPECT_FLOAT_EQ(mLogic.mInputs.mWheelie, gUltimateFanBossTuning.mWheelieY);
}

// The six rays from the front and rear points, each swept 7 through the world; the best is the first
// of the longest.
TEST_F(UltimateFanDrivingTest, ProbesSweepSixRaysAndKeepTheFirstLongestAsBest) {
    PlaceBike({0.0f, 0.0f, 0.0f}, 0.0f);
    const float c10 = std::cos(10.0f * DEG), s10 = std::sin(10.0f * DEG);
    const float c75 = std::cos(75.0f * DEG), s75 = std::sin(75.0f * DEG);
    const struct tRay {
        int32_t mIndex;
        COORD3 mOrigin, mDirection;
    } rays[] = {
        {1, {0, 0, 1}, {0, s10, c10}},
        {2, {0, 0, 1}, {-std::sin(20.0f * DEG) * c10, s10, std::cos(20.0f * DEG) * c10}},
        {3, {0, 0, 1}, {std::sin(20.0f * DEG) * c10, s10, std::cos(20.0f * DEG) * c10}},
        {4, {0, 0, -1}, {0, s10, -c10}},
        {5, {0, 0, -1}, {s75, 0, c75}},
        {6, {0, 0, -1}, {-s75, 0, c75}},
        {0, {0, 0, 0}, {0, 0, 0}},
        {7, {0, 0, 0}, {0, 0, 0}},
    };
    for (const tRay& ray : rays) {
        COORD3 origin, direction;
        Record()->ProbeRay(ray.mIndex, &origin, &direction);
        for (int32_t k = 0; k < 3; ++k) {
            EXPECT_NEAR((&origin.x)[k], (&ray.mOrigin.x)[k], 1e-5f) << ray.mIndex;
            EXPECT_NEAR((&direction.x)[k], (&ray.mDirection.x)[k], 1e-5f) << ray.mIndex;
        }
    }
    // Nothing in the way: every probe reports 7 and the first keeps the best.
    mLogic.UpdateProbes(mBoss);
    for (float distance : Record()->mProbeDistances) EXPECT_FLOAT_EQ(distance, 7.0f);
    EXPECT_EQ(Record()->mBestProbe, 1);
    // A wall 3 ahead of the front point stops the three front probes; the rear one leads.
    gBoxes.push_back({COORD3(-20, -5, 4), COORD3(20, 5, 5)});
    mLogic.UpdateProbes(mBoss);
    EXPECT_NEAR(Record()->mProbeDistances[0], 3.0f / c10, 1e-3f);
    EXPECT_NEAR(Record()->mProbeDistances[1], 3.0f / (c10 * std::cos(20.0f * DEG)), 1e-3f);
    EXPECT_NEAR(Record()->mProbeDistances[2], Record()->mProbeDistances[1], 1e-4f);
    EXPECT_FLOAT_EQ(Record()->mProbeDistances[3], 7.0f);
    EXPECT_EQ(Record()->mBestProbe, 4);
}

// Once the arena has been reached, off an outer path, an obstacle ahead or a point far to the side
// calls the first manoeuvre that applies, in order a to g.
TEST_F(UltimateFanDrivingTest, ManoeuvresApplyInOrderOnceTheArenaWasReached) {
    Record()->mReachedArena = true;
    SetSpeedKmh(30.0f);
    const COORD3 ahead = AtBearing(0.0f, 10.0f), leftish = AtBearing(5.0f, 10.0f), behind = AtBearing(120.0f, 10.0f);
    const COORD3 slightlyRight = AtBearing(-30.0f, 10.0f), slightlyLeft = AtBearing(30.0f, 10.0f);
    struct tCase {
        const char* mName;
        COORD3 mPoint;
        float mDistances[6];
        int32_t mBest;
        float mThrottle, mBrake, mSteering;
        int32_t mMode;
    } cases[] = {
        // a: front blocked, a front side free: 0.8 of the throttle towards the free side.
        {"only probe 2 free", ahead, {2, 7, 2, 7, 7, 7}, 4, 0.8f, 0, 1, Data::DRIVE_FORWARD},
        {"only probe 3 free", ahead, {2, 2, 7, 7, 7, 7}, 4, 0.8f, 0, -1, Data::DRIVE_FORWARD},
        {"both sides free", leftish, {2, 7, 7, 7, 7, 7}, 2, 0.8f, 0, -1, Data::DRIVE_FORWARD},
        // b: nothing free ahead, free behind: full brake straight back.
        {"free behind", ahead, {2, 2, 2, 7, 2, 2}, 4, 0, 1, 0, Data::DRIVE_REVERSE},
        // c and d: blocked all round but open on the steering side with its rear side blocked.
        {"open to the left", slightlyLeft, {2, 2, 1.5f, 2, 2.4f, 2}, 5, 0.4f, 0, -1, Data::DRIVE_FORWARD},
        {"open to the right", slightlyRight, {2, 1.5f, 2, 2, 2, 2.4f}, 6, 0.4f, 0, 1, Data::DRIVE_FORWARD},
        // e: nothing open ahead but open behind: back off steering the other way.
        {"open behind", slightlyLeft, {2, 2, 0.5f, 1.5f, 2.4f, 2}, 5, 0, 0.3f, 1, Data::DRIVE_REVERSE},
        // f: the point far to the side with a rear side free: a donut towards the freer side.
        {"far, rear right freer", behind, {0.5f, 0.5f, 0.5f, 0.5f, 7, 3}, 5, 1, 1, 1, Data::DRIVE_DONUT_RIGHT},
        {"far, rear left freer", behind, {0.5f, 0.5f, 0.5f, 0.5f, 2, 7}, 6, 1, 1, -1, Data::DRIVE_DONUT_LEFT},
        // g: far and shut in: idle, braking at speed.
        {"far, shut in", behind, {0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f}, 1, 0, 1, 0, Data::DRIVE_IDLE},
    };
    for (const tCase& c : cases) {
        Probes(c.mDistances, c.mBest);
        Record()->mAvoidSide = 0.0f;
        Drive(c.mPoint);
        EXPECT_NEAR(mLogic.mInputs.mThrottle, c.mThrottle, 1e-5f) << c.mName;
        EXPECT_NEAR(mLogic.mInputs.mBrake, c.mBrake, 1e-5f) << c.mName;
        EXPECT_NEAR(mLogic.mInputs.mSteering, c.mSteering, 1e-5f) << c.mName;
        EXPECT_EQ(Record()->mDriveMode, c.mMode) << c.mName;
    }
    // The donut's side holds until a state change clears it, and the spin is helped along sideways.
    mBody.mImpulses.clear();
    gUltimateFanBossTuning.mUfBikeSteeringBoostOf = 10.0f;
    const float right[6] = {0.5f, 0.5f, 0.5f, 0.5f, 7, 3}, left[6] = {0.5f, 0.5f, 0.5f, 0.5f, 2, 7};
    Record()->mAvoidSide = 0.0f;
    Probes(right, 5);
    Drive(behind);
    Probes(left, 6);
    Drive(behind);
    EXPECT_EQ(Record()->mDriveMode, Data::DRIVE_DONUT_RIGHT);
    EXPECT_EQ(mBody.mImpulses.size(), 2u);
    Info().mStateChanged = true;
    Drive(behind);
    EXPECT_EQ(Record()->mDriveMode, Data::DRIVE_DONUT_LEFT);
}

// Before the arena is first reached, and on an outer path, the fan drives straight on for the point
// whatever the probes say.
TEST_F(UltimateFanDrivingTest, NoManoeuvreBeforeTheArenaOrOnAnOuterPath) {
    SetSpeedKmh(30.0f);
    const float blocked[6] = {2, 7, 2, 7, 7, 7};
    struct tCase {
        const char* mName;
        bool mReached;
        int32_t mPath;
        float mThrottle;
    } cases[] = {
        {"arena not reached", false, HOME, 1.0f},
        {"on the outer path", true, OUTER, 1.0f},
        {"reached, on the home path", true, HOME, 0.8f},
    };
    for (const tCase& c : cases) {
        Record()->mReachedArena = c.mReached;
        Record()->mCurrentPath = c.mPath;
        Probes(blocked, 4);
        Drive(AtBearing(0.0f, 10.0f));
        EXPECT_FLOAT_EQ(mLogic.mInputs.mThrottle, c.mThrottle) << c.mName;
    }
}

// Zone polygons first (in order), then the bands by x; the arena lists are read from the battle once.
TEST_F(UltimateFanDrivingTest, ZonesAndForbiddenAreasComeFromTheBattlesNodesAndPoints) {
    struct tCase {
        COORD3 mAt;
        int32_t mZone;
    } cases[] = {
        {{25, 0, 25}, 0},  {{0, 0, 0}, 3},    {{-49, 0, 49}, 3}, {{60, 0, 0}, 5},
        {{-200, 0, 0}, 4}, {{-300, 0, 0}, 6}, {{-250, 0, 0}, 4}, {{-110, 0, 0}, 5},
    };
    for (const tCase& c : cases) {
        Place(mPlayer, c.mAt);
        EXPECT_EQ(mLogic.ZoneOf(mPlayer), c.mZone) << c.mAt.x << ", " << c.mAt.z;
    }
    EXPECT_EQ(mLogic.ZoneOf(nullptr), Data::ZONE_UNKNOWN);
    EXPECT_EQ(mLogic.mZonePolygons[3].mCount, 4);
    EXPECT_EQ(mLogic.mZonePolygons[1].mCount, 0);
    EXPECT_EQ(mLogic.mFanNodeCount, 2);
    // Points 0 to 45, then 47 on: the point between belongs to neither; the heights are averaged.
    EXPECT_EQ(mLogic.mForbiddenPolygons[0].mCount, 46);
    EXPECT_FLOAT_EQ(mLogic.mForbiddenPolygons[0].mAverageHeight, 0.5f);
    EXPECT_EQ(mLogic.mForbiddenPolygons[1].mCount, 3);
    EXPECT_EQ(mLogic.mForbiddenPolygons[2].mCount, 0);
    EXPECT_TRUE(mLogic.mForbiddenPolygons[0].Contains({-30, 0, -30}));
    EXPECT_TRUE(mLogic.mForbiddenPolygons[1].Contains({30, 0, -31}));
    // Every path is a record in battle order, the empty one too; the home path is the last with points.
    EXPECT_EQ(mLogic.mPathCount, 6);
    EXPECT_EQ(mLogic.mPaths[EMPTY].GetPath(), nullptr);
    EXPECT_EQ(Record()->mHomePath, LAST_HOME);
}

// A level without fan nodes: its paths are still read into records once, however often the arena is
// loaded.
TEST_F(UltimateFanDrivingTest, ArenaWithoutFanNodesDoesNotTakeItsPathsAgain) {
    cLevelBossNode* nodes[4] = {};
    const int32_t count = mBattle->FindNodes(Logic::KIND, Logic::NODE_TYPE_FAN, nodes, 4);
    ASSERT_EQ(count, 2);
    for (int32_t i = 0; i < count; ++i) nodes[i]->mObject->mNodeType = 6;
    for (tPatrolPathRecord& path : mLogic.mPaths) path = tPatrolPathRecord();
    mLogic.mPathCount = mLogic.mFanNodeCount = 0;
    for (int32_t frame = 0; frame < 3; ++frame) mLogic.LoadArena();
    EXPECT_EQ(mLogic.mFanNodeCount, 0);
    EXPECT_EQ(mLogic.mPathCount, 6);
    EXPECT_EQ(mLogic.mPaths[6].GetPath(), nullptr);
}

// The side path wins over the home path only when nearer by at least 1 (squared, horizontally).
TEST_F(UltimateFanDrivingTest, SidePathBeatsHomeOnlyWhenNearerByOne) {
    struct tCase {
        float mX;
        int32_t mPath;
    } cases[] = {{1.25f, SIDE}, {1.2f, HOME}, {1.5f, SIDE}, {1.0f, HOME}, {-1.0f, HOME}, {3.0f, SIDE}};
    for (const tCase& c : cases) EXPECT_EQ(mLogic.NearestHomeOrSidePath({c.mX, 0.0f, 0.0f}), c.mPath) << c.mX;
    EXPECT_EQ(mLogic.NearestPathOfType({0, 0, 0}, 7), 0) << "no path of the type";
    EXPECT_FLOAT_EQ(mLogic.NearestPointDistanceSq(mLogic.mPaths[SIDE], {5, 0, 12}), 13.0f);
    EXPECT_FLOAT_EQ(mLogic.NearestPointDistanceSq(mLogic.mPaths[EMPTY], {5, 0, 12}), 1e20f);
}

// The fan's zone picks the outer or inner path; an outer path is kept until its current point is two
// before its end; else the path nearest the target that the bike can see.
TEST_F(UltimateFanDrivingTest, PathChoiceByZoneAndOuterPathKeptToNearItsEnd) {
    struct tCase {
        const char* mName;
        int32_t mFanZone, mTargetZone, mCurrent, mCurrentPoint;
        COORD3 mTarget;
        int32_t mChosen;
    } cases[] = {
        {"fan far west", 6, 3, HOME, 0, {0, 0, 20}, OUTER},
        {"fan in zone 0", 0, 3, HOME, 0, {0, 0, 20}, INNER},
        {"fan in zone 1", 1, 3, HOME, 0, {0, 0, 20}, INNER},
        {"outer, point 2 of 5", 5, 3, OUTER, 2, {0, 0, 20}, OUTER},
        {"outer, point 3 of 5", 5, 3, OUTER, 3, {0, 0, 20}, LAST_HOME},
        {"target by the home path", 3, 3, HOME, 0, {-1, 0, 20}, HOME},
        {"target by the side path", 3, 3, HOME, 0, {3, 0, 20}, SIDE},
        {"target in zone 2", 3, 2, HOME, 0, {-40, 0, 20}, SIDE},
    };
    for (const tCase& c : cases) {
        Record()->mFanZone = c.mFanZone;
        Record()->mTargetZone = c.mTargetZone;
        Record()->mCurrentPath = c.mCurrent;
        mLogic.mPaths[c.mCurrent].mCurrentPoint = c.mCurrentPoint;
        Place(mPlayer, c.mTarget);
        EXPECT_EQ(mLogic.ChoosePath(mBoss), c.mChosen) << c.mName;
    }
    // A target path the bike cannot see is passed over for the home path the fan is on.
    Record()->mFanZone = Record()->mTargetZone = 3;
    Record()->mCurrentPath = HOME;
    Place(mPlayer, {3, 0, 20});
    gBoxes.push_back({COORD3(1.5f, -5, -5), COORD3(1.8f, 5, 40)});
    EXPECT_EQ(mLogic.ChoosePath(mBoss), HOME);
}

// The patrol's speed: fast when far and facing the point, by the turn when facing and aligned, else
// slow; capped on side, inner and outer paths.
TEST_F(UltimateFanDrivingTest, PatrolSpeedsByTurnAndCapsByPathType) {
    struct tCase {
        const char* mName;
        int32_t mPath, mFanZone, mTargetZone;
        COORD3 mBike;
        float mHeading;
        int32_t mPoint;
        float mSpeed;
    } cases[] = {
        {"home, far and facing", HOME, 3, 3, {0, 0, -5}, 0.0f, 1, 0.8f},
        {"side, far and facing", SIDE, 3, 2, {2, 0, -5}, 0.0f, 1, 0.7f},
        {"inner, far and facing", INNER, 0, 3, {25, 0, 12}, 0.0f, 1, 0.65f},
        {"home, near, aligned, straight on", HOME, 3, 3, {0, 0, 5}, 0.0f, 1, 0.9f},
        {"home, near, not facing", HOME, 3, 3, {0, 0, 5}, 1.0f, 1, 0.3f},
    };
    for (const tCase& c : cases) {
        Record()->mFanZone = c.mFanZone;
        Record()->mTargetZone = c.mTargetZone;
        Record()->mCurrentPath = c.mPath;
        tPatrolPathRecord& path = mLogic.mPaths[c.mPath];
        path.mCurrentPoint = c.mPoint;
        path.mDirection = tPatrolPathRecord::FORWARD;
        Place(mPlayer, c.mPath == SIDE ? COORD3(-40, 0, 20) : path.GetPoint(0));
        PlaceBike(c.mBike, c.mHeading);
        mLogic.UpdatePatrol(mBoss);
        EXPECT_EQ(Record()->mCurrentPath, c.mPath) << c.mName;
        EXPECT_FLOAT_EQ(Record()->mPatrolSpeed, c.mSpeed) << c.mName;
    }
    // Reaching the point (within 3) advances along the path.
    Record()->mFanZone = Record()->mTargetZone = 3;
    Record()->mCurrentPath = HOME;
    mLogic.mPaths[HOME].mCurrentPoint = 1;
    PlaceBike({0, 0, 9}, 0.0f);
    mLogic.UpdatePatrol(mBoss);
    EXPECT_EQ(mLogic.mPaths[HOME].mCurrentPoint, 2);
    // A new path takes the patrol acceleration.
    Record()->mFanZone = 0;
    mLogic.UpdatePatrol(mBoss);
    EXPECT_EQ(Record()->mCurrentPath, INNER);
    EXPECT_FLOAT_EQ(Record()->mPatrolSpeed, gUltimateFanBossTuning.mUfPatrolAcceleration);
}

// Without a path to follow the fan idles on the spot instead of reading points that are not there.
TEST_F(UltimateFanDrivingTest, FollowingNoPathIdles) {
    for (int32_t path : {Data::NO_PATH, EMPTY, 40}) {
        Record()->mCurrentPath = path;
        COORD3 point(5, 5, 5);
        EXPECT_FALSE(mLogic.CurrentPathPoint(&point)) << path;
        mCommand.Reset();
        mLogic.FollowPath(mBoss, &mCommand, 1.0f, false);
        EXPECT_EQ(Record()->mDriveMode, Data::DRIVE_IDLE) << path;
        EXPECT_FLOAT_EQ(mLogic.mInputs.mThrottle, 0.0f) << path;
    }
    // With a path the first point in view most nearly ahead is taken and driven to.
    Record()->mCurrentPath = HOME;
    Info().mStateChanged = true;
    PlaceBike({0, 0, 12}, 0.0f);
    mLogic.FollowPath(mBoss, &mCommand, 0.5f, false);
    EXPECT_EQ(mLogic.mPaths[HOME].mCurrentPoint, 2);
    EXPECT_EQ(mLogic.mPaths[HOME].mDirection, tPatrolPathRecord::FORWARD);
    EXPECT_EQ(Record()->mDriveMode, Data::DRIVE_FORWARD);
}

// The stuck check restarts on a move over 1, a turn over 25 degrees towards increasing heading (not
// the other way), in Taunt and in Scripted showing 864; otherwise the bike is stuck after the time.
TEST_F(UltimateFanDrivingTest, StuckCheckRestartsOnMovesAndOneSidedTurns) {
    struct tCase {
        const char* mName;
        COORD3 mMove;
        float mTurnDegrees;
        int32_t mState;
        int32_t mDesiredAnim;
        float mAfter;
        bool mRestarted, mStuck;
    } cases[] = {
        {"still, past the time", {0, 0, 0}, 0, Logic::STATE_PATROL, 862, 2.3f, false, true},
        {"still, not past it", {0, 0, 0}, 0, Logic::STATE_PATROL, 862, 2.1f, false, false},
        {"moved 1.1", {0, 0, 1.1f}, 0, Logic::STATE_PATROL, 862, 2.3f, true, false},
        {"moved 0.9", {0, 0.5f, 0.75f}, 0, Logic::STATE_PATROL, 862, 2.3f, false, true},
        {"turned +30", {0, 0, 0}, 30, Logic::STATE_PATROL, 862, 2.3f, true, false},
        {"turned -30", {0, 0, 0}, -30, Logic::STATE_PATROL, 862, 2.3f, false, true},
        {"in Taunt", {0, 0, 0}, 0, Logic::STATE_TAUNT, 862, 2.3f, true, false},
        {"in Scripted showing", {0, 0, 0}, 0, Logic::STATE_SCRIPTED, 864, 2.3f, true, false},
        {"in Scripted riding", {0, 0, 0}, 0, Logic::STATE_SCRIPTED, 862, 2.3f, false, true},
    };
    for (const tCase& c : cases) {
        bosslogictest::Enter(mBoss, c.mState, NOW, NOW);
        mLogic.SetAnim(862);
        PlaceBike({0, 0, 0}, 0.0f);
        Record()->mStuckCheckTime = -1.0f;
        mLogic.SetClock(NOW);
        mLogic.UpdateStuckCheck(mBoss);
        EXPECT_FLOAT_EQ(Record()->mStuckCheckTime, NOW) << c.mName << ": the first check starts it";
        PlaceBike(c.mMove, c.mTurnDegrees * DEG);
        mLogic.SetClock(NOW + c.mAfter);
        mLogic.SetAnim(c.mDesiredAnim);
        mLogic.UpdateStuckCheck(mBoss);
        EXPECT_EQ(Record()->mStuck, c.mStuck) << c.mName;
        EXPECT_FLOAT_EQ(Record()->mStuckCheckTime, c.mRestarted ? NOW + c.mAfter : NOW) << c.mName;
    }
}

// In the arena the bike is put back: lifted above 2.5 (or sunk below -1.5), onto the ground 0.7 above
// it at the point that failed; inside a forbidden area, at the last safe place; with zero velocity.
TEST_F(UltimateFanDrivingTest, KeepsTheBikeInTheArena) {
    gBoxes.push_back({COORD3(-100, -1, -100), COORD3(100, 0.2f, 100)});  // the floor, its top at 0.2
    struct tCase {
        const char* mName;
        COORD3 mPosition, mFront, mRear;
        bool mMoved;
        COORD3 mPlaced;
    } cases[] = {
        {"inside", {5, 0.5f, 5}, {5, 0.5f, 6}, {5, 0.5f, 4}, false, {}},
        {"lifted", {5, 3, 5}, {5, 3, 6}, {5, 3, 4}, true, {5, 0.9f, 5}},
        {"sunk", {6, -2, 5}, {6, -2, 6}, {6, -2, 4}, true, {6, 0.9f, 5}},
        {"front lifted", {5, 0.5f, 5}, {5, 2.6f, 7}, {5, 0.5f, 4}, true, {5, 0.9f, 7}},
        {"in a forbidden area", {-30, 0.5f, -30}, {-30, 0.5f, -29}, {-30, 0.5f, -31}, true, {5, 0.5f, 5}},
        {"rear in a forbidden area", {30, 0.5f, -26}, {30, 0.5f, -25}, {30, 0.5f, -30}, true, {5, 0.5f, 5}},
    };
    for (const tCase& c : cases) {
        mLogic.mLastSafePosition = COORD3(5, 0.5f, 5);
        Record()->mFanZone = 3;
        Record()->mBike.mPosition = c.mPosition;
        Record()->mBike.mFront = c.mFront;
        Record()->mBike.mRear = c.mRear;
        mBikeProp->mTransform->mPosition = c.mPosition;
        mBody.mVelocitySets = 0;
        mLogic.KeepBikeInArena();
        const COORD3 at = mBikeProp->mTransform->mPosition;
        const COORD3 expected = c.mMoved ? c.mPlaced : c.mPosition;
        EXPECT_NEAR(at.x, expected.x, 1e-4f) << c.mName;
        EXPECT_NEAR(at.y, expected.y, 1e-4f) << c.mName;
        EXPECT_NEAR(at.z, expected.z, 1e-4f) << c.mName;
        EXPECT_EQ(mBody.mVelocitySets, c.mMoved ? 1 : 0) << c.mName;
        if (c.mMoved) { EXPECT_FLOAT_EQ(mBody.mVelocity.Length(), 0.0f) << c.mName; }
        if (!c.mMoved) { EXPECT_FLOAT_EQ(mLogic.mLastSafePosition.x, c.mPosition.x) << c.mName; }
    }
    // Outside the arena zone nothing is tested.
    Record()->mFanZone = 5;
    Record()->mBike.mPosition = COORD3(5, 9, 5);
    mBikeProp->mTransform->mPosition = COORD3(5, 9, 5);
    mLogic.KeepBikeInArena();
    EXPECT_FLOAT_EQ(mBikeProp->mTransform->mPosition.y, 9.0f);
}

// The sideways boost pushes across the bike's facing towards the point, by the on-foot or riding
// boost; a point or a bearing that is no number leaves the bike's values finite.
TEST_F(UltimateFanDrivingTest, SteeringBoostAndBikeValuesStayFinite) {
    gUltimateFanBossTuning.mUfBikeSteeringBoostOf = 50.0f;
    mLogic.ApplySteeringBoost({10, 0, 0}, 0.5f);
    mLogic.ApplySteeringBoost({-10, 0, 10}, 1.0f);
    ASSERT_EQ(mBody.mImpulses.size(), 2u);
    EXPECT_NEAR(mBody.mImpulses[0].x, 25.0f, 1e-4f);
    EXPECT_NEAR(mBody.mImpulses[0].z, 0.0f, 1e-4f);
    EXPECT_NEAR(mBody.mImpulses[1].x, -50.0f * std::sqrt(0.5f), 1e-3f);
    const float nan = std::nanf("");
    mLogic.ApplySteeringBoost({nan, 0, 0}, 1.0f);
    EXPECT_EQ(mBody.mImpulses.size(), 2u);
    Record()->mReachedArena = true;
    const float open[6] = {7, 7, 7, 7, 7, 7};
    Probes(open, 1);
    Drive({nan, 0, nan});
    for (float input :
         {mLogic.mInputs.mThrottle, mLogic.mInputs.mBrake, mLogic.mInputs.mSteering, mLogic.mInputs.mWheelie})
        EXPECT_TRUE(std::isfinite(input));
    EXPECT_TRUE(std::isfinite(mLogic.BearingTo({nan, 0, 0})));
}

// The probes start from the bike's front and rear points in the world: a bike without wheel bones
// has both at its own place, wherever it stands, not at the world's origin.
TEST_F(UltimateFanDrivingTest, TheBikeSnapshotTakesItsPointsInTheWorld) {
    PlaceBike({10.0f, 0.5f, 5.0f}, 1.0f);
    Record()->mBike.Capture(mBike.get());
    for (const COORD3& point : {Record()->mBike.mFront, Record()->mBike.mRear}) {
        EXPECT_NEAR(point.x, 10.0f, 1e-5f);
        EXPECT_NEAR(point.y, 0.5f, 1e-5f);
        EXPECT_NEAR(point.z, 5.0f, 1e-5f);
    }
}

// The charge line runs 0.8 above both and needs them within 1 in height; the raised line runs 0.2
// above its ends, so a kerb below that height does not block it.
TEST_F(UltimateFanDrivingTest, ChargeLineIsLevelAndRaisedLinesClearALowKerb) {
    Place(mPlayer, {0, 0, 20});
    EXPECT_TRUE(mLogic.HasClearChargeLine(mPlayer));
    Place(mPlayer, {0, 1.5f, 20});
    EXPECT_FALSE(mLogic.HasClearChargeLine(mPlayer)) << "not level";
    Place(mPlayer, {0, 0, 20});
    EXPECT_FALSE(mLogic.HasClearChargeLine(nullptr));
    gBoxes.push_back({COORD3(-5, 0, 9), COORD3(5, 0.1f, 10)});
    EXPECT_TRUE(mLogic.IsClearLineRaised({0, 0, 0}, {0, 0, 20}));
    EXPECT_TRUE(mLogic.HasClearChargeLine(mPlayer));
    gBoxes.push_back({COORD3(-5, 0.7f, 12), COORD3(5, 0.9f, 13)});
    EXPECT_TRUE(mLogic.IsClearLineRaised({0, 0, 0}, {0, 0, 20}));
    EXPECT_FALSE(mLogic.HasClearChargeLine(mPlayer));
    gBoxes.push_back({COORD3(-5, 0.15f, 14), COORD3(5, 0.25f, 15)});
    EXPECT_FALSE(mLogic.IsClearLineRaised({0, 0, 0}, {0, 0, 20}));
}

// A record that starts again while the arena stays read (a new fight with the same logic) takes its
// home path from the records already read, without reading the paths again.
TEST_F(UltimateFanDrivingTest, ARecordStartedAgainTakesTheHomePathOfTheArenaRead) {
    Record()->Reset();
    ASSERT_EQ(Record()->mHomePath, Data::NO_PATH);
    mLogic.LoadArena();
    EXPECT_EQ(Record()->mHomePath, LAST_HOME);
    EXPECT_EQ(mLogic.mPathCount, 6);
}
