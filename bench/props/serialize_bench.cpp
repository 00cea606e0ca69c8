// The persistent records of 2048 props with mixed flags, written and read back through the save
// stream over memory, side by side in each iteration with the same fields through the byte-stream
// writer and reader. Reports MB/s both ways and the ratio.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

#include "library/systemlib/common/bytestream.h"
#include "source/common/ai/environmentmanager/dynamicpropnetstate.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/savestream.h"
#include "source/common/assets/assetfactoryobjects/item/baseitem.h"

namespace {

constexpr int32_t PROPS = cEnvironmentManager::NUM_PROP_SLOTS;
// An upper bound per prop, used to size both buffers. The byte-stream record needs at most 7
// bytes: one of flags, four of durability and two of money.
constexpr int32_t RECORD_CAPACITY = 16;  // flags, durability, uses, link, money

// Fills the manager's prop slots with a fixed mix, so that records differ in length and each run
// sees the same data. The item's durability must be set before the call, since it is the value
// given to undamaged props. The pointers are borrowed from the manager.
std::vector<cDynamicProp*> MakeMixedProps(cEnvironmentManager& manager, const cPhysicsItem& item) {
    std::vector<cDynamicProp*> props;
    for (int32_t i = 0; i < PROPS; ++i) {
        tDynamicPropParams params;
        params.mItem = &item;
        cDynamicProp* prop = manager.CreateDynamicProp(params);
        prop->mTransform->mInstanceId = i + 1;
        // Every third prop has full durability, which the byte-stream record leaves out. The
        // others get 0 to 96, below the benchmark's maximum of 100, so theirs is written.
        prop->mDurability = i % 3 == 0 ? item.mDurability : static_cast<float>(i % 97);
        // Multiples of 5 get money, at most 995, which fits the ten bits that are saved. Prop 10
        // gets 10, while prop 1000 gets 1000 % 1000 = 0 and so has no money field.
        prop->mReaction = static_cast<uint32_t>(i % 5 == 0 ? i % 1000 : 0);
        if (i % 7 == 0) prop->mTransform->mFlag |= cDynamicProp::FLAG_DAMAGED_STATE;
        if (i % 2 == 0) prop->mTransform->mFlag &= ~cDynamicProp::FLAG_INTERACTIVE;
        props.push_back(prop);
    }
    return props;
}

// The same fields the prop's own record holds, through the byte-stream writer.
void WriteByteStream(cByteStreamWriter& writer, const cDynamicProp& prop, float maximum) {
    uint8_t flags = 0;
    if (prop.mDurability < maximum) flags |= PROP_SAVE_DURABILITY;
    if ((prop.mReaction & 0x3FF) != 0) flags |= PROP_SAVE_MONEY;
    if ((prop.mTransform->mFlag & cDynamicProp::FLAG_DAMAGED_STATE) != 0) flags |= PROP_SAVE_DAMAGED;
    if ((prop.mTransform->mFlag & cDynamicProp::FLAG_INTERACTIVE) != 0) flags |= PROP_SAVE_INTERACTIVE;
    writer.WriteU8(flags);
    if ((flags & PROP_SAVE_DURABILITY) != 0) writer.WriteFloat(prop.mDurability);
    if ((flags & PROP_SAVE_MONEY) != 0) writer.WriteU16(static_cast<uint16_t>(prop.mReaction & 0x3FF));
}

// Must read the fields in the order WriteByteStream writes them, as nothing in the stream marks
// where one begins. An absent field leaves the prop's present value.
void ReadByteStream(cByteStreamReader& reader, cDynamicProp& prop) {
    const uint8_t flags = reader.ReadU8();
    if ((flags & PROP_SAVE_DURABILITY) != 0) prop.mDurability = reader.ReadFloat();
    // Only the low ten bits are replaced; the upper bits of mReaction are not in the record and
    // have to survive the read.
    if ((flags & PROP_SAVE_MONEY) != 0) prop.mReaction = (prop.mReaction & ~0x3FFu) | (reader.ReadU16() & 0x3FFu);
}

void BM_PropRecordsSaveStreamAgainstByteStream(benchmark::State& state) {
    // Declared before the manager and so destroyed after it, because the manager's props are
    // created with this item's address.
    cPhysicsItem item;
    item.mDurability = 100.0f;
    auto manager = std::make_unique<cEnvironmentManager>(nullptr);
    const std::vector<cDynamicProp*> props = MakeMixedProps(*manager, item);
    std::vector<uint8_t> area(static_cast<size_t>(PROPS) * RECORD_CAPACITY);
    double saveSeconds = 0.0;
    double byteSeconds = 0.0;
    int64_t bytes = 0;
    int64_t failures = 0;
    using tClock = std::chrono::steady_clock;
    for (auto _ : state) {
        tClock::time_point start = tClock::now();
        cSaveStream writer = cSaveStream::Writing(area.data(), area.size());
        uint32_t cursor = 0;
        // Serialize is called alike for writing and reading; the stream decides the direction. The
        // shared cursor advances from prop to prop, so the records lie end to end. A failure is
        // counted and does not stop the run.
        for (cDynamicProp* prop : props) failures += prop->Serialize(writer, cursor, 0) ? 0 : 1;
        const uint32_t written = cursor;
        // The reader is limited to the bytes just written, not the whole area, and the cursor has
        // to go back to 0 to start at the first record.
        cSaveStream reader = cSaveStream::Reading(area.data(), written);
        cursor = 0;
        for (cDynamicProp* prop : props) failures += prop->Serialize(reader, cursor, 0) ? 0 : 1;
        tClock::time_point middle = tClock::now();

        cByteStreamWriter byteWriter;
        // The byte writer and reader are created within the timed part, whereas area is allocated
        // once before the loop.
        byteWriter.Create(1, PROPS * RECORD_CAPACITY);
        for (const cDynamicProp* prop : props) WriteByteStream(byteWriter, *prop, item.mDurability);
        cByteStreamReader byteReader;
        byteReader.Create(byteWriter.GetData(), byteWriter.GetDataSize(), 0, BYTE_ORDER_LITTLE_ENDIAN);
        for (cDynamicProp* prop : props) ReadByteStream(byteReader, *prop);
        failures += byteWriter.HasError() || byteReader.HasError() ? 1 : 0;
        tClock::time_point end = tClock::now();
        benchmark::DoNotOptimize(area.data());
        saveSeconds += std::chrono::duration<double>(middle - start).count();
        byteSeconds += std::chrono::duration<double>(end - middle).count();
        // Twice, because each byte is written once and read once. Both rates use this save-stream
        // count, so they compare the same props per second even if the two formats differ in size.
        bytes += 2 * static_cast<int64_t>(written);
    }
    const double megabytes = static_cast<double>(bytes) / 1e6;
    state.counters["save_stream_MB_per_s"] = saveSeconds > 0 ? megabytes / saveSeconds : 0.0;
    state.counters["byte_stream_MB_per_s"] = byteSeconds > 0 ? megabytes / byteSeconds : 0.0;
    // A ratio of times, not of rates: below 1 means the save stream is the faster one.
    state.counters["ratio_save_to_byte"] = byteSeconds > 0 ? saveSeconds / byteSeconds : 0.0;
    state.counters["failures"] = static_cast<double>(failures);
}
BENCHMARK(BM_PropRecordsSaveStreamAgainstByteStream)->Unit(benchmark::kMicrosecond);

}  // namespace
