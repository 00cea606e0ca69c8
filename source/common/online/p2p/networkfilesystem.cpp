// The least network file system: nothing to send, no transfer to take segments for.
#include "source/common/online/p2p/networkfilesystem.h"

#include "library/systemlib/common/debug.h"

bool cNetworkFileSystem::GetOutboundDataByLinkID(int32_t, int32_t, tNFSSegment*) { return false; }

void cNetworkFileSystem::CleanAndTrySend(int32_t) { ++mCleanedHandles; }

bool cNetworkFileSystem::ReceiveSegment(uint32_t headerWord, const uint8_t*, int32_t size) {
    dbLog("cNetworkFileSystem::ReceiveSegment no transfer open: segment %08x of %d bytes dropped\n", headerWord, size);
    return false;
}
