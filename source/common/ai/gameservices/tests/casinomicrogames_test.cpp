// The money booth, peep show, whisperer machine, gate hack and giant wheel on the economy AI of a
// game scene, with booths of their kinds, the player's record as the game keeps it and a recording
// double of the handlers' services (the pad's presses, rumble, sounds, notices, money and missions).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "library/frontendlib/common/festringtable.h"
#include "library/systemlib/common/hash.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/avmanager/avevent.h"
#include "source/common/ai/economyai/economyai.h"
#include "source/common/ai/economyai/microgamehandlers.h"
#include "source/common/ai/economyai/microgamehandlerservices.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/gameobjectfactory.h"
#include "source/common/ai/environmentmanager/microgame.h"
#include "source/common/ai/environmentmanager/tests/testitems.h"
#include "source/common/assets/assetfactoryobjects/item/gameobjectitems.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/camera/cameradirector.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/tests/gametestworld.h"
#include "source/common/fe/femanager.h"
#include "source/common/storage/gamedata.h"
#include "source/common/storage/playerdatatracker.h"

namespace {

using testsupport::MakeItem;

// A frame time the seconds of every phase are whole multiples of.
constexpr float DT = 0.0625f;

// What the handlers asked of the world, and the presses and values the test gives them.
class cRecordingHandlerServices : public cMicroGameHandlerServices {
public:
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
    void StartRumble(const cGameActor&, int32_t effect, bool looping) override {
        mRumbles.push_back(looping ? effect : -effect);
    }
    void StopRumble(const cGameActor&, int32_t effect) override { mRumbleStops.push_back(effect); }
    void SetAnimationSpeed(cGameActor&, float speed) override { mAnimSpeeds.push_back(speed); }
    int32_t GetCurrentAnimState(const cGameActor&) override { return mAnimState; }
    void PlayPropAnimation(cDynamicProp&, int32_t key, bool forwards) override {
        mPropAnimations.push_back(forwards ? key : -key);
    }
    void PostAudioEvent(const char* name, const char*, int32_t) override { mAudio.emplace_back(name); }
    void PlaySoundAt(const char* name, const char*, const COORD3&) override { mAudio.emplace_back(name); }
    int32_t StartSound(const char* name, const char*, const COORD3&) override {
        mAudio.emplace_back(name);
        return ++mSounds;
    }
    void StopTrack(int32_t sound, int32_t argument) override {
        mStoppedSound = sound;
        mStopArgument = argument;
    }
    void DispatchAVEvent(cScene*, const tAVEvent& event) override {
        if (const tAVEventData* data = event.GetData()) {
            mNotices.push_back(*data);
            if (data->mLineCount > 0 && data->mLines[0] != nullptr) mNoticeTexts.emplace_back(data->mLines[0]);
        } else if (event.mId == tAVSubtitleEvent::ID) {
            mMessages.push_back(static_cast<const tAVSubtitleEvent&>(event));
        }
    }
    void AwardPlayerMoney(cScene*, cGameActor*, int32_t amount) override { mMoney += amount; }
    void SendEventToMissions(cScene*, const char* name, int32_t) override { mMissionEvents.emplace_back(name); }
    bool IsInsideVolume(cScene*, const char* name, const COORD3&) override {
        return mInsideVolume && std::string(name) == "PirateBoatArea";
    }
    bool IsNetworkGameConnected() override { return mConnected; }
    uint32_t Rand() override { return mRands[(mRandIndex++) % 2]; }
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
    float mRandomFraction = 0.5f;
};

class CasinoMicrogamesTest : public ::testing::Test {
protected:
    void SetUp() override {
        mOwnFactory = cGameObjectFactory::Instance() == nullptr;
        if (mOwnFactory) cGameObjectFactory::CreateInstance();
        mOwnData = cGameData::Instance() == nullptr;
        if (mOwnData) cGameData::Create();
        mTracker = cGameData::Instance()->GetTracker();
        mSavedTracker = *mTracker;
        mTracker->ResetAll();
        for (int32_t kind : {2, 5, 6, 9, 13}) {
            char name[16];
            std::snprintf(name, sizeof(name), "Booth%d", kind);
            mItems.push_back(MakeItem<cMicroGameItem>(name));
            mItems.back()->mMicroGameType = kind;
            mItems.back()->mPPAward = 250;
            mItems.back()->mFEScreen = 77;
        }
        cFEManager::ClearEvents();
        mWorld = std::make_unique<gametest::cGameWorld>();
        // After the world, whose making installs the game's own.
        mPreviousServices = &GetMicroGameHandlerServices();
        SetMicroGameHandlerServices(&mServices);
        Economy().Init();
        mRemote.mNotLocallyControlled = true;
    }
    void TearDown() override {
        for (cDynamicProp* prop : mProps) Environment().DestroyPropByPointer(prop);
        SetMicroGameHandlerServices(mPreviousServices);
        mWorld.reset();
        cFEManager::ClearEvents();
        *mTracker = mSavedTracker;
        if (mOwnData) cGameData::Destroy();
        if (mOwnFactory) cGameObjectFactory::DestroyInstance();
    }
    cEnvironmentManager& Environment() { return *mWorld->Scene().GetAIManager()->GetEnvironmentManager(); }
    cEconomyAI& Economy() { return *mWorld->Scene().GetAIManager()->GetEconomyAI(); }
    const cMicroGameItem* Item(int32_t kind) const {
        for (const auto& item : mItems)
            if (item->mMicroGameType == kind) return item.get();
        return nullptr;
    }
    cDynamicProp* MakeBooth(int32_t kind, const char* name) {
        cDynamicProp* prop = mWorld->MakeProp(name, Item(kind));
        mProps.push_back(prop);
        return prop;
    }
    template <typename T>
    T& Handler(int32_t kind) {
        return *static_cast<T*>(Economy().GetHandler(kind));
    }
    // Frames of the economy AI until the kind is idle again, at most the given number.
    int32_t RunUntilIdle(int32_t kind, int32_t frames) {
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
    const int32_t cases[][2] = {{0, 0},     {25, 25},   {50, 150},  {60, 250},  {70, 350},  {75, 400},
                                {76, 500},  {78, 700},  {90, 1900}, {91, 1900}, {500, 1900}, {-4, 0}};
    for (const auto& c : cases) EXPECT_EQ(MoneyBoothPayout(c[0]), c[1]) << c[0];
}

TEST_F(CasinoMicrogamesTest, TheMoneyBoothPaysThePressesOfItsPlayTimeAndItsPrestigeOncePerBooth) {
    cDynamicProp* prop = MakeBooth(2, "MoneyBooth");
    cMicroGame* booth = cEconomyAI::GetMicroGame(prop);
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
        mServices = cRecordingHandlerServices();
        const int32_t points = Points();
        Economy().OnMicroGameUse(actor, prop, 2);
        // Presses during the count-down are not even read.
        mServices.mPressesLeft = 1000;
        for (int32_t frame = 0; frame < 48; ++frame) Economy().Update(DT);
        EXPECT_EQ(mServices.mPressQueries, 0) << c.mPresses;
        EXPECT_FLOAT_EQ(handler.GetPlayTime(), cMoneyBoothHandler::PLAY_SECONDS);
        mServices.mPressesLeft = c.mPresses;
        for (int32_t frame = 0; frame < 150; ++frame) Economy().Update(DT);
        EXPECT_EQ(handler.GetPresses(), c.mRemote ? 0 : std::min(c.mPresses, 90)) << c.mPresses;
        EXPECT_EQ(mServices.mMoney, c.mMoney) << c.mPresses;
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
    for (int32_t expected : speeds) {
        mServices.mPressesLeft = 1;
        Economy().Update(DT);
        EXPECT_EQ(handler.GetSpeed(), expected);
    }
    EXPECT_FLOAT_EQ(mServices.mAnimSpeeds.back(), 1.5f);
    Economy().Update(DT);
    EXPECT_EQ(handler.GetSpeed(), 13);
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
    const tCase cases[] = {
        {"PeepShow2", false, 1000}, {"PeepShow2", false, 0},         {"PeepShowX", false, 0},
        {"PeepShow1", true, 0},     {"PeepShow1", false, 1000},      {"PeepShow3", false, 1000 + 10000},
        {"PeepShow3", false, 0},
    };
    for (const tCase& c : cases) {
        cDynamicProp* prop = MakeBooth(13, c.mName);
        cGameActor* actor = c.mRemote ? &mRemote : mPlayer;
        const int32_t points = Points();
        Economy().OnMicroGameUse(actor, prop, 13);
        Economy().SendToMicroGame(13, HashName("GivePeepShowPP"), 0);
        EXPECT_EQ(Points() - points, c.mPoints) << c.mName;
        EXPECT_EQ(cEconomyAI::GetMicroGame(prop)->GetPrizeCount(), 1) << c.mName;
        Economy().SendToMicroGame(13, HashName("GameComplete"), 0);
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
        EXPECT_EQ(director->mFixedCameraLocked, !remote);
        Economy().SendToMicroGame(13, HashName("StartIdle"), 0);
        Economy().SendToMicroGame(13, HashName("peepshowopendoor"), 0);
        EXPECT_EQ(mServices.mRumbles, remote ? std::vector<int32_t>{} : std::vector<int32_t>{30});
        for (int32_t frame = 0; frame < 127; ++frame) Economy().Update(DT);
        EXPECT_EQ(cEconomyAI::GetMicroGame(prop)->GetState(), cMicroGame::STATE_IDLE);
        Economy().Update(DT);
        EXPECT_EQ(cEconomyAI::GetMicroGame(prop)->GetState(), cMicroGame::STATE_WON);
        EXPECT_EQ(mServices.Count("MicroGamePeepShowWin"), 1);
        EXPECT_EQ(mServices.Count("PeepShowOpenDoor"), 1);
        EXPECT_EQ(mServices.mRumbleStops.size(), remote ? 0u : 1u);
        Economy().SendToMicroGame(13, HashName("GameComplete"), 0);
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
    for (int32_t use = 0; use < 17; ++use) {
        mServices = cRecordingHandlerServices();
        const int32_t points = Points();
        Economy().OnMicroGameUse(mPlayer, prop, 6);
        // Engage (1 s), award (3 s), done (1 s): the machine goes on after the actor has walked off.
        EXPECT_EQ(RunUntilIdle(6, 200), 80) << use;
        EXPECT_EQ(Points() - points, rows[use].mPrestige) << use;
        EXPECT_EQ(mTracker->GetComboCardState(41), use >= 13 ? 1 : 0) << use;
        EXPECT_EQ(mTracker->GetProphecyCounter(), std::min(use + 1, 15)) << use;
        ASSERT_EQ(mServices.mMessages.size(), 2u) << use;
        EXPECT_EQ(mServices.mMessages[0].mSpeaker, 50619);
        EXPECT_EQ(mServices.mMessages[0].mData, 65750 + std::min(use, 15)) << use;
        EXPECT_TRUE(mServices.mMessages[1].mClear);
        EXPECT_EQ(mServices.Count("VardoEmotePositive"), rows[use].mPrestige > 0 ? 1 : 0) << use;
        EXPECT_EQ(mServices.Count("VardoZoltar"), rows[use].mPrestige > 0 ? 0 : 1) << use;
        EXPECT_FALSE(Economy().QueryMicroGame(6));
    }
}

TEST_F(CasinoMicrogamesTest, AProphecyCounterFromOutsideTheTableTellsTheLastTextAndPaysNothing) {
    cDynamicProp* prop = MakeBooth(6, "Whisperer");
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
    int32_t sections = 0;
    for (const tCase& c : cases) {
        mServices = cRecordingHandlerServices();
        // The noise at its top: the meter may show full and still the attempt is lost.
        mServices.mRandomFraction = 0.0f;
        Economy().OnMicroGameUse(mPlayer, prop, 5);
        Economy().SendToMicroGame(5, HashName("Start"), 0);
        EXPECT_FLOAT_EQ(handler.GetTimer(), cGateHackHandler::ATTEMPT_SECONDS);
        mServices.mPressesLeft = c.mPresses;
        float highest = 0.0f;
        // 64 frames run the four seconds down to 0 exactly, and the attempt is decided then.
        for (int32_t frame = 0; frame < 64; ++frame) {
            Economy().Update(DT);
            highest = std::max(highest, handler.GetMeter());
        }
        EXPECT_LE(highest, 1.0f) << c.mPresses;
        sections += c.mWon ? 1 : 0;
        EXPECT_EQ(Economy().GetGateSectionCount(), sections) << c.mPresses;
        if (c.mWon) {
            ASSERT_EQ(mServices.mMissionEvents.size(), 1u) << c.mPresses;
            EXPECT_EQ(mServices.mMissionEvents[0], "GateClosed" + std::to_string(sections));
            // The next attempt starts at once.
            EXPECT_FLOAT_EQ(handler.GetTimer(), cGateHackHandler::ATTEMPT_SECONDS);
        } else {
            EXPECT_TRUE(mServices.mMissionEvents.empty());
            EXPECT_EQ(cEconomyAI::GetMicroGame(prop)->GetState(), cMicroGame::STATE_LOST);
            EXPECT_EQ(mServices.Count("BodyElectrify"), 1) << c.mPresses;
        }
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
    for (int32_t frame = 0; frame < 45; ++frame) Economy().Update(DT);
    EXPECT_EQ(mServices.mPressQueries, 0);
    EXPECT_FLOAT_EQ(handler.GetTimer(), cGateHackHandler::ATTEMPT_SECONDS) << "the remote attempt is not run here";
    EXPECT_EQ(Economy().GetGateSectionCount(), 1);
    // In a connected game a player knocked out at the gate ends it.
    mServices.mConnected = true;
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
    const tCase cases[] = {
        {0, 0, nullptr}, {-1, 0, nullptr},         {6, 0, nullptr}, {2, 2, "GateClosed2"}, {1, 2, nullptr},
        {2, 2, "GateClosed2"}, {4, 4, "GateClosed4"}, {1 << 30, 4, nullptr}, {5, 5, "GateClosed"},
    };
    for (const tCase& c : cases) {
        mServices.mMissionEvents.clear();
        cGateHackSyncBroadcastEvent sync;
        sync.mNewCount = c.mCount;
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
    const std::pair<float, int32_t> angles[] = {{0.0f, 0},   {0.6f, 0},  {0.63f, 1}, {1.31f, 2}, {2.1f, 3},
                                                {3.0f, 4},   {3.5f, 5},  {4.5f, 6},  {5.0f, 7},  {6.0f, 8},
                                                {6.25f, 9},  {6.3f, 0},  {-0.1f, 0}, {100.0f, 0}};
    for (const auto& [angle, segment] : angles) EXPECT_EQ(cGiantWheelHandler::GetSegment(angle), segment) << angle;
    float lowest = 1.0f, highest = 0.0f;
    int32_t fewest = 100, most = 0;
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
    const tFEStringEntry strings[] = {{5652, "lost"}, {5653, "won %d %n %s"}, {5655, "had it"}};
    ASSERT_TRUE(cFEStringTable::SetTable(strings, 3));
    int32_t results[cGiantWheelHandler::NUM_SEGMENTS] = {};
    int32_t prizes = 0;
    for (uint32_t a = 0; a < 20; ++a) {
        for (uint32_t b = 0; b < 10; b += 3) {
            mServices = cRecordingHandlerServices();
            mServices.mRands[0] = a;
            mServices.mRands[1] = b;
            const int32_t points = Points();
            const int32_t before = Economy().GetMicroGameValue(9);
            Economy().OnMicroGameUse(mPlayer, prop, 9);
            // The world's broadcast manager runs the sync here at once.
            ASSERT_EQ(wheel.GetState(), cGiantWheelHandler::STATE_SPINNING_UP) << a << " " << b;
            EXPECT_FLOAT_EQ(wheel.GetMaxAngularSpeed(), cGiantWheelHandler::TopSpeedOf(a));
            EXPECT_EQ(wheel.GetVariance(), cGiantWheelHandler::VarianceOf(b));
            Economy().Update(DT);
            EXPECT_NEAR(wheel.GetSpeed(), -0.039f, 1e-6f) << "backwards first";
            const int32_t frames = RunUntilIdle(9, 5000);
            EXPECT_LT(frames, 5000);
            const int32_t segment = wheel.GetSegmentResult();
            ++results[segment];
            const cGiantWheelHandler::tSegment& s = cGiantWheelHandler::SEGMENTS[segment];
            const bool newPrize = s.mResult == cGiantWheelHandler::RESULT_PRIZE && (before & s.mPrizeBit) == 0;
            EXPECT_EQ(Points() - points, newPrize ? 250 : 0) << segment;
            EXPECT_EQ(mServices.mMoney, s.mResult == cGiantWheelHandler::RESULT_MONEY ? 2500 : 0) << segment;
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
            EXPECT_EQ(cEconomyAI::GetMicroGame(prop)->GetPendingEnd(), mPlayer);
            prizes += newPrize ? 1 : 0;
            Economy().OnMicroGameUse(mPlayer, nullptr, 9);
        }
    }
    cFEStringTable::SetTable(nullptr, 0);
    // Each prize bit is won at most once.
    EXPECT_LE(prizes, 3);
    int32_t segmentsSeen = 0;
    for (int32_t count : results) segmentsSeen += count > 0 ? 1 : 0;
    EXPECT_GE(segmentsSeen, 3);
}

TEST_F(CasinoMicrogamesTest, WalkingAwayKeepsTheSpinAndTheRemarkPlaysOnceInsideTheBoatArea) {
    cDynamicProp* prop = MakeBooth(9, "GiantWheel");
    auto& wheel = Handler<cGiantWheelHandler>(9);
    for (bool inside : {true, false}) {
        mServices = cRecordingHandlerServices();
        mServices.mRands[0] = 7;
        mServices.mRands[1] = 2;
        mServices.mInsideVolume = inside;
        Economy().OnMicroGameUse(mPlayer, prop, 9);
        while (wheel.GetState() == cGiantWheelHandler::STATE_SPINNING_UP) Economy().Update(DT);
        mServices.mStickB = 0.8f;
        Economy().Update(DT);
        EXPECT_TRUE(wheel.HasRunAway());
        // The booth releases the player at once; the spin goes on and still pays the player.
        cMicroGame* booth = cEconomyAI::GetMicroGame(prop);
        ASSERT_EQ(booth->GetPendingEnd(), mPlayer);
        Economy().OnMicroGameUse(mPlayer, nullptr, 9);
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
        sync.Set(speed, variance);
        Economy().OnSync(9, sync);
        EXPECT_EQ(wheel.GetState(), cGiantWheelHandler::STATE_IDLE) << speed << " " << variance;
    }
}

}  // namespace
