// The gunship's controllers on a game scene with the gunship battle running: the shells' trail and due
// tests, the line and triangle layouts, a shell's window with its ray, breakable piece and explosion,
// the strafe's aim and shots, and the coordinator's history, targets, phases and cooldowns.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "source/common/ai/aimanager.h"
#include "source/common/ai/battlemanager/battlegunship.h"
#include "source/common/ai/battlemanager/battlemanager.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/environmentmanager/launchers.h"
#include "source/common/ai/environmentmanager/tests/testitems.h"
#include "source/common/ai/gameservices/gameservices.h"
#include "source/common/ai/npcai/bosstuning.h"
#include "source/common/ai/npcai/util/bossnodes.h"
#include "source/common/ai/npcai/util/npcaigunshipbarrage.h"
#include "source/common/ai/npcai/util/npcaigunshipcoordinator.h"
#include "source/common/ai/npcai/util/npcaigunshipstrafe.h"
#include "source/common/ai/tests/factoryscope.h"
#include "source/common/assets/assetfactoryobjects/item/actoritems.h"
#include "source/common/assets/assetfactoryobjects/item/simpleitems.h"
#include "source/common/assets/assetfactoryobjects/item/weapon/weaponitems.h"
#include "source/common/assets/level.h"
#include "source/common/assets/worldobjects.h"
#include "source/common/core/actormanager.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/tests/gametestworld.h"

namespace {

constexpr int32_t GUNSHIP = 15;
constexpr int32_t GUNSHIP_LEVEL = 38;
constexpr float FOOT = 0.3048037f;

struct tSent {
    int32_t mType;
    int32_t mAction;
    COORD3 mFirst;
    COORD3 mSecond;
    std::string mName;
    int32_t mInstanceId;
};
std::vector<tSent>& Sent() {
    static std::vector<tSent> sent;
    return sent;
}
void RecordSent(cScene*, const cBroadcastEvent& event) {
    tSent sent{event.mBroadcastType, -1, COORD3(), COORD3(), "", -1};
    if (const auto* geo = dynamic_cast<const cGunshipDestroyGeoBroadcastEvent*>(&event)) {
        sent.mAction = geo->mAction;
        sent.mFirst = geo->mTrailBegin;
        sent.mSecond = geo->mTrailEnd;
    }
    if (const auto* request = dynamic_cast<const cPropCreationRequestBroadcastEvent*>(&event)) {
        const cBaseItem* item = request->mParams.mItemDefinition;
        sent.mName = item != nullptr && item->GetName() != nullptr ? item->GetName() : "";
        sent.mFirst = request->mParams.mPosition;
        sent.mInstanceId = request->mParams.mInstanceId;
        sent.mAction = request->mHidden[0] && request->mHidden[1] && request->mHidden[2] ? 1 : 0;
    }
    if (const auto* shot = dynamic_cast<const cGunShotFiredBroadcastEvent*>(&event)) sent.mFirst = shot->mShotDirection;
    Sent().push_back(sent);
}
std::vector<tSent> SentOf(int32_t type) {
    std::vector<tSent> out;
    for (const tSent& sent : Sent())
        if (sent.mType == type) out.push_back(sent);
    return out;
}

// The ground is the plane y = 0; the view heading and the host test are the test's.
class cStandInWorld : public cGunshipServices {
public:
    explicit cStandInWorld(cScene& scene) : mScene(scene) {}
    cScene* GetGameScene() override { return &mScene; }
    float GetViewHeading() override { return mHeading; }
    bool CastRay(const COORD3& from, const COORD3& to, float& fraction) override {
        if (mMiss || !(from.y > 0.0f && to.y < 0.0f)) return false;
        fraction = from.y / (from.y - to.y);
        return true;
    }
    bool IsHostOrOffline() override { return mHost; }
    cScene& mScene;
    float mHeading = 0.0f;
    bool mMiss = false;
    bool mHost = true;
};

class cBossCharacter : public cNPCItem {
public:
    explicit cBossCharacter(const char* name) {
        SetName(name, static_cast<int32_t>(std::strlen(name)));
        SetNameHash(HashName(name));
        mBossType = 14;
    }
};

struct tExplosionItems {
    tExplosionItems() {
        for (auto& item : mItems) mManager.AddTopLevel(item.get());
        cItemManager::SetInstance(&mManager);
    }
    ~tExplosionItems() { cItemManager::SetInstance(nullptr); }
    std::unique_ptr<cUtilityItem> mItems[2] = {testsupport::MakeItem<cUtilityItem>("GunshipMajorExplosion"),
                                               testsupport::MakeItem<cUtilityItem>("GunshipMinorExplosion")};
    testsupport::cBorrowedItems mManager;
};

class GunshipControllersTest : public ::testing::Test {
protected:
    void SetUp() override {
        mSaved = gVodevidaBossTuning;
        SetGunshipServices(&mStandIn);
        mWorld.Scene().GetAIManager()->GetLevel()->SetLevel(GUNSHIP_LEVEL, 0, 0, 0, 0);
        Battles().StartBattle(GUNSHIP, 1);
        ASSERT_EQ(Battle().mState, cBattleInterface::STATE_RUNNING);
        Battle().mOrigin = COORD3(0.0f, 0.0f, 0.0f);
        Battle().mHeading = 0.0f;
        tTestGunItem();
        mGunship = mWorld.MakeProp("VodevidaGunship", mGunItem.get());
        ASSERT_NE(mGunship, nullptr);
        Battle().OnWeaponRegistered(mGunship, cBattleGunship::WEAPON_GUNSHIP);
        mGunship->SetPosition(COORD3(0.0f, 50.0f, 100.0f));
        tSpawnNPCRequest request;
        request.mCharacter = &mBossDefinition;
        request.mRequestedSlot = 2;
        mBoss = mWorld.Scene().GetActorManager()->SpawnNPC(request);
        ASSERT_NE(mBoss, nullptr);
        mBoss->mControlState = 2;
        Battle().mBosses[cBattleGunship::BOSS_SLOT].mActor = tActorHandle::Of(mBoss);
        mPlayer = mWorld.ActivePlayer(0);
        for (int32_t i = 1; i < 4; ++i) mWorld.Scene().GetActorManager()->GetPlayer(i)->SetInactive(true);
        Sent().clear();
        mWorld.Broadcasts().SetSendObserver(RecordSent);
        SetTime(100.0f);
    }
    void TearDown() override {
        mWorld.Broadcasts().SetSendObserver(nullptr);
        Battles().EndBattleByIndex(GUNSHIP);
        SetGunshipServices(nullptr);
        gVodevidaBossTuning = mSaved;
    }
    void tTestGunItem() {
        mGunItem = testsupport::MakeItem<cFirearmItem>("VodevidaGunship");
        mGunItem->mIsGunship = true;
    }
    cBattleManager& Battles() { return *mWorld.Scene().GetAIManager()->GetBattleManager(); }
    cBattleGunship& Battle() { return *static_cast<cBattleGunship*>(Battles().mBattles[GUNSHIP]); }
    void SetTime(float seconds) { mWorld.Scene().SetElapsedSeconds(seconds); }
    float Time() { return mWorld.Scene().GetElapsedSeconds(); }
    // A melee zone from corner (x0, z0) to (x1, z1), 5 high from the ground.
    void SetMeleeZone(float x0, float z0, float x1, float z1) {
        const COORD3 corners[] = {{x0, 0, z0}, {x1, 0, z0}, {x1, 0, z1}, {x0, 0, z1}};
        for (int32_t i = 0; i < cMarkedZone::NUM_POINTS; ++i) mMelee.mPoints[i] = corners[i];
        mMelee.mHeight = 5.0f;
        Battle().mMeleeZone = &mMelee;
    }
    tGunshipBarrageRequest Request(int32_t mode, const COORD3& at, int32_t count = 0) {
        tGunshipBarrageRequest request;
        request.mMode = mode;
        request.mCount = count;
        request.mTargetPosition = at;
        request.mOwner = tActorHandle::Of(mBoss);
        request.mMinBetween = request.mMaxBetween = 0.7f;
        request.mBreakables = 3;
        return request;
    }
    // Pending shells in slot order.
    static std::vector<const tGunshipShell*> Pending(const cGunshipBarrage& barrage) {
        std::vector<const tGunshipShell*> out;
        for (int32_t i = 0; i < cGunshipBarrage::NUM_SHELLS; ++i)
            if (barrage.GetShell(i).mImpactTime > 0.0f) out.push_back(&barrage.GetShell(i));
        return out;
    }

    tVodevidaBossTuning mSaved;
    testsupport::tGameObjectFactoryScope mFactory;
    gametest::cGameWorld mWorld;
    cGameServices mServices{mWorld.Scene()};
    cStandInWorld mStandIn{mWorld.Scene()};
    tExplosionItems mItems;
    std::unique_ptr<cFirearmItem> mGunItem;
    cBossCharacter mBossDefinition{"cast_vodevida_boss"};
    cMarkedZone mMelee;
    cDynamicProp* mGunship = nullptr;
    cNPCActor* mBoss = nullptr;
    cPlayerActor* mPlayer = nullptr;
};

void ExpectNear(const COORD3& a, const COORD3& b, const char* what, float tolerance = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, tolerance) << what;
    EXPECT_NEAR(a.y, b.y, tolerance) << what;
    EXPECT_NEAR(a.z, b.z, tolerance) << what;
}

// The trail starts 80 feet from the impact towards the gunship, along z when the two coincide, and not
// at all for an idle shell; a time of 0 is neither due nor scheduled, and a due shell's clock is past it.
TEST_F(GunshipControllersTest, TheTrailStartsTowardsTheGunshipAndTheDueTestWantsTheClockPastTheTime) {
    struct tCase {
        const char* mWhat;
        float mTime;
        COORD3 mOrigin;
        bool mStarted;
        COORD3 mStart;
    };
    const float length = 80.0f * FOOT;
    EXPECT_NEAR(length, 24.384296f, 1e-4f);
    const tCase cases[] = {
        {"towards the gunship", 5.0f, {0, 0, 100}, true, {0, 0, length}},
        {"the gunship overhead", 5.0f, {0, 30, 0}, true, {0, length, 0}},
        {"coincident: along z", 5.0f, {0, 0, 0}, true, {0, 0, length}},
        {"idle: nothing", -1.0f, {0, 0, 100}, false, GUNSHIP_INVALID_POSITION},
    };
    for (const tCase& c : cases) {
        tGunshipShell shell;
        shell.mImpactTime = c.mTime;
        shell.mImpactPoint = COORD3(0, 0, 0);
        shell.mOrigin = c.mOrigin;
        shell.mElapsed = 3.0f;
        shell.mEventSent = true;
        cGunshipBarrage::StartShotTrail(shell);
        EXPECT_EQ(shell.mStarted, c.mStarted) << c.mWhat;
        ExpectNear(shell.mTrailStart, c.mStart, c.mWhat);
        EXPECT_EQ(shell.mElapsed, c.mStarted ? 0.0f : 3.0f) << c.mWhat;
        EXPECT_EQ(shell.mEventSent, !c.mStarted) << c.mWhat;
    }
    cGunshipBarrage barrage;
    EXPECT_FALSE(barrage.HasScheduledShot());
    tGunshipShell& shell = barrage.mShells[5];
    shell.mScene = &mWorld.Scene();
    shell.mImpactTime = 0.0f;
    EXPECT_FALSE(barrage.HasScheduledShot()) << "a time of 0 is not scheduled";
    EXPECT_FALSE(cGunshipBarrage::IsShotDue(shell));
    shell.mImpactTime = 100.0f;
    EXPECT_TRUE(barrage.HasScheduledShot());
    EXPECT_FALSE(cGunshipBarrage::IsShotDue(shell)) << "the clock at the time is not past it";
    SetTime(100.01f);
    EXPECT_TRUE(cGunshipBarrage::IsShotDue(shell));
}

// A line of four, 5 feet apart, centred on the target towards the gunship: the point in the melee zone
// is skipped and costs no time; a line of twelve places eight. A single shell lands 30 feet ahead of
// the view; a triangle turns with the view, then in 15 degree steps out of the melee zone, and after a
// whole turn stands as it last stood.
TEST_F(GunshipControllersTest, TheLayoutsPlaceTheirShellsWhereAndWhenTheRulesSay) {
    const float spacing = 5.0f * FOOT;
    SetMeleeZone(-1.0f, -2.0f, 1.0f, -1.0f);  // holds the second point of the line only
    cGunshipBarrage line;
    line.Fire(Request(cGunshipBarrage::MODE_LINE, COORD3(0, 0, 0), 4), 0.0f);
    auto shells = Pending(line);
    ASSERT_EQ(shells.size(), 3u);
    const float z[] = {-2.0f * spacing, 0.0f, spacing};
    const float at[] = {100.0f, 100.7f, 101.4f};
    for (size_t i = 0; i < shells.size(); ++i) {
        ExpectNear(shells[i]->mAimPoint, COORD3(0, 0, z[i]), "line point");
        EXPECT_NEAR(shells[i]->mImpactTime, at[i], 1e-4f) << i;
        EXPECT_EQ(shells[i]->mBattle, &Battle());
        EXPECT_EQ(shells[i]->mOwner.Get(), mBoss);
    }
    EXPECT_EQ(&line.GetShell(0), shells[0]) << "slots fill from the first";

    // The third point's impact, short of the ground towards the gunship, falls in the zone: that shell
    // is freed after its time was spent and its slot taken by the next, unless the owner's flag says
    // its shells may land there.
    SetMeleeZone(-1.0f, 0.1f, 1.0f, 1.5f);
    for (bool anywhere : {false, true}) {
        mBoss->GetStatusInfo().mShellsIgnoreMeleeZone = anywhere;
        cGunshipBarrage freed;
        freed.Fire(Request(cGunshipBarrage::MODE_LINE, COORD3(0, 0, 0), 4), 0.0f);
        shells = Pending(freed);
        const std::vector<float> times =
            anywhere ? std::vector<float>{100.0f, 100.7f, 101.4f, 102.1f} : std::vector<float>{100.0f, 100.7f, 102.1f};
        ASSERT_EQ(shells.size(), times.size()) << anywhere;
        for (size_t i = 0; i < shells.size(); ++i) EXPECT_NEAR(shells[i]->mImpactTime, times[i], 1e-4f) << anywhere;
        EXPECT_NEAR(shells.back()->mAimPoint.z, spacing, 1e-4f) << anywhere;
    }
    mBoss->GetStatusInfo().mShellsIgnoreMeleeZone = false;

    Battle().mMeleeZone = nullptr;
    cGunshipBarrage full;
    full.Fire(Request(cGunshipBarrage::MODE_LINE, COORD3(0, 0, 0), 12), 1.5f);
    shells = Pending(full);
    ASSERT_EQ(shells.size(), 8u) << "at most eight";
    EXPECT_NEAR(shells[0]->mImpactTime, 101.5f, 1e-4f) << "the extra delay";
    EXPECT_FALSE(shells[0]->mStarted);

    mStandIn.mHeading = 1.5707964f;  // the view looks along +x
    cGunshipBarrage single;
    single.Fire(Request(cGunshipBarrage::MODE_SINGLE, COORD3(1, 0, 2)), 0.0f);
    shells = Pending(single);
    ASSERT_EQ(shells.size(), 1u);
    ExpectNear(shells[0]->mAimPoint, COORD3(1.0f + 30.0f * FOOT, 0, 2), "30 feet ahead of the view");

    const COORD3 offsets[] = {{-2, 0, 10}, {4, 0, 6}, {-3, 0, -3}};
    const auto turned = [&](int32_t i, float a) {
        const COORD3& o = offsets[i];
        return COORD3(o.x * std::cos(a) + o.z * std::sin(a), 0.0f, -o.x * std::sin(a) + o.z * std::cos(a));
    };
    struct tCase {
        const char* mWhat;
        float mHeading;
        float mMelee[4];  // x0, z0, x1, z1; all 0: no zone
        float mAngle;
    };
    const float step = 0.2617994f;
    const tCase cases[] = {
        {"as it stands", 0.0f, {0, 0, 0, 0}, 0.0f},
        {"with the view", 1.0f, {0, 0, 0, 0}, 1.0f},
        {"one step out of the zone", 0.0f, {-2.5f, 9.5f, -1.5f, 10.5f}, step},
        {"a whole turn in the zone", 0.0f, {-50, -50, 50, 50}, 23.0f * step},
    };
    for (const tCase& c : cases) {
        mStandIn.mHeading = c.mHeading;
        if (c.mMelee[2] > c.mMelee[0])
            SetMeleeZone(c.mMelee[0], c.mMelee[1], c.mMelee[2], c.mMelee[3]);
        else
            Battle().mMeleeZone = nullptr;
        cGunshipBarrage triangle;
        triangle.Fire(Request(cGunshipBarrage::MODE_TRIANGLE, COORD3(0, 0, 0)), 0.0f);
        shells = Pending(triangle);
        ASSERT_EQ(shells.size(), 3u) << c.mWhat;
        for (int32_t i = 0; i < 3; ++i) {
            ExpectNear(shells[i]->mAimPoint, turned(i, c.mAngle), c.mWhat);
            EXPECT_NEAR(shells[i]->mImpactTime, 100.0f + 2.0f * static_cast<float>(i), 1e-4f) << c.mWhat;
        }
    }
}

// A shell's window opens "barrage_trail_time" before its impact: its ray finds the ground, a piece
// still present near the impact is taken (the battle's origin is taken as none), the host sends the
// trail once, and after the trail the explosion is asked for with the shell's owner, a major one
// queueing the piece's destruction. A ray that finds nothing frees the shell with neither.
TEST_F(GunshipControllersTest, AShellTrailsThenExplodesAndTakesThePieceItLandsBy) {
    const COORD3 piece1(5.7f, 0.0f, 8.7f);
    struct tCase {
        const char* mWhat;
        COORD3 mAim;
        bool mPiecePresent;
        bool mMiss;
        bool mHost;
        int32_t mPiece;          // the index taken
        int32_t mBreakables;     // left of 3
        const char* mExplosion;  // null: none
        int32_t mTrails;
    };
    const tCase cases[] = {
        {"by piece 1", piece1, true, false, true, 1, 2, "GunshipMajorExplosion", 1},
        {"by piece 1, gone already", piece1, false, false, true, 0, 3, "GunshipMinorExplosion", 1},
        {"by the origin: a pick but no piece", {0.5f, 0, 0.5f}, true, false, true, 0, 2, "GunshipMinorExplosion", 1},
        {"on a client: no trail of its own", piece1, true, false, false, 1, 2, "GunshipMajorExplosion", 0},
        {"the ray finds nothing", piece1, true, true, true, 0, 3, nullptr, 0},
    };
    for (const tCase& c : cases) {
        Battle().mDestruction.Reset();
        Battle().mDestruction.mBlastPending[1] = c.mPiecePresent ? 1 : 0;
        for (auto& breakable : Battle().mBreakables) breakable = cBattleGunship::tBreakable();
        mStandIn.mMiss = c.mMiss;
        mStandIn.mHost = c.mHost;
        Sent().clear();
        SetTime(100.0f);
        cGunshipBarrage barrage;
        tGunshipBarrageRequest request = Request(cGunshipBarrage::MODE_SINGLE, c.mAim);
        mStandIn.mHeading = 3.1415927f;  // the shell lands 30 feet back along -z
        request.mTargetPosition = c.mAim + COORD3(0, 0, 30.0f * FOOT);
        barrage.Fire(request, 2.0f);  // impact at 102
        const tGunshipShell& shell = barrage.GetShell(0);
        SetTime(100.5f);
        barrage.Update(0.1f);
        EXPECT_FALSE(shell.mStarted) << c.mWhat << ": the window is not open yet";
        SetTime(100.51f);
        barrage.Update(0.1f);
        if (c.mMiss) {
            EXPECT_EQ(shell.mScene, nullptr) << c.mWhat;
            EXPECT_FALSE(barrage.HasScheduledShot()) << c.mWhat;
            EXPECT_EQ(barrage.mEndTime, 100.51f) << c.mWhat;
            EXPECT_TRUE(Sent().empty()) << c.mWhat;
            continue;
        }
        ASSERT_TRUE(shell.mStarted) << c.mWhat;
        // Taken a thousandth of the ray short of the ground, back towards the gunship.
        ExpectNear(shell.mImpactPoint, c.mAim, c.mWhat, 1.2f);
        EXPECT_EQ(shell.mBreakableIndex, c.mPiece) << c.mWhat;
        EXPECT_EQ(barrage.mRequest.mBreakables, c.mBreakables) << c.mWhat;
        SetTime(101.5f);
        barrage.Update(1.0f);
        auto trails = SentOf(cGunshipDestroyGeoBroadcastEvent::TYPE);
        ASSERT_EQ(static_cast<int32_t>(trails.size()), c.mTrails) << c.mWhat << ": once per shell";
        if (c.mTrails == 1) {
            EXPECT_EQ(trails[0].mAction, 2);
            ExpectNear(trails[0].mFirst, shell.mTrailStart, c.mWhat);
            ExpectNear(trails[0].mSecond, shell.mImpactPoint, c.mWhat);
        }
        EXPECT_TRUE(SentOf(cPropCreationRequestBroadcastEvent::TYPE).empty()) << c.mWhat << ": the trail runs";
        SetTime(102.01f);
        barrage.Update(0.5f);
        auto explosions = SentOf(cPropCreationRequestBroadcastEvent::TYPE);
        ASSERT_EQ(explosions.size(), 1u) << c.mWhat;
        EXPECT_EQ(explosions[0].mName, c.mExplosion) << c.mWhat;
        EXPECT_EQ(explosions[0].mAction, 1) << c.mWhat << ": its three creation flags";
        ExpectNear(explosions[0].mFirst, shell.mImpactPoint, c.mWhat);
        EXPECT_EQ(shell.mImpactTime, -1.0f) << c.mWhat;
        EXPECT_EQ(shell.mScene, nullptr) << c.mWhat;
        EXPECT_TRUE(barrage.IsIdle()) << c.mWhat;
        EXPECT_EQ(barrage.mEndTime, 102.01f) << c.mWhat;
        const cBattleGunship::tBreakable& queued = Battle().mBreakables[0];
        EXPECT_EQ(queued.mBlastPoint, c.mPiece) << c.mWhat;
        EXPECT_EQ(queued.mPropId, c.mPiece > 0 ? explosions[0].mInstanceId : -1) << c.mWhat;
    }
}

// The battle keeps a piece's destruction once, in the slot that has it, and eight at most.
TEST_F(GunshipControllersTest, TheBattleQueuesEachPieceOnceAndEightAtMost) {
    cBattleGunship& battle = Battle();
    EXPECT_EQ(battle.QueueGeoDestruction(3, 500), 0);
    EXPECT_EQ(battle.QueueGeoDestruction(3, 501), 0) << "already there";
    EXPECT_EQ(battle.mBreakables[0].mPropId, 500);
    for (int32_t piece = 4; piece < 11; ++piece) EXPECT_GE(battle.QueueGeoDestruction(piece, 500 + piece), 1);
    EXPECT_EQ(battle.QueueGeoDestruction(12, 600), -1) << "a ninth";
    EXPECT_EQ(battle.QueueGeoDestruction(0, 601), -1) << "no piece";
    EXPECT_EQ(battle.QueueGeoDestruction(15, 602), -1) << "no piece";
    EXPECT_TRUE(battle.IsBreakablePresent(14));
    EXPECT_FALSE(battle.IsBreakablePresent(0));
    EXPECT_EQ(battle.GetGunnerProp(), mGunship) << "the gunship's own gun";
    EXPECT_EQ(battle.GetGunshipActor(), mBoss);
}

// The aim closes 0.2 of its gap every update whatever the frame time, and the owner aims from the
// muzzle at it; a shot goes out each update unless the target stands in the melee zone; the run ends
// after "strafe_shoot_time" with its end time. The history lag stays within the ten records.
TEST_F(GunshipControllersTest, TheStrafeChasesItsTargetAndHoldsFireBesideTheBoss) {
    mPlayer->SetPosition(COORD3(10, 0, 0));
    mPlayer->GetStatusInfo().mPosition = COORD3(10, 0, 0);
    cGunshipStrafe strafe;
    strafe.Start(mBoss, mPlayer, mGunship, COORD3(0, 0, 0));
    strafe.Update(0.01f);
    ExpectNear(strafe.mAimPoint, COORD3(2, 0, 0), "one fifth of the gap");
    strafe.Update(5.0f);
    ExpectNear(strafe.mAimPoint, COORD3(3.6f, 0, 0), "a fifth again, whatever the frame time");
    COORD3 muzzle;
    strafe.GetGunner()->GetMuzzle(muzzle, nullptr);
    const COORD3 way = COORD3::SafeNormalize(strafe.mAimPoint - muzzle);
    ExpectNear(mBoss->GetStatusInfo().mAimDirection, way, "from the muzzle to the aim");
    EXPECT_EQ(SentOf(cGunShotFiredBroadcastEvent::TYPE).size(), 2u);
    EXPECT_TRUE(strafe.IsActive());
    mStandIn.mHost = false;
    strafe.Update(0.01f);
    EXPECT_EQ(SentOf(cGunShotFiredBroadcastEvent::TYPE).size(), 2u) << "a client leaves the shot to the host";
    mStandIn.mHost = true;

    SetMeleeZone(5, -5, 15, 5);
    strafe.Update(1.0f);
    EXPECT_EQ(SentOf(cGunShotFiredBroadcastEvent::TYPE).size(), 2u) << "the target is beside the boss";
    Battle().mMeleeZone = nullptr;
    SetTime(107.0f);
    strafe.Update(5.0f);  // 11.02 seconds in all
    EXPECT_FALSE(strafe.IsActive());
    EXPECT_FALSE(strafe.mWasActive);
    EXPECT_EQ(strafe.mEndTime, 107.0f);

    gVodevidaBossTuning.mStarfeTargetCorrectionPerS = 3.0f;
    strafe.Start(mBoss, mPlayer, mGunship, COORD3(0, 0, 0));
    strafe.Update(0.1f);
    ExpectNear(strafe.mAimPoint, COORD3(10, 0, 0), "a fraction above 1 closes the whole gap, no more");

    struct tLag {
        float mFrequency, mLag;
        int32_t mRecords;
    };
    const tLag lags[] = {{1.0f, 5.0f, 5}, {1.0f, 9.5f, 9}, {3.0f, 5.0f, 9}, {-1.0f, 5.0f, 0}, {0.5f, 3.0f, 1}};
    for (const tLag& l : lags) {
        gVodevidaBossTuning.mUpdatePlayerlocFrequency = l.mFrequency;
        gVodevidaBossTuning.mStrafeTargetLag = l.mLag;
        EXPECT_EQ(cGunshipCoordinator::StrafeLagRecords(), l.mRecords) << l.mFrequency << " x " << l.mLag;
    }
}

// With both air strikes disabled (the defaults) the coordinator only flips its phase; enabled, it
// waits out the first delay, fires a triangle at the one actor in the barrage zone, then strafes from
// the position recorded five records back; the history shifts once a second.
TEST_F(GunshipControllersTest, TheCoordinatorAlternatesItsStrikesAfterTheirCooldowns) {
    Battle().mBarrageZone = tCylinderZone{0, -10, 0, 50};
    Battle().mSafeZone = tCylinderZone{100, 0, 100, 1};
    mPlayer->SetPosition(COORD3(10, 0, 0));
    mPlayer->GetStatusInfo().mPosition = COORD3(10, 0, 0);
    mPlayer->GetStatusInfo().mHealth = 100.0f;
    mBoss->SetPosition(COORD3(200, 0, 0));  // outside the barrage zone
    cGunshipCoordinator coordinator;
    for (int32_t phase : {2, 1, 2}) {
        coordinator.Update(0.1f);
        EXPECT_EQ(coordinator.mNextPhase, phase);
    }
    EXPECT_FALSE(coordinator.mBarrage.HasScheduledShot());
    EXPECT_FALSE(coordinator.mStrafe.IsActive());
    EXPECT_EQ(coordinator.PickTarget(), mPlayer);

    gVodevidaBossTuning.mDisableBarrage = false;
    gVodevidaBossTuning.mDisableStrafe = false;
    coordinator.mNextPhase = 1;
    Battle().mElapsed = 5.0f;
    EXPECT_NEAR(coordinator.BarrageCooldown(), 5.0f, 1e-4f) << "the first delay";
    coordinator.Update(0.1f);
    EXPECT_FALSE(coordinator.mBarrage.HasScheduledShot());
    // A second a frame, six frames: the history holds six records of the player.
    for (int32_t i = 0; i < 6; ++i) {
        mPlayer->SetPosition(COORD3(10.0f + static_cast<float>(i), 0, 0));
        SetTime(Time() + 1.01f);
        coordinator.RecordPositions();
    }
    EXPECT_EQ(coordinator.mHistory[0][0].x, 15.0f);
    EXPECT_EQ(coordinator.mHistory[0][5].x, 10.0f);
    Battle().mElapsed = 11.0f;
    coordinator.Update(0.1f);
    EXPECT_EQ(coordinator.mNextPhase, 2);
    EXPECT_EQ(coordinator.mLastBarrageTarget.Get(), mPlayer);
    EXPECT_EQ(Pending(coordinator.mBarrage).size(), 3u);
    coordinator.Update(0.1f);
    EXPECT_FALSE(coordinator.mStrafe.IsActive()) << "no strafe while shells are pending";

    // The barrage done: a strafe waits "barrage_to_strafe_delay" after its end.
    for (int32_t i = 0; i < 20 && coordinator.mBarrage.HasScheduledShot(); ++i) {
        SetTime(Time() + 0.5f);
        coordinator.Update(0.5f);
    }
    ASSERT_FALSE(coordinator.mBarrage.HasScheduledShot());
    EXPECT_FALSE(coordinator.mStrafe.IsActive());
    SetTime(coordinator.mBarrage.mEndTime + 6.1f);
    mPlayer->SetPosition(COORD3(40, 0, 0));
    coordinator.Update(0.1f);
    ASSERT_TRUE(coordinator.mStrafe.IsActive());
    EXPECT_EQ(coordinator.mNextPhase, 1);
    EXPECT_EQ(coordinator.mStrafe.mStartPoint.x, coordinator.mHistory[0][5].x) << "five records back";
    EXPECT_EQ(coordinator.BarrageCooldown(), cGunshipCoordinator::NOT_YET);
    // A strafe target who reaches the safe zone ends the run.
    mPlayer->SetPosition(COORD3(100, 0, 100));
    coordinator.Update(0.1f);
    EXPECT_FALSE(coordinator.mStrafe.IsActive());
}

// The coordinator finds the running battle on every update: once the battle ends it holds nothing of
// it and does nothing, and a battle started again is found again.
TEST_F(GunshipControllersTest, TheCoordinatorLetsGoOfABattleThatHasEnded) {
    cGunshipCoordinator coordinator;
    coordinator.Update(0.1f);
    EXPECT_EQ(coordinator.mBattle, &Battle());
    EXPECT_EQ(coordinator.mNextPhase, cGunshipCoordinator::PHASE_STRAFE);
    Battles().EndBattleByIndex(GUNSHIP);
    coordinator.Update(0.1f);
    EXPECT_EQ(coordinator.mBattle, nullptr);
    EXPECT_EQ(coordinator.mNextPhase, cGunshipCoordinator::PHASE_STRAFE) << "no battle, no phase flip";
    Battles().StartBattle(GUNSHIP, 1);
    coordinator.Update(0.1f);
    EXPECT_EQ(coordinator.mBattle, &Battle());
}

}  // namespace

namespace {

// The boss's call for a single shell is taken only when neither pick finds anyone and it is allowed;
// it is forgotten after the update either way.
TEST_F(GunshipControllersTest, AnOffTargetCallDropsOneShellWhenNobodyIsInTheBarrageZone) {
    mPlayer->GetStatusInfo().mHealth = 100.0f;
    mPlayer->SetPosition(COORD3(10, 0, 0));
    struct tCase {
        const char* mWhat;
        float mBarrageRadius;  // 0: no barrage zone
        bool mDisabled;
        size_t mShells;
    };
    const tCase cases[] = {
        {"nobody to pick", 0.0f, false, 1},
        {"not allowed", 0.0f, true, 0},
        {"someone to pick: the phases go on", 50.0f, false, 0},
    };
    for (const tCase& c : cases) {
        Battle().mBarrageZone = tCylinderZone{0, -10, 0, c.mBarrageRadius};
        gVodevidaBossTuning.mDisableOffTargetBarrage = c.mDisabled;
        cGunshipCoordinator coordinator;
        coordinator.RequestOffTargetStrike(mPlayer);
        coordinator.Update(0.1f);
        EXPECT_EQ(Pending(coordinator.mBarrage).size(), c.mShells) << c.mWhat;
        EXPECT_FALSE(coordinator.mOffTargetRequest) << c.mWhat;
        EXPECT_EQ(coordinator.mOffTargetActor.Get(), nullptr) << c.mWhat;
        if (c.mShells == 1) {
            EXPECT_EQ(coordinator.mBarrage.mRequest.mMode, cGunshipBarrage::MODE_SINGLE);
            EXPECT_EQ(coordinator.mBarrage.mRequest.mTargetActor.Get(), mPlayer);
        }
    }
}

}  // namespace
