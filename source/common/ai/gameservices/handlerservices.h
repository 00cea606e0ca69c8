// The game's answers to what the broadcast handlers ask of the parts they act on. The definitions are
// split by the sections of the handler services, one file per section, so the subsystem that takes a
// section over finds its file: handlerprops.cpp, handlerphysics.cpp, handlerzones.cpp,
// handlerdoors.cpp, handlertriggervolumes.cpp and handlerzombies.cpp. An operation not declared here
// keeps the handler services' own answer (the effects section's are the AI manager's own forwarding).
#pragma once

#include <cstdint>

#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/handlerservices.h"
#include "source/common/assets/worldobjects.h"

class cAVManager;

class cGameHandlerServices : public cHandlerServices {
public:
    static constexpr int32_t NUM_VOLUMES = cEnvironmentManager::MAX_TRIGGER_VOLUMES;

    // ---- Props and their extensions through zombie damage, grapples, riding, creation ----

    // Props and their extensions (handlerprops.cpp).
    // Vehicles answer as vehicles and any other game object as other, besides the base's kinds.
    ePropExtension GetExtension(const cDynamicProp* prop) override;
    // The game object's type id.
    int32_t GetExtensionKind(const cDynamicProp* prop) override;
    // The basic mobile prop (the ball a player rolls about in) has an actor while one is inside it.
    cGameActor* GetMobilePropActor(const cDynamicProp* prop) override;
    void SetThrower(cDynamicProp* prop, cGameActor* thrower) override;
    // A prop's render bits are its control word's player marks, kept in its control record.
    bool HasRenderOwner(const cDynamicProp* prop) override;
    bool HasRenderFlags(const cDynamicProp* prop) override;
    void SetRenderLayerBits(cDynamicProp* prop, int32_t player, int32_t mark, bool clear) override;
    // Boss weapons and battle props keep the render class the per-frame update leaves alone.
    void SetActorFixedRenderClass(cDynamicProp* prop) override;
    void ThrowProp(cDynamicProp* prop, const tEventObjectRef& thrower, const COORD3& velocity,
                   const COORD3& spin) override;
    // The environment manager's prop callback of that kind.
    void RunPropOpCode(cDynamicProp* prop, int32_t code) override;
    // The alternate-state prop takes the prop's place.
    void SwapPropState(cDynamicProp* prop) override;
    // A gun's reload ends on every machine: its clip is full again.
    void ClearGunReloadCounters(cDynamicProp* prop) override;
    // A peer's move of a held prop to another bone: the bone becomes the prop's carry layer and attach
    // bone, the hold offset and rotation go to its item definition, which every prop of it shares.
    void SetAttachment(cDynamicProp* prop, int32_t bone, const COORD3& offset, const QUAT& rotation) override;
    void DetachLinkedPart(cDynamicProp* prop) override;
    // A player weapon's activation.
    void Activate(cDynamicProp* prop, int32_t kind, cScene* scene, int32_t value) override;
    // The delayed-activation object's activation.
    void ActivateDelayed(cDynamicProp* prop) override;
    void RestartKeyedTimer(cDynamicProp* prop, int32_t code) override;
    void ClearKeyedTimer(cDynamicProp* prop, int32_t code) override;
    // A used-up portable prop's value is the zombie it is stuck on (0 for none or another prop).
    tAIWord GetPortableValue(const cDynamicProp* prop) override;

    // The player AI (handlerplayer.cpp): the weapon break of an exploded held prop, the protection
    // timer, and a pushable's collision a peer arbitrated: a cart still in its last impact's hold is
    // busy, and an arbitration ends by starting that hold on both carts.
    void HandlePropExpired(cGameActor* actor, cDynamicProp* prop) override;
    void SelectDayNightTuning(cGameActor* actor) override;
    void ApplyPushableCollision(cDynamicProp* pushable, cDynamicProp* other, const tPushableCollision& collision,
                                int32_t animState) override;
    bool IsPushableBusy(const cDynamicProp* pushable) override;
    void EndPushableArbitration(cDynamicProp* pushable) override;
    // A prop made the used prop counts as a use: the on-foot logic's next use rests from then.
    void NotedUseTime(cGameActor* actor, float seconds) override;

    // Cinematics (handlermissions.cpp): an exclusive cinematic in the gameplay flow.
    bool IsExclusiveCinematicInFlowState5() override;

    // Physics (handlerphysics.cpp).
    void UpdateCollisionFilterOnEntity(cPhysicsObject* object) override;
    // The physics library's collision groups: the pair, the thrower's proxy (or the throwing zombie's
    // body) with the thrown prop, and an actor's proxy with the zombie grabbing or letting it go.
    void GetGroupForPair(cPhysicsObject* a, cPhysicsObject* b, float lifetime) override;
    void GroupThrowerWithProp(cGameActor* thrower, cZombieInfo* zombie, cDynamicProp* prop, float lifetime) override;
    void GroupActorWithZombie(cGameActor* actor, cZombieInfo* zombie, float lifetime) override;

    // Doors (handlerdoors.cpp): the door's use reaches the AV manager's reactions.
    void NotifyAVDoorUsed(cDynamicProp* door, cGameActor* actor) override;

    // Zones (handlerzones.cpp): the level's zones and the static props of their instances.
    bool IsZoneLoaded(int32_t zone) override;
    int32_t GetZoneStaticPropCount(int32_t zone) override;
    cProp* GetZoneStaticProp(int32_t zone, int32_t index) override;
    // The meshes of the prop's model a destruction may name: its collision meshes (the drawn
    // meshes marked as collision and the archive's own list) and its drawn meshes; 0 without a model.
    int32_t GetCollisionMeshCount(const cProp* prop) override;
    int32_t GetRenderMeshCount(const cProp* prop) override;

    // Health and deaths (handlerhealth.cpp): the status keeps the health, the last damage and the
    // dead byte; the AV manager hears of a change and telemetry reports it.
    void SetActorHealth(cGameActor* actor, float health, float damage) override;
    void SetDead(cGameActor* actor, bool dead) override;
    void NoteDeathBy(cGameActor* actor, int32_t bodyType, bool kindEnabled) override;
    void NotifyAVHealthChange(cGameActor* actor, float health) override;
    void ReportActorEvent(cGameActor* actor, float oldValue, float newValue, const char* label) override;
    // A revive item heals by its food's health boost; any other item heals by nothing.
    float GetReviveHealValue(const cDynamicProp* item) override;

    // Trigger volumes (handlertriggervolumes.cpp).
    // A volume of the pool shaped as the event describes it, registered with the scene's environment
    // manager; false when every volume of the pool is registered or the registry is full. A mission
    // volume keeps its trigger by name hash, the required prop and whether it fires on every entry; a
    // trigger's volume made again is the same volume. The zombie set's name and rotation have no place
    // on a volume until zombies (11) read them.
    bool CreateTriggerVolume(const tTriggerVolumeSetup& setup) override;
    // MissionTrigger kind 0: the volume of that name hash fires its mission trigger for the player;
    // false for a hash that names no volume of this machine or a volume no trigger owns.
    bool FireItemTrigger(uint32_t volumeHash, int32_t player) override;
    // The definition's action type.
    int32_t GetTriggerVolumeItemKind(const cTriggerVolumeProp* volume) override;
    // The volume's accepted action of that kind, for the actor.
    void RunTriggerVolumeAction(cTriggerVolumeProp* volume, cGameActor* actor, int32_t kind) override;
    // A refused level switch lets the volume ask again: its level change was sent once.
    void ClearVolumeUseFlag(cTriggerVolumeProp* volume) override;

    // The zombie's ragdoll (zombieragdollservices.cpp): its state, its start from the pose, its pins
    // to a prop and its launch.
    int32_t GetRagdollState(const cZombieInfo* zombie) override;
    bool StartRagdoll(cZombieInfo* zombie) override;
    bool IsRagdollPinned(const cZombieInfo* zombie) override;
    void ReleaseRagdoll(cZombieInfo* zombie) override;
    void PinRagdollBone(cZombieInfo* zombie, int32_t bone, cDynamicProp* prop, const COORD3& point,
                        float time) override;
    void LaunchRagdoll(cZombieInfo* zombie, const tZombieLaunch& launch) override;
    // The impale record: a zombie pinned to the holder's weapon is held on it, and an actor that stuck
    // its weapon in a zombie impales it.
    void NoteZombieStuckToWeapon(cGameActor* holder, cZombieInfo* zombie) override;
    void NoteWeaponStuckInZombie(cGameActor* actor) override;

    // Zombies, session, zombie damage, riding and creation (handlerzombies.cpp): the props, items,
    // vehicles and effects these events act on.
    // The machines the session layer counts.
    int32_t GetSessionPlayerCount() override;
    // The active user's session game type while its session client is in a session (0 the game show,
    // 1 co-op): the platform's answer, else the client's; 2 outside a session.
    int32_t GetSessionMode() override;
    // The active user's client's peer record in the player slot; 0 without a client or for an empty slot.
    tAIWord GetPeerRecord(int32_t slot) override;
    // The spawned NPC joins the zombie attraction list as a human, its reach given in metres.
    void AddZombieAttraction(cGameActor* actor, float radius, float maximum, float flag) override;
    // The AV manager's break effect and sound of a broken portable prop.
    void NotifyAVPropBroke(cDynamicProp* prop) override;
    // The prop of the vehicle the actor is in.
    cDynamicProp* GetRiddenBladeVehicle(cGameActor* actor) override;
    cDynamicProp* GetRiddenVehicle(cGameActor* actor) override;
    // The world position of a vehicle bone of the prop.
    COORD3 GetVehicleNodePosition(cDynamicProp* prop, int32_t node) override;
    // A timed effect that follows the prop at its vehicle bone.
    void SpawnTimedOnProp(int32_t effect, int32_t actorIndex, cDynamicProp* prop, int32_t locator) override;
    bool IsPlayerWeapon(const cDynamicProp* prop) override;
    void SetPropPosition(cDynamicProp* prop, const COORD3& position) override;
    const cBaseItem* FindItemByHash(uint32_t nameHash) override;
    bool IsPushableItem(const cBaseItem* item) override;
    // The zombie manager's spawn placer: a free, grounded spot near the point.
    bool FindSpawnPoint(const COORD3& position, COORD3* found) override;
    // Made at once on every machine at the reference prop, with the reference's owner.
    cDynamicProp* SpawnReplacementProp(const char* itemName, cDynamicProp* reference, int32_t kind) override;
    bool HasExplosivePart(const cDynamicProp* prop) override;
    // The explosive item's sound kind and radius, and the effect of the item's entry of trigger code 13.
    static constexpr int32_t EXPLOSION_EFFECT_CODE = 13;
    tExplosiveInfo GetExplosiveInfo(const cDynamicProp* prop) override;
    // The scene's clock.
    float GetSceneTime() override;
    // The scene's zombie manager: its records, the queued full update, destruction with the record
    // given back to its pool, the pool of an index (-1 for none), the clip slots a cut needs.
    int32_t GetZombieCount() override;
    // The zombie's pose and body: its bones, render matrix and heading, and its body placed or stopped.
    bool GetZombieBoneMatrix(const cZombieInfo* zombie, int32_t bone, MATRIX44* out) override;
    bool GetZombieRenderMatrix(const cZombieInfo* zombie, MATRIX44* out) override;
    float GetZombieRenderHeading(const cZombieInfo* zombie) override;
    int32_t GetZombieBoneCount(const cZombieInfo* zombie) override;
    void StopZombieBody(cZombieInfo* zombie) override;
    void PlaceZombieBody(cZombieInfo* zombie) override;
    // The hit's reaction animation becomes the zombie's pending move request.
    void SetZombieHitMoveRequest(cZombieInfo* zombie, int32_t animation, float heading, bool restart) override;
    // The combat manager's reaction choice; the zombie's animation record is its animation part.
    uint32_t SelectZombieHitReaction(const tHitInfo& hit, int32_t reaction, float* heading) override;
    // The blade cycle's kill plays the reaction choice's slice animation ("weaponslicehorizontal"),
    // the blade travelling the way the zombie faces.
    int32_t ChooseBladeHitAnimation(cZombieInfo* zombie) override;
    // The zombie record a cut-off half would take: the top of the player's pool (-1 when it is empty).
    int32_t GetArbitrarySliceIndex(int32_t player) override;
    // The combat manager cuts the zombie in two along the plane, the partner taking the other half.
    void KillZombieByExplosion(cGameActor* attacker, cZombieInfo* zombie, cZombieInfo* partner, const COORD3& point,
                               const COORD3& normal, int32_t hitPart) override;
    // The holder (the actor given, else the prop's) lets go and the prop flies along the holder's facing
    // at the item's throw angle, with the holder's throw force for a negative strength; without a
    // holder it goes straight up.
    void ThrowPropFromActor(cGameActor* actor, cDynamicProp* prop, float strength) override;
    // The environment's prop of the prop's stuck-part instance id; none for -1 or an id no prop has.
    cDynamicProp* GetStuckPart(cDynamicProp* prop) override;
    bool ZombieHasAnimationPart(const cZombieInfo* zombie) override;
    void SetZombieMoveRequest(cZombieInfo* zombie, uint32_t animation, float heading) override;
    void AcquireZombieForUse(cZombieInfo* zombie, int32_t mode) override;
    void DestroyZombieNow(cZombieInfo* zombie) override;
    int32_t GetPoolOfZombie(int32_t index) override;
    // Who decides a zombie, from its network authority (zombieownershipservices.cpp): owned here;
    // the local ownership kind cleared; a hit on a zombie locked to another user is that user's to
    // decide; a peer's sync check compared with the records here.
    bool IsZombieLocallyOwned(const cZombieInfo* zombie) override;
    void ClearZombieOwnershipKind(cZombieInfo* zombie) override;
    int32_t ArbitrateZombieDamage(cZombieInfo* zombie, cGameActor* attacker) override;
    void CompareZombieSync(const cZombieSyncCheckBroadcastEvent& check) override;
    // Fire and freezing (zombiefireservices.cpp): the timed effect and the freezing hit reach the
    // zombie's own fire and freeze.
    void SetOnFire(cZombieInfo* zombie, float seconds, cBaseItem* item, cGameActor* actor) override;
    void Freeze(cZombieInfo* zombie, float seconds, float rate, float level) override;
    void FreezeZombie(cZombieInfo* zombie, float seconds, float rate, const cBaseItem* item) override;
    // A player weapon whose hit sets zombies on fire lights the zombie it hit for 40 to 70 s, by the
    // weapon's holder. Its other hit effects (the body-part burn, the hit reaction and the move to
    // the prop) are still to be given by the zombies' burn and hit reactions.
    void ApplyPropHitZombieEffect(cDynamicProp* prop, cZombieInfo* zombie, const COORD3& direction,
                                  bool ragdoll) override;
    // The AV manager's effects of the blow: the attack type chooses them, the hit part is their bone.
    void PlayZombieHitEffects(const tZombieHitEffects& effects) override;
    bool HasFreeEventSlots(int32_t strict) override;
    // The asset manager's enemy animation bank of that kind, loaded unless it is already.
    void LoadEnemyAnimBank(int32_t kind) override;
    // The animation state the zombie plays, with its set's key.
    void PlayZombieAnimation(cZombieInfo* zombie, int32_t state, int32_t key) override;
    // The zombie's body ends its latch.
    void EndZombieLatch(cZombieInfo* zombie) override;
    // Props onto zombies (handlerzombieprops.cpp): a created prop sits on the bone itself; registering
    // lists it in the zombie's attached props and the scene's registry of props stuck on zombies.
    void AttachPropToZombieBone(cDynamicProp* prop, cZombieInfo* zombie, int32_t bone, bool flag) override;
    void RegisterZombieProp(cZombieInfo* zombie, cDynamicProp* prop) override;
    void UnregisterZombieProp(cZombieInfo* zombie, cDynamicProp* prop) override;
    // A zombie holder is a corpse-attracting lure: its places are the lure's ten claims, a place used
    // while its claim state is not free. A slot machine's user is its attached zombie.
    bool IsZombieHolder(const cDynamicProp* prop) override;
    bool GetHolderPlace(const cDynamicProp* prop, int32_t place, cZombieInfo** zombie, bool* used) override;
    void SetHolderPlace(cDynamicProp* prop, int32_t place, cZombieInfo* zombie) override;
    cZombieInfo* GetSlotMachineUser(const cDynamicProp* prop) override;
    // The prop the zombie's body holds; none without a body.
    cDynamicProp* GetZombieHeldProp(cZombieInfo* zombie) override;
    // The zombie a bounty hunter's pit event names, and the pit's centre.
    cZombieInfo* GetBountyZombie(int32_t index) override;
    COORD3 GetMinigameCentre(int32_t type) override;
    void SetSlotMachineUser(cDynamicProp* prop, cZombieInfo* zombie) override;
    // The props the scene's prop tracker holds, which a zombie taking a pushable picks its anchor among.
    int32_t GetPropTrackerAnchorCount() override;

    // ---- end of the props through zombie creation ----

private:
    // A volume of the pool is free while no registered trigger volume stands for it.
    bool IsInUse(const cEnvironmentManager& environment, const cTriggerVolume& volume) const;
    cEnvironmentManager* Environment() const;
    // The registered volume of the pool that the mission object of that name hash owns; null for none.
    cTriggerVolumeProp* FindMissionVolume(uint32_t missionObjectHash) const;
    // The trigger volume trigger of that name hash among the scene's mission objects; null for none.
    cMissionAction* FindMissionTrigger(uint32_t missionObjectHash) const;

    cTriggerVolume mVolumes[NUM_VOLUMES];

    // ======== From actors and their controllers to the end: each section's answers in its own file ========
public:
    // ---- Actors and their controllers (handleractors.cpp) ----
    // The vehicle-use state word of the actor's controller.
    void SetVehicleUseState(cGameActor* actor, int32_t state) override;
    // The prop the actor uses, kept in its status.
    void SetUsedProp(cGameActor* actor, cDynamicProp* prop) override;
    // The actor's controller is free unless the actor is busy with a special state.
    bool HasIdleController(cGameActor* actor) override;
    // The status's pending animation request is dropped.
    void ClearPendingAnimation(cGameActor* actor) override;
    // Controllers 1 and 2 (face and hands) of every player and NPC take a step of no time: their
    // states and events move on, their poses do not.
    void UpdateAnimationControllers() override;
    // The actor's own answer: a remote player always takes part.
    bool IsActorActive(const cGameActor* actor) override;
    // The actor's own requests and forced states (controllers outside 0..3 ignored); the second
    // argument of a forced state is the controller.
    void RequestAnimationState(cGameActor* actor, int32_t state, int32_t controller) override;
    void PlayAnimState(cGameActor* actor, int32_t state, int32_t controller) override;
    // The script events (handlerscript.cpp): a scripted action becomes the actor's pending request and
    // its scripted goal plays it from the start frame; clearing drops the request and stands the actor.
    void ForceScriptAction(cGameActor* actor, int32_t flags, const COORD3& position, float heading, float frame,
                           int32_t state) override;
    void ClearScriptAction(cGameActor* actor) override;
    // A scripted pair: the two share a collision group with no end, the partner becomes the actor's
    // animation partner (flag set, partner state the parent state), and each plays its state from the
    // start. Clearing ungroups both and, when the partner is the actor's, ends the partnership and
    // both scripted actions.
    void SetPartnerScript(cGameActor* actor, cGameActor* partner,
                          const cPartnerScriptInfoBroadcastEvent& info) override;
    void ClearPartnerScript(cGameActor* actor, cGameActor* partner) override;
    // The animation partner set on the actor alone, and ended when the partner is the actor's.
    void LinkAnimPartners(cGameActor* actor, cGameActor* partner, bool flag, int32_t state) override;
    void UnlinkAnimPartners(cGameActor* actor, cGameActor* partner) override;
    // The two proxies share a collision group for the duration (none or less: until released);
    // without a second actor the actor's groups are released.
    void GroupActors(cGameActor* actor, cGameActor* second, float duration) override;
    // The voice at the actor's head, as the boss cues play; none while its pose is suspended.
    void PlayNPCAudioEvent(cGameActor* actor, const char* name, float value) override;
    // The actor and its animation frame stand there (non-finite values refused by the actor).
    // Stored in the status info's request record, overwriting any request pending before.
    void SetAnimRequest(cGameActor* actor, int32_t state, cDynamicProp* target, const COORD3& position, float heading,
                        int32_t flags) override;
    void SetPositionAndHeading(cGameActor* actor, const COORD3& position, float heading) override;
    // The world's up axis again, as the actor's reset gives it.
    void SetActorUpVector(cGameActor* actor) override;
    // The heading turns to the root bone's in the pose and the root follows; without the bone, nothing.
    void SetRootFromBone(cGameActor* actor) override;
    // The animation frame's position (the scene position too unless the main state is absolute).
    void SetAbsTransPosition(cGameActor* actor, const COORD3& position) override;
    // The proxy's collision mask and motion type; nothing without a proxy. The motion type acts on a
    // proxy's own body; a character proxy has none and keeps moving as the actor controller steps it.
    void SetProxyFilter(cGameActor* actor, uint32_t filter) override;
    void SetProxyMotionType(cGameActor* actor, int32_t type) override;
    void RestoreProxyMotionType(cGameActor* actor) override;
    void UpdateProxyCollisionFilter(cGameActor* actor) override;
    uint32_t GetProxyFilter(const cGameActor* actor) override;

    // ---- Vehicles (handlervehicles.cpp) ----
    cVehicle* GetVehicle(cDynamicProp* prop) override;
    // The prop's game object is a bike (the rabbit bike's prestige asks it with the item's name).
    bool IsBikeVehicle(const cDynamicProp* prop) override;
    // The vehicle takes its driving input from that player's slot (-1: nobody's).
    void SetVehicleUser(cDynamicProp* prop, int32_t player) override;
    // The definition's seat, placed by the vehicle prop's world matrix.
    bool GetSeatPosition(cVehicle* vehicle, int32_t seat, COORD3* position) override;
    void AttachToSeat(cVehicle* vehicle, cGameActor* actor, int32_t seat) override;
    // A rider getting out: the driving input comes to rest; the rider keeps its seat until its get-out
    // has played (the seat goes with the handler's removal after it).
    void VehicleExit(cVehicle* vehicle, const COORD3& velocity) override;
    // Getting in (leaving 0): the seat's occupant not yet placed in it is placed; leaving gives the
    // seat back through the removal that follows. A seat the vehicle has not does nothing.
    void VehicleSeatOperation(cVehicle* vehicle, int32_t seat, int32_t seatId, int32_t count, int32_t leaving) override;
    // The rider takes its place in its seat (the first free one when it holds none): seated body,
    // seated state and the ride under way. Nothing when no seat is free.
    void VehiclePassengerUpdate(cVehicle* vehicle, cGameActor* actor) override;

    // ---- Holding, pushables, mobile and carried props (handlerholding.cpp) ----
    cGameActor* GetPropHolder(const cDynamicProp* prop) override;
    cGameActor* GetParentLinkActor(const cDynamicProp* prop) override;
    void NotifyAVPickup(cGameActor* actor, cDynamicProp* prop) override;
    void NotifyChildren(cDynamicProp* prop) override;
    // The running hamstro ball's players' balls: one of them, the player's ball as he enters or leaves
    // one (none when he leaves), and a player's own.
    bool IsBallOfMinigame(const cDynamicProp* prop) override;
    void TellBallMinigame(cGameActor* actor, cDynamicProp* prop) override;
    cDynamicProp* FindBallOfPlayer(int32_t player) override;
    // What the actor's hold slots hold, and letting go of it.
    cProp* GetHeldObject(cGameActor* actor) override;
    bool IsInHandSlot(cGameActor* actor, const cProp* prop) override;
    void DetachHeldObject(cGameActor* actor) override;
    // A prop let go of (detach actions 4 and 5) starts from the holder's hand: it is placed at its hold
    // bone while the holder still holds it.
    void AttachToActor(cDynamicProp* prop, cGameActor* actor) override;
    void GiveToAttachmentManager(cGameActor* actor, cDynamicProp* prop) override;

    // ---- Combo stations and the garage (handlercombo.cpp) ----
    // Without an actor, a prop that is no station loses the garage's marker bit; stations keep the
    // shared answer.
    void MarkStation(cGameActor* actor, cDynamicProp* station, bool mark) override;
    bool IsVehicleOrCart(const cDynamicProp* prop) override;
    // The combo card of that name unlocked in this machine's game data, for its local player only.
    void UnlockComboCard(cGameActor* actor, const char* name) override;
    float GetPropHealth(const cDynamicProp* prop) override;
    // The garage hands its parked vehicle out to the actor.
    void GiveVehicle(cDynamicProp* vehicle, cGameActor* actor) override;
    void LoadAlternateTexture(cDynamicProp* prop, int32_t index) override;

    // ---- Money and audio (handlermoney.cpp) ----
    bool GetMoney(const cDynamicProp* prop, int32_t* amount, int32_t* kind) override;
    // The local player's tracker takes the amount (negative to take) and the AV manager hears of it.
    void AwardPlayerMoney(cGameActor* actor, int32_t amount, int32_t reason) override;
    // The release handling of the environment manager whose pool holds the prop.
    void OnPropHit(cGameActor* actor, cDynamicProp* prop, float seconds, int32_t flags, int32_t flagByte) override;

    // ---- Negotiations, cinematics and the session (handlersession.cpp) ----
    void DispatchAVEvent(int32_t id, const int32_t* values, int32_t count) override;
    void DispatchTickerAVEvent(int32_t id, int32_t stringId, float duration) override;
    // An AV event with no values.
    void PostAVEvent(int32_t id) override;
    // In a vehicle, on a cart, or holding what the held-object query answers.
    bool HoldsVehicleOrObject(cGameActor* actor) override;
    // An object it may not carry along: one that is no pickup candidate, outside the minigame arena.
    bool HoldsForbiddenObject(cGameActor* actor) override;
    // The scene's tutorial manager follows the pending page of the negotiation.
    void UpdateTutorials() override;
    void MarkTutorialSeen(int32_t type) override;
    // The animation state the actor's status is in; -1 without an actor.
    int32_t GetAnimState(cGameActor* actor) override;
    // The renderer's draws in flight finish before a scene reload.
    void WaitForDrawThread() override;
    // The controllers' input state (1 after a reload of the previous game).
    void SetControllerState(int32_t state) override;
    // The combo station's flag the actor's status raised while it uses one.
    bool HasComboFlag(cGameActor* actor) override;
    // The front end's black underlay, hidden and shown unforced: a locked underlay stays.
    void HideBlackUnderlay() override;
    void ShowBlackUnderlay() override;
    // The front end's current screen id (20 the in-game overlay), -1 for none.
    int32_t GetFrontEndScreen() override;
    void TellFrontEndSynchroniser(bool connected) override;
    // The player data tracker takes the scene a level transition finished in.
    void GameDataTakeScene(cScene* scene) override;
    // The partner's wait notice ("DlgOnSafeWaitForRemote") shown once and closed; the top dialog closed
    // with its exit.
    void ShowWaitingNotice() override;
    void CloseWaitingNotice() override;
    void CloseOpenDialog() override;
    // The pause menu over the in-game overlay: the overlay's own pause, or with the second flag the menu
    // with its map entry focused; it closes back to the overlay.
    void OpenMenuScreen(bool second) override;
    void CloseMenuScreen() override;
    // The synchronisation object's check of the full-screen menu: once as many players have marked
    // their records as the session holds, the screen owner's machine commits the menu for its owner
    // with the owner's second flag, and the marks are cleared. The other operations' checks wait for
    // the online sessions.
    void CheckNegotiation(int32_t opType) override;
    // What the front end holds over play: the viewports suspended under its menus' names, the game-input
    // pause and the rumble suspension.
    void ReleaseFrontEndHolds() override;
    // The notice as the front end's kind-7 message; the in-game overlay shows it as a small HUD notice.
    void PostNotice(eNegotiationNotice notice) override;
    // The screen manager's remote-ready notice.
    void ShowRemoteReadyNotice() override;
    void HideRemoteReadyNotice() override;
    // The event {kind, name hash, 0} to the active screen.
    void PostFrontEndMessage(int32_t kind, uint32_t name) override;
    // A video stop with no movie playing: the current screen's movie has ended, as the front end tells
    // its screens at a movie's end, and the screens that wait for it move on.
    void EndFrontEndVideoStep() override;

    // ---- Actors, NPCs and combat (handleractors.cpp) ----
    // The carry's camera turn: both heading fields of the main view's manager take it.
    void SetCarryCameraHeading(float heading) override;
    // The carrier link of the actor's status, the carry kind of its character definition, and the
    // status's hand-over of what the actor carries.
    cGameActor* GetCarrier(const cGameActor* actor) override;
    int32_t GetCarryKind(const cGameActor* actor) override;
    void DropCarried(cGameActor* actor, int32_t mode) override;
    // An animation request whose object is another actor, kept in the status like any request.
    void SetActorAnimRequest(cGameActor* actor, int32_t state, cGameActor* target, const COORD3& position,
                             float heading, int32_t flags) override;
    // The story clock's game-over flag.
    void SetGameOver() override;
    // The actor's fall goal, with its parameters' reset values.
    void Fall(cGameActor* actor) override;
    // The downed flag of the player's status.
    bool IsDowned(const cGameActor* actor) override;
    void SetPropHealth(cDynamicProp* prop, float health) override;
    // The AV manager tracks the survivor definition of that name hash with the zombie it became; a
    // name no definition has is logged and dropped.
    void TrackZombifiedSurvivor(uint32_t survivorHash, cZombieInfo* zombie) override;
    // The party's group mode goes to each member's NPC status, which keeps it for its groups.
    void SetGroupMode(cGameActor* actor, int32_t mode) override;
    // The name a spawn gives its NPC is kept by the NPC part as its spawn name, cut to 63 characters.
    void SetDisplayName(cGameActor* actor, const char* name) override;
    // The pending hit the hit reaction goal plays: asked, dropped and requested through the status.
    bool HasPendingHit(const cGameActor* actor) override;
    void ClearPendingHit(cGameActor* actor) override;
    void RequestReaction(cGameActor* actor, int32_t kind, float direction, float value) override;
    // Prestige points shown at a world position go to the local player's record; another player's
    // machine awards its own.
    void AwardPrestigePointsAt(cGameActor* actor, int32_t points, const COORD3& position) override;
    // The actor leaves the vehicle on its eject body, flying as the hit from that position launches it.
    void ThrowOffVehicle(cGameActor* actor, float heading, float damage, const COORD3& from) override;

    // ---- Missions and levels (handlermissions.cpp) ----
    void EndTheatreVisit(bool watchedCompletely) override;
    // The NPC has nothing more to say for a mission.
    void ClearMissionDialogue(cGameActor* npc) override;
    // A radio call rings for the actor: it is the local player and a call's entry rings.
    bool IsInMissionContext(cGameActor* actor) override;
    void SetMissionRunning(cMission* mission, int32_t player, bool succeeded, bool first, bool second) override;
    // The skills and key items of this machine's progress record (its story list of 64).
    bool HasSkill(int32_t player, int32_t skill) override;
    void RecordSkill(int32_t player, int32_t skill) override;
    // A cinematic's post action hands the player the prop it names as the player's mission prop.
    void GiveMissionManagerProp(int32_t player, int32_t propInstanceId) override;
    // The local player's achievements.
    void AwardAchievement(cGameActor* actor, int32_t achievement) override;
    // The remark a sequencer chose, started for one player of its audience.
    void RunMissionObject(cMissionAction* object, int32_t player) override;
    // An objective's outcome: its flag set and its own step run, when the objective is one of the
    // mission's blocks' children.
    void RunObjective(cMissionAction* objective, cMission* mission, int32_t player, bool succeeded) override;
    // The host's ending, already checked by the handler: the clock starts it on this machine.
    void SetClockEnding(int32_t endingType, bool asLevel, int32_t level, const char* cinematicName) override;
    bool ExecuteMissionAction(cMissionAction* action, cScene* scene,
                              const cMissionActionExecuteBroadcastEvent& record) override;
    uint32_t GetMissionObjectClassHash(const cMissionAction* object) override;
    // Queen bees may be created while the missions' second story byte (queen infection) is set.
    bool AllowsQueenBees() override;
    // The safe house's rooms as the area event of a player's walk asks.
    void MoveSafehousePlayer(int32_t player, int32_t areaToEmpty, int32_t areaToFill) override;

    // ---- Minigames and battles (handlerminigames.cpp) ----
    bool SetupArena(int32_t level) override;
    // The shared steps reach the running minigame: its points, the midgame mark and the results; the
    // start is the handler's own StartMiniGame. The booths' start and stop stay the base's; a
    // microgame animation event reaches the economy AI.
    void RunMinigameStep(eMinigameStep step, const tMinigameStepArgs& args) override;
    // The KC counter game's pair: the player's counter opponent, both actors' in-counter-game byte,
    // and the counter game started for the boss and the player.
    void SetKCPartner(cGameActor* player, cGameActor* boss) override;
    void SetPairing(cGameActor* boss, cGameActor* player, bool on) override;
    void LinkBattlePair(cGameActor* boss, cGameActor* player) override;
    // A grabbing blob puts the player into its struggle and the blob game.
    void TellBlobTracker(cGameActor* actor) override;
    // The microgame kinds' table is the economy AI's sixteen slots; the others stay neutral.
    int32_t GetMinigameTableSize(eMinigameStep step) override;
    // The lawnmower's and the bike tutorial's droppers are armed again.
    void ResetMinigameObjects(int32_t type) override;
    // A peer's microgame value goes through the player record's one range check.
    void StoreMicroGameLevel(int32_t kind, int32_t value) override;
    // The kind's handler hears its synchronisation event.
    void CallGiantWheelSync(const cGiantWheelSyncBroadcastEvent& event) override;
    void CallGateHackSync(const cGateHackSyncBroadcastEvent& event) override;
    // The running minigame's player at a rank position, and its locked result.
    int32_t GetMinigamePlayerSlot(int32_t position) override;
    void GetMinigameResults(int32_t* score, int32_t* points) override;
    void TellMinigameZombieDamaged(const cZombieTakingDamageBroadcastEvent& event) override;
    // A zombie the create request made is the running minigame's spawned zombie.
    void TellMinigameZombieCreated(cZombieInfo* zombie) override;
    // The running minigame's grapple end, for the actor let go.
    void TellMinigameFreed(cGameActor* actor, cZombieInfo* zombie) override;
    // The running minigame's body type for a factory zombie.
    int32_t DrawFactoryZombieClass() override;
    void ExecuteFactorySpawnList(const cMissionActionExecuteBroadcastEvent& execute, const tFactorySpawnList& list) override;
    // The running minigame has finished.
    bool IsGameShowEventComplete() override;
    // The battle manager's running battle sits at that entry of its list.
    bool IsBattleActive(int32_t entry) override;
    int32_t GetBattleState(int32_t index) override;
    // The running Grell battle's posed zombies: how many places it has (none while it does not run),
    // and its pose of one of them.
    int32_t GetActiveBattlePoseCount() override;
    void PoseZombieInBattle(cZombieInfo* zombie, int32_t index) override;
    COORD3 GetZombiePosition(const cZombieInfo* zombie) override;

    // ---- Zombie grapples and held zombies (handlergrapples.cpp) ----
    // The actor's grapple record starts with the zombie, syncs with it and ends; the zombie holding
    // the actor is its grappling zombie.
    void SetGrappler(cGameActor* actor, cZombieInfo* zombie, float heading) override;
    void StartZombieSync(cGameActor* actor) override;
    // The scene's zombie meter starts for the actor unless it runs already.
    void StartGrappleEscape(cGameActor* actor, bool gas) override;
    // A running grapple moves to its end state with its hit.
    void EndPlayerGrapple(cGameActor* actor) override;
    void ResetActorGrapple(cGameActor* actor) override;
    // The zombie the actor holds is let go.
    void ReleaseActorGrapple(cGameActor* actor, cZombieInfo* zombie) override;
    // The zombie's body keeps who attacked it last and of which kind.
    void SetZombieLastAttacker(cZombieInfo* zombie, cGameActor* actor, int32_t kind) override;
    cZombieInfo* GetHoldingZombie(cGameActor* actor) override;
    // The grapple of that zombie (any, for none) is cleared.
    void EndHold(cGameActor* actor, cZombieInfo* zombie) override;
    void DropHoldState(cGameActor* actor, cZombieInfo* zombie) override;

    // ---- The players' inventories (handlerinventory.cpp) ----
    // The HUD hears that the inventory changed.
    void SetInventoryChanged() override;
    // 1 stows the current item, 2 takes it out again.
    void InventoryOperation(cGameActor* actor, int32_t operation) override;
    // A peer's or this machine's cycle event: the slot of that prop becomes current.
    void SetCurrentItem(cGameActor* actor, cDynamicProp* prop) override;
    cDynamicProp* GetCurrentItem(cGameActor* actor) override;
    void ReplaceInventory(int32_t player, cDynamicProp* const* props, int32_t count) override;
    void SetInventoryDropMark(cGameActor* actor) override;
    void PutAwayCurrentItem(cGameActor* actor) override;
    void RefreshHeldItem(cGameActor* actor, int32_t slot) override;

    // ---- The zombies' side of holds and slot seats (zombiespecialstateservices.cpp) ----
    // A state the grapple forces is asked for; the holder is the update info's or the held zombie's
    // link; the zombie let go by its holder; a zombie leaving its slot machine frees it.
    void LockZombieDesiredState(cZombieInfo* zombie, int32_t state) override;
    void SetZombieDesiredState(cZombieInfo* zombie, int32_t state) override;
    cGameActor* GetZombieHoldingActor(const cZombieInfo* zombie) override;
    void ReleaseZombieFromActor(cZombieInfo* zombie, cGameActor* actor) override;
    void ReleaseZombieFromSlotMachine(cZombieInfo* zombie) override;

    // ---- Severed limbs (handlerzombies.cpp) ----
    // The actor tears the limb row off: it flies as a piece of its own, or is removed with blood.
    void SpawnSeveredLimb(cZombieInfo* zombie, cGameActor* actor, int32_t row, int32_t callback) override;

    // ---- Casino and poker (handlercasino.cpp) ----
    void DispatchAVEventWith(int32_t id, cBroadcastEvent* event) override;
    // A client's table game applies the host's announced step (its cards checked by the handler); a
    // step that does not fit the hand it holds is logged as a desync and changes nothing.
    void RunPokerStep(ePokerStep step, const cPokerActionBroadcastEvent& event) override;
    void RunPokerAnimation(const tPokerAnimationRequest& request) override;
    void RecordPokerSeatValue(int32_t kind, int32_t seat, int32_t value) override;
    // A strip opponent's stage, kept in this machine's player data by the character's name hash.
    void GameDataRecord(uint32_t characterNameHash, int32_t stage) override;
    // The players of the table game in play.
    int32_t GetPokerPlayerCount() override;
    // The player interface's busy test: a grappled player, one in a blocking cinematic, in a vehicle or
    // busy with an interaction does not sit down at a table.
    bool IsPlayerBusy(cGameActor* actor) override;
    // The table the player sat down at (its seat); null while it sits at none.
    cProp* GetPokerTableMarker(cGameActor* player) override;
    // An NPC the table seats lets go of any seat it held before.
    void ClearNpcSeatMarker(cGameActor* npc) override;

private:
    // The AV manager of the scene the services answer for; null while it has none.
    cAVManager* SceneAVManager() const;
};
