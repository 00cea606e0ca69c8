// The helicopter's arbitration, its states, its moves and the zones and sight they read.
#include "source/common/ai/npcai/assignments/npcaihelicopterlogic.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/timer.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/battlemanager/battleinterface.h"
#include "source/common/ai/battlemanager/battlemanager.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/helicopter.h"
#include "source/common/ai/environmentmanager/launchers.h"
#include "source/common/ai/environmentmanager/triggervolumeprop.h"
#include "source/common/ai/npcai/bossstates/bossdefinitions.h"
#include "source/common/ai/npcai/bossstates/npcaibossstateinfo.h"
#include "source/common/ai/npcai/bosstuning.h"
#include "source/common/ai/npcai/util/bossgeometry.h"
#include "source/common/ai/npcai/util/bossnodes.h"
#include "source/common/ai/npcai/util/bosssight.h"
#include "source/common/ai/npcai/util/npcaibossutil.h"
#include "source/common/ai/weaponmanager/shotinfo.h"
#include "source/common/assets/gameactors/actorstatusinfo/npcstatusinfo.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/assets/levelobjects.h"
#include "source/common/assets/worldobjects.h"
#include "source/common/camera/cameradirector.h"
#include "source/common/core/actormanager.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/scene.h"

using Data = cNPCAIHelicopterStateData;

// Each row's id equals its index, because PlayMove and AttackZoneStartPosition look a move up as
// MOVES[id]; a new row must keep that order. After the clip name come the position it starts from,
// the position it ends in, whether it loops, and the hold count it grants. Row 4, for example,
// leaves position 0, ends in position 2 and grants a hold of 2, which RunVulnerable then spends on
// pulling moves.
const cNPCAIHelicopterLogic::tMove cNPCAIHelicopterLogic::MOVES[NUM_MOVES] = {
    {0, "battle_helicopter_idle~prop.anm", 0, 0, true, 0},
    {1, "battle_helicopter_a_to_b~prop.anm", 0, 1, false, 1},
    {2, "battle_helicopter_b_to_a~prop.anm", 1, 0, false, 1},
    {3, "battle_helicopter_idle~prop.anm", 1, 1, true, 0},
    {4, "battle_helicopter_escape_from_winch_to_vulnerable~prop.anm", 0, 2, false, 2},
    {5, "battle_helicopter_idle_pulling_against_winch~prop.anm", 2, 2, true, 0},
    {6, "battle_helicopter_attack_recovery_vulnerable_to_a~prop.anm", 2, 0, false, 0},
    {7, "battle_helicopter_death~prop.anm", 0, 0, true, 0},
    {8, "battle_helicopter_death~prop.anm", 1, 1, true, 0},
    {9, "battle_helicopter_hit_reaction~prop.anm", 2, 2, true, 0},
    {10, "battle_helicopter_hit_reaction~prop.anm", 2, 2, true, 0},
    {11, "battle_helicopter_attack_a_to_a_strafe_around_winch~prop.anm", 0, 0, false, 0},
    {12, "battle_helicopter_attack_a_to_b_strafe~prop.anm", 0, 1, false, 0},
    {13, "battle_helicopter_attack_a_to_b_strafe_deep~prop.anm", 0, 1, false, 0},
    {14, "battle_helicopter_attack_a_to_b_strafe_wide~prop.anm", 0, 1, false, 0},
    {15, "battle_helicopter_attack_a_to_b_strafe_close_to_winch~prop.anm", 0, 1, false, 0},
    {16, "battle_helicopter_attack_b_to_b_strafe_around_winch~prop.anm", 1, 1, false, 0},
    {17, "battle_helicopter_attack_b_to_a_strafe_shallow~prop.anm", 1, 0, false, 0},
    {18, "battle_helicopter_attack_b_to_a_strafe~prop.anm", 1, 0, false, 0},
    {19, "battle_helicopter_attack_b_to_a_strafe_wide~prop.anm", 1, 0, false, 0},
    {20, "battle_helicopter_attack_b_to_a_strafe_close_to_winch~prop.anm", 1, 0, false, 0},
};

namespace {

// Serves both as the axis of the yaw rotations in PlayMove and as the direction in which
// CanSeeTarget raises its sight points.
const COORD3 UP(0.0f, 1.0f, 0.0f);
// The order in which a target's attack zones win, for A and for B: the first that holds it.
constexpr int32_t ZONES_FROM_A[] = {5, 1, 2, 3, 4};
// Both lists must hold five entries, the number FindAttackZone reads from whichever one it picks.
constexpr int32_t ZONES_FROM_B[] = {10, 6, 7, 8, 9};

// Returns a reference to the global, so a tuning value changed while the game runs is seen at its
// next use.
const tHelicopterBossTuning& Tuning() { return gHelicopterBossTuning; }

using bossgeometry::FlatDistance;

// The winch is a position value too, but it fails here: the position matrix has rows and columns
// for A and B only.
bool IsPosition(int32_t position) { return position == Data::POSITION_A || position == Data::POSITION_B; }

// 0 to n - 1 from stream 0; 0 for n of 1 or less.
int32_t BossRandomInt(int32_t n) { return n > 1 ? static_cast<int32_t>(Rand(0) % static_cast<uint32_t>(n)) : 0; }

// Null when the scene or its AI manager is missing, so callers test the result before they
// broadcast.
cBroadcastManager* BroadcastsOf(const cScene* scene) {
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    return ai != nullptr ? ai->GetBroadcastManager() : nullptr;
}

// Reaches the block from an actor instead of from mStateInfo, which lets the trigger listener work
// on the battle's boss without relying on what this logic object is bound to.
Data* HelicopterBlockOf(cGameActor* actor) {
    cNPCStatusInfo* npc = actor != nullptr ? actor->GetNPCStatusInfo() : nullptr;
    return npc != nullptr ? static_cast<Data*>(npc->mBossStateInfo.GetKindBlock(cNPCAIHelicopterLogic::KIND)) : nullptr;
}

// Null for a missing prop, for a prop without an extension and for one whose extension gives no
// helicopter, so one null test covers all three.
cHelicopter* VehicleOf(cDynamicProp* prop) {
    cDynamicPropExtension* extension = prop != nullptr ? prop->GetExtension() : nullptr;
    return extension != nullptr ? extension->AsHelicopter() : nullptr;
}

}  // namespace

// Gives the one sound slot that belongs to a move, for OnMoveChanged to stop and start. The
// hovers, the pull against the winch and the deaths have none; RunDead starts the death sound
// itself.
int32_t cNPCAIHelicopterLogic::SoundSlotOfMove(int32_t move) {
    switch (move) {
        case 1:
        case 2: return 4;
        case 4: return 7;
        case 6: return 8;
        case 9:
        case 10: return 9;
        case 11:
        case 12:
        case 15:
        case 16:
        case 17:
        case 20: return 6;
        case 13:
        case 14:
        case 18:
        case 19: return 5;
        default: return SOUND_NONE;
    }
}

cNPCAIHelicopterLogic::cNPCAIHelicopterLogic(cScene* scene) : cNPCAIBossLogic(scene) { ResetAttackMap(); }

// Forgets the current move and the zone pointers. The helicopter handle, position and counters are
// not touched here: they live in the state info's block.
void cNPCAIHelicopterLogic::Reset() {
    cNPCAIBossLogic::Reset();
    mCurrentMove = MOVE_HOVER_A;
    mPositionZoneCount = mAttackZoneCount = 0;
    for (int32_t i = 0; i < MAX_ZONES; ++i) mPositionZones[i] = mAttackZones[i] = nullptr;
}

// ---- Reading the bound helicopter ----

Data* cNPCAIHelicopterLogic::Block() const {
    // Position, hold count, shot counters and the winch timer live in this block, while
    // mCurrentMove and the zone lists are members of the logic object. A change to how moves are
    // tracked has to keep the two in step.
    return mStateInfo != nullptr ? static_cast<Data*>(mStateInfo->GetKindBlock(KIND)) : nullptr;
}

// Resolved through the handle on each call and not cached, so a prop that has gone shows up as
// null and Update binds again.
cHelicopter* cNPCAIHelicopterLogic::Helicopter() const {
    const Data* block = Block();
    return block != nullptr ? VehicleOf(block->mHelicopter.Get()) : nullptr;
}

cBattleInterface* cNPCAIHelicopterLogic::Battle() const { return GetActiveBattleWithIndex(BATTLE_INDEX); }

// Seconds since the current state was entered, on the boss clock; 0 while no state info is bound.
float cNPCAIHelicopterLogic::TimeInState() const {
    return mStateInfo != nullptr ? mClock - mStateInfo->mCurrentEnterTime : 0.0f;
}

// True on the frame a state is entered. States use it for work that must happen once, and RunState
// skips arbitration on it.
bool cNPCAIHelicopterLogic::IsFirstFrame() const { return mStateInfo != nullptr && mStateInfo->mStateChanged; }

// True on the machine that owns the boss actor. Broadcasts are held back elsewhere, while
// positions and counters are still updated there.
bool cNPCAIHelicopterLogic::IsDrivenHere() const { return mActor != nullptr && !mActor->IsRemote(); }

// Three kinds of answer: 1.0e20 when the target is no candidate, -1 while it is down, otherwise
// the seconds since it was last down. Callers compare with mKnockdownCooldown: with a cooldown of
// 3, a target up for 1 second still blocks an attack, -1 blocks it too, and 1.0e20 lets it
// through.
float cNPCAIHelicopterLogic::TimeSinceTargetDown() const {
    const tBossTargetCandidate* candidate = mStateInfo != nullptr ? mStateInfo->FindCandidate(mTarget) : nullptr;
    if (candidate == nullptr) return 1.0e20f;
    return candidate->mDown.IsTrue() ? -1.0f : mClock - candidate->mDown.mTrueTime;
}

// The huge value for a missing target makes each "close enough to the winch" test fail.
float cNPCAIHelicopterLogic::TargetWinchDistance() const {
    return mTarget != nullptr ? FlatDistance(mTarget->GetPosition(), Tuning().mWinchPosition) : 1.0e20f;
}

// Anything that is not A maps to A, the winch included.
int32_t cNPCAIHelicopterLogic::OtherSide(int32_t position) const {
    return position == Data::POSITION_A ? Data::POSITION_B : Data::POSITION_A;
}

// Sends a battle action once for everyone: the call does nothing on machines that do not drive the
// boss.
void cNPCAIHelicopterLogic::SendAction(int32_t action, int32_t battleType) {
    cBroadcastManager* broadcasts = BroadcastsOf(mActiveScene);
    if (broadcasts == nullptr || !IsDrivenHere()) return;
    cBossBattleActionBroadcastEvent event;
    event.mAction = action;
    event.mBattleType = battleType;
    broadcasts->Broadcast(event, SOURCE_FILE, __LINE__);
}

// ---- Binding ----

bool cNPCAIHelicopterLogic::BindProp() {
    Data* block = Block();
    const cBattleInterface* battle = Battle();
    if (block == nullptr || battle == nullptr) return false;
    // The battle holds the helicopter as its first weapon; its vehicle counts once the prop is set up.
    cDynamicProp* prop = battle->GetWeapon(0);
    // Nothing in the block is written until the checks below pass, so a failed bind leaves it as
    // it was and Update can try again next frame.
    cHelicopter* vehicle = VehicleOf(prop);
    // The masked value is compared with the whole mask, so every ready flag must be set; a plain
    // non-zero test would accept a prop with only some of them.
    if (vehicle == nullptr || prop->mTransform == nullptr ||
        (prop->mTransform->mFlag2 & PROP_READY_FLAGS) != PROP_READY_FLAGS)
        return false;
    block->mHelicopter = tPropHandle::Of(prop);
    // Both positions start at A because the trigger listener ignores volumes while either one is
    // the winch.
    block->mPosition = block->mPreviousPosition = Data::POSITION_A;
    // This flag alone makes ScoreVulnerable offer 6, which is how the battle opens with the
    // helicopter caught.
    block->mWinch = true;
    // RunVulnerable measures MINIGAME_DELAY from this time before it begins the button minigame.
    block->mStartTime = mClock;
    // Elapsed 0 against the full cooldown: the trigger volume cannot catch the helicopter again
    // until Update has run the timer out.
    block->mTimer.mElapsed = 0.0f;
    block->mTimer.mLimit = Tuning().mWinchCooldown;
    block->mAlarmSent = false;
    dbLog("[BOSS] Helicopter bound: its battle opens in the winch\n");
    return true;
}

// Sorts the battle's zones into attack and position lists, packed from index 0, so entries below
// each count are non-null. The result says whether there is at least one attack zone, which Update
// requires before binding.
bool cNPCAIHelicopterLogic::CollectZones() {
    // No slot keeps a zone of an earlier frame: the battle may have dropped its data since.
    mPositionZoneCount = mAttackZoneCount = 0;
    for (int32_t i = 0; i < MAX_ZONES; ++i) mPositionZones[i] = mAttackZones[i] = nullptr;
    const cBattleInterface* battle = Battle();
    if (battle == nullptr) return false;
    cLevelMarkedZone* zones[MAX_BATTLE_ZONES] = {};
    const int32_t count = battle->FindZones(KIND, zones, MAX_BATTLE_ZONES);
    bool overflow = false;
    for (int32_t i = 0; i < count; ++i) {
        const cMarkedZone* zone = zones[i] != nullptr ? zones[i]->mObject : nullptr;
        if (zone == nullptr) continue;
        // The sign of the type decides the list: 0 and above are attack zones, negative types are
        // position zones.
        const bool attack = zone->mZoneType >= 0;
        // A reference, so the increment below advances the counter of the chosen list.
        int32_t& filled = attack ? mAttackZoneCount : mPositionZoneCount;
        if (filled >= MAX_ZONES) {
            // The loop goes on after one list is full, since the other may still have room.
            overflow = true;
            continue;
        }
        (attack ? mAttackZones : mPositionZones)[filled++] = zone;
    }
    // The flag keeps a message that would otherwise repeat each frame down to one.
    if (overflow && !mZonesOverflowLogged) {
        mZonesOverflowLogged = true;
        dbLog("[BOSS] Helicopter battle has more than %d zones of one kind; the rest are left out\n", MAX_ZONES);
    }
    return mAttackZoneCount > 0;
}

// ---- The frame ----

void cNPCAIHelicopterLogic::Update(cGameActor* actor, float dt) {
    Data* block = Block();
    if (block == nullptr || actor == nullptr) return;
    // The lists point into the battle's loaded zones: taken afresh each frame, none once it ends.
    const bool zones = CollectZones();
    // A handle that no longer resolves is cleared before a new bind is tried. Without zones or a
    // ready prop the frame ends here, and the winch timer does not advance.
    if (Helicopter() == nullptr) {
        block->mHelicopter.Clear();
        if (!zones || !BindProp()) return;
    }
    cHelicopter* vehicle = Helicopter();
    // The aim is refreshed each frame, so a change of target reaches the vehicle even outside the
    // shooting state. Players are passed by index, other actors by pointer.
    if (mTarget != nullptr) {
        if (mTarget->IsPlayer())
            vehicle->SetTarget(mTarget->GetPlayerIndex());
        else
            vehicle->SetTargetActor(mTarget);
    }
    // The winch timer: the crane's alarm goes on once, on the frame it runs out.
    const bool wasRunning = block->mTimer.mElapsed < block->mTimer.mLimit;
    block->mTimer.mElapsed += dt;
    if (wasRunning && block->mTimer.mElapsed >= block->mTimer.mLimit && !block->mAlarmSent) {
        // Set on every machine, although SendAction broadcasts only from the one that drives the
        // boss.
        block->mAlarmSent = true;
        SendAction(ACTION_ALARM_ON, BATTLE_INDEX);
    }
}

// Returns the state to be in next. A forced move comes before everything else, then arbitration,
// and the state's own code runs only if arbitration keeps the current state.
int32_t cNPCAIHelicopterLogic::RunState(int32_t state, cGameActor* actor, tActorCommand* command) {
    if (actor == nullptr || command == nullptr) return state;
    command->RequestAnimState(ANIM_CREW);
    const tHelicopterBossTuning& tuning = Tuning();
    cHelicopter* vehicle = Helicopter();
    Data* block = Block();
    // The state functions rely on a vehicle and a block, and shooting needs the gunner as well, so
    // without them the boss idles.
    if (vehicle == nullptr || block == nullptr || vehicle->GetGunner() == nullptr || tuning.mDisable) return STATE_IDLE;
    // A file's forced move or zone indexes the tables only in range; anything else forces nothing.
    int32_t forced = tuning.mTargetAnim >= 0 && tuning.mTargetAnim < NUM_MOVES ? tuning.mTargetAnim : NO_MOVE;
    // An index into the collected attack zones, not a zone type. Index 0 counts as no debug zone.
    const int32_t debugZone = tuning.mDebugAttackZone;
    if (debugZone >= 1 && debugZone < mAttackZoneCount && mAttackZones[debugZone] != nullptr) {
        // Zone type 3 gives move 13, for example. The sum is range-checked because a type read
        // from level data may lie past the table.
        const int32_t move = mAttackZones[debugZone]->mZoneType + 10;
        forced = move >= 0 && move < NUM_MOVES ? move : NO_MOVE;
    }
    if (forced != NO_MOVE) {
        // The helicopter is taken to be at the forced move's start, wherever it was, so the
        // positions recorded around the move match its table row.
        block->mPreviousPosition = block->mPosition;
        block->mPosition = MOVES[forced].mStart;
        PlayMove(forced, false);
        return STATE_IDLE;
    }
    // The entry frame is given to the state itself. If another state could win here, set-up such
    // as StartShooting in RunShoot might be skipped.
    if (!IsFirstFrame()) {
        const int32_t pick = ArbitrateState(state);
        // The newly picked state is only returned; its own code does not run in this call.
        if (pick != state) return pick;
    }
    switch (state) {
        // From and to are the same position here, so idling never crosses to the other side. From
        // the winch the call plays nothing.
        case STATE_IDLE: PlayPositionMove(block->mPosition); return STATE_IDLE;
        case STATE_DEAD: return RunDead(actor, command);
        case STATE_SHOOT: return RunShoot(actor, command);
        case STATE_MELEE: return RunMelee(actor, command);
        case STATE_VULNERABLE: return RunVulnerable(actor, command);
        case STATE_REACT_TO_HIT: return RunReactToHit(actor, command);
        case STATE_GET_BETTER_POSITION: return RunGetBetterPosition(actor, command);
        default: return state;
    }
}

void cNPCAIHelicopterLogic::OnStateChange(int32_t oldState, int32_t newState) {
    (void)newState;
    // The gun's two sounds are stopped on any way out of shooting, including when a higher score
    // interrupts it.
    if (oldState == STATE_SHOOT) {
        if (cHelicopter* vehicle = Helicopter()) {
            vehicle->StopSound(SOUND_BURST);
            vehicle->StopSound(SOUND_SHOT);
        }
    }
    // The rest handles leaving the vulnerable state while the minigame is still on, for example
    // through death, when RunVulnerable did not get to end it.
    if (oldState != STATE_VULNERABLE || mActor == nullptr || !mActor->GetStatusInfo().mButtonMinigame.mBossGame) return;
    cActorManager* actors = mActiveScene != nullptr ? mActiveScene->GetActorManager() : nullptr;
    cGameActor* caught = nullptr;
    for (int32_t i = 0; actors != nullptr && i < NUM_BOSS_CANDIDATES; ++i) {
        cGameActor* player = actors->GetActiveActor(i);
        if (player == nullptr || !player->IsPlayer()) continue;
        // Done for each active player, since RunVulnerable may have put several into the winch
        // action, not only the one in the minigame.
        BossUtilClearScriptInfo(player);
        if (player->GetStatusInfo().mButtonMinigame.mBossGame) caught = player;
    }
    // The minigame is ended with the player who is flagged as being in it, who need not be the
    // current target. With nobody flagged, no end call is made.
    if (caught != nullptr) BossUtilEndBossMinigame(mActor, caught, true);
}

// Keeps the target fixed through shooting, being caught and the hit reaction, whose code reads
// mTarget over many frames; otherwise the base rule decides.
bool cNPCAIHelicopterLogic::ShouldSwitchTarget(cGameActor* candidate) {
    const int32_t state = CurrentStateId();
    if (state == STATE_REACT_TO_HIT || state == STATE_SHOOT || state == STATE_VULNERABLE) return false;
    return cNPCAIBossLogic::ShouldSwitchTarget(candidate);
}

void cNPCAIHelicopterLogic::ScoreTarget(tBossTargetCandidate& candidate) {
    const cGameActor* actor = CandidateActor(candidate);
    // A candidate that is down scores 0, as does one without an actor.
    if (actor == nullptr || candidate.mDown.IsTrue()) {
        candidate.mScore = 0;
        return;
    }
    // Clamped as a float first: a far candidate must not overflow the conversion.
    const float raw = 10000.0f - 100.0f * FlatDistance(actor->GetPosition(), Tuning().mWinchPosition);
    int32_t score = static_cast<int32_t>(std::clamp(raw, 1.0f, 10000.0f));
    // Integer halving: 8000 becomes 4000, but the floor score of 1 becomes 0, the same as a
    // candidate that is down.
    if (actor->IsPlayerControlState0()) score /= 2;
    candidate.mScore = score;
}

// ---- The listener ----

void cNPCAIHelicopterLogic::OnTriggerVolumeEntered(tAIWord actor, tAIWord volume) {
    (void)actor;
    // The volume arrives as a plain word and is cast to a trigger prop, so this handler may only
    // be called with a trigger volume's address or 0.
    const cBattleInterface* battle = Battle();
    const auto* trigger = reinterpret_cast<const cTriggerVolumeProp*>(volume);
    if (battle == nullptr || trigger == nullptr) return;
    // The boss comes from the battle, not from mActor, and its own state info is the one that gets
    // changed.
    cGameActor* boss = battle->GetBossActor(0);
    Data* block = HelicopterBlockOf(boss);
    cNPCStatusInfo* npc = boss != nullptr ? boss->GetNPCStatusInfo() : nullptr;
    if (block == nullptr || npc == nullptr || block->mHelicopter.Get() == nullptr ||
        npc->mBossStateInfo.mTargeting.mTarget.Get() == nullptr)
        return;
    // The previous position counts as well: after the recovery move it is still the winch, so the
    // helicopter cannot be caught again until one more move has been played.
    if (block->mPosition == Data::POSITION_WINCH || block->mPreviousPosition == Data::POSITION_WINCH) return;
    // The winch catches only while the crane's alarm is on: its timer has run out.
    if (block->mTimer.mElapsed < block->mTimer.mLimit) return;
    const char* name = trigger->mName.GetText();
    // Only raises the flag. The change of state comes at the next arbitration, when
    // ScoreVulnerable sees it.
    if (name != nullptr && std::strcmp(name, WINCH_VOLUME_NAME) == 0) block->mWinch = true;
}

// ---- The arbitration ----

int32_t cNPCAIHelicopterLogic::ArbitrateState(int32_t state) {
    (void)state;
    // Starting at 1 means an offer of 0 can never win. If all five are 0, best stays 1 and the
    // result is the search for a better position.
    int32_t best = 1;
    int32_t pick = STATE_IDLE;
    // The ladder, from the top: dead 8, hit reaction 7, vulnerable 6, the running shoot or melee
    // 5, a new melee 4, a new shoot 3. So a strafe is preferred to a fresh burst (4 over 3) but
    // does not break off one already running (4 under 5).
    const struct {
        int32_t mState;
        int32_t mScore;
    } offers[] = {{STATE_DEAD, ScoreDead()},
                  {STATE_SHOOT, ScoreShoot()},
                  {STATE_MELEE, ScoreMelee()},
                  {STATE_VULNERABLE, ScoreVulnerable()},
                  {STATE_REACT_TO_HIT, ScoreReactToHit()}};
    for (const auto& offer : offers) {
        // Strictly greater, so on a tie the earlier entry keeps its place.
        if (offer.mScore > best) {
            best = offer.mScore;
            pick = offer.mState;
        }
    }
    return best < 2 ? STATE_GET_BETTER_POSITION : pick;
}

int32_t cNPCAIHelicopterLogic::ScoreDead() { return mActor != nullptr && mActor->GetStatusInfo().mDead ? 8 : 0; }

int32_t cNPCAIHelicopterLogic::ScoreShoot() {
    const tHelicopterBossTuning& tuning = Tuning();
    const Data* block = Block();
    cHelicopter* vehicle = Helicopter();
    if (tuning.mDisableShoot || block == nullptr || vehicle == nullptr) return 0;
    // Tested before the conditions for starting, so a burst is not dropped because the target
    // steps out of sight; RunShoot decides when it is over.
    if (CurrentStateId() == STATE_SHOOT) return 5;
    if (!vehicle->IsGunnerReady() || mTarget == nullptr) return 0;
    // A target inside the zone of the helicopter's own position is not shot at;
    // RunGetBetterPosition answers that case by crossing to the other side.
    if (IsInPositionZone(block->mPosition, mTarget)) return 0;
    if (TimeSinceTargetDown() < tuning.mKnockdownCooldown) return 0;
    if (!tuning.mAlwaysFire && !CanSeeTarget(vehicle->GetGunner(), mTarget)) return 0;
    // Strafes count as hovering for this purpose. The crossings, the winch moves, the hit
    // reactions and the deaths do not.
    const bool hovering = mCurrentMove == MOVE_HOVER_A || mCurrentMove == MOVE_HOVER_B || mCurrentMove >= FIRST_STRAFE;
    if (!hovering) return 0;
    // Below the limit any target will do; once it is reached, only one close to the winch is still
    // worth a burst. With a limit of 3, the fourth burst from the same position needs such a
    // target.
    if (block->mShotsHere < block->mShotLimit) return 3;
    return TargetWinchDistance() <= tuning.mAccuracyMaxDist ? 3 : 0;
}

int32_t cNPCAIHelicopterLogic::ScoreMelee() {
    const tHelicopterBossTuning& tuning = Tuning();
    const Data* block = Block();
    cHelicopter* vehicle = Helicopter();
    if (tuning.mDisableMelee || block == nullptr || vehicle == nullptr) return 0;
    // Holds the state until RunMelee itself returns another one, even if the target has left the
    // zone by then.
    if (CurrentStateId() == STATE_MELEE) return 5;
    // A strafe is not begun while the gun is warming up or firing.
    if (vehicle->IsWarmingUp() || vehicle->IsShooting()) return 0;
    if (TimeSinceTargetDown() < tuning.mKnockdownCooldown) return 0;
    // Looks only at the zones served from the present position. A target in a zone of the other
    // side is left to RunGetBetterPosition, which flies there first.
    return FindAttackZone(block->mPosition) != NO_ZONE ? 4 : 0;
}

int32_t cNPCAIHelicopterLogic::ScoreVulnerable() {
    const Data* block = Block();
    // The flag brings the state in, and the winch position keeps it after RunVulnerable has
    // cleared the flag.
    return block != nullptr && (block->mWinch || block->mPosition == Data::POSITION_WINCH) ? 6 : 0;
}

int32_t cNPCAIHelicopterLogic::ScoreReactToHit() {
    // At 7 a reaction outranks being vulnerable, so it plays to its end although the position is
    // still the winch.
    if (CurrentStateId() == STATE_REACT_TO_HIT) return 7;
    const Data* block = Block();
    const cHelicopter* vehicle = Helicopter();
    if (block == nullptr || vehicle == nullptr || mActor == nullptr) return 0;
    // A hit is answered with this state only at the winch and outside the minigame.
    return vehicle->IsReacting() && block->mPosition == Data::POSITION_WINCH &&
                   !mActor->GetStatusInfo().mButtonMinigame.mBossGame
               ? 7
               : 0;
}

// ---- The states ----

int32_t cNPCAIHelicopterLogic::RunDead(cGameActor* actor, tActorCommand* command) {
    (void)actor;
    (void)command;
    // The clip and the sound start once. Later frames change nothing, as ScoreDead keeps offering
    // the top score.
    if (!IsFirstFrame()) return STATE_DEAD;
    const Data* block = Block();
    // Any position other than A, the winch included, takes the B variant. The move is forced
    // because the helicopter may still be busy with another clip.
    const bool atA = block != nullptr && block->mPosition == Data::POSITION_A;
    PlayMove(atA ? MOVE_DEATH_A : MOVE_DEATH_B, true);
    if (cHelicopter* vehicle = Helicopter()) vehicle->StartSound(SOUND_DEATH);
    return STATE_DEAD;
}

int32_t cNPCAIHelicopterLogic::RunShoot(cGameActor* actor, tActorCommand* command) {
    (void)actor;
    (void)command;
    Data* block = Block();
    cHelicopter* vehicle = Helicopter();
    if (block == nullptr || vehicle == nullptr) return STATE_IDLE;
    if (IsFirstFrame()) {
        // Counts bursts, not bullets: one for each entry into the state.
        ++block->mShotsHere;
        if (mTarget != nullptr) {
            if (mTarget->IsPlayer())
                vehicle->SetTarget(mTarget->GetPlayerIndex());
            else
                vehicle->SetTargetActor(mTarget);
        }
        vehicle->StartShooting();
        return STATE_SHOOT;
    }
    // A target down for more than a second is left alone.
    const tBossTargetCandidate* candidate = mStateInfo != nullptr ? mStateInfo->FindCandidate(mTarget) : nullptr;
    // mFalseTime is the last moment the target was not down, so the difference is how long it has
    // been down.
    if (candidate != nullptr && candidate->mDown.IsTrue() &&
        mClock - candidate->mDown.mFalseTime > DOWN_GIVE_UP_SECONDS) {
        vehicle->ResetShooting();
        return STATE_IDLE;
    }
    // Warm-up keeps the state alive but fires nothing. The position move fills in whenever the
    // last clip has ended, so the helicopter does not hang without an animation during a burst.
    if (vehicle->IsWarmingUp() || vehicle->IsShooting()) {
        if (vehicle->IsOnTarget() && vehicle->IsShooting()) FireShot();
        PlayPositionMove(block->mPosition);
        return STATE_SHOOT;
    }
    return STATE_IDLE;
}

void cNPCAIHelicopterLogic::FireShot() {
    cHelicopter* vehicle = Helicopter();
    if (vehicle == nullptr || mStateInfo == nullptr) return;
    COORD3 direction;
    vehicle->DirectionToTarget(direction);
    // Stored before the checks below, so the direction is refreshed on every call, also when no
    // shot leaves the gun and on machines that do not drive the boss.
    mStateInfo->mLocoWarp.mVectors[2] = direction;
    const int32_t count = vehicle->GetShotCount();
    // Odd counts are passed over: 0, 2 and 4 fire, 1 and 3 do not. With mSingleShot the even
    // counts above 2 are dropped as well, leaving 0 and 2.
    if (count % 2 != 0 || (Tuning().mSingleShot && count > 2)) return;
    cGameActor* gunner = vehicle->GetGunner();
    cDynamicProp* gunProp = vehicle->GetGun();
    cGun* gun = gunProp != nullptr && gunProp->GetExtension() != nullptr ? gunProp->GetExtension()->AsGun() : nullptr;
    cBroadcastManager* broadcasts = BroadcastsOf(mActiveScene);
    // Only the machine that drives the boss shoots: every other one plays the shot it announces.
    if (gunner == nullptr || gun == nullptr || broadcasts == nullptr || !IsDrivenHere()) return;
    // The gunner's aim is set before the shot is built from that same actor.
    gunner->GetStatusInfo().mAimDirection = direction;
    cShotInfo shot;
    cShotInfo::InitFromActor(shot, *gunner, *gun, nullptr, mTarget);
    cGunShotFiredBroadcastEvent event;
    shot.FillEvent(event);
    // Written after FillEvent, so that the event names the boss as shooter although the shot was
    // built from the gunner.
    event.mShooter.mKind = tEventObjectRef::KIND_ACTOR;
    event.mShooter.mActor = mActor;
    broadcasts->Broadcast(event, SOURCE_FILE, __LINE__);
    vehicle->StartSound(SOUND_SHOT);
}

int32_t cNPCAIHelicopterLogic::RunMelee(cGameActor* actor, tActorCommand* command) {
    (void)actor;
    (void)command;
    Data* block = Block();
    if (block == nullptr) return STATE_IDLE;
    const int32_t zone = FindAttackZone(block->mPosition);
    // With the hold at 0, PlayMove takes the hold count of the move it plays next. Clearing the
    // shots gives the position a fresh allowance after the strafe.
    block->mHoldCount = 0;
    block->mShotsHere = 0;
    // A strafe is already under way. PlayPositionMove refuses while the vehicle is busy, so the
    // state stays until the clip ends and then hands over to shooting. By that time mPosition is
    // the strafe's end: after move 13 it is position 1.
    if (mCurrentMove >= FIRST_STRAFE) return PlayPositionMove(block->mPosition) ? STATE_SHOOT : STATE_MELEE;
    if (zone == NO_ZONE) return STATE_IDLE;
    const int32_t move = gHelicopterAttackMap[zone];
    // A hover loop may be cut short to attack at once, whereas any other move must finish first;
    // until then the state simply tries again.
    PlayMove(move, mCurrentMove == MOVE_HOVER_A || mCurrentMove == MOVE_HOVER_B);
    return STATE_MELEE;
}

int32_t cNPCAIHelicopterLogic::RunGetBetterPosition(cGameActor* actor, tActorCommand* command) {
    (void)actor;
    (void)command;
    Data* block = Block();
    cHelicopter* vehicle = Helicopter();
    if (block == nullptr || vehicle == nullptr) return STATE_GET_BETTER_POSITION;
    const tHelicopterBossTuning& tuning = Tuning();
    const int32_t current = block->mPosition;
    int32_t destination = current;
    // Searches the zones of both sides, unlike ScoreMelee, which sees only those of the present
    // one.
    const int32_t zone = tuning.mDisableMove ? NO_ZONE : FindAnyAttackZone();
    // The first rule that fits wins. An attack zone sets the destination to where its strafe
    // begins, so ScoreMelee can take over on arrival. Next come leaving a side the target stands
    // in, and dodging after a hit. Staying put follows, for a fresh knockdown, a hold still
    // running or a target near the winch; then leaving a side whose shots are used up, and last an
    // even chance.
    if (tuning.mDisableMove)
        destination = current;
    else if (zone != NO_ZONE)
        destination = AttackZoneStartPosition(zone);
    else if (IsInPositionZone(Data::POSITION_A, mTarget))
        destination = Data::POSITION_B;
    else if (IsInPositionZone(Data::POSITION_B, mTarget))
        destination = Data::POSITION_A;
    else if (vehicle->IsReacting())
        destination = OtherSide(current);
    else if (TimeSinceTargetDown() < tuning.mKnockdownCooldown || block->mHoldCount > 0 ||
             TargetWinchDistance() <= tuning.mAccuracyMaxDist)
        destination = current;
    else if (block->mShotsHere >= block->mShotLimit)
        destination = OtherSide(current);
    else
        destination = BossRandomFloat(1.0f) < 0.5f ? OtherSide(current) : current;
    // The destination is worked out anew each frame, but it takes effect only when the vehicle is
    // free and the move really starts, so the counters below change once per move.
    if (PlayPositionMove(destination)) {
        if (destination != current) {
            // With mMaxShootFromLoc at 5 the random part is 0 to 3 and the limit 2 to 5. A maximum
            // of 2 or less always gives 2.
            block->mShotLimit = BossRandomInt(tuning.mMaxShootFromLoc - 1) + 2;
            block->mShotsHere = 0;
        } else if (block->mHoldCount > 0) {
            // A crossing grants a hold of 1, so the next move stays at the new position and brings
            // it to 0; after that the helicopter may cross again.
            --block->mHoldCount;
        }
    }
    return STATE_GET_BETTER_POSITION;
}

int32_t cNPCAIHelicopterLogic::RunVulnerable(cGameActor* actor, tActorCommand* command) {
    (void)command;
    Data* block = Block();
    cHelicopter* vehicle = Helicopter();
    if (block == nullptr || vehicle == nullptr || actor == nullptr) return STATE_IDLE;
    cActorManager* actors = mActiveScene != nullptr ? mActiveScene->GetActorManager() : nullptr;
    const bool bossInGame = actor->GetStatusInfo().mButtonMinigame.mBossGame;
    // The delay counts from the bind, not from entry into this state, so it matters for the
    // opening catch and has long passed for later ones. A start time of 0 means no minigame.
    if (block->mStartTime > 0.0f && mClock - block->mStartTime > MINIGAME_DELAY) {
        const tBossStateDef* def = mStateInfo->mCurrentState;
        const bool minTimePassed = def != nullptr && def->mMinTime > 0.0f && TimeInState() > def->mMinTime;
        // The minigame is closed once the state's minimum time has passed: the players are
        // released first, then the game is ended for the boss and the target.
        if (minTimePassed && bossInGame) {
            for (int32_t i = 0; actors != nullptr && i < NUM_BOSS_CANDIDATES; ++i) {
                cGameActor* player = actors->GetActiveActor(i);
                if (player != nullptr && player->IsPlayer()) BossUtilClearScriptInfo(player);
            }
            BossUtilEndBossMinigame(actor, mTarget, true);
            cCameraDirector* camera = mActiveScene != nullptr ? mActiveScene->GetCameraDirector() : nullptr;
            if (camera != nullptr && mTarget != nullptr) {
                const COORD3 from = actor->GetPosition(), to = mTarget->GetPosition();
                // The arguments are x then z, so the yaw is measured from the z axis: a target
                // straight along +z gives 0, one along +x gives a quarter turn.
                camera->SnapView(std::atan2(to.x - from.x, to.z - from.z), 0.0f);
            }
        } else if (!bossInGame) {
            for (int32_t i = 0; actors != nullptr && i < NUM_BOSS_CANDIDATES; ++i) {
                cGameActor* player = actors->GetActiveActor(i);
                if (player == nullptr || !player->IsPlayer() || !CanEngage(player)) continue;
                // Each player who can engage is put into the winch action where they stand, facing
                // as they do, and loses any pending hit. The minigame itself is then begun with
                // the current target.
                BossUtilRequestActionAt(player, PLAYER_WINCH_ACTION, player->GetPosition(), player->GetHeading(),
                                        PLAYER_WINCH_ACTION_FLAGS);
                BossUtilClearPendingHit(player);
            }
            BossUtilBeginBossMinigame(actor, mTarget, false, 0, 1.0f, false);
        }
    }
    // Cleared on every frame here. Left set, it would make ScoreVulnerable offer 6 again after the
    // recovery move and pull the helicopter straight back.
    block->mWinch = false;
    if (IsFirstFrame()) {
        SendAction(ACTION_ALARM_OFF, -1);
        vehicle->StopAnimation();
        // The escape move starts from A, so the position is set to match before it plays; PlayMove
        // then records A as the previous position and the winch as the present one.
        block->mPosition = Data::POSITION_A;
        block->mShotsHere = 0;
        if (!vehicle->IsBusy()) PlayMove(MOVE_ESCAPE_WINCH, false);
        return STATE_VULNERABLE;
    }
    // A hit uses up the remaining pulls, so recovery follows as soon as the vehicle is free.
    if (vehicle->IsReacting()) block->mHoldCount = 0;
    // Entered with a hold of 0, the escape move sets it to 2. Each pull that starts takes one off,
    // 2 to 1 to 0, and then the recovery move leads out to idle.
    if (block->mHoldCount < 1) {
        if (!vehicle->IsBusy() && PlayMove(MOVE_RECOVER_TO_A, false)) return STATE_IDLE;
        return STATE_VULNERABLE;
    }
    if (!vehicle->IsBusy() && PlayMove(MOVE_PULL_WINCH, false)) --block->mHoldCount;
    return STATE_VULNERABLE;
}

int32_t cNPCAIHelicopterLogic::RunReactToHit(cGameActor* actor, tActorCommand* command) {
    (void)actor;
    (void)command;
    if (IsFirstFrame()) {
        // Forced, because the hit usually lands while a pulling clip is still playing.
        PlayMove(MOVE_HIT_REACTION, true);
        return STATE_REACT_TO_HIT;
    }
    const cHelicopter* vehicle = Helicopter();
    if (vehicle == nullptr) return STATE_IDLE;
    if (vehicle->IsBusy()) return STATE_REACT_TO_HIT;
    // The recovery move ends at A, so the winch position no longer keeps ScoreVulnerable up when
    // the state goes back to idle.
    PlayMove(MOVE_RECOVER_TO_A, false);
    return STATE_IDLE;
}

// ---- Moves ----

bool cNPCAIHelicopterLogic::PlayMove(int32_t id, bool force) {
    // Returns true only if the move was started. On any false return the move, the positions and
    // the hold count are unchanged, and callers rely on that to retry on a later frame.
    if (id < 0 || id >= NUM_MOVES) return false;
    Data* block = Block();
    cHelicopter* vehicle = Helicopter();
    cDynamicProp* prop = vehicle != nullptr ? vehicle->GetOwner() : nullptr;
    if (block == nullptr || prop == nullptr || prop->mTransform == nullptr) return false;
    // The usual gate: a running clip is finished first unless the caller forces the new one.
    if (vehicle->IsBusy() && !force) return false;
    const tHelicopterBossTuning& tuning = Tuning();
    const tMove& move = MOVES[id];
    cBossBattleActionBroadcastEvent event;
    if (move.mLoops) {
        // A looping move plays where the helicopter is.
        const tPropTransform& transform = *prop->mTransform;
        // The offset is turned by the prop's own rotation before it is added, so it stays fixed
        // relative to the helicopter whichever way it faces.
        const COORD3 position = transform.mPosition + transform.mRotation.RotateVector(tuning.mRelAnimPosOffset);
        const QUAT rotation =
            QUAT::Multiply(transform.mRotation, QUAT::FromAxisAngle(UP, tuning.mRelAnimRotOffset, false));
        event.SetHeli(move.mAnimation, position, rotation);
    } else {
        // A placed move plays at the battle's anchor and moves the crane with it.
        const cBattleInterface* battle = Battle();
        if (battle == nullptr) return false;
        const COORD3 position = battle->LocalToWorld(tuning.mAnimPosOffset);
        const QUAT rotation = QUAT::FromAxisAngle(UP, tuning.mAnimRotOffset - battle->mHeading, false);
        // Unlike the offset of a looping move, this one is added without rotation, along the world
        // axes.
        const COORD3 cranePosition = position + tuning.mCranePosOffset;
        const QUAT craneRotation = QUAT::Multiply(rotation, QUAT::FromAxisAngle(UP, tuning.mCraneRotOffset, false));
        event.SetHeliAndCrane(move.mAnimation, position, rotation, cranePosition, craneRotation);
    }
    event.mBattleType = BATTLE_INDEX;
    // Only the send depends on who drives the boss. The bookkeeping below runs on every machine,
    // so each keeps its own position and hold count.
    if (cBroadcastManager* broadcasts = BroadcastsOf(mActiveScene); broadcasts != nullptr && IsDrivenHere())
        broadcasts->Broadcast(event, SOURCE_FILE, __LINE__);
    // Called before mCurrentMove is overwritten, while the old move is still known.
    OnMoveChanged(mCurrentMove, id);
    mCurrentMove = id;
    block->mPreviousPosition = block->mPosition;
    // The end position is recorded as the clip starts, so during a crossing mPosition already
    // names the destination.
    block->mPosition = move.mEnd;
    // A hold still counting down is kept: a pull, whose own hold is 0, does not wipe out the 2
    // granted by the escape.
    if (block->mHoldCount <= 0) block->mHoldCount = move.mHold;
    return true;
}

bool cNPCAIHelicopterLogic::PlayPositionMove(int32_t target) {
    const Data* block = Block();
    // Only A and B index the matrix: from the winch, or to it, there is no position move.
    if (block == nullptr || !IsPosition(block->mPosition) || !IsPosition(target)) return false;
    // Row is where the helicopter is, column where it should go: A to B is 0 * 2 + 1 = 1, B to A
    // is 1 * 2 + 0 = 2, and staying is 0 or 3.
    return PlayMove(POSITION_MOVES[block->mPosition * 2 + target], false);
}

void cNPCAIHelicopterLogic::OnMoveChanged(int32_t oldMove, int32_t newMove) {
    cHelicopter* vehicle = Helicopter();
    if (vehicle == nullptr) return;
    const int32_t oldSlot = SoundSlotOfMove(oldMove);
    // Stop comes before start because both moves may share a slot, as 1 and 2 do; the other way
    // round would silence the sound just begun.
    if (oldSlot != SOUND_NONE) vehicle->StopSound(oldSlot);
    const int32_t newSlot = SoundSlotOfMove(newMove);
    if (newSlot != SOUND_NONE) vehicle->StartSound(newSlot);
}

int32_t cNPCAIHelicopterLogic::AttackZoneStartPosition(int32_t zone) const {
    // The winch stands for "no start position" here: PlayPositionMove rejects it, so the caller
    // stays where it is.
    if (zone < 0 || zone >= MAX_ZONES) return Data::POSITION_WINCH;
    const int32_t move = gHelicopterAttackMap[zone];
    return move >= 0 && move < NUM_MOVES ? MOVES[move].mStart : Data::POSITION_WINCH;
}

// ---- Zones and sight ----

bool cNPCAIHelicopterLogic::IsInAttackZone(int32_t zone, const cGameActor* actor) const {
    if (actor == nullptr) return false;
    // Several zones may carry the same type, and being inside any of them is enough.
    for (int32_t i = 0; i < mAttackZoneCount; ++i)
        if (mAttackZones[i]->mZoneType == zone && IsPointInMarkedZone(mAttackZones[i], actor->GetPosition(), true))
            return true;
    return false;
}

bool cNPCAIHelicopterLogic::IsInPositionZone(int32_t position, const cGameActor* actor) const {
    if (actor == nullptr) return false;
    // Adding 2 turns the negative types into positions: -2 is position 0 and -1 is position 1.
    // Lower types match neither.
    for (int32_t i = 0; i < mPositionZoneCount; ++i)
        if (mPositionZones[i]->mZoneType + 2 == position &&
            IsPointInMarkedZone(mPositionZones[i], actor->GetPosition(), true))
            return true;
    return false;
}

int32_t cNPCAIHelicopterLogic::FindAttackZone(int32_t position) const {
    const int32_t* order = position == Data::POSITION_A   ? ZONES_FROM_A
                           : position == Data::POSITION_B ? ZONES_FROM_B
                                                          : nullptr;
    // At the winch there is no list to search, so no strafe is offered from there.
    if (order == nullptr) return NO_ZONE;
    for (int32_t i = 0; i < 5; ++i)
        if (IsInAttackZone(order[i], mTarget)) return order[i];
    return NO_ZONE;
}

int32_t cNPCAIHelicopterLogic::FindAnyAttackZone() const {
    // A's zones are tried first, so a target standing in zones of both sides draws the helicopter
    // to A's.
    const int32_t zone = FindAttackZone(Data::POSITION_A);
    return zone != NO_ZONE ? zone : FindAttackZone(Data::POSITION_B);
}

bool cNPCAIHelicopterLogic::CanSeeTarget(const cGameActor* shooter, const cGameActor* target) const {
    if (shooter == nullptr || target == nullptr) return false;
    const COORD3 from = shooter->GetPosition();
    const COORD3 feet = target->GetPosition();
    const float height = target->GetCapsuleHeight();
    // A lying target gets a fixed head height, since its capsule height would not tell where the
    // head is; the middle point below still uses the capsule.
    const float head =
        target->GetStatusInfo().GetCurrentAnimState() == TARGET_LYING_ANIM ? HEAD_WHEN_LYING : height - HEAD_BELOW_TOP;
    // Three points are tried from the bottom up, and one clear line is enough. For a capsule 1.8
    // high the middle one lies at 0.9, so a target whose legs are behind cover can still be seen.
    for (float up : {FEET_RAISE, height * 0.5f, head})
        if (IsClearLine(mActiveScene, from, feet + UP * up, false, nullptr)) return true;
    return false;
}
