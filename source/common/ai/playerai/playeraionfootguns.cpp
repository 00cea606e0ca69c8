// The gun and phone rows of the on-foot chain: firing the held gun with its aim, its shot spacing and
// its kept target, and answering, asking for and hanging up the phone.
#include <cmath>
#include <cstdio>

#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/hash.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/launchers.h"
#include "source/common/ai/interface/playerinterface.h"
#include "source/common/ai/missionmanager/missionmanager.h"
#include "source/common/ai/playerai/playeraionfootlogic.h"
#include "source/common/ai/weaponmanager/shotinfo.h"
#include "source/common/ai/weaponmanager/weaponmanager.h"
#include "source/common/ai/zombiequeries.h"
#include "source/common/animation/animstatecontroller.h"
#include "source/common/animation/animwarpers.h"
#include "source/common/assets/assetfactoryobjects/item/weapon/weaponitems.h"
#include "source/common/assets/gameactors/actorstatusinfo/humanstatusinfo.h"
#include "source/common/assets/gameactors/actorstatusinfo/npcstatusinfo.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/camera/cameradirector.h"
#include "source/common/core/actormanager.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/scene.h"
#include "source/common/online/onlinesession.h"

namespace {

// Decides, step by step, whether the held gun aims, fires or rests, and whether a phone request
// answers, opens or hangs up the phone. HandleGun takes its gun from CanFireHeldGun, its figures
// from GunData or AimWeaponData and its aim from AimGun, and sends shots through SendGunShot. Aim
// state, shot counter, recoil and kept target live in the actor's on-foot memory, while the last
// shot time lives on the gun. HandlePhone works from the mission manager's call queues and keeps
// its own change time for spacing. Small methods fetch scene data and tolerate missing managers.
const uint32_t SIX_SHOOTER = HashName("SixShooter");
const uint32_t SBHC = HashName("SBHC");
const uint32_t PITCH_FORK_SHOTGUN = HashName("PitchForkShotgun");
const uint32_t TEDDY_BEAR_SENTRY_GUN = HashName("TeddyBearSentryGun");

// The states a call can be taken from, by the main controller's transitions.
constexpr int32_t PHONE_CALL_STATES[] = {64, 310, 300, 657, 62, 298, 636};

// Both ends count, so 754 and 769 are aim states. HandleGun's step 6 leaves them alone unless the
// weapon is beam-like.
bool IsAimState(int32_t state) { return state >= 754 && state <= 769; }

cAIManager* AIOf(const cScene* scene) { return scene != nullptr ? scene->GetAIManager() : nullptr; }

// The cast is unchecked: the member registered under AI_MEMBER_WEAPON_MANAGER has to be a
// cWeaponManager.
const cWeaponManager* WeaponsOf(const cScene* scene) {
    const cAIManager* ai = AIOf(scene);
    return ai != nullptr ? static_cast<const cWeaponManager*>(ai->GetMember(AI_MEMBER_WEAPON_MANAGER)) : nullptr;
}

// Rate, shot limit and alternate fire are filled in for firearms only; another weapon gives just
// its type, and a null item just the name hash. The remaining fields keep the defaults of
// tGunData.
tGunData DataOfItem(const cPlayerWeaponItem* item, uint32_t nameHash) {
    tGunData data;
    data.mNameHash = nameHash;
    if (item == nullptr) return data;
    data.mType = item->mWeaponType;
    if (const cFirearmItem* firearm = AsItem<cFirearmItem>(item)) {
        data.mRate = firearm->mFiringRate;
        data.mCountsShots = firearm->mIsBurstGun;
        data.mShotLimit = firearm->mMaxBurstBulletCount;
        data.mHasAlternate = firearm->mSupportsRapidFire;
    }
    return data;
}

uint32_t NameHashOf(const cGun& gun) {
    const cDynamicProp* prop = gun.GetOwner();
    return prop != nullptr ? prop->mItemDefHash : 0;
}

}  // namespace

// A zombie reference that is set decides alone: if it no longer resolves, the target is inactive
// even when an actor is stored too.
bool tGunTarget::IsActive() const {
    if (mZombie.IsSet()) {
        cZombieInfo* zombie = mZombie.Get();
        return zombie != nullptr && tZombieRef::Zombie(zombie).IsActive();
    }
    return mActor.Get() != nullptr;
}

// ---- The world ----

bool cPlayerAIOnFootLogic::IsFlaggedByAIManager(const cGameActor& actor) const {
    // The AI manager's two actor flags (its busy rules) are not kept yet: no actor is flagged.
    (void)actor;
    return false;
}

// No player interface or a negative slot reads as no reset, and the slot is tested before it is
// passed on.
bool cPlayerAIOnFootLogic::TakeRecoilReset(const cGameActor& actor) {
    cScene* scene = SceneFor(actor);
    cPlayerInterface* input = scene != nullptr ? scene->GetPlayerInterface() : nullptr;
    const int32_t slot = cPlayerInterface::SlotOf(&actor);
    return input != nullptr && slot >= 0 && input->TakeRecoilReset(slot);
}

// The weapon recorded for the actor replaces the held gun's figures when it has an item; otherwise
// the caller's own data comes back unchanged. A recorded weapon without a prop keeps the caller's
// name hash.
tGunData cPlayerAIOnFootLogic::AimWeaponData(const cGameActor& actor, const tGunData& own) const {
    const cWeaponManager* weapons = WeaponsOf(mContext.mScene);
    const cDynamicPropExtension* recorded = weapons != nullptr ? weapons->GetRecordedWeapon(&actor) : nullptr;
    cPlayerWeapon* weapon =
        recorded != nullptr ? const_cast<cDynamicPropExtension*>(recorded)->AsPlayerWeapon() : nullptr;
    if (weapon == nullptr || weapon->GetWeaponItem() == nullptr) return own;
    const cDynamicProp* prop = weapon->GetOwner();
    return DataOfItem(weapon->GetWeaponItem(), prop != nullptr ? prop->mItemDefHash : own.mNameHash);
}

tGunTarget cPlayerAIOnFootLogic::SearchGunTarget(const cGameActor& actor) {
    (void)actor;
    return {};
}

bool cPlayerAIOnFootLogic::TargetReportsFlag(const tGunTarget& target) const {
    (void)target;
    return false;
}

// Both axes are zeroed first, so a missing interface reads as a centred stick.
void cPlayerAIOnFootLogic::GetAimAnalog(const cGameActor& actor, float& x, float& y) {
    x = 0.0f;
    y = 0.0f;
    cScene* scene = SceneFor(actor);
    if (cPlayerInterface* input = scene != nullptr ? scene->GetPlayerInterface() : nullptr)
        input->GetLookStick(&actor, &x, &y);
}

// Copies the queue state into one value, so a caller can test several fields of the same reading.
// Without a mission manager the defaults of tPhoneCalls stand.
tPhoneCalls cPlayerAIOnFootLogic::PhoneCalls() const {
    const cAIManager* ai = AIOf(mContext.mScene);
    const cMissionManager* missions = ai != nullptr ? ai->GetMissionManager() : nullptr;
    tPhoneCalls calls;
    if (missions == nullptr) return calls;
    calls.mLastChangeTime = missions->GetLastChangeTime();
    calls.mActiveQueueLevel = missions->GetActiveQueueLevel();
    calls.mTopQueueHasEntry = missions->IsTopQueueNonEmpty();
    calls.mHasQueuedEntries = missions->HasQueuedEntries();
    return calls;
}

// Outside a network session the answer is false before any player is looked at, so local players
// do not block each other here. The actor itself is skipped among player slots 0 to 3.
bool IsAnyOtherPlayerOnPhone(const cScene* scene, const cGameActor& actor) {
    if (!IsNetworkSessionActive()) return false;
    const cActorManager* actors = scene != nullptr ? scene->GetActorManager() : nullptr;
    for (int32_t player = 0; actors != nullptr && player < 4; ++player) {
        const cPlayerActor* other = actors->GetPlayer(player);
        if (other != nullptr && other != &actor && other->GetStatusInfo().mOnPhone) return true;
    }
    return false;
}

bool IsPhoneRequestedFor(cScene* scene, const cGameActor& actor) {
    cPlayerInterface* input = scene != nullptr ? scene->GetPlayerInterface() : nullptr;
    return input != nullptr && input->IsPhoneRequested(&actor);
}

bool cPlayerAIOnFootLogic::IsAnyPartnerOnPhone(const cGameActor& actor) const {
    return IsAnyOtherPlayerOnPhone(mContext.mScene, actor);
}

bool cPlayerAIOnFootLogic::IsPhoneRequested(const cGameActor& actor) {
    return IsPhoneRequestedFor(SceneFor(actor), actor);
}

bool cPlayerAIOnFootLogic::CanUsePhone(const cGameActor& actor) {
    cScene* scene = SceneFor(actor);
    cPlayerInterface* input = scene != nullptr ? scene->GetPlayerInterface() : nullptr;
    return input != nullptr && input->CanUsePhone(&actor);
}

void cPlayerAIOnFootLogic::NotifyAnswerPhone(cGameActor& actor) {
    if (cAIManager* ai = AIOf(SceneFor(actor))) ai->OnAnswerPhone(1, &actor);
}

void cPlayerAIOnFootLogic::NotifyHangUpPhone(cGameActor& actor) {
    if (cAIManager* ai = AIOf(SceneFor(actor))) ai->OnHangUpPhone(1, &actor);
}

void cPlayerAIOnFootLogic::NotifyUserWantsToBringUpThePhone(cGameActor& actor) {
    if (cAIManager* ai = AIOf(SceneFor(actor))) ai->OnUserWantsToBringUpThePhone(&actor);
}

void cPlayerAIOnFootLogic::PrintLog(const char* text) { dbLog("%s", text); }

// ---- Shared ----

tGunData cPlayerAIOnFootLogic::GunData(const cGun& gun) { return DataOfItem(gun.GetWeaponItem(), NameHashOf(gun)); }

// The SBHC counts as a beam by its name hash, whatever weapon type its item has.
bool cPlayerAIOnFootLogic::IsBeamLike(const tGunData& data) {
    return data.mType == BEAM_WEAPON_TYPE || data.mNameHash == SBHC;
}

// Returns the held gun when nothing forbids firing, and null otherwise, without changing any
// state. The tests run from the prop and its ammunition through locks and remote actors to the
// animation states.
cGun* cPlayerAIOnFootLogic::CanFireHeldGun(cGameActor& actor) {
    cHumanStatusInfo& status = actor.GetStatusInfo();
    cDynamicProp* held = status.GetHeldProp();
    cDynamicPropExtension* behaviour = held != nullptr ? held->GetExtension() : nullptr;
    cGun* gun = behaviour != nullptr ? behaviour->AsGun() : nullptr;
    if (gun == nullptr) return nullptr;
    const tOnFootPlayerMemory& memory = Memory(actor);
    if (memory.mGunLock || gun->mTotalAmmunition <= 0) return nullptr;
    if (held->mItemDefHash == PITCH_FORK_SHOTGUN || held->mItemDefHash == TEDDY_BEAR_SENTRY_GUN) return nullptr;
    const int32_t state = status.GetCurrentAnimState();
    if (state == 173 || state == 672 || actor.IsRemote() || IsFlaggedByAIManager(actor)) return nullptr;
    if (memory.mAttackLock || IsGlobalAttackLocked()) return nullptr;
    if (state == 458 || status.IsCarryingState() || status.IsCarryingStateAlt() || state == 746 || state == 648)
        return nullptr;
    if (status.IsInAnimStateSet305() || state == 816) return nullptr;
    // Here and in the similar tests below, a state set blocks the gun unless its animation event
    // is active, which opens a window for firing inside an otherwise closed animation.
    if (status.IsInAnimStateSet162() && !actor.HasActiveAnimEvent(EVENT_GUN_IN_SET_162)) return nullptr;
    if (state == 69 && !actor.HasActiveAnimEvent(EVENT_GUN_IN_STATE_69)) return nullptr;
    if ((state >= 158 && state <= 161) || status.IsInAnimStateSet173()) return nullptr;
    if (status.IsInAnimStateSet152() && !actor.HasActiveAnimEvent(EVENT_GUN_IN_SET_152)) return nullptr;
    return gun;
}

// The kept target goes into the shot as it stands, so a caller that wants a new target must store
// it in the memory first. The line number only tells the event which call sent it.
void cPlayerAIOnFootLogic::SendGunShot(cGameActor& actor, cGun& gun, int32_t line) {
    const tGunTarget& target = Memory(actor).mGunTarget;
    cShotInfo shot;
    cShotInfo::InitFromActor(shot, actor, gun, target.mZombie.Get(), target.mActor.Get());
    cGunShotFiredBroadcastEvent event;
    shot.FillEvent(event);
    Send(actor, event, SOURCE_FILE, line);
    // The shot is stamped on the gun, so the next one keeps its spacing.
    gun.mLastShotTime = Now();
}

// ---- Guns ----

bool cPlayerAIOnFootLogic::AimGun(cGameActor& actor, tActorCommand& command, const tGunData& data) {
    const tOnFootPlayerMemory& memory = Memory(actor);
    if (IsBeamLike(data) && (memory.mAimState || actor.GetStatusInfo().IsInAnimStateSet49Ext())) return false;
    COORD3 offset{0.0f, 0.0f, 0.0f};
    float weight = 0.0f;
    if (!GetTargetB(actor, offset, weight)) return false;
    command.mType = GOAL_RUN;
    command.mRun.mHeading = std::atan2(offset.x, offset.z);
    command.mRun.mSetHeading = true;
    const float face = PlayerFaceHeading(actor);
    command.mRun.mDirection = COORD3{std::sin(face), 0.0f, std::cos(face)};
    command.mRun.mSpeed = weight;
    command.mRun.mForce = memory.mHold;
    float x = 0.0f;
    float y = 0.0f;
    GetAimAnalog(actor, x, y);
    // With x first, the angle is measured from the stick's y axis: (0, 1) gives 0, (1, 0) gives
    // about 1.571, and a centred stick gives 0.
    command.mRun.mSecondHeading = std::atan2(x, y);
    return true;
}

// Works through numbered steps that share fire, alternate and drop, so their order counts: input
// is read and filtered before the aim state is raised, and aiming is tried before shooting where
// the actor faces. True means the command was written. False can still leave changes behind in the
// memory, such as a cleared lock or a reset shot counter.
bool cPlayerAIOnFootLogic::HandleGun(cGameActor& actor, tActorCommand& command) {
    if (IsManualFiringDisabled()) return false;
    const bool aimMode = IsWeaponModeSet();
    // Outside aim mode, holding this action keeps the gun out of the way; in aim mode it is not
    // asked about.
    if (!aimMode && IsActionHeld(actor, ACTION_UNARMED_B)) return false;
    cGun* gun = CanFireHeldGun(actor);
    if (gun == nullptr) return false;
    cHumanStatusInfo& status = actor.GetStatusInfo();
    tOnFootPlayerMemory& memory = Memory(actor);
    tGunTarget& target = memory.mGunTarget;
    const float now = Now();

    // 1. The inputs; a six-shooter aimed in aim mode ignores presses too soon after its last shot.
    tGunData data = GunData(*gun);
    const bool blocked = actor.HasActiveAnimEvent(EVENT_FIRE_BLOCKED);
    bool fire = !blocked && IsActionPressed(actor, ACTION_FIRE, false);
    bool alternate = !blocked && IsActionPressed(actor, ACTION_RAPID_FIRE, false);
    if (data.mNameHash == SIX_SHOOTER && aimMode) {
        data = AimWeaponData(actor, data);
        // At a rate of 2 a press within 0.25 s of the last shot is ignored. A press between 0.25
        // and 0.5 s raises the aim state in step 5, where the full spacing of 0.5 s still delays
        // the shot. The rate tested is that of the recorded weapon, and it stays in data for the
        // later steps.
        if (data.mRate > 0.0f && now - gun->mLastShotTime <= 0.5f / data.mRate) fire = alternate = false;
    }
    const bool beam = IsBeamLike(data);

    // 2. The kept target: dropped once the gun rests and it is gone or older than 0.7 s.
    if (alternate && (memory.mAlternateLock || !data.mHasAlternate || gun->mAlternateLock)) alternate = false;
    bool drop = false;
    if (!fire && !alternate) {
        drop = status.IsInAnimStateSet467();
        memory.mAlternateLock = false;
        // While the aim state is up the target is kept even when it is gone or old, because a shot
        // may still be pending.
        if (!memory.mAimState && (!target.IsActive() || now - target.mTime >= GUN_TARGET_SECONDS)) drop = true;
    }

    // 3. The reticle's recoil reset starts the shot counter and the recoil over.
    if (TakeRecoilReset(actor)) {
        memory.mShotCounter = 0;
        memory.mRecoil[0] = memory.mRecoil[1] = 0.0f;
        for (float& value : memory.mRecoilBlock) value = 0.0f;
    }

    // 4. A weapon that counts its shots stops at its limit.
    if ((memory.mAimState || fire || alternate) && data.mCountsShots && memory.mShotCounter >= data.mShotLimit) {
        memory.mAimState = false;
        fire = alternate = false;
    }

    // 5. Aiming: single shots, or shots more than 1/rate apart.
    if (memory.mAimState || fire || alternate) {
        memory.mAimTimer = GUN_AIM_SECONDS;
        // The raised state outlives the press. At a rate of 4, a press 0.1 s after a shot stays
        // pending and fires once more than 0.25 s have passed, provided the aim state is still up.
        memory.mAimState = true;
        const bool single = data.mRate <= 0.0f;
        // The press itself is replaced by the spacing test from here on. The first comparison also
        // guards the division, and a rate of zero or less leaves fire false, so such a weapon
        // cannot reach step 6.
        fire = data.mRate > 0.0f && now - gun->mLastShotTime > 1.0f / data.mRate;
        if (AimGun(actor, command, data)) {
            // Outside aim mode the direction set by AimGun is replaced: by the raw offset in state
            // set 37, otherwise by a unit vector along the heading that PlayerTurnRate returns for
            // that offset.
            if (!aimMode) {
                COORD3 offset{0.0f, 0.0f, 0.0f};
                float weight = 0.0f;
                GetTargetB(actor, offset, weight);
                if (status.IsInAnimStateSet37()) {
                    command.mRun.mDirection = offset;
                } else {
                    const float turned = PlayerTurnRate(actor, std::atan2(offset.x, offset.z), 1.0f);
                    command.mRun.mDirection = COORD3{std::sin(turned), 0.0f, std::cos(turned)};
                }
            }
            const bool ready = status.IsReadyToShoot(data.mHasAlternate);
            // A weapon without a rate only gets the upper-body shoot goal: no shot event is sent
            // here, the counter stays as it is and the aim state remains up.
            if (single && ready) {
                command.mUpperBodyType = GOAL_UB_SHOOT;
            } else if (fire && ready) {
                SendGunShot(actor, *gun, LINE_GUN_AIMED_SHOT);
                // Lowering the aim state ends this pending shot; without it the gun would fire
                // again as soon as the spacing allowed.
                memory.mAimState = false;
                command.mUpperBodyType = GOAL_UB_SHOOT;
                command.mUpperBodyShoot.mWords[0] = 1;  // fired
                if (data.mCountsShots) ++memory.mShotCounter;
            }
            target.mState = 2;
            return true;
        }
    }

    // 6. Shooting where the actor faces or at the kept target.
    if (fire && (!IsAimState(status.GetCurrentAnimState()) || beam)) {
        // Drop and fire can both be set here: step 5 works out fire anew for a pending aim state,
        // while state set 467 has already asked for the drop. The drop is settled now because this
        // branch returns before step 8.
        if (drop && !TargetReportsFlag(target)) {
            drop = false;
            target.mState = 2;
        }
        bool searched = false;
        if (!target.IsActive()) {
            target = SearchGunTarget(actor);
            target.mTime = now;
            searched = true;
        }
        // With automatic shots the memory's ready flag decides. Otherwise the shot goes out unless
        // the search just above came up with an active target, which holds it back for this pass.
        const bool shoot = memory.mAutoShot ? memory.mShotReady : (!searched || !target.IsActive());
        // The shot event needs state set 291 as well, but the shoot command below is written
        // either way.
        if (status.IsInAnimStateSet291Ext() && shoot) {
            SendGunShot(actor, *gun, LINE_GUN_SHOT);
            memory.mAimState = false;
            if (data.mCountsShots) ++memory.mShotCounter;
        }
        command.mType = GOAL_SHOOT;
        float heading = actor.GetHeading();
        if (aimMode) {
            heading = PlayerFaceHeading(actor);
        } else if (IsLockOnOn() && target.IsActive()) {
            const cZombieInfo* zombie = target.mZombie.Get();
            const cGameActor* other = target.mActor.Get();
            // An active target has a zombie that resolves or, with no zombie set, an actor that
            // does, so one of the two pointers is valid here.
            const COORD3 at = zombie != nullptr ? zombie->GetPosition() : other->GetPosition();
            heading = std::atan2(at.x - actor.GetPosition().x, at.z - actor.GetPosition().z);
        }
        command.mShoot.mAimHeading = heading;
        command.mShoot.mTargetZombie = target.mZombie.Get();
        command.mShoot.mTargetActor = target.mActor.Get();
        return true;
    }

    // 7. A beam keeps firing, aim mode stands facing the camera, a reload waits.
    if (beam && status.IsInAnimStateSet49Ext()) {
        memory.mAimTimer = GUN_AIM_SECONDS;
        command.mType = GOAL_IDLE;
        return true;
    }
    if (aimMode) {
        memory.mAimTimer = GUN_AIM_SECONDS;
        // Reached in aim mode without a shot. When AimGun declines, the actor idles but still
        // turns to the player's facing.
        if (!AimGun(actor, command, data)) {
            command.mType = GOAL_IDLE;
            command.mIdle.mHeading = PlayerFaceHeading(actor);
            command.mIdle.mSetHeading = true;
        }
        return true;
    }
    if (status.IsInAnimState76()) memory.mAimTimer = GUN_AIM_SECONDS;

    // 8. A target the gun let go of.
    if (drop) target.mState = 2;
    return false;
}

// ---- The phone ----

void cPlayerAIOnFootLogic::PhoneLog(const char* text) {
    // On (the default) the player-AI log switch silences the phone's lines.
    if (gPlayerAILogSwitch) return;
    char line[64];
    std::snprintf(line, sizeof(line), text, static_cast<double>(Now()));
    PrintLog(line);
}

// A waiting entry in the top queue is enough by itself. Otherwise one transition of the main
// controller for a listed state will do, and without that controller the answer is no.
bool cPlayerAIOnFootLogic::CanTakePhoneCall(cGameActor& actor) {
    if (PhoneCalls().mTopQueueHasEntry) return true;
    cAnimStateController* main = actor.GetAnimController(cGameActor::MAIN_ANIM_CONTROLLER);
    if (main == nullptr) return false;
    for (int32_t state : PHONE_CALL_STATES)
        if (main->HasTransitionFor(state)) return true;
    return false;
}

// A request passes the waiting times and the partner test, then either changes the phone or, if
// the phone cannot be used, turns to a carried survivor. Phone changes return false and leave the
// command unwritten; true is returned only after the talk event to the survivor has been sent.
bool cPlayerAIOnFootLogic::HandlePhone(cGameActor& actor, tActorCommand& command) {
    cHumanStatusInfo* human = actor.GetStatusInfo().AsHumanStatusInfo();
    if (human == nullptr || human->mDowned) return false;
    cHumanStatusInfo& status = *human;
    const tPhoneCalls calls = PhoneCalls();
    const float now = Now();
    if (now - calls.mLastChangeTime < PHONE_AFTER_CHANGE_SECONDS || IsAnyPartnerOnPhone(actor)) return false;
    if (!IsPhoneRequested(actor)) return false;
    const bool up = IsPhoneUp(status);
    // The spacing depends on whether the phone is up now, and it counts from the last answer,
    // opening or hang-up.
    if (now - mPhoneChangeTime < (up ? PHONE_UP_SPACING : PHONE_DOWN_SPACING)) return false;
    tOnFootPlayerMemory& memory = Memory(actor);
    // The time is stored before the may-use tests, so a request that is refused afterwards is
    // recorded too.
    memory.mPhonePressTime = now;

    const bool mayUse = CanUsePhone(actor);
    if (CanTakePhoneCall(actor) && mayUse) {
        const int32_t level = calls.mActiveQueueLevel;
        // With the phone down, level 2 answers and level 3 opens it; another level does nothing
        // and leaves the change time alone. With the phone up the level is not looked at and the
        // request hangs up.
        if (!up && level == 2) {
            NotifyAnswerPhone(actor);
            mPhoneChangeTime = now;
            PhoneLog("[%.3f] ANSWER THE PHONE\n");
        } else if (!up) {
            // The request and the may-use test hold already; the level must be 3.
            if (level == 3) {
                NotifyUserWantsToBringUpThePhone(actor);
                mPhoneChangeTime = now;
                PhoneLog("[%.3f] UserWantsToBringUpThePhone\n");
            }
        } else {
            NotifyHangUpPhone(actor);
            mPhoneChangeTime = now;
            PhoneLog("[%.3f] HANG-UP THE PHONE\n");
        }
        return false;
    }

    // With a survivor in tow the press asks the survivor to follow instead.
    cGameActor* survivor = status.mCarriedActor.Get();
    if (survivor == nullptr) return false;
    // Set before the follower and line tests, so it stays set even when one of them ends the
    // attempt.
    status.mPhoneRequested = true;
    // The minigame zone object is the minigames' and is not kept on the status yet: there is none.
    const cNPCStatusInfo* follower = survivor->GetStatusInfo().AsNPCStatusInfo();
    // The carried actor must have an NPC status and already follow this player; the line between
    // the two must then be clear before the event goes out.
    if (follower == nullptr || !follower->IsFollowerOf(&actor)) return false;
    if (!IsClearLineBetween(actor.GetPosition(), survivor->GetPosition(), 0)) return false;
    cAttachToNPCBroadcastEvent talk;
    talk.SetKind4(&actor, survivor);
    Send(actor, talk, SOURCE_FILE, LINE_PARTNER_TALK);
    command.mType = GOAL_IDLE;
    return true;
}
