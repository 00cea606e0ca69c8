// The zombie population snapshot: capture, the fields in their order, the checks, and the restore.
#include "source/common/ai/zombieeventsmanager/zombiepopulationsnapshot.h"

#include <bit>
#include <cmath>
#include <cstring>

#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/memory.h"
#include "source/common/core/serializeguard.h"

namespace {

// Fixed-width fields, little-endian whatever the machine.
bool Bytes(cSerializeStream& stream, uint32_t& cursor, uint64_t& value, uint32_t size) {
    // The value is cut into bytes lowest first, passed through the stream, then rebuilt from the
    // same buffer, so one path serves writing and reading. With size 2, 0x1234 travels as 0x34,
    // 0x12. Only the low size bytes travel; a failed block leaves the value untouched.
    uint8_t bytes[8] = {};
    for (uint32_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(value >> (8 * i));
    if (!stream.SerializeBlock(cursor, bytes, size, 0)) return false;
    value = 0;
    for (uint32_t i = 0; i < size; ++i) value |= static_cast<uint64_t>(bytes[i]) << (8 * i);
    return true;
}

template <typename T>
bool Field(cSerializeStream& stream, uint32_t& cursor, T& value) {
    static_assert(sizeof(T) <= 8);
    uint64_t raw = 0;
    // A float travels as its bit pattern, because the integer cast in the other branch would drop
    // its fraction. Both conversions must choose the same branch, or a field would not read back
    // as written.
    if constexpr (sizeof(T) == 4 && std::is_floating_point_v<T>) {
        raw = std::bit_cast<uint32_t>(value);
    } else {
        raw = static_cast<uint64_t>(value);
    }
    if (!Bytes(stream, cursor, raw, sizeof(T))) return false;
    if constexpr (sizeof(T) == 4 && std::is_floating_point_v<T>) {
        value = std::bit_cast<float>(static_cast<uint32_t>(raw));
    } else {
        // Narrowing restores the sign: an int32_t of -1 widens to all ones, only its four low
        // bytes travel, and 0xFFFFFFFF cast back is -1 again.
        value = static_cast<T>(raw);
    }
    return true;
}

// The three components go in x, y, z order, and the first failure stops the rest.
bool Field(cSerializeStream& stream, uint32_t& cursor, COORD3& value) {
    return Field(stream, cursor, value.x) && Field(stream, cursor, value.y) && Field(stream, cursor, value.z);
}

// Decides whether a record carries the extra target byte. Writer and reader both ask it of the
// body type, not of FLAG_ENEMY, so changing the range changes the stream's layout.
bool IsEnemyBodyType(int32_t bodyType) { return bodyType >= 22 && bodyType <= 26; }

// Returns false so that a check can log its reason and fail in one statement.
bool Refuse(const char* what) {
    dbLog("cZombieEventsManager: population snapshot refused: %s\n", what);
    return false;
}

}  // namespace

// A snapshot is made for each save and load while a level plays, when the primary heap takes no
// permanent blocks.
cPopulationSnapshot::cPopulationSnapshot() {
    mRecords = new (MAP_AI, 0, MEM_TEMP) tPopulationZombieRecord[MAX_INDICES];
    mFree = new (MAP_AI, 0, MEM_TEMP) uint16_t[MAX_INDICES];
}

cPopulationSnapshot::~cPopulationSnapshot() {
    delete[] mRecords;
    delete[] mFree;
}

// The records of all pools lie packed in one array, so a pool starts where the counts before it
// end. With counts 3, 5 and 2, pool 2 starts at record 8. The counts of the earlier pools must
// therefore be final before a later pool is looked up.
int32_t cPopulationSnapshot::FirstRecord(int32_t pool) const {
    int32_t first = 0;
    for (int32_t p = 0; p < pool; ++p) first += mCounts[p];
    return first;
}

// The free stacks are packed in the same way in their own array, by their own counts.
int32_t cPopulationSnapshot::FirstFree(int32_t pool) const {
    int32_t first = 0;
    for (int32_t p = 0; p < pool; ++p) first += mFreeCounts[p];
    return first;
}

const tPopulationZombieRecord* cPopulationSnapshot::GetRecord(int32_t pool, int32_t n) const {
    if (pool < 0 || pool >= NUM_SAVED_POOLS || n < 0 || n >= mCounts[pool]) return nullptr;
    return &mRecords[FirstRecord(pool) + n];
}

// The 0 returned for a bad pool or position could also be a real index, so callers have to keep n
// below the pool's free count themselves.
uint16_t cPopulationSnapshot::GetFreeIndex(int32_t pool, int32_t n) const {
    if (pool < 0 || pool >= NUM_SAVED_POOLS || n < 0 || n >= mFreeCounts[pool]) return 0;
    return mFree[FirstFree(pool) + n];
}

bool cPopulationSnapshot::Capture(const cZombieManager& zombies) {
    if (!IsUsable()) return false;
    mTotal = zombies.GetSavedZombieTotal();
    // The fractions of all configured pools are taken, although zombies are listed for the saved
    // pools only: Validate and Apply need the whole configuration to plan the partition.
    for (int32_t pool = 0; pool < tZombiePoolConfig::MAX_POOLS; ++pool)
        mFractions[pool] = zombies.GetPoolFraction(pool);
    int32_t used = 0;
    int32_t freeUsed = 0;
    int32_t indices[MAX_INDICES];
    for (int32_t pool = 0; pool < NUM_SAVED_POOLS; ++pool) {
        // The limit is the room left after the earlier pools, which keeps the shared record array
        // from overflowing.
        const int32_t count = zombies.GetZombiesOfPool(pool, indices, MAX_INDICES - used);
        mCounts[pool] = count;
        for (int32_t n = 0; n < count; ++n) {
            const cZombieInfo* zombie = zombies.GetZombieInfo(indices[n]);
            tPopulationZombieRecord& record = mRecords[used++];
            // The array is reused if the snapshot is filled again, so each record starts from its
            // defaults.
            record = tPopulationZombieRecord();
            record.mIndex = static_cast<uint16_t>(indices[n]);
            // The record has already been counted, so it stays in the list with its index and
            // default values; dropping it here would leave the pool's count and its records out of
            // step.
            if (zombie == nullptr) continue;
            record.mPosition = zombie->GetPosition();
            record.mHeading = zombie->GetHeading();
            record.mBodyType = zombie->mBodyType;
            record.mVariation = zombie->GetAppearanceVariation();
            record.mInfoFlags = zombie->mPartMask;
            record.mValue = zombie->mHealth;
            record.mFlags = tPopulationZombieRecord::FLAG_KEEP_POSITION;
            if (zombie->IsDead()) record.mFlags |= tPopulationZombieRecord::FLAG_DEAD;
            if (zombie->IsGasZombie()) record.mFlags |= tPopulationZombieRecord::FLAG_GAS_ZOMBIE;
            if (zombie->IsMercenaryOrLooter()) record.mFlags |= tPopulationZombieRecord::FLAG_ENEMY;
            // The AI manager keeps no grapple slots yet (the zombie grapples will), so no zombie is
            // written as held; the enemy manager, which keeps the enemies' target records, is not
            // built either, so no enemy carries one.
        }
        // Each stack is appended behind the previous pool's, which is the packing FirstFree relies
        // on.
        mFreeCounts[pool] = zombies.CopyPoolStack(pool, mFree + freeUsed, MAX_INDICES - freeUsed);
        freeUsed += mFreeCounts[pool];
    }
    return true;
}

// One routine both writes and reads, which keeps the two layouts identical; the range checks on
// totals and counts apply to reading only. A failed read leaves the members partly overwritten, so
// the snapshot must then be dropped, not applied.
bool cPopulationSnapshot::Serialise(cSerializeStream& stream, uint32_t& cursor) {
    if (!IsUsable()) return false;
    const bool reading = stream.IsReading();
    if (!Field(stream, cursor, mTotal)) return false;
    // A level that configures no zombies saves 0: its array holds only the partition's extra.
    if (reading && (mTotal < 0 || mTotal > MAX_TOTAL)) return Refuse("total");
    float sum = 0.0f;
    for (float& fraction : mFractions) {
        if (!Field(stream, cursor, fraction)) return false;
        if (reading && !(std::isfinite(fraction) && fraction >= 0.0f && fraction <= 1.0f)) return Refuse("fraction");
        sum += fraction;
    }
    // The slack lets a sum such as 1.000005 through, while 1.00002 is refused.
    if (reading && sum > 1.0f + FRACTION_SUM_SLACK) return Refuse("fractions sum above 1");
    int32_t used = 0;
    int32_t freeUsed = 0;
    for (int32_t pool = 0; pool < NUM_SAVED_POOLS; ++pool) {
        // Counts travel unsigned, so a negative number in the stream becomes a huge one and fails
        // the single comparison below.
        uint32_t count = static_cast<uint32_t>(mCounts[pool]);
        if (!Field(stream, cursor, count)) return false;
        if (reading) {
            // This has to come before the loop, which advances through the record array without
            // any check of its own.
            if (count > static_cast<uint32_t>(MAX_INDICES - used)) return Refuse("zombie count");
            mCounts[pool] = static_cast<int32_t>(count);
        }
        for (uint32_t n = 0; n < count; ++n) {
            tPopulationZombieRecord& record = mRecords[used++];
            // Fields that are absent from the stream keep their defaults, such as a holder id of
            // -1, rather than values from an earlier use.
            if (reading) record = tPopulationZombieRecord();
            // The order of this chain is the stream's format. The body type and flags must be read
            // before the two optional fields below, whose presence they decide.
            if (!Field(stream, cursor, record.mIndex) || !Field(stream, cursor, record.mPosition) ||
                !Field(stream, cursor, record.mHeading) || !Field(stream, cursor, record.mBodyType) ||
                !Field(stream, cursor, record.mVariation) || !Field(stream, cursor, record.mInfoFlags) ||
                !Field(stream, cursor, record.mValue) || !Field(stream, cursor, record.mFlags))
                return false;
            if ((record.mFlags & tPopulationZombieRecord::FLAG_GRAPPLED) && !Field(stream, cursor, record.mHolderId))
                return false;
            if (IsEnemyBodyType(record.mBodyType)) {
                if (!Field(stream, cursor, record.mHasEnemyTarget)) return false;
                // No target record is written while the enemy manager keeps none; one that claims a
                // record cannot be read.
                if (record.mHasEnemyTarget != 0) return Refuse("enemy target record");
            }
            if (reading &&
                !(std::isfinite(record.mPosition.x) && std::isfinite(record.mPosition.y) &&
                  std::isfinite(record.mPosition.z) && std::isfinite(record.mHeading) && std::isfinite(record.mValue)))
                return Refuse("zombie record");
        }
        uint32_t freeCount = static_cast<uint32_t>(mFreeCounts[pool]);
        if (!Field(stream, cursor, freeCount)) return false;
        if (reading) {
            // The free indices have their own running total, separate from the zombies', because
            // they fill a separate array.
            if (freeCount > static_cast<uint32_t>(MAX_INDICES - freeUsed)) return Refuse("free stack");
            mFreeCounts[pool] = static_cast<int32_t>(freeCount);
        }
        for (uint32_t n = 0; n < freeCount; ++n)
            if (!Field(stream, cursor, mFree[freeUsed++])) return false;
    }
    return true;
}

// Plans the partition without changing the manager, then checks the lists against it. Apply
// repeats the same configuration, so the two must be built alike.
bool cPopulationSnapshot::Validate(const cZombieManager& zombies) const {
    if (!IsUsable()) return false;
    tZombiePoolConfig requested;
    requested.mTotal = mTotal;
    requested.mPoolCount = tZombiePoolConfig::MAX_POOLS;
    for (int32_t pool = 0; pool < tZombiePoolConfig::MAX_POOLS; ++pool) requested.mFraction[pool] = mFractions[pool];
    const tZombiePoolConfig planned = zombies.PlanPools(requested);
    if (planned.mPoolCount == 0) return Refuse("pool configuration");
    // Each index once, in use or free, over all the pools.
    static constexpr int32_t WORDS = (MAX_INDICES + 63) / 64;
    uint64_t seen[WORDS] = {};
    // Accepts an index only inside its pool's range and only the first time, using one bit per
    // index. For a pool with base 100 and size 50, index 130 passes and sets bit 2 of word 2; a
    // second 130, or 150, is refused.
    auto take = [&](int32_t index, int32_t pool) {
        if (index < planned.mBase[pool] || index >= planned.mBase[pool] + planned.mSize[pool]) return false;
        uint64_t& word = seen[index / 64];
        const uint64_t bit = uint64_t(1) << (index % 64);
        if (word & bit) return false;
        word |= bit;
        return true;
    };
    for (int32_t pool = 0; pool < NUM_SAVED_POOLS; ++pool) {
        // In-use and free zombies share the pool's places, so their sum is checked as well: 30 in
        // use and 25 free do not fit a pool of 50, though each count alone would.
        if (mCounts[pool] > planned.mSize[pool] || mFreeCounts[pool] > planned.mSize[pool] ||
            mCounts[pool] + mFreeCounts[pool] > planned.mSize[pool])
            return Refuse("pool overfilled");
        for (int32_t n = 0; n < mCounts[pool]; ++n)
            if (!take(GetRecord(pool, n)->mIndex, pool)) return Refuse("zombie index");
        for (int32_t n = 0; n < mFreeCounts[pool]; ++n)
            if (!take(GetFreeIndex(pool, n), pool)) return Refuse("free index");
    }
    return true;
}

bool cPopulationSnapshot::Apply(cZombieManager& zombies) const {
    tZombiePoolConfig config;
    config.mTotal = mTotal;
    config.mPoolCount = tZombiePoolConfig::MAX_POOLS;
    for (int32_t pool = 0; pool < tZombiePoolConfig::MAX_POOLS; ++pool) config.mFraction[pool] = mFractions[pool];
    // The old population is replaced from here on, which is why every check belongs in Validate
    // beforehand.
    if (!zombies.AllocateZombies(config)) return false;
    for (int32_t pool = 0; pool < NUM_SAVED_POOLS; ++pool) {
        // With the pool emptied, the index released for each record is the only one a creation can
        // take.
        zombies.EmptyPool(pool);
        for (int32_t n = 0; n < mCounts[pool]; ++n) {
            const tPopulationZombieRecord& record = *GetRecord(pool, n);
            // The creation takes the top of the pool: exactly the stored index.
            zombies.ReleaseZombie(pool, record.mIndex);
            tZombieCreateRequest request;
            request.mPool = pool;
            request.mSet = record.mBodyType;
            request.mVariation = record.mVariation;
            request.mPosition = record.mPosition;
            request.mHeading = record.mHeading;
            request.mAppearanceMask = record.mInfoFlags;
            request.mFlags = record.mFlags;
            if (cZombieInfo* zombie = zombies.CreateZombie(request)) {
                // A dead zombie keeps the health its creation gave it; the stored value is put
                // back only on the living. A creation that returns null is passed over and the
                // restore goes on.
                if (!(record.mFlags & tPopulationZombieRecord::FLAG_DEAD)) zombie->mHealth = record.mValue;
            }
        }
        // Emptied again, so that an index left by a failed creation does not end up beneath the
        // stored stack.
        zombies.EmptyPool(pool);
        // The last index released is the first one taken: with 7, 9, 12 stored, the next zombie
        // gets 12. Another order would give later zombies different indices from those in the
        // captured population.
        for (int32_t n = 0; n < mFreeCounts[pool]; ++n) zombies.ReleaseZombie(pool, GetFreeIndex(pool, n));
    }
    return true;
}
