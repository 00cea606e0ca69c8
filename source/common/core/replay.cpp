// The replay packet, the frame ring in its own heap, recording, finding and playing frames, and the
// replay overlay with its controls.
#include "source/common/core/replay.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "library/renderlib/common/debugrender.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/memory.h"
#include "library/systemlib/common/timer.h"
#include "source/common/core/scene.h"
#include "source/common/core/sceneobject.h"

// Records scene objects into one shared scratch packet, copies each finished frame into a
// time-ordered ring, and plays the ring back by handing each object two frames and a fraction
// between them. A packet is a chain of records, each an id, a length and data, closed by a header
// of length 0 that ends a Seek. Append gives up the oldest frames when the heap or the ring is
// full. PlayReplayFrame gets the frames around a time from Find and reads them through packets
// that borrow the ring's bytes, so the ring must not change while objects play.
bool cReplayBuffer::sForceFullFraction = false;

namespace {

// Rounds up to a multiple of 4: 13 becomes 16, and 16 stays 16.
constexpr uint32_t RoundUp4(uint32_t value) { return (value + 3u) & ~3u; }

// The scratch packet shared by all recording. Its content lasts only until the next Reset, which
// is why Append copies it.
cReplayPacket* gReplayPacket = nullptr;

void DrawWithDebugText(float x, float y, const float colour[4], const char* text) {
    cDebugRender::DrawScreenText(x, y, colour, 1.0f, text);
}
// Never null, since SetReplayTextDrawer puts the default back when given null; the overlay calls
// it unchecked.
tReplayTextDrawer gTextDrawer = DrawWithDebugText;

// One shared bit is enough here, and an object without bits is in no entry.
bool ContainsObject(const tReplayEntry& entry, uint64_t objectBits) {
    return entry.mValid && (entry.mWrittenBits & objectBits) != 0;
}

}  // namespace

// ---- cReplayPacket ----

cReplayPacket::~cReplayPacket() {
    if (mOwnsBuffer) delete[] mBuffer;
}

bool cReplayPacket::Create(uint32_t capacity) {
    // The least useful size holds one header for a record and one for the terminator. A packet
    // that already owns a buffer is refused, as a second allocation would lose the first.
    if (mOwnsBuffer || capacity < 2 * REPLAY_HEADER_SIZE) return false;
    mBuffer = new (MAP_REPLAY, 0, MEM_PERM, 16) uint8_t[capacity];
    if (!mBuffer) return false;
    mOwnsBuffer = true;
    mCapacity = capacity;
    Reset();
    return true;
}

// Borrows the bytes without copying, so they must outlive the packet's use. The const is cast away
// to share one pointer with recording; a viewing packet is for reading only.
void cReplayPacket::View(const uint8_t* buffer, uint32_t capacity) {
    dbAssert(!mOwnsBuffer);
    if (mOwnsBuffer) return;
    mBuffer = const_cast<uint8_t*>(buffer);
    mCapacity = buffer ? capacity : 0;
    mHeader = 0;
    mPosition = REPLAY_HEADER_SIZE;
    mInRecord = false;
    mOverflowed = false;
}

uint32_t cReplayPacket::ReadWord(uint32_t offset) const {
    const uint8_t* at = mBuffer + offset;
    return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 | static_cast<uint32_t>(at[2]) << 16 |
           static_cast<uint32_t>(at[3]) << 24;
}

// Stores the low byte first whatever the host's byte order: 0x01020304 is laid out as 04 03 02 01.
// The offset is not checked here.
void cReplayPacket::WriteWord(uint32_t offset, uint32_t value) {
    uint8_t* at = mBuffer + offset;
    for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}

void cReplayPacket::Reset() {
    mHeader = 0;
    mPosition = REPLAY_HEADER_SIZE;
    mInRecord = false;
    mOverflowed = false;
    if (!mBuffer || mCapacity < REPLAY_HEADER_SIZE) return;
    WriteWord(0, 0);
    WriteWord(4, 0);
    WriteWord(8, 0);
}

bool cReplayPacket::BeginRecord(uint64_t idBits) {
    // After an overflow further records are refused until Reset, so nothing is added behind lost
    // data.
    if (!mBuffer || mInRecord || mOverflowed) return false;
    WriteWord(mHeader, static_cast<uint32_t>(idBits));
    WriteWord(mHeader + 4, static_cast<uint32_t>(idBits >> 32));
    WriteWord(mHeader + 8, 0);
    mPosition = mHeader + REPLAY_HEADER_SIZE;
    mInRecord = true;
    return true;
}

bool cReplayPacket::Write(const void* data, uint32_t length) {
    // Room for the bytes, the rounding and the terminating header that must follow them.
    if (!mInRecord || mOverflowed ||
        static_cast<uint64_t>(RoundUp4(mPosition + length)) + REPLAY_HEADER_SIZE > mCapacity) {
        // The flag outlasts the record, so the recorder can still see it at the end and drop the
        // whole frame.
        mOverflowed = true;
        return false;
    }
    std::memcpy(mBuffer + mPosition, data, length);
    mPosition += length;
    return true;
}

bool cReplayPacket::WriteU32(uint32_t value) {
    uint8_t bytes[4];
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<uint8_t>(value >> (8 * i));
    return Write(bytes, 4);
}

bool cReplayPacket::WriteFloat(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    return WriteU32(bits);
}

void cReplayPacket::EndRecord() {
    if (!mInRecord) return;
    mInRecord = false;
    // The length includes the padding, so the next header starts on a multiple of 4: 5 bytes of
    // data give a length of 8.
    const uint32_t length = RoundUp4(mPosition) - (mHeader + REPLAY_HEADER_SIZE);
    // A length of 0 would read as the end of the chain and hide the records after it, so an empty
    // record is withdrawn.
    if (length == 0 || mOverflowed) {
        CancelRecord();
        return;
    }
    WriteWord(mHeader + 8, length);
    mHeader += REPLAY_HEADER_SIZE + length;
    // Write kept room for this new terminator; the next BeginRecord turns it into its own header.
    WriteWord(mHeader, 0);
    WriteWord(mHeader + 4, 0);
    WriteWord(mHeader + 8, 0);
    mPosition = mHeader + REPLAY_HEADER_SIZE;
}

// Turns the open record's header back into the terminator, so the next record reuses the place.
// mOverflowed stays as it was.
void cReplayPacket::CancelRecord() {
    mInRecord = false;
    WriteWord(mHeader, 0);
    WriteWord(mHeader + 4, 0);
    WriteWord(mHeader + 8, 0);
    mPosition = mHeader + REPLAY_HEADER_SIZE;
}

uint32_t cReplayPacket::GetTotalDataLength() const {
    // A packet holding only its terminating header has no data.
    if (mHeader == 0) return 0;
    // After a closed record mPosition stands just behind the terminator, so the length carries the
    // terminator into the ring's copy, where Seek needs it to stop.
    return RoundUp4(mPosition);
}

// Walks from the first record and compares both halves of the id. On failure the current record
// and position stay as they were.
bool cReplayPacket::Seek(uint64_t idBits) {
    const uint32_t low = static_cast<uint32_t>(idBits), high = static_cast<uint32_t>(idBits >> 32);
    // Walked in 64 bits: a recorded size near 2^32 must end the walk, not wrap it back to the start.
    uint64_t header = 0;
    while (mBuffer && header + REPLAY_HEADER_SIZE <= mCapacity) {
        const uint32_t at = static_cast<uint32_t>(header);
        const uint32_t next = ReadWord(at + 8);
        if (next == 0) return false;
        if (ReadWord(at) == low && ReadWord(at + 4) == high) {
            mHeader = at;
            mPosition = at + REPLAY_HEADER_SIZE;
            return true;
        }
        header += REPLAY_HEADER_SIZE + static_cast<uint64_t>(next);
    }
    return false;
}

// True does not prove that the packet moved on: at a header of size 0 it stays where it is, so a
// loop needs another way to stop.
bool cReplayPacket::NextBlock() {
    if (!mBuffer || static_cast<uint64_t>(mHeader) + REPLAY_HEADER_SIZE > mCapacity) {
        // With the position at the end, later reads of one byte or more fail.
        mPosition = mCapacity;
        return false;
    }
    const uint32_t size = ReadWord(mHeader + 8);
    // The closing header (or an empty block) stays current: the position returns to its data start.
    if (size == 0) {
        mPosition = mHeader + REPLAY_HEADER_SIZE;
        return true;
    }
    const uint64_t next = static_cast<uint64_t>(mHeader) + REPLAY_HEADER_SIZE + size;
    // The next header must lie within the packet for its data to be read.
    if (next + REPLAY_HEADER_SIZE > mCapacity) {
        dbLog("[REPLAY] A recorded block runs past the packet's end; the read stops there\n");
        mPosition = mCapacity;
        return false;
    }
    mHeader = static_cast<uint32_t>(next);
    mPosition = mHeader + REPLAY_HEADER_SIZE;
    return true;
}

// The limit is the end of the whole buffer; GetRecordBytesLeft tells where the current record
// ends. A refused read changes neither the output nor the position.
bool cReplayPacket::Read(void* data, uint32_t length) {
    if (!mBuffer || static_cast<uint64_t>(mPosition) + length > mCapacity) return false;
    std::memcpy(data, mBuffer + mPosition, length);
    mPosition += length;
    return true;
}

uint32_t cReplayPacket::GetRecordBytesLeft() const {
    if (!mBuffer || static_cast<uint64_t>(mHeader) + REPLAY_HEADER_SIZE > mCapacity) return 0;
    // A recorded size that points past the buffer is cut to the capacity. The count includes
    // padding, so 5 bytes of data start out as 8 left.
    const uint64_t end =
        std::min<uint64_t>(static_cast<uint64_t>(mHeader) + REPLAY_HEADER_SIZE + ReadWord(mHeader + 8), mCapacity);
    return end > mPosition ? static_cast<uint32_t>(end - mPosition) : 0u;
}

bool cReplayPacket::ReadU32(uint32_t* value) {
    uint8_t bytes[4];
    if (!Read(bytes, 4)) return false;
    *value = static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
             static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
    return true;
}

bool cReplayPacket::ReadFloat(float* value) {
    uint32_t bits;
    if (!ReadU32(&bits)) return false;
    std::memcpy(value, &bits, 4);
    return true;
}

// ---- cReplayBuffer ----

cReplayBuffer::~cReplayBuffer() { Destroy(); }

bool cReplayBuffer::Create(uint32_t heapSize) {
    if (mEntries) return false;
    mEntries = new (MAP_REPLAY, 0, MEM_PERM, 16) tReplayEntry[REPLAY_ENTRY_COUNT];
    mHeapMemory = new (MAP_REPLAY, 0, MEM_PERM, 16) uint8_t[heapSize];
    if (!mEntries || !mHeapMemory) {
        Destroy();
        return false;
    }
    mHeap = cMemSystem::RegisterHeap(mHeapMemory, heapSize, "Replay heap", 0);
    if (mHeap <= 0) {
        mHeap = -1;
        Destroy();
        return false;
    }
    Reset();
    return true;
}

void cReplayBuffer::Destroy() {
    // The order matters: the frames live inside the heap, so they are freed while it is still
    // registered, and its memory goes last.
    if (mEntries && mHeap > 0) Reset();
    if (mHeap > 0) cMemSystem::UnregisterHeap(mHeap);
    mHeap = -1;
    delete[] mEntries;
    mEntries = nullptr;
    delete[] static_cast<uint8_t*>(mHeapMemory);
    mHeapMemory = nullptr;
}

void cReplayBuffer::FreeEntry(tReplayEntry& entry) {
    if (entry.mData) cMemSystem::Free(entry.mData);
    entry = tReplayEntry{};
}

void cReplayBuffer::Reset() {
    mHead = mTail = 0;
    if (!mEntries) return;
    for (int32_t i = 0; i < mEntryCount; ++i) FreeEntry(mEntries[i]);
}

bool cReplayBuffer::Append(float time, const uint8_t* data, uint32_t length, uint64_t writtenBits, uint64_t keyBits) {
    if (!mEntries || mHeap <= 0 || !data || length == 0) return false;
    const uint32_t needed = RoundUp4(length) + MEM_BLOCK_OVERHEAD;
    // The largest free block counts, not the total, because a frame needs one contiguous block.
    // The oldest frames go first, until the new one fits or the ring is empty.
    while (cMemSystem::GetLargestFree(mHeap, 4) < needed && mEntries[mHead].mValid) {
        FreeEntry(mEntries[mHead]);
        mHead = (mHead + 1) % mEntryCount;
    }
    uint8_t* copy = static_cast<uint8_t*>(
        cMemSystem::Allocate(length, MEM_TEMP, mHeap, MAP_REPLAY, "Replay frame", __FILE__, __LINE__, 4));
    // A frame the emptied heap still cannot hold is dropped, never recorded without its bytes.
    if (!copy) return false;
    std::memcpy(copy, data, length);

    const int32_t before = (mTail + mEntryCount - 1) % mEntryCount;
    const bool headWasValid = mEntries[mHead].mValid != 0;
    // Compared only when the ring holds a frame; in an empty ring the slot before mTail has no
    // time to compare with.
    const bool backwards = headWasValid && time < mEntries[before].mTime;

    tReplayEntry& entry = mEntries[mTail];
    FreeEntry(entry);
    entry.mWrittenBits = writtenBits;
    entry.mValid = 1;
    entry.mTime = time;
    entry.mData = copy;
    entry.mLength = length;
    entry.mKeyBits = keyBits;

    // A full ring: the oldest frame was the one just overwritten.
    if (headWasValid && mHead == mTail) mHead = (mHead + 1) % mEntryCount;
    // mTail equals mHead in a full ring as well as in an empty one; mValid at mHead tells them
    // apart.
    mTail = (mTail + 1) % mEntryCount;

    if (backwards) {
        int32_t used = 0;
        for (int32_t i = 0; i < mEntryCount; ++i) used += mEntries[i].mValid ? 1 : 0;
        // Find and the eviction above depend on rising times, which an earlier time, possible
        // through RecordObjectNow, would break. Valid entries sort to the front, so they fill
        // slots 0 to used - 1.
        std::stable_sort(mEntries, mEntries + mEntryCount, [](const tReplayEntry& a, const tReplayEntry& b) {
            if (a.mValid != b.mValid) return a.mValid > b.mValid;
            return a.mValid && a.mTime < b.mTime;
        });
        mHead = 0;
        mTail = used % mEntryCount;
    }
    return true;
}

// Finds the object's last frame before the time and its first at or after it, skipping frames
// without the object. It fails when either is missing, so a time at or before the object's oldest
// frame gives false; frames then points both ends at the head entry.
bool cReplayBuffer::Find(float time, uint64_t objectBits, int32_t* searchIndex, tReplayFrames* frames) const {
    tReplayFrames found;
    if (mEntries) found.mEarlier = &mEntries[mHead];
    found.mLater = found.mEarlier;
    if (frames) *frames = found;
    if (!mEntries || !mEntries[mHead].mValid) return false;

    int32_t index = mHead;
    // The hint only shortens the search: any valid entry can serve as a start, since the walk back
    // corrects one that lies too late.
    if (searchIndex && *searchIndex >= 0 && *searchIndex < mEntryCount && mEntries[*searchIndex].mValid)
        index = *searchIndex;
    // Back to an entry before the time that holds the object, or to the head.
    while (index != mHead && (mEntries[index].mTime >= time || !ContainsObject(mEntries[index], objectBits)))
        index = (index + mEntryCount - 1) % mEntryCount;
    // Forwards: the last entry before the time, then the first at or after it.
    int32_t earlier = -1, later = -1;
    for (int32_t step = 0; step < mEntryCount; ++step) {
        const tReplayEntry& entry = mEntries[index];
        if (!entry.mValid) break;
        if (ContainsObject(entry, objectBits)) {
            if (entry.mTime < time) {
                earlier = index;
            } else {
                later = index;
                break;
            }
        }
        index = (index + 1) % mEntryCount;
        // Tested after the step because a full ring has mTail equal to mHead, and a search from
        // the head would otherwise stop at once.
        if (index == mTail) break;
    }
    if (earlier < 0 || later < 0) return false;

    const tReplayEntry& a = mEntries[earlier];
    const tReplayEntry& b = mEntries[later];
    found.mCommonBits = a.mWrittenBits & b.mWrittenBits;
    found.mEarlierKeyBits = a.mKeyBits;
    found.mLaterKeyBits = b.mKeyBits;
    found.mEarlier = &a;
    found.mLater = &b;
    const float span = b.mTime - a.mTime;
    // With frames at 1.0 and 1.5, a time of 1.25 gives 0.5 and a time of 1.5 gives 1.
    // sForceFullFraction gives 1 for any time found.
    found.mFraction = sForceFullFraction ? 1.0f : span > 0.0f ? (time - a.mTime) / span : 0.0f;
    if (searchIndex) *searchIndex = earlier;
    if (frames) *frames = found;
    return true;
}

float cReplayBuffer::GetOldestTime() const {
    // An empty ring gives -1, which the overlay reads as no data.
    if (!mEntries || !mEntries[mHead].mValid) return -1.0f;
    return mEntries[mHead].mTime;
}

float cReplayBuffer::GetNewestTime() const {
    if (!mEntries) return -1.0f;
    const tReplayEntry& entry = mEntries[(mTail + mEntryCount - 1) % mEntryCount];
    return entry.mValid ? entry.mTime : -1.0f;
}

// ---- Recording and playback ----

cReplayPacket* GetReplayPacket() {
    if (!gReplayPacket) {
        gReplayPacket = new (MAP_REPLAY, 0, MEM_PERM) cReplayPacket;
        // A failed buffer leaves no half-made packet behind: the caller gets null, and the next
        // call tries again.
        if (gReplayPacket && !gReplayPacket->Create(REPLAY_PACKET_SIZE)) {
            delete gReplayPacket;
            gReplayPacket = nullptr;
        }
    }
    return gReplayPacket;
}

void DestroyReplayPacket() {
    delete gReplayPacket;
    gReplayPacket = nullptr;
}

namespace {

// One object's record in the shared packet; its result, 0 when nothing stayed written.
int32_t WriteObject(cReplayPacket& packet, cSceneObject& object, int32_t reason) {
    if (!packet.BeginRecord(object.GetRegistration())) return REPLAY_WROTE_NOTHING;
    const int32_t result = object.WriteReplay(packet, reason);
    if (result == REPLAY_WROTE_NOTHING) {
        // Bytes the object wrote before reporting nothing are given up, and the next record starts
        // in their place.
        packet.CancelRecord();
        return REPLAY_WROTE_NOTHING;
    }
    packet.EndRecord();
    return result;
}

}  // namespace

bool RecordReplayFrame(cSceneBase& scene, cReplayBuffer& buffer) {
    cReplayPacket* packet = GetReplayPacket();
    if (!packet) return false;
    packet->Reset();
    uint64_t written = 0, key = 0;
    for (int32_t kind = 0; kind < cSceneBase::NUM_OBJECT_LISTS; ++kind) {
        if (kind == 1) continue;  // never recorded
        for (cSceneObject* object = scene.GetFirstObject(kind); object; object = object->mNextInScene) {
            const int32_t result = WriteObject(*packet, *object, REPLAY_REASON_FRAME);
            if (result != REPLAY_WROTE_NOTHING) written |= object->GetRegistration();
            // A key object is in both masks; PlayReplayFrame needs its key bit, not just its
            // written bit, to play it from a frame.
            if (result == REPLAY_WROTE_KEY) key |= object->GetRegistration();
        }
    }
    // An object that ran past the packet's end had its bytes refused: the frame is dropped whole.
    dbAssert((packet->GetTotalDataLength() < REPLAY_PACKET_SIZE && !packet->HasOverflowed() &&
              "Overflowed in-place replay packet!"));
    if (packet->HasOverflowed()) return false;
    const uint32_t length = packet->GetTotalDataLength();
    if (length == 0) return false;
    return buffer.Append(TicksToSeconds(scene.GetClock()), packet->GetData(), length, written, key);
}

// Stores a frame with just this object; Find skips it for objects whose bits it lacks. The shared
// packet is reset here, so this must not be called while a frame is being recorded, such as from a
// WriteReplay.
bool RecordObjectNow(cSceneObject& object, cReplayBuffer& buffer, float time) {
    cReplayPacket* packet = GetReplayPacket();
    if (!packet) return false;
    packet->Reset();
    const uint64_t bits = object.GetRegistration();
    const int32_t result = WriteObject(*packet, object, REPLAY_REASON_NOW);
    if (bits == 0 || result == REPLAY_WROTE_NOTHING || packet->HasOverflowed()) return false;
    return buffer.Append(time, packet->GetData(), packet->GetTotalDataLength(), bits,
                         result == REPLAY_WROTE_KEY ? bits : 0);
}

void PlayReplayFrame(cSceneBase& scene, const cReplayBuffer& buffer, float time, bool replayMode) {
    for (int32_t kind = 0; kind < cSceneBase::NUM_OBJECT_LISTS; ++kind) {
        for (cSceneObject* object = scene.GetFirstObject(kind); object; object = object->mNextInScene) {
            // List 1 has no recorded state to look up; list 0 is recorded but follows the buffer
            // only in replay mode.
            if (kind == 1 || (kind == 0 && !replayMode)) {
                object->PlayReplayLive();
                continue;
            }
            const uint64_t bits = object->GetRegistration();
            int32_t searchIndex = -1;
            tReplayFrames frames;
            // Find accepts a partial overlap of bits, so an id of several bits is checked in full
            // here.
            if (!bits || !buffer.Find(time, bits, &searchIndex, &frames) || (frames.mCommonBits & bits) != bits) {
                object->PlayReplayNoState();
                continue;
            }
            cReplayPacket earlier, later;
            earlier.View(frames.mEarlier->mData, frames.mEarlier->mLength);
            later.View(frames.mLater->mData, frames.mLater->mLength);
            const bool earlierKey = (frames.mEarlierKeyBits & bits) == bits;
            const bool laterKey = (frames.mLaterKeyBits & bits) == bits;
            // Blending needs a key record at both ends. With a key only at the earlier end, the
            // object gets that one record as both inputs with fraction 0.
            if (earlierKey && laterKey && earlier.Seek(bits) && later.Seek(bits)) {
                object->PlayReplay(earlier, later, frames.mFraction);
            } else if (earlierKey && earlier.Seek(bits)) {
                // A second view of the same bytes, because reading through a packet moves its
                // position.
                cReplayPacket same;
                same.View(frames.mEarlier->mData, frames.mEarlier->mLength);
                same.Seek(bits);
                object->PlayReplay(earlier, same, 0.0f);
            } else {
                object->PlayReplayNoState();
            }
        }
    }
}

float StepReplayTime(float time, float start, float end, const tReplayControls& controls, bool* autoPlay) {
    const float speed = controls.mForward - controls.mBackward;
    bool moved = false;
    if (speed != 0.0f) {
        // Squaring gives fine control at light pressure, and the sign is put back separately: 0.5
        // moves 0.25 / 30 = 1/120 s per call, 1.0 moves 1/30 s.
        time += (speed > 0.0f ? 1.0f : -1.0f) * speed * speed / 30.0f;
        moved = true;
    }
    if (controls.mStepForward) {
        time += 1.0f / 6.0f;
        moved = true;
    }
    if (controls.mStepBack) {
        time -= 1.0f / 6.0f;
        moved = true;
    }
    if (autoPlay) {
        // Manual movement stops auto play before the toggle is read, so moving and toggling in one
        // call leave it on. Both steps together cancel out in time but still count as movement.
        if (moved) *autoPlay = false;
        if (controls.mToggleAutoPlay) *autoPlay = !*autoPlay;
        if (*autoPlay) time += REPLAY_FRAME_SECONDS;
    }
    // The upper bound wins where the range is shorter than one frame.
    time = std::max(time, start + REPLAY_FRAME_SECONDS);
    // When start is the oldest frame's time, the lower bound one frame later leaves Find the entry
    // it needs strictly before the time.
    return std::min(time, end);
}

void SetReplayTextDrawer(tReplayTextDrawer drawer) { gTextDrawer = drawer ? drawer : DrawWithDebugText; }

void DrawReplayOverlay(const cReplayBuffer& buffer, float currentTime) {
    static const float TEXT[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    static const float SHADOW[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    if (buffer.GetOldestTime() < 0.0f) {
        gTextDrawer(0.1f, 0.1f, TEXT, "NO REPLAY DATA - please turn off replay");
        return;
    }
    const float start = buffer.GetOldestTime();
    const float end = buffer.GetNewestTime();
    gTextDrawer(0.1f, 0.1f, SHADOW, "REPLAY ON");
    gTextDrawer(0.1f, 0.1f, TEXT, "REPLAY ON");
    gTextDrawer(0.1f, 0.12f, TEXT, "|");
    gTextDrawer(0.2f, 0.12f, TEXT, "|");
    const float span = end - start;
    // The bar runs from 0.1 to 0.2, so 5 s into a 10 s range puts the mark at 0.15. A single frame
    // has a span of 0; the test avoids dividing by it and keeps the mark at the left end.
    gTextDrawer(0.1f + (span > 0.0f ? 0.1f * (currentTime - start) / span : 0.0f), 0.12f, TEXT, "*");
    struct tHint {
        float mX;
        const char* mTop;
        const char* mBottom;
    };
    static const tHint HINTS[] = {{0.1f, "<<", "X"}, {0.12f, "<|", "L1"}, {0.16f, "|>", "R1"}, {0.18f, ">>", "B"}};
    for (const tHint& hint : HINTS) {
        gTextDrawer(hint.mX, 0.14f, TEXT, hint.mTop);
        gTextDrawer(hint.mX, 0.16f, TEXT, hint.mBottom);
    }
}
