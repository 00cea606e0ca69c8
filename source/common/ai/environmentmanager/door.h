// cDoor: the game object of a door prop. The door swings about its vertical axis or slides along its
// local X axis, writing its pose into the prop each frame it moves; it locks and unlocks, pairs with a
// sibling leaf, may teleport its user, and keeps in step with the peers: the host alone turns open and
// close requests into movements, and the state sync overwrites a client's state.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"

class cDoor;
class cDoorItem;
class cDoorPlacement;
class cGameActor;
class cScene;

// What a door asks of the game around it: the session, the events it sends, the missions, sounds and
// messages, the world's rays and the user's animations. The defaults reach the game's own managers
// where they exist and stand neutral otherwise; tests install a recording double.
class cDoorServices {
public:
    virtual ~cDoorServices() = default;
    virtual bool IsHostOrOffline();
    // DoorInteraction (event 4) about the door: the kind, the acting actor and, for kinds 9 and 10, the
    // width. The receivers' handlers call back into the door.
    virtual void SendInteraction(cDoor& door, int32_t kind, cGameActor* actor, float width);
    // The scene's current player: the user of commands that name none.
    virtual cGameActor* GetCurrentPlayer(cScene* scene);
    // The layout's first door placement whose name hash is the one given; null when there is none.
    virtual cDoorPlacement* FindPlacement(cScene* scene, uint32_t nameHash);
    virtual cDynamicProp* FindPropByName(cDynamicProp& owner, uint32_t nameHash);
    // ---- Missions and the player's data ----
    // Whether the mission of that name hash may be played; a name no mission has is no prerequisite.
    virtual bool IsMissionPlayable(uint32_t) { return true; }
    virtual bool HasKeyItem(const cGameActor*, int32_t) { return false; }
    // The mission event (hash of the prop's name and "_Opened" or "_Closed"); true when a mission took it.
    virtual bool OfferMissionEvent(uint32_t, cGameActor*) { return false; }
    virtual void RecordDoorState(const cDoor&) {}
    // The state the missions recorded for the door of that placement name in this level; -1 for none.
    virtual int32_t GetRecordedDoorState(const char*) { return -1; }
    // ---- Sounds, messages, speech ----
    virtual void PlaySound(const char*, const char*, const char*, const COORD3&, float) {}  // neutral until game audio
    virtual void PlayUserNegative(cGameActor*) {}                                           // neutral until game audio
    virtual void ActivateAudioEnvironment(uint32_t, bool) {}                                // neutral until game audio
    // The HUD message (audio-visual event 121) of a string id, through the door's scene.
    virtual void ShowHudMessage(cDoor& door, int32_t stringId);
    virtual void PostUnlockSpeech(int32_t, cGameActor*) {}  // neutral until game audio
    virtual void PostSpeechReset() {}                       // neutral until game audio
    // ---- The user and the world ----
    virtual void ResetAction(cGameActor*, int32_t) {}
    virtual void RequestUserAnimation(cGameActor*, int32_t, const COORD3&, float) {}
    // Whether the status word that bars door use is zero for the actor.
    virtual bool MayUseDoors(const cGameActor*) { return true; }
    // Whether the actor holds an object that has a physics body.
    virtual bool HoldsPhysicalObject(const cGameActor*) { return false; }
    // True when a ray from one point to the other hits what stops a door: a physics object of type
    // code 0x100, or of 0x1000 owned by an object of kind 9.
    virtual bool IsRayBlocked(cScene*, const COORD3&, const COORD3&) { return false; }
    // A teleport to a spawn point of this level, or the negotiation of another level's: a
    // NegotiateOperation request (operation 0) carrying the level and the spawn point name, which the
    // event cuts to 63 characters.
    virtual void TeleportInLevel(cGameActor*, const char*) {}
    virtual void RequestLevelTeleport(cDoor& door, int32_t player, int32_t level, const char* spawnPoint);
    virtual int32_t GetCurrentLevel(cScene*) { return -1; }
    virtual int32_t GetPlayerIndex(const cGameActor*) { return 0; }
};
void SetDoorServices(cDoorServices* services);
cDoorServices& GetDoorServices();

// The door's replicated state: the prop's instance id, state, pending command, direction, angle and
// a byte (bit 1 co-operative, bit 0 co-operative set).
struct tDoorSyncRecord {
    static constexpr uint32_t SIZE = 21;
    uint32_t mInstanceId = 0;
    int32_t mState = 1;
    int32_t mPendingCommand = 11;
    int32_t mDirection = 0;
    float mAngle = 0.0f;
    uint8_t mFlags = 0;
    // A peer's values the door can take: states 0..8, commands 0..11, directions -1..1, a finite angle.
    bool IsValid() const;
};
// Through the stream field by field; false at the first transfer that fails.
bool SerializeDoorSync(cSerializeStream& stream, uint32_t& cursor, tDoorSyncRecord& record);

class cDoor : public cDynamicPropExtension {
    GM_GAMEOBJECT_CLASS(cDoor, cDynamicPropExtension, GAMEOBJECT_DOOR)

public:
    // Door states (they travel in events and the sync).
    enum : int32_t {
        STATE_LOCKED = 0,
        STATE_CLOSED = 1,
        STATE_CLOSING = 2,
        STATE_OPEN_NEGATIVE = 3,
        STATE_OPEN_POSITIVE = 4,
        STATE_OPENING_NEGATIVE = 5,
        STATE_OPENING_POSITIVE = 6,
        STATE_OPEN_SLID = 7,
        STATE_SLIDING_OPEN = 8,
        NUM_STATES = 9
    };
    // Door commands (SetState's argument and the pending command).
    enum : int32_t {
        COMMAND_UNLOCK = 0,
        COMMAND_CLOSE = 1,
        COMMAND_CLOSE_INSTANT = 2,
        COMMAND_OPEN_NEGATIVE = 3,
        COMMAND_OPEN_POSITIVE = 4,
        COMMAND_LOCK = 5,
        COMMAND_OPEN_NEGATIVE_INSTANT = 6,
        COMMAND_OPEN_POSITIVE_INSTANT = 7,
        COMMAND_SET_OPEN_FLAG = 8,
        COMMAND_CLEAR_OPEN_FLAG = 9,
        COMMAND_TOGGLE = 10,
        COMMAND_NONE = 11
    };
    // DoorInteraction kinds that are requests and operations rather than new states.
    enum : int32_t {
        KIND_LOCKED_ATTEMPT = 0,
        KIND_CLOSE = 2,
        KIND_OPEN = 5,
        KIND_OPEN_REQUEST = 9,
        KIND_CLOSE_REQUEST = 10,
        KIND_TELEPORT = 11,
        KIND_UNLOCK = 12
    };
    enum : int32_t { STYLE_SWING = 0, STYLE_SLIDE = 1 };
    static constexpr uint32_t FLAG3_PENDING_COMMAND = 0x400;
    static constexpr uint32_t FLAG2_DOOR_MOVING = 0x10000;
    static constexpr uint32_t FLAG_OPEN_OVERRIDE = 0x4000000;  // commands 8 and 9
    static constexpr float USE_INTERVAL = 1.05f;
    static constexpr float LOCKED_MESSAGE_INTERVAL = 3.0f;
    static constexpr float MOTION_START_DELAY = 1.3f;
    static constexpr float DONT_MOVE_DELAY = 1.1f;
    static constexpr float SLIDE_SNAP_DISTANCE = 0.2f;
    static constexpr int32_t HUD_MESSAGE_EVENT = 121;
    static constexpr int32_t END_OF_MOVE_ANIMATION = 891;

    explicit cDoor(cDynamicProp* owner);
    ~cDoor() override;
    void Init() {}

    // ---- Operations of the extension base ----
    void Reset() override;
    void Update(float seconds) override;
    void Render(void* passes, int32_t passMask, float seconds) override;
    void PrepareRender(float seconds, void* passData) override;
    const char* GetTypeName() const override { return "Door"; }
    const cBaseItem* SetItemDefinition(const cBaseItem* definition) override;
    int32_t GetNumAttachSlots() const override { return 1; }
    tParentLink* GetAttachSlots() override { return &mAttachSlot; }
    void AttachActor(int32_t slot, cGameActor* actor) override;
    void AttachProp(int32_t slot, cDynamicProp* prop) override;
    void AttachVehicle(int32_t slot, cDynamicPropExtension* vehicle) override;
    void AttachPushable(int32_t slot, cDynamicPropExtension* pushable) override;
    void DetachActor(int32_t slot) override;
    void DetachProp(int32_t slot) override;
    void DetachVehicle(int32_t slot) override;
    void DetachPushable(int32_t slot) override;
    bool HandlesNetworkSendTest() const override { return true; }
    void OnPropRemoved(cDynamicProp* removed) override;

    // ---- The door's own operations ----
    void FindPlacement(const char* name);
    void Setup();
    void Use(cGameActor* user);
    void Open(cGameActor* user, bool instant, int32_t direction, bool playLockedSound, int32_t depth);
    void Close(cGameActor* user, bool instant, int32_t ignored, int32_t depth);
    int32_t SetState(int32_t command);
    void AttemptOpen(cGameActor* user, bool playLockedSound);
    void GoToState(int32_t state);
    void Unlock();
    void Teleport(cGameActor* user);
    void HandleOpenRequest(cGameActor* user, float width);
    void HandleCloseRequest(cGameActor* user, float width);
    void ShowUnlockNotices(cGameActor* user);
    void PlayDoorEvent();
    bool ArePrerequisitesMet() const;
    void SetCooperative(bool cooperative);
    bool IsCooperative() const { return mCooperative; }
    bool IsOpenState() const;
    bool CanPass(const cGameActor* actor) const;
    bool CanUserAnimate(const cGameActor* actor) const;
    // ---- Geometry ----
    float GetWidth(bool useCached);
    COORD3 GetBoundsCentre() const;
    COORD3 GetOpeningPosition();
    COORD3 GetUsePosition() const;
    COORD3 GetExitPosition() const;
    bool IsClear();
    void ComputeUseSide(const COORD3& position, int32_t forcedDirection);
    // The string id of the interaction prompt (the front end's table gives its text).
    int32_t GetInteractionTextId() const;
    // The replicated state through the stream; false at the first failed transfer. A peer's record
    // outside the door's states, commands and directions, or with an angle that is not finite, is
    // dropped whole.
    bool SyncState(cSerializeStream& stream, uint32_t& cursor);
    void ApplyNetworkState();

    // ---- Read-outs ----
    int32_t GetState() const { return mState; }
    int32_t GetDirection() const { return mDirection; }
    int32_t GetPendingCommand() const { return mPendingCommand; }
    int32_t GetSetupStage() const { return mSetupStage; }
    float GetAngle() const { return mAngle; }
    float GetClosedAngle() const { return mClosedAngle; }
    cDoor* GetSibling() const { return mSibling; }
    const cDoorPlacement* GetPlacement() const { return mPlacement; }
    bool IsPairPrimary() const { return mIsPairPrimary; }
    bool IsBlocked() const { return mBlocked; }
    bool IsMotionStarted() const { return mMotionStarted; }
    bool IsDontMoveCameraOrPlayer() const { return mDontMoveCameraOrPlayer; }

private:
    bool IsPropLoaded() const;
    bool IsReady() const;
    bool CanOperate() const;
    int32_t GetMovementStyle() const;
    float GetSpeedFactor() const;
    void SetPendingBit(bool on);
    void MirrorPendingCommand();
    void SetDoorMoving();
    void ApplyPose();
    void RefreshCollisionFilter();
    void EndMovement(int32_t newState);
    void UnlockWithSibling();
    // The mission event of this leaf's and the sibling's prop name with the suffix; true when taken.
    bool OfferRequestToMissions(const char* suffix, cGameActor* user, float width);
    COORD3 GetPropPosition() const;
    COORD3 UnitAxis() const;
    void SetAttachSlot(int32_t slot, int32_t kind, cGameActor* actor, cDynamicProp* prop,
                       cDynamicPropExtension* object);

    tParentLink mAttachSlot;
    cDoor* mSibling = nullptr;
    const cDoorItem* mItem = nullptr;
    cDoorPlacement* mPlacement = nullptr;
    tActorHandle mUser;                 // a despawned actor reads as none
    uint32_t mPrerequisiteMission = 0;  // name hash; 0 for none
    float mAngle = 0.0f;
    float mTargetAngle = 0.0f;
    float mClosedAngle = 0.0f;
    int32_t mState = STATE_CLOSED;
    int32_t mDirection = 0;
    COORD3 mPivot;
    COORD3 mPlacementPosition;
    QUAT mPlacementRotation;
    COORD3 mAxis;
    COORD3 mSlideTarget;
    COORD3 mSlidePosition;
    int32_t mUseSide = -1;
    bool mPlayEventPending = false;
    bool mMotionStarted = false;
    bool mNoticeTimerOn = false;
    int32_t mNoticeFrames = 0;
    float mTimeSinceUse = 0.0f;
    float mLockedMessageTimer = 0.0f;
    uint32_t mAudioEnvVolume = 0xFFFFFFFFu;
    float mWidth = 0.0f;
    int32_t mSetupStage = 0;
    bool mIsPairPrimary = false;
    bool mDontMoveCameraOrPlayer = false;
    COORD3 mReferencePoint;
    float mDontMoveTimer = 0.0f;
    bool mCooperative = false;
    bool mCooperativeSet = false;
    int32_t mPendingCommand = COMMAND_NONE;
    bool mBlocked = false;
    bool mNetReceived = false;
    bool mNetApplied = false;
    int32_t mNetState = STATE_CLOSED;
    int32_t mNetPendingCommand = COMMAND_NONE;
    int32_t mNetDirection = 0;
    float mNetAngle = 0.0f;
};
