// What the broadcast handlers of props, projectiles, trigger volumes, players and vehicles ask of the
// parts of the game they act on: the props' extensions (doors, guns, launchers, vehicles, pushables,
// thrown objects), physics groups, the zones' static props, the minigames, audio and the session. One
// object the AI manager holds; each operation stands neutral (nothing there, nothing done) until the
// subsystem behind it takes it over, and the effect operations go to the AI manager's own. The
// handlers keep their own logic (checks of what a peer sent, the order of steps, the events they
// send, flags and messages); tests hand in recording services to watch what they ask.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"
#include "source/common/ai/aiinterface.h"
#include "source/common/ai/avmanager/avevent.h"
#include "source/common/ai/weaponmanager/projectileinfo.h"
#include "source/common/core/broadcastevents.h"

class cAIManager;
class cBaseItem;
class cDynamicProp;
class cGameActor;
class cMission;
class cMissionAction;
class cNPCItem;
class cPhysicsObject;
class cProp;
class cScene;
class cTriggerVolumeProp;
class cVehicle;
struct tHitInfo;
struct tPropSpawnRequest;
class cZombieInfo;
class GamestateMan;

// What the extension of a dynamic prop is, as the handlers tell them apart.
enum class ePropExtension : int32_t {
    NONE,
    OTHER,
    PUSHABLE,
    THROWN_OBJECT,
    DOOR,
    VEHICLE,
    BASIC_MOBILE,
    CARRIED_OBJECT,
    COMBO_STATION,
};

// A trigger volume made at run time, as the creation event describes it.
struct tTriggerVolumeSetup {
    static constexpr int32_t KIND_ZOMBIE_SPAWN = 17;
    int32_t mDisplayNameId = 0;
    COORD3 mLocation{0.0f, 0.0f, 0.0f};
    float mOuterRadius = 0.0f;
    float mInnerRadius = 0.0f;
    bool mFlags[4] = {};
    const char* mName = "";
    uint32_t mNameHash = 0;
    uint32_t mRequiredPropHash = 0;
    bool mRequiresProp = false;  // creation flag bit 4
    cMissionAction* mMissionObject = nullptr;
    int32_t mKind = 0;
    uint32_t mZombiePoseHash = 0;
    const char* mZombieSetName = "";
    QUAT mZombieRotation;
    bool mIsBox = false;
    float mHeight = 0.0f;
    COORD3 mVertices[4] = {};
    bool mLastFlag = false;  // creation flag bit 6
};

// What a negotiation keeps between its steps on one machine: the session synchronisation object's
// records (level switch, case file, savers, screen owner, per-player marks) and the tutorial manager's
// pending and shown tutorials.
struct tNegotiationState {
    static constexpr int32_t NUM_PLAYERS = 4;
    static constexpr int32_t NAME_LENGTH = 64;
    static constexpr uint32_t RECORD_LOAD_PREVIOUS = 2;
    static constexpr uint32_t RECORD_QUIT = 4;
    static constexpr uint32_t RECORD_MARKED = 8;
    static constexpr uint32_t RECORD_SYNC_MARK = 0x10;
    struct tTutorial {
        int32_t mType = -1;
        int32_t mStringId = 0;
        float mTimer = -1.0f;
        int32_t mPlayer = -1;
        int32_t mCount = 0;
    };
    bool mHasLevelSwitch = false;
    bool mLevelSwitchOnVehicle = false;
    int32_t mLevel = -1;
    char mSpawnPoint[NAME_LENGTH] = {};
    cTriggerVolumeProp* mLevelSwitchVolume = nullptr;
    bool mHasCaseFile = false;
    tCaseFileInfo mCaseFile;
    int32_t mSaver = -1;
    cTriggerVolumeProp* mSaverVolume = nullptr;
    bool mSaving[NUM_PLAYERS] = {};
    cTriggerVolumeProp* mSaveVolumes[NUM_PLAYERS] = {};
    int32_t mScreenOwner = -1;
    bool mScreenOwnerSecondFlag = false;
    uint32_t mRecords[NUM_PLAYERS] = {};
    bool mStoredEventExecuted = false;
    tTutorial mPendingTutorial;
    tTutorial mShownTutorial;
    bool mTutorialShown = false;

    // Nobody saves, and no volume is kept for a save.
    void ResetSavers() {
        mSaver = -1;
        mSaverVolume = nullptr;
        for (int32_t player = 0; player < NUM_PLAYERS; ++player) {
            mSaving[player] = false;
            mSaveVolumes[player] = nullptr;
        }
    }
    // The four players' synchronisation records as a resume or a new round leaves them: no saver and
    // no player marked.
    void ResetSyncRecords() {
        ResetSavers();
        for (uint32_t& record : mRecords) record &= ~RECORD_MARKED;
    }
};

// The front-end notices the negotiation posts; their texts belong to the front end.
enum class eNegotiationNotice : int32_t {
    TUTORIAL,
    CASE_FILE,
    CASE_FILE_FINISHED,
    CASE_FILE_FINISHED_AGAIN,
    SAVE,
    SAVED,
    SAVED_RESUME,
    MENU,
    QUIT,
    LOAD_PREVIOUS,
};

// The operations of the minigames' and the battle sequences' objects that the handlers run; what each
// does inside belongs to its minigame. The values are the event's fields, in the order it names them.
enum class eMinigameStep : int32_t {
    START,
    ROUND_FLAG,
    SET_FINISHED,
    END_CALLBACK,
    FINISH_PLAYER_SLOT,
    POINTS,
    GALLERY_SPAWN_TARGET,
    GALLERY_INDEX,
    BOUNTY_MARK,
    BOUNTY_RESET,
    BOUNTY_INDEX,
    BOUNTY_SPAWN_WAVE,
    BALL_SCORE,
    BALL_PLAYERS,
    BALL_BUMPER_ZOMBIE,
    BALL_BUMPER,
    BALL_PLAYER,
    TANK_LEAVE_TARGET,
    TANK_TAKE_TARGET,
    TANK_SPAWN,
    TANK_FIRE,
    TANK_HOSE,
    CANNON_ACTIVE,
    PIKE,
    LAWNMOWER_INDEX,
    LAWNMOWER_MISSION_FIRST,
    LAWNMOWER_MISSION_SECOND,
    ELKHORN_INDEX,
    ELKHORN_SPAWN_WAVE,
    MICROGAME_STOP,
    MICROGAME_START,
    KC_PROMPT,
    KC_BATTLE_CAMERA,
    KC_BUTTON_START,
    KC_BUTTON_END,
    CAMERA_DEFAULT,
    BOSS_MINIGAME,
    TEST_OF_STRENGTH,
    HANGMAN_DISARM,
    FAN_HIT,
    GUNSHIP,
    MICROGAME_ANIM,
};

struct tMinigameStepArgs {
    static constexpr int32_t NUM_VALUES = 6;
    int32_t mValues[NUM_VALUES] = {};
    float mFloat = 0.0f;
    COORD3 mVectors[2] = {};
    cGameActor* mActors[2] = {};
    cDynamicProp* mProps[2] = {};
    cZombieInfo* mZombie = nullptr;
    const cBroadcastEvent* mEvent = nullptr;
    cScene* mScene = nullptr;
};

// The zombie factory's spawn list: one (class, count) entry per class drawn, in class order.
struct tFactorySpawnList {
    static constexpr int32_t NUM_CLASSES = 32;
    struct tEntry {
        int32_t mClass = 0;
        int32_t mCount = 0;
    };
    const char* mWarehouse = "";
    int32_t mNumEntries = 0;
    tEntry mEntries[NUM_CLASSES];
};

// A collision between two pushables, as the first of them meets it.
struct tPushableCollision {
    COORD3 mPoint{0.0f, 0.0f, 0.0f};
    COORD3 mNormal{0.0f, 0.0f, 0.0f};
    float mDistance = 0.0f;
    COORD3 mVelocities[2] = {};
};

// The steps of the poker game a client applies as the host announces them.
enum class ePokerStep : int32_t {
    START_HAND,
    STEP_2,
    STEP_3,
    STEP_4,
    STEP_5,
    STEP_10,
    DEAL,
    FLOP,
    TURN,
    RIVER,
    CLIENT_ANIMATION,
    SET_SEAT_VALUE,
};

// The animation a client's poker game plays as the host asks: no state, no target, the poker marker,
// then the host's animation fields.
struct tPokerAnimationRequest {
    static constexpr int32_t NUM_FIELDS = 5;
    static constexpr int32_t STATE_NONE = 891;
    static constexpr int32_t MARKER = 98765;
    int32_t mState = STATE_NONE;
    int32_t mTarget = -1;
    int32_t mMarker = MARKER;
    int32_t mFields[NUM_FIELDS] = {};
};

// An AV event the actor and combat handlers post: its id and up to four plain values (actors,
// records, numbers), in the order the event's listeners read them.
class tAVValuesEvent : public tAVEvent {
public:
    static constexpr int32_t NUM_VALUES = 4;
    tAVValuesEvent(int32_t id, const tAIWord* values, int32_t count) : tAVEvent(id) {
        mCount = count < 0 ? 0 : (count > NUM_VALUES ? NUM_VALUES : count);
        for (int32_t i = 0; i < mCount; ++i) mValues[i] = values[i];
    }
    tAIWord mValues[NUM_VALUES] = {};
    int32_t mCount = 0;
};

class cHandlerServices {
public:
    virtual ~cHandlerServices() = default;

    // ---- Props and their extensions ----
    // Combo stations, doors and pushables answer as what they are; the game tells its other game
    // objects apart.
    virtual ePropExtension GetExtension(const cDynamicProp* prop);
    // The extension's kind number (1: the kind whose state swap detaches alone).
    virtual int32_t GetExtensionKind(const cDynamicProp*) { return -1; }
    virtual cDynamicProp* CreateItem(cScene* scene, const cPropCreationRequestBroadcastEvent& request);
    // The object the actor holds, and whether the prop is in one of its two hand slots: the player's
    // inventory and the NPCs' hold answer these.
    virtual cProp* GetHeldObject(cGameActor*) { return nullptr; }
    virtual bool IsInHandSlot(cGameActor*, const cProp*) { return false; }
    // A ridden pushable lets its rider go.
    virtual void ReleaseAttachments(cDynamicProp* prop);
    virtual void SetThrower(cDynamicProp*, cGameActor*) {}
    // The prop's throw operation (its extension's when it has one).
    virtual void ThrowProp(cDynamicProp*, const tEventObjectRef&, const COORD3&, const COORD3&) {}
    virtual bool IsPortableItem(const cDynamicProp* prop);
    virtual float GetThrowForce(const cDynamicProp* prop, cGameActor* thrower);
    // A prop's render bits are the player marks of its control record, which the game answers; the
    // render classes belong to scene rendering.
    virtual void SetRenderLayerBits(cDynamicProp*, int32_t, int32_t, bool) {}
    virtual void SetActorFixedRenderClass(cDynamicProp*) {}
    virtual void RunPropOpCode(cDynamicProp*, int32_t) {}
    // A held prop thrown off its holder with the holder's own strength (-1) or the strength given.
    virtual void ThrowPropFromActor(cGameActor*, cDynamicProp*, float) {}
    // Launchers of projectiles, tried in this order; false when the prop has no such object.
    // A projectile-launching gun and a launcher launch their queued projectile.
    virtual bool LaunchFromGun(cDynamicProp* prop, int32_t, const tProjectileInfo&);
    virtual bool LaunchFromLauncher(cDynamicProp* prop, int32_t, const tProjectileInfo&);
    // A weaponised vehicle launches its queued projectile.
    virtual bool LaunchFromVehicleWeapon(cDynamicProp* prop, int32_t, const tProjectileInfo&);
    // Whether the prop has its control record (the game answers this).
    virtual bool HasRenderOwner(const cDynamicProp*) { return false; }
    virtual void ApplyDamage(cDynamicProp* prop, float damage, const COORD3* contact);
    // The alternate-state prop takes the prop's place (the game answers both).
    virtual void SwapPropState(cDynamicProp*) {}
    virtual void DetachLinkedPart(cDynamicProp*) {}
    // A held prop moves to another bone: the bone is the prop's, the hold offset and rotation its item
    // definition's.
    virtual void SetAttachment(cDynamicProp*, int32_t, const COORD3&, const QUAT&) {}
    // The gun object of combat keeps the reload counters.
    virtual void ClearGunReloadCounters(cDynamicProp*) {}
    // A vehicle is put back on its wheels by its next update; any other prop is left alone.
    virtual void RequestVehicleFlip(cDynamicProp* prop);
    // A used-up prop: its value (the zombie a portable prop is stuck on, 0 none).
    virtual tAIWord GetPortableValue(const cDynamicProp*) { return 0; }
    // A player weapon's activation (kind 1) or its end (kind 0).
    virtual void Activate(cDynamicProp*, int32_t, cScene*, int32_t) {}
    virtual void RestartKeyedTimer(cDynamicProp*, int32_t) {}
    virtual void ClearKeyedTimer(cDynamicProp*, int32_t) {}
    // The event's portable prop hides and its pieces fly; false when it is not one or refuses the list.
    virtual bool BreakPortableProp(const cPropBreakageBroadcastEvent& event);
    // The delayed-activation object's activation (the game answers it).
    virtual void ActivateDelayed(cDynamicProp*) {}
    // A poker table seats the actor (its Use); other props take no engagement here.
    virtual void EngageActor(cDynamicProp* prop, cGameActor* actor);
    // The prop's audio object; audio answers this.
    virtual void SetPropAudioADSR(cDynamicProp*, int32_t, bool) {}  // neutral until game audio

    // ---- Inventory ----
    // The player's inventory answers this.
    virtual void SetInventoryChanged() {}

    // ---- Physics ----
    // Collision groups of the physics library, of a pair of bodies; the game answers these.
    virtual void GetGroupForPair(cPhysicsObject*, cPhysicsObject*, float) {}
    // The thrower's physics proxy, or the zombie's physics object, and the prop into one group.
    virtual void GroupThrowerWithProp(cGameActor*, cZombieInfo*, cDynamicProp*, float) {}
    virtual void UpdateCollisionFilterOnEntity(cPhysicsObject*) {}

    // ---- Effects and sound ----
    virtual int32_t SpawnEffect(cAIManager& ai, int32_t id, int32_t actorIndex, int32_t soundKind,
                                const COORD3& position, int32_t propId);
    virtual void SetEffectTransform(cAIManager& ai, int32_t handle, const COORD3& position, const MATRIX44& axes);
    virtual int32_t SpawnEffectOnZombie(cAIManager& ai, int32_t id, int32_t actorIndex, cZombieInfo* zombie,
                                        int32_t locator, int32_t propId);
    virtual int32_t SpawnTimedOnActor(cAIManager& ai, int32_t id, int32_t actorIndex, cGameActor* actor,
                                      int32_t locator, int32_t propId);
    // The effect that follows a weapon: a timed effect on the prop at its locator and sub-locator; the
    // spawner places an effect on a prop by the prop's own points, so the collision snapshot adds nothing.
    // Whether it started.
    virtual bool StartPropEffect(cAIManager& ai, int32_t id, int32_t actorIndex, cDynamicProp* prop, int32_t locator,
                                 int32_t subLocator, const tPropCollidedSnapshot&);
    // Audio answers these two.
    virtual int32_t GetActorAudioRole(const cGameActor*) { return 0; }  // neutral until game audio
    virtual void PlayImpactSound(int32_t, const COORD3&, int32_t) {}    // neutral until game audio

    // ---- Zones, camera, minigames ----
    virtual bool IsZoneLoaded(int32_t) { return false; }
    virtual int32_t GetZoneStaticPropCount(int32_t) { return 0; }
    virtual cProp* GetZoneStaticProp(int32_t, int32_t) { return nullptr; }
    // The collision and render meshes of a static prop's model, which a destruction's indices name.
    virtual int32_t GetCollisionMeshCount(const cProp*) { return 0; }
    virtual int32_t GetRenderMeshCount(const cProp*) { return 0; }
    // The arena level, or the minigame of that number running.
    virtual bool IsActiveOrMinigameRunning(int32_t minigame);
    // Puts the objects of a minigame back where it starts them (the game's answer arms the droppers).
    virtual void ResetMinigameObjects(int32_t) {}

    // ---- Doors ----
    // The door's operations, acting on the prop's door game object (nothing for any other prop).
    virtual void DoorUse(cDynamicProp*, cGameActor*, int32_t playLockedSound);
    virtual void DoorChangeState(cDynamicProp*, cGameActor*, int32_t instant, int32_t ignored, int32_t depth);
    virtual void DoorSetCooperative(cDynamicProp*, bool);
    virtual void DoorOpen(cDynamicProp*, cGameActor*, int32_t instant, int32_t direction, int32_t playLockedSound,
                          int32_t depth);
    // Whether the user may be animated through the door.
    virtual bool DoorSideQuery(cDynamicProp*, cGameActor*);
    virtual COORD3 GetDoorExitPosition(cDynamicProp*);
    virtual COORD3 GetDoorUsePosition(cDynamicProp*);
    // The placement moves the user to the use position when it opens; the door neither moves nor
    // animates its user; the door is locked.
    virtual bool DoorHasUsePositionFlag(cDynamicProp*);
    virtual bool DoorIsAnimationFree(cDynamicProp*);
    virtual bool DoorIsLocked(cDynamicProp*);
    virtual void PlayDoorEvent(cDynamicProp*, bool linked);
    virtual void DoorOpenByWidth(cDynamicProp*, cGameActor*, float);
    virtual void DoorCloseByWidth(cDynamicProp*, cGameActor*, float);
    virtual bool DoorCanPass(cDynamicProp*, cGameActor*);
    // The placement's name, for the telemetry records.
    virtual const char* GetDoorDefinitionName(cDynamicProp*);
    // Kinds 11 (teleport) and 12 (unlock).
    virtual void DoorOperation(cDynamicProp*, cGameActor*, int32_t kind);
    virtual void NotifyAVDoorUsed(cDynamicProp*, cGameActor*) {}

    // ---- Actors ----
    // The actors' animation requests; the game actors answer these.
    virtual void SetAnimRequest(cGameActor*, int32_t, cDynamicProp*, const COORD3&, float, int32_t) {}
    virtual void SetPositionAndHeading(cGameActor*, const COORD3&, float) {}
    virtual COORD3 GetActorPosition(const cGameActor* actor);
    virtual float GetActorHeading(const cGameActor*);

    // ---- Trigger volumes ----
    // False when the streaming world's pool is empty.
    virtual bool CreateTriggerVolume(const tTriggerVolumeSetup&) { return false; }
    // Missions answer this.
    virtual uint32_t GetMissionObjectClassHash(const cMissionAction*) { return 0; }
    virtual int32_t GetTriggerVolumeItemKind(const cTriggerVolumeProp*) { return 0; }
    virtual void RunTriggerVolumeAction(cTriggerVolumeProp*, cGameActor*, int32_t) {}

    // ---- Zombies, session ----
    // Unless said otherwise, the zombies answer what this section and the next ask of zombies,
    // ragdolls, grapples, battles, enemy banks and spawn points, the online session what they ask
    // of the session, combat the hits and reactions, the player the player's status, prestige
    // and weapons, the minigames' rules the minigames, and audio the sounds and listener.
    virtual void SetOnFire(cZombieInfo*, float, cBaseItem*, cGameActor*) {}
    virtual void Freeze(cZombieInfo*, float, float, float) {}
    virtual void PropSyncCheck(const cPropSyncCheckBroadcastEvent&) {}  // neutral until online sessions
    virtual void RunActiveObjectSyncStep() {}  // neutral until online sessions
    virtual void NotifyAVPropBroke(cDynamicProp*) {}
    // The active user's session mode (0 or 1), 2 without an active session; the session's players.
    virtual int32_t GetSessionMode() { return 2; }
    virtual int32_t GetSessionPlayerCount() { return 1; }
    // The zombie manager's count of zombie records, its queued full update of one for the network,
    // and its destruction of one now (inactive, pool slot freed, pool checksum updated).
    virtual int32_t GetZombieCount() { return 0; }
    virtual void AcquireZombieForUse(cZombieInfo*, int32_t) {}
    virtual void DestroyZombieNow(cZombieInfo*) {}
    // The active user's zombie synchronisation checker compares a peer's zombies with the local ones.
    virtual void CompareZombieSync(const cZombieSyncCheckBroadcastEvent&) {}
    // The running battle's count of pose places (0 without a battle), and its posing of a zombie.
    virtual int32_t GetActiveBattlePoseCount() { return 0; }
    virtual void PoseZombieInBattle(cZombieInfo*, int32_t) {}
    // A latched zombie lets go of what it latched onto.
    virtual void EndZombieLatch(cZombieInfo*) {}
    // The part of a prop stuck into something that the prop names; null when it names none.
    virtual cDynamicProp* GetStuckPart(cDynamicProp*) { return nullptr; }
    virtual void NoteWeaponStuckInZombie(cGameActor*) {}
    // The prop's attach operation onto a zombie's bone, at an offset and rotation and a locator.
    // A portable prop sticks on the zombie's bone with the placement the event carries.
    virtual void AttachPropToZombie(cDynamicProp* prop, cZombieInfo* zombie, int32_t bone, const COORD3& offset,
                                    const QUAT& rotation, int32_t locator);
    // A created prop goes onto the zombie's bone (with the creation's flag) and into its list of props.
    virtual void AttachPropToZombieBone(cDynamicProp*, cZombieInfo*, int32_t, bool) {}
    virtual void RegisterZombieProp(cZombieInfo*, cDynamicProp*) {}
    // A prop released from a zombie loses its link in the scene's registry of props on zombies.
    virtual void UnregisterZombieProp(cZombieInfo*, cDynamicProp*) {}

    // ---- Zombie damage, grapples, riding, creation ----
    // The damage arbitration of the online AI: 0 go on, 1 another machine decides, 2 short circuit.
    virtual int32_t ArbitrateZombieDamage(cZombieInfo*, cGameActor*) { return 0; }
    virtual void SetCurrentWeaponAction(cGameActor* actor, int32_t action);
    virtual void ReleaseZombieFromSlotMachine(cZombieInfo*) {}
    // The zombie manager's pool of a zombie slot (4: the shared pool), -1 for none; whether it has
    // free event slots.
    virtual int32_t GetPoolOfZombie(int32_t) { return -1; }
    virtual bool HasFreeEventSlots(int32_t) { return false; }
    // The ragdoll's state (-1 without one); starting one, false when the zombie gets none.
    virtual int32_t GetRagdollState(const cZombieInfo*) { return -1; }
    virtual bool StartRagdoll(cZombieInfo*) { return false; }
    virtual bool IsRagdollPinned(const cZombieInfo*) { return false; }
    virtual void ReleaseRagdoll(cZombieInfo*) {}
    virtual void PinRagdollBone(cZombieInfo*, int32_t, cDynamicProp*, const COORD3&, float) {}
    virtual void NoteZombieStuckToWeapon(cGameActor*, cZombieInfo*) {}
    // A launch of the ragdoll: where it was hit, its push, and by what.
    struct tZombieLaunch {
        COORD3 mHitPoint{0.0f, 0.0f, 0.0f};
        COORD3 mVector{0.0f, 0.0f, 0.0f};
        int32_t mHitPart = -1;  // -1: kept
        bool mWithoutItemInfo = false;
        cDynamicProp* mLauncher = nullptr;
    };
    virtual void LaunchRagdoll(cZombieInfo*, const tZombieLaunch&) {}
    // A zombie's bone matrix (updating, with a pose) or its render instance's matrix; false without.
    virtual bool GetZombieBoneMatrix(const cZombieInfo*, int32_t, MATRIX44*) { return false; }
    virtual bool GetZombieRenderMatrix(const cZombieInfo*, MATRIX44*) { return false; }
    virtual float GetZombieRenderHeading(const cZombieInfo* zombie);
    // The name hash of the prop's item definition, 0 without one.
    virtual uint32_t GetItemNameHash(const cDynamicProp* prop);
    // The vehicle prop the actor rides when its item has the blade flag (the blade vehicles of combat,
    // 13), the one it rides, and a node of it.
    virtual cDynamicProp* GetRiddenBladeVehicle(cGameActor*) { return nullptr; }
    virtual cDynamicProp* GetRiddenVehicle(cGameActor*) { return nullptr; }
    virtual COORD3 GetVehicleNodePosition(cDynamicProp*, int32_t) { return COORD3(0.0f, 0.0f, 0.0f); }
    virtual void SpawnTimedOnProp(int32_t, int32_t, cDynamicProp*, int32_t) {}
    // The AV manager's hit effects of a zombie hit.
    struct tZombieHitEffects {
        cGameActor* mActor = nullptr;
        cZombieInfo* mAttackerZombie = nullptr;
        cDynamicProp* mProp = nullptr;
        int32_t mAttackType = 0;
        cZombieInfo* mVictim = nullptr;
        COORD3 mWorldPoint{0.0f, 0.0f, 0.0f};
        int32_t mHitPart = 0;
        COORD3 mSliceDirection{0.0f, 0.0f, 0.0f};
        const tPropCollidedSnapshot* mSnapshot = nullptr;
    };
    virtual void PlayZombieHitEffects(const tZombieHitEffects&) {}
    // The combat manager's cut of a zombie in two along the plane.
    // The hit part the cut names is the plane's; the partner takes the other half.
    virtual void KillZombieByExplosion(cGameActor*, cZombieInfo*, cZombieInfo*, const COORD3&, const COORD3&, int32_t) {}
    virtual void SetZombieHitMoveRequest(cZombieInfo*, int32_t, float, bool) {}
    virtual void FreezeZombie(cZombieInfo*, float, float, const cBaseItem*) {}
    virtual void ReleaseActorGrapple(cGameActor*, cZombieInfo*) {}
    virtual bool HasPendingHit(const cGameActor*) { return false; }
    virtual void ClearPendingHit(cGameActor*) {}
    virtual void RequestReaction(cGameActor*, int32_t, float, float) {}
    virtual void AwardPrestigePointsAt(cGameActor*, int32_t, const COORD3&) {}
    // A prop of a bike named as the rabbit bike, as the prestige award asks (the player's prestige, 12).
    virtual bool IsBikeVehicle(const cDynamicProp*) { return false; }
    virtual bool IsPlayerWeapon(const cDynamicProp*) { return false; }
    virtual void ApplyPropHitZombieEffect(cDynamicProp*, cZombieInfo*, const COORD3&, bool) {}
    // The current minigame hears of a damaged and a created zombie.
    virtual void TellMinigameZombieDamaged(const cZombieTakingDamageBroadcastEvent&) {}
    virtual void TellMinigameZombieCreated(cZombieInfo*) {}
    // The throw-off of a vehicle, the actor's damage record and its telemetry.
    virtual void ThrowOffVehicle(cGameActor*, float, float, const COORD3&) {}
    // The actor's new health after a hit of that damage (its last damage; telemetry hears of it).
    virtual void SetActorHealth(cGameActor* actor, float health, float damage);
    virtual void NoteDeathBy(cGameActor*, int32_t, bool) {}
    virtual bool HasPlayerStatus(const cGameActor* actor);
    // A combat hit record's animation for a zombie the blade cycle kills.
    virtual int32_t ChooseBladeHitAnimation(cZombieInfo*) { return -1; }
    virtual int32_t GetArbitrarySliceIndex(int32_t) { return -1; }
    virtual bool IsGameShowEventComplete() { return false; }
    // Pushables, holders, slot machines and queen bees as the zombie events use them; the game answers
    // the holders and the slot machine's zombie user, the zombies the releasing object and the
    // zombie animation. A real queen bee takes its change first (ApplyQueenBeeChange), so the bee record
    // stays none for every other prop.
    virtual bool IsSlotMachine(const cDynamicProp* prop);
    virtual bool IsZombieHolder(const cDynamicProp*) { return false; }
    virtual cZombieInfo* GetSlotMachineUser(const cDynamicProp*) { return nullptr; }
    virtual void SetSlotMachineUser(cDynamicProp*, cZombieInfo*) {}
    virtual void SeatZombieAtSlotMachine(cDynamicProp* prop, cZombieInfo* zombie);
    virtual void FreeSlotMachine(cDynamicProp* prop);
    // The holder's place of ten: its zombie and its used flag.
    virtual bool GetHolderPlace(const cDynamicProp*, int32_t, cZombieInfo**, bool*) { return false; }
    virtual void SetHolderPlace(cDynamicProp*, int32_t, cZombieInfo*) {}
    virtual void SetZombiePosition(cZombieInfo* zombie, const COORD3& position);
    // A pushable takes the zombie as its rider.
    virtual void SetPusher(cDynamicProp* prop, cZombieInfo* zombie);
    virtual int32_t GetPropTrackerAnchorCount() { return 0; }
    // The zombie lets go of the pushable it rides.
    virtual void DropPushable(cZombieInfo* zombie, cDynamicProp* prop);
    // A pushable's seats: whether they hold the zombie (or any), the toggled attach and the detach.
    virtual bool PushableCarries(const cDynamicProp* pushable, const cZombieInfo* zombie);
    virtual bool PushableCarriesAny(const cDynamicProp* pushable);
    virtual void AttachZombieToPushable(cDynamicProp* pushable, cZombieInfo* zombie);
    virtual void DetachZombieFromPushable(cDynamicProp* pushable, cZombieInfo* zombie);
    virtual void PlayZombieAnimation(cZombieInfo*, int32_t, int32_t) {}
    // Whether the prop has its control record; the game answers this.
    virtual bool HasRenderFlags(const cDynamicProp*) { return false; }
    virtual void SetPropPosition(cDynamicProp*, const COORD3&) {}
    // Grapples: physics groups, the escape minigame and the held object.
    virtual void SetGrappler(cGameActor*, cZombieInfo*, float) {}
    virtual void StartZombieSync(cGameActor*) {}
    virtual void StartGrappleEscape(cGameActor*, bool) {}
    virtual void GroupActorWithZombie(cGameActor*, cZombieInfo*, float) {}
    virtual void PostAVEvent(int32_t) {}
    // A cinematic's end: the downed test and the animation requests.
    virtual bool IsDowned(const cGameActor*) { return false; }
    virtual void RequestAnimationState(cGameActor*, int32_t, int32_t) {}
    // Creating zombies: the queen bee permission, the animation banks, the spawn finder and pools.
    virtual bool AllowsQueenBees() { return false; }
    virtual void LoadEnemyAnimBank(int32_t) {}
    virtual bool FindSpawnPoint(const COORD3&, COORD3*) { return false; }
    virtual const cBaseItem* FindItemByHash(uint32_t) { return nullptr; }
    virtual bool IsPushableItem(const cBaseItem*) { return false; }
    // The environment's spawn of a prop a zombie is made with.
    virtual cDynamicProp* SpawnZombieItem(const tPropSpawnRequest& request);
    // A prop made on every machine at the reference prop (the game answers it).
    virtual cDynamicProp* SpawnReplacementProp(const char*, cDynamicProp*, int32_t) { return nullptr; }
    virtual int32_t GetBattleState(int32_t) { return 0; }
    virtual int32_t GetZombieBoneCount(const cZombieInfo*) { return 0; }
    // Explosions: the explosive's info (its kind, radius and the effect of its attachment 13), the
    // post effect near the local player, the sounds and the audio values they are played by.
    struct tExplosiveInfo {
        int32_t mKind = 0;
        float mRadius = 0.0f;
        int32_t mEffect = 0;
    };
    virtual bool HasExplosivePart(const cDynamicProp*) { return false; }
    // The explosive's kind (its sound), radius and attachment effect.
    virtual tExplosiveInfo GetExplosiveInfo(const cDynamicProp*) { return tExplosiveInfo{}; }
    // The AV manager's near or far explosion post effect.
    virtual void PlayExplosionPostEffect(bool near);
    virtual void PostExplosionSound(const char*, cDynamicProp*, int32_t) {}  // neutral until game audio
    virtual float GetAudioTunable(const char*, float fallback) { return fallback; }
    virtual COORD3 GetListenerPosition() { return COORD3(0.0f, 0.0f, 0.0f); }  // neutral until game audio
    virtual void PostTinnitus(int32_t) {}  // neutral until game audio
    virtual float GetSceneTime();
    // The player's inventory answers this.
    virtual void HandlePropExpired(cGameActor*, cDynamicProp*) {}

    // ---- Actors and their controllers ----
    // Controlled by another machine: by default a player another machine plays.
    virtual bool IsRemote(const cGameActor* actor);
    // The game's services (gameservices/handler*.cpp) answer the vehicle-use state and user slot.
    virtual void SetVehicleUseState(cGameActor*, int32_t) {}
    virtual void SetVehicleUser(cDynamicProp*, int32_t) {}
    virtual void RestoreProxyMotionType(cGameActor*) {}
    virtual void SetProxyMotionType(cGameActor*, int32_t) {}
    virtual void SetProxyFilter(cGameActor*, uint32_t) {}
    virtual void UpdateProxyCollisionFilter(cGameActor*) {}
    // The player's and NPCs' controllers answer these: busy controllers, used props, use times, the
    // dead and fall states and voice lines; the game answers the pending animation.
    virtual bool HasIdleController(cGameActor*) { return true; }
    virtual void SetUsedProp(cGameActor*, cDynamicProp*) {}
    virtual void ClearPendingAnimation(cGameActor*) {}
    virtual void NotedUseTime(cGameActor*, float) {}
    virtual void SetDead(cGameActor*, bool) {}
    virtual void Fall(cGameActor*) {}
    virtual void PlayAudioMessage(cGameActor*, const char*) {}  // neutral until game audio

    // ---- Vehicles ----
    // The game answers the vehicle of a prop, its seats and their positions, the exit, the seat
    // operation (seat, seat id, count, leaving) and the passenger update that seats a rider.
    virtual cVehicle* GetVehicle(cDynamicProp*) { return nullptr; }
    virtual void VehicleExit(cVehicle*, const COORD3&) {}
    virtual void VehicleSeatOperation(cVehicle*, int32_t, int32_t, int32_t, int32_t) {}
    virtual void VehiclePassengerUpdate(cVehicle*, cGameActor*) {}
    // The vehicle's own position of a seat; false when it has none.
    virtual bool GetSeatPosition(cVehicle*, int32_t, COORD3*) { return false; }
    virtual void AttachToSeat(cVehicle*, cGameActor*, int32_t) {}
    virtual bool IsMinigameRunning(int32_t minigame);

    // ---- Holding, pushables, mobile and carried props ----
    // The game answers the holder, the parent link's actor, the AV pickup reaction and the children's
    // notice. The minigame interface waits for the minigame rules; the attachment manager,
    // the bone attachment, the special portable and item data queries and the inventory operations
    // for the player's inventory; the basic mobile and carried props for their game objects.
    virtual cGameActor* GetPropHolder(const cDynamicProp*) { return nullptr; }
    // The actor of the parent link the prop hangs on, when that actor may use it.
    virtual cGameActor* GetParentLinkActor(const cDynamicProp*) { return nullptr; }
    virtual void DetachHeldObject(cGameActor*) {}
    virtual void AttachToActor(cDynamicProp*, cGameActor*) {}
    virtual void InventoryOperation(cGameActor*, int32_t) {}
    virtual void NotifyAVPickup(cGameActor*, cDynamicProp*) {}
    // The actor pushing the pushable, none when nobody does.
    virtual cGameActor* GetPushableUser(const cDynamicProp* pushable);
    // The actor takes the pushable; none: its pusher lets go.
    virtual void SetPushableUser(cDynamicProp* pushable, cGameActor* actor);
    // Whether an actor holds the pushable without pushing it.
    virtual bool IsPushableLinkedToActor(const cDynamicProp* pushable);
    virtual void NotifyChildren(cDynamicProp*) {}
    virtual cGameActor* GetMobilePropActor(const cDynamicProp*) { return nullptr; }
    // The game answers the hamstro ball's balls.
    virtual bool IsBallOfMinigame(const cDynamicProp*) { return false; }
    virtual void TellBallMinigame(cGameActor*, cDynamicProp*) {}
    virtual void GiveToAttachmentManager(cGameActor*, cDynamicProp*) {}

    // ---- Health and holds ----
    // The zombie that holds the actor, or none.
    // The zombies, the player's status and the HUD answer the holds and health notices.
    virtual cZombieInfo* GetHoldingZombie(cGameActor*) { return nullptr; }
    virtual void NotifyAVHealthChange(cGameActor*, float) {}
    virtual bool IsOnlineCoop();
    virtual void StopZombieBody(cZombieInfo*) {}
    virtual void SetZombieDesiredState(cZombieInfo*, int32_t) {}
    virtual void EndHold(cGameActor*, cZombieInfo*) {}
    // The parts of freeing an actor from a hold that belong to the actor, the zombie and physics.
    virtual void DropHoldState(cGameActor*, cZombieInfo*) {}
    virtual void TellMinigameFreed(cGameActor*, cZombieInfo*) {}  // the running minigame hears of it
    // The combat manager's reaction animation (0 for none) for the hit and reaction index, and the
    // heading the zombie takes for it.
    virtual uint32_t SelectZombieHitReaction(const tHitInfo&, int32_t, float*) { return 0; }
    virtual bool ZombieHasAnimationPart(const cZombieInfo*) { return false; }
    // The zombie takes the reaction animation as a hit's movement request, at the heading.
    virtual void SetZombieMoveRequest(cZombieInfo*, uint32_t, float) {}
    virtual void PlaceZombieBody(cZombieInfo*) {}
    virtual void SelectDayNightTuning(cGameActor*) {}

    // ---- Inventory ----
    // The player's inventory manager answers these.
    virtual void SetCurrentItem(cGameActor*, cDynamicProp*) {}
    virtual cDynamicProp* GetCurrentItem(cGameActor*) { return nullptr; }
    virtual void ReplaceInventory(int32_t, cDynamicProp* const*, int32_t) {}

    // ---- Combo stations and the garage ----
    // The station's state word: 0 free, 2 in use, 3 reserved.
    virtual int32_t GetStationState(const cDynamicProp* station);
    virtual void SetStationState(cDynamicProp* station, int32_t state);
    virtual bool IsStationBusy(const cDynamicProp* station);
    // The actor the station's reservation is held for (none while free), kept on the station.
    virtual cGameActor* GetStationOwner(const cDynamicProp* station);
    virtual void SetStationOwner(cDynamicProp* station, cGameActor* actor);
    virtual void SetStationBusy(cDynamicProp* station, bool busy);
    virtual int32_t GetStationKind(const cDynamicProp* station);
    virtual int32_t GetStationSlotCount(const cDynamicProp* station);
    // The actor remembers the combo station (mark) or forgets it; anything but a station is left alone.
    virtual void MarkStation(cGameActor* actor, cDynamicProp* station, bool mark);
    // The station takes the result that event 46 action 0 made.
    virtual void BuildCombination(cDynamicProp* station, cGameActor* actor,
                                  const cCreateCombinationPropBroadcastEvent& event, cDynamicProp* result);
    // The online session answers the new-prop notice; the front end's profile the combo card; the
    // player's reactions the success reaction. The game answers the garage marker, vehicle-or-cart, health, giving out and the alternate texture.
    virtual void NotifyOnlineNewProp(cDynamicProp*, bool) {}  // neutral until online sessions
    // A remote builder's steps run on its own machine: the build state goes back to 0.
    virtual void ClearBuildMarker(cDynamicProp* station);
    virtual bool IsVehicleOrCart(const cDynamicProp*) { return false; }
    virtual void UnlockComboCard(cGameActor*, const char*) {}
    // Event 46 action 1 handed the result over: the station lets it go.
    virtual void ResetStation(cDynamicProp* station, cGameActor* actor);
    // The hero's line on a finished combination.
    virtual void PlayReaction(cGameActor*, const char*) {}  // neutral until game audio
    virtual void PlaceInStation(cDynamicProp* station, cGameActor* actor, cDynamicProp* item, int32_t slot);
    virtual void TakeFromStation(cDynamicProp* station, cDynamicProp* item, int32_t slot);
    // Event 50 actions 2 and 3: the stove's pan is heated, the blender's mix is done.
    virtual void OnStationPanHeated(cDynamicProp* station);
    virtual void OnStationMixComplete(cDynamicProp* station);
    virtual float GetPropHealth(const cDynamicProp*) { return 0.0f; }
    virtual void GiveVehicle(cDynamicProp*, cGameActor*) {}
    virtual void LoadAlternateTexture(cDynamicProp*, int32_t) {}

    // ---- Money and audio ----
    // The money prop's amount and kind; false without money data.
    // The game answers the money prop's data, the payment (the local player's wallet) and hands the
    // prop to the environment's release handling; the audio manager answers the messages.
    virtual bool GetMoney(const cDynamicProp*, int32_t*, int32_t*) { return false; }
    virtual void AwardPlayerMoney(cGameActor*, int32_t, int32_t) {}
    virtual void OnPropHit(cGameActor*, cDynamicProp*, float, int32_t, int32_t) {}
    virtual void PostAudioMessage(const char*, cGameActor*, bool, int32_t) {}  // neutral until game audio

    // ---- Negotiations: the front end, the session synchronisation object, the tutorial manager ----
    // The front end, the online session, the tutorial manager, scene rendering and the game-state
    // manager answer these; the game answers the AV notices, whether an actor holds a vehicle or an
    // object, and its animation state.
    virtual int32_t GetFrontEndScreen() { return -1; }
    virtual void ShowWaitingNotice() {}
    virtual void CloseWaitingNotice() {}
    virtual void CloseOpenDialog() {}
    virtual void PostNotice(eNegotiationNotice) {}
    virtual void HideRemoteReadyNotice() {}
    virtual void OpenMenuScreen(bool) {}
    virtual void CloseMenuScreen() {}
    virtual void HideBlackUnderlay() {}
    virtual void ReleaseFrontEndHolds() {}
    virtual void TellFrontEndSynchroniser(bool) {}
    virtual bool GetCaseFileProfileFlag() { return false; }  // neutral until front end
    virtual void SetCaseFileProfileFlag() {}  // neutral until front end
    // The synchronisation object looks at an operation's marks after a request changed them (the game
    // answers the full-screen menu's; the others' wait for the online sessions).
    virtual void CheckNegotiation(int32_t) {}
    virtual cBroadcastEvent* GetStoredEvent() { return nullptr; }  // neutral until online sessions
    virtual bool StoredEventNeedsFreePlayers() { return false; }  // neutral until online sessions
    // Resumes the viewports the stored event suspended and forgets it.
    virtual void EndStoredEventNegotiation() {}  // neutral until online sessions
    virtual void LeaveOnlineSessionState() {}   // neutral until online sessions
    virtual void ResetOnlineSessionHelper() {}  // neutral until online sessions
    virtual void FinishOnlineHelper() {}        // neutral until online sessions
    virtual void RunSessionReload() {}          // neutral until online sessions
    virtual void StopP2PDataTransfer() {}       // neutral until online sessions
    virtual void TellP2PClient(int32_t) {}      // neutral until online sessions
    // The tutorial manager follows the page's negotiation and marks a committed type as seen.
    virtual void UpdateTutorials() {}
    virtual void MarkTutorialSeen(int32_t) {}
    virtual void DispatchAVEvent(int32_t, const int32_t*, int32_t) {}
    // A player actor is busy when it holds a vehicle or an object, or one it may not carry.
    virtual bool HoldsVehicleOrObject(cGameActor*) { return false; }
    virtual bool HoldsForbiddenObject(cGameActor*) { return false; }
    virtual int32_t GetAnimState(cGameActor*) { return -1; }
    // A volume whose players must come together (a cooperative one) wants every player free.
    virtual bool VolumeDemandsFreePlayers(const cTriggerVolumeProp* volume);
    virtual void ClearVolumeUseFlag(cTriggerVolumeProp*) {}
    virtual bool HasComboFlag(cGameActor*) { return false; }
    virtual void UpdateAnimationControllers() {}
    virtual void WaitForDrawThread() {}
    virtual void SetControllerState(int32_t) {}

    // ---- Cinematics and the session ----
    // The front end answers its message and notice; the game posts the ticker to the AV manager.
    virtual void PostFrontEndMessage(int32_t, uint32_t) {}
    virtual void ShowRemoteReadyNotice() {}
    virtual void DispatchTickerAVEvent(int32_t, int32_t, float) {}

    // ---- Movies ----
    // The front end's movie manager plays the movies.
    virtual bool IsKnownMovie(const char* name);
    // The audio manager answers the mixer and the video sound; the front end the underlay and its step.
    virtual float GetMixerChannelVolume(const char*) { return 1.0f; }  // neutral until game audio
    virtual bool HasVideoSound() { return false; }                     // neutral until game audio
    virtual void StopVideoSound(const char*) {}                        // neutral until game audio
    virtual void QueueMovie(const char* path, bool onFrontEnd, float volume);
    virtual bool IsMoviePlaying();
    virtual bool IsExclusiveCinematicInFlowState5() { return false; }
    virtual void ShowBlackUnderlay() {}
    virtual void StopMovie(int32_t parameter);
    virtual void EndFrontEndVideoStep() {}

    // ---- Cinematics ----
    // The player's status and the mission manager answer the mission context, the cinematic flag, the
    // zombies' preparation and the mission prop.
    virtual bool IsInMissionContext(cGameActor*) { return false; }
    // The scene's cinematic manager runs the cinematics.
    virtual bool IsCinematicLoaded();
    virtual bool SceneReportsExclusiveCinematic();
    virtual bool IsExclusiveCinematicPlaying();
    virtual void RequestCinematicSkip();
    virtual void SkipCinematic();
    virtual void GiveMissionManagerProp(int32_t, int32_t) {}

    // ---- Actors, NPCs and combat ----
    // The NPC definition of that name among the item objects; null without one.
    virtual cNPCItem* FindNPCDefinition(const char* name);
    // A survivor definition sets its behaviours up for the NPC.
    virtual void SetUpBehaviours(cNPCItem* definition, cGameActor* npc);
    // The spawned NPC's status is prepared and takes its go-to point.
    // NPC AI, the bosses and battles, combat, the player's status and profile, the camera director and
    // the inventory manager answer the neutral ones here; the game answers the prop's health and the
    // zombified survivor's tracking.
    // A spawned NPC's logic takes the go-to point its spawn names.
    virtual void PrepareNPCStatus(cGameActor* npc, const COORD3& goToPoint);
    virtual void AddZombieAttraction(cGameActor*, float, float, float) {}
    virtual void SetDisplayName(cGameActor*, const char*) {}
    // The prop an NPC spawns with, made under the given owner and raw id; null when none is made.
    virtual cDynamicProp* SpawnHeldProp(cScene* scene, const char* name, const COORD3& position, int32_t player,
                                        int32_t rawId);
    virtual void SetPropHealth(cDynamicProp*, float) {}
    // An AV event with plain values (actors, numbers), posted to the AV manager.
    virtual void PostActorAVEvent(cAIManager& ai, int32_t id, const tAIWord* values, int32_t count);
    // The active user's session reports co-op play.
    virtual bool IsCoopSession() { return IsOnlineCoop(); }
    // The peer record of a player's machine (0 none).
    virtual tAIWord GetPeerRecord(int32_t) { return 0; }
    // The actor that carries the NPC, or none.
    virtual cGameActor* GetCarrier(const cGameActor*) { return nullptr; }
    virtual void SetGameOver() {}
    // The revive item's heal value.
    virtual float GetReviveHealValue(const cDynamicProp*) { return 0.0f; }
    // The achievement manager: only the local player's count on this machine.
    virtual void AwardAchievement(cGameActor*, int32_t) {}
    // The actor plays an animation state at once, with flags.
    virtual void PlayAnimState(cGameActor*, int32_t, int32_t) {}
    // The boss utilities' script and partner records.
    virtual void ForceScriptAction(cGameActor*, int32_t, const COORD3&, float, float, int32_t) {}
    virtual void ClearScriptAction(cGameActor*) {}
    virtual void SetPartnerScript(cGameActor*, cGameActor*, const cPartnerScriptInfoBroadcastEvent&) {}
    virtual void ClearPartnerScript(cGameActor*, cGameActor*) {}
    virtual void LinkAnimPartners(cGameActor*, cGameActor*, bool, int32_t) {}
    virtual void UnlinkAnimPartners(cGameActor*, cGameActor*) {}
    // The two actors share a collision group for the duration; without a second the first's ends.
    virtual void GroupActors(cGameActor*, cGameActor*, float) {}
    virtual void TrackZombifiedSurvivor(uint32_t, cZombieInfo*) {}
    virtual void SetRootFromBone(cGameActor*) {}
    virtual void SetAbsTransPosition(cGameActor*, const COORD3&) {}
    virtual void ClearMissionDialogue(cGameActor*) {}
    // Whether the actor's audio plays, and the audio event the NPC voices after a delay.
    virtual bool IsActorAudioOn(const cGameActor*) { return true; }     // neutral until game audio
    virtual void PlayNPCAudioEvent(cGameActor*, const char*, float) {}
    // The NPC party's group mode: the game hands it to the NPC status; the base keeps nothing.
    virtual void SetGroupMode(cGameActor*, int32_t) {}
    // The online AI's arbitration of taking an NPC along: 2 goes on. Without a session nobody contends.
    // neutral until online sessions
    virtual int32_t ArbitrateAttachToNPC(cScene*, const cAttachToNPCBroadcastEvent&) { return 2; }
    // An animation request whose object is another actor.
    virtual void SetActorAnimRequest(cGameActor*, int32_t, cGameActor*, const COORD3&, float, int32_t) {}
    // The NPC character's carry kind (0 none).
    virtual int32_t GetCarryKind(const cGameActor*) { return 0; }
    // The camera director's two follow heading fields.
    virtual void SetCarryCameraHeading(float) {}
    // The inventory manager's drop mark, its put-away of the current item, its return of an item to the
    // hands.
    virtual void SetInventoryDropMark(cGameActor*) {}
    virtual void PutAwayCurrentItem(cGameActor*) {}
    virtual void RefreshHeldItem(cGameActor*, int32_t) {}
    // ---- Grapples between zombies and actors (the zombie records' side) ----
    // The zombie tears a limb row off, with the limb callback of that kind: the grapple's torn arms
    // are flung, the second grapple's torn head is pinned to the holder's hand.
    // The zombies, the player's status and the NPC status answer the grapples.
    static constexpr int32_t LIMB_CALLBACK_GRAPPLE = 1;
    static constexpr int32_t LIMB_CALLBACK_SECOND = 2;
    virtual void SpawnSeveredLimb(cZombieInfo*, cGameActor*, int32_t, int32_t) {}
    // A desired state locked by the grapple, so the zombie's own rules keep it.
    virtual void LockZombieDesiredState(cZombieInfo*, int32_t) {}
    virtual bool IsZombieLocallyOwned(const cZombieInfo*) { return false; }
    // The props stuck in the zombie, at most the count given; how many there are.
    virtual int32_t GetZombieAttachedProps(cZombieInfo* zombie, cDynamicProp** out, int32_t capacity);
    virtual void ClearZombieOwnershipKind(cZombieInfo*) {}
    virtual cGameActor* GetZombieHoldingActor(const cZombieInfo*) { return nullptr; }
    virtual void ReleaseZombieFromActor(cZombieInfo*, cGameActor*) {}
    virtual void SetZombieLastAttacker(cZombieInfo*, cGameActor*, int32_t) {}
    // The actor's side: a player's status part ends its grapple; the status resets its grapple state.
    virtual void EndPlayerGrapple(cGameActor*) {}
    virtual void ResetActorGrapple(cGameActor*) {}

    // The proxy's collision filter word (0 unknown).
    virtual uint32_t GetProxyFilter(const cGameActor*) { return 0; }
    // The actor drops what it carries; the scene's blob tracker hears of a blob hit; telemetry of a
    // health change.
    virtual void DropCarried(cGameActor*, int32_t) {}
    virtual void TellBlobTracker(cGameActor*) {}
    virtual void ReportActorEvent(cGameActor*, float, float, const char*) {}

    // ---- Missions and levels ----
    // The trigger object of the item definition whose instance name hashes so fires for the player;
    // false when no definition or trigger matches.
    // The mission manager, the level flow and the player's game data answer these; the game answers
    // the end of the theatre visit.
    virtual bool FireItemTrigger(uint32_t, int32_t) { return false; }        // the game fires them
    virtual void SetMissionRunning(cMission*, int32_t, bool, bool, bool) {}
    // The remark a sequencer chose, for one player of its audience.
    virtual void RunMissionObject(cMissionAction*, int32_t) {}
    virtual bool IsActorActive(const cGameActor* actor) { return actor != nullptr; }
    // The safe house's rooms for a player's walk between its areas.
    virtual void MoveSafehousePlayer(int32_t, int32_t, int32_t) {}
    virtual bool HasSkill(int32_t, int32_t) { return false; }
    virtual void RecordSkill(int32_t, int32_t) {}
    virtual void RunObjective(cMissionAction*, cMission*, int32_t, bool) {}
    virtual void SetClockEnding(int32_t, bool, int32_t, const char*) {}
    // The mission action executes itself with the scene and the event; false when it cannot.
    virtual bool ExecuteMissionAction(cMissionAction*, cScene*, const cMissionActionExecuteBroadcastEvent&) {
        return false;
    }
    virtual void EndTheatreVisit(bool) {}
    // The player's game data taking the scene.
    virtual void GameDataTakeScene(cScene*) {}

    // ---- Minigames and battles: one operation of a minigame's or a battle sequence's object ----
    // By default only the microgame start and stop reach an object: the booth of the prop.
    virtual void RunMinigameStep(eMinigameStep step, const tMinigameStepArgs& args);
    // The entries of the table a step's index names (targets, drop points, geometry, microgame types).
    // The minigame rules, the battle sequences, the economy and scene rendering answer the neutral
    // ones here; the game answers the arena, the running battle and the zombie's position.
    virtual int32_t GetMinigameTableSize(eMinigameStep) { return 0; }
    // The minigame interface's slot of a local player.
    virtual int32_t GetMinigamePlayerSlot(int32_t) { return 0; }
    // The player's ball in the hamstro ball minigame; the game answers it.
    virtual cDynamicProp* FindBallOfPlayer(int32_t) { return nullptr; }
    // neutral until game audio
    virtual void PostAudioMessageWithValues(const char*, const char*, int32_t, const char*, int32_t) {}
    virtual void SetKCPartner(cGameActor*, cGameActor*) {}
    // The battle manager's active battle is that entry of the battle list.
    virtual bool IsBattleActive(int32_t) { return false; }
    // The running minigame's two result values.
    virtual void GetMinigameResults(int32_t*, int32_t*) {}
    virtual bool IsInMinigameArena();
    // The actor holds an object that is no pickup candidate, outside the minigame arena; never while
    // the story is halted.
    bool HoldsNonPickupObject(const cGameActor* actor);
    void ResetSessionSyncRecords() { mNegotiation.ResetSyncRecords(); }
    // On the host, an arena score marks its scorer's synchronisation record.
    void SetArenaPointsFlag(int32_t scorer) {
        if (scorer >= 0 && scorer < tNegotiationState::NUM_PLAYERS)
            mNegotiation.mRecords[scorer] |= tNegotiationState::RECORD_MARKED;
    }
    virtual bool SetupArena(int32_t) { return false; }
    // The zombie the bounty minigame marks, and the prop it holds (its prop query 15).
    virtual cZombieInfo* GetBountyZombie(int32_t) { return nullptr; }
    virtual cDynamicProp* GetZombieHeldProp(cZombieInfo*) { return nullptr; }
    virtual COORD3 GetMinigameCentre(int32_t) { return COORD3(0.0f, 0.0f, 0.0f); }
    virtual COORD3 GetZombiePosition(const cZombieInfo*) { return COORD3(0.0f, 0.0f, 0.0f); }
    // The zombie class the running minigame draws for one zombie of a factory's population (0..31).
    virtual int32_t DrawFactoryZombieClass() { return 0; }
    // The warehouse of the list's name is stocked with the list's zombies.
    virtual void ExecuteFactorySpawnList(const cMissionActionExecuteBroadcastEvent&, const tFactorySpawnList&) {}
    virtual bool IsPushableBusy(const cDynamicProp*) { return false; }
    virtual void ApplyPushableCollision(cDynamicProp*, cDynamicProp*, const tPushableCollision&, int32_t) {}
    virtual void EndPushableArbitration(cDynamicProp*) {}
    // The booth of a microgame prop (its type query), its screen, the economy side's busy query, its
    // price and whether a confirmed start goes ahead (the booth free, no end pending).
    virtual void* GetMicroGame(const cDynamicProp* prop);
    virtual bool MicroGameHasScreen(void* microgame);
    virtual bool EconomyMicroGameQuery(void* microgame);
    virtual int32_t GetMicroGameValue(void* microgame);
    virtual bool IsMicroGameFree(void* microgame);
    virtual void SetActorUpVector(cGameActor*) {}
    virtual void SetPairing(cGameActor*, cGameActor*, bool) {}
    virtual void LinkBattlePair(cGameActor*, cGameActor*) {}
    virtual void CallGiantWheelSync(const cGiantWheelSyncBroadcastEvent&) {}
    virtual void CallGateHackSync(const cGateHackSyncBroadcastEvent&) {}
    virtual void StoreMicroGameLevel(int32_t, int32_t) {}

    // ---- Casino and poker ----
    // The poker rules, the player and its game data and NPC AI answer these; the game posts the large
    // machines' AV notices.
    virtual bool IsPlayerBusy(cGameActor*) { return false; }
    virtual void RunPokerStep(ePokerStep, const cPokerActionBroadcastEvent&) {}
    virtual void RunPokerAnimation(const tPokerAnimationRequest&) {}
    virtual void RecordPokerSeatValue(int32_t, int32_t, int32_t) {}
    virtual cProp* GetPokerTableMarker(cGameActor*) { return nullptr; }
    // The player's game data records a value under a hash name.
    virtual void GameDataRecord(uint32_t, int32_t) {}
    // The players of the hand (seats below it are in play).
    virtual int32_t GetPokerPlayerCount() { return 5; }
    virtual void ClearNpcSeatMarker(cGameActor*) {}
    // Runs the machine's play: a slot machine or a huge slot machine by its type query.
    virtual bool ActivateMachine(cDynamicProp* prop, cGameActor* actor);
    // A peer's sale at a pawn shop display: its local player must be 0..3 (logged and dropped otherwise).
    virtual void ActivatePawnShopDisplay(cDynamicProp* prop, cGameActor* buyer, int32_t localPlayer, int32_t instanceId);
    virtual void DispatchAVEventWith(int32_t, cBroadcastEvent*) {}
    // A queen bee's behaviour change, handed to the bee game object of the prop: false when the prop
    // has none.
    virtual bool ApplyQueenBeeChange(cDynamicProp* prop, int32_t kind, cGameActor* actor, const COORD3& position);

    tNegotiationState mNegotiation;
    // The game-state manager whose wait flags the negotiations use; none until the game hands it in.
    GamestateMan* mGameState = nullptr;
    // The scene whose managers the neutral answers ask; the AI manager keeps it current.
    cScene* mScene = nullptr;
};
