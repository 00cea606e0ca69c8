// Dynamic props' effects and weapons in a started game scene with nothing faked: an effect that plays
// while the prop's actor is not in the carry states starts through the real effect spawner or waits,
// by the actor's own animation state or its hands; a running effect's speed is its particles' motion;
// a weapon's breakable spawn category names a real item.
#include <gtest/gtest.h>

#include <memory>

#include "library/renderlib/common/particleeffectmanager.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/effectspawner/effectspawner.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/dynamicpropeffects.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/gameobjectfactory.h"
#include "source/common/ai/environmentmanager/playerweapon.h"
#include "source/common/ai/environmentmanager/portableprop.h"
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

// Each test gets its own game world, created after the game object factory and released before it.
// Props made through Make live in the environment manager, while items, actors and zombies are
// locals of the test. A test that hangs a prop on a local actor therefore clears the parent link
// before that actor leaves scope.
class PropEffectServicesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A factory that already exists belongs to someone else, so the flag records whether SetUp
        // made one and TearDown destroys it only in that case.
        mOwnFactory = cGameObjectFactory::Instance() == nullptr;
        if (mOwnFactory) cGameObjectFactory::CreateInstance();
        mWorld = std::make_unique<gametest::cGameWorld>();
    }
    void TearDown() override {
        // Objects have to go while the scene is still there, because Environment() reaches the
        // manager through mWorld and would follow a null pointer after the reset.
        Environment().DestroyAllObjects();
        mWorld.reset();
        // The item manager can be a test's local list, and the spawn names are registered outside
        // the fixture. Both are reset so that the next test starts without them.
        cItemManager::SetInstance(nullptr);
        ClearBreakableSpawnNames();
        if (mOwnFactory) cGameObjectFactory::DestroyInstance();
    }
    cScene& Scene() { return mWorld->Scene(); }
    cEnvironmentManager& Environment() { return *Scene().GetAIManager()->GetEnvironmentManager(); }
    // The item is passed on by address, so it has to exist before the call. A failed creation
    // comes back as null, which the tests assert on before using the prop.
    cDynamicProp* Make(const cBaseItem& item) {
        tDynamicPropParams params;
        params.mItem = &item;
        cDynamicProp* prop = Environment().CreateDynamicProp(params);
        if (prop == nullptr) return nullptr;
        // Tests ask about effects straight after Make, with no frame in between, so the prop is
        // marked ready and without a fade-in by hand. The bits are ORed in to keep whatever
        // creation has set.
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
    // The definition goes in under the name the spawner gives effect 5, the same number the item
    // carries, because the handle check below needs an effect that can really start.
    ASSERT_GE(effects->GetParticleManager().AddDefinition(cEffectSpawner::GetParticleName(5)), 0);
    cPlayerActor actor(&Scene(), 0, 0);
    struct tCase {
        int32_t mAnimState;
        bool mPlays;
    };
    // The table brackets both edges of the carry states: 137 plays and 138 does not, 867 does not
    // and 868 does. 669 and 866 sample the span between them.
    const tCase cases[] = {{0, true}, {137, true}, {138, false}, {669, false}, {866, false}, {867, false}, {868, true}};
    for (const tCase& c : cases) {
        // A fresh prop for each state keeps an effect started in one case from leaving its handle
        // set in the next.
        cDynamicProp* prop = Make(*lantern);
        ASSERT_NE(prop, nullptr);
        ASSERT_NE(prop->GetExtension(), nullptr);
        prop->GetExtension()->mParentLink.mParent.SetActor(&actor);
        PutInAnimState(actor, c.mAnimState);
        EXPECT_EQ(prop->ShouldPlayEffect(0), c.mPlays) << c.mAnimState;
        // ShouldPlayEffect only answers the question; one update acts on the answer and stores the
        // running effect's handle, where -1 means nothing runs. Decision and start are thus
        // checked separately.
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

// The condition needs a grappled zombie, not released and still updating. The test breaks one
// requirement at a time and restores the release flag before it stops the updating, so each false
// answer has a single cause.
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
    // The zombie is declared after the actor and so is destroyed before it; the grapple must drop
    // its pointer first.
    grapple.SetGrappledZombie(nullptr);
    prop->GetExtension()->mParentLink.mParent.Clear();
    Environment().DestroyPropByPointer(prop);
    // The animation info is declared after the zombie and dies first, so the borrowed pointer is
    // taken back here.
    zombie.mAnimInfo = nullptr;
}

TEST_F(PropEffectServicesTest, AWeaponsBreakableCategoryNamesTheItemTheItemManagerHolds) {
    auto plank = testsupport::MakeItem<cPlayerWeaponItem>("Plank");
    auto splinters = testsupport::MakeItem<cPortableItem>("Splinters");
    testsupport::cBorrowedItems items;
    items.AddTopLevel(plank.get());
    items.AddTopLevel(splinters.get());
    cItemManager::SetInstance(&items);
    // Category 3 holds a single hashed name, so the pick has one possible outcome and the exact
    // item pointer can be compared. The lookup runs from category to name hash to the item
    // manager's list.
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

TEST_F(PropEffectServicesTest, AHeldEffectPlaysWhileItsHoldersHandsHoldAnObject) {
    auto torch = testsupport::MakeItem<cPortableItem>("Torch");
    torch->mPropEffects[0].mOnCondition = 3;  // while a portable holder holds its object
    cPlayerActor actor(&Scene(), 0, 0);
    cDynamicProp* prop = Make(*torch);
    ASSERT_NE(prop, nullptr);
    ASSERT_NE(prop->GetExtension(), nullptr);
    ASSERT_NE(prop->GetExtension()->AsPortableProp(), nullptr);
    EXPECT_FALSE(prop->ShouldPlayEffect(0)) << "no holder";
    prop->GetExtension()->mParentLink.mParent.SetActor(&actor);
    EXPECT_FALSE(prop->ShouldPlayEffect(0)) << "the holder's hands are empty";
    // The parent link leads from prop to actor, the hold slot from actor to prop. They are set
    // separately, and the link alone did not satisfy the condition above.
    actor.GetStatusInfo().mHoldSlots[cActorStatusInfo::HOLD_RIGHT_HAND] = tPropHandle::Of(prop);
    EXPECT_TRUE(prop->ShouldPlayEffect(0));
    EXPECT_TRUE(GetPropEffectServices().HolderUsesBodyTypeSelect(*prop)) << "an actor holder has its select";
    actor.GetStatusInfo().mHoldSlots[cActorStatusInfo::HOLD_RIGHT_HAND] = tPropHandle();
    prop->GetExtension()->mParentLink.mParent.Clear();
    Environment().DestroyPropByPointer(prop);
}

// The moving effect of a held prop reads its running effect's speed from the particle effects: its
// motion over the last recorded frame.
TEST_F(PropEffectServicesTest, AnEffectsSpeedIsItsLastFrameMotion) {
    auto lantern = testsupport::MakeItem<cPortableItem>("Lantern");
    lantern->mPropEffects[0].mOnCondition = 0;  // always
    lantern->mPropEffects[0].mPyroEffect = 5;
    cEffectSpawner* effects = Scene().GetAIManager()->GetEffectSpawner();
    ASSERT_NE(effects, nullptr);
    ASSERT_GE(effects->GetParticleManager().AddDefinition(cEffectSpawner::GetParticleName(5)), 0);
    cDynamicProp* prop = Make(*lantern);
    ASSERT_NE(prop, nullptr);
    prop->UpdateEffects(0.1f);
    const int32_t handle = prop->mEffectHandles[0];
    ASSERT_NE(handle, -1);
    tParticleEffectInstance* instance = effects->GetParticleManager().GetEffect(handle);
    ASSERT_NE(instance, nullptr);
    // The motion is written straight into the instance, so no particle frame has to run. The
    // expected result is the squared length, 0.09 + 0.16 = 0.25, and not the length 0.5.
    instance->mLastFrameMotion = COORD3(0.3f, 0.0f, 0.4f);
    cPropEffectServices& services = GetPropEffectServices();
    EXPECT_FLOAT_EQ(services.GetEffectSpeedSq(*prop, handle), 0.25f);
    EXPECT_FLOAT_EQ(services.GetEffectSpeedSq(*prop, -1), 0.0f) << "no effect";
    Environment().DestroyPropByPointer(prop);
}

}  // namespace
