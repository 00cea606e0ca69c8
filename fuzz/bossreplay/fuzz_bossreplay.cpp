// Fuzz target of the boss replay reader: Sync over two arbitrary streams, and over a written frame
// with the input's bytes laid over it, into a state info of the kind the first byte names. Nothing
// may be read outside the streams, and a frame either loads whole, with every value in range, or
// leaves the state info as it was.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz/bossreplay/bossreplayframe.h"
#include "fuzz/fuzzsupport.h"
#include "source/common/ai/npcai/bossstates/bossdefinitions.h"
#include "source/common/core/config.h"

namespace {

void CheckLoaded(const cNPCAIBossStateInfo& info, int32_t kind) {
    for (const tBossStateDef* def : {info.mCurrentState, info.mPreviousState}) {
        if (def == nullptr) continue;
        const ptrdiff_t index = def - &BossStateDefTable[0][0];
        fuzzsupport::Check(index >= 0 && index / NUM_BOSS_STATES == kind);
    }
    for (const tBossTargetCandidate& candidate : info.mCandidates) {
        fuzzsupport::Check(candidate.mFirstList.mNextIndex >= 0 &&
                           candidate.mFirstList.mNextIndex < tTimedEntryList::NUM_ENTRIES);
        fuzzsupport::Check(candidate.mSecondList.mNextIndex >= 0 &&
                           candidate.mSecondList.mNextIndex < tTimedEntryList::NUM_ENTRIES);
        fuzzsupport::Check(std::isfinite(candidate.mDistanceSq) && std::isfinite(candidate.mRelativeAngle));
    }
    fuzzsupport::Check(info.mMover.mCurrentLocoDef >= 0 && info.mMover.mCurrentLocoDef < NUM_BOSS_LOCODEFS);
    const tBossThrowDescription& record = info.mLogicRecords.mThrow;
    fuzzsupport::Check(record.mPropsCreated >= 0 && record.mPropsCreated <= tBossThrowDescription::NUM_PROP_IDS);
    fuzzsupport::Check(std::isfinite(info.mClock));
    fuzzsupport::Check(std::isfinite(info.mLocoWarp.mHeading) && std::isfinite(info.mLocoWarp.mTolerance));
    if (const auto* tundra = dynamic_cast<const cNPCAITundraStateData*>(info.GetKindBlock(kind)))
        fuzzsupport::Check(tundra->mFood.mCount >= 0 && tundra->mFood.mCount <= tBossFoodTracker::CAPACITY &&
                           tundra->mDamage.mNext >= 0 && tundra->mDamage.mNext < tDamageHistory::NUM_SLOTS);
    // What loaded writes again at the stated sizes: the header, and the current kind's block after it.
    cBossReplayStream again;
    info.WriteReplay(again);
    const cBossKindBlock* block = info.mCurrentState != nullptr ? info.GetKindBlock(kind) : nullptr;
    fuzzsupport::Check(again.Size() == BOSS_REPLAY_FRAME_BYTES + (block != nullptr ? block->GetReplayBytes() : 0));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::QuietStart();
    gConfig.enable_boss_replay = 1;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2 || size > (1u << 16)) return 0;
    const int32_t kind = data[0] % NUM_BOSS_KINDS;
    const bool overFrame = (data[1] & 1) != 0;
    const std::vector<uint8_t> rest(data + 2, data + size);
    cNPCAIBossStateInfo info;
    info.Reset(kind);
    if (overFrame) {
        // A written frame with the input's bytes added in, so that the checks behind the guard are reached.
        const std::vector<uint8_t> frame = bossreplayfuzz::WriteFrame(kind);
        std::vector<uint8_t> changed = frame;
        for (size_t i = 0; i < rest.size() && i < changed.size(); ++i) changed[i] ^= rest[i];
        cBossReplayStream a(frame.data(), frame.size()), b(changed.data(), changed.size());
        if (info.Sync(a, b)) CheckLoaded(info, kind);
        fuzzsupport::Check(b.Position() <= changed.size());
    } else {
        const size_t half = rest.size() / 2;
        const std::vector<uint8_t> first(rest.begin(), rest.begin() + static_cast<ptrdiff_t>(half));
        const std::vector<uint8_t> second(rest.begin() + static_cast<ptrdiff_t>(half), rest.end());
        cBossReplayStream a(first.data(), first.size()), b(second.data(), second.size());
        if (info.Sync(a, b)) CheckLoaded(info, kind);
        fuzzsupport::Check(a.Position() <= first.size() && b.Position() <= second.size());
    }
    return 0;
}
