// The game's screen manager: the black underlay's lock, and the handler services that reach it.
#include "source/common/fe/fescreenmanager.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "source/common/ai/gameservices/handlerservices.h"

TEST(FEScreenManagerTest, TheBlackUnderlayLockedOnStaysUntilAForcedHide) {
    cFEScreenManager manager(0);
    ASSERT_EQ(cFEScreenManager::Get(), &manager);
    struct tStep {
        bool mVisible;
        bool mLock;
        bool mShown;
        bool mLocked;
    };
    const tStep steps[] = {
        {true, false, true, false},    // shown unforced
        {false, false, false, false},  // and hidden again
        {true, true, true, true},      // shown and locked
        {false, false, true, true},    // an unforced hide is ignored
        {true, false, true, true},     // as is an unforced show
        {true, true, true, true},      // the same state changes nothing
        {false, true, false, false},   // a forced hide unlocks
        {false, false, false, false},
    };
    for (const tStep& step : steps) {
        manager.SetBlackUnderlay(step.mVisible, step.mLock);
        EXPECT_EQ(manager.IsBlackUnderlayVisible(), step.mShown) << step.mVisible << step.mLock;
        EXPECT_EQ(manager.IsBlackUnderlayLocked(), step.mLocked) << step.mVisible << step.mLock;
    }

    // The broadcast handlers show and hide it unforced.
    cGameHandlerServices handlers;
    handlers.ShowBlackUnderlay();
    EXPECT_TRUE(manager.IsBlackUnderlayVisible());
    handlers.HideBlackUnderlay();
    EXPECT_FALSE(manager.IsBlackUnderlayVisible());
    manager.SetBlackUnderlay(true, true);
    handlers.HideBlackUnderlay();
    EXPECT_TRUE(manager.IsBlackUnderlayVisible());
}
