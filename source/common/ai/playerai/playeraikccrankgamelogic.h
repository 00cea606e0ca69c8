// The KC crank game: in the running battle of kind 16 a player at its crank (the battle's partner 2,
// the status's crank byte) winds it through the boss utilities' scripted actions 502 and 473 at the
// arena's fixed places, and takes hold of the crank while it winds and lets go of it after.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"
#include "source/common/ai/playerai/playeraibuttonminigamelogic.h"

class cBattleInterface;
class cBroadcastEvent;
class cDynamicProp;

class cPlayerAIKCCrankGameLogic : public cPlayerAIButtonMinigameLogic {
public:
    static constexpr const char* SOURCE_FILE = "source/common/ai/player/assignments/playeraikccrankgamelogic";
    static constexpr int32_t LINE_KC_EVENT = 92;
    static constexpr int32_t LINE_PREP_FOR_ATTACHMENT = 134;
    static constexpr int32_t LINE_ATTACH = 143;
    static constexpr int32_t LINE_DETACH = 150;
    static constexpr int32_t BATTLE_KIND = 16;
    static constexpr int32_t CRANK_PARTNER = 2;
    // Winding (473) and walking up to the crank (502), each at its place of the arena.
    static constexpr int32_t STATE_WIND = 473;
    static constexpr int32_t STATE_APPROACH = 502;
    static constexpr float WIND_X = -0.825f, WIND_Y = 12.3f, WIND_Z = -29.5f;
    static constexpr float APPROACH_X = -1.3f, APPROACH_Y = 12.3f, APPROACH_Z = -29.5f;
    static constexpr float ACTION_SPEED = 1.6f;
    static constexpr int32_t ACTION_FLAGS = 6;
    static constexpr int32_t KC_EVENT_STATE = 2;
    static constexpr float KC_EVENT_TIME = -1.0f;
    static constexpr const char* AUDIO_WINCH = "VardoWinch";
    // The attach kinds of "PlayerAttachToObjectData": take hold, let go.
    static constexpr int32_t ATTACH_TAKE = 0;
    static constexpr int32_t ATTACH_LET_GO = 4;

    using cPlayerAIButtonMinigameLogic::cPlayerAIButtonMinigameLogic;

    // The winding step; false without the battle, its crank or the crank byte.
    bool HandleKCCrank(cGameActor& actor, tActorCommand& command);
    // Taking hold of the crank and letting go of it.
    void HandleCrankHold(cGameActor& actor);

protected:
    bool Step(cGameActor* actor, tActorCommand* command) override;

    // ---- The world the logic asks; the game answers from the scene, tests answer themselves ----
    // The running battle's crank when that battle is of kind 16; null otherwise.
    virtual cDynamicProp* FindCrank(const cGameActor& actor) const;
    // The boss utilities' scripted action.
    virtual void RequestAction(cGameActor& actor, int32_t state, const COORD3& position);
    virtual void PostWinchAudio(const cGameActor& actor);
    virtual bool HasInventoryRoom(cGameActor& actor);
    // The actor plays the state and its animation has come to its end.
    virtual bool IsAnimStateDone(const cGameActor& actor, int32_t state) const;
};
