// cQueenBee: the game object of a flying bee prop. A bee hovers where it was let go, follows its
// player while the player carries the bee effect, returns to the nearest gas vent, rides a zombie's
// head, or (the "WingmanBee") hunts and stings zombies around its player. An ordinary bee carries a
// jar ("QueenBeeJar"); picking the jar up or smashing it ends the bee. Every change of behaviour
// travels as one replicated event, so that every machine runs the same behaviour.
#pragma once

#include <cstdint>

#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/zombieeventsmanager/zombiebeemaggotmanager.h"
#include "source/common/ai/zombieinfo.h"

class cZombieManager;
class cQueenBeeBehaviourChangeBroadcastEvent;
struct tHitInfo;

// What the bee asks of the players, the zombies, the path finder, the audio and the network. The game
// answers the local player, the session, the actor's machine, the hold state, the busy flag and the
// network claim (gameservices/queenbeeservices); the neutral answers left stand for what is not built:
// the zombies (their bee larvae manager and every zombie question), the game actor's animation query,
// the scene's attachment of the jar, the render bits, the path finder and game audio.
// Tests install their own.
class cQueenBeeServices {
public:
    virtual ~cQueenBeeServices() = default;
    // ---- The game ----
    virtual float GetTime(const cDynamicProp& bee);
    // A random value in [0, range).
    virtual float Random(float range);
    virtual cZombieBeeMaggotManager* GetBeeManager(const cDynamicProp&) { return nullptr; }
    virtual cGameActor* GetLocalPlayer(const cDynamicProp&) { return nullptr; }
    virtual bool IsHostOrOffline() { return true; }
    virtual bool IsRemote(const cGameActor&) { return false; }
    virtual COORD3 GetActorPosition(const cGameActor& actor);
    // Whether the actor carries the bee effect (timed entry 2).
    virtual bool HasBeeEffect(const cGameActor& actor);
    // The actor controller's animation query for the no-state value.
    virtual bool QueryNoAnimState(const cGameActor&) { return false; }
    // The combined actor index (0 to 3 the players, 4 to 13 the NPCs), -1 for none; and back.
    virtual int32_t GetActorIndex(const cGameActor& actor);
    virtual cGameActor* GetActorByIndex(const cDynamicProp& bee, int32_t index);
    // The player index of an actor that is a player, -1 otherwise.
    virtual int32_t GetPlayerIndex(const cGameActor& actor);
    // ---- The props ----
    // The hold state of a prop (1 held, 2 thrown), 0 when loose.
    virtual int32_t GetHoldState(const cDynamicProp&) { return 0; }
    // The prop breaks as a hit with no other object breaks it.
    virtual void BreakProp(cDynamicProp& prop);
    virtual cDynamicProp* SpawnJar(cDynamicProp& bee);
    virtual void SetBusy(cDynamicProp&, bool) {}
    // Whether the prop still has its instance record.
    virtual bool HasInstanceRecord(const cDynamicProp& prop) { return prop.mTransform != nullptr; }
    // Whether an actor holds the jar as a portable prop.
    virtual bool IsHeldByActor(const cDynamicProp& jar);
    virtual cDynamicProp* GetPropByInstanceId(const cDynamicProp& bee, int32_t id);
    // The owner prop's model ready to be drawn and animated.
    virtual bool IsModelReady(const cDynamicProp& prop);
    virtual bool PlayAnimation(cDynamicProp& prop);
    // Both render bits of the second flag word.
    virtual bool IsVisible(const cDynamicProp&) { return false; }
    // Where a bee goes into a vent: its model node 29, scaled and placed by its matrix, else its position.
    virtual COORD3 GetVentGoal(const cDynamicProp& vent);
    // The player takes the network claim 2 on the prop, the four claims cleared first.
    virtual void ClaimProp(cDynamicProp&, const cGameActor&) {}
    // ---- The path finder ----
    // One path-follow step of the bee's agent (kind 4) towards the goal: true when a path exists and
    // has not failed, with its direction and whether the agent is on the path's last node.
    virtual bool FollowPath(cDynamicProp&, const COORD3&, COORD3&, bool&) { return false; }
    virtual void ReleasePathAgent(cDynamicProp&) {}
    // ---- The zombies ----
    virtual cZombieManager* GetZombieManager(const cDynamicProp& bee);
    // A zombie by its record index; none for an index outside the records.
    virtual cZombieInfo* GetZombieByIndex(const cDynamicProp& bee, int32_t index);
    virtual int32_t GetZombieIndex(const cZombieInfo& zombie) { return zombie.mZombieIndex; }
    virtual bool IsZombieDead(const cZombieInfo& zombie);
    virtual bool HasZombieBody(const cZombieInfo& zombie) { return zombie.mBodyPart != nullptr; }
    virtual bool HasLeavePropFlag(const cZombieInfo&) { return false; }
    virtual bool IsLocallyOwned(const cZombieInfo&) { return true; }
    // The zombie's head node (14 for the seat, 15 for the sting) in the world: false without one.
    virtual bool GetZombieHead(const cZombieInfo&, int32_t, COORD3&) { return false; }
    // Marks a zombie as carrying a bee and gives it the first bee-zombie kind; false when it already was.
    virtual bool MarkBeeZombie(cZombieInfo&) { return false; }
    // The zombie the target's controller holds.
    virtual const cZombieInfo* GetHeldZombie(const cGameActor& actor);
    virtual int32_t ProcessHit(cDynamicProp& bee, tHitInfo& hit);
    // ---- The network and the audio ----
    virtual void Broadcast(cDynamicProp& bee, cQueenBeeBehaviourChangeBroadcastEvent& event);
    // The fly loop from the owner's audio definition: its request id, -1 when none plays.
    virtual int32_t PlayFlySound(cDynamicProp&) { return -1; }   // neutral until game audio
    virtual void UpdateSoundPosition(cDynamicProp&, int32_t) {}  // neutral until game audio
    virtual void StopSound(int32_t) {}                           // neutral until game audio
};
void SetQueenBeeServices(cQueenBeeServices* services);
cQueenBeeServices& GetQueenBeeServices();

class cQueenBee : public cDynamicPropExtension {
    GM_GAMEOBJECT_CLASS(cQueenBee, cDynamicPropExtension, GAMEOBJECT_QUEEN_BEE)

public:
    enum : int32_t {
        BEHAVIOUR_HOVER = 0,
        BEHAVIOUR_RETURN_TO_VENT = 1,
        BEHAVIOUR_RIDE_ZOMBIE = 2,
        BEHAVIOUR_FOLLOW = 3,
        BEHAVIOUR_HUNT = 4,
        // The event kinds past the behaviours: the bee ends, starts or stops flying.
        BEHAVIOUR_END = 5,
        BEHAVIOUR_START_FLYING = 6,
        BEHAVIOUR_STOP_FLYING = 7,
    };
    static constexpr uint8_t SCENE_ATTACHED = 0x1;
    static constexpr uint8_t MODEL_READY = 0x2;
    static constexpr uint8_t DYING = 0x4;
    static constexpr uint8_t RELEASED = 0x8;
    static constexpr uint8_t FLYING = 0x20;
    enum : int32_t { FOLLOW_NOT_STARTED = 0, FOLLOW_WAITING = 1, FOLLOW_CLOSING = 2, FOLLOW_ARRIVED = 3 };
    static constexpr int32_t BEE_EFFECT = 2;
    static constexpr int32_t NUM_WANDER_TIMERS = 4;
    static constexpr float FOLLOW_TRIGGER = 15.0f;
    static constexpr float FOLLOW_ARRIVAL = 1.2192f;  // four feet
    static constexpr float HOVER_HEIGHT = 1.2192f;
    static constexpr float HEAD_HEIGHT = 1.5240f;  // five feet
    // The plan the bee's path agent follows.
    tPathRecord* GetTrack() override { return &mPathTrack; }
    tPathRecord mPathTrack;
    static constexpr float HUNT_RADIUS = 3.0f;
    static constexpr float HUNT_INTERVAL = 0.5f;
    static constexpr float STING_REACH = 6.0f * 0.0254003f;
    static constexpr float HUNT_SPEED = 3.0f;
    static constexpr float VENT_ARRIVAL = 0.3f;
    static constexpr float VENT_STRAIGHT = 1.5f;
    static constexpr float BOB_AMPLITUDE = 0.3f * 0.3048037f;
    static constexpr float BOB_THRESHOLD = 0.0929f;  // one foot squared
    static constexpr float REPLAN_MIN = 0.2f;
    static constexpr float REPLAN_RANGE = 0.05f;
    static constexpr float STOP_TIMEOUT = 0.2f;
    static constexpr float WANDER_RADIUS = 0.3f;
    static constexpr float WANDER_SPEED = 2.0f;
    static constexpr float WANDER_PAUSE_MIN = 0.1f;
    static constexpr float WANDER_PAUSE_RANGE = 1.1f;
    static constexpr float WANDER_LEASH = 0.75f;
    static constexpr float REAIM_INTERVAL = 0.5f;
    static constexpr float STEER_INTERVAL = 0.2f;
    static constexpr float DRIFT_STEP = 0.2f;
    static constexpr float DRIFT_SCALE = 0.1f;
    static constexpr float VELOCITY_CLAMP = 2.0f;
    static constexpr int32_t STING_HIT_TYPE = 46;
    static constexpr int32_t SEAT_NODE = 14;
    static constexpr int32_t STING_NODE = 15;
    static constexpr int32_t FIRST_SKIPPED_KIND = 22;
    static constexpr int32_t LAST_SKIPPED_KIND = 26;
    static constexpr int32_t NUM_SAVED_FIELDS = 5;

    explicit cQueenBee(cDynamicProp* owner);
    ~cQueenBee() override;
    void Init() {}

    void Reset() override;
    void Update(float seconds) override;
    void Render(void* passes, int32_t passMask, float seconds) override;
    void PrepareRender(float seconds, void* passData) override;
    const char* GetTypeName() const override { return "QueenBee"; }
    int32_t GetNumAttachSlots() const override { return 0; }
    tParentLink* GetAttachSlots() override { return nullptr; }
    // Does nothing, so the owner's audio banks stay loaded while the bee is deactivated.
    void SetActive(bool) override {}
    void SpawnAttachments(int32_t argument) override;
    bool HandlesNetworkApply() const override { return true; }
    // The bee's own application of the next state a peer sent: its position and rotation, taken
    // only from a state of this session that is finite.
    void SendNetState() override;
    void OnPropRemoved(cDynamicProp* removed) override;
    // After the base's state: the follow state, the zombie's index, the target's combined actor
    // index, the jar's instance id (-1 each for none) and the behaviour. A reading stream refuses
    // the whole record, taking nothing of it, for a zombie index outside the records, an actor index
    // outside -1..13, a state out of range or a jar that is no "QueenBeeJar".
    bool SerializeChildren(cSerializeStream& stream, uint32_t& cursor, int32_t argument) override;

    // Whether a received change may be applied: a kind of 0, 1 or 3 to 7 and a finite position.
    static bool IsAcceptableChange(int32_t kind, const COORD3& position);
    // A received "QueenBeeBehaviourChange" on this machine; false (nothing changed) when refused.
    bool ApplyBehaviourChange(int32_t kind, cGameActor* actor, const COORD3& position);
    void SetBehaviour(int32_t kind);
    void SetTarget(cGameActor* actor);
    void Dismiss();
    void StartFlying();
    void StopFlying();

    tBeePathRecord* GetPathSlot() const { return mPathSlot; }
    int32_t GetBehaviour() const { return mBehaviour; }
    cDynamicProp* GetJar() const { return mJar.Get(); }
    cDynamicProp* GetVent() const { return mVent.Get(); }
    cGameActor* GetTarget() const { return mTarget.Get(); }
    // The ridden zombie; none once it was freed or its record reused.
    cZombieInfo* GetZombie() const { return mZombie.Get(); }
    void SetZombie(cZombieInfo* zombie) { mZombie = tZombieHandle::Of(zombie); }
    float GetHealth() const { return mOwnerProp->mDurability; }
    void ClearWanderTimers();

    cScene* mScene = nullptr;
    tBeePathRecord* mPathSlot = nullptr;
    int32_t mBehaviour = BEHAVIOUR_HOVER;
    uint8_t mBeeFlags = 0;
    tPropHandle mVent;
    float mNextPathTime = 0.0f;
    float mStopTime = 0.0f;
    float mBob = 1.0f;
    int32_t mFlySound = -1;
    COORD3 mDrift{0.0f, 0.0f, 0.0f};
    float mWanderTime = 0.0f;
    float mWanderInterval = 0.0f;
    float mWanderTravel = 0.0f;
    float mSteerTime = 0.0f;
    COORD3 mTargetPos{0.0f, 0.0f, 0.0f};
    int32_t mFollowState = FOLLOW_NOT_STARTED;
    tPropHandle mJar;
    tZombieHandle mZombie;
    tActorHandle mTarget;
    float mLastStingTime = 0.0f;
    tZombieHandle mPrey;
    // The follow step's clock of re-aims.
    float mAimTime = 0.0f;

private:
    void SetDefaults();
    void RaiseEvent(int32_t kind, cGameActor* actor, const COORD3& position);
    void BreakBee();
    void ShowFlyingMeshes();
    void CarryJar();
    void Hover();
    void ReturnToVent();
    void RideZombie();
    void FollowTarget(float seconds, bool following);
    void Hunt(float seconds);
    void Wander(float seconds);
    void Drift();
    void UpdateFlySound();
    void StopFlySound();
    void ReleasePathSlot();
    cZombieBeeMaggotManager* Manager() const;
    COORD3 Position() const;
    void FaceDirection(const COORD3& direction);
    bool IsPreyOfAnotherBee(const cZombieInfo& zombie) const;
};
