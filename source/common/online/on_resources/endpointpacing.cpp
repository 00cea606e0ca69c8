// The round-trip record, the sent-rate estimators and the bandwidth record of an endpoint.
#include "source/common/online/on_resources/endpointpacing.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>

#include "library/systemlib/common/debug.h"
#include "platform/kernel/kernel.h"
#include "source/common/core/config.h"
#include "source/common/online/on_core/onlinelog.h"
#include "source/common/online/on_resources/endpoint2.h"
#include "source/common/online/on_resources/reliablelayerpacket.h"

namespace {

constexpr int32_t LEVEL_DECISION = 3;
constexpr int32_t LEVEL_DETAIL = 4;

// A line under the owner's description, skipped before formatting above the verbose level.
void PacingLogV(const cEndPoint2* owner, const char* format, va_list arguments) {
    // A null owner leaves the description empty; the sent-rate estimators log this way because
    // they know no endpoint.
    char description[64] = {};
    if (owner != nullptr) owner->Describe(description, sizeof(description));
    PrintObjectLineV(description, format, arguments);
}

// The verbose level's gate first, so a silenced line costs a load and a compare.
inline bool Wants(int32_t level) {
    static const cOnlineLog& log = cOnlineLog::Get();
    return !gFinal && level <= log.GetVerboseLevel() && log.WantsLines();
}

// The attribute sits on a declaration of its own because GCC does not accept it on a function
// definition in this position.
void PacingLine(const cEndPoint2* owner, const char* format, ...) __attribute__((format(printf, 2, 3)));
void PacingLine(const cEndPoint2* owner, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    PacingLogV(owner, format, arguments);
    va_end(arguments);
}

// Bits over seconds in kbit/s; a rate over no time is 0, not infinite, so the first frame's gate opens.
inline float RateOf(double bits, double seconds) {
    // A kbit here is 1024 bits: a full 1264-byte datagram is 10112 bits, so one of them in 0.1 s
    // is 98.75 kbit/s.
    return seconds > 0.0 ? static_cast<float>(bits / (seconds * 1024.0)) : 0.0f;
}

// Whole milliseconds of a span, not cut short by the last bit of the clock's division.
inline int32_t WholeMilliseconds(double milliseconds) {
    // The negated test turns away NaN as well as zero and negative spans. The cap below keeps the
    // cast inside int32_t, and the small addend lets 16.9999999 count as 17.
    if (!(milliseconds > 0.0)) return 0;
    return milliseconds >= 2.0e9 ? 2000000000 : static_cast<int32_t>(milliseconds + 1e-6);
}

}  // namespace

// The arguments are evaluated only when the level is wanted, so they must have no side effects.
// The do/while makes the macro one statement, which lets it stand under an if without braces.
#define GM_PACING_LOG(owner, level, ...)                    \
    do {                                                    \
        if (Wants(level)) PacingLine((owner), __VA_ARGS__); \
    } while (0)

// Seconds as a double. The callers here use only the difference of two readings, so the counter's
// starting point does not matter.
double PacingNow() {
    return static_cast<double>(kernel::ReadPerformanceCounter()) /
           static_cast<double>(kernel::GetPerformanceFrequency());
}

// ---- The layer's joint bandwidth ----

void cJointBandwidth::Clear() {
    for (float& stored : mStored) stored = NONE;
}

// The lowest link sets the pace and is split evenly: a lowest of 300 over 3 endpoints gives 100
// each. A configured limit replaces the result as it stands and is not divided by the count.
float cJointBandwidth::JointBandwidth(float lowest, int32_t count) {
    if (gConfig.online_send_rate_limit_kbps > 0.0f) return gConfig.online_send_rate_limit_kbps;
    return count > 0 ? lowest / static_cast<float>(count) : lowest;
}

// What is held back from the joint figure: a joint of 100 keeps 20 back by default, so 80 is
// reported. With throttling configured in a non-final build, the share is the configured
// percentage instead.
float cJointBandwidth::Margin(float joint) {
    if (gFinal || gConfig.online_bandwidth_throttling == 0) return 0.2f * joint;
    return gConfig.online_bandwidth_fudge_ratio * joint / 100.0f;
}

// Stores one endpoint's figure and hands a new floor and ceiling to all the endpoints, the
// reporter included. With 400 and 240 stored and a count of 2, the joint figure is 120, and with
// the default margin each endpoint is told 96.
void cJointBandwidth::Report(int32_t slot, float kbps, cEndPoint2* const* endpoints, int32_t count) {
    const cEndPoint2* reporter = slot >= 0 && slot < count && endpoints != nullptr ? endpoints[slot] : nullptr;
    GM_PACING_LOG(reporter, LEVEL_DECISION, "ReportBandwidthMeasurement new_bandwidth %4.2f\n", kbps);
    if (slot < 0 || slot >= MAX_SLOTS) return;
    // Stored before the endpoint list is tested, so the figure still counts in later reports when
    // there is nobody to tell now.
    mStored[slot] = kbps;
    float lowest = NONE;
    // The scan covers all the slots, not just the first count of them: a figure takes part until
    // Clear or until its slot reports again.
    for (int32_t n = 0; n < MAX_SLOTS; ++n) {
        if (mStored[n] == NONE) continue;
        GM_PACING_LOG(reporter, LEVEL_DETAIL, "\tidx %d, bandwidth %4.2f\n", n, mStored[n]);
        if (lowest == NONE || mStored[n] < lowest) lowest = mStored[n];
    }
    GM_PACING_LOG(reporter, LEVEL_DECISION, "\tnew_lowest_bandwidth %4.2f\n", lowest);
    if (count <= 0 || endpoints == nullptr) return;
    const float joint = JointBandwidth(lowest, count);
    const float reported = joint - Margin(joint);
    // The floor is divided as well, so that the endpoints' floors together come to one
    // START_MINIMUM.
    const float minimum = cBandWidthInfo::START_MINIMUM / static_cast<float>(count);
    for (int32_t n = 0; n < count; ++n)
        if (endpoints[n] != nullptr && endpoints[n]->GetBandWidthInfo() != nullptr)
            endpoints[n]->GetBandWidthInfo()->HandleBandwidthChanged(minimum, reported);
}

// ---- Round trip ----

void cRTTInfo::Restart(float minimumTimeoutMs, float probeIntervalMs) {
    // The assignment below puts every field back to its default, the owner too, so the pointer is
    // carried across it.
    const cEndPoint2* owner = mOwner;
    *this = cRTTInfo();
    mOwner = owner;
    // The minimum stays in milliseconds while the time-out and the probe interval are in seconds.
    // Anything under 100 ms is raised: 50 becomes 100, a time-out of 0.1 s.
    mMinimumTimeoutMs = minimumTimeoutMs > 100.0f ? minimumTimeoutMs : 100.0f;
    mRTO = mMinimumTimeoutMs * 0.001f;
    mProbeInterval = probeIntervalMs * 0.001f;
}

// Puts at most one item into the header: our own probe if its interval has run out, otherwise the
// answer to the peer's probe. An answer that loses its turn stays pending for a later datagram.
void cRTTInfo::TrySendRTTData(tReliableLayerHeader* header, bool bandwidthProbeDue) {
    // A due bandwidth probe goes first, because TrySendBandwidthData refuses a header that already
    // carries round-trip data and would have to wait again.
    if (header == nullptr || bandwidthProbeDue) return;
    if (header->mFlags & (tReliableLayerHeader::FLAG_RBD | tReliableLayerHeader::FLAG_BWM)) return;
    if (mProbeClock > mProbeInterval) {
        header->SetRTTStart(mNextProbe);
        GM_PACING_LOG(mOwner, LEVEL_DETAIL, "TrySendRTTData SendStart seq num %d\n", mNextProbe);
        mNextProbe = (mNextProbe + 1) % NUM_PROBE_NUMBERS;
        mProbeSentAt = PacingNow();
        mProbeClock = 0.0f;
        return;
    }
    if (!mAnswerPending) return;
    // The time the probe waited here travels with the answer so that the peer can take it off: 130
    // ms measured there with 30 ms held here is a round trip of 100 ms.
    const double held = (PacingNow() - mPeerProbeAt) * 1000.0;
    const uint32_t heldMs = static_cast<uint32_t>(WholeMilliseconds(held));
    header->SetRTTAnswer(mPeerProbe, static_cast<int32_t>(heldMs));
    mAnswerPending = false;
    GM_PACING_LOG(mOwner, LEVEL_DETAIL, "TrySendRTTData SendEnd seq num %d, delta_time_ms %u\n", mPeerProbe, heldMs);
}

void cRTTInfo::NoteProbeStart(int32_t number) {
    // While an answer is waiting, further probes are passed over, so the stored number and arrival
    // time always belong to the same probe.
    if (mAnswerPending) return;
    mPeerProbe = number;
    mPeerProbeAt = PacingNow();
    mAnswerPending = true;
}

bool cRTTInfo::TryCalculate(int32_t number, int32_t holdingMs) {
    GM_PACING_LOG(mOwner, LEVEL_DETAIL, "cRTTInfo::TryCalculate seq_num %d, delta_time_ms %u\n", number,
                  static_cast<uint32_t>(holdingMs));
    // Only the latest probe's send time is kept, so only its answer can be measured. Adding
    // NUM_PROBE_NUMBERS keeps the remainder from going negative when mNextProbe is 0.
    const int32_t latest = (mNextProbe + NUM_PROBE_NUMBERS - 1) % NUM_PROBE_NUMBERS;
    if (number != latest) {
        GM_PACING_LOG(mOwner, LEVEL_DETAIL, "\tseq num ignored %d\n", number);
        return false;
    }
    const float sample = static_cast<float>((PacingNow() - mProbeSentAt) - holdingMs * 0.001);
    GM_PACING_LOG(mOwner, LEVEL_DETAIL, "\trtt %4.3fms\n", sample * 1000.0f);
    // The sample goes negative when the peer claims a longer hold than the time that passed. A
    // rejected sample changes nothing, so the next good one can still be the first.
    if (sample < 0.0f || sample >= LONGEST_SAMPLE) {
        GM_PACING_LOG(mOwner, LEVEL_DETAIL, "\trejected rtt %4.3fms\n", sample * 1000.0f);
        return false;
    }
    const float minimum = mMinimumTimeoutMs * 0.001f;
    // The first sample seeds the averages: 0.1 s gives a deviation of 0.05 s and a time-out of 0.3
    // s, if the minimum is not higher.
    if (mFirstSamplePending) {
        mFirstSamplePending = false;
        mRTT = sample;
        mRTTVar = sample * 0.5f;
        // The 4 s ceiling holds from the first sample on: three times a long first sample would outlast
        // the heartbeat's expiry.
        mRTO = std::min(LONGEST_TIMEOUT, std::max(minimum, 3.0f * sample));
    } else {
        // One gain for every sample: an eighth.
        mRTTVar = 0.75f * mRTTVar + 0.25f * std::fabs(mRTT - sample);
        // The mean is updated after the deviation, which needs the old mean. From a mean of 0.1
        // and a deviation of 0.05, a sample of 0.18 gives a deviation of 0.0575, a mean of 0.11
        // and a time-out of 0.225 s.
        mRTT = 0.875f * mRTT + 0.125f * sample;
        mRTO = std::min(LONGEST_TIMEOUT, std::max(minimum, mRTT + 2.0f * mRTTVar));
    }
    GM_PACING_LOG(mOwner, LEVEL_DETAIL, "\tmRTTVar %4.2fms, mRTT %4.2fms, mRTO %4.2fms\n", mRTTVar * 1000.0f,
                  mRTT * 1000.0f, mRTO * 1000.0f);
    return true;
}

// ---- Sent rate ----

void tSentRate::CountSent(int32_t bytes) {
    if (bytes <= 0) return;
    const double bits = 8.0 * bytes;
    // Two sums are kept: the total serves the plain average during warm-up, the interval sum
    // becomes the next sample in Update.
    mTotalBits += bits;
    mIntervalBits += bits;
}

void tSentRate::Weigh() {
    // The newest weighs 30/465, the one before 29/465, and so on over the samples held; a prediction
    // puts its provisional sample in front, which moves every stored one a weight down.
    float estimate = 0.0f, shifted = 0.0f;
    // Newest to oldest, stepping back through the ring without a division per sample.
    int32_t index = mWrite;
    // The divisor is 465 even while the ring is filling, so a single sample of 100 yields only
    // about 6.5. GetRate avoids these low early values by using the plain average until the
    // warm-up time has passed.
    for (int32_t n = 0; n < mCount; ++n) {
        index = index == 0 ? NUM_SAMPLES - 1 : index - 1;
        estimate += mSamples[index] * static_cast<float>(NUM_SAMPLES - n);
        if (n < NUM_SAMPLES - 1) shifted += mSamples[index] * static_cast<float>(NUM_SAMPLES - 1 - n);
    }
    mEstimate = estimate / 465.0f;
    mShiftedSum = shifted;
}

void tSentRate::Update(float seconds) {
    if (seconds > 0.0f) {
        mTotalSeconds += seconds;
        mIntervalSeconds += seconds;
    }
    // At most one sample is taken per call, over the time that really passed, so a long frame
    // gives one sample and not several.
    if (mIntervalSeconds < SAMPLE_SECONDS) return;
    float sample = RateOf(mIntervalBits, mIntervalSeconds);
    mIntervalBits = 0.0;
    mIntervalSeconds = 0.0;
    // Smoothed against the sample stored last, which must be read before mWrite moves on: 100
    // followed by a raw 200 is stored as 145.
    if (mCount > 0) sample = 0.55f * mSamples[(mWrite + NUM_SAMPLES - 1) % NUM_SAMPLES] + 0.45f * sample;
    mSamples[mWrite] = sample;
    mCount = std::min(mCount + 1, NUM_SAMPLES);
    mWrite = (mWrite + 1) % NUM_SAMPLES;
    // Rates are never negative, so a zero estimate and shifted sum mean every held sample is zero: a
    // zero sample keeps both at zero, which the walk would give too (an idle or voiceless sender).
    if (!(sample == 0.0f && mEstimate == 0.0f && mShiftedSum == 0.0f)) Weigh();
    GM_PACING_LOG(nullptr, LEVEL_DETAIL, "tSentRate::Update  %6.3f, %6.3f\n", RateOf(mTotalBits, mTotalSeconds),
                  mEstimate);
}

float tSentRate::GetRate() const {
    if (mTotalSeconds < WARM_UP_SECONDS) return RateOf(mTotalBits, mTotalSeconds);
    return mEstimate;
}

// The rate as it would stand if the bytes went out and the current interval closed now. Nothing is
// changed, so it can be asked before deciding to send.
float tSentRate::PredictRate(int32_t bytes) const {
    const double extra = 8.0 * (bytes > 0 ? bytes : 0);
    if (mTotalSeconds < WARM_UP_SECONDS) return RateOf(mTotalBits + extra, mTotalSeconds);
    // Early in an interval the raw rate is steep: 1264 bytes at 0.01 s make 987.5 kbit/s. The 0.45
    // gain and the weight of 30/465 bring its share of the prediction down to about 28.7. At 0 s
    // elapsed the raw rate is 0.
    float sample = RateOf(mIntervalBits + extra, mIntervalSeconds);
    if (mCount > 0) sample = 0.55f * mSamples[(mWrite + NUM_SAMPLES - 1) % NUM_SAMPLES] + 0.45f * sample;
    return (sample * static_cast<float>(NUM_SAMPLES) + mShiftedSum) / 465.0f;
}

// ---- Bandwidth ----

void cBandWidthInfo::Restart() {
    cEndPoint2* owner = mOwner;
    cBandwidthReportReceiver* receiver = mReceiver;
    mLastCumulative = 0;
    mEscapeLevel = 0;
    mEscapeClock = 0.0f;
    mRepeats = mInOrder = 0;
    for (float& measurement : mMeasurements) measurement = 0.0f;
    mMeasurementSum = 0.0;
    mMeasurementCount = mMeasurementWrite = mMeasurementsTaken = 0;
    mNewMeasurement = false;
    mProbeClock = 0.0f;
    mProbeInProgress = false;
    mProbeSequence = 0;
    mProbeStart = 0.0;
    mCurrProbeSeqNum = 0;
    mFirstPacketSize = 0;
    mFirstPacketTime = 0.0;
    mCongested = false;
    mExtendedHeartbeat = false;
    mDelayTime = 0.0f;
    const float start = gConfig.online_start_with_max_sent_rate != 0 ? MAXIMUM_TARGET : START_TARGET;
    mTarget = mTargetBeforeCut = mSmoothedBandwidth = start;
    mReportedBandwidth = 0.0f;
    mFirstMeasurement = true;
    mMinimumTarget = START_MINIMUM;
    mDelta = 0.0f;
    mSentRate.Reset();
    mVoiceRate.Reset();
    mVoiceLimit = VOICE_LIMIT_SHARE * start;
    mBytesSent = 0;
    mOwner = owner;
    mReceiver = receiver;
}

void cBandWidthInfo::SetTarget(float target) {
    // Every change of the target after Restart goes through here, which keeps the voice limit at a
    // fixed share of it.
    mTarget = target;
    mVoiceLimit = VOICE_LIMIT_SHARE * target;
}

bool cBandWidthInfo::IsProbeDue() const {
    return mProbeClock >= PROBE_INTERVAL * (mCongested ? CONGESTED_PROBE_SCALE : 1.0f);
}

// Asks for a full datagram whatever the real size will be, and closes as soon as the predicted
// rate reaches the target.
bool cBandWidthInfo::CanSendFullDatagram() const { return mSentRate.PredictRate(cEndPoint2::MAX_DATAGRAM) < mTarget; }

// Unreliable data is held back only when both hold: a target under 70 and voice at its limit. At
// 70 or more the voice rate does not matter.
bool cBandWidthInfo::MayPackUnreliable() const { return !(mTarget < 70.0f && mVoiceRate.GetRate() >= mVoiceLimit); }

void cBandWidthInfo::CountSent(int32_t voiceBytes, int32_t datagramBytes) {
    if (datagramBytes > 0) mBytesSent += static_cast<uint64_t>(datagramBytes);
    mSentRate.CountSent(datagramBytes);
    mVoiceRate.CountSent(voiceBytes);
}

void cBandWidthInfo::UpdateFrame(float seconds) {
    if (!mCongested) {
        // The wait is in milliseconds, the frame time in seconds. Once below zero it is no longer
        // counted down, and the ramp then runs on each frame. Congestion freezes both the wait and
        // the ramp.
        if (mDelayTime >= 0.0f) mDelayTime -= 1000.0f * seconds;
        if (mDelayTime < 0.0f && mDelta != 0.0f) {
            // The step is added per call and not scaled by the frame time. With a target of 100, a
            // step of 2 and a reported 105, the target goes 102, 104, 105 and the ramp ends.
            float target = std::min(MAXIMUM_TARGET, std::max(mMinimumTarget, mTarget + mDelta));
            // The ramp stops at the reported bandwidth.
            if (mDelta > 0.0f && mReportedBandwidth > 0.0f && target >= mReportedBandwidth) {
                target = mReportedBandwidth;
                mDelta = 0.0f;
            }
            SetTarget(target);
        }
    }
    mProbeClock += seconds;
    mSentRate.Update(seconds);
    mVoiceRate.Update(seconds);
    if (!mCongested) {
        mEscapeClock += seconds;
        // Each 3 s without congestion takes one level off, so the next escape needs fewer in-order
        // acknowledgements, for instance more than 8 instead of more than 12.
        if (mEscapeClock > 3.0f) {
            mEscapeClock = 0.0f;
            if (mEscapeLevel > 0) --mEscapeLevel;
        }
    }
}

// Fills the rest of the datagram with a padding unit so that both packets of a probe pair come out
// nearly equal in size, which the receiver requires. With no room beyond a unit header, nothing is
// added.
void cBandWidthInfo::Pad(uint8_t* end, uint8_t** cursor) {
    const int32_t size = static_cast<int32_t>(end - *cursor) - tDataUnitHeader::WIRE_SIZE;
    if (size <= 0) return;
    mPadding.SetHeaderAndAddrs(nullptr, 0, size, DATA_UNIT_PADDING);
    const int32_t written = mPadding.Pack(tUnitAddress(), *cursor, static_cast<int32_t>(end - *cursor));
    if (written > 0) *cursor += written;
}

// True only when a probe packet was written; a report returns false. A probe is a pair on two
// datagrams, numbered even then odd, and the receiver tells the halves apart by that parity.
bool cBandWidthInfo::TrySendBandwidthData(tReliableLayerHeader* header, uint8_t* end, uint8_t** cursor) {
    if (header == nullptr || cursor == nullptr) return false;
    const bool shared = (header->mFlags & (tReliableLayerHeader::FLAG_RTT | tReliableLayerHeader::FLAG_RBD)) != 0;
    if (IsProbeDue()) {
        GM_PACING_LOG(mOwner, LEVEL_DETAIL, "TrySendProbePadPacket total time %4.2f, elapsed time %4.2f\n",
                      static_cast<double>(PROBE_INTERVAL), static_cast<double>(mProbeClock));
        // The probe clock is left running, so the probe stays due and is tried again on the next
        // datagram.
        if (shared) {
            GM_PACING_LOG(mOwner, LEVEL_DETAIL, "TrySendBandwidthData cant send IsRTT is %s\n",
                          (header->mFlags & tReliableLayerHeader::FLAG_RTT) ? "true" : "false");
            return false;
        }
        // The first half does not reset the probe clock: IsProbeDue stays true, and that is what
        // makes a following datagram carry the second half.
        if (!mProbeInProgress) {
            Pad(end, cursor);
            header->SetBandwidthProbe(mProbeSequence, 0);
            GM_PACING_LOG(mOwner, LEVEL_DETAIL, "\tSendProbe start bwm_seq_num %d, total_size %u\n", mProbeSequence,
                          static_cast<uint32_t>(cEndPoint2::MAX_DATAGRAM - (end - *cursor)));
            mProbeSequence = (mProbeSequence + 1) % cRTTInfo::NUM_PROBE_NUMBERS;
            mProbeInProgress = true;
            mProbeStart = PacingNow();
            return true;
        }
        const double spacing = (PacingNow() - mProbeStart) * 1000.0;
        GM_PACING_LOG(mOwner, LEVEL_DETAIL, "\tSendProbe end diff_time %6.3fms, total_size %u\n", spacing,
                      static_cast<uint32_t>(cEndPoint2::MAX_DATAGRAM - (end - *cursor)));
        bool probe = false;
        // The spacing travels in ten bits, so it must stay below 1024 ms. A later second half is
        // given up: its number is used up, the clock keeps running and a new pair can start with
        // the next datagram.
        if (spacing < 1000.0) {
            Pad(end, cursor);
            header->SetBandwidthProbe(mProbeSequence, WholeMilliseconds(spacing));
            mProbeClock = 0.0f;
            GM_PACING_LOG(mOwner, LEVEL_DETAIL, "\tend pkt bwm_seq_num %d, diff_time %6.3fms\n", mProbeSequence,
                          spacing);
            probe = true;
        }
        mProbeSequence = (mProbeSequence + 1) % cRTTInfo::NUM_PROBE_NUMBERS;
        mProbeInProgress = false;
        if (probe) return true;
    }
    // A report rides on any datagram whose port field is free.
    if (!shared && !(header->mFlags & tReliableLayerHeader::FLAG_BWM) && mNewMeasurement) {
        mNewMeasurement = false;
        // Bits per second become kbit/s, capped at the largest value ten bits hold.
        const float kbps = std::min(1023.0f, GetMeasurementAverage() / 1024.0f);
        header->SetBandwidthReport(0, static_cast<int32_t>(kbps));
    }
    return false;
}

float cBandWidthInfo::GetMeasurementAverage() const {
    return mMeasurementCount > 0 ? static_cast<float>(mMeasurementSum / mMeasurementCount) : 0.0f;
}

void cBandWidthInfo::AddMeasurement(float bitsPerSecond) {
    // Only 85% of a measurement is counted, at most 1048576 bits/s: 400000 is stored as 340000.
    const float sample = std::min(1048576.0f, 0.85f * bitsPerSecond);
    // With three or more samples held, outliers are dropped without a trace: at an average of
    // 80000, samples below 10000 or above 640000 are ignored.
    if (mMeasurementCount > 2) {
        const float average = GetMeasurementAverage();
        if (sample < average / 8.0f || sample > 8.0f * average) return;
    }
    // In a full ring the write position holds the oldest sample, so its value has to leave the sum
    // before it is overwritten.
    if (mMeasurementCount == NUM_MEASUREMENTS)
        mMeasurementSum -= mMeasurements[mMeasurementWrite];
    else
        ++mMeasurementCount;
    mMeasurements[mMeasurementWrite] = sample;
    mMeasurementSum += sample;
    mMeasurementWrite = (mMeasurementWrite + 1) % NUM_MEASUREMENTS;
    ++mMeasurementsTaken;
    if (mMeasurementCount > 3) mNewMeasurement = true;
}

void cBandWidthInfo::RecvNewBandwidthPkt(const tReliableLayerHeader& header, int32_t length) {
    // Bit 0 marks a report, bits 1 to 5 hold the probe number and the top ten bits the value. A
    // field of 1286 is probe 3 with a spacing of 20 ms; a report of 300 is recorded as 270.
    const uint16_t field = header.mNewPortNum;
    if (field & 1) {
        RecordNewMeasurement(static_cast<uint32_t>(std::floor(0.9 * ((field >> 6) & 0x3FF))));
        return;
    }
    const int32_t number = (field >> 1) & 0x1F;
    const double spacing = ((field >> 6) & 0x3FF) * 0.001;
    GM_PACING_LOG(
        mOwner, LEVEL_DETAIL,
        "RecvNewBandwidthPkt probe out_seq_num %d, mProbeInfo.mCurrProbeSeqNum %d, delta time %4.2fs, data_size "
        "%u\n",
        number, mCurrProbeSeqNum, spacing, static_cast<uint32_t>(length));
    // A pair is measured only if it is met from its even packet. With 2 expected, an arriving 4
    // sets the expectation to 4, then 5 sets it to 6, and the pair 6 and 7 is measured.
    if (number != mCurrProbeSeqNum) {
        // Back in step at the next pair's first packet.
        mCurrProbeSeqNum = ((number + 1) & ~1) % cRTTInfo::NUM_PROBE_NUMBERS;
        GM_PACING_LOG(mOwner, LEVEL_DETAIL, "\tout of seq num. mCurrProbeSeqNum %u\n",
                      static_cast<uint32_t>(mCurrProbeSeqNum));
        return;
    }
    const double now = PacingNow();
    if ((number & 1) == 0) {
        mFirstPacketSize = length;
        mFirstPacketTime = now;
        mCurrProbeSeqNum = (mCurrProbeSeqNum + 1) % cRTTInfo::NUM_PROBE_NUMBERS;
        return;
    }
    // Without a first packet there is nothing to compare, and its size is the divisor below.
    if (mFirstPacketSize <= 0) return;
    const double gap = now - mFirstPacketTime;
    const double sizeDiff = std::fabs(static_cast<double>(mFirstPacketSize - length)) / mFirstPacketSize;
    GM_PACING_LOG(mOwner, LEVEL_DETAIL, "\tdelta time %8.3fs, time_diff %8.3fs, size_diff %4.3f\n", spacing, gap,
                  sizeDiff);
    // The delay the path added between the two packets, or the whole gap if they arrived no
    // further apart than they were sent. Two 1264-byte packets sent 20 ms apart and received 50 ms
    // apart give 30 ms, and 10112 bits over that is about 329 kbit/s.
    const double spread = spacing >= gap ? gap : gap - spacing;
    if (spread > 0.016 && sizeDiff < 0.05) {
        const double bandwidth = (mFirstPacketSize + length) * 4.0 / spread;
        GM_PACING_LOG(mOwner, LEVEL_DETAIL,
                      "\trecv probe average_size %8.3fbits, time_diff %8.3fs, bandwidth %8.3fkbps\n",
                      (mFirstPacketSize + length) * 4.0, spread, bandwidth / 1024.0);
        AddMeasurement(static_cast<float>(bandwidth));
    }
}

void cBandWidthInfo::RecordNewMeasurement(uint32_t kbps) {
    const float measured = static_cast<float>(kbps);
    // The first report only seeds the average and is not passed on, so the target does not move
    // yet.
    if (mFirstMeasurement) {
        mFirstMeasurement = false;
        mSmoothedBandwidth = std::min(measured, MAXIMUM_TARGET);
        return;
    }
    GM_PACING_LOG(mOwner, LEVEL_DECISION, "RecordNewMeasurement new_bandwidth %ukbps, mSmoothedBandwidth %6.3fbps\n",
                  kbps, mSmoothedBandwidth);
    // A new report has one eighth of the weight: 240 against a smoothed 400 gives 380.
    mSmoothedBandwidth = std::min(MAXIMUM_TARGET, 0.125f * measured + 0.875f * mSmoothedBandwidth);
    GM_PACING_LOG(mOwner, LEVEL_DECISION, "\tmTarget %4.2fkbps, mSmoothedBandwidth %4.2fkbps\n", mTarget,
                  mSmoothedBandwidth);
    if (mReceiver != nullptr) {
        mReceiver->ReportBandwidthMeasurement(mOwner, mSmoothedBandwidth);
        return;
    }
    // Alone, an endpoint is a layer of one.
    cJointBandwidth alone;
    // With a count of one the smoothed value is not divided; less its margin, it comes back to the
    // owner's record through HandleBandwidthChanged. This path also honours the configured send
    // limit.
    cEndPoint2* endpoints[1] = {mOwner};
    if (mOwner != nullptr)
        alone.Report(0, mSmoothedBandwidth, endpoints, 1);
    else
        HandleBandwidthChanged(START_MINIMUM, mSmoothedBandwidth - cJointBandwidth::Margin(mSmoothedBandwidth));
}

void cBandWidthInfo::HandleBandwidthChanged(float minimum, float reported) {
    // Refuses zero, negative and NaN figures; the old target and ramp then stay in force.
    if (!(minimum > 0.0f) || !(reported > 0.0f)) return;
    mMinimumTarget = minimum;
    mReportedBandwidth = reported;
    GM_PACING_LOG(mOwner, LEVEL_DECISION, "HandleBandwidthChanged mReportedBandwidth %4.2fkbps\n", reported);
    const float target = mTarget;
    if (target > reported) {
        // The target drops below the reported figure, waits, then climbs back to it. From 200 with
        // 160 reported, e is 0.2: the target becomes 128, the wait is about 249 ms and the step
        // about 4.82 per frame.
        const float e = (target - reported) / target;
        mDelayTime = 100.0f * std::pow(1.0f + e, 5.0f);
        mDelta = (target - reported) / (mDelayTime / 30.0f);
        SetTarget(std::min(MAXIMUM_TARGET, std::max(minimum, (1.0f - e) * reported)));
        GM_PACING_LOG(mOwner, LEVEL_DECISION, "\tdec rate, new mTarget %6.3fkbps, mDelayTime %6.3fs mDelta %6.3fkbps\n",
                      mTarget, mDelayTime * 0.001f, mDelta);
    } else if (target < reported) {
        mDelayTime = 0.0f;
        // The further the target has to rise, the gentler the step. From 100 to 200, f is 4 and
        // the step 7.5; with the extended heartbeat f is 32 and the step is raised to its floor of
        // 1.
        const float f = std::pow(1.0f + (reported - target) / target, mExtendedHeartbeat ? 5.0f : 2.0f);
        mDelta = std::max(1.0f, (reported - target) / (f * 100.0f / 30.0f));
        GM_PACING_LOG(mOwner, LEVEL_DECISION, "\tinc rate, new mTarget %6.3fkbps, mDelta %6.3fkbps\n", mTarget, mDelta);
    }
}

void cBandWidthInfo::RecordCumulativeAck(uint16_t cumulative, int32_t selectiveCount, bool hasReliableData,
                                         bool isProbeRelated, uint16_t nextSend) {
    GM_PACING_LOG(mOwner, LEVEL_DETAIL, "RecordCumulativeAck %s, last ack %u, cack %u, num_sel_acks %u\n",
                  mCongested ? "Congested" : "not congested", mLastCumulative, cumulative,
                  static_cast<uint32_t>(selectiveCount));
    // The cast wraps the sum to 16 bits: after 65535 the next number is 0, where plain int
    // arithmetic would compare with 65536.
    const bool allAcknowledged = nextSend == static_cast<uint16_t>(cumulative + 1);
    // Acknowledgements that repeat for a harmless reason: nothing is outstanding, or the datagram
    // came for its data or a probe. They must not count towards a cut.
    const bool falsePositive = allAcknowledged || hasReliableData || isProbeRelated;
    if (falsePositive)
        GM_PACING_LOG(mOwner, LEVEL_DETAIL, "\tis_false_positive %s, %s, %s\n",
                      allAcknowledged ? "is_prev_seq_num" : "", hasReliableData ? "has_reliable_data" : "",
                      isProbeRelated ? "is_rtt_bandwidth_related" : "");
    // A repeated cumulative number with new selective acknowledgements clears the repeats but adds
    // nothing to the in-order count.
    if (cumulative != mLastCumulative || selectiveCount > 0 || falsePositive) {
        if (cumulative > mLastCumulative || falsePositive) {
            GM_PACING_LOG(mOwner, LEVEL_DETAIL, "\tmNumInOrderRepeats %d\n", mInOrder);
            static const int32_t THRESHOLDS[3] = {6, 8, 12};
            // The count is tested before it is raised, so at level 0 the eighth in-order
            // acknowledgement after a cut ends the congestion. Each escape raises the level, up to
            // the last threshold, so congestion that soon returns takes longer to leave.
            if (mCongested && mInOrder > THRESHOLDS[mEscapeLevel]) {
                const float before = mTarget;
                SetTarget(std::max(mMinimumTarget, std::min(mTargetBeforeCut, 1.005f * mTarget)));
                mEscapeLevel = std::min(mEscapeLevel + 1, 2);
                mCongested = false;
                mInOrder = 0;
                GM_PACING_LOG(mOwner, LEVEL_DECISION, "\tNot congested target b4 %6.3fkbps, new target %6.3fkbps \n",
                              before, mTarget);
            }
            ++mInOrder;
        }
        mRepeats = 0;
    } else {
        GM_PACING_LOG(mOwner, LEVEL_DETAIL, "\tmNumRepeats %d\n", mRepeats);
        // Also tested before the increment: in a run counted from zero, the cut comes with repeat
        // number REPEATS_BEFORE_CUT + 2.
        if (mRepeats > REPEATS_BEFORE_CUT) {
            mTargetBeforeCut = mTarget;
            // A cut takes a quarter of what lies above the minimum: 200 over a minimum of 40
            // becomes 160. Further cuts approach the minimum without going below it, and each one
            // also lowers the target that an escape may return to.
            SetTarget(mTarget > mMinimumTarget ? mMinimumTarget + 0.75f * (mTarget - mMinimumTarget) : mMinimumTarget);
            mCongested = true;
            mEscapeClock = 0.0f;
            mRepeats = 0;
            GM_PACING_LOG(mOwner, LEVEL_DECISION, "\tCongested target b4 %6.3fkbps, new target %6.3fkbps\n",
                          mTargetBeforeCut, mTarget);
        }
        ++mRepeats;
        mInOrder = 0;
    }
    mLastCumulative = cumulative;
}
