// The network file system's clothing deliveries. The network file system belongs to the online
// subsystem, which does not exist yet: nothing in the game makes requests, so deliveries come only
// from tests and the fuzz reader until it does.
#include "source/common/ai/clothingmanager/clothingnfsuser.h"

#include <cstdio>
#include <cstring>

#include "library/systemlib/common/asyncfilesystem.h"
#include "source/common/ai/clothingmanager/clothingmanager.h"

// Deliveries larger than this are refused: a clothing texture set is well below it.
static constexpr uint32_t MAX_DELIVERY_SIZE = 16u << 20;

bool cClothingNFSUser::AddRequest(int32_t key, int32_t value, const char* fileName) {
    if (key == NO_KEY) return false;
    tRequest* free = nullptr;
    for (tRequest& request : mRequests) {
        if (request.mKey == key) return false;
        if (request.mKey == NO_KEY && free == nullptr) free = &request;
    }
    if (free == nullptr) return false;
    free->mKey = key;
    free->mValue = value;
    std::snprintf(free->mFileName, sizeof(free->mFileName), "%s", fileName != nullptr ? fileName : "");
    return true;
}

bool cClothingNFSUser::OnFileDelivered(int32_t key, int32_t deliveredValue, const uint8_t* data, uint32_t size) {
    if (key == NO_KEY) return false;
    for (tRequest& request : mRequests) {
        if (request.mKey != key) continue;
        tClothingPieceLoad load;
        load.mId = static_cast<uint32_t>(request.mValue);
        load.mKind = 2;
        const bool usable = data != nullptr && size > 0 && size <= MAX_DELIVERY_SIZE;
        load.mStatus = usable ? ASYNCFILESTATUS_DONE : ASYNCFILESTATUS_ERROR;
        if (usable) {
            load.mData = new uint8_t[size];
            std::memcpy(load.mData, data, size);
            load.mSize = size;
        }
        std::snprintf(load.mName, sizeof(load.mName), "%s", request.mFileName);
        (void)deliveredValue;  // the piece finishes under the request's value
        request = tRequest{};
        mClothing.OnClothingLoadComplete(load);
        return true;
    }
    return false;
}

int32_t cClothingNFSUser::GetPendingCount() const {
    int32_t count = 0;
    for (const tRequest& request : mRequests) count += request.mKey != NO_KEY ? 1 : 0;
    return count;
}
