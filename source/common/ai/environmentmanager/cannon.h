// cCannon: a mounted gun prop one player at a time mans. Manned, it turns with the player and pitches
// with the camera; the fire button launches a projectile prop along the camera's view. It holds two
// shots; once they are spent it switches itself inactive on every machine and refills ten seconds later.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/pushable.h"
#include "source/common/ai/environmentmanager/slotattachments.h"

class cBaseItem;

// What the cannon asks of its user, the camera and the game; the game answers what its built parts
// know (gameservices/cannonservices) and the neutral answers below stand for the rest. Tests install
// their own.
class cCannonServices {
public:
    virtual ~cCannonServices() = default;
    virtual int32_t GetPlayerIndex(const cGameActor&) { return 4; }
    virtual bool IsNetworkGameConnected() { return false; }
    virtual COORD3 GetActorPosition(const cGameActor&) { return {0.0f, 0.0f, 0.0f}; }
    virtual float GetActorHeading(const cGameActor&) { return 0.0f; }
    // Viewport 14's camera: its second (up) axis and its view direction; false without one.
    virtual bool GetCamera(COORD3& /*secondAxis*/, COORD3& /*view*/) { return false; }
    // The fire action on the player's pad.
    virtual bool IsFirePressed(int32_t playerIndex);
    // The actor's held inventory item back in its hands. The player's inventory answers this.
    virtual void RefreshHeldItem(cGameActor&) {}
    // The actor's physics proxy: the filter, then motion type 4 when it mans the cannon or its own
    // motion type back when it leaves; then the proxy's filter is re-evaluated. The game actor's proxy
    // side answers this.
    virtual void SetProxyCollision(cGameActor&, uint32_t /*filter*/, bool /*manning*/) {}
    // The prop in the actor's first hold slot, and dropping it. The player character's hold slots
    // answer these.
    virtual cDynamicProp* GetHeldProp(const cGameActor&) { return nullptr; }
    virtual void DetachHeldObject(cGameActor&) {}
    // The item definition of that name, loading it; null when there is none.
    virtual const cBaseItem* FindItem(cDynamicProp& prop, const char* name);
    virtual bool IsBodyUsable(const cPhysicsObject* body) { return body != nullptr; }
    // Game audio answers this.
    virtual void ReleaseSound(int32_t /*handle*/) {}  // neutral until game audio
};
void SetCannonServices(cCannonServices* services);
cCannonServices& GetCannonServices();

class cCannon : public cSlotAttachments<cDynamicPropExtension>, public cPropOwnership {
    GM_GAMEOBJECT_CLASS(cCannon, cSlotAttachments<cDynamicPropExtension>, GAMEOBJECT_CANNON)

public:
    static constexpr int32_t NUM_SLOTS = 5;
    static constexpr int32_t OWNER_SHARED = 4;
    static constexpr int32_t FULL_SHOTS = 2;
    static constexpr float RELOAD_SECONDS = 2.0f;
    static constexpr float RECHARGE_SECONDS = 10.0f;
    static constexpr int32_t FIRE_ACTION = 236;
    static constexpr int32_t CAMERA_VIEWPORT = 14;
    static constexpr uint32_t MANNED_PROXY_FILTER = 1;
    static constexpr uint32_t RELEASED_PROXY_FILTER = 0x131f9db;
    static constexpr float LAUNCH_LIFT = 1.5f;
    static constexpr float LAUNCH_AHEAD = 2.0f;
    // Only physics items are fired: their props are dynamic props.
    static constexpr int32_t PROJECTILE_KIND = 2;
    static constexpr const char* PROJECTILE_PROP_NAME = "CannonProjectile";
    static constexpr float ACTIVE_UV_OFFSET = 0.5f;
    static constexpr float INACTIVE_UV_OFFSET = 1.0f;

    explicit cCannon(cDynamicProp* owner);
    ~cCannon() override;
    void Init() { Reset(); }

    void Reset() override;
    void Update(float seconds) override;
    void Render(void* passes, int32_t passMask, float seconds) override;
    void PrepareRender(float seconds, void* passData) override;
    // A cannon is not thrown.
    void Throw(cGameActor*, const COORD3&, const COORD3&) override {}
    const char* GetTypeName() const override { return "Cannon"; }
    int32_t GetNumAttachSlots() const override { return NUM_SLOTS; }
    tParentLink* GetAttachSlots() override { return mAttachSlots; }

    // Entered or left by the actor: the answer of the AI manager's notification, false for an actor the
    // cannon is not free for.
    bool Use(cGameActor* actor);
    void Fire();
    void PrepareProjectile();
    // The UV offset constant shows the active state for one draw, and is given its default back after.
    void BeginUVOffset() const;
    void EndUVOffset() const;
    // Event 64 from a machine: only the owning player switches the cannon; false when refused.
    bool ReceiveSetActive(int32_t sender, bool active);

    // ---- The ownership interface ----
    const void* GetIdentity() const override;
    bool IsOwnedLocally() const override { return mOwnerPlayer == mLocalPlayer; }
    void SetOwner(int32_t player) override { mOwnerPlayer = player; }
    // Ownership passes only while nobody mans the cannon.
    bool MayPassOwnership() const override { return GetUser() == nullptr; }

    cGameActor* GetUser() const { return mParentLink.mParent.GetActor(); }
    int32_t GetOwnerPlayer() const { return mOwnerPlayer; }
    bool IsActive() const { return mActive; }
    int32_t GetShots() const { return mShots; }
    float GetReload() const { return mReload; }
    float GetRecharge() const { return mRecharge; }
    const QUAT& GetBarrelRotation() const { return mBarrelRotation; }

private:
    void Aim(cGameActor& user);
    void Take(cGameActor& actor);
    void Leave(cGameActor& actor);
    const cBaseItem* GetProjectileItem();
    float FrameTime() const;

    int32_t mSound = -1;
    tParentLink mAttachSlots[NUM_SLOTS];
    int32_t mOwnerPlayer = OWNER_SHARED;
    int32_t mLocalPlayer = 0;
    cScene* mScene = nullptr;
    QUAT mBarrelRotation;
    bool mNeedsProjectile = true;
    bool mActive = true;
    float mReload = 0.0f;
    float mRecharge = 0.0f;
    int32_t mShots = FULL_SHOTS;
};
