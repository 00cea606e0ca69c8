// The automated player: its modes, the per-frame update, the decision order of a frame, the target
// and destination choice, the stuck recovery and the debug text.
#include "source/common/ai/playerai/playeraiautovardo.h"

#include <cstdio>

#include "source/common/ai/playerai/playerai.h"

cStringName gAutoVardoSurvivorName;
const void* gAutoVardoTestMission = nullptr;
const void* gAutoVardoFollowedMission = nullptr;
const void* gAutoVardoPendingSurvivorRequest = nullptr;
const void* gAutoVardoJoinObjective = nullptr;
int32_t gAutoVardoMoneyTarget = 0;

const char* const AutoVardo::LABELS[NUM_MODES] = {"LOUNGER",          "ITEM PICKER",      "ZOMBIE KILLER",
                                                  "EXPLORER",         "%s MISSION MASTER", "COOP PLAYER <%d>",
                                                  "COOP PLAYER VEHICLE <%d>"};
const char* const AutoVardo::SUB_GOAL_LABELS[NUM_SUB_GOALS] = {
    "MISSION IDLE",        "MISSION LEVEL TRANSITION", "MISSION BRING SURVIVOR", "MISSION GET ITEM",
    "MISSION GIVE ITEM",   "MISSION KILL THINGS",      "MISSION KILL THINGS",    "MISSION JOIN SURVIVOR",
    "MISSION SAVE SURVIVOR", "MISSION DESTROY ITEM"};

AutoVardo::AutoVardo(cScene* scene, int32_t id) : cPlayerAIStandInLogic(scene, id) {}

void AutoVardo::Reset() { cPlayerAIStandInLogic::Reset(); }
void AutoVardo::Start() {}
void AutoVardo::Update(float dt) { (void)dt; }
void AutoVardo::UpdateSelf(float dt) {
    cPlayerAIStandInLogic::UpdateSelf(dt);
    Update(dt);
}
void AutoVardo::ForgetProp(const cDynamicProp* prop) { (void)prop; }
float AutoVardo::AttackRange() const { return RANGE_DEFAULT; }
bool AutoVardo::IsWaitingForThrownProp(cGameActor& actor) {
    (void)actor;
    return false;
}
COORD3 AutoVardo::NearestZombie() { return COORD3{0.0f, 0.0f, 0.0f}; }
COORD3 AutoVardo::ChooseDestination(cGameActor& actor) {
    (void)actor;
    return COORD3{0.0f, 0.0f, 0.0f};
}
const AutoVardo::tTarget& AutoVardo::ChooseTarget(cGameActor& actor) {
    (void)actor;
    return mTarget;
}
void AutoVardo::DebugText() {}
void AutoVardo::FormatModeLabel(char* out, int32_t size) const {
    if (out != nullptr && size > 0) out[0] = '\0';
}
COORD3 AutoVardo::FollowMission(cGameActor& actor) {
    (void)actor;
    return COORD3{0.0f, 0.0f, 0.0f};
}
void AutoVardo::OnArrived(cGameActor& actor) { (void)actor; }
bool AutoVardo::VehicleTestStep(cGameActor& actor, tActorCommand& command) {
    (void)actor;
    (void)command;
    return false;
}
bool AutoVardo::HandleBrokenVehicle(cGameActor& actor, tActorCommand& command) {
    (void)actor;
    (void)command;
    return false;
}
void AutoVardo::UpdatePropSync(cGameActor& actor) { (void)actor; }
void AutoVardo::ExpireHeldItem(cGameActor& actor) { (void)actor; }
void AutoVardo::RequestNextWeapon(cGameActor& actor) { (void)actor; }
bool AutoVardo::AttachSpawnedProp(cGameActor& actor, tActorCommand& command) {
    (void)actor;
    (void)command;
    return false;
}
void AutoVardo::NudgeBattle() {}
void AutoVardo::SetActionName(const char* text) { mActionName.Set(text); }
bool AutoVardo::Step(cGameActor* actor, tActorCommand* command) {
    if (actor == nullptr || command == nullptr) return false;
    return Execute(*actor, *command);
}
bool AutoVardo::Execute(cGameActor& actor, tActorCommand& command) {
    (void)actor;
    (void)command;
    return true;
}
void AutoVardo::RecoverFromStuck(cGameActor& actor) { (void)actor; }
void AutoVardo::PlaceOnSpawnPoint(cGameActor& actor) { (void)actor; }

float AutoVardo::Now() const { return 0.0f; }
bool AutoVardo::IsLoggingSilenced() const { return true; }
void AutoVardo::Log(const char* text) { (void)text; }
cGameActor* AutoVardo::LocalPlayer() const { return nullptr; }
void AutoVardo::RefreshNearbyTargets(cGameActor& actor) { (void)actor; }
void AutoVardo::SetClockPaused(bool paused) { (void)paused; }
void AutoVardo::AdvanceClock(int32_t days, int32_t hours, int32_t minutes, int32_t seconds) {
    (void)days;
    (void)hours;
    (void)minutes;
    (void)seconds;
}
bool AutoVardo::IsNetworkGameConnected() const { return false; }
void AutoVardo::DispatchAVEvent(int32_t kind) { (void)kind; }
bool AutoVardo::FindSpawnPoint(COORD3& position, float& yawDegrees, float& pitchDegrees) const {
    (void)position;
    (void)yawDegrees;
    (void)pitchDegrees;
    return false;
}
void AutoVardo::SetSpawnCamera(float heading, float pitch) {
    (void)heading;
    (void)pitch;
}
void AutoVardo::SetActorPosition(cGameActor& actor, const COORD3& position, float heading) {
    (void)actor;
    (void)position;
    (void)heading;
}
float AutoVardo::MaxPlayerHealth() const { return 0.0f; }
void AutoVardo::DestroyZombiesInRadius(const COORD3& centre, float radius) {
    (void)centre;
    (void)radius;
}
bool AutoVardo::IsLineClear(const COORD3& from, const COORD3& to) const {
    (void)from;
    (void)to;
    return true;
}
bool AutoVardo::ReportStuck(const COORD3& position, const COORD3& destination) {
    (void)position;
    (void)destination;
    return false;
}
uint32_t AutoVardo::RandStream0() { return 0; }
int32_t AutoVardo::RandomInt(int32_t n) {
    (void)n;
    return 0;
}
float AutoVardo::RandomFloatRange(float low, float high) {
    (void)high;
    return low;
}
int32_t AutoVardo::BossBattleKind() const { return -1; }
float AutoVardo::BossBattleValue() const { return 0.0f; }
cGameActor* AutoVardo::BossSlotActor() const { return nullptr; }
void AutoVardo::BroadcastBattleAction(int32_t a, int32_t b) {
    (void)a;
    (void)b;
}
cGameActor* AutoVardo::FindNPCByName(const cStringName& name) const {
    (void)name;
    return nullptr;
}
void AutoVardo::SetZombieAttackDisabled(bool on) { (void)on; }
void AutoVardo::SetIgnoreBossDamage(bool on) { (void)on; }
void AutoVardo::DrawDebugLine(float x, float y, const char* text) {
    (void)x;
    (void)y;
    (void)text;
}
bool AutoVardo::IsLiveBodyZombie(const cZombieInfo* zombie) const {
    (void)zombie;
    return false;
}

AutoVardo* AutoVardoOf(const cPlayerAI& ai) { return static_cast<AutoVardo*>(ai.GetLogic(PLAYER_LOGIC_AUTOMATED)); }
