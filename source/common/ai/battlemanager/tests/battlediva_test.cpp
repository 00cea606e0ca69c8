// The Diva battle on a game scene with its sounds, AV events, effects and host test scripted: the wire, the
// schedule of five fireworks games with their speed steps, the outcome's precedence, the diva games' codes
// (mode bytes, counts per player, stage effects) and the fixed stage camera.
#include "source/common/ai/battlemanager/battlediva.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "library/physicslib/common/particlechainobject.h"
#include "source/common/ai/battlemanager/battleutil.h"
#include "source/common/ai/battlemanager/tests/battlecharacters.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/interface/divagames/divafireworks.h"
#include "source/common/ai/npcai/bossstates/bosskindblocks.h"
#include "source/common/ai/npcai/bosstuning.h"
#include "source/common/ai/tests/factoryscope.h"
#include "source/common/assets/levelobjects.h"
#include "source/common/assets/worldobjects.h"
#include "source/common/camera/cameradirector.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/scene.h"
#include "source/common/core/tests/gametestworld.h"
#include "source/common/core/tests/twoscenesession.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/battlemanager/battlemanager.h"
#include "source/common/ai/gameservices/gameservices.h"
#include "source/common/core/actormanager.h"
#include "source/common/online/onlinesession.h"
#include "source/common/online/testing/onlinetesthook.h"

namespace {

// Runs the Diva battle through direct calls and set clock times, then checks the fields and
// messages it leaves. The subclass turns the battle's outward calls into lists and a host switch,
// and the fixture sets it in a game world with two players and a spawned diva. An observer copies
// outgoing broadcasts into one static list. A test that needs the diva's record or wire registers
// the bosses first, then feeds game codes through Event or sets the time and runs an update. The
// last test leaves the fixture aside and uses the real battles of two connected scenes.
class cScriptedDiva : public cBattleDiva {
public:
    using cBattleDiva::cBattleDiva;
    void PlaySound(const char* name) override { mSounds.emplace_back(name); }
    void PostAV(int32_t id) override { mAV.push_back(id); }
    void SpawnEffectAt(int32_t effect, const COORD3& point) override { mEffects.push_back({effect, point.x}); }
    // Lets a test act as host or client without a session; the outcome and the scheduled starts
    // both depend on it.
    bool IsHostOrOffline() const override { return mHost; }
    struct tEffect {
        int32_t mId;
        float mX;  // tells the nodes apart
        bool operator==(const tEffect& o) const { return mId == o.mId && mX == o.mX; }
    };
    std::vector<std::string> mSounds;
    std::vector<int32_t> mAV;
    std::vector<tEffect> mEffects;
    bool mHost = true;
};

// What the scene's broadcast manager sent: the diva starts (game, actor, code) and the attach values.
struct tSent {
    int32_t mType, mAction, mCode;
    const cGameActor* mActor;
};
// RecordSent is a free function with no fixture to write to, hence the static list. It outlives
// each test, so the fixture's constructor empties it.
std::vector<tSent>& Sent() {
    static std::vector<tSent> sent;
    return sent;
}
// Keeps the two event types the tests look at and drops the rest. An attach event has no minigame
// action, so its entry carries -1 there and its attach state in mCode.
void RecordSent(cScene*, const cBroadcastEvent& event) {
    if (const auto* diva = dynamic_cast<const cDivaMinigameBroadcastEvent*>(&event))
        Sent().push_back({event.mBroadcastType, diva->mAction, diva->mMiniGameState, diva->mActor});
    if (const auto* attach = dynamic_cast<const cPlayerAttachToObjectDataBroadcastEvent*>(&event))
        Sent().push_back({event.mBroadcastType, -1, attach->mState, attach->mActor});
}

class BattleDivaTest : public ::testing::Test {
protected:
    // mSaved copies the global tuning in the initialiser list, before the body overwrites it with
    // defaults, so values set elsewhere can't change the results. The observer goes in after the
    // spawns, so their messages stay out of the list.
    BattleDivaTest() : mSaved(gDivaBossTuning), mDefinition(cBattleDiva::BOSS_NAME, 18) {
        gDivaBossTuning = tDivaBossTuning{};
        mPlayer = mWorld.ActivePlayer(0);
        mOther = mWorld.ActivePlayer(1);
        mDiva = battletest::SpawnNPC(mWorld, mDefinition, 2, 2);
        mBattle = std::make_unique<cScriptedDiva>(tBattleRecord{&mWorld.Scene(), "Diva", cBattleDiva::INDEX, 12});
        Sent().clear();
        mWorld.Broadcasts().SetSendObserver(RecordSent);
    }
    // Runs while mWorld is still alive, as members are destroyed after this body. The tuning is
    // put back because a test here changes mDivaNeverEnd in the global itself.
    ~BattleDivaTest() override {
        mWorld.Broadcasts().SetSendObserver(nullptr);
        gDivaBossTuning = mSaved;
    }
    cNPCAIDivaStateData* Record() { return mBattle->DivaRecord(); }
    // Calls the game's handler directly, without a broadcast, and passes the actor as the integer
    // word the handlers take. An id that matches none of the three calls nothing.
    void Event(int32_t game, cGameActor* actor, int32_t code) {
        const tAIWord word = reinterpret_cast<tAIWord>(actor);
        if (game == cBattleDiva::GAME_ICE) mBattle->OnDivaMinigameAction0(word, code);
        if (game == cBattleDiva::GAME_FIREWORKS) mBattle->OnDivaMinigameAction1(word, code);
        if (game == cBattleDiva::GAME_WIRE) mBattle->OnDivaMinigameAction2(word, code);
    }
    // Stage nodes of each list, told apart by their x: list * 10 + node.
    void GiveStageNodes() {
        // Fills each list to its capacity. With at most ten nodes in a list the x values can't
        // collide: node 1 of list 2 sits at x 21, so an effect's x names both its list and its
        // node.
        for (int32_t list = 0; list < cBattleDiva::NUM_NODE_LISTS; ++list) {
            for (int32_t i = 0; i < cBattleDiva::NODE_CAPACITY[list]; ++i) {
                auto object = std::make_unique<cBossNode>();
                object->mLocation = COORD3(static_cast<float>(list * 10 + i), 0.0f, 0.0f);
                auto node = std::make_unique<cLevelBossNode>(object.get());
                // The battle gets raw pointers only. The fixture's vectors own the nodes and keep
                // the earlier ones alive when a test calls this again.
                mBattle->mNodes[list][i] = node.get();
                mNodeObjects.push_back(std::move(object));
                mNodes.push_back(std::move(node));
            }
            mBattle->mNodeCounts[list] = cBattleDiva::NODE_CAPACITY[list];
        }
    }

    testsupport::tGameObjectFactoryScope mFactory;
    gametest::cGameWorld mWorld;
    tDivaBossTuning mSaved;
    battletest::cCharacter mDefinition;
    cPlayerActor* mPlayer = nullptr;
    cPlayerActor* mOther = nullptr;
    cGameActor* mDiva = nullptr;
    std::unique_ptr<cScriptedDiva> mBattle;
    std::vector<std::unique_ptr<cBossNode>> mNodeObjects;
    std::vector<std::unique_ptr<cLevelBossNode>> mNodes;
};

TEST_F(BattleDivaTest, TheWireHangsStraightDownAndItsTopFollowsItsRest) {
    ASSERT_NE(mDiva, nullptr);
    EXPECT_TRUE(mBattle->mCameraFree);
    EXPECT_TRUE(mBattle->mTeleportWhenMissionStarted);
    EXPECT_FLOAT_EQ(mBattle->mFireworksSpeed, 1.9f);
    EXPECT_FLOAT_EQ(mBattle->GetEndDelay(), 3.0f);
    mBattle->RegisterBosses();
    EXPECT_EQ(mBattle->GetBossActor(cBattleDiva::BOSS_SLOT), mDiva);
    EXPECT_FLOAT_EQ(mDiva->GetHeading(), 0.5f);
    cBattleRope* wire = mBattle->GetWire();
    ASSERT_NE(wire, nullptr);
    cParticleChainObject& chain = wire->GetChain();
    const int32_t last = chain.GetNumParticles() - 1;
    ASSERT_GE(last, cBattleDiva::WIRE_SEGMENTS);
    // Both ends are pinned because the battle places them itself, the top at mWireTop and the
    // bottom at the diva; the particles between are free to swing.
    EXPECT_TRUE(chain.IsPinned(0));
    EXPECT_TRUE(chain.IsPinned(last));
    EXPECT_FALSE(chain.IsPinned(1));
    COORD3 point;
    chain.GetParticlePosition(point, 10);
    // Ten links of 0.1 below the top at y 5.0 give y 4.0, with x and z the same as the top's.
    EXPECT_NEAR(point.x, -57.5f, 1e-4f);
    EXPECT_NEAR(point.y, 5.0f - 1.0f, 1e-4f);
    EXPECT_NEAR(point.z, -131.6f, 1e-4f);
    // A second registration keeps the wire it has.
    mBattle->RegisterBosses();
    EXPECT_EQ(mBattle->GetWire(), wire);

    // The top moves a twentieth of its way back a second; the bottom hangs at the diva.
    mBattle->mWireTop = COORD3(-57.5f, 7.0f, -131.6f);
    mDiva->SetPosition(COORD3(1.0f, 2.0f, 3.0f));
    mBattle->UpdateBattle(1.0f);
    // The top is 2.0 above its rest at 5.0, so one second takes off 2.0 * 0.05 = 0.1 and leaves
    // 6.9.
    EXPECT_NEAR(mBattle->mWireTop.y, 7.0f - 2.0f * 0.05f, 1e-4f);
    chain.GetParticlePosition(point, 0);
    EXPECT_NEAR(point.y, mBattle->mWireTop.y, 1e-4f);
    chain.GetParticlePosition(point, last);
    // The lower end sits 0.05 from the diva's position along the angle -2.3425, which for a diva
    // at (1, 2, 3) is about x 0.964 and z 2.965.
    EXPECT_NEAR(point.x, 1.0f + 0.05f * std::sin(-2.3425f), 1e-4f);
    EXPECT_NEAR(point.z, 3.0f + 0.05f * std::cos(-2.3425f), 1e-4f);
    mBattle->OnSuspend();
    EXPECT_EQ(mBattle->GetWire(), nullptr);
}

// The stage nodes go with the battle's data, so neither an end nor a suspension keeps pointers to them.
TEST_F(BattleDivaTest, EndingOrSuspendingForgetsTheStageNodes) {
    // Both ways out run on one battle. The second pass fills the lists again, so its empty lists
    // come from OnSuspend and not from the pass before.
    for (const bool suspend : {false, true}) {
        GiveStageNodes();
        if (suspend) {
            mBattle->OnSuspend();
        } else {
            mBattle->OnEnd();
        }
        for (int32_t list = 0; list < cBattleDiva::NUM_NODE_LISTS; ++list) {
            EXPECT_EQ(mBattle->NodeCount(list), 0) << (suspend ? "suspend" : "end") << " list " << list;
            // Walks the whole array and not just up to the count, since a zero count could still
            // hide a stale pointer.
            for (const cLevelBossNode* node : mBattle->mNodes[list]) EXPECT_EQ(node, nullptr);
        }
        // A stage effect afterwards plays at no node of the old data.
        mBattle->mEffects.clear();
        Event(cBattleDiva::GAME_ICE, mPlayer, 6);
        EXPECT_TRUE(mBattle->mEffects.empty());
    }
}

TEST_F(BattleDivaTest, TheHostStartsFiveFireworksGamesWithRisingSpeedAndTheClientNone) {
    cDynamicProp* held = mWorld.MakeProp("SampleCrate");
    ASSERT_NE(held, nullptr);
    // An item in the right hand gives OnReady something to hide, which is the attach message
    // checked below.
    mPlayer->GetStatusInfo().mHoldSlots[cActorStatusInfo::HOLD_RIGHT_HAND] = tPropHandle::Of(held);
    mWorld.Scene().SetElapsedSeconds(10.0f);
    mBattle->RegisterBosses();
    mBattle->OnReady();
    EXPECT_TRUE(mBattle->mLocalInBattle);
    EXPECT_FALSE(mBattle->mCameraFree);
    EXPECT_TRUE(mBattle->mBossShow);
    EXPECT_EQ(mBattle->mAV, std::vector<int32_t>{cBattleDiva::AV_STAGE_ON});
    ASSERT_NE(Record(), nullptr);
    EXPECT_FLOAT_EQ(mBattle->mBossOffset.y, 0.75f);
    ASSERT_FALSE(Sent().empty());
    EXPECT_EQ(Sent()[0].mType, cPlayerAttachToObjectDataBroadcastEvent::TYPE);
    EXPECT_EQ(Sent()[0].mCode, cBattleDiva::ATTACH_HIDE);
    // The schedule counts from the scene's time at OnReady. Ready at 10.0, the first game is due
    // 8.0 later at 18.0 and each next one 20.5 after the last, so the fifth is at 18.0 + 4 * 20.5
    // = 100.0.
    const float starts[cBattleDiva::NUM_ENTRIES] = {18.0f, 38.5f, 59.0f, 79.5f, 100.0f};
    for (int32_t e = 0; e < cBattleDiva::NUM_ENTRIES; ++e) {
        const cBattleDiva::tScheduleEntry& entry = mBattle->mSchedule[0][e];
        EXPECT_EQ(entry.mGame, cBattleDiva::GAME_FIREWORKS) << e;
        EXPECT_NEAR(entry.mStart, starts[e], 1e-3f) << e;
        EXPECT_EQ(entry.mSpecial, e == cBattleDiva::SPECIAL_ENTRY) << e;
    }
    EXPECT_EQ(mBattle->mSchedule[1][0].mGame, cBattleDiva::GAME_FREE) << "only the local player's";

    // Each start goes out once, when due; the speed the next game takes rises to its limit.
    const float speeds[cBattleDiva::NUM_ENTRIES] = {2.2f, 2.5f, 2.5f, 2.5f, 2.5f};
    Sent().clear();
    for (int32_t e = 0; e < cBattleDiva::NUM_ENTRIES; ++e) {
        mWorld.Scene().SetElapsedSeconds(starts[e] - 0.01f);
        mBattle->UpdateBattle(0.0f);
        EXPECT_EQ(Sent().size(), static_cast<size_t>(e)) << e;
        mWorld.Scene().SetElapsedSeconds(starts[e]);
        mBattle->UpdateBattle(0.0f);
        // The second update at the same time shows that a start already sent is not repeated.
        mBattle->UpdateBattle(0.0f);
        ASSERT_EQ(Sent().size(), static_cast<size_t>(e + 1)) << e;
        EXPECT_EQ(Sent()[e].mAction, cDivaFireworksGameInterface::ACTION);
        EXPECT_EQ(Sent()[e].mCode, cBattleDiva::CODE_START);
        EXPECT_EQ(Sent()[e].mActor, mPlayer);
        EXPECT_NEAR(mBattle->mFireworksSpeed, speeds[e], 1e-4f) << e;
        // The special entry turns the byte on with its start, and the entries after it leave it
        // on.
        EXPECT_EQ(Record()->mFlags[cBattleDiva::BYTE_SPECIAL], e >= cBattleDiva::SPECIAL_ENTRY) << e;
    }

    // The end undoes the set-up.
    Sent().clear();
    mBattle->OnEnd();
    EXPECT_FALSE(mBattle->mLocalInBattle);
    EXPECT_TRUE(mBattle->mCameraFree);
    EXPECT_FALSE(mBattle->mBossShow);
    EXPECT_EQ(mBattle->mAV.back(), cBattleDiva::AV_STAGE_OFF);
    EXPECT_EQ(mBattle->GetWire(), nullptr);
    ASSERT_EQ(Sent().size(), 1u);
    EXPECT_EQ(Sent()[0].mCode, cBattleDiva::ATTACH_SHOW);

    // A client builds its schedule but leaves the starts to the host.
    cScriptedDiva client(tBattleRecord{&mWorld.Scene(), "Diva", cBattleDiva::INDEX, 12});
    client.mHost = false;
    client.OnReady();
    Sent().clear();
    // The scene's time was 100.0 when the client got ready, so its schedule runs from 108.0 to
    // 190.0 and 500.0 is past all of it.
    mWorld.Scene().SetElapsedSeconds(500.0f);
    client.UpdateBattle(0.0f);
    EXPECT_TRUE(Sent().empty());
    // The speed rises together with sending a start, so a client that sends none keeps the initial
    // value.
    EXPECT_FLOAT_EQ(client.mFireworksSpeed, 1.9f);
}

TEST_F(BattleDivaTest, LossesGoBeforeWinsAndTheSongsEndIsWon) {
    // The counts are those of players 0 and 1. Three is a limit for one player and not for the
    // sum: two losses each make four and decide nothing. The song's end goes ahead of the losses,
    // and counts only past 117.0, not at it. A client leaves the decision to the host, so three
    // losses at 500.0 stay undecided there.
    struct tCase {
        const char* mWhat;
        bool mHost, mNeverEnd;
        float mElapsed;
        int32_t mLosses[2], mWins[2];
        int32_t mOutcome;
    } cases[] = {
        {"nothing yet", true, false, 10.0f, {0, 0}, {0, 0}, cBattleInterface::OUTCOME_UNDECIDED},
        {"three losses", true, false, 10.0f, {3, 0}, {0, 0}, cBattleInterface::OUTCOME_LOST},
        {"three wins", true, false, 10.0f, {0, 0}, {0, 3}, cBattleInterface::OUTCOME_WON},
        {"losses before another's wins", true, false, 10.0f, {0, 3}, {3, 0}, cBattleInterface::OUTCOME_LOST},
        {"two of each", true, false, 10.0f, {2, 2}, {2, 2}, cBattleInterface::OUTCOME_UNDECIDED},
        {"the song at its end", true, false, 117.0f, {0, 0}, {0, 0}, cBattleInterface::OUTCOME_UNDECIDED},
        {"the song over", true, false, 117.5f, {0, 0}, {0, 0}, cBattleInterface::OUTCOME_WON},
        {"the song over with losses", true, false, 117.5f, {3, 0}, {0, 0}, cBattleInterface::OUTCOME_WON},
        {"never ending", true, true, 500.0f, {3, 3}, {3, 3}, cBattleInterface::OUTCOME_UNDECIDED},
        {"a client", false, false, 500.0f, {3, 0}, {0, 0}, cBattleInterface::OUTCOME_UNDECIDED},
    };
    mBattle->RegisterBosses();
    mBattle->mReady = true;
    for (const tCase& c : cases) {
        mBattle->mHost = c.mHost;
        gDivaBossTuning.mDivaNeverEnd = c.mNeverEnd;
        mBattle->mElapsed = c.mElapsed;
        for (int32_t i = 0; i < 2; ++i) {
            mBattle->mLosses[i] = c.mLosses[i];
            mBattle->mWins[i] = c.mWins[i];
        }
        EXPECT_EQ(mBattle->GetPlayersOutcome(), c.mOutcome) << c.mWhat;
    }
    // The bow comes in the song's last five seconds, unless the song never ends.
    struct tBow {
        bool mNeverEnd;
        float mElapsed;
        bool mBow;
    } bows[] = {{false, 111.9f, false}, {false, 112.1f, true}, {true, 116.0f, false}};
    for (const tBow& b : bows) {
        gDivaBossTuning.mDivaNeverEnd = b.mNeverEnd;
        // Cleared for each row, so a true byte can only come from the update below. mHost is still
        // false from the last outcome row, so the bow is shown to come on a client as well.
        Record()->mFlags[cBattleDiva::BYTE_BOW] = false;
        mBattle->mElapsed = b.mElapsed;
        // A zero step keeps the elapsed time just set. The bow is due 5.0 before 117.0, at 112.0,
        // so 111.9 is too early and 112.1 is not.
        mBattle->UpdateBattle(0.0f);
        EXPECT_EQ(Record()->mFlags[cBattleDiva::BYTE_BOW], b.mBow) << b.mElapsed;
    }
}

TEST_F(BattleDivaTest, TheGamesCodesSetTheBytesCountPerPlayerAndLightTheStage) {
    mBattle->RegisterBosses();
    GiveStageNodes();
    using tEffect = cScriptedDiva::tEffect;
    // A fireworks miss code is its hit code plus 5: A has 9 and 14, Y has 12 and 17. A hit plays
    // effect 290 and a miss 291 at both nodes of the button's list, which is list 0 for A, 1 for X
    // and 2 for Y; B has none. So X missed gives 291 at x 10 and 11. The ice and wire rows change
    // the miss byte and play no effect.
    struct tCase {
        const char* mWhat;
        int32_t mGame, mCode;
        bool mMiss;  // the miss byte after the code, from its opposite
        std::vector<tEffect> mEffects;
    } cases[] = {
        {"fireworks A hit", cBattleDiva::GAME_FIREWORKS, 9, false, {{290, 0.0f}, {290, 1.0f}}},
        {"fireworks B hit", cBattleDiva::GAME_FIREWORKS, 10, false, {}},
        {"fireworks X hit", cBattleDiva::GAME_FIREWORKS, 11, false, {{290, 10.0f}, {290, 11.0f}}},
        {"fireworks Y hit", cBattleDiva::GAME_FIREWORKS, 12, false, {{290, 20.0f}, {290, 21.0f}}},
        {"fireworks A missed", cBattleDiva::GAME_FIREWORKS, 14, true, {{291, 0.0f}, {291, 1.0f}}},
        {"fireworks B missed", cBattleDiva::GAME_FIREWORKS, 15, true, {}},
        {"fireworks X missed", cBattleDiva::GAME_FIREWORKS, 16, true, {{291, 10.0f}, {291, 11.0f}}},
        {"fireworks Y missed", cBattleDiva::GAME_FIREWORKS, 17, true, {{291, 20.0f}, {291, 21.0f}}},
        {"ice good press", cBattleDiva::GAME_ICE, 3, false, {}},
        {"wire window failed", cBattleDiva::GAME_WIRE, 4, true, {}},
        {"ice rest hit", cBattleDiva::GAME_ICE, 8, false, {}},
        {"wire rest missed", cBattleDiva::GAME_WIRE, 13, true, {}},
    };
    for (const tCase& c : cases) {
        // Starts from the opposite value, so a code that leaves the byte alone fails its row.
        Record()->mFlags[cBattleDiva::BYTE_MISS] = !c.mMiss;
        mBattle->mEffects.clear();
        Event(c.mGame, mPlayer, c.mCode);
        EXPECT_EQ(Record()->mFlags[cBattleDiva::BYTE_MISS], c.mMiss) << c.mWhat;
        EXPECT_EQ(mBattle->mEffects, c.mEffects) << c.mWhat;
    }

    // Results: the local player's light the stage and play its sound; another's only count; a word
    // that is no player counts for no one.
    mBattle->mEffects.clear();
    mBattle->mSounds.clear();
    Event(cBattleDiva::GAME_FIREWORKS, mPlayer, cBattleDiva::CODE_WON);
    EXPECT_EQ(mBattle->mWins[0], 1);
    EXPECT_EQ(mBattle->mLocalResult, 0);
    // Three button lists of two nodes each light up, which makes six effects, and DivaGameSuccess
    // plays six times after the single DivaGameWin.
    EXPECT_EQ(mBattle->mEffects.size(), 6u);
    EXPECT_EQ(mBattle->mSounds, (std::vector<std::string>{"DivaGameWin", "DivaGameSuccess", "DivaGameSuccess",
                                                          "DivaGameSuccess", "DivaGameSuccess", "DivaGameSuccess",
                                                          "DivaGameSuccess"}));
    Event(cBattleDiva::GAME_ICE, mPlayer, cBattleDiva::CODE_LOST);
    EXPECT_EQ(mBattle->mLosses[0], 1);
    EXPECT_EQ(mBattle->mLocalResult, 1);
    // The win's effects are still in the list, so only the last entry is looked at: list 3, node
    // 1, hence x 31.
    EXPECT_EQ(mBattle->mEffects.back(), (tEffect{291, 31.0f})) << "the ice game's nodes";
    mBattle->mEffects.clear();
    mBattle->mSounds.clear();
    Event(cBattleDiva::GAME_FIREWORKS, mOther, cBattleDiva::CODE_WON);
    Event(cBattleDiva::GAME_FIREWORKS, mOther, cBattleDiva::CODE_LOST);
    Event(cBattleDiva::GAME_WIRE, mOther, cBattleDiva::CODE_WON);
    EXPECT_EQ(mBattle->mWins[1], 2);
    EXPECT_EQ(mBattle->mLosses[1], 1);
    EXPECT_TRUE(mBattle->mEffects.empty());
    EXPECT_TRUE(mBattle->mSounds.empty());
    EXPECT_EQ(mBattle->mLocalResult, 1) << "another's result is its own";
    for (cGameActor* stray : {static_cast<cGameActor*>(nullptr), mDiva}) {
        Event(cBattleDiva::GAME_FIREWORKS, stray, cBattleDiva::CODE_WON);
        Event(cBattleDiva::GAME_ICE, stray, cBattleDiva::CODE_LOST);
        Event(cBattleDiva::GAME_WIRE, stray, cBattleDiva::CODE_WON);
    }
    // All four counters are summed, so a stray result would show in whichever one it landed. The
    // real ones are 1 + 2 = 3 wins and 1 + 1 = 2 losses.
    EXPECT_EQ(mBattle->mWins[0] + mBattle->mWins[1] + mBattle->mWins[2] + mBattle->mWins[3], 3);
    EXPECT_EQ(mBattle->mLosses[0] + mBattle->mLosses[1] + mBattle->mLosses[2] + mBattle->mLosses[3], 2);

    // The special byte, the wire byte, and the fixed camera from a start.
    Event(cBattleDiva::GAME_WIRE, mPlayer, cBattleDiva::CODE_SPECIAL_ON);
    EXPECT_TRUE(Record()->mFlags[cBattleDiva::BYTE_SPECIAL]);
    Event(cBattleDiva::GAME_ICE, mPlayer, cBattleDiva::CODE_SPECIAL_OFF);
    EXPECT_FALSE(Record()->mFlags[cBattleDiva::BYTE_SPECIAL]);
    tBattleCameraParams framing;
    mBattle->GetBattleCameraSettings(&framing);
    EXPECT_FALSE(framing.mFixed) << "free until a game starts";
    Event(cBattleDiva::GAME_WIRE, mPlayer, cBattleDiva::CODE_START);
    EXPECT_TRUE(Record()->mFlags[cBattleDiva::BYTE_WIRE]);
    EXPECT_FALSE(mBattle->mCameraFree);
    mBattle->GetBattleCameraSettings(&framing);
    EXPECT_TRUE(framing.mFixed);
    EXPECT_FLOAT_EQ(framing.mFixedEye.x, -46.972f);
    EXPECT_FLOAT_EQ(framing.mFixedTarget.z, -132.846f);
    for (int32_t code : {cBattleDiva::CODE_FINISHED, cBattleDiva::CODE_FINISHED_TOO}) {
        // Set again for each code, so both finishing codes are shown to clear it on their own.
        Record()->mFlags[cBattleDiva::BYTE_WIRE] = true;
        Event(cBattleDiva::GAME_WIRE, mPlayer, code);
        EXPECT_FALSE(Record()->mFlags[cBattleDiva::BYTE_WIRE]) << code;
    }
}

TEST_F(BattleDivaTest, AnotherPlayersFireworksStartStartsTheLocalGameAtTheLocalSpeed) {
    cDivaFireworksGameInterface* fireworks = mWorld.Scene().GetDivaFireworksGameInterface();
    ASSERT_NE(fireworks, nullptr);
    mBattle->RegisterBosses();
    // Differs from the initial 1.9, so the speed found in the game's interface must have come from
    // this field.
    mBattle->mFireworksSpeed = 2.2f;
    Event(cBattleDiva::GAME_FIREWORKS, mOther, cBattleDiva::CODE_START);
    EXPECT_EQ(fireworks->GetActor(), mPlayer);
    EXPECT_FLOAT_EQ(fireworks->mSpeed, 2.2f);
    // The game has to be let go between the starts; otherwise the actor check after the second
    // start would pass on what the first one left.
    Event(cBattleDiva::GAME_FIREWORKS, mPlayer, cBattleDiva::CODE_FINISHED);
    EXPECT_EQ(fireworks->GetActor(), nullptr);
    Event(cBattleDiva::GAME_FIREWORKS, mPlayer, cBattleDiva::CODE_START);
    EXPECT_EQ(fireworks->GetActor(), mPlayer);
    Event(cBattleDiva::GAME_FIREWORKS, mPlayer, cBattleDiva::CODE_FINISHED_TOO);
    EXPECT_EQ(fireworks->GetActor(), nullptr);
}

// Two machines over loopback, the battle running on both: the host's fireworks start for its own player
// starts the client's own game too, at the client's speed, and each player's results count on both.
TEST(BattleDivaSession, AFireworksStartReachesTheOtherMachineAndTheResultsCountOnBoth) {
    using gametest::cTwoSceneSession;
    testsupport::tGameObjectFactoryScope factory;
    cTwoSceneSession session;
    constexpr int32_t HOST = cTwoSceneSession::HOST;
    constexpr int32_t CLIENT = cTwoSceneSession::CLIENT;
    cGameServices hostServices{session.Scene(HOST)};
    cGameServices clientServices{session.Scene(CLIENT)};
    battletest::cCharacter definition(cBattleDiva::BOSS_NAME, 18);
    SetActiveOnlineUser(tOnlineUser{true, true, 1});
    cBattleDiva* battles[2] = {};
    cGameActor* players[2][2] = {};
    // Two different speeds tell a client that used its own from one that took the host's.
    const float speeds[2] = {1.9f, 2.5f};
    for (int32_t machine : {HOST, CLIENT}) {
        // A failed ASSERT inside the lambda returns from the lambda alone, so the pointers are
        // checked again after it before the test goes on.
        session.As(machine, [&] {
            cScene& scene = session.Scene(machine);
            tSpawnNPCRequest request;
            request.mCharacter = &definition;
            request.mRequestedSlot = 2;
            cNPCActor* diva = scene.GetActorManager()->SpawnNPC(request);
            ASSERT_NE(diva, nullptr);
            diva->mControlState = 2;
            for (int32_t i = 0; i < 2; ++i) players[machine][i] = scene.GetActorManager()->GetPlayer(i);
            // The battle belongs to the scene's battle manager and is only borrowed here. The cast
            // relies on INDEX being the Diva's place in the array.
            battles[machine] =
                static_cast<cBattleDiva*>(scene.GetAIManager()->GetBattleManager()->mBattles[cBattleDiva::INDEX]);
            battles[machine]->RegisterBosses();
            battles[machine]->mState = cBattleInterface::STATE_RUNNING;
            battles[machine]->mFireworksSpeed = speeds[machine];
        });
        ASSERT_NE(battles[machine], nullptr);
        ASSERT_NE(players[machine][1], nullptr);
    }
    cDivaMinigameBroadcastEvent start;
    start.SetKind1(players[HOST][0], cBattleDiva::CODE_START, -1.0f);
    session.Send(HOST, start);
    session.Pump();
    for (int32_t machine : {HOST, CLIENT}) {
        const cDivaFireworksGameInterface* fireworks = session.Scene(machine).GetDivaFireworksGameInterface();
        ASSERT_NE(fireworks, nullptr);
        // The first index is the machine and the second the player. The host plays as 0 and the
        // client as 1, although the event named player 0.
        EXPECT_EQ(fireworks->GetActor(), players[machine][machine]) << "each machine's own player plays";
        EXPECT_FLOAT_EQ(fireworks->mSpeed, speeds[machine]) << machine;
    }
    cDivaMinigameBroadcastEvent won;
    won.SetKind1(players[HOST][0], cBattleDiva::CODE_WON, -1.0f);
    session.Send(HOST, won);
    cDivaMinigameBroadcastEvent lost;
    lost.SetKind1(players[CLIENT][1], cBattleDiva::CODE_LOST, -1.0f);
    // Each result is sent from the machine whose player it concerns, and the one pump below
    // carries both across.
    session.Send(CLIENT, lost);
    session.Pump();
    for (int32_t machine : {HOST, CLIENT}) {
        // Exactly 1 on the sender too, so a result isn't counted once locally and again from the
        // network.
        EXPECT_EQ(battles[machine]->mWins[0], 1) << machine;
        EXPECT_EQ(battles[machine]->mLosses[1], 1) << machine;
        EXPECT_EQ(battles[machine]->mWins[1] + battles[machine]->mLosses[0], 0) << machine;
        battles[machine]->mState = cBattleInterface::STATE_IDLE;
    }
    SetActiveOnlineUser(tOnlineUser{});
}

}  // namespace
