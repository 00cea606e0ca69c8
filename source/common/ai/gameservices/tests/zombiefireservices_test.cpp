// What the game answers for a zombie's fire and electrocution: a weapon whose hits set zombies on
// fire lights the zombie it hits, and the electric chair's throw-off puts its sparks and its long
// electrocution sound on the zombie.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "source/common/ai/aimanager.h"
#include "library/audiolib/testing/audiotesting.h"
#include "source/common/ai/effectspawner/effectspawner.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/gameservices/handlerservices.h"
#include "source/common/ai/gameservices/pushableservices.h"
#include "source/common/ai/tests/lonezombie.h"
#include "source/common/ai/tests/zombietestworld.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/assets/assetfactoryobjects/item/infoitems.h"
#include "source/common/assets/assetfactoryobjects/item/weapon/playerweaponitem.h"
#include "source/common/audio/audiomanager.h"
#include "source/common/core/eventreferences.h"
#include "source/common/core/tests/twoscenesession.h"

namespace {

// Runs the game's handler and pushable services on zombies spawned in a test world and reads the
// results from the zombies' update records, the effect spawner's slots and the audio manager's
// posted events. Fixture tests take their zombies from Make, so they start from a known state and
// health. The freeze test stands apart from the fixture: it gives a host and a client scene a
// zombie, an update record and handler services each, freezes the host's zombie and pumps the
// session. Objects hooked into a scene by pointer are unhooked before they go out of scope.
class ZombieFireServicesTest : public ::testing::Test {
protected:
    // The events read back are messages: their fields come from these pools.
    cAudioMessagingScope mAudioPools{GameEventTestPools()};

    // Sets the current and the desired state alike, so no state change is pending when a service
    // looks at the zombie. The index names the zombie in mWorld, which keeps it: the same number
    // finds it again through mWorld.Zombie.
    cZombieInfo& Make(int32_t index) {
        cZombieInfo& zombie = mWorld.Spawn(index);
        zombie.GetPriorityCalcInfo()->SetState(ZOMBIESTATE_IDLE);
        zombie.mDesiredState = ZOMBIESTATE_IDLE;
        zombie.mHealth = 100.0f;
        return zombie;
    }
    zombietest::cZombieTestWorld mWorld;
};

// Only the fire effect lights; a zombie already burning, one out of the update and a weapon whose
// hits do nothing are left alone.
TEST_F(ZombieFireServicesTest, AWeaponWhoseHitsSetOnFireLightsTheZombieForFortyToSeventySeconds) {
    cGameHandlerServices handlers;
    // Declared before torch, so the child item is still alive for as long as the weapon it is
    // added to.
    cPropHitZombieInfoItem fiery;
    fiery.mPropHitZombieEffect = cPropHitZombieInfoItem::EFFECT_FIRE;
    cPlayerWeaponItem torch;
    torch.AddChild(&fiery);
    torch.Finalise();
    cPlayerWeaponItem plain;
    plain.Finalise();
    tDynamicPropTransform transform;
    cDynamicProp prop(nullptr, &transform, 1);

    // The first row is the one that lights; every other row changes exactly one input from it, so
    // a failing row points at the one condition that is not respected. mLit is the expected
    // outcome, not an input.
    const struct {
        const char* mName;
        const cPlayerWeaponItem* mWeapon;
        bool mBurning, mUpdating, mLit;
    } cases[] = {
        {"a fiery weapon", &torch, false, true, true},
        {"a weapon without a hit effect", &plain, false, true, false},
        {"a zombie already burning", &torch, true, true, false},
        {"a zombie out of the update", &torch, false, false, false},
    };
    int32_t index = 0;
    for (const auto& c : cases) {
        cZombieInfo& zombie = Make(index++);
        // Only the part flag is raised, not mOnFire in the update record, so mOnFire still being
        // false after the call shows that the fire was not started a second time.
        if (c.mBurning) zombie.mPartFlags |= cZombieInfo::PART_FLAG_BURNING;
        // Fetched before the next line may clear mUpdateInfo, so the expectations can still read
        // the record once the zombie no longer points to it.
        tZombieUpdateInfo* info = zombie.GetUpdateInfo();
        if (!c.mUpdating) zombie.mUpdateInfo = nullptr;
        prop.mItemDef = c.mWeapon;
        handlers.ApplyPropHitZombieEffect(&prop, &zombie, COORD3(0.0f, 0.0f, 1.0f), false);
        EXPECT_EQ(info->mOnFire, c.mLit) << c.mName;
        if (c.mLit) {
            EXPECT_GE(info->mFireTimeLeft, 40.0f) << c.mName;
            EXPECT_LT(info->mFireTimeLeft, 70.0f) << c.mName;
        }
        if (!c.mUpdating) {
            // With no update record attached, mOnFire alone would prove little, so the zombie's
            // own flag word is checked too: the call must not leave an ignite request behind.
            EXPECT_EQ(zombie.mFireFlags & cZombieInfo::FIRE_IGNITE_ON_UPDATE, 0) << c.mName;
        }
        zombie.ExtinguishFire();
    }
    prop.mItemDef = nullptr;
    // The loop has left index at 4, one past the four cases, so this zombie is a new one that no
    // earlier case has touched.
    handlers.ApplyPropHitZombieEffect(&prop, &Make(index), COORD3(0.0f, 0.0f, 1.0f), false);
    EXPECT_FALSE(mWorld.Zombie(index).GetUpdateInfo()->mOnFire) << "a prop with no item";
}

TEST_F(ZombieFireServicesTest, TheElectricChairPutsItsSparksAndItsLongSoundOnAThrownZombie) {
    // The audio manager is a single shared instance; without this a matching sound posted by an
    // earlier test could be found below.
    cAudioManager::Instance().ClearPostedEvents();
    cGamePushableServices pushables;
    cZombieInfo& zombie = Make(0);
    zombie.SetPosition(COORD3(2.0f, 1.0f, 3.0f), false);
    pushables.ElectrifyZombie(zombie, COORD3(0.5f, 0.8f, -0.25f));

    const cEffectSpawner& effects = *mWorld.Scene().GetAIManager()->GetEffectSpawner();
    int32_t sparks = 0;
    // The test does not assume which slot the spawner picks, so it goes through them all. Matching
    // the zombie as well as the effect id keeps an effect on something else out of the count.
    for (int32_t slot = 0; slot < cEffectSpawner::NUM_SLOTS; ++slot) {
        const tEffectSlot& s = effects.GetSlot(slot);
        if (s.mActive && s.mEffectId == 213 && s.mZombie == &zombie) ++sparks;
    }
    EXPECT_EQ(sparks, 1);
    const cAudioEvent* sound = nullptr;
    // A null event ends the loop. The asset name is tested for null first because strcmp must not
    // be given a null pointer.
    for (int32_t i = 0; const cAudioEvent* event = cAudioManager::Instance().GetPostedEvent(i); ++i) {
        if (event->GetAsset() != nullptr && std::strcmp(event->GetAsset(), "BodyElectrifyLong.sfx") == 0) sound = event;
    }
    ASSERT_NE(sound, nullptr);
    EXPECT_STREQ(sound->GetBank(), "fx_main");
    // Beside the zombie along the throw's ground direction.
    EXPECT_FLOAT_EQ(sound->GetPosition().x, zombie.GetPosition().x + 0.5f);
    // The throw's upward part, 0.8, must not raise the sound: from (2, 1, 3) it belongs at (2.5,
    // 1, 2.75), not at a height of 1.8.
    EXPECT_FLOAT_EQ(sound->GetPosition().y, zombie.GetPosition().y);
    EXPECT_FLOAT_EQ(sound->GetPosition().z, zombie.GetPosition().z - 0.25f);
}

// The owner's freeze past three quarters goes to every machine as a timed effect: the game's handler
// services on each machine start the zombie's full freeze with the owner's time and rate.
TEST(ZombieFreezeHandOff, TheOwnersFullFreezeStartsOnBothMachines) {
    using gametest::cTwoSceneSession;
    // The number by which both machines refer to their own zombie. The two overrides below
    // translate between it and the local pointer, since a pointer means nothing on the other
    // machine.
    constexpr int32_t INDEX = 5;
    struct tMachine {
        class cReferences : public cSceneEventReferences {
        public:
            cReferences(cScene* scene, cZombieInfo* zombie) : cSceneEventReferences(scene), mZombie(zombie) {}
            cZombieInfo* GetZombieInfo(int32_t index) override { return index == INDEX ? mZombie : nullptr; }
            // A pointer other than this machine's zombie gives 0xFFFF, which GetZombieInfo in turn
            // answers with null.
            int32_t GetZombieIndex(const cZombieInfo* zombie) override { return zombie == mZombie ? INDEX : 0xFFFF; }
            cZombieInfo* mZombie;
        };
        testsupport::cLoneZombie mZombie;
        tZombieUpdateInfo mInfo;
        cGameHandlerServices mHandlers;
        std::unique_ptr<cReferences> mReferences;
    };
    cTwoSceneSession session;
    // Declared after session, so the machines are destroyed while the scenes still exist. The last
    // loop therefore has to clear the scenes' pointers into them.
    tMachine machines[2];
    for (int32_t machine : {cTwoSceneSession::HOST, cTwoSceneSession::CLIENT}) {
        cScene& scene = session.Scene(machine);
        tMachine& m = machines[machine];
        session.As(machine, [&] {
            m.mZombie.Renew(&scene, INDEX);
            m.mZombie.mUpdateInfo = &m.mInfo;
            // Both copies name the host's user as owner, so the freeze begun on the host is the
            // owner's.
            m.mZombie.SetOwner(cTwoSceneSession::UserOf(cTwoSceneSession::HOST));
            m.mReferences = std::make_unique<tMachine::cReferences>(&scene, &m.mZombie);
            scene.SetEventReferences(m.mReferences.get());
            scene.GetAIManager()->SetHandlerServices(&m.mHandlers);
        });
    }
    session.As(cTwoSceneSession::HOST, [&] {
        cZombieInfo& zombie = machines[cTwoSceneSession::HOST].mZombie;
        // The 0.8 lies past the three quarters at which the freeze is handed on; 8.0 and 0.25 are
        // the time and rate expected on both machines.
        zombie.SetFreezeParams(8.0f, 0.25f, 0.8f, nullptr);
        zombie.UpdateFreeze();
    });
    // The test never freezes the client's zombie itself, so what its record shows afterwards can
    // only have come through the session.
    session.Pump();
    for (int32_t machine : {cTwoSceneSession::HOST, cTwoSceneSession::CLIENT}) {
        const tZombieUpdateInfo& info = machines[machine].mInfo;
        EXPECT_EQ(info.mFreezeState, tZombieUpdateInfo::FREEZE_STATE_FREEZING) << "machine " << machine;
        EXPECT_NEAR(info.mFreezeRate, 0.25f, 0.001f) << "machine " << machine;
        EXPECT_NEAR(info.mFreezeTime, 8.0f, 0.01f) << "machine " << machine;
    }
    for (int32_t machine : {cTwoSceneSession::HOST, cTwoSceneSession::CLIENT}) {
        session.As(machine, [&] {
            session.Scene(machine).GetAIManager()->SetHandlerServices(nullptr);
            session.Scene(machine).SetEventReferences(nullptr);
        });
    }
}

}  // namespace
