// The environment manager's notification handlers in a started game scene with nothing faked: the end
// of a movie puts the real actor back where it stood, and a player who leaves loses the marks on the
// real props, whose owner follows; a player who takes a weapon asks for its animation bank in its rows.
#include <gtest/gtest.h>

#include <memory>

#include "source/common/ai/aimanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/environmenthandlers.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/gameobjectfactory.h"
#include "source/common/ai/environmentmanager/playerweapon.h"
#include "source/common/ai/environmentmanager/propcontrolword.h"
#include "source/common/ai/environmentmanager/tests/testitems.h"
#include "source/common/ai/gameservices/tests/startedscene.h"
#include "source/common/assets/assetfactoryobjects/item/simpleitems.h"
#include "source/common/assets/assetfactoryobjects/item/weapon/playerweaponitem.h"
#include "source/common/assets/assetmanager.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/tests/gametestworld.h"

namespace {

// Checks three handlers by writing the state that each one expects, calling it once and reading
// the result back. The fixture adds nothing to its base, which supplies the scene and environment
// through Scene() and Environment(). EndMovie is called directly on the environment's theatre
// record, while the other two tests go in through the scene's AI manager and then inspect the prop
// or the asset manager.
class EnvironmentEventServicesTest : public gametest::cStartedSceneTest {};

TEST_F(EnvironmentEventServicesTest, TheEndOfAMoviePutsTheActorBackWhereItStoodAndTheVisitEnds) {
    cPlayerActor actor(&Scene(), 0, 0);
    // The actor's current place and heading differ from those saved in the visit, so the checks
    // cannot pass unless EndMovie really moves it.
    actor.SetPosition(COORD3(40.0f, 0.0f, 40.0f));
    actor.SetHeading(0.5f);
    tTheatreVisit& visit = Environment().mTheatre;
    visit.mShowing = &MOVIE_SCHEDULE[0];
    visit.mActor = &actor;
    visit.mPosition = COORD3(3.0f, 1.0f, -2.0f);
    visit.mHeading = 2.5f;
    EndMovie(visit, true);
    EXPECT_EQ(actor.GetPosition(), COORD3(3.0f, 1.0f, -2.0f));
    EXPECT_FLOAT_EQ(actor.GetHeading(), 2.5f);
    EXPECT_EQ(visit.mActor, nullptr);
    EXPECT_EQ(visit.mShowing, nullptr);
}

TEST_F(EnvironmentEventServicesTest, APlayerWhoLeavesLosesItsMarksOnThePropsAndTheirOwnerFollows) {
    auto crate = testsupport::MakeItem<cPortableItem>("Crate");
    tDynamicPropParams params;
    params.mItem = crate.get();
    cDynamicProp* prop = Environment().CreateDynamicProp(params);
    ASSERT_NE(prop, nullptr);
    ASSERT_NE(prop->mControl, nullptr);
    // Player 1 marks the prop with 2 and takes ownership; player 2 then marks it with 1 without
    // claiming it. The owner bits therefore still read 1 before the notification.
    SetRenderLayerBits(*prop->mControl, 1, 2, true);
    SetRenderLayerBits(*prop->mControl, 2, 1, false);
    ASSERT_EQ(*prop->mControl & CONTROL_OWNER_BITS, 1u);
    cPlayerActor leaving(&Scene(), 0, 1);
    // The argument is the leaving player's number: mark 1 drops to 0, mark 2 keeps its value of 1,
    // and ownership passes from 1 to 2.
    Scene().GetAIManager()->OnNotify214(1);
    EXPECT_EQ(GetControlMark(*prop->mControl, 1), 0u);
    EXPECT_EQ(GetControlMark(*prop->mControl, 2), 1u);
    EXPECT_EQ(*prop->mControl & CONTROL_OWNER_BITS, 2u) << "player 2's mark owns it now";
}

TEST_F(EnvironmentEventServicesTest, APlayerWhoTakesAWeaponAsksForItsAnimationBankInItsOwnRows) {
    // An asset manager that already exists is reused and left alone at the end; only one created
    // here is destroyed here.
    const bool ownAssets = cAssetManager::Instance() == nullptr;
    if (ownAssets) cAssetManager::Create();
    cStringName bank;
    // 29 is the length of the path without its terminating null.
    bank.Set("data/anim/weapon/Chainsaw.big", 29);
    auto item = testsupport::MakeItem<cPlayerWeaponItem>("Chainsaw");
    item->mAnimBankName = &bank;
    tDynamicPropParams params;
    params.mItem = item.get();
    cDynamicProp* prop = Environment().CreateDynamicProp(params);
    ASSERT_NE(prop, nullptr);
    ASSERT_NE(prop->GetExtension()->AsPlayerWeapon(), nullptr);
    cGameActor* player = Scene().GetPlayer(0);
    ASSERT_NE(player, nullptr);
    // The handler takes plain words, so both pointers are cast to tAIWord, the player first and
    // the taken prop second.
    Scene().GetAIManager()->OnActorTookObject(reinterpret_cast<tAIWord>(player), reinterpret_cast<tAIWord>(prop));
    EXPECT_NE(prop->GetDynamicTransform()->mFlag3 & cPlayerWeapon::FLAG3_ANIMS_REQUESTED, 0u);
    // Player 0's rows come first.
    EXPECT_EQ(cAssetManager::Instance()->GetCustomRow(0)->mState, cAssetManager::CUSTOM_ROW_REQUESTED);
    // The prop was built from this item, so it goes while the item, the bank name and the asset
    // manager still exist.
    Environment().DestroyAllObjects();
    item->mAnimBankName = nullptr;
    if (ownAssets) cAssetManager::Destroy();
}

}  // namespace
