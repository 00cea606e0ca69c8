// The custom screens' own names: the press-start and save names, the in-game menus' field and widget
// names, the keyboard dialog's keys, and the tables whose index means something (outfit dispensers,
// player colours, button-count words, keyboard characters). A table is searched from its start and the
// first match wins.
#pragma once

#include "source/common/fe/fenames.h"

// Names read by the screens and the game's broadcast handlers; each text once, whichever screens read
// it.
#define GM_FE_SCREEN_NAMES(X)                     \
    X(HASH_ADVANCE, "Advance")                    \
    X(HASH_RESUME_GAME, "ResumeGame")             \
    X(HASH_NONE, "NONE")                          \
    X(HASH_KEY_ITEM_DONE, "key_item_done")        \
    X(HASH_REFLECTOR, "Reflector")                \
    X(HASH_ID, "Id")                              \
    X(HASH_SURVIVOR_NAME, "SurvivorName")         \
    X(HASH_CLOST_CA_F, "ClostCaF")                \
    X(HASH_INDEX, "Index")                        \
    X(HASH_ICON, "Icon")                          \
    X(HASH_BACK_ICON, "BackIcon")                 \
    X(HASH_WEAPON1, "Weapon1")                    \
    X(HASH_WEAPON2, "Weapon2")                    \
    X(HASH_TIMES_CREATED, "TimesCreated")         \
    X(HASH_DESC, "Desc")                          \
    X(HASH_MAIN_ATK, "MainAtk")                   \
    X(HASH_ALT_ATK, "AltAtk")                     \
    X(HASH_LABEL, "Label")                        \
    X(HASH_SKILL_NAME, "SkillName")               \
    X(HASH_SKILL_DESCRIPTION, "SkillDescription") \
    X(HASH_SKILL_BUTTON, "SkillButton")           \
    X(HASH_NAME, "Name")                          \
    X(HASH_MERC_VAN, "merc_van")                  \
    X(HASH_MERC_VAN_DMG, "merc_van_dmg")          \
    X(HASH_CLOST_TUT, "ClostTut")                 \
    X(HASH_HASH, "Hash")                          \
    X(HASH_UNLOCKED, "Unlocked")

// The keyboard dialog's keys and its caps-lock glow.
#define GM_FE_KEYBOARD_KEYS(X)     \
    X(HASH_SPACE, "Space")         \
    X(HASH_BACKSPACE, "Backspace") \
    X(HASH_ACCEPT, "Accept")       \
    X(HASH_CANCEL, "Cancel")       \
    X(HASH_CAPSGLOW, "capsglow")

// The clothing screen's outfit dispensers by outfit index; entry 0 is the empty name, whose value 0 is
// that of any empty name.
#define GM_FE_OUTFIT_DISPENSERS(X)                                            \
    X(HASH_EMPTY, "")                                                         \
    X(HASH_PROLOGUE_DINER_WAITRESS, "PrologueDinerWaitress")                  \
    X(HASH_PROLOGUE_BOWLING_SHIRT, "PrologueBowlingShirt")                    \
    X(HASH_PROLOGUE_HUNTING_JACKET, "PrologueHuntingJacket")                  \
    X(HASH_PROLOGUE_OVERALLS, "PrologueOveralls")                             \
    X(HASH_KXR_CHAMPION_DISPENSER, "KXR_ChampionDispenser")                   \
    X(HASH_KXR_HELMET_DISPENSER, "KXRHelmetDispenser")                        \
    X(HASH_KXR_OUTFIT_DISPENSER, "KxrOutfitDispenser")                        \
    X(HASH_PELLOR_HELMET_DISPENSER, "PellorHelmetDispenser")                  \
    X(HASH_PELLOR_BEARD_DISPENSER, "PellorBeardDispenser")                    \
    X(HASH_PELLOR_OUTFIT_DISPENSER, "PellorOutfitDispenser")                  \
    X(HASH_PELLOR_BOOTS_DISPENSER, "PellorBootsDispenser")                    \
    X(HASH_CORBROOK_MALL_SECURITY_DISPENSER, "CorbrookMallSecurityDispenser") \
    X(HASH_ORANGE_PRISON_OUTFIT_DISPENSER, "OrangePrisonOutfitDispenser")     \
    X(HASH_HOCKEY_MASK_DISPENSER, "HockeyMaskDispenser")                      \
    X(HASH_TATTERED_CLOTHES_DISPENSER, "TatteredClothesDispenser")            \
    X(HASH_DEALER_OUTFIT_DISPENSER, "DealerOutfitDispenser")                  \
    X(HASH_DEFAULT_VARDO_HAIR_DISPENSER, "DefaultVardoHairDispenser")         \
    X(HASH_DEFAULT_VARDO_FACE_DISPENSER, "DefaultVardoFaceDispenser")         \
    X(HASH_DEFAULT_VARDO_OUTFIT_DISPENSER, "DefaultVardoOutfitDispenser")     \
    X(HASH_DEFAULT_VARDO_BOOTS_DISPENSER, "DefaultVardoBootsDispenser")       \
    X(HASH_BARE_FEET_VARDO_DISPENSER, "BareFeetVardoDispenser")               \
    X(HASH_NAKED_OUTFIT_DISPENSER, "NakedOutfitDispenser")

// The challenge results' colours by player index 0 to 3.
#define GM_FE_PLAYER_COLOURS(X)                        \
    X(HASH_PLAYER_COLOUR_RED, "player_colour_red")     \
    X(HASH_PLAYER_COLOUR_BLUE, "player_colour_blue")   \
    X(HASH_PLAYER_COLOUR_GREEN, "player_colour_green") \
    X(HASH_PLAYER_COLOUR_YELLOW, "player_colour_yellow")

// The generic dialog shows the widget named after its number of buttons, 0 to 4.
#define GM_FE_BUTTON_COUNT_WORDS(X) \
    X(HASH_NONE, "none")            \
    X(HASH_ONE, "one")              \
    X(HASH_TWO, "two")              \
    X(HASH_THREE, "three")          \
    X(HASH_FOUR, "four")

// The keyboard dialog's keys by character: "A" to "Z" (0 to 25), the digits (26 to 35), then "_", "@",
// "-" and ".". The pressed key's name is looked up over all forty; the index picks the character.
#define GM_FE_KEYBOARD_CHARACTERS(X) \
    X(HASH_A, "A")                   \
    X(HASH_B, "B")                   \
    X(HASH_C, "C")                   \
    X(HASH_D, "D")                   \
    X(HASH_E, "E")                   \
    X(HASH_F, "F")                   \
    X(HASH_G, "G")                   \
    X(HASH_H, "H")                   \
    X(HASH_I, "I")                   \
    X(HASH_J, "J")                   \
    X(HASH_K, "K")                   \
    X(HASH_L, "L")                   \
    X(HASH_M, "M")                   \
    X(HASH_N, "N")                   \
    X(HASH_O, "O")                   \
    X(HASH_P, "P")                   \
    X(HASH_Q, "Q")                   \
    X(HASH_R, "R")                   \
    X(HASH_S, "S")                   \
    X(HASH_T, "T")                   \
    X(HASH_U, "U")                   \
    X(HASH_V, "V")                   \
    X(HASH_W, "W")                   \
    X(HASH_X, "X")                   \
    X(HASH_Y, "Y")                   \
    X(HASH_Z, "Z")                   \
    X(HASH_ZERO, "Zero")             \
    X(HASH_ONE, "One")               \
    X(HASH_TWO, "Two")               \
    X(HASH_THREE, "Three")           \
    X(HASH_FOUR, "Four")             \
    X(HASH_FIVE, "Five")             \
    X(HASH_SIX, "Six")               \
    X(HASH_SEVEN, "Seven")           \
    X(HASH_EIGHT, "Eight")           \
    X(HASH_NINE, "Nine")             \
    X(HASH_UNDERSCORE, "Underscore") \
    X(HASH_AT, "At")                 \
    X(HASH_DASH, "Dash")             \
    X(HASH_DOT, "Dot")

namespace fescreennames {
GM_FE_SCREEN_NAMES(GM_FE_NAME_CONSTANT)
inline constexpr tFEName NAMES[] = {GM_FE_SCREEN_NAMES(GM_FE_NAME_ENTRY)};
}  // namespace fescreennames

namespace fekeyboardkeys {
GM_FE_KEYBOARD_KEYS(GM_FE_NAME_CONSTANT)
inline constexpr tFEName KEYS[] = {GM_FE_KEYBOARD_KEYS(GM_FE_NAME_ENTRY)};
}  // namespace fekeyboardkeys

namespace feoutfitdispensers {
GM_FE_OUTFIT_DISPENSERS(GM_FE_NAME_CONSTANT)
inline constexpr tFEName DISPENSERS[] = {GM_FE_OUTFIT_DISPENSERS(GM_FE_NAME_ENTRY)};
static_assert(sizeof(DISPENSERS) / sizeof(DISPENSERS[0]) == 23, "23 outfit dispensers");
}  // namespace feoutfitdispensers

namespace feplayercolours {
GM_FE_PLAYER_COLOURS(GM_FE_NAME_CONSTANT)
inline constexpr tFEName COLOURS[] = {GM_FE_PLAYER_COLOURS(GM_FE_NAME_ENTRY)};
static_assert(sizeof(COLOURS) / sizeof(COLOURS[0]) == 4, "four player colours");
}  // namespace feplayercolours

namespace febuttoncounts {
GM_FE_BUTTON_COUNT_WORDS(GM_FE_NAME_CONSTANT)
inline constexpr tFEName WORDS[] = {GM_FE_BUTTON_COUNT_WORDS(GM_FE_NAME_ENTRY)};
static_assert(sizeof(WORDS) / sizeof(WORDS[0]) == 5, "none to four buttons");
}  // namespace febuttoncounts

namespace fekeyboardcharacters {
GM_FE_KEYBOARD_CHARACTERS(GM_FE_NAME_CONSTANT)
inline constexpr tFEName CHARACTERS[] = {GM_FE_KEYBOARD_CHARACTERS(GM_FE_NAME_ENTRY)};
inline constexpr int32_t NUM_CHARACTERS = 40;
static_assert(sizeof(CHARACTERS) / sizeof(CHARACTERS[0]) == NUM_CHARACTERS, "forty keyboard characters");
}  // namespace fekeyboardcharacters
