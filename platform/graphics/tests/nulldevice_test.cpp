#include <gtest/gtest.h>

#include "platform/graphics/graphics.h"

namespace {

using graphics::cNullDevice;
using graphics::eCall;

TEST(NullDevice, LogsCallsInOrderWithTheirArguments) {
    cNullDevice device;
    device.BeginScene();
    device.Clear(graphics::D3DCLEAR_TARGET | graphics::D3DCLEAR_ZBUFFER, 0xFF00FF00u, 1.0f, 0);
    device.EndScene();
    device.Present();
    const std::vector<graphics::tCall> calls = device.TakeCalls();
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0].mCall, eCall::BeginScene);
    EXPECT_EQ(calls[1].mCall, eCall::Clear);
    EXPECT_EQ(calls[1].mArguments[0], 3u);
    EXPECT_EQ(calls[1].mArguments[1], 0xFF00FF00u);
    EXPECT_EQ(calls[1].mArguments[2], 0x3F800000u);
    EXPECT_EQ(calls[3].mCall, eCall::Present);
    EXPECT_TRUE(device.TakeCalls().empty());
}

// A device that is never read (the headless game) or a huge draw keeps its log bounded.
TEST(NullDevice, TheLogKeepsItsFirstCallsAndCountsTheRest) {
    cNullDevice device;
    for (size_t i = 0; i < cNullDevice::MAX_LOGGED_CALLS + 3; ++i) device.BeginScene();
    EXPECT_EQ(device.GetCalls().size(), cNullDevice::MAX_LOGGED_CALLS);
    EXPECT_EQ(device.GetDroppedCallCount(), 3u);
    EXPECT_EQ(device.TakeCalls().size(), cNullDevice::MAX_LOGGED_CALLS);
    EXPECT_EQ(device.GetDroppedCallCount(), 0u);
    device.Present();
    EXPECT_EQ(device.CountCalls(eCall::Present), 1);
}

TEST(NullDevice, BufferLocksKeepWrittenBytesAndRefuseRangesPastTheEnd) {
    cNullDevice device;
    const graphics::tObject buffer = device.CreateVertexBuffer(16, 0, 0, 0);
    ASSERT_NE(buffer, 0u);
    auto* bytes = static_cast<uint8_t*>(device.LockBuffer(buffer, 4, 4, graphics::D3DLOCK_DISCARD));
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(device.LockBuffer(buffer, 0, 0, 0), nullptr);  // already locked
    bytes[0] = 7;
    EXPECT_EQ(device.UnlockBuffer(buffer), graphics::D3D_OK);
    EXPECT_EQ(device.GetBytes(buffer)[4], 7);
    EXPECT_EQ(device.LockBuffer(buffer, 12, 8, 0), nullptr);
    EXPECT_EQ(device.LockBuffer(buffer, 16, 0, 0), nullptr);
    EXPECT_EQ(device.UnlockBuffer(buffer), graphics::D3DERR_INVALIDCALL);
    device.Release(buffer);
    EXPECT_FALSE(device.IsLive(buffer));
    EXPECT_EQ(device.GetLiveObjectCount(), 0);
}

TEST(NullDevice, ScriptsFailuresPollsPitchAndLoss) {
    cNullDevice device;
    device.ScriptCreationFailures(1);
    EXPECT_EQ(device.CreateTexture(4, 4, 1, 0, 21, 0), 0u);
    const graphics::tObject texture = device.CreateTexture(4, 4, 1, 0, 21, 0);
    ASSERT_NE(texture, 0u);
    device.ScriptPitch(64);
    int32_t pitch = 0;
    EXPECT_NE(device.LockTexture(texture, 0, 0, &pitch), nullptr);
    EXPECT_EQ(pitch, 64);
    EXPECT_EQ(device.LockTexture(texture, 1, 0, &pitch), nullptr);  // one level only
    device.UnlockTexture(texture, 0);

    device.ScriptQueryPolls(2);
    const graphics::tObject query = device.CreateQuery(graphics::D3DQUERYTYPE_EVENT);
    device.IssueQuery(query, graphics::D3DISSUE_END);
    EXPECT_EQ(device.GetQueryData(query, graphics::D3DGETDATA_FLUSH), graphics::S_FALSE);
    EXPECT_EQ(device.GetQueryData(query, graphics::D3DGETDATA_FLUSH), graphics::S_FALSE);
    EXPECT_EQ(device.GetQueryData(query, graphics::D3DGETDATA_FLUSH), graphics::D3D_OK);

    device.ScriptLost(true);
    EXPECT_EQ(device.TestCooperativeLevel(), graphics::D3DERR_DEVICELOST);
    device.ScriptLost(false);
    EXPECT_EQ(device.TestCooperativeLevel(), graphics::D3DERR_DEVICENOTRESET);
    EXPECT_EQ(device.Reset(), graphics::D3D_OK);
    EXPECT_EQ(device.TestCooperativeLevel(), graphics::D3D_OK);
}

TEST(NullDevice, KeepsTheBalanceOfNamedEvents) {
    cNullDevice device;
    device.BeginEvent("Frame");
    device.BeginEvent("Shadows");
    EXPECT_EQ(device.GetEventDepth(), 2);
    device.EndEvent();
    device.EndEvent();
    EXPECT_EQ(device.GetEventDepth(), 0);
    EXPECT_EQ(device.GetEventNames(), (std::vector<std::string>{"Frame", "Shadows"}));
}

}  // namespace
