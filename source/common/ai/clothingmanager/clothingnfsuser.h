// The clothing manager's user of the network file system: the pieces it asked the network for, by
// request key, and the files delivered for them handed on as finished texture-set pieces.
#pragma once

#include <cstdint>

class cClothingManager;

class cClothingNFSUser {
public:
    static constexpr int32_t MAX_REQUESTS = 14;
    static constexpr int32_t NO_KEY = -1;

    explicit cClothingNFSUser(cClothingManager& clothing) : mClothing(clothing) {}
    // A request waiting for its file: its key, its value (the clothing load id the piece finishes
    // under) and the name of the file asked for. False when the key is -1, already pending, or all 14
    // entries are taken.
    bool AddRequest(int32_t key, int32_t value, const char* fileName);
    // The network file system's delivery. A key of -1 or one no request holds is ignored (false); else
    // the bytes (peer data: the texture reader checks them) are copied into a texture-set completion for
    // the clothing manager, and the entry is emptied.
    bool OnFileDelivered(int32_t key, int32_t deliveredValue, const uint8_t* data, uint32_t size);
    int32_t GetPendingCount() const;

private:
    struct tRequest {
        int32_t mKey = NO_KEY;
        int32_t mValue = -1;
        char mFileName[256] = {};
    };
    cClothingManager& mClothing;
    tRequest mRequests[MAX_REQUESTS];
};
