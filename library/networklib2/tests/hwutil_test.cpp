// The platform start-up hooks over the online service's stand-in: what the start hands the service and
// how each refusal is reported, the overlay's per-frame call, and the reset's answer.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "library/networklib2/pc/hwutil.h"
#include "library/systemlib/testing/testsupport.h"
#include "platform/graphics/graphics.h"
#include "platform/online/service.h"

namespace {

// Resets the service before and after each test, so injected failures and call counts cannot pass
// from one test to the next, and clears the recorded assertions before each.
class PlatformHooksTest : public ::testing::Test {
protected:
    void SetUp() override {
        online::ResetService();
        testsupport::cAssertRecorder::Clear();
    }
    void TearDown() override { online::ResetService(); }

    // The window and the device are bare addresses that the tests only compare; no object lies
    // behind them, so nothing here may dereference them.
    window::cWindow* mWindow = reinterpret_cast<window::cWindow*>(uintptr_t{0x1000});
    graphics::cDevice* mDevice = reinterpret_cast<graphics::cDevice*>(uintptr_t{0x2000});
    graphics::tPresentParameters mParameters;
};

TEST_F(PlatformHooksTest, TheStartHandsTheServiceTheDeviceAndParametersAndLogsItsAnswer) {
    struct tCase {
        uint32_t mInjected;
        bool mStarted;
        const char* mLine;
    };
    const tCase cases[] = {
        {0, true, "XLiveInitialize success.\n"},
        {online::ERROR_DEBUGGER_PRESENT, false,
         "XLiveInitialize failed due to debugger present. Probably trying to attach a debugger to a secure enabled "
         "build\n"},
        {0x80004005u, false, "XLiveInitialize failed err code 80004005\n"},
    };
    for (const tCase& c : cases) {
        // Clears what the previous round left behind, which is why mInitialise must be exactly 1
        // in every round.
        online::ResetService();
        mParameters = graphics::tPresentParameters{};
        online::InjectCallFailure("overlay initialise", c.mInjected);
        ::testing::internal::CaptureStdout();
        EXPECT_EQ(PlatformInitialise(mWindow, mParameters, mDevice), c.mStarted) << c.mLine;
        const std::string log = ::testing::internal::GetCapturedStdout();
        EXPECT_NE(log.find(c.mLine), std::string::npos) << log;
        // The window is the parameters' device window whatever the service answers.
        EXPECT_EQ(mParameters.mDeviceWindow, static_cast<void*>(mWindow));
        const online::tOverlayCalls calls = online::GetOverlayCalls();
        EXPECT_EQ(calls.mInitialise, 1);
        // A refused start leaves no device or parameters on record, so null is expected even
        // though both were handed in.
        EXPECT_EQ(calls.mDevice, c.mStarted ? static_cast<const void*>(mDevice) : nullptr);
        EXPECT_EQ(calls.mPresentParameters, c.mStarted ? static_cast<const void*>(&mParameters) : nullptr);
    }
    // Without a device the service refuses the record.
    ::testing::internal::CaptureStdout();
    // The expected code is 80070057, not the 80004005 injected last: an injected failure is used
    // up by the one call it hits.
    EXPECT_FALSE(PlatformInitialise(mWindow, mParameters, nullptr));
    EXPECT_NE(::testing::internal::GetCapturedStdout().find("XLiveInitialize failed err code 80070057\n"),
              std::string::npos);
}

TEST_F(PlatformHooksTest, EveryRenderReachesTheServiceAndAFailureIsLogged) {
    ::testing::internal::CaptureStdout();
    PlatformRender();
    PlatformRender();
    // Fails only the third of the four calls; the fourth goes through again.
    online::InjectCallFailure("overlay render", 0x8007000Eu);
    PlatformRender();
    PlatformRender();
    const std::string log = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(online::GetOverlayCalls().mRender, 4);
    const size_t line = log.find("XLiveRender failed err code 8007000e\n");
    EXPECT_NE(line, std::string::npos) << log;
    // Equal positions mean that the first failure line is also the last. With nothing logged both
    // searches would give npos and be equal too, so the check against npos above is needed as
    // well.
    EXPECT_EQ(line, log.rfind("XLiveRender failed")) << "only the failed call logs";
}

TEST_F(PlatformHooksTest, AResetAnswersTheServicesResultAndAFailureAsserts) {
    // Assertions report only while the final switch is off.
    testsupport::cFinalSwitch notFinal(0);
    EXPECT_EQ(PlatformDeviceReset(mParameters), 0);
    EXPECT_EQ(testsupport::cAssertRecorder::Count(), 0u);
    online::InjectCallFailure("overlay device reset", 0x88760868u);
    // The code has its top bit set and comes back as a negative int32_t, so the cast compares bit
    // patterns.
    EXPECT_EQ(static_cast<uint32_t>(PlatformDeviceReset(mParameters)), 0x88760868u);
    EXPECT_EQ(testsupport::cAssertRecorder::Take(), std::vector<std::string>{"S_OK == hr"});
    // The failed reset counts as a call too.
    EXPECT_EQ(online::GetOverlayCalls().mDeviceReset, 2);
}

}  // namespace
