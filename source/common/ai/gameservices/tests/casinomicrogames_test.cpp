// The money booth, peep show, whisperer machine, gate hack and giant wheel on the economy AI of a
// game scene, with booths of their kinds, the player's record as the game keeps it and a recording
// double of the handlers' services (the pad's presses, rumble, sounds, notices, money and missions).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "library/frontendlib/common/festringtable.h"
#include "library/frontendlib/testing/festringtesting.h"
#include "library/systemlib/common/hash.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/avmanager/avevent.h"
#include "source/common/ai/economyai/economyai.h"
#include "source/common/ai/economyai/microgamehandlers.h"
#include "source/common/ai/economyai/microgamehandlerservices.h"
#include "source/common/ai/economyai/mgfitnessbike.h"
#include "source/common/ai/economyai/mgstandee.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/gameobjectfactory.h"
#include "source/common/ai/environmentmanager/microgame.h"
#include "source/common/ai/environmentmanager/playerweapon.h"
#include "source/common/ai/environmentmanager/rollable.h"
#include "source/common/ai/environmentmanager/tests/testitems.h"
#include "source/common/ai/gameservices/rollableservices.h"
#include "source/common/assets/assetfactoryobjects/item/gameobjectitems.h"
#include "source/common/assets/assetfactoryobjects/item/simpleitems.h"
#include "source/common/assets/gameactors/actorstatusinfo/humanstatusinfo.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/assets/itemmanager.h"
#include "source/common/camera/cameradirector.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/tests/gametestworld.h"
#include "library/frontendlib/common/femanager.h"
#include "library/frontendlib/common/fepackmanager.h"
#include "source/common/fe/fescreen.h"
#include "source/common/fe/fescreenmanager.h"
#include "source/common/storage/gamedata.h"
#include "source/common/storage/playerdatatracker.h"

namespace {

using testsupport::MakeItem;

// A frame time the seconds of every phase are whole multiples of.
constexpr float DT = 0.0625f;

// What the handlers asked of the world, and the presses and values the test gives them.
class cRecordingHandlerServices : public cMicroGameHandlerServices {
public:
    // Each query uses up one press, and a frame reading the pad once therefore counts one press at
    // most. With 1000 presses left the button reads as newly pressed on 1000 queries in a row. The
    // query counter rises even when no press is left, which lets a test prove that a phase, or a
    // remote actor's game, never read the pad.
    bool IsMashPressed(const cGameActor&) override {
        ++mPressQueries;
        if (mPressesLeft <= 0) return false;
        --mPressesLeft;
        return true;
    }
    void GetStickValues(const cGameActor&, float& a, float& b) override {
        a = mStickA;
        b = mStickB;
    }
    // The sign keeps the looping flag in the same list: effect 30 started as a loop is recorded as
    // 30, started once as -30. This works for effects other than 0, whose two forms would look
    // alike.
    void StartRumble(const cGameActor&, int32_t effect, bool looping) override {
        mRumbles.push_back(looping ? effect : -effect);
    }
    void StopRumble(const cGameActor&, int32_t effect) override { mRumbleStops.push_back(effect); }
    void SetAnimationSpeed(cGameActor&, float speed) override { mAnimSpeeds.push_back(speed); }
    int32_t GetCurrentAnimState(const cGameActor&) override { return mAnimState; }
    // The direction is kept as the sign, as for the rumbles: key 4 played forwards gives 4, played
    // backwards gives -4.
    void PlayPropAnimation(cDynamicProp&, int32_t key, bool forwards) override {
        mPropAnimations.push_back(forwards ? key : -key);
    }
    void PostAudioEvent(const char* name, const char*, int32_t) override { mAudio.emplace_back(name); }
    void PlaySoundAt(const char* name, const char*, const COORD3&) override { mAudio.emplace_back(name); }
    // Handles count up from 1 in each fresh recorder, so the first sound a game starts is handle
    // 1. A test that later finds 1 in mStoppedSound knows that the first started sound was the one
    // stopped.
    int32_t StartSound(const char* name, const char*, const COORD3&) override {
        mAudio.emplace_back(name);
        return ++mSounds;
    }
    // Just the last stop is kept, with the handle and the argument it was given.
    void StopTrack(int32_t sound, int32_t argument) override {
        mStoppedSound = sound;
        mStopArgument = argument;
    }
    // An event that carries data counts as a notice, and the subtitle check is reached only by
    // events without data. The notice's first line is copied into a string of its own, because the
    // copied data keeps only the pointer to the text. An event that is neither kind leaves no
    // trace.
    void DispatchAVEvent(cScene*, const tAVEvent& event) override {
        if (const tAVEventData* data = event.GetData()) {
            mNotices.push_back(*data);
            if (data->mLineCount > 0 && data->mLines[0] != nullptr) mNoticeTexts.emplace_back(data->mLines[0]);
        } else if (event.mId == tAVSubtitleEvent::ID) {
            mMessages.push_back(static_cast<const tAVSubtitleEvent&>(event));
        }
    }
    void PostAVEvent(cScene*, int32_t id) override { mAVEvents.push_back(id); }
    void AwardPlayerMoney(cScene*, cGameActor*, int32_t amount) override { mMoney += amount; }
    void SendEventToMissions(cScene*, const char* name, int32_t) override { mMissionEvents.emplace_back(name); }
    // The flag answers for this one volume name. A handler that asks for another volume gets false
    // even with the flag set, so a remark tied to the wrong area would not be heard in the test.
    bool IsInsideVolume(cScene*, const char* name, const COORD3&) override {
        return mInsideVolume && std::string(name) == "PirateBoatArea";
    }
    bool IsNetworkGameConnected() override { return mConnected; }
    // An action stays newly pressed for each query until the test clears the set. Tests that press
    // frame by frame therefore have to empty mNewActions before each update.
    bool IsActionNewlyPressed(const cGameActor&, int32_t action) override { return mNewActions.count(action) != 0; }
    float GetAnimationProgress(const cGameActor&) override { return mProgress; }
    // Only commands 109 and 110 answer with the stick, as its X and Y. Any other command reads 0,
    // so a handler that asked for a different axis would see a stick at rest.
    float GetAnalog(const cGameActor&, int32_t command) override {
        return command == 109 ? mStickX : command == 110 ? mStickY : 0.0f;
    }
    // The ground is flat at mGround wherever the position is. The depth asked for is kept, so a
    // test can check how far down the handler searched.
    float FindGroundHeight(const COORD3&, float depth) override {
        mGroundDepth = depth;
        return mGround;
    }
    // The two numbers are handed out in turn: the first draw takes mRands[0], the second
    // mRands[1], the third mRands[0] again. Tests rely on that order, for example the wheel, whose
    // first draw sets the top speed and second the variance.
    uint32_t Rand() override { return mRands[(mRandIndex++) % 2]; }
    // The numbers repeat from the start when the list runs out, and an empty list gives 0. Each
    // stream asked for is recorded, but all streams share the one list and its index.
    uint32_t RandOfStream(int32_t stream) override {
        mStreams.push_back(stream);
        return mStreamNumbers.empty() ? 0 : mStreamNumbers[(mStreamIndex++) % mStreamNumbers.size()];
    }
    // Returns a fixed fraction of the range in place of a random value. The default of 0.5 is the
    // middle of the range, where noise centred on that middle cancels out.
    float RandomFloat(float maximum) override { return mRandomFraction * maximum; }

    int32_t Count(const char* name) const {
        int32_t count = 0;
        for (const std::string& audio : mAudio) count += audio == name ? 1 : 0;
        return count;
    }

    int32_t mPressesLeft = 0;
    int32_t mPressQueries = 0;
    float mStickA = 0.0f, mStickB = 0.0f;
    std::vector<int32_t> mRumbles, mRumbleStops, mPropAnimations;
    std::vector<float> mAnimSpeeds;
    int32_t mAnimState = -1;
    std::vector<std::string> mAudio, mMissionEvents, mNoticeTexts;
    std::vector<tAVEventData> mNotices;
    std::vector<tAVSubtitleEvent> mMessages;
    int32_t mSounds = 0, mStoppedSound = 0, mStopArgument = 0;
    int32_t mMoney = 0;
    bool mInsideVolume = false;
    bool mConnected = false;
    uint32_t mRands[2] = {0, 0};
    int32_t mRandIndex = 0;
    std::set<int32_t> mNewActions;
    float mProgress = 0.0f;
    float mStickX = 0.0f, mStickY = 0.0f;
    std::vector<int32_t> mAVEvents;
    float mGround = 2.5f, mGroundDepth = 0.0f;
    std::vector<int32_t> mStreams;
    std::vector<uint32_t> mStreamNumbers;
    size_t mStreamIndex = 0;
    float mRandomFraction = 0.5f;
};

// The fixture builds a game world around the economy AI, puts the recorder in place of the world's
// handler services and gives each tested kind an item of its own. Prestige and stored counts go to
// the real tracker, so tests compare points before and after. The tracker is saved on entry,
// reset, and written back at the end, which keeps one test's awards out of the next.
class CasinoMicrogamesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The singletons are created only when none exists, and the flags remember which ones this
        // fixture made. TearDown destroys just those, so an instance set up by somebody else
        // outlives the test.
        mOwnFactory = cGameObjectFactory::Instance() == nullptr;
        if (mOwnFactory) cGameObjectFactory::CreateInstance();
        mOwnData = cGameData::Instance() == nullptr;
        if (mOwnData) cGameData::Create();
        mTracker = cGameData::Instance()->GetTracker();
        // The whole tracker is copied before the reset, so that TearDown can put back every field
        // with one assignment, including those a test writes directly.
        mSavedTracker = *mTracker;
        mTracker->ResetAll();
        // One item per kind, named after it, with a prize of 250. That 250 is the base of many
        // expected awards below: a bull or gyroscope win pays it times 1, 5 or 10 depending on the
        // level or the wins.
        for (int32_t kind : {1, 2, 3, 5, 6, 7, 8, 9, 11, 12, 13, 15}) {
            char name[16];
            std::snprintf(name, sizeof(name), "Booth%d", kind);
            mItems.push_back(MakeItem<cMicroGameItem>(name));
            mItems.back()->mMicroGameType = kind;
            mItems.back()->mPPAward = 250;
            mItems.back()->mFEScreen = 77;
        }
        // Front-end events still queued from an earlier test are dropped before the world starts,
        // and TearDown drops those this test leaves behind.
        cFEManager::ClearEvents();
        mWorld = std::make_unique<gametest::cGameWorld>();
        // After the world, whose making installs the game's own.
        mPreviousServices = &GetMicroGameHandlerServices();
        // From here on the handlers talk to the recorder. The services saved just before are those
        // the world installed, and TearDown gives them back before the world goes.
        SetMicroGameHandlerServices(&mServices);
        Economy().Init();
        // This flag is what separates the two actors in the tests: games played by mRemote are
        // expected to show their outcome without paying, or reading the pad, on this machine.
        mRemote.mNotLocallyControlled = true;
    }
    void TearDown() override {
        // Props go first, while the world still stands, because Environment() reaches the manager
        // through mWorld. Their items live in mItems or in members of the derived fixtures, which
        // are destroyed only after TearDown has run.
        for (cDynamicProp* prop : mProps) Environment().DestroyPropByPointer(prop);
        SetMicroGameHandlerServices(mPreviousServices);
        mWorld.reset();
        cFEManager::ClearEvents();
        *mTracker = mSavedTracker;
        // mTracker points into the game data, so the saved copy has to be written back before the
        // data is destroyed.
        if (mOwnData) cGameData::Destroy();
        if (mOwnFactory) cGameObjectFactory::DestroyInstance();
    }
    cEnvironmentManager& Environment() { return *mWorld->Scene().GetAIManager()->GetEnvironmentManager(); }
    cEconomyAI& Economy() { return *mWorld->Scene().GetAIManager()->GetEconomyAI(); }
    // Looks the item up by its kind, not by its position in the list. A kind without an item, such
    // as 4, gives null.
    const cMicroGameItem* Item(int32_t kind) const {
        for (const auto& item : mItems)
            if (item->mMicroGameType == kind) return item.get();
        return nullptr;
    }
    // Every booth made here is remembered for TearDown. Calling it again for the same kind makes a
    // second prop on the same item, which some tests use to separate what is kept on a prop from
    // what is kept in the player's record.
    cDynamicProp* MakeBooth(int32_t kind, const char* name) {
        cDynamicProp* prop = mWorld->MakeProp(name, Item(kind));
        mProps.push_back(prop);
        return prop;
    }
    template <typename T>
    T& Handler(int32_t kind) {
        // The cast is unchecked, so the caller has to name the class that belongs to the kind. The
        // handler belongs to the economy AI and keeps its state between games.
        return *static_cast<T*>(Economy().GetHandler(kind));
    }
    // Frames of the economy AI until the kind is idle again, at most the given number.
    int32_t RunUntilIdle(int32_t kind, int32_t frames) {
        // The result is the number of updates it took, which turns into time through DT: 80 frames
        // are 5 seconds. A result equal to the limit can mean that the game never became idle, so
        // callers check for a smaller or an exact number.
        int32_t frame = 0;
        while (frame < frames && Economy().GetRunningProp(kind) != nullptr) {
            Economy().Update(DT);
            ++frame;
        }
        return frame;
    }
    int32_t Points() const { return mTracker->mPrestigePoints; }

    bool mOwnFactory = false;
    bool mOwnData = false;
    cPlayerDataTracker* mTracker = nullptr;
    // Holds the player's record as it was before the test.
    cPlayerDataTracker mSavedTracker;
    std::vector<std::unique_ptr<cMicroGameItem>> mItems;
    cMicroGameHandlerServices* mPreviousServices = nullptr;
    cRecordingHandlerServices mServices;
    std::unique_ptr<gametest::cGameWorld> mWorld;
    std::vector<cDynamicProp*> mProps;
    // This machine's player and another machine's.
    cPlayerActor mLocal{nullptr, 0, 1};
    cGameActor* mPlayer = &mLocal;
    cPlayerActor mRemote{nullptr, 1, 1};
};

// ---- The money booth ----

TEST(MoneyBoothPayoutTest, EachTierOfPressesPaysItsRate) {
    // The pairs fit 1 a press up to 25, 5 up to 50, 10 up to 75 and 100 up to 90. So 78 presses
    // give 25 + 125 + 250 + 300 = 700. Counts above 90 pay as 90 does, and a negative count pays
    // nothing.
    const int32_t cases[][2] = {{0, 0},     {25, 25},   {50, 150},  {60, 250},  {70, 350},  {75, 400},
                                {76, 500},  {78, 700},  {90, 1900}, {91, 1900}, {500, 1900}, {-4, 0}};
    for (const auto& c : cases) EXPECT_EQ(MoneyBoothPayout(c[0]), c[1]) << c[0];
}

TEST_F(CasinoMicrogamesTest, TheMoneyBoothPaysThePressesOfItsPlayTimeAndItsPrestigeOncePerBooth) {
    cDynamicProp* prop = MakeBooth(2, "MoneyBooth");
    cMicroGame* booth = cEconomyAI::GetMicroGame(prop);
    // The same booth serves the whole table, so its prize count carries over from case to case.
    // That is what makes the prestige a single payment below.
    ASSERT_NE(booth, nullptr);
    struct tCase {
        int32_t mPresses;
        bool mRemote;
        int32_t mMoney, mPrestige, mState, mString;
    };
    // In order, at one booth: its prestige comes with the first game of 700 or more only.
    const tCase cases[] = {
        {0, false, 0, 0, cMicroGame::STATE_LOST, 5654},      {60, false, 250, 0, cMicroGame::STATE_LOST, 5654},
        {70, false, 350, 0, cMicroGame::STATE_WON, 12961},   {76, false, 500, 0, cMicroGame::STATE_WON, 12961},
        {90, true, 0, 0, cMicroGame::STATE_LOST, 0},          {78, false, 700, 250, cMicroGame::STATE_WON, 12961},
        {95, false, 1900, 0, cMicroGame::STATE_WON, 12961},
    };
    auto& handler = Handler<cMoneyBoothHandler>(2);
    for (const tCase& c : cases) {
        cGameActor* actor = c.mRemote ? &mRemote : mPlayer;
        // Assigning a fresh recorder clears the counters and lists but keeps the object at its
        // address, so the pointer the handlers were given stays valid.
        mServices = cRecordingHandlerServices();
        const int32_t points = Points();
        Economy().OnMicroGameUse(actor, prop, 2);
        // Presses during the count-down are not even read.
        mServices.mPressesLeft = 1000;
        // The 48 frames are 3 seconds, exactly the count-down. The play time is still full
        // afterwards, which shows that the last count-down frame takes nothing from it.
        for (int32_t frame = 0; frame < 48; ++frame) Economy().Update(DT);
        EXPECT_EQ(mServices.mPressQueries, 0) << c.mPresses;
        EXPECT_FLOAT_EQ(handler.GetPlayTime(), cMoneyBoothHandler::PLAY_SECONDS);
        // This replaces what is left of the 1000 presses with the number the case is about. One is
        // used per frame that reads the pad, so they come on consecutive frames from the start of
        // the play time.
        mServices.mPressesLeft = c.mPresses;
        // 150 frames are a little over 9 seconds, enough for the play time to run out and the
        // result to be paid. Of the 95 presses in the last case 90 are counted.
        for (int32_t frame = 0; frame < 150; ++frame) Economy().Update(DT);
        EXPECT_EQ(handler.GetPresses(), c.mRemote ? 0 : std::min(c.mPresses, 90)) << c.mPresses;
        // Being paid and winning are different things: 60 presses pay 250 and still lose, while 70
        // pay 350 and win. The remote actor's 90 presses count as 0, pay nothing and bring no
        // notice.
        EXPECT_EQ(mServices.mMoney, c.mMoney) << c.mPresses;
        // The game of 78 presses is the first to reach 700, so it brings the item's 250 points.
        // The later game at 1900 brings none, because the booth's prize has already been given.
        EXPECT_EQ(Points() - points, c.mPrestige) << c.mPresses;
        EXPECT_EQ(booth->GetState(), c.mState) << c.mPresses;
        if (c.mString != 0) {
            ASSERT_EQ(mServices.mNotices.size(), 1u) << c.mPresses;
            EXPECT_EQ(mServices.mNotices[0].mValues[0], c.mString);
        } else {
            EXPECT_TRUE(mServices.mNotices.empty()) << c.mPresses;
        }
        for (float speed : mServices.mAnimSpeeds) {
            EXPECT_GE(speed, cMoneyBoothHandler::MIN_ANIM_SPEED);
            EXPECT_LE(speed, cMoneyBoothHandler::MAX_ANIM_SPEED);
        }
        // The actor leaves through "ExitGame", not through the booth's own finish.
        EXPECT_EQ(booth->GetPendingEnd(), nullptr);
        // The booth counts as in use after the result is paid. Only the use with a null prop,
        // which is how an actor leaves, frees it for the next case.
        EXPECT_TRUE(Economy().QueryMicroGame(2));
        Economy().OnMicroGameUse(actor, nullptr, 2);
        EXPECT_FALSE(Economy().QueryMicroGame(2));
    }
    EXPECT_EQ(booth->GetPrizeCount(), 1);
}

TEST_F(CasinoMicrogamesTest, TheMoneyBoothSpeedsUpWithPressesAndItsDoorFollowsTheAnimationEvents) {
    cDynamicProp* prop = MakeBooth(2, "MoneyBooth");
    auto& handler = Handler<cMoneyBoothHandler>(2);
    Economy().OnMicroGameUse(mPlayer, prop, 2);
    for (int32_t frame = 0; frame < 48; ++frame) Economy().Update(DT);
    // Four a press, fifteen at most, one less each frame.
    const int32_t speeds[] = {3, 6, 9, 12, 14, 14};
    // The order matters for the numbers: the press is added and limited first, then the frame
    // takes one off. From 12 a press would make 16, is held at 15 and ends the frame at 14. The
    // next press ends at 14 again.
    for (int32_t expected : speeds) {
        mServices.mPressesLeft = 1;
        Economy().Update(DT);
        EXPECT_EQ(handler.GetSpeed(), expected);
    }
    EXPECT_FLOAT_EQ(mServices.mAnimSpeeds.back(), 1.5f);
    Economy().Update(DT);
    EXPECT_EQ(handler.GetSpeed(), 13);
    // The door is moved by events named in the animation, not by the handler's own timing. Opening
    // plays key 4 forwards and closing plays the same key backwards, while StartIdle changes only
    // the state.
    Economy().SendToMicroGame(2, HashName("moneyboothopendoor"), 0);
    Economy().SendToMicroGame(2, HashName("moneyboothclosedoor"), 0);
    Economy().SendToMicroGame(2, HashName("StartIdle"), 0);
    EXPECT_EQ(mServices.mPropAnimations, (std::vector<int32_t>{4, -4}));
    EXPECT_EQ(cEconomyAI::GetMicroGame(prop)->GetState(), cMicroGame::STATE_IDLE);
}

// ---- The peep show ----

TEST_F(CasinoMicrogamesTest, ThePeepShowAwardPaysEachNamedShowOnceAndTheBonusAfterTheThird) {
    struct tCase {
        const char* mName;
        bool mRemote;
        int32_t mPoints;
    };
    // The order is part of the case. A repeated show pays nothing, a name outside the three pays
    // nothing, and the remote actor's visit to PeepShow1 does not use that show up, so the local
    // player still gets 1000 there. PeepShow3 is the third different one and adds the bonus of
    // 10000.
    const tCase cases[] = {
        {"PeepShow2", false, 1000}, {"PeepShow2", false, 0},         {"PeepShowX", false, 0},
        {"PeepShow1", true, 0},     {"PeepShow1", false, 1000},      {"PeepShow3", false, 1000 + 10000},
        {"PeepShow3", false, 0},
    };
    for (const tCase& c : cases) {
        // Each case gets a new booth even when the name repeats. The second PeepShow2 still pays
        // nothing, so the memory of paid shows is in the player's record and goes by name, not by
        // prop.
        cDynamicProp* prop = MakeBooth(13, c.mName);
        cGameActor* actor = c.mRemote ? &mRemote : mPlayer;
        const int32_t points = Points();
        Economy().OnMicroGameUse(actor, prop, 13);
        Economy().SendToMicroGame(13, HashName("GivePeepShowPP"), 0);
        EXPECT_EQ(Points() - points, c.mPoints) << c.mName;
        // The booth's own prize count rises to 1 in each case, whether or not points were paid,
        // because every booth here is new and has been asked for its award once.
        EXPECT_EQ(cEconomyAI::GetMicroGame(prop)->GetPrizeCount(), 1) << c.mName;
        Economy().SendToMicroGame(13, HashName("GameComplete"), 0);
        // Only a local actor is handed back through the pending end. For the remote actor it stays
        // null, as that player's own machine lets him go.
        EXPECT_EQ(cEconomyAI::GetMicroGame(prop)->GetPendingEnd(), c.mRemote ? nullptr : actor) << c.mName;
        Economy().OnMicroGameUse(actor, nullptr, 13);
    }
    EXPECT_EQ(mTracker->mAwardBytes[cPlayerDataTracker::PEEP_SHOW_DONE_BYTE], 1);
}

TEST_F(CasinoMicrogamesTest, ThePeepShowHoldsTheCameraAndRumblesForALocalPlayerUntilTheShowIsWon) {
    cCameraDirector* director = mWorld->Scene().GetCameraDirector();
    ASSERT_NE(director, nullptr);
    for (bool remote : {false, true}) {
        mServices = cRecordingHandlerServices();
        cDynamicProp* prop = MakeBooth(13, "PeepShow1");
        cGameActor* actor = remote ? &mRemote : mPlayer;
        Economy().OnMicroGameUse(actor, prop, 13);
        // The camera is held only when this machine's player sits in the booth. Another machine's
        // visitor must not take the view away from the local player.
        EXPECT_EQ(director->mFixedCameraLocked, !remote);
        Economy().SendToMicroGame(13, HashName("StartIdle"), 0);
        Economy().SendToMicroGame(13, HashName("peepshowopendoor"), 0);
        EXPECT_EQ(mServices.mRumbles, remote ? std::vector<int32_t>{} : std::vector<int32_t>{30});
        // The show lasts 128 frames, which are 8 seconds. After 127 of them the booth is still
        // idle, and the one frame that follows turns it into a win.
        for (int32_t frame = 0; frame < 127; ++frame) Economy().Update(DT);
        EXPECT_EQ(cEconomyAI::GetMicroGame(prop)->GetState(), cMicroGame::STATE_IDLE);
        Economy().Update(DT);
        EXPECT_EQ(cEconomyAI::GetMicroGame(prop)->GetState(), cMicroGame::STATE_WON);
        // The sounds are heard for both actors, since anyone nearby can hear them. The rumble
        // belongs to the pad and is started and stopped for the local player only.
        EXPECT_EQ(mServices.Count("MicroGamePeepShowWin"), 1);
        EXPECT_EQ(mServices.Count("PeepShowOpenDoor"), 1);
        EXPECT_EQ(mServices.mRumbleStops.size(), remote ? 0u : 1u);
        Economy().SendToMicroGame(13, HashName("GameComplete"), 0);
        // The camera is released by GameComplete, before the actor leaves the booth. For the
        // remote actor it was not locked in the first place.
        EXPECT_FALSE(director->mFixedCameraLocked);
        Economy().OnMicroGameUse(actor, nullptr, 13);
    }
}

// ---- The whisperer machine ----

TEST_F(CasinoMicrogamesTest, TheWhispererTellsItsFifteenProphecies) {
    cDynamicProp* prop = MakeBooth(6, "Whisperer");
    struct tRow {
        int32_t mPrestige;
        bool mCard;
    };
    // Rows 0 to 14, then the 16th and 17th uses: the last text again, nothing paid.
    const tRow rows[17] = {{500, false}, {0, false},     {0, false}, {5000, false},  {0, false}, {0, false},
                           {0, false},   {15000, false}, {0, false}, {0, false},     {25000, false},
                           {0, false},   {50000, false}, {0, true},  {0, false},     {0, false}, {0, false}};
    // All uses share one machine and one record, so the row is chosen by the prophecy counter and
    // not by the prop. A use starts with a fresh recorder, and its messages and sounds are counted
    // alone.
    for (int32_t use = 0; use < 17; ++use) {
        mServices = cRecordingHandlerServices();
        const int32_t points = Points();
        Economy().OnMicroGameUse(mPlayer, prop, 6);
        // Engage (1 s), award (3 s), done (1 s): the machine goes on after the actor has walked off.
        EXPECT_EQ(RunUntilIdle(6, 200), 80) << use;
        EXPECT_EQ(Points() - points, rows[use].mPrestige) << use;
        // The card comes with the fourteenth prophecy, use 13, and stays afterwards. That prophecy
        // brings no prestige.
        EXPECT_EQ(mTracker->GetComboCardState(41), use >= 13 ? 1 : 0) << use;
        // The counter goes up by one with each prophecy and stops at 15, so it can't run past the
        // end of the table however often the machine is used.
        EXPECT_EQ(mTracker->GetProphecyCounter(), std::min(use + 1, 15)) << use;
        ASSERT_EQ(mServices.mMessages.size(), 2u) << use;
        EXPECT_EQ(mServices.mMessages[0].mSpeaker, 50619);
        // Uses 0 to 14 show texts 65750 to 65764, and both later uses show 65765. The second
        // message is a clear, which takes the text off the screen again.
        EXPECT_EQ(mServices.mMessages[0].mData, 65750 + std::min(use, 15)) << use;
        EXPECT_TRUE(mServices.mMessages[1].mClear);
        // The positive remark goes with prestige. Every other use plays the other sound instead,
        // including the one that gives the card.
        EXPECT_EQ(mServices.Count("VardoEmotePositive"), rows[use].mPrestige > 0 ? 1 : 0) << use;
        EXPECT_EQ(mServices.Count("VardoZoltar"), rows[use].mPrestige > 0 ? 0 : 1) << use;
        EXPECT_FALSE(Economy().QueryMicroGame(6));
    }
}

TEST_F(CasinoMicrogamesTest, AProphecyCounterFromOutsideTheTableTellsTheLastTextAndPaysNothing) {
    cDynamicProp* prop = MakeBooth(6, "Whisperer");
    // The stored counter is tried below the table, just above it and far above it. Each is treated
    // as a finished table, and the counter is written back as 15, so the next use starts from a
    // value in range.
    for (int32_t counter : {-3, 16, 1 << 30}) {
        mServices = cRecordingHandlerServices();
        mTracker->SetProphecyCounter(counter);
        const int32_t points = Points();
        Economy().OnMicroGameUse(mPlayer, prop, 6);
        RunUntilIdle(6, 200);
        EXPECT_EQ(Points(), points) << counter;
        EXPECT_EQ(mTracker->GetProphecyCounter(), 15) << counter;
        ASSERT_FALSE(mServices.mMessages.empty());
        EXPECT_EQ(mServices.mMessages[0].mData, 65765) << counter;
    }
    // A remote actor's prophecy moves nothing of this machine's player.
    mTracker->SetProphecyCounter(0);
    // The counter is set to 0 first, where a local player would be paid 500. For the remote actor
    // neither the counter nor the subtitles of this machine change.
    mServices = cRecordingHandlerServices();
    Economy().OnMicroGameUse(&mRemote, prop, 6);
    RunUntilIdle(6, 200);
    EXPECT_EQ(mTracker->GetProphecyCounter(), 0);
    EXPECT_TRUE(mServices.mMessages.empty());
}

// ---- The gate hack ----

TEST_F(CasinoMicrogamesTest, FifteenPressesInAnAttemptCloseASectionAndFourteenElectrocute) {
    cDynamicProp* prop = MakeBooth(5, "GateHack");
    auto& handler = Handler<cGateHackHandler>(5);
    struct tCase {
        int32_t mPresses;
        bool mWon;
    };
    const tCase cases[] = {{14, false}, {15, true}, {30, true}, {0, false}};
    // Closed sections add up over the games, because the economy AI keeps the count and each game
    // here is played at the same gate. After the cases of 15 and 30 presses it is 2.
    int32_t sections = 0;
    for (const tCase& c : cases) {
        mServices = cRecordingHandlerServices();
        // The noise at its top: the meter may show full and still the attempt is lost.
        mServices.mRandomFraction = 0.0f;
        Economy().OnMicroGameUse(mPlayer, prop, 5);
        // The attempt's clock is started by the Start event, not by using the gate. Until then the
        // timer has nothing to run down.
        Economy().SendToMicroGame(5, HashName("Start"), 0);
        EXPECT_FLOAT_EQ(handler.GetTimer(), cGateHackHandler::ATTEMPT_SECONDS);
        // At most one press is read per frame, so 15 presses land in the first 15 frames and the
        // rest of the attempt is idle. The attempt is judged by the total, not by how late the
        // last press came.
        mServices.mPressesLeft = c.mPresses;
        float highest = 0.0f;
        // 64 frames run the four seconds down to 0 exactly, and the attempt is decided then.
        for (int32_t frame = 0; frame < 64; ++frame) {
            Economy().Update(DT);
            highest = std::max(highest, handler.GetMeter());
        }
        EXPECT_LE(highest, 1.0f) << c.mPresses;
        // An attempt closes one section however many presses it had: 30 presses count no more than
        // 15. The surplus is not carried into the next attempt.
        sections += c.mWon ? 1 : 0;
        EXPECT_EQ(Economy().GetGateSectionCount(), sections) << c.mPresses;
        if (c.mWon) {
            ASSERT_EQ(mServices.mMissionEvents.size(), 1u) << c.mPresses;
            // The mission event carries the new total in its name, so the first win sends
            // GateClosed1 and the second GateClosed2.
            EXPECT_EQ(mServices.mMissionEvents[0], "GateClosed" + std::to_string(sections));
            // The next attempt starts at once.
            EXPECT_FLOAT_EQ(handler.GetTimer(), cGateHackHandler::ATTEMPT_SECONDS);
        } else {
            EXPECT_TRUE(mServices.mMissionEvents.empty());
            EXPECT_EQ(cEconomyAI::GetMicroGame(prop)->GetState(), cMicroGame::STATE_LOST);
            EXPECT_EQ(mServices.Count("BodyElectrify"), 1) << c.mPresses;
        }
        // End stops the looping mash sound by the handle it got at the start of the game. The
        // recorder is new in each case, so that handle is 1 here.
        Economy().SendToMicroGame(5, HashName("End"), 0);
        EXPECT_EQ(mServices.mStoppedSound, 1) << "the mash sound started with the game";
        EXPECT_EQ(mServices.mStopArgument, -2);
        Economy().OnMicroGameUse(mPlayer, nullptr, 5);
    }
}

TEST_F(CasinoMicrogamesTest, TheMeterFollowsTheRateAndOnlyTheActorsOwnMachineCountsPresses) {
    cDynamicProp* prop = MakeBooth(5, "GateHack");
    auto& handler = Handler<cGateHackHandler>(5);
    // 7.5 presses a second: fifteen in every 32 frames.
    mServices.mRandomFraction = 0.5f;
    Economy().OnMicroGameUse(mPlayer, prop, 5);
    Economy().SendToMicroGame(5, HashName("Start"), 0);
    for (int32_t frame = 1; frame <= 64; ++frame) {
        // Integer division spreads the presses evenly. On frame 2 it compares 30/32 = 0 with 15/32
        // = 0 and does not press, on frame 3 it compares 45/32 = 1 with 0 and does. That makes 15
        // presses in 32 frames and 30 in the 64 frames of the attempt.
        mServices.mPressesLeft = frame * 15 / 32 > (frame - 1) * 15 / 32 ? 1 : 0;
        Economy().Update(DT);
    }
    EXPECT_EQ(handler.GetPressCount(), 0) << "counted afresh once the attempt is decided";
    EXPECT_EQ(Economy().GetGateSectionCount(), 1) << "30 presses won it";
    EXPECT_NEAR(handler.GetRate(), 1.0f, 1e-5f);
    EXPECT_NEAR(handler.GetMeter(), 1.0f, 1e-5f) << "no noise at the middle of its range";
    Economy().OnMicroGameUse(mPlayer, nullptr, 5);

    mServices = cRecordingHandlerServices();
    Economy().OnMicroGameUse(&mRemote, prop, 5);
    Economy().SendToMicroGame(5, HashName("Start"), 0);
    mServices.mPressesLeft = 100;
    // 45 frames are under 3 seconds and would have taken most of a local attempt. The timer stays
    // full, because the remote player's machine runs his attempt and reports the result.
    for (int32_t frame = 0; frame < 45; ++frame) Economy().Update(DT);
    EXPECT_EQ(mServices.mPressQueries, 0);
    EXPECT_FLOAT_EQ(handler.GetTimer(), cGateHackHandler::ATTEMPT_SECONDS) << "the remote attempt is not run here";
    EXPECT_EQ(Economy().GetGateSectionCount(), 1);
    // In a connected game a player knocked out at the gate ends it.
    mServices.mConnected = true;
    // The animation state is looked at on the next update, and it ends the game for the local
    // player without an End event. Both the connection flag and the state are set before the gate
    // is used.
    mServices.mAnimState = cGateHackHandler::KNOCKED_OUT_STATE;
    Economy().OnMicroGameUse(mPlayer, prop, 5);
    Economy().Update(DT);
    EXPECT_EQ(cEconomyAI::GetMicroGame(prop)->GetPendingEnd(), mPlayer);
}

TEST_F(CasinoMicrogamesTest, AGateHackSyncIsAppliedOnlyWithACountTheGateCanTake) {
    cDynamicProp* prop = MakeBooth(5, "GateHack");
    Economy().OnMicroGameUse(mPlayer, prop, 5);
    struct tCase {
        int32_t mCount;
        int32_t mStoredAfter;
        const char* mMission;  // null: refused
    };
    // A count is taken when it lies from 1 to 5 and is not lower than the stored one. After 2 has
    // been stored, 1 is refused, a repeated 2 is taken and told to the missions again, and 4 is
    // taken although 3 was never seen. The fifth section sends GateClosed without a number.
    const tCase cases[] = {
        {0, 0, nullptr}, {-1, 0, nullptr},         {6, 0, nullptr}, {2, 2, "GateClosed2"}, {1, 2, nullptr},
        {2, 2, "GateClosed2"}, {4, 4, "GateClosed4"}, {1 << 30, 4, nullptr}, {5, 5, "GateClosed"},
    };
    for (const tCase& c : cases) {
        mServices.mMissionEvents.clear();
        cGateHackSyncBroadcastEvent sync;
        sync.mNewCount = c.mCount;
        // The sync is handed over as another machine would send it. A refused one must leave both
        // the stored count and the missions untouched, which is why the events are cleared before
        // each case.
        Economy().OnSync(5, sync);
        EXPECT_EQ(Economy().GetGateSectionCount(), c.mStoredAfter) << c.mCount;
        EXPECT_EQ(mServices.mMissionEvents, c.mMission != nullptr ? std::vector<std::string>{c.mMission}
                                                                  : std::vector<std::string>{})
            << c.mCount;
    }
    // The fifth section ends the game.
    EXPECT_EQ(cEconomyAI::GetMicroGame(prop)->GetPendingEnd(), mPlayer);
}

// ---- The giant wheel ----

TEST(GiantWheelRulesTest, SegmentsDrawnValuesAndTheValuesAPeerMaySend) {
    // The segments are not all of one width: with ten equal parts of 0.628 the angle 4.5 would be
    // in segment 7, but it is in 6. A full turn is about 6.283, so 6.25 is still in the last
    // segment, while 6.3, a negative angle and 100 all give segment 0.
    const std::pair<float, int32_t> angles[] = {{0.0f, 0},   {0.6f, 0},  {0.63f, 1}, {1.31f, 2}, {2.1f, 3},
                                                {3.0f, 4},   {3.5f, 5},  {4.5f, 6},  {5.0f, 7},  {6.0f, 8},
                                                {6.25f, 9},  {6.3f, 0},  {-0.1f, 0}, {100.0f, 0}};
    for (const auto& [angle, segment] : angles) EXPECT_EQ(cGiantWheelHandler::GetSegment(angle), segment) << angle;
    float lowest = 1.0f, highest = 0.0f;
    int32_t fewest = 100, most = 0;
    // The 40 numbers cover the whole range of both drawn values. Each drawn pair also has to pass
    // the check a receiving machine makes, otherwise one machine could spin its wheel while the
    // others refused the sync.
    for (uint32_t n = 0; n < 40; ++n) {
        lowest = std::min(lowest, cGiantWheelHandler::TopSpeedOf(n));
        highest = std::max(highest, cGiantWheelHandler::TopSpeedOf(n));
        fewest = std::min(fewest, cGiantWheelHandler::VarianceOf(n));
        most = std::max(most, cGiantWheelHandler::VarianceOf(n));
        EXPECT_TRUE(cGiantWheelHandler::AreAcceptableValues(cGiantWheelHandler::TopSpeedOf(n),
                                                            cGiantWheelHandler::VarianceOf(n)));
    }
    EXPECT_FLOAT_EQ(lowest, 0.131f);
    EXPECT_NEAR(highest, 0.169f, 1e-6f);
    EXPECT_EQ(fewest, 5);
    EXPECT_EQ(most, 14);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // The speed bounds themselves are outside: 0.13 and 0.17 are refused, while the drawn speeds
    // go from 0.131 to 0.169. The variance has to be from 5 to 14, so 4 and 15 are the nearest
    // refused values. A speed that is not a number fails too.
    const std::pair<float, int32_t> refused[] = {{nan, 5}, {inf, 5}, {0.13f, 5},  {0.17f, 5},
                                                 {0.15f, 4}, {0.15f, 15}, {0.15f, 0}, {0.15f, -3}};
    for (const auto& [speed, variance] : refused)
        EXPECT_FALSE(cGiantWheelHandler::AreAcceptableValues(speed, variance)) << speed << " " << variance;
}

TEST_F(CasinoMicrogamesTest, TheWheelSpinsFromTheSharedValuesAndPaysItsSegment) {
    cDynamicProp* prop = MakeBooth(9, "GiantWheel");
    auto& wheel = Handler<cGiantWheelHandler>(9);
    // Found once: the stopping angle of each pair of values, by spinning it.
    struct tSpin {
        uint32_t mA, mB;
    };
    // The notice for money is made from entry 5653. Only its %d is filled in by the handler, and
    // the other two marks have to come through unchanged, as the expected text "won 2500 %n %s"
    // shows.
    const tFEStringEntry strings[] = {{5652, "lost"}, {5653, "won %d %n %s"}, {5655, "had it"}};
    ASSERT_TRUE(festringtesting::SetTable(strings, 3));
    int32_t results[cGiantWheelHandler::NUM_SEGMENTS] = {};
    int32_t prizes = 0;
    // 20 speeds with the 4 variances 0, 3, 6 and 9 make 80 spins. The same two numbers always give
    // the same stop, so the table of results does not change from run to run.
    for (uint32_t a = 0; a < 20; ++a) {
        for (uint32_t b = 0; b < 10; b += 3) {
            mServices = cRecordingHandlerServices();
            mServices.mRands[0] = a;
            mServices.mRands[1] = b;
            const int32_t points = Points();
            // The value kept for this kind is a set of prize bits. It is read before the spin,
            // because the spin itself may add the bit that tells a new prize from a repeated one.
            const int32_t before = Economy().GetMicroGameValue(9);
            Economy().OnMicroGameUse(mPlayer, prop, 9);
            // The world's broadcast manager runs the sync here at once.
            ASSERT_EQ(wheel.GetState(), cGiantWheelHandler::STATE_SPINNING_UP) << a << " " << b;
            EXPECT_FLOAT_EQ(wheel.GetMaxAngularSpeed(), cGiantWheelHandler::TopSpeedOf(a));
            EXPECT_EQ(wheel.GetVariance(), cGiantWheelHandler::VarianceOf(b));
            Economy().Update(DT);
            // The first frame turns the wheel slightly backwards before it runs forwards, so a
            // negative speed here is part of the spin.
            EXPECT_NEAR(wheel.GetSpeed(), -0.039f, 1e-6f) << "backwards first";
            const int32_t frames = RunUntilIdle(9, 5000);
            EXPECT_LT(frames, 5000);
            const int32_t segment = wheel.GetSegmentResult();
            ++results[segment];
            const cGiantWheelHandler::tSegment& s = cGiantWheelHandler::SEGMENTS[segment];
            // A prize counts as new only when its bit was not yet in the value from before the
            // spin. With the bit already there the spin pays no points and shows the notice of a
            // prize already owned.
            const bool newPrize = s.mResult == cGiantWheelHandler::RESULT_PRIZE && (before & s.mPrizeBit) == 0;
            EXPECT_EQ(Points() - points, newPrize ? 250 : 0) << segment;
            EXPECT_EQ(mServices.mMoney, s.mResult == cGiantWheelHandler::RESULT_MONEY ? 2500 : 0) << segment;
            // The bit of the segment is added and no earlier bit is lost. Money segments pay their
            // 2500 on each hit, since nothing stored limits them.
            EXPECT_EQ(Economy().GetMicroGameValue(9), before | s.mPrizeBit) << segment;
            if (s.mResult == cGiantWheelHandler::RESULT_MONEY) {
                ASSERT_EQ(mServices.mNoticeTexts.size(), 1u);
                EXPECT_EQ(mServices.mNoticeTexts[0], "won 2500 %n %s");
                EXPECT_EQ(mServices.mNotices[0].mValues[1], 4);
            } else if (s.mResult == cGiantWheelHandler::RESULT_PRIZE && !newPrize) {
                EXPECT_EQ(mServices.Count("WheelPrizeUnavailable"), 1);
                ASSERT_EQ(mServices.mNotices.size(), 1u);
                EXPECT_EQ(mServices.mNotices[0].mValues[0], 5655);
            } else if (s.mResult == cGiantWheelHandler::RESULT_LOSE) {
                ASSERT_EQ(mServices.mNotices.size(), 1u);
                EXPECT_EQ(mServices.mNotices[0].mValues[0], 5652);
            }
            EXPECT_EQ(mServices.Count("MicroGameGiantWheelEnd"), 1);
            // A spin seen to its end hands the player back by itself. The leaving call that
            // follows frees the booth for the next pair of numbers.
            EXPECT_EQ(cEconomyAI::GetMicroGame(prop)->GetPendingEnd(), mPlayer);
            prizes += newPrize ? 1 : 0;
            Economy().OnMicroGameUse(mPlayer, nullptr, 9);
        }
    }
    // The string table points at the local array above, so it has to be taken out before the test
    // returns.
    festringtesting::SetTable(nullptr, 0);
    // Each prize bit is won at most once.
    EXPECT_LE(prizes, 3);
    int32_t segmentsSeen = 0;
    for (int32_t count : results) segmentsSeen += count > 0 ? 1 : 0;
    // At least three different segments must have come up. Without this the checks per result
    // could pass on a wheel that stops in the same place each time.
    EXPECT_GE(segmentsSeen, 3);
}

TEST_F(CasinoMicrogamesTest, WalkingAwayKeepsTheSpinAndTheRemarkPlaysOnceInsideTheBoatArea) {
    cDynamicProp* prop = MakeBooth(9, "GiantWheel");
    auto& wheel = Handler<cGiantWheelHandler>(9);
    // Both rounds use the same two numbers, so the spins are alike and only the boat area differs.
    // That leaves the volume as the one cause for the remark being played or not.
    for (bool inside : {true, false}) {
        mServices = cRecordingHandlerServices();
        mServices.mRands[0] = 7;
        mServices.mRands[1] = 2;
        mServices.mInsideVolume = inside;
        Economy().OnMicroGameUse(mPlayer, prop, 9);
        while (wheel.GetState() == cGiantWheelHandler::STATE_SPINNING_UP) Economy().Update(DT);
        // The stick is pushed once the wheel has finished spinning up, and it stays pushed for the
        // rest of the spin. The remark still counts 1, so running away is noticed once and not on
        // every frame.
        mServices.mStickB = 0.8f;
        Economy().Update(DT);
        EXPECT_TRUE(wheel.HasRunAway());
        // The booth releases the player at once; the spin goes on and still pays the player.
        cMicroGame* booth = cEconomyAI::GetMicroGame(prop);
        ASSERT_EQ(booth->GetPendingEnd(), mPlayer);
        Economy().OnMicroGameUse(mPlayer, nullptr, 9);
        // The pending end is cleared by hand here, as if the player had been let go. If the
        // finished spin handed him over again, the later check for null would catch it.
        booth->SetPendingEnd(nullptr);
        EXPECT_EQ(Economy().GetRunningProp(9), prop);
        RunUntilIdle(9, 5000);
        EXPECT_EQ(mServices.Count("WheelRunAway"), inside ? 1 : 0);
        EXPECT_EQ(mServices.Count("MicroGameGiantWheelEnd"), 1);
        EXPECT_EQ(booth->GetPendingEnd(), nullptr) << "not handed over a second time";
        EXPECT_FALSE(Economy().QueryMicroGame(9));
    }
}

TEST_F(CasinoMicrogamesTest, ARefusedWheelSyncLeavesTheWheelAsItWas) {
    auto& wheel = Handler<cGiantWheelHandler>(9);
    for (const auto& [speed, variance] : std::vector<std::pair<float, int32_t>>{
             {std::numeric_limits<float>::infinity(), 7}, {0.15f, 0}, {-0.2f, 7}}) {
        cGiantWheelSyncBroadcastEvent sync;
        // Each pair has at least one value out of range: an infinite speed, a variance of 0, a
        // negative speed. The wheel stays idle, so no part of a refused sync is kept.
        sync.Set(speed, variance);
        Economy().OnSync(9, sync);
        EXPECT_EQ(wheel.GetState(), cGiantWheelHandler::STATE_IDLE) << speed << " " << variance;
    }
}

// ---- The golf booth ----

TEST(GolfBoothRulesTest, AMeterValueGradesAndBandsByTheLevelsTimingRow) {
    // Grade 3 is the hole in one and 0 a miss, and the band is the number printed for the shot.
    // The interval for grade 3 moves and narrows with the level: 0.30 is a hole in one at level 0
    // but only grade 1 at level 2, where 0.315 still is one. Meters outside 0 to 1 are a miss.
    struct tCase {
        int32_t mLevel;
        float mMeter;
        int32_t mGrade, mBand;
    };
    const tCase cases[] = {
        {0, 0.30f, 3, 4},
        {0, 0.35f, 2, 3},
        {0, 0.5f, 0, 0},
        {0, 0.25f, 1, 2},
        {0, 0.0f, 0, 0},
        {0, 0.33f, 3, 4},
        {0, 1.5f, 0, 0},
        {0, -0.1f, 0, 0},
        {2, 0.315f, 3, 5},
        {2, 0.30f, 1, 3},
        // Level 3 grades by level 2's row and every band is 0.
        {3, 0.315f, 3, 0},
        {3, 0.30f, 1, 0},
        {3, 0.33f, 2, 0},
        // Level 1's bounds q8 0.333 and q9 0.33 are out of order: the first interval holding the value
        // decides, so (0.33, 0.333] is still a hole in one and the empty interval between them is skipped.
        {1, 0.332f, 3, 4},
        {1, 0.3335f, 2, 2},
        {1, 0.31f, 3, 5},
        // Levels from outside 0..3 count as the nearest.
        {-4, 0.30f, 3, 4},
        {9, 0.315f, 3, 0},
    };
    for (const tCase& c : cases) {
        EXPECT_EQ(cGolfBoothHandler::GradeOf(c.mLevel, c.mMeter), c.mGrade) << c.mLevel << " " << c.mMeter;
        EXPECT_EQ(cGolfBoothHandler::BandOf(c.mLevel, c.mMeter), c.mBand) << c.mLevel << " " << c.mMeter;
    }
}

// The booth's screen's custom screen as a test gives it to the factory: it keeps the named events the
// booth sends its screen, as "name value".
class cRecordingBoothScreen : public cFECustomScreen {
public:
    // Events carry only the hash of their name, so the names the booth is known to send are hashed
    // and compared. An unknown one is kept as # and its number, which makes it show up in a failed
    // comparison. Only named events are recorded, though each event is answered as handled.
    bool HandleEvent(const tFEEventRecord& event, uint32_t) override {
        static const char* const NAMES[] = {"SetMeter", "SwingingOn", "SwingingOff", "GoodAnim", "BadAnim",
                                            "HoleInOne", "PrintOutShot", "ButtonOff", "WonMoney", "TryAgain"};
        std::string name = "#" + std::to_string(event.mNameHash);
        for (const char* known : NAMES)
            if (HashName(known) == event.mNameHash) name = known;
        if (event.mKind == tFEEventRecord::KIND_NAMED) mMessages.push_back(name + " " + std::to_string(event.mValue));
        return true;
    }
    std::vector<std::string> mMessages;
};

// Adds what the golf booth needs beyond the base world: an item manager holding the club, and
// factory hooks that build the booth's screen from a short layout text with the recording class
// inside. Shots are then played through PlayShot and judged by the messages the screen received.
class GolfBoothTest : public CasinoMicrogamesTest {
protected:
    void SetUp() override {
        // The base has to be set up first, since it sets mTracker, which is used below. TearDown
        // goes the other way round and takes the hooks and the borrowed items out before the base
        // removes the world.
        CasinoMicrogamesTest::SetUp();
        mSavedItems = cItemManager::Instance();
        mBorrowed.AddTopLevel(mClubItem.get());
        cItemManager::SetInstance(&mBorrowed);
        mTracker->mMoney = 0;
        cFEScreenFactory::tTestHooks hooks;
        hooks.mCustomScreen = [](const char*) -> cFECustomScreen* { return new cRecordingBoothScreen; };
        // The booth's screen has its class: the recording one stands in its place.
        hooks.mEveryRow = true;
        // The layout has just a backing and one text named Shot. Finding that child later proves
        // that the screen was built from this text.
        hooks.mLayoutText = [](const char*) -> const char* {
            return "cFEScreen MGEMGolfBooth { cFEShape Backing { W = 1.0 H = 1.0 } cFEText Shot { X = 0.1 } }";
        };
        cFEScreenFactory::SetTestHooks(hooks);
    }
    void TearDown() override {
        cFEScreenFactory::SetTestHooks({});
        cItemManager::SetInstance(mSavedItems);
        CasinoMicrogamesTest::TearDown();
    }
    // The screen's messages as "name value".
    static std::vector<std::string> Messages(const cFEScreen* screen) {
        // A null screen, or one whose custom screen is of another class, gives an empty list. The
        // comparison in the test then fails in a readable way instead of reading through a null
        // pointer.
        const auto* recording =
            screen != nullptr ? dynamic_cast<const cRecordingBoothScreen*>(screen->GetCustomScreen()) : nullptr;
        return recording != nullptr ? recording->mMessages : std::vector<std::string>();
    }
    // One shot as the booth's animations and the pad play it: the swing starts at one press and is hit
    // at the meter at the second (a remote actor's shot comes as "ForcePress"), then the ball flies and
    // the next shot starts.
    void PlayShot(float meter, bool remote) {
        if (remote) {
            mServices.mProgress = meter;
            Economy().SendToMicroGame(3, HashName("ForcePress"), 0);
        } else {
            // The first update uses one press to start the swing. The meter is set between the two
            // updates, so the second press reads the new value and not the one the swing began
            // with.
            mServices.mPressesLeft = 1;
            Economy().Update(DT);
            mServices.mProgress = meter;
            mServices.mPressesLeft = 1;
            Economy().Update(DT);
        }
        // The two events stand for the marks in the swing animation: the ball is hit, then the
        // swing is over. StartGame follows only while shots are left, because after the third the
        // game is already decided.
        Economy().SendToMicroGame(3, HashName("TriggerGolfAnim"), 0);
        Economy().SendToMicroGame(3, HashName("swingcomplete"), 0);
        if (Handler<cGolfBoothHandler>(3).GetShot() < 3) Economy().SendToMicroGame(3, HashName("StartGame"), 0);
    }

    cItemManager* mSavedItems = nullptr;
    testsupport::cBorrowedItems mBorrowed;
    std::unique_ptr<cPortableItem> mClubItem = MakeItem<cPortableItem>("NineIron");
};

TEST_F(GolfBoothTest, ThreeShotsPayAHoleInOneOnceWithThePrestigeOfTheLevel) {
    cDynamicProp* prop = MakeBooth(3, "GolfBooth");
    auto& golf = Handler<cGolfBoothHandler>(3);
    struct tCase {
        int32_t mLevel;
        float mMeters[3];
        bool mRemote;
        int32_t mMoney, mPrestige, mLevelAfter, mState;
        const char* mResult;  // the screen's last message after "ButtonOff"; null for none
    };
    // The meters 0.5, 0.25 and 0.35 are grades 0, 1 and 2 at level 0, so without a hole in one the
    // game is lost. A win pays 10000 once, plus 1000, 5000 or 10000 points by the level it was
    // played at. At level 3 it pays the money but no points, and the level stays 3.
    const tCase cases[] = {
        {0, {0.5f, 0.25f, 0.35f}, false, 0, 0, 0, cMicroGame::STATE_LOST, nullptr},
        // Two holes in one pay once.
        {0, {0.30f, 0.31f, 0.5f}, false, 10000, 1000, 1, cMicroGame::STATE_WON, "WonMoney 0"},
        {1, {0.5f, 0.5f, 0.332f}, false, 10000, 5000, 2, cMicroGame::STATE_WON, "WonMoney 0"},
        {2, {0.315f, 0.2f, 0.2f}, false, 10000, 10000, 3, cMicroGame::STATE_WON, "WonMoney 0"},
        {3, {0.30f, 0.315f, 0.9f}, false, 10000, 0, 3, cMicroGame::STATE_WON, "WonMoney 0"},
        // Another machine's player: the screen shows the outcome, this machine pays nothing.
        {0, {0.30f, 0.5f, 0.5f}, true, 0, 0, 0, cMicroGame::STATE_WON, "WonMoney 0"},
        {0, {0.5f, 0.5f, 0.5f}, true, 0, 0, 0, cMicroGame::STATE_LOST, "TryAgain 0"},
    };
    for (const tCase& c : cases) {
        mServices = cRecordingHandlerServices();
        // The level of the booth is the count kept in the player's record for kind 3. Setting it
        // here makes each case independent of the wins before it.
        mTracker->SetCountByType(3, c.mLevel);
        const int32_t points = Points();
        cGameActor* actor = c.mRemote ? &mRemote : mPlayer;
        Economy().OnMicroGameUse(actor, prop, 3);
        Economy().SendToMicroGame(3, HashName("LoadEmbeddedScreen"), 0);
        ASSERT_NE(golf.GetScreen(), nullptr);
        for (float meter : c.mMeters) PlayShot(meter, c.mRemote);
        for (int32_t shot = 0; shot < 3; ++shot) {
            // The shots are graded by the level the game started with. A win raises the stored
            // level, so grading by the value after the game would expect the wrong rows.
            const int32_t level = c.mLevel;
            EXPECT_FLOAT_EQ(golf.GetMeter(shot), c.mMeters[shot]);
            EXPECT_EQ(golf.GetGrade(shot), cGolfBoothHandler::GradeOf(level, c.mMeters[shot])) << shot;
            EXPECT_EQ(golf.GetBand(shot), cGolfBoothHandler::BandOf(level, c.mMeters[shot])) << shot;
        }
        EXPECT_EQ(mServices.mMoney, c.mMoney) << c.mLevel;
        EXPECT_EQ(Points() - points, c.mPrestige) << c.mLevel;
        EXPECT_EQ(Economy().GetMicroGameValue(3), c.mRemote ? c.mLevel : c.mLevelAfter) << c.mLevel;
        EXPECT_EQ(cEconomyAI::GetMicroGame(prop)->GetState(), c.mState) << c.mLevel;
        const std::vector<std::string> messages = Messages(golf.GetScreen());
        const auto off = std::find(messages.begin(), messages.end(), "ButtonOff 0");
        ASSERT_NE(off, messages.end());
        // ButtonOff is last when no result was sent, which gives a distance of 1, and second to
        // last when one was, which gives 2. The local player's lost game has no TryAgain message,
        // while the remote one's has.
        EXPECT_EQ(messages.end() - off, c.mResult != nullptr ? 2 : 1) << c.mLevel;
        if (c.mResult != nullptr) {
            EXPECT_EQ(messages.back(), c.mResult);
        }
        Economy().SendToMicroGame(3, HashName("GameComplete"), 0);
        Economy().OnMicroGameUse(actor, nullptr, 3);
    }
}

TEST_F(GolfBoothTest, TheEmbeddedScreenHearsEachShotInOrderAndGoesWithTheGame) {
    cDynamicProp* prop = MakeBooth(3, "GolfBooth");
    cMicroGame* booth = cEconomyAI::GetMicroGame(prop);
    auto& golf = Handler<cGolfBoothHandler>(3);
    // The render layers are the front end's screen manager's.
    cFEScreenManager screenManager(0);
    // Screens alive before the game are counted first, so the checks below hold whatever else has
    // a screen open.
    const int32_t screens = cFEScreenFactory::GetLiveScreenCount();
    // The pack is recorded in its slot; the test has no pack files.
    struct tPacks {
        tPacks() { cFEPackManager::Create(0, {}); }
        ~tPacks() { cFEPackManager::DestroyGlobal(); }
    } packs;
    Economy().OnMicroGameUse(mPlayer, prop, 3);
    // The club is asked for at once and goes into the hands once it has loaded.
    cDynamicProp* club = golf.GetClub();
    ASSERT_NE(club, nullptr);
    EXPECT_STREQ(club->GetName(), "NineIron");
    // The id is kept because the club will be destroyed with the game. The later lookup goes by
    // this number, as the pointer can't be used by then.
    const int32_t clubId = club->GetInstanceId();
    Economy().Update(DT);
    EXPECT_TRUE(golf.IsClubPending());
    // Loading is imitated by setting the flag on the club's transform. The update before this one
    // found it unset and left the club waiting, the next one puts it into the hands.
    club->mTransform->mFlag2 |= cPlayerWeapon::FLAG2_LOADED;
    Economy().Update(DT);
    EXPECT_FALSE(golf.IsClubPending());

    // Sounds from the start of the game are dropped, so that the counts below cover the time from
    // the loading of the screen on.
    mServices.mAudio.clear();
    Economy().SendToMicroGame(3, HashName("LoadEmbeddedScreen"), 0);
    Economy().SendToMicroGame(3, HashName("LoadEmbeddedScreen"), 0);  // a second load makes no second screen
    EXPECT_EQ(cFEScreenFactory::GetLiveScreenCount(), screens + 1);
    EXPECT_TRUE(cFEPackManager::IsPackLoaded("golfbooth"));
    EXPECT_EQ(cFEScreenManagerBase::GetLayerScreen(21), golf.GetScreen());
    EXPECT_TRUE(golf.GetScreen()->IsActive());
    EXPECT_TRUE(booth->IsScreenOn());
    EXPECT_STREQ(golf.GetScreen()->GetName(), "MGEMGolfBooth");
    EXPECT_NE(const_cast<cFEScreen*>(golf.GetScreen())->FindChild(HashName("Shot")), nullptr) << "the layout's tree";
    PlayShot(0.35f, false);
    PlayShot(0.30f, false);
    PlayShot(0.5f, false);
    // Presses after the third shot take nothing.
    mServices.mPressesLeft = 2;
    Economy().Update(DT);
    Economy().Update(DT);
    EXPECT_EQ(golf.GetShot(), 3);
    // The number after SwingingOff is the grade, the one after the animation message is the shot's
    // index, and the one after PrintOutShot is the band. The first shot, 0.35, gives grade 2 and
    // band 3, the second, 0.30, gives 3 and 4, and the third gives 0 and 0. No SetMeter follows
    // the last shot.
    const std::vector<std::string> expected = {
        "SetMeter 0",   "SetMeter 0",                                                    // the two loads
        "SwingingOn 0", "SwingingOff 2", "GoodAnim 0",  "PrintOutShot 3", "SetMeter 0",  // the first shot
        "SwingingOn 0", "SwingingOff 3", "HoleInOne 1", "PrintOutShot 4", "SetMeter 0",  // the second
        "SwingingOn 0", "SwingingOff 0", "BadAnim 2",   "PrintOutShot 0",                // the third
        "ButtonOff 0",  "WonMoney 0",
    };
    EXPECT_EQ(Messages(golf.GetScreen()), expected);
    // The prompt shows from the game's second start on; its sound plays once, its hide at each press.
    EXPECT_EQ(mServices.Count("MicroGameGolfBoothButtonShow"), 1);
    // Two presses for each of the three shots make 6. The two extra presses after the third shot
    // add no further hide.
    EXPECT_EQ(mServices.Count("MicroGameGolfBoothButtonHide"), 6);
    EXPECT_EQ(mServices.Count("MicroGameGolfBoothBallHit"), 3);
    EXPECT_EQ(mServices.Count("MicroGameGolfBoothSwing"), 3);

    // Ending the game undoes everything the loading did: the screen, its layer, the pack and the
    // booth's screen flag. The club goes as well, and the player is handed back.
    Economy().SendToMicroGame(3, HashName("GameComplete"), 0);
    EXPECT_EQ(golf.GetScreen(), nullptr);
    EXPECT_EQ(cFEScreenFactory::GetLiveScreenCount(), screens);
    EXPECT_EQ(cFEScreenManagerBase::GetLayerScreen(21), nullptr);
    EXPECT_FALSE(cFEPackManager::IsPackLoaded("golfbooth"));
    EXPECT_FALSE(booth->IsScreenOn());
    Environment().TrimDestroyList();
    EXPECT_EQ(Environment().GetDynamicPropByInstanceId(clubId), nullptr) << "the club is destroyed";
    EXPECT_EQ(booth->GetPendingEnd(), mPlayer);
    Economy().OnMicroGameUse(mPlayer, nullptr, 3);

    // The booth prop going away closes a screen left up, and a club that never loaded goes at the end.
    Economy().OnMicroGameUse(mPlayer, prop, 3);
    Economy().SendToMicroGame(3, HashName("LoadEmbeddedScreen"), 0);
    EXPECT_EQ(cFEScreenFactory::GetLiveScreenCount(), screens + 1);
    // This tells the handler that the booth prop is going. The screen and the pack are closed
    // right away, while the club stays until the handler is finished.
    Economy().OnNotify47(prop);
    EXPECT_EQ(golf.GetScreen(), nullptr);
    EXPECT_EQ(cFEScreenFactory::GetLiveScreenCount(), screens);
    EXPECT_FALSE(cFEPackManager::IsPackLoaded("golfbooth"));
    const int32_t pendingClub = golf.GetClub() != nullptr ? golf.GetClub()->GetInstanceId() : -1;
    ASSERT_NE(pendingClub, -1);
    // The club was never flagged as loaded in this second game, so it is still the waiting one.
    // Finishing has to destroy it all the same, otherwise a prop would stay in the world without
    // an owner.
    golf.Finish(prop);
    Environment().TrimDestroyList();
    EXPECT_EQ(Environment().GetDynamicPropByInstanceId(pendingClub), nullptr);
}

// ---- The mechanical bull ----

TEST(MechanicalBullRulesTest, ThePressCountsShortenTheWindowsSoonerAtHigherLevels) {
    // The window of each of the ten prompts by level: 1.0, 0.85 or 0.7 s.
    const float windows[][10] = {
        {1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0.85f, 0.85f, 0.85f, 0.85f, 0.85f},
        {1.0f, 1.0f, 1.0f, 0.85f, 0.85f, 0.85f, 0.85f, 0.85f, 0.7f, 0.7f},
        {0.85f, 0.85f, 0.7f, 0.7f, 0.7f, 0.7f, 0.7f, 0.7f, 0.7f, 0.7f},
        {0.85f, 0.85f, 0.7f, 0.7f, 0.7f, 0.7f, 0.7f, 0.7f, 0.7f, 0.7f},
    };
    // The window shortens after fewer presses as the level rises. At level 0 it drops to 0.85 with
    // the sixth prompt, at level 1 it drops with the fourth and again with the ninth, and levels 2
    // and 3 start at 0.85 and are at 0.7 from the third prompt on.
    for (int32_t level = 0; level < 4; ++level)
        for (int32_t presses = 0; presses < 10; ++presses)
            EXPECT_FLOAT_EQ(
                cMechanicalBullHandler::WINDOW_SECONDS[cMechanicalBullHandler::SpeedIndexOf(level, presses)],
                windows[level][presses])
                << level << " " << presses;
    // Levels from outside 0..3 count as the nearest.
    EXPECT_EQ(cMechanicalBullHandler::SpeedIndexOf(-2, 4), 0);
    // Level 40 counts as level 3, whose first prompt already uses index 1, the window of 0.85
    // seconds.
    EXPECT_EQ(cMechanicalBullHandler::SpeedIndexOf(40, 0), 1);
    // The buttons in the order they are judged: A, B, X, Y.
    const int32_t actions[] = {48, 49, 46, 47};
    for (int32_t button = 0; button < 4; ++button)
        EXPECT_EQ(cMechanicalBullHandler::ButtonAction(button), actions[button]);
}

// Rides are driven by a policy that is asked on each frame with an open prompt which buttons go
// down. The bull is played through the same update as in the game, so what a test varies is the
// policy, the level and the rider.
class MechanicalBullTest : public CasinoMicrogamesTest {
protected:
    // Which buttons go down this frame, for the prompt of this press count, open for this many frames.
    using tPolicy = std::function<std::set<int32_t>(int32_t presses, int32_t button, int32_t framesOpen)>;
    // The ride of an actor at the kind's bull, frame by frame until it is decided (at most 400 frames):
    // the windows each prompt opened with, in order.
    std::vector<float> Ride(int32_t kind, cGameActor* actor, const tPolicy& policy) {
        // The bulls are of kinds 1 and 15, and each kind has a handler of its own with its own
        // press count and level.
        auto& bull = Handler<cMechanicalBullHandler>(kind);
        Economy().OnMicroGameUse(actor, mBulls[kind], kind);
        std::vector<float> windows;
        int32_t framesOpen = 0;
        const int32_t state = cEconomyAI::GetMicroGame(mBulls[kind])->GetState();
        EXPECT_EQ(state, cMicroGame::STATE_ENTERING);
        for (int32_t frame = 0; frame < 400; ++frame) {
            mServices.mNewActions.clear();
            // A window above 0 means that a prompt is open. The policy is asked only then, and its
            // frame count starts at 1 for each new prompt, because the closed frames between two
            // prompts set it back to 0.
            if (bull.GetWindow() > 0.0f) {
                ++framesOpen;
                for (int32_t button : policy(bull.GetPressCount(), bull.GetDirection(), framesOpen))
                    mServices.mNewActions.insert(cMechanicalBullHandler::ButtonAction(button));
            } else {
                framesOpen = 0;
            }
            const float before = bull.GetWindow();
            Economy().Update(DT);
            // A prompt has opened when the window went from 0 or less to above 0 within this
            // update. It is recorded right then, before any of its time has run off.
            if (before <= 0.0f && bull.GetWindow() > 0.0f) windows.push_back(bull.GetWindow());
            const int32_t now = cEconomyAI::GetMicroGame(mBulls[kind])->GetState();
            if (now == cMicroGame::STATE_WON || now == cMicroGame::STATE_LOST) break;
        }
        return windows;
    }
    void SetUp() override {
        CasinoMicrogamesTest::SetUp();
        mBulls[1] = MakeBooth(1, "MechanicalBull");
        mBulls[15] = MakeBooth(15, "MechanicalBull2");
    }
    // EndGame makes the handler put the rider down, and the null prop then frees the bull. Both
    // are needed before the same kind can be ridden again.
    void Leave(int32_t kind, cGameActor* actor) {
        Economy().SendToMicroGame(kind, HashName("EndGame"), 0);
        Economy().OnMicroGameUse(actor, nullptr, kind);
    }
    // Presses the asked button from the first frame of each prompt on, so every prompt is answered
    // at once.
    static std::set<int32_t> Right(int32_t, int32_t button, int32_t) { return {button}; }

    // Indexed by kind, so it needs 16 entries. Only 1 and 15 are filled.
    cDynamicProp* mBulls[16] = {};
};

TEST_F(MechanicalBullTest, TenRightPressesWinThePrizeOfTheLevelAndAWrongOneLoses) {
    cCameraDirector* director = mWorld->Scene().GetCameraDirector();
    ASSERT_NE(director, nullptr);
    struct tCase {
        int32_t mLevel;
        bool mRemote;
        tPolicy mPolicy;
        int32_t mPresses, mPrestige, mLevelAfter, mState, mString;
    };
    // Nothing is pressed at the third prompt, when two presses have counted. Its window runs out
    // and the ride is lost with a press count of 2.
    const auto missThird = [](int32_t presses, int32_t button, int32_t) {
        return presses == 2 ? std::set<int32_t>{} : std::set<int32_t>{button};
    };
    // The right button with a later one in the order is wrong (the fourth prompt's button is 0 in
    // these numbers); with an earlier one it counts.
    const auto withLater = [](int32_t presses, int32_t button, int32_t) {
        return presses == 3 ? std::set<int32_t>{button, button + 1} : std::set<int32_t>{button};
    };
    const auto withEarlier = [](int32_t, int32_t button, int32_t) {
        return button == 0 ? std::set<int32_t>{0} : std::set<int32_t>{0, button};
    };
    // The prizes are the item's 250 times 1, 5 and 10 for levels 0 to 2, and nothing at level 3.
    // Each win raises the stored level by one up to 3, and a loss leaves it as it was.
    const tCase cases[] = {
        {0, false, Right, 10, 250, 1, cMicroGame::STATE_WON, 12961},
        {1, false, Right, 10, 1250, 2, cMicroGame::STATE_WON, 12961},
        {2, false, withEarlier, 10, 2500, 3, cMicroGame::STATE_WON, 12961},
        {3, false, Right, 10, 0, 3, cMicroGame::STATE_WON, 12961},
        {0, false, missThird, 2, 0, 0, cMicroGame::STATE_LOST, 5654},
        {1, false, withLater, 3, 0, 1, cMicroGame::STATE_LOST, 5654},
    };
    for (const tCase& c : cases) {
        mServices = cRecordingHandlerServices();
        // The same numbers are dealt for each ride, which makes the order of the prompts fixed.
        // The case that adds a later button depends on that order.
        mServices.mStreamNumbers = {5, 2, 7, 0, 3, 1, 6, 4, 9, 8, 10};
        mTracker->SetCountByType(1, c.mLevel);
        // The camera is put into a mode other than the gameplay one, so that the switch after a
        // fall can be told from no switch at all. A winner's camera stays at 20.
        director->SwitchMode(20);
        const int32_t points = Points();
        cGameActor* actor = c.mRemote ? &mRemote : mPlayer;
        Ride(1, actor, c.mPolicy);
        auto& bull = Handler<cMechanicalBullHandler>(1);
        EXPECT_EQ(bull.GetPressCount(), c.mPresses) << c.mLevel;
        EXPECT_EQ(Points() - points, c.mPrestige) << c.mLevel;
        EXPECT_EQ(Economy().GetMicroGameValue(1), c.mLevelAfter) << c.mLevel;
        EXPECT_EQ(cEconomyAI::GetMicroGame(mBulls[1])->GetState(), c.mState) << c.mLevel;
        if (c.mString != 0) {
            ASSERT_EQ(mServices.mNotices.size(), 1u) << c.mLevel;
            EXPECT_EQ(mServices.mNotices[0].mValues[0], c.mString);
        } else {
            EXPECT_TRUE(mServices.mNotices.empty());
        }
        // A local rider thrown off gets the gameplay camera back, the mode it left kept as the previous.
        const bool thrown = c.mState == cMicroGame::STATE_LOST && !c.mRemote;
        EXPECT_EQ(director->GetMode(), thrown ? 1 : 20) << c.mLevel;
        if (thrown) {
            EXPECT_EQ(director->GetPreviousMode(), 20);
        }
        // The prompts are drawn from stream 3 alone, apart from the other random numbers of the
        // game.
        for (int32_t stream : mServices.mStreams) EXPECT_EQ(stream, 3);
        EXPECT_EQ(mServices.Count(c.mState == cMicroGame::STATE_WON ? "MicroGameMechRideWin" : "MicroGameMechRideLose"),
                  1);
        Leave(1, actor);
    }
}

// What the rider's machine tells the others: each judgement of a bull or gyroscope ride (its kind and
// value), as the handlers send it.
std::vector<std::pair<int32_t, int32_t>> gJudgements;
// The observer is a plain function and can't carry state, so the judgements go into a global list.
// Each test clears it before the ride it wants to count.
void RecordJudgement(cScene*, const cBroadcastEvent& event) {
    // The type has to be checked before the cast, since every broadcast of the scene comes through
    // here. Of the animation broadcasts only those with the judgement's name are kept.
    if (event.mBroadcastType != cMicrogameAnimBroadcastEvent::TYPE) return;
    const auto& anim = static_cast<const cMicrogameAnimBroadcastEvent&>(event);
    if (static_cast<uint32_t>(anim.mAnimEvent) == HashName(cMicroGameHandler::RIDE_JUDGED_EVENT))
        gJudgements.emplace_back(anim.mMicrogameType, anim.mArg);
}

// The rider's machine judges the ride and tells the other machines each judgement; another machine's
// ride, judged without the rider's pad, decides nothing by itself and follows those judgements, so both
// machines end the ride alike and only the rider's pays.
TEST_F(MechanicalBullTest, TheRidersMachineJudgesAndAnotherMachineTakesItsJudgements) {
    cBroadcastManager& broadcasts = *mWorld->Scene().GetAIManager()->GetBroadcastManager();
    broadcasts.SetSendObserver(RecordJudgement);
    const auto missThird = [](int32_t presses, int32_t button, int32_t) {
        return presses == 2 ? std::set<int32_t>{} : std::set<int32_t>{button};
    };
    struct tCase {
        tPolicy mPolicy;
        int32_t mState, mPresses;
    };
    const tCase cases[] = {{Right, cMicroGame::STATE_WON, 10}, {missThird, cMicroGame::STATE_LOST, 2}};
    for (const tCase& c : cases) {
        mServices = cRecordingHandlerServices();
        mServices.mStreamNumbers = {5, 2, 7, 0, 3, 1, 6, 4, 9, 8, 10};
        gJudgements.clear();
        Ride(1, mPlayer, c.mPolicy);
        Leave(1, mPlayer);
        // The list is copied because it is cleared for the second ride, where it must stay empty.
        // The copy is what gets replayed to the remote rider's bull.
        const std::vector<std::pair<int32_t, int32_t>> told = gJudgements;
        // A win takes ten right judgements. The loss at the third prompt takes three: two right
        // ones and then the wrong one that ends the ride.
        ASSERT_EQ(told.size(), static_cast<size_t>(c.mState == cMicroGame::STATE_WON ? 10 : 3));
        for (size_t i = 0; i < told.size(); ++i) {
            EXPECT_EQ(told[i].first, 1);
            EXPECT_EQ(told[i].second, i < static_cast<size_t>(c.mPresses) ? cMechanicalBullHandler::JUDGED_RIGHT
                                                                          : cMechanicalBullHandler::JUDGED_WRONG);
        }
        // The same ride on this machine for another machine's rider: with no judgement it waits, its
        // prompts held open, and it ends as the rider's machine told it.
        mServices = cRecordingHandlerServices();
        mServices.mStreamNumbers = {5, 2, 7, 0, 3, 1, 6, 4, 9, 8, 10};
        gJudgements.clear();
        auto& bull = Handler<cMechanicalBullHandler>(1);
        // The policy offers right buttons, but nothing reads this machine's pad for a remote
        // rider. The ride therefore runs through all 400 frames, 25 seconds, far past its ten
        // seconds, and is still being played.
        Ride(1, &mRemote, Right);
        EXPECT_EQ(cEconomyAI::GetMicroGame(mBulls[1])->GetState(), cMicroGame::STATE_PLAYING);
        EXPECT_EQ(mServices.Count("MicroGameMechRideLose") + mServices.Count("MicroGameMechRideWin"), 0);
        EXPECT_TRUE(gJudgements.empty()) << "only the rider's machine judges";
        for (const auto& judgement : told) Economy().SendToMicroGame(1, HashName("RideJudged"), judgement.second);
        EXPECT_EQ(cEconomyAI::GetMicroGame(mBulls[1])->GetState(), c.mState);
        EXPECT_EQ(bull.GetPressCount(), c.mPresses);
        EXPECT_TRUE(mServices.mNotices.empty()) << "no notice or award for another machine's rider";
        // The value 1 comes from the local rider's win just before. The remote win has not raised
        // it to 2, so the level belongs to this machine's player alone.
        EXPECT_EQ(Economy().GetMicroGameValue(1), c.mState == cMicroGame::STATE_WON ? 1 : 0);
        // A late or repeated judgement changes nothing once the ride is decided.
        Economy().SendToMicroGame(1, HashName("RideJudged"), cMechanicalBullHandler::JUDGED_WRONG);
        EXPECT_EQ(cEconomyAI::GetMicroGame(mBulls[1])->GetState(), c.mState);
        Leave(1, &mRemote);
        // The level is set back so that the next case starts at level 0 again, with the same
        // prompts and windows.
        mTracker->SetCountByType(1, 0);
    }
    broadcasts.SetSendObserver(nullptr);
}

TEST_F(MechanicalBullTest, TheRideEndsAsAWinOnlyBetweenPrompts) {
    auto& bull = Handler<cMechanicalBullHandler>(1);
    // Each prompt answered on the last frame of its window: the seventh closes with three frames of
    // the ride left, and the ride's ten seconds are over in the pause before the eighth.
    struct tCase {
        bool mAnswerSeventh;
        int32_t mState, mPresses;
    };
    const tCase cases[] = {{true, cMicroGame::STATE_WON, 7}, {false, cMicroGame::STATE_LOST, 6}};
    for (const tCase& c : cases) {
        mServices = cRecordingHandlerServices();
        mServices.mStreamNumbers = {1, 2, 3};
        const std::vector<float> windows = Ride(1, mPlayer, [&](int32_t presses, int32_t button, int32_t) {
            // A window of one frame time or less will close with the next update. Answering only
            // then uses up as much of the ride as possible with right presses.
            const bool last = bull.GetWindow() <= DT;
            return last && (presses < 6 || c.mAnswerSeventh) ? std::set<int32_t>{button} : std::set<int32_t>{};
        });
        // Seven prompts open in both cases. The difference lies in the seventh alone: answered, it
        // leaves the ride to end in the pause as a win, unanswered it is a miss.
        EXPECT_EQ(windows.size(), 7u);
        EXPECT_EQ(cEconomyAI::GetMicroGame(mBulls[1])->GetState(), c.mState);
        EXPECT_EQ(bull.GetPressCount(), c.mPresses);
        EXPECT_LE(bull.GetRideTime(), 0.0f);
        Leave(1, mPlayer);
    }
}

TEST_F(MechanicalBullTest, TheTwoBullsKeepTheirOwnLevelsAndTheCowboyOutfitMultipliesThePrize) {
    Ride(1, mPlayer, Right);
    Leave(1, mPlayer);
    // The win on the first bull raises the count of kind 1 and leaves that of kind 15 alone, so
    // the second bull still starts at level 0 with its prize of 250.
    EXPECT_EQ(Economy().GetMicroGameValue(1), 1);
    EXPECT_EQ(Economy().GetMicroGameValue(15), 0);
    auto& second = Handler<cMechanicalBullHandler>(15);
    Economy().OnMicroGameUse(mPlayer, mBulls[15], 15);
    EXPECT_EQ(second.GetLevel(), 0);
    EXPECT_EQ(second.GetPrize(), 250);
    Leave(15, mPlayer);

    // In the cowboy outfit a prize of 100 at level 1 becomes 2500.
    const auto wears = cHumanStatusInfo::sWearsOutfit;
    // The outfit check is a replaceable static function, exchanged here for one that says yes to
    // outfit 1. It is put back further down, since other tests share it.
    cHumanStatusInfo::sWearsOutfit = [](const cGameActor*, int32_t outfit) { return outfit == 1; };
    for (auto& item : mItems)
        if (item->mMicroGameType == 1) item->mPPAward = 100;
    Economy().OnMicroGameUse(mPlayer, mBulls[1], 1);
    // The 2500 comes from 100 for the item, times 5 for level 1, times 5 for the outfit. The
    // item's award was changed after the bull was made, so the prize is worked out anew when a
    // ride starts.
    EXPECT_EQ(Handler<cMechanicalBullHandler>(1).GetPrize(), 2500);
    EXPECT_EQ(mServices.Count("MicroGameMechanicalBullCowboyOutfit"), 1);
    cHumanStatusInfo::sWearsOutfit = wears;
    // The rider is put down beside the bull on the ground below its hips, and handed back.
    mPlayer->SetPosition(COORD3(9.0f, 9.0f, 9.0f));
    Economy().SendToMicroGame(1, HashName("EndGame"), 0);
    const COORD3 hips = mPlayer->GetBoneMatrix(1).GetTranslation();
    // The rider is placed a little to the side of his hips in x and z, while the height comes from
    // the ground search and is the recorder's fixed 2.5. The position set before the event is far
    // away, so a rider left in place would fail here.
    EXPECT_FLOAT_EQ(mPlayer->GetPosition().x, hips.x + 0.3048037f);
    EXPECT_FLOAT_EQ(mPlayer->GetPosition().y, 2.5f);
    EXPECT_FLOAT_EQ(mPlayer->GetPosition().z, hips.z + 0.3048037f);
    EXPECT_FLOAT_EQ(mServices.mGroundDepth, 160.0f);
    EXPECT_EQ(cEconomyAI::GetMicroGame(mBulls[1])->GetPendingEnd(), mPlayer);
}

TEST_F(MechanicalBullTest, AKeptLevelFromOutsideItsRangeIsClampedBeforeItIndexesTheTables) {
    for (int32_t stored : {-6, 9, 1 << 30}) {
        // A save written elsewhere: the value is put into the record as it was read.
        mTracker->mCountsByType[1] = stored;
        Economy().OnMicroGameUse(mPlayer, mBulls[1], 1);
        const auto& bull = Handler<cMechanicalBullHandler>(1);
        // The level chooses the row for windows and prizes, so it has to be from 0 to 3 whatever
        // the record holds. The speed index derived from it has three possible values.
        EXPECT_GE(bull.GetLevel(), 0) << stored;
        EXPECT_LE(bull.GetLevel(), 3) << stored;
        EXPECT_GE(bull.GetSpeedIndex(), 0);
        EXPECT_LE(bull.GetSpeedIndex(), 2);
        Leave(1, mPlayer);
    }
}

// ---- The gyroscope ----

TEST(GyroscopeRulesTest, TheWindowsShortenWithTheCountAndTheInputIsJudgedInOrder) {
    // The window of each direction by level: the index from the count reached before it is shown.
    struct tLevel {
        int32_t mLevel, mTarget;
        int32_t mByIndex[3];  // how many directions use each window
    };
    const tLevel levels[] = {{0, 12, {10, 2, 0}}, {1, 16, {4, 6, 6}}, {2, 20, {2, 3, 15}}, {3, 20, {2, 3, 15}}};
    for (const tLevel& l : levels) {
        EXPECT_EQ(cGyroscopeHandler::TargetOf(l.mLevel), l.mTarget);
        int32_t byIndex[3] = {};
        int32_t index = 0;
        for (int32_t count = 0; count < l.mTarget; ++count) {
            // The index reached so far is passed back in, so the function has to be called for
            // each count in order, starting from 0. For level 1 that gives 4 directions with the
            // first window, 6 with the second and 6 with the third, which add up to its target of
            // 16.
            index = cGyroscopeHandler::SpeedIndexOf(l.mLevel, count, index);
            ++byIndex[index];
        }
        for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(byIndex[i], l.mByIndex[i]) << l.mLevel << " " << i;
    }
    EXPECT_EQ(cGyroscopeHandler::TargetOf(-3), 12);
    EXPECT_EQ(cGyroscopeHandler::TargetOf(9), 20);
    struct tInput {
        float mX, mY;
        int32_t mDirection;
        bool mCorrect;
    };
    // The directions are 0 for positive Y, 1 for positive X, 2 for negative X and 3 for negative
    // Y. A push of 0.5 counts and 0.4 does not. When two are pushed, the later one in this order
    // is the one taken, so 1 with 3 fails for 1 but passes for 3.
    const tInput inputs[] = {
        {0.0f, 0.5f, 0, true},
        {0.5f, 0.0f, 1, true},
        {-0.5f, 0.0f, 2, true},
        {0.0f, -0.5f, 3, true},
        {0.0f, 0.4f, 0, false},
        {0.0f, 0.0f, 1, false},
        {0.5f, 0.0f, 0, false},
        // The right one with a later one in the order is wrong; with an earlier one it counts.
        {0.5f, -0.5f, 1, false},
        {0.5f, 0.5f, 1, true},
        {-0.5f, -0.5f, 3, true},
        {-0.5f, 0.5f, 0, false},
    };
    for (const tInput& i : inputs) {
        bool pushed[4];
        cGyroscopeHandler::GetPushedDirections(i.mX, i.mY, pushed);
        EXPECT_EQ(cGyroscopeHandler::IsCorrectInput(i.mDirection, pushed), i.mCorrect)
            << i.mX << " " << i.mY << " " << i.mDirection;
    }
    // The prize by the prop's wins: the fourth win pays nothing.
    const int32_t prizes[] = {250, 1250, 2500, 0, 0};
    // The factors are 1, 5 and 10 for the first three wins on a prop, and 0 from the fourth on.
    for (int32_t wins = 0; wins < 5; ++wins) EXPECT_EQ(cGyroscopeHandler::PrizeOf(250, wins), prizes[wins]) << wins;
}

// Adds the ball, its cage and the ride's booth to the base world. Rides are steered by a function
// called before each frame, which can look at the asked direction and set the stick through Push.
class GyroscopeTest : public CasinoMicrogamesTest {
protected:
    void SetUp() override {
        CasinoMicrogamesTest::SetUp();
        // The type is set on the item before the prop is made from it. The ball has to be a
        // rollable that an actor can be inside, because a win at the top level leaves the rider in
        // it.
        mBallItem->mPropType = cRollable::ENTERABLE_TYPE;
        mBall = mWorld->MakeProp("Gyroscope_Ball", mBallItem.get());
        mCage = mWorld->MakeProp("Gyroscope", mCageItem.get());
        mProps.push_back(mBall);
        mProps.push_back(mCage);
        mBooth = MakeBooth(7, "GyroscopeRide");
        // The two numbers alternate and give directions 1 and 2 in turn. A recorder made anew
        // inside a test has lost them, so they are set again there.
        mServices.mRands[0] = 1;
        mServices.mRands[1] = 2;
    }
    // The stick pushed towards a direction (and another one too, when given).
    void Push(int32_t direction, int32_t also = -1) {
        // The stick is centred first, so nothing of the last push remains. A value of -1 adds
        // nothing, and Push(-1) therefore lets go of the stick. Opposite directions share an axis,
        // so the second would replace the first and not be held with it.
        mServices.mStickX = mServices.mStickY = 0.0f;
        for (int32_t d : {direction, also}) {
            if (d == 0) mServices.mStickY = 1.0f;
            if (d == 1) mServices.mStickX = 1.0f;
            if (d == 2) mServices.mStickX = -1.0f;
            if (d == 3) mServices.mStickY = -1.0f;
        }
    }
    // A ride until it is decided (at most 600 frames), the stick set before each frame: the windows
    // each direction was shown with.
    std::vector<float> Ride(cGameActor* actor, const std::function<void(cGyroscopeHandler&)>& stick) {
        auto& gyroscope = Handler<cGyroscopeHandler>(7);
        Economy().OnMicroGameUse(actor, mBooth, 7);
        std::vector<float> windows;
        int32_t shown = -1;
        for (int32_t frame = 0; frame < 600; ++frame) {
            stick(gyroscope);
            // The count is read before the update, because a right direction raises it during the
            // update. It tells which direction is on show, and each count is recorded once.
            const int32_t count = gyroscope.GetCount();
            Economy().Update(DT);
            if (gyroscope.GetCountdown() <= 0.0f && gyroscope.HasEntered() && shown != count &&
                gyroscope.GetWindow() > 0.0f) {
                // The length is looked up through the speed index. The window's own value is the
                // time left, which may already have run down a little.
                windows.push_back(cGyroscopeHandler::WINDOW_SECONDS[gyroscope.GetSpeedIndex()]);
                shown = count;
            }
            const int32_t state = cEconomyAI::GetMicroGame(mBooth)->GetState();
            if (state == cMicroGame::STATE_WON || state == cMicroGame::STATE_LOST) break;
        }
        return windows;
    }
    // AnimEnd closes the ride, including what happens to the cage and the rider after a win. The
    // null prop then frees the booth.
    void Leave(cGameActor* actor) {
        Economy().SendToMicroGame(7, HashName("AnimEnd"), 0);
        Economy().OnMicroGameUse(actor, nullptr, 7);
    }

    std::unique_ptr<cRollableItem> mBallItem = MakeItem<cRollableItem>("GyroscopeBallItem");
    std::unique_ptr<cUtilityItem> mCageItem = MakeItem<cUtilityItem>("GyroscopeCageItem");
    cDynamicProp* mBall = nullptr;
    cDynamicProp* mCage = nullptr;
    cDynamicProp* mBooth = nullptr;
};

TEST_F(GyroscopeTest, EnoughRightDirectionsWinAndEachWinRaisesTheLevelAndPaysByTheWinsOnTheProp) {
    const auto right = [this](cGyroscopeHandler& g) { Push(g.GetDirection()); };
    struct tCase {
        int32_t mLevelBefore, mDirections, mPrestige;
    };
    // Four wins on one prop: the levels rise to 3 and stay; the fourth win pays nothing.
    const tCase cases[] = {{0, 12, 250}, {1, 16, 1250}, {2, 20, 2500}, {3, 20, 0}};
    // The level comes from the player's record and the prize from the wins on this prop. Both
    // start at 0 here and rise together, until the level stops at 3 and the fourth win finds no
    // prize left.
    for (const tCase& c : cases) {
        mServices = cRecordingHandlerServices();
        mServices.mRands[0] = 1;
        mServices.mRands[1] = 2;
        const int32_t points = Points();
        const std::vector<float> windows = Ride(mPlayer, right);
        auto& gyroscope = Handler<cGyroscopeHandler>(7);
        EXPECT_EQ(gyroscope.GetLevel(), c.mLevelBefore);
        EXPECT_TRUE(gyroscope.HasWon()) << c.mLevelBefore;
        EXPECT_EQ(gyroscope.GetCount(), c.mDirections);
        ASSERT_EQ(windows.size(), static_cast<size_t>(c.mDirections));
        for (int32_t k = 0; k < c.mDirections; ++k) {
            int32_t index = 0;
            // The expected index is rebuilt from count 0 for each direction, because every step
            // depends on the index before it.
            for (int32_t count = 0; count <= k; ++count)
                index = cGyroscopeHandler::SpeedIndexOf(c.mLevelBefore, count, index);
            EXPECT_FLOAT_EQ(windows[k], cGyroscopeHandler::WINDOW_SECONDS[index]) << c.mLevelBefore << " " << k;
        }
        EXPECT_EQ(Points() - points, c.mPrestige) << c.mLevelBefore;
        EXPECT_EQ(Economy().GetMicroGameValue(7), std::min(c.mLevelBefore + 1, 3));
        EXPECT_EQ(gyroscope.GetRideState(), cGyroscopeHandler::RIDE_WON);
        ASSERT_EQ(mServices.mNotices.size(), 1u);
        EXPECT_EQ(mServices.mNotices[0].mValues[0], 12961);
        EXPECT_EQ(mServices.Count("GyroscopeWin"), 1);
        const bool top = c.mLevelBefore == 3;
        Leave(mPlayer);
        // A win at the top level leaves the rider in the ball, its cage hidden.
        EXPECT_EQ((mCage->mTransform->mFlag & cEconomyAI::PROP_HIDDEN_BIT) != 0, top) << c.mLevelBefore;
        EXPECT_EQ(gyroscope.GetRideState(), top ? cGyroscopeHandler::RIDE_DONE : cGyroscopeHandler::RIDE_WON);
        // The extension may be missing, so it is checked before it is asked for its rollable. The
        // rider is inside the ball only after the win at level 3, in the other cases he has been
        // let out.
        const cRollable* ball = mBall->GetExtension() != nullptr ? mBall->GetExtension()->AsRollable() : nullptr;
        ASSERT_NE(ball, nullptr);
        EXPECT_EQ(ball->GetActorInsideUs() == mPlayer, top) << c.mLevelBefore;
    }
    // The prop counts all four wins although the stored level stopped at 3.
    EXPECT_EQ(cEconomyAI::GetMicroGame(mBooth)->GetWinCount(), 4);
}

TEST_F(GyroscopeTest, NothingPushedInTheCheckingSpanOrALaterDirectionTooLosesAtOnce) {
    struct tCase {
        const char* mName;
        std::function<void(cGyroscopeHandler&)> mStick;
        int32_t mCount;
    };
    // With nothing pushed the first window is lost and the count stays 0. In the second case
    // direction 1 is answered rightly, and then 2 is pushed together with 3, which fails at a
    // count of 1.
    const tCase cases[] = {
        {"nothing", [this](cGyroscopeHandler&) { Push(-1); }, 0},
        // Directions alternate 1 and 2 here: the second (2) with 3, which comes after it, loses.
        {"later", [this](cGyroscopeHandler& g) { Push(g.GetDirection(), g.GetCount() == 1 ? 3 : -1); }, 1},
    };
    for (const tCase& c : cases) {
        mServices = cRecordingHandlerServices();
        mServices.mRands[0] = 1;
        mServices.mRands[1] = 2;
        cGameActor* actor = mPlayer;
        auto& gyroscope = Handler<cGyroscopeHandler>(7);
        Ride(actor, c.mStick);
        EXPECT_FALSE(gyroscope.HasWon()) << c.mName;
        EXPECT_EQ(gyroscope.GetCount(), c.mCount) << c.mName;
        EXPECT_EQ(cEconomyAI::GetMicroGame(mBooth)->GetState(), cMicroGame::STATE_LOST) << c.mName;
        EXPECT_EQ(gyroscope.GetRideState(), cGyroscopeHandler::RIDE_LOST);
        EXPECT_EQ(mServices.Count("GyroscopeWrongButton"), 1) << c.mName;
        EXPECT_EQ(mServices.mNotices.size(), 1u) << c.mName;
        // The loss came inside the checking span of the window, not before it.
        EXPECT_LT(gyroscope.GetWindow(), cGyroscopeHandler::CHECK_SECONDS[0] + DT) << c.mName;
        EXPECT_EQ(Economy().GetMicroGameValue(7), 0);
        Leave(actor);
    }
}

// The rider's machine judges each window and tells the other machines; another machine's ride waits
// for those judgements rather than lose at its first window without the rider's pad.
TEST_F(GyroscopeTest, TheRidersMachineJudgesAndAnotherMachineTakesItsJudgements) {
    cBroadcastManager& broadcasts = *mWorld->Scene().GetAIManager()->GetBroadcastManager();
    broadcasts.SetSendObserver(RecordJudgement);
    gJudgements.clear();
    auto& gyroscope = Handler<cGyroscopeHandler>(7);
    // The fourth direction is 2 and is pushed together with the later 3, so the ride gives three
    // right judgements and then the losing one.
    Ride(mPlayer, [this](cGyroscopeHandler& g) { Push(g.GetDirection(), g.GetCount() == 3 ? 3 : -1); });
    Leave(mPlayer);
    ASSERT_EQ(gJudgements.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(gJudgements[i].first, 7);
        EXPECT_EQ(gJudgements[i].second, i < 3 ? cGyroscopeHandler::JUDGED_RIGHT : cGyroscopeHandler::JUDGED_LOST);
    }
    const std::vector<std::pair<int32_t, int32_t>> told = gJudgements;
    gJudgements.clear();
    mServices = cRecordingHandlerServices();
    mServices.mRands[0] = 1;
    mServices.mRands[1] = 2;
    // The stick is left alone for 600 frames, which would lose a local ride in its first window.
    // The remote ride keeps waiting and tells nobody a judgement of its own.
    Ride(&mRemote, [this](cGyroscopeHandler&) { Push(-1); });
    EXPECT_EQ(cEconomyAI::GetMicroGame(mBooth)->GetState(), cMicroGame::STATE_PLAYING);
    EXPECT_FALSE(gyroscope.HasWon());
    EXPECT_EQ(mServices.Count("GyroscopeWrongButton"), 0);
    EXPECT_TRUE(gJudgements.empty()) << "only the rider's machine judges";
    for (const auto& judgement : told) Economy().SendToMicroGame(7, HashName("RideJudged"), judgement.second);
    EXPECT_EQ(gyroscope.GetCount(), 3);
    EXPECT_EQ(cEconomyAI::GetMicroGame(mBooth)->GetState(), cMicroGame::STATE_LOST);
    EXPECT_EQ(gyroscope.GetRideState(), cGyroscopeHandler::RIDE_LOST);
    EXPECT_TRUE(mServices.mNotices.empty());
    // Twelve right judgements win there too, with no award on this machine.
    Leave(&mRemote);
    mServices = cRecordingHandlerServices();
    const int32_t points = Points();
    Ride(&mRemote, [this](cGyroscopeHandler&) { Push(-1); });
    // The level is still 0, because the local ride was lost, so 12 right judgements reach the
    // target. The win is shown here, but the points of this machine's player stay as they were.
    for (int32_t k = 0; k < 12; ++k)
        Economy().SendToMicroGame(7, HashName("RideJudged"), cGyroscopeHandler::JUDGED_RIGHT);
    EXPECT_TRUE(gyroscope.HasWon());
    EXPECT_EQ(cEconomyAI::GetMicroGame(mBooth)->GetState(), cMicroGame::STATE_WON);
    EXPECT_EQ(Points(), points);
    Leave(&mRemote);
    broadcasts.SetSendObserver(nullptr);
}

TEST_F(GyroscopeTest, TheSpinAndStepFollowTheWindowAndTheBallReadsTheRidersParameters) {
    auto& gyroscope = Handler<cGyroscopeHandler>(7);
    // The scene's own player: the ball asks through the rider's scene.
    cGameActor* rider = mWorld->Scene().GetPlayer(0);
    ASSERT_NE(rider, nullptr);
    Economy().OnMicroGameUse(rider, mBooth, 7);
    Economy().Update(DT);
    EXPECT_TRUE(gyroscope.HasEntered());
    EXPECT_EQ(gyroscope.GetRideState(), cGyroscopeHandler::RIDE_RIDING);
    // The first update has put the rider into the ball. These 48 frames are the 3 seconds of the
    // count-down, after which the first direction can be answered.
    for (int32_t frame = 0; frame < 48; ++frame) Economy().Update(DT);
    EXPECT_FLOAT_EQ(gyroscope.GetCountdown(), 0.0f);
    Push(gyroscope.GetDirection());
    for (int32_t frame = 0; frame < 10; ++frame) Economy().Update(DT);
    // After ten frames with a direction on show the step is 10 and the spin 0.2. The step goes up
    // by one a frame and stops at 12, while the window is still open.
    EXPECT_NEAR(gyroscope.GetSpin(), 0.2f, 1e-5f);
    EXPECT_EQ(gyroscope.GetStep(), 10);
    for (int32_t frame = 0; frame < 5; ++frame) Economy().Update(DT);
    EXPECT_EQ(gyroscope.GetStep(), 12) << "the step stops at 12";
    cGameRollableServices services;
    tGyroscopeCommand command;
    // The ball finds the ride through the rider it holds. It gets the step as its phase and the
    // spin as its speed, so the ball's motion follows the handler's values directly.
    ASSERT_TRUE(services.GetGyroscopeCommand(*rider, command));
    EXPECT_EQ(command.mPhase, 12);
    EXPECT_FLOAT_EQ(command.mSpeed, gyroscope.GetSpin());
    // The climb in cleared the directions; the next direction chosen writes them.
    EXPECT_EQ(command.mTarget, -1);
    // The direction is remembered before it is answered, because the command then gives it as the
    // source and the newly chosen one as the target. The phase starts again from 0.
    const int32_t first = gyroscope.GetDirection();
    while (gyroscope.GetCount() == 0) {
        Push(gyroscope.GetDirection());
        Economy().Update(DT);
    }
    ASSERT_TRUE(services.GetGyroscopeCommand(*rider, command));
    EXPECT_EQ(command.mSource, first);
    EXPECT_EQ(command.mTarget, gyroscope.GetDirection());
    EXPECT_EQ(command.mPhase, 0);
    EXPECT_FALSE(services.GetGyroscopeCommand(*mWorld->Scene().GetPlayer(1), command)) << "not the gyroscope's rider";
    Leave(rider);
    // Once the ride is left there is no command for its rider either, just as there was none for
    // the other player.
    EXPECT_FALSE(services.GetGyroscopeCommand(*rider, command));
}

// ---- The money toss ----

TEST_F(CasinoMicrogamesTest, EachTossPaysByTheTossesBeforeItAndTheEleventhPaysNothing) {
    cDynamicProp* prop = MakeBooth(8, "MoneyToss");
    auto& toss = Handler<cMoneyTossHandler>(8);
    // The award goes by the number of tosses already made, so the first pays 50 and the tenth
    // 20000. The stored count stops at 10, and from there on a toss pays nothing.
    const int32_t awards[] = {50, 100, 200, 500, 1000, 2500, 5000, 10000, 15000, 20000, 0, 0};
    for (int32_t n = 0; n < 12; ++n) {
        mServices = cRecordingHandlerServices();
        const int32_t points = Points();
        Economy().OnMicroGameUse(mPlayer, prop, 8);
        Economy().Update(DT);
        EXPECT_EQ(toss.GetState(), cMoneyTossHandler::STATE_THROWING);
        EXPECT_EQ(mServices.Count("VardoMoneyBurn"), 1);
        // The throw is played through its two animation events. The award is not given by
        // EndOfThrow itself but in the update that follows it.
        Economy().SendToMicroGame(8, HashName("MoneyGoingOut"), 0);
        Economy().SendToMicroGame(8, HashName("EndOfThrow"), 0);
        Economy().Update(DT);
        EXPECT_EQ(Points() - points, awards[n]) << n;
        EXPECT_EQ(mServices.mAVEvents, std::vector<int32_t>{11}) << n;
        EXPECT_EQ(Economy().GetMicroGameValue(8), std::min(n + 1, 10)) << n;
        // The game ends one second after the throw.
        EXPECT_EQ(RunUntilIdle(8, 100), 17) << n;
        EXPECT_EQ(cEconomyAI::GetMicroGame(prop)->GetPendingEnd(), mPlayer);
        Economy().OnMicroGameUse(mPlayer, nullptr, 8);
    }
}

TEST_F(CasinoMicrogamesTest, AThrowWithoutItsEndOrByAnotherMachinesPlayerPaysNothing) {
    cDynamicProp* prop = MakeBooth(8, "MoneyToss");
    struct tCase {
        const char* mName;
        int32_t mStoredCount;
        bool mRemote, mEnds;
        int32_t mFrames, mCountAfter;
    };
    // The first number of frames is 1 for the start, 241 for the throw and 1 for the end, 243 in
    // all. With the end event it is 1 + 1 + 17 = 19. A throw that timed out pays nothing and still
    // counts as a toss, so its count goes from 0 to 1.
    const tCase cases[] = {
        // The start, 15 s of throw without "EndOfThrow" (its time goes below 0 on the 241st step), then
        // the end at once; with the end: the start, the award frame and one second.
        {"timed out", 0, false, false, 243, 1},
        {"remote", 3, true, true, 19, 3},
        // A stored count above 10 pays like 10.
        {"count from outside", 14, false, true, 19, 14},
    };
    for (const tCase& c : cases) {
        mServices = cRecordingHandlerServices();
        // The count is written straight into the record, so that a value above 10 reaches the
        // handler as it is. It stays 14 afterwards and is neither raised nor cut down.
        mTracker->mCountsByType[8] = c.mStoredCount;
        const int32_t points = Points();
        cGameActor* actor = c.mRemote ? &mRemote : mPlayer;
        Economy().OnMicroGameUse(actor, prop, 8);
        Economy().Update(DT);
        if (c.mEnds) Economy().SendToMicroGame(8, HashName("EndOfThrow"), 0);
        EXPECT_EQ(1 + RunUntilIdle(8, 400), c.mFrames) << c.mName;
        EXPECT_EQ(Points(), points) << c.mName;
        EXPECT_EQ(mTracker->mCountsByType[8], c.mCountAfter) << c.mName;
        EXPECT_EQ(mServices.Count("VardoMoneyBurn"), 1) << c.mName;
        // The event goes out only for the local player's finished throw. The burning remark, in
        // contrast, is heard in all three cases.
        EXPECT_EQ(mServices.mAVEvents.size(), c.mRemote || !c.mEnds ? 0u : 1u) << c.mName;
        Economy().OnMicroGameUse(actor, nullptr, 8);
    }
}

}  // namespace

// ---- The standee ----

TEST_F(CasinoMicrogamesTest, TheStandeeEndsAfterItsSecondsOnceTheRewardHasMarkedItAndLeavesItsCamera) {
    cCameraDirector* director = mWorld->Scene().GetCameraDirector();
    ASSERT_NE(director, nullptr);
    cDynamicProp* prop = MakeBooth(11, "Standee");
    cMicroGame* booth = cEconomyAI::GetMicroGame(prop);
    ASSERT_NE(booth, nullptr);
    struct tCase {
        bool mRemote, mCameraEvent;
        // Scene seconds after the start at which the game is over.
        float mEnds;
        int32_t mModeDuring;
    };
    // The mode before any visit is kept, since each visit has to end in it, whether or not its
    // camera was used.
    const int32_t gameplay = director->GetMode();
    // In order at one booth: the first visit waits for the used mark or its grace; later ones do not.
    const tCase cases[] = {
        {false, true, cStandeeHandler::SECONDS + cStandeeHandler::REWARD_GRACE_SECONDS, 38},
        {false, false, cStandeeHandler::SECONDS, gameplay},
        {true, true, cStandeeHandler::SECONDS, gameplay},
    };
    auto& standee = Handler<cStandeeHandler>(11);
    // The standee measures with the scene's clock, not with the frame time. Starting at 100 shows
    // that it counts from its own start and not from 0.
    float now = 100.0f;
    for (const tCase& c : cases) {
        mWorld->Scene().SetElapsedSeconds(now);
        cGameActor* actor = c.mRemote ? &mRemote : mPlayer;
        // The pending end of the last visit would otherwise still be set and hide a visit that
        // hands nobody back.
        booth->SetPendingEnd(nullptr);
        Economy().OnMicroGameUse(actor, prop, 11);
        EXPECT_FLOAT_EQ(standee.GetStartTime(), now);
        if (c.mCameraEvent) Economy().SendToMicroGame(11, HashName("change_camera"), 0);
        EXPECT_EQ(director->GetMode(), c.mModeDuring) << c.mRemote;
        float ended = -1.0f;
        // The clock is set before each update, so t is the time the handler sees. DT is a power of
        // two, which keeps the sums exact and lets the end be compared with the handler's seconds.
        // Six seconds without an end would leave -1 and fail.
        for (float t = 0.0f; t <= 6.0f && ended < 0.0f; t += DT) {
            mWorld->Scene().SetElapsedSeconds(now + t);
            Economy().Update(DT);
            if (Economy().GetRunningProp(11) == nullptr) ended = t;
        }
        EXPECT_FLOAT_EQ(ended, c.mEnds) << c.mRemote << c.mCameraEvent;
        EXPECT_EQ(director->GetMode(), gameplay);
        EXPECT_EQ(booth->GetPendingEnd(), c.mRemote ? nullptr : actor);
        Economy().OnMicroGameUse(actor, nullptr, 11);
        // The mark is set only after the visit. The first visit therefore waits through its whole
        // grace, and the two later ones find the standee used and end at the plain seconds.
        booth->MarkUsed();
        now += 10.0f;
    }
}

TEST_F(CasinoMicrogamesTest, TheStandeesFirstVisitEndsOnTheFrameAfterTheRewardMarksIt) {
    cDynamicProp* prop = MakeBooth(11, "Standee");
    cMicroGame* booth = cEconomyAI::GetMicroGame(prop);
    auto& standee = Handler<cStandeeHandler>(11);
    mWorld->Scene().SetElapsedSeconds(0.0f);
    Economy().OnMicroGameUse(mPlayer, prop, 11);
    // The reward's 3.5 s run from a quarter second later: it marks the standee then.
    for (float t = DT; t <= cStandeeHandler::SECONDS + 0.25f; t += DT) {
        // For the whole quarter second after its time the game has to stay open, waiting for the
        // reward's mark. Ending sooner would take the player out before the reward has come.
        mWorld->Scene().SetElapsedSeconds(t);
        Economy().Update(DT);
        ASSERT_NE(Economy().GetRunningProp(11), nullptr) << t;
    }
    EXPECT_EQ(standee.GetState(), cStandeeHandler::STATE_TIME_UP);
    booth->MarkUsed();
    Economy().Update(DT);
    EXPECT_EQ(Economy().GetRunningProp(11), nullptr);
    EXPECT_EQ(booth->GetPendingEnd(), mPlayer);
}

// ---- The fitness bike ----

TEST(FitnessBikeRulesTest, TheRateLevelsTheSpeedsAndTheSoundFollowThePresses) {
    // {level, presses in the second, next level}
    const int32_t levels[][3] = {{0, 3, 1}, {6, 4, 7}, {7, 10, 7}, {4, 2, 4}, {4, 1, 2}, {4, 0, 2}, {1, 1, 0}, {0, 0, 0}};
    // Three or more presses raise the level by one up to 7, two keep it, and fewer lower it by two
    // but not below 0. So level 1 with one press goes to 0.
    for (const auto& c : levels) EXPECT_EQ(cFitnessBikeHandler::NextLevel(c[0], c[1]), c[2]) << c[0] << " " << c[1];
    struct tSpeed {
        float mRideTime;
        int32_t mLevel;
        float mSpeed;
    };
    // The first moments of a ride do not depend on the level: nothing at 0.1 seconds and 0.6 at
    // 0.3. After that the speed is level * 0.5285714 + 0.6, which gives 4.3 at the top level of 7.
    const tSpeed speeds[] = {{0.1f, 7, 0.0f}, {0.3f, 7, 0.6f}, {0.7f, 7, 4.3f}, {2.0f, 0, 0.6f}, {2.0f, 6, 6 * 0.5285714f + 0.6f}};
    for (const tSpeed& c : speeds)
        EXPECT_FLOAT_EQ(cFitnessBikeHandler::SpeedOf(c.mRideTime, c.mLevel), c.mSpeed) << c.mRideTime << " " << c.mLevel;
    EXPECT_FLOAT_EQ(cFitnessBikeHandler::PitchOf(0), 0.4857142857f);
    EXPECT_FLOAT_EQ(cFitnessBikeHandler::PitchOf(7), 8 * 0.0857142857f + 0.4f);
    EXPECT_FLOAT_EQ(cFitnessBikeHandler::VolumeOf(0), 0.0f);
    // At level 0 the sound has a pitch but no volume, so a bike at rest is silent. At level 7 the
    // volume is about 0.47.
    EXPECT_FLOAT_EQ(cFitnessBikeHandler::VolumeOf(7), 7 * 0.06666667f);
}

TEST_F(CasinoMicrogamesTest, EachBikeDefinitionPaysOnceAndTheFifthDifferentOneBringsTheBonus) {
    struct tCase {
        const char* mName;
        int32_t mPoints;
    };
    // Bikes are told apart by the name of their definition. A repeat, a sixth name and a null name
    // pay nothing. Bike 05 is the fifth different one, so it brings its own 1000 and the 10000
    // bonus.
    const tCase cases[] = {{"fitness_bike_03", 1000}, {"fitness_bike_03", 0}, {"fitness_bike_06", 0}, {nullptr, 0},
                           {"fitness_bike_01", 1000}, {"fitness_bike_02", 1000}, {"fitness_bike_04", 1000},
                           {"fitness_bike_05", 1000 + 10000}, {"fitness_bike_05", 0}, {"fitness_bike_01", 0}};
    for (const tCase& c : cases) {
        const int32_t points = Points();
        // The return value is true exactly when points were paid, so a caller can tell a first
        // visit from a later one.
        EXPECT_EQ(mTracker->AwardFitnessBike(c.mName), c.mPoints != 0) << (c.mName ? c.mName : "none");
        EXPECT_EQ(Points() - points, c.mPoints) << (c.mName ? c.mName : "none");
    }
    EXPECT_EQ(mTracker->mAwardBytes[cPlayerDataTracker::FITNESS_BIKES_DONE_BYTE], 1);
    // The standee's and the peep shows' bytes are their own.
    EXPECT_EQ(mTracker->mAwardBytes[cPlayerDataTracker::STANDEE_AWARD_BYTE], 0);
    EXPECT_EQ(mTracker->mAwardBytes[cPlayerDataTracker::PEEP_SHOW_AWARD_BYTE], 0);
}

// The bike needs a running scene clock besides the updates, so its helpers move both together.
// Pedal speaks in rate checks, because level and top count change only when one is made.
class FitnessBikeTest : public CasinoMicrogamesTest {
protected:
    // One ride frame at the ride's clock, pedalling when asked.
    void Frame(bool pedal, bool dismount = false) {
        // Actions are cleared first, so that a press lasts one frame. The clock moves before the
        // update, which then sees the new time.
        mServices.mNewActions.clear();
        if (pedal) mServices.mNewActions.insert(cFitnessBikeHandler::PEDAL_ACTION);
        if (dismount) mServices.mNewActions.insert(cFitnessBikeHandler::DISMOUNT_ACTION);
        mNow += DT;
        mWorld->Scene().SetElapsedSeconds(mNow);
        Economy().Update(DT);
    }
    // Rate checks of riding with so many presses before each: the check comes on the first frame more
    // than a second after the last, every seventeenth at this frame time.
    void Pedal(int32_t checks, int32_t presses) {
        // 17 frames are 1.0625 seconds, just over the second a check needs. Presses fall on frames
        // 0, 5, 10 and 15, so three presses use the first three of them and no more than four fit
        // between two checks.
        for (int32_t check = 0; check < checks; ++check)
            for (int32_t frame = 0; frame < 17; ++frame) Frame(frame % 5 == 0 && frame / 5 < presses);
    }
    // Mounted and on the ride's first frame, which starts its clock.
    void Mount(cDynamicProp* prop) {
        Economy().OnMicroGameUse(mPlayer, prop, 12);
        Frame(false);
        // The ride begins only when the mounting animation reports its end. The frame after it
        // starts the ride's clock, so the first check comes 17 frames later.
        Economy().SendToMicroGame(12, HashName("mount_anim_end"), 0);
        Frame(false);
    }
    float mNow = 50.0f;
};

TEST_F(FitnessBikeTest, ThreePressesASecondReachTheTopLevelAndFiveSecondsThereEarnTheBikeOnce) {
    cDynamicProp* prop = MakeBooth(12, "Bike");
    auto& bike = Handler<cFitnessBikeHandler>(12);
    Mount(prop);
    ASSERT_EQ(bike.GetState(), cFitnessBikeHandler::STATE_RIDING);
    EXPECT_EQ(cEconomyAI::GetMicroGame(prop)->GetState(), 2);
    // One level a second up to the top.
    for (int32_t second = 1; second <= 7; ++second) {
        Pedal(1, 3);
        EXPECT_EQ(bike.GetRateLevel(), second) << second;
    }
    // The check that reaches the top counts its first second there. The definition "Booth12" is none
    // of the five: the award pays nothing, but the bike is used.
    EXPECT_EQ(bike.GetTopSeconds(), 1);
    const int32_t points = Points();
    // Three checks more bring the count at the top level to 4, and the bike is not yet used. The
    // next one makes it 5, which is when the award is asked for.
    Pedal(3, 3);
    EXPECT_EQ(bike.GetTopSeconds(), 4);
    EXPECT_FALSE(cEconomyAI::GetMicroGame(prop)->IsUsed());
    Pedal(1, 3);
    EXPECT_EQ(bike.GetTopSeconds(), 5);
    EXPECT_TRUE(cEconomyAI::GetMicroGame(prop)->IsUsed());
    EXPECT_EQ(Points(), points);
    // The animation runs at the top speed of 4.3 times the handler's rate. The wheel turns towards
    // smaller angles, so after riding it is below its rest angle.
    EXPECT_FLOAT_EQ(mServices.mAnimSpeeds.back(), 4.3f * cFitnessBikeHandler::ANIMATION_RATE);
    EXPECT_LT(bike.GetWheelAngle(), cFitnessBikeHandler::WHEEL_REST_ANGLE);
    // Two a second keep the level; one drops it by two and resets the top count.
    Pedal(2, 2);
    EXPECT_EQ(bike.GetRateLevel(), 7);
    // One press in the second is too few: the level falls from 7 to 5, and the count at the top
    // starts again from 0. Five seconds at the top have to be in a row.
    Pedal(1, 1);
    EXPECT_EQ(bike.GetRateLevel(), 5);
    EXPECT_EQ(bike.GetTopSeconds(), 0);
    Pedal(1, 0);
    EXPECT_EQ(bike.GetRateLevel(), 3);
    // Dismounting puts the wheel back at its rest angle at once. The game itself goes on until the
    // animation has reported its end and one more frame has run.
    Frame(false, true);
    EXPECT_EQ(bike.GetState(), cFitnessBikeHandler::STATE_DISMOUNTING);
    EXPECT_FLOAT_EQ(bike.GetWheelAngle(), cFitnessBikeHandler::WHEEL_REST_ANGLE);
    Economy().SendToMicroGame(12, HashName("dismount_anim_end"), 0);
    Frame(false);
    EXPECT_EQ(Economy().GetRunningProp(12), nullptr);
    EXPECT_EQ(mServices.Count("FitnessBikeExit"), 1);
    EXPECT_EQ(cEconomyAI::GetMicroGame(prop)->GetPendingEnd(), mPlayer);
}

TEST_F(FitnessBikeTest, ABikeOfTheFiveDefinitionsPaysOnceAndDismountingWaitsForTheRide) {
    // This bike has an item with one of the five paying names. The item is a local variable, so
    // the prop made from it has to be gone before the test returns.
    auto bikeItem = MakeItem<cMicroGameItem>("fitness_bike_02");
    bikeItem->mMicroGameType = 12;
    cDynamicProp* prop = mWorld->MakeProp("Bike2", bikeItem.get());
    mProps.push_back(prop);
    auto& bike = Handler<cFitnessBikeHandler>(12);
    for (int32_t ride = 0; ride < 2; ++ride) {
        const int32_t points = Points();
        Economy().OnMicroGameUse(mPlayer, prop, 12);
        // The dismount button before the ride has begun is not heard.
        Frame(false, true);
        EXPECT_EQ(bike.GetState(), cFitnessBikeHandler::STATE_MOUNTING);
        Economy().SendToMicroGame(12, HashName("mount_anim_end"), 0);
        Frame(false);
        // Seven checks climb to the top level, the seventh already counting as the first second
        // there. Four more complete the five, so 11 are exactly enough.
        Pedal(11, 3);
        // The second ride earns nothing, because the definition has been paid for in the player's
        // record.
        EXPECT_EQ(Points() - points, ride == 0 ? cPlayerDataTracker::FITNESS_BIKE_POINTS : 0) << ride;
        Frame(false, true);
        Economy().SendToMicroGame(12, HashName("dismount_anim_end"), 0);
        Frame(false);
        EXPECT_EQ(Economy().GetRunningProp(12), nullptr) << ride;
        Economy().OnMicroGameUse(mPlayer, nullptr, 12);
    }
    // The prop is destroyed here while its item still exists. It was the last one added, so taking
    // the last entry off the list keeps TearDown from destroying it a second time.
    Environment().DestroyPropByPointer(prop);
    mProps.pop_back();
}
