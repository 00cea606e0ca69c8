// What an endpoint learns of its path and how it paces itself: the round-trip record (small probes, the
// smoothed time and the retransmission time-out), the sent-rate estimators, and the bandwidth record
// (pairs of full-size probes, the reports to and from the peer, the target rate that follows them and
// backs off when the peer keeps repeating its acknowledgement). All rates are kbit/s of 1024 bits.
//
// Times come from the high-resolution clock (the performance counter), which the tests set.
#pragma once

#include <cstdint>

#include "source/common/online/on_resources/dataunit.h"

class cEndPoint2;
struct tReliableLayerHeader;

// Seconds of the high-resolution clock.
double PacingNow();

// Where an endpoint hands the bandwidth its peer reports: the reliable layer, which joins the reports of
// all its endpoints. An endpoint with none joins its own report alone.
class cBandwidthReportReceiver {
public:
    virtual ~cBandwidthReportReceiver() = default;
    virtual void ReportBandwidthMeasurement(cEndPoint2* endpoint, float kbps) = 0;
};

// The joint bandwidth of a layer's endpoints: one stored report per endpoint slot, the lowest of them
// shared out and handed, less a safety margin, to every endpoint.
class cJointBandwidth {
public:
    static constexpr int32_t MAX_SLOTS = 3;
    static constexpr float NONE = -123456.0f;

    void Clear();
    // Stores kbps for the slot, then every endpoint given gets HandleBandwidthChanged(40 / count,
    // joint - margin).
    void Report(int32_t slot, float kbps, cEndPoint2* const* endpoints, int32_t count);
    float GetStored(int32_t slot) const { return slot >= 0 && slot < MAX_SLOTS ? mStored[slot] : NONE; }
    // The joint bandwidth: "online_send_rate_limit_kbps" when above 0, else lowest / count.
    static float JointBandwidth(float lowest, int32_t count);
    // A fifth of it while logging is silenced or throttling is off, else the fudge ratio's percent.
    static float Margin(float joint);

private:
    float mStored[MAX_SLOTS] = {NONE, NONE, NONE};
};

class cRTTInfo {
public:
    static constexpr int32_t NUM_PROBE_NUMBERS = 32;
    static constexpr float LONGEST_SAMPLE = 3.5f;
    static constexpr float LONGEST_TIMEOUT = 4.0f;

    void SetOwner(const cEndPoint2* owner) { mOwner = owner; }
    // Back to the state before any probe; the minimum time-out is at least 100 ms.
    void Restart(float minimumTimeoutMs, float probeIntervalMs);
    float GetRetransmitTimeout() const { return mRTO; }
    float GetSmoothedRTT() const { return mRTT; }
    float GetRTTVariation() const { return mRTTVar; }
    bool HasSample() const { return !mFirstSamplePending; }
    void AdvanceProbeClock(float seconds) { mProbeClock += seconds; }

    // Puts a probe start or a pending answer on an outgoing header; the caller has checked that the
    // endpoint is fully open. Nothing on a header with RBD or BWM, or while a bandwidth probe is due.
    void TrySendRTTData(tReliableLayerHeader* header, bool bandwidthProbeDue);
    // A probe start from the peer: kept for the answer unless one is pending already.
    void NoteProbeStart(int32_t number);
    // A probe answer: true when its sample was taken into the estimate.
    bool TryCalculate(int32_t number, int32_t holdingMs);

private:
    const cEndPoint2* mOwner = nullptr;
    bool mFirstSamplePending = true;
    int32_t mNextProbe = 0;
    double mProbeSentAt = 0.0;
    bool mAnswerPending = false;
    int32_t mPeerProbe = 0;
    double mPeerProbeAt = 0.0;
    float mProbeClock = 0.0f;
    float mProbeInterval = 1.0f;
    float mRTT = 0.0f;
    float mRTTVar = 0.0f;
    float mMinimumTimeoutMs = 100.0f;
    float mRTO = 0.1f;
};

// A sent-rate estimator: the average since the reset for the first 10 s, then a weighted mean of the
// 30 newest 0.1 s samples, the newest weighing most.
class tSentRate {
public:
    static constexpr int32_t NUM_SAMPLES = 30;
    static constexpr float SAMPLE_SECONDS = 0.1f;
    static constexpr float WARM_UP_SECONDS = 10.0f;

    void Reset() { *this = tSentRate(); }
    void CountSent(int32_t bytes);
    void Update(float seconds);
    float GetRate() const;
    // The rate if bytes more were sent now.
    float PredictRate(int32_t bytes) const;
    float GetEstimate() const { return mEstimate; }
    int32_t GetSampleCount() const { return mCount; }

private:
    // The estimate, and the stored samples' share of a prediction, once a sample is stored: a
    // prediction is asked of every datagram and costs no walk.
    void Weigh();

    double mTotalBits = 0.0;
    double mTotalSeconds = 0.0;
    double mIntervalBits = 0.0;
    double mIntervalSeconds = 0.0;
    float mSamples[NUM_SAMPLES] = {};
    int32_t mWrite = 0;
    int32_t mCount = 0;
    float mEstimate = 0.0f;
    float mShiftedSum = 0.0f;
};

class cBandWidthInfo {
public:
    static constexpr float MAXIMUM_TARGET = 1024.0f;
    static constexpr float START_TARGET = 80.0f;
    static constexpr float START_MINIMUM = 40.0f;
    static constexpr float VOICE_LIMIT_SHARE = 0.3f;
    static constexpr float PROBE_INTERVAL = 3.5f;
    static constexpr float CONGESTED_PROBE_SCALE = 1.5f;
    static constexpr int32_t NUM_MEASUREMENTS = 64;
    static constexpr int32_t REPEATS_BEFORE_CUT = 6;

    cBandWidthInfo() { mPadding.SetHeaderAndAddrs(nullptr, 0, 0, DATA_UNIT_PADDING); }

    void SetOwner(cEndPoint2* owner, cBandwidthReportReceiver* receiver) {
        mOwner = owner;
        mReceiver = receiver;
    }
    // Back to the defaults; "online_start_with_max_sent_rate" starts at the maximum.
    void Restart();

    bool IsCongested() const { return mCongested; }
    bool IsExtendedHeartbeat() const { return mExtendedHeartbeat; }
    void NoteHeartbeatTime(bool longer) { mExtendedHeartbeat = longer; }
    bool IsProbeDue() const;
    // Whether one more full datagram keeps the sent rate below the target.
    bool CanSendFullDatagram() const;
    // Unreliable and voice units wait only while the target is below 70 and voice has used its share.
    bool MayPackUnreliable() const;
    void UpdateFrame(float seconds);
    void CountSent(int32_t voiceBytes, int32_t datagramBytes);
    uint64_t GetBytesSent() const { return mBytesSent; }

    // May turn the datagram being built into a probe (padding it to the full size at cursor) or attach
    // the report of what was measured; true when it became a probe.
    bool TrySendBandwidthData(tReliableLayerHeader* header, uint8_t* end, uint8_t** cursor);
    // A datagram of length bytes whose header carries BWM.
    void RecvNewBandwidthPkt(const tReliableLayerHeader& header, int32_t length);
    void RecordNewMeasurement(uint32_t kbps);
    void HandleBandwidthChanged(float minimum, float reported);
    // The congestion detector, for every Open datagram after its probe data; nextSend is this side's
    // next send sequence.
    void RecordCumulativeAck(uint16_t cumulative, int32_t selectiveCount, bool hasReliableData, bool isProbeRelated,
                             uint16_t nextSend);

    float GetTarget() const { return mTarget; }
    float GetMinimumTarget() const { return mMinimumTarget; }
    float GetTargetBeforeCut() const { return mTargetBeforeCut; }
    float GetDelta() const { return mDelta; }
    float GetDelayTime() const { return mDelayTime; }
    float GetSmoothedBandwidth() const { return mSmoothedBandwidth; }
    float GetReportedBandwidth() const { return mReportedBandwidth; }
    float GetVoiceLimit() const { return mVoiceLimit; }
    int32_t GetEscapeLevel() const { return mEscapeLevel; }
    int32_t GetMeasurementCount() const { return mMeasurementCount; }
    int32_t GetMeasurementsTaken() const { return mMeasurementsTaken; }
    float GetMeasurementAverage() const;
    bool HasNewMeasurement() const { return mNewMeasurement; }
    int32_t GetExpectedProbe() const { return mCurrProbeSeqNum; }
    const tSentRate& GetSentRate() const { return mSentRate; }
    const tSentRate& GetVoiceRate() const { return mVoiceRate; }

private:
    void SetTarget(float target);
    void AddMeasurement(float bitsPerSecond);
    // Fills the rest of the datagram with one padding unit.
    void Pad(uint8_t* end, uint8_t** cursor);

    cEndPoint2* mOwner = nullptr;
    cBandwidthReportReceiver* mReceiver = nullptr;
    uint16_t mLastCumulative = 0;
    int32_t mEscapeLevel = 0;
    float mEscapeClock = 0.0f;
    int32_t mRepeats = 0;
    int32_t mInOrder = 0;
    float mMeasurements[NUM_MEASUREMENTS] = {};
    double mMeasurementSum = 0.0;
    int32_t mMeasurementCount = 0;
    int32_t mMeasurementWrite = 0;
    int32_t mMeasurementsTaken = 0;
    bool mNewMeasurement = false;
    float mProbeClock = 0.0f;
    bool mProbeInProgress = false;
    int32_t mProbeSequence = 0;
    double mProbeStart = 0.0;
    int32_t mCurrProbeSeqNum = 0;
    int32_t mFirstPacketSize = 0;
    double mFirstPacketTime = 0.0;
    bool mCongested = false;
    bool mExtendedHeartbeat = false;
    float mDelayTime = 0.0f;
    float mTarget = START_TARGET;
    float mTargetBeforeCut = START_TARGET;
    float mSmoothedBandwidth = START_TARGET;
    float mReportedBandwidth = 0.0f;
    bool mFirstMeasurement = true;
    float mMinimumTarget = START_MINIMUM;
    float mDelta = 0.0f;
    tSentRate mSentRate;
    tSentRate mVoiceRate;
    float mVoiceLimit = VOICE_LIMIT_SHARE * START_TARGET;
    uint64_t mBytesSent = 0;
    cDataUnitPadding mPadding;
};
