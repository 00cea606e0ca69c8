// Temporary: the mascot's arena navigation is being written in npcaimascotnavigation.cpp on another
// branch, which deletes this file and takes its place in the build. Until then the arena is empty:
// no lists, every point between the levels, the moving states rated 1 and standing still.
#include "source/common/ai/npcai/assignments/npcaimascotlogic.h"

// Gives the mascot's navigation methods fixed answers, so the rest of its logic can be linked and
// run without arena data. Queries return their "nothing there" value and the jump and climb tests
// fail. The moving states end either in RunIdle, which requests the standing animation, or in
// StopAndFace. No method here stores anything, so the calls can come in any order.
void cNPCAIMascotLogic::LoadArena() {}
int32_t cNPCAIMascotLogic::FloorLevel(const COORD3&) const { return LEVEL_BETWEEN; }
bool cNPCAIMascotLogic::IsInGrotto(const COORD3&) const { return false; }
int32_t cNPCAIMascotLogic::ZoneClass(const COORD3&) const { return ZONE_CLASS_NONE; }
// No patrol is offered: -1 is the no-index answer, as it is for the better-position node and the
// nearest climb below.
int32_t cNPCAIMascotLogic::ChoosePatrol(const COORD3&) const { return -1; }
void cNPCAIMascotLogic::UpdatePatrol(cGameActor*) {}
void cNPCAIMascotLogic::FollowPatrol(cGameActor*, tActorCommand*, float) {}
int32_t cNPCAIMascotLogic::ChooseBetterPositionNode(const COORD3&) const { return -1; }
int32_t cNPCAIMascotLogic::NearestClimb(float, float) const { return -1; }
// Neither the record nor the command is touched, so a caller that needs an animation this frame
// must request it itself.
int32_t cNPCAIMascotLogic::RunJump(cGameActor*, tActorCommand*, tMascotJumpRecord&, float, float, int32_t) {
    return STATE_IDLE;
}
COORD3 cNPCAIMascotLogic::TakeOffPoint(const tMascotJumpRecord&, float) const { return BOSS_INVALID_POSITION; }
bool cNPCAIMascotLogic::IsLineClear(const COORD3&, const COORD3&) const { return false; }
bool cNPCAIMascotLogic::IsJumpArcClear(const COORD3&, const COORD3&) const { return false; }
float cNPCAIMascotLogic::JumpScore(tMascotJumpRecord&) const { return -1.0f; }
// False for both orders makes all records equal, which is still a valid strict ordering for a
// sort.
bool cNPCAIMascotLogic::JumpScoreGreater(const tMascotJumpRecord&, const tMascotJumpRecord&) { return false; }
int32_t cNPCAIMascotLogic::GetBetterPositionPriority(int32_t) { return 1; }
int32_t cNPCAIMascotLogic::JumpUpPriority(int32_t) { return 1; }
int32_t cNPCAIMascotLogic::JumpDownPriority(int32_t) { return 1; }
int32_t cNPCAIMascotLogic::JumpUtilityPriority(int32_t) { return 1; }
int32_t cNPCAIMascotLogic::ClimbUpPriority(int32_t) { return 1; }
int32_t cNPCAIMascotLogic::RunIdle(cGameActor* actor, tActorCommand* command) {
    (void)actor;
    // The command may be null; then nothing is requested and only the state id is returned.
    if (command != nullptr) command->RequestAnimState(ANIM_STAND).mTarget = mTarget;
    return STATE_IDLE;
}
int32_t cNPCAIMascotLogic::RunChase(cGameActor* actor, tActorCommand* command) { return RunIdle(actor, command); }
int32_t cNPCAIMascotLogic::RunPatrol(cGameActor* actor, tActorCommand* command) {
    // The Idle id that RunIdle returns is dropped on purpose of staying in Patrol: he stands, but
    // the state does not change.
    RunIdle(actor, command);
    return STATE_PATROL;
}
int32_t cNPCAIMascotLogic::RunGetBetterPosition(cGameActor* actor, tActorCommand* command) {
    return StopAndFace(actor, command, false);
}
int32_t cNPCAIMascotLogic::RunJumpUp(cGameActor* actor, tActorCommand* command) {
    return StopAndFace(actor, command, false);
}
int32_t cNPCAIMascotLogic::RunJumpDown(cGameActor* actor, tActorCommand* command) {
    return StopAndFace(actor, command, false);
}
int32_t cNPCAIMascotLogic::RunJumpUtility(cGameActor* actor, tActorCommand* command) {
    return StopAndFace(actor, command, false);
}
int32_t cNPCAIMascotLogic::RunClimbUp(cGameActor* actor, tActorCommand* command) {
    return StopAndFace(actor, command, false);
}
