// Input channels and the device base: the press-state machine, the live and frame copies, and the
// frame's replay of the samples polled since the last one.
#include "source/common/core/inputdevice.h"

#include <cstring>

#include "library/systemlib/common/bytestream.h"
#include "library/systemlib/common/debug.h"

// Runs once per sample. mValue follows the input at once, while mDown may lag behind it: a change
// is held back until ClearEdges has removed the edge before it. If a press is followed by a zero
// value before the clear, mDown stays true, and the release is reported by the first update after
// the clear that still reads zero.
void cInputChannel::Update(float value, float time) {
    mValue = value;
    const bool edgePending = mPressed || mReleased;
    const bool down = value > 0.0f;  // NaN is not down
    if (down == mDown || edgePending) {
        // No change, or a change that must wait until the pending edge was seen and cleared.
        ++mFramesInState;
        // The count restarts at 0 on each change, so a held channel first repeats after
        // REPEAT_INTERVAL further updates, on top of the repeat given with the press itself. From
        // ACCEL_REPEAT_START on, only the accelerated flag changes to its own interval.
        if (mDown) {
            if (mFramesInState % REPEAT_INTERVAL == 0) mRepeat = true;
            const bool accelerated = mFramesInState < ACCEL_REPEAT_START ? mFramesInState % REPEAT_INTERVAL == 0
                                                                         : mFramesInState % ACCEL_REPEAT_INTERVAL == 0;
            if (accelerated) mAccelRepeat = true;
        }
        // Leaving here also stops the tap window from running down while an edge waits to be seen.
        if (edgePending) return;
    } else {
        if (down) {
            mPressed = true;
            mRepeat = true;
            mAccelRepeat = true;
            // A press counts as a further tap while the window is open, and still does in the
            // closing state -1. The window set here loses its first step in this same update,
            // below.
            if (mTapWindow != 0 || mTapCount == 0) ++mTapCount;
            mTapWindow = TAP_WINDOW;
        } else {
            mReleased = true;
        }
        mFramesInPreviousState = mFramesInState;
        mFramesInState = 0;
        mChangeTime = time;
        mDown = down;
    }
    // The tap window closes into -1 for one update, so that the final count can still be read.
    if (mTapWindow > 0) {
        // A window of 1 becomes -1 with the tap count intact; the next update without a new press
        // sets both to 0.
        if (--mTapWindow == 0) mTapWindow = -1;
    } else if (mTapWindow == -1) {
        mTapCount = 0;
        mTapWindow = 0;
    }
}

// Only the one-shot flags go; the held state, frame counts and taps carry on.
void cInputChannel::ClearEdges() {
    mPressed = false;
    mReleased = false;
    mRepeat = false;
    mAccelRepeat = false;
}

void cInputChannel::GetState(tInputChannelState* state) const {
    state->mDown = mDown;
    state->mFramesInState = mFramesInState;
    state->mFramesInPreviousState = mFramesInPreviousState;
    state->mPressed = mPressed;
    state->mReleased = mReleased;
    state->mRepeat = mRepeat;
    state->mAccelRepeat = mAccelRepeat;
    state->mTapCount = mTapCount;
    state->mTapWindow = mTapWindow;
    state->mChangeTime = mChangeTime;
}

cInputDevice::cInputDevice(int32_t kind, int32_t motorCount, bool placeholder)
    : mKind(kind), mMotorCount(motorCount), mPlaceholder(placeholder) {}

bool cInputDevice::GetValue(int32_t code, float* value) const {
    if (!value) return false;
    // The value is zeroed as well, so a caller that ignores the result reads a channel at rest.
    if (code < 0 || code >= NUM_INPUT_CHANNELS) {
        *value = 0.0f;
        return false;
    }
    *value = mFrameChannels[code].mValue;
    return true;
}

bool cInputDevice::GetChannelState(int32_t code, tInputChannelState* state) const {
    if (!state) return false;
    if (code < 0 || code >= NUM_INPUT_CHANNELS) {
        *state = tInputChannelState{};
        return false;
    }
    mFrameChannels[code].GetState(state);
    return true;
}

void cInputDevice::ApplyStickActions(float, float, float, float) {}

void cInputDevice::SetMouseScale(float) {}

int32_t BaseStateSizeInBytes(const uint8_t* bytes, int32_t available) {
    // The first 6 bytes are two one-byte flags and a four-byte connection state; the tag follows
    // only when both flags are set. With both set and 20 bytes available the result is 0, since
    // the record needs 26.
    if (!bytes || available < 6) return 0;
    const int32_t size = bytes[0] && bytes[1] ? 26 : 6;
    return size <= available ? size : 0;
}

// Nothing reads device state back; the record is the frame status, with the tag when it is valid.
void cInputDevice::WriteState(cByteStreamWriter& stream) const {
    // The order must match ReadState, and the two flags must stay first because
    // BaseStateSizeInBytes reads them as bytes 0 and 1.
    stream.WriteU8(mFrameStatus.mConnected);
    stream.WriteU8(mFrameStatus.mTagValid);
    stream.WriteS32(mFrameStatus.mConnectionState);
    if (GetStateSize() > 6) stream.WriteBytes(mFrameStatus.mTag, tDeviceStatus::TAG_LENGTH);
}

void cInputDevice::ReadState(cByteStreamReader& stream) {
    mFrameStatus.mConnected = stream.ReadU8();
    mFrameStatus.mTagValid = stream.ReadU8();
    mFrameStatus.mConnectionState = stream.ReadS32();
    // GetStateSize looks at the flags just read, so they have to be stored before the tag is
    // considered.
    if (GetStateSize() > 6) {
        for (char& c : mFrameStatus.mTag) c = static_cast<char>(stream.ReadU8());
        // The last byte is overwritten so that the tag ends inside its array whatever the stream
        // held.
        mFrameStatus.mTag[tDeviceStatus::TAG_LENGTH - 1] = '\0';
    }
}

void cInputDevice::LatchStatus() { mFrameStatus = mLiveStatus; }

void cInputDevice::EndFrame() {
    const int32_t count = mFrameSampleCount;
    for (int32_t i = 0; i < count; ++i) ProcessSample(i, static_cast<float>(i + 1) / static_cast<float>(count));
    if (count > 0) DropFrameSamples(count);
    std::memcpy(static_cast<void*>(mFrameChannels), mLiveChannels, sizeof(mFrameChannels));
    ClearLiveEdges();
}

bool cInputDevice::GetCursorPosition(float*, float*) const { return false; }

bool cInputDevice::GetMouseDelta(float*, float*) const { return false; }

bool cInputDevice::GetDragThreshold(float*, float*) const { return false; }

int32_t cInputDevice::GetStateSizeInBytes(const uint8_t* bytes, int32_t available) const {
    return BaseStateSizeInBytes(bytes, available);
}

int32_t cInputDevice::GetStateSize() const { return mFrameStatus.mConnected && mFrameStatus.mTagValid ? 26 : 6; }

void cInputDevice::ClearFrameEdges() {
    for (cInputChannel& channel : mFrameChannels) channel.ClearEdges();
}

void cInputDevice::SetCameraAxes(const float forward[3], const float side[3]) {
    // A placeholder device keeps the axes it has.
    if (mPlaceholder) return;
    for (int i = 0; i < 3; ++i) {
        mCameraForward[i] = forward[i];
        mCameraSide[i] = side[i];
    }
}

void cInputDevice::UpdateLiveChannel(int32_t code, float value) {
    if (code < 0 || code >= NUM_INPUT_CHANNELS) {
        dbAssert(0 && "Input channel code out of range.");
        return;
    }
    // The time passed is 0, so a change made through here leaves mChangeTime at 0.
    mLiveChannels[code].Update(value, 0.0f);
}

// The frame copies are untouched and keep answering with the old state until the next EndFrame.
void cInputDevice::ResetLiveChannels() {
    for (cInputChannel& channel : mLiveChannels) channel.Reset();
}

void cInputDevice::ClearLiveEdges() {
    for (cInputChannel& channel : mLiveChannels) channel.ClearEdges();
}
