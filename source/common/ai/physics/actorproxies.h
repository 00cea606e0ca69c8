// Actor and zombie character proxies: the named pose shapes of each, the proxy objects with their
// collision type and mask, and the kit proxies behind them. Actors of one radius share their shapes,
// and every zombie shares one set.
#pragma once

#include <cstdint>

#include "library/physicslib/common/physicsproxyobject.h"
#include "library/systemlib/common/math.h"

class cGameActor;
class cScene;
class cShapeFactory;
class cWorldPhysics;
class cZombieInfo;
struct tCollisionShape;

// The radius every actor's character proxy is built with: the actor's radius wherever a test measures
// from its middle (reach, contact, sweeps).
constexpr float ACTOR_PROXY_RADIUS = 0.35f;

// What an actor asks its proxy to be.
struct tActorProxyDescription {
    cGameActor* mActor = nullptr;
    COORD3 mBasePosition{0.0f, 0.0f, 0.0f};
    float mHeight = 1.8288f;
    float mRadius = ACTOR_PROXY_RADIUS;
    float mFreeFallRadius = ACTOR_PROXY_RADIUS;
    float mWideFreeFallRadius = ACTOR_PROXY_RADIUS;
    int32_t mHeap = 0;
    bool mCrouch = false;
    bool mJump = false;
    bool mFreeFall = false;  // with the second free-fall pose
    bool mWideFreeFall = false;
    bool mQuadruped = false;
    bool mShoulderAssist = false;
    bool mPartner = false;  // animation-sync partner
    bool mGrapple = false;  // grapple on the ground
    float mBaseOffset = 0.0f;
    float mCrouchHeight = 1.0f;  // the actor's crouch height
    bool mIsNPC = false;
};

// The pose states of an actor proxy.
enum eActorProxyState : int32_t {
    ACTORPROXY_DEFAULT = 0,
    ACTORPROXY_CROUCH = 1,
    ACTORPROXY_ONGROUND = 2,
    ACTORPROXY_JUMP = 3,
    ACTORPROXY_FREEFALL = 4,
    ACTORPROXY_WFREEFALL = 5,
    ACTORPROXY_SHOULDERASSIST = 6,
    ACTORPROXY_DROPKICK = 7,
    ACTORPROXY_SFREEFALL = 8,
    ACTORPROXY_ANIMSYNCPARTNER = 9,
    ACTORPROXY_GRAPPLEONGROUND = 10,
};

constexpr uint32_t NPC_PROXY_TYPE = 4096;
constexpr uint32_t NPC_PROXY_MASK = 0x31B9DB;
constexpr uint32_t PLAYER_PROXY_TYPE = 8;
constexpr uint32_t PLAYER_PROXY_MASK = 0x131F9DB;
constexpr uint32_t ZOMBIE_PROXY_TYPE = 16;
constexpr uint32_t ZOMBIE_PROXY_MASK = 0x229B9FB;
constexpr float ZOMBIE_PROXY_RADIUS = 0.36f;
constexpr float ZOMBIE_PROXY_HEIGHT = 1.8288221f;

// The name a pose state's shape is cached under for a proxy radius ("C" locale digits); false for a
// state that has none.
bool FormatActorProxyShapeName(int32_t state, bool quadruped, float radius, char* out, int32_t size);

// A zombie's proxy object: eight shapes, one per zombie state, switched only while it is active; a
// state asked for while inactive waits for the activation.
class cZombieProxyObject : public cPhysicsProxyObject {
public:
    static constexpr int32_t SHAPE_SLOTS = 8;
    static constexpr int32_t NO_PENDING_STATE = 8;

    cZombieProxyObject() : cPhysicsProxyObject(ZOMBIE_PROXY_TYPE, ZOMBIE_PROXY_MASK, 0) {}
    // Takes down its kit backing.
    ~cZombieProxyObject() override;

    cPhysicsObject* AsKind1() override { return this; }
    cPhysicsObject* AsKind2() override { return this; }
    cPhysicsObject* AsKind3() override { return this; }
    // The list of the shape names, for their release.
    void AddValue(uint32_t name) override;
    uint32_t* GetValue(int32_t index) override;
    void Activate(bool addToWorld) override;
    void Deactivate(bool removeBody) override;
    float GetShapeOffset() const override { return 0.0f; }
    float GetShapeExtra() const override { return 0.0f; }
    void SelectShape(int32_t index) override;
    void SetShapeOffset(int32_t, float) override {}
    void SetShape(int32_t index, physics::cShape* shape, float offset) override;
    int32_t GetShapeSlotCount() const override { return SHAPE_SLOTS; }
    physics::cShape* GetCurrentShape() const override { return GetShape(mShapeIndex); }
    physics::cShape* GetShape(int32_t index) const override;
    void CopyShapeValues(cPhysicsProxyObject&) override {}

    int32_t mPendingState = 0;
    uint32_t mShapeNames[SHAPE_SLOTS] = {};
    physics::cShape* mShapes[SHAPE_SLOTS] = {};
};

// The process-wide trace of zombie proxy deactivations: the last 1000, oldest overwritten.
struct tProxyDeactivation {
    const cZombieProxyObject* mObject = nullptr;
    bool mRemoveBody = false;
};
constexpr int32_t PROXY_DEACTIVATION_TRACE = 1000;
const tProxyDeactivation* GetProxyDeactivations(int32_t& next);

// Builds the actor's proxy: its shapes, its object, its kit proxy in the world and its listener.
// Null when the world physics manager or its physics library is missing.
cActorProxyObject* CreateActorProxy(cWorldPhysics* world, const tActorProxyDescription& description);
// Registers the zombie shapes on the object and gives it a character rigid body at the position.
cZombieProxyObject* CreateZombieProxy(cWorldPhysics* world, cZombieInfo* zombie, cZombieProxyObject* object,
                                      const COORD3& position);

// A zombie-sized shape for probes and spawning checks, kept with the scene and shape factory it came from.
struct tActorProxyShapeHolder {
    cScene* mScene = nullptr;
    cShapeFactory* mShapeFactory = nullptr;
    tCollisionShape* mRecord = nullptr;
};
// False without a scene or a shape factory.
bool CreateActorProxyShape(tActorProxyShapeHolder& holder, cScene* scene);
