// Small prop-side routines of the game objects: the physics contact filters of small props and
// vehicles, the listener that marks props, the motion extrapolation records of the prop drawing code
// and the per-index countdowns and timed entries.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"

class cDynamicProp;
class cZombieInfo;

// While the environment manager writes or reads the join stream, game objects send no events of their
// own: the stream carries their state, and a peer would see the events twice.
bool IsPropSerialising(const cDynamicProp& prop);

// A zombie's health stored; at 0 or below its status flags get the dead bit and are answered, else null.
constexpr uint32_t ZOMBIE_STATUS_DEAD = 0x2000;
uint32_t* SetZombieHealth(cZombieInfo& zombie, float health);
// Whether the prop a zombie holds is shown (FLAG2 0x100000 clear); false without a prop.
bool IsZombieHeldPropVisible(const cDynamicProp* heldProp);

// A physics contact as the filters see it: its kind, the prop it touches, the prop of the other body,
// and whether it is to be ignored.
struct tPropContact {
    static constexpr int32_t KIND_RIGID_BODY = 1;
    static constexpr int32_t KIND_PROP = 2;
    int32_t mKind = 0;
    cDynamicProp* mProp = nullptr;
    cDynamicProp* mOtherProp = nullptr;
    bool mIgnore = false;
};

// Whether a contact counts for a small prop: a rigid-body contact with a prop that has no loaded model
// or stands less than one unit tall.
bool AcceptSmallPropContact(const tPropContact& contact);
// Marks the contacts a vehicle ignores; answers whether it marked this one.
bool FilterVehiclePropContact(tPropContact& contact);

// The environment manager's listener that marks props while something looks at them.
struct tPropMarkListener {
    static constexpr uint32_t FLAG_MARKED_OFF = 0x20000000;  // FLAG bit 29
    static void Unmark(cDynamicProp* prop);
    static void Mark(cDynamicProp* prop);
};

// The last known motion of a prop the drawing code extrapolates between network updates.
struct tMotionRecord {
    cDynamicProp* mProp = nullptr;
    uint8_t mValid = 0;
    COORD3 mPosition{0.0f, 0.0f, 0.0f};
    QUAT mRotation;
    COORD3 mLinearVelocity{0.0f, 0.0f, 0.0f};
    COORD3 mAngularVelocity{0.0f, 0.0f, 0.0f};
    float mElapsed = 0.0f;
};

class cMotionRecordTable {
public:
    static constexpr int32_t MAX_RECORDS = 30;

    // The first free record, reset and given the prop; null when all 30 are used or for no prop.
    tMotionRecord* AddMotionRecord(cDynamicProp* prop);
    tMotionRecord* FindMotionRecord(const cDynamicProp* prop);
    int32_t GetCount() const { return mCount; }
    void Clear() { *this = cMotionRecordTable(); }

private:
    tMotionRecord mRecords[MAX_RECORDS];
    int32_t mCount = 0;
};

// The record's pose moved on by its velocities over its elapsed time; false (nothing written) for an
// invalid record.
bool ExtrapolateMotion(const tMotionRecord& record, COORD3& outPosition, QUAT& outRotation);

// Per-index countdowns: true once the index's countdown is below 1, else it goes down by one. An
// index outside the table is spent.
template <int32_t COUNT>
struct tCountdowns {
    int32_t mValues[COUNT] = {};
    bool Consume(int32_t index) {
        if (index < 0 || index >= COUNT) return true;
        if (mValues[index] < 1) return true;
        --mValues[index];
        return false;
    }
};

// The eight (id, time) entries of an object's data.
struct tTimedEntries {
    static constexpr int32_t NUM_ENTRIES = 8;
    struct tEntry {
        int32_t mId = -1;
        float mTime = 0.0f;
    };
    tEntry mEntries[NUM_ENTRIES];
};
