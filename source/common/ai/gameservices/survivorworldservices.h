// The game's answers to what the survivor behaviours ask of the world around them: the scene's clock,
// its random source, the animation banks and the reactions of the survivors' goals. The actors,
// players, definitions, level, sight and broadcasts are the base world's own answers; the records are
// the safe house's.
#pragma once

#include "source/common/assets/assetfactoryobjects/item/survivorbehaviours/survivorworld.h"

class cGameSurvivorWorld : public cSurvivorWorld {
public:
    float GetFrameTime() override;
    float GetGameTime() override;
    float Random(float low, float high) override;
    void LoadAnimBank(const char* path, int32_t kind, int32_t flags, int32_t time) override;
    void PlayReaction(cGameActor* actor, int32_t animation, int32_t kind, const COORD3& position) override;
    // The survivor's record among the safe house's persistent records.
    tSurvivorRecord* GetSurvivorRecord(const cSurvivorItem* survivor) override;
    // The guns are the props whose game object is one; any player weapon counts as a weapon. The rate,
    // the clip and the reload are the gun's own, and the shot is the gun's prepared shot.
    bool IsGun(const cProp* prop) override;
    bool CountsAsWeapon(const cProp* prop) override;
    float GetRateOfFire(const cProp* prop) override;
    bool HasAmmunition(const cProp* prop) override;
    void ResetReload(cProp* prop) override;
    float GetPropHealth(const cProp* prop) override;
    // The NPC's physics proxy gets back the motion type it had saved.
    void RestoreBodyMotion(cGameActor* actor) override;
    void FillShot(cGunShotFiredBroadcastEvent& event, cGameActor* npc, cProp* weapon) override;
    // The first thing the shot world meets from the weapon's launch point along its forward axis, the
    // shooter's own body left out. The physics objects carry no mark of letting shots through and no kind
    // bits, so a hit prop or wall stops the line.
    static constexpr int32_t LINE_OF_FIRE_HITS = 4;
    tLineOfFireHit CastLineOfFire(cGameActor* npc, cProp* weapon, float range) override;
    // The spawn action above the front conversation's node, read from the dialogue manager's ring.
    bool DialogueQueueSpawnsNPC(uint32_t npcNameHash) override;
    // A survivor's line joins the dialogue manager's subtitle lines.
    void PlayDialogue(int32_t speaker, int32_t line) override;
};

void InstallSurvivorWorld();
void RemoveSurvivorWorld();
