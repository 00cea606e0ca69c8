// The automated player's co-op weapon test: each weapon of the item table in turn, spawned above the
// hero, attached, fought with for 1200 frames and destroyed; the handshake in which the two machines
// of an online co-op game compare their props before each new weapon; the supply of zombies to fight;
// and, in the throwing variant, taking the thrown weapon back.
#include <cmath>
#include <cstdio>

#include "source/common/ai/aimanager.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/playerweapon.h"
#include "source/common/ai/environmentmanager/prop.h"
#include "source/common/ai/environmentmanager/propnametables.h"
#include "source/common/ai/environmentmanager/propqueries.h"
#include "source/common/ai/handlerservices.h"
#include "source/common/ai/playerai/playerai.h"
#include "source/common/ai/playerai/playeraiautovardo.h"
#include "source/common/ai/zombiestaterules.h"
#include "source/common/animation/animstatecontroller.h"
#include "source/common/assets/assetfactoryobjects/item/weapon/playerweaponitem.h"
#include "source/common/assets/assetmanagers/zombiemanager/zombiemanager.h"
#include "source/common/assets/gameactors/actorstatusinfo/humanstatusinfo.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/assets/itemmanager.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/config.h"
#include "source/common/core/scene.h"
#include "source/common/core/telemetry.h"
#include "source/common/core/telemetrymanager.h"
#include "source/common/online/online.h"

namespace {

// The handshake's states.
constexpr int32_t SYNC_IDLE = 0;
// The numeric order of these states carries meaning: OnPropSyncTurn accepts the range SYNC_CHECK
// to SYNC_WAIT_RESULT (3 to 6) and ReceivePropSyncCheck the range 4 to 6, and SYNC_MISMATCH lies
// inside both. A new or renumbered state must keep those ranges right.
constexpr int32_t SYNC_START = 1;
constexpr int32_t SYNC_WAIT_POINT = 2;
constexpr int32_t SYNC_CHECK = 3;
constexpr int32_t SYNC_WAIT_CHECK = 4;
constexpr int32_t SYNC_MISMATCH = 5;
constexpr int32_t SYNC_WAIT_RESULT = 6;
constexpr int32_t SYNC_MATCHED = 7;
// The sync points' tokens: one per callback, after the level's, the arena's and the game state's.
constexpr uint32_t SYNC_POINT_REACHED_TOKEN = 5;
constexpr uint32_t SYNC_POINT_TURN_TOKEN = 6;
constexpr int32_t SYNC_POINT_VALUE = 1;
// Both sync callbacks ignore a number outside 1 to 4.
constexpr int32_t FIRST_SYNC_PLAYER = 1;
constexpr int32_t LAST_SYNC_PLAYER = 4;

constexpr int32_t TELEMETRY_WEAPON_KIND = 18;
constexpr float SPAWN_HEIGHT = 1.0f;
// Compared with a squared distance, so it stands for 12 units and no square root is needed.
constexpr float RESPAWN_DISTANCE_SQUARED = 144.0f;
constexpr float THROWN_LOST_HEIGHT = 15.0f;
// Counts calls that try to attach, not time since the request: tries 1 to 130 may attach, the
// 131st gives the prop up.
constexpr int32_t ATTACH_WAIT_FRAMES = 130;
constexpr int32_t SUPPLY_FRAMES = 60;
constexpr int32_t SUPPLY_FADE_OUTS = 4;
constexpr int32_t SUPPLY_ZOMBIE_SET = 2;
constexpr float SUPPLY_SPACING = 1.0f;
// While the upper body is in this state, a held item does not expire and a new one is not
// attached.
constexpr int32_t UPPER_CHARGE_RELEASE = 27;
// A prop is whole in the world with all of these bits of its transform's second word: instantiated,
// its physics made, its loading done. The model and texture bits (0x1, 0x2) are the render
// resources', which do not mark props made at run time yet; until they do, they are not asked for.
constexpr uint32_t TRANSFORM_IN_WORLD = 0x4 | 0x8 | 0x10;

// All three bits must be set, not just one of them: a prop with 0x4 and 0x8 but not 0x10 still
// counts as incomplete, as does one without a transform.
bool IsWholeInWorld(const cDynamicProp& prop) {
    return prop.mTransform != nullptr && (prop.mTransform->mFlag2 & TRANSFORM_IN_WORLD) == TRANSFORM_IN_WORLD;
}
constexpr uint32_t PROP_FLAG_EXPIRES_AT_ONCE = 0x40;
constexpr float CHARGE_TOGGLE_ON_ATTACH = 20.0f;
constexpr int32_t NUM_ITEM_ACTIONS = 9;
// Compared with an action's mButton, not with its place in the item's action list.
constexpr int32_t ACTION_CHARGE = 8;
// The creation request's value and its two further values (attribute and prop state).
constexpr uint32_t WEAPON_CREATION_VALUE = 2;
constexpr int32_t WEAPON_ATTRIBUTE = 2;
constexpr int32_t WEAPON_PROP_STATE = -2;

cAIManager* AIOf(const cScene* scene) { return scene != nullptr ? scene->GetAIManager() : nullptr; }

// A prop without a transform is reported at the world origin, so distance tests on it measure from
// there.
COORD3 PositionOf(const cDynamicProp& prop) {
    return prop.mTransform != nullptr ? prop.mTransform->mPosition : COORD3(0.0f, 0.0f, 0.0f);
}

float DistanceSquared(const COORD3& a, const COORD3& b) {
    const COORD3 d = a - b;
    return d.x * d.x + d.y * d.y + d.z * d.z;
}

// The range test comes first, so a negative index or one past the table gives false and reads
// nothing from gItemKinds.
bool IsWeaponEntry(int32_t index) {
    return index >= 0 && index < ITEM_KIND_COUNT && (gItemKinds[index].mCategories & ITEM_CATEGORY_WEAPON) != 0;
}

// What the test destroys of a prop: the owner of its player-weapon behaviour, else the prop.
cDynamicProp& DestroyedPartOf(cDynamicProp& prop) {
    cDynamicPropExtension* behaviour = prop.GetExtension();
    cPlayerWeapon* weapon = behaviour != nullptr ? behaviour->AsPlayerWeapon() : nullptr;
    cDynamicProp* owner = weapon != nullptr ? weapon->GetOwner() : nullptr;
    return owner != nullptr ? *owner : prop;
}

// Prefers the item table's name, found by the definition's hash. A prop whose hash is not in the
// table falls back to its own name.
const char* ItemNameOf(const cDynamicProp& prop) {
    const int32_t kind = FindItemKind(prop.mItemDefHash);
    return kind >= 0 ? GetItemKindName(kind) : prop.GetName();
}

bool IsValidAction(const tItemAction* action) {
    return action != nullptr && action->mButton != cActorStatusInfo::NO_ITEM_ACTION &&
           action->mDesiredState != cActorStatusInfo::NO_ANIM_STATE;
}

}  // namespace

// One flag stands for both tokens, so both are unregistered even when just one kind of point was
// sent.
AutoVardo::~AutoVardo() {
    // A sync point that completes later must not call a gone automated player.
    for (uint32_t token : {SYNC_POINT_REACHED_TOKEN, SYNC_POINT_TURN_TOKEN})
        if (mSyncPointsRegistered) cSyncPointBroadcastEvent::UnregisterCallback(token);
}

// Turns a count of weapons into a table index, since the table mixes weapons with other items.
// With weapons at 2, 5 and 9, n = 1 gives 5, while n = 7 or a negative n gives 2.
int32_t AutoVardo::WeaponItemIndex(int32_t n) {
    int32_t seen = 0;
    for (int32_t index = 0; index < ITEM_KIND_COUNT; ++index) {
        if (!IsWeaponEntry(index)) continue;
        // The count is compared before it is raised, so n is zero-based: n = 0 matches the first
        // weapon found.
        if (seen++ == n) return index;
    }
    // A setting past the last weapon starts at the first.
    for (int32_t index = 0; index < ITEM_KIND_COUNT; ++index)
        if (IsWeaponEntry(index)) return index;
    // Reached when the table holds no weapon at all; index 0 is then just a valid number, not a
    // weapon.
    return 0;
}

// ---- The prop-sync handshake ----

void AutoVardo::UpdatePropSync(cGameActor& actor) {
    // Checked on each call, so a handshake under way is dropped as soon as the option is off, the
    // game is no longer online co-op or the actor is remote. The turn is left as it was.
    if (!gConfig.autovardo_enable_propsync || !IsOnlineCoopGame() || actor.IsRemote()) {
        mPropSyncState = SYNC_IDLE;
        return;
    }
    // The turn is 0 or 1 and passes to the other side after each result. The machine whose player
    // index equals it runs the prop comparison and sends the verdict; the other one waits for it.
    const bool ourTurn = mPropSyncTurn == LocalPlayerIndex();
    // The state moves on before each sync point is sent: its callback may run while it is sent.
    switch (mPropSyncState) {
        case SYNC_IDLE:
            // A handshake starts between two weapons, with nothing in hand and no spawn
            // outstanding, so no test weapon is changing hands during the comparison. Zombies are
            // kept calm from here until a match.
            if (actor.GetStatusInfo().GetHeldObject() == nullptr && mSpawnedPropId == -1) {
                mPropSyncState = SYNC_START;
                gZombieCalm = true;
            }
            break;
        case SYNC_START:
            // Nothing in this switch leaves the waiting state: OnSyncPointReached moves it on to
            // SYNC_CHECK.
            mPropSyncState = SYNC_WAIT_POINT;
            SendSyncPoint(false);
            break;
        case SYNC_CHECK:
            mPropSyncState = SYNC_WAIT_CHECK;
            // The machine with the turn starts its check and holds back its turn point until the
            // check is done. The other has nothing to compute and sends its turn point at once.
            if (ourTurn)
                RequestPropSyncCheck();
            else
                SendSyncPoint(true);
            break;
        case SYNC_WAIT_CHECK:
            // Polled on each update until the tracker has finished. The turn point sent then
            // leads, through OnPropSyncTurn, to SendPropSyncCheck, which reads the outcome, so
            // sending it earlier could read an unfinished check.
            if (ourTurn && !IsPropSyncCheckPending()) {
                mPropSyncState = SYNC_WAIT_RESULT;
                SendSyncPoint(true);
            }
            break;
        case SYNC_MATCHED:
            // The matched state is held until a weapon is in hand. Going idle sooner would start
            // another handshake, because the hand is still empty and no spawn may have been asked
            // for yet.
            if (actor.GetStatusInfo().GetHeldObject() != nullptr) mPropSyncState = SYNC_IDLE;
            break;
        default: break;  // 2, 5 and 6 wait
    }
}

// A late callback (the handshake moved on or was reset) changes nothing.
void AutoVardo::OnSyncPointReached(int32_t n, void* vardo) {
    if (n < FIRST_SYNC_PLAYER || n > LAST_SYNC_PLAYER || vardo == nullptr) return;
    AutoVardo& self = *static_cast<AutoVardo*>(vardo);
    if (self.mPropSyncState == SYNC_WAIT_POINT) self.mPropSyncState = SYNC_CHECK;
}

void AutoVardo::OnPropSyncTurn(int32_t n, void* vardo) {
    if (n < FIRST_SYNC_PLAYER || n > LAST_SYNC_PLAYER || vardo == nullptr) return;
    AutoVardo& self = *static_cast<AutoVardo*>(vardo);
    // Both machines may get here, but SendPropSyncCheck returns at once on the one without the
    // turn, which then waits for the peer's event.
    if (self.mPropSyncState >= SYNC_CHECK && self.mPropSyncState <= SYNC_WAIT_RESULT) self.SendPropSyncCheck();
}

void AutoVardo::SendPropSyncCheck() {
    // Applying the result passes the turn on, so a second turn callback for the same handshake
    // stops here and sends no second verdict.
    if (mPropSyncTurn != LocalPlayerIndex()) return;
    const bool match = !HasPropSyncFailed();
    // The event is routed to the net, so this machine applies the same verdict itself by the
    // direct call that follows. That call comes last because it changes the turn.
    SendPropSyncCheckEvent(match);
    ApplyPropSyncResult(match);
}

void AutoVardo::ApplyPropSyncResult(bool match) {
    if (match) {
        mPropSyncState = SYNC_MATCHED;
        gZombieCalm = false;
    } else {
        // After a mismatch the zombies stay calm and the state waits at SYNC_MISMATCH, which still
        // accepts a later verdict.
        SignalPropSyncMismatch();
        mPropSyncState = SYNC_MISMATCH;
    }
    // Swaps 0 and 1 after a match and after a mismatch alike. Both machines must apply each result
    // once, or they would disagree about whose turn it is.
    mPropSyncTurn = 1 - mPropSyncTurn;
}

bool AutoVardo::ReceivePropSyncCheck(bool match) {
    // Only a machine in the weapon test's handshake that waits for the result takes the peer's.
    if (mMode != MODE_COOP_PLAYER || !gConfig.autovardo_enable_propsync) return false;
    // An event that comes before this machine has reached its check, or after it has already
    // matched, is refused. Applying it would flip the turn a second time.
    if (mPropSyncState < SYNC_WAIT_CHECK || mPropSyncState > SYNC_WAIT_RESULT) return false;
    ApplyPropSyncResult(match);
    return true;
}

// ---- The weapon cycle ----

void AutoVardo::ExpireHeldItem(cGameActor& actor) {
    cDynamicProp* held = actor.GetStatusInfo().GetHeldObject();
    if (held == nullptr) return;
    ++mItemUsageFrames;
    const bool charging = UpperBodyAnimState(actor) == UPPER_CHARGE_RELEASE;
    // Usage frames go on counting during a charge release, so an item whose time ran out meanwhile
    // expires on the first call after the release ends.
    bool expired = mItemUsageFrames >= ITEM_USAGE_FRAMES && !charging;
    if (mThrowingVariant && !charging) {
        // The item definitions' accept-at-once byte is not kept by this tree's items: only the prop's
        // own flag and the throw test end a throwing weapon early.
        const bool flagged = held->mTransform != nullptr && (held->mTransform->mFlag & PROP_FLAG_EXPIRES_AT_ONCE) != 0;
        if (!CanThrowHeldProp(actor) || flagged) expired = true;
    }
    if (!expired) return;
    char line[160];
    std::snprintf(line, sizeof(line), "AutoVardo: Detaching '%s' from Vardo (item usage duration expired).\n",
                  ItemNameOf(*held));
    Log(line);
    // The value 4 detaches, where AttachSpawnedProp sends 0 to attach. The item leaves the hand
    // and the player AI is told of the expiry before the destroy event goes out, while the prop
    // can still be passed on.
    SendAttachToObject(actor, *held, 4);
    HandleExpiredProp(actor, *held);
    cDynamicProp& destroyed = DestroyedPartOf(*held);
    std::snprintf(line, sizeof(line), "AutoVardo: Destroying '%s' from Vardo (item usage duration expired).\n",
                  ItemNameOf(destroyed));
    Log(line);
    SendDestroyProp(actor, destroyed);
    // SpawnNextWeapon asks for nothing new while this handle still finds a prop, so the old weapon
    // is gone before the next one comes.
    mLastDestroyedProp = tPropHandle::Of(&destroyed);
    mItemUsageFrames = 0;
    mSpawnedPropId = -1;
}

void AutoVardo::RequestNextWeapon(cGameActor& actor) {
    // An outstanding id blocks a second request until WaitForSpawnedProp or AttachSpawnedProp
    // clears it. In the throwing variant the thrown weapon must be gone as well, since it may
    // still be picked up again.
    if (actor.GetStatusInfo().GetHeldObject() != nullptr || mSpawnedPropId != -1) return;
    if (mThrowingVariant && mThrownProp.Get() != nullptr) return;
    mItemUsageFrames = 0;
    // The completion names the weapon of the last request itself: the entry before the next index
    // would be past the table after a wrap.
    if (!mFirstRequest && IsTelemetryOn() && mCompletedWeaponIndex >= 0)
        ReportWeapon(GetItemKindName(mCompletedWeaponIndex), false, false, true);
    // Runs after the completion report because it overwrites mCompletedWeaponIndex. A result of -1
    // leaves no request outstanding, so a later call tries again.
    mSpawnedPropId = SpawnNextWeapon(actor);
    mFirstRequest = false;
}

int32_t AutoVardo::SpawnNextWeapon(cGameActor& actor) {
    if (mLastDestroyedProp.Get() != nullptr) return -1;
    // The end is exclusive, and a last index of 0 or less means the whole table.
    const int32_t end = mLastWeaponIndex > 0 ? mLastWeaponIndex : ITEM_KIND_COUNT;
    int32_t index = mNextWeaponIndex < 0 ? 0 : mNextWeaponIndex;
    while (index < end && index < ITEM_KIND_COUNT && !IsWeaponEntry(index)) ++index;
    // With a last index of 40 and a next index of 38, and no weapon at 38 or 39, the scan stops at
    // 40 and the pass ends. The first index is then taken without another scan, so it must itself
    // name a weapon.
    if (index >= ITEM_KIND_COUNT || (mLastWeaponIndex > 0 && index >= mLastWeaponIndex)) {
        Log("AutoVardo: Asking for a weapon outside our range, start at the beginning again.\n");
        EndTestPass();
        index = mFirstWeaponIndex;
    }
    mNextWeaponIndex = index;
    const char* item = GetItemKindName(index);
    char name[96];
    // The player index keeps the names of the two machines' props apart: an item "Bat" becomes
    // "Bat_ac0" for player 0 and "Bat_ac1" for player 1.
    std::snprintf(name, sizeof(name), "%s_ac%d", item, LocalPlayerIndex());
    if (IsTelemetryOn()) ReportWeapon(item, true, false, false);
    // Moved on before the request, so an item whose request fails is passed over next time. After
    // an attach timeout WaitForSpawnedProp steps back by one: a request at 12 leaves 13 here, and
    // the timeout restores 12.
    ++mNextWeaponIndex;
    const int32_t id = RequestWeaponProp(actor, item, name, actor.GetPosition() + COORD3(0.0f, SPAWN_HEIGHT, 0.0f));
    if (id != -1) mCompletedWeaponIndex = index;
    return id;
}

// Returns true while the wait takes up the player's turn with an idle command, and false when
// there is nothing to wait for or the weapon has reached the hand.
bool AutoVardo::WaitForSpawnedProp(cGameActor& actor, tActorCommand& command) {
    if (mSpawnedPropId == -1) return false;
    cHumanStatusInfo& status = actor.GetStatusInfo();
    cDynamicProp* held = status.GetHeldObject();
    if (held != nullptr) {
        // The held object is the proof that the attach went through; sending the attach event does
        // not clear the id. In the throwing variant this prop also becomes the one to take back
        // after a throw.
        mSpawnedPropId = -1;
        if (mThrowingVariant) {
            mThrownProp = tPropHandle::Of(held);
            mThrownStillFrames = 0;
            mPropSyncClearFrames = 0;
        }
        mAttachWaitFrames = 0;
        return false;
    }
    command.mType = GOAL_IDLE;
    // Outside this set of animation states the player just idles, and the wait is not charged
    // against the attach limit.
    if (!status.IsInAnimStateSet37()) return true;
    if (++mAttachWaitFrames <= ATTACH_WAIT_FRAMES) {
        AttachSpawnedProp(actor);
        return true;
    }
    // The prop may already be gone by now. The retry below happens either way, but then there is
    // nothing to destroy.
    if (cDynamicProp* spawned = PropByInstanceId(mSpawnedPropId)) {
        char line[160];
        std::snprintf(line, sizeof(line),
                      "AutoVardo: Destroying newly spawned '%s' (time allowed to attach prop expired)\n",
                      ItemNameOf(*spawned));
        Log(line);
        cDynamicProp& destroyed = DestroyedPartOf(*spawned);
        SendDestroyProp(actor, destroyed);
        mLastDestroyedProp = tPropHandle::Of(spawned);
    }
    // The same weapon is asked for again.
    --mNextWeaponIndex;
    mItemUsageFrames = 0;
    mAttachWaitFrames = 0;
    mSpawnedPropId = -1;
    return true;
}

void AutoVardo::AttachSpawnedProp(cGameActor& actor) {
    cDynamicProp* prop = PropByInstanceId(mSpawnedPropId);
    // An id that finds no prop is dropped at once, without a retry, and the cycle goes on to the
    // next entry.
    if (prop == nullptr) {
        mSpawnedPropId = -1;
        return;
    }
    const COORD3 player = actor.GetPosition();
    if (IsWeaponPartPending(*prop)) {
        // A weapon still loading that fell far away is brought back above the player.
        if (DistanceSquared(PositionOf(*prop), player) > RESPAWN_DISTANCE_SQUARED)
            prop->SetPosition(player + COORD3(0.0f, SPAWN_HEIGHT, 0.0f));
        return;
    }
    // Already in someone's hand or attached, so there is nothing left to attach and the wait ends.
    if (prop->IsHeldOrAttached()) {
        mSpawnedPropId = -1;
        return;
    }
    const bool ready = IsWholeInWorld(*prop) && CanPlayerUseHeldProp(actor, *prop) &&
                       UpperBodyAnimState(actor) != UPPER_CHARGE_RELEASE;
    // Being unready is no failure: the next call tries again until the attach limit runs out.
    if (!ready) return;
    const char* item = ItemNameOf(*prop);
    char line[160];
    std::snprintf(line, sizeof(line), "AutoVardo: Attaching '%s' to Vardo.\n", item);
    Log(line);
    SendAttachToObject(actor, *prop, 0);
    if (IsTelemetryOn()) ReportWeapon(item, false, true, false);
    // The attack pacing starts afresh for the new weapon.
    mRegularAttackCount = 0;
    mHasChargeAttack = mCharging = mLastWasCharge = false;
    mChargeToggleTimer = CHARGE_TOGGLE_ON_ATTACH;
    mChargeToggle = true;
    // Derives the number of regular attacks from the highest combo counter. Counters 0, 1 and 2
    // give 3; an action with counter -1 is left out, and a charge action just sets
    // mHasChargeAttack.
    for (int32_t i = 0; i < NUM_ITEM_ACTIONS; ++i) {
        const tItemAction* action = GetItemAction(prop->mItemDef, i);
        if (!IsValidAction(action)) continue;
        if (action->mButton == ACTION_CHARGE) {
            mHasChargeAttack = true;
            continue;
        }
        const int32_t sequence = action->mRequiredComboSeqCounter;
        if (sequence == -1) continue;
        // Counters are zero-based, hence the added one, but a counter of 9 or more is taken as it
        // is: both 8 and 9 give 9.
        const int32_t count = sequence < NUM_ITEM_ACTIONS ? sequence + 1 : sequence;
        if (count > mRegularAttackCount) mRegularAttackCount = count;
    }
}

// Destroys the item held before once the hand holds something else, or nothing, and then remembers
// the present one.
void AutoVardo::ChangeHeldProp(cGameActor& actor) {
    cDynamicProp* held = actor.GetStatusInfo().GetHeldObject();
    if (held == mPreviousHeldProp.Get()) return;
    if (mThrowingVariant) {
        const cDynamicProp* thrown = mThrownProp.Get();
        // In the throwing variant an empty hand is normal after a throw. The old weapon is given
        // up when it lies more than 15 units above or below the player, where it counts as lost.
        if (thrown == nullptr || std::fabs(PositionOf(*thrown).y - actor.GetPosition().y) <= THROWN_LOST_HEIGHT) return;
    }
    if (cDynamicProp* previous = mPreviousHeldProp.Get()) SendDestroyProp(actor, *previous);
    mPreviousHeldProp = tPropHandle::Of(held);
}

void AutoVardo::SupplyZombies(cGameActor& actor) {
    if (mTarget.mZombie.Get() != nullptr || mTarget.mActor.Get() != nullptr) return;
    if (BossBattleKind() >= 0 || IsWaitingForThrownProp(actor)) return;
    // Fires on the 60th counted call. The counter is cleared before the pool is looked at, so a
    // full pool means waiting another 60 calls.
    if (++mNoTargetFrames != SUPPLY_FRAMES) return;
    FadeOutDeadZombies(SUPPLY_FADE_OUTS);
    mNoTargetFrames = 0;
    const int32_t pool = LocalPlayerIndex();
    const COORD3 at = actor.GetPosition();
    const float heading = actor.GetHeading();
    // The free count is read again before each creation: a creation takes from the pool, and one
    // that is refused is no error.
    if (ZombiePoolFreeCount(pool) < 1) return;
    CreateSupplyZombie(pool, at + COORD3(-SUPPLY_SPACING, 0.0f, 0.0f), heading);
    const COORD3 others[] = {{SUPPLY_SPACING, 0.0f, 0.0f}, {0.0f, 0.0f, SUPPLY_SPACING}, {0.0f, 0.0f, -SUPPLY_SPACING}};
    // The other three come as a group. With 4 free places the first zombie leaves 3 and the group
    // follows; with 3 free it leaves 2 and a single zombie is made. The offsets lie along the
    // world axes, whatever way the player faces.
    if (ZombiePoolFreeCount(pool) < 3) return;
    for (const COORD3& offset : others) {
        if (ZombiePoolFreeCount(pool) < 1) break;
        CreateSupplyZombie(pool, at + offset, heading);
    }
}

// A true result means the player idles for this turn. A pickup returns false but sets chosen, so
// the caller learns of the choice from that flag.
bool AutoVardo::TakeBackThrownProp(cGameActor& actor, tActorCommand& command, bool& chosen) {
    cDynamicProp* thrown = mThrownProp.Get();
    if (!mThrowingVariant || thrown == nullptr) return false;
    cHumanStatusInfo& status = actor.GetStatusInfo();
    if (status.mUseTarget != thrown || !cProp::IsUsableTarget(thrown, Now())) return false;
    // The pickup waits until the player is in one of these animation states or a re-equip is
    // marked in the inventory.
    if (!status.IsInAnimStateSet37() && !status.IsInAnimState458() && !status.mInventory.mReEquip) {
        command.mType = GOAL_IDLE;
        return true;
    }
    const bool pickable = CanBePickedUp(thrown);
    const bool held = thrown->IsHeldOrAttached();
    const bool free = !held;
    if (!free) {
        // Someone else has it: the test lets it go.
        mThrownProp.Clear();
        return false;
    }
    if (pickable && !held) {
        COORD3 direction = PositionOf(*thrown) - actor.GetPosition();
        const float length = direction.Length();
        // Standing exactly on the weapon gives length 0; the direction then stays the zero vector
        // and a division by zero is avoided.
        if (length > 0.0f) direction = direction * (1.0f / length);
        command.mType = GOAL_PICKUP;
        command.mPickup.mTarget = thrown;
        command.mPickup.mDirection = direction;
        command.mPickup.mWord = 0;
        chosen = true;
        mThrownStillFrames = 0;
        mPropSyncClearFrames = 0;
        return false;
    }
    // Nobody holds the weapon but it cannot be picked up yet, so the player waits for it.
    command.mType = GOAL_IDLE;
    return true;
}

// ---- The world, as the game answers it ----

int32_t AutoVardo::LocalPlayerIndex() const {
    const cScene* scene = mContext.mScene;
    return scene != nullptr ? scene->GetLocalUserPlayer() : 0;
}

void AutoVardo::SendSyncPoint(bool turnCallback) {
    const uint32_t token = turnCallback ? SYNC_POINT_TURN_TOKEN : SYNC_POINT_REACHED_TOKEN;
    // The callback finds this automated player; registered again with each point, since the sync
    // point completes only on the machine that raised it.
    mSyncPointsRegistered =
        cSyncPointBroadcastEvent::RegisterCallback(token, turnCallback ? OnPropSyncTurn : OnSyncPointReached, this) ||
        mSyncPointsRegistered;
    // Sent after the registration, because the callback may run during this call.
    BroadcastSyncPoint(mContext.mScene, SYNC_POINT_VALUE, token, SOURCE_FILE, __LINE__);
}

void AutoVardo::RequestPropSyncCheck() {
    // Without an active user nothing is requested, and the two queries below answer false, so the
    // handshake ends as a match.
    if (cUser* user = cOnline::GetActiveUser()) user->GetSyncTracker().RequestPropSyncCheck();
}

bool AutoVardo::IsPropSyncCheckPending() const {
    const cUser* user = cOnline::GetActiveUser();
    return user != nullptr && const_cast<cUser*>(user)->GetSyncTracker().IsPropSyncCheckPending();
}

bool AutoVardo::HasPropSyncFailed() const {
    const cUser* user = cOnline::GetActiveUser();
    return user != nullptr && const_cast<cUser*>(user)->GetSyncTracker().HasPropSyncFailed();
}

void AutoVardo::SendPropSyncCheckEvent(bool match) {
    cAIManager* ai = AIOf(mContext.mScene);
    cBroadcastManager* broadcasts = ai != nullptr ? ai->GetBroadcastManager() : nullptr;
    if (broadcasts == nullptr) return;
    cAutoVardoPropSyncCheckBroadcastEvent check;
    check.mSyncSuccesful = match;
    check.mRoutingMode = BROADCAST_NET_ONLY;
    broadcasts->Broadcast(check, SOURCE_FILE, __LINE__);
}

void AutoVardo::SignalPropSyncMismatch() {
    // The game's active top-level object's answer to a mismatch is the online session's.
    if (cAIManager* ai = AIOf(mContext.mScene)) ai->GetHandlerServices().RunActiveObjectSyncStep();
}

bool AutoVardo::IsTelemetryOn() const { return IsTelemetryEnabled(); }

// Each caller sets one of the three flags, so a weapon gives separate events for spawned, attached
// and completed. The flags travel as the texts "1" and "0".
void AutoVardo::ReportWeapon(const char* item, bool spawned, bool attached, bool completed) {
    cAIManager* ai = AIOf(mContext.mScene);
    cTelemetryManager* telemetry = ai != nullptr ? ai->GetTelemetryManager() : nullptr;
    if (telemetry == nullptr) return;
    telemetry->ReportEvent(TELEMETRY_WEAPON_KIND, item != nullptr ? item : "", spawned ? "1" : "0",
                           attached ? "1" : "0", completed ? "1" : "0");
}

int32_t AutoVardo::RequestWeaponProp(cGameActor& actor, const char* item, const char* name, const COORD3& at) {
    (void)actor;
    cAIManager* ai = AIOf(mContext.mScene);
    cEnvironmentManager* environment = ai != nullptr ? ai->GetEnvironmentManager() : nullptr;
    cItemManager* items = cItemManager::Instance();
    cBaseItem* definition = items != nullptr && item != nullptr && item[0] != '\0'
                                ? static_cast<cBaseItem*>(items->FindByName(item, nullptr))
                                : nullptr;
    cBroadcastManager* broadcasts = ai != nullptr ? ai->GetBroadcastManager() : nullptr;
    // The item definitions keep no test of their own that could refuse a spawn: a definition found
    // is spawned.
    if (definition == nullptr || environment == nullptr || broadcasts == nullptr) return -1;
    // The id is allocated here, under the local player's index, so the caller can look for the
    // prop by it without waiting for an answer to the request.
    const int32_t id = environment->AllocateDynamicInstanceId(LocalPlayerIndex());
    cPropCreationParams params;
    params.mInstanceId = id;
    params.mPosition = at;
    params.mRotation = QUAT(0.0f, 0.0f, 0.0f, 1.0f);
    params.mItemDefinition = definition;
    params.mName.Set(name);
    params.mFlags = WEAPON_CREATION_VALUE;
    cPropCreationRequestBroadcastEvent request;
    request.SetFromParams(params);
    // Added to the flags that SetFromParams filled in, not put in their place. They mark the
    // attribute and the prop state set next as present.
    request.mParams.mFlags |=
        cPropCreationRequestBroadcastEvent::FLAG_ATTRIBUTE | cPropCreationRequestBroadcastEvent::FLAG_PROP_STATE;
    request.mAttribute = WEAPON_ATTRIBUTE;
    request.mPropState = WEAPON_PROP_STATE;
    broadcasts->Broadcast(request, SOURCE_FILE, __LINE__);
    return id;
}

// Gives null for -1, for an unknown id and for a prop that is not dynamic, so callers need a
// single test.
cDynamicProp* AutoVardo::PropByInstanceId(int32_t id) const {
    if (id == -1) return nullptr;
    cAIManager* ai = AIOf(mContext.mScene);
    const cEnvironmentManager* environment = ai != nullptr ? ai->GetEnvironmentManager() : nullptr;
    cProp* prop = environment != nullptr ? environment->GetPropByInstanceId(id) : nullptr;
    return prop != nullptr ? static_cast<cDynamicProp*>(prop->AsDynamicProp()) : nullptr;
}

void AutoVardo::SendAttachToObject(cGameActor& actor, cDynamicProp& prop, int32_t value) {
    cAIManager* ai = AIOf(mContext.mScene);
    cBroadcastManager* broadcasts = ai != nullptr ? ai->GetBroadcastManager() : nullptr;
    if (broadcasts == nullptr) return;
    cPlayerAttachToObjectDataBroadcastEvent attach;
    attach.Set(&actor, &prop, value, true);
    broadcasts->Broadcast(attach, SOURCE_FILE, __LINE__);
}

void AutoVardo::SendDestroyProp(cGameActor& actor, cDynamicProp& prop) {
    cAIManager* ai = AIOf(mContext.mScene);
    cBroadcastManager* broadcasts = ai != nullptr ? ai->GetBroadcastManager() : nullptr;
    if (broadcasts == nullptr) return;
    cPropActionBroadcastEvent destroy;
    // Action 0 destroys the prop; the vehicle test's removal of a wreck uses action 8 of the same
    // event.
    destroy.mAction = 0;
    destroy.mProp = &prop;
    destroy.mActor = &actor;
    broadcasts->Broadcast(destroy, SOURCE_FILE, __LINE__);
}

void AutoVardo::HandleExpiredProp(cGameActor& actor, cDynamicProp& prop) {
    if (mOwner != nullptr) mOwner->HandlePropExpired(&actor, &prop);
}

int32_t AutoVardo::UpperBodyAnimState(const cGameActor& actor) const {
    const cAnimStateController* upper =
        const_cast<cGameActor&>(actor).GetAnimController(cGameActor::UPPER_BODY_ANIM_CONTROLLER);
    return upper != nullptr ? upper->mCurrentState : cActorStatusInfo::NO_ANIM_STATE;
}

// A prop without weapon behaviour is not pending, even while it is incomplete. AttachSpawnedProp
// then goes on to its readiness test and does not pull the prop back to the player.
bool AutoVardo::IsWeaponPartPending(const cDynamicProp& prop) const {
    const cDynamicPropExtension* behaviour = prop.GetExtension();
    const bool weapon = behaviour != nullptr && const_cast<cDynamicPropExtension*>(behaviour)->AsPlayerWeapon();
    return weapon && !IsWholeInWorld(prop);
}

int32_t AutoVardo::FadeOutDeadZombies(int32_t most) {
    const cScene* scene = mContext.mScene;
    const cZombieManager* zombies = scene != nullptr ? scene->GetZombieManager() : nullptr;
    cAIManager* ai = AIOf(scene);
    cBroadcastManager* broadcasts = ai != nullptr ? ai->GetBroadcastManager() : nullptr;
    if (zombies == nullptr || broadcasts == nullptr) return 0;
    int32_t sent = 0;
    // The limit counts events sent, not zombies looked at: with seven dead and a limit of 4, the
    // first four fade out and the rest stay for a later supply.
    for (int32_t i = 0; i < zombies->GetUpdatingCount() && sent < most; ++i) {
        cZombieInfo* zombie = zombies->GetUpdatingZombie(i);
        const tZombiePriorityCalcInfo* info =
            zombie != nullptr ? zombies->GetPriorityCalcInfo(zombie->GetZombieIndex()) : nullptr;
        if (info == nullptr || !info->Has(tZombiePriorityCalcInfo::DEAD)) continue;
        cZombieStartFadeOutBroadcastEvent fade(zombie);
        broadcasts->Broadcast(fade, SOURCE_FILE, __LINE__);
        ++sent;
    }
    return sent;
}

int32_t AutoVardo::ZombiePoolFreeCount(int32_t pool) const {
    const cScene* scene = mContext.mScene;
    const cZombieManager* zombies = scene != nullptr ? scene->GetZombieManager() : nullptr;
    // Without a zombie manager the pool counts as full, so no supply is attempted.
    return zombies != nullptr ? zombies->GetPoolFreeCount(pool) : 0;
}

bool AutoVardo::CreateSupplyZombie(int32_t pool, const COORD3& at, float heading) {
    cAIManager* ai = AIOf(mContext.mScene);
    cBroadcastManager* broadcasts = ai != nullptr ? ai->GetBroadcastManager() : nullptr;
    if (broadcasts == nullptr) return false;
    cCreateZombieBroadcastEvent create;
    create.Set(pool, at, heading, SUPPLY_ZOMBIE_SET, 0, 0, 0, 0);
    // False means that no zombie was made. SupplyZombies does not look at this and reads the
    // pool's free count again instead.
    return broadcasts->CreateZombie(create, SOURCE_FILE, __LINE__) != nullptr;
}

// The 138 handler's hand-over: the scene's automated player, when its player AI has one.
bool HandAutoVardoPropSyncCheck(cScene* scene, bool match) {
    // The scene, its AI manager, the player AI or the automated player may be absent; the result
    // is then false, the same as for a verdict that was not accepted.
    cAIManager* ai = AIOf(scene);
    cPlayerAI* players = ai != nullptr ? cPlayerAI::Of(*ai) : nullptr;
    AutoVardo* vardo = players != nullptr ? AutoVardoOf(*players) : nullptr;
    return vardo != nullptr && vardo->ReceivePropSyncCheck(match);
}
