// The device classes of the Windows build: the keyboard and the mouse (always joined into one device
// in a slot), the pad read as a 16-byte state by user index, and the pad read as a joystick.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/input/input.h"
#include "source/common/core/inputdevice.h"

// A device found by enumeration, known by its instance identifier.
class cHardwareInputDevice : public cInputDevice {
public:
    cHardwareInputDevice(int32_t kind, const tDeviceIdentifier& instance, int32_t motorCount = 0,
                         bool placeholder = false);
    // Tests against the single identifier in mInstance, which is enough for one piece of hardware.
    // cKeyboardMouseDevice overrides this again, because it stands for two.
    bool IsSameDevice(const tDeviceIdentifier& instance) const override;
    const tDeviceIdentifier& GetInstance() const { return mInstance; }

    // Static, so an enumerated device can be put into identifier form and compared with existing
    // devices before any object is made for it.
    static tDeviceIdentifier ToIdentifier(const input::tGuid& guid);

protected:
    int32_t mPresent = 1;
    tDeviceIdentifier mInstance;
};

// Keeps no sample queue: the sample, latch and state calls have empty bodies, so no key data is
// replayed through ProcessSample and these overrides move no bytes in a state stream.
class cKeyboardDevice : public cHardwareInputDevice {
public:
    static constexpr uint32_t BUFFER_SIZE = 30;

    // Null when the platform cannot open the keyboard.
    static cKeyboardDevice* Create(const input::tDeviceInstance& instance);
    ~cKeyboardDevice() override;

    void Poll() override;
    void ApplyStickActions(float up, float down, float left, float right) override;
    void ProcessSample(int32_t, float) override {}
    void WriteState(cByteStreamWriter&) const override {}
    void ReadState(cByteStreamReader&) override {}
    void DropPolledSamples(int32_t) override {}
    void DropFrameSamples(int32_t) override {}
    void LatchSamples() override {}
    void Flush() override;
    void EndFrame() override;
    bool HasKeyActivity() override;
    bool ShowCursor(bool show) override;
    void Deactivate() override;
    virtual void Unacquire();

private:
    // Private, so outside code has to go through Create, which can answer null where a constructor
    // could not.
    cKeyboardDevice(const input::tDeviceInstance& instance, input::cDevice* device);

    input::cDevice* mDevice;
    // Both flags are atomic, so one thread may set them while another reads them. They are two
    // separate atomics, though: a reader can see one changed and the other not yet.
    std::atomic<bool> mDelivered{false};       // the last poll delivered events
    std::atomic<bool> mUnacknowledged{false};  // polling waits until they are acknowledged
};

class cMouseDevice : public cHardwareInputDevice {
public:
    static constexpr int32_t QUEUE_SIZE = 128;
    // Works out to 128 - 1 = 127. A count held to this limit leaves one slot free, and an index
    // equal to the count still lies inside the arrays.
    static constexpr int32_t MAX_PENDING = QUEUE_SIZE - 1;

    static cMouseDevice* Create(const input::tDeviceInstance& instance, int32_t windowWidth, int32_t windowHeight);
    ~cMouseDevice() override;

    void Poll() override;
    // Only stores the factor, unclamped; movement that has already been worked out is not
    // rescaled.
    void SetMouseScale(float scale) override { mScale = scale; }
    void ProcessSample(int32_t index, float fraction) override;
    // The qualified name calls the base body directly. An unqualified WriteState would come back
    // to this override and recurse without end.
    void WriteState(cByteStreamWriter& stream) const override { cInputDevice::WriteState(stream); }
    // Goes to the same base class as WriteState, which keeps the two in step on the record's
    // layout. Change both or neither.
    void ReadState(cByteStreamReader& stream) override { cInputDevice::ReadState(stream); }
    void DropPolledSamples(int32_t count) override;
    void DropFrameSamples(int32_t count) override;
    void LatchSamples() override;
    void Flush() override;
    bool GetCursorPosition(float* x, float* y) const override;
    bool GetMouseDelta(float* x, float* y) const override;
    bool GetDragThreshold(float* x, float* y) const override;
    void SetCursorCapture(bool capture, bool applyNow) override;
    void Deactivate() override;

private:
    cMouseDevice(const input::tDeviceInstance& instance, input::cDevice* device, int32_t windowWidth,
                 int32_t windowHeight);
    // Returns nothing: the decision to give up comes back through stop, so the caller has to look
    // at its flag after the call.
    void HandleFailure(input::eResult result, bool* stop);
    void UpdateCapture();

    input::cDevice* mDevice;
    // Width and height are floats, so dividing a movement by them keeps the fraction: 160 / 640
    // gives 0.25, where integers would give 0.
    float mWidth;
    float mHeight;
    float mScale = 1.0f;
    // The request and the actual capture are held apart, since one can change before the other
    // follows.
    bool mCaptureRequested = false;
    bool mCaptured = false;
    float mLastDeltaX = 0.0f;
    float mLastDeltaY = 0.0f;
    float mDragX = 0.0f;
    float mDragY = 0.0f;
    // Both arrays have QUEUE_SIZE entries, so a full polled queue fits into the frame queue. Keep
    // the sizes equal.
    input::tMouseState mPolledSamples[QUEUE_SIZE];
    input::tMouseState mFrameSamples[QUEUE_SIZE];
};

// The keyboard and the mouse as one device: mouse codes go to the mouse part, all others to the
// keyboard part. Either part may be missing until enumeration finds it.
class cKeyboardMouseDevice : public cHardwareInputDevice {
public:
    cKeyboardMouseDevice(cKeyboardDevice* keyboard, cMouseDevice* mouse);
    ~cKeyboardMouseDevice() override;

    void SetKeyboard(cKeyboardDevice* keyboard);
    void SetMouse(cMouseDevice* mouse);
    // Null while that part is missing, so check the result before use; the same goes for GetMouse.
    cKeyboardDevice* GetKeyboard() const { return mKeyboard; }
    cMouseDevice* GetMouse() const { return mMouse; }
    // Static, so the routing rests on the code alone and not on which parts are present: a mouse
    // code does not fall to the keyboard when there is no mouse.
    static bool IsMouseCode(int32_t code);

    bool GetValue(int32_t code, float* value) const override;
    bool GetChannelState(int32_t code, tInputChannelState* state) const override;
    void Poll() override;
    void ApplyStickActions(float up, float down, float left, float right) override;
    void SetMouseScale(float scale) override;
    // The keyboard's ProcessSample is empty, so the index matters only to the mouse's queue.
    void ProcessSample(int32_t index, float fraction) override;
    // The parts must be written in the order GetStateSizeInBytes measures them and ReadState takes
    // them; otherwise one part's bytes would be read as the other's.
    void WriteState(cByteStreamWriter& stream) const override;
    void ReadState(cByteStreamReader& stream) override;
    // The keyboard's record, then the mouse's.
    int32_t GetStateSizeInBytes(const uint8_t* bytes, int32_t available) const override;
    void DropPolledSamples(int32_t count) override;
    void DropFrameSamples(int32_t count) override;
    void LatchStatus() override;
    void LatchSamples() override;
    void Flush() override;
    void EndFrame() override;
    bool GetCursorPosition(float* x, float* y) const override;
    bool GetMouseDelta(float* x, float* y) const override;
    bool GetDragThreshold(float* x, float* y) const override;
    bool HasKeyActivity() override;
    bool ShowCursor(bool show) override;
    void SetCursorCapture(bool capture, bool applyNow) override;
    void Deactivate() override;
    int32_t GetConnectionState() const override;
    bool IsSameDevice(const tDeviceIdentifier& instance) const override;
    void ClearFrameEdges() override;
    // Array parameters are plain pointers in C++, so the compiler does not check the length: pass
    // at least three readable floats for each axis.
    void SetCameraAxes(const float forward[3], const float side[3]) override;

private:
    cKeyboardDevice* mKeyboard;
    cMouseDevice* mMouse;
};

// Common base of both pad readers. Each reports DEVICE_KIND_PAD, so the kind does not tell them
// apart, and sharing WriteStick gives their sticks the same zone and channels.
class cPadDevice : public cHardwareInputDevice {
public:
    cPadDevice(const tDeviceIdentifier& instance, int32_t motorCount, bool placeholder)
        : cHardwareInputDevice(DEVICE_KIND_PAD, instance, motorCount, placeholder) {}

protected:
    // One stick: axes in -1..1 with up positive. Outside the 0.3 inner zone the magnitude is
    // rescaled to 0..1; the vertical channel counts downwards.
    void WriteStick(float x, float y, int32_t codeX, int32_t codeY, int32_t codeDir, int32_t codeMag, int32_t codeUp,
                    int32_t codeRight, int32_t codeDown, int32_t codeLeft);
};

class cXInputPad : public cPadDevice {
public:
    static constexpr int32_t QUEUE_SIZE = 32;
    // Sizes mMotorSpeeds, so the valid motor indexes are 0 and 1.
    static constexpr int32_t MOTOR_COUNT = 2;

    // The identifier is optional because the user index selects the pad. Pads built with the
    // default carry equal identifiers, so only GetUserIndex distinguishes them.
    cXInputPad(int32_t userIndex, bool placeholder, const tDeviceIdentifier& instance = tDeviceIdentifier{});
    ~cXInputPad() override;

    void Poll() override;
    void ProcessSample(int32_t index, float fraction) override;
    void WriteState(cByteStreamWriter& stream) const override { cInputDevice::WriteState(stream); }
    void ReadState(cByteStreamReader& stream) override { cInputDevice::ReadState(stream); }
    void DropPolledSamples(int32_t count) override;
    void DropFrameSamples(int32_t count) override;
    void LatchSamples() override;
    // Setting a speed and applying it are separate calls, so both motors can be given their speeds
    // before one ApplyMotors.
    void SetMotor(int32_t index, float speed) override;
    void ApplyMotors() override;
    void StopMotors() override;

    int32_t GetUserIndex() const { return mUserIndex; }

private:
    int32_t mUserIndex;
    float mMotorSpeeds[MOTOR_COUNT] = {0.0f, 0.0f};
    input::tPadState mPolledSamples[QUEUE_SIZE];
    input::tPadState mFrameSamples[QUEUE_SIZE];
};

// Like the keyboard, it has no sample queue and its state calls move no bytes. It does not
// override the motor calls either, so those stay as the base classes have them.
class cDirectInputPad : public cPadDevice {
public:
    // Brings a reading to the -1..1 that WriteStick takes: 500 becomes 0.5. The constant is an
    // integer, so the division needs a float operand, or 500 / 1000 is 0.
    static constexpr int32_t AXIS_RANGE = 1000;

    static cDirectInputPad* Create(const input::tDeviceInstance& instance);
    ~cDirectInputPad() override;

    void Poll() override;
    void ProcessSample(int32_t, float) override {}
    void WriteState(cByteStreamWriter&) const override {}
    void ReadState(cByteStreamReader&) override {}
    void DropPolledSamples(int32_t) override {}
    void DropFrameSamples(int32_t) override {}
    void LatchSamples() override {}

private:
    // Takes the platform device as an argument, so Create has to obtain it before the object
    // exists.
    cDirectInputPad(const input::tDeviceInstance& instance, input::cDevice* device);

    input::cDevice* mDevice;
};
