// The casino state's life: cleared when made and when a level (re)starts; its Init also empties the
// giant machine's bank.
#include "source/common/ai/casinostate/casinostate.h"

#include "library/systemlib/common/debug.h"
#include "source/common/ai/casinostate/casinorules.h"
#include "source/common/ai/environmentmanager/slotmachinehuge.h"

void cCasinoState::Init() {
    mBlackjack = tHugeBlackjack{};
    mVideoPoker = tHugeVideoPoker{};
    mRoulette = tHugeRoulette{};
    GetSlotMachineBank().Init();
}

void cCasinoState::OnLevelRestart() {
    casinorules::CasinoReset(*this);
    dbLog("[CASINO] Casino state reset: blackjack and video poker rounds cleared\n");
}
