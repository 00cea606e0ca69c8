// The blender classes: how the weight moves from the old state's workspace to the new one's over a
// change, and which root-translation modes the controller uses meanwhile.
#pragma once

#include <cstdint>

#include "source/common/animation/stategraphobjects.h"

class cGenericBlender : public cAnimStateBlender {
public:
    void RegisterProperties() override;
    bool Blend(float elapsed, cAnimStateWorkspace* source, cAnimStateWorkspace* destination,
               const tAnimBlendSettings& settings) override;
    int32_t GetYTranslationMode(const cAnimStateWorkspace*, const cAnimStateWorkspace*,
                                const tAnimBlendSettings&) const override {
        return mYToUse;
    }
    int32_t GetXZTranslationMode(const cAnimStateWorkspace*, const cAnimStateWorkspace*,
                                 const tAnimBlendSettings&) const override {
        return mXZToUse;
    }

    float mDuration = 0.0f;
    bool mStopSrcAnim = false;
    int32_t mXZToUse = 1;
    int32_t mYToUse = 0;
};

// The blend of a boss's locomotion: one of six sets chosen by the change of its locomotion definition.
class cBossLocomotionBlender : public cAnimStateBlender {
public:
    enum eSet : int32_t { IDLE_IDLE, IDLE_PIVOT, PIVOT_IDLE, RUN_RUN, IDLE_RUN, RUN_IDLE, NUM_SETS };
    static constexpr int32_t NO_SET = NUM_SETS;  // code 6: no mover, or definitions it cannot name

    struct tSet {
        float mDuration = 0.0f;
        bool mStopSrc = false;
        int32_t mXZTrans = 0;
        int32_t mYTrans = 0;
    };

    void RegisterProperties() override;
    bool Blend(float elapsed, cAnimStateWorkspace* source, cAnimStateWorkspace* destination,
               const tAnimBlendSettings& settings) override;
    int32_t GetYTranslationMode(const cAnimStateWorkspace* outgoing, const cAnimStateWorkspace* current,
                                const tAnimBlendSettings& settings) const override;
    int32_t GetXZTranslationMode(const cAnimStateWorkspace* outgoing, const cAnimStateWorkspace* current,
                                 const tAnimBlendSettings& settings) const override;

    // The set for the actor's change from its previous to its current locomotion definition.
    static int32_t ChooseSet(const cGameActor* actor);

    tSet mSets[NUM_SETS];
};

// The blend of a weapon combo: its duration and modes come from the actor's current item action.
class cWeaponActionBlender : public cAnimStateBlender {
public:
    // Without an item action the blend ends at once, with XZ mode 1 and Y mode 0.
    void Prepare(cGameActor* actor, tAnimBlendSettings& settings) override;
    bool Blend(float elapsed, cAnimStateWorkspace* source, cAnimStateWorkspace* destination,
               const tAnimBlendSettings& settings) override;
    int32_t GetYTranslationMode(const cAnimStateWorkspace*, const cAnimStateWorkspace*,
                                const tAnimBlendSettings& settings) const override;
    int32_t GetXZTranslationMode(const cAnimStateWorkspace*, const cAnimStateWorkspace*,
                                 const tAnimBlendSettings& settings) const override;
};
