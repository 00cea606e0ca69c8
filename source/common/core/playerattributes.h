// The per-player levels of the 25 abilities gameplay scales its values by. Gaining the first level of
// attribute 14, or losing the last, is announced to every peer.
#pragma once

#include <cstdint>

class cScene;

class cPlayerAttributes {
public:
    static constexpr int32_t NUM_ATTRIBUTES = 25;
    static constexpr int32_t PARTY_ATTRIBUTE = 14;

    void Init();
    // unit x level; with "missions_everything_unlocked" a level of 0 or less counts as 1.
    float GetScaledAttribute(int32_t attribute) const;
    int32_t GetLevel(int32_t attribute) const;
    // The first three entries are the player's skill flags: a flag is set while its entry has a level.
    static constexpr int32_t NUM_SKILL_FLAGS = 3;
    bool GetFlag(int32_t flag) const { return flag >= 0 && flag < NUM_SKILL_FLAGS && mLevels[flag] > 0; }
    int32_t CountSkillFlags() const { return GetFlag(0) + GetFlag(1) + GetFlag(2); }
    void SetLevel(int32_t attribute, int32_t level);

    // Called before a level is added, and after a level is removed.
    void OnAttributeRaised(int32_t attribute, cScene* scene);
    void OnAttributeLowered(int32_t attribute, cScene* scene);

    uint32_t mHeader = 0;
    int32_t mLevels[NUM_ATTRIBUTES] = {};
};

// The player character's side: a raise announces itself and then adds the level; a reset removes every
// level one at a time, attribute 0 to 24.
void RaisePlayerAttribute(cPlayerAttributes& attributes, int32_t attribute, cScene* scene);
void ResetPlayerAttributes(cPlayerAttributes& attributes, cScene* scene);
