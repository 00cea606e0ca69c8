// The carried-prop family of game objects: the portable prop with its keyed timed states and keyed
// timers. The player weapon and the classes built on it have their own headers.
#pragma once

#include <cstdint>

#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/slotattachments.h"

class cBroadcastEvent;
class cExplosive;
class cPortableItem;
class cPhysicsObject;
class cPropBreakageBroadcastEvent;
class cZombieInfo;
class cZombiePropRegistry;
struct tHitInfo;

// What the carried props ask of the AI manager, the zombies and the prop tracker; the game answers
// them (gameservices) and tests install their own.
class cGameObjectServices {
public:
    virtual ~cGameObjectServices() = default;
    // The game answers the prop tracker, this machine's mark, the minigame test and the collision
    // layer (gameservices); what no built subsystem answers is named beside it.
    // The prop tracker follows a lit explosive.
    virtual void TrackProp(cDynamicProp&) {}
    // The prop's per-player mark of this machine's player.
    virtual int32_t GetLocalPlayerMark(const cDynamicProp&) { return 0; }
    virtual void SetLocalPlayerMark(cDynamicProp&, int32_t) {}

    // ---- What a prop stuck on a zombie or broken into pieces asks ----
    // The events a portable prop sends go through its scene's broadcast manager.
    virtual void Broadcast(cDynamicProp& prop, cBroadcastEvent& event);
    // The scene's registry of props stuck on zombies (the zombie manager's); null without one.
    virtual cZombiePropRegistry* GetZombiePropRegistry(cDynamicProp& prop);
    // The bones of the zombie skeleton: an attach point outside them is refused. None until the
    // skeleton is loaded.
    virtual int32_t GetZombieBoneCount(const cZombieInfo&) { return 0; }
    // A bone's parent in the zombie skeleton (-1 for the root), and its world matrix in the zombie's
    // pose (false for a bone outside the skeleton).
    virtual int32_t GetZombieBoneParent(const cZombieInfo&, int32_t) { return -1; }
    virtual bool GetZombieBoneMatrix(const cZombieInfo&, int32_t, MATRIX44&) { return false; }
    virtual bool IsZombieLocallyOwned(const cZombieInfo&) { return true; }
    // Whether the zombie's data lets it hold props (its flag 0x100).
    virtual bool CanZombieHoldProps(const cZombieInfo&) { return true; }
    virtual bool IsMinigameRunning() { return false; }
    // The AI manager's hit resolution; false without one.
    virtual bool ProcessHit(cDynamicProp& prop, tHitInfo& hit);
    // The AI manager's debris budget (live debris and the time since the last).
    virtual bool CanCreateDebris(cDynamicProp& prop);
    // The environment manager's reaction to a prop that was hit or made by a break.
    virtual void OnPropHit(cDynamicProp&, float) {}
    // The body's gravity factor (the high half of a float's bits) and collision layer.
    virtual void SetGravityFactor(cPhysicsObject&, uint16_t) {}
    virtual void SetCollisionLayer(cPhysicsObject&, int32_t) {}
    // Whether the prop has a state to swap to: its linked replacement, not yet swapped in.
    virtual bool HasStateToSwap(const cDynamicProp& prop);
    // Whether the actor is idle, and the player AI's step for a held prop whose life ended.
    virtual bool IsActorIdle(const cGameActor&) { return false; }
    virtual void HandlePropExpired(cGameActor&, cDynamicProp&) {}
    // Random numbers of the break, from the stream every machine seeds alike: a value in 0..RANDOM_MAX.
    virtual uint32_t Random();
    // The environment manager's hand-over of what an actor holds: the replacement in the held prop's
    // place, or the held prop let go with none (the game answers it in the actor's hold slots).
    virtual void SwapHeldProp(cGameActor&, cDynamicProp&, cDynamicProp*) {}
    // The AI manager's party listener: the thrower of a broken prop made this piece. The NPC party
    // logic answers this.
};
void SetGameObjectServices(cGameObjectServices* services);
cGameObjectServices& GetGameObjectServices();

// The declarations of a built game object class: its queries and the name its table gives it.
#define GM_BUILT_GAMEOBJECT_CLASS(cls, base, id) \
    GM_GAMEOBJECT_CLASS(cls, base, id)           \
    const char* GetTypeName() const override { return GetGameObjectTypeName(TYPE_ID); }

// What sticks a prop on a zombie: the zombie, the bone, the prop's place relative to the bone, the
// locator of the prop that sits on the bone, how its body follows and when it stuck.
struct tPortableAttachInfo {
    static constexpr int32_t DEFAULT_ATTACH_POINT = 30;
    cZombieInfo* mZombie = nullptr;
    int32_t mAttachPoint = DEFAULT_ATTACH_POINT;
    QUAT mRotation;
    COORD3 mOffset{0.0f, 0.0f, 0.0f};
    uint32_t mLocatorHash = 0;
    uint8_t mKeyframed = 0;
    uint8_t mFrozen = 0;
    float mTime = -1.0f;
};

class cPortableProp : public cSlotAttachments<cDynamicPropExtension> {
    GM_BUILT_GAMEOBJECT_CLASS(cPortableProp, cSlotAttachments<cDynamicPropExtension>, GAMEOBJECT_PORTABLE_PROP)

public:
    static constexpr int32_t NUM_KEYS = 32;  // one bit of the mask each
    static constexpr int32_t NUM_EFFECT_RECORDS = 5;

    struct tKeyedState {
        int32_t mValue = 0;
        int32_t mKind = 0;
    };
    // An effect handle the prop keeps while it is carried.
    struct tEffectRecord {
        int32_t mHandle = -1;
        int32_t mKey = -1;
    };

    explicit cPortableProp(cDynamicProp* owner, int32_t type = TYPE_ID) : cSlotAttachments(owner, type) {}
    ~cPortableProp() override;

    // The set-up the factory runs once the object stands; classes add their own fields first.
    virtual void Init() {}
    void Reset() override;
    // The owner's item, and its portable definition kept for the break's spread.
    const cBaseItem* SetItemDefinition(const cBaseItem* definition) override;
    const cPortableItem* GetPortableItem() const { return mPortableItem; }
    // The prop's own step (the animation pause, the zombie it is stuck on), then the owner's.
    void Update(float seconds) override;
    // Up to five children (actors, props, vehicles or pushables) ride on the prop; a slot outside
    // 0..4 takes nothing.
    static constexpr int32_t NUM_ATTACH_SLOTS = 5;
    int32_t GetNumAttachSlots() const override { return NUM_ATTACH_SLOTS; }
    tParentLink* GetAttachSlots() override { return mAttachSlots; }
    bool MovesChildren() const override { return mAttachSlotMask != 0; }
    uint32_t GetAttachSlotMask() const { return mAttachSlotMask; }

    // ---- Keyed timed states: kinds 1 to 4; a key outside 0..31 or a kind outside 1..4 is refused ----
    bool SetKeyedState(int32_t key, int32_t value, int32_t kind);
    bool ClearKeyedState(int32_t key);
    const tKeyedState* GetKeyedState(int32_t key) const;
    uint32_t GetKeyedStateMask() const { return mKeyedStateMask; }
    // ---- Keyed timers: the clock second a key last restarted ----
    void RestartKeyedTimer(int32_t key);
    void ClearKeyedTimer(int32_t key);
    bool IsKeyedTimerRunning(int32_t key) const;
    // Seconds of the frame clock of the owner's scene.
    float GetClockSeconds() const;

    // ---- The carried prop's own slots ----
    // The hit reaction of a carried prop (the effect side adds its own).
    virtual void Hit() {}
    // The operation the launchers load their ammunition with.
    virtual void Equip(int32_t) {}
    // A use the weapon could not make (blocked or refused).
    virtual void OnUseBlocked(bool) {}
    // The game object's state after the prop's own: a reading stream refuses what it cannot trust.
    virtual bool SerializeState(cSerializeStream&, uint32_t&) { return true; }

    // ---- The part mask: which of the first 32 meshes are shown, kept across the network ----
    // The number of meshes of the owner's model; 0 without one.
    int32_t GetNumMeshes() const;
    // The collision mesh a piece enables: an index outside the model's meshes becomes -1.
    void SetMeshIndexToEnable(int32_t index);
    int32_t GetMeshIndexToEnable() const override { return mMeshIndexToEnable; }
    // Meshes 0 to count-1 shown where the mask has their bit; the count, which may come from a peer
    // or a save, is clamped to 32 and to the model's meshes (once the model stands).
    void ApplyPartMask(uint32_t mask, int32_t partCount);
    uint32_t GetPartMask() const { return mPartMask; }
    int32_t GetPartCount() const { return mPartCount; }
    // Mesh i below the part count shown or hidden, with its bit of the mask; other meshes are untracked.
    void SetPartVisible(int32_t i);
    void SetPartHidden(int32_t i);
    // A piece's mask: the next application takes the count from the model.
    void SetGivenPartMask(uint32_t mask);
    // The model stands: the mask is shown, or taken from the meshes' visibility when there is none.
    void OnModelReady() override;
    // The part mask, its count, the break generation and the mesh to enable follow the base's
    // children; a save or a peer's count is clamped and its mesh index checked before they apply.
    bool SerializeChildren(cSerializeStream& stream, uint32_t& cursor, int32_t argument) override;
    // The owner's record and the part mask, its count, the break generation and the mesh to enable; a
    // peer's generation below 0 refuses the record, its count and mesh are held to the model.
    void FillNetworkInfo(tNetworkInfo& out) const override;
    bool ApplyNetworkInfo(const tNetworkInfo& info) override;
    // The owner's physics, built for the attachment; a failure is logged with the item and the model.
    cPhysicsObject* CreatePhysicsObject(cScene* world, const char* name, int32_t index, bool forceKeyframed) override;

    // ---- Stuck on a zombie ----
    static constexpr int32_t ATTACHED_COLLISION_LAYER = 129;
    static constexpr uint16_t GRAVITY_FACTOR_NONE = 0;
    static constexpr uint16_t GRAVITY_FACTOR_ONE = 0x3F80;  // 1.0 as the kit's half-float
    static constexpr float RELEASE_PAIR_SECONDS = 10.0f;    // the freed prop and its zombie do not collide
    static constexpr float POP_OFF_SPEED = 15.0f;
    // A hit this soon after the prop stuck leaves it on: the blow that stuck it is not a knock-off.
    static constexpr float KNOCK_OFF_DELAY = 0.1f;
    // The event's record: false (nothing changed) for no zombie, a bone outside the zombie skeleton
    // or a rotation that is not finite or does not normalise.
    bool AttachToZombie(const tPortableAttachInfo& info);
    // The body falls again and keeps clear of the zombie for a while; the prop leaves the registry.
    void ReleaseFromZombie();
    // The prop leaves the zombie and the zombie prop registry; a ridden prop has its own form.
    virtual void DetachFromZombie();
    bool IsAttachedToZombie() const { return mAttach.mZombie != nullptr; }
    // The model animation time at which the owner's animation (3, 1) pauses, once; -1 for none.
    void SetAnimPauseTime(float seconds) { mAnimPauseTime = seconds; }
    float GetAnimPauseTime() const { return mAnimPauseTime; }
    const tPortableAttachInfo& GetAttachInfo() const { return mAttach; }
    // While stuck on a zombie: the prop goes where its place on the zombie's bone is, its body driven
    // there over the seconds. Its rotation follows only when its own locator sits on the bone.
    void FollowAttachPoint(float seconds);
    // Let go by its holder: a prop stuck on a zombie (not driven to the bone) falls free.
    void Release() override;
    // The prop's life is over: a stuck prop leaves its zombie everywhere; a prop with a state to swap
    // to swaps, a ready prop breaks if it can, a held one is let go by its holder.
    void Expire() override;
    // Whether a hit knocks the prop off its zombie now.
    bool ShouldDropOnHit(const cZombieInfo* zombie) const;
    // A hit on the stuck prop: knocked off, it tells every machine and the zombie takes the blow.
    bool OnDamage(const COORD3& hitPosition, const COORD3& hitDirection);

    // ---- Breaking into pieces ----
    static constexpr int32_t MAX_BREAK_MESHES = 32;
    static constexpr int32_t MAX_DEBRIS = 15;
    static constexpr float PIECE_GROUP_SECONDS = 0.3f;   // pieces fly apart before they collide
    static constexpr float DEBRIS_GROUP_SECONDS = 1.0f;  // with debris among them
    static constexpr float VINYL_SINGLE_PIECE_SCALE = 0.3f;
    int32_t CountVisibleMeshes() const;
    virtual bool CanBreak() const;
    // The piece list of a break: excluded meshes chosen at random when pieceCount >= 0, then one
    // group per cut mesh name with a collision shape "COL_<name>". The number of pieces.
    int32_t BuildBreakPieces(cPropBreakageBroadcastEvent& event, int32_t pieceCount);
    // Sends the break to every machine; false when the prop cannot break or has fewer than two
    // visible meshes.
    bool Break(int32_t kind, int32_t value, int32_t pieceCount);
    // The receiving side on every machine: the prop hides and its pieces fly. A peer's list is
    // checked whole first (piece count, meshes and shapes of this model, the owning player).
    bool SpawnPieces(const cPropBreakageBroadcastEvent& event);
    // A class may name another item for a part's piece; false: the piece copies the prop's own item.
    virtual bool GetPieceItem(int32_t, const cBaseItem*&, uint32_t&, bool&) { return false; }
    // What a class adds once its attachment to a zombie took; nothing in the base.
    virtual void OnAttachedToZombie() {}
    int32_t GetBreakGeneration() const { return mBreakGeneration; }
    void SetBreakGeneration(int32_t generation) { mBreakGeneration = generation; }
    // The spawned pieces share a collision group for a moment so that they fly apart: alone (with the
    // body of the prop's thrower, when given) when each has a body, with the debris for longer.
    static void GroupPieces(cDynamicProp* const* pieces, int32_t count, cPhysicsObject* const* debris,
                            int32_t numDebris, cPhysicsObject* thrower = nullptr);
    // The first piece that hangs where the prop hung goes to the prop's holder in its place; each other
    // piece leaves from the prop's place with its motion (a vinyl single's pieces with less) and a
    // random spread, thrown by the prop's thrower. A holder given no piece lets go of the prop.
    void LaunchPieces(cDynamicProp* const* pieces, int32_t count);

    tEffectRecord mEffectRecords[NUM_EFFECT_RECORDS];

protected:
    // Every change of a keyed state is told first, so a class can react to the old value.
    virtual void OnKeyedStateChanging(int32_t) {}

private:
    // The slot's child reference with its bit set; none for a slot outside 0..4.
    tObjectReference* TakeSlot(int32_t slot) override;
    void DetachSlot(int32_t slot) override;

    tParentLink mAttachSlots[NUM_ATTACH_SLOTS];
    uint32_t mAttachSlotMask = 0;
    tKeyedState mKeyedStates[NUM_KEYS];
    uint32_t mKeyedStateMask = 0;
    float mKeyedTimerStart[NUM_KEYS] = {};
    uint32_t mKeyedTimerMask = 0;
    // The attached body's gravity, layer and motion type, as the attachment's flags say.
    void ApplyAttachedPhysics(cPhysicsObject& body);
    // The collision shape "COL_<text after the cut name's first underscore>"; -1 when there is none.
    int32_t FindBreakShape(const char* cutName) const;
    // A prop of the item made at once on this machine at the prop's place under the owner's next id,
    // with this prop as its mirrored parent when a first mesh is given.
    cDynamicProp* SpawnAtOwner(const char* itemName, int32_t category, int32_t owner, int32_t firstMesh);

    int32_t mMeshIndexToEnable = -1;
    uint32_t mPartMask = 0xFFFFFFFFu;
    int32_t mPartCount = 0;
    bool mPartMaskGiven = false;
    int32_t mBreakGeneration = 0;
    tPortableAttachInfo mAttach;
    float mAnimPauseTime = -1.0f;
    const cPortableItem* mPortableItem = nullptr;
};

// The prop's game object as a portable prop, null otherwise.
cPortableProp* GetPortableProp(const cDynamicProp* prop);
