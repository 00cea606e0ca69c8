// Fuzz target of the props readers of outside input: the first byte picks the reader, the rest is
// what a save or a peer sent. The attachment list is read by a prop with five attachment slots in a
// small manager; nothing may read or write outside the input, and a refused list attaches nothing.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz/fuzzsupport.h"
#include "fuzz/props/propsfixture.h"
#include "source/common/ai/aistreams.h"

namespace {
fuzzprops::cPropsWorld* gWorld = nullptr;

void ReadChildren(uint8_t* data, uint32_t size) {
    gWorld->Clear();
    cAIMemoryStream stream(data, size, true);
    uint32_t cursor = 0;
    const bool ok = gWorld->OwnerObject().SerializeChildren(stream, cursor, 0);
    if (cursor > size) __builtin_trap();
    if (!ok) {
        for (int32_t i = 0; i < fuzzprops::NUM_CHILDREN; ++i)
            if (gWorld->Child(i)->mAttachLocatorType != 0) __builtin_trap();
    }
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::QuietStart();
    gWorld = new fuzzprops::cPropsWorld;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 4096) return 0;
    // A copy of exactly the record, so that any read past it is caught.
    std::vector<uint8_t> record(data + 1, data + size);
    switch (data[0] % fuzzprops::NUM_READERS) {
        case fuzzprops::READER_SERIALIZE_CHILDREN:
            ReadChildren(record.data(), static_cast<uint32_t>(record.size()));
            break;
        default:
            break;
    }
    return 0;
}
