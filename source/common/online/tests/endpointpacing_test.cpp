// What an endpoint learns of its path and how it paces itself: round-trip estimates from small probes,
// the sent-rate estimator, the target's moves after a report, the congestion cut and its recovery, the
// bandwidth probe pairs on both sides, and the layer's joint bandwidth under its settings.
#include "source/common/online/on_resources/endpointpacing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>

#include "library/systemlib/common/debug.h"
#include "source/common/core/config.h"
#include "source/common/online/on_resources/endpoint2.h"
#include "source/common/online/on_resources/reliablelayerpacket.h"
#include "source/common/online/tests/onlinetestsupport.h"

namespace {

using tHeader = tReliableLayerHeader;

// The test clock with a millisecond count of its own.
class cClock {
public:
    cClock() { mClock.SetMilliseconds(mNow); }
    void Advance(double milliseconds) {
        mNow += static_cast<int64_t>(milliseconds);
        mClock.SetMilliseconds(mNow);
    }

private:
    onlinetest::cTestClock mClock;
    int64_t mNow = 500000;
};

// Starts a probe on a fresh header and answers it after the round trip, the peer holding it for holdMs.
bool ProbeRoundTrip(cRTTInfo& info, cClock& clock, double roundTripMs, int32_t holdMs = 0) {
    info.AdvanceProbeClock(1.01f);
    tHeader start = tHeader::MakeAck(1, 1);
    info.TrySendRTTData(&start, false);
    EXPECT_TRUE(start.mFlags & tHeader::FLAG_RTT);
    clock.Advance(roundTripMs + holdMs);
    return info.TryCalculate((start.mNewPortNum >> 1) & 0x1F, holdMs);
}

// The settings the joint bandwidth reads, put back after each case.
class cSettings {
public:
    cSettings() : mSaved(gConfig), mFinal(gFinal) {}
    ~cSettings() {
        gConfig.online_send_rate_limit_kbps = mSaved.online_send_rate_limit_kbps;
        gConfig.online_bandwidth_fudge_ratio = mSaved.online_bandwidth_fudge_ratio;
        gConfig.online_bandwidth_throttling = mSaved.online_bandwidth_throttling;
        gConfig.online_start_with_max_sent_rate = mSaved.online_start_with_max_sent_rate;
        gFinal = mFinal;
    }

private:
    tConfig mSaved;
    uint8_t mFinal;
};

// A bandwidth record of its own, restarted as an endpoint's Init restarts it.
struct cFresh : cBandWidthInfo {
    cFresh() { Restart(); }
};

}  // namespace

// ---- Round trip ----

TEST(RoundTrip, EstimatesFollowTheLatestProbeOnlyAndTheTimeOutKeepsItsFloorAndCeiling) {
    cClock clock;
    {
        // The first sample of 50 ms: mRTT 50, variation 25, time-out 3 × 50 = 150 ms.
        cRTTInfo info;
        info.Restart(100.0f, 1000.0f);
        EXPECT_FLOAT_EQ(info.GetRetransmitTimeout(), 0.1f) << "the minimum before any sample";
        ASSERT_TRUE(ProbeRoundTrip(info, clock, 50.0));
        EXPECT_NEAR(info.GetSmoothedRTT(), 0.050f, 1e-4f);
        EXPECT_NEAR(info.GetRTTVariation(), 0.025f, 1e-4f);
        EXPECT_NEAR(info.GetRetransmitTimeout(), 0.150f, 1e-4f);
        // A steady 50 ms drives the variation out and the time-out down to the 100 ms floor.
        for (int32_t n = 0; n < 40; ++n) ASSERT_TRUE(ProbeRoundTrip(info, clock, 50.0));
        EXPECT_NEAR(info.GetSmoothedRTT(), 0.050f, 1e-4f);
        EXPECT_FLOAT_EQ(info.GetRetransmitTimeout(), 0.1f);
        // The holding time of the peer is taken off the sample.
        ASSERT_TRUE(ProbeRoundTrip(info, clock, 50.0, 400));
        EXPECT_NEAR(info.GetSmoothedRTT(), 0.050f, 1e-4f);
    }
    {
        // Only the answer to the latest probe counts.
        cRTTInfo info;
        info.Restart(100.0f, 1000.0f);
        info.AdvanceProbeClock(1.01f);
        tHeader first = tHeader::MakeAck(1, 1);
        info.TrySendRTTData(&first, false);
        info.AdvanceProbeClock(1.01f);
        tHeader second = tHeader::MakeAck(1, 1);
        info.TrySendRTTData(&second, false);
        EXPECT_EQ((first.mNewPortNum >> 1) & 0x1F, 0);
        EXPECT_EQ((second.mNewPortNum >> 1) & 0x1F, 1);
        clock.Advance(60.0);
        EXPECT_FALSE(info.TryCalculate(0, 0)) << "the older probe";
        EXPECT_FALSE(info.HasSample());
        EXPECT_TRUE(info.TryCalculate(1, 0));
    }
    {
        // A sample of 3.6 s is rejected; long samples never take the time-out past 4 s.
        cRTTInfo info;
        info.Restart(100.0f, 1000.0f);
        EXPECT_FALSE(ProbeRoundTrip(info, clock, 3600.0));
        EXPECT_FALSE(info.HasSample());
        ASSERT_TRUE(ProbeRoundTrip(info, clock, 3400.0));
        EXPECT_FLOAT_EQ(info.GetRetransmitTimeout(), 4.0f) << "3 × 3.4 s is held at the ceiling";
        for (int32_t n = 0; n < 5; ++n) ASSERT_TRUE(ProbeRoundTrip(info, clock, n % 2 ? 3400.0 : 10.0));
        EXPECT_LE(info.GetRetransmitTimeout(), 4.0f);
    }
    {
        // A minimum above 100 ms is the floor; none comes before the interval, nor on RBD or BWM.
        cRTTInfo info;
        info.Restart(250.0f, 1000.0f);
        ASSERT_TRUE(ProbeRoundTrip(info, clock, 20.0));
        EXPECT_FLOAT_EQ(info.GetRetransmitTimeout(), 0.25f);
        tHeader early = tHeader::MakeAck(1, 1);
        info.AdvanceProbeClock(0.5f);
        info.TrySendRTTData(&early, false);
        EXPECT_FALSE(early.mFlags & tHeader::FLAG_RTT);
        info.AdvanceProbeClock(0.6f);
        tHeader rebind = tHeader::MakeAck(1, 1);
        rebind.mFlags |= tHeader::FLAG_RBD;
        rebind.mNewPortNum = 2001;
        info.TrySendRTTData(&rebind, false);
        EXPECT_EQ(rebind.mNewPortNum, 2001);
        tHeader probeDue = tHeader::MakeAck(1, 1);
        info.TrySendRTTData(&probeDue, true);
        EXPECT_FALSE(probeDue.mFlags & tHeader::FLAG_RTT) << "not while a bandwidth probe is due";
    }
    {
        // The peer's probe is answered once, with the time it was held.
        cRTTInfo info;
        info.Restart(100.0f, 1000.0f);
        info.NoteProbeStart(7);
        clock.Advance(30.0);
        tHeader answer = tHeader::MakeAck(1, 1);
        info.TrySendRTTData(&answer, false);
        int32_t number = 0, held = 0;
        answer.GetRTTAnswer(&number, &held);
        EXPECT_TRUE((answer.mFlags & tHeader::FLAG_RTT) && (answer.mNewPortNum & 1));
        EXPECT_EQ(number, 7);
        EXPECT_EQ(held, 30);
        tHeader next = tHeader::MakeAck(1, 1);
        info.TrySendRTTData(&next, false);
        EXPECT_FALSE(next.mFlags & tHeader::FLAG_RTT);
    }
}

// ---- Sent rate ----

TEST(SentRate, TheAverageOverNoTimeIsZeroThenTheWeightedSamplesTakeOverAfterTenSeconds) {
    tSentRate rate;
    EXPECT_FLOAT_EQ(rate.GetRate(), 0.0f);
    EXPECT_FLOAT_EQ(rate.PredictRate(1264), 0.0f) << "no time counted yet: not infinite";
    // 1280 bytes each 0.1 s is 100 kbit/s.
    rate.CountSent(1280);
    rate.Update(0.1f);
    EXPECT_NEAR(rate.GetRate(), 100.0f, 1e-3f);
    EXPECT_NEAR(rate.PredictRate(1280), 200.0f, 1e-3f);
    for (int32_t n = 1; n < 200; ++n) {
        rate.CountSent(1280);
        rate.Update(0.1f);
    }
    // Twenty seconds of a constant rate: thirty samples whose weights sum to one.
    EXPECT_EQ(rate.GetSampleCount(), tSentRate::NUM_SAMPLES);
    EXPECT_NEAR(rate.GetRate(), 100.0f, 0.01f);
    // A provisional sample of 1280 bytes over 0.05 s (200 kbit/s), smoothed with the last: 145, at 30/465.
    rate.Update(0.05f);
    const float predicted = (30.0f * 145.0f + 100.0f * (435.0f)) / 465.0f;
    EXPECT_NEAR(rate.PredictRate(1280), predicted, 0.01f);
    // Silence: the estimate falls.
    for (int32_t n = 0; n < 30; ++n) rate.Update(0.1f);
    EXPECT_LT(rate.GetRate(), 1.0f);
}

// ---- The target ----

TEST(BandwidthTarget, AReportBelowTheTargetDropsItAtOnceAndTheRampClimbsBackToTheReportAfterTheDelay) {
    cFresh info;
    ASSERT_FLOAT_EQ(info.GetTarget(), 80.0f);
    info.HandleBandwidthChanged(40.0f, 60.0f);
    // e = 0.25: delay 100 × 1.25^5, target max(40, 0.75 × 60), delta 20 / (delay / 30).
    EXPECT_NEAR(info.GetDelayTime(), 305.18f, 0.01f);
    EXPECT_FLOAT_EQ(info.GetTarget(), 45.0f);
    EXPECT_NEAR(info.GetDelta(), 1.966f, 0.001f);
    EXPECT_NEAR(info.GetVoiceLimit(), 13.5f, 1e-4f) << "0.3 of the target";
    int32_t frames = 0;
    while (info.GetTarget() == 45.0f && frames < 100) {
        info.UpdateFrame(0.016f);
        ++frames;
    }
    EXPECT_EQ(frames, 20) << "the target waits out the 305 ms delay";
    EXPECT_NEAR(info.GetTarget(), 45.0f + 1.966f, 0.001f);
    for (int32_t n = 0; n < 20; ++n) info.UpdateFrame(0.016f);
    EXPECT_FLOAT_EQ(info.GetTarget(), 60.0f) << "and stops at the report";
    EXPECT_FLOAT_EQ(info.GetDelta(), 0.0f);

    // Above the target: no delay, the target stays this frame, then climbs; slower with the extended
    // heartbeat.
    const struct {
        bool mExtended;
        float mDelta;
    } rises[] = {{false, 20.0f / (1.5625f * 100.0f / 30.0f)}, {true, 20.0f / (3.0517578f * 100.0f / 30.0f)}};
    for (const auto& rise : rises) {
        cFresh up;
        up.NoteHeartbeatTime(rise.mExtended);
        up.HandleBandwidthChanged(40.0f, 100.0f);
        EXPECT_FLOAT_EQ(up.GetTarget(), 80.0f);
        EXPECT_NEAR(up.GetDelta(), rise.mDelta, 1e-3f) << rise.mExtended;
        up.UpdateFrame(0.016f);
        EXPECT_NEAR(up.GetTarget(), 80.0f + rise.mDelta, 1e-3f);
    }
    // A report that is not above 0 is ignored; a small rise still moves by at least 1 a frame.
    cFresh small;
    small.HandleBandwidthChanged(40.0f, 0.0f);
    small.HandleBandwidthChanged(0.0f, 90.0f);
    EXPECT_FLOAT_EQ(small.GetReportedBandwidth(), 0.0f);
    small.HandleBandwidthChanged(40.0f, 81.0f);
    EXPECT_FLOAT_EQ(small.GetDelta(), 1.0f);
}

TEST(BandwidthTarget, TheSeventhRepeatedCumulativeChangesNothingTheEighthCutsAndInOrderAcksRecover) {
    // This side's next number is 20 and the peer has acknowledged 10: data is outstanding.
    constexpr uint16_t NEXT = 20;
    cFresh info;
    info.RecordCumulativeAck(10, 0, false, false, NEXT);
    for (int32_t n = 1; n <= 7; ++n) {
        info.RecordCumulativeAck(10, 0, false, false, NEXT);
        ASSERT_FALSE(info.IsCongested()) << n;
        ASSERT_FLOAT_EQ(info.GetTarget(), 80.0f) << n;
    }
    info.RecordCumulativeAck(10, 0, false, false, NEXT);
    EXPECT_TRUE(info.IsCongested());
    EXPECT_FLOAT_EQ(info.GetTarget(), 70.0f) << "a quarter of the way from 80 to the minimum 40";
    EXPECT_FLOAT_EQ(info.GetTargetBeforeCut(), 80.0f);
    // While congested the target does not ramp and the probes come 1.5 times further apart.
    info.HandleBandwidthChanged(40.0f, 200.0f);
    info.UpdateFrame(0.016f);
    EXPECT_FLOAT_EQ(info.GetTarget(), 70.0f);
    // In-order cumulatives: the seventh past the threshold 6 recovers, 0.5 % up, bounded by the old target.
    uint16_t cumulative = 10;
    for (int32_t n = 0; n < 7; ++n) info.RecordCumulativeAck(++cumulative, 0, false, false, NEXT);
    EXPECT_TRUE(info.IsCongested());
    info.RecordCumulativeAck(++cumulative, 0, false, false, NEXT);
    EXPECT_FALSE(info.IsCongested());
    EXPECT_NEAR(info.GetTarget(), 70.35f, 1e-3f);
    EXPECT_EQ(info.GetEscapeLevel(), 1) << "the next escape needs 8";

    // Repeats that are false positives never cut: everything acknowledged, reliable data, probe data,
    // or selective acknowledgements that show progress.
    const struct {
        const char* mName;
        uint16_t mNext;
        int32_t mSelective;
        bool mReliable;
        bool mProbe;
    } quiet[] = {
        {"all acknowledged", 11, 0, false, false},
        {"with reliable data", NEXT, 0, true, false},
        {"with round-trip or bandwidth data", NEXT, 0, false, true},
        {"with selective acknowledgements", NEXT, 2, false, false},
    };
    for (const auto& one : quiet) {
        cFresh calm;
        for (int32_t n = 0; n < 20; ++n)
            calm.RecordCumulativeAck(10, one.mSelective, one.mReliable, one.mProbe, one.mNext);
        EXPECT_FALSE(calm.IsCongested()) << one.mName;
        EXPECT_FLOAT_EQ(calm.GetTarget(), 80.0f) << one.mName;
    }
    // The cut never goes below the minimum.
    cFresh low;
    low.HandleBandwidthChanged(40.0f, 30.0f);
    ASSERT_FLOAT_EQ(low.GetTarget(), 40.0f);
    for (int32_t n = 0; n < 9; ++n) low.RecordCumulativeAck(10, 0, false, false, NEXT);
    EXPECT_TRUE(low.IsCongested());
    EXPECT_FLOAT_EQ(low.GetTarget(), 40.0f);
}

// ---- Probe pairs ----

TEST(BandwidthProbes, TheReceiverMeasuresEveryOtherPairAndTheSenderDropsAPairSpreadOverASecond) {
    cClock clock;
    {
        // Pairs (0, 1), (2, 3), (4, 5) of full datagrams 40 ms apart: (0, 1) and (4, 5) are measured.
        cFresh receiver;
        const int32_t expectedAfter[6] = {1, 1, 2, 4, 5, 5};
        for (int32_t number = 0; number < 6; ++number) {
            tHeader probe = tHeader::MakeAck(1, 1);
            // The sender's spacing is longer than the arrivals': the gap is the arrivals' 40 ms.
            probe.SetBandwidthProbe(number, number % 2 ? 45 : 0);
            clock.Advance(number % 2 ? 40.0 : 500.0);
            receiver.RecvNewBandwidthPkt(probe, cEndPoint2::MAX_DATAGRAM);
            EXPECT_EQ(receiver.GetExpectedProbe(), expectedAfter[number]) << number;
        }
        EXPECT_EQ(receiver.GetMeasurementsTaken(), 2);
        // 1264 × 8 bits over 40 ms, scaled by 0.85.
        EXPECT_NEAR(receiver.GetMeasurementAverage(), 0.85f * 1264.0f * 8.0f / 0.040f, 1.0f);
        EXPECT_FALSE(receiver.HasNewMeasurement()) << "a report waits for more than three";
    }
    {
        // Pairs too close (16 ms or less: here 15), or of sizes 5 % apart or more, measure nothing.
        cFresh receiver;
        const struct {
            double mGapMs;
            int32_t mSecondSize;
        } pairs[] = {{15.0, cEndPoint2::MAX_DATAGRAM}, {40.0, 1180}};
        int32_t number = 0;
        for (const auto& pair : pairs) {
            tHeader first = tHeader::MakeAck(1, 1);
            first.SetBandwidthProbe(number, 0);
            receiver.RecvNewBandwidthPkt(first, cEndPoint2::MAX_DATAGRAM);
            clock.Advance(pair.mGapMs);
            tHeader second = tHeader::MakeAck(1, 1);
            second.SetBandwidthProbe(number + 1, 0);
            receiver.RecvNewBandwidthPkt(second, pair.mSecondSize);
            number += 4;
            // Resynchronise to the next pair, as a sender's skipped pair does.
            tHeader skip = tHeader::MakeAck(1, 1);
            skip.SetBandwidthProbe(number - 1, 0);
            receiver.RecvNewBandwidthPkt(skip, cEndPoint2::MAX_DATAGRAM);
        }
        EXPECT_EQ(receiver.GetMeasurementsTaken(), 0);
    }
    {
        // The sender: due after 3.5 s; the first datagram is padded to the full size and numbered 0, the
        // next one 1 with the spacing; a next one 1 s late ends the pair unmeasured.
        cFresh sender;
        uint8_t datagram[cEndPoint2::MAX_DATAGRAM];
        uint8_t* const end = datagram + sizeof(datagram);
        uint8_t* cursor = datagram + 100;
        tHeader header = tHeader::MakeAck(1, 1);
        EXPECT_FALSE(sender.TrySendBandwidthData(&header, end, &cursor));
        EXPECT_FALSE(header.mFlags & tHeader::FLAG_BWM) << "not due yet";
        sender.UpdateFrame(3.5f);
        ASSERT_TRUE(sender.IsProbeDue());
        ASSERT_TRUE(sender.TrySendBandwidthData(&header, end, &cursor));
        EXPECT_EQ(cursor, end) << "padded to the full datagram";
        EXPECT_EQ(header.mNewPortNum, 0 << 1);
        clock.Advance(25.0);
        tHeader second = tHeader::MakeAck(1, 1);
        cursor = datagram + 14;
        ASSERT_TRUE(sender.TrySendBandwidthData(&second, end, &cursor));
        EXPECT_EQ(second.mNewPortNum, (25 << 6) | (1 << 1));
        EXPECT_FALSE(sender.IsProbeDue()) << "the pair restarts the clock";
        sender.UpdateFrame(3.5f);
        tHeader third = tHeader::MakeAck(1, 1);
        cursor = datagram + 14;
        ASSERT_TRUE(sender.TrySendBandwidthData(&third, end, &cursor));
        EXPECT_EQ(third.mNewPortNum, 2 << 1);
        clock.Advance(1000.0);
        tHeader late = tHeader::MakeAck(1, 1);
        cursor = datagram + 14;
        EXPECT_FALSE(sender.TrySendBandwidthData(&late, end, &cursor));
        EXPECT_FALSE(late.mFlags & tHeader::FLAG_BWM);
        EXPECT_EQ(cursor, datagram + 14) << "nothing padded";
        EXPECT_TRUE(sender.IsProbeDue()) << "a new pair starts with the next datagram";
        tHeader again = tHeader::MakeAck(1, 1);
        ASSERT_TRUE(sender.TrySendBandwidthData(&again, end, &cursor));
        EXPECT_EQ(again.mNewPortNum, 4 << 1);
        // A header with round-trip data or a rebind is not used.
        cFresh busy;
        busy.UpdateFrame(3.5f);
        tHeader rtt = tHeader::MakeAck(1, 1);
        rtt.SetRTTStart(3);
        cursor = datagram + 14;
        EXPECT_FALSE(busy.TrySendBandwidthData(&rtt, end, &cursor));
        EXPECT_EQ(rtt.mNewPortNum, 3 << 1);
    }
}

TEST(BandwidthProbes, FourMeasurementsMakeAReportWhichThePeerSmoothsIntoItsTarget) {
    cClock clock;
    cFresh receiver;
    int32_t number = 0;
    // Four measured pairs, each followed by the skipped one, 100 ms apart within: 1264 × 8 / 0.1 s.
    for (int32_t pair = 0; pair < 4; ++pair) {
        for (int32_t n = 0; n < 4; ++n, ++number) {
            tHeader probe = tHeader::MakeAck(1, 1);
            probe.SetBandwidthProbe(number % 32, 0);
            clock.Advance(n % 2 ? 100.0 : 500.0);
            receiver.RecvNewBandwidthPkt(probe, cEndPoint2::MAX_DATAGRAM);
        }
    }
    ASSERT_EQ(receiver.GetMeasurementsTaken(), 4);
    ASSERT_TRUE(receiver.HasNewMeasurement());
    uint8_t datagram[cEndPoint2::MAX_DATAGRAM];
    uint8_t* cursor = datagram + 14;
    tHeader report = tHeader::MakeAck(1, 1);
    EXPECT_FALSE(receiver.TrySendBandwidthData(&report, datagram + sizeof(datagram), &cursor));
    const int32_t kbps = static_cast<int32_t>(0.85f * 1264.0f * 8.0f / 0.1f / 1024.0f);
    EXPECT_EQ(report.mNewPortNum, (kbps << 6) | 1);
    EXPECT_FALSE(receiver.HasNewMeasurement()) << "sent once";

    // The peer: the first report sets the smoothed value, later ones smooth it by an eighth and, alone
    // in no layer, hand it on less the fifth margin.
    cSettings settings;
    gConfig.online_bandwidth_throttling = 0;
    cFresh sender;
    sender.RecvNewBandwidthPkt(report, 20);
    EXPECT_FLOAT_EQ(sender.GetSmoothedBandwidth(), std::floor(0.9f * kbps));
    EXPECT_FLOAT_EQ(sender.GetReportedBandwidth(), 0.0f);
    tHeader lower = tHeader::MakeAck(1, 1);
    lower.SetBandwidthReport(0, 20);
    sender.RecvNewBandwidthPkt(lower, 20);
    const float smoothed = 0.125f * 18.0f + 0.875f * std::floor(0.9f * kbps);
    EXPECT_NEAR(sender.GetSmoothedBandwidth(), smoothed, 1e-3f);
    EXPECT_NEAR(sender.GetReportedBandwidth(), 0.8f * smoothed, 1e-3f);
}

// ---- The layer's joint bandwidth ----

TEST(JointBandwidth, TheLowestReportSharedOutLessTheMarginReachesEveryEndpoint) {
    cSettings settings;
    const struct {
        const char* mName;
        float mLimit;
        uint8_t mThrottling;
        float mFudge;
        uint8_t mSilenced;
        float mReported;
    } cases[] = {
        // Lowest 90 over 3 endpoints: 30.
        {"throttling off: a fifth", 0.0f, 0, 10.0f, 0, 24.0f},
        {"throttling on: the fudge ratio", 0.0f, 1, 10.0f, 0, 27.0f},
        {"silenced: a fifth", 0.0f, 1, 10.0f, 1, 24.0f},
        {"the send-rate limit replaces the joint value", 50.0f, 1, 10.0f, 0, 45.0f},
    };
    for (const auto& one : cases) {
        gConfig.online_send_rate_limit_kbps = one.mLimit;
        gConfig.online_bandwidth_throttling = one.mThrottling;
        gConfig.online_bandwidth_fudge_ratio = one.mFudge;
        gFinal = one.mSilenced;
        cEndPoint2 endpoints[3];
        cEndPoint2* attached[3] = {&endpoints[0], &endpoints[1], &endpoints[2]};
        cEndPoint2::tAllocInfo alloc;
        for (cEndPoint2& endpoint : endpoints) endpoint.Allocate(alloc);
        cJointBandwidth joint;
        joint.Report(0, 150.0f, attached, 3);
        joint.Report(2, 90.0f, attached, 3);
        EXPECT_FLOAT_EQ(joint.GetStored(1), cJointBandwidth::NONE) << one.mName;
        for (cEndPoint2& endpoint : endpoints) {
            EXPECT_NEAR(endpoint.GetBandWidthInfo()->GetReportedBandwidth(), one.mReported, 1e-3f) << one.mName;
            EXPECT_NEAR(endpoint.GetBandWidthInfo()->GetMinimumTarget(), 40.0f / 3.0f, 1e-4f) << one.mName;
        }
        gFinal = 0;
    }
    // "online_start_with_max_sent_rate": target and smoothed value at 1024, the voice limit at 307.2.
    gConfig.online_start_with_max_sent_rate = 1;
    cFresh fast;
    EXPECT_FLOAT_EQ(fast.GetTarget(), 1024.0f);
    EXPECT_FLOAT_EQ(fast.GetSmoothedBandwidth(), 1024.0f);
    EXPECT_NEAR(fast.GetVoiceLimit(), 307.2f, 1e-3f);
}
