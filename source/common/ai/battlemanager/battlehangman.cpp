#include "source/common/ai/battlemanager/battlehangman.h"

#include "source/common/ai/environmentmanager/hangmannooserig.h"

cBattleHangman::~cBattleHangman() { DestroyNoose(); }

void cBattleHangman::OnStart() {
    if (mNoose == nullptr) mNoose = new cHangmanNooseRig();
    mNoose->mDisabled = 1;
    mNoose->mHolder = nullptr;
    mNoose->mTarget = nullptr;
}

void cBattleHangman::UpdateBattle(float dt) {
    if (mNoose != nullptr) mNoose->Step(dt);
}

void cBattleHangman::OnEnd() { DestroyNoose(); }

void cBattleHangman::DestroyNoose() {
    delete mNoose;
    mNoose = nullptr;
}
