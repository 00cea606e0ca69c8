// The weapon manager: the players' weapons and their aiming, and the weapon behaviour it keeps for
// each actor that took a weapon (14 actors at most).
#pragma once

#include <cstdint>

#include "source/common/ai/placeholdermanager.h"

class cDynamicPropExtension;

// The aiming object: active while a player aims a weapon, and what it aims at.
struct tWeaponAim {
    bool mActive = false;
    tAIWord mTarget = 0;
    // The heading the aim points along and the share of the turn towards it that the player keeps
    // back each frame (0 turns at once); the weapons' aim solver sets them.
    float mHeading = 0.0f;
    float mSmoothing = 0.0f;
    // The kind of the aiming object (4 widens the zombies' near fade); no weapon sets it yet.
    int32_t mKind = 0;
    void Init() { *this = tWeaponAim{}; }
};

class cWeaponManager : public cPlaceholderManager {
public:
    static constexpr int32_t MAX_RECORDED_ACTORS = 14;
    static constexpr float WINCHESTER_FACTOR = 1.5f;
    struct tActorWeapon {
        cGameActor* mActor = nullptr;
        const cDynamicPropExtension* mBehaviour = nullptr;
    };

    using cPlaceholderManager::cPlaceholderManager;

    void Init() override;
    void OnPlayerTookObject(cGameActor* actor, cProp* prop) override;
    void OnActorTookObject(tAIWord actor, tAIWord prop) override;
    void OnNotify23(cGameActor* actor, cProp* prop) override;
    void OnNotify47(cProp* prop) override;
    void OnPauseChanged(int32_t aimMode) override;
    void OnLevelTransitionFinishing() override;
    // Each Winchester the player carries stores half as much again.
    void OnNotify166(cGameActor* player) override;

    // An actor already present gets the new value, else the first free pair; false when all are taken.
    bool RecordWeapon(cGameActor* actor, const cDynamicPropExtension* behaviour);
    const cDynamicPropExtension* GetRecordedWeapon(const cGameActor* actor) const;
    int32_t GetAimMode() const { return mAimMode; }

    tWeaponAim& GetAim() { return mAim; }
    const tWeaponAim& GetAim() const { return mAim; }
    // The weapon prompt is offered to a player who took a weapon this manager recorded.
    bool AcceptsPlayer(const cGameActor* player) const {
        return player != nullptr && GetRecordedWeapon(player) != nullptr;
    }
    bool IsPromptUp() const { return mPromptUp; }
    void SetPromptUp(bool up) { mPromptUp = up; }

    // The pair an item the player carries forms with a worn outfit, activated. Which items pair with
    // which outfit is the combat side's player-weapon pair table, not built yet: no item pairs, and the
    // asks are only counted.
    bool ActivateOutfitPair(int32_t outfit, const cProp* item) {
        (void)outfit;
        (void)item;
        ++mOutfitPairAsks;
        return false;
    }
    int32_t GetOutfitPairAsks() const { return mOutfitPairAsks; }

private:
    void ClearPairs();
    tActorWeapon mPairs[MAX_RECORDED_ACTORS];
    tWeaponAim mAim;
    int32_t mAimMode = 0;
    bool mPromptUp = false;
    int32_t mOutfitPairAsks = 0;
};
