// The player interface's 95 actions, by action index: the control-map command each reads, its buffer
// window, the filter its press must pass, whether a battle that suspends player input resets it, and
// the name definitions use for it. Definitions name the buttons their actions and awards need; the
// names are turned into indices once, when a definition is read.
#pragma once

#include <array>
#include <cstdint>

#include "source/common/core/controlmap.h"

// Builds, at compile time, one table of action rows and one parallel table of button names, both
// indexed by action number. GM_PLAYER_ACTIONS is the single source of the rows: it expands into
// ACTION_ROWS, MakeActions copies those and lays the names of NAMED_BUTTONS over them, and
// MakeNames puts the same names into a bare array. A row's position is its action index, so the
// PLAYERBUTTON constants hold only while the row order stays as it is. Static asserts tie the row
// count and two column totals to fixed numbers, so an edit that changes one of them stops the
// build.
constexpr int32_t PLAYERBUTTON_COUNT = 95;  // also the index that means no button
// One past the last valid index, so it can never collide with an action. It must be tested for
// before indexing gPlayerActions or gPlayerButtonNames, whose last element is 94.
constexpr int32_t PLAYERBUTTON_NONE = PLAYERBUTTON_COUNT;
// Actions 59 and 60 read the same command as this one but keep a press for 1.5 s and 0.65 s, where
// this row has no window.
constexpr int32_t PLAYERBUTTON_QUICK_ATTACK = 4;
// Its row carries the HOLD_SHORT filter and the next one HOLD_LONG, each on a command of its own.
constexpr int32_t PLAYERBUTTON_CHARGEATTACK_SHORT = 8;
constexpr int32_t PLAYERBUTTON_CHARGEATTACK_LONG = 9;
// The row at this index reads COMMAND_PLAYER_QUICK_TIMED_RELEASE; the constant and the command are
// spelled differently.
constexpr int32_t PLAYERBUTTON_QUICKRELEASE = 11;
// The microgames' four face buttons and their mash button.
constexpr int32_t PLAYERBUTTON_MINIGAME_X = 46;
// Indices 46 to 50 follow the row order X, Y, A, B, OK. The exit action comes right after them at
// 51 and has no constant here.
constexpr int32_t PLAYERBUTTON_MINIGAME_Y = 47;
constexpr int32_t PLAYERBUTTON_MINIGAME_A = 48;
constexpr int32_t PLAYERBUTTON_MINIGAME_B = 49;
constexpr int32_t PLAYERBUTTON_MINIGAME_OK = 50;
// Counted from zero in the row list, where 69 is the hand-to-hand kick. A row inserted anywhere
// above would move the shift to 71 and leave this constant pointing at the kick.
constexpr int32_t PLAYERBUTTON_HAND_TO_HAND_SHIFT = 70;
// The last row, PLAYERBUTTON_COUNT - 1. It reads the empty command, as actions 55 to 58 do, but
// has no window and is not reset by a suspending battle. Having a row gives it an index that
// definitions can name.
constexpr int32_t PLAYERBUTTON_WEAPON_ATTACK_RESERVED_FOR_SURVIVOR = 94;

// What a press must pass to stay pressed after it is read.
enum ePlayerActionFilter : uint8_t {
    // The row macro pastes its filter argument onto PLAYER_FILTER_, so a new filter needs that
    // prefix here and is written without it in the rows.
    PLAYER_FILTER_NONE,
    // A press held for 0.2 s is long enough for this filter but not for HOLD_LONG.
    PLAYER_FILTER_HOLD_SHORT,    // held 0.175 s, once per press
    PLAYER_FILTER_HOLD_LONG,     // held 0.275 s, once per press
    // Used by action 10 alone, which reads the same command as action 7. The 7 is a row position,
    // so it has to follow if the charge row moves.
    PLAYER_FILTER_AFTER_CHARGE,  // the charge (action 7) held 0.15 s
};

// The field order matters: GM_PLAYER_ACTION_ROW fills the struct by position, with the name first
// and left empty until MakeActions sets it.
struct tPlayerAction {
    // Points at a string literal, so it stays valid for the whole run and is not to be freed.
    const char* mName;  // "" for an action no definition names
    // Not unique across actions: several rows may read one command and differ in window or filter,
    // so a command alone does not identify an action.
    int32_t mCommand;
    // For example, a quick attack pressed 1 s ago still counts for action 59, with its 1.5 s, but
    // no longer for action 60, with its 0.65 s.
    float mWindow;  // seconds a press keeps counting; 0 for none
    ePlayerActionFilter mFilter;
    bool mBattleSuspended;
};

// X(command, window, filter, battle-suspended), in action order. Actions 55 to 58 name commands the
// control maps do not have: they read the empty command until the maps gain them.
#define GM_PLAYER_ACTIONS(X)                                                   \
    X(COMMAND_PLAYER_JUMP, 0.5f, NONE, false)                                  \
    X(COMMAND_PLAYER_CLIMB_UP, 0.0f, NONE, false)                              \
    X(COMMAND_PLAYER_DROP, 0.0f, NONE, false)                                  \
    X(COMMAND_PLAYER_USE, 0.0f, NONE, true)                                    \
    X(COMMAND_PLAYER_QUICK_ATTACK, 0.0f, NONE, true)                           \
    X(COMMAND_PLAYER_HEAVY_ATTACK, 0.0f, NONE, true)                           \
    X(COMMAND_PLAYER_OBJECT_PICKUP, 0.0f, NONE, false)                         \
    X(COMMAND_PLAYER_CHARGE, 0.0f, NONE, true)                                 \
    X(COMMAND_PLAYER_CHARGEATTACK_SHORT, 0.0f, HOLD_SHORT, true)               \
    X(COMMAND_PLAYER_CHARGEATTACK_LONG, 0.0f, HOLD_LONG, true)                 \
    X(COMMAND_PLAYER_CHARGE, 0.0f, AFTER_CHARGE, true)                         \
    X(COMMAND_PLAYER_QUICK_TIMED_RELEASE, 0.0f, NONE, true)                    \
    X(COMMAND_PLAYER_STOMP, 0.7f, NONE, true)                                  \
    X(COMMAND_PLAYER_CALLOUT, 0.0f, NONE, false)                               \
    X(COMMAND_PLAYER_THROW, 0.2f, NONE, true)                                  \
    X(COMMAND_PLAYER_THROW_RT, 0.2f, NONE, true)                               \
    X(COMMAND_PLAYER_THROW_RT_SG, 0.0f, NONE, true)                            \
    X(COMMAND_PLAYER_THROW_CHARGE, 0.0f, NONE, true)                           \
    X(COMMAND_PLAYER_TOGGLE_ALTERNATE_WEAPON_VIEW, 0.0f, NONE, false)          \
    X(COMMAND_AI_VEHICLE_ENTER_EXIT, 0.0f, NONE, true)                         \
    X(COMMAND_PLAYER_MAIN_ITEMS_CYCLE_LEFT, 0.0f, NONE, false)                 \
    X(COMMAND_PLAYER_MAIN_ITEMS_CYCLE_RIGHT, 0.0f, NONE, false)                \
    X(COMMAND_PLAYER_SECONDARY_ITEMS_CYCLE_LEFT, 0.0f, NONE, false)            \
    X(COMMAND_PLAYER_SECONDARY_ITEMS_CYCLE_RIGHT, 0.0f, NONE, false)           \
    X(COMMAND_PLAYER_ITEMS_DROP, 0.0f, NONE, false)                            \
    X(COMMAND_PLAYER_ITEMS_HIDE, 0.0f, NONE, false)                            \
    X(COMMAND_PLAYER_PICKUP_ALL_ITEMS_FROM_WORKBENCH, 0.0f, NONE, true)        \
    X(COMMAND_PLAYER_COMBINE_ALL_ITEMS_ON_WORKBENCH, 0.0f, NONE, true)         \
    X(COMMAND_PLAYER_DODGE, 0.7f, NONE, false)                                 \
    X(COMMAND_PLAYER_FIRE_WEAPON, 0.0f, NONE, true)                            \
    X(COMMAND_PLAYER_RAPID_FIRE, 0.0f, NONE, true)                             \
    X(COMMAND_PLAYER_RAPID_FIRE_RT, 0.0f, NONE, true)                          \
    X(COMMAND_PLAYER_RAPID_FIRE_LT, 0.0f, NONE, true)                          \
    X(COMMAND_PLAYER_BLOW_OFF_LIMBS, 0.0f, NONE, true)                         \
    X(COMMAND_PLAYER_ACCESS_SECONDARY_INVENTORY, 0.0f, NONE, false)            \
    X(COMMAND_PLAYER_ATTACH_WEAPON, 0.0f, NONE, true)                          \
    X(COMMAND_AI_PAUSE_GAME, 0.0f, NONE, false)                                \
    X(COMMAND_AI_VIEW_MAP, 0.0f, NONE, false)                                  \
    X(COMMAND_AI_INTERACT_WITH_PHONE, 0.0f, NONE, false)                       \
    X(COMMAND_AI_INTERACT_WITH_WATCH, 0.0f, NONE, false)                       \
    X(COMMAND_PLAYER_CALL_SURVIVOR_GOTO_POINT, 0.0f, NONE, false)              \
    X(COMMAND_PLAYER_PRIME, 0.0f, NONE, true)                                  \
    X(COMMAND_PLAYER_RELEASE_PRIMED, 0.0f, NONE, true)                         \
    X(COMMAND_PLAYER_GRAB_ZOMBIE, 0.0f, NONE, true)                            \
    X(COMMAND_PLAYER_CROUCH, 0.0f, NONE, true)                                 \
    X(COMMAND_PLAYER_SPRAY, 0.0f, NONE, true)                                  \
    X(COMMAND_PLAYER_MINIGAME_X, 0.0f, NONE, false)                            \
    X(COMMAND_PLAYER_MINIGAME_Y, 0.0f, NONE, false)                            \
    X(COMMAND_PLAYER_MINIGAME_A, 0.0f, NONE, false)                            \
    X(COMMAND_PLAYER_MINIGAME_B, 0.0f, NONE, false)                            \
    X(COMMAND_PLAYER_MINIGAME_OK, 0.0f, NONE, false)                           \
    X(COMMAND_PLAYER_MINIGAME_EXIT, 0.0f, NONE, false)                         \
    X(COMMAND_PLAYER_BUTTON_PRESS, 0.0f, NONE, false)                          \
    X(COMMAND_PLAYER_FREEFALL_KICK_PRESSED, 0.5f, NONE, true)                  \
    X(COMMAND_PLAYER_FREEFALL_KICK_HELD, 0.0f, NONE, true)                     \
    X(COMMAND_NO_COMMAND, 0.7f, NONE, true)                                    \
    X(COMMAND_NO_COMMAND, 0.0f, NONE, true)                                    \
    X(COMMAND_NO_COMMAND, 0.7f, NONE, true)                                    \
    X(COMMAND_NO_COMMAND, 0.7f, NONE, true)                                    \
    X(COMMAND_PLAYER_QUICK_ATTACK, 1.5f, NONE, true)                           \
    X(COMMAND_PLAYER_QUICK_ATTACK, 0.65f, NONE, true)                          \
    X(COMMAND_PLAYER_HAND_TO_HAND_PUNCH_HELD, 0.0f, NONE, true)                \
    X(COMMAND_PLAYER_HAND_TO_HAND_PUNCH_RELEASED, 0.0f, NONE, true)            \
    X(COMMAND_PLAYER_HAND_TO_HAND_KICK_HELD, 0.0f, NONE, true)                 \
    X(COMMAND_PLAYER_HAND_TO_HAND_KICK_RELEASED, 0.0f, NONE, true)             \
    X(COMMAND_PLAYER_HAND_TO_HAND_SWEEP, 0.0f, NONE, true)                     \
    X(COMMAND_PLAYER_HAND_TO_HAND_HANDSOFF, 0.0f, NONE, true)                  \
    X(COMMAND_PLAYER_HAND_TO_HAND_PRIMARY_GRAB, 0.0f, NONE, true)              \
    X(COMMAND_PLAYER_HAND_TO_HAND_SECONDARY_GRAB, 0.0f, NONE, true)            \
    X(COMMAND_PLAYER_HAND_TO_HAND_KICK, 0.0f, NONE, true)                      \
    X(COMMAND_PLAYER_HAND_TO_HAND_SHIFT, 0.0f, NONE, true)                     \
    X(COMMAND_PLAYER_HAND_TO_HAND_Y_HELD, 0.0f, NONE, true)                    \
    X(COMMAND_PLAYER_HAND_TO_HAND_X_HELD, 0.0f, NONE, true)                    \
    X(COMMAND_PLAYER_HAND_TO_HAND_B_HELD, 0.0f, NONE, true)                    \
    X(COMMAND_PLAYER_HAND_TO_HAND_A_HELD, 0.0f, NONE, true)                    \
    X(COMMAND_PLAYER_HAND_TO_HAND_Y_RELEASED, 0.0f, NONE, true)                \
    X(COMMAND_PLAYER_HAND_TO_HAND_X_RELEASED, 0.0f, NONE, true)                \
    X(COMMAND_PLAYER_HAND_TO_HAND_B_RELEASED, 0.0f, NONE, true)                \
    X(COMMAND_PLAYER_HAND_TO_HAND_A_RELEASED, 0.0f, NONE, true)                \
    X(COMMAND_PLAYER_HAND_TO_HAND_Y_PRESSED, 0.0f, NONE, true)                 \
    X(COMMAND_PLAYER_HAND_TO_HAND_X_PRESSED, 0.0f, NONE, true)                 \
    X(COMMAND_PLAYER_HAND_TO_HAND_B_PRESSED, 0.0f, NONE, true)                 \
    X(COMMAND_PLAYER_HAND_TO_HAND_A_PRESSED, 0.0f, NONE, true)                 \
    X(COMMAND_PLAYER_HAND_TO_HAND_Y_PRESSED, 0.5f, NONE, true)                 \
    X(COMMAND_PLAYER_HAND_TO_HAND_X_PRESSED, 0.5f, NONE, true)                 \
    X(COMMAND_PLAYER_HAND_TO_HAND_B_PRESSED, 0.5f, NONE, true)                 \
    X(COMMAND_PLAYER_HAND_TO_HAND_A_PRESSED, 0.5f, NONE, true)                 \
    X(COMMAND_AI_PUSHABLE_CHARGE, 0.0f, NONE, true)                            \
    X(COMMAND_AI_RIDEABLE_ON, 0.0f, NONE, false)                               \
    X(COMMAND_AI_RIDEABLE_ON, 0.0f, NONE, false)                               \
    X(COMMAND_AI_RIDEABLE_OFF, 0.0f, NONE, false)                              \
    X(COMMAND_DEBUG_QUICKIE_MENU, 0.0f, NONE, false)                           \
    X(COMMAND_DEBUG_QUICKIE_MENU_SUB1, 0.0f, NONE, false)                      \
    X(COMMAND_DEBUG_QUICKIE_MENU_SUB2, 0.0f, NONE, false)                      \
    X(COMMAND_NO_COMMAND, 0.0f, NONE, false)

namespace playerbuttons_detail {
// Pairs an action index with its definition name. The index is used unchecked to write into the
// 95-element arrays, but this happens in constant evaluation, so one outside 0 to 94 fails to
// compile. If two entries shared an index, the later name would win.
struct tNamedButton {
    int32_t mIndex;
    const char* mName;
};
// The actions gameplay definitions name; the others have no name and match nothing.
inline constexpr tNamedButton NAMED_BUTTONS[] = {
    {0, "PLAYERBUTTON_JUMP"},
    {PLAYERBUTTON_QUICK_ATTACK, "PLAYERBUTTON_QUICK_ATTACK"},
    {PLAYERBUTTON_CHARGEATTACK_SHORT, "PLAYERBUTTON_CHARGEATTACK_SHORT"},
    {PLAYERBUTTON_CHARGEATTACK_LONG, "PLAYERBUTTON_CHARGEATTACK_LONG"},
    {PLAYERBUTTON_QUICKRELEASE, "PLAYERBUTTON_QUICKRELEASE"},
    {PLAYERBUTTON_HAND_TO_HAND_SHIFT, "PLAYERBUTTON_HAND_TO_HAND_SHIFT"},
    {PLAYERBUTTON_WEAPON_ATTACK_RESERVED_FOR_SURVIVOR, "PLAYERBUTTON_WEAPON_ATTACK_RESERVED_FOR_SURVIVOR"},
};
// The rows as the macro lists them, all with an empty name. HOLD_SHORT in a row, for instance,
// becomes PLAYER_FILTER_HOLD_SHORT here. The helper macro is undefined straight after use so that
// it does not leak into files including this header.
inline constexpr tPlayerAction ACTION_ROWS[] = {
#define GM_PLAYER_ACTION_ROW(command, window, filter, suspended) \
    {"", command, window, PLAYER_FILTER_##filter, suspended},
    GM_PLAYER_ACTIONS(GM_PLAYER_ACTION_ROW)
#undef GM_PLAYER_ACTION_ROW
};
// The array takes its size from the rows, so this is what catches an added row, which the loop in
// MakeActions would otherwise leave out. It checks the number only: two swapped rows still pass,
// and the PLAYERBUTTON constants would then name the wrong actions.
static_assert(std::size(ACTION_ROWS) == PLAYERBUTTON_COUNT, "the player interface has 95 actions");

// Copies the rows first and sets the names second, because each copy overwrites the whole element,
// name included. Seven actions end up with a name and the other 88 keep the empty one.
constexpr std::array<tPlayerAction, PLAYERBUTTON_COUNT> MakeActions() {
    std::array<tPlayerAction, PLAYERBUTTON_COUNT> actions{};
    for (int32_t i = 0; i < PLAYERBUTTON_COUNT; ++i) actions[i] = ACTION_ROWS[i];
    for (const tNamedButton& button : NAMED_BUTTONS) actions[button.mIndex].mName = button.mName;
    return actions;
}
// Fills every element with an empty string before setting the names, since value-initialised
// pointers are null and readers could not compare them as text. The names come from the list
// MakeActions uses, so both tables agree at each index.
constexpr std::array<const char*, PLAYERBUTTON_COUNT> MakeNames() {
    std::array<const char*, PLAYERBUTTON_COUNT> names{};
    for (const char*& name : names) name = "";
    for (const tNamedButton& button : NAMED_BUTTONS) names[button.mIndex] = button.mName;
    return names;
}
// Counts over ACTION_ROWS rather than the finished table; names play no part in the total.
constexpr int32_t CountBattleSuspended() {
    int32_t count = 0;
    for (const tPlayerAction& action : ACTION_ROWS) count += action.mBattleSuspended ? 1 : 0;
    return count;
}
// A window of exactly 0 means none, so only rows above zero count.
constexpr int32_t CountWindowed() {
    int32_t count = 0;
    for (const tPlayerAction& action : ACTION_ROWS) count += action.mWindow > 0.0f ? 1 : 0;
    return count;
}
}  // namespace playerbuttons_detail

// Being inline, this is one object shared by all files that include the header, and being
// constexpr it is ready before any code runs.
inline constexpr std::array<tPlayerAction, PLAYERBUTTON_COUNT> gPlayerActions = playerbuttons_detail::MakeActions();
// Holds just the names, at the same indices as gPlayerActions, so a name's position here is its
// button index.
inline constexpr std::array<const char*, PLAYERBUTTON_COUNT> gPlayerButtonNames = playerbuttons_detail::MakeNames();
// Actions 53 to 87 are all reset, which makes 35; the other 27 lie below 53, and none above 87
// are. Changing a row's flag means changing this number too, while moving a flag from one row to
// another goes unnoticed.
static_assert(playerbuttons_detail::CountBattleSuspended() == 62, "a suspending battle resets 62 actions");
// The fifteen are actions 0, 12, 14, 15, 28, 53, 55, 57 to 60 and 83 to 86. Lengthening an
// existing window passes; giving one to a row without it, or removing one, needs a new number
// here.
static_assert(playerbuttons_detail::CountWindowed() == 15, "fifteen actions have a buffer window");

// The index of the button of that name, without regard to case; PLAYERBUTTON_NONE for none.
int32_t FindPlayerButtonNoCase(const char* text);
