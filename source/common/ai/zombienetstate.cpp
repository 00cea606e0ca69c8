// The zombie's co-op state: what the owning machine writes into its snapshot each frame, and how a
// machine that does not own the zombie follows the snapshots it receives.
#include <cmath>

#include "library/systemlib/common/debug.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/battlemanager/battlemanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/minigamemanager/minigamemanager.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/animation/zombieanimnodes.h"
#include "source/common/assets/assetmanagers/zombiemanager/zombiemanager.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/scene.h"
#include "source/common/online/onlinesession.h"

namespace {

using tInfo = tZombieDeadReckonInfo;
using tSnapshot = tZombieDeadReckonSnapshot;

constexpr float JUMP_DISTANCE = 3.0f;
// Each blend step covers a tenth of what remains and leaves nine tenths, so about 35 percent of a
// correction is left after ten steps.
constexpr float BLEND_FRACTION = 0.1f;
// The writer tests against these two limits before it shifts the values into the packed word,
// where a larger number would spill into the neighbouring bits.
constexpr uint32_t MAX_SENT_TARGET_KIND = 7;
constexpr int32_t MAX_SENT_TARGET_ID = 8191;
// Actor ids on the wire: the players 0 to 3, the NPC slots 0 to 9 as 10 to 19.
constexpr int32_t LAST_PLAYER_ID = 3;
// Id 10 is NPC slot 0 and id 19 is slot 9. The ids 4 to 9 lie between the two ranges and name
// nobody.
constexpr int32_t FIRST_NPC_ID = 10;
constexpr int32_t NUM_NPC_IDS = 10;
constexpr int32_t MOUNTED_BATTLE = 18;
constexpr int32_t MINIGAME_HOLDS_ZOMBIES_A = 4;
constexpr int32_t MINIGAME_HOLDS_ZOMBIES_B = 5;
// Damage animations with these keys play on the mercenary node; with another key even a
// mercenary's damage animation plays on the zombie node.
constexpr uint32_t MERC_REACTION_KEYS[] = {0xDFA3B700, 0x458CFECC, 0x9ED6E6A4, 0x3A855D7F};

// Zombies, mercenaries and looters have separate numbers for the same condition. This test and the
// two after it accept all three without checking which kind of zombie is asked about.
bool IsTakingDamageState(int32_t state) {
    return state == ZOMBIESTATE_TAKINGDAMAGE || state == MERCSTATE_TAKINGDAMAGE || state == LOOTERSTATE_TAKINGDAMAGE;
}
bool IsGetUpState(int32_t state) {
    return state == ZOMBIESTATE_GETUP || state == MERCSTATE_GETUP || state == LOOTERSTATE_GETUP;
}
bool IsDeadStateNumber(int32_t state) {
    return state == ZOMBIESTATE_DEAD || state == MERCSTATE_DEAD || state == LOOTERSTATE_DEAD;
}
bool IsMercReactionKey(uint32_t key) {
    for (uint32_t each : MERC_REACTION_KEYS)
        if (each == key) return true;
    return false;
}

// A null scene gives a null manager, so callers need just one null test before they go on.
cAIManager* AIOf(cScene* scene) { return scene != nullptr ? scene->GetAIManager() : nullptr; }

// What stops a remote zombie from taking what its owner sent: boss battle 18 running for a
// mercenary or looter, or no session client, or one that is stopping.
bool IsFollowingBlocked(const cZombieInfo& zombie, cScene* scene) {
    cAIManager* ai = AIOf(scene);
    cBattleManager* battles = ai != nullptr ? ai->GetBattleManager() : nullptr;
    const cBattleInterface* battle = battles != nullptr ? battles->GetBattle(MOUNTED_BATTLE) : nullptr;
    // The battle holds up mercenaries and looters only while it is in its running state; ordinary
    // zombies go on to the session test.
    if (battle != nullptr && battle->mState == cBattleInterface::STATE_RUNNING && zombie.IsMercenaryOrLooter()) return true;
    return GetActiveSessionClient() == nullptr || IsSessionClosing();
}

struct tSlotAnimation {
    uint32_t mKey = 0;
    bool mLooping = false;
    bool mFinished = false;
};
// Looks at slot 0 alone. Without animation info or a resource in that slot the key stays 0, which
// callers read as nothing playing.
tSlotAnimation SlotAnimation(const cZombieInfo& zombie) {
    tSlotAnimation out;
    const tZombieAnimInfo* anim = zombie.GetAnimInfo();
    if (anim == nullptr || anim->mSlots[0].mResource == nullptr) return out;
    out.mKey = anim->mSlots[0].mAnimation;
    out.mLooping = anim->mSlots[0].mLooping;
    // A looping animation is never reported as finished.
    out.mFinished = !out.mLooping && zombie.IsAnimSlotFinished();
    return out;
}

// The body type test comes first, then the looter test; whatever passes neither uses the zombie
// node.
int32_t KindNode(const cZombieInfo& zombie) {
    if (zombie.IsBodyType23To26()) return MERCENARY_ANIM_NODE;
    if (zombie.IsLooter()) return LOOTER_ANIM_NODE;
    return ZOMBIE_ANIM_NODE;
}

// The received target becomes the current one when its object exists here; anything else leaves
// the target list as it is. Ids resolve through the scene's slots and the one zombie resolver.
void TakeReceivedTarget(cZombieInfo& zombie, cScene* scene, int32_t kind, int32_t id) {
    cAIManager* ai = AIOf(scene);
    switch (kind) {
        case tZombieTarget::KIND_PROP: {
            cEnvironmentManager* environment = ai != nullptr ? ai->GetEnvironmentManager() : nullptr;
            if (cDynamicProp* prop = environment != nullptr ? environment->GetDynamicPropByInstanceId(id) : nullptr)
                zombie.SelectPropTarget(prop);
            break;
        }
        case tZombieTarget::KIND_ACTOR: {
            cGameActor* actor = nullptr;
            // The second argument separates players from NPCs: id 2 asks for player 2, while id 12
            // asks for NPC slot 2. An id outside both ranges leaves the actor null and the target
            // unchanged.
            if (scene != nullptr && id >= 0 && id <= LAST_PLAYER_ID)
                actor = scene->GetPlayerOrNPC(id, 0);
            else if (scene != nullptr && id >= FIRST_NPC_ID && id < FIRST_NPC_ID + NUM_NPC_IDS)
                actor = scene->GetPlayerOrNPC(id - FIRST_NPC_ID, 1);
            if (actor != nullptr) zombie.SelectActorTarget(actor);
            break;
        }
        case tZombieTarget::KIND_ZOMBIE: {
            cZombieManager* manager = scene != nullptr ? scene->GetZombieManager() : nullptr;
            if (cZombieInfo* other = manager != nullptr ? manager->ResolveZombieIndex(id) : nullptr)
                zombie.SelectZombieTarget(other);
            break;
        }
        case tZombieTarget::KIND_LOCATION: {
            // Locations travel by their value: one the zombie already knows becomes current.
            tZombieUpdateInfo* info = zombie.GetUpdateInfo();
            if (info == nullptr) break;
            // The loop is bounded by the array size as well as by the stored count, so a count
            // that is too large cannot lead it past the array. The first location with the same
            // value wins.
            for (int32_t n = 0; n < info->mNumTargets && n < tZombieUpdateInfo::MAX_TARGETS; ++n) {
                if (info->mTargets[n].mKind == tZombieTarget::KIND_LOCATION && info->mTargets[n].mLocationValue == id) {
                    info->mCurrentTarget = n;
                    break;
                }
            }
            break;
        }
        default: break;
    }
}

}  // namespace

// Sorts states by how their heading travels. Class 1 sends the body heading and turns toward it
// gradually, class 2 sets the facing alone, class 3 faces the target, and class 4 sets facing and
// desired heading together. A mercenary taking damage is in class 2, unlike the other two kinds,
// and an unlisted state falls into class 1. The sender and the receiver both consult this table,
// so two machines with different tables would disagree about what a heading means.
int32_t cZombieInfo::GetStateSyncClass(int32_t state) {
    switch (state) {
        case ZOMBIESTATE_WANDER:
        case MERCSTATE_IDLE:
        case MERCSTATE_WANDER:
        case MERCSTATE_TAKINGDAMAGE:
        case MERCSTATE_GETUP:
        case MERCSTATE_RELENT:
        case LOOTERSTATE_WANDER:
        case LOOTERSTATE_RELENT: return 2;
        case ZOMBIESTATE_CHASE:
        case ZOMBIESTATE_ATTACK:
        case MERCSTATE_STRAFE:
        case MERCSTATE_IDLE2AIM:
        case MERCSTATE_AIM:
        case MERCSTATE_AIM2IDLE:
        case MERCSTATE_CHASE:
        case MERCSTATE_SHOOT:
        case MERCSTATE_MELEE:
        case MERCSTATE_GRENADE:
        case MERCSTATE_RELOAD:
        case MERCSTATE_RELOADJAM:
        case LOOTERSTATE_COMBATIDLE:
        case LOOTERSTATE_CHASE:
        case LOOTERSTATE_MELEE:
        case LOOTERSTATE_TAUNT: return 3;
        case ZOMBIESTATE_TAKINGDAMAGE:
        case LOOTERSTATE_TAKINGDAMAGE: return 4;
        default: return 1;
    }
}

// Fills the snapshot from the zombie's present state. The state is passed in rather than read from
// the zombie, and a null zombie leaves the snapshot untouched.
void cZombieInfo::WriteDeadReckonSnapshot(tZombieDeadReckonSnapshot& snapshot, int32_t state, cZombieInfo* zombie,
                                          cScene*) {
    if (zombie == nullptr) return;
    // A zombie without a dead reckoning record is written with owner 0 and ownership kind 0.
    const uint32_t flags = zombie->mDeadReckonInfo != nullptr ? zombie->mDeadReckonInfo->mFlags : 0;
    const uint32_t owner = flags & 0x3u;
    const uint32_t ownership = (flags & tInfo::OWNERSHIP_KIND_MASK) >> tInfo::OWNERSHIP_KIND_SHIFT;
    // Only the three fields written here are cleared first; the other bits of the packed word are
    // kept. The mask cuts off state bits that do not fit the field.
    snapshot.mPacked = (snapshot.mPacked & ~(tSnapshot::STATE_MASK | tSnapshot::OWNER_MASK | tSnapshot::OWNERSHIP_KIND_MASK)) |
                       (static_cast<uint32_t>(state) & tSnapshot::STATE_MASK) | (owner << tSnapshot::OWNER_SHIFT) |
                       (ownership << tSnapshot::OWNERSHIP_KIND_SHIFT);
    const tZombieUpdateInfo* info = zombie->mUpdateInfo;
    // Key 0 stands for no animation; ActivateFromNetwork replaces it with the idle key.
    snapshot.mAnimation = info != nullptr ? info->mCurrentAnimation : 0;
    snapshot.SetPosition(zombie->GetPosition());
    const int32_t syncClass = GetStateSyncClass(state);
    // The whole chain of tests is the condition of the choice. Classes 1 and 4, and zombies
    // without update info, send the body heading; classes 2 and 3 send the facing.
    snapshot.mHeading = syncClass == 1 || syncClass == 4 || info == nullptr ? zombie->mHeading : info->mFacing;
    int32_t kind = tZombieTarget::KIND_NONE;
    int32_t id = 0;
    zombie->GetCurrentTargetInfo(&kind, &id);
    // Both target fields are emptied before the test, because new values are merged in with OR and
    // would otherwise mix with the bits of the last target. Id 8191 is still sent, while 8192
    // leaves the fields empty.
    snapshot.mPacked &= ~(tSnapshot::TARGET_KIND_MASK | tSnapshot::TARGET_ID_MASK);
    // What does not fit the 3-bit kind and 13-bit id fields goes out as no target.
    if (kind >= 0 && static_cast<uint32_t>(kind) <= MAX_SENT_TARGET_KIND && id >= 0 && id <= MAX_SENT_TARGET_ID) {
        snapshot.mPacked |= (static_cast<uint32_t>(kind) << tSnapshot::TARGET_KIND_SHIFT) |
                            (static_cast<uint32_t>(id) << tSnapshot::TARGET_ID_SHIFT);
    }
}

// Runs one step of following the owner, and every path returns true. Without a fresh snapshot the
// zombie goes on blending toward the last one. With a fresh one it takes the target, then position
// and heading, then the state, and last the animation. When the caller passes a pointer for the
// desired state, a new state is handed back there instead of being set on the zombie.
bool cZombieInfo::FollowRemoteState(cZombieInfo* zombie, cScene* scene, int32_t* desired) {
    if (zombie == nullptr || zombie->mDeadReckonInfo == nullptr) return true;
    tInfo& record = *zombie->mDeadReckonInfo;
    const int32_t current = zombie->GetState();
    // While the zombie is held or is a ragdoll nothing is followed. These early returns come
    // before the waiting flag is cleared, so a snapshot that arrives meanwhile is still waiting
    // when the hold ends.
    if (current == ZOMBIESTATE_SLOTFONDLING || current == ZOMBIESTATE_HELDBYACTOR || current == ZOMBIESTATE_RAGDOLL ||
        zombie->GetDesiredState() == ZOMBIESTATE_HELDBYACTOR)
        return true;
    // A grabbing or holding actor stops the following even when neither the current nor the
    // desired state shows it.
    if (const tZombieUpdateInfo* info = zombie->mUpdateInfo) {
        if (info->mGrabbingActor != nullptr || info->mHoldingActor != nullptr) return true;
    }
    cAIManager* ai = AIOf(scene);
    const cMiniGameManager* minigames = ai != nullptr ? ai->GetMiniGameManager() : nullptr;
    const int32_t minigame = minigames != nullptr ? minigames->GetCurrentMiniGame() : cMiniGameManager::MINIGAME_NONE;
    if (minigame == MINIGAME_HOLDS_ZOMBIES_A || minigame == MINIGAME_HOLDS_ZOMBIES_B) return true;

    const int32_t node = KindNode(*zombie);
    const bool mercenary = zombie->IsBodyType23To26();
    tSnapshot& snapshot = record.GetCurrentSnapshot();
    const int32_t received = snapshot.GetState();
    if ((record.mFlags & tInfo::SNAPSHOT_WAITING) == 0 || received == ZOMBIESTATE_NONE) {
        // Nothing new was taken in this call, so the applied mark of the previous snapshot is
        // withdrawn.
        record.mFlags &= ~tInfo::SNAPSHOT_APPLIED;
        // Facing is refreshed here because ApplyDeadReckonSnapshot runs only when a snapshot
        // arrives, and the target may move in between.
        if (GetStateSyncClass(current) == 3 && !mercenary) zombie->FaceTargetOrSnapshot();
        if (IsGetUpState(current)) {
            const tSlotAnimation slot = SlotAnimation(*zombie);
            // A get-up animation that has ended gives way to the idle one while the zombie waits
            // for the owner's next state.
            if (slot.mKey != 0 && slot.mFinished)
                zombie->PlayNetworkAnimation(node, mercenary ? NETWORK_MERC_IDLE_KEY : NETWORK_IDLE_KEY, true);
        }
        // The mercenary's aim-facing step belongs to the mercenary states; nothing to do until they land.
        zombie->BlendTowardDeadReckon(scene);
        return true;
    }

    // The flags must change before the snapshot is applied: applying it may set the blend flag
    // again, and clearing afterwards would lose the new correction. Clearing the waiting flag
    // ensures that each snapshot is applied once.
    record.mFlags = (record.mFlags & ~(tInfo::SNAPSHOT_WAITING | tInfo::POSITION_BLEND)) | tInfo::SNAPSHOT_APPLIED;
    // The target is taken first because applying the snapshot can turn the zombie through
    // FaceTargetOrSnapshot.
    TakeReceivedTarget(*zombie, scene, snapshot.GetTargetKind(), snapshot.GetTargetId());
    zombie->ApplyDeadReckonSnapshot(scene);
    if (received != current) {
        if (!IsRealZombieState(received)) {
            // A peer's number outside the states: the zombie keeps what it does.
            dbLog("FollowRemoteState - zombie %d received state %d, ignored\n", zombie->GetZombieIndex(), received);
        } else if (desired != nullptr) {
            *desired = received;
        } else {
            // Without an output pointer the state is requested on the zombie itself, with its
            // present keep-updating setting passed along.
            zombie->SetDesiredState(received, zombie->GetKeepUpdating());
        }
    }

    const tSlotAnimation slot = SlotAnimation(*zombie);
    // A finished damage animation does not count as finished while the zombie is still in that
    // state, so repeated snapshots do not replay the same reaction. In other states a finished
    // animation is played again.
    const bool finished = slot.mFinished && !IsTakingDamageState(current);
    // The right animation is already under way, so only the position and heading need work; asking
    // for it again with each snapshot would be needless.
    if (slot.mKey == snapshot.mAnimation && !finished) {
        zombie->BlendTowardDeadReckon(scene);
        return true;
    }
    uint32_t key = snapshot.mAnimation;
    int32_t playNode = node;
    if (IsGetUpState(received)) {
        // The owner may still send the get-up key after the animation has ended here, or after
        // idle has taken over. Idle is chosen in both cases, so the zombie does not rise a second
        // time.
        if ((slot.mKey == key && slot.mFinished) || slot.mKey == NETWORK_IDLE_KEY) key = NETWORK_IDLE_KEY;
    } else if (IsTakingDamageState(received)) {
        // A new reaction while the zombie is already taking damage clears the move request before
        // the animation changes.
        if (current == received) zombie->SetMoveRequest(false, 0, 0.0f, false);
        playNode = mercenary && IsMercReactionKey(key) ? MERCENARY_ANIM_NODE : ZOMBIE_ANIM_NODE;
    } else if (IsDeadStateNumber(received)) {
        playNode = ZOMBIE_ANIM_NODE;
    }
    // The test uses the mercenary's state before this step, not the received one. A wandering
    // mercenary told to shoot still takes the sent animation; one already shooting does not.
    if (!(mercenary && GetStateSyncClass(current) == 3)) zombie->PlayNetworkAnimation(playNode, key, true);
    zombie->BlendTowardDeadReckon(scene);
    return true;
}

// Brings position and heading over from the current snapshot. Ordinary zombies and looters taking
// damage are placed exactly, a mercenary taking damage keeps its own position, and other states
// either jump or blend.
void cZombieInfo::ApplyDeadReckonSnapshot(cScene* scene) {
    if (mDeadReckonInfo == nullptr || IsFollowingBlocked(*this, scene)) return;
    tSnapshot& snapshot = mDeadReckonInfo->GetCurrentSnapshot();
    const int32_t state = snapshot.GetState();
    if (state == ZOMBIESTATE_TAKINGDAMAGE || state == LOOTERSTATE_TAKINGDAMAGE) {
        SetPosition(snapshot.mPosition, true);
    } else if (state != MERCSTATE_TAKINGDAMAGE) {
        const COORD3 delta = snapshot.mPosition - GetPosition();
        // Only a difference beyond 3.0 in the positive direction of an axis jumps; any other is
        // blended in, which still converges on the owner's position.
        if (delta.x > JUMP_DISTANCE || delta.y > JUMP_DISTANCE || delta.z > JUMP_DISTANCE) {
            SetPosition(snapshot.mPosition, true);
        } else {
            // From here on the snapshot's position holds the remaining offset and no longer a
            // place in the world. With the owner at x 10 and the zombie at 9.5 it becomes 0.5.
            // Applying the same snapshot twice would therefore take the offset for a position.
            snapshot.SetPosition(delta);
            mDeadReckonInfo->mFlags |= tInfo::POSITION_BLEND;
        }
    }
    const float heading = snapshot.mHeading;
    // Class 1 sets only the facing here, since BlendTowardDeadReckon turns the body step by step.
    // Class 4 is the default case and turns both at once.
    switch (GetStateSyncClass(state)) {
        case 1:
        case 2: SetFacing(heading); break;
        case 3:
            if (!IsMercenaryOrLooter()) FaceTargetOrSnapshot();
            break;
        default:
            SetFacing(heading);
            SetDesiredHeading(heading, true);
            break;
    }
}

void cZombieInfo::BlendTowardDeadReckon(cScene* scene) {
    if (mDeadReckonInfo == nullptr || IsFollowingBlocked(*this, scene)) return;
    tSnapshot& snapshot = mDeadReckonInfo->GetCurrentSnapshot();
    const int32_t state = snapshot.GetState();
    // The flag tells that the snapshot's position has been turned into an offset. Without that
    // test a world position could be added to the zombie's own.
    if (!IsTakingDamageState(state) && (mDeadReckonInfo->mFlags & tInfo::POSITION_BLEND) != 0) {
        const COORD3 correction = snapshot.mPosition;
        // An offset of 2.0 moves the zombie by 0.2 and leaves 1.8, and the next call moves it
        // 0.18. The step is per call and not scaled by time. It is added to the present position,
        // so movement from elsewhere is kept.
        SetPosition(GetPosition() + correction * BLEND_FRACTION, true);
        snapshot.SetPosition(correction * (1.0f - BLEND_FRACTION));
    }
    // WrapAngle keeps the turn on the short side: from 3.0 to -3.0 radians the plain difference is
    // -6.0, but the wrapped one is about 0.28, so this step turns by about 0.028.
    if (GetStateSyncClass(state) == 1)
        SetDesiredHeading(mHeading + BLEND_FRACTION * WrapAngle(snapshot.mHeading - mHeading), true);
}

// Starts the animation from time 0 and marks it active in the update info, if there is one.
void cZombieInfo::PlayNetworkAnimation(int32_t node, uint32_t key, bool withBody) {
    PlayAnimation(node, key, 0.0f, withBody);
    if (mUpdateInfo != nullptr) mUpdateInfo->mAnimationActive = true;
}

void cZombieInfo::FaceTarget() {
    const tZombieTarget* target = mUpdateInfo != nullptr ? mUpdateInfo->GetCurrentTarget() : nullptr;
    if (target == nullptr) return;
    const COORD3 to = GetTargetPosition(*target) - GetPosition();
    // A target straight above or below gives no direction, and atan2 of two zeros would swing the
    // zombie round to heading 0.
    if (to.x == 0.0f && to.z == 0.0f) return;
    // With x as the first argument, heading 0 points along positive z, and a target along positive
    // x gives a quarter turn.
    SetFacing(std::atan2(to.x, to.z));
}

// Brings a zombie into play from its snapshot. It needs a ready session client, a dead reckoning
// record and a priority record that is not marked free, and the zombie must not be queued for
// release. If one of these fails, nothing changes.
void cZombieInfo::ActivateFromNetwork(cScene* scene) {
    cP2PClient* client = GetActiveSessionClient();
    if (client == nullptr || !client->IsReady() || IsQueuedForRelease() || mDeadReckonInfo == nullptr) return;
    if (mZombiePriorityCalcInfo == nullptr || mZombiePriorityCalcInfo->Has(tZombiePriorityCalcInfo::FREE)) return;
    SetUpdating(true, scene);
    // The request to update can be refused, so the result is read back before rendering and
    // animation are set up.
    if (!GetUpdating()) return;
    if (!GetRendered()) {
        MarkRendered(true);
        AcquireAnimInfo();
    }
    const tSnapshot& snapshot = mDeadReckonInfo->GetCurrentSnapshot();
    SetDesiredHeading(snapshot.mHeading, true);
    // Reads the snapshot's position as a place in the world, so this has to happen before
    // ApplyDeadReckonSnapshot turns it into an offset.
    SetPosition(snapshot.mPosition, true);
    PlayAnimation(ZOMBIE_ANIM_NODE, snapshot.mAnimation != 0 ? snapshot.mAnimation : NETWORK_IDLE_KEY, mNextAnimStartTime,
                  true);
    SampleAnimationSlot(0, true);
    // The start time serves this one animation and is reset once it has been used.
    mNextAnimStartTime = 0.0f;
    if (mUpdateInfo != nullptr) mUpdateInfo->mAnimationActive = true;
}
