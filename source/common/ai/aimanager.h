// The AI manager: owns the gameplay managers of one game scene, keeps them in its listener list,
// runs them each frame in fixed orders, passes every AI event on to them, queues the physics contacts
// that arrive from the physics threads, and saves, restores and resets them in their orders.
#pragma once

#include <atomic>
#include <cstdint>

#include "library/systemlib/common/math.h"
#include "library/systemlib/common/thread.h"
#include "source/common/ai/actorrules.h"
#include "source/common/ai/aiinterface.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/bulkactoraimanager/bulkactoraimanager.h"
#include "source/common/ai/handlerservices.h"
#include "source/common/ai/hitinfo.h"
#include "source/common/ai/hitservices.h"
#include "source/common/ai/hudbliplist.h"
#include "source/common/assets/contentmanifest.h"
#include "source/common/online/onlineaisync.h"

class cDynamicProp;
class cGuardedStream;
class cSceneObject;
struct tAttackInfo;
class cZombieManager;
class cClothingManager;
class cScene;
class cTelemetryManager;
class cTimeManager;
class cPathRequestScheduler;
class cWeaponManager;
class cEnvironmentManager;
class cLevel;
class cProtoLightManager;
class cMissionManager;
class cComboGarageManager;
class cInventoryManager;
class cBattleManager;
class cCombatManager;
class cAnimatedSetPiece;
class cNPCPartyManager;
class cSafeHouseManager;
class cThemeManager;
class cMiniGameManager;
class cPokerGameManager;
class cCasinoState;
class cPrestigePointsManager;
class cMissionTimerDisplay;
class cPropTracker;
class cOnlineAI;
class cEffectSpawner;
class cAVManager;
class cDialogueManager;
class cOnlineAI;
class cAttachmentManager;
class cEconomyAI;
class cZombieInfo;
class cZombieEventsManager;

// The mission actions' execution level: above 0 while an action is running.
extern int32_t gMissionActionExecutionLevel;
// The load log switch: while on, a starting level says what it still waits for.
extern uint8_t gLoadLog;

// The members, in the order the manager declares them. The NPC AI's 25 logic listeners and the asset
// manager's second listener are listed too, since the orders name them; the animated set piece, the
// casino state and the content gate are members but not listeners.
#define AI_MEMBERS(X)                                      \
    X(PLAYER_AI, "cPlayerAI")                              \
    X(NPC_AI, "cNPCAI")                                    \
    X(AV_MANAGER, "cAVManager")                            \
    X(EFFECT_SPAWNER, "cEffectSpawner")                    \
    X(ENVIRONMENT_MANAGER, "cEnvironmentManager")          \
    X(PLACEHOLDER_A, "cPlaceholderManager A")              \
    X(ATTACHMENT_MANAGER, "cAttachmentManager")            \
    X(CLOTHING_MANAGER, "cClothingManager")                \
    X(INVENTORY_MANAGER, "cInventoryManager")              \
    X(NPC_PARTY_MANAGER, "cNPCPartyManager")               \
    X(SAFE_HOUSE_MANAGER, "cSafeHouseManager")             \
    X(PLAYER_HEALTH_MANAGER, "cPlayerHealthManager")       \
    X(PLACEHOLDER_B, "cPlaceholderManager B")              \
    X(RECORD_TABLES, "cAIRecordTables")                    \
    X(TIME_MANAGER, "cTimeManager")                        \
    X(NPC_MANAGER, "cNPCManager")                          \
    X(COMBAT_MANAGER, "cCombatManager")                    \
    X(WEAPON_MANAGER, "cWeaponManager")                    \
    X(LEVEL, "cLevel")                                     \
    X(MISSION_MANAGER, "cMissionManager")                  \
    X(PRESTIGE_POINTS_MANAGER, "cPrestigePointsManager")   \
    X(MINIGAME_MANAGER, "cMiniGameManager")                \
    X(BATTLE_MANAGER, "cBattleManager")                    \
    X(ANIMATED_SET_PIECE, "cAnimatedSetPiece")             \
    X(BROADCAST_MANAGER, "cBroadcastManager")              \
    X(DIALOGUE_MANAGER, "cDialogueManager")                \
    X(PROP_TRACKER, "cPropTracker")                        \
    X(ARENA_KILL_COUNTER, "cArenaKillCounter")             \
    X(FOOD_AND_DRINK_MANAGER, "cFoodAndDrinkManager")      \
    X(POKER_GAME_MANAGER, "cPokerGameManager")             \
    X(CASINO_STATE, "cCasinoState")                        \
    X(ECONOMY_AI, "cEconomyAI")                            \
    X(PLAYER_CONDITION_MANAGER, "cPlayerConditionManager") \
    X(PATH_SCHEDULER, "cPathRequestScheduler")             \
    X(ONLINE_AI, "cOnlineAI")                              \
    X(ZOMBIE_EVENTS_MANAGER, "cZombieEventsManager")       \
    X(TUTORIAL_MANAGER, "cTutorialManager")                \
    X(MISSION_TIMER_DISPLAY, "cMissionTimerDisplay")       \
    X(COMBO_GARAGE_MANAGER, "cComboGarageManager")         \
    X(MORALE_MANAGER, "cMoraleManager")                    \
    X(TELEMETRY_MANAGER, "cTelemetryManager")              \
    X(CONTENT_GATE, "cContentGate")                        \
    X(BULK_ACTOR_AI_MANAGER, "cBulkActorAIManager")        \
    X(ONLINE_FEATS_MANAGER, "cOnlineFeatsManager")         \
    X(THEME_MANAGER, "cThemeManager")                      \
    X(ASSET_LISTENER, "cAssetManager listener")            \
    X(NPC_LOGIC, "cNPCAI logic")

#define AI_MEMBER_ENUM(id, name) AI_MEMBER_##id,
enum eAIMember : int32_t {
    AI_MEMBERS(AI_MEMBER_ENUM) AI_MEMBER_COUNT,
    // In an order, AI_MEMBER_NPC_LOGIC stands for all 25 logic listeners in the NPC AI's order.
};
#undef AI_MEMBER_ENUM

constexpr int32_t AI_NPC_LOGIC_LISTENERS = 25;
const char* GetAIMemberName(eAIMember member);

// The orders the manager runs its members in.
struct tAIOrder {
    const eAIMember* mMembers;
    int32_t mCount;
};
// 13 is delivered in two parts: the logic listeners only on the host or offline, between them.
enum class eAIOrder : int32_t {
    LISTENERS,
    UPDATE_FIRST,      // before the cinematic test
    UPDATE_EXCLUSIVE,  // during an exclusive cinematic
    UPDATE,
    RENDER,
    SERIALISE,
    SNAPSHOT,
    RESET,
    RESTART,
    NOTIFY_142,
    CORE_142,
    TOOK_OBJECT,
    TOOK_OBJECT_LAST,
    PROP_RELEASED,
    DESTRUCTION,
    COUNT,
};
tAIOrder GetAIOrder(eAIOrder order);

// Makes the members; tests hand in one that makes recording listeners. Create may answer null, which
// leaves the member out. Destroy is called for each member the destruction order deletes.
class cAIMemberFactory {
public:
    virtual ~cAIMemberFactory() = default;
    virtual cAIInterface* Create(eAIMember member, int32_t index, cScene* scene, cAIInterface* const* made) = 0;
    virtual void Destroy(eAIMember member, cAIInterface* object) = 0;
    // True when every member made is of its game class, so the manager may use it as such.
    virtual bool MakesGameClasses() const { return false; }
};
cAIMemberFactory& GetGameAIMemberFactory();

// One physics contact waiting for the main thread: both collidables and the payload copied from the
// physics listener's record.
constexpr int32_t AI_CONTACT_PAYLOAD_SIZE = 84;
struct tPhysicsContact {
    uint8_t mPayload[AI_CONTACT_PAYLOAD_SIZE] = {};
};
struct tDeferredContact {
    cPhysicsObject* mFirst = nullptr;
    cPhysicsObject* mSecond = nullptr;
    tPhysicsContact mContact;
};

struct cRayCastHit;

class cAIManager : public cAIInterface {
public:
    static constexpr int32_t CONTACT_QUEUE_CAPACITY = 1000;
    // The progress header whole: the clock's record (25 bytes) and six words. It lives in memory only; no
    // save carries it.
    static constexpr int32_t PROGRESS_SNAPSHOT_SIZE = 25 + 6 * 4;
    static constexpr int32_t MAX_LIVE_DEBRIS = 75;
    static constexpr int32_t MAX_DEBRIS_BURSTS = 8;
    static constexpr float DEBRIS_BURST_SECONDS = 5.0f;
    static constexpr int32_t MIN_FREE_PROP_SLOTS = 10;
    static constexpr uint32_t SECTION_1 = 0x100000u;
    static constexpr uint32_t SECTION_2 = 0x200000u;
    // Marks the save order run for a game-mode record (save files and the level-transition
    // snapshot), as opposed to the full-state pass a joining peer reads.
    static constexpr uint32_t GAME_MODE_RECORD = 0x1000000u;
    // Dropped contacts are logged at most once in this many seconds of the scene clock.
    static constexpr float CONTACT_DROP_LOG_SECONDS = 5.0f;

    explicit cAIManager(cScene* scene, cAIMemberFactory& factory = GetGameAIMemberFactory());
    ~cAIManager() override;

    // The delivery of each slot raised on the manager: fan-outs walk the list, the rest below.
#define AI_MANAGER_OVERRIDE_FanOut(slot, name, ...) void name(AI_PARAMETERS(__VA_ARGS__)) override;
#define AI_MANAGER_OVERRIDE_FanOutWithSteps AI_MANAGER_OVERRIDE_FanOut
#define AI_MANAGER_OVERRIDE_GuardThrottled AI_MANAGER_OVERRIDE_FanOut
#define AI_MANAGER_OVERRIDE_Throttled AI_MANAGER_OVERRIDE_FanOut
#define AI_MANAGER_OVERRIDE_FixedOrder AI_MANAGER_OVERRIDE_FanOut
#define AI_MANAGER_OVERRIDE_Queued AI_MANAGER_OVERRIDE_FanOut
#define AI_MANAGER_OVERRIDE_MinigameManagerOnly AI_MANAGER_OVERRIDE_FanOut
#define AI_MANAGER_OVERRIDE_FixedOrderUpdate AI_MANAGER_OVERRIDE_FanOut
#define AI_MANAGER_OVERRIDE_FixedOrderRender AI_MANAGER_OVERRIDE_FanOut
#define AI_MANAGER_OVERRIDE_StopsAtFirstFalse(slot, name, ...) bool name(AI_PARAMETERS(__VA_ARGS__)) override;
#define AI_MANAGER_OVERRIDE_SectionedSave AI_MANAGER_OVERRIDE_StopsAtFirstFalse
#define AI_MANAGER_OVERRIDE_JoinData AI_MANAGER_OVERRIDE_StopsAtFirstFalse
#define AI_MANAGER_OVERRIDE_OwnDestructor(slot, name, ...)
#define AI_MANAGER_OVERRIDE_PropReleased(slot, name, ...)
#define AI_MANAGER_OVERRIDE_NotForwarded(slot, name, ...)
#define AI_MANAGER_OVERRIDE(slot, name, def, delivery, ...) \
    AI_MANAGER_OVERRIDE_##delivery(slot, name __VA_OPT__(, ) __VA_ARGS__)
    AI_INTERFACE_SLOTS(AI_MANAGER_OVERRIDE)
#undef AI_MANAGER_OVERRIDE

    // The manager's own operations after the interface's, in their order.
    virtual void PrePhysicsUpdate(float dt);
    virtual void PostPhysicsUpdate(float dt);
    virtual void UpdatePathScheduler(float dt);
    virtual void RenderEnvironment(int32_t viewKind);
    virtual void UpdateEffects(float dt);
    virtual bool SerialiseSnapshot(cSerializeStream* stream, uint32_t* position, uint32_t flags);
    // The save order through a game-mode record's stream (counting, writing or reading), with the
    // record's mode word and GAME_MODE_RECORD.
    bool SerialiseGameModeRecord(cGuardedStream& stream, uint32_t mode);
    // A save's read of the record, checked whole before any of it is applied: it is read once without
    // the apply flag (the members that make or change things only with it just check), the members'
    // state written before that read is put back, and the record's bytes are held. CommitGameModeRecord
    // then applies them (true) or drops them (false). False, logged, when the check fails.
    bool StageGameModeRecord(cGuardedStream& stream, uint32_t mode);
    void CommitGameModeRecord(bool apply);
    // The members' apply flag of a read's mode word.
    static constexpr uint32_t SERIALISE_APPLY = 0x40000u;
    virtual void NotifyPropReleased(cGameActor* actor, cProp* prop, tAIWord ignored);
    virtual void ForwardLevelOperation223(tAIWord a, tAIWord b);
    virtual void ForwardLevelOperation224(tAIWord a, tAIWord b);
    virtual void RestartMiniGameReset();
    virtual void NotifyCoreManagers142();

    // The scene's debug display: slot 4 on every listener with the text cursor and line step.
    void WriteDebugText(int32_t viewKind);
    // Hands a received broadcast event on to the broadcast manager, unchanged.
    void ForwardBroadcastEvent(const tBroadcastMessage& envelope, cBroadcastEvent* event);
    // The level's shutdown before a level change (notification 143, the streaming hold), and the end
    // of the level (notification 141: lists and progress snapshot cleared).
    void ShutdownLevelManagers();
    void NotifyEndOfLevel() { OnProfileReset(); }
    // A despawned NPC: notification 116 (NPC removed) to every listener.
    void ForgetActor(cGameActor* actor) { OnNotify116(actor); }
    // An object removed from the scene: notification 183 to every listener.
    void OnObjectRemoved(void* object) { OnNotify183(object); }

    // A listener owned elsewhere that ends before this manager leaves the list and its member slot.
    void ReleaseListener(cAIInterface* listener);

    // The watch-close request: every listener hears 210, the watch mode's end, directly and without the
    // throttle, so a request right after the watch opened is not lost (the AV manager answers with AV 15).
    void NotifyWatchClose(cGameActor* actor);
    // The watch committed to the map in a network game: the map does not pause play there, so the
    // player's watch mode ends through the listeners as the watch closes to the map.
    void NotifyMapCommit(cGameActor* actor);
    // The local player asked for the pause menu: notification 205, which the AV manager turns into
    // the pause request the in-game overlay negotiates.
    void NotifyOpenPauseMenu(cGameActor* actor) { OnNotify205(reinterpret_cast<tAIWord>(actor)); }

    // Called from the physics threads: false when the contact was not queued (a repeat or a full ring).
    bool QueueContact(cPhysicsObject* first, cPhysicsObject* second, const tPhysicsContact& contact);
    int32_t GetQueuedContactCount() const;
    // Every queued contact naming the object leaves the queue: the object is going, and the drain
    // must not reach it. Every physics object the factories take back comes here.
    void ForgetContacts(const cPhysicsObject* object);
    uint32_t GetDroppedContactCount() const { return mDroppedContacts.load(std::memory_order_relaxed); }

    bool CanCreateDebris();
    // The zombie density test for spawning two props: false unless both props and their definitions
    // exist, each definition has a zombie-clearance radius and debris can be made; then true when the
    // updating zombies nearer to the first prop than its radius, and among the others those nearer to
    // the second than its radius, are at most 30.
    static constexpr int32_t MAX_ZOMBIES_NEAR_SPAWNED_PROPS = 30;
    bool CanSpawnPropForZombies(const cDynamicProp* first, const cDynamicProp* second);
    static int32_t CountUpdatingZombiesNear(const cZombieManager& zombies, const COORD3& first, float firstRadius,
                                           const COORD3& second, float secondRadius);
    // A prop that an actor keeps grabbing takes 5 damage at most once per 2 seconds of scene time (the
    // prop keeps the stamp), and is told to break (portable command 1) once its health is gone.
    static constexpr float TIMED_PROP_DAMAGE = 5.0f;
    static constexpr float TIMED_PROP_DAMAGE_SECONDS = 2.0f;
    void DamagePropTimed(cDynamicProp* prop);
    float GetGameClockSeconds() const;
    bool IsWeaponAimActive() const;
    void SetWeaponAimActive(bool active);
    // The weapon prompt raised (true) or lowered (false, which also cancels the aim); the weapon
    // manager keeps whether it is up. The prompt's display hears of it with the player interface.
    virtual void OnWeaponPromptChanged(bool raised);
    bool IsWeaponPromptUp() const;
    bool WeaponsAcceptPlayer(const cGameActor* player) const;
    // Asked by the controller synchroniser when the local player picks up another controller, with the
    // device index the input system answers for it.
    void OnLocalControllerChanged(int32_t controller, int32_t deviceIndex);
    bool IsLocalControllerWithoutDevice() const { return mLocalControllerWithoutDevice; }

    void RefreshProgressSnapshot();
    bool WriteProgressHeader(cSerializeStream* stream, uint32_t* position, uint32_t flags);
    // Clears the buffer and copies at most the 48 bytes of the snapshot into it.
    void CopyProgressSnapshot(uint8_t* buffer, int32_t length) const;
    const uint8_t* GetProgressSnapshot() const { return mProgressSnapshot; }
    int32_t GetProgressCounter() const { return mProgressCounter; }

    void CheckMemory();
    bool IsWaitingForSubsystems();
    void AdvanceFrame(float dt);

    cAIInterface* GetMember(eAIMember member) const {
        return member >= 0 && member < AI_MEMBER_COUNT ? mMembers[member] : nullptr;
    }
    // A scene made before the clothing manager existed lists it once it is made: the manager takes the
    // scene and the scene's players take their slots. False when either already has the other kind.
    bool AdoptClothingManager(cClothingManager* clothing);
    cAIInterface* GetLogicListener(int32_t index) const {
        return index >= 0 && index < AI_NPC_LOGIC_LISTENERS ? mLogicListeners[index] : nullptr;
    }
    cAIInterface* GetListeners() const { return mListeners; }
    cScene* GetScene() const { return mScene; }

    // Null unless the members are of their game classes.
    cTelemetryManager* GetTelemetryManager() const;
    // The zombie events manager, with its attraction list and swarm manager.
    cZombieEventsManager* GetZombieEventsManager() const;
    cTimeManager* GetTimeManager() const;
    cPathRequestScheduler* GetPathScheduler() const;
    cEnvironmentManager* GetEnvironmentManager() const;
    cMissionManager* GetMissionManager() const;
    cComboGarageManager* GetComboGarageManager() const;
    cInventoryManager* GetInventoryManager() const;
    cSafeHouseManager* GetSafeHouseManager() const;
    cLevel* GetLevel() const;
    cBattleManager* GetBattleManager() const;
    cCombatManager* GetCombatManager() const;
    cAnimatedSetPiece* GetAnimatedSetPiece() const;
    cNPCPartyManager* GetNPCPartyManager() const;
    cThemeManager* GetThemeManager() const;
    cMiniGameManager* GetMiniGameManager() const;
    cPokerGameManager* GetPokerGameManager() const;
    cCasinoState* GetCasinoState() const;
    cPropTracker* GetPropTracker() const;
    cPrestigePointsManager* GetPrestigePointsManager() const;
    cMissionTimerDisplay* GetMissionTimerDisplay() const;
    // The radar's blips: the players' entries follow the scene's players each update.
    cHudBlipList& GetHudBlipList() { return mHudBlipList; }
    cOnlineAI* GetOnlineAI() const;
    // The actors whose character registration finished visibly, kept in step with the session.
    cOnlineAISync& GetOnlineAISync() { return mOnlineAISync; }
    cAttachmentManager* GetAttachmentManager() const;
    cEconomyAI* GetEconomyAI() const;
    // The roll a starting minigame draws (0..100), the same on every machine.
    int32_t GetMinigameRoll() const { return mMinigameRoll; }
    void SetMinigameRoll(int32_t roll) { mMinigameRoll = roll; }
    // Made with the members; null only once destruction has passed it.
    cBroadcastManager* GetBroadcastManager() const { return mBroadcastManager; }
    // The randomizer seeds the managers share: from random streams 0, 4 and 1 at construction, then
    // as the host's SyncRandomSeeds says.
    uint32_t GetAIRandomizerSeed() const { return mAIRandomizerSeed; }
    uint32_t GetZombieRandomizerSeed() const { return mZombieRandomizerSeed; }
    uint32_t GetRenderRandomizerSeed() const { return mRenderRandomizerSeed; }
    void SetRandomizerSeeds(uint32_t ai, uint32_t zombie, uint32_t render);
    cBulkActorAIManager& GetBulkActorAIManager() { return mBulkActorAIManager; }

    // ---- Decal rays ----
    // A decal ray of that kind (a decal type) from start to end hit the collidable: notification 107,
    // 108, 109 or 110 by what it belongs to, and the two answers the decal code reads as consume and
    // mark.
    void ClassifyRayHit(const COORD3& start, const COORD3& end, const cRayCastHit& hit, int32_t kind, bool* passes,
                        bool* marks);

    // ---- Effects: the effect spawner's services ----
    cEffectSpawner* GetEffectSpawner() const;
    cAVManager* GetAVManager() const;
    // 0 for an id above 370, else the handle (-1 when the effect could not start).
    int32_t SpawnEffect(int32_t effectId, const void* owner, int32_t soundEvent, float x, float y, float z,
                        int32_t spawnWord, int32_t propInstanceId);
    // 0 for id 0 or above 370, -1 when the spawn fails; the instance takes the matrix's position and axes.
    int32_t SpawnEffectWithAxes(int32_t effectId, const void* owner, int32_t soundEvent, int32_t spawnWord,
                                int32_t propInstanceId, const MATRIX44& axes);
    int32_t SpawnEffectOnZombie(int32_t effectId, uint32_t owner, cZombieInfo* zombie, int32_t attachIndex,
                                const COORD3& offset, bool follow, int32_t propInstanceId);
    int32_t SpawnEffectOnProp(int32_t effectId, uint32_t owner, cProp* prop, int32_t attachPoint, int32_t attachMode,
                              const tHitInfo* hit);
    // An effect by its particle name for the object, on no prop: the handle, -1 when it cannot start.
    int32_t SpawnNamedEffect(const char* name, const void* object, const COORD3& position, int32_t spawnWord);
    void SetEffectPosition(int32_t handle, const COORD3& position);
    // Virtual so that tests can record what props ask of the running effects.
    virtual void SetEffectTransform(int32_t handle, const COORD3& position, const MATRIX44& axes);
    // The same from an orientation (a prop's effect slots keep theirs as one).
    virtual void SetEffectTransform(int32_t handle, const QUAT& orientation, const COORD3& position);
    virtual void StopEffect(int32_t handle);
    virtual void SetEffectParam(int32_t handle, float value);
    // The effect id whose particle name is the name (at most 40 characters compared); 0 for none.
    virtual int32_t FindEffectId(const char* name);

    // ---- Lights the battles ask for ----
    // A point light of a light kind (an effect id, 1 to 370) at the place, in the level's light manager:
    // its id, or -1 for a kind outside the table, a place that is no number or a level without lights.
    // A point light has no direction: the rotation is taken and not kept.
    virtual int32_t RequestLight(int32_t kind, const COORD3& position, const QUAT& rotation);
    // An id that is not a light of the level's changes nothing.
    virtual void RemoveLight(int32_t id);
    // The lights go to this manager instead of the level's (a scene whose level streams no world); null
    // gives them back to the level.
    void SetLightManager(cProtoLightManager* lights) { mLightManager = lights; }

    // The line being spoken: five words and its kind (4: none).
    struct tCurrentSpeech {
        int32_t mWords[5] = {};
        int32_t mKind = 4;
    };
    tCurrentSpeech& GetCurrentSpeech() { return mCurrentSpeech; }
    cDialogueManager* GetDialogueManager() const;

    // ---- Per-frame actor rules, run by PrePhysicsUpdate ----
    // The contacts of a zombie's body come from the physics integration; none until it hands them in.
    using tZombieContactSource = int32_t (*)(const cZombieInfo* zombie, tZombieContact* out, int32_t capacity);
    void SetZombieContactSource(tZombieContactSource source) { mZombieContacts = source; }
    void ApplyZombieContactRule();
    void ApplyZombiePushAsideRule();
    void ApplySurvivorSeparationRule();

    // ---- Hit processing ----
    // Completes the record, decides the reaction and the damage, lets the battle or minigame see it,
    // knocks the victim back or redirects a rider, hands it to the victim's status and sends the events
    // that apply it on every machine: 1 when an event went out, 0 when none did or the hit is ignored.
    int32_t ProcessHit(tHitInfo& hit);
    bool DecideReaction(tHitInfo& hit);
    float ComputeDamage(tHitInfo& hit);
    bool IsHitIgnored(const tHitInfo& hit);
    float ComputeBlobDamage(tHitInfo& hit);
    float ComputeActorAttackDamage(tHitInfo& hit);
    float ComputeZombieAttackDamage(tHitInfo& hit);
    float ComputeProjectileDamage(tHitInfo& hit);
    bool IsHitBlocked(const tHitInfo& hit);
    void DecideKnockback(tHitInfo& hit);
    void RedirectRiderHit(tHitInfo& hit);
    float ClampPlayerDamage(cGameActor* victim, float damage);
    int32_t SendHitEvents(tHitInfo& hit);
    // ---- Attack windows and grapple requests of the animation events ----
    // The attack operations of an attack window: begin at its first frame, update each frame (the
    // rerodipath form for local rerodipath NPCs, the remote forms for actors another machine drives),
    // end at its last, and the zombie's update. Each is raised as its AI event, so every listener hears
    // it in list order: 92 on begin, 48 each frame (69 from the rerodipath form), 93 on end, 58 for a
    // zombie's own attack. The remote forms are the combat manager's reduced sweeps.
    virtual void BeginAttack(cGameActor* actor, const tAttackInfo& attack) {
        OnNotify92(actor, reinterpret_cast<tAIWord>(&attack));
    }
    virtual void UpdateAttack(cGameActor* actor, const tAttackInfo& attack) { OnNotify48(actor, &attack); }
    virtual void UpdateRerodipathAttack(cGameActor* actor, const tAttackInfo& attack) { OnNotify69(actor, &attack); }
    virtual void EndAttack(cGameActor* actor, const tAttackInfo& attack) {
        OnNotify93(reinterpret_cast<tAIWord>(actor), reinterpret_cast<tAIWord>(&attack));
    }
    virtual void UpdateZombieAttack(cZombieInfo* zombie, const tAttackInfo& attack) {
        OnNotify58(reinterpret_cast<tAIWord>(zombie), reinterpret_cast<tAIWord>(&attack));
    }
    virtual void UpdateRemoteWeaponAttack(cGameActor* actor, const tAttackInfo& attack);
    virtual void UpdateRemoteMeleeAttack(cGameActor* actor, const tAttackInfo& attack);
    // A grappling zombie takes the actor as its victim, or takes it to the ground; an offer of an
    // object for use is withdrawn with two nulls. The zombie grapple (zombies) answers the first two
    // and the player interface the third; nothing happens until they are built.
    virtual void OnAttachVictimToZombie(cGameActor* actor, cZombieInfo* zombie, bool grappleSide) {
        (void)actor, (void)zombie, (void)grappleSide;
    }
    virtual void OnTakePlayerToGround(cGameActor* actor, cZombieInfo* zombie) { (void)actor, (void)zombie; }
    // What an NPC is told of: a record of a kind with the NPC and two values. The NPC AI (NPC AI and
    // path finding) answers it; nothing happens until it is built.
    struct tNPCNotification {
        int32_t mKind = 0;
        cGameActor* mNPC = nullptr;
        float mValues[2] = {};
    };
    virtual void OnNPCNotification(const tNPCNotification& notification) { (void)notification; }
    virtual void OnUseTargetOffered(cGameActor* actor, cSceneObject* object, cSceneObject* linked) {
        (void)actor, (void)object, (void)linked;
    }
    // An animation picked up or put down the actor's phone (value 1 and 0): the radio is taken out,
    // and the call it played has finished.
    virtual void OnPhonePickedUp(int32_t value, cGameActor* actor);
    virtual void OnPhonePutDown(int32_t value, cGameActor* actor);
    // The player's phone: a call answered or hung up (player 1, the actor), and the user asking to
    // bring the phone up: the radio takes the ringing call, is put away, or is picked up to listen.
    virtual void OnAnswerPhone(int32_t player, cGameActor* actor);
    virtual void OnHangUpPhone(int32_t player, cGameActor* actor);
    virtual void OnUserWantsToBringUpThePhone(cGameActor* actor);
    // The looter minigame's notice of how the player came out of it (1 won, 0 not). The looter minigame
    // (minigames and casino games) answers it; nothing happens until it is built.
    virtual void OnLooterNotice(cGameActor* actor, int32_t value) { (void)actor, (void)value; }
    // ---- What the camera, character-state and zombie-attack events tell ----
    // An actor looks at a poster, or stops: the notification every manager hears for it (the AV
    // manager puts the director on the poster camera).
    virtual void OnLookAtPoster(cGameActor* actor, bool on) { OnRopeAttach(reinterpret_cast<tAIWord>(actor), on); }
    // The skills gained (player character), vehicle entry and exit (special props and vehicles), a prop
    // lost while vomiting (the inventory and the prop's own object), slams, breakable props and zombies
    // smashed into the world (combat and weapons) answer these; nothing happens until they are built.
    virtual void OnSkillGained1(cGameActor* actor) { (void)actor; }
    virtual void OnSkillGained2(cGameActor* actor) { (void)actor; }
    virtual void OnSkillGained3(cGameActor* actor) { (void)actor; }
    virtual void OnVehicleEntered(cGameActor* actor, cVehicle* vehicle) { (void)actor, (void)vehicle; }
    virtual void OnVehicleLeft(cGameActor* actor, cVehicle* vehicle) { (void)actor, (void)vehicle; }
    virtual void OnPropLostWhileVomiting(cGameActor* actor, cDynamicProp* prop, int32_t value) {
        (void)actor, (void)prop, (void)value;
    }
    virtual void OnGroundSlammed(cGameActor* actor, int32_t attackType, const COORD3& point) {
        (void)actor, (void)attackType, (void)point;
    }
    virtual void OnBreakablePropHit(cGameActor* actor, cDynamicProp* prop, cPhysicsObject* hitObject,
                                    const COORD3& direction, const COORD3& point, int32_t hitId) {
        (void)actor, (void)prop, (void)hitObject, (void)direction, (void)point, (void)hitId;
    }
    virtual void OnZombieSmashedIntoWorld(cGameActor* holder, cZombieInfo* zombie, int32_t attackType,
                                          const COORD3& point, float scale) {
        (void)holder, (void)zombie, (void)attackType, (void)point, (void)scale;
    }

    // The services are the manager's own neutral ones unless a caller hands in others (null restores).
    cHitServices& GetHitServices();
    void SetHitServices(cHitServices* services) { mHitServices = services ? services : &mOwnHitServices; }
    // What the broadcast handlers ask of the parts they act on; the same pattern as the hit services.
    cHandlerServices& GetHandlerServices() {
        mHandlerServices->mScene = mScene;
        return *mHandlerServices;
    }
    void SetHandlerServices(cHandlerServices* services) {
        mHandlerServices = services ? services : &mOwnHandlerServices;
    }

private:
    cOnlineAISync mOnlineAISync;
    cHudBlipList mHudBlipList;
    bool CoolDownReaction(tHitInfo& hit);

    template <typename T>
    T* GameMember(eAIMember member) const {
        return mGameClasses ? static_cast<T*>(mMembers[member]) : nullptr;
    }
    template <typename F>
    void ForEachInOrder(eAIOrder order, F&& call) const;
    [[noreturn]] static void FailToCreate(const char* what);
    static void ForgetReleasedObject(cPhysicsObject* object, void* manager);
    void AppendListener(cAIInterface* listener);
    void UnlinkListener(cAIInterface* listener);
    void DrainContacts();
    bool Throttle(cGameActor* actor, int32_t stamp);
    float SceneClock() const;
    bool SerialiseSection1(cSerializeStream* stream, uint32_t* position, uint32_t flags);
    bool SerialiseSection2(cSerializeStream* stream, uint32_t* position, uint32_t flags);
    bool SerialiseSectionsAt(cSerializeStream* stream, uint32_t* position, uint32_t flags, bool counting);

    cScene* mScene;
    cAIMemberFactory& mFactory;
    bool mGameClasses;
    // The member the game's factory makes; another factory's members get one the manager owns.
    cBroadcastManager* mBroadcastManager = nullptr;
    cBroadcastManager* mOwnBroadcastManager = nullptr;
    cBulkActorAIManager mBulkActorAIManager;
    cAIInterface* mMembers[AI_MEMBER_COUNT] = {};
    cAIInterface* mLogicListeners[AI_NPC_LOGIC_LISTENERS] = {};
    cAIInterface* mListeners = nullptr;
    int32_t mOwningThread = -1;

    // The deferred contact ring: the physics threads push under the lock; the main thread alone moves
    // the read index, taking each record under the lock, since a release may close the ring up meanwhile.
    tDeferredContact* mContacts = nullptr;
    std::atomic<int32_t> mContactWrite{0};
    std::atomic<int32_t> mContactRead{0};
    std::atomic<uint32_t> mDroppedContacts{0};
    uint32_t mDroppedContactsLogged = 0;
    float mLastDropLogTime = -1.0e9f;
    cMutex mContactLock{"cAIManager::mContactLock"};

    // The game-mode record a save's read holds until its section is whole.
    uint8_t* mStagedRecord = nullptr;
    uint32_t mStagedRecordSize = 0;
    uint32_t mStagedRecordMode = 0;
    bool mHasStagedRecord = false;

    uint8_t mProgressSnapshot[PROGRESS_SNAPSHOT_SIZE] = {};
    int32_t mProgressCounter = 0;
    uint32_t mAIRandomizerSeed = 0;
    uint32_t mZombieRandomizerSeed = 0;
    uint32_t mRenderRandomizerSeed = 0;
    int32_t mMinigameRoll = 0;
    cProtoLightManager* mLightManager = nullptr;
    bool mLocalControllerWithoutDevice = false;
    tZombieContactSource mZombieContacts = nullptr;
    tCurrentSpeech mCurrentSpeech;
    cHitServices mOwnHitServices;
    cHitServices* mHitServices = &mOwnHitServices;
    cHandlerServices mOwnHandlerServices;
    cHandlerServices* mHandlerServices = &mOwnHandlerServices;
};

// Cuts a downloaded gameplay metadata text at a carriage return in its second-to-last character and
// gives a NUL-terminated copy; false for a text shorter than 2 bytes or an output too small.
bool PrepareGameplayMetadataText(const char* data, uint32_t length, char* out, uint32_t outSize);

// The file a downloaded package names its gameplay list in; the manager registers it at construction.
constexpr const char* GAMEPLAY_METADATA_FILE = "gameplay-metadata.txt";
// The registered load callback: for each package that holds the metadata file, its one line names
// the package's gameplay list, which is read as its content manifest (ReadContentManifest).
void LoadGameplayMetadata();
