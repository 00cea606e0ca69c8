// Fuzz target of the gameplay traffic's receive dispatch: byte 0 claims the sender's player slot (a
// value above 3 is a stranger), the rest is a part of data units as a peer's datagram carries them. Each
// unit the walk rebuilds goes to a working traffic, whose consumers here record what reached them. A
// stranger's unit reaches no consumer; any other reaches its kind's consumer with the claimed slot and
// nothing else; nothing reads or writes outside the bytes.
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzzsupport.h"
#include "source/common/online/on_resources/dataunit.h"
#include "source/common/online/onlinesession.h"
#include "source/common/online/p2p/gameplaytraffic.h"
#include "source/common/online/p2p/linkmanager.h"
#include "source/common/online/p2p/networkfilesystem.h"

namespace {

using fuzzsupport::Check;

const tUnitAddress SENDER{0x7F000002u, 0};
int32_t gClaimed = cLinkManager::NO_SLOT;
int32_t gReached = 0;

bool Take(const uint8_t* unit, int32_t length, int32_t sender) {
    Check(unit != nullptr && length > 0);
    Check(gClaimed != cLinkManager::NO_SLOT && sender == gClaimed);
    ++gReached;
    return (length & 1) != 0;
}

struct tFixture {
    tFixture() {
        cP2PBuffer::tInit init;
        init.mHeap = 0;
        init.mZombieCapacity = 4;
        init.mEventCapacity = 4;
        init.mPlayerCapacity = 14;
        init.mPropCapacity = 4;
        init.mNFSCapacity = 4;
        init.mLinkManager = &mLinks;
        init.mNetworkFileSystem = &mFiles;
        init.mVoiceCapacity = 4;
        mBuffer = new cP2PBuffer(init);
        cP2PGameplayTraffic2::tInit traffic;
        traffic.mLinkManager = &mLinks;
        traffic.mP2PBuffer = mBuffer;
        traffic.mNetworkFileSystem = &mFiles;
        mTraffic = new cP2PGameplayTraffic2(0, 1, nullptr, "fuzz");
        mTraffic->Init(traffic);
        mTraffic->Start();
        SetPropStateReceiver(Take);
        SetAnimGoalReceiver(Take);
        SetZombieDeadReckonReceiver(Take);
    }
    cLinkManager mLinks;
    cNetworkFileSystem mFiles;
    cP2PBuffer* mBuffer = nullptr;
    cP2PGameplayTraffic2* mTraffic = nullptr;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static tFixture fixture;
    if (size < 1 || size > 4096) return 0;
    gClaimed = data[0] < 4 ? data[0] : cLinkManager::NO_SLOT;
    const int32_t droppedBefore = fixture.mTraffic->GetDroppedUnits();
    gReached = 0;
    int32_t units = 0, padding = 0;
    cDataUnitWalker walk(data + 1, static_cast<int32_t>(size - 1), SENDER);
    while (cDataUnit* unit = walk.Next()) {
        ++units;
        if (unit->GetType() == DATA_UNIT_PADDING) ++padding;
        Check(fixture.mTraffic->UnPackDataFromRecv(unit->GetTotalSize(), unit, gClaimed) ||
              unit->GetType() == DATA_UNIT_NFS || unit->GetType() == DATA_UNIT_VOICE);
    }
    // Every unit of a stranger but padding is dropped, and none reached a consumer.
    if (gClaimed == cLinkManager::NO_SLOT) {
        Check(gReached == 0);
        Check(fixture.mTraffic->GetDroppedUnits() - droppedBefore == units - padding);
    }
    return 0;
}
