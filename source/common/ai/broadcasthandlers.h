// What the files of broadcast handlers share: the common entry check, the managers a handler reaches
// through its scene, and the registration of each family into the handler table.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "source/common/ai/aimanager.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/handlerservices.h"
#include "source/common/core/scene.h"

namespace broadcasthandlers {

inline bool IsFor(const tBroadcastMessage& envelope, const cBroadcastEvent* event, int32_t type) {
    return event && envelope.GetType() == type;
}

inline cAIManager* AI(cScene* owner) { return owner ? owner->GetAIManager() : nullptr; }

inline cBroadcastManager* Broadcasts(cScene* owner) {
    cAIManager* ai = AI(owner);
    return ai ? ai->GetBroadcastManager() : nullptr;
}

inline cHandlerServices* Services(cScene* owner) {
    cAIManager* ai = AI(owner);
    return ai ? &ai->GetHandlerServices() : nullptr;
}

// Whether the session host sent the event, or this machine when it hosts or plays offline.
bool IsSentByHost(cScene* owner, const cBroadcastEvent& event);

// Shows or hides a prop through its hidden flag.
void SetPropHidden(cDynamicProp* prop, bool hidden);

// Sends a follow-up event from inside a handler: it is handled on the spot by the local dispatch.
void Send(cScene* owner, cBroadcastEvent& event, int32_t routingMode, const char* file, int32_t line);

// A weapon slot claim (event 115) from a peer counts only for the sender's own player, and only
// players 0 and 1 own item model slots: any other player's range is all 28. A claim this machine
// stamped itself (its own, or one re-made from a join stream) passes.
bool IsOwnWeaponSlotClaim(int32_t senderUser, int32_t localUser, int32_t player);

// A minigame score (points event, or a player's final result) counts from this machine, from the
// scorer's own machine, or from the host.
bool IsOwnMinigameScore(int32_t senderUser, int32_t localUser, int32_t scorer);

// The actor index the effect spawner takes: players 0 to 3, NPC slots after them; -1 for none.
int32_t GetEffectActorIndex(cScene* owner, const cGameActor* actor);

// The packed word of PlayHighLevelEffects, each field checked: -1 or 0 where it names nothing or
// something past its table (effect ids 1 to 370, players 0 to 3, NPC slots 0 to 9).
struct tPlayHighLevelEffectsWord {
    int32_t mZombieIndex = -1;
    int32_t mPropLocator = 0;
    int32_t mBodyLocator = -1;
    int32_t mActorIndex = -1;  // players 0 to 3, NPCs 4 to 13
    int32_t mSoundKind = -1;
    int32_t mImpactEffect = 0;
    int32_t mBodyEffect = 0;
    int32_t mPropEffect = 0;
    bool mHasSnapshot = false;
};
tPlayHighLevelEffectsWord UnpackHighLevelEffects(uint64_t packed);
// The word the sender packs; fields outside their bits are cut to them.
uint64_t PackHighLevelEffects(const tPlayHighLevelEffectsWord& word);
MATRIX44 ImpactAxes(const COORD3& direction, const COORD3& position);

// A static prop's id: its index in the zone's static prop array and the zone.
struct tStaticPropId {
    int32_t mIndex = 0;
    int32_t mZone = 0;
};
tStaticPropId UnpackStaticPropId(int32_t packed);
tTriggerVolumeSetup MakeTriggerVolumeSetup(const cTriggerVolumeCreationBroadcastEvent& creation);

// What OnObjectsSwapped carries: the controller's slot, the prop taken and the object given.
struct tObjectsSwapped {
    int32_t mSlot = -1;
    cDynamicProp* mProp = nullptr;
    cDynamicProp* mGiven = nullptr;
};
// The voice line of an AudioOnVardo kind; null for a kind that has none.
const char* AudioOnVardoName(int32_t kind);
// The pick-up arbitration: whether the actor may take the prop from whoever holds it. A player of a
// lower slot takes it from a player of a higher one, who is made to let go first.
bool AllowPickup(cScene* owner, cGameActor* actor, cDynamicProp* prop);
// The two hold-release operations the zombie handlers share: freeing an actor from a zombie's hold,
// and letting the zombie go towards a position.
void FreeActorFromZombie(cScene* owner, cGameActor* actor, cZombieInfo* zombie);
void LetZombieGoAt(cScene* owner, cGameActor* actor, cZombieInfo* zombie, const COORD3& position);

// The animation of the second half of a sliced zombie: the partner of the first half's animation in
// the table of the hit type, or the same animation when it has none.
constexpr int32_t HIT_TYPE_SLICED_BY_BONE = 2;
uint32_t MirrorSlicedAnimation(uint32_t animation, int32_t hitType);
// How near an explosion sounds: 0 inside the big radius, 1 inside the small one, else 100.
int32_t ExplosionProximity(float radius, float distanceSquared, float bigFactor, float smallFactor);

// What the actor and combat handlers share: an AV event with plain values, the scene's time, the
// weapon action a peer names (0 to 8, else none), and the health a revival gives for the revive
// item's heal value.
constexpr int32_t NUM_WEAPON_ACTIONS = 9;
constexpr int32_t NO_WEAPON_ACTION = -1;
constexpr float FULL_HEALTH = 100.0f;
void PostAVEvent(cScene* owner, int32_t id, std::initializer_list<tAIWord> values);
float SceneSeconds(const cScene* owner);
int32_t WeaponActionOrNone(int32_t value);
int32_t RevivedHealth(float healValue);
// The camera's follow heading while a player carries an NPC of a carry kind: behind the player,
// turned for kinds 1 and 3, kept within -pi to pi.
float CarryCameraHeading(float playerHeading, int32_t carryKind);

using tHandlerTable = cBroadcastManager::tHandler (&)[NUM_BROADCAST_EVENT_TYPES];
void RegisterPropHandlers(tHandlerTable table);
void RegisterPlayerHandlers(tHandlerTable table);
void RegisterZombieHandlers(tHandlerTable table);
void RegisterActorHandlers(tHandlerTable table);
void RegisterCombatHandlers(tHandlerTable table);
void RegisterNegotiationHandler(tHandlerTable table);
void RegisterSessionHandlers(tHandlerTable table);
void RegisterMinigameHandlers(tHandlerTable table);
void RegisterCasinoHandlers(tHandlerTable table);
// A player left the session: its wait flags, marks and pending requests go, and the waiting notice
// closes, so the machine that stays does not wait for an answer that never comes.
void ForgetNegotiationPlayer(cScene* owner, int32_t player);

}  // namespace broadcasthandlers
