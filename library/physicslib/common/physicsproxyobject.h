// The physics object of everything that moves like a character (actors and zombies). Its body is one
// of three kit backings, and every operation works on the first one present: a character proxy, a
// character rigid body, or a plain rigid body with the game's own support check.
#pragma once

#include <cstdint>

#include "library/physicslib/common/physicsobject.h"
#include "platform/physics/characterproxy.h"

class cProxyContactFilter;
class cProxyListener;

// The game's rigid body class for the third backing: a kit body that answers the support question
// with its own solver run over its contacts.
class cProxyRigidBody {
public:
    explicit cProxyRigidBody(physics::cBody* body) : mBody(body) {}
    // Fills the surface over the step (its length and the inverse).
    void CheckSupport(float stepLength, float inverseStep, physics::tSurfaceInfo& surface) const;

    physics::cBody* mBody = nullptr;
};

// What a backing is made from.
struct tProxyDescription {
    int32_t mKind = 0;  // 0 character proxy, 1 character rigid body, 2 rigid body
    physics::tCharacterProxyInfo mCharacterProxyInfo;
    physics::tCharacterRigidBodyInfo mCharacterRigidBodyInfo;  // its shape is filled from pose state 0
    struct {
        COORD3 mPosition{0.0f, 0.0f, 0.0f};
        QUAT mRotation{};
    } mRigidBodyInfo;
};

class cPhysicsProxyObject : public cPhysicsObject {
public:
    cPhysicsProxyObject(uint32_t type, uint32_t mask, uint32_t groupBits) : cPhysicsObject(type, mask, groupBits) {}
    cPhysicsProxyObject(const cPhysicsProxyObject&) = delete;
    cPhysicsProxyObject& operator=(const cPhysicsProxyObject&) = delete;
    ~cPhysicsProxyObject() override;

    cPhysicsObject* AsKind1() override { return this; }
    physics::cBody* GetRigidBody() const override;
    physics::cBody* GetEntity() const override { return GetRigidBody(); }
    void GetAabb(float* out, float tolerance) const override;
    void SetTransform(const MATRIX44& matrix) override;
    void GetTransform(MATRIX44& matrix) const override;
    // A NaN position is refused.
    void SetPosition(const COORD3& position) override;
    void SetRotation(const QUAT& rotation) override;
    // The base's, which acts on the entity a proxy object does not have: velocity goes through SetVelocity.
    void SetLinearVelocity(const COORD3& velocity) override { cPhysicsObject::SetLinearVelocity(velocity); }
    void SetAngularVelocity(const COORD3& velocity) override;
    COORD3 GetPosition() const override;
    QUAT GetRotation() const override;
    COORD3 GetLinearVelocity() const override;
    COORD3 GetAngularVelocity() const override;
    void AddValue(uint32_t value) override = 0;
    uint32_t* GetValue(int32_t index) override = 0;

    virtual void Integrate(float /*timeStep*/) {}
    // Time step 0 sets a character rigid body's velocity at once; any other goes through its setter.
    virtual void SetVelocity(const COORD3& velocity, float timeStep);
    virtual void Activate(bool value) = 0;
    virtual void Deactivate(bool value) = 0;
    virtual int32_t GetShapeIndex() const { return mShapeIndex; }
    virtual float GetShapeOffset() const = 0;
    virtual float GetShapeExtra() const = 0;
    virtual void SelectShape(int32_t index) = 0;
    virtual void SetShapeOffset(int32_t index, float offset) = 0;
    virtual void SetShape(int32_t index, physics::cShape* shape, float offset) = 0;
    virtual int32_t GetShapeSlotCount() const = 0;
    virtual physics::cShape* GetCurrentShape() const = 0;
    virtual physics::cShape* GetShape(int32_t index) const = 0;
    virtual void CopyShapeValues(cPhysicsProxyObject& other) = 0;

    void CreateBacking(tProxyDescription& description);
    void AddToWorld();
    void RemoveFromWorld();
    void ChangeShape(physics::cShape* shape);
    void CopyStateFrom(cPhysicsProxyObject& other);
    virtual void SetVetoHook(cCollisionVetoHook* /*hook*/) {}
    void DetachPhantom();
    // The point moved down by the current shape's offset and, with a positive extra value, further
    // along the heading; ProjectFromGround undoes it.
    void ProjectOntoGround(COORD3& out, const COORD3& point, float heading) const;
    void ProjectFromGround(COORD3& out, const COORD3& point, float heading) const;

    // Support: 0 unsupported, 1 sliding, 2 supported, and 3 unsupported but touching an object of one
    // of the mask's types. The normal and velocity go out when asked for.
    int32_t CheckSupport(COORD3* normal, COORD3* velocity, uint32_t typeMask);
    bool IsTouching(const cPhysicsObject* other);

    physics::cCharacterProxy* mCharacterProxy = nullptr;
    physics::cCharacterRigidBody* mCharacterRigidBody = nullptr;
    cProxyRigidBody* mRigidBody = nullptr;
    cProxyListener* mOwnedListener = nullptr;
    // Not owned: the AI that installs it keeps it.
    cProxyContactFilter* mContactFilter = nullptr;
    physics::cPhantom* mPhantom = nullptr;
    void* mProxyOwner = nullptr;
    bool mActive = true;
    int32_t mShapeIndex = 0;
};

// An actor's proxy: one shape per pose state, each with a vertical offset and a second value.
class cActorProxyObject : public cPhysicsProxyObject {
public:
    static constexpr int32_t SHAPE_SLOTS = 11;
    // Half the game's standard character height of 1.8288.
    static constexpr float HALF_HEIGHT = 0.9144f;
    // Steps shorter than this (in seconds) leave the proxy as it is.
    static constexpr float MIN_STEP = 1e-6f;

    using cPhysicsProxyObject::cPhysicsProxyObject;

    cPhysicsObject* AsKind9() override { return this; }
    cPhysicsObject* AsKind10() override { return this; }
    cCollisionVetoHook* GetVetoHook() override { return mVetoHook; }
    void UpdateCollisionFilter(bool entityPairsOnly) override;
    // A standing character's box, whatever the shape.
    void GetOrientedBox(tOrientedBox& out, float tolerance) const override;
    // Indices outside the list are ignored: the list has one entry a pose state.
    void AddValue(uint32_t value) override;
    uint32_t* GetValue(int32_t index) override;
    // Under the world lock.
    void Integrate(float timeStep) override;
    void Activate(bool) override { mActive = true; }
    void Deactivate(bool) override { mActive = false; }
    float GetShapeOffset() const override { return mShapeOffsets[mShapeIndex]; }
    float GetShapeExtra() const override { return mShapeExtras[mShapeIndex]; }
    // Nothing for the current index or an index without a shape.
    void SelectShape(int32_t index) override;
    void SetShapeOffset(int32_t index, float offset) override;
    void SetShape(int32_t index, physics::cShape* shape, float offset) override;
    int32_t GetShapeSlotCount() const override { return SHAPE_SLOTS; }
    physics::cShape* GetCurrentShape() const override { return mShapes[mShapeIndex]; }
    physics::cShape* GetShape(int32_t index) const override;
    void CopyShapeValues(cPhysicsProxyObject& other) override;
    void SetShapeExtra(int32_t index, float value);
    void SetVetoHook(cCollisionVetoHook* hook) override { mVetoHook = hook; }

    uint32_t mValueList[SHAPE_SLOTS] = {};
    physics::cShape* mShapes[SHAPE_SLOTS] = {};
    float mShapeOffsets[SHAPE_SLOTS] = {};
    float mShapeExtras[SHAPE_SLOTS] = {};
    cCollisionVetoHook* mVetoHook = nullptr;
};

// The movement the AI's character states ask for: a velocity wanted in the frame of the surface the
// character stands on (along the tangent, the side axis and the normal), turned into a world velocity.
struct tSurfaceMovementInput {
    COORD3 mUp;
    COORD3 mForward;
    COORD3 mSurfaceNormal;
    COORD3 mSurfaceVelocity;
    COORD3 mCurrentVelocity;
    float mGain = 1.0f;
    float mMaxVelocityChange = 0.0f;
    COORD3 mDesiredVelocity;
};
// Leaves the output untouched when forward and up are parallel.
void CalculateSurfaceMovement(const tSurfaceMovementInput* input, COORD3* out);

// The character rigid body listener: contacts near the capsule get the capsule's own normal, and steep
// contacts gain a wall point.
class cCharacterListener : public physics::cCharacterRigidBodyListener {
public:
    static constexpr float UNWELD_AGREEMENT = 0.98f;
    // Marks the wall points the slope hook adds.
    static constexpr float VERTICAL_POINT_MARKER = 1.1090287f;

    void ProcessContacts(physics::cCharacterRigidBody& character, physics::tProxyContact* contacts, int32_t& count,
                         int32_t room) override;
    // The two hooks, each over one body's contacts.
    static void Unweld(const physics::cCharacterRigidBody& character, physics::tProxyContact* contacts, int32_t count);
    static void AddSlopePoints(const physics::cCharacterRigidBody& character, physics::tProxyContact* contacts,
                               int32_t& count, int32_t room);

    COORD4 mFirst{0.0f, 0.0f, 0.0f, 0.0f};
    COORD4 mSecond{0.0f, 1.8288f, 0.0f, 0.0f};
};
