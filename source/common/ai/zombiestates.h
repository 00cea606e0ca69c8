// The state numbers shared by zombies, mercenaries and looters, their names, and the kinds of zombie a
// BodyType makes. Both are tables written once; every name, test and lookup derives from them.
#pragma once

#include <cstdint>

// The kinds of zombie. Columns: kind, idle state, dead state, taking-damage state, the animation
// state-graph node every animation of the kind plays in.
#define ZOMBIE_KIND_TABLE(X)      \
    X(ZOMBIE, 0, 6, 5, 885)       \
    X(MERCENARY, 26, 41, 28, 417) \
    X(LOOTER, 42, 52, 45, 391)

enum class eZombieKind : int32_t {
#define ZOMBIE_KIND_ENUM(kind, idle, dead, damage, node) kind,
    ZOMBIE_KIND_TABLE(ZOMBIE_KIND_ENUM)
#undef ZOMBIE_KIND_ENUM
        NONE,  // the kind of the two no-state entries
};

// The states in number order. Columns: long name (the enumerator), short name, kind, and the three
// marks: dead, idle, taking damage. 56 ends the list and 57 means no state; neither is a real state.
#define ZOMBIE_STATE_TABLE(X)                                              \
    X(ZOMBIESTATE_IDLE, "Z_IDLE", ZOMBIE, 0, 1, 0)                         \
    X(ZOMBIESTATE_CHASE, "Z_CHASE", ZOMBIE, 0, 0, 0)                       \
    X(ZOMBIESTATE_RAGDOLL, "Z_RAGDOLL", ZOMBIE, 0, 0, 0)                   \
    X(ZOMBIESTATE_FROZENRAGDOLL, "Z_FROZENRAGDOLL", ZOMBIE, 0, 0, 0)       \
    X(ZOMBIESTATE_ATTACK, "Z_ATTACK", ZOMBIE, 0, 0, 0)                     \
    X(ZOMBIESTATE_TAKINGDAMAGE, "Z_TAKINGDAMAGE", ZOMBIE, 0, 0, 1)         \
    X(ZOMBIESTATE_DEAD, "Z_DEAD", ZOMBIE, 1, 0, 0)                         \
    X(ZOMBIESTATE_CRAWLIDLE, "Z_CRAWLIDLE", ZOMBIE, 0, 0, 0)               \
    X(ZOMBIESTATE_CRAWLING, "Z_CRAWLING", ZOMBIE, 0, 0, 0)                 \
    X(ZOMBIESTATE_POSE, "Z_POSE", ZOMBIE, 0, 0, 0)                         \
    X(ZOMBIESTATE_GETUP, "Z_GETUP", ZOMBIE, 0, 0, 0)                       \
    X(ZOMBIESTATE_GRAPPLE, "Z_GRAPPLE", ZOMBIE, 0, 0, 0)                   \
    X(ZOMBIESTATE_WANDER, "Z_WANDER", ZOMBIE, 0, 0, 0)                     \
    X(ZOMBIESTATE_SQUIRM, "Z_SQUIRM", ZOMBIE, 0, 0, 0)                     \
    X(ZOMBIESTATE_HANGING, "Z_HANGING", ZOMBIE, 0, 0, 0)                   \
    X(ZOMBIESTATE_SLIPPING, "Z_SLIPPING", ZOMBIE, 0, 0, 0)                 \
    X(ZOMBIESTATE_GASIDLE2CHASE, "Z_GASIDLE2CHASE", ZOMBIE, 0, 0, 0)       \
    X(ZOMBIESTATE_GASDEATH, "Z_GASDEATH", ZOMBIE, 0, 0, 0)                 \
    X(ZOMBIESTATE_FEASTING, "Z_FEASTING", ZOMBIE, 0, 0, 0)                 \
    X(ZOMBIESTATE_PICKUP, "Z_PICKUP", ZOMBIE, 0, 0, 0)                     \
    X(ZOMBIESTATE_HAMSTROBALLCAGE, "Z_HAMSTROBALLCAGE", ZOMBIE, 0, 0, 0)   \
    X(ZOMBIESTATE_FALLING, "Z_FALLING", ZOMBIE, 0, 0, 0)                   \
    X(ZOMBIESTATE_LEDGE, "Z_LEDGE", ZOMBIE, 0, 0, 0)                       \
    X(ZOMBIESTATE_RIDINGPUSHABLE, "Z_RIDINGPUSHABLE", ZOMBIE, 0, 0, 0)     \
    X(ZOMBIESTATE_GRAPPLESECONDARY, "Z_GRAPPLESECONDARY", ZOMBIE, 0, 0, 0) \
    X(ZOMBIESTATE_HELDBYACTOR, "Z_HELDBYACTOR", ZOMBIE, 0, 0, 0)           \
    X(MERCSTATE_IDLE, "M_IDLE", MERCENARY, 0, 1, 0)                        \
    X(MERCSTATE_WANDER, "M_WANDER", MERCENARY, 0, 0, 0)                    \
    X(MERCSTATE_TAKINGDAMAGE, "M_TAKINGDAMAGE", MERCENARY, 0, 0, 1)        \
    X(MERCSTATE_STRAFE, "M_STRAFE", MERCENARY, 0, 0, 0)                    \
    X(MERCSTATE_IDLE2AIM, "M_IDLE2AIM", MERCENARY, 0, 0, 0)                \
    X(MERCSTATE_AIM, "M_AIM", MERCENARY, 0, 0, 0)                          \
    X(MERCSTATE_AIM2IDLE, "M_AIM2IDLE", MERCENARY, 0, 0, 0)                \
    X(MERCSTATE_CHASE, "M_CHASE", MERCENARY, 0, 0, 0)                      \
    X(MERCSTATE_SHOOT, "M_SHOOT", MERCENARY, 0, 0, 0)                      \
    X(MERCSTATE_MELEE, "M_MELEE", MERCENARY, 0, 0, 0)                      \
    X(MERCSTATE_GRENADE, "M_GRENADE", MERCENARY, 0, 0, 0)                  \
    X(MERCSTATE_RELOAD, "M_RELOAD", MERCENARY, 0, 0, 0)                    \
    X(MERCSTATE_RELOADJAM, "M_RELOADJAM", MERCENARY, 0, 0, 0)              \
    X(MERCSTATE_GETUP, "M_GETUP", MERCENARY, 0, 0, 0)                      \
    X(MERCSTATE_RELENT, "M_RELENT", MERCENARY, 0, 0, 0)                    \
    X(MERCSTATE_DEAD, "M_DEAD", MERCENARY, 1, 0, 0)                        \
    X(LOOTERSTATE_IDLE, "L_IDLE", LOOTER, 0, 1, 0)                         \
    X(LOOTERSTATE_WANDER, "L_WANDER", LOOTER, 0, 0, 0)                     \
    X(LOOTERSTATE_POINT, "L_POINT", LOOTER, 0, 0, 0)                       \
    X(LOOTERSTATE_TAKINGDAMAGE, "L_TAKINGDAMAGE", LOOTER, 0, 0, 1)         \
    X(LOOTERSTATE_COMBATIDLE, "L_COMBATIDLE", LOOTER, 0, 0, 0)             \
    X(LOOTERSTATE_CHASE, "L_CHASE", LOOTER, 0, 0, 0)                       \
    X(LOOTERSTATE_GETUP, "L_GETUP", LOOTER, 0, 0, 0)                       \
    X(LOOTERSTATE_MELEE, "L_MELEE", LOOTER, 0, 0, 0)                       \
    X(LOOTERSTATE_TAUNT, "L_TAUNT", LOOTER, 0, 0, 0)                       \
    X(LOOTERSTATE_RELENT, "L_RELENT", LOOTER, 0, 0, 0)                     \
    X(LOOTERSTATE_DEAD, "L_DEAD", LOOTER, 1, 0, 0)                         \
    X(ZOMBIESTATE_REACHUP, "Z_REACHUP", ZOMBIE, 0, 0, 0)                   \
    X(ZOMBIESTATE_SLOTFONDLING, "Z_SLOTFONDLING", ZOMBIE, 0, 0, 0)         \
    X(ZOMBIESTATE_BLOCKED, "Z_BLOCKED", ZOMBIE, 0, 0, 0)

enum eZombieState : int32_t {
#define ZOMBIE_STATE_ENUM(state, shortName, kind, dead, idle, damage) state,
    ZOMBIE_STATE_TABLE(ZOMBIE_STATE_ENUM)
#undef ZOMBIE_STATE_ENUM
        ZOMBIESTATE_MAX,  // 56, "Max"
    ZOMBIESTATE_NONE,     // 57, "None"
};
static_assert(ZOMBIESTATE_BLOCKED == 55 && ZOMBIESTATE_MAX == 56 && ZOMBIESTATE_NONE == 57);

// Number of names: the real states, "Max" and "None".
constexpr int32_t NUM_ZOMBIE_STATE_NAMES = ZOMBIESTATE_NONE + 1;

// True for 0 to 55: only these have handlers, and only these index a state table.
constexpr bool IsRealZombieState(int32_t state) { return state >= ZOMBIESTATE_IDLE && state < ZOMBIESTATE_MAX; }

// The long name ("ZOMBIESTATE_IDLE") and the short name ("Z_IDLE"); 56 "Max", 57 "None" in both, and
// "None" for any other number.
const char* GetZombieStateName(int32_t state);
const char* GetZombieStateShortName(int32_t state);
// The kind a real state belongs to; NONE for any other number.
eZombieKind GetZombieStateKind(int32_t state);
bool IsZombieDeadState(int32_t state);
bool IsZombieIdleState(int32_t state);
bool IsZombieTakingDamageState(int32_t state);

// The kind's own states and node.
struct tZombieKindInfo {
    int32_t mIdleState;
    int32_t mDeadState;
    int32_t mTakingDamageState;
    int32_t mDefaultAnimNode;
};
// The record of a kind; the zombie's for NONE.
const tZombieKindInfo& GetZombieKindInfo(eZombieKind kind);

// BodyTypes: 22 the looter, 23 to 26 mercenaries, 28 the gas zombie (an ordinary zombie otherwise);
// every other value, -1 and out-of-range ones included, an ordinary zombie.
constexpr int32_t NUM_ZOMBIE_BODY_TYPES = 36;
constexpr int32_t BODYTYPE_LOOTER = 22;
constexpr int32_t BODYTYPE_FIRST_MERCENARY = 23;
constexpr int32_t BODYTYPE_LAST_MERCENARY = 26;
constexpr int32_t BODYTYPE_GAS_ZOMBIE = 28;
// BodyTypes 0 to 31 have records of their own; 32 to 35 share the record of type 0.
constexpr int32_t NUM_BODY_TYPE_RECORDS = 32;
constexpr eZombieKind GetZombieKindOfBodyType(int32_t bodyType) {
    return bodyType == BODYTYPE_LOOTER                                                   ? eZombieKind::LOOTER
           : bodyType >= BODYTYPE_FIRST_MERCENARY && bodyType <= BODYTYPE_LAST_MERCENARY ? eZombieKind::MERCENARY
                                                                                         : eZombieKind::ZOMBIE;
}
// The BodyType record a BodyType uses: its own below 32, type 0's for 32 to 35, none (-1) otherwise.
constexpr int32_t GetBodyTypeRecordIndex(int32_t bodyType) {
    return bodyType >= 0 && bodyType < NUM_BODY_TYPE_RECORDS                       ? bodyType
           : bodyType >= NUM_BODY_TYPE_RECORDS && bodyType < NUM_ZOMBIE_BODY_TYPES ? 0
                                                                                   : -1;
}
