// The animated set piece of the boss battles; updated by the AI manager but not one of its listeners.
// Its three entries each play one animation, and props ride an entry's three attach points (the
// helicopter on point 0, the battle's companions on points 1 and 2).
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"
#include "source/common/ai/environmentmanager/dynamicpropextension.h"
#include "source/common/ai/placeholdermanager.h"

class cAnimatedSetPiece : public cPlaceholderManager {
public:
    static constexpr int32_t NUM_ENTRIES = 3;
    static constexpr int32_t NUM_ATTACH_POINTS = 3;
    // The bit of a riding prop's third flag word.
    static constexpr uint32_t FLAG3_ON_SET_PIECE = 0x1;

    struct tAttachPoint {
        tPropHandle mProp;
        int32_t mMode = 0;
        COORD3 mOffset{0.0f, 0.0f, 0.0f};
        QUAT mRotation;
    };
    struct tEntry {
        uint32_t mAnimation = 0;  // the animation's name hash, 0 for none
        bool mActive = false;
        bool mFlag = false;
        float mTime = 0.0f;
        float mLength = 0.0f;
        float mBlendTime = 0.0f;
        tAttachPoint mPoints[NUM_ATTACH_POINTS];
    };

    using cPlaceholderManager::cPlaceholderManager;

    // The animation found in any animation bank: false, with the entry unchanged, for an entry outside
    // the three or an animation no bank holds. The blend time is the smaller of the given one and the
    // previous animation's; the time starts at 0.
    bool StartAnimation(int32_t entry, uint32_t animation, float blendTime, bool flag);
    // A prop rides the point in the mode; it is marked in its third flag word.
    void AttachProp(int32_t entry, int32_t point, cDynamicProp* prop, int32_t mode);
    // The riding prop loses its mark and the point is reset: no prop, no offset, no turn.
    void DetachPoint(int32_t entry, int32_t point);
    // Each 0 while the entry is inactive or has no animation.
    float GetCurrentTime(int32_t entry) const;
    float GetLength(int32_t entry) const;
    const tEntry* GetEntry(int32_t entry) const { return IsEntry(entry) ? &mEntries[entry] : nullptr; }

private:
    static bool IsEntry(int32_t entry) { return entry >= 0 && entry < NUM_ENTRIES; }
    bool HasAnimation(uint32_t animation) const;

    tEntry mEntries[NUM_ENTRIES];
};
