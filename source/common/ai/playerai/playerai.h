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

class cGameActor;
class cPlayerActor;
class cPlayerAIOnFootLogic;
class cPlayerAIStandInLogic;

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
    // A melee hit landed (the hit record is the zombie's taking-damage event): a weapon that still
    // holds together acts on the struck zombie with the weapon's own hit and the held weapon's impale.
    void OnNotify59(cGameActor* attacker, cZombieInfo* zombie, cProp* prop, int32_t kind, float strength,
                    tAIWord hit) override;
    // The operation the player AI adds after the base's 221: the two actors are paired. The pairing
    // reactions belong to the player's event handling, which answers here once built.
    virtual void OnActorsPaired(cGameActor* actor, cGameActor* partner);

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

    cPlayerAIStandInLogic* mLogics[NUM_PLAYER_LOGICS] = {};
    tActorCommand mCommands[NUM_PLAYERS];
    tPlayerActionMemory mActionMemory[NUM_PLAYERS];
    tPrompt mPrompt;
    int32_t mSkippedActors = 0;
    bool mLoggedSkippedActor = false;
    bool mLoggedLogicPass = false;
};
