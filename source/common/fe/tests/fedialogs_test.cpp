// The game's dialogs: the key table's requests, the dialog factory over the sample layouts, the sound
// player's one cue per input, and the dialog classes' messages, back answers, timers, hours and keyboard.
#include "source/common/fe/screen/custom/dialog/fedialogs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "library/audiolib/common/audioevent.h"
#include "library/frontendlib/common/fedialogmanager.h"
#include "library/frontendlib/common/fefocusable.h"
#include "library/frontendlib/common/femanager.h"
#include "library/frontendlib/common/fescreen.h"
#include "library/systemlib/common/hash.h"
#include "source/common/audio/audiomanager.h"
#include "source/common/core/controller.h"
#include "source/common/fe/fedialogkeys.h"
#include "source/common/fe/fescreen.h"
#include "source/common/fe/fesoundplayer.h"
#include "source/common/fe/fesystem.h"
#include "source/common/fe/screen/custom/dialog/fegenericdialog.h"
#include "library/frontendlib/common/widget/fetable.h"
#include "source/common/fe/screen/custom/dialog/feonfriends.h"
#include "source/common/fe/screen/custom/ig/feigautosave.h"
#include "source/common/flow/flow.h"

namespace {

// Buttons are told apart by the hash of their answer's name, so the tests compare an owner's
// recorded answers with these constants. An answer of 0 in the tables below means no button or no
// answer.
constexpr uint32_t YES = HashName("Yes");
constexpr uint32_t NO = HashName("No");
constexpr uint32_t OK = HashName("OK");
constexpr uint32_t CANCEL = HashName("Cancel");

// Each file is read once and kept in a static map. Map entries do not move when others are added,
// so the returned pointer stays good for the rest of the run.
const char* SampleLayout(const char* layout) {
    static std::map<std::string, std::string> texts;
    auto found = texts.find(layout);
    if (found == texts.end()) {
        std::ifstream file(std::string(GM_SAMPLE_LAYOUTS_DIR) + "/fecmn/" + layout);
        std::stringstream text;
        text << file.rdbuf();
        // A file that cannot be opened is stored as an empty string, so it is not tried again on
        // the next request for the same layout.
        found = texts.emplace(layout, file ? text.str() : std::string()).first;
    }
    // A missing file and an empty one give the same result, null.
    return found->second.empty() ? nullptr : found->second.c_str();
}

// Stands in for the code that opens a dialog and records what comes back. Tests check the number
// of answers as well as their values, so a dialog that answered twice would be noticed.
class cOwner : public cFEEventHandler {
public:
    bool OnEvent(const tFEEventRecord& event, uint32_t) override {
        // Only events of kind 7 carry an answer, in mValue. Other kinds are accepted through the
        // same return value but leave no trace.
        if (event.mKind == 7) mAnswers.push_back(static_cast<uint32_t>(event.mValue));
        return true;
    }
    std::vector<uint32_t> mAnswers;
};

// Gives each test a front-end manager, the sample layouts and the installed dialogs, then checks
// that closing everything gives back the controller states taken. Tests open dialogs through the
// real manager and look at them with Screen and Class.
class FEDialogsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Must be read before Create, since afterwards an instance exists either way. TearDown
        // destroys the manager only if it was absent here, so one made elsewhere outlives the
        // test.
        mMadeManager = cFEManager::Instance() == nullptr;
        cFEManager::Create(tFEStartupWords{});
        cFEScreenFactory::tTestHooks hooks;
        hooks.mLayoutText = SampleLayout;
        cFEScreenFactory::SetTestHooks(hooks);
        InstallDialogs();
        // The count is compared as a difference, so overrides that were already in place before
        // the test do not matter.
        mOverrides = cController::GetOverrideCount();
    }
    void TearDown() override {
        // The dialogs go first, while the hooks are still set and before the override count is
        // checked. A dialog still open at the check would still hold its controller state and fail
        // it.
        Dialogs().DestroyAllDialogs(0);
        cFEDialogManager::SetHooks({});
        cFEScreenFactory::SetTestHooks({});
        // The keyboard and mouse mode is static and would carry over into the next test. The test
        // of the back input changes it.
        cController::SetKeyboardMouseMode(false);
        EXPECT_EQ(cController::GetOverrideCount(), mOverrides);
        if (mMadeManager) cFEManager::Destroy();
    }
    static cFEDialogManager& Dialogs() { return cFEManager::Instance()->GetDialogManager(); }
    static cFEScreen* Screen(uint32_t key) { return Dialogs().GetDialogScreen(key); }
    template <class T>
    static T* Class(uint32_t key) {
        // Null means either that no dialog with this key has a screen or that its custom screen is
        // of another class. Callers assert on the result before using it.
        cFEScreen* screen = Screen(key);
        return screen != nullptr ? dynamic_cast<T*>(screen->GetCustomScreen()) : nullptr;
    }
    bool mMadeManager = false;
    int32_t mOverrides = 0;
};

}  // namespace

// Fills a request for each listed key with the same owner, text, activation and input flags, so
// that a difference between two results can only come from the key's own row.
TEST_F(FEDialogsTest, EachKeyFillsItsRequestFromItsRow) {
    struct tCase {
        uint32_t mKey;
        int32_t mPriority;
        int32_t mLayout;
        int32_t mTextId;
        bool mKeepsText;
        int32_t mCount;
        int32_t mDefault;
        tFEDialogButton mFirst;
        // Answers in button order, padded with 0. A two-button dialog such as the cash-out one
        // therefore expects YES, CANCEL, 0, which also proves that no third button was filled in.
        uint32_t mAnswers[3];
    };
    using namespace fedialogkeys;
    const tCase cases[] = {
        {HASH_DLG_SAVE, 0, 0, 0, true, 3, 0, {10000, YES}, {YES, NO, CANCEL}},
        {HASH_DLG_CASH_OUT_CONFIRM, 0, 0, 0, true, 2, 1, {10411, YES}, {YES, CANCEL, 0}},
        {HASH_DLG_PROLOGUE_DETECTED, 0, 0, 31950, true, 2, 0, {31951, YES}, {YES, NO, 0}},
        {HASH_DLG_PROLOGUE_MERGE, 0, 0, 31961, true, 2, 1, {31951, YES}, {YES, NO, 0}},
        {HASH_DLG_SAVE_LOAD_AUTO_DLG_NOT_SIGN_IN, 0, 0, 32041, true, 1, 0, {10002, OK}, {OK, 0, 0}},
        {HASH_DLG_SAVE_LOAD_IN_PROGRESS, 2, 3, 0, true, 0, -1, {}, {0, 0, 0}},
        {HASH_DLG_SYSTEM_BUSY, 1, 4, 0, true, 0, -1, {}, {0, 0, 0}},
        {HASH_DLG_POKER_GAMETYPE,
         0,
         0,
         29008,
         true,
         3,
         0,
         {29010, HashName("PokerBossBattle")},
         {HashName("PokerBossBattle"), HashName("PokerSurvivor"), HashName("PokerStrip")}},
        {HASH_DLG_ON_MINI_PAUSE_MENU,
         0,
         8,
         0,
         true,
         1,
         0,
         {200, HashName("OnPauseOption")},
         {HashName("OnPauseOption"), 0, 0}},
        {HASH_DLG_ON_SAFE_WAIT_FOR_REMOTE, 0, 12, 0, true, 1, 0, {10003, CANCEL}, {CANCEL, 0, 0}},
        {HASH_DLG_SAVE_LOAD_NEW_GAME_PLUS,
         0,
         0,
         32049,
         true,
         2,
         0,
         {32051, HashName("StartNewGamePlus")},
         {HashName("StartNewGamePlus"), CANCEL, 0}},
        // The layouts with controls of their own keep no text and carry no buttons.
        {HASH_DLG_KEYBOARD, 1, 1, 0, false, -1, -1, {}, {0, 0, 0}},
        {HASH_DLG_GS_PAUSE, 0, 5, 0, false, -1, -1, {}, {0, 0, 0}},
        {HASH_DLG_PAUSE_MENU_AUTO_SAVE, 0, 9, 0, false, -1, -1, {}, {0, 0, 0}},
        {HASH_DLG_SKIP_TIME, 0, 11, 0, false, -1, -1, {}, {0, 0, 0}},
        {HASH_DLG_ON_FRIENDS, 0, 6, 0, false, -1, -1, {}, {0, 0, 0}},
        {HASH_DLG_MOVIE_SEARCH, 0, 7, 0, false, -1, -1, {}, {0, 0, 0}},
    };
    cOwner owner;
    // The value 77 has no meaning beyond being easy to recognise: it must come out again as the
    // request's mActivation.mB.
    const tFENavParams activation{4, 77};
    for (const tCase& c : cases) {
        const char* name = FindFENameText(KEYS, c.mKey);
        tFEDialogRequest request;
        ASSERT_TRUE(FillDialogRequest(c.mKey, &owner, "caller's text", &activation, 2, &request)) << name;
        EXPECT_EQ(request.mPriority, c.mPriority) << name;
        EXPECT_EQ(request.mLayoutId, c.mLayout) << name;
        EXPECT_EQ(request.mTextId, c.mTextId) << name;
        // Rows that do not keep the text must yield an empty string rather than the caller's text,
        // even though a text was passed for them too.
        EXPECT_STREQ(request.GetText(), c.mKeepsText ? "caller's text" : "") << name;
        EXPECT_EQ(request.mButtonCount, c.mCount) << name;
        EXPECT_EQ(request.mDefaultButton, c.mDefault) << name;
        EXPECT_EQ(request.mButtons[0].mLabel, c.mFirst.mLabel) << name;
        for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(request.mButtons[i].mAnswer, c.mAnswers[i]) << name << " " << i;
        // The fourth button is checked apart from the table, as no listed case uses it.
        EXPECT_EQ(request.mButtons[3].mAnswer, 0u) << name;
        EXPECT_EQ(request.mOwner, &owner) << name;
        EXPECT_EQ(request.mActivation.mB, 77) << name;
        EXPECT_EQ(request.mInputFlags, 2u) << name;
        EXPECT_STREQ(request.mKeyName, name);
    }
    // Guards the two tables against drifting apart: a key added to KEYS without a row of its own
    // fails here and is named in the message.
    for (const tFEName& key : KEYS) EXPECT_NE(FindDialogKeyRow(key.mHash), nullptr) << key.mText;
    // Kinds 0 and 20 give an empty button with no answer. Kind 5 is a button without a label that
    // still answers OK, so a label of 0 alone does not mean that a button is absent.
    EXPECT_EQ(GetDialogButtonKind(0).mAnswer, 0u);
    EXPECT_EQ(GetDialogButtonKind(20).mAnswer, 0u);
    EXPECT_EQ(GetDialogButtonKind(5).mLabel, 0);
    EXPECT_EQ(GetDialogButtonKind(5).mAnswer, OK);

    // An unknown key makes no request.
    tFEDialogRequest untouched;
    EXPECT_FALSE(FillDialogRequest(HashName("DlgNothing"), nullptr, "x", nullptr, 0, &untouched));
    // A default request has key 0, so this shows that the failed fill did not write the unknown
    // key into it.
    EXPECT_EQ(untouched.mKey, 0u);
    EXPECT_FALSE(ShowDialog(HashName("DlgNothing"), nullptr, nullptr, nullptr, 0));
    EXPECT_EQ(Dialogs().GetActiveList(), nullptr);
    EXPECT_EQ(Dialogs().GetQueuedList(), nullptr);
}

TEST_F(FEDialogsTest, TheFactoryMakesEachIdsLayoutWithItsClassAndNoScreenId) {
    struct tCase {
        int32_t mId;
        const char* mLayout;
        bool (*mIsClass)(cFECustomScreen*);
    };
    // Compares the exact type. A dynamic_cast would also accept a class derived from
    // cFEGenericDialog and could not show that the plain class was made.
    const auto generic = [](cFECustomScreen* c) { return typeid(*c) == typeid(cFEGenericDialog); };
    // Several ids share a layout file and differ only in class: 2, 3, 4 and 10 all load
    // dlg_generic_sml.txt. Checking the layout name alone would not tell them apart.
    const tCase cases[] = {
        {0, "dlg_generic.txt", generic},
        {1, "on_keyboard.txt", [](cFECustomScreen* c) { return dynamic_cast<cFEKeyboardDialog*>(c) != nullptr; }},
        {2, "dlg_generic_sml.txt", generic},
        {3, "dlg_generic_sml.txt",
         [](cFECustomScreen* c) { return dynamic_cast<cFESaveProgressDialog*>(c) != nullptr; }},
        {4, "dlg_generic_sml.txt", [](cFECustomScreen* c) { return dynamic_cast<cFESystemBusyDialog*>(c) != nullptr; }},
        {6, "on_friends.txt", [](cFECustomScreen* c) { return dynamic_cast<cFEOnFriends*>(c) != nullptr; }},
        {7, "dlg_movie_search.txt",
         [](cFECustomScreen* c) { return dynamic_cast<cFEMovieSearchDialog*>(c) != nullptr; }},
        {8, "dlg_generic.txt", [](cFECustomScreen* c) { return dynamic_cast<cFEPauseViewportDialog*>(c) != nullptr; }},
        {9, "ig_autosave.txt", [](cFECustomScreen* c) { return dynamic_cast<cFEIGAutoSave*>(c) != nullptr; }},
        {10, "dlg_generic_sml.txt",
         [](cFECustomScreen* c) { return dynamic_cast<cFEOptionTimerDialog*>(c) != nullptr; }},
        {11, "dlg_time_skip.txt", [](cFECustomScreen* c) { return dynamic_cast<cFETimeSkipDialog*>(c) != nullptr; }},
        {12, "dlg_generic.txt",
         [](cFECustomScreen* c) { return dynamic_cast<cFEDlgSafeWaitForRemote*>(c) != nullptr; }},
    };
    // Taken before the first screen is made. The loop destroys each screen it creates, so the
    // count must be back at this value at the end, also after the two refused ids.
    const int32_t live = cFEScreenFactory::GetLiveScreenCount();
    for (const tCase& c : cases) {
        EXPECT_STREQ(GetDialogLayout(c.mId), c.mLayout) << c.mId;
        cFEScreen* screen = cFEScreenFactory::CreateDialog(c.mId, -1, 6);
        ASSERT_NE(screen, nullptr) << c.mId;
        ASSERT_NE(screen->GetCustomScreen(), nullptr) << c.mId;
        EXPECT_TRUE(c.mIsClass(screen->GetCustomScreen())) << c.mId;
        EXPECT_EQ(screen->GetScreenId(), 0) << c.mId;
        cFEScreenFactory::DestroyScreen(screen);
    }
    // For id 5 only the layout's name is checked; the loop above does not build it.
    EXPECT_STREQ(GetDialogLayout(5), "dlg_gs_pause.txt");
    // 13 and -1 lie just outside the ids 0 to 12. Both must give null without leaving a live
    // screen behind.
    EXPECT_EQ(cFEScreenFactory::CreateDialog(13, -1, 6), nullptr);
    EXPECT_EQ(cFEScreenFactory::CreateDialog(-1, -1, 6), nullptr);
    EXPECT_EQ(cFEScreenFactory::GetLiveScreenCount(), live);
}

TEST(FESoundPlayerTest, OneOrdinaryCuePlaysPerInputAndTheAlwaysCuesPlayRegardless) {
    cAudioManager& audio = cAudioManager::Instance();
    cFESoundPlayer player;
    // The audio manager is shared by the whole run, so posts are counted from this starting value
    // and not from zero.
    const int32_t before = audio.GetNamedPostCount();
    // Outside an input every cue plays.
    EXPECT_TRUE(player.PlaySound("FESelect", 0));
    EXPECT_TRUE(player.PlaySound("FESelect", 0));
    EXPECT_FALSE(player.HasPlayed());
    // Setting a mode begins an input. From here one ordinary cue is let through, and a second is
    // refused until Reset. The cues flagged PLAY_ALWAYS pass before and after that refusal.
    player.SetMode(18);
    EXPECT_TRUE(player.PlaySound("FESelect", 0));
    EXPECT_TRUE(player.PlaySound("FEDialogShow", cFESoundPlayer::PLAY_ALWAYS));
    EXPECT_FALSE(player.PlaySound("FESelect", 0));
    EXPECT_TRUE(player.PlaySound("FEDialogHide", cFESoundPlayer::PLAY_ALWAYS));
    player.Reset();
    EXPECT_EQ(player.GetMode(), cFESoundPlayer::OUTSIDE_INPUT);
    EXPECT_TRUE(player.PlaySound("FEScroll", 0));
    // Two cues before the input, FESelect, FEDialogShow and FEDialogHide within it, and FEScroll
    // after Reset make six. The refused FESelect must not reach the audio manager.
    EXPECT_EQ(audio.GetNamedPostCount() - before, 6);
    // The newest kept post is the last of those kept, however many the ring holds.
    const int32_t kept = std::min(audio.GetNamedPostCount(), cAudioManager::NUM_KEPT_POSTS);
    const cAudioManager::tNamedPost* newest = audio.GetNamedPost(kept - 1);
    ASSERT_NE(newest, nullptr);
    EXPECT_STREQ(newest->mName, "FEScroll");
}

TEST(FESoundPlayerTest, TheScreensPreparedEventsAndTheMinigameStartReachTheAudioManager) {
    cAudioManager& audio = cAudioManager::Instance();
    const int32_t events = audio.GetPostedEventCount();
    const int32_t named = audio.GetNamedPostCount();
    PostFrontEndAudioEvent(cAudioEvent("GameStart"));
    PlayMinigameStart();
    ASSERT_EQ(audio.GetPostedEventCount(), events + 1);
    ASSERT_EQ(audio.GetNamedPostCount(), named + 1);
    // Kept events are indexed from the oldest. With 3 events posted earlier the new one is at
    // index 3; once the store is full, the new one is at the last index, which is what the min
    // picks.
    const cAudioEvent* event = audio.GetPostedEvent(std::min(events, cAudioManager::NUM_KEPT_EVENTS - 1));
    ASSERT_NE(event, nullptr);
    EXPECT_STREQ(event->GetName(), "GameStart");
    const cAudioManager::tNamedPost* post = audio.GetNamedPost(std::min(named, cAudioManager::NUM_KEPT_POSTS - 1));
    ASSERT_NE(post, nullptr);
    EXPECT_STREQ(post->mName, "MinigameStart");
}

// Checks the limits from both sides: 40 characters still fit the small panel and 41 need the
// medium one, 120 still fit the medium and 121 need the large. Button counts 0 to 4 have a group
// each, and 5 shows none.
TEST_F(FEDialogsTest, TheMessagePicksItsPanelByLengthAndTheButtonCountItsGroup) {
    struct tCase {
        size_t mLength;
        int32_t mButtons;
        const char* mPanel;
        const char* mGroup;  // null: none shown
    };
    const tCase cases[] = {
        {40, 1, "small", "one"},  {41, 1, "medium", "one"}, {120, 1, "medium", "one"}, {121, 1, "large", "one"},
        {10, 0, "small", "none"}, {10, 4, "small", "four"}, {10, 5, "small", nullptr},
    };
    for (const tCase& c : cases) {
        const std::string text(c.mLength, 'm');
        // Allocated with new and passed to RequestDialog; the test does not delete it afterwards.
        tFEDialogRequest* request = new tFEDialogRequest;
        FillDialogRequest(fedialogkeys::HASH_DLG_GENERIC_OK, nullptr, text.c_str(), nullptr, 0, request);
        // Replaces the count that the key's row supplied, so one key can serve for every button
        // count. It has to happen before the request is handed over, as the dialog's group depends
        // on it.
        request->mButtonCount = c.mButtons;
        Dialogs().RequestDialog(request);
        cFEGenericDialog* dialog = Class<cFEGenericDialog>(fedialogkeys::HASH_DLG_GENERIC_OK);
        ASSERT_NE(dialog, nullptr) << c.mLength;
        ASSERT_NE(dialog->GetPanel(), nullptr);
        EXPECT_EQ(dialog->GetPanel()->mNameHash, HashName(c.mPanel)) << c.mLength;
        EXPECT_TRUE(dialog->GetPanel()->HasFlag(cFEWidget::VISIBLE));
        for (const char* group : {"none", "one", "two", "three", "four"}) {
            const cFEWidget* widget = dialog->GetPanel()->FindChild(HashName(group));
            ASSERT_NE(widget, nullptr);
            // All five groups are checked in each case, so a group left visible beside the right
            // one fails too.
            EXPECT_EQ(widget->HasFlag(cFEWidget::VISIBLE), c.mGroup != nullptr && std::strcmp(group, c.mGroup) == 0)
                << c.mLength << " " << c.mButtons << " " << group;
        }
        Dialogs().CloseDialogNow(fedialogkeys::HASH_DLG_GENERIC_OK, nullptr);
    }
}

// Back picks the answer that declines where there is one: CANCEL for yes, no and cancel, NO for
// yes and no. A lone OK button answers OK, while the mini pause menu's single button is not
// pressed by it.
TEST_F(FEDialogsTest, BackOnPcAnswersByTheButtonsAndWithAPadDoesNothing) {
    struct tCase {
        uint32_t mKey;
        bool mPc;
        uint32_t mAnswer;  // 0: no answer
    };
    using namespace fedialogkeys;
    const tCase cases[] = {
        {HASH_DLG_GENERIC_OK, true, OK},        {HASH_DLG_SAVE, true, CANCEL},
        {HASH_DLG_GENERIC_YES_NO, true, NO},    {HASH_DLG_GENERIC_OK_CANCEL, true, CANCEL},
        {HASH_DLG_ON_MINI_PAUSE_MENU, true, 0}, {HASH_DLG_SAVE, false, 0},
    };
    for (const tCase& c : cases) {
        cController::SetKeyboardMouseMode(c.mPc);
        cOwner owner;
        ASSERT_TRUE(ShowDialog(c.mKey, &owner, "Question", nullptr, 0));
        const int32_t overrides = cController::GetOverrideCount();
        // The input counts as handled even in the cases that give no answer, so it does not pass
        // on to whatever lies beneath the dialog.
        EXPECT_TRUE(Dialogs().HandleInput(cFEGenericDialog::INPUT_BACK, 4));
        Dialogs().Update(0.1f);
        Dialogs().Update(0.1f);
        if (c.mAnswer == 0) {
            EXPECT_TRUE(owner.mAnswers.empty()) << FindFENameText(KEYS, c.mKey);
            EXPECT_NE(Screen(c.mKey), nullptr);
            // The dialog is still open and holds a pointer to the owner, which is local to this
            // pass of the loop. It has to be closed before the owner goes out of scope.
            Dialogs().CloseDialogNow(c.mKey, &owner);
        } else {
            ASSERT_EQ(owner.mAnswers.size(), 1u) << FindFENameText(KEYS, c.mKey);
            EXPECT_EQ(owner.mAnswers[0], c.mAnswer) << FindFENameText(KEYS, c.mKey);
            EXPECT_FALSE(Dialogs().IsDialogOpen(c.mKey));
            // The dialog's controller state went with it.
            EXPECT_EQ(cController::GetOverrideCount(), overrides - 1);
        }
    }
}

TEST_F(FEDialogsTest, TheDefaultButtonHasTheFocusAndEachGenericDialogHoldsTheControllerState) {
    const int32_t before = cController::GetOverrideCount();
    ASSERT_TRUE(ShowDialog(fedialogkeys::HASH_DLG_PROLOGUE_MERGE, nullptr, nullptr, nullptr, 0));
    EXPECT_EQ(cController::GetOverrideCount(), before + 1);
    EXPECT_EQ(cController::GetState(), cFEGenericDialog::OVERRIDE_STATE);
    const cFEScreen* screen = Screen(fedialogkeys::HASH_DLG_PROLOGUE_MERGE);
    ASSERT_NE(screen, nullptr);
    ASSERT_NE(screen->GetFocusWidget(0), nullptr);
    // This dialog's default button is index 1, and the widget names count from one, so the focus
    // belongs on two_btn_2. Asking with 0 and with 9 gives the same widget.
    EXPECT_EQ(screen->GetFocusWidget(0)->mOwner->mNameHash, HashName("two_btn_2"));
    EXPECT_EQ(screen->GetFocusWidget(9)->mOwner->mNameHash, HashName("two_btn_2"));
    Dialogs().CloseDialogNow(fedialogkeys::HASH_DLG_PROLOGUE_MERGE, nullptr);
    EXPECT_EQ(cController::GetOverrideCount(), before);
}

TEST_F(FEDialogsTest, TheWaitNoticeQueuesOnceAndTheOptionTimerCancelsAfterThirtySeconds) {
    EXPECT_TRUE(ShowSafeWaitForRemote(nullptr));
    EXPECT_FALSE(ShowSafeWaitForRemote(nullptr));
    // The notice may stand in the active or the queued list, so both are counted. Exactly one in
    // total shows that the second call, which returned false, added nothing.
    int32_t waits = 0;
    for (const tFEDialogRequest* r = Dialogs().GetActiveList(); r != nullptr; r = r->mNext)
        waits += r->mKey == fedialogkeys::HASH_DLG_ON_SAFE_WAIT_FOR_REMOTE;
    for (const tFEDialogRequest* r = Dialogs().GetQueuedList(); r != nullptr; r = r->mNext)
        waits += r->mKey == fedialogkeys::HASH_DLG_ON_SAFE_WAIT_FOR_REMOTE;
    EXPECT_EQ(waits, 1);
    EXPECT_TRUE(Dialogs().CloseDialog(fedialogkeys::HASH_DLG_ON_SAFE_WAIT_FOR_REMOTE, nullptr));
    // Lets the manager finish the close before the next dialog is asked for.
    Dialogs().Update(0.1f);

    cOwner owner;
    ASSERT_TRUE(ShowDialog(fedialogkeys::HASH_DLG_PC_OPTION_TIMER, &owner, "Keep these settings?", nullptr, 0));
    // After 29 steps of one second there must be no answer. The three further steps bring the
    // total to 32 seconds, past the limit of thirty, with frames to spare for the answer to be
    // delivered.
    for (int32_t second = 0; second < 29; ++second) Dialogs().Update(1.0f);
    EXPECT_TRUE(owner.mAnswers.empty());
    for (int32_t frame = 0; frame < 3; ++frame) Dialogs().Update(1.0f);
    ASSERT_EQ(owner.mAnswers.size(), 1u);
    EXPECT_EQ(owner.mAnswers[0], CANCEL);
}

TEST_F(FEDialogsTest, TheHoursWrapAndTheSkipClosesTheDialog) {
    struct tCase {
        int32_t mHours;
        int32_t mStep;
        int32_t mNext;
    };
    // Hours run from 1 to 24 and never show 0: one step back from 1 gives 24, and one step on from
    // 24 gives 1.
    for (const tCase& c : {tCase{1, -1, 24}, tCase{24, 1, 1}, tCase{5, 1, 6}, tCase{12, -1, 11}})
        EXPECT_EQ(cFETimeSkipDialog::StepHours(c.mHours, c.mStep), c.mNext) << c.mHours << " " << c.mStep;
    cOwner owner;
    ASSERT_TRUE(ShowDialog(fedialogkeys::HASH_DLG_SKIP_TIME, &owner, "ignored", nullptr, 0));
    cFETimeSkipDialog* dialog = Class<cFETimeSkipDialog>(fedialogkeys::HASH_DLG_SKIP_TIME);
    ASSERT_NE(dialog, nullptr);
    cFEScreen* screen = Screen(fedialogkeys::HASH_DLG_SKIP_TIME);
    // The hours action has the focus: the other two cannot be told due yet.
    EXPECT_EQ(screen->GetFocusWidget(0)->mOwner->mNameHash, HashName("four_btn_3"));
    EXPECT_TRUE(Dialogs().HandleInput(cFETimeSkipDialog::INPUT_LEFT, 0));
    // One step left ends at 24, the same wrap as StepHours(1, -1), so the dialog opens at one
    // hour.
    EXPECT_EQ(dialog->GetHours(), 24);
    EXPECT_TRUE(dialog->HandleEvent({tFEEventRecord::KIND_ACTION, HashName("SkipHour"), 0, 0}, 0));
    // The dialog is done at once, but its answer and its closing are only checked after the
    // updates that follow. The answer is 0, so the owner learns that it closed and not the number
    // of hours.
    EXPECT_TRUE(dialog->IsDone());
    Dialogs().Update(0.1f);
    Dialogs().Update(0.1f);
    ASSERT_EQ(owner.mAnswers.size(), 1u);
    EXPECT_EQ(owner.mAnswers[0], 0u);
    EXPECT_FALSE(Dialogs().IsDialogOpen(fedialogkeys::HASH_DLG_SKIP_TIME));
}

TEST_F(FEDialogsTest, TheKeyboardsEntryRules) {
    struct tEntry {
        const char* mEntry;
        bool mValid;
    };
    // The entries that pass contain a capital letter or a digit: "abc7" is valid without a
    // capital, while "abc" and "a_b.c" are not.
    for (const tEntry& e : {tEntry{"", false}, tEntry{"abc", false}, tEntry{"a_b.c", false}, tEntry{"A", true},
                            tEntry{"abc7", true}, tEntry{"x@Y", true}})
        EXPECT_EQ(cFEKeyboardDialog::IsValidEntry(e.mEntry), e.mValid) << e.mEntry;

    // A maximum past the entry's buffer is held to the buffer.
    cOwner owner;
    // The second activation value is the longest entry the caller wants.
    const tFENavParams activation{4, 100000};
    ASSERT_TRUE(ShowDialog(fedialogkeys::HASH_DLG_KEYBOARD, &owner, nullptr, &activation, 0));
    cFEKeyboardDialog* keyboard = Class<cFEKeyboardDialog>(fedialogkeys::HASH_DLG_KEYBOARD);
    ASSERT_NE(keyboard, nullptr);
    EXPECT_EQ(keyboard->GetMaxLength(), cFEKeyboardDialog::MAX_ENTRY_LENGTH);
    EXPECT_EQ(Screen(fedialogkeys::HASH_DLG_KEYBOARD)->GetFocusWidget(0)->mOwner->mNameHash, HashName("A"));
    // 200 presses are more than the buffer takes. The surplus ones must be dropped, leaving an
    // entry of exactly the maximum length.
    for (int32_t i = 0; i < 200; ++i) keyboard->OnKey(HashName("Dot"));
    EXPECT_EQ(std::strlen(keyboard->GetEntry()), static_cast<size_t>(cFEKeyboardDialog::MAX_ENTRY_LENGTH));
    // The first backspace clears the entry; a blank never starts it.
    keyboard->OnKey(HashName("Backspace"));
    EXPECT_STREQ(keyboard->GetEntry(), "");
    keyboard->OnKey(HashName("Space"));
    EXPECT_STREQ(keyboard->GetEntry(), "");
    for (const char* key : {"A", "b", "Seven"}) keyboard->OnKey(HashName(key));
    EXPECT_STREQ(keyboard->GetEntry(), "A7");  // "b" is no key name; the keys type upper case at first
    // Once something has been typed, a backspace removes a single character, so "A7" becomes "A"
    // and not an empty entry.
    keyboard->OnKey(HashName("Backspace"));
    EXPECT_STREQ(keyboard->GetEntry(), "A");
    // Accepted: one capital letter is enough.
    keyboard->OnKey(HashName("Accept"));
    Dialogs().Update(0.1f);
    ASSERT_EQ(owner.mAnswers.size(), 1u);
    EXPECT_EQ(owner.mAnswers[0], static_cast<uint32_t>(cFEKeyboardDialog::ACCEPTED));
    // A second update lets the accepted keyboard go away, as the next part opens a dialog with the
    // same key.
    Dialogs().Update(0.1f);

    // Refused: the notice shows above the keyboard, which stays.
    cOwner second;
    ASSERT_TRUE(ShowDialog(fedialogkeys::HASH_DLG_KEYBOARD, &second, nullptr, nullptr, 0));
    keyboard = Class<cFEKeyboardDialog>(fedialogkeys::HASH_DLG_KEYBOARD);
    ASSERT_NE(keyboard, nullptr);
    // Nothing has been typed, so the entry is empty and fails the rule tested at the top. The
    // owner must get no answer for it.
    keyboard->OnKey(HashName("Accept"));
    EXPECT_EQ(Dialogs().GetTopDialog()->mKey, fedialogkeys::HASH_DLG_GENERIC_OK);
    EXPECT_TRUE(second.mAnswers.empty());
}

// A dialog that takes the pads holds the game (the missions stand); one that passes input through does not.
TEST_F(FEDialogsTest, AModalDialogHoldsTheGameAndAPassThroughOneDoesNot) {
    EXPECT_FALSE(cFESystem::IsGameHeld());
    ASSERT_TRUE(ShowDialog(fedialogkeys::HASH_DLG_CONNECTING, nullptr, "Connecting", nullptr,
                           tFEDialogRequest::INPUT_PASS_THROUGH));
    EXPECT_FALSE(cFESystem::IsGameHeld());
    ASSERT_TRUE(ShowDialog(fedialogkeys::HASH_DLG_ON_HOST_LOST_CONN, nullptr, "Lost", nullptr, 0));
    EXPECT_TRUE(cFESystem::IsGameHeld());
    // The pass-through dialog is still open after this, so the hold depends on the kind of dialog
    // and not on whether any is showing.
    Dialogs().CloseDialogNow(fedialogkeys::HASH_DLG_ON_HOST_LOST_CONN, nullptr);
    EXPECT_FALSE(cFESystem::IsGameHeld());
}

// A named front-end event on the dialog channel (the missions' raised dialogs) shows the dialog it names.
TEST_F(FEDialogsTest, ANamedEventOnTheDialogChannelShowsTheDialogItNames) {
    struct tCase {
        int32_t mKind;
        uint32_t mName;
        int32_t mChannel;
        bool mTaken;
    };
    // The first case meets all three conditions, and each of the others breaks exactly one of
    // them: the channel, the kind or the name.
    const tCase cases[] = {
        {3, fedialogkeys::HASH_DLG_GENERIC_OK, 0, true},
        {3, fedialogkeys::HASH_DLG_GENERIC_OK, 1, false},  // another channel
        {7, fedialogkeys::HASH_DLG_GENERIC_OK, 0, false},  // not a named event
        {3, HashName("MovieStarted"), 0, false},           // no dialog's key
    };
    for (const tCase& c : cases) {
        EXPECT_EQ(RaiseNamedDialog(c.mKind, c.mName, c.mChannel), c.mTaken) << c.mKind << " " << c.mChannel;
        EXPECT_EQ(Dialogs().IsDialogOpen(fedialogkeys::HASH_DLG_GENERIC_OK), c.mTaken);
        // Run after each case, so that the dialog opened by the first one cannot make IsDialogOpen
        // true for the next.
        Dialogs().CloseDialogNow(fedialogkeys::HASH_DLG_GENERIC_OK, nullptr);
    }
}

namespace {
// One object answers for both interfaces, the friends column's and the dialog's, so a test sets
// the friends, the flow and the privilege in one place.
class cFriendsWorld : public cFEFriendsWorld, public cFEFriendsDialogWorld {
public:
    int32_t mFriends = 0;
    int32_t mFlow = cFlow::FLOW_GAMEPLAY;
    bool mCinematic = false;
    bool mPrivilege = true;
    bool mTesting = false;
    int32_t GetFriendCount() override { return mFriends; }
    bool GetFriend(int32_t index, tFEFriend* out) override {
        // The name is made from the index, so the test can tell from the text "Friend0" that the
        // first row shows the first friend.
        std::snprintf(out->mName, sizeof(out->mName), "Friend%d", index);
        return true;
    }
    int32_t GetFlow() override { return mFlow; }
    bool IsCinematicActive() override { return mCinematic; }
    bool HasJoinPrivilege() override { return mPrivilege; }
    bool IsTestingPeerToPeer() override { return mTesting; }
};

class FEFriendsDialogTest : public FEDialogsTest {
protected:
    void SetUp() override {
        FEDialogsTest::SetUp();
        cFEFriendsColumnSource::SetWorld(&mWorld);
        cFEOnFriends::SetWorld(&mWorld);
    }
    void TearDown() override {
        // The base class destroys the dialogs first. The worlds are taken away only afterwards, so
        // no open dialog is left with a null world.
        FEDialogsTest::TearDown();
        cFEFriendsColumnSource::SetWorld(nullptr);
        cFEOnFriends::SetWorld(nullptr);
    }
    cFEOnFriends* Open() {
        EXPECT_TRUE(ShowDialog(fedialogkeys::HASH_DLG_ON_FRIENDS, &mOwner, nullptr, nullptr, 0));
        return Class<cFEOnFriends>(fedialogkeys::HASH_DLG_ON_FRIENDS);
    }
    static bool Shown(const char* name) {
        // The screen is used without a null check, so the friends dialog must be open when this is
        // called.
        const cFEWidget* widget = Screen(fedialogkeys::HASH_DLG_ON_FRIENDS)->FindChild(HashName(name));
        return widget != nullptr && widget->HasFlag(cFEWidget::VISIBLE);
    }
    cFriendsWorld mWorld;
    cOwner mOwner;
    // Constructing this member is enough to make it the object that cFESynchronizer::Get returns,
    // which the first friends test asserts.
    cFESynchronizer mSync;
};
}  // namespace

TEST_F(FEFriendsDialogTest, TheDialogListsTheFriendsRaisesTheFlagAndLeavesForACinematicInALevel) {
    struct tCase {
        int32_t mFlow;
        int32_t mFriends;
        bool mCinematic;
        bool mHint;
        bool mEmptyText;
        bool mLeaves;
    };
    // The hint appears in the two game show flows only. A cinematic closes the dialog in the
    // gameplay flow alone; in the front end and on the way to a game show the dialog stays.
    const tCase cases[] = {
        {cFlow::FLOW_GAMEPLAY, 0, false, false, true, false},
        {cFlow::FLOW_GAME_SHOW, 2, false, true, false, false},
        {cFlow::FLOW_FE_TO_GAME_SHOW, 1, true, true, false, false},
        {cFlow::FLOW_FE, 2, true, false, false, false},
        {cFlow::FLOW_GAMEPLAY, 2, true, false, false, true},
    };
    ASSERT_EQ(cFESynchronizer::Get(), &mSync);
    for (const tCase& c : cases) {
        mWorld.mFlow = c.mFlow;
        mWorld.mFriends = c.mFriends;
        mWorld.mCinematic = c.mCinematic;
        cFEOnFriends* dialog = Open();
        ASSERT_NE(dialog, nullptr) << c.mFlow;
        EXPECT_TRUE(mSync.IsFriendsDialogOpen()) << c.mFlow;
        EXPECT_EQ(Shown("activate_friends_list"), c.mHint) << c.mFlow;
        Dialogs().Update(0.1f);
        Dialogs().Update(0.1f);
        // A cinematic in a level closes the dialog by its exit request.
        ASSERT_EQ(Dialogs().IsDialogOpen(fedialogkeys::HASH_DLG_ON_FRIENDS), !c.mLeaves) << c.mFlow;
        // The dialog pointer and its widgets are used only in this branch, because in the other
        // one the dialog has already closed.
        if (!c.mLeaves) {
            EXPECT_FALSE(dialog->HasLeft()) << c.mFlow;
            EXPECT_EQ(Shown("w_no_friends"), c.mEmptyText) << c.mFlow;
            const auto* table = static_cast<const cFETable*>(
                Screen(fedialogkeys::HASH_DLG_ON_FRIENDS)->FindChild(HashName("table_friendsList")));
            ASSERT_NE(table, nullptr);
            EXPECT_EQ(table->GetRows(), c.mFriends) << c.mFlow;
            if (c.mFriends > 0) EXPECT_STREQ(table->GetCellText(0, 0), "Friend0") << c.mFlow;
        } else {
            // mOwner is shared by all the cases and is not cleared between them. The size of 1
            // holds because only one case leaves, so a second leaving case would need a different
            // check.
            ASSERT_EQ(mOwner.mAnswers.size(), 1u);
            EXPECT_EQ(mOwner.mAnswers[0], uint32_t(cFEOnFriends::EXIT_CODE));
        }
        // Besides making room for the next case, this checks that the flag falls when the dialog
        // is destroyed from outside and not only when it leaves by itself.
        Dialogs().DestroyAllDialogs(0);
        EXPECT_FALSE(mSync.IsFriendsDialogOpen()) << c.mFlow;
    }
}

TEST_F(FEFriendsDialogTest, ItsInputsTurnIntoItsActions) {
    struct tCase {
        int32_t mCode;
        bool mPrivilege;
        bool mTesting;
        bool mHandled;
        bool mLeaves;
    };
    // Join counts as handled whether or not the privilege is there and also during the
    // peer-to-peer test, and it never closes the dialog here. Only the exit input does; code 41 is
    // not one of its inputs and is left for others.
    const tCase cases[] = {
        {cFEOnFriends::INPUT_EXIT, true, false, true, true},
        {cFEOnFriends::INPUT_JOIN, true, false, true, false},
        {cFEOnFriends::INPUT_JOIN, false, false, true, false},
        {cFEOnFriends::INPUT_JOIN, false, true, true, false},
        {cFEOnFriends::INPUT_GAMERCARD, true, false, true, false},
        {41, true, false, false, false},
    };
    for (const tCase& c : cases) {
        mWorld.mPrivilege = c.mPrivilege;
        mWorld.mTesting = c.mTesting;
        cFEOnFriends* dialog = Open();
        ASSERT_NE(dialog, nullptr);
        // The input goes straight to the dialog and not through the manager, so the result is the
        // dialog's own.
        EXPECT_EQ(dialog->HandleInput(c.mCode, 0), c.mHandled) << c.mCode;
        EXPECT_EQ(dialog->HasLeft(), c.mLeaves) << c.mCode;
        Dialogs().DestroyAllDialogs(0);
    }
    // A table name the dialog does not know gives no provider. This holds for a dialog that was
    // never opened.
    EXPECT_EQ(cFEOnFriends().CreateDataProvider(HashName("Survivors"), HashName("Name"), 0), nullptr);
}
