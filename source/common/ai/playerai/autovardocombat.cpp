// The automated player's fighting: the attack step, its gun, swing and throw variants, the strike at
// a prop a mission asks to destroy, and the special input move. Melee goes through the player
// interface's presses and the on-foot logic's melee move selection, as a human press would.
#include <cmath>
#include <cstdio>

#include "source/common/ai/aimanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/launchers.h"
#include "source/common/ai/environmentmanager/propnametables.h"
#include "source/common/ai/interface/playerinterface.h"
#include "source/common/ai/playerai/playerai.h"
#include "source/common/ai/playerai/playeraiautovardo.h"
#include "source/common/ai/playerai/playeraionfootlogic.h"
#include "source/common/ai/weaponmanager/shotinfo.h"
#include "source/common/ai/weaponmanager/weaponmanager.h"
#include "source/common/animation/animstatecontroller.h"
#include "source/common/assets/assetfactoryobjects/item/weapon/playerweaponitem.h"
#include "source/common/assets/gameactors/actorstatusinfo/humanstatusinfo.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/scene.h"

// Each step reads the current target from mTarget, writes what to do into the caller's
// tActorCommand, and returns false when it has nothing to do. AttackZombie decides between them: a
// held gun goes to ShootZombie, a special or swinging prop to SwingAtTarget, and the rest is
// chased or struck hand to hand. Melee attacks are spaced by mLastAttackTime, while shots at a
// target and at a prop share the burst state in mShotTimer, mShotDelay and mShotsLeft. A melee
// choice also goes through the status info and the on-foot memory, so presses must be made before
// the move is selected.
static_assert(GOAL_ATTACK == 8 && GOAL_SHOOT == 15 && GOAL_THROW == 16 && GOAL_CONSUME == 30);

namespace {

// The player interface's actions the attacks press.
constexpr int32_t ACTION_QUICK_ATTACK = 4;
// Also compared with an item action's mButton, so it has to stay in the same numbering as the item
// definitions' buttons.
constexpr int32_t ACTION_CHARGE_ATTACK = 8;
constexpr int32_t ACTION_TIMED_RELEASE = 11;
// The bare-handed moves: the hooks in the fighting modes, the haymaker-kick elsewhere.
constexpr int32_t MOVE_HOOKS = 16;
constexpr int32_t MOVE_DEFAULT = 5;
// The upper-body states the charge and throw steps look at.
constexpr int32_t UPPER_CHARGE_RELEASE = 27;
constexpr int32_t UPPER_THROW_STATES[] = {805, 807, 808, 811};
// Item kinds of the item-name table the swings and throws tell apart.
constexpr int32_t ITEM_ALTERNATE_SWING = 201;
constexpr int32_t ITEM_BOWLING = 71;
constexpr int32_t ITEM_GOLF = 88;
constexpr int32_t ITEM_NO_THROW_A = 325;
constexpr int32_t ITEM_NO_THROW_B = 259;
constexpr int32_t DESTROY_ACTION_DRAWS = 5;
constexpr int32_t DESTROY_ACTION_REDRAWS = 10;
constexpr float MODE_MISSION_CLEAR_RADIUS = 3.0f;
constexpr int32_t MODE_MISSION_CLEAR_DRAW = 2;

// The held gun, or null.
cGun* GunOf(cDynamicProp* prop) {
    cDynamicPropExtension* behaviour = prop != nullptr ? prop->GetExtension() : nullptr;
    return behaviour != nullptr ? behaviour->AsGun() : nullptr;
}

// Looks at action 0 only. The attacks use it to tell an item that can strike from something merely
// carried, which blocks melee.
bool HasItemActions(const cDynamicProp* prop) {
    return prop != nullptr && prop->mItemDef != nullptr && GetItemAction(prop->mItemDef, 0) != nullptr;
}

// Both halves are needed: the button says which press the action answers, and the desired state is
// what goes into the attack command.
bool IsValidAction(const tItemAction* action) {
    return action != nullptr && action->mButton != cActorStatusInfo::NO_ITEM_ACTION &&
           action->mDesiredState != cActorStatusInfo::NO_ANIM_STATE;
}

bool IsOfKind(const cDynamicProp& prop, int32_t kind) { return IsItemNameOfKind(prop.mItemDefHash, kind); }

int32_t UpperBodyState(const cGameActor& actor) {
    // The cast only serves the accessor; the controller is read through a const pointer and
    // nothing is changed.
    const cAnimStateController* upper =
        const_cast<cGameActor&>(actor).GetAnimController(cGameActor::UPPER_BODY_ANIM_CONTROLLER);
    return upper != nullptr ? upper->mCurrentState : cActorStatusInfo::NO_ANIM_STATE;
}

// Heading 0 looks along +Z and grows towards +X, and height is ignored. From (0, 0, 0) to (3, 0,
// 0) it gives atan2(3, 0), about 1.57; two equal points give 0.
float HeadingTo(const COORD3& from, const COORD3& to) { return std::atan2(to.x - from.x, to.z - from.z); }

COORD3 PositionOf(const cDynamicProp& prop) {
    return prop.mTransform != nullptr ? prop.mTransform->mPosition : COORD3(0.0f, 0.0f, 0.0f);
}

}  // namespace

// ---- The world ----

bool AutoVardo::MeleeMove(cGameActor& actor, tActorCommand& command) {
    cPlayerAIOnFootLogic* onFoot = mOwner != nullptr ? mOwner->GetOnFootLogic() : nullptr;
    return onFoot != nullptr && onFoot->HandleMeleeMove(actor, command, false);
}

const tItemAction* AutoVardo::ProposedItemAction(cGameActor& actor, int32_t& index) {
    // The item definitions' action proposal for an actor is not built (the on-foot logic waits for it
    // too): until it is, the held item proposes nothing and no charge attack starts.
    (void)actor;
    index = -1;
    return nullptr;
}

AutoVardo::tHeldPropKinds AutoVardo::HeldPropKinds(const cDynamicProp& prop) const {
    // The swing kinds, special props, use records and blocking kinds belong to the item definitions
    // and prop behaviours, which do not keep them yet: until they do a held prop is a plain one that
    // may be thrown.
    (void)prop;
    return {};
}

bool AutoVardo::CanUseSpecialInput(const cGameActor& actor) const {
    // The held props' special input and its states belong to the prop behaviours, not built: until
    // then no special input move starts.
    (void)actor;
    return false;
}

// ---- Shared helpers ----

namespace {

// The on-foot logic's memory of the actor, where the melee selection keeps the current item action.
tOnFootPlayerMemory* OnFootMemory(cPlayerAI* owner, const cGameActor& actor) {
    // Hands out the live memory rather than a copy, so writes through it persist. Null without an
    // owner or on-foot logic, so callers must test it.
    cPlayerAIOnFootLogic* onFoot = owner != nullptr ? owner->GetOnFootLogic() : nullptr;
    return onFoot != nullptr ? &onFoot->Memory(actor) : nullptr;
}

}  // namespace

// Steps 3 to 6 of the shot, shared with the strike at a prop: fires only in a shooting state, keeps
// the gun loaded, paces the burst and sends the shot (at no target when the prop is shot).
bool AutoVardo::FireHeldGun(cGameActor& actor, cGun& gun, bool atTarget) {
    cHumanStatusInfo& status = actor.GetStatusInfo();
    // True without a shot: the caller's shoot command stands, and since mShotTimer is not reset
    // here, the delay already served still counts once a shooting state is reached.
    if (!status.IsInAnimStateSet291Ext()) return true;
    // The automated player never runs dry.
    if (gun.mTotalAmmunition < 1 || gun.NeedsReload()) gun.CompleteReload();
    const float rate = cPlayerAIOnFootLogic::GunData(gun).mRate;
    // The gun's rate sets both the gap and the burst length. With a rate of 4, mShotsLeft goes 4,
    // 3, 2, 1 with a delay of 0.25 after each of those three shots; the fourth reaches 0, draws a
    // pause between 1 and 5 and refills to 4. A rate below 2 refills to 1 at most, so every later
    // shot is followed by the long pause.
    --mShotsLeft;
    if (mShotsLeft > 0) {
        mShotDelay = 1.0f / rate;
    } else {
        mShotDelay = RandomFloatRange(1.0f, 5.0f);
        mShotsLeft = static_cast<int32_t>(rate);
    }
    cShotInfo shot;
    cShotInfo::InitFromActor(shot, actor, gun, atTarget ? mTarget.mZombie.Get() : nullptr,
                             atTarget ? mTarget.mActor.Get() : nullptr);
    cGunShotFiredBroadcastEvent event;
    shot.FillEvent(event);
    Send(actor, event, SOURCE_FILE, __LINE__);
    // Stamped on the gun as the on-foot shot is, so the gun's own spacing sees it.
    gun.mLastShotTime = Now();
    if (tOnFootPlayerMemory* memory = OnFootMemory(mOwner, actor)) memory->mAimState = false;
    // Reset only when a shot goes out, so a shot at a prop also makes the next ShootZombie wait
    // its full delay.
    mShotTimer = 0.0f;
    return true;
}

// The format must take a string, a floating-point value and optionally an int, in that order. The
// charge format leaves out the index, which is allowed because surplus arguments are ignored.
void AutoVardo::LogAttack(const char* format, const cDynamicProp& prop, int32_t index) {
    if (IsLoggingSilenced()) return;
    const char* name = prop.mItemDef != nullptr ? prop.mItemDef->GetName() : prop.GetName();
    char text[160];
    std::snprintf(text, sizeof(text), format, name != nullptr ? name : "", prop.mDurability, index);
    Log(text);
}

// ---- The steps ----

bool AutoVardo::AttackZombie(cGameActor& actor, tActorCommand& command) {
    cHumanStatusInfo& status = actor.GetStatusInfo();
    cDynamicProp* held = status.GetHeldObject();
    const bool withActions = HasItemActions(held);
    const float reach = withActions ? ATTACK_REACH_ITEM : ATTACK_REACH_BARE;
    const float now = Now();
    cZombieInfo* zombie = mTarget.mZombie.Get();
    // The handle can still yield an entry that is no longer in use; dropping it here lets the
    // target actor, if there is one, take its place.
    if (zombie != nullptr && !zombie->IsInUse()) zombie = nullptr;
    cGameActor* other = mTarget.mActor.Get();
    // This spacing test stands ahead of the gun branch too, so a recent melee blow also holds back
    // shooting. ShootZombie does not stamp mLastAttackTime itself.
    if (now - mLastAttackTime < ATTACK_SPACING || (zombie == nullptr && other == nullptr)) return false;
    // Guns and swinging props leave here, so the live-body and reach tests below apply only to
    // melee.
    if (held != nullptr) {
        if (GunOf(held) != nullptr) return ShootZombie(actor, command);
        const tHeldPropKinds kinds = HeldPropKinds(*held);
        if (kinds.mSpecialProp || kinds.mHasSwingKind) return SwingAtTarget(actor, command);
    }
    if (zombie != nullptr && !IsLiveBodyZombie(zombie)) return false;
    const COORD3& position = actor.GetPosition();
    // The target actor can be used unchecked because the test above returned when both targets
    // were null.
    const COORD3 at = zombie != nullptr ? zombie->GetPosition() : other->GetPosition();
    // A distance equal to the reach counts as out of reach. With a reach of 2 and a range of 10, a
    // target at 2 or 9.9 is chased, one at 10 is given up, and one at 1.9 is struck.
    if (mTarget.mDistance >= reach) {
        // Out of reach: chase while the target is still within the mode's range.
        if (!(AttackRange() > mTarget.mDistance)) return false;
        mLastStepPosition = position;
        // GoToPoint is not passed a point, so the destination has to be stored before the call.
        mDestination = at;
        return GoToPoint(actor, command, true);
    }
    // Something carried without item actions can neither strike nor leave the hands free for the
    // bare-handed moves, so the command is cleared.
    if (held != nullptr && !withActions) {
        command.mType = GOAL_NONE;
        return false;
    }
    tOnFootPlayerMemory* memory = OnFootMemory(mOwner, actor);
    if (held != nullptr) {
        cDynamicPropExtension* behaviour = held->GetExtension();
        cPlayerWeapon* weapon = behaviour != nullptr ? behaviour->AsPlayerWeapon() : nullptr;
        if (weapon != nullptr && weapon->IsSpecialGroupItem()) {
            // Saws, mowers and blowers are switched on rather than swung.
            weapon->Activate();
            MoveCommandStand(actor, command);
            return true;
        }
        // A charge needs mHasChargeAttack set, the last blow not a charge and mChargeToggle off;
        // otherwise the blow is regular. mCharging overrides all of that, keeping a charge already
        // begun from turning into a quick attack on the next step.
        const bool regular = !mCharging && (!mHasChargeAttack || mLastWasCharge || mChargeToggle);
        if (regular) {
            // Stamped before the move is chosen, so a failed selection also waits out
            // ATTACK_SPACING.
            mLastAttackTime = now;
            // Both presses must be in place before MeleeMove, which fills the command from the
            // selected move.
            PressAction(actor, ACTION_QUICK_ATTACK);
            PressAction(actor, ACTION_TIMED_RELEASE);
            if (!MeleeMove(actor, command)) {
                command.mType = GOAL_NONE;
                return false;
            }
            LogAttack("AutoVardo: Attacks with '%s' (reg atk), dur: %.2f, atk_idx: %d\n", *held,
                      memory != nullptr ? memory->mMeleeIndex : status.mItemActionValue);
            mLastWasCharge = false;
            // Returns ahead of the shared ending below, which would overwrite the command
            // MeleeMove has just written.
            return true;
        }
        // The charged blow is being released: clearing mCharging while mLastWasCharge is still set
        // makes the next blow a regular one, so the two kinds alternate. The command is left as it
        // came.
        if (UpperBodyState(actor) == UPPER_CHARGE_RELEASE && mLastWasCharge) {
            mCharging = false;
            return true;
        }
        if (!status.IsInAnimStateSet37()) {
            // Holds the following steps on the charge path while the actor stands and waits for
            // the right animation state.
            mCharging = true;
            MoveCommandStand(actor, command);
            return true;
        }
        PressAction(actor, ACTION_CHARGE_ATTACK);
        int32_t index = -1;
        const tItemAction* action = ProposedItemAction(actor, index);
        // An action answering another button is refused as well. No attack time is stamped, so the
        // next step may try again without waiting.
        if (!IsValidAction(action) || action->mButton != ACTION_CHARGE_ATTACK) {
            MoveCommandStand(actor, command);
            return true;
        }
        command.mAttack.mState = action->mDesiredState;
        command.mAttack.mWord = index;
        // The same action and index go to the command, the on-foot memory and the status info; all
        // three must agree, since the melee selection keeps its current action in that memory.
        if (memory != nullptr) {
            memory->mMeleeAction = action;
            memory->mMeleeIndex = index;
            memory->mMeleeStart = now;
        }
        status.SetItemAction(action, index);
        mLastWasCharge = true;
        LogAttack("AutoVardo: Attacks with '%s' (charge atk), dur: %.2f\n", *held, index);
        mLastAttackTime = now;
    } else {
        // Bare hands press nothing: the move is requested by id and time, 16 in the two fighting
        // modes and 5 in any other.
        status.mRequestedMoveId =
            mMode == MODE_ZOMBIE_KILLER || mMode == MODE_COOP_VEHICLE ? MOVE_HOOKS : MOVE_DEFAULT;
        status.mRequestedMoveTime = now;
    }
    // Only charged and bare-handed blows get this far; regular swings have already returned.
    mLastAttackTime = now;
    command.mType = GOAL_ATTACK;
    command.mAttack.mBytes[0] = true;
    command.mAttack.mSetHeading = true;
    command.mAttack.mHeading = HeadingTo(position, at);
    SetActionName("Attack Zombie");
    // In this mode a draw of 2 from RandomInt(5) also destroys the zombies within 3 units,
    // measured from the player and not from the target.
    if (mMode == MODE_MISSION_MASTER && RandomInt(5) == MODE_MISSION_CLEAR_DRAW)
        DestroyZombiesInRadius(position, MODE_MISSION_CLEAR_RADIUS);
    return true;
}

bool AutoVardo::ShootZombie(cGameActor& actor, tActorCommand& command) {
    // Time advances by a fixed step per call, not by the clock, so pacing depends on how often
    // this runs. With a step of 0.1 and a delay of 0.25, the third call after a shot is the first
    // that may fire.
    mShotTimer += SHOT_STEP;
    cGun* gun = GunOf(actor.GetStatusInfo().GetHeldObject());
    if (mShotDelay > mShotTimer || gun == nullptr) return false;
    command.mType = GOAL_SHOOT;
    // Same convention as HeadingTo, but taken from the stored offset, so mTarget must be up to
    // date.
    command.mShoot.mAimHeading = std::atan2(mTarget.mOffset.x, mTarget.mOffset.z);
    command.mShoot.mBytes[0] = true;  // fire
    command.mShoot.mTargetZombie = mTarget.mZombie.Get();
    command.mShoot.mTargetActor = mTarget.mActor.Get();
    SetActionName("Shoot Zombie");
    return FireHeldGun(actor, *gun, true);
}

namespace {

// The throw command's flags: none holds the prop ready, normal sets no kind.
enum class eThrowFlag { NONE, NORMAL, SPECIAL, ALTERNATE, GOLF, BOWLING };

// Writes every flag each time, so nothing lingers from an earlier use of the command. At most one
// is true: GOLF sets only mKinds[1], NONE sets only mCatch, and NORMAL leaves all five false. The
// mKinds order differs from the enum's, so the indices cannot be derived from it.
void WriteThrow(tActorCommand& command, cDynamicProp* prop, float heading, eThrowFlag flag) {
    command.mType = GOAL_THROW;
    command.mThrow.mProp = prop;
    command.mThrow.mHeading = heading;
    command.mThrow.mSetHeading = true;
    command.mThrow.mCatch = flag == eThrowFlag::NONE;
    command.mThrow.mKinds[0] = flag == eThrowFlag::SPECIAL;
    command.mThrow.mKinds[1] = flag == eThrowFlag::GOLF;
    command.mThrow.mKinds[2] = flag == eThrowFlag::BOWLING;
    command.mThrow.mKinds[3] = flag == eThrowFlag::ALTERNATE;
}

}  // namespace

bool AutoVardo::SwingAtTarget(cGameActor& actor, tActorCommand& command) {
    cDynamicProp* held = actor.GetStatusInfo().GetHeldObject();
    if (held == nullptr) return false;
    const tHeldPropKinds kinds = HeldPropKinds(*held);
    eThrowFlag flag = eThrowFlag::NORMAL;
    // The first match wins, so the order matters: a special prop stays special whatever its item
    // kind, and a bowling item is recognised before the lack of a swing kind would turn it into a
    // mere hold.
    if (kinds.mSpecialProp)
        flag = eThrowFlag::SPECIAL;
    else if (IsOfKind(*held, ITEM_ALTERNATE_SWING) || kinds.mAlternateUse)
        flag = eThrowFlag::ALTERNATE;
    else if (IsOfKind(*held, ITEM_BOWLING))
        flag = eThrowFlag::BOWLING;
    else if (!kinds.mHasSwingKind)
        flag = eThrowFlag::NONE;
    else if (kinds.mAlternateForm)
        flag = eThrowFlag::ALTERNATE;
    cZombieInfo* zombie = mTarget.mZombie.Get();
    cGameActor* other = mTarget.mActor.Get();
    const COORD3& position = actor.GetPosition();
    // Aims from live positions, zombie first and then actor, and falls back on the stored offset
    // when neither is there.
    const float heading = zombie != nullptr ? HeadingTo(position, zombie->GetPosition())
                          : other != nullptr ? HeadingTo(position, other->GetPosition())
                                             : std::atan2(mTarget.mOffset.x, mTarget.mOffset.z);
    WriteThrow(command, held, heading, flag);
    return true;
}

bool AutoVardo::CanThrowHeldProp(cGameActor& actor) {
    cDynamicProp* held = actor.GetStatusInfo().GetHeldObject();
    if (held == nullptr) return false;
    const tHeldPropKinds kinds = HeldPropKinds(*held);
    // Special props and those with a swing kind are kept out because AttackZombie sends them to
    // SwingAtTarget instead.
    if (kinds.mSpecialProp || kinds.mHasSwingKind || kinds.mBusy || kinds.mBlockingKind) return false;
    return !IsOfKind(*held, ITEM_ALTERNATE_SWING) && !IsOfKind(*held, ITEM_NO_THROW_A) &&
           !IsOfKind(*held, ITEM_NO_THROW_B);
}

bool AutoVardo::ThrowAtTarget(cGameActor& actor, tActorCommand& command) {
    if (!CanThrowHeldProp(actor)) return false;
    // Not null here, since CanThrowHeldProp has already refused empty hands.
    cDynamicProp* held = actor.GetStatusInfo().GetHeldObject();
    if (!HeldPropKinds(*held).mMayBeThrown) return false;
    cPlayerAIOnFootLogic* onFoot = mOwner != nullptr ? mOwner->GetOnFootLogic() : nullptr;
    // The throw follows the way the player faces, not the bearing of mTarget.
    const float heading = onFoot != nullptr ? onFoot->PlayerFaceHeading(actor) : actor.GetHeading();
    eThrowFlag flag = eThrowFlag::NORMAL;
    const int32_t upper = UpperBodyState(actor);
    bool inThrow = false;
    for (int32_t state : UPPER_THROW_STATES) inThrow = inThrow || upper == state;
    // While a throw state is playing the prop is only held ready, ahead of the golf and bowling
    // checks, so the command does not ask for another throw.
    if (inThrow)
        flag = eThrowFlag::NONE;
    else if (IsOfKind(*held, ITEM_GOLF))
        flag = eThrowFlag::GOLF;
    else if (IsOfKind(*held, ITEM_BOWLING))
        flag = eThrowFlag::BOWLING;
    WriteThrow(command, held, heading, flag);
    return true;
}

bool AutoVardo::DestroyItem(cGameActor& actor, tActorCommand& command) {
    if (!mRequestDestroyItem) return false;
    cHumanStatusInfo& status = actor.GetStatusInfo();
    // The current use target takes precedence, and the search by name runs only when there is
    // none. A use target with a different name ends the step rather than starting the search.
    cDynamicProp* prop = status.mUseTarget;
    if (prop == nullptr) {
        cScene* scene = SceneFor(actor);
        cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
        cEnvironmentManager* environment = ai != nullptr ? ai->GetEnvironmentManager() : nullptr;
        prop = environment != nullptr ? environment->FindPropByName(mTargetItemNameHash) : nullptr;
    }
    if (prop == nullptr || prop->mItemDefHash != mTargetItemNameHash) return false;
    // The request is spent once the matching prop is found, even if the attack below then fails.
    // Until that point a false return leaves it standing for a later step.
    mRequestDestroyItem = false;
    cDynamicProp* held = status.GetHeldObject();
    if (held != nullptr && !HasItemActions(held)) {
        command.mType = GOAL_NONE;
        return false;
    }
    const COORD3& position = actor.GetPosition();
    const float heading = HeadingTo(position, PositionOf(*prop));
    // A prop is no zombie or actor, so only the heading aims the shot. The delay test of
    // ShootZombie is not made here, though the shot still counts towards the burst.
    if (cGun* gun = GunOf(held)) {
        command.mType = GOAL_SHOOT;
        command.mShoot.mAimHeading = heading;
        command.mShoot.mBytes[0] = true;  // fire
        SetActionName("Shoot Prop");
        return FireHeldGun(actor, *gun, false);
    }
    if (held != nullptr) {
        int32_t index = RandomInt(DESTROY_ACTION_DRAWS);
        const tItemAction* action = GetItemAction(held->mItemDef, index);
        // Up to eleven draws in all, the first and ten more. An item is only known to have action
        // 0, so every draw may miss, and the check after the loop has to catch that.
        for (int32_t redraw = 0; (action == nullptr || action->mButton == cActorStatusInfo::NO_ITEM_ACTION) &&
                                 redraw < DESTROY_ACTION_REDRAWS;
             ++redraw) {
            index = RandomInt(DESTROY_ACTION_DRAWS);
            action = GetItemAction(held->mItemDef, index);
        }
        if (action == nullptr || action->mButton == cActorStatusInfo::NO_ITEM_ACTION) {
            command.mType = GOAL_NONE;
            return false;
        }
        command.mAttack.mState = action->mDesiredState;
        command.mAttack.mWord = index;
    } else {
        // Unlike AttackZombie, the bare-handed move here is the default one in every mode.
        status.mRequestedMoveId = MOVE_DEFAULT;
        status.mRequestedMoveTime = Now();
    }
    command.mType = GOAL_ATTACK;
    command.mAttack.mBytes[0] = true;
    command.mAttack.mSetHeading = true;
    command.mAttack.mHeading = heading;
    SetActionName("Destroy Item");
    return true;
}

bool AutoVardo::SpecialMoveInState(cGameActor& actor, tActorCommand& command) {
    // A refusal leaves the command untouched; otherwise only its goal type is set.
    if (!CanUseSpecialInput(actor)) return false;
    command.mType = GOAL_CONSUME;
    return true;
}

void AutoVardo::PressAction(cGameActor& actor, int32_t action) {
    cScene* scene = SceneFor(actor);
    cPlayerInterface* input = scene != nullptr ? scene->GetPlayerInterface() : nullptr;
    // A negative slot means the actor has no place in the player interface, and the press is then
    // dropped silently. Only presses are made here, never releases.
    const int32_t slot = cPlayerInterface::SlotOf(&actor);
    if (input != nullptr && slot >= 0) input->SetActionState(slot, action, true);
}
