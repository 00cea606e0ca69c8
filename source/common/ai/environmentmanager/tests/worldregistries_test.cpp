// The environment manager's registries of the level's world objects: the trigger volumes the game
// object factory makes, the lookups over the registries, the waypoint links and the trigger volume
// report that peers compare.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "library/systemlib/common/hash.h"
#include "source/common/ai/environmentmanager/bullet.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/gameobjectfactory.h"
#include "source/common/ai/environmentmanager/tests/testprops.h"
#include "source/common/ai/environmentmanager/triggervolumeprop.h"
#include "source/common/assets/levelobjects.h"
#include "source/common/assets/worldobjects.h"
#include "source/common/audio/audiomanager.h"

namespace {

// A definition with a type hash of its own, for registering something that is none of the special
// kinds. A registry that reads more from a particular kind finds nothing extra here: as an
// environment volume, for example, its entry gets no box.
class cTestDefinition : public cNamedAssetObject {
public:
    explicit cTestDefinition(const char* name) : cNamedAssetObject(name) {}
    uint32_t GetType() const override { return HashName("cTestDefinition"); }
};

class WorldRegistries : public ::testing::Test {
protected:
    void SetUp() override { mFactory = cGameObjectFactory::CreateInstance(); }
    // The manager hands its registered objects back to the factory when it ends, so it has to go
    // while the factory still exists. The definitions outlive both, since the fixture's members
    // are destroyed after TearDown.
    void TearDown() override {
        mManager.reset();
        cGameObjectFactory::DestroyInstance();
    }
    // Each call makes a new definition, even for a name already used. The hash is set by hand
    // because the lookups by hash depend on it. The fixture keeps ownership, and the address stays
    // the same as the list grows, so a registry may hold on to it.
    cTestDefinition& Definition(const char* name) {
        mDefinitions.push_back(std::make_unique<cTestDefinition>(name));
        mDefinitions.back()->SetNameHash(HashName(name));
        return *mDefinitions.back();
    }
    // Gives the new volume's index, or -1 when it is refused. A null placement leaves the volume
    // at the position given in `at`.
    int32_t Volume(const char* name, const COORD3& at = COORD3(), const COORD3* placement = nullptr) {
        return mManager->RegisterTriggerVolume(&Definition(name), at, placement);
    }

    cGameObjectFactory* mFactory = nullptr;
    // This manager is built with the fixture, before SetUp makes the factory. The bullet tests
    // build a manager of their own inside the test, when the factory is there to supply the
    // bullets they count.
    std::unique_ptr<cEnvironmentManager> mManager = std::make_unique<cEnvironmentManager>(nullptr);
    std::vector<std::unique_ptr<cTestDefinition>> mDefinitions;
};

TEST_F(WorldRegistries, TriggerVolumesStandAtTheirPlacementAndStopAtSeventyFive) {
    const COORD3 placement(7.0f, 8.0f, 9.0f);
    EXPECT_EQ(Volume("Door", COORD3(1.0f, 2.0f, 3.0f)), 0);
    // With a placement given, the volume stands at (7, 8, 9) and the position passed beside it is
    // not used.
    EXPECT_EQ(Volume("Shop", COORD3(1.0f, 2.0f, 3.0f), &placement), 1);
    const cTriggerVolumeProp* door = mManager->GetTriggerVolume(0);
    ASSERT_NE(door, nullptr);
    EXPECT_TRUE(door->mActive);
    EXPECT_EQ(door->mIndex, 0);
    EXPECT_STREQ(door->mName.GetText(), "Door");
    EXPECT_EQ(door->mPosition, COORD3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(mManager->GetTriggerVolume(1)->mPosition, placement);
    EXPECT_EQ(mManager->RegisterTriggerVolume(nullptr, COORD3(), nullptr), -1);

    // Two volumes are registered already, so this fills indices 2 to 74 and leaves the table full.
    for (int32_t i = 2; i < cEnvironmentManager::MAX_TRIGGER_VOLUMES; ++i)
        EXPECT_EQ(Volume(("V" + std::to_string(i)).c_str()), i);
    const int32_t used = mFactory->GetTotalNumUsed();
    EXPECT_EQ(Volume("TheSeventySixth"), -1);
    EXPECT_EQ(mFactory->GetTotalNumUsed(), used);  // nothing made and lost for it
    EXPECT_EQ(mManager->FindTriggerVolume("TheSeventySixth"), nullptr);
    // The first index past the table and a negative one both give null, so callers may pass an
    // index without checking its range.
    EXPECT_EQ(mManager->GetTriggerVolume(cEnvironmentManager::MAX_TRIGGER_VOLUMES), nullptr);
    EXPECT_EQ(mManager->GetTriggerVolume(-1), nullptr);

    // Every volume goes back to the factory, and the entries are free again.
    mManager->ClearWorldObjects();
    EXPECT_EQ(mFactory->GetTotalNumUsed(), used - cEnvironmentManager::MAX_TRIGGER_VOLUMES);
    EXPECT_EQ(mManager->GetTriggerVolume(0), nullptr);
    EXPECT_EQ(Volume("Again"), 0);
    // The manager's end gives back what is still registered.
    mManager.reset();
    // The one volume registered after the clearing had raised the count by one; ending the manager
    // brings it back down to the same figure as before.
    EXPECT_EQ(mFactory->GetTotalNumUsed(), used - cEnvironmentManager::MAX_TRIGGER_VOLUMES);
}

// The prop pass runs every registered trigger volume's frame after the props: a refused volume's
// repeat delay runs out there and lets its action run again.
TEST_F(WorldRegistries, ThePropPassRunsTheTriggerVolumesFrames) {
    ASSERT_EQ(Volume("Door"), 0);
    ASSERT_EQ(Volume("Shop"), 1);
    for (int32_t index : {0, 1}) {
        cTriggerVolumeProp& volume = *mManager->GetTriggerVolume(index);
        volume.mLastAction = cTriggerVolumeProp::ACTION_ONCE;
        // One step of 1.5 s is longer than the first delay and shorter than the second. The first
        // stops at 0 and does not run on to -0.5, and its last action is cleared; the second has
        // 3.0 - 1.5 = 1.5 left and keeps its action.
        volume.mRetriggerDelay = index == 0 ? 1.0f : 3.0f;
    }
    mManager->UpdateDynamicProps(1.5f);
    EXPECT_EQ(mManager->GetTriggerVolume(0)->mLastAction, 0);
    EXPECT_FLOAT_EQ(mManager->GetTriggerVolume(0)->mRetriggerDelay, 0.0f);
    EXPECT_EQ(mManager->GetTriggerVolume(1)->mLastAction, cTriggerVolumeProp::ACTION_ONCE);
    EXPECT_FLOAT_EQ(mManager->GetTriggerVolume(1)->mRetriggerDelay, 1.5f);
}

TEST_F(WorldRegistries, TriggerVolumesAreFoundByTextAndByHashAlike) {
    Volume("Door");
    Volume("Gate");
    cTriggerVolumeProp* gate = mManager->GetTriggerVolume(1);
    EXPECT_EQ(mManager->FindTriggerVolume("Gate"), gate);
    // The hash ignores case, so a lookup by hash would also accept \"gate\", while the lookup by
    // text compares the exact letters. The two agree only when the spelling matches.
    EXPECT_EQ(mManager->FindTriggerVolumeByHash(HashName("Gate")), gate);
    EXPECT_EQ(mManager->FindTriggerVolume("gate"), nullptr);  // text, not the case-blind hash
    EXPECT_EQ(mManager->FindTriggerVolume(nullptr), nullptr);
    EXPECT_EQ(mManager->FindTriggerVolumeByHash(HashName("Nowhere")), nullptr);
}

TEST_F(WorldRegistries, LocatorsAndVolumesAreFoundAndTheirNeighboursUnchangedByAFullTable) {
    std::vector<cTestDefinition*> locators;
    // The loop runs one past the limit on purpose: the last registration has to be refused. Each
    // locator's x is its own number, so the entry found for L3 can be told from its neighbours by
    // standing at x 3.
    for (int32_t i = 0; i <= cEnvironmentManager::MAX_WORLD_LOCATORS; ++i) {
        locators.push_back(&Definition(("L" + std::to_string(i)).c_str()));
        EXPECT_EQ(mManager->RegisterWorldLocator(locators.back(), COORD3(static_cast<float>(i), 0.0f, 0.0f)),
                  i < cEnvironmentManager::MAX_WORLD_LOCATORS)
            << i;
    }
    EXPECT_EQ(mManager->FindWorldLocator(HashName("L3"))->mPosition, COORD3(3.0f, 0.0f, 0.0f));
    EXPECT_EQ(mManager->FindWorldLocator(HashName("L15")), nullptr);
    // All of these share the name \"G\", so a repeated name does not stop a registration; only the
    // full table does. The counts checked next show that the refused one did not spill into the
    // locators or the waypoints.
    for (int32_t i = 0; i <= cEnvironmentManager::MAX_GRAPPLING_POINTS; ++i)
        EXPECT_EQ(mManager->RegisterGrapplingPoint(&Definition("G"), COORD3()),
                  i < cEnvironmentManager::MAX_GRAPPLING_POINTS);
    EXPECT_EQ(mManager->GetWorldLocators().Count(), cEnvironmentManager::MAX_WORLD_LOCATORS);
    EXPECT_EQ(mManager->GetWaypoints().Count(), 0);

    cTestDefinition& water = Definition("Water");
    mManager->RegisterEnvironmentVolume(&Definition("Air"));
    EXPECT_EQ(mManager->RegisterEnvironmentVolume(&water), 1);
    EXPECT_EQ(mManager->GetEnvironmentVolume(1)->mDefinition, &water);
    EXPECT_EQ(mManager->FindEnvironmentVolume(&water), mManager->GetEnvironmentVolume(1));
    // Index 2 is the first one not handed out, as Air took 0 and Water took 1. It gives null in
    // the same way as an index past the end of the table.
    EXPECT_EQ(mManager->GetEnvironmentVolume(2), nullptr);
    EXPECT_EQ(mManager->GetEnvironmentVolume(cEnvironmentManager::MAX_ENVIRONMENT_VOLUMES), nullptr);
    EXPECT_EQ(mManager->FindEnvironmentVolume(nullptr), nullptr);
}

TEST_F(WorldRegistries, WaypointLinksTakeTheLastMatchOfEachConnection) {
    cWaypoint gate, yard, yardAgain, lone;
    const struct {
        cWaypoint* mWaypoint;
        const char* mName;
    } named[] = {{&gate, "Gate"}, {&yard, "Yard"}, {&yardAgain, "Yard"}, {&lone, "Lone"}};
    for (const auto& n : named) {
        n.mWaypoint->mName.Set(n.mName);
        n.mWaypoint->SetNameHash(HashName(n.mName));
        n.mWaypoint->mWaypointType = 1;
        EXPECT_TRUE(mManager->RegisterWaypoint(n.mWaypoint, 1, COORD3()));
    }
    gate.mHasConnections = true;
    // Links are stored as name hashes and resolved per slot. The missing Nowhere leaves slot 1
    // empty without moving Lone down from slot 2. Two waypoints are named Yard, and the later one
    // in the list wins slot 0.
    gate.mLinks[0] = HashName("Yard");
    gate.mLinks[1] = HashName("Nowhere");
    gate.mLinks[2] = HashName("Lone");
    lone.mLinks[0] = HashName("Gate");  // no connections flag: not linked
    cWaypoint* list[] = {&gate, &yard, &yardAgain, &lone};
    mManager->LinkWaypoints(list, 4);
    EXPECT_EQ(mManager->GetWaypointNeighbour(&gate, 0), &yardAgain);
    EXPECT_EQ(mManager->GetWaypointNeighbour(&gate, 1), nullptr);
    EXPECT_EQ(mManager->GetWaypointNeighbour(&gate, 2), &lone);
    EXPECT_EQ(mManager->GetWaypointNeighbour(&lone, 0), nullptr);
    EXPECT_EQ(mManager->GetWaypointNeighbour(&gate, 3), nullptr);

    // The spawned objects lead to the same links.
    cEnvironmentManager other(nullptr);
    for (cWaypoint* waypoint : list) other.RegisterWaypoint(waypoint, 1, COORD3());
    // The second Yard is registered with this manager but is not among the spawned objects, so the
    // gate's link goes to the first Yard. Only the objects in the list passed in are candidates,
    // and the linked count is 3 although 4 waypoints are registered.
    cLevelWaypoint spawned[] = {cLevelWaypoint(&gate), cLevelWaypoint(&yard), cLevelWaypoint(&lone)};
    void* objects[] = {&spawned[0], &spawned[1], &spawned[2]};
    other.LinkSpawnedWaypoints(objects, 3);
    EXPECT_EQ(other.GetLinkedWaypointCount(), 3);
    EXPECT_EQ(other.GetWaypointNeighbour(&gate, 0), &yard);
    EXPECT_EQ(other.GetWaypointNeighbour(&gate, 2), &lone);
}

TEST_F(WorldRegistries, TheTriggerVolumeReportChecksumsEachVolumesLineInOrder) {
    // The starting values differ from what an empty report gives, so the zeros below prove that
    // all three outputs are written even when there are no volumes.
    int32_t active = -1;
    int32_t total = -1;
    uint32_t checksum = 1;
    mManager->GetTriggerVolumeReport(active, total, checksum);
    EXPECT_EQ(active, 0);
    EXPECT_EQ(total, 0);
    EXPECT_EQ(checksum, 0u);

    Volume("Door", COORD3(1.0f, 2.0f, 3.0f));
    Volume("Shop", COORD3(-0.5f, 0.0f, 10.25f));
    cTriggerVolumeProp* shop = mManager->GetTriggerVolume(1);
    // An inactive volume still counts towards the total and still has its line in the checksum;
    // only the active count leaves it out.
    shop->mActive = false;
    shop->mHit = true;
    const tTriggerVolumeAction action{12, true, false, true, false};
    shop->mAction = &action;
    mManager->GetTriggerVolumeReport(active, total, checksum);
    EXPECT_EQ(active, 1);
    EXPECT_EQ(total, 2);
    // Coordinates are printed with two decimals, and the space after the closing bracket is there
    // even when no action follows. Peers compare checksums of this text, so any change to its
    // wording or spacing changes the result.
    const char* first = "0-Door A:Yes H:No (1.00, 2.00, 3.00) ";
    const char* second = "1-Shop A:No H:Yes (-0.50, 0.00, 10.25) act=12 coop=Yes line=No look=Yes int=No";
    uint32_t expected = ComputeCrcBits(first, std::strlen(first), 0, 0xEDB88320u);
    // The second line's checksum starts from the first one's result, so the order of the volumes
    // matters as well as their text. The terminating zeros are not included.
    expected = ComputeCrcBits(second, std::strlen(second), expected, 0xEDB88320u);
    EXPECT_EQ(checksum, expected);
}

}  // namespace

namespace {

TEST_F(WorldRegistries, RegisteredObjectsKeepTheirIndexAndWhatTheirKindStartsWith) {
    const QUAT turned = QUAT::FromAxisAngle(COORD3(0.0f, 1.0f, 0.0f), 1.0f, false);
    // Something is registered first so that Spot gets index 1, which cannot be confused with an
    // index left at zero.
    mManager->RegisterWorldLocator(&Definition("First"), COORD3());
    ASSERT_TRUE(mManager->RegisterWorldLocator(&Definition("Spot"), COORD3(1.0f, 2.0f, 3.0f), turned));
    const tWorldObjectEntry* spot = mManager->FindWorldLocator(HashName("Spot"));
    EXPECT_EQ(spot->mIndex, 1);
    EXPECT_TRUE(spot->mRegistered);
    // A turn about y leaves x and z at zero, so y and w are enough to show that the rotation was
    // kept.
    EXPECT_EQ(spot->mRotation.y, turned.y);
    EXPECT_EQ(spot->mRotation.w, turned.w);

    ASSERT_TRUE(mManager->RegisterEnvironmentAcoustics(&Definition("Hall")));
    const tWorldObjectEntry& hall = mManager->GetEnvironmentAcoustics().mEntries[0];
    EXPECT_TRUE(hall.mRegistered);
    EXPECT_EQ(hall.mValues, COORD3(0.0f, -1000.0f, 0.0f));

    EXPECT_EQ(mManager->RegisterEnvironmentVolume(&Definition("Pool")), 0);
    EXPECT_EQ(mManager->GetEnvironmentVolume(0)->mFlags, 0x3u);
    // Unlike locators and acoustics, an environment volume's entry does not have its registered
    // mark set, though it can be fetched by index. Code that walks these entries must not take
    // that mark as the sign that a slot is in use.
    EXPECT_FALSE(mManager->GetEnvironmentVolume(0)->mRegistered);
    EXPECT_EQ(mManager->GetEnvironmentVolume(0)->mIndex, 0);

    // A volume definition's entry stands at its box and keeps the box's half extents.
    cEnvironmentVolume lobby;
    lobby.SetNameHash(HashName("Lobby"));
    lobby.mBox.mCentre = COORD3(10.0f, 1.0f, -2.0f);
    lobby.mBox.mHalfExtents[0] = 2.0f;
    lobby.mBox.mHalfExtents[1] = 1.0f;
    lobby.mBox.mHalfExtents[2] = 3.0f;
    EXPECT_EQ(mManager->RegisterEnvironmentVolume(&lobby), 1);
    const tWorldObjectEntry* entry = mManager->FindEnvironmentVolume(&lobby);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->mPosition, COORD3(10.0f, 1.0f, -2.0f));
    EXPECT_EQ(entry->mValues, COORD3(2.0f, 1.0f, 3.0f));
    EXPECT_EQ(mManager->GetEnvironmentVolume(0)->mValues, COORD3());  // not a volume definition: nothing
}

TEST_F(WorldRegistries, TheAudioDescriptionGetsGameObjectsThatGoBackWithTheRegistries) {
    const int32_t before = mFactory->GetTotalNumUsed();
    cEnvironmentAcoustics hallDefinition;
    hallDefinition.SetName("Hall", 4);
    hallDefinition.SetNameHash(HashName("Hall"));
    // Cellar takes the first acoustics entry, so the hall is at index 1, and the object's own
    // index can be checked against something other than zero.
    ASSERT_TRUE(mManager->RegisterEnvironmentAcoustics(&Definition("Cellar")));
    ASSERT_TRUE(mManager->RegisterEnvironmentAcoustics(&hallDefinition));
    EXPECT_EQ(mManager->RegisterEnvironmentVolume(&Definition("Pool")), 0);
    ASSERT_TRUE(mManager->RegisterAudioMaterial(&Definition("Stone")));
    // Two acoustics, one volume and one material make four objects. The definitions belong to the
    // test and do not count.
    EXPECT_EQ(mFactory->GetTotalNumUsed(), before + 4);

    auto* hall = static_cast<cLevelEnvironmentAcoustics*>(mManager->GetEnvironmentAcoustics().mEntries[1].mObject);
    ASSERT_NE(hall, nullptr);
    EXPECT_EQ(hall->mDefinition, &hallDefinition);
    EXPECT_EQ(hall->mIndex, 1);
    EXPECT_STREQ(hall->mName.GetText(), "Hall");
    auto* pool = static_cast<cLevelEnvironmentVolume*>(mManager->GetEnvironmentVolume(0)->mObject);
    ASSERT_NE(pool, nullptr);
    // The game object carries its own registered flag, separate from the mark on the registry's
    // entry.
    EXPECT_EQ(pool->mFlags, cLevelEnvironmentVolume::FLAG_CREATED | cLevelEnvironmentVolume::FLAG_REGISTERED);
    EXPECT_EQ(pool->mIndex, 0);
    auto* stone = static_cast<cLevelAudioMaterial*>(mManager->GetAudioMaterials().mEntries[0].mObject);
    ASSERT_NE(stone, nullptr);
    EXPECT_STREQ(stone->mName.GetText(), "Stone");

    // Applying sets the preset's value and makes the hall what the listener hears.
    cAudioManager& audio = cAudioManager::Instance();
    // The audio manager is shared by the whole process, so it is cleared first to make the applied
    // count start from nothing. It is cleared again further down, before the hall it points at
    // goes back to the factory.
    audio.ClearWorldAudio();
    // The value arrives as text and is written into the definition's preset, not into a copy held
    // by the game object, so whatever shares that definition sees it.
    EXPECT_TRUE(hall->ApplyAcoustics("DecayTime", "2.5"));
    EXPECT_FLOAT_EQ(hallDefinition.mPreset.mDecayTime, 2.5f);
    EXPECT_EQ(audio.GetCurrentAcoustics(), hall);
    EXPECT_EQ(audio.GetAcousticsApplied(), 1);
    // Without a definition there is no preset to write to: the call reports failure and the
    // applied count stays at 1.
    cLevelEnvironmentAcoustics undefined;
    EXPECT_FALSE(undefined.ApplyAcoustics("DecayTime", "3.0"));
    EXPECT_EQ(audio.GetAcousticsApplied(), 1);
    audio.ClearWorldAudio();

    EXPECT_TRUE(mManager->UnregisterWorldObject(HashName("Stone")));
    // Unregistering by name hash gives back just the stone's object, which leaves three; clearing
    // the registries returns those.
    EXPECT_EQ(mFactory->GetTotalNumUsed(), before + 3);
    mManager->ClearWorldObjects();
    EXPECT_EQ(mFactory->GetTotalNumUsed(), before);
}

// The using declarations take over the manager's constructors and let the tests call
// IsPropTargetedByBullet directly.
class cBulletEnvironment : public cEnvironmentManager {
public:
    using cEnvironmentManager::cEnvironmentManager;
    using cEnvironmentManager::IsPropTargetedByBullet;
};

TEST_F(WorldRegistries, ThePoolsThirtyTwoBulletsComeFromTheFactoryAndGoBackWithTheManager) {
    const int32_t before = mFactory->GetTotalNumUsed();
    auto manager = std::make_unique<cBulletEnvironment>(nullptr);
    EXPECT_EQ(mFactory->GetTotalNumUsed(), before + cEnvironmentManager::NUM_BULLETS);
    cDynamicProp& target = *testsupport::MakeNamedProp(*manager, "Crate", COORD3());
    std::vector<cBullet*> taken;
    for (int32_t i = 0; i < cEnvironmentManager::NUM_BULLETS; ++i) {
        // Allocating does not claim a bullet: it stays free until its id is set to something other
        // than -1. Without the id set below, the next call could hand out the same bullet again.
        cBullet* bullet = manager->AllocateBullet();
        ASSERT_NE(bullet, nullptr);
        bullet->mId = i;  // in use
        taken.push_back(bullet);
    }
    EXPECT_EQ(manager->AllocateBullet(), nullptr);
    EXPECT_FALSE(manager->IsPropTargetedByBullet(&target));
    taken[3]->mTarget = &target;
    EXPECT_FALSE(manager->IsPropTargetedByBullet(&target));  // aimed but not flying
    // A target alone is not enough; the bullet also needs time left on its timer before the prop
    // counts as targeted.
    taken[3]->mTimer = 0.5f;
    EXPECT_TRUE(manager->IsPropTargetedByBullet(&target));
    taken[5]->mId = -1;
    EXPECT_EQ(manager->AllocateBullet(), taken[5]);
    manager->ResetBullets();
    EXPECT_FALSE(manager->IsPropTargetedByBullet(&target));
    // After the reset all bullets are free again and the search hands out the first of them, just
    // as it found the single freed one, taken[5], in the full pool above.
    EXPECT_EQ(manager->AllocateBullet(), taken[0]);
    EXPECT_EQ(taken[0]->mOwner.mContext, manager.get());
    manager.reset();
    EXPECT_EQ(mFactory->GetTotalNumUsed(), before);
}

TEST_F(WorldRegistries, ABulletsTrailFollowsItsPointForItsLengthThenItsEffectsEnd) {
    cParticleEffectManager& particles = cParticleEffectManager::Instance();
    particles.Clear();
    particles.ResetAll();
    const int32_t definition = particles.AddDefinition("bullet_trail");
    // Bursts of 10 s whose particles live 1 s more: only stopped effects end here.
    particles.GetDefinition(definition)->mBurstLength = 300;
    particles.GetDefinition(definition)->mParticleLife = 1.0f;
    // Runs 2.5 s in all: longer than the 1 s a particle lives, but well short of the 10 s burst. A
    // stopped effect is gone afterwards, while one that was never stopped is still alive.
    auto runStoppedOut = [&] {
        particles.Update(0.5f);
        particles.Update(2.0f);
    };
    auto start = [&] { return particles.StartEffect(definition, nullptr, COORD3(), COORD3(), 0, -1); };
    auto manager = std::make_unique<cBulletEnvironment>(nullptr);
    cBullet* bullet = manager->AllocateBullet();
    bullet->mId = 1;
    bullet->mTrailEffect = start();
    bullet->mImpactEffect = start();
    // The frame count starts at 0 and the trail still moves while it equals the length, so a
    // length of 2 gives three moves. The fourth draw finds the count at 3 and ends the effects.
    bullet->mTrailLength = 2;
    bullet->mTrailPoint = COORD3(1.0f, 2.0f, 3.0f);
    cBullet* idle = manager->AllocateBullet();  // free (id -1): not drawn, though it has an effect
    idle->mTrailEffect = start();
    // The id is kept aside because resetting the pool sets the bullet's own field to -1.
    const int32_t idleEffect = idle->mTrailEffect;
    ASSERT_EQ(particles.GetLiveCount(), 3);
    particles.Update(0.0f);
    for (int32_t frame = 0; frame < 3; ++frame) manager->DrawBullets();  // frames 0, 1 and 2 move it
    EXPECT_EQ(bullet->mFrameCount, 3);
    EXPECT_EQ(particles.GetEffect(bullet->mTrailEffect)->mPosition, COORD3(1.0f, 2.0f, 3.0f));
    manager->DrawBullets();  // past its length: both effects end
    EXPECT_EQ(bullet->mTrailEffect, -1);
    EXPECT_EQ(bullet->mImpactEffect, -1);
    runStoppedOut();
    // The one left belongs to the idle bullet, whose effect drawing neither moved nor stopped.
    EXPECT_EQ(particles.GetLiveCount(), 1);
    manager->DrawBullets();  // left alone afterwards
    EXPECT_EQ(bullet->mFrameCount, 3);

    // Resetting the pool stops what is still running.
    EXPECT_TRUE(particles.IsAlive(idleEffect));
    manager->ResetBullets();
    // These 6.5 s and the 2.5 s before make 9 s, still inside the 10 s burst. The idle bullet's
    // effect can therefore end only because the reset stopped it, which shows that the reset
    // covers free bullets too.
    particles.Update(2.5f);
    particles.Update(4.0f);
    EXPECT_EQ(particles.GetLiveCount(), 0);
    EXPECT_EQ(idle->mTrailEffect, -1);
    particles.Clear();
}

TEST_F(WorldRegistries, AnObjectLeavingTheSceneTakesItsBulletsAndEveryListOfTheProps) {
    auto manager = std::make_unique<cBulletEnvironment>(nullptr);
    cDynamicProp& crate = *testsupport::MakeNamedProp(*manager, "Crate", COORD3());
    cDynamicProp& plank = *testsupport::MakeNamedProp(*manager, "Plank", COORD3());
    cDynamicProp& barrel = *testsupport::MakeNamedProp(*manager, "Barrel", COORD3());
    // Only the address of this integer matters: it stands for the shooter and has to be compared,
    // never read as an actor.
    int shooter = 0;
    cBullet* atCrate = manager->AllocateBullet();
    atCrate->mId = 1, atCrate->mTimer = 0.5f, atCrate->mTarget = &crate;
    cBullet* fired = manager->AllocateBullet();
    fired->mId = 2, fired->mShooter = reinterpret_cast<cGameActor*>(&shooter);
    cBullet* atBarrel = manager->AllocateBullet();
    atBarrel->mId = 3, atBarrel->mTimer = 0.5f, atBarrel->mTarget = &barrel;
    cParticleEffectManager& particles = cParticleEffectManager::Instance();
    particles.Clear();
    particles.ResetAll();
    const int32_t trail = particles.AddDefinition("bullet_trail");
    particles.GetDefinition(trail)->mBurstLength = 300;
    fired->mTrailEffect = particles.StartEffect(trail, nullptr, COORD3(), COORD3(), 0, -1);
    ASSERT_NE(fired->mTrailEffect, -1);
    particles.Update(0.0f);
    plank.SetLinked(&crate);
    manager->GetDebris().Add(&crate);
    manager->AddDispensedItem(&crate);

    cAIInterface& ai = *manager;
    // A null must not match a bullet merely because its shooter or target is unset; atCrate, which
    // was given no shooter, is checked below to be still in use.
    ai.OnNotify183(nullptr);
    ai.OnNotify183(&shooter);  // not a prop: only the bullets it fired
    EXPECT_EQ(fired->mId, -1);
    EXPECT_EQ(fired->mTrailEffect, -1);  // a bullet handed out again starts without the old trail
    particles.Update(1.0f);
    particles.Update(1.5f);
    EXPECT_EQ(particles.GetLiveCount(), 0);
    EXPECT_EQ(atCrate->mId, 1);
    EXPECT_TRUE(manager->GetDebris().Contains(&crate));

    // The same call with a prop's address frees the bullets aimed at it and removes it from the
    // links of other props, the debris and the dispensed items. The bullet aimed at the barrel
    // stays in use.
    ai.OnNotify183(&crate);
    EXPECT_EQ(atCrate->mId, -1);
    EXPECT_FALSE(manager->IsPropTargetedByBullet(&crate));
    EXPECT_EQ(plank.GetLinked(), nullptr);
    EXPECT_FALSE(manager->GetDebris().Contains(&crate));
    EXPECT_EQ(manager->GetNumDispensedItems(), 0);
    EXPECT_EQ(atBarrel->mId, 3);

    // Destroying a prop takes the same path, so no bullet keeps flying at freed memory.
    ASSERT_TRUE(manager->DestroyProp(barrel.GetSlot()));
    EXPECT_EQ(atBarrel->mId, -1);
    // The target is cleared along with the id, so the freed bullet does not carry a pointer to the
    // destroyed prop into its next use.
    EXPECT_EQ(atBarrel->mTarget, nullptr);
}

}  // namespace
