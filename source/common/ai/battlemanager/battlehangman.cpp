#include "source/common/ai/battlemanager/battlehangman.h"

#include "source/common/ai/environmentmanager/hangmannooserig.h"

cBattleHangman::~cBattleHangman() { DestroyNoose(); }

void cBattleHangman::Start() {
    if (mNoose == nullptr) mNoose = new cHangmanNooseRig();
    mNoose->mDisabled = 1;
    mNoose->mHolder = nullptr;
    mNoose->mTarget = nullptr;
}

void cBattleHangman::Update(float dt) {
    if (mNoose != nullptr) mNoose->Step(dt);
}

void cBattleHangman::Finish(int32_t completionStatus) {
    cBattle::Finish(completionStatus);
    DestroyNoose();
}

void cBattleHangman::DestroyNoose() {
    delete mNoose;
    mNoose = nullptr;
}
