// Stick-it in a started game scene over a fixture arena: a cage, and zombies whose attachment points
// 15, 3 and 11 the tests fill with props of the players they name. The scene's four player actors are
// the throwers; the audio manager keeps the sounds posted, and a listener counts the AV cues.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "source/common/ai/aimanager.h"
#include "source/common/ai/gameservices/tests/minigametestsupport.h"
#include "source/common/ai/avmanager/avevent.h"
#include "source/common/ai/avmanager/avmanager.h"
#include "source/common/ai/hitinfo.h"
#include "source/common/ai/minigamemanager/minigamemanager.h"
#include "source/common/ai/minigamemanager/minigamestickit.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/audio/audiomanager.h"
#include "source/common/core/config.h"
#include "source/common/core/controller.h"
#include "source/common/core/tests/gametestworld.h"
#include "source/common/core/tests/twoscenesession.h"
#include "source/common/storage/gamedata.h"
#include "source/common/storage/playerdatatracker.h"

namespace {

using cStickIt = cMiniGameStickIt;

// Props are made-up addresses that nothing in the fixture dereferences: Prop(70) is 0x20000 + 70,
// and IdOf subtracts the base to get 70 back. The arena can therefore name props by number without
// building any.
constexpr intptr_t PROP_BASE = 0x20000;
cProp* Prop(int32_t id) { return reinterpret_cast<cProp*>(PROP_BASE + id); }
int32_t IdOf(const cProp* prop) { return static_cast<int32_t>(reinterpret_cast<intptr_t>(prop) - PROP_BASE); }

// Stands in for the level behind the minigame. Requests the game makes are recorded in the public
// fields for the tests to read, and questions it asks are answered from mPoints and mScenes, which
// the tests fill beforehand.
class cFixtureStickIt : public cStickItWorld {
public:
    // Only the latest request is kept, and the name is held as a bare pointer, so the string
    // passed in has to outlive the arena's use of it.
    void CreateZombies(cScene*, const char* warehouse, int32_t count) override {
        mWarehouse = warehouse;
        mPopulation = count;
    }
    // The cage starts at height 0.5, which is why the lift test adds 0.5 to each height it
    // expects.
    bool FindCage(cScene*, COORD3* position) override {
        *position = {0.0f, 0.5f, 0.0f};
        return true;
    }
    void PlaceCage(cScene*, const COORD3& position) override { mCage = position; }
    // Index 100 is the dividing line: zombie 5 counts as the minigame's own, zombie 500 does not.
    bool IsStickItZombie(cScene*, const cZombieInfo* zombie) override { return zombie->GetZombieIndex() < 100; }
    void ShowTextureSet(cProp* prop, int32_t textureSet) override { mTextures[IdOf(prop)] = textureSet; }
    // The player whose prop sits at the point, -1 for none; the prop just stuck is left out.
    const cGameActor* ThrowerAt(cScene* scene, cZombieInfo* zombie, int32_t point, const cProp* except) override {
        // The key is the zombie's index, not its address, so a new cZombieInfo with the same index
        // finds the same props.
        const auto found = mPoints.find({zombie->GetZombieIndex(), point});
        // A negative player has to be caught here, before it is used as an index into the scene's
        // players. It lets a test write an entry for a point and still have it count as empty.
        if (found == mPoints.end() || found->second.mProp == IdOf(except) || found->second.mPlayer < 0) return nullptr;
        return scene->GetPlayer(found->second.mPlayer);
    }
    // No scene is passed in, so every registered scene is searched. With two machines each scene
    // has its own actors, and an actor of a scene absent from mScenes comes back as -1, as does a
    // null actor.
    int32_t PlayerOf(const cGameActor* actor) override {
        for (cScene* scene : mScenes)
            for (int32_t i = 0; i < 4; ++i)
                if (actor != nullptr && scene->GetPlayer(i) == actor) return i;
        return -1;
    }
    bool IsLocal(cScene* scene, const cGameActor* actor) override {
        return actor != nullptr && actor == scene->GetPlayer(scene->GetLocalUserPlayer());
    }

    // The defaults describe an empty point: no player and no prop.
    struct tHeld {
        int32_t mPlayer = -1;
        int32_t mProp = -1;
    };
    const char* mWarehouse = "";
    int32_t mPopulation = 0;
    COORD3 mCage;
    // Prop id to the texture set last shown on it. A missing key means the prop was never
    // recoloured, which the NPC case checks with count() because operator[] would insert an entry.
    std::map<int32_t, int32_t> mTextures;
    // Keyed by zombie index, then attachment point.
    std::map<std::pair<int32_t, int32_t>, tHeld> mPoints;
    std::vector<cScene*> mScenes;
};

class cCueCounter : public cAVListener {
public:
    // Other events are dropped, so the tests can compare the whole list exactly.
    void OnAVEvent(const tAVEvent* event) override {
        if (event->mId == 86 || event->mId == 87) mCues.push_back(event->mId);
    }
    std::vector<int32_t> mCues;
};

// The named posts of the audio manager since it was cleared, as "name variable=value".
std::vector<std::string> Posts() {
    std::vector<std::string> posts;
    cAudioManager& audio = cAudioManager::Instance();
    for (int32_t n = 0; n < audio.GetNamedPostCount(); ++n) {
        const cAudioManager::tNamedPost* post = audio.GetNamedPost(n);
        if (post == nullptr) continue;
        // A post without a variable is given by name alone, as "MinigameHattrickLiftCage"; one
        // with a variable becomes for example "CrowdYeah Type=2".
        posts.push_back(std::string(post->mName) + (post->mVariable[0] ? std::string(" ") + post->mVariable + "=" +
                                                                            std::to_string(post->mValue)
                                                                      : std::string()));
    }
    return posts;
}

class StickItArena : public ::testing::Test {
protected:
    StickItArena() {
        mGameWorld = GetStickItWorld();
        // The arena must be installed before the game starts, or the setup requests for zombies
        // would go to the previous world and not be recorded.
        SetStickItWorld(&mArena);
        mArena.mScenes.push_back(&mWorld.Scene());
        mGame = minigametest::Start<cStickIt>(mWorld.Scene(), cStickIt::TYPE, false);
        // Cleared between setup and play, so the first posts a test sees are those of StartPlay.
        cAudioManager::Instance().ClearNamedPosts();
        mGame->StartPlay();
        mWorld.Scene().GetAIManager()->GetAVManager()->AddListener(&mCues);
    }
    // The listener has to go first: mCues is declared after mWorld and so is destroyed before it,
    // which would leave the AV manager holding a dead pointer.
    ~StickItArena() override {
        mWorld.Scene().GetAIManager()->GetAVManager()->RemoveListener(&mCues);
        SetStickItWorld(mGameWorld);
    }
    cZombieInfo* Zombie(int32_t index) {
        // Each zombie has its own heap allocation, so pointers handed out earlier stay valid when
        // the vector grows.
        mZombies.push_back(std::make_unique<cZombieInfo>());
        mZombies.back()->mZombieIndex = index;
        return mZombies.back().get();
    }
    cGameActor* Player(int32_t index) { return mWorld.Scene().GetPlayer(index); }

    minigametest::cGlobals mGlobals;
    // Declared before mWorld, so it is still alive while the scene is being destroyed.
    cFixtureStickIt mArena;
    gametest::cGameWorld mWorld;
    cStickIt* mGame = nullptr;
    cStickItWorld* mGameWorld = nullptr;
    cCueCounter mCues;
    std::vector<std::unique_ptr<cZombieInfo>> mZombies;
};

TEST_F(StickItArena, SetupAsksForFortyZombiesAndTheCageRisesToTwelveAtTwoPerSecond) {
    ASSERT_NE(mGame, nullptr);
    EXPECT_STREQ(mArena.mWarehouse, "stickit_warehouse");
    EXPECT_EQ(mArena.mPopulation, 40);
    EXPECT_EQ(cGameData::Instance()->GetTracker()->GetMinigameValue(), 4);
    EXPECT_FLOAT_EQ(mGame->mExtraTime, 1.0f);
    EXPECT_EQ(Posts(), std::vector<std::string>{"MinigameHattrickLiftCage"});
    // Ten frames of 0.25 s make 2.5 s, which at 2 per second is a rise of 5.
    for (int32_t n = 0; n < 10; ++n) mGame->UpdateFrame(0.25f);
    EXPECT_FLOAT_EQ(mArena.mCage.y, 0.5f + 5.0f);
    // Five more seconds would bring the rise to 15, so this also checks that the cage stops at 12
    // and does not overshoot.
    for (int32_t n = 0; n < 20; ++n) mGame->UpdateFrame(0.25f);
    EXPECT_FLOAT_EQ(mArena.mCage.y, 0.5f + 12.0f);
    EXPECT_EQ(mGame->mCageLifting, 0);
    // Only the stick-it class counts as the minigame's zombie.
    mGame->OnZombieCreated(Zombie(5));
    mGame->OnZombieCreated(Zombie(500));
    EXPECT_EQ(mGame->GetStickItZombiesCreated(), 1);
    for (int32_t n = 0; n < 20; ++n) {
        const int32_t body = mGame->PickZombieBodyType();
        EXPECT_TRUE(body == 2 || body == 15) << body;
    }
}

TEST_F(StickItArena, AStuckPropScoresByWhatTheZombieAlreadyCarriesAtItsThreePoints) {
    // The local player is player 0; the props already on the zombie at points 15, 3 and 11.
    const struct {
        const char* name;
        // The player whose prop is at each point, or -1 for none.
        int32_t at15, at3, at11;
        cStickIt::eStick stick;
        int32_t points;
        std::vector<std::string> sounds;
        std::vector<int32_t> cues;
    } cases[] = {
        {"a bare zombie", -1, -1, -1, cStickIt::STICK_PLAIN, 400, {}, {}},
        {"one own prop", 0, -1, -1, cStickIt::STICK_PLAIN, 400, {}, {}},
        {"two own props: tri-colour", 0, 0, -1, cStickIt::STICK_TRI_COLOUR, 1500,
         {"MinigameTriColor minigamePlayer=0", "CrowdYeah Type=2"}, {86}},
        {"own props at 15 and 11: tri-colour", 0, -1, 0, cStickIt::STICK_TRI_COLOUR, 1500,
         {"MinigameTriColor minigamePlayer=0", "CrowdYeah Type=2"}, {86}},
        {"another's pair: combo breaker", 2, 2, -1, cStickIt::STICK_COMBO_BREAKER, 1000,
         {"MinigameZomedyComboBreaker minigamePlayer=0", "CrowdYeah Type=1"}, {87}},
        {"another's pair at 3 and 11", -1, 3, 3, cStickIt::STICK_COMBO_BREAKER, 1000,
         {"MinigameZomedyComboBreaker minigamePlayer=0", "CrowdYeah Type=1"}, {87}},
        {"two other players", 1, 2, -1, cStickIt::STICK_PLAIN, 400, {}, {}},
        {"three other players", 1, 2, 3, cStickIt::STICK_PLAIN, 400, {}, {}},
    };
    // Every case gets a fresh zombie index, and with it a fresh stuck prop: 60 for the first case,
    // 67 for the last. The props already attached are 1, 2 and 3, so the stuck one is never
    // mistaken for them.
    int32_t zombie = 10;
    for (const auto& c : cases) {
        mArena.mPoints.clear();
        mArena.mPoints[{zombie, 15}] = {c.at15, 1};
        mArena.mPoints[{zombie, 3}] = {c.at3, 2};
        mArena.mPoints[{zombie, 11}] = {c.at11, 3};
        cAudioManager::Instance().ClearNamedPosts();
        mCues.mCues.clear();
        // The score keeps adding up over the cases, so each is judged by its difference.
        const int32_t before = mGame->GetScore(0);
        mGame->OnPropStuckToZombie(Player(0), Prop(50 + zombie), Zombie(zombie));
        EXPECT_EQ(mGame->GetLastStick(), c.stick) << c.name;
        EXPECT_EQ(mGame->GetScore(0) - before, c.points) << c.name;
        EXPECT_EQ(Posts(), c.sounds) << c.name;
        EXPECT_EQ(mCues.mCues, c.cues) << c.name;
        EXPECT_EQ(mArena.mTextures[50 + zombie], mGame->GetColourIndex(0)) << c.name;
        ++zombie;
    }
}

TEST_F(StickItArena, APropStuckAtItsOwnPointIsLeftOutAndAThrowerThatIsNoPlayerScoresNothing) {
    // The prop that just stuck already sits at point 3: it does not count as the thrower's own.
    mArena.mPoints[{20, 15}] = {0, 1};
    mArena.mPoints[{20, 3}] = {0, 70};
    // Prop 70 is both the one thrown and the one listed at point 3. With it left out, player 0 has
    // just one prop, at 15, and the throw is plain; counted, it would make a pair and a
    // tri-colour.
    mGame->OnPropStuckToZombie(Player(0), Prop(70), Zombie(20));
    EXPECT_EQ(mGame->GetLastStick(), cStickIt::STICK_PLAIN);
    // Another player's prop takes his colour and scores on his machine only.
    mGame->OnPropStuckToZombie(Player(2), Prop(71), Zombie(21));
    EXPECT_EQ(mArena.mTextures[71], mGame->GetColourIndex(2));
    EXPECT_EQ(mGame->GetScore(2), 0);
    EXPECT_EQ(mGame->GetActorColour(Player(3), 0), mGame->GetColourIndex(3));
    // An NPC's throw leaves the prop, plays nothing and scores nothing.
    cAudioManager::Instance().ClearNamedPosts();
    mArena.mPoints[{22, 15}] = {-1, 1};
    mGame->OnPropStuckToZombie(nullptr, Prop(72), Zombie(22));
    EXPECT_EQ(mGame->GetLastStick(), cStickIt::STICK_NONE);
    EXPECT_EQ(mArena.mTextures.count(72), 0u);
    EXPECT_TRUE(Posts().empty());
    // The 400 are from the first throw alone; neither player 2's throw nor the NPC's added to
    // them.
    EXPECT_EQ(mGame->GetScore(0), 400);
}

TEST_F(StickItArena, NoHitDoesDamageWhilePlayingAndHitsHurtAgainOnceTimeIsUp) {
    const struct {
        int32_t state;
        float damage;
    } cases[] = {{cMiniGameInterface::STATE_RUNNING, 0.0f}, {cMiniGameInterface::STATE_TIME_UP, 30.0f},
                 {cMiniGameInterface::STATE_INTRO, 30.0f}};
    for (const auto& c : cases) {
        mGame->mState = c.state;
        // OnHit changes the damage in place, so each case needs a new hit.
        tHitInfo hit{};
        hit.mDamage = 30.0f;
        // The return value is false in every state; the effect shows only in mDamage.
        EXPECT_FALSE(mGame->OnHit(hit)) << c.state;
        EXPECT_FLOAT_EQ(hit.mDamage, c.damage) << c.state;
    }
}

// Two machines over loopback: the client's player makes a tri-colour; both machines play its sounds, the
// cue and the points are the client's, and the host learns the points through the client's change.
TEST(StickItSession, ATriColourScoresOnTheThrowersMachineAndPlaysOnBoth) {
    minigametest::cGlobals globals;
    cFixtureStickIt arena;
    cStickItWorld* gameWorld = GetStickItWorld();
    {
        // The inner block ends the session while the arena is still installed; the previous world
        // is put back only afterwards.
        gametest::cTwoSceneSession session;
        gameWorld = GetStickItWorld();
        SetStickItWorld(&arena);
        cStickIt* games[2] = {};
        cCueCounter cues[2];
        for (int32_t machine : {0, 1}) {
            // Both scenes are registered because each machine passes its own actor for player 1.
            arena.mScenes.push_back(&session.Scene(machine));
            session.As(machine, [&] {
                games[machine] = minigametest::Start<cStickIt>(session.Scene(machine), cStickIt::TYPE);
                session.Scene(machine).GetAIManager()->GetAVManager()->AddListener(&cues[machine]);
            });
        }
        ASSERT_TRUE(games[0] != nullptr && games[1] != nullptr);
        // Player 1 already has props at 15 and 11, so his next one completes the tri-colour. Both
        // machines read this one table.
        arena.mPoints[{30, 15}] = {1, 1};
        arena.mPoints[{30, 11}] = {1, 2};
        cZombieInfo zombie;
        zombie.mZombieIndex = 30;
        cAudioManager::Instance().ClearNamedPosts();
        // The same stick is reported on each machine, as each would see it for itself.
        for (int32_t machine : {0, 1})
            session.As(machine, [&] { games[machine]->OnPropStuckToZombie(session.Scene(machine).GetPlayer(1), Prop(3), &zombie); });
        session.Pump();
        // 25 frames of 0.05 s give 1.25 s of play, with a pump after each, for the client's points
        // to reach the host.
        for (int32_t n = 0; n < 25; ++n) {
            for (int32_t machine : {0, 1}) session.As(machine, [&] { games[machine]->UpdateFrame(0.05f); });
            session.Pump();
        }
        for (int32_t machine : {0, 1}) {
            EXPECT_EQ(games[machine]->GetLastStick(), cStickIt::STICK_TRI_COLOUR) << machine;
            EXPECT_EQ(games[machine]->GetScore(1), 1500) << machine;
        }
        // Only the machine whose local player threw raises the cue; the host's list stays empty.
        EXPECT_EQ(cues[1].mCues, std::vector<int32_t>{86});
        EXPECT_TRUE(cues[0].mCues.empty());
        const std::vector<std::string> posts = Posts();
        // Both machines post to the one audio manager, so the sound is counted twice, once for
        // each.
        EXPECT_EQ(std::count(posts.begin(), posts.end(), "MinigameTriColor minigamePlayer=1"), 2);
        // The counters are declared after the session and die before it, so they must be unhooked
        // here.
        for (int32_t machine : {0, 1})
            session.As(machine, [&] { session.Scene(machine).GetAIManager()->GetAVManager()->RemoveListener(&cues[machine]); });
    }
    SetStickItWorld(gameWorld);
}

}  // namespace
