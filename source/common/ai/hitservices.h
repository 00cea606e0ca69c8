// What hit processing asks of the props, weapons, themes, battles, minigames and the session: one
// object the AI manager holds, whose answers stand neutral (no prop, no bonus, nothing taken) until
// the subsystems behind them take over its operations. Tests hand in their own.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"

class cGameActor;
class cDynamicProp;
class cEnvironmentManager;
class cPlayerConditionManager;
class cProp;
class cScene;
class cSceneObject;
struct tHitInfo;

class cHitServices {
public:
    virtual ~cHitServices() = default;

    // ---- Props and their definitions ----
    // Through the environment manager when there is one.
    virtual cProp* FindPropByInstanceId(int32_t id);
    virtual int32_t GetPropInstanceId(const cProp* prop);
    // The prop as the dynamic prop an event names, or null.
    virtual cDynamicProp* AsDynamicProp(cProp* prop);
    virtual cGameActor* GetPropHolder(const cProp*) { return nullptr; }
    virtual cGameActor* GetPropLastThrower(const cProp*) { return nullptr; }
    virtual COORD3 GetPropPosition(const cProp* prop);
    virtual bool HasDefinition(const cProp*) { return false; }
    // Whether the prop's definition carries that name ("QueenBeeJar", "WallOfFire").
    virtual bool IsPropNamed(const cProp*, const char*) { return false; }
    // The impact damage of the definition's weapon information; false without one.
    virtual bool GetImpactDamage(const cProp*, float*) { return false; }
    // The definition's attack damage for an attacker and a hit, with the two query kinds.
    virtual float GetAttackDamage(const cProp*, cGameActor*, const tHitInfo&, int32_t, int32_t) { return 0.0f; }
    virtual float GetThrowStrength(const cProp*) { return 0.0f; }
    virtual bool IsSpecialWeapon(const cProp*) { return false; }
    // Puts the carrier's proxy and the carried object's physics object into one collision group.
    virtual void GroupCarrierWithObject(cGameActor*, cSceneObject*) {}

    // ---- Themes, missions, party, battles, minigames, session ----
    virtual float SumThemeBonus140(const cGameActor*) { return 0.0f; }
    virtual float GetBestThemeBonus(const cProp*) { return 0.0f; }
    virtual float GetThemeBonus136(const cProp*) { return 0.0f; }
    virtual float GetSurvivorDamageFactor() { return 1.0f; }
    virtual int32_t GetNPCPartySize() { return 0; }
    // The actor's boss kind; 0 for an actor that is no boss.
    virtual int32_t GetBossType(const cGameActor*) { return 0; }
    // The battle in progress, then the minigame, may take the hit over.
    virtual bool OfferHitToBattle(tHitInfo&) { return false; }
    // The minigame manager answers these in the game.
    virtual bool OfferHitToMinigame(tHitInfo&) { return false; }
    virtual int32_t GetMinigameKind() { return -1; }
    // The player condition manager's last word on a reaction.
    virtual bool PlayerConditionAllowsReaction(const tHitInfo& hit);
    virtual bool IsOnlineCoop() { return false; }
    // Whether the connection mesh's traffic can take that many more units of events this frame.
    virtual bool HasEventRoom(int32_t) { return true; }
    // A random float in [0, 1).
    virtual float RandomUnit();

    // The environment manager the prop queries go to; the AI manager keeps it current.
    cEnvironmentManager* mEnvironment = nullptr;
    cPlayerConditionManager* mConditions = nullptr;
};
