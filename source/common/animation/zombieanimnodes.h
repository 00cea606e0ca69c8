// The animations the zombie kinds play, by state-graph node: under each node its animations by key,
// with the bank animation each stands for, its looping flag and its marker windows. This table stands
// in for the animations of nodes 885 (zombies), 417 (mercenaries) and 391 (the looter), which the state
// graphs do not list by key; a node id it lacks is a node that does not exist. The event objects of an
// animation (attack windows and the like) are the state graph's, on the reference of its bank animation.
#pragma once

#include <cstdint>

#include "library/renderlib/common/animdecompressionbuffer.h"
#include "library/systemlib/common/hash.h"

class cAnimBankManager;
class cAnimRef;

// An event window of an animation, in seconds of the animation.
struct tZombieAnimEvent {
    uint32_t mEvent = 0;  // the event's name hash
    float mStart = 0.0f;
    float mEnd = 0.0f;
};

struct tZombieNodeAnimation {
    uint32_t mKey = 0;                // what the zombie asks for
    const char* mBankName = nullptr;  // the animation's name in the zombie bank
    int32_t mChannel = 0;             // the bank channel it is in
    bool mLooping = false;
    const tZombieAnimEvent* mEvents = nullptr;
    int32_t mEventCount = 0;
};

struct tZombieAnimNode {
    int32_t mId = 0;
    float mRate = 1.0f;  // the node's play rate
    const tZombieNodeAnimation* mAnimations = nullptr;
    int32_t mCount = 0;
};

constexpr int32_t ZOMBIE_ANIM_NODE = 885;
constexpr int32_t MERCENARY_ANIM_NODE = 417;
constexpr int32_t LOOTER_ANIM_NODE = 391;

// The node of an id; none for an id the table lacks.
const tZombieAnimNode* FindZombieAnimNode(int32_t id);

// The playable animation of a node animation from the banks, read once per bank data and kept while
// the bank's bytes stay; none when no bank holds it or its bytes are no animation.
const tAnimation* ResolveZombieAnimation(const cAnimBankManager* banks, const tZombieNodeAnimation& animation);

// The zombies' attack keys by [row][column]: the swipes and the grabs the attack state draws from.
inline constexpr int32_t NUM_SWIPE_ROWS = 13;
inline constexpr uint32_t ZombieSwipeAttackKeys[NUM_SWIPE_ROWS][2] = {
    {0x1126165B, 0xAE7D83B7}, {0x39BF4645, 0x0ACBB5A9}, {0x710FCCB7, 0xB8CA0C1B}, {0xCD5DFEA9, 0x4A65DB05},
    {0x1962E6A5, 0x95D75F09}, {0x329E76BB, 0x8EB1CE17}, {0xCF74A77B, 0x95D75F09}, {0x73378C4D, 0xAE7D83B7},
    {0x54BE5C53, 0x0ACBB5A9}, {0x0F78DA85, 0x4A65DB05}, {0x7DDD0B9B, 0x95D75F09}, {0x5ACA13FA, 0x8EB1CE17},
    {0x418E83E4, 0x8EB1CE17},
};
inline constexpr uint32_t ZombieGrabAttackKeys[2][2] = {{0x6CCEF107, 0xFB6276AB}, {0xD9ED990A, 0x9B986666}};

// The state graph's reference for a node animation: under the state of the node's id, the one whose
// animation hash names the bank animation the row plays. Its events are those the zombie side drives;
// none without a state graph, that state or such a reference.
const cAnimRef* FindZombieAnimRef(int32_t nodeId, const tZombieNodeAnimation& animation);

// The sample zombie keys the sample animation sets name, and the bank names they stand for.
constexpr uint32_t ZOMBIE_KEY_IDLE = 0x1b13e121;
constexpr uint32_t ZOMBIE_KEY_WANDER = 0x20c9ed62;
constexpr uint32_t ZOMBIE_KEY_CHASE = 0x704d3f8f;
constexpr uint32_t ZOMBIE_KEY_REACH_IDLE = 0x00895323;
// The knock-down reaction (the hit reaction choice's "zombie_hit_knocked2ground"), the get-ups from
// lying on the back (ordinary and alternate bodies) and from elsewhere, and the squirm on the back.
constexpr uint32_t ZOMBIE_KEY_KNOCKED_TO_GROUND = HashName("zombie_hit_knocked2ground");
constexpr uint32_t ZOMBIE_KEY_GETUP_FROM_BACK = 0xA4F344B0;
constexpr uint32_t ZOMBIE_KEY_GETUP_FROM_BACK_ALTERNATE = 0xD4F02669;
constexpr uint32_t ZOMBIE_KEY_GETUP = 0xCADD026D;
constexpr uint32_t ZOMBIE_KEY_SQUIRM_ON_BACK = 0xD2533DA2;
// The light reactions of the hit reaction choice, one a quadrant, and the four falls a zombie whose
// reaction leaves it without health draws from (the sample plays its knock-down for each).
constexpr uint32_t ZOMBIE_KEY_LIGHT_REACTIONS[4] = {HashName("zombie_hit_light_q1"), HashName("zombie_hit_light_q2"),
                                                    HashName("zombie_hit_light_q3"), HashName("zombie_hit_light_q4")};
constexpr uint32_t ZOMBIE_KEY_FALLS[4] = {0x11AD3F72, 0x6E51D8BE, 0x02E42C27, 0x7743818B};
// The reaction that takes a zombie struck low to the ground to crawl.
constexpr uint32_t ZOMBIE_KEY_REACTION_TO_CRAWL = HashName("zombie_hit_reactiontocrawl_a");
// The sample mercenary's keys: his two first idles, raising, aiming with and lowering his gun, and the
// walk back to his post.
constexpr uint32_t MERCENARY_KEY_IDLE = 0x6872F6AE;
constexpr uint32_t MERCENARY_KEY_IDLE_LOOK = 0x52E742E3;
constexpr uint32_t MERCENARY_KEY_RAISE = 0xB16B1830;
constexpr uint32_t MERCENARY_KEY_AIM = 0xAD493FFF;
constexpr uint32_t MERCENARY_KEY_LOWER = 0x7998C65B;
constexpr uint32_t MERCENARY_KEY_WALK = 0x5C73ED7B;
// The sample looter's keys: its two idles and its two wanders.
constexpr uint32_t LOOTER_KEY_IDLE = 0x963E07B2;
constexpr uint32_t LOOTER_KEY_IDLE_OTHER = 0xCD959C60;
constexpr uint32_t LOOTER_KEY_WANDER = 0x0DFA35BD;
constexpr uint32_t LOOTER_KEY_WANDER_OTHER = 0x0DE715BE;
