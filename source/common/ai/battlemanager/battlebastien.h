// The battle of the players against Bastien (index 0): the chef in its first boss slot, the seven props
// of his kitchen by name, the flag he sets while he stands in his retreat pose, and the end of his
// grapple's minigame, which it hands to his logic's block. The rest runs on the battle interface's
// defaults: it is started, loads its file, waits for its registered boss and ends with him.
#pragma once

#include <cstdint>

#include "source/common/ai/battlemanager/battleinterface.h"
#include "source/common/ai/battlemanager/battleutil.h"

class cBossNode;
struct cNPCAIBastienStateData;

class cBattleBastien : public cBattleInterface {
public:
    static constexpr int32_t INDEX = 0;
    static constexpr const char* BOSS_NAME = "boss_chef";
    static constexpr int32_t NUM_PROPS = 7;
    static constexpr int32_t GRAPPLE_FOOD_PROP = 6;
    static constexpr int32_t THROWING_PAN_PROP = 1;
    static constexpr int32_t PAN_THROW_KIND = 22;
    static constexpr int32_t PAN_THROW_VALUE = 10;
    static const char* const PROP_NAMES[NUM_PROPS];

    explicit cBattleBastien(const tBattleRecord& record);

    void RegisterBosses() override;
    void OnStart() override {
        mRetreated = false;
        mGrabbed = mBeaten = false;
    }
    // The throwing pan is thrown as its own kind.
    void OnReady() override;
    // Beaten counts only while the chef holds nobody.
    void UpdateBattle(float dt) override;
    // On the host or offline, the chef logic's debug display.
    void PostUpdateBattle(float value) override;
    bool UsesGrappleMeter() override { return true; }
    bool UsesBattleCamera() override { return true; }
    // Framed from 75 degrees and 50 down, 3.0 away.
    void GetBattleCameraSettings(tBattleCameraParams* settings) override {
        SetBattleFraming(settings, 1.308997f, -0.872665f, 3.0f, 1.3f, 2.5f);
    }
    // His kitchen props from the grapple food down to the throwing pan go to him marked, the pan unmarked.
    void OnReadyHost() override;
    // The boss minigame ended (3 broken free, 4 held): the chef's grapple phase takes the mode.
    void OnBossGrappleEnd(tAIWord player, tAIWord boss, tAIWord mode) override;
    void OnBossGrappleStart(tAIWord player, tAIWord boss) override;
    // The chef's blockable blows become grapple or plain blows (none on a victim he holds), and blows on
    // him while he blocks or winds up a throw do nothing (a grab blow then sparks); other blows on him do
    // nothing until his guard count reaches its limit.
    void OnHit(tHitInfo& hit) override;
    static constexpr int32_t HIT_TYPE_GRAPPLE_BLOW = 5;
    static constexpr int32_t HIT_TYPE_PLAIN_BLOW = 7;
    static constexpr int32_t GUARD_ANIM_BLOCK = 3;
    static constexpr int32_t GUARD_ANIM_WINDUP = 12;
    static constexpr int32_t GUARD_EFFECT = 43;
    static constexpr int32_t GUARD_EFFECT_BONE = 15;
    // The spark's direction: this much of the chef's facing and a random sideways share.
    static constexpr float SPARK_FORWARD = 0.6f;
    static constexpr float SPARK_SIDE_MIN = 0.15f;
    static constexpr float SPARK_SIDE_MAX = 0.25f;
    // The direction of the spark for a facing and a signed sideways share.
    static COORD3 SparkDirection(float heading, float side);
    // Whether the hit type on the chef is one his guard can take.
    static bool IsGuardedType(int32_t type);

    // The kitchen prop of the slot, null outside 0 to 6 or when it is not in the world.
    cDynamicProp* GetProp(int32_t slot) const { return slot >= 0 && slot < NUM_PROPS ? GetWeapon(slot) : nullptr; }
    // A boss node's index in the loaded node list and back; -1 and null for none.
    int32_t NodeIndexOf(const void* levelNode) const;
    const cBossNode* NodeAt(int32_t index) const;

    // The chef logic's block of the boss, null without one.
    cNPCAIBastienStateData* ChefBlock() const;

    bool mRetreated = false;
    bool mGrabbed = false;
    bool mBeaten = false;
};
