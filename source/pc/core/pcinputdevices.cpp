// The Windows build's device classes over the platform's input services. The keyboard and the
// joystick pad write their live channels on the hardware thread; the mouse and the pad read by user
// index only queue samples there and turn them into channel updates on the main thread.
#include "source/pc/core/pcinputdevices.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>

#include "library/systemlib/common/debug.h"
#include "source/common/core/controller.h"

namespace {

// Turns keyboard, mouse and pad readings into values on the shared live input channels. The
// keyboard and the joystick pad do it inside Poll; the mouse and the user-index pad go through
// three steps: Poll appends to mPolledSamples, LatchSamples moves what fits into mFrameSamples,
// and ProcessSample writes one of those to the channels. The Drop methods take samples off the
// front of either queue. The keyboard-mouse device owns one of each, either of which may be
// missing, and passes calls on to them. A failed read marks the device as disconnected in its live
// status.
constexpr float STICK_INNER_ZONE = 0.3f;
constexpr float STICK_SCALE = 1.4285714f;  // 1 / (1 - the inner zone)
// Compared with the stick's position before the inner zone is taken out. A diagonal push of (0.6,
// 0.6) turns on both up and right.
constexpr float STICK_DIRECTION_LIMIT = 0.5f;
// A trigger reading of 30 still counts as released; 31 is the first to pass, as 31 / 255, about
// 0.12.
constexpr uint8_t TRIGGER_THRESHOLD = 30;

float Flag(bool on) { return on ? 1.0f : 0.0f; }

// No movement and no wheel.
bool IsStill(const input::tMouseState& sample) { return sample.mX == 0 && sample.mY == 0 && sample.mZ == 0; }

// Removes the oldest samples and closes the gap: with 5 queued and 2 dropped, entries 2, 3 and 4
// move to 0, 1 and 2 and the count becomes 3. The clamp lets callers pass a negative count or one
// larger than the queue. Copying upwards is right because each entry moves towards the front.
template <typename tSample>
void ShiftQueue(tSample* queue, int32_t& count, int32_t drop) {
    drop = std::clamp(drop, 0, count);
    for (int32_t i = drop; i < count; ++i) queue[i - drop] = queue[i];
    count -= drop;
}

}  // namespace

// ---- cHardwareInputDevice ----

cHardwareInputDevice::cHardwareInputDevice(int32_t kind, const tDeviceIdentifier& instance, int32_t motorCount,
                                           bool placeholder)
    : cInputDevice(kind, motorCount, placeholder), mInstance(instance) {}

bool cHardwareInputDevice::IsSameDevice(const tDeviceIdentifier& instance) const {
    return std::memcmp(mInstance.mBytes, instance.mBytes, sizeof(mInstance.mBytes)) == 0;
}

// The copy is as long as the identifier, so the platform's id must hold at least that many bytes.
// IsSameDevice later compares the same bytes.
tDeviceIdentifier cHardwareInputDevice::ToIdentifier(const input::tGuid& guid) {
    tDeviceIdentifier identifier;
    std::memcpy(identifier.mBytes, guid.mBytes, sizeof(identifier.mBytes));
    return identifier;
}

// ---- cKeyboardDevice ----

cKeyboardDevice* cKeyboardDevice::Create(const input::tDeviceInstance& instance) {
    input::cDevice* device = input::CreateDevice(instance.mInstance);
    if (!device) return nullptr;
    // The format, buffer and sharing mode are set before the device is acquired. If one is
    // refused, the device is released here, as no object owns it yet.
    if (input::SetDataFormat(device, input::eDataFormat::Keyboard) != input::eResult::Ok ||
        input::SetBufferSize(device, BUFFER_SIZE) != input::eResult::Ok ||
        input::SetCooperativeLevel(device, input::eCooperation::NonExclusiveForeground) != input::eResult::Ok) {
        input::ReleaseDevice(device);
        return nullptr;
    }
    // The result is not checked: if the device cannot be had now, Poll finds it not acquired and
    // asks again.
    input::Acquire(device);
    // From here on the new object owns the device, and its destructor gives it back.
    return new (MAP_SYSTEM, 0, MEM_PERM) cKeyboardDevice(instance, device);
}

cKeyboardDevice::cKeyboardDevice(const input::tDeviceInstance& instance, input::cDevice* device)
    : cHardwareInputDevice(DEVICE_KIND_KEYBOARD, ToIdentifier(instance.mInstance)), mDevice(device) {}

cKeyboardDevice::~cKeyboardDevice() {
    input::Unacquire(mDevice);
    input::ReleaseDevice(mDevice);
}

// Reads the key events gathered since the last read. Once a poll has delivered any, later polls
// return at once until EndFrame, HasKeyActivity or ShowCursor clears mUnacknowledged, so the frame
// sees one batch before the next is taken in.
void cKeyboardDevice::Poll() {
    if (mUnacknowledged) return;
    mLiveStatus.mConnectionState = 0;
    input::tKeyEvent events[BUFFER_SIZE];
    // The count goes in as the room in the array and comes back as the number of events read.
    uint32_t count = BUFFER_SIZE;
    const input::eResult result = input::GetKeyEvents(mDevice, events, &count);
    mDelivered = false;
    if (!input::Succeeded(result)) {
        // Without events no release would arrive for a key held at this moment, so all channels
        // are reset instead of leaving it down.
        ResetLiveChannels();
        ClearLiveEdges();
        mLiveStatus.mConnected = 0;
        if (result == input::eResult::InputLost || result == input::eResult::NotAcquired) input::Acquire(mDevice);
        return;
    }
    mLiveStatus.mConnectionState = 1;
    mLiveStatus.mConnected = 1;
    // Keys change only through events: a change that had to wait behind an unseen edge (a press and
    // release inside one frame) is applied now, or the key would stay down until its next event.
    for (cInputChannel& channel : mLiveChannels)
        if (!channel.mPressed && !channel.mReleased && channel.IsChangePending()) channel.Update(channel.mValue, 0.0f);
    for (uint32_t i = 0; i < count && i < BUFFER_SIZE; ++i) {
        // Set for any event, even one whose scan code lies outside the channel range and changes
        // nothing. The scan code serves directly as the channel number, and bit 0x80 tells a press
        // from a release.
        mDelivered = true;
        mUnacknowledged = true;
        if (events[i].mScanCode < static_cast<uint32_t>(NUM_INPUT_CHANNELS))
            UpdateLiveChannel(static_cast<int32_t>(events[i].mScanCode), (events[i].mData & 0x80) ? 1.0f : 0.0f);
    }
}

// Makes a left stick out of four key values. Opposite keys cancel out, and y grows downwards. The
// magnitude is the larger part, so a diagonal gives 1 and not 1.41. The angle is negated to make
// up positive: up alone gives y = -1, atan2 gives -pi/2, and the channel gets +pi/2.
void cKeyboardDevice::ApplyStickActions(float up, float down, float left, float right) {
    const float x = right - left;
    const float y = down - up;
    UpdateLiveChannel(LEFT_THUMBSTICK_X, x);
    UpdateLiveChannel(LEFT_THUMBSTICK_Y, y);
    UpdateLiveChannel(LEFT_THUMBSTICK_MAG, std::max(std::fabs(x), std::fabs(y)));
    UpdateLiveChannel(LEFT_THUMBSTICK_DIR, -std::atan2(y, x));
}

// Passes no array, so no event reaches the channels. What they already hold stays, and so does
// mUnacknowledged.
void cKeyboardDevice::Flush() {
    uint32_t count = 0;
    input::GetKeyEvents(mDevice, nullptr, &count);
}

// The frame has taken what the last poll delivered: polling may go on.
void cKeyboardDevice::EndFrame() {
    cInputDevice::EndFrame();
    mUnacknowledged = false;
}

// Asking also lets polling go on, so this is more than a query. The answer stays the same until a
// later poll really reads the device.
bool cKeyboardDevice::HasKeyActivity() {
    mUnacknowledged = false;
    return mDelivered;
}

bool cKeyboardDevice::ShowCursor(bool show) {
    input::ShowSystemCursor(show);
    mUnacknowledged = false;
    return true;
}

// Only the channels are cleared; the device stays acquired until Unacquire is called.
void cKeyboardDevice::Deactivate() {
    ResetLiveChannels();
    ClearLiveEdges();
}

void cKeyboardDevice::Unacquire() { input::Unacquire(mDevice); }

// ---- cMouseDevice ----

cMouseDevice* cMouseDevice::Create(const input::tDeviceInstance& instance, int32_t windowWidth, int32_t windowHeight) {
    input::cDevice* device = input::CreateDevice(instance.mInstance);
    if (!device) return nullptr;
    // No event buffer is set, unlike for the keyboard, because the mouse is read as a whole state
    // each time.
    if (input::SetDataFormat(device, input::eDataFormat::Mouse) != input::eResult::Ok ||
        input::SetCooperativeLevel(device, input::eCooperation::NonExclusiveForeground) != input::eResult::Ok) {
        input::ReleaseDevice(device);
        return nullptr;
    }
    input::Acquire(device);
    return new (MAP_SYSTEM, 0, MEM_PERM) cMouseDevice(instance, device, windowWidth, windowHeight);
}

// A window size of zero or less is taken as 1, since the drag threshold here and the stick values
// in ProcessSample divide by it.
cMouseDevice::cMouseDevice(const input::tDeviceInstance& instance, input::cDevice* device, int32_t windowWidth,
                           int32_t windowHeight)
    : cHardwareInputDevice(DEVICE_KIND_MOUSE, ToIdentifier(instance.mInstance)),
      mDevice(device),
      mWidth(static_cast<float>(windowWidth > 0 ? windowWidth : 1)),
      mHeight(static_cast<float>(windowHeight > 0 ? windowHeight : 1)) {
    int32_t dragWidth = 0, dragHeight = 0;
    input::GetDragThreshold(&dragWidth, &dragHeight);
    // The threshold is kept as a fraction of the window: 4 pixels in a window 1280 wide become
    // 0.003125. GetCursorPosition also reports fractions.
    mDragX = static_cast<float>(dragWidth) / mWidth;
    mDragY = static_cast<float>(dragHeight) / mHeight;
}

cMouseDevice::~cMouseDevice() {
    input::Unacquire(mDevice);
    input::ReleaseDevice(mDevice);
}

// Clears the live state after a failed call and tries to get a lost device back. It sets stop only
// when that attempt fails for a reason other than denied access, and never clears it, so the
// caller must start it as false.
void cMouseDevice::HandleFailure(input::eResult result, bool* stop) {
    ResetLiveChannels();
    ClearLiveEdges();
    mLastDeltaX = mLastDeltaY = 0.0f;
    mLiveStatus.mConnectionState = 0;
    mLiveStatus.mConnected = 0;
    if (result == input::eResult::InputLost || result == input::eResult::NotAcquired) {
        const input::eResult acquired = input::Acquire(mDevice);
        if (!input::Succeeded(acquired) && acquired != input::eResult::AccessDenied) {
            input::Unacquire(mDevice);
            *stop = true;
        }
    }
}

void cMouseDevice::Poll() {
    bool stop = false;
    const input::eResult polled = input::Poll(mDevice);
    if (!input::Succeeded(polled)) {
        HandleFailure(polled, &stop);
        // If the device was won back, the read below is still tried in this same pass. A device
        // that is not ready has nothing to read yet.
        if (stop || polled == input::eResult::NotReady) return;
    }
    input::tMouseState sample;
    const input::eResult read = input::GetMouseState(mDevice, &sample);
    if (!input::Succeeded(read)) {
        HandleFailure(read, &stop);
        return;
    }
    // The platform hands the movement over when the main thread takes in the window's input, so one pass
    // of a frame can read all of it and the passes after it a still mouse. The frame keeps its last
    // sample, so such a still read, changing nothing else, is not queued behind a moving one: the
    // frame would lose the movement, and on a busy machine (a long frame, many passes) every frame would.
    const bool hidesMovement = mPendingSampleCount > 0 && IsStill(sample) &&
                               !IsStill(mPolledSamples[mPendingSampleCount - 1]) &&
                               std::memcmp(sample.mButtons, mPolledSamples[mPendingSampleCount - 1].mButtons,
                                           sizeof(sample.mButtons)) == 0;
    // Example: after a queued movement of (5, 0), a still sample with the same buttons is left
    // out, but one in which a button has changed is queued, so no click is lost.
    if (!hidesMovement) {
        // The pending count stops at the last entry, which a full queue keeps overwriting.
        mPolledSamples[mPendingSampleCount] = sample;
        if (mPendingSampleCount < MAX_PENDING) ++mPendingSampleCount;
    }
    // Set even when the sample was left out, because the read itself succeeded.
    mLiveStatus.mConnectionState = 1;
    mLiveStatus.mConnected = 1;
}

void cMouseDevice::LatchSamples() {
    input::Pump();  // the main thread's turn to apply the platform's mouse mode
    // Takes no more than the frame queue has room for: with 5 waiting and 3 free places, 3 move
    // over and 2 stay for a later latch, still in order.
    const int32_t count = std::min(mPendingSampleCount, QUEUE_SIZE - mFrameSampleCount);
    for (int32_t i = 0; i < count; ++i) mFrameSamples[mFrameSampleCount + i] = mPolledSamples[i];
    mFrameSampleCount += count;
    // The shift must follow the copy, as it overwrites the front entries that were just taken.
    ShiftQueue(mPolledSamples, mPendingSampleCount, count);
}

void cMouseDevice::DropPolledSamples(int32_t count) { ShiftQueue(mPolledSamples, mPendingSampleCount, count); }

void cMouseDevice::DropFrameSamples(int32_t count) { ShiftQueue(mFrameSamples, mFrameSampleCount, count); }

// Brings the device's sharing mode in line with the wish and the window's state. Losing the window
// gives up the capture but keeps mCaptureRequested, so it returns with the window. The early
// return avoids dropping and acquiring the device again for each sample.
void cMouseDevice::UpdateCapture() {
    const bool capture = cController::IsWindowActive() && mCaptureRequested;
    if (capture == mCaptured) return;
    // The sharing mode can be changed only while the device is not acquired, hence this order.
    input::Unacquire(mDevice);
    input::SetCooperativeLevel(
        mDevice, capture ? input::eCooperation::ExclusiveForeground : input::eCooperation::NonExclusiveForeground);
    input::Acquire(mDevice);
    mCaptured = capture;
}

// Writes one latched sample to the channels. Capture and cursor are brought up to date before the
// index is checked, so they follow the mode even when no sample is there.
void cMouseDevice::ProcessSample(int32_t index, float) {
    UpdateCapture();
    const bool keyboardMouse = cController::IsKeyboardMouseMode();
    // The pointer shows when the controller asks for it, or in keyboard-mouse mode while the mouse
    // is not captured.
    input::ShowSystemCursor(cController::IsShowCursor() || (!mCaptured && keyboardMouse));
    // Outside keyboard-mouse mode the sample is not used, and the deltas are zeroed so that
    // GetMouseDelta does not repeat an old movement.
    if (!keyboardMouse) {
        mLastDeltaX = mLastDeltaY = 0.0f;
        return;
    }
    if (index < 0 || index >= mFrameSampleCount) return;
    const input::tMouseState& sample = mFrameSamples[index];
    const float dx = static_cast<float>(sample.mX);
    const float dy = static_cast<float>(sample.mY);
    // Full deflection comes at a fiftieth of the window: at a width of 1280 a movement of 10 gives
    // 500 / 1280, about 0.39, and anything from 25.6 up is held at 1.
    UpdateLiveChannel(RIGHT_THUMBSTICK_X, std::clamp(50.0f * dx / mWidth, -1.0f, 1.0f));
    UpdateLiveChannel(RIGHT_THUMBSTICK_Y, std::clamp(50.0f * dy / mHeight, -1.0f, 1.0f));
    // The raw channels carry the movement times the mouse scale, without the window size or the
    // clamp.
    UpdateLiveChannel(MOUSE_RAW_X, dx * mScale);
    UpdateLiveChannel(MOUSE_RAW_Y, dy * mScale);
    // The wheel becomes two on/off channels, so only its direction is kept and not how far it
    // turned.
    UpdateLiveChannel(MOUSE_WHEEL_UP, Flag(sample.mZ > 0));
    UpdateLiveChannel(MOUSE_WHEEL_DOWN, Flag(sample.mZ < 0));
    UpdateLiveChannel(BUTTON_1, Flag(sample.mButtons[0] & 0x80));
    UpdateLiveChannel(BUTTON_2, Flag(sample.mButtons[1] & 0x80));
    UpdateLiveChannel(BUTTON_3, Flag(sample.mButtons[2] & 0x80));
    UpdateLiveChannel(BUTTON_4, Flag(sample.mButtons[3] & 0x80));
    // Kept unscaled, for GetMouseDelta.
    mLastDeltaX = dx;
    mLastDeltaY = dy;
}

void cMouseDevice::Flush() {
    input::tMouseState discarded;
    // Read only for its effect: it takes up the movement gathered so far, so that the next poll
    // starts from rest. Samples already latched for the frame are kept.
    input::GetMouseState(mDevice, &discarded);
    mPendingSampleCount = 0;
}

// Gives the position as a fraction of the size that comes with it: 640 of 1280 is 0.5. On failure
// neither output is written, and either pointer may be null.
bool cMouseDevice::GetCursorPosition(float* x, float* y) const {
    int32_t cursorX = 0, cursorY = 0, width = 0, height = 0;
    if (!input::GetCursorPosition(&cursorX, &cursorY, &width, &height) || width <= 0 || height <= 0) return false;
    if (x) *x = static_cast<float>(cursorX) / static_cast<float>(width);
    if (y) *y = static_cast<float>(cursorY) / static_cast<float>(height);
    return true;
}

bool cMouseDevice::GetMouseDelta(float* x, float* y) const {
    if (x) *x = mLastDeltaX;
    if (y) *y = mLastDeltaY;
    return true;
}

bool cMouseDevice::GetDragThreshold(float* x, float* y) const {
    if (x) *x = mDragX;
    if (y) *y = mDragY;
    return true;
}

// Without applyNow the wish waits for the next ProcessSample. With it the change is made here,
// under the controller update mutex, since UpdateCapture drops and acquires the device again.
void cMouseDevice::SetCursorCapture(bool capture, bool applyNow) {
    mCaptureRequested = capture;
    if (!applyNow) return;
    cMutexLock lock(cController::mControllerUpdateMutex);
    UpdateCapture();
}

// Leaves the device unacquired in the shared mode. The capture request is not cleared, so
// UpdateCapture can take the mouse again once the window is active.
void cMouseDevice::Deactivate() {
    input::Unacquire(mDevice);
    input::SetCooperativeLevel(mDevice, input::eCooperation::NonExclusiveForeground);
    mCaptured = false;
}

// ---- cKeyboardMouseDevice ----

cKeyboardMouseDevice::cKeyboardMouseDevice(cKeyboardDevice* keyboard, cMouseDevice* mouse)
    : cHardwareInputDevice(DEVICE_KIND_KEYBOARD_MOUSE, tDeviceIdentifier{}), mKeyboard(keyboard), mMouse(mouse) {}

cKeyboardMouseDevice::~cKeyboardMouseDevice() {
    delete mKeyboard;
    delete mMouse;
}

// Takes ownership of the new keyboard and deletes the old one, so the pointer passed must not be
// the one already held. Null leaves the device without a keyboard.
void cKeyboardMouseDevice::SetKeyboard(cKeyboardDevice* keyboard) {
    delete mKeyboard;
    mKeyboard = keyboard;
}

void cKeyboardMouseDevice::SetMouse(cMouseDevice* mouse) {
    delete mMouse;
    mMouse = mouse;
}

// Decides which half answers for a channel code; whatever is not listed goes to the keyboard.
bool cKeyboardMouseDevice::IsMouseCode(int32_t code) {
    switch (code) {
        case RIGHT_THUMBSTICK_X:
        case RIGHT_THUMBSTICK_Y:
        case RIGHT_THUMBSTICK_DIR:
        case RIGHT_THUMBSTICK_MAG:
        case BUTTON_1:
        case BUTTON_2:
        case BUTTON_3:
        case MOUSE_WHEEL_UP:
        case MOUSE_WHEEL_DOWN:
        case MOUSE_RAW_X:
        case MOUSE_RAW_Y: return true;
        default: return false;
    }
}

bool cKeyboardMouseDevice::GetValue(int32_t code, float* value) const {
    // The cast gives both branches one pointer type. A missing half is not replaced by the other:
    // the lookup yields zero and false.
    const cInputDevice* part = IsMouseCode(code) ? static_cast<const cInputDevice*>(mMouse) : mKeyboard;
    if (part) return part->GetValue(code, value);
    if (value) *value = 0.0f;
    return false;
}

bool cKeyboardMouseDevice::GetChannelState(int32_t code, tInputChannelState* state) const {
    const cInputDevice* part = IsMouseCode(code) ? static_cast<const cInputDevice*>(mMouse) : mKeyboard;
    if (part) return part->GetChannelState(code, state);
    if (state) *state = tInputChannelState{};
    return false;
}

void cKeyboardMouseDevice::Poll() {
    if (mKeyboard) mKeyboard->Poll();
    if (mMouse) mMouse->Poll();
}

void cKeyboardMouseDevice::ApplyStickActions(float up, float down, float left, float right) {
    if (mKeyboard) mKeyboard->ApplyStickActions(up, down, left, right);
}

void cKeyboardMouseDevice::SetMouseScale(float scale) {
    if (mMouse) mMouse->SetMouseScale(scale);
}

void cKeyboardMouseDevice::ProcessSample(int32_t index, float fraction) {
    if (mKeyboard) mKeyboard->ProcessSample(index, fraction);
    if (mMouse) mMouse->ProcessSample(index, fraction);
}

// The keyboard's state comes first and the mouse's follows with nothing between them.
// GetStateSizeInBytes and ReadState walk the parts in this same order, and the reading side must
// hold the same halves as the writing side.
void cKeyboardMouseDevice::WriteState(cByteStreamWriter& stream) const {
    if (mKeyboard) mKeyboard->WriteState(stream);
    if (mMouse) mMouse->WriteState(stream);
}

int32_t cKeyboardMouseDevice::GetStateSizeInBytes(const uint8_t* bytes, int32_t available) const {
    int32_t size = 0;
    for (const cInputDevice* part :
         {static_cast<const cInputDevice*>(mKeyboard), static_cast<const cInputDevice*>(mMouse)}) {
        if (!part) continue;
        // Each part is measured from where the one before it ended: if the keyboard takes 40 of
        // 100 bytes, the mouse is asked about the 60 that follow.
        const int32_t partSize = part->GetStateSizeInBytes(bytes + size, available - size);
        // One part that cannot be measured makes the whole size 0, since the start of the next
        // part would be unknown.
        if (partSize <= 0) return 0;
        size += partSize;
    }
    return size;
}

void cKeyboardMouseDevice::ReadState(cByteStreamReader& stream) {
    if (mKeyboard) mKeyboard->ReadState(stream);
    if (mMouse) mMouse->ReadState(stream);
}

void cKeyboardMouseDevice::DropPolledSamples(int32_t count) {
    if (mKeyboard) mKeyboard->DropPolledSamples(count);
    if (mMouse) mMouse->DropPolledSamples(count);
}

void cKeyboardMouseDevice::DropFrameSamples(int32_t count) {
    if (mKeyboard) mKeyboard->DropFrameSamples(count);
    if (mMouse) mMouse->DropFrameSamples(count);
}

void cKeyboardMouseDevice::LatchStatus() {
    // The combined device has a status of its own, latched along with those of its parts.
    cInputDevice::LatchStatus();
    if (mKeyboard) mKeyboard->LatchStatus();
    if (mMouse) mMouse->LatchStatus();
}

void cKeyboardMouseDevice::LatchSamples() {
    if (mKeyboard) mKeyboard->LatchSamples();
    if (mMouse) mMouse->LatchSamples();
}

void cKeyboardMouseDevice::Flush() {
    if (mKeyboard) mKeyboard->Flush();
    if (mMouse) mMouse->Flush();
}

void cKeyboardMouseDevice::EndFrame() {
    if (mKeyboard) mKeyboard->EndFrame();
    if (mMouse) mMouse->EndFrame();
}

bool cKeyboardMouseDevice::GetCursorPosition(float* x, float* y) const {
    return mMouse && mMouse->GetCursorPosition(x, y);
}

bool cKeyboardMouseDevice::GetMouseDelta(float* x, float* y) const { return mMouse && mMouse->GetMouseDelta(x, y); }

bool cKeyboardMouseDevice::GetDragThreshold(float* x, float* y) const {
    return mMouse && mMouse->GetDragThreshold(x, y);
}

bool cKeyboardMouseDevice::HasKeyActivity() {
    // Both halves are asked before the answers are joined. Joining the calls directly would skip
    // the mouse whenever the keyboard had activity, and the call can change the device it asks.
    const bool keyboard = mKeyboard && mKeyboard->HasKeyActivity();
    const bool mouse = mMouse && mMouse->HasKeyActivity();
    return keyboard || mouse;
}

bool cKeyboardMouseDevice::ShowCursor(bool show) {
    const bool keyboard = mKeyboard && mKeyboard->ShowCursor(show);
    // The mouse is told as well, but its answer is not used: the result is the keyboard's, or
    // false without one.
    if (mMouse) mMouse->ShowCursor(show);
    return keyboard;
}

void cKeyboardMouseDevice::SetCursorCapture(bool capture, bool applyNow) {
    if (mMouse) mMouse->SetCursorCapture(capture, applyNow);
}

void cKeyboardMouseDevice::Deactivate() {
    if (mKeyboard) mKeyboard->Deactivate();
    if (mMouse) mMouse->Deactivate();
}

// The keyboard alone stands for the pair, so a mouse without a keyboard reports 0.
int32_t cKeyboardMouseDevice::GetConnectionState() const { return mKeyboard ? mKeyboard->GetConnectionState() : 0; }

// The pair goes by its keyboard's identity; the mouse is compared only when there is no keyboard.
bool cKeyboardMouseDevice::IsSameDevice(const tDeviceIdentifier& instance) const {
    if (mKeyboard) return mKeyboard->IsSameDevice(instance);
    return mMouse && mMouse->IsSameDevice(instance);
}

void cKeyboardMouseDevice::ClearFrameEdges() {
    if (mKeyboard) mKeyboard->ClearFrameEdges();
    if (mMouse) mMouse->ClearFrameEdges();
}

void cKeyboardMouseDevice::SetCameraAxes(const float forward[3], const float side[3]) {
    cInputDevice::SetCameraAxes(forward, side);
    if (mKeyboard) mKeyboard->SetCameraAxes(forward, side);
    if (mMouse) mMouse->SetCameraAxes(forward, side);
}

// ---- Pads ----

void cPadDevice::WriteStick(float x, float y, int32_t codeX, int32_t codeY, int32_t codeDir, int32_t codeMag,
                            int32_t codeUp, int32_t codeRight, int32_t codeDown, int32_t codeLeft) {
    // Held at 1 because a stick pushed into a corner, (1, 1), would measure 1.41.
    const float magnitude = std::min(std::sqrt(x * x + y * y), 1.0f);
    // The inner zone is a circle round the centre. Inside it all eight channels are set to zero,
    // so nothing is left over from the last push.
    if (magnitude <= STICK_INNER_ZONE) {
        for (int32_t code : {codeUp, codeRight, codeDown, codeLeft, codeX, codeY, codeMag, codeDir})
            UpdateLiveChannel(code, 0.0f);
        return;
    }
    UpdateLiveChannel(codeUp, Flag(y > STICK_DIRECTION_LIMIT));
    UpdateLiveChannel(codeRight, Flag(x > STICK_DIRECTION_LIMIT));
    UpdateLiveChannel(codeDown, Flag(y < -STICK_DIRECTION_LIMIT));
    UpdateLiveChannel(codeLeft, Flag(x < -STICK_DIRECTION_LIMIT));
    // Stretches what lies beyond the inner zone over the full range, so the value starts from 0 at
    // its edge without a jump: 0.3 gives 0, 0.65 gives 0.5 and 1 gives 1.
    const float scaled = (magnitude - STICK_INNER_ZONE) * STICK_SCALE;
    const float stickX = x * scaled / magnitude;
    // The caller gives y with up positive, while the channel grows downwards, as in
    // ApplyStickActions. The direction channels above therefore test the y passed in, and the
    // angle below uses the turned one.
    const float stickY = -(y * scaled / magnitude);
    UpdateLiveChannel(codeX, stickX);
    UpdateLiveChannel(codeY, stickY);
    UpdateLiveChannel(codeMag, scaled);
    UpdateLiveChannel(codeDir, -std::atan2(stickY, stickX));
}

cXInputPad::cXInputPad(int32_t userIndex, bool placeholder, const tDeviceIdentifier& instance)
    : cPadDevice(instance, MOTOR_COUNT, placeholder), mUserIndex(userIndex) {}

cXInputPad::~cXInputPad() = default;

void cXInputPad::Poll() {
    // This return comes before the status is touched, so a full queue leaves the connection as the
    // last poll found it.
    if (mPendingSampleCount >= QUEUE_SIZE) return;  // new samples are dropped until the frame takes some
    input::tPadState state;
    // A placeholder or a negative index is reported as disconnected without asking the platform,
    // which also keeps a negative index out of the cast.
    if (mPlaceholder || mUserIndex < 0 ||
        input::GetPadState(static_cast<uint32_t>(mUserIndex), &state) != input::ERROR_SUCCESS) {
        mLiveStatus.mConnectionState = 0;
        mLiveStatus.mConnected = 0;
        return;
    }
    mPolledSamples[mPendingSampleCount++] = state;
    mLiveStatus.mConnectionState = 1;
    mLiveStatus.mConnected = 1;
}

void cXInputPad::LatchSamples() {
    const int32_t count = std::min(mPendingSampleCount, QUEUE_SIZE - mFrameSampleCount);
    for (int32_t i = 0; i < count; ++i) mFrameSamples[mFrameSampleCount + i] = mPolledSamples[i];
    mFrameSampleCount += count;
    ShiftQueue(mPolledSamples, mPendingSampleCount, count);
}

void cXInputPad::DropPolledSamples(int32_t count) { ShiftQueue(mPolledSamples, mPendingSampleCount, count); }

void cXInputPad::DropFrameSamples(int32_t count) { ShiftQueue(mFrameSamples, mFrameSampleCount, count); }

void cXInputPad::ProcessSample(int32_t index, float) {
    // An index with no latched sample leaves the channels as they are.
    if (index < 0 || index >= mFrameSampleCount) return;
    const input::tPadState& sample = mFrameSamples[index];
    // The thumb axes come with up positive, which is what WriteStick expects, so y is not turned
    // here.
    WriteStick(sample.mThumbLX / 32767.0f, sample.mThumbLY / 32767.0f, LEFT_THUMBSTICK_X, LEFT_THUMBSTICK_Y,
               LEFT_THUMBSTICK_DIR, LEFT_THUMBSTICK_MAG, LEFT_THUMBSTICK_UP, LEFT_THUMBSTICK_RIGHT,
               LEFT_THUMBSTICK_DOWN, LEFT_THUMBSTICK_LEFT);
    WriteStick(sample.mThumbRX / 32767.0f, sample.mThumbRY / 32767.0f, RIGHT_THUMBSTICK_X, RIGHT_THUMBSTICK_Y,
               RIGHT_THUMBSTICK_DIR, RIGHT_THUMBSTICK_MAG, RIGHT_THUMBSTICK_UP, RIGHT_THUMBSTICK_RIGHT,
               RIGHT_THUMBSTICK_DOWN, RIGHT_THUMBSTICK_LEFT);
    UpdateLiveChannel(BUTTON_L2, sample.mLeftTrigger > TRIGGER_THRESHOLD ? sample.mLeftTrigger / 255.0f : 0.0f);
    UpdateLiveChannel(BUTTON_R2, sample.mRightTrigger > TRIGGER_THRESHOLD ? sample.mRightTrigger / 255.0f : 0.0f);
    // Pairs each button bit with its channel. The four face buttons use the same BUTTON_1 to
    // BUTTON_4 codes that the mouse buttons write.
    static constexpr struct {
        uint16_t mBit;
        int32_t mCode;
    } BUTTONS[] = {
        {input::PAD_DPAD_UP, DPAD_UP},
        {input::PAD_DPAD_RIGHT, DPAD_RIGHT},
        {input::PAD_DPAD_DOWN, DPAD_DOWN},
        {input::PAD_DPAD_LEFT, DPAD_LEFT},
        {input::PAD_START, BUTTON_START},
        {input::PAD_BACK, BUTTON_BACK},
        {input::PAD_LEFT_THUMB, BUTTON_L3},
        {input::PAD_RIGHT_THUMB, BUTTON_R3},
        {input::PAD_LEFT_SHOULDER, BUTTON_L1},
        {input::PAD_RIGHT_SHOULDER, BUTTON_R1},
        {input::PAD_A, BUTTON_1},
        {input::PAD_B, BUTTON_2},
        {input::PAD_X, BUTTON_3},
        {input::PAD_Y, BUTTON_4},
    };
    for (const auto& button : BUTTONS) UpdateLiveChannel(button.mCode, Flag(sample.mButtons & button.mBit));
}

// Only stores the speed; the motors change when ApplyMotors sends both together.
void cXInputPad::SetMotor(int32_t index, float speed) {
    if (mPlaceholder || index < 0 || index >= MOTOR_COUNT) return;
    mMotorSpeeds[index] = speed;
}

void cXInputPad::ApplyMotors() {
    if (mPlaceholder || mUserIndex < 0) return;
    uint16_t speeds[MOTOR_COUNT];
    for (int32_t i = 0; i < MOTOR_COUNT; ++i) {
        // Levels above 1 are held at full speed rather than wrapped.
        const float speed = std::min(mMotorSpeeds[i], 1.0f);
        // Maps 0 to 1 onto the full 16-bit range, so 0.5 becomes 32767. Zero and negative speeds
        // send 0, which keeps a negative value out of the unsigned cast.
        speeds[i] = speed > 0.0f ? static_cast<uint16_t>(speed * 65535.0f) : 0;
    }
    input::SetPadVibration(static_cast<uint32_t>(mUserIndex), speeds[0], speeds[1]);
}

void cXInputPad::StopMotors() {
    mMotorSpeeds[0] = mMotorSpeeds[1] = 0.0f;
    // Sent at once, since clearing the stored speeds alone would leave the motors running.
    ApplyMotors();
}

cDirectInputPad* cDirectInputPad::Create(const input::tDeviceInstance& instance) {
    input::cDevice* device = input::CreateDevice(instance.mInstance);
    if (!device) return nullptr;
    // The exclusive background mode keeps the pad readable while the window is not in front,
    // unlike the keyboard and mouse. The axis range set here is the one that the scales in Poll
    // rely on.
    if (input::SetDataFormat(device, input::eDataFormat::Joystick) != input::eResult::Ok ||
        input::SetCooperativeLevel(device, input::eCooperation::ExclusiveBackground) != input::eResult::Ok ||
        input::SetAxisRange(device, -AXIS_RANGE, AXIS_RANGE) != input::eResult::Ok) {
        input::ReleaseDevice(device);
        return nullptr;
    }
    input::Acquire(device);
    return new (MAP_SYSTEM, 0, MEM_PERM) cDirectInputPad(instance, device);
}

// Built with no motors and never as a placeholder.
cDirectInputPad::cDirectInputPad(const input::tDeviceInstance& instance, input::cDevice* device)
    : cPadDevice(ToIdentifier(instance.mInstance), 0, false), mDevice(device) {}

cDirectInputPad::~cDirectInputPad() {
    input::Unacquire(mDevice);
    input::ReleaseDevice(mDevice);
}

void cDirectInputPad::Poll() {
    // The result is not looked at: a device that cannot be polled shows up in the state read that
    // follows, which is checked.
    input::Poll(mDevice);
    input::tJoystickState state;
    const input::eResult result = input::GetJoystickState(mDevice, &state);
    if (!input::Succeeded(result)) {
        ResetLiveChannels();
        ClearLiveEdges();
        mLiveStatus.mConnectionState = 0;
        mLiveStatus.mConnected = 0;
        // Tried after any failure, and this pass still ends, so a device won back is first read by
        // the next poll.
        input::Acquire(mDevice);
        return;
    }
    // Brings an axis range of 1000 to 1; it has to change along with AXIS_RANGE.
    constexpr float AXIS_SCALE = 0.001f;
    // The joystick's vertical axes grow downwards; the stick is given them with up positive.
    WriteStick(state.mX * AXIS_SCALE, -(state.mY * AXIS_SCALE), LEFT_THUMBSTICK_X, LEFT_THUMBSTICK_Y,
               LEFT_THUMBSTICK_DIR, LEFT_THUMBSTICK_MAG, LEFT_THUMBSTICK_UP, LEFT_THUMBSTICK_RIGHT,
               LEFT_THUMBSTICK_DOWN, LEFT_THUMBSTICK_LEFT);
    WriteStick(state.mZ * AXIS_SCALE, -(state.mRz * AXIS_SCALE), RIGHT_THUMBSTICK_X, RIGHT_THUMBSTICK_Y,
               RIGHT_THUMBSTICK_DIR, RIGHT_THUMBSTICK_MAG, RIGHT_THUMBSTICK_UP, RIGHT_THUMBSTICK_RIGHT,
               RIGHT_THUMBSTICK_DOWN, RIGHT_THUMBSTICK_LEFT);
    // The triggers arrive as full axes and are moved to 0 to 1: with a range of 1000, -1000 gives
    // 0 and 1000 gives 1.
    UpdateLiveChannel(BUTTON_L2, (state.mRx + AXIS_RANGE) * 0.0005f);
    UpdateLiveChannel(BUTTON_R2, (state.mRy + AXIS_RANGE) * 0.0005f);
    // The hat reports an angle in hundredths of a degree, clockwise from up, so 9000 is right and
    // 18000 is down. Each direction needs its exact angle.
    const uint32_t hat = state.mPov[0];
    UpdateLiveChannel(DPAD_UP, Flag(hat == 0));
    UpdateLiveChannel(DPAD_RIGHT, Flag(hat == 9000));
    UpdateLiveChannel(DPAD_DOWN, Flag(hat == 18000));
    UpdateLiveChannel(DPAD_LEFT, Flag(hat == 27000));
    // The place in this table is the joystick's own button number: button 0 writes BUTTON_1 and
    // button 1 writes BUTTON_4. The loop's count of 10 must match the table's length.
    static constexpr int32_t BUTTONS[] = {BUTTON_1,  BUTTON_4,    BUTTON_2,  BUTTON_3,     BUTTON_L1,
                                          BUTTON_R1, BUTTON_BACK, BUTTON_L3, BUTTON_START, BUTTON_R3};
    for (int32_t i = 0; i < 10; ++i) UpdateLiveChannel(BUTTONS[i], Flag(state.mButtons[i] & 0x80));
    mLiveStatus.mConnectionState = 1;
    mLiveStatus.mConnected = 1;
}
