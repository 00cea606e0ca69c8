// The giant machines' screens on both machines of a co-op session, through the game's services, the
// real handlers and the loopback mesh: each press leaves the same record on both machines, and a round
// pays only on the machine of the player whose stake it was.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "library/frontendlib/common/fescreen.h"
#include "library/frontendlib/common/widget/feanim.h"
#include "library/frontendlib/common/widget/febitmap.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/timer.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/casinostate/casinostate.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/core/actormanager.h"
#include "source/common/core/tests/twoscenesession.h"
#include "source/common/fe/fescreen.h"
#include "source/common/fe/screen/custom/ig/feigemhugeblackjack.h"
#include "source/common/fe/screen/custom/ig/feigemhugeroulette.h"
#include "source/common/fe/screen/custom/ig/feigemhugeslots.h"
#include "source/common/fe/screen/custom/ig/feigemhugevideopoker.h"
#include "source/common/storage/gamedata.h"
#include "source/common/storage/playerdatatracker.h"

namespace {

using gametest::cTwoSceneSession;
constexpr int32_t HOST = cTwoSceneSession::HOST;
constexpr int32_t CLIENT = cTwoSceneSession::CLIENT;

// The layout hook returns this string's buffer for whatever screen name is asked for. It sits at
// namespace scope so that the capture-free lambda in SetUp can read it, and it must hold the
// wanted layout before a screen is created.
std::string gLayout;

// Builds one row of five cards as layout text. The names matter: RunCards looks up Card1 to Card5
// under the row and then "deal" and "flip" under each card, using the results without a null
// check, so a renamed widget here breaks that walk.
std::string Cards(const char* group) {
    std::string text = std::string("cFEWidget ") + group + " { ";
    for (int32_t i = 1; i <= 5; ++i)
        text += "cFEBitmapList Card" + std::to_string(i) +
                " { cFEAnim flip { StateTrigger = \"true\" } cFEAnim deal { StateTrigger = \"true\" } } ";
    return text + "} ";
}

// Runs both machines inside one process. Work belonging to a machine goes through mSession.As,
// which takes the machine's number, and the same number indexes mScreens, so HOST and CLIENT must
// stay within its two slots.
class CasinoScreensLoopbackTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Remembers whether game data already existed, so that TearDown destroys it only when this
        // fixture created it.
        mOwnGameData = cGameData::Instance() == nullptr;
        if (mOwnGameData) cGameData::Create();
        cFEScreenFactory::tTestHooks hooks;
        hooks.mLayoutText = [](const char*) -> const char* { return gLayout.c_str(); };
        cFEScreenFactory::SetTestHooks(hooks);
        for (int32_t machine : {HOST, CLIENT}) {
            mSession.As(machine, [&] {
                cActorManager& actors = *mSession.Scene(machine).GetActorManager();
                // Both player slots are made active on both machines, and the slot that is not the
                // machine's own user is marked remote. Screens can then tell whose press or stake
                // they are dealing with.
                for (int32_t index = 0; index < 2; ++index) {
                    cPlayerActor* player = actors.GetPlayer(index);
                    player->mIndex = index;
                    player->mRole = ROLE_PLAYER;
                    player->SetInactive(false);
                    if (index != cTwoSceneSession::UserOf(machine)) player->MarkRemote();
                }
            });
        }
        // A fixed seed starts each test from the same random state. The blackjack test needs this,
        // because it expects a paying round within a limited number of deals.
        SeedRand(3, 4242);
    }
    // Screens are destroyed first, inside their own machine's scene, while the hooks and the game
    // data still exist.
    void TearDown() override {
        for (int32_t machine : {HOST, CLIENT})
            mSession.As(machine, [&] {
                // The pointer is still null when a test ends before Open has created the screen.
                if (mScreens[machine] != nullptr) cFEScreenFactory::DestroyScreen(mScreens[machine]);
            });
        // Puts back empty hooks, so later tests in the same process do not get their layouts from
        // gLayout.
        cFEScreenFactory::SetTestHooks({});
        if (mOwnGameData) cGameData::Destroy();
    }
    void Open(const std::string& layout) {
        // Must come before CreateScreen, since the hook reads gLayout whatever file name is
        // passed.
        gLayout = layout;
        for (int32_t machine : {HOST, CLIENT})
            mSession.As(machine, [&] {
                mScreens[machine] = cFEScreenFactory::CreateScreen("machine.txt");
                // A failed assertion returns from the lambda alone: it keeps Activate off a null
                // screen, and the loop still goes on to the other machine.
                ASSERT_NE(mScreens[machine], nullptr);
                mScreens[machine]->Activate();
            });
    }
    // The press on the machine's screen, then its moves reach the other machine.
    bool Press(int32_t machine, const char* name, int32_t value = 0) {
        // Reports whether the pressing machine's own screen took the event; it says nothing about
        // the other machine.
        bool taken = false;
        mSession.As(machine, [&] {
            tFEEventRecord event;
            event.mNameHash = HashName(name);
            event.mValue = value;
            taken = mScreens[machine]->GetCustomScreen()->HandleEvent(event, 0);
        });
        // Delivery happens here, after the press has left its scene, so a test may compare both
        // machines' records as soon as Press returns.
        mSession.Pump();
        return taken;
    }
    // Each machine's layout plays its card animations to their ends ("CardDealtD<n>", "CardFlipD<n>").
    void RunCards() {
        for (int32_t machine : {HOST, CLIENT})
            mSession.As(machine, [&] {
                cFEScreen* screen = mScreens[machine];
                cFEWidget* cards = screen->FindChild(HashName("Cards"));
                // The cap keeps the test from hanging if the screen goes on starting animations.
                // Update runs at the top of each pass so that the screen can start the next ones.
                for (int32_t round = 0; round < 40; ++round) {
                    screen->GetCustomScreen()->Update();
                    // End events are gathered during the scan and sent after it, so a handler that
                    // starts another animation cannot change the pass being scanned.
                    std::vector<std::string> ends;
                    char name[16];
                    for (const char* row : {"Dealer", "Player"})
                        for (int32_t i = 0; i < 5; ++i) {
                            std::snprintf(name, sizeof(name), "Card%d", i + 1);
                            cFEWidget* card = cards->FindChild(HashName(row))->FindChild(HashName(name));
                            for (const char* anim : {"deal", "flip"}) {
                                auto* a = static_cast<cFEAnim*>(card->FindChild(HashName(anim)));
                                if (!a->IsPlaying()) continue;
                                a->ClearState(0x80);
                                // Animations in the player's row are ended too, but end events are
                                // sent for the dealer's row alone; the test is on the first letter
                                // of "Dealer".
                                if (row[0] != 'D') continue;
                                // Reuses the name buffer, which is fine because the card has
                                // already been looked up. With i = 2 a deal gives "CardDealtD3",
                                // eleven characters plus the terminator in sixteen bytes.
                                std::snprintf(name, sizeof(name), "%s%d", anim[0] == 'd' ? "CardDealtD" : "CardFlipD",
                                              i + 1);
                                ends.push_back(name);
                            }
                        }
                    for (const std::string& end : ends) {
                        tFEEventRecord event;
                        event.mNameHash = HashName(end.c_str());
                        screen->GetCustomScreen()->HandleEvent(event, 0);
                    }
                    // Passes 0 to 2 continue even when nothing ended, which gives Update time to
                    // start an animation. From pass 3 on, a pass without endings finishes the
                    // machine.
                    if (ends.empty() && round > 2) break;
                }
            });
        // Passes on whatever the screens sent while the cards ran, once both machines are done.
        mSession.Pump();
    }
    cCasinoState& Casino(int32_t machine) { return *mSession.Scene(machine).GetAIManager()->GetCasinoState(); }
    // Read outside any scene from the single game data instance, so payments made on either
    // machine add up here and a round paid twice would show.
    static int32_t Money() { return cGameData::Instance()->GetTracker()->mMoney; }

    cTwoSceneSession mSession;
    cFEScreen* mScreens[2] = {};
    bool mOwnGameData = false;
};

// A missing cell gives -1 instead of a null dereference.
int32_t GetFrame(cFEWidget* cell) {
    return cell != nullptr ? static_cast<cFEBitmapList*>(cell)->GetSelection().GetIndex() : -1;
}

// Flattens the table to text so that a failed comparison prints both sides whole. The card arrays
// are written in full, not just up to their counts, so unused slots have to match as well.
std::string Record(const tHugeBlackjack& t) {
    std::string out = std::to_string(t.mState) + " bet " + std::to_string(t.mCredits) + " dealer " +
                      std::to_string(t.mDealerCount) + ":";
    for (int32_t card : t.mDealerCards) out += " " + std::to_string(card);
    out += " player " + std::to_string(t.mPlayerCount) + ":";
    for (int32_t card : t.mPlayerCards) out += " " + std::to_string(card);
    return out;
}

std::string Record(const tHugeVideoPoker& m) {
    std::string out = std::to_string(m.mState) + " bets";
    for (int32_t bet : m.mCredits) out += " " + std::to_string(bet);
    out += " hand";
    // A held card gets an "h": card 7 with its hold set prints as " 7h", so the comparison covers
    // holds along with cards.
    for (int32_t i = 0; i < 5; ++i) out += " " + std::to_string(m.mHand[i]) + (m.mHeld[i] ? "h" : "");
    return out;
}

}  // namespace

TEST_F(CasinoScreensLoopbackTest, BlackjackShowsOneTableOnBothMachinesAndPaysTheDealersMachineOnce) {
    Open("cFEScreen em_hugeblackjack { cFEWidget Cards { " + Cards("Dealer") + Cards("Player") +
         "} cFEWidget Totals { cFEText Dealer { } cFEText Player { } } }");
    auto* host = static_cast<cFEIGEMHugeBlackjack*>(mScreens[HOST]->GetCustomScreen());
    auto* client = static_cast<cFEIGEMHugeBlackjack*>(mScreens[CLIENT]->GetCustomScreen());
    int32_t paid = 0;
    int32_t rounds = 0;
    // Rounds until one pays: each is dealt by the host, played on by either machine.
    for (; rounds < 12 && paid == 0; ++rounds) {
        // Taken before the deal, so the difference checked below spans the whole round.
        const int32_t before = Money();
        ASSERT_TRUE(Press(HOST, "Deal", 100));
        EXPECT_EQ(Record(Casino(CLIENT).GetBlackjack()), Record(Casino(HOST).GetBlackjack())) << "after the deal";
        RunCards();
        // The deal can also leave the table in another state; then no Stand is pressed and the
        // payouts are compared as they are.
        if (Casino(HOST).GetBlackjack().mState == 1) {
            // The partner stands for the host's round.
            ASSERT_TRUE(Press(CLIENT, "Stand"));
            EXPECT_EQ(Record(Casino(HOST).GetBlackjack()), Record(Casino(CLIENT).GetBlackjack())) << "after the stand";
            RunCards();
        }
        EXPECT_EQ(client->GetLastPayout(), host->GetLastPayout()) << "both machines settle the same round";
        // Both screens report the same payout, yet the money may move once: with a payout of 200,
        // paying on both machines would give a difference of 400.
        EXPECT_EQ(Money() - before, host->GetLastPayout()) << "paid once, on the dealer's machine only";
        paid = host->GetLastPayout();
    }
    EXPECT_GT(paid, 0) << "no round of " << rounds << " paid";
}

TEST_F(CasinoScreensLoopbackTest, VideoPokerHoldsAndDrawsAlikeOnBothMachinesAndPaysEachPlayersOwnBet) {
    std::string layout = "cFEScreen em_hugevideopoker { ";
    for (int32_t i = 1; i <= 5; ++i)
        layout += "cFEBitmapList Card" + std::to_string(i) + " { } cFEWidget Hold" + std::to_string(i) + " { } ";
    Open(layout + "}");
    ASSERT_TRUE(Press(HOST, "Draw", 10));
    EXPECT_EQ(Record(Casino(CLIENT).GetVideoPoker()), Record(Casino(HOST).GetVideoPoker()));
    // Hold names count from 1 and mHeld from 0, so "Hold2" is checked as mHeld[1].
    ASSERT_TRUE(Press(CLIENT, "Hold2"));
    ASSERT_TRUE(Press(HOST, "Hold4"));
    EXPECT_TRUE(Casino(HOST).GetVideoPoker().mHeld[1]) << "the partner's hold reaches the host";
    EXPECT_EQ(Record(Casino(CLIENT).GetVideoPoker()), Record(Casino(HOST).GetVideoPoker()));
    // Read after the first draw, so the difference below covers just the second draw and the
    // updates that follow it.
    const int32_t before = Money();
    ASSERT_TRUE(Press(HOST, "Draw", 10));
    EXPECT_EQ(Record(Casino(CLIENT).GetVideoPoker()), Record(Casino(HOST).GetVideoPoker()));
    // Both screens get one update after the draw, before their payouts are read.
    for (int32_t machine : {HOST, CLIENT})
        mSession.As(machine, [&] { mScreens[machine]->GetCustomScreen()->Update(); });
    auto* host = static_cast<cFEIGEMHugeVideoPoker*>(mScreens[HOST]->GetCustomScreen());
    auto* client = static_cast<cFEIGEMHugeVideoPoker*>(mScreens[CLIENT]->GetCustomScreen());
    EXPECT_EQ(client->GetLastPayout(), 0) << "the client's player placed no bet";
    EXPECT_EQ(Money() - before, host->GetLastPayout());
    EXPECT_EQ(Casino(HOST).GetVideoPoker().mCredits[0], 0);
    EXPECT_EQ(Casino(CLIENT).GetVideoPoker().mCredits[0], 0);
}

TEST_F(CasinoScreensLoopbackTest, RouletteBetsAndTheSpinnersPocketReachBothMachines) {
    Open("cFEScreen em_hugeroulette { cFEWidget wheel { } cFEWidget ballGroup { } }");
    auto* host = static_cast<cFEIGEMHugeRoulette*>(mScreens[HOST]->GetCustomScreen());
    auto* client = static_cast<cFEIGEMHugeRoulette*>(mScreens[CLIENT]->GetCustomScreen());
    ASSERT_TRUE(Press(HOST, "Start"));
    ASSERT_TRUE(Press(CLIENT, "Start"));
    // One bet is put together from presses on both machines, so it comes out right only if the
    // choices made on either side reach the other. No value is passed with these presses; the 500
    // checked below comes from the screens.
    ASSERT_TRUE(Press(HOST, "Category"));
    ASSERT_TRUE(Press(CLIENT, "SubCategory"));
    ASSERT_TRUE(Press(HOST, "Bet"));
    for (auto* machine : {host, client}) {
        EXPECT_EQ(machine->GetBetCount(), 1);
        EXPECT_EQ(machine->GetBet(0).mType, 2) << "odd or even";
        EXPECT_EQ(machine->GetBet(0).mTarget, 1);
        EXPECT_EQ(machine->GetBet(0).mAmount, 500);
    }
    // The client spins although the host placed the bet; equal pockets show that the host did not
    // settle on a different one.
    ASSERT_TRUE(Press(CLIENT, "Spin"));
    EXPECT_EQ(host->GetSpinState(), cFEIGEMHugeRoulette::STATE_FAST);
    EXPECT_EQ(client->GetSpinState(), cFEIGEMHugeRoulette::STATE_FAST);
    EXPECT_EQ(host->GetPocket(), client->GetPocket()) << "the spinner's pocket travels with the move";
}

TEST_F(CasinoScreensLoopbackTest, GiantSlotsSpinTheSameReelsOnBothMachines) {
    std::string layout = "cFEScreen em_hugeslots { cFEWidget Slots { ";
    for (int32_t r = 1; r <= 3; ++r)
        layout += "cFEWidget Slot0" + std::to_string(r) +
                  " { cFEBitmapList card1 { } cFEBitmapList card2 { } cFEBitmapList card3 { } } ";
    Open(layout + "} }");
    // The stake is pressed on one machine and the spin on the other, so the reels start from a
    // move made on each side.
    ASSERT_TRUE(Press(CLIENT, "BetMax", 20));
    ASSERT_TRUE(Press(HOST, "Spin"));
    auto* host = static_cast<cFEIGEMHugeSlots*>(mScreens[HOST]->GetCustomScreen());
    auto* client = static_cast<cFEIGEMHugeSlots*>(mScreens[CLIENT]->GetCustomScreen());
    ASSERT_TRUE(host->IsSpinning());
    ASSERT_TRUE(client->IsSpinning()) << "the host's spin reaches the partner";
    // Sends the end event of all three reels on both machines for 40 turns, 240 presses in total.
    // The results of Press are ignored, because what counts is that both screens have stopped
    // afterwards.
    for (int32_t turn = 0; turn < 40; ++turn)
        for (int32_t machine : {HOST, CLIENT})
            for (int32_t reel = 1; reel <= 3; ++reel) Press(machine, ("EndSpin" + std::to_string(reel)).c_str());
    EXPECT_FALSE(host->IsSpinning());
    EXPECT_FALSE(client->IsSpinning());
    // Compares the middle of the three cells of each reel, index 1, across the two machines.
    for (int32_t reel = 0; reel < 3; ++reel)
        EXPECT_EQ(GetFrame(host->GetReels().Reel(reel).mCells[1]), GetFrame(client->GetReels().Reel(reel).mCells[1]));
}
