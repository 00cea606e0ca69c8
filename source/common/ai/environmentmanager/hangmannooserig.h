// The hangman battle's noose: six ropes, a hook and the two actors they tie together. Each frame
// the rig pins the rope ends at the actors' hands, twirls or flies the hook, and steps the ropes;
// the battle's "HangmanNooseAction" event switches its mode.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"

class cGameActor;
class cParticleChainObject;

// What the rig asks of the game: the ropes it owns and the actors' bone positions. Tests install
// ropes that record their pins.
class cHangmanNooseRigServices {
public:
    virtual ~cHangmanNooseRigServices() = default;
    // A rope of the length and points, hanging from the origin; the rig owns it. The physics library's
    // particle chains answer these two directly.
    virtual cParticleChainObject* CreateRope(float length, int32_t points);
    virtual void DestroyRope(cParticleChainObject* rope);
    // The world position of an actor's bone by bone id.
    virtual COORD3 GetBonePosition(const cGameActor& actor, int32_t bone);
};
void SetHangmanNooseRigServices(cHangmanNooseRigServices* services);
cHangmanNooseRigServices& GetHangmanNooseRigServices();

class cHangmanNooseRig {
public:
    enum : int32_t { MODE_IDLE = 0, MODE_LAUNCHED = 1, MODE_TWIRLING = 2, MODE_BOUND = 3, MODE_LEASHED = 4 };
    enum : int32_t {
        ACTION_ENABLE = 0,
        ACTION_DISABLE = 1,
        ACTION_ATTACH = 2,
        ACTION_LAUNCH = 3,
        ACTION_ANCHOR_BOUND = 4,
        ACTION_ANCHOR_LEASH = 5,
        ACTION_ANCHOR_LEASH_AGAIN = 6,
    };
    static constexpr int32_t BONE_LEFT_HAND = 15;
    static constexpr int32_t BONE_RIGHT_HAND = 22;
    static constexpr int32_t BONE_TARGET = 7;
    static constexpr int32_t BOUND_ROPE_HAND_POINT = 3;
    static constexpr float SPIN_DEGREES_PER_SECOND = 920.0f;
    static constexpr float GRAVITY = 32.0f;
    static constexpr float FLIGHT_DAMPING = 0.95f;
    static constexpr float HOOK_HEIGHT = 0.3f;
    static constexpr float HOOK_REACH = 1.2f;  // of the twirl rope's length
    static constexpr int32_t NUM_ROPES = 6;

    cHangmanNooseRig();
    ~cHangmanNooseRig();
    cHangmanNooseRig(const cHangmanNooseRig&) = delete;
    cHangmanNooseRig& operator=(const cHangmanNooseRig&) = delete;

    void Step(float seconds);
    void PlaceAnchors(bool full);
    void SwingHook();
    void Attach(cGameActor* holder, cGameActor* target);
    void Launch(const COORD3& direction, float speed);
    void AnchorBoundRope();
    void AnchorLeashRope(bool lastPoint);
    // An action of the event as received; false for an action that changes nothing, and for a
    // launch whose direction or speed is not finite (it would make the hook and every rope NaN).
    bool ApplyAction(int32_t action, cGameActor* first, cGameActor* second, const COORD3& direction, float speed);

    // From now on no rope point the step moves goes below the height: one that would is raised to it.
    void KeepAbove(float height);

    // At rest after the disable action (as made), in use after the enable action.
    bool IsAtRest() const { return mDisabled != 0; }
    // The throw rope's last point: where the thrown noose is.
    COORD3 GetEndPosition() const;
    // The hangman's hold on the rope and the bound rope's sample parameter, kept for its step.
    void SetHoldFlag(bool hold) { mHoldFlag = hold; }

    // The ropes in their step order: hands, loop, twirl, throw, bound, leash.
    cParticleChainObject* GetRope(int32_t index) const {
        return index >= 0 && index < NUM_ROPES ? mRopes[index] : nullptr;
    }

    cParticleChainObject* mHandsRope = nullptr;
    cParticleChainObject* mLoopRope = nullptr;
    cParticleChainObject* mTwirlRope = nullptr;
    cParticleChainObject* mThrowRope = nullptr;
    cParticleChainObject* mBoundRope = nullptr;
    cParticleChainObject* mLeashRope = nullptr;
    COORD3 mHookPosition{0.0f, 0.0f, 0.0f};
    COORD3 mHookVelocity{0.0f, 0.0f, 0.0f};
    float mHandsRopeLength = 1.4f;
    float mTwirlRopeLength = 0.6f;
    float mThrowRopeLength = 4.0f;
    float mLeashRopeLength = 0.6f;
    float mLoopRadius = 0.2f;
    float mSegmentScale = 0.13f;  // read by the battle's drawing
    float mSpinAngle = 0.0f;
    int32_t mPointsPerUnit = 30;
    int32_t mMode = MODE_IDLE;
    uint8_t mDisabled = 0;
    // The battle's drawing leaves a hidden noose out; the enable action shows it, the disable action
    // hides it again.
    uint8_t mHidden = 0;
    float mGroundHeight = 0.0f;
    cGameActor* mHolder = nullptr;
    cGameActor* mTarget = nullptr;
    bool mHoldFlag = false;
    float mBoundSampleParameter = 0.05f;

private:
    bool CanAnchor() const { return mDisabled == 0 && mHolder != nullptr && mTarget != nullptr; }
    cParticleChainObject* mRopes[NUM_ROPES] = {};
};
