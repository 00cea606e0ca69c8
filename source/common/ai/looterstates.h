// The looter's shared steps: its interrupt check, its state requests, the squad's say on a state, the
// relent test and its barks. The looter state handlers (looterstates.cpp) are built from them; tests
// call them directly.
#pragma once

#include <cstdint>

#include "source/common/animation/zombieanimnodes.h"

class cScene;
class cZombieInfo;

// A pending hit answers TAKINGDAMAGE; a looter another machine owns follows its snapshot; an exclusive
// cinematic sends it to IDLE. True when the update stops there (the state may be none, 57).
bool CheckLooterInterrupts(cZombieInfo* zombie, cScene* scene, int32_t* state);
// The squad is told of the state, then it is asked for, frozen or not.
void RequestLooterState(cZombieInfo* zombie, int32_t state);
// A live zombie may always be struck; everything else needs the squad's slot, and a strike at an
// actor an NPC holds waits for the end of the button minigame.
bool CanEnterLooterState(cZombieInfo* zombie, int32_t state);
// The looter has a path and either the train-yard battle has it outside its volumes or nothing holds
// it away from its post.
bool ShouldLooterRelent(cZombieInfo* zombie);
// The named bark for the looter's post, at its position.
void PostLooterBark(cZombieInfo* zombie, const char* name);

namespace looter {
// The looter flag byte: the combat-idle entry animation has finished once.
constexpr uint8_t FLAG_COMBAT_IDLE_READY = 0x1;
constexpr int32_t NUM_SECTORS = 5;
constexpr float RELENT_POST_DISTANCE = 2.0f;
constexpr float ARRIVED_DISTANCE_SQ = 1.44f;
constexpr float RELENT_EXTRA_TIME = 10.0f;
constexpr float STUCK_TIME = 2.0f;
constexpr float BUTTON_MINIGAME_STRIKE_TIME = 2.5f;
constexpr int32_t HOLD_MODE_NPC_ATTACHED = 1;
constexpr int32_t PROP_ACTION_SPRAY = 3;
// A sector table's entry: the key and the turn it makes (kept with the table, read by nobody).
struct tSectorEntry {
    uint32_t mKey;
    float mTurn;
};
constexpr float PI = 3.14159265f;
constexpr tSectorEntry COMBAT_IDLE_ENTRY[NUM_SECTORS] = {
    {0x14B1ACE8, -PI}, {0x5B2E1058, -PI / 2}, {0x7F98E461, 0.0f}, {0x38D46F14, PI / 2}, {0x6AF1C8E4, PI}};
constexpr tSectorEntry COMBAT_IDLE_TURN[NUM_SECTORS] = {
    {0x4B92AC15, -PI}, {0xB742BC05, -PI / 2}, {0x86FDF7B1, 0.0f}, {0x73F43569, PI / 2}, {0x5D86EB79, PI}};
constexpr tSectorEntry RELENT_START[NUM_SECTORS] = {
    {0x03CB7C1C, -PI}, {0x0D0C672C, -PI / 2}, {0x963E07B2, 0.0f}, {0x51B8CA20, PI / 2}, {0x3DBD6FD0, PI}};
constexpr uint32_t IDLE_KEYS[2] = {LOOTER_KEY_IDLE, LOOTER_KEY_IDLE_OTHER};
constexpr uint32_t WANDER_KEYS[2] = {LOOTER_KEY_WANDER, LOOTER_KEY_WANDER_OTHER};
constexpr uint32_t COMBAT_IDLE_FROM_CHASE_KEY = 0xA54CE996;
constexpr uint32_t COMBAT_IDLE_KEY = 0x86FDF7B1;
constexpr uint32_t PROP_SWAP_KEY = 0x3F1C1550;
constexpr uint32_t POINT_KEY = 0xDAF4AD30;
constexpr uint32_t TAUNT_KEYS[3] = {0x0F0E9C28, 0x0F65BC2B, 0x4698E975};
constexpr uint32_t CHASE_START_KEY = 0x5FE15B36;
constexpr uint32_t CHASE_RUN_KEY = 0x60FD7EE0;
constexpr uint32_t SPRAY_KEY = 0xAAB77629;
constexpr uint32_t SPRAY_FOLLOW_UP_KEY = 0x2E88DB02;
constexpr uint32_t KNOCK_DOWN_KEY = 0x8205409E;
constexpr uint32_t STRIKE_KEYS[6] = {0x8205409E, 0x8205409E, 0x44DF0D73, 0x4487ED70, 0x44BCFCF1, 0x0FA3C110};
constexpr uint32_t RELENT_NEAR_KEY = 0x5BF2F6CD;
constexpr uint32_t RELENT_AWAY_KEY = 0xA90B2135;
// The get-up key of the first active event, in this order; the last row is for none.
struct tGetUpEntry {
    uint32_t mEvent;
    uint32_t mKey;
};
constexpr tGetUpEntry GETUP_KEYS[4] = {
    {0x3AAAE6FF, 0x5ECDFA6F}, {0xBBF5984A, 0x1AC9C07A}, {0x05B200A0, 0x42E5A5C6}, {0xBBFDFC9A, 0xFF662CEA}};
constexpr uint32_t GETUP_DEFAULT_KEY = 0x5ECDFA6F;
constexpr uint32_t ON_FIRE_DEATH_KEYS[3] = {0xAB7AC846, 0xC055CBCB, 0xC066CBCA};
constexpr uint32_t CARRIED_PROP_HIT_KEY = 0x7A873736;
// The events TAKINGDAMAGE reads: the next reaction may start; the carried prop is thrown off.
constexpr uint32_t NEXT_REACTION_EVENT = 0xE66014AD;
constexpr uint32_t THROW_CARRIED_PROP_EVENT = 0x59B249EA;
// Keys COMBATIDLE lets finish before it decides again: the four turns, the prop swap, the taunts and
// the point.
constexpr uint32_t COMBAT_IDLE_WAIT_KEYS[9] = {0x4B92AC15, 0xB742BC05, 0x73F43569, 0x5D86EB79, 0x3F1C1550,
                                               0x0F0E9C28, 0x0F65BC2B, 0x4698E975, 0xDAF4AD30};
// The nodes the looter plays in: its own, the mercenaries' and the zombies' (the hit reactions').
constexpr int32_t LOOTER_NODE = LOOTER_ANIM_NODE;
constexpr int32_t MERCENARY_NODE = MERCENARY_ANIM_NODE;
constexpr int32_t REACTION_NODE = ZOMBIE_ANIM_NODE;
}  // namespace looter
