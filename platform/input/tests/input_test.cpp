// The input stand-in: the scan-code table, pad identities and user indices, the bounded key buffer,
// relative mouse reads, joystick axis ranges, failures, and SDL events reaching the snapshots.
#include "platform/input/input.h"

#include <SDL.h>
#include <gtest/gtest.h>

namespace {

using namespace input;

// Every test in this fixture starts from an empty script and ends by shutting down and going back
// to Automatic, so a backend chosen inside one test, such as Sdl, does not reach the next.
class InputTest : public ::testing::Test {
protected:
    void SetUp() override { script::Reset(); }
    void TearDown() override {
        // Shutdown releases every device, which covers a test that a failed ASSERT ends before its
        // own ReleaseDevice.
        Shutdown();
        SelectBackend(eBackend::Automatic);
    }
};

// A plain TEST without the fixture: the table is fixed, so it needs neither a backend nor a
// device.
TEST(InputScanCodes, SdlKeysMapToThePlatformScanCodes) {
    const struct {
        SDL_Scancode sdl;
        uint32_t expected;
    } cases[] = {
        {SDL_SCANCODE_A, 30},       {SDL_SCANCODE_1, 2},       {SDL_SCANCODE_0, 11},         {SDL_SCANCODE_KP_0, 82},
        {SDL_SCANCODE_LEFT, 203},   {SDL_SCANCODE_RCTRL, 157}, {SDL_SCANCODE_RALT, 184},     {SDL_SCANCODE_RETURN, 28},
        {SDL_SCANCODE_DELETE, 211}, {SDL_SCANCODE_F1, 59},     {SDL_SCANCODE_MINUS, 12},     {SDL_SCANCODE_EQUALS, 13},
        {SDL_SCANCODE_ESCAPE, 1},   {SDL_SCANCODE_SPACE, 57},  {SDL_SCANCODE_KP_ENTER, 156}, {SDL_SCANCODE_UNKNOWN, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(PlatformScanCode(c.sdl), c.expected) << SDL_GetScancodeName(c.sdl);
    // The values just outside the table on either side, -1 and one past the last scan code, must
    // give 0 like any key without a platform code.
    EXPECT_EQ(PlatformScanCode(-1), 0u);
    EXPECT_EQ(PlatformScanCode(SDL_NUM_SCANCODES), 0u);
}

// The third row is the substitution: hardware 054C:09CC is seen as 045E:028E and gets a user
// index, while the hardware vendor still reads 054C. The second row has the standard layout too,
// but keeps its own identity and so gets no index.
TEST_F(InputTest, PadsReportTheIdentityTheGameRecognises) {
    const struct {
        uint16_t vendor, product;
        bool standard;
        uint16_t seenVendor, seenProduct;
        uint32_t type;
        bool hasUserIndex;
    } cases[] = {
        {0x045E, 0x028E, true, 0x045E, 0x028E, DEVICE_TYPE_GAMEPAD, true},
        {0x0738, 0x4426, true, 0x0738, 0x4426, DEVICE_TYPE_GAMEPAD, false},
        {0x054C, 0x09CC, true, 0x045E, 0x028E, DEVICE_TYPE_GAMEPAD, true},  // any standard-layout pad
        {0x1234, 0x5678, false, 0x1234, 0x5678, DEVICE_TYPE_JOYSTICK, false},
    };
    for (const auto& c : cases) {
        // Clears the previous row's pad, without which the count of exactly one device below would
        // fail from the second row on.
        script::Reset();
        const tGuid guid = script::AttachPad(c.vendor, c.product, c.standard);
        tDeviceInstance found[4];
        ASSERT_EQ(EnumerateDevices(eDeviceClass::GameController, found, 4), 1);
        EXPECT_TRUE(found[0].mInstance == guid);
        EXPECT_EQ(found[0].mVendorId, c.seenVendor);
        EXPECT_EQ(found[0].mProductId, c.seenProduct);
        EXPECT_EQ(found[0].mHardwareVendorId, c.vendor);
        EXPECT_EQ(found[0].mType, c.type);
        EXPECT_EQ(script::GetUserIndex(guid) >= 0, c.hasUserIndex);
    }
}

// With indices 0 and 1 taken, detaching the first pad frees 0 and leaves the second at 1, so the
// third pad must get 0 and not 2.
TEST_F(InputTest, UserIndicesAreTheLowestFree) {
    const tGuid first = script::AttachPad(0x045E, 0x028E, true);
    const tGuid second = script::AttachPad(0x045E, 0x028E, true);
    EXPECT_EQ(script::GetUserIndex(first), 0);
    EXPECT_EQ(script::GetUserIndex(second), 1);
    script::Detach(first);
    const tGuid third = script::AttachPad(0x045E, 0x028E, true);
    EXPECT_EQ(script::GetUserIndex(third), 0);

    tPadState state;
    state.mButtons = PAD_A;
    script::SetPadState(third, state);
    tPadState read;
    ASSERT_EQ(GetPadState(0, &read), ERROR_SUCCESS);
    EXPECT_EQ(read.mButtons, PAD_A);
    EXPECT_EQ(GetPadState(2, &read), ERROR_DEVICE_NOT_CONNECTED);
    // The failed read of user 2 counts as well as the good read of user 0.
    EXPECT_EQ(script::GetPadReadCount(), 2u);

    // User 1 is the second pad, still attached. The two speeds differ so that swapped motors would
    // show.
    EXPECT_EQ(SetPadVibration(1, 100, 200), ERROR_SUCCESS);
    uint16_t left = 0, right = 0;
    script::GetPadVibration(1, &left, &right);
    EXPECT_EQ(left, 100);
    EXPECT_EQ(right, 200);
    EXPECT_EQ(SetPadVibration(3, 1, 1), ERROR_DEVICE_NOT_CONNECTED);
}

TEST_F(InputTest, KeyBufferKeepsTheOldestEventsUpToItsSize) {
    const tGuid keyboard = script::AttachKeyboard();
    script::KeyEvent(30, true);  // no device yet: nothing is buffered
    cDevice* device = CreateDevice(keyboard);
    ASSERT_NE(device, nullptr);
    SetDataFormat(device, eDataFormat::Keyboard);
    SetBufferSize(device, 3);
    tKeyEvent events[8];
    uint32_t count = 8;
    EXPECT_EQ(GetKeyEvents(device, events, &count), eResult::NotAcquired);
    ASSERT_EQ(Acquire(device), eResult::Ok);
    // Odd codes are presses and even ones releases. Five events meet a buffer of three: 1 down, 2
    // up and 3 down stay, 4 and 5 are dropped.
    for (uint32_t code = 1; code <= 5; ++code) script::KeyEvent(code, code % 2 == 1);
    // The count is the capacity going in and the number of events coming out, so it is set again
    // before a read that should return events.
    count = 8;
    EXPECT_EQ(GetKeyEvents(device, events, &count), eResult::BufferOverflow);
    ASSERT_EQ(count, 3u);
    EXPECT_EQ(events[0].mScanCode, 1u);
    EXPECT_EQ(events[0].mData, 0x80u);
    EXPECT_EQ(events[1].mData, 0u);
    EXPECT_EQ(events[2].mScanCode, 3u);
    count = 8;
    // The overflow is reported once: the read that returned it also cleared it, and an empty
    // buffer is Ok with a count of 0.
    EXPECT_EQ(GetKeyEvents(device, events, &count), eResult::Ok);
    EXPECT_EQ(count, 0u);

    script::KeyEvent(7, true);
    // The count is still 0 from the read above, so the null pointer alone has to empty the buffer.
    EXPECT_EQ(GetKeyEvents(device, nullptr, &count), eResult::Ok);  // discards
    count = 8;
    GetKeyEvents(device, events, &count);
    EXPECT_EQ(count, 0u);

    script::SetFailure(keyboard, eResult::InputLost);
    EXPECT_EQ(GetKeyEvents(device, events, &count), eResult::InputLost);
    EXPECT_EQ(Poll(device), eResult::InputLost);
    script::SetFailure(keyboard, eResult::Ok);
    // The device works again without a new Acquire: a scripted failure does not end the
    // acquisition.
    EXPECT_EQ(Poll(device), eResult::NoData);
    ReleaseDevice(device);
}

TEST_F(InputTest, MouseReadsTheMovementSinceTheLastRead) {
    const tGuid mouse = script::AttachMouse();
    cDevice* device = CreateDevice(mouse);
    ASSERT_NE(device, nullptr);
    tMouseState state;
    EXPECT_EQ(GetMouseState(device, &state), eResult::NotAcquired);
    Acquire(device);
    // Movement adds up between reads: 3 + 2 gives 5 across, -4 + 0 gives -4 down, and the wheel
    // keeps its one notch of 120.
    script::MoveMouse(3, -4, 120);
    script::MoveMouse(2, 0, 0);
    script::SetMouseButton(1, true);
    ASSERT_EQ(GetMouseState(device, &state), eResult::Ok);
    EXPECT_EQ(state.mX, 5);
    EXPECT_EQ(state.mY, -4);
    EXPECT_EQ(state.mZ, 120);
    EXPECT_EQ(state.mButtons[0], 0);
    EXPECT_EQ(state.mButtons[1], 0x80);
    // Reading uses up the movement but not the buttons, which are a level and stay 0x80 until
    // released.
    ASSERT_EQ(GetMouseState(device, &state), eResult::Ok);
    EXPECT_EQ(state.mX, 0);
    EXPECT_EQ(state.mButtons[1], 0x80);

    // Exclusive cooperation while acquired is the captured mouse.
    EXPECT_FALSE(script::IsMouseCaptured());
    // The mouse is already acquired, so the new level must take effect at once. Unacquire then
    // ends the capture although the level stays exclusive.
    SetCooperativeLevel(device, eCooperation::ExclusiveForeground);
    EXPECT_TRUE(script::IsMouseCaptured());
    Unacquire(device);
    EXPECT_FALSE(script::IsMouseCaptured());
    ReleaseDevice(device);
}

TEST_F(InputTest, JoystickAxesComeInTheDeviceRange) {
    const tGuid pad = script::AttachPad(0x0738, 0x4426, false);
    cDevice* device = CreateDevice(pad);
    ASSERT_NE(device, nullptr);
    SetDataFormat(device, eDataFormat::Joystick);
    ASSERT_EQ(SetAxisRange(device, -1000, 1000), eResult::Ok);
    // An empty range is refused and leaves the earlier one in force, as the values read below
    // show.
    EXPECT_EQ(SetAxisRange(device, 5, 5), eResult::Failed);
    Acquire(device);
    // The raw ends land exactly on the range's ends and 0 stays 0, though the raw range is uneven.
    // 16384 is half way up: 16384 * 1000 / 32767 is 500 after rounding.
    const int16_t axes[6] = {-32768, 32767, 0, 16384, -16384, 100};
    script::SetJoystickAxes(pad, axes);
    script::SetJoystickPov(pad, 9000);
    script::SetJoystickButton(pad, 4, true);
    tJoystickState state;
    ASSERT_EQ(GetJoystickState(device, &state), eResult::Ok);
    EXPECT_EQ(state.mX, -1000);
    EXPECT_EQ(state.mY, 1000);
    EXPECT_EQ(state.mZ, 0);
    EXPECT_EQ(state.mRx, 500);
    EXPECT_EQ(state.mRy, -500);
    EXPECT_EQ(state.mPov[0], 9000u);
    EXPECT_EQ(state.mButtons[4], 0x80);
    EXPECT_EQ(state.mButtons[3], 0);

    // An open device outlives its hardware: reads report InputLost, Acquire fails, and the handle
    // must still be released.
    script::Detach(pad);
    EXPECT_EQ(GetJoystickState(device, &state), eResult::InputLost);
    EXPECT_EQ(Acquire(device), eResult::Failed);
    ReleaseDevice(device);
    EXPECT_EQ(CreateDevice(pad), nullptr);
}

TEST_F(InputTest, WithoutAWindowThereAreNoDevices) {
    Shutdown();
    SelectBackend(eBackend::Automatic);
    // The precondition of this test: with SDL video running, Automatic would read SDL instead of
    // having no devices.
    ASSERT_FALSE(SDL_WasInit(SDL_INIT_VIDEO));
    Startup();
    EXPECT_EQ(GetActiveBackend(), eBackend::None);
    tDeviceInstance found[4];
    EXPECT_EQ(EnumerateDevices(eDeviceClass::Keyboard, found, 4), 0);
    EXPECT_EQ(EnumerateDevices(eDeviceClass::Pointer, found, 4), 0);
    EXPECT_EQ(EnumerateDevices(eDeviceClass::GameController, found, 4), 0);
    tPadState state;
    EXPECT_EQ(GetPadState(0, &state), ERROR_DEVICE_NOT_CONNECTED);
    EXPECT_FALSE(GetCursorPosition(nullptr, nullptr, nullptr, nullptr));
}

// SDL events seen while SDL pumps reach the snapshots: keys in the platform's scan codes, relative motion.
TEST_F(InputTest, SdlEventsFillTheKeyBufferAndMouseState) {
    Shutdown();
    // Chosen by name because Automatic would need SDL video, which this test does not start.
    SelectBackend(eBackend::Sdl);
    Startup();
    ASSERT_EQ(GetActiveBackend(), eBackend::Sdl);
    ASSERT_TRUE(SDL_WasInit(SDL_INIT_EVENTS));
    tDeviceInstance found[2];
    ASSERT_EQ(EnumerateDevices(eDeviceClass::Keyboard, found, 2), 1);
    cDevice* keyboard = CreateDevice(found[0].mInstance);
    SetBufferSize(keyboard, 30);
    Acquire(keyboard);
    ASSERT_EQ(EnumerateDevices(eDeviceClass::Pointer, found, 2), 1);
    cDevice* mouse = CreateDevice(found[0].mInstance);
    Acquire(mouse);

    SDL_Event event = {};
    event.type = SDL_KEYDOWN;
    event.key.keysym.scancode = SDL_SCANCODE_LEFT;
    // SDL calls event watches from within SDL_PushEvent, so the snapshot is filled here and no
    // Pump is needed.
    SDL_PushEvent(&event);
    event.key.repeat = 1;  // repeats are not changes
    SDL_PushEvent(&event);
    // SDL_Event is a union, so the key fields are cleared before the same memory is used for
    // motion.
    event = {};
    event.type = SDL_MOUSEMOTION;
    event.motion.xrel = 7;
    event.motion.yrel = -2;
    SDL_PushEvent(&event);
    // Empties SDL's queue so that these events do not linger; what the watch recorded is
    // unaffected.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);

    tKeyEvent events[4];
    uint32_t count = 4;
    ASSERT_EQ(GetKeyEvents(keyboard, events, &count), eResult::Ok);
    ASSERT_EQ(count, 1u);
    EXPECT_EQ(events[0].mScanCode, 203u);
    EXPECT_EQ(events[0].mData, 0x80u);
    tMouseState state;
    ASSERT_EQ(GetMouseState(mouse, &state), eResult::Ok);
    EXPECT_EQ(state.mX, 7);
    EXPECT_EQ(state.mY, -2);
    ReleaseDevice(keyboard);
    ReleaseDevice(mouse);
}

}  // namespace
