// The zombie kinds' animation nodes and the reading of their animations from the banks.
#include "source/common/animation/zombieanimnodes.h"

#include "library/renderlib/common/animbankmanager.h"
#include "library/systemlib/common/hash.h"
#include "source/common/animation/animationmanager.h"
#include "source/common/animation/animstates.h"

namespace {

// The shambler's footfalls: one a half cycle of the walk and the chase.
constexpr uint32_t FOOTFALL = HashName("zombie_footfall");
constexpr tZombieAnimEvent WALK_EVENTS[] = {{FOOTFALL, 0.1f, 0.2f}, {FOOTFALL, 0.6f, 0.7f}};
// The knock-down lies on its back from 0.7 s to its end, the squirm throughout: the mark by which a
// zombie's reaction kind reads "lying on the back" and its get-up is chosen.
constexpr uint32_t LYING_ON_BACK = 0xBBF5984A;
constexpr tZombieAnimEvent KNOCK_DOWN_EVENTS[] = {{LYING_ON_BACK, 0.7f, 1.5f}};
constexpr tZombieAnimEvent SQUIRM_EVENTS[] = {{LYING_ON_BACK, 0.0f, 1.0f}};

// Every attack of the zombies plays the sample swing once; its blow is the state graph's attack window
// on the swing's reference.
constexpr tZombieNodeAnimation Swing(uint32_t key) { return {key, "zombie_attack", 0, false, nullptr, 0}; }

// Every node's rows in one table, so that a row's place says which animation was read for it: the
// zombies' first, then the mercenaries', then the looter's.
constexpr tZombieNodeAnimation ANIMATIONS[] = {
    {ZOMBIE_KEY_IDLE, "zombie_idle", 0, true, nullptr, 0},
    {ZOMBIE_KEY_WANDER, "zombie_wander", 0, true, WALK_EVENTS, 2},
    {ZOMBIE_KEY_CHASE, "zombie_chase", 0, true, WALK_EVENTS, 2},
    {ZOMBIE_KEY_REACH_IDLE, "zombie_idle", 0, true, nullptr, 0},
    {ZOMBIE_KEY_KNOCKED_TO_GROUND, "zombie_hit_knocked2ground", 0, false, KNOCK_DOWN_EVENTS, 1},
    {ZOMBIE_KEY_GETUP_FROM_BACK, "zombie_getup", 0, false, nullptr, 0},
    {ZOMBIE_KEY_GETUP_FROM_BACK_ALTERNATE, "zombie_getup", 0, false, nullptr, 0},
    {ZOMBIE_KEY_GETUP, "zombie_getup", 0, false, nullptr, 0},
    {ZOMBIE_KEY_SQUIRM_ON_BACK, "zombie_squirm", 0, false, SQUIRM_EVENTS, 1},
    // Each reaction ends, so that the zombie goes back to what it did; a fall lies it down.
    {ZOMBIE_KEY_LIGHT_REACTIONS[0], "zombie_hit_light_q1", 0, false, nullptr, 0},
    {ZOMBIE_KEY_LIGHT_REACTIONS[1], "zombie_hit_light_q2", 0, false, nullptr, 0},
    {ZOMBIE_KEY_LIGHT_REACTIONS[2], "zombie_hit_light_q3", 0, false, nullptr, 0},
    {ZOMBIE_KEY_LIGHT_REACTIONS[3], "zombie_hit_light_q4", 0, false, nullptr, 0},
    {ZOMBIE_KEY_FALLS[0], "zombie_hit_knocked2ground", 0, false, KNOCK_DOWN_EVENTS, 1},
    {ZOMBIE_KEY_FALLS[1], "zombie_hit_knocked2ground", 0, false, KNOCK_DOWN_EVENTS, 1},
    {ZOMBIE_KEY_FALLS[2], "zombie_hit_knocked2ground", 0, false, KNOCK_DOWN_EVENTS, 1},
    {ZOMBIE_KEY_FALLS[3], "zombie_hit_knocked2ground", 0, false, KNOCK_DOWN_EVENTS, 1},
    {ZOMBIE_KEY_REACTION_TO_CRAWL, "zombie_hit_knocked2ground", 0, false, KNOCK_DOWN_EVENTS, 1},
    Swing(ZombieGrabAttackKeys[0][0]), Swing(ZombieGrabAttackKeys[0][1]),
    Swing(ZombieGrabAttackKeys[1][0]), Swing(ZombieGrabAttackKeys[1][1]),
    Swing(ZombieSwipeAttackKeys[0][0]), Swing(ZombieSwipeAttackKeys[0][1]),
    Swing(ZombieSwipeAttackKeys[1][0]), Swing(ZombieSwipeAttackKeys[1][1]),
    Swing(ZombieSwipeAttackKeys[2][0]), Swing(ZombieSwipeAttackKeys[2][1]),
    Swing(ZombieSwipeAttackKeys[3][0]), Swing(ZombieSwipeAttackKeys[3][1]),
    Swing(ZombieSwipeAttackKeys[4][0]), Swing(ZombieSwipeAttackKeys[4][1]),
    Swing(ZombieSwipeAttackKeys[5][0]), Swing(ZombieSwipeAttackKeys[5][1]),
    Swing(ZombieSwipeAttackKeys[6][0]), Swing(ZombieSwipeAttackKeys[6][1]),
    Swing(ZombieSwipeAttackKeys[7][0]), Swing(ZombieSwipeAttackKeys[7][1]),
    Swing(ZombieSwipeAttackKeys[8][0]), Swing(ZombieSwipeAttackKeys[8][1]),
    Swing(ZombieSwipeAttackKeys[9][0]), Swing(ZombieSwipeAttackKeys[9][1]),
    Swing(ZombieSwipeAttackKeys[10][0]), Swing(ZombieSwipeAttackKeys[10][1]),
    Swing(ZombieSwipeAttackKeys[11][0]), Swing(ZombieSwipeAttackKeys[11][1]),
    Swing(ZombieSwipeAttackKeys[12][0]), Swing(ZombieSwipeAttackKeys[12][1]),
    // The sample mercenary stands, raises and lowers his gun and aims with the zombies' idle, and
    // walks with their wander; each ends, so that his states move on.
    {MERCENARY_KEY_IDLE, "zombie_idle", 0, false, nullptr, 0},
    {MERCENARY_KEY_IDLE_LOOK, "zombie_idle", 0, false, nullptr, 0},
    {MERCENARY_KEY_RAISE, "zombie_idle", 0, false, nullptr, 0},
    {MERCENARY_KEY_AIM, "zombie_idle", 0, false, nullptr, 0},
    {MERCENARY_KEY_LOWER, "zombie_idle", 0, false, nullptr, 0},
    {MERCENARY_KEY_WALK, "zombie_wander", 0, false, WALK_EVENTS, 2},
    // The sample looter idles with the zombies' idle and wanders with their wander; each ends, so that
    // it goes from one to the other.
    {LOOTER_KEY_IDLE, "zombie_idle", 0, false, nullptr, 0},
    {LOOTER_KEY_IDLE_OTHER, "zombie_idle", 0, false, nullptr, 0},
    {LOOTER_KEY_WANDER, "zombie_wander", 0, false, WALK_EVENTS, 2},
    {LOOTER_KEY_WANDER_OTHER, "zombie_wander", 0, false, WALK_EVENTS, 2},
};
constexpr int32_t NUM_ZOMBIE_ANIMATIONS = 18 + 2 * (2 + NUM_SWIPE_ROWS);
constexpr int32_t NUM_MERCENARY_ANIMATIONS = 6;
constexpr int32_t FIRST_LOOTER_ANIMATION = NUM_ZOMBIE_ANIMATIONS + NUM_MERCENARY_ANIMATIONS;
constexpr int32_t NUM_ANIMATIONS = sizeof(ANIMATIONS) / sizeof(ANIMATIONS[0]);

constexpr tZombieAnimNode NODES[] = {
    {ZOMBIE_ANIM_NODE, 1.0f, ANIMATIONS, NUM_ZOMBIE_ANIMATIONS},
    {MERCENARY_ANIM_NODE, 1.0f, ANIMATIONS + NUM_ZOMBIE_ANIMATIONS, NUM_MERCENARY_ANIMATIONS},
    {LOOTER_ANIM_NODE, 1.0f, ANIMATIONS + FIRST_LOOTER_ANIMATION, NUM_ANIMATIONS - FIRST_LOOTER_ANIMATION},
};

// What was read for each row, and from which bytes.
struct tResolved {
    const uint8_t* mData = nullptr;
    uint32_t mSize = 0;
    tAnimation mAnimation;
};
tResolved gResolved[NUM_ANIMATIONS];

}  // namespace

const tZombieAnimNode* FindZombieAnimNode(int32_t id) {
    for (const tZombieAnimNode& node : NODES)
        if (node.mId == id) return &node;
    return nullptr;
}

const tAnimation* ResolveZombieAnimation(const cAnimBankManager* banks, const tZombieNodeAnimation& animation) {
    const std::ptrdiff_t row = &animation - ANIMATIONS;
    if (banks == nullptr || row < 0 || row >= NUM_ANIMATIONS || animation.mBankName == nullptr) return nullptr;
    if (animation.mChannel < 0 || animation.mChannel >= NUM_ANIM_BANK_CHANNELS) return nullptr;
    const tAnimBankEntry* entry = banks->FindAnimationEntryInBank(animation.mChannel, HashName(animation.mBankName));
    tResolved& resolved = gResolved[row];
    if (entry == nullptr || entry->mData == nullptr) {
        resolved = tResolved();
        return nullptr;
    }
    if (resolved.mData != entry->mData || resolved.mSize != entry->mSize) {
        resolved.mData = entry->mData;
        resolved.mSize = entry->mSize;
        if (!tAnimation::Read(entry->mData, entry->mSize, &resolved.mAnimation)) resolved.mAnimation = tAnimation();
    }
    return resolved.mAnimation.IsValid() ? &resolved.mAnimation : nullptr;
}

const cAnimRef* FindZombieAnimRef(int32_t nodeId, const tZombieNodeAnimation& animation) {
    const cAnimationManager* manager = cAnimationManager::Instance();
    const cStateGraphObject* state = manager != nullptr ? manager->GetStateNode(nodeId) : nullptr;
    if (state == nullptr || animation.mBankName == nullptr) return nullptr;
    return FindAnimRefByHash(state, HashName(animation.mBankName));
}
