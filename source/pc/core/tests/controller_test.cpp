// cController with the Windows build's devices over the scripted input platform: slot assignment,
// the pad, joystick, mouse and keyboard channels, redirects, the controller state and its overrides,
// rumble to the motors, map files, the hardware thread and a run with no devices at all.
#include "source/common/core/controller.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include "library/systemlib/common/asyncfilesystem.h"
#include "library/systemlib/common/filesystem.h"
#include "library/systemlib/common/thread.h"
#include "library/systemlib/testing/testsupport.h"
#include "platform/files/files.h"
#include "platform/input/input.h"
#include "source/common/core/rumble.h"
#include "source/common/core/tests/testinputdevice.h"
#include "source/pc/core/pcinputdevices.h"

namespace {

using input::script::AttachKeyboard;
using input::script::AttachMouse;
using input::script::AttachPad;

constexpr const char* JUMP_ON_A = "COMMAND_PLAYER_JUMP( BUTTON_1, held, NONE, none, none)";

class ControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitThreads();
        input::script::Reset();
        cController::Init(NUM_CONTROL_ACTIONS, GetControlActionMask, GetControlActionName);
        cController::InitDirectInput(640, 480);
        // The test polls by hand: holding the devices' lock keeps the hardware thread out.
        if (HoldThread()) cController::mControllerUpdateMutex.Lock();
    }
    void TearDown() override {
        if (HoldThread()) cController::mControllerUpdateMutex.Unlock();
        EXPECT_EQ(testsupport::cAssertRecorder::Count(), 0u);
        cController::Shutdown();
        cController::DestroyDevices();
        input::SelectBackend(input::eBackend::Automatic);
        ShutdownThreads();
    }
    virtual bool HoldThread() const { return true; }

    // One hardware pass, then one frame.
    void PollAndUpdate() {
        for (int32_t slot = 0; slot < cController::MAX_SLOTS; ++slot)
            if (cInputDevice* device = cController::GetDeviceInSlot(slot)) device->Poll();
        cController::Update(nullptr);
    }
    float Value(int32_t slot, int32_t code) {
        float value = -99.0f;
        cInputDevice* device = cController::GetDeviceInSlot(slot);
        if (device) device->GetValue(code, &value);
        return value;
    }
    static input::tPadState Pad(uint16_t buttons, int16_t lx = 0, int16_t ly = 0, uint8_t lt = 0, uint8_t rt = 0) {
        input::tPadState state;
        state.mButtons = buttons;
        state.mThumbLX = lx;
        state.mThumbLY = ly;
        state.mLeftTrigger = lt;
        state.mRightTrigger = rt;
        return state;
    }
};

TEST_F(ControllerTest, DevicesTakeTheirSlotsByKind) {
    AttachPad(0x045E, 0x028E, true);
    AttachPad(0x0738, 0x4426, false);
    AttachPad(0x045E, 0x028E, true);   // a second pad of the first kind is not created
    AttachPad(0x1234, 0x5678, false);  // not a recognised model
    AttachMouse();
    AttachKeyboard();
    cController::RefreshDevices();

    EXPECT_EQ(cController::GetDeviceKind(0), DEVICE_KIND_PAD);
    EXPECT_EQ(cController::GetDeviceInSlot(0)->GetMotorCount(), 2);
    EXPECT_EQ(cController::GetDeviceKind(1), DEVICE_KIND_NONE);
    EXPECT_EQ(cController::GetDeviceKind(4), DEVICE_KIND_PAD);
    EXPECT_EQ(cController::GetDeviceInSlot(4)->GetMotorCount(), 0);
    EXPECT_EQ(cController::GetDeviceKind(5), DEVICE_KIND_KEYBOARD_MOUSE);
    auto* joined = static_cast<cKeyboardMouseDevice*>(cController::GetDeviceInSlot(5));
    EXPECT_NE(joined->GetKeyboard(), nullptr);
    EXPECT_NE(joined->GetMouse(), nullptr);
    EXPECT_EQ(cController::GetDeviceKind(6), DEVICE_KIND_NONE);
    EXPECT_EQ(cController::GetDeviceKind(16), DEVICE_KIND_NONE);
    EXPECT_EQ(cController::GetDeviceInSlot(16), nullptr);
    EXPECT_EQ(cController::FindSlotWithDeviceKind(DEVICE_KIND_KEYBOARD_MOUSE, {0, 4, 5, 16}), 5);
    EXPECT_EQ(cController::FindSlotWithDeviceKind(DEVICE_KIND_KEYBOARD_MOUSE, {0, 16, 5}), cController::NO_SLOT);

    // Found devices stay where they are.
    cInputDevice* pad = cController::GetDeviceInSlot(0);
    cController::RefreshDevices();
    EXPECT_EQ(cController::GetDeviceInSlot(0), pad);
    EXPECT_EQ(cController::GetDeviceKind(6), DEVICE_KIND_NONE);

    PollAndUpdate();
    EXPECT_EQ(cController::CountActiveDevices(), 2);  // the two pads
}

TEST_F(ControllerTest, AnyStandardLayoutPadIsReadAsTheFirstKind) {
    AttachPad(0x28DE, 0x1142, true);
    cController::RefreshDevices();
    ASSERT_EQ(cController::GetDeviceKind(0), DEVICE_KIND_PAD);
    EXPECT_EQ(cController::GetDeviceInSlot(0)->GetMotorCount(), 2);
}

TEST_F(ControllerTest, ReadsAnswerNothingUntilAnUpdateFollowsAStateChange) {
    const input::tGuid pad = AttachPad(0x045E, 0x028E, true);
    cController::RefreshDevices();
    cController::LoadControlMap(0, JUMP_ON_A);
    cController::SetState(1);
    input::script::SetPadState(pad, Pad(input::PAD_A));
    for (int32_t slot = 0; slot < cController::MAX_SLOTS; ++slot)
        if (cInputDevice* device = cController::GetDeviceInSlot(slot)) device->Poll();
    EXPECT_FALSE(cController::GetDigital(COMMAND_PLAYER_JUMP, 0));  // no update yet
    cController::Update(nullptr);
    EXPECT_TRUE(cController::GetDigital(COMMAND_PLAYER_JUMP, 0));
    cController::SetState(5);
    EXPECT_FALSE(cController::GetDigital(COMMAND_PLAYER_JUMP, 0));
    EXPECT_EQ(cController::GetAnalog(COMMAND_PLAYER_JUMP, 0, nullptr), 0.0f);
    PollAndUpdate();
    EXPECT_TRUE(cController::GetDigital(COMMAND_PLAYER_JUMP, 0));
    EXPECT_FLOAT_EQ(cController::GetAnalog(COMMAND_PLAYER_JUMP, 0, nullptr), 1.0f);
    // A state outside the action's mask, bad slots and bad actions answer nothing.
    cController::SetState(4);
    PollAndUpdate();
    EXPECT_FALSE(cController::GetDigital(COMMAND_PLAYER_JUMP, 0));
    EXPECT_FALSE(cController::GetDigital(COMMAND_PLAYER_JUMP, 16));
    EXPECT_FALSE(cController::GetDigital(-1, 0));
    EXPECT_FALSE(cController::GetDigital(NUM_CONTROL_ACTIONS, 0));
}

TEST_F(ControllerTest, PadSticksTriggersAndButtons) {
    const input::tGuid pad = AttachPad(0x045E, 0x028E, true);
    cController::RefreshDevices();
    input::script::SetPadState(pad, Pad(0, 0, 16383, 30, 31));  // half up; triggers at and past the threshold
    PollAndUpdate();
    const float half = (16383.0f / 32767.0f - 0.3f) / 0.7f;  // 0.2857
    EXPECT_NEAR(Value(0, LEFT_THUMBSTICK_MAG), half, 1e-4f);
    EXPECT_NEAR(Value(0, LEFT_THUMBSTICK_Y), -half, 1e-4f);
    EXPECT_NEAR(Value(0, LEFT_THUMBSTICK_X), 0.0f, 1e-6f);
    EXPECT_NEAR(Value(0, LEFT_THUMBSTICK_DIR), -std::atan2(-half, 0.0f), 1e-4f);
    EXPECT_EQ(Value(0, LEFT_THUMBSTICK_UP), 0.0f);
    EXPECT_EQ(Value(0, BUTTON_L2), 0.0f);
    EXPECT_FLOAT_EQ(Value(0, BUTTON_R2), 31.0f / 255.0f);

    // Inside the inner zone every left-stick code reads 0; full right sets the direction flag.
    input::script::SetPadState(pad, Pad(0, 9000, 0));
    PollAndUpdate();
    EXPECT_EQ(Value(0, LEFT_THUMBSTICK_MAG), 0.0f);
    input::script::SetPadState(pad, Pad(0, 32767, 0));
    PollAndUpdate();
    EXPECT_FLOAT_EQ(Value(0, LEFT_THUMBSTICK_X), 1.0f);
    EXPECT_EQ(Value(0, LEFT_THUMBSTICK_RIGHT), 1.0f);

    const struct {
        uint16_t bit;
        int32_t code;
    } buttons[] = {
        {0x0001, DPAD_UP},     {0x0008, DPAD_RIGHT}, {0x0002, DPAD_DOWN}, {0x0004, DPAD_LEFT}, {0x0010, BUTTON_START},
        {0x0020, BUTTON_BACK}, {0x0040, BUTTON_L3},  {0x0080, BUTTON_R3}, {0x0100, BUTTON_L1}, {0x0200, BUTTON_R1},
        {0x1000, BUTTON_1},    {0x2000, BUTTON_2},   {0x4000, BUTTON_3},  {0x8000, BUTTON_4},
    };
    for (const auto& button : buttons) {
        input::script::SetPadState(pad, Pad(button.bit));
        PollAndUpdate();
        for (const auto& other : buttons)
            EXPECT_EQ(Value(0, other.code), other.code == button.code ? 1.0f : 0.0f) << std::hex << button.bit;
    }
}

TEST_F(ControllerTest, PadMotorsGetSpeedTimesFullScale) {
    AttachPad(0x045E, 0x028E, true);
    cController::RefreshDevices();
    cInputDevice* pad = cController::GetDeviceInSlot(0);
    pad->SetMotor(0, 0.5f);
    pad->SetMotor(1, 1.0f);
    pad->SetMotor(2, 1.0f);  // no third motor
    pad->ApplyMotors();
    uint16_t left = 0, right = 0;
    input::script::GetPadVibration(0, &left, &right);
    EXPECT_EQ(left, 32767);
    EXPECT_EQ(right, 65535);
    pad->StopMotors();
    input::script::GetPadVibration(0, &left, &right);
    EXPECT_EQ(left, 0);
    EXPECT_EQ(right, 0);

    // The frame's rumble mix reaches the pad; keyboard-and-mouse mode skips it.
    SetRumbleOff(false);
    StartRumble(0, 8, false);  // 0.3 for 5 frames
    PollAndUpdate();
    input::script::GetPadVibration(0, &left, &right);
    EXPECT_EQ(left, static_cast<uint16_t>(0.3f * 65535.0f));
    cController::SetPaused(true);
    input::script::GetPadVibration(0, &left, &right);
    EXPECT_EQ(left, 0);
    cController::SetPaused(false);
}

TEST_F(ControllerTest, JoystickPadAxesAndButtonOrder) {
    const input::tGuid pad = AttachPad(0x0738, 0x4426, false);
    cController::RefreshDevices();
    ASSERT_EQ(cController::GetDeviceKind(4), DEVICE_KIND_PAD);
    // X full right, Y full down (the joystick's vertical grows downwards), Rx released, Ry pressed half.
    const int16_t axes[6] = {32767, 32767, 0, -32768, 0, 0};
    input::script::SetJoystickAxes(pad, axes);
    input::script::SetJoystickPov(pad, 18000);
    PollAndUpdate();
    // The length is limited to 1 and the axes are then taken unscaled.
    EXPECT_NEAR(Value(4, LEFT_THUMBSTICK_X), 1.0f, 1e-3f);
    EXPECT_NEAR(Value(4, LEFT_THUMBSTICK_Y), 1.0f, 1e-3f);  // down is positive, as the joystick has it
    EXPECT_EQ(Value(4, LEFT_THUMBSTICK_DOWN), 1.0f);
    EXPECT_EQ(Value(4, LEFT_THUMBSTICK_UP), 0.0f);
    EXPECT_FLOAT_EQ(Value(4, BUTTON_L2), 0.0f);
    EXPECT_NEAR(Value(4, BUTTON_R2), 0.5f, 1e-3f);
    EXPECT_EQ(Value(4, DPAD_DOWN), 1.0f);

    const int32_t order[] = {BUTTON_1,  BUTTON_4,    BUTTON_2,  BUTTON_3,     BUTTON_L1,
                             BUTTON_R1, BUTTON_BACK, BUTTON_L3, BUTTON_START, BUTTON_R3};
    for (int32_t button = 0; button < 10; ++button) {
        input::script::SetJoystickButton(pad, button, true);
        PollAndUpdate();
        EXPECT_EQ(Value(4, order[button]), 1.0f) << button;
        input::script::SetJoystickButton(pad, button, false);
    }
    input::script::SetJoystickPov(pad, 4500);  // a diagonal is no direction
    PollAndUpdate();
    for (int32_t code : {DPAD_UP, DPAD_RIGHT, DPAD_DOWN, DPAD_LEFT}) EXPECT_EQ(Value(4, code), 0.0f);

    // A lost device reads nothing held and is inactive until it answers again.
    input::script::SetJoystickButton(pad, 0, true);
    input::script::SetFailure(pad, input::eResult::InputLost);
    PollAndUpdate();
    EXPECT_EQ(Value(4, BUTTON_1), 0.0f);
    EXPECT_FALSE(cController::IsDeviceActive(4));
    input::script::SetFailure(pad, input::eResult::Ok);
    PollAndUpdate();
    EXPECT_TRUE(cController::IsDeviceActive(4));
}

TEST_F(ControllerTest, MouseWritesTheRightStickOnlyInKeyboardAndMouseMode) {
    AttachMouse();
    AttachKeyboard();
    cController::RefreshDevices();
    ASSERT_EQ(cController::GetDeviceKind(4), DEVICE_KIND_KEYBOARD_MOUSE);
    input::script::MoveMouse(6, -1000, 120);
    input::script::SetMouseButton(0, true);
    PollAndUpdate();
    EXPECT_EQ(Value(4, RIGHT_THUMBSTICK_X), 0.0f);
    EXPECT_EQ(Value(4, BUTTON_1), 0.0f);

    cController::SetKeyboardMouseMode(true);
    input::script::MoveMouse(6, -1000, 120);
    PollAndUpdate();
    EXPECT_FLOAT_EQ(Value(4, RIGHT_THUMBSTICK_X), 50.0f * 6.0f / 640.0f);
    EXPECT_FLOAT_EQ(Value(4, RIGHT_THUMBSTICK_Y), -1.0f);
    EXPECT_FLOAT_EQ(Value(4, MOUSE_RAW_X), 6.0f);
    EXPECT_EQ(Value(4, MOUSE_WHEEL_UP), 1.0f);
    EXPECT_EQ(Value(4, MOUSE_WHEEL_DOWN), 0.0f);
    EXPECT_EQ(Value(4, BUTTON_1), 1.0f);
    float dx = 0.0f, dy = 0.0f;
    EXPECT_TRUE(cController::GetDeviceInSlot(4)->GetMouseDelta(&dx, &dy));
    EXPECT_EQ(dx, 6.0f);
    EXPECT_EQ(dy, -1000.0f);
    input::script::SetCursor(320, 120, 640, 480);
    float x = 0.0f, y = 0.0f;
    EXPECT_TRUE(cController::GetDeviceInSlot(4)->GetCursorPosition(&x, &y));
    EXPECT_FLOAT_EQ(x, 0.5f);
    EXPECT_FLOAT_EQ(y, 0.25f);
    cController::SetKeyboardMouseMode(false);
}

// The platform hands the mouse's movement over when the window's input is taken in, once a frame on a
// busy machine: one pass reads all of it and the passes after it read a still mouse. The frame still
// turns the stick by that movement (its last sample must not be a still one), and the frame after it,
// with no movement at all, lets the stick go. A pass that changes a button is kept as it is.
TEST_F(ControllerTest, AStillPassAfterAMovingOneDoesNotHideTheFramesMovement) {
    AttachMouse();
    AttachKeyboard();
    cController::RefreshDevices();
    cController::SetKeyboardMouseMode(true);
    cInputDevice* device = cController::GetDeviceInSlot(4);
    ASSERT_NE(device, nullptr);
    const auto passes = [device](int32_t count) {
        for (int32_t i = 0; i < count; ++i) device->Poll();
    };
    input::script::MoveMouse(6, 0, 0);
    passes(4);
    cController::Update(nullptr);
    EXPECT_FLOAT_EQ(Value(4, RIGHT_THUMBSTICK_X), 50.0f * 6.0f / 640.0f);
    EXPECT_FLOAT_EQ(Value(4, MOUSE_RAW_X), 6.0f);

    passes(3);
    cController::Update(nullptr);
    EXPECT_EQ(Value(4, RIGHT_THUMBSTICK_X), 0.0f);
    EXPECT_EQ(Value(4, MOUSE_RAW_X), 0.0f);

    input::script::MoveMouse(6, 0, 0);
    passes(1);
    input::script::SetMouseButton(0, true);
    passes(2);
    cController::Update(nullptr);
    EXPECT_EQ(Value(4, BUTTON_1), 1.0f);
    EXPECT_EQ(Value(4, MOUSE_RAW_X), 0.0f);
    cController::SetKeyboardMouseMode(false);
}

// Many passes between two frames: the queues stop at their sizes and the frame replays what they hold.
TEST_F(ControllerTest, SampleQueuesStayWithinTheirSizes) {
    const input::tGuid pad = AttachPad(0x045E, 0x028E, true);
    AttachMouse();
    AttachKeyboard();
    cController::RefreshDevices();
    cController::SetKeyboardMouseMode(true);
    const uint32_t before = input::script::GetPadReadCount();
    for (int pass = 0; pass < 300; ++pass) {
        input::script::SetPadState(pad, Pad(pass % 2 ? input::PAD_A : 0));
        input::script::MoveMouse(pass + 1, 0, 0);
        for (int32_t slot = 0; slot < cController::MAX_SLOTS; ++slot)
            if (cInputDevice* device = cController::GetDeviceInSlot(slot)) device->Poll();
    }
    EXPECT_EQ(input::script::GetPadReadCount() - before, 32u);  // a full queue reads no more
    cController::Update(nullptr);
    // The mouse counts 127 samples; later ones only overwrite the entry past them, which no frame takes.
    EXPECT_FLOAT_EQ(Value(4, MOUSE_RAW_X), 127.0f);
    tInputChannelState state;
    cController::GetDeviceInSlot(0)->GetChannelState(BUTTON_1, &state);
    EXPECT_TRUE(state.mPressed);
    cController::SetKeyboardMouseMode(false);
}

TEST_F(ControllerTest, MouseIsCapturedInThePlayStates) {
    AttachMouse();
    cController::RefreshDevices();
    cController::SetWindowActive(true);
    const struct {
        uint32_t state;
        bool showCursor;
        bool captured;
    } cases[] = {
        {1, false, true},  {4, false, false}, {16, false, true}, {32, false, false},
        {64, false, true}, {2, false, false}, {1, true, false},
    };
    for (const auto& c : cases) {
        cController::SetShowCursor(c.showCursor);
        cController::SetState(0);
        cController::SetState(c.state);
        input::script::MoveMouse(1, 0, 0);
        PollAndUpdate();  // capture changes on the mouse's next sample
        EXPECT_EQ(input::script::IsMouseCaptured(), c.captured) << c.state << " " << c.showCursor;
    }
    cController::SetShowCursor(false);
    cController::OnWindowDeactivated();
    EXPECT_FALSE(input::script::IsMouseCaptured());
    cController::SetWindowActive(false);
}

TEST_F(ControllerTest, KeyboardFollowsEveryPressAndRelease) {
    AttachKeyboard();
    cController::RefreshDevices();
    ASSERT_EQ(cController::GetDeviceKind(4), DEVICE_KIND_KEYBOARD_MOUSE);
    input::script::KeyEvent(KEY_A, true);
    PollAndUpdate();
    EXPECT_EQ(Value(4, KEY_A), 1.0f);
    EXPECT_TRUE(cController::GetDeviceInSlot(4)->HasKeyActivity());
    // The frame acknowledged the events, so the next poll reads the release.
    input::script::KeyEvent(KEY_A, false);
    PollAndUpdate();
    EXPECT_EQ(Value(4, KEY_A), 0.0f);

    // A press and a release inside one frame: pressed now, released at the next frame.
    input::script::KeyEvent(KEY_SPACE, true);
    input::script::KeyEvent(KEY_SPACE, false);
    PollAndUpdate();
    tInputChannelState state;
    cController::GetDeviceInSlot(4)->GetChannelState(KEY_SPACE, &state);
    EXPECT_TRUE(state.mPressed);
    PollAndUpdate();
    cController::GetDeviceInSlot(4)->GetChannelState(KEY_SPACE, &state);
    EXPECT_TRUE(state.mReleased);
    EXPECT_FALSE(state.mDown);

    input::script::KeyEvent(600, true);  // past the channels: ignored
    PollAndUpdate();
    EXPECT_TRUE(cController::IsDeviceActive(4));
}

TEST_F(ControllerTest, KeyboardStickFollowsItsActionsOneFrameLate) {
    AttachKeyboard();
    cController::RefreshDevices();
    cController::LoadControlMap(4,
                                "COMMAND_KBOARD_EMULATE_LTHUMB_RIGHT( KEY_D, held, NONE, none, none)\n"
                                "COMMAND_KBOARD_EMULATE_LTHUMB_UP( KEY_W, held, NONE, none, none)");
    cController::SetInitialised(true);
    cController::SetState(1);
    input::script::KeyEvent(KEY_D, true);
    input::script::KeyEvent(KEY_W, true);
    PollAndUpdate();
    cController::ApplyKeyboardStick(COMMAND_KBOARD_EMULATE_LTHUMB_UP, COMMAND_KBOARD_EMULATE_LTHUMB_DOWN,
                                    COMMAND_KBOARD_EMULATE_LTHUMB_LEFT, COMMAND_KBOARD_EMULATE_LTHUMB_RIGHT);
    EXPECT_EQ(Value(4, LEFT_THUMBSTICK_X), 0.0f);
    PollAndUpdate();
    EXPECT_EQ(Value(4, LEFT_THUMBSTICK_X), 1.0f);
    EXPECT_EQ(Value(4, LEFT_THUMBSTICK_Y), -1.0f);  // up is negative
    EXPECT_EQ(Value(4, LEFT_THUMBSTICK_MAG), 1.0f);
    EXPECT_FLOAT_EQ(Value(4, LEFT_THUMBSTICK_DIR), -std::atan2(-1.0f, 1.0f));
    cController::SetInitialised(false);
}

TEST_F(ControllerTest, RedirectLetsAnotherSlotAnswer) {
    const input::tGuid pad = AttachPad(0x045E, 0x028E, true);
    AttachKeyboard();
    cController::RefreshDevices();
    cController::SetState(1);
    cController::LoadControlMap(0,
                                "COMMAND_PLAYER_JUMP( BUTTON_1, pressed, NONE, none, none)\n"
                                "COMMAND_PLAYER_X( LEFT_THUMBSTICK_X, held, NONE, none, none)");
    cController::LoadControlMap(4,
                                "COMMAND_PLAYER_JUMP( KEY_SPACE, held, NONE, none, none)\n"
                                "COMMAND_PLAYER_X( KEY_D, held, NONE, none, none)");
    cController::SetRedirect(0, 4);

    // Both active: the values add, and the larger one says where it came from.
    input::script::SetPadState(pad, Pad(0, 16383, 0));
    input::script::KeyEvent(KEY_D, true);
    PollAndUpdate();
    bool fromMouse = false;
    const float half = (16383.0f / 32767.0f - 0.3f) / 0.7f;
    EXPECT_NEAR(cController::GetAnalog(COMMAND_PLAYER_X, 0, &fromMouse), half + 1.0f, 1e-4f);
    EXPECT_TRUE(fromMouse);
    cController::SetRedirectEnabled(false);
    EXPECT_NEAR(cController::GetAnalog(COMMAND_PLAYER_X, 0, nullptr), half, 1e-4f);
    cController::SetRedirectEnabled(true);

    // The pad gone: the slot still answers through the keyboard's bindings.
    input::script::Detach(pad);
    input::script::KeyEvent(KEY_SPACE, true);
    PollAndUpdate();
    EXPECT_EQ(cController::GetDeviceInSlot(0)->GetConnectionState(), 0);
    EXPECT_TRUE(cController::IsDeviceActive(0));
    EXPECT_EQ(cController::GetConnectionState(0), 1);
    EXPECT_TRUE(cController::GetDigital(COMMAND_PLAYER_JUMP, 0));
    cController::SetRedirectEnabled(false);
    EXPECT_FALSE(cController::IsDeviceActive(0));
    EXPECT_FALSE(cController::GetDigital(COMMAND_PLAYER_JUMP, 0));
    cController::SetRedirectEnabled(true);

    // Keyboard-and-mouse mode silences pads.
    cTestInputDevice connectedPad;
    cController::SetDeviceInSlot(1, &connectedPad);
    EXPECT_TRUE(cController::IsDeviceActive(1));
    cController::SetKeyboardMouseMode(true);
    EXPECT_FALSE(cController::IsDeviceActive(1));
    // Counted all the same, and the disconnected pad in slot 0 counts through its redirect.
    EXPECT_EQ(cController::CountActiveDevices(), 2);
    cController::SetKeyboardMouseMode(false);
    cController::SetDeviceInSlot(1, nullptr);
    cController::SetRedirect(0, cController::NO_SLOT);
}

TEST_F(ControllerTest, RedirectCycleIsInactive) {
    cTestInputDevice first, second, third;
    first.SetConnected(false);
    second.SetConnected(false);
    third.SetConnected(false);
    cController::SetDeviceInSlot(7, &first);
    cController::SetDeviceInSlot(8, &second);
    cController::SetDeviceInSlot(9, &third);
    cController::SetRedirect(7, 8);
    cController::SetRedirect(8, 9);
    cController::SetRedirect(9, 7);
    cController::SetState(1);
    cController::Update(nullptr);
    EXPECT_FALSE(cController::IsDeviceActive(7));
    EXPECT_EQ(cController::GetConnectionState(7), 0);
    EXPECT_EQ(cController::GetAnalog(COMMAND_PLAYER_X, 7, nullptr), 0.0f);
    EXPECT_FALSE(cController::GetDigital(COMMAND_PLAYER_JUMP, 7));

    // An active slot inside the loop answers for the others.
    third.SetConnected(true);
    EXPECT_TRUE(cController::IsDeviceActive(7));
    bool fromMouse = true;
    EXPECT_EQ(cController::GetAnalog(COMMAND_PLAYER_X, 8, &fromMouse), 0.0f);
    for (int32_t slot : {7, 8, 9}) {
        cController::SetRedirect(slot, cController::NO_SLOT);
        cController::SetDeviceInSlot(slot, nullptr);
    }
}

TEST_F(ControllerTest, OverridesStackAboveTheBaseState) {
    testing::internal::CaptureStdout();
    cController::SetState(1);
    cController::PushStateOverride(4, 7, "pause");
    const std::string pushed = testing::internal::GetCapturedStdout();
    EXPECT_NE(pushed.find("[CONTROLLER] Setting override 1 to state 4 (id=7:pause)\n\t"), std::string::npos) << pushed;
    EXPECT_NE(pushed.find("[CONTROLLER] Controller state is now 4\n"), std::string::npos);
    EXPECT_EQ(cController::GetState(), 4u);

    for (int32_t id = 8; id <= 13; ++id) cController::PushStateOverride(static_cast<uint32_t>(id), id, "more");
    EXPECT_EQ(cController::GetOverrideCount(), 7);
    cController::PushStateOverride(99, 99, "eighth");  // ignored
    EXPECT_EQ(cController::GetOverrideCount(), 7);
    EXPECT_EQ(cController::GetState(), 13u);

    testing::internal::CaptureStdout();
    cController::SetState(32);  // the base changes under the overrides without applying
    const std::string changed = testing::internal::GetCapturedStdout();
    EXPECT_NE(changed.find("Controller state changed to 32 while 7 overrides active"), std::string::npos);
    EXPECT_EQ(cController::GetState(), 13u);

    cController::ReleaseStateOverride(9, "more");  // not the top: the state stays
    EXPECT_EQ(cController::GetState(), 13u);
    EXPECT_EQ(cController::GetOverrideCount(), 6);
    cController::ReleaseStateOverride(55, "nobody");
    EXPECT_EQ(cController::GetOverrideCount(), 6);
    cController::ReleaseStateOverride(13, "more");  // the top: the next one down applies
    EXPECT_EQ(cController::GetState(), 12u);
    for (int32_t id : {7, 8, 10, 11, 12}) cController::ReleaseStateOverride(id, "more");
    EXPECT_EQ(cController::GetOverrideCount(), 0);
    EXPECT_EQ(cController::GetState(), 32u);  // back to the base

    cController::PushStateOverride(0, 3, "silence");  // state 0 silences every action
    EXPECT_EQ(cController::GetState(), 0u);
    cController::ReleaseStateOverride(3, "silence");
}

TEST_F(ControllerTest, CameraAxesComeFromTheCameraMatrix) {
    AttachPad(0x045E, 0x028E, true);
    cController::RefreshDevices();
    float forward[3], side[3];
    cController::GetCameraForward(0, forward);
    EXPECT_EQ(forward[2], 1.0f);
    // Forward (0, 0, 1) from floats 4..6 and (0, 1, 0) from floats 7..9: side is their cross product.
    const float camera[16] = {0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 1};
    for (int32_t slot = 0; slot < cController::MAX_SLOTS; ++slot)
        if (cInputDevice* device = cController::GetDeviceInSlot(slot)) device->Poll();
    cController::Update(camera);
    cController::GetCameraForward(0, forward);
    cController::GetCameraSide(0, side);
    EXPECT_EQ(forward[0], 0.0f);
    EXPECT_EQ(forward[2], 1.0f);
    EXPECT_EQ(side[0], -1.0f);
    EXPECT_EQ(side[1], 0.0f);
    cController::GetCameraSide(3, side);  // an empty slot: the default
    EXPECT_EQ(side[0], -1.0f);
}

// Map files are read through the game's file system when a device is created.
TEST_F(ControllerTest, MapFilesLoadWithTheirDevicesAndTheKeyMapWins) {
    testsupport::cTempFolder folder;
    std::filesystem::create_directories(folder.Path() + "/data/controls");
    std::ofstream(folder.File("data/controls/padmap.txt")) << JUMP_ON_A << "\n";
    std::ofstream(folder.File("data/controls/mousemap.txt"))
        << "COMMAND_PLAYER_JUMP( BUTTON_2, held, NONE, none, none)\n"
        << "COMMAND_USER_CAM_LEFTRIGHT( MOUSE_RAW_X, held, NONE, none, none)\n";
    std::ofstream(folder.File("data/controls/keymap.txt"))
        << "COMMAND_PLAYER_JUMP( KEY_SPACE, held, NONE, none, none)\n";
    const std::filesystem::path saved = std::filesystem::current_path();
    std::filesystem::current_path(folder.Path());
    files::SetSectorSize(512);
    ASSERT_NE(CreateAsyncFileSystem(288), nullptr);

    AttachPad(0x045E, 0x028E, true);
    AttachMouse();
    AttachKeyboard();
    cController::RefreshDevices();
    cFileSystem::Shutdown();
    files::SetSectorSize(0);
    std::filesystem::current_path(saved);

    const tControlMapEntry* pad = cController::GetControlMap(0)->Find(COMMAND_PLAYER_JUMP);
    ASSERT_NE(pad, nullptr);
    EXPECT_EQ(pad->mInput1, BUTTON_1);
    const tControlMapEntry* keys = cController::GetControlMap(4)->Find(COMMAND_PLAYER_JUMP);
    ASSERT_NE(keys, nullptr);
    EXPECT_EQ(keys->mInput1, KEY_SPACE);
    EXPECT_NE(cController::GetControlMap(4)->Find(COMMAND_USER_CAM_LEFTRIGHT), nullptr);
    EXPECT_EQ(cController::GetControlMap(1)->Find(COMMAND_PLAYER_JUMP), nullptr);
}

// With the window's headless driver there is no input platform: no devices, and the frame runs.
TEST_F(ControllerTest, HeadlessRunHasNoDevices) {
    input::Shutdown();
    input::SelectBackend(input::eBackend::Automatic);
    input::Startup();
    EXPECT_EQ(input::GetActiveBackend(), input::eBackend::None);
    cController::RefreshDevices();
    for (int32_t slot = 0; slot < cController::MAX_SLOTS; ++slot)
        EXPECT_EQ(cController::GetDeviceInSlot(slot), nullptr);
    cController::SetState(1);
    cController::Update(nullptr);
    EXPECT_TRUE(cController::IsInputReady());
    EXPECT_FALSE(cController::GetDigital(COMMAND_PLAYER_JUMP, 0));
    EXPECT_EQ(cController::CountActiveDevices(), 0);
}

class ControllerThreadTest : public ControllerTest {
protected:
    bool HoldThread() const override { return false; }
};

TEST_F(ControllerThreadTest, HardwareThreadPollsOnceInitialised) {
    const int32_t index = cController::GetHardwareThreadIndex();
    ASSERT_GE(index, 0);
    EXPECT_STREQ(GetThreadName(index), "Controller Hardware Update");
    EXPECT_EQ(GetThreadPriority(index), 2);
    EXPECT_EQ(GetThreadStackSize(index), 0x8000u);
    EXPECT_EQ(GetThreadRequestedProcessor(index), 0);

    AttachPad(0x045E, 0x028E, true);
    cController::RefreshDevices();
    const uint32_t before = input::script::GetPadReadCount();
    cController::SetInitialised(true);
    // Waits for the thread's own passes; the test's watchdog bounds the wait.
    while (input::script::GetPadReadCount() < before + 3) SleepMs(1, false);
    // The pause is the rumble's: a paused game's menus still read the devices.
    cController::SetPaused(true);
    const uint32_t paused = input::script::GetPadReadCount();
    while (input::script::GetPadReadCount() < paused + 3) SleepMs(1, false);
    cController::SetInitialised(false);
    cController::Update(nullptr);
    EXPECT_EQ(cController::GetDeviceInSlot(0)->GetFrameStatus().mConnectionState, 1);
    cController::SetPaused(false);
}

}  // namespace
