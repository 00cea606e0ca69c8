// The radio on fixture calls: which level a call joins, when it rings, its time-outs, the put-away and
// the re-sort of the low level, the full level and the announcement of a taken call.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "source/common/ai/aimanager.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/ai/dialoguemanager/dialoguemanager.h"
#include "source/common/ai/missionmanager/missionmanager.h"
#include "source/common/ai/playerai/playerai.h"
#include "source/common/ai/tests/missionfixture.h"
#include "source/common/assets/level.h"
#include "source/common/assets/levelnames.h"
#include "source/common/core/tests/gametestworld.h"

namespace {

using missiontest::cFactoryScope;
using missiontest::LoadInto;
using tRadioCall = cMissionManager::tRadioCall;

constexpr const char* MISSIONS = R"(
cMissionDefinition Calling { DisplayName = 7
  cMissionPhoneCall Low { } cMissionPhoneCall Other { } cMissionPhoneCall High { HighPriority = "true" }
  cMissionPhoneCall SecondHigh { HighPriority = "true" } }
)";

class MissionRadio : public testing::Test {
protected:
    void SetUp() override {
        mWorld.Scene().GetAIManager()->GetLevel()->SetLevel(LEVEL_MAIN_MENU, 0, 0, 0, 0);
        LoadInto(mWorld.Scene(), MISSIONS);
        mMission = Missions().FindMission("Calling");
        ASSERT_NE(mMission, nullptr);
        mMission->mState = MISSION_STATE_ACTIVE;
        mMission->mActive = true;
        Missions().mRadioPauseTime = -100.0f;
        At(0.0f);
        Missions().NoteRadioActivity();
    }
    void TearDown() override {
        Missions().ClearMissions();
        mWorld.Scene().GetMissionObjectManager()->DeleteAll();
    }
    cMissionManager& Missions() { return *mWorld.Scene().GetAIManager()->GetMissionManager(); }
    cMissionAction* Call(const char* name) { return Missions().FindPhoneCall(name, "Calling"); }
    void At(float seconds) { mWorld.Scene().SetElapsedSeconds(seconds); }
    // The ringing step at that scene time, then the time-outs.
    void Step(float seconds) {
        At(seconds);
        Missions().UpdateRadioCalls();
        Missions().UpdateRadioTimeouts();
    }
    std::vector<int32_t> States(int32_t level) {
        std::vector<int32_t> states;
        for (int32_t i = 0; i < Missions().GetRadioCallCount(level); ++i)
            states.push_back(Missions().GetRadioCall(level, i).mState);
        return states;
    }

    cFactoryScope mFactory;
    gametest::cGameWorld mWorld;
    cMission* mMission = nullptr;
};

TEST_F(MissionRadio, ACallJoinsTheLevelOfItsPriorityOnce) {
    struct tCase {
        const char* mCall;
        int32_t mPriority;
        int32_t mLevel;
    } cases[] = {{"Low", 0, 1}, {"High", 1, 2}, {"Other", 2, 0}};
    for (const tCase& c : cases) {
        EXPECT_TRUE(Missions().QueueMissionCall(mMission, Call(c.mCall), c.mPriority)) << c.mCall;
        EXPECT_FALSE(Missions().QueueMissionCall(mMission, Call(c.mCall), c.mPriority)) << c.mCall << " twice";
        EXPECT_EQ(Missions().GetRadioCallCount(c.mLevel), 1) << c.mCall;
    }
    // The call's own priority: HighPriority goes to level 2.
    EXPECT_TRUE(Missions().QueueMissionCall(mMission, Call("SecondHigh")));
    EXPECT_EQ(Missions().GetRadioCallCount(2), 2);
}

TEST_F(MissionRadio, LowCallsRingAfterTenSecondsHighAfterFiveAndLevelZeroNever) {
    Missions().QueueMissionCall(mMission, Call("Other"), 2);
    Missions().QueueMissionCall(mMission, Call("Low"));
    Step(9.0f);
    EXPECT_EQ(Missions().GetActiveQueueLevel(), 0) << "a low call waits 10 s";
    Step(10.0f);
    EXPECT_EQ(Missions().GetActiveQueueLevel(), 1);
    EXPECT_TRUE(mMission->mFlags & cMission::FLAG_ANNOUNCED) << "a ringing low call announces its mission";
    EXPECT_EQ(States(0), std::vector<int32_t>{cMissionManager::RADIO_STATE_WAITING}) << "level 0 never rings";

    Missions().ClearRadioQueues();
    At(20.0f);
    Missions().NoteRadioActivity();
    Missions().QueueMissionCall(mMission, Call("High"));
    Step(25.0f);
    EXPECT_EQ(Missions().GetActiveQueueLevel(), 0) << "5 s are not above 5";
    Step(25.5f);
    EXPECT_EQ(Missions().GetActiveQueueLevel(), 2);
}

TEST_F(MissionRadio, InsideTheSafeHouseOnlyThePartnersCallRings) {
    mWorld.Scene().GetAIManager()->GetLevel()->SetLevel(LEVEL_SAFEHOUSE, 0, 0, 0, 0);
    Missions().QueueMissionCall(mMission, Call("High"));
    Step(60.0f);
    EXPECT_EQ(Missions().GetActiveQueueLevel(), 0);
    Missions().QueuePartnerCall();
    EXPECT_EQ(Missions().GetActiveQueueLevel(), 3) << "a free radio rings the partner at once";
}

TEST_F(MissionRadio, RingingCallsAreHungUpByTheirLevel) {
    // The hang-up is the put-away: the radio's activity time moves to it.
    struct tCase {
        const char* mCall;
        bool mPartner;
        float mRings;
        float mTimeout;
    } cases[] = {{"Low", false, 10.5f, 6.0f}, {"High", false, 5.5f, 20.0f}, {"", true, 0.0f, 30.0f}};
    for (const tCase& c : cases) {
        Missions().ClearRadioQueues();
        At(0.0f);
        Missions().NoteRadioActivity();
        if (c.mPartner)
            Missions().QueuePartnerCall();
        else
            Missions().QueueMissionCall(mMission, Call(c.mCall));
        Step(c.mRings);
        ASSERT_NE(Missions().GetActiveQueueLevel(), 0) << c.mCall;
        const float rang = Missions().GetLastChangeTime();
        Step(rang + c.mTimeout);
        EXPECT_EQ(Missions().GetLastChangeTime(), rang) << c.mCall << " rings " << c.mTimeout << " s";
        Step(rang + c.mTimeout + 0.1f);
        EXPECT_EQ(Missions().GetLastChangeTime(), rang + c.mTimeout + 0.1f) << c.mCall << " hung up";
    }
    EXPECT_EQ(Missions().GetRadioCallCount(3), 0) << "the partner's call is gone";
}

TEST_F(MissionRadio, PuttingTheRadioAwayMovesTheRingingCallBehindAsMissed) {
    Missions().QueueMissionCall(mMission, Call("Low"));
    Missions().QueueMissionCall(mMission, Call("Other"));
    Step(10.0f);
    ASSERT_EQ(States(1), (std::vector<int32_t>{3, 1}));
    Missions().OnRadioUsed(false, mWorld.Scene().GetPlayer(0));
    EXPECT_EQ(States(1), (std::vector<int32_t>{1, 4}));
    EXPECT_EQ(Missions().GetRadioCall(1, 1).mCall, Call("Low"));
    EXPECT_TRUE(Missions().HasMissedCall());
    EXPECT_EQ(Missions().GetLastChangeTime(), 10.0f);
}

TEST_F(MissionRadio, TheLowLevelSortsByStateKeepingOrderWithinOne) {
    const char* names[] = {"Low", "Other", "High", "SecondHigh"};
    const int32_t states[] = {4, 2, 1, 3};
    for (int32_t i = 0; i < 4; ++i) {
        tRadioCall entry;
        entry.mMission = mMission;
        entry.mCall = Call(names[i]);
        entry.mState = states[i];
        ASSERT_TRUE(Missions().PushRadioCall(1, entry));
    }
    // A queued call re-sorts the level: 3, 1, 2, 4, 0.
    Missions().QueueMissionCall(mMission, nullptr, 0);
    EXPECT_EQ(States(1), (std::vector<int32_t>{3, 1, 1, 2, 4}));
    EXPECT_EQ(Missions().GetRadioCall(1, 1).mCall, Call("High")) << "the older waiting call first";
}

TEST_F(MissionRadio, AFullLevelRefusesTheCallWithALogLine) {
    for (int32_t i = 0; i < cMissionManager::RADIO_QUEUE_ENTRIES; ++i) {
        tRadioCall entry;
        entry.mState = 1;
        entry.mMission = reinterpret_cast<cMission*>(static_cast<intptr_t>(0x1000 + i * 16));
        ASSERT_TRUE(Missions().PushRadioCall(2, entry)) << i;
    }
    testing::internal::CaptureStdout();
    EXPECT_FALSE(Missions().QueueMissionCall(mMission, Call("High")));
    EXPECT_NE(testing::internal::GetCapturedStdout().find("Level 2 is full"), std::string::npos);
    EXPECT_EQ(Missions().GetRadioCallCount(2), cMissionManager::RADIO_QUEUE_ENTRIES);
    Missions().ClearRadioQueues();
}

TEST_F(MissionRadio, AnAnsweredCallIsAnnouncedWhenItFinishes) {
    Missions().QueueMissionCall(mMission, Call("High"));
    Step(6.0f);
    Missions().AnswerCall(Missions().GetCurrentRadioCall());
    EXPECT_EQ(Missions().GetPlayingRadioLevel(), 2);
    EXPECT_EQ(States(2), std::vector<int32_t>{cMissionManager::RADIO_STATE_TAKEN});
    Missions().OnCallFinished(false, mWorld.Scene().GetPlayer(0));
    EXPECT_EQ(Missions().GetRadioCallCount(2), 0);
    EXPECT_TRUE(Call("High")->mDone);
    EXPECT_TRUE(mMission->mFlags & cMission::FLAG_ANNOUNCED);
    EXPECT_EQ(Missions().GetPlayingRadioLevel(), 0);
}

TEST_F(MissionRadio, ACallEventFromAPeerIsCheckedBeforeItPlays) {
    Missions().QueueMissionCall(mMission, Call("High"));
    struct tCase {
        int32_t mKind;
        int32_t mPlayer;
        const char* mCall;
        bool mPlayed;
    } cases[] = {{0, 0, "High", false}, {4, 0, "High", false}, {1, 4, "High", false}, {1, -1, "High", false},
                 {1, 0, "NoSuchCall", false}, {1, 0, "High", true}};
    for (const tCase& c : cases) {
        cWalkieTalkieBroadcastEvent event;
        event.SetCall(c.mPlayer, "Calling", c.mCall);
        event.mAction = c.mKind;
        event.mUserPlayer = c.mPlayer;
        tBroadcastMessage envelope;
        envelope.Init(cWalkieTalkieBroadcastEvent::TYPE, BROADCAST_NORMAL, 1, 0.0f, 0.0f, 0.0f, true);
        testing::internal::CaptureStdout();
        mWorld.Broadcasts().Dispatch(envelope, &event);
        const std::string log = testing::internal::GetCapturedStdout();
        EXPECT_EQ(log.find("[RADIO] Call High played for player 0") != std::string::npos, c.mPlayed)
            << c.mKind << " " << c.mPlayer << " " << c.mCall << "\n" << log;
        EXPECT_EQ(log.find("dropped") != std::string::npos, !c.mPlayed) << log;
    }
    EXPECT_EQ(States(2), std::vector<int32_t>{cMissionManager::RADIO_STATE_TAKEN}) << "answered";
    EXPECT_EQ(Missions().GetPlayingRadioLevel(), 2);
}

// The end of a call, from any machine, ends the player's walkie-talkie call: a forced call is over.
TEST_F(MissionRadio, AnEndedCallEndsThePlayersWalkieTalkieCall) {
    auto* players = static_cast<cPlayerAI*>(mWorld.Scene().GetAIManager()->GetMember(AI_MEMBER_PLAYER_AI));
    ASSERT_NE(players, nullptr);
    players->mForcedCall = true;
    cWalkieTalkieBroadcastEvent event;
    event.mAction = 2;
    event.mUserPlayer = 0;
    tBroadcastMessage envelope;
    envelope.Init(cWalkieTalkieBroadcastEvent::TYPE, BROADCAST_NORMAL, 1, 0.0f, 0.0f, 0.0f, true);
    mWorld.Broadcasts().Dispatch(envelope, &event);
    EXPECT_FALSE(players->mForcedCall);
}

}  // namespace
