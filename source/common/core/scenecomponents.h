// The game scene's small components and the little operations around it: the per-slot input
// snapshots, the object that starts a level when the game asks for one, the cursor over the scene's
// keyed records, the clock in frames, the per-index zone flags and the front end's path file names.
#pragma once

#include <cstdint>

#include "source/common/core/controller.h"

class cScene;
class cSceneBase;

// What every scene component offers, in this order.
class cSceneComponent {
public:
    virtual ~cSceneComponent() = default;
    virtual void Reset() {}
    virtual void Update(float dt) { (void)dt; }
    virtual void DebugDisplay() {}
};

// The controller's actions 162 to 172 of every device slot, read once a frame.
class cSlotInputSnapshot : public cSceneComponent {
public:
    static constexpr int32_t NUM_SLOTS = cController::MAX_SLOTS;
    static constexpr int32_t MODE_SPLIT_AXIS = 1;
    static constexpr int32_t NUM_SHARED_VALUES = 16;

    struct tSlot {
        int32_t mMode = 0;  // written by the snapshot's users
        float mA = 0.0f;
        float mB = 0.0f;
        uint8_t mFlagC = 0;
        uint8_t mFlagD = 0;
        float mC = 0.0f;
        float mD = 0.0f;
        uint8_t mFlagX = 0;
        uint8_t mOverrideA = 0;
        float mOverrideValueA = 0.0f;
        uint8_t mOverrideD = 0;
        float mOverrideValueD = 0.0f;
    };
    struct tSlotFlags {
        uint8_t mE = 0;
        uint8_t mF = 0;
        uint8_t mG = 0;
    };

    explicit cSlotInputSnapshot(cScene* owner) : mOwner(owner) { Reset(); }
    void Reset() override;
    void Update(float dt) override;

    tSlot mSlots[NUM_SLOTS];
    float mSharedValues[NUM_SHARED_VALUES] = {};
    tSlotFlags mFlags[NUM_SLOTS];

protected:
    // The controller's readings of an action on a slot.
    virtual float ReadAnalog(int32_t action, int32_t slot) const;
    virtual bool ReadDigital(int32_t action, int32_t slot) const;

private:
    [[maybe_unused]] cScene* mOwner;
};

// Per device slot one value and four flags, which the actors fill.
class cSlotButtonSnapshot : public cSceneComponent {
public:
    static constexpr int32_t NUM_SLOTS = cController::MAX_SLOTS;
    explicit cSlotButtonSnapshot(cScene* owner) : mOwner(owner) {}

    float mValues[NUM_SLOTS] = {};
    uint8_t mFlags[4][NUM_SLOTS] = {};

private:
    [[maybe_unused]] cScene* mOwner;
};

// A component without work of its own.
class cEmptySceneComponent : public cSceneComponent {
public:
    explicit cEmptySceneComponent(cScene* owner) : mOwner(owner), mSecondOwner(owner) {}

private:
    [[maybe_unused]] cScene* mOwner;
    [[maybe_unused]] cScene* mSecondOwner;
};

// The level the game starts when nothing else names one, and the entry point it starts at.
extern int32_t gStartLevelId;
extern char gStartLevelName[64];

// Starts the level the game asks for once the network allows it.
class cLevelStartTrigger {
public:
    enum eState : int32_t { STATE_IDLE = 0, STATE_WAITING_FOR_NETWORK = 1, STATE_START_LEVEL = 2 };

    explicit cLevelStartTrigger(cScene* owner) : mOwner(owner) {}
    virtual ~cLevelStartTrigger() = default;
    // The level transition's preparation sets the state to 1 or 2; its network wait completes through
    // OnNetworkWaitComplete.
    virtual void Prepare();
    // In state 2 the level start is queued; whenever the trigger ends idle, the render library's
    // asynchronous loads move on.
    virtual void Step();

    // Result 1 lets the level start at once.
    void OnNetworkWaitComplete(int32_t result);
    void Clear() { mPreviousState = mState = STATE_IDLE; }
    void SetState(int32_t state) { mState = state; }
    int32_t GetState() const { return mState; }
    int32_t GetPreviousState() const { return mPreviousState; }
    // Moves to the state, remembering the one it leaves.
    void ChangeState(int32_t state);

private:
    [[maybe_unused]] cScene* mOwner;
    int32_t mPreviousState = STATE_IDLE;
    int32_t mState = STATE_IDLE;
};

// The scene's keyed records: each a header of four words (first key, second key, link, a word) and
// its payload; the next record starts link bytes after the current header, and a link of 0 ends the
// chain. The cursor never leaves the chain's bytes.
struct tKeyedRecordHeader {
    uint32_t mFirstKey = 0;
    uint32_t mSecondKey = 0;
    int32_t mLink = 0;
    int32_t mWord = 0;
};

class cKeyedRecordCursor {
public:
    static constexpr uint32_t HEADER_SIZE = 16;

    // The cursor starts at the chain's first record.
    cKeyedRecordCursor(const uint8_t* chain, uint32_t size);
    // From the first record along the links until a record has both keys or the chain ends.
    void Seek(uint32_t firstKey, uint32_t secondKey);
    // True when the current record is the last (its link is 0), or when there is none.
    bool IsAtEnd() const { return !mHasCurrent || mCurrent.mLink == 0; }
    // Null when the chain holds no whole record there.
    const tKeyedRecordHeader* GetCurrent() const { return mHasCurrent ? &mCurrent : nullptr; }
    const uint8_t* GetPayload() const { return mPayload; }

private:
    bool ReadAt(uint64_t offset);

    const uint8_t* mChain;
    uint32_t mSize;
    tKeyedRecordHeader mCurrent;
    bool mHasCurrent = false;
    const uint8_t* mPayload = nullptr;
};

class cPlayerContext {
public:
    explicit cPlayerContext(const cSceneBase* scene) : mScene(scene) {}
    // The scene clock at 30 frames a second, rounded.
    int32_t GetTimeInFrames() const;

private:
    const cSceneBase* mScene;
};

// A counter per index; an index is set while its counter is above 0, or while the all-set switch is
// on. Indices outside the table are never set.
class cZoneFlags {
public:
    static constexpr int32_t NUM_INDICES = 256;
    bool IsSet(int32_t index) const;
    void Add(int32_t index, int32_t delta);
    static void SetAllSet(bool on) { sAllSet = on; }

private:
    int32_t mCounters[NUM_INDICES] = {};
    static inline bool sAllSet = false;
};

// The flow path file the front end reads for a flow mode: modes 4, 7, 8 and 10 name one, 1, 2, 3, 5,
// 6 and 9 none (the empty text); any other mode leaves the text as it was.
void GetFlowPathFileName(int32_t flowMode, char* out, int32_t size);
// HashName of "FlowChange", which the front end passes on when it enters flow mode 6.
uint32_t GetFlowChangeHash();
