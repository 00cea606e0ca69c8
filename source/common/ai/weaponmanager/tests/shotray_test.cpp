// The shot ray over a scripted world of ordered hits: the punch-through count cuts the hits (kept to the
// record's ten), the shot stops at the last hit it may take, a player's own proxy is never his hit, each
// hit names the game object behind it, and the aim builders draw their spreads only where they may.
#include "source/common/ai/weaponmanager/shotray.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "library/physicslib/common/physicsobject.h"
#include "library/physicslib/common/physicsproxyobject.h"
#include "library/renderlib/common/animationposebuffer.h"
#include "library/systemlib/common/timer.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/gameobjectfactory.h"
#include "source/common/ai/environmentmanager/launchers.h"
#include "source/common/ai/environmentmanager/tests/testitems.h"
#include "source/common/ai/npcai/util/npcaibossutil.h"
#include "source/common/ai/physics/actorproxies.h"
#include "source/common/ai/physics/worldcollisionlistener.h"
#include "source/common/ai/tests/lonezombie.h"
#include "source/common/ai/weaponmanager/tests/scriptedshotworld.h"
#include "source/common/ai/weaponmanager/weaponmanager.h"
#include "source/common/ai/zombiestates.h"
#include "source/common/assets/assetfactoryobjects/item/actoritems.h"
#include "source/common/assets/assetfactoryobjects/item/weapon/weaponitems.h"
#include "source/common/assets/gameactors/actorstatusinfo/npcstatusinfo.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/core/actormanager.h"
#include "source/common/core/tests/gametestworld.h"

namespace {

// Shared stage for the shot tests: a game world with one player, three zombies with a proxy each,
// a static wall and a rifle item. The rays never meet real geometry; a test puts a
// cScriptedShotWorld on its own stack and the code under test casts into that. Tests change
// mRifle's fields directly, and a gun built on a prop of that item picks the change up at its next
// shot.
class ShotRayTest : public ::testing::Test {
protected:
    // The factory is created before the world and only when none exists yet; mOwnFactory remembers
    // that, so TearDown destroys just the instance this fixture made and leaves one made elsewhere
    // alone.
    void SetUp() override {
        mOwnFactory = cGameObjectFactory::Instance() == nullptr;
        if (mOwnFactory) cGameObjectFactory::CreateInstance();
        mWorld = std::make_unique<gametest::cGameWorld>();
        mPlayer = mWorld->ActivePlayer(0);
        mRifle = testsupport::MakeItem<cFirearmItem>("TestRifle");
        mRifle->mMaxBulletDistance = 100.0f;
        mRiflePropItem = mRifle.get();
        mZombies[0].Renew(&mWorld->Scene(), 0);
        mZombies[1].Renew(&mWorld->Scene(), 1);
        mZombies[2].Renew(&mWorld->Scene(), 2);
        // A hit carries only a collidable, so the owner link is what leads from a proxy back to
        // its zombie. Without it the crowd's hits could not be told apart as mZombies[0] to
        // mZombies[2].
        for (int32_t i = 0; i < 3; ++i) mZombieProxies[i].mProxyOwner = &mZombies[i];
        mPlayerProxy.mProxyOwner = mPlayer;
        mWall.mType = cWorldCollisionListener::TYPE_STATIC;
    }
    // Runs in the reverse order of SetUp. Props go first, while the environment manager that holds
    // them and the rifle item they were made from still exist; then the world, and the factory
    // last.
    void TearDown() override {
        mWorld->Scene().GetAIManager()->GetEnvironmentManager()->DestroyAllObjects();
        mWorld.reset();
        if (mOwnFactory) cGameObjectFactory::DestroyInstance();
    }
    cWeaponManager& Weapons() {
        return *static_cast<cWeaponManager*>(mWorld->Scene().GetAIManager()->GetMember(AI_MEMBER_WEAPON_MANAGER));
    }
    // Three zombies, a wall behind them, along a 100-long ray up +z.
    void LayOutCrowd(testsupport::cScriptedShotWorld& world) {
        // Fractions 0.1, 0.2 and 0.3, which on Ray() put the zombies at z = 10, 20 and 30. The
        // wall's 0.5 below puts it at z = 50, and its non-zero shape key makes Add mark the key as
        // valid.
        for (int32_t i = 0; i < 3; ++i) world.Add(0.1f * static_cast<float>(i + 1), &mZombieProxies[i]);
        world.Add(0.5f, &mWall, COORD3(0.0f, 0.0f, -1.0f), 7);
    }
    // Starting at the origin and running 100 along +z makes a stop easy to check: its z is 100
    // times the fraction of the hit. Each call gives a fresh ray with no hits recorded from an
    // earlier cast.
    static tShotRay Ray() {
        tShotRay ray;
        ray.mStart = COORD3(0.0f, 0.0f, 0.0f);
        ray.mEnd = COORD3(0.0f, 0.0f, 100.0f);
        return ray;
    }

    bool mOwnFactory = false;
    std::unique_ptr<gametest::cGameWorld> mWorld;
    cGameActor* mPlayer = nullptr;
    std::unique_ptr<cFirearmItem> mRifle;
    const cFirearmItem* mRiflePropItem = nullptr;
    testsupport::cLoneZombie mZombies[3];
    cZombieProxyObject mZombieProxies[3];
    // A different object from mPlayer->mProxy, though both belong to the player. The scripted
    // world drops an ignored collidable by pointer, so this one still comes back as a hit and has
    // to be recognised by its owner.
    cActorProxyObject mPlayerProxy{PLAYER_PROXY_TYPE, PLAYER_PROXY_MASK, 0};
    cPhysicsObject mWall;
};

// Each case follows one count through three results: the hits asked of the world, the hits
// recorded and where the shot stops. With a count of 3 the query asks for 3, gets the zombies at
// 0.1, 0.2 and 0.3, and stops at z = 30, so the wall at 50 is not reached. With 50 the query is
// capped at 10, but the layout has four hits to give.
TEST_F(ShotRayTest, ThePunchThroughCountCutsTheHitsAndTheShotStopsAtTheLastItMayTake) {
    cDynamicProp* prop = mWorld->MakeProp("TestRifle", mRifle.get());
    ASSERT_NE(prop, nullptr);
    cGun gun(prop);
    const struct {
        const char* mWhat;
        bool mGun;
        int32_t mPunchThrough;
        int32_t mAsked;  // hits the query is sized for
        int32_t mHits;
        float mStopZ;
    } cases[] = {
        {"no gun takes every hit", false, 0, 10, 4, 50.0f},
        {"one stops at the first zombie", true, 1, 1, 1, 10.0f},
        {"three punch through the crowd", true, 3, 3, 3, 30.0f},
        {"a count past the record is kept to ten", true, 50, 10, 4, 50.0f},
        {"a count below one still takes one hit", true, 0, 1, 1, 10.0f},
    };
    for (const auto& c : cases) {
        // Constructing the world installs it as the current shot world and its destructor puts the
        // previous one back, so each case starts with no hits and no recorded rays.
        testsupport::cScriptedShotWorld world;
        LayOutCrowd(world);
        // Also set when no gun is passed. That case holds a count of 0 and still expects ten hits
        // asked, which shows that the limit comes from the gun argument and not from the item.
        mRifle->mZombiePunchThroughCount = c.mPunchThrough;
        tShotRay ray = Ray();
        const COORD3 stop = CastShotRay(&mWorld->Scene(), ray, c.mGun ? &gun : nullptr);
        // An assertion and not an expectation, because the next line indexes mRays[0]. It also
        // pins the cast to a single query, however many hits are punched through.
        ASSERT_EQ(world.mRays.size(), 1u) << c.mWhat;
        EXPECT_EQ(world.mRays[0].mMaxHits, c.mAsked) << c.mWhat;
        EXPECT_NEAR(stop.z, c.mStopZ, 1e-4f) << c.mWhat;
        // Recorded hits are packed from the front, so the first null collidable marks their end.
        // The bound keeps the scan inside the record when all its entries are filled.
        int32_t hits = 0;
        while (hits < MAX_BULLET_PUNCH_THROUGH && ray.mHits[hits].mCollidable != nullptr) ++hits;
        EXPECT_EQ(hits, c.mHits) << c.mWhat;
        for (int32_t i = 0; i < hits; ++i) {
            EXPECT_NEAR(ray.mHitPoints[i].z, 100.0f * ray.mHits[i].mFraction, 1e-4f) << c.mWhat;
            // The order of LayOutCrowd: indices 0 to 2 are the zombies and index 3 is the wall.
            const int32_t kind = i < 3 ? SHOT_HIT_ZOMBIE : SHOT_HIT_WORLD;
            EXPECT_EQ(ray.mTargets[i].mKind, kind) << c.mWhat << " hit " << i;
        }
    }
    // A ray with no hit leaves every target empty and stops at its end.
    testsupport::cScriptedShotWorld empty;
    tShotRay ray = Ray();
    EXPECT_EQ(CastShotRay(&mWorld->Scene(), ray, nullptr), ray.mEnd);
    EXPECT_EQ(ray.mTargets[0].mKind, SHOT_HIT_NOTHING);
}

TEST_F(ShotRayTest, APlayerNeverShootsHimselfAndTheHeldGunsOwnBodyIsLeftOut) {
    cDynamicProp* prop = mWorld->MakeProp("TestRifle", mRifle.get());
    cGun gun(prop);
    gun.mParentLink.mParent.SetActor(mPlayer);
    mRifle->mZombiePunchThroughCount = 3;
    testsupport::cScriptedShotWorld world;
    // At 0.05 the player's proxy lies ahead of the crowd and uses up one of the three hits asked
    // for. The query returns the proxy and the zombies at 0.1 and 0.2; if the proxy were filtered
    // before counting, the third zombie would be hit and the stop would be z = 30.
    world.Add(0.05f, &mPlayerProxy);
    LayOutCrowd(world);
    tShotRay ray = Ray();
    const COORD3 stop = CastShotRay(&mWorld->Scene(), ray, &gun);
    // The query's three hits end at the second zombie; his own proxy drops out of them.
    EXPECT_NEAR(stop.z, 20.0f, 1e-4f);
    EXPECT_EQ(ray.mTargets[0].mObject, &mZombies[0]);
    EXPECT_EQ(ray.mTargets[1].mObject, &mZombies[1]);
    EXPECT_EQ(ray.mHits[2].mCollidable, nullptr);
    // The collidable left out of the query is the proxy of the actor holding the gun, which the
    // cast can only find through the gun's parent link set above.
    EXPECT_EQ(world.mRays[0].mIgnore, mPlayer->mProxy);
}

// The kind depends on the collidable's type and also on a live owner behind it. An unknown type, a
// prop body with no owner and a proxy whose zombie has left play all give SHOT_HIT_NOTHING with a
// null object, so a caller never gets a kind without something to act on.
TEST_F(ShotRayTest, EachHitNamesTheGameObjectBehindItsCollidable) {
    cDynamicProp* prop = mWorld->MakeProp("TestRifle", mRifle.get());
    cPhysicsObject propBody;
    propBody.mType = cWorldCollisionListener::TYPE_PROP;
    propBody.mOwner = prop;
    cPhysicsObject ownerless;
    ownerless.mType = cWorldCollisionListener::TYPE_PROP;
    cPhysicsObject other;
    other.mType = 0x400;
    cZombieProxyObject freed;
    testsupport::cLoneZombie gone(&mWorld->Scene(), 5);
    freed.mProxyOwner = &gone;
    // The proxy still points at the zombie after this, so a non-null owner is not enough: the
    // classification has to check that the zombie is in play.
    gone.TakeOutOfPlay();
    const struct {
        const char* mWhat;
        const cPhysicsObject* mCollidable;
        int32_t mKind;
        const void* mObject;
    } cases[] = {
        {"nothing", nullptr, SHOT_HIT_NOTHING, nullptr},
        {"an actor's proxy", &mPlayerProxy, SHOT_HIT_ACTOR, mPlayer},
        {"a zombie's proxy", &mZombieProxies[1], SHOT_HIT_ZOMBIE, &mZombies[1]},
        {"a zombie gone from play", &freed, SHOT_HIT_NOTHING, nullptr},
        {"static world", &mWall, SHOT_HIT_WORLD, &mWall},
        {"a dynamic prop", &propBody, SHOT_HIT_PROP, prop},
        {"a prop body without its prop", &ownerless, SHOT_HIT_NOTHING, nullptr},
        {"another kind", &other, SHOT_HIT_NOTHING, nullptr},
    };
    for (const auto& c : cases) {
        const tShotTarget target = ClassifyShotHit(c.mCollidable);
        EXPECT_EQ(target.mKind, c.mKind) << c.mWhat;
        EXPECT_EQ(target.mObject, c.mObject) << c.mWhat;
    }
}

TEST_F(ShotRayTest, TheLimbTestKeepsTheLastShotZombieAndAZombieWithoutLimbsGivesNone) {
    testsupport::cScriptedShotWorld world;
    LayOutCrowd(world);
    tZombieBodyPart body;
    cAnimationPoseBuffer pose;
    pose.AllocateMatrices(32);
    // Zombie 0 alone gets a body part record and a pose, the data the limb test works from. With
    // no gun the ray also records the two zombies behind it, yet the one remembered is the first.
    mZombies[0].mBodyPart = &body;
    mZombies[0].mPoseBuffer = &pose;
    tShotRay ray = Ray();
    cWeaponManager& weapons = Weapons();
    weapons.CastShotRayWithLimb(mPlayer, ray, nullptr);
    EXPECT_EQ(weapons.GetLastShotZombie(), &mZombies[0]);
    // With these five bits set the zombie counts as having no limbs left, and the search answers
    // 8. GetShotLimb gives the same 8 further down, so 8 is the value for no limb and not an
    // index.
    mZombies[0].mRemovedLimbs = 0x1F;
    EXPECT_EQ(FindShotLimb(mZombies[0], ray.mHitPoints[0]), 8);
    // Without a body there is no limb test, and the last shot zombie is cleared first.
    mZombies[0].mBodyPart = nullptr;
    // A fresh ray, so that nothing recorded by the first cast can feed the second. The manager
    // still remembers zombie 0 at this point, so the null expected below proves that the cast
    // clears it.
    ray = Ray();
    weapons.CastShotRayWithLimb(mPlayer, ray, nullptr);
    EXPECT_EQ(weapons.GetLastShotZombie(), nullptr);
    EXPECT_EQ(weapons.GetShotLimb(mPlayer), 8);
    // The pose is a local of this test while mZombies belongs to the fixture and outlives it, so
    // the pointer must not be left behind. The body pointer was already cleared above.
    mZombies[0].mPoseBuffer = nullptr;
}

// The vertical difference is measured from the shooter's position at height 2 and not from his
// eye: 2.6 is 0.6 away, 2 - 3.048 just fits inside 3.048037, and 5.1 is 3.1 away and fails. The
// points lie 10 ahead of him, further than that limit, so horizontal distance plays no part in it.
TEST_F(ShotRayTest, TheHeightCheckAsksForAPointNearTheShootersHeightInClearSight) {
    mPlayer->SetPosition(COORD3(0.0f, 2.0f, 0.0f));
    const float eye = 2.0f + 0.7f * static_cast<cHumanActor*>(mPlayer)->GetHeight();
    const struct {
        const char* mWhat;
        cGameActor* mShooter;
        float mPointHeight;
        bool mBlocked;
        bool mPasses;
    } cases[] = {
        {"a clear line at the shooter's height", mPlayer, 2.6f, false, true},
        {"3.048037 below him is still near", mPlayer, 2.0f - 3.048f, false, true},
        {"more than 3.048037 above him is not", mPlayer, 5.1f, false, false},
        {"something in the way", mPlayer, 2.6f, true, false},
        {"no shooter", nullptr, 2.6f, false, false},
    };
    for (const auto& c : cases) {
        testsupport::cScriptedShotWorld world;
        if (c.mBlocked) world.Add(0.5f, &mWall);
        const COORD3 point(0.0f, c.mPointHeight, 10.0f);
        EXPECT_EQ(WeaponActorHeightCheck(c.mShooter, point), c.mPasses) << c.mWhat;
        // The line of sight runs from 0.7 of his height to the point.
        if (c.mShooter != nullptr && !world.mRays.empty()) {
            EXPECT_NEAR(world.mRays.back().mFrom.y, eye, 1e-4f) << c.mWhat;
            EXPECT_EQ(world.mRays.back().mTo, point) << c.mWhat;
        }
    }
}

// The camera sits at z = -5 looking along +z, so a shot of range 100 without spread ends at z =
// 95: the range counts from the camera and not from the origin or the aim point. The aim-only case
// has accuracy 0 and must still come out straight, which shows the flag overrides the accuracy.
TEST_F(ShotRayTest, SpreadGrowsWithLostAccuracyAndThePlayerAimsAtTheCamerasAimPoint) {
    testsupport::cScriptedShotWorld world;
    cWeaponManager& weapons = Weapons();
    cWeaponAim& aim = weapons.GetAim();
    aim.mView.mPosition = COORD3(0.0f, 0.0f, -5.0f);
    aim.mAimPoint = COORD3(0.0f, 0.0f, 50.0f);
    const struct {
        const char* mWhat;
        float mAccuracy;
        bool mAimOnly;
        bool mSpread;
    } cases[] = {
        {"full accuracy", 1.0f, false, false},
        {"half accuracy", 0.5f, false, true},
        {"only the aim", 0.0f, true, false},
    };
    for (const auto& c : cases) {
        aim.mAccuracy = c.mAccuracy;
        SeedRand(0, 1234);
        tShotRay ray;
        weapons.AimCameraShot(nullptr, 100.0f, ray, c.mAimOnly, nullptr);
        EXPECT_EQ(ray.mStart, COORD3(0.0f, 0.0f, -5.0f)) << c.mWhat;
        const float off = std::fabs(ray.mEnd.x) + std::fabs(ray.mEnd.y);
        if (c.mSpread) {
            EXPECT_GT(off, 0.0f) << c.mWhat;
            // Each of the six offsets is below (1 - accuracy) x 0.08 x range.
            EXPECT_LT(off, 4.0f * 2.0f) << c.mWhat;
        } else {
            EXPECT_EQ(off, 0.0f) << c.mWhat;
            EXPECT_NEAR(ray.mEnd.z, 95.0f, 1e-3f) << c.mWhat;
        }
    }
    // Pellets always spread, about the aim end and not where the last pellet went.
    tShotRay pellets;
    pellets.mStart = COORD3(0.0f, 0.0f, 0.0f);
    pellets.mAimEnd = COORD3(0.0f, 0.0f, 10.0f);
    // Deliberately off to the side, as if an earlier pellet had gone there. A spread about this
    // point would leave z near 0, while one about mAimEnd, stretched from 10 to the range of 100,
    // keeps z above 90.
    pellets.mEnd = COORD3(50.0f, 0.0f, 0.0f);
    // Full accuracy, which removes the spread of a camera shot, must not remove a pellet's.
    aim.mAccuracy = 1.0f;
    weapons.AimPelletShot(pellets, nullptr, 100.0f, 0.1f, nullptr);
    EXPECT_GT(pellets.mEnd.z, 90.0f);
    EXPECT_GT(std::fabs(pellets.mEnd.x) + std::fabs(pellets.mEnd.y), 0.0f);
}

TEST_F(ShotRayTest, RandomDirectionInRingDrawsTiltRollThenSignAndKeepsItsTiltBetweenItsBounds) {
    const COORD3 forward(0.0f, 0.0f, 1.0f);
    for (uint32_t seed = 1; seed < 40; ++seed) {
        SeedRand(0, seed);
        const COORD3 d = RandomDirectionInRing(forward, 0.056f, 0.2f);
        // Rounding can push the dot product of two unit vectors slightly past 1, where acos
        // returns NaN, so it is clamped first.
        const float tilt = std::acos(std::fmax(-1.0f, std::fmin(1.0f, Dot(d, forward))));
        EXPECT_GE(tilt, 0.056f - 1e-4f) << seed;
        EXPECT_LE(tilt, 0.2f + 1e-4f) << seed;
        // Three draws of stream 0, no more.
        SeedRand(0, seed);
        for (int32_t i = 0; i < 3; ++i) Rand(0);
        // The fourth value after the seed serves as a marker. If the function takes exactly three
        // draws, the next Rand after it gives this same value; one draw more or less would shift
        // the stream. Other tests here depend on that when they replay a seed.
        const uint32_t next = Rand(0);
        SeedRand(0, seed);
        RandomDirectionInRing(forward, 0.056f, 0.2f);
        EXPECT_EQ(Rand(0), next) << seed;
    }
    // Straight up has no horizontal axis across it: still a unit turn, never NaN.
    const COORD3 up = RandomDirectionInRing(COORD3(0.0f, 1.0f, 0.0f), 0.1f, 0.0f);
    EXPECT_NEAR(up.Length(), 1.0f, 1e-4f);
}

// The inputs are chosen so that a wrong source shows up. The gun points along +z and the NPC's own
// aim along +x; the NPC's aim error is 0.1 and the survivor's gun accuracy 0.05; the player's
// reach is the rifle's 100 and not SHOT_REACH. The expected end is worked out from the same random
// draws the shot will make.
TEST_F(ShotRayTest, EachHolderAimsTheGunsShotItsOwnWay) {
    // The rifle at the origin, aimed along +z; its holder's own aim runs along +x.
    cDynamicProp* prop = mWorld->MakeProp("TestRifle", mRifle.get());
    cGun gun(prop);
    gun.mAimDirection = COORD3(0.0f, 0.0f, 1.0f);
    const COORD3 muzzle = gun.GetMuzzlePosition();
    const COORD3 npcAim(1.0f, 0.0f, 0.0f);
    std::vector<std::unique_ptr<cNPCItem>> characters;
    auto spawn = [&](int32_t slot, int32_t type, int32_t bossKind, float gunAccuracy) {
        // Each its own name: a spawn finds its character by name.
        const std::string name = "npc_" + std::to_string(slot);
        // Gun accuracy lives on the survivor item, so a survivor needs that derived type. For the
        // boss type AsItem gives null below and the accuracy passed in goes unused.
        cNPCItem* character = type == cNPCItem::NPC_TYPE_SURVIVOR
                                  ? static_cast<cNPCItem*>(new gametest::cNamed<cSurvivorItem>(name.c_str()))
                                  : new gametest::cNamed<cNPCItem>(name.c_str());
        character->mNPCType = type;
        character->mBossType = bossKind;
        if (auto* survivor = AsItem<cSurvivorItem>(character)) {
            survivor->mOwn.mGunAccuracy = gunAccuracy;
            survivor->SelectNature(0);
        }
        characters.emplace_back(character);
        tSpawnNPCRequest request;
        request.mCharacter = character;
        request.mRequestedSlot = slot;
        cNPCActor* npc = mWorld->Scene().GetActorManager()->SpawnNPC(request);
        if (npc != nullptr) {
            npc->GetStatusInfo().mAimDirection = npcAim;
            npc->GetStatusInfo().mAimError = 0.1f;
            // Standing the NPC at the muzzle keeps the expected start of the ray the same as for
            // the holders that are not NPCs.
            npc->SetPosition(muzzle);
        }
        return npc;
    };
    constexpr int32_t BOSS = cNPCItem::NPC_TYPE_BOSS_RERODIPATH;
    constexpr int32_t SURVIVOR = cNPCItem::NPC_TYPE_SURVIVOR;
    // How the expected direction is drawn from generator 0: straight, a ring of (outer, inner), or a
    // jitter of the aim point.
    enum eDraw { NO_END, STRAIGHT, RING, JITTER };
    const struct {
        const char* mWhat;
        int32_t mHolderType;  // -1 none, -2 the player
        int32_t mBossKind;
        bool mPellet;
        COORD3 mAround;  // the direction the shot is drawn about
        eDraw mDraw;
        float mOuter;
        float mInner;
        float mReach;
        bool mCast;
    } cases[] = {
        {"nobody holds the gun", -1, 25, false, COORD3(0, 0, 0), NO_END, 0, 0, 0, false},
        {"a hostile NPC of no straying kind", BOSS, 25, true, npcAim, STRAIGHT, 0, 0, SHOT_REACH, true},
        {"a hostile NPC that turns within its aim error", BOSS, 10, true, npcAim, RING, 0.1f, 0, SHOT_REACH, true},
        {"the other kind that turns within its aim error", BOSS, 21, true, npcAim, RING, 0.1f, 0, SHOT_REACH, true},
        {"a hostile NPC that does not spray keeps its aim", BOSS, 10, false, npcAim, STRAIGHT, 0, 0, SHOT_REACH, true},
        {"a hostile NPC that jitters its aim", BOSS, 1, true, npcAim, JITTER, 0, 0, SHOT_REACH, true},
        {"a friendly NPC within its gun accuracy", SURVIVOR, 25, false, COORD3(0, 0, 1), RING, 0.05f, 0, SHOT_REACH,
         false},
        {"a friendly NPC's pellet is cast", SURVIVOR, 25, true, COORD3(0, 0, 1), RING, 0.05f, 0, SHOT_REACH, true},
        {"the player from the hip", -2, 25, false, COORD3(0, 0, 1), STRAIGHT, 0, 0, 100.0f, true},
        // A mercenary's body turns within its tuning's spread (2 degrees without one) and never casts.
        {"a mercenary's body", -3, 25, true, COORD3(0, 0, 1), RING, 2.0f * DEGREES_TO_RADIANS, 0, SHOT_REACH, false},
        {"another zombie holder", -4, 25, false, COORD3(0, 0, 1), RING, 0.056f, 0.2f, SHOT_REACH, false},
        {"another zombie holder's pellet is cast", -4, 25, true, COORD3(0, 0, 1), RING, 0.056f, 0.2f, SHOT_REACH, true},
    };
    // The zombie holders: the gun stuck on their bodies, which the attachment accepts on any bone.
    struct cBonesServices : cGameObjectServices {
        int32_t GetZombieBoneCount(const cZombieInfo&) override { return 40; }
    } bones;
    cGameObjectServices& savedServices = GetGameObjectServices();
    // The replacement is a local object installed globally, so the saved services must be put back
    // before this test returns.
    SetGameObjectServices(&bones);
    testsupport::cLoneZombie mercenary(&mWorld->Scene(), 5, BODYTYPE_FIRST_MERCENARY);
    testsupport::cLoneZombie looter(&mWorld->Scene(), 6, 0);
    int32_t slot = 1;
    for (const auto& c : cases) {
        testsupport::cScriptedShotWorld world;
        // The slot counter moves on only when an NPC is really spawned, so the seven NPC cases
        // take slots 1 to 7 and leave slot 0 to the player. The zombie cases get a null actor
        // here, since their holder is the body the gun is attached to.
        cGameActor* holder = c.mHolderType == -2 ? static_cast<cGameActor*>(mPlayer)
                             : c.mHolderType < 0 ? nullptr
                                                 : spawn(slot++, c.mHolderType, c.mBossKind, 0.05f);
        if (c.mHolderType >= 0) {
            ASSERT_NE(holder, nullptr) << c.mWhat;
        }
        gun.mParentLink.mParent.SetActor(holder);
        if (c.mHolderType == -3 || c.mHolderType == -4) {
            tPortableAttachInfo info;
            info.mZombie = c.mHolderType == -3 ? &mercenary : &looter;
            info.mAttachPoint = 0;
            ASSERT_TRUE(gun.AttachToZombie(info)) << c.mWhat;
        } else if (gun.IsAttachedToZombie()) {
            gun.DetachFromZombie();
        }
        // Clears what the previous case left behind. The case with no holder expects an end of
        // zero, which means ComputeShot did not touch the cleared ray.
        gun.mShotRay.Init();
        // Seeds spread over the generator's range: small seeds draw near-zero values first.
        for (uint32_t step = 1; step <= 8; ++step) {
            // Unsigned multiplication wraps at 32 bits, which is well defined: step 2 gives
            // 0x3C6EF372.
            const uint32_t seed = step * 0x9E3779B9u;
            SeedRand(0, seed);
            COORD3 expected = c.mAround;
            if (c.mDraw == RING) expected = RandomDirectionInRing(c.mAround, c.mOuter, c.mInner);
            if (c.mDraw == JITTER) expected = JitterPoint(c.mAround, 0.5f, 0.1f);
            // A jittered aim is no longer of unit length, so it is normalised before being scaled
            // by the reach. The floor of 1e-20 avoids a division by zero for the case whose
            // direction is zero, which simply stays zero.
            expected = expected * (1.0f / std::fmax(1e-20f, expected.Length()));
            // Seeding again rewinds the stream that the expected direction has just used, so the
            // shot draws the same numbers. This holds only while ComputeShot draws nothing else
            // from stream 0 before its direction.
            SeedRand(0, seed);
            gun.ComputeShot(false, c.mPellet);
            const COORD3 end = gun.mShotRay.mEnd;
            EXPECT_EQ(gun.mShotRay.mStart, muzzle) << c.mWhat;
            if (c.mDraw == NO_END) {
                EXPECT_EQ(end, COORD3(0.0f, 0.0f, 0.0f)) << c.mWhat;
                continue;
            }
            const COORD3 want = muzzle + expected * c.mReach;
            // Within rounding at 200 m: a wrong draw or bound misses by metres.
            EXPECT_NEAR(end.x, want.x, 5e-3f) << c.mWhat << " seed " << seed;
            EXPECT_NEAR(end.y, want.y, 5e-3f) << c.mWhat << " seed " << seed;
            EXPECT_NEAR(end.z, want.z, 5e-3f) << c.mWhat << " seed " << seed;
        }
        // The scripted world lives for one case, so its rays come from these eight shots alone.
        // The check is whether a shot was traced at all or only aimed.
        EXPECT_EQ(world.mRays.empty(), !c.mCast) << c.mWhat;
    }
    // The last case leaves the gun attached to the looter, which is declared after the gun and so
    // is destroyed before it. Detaching here keeps the gun from holding on to a dead zombie.
    if (gun.IsAttachedToZombie()) gun.DetachFromZombie();
    SetGameObjectServices(&savedServices);
    gun.mParentLink.mParent.SetActor(nullptr);
    // A gunship's gun follows boss actor 0 of the active battle; with no battle it has no end.
    mRifle->mIsGunship = true;
    gun.mShotRay.Init();
    gun.ComputeShot(false, false);
    EXPECT_EQ(gun.mShotRay.mEnd, COORD3(0.0f, 0.0f, 0.0f));
    mRifle->mIsGunship = false;
}

// A friendly NPC shoots at what its survivor logic chose to attack, the zombie before an actor, within
// its gun accuracy; with nothing chosen it aims along the gun.
TEST_F(ShotRayTest, AFriendlyNPCShootsAtTheTargetItsLogicChose) {
    // The candidates lie in clearly different directions from the muzzle: the gun's aim along +z,
    // the zombie along +x and the actor along -x. A spread of 0.05 radians cannot turn one into
    // another, so a wrong choice of target misses by a wide margin.
    cDynamicProp* prop = mWorld->MakeProp("TestRifle", mRifle.get());
    cGun gun(prop);
    gun.mAimDirection = COORD3(0.0f, 0.0f, 1.0f);
    const COORD3 muzzle = gun.GetMuzzlePosition();
    gametest::cNamed<cSurvivorItem> character("npc_friend");
    character.mNPCType = cNPCItem::NPC_TYPE_SURVIVOR;
    character.mOwn.mGunAccuracy = 0.05f;
    character.SelectNature(0);
    tSpawnNPCRequest request;
    request.mCharacter = &character;
    request.mRequestedSlot = 1;
    cNPCActor* npc = mWorld->Scene().GetActorManager()->SpawnNPC(request);
    ASSERT_NE(npc, nullptr);
    npc->SetPosition(muzzle);
    cNPCStatusInfo* status = npc->GetNPCStatusInfo();
    ASSERT_NE(status, nullptr);
    testsupport::cLoneZombie zombie(&mWorld->Scene(), 5, 0);
    // Level with the muzzle, as is the actor below, so the expected directions have no vertical
    // part and show that the aim goes to the target's position itself.
    zombie.StorePosition(muzzle + COORD3(5.0f, 0.0f, 0.0f));
    cGameActor* enemy = mPlayer;
    enemy->SetPosition(muzzle + COORD3(-5.0f, 0.0f, 0.0f));
    gun.mParentLink.mParent.SetActor(npc);
    const struct {
        const char* mWhat;
        bool mZombie, mActor;
        COORD3 mAround;
    } cases[] = {
        {"nothing chosen", false, false, COORD3(0, 0, 1)},
        {"a zombie", true, false, COORD3(1, 0, 0)},
        {"an actor", false, true, COORD3(-1, 0, 0)},
        {"both: the zombie first", true, true, COORD3(1, 0, 0)},
    };
    for (const auto& c : cases) {
        // Both choices are dropped first; otherwise the zombie of the second case would still be
        // set in the third and would win over the actor.
        status->mAttackTarget.Clear();
        if (c.mZombie) status->mAttackTarget.mRef.mZombie = tGrappleZombieRef::Of(&zombie);
        if (c.mActor) status->mAttackTarget.mRef.mActor = tActorHandle::Of(enemy);
        for (uint32_t step = 1; step <= 4; ++step) {
            const uint32_t seed = step * 0x9E3779B9u;
            SeedRand(0, seed);
            COORD3 expected = RandomDirectionInRing(c.mAround, 0.05f, 0.0f);
            expected = expected * (1.0f / std::fmax(1e-20f, expected.Length()));
            SeedRand(0, seed);
            gun.mShotRay.Init();
            gun.ComputeShot(false, false);
            // The target is 5 away but the end lies at the full reach: it gives the direction and
            // does not shorten the shot.
            const COORD3 want = muzzle + expected * SHOT_REACH;
            EXPECT_NEAR(gun.mShotRay.mEnd.x, want.x, 5e-3f) << c.mWhat << " seed " << seed;
            EXPECT_NEAR(gun.mShotRay.mEnd.y, want.y, 5e-3f) << c.mWhat << " seed " << seed;
            EXPECT_NEAR(gun.mShotRay.mEnd.z, want.z, 5e-3f) << c.mWhat << " seed " << seed;
        }
    }
    // The zombie is a local of this test while the NPC stays in the scene until TearDown, so its
    // chosen target must not outlive the zombie.
    status->mAttackTarget.Clear();
    gun.mParentLink.mParent.SetActor(nullptr);
}

}  // namespace
