// The debris limiter: at most 75 pieces of debris (break-up pieces, handed-out copies, zombie limbs)
// live at once. A 76th takes the place of the piece active longest ago, which is told to die now. It
// also counts the explodable limbs spawned at one instant, which the debris spawn check throttles by.
#pragma once

#include <cstdint>

class cProp;
class cScene;

// The live debris and the burst of limbs: mLiveCount pieces; mBurstCount limbs were added at scene
// time mLastDebrisTime.
struct tDebrisRecord {
    int32_t mLiveCount = 0;
    int32_t mBurstCount = 0;
    float mLastDebrisTime = 0.0f;
};

class cDebrisLimiter : public tDebrisRecord {
public:
    static constexpr int32_t MAX_DEBRIS = 75;
    // A prop in the limiter carries this bit of its third flag word.
    static constexpr uint32_t FLAG3_DEBRIS = 0x800;

    // What the limiter needs of its owner: the scene time, and the death of a replaced piece.
    class cOwner {
    public:
        virtual ~cOwner() = default;
        virtual float GetDebrisClock() const = 0;
        virtual void ExpireDebris(cProp& piece) = 0;
    };

    explicit cDebrisLimiter(cOwner* owner) : mOwner(owner) {}
    virtual ~cDebrisLimiter() = default;
    cDebrisLimiter(const cDebrisLimiter&) = delete;
    cDebrisLimiter& operator=(const cDebrisLimiter&) = delete;
    // The record alone (tests and the spawn check set it).
    cDebrisLimiter& operator=(const tDebrisRecord& record) {
        static_cast<tDebrisRecord&>(*this) = record;
        return *this;
    }

    virtual void Reset();
    virtual void Update() {}
    // Empties every entry holding the prop; the count drops once per entry.
    virtual void Remove(const cProp* prop);
    // True when the prop is tracked; a full limiter replaces its oldest piece and never refuses.
    bool Add(cProp* prop);
    bool Contains(const cProp* prop) const;
    cProp* GetEntry(int32_t index) const { return index >= 0 && index < MAX_DEBRIS ? mDebris[index] : nullptr; }

private:
    void ReplaceOldest(cProp* prop);

    cOwner* mOwner;
    cProp* mDebris[MAX_DEBRIS] = {};
};

// Whether the prop is an explodable zombie limb (head, arm, leg, upper or full body).
bool IsExplodableLimb(const cProp* prop);
