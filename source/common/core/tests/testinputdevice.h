// A device for tests: channels written directly, a connection that the test switches, and motors
// that record what they were sent.
#pragma once

#include <vector>

#include "source/common/core/inputdevice.h"

class cTestInputDevice : public cInputDevice {
public:
    explicit cTestInputDevice(int32_t kind = DEVICE_KIND_PAD, int32_t motorCount = 0) : cInputDevice(kind, motorCount) {
        SetConnected(true);
    }

    void Poll() override {}
    void ProcessSample(int32_t, float) override {}
    void DropPolledSamples(int32_t) override {}
    void DropFrameSamples(int32_t) override {}
    void LatchSamples() override {}
    void SetMotor(int32_t motor, float speed) override {
        if (motor >= 0 && motor < 2) mMotors[motor] = speed;
    }
    void ApplyMotors() override { mSent.push_back({mMotors[0], mMotors[1]}); }
    void StopMotors() override {
        mMotors[0] = mMotors[1] = 0.0f;
        ++mStops;
    }

    // Writes a live channel; the value reaches game code at the next frame's end.
    void Set(int32_t code, float value) { UpdateLiveChannel(code, value); }
    void SetConnected(bool connected) {
        mLiveStatus.mConnectionState = connected ? 1 : 0;
        LatchStatus();
    }
    // One frame as cController::Update runs it for this device.
    void Frame() {
        LatchStatus();
        EndFrame();
    }

    struct tMotors {
        float mLeft, mRight;
    };
    float mMotors[2] = {0.0f, 0.0f};
    std::vector<tMotors> mSent;
    int mStops = 0;
};
