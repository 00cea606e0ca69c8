// The handlers of the prop events, between the two machines of an in-process session: an event sent
// on one machine has its effect on the other, and one naming what the receiver does not have does
// nothing anywhere.
#include <gtest/gtest.h>

#include <vector>

#include "source/common/ai/aimanager.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/hitinfo.h"
#include "source/common/ai/missionmanager/missionmanager.h"
#include "source/common/ai/tests/handlertestworld.h"
#include "source/common/core/tests/twoscenesession.h"

namespace {

using gametest::cTwoSceneSession;

// Listens last on a machine's AI manager and keeps what the prop events raised.
class cPropEventListener : public cAIInterface {
public:
    void Init() override {}
    void Update(float) override {}
    // The record arrives as a pointer held in an integer word, so it is cast back and copied by
    // value; the tests read the copy after the handler has returned. Both vectors grow together,
    // so index 0 in one belongs to index 0 in the other.
    void OnBulletHitProp(tAIWord shooter, tAIWord record) override {
        mShooters.push_back(shooter);
        mBulletHits.push_back(*reinterpret_cast<const tBulletHitRecord*>(record));
    }
    std::vector<tAIWord> mShooters;
    std::vector<tBulletHitRecord> mBulletHits;
};

class PropEventHandlers : public ::testing::Test {
protected:
    // Init runs inside As, so it works with that machine as the current one. The tail is looked up
    // after Init and before the listener is linked, because a later walk would return the listener
    // itself and TearDown would have no link to cut.
    void SetUp() override {
        for (int32_t machine : {cTwoSceneSession::HOST, cTwoSceneSession::CLIENT}) {
            cEnvironmentManager& environment = Environment(machine);
            mSession.As(machine, [&] { environment.Init(); });
            environment.SetLocalPlayerIndex(cTwoSceneSession::UserOf(machine));
            mTails[machine] = Tail(machine);
            ASSERT_NE(mTails[machine], nullptr);
            mTails[machine]->mNext = &mListeners[machine];
        }
        // A starting count is kept so that a test compares against it and ignores reports raised
        // earlier in the same process.
        mDesyncs = GetDesyncReportCount();
    }
    // The listeners are members declared after mSession and so are destroyed before it. Cutting
    // the links here keeps the AI managers' lists from pointing at dead objects while the session
    // is torn down.
    void TearDown() override {
        for (int32_t machine : {cTwoSceneSession::HOST, cTwoSceneSession::CLIENT}) {
            // TearDown also runs when an ASSERT stopped SetUp part way, and then a tail may still
            // be null.
            if (mTails[machine]) mTails[machine]->mNext = nullptr;
        }
    }
    // Walks to the last listener of the chain and returns null when the chain is empty, which
    // SetUp turns into a failure.
    cAIInterface* Tail(int32_t machine) {
        cAIInterface* listener = mSession.Scene(machine).GetAIManager()->GetListeners();
        while (listener && listener->mNext) listener = listener->mNext;
        return listener;
    }
    cEnvironmentManager& Environment(int32_t machine) {
        return *mSession.Scene(machine).GetAIManager()->GetEnvironmentManager();
    }
    // Every machine makes the prop under one id, as a creation event makes them do.
    void CreateEverywhere(const char* name, cDynamicProp* (&props)[2]) {
        // The environments are listed in host, client order, matching the indices by which the
        // tests read props.
        handlertest::CreatePropEverywhere(
            mSession, {&Environment(cTwoSceneSession::HOST), &Environment(cTwoSceneSession::CLIENT)}, name, props);
    }

    cTwoSceneSession mSession;
    cPropEventListener mListeners[2];
    cAIInterface* mTails[2] = {};
    int32_t mDesyncs = 0;
};

TEST_F(PropEventHandlers, ABulletHitOnAPropReachesThePeersAIWithTheIdsOfBothProps) {
    cDynamicProp* crate[2] = {};
    cDynamicProp* gun[2] = {};
    CreateEverywhere("Crate", crate);
    CreateEverywhere("Pistol", gun);

    cBulletHitDynamicPropBroadcastEvent hit;
    hit.mRoutingMode = BROADCAST_NORMAL;
    // The event holds the sender's own pointers. The checks below expect the peer's record to
    // carry the ids of the peer's own props.
    hit.mProp = crate[cTwoSceneSession::HOST];
    hit.mWeapon = gun[cTwoSceneSession::HOST];
    hit.mZoneId = 3;
    hit.mMaterial = 7;
    hit.mHitPosition = {1.0f, 2.0f, 3.0f};
    hit.mHitNormal = {0.0f, 0.0f, 1.0f};
    mSession.Send(cTwoSceneSession::HOST, hit);
    // One event crosses to the client. The host has its single hit from its own handling of the
    // normal route, so each listener must hold exactly one record.
    EXPECT_EQ(mSession.Pump(), 1);

    for (int32_t machine : {cTwoSceneSession::HOST, cTwoSceneSession::CLIENT}) {
        ASSERT_EQ(mListeners[machine].mBulletHits.size(), 1u) << machine;
        const tBulletHitRecord& record = mListeners[machine].mBulletHits[0];
        EXPECT_EQ(record.mHitPropId, crate[machine]->GetInstanceId()) << machine;
        EXPECT_EQ(record.mShooterPropId, gun[machine]->GetInstanceId()) << machine;
        EXPECT_EQ(record.mZoneId, 3);
        EXPECT_EQ(record.mMaterial, 7);
        EXPECT_FLOAT_EQ(record.mPosition.y, 2.0f);
        EXPECT_FLOAT_EQ(record.mNormal.z, 1.0f);
        EXPECT_EQ(mListeners[machine].mShooters[0], 0) << "no shooting actor";
    }
    // The loop compared each machine with its own props; this ties both together, since equal ids
    // are what let one machine's prop be found on the other.
    EXPECT_EQ(crate[cTwoSceneSession::HOST]->GetInstanceId(), crate[cTwoSceneSession::CLIENT]->GetInstanceId());
    EXPECT_EQ(GetDesyncReportCount(), mDesyncs);
}

TEST_F(PropEventHandlers, ABulletHitWithoutTheShootingPropNamesNone) {
    cDynamicProp* crate[2] = {};
    CreateEverywhere("Crate", crate);
    cBulletHitDynamicPropBroadcastEvent hit;
    hit.mRoutingMode = BROADCAST_NORMAL;
    hit.mProp = crate[cTwoSceneSession::HOST];
    // mWeapon was left unset, so the record must carry -1 for the shooting prop while the hit
    // itself still arrives.
    mSession.Send(cTwoSceneSession::HOST, hit);
    mSession.Pump();
    ASSERT_EQ(mListeners[cTwoSceneSession::CLIENT].mBulletHits.size(), 1u);
    EXPECT_EQ(mListeners[cTwoSceneSession::CLIENT].mBulletHits[0].mShooterPropId, -1);
}

TEST_F(PropEventHandlers, ABulletHitOnAPropTheReceiverLacksIsDroppedThere) {
    // The host's prop was never made on the client: its id names nothing there.
    tDynamicPropParams params;
    params.mName = "Crate";
    cDynamicProp* onlyHost = nullptr;
    mSession.As(cTwoSceneSession::HOST, [&] {
        params.mInstanceId = Environment(cTwoSceneSession::HOST).AllocateInstanceId(0, 5);
        onlyHost = Environment(cTwoSceneSession::HOST).CreateDynamicProp(params);
    });
    ASSERT_NE(onlyHost, nullptr);
    cBulletHitDynamicPropBroadcastEvent hit;
    // Net-only routing keeps the host from handling its own event, so the host's listener also
    // stays empty for the check at the end of the test.
    hit.mRoutingMode = BROADCAST_NET_ONLY;
    hit.mProp = onlyHost;
    mSession.Send(cTwoSceneSession::HOST, hit);
    // The count of 1 shows that the event did travel, so the empty list on the client means that
    // it was dropped on arrival and not lost on the way.
    EXPECT_EQ(mSession.Pump(), 1);
    EXPECT_TRUE(mListeners[cTwoSceneSession::CLIENT].mBulletHits.empty());

    // Nor does a hit on no prop at all do anything on either machine.
    cBulletHitDynamicPropBroadcastEvent none;
    none.mRoutingMode = BROADCAST_NORMAL;
    mSession.Send(cTwoSceneSession::CLIENT, none);
    mSession.Pump();
    for (int32_t machine : {cTwoSceneSession::HOST, cTwoSceneSession::CLIENT})
        EXPECT_TRUE(mListeners[machine].mBulletHits.empty()) << machine;
}

// Dereferences the manager without a check, so a test that could meet a null one has to assert on
// it first.
cMissionManager& Missions(cTwoSceneSession& session, int32_t machine) {
    return *session.Scene(machine).GetAIManager()->GetMissionManager();
}

TEST_F(PropEventHandlers, EveryMachineWatchesTheFirstFivePropsItIsToldOfAndKeepsThemInSync) {
    // Six props are made for five slots, so the last one shows what happens when the slots run
    // out.
    cDynamicProp* props[6][2] = {};
    for (auto& prop : props) CreateEverywhere("Crate", prop);
    for (int32_t machine : {cTwoSceneSession::HOST, cTwoSceneSession::CLIENT})
        ASSERT_NE(mSession.Scene(machine).GetAIManager()->GetMissionManager(), nullptr);
    // Each event is pumped before the next is sent, so both machines hear of the props in the same
    // order and slot n should hold prop n.
    for (auto& prop : props) {
        cDynamicPropBroadcastEvent watch(BROADCAST_TYPE_PROP_WE_CARE_ABOUT, prop[cTwoSceneSession::CLIENT]);
        watch.mRoutingMode = BROADCAST_NORMAL;
        mSession.Send(cTwoSceneSession::CLIENT, watch);
        mSession.Pump();
    }
    for (int32_t machine : {cTwoSceneSession::HOST, cTwoSceneSession::CLIENT}) {
        for (int32_t slot = 0; slot < cMissionManager::NUM_WATCHED_PROPS; ++slot) {
            // The pointer must be the machine's own prop, not the client's pointer that was put
            // into the event.
            EXPECT_EQ(Missions(mSession, machine).GetWatchedProp(slot), props[slot][machine]) << machine;
            EXPECT_NE(props[slot][machine]->mTransform->mFlag & tPropFlags::FLAG_KEPT_IN_SYNC, 0u) << machine;
        }
        // The sixth prop was announced like the others but found no slot, so its flag stays clear.
        // This also shows that creation alone does not set the flag.
        EXPECT_EQ(props[5][machine]->mTransform->mFlag & tPropFlags::FLAG_KEPT_IN_SYNC, 0u) << "all five taken";
    }
}

TEST_F(PropEventHandlers, AWatchOfAPropTheReceiverLacksTakesNoSlot) {
    cDynamicPropBroadcastEvent watch(BROADCAST_TYPE_PROP_WE_CARE_ABOUT, nullptr);
    watch.mRoutingMode = BROADCAST_NORMAL;
    mSession.Send(cTwoSceneSession::HOST, watch);
    mSession.Pump();
    // Slot 0 is the one that a first watch takes, as the test above shows, so a null there means
    // that nothing was stored on the sender or the peer.
    for (int32_t machine : {cTwoSceneSession::HOST, cTwoSceneSession::CLIENT})
        EXPECT_EQ(Missions(mSession, machine).GetWatchedProp(0), nullptr) << machine;
}

}  // namespace
