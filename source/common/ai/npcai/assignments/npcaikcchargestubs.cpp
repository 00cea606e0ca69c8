// TEMPORARY: link stand-ins for KC's charge, grab, grapple and winch kicks until npcaikccharge.cpp
// replaces this file (delete it and its CMake line then). Each state hands back to Idle.
#include "source/common/ai/npcai/assignments/npcaikclogic.h"

const cNPCAIKCLogic::tPairedAction cNPCAIKCLogic::PAIRED_ACTIONS[NUM_PAIRS] = {};

int32_t cNPCAIKCLogic::RunCharge(cGameActor*, tActorCommand*) { return STATE_IDLE; }
int32_t cNPCAIKCLogic::RunThrowPlayer(cGameActor*, tActorCommand*) { return STATE_IDLE; }
int32_t cNPCAIKCLogic::RunThrowPlayerCharge(cGameActor*, tActorCommand*) { return STATE_IDLE; }
int32_t cNPCAIKCLogic::RunThrowPlayerWinch(cGameActor*, tActorCommand*) { return STATE_IDLE; }
int32_t cNPCAIKCLogic::RunMinigame(cGameActor*, tActorCommand*) { return STATE_IDLE; }
int32_t cNPCAIKCLogic::RunMinigameCharge(cGameActor*, tActorCommand*) { return STATE_IDLE; }
int32_t cNPCAIKCLogic::RunMinigameWinch(cGameActor*, tActorCommand*) { return STATE_IDLE; }
int32_t cNPCAIKCLogic::RunWindup(cGameActor*, tActorCommand*) { return STATE_IDLE; }
bool cNPCAIKCLogic::ProbeWall(const cGameActor*, COORD3*, COORD3*) { return false; }
bool cNPCAIKCLogic::IsGrabBlocked(const cGameActor*) const { return true; }
float cNPCAIKCLogic::ChooseSlamHeading(float, float, float, bool) { return SLAM_HEADINGS[0]; }
float cNPCAIKCLogic::SlamHeading(const cGameActor*) const { return SLAM_HEADINGS[0]; }
void cNPCAIKCLogic::StartPairedAction(int32_t, cGameActor*, cGameActor*) {}
