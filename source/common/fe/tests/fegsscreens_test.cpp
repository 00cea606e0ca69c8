// The game show's frame screens on the null device, made by the screen factory from the sample layouts
// over a scripted world: the show's movie and texture names, the wrapper's movies and hand-over, the
// subtitles' cue lists, the sync warning, the splash's pages, sync point and quit, and the pause menu's
// input rules, resume and quit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "library/frontendlib/common/fedialogmanager.h"
#include "library/frontendlib/common/fescreen.h"
#include "library/frontendlib/common/widget/fetext.h"
#include "library/systemlib/common/hash.h"
#include "source/common/ai/minigamemanager/minigameinterface.h"
#include "source/common/core/config.h"
#include "source/common/fe/fedialogkeys.h"
#include "source/common/fe/feeventnames.h"
#include "source/common/fe/fescreen.h"
#include "source/common/fe/fescreenmanager.h"
#include "source/common/fe/screen/custom/gs/fegsmoviesubtitles.h"
#include "source/common/fe/screen/custom/gs/fegspause.h"
#include "source/common/fe/screen/custom/gs/fegssplash.h"
#include "source/common/fe/screen/custom/gs/fegssyncwarning.h"
#include "source/common/fe/screen/custom/gs/fegsworld.h"
#include "source/common/fe/screen/custom/gs/fegswrapper.h"
#include "source/common/fe/tests/samplelayouts.h"

namespace {

// Only the type and category vary between cases, and the overrides do nothing. The run state and
// pause count stay in the base class, where the pause tests set mState and read mPaused.
class cTestMiniGame : public cMiniGameInterface {
public:
    cTestMiniGame(int32_t type, int32_t category) : cMiniGameInterface(nullptr, type, category) {}
    // The wrapper's hand-over test expects GoToScreen to be asked for this same hash, so the two
    // names must change together.
    uint32_t GetSplashScreen() const override { return HashName("GSTestHud"); }
    int32_t GetTitleStringId() const override { return 0; }
    void Setup() override {}
    void Cleanup() override {}
    void UpdateIntro() override {}
    void UpdatePlay() override {}
    void Render(int32_t) override {}
};

// Records what the screens ask, one line a call.
class cScriptedGSWorld : public cFEGSWorld {
public:
    // Questions answered from a member are not recorded, which lets a test compare the whole of
    // mCalls with a short list of requests.
    bool IsSceneReady() override { return mSceneReady; }
    // Both clocks read one member, so a case sets a single step length whichever clock the screen
    // uses. Each Update counts that step again until the test changes it.
    float GetFrameTime() override { return mFrameTime; }
    float GetRealFrameTime() override { return mFrameTime; }
    // Level and arena give the same borrowed pointer. The game lives on the test's stack, so the
    // screen has to be closed before the game leaves its scope.
    cMiniGameInterface* GetLevelMiniGame() override { return mMiniGame; }
    cMiniGameInterface* GetArenaMiniGame() override { return mMiniGame; }
    bool IsGameShowFlow() override { return mGameShowFlow; }
    int32_t GetGameShowEventIndex() override { return mEventIndex; }
    int32_t GetGameShowEventCount() override { return mEventCount; }
    int32_t GetMatchKind() override { return mMatchKind; }
    void AddPendingSync() override { Note("pending +1"); }
    void RemovePendingSync() override { Note("pending -1"); }
    int32_t GetPendingSyncs() override { return mPendingSyncs; }
    float GetPendingSyncTime() override { return mPendingSyncTime; }
    // The flag becomes a trailing digit, so a call with front set reads "video
    // 203_kc_banter_05.bik 1" and the expected lists check both arguments at once.
    void BroadcastVideo(const char* name, bool front) override {
        Note(std::string("video ") + name + (front ? " 1" : " 0"));
    }
    bool QueueFrontEndMovie(const char* path) override {
        Note(std::string("queue ") + path);
        return true;
    }
    const char* GetMovieName() override { return mMovieName.c_str(); }
    int32_t GetMovieFrame() override { return mMovieFrame; }
    void StartScoreboard() override { Note("scoreboard on"); }
    void StopScoreboard() override { Note("scoreboard off"); }
    void PlaySound(const char* name) override { Note(std::string("sound ") + name); }
    void PostIntroAudio(int32_t type) override { Note("intro audio " + std::to_string(type)); }
    void FlushZombiance() override { Note("flush zombiance"); }
    void SetCameraIntroMode(int32_t type) override { Note("camera intro " + std::to_string(type)); }
    void SetRenderSwitch(bool on) override { Note(on ? "render on" : "render off"); }
    // Every hash but GSTestHud's gives the same line, so the arena case proves that some other
    // screen was asked for, not which one.
    bool GoToScreen(uint32_t hash) override {
        Note(hash == HashName("GSTestHud") ? "go to GSTestHud" : "go to another screen");
        return true;
    }
    // The callback is kept instead of run, so a test chooses when the other machines arrive by
    // calling it with mContext. The request is recorded and stored even when mCanBroadcast makes
    // it return false.
    bool BroadcastSyncPoint(int32_t syncPoint, tSyncCallback callback, void* context) override {
        Note("sync point " + std::to_string(syncPoint));
        mCallback = callback;
        mContext = context;
        return mCanBroadcast;
    }
    // This only notes the request and leaves mCallback and mContext set. After Close they may
    // point at a screen that is gone, so a test must not call them then.
    void CancelSyncPoint(int32_t syncPoint) override { Note("cancel sync point " + std::to_string(syncPoint)); }
    void BroadcastQuit(int32_t reason) override { Note("quit " + std::to_string(reason)); }
    bool IsSessionNotReadyForCoop() override { return mSessionNotReady; }
    void ReturnToGameShowLobby(cMiniGameInterface*) override { Note("lobby"); }
    // The handler is ignored and no answer follows. A test that needs one builds the answer event
    // and hands it to the screen itself.
    bool ShowDialog(uint32_t key, cFEEventHandler*) override {
        Note(key == fedialogkeys::HASH_DLG_QUIT_KXR_RANKED_CONFIRM ? "dialog ranked quit"
             : key == fedialogkeys::HASH_DLG_QUIT                  ? "dialog quit"
                                                                   : "dialog other");
        return true;
    }
    bool ShowKeyboardPrompts() override { return mKeyboard; }
    int32_t GetLocalControllerSlot() override { return mSlot; }
    bool OpenSplashPack() override { return true; }
    // Gives -1, the value ReleaseTexture also writes back, so no texture is held and the tests
    // check the recorded name instead.
    int32_t LoadSplashTexture(const char* name) override {
        Note(std::string("texture ") + name);
        return -1;
    }
    void ReleaseTexture(int32_t* handle) override { *handle = -1; }
    void CloseSplashPack() override {}
    // The pointer is into mText and holds only until the next call. The id is written in decimal,
    // so 0x14F43 comes out as "string 85827".
    const char* GetString(int32_t id) override {
        mText = "string " + std::to_string(id);
        return mText.c_str();
    }

    void Note(const std::string& line) { mCalls.push_back(line); }
    // Compares whole lines, so "quit 0" does not match "quit 9". It says nothing about order;
    // tests that care about order compare mCalls itself.
    bool Called(const std::string& line) const {
        for (const std::string& call : mCalls)
            if (call == line) return true;
        return false;
    }
    int32_t Count(const std::string& line) const {
        int32_t count = 0;
        // The comparison is a bool that adds 0 or 1 to the count.
        for (const std::string& call : mCalls) count += call == line;
        return count;
    }

    // Grows until a test clears it. Clearing just before a step ties the lines that follow to that
    // step.
    std::vector<std::string> mCalls;
    // The values below describe a plain run of the show: scene ready, event 0 of 4, sync points
    // accepted. One world serves all the cases of a test, so a value changed by one case is still
    // there for the next.
    cMiniGameInterface* mMiniGame = nullptr;
    bool mSceneReady = true;
    float mFrameTime = 0.0f;
    bool mGameShowFlow = true;
    int32_t mEventIndex = 0, mEventCount = 4;
    int32_t mMatchKind = 0;
    int32_t mPendingSyncs = 0;
    float mPendingSyncTime = 0.0f;
    std::string mMovieName;
    int32_t mMovieFrame = -1;
    tSyncCallback mCallback = nullptr;
    void* mContext = nullptr;
    // True leaves the splash waiting for the callback; false makes it treat the sync point as
    // reached at once.
    bool mCanBroadcast = true;
    bool mSessionNotReady = false;
    bool mKeyboard = false;
    // The pause screen takes this as the pausing player's slot when it opens, so it must be set
    // before Open.
    int32_t mSlot = 1;
    std::string mText;
};

// Fills in the name only. Dialog answers also need a kind and a value, so the pause test builds
// those by hand.
tFEEventRecord Named(uint32_t hash) {
    tFEEventRecord event;
    event.mNameHash = hash;
    return event;
}

class FEGSScreensTest : public ::testing::Test {
protected:
    // Layouts and world come first because creating and entering a screen uses both. If the
    // install fails, the assertion ends SetUp and googletest skips the test body but still runs
    // TearDown, where deleting the null manager does nothing.
    void SetUp() override {
        ASSERT_TRUE(samplelayouts::Install(
            {"gswrapper.txt", "gsmoviesubtitles.txt", "gssyncwarning.txt", "gssplash.txt", "gspause.txt"}));
        cFEGSWorld::Set(&mWorld);
        mManager = new cFEScreenManager(0);
    }
    void TearDown() override {
        // The manager goes while the world is still set, because a closing screen still calls it:
        // the wrapper plays its exit sound and the splash cancels its sync point.
        delete mManager;
        cFEGSWorld::Set(nullptr);
        samplelayouts::Remove();
        // These switches are global and outlive the fixture. Resetting them here also covers a
        // test that an assertion ended early, which would otherwise change the tests after it.
        gConfig.disable_minigame_wrapper = false;
        gConfig.online_disable_heartbeat = false;
        gConfig.disable_subtitles = false;
    }
    // The screen of the layout, entered as the front end enters it.
    template <class T>
    T* Open(const char* layout, int32_t id) {
        mScreen = mManager->CreateScreen(layout);
        // A fatal assertion can't be used in a function that returns a value, so this one reports
        // and the null return lets the caller's ASSERT_NE stop the test.
        EXPECT_NE(mScreen, nullptr) << layout;
        if (mScreen == nullptr) return nullptr;
        // The cast below is unchecked, so the id is what ties the layout to T. Pass the SCREEN_ID
        // of the same class as T.
        EXPECT_EQ(mScreen->GetScreenId(), id) << layout;
        // Entering already calls the world, for example "sound WrapperScreenEnter", so a case sets
        // its world values and clears mCalls before Open.
        mManager->AddScreen(mScreen, nullptr);
        return static_cast<T*>(mScreen->GetCustomScreen());
    }
    // The screen goes now, not with the fixture: what a case lends it (a minigame) must outlive it.
    void Close() {
        // The pointer that Open returned is dead after this. The fresh manager gives the next case
        // an empty start and TearDown something to delete.
        mManager->UnloadScreen(mScreen);
        delete mManager;
        mManager = new cFEScreenManager(0);
        mScreen = nullptr;
    }
    // Looks in the screen opened last, so it may be used only between Open and Close, which sets
    // mScreen to null.
    cFEWidget* Widget(const char* name) const { return mScreen->FindChild(HashName(name)); }
    // A missing widget counts as hidden. A check for hidden therefore passes on a misspelt name
    // too, and only a check for shown proves that the layout has the widget.
    static bool Shown(const cFEWidget* widget) { return widget != nullptr && widget->HasFlag(cFEWidget::VISIBLE); }

    cScriptedGSWorld mWorld;
    cFEScreenManager* mManager = nullptr;
    cFEScreen* mScreen = nullptr;
};

}  // namespace

// Needs no screen or world, so it runs without the fixture. An empty movie name in the table also
// means that the function must return false.
TEST(FEGSNames, EachTypeNamesItsMoviesAndPageAndTheBikeTutorialSharesTheLawnmowers) {
    struct tCase {
        int32_t mType;
        const char* mIntro;
        const char* mText;
        const char* mPage;
    };
    const tCase cases[] = {
        {0, "gameshow/shootinggalleryintro.bik", "data/movies/gameshow/shootinggalleryintro_text.bik",
         "kxr_instruction_shootinggallery.qzt"},
        {1, "gameshow/lawnmowerintro.bik", "data/movies/gameshow/lawnmowerintro_text.bik",
         "kxr_instruction_lawnmower.qzt"},
        {3, "gameshow/hamstrointro.bik", "data/movies/gameshow/hamstrointro_text.bik", "kxr_instruction_hamstro.qzt"},
        {5, "gameshow/lawnmowerintro.bik", "data/movies/gameshow/lawnmowerintro_text.bik",
         "kxr_instruction_lawnmower.qzt"},
        {6, "gameshow/bountyintro.bik", "data/movies/gameshow/bountyintro_text.bik", "kxr_instruction_bounty.qzt"},
        {10, "gameshow/stickitintro.bik", "data/movies/gameshow/stickitintro_text.bik", "kxr_instruction_stickit.qzt"},
        // Outside the table: no movies, the hamstro ball's page.
        {11, "", "", "kxr_instruction_hamstro.qzt"},
        {-1, "", "", "kxr_instruction_hamstro.qzt"},
    };
    for (const tCase& c : cases) {
        // The buffers start as "x" so that an untouched buffer can't pass for an empty result: for
        // type 11 the functions have to replace the "x" with "".
        char intro[256] = "x", text[256] = "x", page[256] = "x";
        EXPECT_EQ(fegs::IntroMovieName(c.mType, intro, sizeof(intro)), c.mIntro[0] != '\0') << c.mType;
        EXPECT_EQ(fegs::IntroTextMoviePath(c.mType, text, sizeof(text)), c.mText[0] != '\0') << c.mType;
        // The return value is not compared, because even a type outside the table gets a page.
        fegs::InstructionTextureName(c.mType, page, sizeof(page));
        EXPECT_STREQ(intro, c.mIntro) << c.mType;
        EXPECT_STREQ(text, c.mText) << c.mType;
        EXPECT_STREQ(page, c.mPage) << c.mType;
    }
    // A buffer too small gives nothing rather than a cut name.
    char small[8] = "x";
    // "gameshow/tankintro.bik" needs 23 bytes with its terminator and the buffer has 8. The result
    // must be false and an empty string, not "gamesho".
    EXPECT_FALSE(fegs::IntroMovieName(7, small, sizeof(small)));
    EXPECT_STREQ(small, "");
}

// Walks each case through START_INTRO, INTRO, INTRO_TEXT if there is an instruction movie, DELAY
// and SWITCH. Movie events and frame times drive the changes, and most steps compare the full list
// of calls.
TEST_F(FEGSScreensTest, TheWrapperPlaysTheIntroThenTheInstructionMovieThenHandsOver) {
    struct tCase {
        const char* mWhat;
        int32_t mType;  // -1: the arena, no minigame
        // The exact calls of the update that starts the intro, in order. The arena's list has no
        // "pending +1" because it holds no sync.
        std::vector<std::string> mStart;
        bool mInstructionMovie;
    };
    const tCase cases[] = {
        {"tank", 7, {"scoreboard off", "pending +1", "video gameshow/tankintro.bik 0"}, true},
        {"bike tutorial", 5, {"scoreboard off", "pending +1", "video gameshow/lawnmowerintro.bik 0"}, true},
        {"arena: the banter, nothing held", -1, {"scoreboard off", "video 203_kc_banter_05.bik 1"}, false},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mWhat);
        // Built in every case, but for type -1 it is not given to the world, which then reports no
        // minigame.
        cTestMiniGame game(c.mType, 5);
        mWorld.mMiniGame = c.mType >= 0 ? &game : nullptr;
        mWorld.mCalls.clear();
        // Must be false before Open, so that the first Update shows the wrapper staying in its
        // start state without a call.
        mWorld.mSceneReady = false;
        auto* wrapper = Open<cFEGSWrapper>("gswrapper.txt", cFEGSWrapper::SCREEN_ID);
        ASSERT_NE(wrapper, nullptr);
        EXPECT_EQ(wrapper->GetState(), cFEGSWrapper::STATE_START_INTRO);
        EXPECT_EQ(mWorld.mCalls, (std::vector<std::string>{"sound WrapperScreenEnter", "sound BanterVideoStart"}));
        // Nothing until the scene is ready.
        EXPECT_TRUE(wrapper->Update());
        EXPECT_EQ(wrapper->GetState(), cFEGSWrapper::STATE_START_INTRO);
        mWorld.mSceneReady = true;
        mWorld.mCalls.clear();
        EXPECT_TRUE(wrapper->Update());
        EXPECT_EQ(wrapper->GetState(), cFEGSWrapper::STATE_INTRO);
        // Compares whole vectors, so an extra, missing or reordered call fails as well.
        EXPECT_EQ(mWorld.mCalls, c.mStart);

        EXPECT_TRUE(wrapper->HandleEvent(Named(feevents::HASH_MOVIE_STARTED), 0));
        EXPECT_FALSE(Shown(Widget("w_black")));
        EXPECT_TRUE(mWorld.Called("pending -1"));
        mWorld.mCalls.clear();
        EXPECT_TRUE(wrapper->HandleEvent(Named(feevents::HASH_MOVIE_STOPPED), 0));
        EXPECT_TRUE(Shown(Widget("w_black")));
        // With an instruction movie the first stop queues that movie and it takes a second stop to
        // reach the delay. The arena gets there on the first.
        if (c.mInstructionMovie) {
            char path[256];
            // The path comes from the function the names test covers, so the bike tutorial is
            // expected to queue the lawnmower's text movie.
            fegs::IntroTextMoviePath(c.mType, path, sizeof(path));
            EXPECT_EQ(wrapper->GetState(), cFEGSWrapper::STATE_INTRO_TEXT);
            EXPECT_EQ(mWorld.mCalls, (std::vector<std::string>{"scoreboard off", std::string("queue ") + path}));
            mWorld.mCalls.clear();
            EXPECT_TRUE(wrapper->HandleEvent(Named(feevents::HASH_MOVIE_STOPPED), 0));
        }
        EXPECT_EQ(wrapper->GetState(), cFEGSWrapper::STATE_DELAY);
        EXPECT_FLOAT_EQ(wrapper->GetDelay(), cFEGSWrapper::INTRO_DELAY);
        // For the arena this is "-1", so the expected lines there are "camera intro -1" and "intro
        // audio -1".
        const std::string type = std::to_string(c.mType);
        EXPECT_EQ(mWorld.mCalls, (std::vector<std::string>{"sound BanterVideoStop", "render on", "camera intro " + type,
                                                           "intro audio " + type, "scoreboard on"}));
        // The delay runs on the scene's clock, then the event's screen takes over.
        mWorld.mFrameTime = 6.5f;
        EXPECT_TRUE(wrapper->Update());
        EXPECT_EQ(wrapper->GetState(), cFEGSWrapper::STATE_DELAY);
        mWorld.mFrameTime = 0.5f;
        EXPECT_TRUE(wrapper->Update());
        EXPECT_EQ(wrapper->GetState(), cFEGSWrapper::STATE_SWITCH);
        mWorld.mCalls.clear();
        // False marks the hand-over; the updates before it returned true. The scoreboard is asked
        // for again just before the change of screen.
        EXPECT_FALSE(wrapper->Update());
        const char* target = c.mType >= 0 ? "go to GSTestHud" : "go to another screen";
        EXPECT_EQ(mWorld.mCalls, (std::vector<std::string>{"scoreboard on", target}));
        // Only start is taken from the players.
        EXPECT_TRUE(wrapper->HandleInput(cFEGSWrapper::INPUT_START, 0));
        EXPECT_FALSE(wrapper->HandleInput(18, 0));
        mWorld.mCalls.clear();
        Close();
        EXPECT_TRUE(mWorld.Called("sound WrapperScreenExit"));
        // The world is shared by the cases, so a step left at 0.5 would run in the next case's
        // first updates.
        mWorld.mFrameTime = 0.0f;
    }
}

// The list depends on the movie's name, the show flow, the minigame's type and the event index.
// With 4 events, index 4 counts as the last and moves the lawnmower from list 1 to list 11, while
// index 2 keeps list 1.
TEST_F(FEGSScreensTest, TheSubtitlesPickTheMoviesCueListAndWalkItsCues) {
    struct tCase {
        const char* mWhat;
        int32_t mType;  // -1: no minigame
        bool mShowFlow;
        int32_t mEventIndex;
        const char* mMovie;
        // The index is set even when no subtitles follow: the tank's instruction movie gives 7 and
        // stays inactive.
        int32_t mIndex;
        bool mActive;
    };
    const tCase cases[] = {
        {"the tank's intro", 7, true, 0, "data/movies/gameshow/tankintro.bik", 7, true},
        {"the lawnmower, not the last event", 1, true, 2, "data/movies/gameshow/lawnmowerintro.bik", 1, true},
        {"the lawnmower as the last event", 1, true, 4, "data/movies/gameshow/lawnmowerintro.bik", 11, true},
        {"an instruction movie: no subtitles", 7, true, 0, "data/movies/gameshow/tankintro_TEXT.bik", 7, false},
        {"an outro", 7, true, 0, "data/movies/gameshow_outro.bik", 13, true},
        {"the show without a minigame", -1, true, 0, "data/movies/203_kc_banter_05.bik", 12, true},
        {"outside the show", 7, false, 0, "data/movies/sample_intro.bik", 14, true},
        {"the name's walk ends at its dot", 7, true, 0, "data/movies/tank.x_text", 7, true},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mWhat);
        cTestMiniGame game(c.mType, 5);
        mWorld.mMiniGame = c.mType >= 0 ? &game : nullptr;
        mWorld.mGameShowFlow = c.mShowFlow;
        mWorld.mEventIndex = c.mEventIndex;
        auto* subtitles = Open<cFEGSMovieSubtitles>("gsmoviesubtitles.txt", cFEGSMovieSubtitles::SCREEN_ID);
        ASSERT_NE(subtitles, nullptr);
        // The name has to be in place before the start event, since that is when the list is
        // picked.
        mWorld.mMovieName = c.mMovie;
        // False leaves the event unclaimed, although the subtitles have acted on it.
        EXPECT_FALSE(subtitles->HandleEvent(Named(feevents::HASH_MOVIE_STARTED), 0));
        EXPECT_EQ(subtitles->GetMovieIndex(), c.mIndex);
        EXPECT_EQ(subtitles->IsActive(), c.mActive);
        Close();
    }
    mWorld.mGameShowFlow = true;
    mWorld.mEventIndex = 0;
}

TEST_F(FEGSScreensTest, ACueShowsFromItsFirstFrameToItsLastAndTheListEndsAtAnEmptyCue) {
    cTestMiniGame game(0, 5);
    mWorld.mMiniGame = &game;
    auto* subtitles = Open<cFEGSMovieSubtitles>("gsmoviesubtitles.txt", cFEGSMovieSubtitles::SCREEN_ID);
    ASSERT_NE(subtitles, nullptr);
    mWorld.mMovieName = "data/movies/gameshow/shootinggalleryintro.bik";
    subtitles->HandleEvent(Named(feevents::HASH_MOVIE_STARTED), 0);
    // The shooting gallery: {40, 180, 0x14F3A}, {180, 350, 0x14F43}, then the end.
    struct tStep {
        int32_t mFrame;
        bool mShown;
        int32_t mCue;
    };
    // The last frame is exclusive: 179 still shows cue 0 and 180 hides it. One update either moves
    // to the next cue or shows it, so frame 180 appears twice, first hidden on cue 1 and then
    // shown. Cue 2 is the end, and frame 900 changes nothing more.
    const tStep steps[] = {{-1, false, 0},  {39, false, 0}, {40, true, 0},   {179, true, 0},
                           {180, false, 1}, {180, true, 1}, {350, false, 2}, {900, false, 2}};
    for (const tStep& step : steps) {
        mWorld.mMovieFrame = step.mFrame;
        EXPECT_TRUE(subtitles->Update());
        EXPECT_EQ(Shown(Widget("w_subtitles")), step.mShown) << step.mFrame;
        EXPECT_EQ(subtitles->GetCurrentCue(), step.mCue) << step.mFrame;
    }
    // Hiding the widget leaves its text alone, so the second cue's string can still be read after
    // the list has ended.
    EXPECT_EQ(static_cast<cFEText*>(Widget("w_text"))->GetText(), std::string("string ") + std::to_string(0x14F43));
    // The movie's stop hides the text and ends the walk; the switch keeps subtitles off.
    subtitles->HandleEvent(Named(feevents::HASH_MOVIE_STOPPED), 0);
    EXPECT_FALSE(subtitles->IsActive());
    subtitles->HandleEvent(Named(feevents::HASH_MOVIE_STARTED), 0);
    gConfig.disable_subtitles = true;
    // Frame 50 lies inside the first cue, 40 to 180, so it is the switch that keeps the text
    // hidden.
    mWorld.mMovieFrame = 50;
    subtitles->Update();
    EXPECT_FALSE(Shown(Widget("w_subtitles")));
    // The table's edges.
    EXPECT_EQ(cFEGSMovieSubtitles::GetCue(5, 0).mStringId, 0);
    EXPECT_EQ(cFEGSMovieSubtitles::GetCue(15, 0).mStringId, 0);
    EXPECT_EQ(cFEGSMovieSubtitles::GetCue(-1, 0).mStringId, 0);
    // List 12 has its last cue at 8. Cue 9 is the end mark, with a first frame of -1.
    EXPECT_EQ(cFEGSMovieSubtitles::GetCue(12, 8).mStringId, 0x1600A);
    EXPECT_EQ(cFEGSMovieSubtitles::GetCue(12, 9).mFirstFrame, -1);
    // A cue number past the end also gives an empty cue, so a caller may ask without knowing the
    // list's length.
    EXPECT_EQ(cFEGSMovieSubtitles::GetCue(0, 16).mStringId, 0);
}

TEST_F(FEGSScreensTest, TheSyncWarningShowsWhileSyncsArePendingForMoreThanThreeSeconds) {
    auto* warning = Open<cFEGSSyncWarning>("gssyncwarning.txt", cFEGSSyncWarning::SCREEN_ID);
    ASSERT_NE(warning, nullptr);
    struct tStep {
        int32_t mPending;
        float mTime;
        bool mShown;
    };
    // Both conditions must hold: exactly 3.0 seconds is not enough, and no pending sync hides the
    // warning even at 5.0. The steps share one screen, so the last one also proves that a shown
    // warning goes away.
    const tStep steps[] = {{0, 10.0f, false}, {1, 3.0f, false}, {1, 3.1f, true}, {2, 5.0f, true}, {0, 5.0f, false}};
    for (const tStep& step : steps) {
        mWorld.mPendingSyncs = step.mPending;
        mWorld.mPendingSyncTime = step.mTime;
        EXPECT_TRUE(warning->Update());
        EXPECT_EQ(warning->IsShown(), step.mShown) << step.mPending << " " << step.mTime;
    }
}

TEST_F(FEGSScreensTest, TheSplashHoldsThePageUntilTheSyncPointThenShowsTheCashPrizesAndLeaves) {
    // Type 5 is the bike tutorial, which is why the lawnmower's page is expected below.
    cTestMiniGame game(5, 5);
    mWorld.mMiniGame = &game;
    auto* splash = Open<cFEGSSplash>("gssplash.txt", cFEGSSplash::SCREEN_ID);
    ASSERT_NE(splash, nullptr);
    EXPECT_TRUE(mWorld.Called("texture kxr_instruction_lawnmower.qzt"));
    EXPECT_TRUE(mWorld.Called("sound SplashScreenEnter"));
    EXPECT_FALSE(Shown(Widget("w_help")));
    EXPECT_TRUE(Shown(Widget("w_wait")));
    EXPECT_EQ(splash->GetState(), cFEGSSplash::STATE_FIRST_SYNC);
    // The sync point is due after ten seconds: 9.5 sends nothing and the next 0.5 sends it once.
    mWorld.mFrameTime = 9.5f;
    splash->Update();
    EXPECT_FALSE(mWorld.Called("sync point 7"));
    mWorld.mFrameTime = 0.5f;
    splash->Update();
    EXPECT_EQ(splash->GetState(), cFEGSSplash::STATE_WAITING);
    EXPECT_EQ(mWorld.Count("sync point 7"), 1);
    // Every machine reached it: the cash-prize page for six seconds, then the wait for "EndSplash".
    ASSERT_NE(mWorld.mCallback, nullptr);
    // Stands in for the arrival of the other machines. The context goes back exactly as the splash
    // passed it in.
    mWorld.mCallback(7, mWorld.mContext);
    EXPECT_EQ(splash->GetState(), cFEGSSplash::STATE_CASH_PRIZES);
    EXPECT_TRUE(mWorld.Called("texture kxr_instruction_cashprizes.qzt"));
    EXPECT_FALSE(Shown(Widget("w_wait")));
    // An early "EndSplash" is taken but changes nothing, since the prize page has to run its six
    // seconds first. The one sent in END_WAIT makes the splash leave.
    EXPECT_TRUE(splash->HandleEvent(Named(HashName("EndSplash")), 0));
    EXPECT_EQ(splash->GetState(), cFEGSSplash::STATE_CASH_PRIZES);
    mWorld.mFrameTime = 6.0f;
    splash->Update();
    EXPECT_EQ(splash->GetState(), cFEGSSplash::STATE_END_WAIT);
    EXPECT_TRUE(splash->HandleEvent(Named(HashName("EndSplash")), 0));
    EXPECT_EQ(splash->GetState(), cFEGSSplash::STATE_LEAVE);
    // Without a screen to go back to the request is refused and asked again on the next update.
    EXPECT_TRUE(splash->Update());
    EXPECT_EQ(splash->GetState(), cFEGSSplash::STATE_LEAVE);
    // Select, back and start are the splash's.
    for (int32_t action : {18, 20, 35}) EXPECT_TRUE(splash->HandleInput(action, 0)) << action;
    // An action outside the three is left for others to handle.
    EXPECT_FALSE(splash->HandleInput(19, 0));
    EXPECT_EQ(splash->GetQuitsSent(), 0);
}

TEST_F(FEGSScreensTest, ASplashWhoseOthersNeverArriveQuitsOnceASecondAtMost) {
    struct tCase {
        const char* mWhat;
        bool mHeartbeatOff;
        int32_t mQuits;
    };
    const tCase cases[] = {{"the quit repeats once a second", false, 3}, {"no heartbeat: no quit", true, 0}};
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mWhat);
        gConfig.online_disable_heartbeat = c.mHeartbeatOff;
        mWorld.mCalls.clear();
        // The fixture's world has no minigame here, so this also runs the splash without one.
        auto* splash = Open<cFEGSSplash>("gssplash.txt", cFEGSSplash::SCREEN_ID);
        ASSERT_NE(splash, nullptr);
        mWorld.mFrameTime = 10.0f;
        splash->Update();
        // One frame of fifty seconds carries the wait past the start of the quits, yet it adds one
        // quit at most, because the total after the small frames is still 3.
        mWorld.mFrameTime = 50.0f;
        splash->Update();
        // Twenty-five frames of a tenth of a second: the first quit and two more.
        mWorld.mFrameTime = 0.1f;
        // These frames add 2.5 seconds, room for repeats one and two seconds after the first quit
        // but not for a third. With the heartbeat off, the splash stays in WAITING and sends none.
        for (int32_t frame = 0; frame < 25; ++frame) splash->Update();
        EXPECT_EQ(splash->GetState(), cFEGSSplash::STATE_WAITING);
        EXPECT_EQ(mWorld.Count("quit 9"), c.mQuits);
        EXPECT_EQ(splash->GetQuitsSent(), c.mQuits);
        Close();
        // The screen went before its sync point was reached: its callback goes with it.
        EXPECT_TRUE(mWorld.Called("cancel sync point 7"));
    }
}

TEST_F(FEGSScreensTest, TheSplashLeavesAtOnceWithoutAWrapperOrCashPrizesAndAloneReachesItsSyncPoint) {
    struct tCase {
        const char* mWhat;
        bool mNoWrapper;
        int32_t mCategory;
        int32_t mState;
    };
    // The state is read right after Open, without an update, so leaving is decided on entry. The
    // third row shows that neither condition holds by default.
    const tCase cases[] = {{"switch set", true, 5, cFEGSSplash::STATE_LEAVE},
                           {"arena kind 4", false, 4, cFEGSSplash::STATE_LEAVE},
                           {"neither", false, 5, cFEGSSplash::STATE_FIRST_SYNC}};
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mWhat);
        gConfig.disable_minigame_wrapper = c.mNoWrapper;
        cTestMiniGame game(2, c.mCategory);
        mWorld.mMiniGame = &game;
        auto* splash = Open<cFEGSSplash>("gssplash.txt", cFEGSSplash::SCREEN_ID);
        ASSERT_NE(splash, nullptr);
        EXPECT_EQ(splash->GetState(), c.mState);
        Close();
    }
    // The loop ends with the switch off; setting it again keeps the second half independent of the
    // order of the rows.
    gConfig.disable_minigame_wrapper = false;
    // Nothing to broadcast the sync point: it is reached at once.
    mWorld.mCanBroadcast = false;
    cTestMiniGame game(2, 5);
    mWorld.mMiniGame = &game;
    auto* splash = Open<cFEGSSplash>("gssplash.txt", cFEGSSplash::SCREEN_ID);
    ASSERT_NE(splash, nullptr);
    // Ten seconds in one step sends the sync point. The refused broadcast takes the splash past
    // WAITING to the prize page in the same update, with no callback run.
    mWorld.mFrameTime = 10.0f;
    splash->Update();
    EXPECT_EQ(splash->GetState(), cFEGSSplash::STATE_CASH_PRIZES);
}

TEST_F(FEGSScreensTest, ThePauseTakesOnlyThePausingPlayersStartAndHoldsTheMinigame) {
    struct tCase {
        const char* mWhat;
        // mPausingSlot is the slot that opened the pause and mSlot the one the input comes from. A
        // pausing slot of 16 stands for every slot, so slot 3 may resume there.
        int32_t mPausingSlot, mSlot, mAction;
        bool mHandled, mResumed;
    };
    const tCase cases[] = {
        {"the pausing player's start resumes", 1, 1, 35, true, true},
        {"another player's start is swallowed", 1, 2, 35, true, false},
        {"another player's select is swallowed", 1, 2, 18, true, false},
        {"back is swallowed", 1, 1, 20, true, false},
        {"select goes to the menu", 1, 1, 18, false, false},
        {"every slot pauses: any start resumes", 16, 3, 35, true, true},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mWhat);
        cTestMiniGame game(7, 5);
        // The pause resumes by itself once the event is no longer running, so each case starts
        // with one that is.
        game.mState = cMiniGameInterface::STATE_RUNNING;
        mWorld.mMiniGame = &game;
        mWorld.mSlot = c.mPausingSlot;
        auto* pause = Open<cFEGSPause>("gspause.txt", cFEGSPause::SCREEN_ID);
        ASSERT_NE(pause, nullptr);
        EXPECT_EQ(game.mPaused, 1);
        EXPECT_EQ(pause->GetPausingSlot(), c.mPausingSlot);
        EXPECT_EQ(pause->HandleInput(c.mAction, c.mSlot), c.mHandled);
        EXPECT_EQ(pause->HasResumed(), c.mResumed);
        // Resuming asks the frame screen to exit; a swallowed input must leave no such request.
        EXPECT_EQ(mScreen->GetRequestType() == cFEScreen::REQUEST_EXIT, c.mResumed);
        Close();
        // Checked in every case, so the hold on the minigame ends with the screen even when the
        // player did not resume.
        EXPECT_EQ(game.mPaused, 0);
    }
}

TEST_F(FEGSScreensTest, ThePauseResumesWhenTheEventStopsRunningAndQuitsThroughItsQuestion) {
    cTestMiniGame game(7, 5);
    game.mState = cMiniGameInterface::STATE_RUNNING;
    mWorld.mMiniGame = &game;
    auto* pause = Open<cFEGSPause>("gspause.txt", cFEGSPause::SCREEN_ID);
    ASSERT_NE(pause, nullptr);
    // A running event must not end the pause. The change to TIME_UP below is what makes the next
    // update resume.
    EXPECT_TRUE(pause->Update());
    EXPECT_FALSE(pause->HasResumed());
    game.mState = cMiniGameInterface::STATE_TIME_UP;
    EXPECT_TRUE(pause->Update());
    EXPECT_TRUE(pause->HasResumed());
    EXPECT_TRUE(mWorld.Called("sound ReturnToPlay"));
    Close();

    struct tCase {
        int32_t mMatchKind;
        uint32_t mDialog;
        const char* mShown;
    };
    const tCase cases[] = {{1, fedialogkeys::HASH_DLG_QUIT_KXR_RANKED_CONFIRM, "dialog ranked quit"},
                           {2, fedialogkeys::HASH_DLG_QUIT, "dialog quit"}};
    for (const tCase& c : cases) {
        // The part above left the minigame in TIME_UP, which would make the new pause resume on an
        // update.
        game.mState = cMiniGameInterface::STATE_RUNNING;
        mWorld.mMatchKind = c.mMatchKind;
        mWorld.mCalls.clear();
        pause = Open<cFEGSPause>("gspause.txt", cFEGSPause::SCREEN_ID);
        ASSERT_NE(pause, nullptr);
        EXPECT_TRUE(pause->HandleEvent(Named(HashName("Quit")), 0));
        EXPECT_TRUE(mWorld.Called(c.mShown)) << c.mMatchKind;
        tFEEventRecord answer;
        answer.mKind = cFEDialogManager::EVENT_KIND_ANSWER;
        // An answer carries the key of its question as its name, so it has to match the dialog
        // that this match kind shows: 1 for the ranked one, 2 for the plain one.
        answer.mNameHash = c.mDialog;
        // The value field is signed, so the unsigned hash is cast; its 32 bits stay the same.
        answer.mValue = static_cast<int32_t>(HashName("No"));
        // "No" is handled too, but the game must stay out of the lobby until "Yes" comes on the
        // same screen.
        EXPECT_TRUE(pause->HandleEvent(answer, 0));
        EXPECT_FALSE(mWorld.Called("lobby"));
        answer.mValue = static_cast<int32_t>(feevents::HASH_YES);
        EXPECT_TRUE(pause->HandleEvent(answer, 0));
        EXPECT_TRUE(mWorld.Called("lobby"));
        EXPECT_TRUE(mWorld.Called("sound QuitGame"));
        EXPECT_FALSE(mWorld.Called("quit 0"));
        Close();
    }
    // An online session not ready for co-op hears the quit.
    mWorld.mSessionNotReady = true;
    pause = Open<cFEGSPause>("gspause.txt", cFEGSPause::SCREEN_ID);
    ASSERT_NE(pause, nullptr);
    tFEEventRecord yes;
    yes.mKind = cFEDialogManager::EVENT_KIND_ANSWER;
    // The match kind is still 2 from the last case, so the answer names the plain quit question.
    yes.mNameHash = fedialogkeys::HASH_DLG_QUIT;
    yes.mValue = static_cast<int32_t>(feevents::HASH_YES);
    pause->HandleEvent(yes, 0);
    // mCalls was not cleared, but the last case ended by checking that "quit 0" was absent, so the
    // line found here comes from this answer.
    EXPECT_TRUE(mWorld.Called("quit 0"));
    // "Resume" from the menu.
    EXPECT_TRUE(pause->HandleEvent(Named(HashName("Resume")), 0));
    EXPECT_TRUE(pause->HasResumed());
    Close();  // before the minigame it holds goes
}
