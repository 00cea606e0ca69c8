// The gunship battle on a game scene: its destruction record (blasts, destroyed static props, their
// replay after a save is read), the orbit's figures, the delayed scenery destruction of a broken
// breakable, the area clamp, the nearest pending blast point and the receiver of the broadcast steps.
#include "source/common/ai/battlemanager/battlegunship.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "source/common/ai/aimanager.h"
#include "source/common/ai/aistreams.h"
#include "source/common/ai/battlemanager/battlemanager.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/gameservices/gameservices.h"
#include "source/common/ai/handlerservices.h"
#include "source/common/ai/environmentmanager/propnametables.h"
#include "source/common/ai/npcai/bossstates/bossdefinitions.h"
#include "source/common/ai/npcai/bossstates/npcaibossstateinfo.h"
#include "source/common/ai/npcai/bosstuning.h"
#include "source/common/ai/npcai/util/bosssupport.h"
#include "source/common/ai/environmentmanager/tests/testitems.h"
#include "source/common/ai/tests/factoryscope.h"
#include "source/common/ai/zonemanager/zonemanager.h"
#include "source/common/assets/assetfactoryobjects/item/actoritems.h"
#include "source/common/assets/assetfactoryobjects/item/simpleitems.h"
#include "source/common/assets/level.h"
#include "source/common/audio/audiomanager.h"
#include "source/common/assets/worldobjects.h"
#include "source/common/core/actormanager.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/tests/gametestworld.h"
#include "source/common/core/tests/twoscenesession.h"
#include "source/common/online/onlinesession.h"
#include "source/common/online/testing/onlinetesthook.h"

namespace {

constexpr int32_t GUNSHIP = 15;
constexpr int32_t GUNSHIP_LEVEL = 38;
constexpr float FOOT = 0.3048037f;

struct tSent {
    int32_t mType;
    int32_t mAction;
    int32_t mIndex;
    const cScene* mScene;
    std::string mName;
    COORD3 mPosition;
    COORD3 mVelocity;
};
std::vector<tSent>& Sent() {
    static std::vector<tSent> sent;
    return sent;
}
void RecordSent(cScene* scene, const cBroadcastEvent& event) {
    tSent sent{event.mBroadcastType, -1, -1, scene, "", COORD3(0, 0, 0), COORD3(0, 0, 0)};
    if (const auto* launch = dynamic_cast<const cCreateAndLaunchPropBroadcastEvent*>(&event)) {
        const cBaseItem* item = launch->mRequest.mParams.mItemDefinition;
        sent.mName = item != nullptr && item->GetName() != nullptr ? item->GetName() : "";
        sent.mPosition = launch->mRequest.mParams.mPosition;
        // The launch handler's speed.
        sent.mVelocity = launch->mDirection * 15.0f;
    }
    if (const auto* geo = dynamic_cast<const cGunshipDestroyGeoBroadcastEvent*>(&event)) {
        sent.mAction = geo->mAction;
        sent.mIndex = geo->mGeoIndex;
    }
    if (const auto* destroyed = dynamic_cast<const cStaticPropDestroyedBroadcastEvent*>(&event))
        sent.mIndex = destroyed->mPropId;
    Sent().push_back(sent);
}
int32_t CountSent(int32_t type, const cScene* scene = nullptr) {
    int32_t count = 0;
    for (const tSent& sent : Sent()) count += sent.mType == type && (scene == nullptr || sent.mScene == scene) ? 1 : 0;
    return count;
}

// The three debris items, in an item manager of the test's own.
struct tDebrisItems {
    tDebrisItems() {
        for (auto& item : mItems) mManager.AddTopLevel(item.get());
        cItemManager::SetInstance(&mManager);
    }
    ~tDebrisItems() { cItemManager::SetInstance(nullptr); }
    std::unique_ptr<cUtilityItem> mItems[3] = {testsupport::MakeItem<cUtilityItem>("debris_a"),
                                               testsupport::MakeItem<cUtilityItem>("debris_b"),
                                               testsupport::MakeItem<cUtilityItem>("debris_c")};
    testsupport::cBorrowedItems mManager;
};

class cBossCharacter : public cNPCItem {
public:
    explicit cBossCharacter(const char* name, int32_t bossType = 14, int32_t npcType = 0) {
        SetName(name, static_cast<int32_t>(std::strlen(name)));
        SetNameHash(HashName(name));
        mBossType = bossType;
        mNPCType = npcType;
    }
};

const char* const WEAPONS[] = {"VodevidaGunship",
                               "VodevidaHandGun",
                               "VodevidaFlare",
                               "VodevidaPreloadMajorExplosive",
                               "VodevidaPreloadMinorExplosive",
                               "VodevidaPreloadDebrisA",
                               "VodevidaPreloadDebrisB",
                               "VodevidaPreloadDebrisC"};

class BattleGunshipTest : public ::testing::Test {
protected:
    void SetUp() override {
        mSaved = gVodevidaBossTuning;
        // The boss file's figures.
        gVodevidaBossTuning.mOrbitRate = 10.0f;
        gVodevidaBossTuning.mOrbitRadius = 800.0f;
        gVodevidaBossTuning.mOrbitAltitude = 220.0f;
        gVodevidaBossTuning.mOrbitBankAngle = 10.0f;
        gVodevidaBossTuning.mOrbitCentre = COORD3(134.0f, 50.0f, -212.0f);
        gVodevidaBossTuning.mBreakableDelayTime = 0.5f;
        mWorld.Scene().GetAIManager()->GetLevel()->SetLevel(GUNSHIP_LEVEL, 0, 0, 0, 0);
        Sent().clear();
        mWorld.Broadcasts().SetSendObserver(RecordSent);
        Gunship().mDestruction.SetZoneManager(&mZones);
    }
    void TearDown() override {
        Gunship().mDestruction.SetZoneManager(nullptr);
        mWorld.Broadcasts().SetSendObserver(nullptr);
        gVodevidaBossTuning = mSaved;
    }
    cBattleManager& Battles() { return *mWorld.Scene().GetAIManager()->GetBattleManager(); }
    cBattleGunship& Gunship() { return *static_cast<cBattleGunship*>(Battles().mBattles[GUNSHIP]); }
    cZoneManager& Zones() { return mZones; }
    // Started with its boss and its eight weapons there: it readies at its first frame.
    void StartReady() {
        // Made whole at once: the readiness test waits on nothing but the battle's own registration.
        for (const char* name : WEAPONS)
            if (cDynamicProp* prop = mWorld.MakeProp(name, mCrate.get()))
                prop->mTransform->mFlag2 |= cBattleInterface::WEAPON_CREATED_BITS;
        cNPCActor* boss = Spawn(&mBossDefinition, 2);
        ASSERT_NE(boss, nullptr);
        boss->mControlState = 2;
        Battles().StartBattle(GUNSHIP, 1);
        Frame(0.0f);
        for (int32_t i = 0; i < 8; ++i) EXPECT_NE(Gunship().GetWeapon(i), nullptr) << WEAPONS[i];
        ASSERT_TRUE(Gunship().mReady);
    }
    cNPCActor* Spawn(cNPCItem* definition, int32_t slot) {
        tSpawnNPCRequest request;
        request.mCharacter = definition;
        request.mRequestedSlot = slot;
        return mWorld.Scene().GetActorManager()->SpawnNPC(request);
    }
    void Frame(float dt) {
        mWorld.Scene().SetElapsedSeconds(mWorld.Scene().GetElapsedSeconds() + dt);
        Battles().Update(dt);
    }

    tVodevidaBossTuning mSaved;
    testsupport::tGameObjectFactoryScope mFactory;
    gametest::cGameWorld mWorld;
    cGameServices mServices{mWorld.Scene()};
    cZoneManager mZones;
    cBossCharacter mBossDefinition{"cast_vodevida_boss"};
    cBossCharacter mSurvivorDefinition{"SampleSurvivor", 25, 2};
    std::unique_ptr<cUtilityItem> mCrate = testsupport::MakeItem<cUtilityItem>("Crate");
};

// A fresh record; blasts 1 to 14 run their named destruction once each and are marked gone off, 0 and
// 15 do nothing; a prop recorded twice keeps its slot and a 65th is not recorded.
TEST_F(BattleGunshipTest, TheDestructionRecordMarksBlastsAndKeepsSixtyFourProps) {
    cBattleGunshipDestructionManager& record = Gunship().mDestruction;
    EXPECT_EQ(record.mCurrentBlast, -1);
    EXPECT_EQ(record.mBlastPending[0], 0);
    for (int32_t k = 1; k < 15; ++k) EXPECT_EQ(record.mBlastPending[k], 1) << k;
    EXPECT_EQ(record.CountDestroyed(), 0);
    struct tCase {
        int32_t mPoint;
        const char* mName;  // null: nothing runs
    };
    const tCase cases[] = {{0, nullptr}, {15, nullptr}, {-1, nullptr}, {1, "blast_01"}, {9, "blast_09"}, {14, "blast_14"}};
    for (const tCase& c : cases) {
        const int32_t runs = Zones().GetDestructionRuns();
        record.TriggerBlast(c.mPoint);
        if (c.mName == nullptr) {
            EXPECT_EQ(Zones().GetDestructionRuns(), runs) << c.mPoint;
            continue;
        }
        EXPECT_EQ(Zones().GetDestructionRuns(), runs + 1) << c.mPoint;
        EXPECT_STREQ(Zones().GetLastDestructionName(), c.mName);
        EXPECT_EQ(record.mBlastPending[c.mPoint], 0) << c.mPoint;
    }
    EXPECT_EQ(record.mBlastPending[2], 1) << "the others are still to go off";
    EXPECT_EQ(record.AddDestroyed(500, 1, 2), 0);
    EXPECT_EQ(record.AddDestroyed(501, 0, 0), 1);
    EXPECT_EQ(record.AddDestroyed(500, 3, 3), 0) << "already recorded";
    EXPECT_EQ(record.mDestroyed[0].mCollision, 1) << "kept as first recorded";
    for (int32_t id = 502; id < 564; ++id) EXPECT_GE(record.AddDestroyed(id, 0, 0), 0);
    EXPECT_EQ(record.CountDestroyed(), 64);
    EXPECT_EQ(record.AddDestroyed(999, 0, 0), -1) << "a 65th is not recorded";
    record.Reset();
    EXPECT_EQ(record.CountDestroyed(), 0);
    EXPECT_EQ(record.mBlastPending[1], 1);
}

// A save written after three blasts and two destroyed props, read into the running battle: exactly
// those three destructions run again and both props are destroyed again; a record with a bad pending
// byte or a bad id fails and changes nothing, the base's part included.
TEST_F(BattleGunshipTest, ASaveAfterThreeBlastsReplaysExactlyThoseAndEveryRecordedProp) {
    cBattleGunship& battle = Gunship();
    Battles().StartBattle(GUNSHIP, 1);
    ASSERT_EQ(battle.mState, cBattleInterface::STATE_RUNNING);
    for (int32_t k : {2, 5, 11}) battle.DestroyBlast(k);
    battle.mDestruction.AddDestroyed(700, 1, -1);
    battle.mDestruction.AddDestroyed(701, 0, 2);
    const uint32_t size = cBattleInterface::RECORD_SIZE + cBattleGunshipDestructionManager::SERIALISED_SIZE;
    EXPECT_EQ(size, 113u + 783u);
    std::vector<uint8_t> bytes(size);
    cAIMemoryStream writer(bytes.data(), size, false);
    uint32_t cursor = 0;
    ASSERT_TRUE(battle.Serialise(&writer, &cursor, 0));
    ASSERT_EQ(cursor, size);
    battle.mDestruction.Reset();
    Sent().clear();
    const int32_t runs = Zones().GetDestructionRuns();
    cAIMemoryStream reader(bytes.data(), size, true);
    cursor = 0;
    ASSERT_TRUE(battle.Serialise(&reader, &cursor, cBattleInterface::APPLY_FLAG));
    EXPECT_EQ(cursor, size);
    EXPECT_EQ(Zones().GetDestructionRuns(), runs + 3) << "exactly the three blasts";
    EXPECT_STREQ(Zones().GetLastDestructionName(), "blast_11");
    std::vector<int32_t> replayed;
    for (const tSent& sent : Sent())
        if (sent.mType == cStaticPropDestroyedBroadcastEvent::TYPE) replayed.push_back(sent.mIndex);
    EXPECT_EQ(replayed, (std::vector<int32_t>{700, 701}));
    for (int32_t k = 1; k < 15; ++k) EXPECT_EQ(battle.mDestruction.mBlastPending[k], k == 2 || k == 5 || k == 11 ? 0 : 1);

    struct tBad {
        const char* mWhat;
        uint32_t mOffset;
        uint8_t mByte;
    };
    const uint32_t pending = cBattleInterface::RECORD_SIZE + 64 * 12;
    const tBad bad[] = {{"a pending byte of 2", pending + 4, 2},
                        {"an id below -1", cBattleInterface::RECORD_SIZE + 3 * 12 + 3, 0x80}};
    for (const tBad& b : bad) {
        std::vector<uint8_t> broken = bytes;
        broken[b.mOffset] = b.mByte;
        battle.mDestruction.Reset();
        battle.mDestruction.AddDestroyed(42, 0, 0);
        battle.mMissionStarted = false;
        cAIMemoryStream badReader(broken.data(), size, true);
        cursor = 0;
        EXPECT_FALSE(battle.Serialise(&badReader, &cursor, cBattleInterface::APPLY_FLAG)) << b.mWhat;
        EXPECT_EQ(battle.mDestruction.CountDestroyed(), 1) << b.mWhat;
        EXPECT_EQ(battle.mDestruction.mDestroyed[0].mId, 42) << b.mWhat;
        EXPECT_FALSE(battle.mMissionStarted) << b.mWhat << ": the base's part is left too";
    }
    Battles().EndBattleByIndex(GUNSHIP);
}

// The orbit's figures: 243.843 m out and 67.057 m above the centre at every angle, heading a quarter
// turn behind the angle, and a full turn in 36 s of frames; the end clears the gunship's flag, gives
// up the partners and takes the explosions' props.
TEST_F(BattleGunshipTest, TheGunshipCirclesAtItsRadiusAndHeightOnceEveryThirtySixSeconds) {
    EXPECT_NEAR(800.0f * FOOT, 243.843f, 1e-3f);
    EXPECT_NEAR(220.0f * FOOT, 67.057f, 1e-3f);
    const COORD3 centre(134.0f, 50.0f, -212.0f);
    for (float angle : {-2.35621f, 0.0f, 1.0f, 3.14159f}) {
        const COORD3 at = cBattleGunship::OrbitPosition(angle);
        EXPECT_NEAR(std::hypot(at.x - centre.x, at.z - centre.z), 243.843f, 1e-2f) << angle;
        EXPECT_NEAR(at.y - centre.y, 67.057f, 1e-3f) << angle;
        EXPECT_NEAR(at.x - centre.x, std::sin(angle) * 243.843f, 1e-2f) << angle;
    }
    // The bank rolls about the heading's forward axis: that axis stays level.
    const QUAT rotation = cBattleGunship::OrbitRotation(0.5f, 10.0f * 3.14159265f / 180.0f);
    const COORD3 forward = rotation.RotateVector(COORD3(0.0f, 0.0f, 1.0f));
    EXPECT_NEAR(forward.y, 0.0f, 1e-4f);
    EXPECT_NEAR(std::atan2(forward.x, forward.z), 0.5f, 1e-4f);
    cBattleGunship& battle = Gunship();
    StartReady();
    EXPECT_FLOAT_EQ(battle.mOrbit.mAngle, cBattleGunship::ORBIT_START_ANGLE);
    cDynamicProp* ship = battle.GetGunship();
    ASSERT_NE(ship, nullptr);
    EXPECT_EQ(battle.GetWeapon(0), ship);
    EXPECT_FLOAT_EQ(ship->mTransform->mVisibleDistance, 2000.0f);
    // The boss's animations find the hand gun and the flare in the partner slots while it runs.
    EXPECT_EQ(battle.mPartners[1].Get(), battle.GetWeapon(1));
    EXPECT_EQ(battle.mPartners[2].Get(), battle.GetWeapon(2));
    ASSERT_NE(battle.mPartners[1].Get(), nullptr);
    Frame(9.0f);
    const COORD3 quarter = cBattleGunship::OrbitPosition(cBattleGunship::ORBIT_START_ANGLE + 3.14159265f / 2.0f);
    EXPECT_NEAR(ship->mTransform->mPosition.x, quarter.x, 1e-2f) << "a quarter turn in 9 s";
    EXPECT_NEAR(ship->mTransform->mPosition.z, quarter.z, 1e-2f);
    for (int32_t i = 0; i < 27; ++i) Frame(1.0f);
    EXPECT_NEAR(battle.mOrbit.mAngle - cBattleGunship::ORBIT_START_ANGLE, 2.0f * 3.14159265f, 1e-3f);
    EXPECT_NEAR(battle.mOrbit.mHeading, battle.mOrbit.mAngle - 3.14159265f / 2.0f, 1e-5f);
    EXPECT_NEAR(battle.mOrbit.mBank, 10.0f * 3.14159265f / 180.0f, 1e-5f);
    ship->mTransform->mFlag |= cBattleGunship::GUNSHIP_FLAG_CLEARED_AT_END;
    // The end takes the explosions' props and leaves the rest.
    cDynamicProp* explosions[] = {mWorld.MakeProp("GunshipMajorExplosion", mCrate.get()),
                                  mWorld.MakeProp("GunshipMinorExplosion", mCrate.get())};
    cDynamicProp* crate = mWorld.MakeProp("GunshipCrate", mCrate.get());
    Battles().EndBattleByIndex(GUNSHIP);
    for (cDynamicProp* explosion : explosions) {
        ASSERT_NE(explosion, nullptr);
        EXPECT_NE(explosion->mTransform->mFlag2 & cDynamicProp::FLAG2_PENDING_DESTROY, 0u);
    }
    EXPECT_EQ(crate->mTransform->mFlag2 & cDynamicProp::FLAG2_PENDING_DESTROY, 0u);
    EXPECT_EQ(ship->mTransform->mFlag & cBattleGunship::GUNSHIP_FLAG_CLEARED_AT_END, 0u);
    EXPECT_EQ(battle.mPartners[1].Get(), nullptr);
    EXPECT_EQ(battle.mPartners[2].Get(), nullptr);
}

// A watched breakable that breaks goes off at once and, after half a second, sends its scenery
// destruction once; an unwatched one, or one before the battle runs, does nothing.
TEST_F(BattleGunshipTest, ABrokenBreakableBlastsAtOnceAndDestroysItsSceneryOnceHalfASecondLater) {
    tDebrisItems items;
    cBattleGunship& battle = Gunship();
    ASSERT_TRUE(battle.WatchBreakable(77, 3));
    battle.OnBreakableBroken(77);
    EXPECT_EQ(battle.mBreakables[0].mPropId, 77) << "not running yet";
    StartReady();
    ASSERT_TRUE(battle.WatchBreakable(77, 3));
    EXPECT_FALSE(battle.WatchBreakable(78, 0)) << "point 0 is no point";
    battle.OnBreakableBroken(12345);
    Frame(0.1f);
    Sent().clear();
    battle.OnBreakableBroken(77);
    EXPECT_EQ(CountSent(cCreateAndLaunchPropBroadcastEvent::TYPE), 10) << "its blast at once";
    EXPECT_EQ(Zones().GetDestructionRuns(), 0) << "its scenery later";
    EXPECT_EQ(battle.mBreakables[0].mPropId, -1);
    EXPECT_GT(battle.mBreakables[0].mTime, 0.0f);
    Sent().clear();
    const auto geoSent = [] {
        int32_t count = 0;
        for (const tSent& sent : Sent())
            count += sent.mType == cGunshipDestroyGeoBroadcastEvent::TYPE && sent.mAction == 1 && sent.mIndex == 3;
        return count;
    };
    Frame(0.3f);
    EXPECT_EQ(geoSent(), 0) << "before the delay";
    Frame(0.3f);
    EXPECT_EQ(geoSent(), 1);
    EXPECT_EQ(Zones().GetDestructionRuns(), 1) << "the event destroys the scenery here too";
    EXPECT_STREQ(Zones().GetLastDestructionName(), "blast_03");
    EXPECT_EQ(battle.mBreakables[0].mBlastPoint, 0);
    EXPECT_FLOAT_EQ(battle.mBreakables[0].mTime, -1.0f);
    Frame(0.3f);
    Frame(1.0f);
    EXPECT_EQ(geoSent(), 1) << "once";
    EXPECT_EQ(Zones().GetDestructionRuns(), 1) << "once";
    Battles().EndBattleByIndex(GUNSHIP);
}

// Without the allowed area nothing is clamped; inside it the point stays; outside it is clamped into
// the corners' box in the battle's frame, at its own height.
TEST_F(BattleGunshipTest, KeepInAreaClampsIntoTheAreasBoxAtThePointsHeight) {
    cBattleGunship& battle = Gunship();
    battle.mOrigin = COORD3(10.0f, 0.0f, 20.0f);
    battle.mHeading = 1.5707963f;
    cMarkedZone area;
    // The box from (-2, -3) to (2, 3) in the battle's frame.
    const COORD3 local[] = {{-2, 0, -3}, {2, 0, -3}, {2, 0, 3}, {-2, 0, 3}};
    for (int32_t i = 0; i < cMarkedZone::NUM_POINTS; ++i) area.mPoints[i] = battle.LocalToWorld(local[i]);
    struct tCase {
        const char* mWhat;
        bool mWithArea;
        COORD3 mLocal;
        bool mInside;
        COORD3 mClampedLocal;
    };
    const tCase cases[] = {
        {"no area", false, {9, 4, 9}, true, {9, 4, 9}},
        {"inside", true, {1, 4, -1}, true, {1, 4, -1}},
        {"beyond x", true, {5, 4, 1}, false, {2, 4, 1}},
        {"beyond both", true, {-7, -2, 8}, false, {-2, -2, 3}},
    };
    for (const tCase& c : cases) {
        battle.mAllowableZone = c.mWithArea ? &area : nullptr;
        const COORD3 point = battle.LocalToWorld(c.mLocal);
        COORD3 out;
        EXPECT_EQ(battle.KeepInArea(point, out), c.mInside) << c.mWhat;
        const COORD3 back = battle.WorldToLocal(out);
        EXPECT_NEAR(back.x, c.mClampedLocal.x, 1e-3f) << c.mWhat;
        EXPECT_NEAR(back.z, c.mClampedLocal.z, 1e-3f) << c.mWhat;
        EXPECT_FLOAT_EQ(out.y, point.y) << c.mWhat;
    }
    battle.mAllowableZone = nullptr;
}

// The boss's blows: the direction is the bearing from him for a throw-off, else that bearing less the
// victim's heading; a survivor under AI control takes twice the damage. A glove's blow on him deals
// 0.4 of its damage. A hit between two others is left alone.
TEST_F(BattleGunshipTest, TheBossesHitRulesHoldTheirCases) {
    gVodevidaBossTuning.mVsSurvivorDamageMod = 2.0f;
    cBattleGunship& battle = Gunship();
    StartReady();
    cGameActor* boss = battle.GetBossActor(0);
    ASSERT_NE(boss, nullptr);
    boss->SetPosition(COORD3(0.0f, 0.0f, 0.0f));
    gametest::cTestActor player(mWorld);
    player.SetPosition(COORD3(3.0f, 0.0f, 3.0f));  // a bearing of a quarter of pi
    player.SetHeading(1.0f);
    cNPCActor* survivor = Spawn(&mSurvivorDefinition, 3);
    ASSERT_NE(survivor, nullptr);
    survivor->mControlState = 0;
    survivor->SetPosition(COORD3(0.0f, 0.0f, -4.0f));  // a bearing of pi
    survivor->SetHeading(0.0f);
    const float quarter = 3.14159265f / 4.0f;
    // A glove, of the first listed kind, and a plain crate.
    gVodevidaBossTuning.mGloveWeaponDamageMod = 0.4f;
    cDynamicProp* glove = mWorld.MakeProp("Glove", mCrate.get());
    ASSERT_NE(glove, nullptr);
    glove->mNameHash = GetItemKindHash(LISTED_GLOVE_KINDS[0]);
    cDynamicProp* crate = mWorld.MakeProp("Crate", mCrate.get());
    struct tCase {
        const char* mWhat;
        cGameActor* mAttacker;
        cGameActor* mVictim;
        cDynamicProp* mSource;
        int32_t mType;
        float mDirection;
        float mDamage;
    };
    const tCase cases[] = {
        {"a throw-off takes the bearing", boss, &player, nullptr, tHitInfo::HIT_TYPE_THROWN_OFF, quarter, 10.0f},
        {"another blow the bearing less the heading", boss, &player, nullptr, 2, quarter - 1.0f, 10.0f},
        {"a survivor under AI control, twice", boss, survivor, nullptr, 2, 3.14159265f, 20.0f},
        {"not the boss's", &player, survivor, nullptr, 2, 0.5f, 10.0f},
        {"a glove on the boss deals 0.4", &player, boss, glove, 2, 0.5f, 4.0f},
        {"a crate on the boss, from no target of his", &player, boss, crate, 2, 0.5f, 10.0f},
    };
    for (const tCase& c : cases) {
        tHitInfo hit;
        hit.mAttacker = c.mAttacker;
        hit.mVictim = c.mVictim;
        hit.mSource = c.mSource;
        hit.mAttackType = c.mType;
        hit.mDamage = 10.0f;
        hit.mHitDirection = 0.5f;
        battle.OnHit(hit);
        EXPECT_NEAR(std::fabs(hit.mHitDirection), std::fabs(c.mDirection), 1e-4f) << c.mWhat;
        EXPECT_FLOAT_EQ(hit.mDamage, c.mDamage) << c.mWhat;
        EXPECT_EQ(hit.mAttackType, c.mType) << c.mWhat;
    }
    // Vulnerable (boss state 33), he takes his blows scaled by the vulnerable factor.
    const float savedVulnerableMod = gVodevidaBossTuning.mVsVodevidaWhileVulnerableMod;
    gVodevidaBossTuning.mVsVodevidaWhileVulnerableMod = 3.0f;
    cNPCAIBossStateInfo& info = static_cast<cNPCActor*>(boss)->GetNPCStatusInfo()->mBossStateInfo;
    tBossStateDef& vulnerable = BossStateDefTable[cBattleGunship::BOSS_KEY][cBattleGunship::STATE_GROUP_VULNERABLE];
    vulnerable.mKind = cBattleGunship::BOSS_KEY;
    vulnerable.mState = cBattleGunship::STATE_GROUP_VULNERABLE;
    info.EnterState(&vulnerable, 0.0f);
    tHitInfo hit;
    hit.mAttacker = &player;
    hit.mVictim = boss;
    hit.mSource = crate;
    hit.mAttackType = 2;
    hit.mDamage = 10.0f;
    battle.OnHit(hit);
    EXPECT_FLOAT_EQ(hit.mDamage, 30.0f);
    gVodevidaBossTuning.mVsVodevidaWhileVulnerableMod = savedVulnerableMod;
    Battles().EndBattleByIndex(GUNSHIP);
}

// A blast offline: ten debris props in the cycle of the three names, each one metre out from the blast
// point, thrown up at ten to ninety degrees at 7 to 10 m/s, with the effect and the sound at the point.
TEST_F(BattleGunshipTest, ABlastThrowsTenDebrisPropsOutFromItsPoint) {
    tDebrisItems items;
    cBattleGunship& battle = Gunship();
    StartReady();
    Sent().clear();
    battle.Blast(7);
    const COORD3 point = battle.GetBlastPoint(7);
    std::vector<std::string> names;
    for (const tSent& sent : Sent()) {
        if (sent.mType != cCreateAndLaunchPropBroadcastEvent::TYPE) continue;
        names.push_back(sent.mName);
        const COORD3 out = sent.mPosition - point;
        EXPECT_NEAR(std::hypot(out.x, out.z), 1.0f, 1e-4f);
        EXPECT_NEAR(out.y, 0.0f, 1e-4f);
        const float speed = sent.mVelocity.Length();
        EXPECT_GE(speed, 7.0f - 1e-3f);
        EXPECT_LE(speed, 10.0f + 1e-3f);
        const float pitch = std::asin(sent.mVelocity.y / speed);
        EXPECT_GE(pitch, 10.0f * 3.14159265f / 180.0f - 1e-3f);
        // Thrown the way it was placed out.
        EXPECT_GT(out.x * sent.mVelocity.x + out.z * sent.mVelocity.z, -1e-4f);
    }
    const std::vector<std::string> cycle = {"debris_a", "debris_b", "debris_c", "debris_a", "debris_b",
                                            "debris_c", "debris_a", "debris_b", "debris_c", "debris_a"};
    EXPECT_EQ(names, cycle);
    Sent().clear();
    battle.Blast(0);
    battle.Blast(15);
    EXPECT_EQ(CountSent(cCreateAndLaunchPropBroadcastEvent::TYPE), 0) << "no point, no blast";
    Battles().EndBattleByIndex(GUNSHIP);
}

// The nearest point still to go off within the radius; 0 when none is.
TEST_F(BattleGunshipTest, TheNearestBlastPointIsThePendingOneWithinTheRadius) {
    cBattleGunship& battle = Gunship();
    const cBattleGunshipDestructionManager& record = battle.mDestruction;
    const COORD3 p4 = battle.GetBlastPoint(4);
    EXPECT_EQ(cBattleGunship::NearestBlastPoint(record, p4.x + 0.5f, p4.z, 2.0f), 4);
    EXPECT_EQ(cBattleGunship::NearestBlastPoint(record, p4.x + 50.0f, p4.z, 2.0f), 0);
    battle.mDestruction.TriggerBlast(4);
    EXPECT_EQ(cBattleGunship::NearestBlastPoint(record, p4.x + 0.5f, p4.z, 2.0f), 0) << "gone off";
    const COORD3 none = battle.GetBlastPoint(15);
    EXPECT_EQ(none.x, 0.0f);
    EXPECT_EQ(none.z, 0.0f);
}

// The broadcast step reaches the running battle by action; its table holds the fifteen points, and
// a trail is filled in turn, modulo eight, for the trail time.
TEST_F(BattleGunshipTest, TheGunshipStepReachesTheRunningBattleByAction) {
    cHandlerServices& services = mWorld.Scene().GetAIManager()->GetHandlerServices();
    EXPECT_EQ(services.GetMinigameTableSize(eMinigameStep::GUNSHIP), 15);
    EXPECT_FALSE(services.IsBattleActive(GUNSHIP));
    cBattleGunship& battle = Gunship();
    StartReady();
    EXPECT_TRUE(services.IsBattleActive(GUNSHIP));
    tMinigameStepArgs args;
    args.mValues[0] = 1;
    args.mValues[1] = 6;
    services.RunMinigameStep(eMinigameStep::GUNSHIP, args);
    EXPECT_EQ(battle.mDestruction.mBlastPending[6], 0);
    EXPECT_STREQ(Zones().GetLastDestructionName(), "blast_06");
    args.mValues[0] = 2;
    args.mVectors[0] = COORD3(0.0f, 10.0f, 0.0f);
    args.mVectors[1] = COORD3(3.0f, 0.0f, 0.0f);
    for (int32_t i = 0; i < 9; ++i) services.RunMinigameStep(eMinigameStep::GUNSHIP, args);
    EXPECT_EQ(battle.mTrailNext, 1) << "nine trails, modulo eight";
    for (const auto& trail : battle.mTrails) EXPECT_TRUE(trail.mActive);
    Frame(1.0f);
    EXPECT_TRUE(battle.mTrails[1].mActive);
    // Each trail's looping fly sound follows it, in the sub-mix of no actor.
    int32_t flying = 0;
    for (int32_t handle = 0; handle < cAudioManager::MAX_PROP_SOUNDS; ++handle) {
        const cAudioManager::tPropSound* sound = cAudioManager::Instance().GetSound(handle);
        if (sound == nullptr || std::strcmp(sound->mName, "GunshipBombFly") != 0) continue;
        ++flying;
        EXPECT_STREQ(sound->mBank, "fx_gunship");
        EXPECT_STREQ(sound->mSubMix, cAudioManager::GetActorAudioRole(nullptr));
    }
    EXPECT_EQ(flying, cBattleGunship::NUM_TRAILS);
    Frame(0.6f);
    for (const auto& trail : battle.mTrails) EXPECT_FALSE(trail.mActive) << "after 1.5 s";
    const float nan = std::numeric_limits<float>::quiet_NaN();
    battle.StartTrail(COORD3(nan, 0.0f, 0.0f), COORD3(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(battle.mTrailNext, 1) << "a trail that is no number is not started";
    Battles().EndBattleByIndex(GUNSHIP);
}

// Two machines over loopback, both running the battle: the host's blast event goes off on both, and
// the debris launches go out from the host alone, ten in all; a destruction record read into the
// joining client destroys the same static props there.
TEST(BattleGunshipCoop, ABlastThrowsItsDebrisOnceAndAJoinerReplaysTheRecord) {
    using gametest::cTwoSceneSession;
    tDebrisItems items;
    cTwoSceneSession session;
    cGameServices hostServices{session.Scene(cTwoSceneSession::HOST)};
    cGameServices clientServices{session.Scene(cTwoSceneSession::CLIENT)};
    const auto manager = [&](int32_t machine) { return session.Scene(machine).GetAIManager()->GetBattleManager(); };
    const auto gunship = [&](int32_t machine) {
        return static_cast<cBattleGunship*>(manager(machine)->mBattles[GUNSHIP]);
    };
    cZoneManager zones[2];
    SetActiveOnlineUser(tOnlineUser{true, true, 1});
    for (int32_t machine : {cTwoSceneSession::HOST, cTwoSceneSession::CLIENT}) {
        session.As(machine, [&] {
            session.Scene(machine).GetAIManager()->GetLevel()->SetLevel(GUNSHIP_LEVEL, 0, 0, 0, 0);
            gunship(machine)->mDestruction.SetZoneManager(&zones[machine]);
            manager(machine)->StartBattle(GUNSHIP, 1);
        });
        session.Broadcasts(machine).SetSendObserver(RecordSent);
    }
    session.Pump();
    Sent().clear();
    cGunshipDestroyGeoBroadcastEvent blast;
    blast.SetKind0(9);
    session.Send(cTwoSceneSession::HOST, blast);
    session.Pump();
    EXPECT_EQ(CountSent(cCreateAndLaunchPropBroadcastEvent::TYPE, &session.Scene(cTwoSceneSession::HOST)), 10);
    EXPECT_EQ(CountSent(cCreateAndLaunchPropBroadcastEvent::TYPE, &session.Scene(cTwoSceneSession::CLIENT)), 0)
        << "the client's blast throws nothing of its own";

    // The host's record after two blasts and a broken static prop, read by the client as it joins.
    cBattleGunship& host = *gunship(cTwoSceneSession::HOST);
    session.As(cTwoSceneSession::HOST, [&] {
        host.DestroyBlast(3);
        host.DestroyBlast(12);
        host.mDestruction.AddDestroyed(900, 1, 0);
    });
    const uint32_t size = cBattleInterface::RECORD_SIZE + cBattleGunshipDestructionManager::SERIALISED_SIZE;
    std::vector<uint8_t> bytes(size);
    uint32_t cursor = 0;
    session.As(cTwoSceneSession::HOST, [&] {
        cAIMemoryStream writer(bytes.data(), size, false);
        ASSERT_TRUE(host.Serialise(&writer, &cursor, 0));
    });
    Sent().clear();
    session.As(cTwoSceneSession::CLIENT, [&] {
        cAIMemoryStream reader(bytes.data(), size, true);
        cursor = 0;
        ASSERT_TRUE(gunship(cTwoSceneSession::CLIENT)->Serialise(&reader, &cursor, cBattleInterface::APPLY_FLAG));
    });
    EXPECT_EQ(zones[cTwoSceneSession::CLIENT].GetDestructionRuns(), 2);
    EXPECT_STREQ(zones[cTwoSceneSession::CLIENT].GetLastDestructionName(), "blast_12");
    std::vector<int32_t> replayed;
    for (const tSent& sent : Sent())
        if (sent.mType == cStaticPropDestroyedBroadcastEvent::TYPE &&
            sent.mScene == &session.Scene(cTwoSceneSession::CLIENT))
            replayed.push_back(sent.mIndex);
    EXPECT_EQ(replayed, std::vector<int32_t>{900});
    for (int32_t machine : {cTwoSceneSession::HOST, cTwoSceneSession::CLIENT}) {
        session.Broadcasts(machine).SetSendObserver(nullptr);
        session.As(machine, [&] {
            manager(machine)->EndBattleByIndex(GUNSHIP);
            gunship(machine)->mDestruction.SetZoneManager(nullptr);
        });
    }
    SetActiveOnlineUser(tOnlineUser{});
}

}  // namespace
