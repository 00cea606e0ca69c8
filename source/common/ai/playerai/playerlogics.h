// The player AI's sixteen logics: one table gives each its stored place, the id it stamps on the
// commands it writes and its place in the ask order. The logics whose behaviour is built elsewhere
// stand in here: each records how often and in which order it was asked, reset and updated, and
// answers from a script when a test gives it one, so that the passes around them can be driven.
#pragma once

#include <cstdint>

#include "source/common/ai/npcai/assignments/npcaistandinlogics.h"
#include "source/common/ai/npcai/npclogic.h"

class AutoVardo;
class cPlayerAIAutoKXRPlayer;
class cPlayerAIBossMinigameLogic;
class cPlayerAIComboStationLogic;
class cPlayerAIFallLogic;
class cPlayerAIGrappleTurnLogic;
class cPlayerAIKCCrankGameLogic;
class cPlayerAIKCMinigameLogic;
class cPlayerAILooterMinigameLogic;
class cPlayerAIPokerTableLogic;
class cPlayerAIPushableLogic;
class cPlayerAIRecoveryLogic;
class cPlayerAIUsedPropLogic;
class cPlayerAIVehicleLogic;

class cScene;

// The ask rank of the logic asked before all others (the game-show player, only on its conditions)
// and of the two asked after all others (the automated player or the on-foot logic, never both).
constexpr int32_t PLAYER_ASK_FIRST = 0;
constexpr int32_t PLAYER_ASK_LAST = 14;

// X(slot, class, id, ask rank): the logics in stored order. Ranks 1 to 13 are the fixed middle order.
// clang-format off
#define GM_PLAYER_LOGICS(X)                                                                               \
    X(RECOVERY, cPlayerAIRecoveryLogic, 15, 9)                                                            \
    X(ON_FOOT, cPlayerAIOnFootLogic, 7, PLAYER_ASK_LAST)                                                  \
    X(FALL, cPlayerAIFallLogic, 6, 10)                                                                    \
    X(VEHICLE, cPlayerAIVehicleLogic, 5, 5)                                                               \
    X(COMBO_STATION, cPlayerAIComboStationLogic, 8, 7)                                                    \
    X(GRAPPLE_TURN, cPlayerAIGrappleTurnLogic, 9, 13)                                                     \
    X(KC_MINIGAME, cPlayerAIKCMinigameLogic, 10, 1)                                                       \
    X(KC_CRANK_GAME, cPlayerAIKCCrankGameLogic, 11, 4)                                                    \
    X(BATTLE, cPlayerAIBattleLogic, 19, 2)                                                                \
    X(BOSS_MINIGAME, cPlayerAIBossMinigameLogic, 12, 3)                                                   \
    X(POKER_TABLE, cPlayerAIPokerTableLogic, 14, 12)                                                      \
    X(USED_PROP, cPlayerAIUsedPropLogic, 16, 8)                                                           \
    X(LOOTER_MINIGAME, cPlayerAILooterMinigameLogic, 18, 6)                                               \
    X(PUSHABLE, cPlayerAIPushableLogic, 17, 11)                                                           \
    X(AUTOMATED, AutoVardo, 3, PLAYER_ASK_LAST)                                                            \
    X(GAME_SHOW, cPlayerAIAutoKXRPlayer, 4, PLAYER_ASK_FIRST)
// clang-format on

enum ePlayerLogicSlot : int32_t {
#define GM_PLAYER_LOGIC_SLOT(slot, logicClass, id, rank) PLAYER_LOGIC_##slot,
    GM_PLAYER_LOGICS(GM_PLAYER_LOGIC_SLOT)
#undef GM_PLAYER_LOGIC_SLOT
        NUM_PLAYER_LOGICS
};
static_assert(NUM_PLAYER_LOGICS == 16);

constexpr int32_t PLAYER_LOGIC_IDS[NUM_PLAYER_LOGICS] = {
#define GM_PLAYER_LOGIC_ID(slot, logicClass, id, rank) id,
    GM_PLAYER_LOGICS(GM_PLAYER_LOGIC_ID)
#undef GM_PLAYER_LOGIC_ID
};
constexpr int32_t PLAYER_LOGIC_ASK_RANKS[NUM_PLAYER_LOGICS] = {
#define GM_PLAYER_LOGIC_RANK(slot, logicClass, id, rank) rank,
    GM_PLAYER_LOGICS(GM_PLAYER_LOGIC_RANK)
#undef GM_PLAYER_LOGIC_RANK
};

// The thirteen logics asked after the game-show player and before the last one, in ask order, made
// from the table's ranks.
constexpr int32_t NUM_PLAYER_MIDDLE_LOGICS = 13;
struct tPlayerAskOrder {
    ePlayerLogicSlot mSlots[NUM_PLAYER_MIDDLE_LOGICS] = {};
    constexpr tPlayerAskOrder() {
        int32_t filled = 0;
        for (int32_t rank = 1; rank <= NUM_PLAYER_MIDDLE_LOGICS; ++rank)
            for (int32_t slot = 0; slot < NUM_PLAYER_LOGICS; ++slot)
                if (PLAYER_LOGIC_ASK_RANKS[slot] == rank) mSlots[filled++] = static_cast<ePlayerLogicSlot>(slot);
    }
};
inline constexpr tPlayerAskOrder PLAYER_ASK_ORDER{};
// Every middle rank names exactly one logic.
constexpr bool PlayerAskRanksAreComplete() {
    for (int32_t rank = 1; rank <= NUM_PLAYER_MIDDLE_LOGICS; ++rank) {
        int32_t count = 0;
        for (int32_t rank2 : PLAYER_LOGIC_ASK_RANKS) count += rank2 == rank ? 1 : 0;
        if (count != 1) return false;
    }
    return true;
}
static_assert(PlayerAskRanksAreComplete());

// The order Init resets the logics in: on foot, fall, recovery, then the rest in stored order.
constexpr ePlayerLogicSlot PLAYER_LOGIC_RESET_ORDER[NUM_PLAYER_LOGICS] = {
    PLAYER_LOGIC_ON_FOOT,      PLAYER_LOGIC_FALL,           PLAYER_LOGIC_RECOVERY,     PLAYER_LOGIC_VEHICLE,
    PLAYER_LOGIC_COMBO_STATION, PLAYER_LOGIC_GRAPPLE_TURN,  PLAYER_LOGIC_KC_MINIGAME,  PLAYER_LOGIC_KC_CRANK_GAME,
    PLAYER_LOGIC_BATTLE,       PLAYER_LOGIC_BOSS_MINIGAME,  PLAYER_LOGIC_POKER_TABLE,  PLAYER_LOGIC_USED_PROP,
    PLAYER_LOGIC_LOOTER_MINIGAME, PLAYER_LOGIC_PUSHABLE,    PLAYER_LOGIC_AUTOMATED,    PLAYER_LOGIC_GAME_SHOW};

#define GM_PLAYER_STAND_IN_LOGIC(name)                                             \
    class name : public cPlayerAIStandInLogic {                                    \
    public:                                                                        \
        name(cScene* scene, int32_t id) : cPlayerAIStandInLogic(scene, id) {}      \
    };
// Boss battles' own step answers here once its behaviour is built.
GM_PLAYER_STAND_IN_LOGIC(cPlayerAIBattleLogic)
#undef GM_PLAYER_STAND_IN_LOGIC
