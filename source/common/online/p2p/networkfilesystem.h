// The network file system of a peer-to-peer session: the files the host sends a joining peer, cut into
// segments that travel as reliable data. This least form has no file to send and takes no segment; the
// P2P buffer and the gameplay traffic already ask it what the full one answers.
#pragma once

#include <cstdint>

// One outbound segment: its header word (handle in bits 0-7, size in bits 9-19), the transfer's total
// size, a flag byte, the data (the file system's until acknowledged) and whether it is the file's last.
struct tNFSSegment {
    uint32_t mHeaderWord = 0;
    uint32_t mTotalSize = 0;
    uint8_t mFlag = 0;
    const uint8_t* mData = nullptr;
    bool mLast = false;
};

class cNetworkFileSystem {
public:
    virtual ~cNetworkFileSystem() = default;
    // Whether segments wait to be sent (the first row of its outbound table).
    virtual bool HasPendingOutboundData() const { return false; }
    // The next segment for the link, at most dataLimit bytes of data; false when none waits.
    virtual bool GetOutboundDataByLinkID(int32_t linkId, int32_t dataLimit, tNFSSegment* segment);
    // Every segment of the handle has been acknowledged: the handle is freed and the next file starts.
    virtual void CleanAndTrySend(int32_t handle);
    // A received segment: its header word and data. False: no transfer is open (logged).
    virtual bool ReceiveSegment(uint32_t headerWord, const uint8_t* data, int32_t size);

    int32_t GetCleanedHandles() const { return mCleanedHandles; }

private:
    int32_t mCleanedHandles = 0;
};
