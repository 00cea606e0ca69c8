// cDynamicProp: a prop of the environment manager's pool, and the game object that gives it the
// behaviour of its item class.
#pragma once

#include <cstdint>

#include "source/common/ai/environmentmanager/dynamicpropextension.h"
#include "source/common/ai/environmentmanager/prop.h"
#include "source/common/ai/onlineai/propnetstate.h"
#include "source/common/ai/zombiehandle.h"

class cBaseItem;
class cEnvironmentManager;
class cPropAudioEmitter;
class cGameActor;
class cSerializeStream;
struct tPropRotTransInfo;

// The game object kind of a definition by the ordered class tests: the first that matches wins.
// GAMEOBJECT_NONE for a definition that gets no game object (and for none).
int32_t ChooseGameObjectKind(const cBaseItem* item, const char* itemName);

// The 50 item names whose props can be drawn through the streaming world's instanced prop groups;
// the index is the prop's instanced group index, -1 when the name has none.
int32_t FindInstancedPropName(uint32_t nameHash);

// The carry layer of an item's carry kind: 0, 1 and 2 give 22, 15 and 8, anything else 22.
int32_t PropKindToLayer(int32_t carryKind);
// The hold locator of a prop hanging on a parent: its own locator type, or from its carry layer
// (10 for layer 15, 39 for layer 8, 9 otherwise).
int32_t GetHoldLocatorType(int32_t attachLocatorType, int32_t carryLayer);

// The parts of the environment a dynamic prop asks that belong to other managers; tests install their
// own. The game answers the watched list, an actor's life and the minigame test (gameservices); the
// other neutral answers name the subsystem that will give them.
class cDynamicPropServices {
public:
    virtual ~cDynamicPropServices() = default;
    // Whether the AI manager watches the prop, so that it keeps its locked rotation.
    virtual bool IsWatchedProp(const cDynamicProp&) { return false; }
    // The AI manager's attach event of a child prop read from an owner's serialised attachment list: the
    // prop-to-prop link of every manager (the attachment manager records it).
    virtual void OnPropAttached(cDynamicProp& owner, cDynamicProp& child);
    // The AI manager lets the actor go of one prop and gives it the prop's alternate state instead.
    virtual void MoveAttachedActor(cGameActor&, cDynamicProp&, cDynamicProp&) {}
    // Whether the actor holds the prop.
    virtual bool IsHeldBy(const cDynamicProp&, const cGameActor&) { return false; }
    // The actor's height query.
    virtual float GetActorHeight(const cGameActor& actor);
    // Whether the actor is alive (a dead actor's dropped prop is placed even before it is ready).
    virtual bool IsActorAlive(const cGameActor&) { return true; }
    // The money payout of an expired prop, in hundreds: the prop's scene's AV manager drops it as
    // ejected hundred-dollar bills (not gambling money).
    virtual void PlayMoneyReaction(cDynamicProp& prop, int32_t money);
    // Launches a new money prop out of the prop that paid it.
    virtual void SpawnMoneyFromProp(cDynamicProp&, cDynamicProp&) {}
    // Whether a minigame runs (props may then stay on their actors while they leave the world).
    virtual bool IsMinigameRunning() { return false; }
    // The main viewport's camera: in its close-follow mode, the actor it follows; else null.
    virtual const cGameActor* GetCloseFollowTarget() { return nullptr; }
    // The prop's model instance goes to the render object at the matrix, lit by the prop's lights, in
    // the pass being drawn.
    virtual void DrawModel(cDynamicProp& prop, cTransModel& instance, const MATRIX44& matrix);
};
void SetDynamicPropServices(cDynamicPropServices* services);
cDynamicPropServices& GetDynamicPropServices();

class cDynamicProp : public cProp {
public:
    static constexpr int32_t NAME_LENGTH = 64;
    static constexpr uint32_t FLAG_STATIC = 0x10000;               // mFlag bit 16
    static constexpr uint32_t FLAG_INSTANCED = 0x1000000;          // mFlag bit 24
    static constexpr uint32_t FLAG_SECOND_WORD_BIT = 0x4000000;    // mFlag bit 26
    static constexpr uint32_t FLAG_FINISHED = 0x20000000;          // mFlag bit 29
    static constexpr uint32_t FLAG_UNPROTECTED = 0x80000000u;      // mFlag bit 31
    static constexpr uint32_t FLAG2_KEEP_QUEUED = 0x40;            // mFlag2 bit 6
    static constexpr uint32_t FLAG2_INSTANCED_GROUP = 0x40000;     // mFlag2 bit 18
    static constexpr uint32_t FLAG2_IN_WORLD = 0x80000;            // mFlag2 bit 19
    static constexpr uint32_t FLAG2_PENDING_DESTROY = 0x2000000;   // mFlag2 bit 25
    static constexpr uint32_t FLAG2_PARENT_IS_ACTOR = 0x10000000;  // mFlag2 bit 28
    static constexpr float FULL_VISIBILITY = 10000.0f;

    // mFlag bits of the dynamic prop.
    static constexpr uint32_t FLAG_FADE_HELD = tPropFlags::FLAG_FADE_HELD;
    static constexpr uint32_t FLAG_CALLBACK_ARMED = 0x1000;
    static constexpr uint32_t FLAG_INTERACTIVE = 0x4000;
    static constexpr uint32_t FLAG_FROZEN = 0x8000;
    static constexpr uint32_t FLAG_ROTATION_LOCKED = 0x20000;
    static constexpr uint32_t FLAG_MAY_BE_PICKED_UP = 0x80000;
    static constexpr uint32_t FLAG_USABLE_BY_ACTORS = 0x100000;
    static constexpr uint32_t FLAG_ITEM_ACTIVE = 0x200000;  // the item's flag copied at physics creation
    static constexpr uint32_t FLAG_LAUNCHED = 0x1000000;
    static constexpr uint32_t FLAG_NO_FADE_IN = 0x2000000;
    static constexpr uint32_t FLAG_DAMAGED_STATE = 0x4000000;
    static constexpr uint32_t FLAG_DYNAMIC_LIGHTING = 0x8000000;
    static constexpr uint32_t FLAG_FADE_BEFORE_LIGHTING = 0x10000000;
    static constexpr uint32_t FLAG_NOT_SIMPLE_USE = 0x40000000;
    static constexpr uint32_t RESET_FLAGS = FLAG_INTERACTIVE | FLAG_MAY_BE_PICKED_UP | FLAG_USABLE_BY_ACTORS;
    // mFlag2 bits of the dynamic prop.
    static constexpr uint32_t FLAG2_NO_SECONDARY_BANK = 0x20;
    static constexpr uint32_t FLAG2_STATION_INGREDIENT = 0x100;
    static constexpr uint32_t FLAG2_KEY_LIKE = 0x200;
    static constexpr uint32_t FLAG2_MONEY = 0x400;
    static constexpr uint32_t FLAG2_NO_SPAWN_ATTACHMENTS = 0x8000;
    static constexpr uint32_t FLAG2_THROW_KIND_2 = 0x400000;
    static constexpr uint32_t FLAG2_WAKES_ON_MOMENTUM = 0x8000000;
    static constexpr uint32_t FLAG2_COPY_ACTIVE_POSE = 0x20000000;
    // mStateBits.
    static constexpr uint8_t STATE_LIGHTS_VALID = 0x1;
    static constexpr uint8_t STATE_ACTIVE_AT_PHYSICS = 0x2;
    static constexpr uint8_t STATE_MAX_SPEED_RESET = 0x10;
    // Unlimited durability: the prop takes no damage while it is set.
    static constexpr uint8_t STATE_NO_DAMAGE = 0x40;
    static constexpr uint8_t STATE_RECENTLY_HIT = 0x80;
    static constexpr float RECENTLY_HIT_SECONDS = 2.5f;
    static constexpr float FLIGHT_END_SPEED_SQ = 0.1f;   // a flight ends below this squared speed
    static constexpr float FOLLOW_DISTANCE_SQ = 1e-20f;  // children and the alternate move farther than this
    static constexpr float UNUSABLE_SCORE = -100.0f;
    static constexpr float DOOR_REACH_SCALE = 1.6f;
    static constexpr float OPEN_ARC = 0.001f;  // a use arc narrower than this accepts every direction
    static constexpr int32_t NUM_VEHICLE_BONES = 13;
    static constexpr int32_t LAYER_DEFAULT = 22;

    // The game scene's clock and the record the prop lives on; then ResetState.
    cDynamicProp(cScene* scene, tDynamicPropTransform* transform, int32_t slot);
    ~cDynamicProp() override;

    // ---- Operations of cProp ----
    int32_t Reset() override;
    cProp* AsDynamicProp() override { return this; }
    bool IsDynamic() const override { return true; }
    COORD3 GetLinearVelocity() const override;
    void SetLinearVelocity(const COORD3& velocity) override;
    void SetAngularVelocity(const COORD3& velocity) override;
    COORD3 GetAngularVelocity() const override;
    MATRIX44* GetRenderTransformBuffer() override;
    int32_t GetRenderTransformCount() const override;
    void SetDamageStyle(int32_t style) override;
    // The prop of a vehicle item finds its named bones in the model.
    bool Instantiate(int32_t zone) override;
    void Deinstantiate(cScene* scene, uint32_t flagsA, uint32_t flagsB) override;
    void Unload(cScene* world, bool force, uint32_t flagsA, uint32_t flagsB) override;
    // The item definition's four effect entries.
    int32_t GetEffectId(int32_t slot) const override;
    int32_t GetEffectLocatorType(int32_t slot) const override;
    uint32_t GetEffectLocatorName(int32_t slot) const override;
    void ReleasePhysics(cScene* world, bool freeArray) override;
    void PostPhysicsUpdate(float seconds) override;
    MATRIX44 GetWorldMatrix() const override;
    cPhysicsObject* GetPhysicsObject() const override;
    cPhysicsObject* GetPhysicsObjectAt(int32_t index) const override;
    uint64_t GetHiddenMeshMask() const override;
    void DebugDraw(float cursor[2], float lineHeight) override;
    void HandleCommand(const char* text) override;
    void PlayPartAnimation(int32_t a, int32_t b, int32_t c, int32_t d) override;
    void UpdateModelAnimation(float seconds) override;
    void UpdateBoundingRadius() override;
    // The prop's name is the item name it was created with (the base keeps it and its hash).
    uint32_t GetItemNameHash() const override { return mNameHash; }
    float GetDebugDurability() const override { return mDurability; }

    // ---- What the dynamic prop adds ----
    // The per-frame entry of the environment manager.
    void Tick(float seconds);
    // The prop's own per-frame work; game objects call it from their update.
    void Update(float seconds);
    // The prop's own step after the physics.
    void DefaultUpdate();
    // A homing throw at a zombie: armed (state 1) until the prop starts to fall, then steering (state 2)
    // towards the zombie's head at the flight's own speed, until the prop comes near, the zombie goes or
    // leaves its idle, chasing and ragdoll states; any contact ends it. No zombie: nothing is armed.
    static constexpr int32_t HOMING_ARMED = 1;
    static constexpr int32_t HOMING_STEERING = 2;
    static constexpr int32_t HOMING_AIM_BONE = 15;          // the head of the zombies' skeleton
    static constexpr float HOMING_AIM_HEIGHT = 1.5240185f;  // five feet above the feet, without a pose
    static constexpr float HOMING_NEAR = 1.5f;
    static constexpr float HOMING_TURN = 0.3f;  // 30 parts towards the target, 70 the present flight
    void StartHoming(cZombieInfo* zombie);
    void UpdateHoming();
    // The render entries of the environment manager: the game object's first, then the debug markers.
    void RenderPasses(void* passes, int32_t passMask, float seconds);
    void RenderDirect(float seconds, void* passData);
    // The two default render bodies; true when the prop was drawn.
    bool PrepareRender(float seconds, void* passData);
    bool Render(void* passes, int32_t passMask, float seconds);
    // The instance alpha the prop draws with.
    float GetRenderAlpha() const;
    // Draws the prop at a parent's matrix (its locator), then its own children at theirs; true when
    // it was drawn.
    bool RenderAttached(const MATRIX44& matrix, int32_t pass);
    void RefreshLightAssignment();
    void ReleasePhysicsAndEffects(cScene* world, bool freeArray);
    // Game object first, else the height of the physics body's box (0 without one).
    float GetHeight() const;
    float GetPhysicsHeight() const;
    void SetActive(bool active);
    // The prop pass's proximity notices, handed to the game object.
    void NotifyProximityEnter(cGameActor* actor) {
        if (mExtension != nullptr) mExtension->OnProximityEnter(actor, 0);
    }
    void NotifyProximityLeave() {
        if (mExtension != nullptr) mExtension->OnProximityLeave();
    }
    // An actor takes the prop, or lets it go: game object first, else the prop's own steps.
    void OnTaken(cGameActor* actor);
    void ResetCarryState(cGameActor* actor);
    // Game object first, else the prop's own dynamic physics.
    cPhysicsObject* CreatePhysicsObject(cScene* world, const char* name, int32_t index, bool forceKeyframed);
    // The score by which actors choose what to use; UNUSABLE_SCORE means not usable.
    float GetUseScore(const cGameActor& actor, const COORD3& actorPosition, const COORD3& target) const;
    float GetUseScoreForActor(const cGameActor& actor) const;
    bool IsInUseAngle(const cGameActor& actor) const;
    bool HasNamedNodes() const { return mExtension != nullptr && mExtension->HasNamedNodes(); }
    void ClearDurability() { mDurability = 0.0f; }
    // The durability back to its item's maximum (0 without a physics item).
    void ResetHealth();
    void SetHidden(bool hidden, cScene* world, int32_t flag);
    // Stowed in an inventory: the stowed bit of the second flag word, the model hidden and, with
    // physics, the bodies held fixed; not stowed undoes all three.
    void SetStowed(bool stowed, cScene* world, bool withPhysics);
    // The prop's own audio object, made from the item's audio flag word and started; none without an
    // item or when the audio layer has no room.
    void StartAudio();
    cPropAudioEmitter* GetAudioEmitter() const { return mAudioEmitter; }
    // The keyed model animation; a new one (or a forced one) starts its root motion afresh.
    bool PlayAnimation(uint32_t key, int32_t value, int32_t animation, uint32_t secondKey, bool force);
    // The window of the keyed animation an actor's animation started: its end and the model
    // animation's start time (-1 unset). The model's animation player has no lengths yet to apply them.
    float mAnimEndTime = -1.0f;
    float mModelAnimStartTime = -1.0f;
    // A keyed animation is running: FLAG_ANIMATING with an animation in the model's player.
    bool IsPlayingAnimation() const;
    // The root joint's last rotation and translation of the keyed animation, taken from the level's
    // pool on the first animated frame; none before. Resetting makes the next animation start from rest.
    tPropRotTransInfo* GetRootMotion() const { return mRootMotion; }
    void ResetRootMotion();
    int32_t IsHidden() const { return mTransform != nullptr && (mTransform->mFlag2 & FLAG2_HIDDEN) != 0 ? 1 : 0; }
    // Game object first (its SetItemDefinition, whose default calls back), else SetItemDefinition.
    const cBaseItem* ApplyItemDefinition(const cBaseItem* definition);
    const char* GetTypeName() const { return "Dynamic Prop"; }
    float GetNetSnapDistanceSq() const { return 16.0f; }
    float GetNetSnapPositionTolerance() const { return 0.01f; }
    float GetNetSnapAngleTolerance() const { return 0.1f; }

    // ---- Non-virtual operations ----
    cGameActor* GetParentAsActor() const;
    // Whether the prop's portable part has a holder (an actor's hands or a zombie it sticks on), or
    // its alternate-state prop's has.
    bool IsHeldOrAttached() const;
    // True when the game object is an appliance or the item's flag was copied at physics creation.
    bool IsActive() const;
    void SetVisible(bool visible);
    void InvalidateLights();
    bool SetThrowState(int32_t kind, float a, int32_t b, bool flag, float c, cGameActor* target);
    void GetThrowState(int32_t& kind, float& a, int32_t& b, bool& flag, float& c, cGameActor*& target) const;
    void SetThrowKind(int32_t kind);
    void ClearThrowState();
    // The prop's own setting of its item definition; answers the definition.
    const cBaseItem* SetItemDefinition(const cBaseItem* definition);
    void ResetState();
    // The timed callback: called once with the prop when the delay has passed.
    void ArmCallback(void (*callback)(cDynamicProp&), float delay);
    // The model-space matrix of vehicle bone entry index; the identity without the bones, for an index
    // outside them and for a bone the model lacks.
    MATRIX44 GetVehicleBoneMatrix(int32_t index) const;
    // A model node's place in the model under the instance's current pose; the identity for none.
    MATRIX44 GetNodeModelMatrix(int32_t node) const;
    // The alternate-state prop the item names, spawned hidden with this one; false while the
    // replacement spawn is not there.
    bool SpawnAlternateProp();
    // Once a requested prop exists: its game object's attachment spawn with the value; a prop without
    // one keeps no item effect record or named child links yet, so there is nothing more to set up.
    void RefreshAfterCreation(int32_t value);
    // Swaps the alternate-state prop in: its instance id, or -1 without one.
    int32_t SwitchToAlternateProp();
    void OnAlternatePropRemoved(cDynamicProp* removed);
    float GetUseDistance(const cGameActor* actor) const;
    cDynamicProp* GetLinked() const { return mLinked.Get(); }
    void SetLinked(cDynamicProp* linked) { mLinked = tPropHandle::Of(linked); }
    cGameActor* GetOwnerActor() const { return mOwner.Get(); }
    void SetOwnerActor(cGameActor* actor) { mOwner = tActorHandle::Of(actor); }
    // The game object the prop hands its work to, or null.
    cDynamicPropExtension* GetExtension() const { return mExtension; }
    // The game object of a type id 0..43 from the game object factory; any other id, a class not
    // built yet or a full factory leave the prop as it was.
    void CreateExtension(int32_t type);
    // Hands the game object of a type id 0..43 back to the factory; the prop has none afterwards.
    void ReleaseExtension();
    void SetExtension(cDynamicPropExtension* extension) { mExtension = extension; }

    // ---- Effects and sounds (dynamicpropeffects.cpp) ----
    static constexpr uint8_t AUDIO_BANKS_REQUESTED = 0x1;
    static constexpr uint8_t AUDIO_BANKS_SUSPENDED = 0x2;
    static constexpr uint8_t AUDIO_PRIMARY_LOADED = 0x4;
    static constexpr uint8_t AUDIO_SECONDARY_LOADED = 0x8;
    static constexpr uint8_t AUDIO_BANKS_KEPT = 0x10;
    static constexpr uint8_t AUDIO_BANKS_WANTED = 0x20;
    static constexpr uint32_t BANK_PRIMARY = 0x10;  // also the mFlag2 bit of a loaded or pending bank
    static constexpr uint32_t BANK_SECONDARY = 0x20;
    static constexpr uint32_t FLAG2_WATCHED = 0x200000;       // an AI manager watches the prop
    static constexpr uint32_t FLAG2_KEEP_AUDIO = 0x20000000;  // the banks stay while it is set
    static constexpr uint32_t FLAG3_EFFECTS_WANTED = 0x20;    // a slot wanted to play this frame
    static constexpr uint32_t ITEM_AUDIO_FLY = 0x1;           // bits of the item's audio flag word
    static constexpr uint32_t ITEM_AUDIO_SECONDARY_BANK = 0x100;
    // Whether the slot's effect should play now. Asking is part of the frame step: it stamps a start
    // delay and uses up one-shot thresholds.
    bool ShouldPlayEffect(int32_t slot) const override;
    void UpdateEffects(float seconds) override;
    // Starts the slot's effect (the entry's when the id is 0).
    void PlayEffect(int32_t slot, int32_t effectId);
    void RestartEffects();
    void PruneEffects();
    // 0 when a slot of the trigger code was restarted, else the code.
    int32_t RestartKeyedTimer(int32_t code);
    void ClearKeyedTimer(int32_t code);
    void StopEffectSlot(int32_t slot, bool immediate);
    void StopEffectByCode(int32_t code);
    bool IsEffectRunning(int32_t code) const;
    bool IsCode5EffectRunning() const { return IsEffectRunning(5); }
    void SpawnEffectAtLocator(int32_t& handle, int32_t effectId, int32_t locatorType, uint32_t locatorName,
                              int32_t player);
    void ReleaseSoundProp();
    // Takes the prop off the zombie attraction list whatever its item: a prop that goes away leaves
    // no entry behind.
    void ReleaseAttraction();
    // Tracked noisy items leave the zombie attraction list first.
    void StopAllEffects() override;
    void LoadAudioBank(uint32_t bank, bool modeFlag, bool streaming);
    void UnloadAudioBank(uint32_t bank);
    void UnloadAudioBanks();
    void SuspendAudioBanks(bool suspend);
    void UpdateFlyAudio(float seconds);
    void StopFlySound();
    // The player index of mOwner: 4 without one or for an owner that is no player.
    int32_t GetOwnerPlayerIndex() const;
    // The one-shot thresholds used up (bits 0, 1, 2 for trigger codes 17, 21, 22).
    uint8_t mOneShotMarks = 0;
    // ---- Physics: bodies, filters, freezing, carrying and throwing ----
    static constexpr int32_t MAX_DYNAMIC_BODIES = 8;
    static constexpr float DEFAULT_BODY_MASS = 100.0f;
    static constexpr float MAX_ANGULAR_SPEED = 6.2831855f;
    static constexpr float RELEASED_MAX_LINEAR_SPEED = 100.0f;
    static constexpr float THROW_IGNORE_SECONDS = 0.4f;
    static constexpr float ACTOR_HEIGHT = 1.8288221f;  // six feet: where a dropped prop is cast from
    static constexpr float OARSAW_FLOOR_LIFT = 0.6f;
    static constexpr uint32_t PLAYER_WEAPON_FREEZE_FILTER = 0x50000;
    static constexpr uint32_t FLAG_UNFROZEN_CLEARED = 0x10000;
    static constexpr uint32_t FLAG_ATTACHED_AT_CREATION = 0x80000000u;
    static constexpr uint32_t FLAG2_INTERACT_ICON = 0x1000000;
    static constexpr uint32_t FLAG2_FROZEN_ONCE = 0x40000000;
    static constexpr uint32_t FLAG3_PHYSICS_PRESENT = 0x20;
    // The bodies from the collision descriptions (at most MAX_DYNAMIC_BODIES): the single body, or
    // the first of several; null when the factory fails on one, with the count of those made.
    cPhysicsObject* CreateDynamicPhysics(cScene* world, const char* name, int32_t index, bool forceKeyframed,
                                         cPhysicsObject** subObjects = nullptr);
    // The model mesh a single body is made of: -1 without meshes, 0 with one; with several, for a prop
    // that is no piece of another, "COL_MAINShape", else "meshCOL_MAINShape", else 0; for a piece, the
    // mesh its game object enables.
    int32_t FindMainCollisionMesh() const;
    // The descriptions the bodies are made from, at most capacity: a collision definition's shapes or
    // the model's box, else by the game object and the model's meshes. The count.
    int32_t GatherDynamicCollisionDescriptions(tCollisionDescription* out, int32_t capacity) const;
    // Stores the mode in mTextureBits bits 5 and 6; a body whose adjusted filter differs takes it.
    void SetCollisionMode(int32_t mode);
    int32_t GetCollisionMode() const { return static_cast<int32_t>((mTextureBits >> 5) & 0x3u); }
    void RestoreCollisionMode();
    void RemoveFromPhysicsWorld();
    void Freeze(cScene* world, cPhysicsObject* object, bool keepQuality, uint32_t filter);
    void FreezeAll(cScene* world);
    void Unfreeze(cScene* world, cPhysicsObject* object);
    void UnfreezeAll(cScene* world = nullptr);
    void Throw(cGameActor* thrower, const COORD3& linearVelocity, const COORD3& angularVelocity);
    void Launch(const COORD3& linearVelocity, const COORD3& angularVelocity);
    void PickUp(cGameActor* actor);
    void ReleaseFromCarrier(cGameActor* actor);
    void ResetCarryLayer();
    void DetachFromParent(cDynamicProp* parent);
    bool CastOutOfWall(cGameActor* actor);
    bool IsStandPositionClear(cGameActor* actor);
    // Whether the item lets its bodies be frozen and unfrozen.
    bool MayFreeze() const;
    // The push value of the item: the strength of a detach push.
    float GetPushValue() const;
    // ---- Damage (dynamicpropdamage.cpp) ----
    // Sends the damage event that every machine applies; false, with nothing sent, when the prop
    // takes no damage. Flags bit 0: the damage comes from a firearm's own shot.
    bool ApplyDamage(float amount, const COORD3* hitPoint, uint32_t flags = 0);
    // The behaviour object's event reaction; a prop without one takes 0.5 damage instead.
    bool TriggerEventReaction();
    // A melee blow's push on the prop: a utility object whose item turns under attacks spins about
    // the hit point; true when it did.
    bool ApplyHitSpin(const COORD3& hitPoint, const COORD3& impulse);
    bool CanTakeDamage(uint32_t flags) const;
    // The amount after the carrying player's divisor or durability buff.
    float ScaleDamage(float amount) const;
    // A received damage event, on every machine.
    void OnDamageEvent(float amount, const COORD3* source);
    // What zero durability does; the game object's Expire answers when there is one.
    bool Destroy();
    bool SwitchToDamagedTexture();
    bool OnBreakEvent();
    void UpdateUses();
    // The prop's contact step: any contact ends a homing throw, and a prop created asleep wakes when
    // a dynamic prop with horizontal momentum above 25 strikes it. True when it woke.
    bool OnContact(cDynamicProp* other, const void* contact);
    // Wakes a prop created asleep: its children hear of it and every body takes back its motion type.
    void WakeSleepingProp();
    // The same for a prop still at rest (FLAG2_WAKES_ON_MOMENTUM set); nothing for any other.
    void WakeFromRest();
    // A command to the portable prop the prop is, once the prop is loaded (FLAG2 bits 0x1 to 0x10):
    // it breaks with the command as the kind, the value and the piece count. False, with nothing
    // done, for any other prop and when the portable prop refuses to break.
    bool SendPortableCommand(int32_t command, int32_t value, int32_t pieceCount);
    // Switches to the item's alternate texture index (-16..15); false when refused or pending.
    bool LoadAlternateTexture(int32_t index);
    // Whether the item names a texture for the index: the base texture for 0 and below (down to -16),
    // an alternate texture of its definition for 1 to 15.
    bool MapsAlternateTexture(int32_t index) const;

    // ---- Network and save state (dynamicpropnetstate.cpp) ----
    // The game object's own state, kind and size where it has a state of its own.
    const cPropNetState& GetNetState() const;
    int32_t GetNetKind() const;
    int32_t GetNetSize() const;
    bool NeedsNetUpdate(tPropSendTracking& record, bool force);
    bool FillNetUpdate(tPropSendTracking& record, bool force);
    // Applies the state the network code buffered for the prop.
    void SendNetState(bool force);
    // True when the state was accepted.
    bool ReceiveNetState(const cPropNetState& state, cPropSyncList& syncList);
    void ApplyNetMotion(tPropSyncEntry& entry, bool force, cPropSyncList& syncList);
    // The persistent state through a save or sync stream; a reading stream refuses (false, nothing
    // changed before the game object's part) a short stream or a value it cannot take.
    bool Serialize(cSerializeStream& stream, uint32_t& cursor, int32_t channel);
    // The saved state block a ride keeps across a save, 256 bytes little-endian: the kind at 0 (0 none,
    // 1 the prop state, 2 the vehicle state), the state's byte count at 4, the state's wire form from 8
    // (a prop: packed word, position, rotation, linear and angular velocity; a vehicle adds steer,
    // throttle and brake), zeros after it.
    static constexpr int32_t SAVED_STATE_BLOCK_SIZE = 256;
    static constexpr int32_t SAVED_STATE_HEADER_SIZE = 8;
    static constexpr int32_t SAVED_STATE_PROP = 1;
    static constexpr int32_t SAVED_STATE_VEHICLE = 2;
    void WriteSavedStateBlock(uint8_t (&block)[SAVED_STATE_BLOCK_SIZE]) const;
    // A block of this prop's kind is applied: the motion to the prop and, for a vehicle, the inputs
    // to its received state. Anything else (another kind, a count that does not match, values that
    // are not finite, bytes after the state) is logged and refused with nothing changed.
    bool ApplySavedStateBlock(const uint8_t (&block)[SAVED_STATE_BLOCK_SIZE]);
    tPropNetBuffers mNetBuffers;
    // Fire and similar messages aimed at the prop: game object first, else the fire damage.
    void OnFireDamage();
    // The environment manager whose pool holds the prop; its references resolve through it.
    cEnvironmentManager* GetEnvironment() const { return mEnvironment; }
    void SetEnvironment(cEnvironmentManager* environment) { mEnvironment = environment; }

    const char* GetName() const { return mName.GetText(); }
    int32_t GetSlot() const { return mSlot; }
    tDynamicPropTransform* GetDynamicTransform() const { return static_cast<tDynamicPropTransform*>(mTransform); }

    struct tEffectState {
        uint8_t mTriggered = 0;
        uint8_t mStopping = 0;
        float mStamp = -1.0f;
    };

    float mLightBox[6] = {};
    cPropAudioEmitter* mAudioEmitter = nullptr;
    const cBaseItem* mItemDef = nullptr;
    int32_t mUnfrozenWord = -1;  // set to -1 when the physics is unfrozen
    uint32_t mItemDefHash = 0;
    float mDurability = 0.0f;
    // When a zombie's contact last damaged the prop (-1 never): those contacts space their damage.
    float mLastZombieContactDamageTime = -1.0f;
    // When an actor last used the prop (the scene time): a used prop rests before it is a target again.
    static constexpr float NEVER_USED = -9999.0f;
    float mLastUseTime = NEVER_USED;
    int32_t mCarryKind = LAYER_DEFAULT;
    // The bone the prop is held by (a bone slot; the right-hand prop bone until an animation moves it).
    int32_t mAttachBone = 22;
    int32_t mAttachLocatorType = 0;
    uint32_t mAttachLocatorName = 0;
    int32_t mThrowKind = 0;
    float mThrowValueA = 0.0f;
    int32_t mThrowValueB = 0;
    bool mThrowFlag = false;
    float mThrowValueC = 0.0f;
    tActorHandle mThrowTarget;
    int32_t mFlySoundHandle = -1;
    uint8_t mAudioBankFlags = 0;
    uint32_t mReaction = 0;  // bits 0-9: money in hundreds; bits 10-25: damage divisor
    QUAT mLockedRotation;
    COORD3 mPrevPosition{0.0f, 0.0f, 0.0f};
    QUAT mPrevRotation;
    int32_t mThrowFrame = 0;
    float mCallbackStart = 0.0f;
    float mCallbackDelay = 0.0f;
    void (*mCallback)(cDynamicProp&) = nullptr;
    int32_t mHomingState = 0;
    tActorHandle mHomingTarget;
    // Zombies are no actors: the zombie a homing throw steers to is held here, beside the actor target.
    tZombieHandle mHomingZombie;
    // The part this prop becomes when it sticks in a zombie, by instance id; -1 for none.
    int32_t mStuckPartInstanceId = -1;
    float mUses = 0.0f;
    float mUsesInitial = 0.0f;
    float mResetTime = 0.0f;
    uint8_t mStateBits = 0;
    uint8_t mSpawnBits = 0;
    uint32_t mTextureBits = 0;
    uint8_t mFlightBits = 0;
    int16_t* mNodeIndices = nullptr;  // NUM_VEHICLE_BONES model node indices, -1 for a missing node
    // From the level's pool, returned when the prop leaves the world.
    tPropRotTransInfo* mRootMotion = nullptr;
    const cBaseItem* mParentItemDef = nullptr;
    int32_t mParentPropId = -1;
    int32_t mSubType = 0;    // the creation request's sub type
    int32_t mAttribute = 0;  // the creation request's attribute
    int32_t mLinkedId = -1;
    float mLightBlend = -1.0f;
    int32_t mLightKey = 0;
    int32_t mLightSet = -1;
    float mPaint = -1.0f;
    float mStampTime = 0.0f;
    tEffectState mEffectStates[NUM_EFFECT_SLOTS];
    int32_t mEnvHandle = -1;
    float mSecondFloats[2] = {0.5f, 2.0f};  // set by the constructor for the physics and damage code

    // The pool's own bookkeeping.
    uint32_t* mControl = nullptr;  // the slot's control word: the controlling player in bits 0-2
    uint8_t mOptions = 0;          // bit 1: the pass-through bit
    uint32_t mCreationFlags = 0;
    // The render class; the battles' props keep the fixed class 4.
    int32_t mRenderClass = 0;
    int32_t mNetworkOwner = 4;
    int32_t mParentValue = 0;
    int32_t mInstancedGroupIndex = -1;
    int32_t mIconGroup = -1;
    int32_t mLevelObjectId = -1;
    bool mHighlight = false;
    int32_t mLifeState = 0;
    float mSettleTime = 0.0f;  // scene time until which a dispensed prop settles

    // The prop's record the physics and the cinematics share: bit 0 while the cinematic rig holds the
    // prop (its value then the rig's), bit 7 while an exclusive cinematic keeps it hidden as a moving
    // prop.
    static constexpr uint32_t PHYSICS_RECORD_IN_RIG = 0x1;
    static constexpr uint32_t PHYSICS_RECORD_CINEMATIC_HIDDEN = 0x80;
    static constexpr float PHYSICS_RECORD_RIG_VALUE = 9999.0f;
    uint32_t mPhysicsRecordFlags = 0;
    float mPhysicsRecordValue = 0.0f;
    // A prop that moves by itself: active since its physics was made (physics flag bit 1), or with an
    // active prop controller (a keyed animation plays).
    bool IsMovingProp() const;
    // A prop an exclusive cinematic may hide while it plays: the props of a cinematics item.
    bool IsHideableForCinematics() const;

    // The record takes the pose of the physics body (a held prop placed at its bone does so too).
    void CopyPhysicsPose();

private:
    float SceneSeconds() const;
    void MoveChildren();
    // The children of the attachment slots, ready and shown, drawn at this prop's locators.
    void RenderChildren();
    // The matrix the instance is drawn with: the world matrix scaled by the item's model scale.
    MATRIX44 GetScaledWorldMatrix(const MATRIX44& world) const;

    cDynamicPropExtension* mExtension = nullptr;
    tActorHandle mOwner;
    tPropHandle mLinked;
    cEnvironmentManager* mEnvironment = nullptr;
    int32_t mSlot;
};
