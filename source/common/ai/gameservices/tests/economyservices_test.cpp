// The economy AI over started game scenes, with its least-form handlers recording what they are
// asked: the dispatch by kind (the second bull, idle kinds, kinds without a handler), the start's
// animation states and the leave's "ShowMissionHud", the HUD's event records, the microgame values'
// one range check on both paths, the gyroscope props and their save word, props going away and
// exclusive cinematics ending running games; over the loopback session a booth used by the client's
// player starts and ends its game on both machines and is paid for once, on the buyer's machine.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <memory>
#include <vector>

#include "library/systemlib/common/hash.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/aistreams.h"
#include "source/common/ai/economyai/economyai.h"
#include "source/common/ai/economyai/mggatehack.h"
#include "source/common/ai/economyai/mggiantwheel.h"
#include "source/common/ai/economyai/microgamehandler.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/explosive.h"
#include "source/common/ai/environmentmanager/gameobjectfactory.h"
#include "source/common/ai/environmentmanager/microgame.h"
#include "source/common/ai/environmentmanager/propspawnrequest.h"
#include "source/common/ai/environmentmanager/rollable.h"
#include "source/common/ai/environmentmanager/simpleworldobjects.h"
#include "source/common/ai/environmentmanager/tests/testitems.h"
#include "source/common/ai/handlerservices.h"
#include "source/common/assets/assetfactoryobjects/item/gameobjectitems.h"
#include "source/common/assets/assetfactoryobjects/item/weapon/weaponitems.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/cinematic/cinematic.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/tests/gametestworld.h"
#include "source/common/core/tests/twoscenesession.h"
#include "library/frontendlib/common/femanager.h"
#include "source/common/online/onlinesession.h"
#include "source/common/online/testing/onlinetesthook.h"
#include "source/common/storage/gamedata.h"
#include "source/common/storage/playerdatatracker.h"

namespace {

using gametest::cTwoSceneSession;
using testsupport::MakeItem;
using tCall = cRecordingMicroGameHandler::eCall;

// One booth item per kind the tests play, named by its kind ("Booth2"), listed by the item manager.
class cEconomyItems {
public:
    // Kind 4 is listed although the economy AI has no handler for it, because the dispatch test
    // needs such a booth. A test that plays a further kind must add it here, or Booth() returns
    // null for it.
    static constexpr int32_t KINDS[] = {1, 2, 3, 4, 5, 8, 9, 12, 15};
    cEconomyItems() {
        for (int32_t kind : KINDS) {
            char name[16];
            // The longest name made here, "Booth15", takes 8 bytes with its terminator, and
            // snprintf cuts a longer one off instead of writing past the 16. The tests build the
            // same names to spawn booths, so the format has to match theirs.
            std::snprintf(name, sizeof(name), "Booth%d", kind);
            mBooths.push_back(MakeItem<cMicroGameItem>(name));
            mBooths.back()->mMicroGameType = kind;
            // The loopback test counts on this price: one purchase takes the tracker's 2000 down
            // to 1900.
            mBooths.back()->mCost = 100;
            // The item manager is handed a raw pointer. Growth of mBooths does not disturb it,
            // since the items stay where they are on the heap while their unique_ptrs move.
            mItems.AddTopLevel(mBooths.back().get());
        }
        // The electric gate the gate hack closes, found by its definition's name.
        mGate = MakeItem<cUtilityItem>("SafehouseGate");
        mItems.AddTopLevel(mGate.get());
        mGrenade = MakeItem<cExplosiveItem>("Grenade");
        mItems.AddTopLevel(mGrenade.get());
        // Installed last, once the booths, the gate and the grenade are listed. The singleton then
        // points into this object, so it has to stay at one address for its whole life.
        cItemManager::SetInstance(&mItems);
    }
    // The destructor body runs before the members are destroyed, so the singleton is cleared while
    // mItems still exists. It is set to null, not to an earlier manager, so two of these objects
    // must not overlap.
    ~cEconomyItems() { cItemManager::SetInstance(nullptr); }
    // Searches by type, not by position, since the kinds are not contiguous. A kind missing from
    // KINDS gives null.
    const cMicroGameItem* Booth(int32_t kind) const {
        for (const auto& booth : mBooths)
            if (booth->mMicroGameType == kind) return booth.get();
        return nullptr;
    }
    std::vector<std::unique_ptr<cMicroGameItem>> mBooths;
    std::unique_ptr<cUtilityItem> mGate;
    std::unique_ptr<cExplosiveItem> mGrenade;
    // Declared last and therefore destroyed first, before the items whose pointers it lists.
    testsupport::cBorrowedItems mItems;
};

// The player record the booths read and the values are kept in, as the game has it.
class cTrackerScope {
public:
    cTrackerScope() {
        mOwn = cGameData::Instance() == nullptr;
        if (mOwn) cGameData::Create();
        mTracker = cGameData::Instance()->GetTracker();
        // The whole record is copied before anything is changed, and the destructor assigns it
        // back, so a test may write any field of the tracker without cleaning up.
        mSaved = *mTracker;
        // These counts hold the microgame values by kind. Zeroing them gives a known start, so a
        // later non-zero entry was stored by the test itself.
        for (int32_t& count : mTracker->mCountsByType) count = 0;
        mTracker->mMoney = 2000;
        mTracker->mHealth = 100.0f;
    }
    ~cTrackerScope() {
        *mTracker = mSaved;
        // The game data is destroyed only if this scope created it, and only after the restore,
        // because mTracker points into it.
        if (mOwn) cGameData::Destroy();
    }
    cPlayerDataTracker* mTracker = nullptr;
    cPlayerDataTracker mSaved;
    bool mOwn = false;
};

// A player that notes every state asked of each controller.
class cStateRecordingPlayer : public cPlayerActor {
public:
    cStateRecordingPlayer() : cPlayerActor(nullptr, 0, 1) {}
    // The request is recorded and not passed to the base class, so no animation is started and
    // this player needs no scene. A later request to the same controller replaces the earlier one,
    // and an index outside the array is ignored.
    void RequestAnimState(int32_t state, int32_t controller) override {
        if (controller >= 0 && controller < NUM_ANIM_CONTROLLERS) mRequested[controller] = state;
    }
    // -1 means that nothing was asked. The list must have as many entries as NUM_ANIM_CONTROLLERS:
    // an element without an initialiser would start at 0 and look like a request for state 0.
    int32_t mRequested[NUM_ANIM_CONTROLLERS] = {-1, -1, -1, -1};
};

// The economy AI of a scene in a level of the test's choosing.
class cLevelEconomy : public cEconomyAI {
public:
    using cEconomyAI::cEconomyAI;
    int32_t mLevel = 0;

protected:
    // Replaces the level lookup with the field, so a test can move between levels by assignment,
    // without loading one.
    int32_t GetLevelId() const override { return mLevel; }
};

class EconomyServicesTest : public ::testing::Test {
protected:
    void SetUp() override {
        mOwnFactory = cGameObjectFactory::Instance() == nullptr;
        if (mOwnFactory) cGameObjectFactory::CreateInstance();
        // The front end's event queue is static and shared between tests, so it is emptied both
        // before and after each one; the exact counts below depend on it.
        cFEManager::ClearEvents();
    }
    void TearDown() override {
        cFEManager::ClearEvents();
        if (mOwnFactory) cGameObjectFactory::DestroyInstance();
    }
    static cEnvironmentManager& Environment(cScene& scene) { return *scene.GetAIManager()->GetEnvironmentManager(); }
    static cEconomyAI& Economy(cScene& scene) { return *scene.GetAIManager()->GetEconomyAI(); }
    // The cast is unchecked and the result is dereferenced, so call this only for a kind whose
    // handler is a recording one, normally after UseRecorders.
    static cRecordingMicroGameHandler& Handler(cEconomyAI& economy, int32_t kind) {
        return *static_cast<cRecordingMicroGameHandler*>(economy.GetHandler(kind));
    }
    // The kinds with rules of their own are played by recording handlers where a test watches the
    // dispatch only.
    void UseRecorders(cEconomyAI& economy, std::initializer_list<int32_t> kinds) {
        // The kind is also the index into mRecorders, so it must lie below NUM_SLOTS. Init runs
        // once, after the last override.
        for (int32_t kind : kinds) economy.OverrideHandler(kind, &mRecorders[kind]);
        economy.Init();
    }
    cDynamicProp* MakeBooth(gametest::cGameWorld& world, int32_t kind) {
        char name[16];
        std::snprintf(name, sizeof(name), "Booth%d", kind);
        // The kind has to be one of cEconomyItems::KINDS; for another one Booth() would pass a
        // null item.
        return world.MakeProp(name, mItems.Booth(kind));
    }
    // The front end's event records, each as {hash, value}.
    static std::vector<std::pair<uint32_t, int32_t>> FrontEndEvents() {
        // Records are returned in queue order, so comparing the result with an expected vector
        // checks number, order and values in one step. The record's kind is checked on the way, as
        // the pairs do not carry it.
        std::vector<std::pair<uint32_t, int32_t>> events;
        for (int32_t i = 0; i < cFEManager::GetEventCount(); ++i) {
            const cFEManager::tEvent& event = cFEManager::GetEvent(i);
            EXPECT_EQ(event.mKind, cEconomyAI::HUD_EVENT_KIND);
            events.emplace_back(event.mHash, event.mArg);
        }
        return events;
    }

    bool mOwnFactory = false;
    // One recorder per slot, so that counts of different kinds never mix. They serve one economy
    // AI at a time; the loopback tests have two and bring their own.
    cRecordingMicroGameHandler mRecorders[cEconomyAI::NUM_SLOTS];
    cEconomyItems mItems;
    cTrackerScope mTracker;
};

TEST_F(EconomyServicesTest, EventsReachTheRunningKindsHandlerAndKindOneTheSecondBullWhileItRuns) {
    gametest::cGameWorld world;
    cEconomyAI& economy = Economy(world.Scene());
    economy.Init();
    cStateRecordingPlayer player;
    // Kinds 4, 10 and 14 and kinds outside the table have no handler; 1 and 15 are two of one class.
    for (int32_t kind : {0, 4, 10, 14, 16, -1}) EXPECT_EQ(economy.GetHandler(kind), nullptr) << kind;
    ASSERT_NE(economy.GetHandler(1), nullptr);
    ASSERT_NE(economy.GetHandler(15), nullptr);
    EXPECT_NE(economy.GetHandler(1), economy.GetHandler(15));
    // Checked before the recorders go in, because this concerns the handler the economy AI
    // supplies by itself.
    EXPECT_NE(dynamic_cast<cMechanicalBullHandler*>(economy.GetHandler(15)), nullptr);
    UseRecorders(economy, {1, 15, 12});

    cDynamicProp* bull = MakeBooth(world, 1);
    cDynamicProp* secondBull = MakeBooth(world, 15);
    cDynamicProp* noHandler = MakeBooth(world, 4);
    ASSERT_NE(cEconomyAI::GetMicroGame(bull), nullptr);
    economy.OnMicroGameUse(&player, bull, 1);
    economy.OnMicroGameUse(&player, noHandler, 4);  // ignored
    EXPECT_EQ(economy.GetRunningProp(1), bull);
    EXPECT_TRUE(economy.QueryMicroGame(1));
    EXPECT_FALSE(economy.QueryMicroGame(4));

    // One message sent: whether the second bull is running, the kind addressed, and the kind whose
    // handler should receive it.
    struct tCase {
        bool mSecondBullRuns;
        int32_t mKind;
        int32_t mReachedKind;  // 0: nobody
    };
    // Rows with the second bull idle must come first: it is started at the first true row and
    // never stopped. In {true, 1, 15} a message for kind 1 goes to the handler of 15 even though
    // the first bull is still running.
    const tCase cases[] = {
        {false, 1, 1},  {false, 15, 0}, {false, 2, 0},  {false, 4, 0}, {false, 0, 0}, {false, 16, 0},
        {false, -3, 0}, {true, 1, 15},  {true, 15, 15}, {true, 2, 0},  {true, 14, 0},
    };
    uint32_t name = 100;
    for (const tCase& c : cases) {
        if (c.mSecondBullRuns && economy.GetRunningProp(15) == nullptr) economy.OnMicroGameUse(&player, secondBull, 15);
        // The counts add up over the rows, so each row looks at the difference. For {true, 1, 15}
        // handler 1 must gain 0 and handler 15 must gain 1; for {true, 2, 0} both gain 0.
        const int32_t before[2] = {Handler(economy, 1).GetCallCount(tCall::CALL_EVENT),
                                   Handler(economy, 15).GetCallCount(tCall::CALL_EVENT)};
        // The name is new for each row, 101 for the first, so a match on the last event name
        // cannot be left over from an earlier row.
        economy.SendToMicroGame(c.mKind, ++name, 7);
        const int32_t after[2] = {Handler(economy, 1).GetCallCount(tCall::CALL_EVENT),
                                  Handler(economy, 15).GetCallCount(tCall::CALL_EVENT)};
        EXPECT_EQ(after[0] - before[0], c.mReachedKind == 1 ? 1 : 0) << c.mKind << " " << c.mSecondBullRuns;
        EXPECT_EQ(after[1] - before[1], c.mReachedKind == 15 ? 1 : 0) << c.mKind << " " << c.mSecondBullRuns;
        if (c.mReachedKind != 0) {
            EXPECT_EQ(Handler(economy, c.mReachedKind).GetLastEventName(), name);
            EXPECT_EQ(Handler(economy, c.mReachedKind).GetLastEventValue(), 7);
            // The handler gets the prop of the kind that was reached, not of the kind addressed:
            // the kind 1 message redirected to 15 arrives with secondBull.
            EXPECT_EQ(Handler(economy, c.mReachedKind).GetLastProp(), c.mReachedKind == 1 ? bull : secondBull);
        }
    }
    // Each running kind's handler is updated every frame, the idle ones are not.
    const int32_t updates = Handler(economy, 12).GetCallCount(tCall::CALL_UPDATE);
    economy.Update(1.0f / 30.0f);
    EXPECT_EQ(Handler(economy, 1).GetCallCount(tCall::CALL_UPDATE), 1);
    EXPECT_EQ(Handler(economy, 15).GetCallCount(tCall::CALL_UPDATE), 1);
    // Kind 12 has a recorder but was never started, so its count must stay where it was, while the
    // two running bulls gain one update each.
    EXPECT_EQ(Handler(economy, 12).GetCallCount(tCall::CALL_UPDATE), updates);

    // A later initialisation gives back idle handlers.
    economy.Init();
    EXPECT_EQ(economy.GetRunningProp(1), nullptr);
    EXPECT_FALSE(economy.QueryMicroGame(1));
    EXPECT_EQ(Handler(economy, 1).GetCallCount(tCall::CALL_EVENT), 0);
    for (cDynamicProp* prop : {bull, secondBull, noHandler}) Environment(world.Scene()).DestroyPropByPointer(prop);
}

TEST_F(EconomyServicesTest, AStartPlaysTheMicrogameStatesAndALeavePostsShowMissionHudEvenWithoutARunningProp) {
    gametest::cGameWorld world;
    cEconomyAI& economy = Economy(world.Scene());
    UseRecorders(economy, {12});
    cStateRecordingPlayer player;
    cDynamicProp* booth = MakeBooth(world, 12);
    economy.OnMicroGameUse(&player, booth, 12);
    EXPECT_EQ(player.mRequested[cGameActor::MAIN_ANIM_CONTROLLER], 62);
    EXPECT_EQ(player.mRequested[cGameActor::UPPER_BODY_ANIM_CONTROLLER], 216);
    EXPECT_EQ(player.mRequested[cGameActor::FACIAL_ANIM_CONTROLLER], 139);
    EXPECT_EQ(Handler(economy, 12).GetActor(), &player);
    EXPECT_EQ(economy.GetRunningProp(12), booth);
    // A start by itself posts nothing to the front end, so the records found further down come
    // from the leaves.
    EXPECT_EQ(cFEManager::GetEventCount(), 0);

    const uint32_t showMissionHud = HashName("ShowMissionHud");
    // A null prop is what makes this call a leave. The kind has to be passed along, since there is
    // no prop to read it from.
    economy.OnMicroGameUse(&player, nullptr, 12);
    EXPECT_EQ(economy.GetRunningProp(12), nullptr);
    EXPECT_EQ(Handler(economy, 12).GetActor(), nullptr);
    EXPECT_EQ(FrontEndEvents(), (std::vector<std::pair<uint32_t, int32_t>>{{showMissionHud, 0}}));
    // Left again with nothing running: the handler still ends and the HUD still comes back.
    economy.OnMicroGameUse(&player, nullptr, 12);
    // The recorder's count covers both leaves: one that ended the running booth and one with the
    // slot already empty.
    EXPECT_EQ(Handler(economy, 12).GetCallCount(tCall::CALL_END), 2);
    EXPECT_EQ(cFEManager::GetEventCount(), 2);
    // A kind without a handler neither ends nor posts.
    economy.OnMicroGameUse(&player, nullptr, 10);
    EXPECT_EQ(cFEManager::GetEventCount(), 2);
    Environment(world.Scene()).DestroyPropByPointer(booth);
}

TEST_F(EconomyServicesTest, TheHudHearsTheScreenValueThenTheNamedEventForALocalActorOnly) {
    gametest::cGameWorld world;
    cEconomyAI& economy = Economy(world.Scene());
    cStateRecordingPlayer local;
    cStateRecordingPlayer remote;
    // A new player counts as local, so only the remote one needs the flag.
    remote.mNotLocallyControlled = true;
    using tEvents = std::vector<std::pair<uint32_t, int32_t>>;
    struct tCase {
        cGameActor* mActor;
        int32_t mScreen;
        const char* mName;
        int32_t mValue;
        tEvents mEvents;
    };
    // The screen record always comes first, and the named one follows only for a non-empty name.
    // With a null name, the value 3 in the third row goes nowhere; for a remote or null actor not
    // even the screen value is posted.
    const tCase cases[] = {
        {&local, 77, "UpdateMeter", 12, {{HashName("MicroGameHUD"), 77}, {HashName("UpdateMeter"), 12}}},
        {&local, 0, "", 0, {{HashName("MicroGameHUD"), 0}}},  // hides the HUD
        {&local, 5, nullptr, 3, {{HashName("MicroGameHUD"), 5}}},
        {&remote, 77, "ShowButton", 1, {}},
        {nullptr, 77, "ShowButton", 1, {}},
    };
    for (const tCase& c : cases) {
        cFEManager::ClearEvents();
        economy.SendMicroGameHud(c.mActor, c.mScreen, c.mName, c.mValue);
        EXPECT_EQ(FrontEndEvents(), c.mEvents) << (c.mName != nullptr ? c.mName : "(none)") << " " << c.mScreen;
    }
}

TEST_F(EconomyServicesTest, AMicrogameValueIsKeptOnlyInsideItsKindsRangeWhicheverPathSetsIt) {
    gametest::cGameWorld world;
    cEconomyAI& economy = Economy(world.Scene());
    struct tCase {
        int32_t mKind, mValue;
        bool mKept;
    };
    // The rows sit on both sides of the limits: kind 8 keeps 10 and drops 11, kind 1 keeps 3 and
    // drops 4, while kind 9 takes 123456 as well as -7. Kinds 2, 4, 0, 16 and -1 store nothing.
    const tCase cases[] = {
        {1, 3, true},  {1, 4, false}, {15, 2, true},  {15, -1, false},   {3, 0, true},  {7, 3, true},
        {7, 5, false}, {8, 10, true}, {8, 11, false}, {9, 123456, true}, {9, -7, true}, {2, 1, false},
        {4, 1, false}, {0, 1, false}, {16, 1, false}, {-1, 1, false},
    };
    cHandlerServices& services = world.Scene().GetAIManager()->GetHandlerServices();
    for (bool synchronised : {true, false}) {
        for (const tCase& c : cases) {
            // A refused value leaves the old one in place, so the counts are cleared before each
            // row to make "not kept" read as 0. Without this, 8 with 11 would still show the 10 of
            // the row before.
            for (int32_t& count : mTracker.mTracker->mCountsByType) count = 0;
            if (synchronised)
                economy.SetMicroGameValue(c.mKind, c.mValue);
            else
                services.StoreMicroGameLevel(c.mKind, c.mValue);
            EXPECT_EQ(economy.GetMicroGameValue(c.mKind), c.mKept ? c.mValue : 0)
                << c.mKind << " " << c.mValue << (synchronised ? " synchronised" : " from a peer");
        }
    }
    // The gyroscope level is the rollable's game option 7.
    economy.SetMicroGameValue(cEconomyAI::KIND_GYROSCOPE, 2);
    // Read back through the rollable's services, which shows that both sides look at the same
    // stored value.
    EXPECT_EQ(GetRollableServices().GetGameOption(7), 2);
}

TEST_F(EconomyServicesTest, TheGyroscopeCageIsSavedHiddenAndShownAgainOnlyInTheExteriorLevel) {
    gametest::cGameWorld world;
    // A second economy AI over the same scene: it can be told which level it is in and still works
    // on the props the scene's environment manager holds.
    cLevelEconomy economy(&world.Scene());
    economy.Init();
    cDynamicProp* cage = world.MakeProp("Gyroscope");
    cDynamicProp* ball = world.MakeProp("Gyroscope_Ball");
    ASSERT_NE(cage, nullptr);
    ASSERT_NE(ball, nullptr);
    const auto hidden = [](const cDynamicProp* prop) {
        return (prop->mTransform->mFlag & cEconomyAI::PROP_HIDDEN_BIT) != 0;
    };
    // Writes the section for the given level and puts its four bytes together again, lowest byte
    // first. The level stays set afterwards, and the loads below rely on that.
    const auto saveWord = [&](int32_t level) {
        economy.mLevel = level;
        uint8_t bytes[4] = {};
        cAIMemoryStream writer(bytes, sizeof(bytes), false);
        uint32_t position = 0;
        EXPECT_TRUE(economy.SerialiseSections(&writer, &position, 0));
        EXPECT_EQ(position, 4u);
        // The top byte is widened to uint32_t before its shift, because an int shifted by 24 could
        // run into the sign bit. For -1 the four bytes are all ff and the cast back gives -1.
        return static_cast<int32_t>(bytes[0] | bytes[1] << 8 | bytes[2] << 16 | uint32_t(bytes[3]) << 24);
    };
    const auto load = [&](int32_t word) {
        // The reverse of saveWord, lowest byte first again. It does not touch the level, so the
        // section is read in whichever level was set last.
        uint8_t bytes[4] = {uint8_t(word), uint8_t(word >> 8), uint8_t(word >> 16), uint8_t(uint32_t(word) >> 24)};
        cAIMemoryStream reader(bytes, sizeof(bytes), true);
        uint32_t position = 0;
        EXPECT_TRUE(economy.SerialiseSections(&reader, &position, 0));
    };
    // The save word: the cage's instance id in level 29, -1 elsewhere; a cut stream is refused.
    EXPECT_EQ(saveWord(1), -1);
    // Asked for after the level 1 word, so that the economy is still in the gyroscope's level when
    // the loads run.
    const int32_t word = saveWord(cEconomyAI::GYROSCOPE_LEVEL);
    EXPECT_EQ(word, cage->GetInstanceId());
    uint8_t cut[2] = {};
    cAIMemoryStream shortReader(cut, sizeof(cut), true);
    uint32_t at = 0;
    // Two bytes cannot hold the four-byte word, so the read has to return false instead of working
    // with half a value.
    EXPECT_FALSE(economy.SerialiseSections(&shortReader, &at, 0));
    // Loaded: -1 and an id no prop has change nothing; the cage's id hides it.
    for (int32_t loaded : {-1, 0x7ffff0, word}) {
        // The cage is shown before each load, so a hidden cage afterwards is the work of that load
        // alone.
        cage->mTransform->mFlag &= ~cEconomyAI::PROP_HIDDEN_BIT;
        load(loaded);
        EXPECT_EQ(hidden(cage), loaded == word) << loaded;
    }

    // The network game's set-up hides the cage in level 29 only.
    for (int32_t level : {1, cEconomyAI::GYROSCOPE_LEVEL}) {
        economy.mLevel = level;
        cage->mTransform->mFlag &= ~cEconomyAI::PROP_HIDDEN_BIT;
        economy.OnPlayerJoined(1);
        EXPECT_EQ(hidden(cage), level == cEconomyAI::GYROSCOPE_LEVEL) << level;
    }
    // The ball hidden or withdrawn shows the cage again; a ball in play leaves it.
    struct tBallCase {
        int32_t mLevel;
        // Two separate flag words: the hidden bit belongs to mFlag and the disabled bit to mFlag2,
        // so each case names them apart.
        uint32_t mBallFlag, mBallFlag2;
        bool mCageHidden;
    };
    // Either bit on the ball is enough to bring the cage back. The last row repeats the first in
    // level 1, where the cage must stay hidden, so the level is part of the condition.
    const tBallCase balls[] = {
        {29, cEconomyAI::PROP_HIDDEN_BIT, 0, false},
        {29, 0, cEconomyAI::PROP_DISABLED_BIT, false},
        {29, 0, 0, true},
        {1, cEconomyAI::PROP_HIDDEN_BIT, 0, true},
    };
    // Each row adds its bits to these original words and not to the previous row's result;
    // otherwise the hidden bit of the first row would still be set in the third, where the ball is
    // in play.
    const uint32_t ballFlags[2] = {ball->mTransform->mFlag, ball->mTransform->mFlag2};
    for (const tBallCase& c : balls) {
        economy.mLevel = c.mLevel;
        // Hidden first, so that a visible cage after the call can only have been shown by it.
        cage->mTransform->mFlag |= cEconomyAI::PROP_HIDDEN_BIT;
        ball->mTransform->mFlag = ballFlags[0] | c.mBallFlag;
        ball->mTransform->mFlag2 = ballFlags[1] | c.mBallFlag2;
        economy.OnNotify214(0);
        EXPECT_EQ(hidden(cage), c.mCageHidden) << c.mLevel << " " << c.mBallFlag << " " << c.mBallFlag2;
    }
    ball->mTransform->mFlag = ballFlags[0];
    ball->mTransform->mFlag2 = ballFlags[1];
    // A static prop destroyed: the player's gyroscope level decides (3 hides the cage, shows the ball).
    economy.mLevel = cEconomyAI::GYROSCOPE_LEVEL;
    for (int32_t level : {2, 3}) {
        // Written straight into the tracker, so neither the setter nor its broadcast takes part.
        mTracker.mTracker->mCountsByType[cEconomyAI::KIND_GYROSCOPE] = level;
        cage->mTransform->mFlag &= ~cEconomyAI::PROP_HIDDEN_BIT;
        // Each round starts with the cage shown and the ball hidden. Level 3 has to flip both,
        // while level 2 must leave them just so, which is why the two expectations are opposites.
        ball->mTransform->mFlag |= cEconomyAI::PROP_HIDDEN_BIT;
        economy.OnNotify47(nullptr);
        EXPECT_EQ(hidden(cage), level == 3) << level;
        EXPECT_EQ(hidden(ball), level != 3) << level;
    }
    Environment(world.Scene()).DestroyPropByPointer(cage);
    Environment(world.Scene()).DestroyPropByPointer(ball);
}

TEST_F(EconomyServicesTest, APropGoingAwayClearsEverySlotRunningItAndClosesTheGolfScreenFirst) {
    gametest::cGameWorld world;
    cEconomyAI& economy = Economy(world.Scene());
    UseRecorders(economy, {1, 3});
    cStateRecordingPlayer player;
    cDynamicProp* golf = MakeBooth(world, 3);
    cDynamicProp* bull = MakeBooth(world, 1);
    economy.OnMicroGameUse(&player, golf, 3);
    economy.OnMicroGameUse(&player, bull, 1);
    // Fills the slot directly without starting a game, which gives one prop in two slots and shows
    // that the clearing does not stop at the first match.
    economy.SetRunningProp(15, bull);  // the same prop running in a second slot
    economy.OnNotify47(bull);
    EXPECT_EQ(economy.GetRunningProp(1), nullptr);
    EXPECT_EQ(economy.GetRunningProp(15), nullptr);
    EXPECT_EQ(economy.GetRunningProp(3), golf);
    // The bull's removal touched neither golf's slot nor its handler. This zero also makes the 1
    // below attributable to golf's own removal.
    EXPECT_EQ(Handler(economy, 3).GetCallCount(tCall::CALL_CLOSE), 0);
    economy.OnNotify47(golf);
    EXPECT_EQ(economy.GetRunningProp(3), nullptr);
    EXPECT_EQ(Handler(economy, 3).GetCallCount(tCall::CALL_CLOSE), 1);
    Environment(world.Scene()).DestroyPropByPointer(golf);
    Environment(world.Scene()).DestroyPropByPointer(bull);
}

TEST_F(EconomyServicesTest, AnExclusiveCinematicEndsEveryRunningMicrogameWithoutAnAward) {
    gametest::cGameWorld world;
    cScene& scene = world.Scene();
    cEconomyAI& economy = Economy(scene);
    UseRecorders(economy, {8, 12});
    // booths, players and kinds run in parallel: index 0 is kind 12 with player 0, index 1 is kind
    // 8 with player 1. Keep the three in the same order.
    cDynamicProp* booths[2] = {MakeBooth(world, 12), MakeBooth(world, 8)};
    cGameActor* players[2] = {scene.GetPlayer(0), scene.GetPlayer(1)};
    const int32_t kinds[2] = {12, 8};
    for (int32_t i = 0; i < 2; ++i) {
        ASSERT_NE(players[i], nullptr);
        cMicroGame* booth = cEconomyAI::GetMicroGame(booths[i]);
        ASSERT_NE(booth, nullptr);
        // The booth's own start tells every manager, the economy AI among them.
        booth->OnStartEnd(players[i], true);
        ASSERT_EQ(economy.GetRunningProp(kinds[i]), booths[i]) << kinds[i];
    }
    // Read after both games have started, so the later comparison covers the ending alone and not
    // what a start may have cost.
    const int32_t money = mTracker.mTracker->mMoney;
    const int32_t points = mTracker.mTracker->mPrestigePoints;
    cCinematic shared;
    shared.mExclusive = false;
    economy.OnCinematicStart(&shared);
    // A cinematic that is not exclusive must leave both games running; otherwise the exclusive one
    // below would have nothing to end.
    for (int32_t kind : kinds) EXPECT_NE(economy.GetRunningProp(kind), nullptr) << kind;

    cCinematic exclusive;
    exclusive.mExclusive = true;
    // Sent through the AI manager, unlike the shared one above, so this also covers the way from
    // there to the economy AI.
    scene.GetAIManager()->OnCinematicStart(&exclusive);
    for (int32_t i = 0; i < 2; ++i) {
        cRecordingMicroGameHandler& handler = Handler(economy, kinds[i]);
        EXPECT_EQ(handler.GetCallCount(tCall::CALL_FINISH), 1) << kinds[i];
        EXPECT_EQ(handler.GetCallCount(tCall::CALL_END), 1) << kinds[i];
        // The recorders number their calls, which lets the test check order as well as count: the
        // finish comes before the end.
        EXPECT_LT(handler.GetLastCallNumber(tCall::CALL_FINISH), handler.GetLastCallNumber(tCall::CALL_END));
        EXPECT_EQ(economy.GetRunningProp(kinds[i]), nullptr) << kinds[i];
        const cMicroGame* booth = cEconomyAI::GetMicroGame(booths[i]);
        EXPECT_EQ(booth->GetUser(), cMicroGame::FREE) << kinds[i];
        EXPECT_EQ(booth->GetPendingEnd(), nullptr) << "ended once, not left pending, " << kinds[i];
    }
    EXPECT_EQ(mTracker.mTracker->mMoney, money);
    EXPECT_EQ(mTracker.mTracker->mPrestigePoints, points);
    for (cDynamicProp* prop : booths) Environment(scene).DestroyPropByPointer(prop);
}

TEST_F(EconomyServicesTest, ABoothThatStartsPutsOutTheLitExplosivesButNotOneGoingOff) {
    gametest::cGameWorld world;
    cScene& scene = world.Scene();
    UseRecorders(Economy(scene), {12});
    cDynamicProp* booth = MakeBooth(world, 12);
    cExplosive* explosives[3] = {};
    // A reference to the array element, so that the assignment inside the loop fills explosives
    // itself.
    for (cExplosive*& explosive : explosives) {
        cDynamicProp* prop = world.MakeProp("Grenade", mItems.mGrenade.get());
        ASSERT_NE(prop, nullptr);
        explosive = prop->GetExtension() != nullptr ? prop->GetExtension()->AsExplosive() : nullptr;
        ASSERT_NE(explosive, nullptr);
        explosive->Ignite(5.0f);
    }
    // Sets the third one off before the booth starts. It must come through as detonating, while
    // the two that are merely lit go back to idle.
    explosives[2]->Detonate();
    cGameActor* player = scene.GetPlayer(0);
    ASSERT_NE(player, nullptr);
    cFEManager::SetCurrentScreenId(cFEManager::IN_GAME_OVERLAY_SCREEN);
    cEconomyAI::GetMicroGame(booth)->TryActivate(*player);
    // The current screen is static state that outlives the world, so the overlay is in place just
    // for the activation.
    cFEManager::SetCurrentScreenId(cFEManager::NO_SCREEN);
    for (int32_t i = 0; i < 2; ++i) {
        EXPECT_EQ(explosives[i]->GetFuseState(), cExplosive::FUSE_IDLE) << i;
        // The lit bit on the prop is kept apart from the fuse state, so both have to be cleared.
        EXPECT_EQ(explosives[i]->GetOwner()->mTransform->mFlag2 & cExplosive::FLAG2_LIT, 0u) << i;
    }
    EXPECT_EQ(explosives[2]->GetFuseState(), cExplosive::FUSE_DETONATING);
    Environment(scene).DestroyAllObjects();
}

// Both machines of a session, each with the booths the host spawned.
class EconomyLoopbackTest : public EconomyServicesTest {
protected:
    void SetUp() override {
        // The base set-up comes first because it provides the object factory before the session
        // builds its two scenes.
        EconomyServicesTest::SetUp();
        mSession = std::make_unique<cTwoSceneSession>();
        // Each machine drives its own player; the other's copy is remote, as joining the session sets it.
        for (int32_t machine : {cTwoSceneSession::HOST, cTwoSceneSession::CLIENT}) {
            Environment(mSession->Scene(machine)).SetLocalPlayerIndex(cTwoSceneSession::UserOf(machine));
            mSession->As(machine, [&] { mSession->Scene(machine).RefreshPlayerOwnership(); });
        }
        mClient.SetReady(true);
        // From here a pointer to the member mClient is held outside the fixture; TearDown
        // withdraws it before anything else.
        SetActiveSessionClient(&mClient);
    }
    void TearDown() override {
        SetActiveSessionClient(nullptr);
        for (int32_t machine : {cTwoSceneSession::HOST, cTwoSceneSession::CLIENT})
            mSession->As(machine, [&] { Environment(mSession->Scene(machine)).DestroyAllObjects(); });
        // The session goes after its props and before the base tear-down, which may destroy the
        // factory its scenes were built with.
        mSession.reset();
        // The tests below leave the overlay as the current screen, so it is reset here for them.
        cFEManager::SetCurrentScreenId(cFEManager::NO_SCREEN);
        EconomyServicesTest::TearDown();
    }
    // Both machines know a prop by the same instance id but have an object each, so the pointer
    // returned belongs to the given machine and must not be used on the other.
    cDynamicProp* Prop(int32_t machine, int32_t id) {
        return Environment(mSession->Scene(machine)).GetDynamicPropByInstanceId(id);
    }
    int32_t SpawnOnBoth(const char* item) {
        int32_t id = -1;
        mSession->As(cTwoSceneSession::HOST, [&] {
            tPropSpawnRequest request;
            request.Set(item, COORD3(0.0f, 0.0f, 6.0f), tPropSpawnRequest::FLAG_NOT_LOCAL_COPY, 0);
            id = Environment(mSession->Scene(cTwoSceneSession::HOST)).RequestSpawnProp(request, __FILE__, __LINE__);
        });
        mSession->Pump();
        // The id counts only if the prop is found on both sides after the pump. Otherwise -1 comes
        // back, and the callers assert against that before using it.
        return Prop(cTwoSceneSession::HOST, id) != nullptr && Prop(cTwoSceneSession::CLIENT, id) != nullptr ? id : -1;
    }

    std::unique_ptr<cTwoSceneSession> mSession;
    // Indexed by machine. With one shared recorder the calls of both scenes would add up, and the
    // checks for exactly one start or end per machine would see two.
    cRecordingMicroGameHandler mMachineRecorders[2];
    cP2PClient mClient;
};

TEST_F(EconomyLoopbackTest, ABoothUsedByTheClientsPlayerStartsAndEndsOnBothMachinesAndIsPaidForOnce) {
    constexpr int32_t HOST = cTwoSceneSession::HOST;
    constexpr int32_t CLIENT = cTwoSceneSession::CLIENT;
    const int32_t id = SpawnOnBoth("Booth12");
    ASSERT_NE(id, -1);
    const int32_t buyer = cTwoSceneSession::UserOf(CLIENT);
    // Each machine's kind 12 a recorder of its own: the test watches the dispatch only.
    for (int32_t machine : {HOST, CLIENT}) {
        Economy(mSession->Scene(machine)).OverrideHandler(12, &mMachineRecorders[machine]);
        Economy(mSession->Scene(machine)).Init();
    }
    // Both scenes run in one process and share this one tracker. A price taken on each machine
    // would therefore show as 200, not as the expected 100.
    const int32_t money = mTracker.mTracker->mMoney;
    cFEManager::SetCurrentScreenId(cFEManager::IN_GAME_OVERLAY_SCREEN);

    // The client's player uses the booth: the host grants it and both machines start the game.
    mSession->As(CLIENT, [&] {
        cMicroGame* booth = cEconomyAI::GetMicroGame(Prop(CLIENT, id));
        ASSERT_NE(booth, nullptr);
        booth->TryActivate(*mSession->Scene(CLIENT).GetPlayer(buyer));
    });
    // Nothing crosses between the machines until the session is pumped, so the state of both is
    // looked at only afterwards.
    mSession->Pump();
    for (int32_t machine : {HOST, CLIENT}) {
        cEconomyAI& economy = Economy(mSession->Scene(machine));
        EXPECT_EQ(economy.GetRunningProp(12), Prop(machine, id)) << machine;
        EXPECT_EQ(Handler(economy, 12).GetActor(), mSession->Scene(machine).GetPlayer(buyer)) << machine;
        EXPECT_EQ(Handler(economy, 12).GetCallCount(tCall::CALL_START), 1) << machine;
        EXPECT_EQ(cEconomyAI::GetMicroGame(Prop(machine, id))->GetUser(), buyer) << machine;
    }
    // The price is taken once, by the buyer's machine: the host's copy of the player is remote.
    EXPECT_EQ(money - mTracker.mTracker->mMoney, 100);

    // The game is over on the buyer's machine: its handler hands the player to the booth, whose end
    // routine ends the use, and both machines leave.
    cFEManager::ClearEvents();
    mSession->As(CLIENT, [&] {
        Economy(mSession->Scene(CLIENT)).FinishMicroGame(12);
        cMicroGame* booth = cEconomyAI::GetMicroGame(Prop(CLIENT, id));
        ASSERT_EQ(booth->GetPendingEnd(), mSession->Scene(CLIENT).GetPlayer(buyer));
        // FinishMicroGame only leaves the player as the booth's pending end. The test makes the
        // closing call itself, with that player, and that is what ends the use.
        booth->EndMicroGame(booth->GetPendingEnd());
    });
    mSession->Pump();
    for (int32_t machine : {HOST, CLIENT}) {
        cEconomyAI& economy = Economy(mSession->Scene(machine));
        EXPECT_EQ(economy.GetRunningProp(12), nullptr) << machine;
        EXPECT_EQ(Handler(economy, 12).GetCallCount(tCall::CALL_END), 1) << machine;
        EXPECT_TRUE(cEconomyAI::GetMicroGame(Prop(machine, id))->IsFree()) << machine;
    }
    // "ShowMissionHud" on each machine; the host's finish handed no actor over (its player is remote).
    EXPECT_EQ(cFEManager::GetEventCount(), 2);
    EXPECT_EQ(cFEManager::GetEvent(0).mHash, HashName("ShowMissionHud"));
    EXPECT_EQ(money - mTracker.mTracker->mMoney, 100);
}

TEST_F(EconomyLoopbackTest, TheSynchronisedSetterTellsThePeerAndAPeersValueGoesThroughTheSameRangeCheck) {
    constexpr int32_t HOST = cTwoSceneSession::HOST;
    constexpr int32_t CLIENT = cTwoSceneSession::CLIENT;
    int32_t* counts = mTracker.mTracker->mCountsByType;
    // Set-up may already have sent messages, so the checks use this figure as a base: plus 1 after
    // the first setter, plus 2 after the second.
    const int32_t sent = mSession->SentBy(HOST);
    mSession->As(HOST, [&] { Economy(mSession->Scene(HOST)).SetMicroGameValue(8, 11); });
    EXPECT_EQ(mSession->SentBy(HOST), sent + 1) << "sent even when the value is not kept";
    mSession->Pump();
    EXPECT_EQ(counts[8], 0);
    mSession->As(HOST, [&] { Economy(mSession->Scene(HOST)).SetMicroGameValue(8, 6); });
    EXPECT_EQ(mSession->SentBy(HOST), sent + 2);
    // The tracker is shared by both scenes, so the host's own store would hide a lost event. With
    // the entry cleared, the 6 after the pump can only have come through the client.
    counts[8] = 0;  // what the host stored; the client's copy comes through the event
    mSession->Pump();
    EXPECT_EQ(counts[8], 6);
    // The peer's own event outside the kind's table or range is kept by neither.
    for (const auto& [kind, value] : std::vector<std::pair<int32_t, int32_t>>{{8, 11}, {3, 4}, {40, 1}, {-2, 1}}) {
        // The event is built and sent by hand, without the setter, so the receiving side has to do
        // the checking: 11 and 4 are out of range for their kinds, while 40 and -2 lie outside the
        // table.
        cMicroGameSetLevelBroadcastEvent level;
        level.mMGT = kind;
        level.mLevel = value;
        mSession->Send(CLIENT, level);
        mSession->Pump();
    }
    // Still the valid 6 from before: a refused value leaves the stored one alone and does not
    // reset it.
    EXPECT_EQ(counts[8], 6);
    EXPECT_EQ(counts[3], 0);
}

// The client's player spins the giant wheel: only the client draws the spin, both machines turn the
// same wheel frame by frame from the shared values and stop on the same segment.
TEST_F(EconomyLoopbackTest, AWheelSpunOnOneMachineStopsOnTheSameSegmentOnBoth) {
    constexpr int32_t HOST = cTwoSceneSession::HOST;
    constexpr int32_t CLIENT = cTwoSceneSession::CLIENT;
    const int32_t id = SpawnOnBoth("Booth9");
    ASSERT_NE(id, -1);
    const int32_t buyer = cTwoSceneSession::UserOf(CLIENT);
    // No recorders here: the real wheel handlers run on both machines, as their state and angles
    // are what is compared.
    for (int32_t machine : {HOST, CLIENT}) Economy(mSession->Scene(machine)).Init();
    cFEManager::SetCurrentScreenId(cFEManager::IN_GAME_OVERLAY_SCREEN);
    mSession->As(CLIENT, [&] {
        cMicroGame* booth = cEconomyAI::GetMicroGame(Prop(CLIENT, id));
        ASSERT_NE(booth, nullptr);
        booth->TryActivate(*mSession->Scene(CLIENT).GetPlayer(buyer));
    });
    mSession->Pump();
    mSession->Pump();
    const cGiantWheelHandler* wheels[2] = {};
    for (int32_t machine : {HOST, CLIENT}) {
        wheels[machine] = static_cast<const cGiantWheelHandler*>(Economy(mSession->Scene(machine)).GetHandler(9));
        ASSERT_EQ(wheels[machine]->GetState(), cGiantWheelHandler::STATE_SPINNING_UP) << machine;
    }
    // Compared exactly, with no tolerance. Both wheels are stepped from these numbers alone, so
    // the smallest difference could grow into another segment.
    EXPECT_EQ(wheels[HOST]->GetMaxAngularSpeed(), wheels[CLIENT]->GetMaxAngularSpeed());
    EXPECT_EQ(wheels[HOST]->GetVariance(), wheels[CLIENT]->GetVariance());
    int32_t frames = 0;
    // Runs until both wheels are back in state 0. The limit of 5000 frames, about 167 seconds of
    // game time at 1/30 each, keeps a wheel that never stops from hanging the test.
    for (; frames < 5000 && (wheels[HOST]->GetState() != 0 || wheels[CLIENT]->GetState() != 0); ++frames) {
        for (int32_t machine : {HOST, CLIENT})
            mSession->As(machine, [&] { Economy(mSession->Scene(machine)).Update(1.0f / 30.0f); });
        // The loop never pumps the session, so equal angles in each frame come from equal starting
        // values and equal steps, not from corrections sent across.
        EXPECT_EQ(wheels[HOST]->GetAngle(), wheels[CLIENT]->GetAngle()) << frames;
    }
    // Tells a real stop from a loop that ran into its limit.
    EXPECT_LT(frames, 5000);
    EXPECT_EQ(wheels[HOST]->GetSegmentResult(), wheels[CLIENT]->GetSegmentResult());
}

// A won gate-hack attempt's GateHackSync, sent by the client, moves the electric gate on both machines
// and starts the next attempt on each of them.
TEST_F(EconomyLoopbackTest, AGateHackSyncFromOneMachineMovesTheGateOnBoth) {
    constexpr int32_t HOST = cTwoSceneSession::HOST;
    constexpr int32_t CLIENT = cTwoSceneSession::CLIENT;
    const int32_t booth = SpawnOnBoth("Booth5");
    const int32_t gate = SpawnOnBoth("SafehouseGate");
    ASSERT_NE(booth, -1);
    ASSERT_NE(gate, -1);
    const int32_t buyer = cTwoSceneSession::UserOf(CLIENT);
    for (int32_t machine : {HOST, CLIENT}) Economy(mSession->Scene(machine)).Init();
    cFEManager::SetCurrentScreenId(cFEManager::IN_GAME_OVERLAY_SCREEN);
    mSession->As(CLIENT, [&] {
        cEconomyAI::GetMicroGame(Prop(CLIENT, booth))->TryActivate(*mSession->Scene(CLIENT).GetPlayer(buyer));
    });
    mSession->Pump();
    mSession->Pump();
    // The hack has to be running on both machines before the sync is sent; the checks below would
    // mean little on a machine where it had not started.
    for (int32_t machine : {HOST, CLIENT}) ASSERT_TRUE(Economy(mSession->Scene(machine)).QueryMicroGame(5)) << machine;
    mSession->As(CLIENT, [&] {
        cGateHackSyncBroadcastEvent sync;
        sync.mNewCount = 3;
        // Broadcast directly in place of playing an attempt. The sender's own gate is checked as
        // well as the host's, so the event must take effect on both sides.
        mSession->Scene(CLIENT).GetAIManager()->GetBroadcastManager()->Broadcast(sync, __FILE__, __LINE__);
    });
    mSession->Pump();
    for (int32_t machine : {HOST, CLIENT}) {
        cDynamicPropExtension* extension = Prop(machine, gate)->GetExtension();
        ASSERT_NE(extension, nullptr);
        ASSERT_NE(extension->AsSafehouseGate(), nullptr) << machine;
        // The stage follows the count carried by the event: mNewCount is 3, so each machine's gate
        // stands at 3, and the host's section count below gives the same number.
        EXPECT_EQ(extension->AsSafehouseGate()->GetGateStage(), 3) << machine;
        const auto* hack = static_cast<const cGateHackHandler*>(Economy(mSession->Scene(machine)).GetHandler(5));
        // A timer at the full attempt length shows that a new attempt has begun on this machine.
        EXPECT_FLOAT_EQ(hack->GetTimer(), cGateHackHandler::ATTEMPT_SECONDS) << machine;
    }
    EXPECT_EQ(Economy(mSession->Scene(HOST)).GetGateSectionCount(), 3);
}

}  // namespace
