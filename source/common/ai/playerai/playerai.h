// The player AI: the gameplay manager that turns the four player actors' input into actor commands.
// It owns the sixteen player logics and one command record per player index. Each frame it asks a
// player's logics in their fixed order, stamps the winner's id on the command and hands the command
// to the actor's goal block; a player driven from another machine runs no logic and is driven from
// its replicated state. Around that come the local player's watch toggle and prop, the held-item
// step, the elk-horn stow and the debug displays.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"
#include "source/common/ai/npcai/npclogic.h"
#include "source/common/ai/placeholdermanager.h"
#include "source/common/ai/playerai/playeractions.h"
#include "source/common/ai/playerai/playeraionfootlogic.h"
#include "source/common/ai/playerai/playeraivehiclelogic.h"
#include "source/common/ai/playerai/playerlogics.h"

class cDynamicProp;
class cGameActor;
class cPlayerActor;
class cPushable;
class cVehicle;
struct tCollisionReport;
class cPlayerAIOnFootLogic;
class cPlayerAIStandInLogic;
class cAIManager;
class cBroadcastEvent;
class cInventoryManager;

// The automated-player switch: set and cleared by the automated test interpreter and by the mission
// action that sets the hero's state. Read every frame.
extern bool gAutomatedPlayerEnabled;

// The watch prop's place for an actor: 0.457206 ahead of and 1.0 above the feet in the actor's frame,
// facing the actor's heading plus pi. Whether the prop at its position moves there (force, or more
// than 0.01 away), with the target and heading.
struct tWatchPropPlacement {
    static constexpr float AHEAD = 0.457206f;
    static constexpr float UP = 1.0f;
    static constexpr float MOVE_DISTANCE = 0.01f;
    COORD3 mPosition{0.0f, 0.0f, 0.0f};
    float mHeading = 0.0f;
    bool mMoves = false;
};
tWatchPropPlacement PlaceWatchPropFor(const COORD3& feet, float heading, const COORD3& propPosition, bool force);

// The ground materials the position trace names (0 to 32) and the alias a material shows; an index
// above 32 shows no material and the alias "Cement".
constexpr int32_t NUM_GROUND_MATERIALS = 33;
extern const char* const gGroundMaterialNames[NUM_GROUND_MATERIALS];
const char* GroundMaterialName(int32_t index);
const char* GroundMaterialAlias(int32_t index);

class cPlayerAI : public cPlaceholderManager {
public:
    static constexpr int32_t NUM_PLAYERS = 4;
    static constexpr int32_t NO_ANIM_STATE = 891;
    static constexpr int32_t NO_MINIGAME = 11;
    static constexpr int32_t GAME_SHOW_MINIGAME_KIND = 3;
    static constexpr int32_t PROMPT_TEXT_LENGTH = 128;
    static constexpr uint32_t STOWED_BIT = 0x100000;
    static constexpr float ZOMBIE_SPHERE_RANGE = 40.0f;
    static constexpr float TRACE_LINE_STEP = 0.015f;
    static constexpr const char* TRACE_POSITION = "LOCAL PLAYER POS: %.1f, %.1f, %.1f (Rot: %.1f)";
    static constexpr const char* TRACE_GROUND = "Ground Material: %s (alias=%s)";
    static constexpr const char* HOST_STATUS_TITLE = "Online Host Status:";

    // The local player's interaction prompt, rebuilt by the prompt step every frame.
    struct tPrompt {
        char mText[PROMPT_TEXT_LENGTH] = {};
        float mScale = 1.0f;
        int32_t mFlag = 0;
        uint8_t mByteA = 0;
        uint8_t mByteB = 0;
    };

    explicit cPlayerAI(cScene* scene);
    // The AI manager's player AI; null while its members are not the game's classes.
    static cPlayerAI* Of(cAIManager& ai);
    ~cPlayerAI() override;
    cPlayerAI(const cPlayerAI&) = delete;
    cPlayerAI& operator=(const cPlayerAI&) = delete;

    void Init() override;
    void Update(float dt) override;
    void Render(int32_t viewKind) override;
    void DebugText(int32_t viewKind, tDebugTextCursor* cursor, float lineHeight) override;
    void OnLevelReady() override;
    // The target finder's announcement: the prop becomes the actor's use target and the usable object
    // its target object.
    void OnInteractionTargetChanged(cGameActor* actor, tAIWord prop, tAIWord object) override;
    // 47: an object goes away: the automated player forgets every reference to it.
    void OnNotify47(cProp* prop) override;
    // The operation the player AI adds after the base's 221: the two actors are paired.
    virtual void OnActorsPaired(cGameActor* actor, cGameActor* partner);

    // ---- Event handling (playeraievents.cpp) ----
    // The notifications the player AI reacts to, under the names of the slot table. Those raised with
    // plain words read their objects first.
    void OnActorCarryStart(cGameActor* carrier, cGameActor* carried) override;
    void OnActorCarryEnd(cGameActor* carrier, cGameActor* carried) override;
    // A mobile prop attached to the actor: kept on its status info. (Handing the prop's transform on to
    // the actor waits for the actors' transform operation.)
    void OnMobilePropAttached(cGameActor* actor, cProp* prop) override;
    void OnMobilePropDetached(cGameActor* actor, cProp* prop) override;
    void OnPlayerHurt(cZombieInfo* zombie, cGameActor* victim, int32_t value, float damage) override;
    void OnPlayerKnockedA(tAIWord attacker, tAIWord victim, tAIWord weapon, tAIWord value, tAIWord damage,
                          tAIWord hit) override;
    void OnPlayerKnockedB(cGameActor* attacker, cGameActor* victim, cProp* weapon, int32_t value, float damage) override;
    // A player went down: a remote one interrupts the local player's watch mode.
    void OnActorKilled(cGameActor* killer, cProp* prop, cGameActor* actor) override;
    // The raisers hand a record whose first word is the grabbed actor.
    void OnPlayerGrabbedByZombie(tAIWord record) override;
    // A melee hit landed (the hit record is the zombie's taking-damage event): melee wear, then a weapon
    // that still holds together acts on the struck zombie with its own hit and the held weapon's impale.
    void OnMeleeHit(cGameActor* attacker, cZombieInfo* zombie, cProp* prop, int32_t kind, float strength,
                    tAIWord hit) override;
    void OnWeaponHitObjectA(tAIWord attacker, tAIWord victim, tAIWord weapon, tAIWord value, tAIWord damage,
                            tAIWord hit) override;
    void OnPlayerKnockedC(tAIWord attacker, tAIWord victim, tAIWord weapon, tAIWord value, tAIWord damage,
                          tAIWord hit) override;
    void OnWeaponHitObjectB(cGameActor* attacker, cGameActor* victim, cProp* weapon, int32_t value, float damage,
                            const COORD3* hit) override;
    void OnPhoneInterruptA(cGameActor* actor, cZombieInfo* second, int32_t third) override;
    void OnPhoneInterruptB(cGameActor* actor, tAIWord second) override;
    void OnActorsUnpairedA(cGameActor* actor, cGameActor* partner) override;
    void OnActorsUnpairedB(cGameActor* actor, cGameActor* partner) override;
    // The one value of the notification: 0 is the resume (and the aim switched off), anything else the
    // pause.
    void OnPauseChanged(int32_t flag) override;
    // The players are reset (the table's name for it is the game's reset at the end of a transition).
    void OnLevelTransitionFinishing() override { OnPlayersReset(); }
    void OnLevelRestart() override;
    void OnPropHitProp(tAIWord prop, tAIWord other, tAIWord contact, tAIWord flag) override;
    void OnVehiclePropHit(tAIWord vehicle, tAIWord other, tAIWord contact, tAIWord flag) override;
    // Two vehicles collided: the first one's riders may be knocked off as by a hit on something static.
    void OnPropHitStatic(cVehicle* vehicle, cVehicle* other, const tPhysicsContact* contact) override;
    void OnPropHitWorld(tAIWord prop, tAIWord other, tAIWord contact, tAIWord flag) override;
    void OnPropHitActor(tAIWord prop, tAIWord other, tAIWord contact) override;
    // The phone call starts and ends (the table names them by the cinematics that raise them too).
    void OnCinematicStarting(tAIWord flag, tAIWord actor) override;
    void OnCinematicStartingAlt(bool flag, cGameActor* actor) override;
    void OnCinematicStart(const cCinematicsItem* cinematic) override;
    void OnCinematicEnd(const cCinematicsItem* cinematic) override;
    // A combination is started at a combo station: the actor uses that station.
    void OnComboStationUsed(cGameActor* actor, cProp* station) override;
    void OnActorUsesObject(cGameActor* actor, tAIWord object, tAIWord third) override;
    void OnRopeAttach(tAIWord actor, bool flag) override;
    void OnPokerSeatTaken(cGameActor* actor, cProp* table, int32_t variant) override;
    void OnPokerTableLeft(cGameActor* actor, cProp* table) override;
    // An object reports an incoming call: its caller's call starts.
    void OnIncomingCall(cGameActor* object) override;
    void OnWatchModeEnter(cGameActor* actor) override;
    void OnCinematicInterrupt(cGameActor* actor) override;

    // Whether an event may make the actor drop what it holds.
    bool IsDroppableHeldItem(cGameActor* actor) const;
    // A local pusher lets go of its pushable instead of dropping anything; true when it sent.
    bool SendPushableAttachEvent(cGameActor* actor);
    // The held weapon breaks: the sound, the grapple let go, the break animation, and at no health
    // left the expiry sound.
    void HandleWeaponBreak(cGameActor* actor, cDynamicProp* prop);
    // A prop the actor held ran out: the break for an actor with an interface slot whose prop may
    // break.
    void HandlePropExpired(cGameActor* actor, cDynamicProp* prop);

    // Prop impacts and pushable collisions.
    void TryKnockPropPassengers(cDynamicProp* prop, const tCollisionReport* contact, bool suppress);
    // Whether a hit on a pushable goes on to its impact: false for a slow hit of an idle object.
    bool PassesPushableHitFilter(const cDynamicProp* other, bool withDrivenVehicle) const;
    void HandlePushableHit(cPushable* pushable, cDynamicProp* other, const tCollisionReport* contact);
    void HandlePropImpact(cPushable* pushable, const tCollisionReport* contact, bool force);
    // A pushable's collision the broadcast layer hands over (the pushable, the other's pushable, the
    // contact and the other pusher's animation state).
    void OnPushableCollision(cPushable* pushable, cPushable* other, const tCollisionReport* contact, int32_t animState);

    // Phone calls, watch mode and cinematics.
    void OnPhoneCallStart(bool flag, cGameActor* actor);
    void OnPhoneCallEnd(cGameActor* actor);
    void OnWatchModeLeave(cGameActor* actor);
    // The rope follow.
    void FollowRopeTarget(cGameActor* actor);

    // ---- Ridden vehicles across a save (playerairide.cpp) ----
    // Players 0 and 1, each: position, heading, component value, then the ride's name hash, texture,
    // value, 256-byte state block, holder and seat. A failed read applies nothing of that player.
    bool Serialise(cSerializeStream* stream, uint32_t* cursor, uint32_t flags) override;
    // Spawns the ride again for the actor: its instance id, -1 when nothing was spawned.
    int32_t RespawnRiddenVehicle(uint32_t nameHash, cGameActor* actor, float value, bool force);
    // Each frame: the pending re-seats wait for their ride and put their actor back on it.
    void ProcessPendingReattach();

    // ---- Event operations (playereventoperations.cpp) ----
    void OnPlayersReset();
    void OnPokerSeatLeft(cGameActor* actor, cProp* table);
    // The end of a walkie-talkie call for the player: whether its actor is remote.
    bool EndWalkieTalkieCall(int32_t playerIndex);
    // The forced-call flag: a call that starts whatever the mission state.
    bool mForcedCall = false;

    // The player actions' step before the physics: each local player's chosen action through its
    // action memory.
    virtual void PrePhysicsUpdate(float dt);

    // One player's logic pass into the command record of its player index.
    void RunLogics(cGameActor& actor);
    // Every playing player's command to its goal block.
    void ApplyCommands();
    // For every player actor in watch mode with a watch prop, the prop to its place.
    void PlaceWatchProp(bool force);
    // The inventory's held-item step for the local player.
    void UpdateHeldItem();
    // While a zombie grapples the local player, what it holds (but an elk horn) is stowed.
    void CheckElkHornMinigame();
    // The watch action of the local player: leave watch mode, take a waiting call or enter watch mode.
    void UpdateWatchToggle();

    const tActorCommand* GetCommand(int32_t playerIndex) const {
        return playerIndex >= 0 && playerIndex < NUM_PLAYERS ? &mCommands[playerIndex] : nullptr;
    }
    cPlayerAIStandInLogic* GetLogic(ePlayerLogicSlot slot) const {
        return slot >= 0 && slot < NUM_PLAYER_LOGICS ? mLogics[slot] : nullptr;
    }
    cPlayerAIOnFootLogic* GetOnFootLogic() const;
    const tPrompt& GetPrompt() const { return mPrompt; }
    const tPlayerActionMemory& GetActionMemory(int32_t playerIndex) const { return mActionMemory[playerIndex & 3]; }
    // How many frames an actor with no player index of its own was skipped.
    int32_t GetSkippedActorCount() const { return mSkippedActors; }

protected:
    // The world the manager asks; tests answer these themselves.
    // Whether a cinematic plays exclusively: no logic runs and no command is handed over.
    virtual bool IsExclusiveCinematicPlaying() const;
    // The kind of the minigame manager's current minigame, -1 with none.
    virtual int32_t GetCurrentMiniGameKind() const;
    // Whether the running battle suspends the players' input.
    virtual bool IsBattleInputSuspended() const;
    // Whether this is a co-op game with the online session fully connected.
    virtual bool IsCoopSessionConnected() const;
    // Whether the local-player steps may run: the game state manager idle and no mission block.
    virtual bool AreLocalStepsAllowed() const;
    // The action the player interface's skill-move decoder chooses for the player now.
    virtual int32_t ChooseSkillMove(int32_t playerIndex) const;
    // Whether the player is in watch mode.
    virtual bool IsInWatchMode(const cGameActor& actor) const;
    // Whether the local player's watch action is pressed and the watch may be used now.
    virtual bool IsWatchTogglePressed(int32_t playerIndex) const;
    // The game type (6 and 7 are the game-show types) and the current level's id.
    virtual int32_t GetGameType() const;
    virtual int32_t GetCurrentLevelId() const;
    // Whether the level is the minigame arena.
    virtual bool IsMinigameArena() const;
    // A number in [0, 1) from the AI's random stream.
    virtual float RandomUnit();
    // The mission manager's state (2 and 3 let a call start).
    virtual int32_t GetMissionState() const;
    // Whether the front end keeps the other player's ride out of a save.
    virtual bool IsFrontEndSaveFlagSet() const;
    // The running battle's kind, -1 with none.
    virtual int32_t GetBattleKind() const;
    // Whether this machine hosts the session or plays offline.
    virtual bool IsHostOrOfflineHere() const;
    // Whether the online session is fully connected.
    virtual bool IsSessionFullyConnectedHere() const;
    // The world ray of the watch entry; true when it hits.
    virtual bool CastWatchRay(const COORD3& from, const COORD3& to) const;
    // Sends an event through the broadcast manager.
    virtual void Send(cBroadcastEvent& event, int32_t line);
    // The caller of an object that reports an incoming call; null when it does not call.
    virtual cGameActor* GetIncomingCaller(cGameActor* object) const;
    // The automated players' starts and the stored outfit's return at a level restart.
    virtual void StartAutomatedPlayers();
    virtual void RestoreOutfit();

private:
    static constexpr float GROUND_RAY_LIFT = 0.5f;
    static constexpr float GROUND_RAY_DROP = 1.0f;
    // The surface material index under the actor's feet, 0 without one.
    int32_t GroundMaterialUnder(const cGameActor& actor) const;
    // The player actor of an index; null outside 0 to 3.
    cPlayerActor* GetPlayer(int32_t playerIndex) const;
    // Whether the actor takes part in the logic pass and the hand-over this frame.
    bool IsPlaying(const cGameActor* actor) const;
    // The command record of the actor's own player index; null, logged once, for an actor whose index
    // lies outside 0 to 3 (an actor not yet activated).
    tActorCommand* CommandOf(const cGameActor& actor);
    // A remote player's command from its replicated state.
    void RunRemote(cGameActor& actor, tActorCommand& command);
    bool Ask(ePlayerLogicSlot slot, cGameActor& actor, tActorCommand& command);
    void UpdateLogics();
    void ApplyCoopSnapshots();
    void ClearPrompt();
    void UpdateInteractionPrompt();
    void DrawLocalPlayerTrace();
    // The knock events' drop: the watch-mode leave (when leaveWatch), the pushable let-go, the drop.
    void DropOnKnock(cGameActor* actor, bool leaveWatch);
    void SendLetGo(cGameActor* actor, cDynamicProp* prop);
    void SendPlayerActorEvent(int32_t type, cGameActor* actor, cDynamicProp* prop, int32_t mode);
    cAIManager* AI() const;
    cInventoryManager* Inventory() const;
    // One player's ride record through the stream; reading fills the record, applied by the caller.
    struct tRideRecord;
    bool SerialiseRide(cSerializeStream& stream, uint32_t& cursor, tRideRecord& record);
    void GatherRide(cPlayerActor& player, tRideRecord& record);
    void ApplyRide(cPlayerActor& player, const tRideRecord& record, uint32_t flags);
    void StepReattach(cGameActor& actor);
    // The texture value the level's streamed definition of the prop holds; -1 for none.
    int32_t GetStreamedTextureValue(const cDynamicProp& prop) const;

    cPlayerAIStandInLogic* mLogics[NUM_PLAYER_LOGICS] = {};
    tActorCommand mCommands[NUM_PLAYERS];
    tPlayerActionMemory mActionMemory[NUM_PLAYERS];
    tPrompt mPrompt;
    int32_t mSkippedActors = 0;
    bool mLoggedSkippedActor = false;
    bool mLoggedLogicPass = false;
};
