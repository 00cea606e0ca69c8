// Casino slot machines: a play takes the machine's cost, shows a 1.3 s spin on one of four shared
// screen slots, and while payouts are left drops money when the spin ends. Around that the machine
// picks the meshes of its look, loads its sound banks near the listener, seats a zombie and breaks open
// when its prop is destroyed. The huge machine's parts share the mesh scheme and the money drop.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/dynamicpropextension.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/ai/zombiestates.h"

class cSlotMachineItem;
class cZombieInfo;

// One mesh name of a machine's model and the bit of the hidden-mesh mask that hides it.
struct tSlotMeshEntry {
    uint32_t mNameHash;
    uint64_t mBit;
};
// Applies the mask to the owner's meshes: a mesh matching an entry (in table order) is hidden when
// the mask has that entry's bit, every other mesh is shown. Without a model instance the owner's
// mesh-refresh pending flag is set instead, for the machine's Update to retry.
void ApplySlotMeshMask(cDynamicProp& owner, uint64_t mask, const tSlotMeshEntry* table, int32_t count);
// The mesh of that name hash in the owner's model, -1 without one.
int32_t FindSlotMesh(const cDynamicProp& owner, uint32_t nameHash);
// The owner's pending money (bits 0-9 of its reaction word, in hundreds) dropped as bills and cleared.
void DropPendingSlotMoney(cDynamicProp& owner);
// An item name that becomes part of a pack, layout or bank name: letters, digits, '_' and '-' only,
// at most SLOT_NAME_MAX characters. Any other name names no file.
constexpr int32_t SLOT_NAME_MAX = 48;
bool IsSafeSlotFileName(const char* name);

// The owner prop's bits the machines use.
inline constexpr uint32_t SLOT_FLAG_BUSY = 0x4000000;        // mFlag: takes no plays
inline constexpr uint32_t SLOT_FLAG_SPINNING = 0x8000000;    // mFlag: dynamic lighting forced
inline constexpr uint32_t SLOT_FLAG_MACHINE = 0x10000000;    // mFlag
inline constexpr uint32_t SLOT_FLAG2_SCREEN = 0x10000;       // mFlag2
inline constexpr uint32_t SLOT_FLAG3_MESH_REFRESH = 0x40;    // the dynamic record's third word
inline constexpr uint32_t SLOT_REACTION_MONEY_MASK = 0x3FF;  // hundreds dropped when destroyed
inline constexpr uint8_t SLOT_SPAWN_BIT_BLOCKED = 0x2;       // mSpawnBits bit 1
inline constexpr uint32_t SLOT_RENDER_SELF_LIT = 0x800000;   // render flags: a self-lit material
inline constexpr int32_t SLOT_MONEY_EFFECT = 15;             // keyed effect of a paying spin
inline constexpr int32_t SLOT_FRONT_END_EVENT_VALUE = 3;     // a front-end event with a name and a value

// What the machines ask of the scene, the player, the front end, the audio and the network, which
// are not the environment manager's own; neutral answers until those exist, and tests install their own.
class cSlotMachineServices {
public:
    virtual ~cSlotMachineServices() = default;
    // ---- Scene and player ----
    // The scene clock of the machine's prop.
    virtual float GetElapsedSeconds(const cDynamicProp& machine);
    virtual COORD3 GetViewPosition() { return COORD3(0.0f, 0.0f, 0.0f); }      // the main view's eye
    virtual COORD3 GetListenerPosition() { return COORD3(0.0f, 0.0f, 0.0f); }  // neutral until game audio
    // The player data tracker's money, health and Zovuzir power flag.
    virtual int32_t GetPlayerMoney();
    virtual float GetPlayerHealth() { return 0.0f; }
    virtual bool IsZovuzirPowerOn() { return false; }
    // Whether the actor is the scene's local player.
    virtual bool IsLocalPlayer(const cGameActor*) { return true; }
    virtual bool IsRemote(const cGameActor*) { return false; }
    virtual int32_t GetPlayerIndex(const cGameActor*) { return 0; }
    virtual uint32_t GetAudioNameHash(const cGameActor*) { return 0; }  // neutral until game audio
    // The local player's controller slot, -1 without an input device.
    virtual int32_t GetLocalControllerSlot() { return -1; }
    // How many of the local player's first three gambling attributes are set.
    virtual int32_t CountGamblingAttributes() { return 0; }
    virtual float SumGamblingBonus() { return 0.0f; }
    // ---- Money and network ----
    // The money manager's award (negative: a charge); it does nothing for a remote actor.
    virtual void AwardPlayerMoney(cDynamicProp& machine, cGameActor* actor, int32_t amount);
    // Bills at the prop: casino winnings (a paying spin) or plain hundred-dollar bills.
    virtual void PlayMoneyReaction(cDynamicProp& machine, int32_t hundreds, bool casino);
    virtual void SetPropNetworkClaim(cDynamicProp&, int32_t, int32_t, bool) {}
    virtual int32_t GetLocalPlayerIndex() { return 0; }
    // A prop of the item made at the machine's place (request flags 5), null when none could be.
    virtual cDynamicProp* SpawnProp(cDynamicProp& machine, const char* itemName);
    // The new item launched out of the machine.
    virtual void EjectItemFromProp(cDynamicProp&, cDynamicProp&) {}
    // "SwapPropState" (type 5) of that kind for the prop.
    virtual void SendSwapPropState(cDynamicProp& prop, int32_t state);
    // "MachineActivate" (type 90) with the actor and the machine's prop, to every machine.
    virtual void SendMachineActivate(cGameActor* actor, cDynamicProp& machine);
    // ---- Front end: packs, screens (handles, -1 for none) and layers ----
    virtual void LoadPack(const char*, bool) {}
    virtual void UnloadPack(uint32_t) {}
    virtual int32_t CreateScreen(const char*, int32_t) { return -1; }
    // Marks the root node, activates the screen and puts it into the layer with the viewport.
    virtual void ShowScreen(int32_t, int32_t, int32_t) {}
    virtual void SendScreenValue(int32_t, uint32_t, int32_t) {}
    // Takes the screen out of its layer and destroys it.
    virtual void DestroyScreen(int32_t, int32_t) {}
    virtual void WaitForAllDrawsFinished();
    // The render texture of a front-end viewport bound as "gSelfIllumTexture" around the render steps.
    virtual void PushScreenTexture(int32_t) {}
    virtual void PopScreenTexture() {}
    // ---- Audio ----
    virtual int32_t GetPropSoundPhase() { return 0; }                   // neutral until game audio
    virtual float GetLoadDistanceSq() { return 0.0f; }                  // neutral until game audio
    virtual float GetAmbientDistanceSq() { return 0.0f; }               // neutral until game audio
    virtual bool LoadPropAudio(const char*, int32_t) { return false; }  // neutral until game audio
    virtual void UnloadPropAudio(const char*) {}                        // neutral until game audio
    virtual void StopActorSounds(cDynamicProp&) {}                      // neutral until game audio
    virtual void UpdateSlotMachineAttract(cSlotMachine&) {}             // neutral until game audio
    virtual void PlayFrontEndSound(const char*) {}                      // neutral until game audio
    virtual void PlayEmote(const char*, uint32_t, bool) {}              // neutral until game audio
    // An audio event at a place, with one integer field; bigFile null for the default.
    // neutral until game audio
    virtual void PostAudioEvent(const char* asset, const char* bigFile, const COORD3& at, const char* field,
                                int32_t value) {
        (void)asset, (void)bigFile, (void)at, (void)field, (void)value;
    }
    // ---- Zombies ----
    virtual bool JoinCollisionGroup(cZombieInfo&, cDynamicProp&) { return false; }
    virtual void ReleaseCollisionGroup(cZombieInfo&, cDynamicProp&) {}
    virtual bool WantsToLeaveProp(const cZombieInfo&) { return false; }
};
void SetSlotMachineServices(cSlotMachineServices* services);
cSlotMachineServices& GetSlotMachineServices();

// One shared screen slot: the screen in it and the machine it belongs to, which alone frees it.
struct tSlotScreen {
    int32_t mScreen = -1;
    const cSlotMachine* mOwner = nullptr;
};

// What both kinds of machine share: one attachment slot, and the screen's front-end texture bound as
// "gSelfIllumTexture" around the prop's render steps while a screen shows.
class cSlotMachineBase : public cDynamicPropExtension {
public:
    using cDynamicPropExtension::cDynamicPropExtension;
    ~cSlotMachineBase() override { mAttachSlot.Clear(); }

    void Render(void* passes, int32_t passMask, float seconds) override;
    void PrepareRender(float seconds, void* passData) override;
    int32_t GetNumAttachSlots() const override { return 1; }
    tParentLink* GetAttachSlots() override { return &mAttachSlot; }
    void AttachActor(int32_t, cGameActor* actor) override { mAttachSlot.mChild.SetActor(actor); }
    void AttachProp(int32_t, cDynamicProp* prop) override { mAttachSlot.mChild.SetProp(prop); }
    void AttachVehicle(int32_t, cDynamicPropExtension* vehicle) override {
        mAttachSlot.mChild.SetGameObject(tObjectReference::KIND_VEHICLE, vehicle);
    }
    void AttachPushable(int32_t, cDynamicPropExtension* pushable) override {
        mAttachSlot.mChild.SetGameObject(tObjectReference::KIND_PUSHABLE, pushable);
    }
    void DetachActor(int32_t) override { mAttachSlot.mChild.Clear(); }
    void DetachProp(int32_t) override { mAttachSlot.mChild.Clear(); }
    void DetachVehicle(int32_t) override { mAttachSlot.mChild.Clear(); }
    void DetachPushable(int32_t) override { mAttachSlot.mChild.Clear(); }

protected:
    // The front-end viewport whose texture the screen mesh shows, -1 while no screen shows.
    virtual int32_t GetScreenViewport() const = 0;
    // The owner's item name when it may name the machine's pack and layout; null (logged) otherwise.
    const char* GetSafeItemName() const;
    // The squared distance from the owner to a point; 0 without a record.
    float DistanceSquaredTo(const COORD3& point) const;

    tParentLink mAttachSlot;
};

// cSlotMachine: the game object of a casino slot machine prop.
class cSlotMachine : public cSlotMachineBase {
    GM_GAMEOBJECT_CLASS(cSlotMachine, cSlotMachineBase, GAMEOBJECT_SLOT_MACHINE)

public:
    static constexpr int32_t NUM_SCREEN_SLOTS = 4;
    static constexpr int32_t FIRST_SCREEN_VIEWPORT = 23;
    static constexpr float SPIN_SECONDS = 1.3f;
    static constexpr float EFFECT_SECONDS = 3.0f;
    static constexpr float FAR_DISTANCE_SQ = 225.0f;
    static constexpr float BANK_HYSTERESIS = 9.0f;
    static constexpr int32_t SOUND_PHASES = 10;
    static constexpr uint32_t INITIAL_PENDING_MONEY = 3;
    static constexpr int32_t NO_MESH = -1;
    // Bits of mSlotFlags.
    static constexpr uint32_t SCREEN_ACTIVE = 1u << 20;
    static constexpr uint32_t DISABLED = 1u << 21;
    static constexpr uint32_t FX_BANK_LOADED = 1u << 22;
    static constexpr int32_t PAYOUTS_SHIFT = 23;
    static constexpr uint32_t PAYOUTS_MASK = 0x1Fu << PAYOUTS_SHIFT;
    static constexpr int32_t SCREEN_SLOT_SHIFT = 28;
    static constexpr uint32_t SCREEN_SLOT_MASK = 0x3u << SCREEN_SLOT_SHIFT;
    static constexpr uint32_t SHOW_WIN = 1u << 30;
    static constexpr uint32_t PAYOUTS_SET = 1u << 31;
    static constexpr uint32_t INITIAL_FLAGS = 0x000FFFFF;

    explicit cSlotMachine(cDynamicProp* owner);
    ~cSlotMachine() override;
    void Init() {}

    void Reset() override;
    void Update(float seconds) override;
    const char* GetTypeName() const override { return "SlotMachine"; }
    MATRIX44* GetRenderTransformBuffer() override { return mRenderTransforms; }
    int32_t GetRenderTransformCount() const override { return 4; }
    uint64_t GetHiddenMeshMask() const override;
    void Expire() override;
    bool CanChangeOwner() const override { return false; }
    bool SerializeChildren(cSerializeStream& stream, uint32_t& cursor, int32_t argument) override;
    void Release() override;

    const cSlotMachineItem* GetItemDefinition() const;
    bool CanPlay() const;
    void TryActivate(cGameActor* actor);
    void Activate(cGameActor* actor);
    void SetDisabled(bool disabled);
    int32_t RefreshMeshes();
    void CloseScreen();
    void ReleaseSoundBanks();
    // The zombie seated by "ZombieSpawnAttachedToProp"; false when one already sits here.
    bool AttachZombie(cZombieInfo* zombie, bool hasBody);
    void DetachZombie();
    cZombieInfo* GetAttachedZombie() const { return mAttachedZombie.Get(); }
    // The in-use byte: a machine someone has claimed is not offered as a free one.
    bool IsInUse() const { return mInUse; }
    // Claims the machine; false when it was claimed already.
    bool Claim() {
        if (mInUse) return false;
        mInUse = true;
        return true;
    }
    void ReleaseClaim() { mInUse = false; }

    uint32_t GetSlotFlags() const { return mSlotFlags; }
    bool HasFlag(uint32_t bit) const { return (mSlotFlags & bit) != 0; }
    int32_t GetPayoutsLeft() const { return static_cast<int32_t>((mSlotFlags & PAYOUTS_MASK) >> PAYOUTS_SHIFT); }
    int32_t GetScreenSlot() const { return static_cast<int32_t>((mSlotFlags & SCREEN_SLOT_MASK) >> SCREEN_SLOT_SHIFT); }
    // Whether this machine's spin screen is up in its slot (and not another machine's).
    bool OwnsScreen() const;
    float GetEffectStopTime() const { return mEffectStopTime; }
    bool IsAmbientBankLoaded() const { return mAmbientBankLoaded; }

    // The shared screen slots: the screen in each and the machine it belongs to.
    static int32_t GetSlotScreen(int32_t slot);
    static const cSlotMachine* GetSlotOwner(int32_t slot);
    static int32_t GetNextScreenSlot() { return sNextScreenSlot; }
    // Back to no screens (a test or a level change after every machine is gone).
    static void ResetScreenSlots();

private:
    void SetFlag(uint32_t bit, bool on) { mSlotFlags = on ? (mSlotFlags | bit) : (mSlotFlags & ~bit); }
    void SetPayoutsLeft(int32_t count);
    void SetScreenSlot(int32_t slot);
    void FindScreenMeshes();
    void ShowSpinMeshes();
    void EndSpin(float now);
    void PayOut(float now);
    void UpdateSound(float seconds);
    void BankName(char* out, int32_t size, bool ambient) const;
    const char* GetMachineName() const { return GetItemDefinition() != nullptr ? GetSafeItemName() : nullptr; }
    int32_t GetScreenViewport() const override {
        return HasFlag(SCREEN_ACTIVE) ? FIRST_SCREEN_VIEWPORT + GetScreenSlot() : -1;
    }

    static inline tSlotScreen sScreenSlots[NUM_SCREEN_SLOTS];
    static inline int32_t sNextScreenSlot = 0;

    uint32_t mSlotFlags = INITIAL_FLAGS;
    // Full mesh indices: a model may have more meshes than five bits can name.
    int32_t mStaticMesh = NO_MESH, mWinMesh = NO_MESH, mDynamicMesh = NO_MESH, mOffMesh = NO_MESH;
    bool mMeshesLookedUp = false;
    float mScreenCloseTime = 0.0f;
    float mEffectStopTime = 0.0f;
    MATRIX44 mRenderTransforms[4];
    tZombieHandle mAttachedZombie;
    bool mAmbientBankLoaded = false;
    bool mZombieCollisionPending = false;
    bool mInUse = false;
};
