// Dynamic props' effects and weapons in a started game scene with nothing faked: an effect that plays
// while the prop's actor is not in the carry states starts through the real effect spawner or waits,
// by the actor's own animation state; a weapon's breakable spawn category names a real item.
#include <gtest/gtest.h>

#include <memory>

#include "library/renderlib/common/particleeffectmanager.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/effectspawner/effectspawner.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/gameobjectfactory.h"
#include "source/common/ai/environmentmanager/playerweapon.h"
#include "source/common/ai/environmentmanager/propqueries.h"
#include "source/common/ai/environmentmanager/tests/testitems.h"
#include "source/common/ai/tests/lonezombie.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/assets/assetfactoryobjects/item/simpleitems.h"
#include "source/common/assets/assetfactoryobjects/item/weapon/playerweaponitem.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/assets/gameactors/tests/animstatefixture.h"
#include "source/common/assets/itemmanager.h"
#include "source/common/core/tests/gametestworld.h"

namespace {

class PropEffectServicesTest : public ::testing::Test {
protected:
    void SetUp() override {
        mOwnFactory = cGameObjectFactory::Instance() == nullptr;
        if (mOwnFactory) cGameObjectFactory::CreateInstance();
        mWorld = std::make_unique<gametest::cGameWorld>();
    }
    void TearDown() override {
        Environment().DestroyAllObjects();
        mWorld.reset();
        cItemManager::SetInstance(nullptr);
        ClearBreakableSpawnNames();
        if (mOwnFactory) cGameObjectFactory::DestroyInstance();
    }
    cScene& Scene() { return mWorld->Scene(); }
    cEnvironmentManager& Environment() { return *Scene().GetAIManager()->GetEnvironmentManager(); }
    cDynamicProp* Make(const cBaseItem& item) {
        tDynamicPropParams params;
        params.mItem = &item;
        cDynamicProp* prop = Environment().CreateDynamicProp(params);
        if (prop == nullptr) return nullptr;
        prop->mTransform->mFlag2 |= tPropFlags::FLAG2_READY;
        prop->mTransform->mFlag |= cDynamicProp::FLAG_NO_FADE_IN;
        return prop;
    }

    bool mOwnFactory = false;
    std::unique_ptr<gametest::cGameWorld> mWorld;
};

TEST_F(PropEffectServicesTest, AHeldPropsEffectPlaysByItsActorsOwnAnimationState) {
    auto lantern = testsupport::MakeItem<cPortableItem>("Lantern");
    lantern->mPropEffects[0].mOnCondition = 2;  // while the actor holding it is not in the carry states
    lantern->mPropEffects[0].mPyroEffect = 5;
    cEffectSpawner* effects = Scene().GetAIManager()->GetEffectSpawner();
    ASSERT_NE(effects, nullptr);
    ASSERT_GE(effects->GetParticleManager().AddDefinition(cEffectSpawner::GetParticleName(5)), 0);
    cPlayerActor actor(&Scene(), 0, 0);
    struct tCase {
        int32_t mAnimState;
        bool mPlays;
    };
    const tCase cases[] = {{0, true}, {137, true}, {138, false}, {669, false}, {866, false}, {867, false}, {868, true}};
    for (const tCase& c : cases) {
        cDynamicProp* prop = Make(*lantern);
        ASSERT_NE(prop, nullptr);
        ASSERT_NE(prop->GetExtension(), nullptr);
        prop->GetExtension()->mParentLink.mParent.SetActor(&actor);
        PutInAnimState(actor, c.mAnimState);
        EXPECT_EQ(prop->ShouldPlayEffect(0), c.mPlays) << c.mAnimState;
        prop->UpdateEffects(0.1f);
        EXPECT_EQ(prop->mEffectHandles[0] != -1, c.mPlays) << "the effect spawner runs it: " << c.mAnimState;
        prop->GetExtension()->mParentLink.mParent.Clear();
        Environment().DestroyPropByPointer(prop);
    }
    // Without an actor the condition does not hold.
    cDynamicProp* loose = Make(*lantern);
    ASSERT_NE(loose, nullptr);
    EXPECT_FALSE(loose->ShouldPlayEffect(0));
}

TEST_F(PropEffectServicesTest, AnEffectOfAHeldZombieRunsWhileItsActorHoldsItUpdating) {
    auto pole = testsupport::MakeItem<cPortableItem>("ZombiePole");
    pole->mPropEffects[0].mOnCondition = 32;  // while its actor holds an updating zombie
    cPlayerActor actor(&Scene(), 0, 0);
    testsupport::cLoneZombie zombie(&Scene(), 4);
    tZombieAnimInfo anim;
    zombie.mAnimInfo = &anim;
    cDynamicProp* prop = Make(*pole);
    ASSERT_NE(prop, nullptr);
    ASSERT_NE(prop->GetExtension(), nullptr);
    prop->GetExtension()->mParentLink.mParent.SetActor(&actor);
    cZombieGrapple& grapple = actor.GetStatusInfo().mGrapple;
    EXPECT_FALSE(prop->ShouldPlayEffect(0)) << "holding no zombie";
    grapple.SetGrappledZombie(&zombie);
    EXPECT_TRUE(prop->ShouldPlayEffect(0));
    grapple.mHeldZombieReleased = true;
    EXPECT_FALSE(prop->ShouldPlayEffect(0)) << "let go";
    grapple.mHeldZombieReleased = false;
    zombie.MarkUpdating(false);
    EXPECT_FALSE(prop->ShouldPlayEffect(0)) << "not updating";
    grapple.SetGrappledZombie(nullptr);
    prop->GetExtension()->mParentLink.mParent.Clear();
    Environment().DestroyPropByPointer(prop);
    zombie.mAnimInfo = nullptr;
}

TEST_F(PropEffectServicesTest, AWeaponsBreakableCategoryNamesTheItemTheItemManagerHolds) {
    auto plank = testsupport::MakeItem<cPlayerWeaponItem>("Plank");
    auto splinters = testsupport::MakeItem<cPortableItem>("Splinters");
    testsupport::cBorrowedItems items;
    items.AddTopLevel(plank.get());
    items.AddTopLevel(splinters.get());
    cItemManager::SetInstance(&items);
    ASSERT_TRUE(RegisterBreakableSpawnName(3, HashName("Splinters")));
    cDynamicProp* prop = Make(*plank);
    ASSERT_NE(prop, nullptr);
    cPlayerWeapon* weapon = prop->GetExtension() != nullptr ? prop->GetExtension()->AsPlayerWeapon() : nullptr;
    ASSERT_NE(weapon, nullptr);
    weapon->SetBreakableCategory(3);
    EXPECT_EQ(weapon->GetBreakableItem(), splinters.get());
    // A category with no names gives the missing prop, which no item is.
    weapon->SetBreakableCategory(4);
    EXPECT_EQ(weapon->GetBreakableItem(), nullptr);
}

}  // namespace
