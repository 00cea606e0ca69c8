// The face every input device shows the game: 512 numbered channels, each a value with a small
// press-state machine, kept twice (live for polling, frame for game code), and the device's status.
// Keys sit at their scan codes; pad buttons, sticks, triggers and mouse axes at the codes 192..269.
#pragma once

#include <cstdint>

#include "source/common/core/controlmapdata.h"

class cByteStreamWriter;
class cByteStreamReader;

// The channel codes, generated from the input-name table.
enum eInputCode : int32_t {
#define GM_INPUT_CODE_ENUM(enumerator, name, code) enumerator = code,
    GM_CONTROL_INPUTS(GM_INPUT_CODE_ENUM)
#undef GM_INPUT_CODE_ENUM
};

constexpr int32_t NUM_INPUT_CHANNELS = 512;

// What GetChannelState reports of a frame channel.
struct tInputChannelState {
    bool mDown = false;
    int32_t mFramesInState = 0;
    int32_t mFramesInPreviousState = 0;
    bool mPressed = false;
    bool mReleased = false;
    bool mRepeat = false;
    bool mAccelRepeat = false;
    int32_t mTapCount = 0;
    int32_t mTapWindow = 0;
    float mChangeTime = 0.0f;
};

class cInputChannel {
public:
    static constexpr int32_t REPEAT_INTERVAL = 30;
    static constexpr int32_t ACCEL_REPEAT_START = 60;
    static constexpr int32_t ACCEL_REPEAT_INTERVAL = 6;
    static constexpr int32_t TAP_WINDOW = 15;

    void Update(float value, float time);
    void ClearEdges();
    void Reset() { *this = cInputChannel{}; }
    bool IsChangePending() const { return (mValue > 0.0f) != mDown; }  // a change that waits for an update
    void GetState(tInputChannelState* state) const;

    float mValue = 0.0f;
    int32_t mFramesInState = 0;
    int32_t mFramesInPreviousState = 0;
    bool mDown = false;
    bool mPressed = false;
    bool mReleased = false;
    bool mRepeat = false;
    bool mAccelRepeat = false;
    int32_t mTapCount = 0;
    int32_t mTapWindow = 0;  // updates left; -1 for the one update after it closes
    float mChangeTime = 0.0f;
};

// The length of the base device state record in these bytes (6, or 26 with a valid tag); 0 when
// they cannot hold one.
int32_t BaseStateSizeInBytes(const uint8_t* bytes, int32_t available);

// Device kinds as the devices report them; 5 answers for an empty slot.
constexpr int32_t DEVICE_KIND_KEYBOARD = 0;
constexpr int32_t DEVICE_KIND_UNUSED = 1;
constexpr int32_t DEVICE_KIND_PAD = 2;
constexpr int32_t DEVICE_KIND_MOUSE = 3;
constexpr int32_t DEVICE_KIND_KEYBOARD_MOUSE = 4;
constexpr int32_t DEVICE_KIND_NONE = 5;

struct tDeviceStatus {
    static constexpr int32_t TAG_LENGTH = 20;
    uint8_t mConnected = 0;
    uint8_t mTagValid = 0;
    int32_t mConnectionState = 0;  // 1 = connected
    char mTag[TAG_LENGTH] = "Bad Tag";
};

struct tDeviceIdentifier {
    uint8_t mBytes[16] = {};
};

class cInputDevice {
public:
    explicit cInputDevice(int32_t kind, int32_t motorCount = 0, bool placeholder = false);
    virtual ~cInputDevice() = default;
    cInputDevice(const cInputDevice&) = delete;
    cInputDevice& operator=(const cInputDevice&) = delete;

    virtual bool GetValue(int32_t code, float* value) const;
    virtual bool GetChannelState(int32_t code, tInputChannelState* state) const;
    virtual void Poll() = 0;
    virtual void ApplyStickActions(float up, float down, float left, float right);
    virtual void SetMouseScale(float scale);
    virtual void ProcessSample(int32_t index, float fraction) = 0;
    virtual void WriteState(cByteStreamWriter& stream) const;
    virtual void ReadState(cByteStreamReader& stream);
    virtual void DropPolledSamples(int32_t count) = 0;
    virtual void DropFrameSamples(int32_t count) = 0;
    virtual void LatchStatus();
    virtual void LatchSamples() = 0;
    virtual void Flush() {}
    virtual void EndFrame();
    virtual bool GetCursorPosition(float* x, float* y) const;
    virtual bool GetMouseDelta(float* x, float* y) const;
    virtual bool GetDragThreshold(float* x, float* y) const;
    virtual bool HasKeyActivity() { return false; }
    virtual bool ShowCursor(bool) { return false; }
    virtual void SetCursorCapture(bool, bool) {}
    virtual void Deactivate() {}
    virtual void SetMotor(int32_t, float) {}
    virtual void ApplyMotors() {}
    virtual void StopMotors() {}
    virtual int32_t GetConnectionState() const { return mFrameStatus.mConnectionState; }
    virtual int32_t GetStateSize() const;
    // The length of a state record ReadState would take from these bytes; 0 when they cannot hold one.
    virtual int32_t GetStateSizeInBytes(const uint8_t* bytes, int32_t available) const;
    // Whether this is the enumerated device with the given instance; only hardware devices can be.
    virtual bool IsSameDevice(const tDeviceIdentifier&) const { return false; }
    // The edges of the channels game code reads; a joined device clears those of its parts.
    virtual void ClearFrameEdges();
    // Camera axes stored by cController::Update; a joined device hands them to its parts too.
    virtual void SetCameraAxes(const float forward[3], const float side[3]);

    int32_t GetKind() const { return mKind; }
    int32_t GetMotorCount() const { return mMotorCount; }
    const float* GetCameraForward() const { return mCameraForward; }
    const float* GetCameraSide() const { return mCameraSide; }
    const tDeviceStatus& GetFrameStatus() const { return mFrameStatus; }

protected:
    // Writes a live channel; codes outside the 512 are refused.
    void UpdateLiveChannel(int32_t code, float value);
    void ResetLiveChannels();
    void ClearLiveEdges();

    cInputChannel mFrameChannels[NUM_INPUT_CHANNELS];
    cInputChannel mLiveChannels[NUM_INPUT_CHANNELS];
    int32_t mKind;
    int32_t mPendingSampleCount = 0;
    int32_t mFrameSampleCount = 0;
    tDeviceStatus mFrameStatus;
    tDeviceStatus mLiveStatus;
    int32_t mMotorCount;
    bool mPlaceholder;
    float mCameraForward[3] = {0.0f, 0.0f, 1.0f};
    float mCameraSide[3] = {-1.0f, 0.0f, 0.0f};
};
