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
class cTriggerVolumeProp;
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
    static constexpr const char* REMOTE_POSITION = "REMOTE PLAYER POS (%d): %.1f, %.1f, %.1f";
    static constexpr float REMOTE_POSITION_X = 0.04f;
    static constexpr float REMOTE_POSITION_Y = 0.215f;
    static constexpr float REMOTE_POSITION_STEP = 0.025f;
    // Whether the local player's input comes to the local player's own slot; the camera manager ignores
    // the stick otherwise. One local player plays with one slot, so it always does.
    bool IsInputRoutedHere() const { return true; }

    // The interaction prompt, rebuilt by the prompt step every frame for the last local player: the
    // use text the HUD shows near the player, its value and the HUD's flags. The HUD reads it here.
    struct tPrompt {
        char mText[PROMPT_TEXT_LENGTH] = {};
        float mValue = 1.0f;
        // The hand-over partner is out of range; a zombie grapples the player.
        bool mTooFar = false;
        bool mGrappled = false;
        uint8_t mSpare = 0;
    };
    // The prompt's string ids.
    enum : int32_t {
        PROMPT_REVIVE = 55137,
        PROMPT_REVIVE_OTHER = 55138,
        PROMPT_HAND_OVER = 50606,
        PROMPT_QUELLIX = 50750,
        PROMPT_TALK = 50506,
        PROMPT_ASK = 50549,
        PROMPT_FOLLOW_MODE_1 = 50615,
        PROMPT_FOLLOW_MODE_2 = 50616,
        PROMPT_FOLLOWER = 50604,
        PROMPT_SURVIVOR = 50409,
        PROMPT_TIPPED_OVER = 12629,
        PROMPT_NEEDS_KEY = 50455,
        PROMPT_GARAGE = 12617,
        PROMPT_RIDE_ALONG = 12628,
        PROMPT_ENTER = 12627,
        PROMPT_USE_ITEM = 12631,
        PROMPT_PUSHABLE_ENTER = 12633,
        PROMPT_PUSHABLE_GRAB = 12635,
    };
    // The dialogue request kinds the prompt names, Mirel's skill and range, and the revive transition.
    enum : int32_t { REQUEST_ASK = 10, REQUEST_QUELLIX = 15, QUELLIX_SKILL = 85001, REVIVE_TRANSITION = 150 };
    static constexpr float PROMPT_PARTNER_RANGE = 10.0f;

    explicit cPlayerAI(cScene* scene);
    // The AI manager's player AI; null while its members are not the game's classes.
    static cPlayerAI* Of(cAIManager& ai);
    ~cPlayerAI() override;
    cPlayerAI(const cPlayerAI&) = delete;
    cPlayerAI& operator=(const cPlayerAI&) = delete;

    void Init() override;
    void Update(float dt) override;
    void Render(int32_t viewKind) override;
    // Behind "RenderRemotePlayerPosition": a green line for each remote player's position, one below
    // the other in player order. The lines queued.
    int32_t RenderRemotePlayerPositions();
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
    void OnCinematicStart(const cCinematic* cinematic) override;
    void OnCinematicEnd(const cCinematic* cinematic) override;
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
    // The prompt step (playeraiprompt.cpp): players 0 to 3 in order, the last local one wins.
    void UpdateInteractionPrompt();
    // The local player's trigger volume action kind (-1 outside a volume), and the text id a volume's
    // own logic shows for it in place of the volume's name while the player stays in it.
    int32_t GetLocalTriggerAction() const;
    void SetLocalTriggerPrompt(int32_t textId);
    const tPlayerActionMemory& GetActionMemory(int32_t playerIndex) const { return mActionMemory[playerIndex & 3]; }
    // How many frames an actor with no player index of its own was skipped.
    int32_t GetSkippedActorCount() const { return mSkippedActors; }

    // Whether a level restart puts the stored outfit back on: not in the arena's game types, the game
    // show's flow (its level start dressed the players in the show's outfit) or the bike tutorial.
    bool RestartRestoresOutfit() const;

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

    // ---- The world the prompt step asks (playeraiprompt.cpp) ----
    virtual float PromptNow() const;
    // The linked NPC's answers: its interaction component answers, it is free, it can interact with
    // the actor, it follows the actor. False for an actor that is no NPC.
    struct tNPCInteraction {
        bool mComponentAnswers = false;
        bool mFree = false;
        bool mCanInteract = false;
        bool mFollower = false;
    };
    virtual bool ReadNPCInteraction(const cGameActor& actor, const cGameActor& npc, tNPCInteraction& out) const;
    // The dialogue manager's counters differ: a dialogue is queued.
    virtual bool IsDialogueQueued() const;
    // Mirel's side, through the pushable logic that hands props to her: a type-5 mission runs, the
    // tracker holds her skill, the mission manager's call state.
    virtual bool IsType5MissionActive() const;
    virtual bool HasQuellixSkill() const;
    virtual int32_t GetMissionCallState() const;
    virtual bool IsSafeHouseLevel() const;
    virtual bool IsMirel(const cGameActor& npc) const;
    virtual bool IsFollowRecordBusy(const cGameActor& npc) const;
    virtual bool ArePlayersWithinRangeOf(const COORD3& point, float range) const;
    // The NPC's engaged byte, its prompt-hidden byte, its character's follow mode and its active
    // dialogue request (kind, 0 for none, and the request's name). A mission conversation makes the
    // NPC engaged while the dialogue manager holds one of its lines, hides the prompt once it leads to
    // a spent loop node, and otherwise asks to talk (kind 5, named by its node). The survivors' own
    // requests and follow modes come with the survivors: until then the follow mode is 0.
    virtual bool IsNPCEngaged(const cGameActor& npc) const;
    virtual bool IsNPCPromptHidden(const cGameActor& npc) const;
    virtual int32_t GetFollowMode(const cGameActor& npc) const { return (void)npc, 0; }
    virtual int32_t GetDialogueRequest(const cGameActor& npc, const char** name) const;
    static constexpr int32_t REQUEST_TALK = 5;
    // The nearby downed partner whose revive the held prop serves (none: no revive), whether the
    // partner's status answers its revive test, and the main controller's transition test.
    virtual cGameActor* FindRevivablePartner(const cGameActor& actor) const;
    virtual bool AnswersReviveTest(const cGameActor& partner) const;
    virtual bool MainHasTransition(const cGameActor& actor, int32_t key) const;
    // The targeted vehicle's tests of the vehicle logic, and the garage's vehicle and acceptance.
    virtual bool IsVehicleTippedOver(const cVehicle& vehicle) const;
    virtual bool VehicleNeedsKey(const cVehicle& vehicle) const;
    virtual bool GarageAcceptsFor(cGameActor& actor, const cVehicle& vehicle) const;
    // The trigger volume of a registry index (none for -1 or a slot the level emptied).
    virtual cTriggerVolumeProp* ResolveTriggerVolume(int32_t index) const;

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
    // One player's prompt into the record (the prompt step resets it first).
    void BuildPrompt(cPlayerActor& player);
    bool BuildLinkedActorPrompt(cGameActor& actor, cGameActor& npc);
    void BuildTargetPrompt(cGameActor& actor);
    void SetPromptText(int32_t id, const char* name = nullptr);
    void CopyPromptText(const char* text);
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
    // The text a trigger volume's logic set for the volume the local player stands in (0: none).
    int32_t mTriggerPromptText = 0;
    int32_t mTriggerPromptVolume = -1;
    int32_t mSkippedActors = 0;
    bool mLoggedSkippedActor = false;
    bool mLoggedLogicPass = false;
};
