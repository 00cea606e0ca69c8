// Vodevida's rating and state handlers, and the operations they share: the step and melee sectors,
// the dodge and combo choices, the gun's aim, the parry and the flare throw.
#include "source/common/ai/npcai/assignments/npcaivodevidalogic.h"

#include "source/common/ai/battlemanager/battlegunship.h"
#include "source/common/ai/npcai/bossstates/npcaibossstateinfo.h"

const int32_t cNPCAIVodevidaLogic::RATED_STATES[NUM_RATED_STATES] = {
    STATE_IDLE,  STATE_REACT_TO_HIT, STATE_MELEE,           STATE_CLEAROUT,   STATE_DEAD,   STATE_DODGE,
    STATE_MOVE,  STATE_MELEE_MOVE,   STATE_RELENT,          STATE_APPROACH,   STATE_PROJECTILE_BLOCK,
    STATE_PARRY, STATE_INTERACTION,  STATE_MELEE_SPECIAL,   STATE_SHOOT,      STATE_TAUNT,  STATE_THROW_PROP,
    STATE_VULNERABLE};

cNPCAIVodevidaLogic::cNPCAIVodevidaLogic(cScene* scene) : cNPCAIBossLogic(scene) {}

cNPCAIVodevidaStateData* cNPCAIVodevidaLogic::Block() const {
    return mStateInfo != nullptr ? static_cast<cNPCAIVodevidaStateData*>(mStateInfo->GetKindBlock(KIND)) : nullptr;
}

cBattleGunship* cNPCAIVodevidaLogic::Battle() const {
    return static_cast<cBattleGunship*>(GetActiveBattleWithIndex(BATTLE_INDEX));
}

void cNPCAIVodevidaLogic::Reset() { cNPCAIBossLogic::Reset(); }
void cNPCAIVodevidaLogic::PostExecute(cGameActor* actor, int32_t state) { PostExecuteClearHit(actor, state); }
int32_t cNPCAIVodevidaLogic::RunState(int32_t state, cGameActor* actor, tActorCommand* command) {
    (void)actor;
    (void)command;
    return state;
}
void cNPCAIVodevidaLogic::OnStateChange(int32_t oldState, int32_t newState) {
    (void)oldState;
    (void)newState;
}
void cNPCAIVodevidaLogic::PreExecute() {}
bool cNPCAIVodevidaLogic::ShouldSwitchTarget(cGameActor* candidate) {
    return cNPCAIBossLogic::ShouldSwitchTarget(candidate);
}
bool cNPCAIVodevidaLogic::IsTargetInReach(cGameActor* actor) { return actor != nullptr; }

int32_t cNPCAIVodevidaLogic::ArbitrateState(int32_t state) { return state; }
int32_t cNPCAIVodevidaLogic::RunHandlerChain(int32_t state, cGameActor*, tActorCommand*) { return state; }
int32_t cNPCAIVodevidaLogic::RunHandler(int32_t state, cGameActor*, tActorCommand*) { return state; }
int32_t cNPCAIVodevidaLogic::ScoreReactToHit() { return 0; }
int32_t cNPCAIVodevidaLogic::ScoreMelee() { return 0; }
int32_t cNPCAIVodevidaLogic::ScoreClearout() { return 0; }
int32_t cNPCAIVodevidaLogic::ScoreDead() { return 0; }
int32_t cNPCAIVodevidaLogic::ScoreDodge() { return 0; }
int32_t cNPCAIVodevidaLogic::ScoreMove() { return 0; }
int32_t cNPCAIVodevidaLogic::ScoreMeleeMove() { return 0; }
int32_t cNPCAIVodevidaLogic::ScoreRelent() { return 0; }
int32_t cNPCAIVodevidaLogic::ScoreApproach() { return 0; }
int32_t cNPCAIVodevidaLogic::ScoreProjectileBlock() { return 0; }
int32_t cNPCAIVodevidaLogic::ScoreParry() { return 0; }
int32_t cNPCAIVodevidaLogic::ScoreInteraction() { return 0; }
int32_t cNPCAIVodevidaLogic::ScoreMeleeSpecial() { return 0; }
int32_t cNPCAIVodevidaLogic::ScoreShoot() { return 0; }
int32_t cNPCAIVodevidaLogic::ScoreTaunt() { return 0; }
int32_t cNPCAIVodevidaLogic::ScoreThrowProp() { return 0; }
int32_t cNPCAIVodevidaLogic::ScoreVulnerable() { return 0; }

int32_t cNPCAIVodevidaLogic::RunIdle(cGameActor*, tActorCommand*) { return STATE_IDLE; }
int32_t cNPCAIVodevidaLogic::RunDead(cGameActor*, tActorCommand*) { return STATE_DEAD; }
int32_t cNPCAIVodevidaLogic::RunReactToHit(cGameActor*, tActorCommand*) { return STATE_IDLE; }
int32_t cNPCAIVodevidaLogic::RunMelee(cGameActor*, tActorCommand*) { return STATE_IDLE; }
int32_t cNPCAIVodevidaLogic::RunClearout(cGameActor*, tActorCommand*) { return STATE_IDLE; }
int32_t cNPCAIVodevidaLogic::RunDodge(cGameActor*, tActorCommand*) { return STATE_IDLE; }
int32_t cNPCAIVodevidaLogic::RunMove(cGameActor*, tActorCommand*) { return STATE_IDLE; }
int32_t cNPCAIVodevidaLogic::RunMeleeMove(cGameActor*, tActorCommand*) { return STATE_IDLE; }
int32_t cNPCAIVodevidaLogic::RunRelent(cGameActor*, tActorCommand*) { return STATE_IDLE; }
int32_t cNPCAIVodevidaLogic::RunApproach(cGameActor*, tActorCommand*) { return STATE_IDLE; }
int32_t cNPCAIVodevidaLogic::RunProjectileBlock(cGameActor*, tActorCommand*) { return STATE_IDLE; }
int32_t cNPCAIVodevidaLogic::RunParry(cGameActor*, tActorCommand*) { return STATE_IDLE; }
int32_t cNPCAIVodevidaLogic::RunInteraction(cGameActor*, tActorCommand*) { return STATE_IDLE; }
int32_t cNPCAIVodevidaLogic::RunMeleeSpecial(cGameActor*, tActorCommand*) { return STATE_IDLE; }
int32_t cNPCAIVodevidaLogic::RunShoot(cGameActor*, tActorCommand*) { return STATE_IDLE; }
int32_t cNPCAIVodevidaLogic::RunTaunt(cGameActor*, tActorCommand*) { return STATE_IDLE; }
int32_t cNPCAIVodevidaLogic::RunThrowFlare(cGameActor*, tActorCommand*) { return STATE_IDLE; }
int32_t cNPCAIVodevidaLogic::RunVulnerable(cGameActor*, tActorCommand*) { return STATE_IDLE; }
int32_t cNPCAIVodevidaLogic::FaceTarget(cGameActor*, tActorCommand*) { return STATE_IDLE; }
void cNPCAIVodevidaLogic::WalkTo(cGameActor*, tActorCommand*, float) {}

bool cNPCAIVodevidaLogic::IsReady(cGameActor*) { return false; }
void cNPCAIVodevidaLogic::UpdateMeleeCone() {}
void cNPCAIVodevidaLogic::UpdateStepZones() {}
void cNPCAIVodevidaLogic::UpdateTransitionRecords() {}
bool cNPCAIVodevidaLogic::IsTargetInAnyStepZone() const { return false; }
int32_t cNPCAIVodevidaLogic::ChooseStepZone() const { return NO_STEP_ZONE; }
bool cNPCAIVodevidaLogic::ChooseDodgeVariant() { return false; }
void cNPCAIVodevidaLogic::ChooseMeleeCombo() {}
bool cNPCAIVodevidaLogic::IsTargetDowned() const { return false; }
bool cNPCAIVodevidaLogic::HasGunReady() const { return false; }
bool cNPCAIVodevidaLogic::IsClearoutNeeded() const { return false; }
void cNPCAIVodevidaLogic::ClearCandidateHistories() {}
void cNPCAIVodevidaLogic::GatherCandidateConditionTimes(int32_t& count, float& shortestOff, float& longestOn) const {
    count = 0;
    shortestOff = 1.0e20f;
    longestOn = 0.0f;
}
bool cNPCAIVodevidaLogic::IsMeleeSpecialReady() const { return false; }
COORD3& cNPCAIVodevidaLogic::GetPointBehindProp(COORD3& point, int32_t) { return point; }
cDynamicProp* cNPCAIVodevidaLogic::GetFlareProp() const { return nullptr; }
COORD3& cNPCAIVodevidaLogic::GetFlarePosition(COORD3& point) const { return point; }
COORD3& cNPCAIVodevidaLogic::GetMuzzleAimPoint(COORD3& point, const COORD3&) const { return point; }
COORD3& cNPCAIVodevidaLogic::AimGun(COORD3& point, const COORD3&) { return point; }
COORD3& cNPCAIVodevidaLogic::OffsetByHeading(COORD3& point, const COORD3& base) const {
    point = base;
    return point;
}
void cNPCAIVodevidaLogic::SetIKTarget(const COORD3&) {}
void cNPCAIVodevidaLogic::BlendIK() {}
void cNPCAIVodevidaLogic::RestoreCollision() {}
void cNPCAIVodevidaLogic::DisarmActor(cGameActor*) {}
bool cNPCAIVodevidaLogic::WillThrownPropReachBoss(const cProp*) const { return false; }
void cNPCAIVodevidaLogic::UpdateQuickDebug() {}

float cNPCAIVodevidaLogic::Now() const { return mClock; }
float cNPCAIVodevidaLogic::TimeInState() const { return 0.0f; }
bool cNPCAIVodevidaLogic::IsFirstFrame() const { return mStateInfo != nullptr && mStateInfo->mStateChanged; }
const tBossTargetCandidate* cNPCAIVodevidaLogic::TargetCandidate() const { return nullptr; }
void cNPCAIVodevidaLogic::CountDodgeHits(const tBossTargetCandidate*, int32_t& close, int32_t& distant) const {
    close = distant = 0;
}
bool cNPCAIVodevidaLogic::IsHostOrOffline() const { return true; }
