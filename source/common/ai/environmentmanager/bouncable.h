// The props that react to what they touch: cBouncable, a thrown weapon that springs on from zombie to
// zombie (an AABB phantom around it lists who is near, rays tell who is in clear view), and cBumper, a
// bumper car that shows one of four colours, glows for a while and glides home or to a target.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/playerweapon.h"
#include "source/common/ai/zombieinfo.h"

class cBouncableInfoItem;
class cModel;
class cProp;
class cZombieInfo;

// One collidable of the physics world as the bouncable sees it: a zombie's body, a prop, or nothing
// the game knows (no object).
struct tBounceCollidable {
    cZombieInfo* mZombie = nullptr;
    cProp* mProp = nullptr;
};

// What the bouncable asks of the physics world, the zombies and the thrower; the game answers the
// physics and the owner (gameservices/bouncableservices) and the neutral answers below stand for the
// rest. Tests install a small world of their own.
class cBouncableServices {
public:
    static constexpr int32_t MAX_RAY_HITS = 5;
    virtual ~cBouncableServices() = default;
    // The kit's AABB phantom: added with an empty box, moved, listed and removed by its handle (-1: none).
    virtual int32_t AddPhantom() { return -1; }
    virtual void RemovePhantom(int32_t) {}
    virtual void SetPhantomBox(int32_t, const COORD3&, const COORD3&) {}
    // The collidables inside the phantom's box, at most max.
    virtual int32_t GetPhantomOverlaps(int32_t, tBounceCollidable*, int32_t) { return 0; }
    // A ray against the phantom's collidables, without the bodies of the target and of the zombie the
    // prop bounces off (the ray starts at it): up to max hits.
    virtual int32_t CastRay(int32_t, const COORD3&, const COORD3&, const cZombieInfo* /*target*/,
                            const cZombieInfo* /*hit*/, tBounceCollidable*, int32_t) {
        return 0;
    }
    virtual bool IsOwnedLocally(const cDynamicProp&) { return true; }
    // The sum of ExtraBouncesToTargets over the thrower's active theme bonuses. The player's themes
    // answer this.
    virtual int32_t GetExtraBounces(const cGameActor*) { return 0; }
    virtual COORD3 GetZombiePosition(const cZombieInfo& zombie);
    virtual bool IsZombieActive(const cZombieInfo& zombie);
    // Controller type 0 or kind 10, and not kind 5.
    virtual bool IsHittable(const cZombieInfo& zombie);
    // The height above the zombie at which a bounce aims, seen from the prop at that point.
    virtual float GetZombieAimHeight(const cZombieInfo& zombie, const COORD3& from);
    virtual float RandomFloat(float minimum, float maximum);
    // The launch velocity at that angle from one point to another (the throw solver).
    virtual COORD3 ComputeThrowAngle(const COORD3& from, const COORD3& to, float angle);
    virtual void Broadcast(cDynamicProp& prop, cBroadcastEvent& event);
};
void SetBouncableServices(cBouncableServices* services);
cBouncableServices& GetBouncableServices();

class cBouncable : public cPlayerWeapon {
    GM_BUILT_GAMEOBJECT_CLASS(cBouncable, cPlayerWeapon, GAMEOBJECT_BOUNCABLE)

public:
    static constexpr int32_t MAX_TARGETS = 5;
    static constexpr int32_t MAX_OVERLAPS = 256;
    static constexpr COORD3 PHANTOM_HALF_EXTENTS{5.0f, 1.0f, 5.0f};
    static constexpr float PHANTOM_LIMIT = 99999.0f;
    static constexpr float PERSON_HEIGHT = 1.8288f;
    static constexpr float MIN_BOUNCE_SPEED = 16.0f;
    static constexpr float BOUNCE_SPEED_SCALE = 0.75f;
    static constexpr float GLANCE_SPEED_SCALE = 0.4f;
    static constexpr float GRAVITY = 9.81f;
    static constexpr uint32_t FLAG3_CLEARED = 0x4;
    static constexpr uint32_t FLAG3_SET = 0x8;
    static constexpr uint8_t WEAPON_LOW_BITS = 0x0F;

    explicit cBouncable(cDynamicProp* owner);
    ~cBouncable() override;
    void Init() override { Reset(); }

    void Reset() override;
    void Update(float seconds) override;
    void OnContact(cDynamicProp* other, const void* contact) override;
    // The contact answer: whether the other object is a static prop while bounces remain, else mHits.
    int32_t Contact(cProp* other);
    // A thrown prop hit a zombie: on to the next one, or off at a glance.
    void BounceOffZombie(cDynamicProp* prop, cZombieInfo* zombie, cGameActor* thrower);

    int32_t GetHits() const { return mHits; }
    int32_t GetMaxHits() const { return mMaxHits; }
    int32_t GetTargetCount() const { return mTargetCount; }
    // A candidate; none once it was freed or its record reused.
    cZombieInfo* GetTarget(int32_t i) const { return i >= 0 && i < MAX_TARGETS ? mTargets[i].Get() : nullptr; }
    const COORD3& GetBoxMin() const { return mBoxMin; }
    const COORD3& GetBoxMax() const { return mBoxMax; }
    // The launch velocity without angle information, towards the aim point at the current speed.
    static COORD3 FlatLaunchVelocity(const COORD3& from, const COORD3& to, float currentSpeed);

private:
    const cBouncableInfoItem* GetBounceInfo() const;
    void SearchCandidates(const cZombieInfo* hit);
    cZombieInfo* ChooseTarget(const cZombieInfo& hit, const COORD3& direction) const;
    void RemoveTarget(const cZombieInfo* zombie);
    bool InBox(const COORD3& point) const;
    void SetBox(const COORD3& centre);

    tZombieHandle mTargets[MAX_TARGETS];
    int32_t mTargetCount = -1;
    int32_t mHits = 0;
    int32_t mMaxHits = 0;
    int32_t mPhantom = -1;
    COORD3 mBoxMin{0.0f, 0.0f, 0.0f};
    COORD3 mBoxMax{0.0f, 0.0f, 0.0f};
};

class cBumper : public cDynamicPropExtension {
    GM_GAMEOBJECT_CLASS(cBumper, cDynamicPropExtension, GAMEOBJECT_BUMPER)

public:
    static constexpr int32_t NUM_COLOURS = 4;
    static constexpr int32_t MESHES_PER_COLOUR = 6;
    static constexpr int32_t PLAIN_MESHES = 4;
    static constexpr int32_t NUM_MESHES = NUM_COLOURS * MESHES_PER_COLOUR;
    static constexpr float TARGET_RATE = 0.05f;
    static constexpr float HOME_RATE = 0.03f;
    static constexpr float TARGET_REACHED = 0.01f;
    static const char* const MESH_NAMES[NUM_MESHES];

    explicit cBumper(cDynamicProp* owner) : cDynamicPropExtension(owner, TYPE_ID) { Reset(); }
    void Init() {}

    void Reset() override;
    void Update(float seconds) override;
    void Render(void* passes, int32_t passMask, float seconds) override;
    void PrepareRender(float seconds, void* passData) override;
    const char* GetTypeName() const override { return "Bumper"; }
    int32_t GetNumAttachSlots() const override { return 0; }
    tParentLink* GetAttachSlots() override { return nullptr; }
    // The colour and glow meshes shown for mColour and mGlowTime; nothing for a colour outside 0..3.
    void ApplyColour();
    // The shared table back to empty (a new level's models).
    static void ClearMeshTable();
    static int32_t GetMeshIndex(int32_t i) { return i >= 0 && i < NUM_MESHES ? sMeshIndices[i] : -1; }

    // Set by the hamstro ball: the push strength of a fired bouncer, which counts down and shows the
    // glow meshes while above 0, and the colour.
    float mGlowTime = 0.0f;
    int32_t mColour = -1;
    COORD3 mHomePosition{0.0f, 0.0f, 0.0f};
    COORD3 mTargetPosition{0.0f, 0.0f, 0.0f};
    bool mMovingToTarget = false;
    bool mPositionControl = false;

private:
    static int32_t sMeshIndices[NUM_MESHES];
    static bool sMeshTableFilled;
};
