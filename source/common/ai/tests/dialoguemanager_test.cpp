// The dialogue manager on fixture nodes: line times by text length, lines in order with their
// subtitles, the skip, the too-far rule, the closing effects, the ended call, the waiting line's reset,
// the full rings and the ambient comments.
#include "source/common/ai/dialoguemanager/dialoguemanager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "library/frontendlib/common/festringtable.h"
#include "library/frontendlib/testing/festringtesting.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/avmanager/avevent.h"
#include "source/common/ai/avmanager/avmanager.h"
#include "source/common/ai/missionmanager/missionconditions.h"
#include "source/common/ai/npcpartymanager/npcpartymanager.h"
#include "source/common/ai/timemanager/timemanager.h"
#include "source/common/assets/assetfactoryobjects/item/actoritems.h"
#include "source/common/assets/gameactors/actorstatusinfo/npcstatusinfo.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/assets/level.h"
#include "source/common/assets/levelnames.h"
#include "source/common/core/actormanager.h"
#include "source/common/ai/missionmanager/missionmanager.h"
#include "source/common/ai/tests/missionfixture.h"
#include "source/common/core/tests/gametestworld.h"
#include "source/common/core/tests/twoscenesession.h"

namespace {

// Texts of 27, 10 and 100 characters.
const std::string TEXT_27(27, 'a');
const std::string TEXT_10(10, 'b');
const std::string TEXT_100(100, 'c');
// The table takes its pointers from the strings above, which must therefore be defined first:
// within one source file, globals are initialised in order of definition.
const tFEStringEntry TEXTS[] = {{101, TEXT_27.c_str()}, {102, TEXT_10.c_str()}, {103, TEXT_100.c_str()}};

using missiontest::cSurvivor;

// What the audio-visual side was told: the event ids in order, and each subtitle's text.
class cAVRecorder : public cAVListener {
public:
    // Every event leaves its id, but a subtitle that only clears the screen adds no text, so
    // mTexts lists just the lines shown.
    void OnAVEvent(const tAVEvent* event) override {
        mIds.push_back(event->mId);
        if (event->mId != tAVSubtitleEvent::ID) return;
        const auto* subtitle = static_cast<const tAVSubtitleEvent*>(event);
        // The comma puts both pushes under the one condition, which keeps mTexts and mSpeakers the
        // same length.
        if (!subtitle->mClear) mTexts.push_back(subtitle->mData), mSpeakers.push_back(subtitle->mSpeaker);
    }
    int32_t Count(int32_t id) const {
        int32_t n = 0;
        for (int32_t each : mIds) n += each == id ? 1 : 0;
        return n;
    }
    std::vector<int32_t> mIds;
    std::vector<int32_t> mTexts;
    std::vector<int32_t> mSpeakers;
};

// A player at the origin, a speaker two units away and a node with two lines, 101 and 102. The
// tests change the node or the distance before they queue it.
class DialogueManager : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(festringtesting::SetTable(TEXTS, 3));
        mWorld.Scene().GetAIManager()->GetLevel()->SetLevel(LEVEL_MAIN_MENU, 0, 0, 0, 0);
        AV().AddListener(&mRecorder);
        tSpawnNPCRequest request;
        request.mCharacter = &mCharacter;
        request.mRequestedSlot = 0;
        mNPC = mWorld.Scene().GetActorManager()->SpawnNPC(request);
        // The asserts end SetUp here, before a null actor would be used below.
        ASSERT_NE(mNPC, nullptr);
        mPlayer = mWorld.Scene().GetPlayer(0);
        ASSERT_NE(mPlayer, nullptr);
        mPlayer->SetPosition(COORD3(0.0f, 0.0f, 0.0f));
        mNPC->SetPosition(COORD3(2.0f, 0.0f, 0.0f));
        mNode.mDialogue[0] = 101;
        mNode.mDialogue[1] = 102;
    }
    void TearDown() override {
        // The recorder is declared after the world and so is destroyed before it; without this the
        // world's audio-visual manager would keep a pointer to a dead listener. The string table
        // is set back as well because it outlives the fixture.
        AV().RemoveListener(&mRecorder);
        festringtesting::SetTable(nullptr, 0);
    }
    cAVManager& AV() { return *mWorld.Scene().GetAIManager()->GetAVManager(); }
    cDialogueManager& Dialogue() { return *mWorld.Scene().GetAIManager()->GetDialogueManager(); }
    // Frames of a tenth of a second.
    void Run(int32_t frames) {
        // Only the dialogue manager is updated, not the world, so actors stay where a test put
        // them.
        for (int32_t i = 0; i < frames; ++i) Dialogue().Update(0.1f);
    }

    gametest::cGameWorld mWorld;
    cSurvivor mCharacter{"talker"};
    cNPCActor* mNPC = nullptr;
    cGameActor* mPlayer = nullptr;
    cMissionDialogue mNode;
    cAVRecorder mRecorder;
};

TEST(DialogueLineTiming, LinesShowForTheirTextsLength) {
    struct tCase {
        int32_t mLength;
        // The cases fit length / 13.5, held between 1.65 and 5.5 seconds: 27 gives 2.0 and 30
        // gives 2.2222, while 10 would give 0.74 and is raised, and 100 would give 7.4 and is cut.
        float mLine;
        // The cases fit length / 12 rounded to a whole second, at least 1: 27 gives 2.25 and so 2,
        // 30 gives 2.5 and so 3, 100 gives 8.33 and so 8. There is no cut at 5.5 here.
        int32_t mSubtitle;
    } cases[] = {{27, 2.0f, 2}, {10, 1.65f, 1}, {100, 5.5f, 8}, {0, 1.65f, 1}, {12, 1.65f, 1}, {30, 2.2222f, 3}};
    for (const tCase& c : cases) {
        EXPECT_NEAR(cDialogueManager::LineSeconds(c.mLength), c.mLine, 1e-3f) << c.mLength;
        EXPECT_EQ(cDialogueManager::SubtitleSeconds(c.mLength), c.mSubtitle) << c.mLength;
    }
}

TEST_F(DialogueManager, AConversationPlaysItsLinesInOrderAndEnds) {
    ASSERT_TRUE(Dialogue().QueueDialogueNode(mPlayer, &mNode, mNPC));
    // The conversation counts as active and its begin event is out as soon as it is queued, before
    // the first Update; the first subtitle needs that Update.
    EXPECT_EQ(Dialogue().GetActiveCount(0), 1);
    EXPECT_EQ(mRecorder.Count(cDialogueManager::AV_CONVERSATION_BEGUN), 1);
    Run(1);
    EXPECT_EQ(mRecorder.mTexts, std::vector<int32_t>{101});
    // The frame that starts a line takes nothing off it, so the full 2 seconds are still left.
    EXPECT_NEAR(Dialogue().GetLineTime(), 2.0f, 1e-4f);
    // 2 s later the 10-character line follows and shows 1.65 s.
    Run(20);
    EXPECT_EQ(mRecorder.mTexts, (std::vector<int32_t>{101, 102}));
    EXPECT_NEAR(Dialogue().GetLineTime(), 1.65f, 1e-4f);
    EXPECT_TRUE(Dialogue().IsDialoguePending());
    // 17 frames make 1.7 seconds, just over the 1.65 of the last line, so the conversation ends
    // within them.
    Run(17);
    EXPECT_FALSE(Dialogue().IsDialoguePending());
    EXPECT_EQ(mRecorder.Count(cDialogueManager::AV_CONVERSATION_ENDED), 1);
    EXPECT_EQ(Dialogue().GetActiveCount(0), 0) << "the ended conversation leaves the player's list";
}

TEST_F(DialogueManager, SkipWorksOnlyAfterTheLinesFirstSecond) {
    mNode.mDialogue[0] = 103;  // 5.5 s
    Dialogue().QueueDialogueNode(mPlayer, &mNode, mNPC);
    Run(1);
    // The press is set once and not repeated. It has no effect during the first second but still
    // stands afterwards, and then it skips.
    Dialogue().mSkipPressed = true;
    Run(5);
    EXPECT_EQ(mRecorder.mTexts, std::vector<int32_t>{103}) << "a press in the first second does nothing";
    EXPECT_EQ(mRecorder.Count(cDialogueManager::AV_SKIP_PROMPT), 0);
    Run(6);
    EXPECT_EQ(mRecorder.Count(cDialogueManager::AV_SKIP_PROMPT), 1) << "the prompt once, after 1 s";
    EXPECT_EQ(mRecorder.mTexts, (std::vector<int32_t>{103, 102})) << "the press after 1 s skips";
}

TEST_F(DialogueManager, RequestsAreRefusedWhenQueuedAlreadyOrTheRingIsFull) {
    EXPECT_TRUE(Dialogue().QueueDialogueNode(mPlayer, &mNode, mNPC));
    // The same node is still queued, which is what gets it refused; there is plenty of room at
    // this point.
    EXPECT_FALSE(Dialogue().QueueDialogueNode(mPlayer, &mNode, mNPC)) << "a second request is ignored";
    cMissionDialogue others[cDialogueManager::MAX_QUEUED_LINES];
    // Starts at 1 because mNode already holds one place. others[0] is kept back as the new node
    // that no longer fits.
    for (int32_t i = 1; i < cDialogueManager::MAX_QUEUED_LINES; ++i)
        EXPECT_TRUE(Dialogue().QueueDialogueNode(mPlayer, &others[i], mNPC)) << i;
    // Refusals on a full ring are logged to standard output, so it is captured to check that each
    // ring names itself.
    testing::internal::CaptureStdout();
    EXPECT_FALSE(Dialogue().QueueDialogueNode(mPlayer, &others[0], mNPC));
    for (int32_t i = 0; i < cDialogueManager::MAX_SUBTITLE_LINES; ++i)
        EXPECT_TRUE(Dialogue().QueueSubtitleLine(nullptr, i + 1)) << i;
    EXPECT_FALSE(Dialogue().QueueSubtitleLine(nullptr, 99));
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("The conversation ring is full"), std::string::npos) << log;
    EXPECT_NE(log.find("The subtitle ring is full"), std::string::npos) << log;
    // The refused requests must not have pushed out or overwritten a queued one.
    EXPECT_EQ(Dialogue().GetNumQueuedLines(), cDialogueManager::MAX_QUEUED_LINES);
    EXPECT_EQ(Dialogue().GetNumSubtitleLines(), cDialogueManager::MAX_SUBTITLE_LINES);
}

TEST_F(DialogueManager, AFarSpeakerInANetworkGameShowsNoSubtitle) {
    struct tCase {
        bool mNetwork;
        float mDistance;
        bool mShown;
    } cases[] = {{true, 40.0f, false}, {true, 20.0f, true}, {false, 40.0f, true}};
    for (const tCase& c : cases) {
        // A node that is still queued would be refused, so the previous case is dropped first, and
        // the node is set back to its first line.
        Dialogue().DropQueuedConversations();
        mRecorder.mTexts.clear();
        mNode.mLine = 0;
        Dialogue().mForceNetworkGame = c.mNetwork;
        // Height does not count: only the ground plane.
        mNPC->SetPosition(COORD3(c.mDistance, 50.0f, 0.0f));
        Dialogue().QueueDialogueNode(mPlayer, &mNode, mNPC);
        Run(1);
        EXPECT_EQ(mRecorder.mTexts.size(), c.mShown ? 1u : 0u) << c.mDistance;
        // A line that is not shown also gets no line time.
        EXPECT_EQ(Dialogue().GetLineTime() > 0.0f, c.mShown) << c.mDistance;
    }
}

TEST_F(DialogueManager, AJoiningNodeAsksThePartyOnItsClose) {
    // A zero text ends the node after its first line, so the 22 frames, 2.2 seconds, cover its 2
    // seconds and the close.
    mNode.mDialogue[1] = 0;
    mNode.mJoinVardoAfter = true;
    Dialogue().QueueDialogueNode(mPlayer, &mNode, mNPC);
    Run(22);
    ASSERT_FALSE(Dialogue().IsDialoguePending());
    EXPECT_TRUE(mWorld.Scene().GetAIManager()->GetNPCPartyManager()->IsMember(mNPC)) << "joined on its request";
    EXPECT_EQ(mRecorder.Count(126), 1) << "the party refresh";
}

TEST_F(DialogueManager, ACallEndedForAnotherPlayerShowsTheEndedText) {
    // The conversation in this test belongs to player 0, so ending one for player 1 is the case of
    // another player.
    Dialogue().EndConversation(1);
    EXPECT_EQ(Dialogue().GetFlags() & cDialogueManager::FLAG_CALL_ENDED, 0u) << "nothing queued: nothing ended";
    Dialogue().QueueDialogueNode(mPlayer, &mNode, mNPC);
    Run(1);
    // The first line has been shown already; clearing the records leaves the ended text alone to
    // compare.
    mRecorder.mTexts.clear();
    mRecorder.mSpeakers.clear();
    Dialogue().EndConversation(1);
    EXPECT_EQ(mRecorder.mTexts, std::vector<int32_t>{cDialogueManager::CALL_ENDED_TEXT});
    EXPECT_EQ(mRecorder.mSpeakers, std::vector<int32_t>{cDialogueManager::HERO_SPEAKER});
    EXPECT_NE(Dialogue().GetFlags() & cDialogueManager::FLAG_CALL_ENDED, 0u);
    EXPECT_FALSE(Dialogue().IsDialoguePending());
    // The conversation is gone, yet its closing text runs on the line timer by itself for 1.5
    // seconds.
    EXPECT_NEAR(Dialogue().GetLineTime(), 1.5f, 1e-4f);
    Run(16);
    EXPECT_LE(Dialogue().GetLineTime(), 0.0f) << "shown 1.5 s";
}

TEST_F(DialogueManager, ALineThatNeverStartsResetsAfterSixtyFrames) {
    Dialogue().StartCall(mPlayer, &mNode, 101);
    EXPECT_NE(Dialogue().GetFlags() & cDialogueManager::FLAG_WAITING, 0u);
    // The wait is counted in frames, not in seconds. The flag survives exactly WAIT_FRAMES updates
    // and falls on the next one.
    Run(cDialogueManager::WAIT_FRAMES);
    EXPECT_NE(Dialogue().GetFlags() & cDialogueManager::FLAG_WAITING, 0u);
    Run(1);
    EXPECT_EQ(Dialogue().GetFlags() & cDialogueManager::FLAG_WAITING, 0u);
}

TEST_F(DialogueManager, CommentsFollowTheirGroupAndWaitSeventyFiveStorySeconds) {
    tCommentSource source;
    source.mCanComment = true;
    // The groups' first lines are 10, 20 and 30, so the id that comes back tells which group was
    // chosen; 0 means no comment.
    for (int32_t g = 0; g < 3; ++g) source.mLines[g][0] = 10 * (g + 1);
    struct tCase {
        bool mTakenOver;
        int32_t mMode;
        float mMorale;
        int32_t mLine;
    } cases[] = {{false, 0, 1.0f, 10}, {false, 1, 1.0f, 20}, {true, 1, 0.0f, 30}, {true, 1, 0.5f, 0}, {true, 0, -1.0f, 0}};
    for (const tCase& c : cases) {
        source.mTakenOver = c.mTakenOver;
        source.mCommentMode = c.mMode;
        source.mMorale = c.mMorale;
        EXPECT_EQ(Dialogue().ChooseComment(source), c.mLine) << c.mTakenOver << c.mMode << c.mMorale;
    }
    source.mTakenOver = false;
    source.mCommentMode = 0;
    cTimeManager& clock = *mWorld.Scene().GetAIManager()->GetTimeManager();
    // Ten minutes on the clock put the first offer far more than 75 seconds past zero.
    clock.mMinutes = 10;
    EXPECT_TRUE(Dialogue().OfferComment(mNPC, source));
    clock.mSeconds = 74;
    EXPECT_FALSE(Dialogue().OfferComment(mNPC, source)) << "74 story seconds later";
    // One second after a refused offer this one is accepted, so a refusal does not restart the
    // wait: it runs from the last comment accepted.
    clock.mSeconds = 75;
    EXPECT_TRUE(Dialogue().OfferComment(mNPC, source));
}

// The host runs a conversation node; its record reaches the client, and both machines play the same
// two lines in the same order.
TEST(DialogueTwoMachines, OneConversationPlaysOnBothMachines) {
    // Declared before the session, so it is destroyed after it.
    missiontest::cFactoryScope factory;
    gametest::cTwoSceneSession session;
    ASSERT_TRUE(festringtesting::SetTable(TEXTS, 3));
    missiontest::LoadOnBothMachines(session, R"(
cMissionDefinition Talking { MissionType = 8 Duration = 36000 WaitUntilEnd = "true"
  cMissionDialogue Line { Dialogue0 = 101 Dialogue1 = 102 } }
)");
    // Each machine has its own copy of the node, found by name; a node of one must not be compared
    // with the dialogue manager of the other.
    const auto node = [&](int32_t machine) {
        return static_cast<cMissionDialogue*>(
            session.Scene(machine).GetAIManager()->GetMissionManager()->FindDialogueNode("Line"));
    };
    const auto dialogue = [&](int32_t machine) { return session.Scene(machine).GetAIManager()->GetDialogueManager(); };
    ASSERT_NE(node(0), nullptr);
    ASSERT_NE(node(1), nullptr);
    // Only the host executes the node, so what the client has queued below must have reached it
    // through the session.
    session.As(gametest::cTwoSceneSession::HOST, [&] {
        node(0)->TryExecute(&session.Scene(0), node(0)->mOwner, 0);
    });
    missiontest::RunBothMachines(session, 2);
    testing::internal::CaptureStdout();
    for (int32_t machine : {0, 1}) {
        ASSERT_EQ(dialogue(machine)->GetQueuedNode(), node(machine)) << machine;
        session.As(machine, [&] {
            // 40 frames are 4 seconds, enough for the two lines of 2.0 and 1.65 seconds and for
            // the end.
            for (int32_t frame = 0; frame < 40; ++frame) dialogue(machine)->Update(0.1f);
        });
    }
    const std::string log = testing::internal::GetCapturedStdout();
    festringtesting::SetTable(nullptr, 0);
    size_t at = 0;
    // Each machine: the first line, the second, the end.
    for (int32_t machine = 0; machine < 2; ++machine)
        for (const char* line : {"[DIALOGUE] Subtitle 101,", "[DIALOGUE] Subtitle 102,", "[DIALOGUE] Conversation Line ended"}) {
            // The position carries over between lines and machines, so the six messages must
            // appear in this order, the host's three before the client's. The search restarts at
            // the previous hit, which works because no two neighbouring messages are the same.
            at = log.find(line, at);
            ASSERT_NE(at, std::string::npos) << machine << " " << line << "\n" << log;
        }
    for (int32_t machine : {0, 1}) {
        // Missions and mission objects are cleared on each machine in its own context, while the
        // session still exists.
        session.As(machine, [&] {
            session.Scene(machine).GetAIManager()->GetMissionManager()->ClearMissions();
            session.Scene(machine).GetMissionObjectManager()->DeleteAll();
        });
    }
}

}  // namespace
