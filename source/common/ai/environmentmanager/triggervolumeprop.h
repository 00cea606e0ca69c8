// The game object of a placed trigger volume: the area it covers (a circle or a quad with a height),
// how far an actor stands inside it, and the action it runs when an actor enters or uses it, under the
// rules that keep an action from repeating and make co-operative volumes wait for every player.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"
#include "library/systemlib/common/stringname.h"
#include "source/common/ai/zombieinfo.h"

class cAssetFactoryObject;
class cBroadcastEvent;
class cGameActor;
class cProp;
class cRollable;
class cScene;
class cTriggerVolume;
class cTriggerVolumeProp;
class cZombieInfo;

// What a volume does when used: its action number and how it is used.
struct tTriggerVolumeAction {
    int32_t mAction = 0;
    bool mCoop = false;
    bool mLine = false;
    bool mLook = false;
    bool mInteract = false;
};

// What a trigger volume asks of the game around it: the actors it measures and moves, the events it
// sends and the managers its actions reach. The defaults reach the game's own objects where they exist
// and stand neutral otherwise; tests install a recording double.
class cTriggerVolumeServices {
public:
    virtual ~cTriggerVolumeServices() = default;
    // ---- The actor ----
    // Where the actor stood last frame and stands now.
    virtual void GetActorMotion(const cGameActor* actor, COORD3& outPrevious, COORD3& outCurrent);
    virtual float GetActorHeight(const cGameActor* actor);
    virtual bool IsActorLocal(const cGameActor* actor);
    virtual bool IsPlayer(const cGameActor* actor);
    // Whether the actor's status is in animation state 74 or 438.
    virtual bool IsInAnimStateSet74(const cGameActor*) { return false; }
    // Whether a controller of this machine plays the actor.
    virtual bool HasActiveController(const cGameActor*) { return true; }
    virtual int32_t GetPlayerIndex(const cGameActor*) { return 0; }
    virtual int32_t GetLocalPlayerIndex() { return 0; }
    // The ball the actor rides; null when it rides none.
    virtual cRollable* GetRiddenRollable(const cGameActor*) { return nullptr; }
    virtual const cProp* GetHeldProp(const cGameActor*) { return nullptr; }
    // True when the actor holds nothing or holds a prop that can be picked up.
    virtual bool HoldsNothingOrPickable(const cGameActor*) { return true; }
    virtual void TeleportActor(cGameActor*, const COORD3&) {}
    virtual void PlayActorAnimation(cGameActor*, int32_t, const COORD3&, float) {}
    // ---- Players together ----
    virtual bool ArePlayersWithinRange(const COORD3&, float) { return true; }
    // The players-apart notice: the in-game screens tell the players to come together.
    virtual void NotifyPlayersApart(cGameActor*) {}
    // ---- Events ----
    virtual void Broadcast(cTriggerVolumeProp& volume, cBroadcastEvent& event);
    virtual bool IsAnotherPlayerSaving() { return false; }  // neutral until online sessions
    // NegotiateOperation (event 132), operation 0, for the player: the save with the volume; the level
    // change with the level id, the spawn point (null: none) and the volume; the use in its first
    // fixed-kind form.
    virtual void SendSaveNegotiation(cTriggerVolumeProp& volume, int32_t player);
    virtual void SendLevelNegotiation(cTriggerVolumeProp& volume, int32_t player, int32_t level,
                                      const char* spawnPoint);
    virtual void SendUseNegotiation(cTriggerVolumeProp& volume, int32_t player);
    virtual bool IsCoopClientWaitingForPeers() { return false; }
    virtual bool IsNetworkGameConnected() { return false; }
    virtual void PostAVEvent(cTriggerVolumeProp& volume, int32_t id);
    virtual void PostAudioEvent(const char*, const char*, const COORD3&) {}  // neutral until game audio
    // The pawn shop dialogue's enter or exit message: an audio event of the mission dialogue with the
    // zombie-dialogue field set, which the game's audio posts.
    virtual void PostPawnshopDialogue(const char*) {}  // neutral until game audio
    // ---- Spawning by name ----
    // Whether the item prototypes know the name as an item; it is then created and given to the actor.
    virtual bool IsKnownItem(const char*) { return false; }
    virtual void CreateItemForActor(cTriggerVolumeProp&, cGameActor*, const char*) {}
    virtual void CreateRandomizedZombie(const COORD3&, uint32_t) {}
    virtual void RequestSpawnProp(const char*, int32_t, const COORD3&) {}
    virtual void SpawnNPC(const char*, const COORD3&, float, int32_t, const char*) {}
    virtual bool NPCExists(const char*) { return false; }
    virtual int32_t GetNPCCount() { return 0; }
    virtual void DestroyNPC(const char*) {}
    // The position and heading of a named spawn point; false when the level has none of that name.
    virtual bool FindSpawnPoint(const char*, COORD3&, float&) { return false; }
    // ---- Battles, missions, doors and the player logic ----
    virtual bool IsBattleRunning(const char*) { return false; }
    virtual void StartBattle(const char*) {}
    virtual void HandToBattleTrigger(cGameActor*) {}
    virtual void NotifyBattleVolume(cGameActor*, cTriggerVolumeProp&) {}
    virtual void NotifyPlayerVolume(cGameActor*, cTriggerVolumeProp&) {}
    virtual void NotifyVolumeAction(cGameActor*, cTriggerVolumeProp&) {}
    // The scene's volume of that name; null when there is none.
    virtual cTriggerVolumeProp* FindTriggerVolume(cTriggerVolumeProp& from, const char* name);
    virtual void RequestUseAnimation(cGameActor*, const COORD3&, float, int32_t) {}
    virtual void SetActionCameraHeading(float) {}
    // ---- Zombies, effects and attractors ----
    // The zombie the broadcast manager's zombie creation makes for the local player; null for none.
    virtual cZombieInfo* CreateZombie(cTriggerVolumeProp& volume, int32_t kind, const COORD3& position, float heading);
    // Holds the zombie in its pose at the volume, every frame.
    virtual void HoldZombie(cZombieInfo*, const COORD3&, float, int32_t) {}
    virtual void ReleaseZombie(cZombieInfo*) {}
    virtual int32_t SpawnEffect(const char*, const COORD3&, const COORD3&) { return -1; }
    virtual void MoveEffect(int32_t, const COORD3&) {}
    virtual void StopEffect(int32_t) {}
    // Adds the volume to the zombie attraction list unless it is there already.
    virtual void AddAttractor(const cTriggerVolumeProp& volume, float radiusSq);
    virtual void RemoveAttractor(const cTriggerVolumeProp& volume);
};
void SetTriggerVolumeServices(cTriggerVolumeServices* services);
cTriggerVolumeServices& GetTriggerVolumeServices();

class cTriggerVolumeProp {
public:
    static constexpr float OUTSIDE = -100.0f;
    static constexpr float BALL_ALLOWANCE = 1.4f;
    static constexpr float BALL_DISTANCE = 0.001f;
    static constexpr float RETRIGGER_DELAY = 10.0f;
    static constexpr float TOGETHER_RANGE = 10.0f;
    static constexpr float FOOT = 0.3048037f;
    static constexpr int32_t NUM_ACTION_TYPES = 54;
    // The action types this object treats on its own.
    enum : int32_t {
        ACTION_TELEPORT = 1,
        ACTION_LEVEL_CHANGE = 3,
        ACTION_SAVE_GAME = 4,
        ACTION_ONCE = 7,
        ACTION_SPAWN_BY_NAME = 8,
        ACTION_BALL_BOOST = 9,
        ACTION_BALL = 10,
        ACTION_BUMPER = 11,
        ACTION_ZOMBIE = 17,
        ACTION_EFFECT = 20,
        ACTION_ATTRACTOR = 21,
        ACTION_ATTRACTOR_2 = 22,
        ACTION_MISSION_TRIGGER = 23,
        ACTION_NET_ACTION = 28,
    };
    enum : int32_t { ACCEPT_LEVEL_CHANGE = 3, ACCEPT_USE = 4, ACCEPT_NET_ACTION = 28 };

    cTriggerVolumeProp() = default;
    virtual ~cTriggerVolumeProp();
    cTriggerVolumeProp(const cTriggerVolumeProp&) = delete;
    cTriggerVolumeProp& operator=(const cTriggerVolumeProp&) = delete;

    virtual void Init();
    virtual void Update(float dt);
    // Only the debug view draws a volume, and only while it is active.
    virtual void Render(void* view);
    virtual cTriggerVolumeProp* AsTriggerVolume() { return this; }
    virtual float GetActorDistance(const cGameActor* actor);
    virtual float GetPriority() const { return 0.0f; }
    virtual const char* GetTypeName() const { return "Trigger"; }
    // Sets the definition's property of that name from its text; nothing without a definition.
    virtual void SetProperty(const char* name, const char* value);
    virtual void SetState(int32_t state) { mState = state; }

    // The definition as a trigger volume; null without one or for a definition of another class.
    const cTriggerVolume* GetTriggerDefinition() const;
    bool ContainsPoint(const COORD3& point) const;
    bool IsActive() const { return mDefinition != nullptr && mActive; }
    bool ExecuteAction(cScene* scene, cGameActor* actor);
    // An actor that stood in the volume went into another: the last action may run again, and a
    // retrigger delay ends once the actor is out of the volume's radius. Nothing for a remote actor or
    // a mission trigger volume.
    void OnActorLeft(cScene* scene, cGameActor* actor);
    bool OnActionAccepted(cScene* scene, cGameActor* actor, int32_t kind);
    bool ArePlayersTogether() const;
    // The required prop of a volume made at run time, else the item its definition names.
    bool AcceptsHeldItem(const cTriggerVolume& definition, const cProp* held) const;
    // The ring every circle volume's debug view draws, scaled by its radius: made by the first Init,
    // released when the environment manager clears its props, and made again by the next Init.
    static int32_t GetDebugMeshBuffer();
    static int32_t GetDebugMeshVertexCount();
    static void ReleaseDebugMesh();
    // The zombie kind a zombie volume of that name holds: the index of the last kind name equal to it,
    // -1 when none is.
    static int32_t GetZombieKind(const char* name);

    const cAssetFactoryObject* mDefinition = nullptr;
    cScene* mScene = nullptr;
    cStringName mName;
    uint32_t mNameHash = 0;
    COORD3 mPosition;
    int32_t mState = 0;
    bool mSpawned = false;
    // The volume acts only while active; the level sets it when it places the volume.
    bool mActive = false;
    bool mHit = false;
    // A second flag that lets a mission trigger volume run again without a button.
    bool mRepeatAllowed = false;
    int32_t mIndex = -1;  // in the environment manager's registry
    const tTriggerVolumeAction* mAction = nullptr;
    bool mEnteredSent = false;
    int32_t mLastAction = 0;
    tZombieHandle mHeldZombie;
    int32_t mEffect = -1;
    void* mUser = nullptr;
    int32_t mUserValue = -1;
    int32_t mScratch[4] = {};
    float mRetriggerDelay = 0.0f;
    // The mission trigger that owns a volume made at run time, by its object's name hash (0: none);
    // the missions resolve it when the volume fires.
    uint32_t mMissionObjectHash = 0;
    // The item a volume made at run time asks the player to hold, by name hash (0: none).
    uint32_t mRequiredPropHash = 0;
    // The local players standing inside the volume last frame, a bit each: a walk-in action runs on
    // entering.
    uint32_t mPlayersInside = 0;

private:
    // Refuses a co-operative action while the players are apart; always false.
    bool RefuseApart(cGameActor* actor, int32_t type);
    bool RunAction(cGameActor* actor, const cTriggerVolume& definition, int32_t type);
    void SpawnByName(cGameActor* actor);
    void PushBall(cGameActor* actor, bool upward);
    void SpawnLooter(const char* name, const char* spawnPoint);
    void SwitchPawnshop(const char* message, const char* nextVolume);
    void SendEntered(cGameActor* actor);
    void SendAction(cGameActor* actor, int32_t type, int32_t routingMode);

    // The actor height of the first actor measured: later measures keep it.
    float mActorHalfHeight = -1.0f;
    bool mAttracting = false;
};
