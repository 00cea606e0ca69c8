// What the survivor behaviours ask of the game around them that has no home of its own yet: the
// actors and players, the definition an NPC was made from, the props in their hands, the line of
// fire, the survivors' persistent records, the dialogue queue, banks, reactions and broadcasts.
// Each answer defaults to a neutral one (no actor, no prop, no record, nothing seen); the game
// installs its own world, tests script one. The actors, players, definitions and level come from the
// scene and the item manager when there are any.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"

class cBroadcastEvent;
class cGameActor;
class cGunShotFiredBroadcastEvent;
class cProp;
class cSurvivorItem;
class cZombieInfo;

// What the behaviours keep in a survivor's persistent record: its precious item's health (-1 while
// unset), the reunion mark and the nature index. The safe house's records carry these fields.
struct tSurvivorRecord {
    static constexpr float UNSET_HEALTH = -1.0f;
    static constexpr int32_t NO_NATURE = -1;
    float mPreciousItemHealth = UNSET_HEALTH;
    bool mReunited = false;
    // The nature the survivor was given during play, NO_NATURE for its definition's.
    int32_t mNatureIndex = NO_NATURE;
};

// What the ray along a gun's muzzle met.
struct tLineOfFireHit {
    bool mHit = false;
    cGameActor* mActor = nullptr;
    cZombieInfo* mZombie = nullptr;
    // The hit object lets shots through.
    bool mPassesShots = false;
    uint32_t mKindBits = 0;
    // A prop held by or attached to a zombie, or one of the target actor's own held or attached objects.
    bool mHeldOrAttachedByTarget = false;
};

// The actor's sight test for a survivor; false for no actor.
bool SurvivorSeesPoint(const cGameActor* actor, const COORD3& point);

class cSurvivorWorld {
public:
    // The safe-house levels.
    static constexpr int32_t SAFE_HOUSE_LEVELS[] = {40, 18};

    virtual ~cSurvivorWorld() = default;
    // The world the behaviours use: the installed one, else one that answers neutrally.
    static cSurvivorWorld& Get();
    static void Install(cSurvivorWorld* world);

    // ---- Time and actors ----
    virtual float GetFrameTime() { return 1.0f / 30.0f; }
    virtual float GetGameTime() { return 0.0f; }
    virtual int32_t GetPlayerCount();
    virtual cGameActor* GetPlayer(int32_t index);
    virtual cGameActor* GetLocalPlayer();
    virtual cGameActor* FindActorByNameHash(uint32_t nameHash);
    // The survivor definition an NPC was made from, or null.
    virtual cSurvivorItem* GetSurvivorItem(const cGameActor* actor);
    // The level the actor is in.
    virtual int32_t GetActorLevel(const cGameActor* actor);
    bool IsInSafeHouseLevel(const cGameActor* actor) {
        const int32_t level = GetActorLevel(actor);
        return level == SAFE_HOUSE_LEVELS[0] || level == SAFE_HOUSE_LEVELS[1];
    }
    // Whether the actor's current state is in the animation-state set of that number (21 hit
    // reactions, 22 attacks, 37 idle, 156 knocked down, 291 aiming); false for no actor or a number
    // the behaviours do not ask.
    virtual bool IsInAnimStateSet(const cGameActor* actor, int32_t set);
    // Whether the actor perceives the point (awareness arc, range and hearing).
    // A survivor's own sight (the actor's sight test, without the clear-line probe).
    virtual bool Perceives(const cGameActor* actor, const COORD3& point) { return SurvivorSeesPoint(actor, point); }
    // The motion type the NPC's body had before a paired animation took it over.
    virtual void RestoreBodyMotion(cGameActor* actor) { (void)actor; }

    // ---- Props in hand ----
    // The prop in the actor's hands or on its head.
    virtual cProp* GetHeldProp(const cGameActor* actor);
    // Anything in the actor's hold slots.
    virtual bool HoldsAnything(const cGameActor* actor);
    virtual bool IsGun(const cProp* prop) {
        (void)prop;
        return false;
    }
    // A prop that counts as a weapon in a player's hands.
    virtual bool CountsAsWeapon(const cProp* prop) {
        (void)prop;
        return false;
    }
    virtual float GetRateOfFire(const cProp* prop) {
        (void)prop;
        return 0.0f;
    }
    virtual bool HasAmmunition(const cProp* prop) {
        (void)prop;
        return false;
    }
    virtual void ResetReload(cProp* prop) { (void)prop; }
    // The prop's health: a dynamic prop's durability; 0 for any other.
    virtual float GetPropHealth(const cProp* prop) {
        (void)prop;
        return 0.0f;
    }
    // The prop bears the name the survivor's definition gives as its "PreciousItem".
    virtual bool IsPreciousItemOf(const cProp* prop, const cGameActor* survivor);
    // The ray from the weapon's muzzle along its forward axis; the game casts it through the shot world.
    virtual tLineOfFireHit CastLineOfFire(cGameActor* npc, cProp* weapon, float range) {
        (void)npc;
        (void)weapon;
        (void)range;
        return tLineOfFireHit();
    }
    // Fills the shot record of a shot of the NPC's weapon.
    virtual void FillShot(cGunShotFiredBroadcastEvent& event, cGameActor* npc, cProp* weapon) {
        (void)event;
        (void)npc;
        (void)weapon;
    }

    // ---- Missions, records and the rest ----
    // The survivor's persistent record, or null.
    virtual tSurvivorRecord* GetSurvivorRecord(const cSurvivorItem* survivor) {
        (void)survivor;
        return nullptr;
    }
    // The record of the survivor the NPC was made from.
    virtual tSurvivorRecord* GetPersistentRecord(const cGameActor* actor) {
        return GetSurvivorRecord(GetSurvivorItem(actor));
    }
    // Whether a spawn action in the mission chain at the front of the dialogue queue names the NPC.
    virtual bool DialogueQueueSpawnsNPC(uint32_t npcNameHash) {
        (void)npcNameHash;
        return false;
    }
    // A survivor's line spoken with its speaker.
    virtual void PlayDialogue(int32_t speaker, int32_t line) {
        (void)speaker;
        (void)line;
    }
    virtual void LoadAnimBank(const char* path, int32_t kind, int32_t flags, int32_t time) {
        (void)path;
        (void)kind;
        (void)flags;
        (void)time;
    }
    virtual void PlayReaction(cGameActor* actor, int32_t animation, int32_t kind, const COORD3& position) {
        (void)actor;
        (void)animation;
        (void)kind;
        (void)position;
    }
    virtual float Random(float low, float high) {
        (void)high;
        return low;
    }
    // Sends through the scene's broadcast manager.
    virtual void Broadcast(cBroadcastEvent& event, const char* sourceFile, int32_t line);
};
