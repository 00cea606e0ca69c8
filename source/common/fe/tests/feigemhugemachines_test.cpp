// The giant blackjack, video poker and roulette machines' screens over small layouts and a recording
// casino: the payout once per round and to whom, the highlights, the bet placement and its wraps, the
// lucky deal's bound over rigged cards, the giant slots' win test, the reels' stop steps and frames,
// and the microgame HUDs' countdowns, prompts and the golf booth's swing meter.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "library/frontendlib/common/fescreen.h"
#include "library/frontendlib/common/widget/feanim.h"
#include "library/frontendlib/common/widget/febitmap.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/timer.h"
#include "source/common/ai/casinostate/casinorules.h"
#include "source/common/ai/casinostate/casinostate.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/fe/fescreen.h"
#include "source/common/fe/screen/custom/ig/feigemhugeblackjack.h"
#include "source/common/fe/screen/custom/ig/feigemhugeroulette.h"
#include "source/common/fe/screen/custom/ig/feigemhugeslots.h"
#include "source/common/fe/screen/custom/ig/feigemhugevideopoker.h"
#include "source/common/fe/screen/custom/ig/feigmicrogamehud.h"
#include "source/common/fe/screen/custom/ig/feigslotmachine.h"

namespace {

// The casino the screens see: one machine's state, the moves it sends delivered back to it as the
// handlers would, and every payout, sound and part setting kept.
class cRecordingCasino : public cCasinoScreenServices {
public:
    // One state serves every screen a test opens, so what one case leaves in it meets the next.
    // Tests that loop over cases call Init() on it first.
    cCasinoState* GetCasinoState() override { return &mCasino; }
    // The returned handle is just a non-null pointer. RemoveListener ignores it and takes the
    // listener out by its address.
    void* AddListener(cAVListener* listener) override {
        mListeners.push_back(listener);
        return this;
    }
    void RemoveListener(void*, cAVListener* listener) override { std::erase(mListeners, listener); }
    int32_t GetLocalPlayer() override { return mLocal; }
    bool GetLuckFlag() override { return mLuckFlag; }
    float GetLuckScaled() override { return mLuckScaled; }
    int32_t GetLuckLevel() override { return mLuckLevel; }
    int32_t GetPlayerMoney() override { return mMoney; }
    // Awards are listed and not added to mMoney, so a double payment shows as a second entry.
    void AwardPlayerMoney(int32_t amount) override { mAwards.push_back(amount); }
    void PlayPlayerAnimation(int32_t state) override { mAnimations.push_back(state); }
    // A move reaches the screens before this returns, so a test can check its effect right after
    // sending the press. mSent counts the moves the screens send themselves; those a test delivers
    // for the partner go through Deliver() and are not counted.
    void Broadcast(cBroadcastEvent& event) override {
        ++mSent;
        Deliver(event, mLocal);
    }
    float GetSceneSeconds() override { return mSeconds; }
    bool IsDisplayBusy() override { return mBusy; }
    // The part is used as an index without a check, so it has to be within 0..19, the size of
    // mParts.
    void SetPart(int32_t part, bool enabled, int32_t function, int32_t prompt) override {
        mParts[part] = {enabled, function, prompt};
    }
    void SetPlayFlag(bool on) override { mPlayFlag = on; }
    void PlayJackpotEffect() override { ++mJackpots; }
    void PostSound(const char* name, const char*, int32_t) override { mSounds.push_back(name); }
    void PlayStream(const char* name, const char*, const char*) override { mStreams.push_back(name); }
    void SendToMicroGame(int32_t kind, const char* name, int32_t value) override {
        mMicroGame.push_back(std::to_string(kind) + " " + name + " " + std::to_string(value));
    }
    float GetSwingPower() override { return mSwingPower; }
    int32_t GetGolfDifficulty() override { return mGolfDifficulty; }
    bool IsKeyboardPrompt() override { return mKeyboard; }

    // A move as the handler hands it on: stamped with its sender, to every listener.
    void Deliver(cBroadcastEvent& event, int32_t sender) {
        // The sender in the header is what lets a screen tell its own round from the partner's, so
        // it has to be stamped before any listener sees the event.
        event.StampHeader(sender, 0);
        const int32_t type = event.mBroadcastType;
        // Each broadcast type has its own notice id: 91 becomes 45, 92 becomes 46, 93 becomes 47
        // and any other type 48.
        const int32_t id = type == 91 ? 45 : type == 92 ? 46 : type == 93 ? 47 : 48;
        tAVEventData notice(id);
        // The notice holds a pointer to the caller's event, so listeners can use it during this
        // call only.
        notice.mObjects[0] = &event;
        // Walks a copy of the list, because a listener that joins or leaves while it handles the
        // event would otherwise invalidate the loop.
        for (cAVListener* listener : std::vector<cAVListener*>(mListeners)) listener->OnAVEvent(&notice);
    }
    bool Heard(const char* sound) const {
        for (const std::string& s : mSounds)
            if (s == sound) return true;
        return false;
    }

    struct tPart {
        bool mEnabled = false;
        int32_t mFunction = 0;
        int32_t mPrompt = 0;
    };
    cCasinoState mCasino{nullptr};
    std::vector<cAVListener*> mListeners;
    int32_t mLocal = 0;
    bool mLuckFlag = false;
    float mLuckScaled = 0.0f;
    int32_t mLuckLevel = 0;
    int32_t mMoney = 100000;
    bool mBusy = false;
    float mSeconds = 0.0f;
    int32_t mSent = 0;
    int32_t mJackpots = 0;
    bool mPlayFlag = false;
    tPart mParts[20];
    std::vector<int32_t> mAwards;
    std::vector<int32_t> mAnimations;
    std::vector<std::string> mSounds;
    std::vector<std::string> mStreams;
    std::vector<std::string> mMicroGame;
    float mSwingPower = 0.0f;
    int32_t mGolfDifficulty = 0;
    bool mKeyboard = false;
};

// A trigger is seen through an animation keyed to it.
std::string Trig(const char* name, const char* state = "StateTrigger") {
    // Trig("t") gives a cFEAnim named t with StateTrigger set to "true". The closing space lets
    // the pieces be joined into one layout text. Another state name keys the animation to that
    // state instead.
    return std::string("cFEAnim ") + name + " { " + state + " = \"true\" } ";
}

// Builds a group of five bitmap lists, Card1 to Card5, with the same children in each, so an
// animation has to be looked up through its card.
std::string Cards(const char* group, const char* children) {
    std::string text = std::string("cFEWidget ") + group + " { ";
    for (int32_t i = 1; i <= 5; ++i) text += "cFEBitmapList Card" + std::to_string(i) + " { " + children + " } ";
    return text + "} ";
}

// Each of the five result widgets holds an animation of the same name, t. Playing() asked about
// one of them therefore tells which result is being shown.
std::string Results(const char* group) {
    std::string text = std::string("cFEWidget ") + group + " { ";
    for (const char* name : {"bj", "win", "lose", "bust", "push"})
        text += "cFEWidget " + std::string(name) + " { " + Trig("t") + "} ";
    return text + "} ";
}

// The layout hook captures nothing and returns a pointer into this string, so the text lives at
// file scope. Open() sets it just before the factory reads it, and the file name given to the
// factory does not matter.
std::string gLayout;

class CasinoMachineScreens : public ::testing::Test {
protected:
    void SetUp() override {
        // The services come before any screen, since a screen joins the listeners through them.
        SetCasinoScreenServices(&mCasino);
        mCasino.mCasino.Init();
        cFEScreenFactory::tTestHooks hooks;
        hooks.mLayoutText = [](const char*) -> const char* { return gLayout.c_str(); };
        cFEScreenFactory::SetTestHooks(hooks);
        // A fixed seed makes the draws the same in every run.
        SeedRand(casinorules::RANDOM_STREAM, 12345);
    }
    void TearDown() override {
        // The screens have to go while the services are still set: that is when each one takes
        // itself off the listener list, which the next check expects to be empty.
        for (cFEScreen* screen : mScreens) cFEScreenFactory::DestroyScreen(screen);
        EXPECT_TRUE(mCasino.mListeners.empty()) << "every screen leaves the hub as it goes";
        cFEScreenFactory::SetTestHooks({});
        SetCasinoScreenServices(nullptr);
    }
    cFEScreen* Open(const std::string& layout, cFECustomScreen* replacement = nullptr) {
        gLayout = layout;
        cFEScreen* screen = cFEScreenFactory::CreateScreen("machine.txt");
        if (screen == nullptr) return nullptr;
        // A replacement goes in before Activate(), so that it is the one that gets activated, and
        // it keeps the screen's id. The tests hand it over with new and never delete it
        // themselves.
        if (replacement != nullptr) screen->SetCustomScreen(replacement, screen->GetScreenId());
        screen->Activate();
        // Remembered for TearDown(), which destroys it. A test that destroys a screen itself has
        // to clear this list.
        mScreens.push_back(screen);
        return screen;
    }
    // Gives the event to the custom screen directly and returns whether it was taken. For bets the
    // value is the amount.
    static bool Send(cFEScreen* screen, const char* name, int32_t value = 0) {
        tFEEventRecord event;
        event.mNameHash = HashName(name);
        event.mValue = value;
        return screen->GetCustomScreen()->HandleEvent(event, 0);
    }
    static cFEWidget* W(cFEWidget* widget, const char* name) {
        return widget != nullptr ? widget->FindChild(HashName(name)) : nullptr;
    }
    // Searches below the given widget, so the name t is clear only when the widget holds a single
    // animation of that name. A missing widget, or one that is no animation, counts as not
    // playing.
    static bool Playing(cFEWidget* widget, const char* anim = "t") {
        cFEWidget* found = widget != nullptr ? widget->FindChild(HashName(anim)) : nullptr;
        return found != nullptr && found->IsAnim() && static_cast<cFEAnim*>(found)->IsPlaying();
    }
    // Gives -1 for a widget that is missing or no bitmap list, which no card or symbol compares
    // equal to.
    static int32_t Frame(cFEWidget* widget) {
        return widget != nullptr && widget->GetType() == FE_TYPE_BITMAP_LIST
                   ? static_cast<cFEBitmapList*>(widget)->GetSelection().GetIndex()
                   : -1;
    }
    cRecordingCasino mCasino;
    std::vector<cFEScreen*> mScreens;
};

// ---- Blackjack ----

std::string BlackjackLayout() {
    // Each card can be dealt and flipped. RunCardAnimations() looks both animations up by these
    // names without a null check, so they have to be in the layout.
    const std::string card = Trig("flip") + Trig("deal");
    return "cFEScreen em_hugeblackjack { cFEWidget Cards { " + Cards("Dealer", card.c_str()) +
           Cards("Player", card.c_str()) + "} cFEWidget Totals { cFEText Dealer { } cFEText Player { } } " +
           Results("game_result_dealer") + Results("game_result_player") + "}";
}

// Deals fixed hands, as the rules would score them: a two-card 21 for the player ends the round.
class cRiggedBlackjack : public cFEIGEMHugeBlackjack {
public:
    // The hands are copied into the table at each deal. All five places are filled, though a deal
    // shows fewer of them.
    int32_t mDealer[5] = {};
    int32_t mPlayer[5] = {};
    // The deals asked for; with mNever21 every deal misses 21, as a broken deck would.
    int32_t mDeals = 0;
    bool mNever21 = false;
    // Opens the protected deal to a test that has to set up the table as the partner's machine
    // would.
    void DealForTest(tHugeBlackjack& table) { DealCards(table); }

protected:
    int32_t DealCards(tHugeBlackjack& table) override {
        // Counts each deal asked for, which makes the lucky redeals visible from outside.
        ++mDeals;
        for (int32_t i = 0; i < 5; ++i) {
            table.mDealerCards[i] = mDealer[i];
            table.mPlayerCards[i] = mPlayer[i];
        }
        // Card 0 is a two, so the ace and king of the lucky test become two and king, 12 instead
        // of 21.
        if (mNever21) table.mPlayerCards[0] = 0;
        table.mDealerCount = 1;
        table.mPlayerCount = 2;
        // A 21 on two cards ends the round at once: state 0 and two dealer cards counted.
        // Otherwise the state is 1, the round goes on and only one dealer card counts until the
        // player stands.
        const bool blackjack = casinorules::BlackjackHandValue(table.mPlayerCards, 2) == 21;
        table.mState = blackjack ? 0 : 1;
        if (blackjack) table.mDealerCount = 2;
        return table.mState;
    }
};

// The layout's card animations run to their ends: a dealt dealer card sends "CardDealtD<n>", a flip
// "CardFlipD<n>"; the player's cards send nothing.
void RunCardAnimations(cFEScreen* screen) {
    cFEWidget* dealer = screen->FindChild(HashName("Cards"))->FindChild(HashName("Dealer"));
    cFEWidget* player = screen->FindChild(HashName("Cards"))->FindChild(HashName("Player"));
    // Plays the part of the layout's animation events. Each round updates the screen, ends what is
    // playing and then sends the matching events. The limit of 40 keeps a screen that restarts its
    // cards for ever from hanging the test.
    for (int32_t round = 0; round < 40; ++round) {
        screen->GetCustomScreen()->Update();
        // The events are collected first and sent after the loop over the cards. A handler may
        // start the next animation, and sent at once that one could be ended in the same pass,
        // before the screen has had an update with it.
        std::vector<std::string> ends;
        char name[16];
        for (int32_t i = 0; i < 5; ++i) {
            std::snprintf(name, sizeof(name), "Card%d", i + 1);
            cFEWidget* card = dealer->FindChild(HashName(name));
            for (const char* anim : {"deal", "flip"}) {
                auto* a = static_cast<cFEAnim*>(card->FindChild(HashName(anim)));
                if (!a->IsPlaying()) continue;
                a->ClearState(0x80);
                // The first letter tells the two animations apart, and the number counts from 1:
                // the first dealer card's deal ends as "CardDealtD1", its flip as "CardFlipD1".
                std::snprintf(name, sizeof(name), "%s%d", anim[0] == 'd' ? "CardDealtD" : "CardFlipD", i + 1);
                ends.push_back(name);
            }
            // The buffer may hold an event name by now, so the card's name is written again before
            // the player's card is looked up.
            std::snprintf(name, sizeof(name), "Card%d", i + 1);
            static_cast<cFEAnim*>(player->FindChild(HashName(name))->FindChild(HashName("deal")))->ClearState(0x80);
        }
        for (const std::string& end : ends) {
            tFEEventRecord event;
            event.mNameHash = HashName(end.c_str());
            screen->GetCustomScreen()->HandleEvent(event, 0);
        }
        // The first three rounds go on even if nothing ended, which gives the screen a few updates
        // to start its first card.
        if (ends.empty() && round > 2) return;
    }
}

TEST_F(CasinoMachineScreens, BlackjackPaysEachRoundOnceByItsResultAndShowsItsGroup) {
    // Cards are 4 x rank + suit: rank 12 the ace, 8 the ten, 11 the king.
    struct tCase {
        const char* mName;
        int32_t mDealer[5];
        int32_t mPlayer[5];
        int32_t mBet;
        bool mStand;
        int32_t mPayout;
        const char* mGroup;  // the player's result widget shown
    };
    // The payout is the result times the bet over 2, in whole numbers. A blackjack counts 5: 5 x
    // 101 / 2 = 252, the half dropped. Ten and nine against ten and nine is a push at 19 and
    // counts 2: 200. Nineteen against the dealer's ten and seven wins and counts 4: 400. Ten and
    // six against 19 loses and counts 0.
    const tCase cases[] = {
        {"ace and king", {0, 4, 8, 12, 16}, {48, 44, 1, 5, 9}, 101, false, 252, "bj"},
        {"push returns the bet", {33, 29, 2, 6, 10}, {32, 28, 1, 5, 9}, 200, true, 200, "push"},
        {"win pays twice", {33, 21, 2, 6, 10}, {32, 28, 1, 5, 9}, 200, true, 400, "win"},
        {"loss pays nothing", {33, 29, 2, 6, 10}, {32, 16, 1, 5, 9}, 200, true, 0, "lose"},
    };
    for (const tCase& c : cases) {
        // The state and the award list outlive a case, so both are cleared or an earlier round
        // would show up in this one.
        mCasino.mCasino.Init();
        mCasino.mAwards.clear();
        auto* rigged = new cRiggedBlackjack;
        for (int32_t i = 0; i < 5; ++i) {
            rigged->mDealer[i] = c.mDealer[i];
            rigged->mPlayer[i] = c.mPlayer[i];
        }
        cFEScreen* screen = Open(BlackjackLayout(), rigged);
        ASSERT_NE(screen, nullptr);
        EXPECT_TRUE(Send(screen, "Deal", c.mBet)) << c.mName;
        RunCardAnimations(screen);
        if (c.mStand) {
            EXPECT_TRUE(rigged->IsReady()) << c.mName;
            EXPECT_TRUE(Send(screen, "Stand")) << c.mName;
            RunCardAnimations(screen);
        }
        // Several more updates after the round is over: a payout tied to the drawing instead of
        // the round would be made again here.
        for (int32_t i = 0; i < 5; ++i) screen->GetCustomScreen()->Update();
        // A lost round expects an empty list, that is no award at all rather than an award of 0.
        const std::vector<int32_t> paid = c.mPayout > 0 ? std::vector<int32_t>{c.mPayout} : std::vector<int32_t>{};
        EXPECT_EQ(mCasino.mAwards, paid) << c.mName << ": paid once, by result x bet / 2";
        EXPECT_EQ(rigged->GetLastPayout(), c.mPayout) << c.mName;
        EXPECT_TRUE(Playing(W(W(screen, "game_result_player"), c.mGroup))) << c.mName;
        EXPECT_EQ(mCasino.mCasino.GetBlackjack().mCredits, 0) << c.mName << ": the bet returns to 0";
        EXPECT_TRUE(mCasino.mParts[8].mEnabled);
        EXPECT_EQ(mCasino.mParts[8].mFunction, 8) << "the round over, the button deals again";
        EXPECT_FALSE(mCasino.mParts[9].mEnabled);
    }
}

TEST_F(CasinoMachineScreens, BlackjackPaysOnlyTheMachineOfThePlayerWhoDealt) {
    auto* rigged = new cRiggedBlackjack;
    const int32_t dealer[5] = {33, 21, 2, 6, 10}, player[5] = {32, 28, 1, 5, 9};
    for (int32_t i = 0; i < 5; ++i) {
        rigged->mDealer[i] = dealer[i];
        rigged->mPlayer[i] = player[i];
    }
    cFEScreen* screen = Open(BlackjackLayout(), rigged);
    // The partner (user 1) deals: this machine shows the round but the stake is the partner's.
    tHugeBlackjack& table = mCasino.mCasino.GetBlackjack();
    // Leftover counts such as a finished round may leave; the deal below sets them to 1 and 2
    // again.
    table.mDealerCount = 5;
    table.mPlayerCount = 5;
    table.mCredits = 300;
    rigged->DealForTest(table);
    // The event carries the whole table: state, bet, both hands and their counts. The screen of
    // the other player learns of the deal from it.
    cSlotMachineHugeBlackjackBroadcastEvent deal;
    deal.Set(0, table.mState, table.mCredits, table.mDealerCards, table.mDealerCount, table.mPlayerCards,
             table.mPlayerCount, 0);
    // Sent as user 1 while the local player is 0, which marks the round as the partner's.
    mCasino.Deliver(deal, 1);
    RunCardAnimations(screen);
    ASSERT_EQ(table.mState, 1);
    // This machine's player stands for the partner: the round still pays on the partner's machine only.
    EXPECT_TRUE(Send(screen, "Stand"));
    RunCardAnimations(screen);
    // The player's 19 beats the dealer's 17, so 300 is doubled. The result is worked out on both
    // machines, and only the award depends on who dealt.
    EXPECT_EQ(rigged->GetLastPayout(), 600) << "settled here as well";
    EXPECT_TRUE(mCasino.mAwards.empty()) << "a partner's round never pays this player";
    EXPECT_EQ(table.mCredits, 0);
}

TEST_F(CasinoMachineScreens, BlackjackRefusesMovesOutOfTurnAndIgnoresPressesWhileCardsMove) {
    auto* rigged = new cRiggedBlackjack;
    // Ten and two make 12, so the deal ends nothing and the round stays open for the moves below.
    const int32_t dealer[5] = {33, 21, 2, 6, 10}, player[5] = {32, 0, 1, 5, 9};
    for (int32_t i = 0; i < 5; ++i) {
        rigged->mDealer[i] = dealer[i];
        rigged->mPlayer[i] = player[i];
    }
    cFEScreen* screen = Open(BlackjackLayout(), rigged);
    EXPECT_FALSE(Send(screen, "Hit")) << "no game in progress";
    EXPECT_FALSE(Send(screen, "Stand"));
    EXPECT_TRUE(Send(screen, "Deal", 100));
    screen->GetCustomScreen()->Update();
    EXPECT_FALSE(rigged->IsReady()) << "the dealer's first card is being dealt";
    // The press is reported as taken, so the count of sent moves is what shows that it did
    // nothing.
    const int32_t sent = mCasino.mSent;
    EXPECT_TRUE(Send(screen, "Hit")) << "taken while the cards move";
    EXPECT_EQ(mCasino.mSent, sent) << "and forgotten";
    RunCardAnimations(screen);
    EXPECT_FALSE(Send(screen, "Deal", 100)) << "a round is in progress";
    EXPECT_TRUE(Send(screen, "Hit"));
    RunCardAnimations(screen);
    // The one hit after the cards had settled brings the hand to three; the press made during the
    // deal must not have added a fourth.
    ASSERT_EQ(mCasino.mCasino.GetBlackjack().mPlayerCount, 3);
    EXPECT_FALSE(Send(screen, "DoubleDown", 100)) << "a double down with three cards is refused";
}

TEST_F(CasinoMachineScreens, BlackjackTakesNoNewDealWhileTheLastRoundsPayoutIsDue) {
    auto* rigged = new cRiggedBlackjack;
    const int32_t dealer[5] = {33, 21, 2, 6, 10}, player[5] = {48, 44, 1, 5, 9};
    for (int32_t i = 0; i < 5; ++i) {
        rigged->mDealer[i] = dealer[i];
        rigged->mPlayer[i] = player[i];
    }
    cFEScreen* screen = Open(BlackjackLayout(), rigged);
    EXPECT_TRUE(Send(screen, "Deal", 100)) << "a blackjack: the round ends at the deal";
    // Both dealer cards have been dealt and flipped, and the screen has not yet drawn the payout.
    for (const char* end : {"CardDealtD1", "CardFlipD1", "CardDealtD2", "CardFlipD2"}) Send(screen, end);
    // The table's state already says the round is over, yet a new deal has to wait. If it were
    // taken, its bet would replace the 100 and the old blackjack would pay 5 x 500 / 2 = 1250.
    EXPECT_FALSE(Send(screen, "Deal", 500)) << "the payout of the round is due";
    EXPECT_EQ(mCasino.mCasino.GetBlackjack().mCredits, 100);
    // The award is made by this update, and the bet it uses is the first one: 5 x 100 / 2 = 250.
    screen->GetCustomScreen()->Update();
    EXPECT_EQ(mCasino.mAwards, std::vector<int32_t>{250}) << "the round's own bet pays";
}

TEST_F(CasinoMachineScreens, TheLuckyDealStopsAtItsBoundWhenNoDealCanReach21) {
    auto* rigged = new cRiggedBlackjack;
    // With this set no deal can reach 21, so nothing but the screen's own limit ends the search
    // for a lucky hand.
    rigged->mNever21 = true;
    const int32_t dealer[5] = {33, 21, 2, 6, 10}, player[5] = {48, 44, 1, 5, 9};
    for (int32_t i = 0; i < 5; ++i) {
        rigged->mDealer[i] = dealer[i];
        rigged->mPlayer[i] = player[i];
    }
    cFEScreen* screen = Open(BlackjackLayout(), rigged);
    mCasino.mLuckFlag = true;
    mCasino.mLuckScaled = 2.0f;  // every draw is lucky
    EXPECT_TRUE(Send(screen, "Deal", 100));
    EXPECT_EQ(rigged->mDeals, cFEIGEMHugeBlackjack::MAX_LUCKY_DEALS);
    EXPECT_EQ(mCasino.mSent, 1) << "the deal still goes out";
    rigged->mNever21 = false;
    rigged->mDeals = 0;
    // The first deal left a round in play, which would refuse the next one. Setting the state to 0
    // ends it by hand.
    mCasino.mCasino.GetBlackjack().mState = 0;
    EXPECT_TRUE(Send(screen, "Deal", 100));
    // The ace and king come through unchanged now, so the first deal is a 21 and luck has nothing
    // left to improve.
    EXPECT_EQ(rigged->mDeals, 1) << "a deal of 21 ends the lucky redeals";
}

// ---- Video poker ----

std::string VideoPokerLayout() {
    // Each card carries two groups, one for a winning and one for a losing card. Their animations
    // share the name t, so tests ask for the group first and then for the animation in it.
    std::string text = "cFEScreen em_hugevideopoker { ";
    for (int32_t i = 1; i <= 5; ++i)
        text += "cFEBitmapList Card" + std::to_string(i) + " { cFEWidget winninghand { " + Trig("t") +
                "} cFEWidget losing_card_disable { " + Trig("t", "StateDisable") + "} } ";
    for (int32_t i = 1; i <= 5; ++i) text += "cFEWidget Hold" + std::to_string(i) + " { } ";
    return text + "cFEWidget win { " + Trig("t") + "} cFEWidget lose { " + Trig("t") + "} cFEText message_area { } }";
}

TEST_F(CasinoMachineScreens, VideoPokerPaysTheLocalBetTimesTheMultiplierAndHighlightsTheWinningRank) {
    struct tCase {
        const char* mName;
        int32_t mHand[5];
        int32_t mPayout;   // for a local bet of 20
        bool mWinning[5];  // the cards highlighted
    };
    // Rank 8 is the ten and 10 the queen.
    const tCase cases[] = {
        {"a pair of tens pays nothing", {32, 33, 1, 6, 51}, 0, {}},
        {"a pair of queens", {40, 1, 41, 6, 51}, 100, {true, false, true, false, false}},
        {"a flush wins with all five", {0, 8, 16, 28, 44}, 1500, {true, true, true, true, true}},
    };
    // For the bet of 20 the queens pay 5 times, 100, and the flush 75 times, 1500. Cards 40 and 41
    // are both of rank 10, which marks the first and third place. The flush's cards are all
    // multiples of 4, so they share suit 0 and all five count.
    for (const tCase& c : cases) {
        mCasino.mCasino.Init();
        mCasino.mAwards.clear();
        // The player is the second one here, so a screen that always read the first bet would take
        // the partner's 7 and fail.
        mCasino.mLocal = 1;
        cFEScreen* screen = Open(VideoPokerLayout());
        tHugeVideoPoker& machine = mCasino.mCasino.GetVideoPoker();
        // Dealt, every card held, then drawn: the hand stays as dealt.
        EXPECT_TRUE(Send(screen, "Draw", 20));
        // The hand is written after the first draw, because that draw deals cards of its own.
        // Holding all five then keeps the second draw from replacing any of them.
        for (int32_t i = 0; i < 5; ++i) {
            machine.mHand[i] = c.mHand[i];
            EXPECT_TRUE(Send(screen, ("Hold" + std::to_string(i + 1)).c_str()));
        }
        machine.mCredits[0] = 7;  // the partner's stake decides nothing of this player's pay
        EXPECT_TRUE(Send(screen, "Draw", 20));
        screen->GetCustomScreen()->Update();
        // A second update must not add a second award.
        screen->GetCustomScreen()->Update();
        const std::vector<int32_t> paid = c.mPayout > 0 ? std::vector<int32_t>{c.mPayout} : std::vector<int32_t>{};
        EXPECT_EQ(mCasino.mAwards, paid) << c.mName;
        for (int32_t i = 0; i < 5; ++i) {
            cFEWidget* card = W(screen, ("Card" + std::to_string(i + 1)).c_str());
            // Frames are one ahead of the card numbers, so card 0 is shown by frame 1 and card 51
            // by frame 52.
            EXPECT_EQ(Frame(card), c.mHand[i] + 1) << c.mName;
            // The highlights belong to a paying hand, so a hand that pays nothing is not checked
            // for them.
            if (c.mPayout == 0) continue;
            EXPECT_EQ(Playing(W(card, "winninghand")), c.mWinning[i]) << c.mName << " card " << i;
            EXPECT_EQ(Playing(W(card, "losing_card_disable")), !c.mWinning[i]) << c.mName << " card " << i;
        }
        EXPECT_EQ(Playing(W(screen, "win")), c.mPayout > 0) << c.mName;
        EXPECT_EQ(Playing(W(screen, "lose")), c.mPayout == 0) << c.mName;
        for (int32_t bet : machine.mCredits) EXPECT_EQ(bet, 0) << "all bets return to 0";
    }
}

TEST_F(CasinoMachineScreens, VideoPokerHoldsOnlyWhileDealtAndTakesItsSoundSettings) {
    cFEScreen* screen = Open(VideoPokerLayout());
    EXPECT_FALSE(Send(screen, "Hold1")) << "nothing is dealt";
    EXPECT_EQ(mCasino.mSent, 0) << "and nothing is sent";
    // An event's value is a whole number, so positions travel in thousandths: 293000 arrives as
    // 293.0 and -292500 as -292.5. X is kept at index 0 and Z at index 2.
    EXPECT_TRUE(Send(screen, "AudioPosX", 293000));
    EXPECT_TRUE(Send(screen, "AudioPosZ", -292500));
    EXPECT_TRUE(Send(screen, "SlotTheme", 4));
    auto* poker = static_cast<cFEIGEMHugeVideoPoker*>(screen->GetCustomScreen());
    EXPECT_FLOAT_EQ(poker->GetSoundPosition(0), 293.0f);
    EXPECT_FLOAT_EQ(poker->GetSoundPosition(2), -292.5f);
    EXPECT_EQ(poker->GetTheme(), 4);
    EXPECT_TRUE(Send(screen, "Draw", 10));
    EXPECT_TRUE(Send(screen, "Hold2"));
    // The buttons count from 1 and the held flags from 0.
    EXPECT_TRUE(mCasino.mCasino.GetVideoPoker().mHeld[1]);
    screen->GetCustomScreen()->Update();
    EXPECT_TRUE(W(screen, "Hold2")->HasFlag(cFEWidget::VISIBLE));
    EXPECT_FALSE(W(screen, "Hold1")->HasFlag(cFEWidget::VISIBLE));
    EXPECT_TRUE(mCasino.mParts[3].mEnabled) << "the hold buttons take presses while dealt";
    // With no bet at all a finished hand shows the lose effects.
    mCasino.mCasino.GetVideoPoker().mCredits[0] = 0;
    // The second draw ends the hand. With a bet of 0 there is nothing to pay whatever the cards
    // are, which makes the result certain without rigging them.
    EXPECT_TRUE(Send(screen, "Draw", 0));
    screen->GetCustomScreen()->Update();
    EXPECT_TRUE(Playing(W(screen, "lose")));
    EXPECT_TRUE(mCasino.mAwards.empty());
    EXPECT_FALSE(mCasino.mParts[3].mEnabled);
}

// ---- Roulette ----

std::string RouletteLayout() {
    // Each bet's text has two animations, won keyed to StateIncrease and lost keyed to
    // StateDecrease, so a test can read how that bet was settled.
    std::string text = "cFEScreen em_hugeroulette { ";
    for (int32_t i = 1; i <= 5; ++i) text += "cFEText history" + std::to_string(i) + " { } ";
    for (int32_t i = 1; i <= 5; ++i)
        text += "cFEText bet" + std::to_string(i) + " { " + Trig("won", "StateIncrease") +
                Trig("lost", "StateDecrease") + "} ";
    return text + "cFEWidget wheel { } cFEWidget ballGroup { " + Trig("t") +
           "} cFEWidget roulette_table { } cFEText category { } cFEText subcategory { } }";
}

TEST_F(CasinoMachineScreens, RouletteWrapsItsCategoryAndTargetAndTheFifthBetSpins) {
    cFEScreen* screen = Open(RouletteLayout());
    auto* roulette = static_cast<cFEIGEMHugeRoulette*>(screen->GetCustomScreen());
    EXPECT_EQ(roulette->GetSpinState(), cFEIGEMHugeRoulette::STATE_RESULTS);
    // The screen opens in the results state and takes bets only after this.
    EXPECT_TRUE(Send(screen, "Start"));
    EXPECT_EQ(roulette->GetSpinState(), cFEIGEMHugeRoulette::STATE_BETTING);
    // Eleven steps from the colour bet reach the single number; one more wraps to the colour again.
    for (int32_t i = 0; i < 11; ++i) Send(screen, "Category");
    EXPECT_EQ(roulette->GetBet(0).mType, 12);
    // The types run from 1 to 12. Going back to type 1 also puts the target back to 0, since a
    // number bet's target may lie beyond the two that the colour bet has.
    Send(screen, "Category");
    EXPECT_EQ(roulette->GetBet(0).mType, 1);
    EXPECT_EQ(roulette->GetBet(0).mTarget, 0);
    // The colour bet has two targets: the second step wraps.
    Send(screen, "SubCategory");
    EXPECT_EQ(roulette->GetBet(0).mTarget, 1);
    Send(screen, "SubCategory");
    EXPECT_EQ(roulette->GetBet(0).mTarget, 0);
    // Four bets are placed and the fifth is still being chosen, so the table goes on taking bets.
    for (int32_t i = 0; i < 4; ++i) Send(screen, "Bet");
    EXPECT_EQ(roulette->GetBetCount(), 4);
    EXPECT_EQ(roulette->GetSpinState(), cFEIGEMHugeRoulette::STATE_BETTING);
    EXPECT_EQ(roulette->GetBet(3).mAmount, cFEIGEMHugeRoulette::BET_AMOUNT);
    EXPECT_EQ(roulette->GetBet(4).mType, 1) << "the next bet starts as the last";
    Send(screen, "Bet");
    EXPECT_EQ(roulette->GetBetCount(), 5);
    EXPECT_EQ(roulette->GetSpinState(), cFEIGEMHugeRoulette::STATE_FAST) << "the fifth bet spins without the button";
    EXPECT_TRUE(Playing(W(screen, "ballGroup")));
    EXPECT_FALSE(mCasino.mParts[12].mEnabled);
}

TEST_F(CasinoMachineScreens, RouletteSettlesTheCalledPocketAndPaysTheLocalBetsOnly) {
    cFEScreen* screen = Open(RouletteLayout());
    auto* roulette = static_cast<cFEIGEMHugeRoulette*>(screen->GetCustomScreen());
    Send(screen, "Start");
    // The steps start from type 1 and target 0, so eleven of the first reach type 12 and seventeen
    // of the second reach target 17.
    for (int32_t i = 0; i < 11; ++i) Send(screen, "Category");     // single number
    for (int32_t i = 0; i < 17; ++i) Send(screen, "SubCategory");  // on 17
    Send(screen, "Bet");
    // The partner places a second bet on 17 from their machine.
    cSlotMachineHugeRouletteBroadcastEvent partner;
    partner.mCommand = cFEIGEMHugeRoulette::MOVE_BET;
    partner.SetBetCount(2);
    partner.SetBet(0, 12, 17, 500);
    partner.SetBet(1, 12, 17, 0);
    // The move comes from user 1, so the bet it adds is the partner's, while the first stays this
    // player's.
    mCasino.Deliver(partner, 1);
    ASSERT_EQ(roulette->GetBetCount(), 2);
    // The partner spins; the pocket they drew travels with the move.
    cSlotMachineHugeRouletteBroadcastEvent spin;
    spin.mCommand = cFEIGEMHugeRoulette::MOVE_SPIN;
    // The pocket is part of the move and is not drawn here, which keeps both machines on the same
    // result.
    spin.mResult = 17;
    spin.SetBetCount(3);
    spin.SetBet(0, 12, 17, 500);
    spin.SetBet(1, 12, 17, 500);
    spin.SetBet(2, 12, 17, 0);
    mCasino.Deliver(spin, 1);
    ASSERT_EQ(roulette->GetSpinState(), cFEIGEMHugeRoulette::STATE_FAST);
    // The wheel runs on the scene's clock, so each pass moves it by a thirtieth of a second. The
    // limit of 2000 passes, about 67 seconds, ends the loop if the results never come, and the
    // next check then fails.
    for (int32_t frame = 0; frame < 2000 && roulette->GetSpinState() != cFEIGEMHugeRoulette::STATE_RESULTS; ++frame) {
        mCasino.mSeconds += 1.0f / 30.0f;
        roulette->Update();
    }
    ASSERT_EQ(roulette->GetSpinState(), cFEIGEMHugeRoulette::STATE_RESULTS);
    EXPECT_EQ(roulette->GetPocket(), 17);
    EXPECT_EQ(mCasino.mStreams, std::vector<std::string>{"GambRoulette17"});
    // Both bets are on 17 and both show as won, but counting the partner's 500 as well would bring
    // 36000.
    EXPECT_EQ(mCasino.mAwards, std::vector<int32_t>{18000})
        << "500 on the number pays 36 times, this player's bet only";
    EXPECT_EQ(mCasino.mCasino.GetRoulette().mHistory[0], 17);
    EXPECT_TRUE(Playing(W(screen, "bet1"), "won"));
    EXPECT_TRUE(Playing(W(screen, "bet2"), "won"));
    EXPECT_TRUE(mCasino.mParts[16].mEnabled);
    EXPECT_EQ(mCasino.mParts[16].mFunction, cFEIGEMHugeRoulette::FUNCTION_START);
}

TEST_F(CasinoMachineScreens, RouletteLuckRedrawsAPocketThatWinsNothingAndWithoutLuckKeepsTheFirst) {
    cFEScreen* screen = Open(RouletteLayout());
    auto* roulette = static_cast<cFEIGEMHugeRoulette*>(screen->GetCustomScreen());
    Send(screen, "Start");
    Send(screen, "Bet");  // on black: about half the pockets win
    // The stream is seeded, one pocket is drawn from it and it is seeded again. The screen's spin
    // then has to draw that same pocket, provided it takes nothing else from the stream before.
    SeedRand(casinorules::RANDOM_STREAM, 99);
    const int32_t first = casinorules::RouletteSpin();
    SeedRand(casinorules::RANDOM_STREAM, 99);
    Send(screen, "Spin");
    EXPECT_EQ(roulette->GetPocket(), first) << "no luck: the first pocket stands";
    // Rigged luck of many levels finds a winning pocket.
    Send(screen, "Start");
    Send(screen, "Bet");
    mCasino.mLuckLevel = 50;
    Send(screen, "Spin");
    EXPECT_TRUE(casinorules::RouletteBetCovers(roulette->GetPocket(), 1, 0));
}

TEST(CasinoRouletteTexts, TargetTextsFollowEachBetTypesTargets) {
    struct tCase {
        int32_t mType, mTarget;
        const char* mText;
    };
    // Type 8 has two squares to each row of three, so target 21 is the second one on row 10,
    // counted from 0: it starts at 3 x 10 + 2 = 32 and reads 32,33,35,36. Type 11 begins with the
    // pair of zeros and then has two pairs to a row: target 24 is the last, 35,36. In type 12 the
    // target is the number itself, and 37 is the double zero.
    const tCase cases[] = {
        {6, 0, "1-6"},          {6, 10, "31-36"},  {7, 0, "0,00,1-3"}, {8, 0, "1,2,4,5"}, {8, 1, "2,3,5,6"},
        {8, 21, "32,33,35,36"}, {9, 11, "34-36"},  {10, 32, "33,36"},  {11, 0, "0,00"},   {11, 1, "1,2"},
        {11, 2, "2,3"},         {11, 24, "35,36"}, {12, 37, "00"},     {12, 5, "5"}};
    char text[32];
    for (const tCase& c : cases) {
        cFEIGEMHugeRoulette::TargetText(c.mType, c.mTarget, text, sizeof(text));
        EXPECT_STREQ(text, c.mText) << c.mType << "/" << c.mTarget;
    }
    // The last target of each type covers what its text names.
    EXPECT_TRUE(casinorules::RouletteBetCovers(36, 8, 21));
    // The texts and the rules have to number the targets alike, or a player would be paid for
    // numbers other than those shown. The arguments are the pocket, the type and the target.
    EXPECT_TRUE(casinorules::RouletteBetCovers(36, 11, 24));
}

// ---- Slot machines ----

std::string ReelsLayout(const char* root, int32_t reels, int32_t cells) {
    // A reel is a widget Slot01, Slot02 and so on, with its spin animation, one that plays once it
    // has stopped, and its cells from card1 on, top to bottom.
    std::string text = std::string("cFEScreen ") + root + " { cFEWidget Slots { ";
    for (int32_t r = 1; r <= reels; ++r) {
        text += "cFEWidget Slot0" + std::to_string(r) + " { cFEAnim spinAnim" + std::to_string(r) +
                " { StateTrigger = \"true\" } " + Trig("stopped", "StateFull");
        for (int32_t c = 1; c <= cells; ++c) text += "cFEBitmapList card" + std::to_string(c) + " { } ";
        text += "} ";
    }
    return text + "} }";
}

// Each reel's "EndSpin<n>" until every reel has stopped (a bound keeps a broken stop from looping).
template <class tScreen>
int32_t RunReels(tScreen* custom, int32_t reels) {
    // Counts the passes. Each pass sends one end of turn to every reel, also to those that have
    // stopped, so a reel has to ignore further turns once it is at rest.
    int32_t turns = 0;
    for (; turns < 200 && custom->IsSpinning(); ++turns)
        for (int32_t r = 1; r <= reels; ++r) {
            tFEEventRecord event;
            event.mNameHash = HashName(("EndSpin" + std::to_string(r)).c_str());
            custom->HandleEvent(event, 0);
        }
    return turns;
}

int32_t CentreFrame(cFEScreen* screen, int32_t reel, const char* cell = "card2") {
    cFEWidget* widget = screen->FindChild(HashName(("Slot0" + std::to_string(reel)).c_str()));
    widget = widget != nullptr ? widget->FindChild(HashName(cell)) : nullptr;
    // The cast is not checked, so the cell has to be a bitmap list, as ReelsLayout() makes it. A
    // missing reel or cell gives -1.
    return widget != nullptr ? static_cast<cFEBitmapList*>(widget)->GetSelection().GetIndex() : -1;
}

TEST(CasinoSlotReels, GiantSlotsWinWithWildsAndPayBySymbol) {
    constexpr int32_t W = cFEIGEMHugeSlots::WILD;
    struct tCase {
        int32_t mA, mB, mC, mPay;
    };
    // A wild stands for whatever the other reels show: 3, wild, 3 pays as three 3s do. With two
    // wilds the third reel names the symbol, so wild, wild, 5 pays 2. A wild cannot join two
    // different symbols, and three wilds pay 100.
    const tCase cases[] = {{W, W, W, 100}, {3, W, 3, 25}, {3, 3, 4, 0}, {3, 3, W, 25},  {W, 3, 3, 25}, {W, 1, 2, 0},
                           {1, W, 2, 0},   {2, W, W, 50}, {W, W, 5, 2}, {0, 0, 0, 100}, {4, 4, 4, 1},  {6, 6, 6, 5}};
    for (const tCase& c : cases)
        EXPECT_EQ(cFEIGEMHugeSlots::Multiplier(c.mA, c.mB, c.mC), c.mPay) << c.mA << c.mB << c.mC;
    EXPECT_EQ(cFEIGEMHugeSlots::Multiplier(0x00030703u), 25) << "reel 1 in bits 0..2, reel 3 in bits 16..18";
    // The extra high bits must not count: the low three bits of FB, FF and FB are 3, 7 and 3, the
    // same spin as above, and the top byte belongs to no reel.
    EXPECT_EQ(cFEIGEMHugeSlots::Multiplier(0xF8FBFFFBu), 25) << "each symbol is its three bits alone";
}

TEST(CasinoSlotReels, AReelStopsAfterWholeTurnsOfItsStripAndTheWayToItsTarget) {
    struct tCase {
        int32_t mTarget, mCentre, mStrip, mReel, mStop;
    };
    // The stop is the reel's number times the strip's length, plus the steps from the centre
    // forward to the target. On a strip of 8, from 5 to 3 takes 6 steps, so reel 1 stops after 8 +
    // 6 = 14. From 3 to 5 takes 2, and reel 3 stops after 24 + 2 = 26. With the target already in
    // the centre only the whole turns remain: 3 x 4 = 12.
    const tCase cases[] = {{3, 5, 8, 1, 14}, {5, 3, 8, 3, 26}, {0, 0, 4, 3, 12},
                           {1, 3, 4, 2, 10}, {4, 1, 5, 5, 28}, {0, 4, 5, 1, 6}};
    for (const tCase& c : cases)
        EXPECT_EQ(cFESlotReels::StopStep(c.mTarget, c.mCentre, c.mStrip, c.mReel), c.mStop)
            << c.mTarget << "/" << c.mCentre << "/" << c.mStrip << "/" << c.mReel;
}

TEST_F(CasinoMachineScreens, GiantSlotsTakeBetsTurnTheReelsToTheSpinAndPayOnlyTheSpinner) {
    cFEScreen* screen = Open(ReelsLayout("em_hugeslots", 3, 3));
    auto* slots = static_cast<cFEIGEMHugeSlots*>(screen->GetCustomScreen());
    ASSERT_EQ(slots->GetReels().GetCount(), 3);
    EXPECT_TRUE(Send(screen, "Spin")) << "taken";
    EXPECT_EQ(mCasino.mSent, 0) << "but with no bet nothing spins";
    Send(screen, "Bet", 10);
    Send(screen, "Bet", 10);
    EXPECT_EQ(slots->GetBet(), 20);
    // The maximum replaces the 20 staked so far and is not added to it, so the bet is 100 and not
    // 120.
    Send(screen, "BetMax", 100);
    EXPECT_EQ(slots->GetBet(), 100);
    EXPECT_TRUE(mCasino.Heard("SlotBetMax"));
    struct tCase {
        uint32_t mSpin;
        int32_t mSender;
        std::vector<int32_t> mPaid;
    };
    const tCase cases[] = {
        {0x070707u, 0, {1000}},  // wild, wild, wild: 100 x the bet of 10
        {0x030703u, 0, {250}},   // 3, wild, 3
        {0x040303u, 0, {}},      // 3, 3, 4
        {0x070707u, 1, {}},      // the partner's spin pays on the partner's machine
    };
    for (const tCase& c : cases) {
        mCasino.mAwards.clear();
        cSlotMachineHugeSlotsBroadcastEvent spin;
        spin.mCommand = cFEIGEMHugeSlots::MOVE_SPIN;
        spin.mResult = static_cast<int32_t>(c.mSpin);
        // The pay uses the bet carried by the spin. In the first case the screen still holds a bet
        // of 100, and three wilds pay 100 x 10 = 1000 all the same.
        spin.mMoneyIn = 10;
        mCasino.Deliver(spin, c.mSender);
        ASSERT_TRUE(slots->IsSpinning());
        EXPECT_FALSE(mCasino.mParts[17].mEnabled) << "the bet and spin buttons rest during a spin";
        // Counting the sent moves shows that the press was dropped, whatever the event returned.
        const int32_t sent = mCasino.mSent;
        Send(screen, "Bet", 10);
        EXPECT_EQ(mCasino.mSent, sent) << "no bet while the reels turn";
        RunReels(slots, 3);
        EXPECT_FALSE(slots->IsSpinning());
        // The symbols are read from the spin by reel from 0, while the layout's reels count from
        // 1.
        for (int32_t r = 0; r < 3; ++r)
            EXPECT_EQ(CentreFrame(screen, r + 1), cFEIGEMHugeSlots::Symbol(c.mSpin, r)) << std::hex << c.mSpin;
        EXPECT_TRUE(Playing(W(screen, "Slot01"), "stopped"));
        EXPECT_EQ(mCasino.mAwards, c.mPaid) << std::hex << c.mSpin;
        EXPECT_TRUE(mCasino.mParts[19].mEnabled);
        // Every finished spin clears the bet, the partner's too, so the next spin needs a bet of
        // its own.
        EXPECT_EQ(slots->GetBet(), 0);
    }
    // A spin of this machine's own: the value goes out with the bet.
    Send(screen, "Bet", 5);
    const int32_t sent = mCasino.mSent;
    Send(screen, "Spin");
    EXPECT_EQ(mCasino.mSent, sent + 1);
    EXPECT_TRUE(slots->IsSpinning());
}

TEST_F(CasinoMachineScreens, TheThreeReelMachineTurnsToThePropsOutcomeAndSoundsItsWinOnceAsItCloses) {
    cFEScreen* screen = Open(ReelsLayout("slot_machine", 3, 3));
    auto* machine = static_cast<cFEIGSlotMachine*>(screen->GetCustomScreen());
    ASSERT_FALSE(machine->IsVideo());
    // The machine shows a losing row before its first spin, so the reels are at rest on real
    // symbols.
    EXPECT_EQ(CentreFrame(screen, 2), 0) << "at rest as after a loss: (1, 0, 3)";
    EXPECT_EQ(CentreFrame(screen, 3), 3);
    EXPECT_TRUE(Send(screen, "BeginSpin", 0));
    const int32_t turns = RunReels(machine, 3);
    // A reel makes as many whole turns as its number before it goes on to its target, so the third
    // cannot stop before three lengths of the strip.
    EXPECT_GE(turns, 3 * cFEIGSlotMachine::THREE_REEL_STRIP) << "the last reel turns its strip three times";
    const int32_t loss[3] = {1, 0, 3};
    for (int32_t r = 1; r <= 3; ++r) EXPECT_EQ(CentreFrame(screen, r), loss[r - 1]);
    // The strip runs upwards: with symbol 1 in the centre, 2 stands above it and 0 below.
    EXPECT_EQ(CentreFrame(screen, 1, "card1"), 2) << "the next symbol above";
    EXPECT_EQ(CentreFrame(screen, 1, "card3"), 0) << "the one before below";
    EXPECT_TRUE(Send(screen, "BeginSpin", 1));
    RunReels(machine, 3);
    for (int32_t r = 1; r <= 3; ++r) EXPECT_EQ(CentreFrame(screen, r), 0) << "a win stops every reel on 0";
    EXPECT_TRUE(Send(screen, "EndSpin4")) << "a reel the machine does not have is no step";
    EXPECT_TRUE(mCasino.mAwards.empty()) << "the prop pays, never the screen";
    mCasino.mSounds.clear();
    // Destroyed here and not in TearDown(), because the win sound and the exit sound come as the
    // screen goes and have to be read after that.
    cFEScreenFactory::DestroyScreen(screen);
    // Without this TearDown() would destroy the same screen again.
    mScreens.clear();
    EXPECT_EQ(mCasino.mSounds, (std::vector<std::string>{"SlotSpinEnd", "SlotWinBig", "SlotExit"}));
}

TEST_F(CasinoMachineScreens, TheVideoMachineStopsItsFiveReelsOnItsRowsOfFourCells) {
    cFEScreen* screen = Open(ReelsLayout("video_slots", 5, 4));
    auto* machine = static_cast<cFEIGSlotMachine*>(screen->GetCustomScreen());
    ASSERT_TRUE(machine->IsVideo());
    EXPECT_TRUE(Send(screen, "BeginSpin", 0));
    RunReels(machine, 5);
    // The first index is the row and the second the reel: the first reel shows 4, 1, 1 from top to
    // bottom. The three rows are fixed separately and need not follow the order of the strip.
    const int32_t rows[3][5] = {{4, 3, 2, 0, 4}, {1, 4, 0, 2, 1}, {1, 0, 3, 0, 3}};
    for (int32_t r = 0; r < 5; ++r) {
        for (int32_t row = 0; row < 3; ++row)
            EXPECT_EQ(CentreFrame(screen, r + 1, ("card" + std::to_string(row + 1)).c_str()), rows[row][r]) << r;
        // The fourth cell has no row of its own and shows the symbol after the third, on a strip
        // of five: the first reel has 1 there and shows 2.
        EXPECT_EQ(CentreFrame(screen, r + 1, "card4"), (rows[2][r] + 1) % 5) << r;
    }
    EXPECT_FLOAT_EQ(machine->GetReels().Reel(0).mSpeed, 1.0f) << "the video reels rest at speed 1";
}

// ---- Microgame HUDs ----

TEST(CasinoGolfMeter, TheMeterFollowsTheSwingPowerInSeventyThreeStepsAndItsBandsByDifficulty) {
    struct tPower {
        float mPower;
        int32_t mMeter;
    };
    // The values fit 120 shared over 73 steps of 0.005, up to 0.365. The power 0.1025 falls in the
    // 21st step, and 21 x 120 / 73 = 34.5 is shown as 34. The power 0.2025 falls in the 41st,
    // which gives 67. Both lie in the middle of a step, clear of rounding at its edges. Below zero
    // the meter stays at 1 and above the range at 120.
    const tPower powers[] = {{-1.0f, 1}, {0.0f, 1}, {0.1025f, 34}, {0.2025f, 67}, {0.365f, 120}, {5.0f, 120}};
    for (const tPower& c : powers) EXPECT_EQ(cFEIGMGEMGolfBooth::MeterOf(c.mPower), c.mMeter) << c.mPower;
    struct tBand {
        int32_t mGrade, mDifficulty, mValue, mShown;
    };
    // Grade 3 keeps the value inside a band that depends on the difficulty: at 2 it is 95..100, so
    // 110 becomes 100 and 90 becomes 95. Grade 1 has an upper limit alone, at difficulty 0 it is
    // 88, just under the 89 where grade 3 begins. Grade 2 raises a low value, to 103 at difficulty
    // 1. The other grades change nothing.
    const tBand bands[] = {{3, 2, 110, 100}, {3, 2, 90, 95},  {3, 0, 50, 89},  {3, 1, 97, 97}, {1, 0, 100, 88},
                           {1, 2, 20, 20},   {2, 1, 50, 103}, {2, 3, 50, 101}, {0, 1, 77, 77}, {4, 2, 5, 5}};
    for (const tBand& c : bands)
        EXPECT_EQ(cFEIGMGEMGolfBooth::Band(c.mGrade, c.mDifficulty, c.mValue), c.mShown)
            << c.mGrade << "/" << c.mDifficulty << "/" << c.mValue;
}

TEST_F(CasinoMachineScreens, TheGolfBoothsMeterRunsWithTheSwingAndPressesOnceWhenFull) {
    std::string layout =
        "cFEScreen MGEMGolfBooth { cFEWidget youwintextgroup { cFEText youwintext { } } "
        "cFEWidget distancetextgroup { cFEText distancetexttotal { } } ";
    // Three balls, each with its own three markers of the same names, so a marker has to be looked
    // up through its ball.
    for (int32_t i = 1; i <= 3; ++i)
        layout += "cFEWidget ball" + std::to_string(i) +
                  " { cFEWidget shank_hit { } cFEWidget short_hit { } cFEWidget good_hit { } } ";
    layout +=
        "cFEWidget holeinone { } cFEWidget button { } cFEMeter w_meter { } cFEWidget frameeasy { } "
        "cFEWidget framenormal { } cFEWidget framehard { } cFEWidget x_out { } cFEWidget x_out1 { } "
        "cFEWidget x_out2 { } }";
    // Set before the screen opens, because the frame for the difficulty is already chosen when the
    // first checks run, before any update.
    mCasino.mGolfDifficulty = 2;
    cFEScreen* screen = Open(layout);
    auto* golf = static_cast<cFEIGMGEMGolfBooth*>(screen->GetCustomScreen());
    EXPECT_FALSE(W(screen, "w_meter")->HasFlag(cFEWidget::VISIBLE)) << "hidden until a value comes";
    EXPECT_FALSE(W(screen, "good_hit")->HasFlag(cFEWidget::VISIBLE));
    EXPECT_TRUE(W(screen, "framehard")->HasFlag(cFEWidget::VISIBLE));
    EXPECT_FALSE(W(screen, "frameeasy")->HasFlag(cFEWidget::VISIBLE));
    Send(screen, "SwingingOn");
    mCasino.mSwingPower = 0.2025f;
    golf->Update();
    EXPECT_EQ(golf->GetMeter(), 67);
    EXPECT_TRUE(mCasino.mMicroGame.empty());
    mCasino.mSwingPower = 0.5f;
    golf->Update();
    // The power is still past the end of the meter on this second update, so a press tied to the
    // value alone would be sent twice.
    golf->Update();
    EXPECT_EQ(golf->GetMeter(), 120);
    EXPECT_EQ(mCasino.mMicroGame, std::vector<std::string>{"3 ForcePress 0"}) << "sent once";
    // A good shot on hard keeps the meter inside 95..100.
    Send(screen, "SwingingOff", 3);
    // The swing ended at 120 with grade 3, and on difficulty 2 that is brought down to the top of
    // the band.
    EXPECT_EQ(golf->GetMeter(), 100);
    // One marker for each of the three balls and one too many, which must not move the count past
    // the last ball.
    for (int32_t i = 0; i < 4; ++i) Send(screen, "BadAnim", 1);
    EXPECT_EQ(golf->GetShot(), 3) << "a fourth marker does nothing";
    EXPECT_TRUE(W(W(screen, "ball2"), "shank_hit")->HasFlag(cFEWidget::VISIBLE));
    EXPECT_TRUE(Send(screen, "BadAnim", 7)) << "a ball the screen lacks is taken and shows nothing";
    Send(screen, "swingcomplete", 2);
    EXPECT_EQ(mCasino.mMicroGame.back(), "3 swingcomplete 2");
    EXPECT_FALSE(Send(screen, "Unknown"));
    EXPECT_TRUE(screen->GetCustomScreen()->HandleInput(18, 0)) << "select is the booth's";
}

std::string HudLayout(const char* root) {
    // One layout serves all the HUDs, which differ by the root's name. It has both sets of arrows,
    // with and without PC in the name, so a test can check that one set hides while the other is
    // in use.
    return std::string("cFEScreen ") + root +
           " { cFEWidget countdowngroup { cFEWidget text_go { } cFEWidget text1 { } cFEWidget text2 { } "
           "cFEWidget text3 { } } cFEWidget button { " +
           Trig("flashing") +
           "cFEWidget arrowdown { } cFEWidget arrowright { } cFEWidget arrowleft { } cFEWidget arrowup { } "
           "cFEWidget arrowdownPC { } cFEWidget arrowrightPC { } cFEWidget arrowleftPC { } cFEWidget arrowupPC { } "
           "cFEBitmapList cFEBitmapList { } } cFEWidget ButtonProgress { cFEWidget slow { } cFEWidget medium { } "
           "cFEWidget fast { } } cFEText money { } cFEBitmapList money_meter { } }";
}

TEST_F(CasinoMachineScreens, TheHudsCountDownAndShowTheirPromptsAndIgnoreIndicesTheyLack) {
    cFEScreen* booth = Open(HudLayout("MGMoneyBooth"));
    // The place in this list is the count that shows the text, so 0 is the go text and 2 is text2.
    const char* texts[4] = {"text_go", "text1", "text2", "text3"};
    for (const char* text : texts) EXPECT_FALSE(W(booth, text)->HasFlag(cFEWidget::VISIBLE));
    EXPECT_FALSE(W(booth, "button")->HasFlag(cFEWidget::VISIBLE));
    EXPECT_TRUE(Send(booth, "UpdateCountdown", 2));
    for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(W(booth, texts[i])->HasFlag(cFEWidget::VISIBLE), i == 2);
    EXPECT_TRUE(Send(booth, "UpdateCountdown", 4));
    EXPECT_TRUE(W(booth, "text2")->HasFlag(cFEWidget::VISIBLE)) << "a count of 4 changes nothing";
    // The end of the countdown swaps the last number for the button prompt and sounds its cue.
    EXPECT_TRUE(Send(booth, "EndOfCountingDown"));
    EXPECT_FALSE(W(booth, "text2")->HasFlag(cFEWidget::VISIBLE));
    EXPECT_TRUE(W(booth, "button")->HasFlag(cFEWidget::VISIBLE));
    EXPECT_TRUE(mCasino.Heard("MicroGameMoneyBoothCountdownEnd"));
    EXPECT_TRUE(Send(booth, "UpdateMeter", 6));
    EXPECT_EQ(Frame(W(booth, "money_meter")), 6);
    EXPECT_TRUE(Send(booth, "Ignore"));
    EXPECT_FALSE(Send(booth, "ShowButtonSpeed", 1)) << "the money booth has no speed prompt";

    // Set before the second screen opens, since its first check, made without any update, expects
    // the pad's arrows to be hidden.
    mCasino.mKeyboard = true;
    cFEScreen* gyro = Open(HudLayout("MGGyroscope"));
    auto* hud = static_cast<cFEIGMicroGameHud*>(gyro->GetCustomScreen());
    EXPECT_FALSE(W(gyro, "arrowleft")->HasFlag(cFEWidget::VISIBLE)) << "the pad's arrows hide for the keyboard";
    // The speed is sent ahead of the button and kept, so the prompt that comes next shows the fast
    // marker along with its arrow.
    EXPECT_TRUE(Send(gyro, "ShowButtonSpeed", 2));
    EXPECT_EQ(hud->GetSpeed(), 2);
    EXPECT_TRUE(Send(gyro, "ShowButton", 2));
    // The order is that of the arrow's index in the event: 0 down, 1 right, 2 left, 3 up.
    const char* arrows[4] = {"arrowdownPC", "arrowrightPC", "arrowleftPC", "arrowupPC"};
    for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(W(gyro, arrows[i])->HasFlag(cFEWidget::VISIBLE), i == 2) << i;
    EXPECT_TRUE(W(gyro, "fast")->HasFlag(cFEWidget::VISIBLE));
    EXPECT_FALSE(W(gyro, "slow")->HasFlag(cFEWidget::VISIBLE));
    EXPECT_TRUE(Playing(W(gyro, "button"), "flashing"));
    EXPECT_TRUE(Send(gyro, "ShowButton", 9));
    EXPECT_TRUE(W(gyro, "arrowleftPC")->HasFlag(cFEWidget::VISIBLE)) << "an arrow the screen lacks changes none";
    EXPECT_TRUE(Send(gyro, "ShowButtonSpeed", 7));
    EXPECT_EQ(hud->GetSpeed(), 2) << "a speed outside 0..2 is not kept";
    EXPECT_TRUE(Send(gyro, "HideButton"));
    EXPECT_FALSE(W(gyro, "button")->HasFlag(cFEWidget::VISIBLE));
    EXPECT_TRUE(mCasino.Heard("GyroscopeButtonHide"));

    // The earlier screens may have sent messages of their own, so the list is emptied to leave
    // what opening the golf booth's HUD sends.
    mCasino.mMicroGame.clear();
    Open(HudLayout("MGGolfBooth"));
    EXPECT_EQ(mCasino.mMicroGame, std::vector<std::string>{"3 LoadEmbeddedScreen 0"});
}

}  // namespace
