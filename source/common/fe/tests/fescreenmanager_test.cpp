// The game's screen manager: the loading screen's states and messages, the black underlay's lock, the
// friends key, the render layers' projection, the screen sets' start-up work, and the handler services
// that reach it.
#include "source/common/fe/fescreenmanager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "library/frontendlib/common/femanager.h"
#include "library/movielib/common/frontendmoviemanager.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/hash.h"
#include "source/common/ai/gameservices/handlerservices.h"
#include "source/common/ai/gameservices/minigameservices.h"
#include "source/common/ai/gameservices/slotmachineservices.h"
#include "source/common/audio/audiomanager.h"
#include "source/common/core/config.h"
#include "source/common/core/controller.h"
#include "source/common/core/customtestmanager.h"
#include "source/common/core/rumble.h"
#include "source/common/fe/feeventnames.h"
#include "source/common/fe/fegamedata.h"
#include "source/common/fe/fescreen.h"
#include "source/common/fe/fesynchronizer.h"
#include "source/common/fe/fesystem.h"
#include "source/common/flow/flow.h"

namespace {

// One event as a recorder heard it, cut down to its name hash and value. The equality operator
// lets a test compare a whole vector of them at once, so a missing, extra or misplaced event fails
// as surely as a wrong one.
struct tSent {
    uint32_t mName;
    int32_t mValue;
    bool operator==(const tSent& other) const { return mName == other.mName && mValue == other.mValue; }
};
// Shared by every cLoadingRecorder, whether it sits on the loading layout or on the screen made
// from slot.txt. An entry does not say which screen heard it, so tests clear the list just before
// the call they want to observe.
std::vector<tSent> gLoadingEvents;
// Indexed by the number given to cLayerRecorder: 0 for the Options root, 1 for watch_face and 2
// for MGEMGolfBooth. The fixture does not zero these, so a test sets the entries it reads to zero
// before it renders.
int32_t gLayerDraws[3] = {};

// The loading layout's screen as the in-game screens will give it: it keeps the named events it hears,
// and takes the named events offered to it.
class cLoadingRecorder : public cFECustomScreen {
public:
    // Keeps the record's name and value and drops its kind. It appends to the same list as
    // HandleNamedEvent, so the order between the two ways of delivery is preserved.
    bool HandleEvent(const tFEEventRecord& event, uint32_t) override {
        gLoadingEvents.push_back({event.mNameHash, event.mValue});
        return true;
    }
    // The event is recorded before the answer is chosen, so a refused one is still seen. Only
    // HideHUD returns 1, which gives the tests one name that a screen takes and leaves every other
    // name as one that it does not.
    int32_t HandleNamedEvent(uint32_t, uint32_t name, int32_t value) override {
        gLoadingEvents.push_back({name, value});
        return name == HashName("HideHUD") ? 1 : 0;
    }
};

// A screen drawn in a render layer counts its draws.
class cLayerRecorder : public cFECustomScreen {
public:
    // The number is used as an index into gLayerDraws without a check, so it has to be 0, 1 or 2.
    // A further recorder needs a larger array first.
    explicit cLayerRecorder(int32_t which) : mWhich(which) {}
    void PreRender() override { ++gLayerDraws[mWhich]; }
    int32_t mWhich;
};

// Stands in for reading a layout from disk. The results are string literals, so the pointers stay
// valid after the call. An unlisted name such as missing.txt gives null, which the tests use for a
// screen that cannot be made. Two names share the watch_face root, so a screen made from either
// gets the same kind of recorder.
const char* LayoutText(const char* layout) {
    const std::string name = layout;
    if (name == "loading.txt") return "cFEScreen LoadingScreen { }\n";
    if (name == "black.txt") return "cFEScreen Black { }\n";
    if (name == "dlg_on_call.txt") return "cFEScreen DlgOnCall { }\n";
    if (name == "dlg_remote_ready.txt") return "cFEScreen DlgRemoteReady { cFEText texty { } }\n";
    if (name == "layer0.txt") return "cFEScreen Options { }\n";
    if (name == "layer5.txt") return "cFEScreen watch_face { }\n";
    if (name == "watch_face.txt") return "cFEScreen watch_face { }\n";
    if (name == "layer21.txt") return "cFEScreen MGEMGolfBooth { }\n";
    if (name == "slot.txt") return "cFEScreen slot_machine { }\n";
    return nullptr;
}

// Chosen by the layout's root name and not by its file name: layer21.txt has the root
// MGEMGolfBooth and so gets recorder 2. Each call makes a new object and keeps no pointer to it.
// Null, as for Black or DlgOnCall, leaves the screen without a class of its own.
cFECustomScreen* CustomScreen(const char* row) {
    const std::string name = row;
    if (name == "LoadingScreen") return new cLoadingRecorder;
    if (name == "Options") return new cLayerRecorder(0);
    if (name == "watch_face") return new cLayerRecorder(1);
    if (name == "MGEMGolfBooth") return new cLayerRecorder(2);
    if (name == "slot_machine") return new cLoadingRecorder;
    return nullptr;
}

// Counts the posts with this name among those the audio manager still keeps, comparing the text
// and passing over empty slots. Earlier posts count too, so a caller that wants the effect of one
// call clears the posts before it.
int32_t CountNamedPosts(const char* name) {
    const cAudioManager& audio = cAudioManager::Instance();
    int32_t count = 0;
    for (int32_t i = 0; i < cAudioManager::NUM_KEPT_POSTS; ++i)
        if (const cAudioManager::tNamedPost* post = audio.GetNamedPost(i);
            post != nullptr && std::string(post->mName) == name)
            ++count;
    return count;
}

// Gives each test its own manager over the layouts above. Much of what the manager touches is
// global (the factory's hooks, the flow, the controller's rumble, the screen set), so TearDown
// puts those back for the next test.
class FEScreenManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        cFEScreenFactory::tTestHooks hooks;
        hooks.mLayoutText = LayoutText;
        hooks.mCustomScreen = CustomScreen;
        // The golf booth's and the slot machine's rows have their classes: the recorders stand in.
        hooks.mEveryRow = true;
        // The hooks must be in place before InitResidentLayouts runs below, because the loading
        // layout it makes has to come from LayoutText and carry the recorder.
        cFEScreenFactory::SetTestHooks(hooks);
        gLoadingEvents.clear();
        cAudioManager::Instance().ClearNamedPosts();
        mManager = new cFEScreenManager(0);
        mManager->InitResidentLayouts();
        // Cleared a second time because the resident layouts now exist and their recorder may have
        // heard events during the set-up. Each test therefore starts from an empty list.
        gLoadingEvents.clear();
    }
    void TearDown() override {
        delete mManager;
        cFEScreenFactory::SetTestHooks({});
        cController::SuspendRumble(false);
        // Some tests register a cFlow that is a local of the test body, and that object is gone
        // once the body has returned. The pointer is dropped before the switch below, since
        // switching sets can ask the flow for a change.
        cFlow::SetInstance(nullptr);
        cFESystem::SwitchScreenSet(cFESystem::SCREEN_SET_NONE);
    }
    cFEScreenManager& Manager() { return *mManager; }
    // Walks the sibling chain from the first overlay and compares pointers, so only the manager's
    // own loading layout counts, not another screen with the same root. An empty chain answers
    // false. The cast is needed because the sibling link is declared with a base type.
    bool LoadingIsOverlay() const {
        for (const cFEScreen* s = mManager->GetFirstOverlay(); s != nullptr;
             s = static_cast<const cFEScreen*>(s->mNextSibling))
            if (s == mManager->GetResidentLayout(cFEScreenManager::LOADING)) return true;
        return false;
    }
    cFEScreenManager* mManager = nullptr;
};

}  // namespace

TEST_F(FEScreenManagerTest, ActivateLoadingMovesEachStateAsItsKindAndFadeSay) {
    using S = cFEScreenManager;
    const uint32_t LEVEL = feevents::HASH_LEVEL_CHANGE;
    const uint32_t SETUP = feevents::HASH_SETUP_LOADING_SCREEN;
    const tSent showNow{feevents::HASH_SHOW_NOW, 0};
    // The value field is signed while the hashes are unsigned, so the hash is cast explicitly; the
    // braces would otherwise refuse the narrowing.
    const tSent hideBlack{SETUP, static_cast<int32_t>(feevents::HASH_HIDE_BLACK)};
    struct tCase {
        int32_t mFrom;
        uint32_t mValue;
        bool mFade;
        int32_t mTo;
        std::vector<tSent> mSent;
        int32_t mActivateCues;
    };
    // From NONE the set-up event carries the value, then the fade flag picks FADE_IN with
    // FADING_IN or SHOW_NOW with SHOWN, and the cue plays. From STARTUP or LEAVING the fade flag
    // has no effect: the state becomes SHOWN without a cue, and a nonzero value such as LEVEL
    // first sends the set-up event with HIDE_BLACK. FADING_IN and SHOWN stay as they are and send
    // nothing.
    const tCase cases[] = {
        {S::LOADING_NONE, 0, true, S::LOADING_FADING_IN, {{SETUP, 0}, {feevents::HASH_FADE_IN, 0}}, 1},
        {S::LOADING_NONE, LEVEL, false, S::LOADING_SHOWN, {{SETUP, static_cast<int32_t>(LEVEL)}, showNow}, 1},
        {S::LOADING_STARTUP, 0, true, S::LOADING_SHOWN, {showNow}, 0},
        {S::LOADING_STARTUP, LEVEL, false, S::LOADING_SHOWN, {hideBlack, showNow}, 0},
        {S::LOADING_LEAVING, 0, false, S::LOADING_SHOWN, {showNow}, 0},
        {S::LOADING_LEAVING, LEVEL, true, S::LOADING_SHOWN, {hideBlack, showNow}, 0},
        {S::LOADING_FADING_IN, LEVEL, false, S::LOADING_FADING_IN, {}, 0},
        {S::LOADING_SHOWN, LEVEL, true, S::LOADING_SHOWN, {}, 0},
    };
    for (const tCase& c : cases) {
        // The state is written directly so that each row can start anywhere, but this does not
        // touch the nesting count. That count is zero here because the previous row ended with a
        // BeginLoading.
        Manager().mLoadingState = c.mFrom;
        gLoadingEvents.clear();
        cAudioManager::Instance().ClearNamedPosts();
        // The suspension is lifted and the remote-ready notice is raised first, so that the checks
        // below can only pass if ActivateLoading itself changes both.
        cController::SuspendRumble(false);
        Manager().ShowRemoteReady();
        Manager().ActivateLoading(c.mValue, c.mFade);
        const std::string at = "from " + std::to_string(c.mFrom) + " value " + std::to_string(c.mValue);
        EXPECT_EQ(Manager().GetLoadingState(), c.mTo) << at;
        EXPECT_EQ(gLoadingEvents, c.mSent) << at;
        EXPECT_EQ(CountNamedPosts("LoadingActivate"), c.mActivateCues) << at;
        // The first nesting puts the loading layout over the screens and suspends the vibration; the
        // remote-ready notice goes.
        EXPECT_TRUE(LoadingIsOverlay()) << at;
        EXPECT_EQ(Manager().GetTopOverlayCount(), 1) << at;
        EXPECT_TRUE(IsRumbleSuspended()) << at;
        EXPECT_FALSE(Manager().IsRemoteReadyShown()) << at;
        // Pops the one nesting this row added and must answer true, as it was the last. It is an
        // ASSERT because a nesting left over would make the overlay count of the next row 2
        // instead of 1.
        ASSERT_TRUE(Manager().BeginLoading()) << at;
        EXPECT_FALSE(LoadingIsOverlay()) << at;
    }
}

// Despite its name, BeginLoading ends a load: it pops one nesting that ActivateLoading pushed.
// With two pushed, the first pop answers false and leaves SHOWN, the second answers true and moves
// to LEAVING, and a third finds nothing to pop.
TEST_F(FEScreenManagerTest, OnlyTheLastBeginLoadingEndsItAndTheFifthUpdateDeactivates) {
    // The vibration option decides whether the last pop lifts the rumble suspension, so it is set
    // explicitly for this half of the test and turned round for the second half.
    SetRumbleOff(false);
    Manager().ActivateLoading(feevents::HASH_FLOW_CHANGE, false);
    Manager().ActivateLoading(0, false);
    EXPECT_EQ(Manager().GetTopOverlayCount(), 2);
    EXPECT_FALSE(Manager().BeginLoading()) << "one nesting is left";
    EXPECT_EQ(Manager().GetLoadingState(), cFEScreenManager::LOADING_SHOWN);
    EXPECT_TRUE(Manager().BeginLoading());
    EXPECT_EQ(Manager().GetLoadingState(), cFEScreenManager::LOADING_LEAVING);
    EXPECT_FALSE(IsRumbleSuspended()) << "the last pop lifts the suspension while vibration is on";
    // A second end finds the count at zero and changes nothing.
    EXPECT_FALSE(Manager().BeginLoading());
    // LEAVING lasts through four updates. The fifth moves to NONE and posts the deactivate cue,
    // and the sixth must not post it again, so the count stays at 1.
    for (int32_t update = 1; update <= 4; ++update) {
        Manager().Update(0.016f, false);
        EXPECT_EQ(Manager().GetLoadingState(), cFEScreenManager::LOADING_LEAVING) << update;
        EXPECT_EQ(CountNamedPosts("LoadingDeactivate"), 0) << update;
    }
    Manager().Update(0.016f, false);
    EXPECT_EQ(Manager().GetLoadingState(), cFEScreenManager::LOADING_NONE);
    EXPECT_EQ(CountNamedPosts("LoadingDeactivate"), 1);
    Manager().Update(0.016f, false);
    EXPECT_EQ(CountNamedPosts("LoadingDeactivate"), 1);

    // With the vibration option off the end of the load keeps it suspended.
    SetRumbleOff(true);
    Manager().ActivateLoading(0, false);
    Manager().BeginLoading();
    EXPECT_TRUE(IsRumbleSuspended());
}

TEST_F(FEScreenManagerTest, BlockingIsTheStartUpAndShownStatesAndAFadeEndsInShown) {
    struct tCase {
        int32_t mState;
        bool mBlocking;
        bool mActive;
    };
    // The states are given as raw numbers here. Every nonzero state is active but only 1 and 3
    // block, so states 2 and 4 are the ones that tell the two questions apart.
    for (const tCase& c : {tCase{0, false, false}, tCase{1, true, true}, tCase{2, false, true}, tCase{3, true, true},
                           tCase{4, false, true}}) {
        Manager().mLoadingState = c.mState;
        EXPECT_EQ(Manager().IsLoadingBlocking(), c.mBlocking) << c.mState;
        EXPECT_EQ(Manager().IsLoadingActive(), c.mActive) << c.mState;
    }
    Manager().mLoadingState = 0;
    Manager().ActivateLoading(0, true);
    EXPECT_EQ(Manager().GetLoadingState(), cFEScreenManager::LOADING_FADING_IN);
    // A single update ends the fade: FADING_IN becomes SHOWN and SHOW_NOW is sent. By then the
    // list also holds the events of the activation, which is why only its last entry is compared.
    Manager().Update(0.016f, false);
    EXPECT_EQ(Manager().GetLoadingState(), cFEScreenManager::LOADING_SHOWN);
    EXPECT_EQ(gLoadingEvents.back(), (tSent{feevents::HASH_SHOW_NOW, 0}));
}

TEST_F(FEScreenManagerTest, TheLoadingMessageKeepsTheHigherPriorityAnd255Characters) {
    struct tStep {
        int32_t mPriority;
        const char* mText;
        const char* mKept;
        int32_t mKeptPriority;
    };
    // The rows run in order against one message, so each depends on the priority left by the row
    // before. After Saving at 2, priority 1 is refused, an equal 2 replaces the text, and 3
    // without text raises only the priority and the values.
    const tStep steps[] = {
        {2, "Saving", "Saving", 2},
        {1, "Lower", "Saving", 2},  // ignored
        {2, "Equal", "Equal", 2},   // replaces
        {3, nullptr, "Equal", 3},   // no text: the text stays, the priority and values change
    };
    for (const tStep& step : steps) {
        // The two values are derived from the priority so that the checks after the loop show
        // whose were kept: 30 and 300 can only come from the last row, which proves that a message
        // without text still stores its values.
        Manager().SetLoadingMessage(step.mPriority, step.mText, step.mPriority * 10, step.mPriority * 100);
        EXPECT_STREQ(Manager().GetLoadingMessage(), step.mKept);
        EXPECT_EQ(Manager().GetLoadingMessagePriority(), step.mKeptPriority);
    }
    EXPECT_EQ(Manager().GetLoadingValue(0), 30);
    EXPECT_EQ(Manager().GetLoadingValue(1), 300);
    // There are two values, at 0 and 1. An index on either side of them reads as 0.
    EXPECT_EQ(Manager().GetLoadingValue(2), 0);
    EXPECT_EQ(Manager().GetLoadingValue(-1), 0);
    const std::string longText(300, 'x');
    // Priority 3 is needed here, because the last row left the message at 3 and a lower one would
    // be ignored. Of the 300 characters the first 255 are kept.
    Manager().SetLoadingMessage(3, longText.c_str(), 0, 0);
    EXPECT_EQ(std::string(Manager().GetLoadingMessage()), std::string(255, 'x'));
    Manager().ClearLoadingMessage();
    EXPECT_STREQ(Manager().GetLoadingMessage(), "");
    EXPECT_EQ(Manager().GetLoadingMessagePriority(), 0);
}

TEST_F(FEScreenManagerTest, TheFriendsKeyHeldInPlayLaunchesTheFriendsEveryTwentyOneFrames) {
    cFlow flow;
    cFlow::SetInstance(&flow);
    flow.SetFlow(cFlow::FLOW_GAMEPLAY);
    cFEGameData::SetActiveController(0);
    cController::SetState(1);
    // The configuration is global and the fixture does not restore it, so the test keeps the old
    // value and puts it back itself.
    const int32_t savedManualCam = gConfig.enable_manual_cam;
    gConfig.enable_manual_cam = 0;
    // The synchronizer's count runs on across tests, so the checks compare with this starting
    // value and not with zero.
    const int32_t before = cFESynchronizer::GetPostedEventCount();
    // One frame is the key followed by an Update. The key is accepted on every frame, also on
    // those that launch nothing, so the 21-frame rhythm shows only in the posted events.
    auto hold = [&](int32_t frames) {
        for (int32_t i = 0; i < frames; ++i) {
            EXPECT_TRUE(Manager().HandleGlobalInput(cFEScreenManager::FRIENDS_KEY, 0));
            Manager().Update(0.016f, false);
        }
    };
    hold(20);
    EXPECT_EQ(cFESynchronizer::GetPostedEventCount(), before);
    hold(1);
    ASSERT_EQ(cFESynchronizer::GetPostedEventCount(), before + 1);
    EXPECT_EQ(cFESynchronizer::GetLastPostedEvent().mKind, 6);
    EXPECT_EQ(cFESynchronizer::GetLastPostedEvent().mNameHash, feevents::HASH_LAUNCH_FRIENDS);
    hold(21);
    EXPECT_EQ(cFESynchronizer::GetPostedEventCount(), before + 2);
    // A frame without the key starts the count over.
    hold(15);
    // Without the restart the two holds would add up to 30 frames and pass the 21 needed for a
    // third launch. With it neither 15 is enough, and the count stays at before + 2.
    Manager().Update(0.016f, false);
    hold(15);
    EXPECT_EQ(cFESynchronizer::GetPostedEventCount(), before + 2);

    // Refused: another code, another controller state, the manual camera, a flow out of play, no
    // profile controller.
    EXPECT_FALSE(Manager().HandleGlobalInput(41, 0));
    // Each condition is put back before the next is broken, so every refusal has exactly one
    // cause. The flow comes last and needs no restoring within the test.
    cController::SetState(4);
    EXPECT_FALSE(Manager().HandleGlobalInput(cFEScreenManager::FRIENDS_KEY, 0));
    cController::SetState(1);
    gConfig.enable_manual_cam = 1;
    EXPECT_FALSE(Manager().HandleGlobalInput(cFEScreenManager::FRIENDS_KEY, 0));
    gConfig.enable_manual_cam = savedManualCam;
    cFEGameData::SetActiveController(-1);
    EXPECT_FALSE(Manager().HandleGlobalInput(cFEScreenManager::FRIENDS_KEY, 0));
    cFEGameData::SetActiveController(0);
    flow.SetFlow(cFlow::FLOW_FE);
    EXPECT_FALSE(Manager().HandleGlobalInput(cFEScreenManager::FRIENDS_KEY, 0));
}

// While a front-end movie that may be interrupted plays, back, select and start interrupt it and every
// input is taken; a movie that may not be interrupted, or none, leaves the input to the screens. A
// queued movie counts as playing from its request on, so no player is needed.
TEST_F(FEScreenManagerTest, AnInterruptibleMovieTakesEveryInputAndBackSelectAndStartInterruptIt) {
    // Must differ from the back, select and start codes, since it stands for an input that never
    // interrupts a movie.
    constexpr int32_t OTHER = 1;
    // The interruption is read from its log line, which a final build keeps quiet.
    const uint8_t final = gFinal;
    gFinal = 0;
    // The answer with no movie manager made by this test is the baseline. Whenever the movie does
    // not gate the input, the same code must later get this same answer.
    const bool screensTakeIt = Manager().HandleInput(OTHER, 0);
    struct tCase {
        const char* mMovie;
        uint8_t mSkippable;
    };
    // Only the third row gates the input. The first has no movie, so its skippable value is never
    // put in a request. The second queues one that may not be interrupted.
    for (const tCase& c : {tCase{nullptr, 1}, tCase{"gate.bik", 0}, tCase{"gate.bik", 1}}) {
        cFrontendMovieManager* movies = cFrontendMovieManager::Create(1);
        ASSERT_NE(movies, nullptr);
        if (c.mMovie != nullptr) {
            tMovieRequest request;
            request.mPath = c.mMovie;
            request.mSkippable = c.mSkippable;
            ASSERT_TRUE(movies->Queue(request));
            ASSERT_TRUE(movies->IsPlaying());
        }
        const bool gated = c.mMovie != nullptr && c.mSkippable != 0;
        // The other code comes last on purpose: it must still be taken after three interruptions,
        // so the queued movie keeps gating the input. Each of the three codes has to log its own
        // interruption.
        for (const int32_t code : {cFEScreenManager::INPUT_BACK, cFEScreenManager::INPUT_SELECT,
                                   cFEScreenManager::INPUT_START, OTHER}) {
            testing::internal::CaptureStdout();
            const bool taken = Manager().HandleInput(code, 0);
            const std::string log = testing::internal::GetCapturedStdout();
            const std::string at = std::to_string(code) + (c.mMovie != nullptr ? " over a movie" : " alone") +
                                   (c.mSkippable != 0 ? "" : " that may not be interrupted");
            // A gated input must always be taken. Otherwise only the other code's answer is
            // compared with the baseline; for back, select and start without a gate the log alone
            // is checked.
            if (gated) {
                EXPECT_TRUE(taken) << at;
            } else if (code == OTHER) {
                EXPECT_EQ(taken, screensTakeIt) << at;
            }
            const bool interrupts = gated && code != OTHER;
            EXPECT_EQ(log.find("interrupts the front-end movie") != std::string::npos, interrupts) << at << log;
        }
        cFrontendMovieManager::Destroy();
    }
    gFinal = final;
}

TEST_F(FEScreenManagerTest, TheRenderLayersDrawWithTheFortyFiveDegreeProjectionAndTheWatchOnlyOnItsScreen) {
    const MATRIX44 projection = cFEScreenManager::GetLayerProjection();
    // Half of 45 degrees is pi / 8, and 1 / tan(pi / 8) is about 2.414, the vertical scale. The
    // horizontal scale is 0.5625, or 9 / 16, of that, about 1.358, which keeps shapes undistorted
    // on a 16:9 picture.
    const float vertical = 1.0f / std::tan(3.14159265f / 8.0f);
    EXPECT_FLOAT_EQ(projection.m[5], vertical);
    EXPECT_FLOAT_EQ(projection.m[0], 0.5625f * vertical);
    EXPECT_FLOAT_EQ(projection.m[10], 1.0000334f);
    EXPECT_FLOAT_EQ(projection.m[11], -0.10000333f);
    // A 1 here with a 0 in the last element makes w equal to the depth, which is what gives the
    // projection its perspective.
    EXPECT_FLOAT_EQ(projection.m[14], 1.0f);
    EXPECT_FLOAT_EQ(projection.m[15], 0.0f);

    cFEScreen* options = cFEScreenFactory::CreateScreen("layer0.txt", 0);
    cFEScreen* watch = cFEScreenFactory::CreateScreen("layer5.txt", 0);
    ASSERT_NE(options, nullptr);
    ASSERT_NE(watch, nullptr);
    Manager().SetLayerScreen(0, options, 0, cFEScreenManagerBase::DEFAULT_RENDER_SLOT);
    Manager().SetLayerScreen(cFEScreenManager::WATCH_LAYER, watch, 22, 6);
    // The golf booth's embedded screen lives in layer 21, past the first six.
    cFEScreen* booth = cFEScreenFactory::CreateScreen("layer21.txt", 0);
    ASSERT_NE(booth, nullptr);
    Manager().SetLayerScreen(21, booth, -1, cFEScreenManagerBase::DEFAULT_RENDER_SLOT);
    gLayerDraws[0] = gLayerDraws[1] = gLayerDraws[2] = 0;
    Manager().Render(MATRIX44());
    EXPECT_EQ(gLayerDraws[0], 1);
    EXPECT_EQ(gLayerDraws[1], 0) << "the watch's layer draws only while the watch is the current screen";
    EXPECT_EQ(gLayerDraws[2], 1) << "a layer past the first six draws too";
    // The layers hold plain pointers to these screens, so they are emptied before the screens are
    // destroyed. The manager lives on until TearDown and must not be left pointing at freed
    // screens.
    Manager().SetLayerScreen(0, nullptr, 0, 0);
    Manager().SetLayerScreen(cFEScreenManager::WATCH_LAYER, nullptr, 0, 0);
    Manager().SetLayerScreen(21, nullptr, 0, 0);
    cFEScreenFactory::DestroyScreen(options);
    cFEScreenFactory::DestroyScreen(watch);
    cFEScreenFactory::DestroyScreen(booth);
}

// Each set's start-up work, through the front end's set switch: the loading state it leaves, the flow
// it asks for, the controller state, and the path files it reads.
TEST_F(FEScreenManagerTest, EachScreenSetDoesItsStartUpWorkAndReadsItsPathFiles) {
    cFlow flow;
    cFlow::SetInstance(&flow);
    struct tCase {
        int32_t mSet;
        int32_t mLoadingFrom;
        int32_t mLoadingTo;
        int32_t mFlow;  // the flow asked for, -1 none
        const char* mPath;
    };
    using S = cFEScreenManager;
    // Sets 4, 7 and 10 end a shown load and read path files, set 8 reads its file without a load
    // to end, and sets 5 and 9 only ask for a flow. Set 6 is the one that takes the start-up state
    // on to SHOWN.
    const tCase cases[] = {
        {1, S::LOADING_NONE, S::LOADING_STARTUP, -1, nullptr},
        {2, S::LOADING_NONE, S::LOADING_STARTUP, -1, nullptr},
        {3, S::LOADING_NONE, S::LOADING_NONE, -1, nullptr},
        {4, S::LOADING_SHOWN, S::LOADING_LEAVING, -1, "path_fe.txt"},
        {5, S::LOADING_NONE, S::LOADING_NONE, cFlow::FLOW_FE_TO_GAME, nullptr},
        {6, S::LOADING_STARTUP, S::LOADING_SHOWN, -1, nullptr},
        {7, S::LOADING_SHOWN, S::LOADING_LEAVING, -1, "path_ig.txt"},
        {8, S::LOADING_NONE, S::LOADING_NONE, -1, "path_tut1.txt"},
        {9, S::LOADING_NONE, S::LOADING_NONE, cFlow::FLOW_FE_TO_GAME_SHOW, nullptr},
        {10, S::LOADING_SHOWN, S::LOADING_LEAVING, -1, "path_gs.txt"},
    };
    for (const tCase& c : cases) {
        // A shown load is started through ActivateLoading and not written into the state, because
        // reaching LEAVING takes a nesting to pop. The state is set to NONE first so that the call
        // without a fade leads straight to SHOWN.
        if (c.mLoadingFrom == S::LOADING_SHOWN) {
            Manager().mLoadingState = S::LOADING_NONE;
            Manager().ActivateLoading(0, false);
        } else {
            Manager().mLoadingState = c.mLoadingFrom;
        }
        cController::SetState(1);
        flow.SetFlow(cFlow::FLOW_STARTUP);
        testing::internal::CaptureStdout();
        cFESystem::SwitchScreenSet(c.mSet);
        const std::string log = testing::internal::GetCapturedStdout();
        const std::string at = "set " + std::to_string(c.mSet);
        EXPECT_EQ(cFESystem::GetScreenSet(), c.mSet) << at;
        EXPECT_EQ(cFESystem::GetPendingScreenSet(), cFESystem::NO_SCREEN_SET) << at;
        EXPECT_NE(
            log.find("[FE] Screen set " + std::to_string(c.mSet) + " (" + cFESystem::GetScreenSetName(c.mSet) + ")"),
            std::string::npos)
            << log;
        EXPECT_EQ(Manager().GetLoadingState(), c.mLoadingTo) << at;
        // With -1 in the row the flow must still be the FLOW_STARTUP set before the switch, so a
        // set that asks for a flow it should not is caught as well.
        EXPECT_EQ(flow.GetFlowIndex(), c.mFlow >= 0 ? c.mFlow : cFlow::FLOW_STARTUP) << at;
        // The controller state was put to 1 before the switch. Set 4 must change it to 4 and every
        // other set must leave it alone.
        EXPECT_EQ(cController::GetState(), c.mSet == 4 ? 4u : 1u) << at;
        // A set with path files reads the global one and its own; the sample's files are not here.
        const bool paths = c.mPath != nullptr;
        EXPECT_EQ(log.find("path_global_fe.txt") != std::string::npos, paths) << log;
        if (paths) EXPECT_NE(log.find(c.mPath), std::string::npos) << log;
        // BeginLoading answers true only for the pop that empties the nesting. With one nesting
        // left the loop runs once, then the call at zero answers false and ends it, so the next
        // row starts without an overlay.
        while (Manager().BeginLoading()) {
        }
    }
    // The set's names, and an index that is none of them.
    EXPECT_STREQ(cFESystem::GetScreenSetName(8), "InGameTut1");
    EXPECT_STREQ(cFESystem::GetScreenSetName(11), "");
    cFESystem::SetScreenSet(11);
    EXPECT_EQ(cFESystem::GetScreenSet(), 10);
}

TEST_F(FEScreenManagerTest, TheTestInterpreterHearsTheSetsWithPathFiles) {
    cCustomTestManager& interpreter = GetCustomTestManager();
    struct tCase {
        int32_t mSet;
        bool mHeard;
    };
    for (const tCase& c : {tCase{4, true}, tCase{5, false}, tCase{6, false}, tCase{7, true}, tCase{8, true}}) {
        // Both lines are sent again for every row, since a set that is not heard leaves the
        // interpreter waiting. Being heard shows as the step from waiting for the flow back to
        // connected.
        interpreter.HandleLine("connect");
        interpreter.HandleLine("wait-for-flow-changed");
        ASSERT_EQ(interpreter.GetState(), cCustomTestManager::STATE_WAITING_FOR_FLOW);
        cFESystem::SwitchScreenSet(c.mSet);
        EXPECT_EQ(interpreter.GetState() == cCustomTestManager::STATE_CONNECTED, c.mHeard) << c.mSet;
        while (Manager().BeginLoading()) {
        }
    }
    // GetCustomTestManager hands out a shared object that outlives this test, so the session
    // opened here is closed.
    interpreter.HandleLine("testcompleted");
}

// Each newly active screen is named to the test interpreter; a screen that cannot be made names none.
TEST_F(FEScreenManagerTest, TheTestInterpreterIsToldEachNewlyActiveScreen) {
    cCustomTestManager& interpreter = GetCustomTestManager();
    // The message is built from the layout's root name, not its file: layer0.txt is reported as
    // Options. When missing.txt fails below, the last name reported stays.
    ASSERT_TRUE(Manager().ShowScreen("layer0.txt", nullptr, nullptr));
    EXPECT_STREQ(interpreter.GetScreenReached(), "screen_reached:Options");
    ASSERT_TRUE(Manager().ShowScreen("layer21.txt", nullptr, nullptr));
    EXPECT_STREQ(interpreter.GetScreenReached(), "screen_reached:MGEMGolfBooth");
    EXPECT_FALSE(Manager().ShowScreen("missing.txt", nullptr, nullptr));
    EXPECT_STREQ(interpreter.GetScreenReached(), "screen_reached:MGEMGolfBooth");
}

// The watch face is made once into the watch layer; the tips' reset shows or hides the loading layout and
// tells it to restart its timer.
TEST_F(FEScreenManagerTest, TheWatchFaceIsMadeOnceAndTheTipTimerResetReachesTheLoadingLayout) {
    EXPECT_EQ(Manager().GetWatchFace(), nullptr);
    Manager().EnsureWatchFace();
    const cFEScreen* face = Manager().GetWatchFace();
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(Manager().GetLayerScreen(cFEScreenManager::WATCH_LAYER), face);
    EXPECT_TRUE(face->HasFlag(cFEWidget::ACTIVE));
    Manager().EnsureWatchFace();
    EXPECT_EQ(Manager().GetWatchFace(), face);
    gLayerDraws[1] = 0;
    Manager().Render(MATRIX44());
    EXPECT_EQ(gLayerDraws[1], 0) << "the face draws only while the watch is the current screen";

    cFEScreen* loading = Manager().GetResidentLayout(cFEScreenManager::LOADING);
    ASSERT_NE(loading, nullptr);
    // The argument decides only whether the loading layout is visible. The reset event is sent
    // either way, so a hidden layout hears it too.
    for (const bool tips : {false, true}) {
        gLoadingEvents.clear();
        Manager().ResetTipTimer(tips);
        EXPECT_EQ(loading->HasFlag(cFEWidget::VISIBLE), tips);
        EXPECT_EQ(gLoadingEvents, (std::vector<tSent>{{HashName("ResetTipTimer"), 0}}));
    }
}

TEST_F(FEScreenManagerTest, TheBlackUnderlayLockedOnStaysUntilAForcedHide) {
    cFEScreenManager& manager = Manager();
    ASSERT_EQ(cFEScreenManager::Get(), &manager);
    struct tStep {
        bool mVisible;
        bool mLock;
        bool mShown;
        bool mLocked;
    };
    // The rows form one sequence in which the lock carries over. Once row three has shown and
    // locked the underlay, only a hide that is itself forced, in row seven, takes it away, and
    // that also clears the lock.
    const tStep steps[] = {
        {true, false, true, false},    // shown unforced
        {false, false, false, false},  // and hidden again
        {true, true, true, true},      // shown and locked
        {false, false, true, true},    // an unforced hide is ignored
        {true, false, true, true},     // as is an unforced show
        {true, true, true, true},      // the same state changes nothing
        {false, true, false, false},   // a forced hide unlocks
        {false, false, false, false},
    };
    for (const tStep& step : steps) {
        manager.SetBlackUnderlay(step.mVisible, step.mLock);
        EXPECT_EQ(manager.IsBlackUnderlayVisible(), step.mShown) << step.mVisible << step.mLock;
        EXPECT_EQ(manager.IsBlackUnderlayLocked(), step.mLocked) << step.mVisible << step.mLock;
    }

    // The broadcast handlers show and hide it unforced.
    cGameHandlerServices handlers;
    handlers.ShowBlackUnderlay();
    EXPECT_TRUE(manager.IsBlackUnderlayVisible());
    handlers.HideBlackUnderlay();
    EXPECT_FALSE(manager.IsBlackUnderlayVisible());
    // With the lock on, the handler's hide must have no effect, which proves that it goes through
    // the unforced path.
    manager.SetBlackUnderlay(true, true);
    handlers.HideBlackUnderlay();
    EXPECT_TRUE(manager.IsBlackUnderlayVisible());
}

// The landed callers' answers with their callers' arguments: the events queued for the active screen,
// the navigation asked, a named event a screen takes, and a machine's screen made, shown in its layer,
// sent its values and destroyed.
TEST_F(FEScreenManagerTest, TheLandedCallersReachTheFrontEnd) {
    // The event queue is static and may hold events from earlier work. It is emptied so that the
    // two messages below land at indices 0 and 1.
    cFEManager::ClearEvents();
    cGameHandlerServices handlers;
    cFEManager::SetCurrentScreenId(cFEManager::IN_GAME_OVERLAY_SCREEN);
    EXPECT_EQ(handlers.GetFrontEndScreen(), 20);
    handlers.PostFrontEndMessage(7, HashName("CinematicSkipped"));
    handlers.EndFrontEndVideoStep();
    // An ASSERT, because both entries are read next. The first must carry the caller's kind and
    // hash unchanged, while the video step supplies its own kind 3 and the movie-stopped name.
    ASSERT_EQ(cFEManager::GetEventCount(), 2);
    EXPECT_EQ(cFEManager::GetEvent(0).mKind, 7);
    EXPECT_EQ(cFEManager::GetEvent(0).mHash, HashName("CinematicSkipped"));
    EXPECT_EQ(cFEManager::GetEvent(1).mKind, 3);
    EXPECT_EQ(cFEManager::GetEvent(1).mHash, feevents::HASH_MOVIE_STOPPED);
    cFEManager::ClearEvents();
    cFEManager::SetCurrentScreenId(cFEManager::NO_SCREEN);

    handlers.ShowRemoteReadyNotice();
    EXPECT_TRUE(Manager().IsRemoteReadyShown());
    EXPECT_STREQ(Manager().GetRemoteReadyText(), "NO-PEER");
    handlers.HideRemoteReadyNotice();
    EXPECT_FALSE(Manager().IsRemoteReadyShown());

    // The game show's wrapper asked for by name: kept and counted, and asked of the navigation, where
    // no path file names it.
    const int32_t requests = cFEManager::GetScreenRequestCount();
    cGameMiniGameServices minigames;
    minigames.GoToScreen("GSWrapper");
    EXPECT_STREQ(cFEManager::GetRequestedScreen(), "GSWrapper");
    EXPECT_EQ(cFEManager::GetScreenRequestCount(), requests + 1);

    // The cinematic HUD's named event goes down the list: a screen that takes it answers true.
    cFEScreen* listed = cFEScreenFactory::CreateScreen("slot.txt", 0);
    ASSERT_NE(listed, nullptr);
    Manager().AddScreen(listed, nullptr);
    gLoadingEvents.clear();
    EXPECT_TRUE(Manager().OfferNamedEvent(HashName("HideHUD"), 1));
    EXPECT_FALSE(Manager().OfferNamedEvent(HashName("ShowHUD"), 0));
    // Exactly two entries show that one recorder heard each event, although the loading layout's
    // recorder writes to the same list: the resident layout is not among the screens offered the
    // event. ShowHUD is listed although it was refused.
    EXPECT_EQ(gLoadingEvents, (std::vector<tSent>{{HashName("HideHUD"), 1}, {HashName("ShowHUD"), 0}}));
    Manager().UnloadAllScreens();

    // A slot machine's screen by handle.
    cGameSlotMachineServices slots;
    // Taken after the listed screen has been unloaded, so that the final check covers only the
    // slot machine's screen: making it and destroying it must bring the count back to this.
    const int32_t live = cFEScreenFactory::GetLiveScreenCount();
    EXPECT_EQ(slots.CreateScreen("missing.txt", 40), -1);
    const int32_t handle = slots.CreateScreen("slot.txt", 40);
    ASSERT_GE(handle, 0);
    cFEScreen* screen = cGameSlotMachineServices::GetScreen(handle);
    slots.ShowScreen(handle, 3, 40);
    EXPECT_EQ(cFEScreenManagerBase::GetLayerScreen(3), screen);
    gLoadingEvents.clear();
    slots.SendScreenValue(handle, HashName("SlotTheme"), 5);
    slots.SendScreenValue(-1, HashName("SlotTheme"), 6);  // no screen: nothing
    EXPECT_EQ(gLoadingEvents, (std::vector<tSent>{{HashName("SlotTheme"), 5}}));
    // Destroying takes the layer as well as the handle, since the screen must also leave the layer
    // that shows it. Afterwards the layer is empty and the handle finds no screen.
    slots.DestroyScreen(handle, 3);
    EXPECT_EQ(cFEScreenManagerBase::GetLayerScreen(3), nullptr);
    EXPECT_EQ(cGameSlotMachineServices::GetScreen(handle), nullptr);
    EXPECT_EQ(cFEScreenFactory::GetLiveScreenCount(), live);
}
