/*
 * Builds an NPC status by hand and checks when MayStayPut answers yes. The status reaches the
 * survivor and the control state through its actor, while the timer and the flags lie on the
 * status itself. The test first gets a yes, then spoils one condition at a time, and at last takes
 * the survivor away.
 */
#include <gtest/gtest.h>

#include "source/common/assets/assetfactoryobjects/item/actoritems.h"
#include "source/common/assets/gameactors/actorstatusinfo/npcstatusinfo.h"
#include "source/common/assets/gameactors/gameactor.h"

namespace {

TEST(NPCStaysPut, OnlyAnIdleFreeNPCKeepsItsSurvivorsFlag) {
    cSurvivorItem survivor;
    cGameActor actor(nullptr);
    actor.mRole = ROLE_NPC;
    actor.SetSpawnCharacter(&survivor);
    cNPCStatusInfo status;
    status.mActor = &actor;

    EXPECT_FALSE(status.MayStayPut());  // the survivor's flag is clear
    survivor.mStaysPutOnIdleCopy = true;
    EXPECT_TRUE(status.MayStayPut());

    struct {
        const char* what;
        int32_t controlState;
        float busy;
        bool party0, party1, further;
    } const blocked[] = {
        {"control state 2", 2, 0.0f, false, false, false}, {"busy", 0, 0.5f, false, false, false},
        {"first party flag", 0, 0.0f, true, false, false}, {"second party flag", 0, 0.0f, false, true, false},
        {"further flag", 0, 0.0f, false, false, true},
    };
    // All five values are written anew for each case, so a refusal comes from the named condition
    // and not from one left over.
    for (const auto& b : blocked) {
        actor.mControlState = b.controlState;
        status.mBusyTimer = b.busy;
        status.mPartyFlags[0] = b.party0;
        status.mPartyFlags[1] = b.party1;
        status.mFurtherFlag = b.further;
        EXPECT_FALSE(status.MayStayPut()) << b.what;
    }
    // A stopped timer does not count as busy; an NPC without a survivor never stays put.
    actor.mControlState = 0;
    status.mBusyTimer = -1.0f;
    status.mPartyFlags[0] = status.mPartyFlags[1] = status.mFurtherFlag = false;
    EXPECT_TRUE(status.MayStayPut());
    actor.SetSpawnCharacter(nullptr);
    EXPECT_FALSE(status.MayStayPut());
}

}  // namespace
