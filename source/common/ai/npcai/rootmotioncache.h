// The root-motion cache: how far an animation carries an actor of a skeleton kind, measured once with a
// poser over that kind's shared root rig and kept for the rest of the run, so that a survivor can allow
// for the travel of an animation it is about to play without sampling it every frame.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"

class cModel;
struct tAnimation;

class cRootMotionCache {
public:
    static constexpr int32_t MAX_ENTRIES = 100;

    // Where animations and rigs come from: the loaded animation banks' root channel and the skeleton
    // rows' shared root rigs unless a test gives its own.
    struct tSources {
        bool (*mFindAnimation)(uint32_t animation, tAnimation* out) = nullptr;
        const cModel* (*mRootRigOf)(int32_t skeletonKind) = nullptr;
    };
    static tSources GameSources();

    // The process's cache, made on first use and gone at exit.
    static cRootMotionCache& Instance();
    // The travel of the animation (by its bank name hash) for the skeleton kind. A pair kept answers
    // what it keeps; a new pair is measured and kept, except that a full cache answers no travel and
    // keeps nothing. An animation or rig that is not there answers no travel and is not kept, so it
    // is measured once it is loaded.
    COORD3 Get(uint32_t animation, int32_t skeletonKind);
    int32_t GetCount() const { return mCount; }
    // Forgets every pair and uses the sources from now on.
    void Reset(const tSources& sources);

    // The root's travel over the animation played on the rig: its translation at the animation's end
    // minus at its start. False when the rig cannot play the animation.
    static bool Measure(const tAnimation& animation, const cModel* rig, COORD3* travel);
    // The same with the root's turn about up over the animation (its heading at the end less at the
    // start, wrapped into -pi..pi); a null out skips it.
    static bool Measure(const tAnimation& animation, const cModel* rig, COORD3* travel, float* turn);
    const tSources& GetSources() const { return mSources; }

private:
    struct tEntry {
        uint32_t mAnimation = 0;
        int32_t mSkeletonKind = 0;
        COORD3 mTravel{0.0f, 0.0f, 0.0f};
    };

    cRootMotionCache() : mSources(GameSources()) {}

    tEntry mEntries[MAX_ENTRIES];
    int32_t mCount = 0;
    tSources mSources;
};
