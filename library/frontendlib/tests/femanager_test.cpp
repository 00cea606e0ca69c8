// The front-end manager's delayed commands: the ring drops what a full queue is handed, and each command
// runs when the countdown reaches 0, which then waits the command's own delay.
#include "library/frontendlib/common/femanager.h"

#include <gtest/gtest.h>

#include "library/systemlib/common/hash.h"

// The two later commands are copies of the first, so all three carry a delay of 3 and differ only
// in their targets.
TEST(FEDelayedCommandQueue, RunsEachCommandAfterThePreviousOnesDelayAndDropsWhenFull) {
    cFEDelayedCommandQueue queue(2);
    tFEDelayedCommand first;
    first.mType = tFEDelayedCommand::SEND_EVENT;
    first.mTarget = 1;
    first.mDelay = 3;
    tFEDelayedCommand second = first;
    second.mTarget = 2;
    tFEDelayedCommand third = first;
    third.mTarget = 3;
    EXPECT_TRUE(queue.Push(first));
    EXPECT_TRUE(queue.Push(second));
    EXPECT_FALSE(queue.Push(third));
    EXPECT_EQ(queue.GetCount(), 2);
    // The first runs at once; the second three frames later.
    std::vector<uint32_t> ran;
    for (int32_t frame = 0; frame < 6; ++frame) {
        tFEDelayedCommand command;
        // A 0 stands for a frame in which no command ran, which is why the targets start at 1. The
        // first command runs on frame 0 and its delay of 3 puts the second on frame 3, with frames
        // 1 and 2 empty.
        ran.push_back(queue.Step(&command) ? command.mTarget : 0);
    }
    EXPECT_EQ(ran, (std::vector<uint32_t>{1, 0, 0, 2, 0, 0}));
    // The last command is the last one that ran; the refused third leaves no trace here.
    EXPECT_EQ(queue.GetLastCommand().mTarget, 2u);
    // An empty record is of type 4 with its defaults.
    const tFEDelayedCommand empty;
    EXPECT_EQ(empty.mType, tFEDelayedCommand::EMPTY);
    EXPECT_EQ(empty.mControllerOrSecondValue, 16);
    EXPECT_EQ(empty.mDelay, 30);
    EXPECT_STREQ(empty.mNames[1], "invalid");
}

TEST(FEManager, TheUpdateDrivesTheScreensThenSendsTheDueCommandsEvent) {
    tFEStartupWords words;
    words.mFlags = 1;
    cFEManager* manager = cFEManager::Create(words);
    ASSERT_NE(manager, nullptr);
    // A second Create returns the manager that already exists, so there is one instance until
    // Destroy.
    EXPECT_EQ(cFEManager::Create(words), manager);
    EXPECT_TRUE(manager->GetSwapButtons());
    // The two results are static so that the hooks, lambdas without captures, can write to them.
    static float seen = -1.0f;
    static uint32_t navigated = 0;
    manager->SetScreenHooks({[](float step, bool) { seen = step; }, [](uint32_t target) { navigated = target; }});
    cFEDelayedCommandQueue queue(4);
    manager->SetCommandQueue(&queue);
    tFEDelayedCommand event;
    event.mType = tFEDelayedCommand::SEND_EVENT;
    event.mTarget = HashName("Due", 0);
    event.mValue = 7;
    // With a delay of 1 the next command is due on the very next update: the first update sends
    // the event and the second navigates.
    event.mDelay = 1;
    tFEDelayedCommand navigate = event;
    navigate.mType = tFEDelayedCommand::NAVIGATE;
    navigate.mTarget = 99;
    queue.Push(event);
    queue.Push(navigate);
    // The events are reached through the class and not through this manager, so the list is
    // emptied first for the count of 1 to hold.
    cFEManager::ClearEvents();
    manager->Update(0.25f);
    EXPECT_FLOAT_EQ(seen, 0.25f);
    EXPECT_FLOAT_EQ(manager->GetTimeStep(), 0.0f) << "valid only during the update";
    ASSERT_EQ(cFEManager::GetEventCount(), 1);
    EXPECT_EQ(cFEManager::GetEvent(0).mHash, HashName("Due", 0));
    EXPECT_EQ(cFEManager::GetEvent(0).mArg, 7);
    manager->Update(0.25f);
    EXPECT_EQ(navigated, 99u);
    cFEManager::ClearEvents();
    // The queue is a local of this test handed over by address, so the manager is made to let go
    // of it before both end.
    manager->SetCommandQueue(nullptr);
    cFEManager::Destroy();
    EXPECT_EQ(cFEManager::Instance(), nullptr);
}
