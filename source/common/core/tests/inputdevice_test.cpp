// The input channel's press-state machine: edges, repeats, taps and deferred changes, driven as the
// devices drive it (one update per sample, edges cleared once a frame).
#include "source/common/core/inputdevice.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Applies values in turn, clearing the edges after each update as a frame would, and records which
// updates raised each edge.
struct tTrace {
    std::vector<int> mPressed, mReleased, mRepeat, mAccelRepeat;
};

tTrace Drive(cInputChannel& channel, const std::vector<float>& values) {
    tTrace trace;
    for (int i = 0; i < static_cast<int>(values.size()); ++i) {
        channel.Update(values[i], 0.0f);
        if (channel.mPressed) trace.mPressed.push_back(i);
        if (channel.mReleased) trace.mReleased.push_back(i);
        if (channel.mRepeat) trace.mRepeat.push_back(i);
        if (channel.mAccelRepeat) trace.mAccelRepeat.push_back(i);
        channel.ClearEdges();
    }
    return trace;
}

TEST(InputChannel, HoldRepeatsEveryThirtyUpdatesAndAcceleratesFromSixty) {
    cInputChannel channel;
    const tTrace trace = Drive(channel, std::vector<float>(80, 1.0f));
    EXPECT_EQ(trace.mPressed, (std::vector<int>{0}));
    EXPECT_EQ(trace.mRepeat, (std::vector<int>{0, 30, 60}));
    EXPECT_EQ(trace.mAccelRepeat, (std::vector<int>{0, 30, 60, 66, 72, 78}));
    EXPECT_TRUE(channel.mDown);
    EXPECT_EQ(channel.mFramesInState, 79);

    channel.Update(0.0f, 0.0f);
    EXPECT_TRUE(channel.mReleased);
    EXPECT_EQ(channel.mFramesInPreviousState, 79);  // how long it was held
    EXPECT_EQ(channel.mFramesInState, 0);
}

TEST(InputChannel, ReleaseInsideTheFrameWaitsForTheClearedEdge) {
    cInputChannel channel;
    channel.Update(1.0f, 0.0f);
    channel.Update(0.0f, 0.0f);  // the press edge is still unseen
    EXPECT_TRUE(channel.mPressed);
    EXPECT_TRUE(channel.mDown);
    EXPECT_FALSE(channel.mReleased);
    EXPECT_TRUE(channel.IsChangePending());
    channel.ClearEdges();
    channel.Update(0.0f, 0.0f);
    EXPECT_TRUE(channel.mReleased);
    EXPECT_FALSE(channel.mDown);
    EXPECT_FALSE(channel.IsChangePending());
}

TEST(InputChannel, TwoTapsInsideTheWindowCountTwoForOneUpdateAfterItCloses) {
    cInputChannel channel;
    // press, release, press: the second press falls inside the 15-update window.
    std::vector<float> values = {1.0f, 0.0f, 1.0f};
    Drive(channel, values);
    EXPECT_EQ(channel.mTapCount, 2);
    EXPECT_EQ(channel.mTapWindow, 14);
    Drive(channel, std::vector<float>(13, 1.0f));
    EXPECT_EQ(channel.mTapWindow, 1);
    channel.Update(1.0f, 0.0f);
    EXPECT_EQ(channel.mTapWindow, -1);  // closed: the count is readable for this update
    EXPECT_EQ(channel.mTapCount, 2);
    channel.Update(1.0f, 0.0f);
    EXPECT_EQ(channel.mTapWindow, 0);
    EXPECT_EQ(channel.mTapCount, 0);

    // A press after the window closed starts a new count.
    Drive(channel, {0.0f, 1.0f});
    EXPECT_EQ(channel.mTapCount, 1);
}

TEST(InputChannel, OnlyPositiveValuesAreDown) {
    const struct {
        float value;
        bool down;
    } cases[] = {{1.0f, true}, {0.001f, true}, {0.0f, false}, {-1.0f, false}, {std::nanf(""), false}};
    for (const auto& c : cases) {
        cInputChannel channel;
        channel.Update(c.value, 0.0f);
        EXPECT_EQ(channel.mDown, c.down) << c.value;
        EXPECT_EQ(channel.mPressed, c.down) << c.value;
    }
}

TEST(InputChannel, ResetClearsEverything) {
    cInputChannel channel;
    Drive(channel, {1.0f, 1.0f});
    channel.Update(0.5f, 2.0f);
    channel.Reset();
    tInputChannelState state;
    channel.GetState(&state);
    EXPECT_FALSE(state.mDown);
    EXPECT_EQ(state.mFramesInState, 0);
    EXPECT_EQ(state.mTapCount, 0);
    EXPECT_EQ(channel.mValue, 0.0f);
}

}  // namespace
