// Props on the two machines of a co-op session, each scene with the game's own services, joined by
// the loopback mesh: a prop the host spawns appears on the peer under the same instance id, the
// host's motion reaches the peer's prop through the environment manager's frames, and a prop the
// host kills goes on both; a broken or stray unit from a peer is dropped.
#include <gtest/gtest.h>

#include <memory>

#include "source/common/ai/aimanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/gameobjectfactory.h"
#include "source/common/ai/environmentmanager/propinstanceids.h"
#include "source/common/ai/environmentmanager/propspawnrequest.h"
#include "source/common/ai/environmentmanager/tests/testitems.h"
#include "source/common/ai/gameservices/tests/propsession.h"
#include "source/common/ai/onlineai/propnetstate.h"
#include "source/common/assets/assetfactoryobjects/item/simpleitems.h"
#include "source/common/assets/itemmanager.h"
#include "source/common/online/onlinesession.h"

namespace {

using gametest::cTwoSceneSession;

class PropNetworkTest : public gametest::cPropSessionTest {
protected:
    void SetUp() override {
        mCrate->mDurability = 10.0f;
        StartSession({mCrate.get()});
    }

    std::unique_ptr<cPortableItem> mCrate = testsupport::MakeItem<cPortableItem>("Crate");
};

TEST_F(PropNetworkTest, AHostsPropAppearsMovesAndGoesOnBothMachines) {
    int32_t id = -1;
    mSession->As(HOST, [&] {
        tPropSpawnRequest request;
        request.Set("Crate", COORD3(0.0f, 0.0f, 0.0f), tPropSpawnRequest::FLAG_NOT_LOCAL_COPY, 0);
        id = Environment(HOST).RequestSpawnProp(request, __FILE__, __LINE__);
    });
    ASSERT_NE(id, -1);
    mSession->Pump();
    cDynamicProp* host = Prop(HOST, id);
    cDynamicProp* peer = Prop(CLIENT, id);
    ASSERT_NE(host, nullptr);
    ASSERT_NE(peer, nullptr) << "the peer made the prop under the host's instance id";
    EXPECT_EQ(peer->GetInstanceId(), host->GetInstanceId());

    // A still prop sends nothing; once the host moves it, its next frame sends its motion, and the
    // peer's next frame takes it: 7.3 m off, the peer's prop is put where the host's is.
    const int32_t before = mSession->PropStatesSentBy(HOST);
    Frame(HOST);
    EXPECT_EQ(mSession->PropStatesSentBy(HOST), before);
    mSession->As(HOST, [&] { host->SetPosition(COORD3(2.0f, 0.0f, 7.0f)); });
    Frame(HOST);
    EXPECT_EQ(mSession->PropStatesSentBy(HOST), before + 1);
    Frame(CLIENT);
    EXPECT_FLOAT_EQ(peer->mTransform->mPosition.x, 2.0f);
    EXPECT_FLOAT_EQ(peer->mTransform->mPosition.z, 7.0f);
    EXPECT_EQ(mSession->PropStatesSentBy(CLIENT), 0) << "the peer owns nothing of the host's prop";

    // The host kills it: its removal goes out once its time is up and takes it off both machines.
    mSession->As(HOST, [&] {
        Environment(HOST).GetLifeHandler().ScheduleDeath(nullptr, *host, 0.0f, false,
                                                         mSession->Scene(HOST).GetElapsedSeconds());
    });
    for (int32_t frame = 0; frame < 3 && (Prop(HOST, id) != nullptr || Prop(CLIENT, id) != nullptr); ++frame) {
        Frame(HOST);
        Frame(CLIENT);
    }
    EXPECT_EQ(Prop(HOST, id), nullptr);
    EXPECT_EQ(Prop(CLIENT, id), nullptr);
}

}  // namespace

namespace {

using gametest::cTwoSceneSession;

// What arrives from a peer is checked before it touches a prop: a cut unit, or one for a prop this
// machine does not have, is dropped; without the game's receiver nothing takes units at all.
TEST_F(PropNetworkTest, APeersBrokenOrStrayUnitIsDropped) {
    const uint8_t cut[3] = {1, 2, 3};
    uint8_t stray[tPropNetHeader::WIRE_SIZE + cPropNetState::FULL_WIRE_SIZE] = {};
    tPropNetHeader header;
    header.mKind = 2;
    header.mInstanceId = MakePropInstanceId(0, 99);
    ASSERT_GT(header.Write(stray, sizeof(stray)), 0);
    mSession->As(CLIENT, [&] {
        EXPECT_FALSE(ReceivePropStateUnit(cut, sizeof(cut), cTwoSceneSession::UserOf(HOST)));
        EXPECT_FALSE(ReceivePropStateUnit(stray, sizeof(stray), cTwoSceneSession::UserOf(HOST)));
        EXPECT_FALSE(ReceivePropStateUnit(nullptr, 0, cTwoSceneSession::UserOf(HOST)));
    });
}

}  // namespace
