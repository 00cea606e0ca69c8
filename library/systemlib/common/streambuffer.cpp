// Stream packets, the on-demand ring and the stream table. A stream takes its dispense or refill mutex
// and a packet's mutex one after the other, never one inside the other, so the producer's completions
// (on the audio thread) and the consumer's dispensing cannot deadlock.
#include "library/systemlib/common/streambuffer.h"

#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/memory.h"
#include "library/systemlib/common/timer.h"

// ---- cStreamPacket ----

cStreamPacket::~cStreamPacket() { delete[] mBuffer; }

// mCapacity follows the outcome, not the request: a capacity of 0 or less, or a failed allocation,
// leaves mBuffer null and mCapacity 0 and returns false. Meant to run once per packet, because an
// earlier mBuffer is not released here.
bool cStreamPacket::Allocate(cStreamBuffer* stream, int32_t index, int32_t capacity, int32_t alignment) {
    cMutexLock lock(mMutexPacket);
    mStream = stream;
    mIndex = index;
    mBuffer = capacity > 0 ? new (MAP_MISC, 0, MEM_PERM, static_cast<uint32_t>(alignment)) uint8_t[capacity] : nullptr;
    mCapacity = mBuffer ? capacity : 0;
    return mBuffer != nullptr;
}

// The result is a copy that may be out of date as soon as the mutex is released. Code that tests
// the state and then changes it holds Lock across both steps, as Dispense and OnPacketFilled do.
int32_t cStreamPacket::GetState() { return Locked(mState); }
void cStreamPacket::SetState(int32_t state) { Store(mState, state); }
void cStreamPacket::SetTag(uint32_t tag) { Store(mTag, tag); }
int32_t cStreamPacket::GetFilled() { return Locked(mFilled); }
void cStreamPacket::SetFilled(int32_t filled) { Store(mFilled, filled); }
int32_t cStreamPacket::GetDataStart() { return Locked(mDataStart); }
void cStreamPacket::SetDataStart(int32_t dataStart) {
    cMutexLock lock(mMutexPacket);
    if (dataStart >= 0 && dataStart < mCapacity) mDataStart = dataStart;
}
int32_t cStreamPacket::GetFilePosition() { return Locked(mFilePosition); }
void cStreamPacket::SetFilePosition(int32_t position) { Store(mFilePosition, position); }
void cStreamPacket::SetFileEnd(int32_t end) { Store(mFileEnd, end); }
int32_t cStreamPacket::GetLast() { return Locked(mLast); }
void cStreamPacket::SetLast(int32_t last) { Store(mLast, last); }
// SetDataStart keeps mDataStart below mCapacity, so the pointer lands inside the buffer. The mutex
// covers only the calculation; the memory itself lives until the packet is destroyed.
uint8_t* cStreamPacket::GetData() {
    cMutexLock lock(mMutexPacket);
    return mBuffer ? mBuffer + mDataStart : nullptr;
}
uint32_t cStreamPacket::GetGeneration() { return Locked(mGeneration); }
void cStreamPacket::AdvanceGeneration() {
    cMutexLock lock(mMutexPacket);
    ++mGeneration;
}

// ---- cStreamBuffer ----

cStreamBuffer::~cStreamBuffer() { delete[] mPackets; }

bool cStreamBuffer::Configure(const tStreamConfiguration& configuration) {
    // A non-null mPackets marks a stream that is already configured. Refusing a second call keeps
    // packet pointers that were handed out earlier valid.
    if (mPackets || configuration.mPacketCount <= 0 || configuration.mPacketAlignment <= 0) return false;
    mPackets = new (MAP_MISC, 0, MEM_PERM) cStreamPacket[configuration.mPacketCount];
    if (!mPackets) return false;
    mPacketAlignment = configuration.mPacketAlignment;
    mPacketCount = configuration.mPacketCount;
    // A packet without a buffer stays in the ring with capacity 0. The failure is only logged and
    // the result is still true, so a caller that must know checks GetCapacity on the packets.
    for (int32_t j = 0; j < mPacketCount; ++j)
        if (!mPackets[j].Allocate(this, j, configuration.mPacketSize, configuration.mPacketAlignment))
            dbLog("cStreamBuffer: packet %d of %d bytes could not be allocated\n", j, configuration.mPacketSize);
    return true;
}

int32_t cStreamBuffer::GetState() {
    cMutexLock lock(mMutexBuffer);
    return mState;
}

void cStreamBuffer::SetState(int32_t state) {
    cMutexLock lock(mMutexBuffer);
    mState = state;
}

// Each packet is locked on its own, one after the other, so the count is no snapshot of the whole
// ring: packets already visited can change state before the loop ends.
int32_t cStreamBuffer::CountPacketsInState(int32_t state) {
    int32_t count = 0;
    for (int32_t j = 0; j < mPacketCount; ++j) count += mPackets[j].GetState() == state ? 1 : 0;
    return count;
}

// ---- cStreamOnDemand ----

cStreamOnDemand::cStreamOnDemand() = default;

// Both sides are detached here, while the sinks still exist; the base destructor frees the packets
// afterwards. Otherwise a producer or consumer would keep a pointer to a destroyed sink.
cStreamOnDemand::~cStreamOnDemand() {
    if (mProducer) DetachProducer(mProducer);
    if (mConsumer) DetachConsumer(mConsumer);
}

// A stream has one producer at a time: a second one is refused until the first is detached. The
// sink handed over is a member of this stream, so it lives exactly as long as the stream does.
bool cStreamOnDemand::AttachProducer(cStreamProducer* producer) {
    cMutexLock lock(mMutexBufferStatistics);
    if (mProducer || !producer) return false;
    mProducer = producer;
    producer->SetSink(&mProducerSink);
    return true;
}

// Only the producer that is attached can be detached; null or another producer changes nothing and
// returns false.
bool cStreamOnDemand::DetachProducer(cStreamProducer* producer) {
    cMutexLock lock(mMutexBufferStatistics);
    if (!producer || producer != mProducer) return false;
    producer->ClearSink(&mProducerSink);
    mProducer = nullptr;
    return true;
}

bool cStreamOnDemand::AttachConsumer(cStreamConsumer* consumer) {
    cMutexLock lock(mMutexBufferStatistics);
    if (mConsumer || !consumer) return false;
    mConsumer = consumer;
    consumer->SetSink(&mConsumerSink);
    return true;
}

bool cStreamOnDemand::DetachConsumer(cStreamConsumer* consumer) {
    cMutexLock lock(mMutexBufferStatistics);
    if (!consumer || consumer != mConsumer) return false;
    consumer->ClearSink(&mConsumerSink);
    mConsumer = nullptr;
    return true;
}

// Hands the run of empty packets that starts at the refill index to the producer and returns how
// many it handed over.
int32_t cStreamOnDemand::Refill() {
    cStreamProducer* producer;
    {
        // The pointer is copied so that Fill runs without the statistics mutex. The producer must
        // therefore outlive the call, even if it is detached meanwhile.
        cMutexLock lock(mMutexBufferStatistics);
        producer = mProducer;
    }
    if (!producer || mPacketCount <= 0) return 0;
    bool burst;
    {
        cMutexLock lock(mFlagMutex);
        burst = (mFlags & FLAG_BURST_REFILL) != 0;
    }
    // Burst mode waits until at most one packet is not empty, then refills in one go: a ring of 4
    // needs 3 empty packets.
    if (burst && CountPacketsInState(PACKET_EMPTY) < mPacketCount - 1) return 0;
    int32_t start;
    {
        cMutexLock lock(mMutexPacketIndexRefill);
        // Taken once, because a producer that completes inside Fill moves mRefillIndex through
        // OnPacketFilled while the loop runs.
        start = mRefillIndex;
    }
    int32_t handed = 0;
    for (int32_t k = 0; k < mPacketCount; ++k) {
        cStreamPacket* packet = &mPackets[(start + k) % mPacketCount];
        // Stopping at the first packet in use keeps the data in ring order. With 4 packets, a
        // start of 2 and only packet 0 full, packets 2 and 3 are handed over and the loop ends at
        // 0.
        if (packet->GetState() != PACKET_EMPTY) break;
        {
            cMutexLock lock(mMutexBufferStatistics);
            // Counted before Fill, so a completion that arrives during the call cannot push
            // mPacketsFilledTotal ahead of the requests.
            ++mRefillRequests;
        }
        producer->Fill(packet);
        ++handed;
    }
    return handed;
}

cStreamPacket* cStreamOnDemand::Dispense() {
    // Each call tops up the ring first, so a consumer that keeps dispensing also keeps the
    // producer supplied with work.
    Refill();
    const int32_t state = GetState();
    if (state == STREAM_STATE_BUFFERING) {
        cMutexLock lock(mMutexBufferStatistics);
        // Equal totals mean that no request is outstanding, so buffering ends even if the ring is
        // not completely full. This call still returns null; the first packet comes from a later
        // one.
        if (mPacketsFilledTotal == mRefillRequests) SetState(STREAM_STATE_RUNNING);
        return nullptr;
    }
    if (state != STREAM_STATE_RUNNING && state != STREAM_STATE_DRAINING) return nullptr;
    cStreamPacket* dispensed = nullptr;
    {
        cMutexLock lock(mMutexPacketIndexDispense);
        if (mPacketCount > 0) {
            cStreamPacket* packet = &mPackets[mDispenseIndex];
            packet->Lock();
            // Only the packet at the dispense index is considered. If it is still filling, the
            // result is null even when later packets are full, which preserves stream order.
            // SetState locks the packet's mutex again on this thread, so cMutex has to allow
            // re-entry.
            if (packet->GetStateUnlocked() == PACKET_FULL) {
                packet->SetState(PACKET_DISPENSED);
                mDispenseIndex = (mDispenseIndex + 1) % mPacketCount;
                dispensed = packet;
            }
            packet->Unlock();
        }
    }
    // A dispensed packet is not empty, so a draining stream stops only after the consumer has
    // given back the last one.
    if (!dispensed && state == STREAM_STATE_DRAINING && AllPacketsInState(PACKET_EMPTY)) SetState(STREAM_STATE_STOPPED);
    return dispensed;
}

void cStreamOnDemand::Start() {
    {
        cMutexLock lock(mMutexBufferStatistics);
        if (!mProducer) return;
        mStartTime = GetSecondsSinceStart();
    }
    SetState(STREAM_STATE_BUFFERING);
    Refill();
    cMutexLock lock(mMutexBufferStatistics);
    // Covers a producer that completed all its requests inside Refill. The state is checked as
    // well, so a DRAINING set by OnEndOfData during the refill is not overwritten.
    if (mPacketsFilledTotal == mRefillRequests && GetState() == STREAM_STATE_BUFFERING) SetState(STREAM_STATE_RUNNING);
}

void cStreamOnDemand::Reset() {
    {
        cMutexLock lock(mMutexPacketIndexDispense);
        mDispenseIndex = 0;
    }
    {
        cMutexLock lock(mMutexPacketIndexRefill);
        mRefillIndex = 0;
    }
    // A read still under way belongs to the old generation: its completion is dropped.
    for (int32_t j = 0; j < mPacketCount; ++j) {
        // State and generation change under one lock, so code that holds the packet's mutex never
        // sees an emptied packet with its old generation.
        mPackets[j].Lock();
        mPackets[j].SetState(PACKET_EMPTY);
        mPackets[j].AdvanceGeneration();
        mPackets[j].Unlock();
    }
    cStreamProducer* producer;
    {
        cMutexLock lock(mMutexBufferStatistics);
        producer = mProducer;
    }
    // Called without the statistics mutex, like Fill.
    if (producer) producer->Reset();
    SetState(STREAM_STATE_STOPPED);
}

// Blocks until count more packets have been completed after this call. It requests nothing itself
// and has no timeout, so requests must be under way or come from another thread.
void cStreamOnDemand::WaitForPackets(int32_t count) {
    uint32_t target;
    {
        cMutexLock lock(mMutexBufferStatistics);
        target = mPacketsFilledTotal + static_cast<uint32_t>(count);
    }
    for (;;) {
        {
            cMutexLock lock(mMutexBufferStatistics);
            // The signed difference survives a wrap of the counter. From 0xFFFFFFFE with a count
            // of 3 the target is 1: at 0xFFFFFFFF the difference is -2 and the wait goes on, at 1
            // it is 0 and the wait ends.
            if (static_cast<int32_t>(mPacketsFilledTotal - target) >= 0) return;
        }
        SleepMs(0, false);
    }
}

void cStreamOnDemand::SetBurstRefill() {
    cMutexLock lock(mFlagMutex);
    mFlags |= FLAG_BURST_REFILL;
}

void cStreamOnDemand::ClearBurstRefill() {
    cMutexLock lock(mFlagMutex);
    mFlags &= ~FLAG_BURST_REFILL;
}

int32_t cStreamOnDemand::GetDispenseIndex() {
    cMutexLock lock(mMutexPacketIndexDispense);
    return mDispenseIndex;
}

int32_t cStreamOnDemand::GetRefillIndex() {
    cMutexLock lock(mMutexPacketIndexRefill);
    return mRefillIndex;
}

// Divides by the seconds since mStartTime, which Start sets: a counter of 120 after 60 seconds
// gives 2.0.
float cStreamOnDemand::PerSecond(uint32_t counter) {
    // The caller holds the statistics mutex.
    return static_cast<float>(counter) / (GetSecondsSinceStart() - mStartTime);
}

// ---- The producer side ----

void cStreamOnDemand::cProducerSide::OnPacketFilled(cStreamBuffer* stream, int32_t packetIndex, int32_t bytes) {
    (void)bytes;
    cStreamOnDemand& owner = mOwner;
    if (stream != &owner) return;
    cStreamPacket* packet = owner.GetPacket(packetIndex);
    if (!packet) return;
    bool wasFilling = false;
    packet->Lock();
    // Only a packet in PACKET_FILLING becomes full, and nothing in the stream sets that state, so
    // the producer has to set it. A packet emptied by Reset in the meantime stays empty.
    if (packet->GetStateUnlocked() == PACKET_FILLING) {
        packet->SetState(PACKET_FULL);
        wasFilling = true;
    }
    // The size comes from the packet, not from the bytes argument, so the producer calls SetFilled
    // before it reports the packet.
    const int32_t filled = packet->GetFilledUnlocked();
    packet->Unlock();
    if (wasFilling) {
        cMutexLock lock(owner.mMutexPacketIndexRefill);
        // Moves one place for each completed packet, whatever its index, and wraps: in a ring of
        // 4, 3 becomes 0.
        owner.mRefillIndex = (owner.mRefillIndex + 1) % owner.mPacketCount;
    }
    if (owner.GetState() == STREAM_STATE_BUFFERING && owner.AllPacketsInState(PACKET_FULL))
        owner.SetState(STREAM_STATE_RUNNING);
    cMutexLock lock(owner.mMutexBufferStatistics);
    // These counters also move for a packet that was no longer filling, so mPacketsFilledTotal can
    // still catch up with mRefillRequests, which Start and Dispense compare.
    ++owner.mPacketsFilled;
    owner.mBytesFilled += static_cast<uint32_t>(filled);
    ++owner.mPacketsFilledTotal;
}

void cStreamOnDemand::cProducerSide::OnDataResumed(cStreamBuffer* stream) {
    if (stream != &mOwner) return;
    // Testing and changing mState under one lock leaves no gap for another thread, as GetState
    // followed by SetState would. A stopped stream stays stopped.
    cMutexLock lock(mOwner.mMutexBuffer);
    if (mOwner.mState == STREAM_STATE_DRAINING) mOwner.mState = STREAM_STATE_RUNNING;
}

void cStreamOnDemand::cProducerSide::OnEndOfData(cStreamBuffer* stream, int32_t packetIndex) {
    (void)packetIndex;
    if (stream != &mOwner) return;
    cMutexLock lock(mOwner.mMutexBuffer);
    // A late notice cannot bring a stopped stream back to draining.
    if (mOwner.mState == STREAM_STATE_BUFFERING || mOwner.mState == STREAM_STATE_RUNNING)
        mOwner.mState = STREAM_STATE_DRAINING;
}

// The counter goes to Statistic by reference, so it is read only after the statistics mutex is
// taken.
uint32_t cStreamOnDemand::cProducerSide::GetPacketsFilled() { return mOwner.Statistic(mOwner.mPacketsFilled); }
uint32_t cStreamOnDemand::cProducerSide::GetBytesFilled() { return mOwner.Statistic(mOwner.mBytesFilled); }
float cStreamOnDemand::cProducerSide::GetPacketsFilledPerSecond() {
    return mOwner.StatisticPerSecond(mOwner.mPacketsFilled);
}
float cStreamOnDemand::cProducerSide::GetBytesFilledPerSecond() {
    return mOwner.StatisticPerSecond(mOwner.mBytesFilled);
}
uint32_t cStreamOnDemand::cProducerSide::GetRefillRequests() { return mOwner.Statistic(mOwner.mRefillRequests); }
uint32_t cStreamOnDemand::cProducerSide::GetPacketsFilledTotal() {
    return mOwner.Statistic(mOwner.mPacketsFilledTotal);
}

// ---- The consumer side ----

void cStreamOnDemand::cConsumerSide::OnPacketConsumed(cStreamBuffer* stream, cStreamPacket* packet, int32_t bytes) {
    (void)packet;
    if (stream != &mOwner) return;
    cMutexLock lock(mOwner.mMutexBufferStatistics);
    ++mOwner.mPacketsConsumed;
    mOwner.mBytesConsumed += static_cast<uint32_t>(bytes);
}
void cStreamOnDemand::cConsumerSide::BumpConsumerCounter(cStreamBuffer* stream) {
    if (stream != &mOwner) return;
    cMutexLock lock(mOwner.mMutexBufferStatistics);
    ++mOwner.mConsumerCounter;
}
uint32_t cStreamOnDemand::cConsumerSide::GetPacketsConsumed() { return mOwner.Statistic(mOwner.mPacketsConsumed); }
uint32_t cStreamOnDemand::cConsumerSide::GetBytesConsumed() { return mOwner.Statistic(mOwner.mBytesConsumed); }
float cStreamOnDemand::cConsumerSide::GetPacketsConsumedPerSecond() {
    return mOwner.StatisticPerSecond(mOwner.mPacketsConsumed);
}
float cStreamOnDemand::cConsumerSide::GetBytesConsumedPerSecond() {
    return mOwner.StatisticPerSecond(mOwner.mBytesConsumed);
}

// ---- The stream table ----

namespace {
// The table has no mutex, so creating or destroying it must not overlap with other threads using
// it or its streams.
cStreamBuffer** gStreamBuffers = nullptr;
int32_t gStreamBufferCount = 0;
}  // namespace

void CreateStreamBuffers(int32_t count, const tStreamConfiguration* configurations) {
    // Destroys the previous streams even if the new arguments are then rejected; pointers from
    // GetStreamBuffer do not survive this call.
    DestroyStreamBuffers();
    if (count <= 0 || !configurations) return;
    if (count > MAX_STREAM_BUFFERS) count = MAX_STREAM_BUFFERS;
    gStreamBuffers = new (MAP_MISC, 0, MEM_PERM) cStreamBuffer*[count];
    if (!gStreamBuffers) return;
    gStreamBufferCount = count;
    for (int32_t i = 0; i < count; ++i) {
        // The new array starts uninitialised, so each place is cleared before a kind other than 0
        // skips it. Stream i always belongs to configuration i.
        gStreamBuffers[i] = nullptr;
        if (configurations[i].mKind != 0) continue;
        cStreamOnDemand* stream = new (MAP_MISC, 0, MEM_PERM) cStreamOnDemand;
        if (stream) stream->Configure(configurations[i]);
        gStreamBuffers[i] = stream;
    }
}

cStreamBuffer* GetStreamBuffer(int32_t index) {
    return (index >= 0 && index < gStreamBufferCount) ? gStreamBuffers[index] : nullptr;
}

bool IsStreamBufferActive(int32_t index) {
    cStreamBuffer* stream = GetStreamBuffer(index);
    if (!stream) return false;
    int32_t state = stream->GetState();
    return state == STREAM_STATE_BUFFERING || state == STREAM_STATE_RUNNING || state == STREAM_STATE_DRAINING;
}

int32_t GetStreamBufferCount() { return gStreamBufferCount; }

void DestroyStreamBuffers() {
    // Empty places are null, which delete accepts. With the count and pointer cleared below, a
    // second call does nothing.
    for (int32_t i = 0; i < gStreamBufferCount; ++i) delete gStreamBuffers[i];
    delete[] gStreamBuffers;
    gStreamBuffers = nullptr;
    gStreamBufferCount = 0;
}
