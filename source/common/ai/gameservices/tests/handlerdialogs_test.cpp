// The negotiations' front-end notices through the game's handler services: the partner's wait notice
// shows once however often it is asked for and closes by its key, and the open dialog closes; the
// session's scene reaches the player's game data.
#include <gtest/gtest.h>

#include "library/frontendlib/common/femanager.h"
#include "source/common/ai/gameservices/handlerservices.h"
#include "source/common/fe/fedialogkeys.h"
#include "source/common/fe/fescreen.h"
#include "source/common/fe/screen/custom/dialog/fedialogs.h"
#include "source/common/storage/gamedata.h"
#include "source/common/storage/playerdatatracker.h"

TEST(HandlerDialogs, TheWaitNoticeShowsOnceAndClosesAndTheOpenDialogCloses) {
    const bool made = cFEManager::Instance() == nullptr;
    cFEManager::Create(tFEStartupWords{});
    cFEScreenFactory::tTestHooks layouts;
    layouts.mLayoutText = [](const char*) -> const char* { return "cFEScreen d { cFEButton one_btn_1 { } }"; };
    cFEScreenFactory::SetTestHooks(layouts);
    InstallDialogs();
    cFEDialogManager& dialogs = cFEManager::Instance()->GetDialogManager();
    cGameHandlerServices handlers;

    handlers.ShowWaitingNotice();
    handlers.ShowWaitingNotice();
    ASSERT_NE(dialogs.GetTopDialog(), nullptr);
    EXPECT_EQ(dialogs.GetTopDialog()->mKey, fedialogkeys::HASH_DLG_ON_SAFE_WAIT_FOR_REMOTE);
    EXPECT_EQ(dialogs.GetActiveList()->mNext, nullptr);
    EXPECT_EQ(dialogs.GetQueuedList(), nullptr);
    handlers.CloseWaitingNotice();
    dialogs.Update(0.1f);
    EXPECT_FALSE(dialogs.IsDialogOpen(fedialogkeys::HASH_DLG_ON_SAFE_WAIT_FOR_REMOTE));

    ASSERT_TRUE(ShowDialog(fedialogkeys::HASH_DLG_GENERIC_OK, nullptr, "Connection lost", nullptr, 0));
    handlers.CloseOpenDialog();
    EXPECT_NE(dialogs.GetClosingDialog(), nullptr);
    dialogs.Update(0.1f);
    EXPECT_EQ(dialogs.GetActiveList(), nullptr);
    handlers.CloseOpenDialog();  // nothing open: nothing happens

    cFEDialogManager::SetHooks({});
    cFEScreenFactory::SetTestHooks({});
    if (made) cFEManager::Destroy();
}

// A level transition's finish hands the scene to the player data tracker.
TEST(HandlerSession, ThePlayerDataTrackerTakesTheSceneOfTheTransition) {
    cGameData::Create();
    cGameHandlerServices handlers;
    int32_t scene = 0;
    handlers.GameDataTakeScene(reinterpret_cast<cScene*>(&scene));
    EXPECT_EQ(cGameData::Instance()->GetTracker()->mScene, &scene);
    handlers.GameDataTakeScene(nullptr);
    EXPECT_EQ(cGameData::Instance()->GetTracker()->mScene, nullptr);
    cGameData::Destroy();
}
