// The zombie record ring and the zombie budget.
#include "source/common/assets/assetmanagers/zombiestaterecorder.h"

#include <cstring>

#include "library/systemlib/common/memory.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/minigamemanager/minigamemanager.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/assets/assetmanagers/minigamesassetmanager.h"
#include "source/common/assets/assetmanagers/zombiemanager/zombiemanager.h"
#include "source/common/core/scene.h"
#include "source/common/storage/gamedata.h"

namespace {

// Writes the lowest byte first whatever the machine's byte order, so 0x01020304 is stored as 04 03
// 02 01. ReadU32 is its inverse.
void WriteU32(uint8_t* out, uint32_t value) {
    for (int32_t i = 0; i < 4; ++i) out[i] = static_cast<uint8_t>(value >> (8 * i));
}
uint32_t ReadU32(const uint8_t* in) {
    uint32_t value = 0;
    // The byte is widened before the shift; as a plain int, a high byte shifted by 24 could reach
    // the sign bit.
    for (int32_t i = 0; i < 4; ++i) value |= static_cast<uint32_t>(in[i]) << (8 * i);
    return value;
}
void WriteFloat(uint8_t* out, float value) {
    uint32_t bits = 0;
    // Copies the float's bits rather than converting its value, so 1.0f is stored as 00 00 80 3F.
    std::memcpy(&bits, &value, sizeof(bits));
    WriteU32(out, bits);
}

}  // namespace

cZombieRecordRing::cZombieRecordRing() {
    mRecords = new (MAP_NETWORK, 0, MEM_PERM) uint8_t[RING_BYTES];
    // Without the memory the ring stays usable but empty: Append and GetRecord return early and
    // Exists is false.
    if (mRecords != nullptr) std::memset(mRecords, 0, RING_BYTES);
}

cZombieRecordRing::~cZombieRecordRing() { delete[] mRecords; }

// mWrite is the next place to fill and mRead the oldest record. Both are record indices, not byte
// offsets, and wrap from 105 to 0. Once the ring is full they are equal, so the write lands on the
// oldest record and mRead has to move on with it.
void cZombieRecordRing::Append(uint32_t key, const uint8_t (&data)[DATA_BYTES]) {
    if (mRecords == nullptr) return;
    uint8_t* record = mRecords + mWrite * RECORD_BYTES;
    WriteU32(record, key);
    std::memcpy(record + 4, data, DATA_BYTES);
    mWrite = (mWrite + 1) % NUM_RECORDS;
    // A full ring gives up its oldest record.
    if (mCount == NUM_RECORDS)
        mRead = (mRead + 1) % NUM_RECORDS;
    else
        ++mCount;
}

bool cZombieRecordRing::GetRecord(int32_t n, uint32_t* key, uint8_t (*data)[DATA_BYTES]) const {
    if (mRecords == nullptr || n < 0 || n >= GetCount()) return false;
    // Counts from the oldest record and wraps: with mRead at 100, n = 10 reads place 4. Either
    // output pointer may be null when the caller does not want that part.
    const uint8_t* record = mRecords + ((mRead + n) % NUM_RECORDS) * RECORD_BYTES;
    if (key != nullptr) *key = ReadU32(record);
    if (data != nullptr) std::memcpy(*data, record + 4, DATA_BYTES);
    return true;
}

bool cZombieRecordRing::Track(int32_t zombieIndex) {
    // Tracking the same zombie twice would use up a place for nothing, as IsTracked stops at the
    // first match.
    if (mTrackedCount >= MAX_TRACKED || IsTracked(zombieIndex)) return false;
    mTracked[mTrackedCount++] = zombieIndex;
    return true;
}

bool cZombieRecordRing::IsTracked(int32_t zombieIndex) const {
    for (int32_t i = 0; i < mTrackedCount; ++i)
        if (mTracked[i] == zombieIndex) return true;
    return false;
}

cZombieStateRecorder::cZombieStateRecorder(cZombieManager* zombies, cScene* scene) : mZombies(zombies), mScene(scene) {}

// Fixed layout: kind in byte 0, animation state from byte 4, position from bytes 8, 12 and 16. A
// reader of the ring depends on these offsets.
void cZombieStateRecorder::BuildRecord(const cZombieInfo& zombie, int32_t animState,
                                       uint8_t (&data)[cZombieRecordRing::DATA_BYTES]) {
    // Clears the bytes not written below, so no stack contents reach the ring. As data is a
    // reference to an array, sizeof gives all 44 bytes, not a pointer's size.
    std::memset(data, 0, sizeof(data));
    data[0] = static_cast<uint8_t>(zombie.mKind);
    WriteU32(data + 4, static_cast<uint32_t>(animState));
    WriteFloat(data + 8, zombie.GetPosition().x);
    WriteFloat(data + 12, zombie.GetPosition().y);
    WriteFloat(data + 16, zombie.GetPosition().z);
    // The velocity (bytes 20 to 31) is recorded as zero.
}

void cZombieStateRecorder::RecordTrackedZombies() {
    // A new ring starts in MODE_START, so nothing is recorded until mMode is set to
    // MODE_RECORDING.
    if (!mRing.Exists() || mRing.mMode != cZombieRecordRing::MODE_RECORDING || mZombies == nullptr) return;
    for (int32_t i = 0; i < mZombies->GetUpdatingCount(); ++i) {
        const cZombieInfo* zombie = mZombies->GetUpdatingZombie(i);
        if (zombie == nullptr || !mRing.IsTracked(zombie->mZombieIndex)) continue;
        const tZombieUpdateInfo* update = zombie->GetUpdateInfo();
        uint8_t data[cZombieRecordRing::DATA_BYTES];
        // A zombie without update info is still recorded, with animation state 0.
        BuildRecord(*zombie, update != nullptr ? update->mState : 0, data);
        // The zombie's index is the key. One pass that appends more than 106 records overwrites
        // its own first ones.
        mRing.Append(static_cast<uint32_t>(zombie->mZombieIndex), data);
    }
}

tZombieBudgetInputs cZombieStateRecorder::BudgetInputs() const {
    // Whatever cannot be reached below keeps its default. mSettingsStand is not set here and stays
    // true, so a budget is chosen only in the arena or in the bike tutorial.
    tZombieBudgetInputs inputs;
    if (mZombies == nullptr) return inputs;
    const cMinigamesAssetManager* arena = mScene != nullptr ? mScene->GetMinigamesAssetManager() : nullptr;
    inputs.mInArena = arena != nullptr && arena->IsActive();
    const cAIManager* ai = mScene != nullptr ? mScene->GetAIManager() : nullptr;
    if (const cMiniGameManager* minigames = ai != nullptr ? ai->GetMiniGameManager() : nullptr) {
        // Both fields get the same value: the first decides whether to plan at all, the second
        // which plan is used in game modes 6 and 7.
        inputs.mCurrentMiniGame = minigames->GetCurrentMiniGame();
        inputs.mMiniGameKind = minigames->GetCurrentMiniGame();
    }
    if (const cGameData* data = cGameData::Instance())
        inputs.mGameMode = data->GetGameModeManager()->GetCurrentModeIndex();
    inputs.mManagerFlag = mZombies->GetBudgetFlag();
    inputs.mConfiguredCount = mZombies->GetConfiguredZombieCount();
    return inputs;
}

void cZombieStateRecorder::ChooseRenderBudget() {
    if (mZombies == nullptr) return;
    tZombieBudget budget;
    // When the choice returns false the manager keeps the budget it has; the default one built
    // here is not passed on.
    if (ChooseZombieRenderBudget(BudgetInputs(), &budget)) mZombies->SetRenderBudget(budget);
}
