// The socket base: its statistics window, the simulated send, and the network simulation's decisions.
#include "source/common/online/on_resources/socket.h"

#include <algorithm>
#include <cmath>

#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/timer.h"

namespace {
constexpr int32_t SIMULATION_STREAM = 3;
// The first decisions of a direction draw nothing: with a positive target they drop.
constexpr uint32_t UNDRAWN_DECISIONS = 10;

// A draw in [0, 1): a rate of 1 then loses every time, where a draw of exactly 1 would have kept one.
float UniformDraw() {
    // The divisor is one more than the largest value, added as a double so that it cannot overflow
    // an integer. The quotient therefore stays below 1.
    const double draw =
        static_cast<double>(Rand(SIMULATION_STREAM)) / (static_cast<double>(RandMax(SIMULATION_STREAM)) + 1.0);
    // Rounding to float may carry the largest draws up to 1.
    return std::min(static_cast<float>(draw), std::nextafter(1.0f, 0.0f));
}
}  // namespace

// Null for a type outside the table, so a caller must check before printing the name.
const char* GetSocketTypeName(int32_t type) {
    static const char* const names[NUM_SOCKET_TYPES] = {"stream",          "dgram",          "vdp",
                                                        "insecure stream", "insecure dgram", "mock"};
    return type >= 0 && type < NUM_SOCKET_TYPES ? names[type] : nullptr;
}

// ---- Network simulation ----

void tNetSimInfo::Init(const tNetSimRecord& record, const cSocket* owner) {
    // Only the settings are taken over. The decision counts and a loss run in progress stay as
    // they are.
    mMode = record.mMode;
    mLatency = record.mLatency;
    mTargetLossRate = record.mTargetLossRate;
    mLongestBurst = record.mLongestBurst;
    mOwner = owner;
    mInitialised = true;
}

// Each direction passes its own counters, so sends and receives have separate undrawn starts and
// separate loss runs. Every call counts as a decision, so ask once per datagram.
bool tNetSimInfo::CanSend() { return Decide(mSendsKept, mSendDecisions, mNumSendPacketsToLose, true); }

bool tNetSimInfo::CanRecv() { return Decide(mRecvsKept, mRecvDecisions, mNumRecvPacketsToLose, false); }

bool tNetSimInfo::Decide(uint32_t& kept, uint32_t& decisions, int32_t& toLose, bool sending) {
    // Any other mode lets everything through without counting or logging.
    if (mMode != MODE_AVERAGE_LOST && mMode != MODE_BURSTY_LOST) return true;
    const char* const direction = sending ? "CanSend" : "CanRecv";
    const char* const verb = sending ? "can_send" : "can_recv";
    bool keep;
    if (mMode == MODE_AVERAGE_LOST) {
        // The counter is tested before it is raised, so values 0 to 10, the first eleven
        // decisions, use 0 instead of a draw.
        const float draw = decisions <= UNDRAWN_DECISIONS ? 0.0f : UniformDraw();
        keep = draw > mTargetLossRate;
        ++decisions;
        if (keep) ++kept;
        // The count was raised above, so the divisor is at least 1. With a target of 0.25, eleven
        // undrawn drops and then a draw of 0.6 give 1 kept of 12, a logged loss of 0.92.
        const float lost = 1.0f - static_cast<float>(kept) / static_cast<float>(decisions);
        if (mOwner != nullptr)
            mOwner->LogLevel(4, "tNetSimInfo::%s average lost %s %s, actual lost rate %4.2f, target lost rate %4.2f\n",
                             direction, verb, keep ? "true" : "false", lost, mTargetLossRate);
        return keep;
    }
    // A run in progress is used up first, one packet per decision and without a draw.
    if (toLose > 0) {
        --toLose;
        keep = false;
    } else {
        // The packet that starts a run is itself kept; the loss begins with the next one. That
        // also leaves at least one kept packet between two runs.
        keep = true;
        const float draw = decisions <= UNDRAWN_DECISIONS ? 0.0f : UniformDraw();
        if (draw < mTargetLossRate) {
            // A run needs a length to draw from: a record without one is a caller's fault, taken as 1.
            dbAssert(mLongestBurst >= 1);
            const uint32_t longest = mLongestBurst >= 1 ? static_cast<uint32_t>(mLongestBurst) : 1u;
            // The remainder is 0 to longest - 1, so a run is 1 to longest packets. With a longest
            // burst of 3 and a remainder of 1, the next two packets are lost.
            toLose = static_cast<int32_t>(Rand(SIMULATION_STREAM) % longest) + 1;
        }
    }
    ++decisions;
    if (keep) ++kept;
    if (mOwner != nullptr)
        mOwner->LogLevel(4, "tNetSimInfo::%s bursty lost %s %s, mNum%sPacketsToLose %d\n", direction, verb,
                         keep ? "true" : "false", sending ? "Send" : "Recv", toLose);
    return keep;
}

// ---- Socket base ----

cSocket::cSocket(const tSocketCreation& creation)
    : cOnlineResource(creation.mId, creation.mContext), mCreation(creation), mWindowStart(GetSecondsSinceStart()) {
    // Init only stores the pointer to this socket, so passing it during construction calls nothing
    // on it.
    mSimulation.Init(creation.mSimulation, this);
}

cSocket::~cSocket() { mSimulation = tNetSimInfo(); }

// The frame time is ignored; the window is measured on the clock. Rates change only when a window
// closes, and the highest and lowest are taken over whole windows.
void cSocket::Update(float) {
    if (!mStatisticsOn) return;
    const float now = GetSecondsSinceStart();
    const float elapsed = now - mWindowStart;
    if (!(elapsed > mCreation.mWindowSeconds)) return;
    // Guards the division when the configured window is so small, or negative, that hardly any
    // time has passed. For example, 3000 bytes in 1.5 seconds give a rate of 2000.
    if (elapsed > 1e-20f) {
        mSendRate = static_cast<float>(mWindowBytesSent) / elapsed;
        if (mSendRate > mHighestSendRate) mHighestSendRate = mSendRate;
        if (mSendRate < mLowestSendRate) mLowestSendRate = mSendRate;
        mReceiveRate = static_cast<float>(mWindowBytesReceived) / elapsed;
        if (mReceiveRate > mHighestReceiveRate) mHighestReceiveRate = mReceiveRate;
        if (mReceiveRate < mLowestReceiveRate) mLowestReceiveRate = mReceiveRate;
    }
    // The next window starts at this reading, so a late update makes one longer window, divided by
    // its real length.
    mWindowBytesSent = 0;
    mWindowBytesReceived = 0;
    mWindowStart = now;
}

bool cSocket::SendDataTo(const void* data, int32_t length, int32_t* sent, const uint8_t address[4], uint16_t dataPort,
                         uint16_t signallingPort) {
    if (mSimulation.mInitialised && !mSimulation.CanSend()) {
        // Dropped on the way: the sender cannot tell.
        if (sent != nullptr) *sent = length;
        // SendDataToImpl is not reached on this path, so the dropped bytes are counted here and
        // the statistics still show them as sent.
        CountSent(length);
        return true;
    }
    const bool sentOk = SendDataToImpl(data, length, sent, address, dataPort, signallingPort);
    if (!sentOk) LogLevel(0, "SendDataToImpl returns false, please check if it is disconn.\n");
    return sentOk;
}

void cSocket::CountSent(int32_t bytes) {
    // Zero or negative results are ignored; a negative one cast to unsigned would add a huge
    // amount. The total grows even with statistics off, the window only with them on.
    if (bytes <= 0) return;
    mBytesSent += static_cast<uint32_t>(bytes);
    if (mStatisticsOn) mWindowBytesSent += static_cast<uint32_t>(bytes);
}

void cSocket::CountReceived(int32_t bytes) {
    if (bytes <= 0) return;
    mBytesReceived += static_cast<uint32_t>(bytes);
    if (mStatisticsOn) mWindowBytesReceived += static_cast<uint32_t>(bytes);
}
