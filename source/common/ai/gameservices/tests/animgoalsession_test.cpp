// The animation goal records between the two machines of a co-op session: what the host's online AI
// sends reaches the client's replica of the host player through the game's receive path and the
// client's actor manager applies it; records for actors the sender does not own, for local actors, or
// of the wrong size are dropped; a replica's scripted revival or feeding end is heard on the client.
#include <gtest/gtest.h>

#include <vector>

#include "source/common/ai/aimanager.h"
#include "source/common/ai/avmanager/avevent.h"
#include "source/common/ai/avmanager/avmanager.h"
#include "source/common/ai/handlerservices.h"
#include "source/common/ai/onlineai/onlineai.h"
#include "source/common/animation/animstatecontroller.h"
#include "source/common/animation/animstateworkspace.h"
#include "source/common/assets/gameactors/actorcomponents.h"
#include "source/common/assets/gameactors/goals/scriptedgoal.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/core/actormanager.h"
#include "source/common/core/scene.h"
#include "source/common/core/tests/twoscenesession.h"
#include "source/common/flow/flow.h"
#include "source/common/online/testing/onlinetesthook.h"

namespace {

using gametest::cTwoSceneSession;

struct tCoop {
    tCoop() {
        // Each machine plays its own user's player; the other's is a replica.
        for (int32_t machine : {cTwoSceneSession::HOST, cTwoSceneSession::CLIENT}) {
            mSession.As(machine, [&] {
                cPlayerActor* other = Player(machine, cTwoSceneSession::UserOf(1 - machine));
                other->mRole = ROLE_PLAYER;
                other->MarkRemote();
                // A player of a third machine, which neither of these owns.
                Player(machine, 2)->mRole = ROLE_PLAYER;
                Player(machine, 2)->MarkRemote();
            });
        }
    }
    cPlayerActor* Player(int32_t machine, int32_t index) {
        return mSession.Scene(machine).GetActorManager()->GetPlayer(index);
    }
    cOnlineAI* Online(int32_t machine) { return mSession.Scene(machine).GetAIManager()->GetOnlineAI(); }
    // The host sends a record for the sender as its online AI would.
    bool HostSends(int32_t senderKind, int32_t senderIndex, const tAnimGoalRecord& record) {
        bool sent = false;
        mSession.As(cTwoSceneSession::HOST, [&] {
            uint8_t bytes[tAnimGoalRecord::WIRE_SIZE];
            record.Write(bytes);
            sent = Online(cTwoSceneSession::HOST)->SendAnimGoal(senderKind, senderIndex, bytes, sizeof(bytes));
        });
        return sent;
    }
    void ClientFrame() {
        mSession.As(cTwoSceneSession::CLIENT,
                    [&] { mSession.Scene(cTwoSceneSession::CLIENT).GetActorManager()->Update(0.0f); });
    }
    cTwoSceneSession mSession;
};

tAnimGoalRecord HostRecord(cPlayerActor& host) {
    tAnimGoalRecord record;
    host.BuildAnimGoalRecord(record);
    record.mGoalWord = 300;  // the host's player runs
    record.mStatusValue = 6.5f;
    record.mWord = 9;
    return record;
}

TEST(AnimGoalSession, TheHostPlayersRecordReachesItsReplicaOnTheClientAndIsApplied) {
    tCoop coop;
    ASSERT_NE(coop.Online(cTwoSceneSession::HOST), nullptr);
    cPlayerActor* host = coop.Player(cTwoSceneSession::HOST, 0);
    cPlayerActor* replica = coop.Player(cTwoSceneSession::CLIENT, 0);
    ASSERT_NE(host, replica);
    host->SetPosition(COORD3(4.0f, 1.5f, -2.0f));
    host->SetHeading(0.5f);
    replica->SetPosition(COORD3(0.0f, 0.0f, 0.0f));

    ASSERT_TRUE(coop.HostSends(cOnlineAI::ANIM_GOAL_SENDER_PLAYER, 0, HostRecord(*host)));
    EXPECT_EQ(coop.mSession.AnimGoalsSentBy(cTwoSceneSession::HOST), 1);
    EXPECT_EQ(coop.Online(cTwoSceneSession::HOST)->GetAnimGoalSendCount(), 1);
    EXPECT_EQ(coop.mSession.Pump(), 1);
    EXPECT_NE(replica->mAnimGoalSync.mFlags & tAnimGoalSync::FLAG_WAITING, 0u);

    coop.ClientFrame();
    EXPECT_EQ(replica->mAnimGoalSync.mFlags & tAnimGoalSync::FLAG_WAITING, 0u);
    EXPECT_NE(replica->mAnimGoalSync.mFlags & tAnimGoalSync::FLAG_APPLIED, 0u);
    EXPECT_EQ(replica->GetPosition(), COORD3(4.0f, 1.5f, -2.0f));
    EXPECT_NEAR(replica->GetHeading(), 0.5f, 1e-6f);
    EXPECT_EQ(replica->GetStatusInfo().mReplicated.mRemoteState, 300);
    EXPECT_EQ(replica->GetStatusInfo().mReplicated.mValue, 6.5f);
    EXPECT_EQ(replica->mAnimGoalSync.GetSequence(), 9);
    // The host's own player took nothing.
    EXPECT_EQ(host->mAnimGoalSync.mFlags & tAnimGoalSync::FLAG_APPLIED, 0u);
}

TEST(AnimGoalSession, TheHostPlayersOwnSendsFollowTheRulesAndItsStateReachesTheReplica) {
    tCoop coop;
    cP2PClient client;
    client.SetReady(true);
    SetActiveSessionClient(&client);
    cPlayerActor* host = coop.Player(cTwoSceneSession::HOST, 0);
    cPlayerActor* replica = coop.Player(cTwoSceneSession::CLIENT, 0);
    // The host's player runs: its main controller's current workspace plays state 300.
    cAnimStateWorkspace* workspace = host->GetAnimController(cGameActor::MAIN_ANIM_CONTROLLER)->GetCurrentWorkspace();
    ASSERT_NE(workspace, nullptr);
    workspace->mState = 300;
    workspace->mLayerCount = 1;
    const auto hostFrame = [&](float seconds) {
        bool sent = false;
        coop.mSession.As(cTwoSceneSession::HOST, [&] { sent = host->SendAnimGoalUpdate(seconds); });
        return sent;
    };
    EXPECT_TRUE(hostFrame(0.05f));   // the timer starts due: sent as it is, not kept
    EXPECT_TRUE(hostFrame(0.05f));   // a change from the record kept (none yet): sent and kept
    EXPECT_FALSE(hostFrame(0.05f));  // nothing changed and the timer is not due
    host->SetPosition(COORD3(0.0f, 0.0f, 1.5f));
    EXPECT_TRUE(hostFrame(0.05f));  // a move of a unit or more
    EXPECT_EQ(coop.mSession.AnimGoalsSentBy(cTwoSceneSession::HOST), 3);
    EXPECT_EQ(host->mAnimGoalSync.GetSequence(), 3);
    // A replica sends nothing, and neither machine sends while the session is not active.
    coop.mSession.As(cTwoSceneSession::CLIENT, [&] { EXPECT_FALSE(replica->SendAnimGoalUpdate(1.0f)); });
    client.SetReady(false);
    host->SetPosition(COORD3(0.0f, 0.0f, 5.0f));
    EXPECT_FALSE(hostFrame(0.05f));
    SetActiveSessionClient(nullptr);

    EXPECT_EQ(coop.mSession.Pump(), 3);
    coop.ClientFrame();
    EXPECT_EQ(replica->GetStatusInfo().mReplicated.mRemoteState, 300);
    EXPECT_EQ(replica->GetPosition().z, 1.5f);
    EXPECT_EQ(replica->mAnimGoalSync.GetSequence(), 2);  // the last record carried sequence 2
}

TEST(AnimGoalSession, ForeignLocalAndMalformedRecordsAreDropped) {
    struct tCase {
        const char* mName;
        int32_t mSenderKind;
        int32_t mSenderIndex;
        int32_t mResize;  // bytes added to the unit in flight
    };
    const tCase cases[] = {
        {"the client's own player", cOnlineAI::ANIM_GOAL_SENDER_PLAYER, 1, 0},
        {"a player the host does not own", cOnlineAI::ANIM_GOAL_SENDER_PLAYER, 2, 0},
        {"no such player", cOnlineAI::ANIM_GOAL_SENDER_PLAYER, 7, 0},
        {"an unknown sender kind", 5, 0, 0},
        {"a unit one byte short", cOnlineAI::ANIM_GOAL_SENDER_PLAYER, 0, -1},
        {"a unit one byte long", cOnlineAI::ANIM_GOAL_SENDER_PLAYER, 0, 1},
    };
    for (const tCase& c : cases) {
        tCoop coop;
        cPlayerActor* host = coop.Player(cTwoSceneSession::HOST, 0);
        host->SetPosition(COORD3(4.0f, 0.0f, 0.0f));
        ASSERT_TRUE(coop.HostSends(c.mSenderKind, c.mSenderIndex, HostRecord(*host))) << c.mName;
        std::vector<uint8_t>* unit = coop.mSession.FirstInFlight();
        ASSERT_NE(unit, nullptr);
        unit->resize(unit->size() + c.mResize);
        coop.mSession.Pump();
        coop.ClientFrame();
        for (int32_t index = 0; index < 3; ++index) {
            const cPlayerActor* player = coop.Player(cTwoSceneSession::CLIENT, index);
            EXPECT_EQ(player->mAnimGoalSync.mFlags & (tAnimGoalSync::FLAG_WAITING | tAnimGoalSync::FLAG_APPLIED), 0u)
                << c.mName << " player " << index;
        }
        EXPECT_EQ(coop.Player(cTwoSceneSession::CLIENT, 0)->GetPosition().x, 0.0f) << c.mName;
    }
}

// The online AI's frame sends the NPCs' records only in the gameplay and game-show flows, in slot
// order, and only for the NPCs with a network id that this machine drives and that are not disabled.
TEST(AnimGoalSession, TheOnlineAISendsTheRecordsOfTheNPCsThisMachineDrivesOnlyInPlay) {
    enum eNPC { SENDS, NO_NETWORK_ID, DRIVEN_ELSEWHERE, DISABLED };
    struct tCase {
        const char* mName;
        int32_t mFlow;
        eNPC mFirst;  // slot 3; slot 6 always sends
        int32_t mSent;
        int32_t mFirstSlot;  // of the first unit in flight
    };
    const tCase cases[] = {
        {"gameplay", cFlow::FLOW_GAMEPLAY, SENDS, 2, 3},
        {"game show", cFlow::FLOW_GAME_SHOW, SENDS, 2, 3},
        {"front end", cFlow::FLOW_FE, SENDS, 0, -1},
        {"on the way to the game", cFlow::FLOW_FE_TO_GAME, SENDS, 0, -1},
        {"no network id", cFlow::FLOW_GAMEPLAY, NO_NETWORK_ID, 1, 6},
        {"driven by the client", cFlow::FLOW_GAMEPLAY, DRIVEN_ELSEWHERE, 1, 6},
        {"disabled", cFlow::FLOW_GAMEPLAY, DISABLED, 1, 6},
    };
    cFlow* savedFlow = cFlow::Instance();
    for (const tCase& c : cases) {
        tCoop coop;
        cP2PClient client;
        client.SetReady(true);
        SetActiveSessionClient(&client);
        cFlow flow;
        cFlow::SetInstance(&flow);
        flow.SetFlow(c.mFlow);
        cActorManager* actors = coop.mSession.Scene(cTwoSceneSession::HOST).GetActorManager();
        for (int32_t slot = 0; slot < NUM_NPC_SLOTS; ++slot) actors->GetNPC(slot)->mDormant = true;
        for (int32_t slot : {3, 6}) {
            cNPCActor* npc = actors->GetNPC(slot);
            npc->mRole = ROLE_NPC;
            npc->mDormant = false;
            npc->SetInactive(false);
            // A record goes out only for an actor playing a state.
            cAnimStateWorkspace* workspace =
                npc->GetAnimController(cGameActor::MAIN_ANIM_CONTROLLER)->GetCurrentWorkspace();
            ASSERT_NE(workspace, nullptr);
            workspace->mState = 300;
            workspace->mLayerCount = 1;
            ASSERT_EQ(npc->GetNetworkId(), 0) << c.mName;  // the reset's word
            if (slot != 3) continue;
            if (c.mFirst == NO_NETWORK_ID) npc->SetNetworkId(cNPCActor::NO_NETWORK_ID);
            if (c.mFirst == DRIVEN_ELSEWHERE) npc->SetOwner(*coop.Player(cTwoSceneSession::HOST, 1));
            if (c.mFirst == DISABLED) npc->SetInactive(true);
        }
        coop.mSession.As(cTwoSceneSession::HOST, [&] { coop.Online(cTwoSceneSession::HOST)->Update(0.05f); });
        EXPECT_EQ(coop.mSession.AnimGoalsSentBy(cTwoSceneSession::HOST), c.mSent) << c.mName;
        const std::vector<uint8_t>* unit = coop.mSession.FirstInFlight();
        if (c.mFirstSlot < 0) {
            EXPECT_EQ(unit, nullptr) << c.mName;
        } else if (unit != nullptr && unit->size() > 1) {
            EXPECT_EQ((*unit)[0], cOnlineAI::ANIM_GOAL_SENDER_NPC) << c.mName;
            EXPECT_EQ((*unit)[1], c.mFirstSlot) << c.mName;
        } else {
            ADD_FAILURE() << c.mName << ": nothing in flight";
        }
        cFlow::SetInstance(savedFlow);
        SetActiveSessionClient(nullptr);
    }
}

// The AV events heard, as (id, first value, second value).
struct tAVHeard : cAVListener {
    void OnAVEvent(const tAVEvent* event) override {
        const auto* values = static_cast<const tAVValuesEvent*>(event);
        mHeard.push_back(
            {event->mId, values->mCount > 0 ? values->mValues[0] : -1, values->mCount > 1 ? values->mValues[1] : -1});
    }
    std::vector<std::vector<tAIWord>> mHeard;
};

TEST(AnimGoalSession, AReplicasRevivalOrFeedingEndIsHeardWithWhetherItWasTheRevived) {
    struct tCase {
        bool mReplica;
        int32_t mState;
        std::vector<std::vector<tAIWord>> mHeard;  // with the actor as the first value
    };
    const tCase cases[] = {
        {true, cScriptedGoal::STATE_REVIVAL, {{cScriptedGoal::AV_EVENT_SCRIPT_REVIVAL, 0, 1}}},
        {true, cScriptedGoal::STATE_FEEDING, {{cScriptedGoal::AV_EVENT_SCRIPT_REVIVAL, 0, 0}}},
        {false, cScriptedGoal::STATE_REVIVAL, {}},
        {true, 300, {}},
    };
    for (const tCase& c : cases) {
        tCoop coop;
        coop.mSession.As(cTwoSceneSession::CLIENT, [&] {
            cAVManager* av = coop.mSession.Scene(cTwoSceneSession::CLIENT).GetAIManager()->GetAVManager();
            ASSERT_NE(av, nullptr);
            tAVHeard heard;
            av->AddListener(&heard);
            cPlayerActor* actor =
                coop.Player(cTwoSceneSession::CLIENT,
                            cTwoSceneSession::UserOf(c.mReplica ? cTwoSceneSession::HOST : cTwoSceneSession::CLIENT));
            actor->GetAnimController(cGameActor::MAIN_ANIM_CONTROLLER)->mCurrentState = c.mState;
            actor->GetComponents()->GetScriptedGoal()->Exit();
            av->RemoveListener(&heard);
            std::vector<std::vector<tAIWord>> expected = c.mHeard;
            for (std::vector<tAIWord>& event : expected) event[1] = reinterpret_cast<tAIWord>(actor);
            EXPECT_EQ(heard.mHeard, expected) << c.mReplica << " " << c.mState;
        });
    }
}

}  // namespace
