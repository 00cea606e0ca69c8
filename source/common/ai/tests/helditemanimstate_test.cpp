// The held item's action state that the animation state graph asks of an actor: the current action's
// second state, or no state (891) at each step that finds nothing.
#include <gtest/gtest.h>

#include <memory>

#include "library/renderlib/common/boneslots.h"
#include "source/common/ai/environmentmanager/tests/testitems.h"
#include "source/common/ai/environmentmanager/tests/testprops.h"
#include "source/common/assets/assetfactoryobjects/item/weapon/playerweaponitem.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/core/actormanager.h"
#include "source/common/core/scene.h"
#include "source/common/core/tests/gametestworld.h"

namespace {

// The lookup returns this value when any step fails, so callers can compare the result with one
// number whichever step was missing.
constexpr int32_t NO_STATE = 891;

TEST(HeldItemAnimState, TheCurrentActionsSecondStateOrNoStateAtEachMissingStep) {
    gametest::cGameWorld world;
    cPlayerActor* player = world.Scene().GetActorManager()->GetPlayer(0);
    ASSERT_NE(player, nullptr);
    cHumanStatusInfo& status = player->GetStatusInfo();
    cEnvironmentManager props{nullptr};
    std::unique_ptr<cPlayerWeaponItem> weapon = testsupport::MakeItem<cPlayerWeaponItem>("SampleBat");
    // Action 2 is the one entry with a button, a required state and a desired state, so it alone
    // gives a result: its desired state, 20. Actions 3 and 4 each spoil one part of that pattern.
    weapon->mActions[2].mButton = 3;
    weapon->mActions[2].mRequiredState = 10;
    weapon->mActions[2].mDesiredState = 20;
    weapon->mActions[3].mButton = 95;  // no action
    weapon->mActions[3].mRequiredState = 10;
    weapon->mActions[4].mButton = 3;  // from no state
    weapon->mActions[4].mDesiredState = 20;

    // The -1 is a marker: it is still there after the call unless the lookup wrote to the output.
    int32_t out = -1;
    status.mCurrentAction = 2;
    EXPECT_EQ(status.GetHeldItemAnimState(&out), NO_STATE) << "the hands hold nothing";
    cDynamicProp* bat = testsupport::MakeNamedProp(props, "SampleBat", COORD3(0.0f, 0.0f, 0.0f));
    ASSERT_NE(bat, nullptr);
    status.SetHeldObjectByBone(bat, BONE_LEFT_HAND_PROP);
    EXPECT_EQ(status.GetHeldItemAnimState(&out), NO_STATE) << "an item without an action table";
    // The prop gets a raw pointer while the unique_ptr keeps ownership, so the weapon must outlive
    // its use through the prop.
    bat->SetItemDefinition(weapon.get());
    struct tCase {
        int32_t mAction;
        int32_t mState;
    };
    // Action 2 gives 20. Then -1 means no current action, 3 has button 95, 4 has no required state
    // set, and 9 was never filled in by this test, so these four give 891.
    for (const tCase& c : {tCase{2, 20}, tCase{-1, NO_STATE}, tCase{3, NO_STATE}, tCase{4, NO_STATE},
                           tCase{9, NO_STATE}}) {
        // The marker is set again each round because action 2 writes 0 to it; without the reset
        // the later failing cases would see that 0 instead of -1.
        out = -1;
        status.mCurrentAction = c.mAction;
        EXPECT_EQ(status.GetHeldItemAnimState(&out), c.mState) << c.mAction;
        EXPECT_EQ(out, c.mState == NO_STATE ? -1 : 0) << c.mAction;
    }
    // The player is reached through the world, which is declared first and so destroyed last.
    // Letting go of the prop and clearing the action keeps the player from holding on to the local
    // weapon and props as they go.
    status.ReleaseHeldObject(bat);
    status.mCurrentAction = -1;
}

}  // namespace
