// The front end's answers to the game in a started game scene with nothing faked: a negotiation's notice
// becomes the front end's kind-7 message the overlay shows, a skill's announcement the HUD queue's skill
// request, a refused cooperative volume the players-apart notification the AV manager turns into the
// too-far message, and the rolling ball's input block follows the front end's own record of a menu.
#include <gtest/gtest.h>

#include "library/frontendlib/common/femanager.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/environmentmanager/rollable.h"
#include "source/common/ai/environmentmanager/triggervolumeprop.h"
#include "source/common/ai/gameservices/tests/handlertestprops.h"
#include "source/common/ai/missiontimerdisplay/missiontimerdisplay.h"
#include "source/common/core/tests/gametestworld.h"
#include "source/common/fe/feinputowner.h"
#include "source/common/fe/screen/custom/ig/feigoverlay.h"
#include "source/common/storage/playerdatatracker.h"

TEST(IGOverlaySeams, TheGameReachesTheOverlaysNoticesTheHudQueueAndTheInputOwner) {
    gametest::cGameWorld world;
    cAIManager* ai = world.Scene().GetAIManager();
    ASSERT_NE(ai, nullptr);

    cFEManager::ClearMessages();
    ai->GetHandlerServices().PostNotice(eNegotiationNotice::SAVED);
    ASSERT_EQ(cFEManager::GetMessageCount(), 1);
    EXPECT_EQ(cFEManager::GetMessage(0).mKind, cFEManager::MESSAGE_KIND_NOTICE);
    EXPECT_EQ(cFEManager::GetMessage(0).mNotice,
              cFEIGOverlay::NEGOTIATION_NOTICE_FIRST + static_cast<int32_t>(eNegotiationNotice::SAVED));
    cFEManager::ClearMessages();

    cMissionTimerDisplay* queue = ai->GetMissionTimerDisplay();
    ASSERT_NE(queue, nullptr);
    queue->ClearQueues();
    cPlayerDataTracker::GetServices().AnnounceSkillMove(5);
    const tHudAVRequest request = queue->PeekAVRequest();
    EXPECT_EQ(request.mKind, 2);
    EXPECT_EQ(request.mId, 5);

    handlertest::cAVRecorder hub(world.Scene());
    GetTriggerVolumeServices().NotifyPlayersApart(world.ActivePlayer(0));
    const auto apart = hub.Of(103);
    ASSERT_EQ(apart.size(), 1u);
    EXPECT_EQ(apart[0].mValues[0], 4063);

    EXPECT_FALSE(GetRollableServices().IsInputBlocked());
    cFEInputOwner::SetMenuOpen(true);
    EXPECT_TRUE(GetRollableServices().IsInputBlocked());
    cFEInputOwner::SetMenuOpen(false);
}
