// Fuzz target of the online folder's identity records, which every process of the machine writes: any
// bytes are parsed, and a record taken is written back and must read the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/online/service.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    online::tIdentity identity;
    if (!online::ParseIdentityRecord(data, size, &identity)) return 0;
    if (std::strlen(identity.mGamerTag) >= online::MAX_GAMER_TAG) std::abort();
    uint8_t record[online::IDENTITY_RECORD_SIZE];
    online::WriteIdentityRecord(identity, record);
    online::tIdentity again;
    if (!online::ParseIdentityRecord(record, sizeof(record), &again) || again.mUserId != identity.mUserId ||
        std::strcmp(again.mGamerTag, identity.mGamerTag) != 0)
        std::abort();
    return 0;
}
