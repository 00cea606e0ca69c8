// The frame the boss replay fuzz target and its seeds start from: a state info of the kind with a
// value other than its reset one in each record, as the round-trip test fills it, written.
#pragma once

#include <cstdint>
#include <vector>

#include "source/common/ai/npcai/bossstates/bossdefinitions.h"
#include "source/common/ai/npcai/bossstates/npcaibossstateinfo.h"

namespace bossreplayfuzz {

inline std::vector<uint8_t> WriteFrame(int32_t kind) {
    cNPCAIBossStateInfo info;
    info.Reset(kind);
    info.EnterState(&BossStateDefTable[kind][4], 1.5f);
    info.EnterState(&BossStateDefTable[kind][9], 2.5f);
    info.mClock = 3.25f;
    info.mCandidates[0].mIdentity = 0;
    info.mCandidates[0].mFirstList.Add(2.0f, 15.0f, 4, 1.5f);
    info.mCandidates[1].mIdentity = 1;
    info.mScoreRanking[13] = {12, 44.0f};
    info.mMover.mCurrentLocoDef = 3;
    info.mLogicRecords.mThrow.mPropsToCreate = 2;
    info.mLogicRecords.mThrow.mPropsCreated = 1;
    cBossReplayStream stream;
    info.WriteReplay(stream);
    return std::vector<uint8_t>(stream.Data(), stream.Data() + stream.Size());
}

}  // namespace bossreplayfuzz
