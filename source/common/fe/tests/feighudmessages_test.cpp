// The message HUD on the null device, made by the screen factory from the sample layout and driven
// through the screen manager: the queue's messages in their panels, one at a time until the panel's
// animation ends them, the slates' count-down, the subtitle box and its speakers, the system text, and
// the events handed on to the queue.
#include "source/common/fe/screen/custom/ig/feighudmessages.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "library/frontendlib/common/femanager.h"
#include "library/frontendlib/common/widget/feanim.h"
#include "library/frontendlib/common/widget/fetext.h"
#include "library/frontendlib/testing/festringtesting.h"
#include "library/systemlib/common/hash.h"
#include "source/common/ai/missiontimerdisplay/missiontimerdisplay.h"
#include "source/common/audio/audiomanager.h"
#include "source/common/fe/fescreen.h"
#include "source/common/fe/fescreenmanager.h"
#include "source/common/fe/tests/samplelayouts.h"

namespace {

// Answers from the public fields and records what the HUD asks for in lists the tests compare.
// Survivors and actors are untyped pointers to the HUD, so the tests pass C strings and read them
// back here as names.
class cScriptedMessagesWorld : public cHudMessagesWorld {
public:
    cMissionTimerDisplay* GetQueue() override { return mQueue; }
    // Only noted, not connected to a hub: events reach the HUD through Line() and Values(), which
    // call it directly.
    void Listen(cAVListener* listener, bool on) override { mListens.emplace_back(listener, on); }
    bool IsLoadingActive() override { return mLoading; }
    bool IsExclusiveCinematicPlaying() override { return mCinematic; }
    float GetNow() override { return mNow; }
    // Index 0 is the fire bomb's count-down and index 1 the deadline's, as the slate tests use
    // them. The values stay put; a slate falls because mNow moves.
    int32_t GetCountdownSeconds(int32_t which) override { return mCountdowns[which]; }
    bool IsNetworkGameConnected() override { return mNetwork; }
    bool GetNetPlayerName(int32_t slot, char* out, size_t size) override {
        // A null peer is one that is not known. It returns before mAskedSlot is written, so that
        // field keeps the last slot that got a name.
        if (mPeer == nullptr) return false;
        mAskedSlot = slot;
        std::snprintf(out, size, "%s", mPeer);
        return true;
    }
    bool IsSurvivorConversation() override { return false; }
    // A survivor is its name here.
    bool GetSurvivorCard(const void* survivor, char* name, size_t size, int32_t* age) override {
        if (survivor == nullptr) return false;
        std::snprintf(name, size, "%s", static_cast<const char*>(survivor));
        *age = 31;
        return true;
    }
    void PlayActorCue(const void* actor, const char* name) override {
        // A null actor stands for the player, so a recorded entry reads like "player
        // VardoMovieReview".
        mActorCues.push_back(std::string(actor != nullptr ? static_cast<const char*>(actor) : "player") + " " + name);
    }
    void DispatchAVEvent(int32_t id, int32_t value) override { mDispatched.emplace_back(id, value); }

    cMissionTimerDisplay* mQueue = nullptr;
    std::vector<std::pair<cAVListener*, bool>> mListens;
    bool mLoading = false;
    bool mCinematic = false;
    float mNow = 100.0f;
    int32_t mCountdowns[2] = {0, 0};
    bool mNetwork = false;
    const char* mPeer = nullptr;
    int32_t mAskedSlot = -1;
    std::vector<std::string> mActorCues;
    std::vector<std::pair<int32_t, int32_t>> mDispatched;
};

// The queue's own questions: nothing in play but the cues it posts.
class cQuietQueueWorld : public cHudMessageWorld {
public:
    int32_t GetSecondsUntilStoryEnd() override { return 3600; }
    int32_t GetMinutesOfRemainingHour() override { return 0; }
    int32_t GetWholeSeconds() override { return 0; }
    int32_t GetCurrentLevel() override { return 0; }
    int32_t GetModule() override { return 0; }
    eMissionState GetMissionState(uint32_t) override { return MISSION_NONE; }
    bool GetSpecialMission(int32_t*, int32_t*) override { return false; }
    // Cues the queue posts through its world end here, so Posts() does not count them.
    void PostCue(const char*) override {}
    void RaiseReaction(int32_t, int32_t) override {}
    bool RequestTutorial(int32_t) override { return false; }
    bool IsNetworkGameConnected() override { return false; }
    bool GetPartnerName(char*, size_t) override { return false; }
    bool IsRemotePlayer(const void*) override { return false; }
    bool IsDialoguePending() override { return false; }
    bool GetSurvivorName(const void*, char*, size_t) override { return false; }
};

// Entries 3008 and 12603 are formats: an age of 31 gives "Age 31", and 1, 1 and 2 give "1:01:02".
// The tests name speakers and lines by these ids, such as 50100 for "Otto" and 700 for "Line one".
const tFEStringEntry STRINGS[] = {
    {44, "Go to the mall"}, {700, "Line one"},       {701, "Line two"},         {2915, "Movie review"},
    {3008, "Age %d"},       {3107, "Scoop!"},        {3133, "Deadline passed"}, {3134, "Case closed"},
    {3143, "Never!"},       {12603, "%d:%02d:%02d"}, {50052, "Boss"},           {50100, "Otto"},
    {65167, "Vardo"},
};

// The default icon of 8 leaves a banner's colour alone and marks a key item as not locked. Both
// texts are cut to TEXT_LENGTH with their terminator.
tHudMessage Message(int32_t kind, const char* text, const char* second = "", uint32_t icon = 8) {
    tHudMessage message;
    message.mShow = true;
    message.mDisplayKind = kind;
    message.mIcon = icon;
    std::snprintf(message.Text(), tHudMessage::TEXT_LENGTH, "%s", text);
    std::snprintf(message.SubText(), tHudMessage::TEXT_LENGTH, "%s", second);
    return message;
}

// A test puts messages in mQueue or hands events to mHud, lets Run() make the HUD take and show
// them, then reads the result back from the widgets, the audio manager's kept posts and the
// world's records. Messages need a frame to show; events act within the call unless an animation
// has to finish first.
class FEIGHudMessagesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(samplelayouts::Install({"hud_messages.txt"}));
        ASSERT_TRUE(festringtesting::SetTable(STRINGS, static_cast<int32_t>(sizeof(STRINGS) / sizeof(STRINGS[0]))));
        // The queue gets its world before Init(), and the HUD's world gets the queue before a HUD
        // is made.
        mQueue.SetWorld(&mQueueWorld);
        mQueue.Init();
        mWorld.mQueue = &mQueue;
        cFEIGHudMessages::SetDefaultWorld(&mWorld);
        // The audio manager is one shared instance, so posts left by an earlier test would add to
        // the counts of this one.
        cAudioManager::Instance().ClearNamedPosts();
        mManager = new cFEScreenManager(0);
        Open();
    }
    void TearDown() override {
        // The manager goes first, while the default world, the layouts and the strings are still
        // there for screens that are closing.
        delete mManager;
        cFEIGHudMessages::SetDefaultWorld(nullptr);
        samplelayouts::Remove();
        festringtesting::SetTable(nullptr, 0);
        // The slate is static state that outlives the fixture; clearing it keeps a leftover from
        // showing up in the next test.
        cFEManager::ShowColouredSlate(0, 0);
    }
    // Points mScreen and mHud at the new screen. An earlier one stays with the manager, so a test
    // that still needs it has to keep its own pointer.
    void Open() {
        mScreen = mManager->CreateScreen("hud_messages.txt");
        ASSERT_NE(mScreen, nullptr);
        // The id shows that the factory made the message HUD, which the static cast below relies
        // on.
        ASSERT_EQ(mScreen->GetScreenId(), cFEIGHudMessages::SCREEN_ID);
        mManager->AddScreen(mScreen, nullptr);
        mHud = static_cast<cFEIGHudMessages*>(mScreen->GetCustomScreen());
        ASSERT_NE(mHud, nullptr);
    }
    // Frames of a tenth of a second; the world's clock moves with them.
    void Run(int32_t frames) {
        for (int32_t n = 0; n < frames; ++n) {
            // The update comes before the clock moves, so the nth frame of a Run() sees the time n
            // - 1 tenths after its start. A message taken in the first frame of Run(4) is 0.3
            // seconds old in the last.
            mManager->Update(0.1f, false);
            mWorld.mNow += 0.1f;
        }
    }
    cFEWidget* Widget(const char* name) const { return mScreen->FindChild(HashName(name)); }
    std::string Text(const char* panel, const char* text) const {
        cFEWidget* widget = Widget(panel)->FindChildByNameAndType(HashName(text), FE_TYPE_TEXT);
        return widget != nullptr ? static_cast<cFEText*>(widget)->GetText() : "<none>";
    }
    bool Playing(const char* panel, const char* anim) const {
        cFEWidget* widget = Widget(panel)->FindChildByNameAndType(HashName(anim), FE_TYPE_ANIM);
        // A missing animation counts as not playing, so a false result alone does not show that it
        // exists.
        return widget != nullptr && static_cast<cFEAnim*>(widget)->IsPlaying();
    }
    static int32_t Posts(const char* name) {
        const cAudioManager& audio = cAudioManager::Instance();
        int32_t count = 0;
        // Counts only the posts the manager still keeps and skips its empty entries. Tests clear
        // them first when they need the count of one step.
        for (int32_t i = 0; i < cAudioManager::NUM_KEPT_POSTS; ++i)
            if (const cAudioManager::tNamedPost* post = audio.GetNamedPost(i);
                post != nullptr && std::string(post->mName) == name)
                ++count;
        return count;
    }
    // Slot 4 stands for a line that belongs to no player slot. A close passes 0 for both the
    // speaker and the text.
    void Line(int32_t speaker, int32_t text, int32_t slot, bool close = false) {
        const tAVSubtitleEvent line(speaker, nullptr, close, text, slot);
        mHud->OnAVEvent(&line);
    }
    // Sends a plain event with its first two values set; what they mean depends on the id.
    void Values(int32_t id, int32_t first, int32_t second = 0) {
        tAVEventData event(id);
        event.mValues[0] = first;
        event.mValues[1] = second;
        mHud->OnAVEvent(&event);
    }

    cQuietQueueWorld mQueueWorld;
    // Declared after mQueueWorld and so destroyed before it, which keeps the queue's world alive
    // as long as the queue.
    cMissionTimerDisplay mQueue{nullptr};
    cScriptedMessagesWorld mWorld;
    cFEScreenManager* mManager = nullptr;
    cFEScreen* mScreen = nullptr;
    cFEIGHudMessages* mHud = nullptr;
};

}  // namespace

TEST_F(FEIGHudMessagesTest, EnteringListensToTheHubAndLeavingEndsTheCurrentMessage) {
    // The record holds base class pointers, so the HUD is converted once here. This also keeps the
    // first HUD at hand after Open() replaces mHud.
    cAVListener* listener = mHud;
    EXPECT_EQ(mWorld.mListens, (std::vector<std::pair<cAVListener*, bool>>{{listener, true}}));
    EXPECT_EQ(Posts("FeIgHudMessagesStart"), 1);
    // Two messages, but one frame takes only the first; the second is what the next screen has to
    // find.
    mQueue.QueueMessage(Message(0, "first"));
    mQueue.QueueMessage(Message(0, "second"));
    Run(1);
    ASSERT_EQ(Text("w_single_line", "w_text"), "first");
    EXPECT_TRUE(mQueue.IsHeardThroughHud());
    // A second one for a while: the queue hears the hub through a HUD until the last goes.
    cFEScreen* first = mScreen;
    Open();
    // The second screen had no frame, so it took nothing from the queue.
    mManager->UnloadScreen(mScreen);
    EXPECT_TRUE(mQueue.IsHeardThroughHud());
    // Only mScreen goes back to the first screen. mHud still names the HUD that was just unloaded
    // and is not used again here.
    mScreen = first;
    mManager->UnloadScreen(mScreen);
    EXPECT_FALSE(mQueue.IsHeardThroughHud());
    EXPECT_EQ(mWorld.mListens.back(), std::make_pair(listener, false));
    // One stop for each of the two screens.
    EXPECT_EQ(Posts("FeIgHudMessagesStop"), 2);
    // The message that was showing is over: the next screen starts with the one after it.
    const tHudMessage next = mQueue.GetNextMessage();
    EXPECT_TRUE(next.mShow);
    EXPECT_STREQ(next.Text(), "second");
}

TEST_F(FEIGHudMessagesTest, EachKindShowsInItsPanelAndPostsItsCue) {
    struct tCase {
        const char* mWhat;
        tHudMessage mMessage;
        const char* mPanel;
        const char* mTextWidget;
        const char* mText;
        const char* mPlaying;  // the animation the message starts
        const char* mEnd;      // the event its panel ends it with
    };
    // The order matters: the banner of no colour expects "w_red" because the red one ran just
    // before it. For a key item, icon 2 means locked and plays "Lock" where the default plays
    // "Show". The points and key item panels end with events of their own.
    const tCase cases[] = {
        {"banner in red", Message(0, "Scoop!", "", 2), "w_single_line", "w_text", "Scoop!", "w_red", "MsgEnd"},
        // Colour 8 and above leaves the colour as it was.
        {"banner of no colour", Message(0, "Plain", "", 8), "w_single_line", "w_text", "Plain", "w_red", "MsgEnd"},
        {"banner in white", Message(0, "White", "", 0), "w_single_line", "w_text", "White", "w_white", "MsgEnd"},
        {"two lines", Message(1, "Top", "Bottom"), "w_double_line", "w_text2", "Bottom", "Show", "MsgEnd"},
        {"two lines that wait", Message(4, "Top", "Bottom"), "w_double_line", "w_text", "Top", "Show", "MsgEnd"},
        {"points bonus", Message(2, "Points", "+1,250"), "w_ppbonus_set0", "w_text2", "+1,250", "Show", "PP0End"},
        {"locked key item", Message(6, "A locked door", "", 2), "w_key_item", "w_obtained", "A locked door", "Lock",
         "key_item_done"},
        {"key item", Message(6, "A key"), "w_key_item", "w_obtained", "A key", "Show", "key_item_done"},
        {"fire-bomb message", Message(8, "Run!"), "w_firebomb_time", "w_text3", "Run!", "Message", "MsgEnd"},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mWhat);
        tHudMessage message = c.mMessage;
        message.mCue = "HudScoopCue";
        // Cleared for each case, so a count of 1 means this message posted its cue exactly once.
        cAudioManager::Instance().ClearNamedPosts();
        mQueue.QueueMessage(message);
        Run(1);
        EXPECT_EQ(Text(c.mPanel, c.mTextWidget), c.mText);
        EXPECT_TRUE(Playing(c.mPanel, c.mPlaying));
        EXPECT_EQ(Posts("HudScoopCue"), 1);
        // Kind 4 uses the same panel as kind 1; what sets it apart here is that it reports a
        // waiting key message until its end event.
        EXPECT_EQ(mHud->IsKeyMessageWaiting(), message.mDisplayKind == 4);
        switch (message.mDisplayKind) {
            case 0:
                // Only the message's colour plays; the others are back at rest.
                for (const char* colour : {"w_white", "w_blue", "w_red", "w_dark_blue"})
                    EXPECT_EQ(Playing("w_single_line", colour), std::strcmp(colour, c.mPlaying) == 0) << colour;
                break;
            case 6:
                EXPECT_EQ(Playing("w_key_item", "Lock"), message.mIcon == 2) << "the lock shows for a locked item";
                break;
            case 8:
                // The message form of this panel uses "w_text3" and hides "w_text", which the
                // count-down slate fills.
                EXPECT_FALSE(Widget("w_firebomb_time")
                                 ->FindChildByNameAndType(HashName("w_text"), FE_TYPE_TEXT)
                                 ->HasFlag(cFEWidget::VISIBLE));
                EXPECT_TRUE(Widget("w_text3")->HasFlag(cFEWidget::VISIBLE));
                break;
            default: break;
        }
        // Sent by hand in place of the animation's last key frame. Without it this message would
        // still be showing and the next case's would stay in the queue.
        mScreen->SendMessage(c.mEnd, 0);
        EXPECT_FALSE(mHud->IsKeyMessageWaiting());
    }
    // Kind 5 shows nothing and asks for its combo card; a kind past 9 shows nothing but its cue plays.
    tHudMessage card = Message(5, "");
    card.mValue = 7;
    mQueue.QueueMessage(card);
    Run(1);
    // Compares the whole record, so it also shows that none of the cases above sent an event. The
    // card's mValue travels as the event's value.
    EXPECT_EQ(mWorld.mDispatched, (std::vector<std::pair<int32_t, int32_t>>{{104, 7}}));
    mScreen->SendMessage("MsgEnd", 0);
    cAudioManager::Instance().ClearNamedPosts();
    tHudMessage unknown = Message(12, "Nothing");
    unknown.mCue = "HudGetPoints";
    mQueue.QueueMessage(unknown);
    Run(1);
    EXPECT_EQ(Posts("HudGetPoints"), 1);
}

TEST_F(FEIGHudMessagesTest, OneMessageShowsUntilItsPanelsAnimationEndsIt) {
    mQueue.QueueMessage(Message(0, "first"));
    mQueue.QueueMessage(Message(1, "second", "line"));
    // Two frames, so the HUD has a chance to take the second message after the first is up.
    Run(2);
    EXPECT_EQ(Text("w_single_line", "w_text"), "first");
    EXPECT_EQ(Text("w_double_line", "w_text"), "") << "the second waits while the first shows";
    // 40 frames are 4 seconds, enough for the banner to end and the next message to be taken.
    Run(40);  // the banner's three seconds: its last key frame sends "MsgEnd"
    EXPECT_EQ(Text("w_double_line", "w_text"), "second");
    // A message leaves the queue when it is shown, not when it ends, so nothing is left although
    // the second is still up.
    EXPECT_EQ(mQueue.GetMessages().Used(), 0);
}

TEST_F(FEIGHudMessagesTest, LoadingOrAnExclusiveCinematicHoldsTheMessagesButNotTheCountDown) {
    for (int32_t which = 0; which < 2; ++which) {
        SCOPED_TRACE(which == 0 ? "loading" : "cinematic");
        // Set again on each pass, so both slates start from 10 seconds.
        mWorld.mCountdowns[1] = 10;
        mQueue.QueueMessage(Message(9, "Story time"));
        Run(1);
        ASSERT_TRUE(mHud->IsDeadlineSlateRunning());
        EXPECT_EQ(Text("w_double_line", "w_text2"), "0:00:10");
        mWorld.mLoading = which == 0;
        mWorld.mCinematic = which == 1;
        // The last of the 25 frames sees the clock 2.5 seconds after the slate began. Only whole
        // seconds count, so 10 has become 8.
        Run(25);
        EXPECT_EQ(Text("w_double_line", "w_text2"), "0:00:08") << "the running slate still counts";
        // Ends the slate first, so that only loading or the cinematic can keep "Held" in the
        // queue.
        mScreen->SendMessage("MsgEnd", 0);
        mQueue.QueueMessage(Message(0, "Held"));
        Run(5);
        EXPECT_EQ(Text("w_single_line", "w_text"), "") << "no message is taken";
        mWorld.mLoading = mWorld.mCinematic = false;
        Run(1);
        EXPECT_EQ(Text("w_single_line", "w_text"), "Held");
        mScreen->SendMessage("MsgEnd", 0);
        // Empties the label by hand, so a "Held" left from this pass cannot fail the next pass's
        // check for an empty text.
        static_cast<cFEText*>(Widget("w_single_line")->FindChildByNameAndType(HashName("w_text"), FE_TYPE_TEXT))
            ->SetText("");
    }
}

TEST_F(FEIGHudMessagesTest, SlatesCountDownOnChangeOnlyAndNeverBelowZero) {
    // A deadline already reached shows the closed texts and does not count.
    mQueue.QueueMessage(Message(9, "Story time"));
    // Both count-downs are 0 by default, so this slate is already due when it is taken.
    Run(1);
    EXPECT_EQ(Text("w_double_line", "w_text"), "Deadline passed");
    EXPECT_EQ(Text("w_double_line", "w_text2"), "Case closed");
    EXPECT_FALSE(mHud->IsDeadlineSlateRunning());
    EXPECT_EQ(Posts("TimeSlateEnter"), 1);
    EXPECT_EQ(Posts("TimeSlateAppear"), 1);
    // Three seconds pass without a tick, which shows that a closed slate does not follow the
    // clock.
    Run(30);
    EXPECT_EQ(Posts("TimeSlateTick"), 0);
    EXPECT_EQ(Text("w_double_line", "w_text2"), "Case closed");
    mScreen->SendMessage("MsgEnd", 0);

    struct tCase {
        int32_t mKind;
        const char* mPanel;
        const char* mTimeWidget;
        int32_t mSeconds;
    };
    // 3662 seconds test all three fields, as 1:01:02. The fire bomb's 2 seconds test the other
    // panel and count-down.
    const tCase cases[] = {{9, "w_double_line", "w_text2", 3662}, {7, "w_firebomb_time", "w_text2", 2}};
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mKind);
        cAudioManager::Instance().ClearNamedPosts();
        mWorld.mCountdowns[c.mKind == 9 ? 1 : 0] = c.mSeconds;
        // The other count-down gets 999, so a slate that reads the wrong one would show 0:16:39.
        mWorld.mCountdowns[c.mKind == 9 ? 0 : 1] = 999;
        mQueue.QueueMessage(Message(c.mKind, "Time left"));
        Run(1);
        const int32_t s = c.mSeconds;
        char shown[32];
        std::snprintf(shown, sizeof(shown), "%d:%02d:%02d", s / 3600, s / 60 % 60, s % 60);
        EXPECT_EQ(Text(c.mPanel, c.mTimeWidget), shown);
        EXPECT_EQ(Text(c.mPanel, "w_text"), "Time left");
        Run(5);  // half a second: the whole seconds have not changed
        EXPECT_EQ(Posts("TimeSlateTick"), 0);
        // These frames reach 1.1 seconds after the start and cross one whole second: 3662 falls to
        // 3661, shown as 1:01:01, with one tick.
        Run(6);
        std::snprintf(shown, sizeof(shown), "%d:%02d:%02d", (s - 1) / 3600, (s - 1) / 60 % 60, (s - 1) % 60);
        EXPECT_EQ(Text(c.mPanel, c.mTimeWidget), shown);
        EXPECT_EQ(Posts("TimeSlateTick"), 1);
        // A jump far past either deadline, to test the floor at zero. However many seconds it
        // skips, the text changes once and so ticks once.
        mWorld.mNow += 100000.0f;
        Run(3);
        EXPECT_EQ(Text(c.mPanel, c.mTimeWidget), "0:00:00") << "never below zero";
        EXPECT_EQ(Posts("TimeSlateTick"), 2) << "one tick for the change, none while it stays";
        mScreen->SendMessage("MsgEnd", 0);
        // The panel's end event closes the slate and posts the exit cue once.
        EXPECT_EQ(Posts("TimeSlateExit"), 1);
        EXPECT_FALSE(mHud->IsDeadlineSlateRunning() || mHud->IsBombSlateRunning());
        Run(1);
    }
}

TEST_F(FEIGHudMessagesTest, ANewSpeakersLineWaitsForTheSpeakerChange) {
    Line(50100, 700, 4);
    EXPECT_EQ(Text("w_speaking_dialog", "w_dialog_text"), "") << "the box changes speaker first";
    EXPECT_TRUE(Playing("w_speaking_dialog", "SpeakerChange"));
    // 1.2 seconds, enough for the animation to reach that key frame. The new name and line are
    // written then, not when the event comes in.
    Run(12);  // its last key frame sends "change_speaker"
    EXPECT_EQ(Text("w_speaking_dialog", "w_dialog_text"), "Line one");
    EXPECT_EQ(Text("w_speaking_dialog", "w_speaker_text"), "Otto");
    const cFEWidget* speaker = Widget("w_speaker_text");
    EXPECT_EQ(speaker->mColour[0], 0.0f);
    EXPECT_EQ(speaker->mColour[1], 1.0f) << "another speaker is green";
    EXPECT_EQ(Posts("FESysTextOpen"), 1);
    // The queue keeps its own record of the open line, with the speaker in word 1 and the text in
    // word 2. The reset test relies on it to get the line back.
    const tHudSystemText& kept = mQueue.GetSystemText();
    EXPECT_EQ(kept.mWords[1], 50100);
    EXPECT_EQ(kept.mWords[2], 700);

    // The same speaker's next line is written at once.
    Line(50100, 701, 4);
    // No frame was run: with the speaker unchanged there is no animation to wait for.
    EXPECT_EQ(Text("w_speaking_dialog", "w_dialog_text"), "Line two");

    // A close empties the box; the line after it reopens the box at once, whoever speaks.
    Line(0, 0, 4, true);
    EXPECT_EQ(Text("w_speaking_dialog", "w_dialog_text"), "");
    EXPECT_EQ(Posts("FESysTextClose"), 1);
    EXPECT_FALSE(mHud->GetDialogue().mOpen);
    // A different speaker from the last one, yet the name is checked without a frame, because the
    // box was closed.
    Line(65167, 700, 4);
    EXPECT_EQ(Text("w_speaking_dialog", "w_speaker_text"), "Vardo");
    EXPECT_EQ(speaker->mColour[0], 1.0f);
    EXPECT_EQ(speaker->mColour[1], 1.0f);
    EXPECT_EQ(speaker->mColour[2], 0.0f) << "the player is yellow";
}

TEST_F(FEIGHudMessagesTest, ThePlayersNameCarriesThePeerOnlyInANetworkGame) {
    const std::string longPeer(100, 'p');
    struct tCase {
        bool mNetwork;
        int32_t mSpeaker;
        int32_t mSlot;
        const char* mPeer;
        std::string mShown;
    };
    // The last case shows the cut: "Vardo (" is 7 characters, 56 of the 100 letters follow, and
    // the terminator is the 64th. The closing bracket is lost.
    const tCase cases[] = {
        {false, 65167, 1, "Grace", "Vardo"},                                       // offline: the plain name
        {true, 65167, 1, "Grace", "Vardo (Grace)"},                                // the peer of the line's slot
        {true, 65167, 4, "Grace", "Vardo"},                                        // a line of no slot
        {true, 50100, 1, "Grace", "Otto"},                                         // only the player's own lines
        {true, 65167, 2, nullptr, "Vardo (NO-PEER)"},                              // a peer not known
        {true, 65167, 1, "%s%n%d", "Vardo (%s%n%d)"},                              // a name is never a format
        {true, 65167, 1, longPeer.c_str(), "Vardo (" + std::string(63 - 7, 'p')},  // cut at 64 characters
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mShown);
        mWorld.mNetwork = c.mNetwork;
        mWorld.mPeer = c.mPeer;
        // Closing the box first makes the next line open it at once, so no case has to run frames
        // for a change of speaker.
        Line(0, 0, 4, true);
        Line(c.mSpeaker, 700, c.mSlot);
        EXPECT_EQ(Text("w_speaking_dialog", "w_speaker_text"), c.mShown);
    }
    // The last case asked with slot 1, so the line's slot reaches the world unchanged.
    EXPECT_EQ(mWorld.mAskedSlot, 1);
}

TEST_F(FEIGHudMessagesTest, ASystemTextHoldsTheBoxUntilItCloses) {
    // Event 141 carries the speaker first and the text second, and fills the box within the call.
    Values(141, 50052, 3143);
    EXPECT_TRUE(mQueue.IsSystemTextShown());
    EXPECT_EQ(Text("w_speaking_dialog", "w_dialog_text"), "Never!");
    EXPECT_EQ(Text("w_speaking_dialog", "w_speaker_text"), "Boss");
    Line(50100, 701, 4);
    Line(0, 0, 4, true);
    EXPECT_EQ(Text("w_speaking_dialog", "w_dialog_text"), "Never!") << "lines and closes wait for it";
    // Event 142 ends the system text for the queue; the "DoneReading" message after it is what
    // this test uses to empty the box.
    Values(142, 0);
    EXPECT_FALSE(mQueue.IsSystemTextShown());
    mScreen->SendMessage("DoneReading", 0);
    EXPECT_EQ(Text("w_speaking_dialog", "w_dialog_text"), "");
    EXPECT_FALSE(mHud->GetDialogue().mOpen);
    // The line sent during the hold did not appear when the box was emptied, so it is sent again
    // here.
    Line(50100, 701, 4);
    Run(12);
    EXPECT_EQ(Text("w_speaking_dialog", "w_dialog_text"), "Line two");
}

TEST_F(FEIGHudMessagesTest, AResetShowsTheOpenLineAgainWithItsSkipButton) {
    Line(50100, 700, 4);
    // Lets the speaker change finish, so that "Line one" is really in the box before the reset.
    Run(12);
    // Event 94 makes the open line skippable.
    Values(94, 0);
    EXPECT_TRUE(mQueue.IsSkipAllowed());
    // The screen is set up again (a reset); the queue kept the line.
    static_cast<cFEText*>(mScreen->FindChildByNameAndType(HashName("w_dialog_text"), FE_TYPE_TEXT))->SetText("");
    mHud->Reset();
    // The text was emptied by hand and no frame has run, so Reset() itself wrote the line again.
    EXPECT_EQ(Text("w_speaking_dialog", "w_dialog_text"), "Line one");
    EXPECT_TRUE(mQueue.IsSkipAllowed()) << "showing the line again keeps it skippable";
    EXPECT_TRUE(Playing("w_button_skip", "Show"));
}

TEST_F(FEIGHudMessagesTest, EventsItDoesNotTakeGoToTheQueue) {
    cAudioManager::Instance().ClearNamedPosts();
    // The HUD hands event 22 to the queue, which makes a message of it; the HUD then takes that
    // message in the next frame. The cue counted below comes with the message, since the queue's
    // own world posts nothing.
    Values(22, 0);
    Run(1);
    EXPECT_EQ(Text("w_single_line", "w_text"), "Scoop!");
    EXPECT_EQ(Posts("HudScoopCue"), 1);
    // The missions' coloured slate is a banner in its colour.
    mScreen->SendMessage("MsgEnd", 0);
    // The first value is a string id and the second a colour: 44 is "Go to the mall", and 4 plays
    // "w_green".
    cFEManager::ShowColouredSlate(44, 4);
    Run(2);
    EXPECT_EQ(Text("w_single_line", "w_text"), "Go to the mall");
    EXPECT_TRUE(static_cast<cFEAnim*>(Widget("w_green"))->IsPlaying());
    // The text id is back to 0, so later frames find no slate to show again.
    EXPECT_EQ(cFEManager::GetSlateText(), 0) << "taken once";
}

TEST_F(FEIGHudMessagesTest, TheSurvivorCardHidesThePanelsAndSpeaksAndTheActorsVoicesPlay) {
    // The message holds only a pointer to its subject, and the scripted world reads the name
    // through it later.
    static const char otto[] = "Otto Brandt";
    tHudMessage card = Message(3, "OTTO", "Needs a ride");
    card.mSubject = otto;
    // For a card, mValue is the speaker and mTextId the spoken line, which go to the subtitle box.
    card.mValue = 50100;
    card.mTextId = 700;
    mQueue.QueueMessage(card);
    Run(1);
    EXPECT_EQ(Text("w_survivor_info", "w_text"), "OTTO");
    EXPECT_EQ(Text("w_survivor_info", "w_text2"), "Needs a ride");
    EXPECT_EQ(Text("w_survivor_info", "w_age"), "Age 31");
    // Written in the card's first frame, without the wait that a new speaker's subtitle line has.
    EXPECT_EQ(Text("w_speaking_dialog", "w_dialog_text"), "Line one");
    EXPECT_EQ(Text("w_speaking_dialog", "w_speaker_text"), "Otto");
    EXPECT_TRUE(mHud->IsSurvivorCardShown());
    EXPECT_TRUE(Playing("w_survivor_info", "Show"));
    EXPECT_EQ(mWorld.mDispatched, (std::vector<std::pair<int32_t, int32_t>>{{139, 0}})) << "the other HUD parts hide";
    // The card's end: the box and card leave, and the queue hears it too.
    Values(140, 0);
    EXPECT_FALSE(mHud->IsSurvivorCardShown());
    EXPECT_FALSE(Playing("w_survivor_info", "Show"));
    EXPECT_FALSE(Playing("w_speaking_dialog", "Open"));

    // A banner about a survivor who joins makes the survivor glad; a movie review bonus makes the player
    // speak half a second after it shows.
    tHudMessage joined = Message(0, "Otto joins");
    // With the follow-up set, the subject gets the cue in the same frame as the banner.
    joined.mFollowUp = 1;
    joined.mSubject = otto;
    mQueue.QueueMessage(joined);
    Run(1);
    // Compares the whole list, so it also shows that the card before it made no actor speak.
    EXPECT_EQ(mWorld.mActorCues, std::vector<std::string>{"Otto Brandt SurvivorHappiness"});
    mScreen->SendMessage("MsgEnd", 0);
    // Only the text marks this bonus as a movie review: it equals entry 2915 of the table, while
    // the kind is that of any points bonus.
    mQueue.QueueMessage(Message(2, "Movie review", "+500"));
    Run(4);  // 0.3 s after it showed
    EXPECT_EQ(mWorld.mActorCues.size(), 1u);
    // The seventh frame sees 0.6 seconds, the first check past the half second.
    Run(3);  // 0.6 s
    EXPECT_EQ(mWorld.mActorCues.back(), "player VardoMovieReview");
    // A further second, to show that the cue does not repeat while the message is up.
    Run(10);
    EXPECT_EQ(mWorld.mActorCues.size(), 2u) << "once";
}
