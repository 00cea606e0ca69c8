// The game's answers to a trigger volume, in a started game scene with nothing faked: an effect
// volume burns its particle effect where it stands, the effect follows the volume and goes out with
// it; a weapon volume spawns its weapon beside the actor; the session, the players and the states
// that bar a volume answer for themselves.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "library/renderlib/common/particleeffectmanager.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/effectspawner/effectspawner.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/gameobjectfactory.h"
#include "source/common/ai/environmentmanager/propinstanceids.h"
#include "source/common/ai/environmentmanager/tests/testitems.h"
#include "source/common/ai/environmentmanager/triggervolumeprop.h"
#include "source/common/ai/interface/playertargetfinder.h"
#include "source/common/assets/assetfactoryobjects/item/simpleitems.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/assets/gameactors/tests/animstatefixture.h"
#include "source/common/assets/itemmanager.h"
#include "source/common/assets/layoutobjects.h"
#include "source/common/assets/levelobjectmanagers.h"
#include "source/common/assets/level.h"
#include "source/common/assets/worldobjects.h"
#include "source/common/core/tests/gametestworld.h"
#include "source/common/online/onlinesession.h"

namespace {

constexpr const char* FIRE_EFFECT = "fx_volume_fire";

// The effects that burn: alive and not asked to stop (a stopped one dies out over its particles).
int32_t BurningEffects() {
    int32_t count = 0;
    for (int32_t slot = 0; const tParticleEffectInstance* instance = cParticleEffectManager::GetInstanceOfSlot(slot);
         ++slot)
        if (instance->mBurstCount > 0 && (instance->mFlags & tParticleEffectInstance::FLAG_STOP_REQUESTED) == 0)
            ++count;
    return count;
}

class TriggerVolumeServicesTest : public ::testing::Test {
protected:
    void SetUp() override {
        mOwnFactory = cGameObjectFactory::Instance() == nullptr;
        if (mOwnFactory) cGameObjectFactory::CreateInstance();
        mWorld = std::make_unique<gametest::cGameWorld>();
    }
    void TearDown() override {
        mWorld.reset();
        if (mOwnFactory) cGameObjectFactory::DestroyInstance();
    }
    cScene& Scene() { return mWorld->Scene(); }
    cEnvironmentManager* Environment() { return Scene().GetAIManager()->GetEnvironmentManager(); }

    bool mOwnFactory = false;
    std::unique_ptr<gametest::cGameWorld> mWorld;
};

TEST_F(TriggerVolumeServicesTest, AnEffectVolumeBurnsItsEffectWhereItStandsFollowedAndPutOutWithIt) {
    cParticleEffectManager& particles = Scene().GetAIManager()->GetEffectSpawner()->GetParticleManager();
    ASSERT_GE(particles.AddDefinition(FIRE_EFFECT), 0);
    const int32_t burning = BurningEffects();
    cTriggerVolume fire;
    fire.SetName(FIRE_EFFECT, static_cast<int32_t>(std::strlen(FIRE_EFFECT)));
    fire.mActionType = cTriggerVolumeProp::ACTION_EFFECT;
    const COORD3 at(4.0f, 1.0f, -2.0f);
    const int32_t index = Environment()->RegisterTriggerVolume(&fire, at, nullptr);
    ASSERT_GE(index, 0);
    cTriggerVolumeProp* volume = Environment()->GetTriggerVolume(index);
    ASSERT_NE(volume, nullptr);
    EXPECT_EQ(BurningEffects(), burning + 1) << "the volume's effect burns";
    const int32_t handle = volume->mEffect;
    ASSERT_TRUE(particles.IsAlive(handle));
    EXPECT_EQ(*cParticleEffectManager::GetPositionPtr(handle), at);

    const COORD3 moved(5.0f, 1.0f, -2.0f);
    volume->mPosition = moved;
    volume->Update(1.0f / 30.0f);
    EXPECT_EQ(*cParticleEffectManager::GetPositionPtr(handle), moved) << "the effect follows the volume";

    Environment()->ClearWorldObjects();
    EXPECT_EQ(BurningEffects(), burning) << "the effect goes out with the volume";
}

TEST_F(TriggerVolumeServicesTest, AWeaponVolumeSpawnsItsWeaponBesideAndAboveTheActor) {
    auto crowbar = testsupport::MakeItem<cPortableItem>("Crowbar");
    testsupport::cBorrowedItems items;
    items.AddTopLevel(crowbar.get());
    cItemManager::SetInstance(&items);
    const char* name = "Spawn Weapon Crowbar";
    cTriggerVolume armoury;
    armoury.SetName(name, static_cast<int32_t>(std::strlen(name)));
    armoury.mActionType = cTriggerVolumeProp::ACTION_SPAWN_BY_NAME;
    const int32_t index = Environment()->RegisterTriggerVolume(&armoury, COORD3(0.0f, 0.0f, 0.0f), nullptr);
    ASSERT_GE(index, 0);
    cTriggerVolumeProp* volume = Environment()->GetTriggerVolume(index);
    ASSERT_NE(volume, nullptr);
    cGameActor* player = Scene().GetPlayer(Scene().GetLocalUserPlayer());
    ASSERT_NE(player, nullptr);
    player->SetPosition(COORD3(6.0f, 0.0f, 3.0f));

    // The volume's machine spawns it under its own next id.
    const int32_t local = Environment()->GetLocalPlayerIndex();
    const int32_t id = MakePropInstanceId(local, Environment()->PeekNextInstanceId(local));
    volume->mActive = true;
    ASSERT_TRUE(volume->ExecuteAction(&Scene(), player));
    cDynamicProp* weapon = Environment()->GetDynamicPropByInstanceId(id);
    ASSERT_NE(weapon, nullptr) << "the weapon is a prop of the scene";
    EXPECT_EQ(weapon->mItemDef, crowbar.get());
    ASSERT_NE(weapon->mTransform, nullptr);
    EXPECT_NEAR(weapon->mTransform->mPosition.x, 6.0f - 1.5240185f, 1e-4f);
    EXPECT_NEAR(weapon->mTransform->mPosition.y, 1.5240185f, 1e-4f);
    EXPECT_NEAR(weapon->mTransform->mPosition.z, 3.0f, 1e-4f);

    // A weapon the items do not know spawns nothing.
    const int32_t next = MakePropInstanceId(local, Environment()->PeekNextInstanceId(local));
    GetTriggerVolumeServices().RequestSpawnProp("NoSuchWeapon", 2, COORD3(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(Environment()->GetDynamicPropByInstanceId(next), nullptr);
    Environment()->DestroyAllObjects();
    Environment()->ClearWorldObjects();
    cItemManager::SetInstance(nullptr);
}

// The target finder announces a live use-button volume the player stands in; the level leaves its
// action to the press (running it on the announcement too would run it twice). A switched-on volume
// that needs no button acts when the level is told of it.
TEST_F(TriggerVolumeServicesTest, TheLevelRunsTheActionOfAVolumeTheTargetFinderAnnounces) {
    auto crowbar = testsupport::MakeItem<cPortableItem>("Crowbar");
    testsupport::cBorrowedItems items;
    items.AddTopLevel(crowbar.get());
    cItemManager::SetInstance(&items);
    cPlayerTargetFinder* finder = Scene().GetTargetFinder();
    ASSERT_NE(finder, nullptr);
    cGameActor* player = Scene().GetPlayer(Scene().GetLocalUserPlayer());
    ASSERT_NE(player, nullptr);
    player->SetPosition(COORD3(0.0f, 0.0f, 0.0f));
    // The finder searches for a player on a controller.
    const int32_t controller = player->mControllerIndex;
    player->mControllerIndex = 0;
    const struct {
        const char* mName;
        bool mButton, mActive, mAnnounced, mSpawns;
    } cases[] = {
        {"a use-button volume switched on", true, true, true, false},
        {"a use-button volume switched off", true, false, false, false},
        {"a volume without a button, switched on", false, true, false, true},
        {"a volume without a button, switched off", false, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mName);
        const char* name = "Spawn Weapon Crowbar";
        cTriggerVolume armoury;
        armoury.SetName(name, static_cast<int32_t>(std::strlen(name)));
        armoury.mActionType = cTriggerVolumeProp::ACTION_SPAWN_BY_NAME;
        armoury.mInteractButton = c.mButton;
        const int32_t index = Environment()->RegisterTriggerVolume(&armoury, COORD3(0.0f, 0.0f, 1.0f), nullptr);
        ASSERT_GE(index, 0);
        cTriggerVolumeProp* volume = Environment()->GetTriggerVolume(index);
        ASSERT_NE(volume, nullptr);
        volume->mActive = c.mActive;
        // Nothing is the player's target yet, so whatever the finder chooses is announced.
        player->GetStatusInfo().mUseTarget = nullptr;
        player->GetStatusInfo().mUseTargetObject = nullptr;
        const int32_t local = Environment()->GetLocalPlayerIndex();
        const int32_t id = MakePropInstanceId(local, Environment()->PeekNextInstanceId(local));
        const uint32_t searches = finder->GetSearchCount();
        finder->Update(0.0f);
        ASSERT_EQ(finder->GetSearchCount(), searches + 1) << "the finder searched";
        EXPECT_EQ(player->GetStatusInfo().mUseTargetObject == volume, c.mAnnounced) << "announced only when live";
        // The finder announces only use-button volumes: the others are told to the level directly.
        if (!c.mButton) Scene().GetAIManager()->GetLevel()->OnInteractionTargetChanged(player, 0, reinterpret_cast<tAIWord>(volume));
        EXPECT_EQ(Environment()->GetDynamicPropByInstanceId(id) != nullptr, c.mSpawns);
        player->GetStatusInfo().mUseTarget = nullptr;
        player->GetStatusInfo().mUseTargetObject = nullptr;
        Environment()->DestroyAllObjects();
        Environment()->ClearWorldObjects();
    }
    player->mControllerIndex = controller;
    cItemManager::SetInstance(nullptr);
}

TEST_F(TriggerVolumeServicesTest, TheSessionThePlayersAndTheBarringStatesAnswerForThemselves) {
    cTriggerVolumeServices& services = GetTriggerVolumeServices();
    EXPECT_FALSE(services.IsNetworkGameConnected()) << "offline";
    EXPECT_EQ(services.GetLocalPlayerIndex(), Scene().GetLocalUserPlayer());
    cGameActor* player = Scene().GetPlayer(3);
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(services.GetPlayerIndex(player), 3);
    const struct {
        int32_t mState;
        bool mBars;
    } cases[] = {{74, true}, {438, true}, {75, false}, {cHumanStatusInfo::NO_ANIM_STATE, false}};
    for (const auto& c : cases) {
        PutInAnimState(player, c.mState);
        EXPECT_EQ(services.IsInAnimStateSet74(player), c.mBars) << c.mState;
    }
    EXPECT_FALSE(services.IsInAnimStateSet74(nullptr));
}

// A co-operative volume asks whether the players stand within its range: every present player (the
// scene's players that are not dormant) counts, the dormant ones do not.
TEST_F(TriggerVolumeServicesTest, ThePlayersRangeCountsThePresentPlayers) {
    cTriggerVolumeServices& services = GetTriggerVolumeServices();
    cGameActor* first = Scene().GetPlayer(0);
    cGameActor* second = Scene().GetPlayer(1);
    ASSERT_TRUE(first != nullptr && second != nullptr);
    const bool dormant = second->mDormant;
    first->SetPosition(COORD3(1.0f, 0.0f, 0.0f));
    second->SetPosition(COORD3(20.0f, 0.0f, 0.0f));
    second->mDormant = true;
    EXPECT_TRUE(services.ArePlayersWithinRange(COORD3(0.0f, 0.0f, 0.0f), 10.0f));
    second->mDormant = false;
    EXPECT_FALSE(services.ArePlayersWithinRange(COORD3(0.0f, 0.0f, 0.0f), 10.0f));
    second->mDormant = dormant;
}

}  // namespace

// A player's volume, and one whose action the other machines accepted, become the volume the player's
// status keeps: by its registry index, so a volume the level takes out resolves to none.
namespace {
TEST_F(TriggerVolumeServicesTest, APlayersVolumeIsKeptOnItsStatusByIndex) {
    cTriggerVolumeServices& services = GetTriggerVolumeServices();
    cGameActor* player = Scene().GetPlayer(0);
    ASSERT_NE(player, nullptr);
    cTriggerVolumeProp volume;
    volume.mIndex = 7;
    services.NotifyPlayerVolume(player, volume);
    EXPECT_EQ(player->GetStatusInfo().mTriggerVolume, 7);
    volume.mIndex = 9;
    services.NotifyVolumeAction(player, volume);
    EXPECT_EQ(player->GetStatusInfo().mTriggerVolume, 9);
    services.NotifyPlayerVolume(nullptr, volume);
}

TEST_F(TriggerVolumeServicesTest, APlayersVolumeIsNotedOnlyForAPlayerThisMachinesControllerPlays) {
    cTriggerVolume definition;
    definition.mActionType = 38;
    const int32_t index = Environment()->RegisterTriggerVolume(&definition, COORD3(0.0f, 0.0f, 0.0f), nullptr);
    ASSERT_GE(index, 0);
    cTriggerVolumeProp* volume = Environment()->GetTriggerVolume(index);
    ASSERT_NE(volume, nullptr);
    cGameActor* player = Scene().GetPlayer(0);
    ASSERT_NE(player, nullptr);
    const struct {
        int32_t mController;
        bool mNoted;
    } cases[] = {{-1, false}, {0, true}};
    for (const auto& c : cases) {
        player->mControllerIndex = c.mController;
        player->GetStatusInfo().mTriggerVolume = -1;
        volume->mActive = true;
        volume->ExecuteAction(&Scene(), player);
        EXPECT_EQ(player->GetStatusInfo().mTriggerVolume == volume->mIndex, c.mNoted) << c.mController;
    }
}
}  // namespace

// A looter volume's spawn point comes from the game scene's layout by name: its first position set,
// its rotation as a heading in radians; a name the layout lacks, or none, finds nothing.
TEST_F(TriggerVolumeServicesTest, ASpawnPointIsFoundByNameInTheSceneLayout) {
    cLayoutObjectManager* layout = Scene().GetLayoutObjectManager();
    ASSERT_NE(layout, nullptr);
    auto* point = static_cast<cSpawnPoint*>(layout->Create("ps_crown_looter_spawn", "cSpawnPoint"));
    ASSERT_NE(point, nullptr);
    point->mLocation[0] = COORD3(12.0f, 0.5f, -4.0f);
    point->mRotation[0] = 180.0f;
    point->mLocation[1] = COORD3(99.0f, 0.0f, 99.0f);
    struct tCase {
        const char* mName;
        bool mFound;
    };
    const tCase cases[] = {{"ps_crown_looter_spawn", true}, {"ps_south_looter_spawn", false}, {"", false}};
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mName);
        COORD3 position(-1.0f, -1.0f, -1.0f);
        float heading = -1.0f;
        ASSERT_EQ(GetTriggerVolumeServices().FindSpawnPoint(c.mName, position, heading), c.mFound);
        if (!c.mFound) continue;
        EXPECT_EQ(position, COORD3(12.0f, 0.5f, -4.0f));
        EXPECT_NEAR(heading, 3.1415927f, 1e-5f);
    }
}

// A volume named after an item, or "Pick Up " and an item, makes that item at the volume under the
// machine's next id and hands it to the actor; a name the items do not know makes nothing.
TEST_F(TriggerVolumeServicesTest, AnItemVolumeMakesItsItemAtTheVolumeAndHandsItToTheActor) {
    auto crowbar = testsupport::MakeItem<cPortableItem>("Crowbar");
    testsupport::cBorrowedItems items;
    items.AddTopLevel(crowbar.get());
    cItemManager::SetInstance(&items);
    cGameActor* player = Scene().GetPlayer(Scene().GetLocalUserPlayer());
    ASSERT_NE(player, nullptr);
    struct tCase {
        const char* mName;
        bool mMakes;
    };
    const tCase cases[] = {{"Crowbar", true}, {"Pick Up Crowbar", true}, {"Pick Up Shovel", false}};
    const COORD3 at(3.0f, 0.0f, -5.0f);
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mName);
        cTriggerVolume definition;
        definition.SetName(c.mName, static_cast<int32_t>(std::strlen(c.mName)));
        definition.mActionType = cTriggerVolumeProp::ACTION_SPAWN_BY_NAME;
        const int32_t index = Environment()->RegisterTriggerVolume(&definition, at, nullptr);
        ASSERT_GE(index, 0);
        cTriggerVolumeProp* volume = Environment()->GetTriggerVolume(index);
        ASSERT_NE(volume, nullptr);
        const int32_t local = Environment()->GetLocalPlayerIndex();
        const int32_t id = MakePropInstanceId(local, Environment()->PeekNextInstanceId(local));
        volume->mActive = true;
        volume->ExecuteAction(&Scene(), player);
        cDynamicProp* made = Environment()->GetDynamicPropByInstanceId(id);
        if (!c.mMakes) {
            EXPECT_EQ(made, nullptr);
        } else {
            ASSERT_NE(made, nullptr) << "the item is a prop of the scene";
            EXPECT_EQ(made->mItemDef, crowbar.get());
            ASSERT_NE(made->mTransform, nullptr);
            EXPECT_EQ(made->mTransform->mPosition, at);
            EXPECT_EQ(player->GetStatusInfo().mUseTarget, made) << "handed to the actor";
        }
        Environment()->DestroyAllObjects();
        Environment()->ClearWorldObjects();
    }
    cItemManager::SetInstance(nullptr);
}
