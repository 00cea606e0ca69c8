// Replay recording and playback: each frame the scene's objects write their state into one shared
// packet, which is copied into a ring of 900 frames in a heap of its own; playback finds the two
// frames around a time and lets each object show itself between them.
#pragma once

#include <cstddef>
#include <cstdint>

class cSceneBase;
class cSceneObject;

constexpr uint32_t REPLAY_PACKET_SIZE = 100000;
constexpr uint32_t REPLAY_HEADER_SIZE = 16;
constexpr int32_t REPLAY_ENTRY_COUNT = 900;
constexpr float REPLAY_FRAME_SECONDS = 1.0f / 30.0f;

// What an object's replay writer reports.
enum : int32_t { REPLAY_WROTE_NOTHING = 0, REPLAY_WROTE_CHANGE = 1, REPLAY_WROTE_KEY = 2 };
// Why an object writes itself: the per-frame recording, or a recording made at once.
enum : int32_t { REPLAY_REASON_FRAME = 0, REPLAY_REASON_NOW = 1 };

// A chain of records {id low, id high, offset to the next header, reserved} and the object's bytes,
// ended by a header whose next offset is 0; little-endian 32-bit words. A writer owns its buffer; a
// reader is a view over a recorded copy. Writes past the capacity are refused, never made; reads never
// pass it either, whatever sizes a recorded copy claims.
class cReplayPacket {
public:
    cReplayPacket() = default;
    ~cReplayPacket();
    cReplayPacket(const cReplayPacket&) = delete;
    cReplayPacket& operator=(const cReplayPacket&) = delete;

    bool Create(uint32_t capacity);  // an owned buffer, aligned to 16
    void View(const uint8_t* buffer, uint32_t capacity);

    void Reset();
    // An object's record: Begin, any number of writes, End. A record that wrote no bytes is taken back.
    bool BeginRecord(uint64_t idBits);
    bool Write(const void* data, uint32_t length);
    bool WriteU32(uint32_t value);
    bool WriteFloat(float value);
    void EndRecord();
    void CancelRecord();
    bool HasOverflowed() const { return mOverflowed; }

    // The write position rounded up to 4, from the start.
    uint32_t GetTotalDataLength() const;
    const uint8_t* GetData() const { return mBuffer; }

    // Reading: finds the object's record by both id words, walking the chain from the start.
    bool Seek(uint64_t idBits);
    // Reading: on to the next record's data, or back to this record's data start when it has none (the
    // closing header). A size that leads past the packet ends the read there: false, and nothing more
    // reads.
    bool NextBlock();
    bool Read(void* data, uint32_t length);
    bool ReadU32(uint32_t* value);
    bool ReadFloat(float* value);
    // What is left of the record Seek found, from the read position; 0 past its end.
    uint32_t GetRecordBytesLeft() const;

private:
    uint32_t ReadWord(uint32_t offset) const;
    void WriteWord(uint32_t offset, uint32_t value);

    uint8_t* mBuffer = nullptr;
    uint32_t mHeader = 0;  // the current record's header, as an offset from the start
    uint32_t mPosition = REPLAY_HEADER_SIZE;
    uint32_t mCapacity = 0;
    bool mOwnsBuffer = false;
    bool mOverflowed = false;
    bool mInRecord = false;
};

struct tReplayEntry {
    uint64_t mWrittenBits = 0;
    uint64_t mKeyBits = 0;
    uint8_t mValid = 0;
    float mTime = 0.0f;
    uint8_t* mData = nullptr;
    uint32_t mLength = 0;
};

// The frames found around a time for one object.
struct tReplayFrames {
    uint64_t mCommonBits = 0;  // written bits both frames share
    uint64_t mEarlierKeyBits = 0;
    uint64_t mLaterKeyBits = 0;
    const tReplayEntry* mEarlier = nullptr;
    const tReplayEntry* mLater = nullptr;
    float mFraction = 0.0f;
};

class cReplayBuffer {
public:
    cReplayBuffer() = default;
    ~cReplayBuffer();
    cReplayBuffer(const cReplayBuffer&) = delete;
    cReplayBuffer& operator=(const cReplayBuffer&) = delete;

    // The ring and a heap named "Replay heap" of the given size; false when the memory is not there.
    bool Create(uint32_t heapSize);
    void Destroy();
    void Reset();

    // Copies a frame's packet into the ring; false, recording nothing, when the heap cannot hold it.
    bool Append(float time, const uint8_t* data, uint32_t length, uint64_t writtenBits, uint64_t keyBits);
    bool Find(float time, uint64_t objectBits, int32_t* searchIndex, tReplayFrames* frames) const;

    float GetOldestTime() const;  // -1 when the entry is not valid
    float GetNewestTime() const;
    int32_t GetHead() const { return mHead; }
    int32_t GetTail() const { return mTail; }
    const tReplayEntry& GetEntry(int32_t index) const { return mEntries[index]; }
    int32_t GetHeap() const { return mHeap; }

    // For tests: the fraction is forced to 1 while set (the debug switch).
    static bool sForceFullFraction;

private:
    void FreeEntry(tReplayEntry& entry);

    tReplayEntry* mEntries = nullptr;
    int32_t mHeap = -1;
    void* mHeapMemory = nullptr;
    int32_t mHead = 0;
    int32_t mTail = 0;
    int32_t mEntryCount = REPLAY_ENTRY_COUNT;
};

// The packet every scene records into; made on first use.
cReplayPacket* GetReplayPacket();
void DestroyReplayPacket();

// Records the scene's objects of kinds 0, 2, 3 and 4 into the buffer at the scene's clock.
// False when nothing was recorded (nothing written, an overflowed packet, or no room).
bool RecordReplayFrame(cSceneBase& scene, cReplayBuffer& buffer);
bool RecordObjectNow(cSceneObject& object, cReplayBuffer& buffer, float time);
// Shows the recorded states at a time; `replayMode` is the game object's viewport freeze.
void PlayReplayFrame(cSceneBase& scene, const cReplayBuffer& buffer, float time, bool replayMode);

// The replay controls of one frame: analog actions 121 and 123, presses of 122, 124 and 125.
struct tReplayControls {
    float mForward = 0.0f;
    float mBackward = 0.0f;
    bool mStepForward = false;
    bool mStepBack = false;
    bool mToggleAutoPlay = false;
};
// The new replay time from the controls, clamped to [start + 1/30, end].
float StepReplayTime(float time, float start, float end, const tReplayControls& controls, bool* autoPlay);

// The overlay's texts at their places; the drawer is the debug text drawer unless a test sets one.
using tReplayTextDrawer = void (*)(float x, float y, const float colour[4], const char* text);
void SetReplayTextDrawer(tReplayTextDrawer drawer);
void DrawReplayOverlay(const cReplayBuffer& buffer, float currentTime);
