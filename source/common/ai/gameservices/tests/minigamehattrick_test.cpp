// The hat trick in a started game scene over a fixture arena: a cage, two buttons, zombies the tests
// make with the indices they choose, and props named by their ids (ids of user 0 below 8192, of user 1
// from 8192). Its events go round through the game's broadcast handlers, as on one machine.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "source/common/ai/aimanager.h"
#include "source/common/ai/environmentmanager/gameobjectfactory.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/ai/minigamemanager/minigamehattrick.h"
#include "source/common/ai/minigamemanager/minigamemanager.h"
#include "source/common/ai/tests/zombiepools.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/assets/levelobjectmanagers.h"
#include "source/common/camera/cameradirector.h"
#include "source/common/core/config.h"
#include "source/common/core/controller.h"
#include "source/common/core/tests/gametestworld.h"
#include "source/common/core/tests/twoscenesession.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/gameservices/dispenserservices.h"
#include "source/common/ai/gameservices/tests/handlertestprops.h"
#include "source/common/ai/gameservices/tests/minigametestsupport.h"
#include "source/common/ai/environmentmanager/tests/testitems.h"
#include "source/common/ai/broadcasthandlers.h"
#include "source/common/assets/assetfactoryobjects/item/simpleitems.h"
#include "source/common/assets/gameactors/actorstatusinfo/humanstatusinfo.h"
#include "source/common/storage/gamedata.h"
#include "source/common/storage/playerdatatracker.h"

namespace {

using cHatTrick = cMiniGameHatTrick;

// Props are their ids offset into pointers the minigame only hands back.
constexpr intptr_t PROP_BASE = 0x10000;
cProp* Prop(int32_t id) { return reinterpret_cast<cProp*>(PROP_BASE + id); }
constexpr int32_t REMOVER_IDS = 5000;  // ids from here are hat removers
constexpr int32_t OTHER_USER = 8192;   // user 1's ids

class cFixtureHatTrick : public cHatTrickWorld {
public:
    void CreateZombies(cScene*, const char* warehouse, int32_t count) override {
        mWarehouse = warehouse;
        mPopulation = count;
    }
    void MarkPlayer(cScene*, int32_t player) override { ++mMarked[player & 3]; }
    bool FindCage(cScene*, COORD3* position) override {
        *position = {0.0f, 1.0f, 0.0f};
        return true;
    }
    void PlaceCage(cScene*, const COORD3& position) override { mCage = position; }
    bool FindButton(cScene*, int32_t button, COORD3* position) override {
        *position = {button == 1 ? -10.0f : 10.0f, 0.0f, 0.0f};
        return true;
    }
    int32_t PrepareDispensers(cScene*) override { return 4; }
    int32_t PropId(const cProp* prop) override { return static_cast<int32_t>(reinterpret_cast<intptr_t>(prop) - PROP_BASE); }
    bool IsHatRemover(cScene*, int32_t id) override { return id % OTHER_USER >= REMOVER_IDS; }
    int32_t PropOwner(int32_t id) override { return id / OTHER_USER; }
    void KnockOff(cScene*, int32_t id, float strength) override {
        mKnocked.push_back(id);
        mStrength = strength;
    }
    bool GetHead(cScene*, int32_t zombie, COORD3* position) override {
        *position = {static_cast<float>(zombie), 1.2192148f, 0.0f};
        return true;
    }
    // The activation travels as the game sends it, for the session tests to count on each machine.
    void ActivateZombie(cScene* scene, int32_t zombie, int32_t) override {
        mActivated.push_back(zombie);
        cDelayedActivationActivateBroadcastEvent activate;
        activate.mNumElements = 100;
        BroadcastMiniGameEvent(scene, activate, BROADCAST_NORMAL, __FILE__, __LINE__);
    }
    void ClearZombieMarker(cScene*, int32_t zombie) override { mUnmarked.push_back(zombie); }
    bool IsHeadacheZombie(const cZombieInfo*) override { return true; }
    void ClearRemovers(cScene*, bool hide) override { ++(hide ? mRemoversHidden : mRemoversCleared); }
    void ClearButtonAction(cScene*) override { ++mButtonActionsCleared; }
    eDispense Dispense(cScene*, cGameActor*, const COORD3& position, bool alreadyDispensed) override {
        mDispensedAt = position;
        if (mFull) return DISPENSE_FULL;
        if (alreadyDispensed) return DISPENSE_REFUSED;
        ++mDispensed;
        return DISPENSE_GIVEN;
    }
    int32_t PlayerOf(const cGameActor* actor) override { return actor != nullptr ? 0 : -1; }
    void ReleasePlayersProps(cScene*, int32_t player) override { mReleased.push_back(player); }
    void HideHeldProp(cScene*, cGameActor*, bool hidden) override { mHidden.push_back(hidden); }

    const char* mWarehouse = "";
    int32_t mPopulation = 0;
    int32_t mMarked[4] = {};
    COORD3 mCage;
    std::vector<int32_t> mKnocked;
    float mStrength = 0.0f;
    std::vector<int32_t> mActivated;
    std::vector<int32_t> mUnmarked;
    int32_t mRemoversHidden = 0;
    int32_t mRemoversCleared = 0;
    int32_t mButtonActionsCleared = 0;
    bool mFull = false;
    int32_t mDispensed = 0;
    COORD3 mDispensedAt;
    std::vector<int32_t> mReleased;
    std::vector<bool> mHidden;
};

class HatTrickArena : public ::testing::Test {
protected:
    HatTrickArena() {
        mOwnGameData = cGameData::Instance() == nullptr;
        cGameData::Create();
        mGameWorld = GetHatTrickWorld();
        SetHatTrickWorld(&mArena);
        mMiniGames = mWorld.Scene().GetAIManager()->GetMiniGameManager();
        mMiniGames->StartMiniGame(cHatTrick::TYPE);
        mHatTrick = dynamic_cast<cHatTrick*>(mMiniGames->GetMiniGameByType(cHatTrick::TYPE));
        mHatTrick->StartPlay();
        gConfig.pause_minigame_timer = 1;
    }
    ~HatTrickArena() override {
        SetHatTrickWorld(mGameWorld);
        if (mOwnGameData) cGameData::Destroy();
        cController::SetState(mControllerState);
    }
    cZombieInfo* Zombie(int32_t index) {
        mZombies.push_back(std::make_unique<cZombieInfo>());
        mZombies.back()->mZombieIndex = index;
        return mZombies.back().get();
    }
    // The local player's props 1..n stuck on zombies 100.., in order.
    void Tag(int32_t n) {
        for (int32_t i = 0; i < n; ++i) mHatTrick->OnPropStuckToZombie(nullptr, Prop(1 + i), Zombie(100 + i));
    }
    cGameActor* Local() { return mWorld.Scene().GetPlayer(mWorld.Scene().GetLocalUserPlayer()); }
    void Frames(int32_t count, float step) {
        for (int32_t n = 0; n < count; ++n) mHatTrick->UpdateFrame(step);
    }

    uint32_t mControllerState = cController::GetState();
    bool mOwnGameData = false;
    cFixtureHatTrick mArena;
    gametest::cGameWorld mWorld;
    cMiniGameManager* mMiniGames = nullptr;
    cHatTrick* mHatTrick = nullptr;
    cHatTrickWorld* mGameWorld = nullptr;
    std::vector<std::unique_ptr<cZombieInfo>> mZombies;
};

TEST(HatTrickRules, PointsGrowFasterThanTheTagsAndTheBaseIntervalIsCapped) {
    struct {
        int32_t tags, points;
        float interval;
    } const cases[] = {
        {0, 0, 0.3f},     {1, 200, 0.3f},      {2, 600, 0.3f},       {4, 2000, 0.3f},     {5, 3000, 0.3f},
        {9, 9000, 1.5f / 9}, {10, 10800, 0.15f}, {11, 12600, 1.5f / 11}, {60, 100800, 0.025f},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(cHatTrick::PointsFor(c.tags), c.points) << c.tags;
        EXPECT_FLOAT_EQ(cHatTrick::BaseIntervalFor(c.tags), c.interval) << c.tags;
    }
}

TEST_F(HatTrickArena, SetupAsksForTheWarehouseAndTheCageRisesToTwelveAtTwoPerSecond) {
    ASSERT_NE(mHatTrick, nullptr);
    EXPECT_STREQ(mArena.mWarehouse, "Headache_warehouse");
    EXPECT_EQ(mArena.mPopulation, 100);
    EXPECT_EQ(mArena.mMarked[0] + mArena.mMarked[1] + mArena.mMarked[2] + mArena.mMarked[3], 4);
    EXPECT_EQ(cGameData::Instance()->GetTracker()->GetMinigameValue(), 4);
    EXPECT_TRUE(mHatTrick->UsesHudCounter());
    EXPECT_FLOAT_EQ(mHatTrick->GetScaleFactor(), 0.2f);
    EXPECT_FLOAT_EQ(mHatTrick->mExtraTime, 6.0f);
    EXPECT_STREQ(mHatTrick->GetDispenserPropName(3), "HatRemoverBlue");
    Frames(10, 0.25f);
    EXPECT_FLOAT_EQ(mArena.mCage.y, 1.0f + 5.0f);
    Frames(20, 0.25f);
    EXPECT_FLOAT_EQ(mArena.mCage.y, 1.0f + 12.0f);
    EXPECT_EQ(mHatTrick->mCageLifting, 0);
    // The game-show player's two points are the buttons; the nearer one for a position.
    COORD3 first, second;
    ASSERT_TRUE(mHatTrick->GetPoint(0, &first) && mHatTrick->GetPoint(1, &second));
    EXPECT_FLOAT_EQ(first.x, -10.0f);
    EXPECT_EQ(mHatTrick->NearerButton({-3.0f, 0.0f, 5.0f}), 1);
    EXPECT_EQ(mHatTrick->NearerButton({3.0f, 0.0f, -5.0f}), 2);
}

TEST_F(HatTrickArena, TagsKeepTheLocalPlayersPropsPackedAndTheSixtyFirstIsIgnored) {
    // Another player's prop tags nothing; a hat remover takes a remover entry.
    mHatTrick->OnPropStuckToZombie(nullptr, Prop(OTHER_USER + 1), Zombie(7));
    mHatTrick->OnPropStuckToZombie(nullptr, Prop(REMOVER_IDS), Zombie(8));
    EXPECT_EQ(mHatTrick->CountTags(), 0);
    EXPECT_EQ(mHatTrick->mRemovers[0].mZombie, 8);
    Tag(61);
    EXPECT_EQ(mHatTrick->CountTags(), 60);
    EXPECT_EQ(mHatTrick->GetTagZombie(59), 159);
    for (int32_t i : {-1, 60, 1000}) {
        EXPECT_EQ(mHatTrick->GetTagZombie(i), -1) << i;
        EXPECT_EQ(mHatTrick->GetTagProp(i), -1) << i;
    }
    EXPECT_EQ(mHatTrick->GetTargetValue(0), 100) << "the game-show player reads the tags";
    // Removing a zombie's and a prop's tags keeps the order and packs the list.
    mHatTrick->RemoveTagsOfZombie(101);
    mHatTrick->RemoveTagsOfProp(4);  // zombie 103
    EXPECT_EQ(mHatTrick->CountTags(), 58);
    const int32_t expected[] = {100, 102, 104, 105};
    for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(mHatTrick->GetTagZombie(i), expected[i]) << i;
    EXPECT_EQ(mHatTrick->GetTagZombie(58), -1);
    // A killed zombie loses its tags and its marker; without a killer it keeps its tags.
    mHatTrick->OnZombieKilled(nullptr, nullptr, nullptr, Zombie(104), 0);
    EXPECT_EQ(mHatTrick->CountTags(), 58);
    mHatTrick->OnZombieKilled(Local(), nullptr, nullptr, Zombie(104), 0);
    EXPECT_EQ(mHatTrick->CountTags(), 57);
    EXPECT_EQ(mArena.mUnmarked, (std::vector<int32_t>{104, 104}));
    // A sticking hat remover knocks the tagged prop off.
    mHatTrick->OnPropHitZombie(nullptr, Zombie(100), Prop(REMOVER_IDS + 1), 0, 1.0f, 0);
    EXPECT_EQ(mArena.mKnocked, std::vector<int32_t>{1});
    EXPECT_FLOAT_EQ(mArena.mStrength, 3.0f);
    EXPECT_EQ(mHatTrick->GetTagZombie(0), 102);
}

TEST_F(HatTrickArena, APressWithNoTagOnlySoundsAndOneWithTagsKillsThemInTurnForItsPoints) {
    cCameraDirector* camera = mWorld.Scene().GetCameraDirector();
    ASSERT_NE(camera, nullptr);
    const int32_t mode = camera->GetMode();
    mHatTrick->OnButtonPressed(Local(), 1);
    EXPECT_EQ(mHatTrick->mSequenceRunning, 0);
    EXPECT_EQ(mHatTrick->GetPendingPoints(), 0);
    EXPECT_EQ(camera->GetMode(), mode);
    EXPECT_FLOAT_EQ(mHatTrick->mButtonCameraTimer, -1.0f);
    // Four tags: a press on the second button.
    Tag(4);
    mHatTrick->OnButtonPressed(Local(), 3);  // no arena button
    EXPECT_EQ(mHatTrick->mSequenceRunning, 0);
    mHatTrick->OnButtonPressed(Local(), 2);
    EXPECT_EQ(mHatTrick->mSequenceRunning, 1);
    EXPECT_EQ(mHatTrick->GetPendingPoints(), 2000);
    EXPECT_FLOAT_EQ(mHatTrick->mBaseInterval, 0.3f);
    EXPECT_EQ(camera->GetMode(), 18);
    EXPECT_EQ(camera->GetHatTrickSide(), 1);
    EXPECT_FALSE(camera->GetHatTrickReturn());
    EXPECT_EQ(cController::GetState(), 4u);
    EXPECT_EQ(mHatTrick->mCameraRequest, 25);
    EXPECT_NEAR(mHatTrick->mFocusPoint.x, 101.5f, 1e-4f);
    EXPECT_GE(mHatTrick->mFocusRadius, 4.0f);
    // The zombies go one after another, each interval near the base one, and the sequence lasts at least
    // 2.5 s.
    int32_t frames = 0;
    for (; frames < 200 && mHatTrick->mSequenceRunning; ++frames) mHatTrick->UpdateFrame(0.05f);
    EXPECT_EQ(mArena.mActivated, (std::vector<int32_t>{100, 101, 102, 103}));
    EXPECT_GE(frames, 50);
    EXPECT_LT(frames, 60);
    // The HUD takes the points.
    mHatTrick->ClearPendingPoints();
    EXPECT_EQ(mArena.mButtonActionsCleared, 0) << "the button camera holds for four seconds";
    Frames(30, 0.05f);
    EXPECT_EQ(mHatTrick->GetPendingPoints(), 0);
    // The button camera ran out on the way: action 62 cleared, the return set, play controls back.
    EXPECT_EQ(mArena.mButtonActionsCleared, 1);
    EXPECT_TRUE(camera->GetHatTrickReturn());
    EXPECT_EQ(cController::GetState(), 1u);
    EXPECT_FLOAT_EQ(mHatTrick->mButtonCameraTimer, -1.0f);
}

TEST_F(HatTrickArena, TheDispenserRefusesAFullInventoryAndASecondRemoverUntilTheFirstIsThrown) {
    struct {
        bool full;
        bool throwFirst;
        int32_t given;  // the dispensed count after the use
        bool flag;
    } const steps[] = {
        {true, false, 0, false}, {false, false, 1, true}, {false, false, 1, true},
        {false, true, 2, true},  {true, false, 2, true},
    };
    for (const auto& s : steps) {
        mArena.mFull = s.full;
        if (s.throwFirst) mHatTrick->OnPropThrown(reinterpret_cast<tAIWord>(Local()), reinterpret_cast<tAIWord>(Prop(REMOVER_IDS)));
        mHatTrick->OnDispenserUsed(Local(), 0, 0, 0);
        EXPECT_EQ(mArena.mDispensed, s.given);
        EXPECT_EQ(mHatTrick->mDispensed[0] != 0, s.flag);
    }
    // A thrown remover takes the first free entry; with none free nothing is written.
    for (int32_t n = 0; n < 4; ++n) EXPECT_EQ(mHatTrick->OnRemoverThrown(REMOVER_IDS + n), n);
    EXPECT_EQ(mHatTrick->OnRemoverThrown(REMOVER_IDS + 9), -1);
    EXPECT_EQ(mHatTrick->mRemovers[3].mProp, REMOVER_IDS + 3);
    // A leaving player beyond the four touches nothing; a real one frees his removers.
    mHatTrick->OnPlayerLeaving(7);
    mHatTrick->OnPlayerLeaving(-1);
    EXPECT_TRUE(mArena.mReleased.empty());
    mHatTrick->OnPlayerLeaving(0);
    EXPECT_EQ(mArena.mReleased, std::vector<int32_t>{0});
    EXPECT_EQ(mHatTrick->mRemovers[0].mProp, -1);
    // A grappled player's held prop hides until the grapple ends.
    mHatTrick->OnZombieGrappleStart(Local(), nullptr, 0);
    mHatTrick->OnZombieGrappleEnd(Local(), 0);
    EXPECT_EQ(mArena.mHidden, (std::vector<bool>{true, false}));
}

// A used dispenser reaches the running hat trick through the game's dispenser services: the remover
// comes out at the dispenser, and the player's item index is his own.
TEST_F(HatTrickArena, AUsedDispenserHandsTheRemoverOutAtItsPlace) {
    cGameDispenserServices services;
    const COORD3 dispenser(3.0f, 0.5f, -4.0f);
    EXPECT_EQ(services.OnDispenserUsed(Local(), dispenser), Local()->GetPlayerIndex());
    EXPECT_EQ(mArena.mDispensed, 1);
    EXPECT_FLOAT_EQ(mArena.mDispensedAt.x, 3.0f);
    EXPECT_FLOAT_EQ(mArena.mDispensedAt.z, -4.0f);
    EXPECT_EQ(services.OnDispenserUsed(nullptr, dispenser), 0);
    EXPECT_EQ(mArena.mDispensed, 1);
}

// The factory's population goes to the level's warehouse of the asked name; a level without it says so.
TEST_F(HatTrickArena, TheFactorysPopulationLooksForTheNamedWarehouse) {
    cMinigameZombieFactoryCreateBroadcastEvent create;
    create.Set(0, "NoSuchWarehouse", 12);
    testing::internal::CaptureStdout();
    BroadcastMiniGameEvent(&mWorld.Scene(), create, BROADCAST_LOCAL_ONLY, __FILE__, __LINE__);
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("[Minigame] no zombie warehouse \"NoSuchWarehouse\" to stock"), std::string::npos) << log;
}

// A level with the warehouse gets the population through the mission zombie factory: every zombie of
// it from the first pool, with the factory's start and end lines.
TEST_F(HatTrickArena, TheFactorysPopulationStocksTheNamedWarehouseThroughTheMissionFactory) {
    // The layout's objects come from the game object factory.
    const bool ownFactory = cGameObjectFactory::Instance() == nullptr;
    if (ownFactory) cGameObjectFactory::CreateInstance();
    cZombieManager& zombies = *mWorld.Scene().GetZombieManager();
    ASSERT_TRUE(testsupport::PrepareZombiePools(zombies));
    const char* layout = R"(cZombieWarehouse Headache_warehouse { cLineSegment HeadacheFloor { } })";
    const char* cursor = layout;
    ASSERT_TRUE(mWorld.Scene().GetLayoutObjectManager()->ParseFile(layout, &cursor, nullptr, 0, "layout.txt"));
    cMinigameZombieFactoryCreateBroadcastEvent create;
    create.Set(0, "Headache_warehouse", 12);
    testing::internal::CaptureStdout();
    BroadcastMiniGameEvent(&mWorld.Scene(), create, BROADCAST_LOCAL_ONLY, __FILE__, __LINE__);
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("START: cMissionZombieFactory::CreateZombiesCallback()"), std::string::npos) << log;
    EXPECT_NE(log.find("(Created 12 zombies)"), std::string::npos) << log;
    int32_t made = 0;
    for (int32_t i = 0; i < zombies.GetZombieCapacity(); ++i) {
        const cZombieInfo* zombie = zombies.GetZombieInfo(i);
        if (zombie == nullptr || !zombie->IsInUse()) continue;
        EXPECT_EQ(zombies.GetPoolOfZombie(i), 0) << i;
        ++made;
    }
    EXPECT_EQ(made, 12);
    mWorld.Scene().GetLayoutObjectManager()->DeleteAll();
    zombies.UnloadLevel();
    if (ownFactory) cGameObjectFactory::DestroyInstance();
}

int32_t gActivations[2] = {};
void CountActivationOnHost(cScene*, const tBroadcastMessage&, cBroadcastEvent*) { ++gActivations[0]; }
void CountActivationOnClient(cScene*, const tBroadcastMessage&, cBroadcastEvent*) { ++gActivations[1]; }

// Two machines over loopback: the client's player's props tag zombies on the client alone, and the
// client's button press kills them with activations that reach both machines.
TEST(HatTrickSession, TagsStayWithTheirPlayersMachineAndTheSequencesActivationsReachBoth) {
    minigametest::cGlobals globals;
    cFixtureHatTrick arena;
    cHatTrickWorld* gameWorld = GetHatTrickWorld();
    {
        gametest::cTwoSceneSession session;
        gameWorld = GetHatTrickWorld();
        SetHatTrickWorld(&arena);
        cHatTrick* games[2] = {};
        for (int32_t machine : {0, 1})
            session.As(machine, [&] { games[machine] = minigametest::Start<cHatTrick>(session.Scene(machine), cHatTrick::TYPE); });
        ASSERT_TRUE(games[0] != nullptr && games[1] != nullptr);
        session.Scene(0).GetAIManager()->GetBroadcastManager()->SetHandler(cDelayedActivationActivateBroadcastEvent::TYPE,
                                                                           CountActivationOnHost);
        session.Scene(1).GetAIManager()->GetBroadcastManager()->SetHandler(cDelayedActivationActivateBroadcastEvent::TYPE,
                                                                           CountActivationOnClient);
        gActivations[0] = gActivations[1] = 0;
        std::vector<std::unique_ptr<cZombieInfo>> zombies;
        // Three of the client's player's props stick on zombies, as both machines hear it.
        for (int32_t n = 0; n < 3; ++n) {
            zombies.push_back(std::make_unique<cZombieInfo>());
            zombies.back()->mZombieIndex = 200 + n;
            for (int32_t machine : {0, 1})
                session.As(machine, [&] { games[machine]->OnPropStuckToZombie(nullptr, Prop(OTHER_USER + 1 + n), zombies.back().get()); });
            session.Pump();
        }
        EXPECT_EQ(games[1]->CountTags(), 3);
        EXPECT_EQ(games[0]->CountTags(), 0);
        cGameActor* clientPlayer = session.Scene(1).GetPlayer(session.Scene(1).GetLocalUserPlayer());
        ASSERT_NE(clientPlayer, nullptr);
        session.As(1, [&] { games[1]->OnButtonPressed(clientPlayer, 1); });
        EXPECT_EQ(games[1]->GetPendingPoints(), 1200);
        for (int32_t n = 0; n < 80; ++n) {
            for (int32_t machine : {0, 1}) session.As(machine, [&] { games[machine]->UpdateFrame(0.05f); });
            session.Pump();
        }
        EXPECT_EQ(arena.mActivated, (std::vector<int32_t>{200, 201, 202}));
        EXPECT_EQ(gActivations[1], 3);
        EXPECT_EQ(gActivations[0], 3);
    }
    SetHatTrickWorld(gameWorld);
}

// The game's arena: a player freed from a zombie's hold gets back the prop it held, hidden while the
// zombie held it; a leaving player's props are let go, the others' kept.
TEST(HatTrickGameArena, AFreedPlayerShowsItsPropAgainAndALeavingPlayersPropsAreLetGo) {
    minigametest::cGlobals globals;
    gametest::cGameWorld world;
    cScene& scene = world.Scene();
    handlertest::cPropKeeper props(scene);
    cHatTrick* game = minigametest::Start<cHatTrick>(scene, cHatTrick::TYPE);
    ASSERT_NE(game, nullptr);
    cGameActor* player = world.ActivePlayer(scene.GetLocalUserPlayer());
    auto crate = testsupport::MakeItem<cPortableItem>("Crate");
    cDynamicProp* held = props.Make(crate.get(), COORD3(1.0f, 0.0f, 0.0f), 70);
    ASSERT_NE(held, nullptr);
    player->GetStatusInfo().SetHeldObjectByBone(held, held->mAttachBone);
    ASSERT_EQ(player->GetStatusInfo().GetHeldProp(), held);
    cZombieInfo zombie;
    game->OnZombieGrappleStart(player, &zombie, 0);
    EXPECT_NE(held->IsHidden(), 0);
    broadcasthandlers::FreeActorFromZombie(&scene, player, &zombie);
    EXPECT_EQ(held->IsHidden(), 0);

    cDynamicProp* mine = props.Make(crate.get(), COORD3(2.0f, 0.0f, 0.0f), 71);
    tDynamicPropParams params;
    params.mItem = crate.get();
    params.mInstanceId = MakePropInstanceId(1, 72);
    cDynamicProp* theirs = props.Environment().CreateDynamicProp(params);
    ASSERT_NE(mine, nullptr);
    ASSERT_NE(theirs, nullptr);
    game->OnPlayerLeaving(0);
    EXPECT_EQ(mine->mThrowKind, cEnvironmentManager::RELEASED_STATE);
    EXPECT_NE(theirs->mThrowKind, cEnvironmentManager::RELEASED_STATE);
    props.Environment().DestroyPropByPointer(theirs);
}

}  // namespace
