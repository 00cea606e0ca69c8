// The hamstro ball in a started game scene over a fixture arena: four balls (ids 1 to 4 by colour),
// eleven bouncers (ids 11 to 21) standing ten apart along x, a kind-0 and a kind-1 object (30, 31),
// and zombies made in the scene's zombie manager. The arena records what the minigame asks of it; its
// events go round through the game's broadcast handlers, as on one machine or over loopback.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <tuple>
#include <vector>

#include "source/common/ai/aimanager.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/minigamemanager/minigamehamstroball.h"
#include "source/common/ai/minigamemanager/minigamemanager.h"
#include "source/common/ai/tests/zombiepools.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/assets/assetmanagers/zombiemanager/zombiemanager.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/config.h"
#include "source/common/core/scene.h"
#include "source/common/core/tests/gametestworld.h"
#include "source/common/core/tests/twoscenesession.h"
#include "source/common/storage/gamedata.h"

namespace {

using cBall = cMiniGameHamstroBall;

constexpr intptr_t PROP_BASE = 0x10000;
constexpr int32_t KIND_0_OBJECT = 30;
constexpr int32_t KIND_1_OBJECT = 31;
constexpr float STEP = 0.0625f;  // exact in binary, so the marks fall on known frames
tAIWord Word(int32_t id) { return static_cast<tAIWord>(PROP_BASE + id); }
int32_t BallId(int32_t colour) { return colour + 1; }
int32_t BouncerId(int32_t i) { return 11 + i; }

class cFixtureArena : public cHamstroBallWorld {
public:
    int32_t FindProp(cScene*, const char* name) override {
        for (int32_t colour = 0; colour < 4; ++colour) {
            static const char* const names[] = {"HamsterBall_Red", "HamsterBall_Blue", "HamsterBall_Green",
                                                "HamsterBall_Yellow"};
            if (std::strcmp(name, names[colour]) == 0) return BallId(colour);
        }
        int32_t n = 0;
        if (std::sscanf(name, "bouncer_%d", &n) == 1 && n >= 1 && n <= 11) return BouncerId(n - 1);
        return -1;
    }
    int32_t PropId(tAIWord word) override { return word != 0 ? static_cast<int32_t>(word - PROP_BASE) : -1; }
    cDynamicProp* GetProp(cScene*, int32_t id) override { return reinterpret_cast<cDynamicProp*>(PROP_BASE + id); }
    bool GetPosition(cScene*, int32_t id, COORD3* out) override {
        const auto found = mPositions.find(id);
        if (found != mPositions.end()) {
            *out = found->second;
        } else if (id >= BouncerId(0) && id <= BouncerId(10)) {
            *out = COORD3(10.0f * static_cast<float>(id - BouncerId(0)), 0.0f, 0.0f);
        } else {
            *out = COORD3(0.0f, 1.0f, 0.0f);
        }
        return true;
    }
    COORD3 GetVelocity(cScene*, int32_t id) override { return mVelocities[id]; }
    void ApplyImpulse(cScene*, int32_t id, const COORD3& impulse) override { mImpulses.push_back({id, impulse}); }
    void ApplyForce(cScene*, int32_t id, const COORD3& force) override { mForces.push_back({id, force}); }
    int32_t ObjectKind(cScene*, int32_t id) override {
        if (id >= BouncerId(0) && id <= BouncerId(10)) return 2;
        return id == KIND_0_OBJECT ? 0 : id == KIND_1_OBJECT ? 1 : -1;
    }
    void RemoveProp(cScene*, int32_t id) override { mRemoved.push_back(id); }
    bool ContactPoint(tAIWord, COORD3*) override { return false; }
    void MarkBouncer(cScene*, int32_t) override { ++mMarked; }
    void SetBouncerColour(cScene*, int32_t id, int32_t colour) override { mColours[id] = colour; }
    void FireBouncer(cScene*, int32_t id) override { mFired.push_back(id); }
    void SetCarrierGlow(cScene*, int32_t id, bool on) override { mGlow[id] = on; }
    bool IsBallUsable(cScene*, int32_t) override { return mUsable; }
    bool IsInMobileProp(cScene*, cGameActor*) override { return mInMobileProp; }
    int32_t RiddenRollable(cScene* scene, cGameActor* actor) override {
        for (int32_t player = 0; player < 4; ++player)
            if (mRiding[player] && static_cast<cGameActor*>(scene->GetPlayer(player)) == actor) return BallId(player);
        return -1;
    }
    void SetHeading(cGameActor*, float heading) override { mHeading = heading; }
    void SendAttach(cScene*, cGameActor*, int32_t id, int32_t mode, int32_t routing) override {
        mAttached.push_back({id, mode, routing});
    }
    // A zombie the host makes exists on every machine, as the zombie network carries it.
    int32_t CreateZombie(cScene* scene, int32_t, const COORD3& position) override {
        int32_t index = -1;
        for (cScene* machine : {scene, mMirror}) {
            if (machine == nullptr) continue;
            tZombieCreateRequest request;
            request.mPool = cZombieManager::SHARED_POOL;
            request.mPosition = position;
            cZombieInfo* zombie = machine->GetZombieManager()->CreateZombie(request);
            if (zombie != nullptr && machine == scene) index = zombie->GetZombieIndex();
        }
        if (index >= 0) mCreated.push_back({index, position});
        return index;
    }
    cZombieInfo* GetZombie(cScene* scene, int32_t index) override {
        return scene->GetZombieManager()->ResolveZombieIndex(index);
    }
    void SetZombieState(cScene*, int32_t index, int32_t state) override { mStates[index] = state; }
    bool ConstrainZombie(cScene*, int32_t zombie, int32_t bouncer, float strength) override {
        mConstraints.push_back({zombie, bouncer});
        mStrength = strength;
        return true;
    }
    void PlaceZombie(cScene*, int32_t index, const COORD3& position) override { mPlaced[index] = position; }
    // The explosion travels as the game sends it, for the session tests to count on each machine.
    void ExplodeLimbs(cScene* scene, int32_t zombie, int32_t mask, cGameActor* source, int32_t ball) override {
        mThrown.push_back({zombie, mask, source != nullptr, ball});
        cZombieExplodeLimbsBroadcastEvent explode;
        explode.Set(scene, 8, 5.0f, COORD3(0.0f, 1.0f, 0.0f), mask, GetZombie(scene, zombie), nullptr, nullptr);
        BroadcastMiniGameEvent(scene, explode, BROADCAST_NORMAL, __FILE__, __LINE__);
    }
    void PlayEffect(cScene*, int32_t effect, const COORD3& position) override { mEffects.push_back({effect, position}); }
    int32_t AddLight(cScene*, const char* name, const COORD3&, const COORD4& colour, float parameter, float range,
                     uint32_t kind) override {
        mLightName = name;
        mLightColour = colour;
        mLightValues = {parameter, range, static_cast<float>(kind)};
        return 7;
    }
    void MoveLight(cScene*, int32_t light, const COORD3& position) override {
        mLightMoves.push_back(position);
        mMovedLight = light;
    }
    void RemoveLight(cScene*, int32_t light) override { mRemovedLight = light; }
    bool IsMeshConnected() override { return mMesh; }
    bool PeerHolds(cScene*, int32_t player) override { return player >= 0 && player < 4 && mHeld[player]; }
    uint32_t TimeRandom() override { return mRandom; }

    struct tThrow {
        int32_t mZombie, mMask;
        bool mSource;
        int32_t mBall;
    };
    struct tAttach {
        int32_t mProp, mMode, mRouting;
    };
    cScene* mMirror = nullptr;
    std::map<int32_t, COORD3> mPositions;
    std::map<int32_t, COORD3> mVelocities;
    std::vector<std::pair<int32_t, COORD3>> mImpulses, mForces, mCreated;
    std::vector<int32_t> mRemoved, mFired;
    int32_t mMarked = 0;
    std::map<int32_t, int32_t> mColours, mStates;
    std::map<int32_t, bool> mGlow;
    bool mUsable = true;
    bool mInMobileProp = false;
    bool mRiding[4] = {};
    float mHeading = 0.0f;
    std::vector<tAttach> mAttached;
    std::vector<std::pair<int32_t, int32_t>> mConstraints;
    float mStrength = 0.0f;
    std::map<int32_t, COORD3> mPlaced;
    std::vector<tThrow> mThrown;
    std::vector<std::pair<int32_t, COORD3>> mEffects;
    const char* mLightName = "";
    COORD4 mLightColour;
    std::vector<float> mLightValues;
    std::vector<COORD3> mLightMoves;
    int32_t mMovedLight = -1;
    int32_t mRemovedLight = -1;
    bool mMesh = false;
    bool mHeld[4] = {true, true, false, false};
    uint32_t mRandom = 0;
};

// Saves what a test changes of the process: the installed arena, the game data and the timer switch.
struct tSavedState {
    tSavedState() : mWorld(GetHamstroBallWorld()), mPaused(gConfig.pause_minigame_timer), mOwnGameData(cGameData::Instance() == nullptr) {
        cGameData::Create();
    }
    ~tSavedState() {
        SetHamstroBallWorld(mWorld);
        gConfig.pause_minigame_timer = mPaused;
        if (mOwnGameData) cGameData::Destroy();
    }
    cHamstroBallWorld* mWorld;
    uint8_t mPaused;
    bool mOwnGameData;
};

cBall* StartBall(cScene& scene) {
    cMiniGameManager* minigames = scene.GetAIManager()->GetMiniGameManager();
    minigames->StartMiniGame(cBall::TYPE);
    auto* ball = dynamic_cast<cBall*>(minigames->GetMiniGameByType(cBall::TYPE));
    if (ball != nullptr) ball->StartPlay();
    return ball;
}

class HamstroBallArena : public ::testing::Test {
protected:
    HamstroBallArena() {
        SetHamstroBallWorld(&mArena);
        testsupport::PrepareZombiePools(*mWorld.Scene().GetZombieManager());
        mWorld.ActivePlayer(0);
        mWorld.ActivePlayer(1);
        mBall = StartBall(mWorld.Scene());
        gConfig.pause_minigame_timer = 1;
        for (int32_t player = 0; player < 2; ++player)
            if (mBall != nullptr) mBall->SetAssociatedBall(player, BallId(player));
    }
    void Frames(int32_t count) {
        for (int32_t n = 0; n < count; ++n) mBall->UpdateFrame(STEP);
    }
    cGameActor* Player(int32_t index) { return mWorld.Scene().GetPlayer(index); }
    // The carrier as the intro's last announcement leaves it: the full reaction for later changes.
    void AnnounceFirstCarrier() {
        mBall->SetCarrier(0);
        mBall->SetCarrier(0);
    }

    tSavedState mSaved;
    cFixtureArena mArena;
    gametest::cGameWorld mWorld;
    cBall* mBall = nullptr;
};

// ---- The pure rules ----

TEST(HamstroBallRules, TheLimbMaskSetsEachBitAboveSevenHundredFiftyAndOneHundredTwentyEightForNone) {
    struct {
        uint32_t draws[8];
        int32_t mask;
    } const cases[] = {
        {{0, 0, 0, 0, 0, 0, 0, 0}, 128},
        {{750, 750, 750, 750, 750, 750, 750, 750}, 128},  // not above 750
        {{751, 0, 0, 0, 0, 0, 0, 0}, 1},
        {{0, 0, 0, 0, 0, 0, 0, 1000}, 128},
        {{1001 + 751, 0, 1000, 0, 0, 0, 0, 0}, 5},  // taken modulo 1001
        {{800, 800, 800, 800, 800, 800, 800, 800}, 255},
    };
    for (const auto& c : cases) EXPECT_EQ(cBall::LimbMask(c.draws), c.mask) << c.draws[0];
}

TEST(HamstroBallRules, TheApproachSpeedIsTheRelativeVelocityAlongTheLineBetweenTheBalls) {
    struct {
        COORD3 carrierAt, carrierVelocity, challengerAt, challengerVelocity;
        float speed;
    } const cases[] = {
        {{0, 0, 0}, {0, 0, 0}, {2, 0, 0}, {0, 0, 0}, 0.0f},    // at rest
        {{0, 0, 0}, {0, 0, 0}, {2, 0, 0}, {-3, 0, 0}, 3.0f},   // rammed along the line
        {{0, 0, 0}, {0, 0, 5}, {2, 0, 0}, {0, 0, -5}, 0.0f},   // passing side by side
        {{0, 0, 0}, {1, 0, 0}, {0, 0, 0}, {-1, 0, 0}, 0.0f},   // at one point: no line
        {{0, 0, 0}, {0.5f, 0, 0}, {2, 0, 2}, {0, 0, 0}, 0.5f / std::sqrt(2.0f)},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(cBall::ApproachSpeed(c.carrierAt, c.carrierVelocity, c.challengerAt, c.challengerVelocity), c.speed,
                    1e-5f);
}

// ---- One machine ----

TEST_F(HamstroBallArena, SetupFindsTheBouncersLightsTheArenaEntersTheLocalBallAndOnlyRecordsTheFirstCarrier) {
    ASSERT_NE(mBall, nullptr);
    EXPECT_EQ(mArena.mMarked, 11);
    for (int32_t i = 0; i < 11; ++i) EXPECT_EQ(mArena.mColours[BouncerId(i)], i & 3) << i;
    EXPECT_STREQ(mArena.mLightName, "hamstrolight");
    EXPECT_FLOAT_EQ(mArena.mLightColour.x, 3.0f);
    EXPECT_FLOAT_EQ(mArena.mLightColour.w, 1.0f);
    EXPECT_EQ(mArena.mLightValues, (std::vector<float>{1.4f, 5.0f, 7.0f}));
    EXPECT_EQ(mBall->mArenaLight, 7);
    EXPECT_FLOAT_EQ(mBall->mTimeLimit, 120.0f);
    EXPECT_FLOAT_EQ(mBall->mExtraTime, 0.0f);
    COORD3 point;
    ASSERT_TRUE(mBall->GetPoint(10, &point));
    EXPECT_FLOAT_EQ(point.x, 100.0f);
    // The local player enters the red ball: a small push, heading pi and the enter mode.
    ASSERT_EQ(mArena.mAttached.size(), 1u);
    EXPECT_EQ(mArena.mAttached[0].mProp, BallId(0));
    EXPECT_EQ(mArena.mAttached[0].mMode, 1);
    ASSERT_FALSE(mArena.mImpulses.empty());
    EXPECT_FLOAT_EQ(mArena.mImpulses[0].second.z, -0.1f);
    EXPECT_FLOAT_EQ(mArena.mHeading, 3.1415927f);
    // The first carrier came back through the handler, recorded only.
    EXPECT_EQ(mBall->mPlayerCarryingSurvivor, 0);
    EXPECT_EQ(mBall->GetChasingPlayerIndex(), 0);
    EXPECT_EQ(mBall->mAnnouncementsLeft, 1);
    EXPECT_TRUE(mArena.mGlow.empty());
}

TEST_F(HamstroBallArena, TheSecondAnnouncementLightsTheBallsAndLaterChangesKeepTheFlagsRight) {
    struct {
        int32_t carrier;
        int32_t leftAfter;
        bool glowRed, glowBlue;
        int32_t colour;
    } const steps[] = {
        {0, 0, true, false, 0},   // the intro's randomiser: the balls light
        {1, 0, false, true, 1},   // a change runs the full reaction
        {2, 0, false, false, 2},  // a carrier without a ball: the others still right
        {4, 0, false, false, 4},  // none
    };
    for (const auto& s : steps) {
        mBall->mScoreAccumulator = 900;
        mBall->SetCarrier(s.carrier);
        EXPECT_EQ(mBall->mPlayerCarryingSurvivor, s.carrier);
        EXPECT_EQ(mBall->mAnnouncementsLeft, s.leftAfter) << s.carrier;
        EXPECT_EQ(mArena.mGlow[BallId(0)], s.glowRed) << s.carrier;
        EXPECT_EQ(mArena.mGlow[BallId(1)], s.glowBlue) << s.carrier;
        EXPECT_EQ(mArena.mColours[BouncerId(5)], s.colour) << s.carrier;
        EXPECT_EQ(mBall->mScoreAccumulator, 500) << s.carrier;
    }
}

TEST_F(HamstroBallArena, EachBouncerTheCarrierHitsPaysTheAccumulatorAndABouncerStillDueTakesNoSecondHit) {
    AnnounceFirstCarrier();
    Frames(1);  // every bouncer raises its first zombie
    for (int32_t i = 0; i < 11; ++i) ASSERT_GE(mBall->mBouncers[i].mZombie, 0) << i;
    EXPECT_EQ(mArena.mStates[mBall->mBouncers[0].mZombie], cBall::ZOMBIE_STATE_BOUNCER);
    struct {
        int32_t bouncer;
        float ballHeight;
        int32_t bonusBefore;  // AddCarrierBonus calls before the hit
        int32_t score;        // the carrier's score after it
    } const hits[] = {
        {0, 1.0f, 0, 500},   // pays 500 and resets it
        {1, 1.0f, 0, 1000},  // the next pays 500 again
        {0, 1.0f, 0, 1000},  // its zombie is still due: ignored
        {2, 4.0f, 0, 1000},  // too high to bounce off
        {3, 1.0f, 1, 1700},  // the bonus made it 700
    };
    for (const auto& h : hits) {
        for (int32_t n = 0; n < h.bonusBefore; ++n) {
            mBall->AddCarrierBonus(Player(1));  // not the local player: nothing
            mBall->AddCarrierBonus(Player(0));
        }
        mArena.mPositions[BallId(0)] = COORD3(10.0f * static_cast<float>(h.bouncer) + 1.0f, h.ballHeight, 0.0f);
        mBall->mPlayers[0].mPendingImpulse = COORD3(0.0f, 0.0f, 0.0f);
        mBall->OnObjectsCollided(Word(BallId(0)), Word(BouncerId(h.bouncer)), 0);
        EXPECT_EQ(mBall->GetScore(0), h.score) << h.bouncer;
        EXPECT_EQ(mBall->mScoreAccumulator, 500) << h.bouncer;
        const COORD3 push = mBall->mPlayers[0].mPendingImpulse;
        if (h.ballHeight < 4.0f) {
            // Away from the bouncer, a little up, between 5 and 12 strong for the carrier.
            EXPECT_GT(push.x, 0.0f);
            EXPECT_GE(push.Length(), 5.0f - 1e-4f);
            EXPECT_LE(push.Length(), 12.0f + 1e-4f);
        } else {
            EXPECT_FLOAT_EQ(push.Length(), 0.0f);
        }
    }
    // While the local player does not carry, his ball bounces off at a fifth of the strength and
    // scores nothing.
    mBall->mPlayerCarryingSurvivor = 1;
    mArena.mPositions[BallId(0)] = COORD3(41.0f, 1.0f, 0.0f);
    mBall->OnObjectsCollided(Word(BouncerId(4)), Word(BallId(0)), 0);
    const float weak = mBall->mPlayers[0].mPendingImpulse.Length();
    EXPECT_GE(weak, 5.0f * 0.2f - 1e-4f);
    EXPECT_LE(weak, 12.0f * 0.2f + 1e-4f);
    EXPECT_EQ(mBall->GetScore(0), 1700);
    mBall->mPlayerCarryingSurvivor = 0;
    // The pending push reaches the ball on the next frame, once.
    mArena.mImpulses.clear();
    Frames(2);
    ASSERT_EQ(mArena.mImpulses.size(), 1u);
    EXPECT_EQ(mArena.mImpulses[0].first, BallId(0));
    // After the time limit a hit scores nothing.
    mBall->mClock = mBall->mTimeLimit;
    mArena.mPositions[BallId(0)] = COORD3(51.0f, 1.0f, 0.0f);
    mBall->OnObjectsCollided(Word(BallId(0)), Word(BouncerId(5)), 0);
    EXPECT_EQ(mBall->GetScore(0), 1700);
}

TEST_F(HamstroBallArena, ABouncerFiresAtOncePlaysItsEffectThrowsItsZombieAfterAQuarterAndRaisesANewOneThatRisesInASecond) {
    AnnounceFirstCarrier();
    Frames(1);
    const int32_t first = mBall->mBouncers[0].mZombie;
    ASSERT_GE(first, 0);
    mArena.mCreated.clear();
    mArena.mPositions[BallId(0)] = COORD3(1.0f, 1.0f, 0.0f);
    mBall->OnObjectsCollided(Word(BallId(0)), Word(BouncerId(0)), 0);
    ASSERT_EQ(mBall->mBouncers[0].mSendActivation, 1);
    // Frame by frame of 1/16 s: what has happened by the end of each.
    struct {
        int32_t frame;
        size_t fired, effects, thrown, created;
    } const marks[] = {
        {1, 1, 1, 0, 0},    // the activation, and the 0.95 mark
        {4, 1, 1, 0, 0},    // the timer stands at 0.75: not yet below
        {5, 1, 1, 1, 0},    // the throw, 0.25 s (and a frame) after the hit
        {16, 1, 1, 1, 0},   // the timer has run out
        {17, 1, 1, 1, 1},   // the new zombie
    };
    int32_t frame = 0;
    for (const auto& m : marks) {
        Frames(m.frame - frame);
        frame = m.frame;
        EXPECT_EQ(mArena.mFired.size(), m.fired) << m.frame;
        EXPECT_EQ(mArena.mEffects.size(), m.effects) << m.frame;
        EXPECT_EQ(mArena.mThrown.size(), m.thrown) << m.frame;
        EXPECT_EQ(mArena.mCreated.size(), m.created) << m.frame;
    }
    EXPECT_EQ(mArena.mFired[0], BouncerId(0));
    EXPECT_EQ(mArena.mEffects[0].first, 111);
    EXPECT_FLOAT_EQ(mArena.mEffects[0].second.y, 2.1f);
    EXPECT_EQ(mArena.mThrown[0].mZombie, first);
    EXPECT_NE(mArena.mThrown[0].mMask, 0);
    EXPECT_TRUE(mArena.mThrown[0].mSource);
    EXPECT_EQ(mArena.mThrown[0].mBall, BallId(0));
    // Made 3.0 above the bouncer, then held to it and rising from 3.0 below to 2.1 above in a second.
    EXPECT_FLOAT_EQ(mArena.mCreated[0].second.y, 3.0f);
    const int32_t raised = mBall->mBouncers[0].mZombie;
    ASSERT_GE(raised, 0);
    EXPECT_FLOAT_EQ(mArena.mPlaced[raised].y, -3.0f);
    Frames(8);
    EXPECT_FLOAT_EQ(mArena.mPlaced[raised].y, 0.5f * 2.1f - 0.5f * 3.0f);
    Frames(8);
    EXPECT_FLOAT_EQ(mArena.mPlaced[raised].y, 2.1f);
    EXPECT_FLOAT_EQ(mArena.mStrength, 2.0f);
    EXPECT_EQ(mArena.mConstraints.back(), std::make_pair(raised, BouncerId(0)));
}

TEST_F(HamstroBallArena, ARamStealsOnlyWithAnApproachAndNotAgainWithinTwoSeconds) {
    AnnounceFirstCarrier();
    mArena.mPositions[BallId(0)] = COORD3(0.0f, 1.0f, 0.0f);
    mArena.mPositions[BallId(1)] = COORD3(2.0f, 1.0f, 0.0f);
    struct {
        float blueSpeed;  // towards the carrier along the line
        int32_t framesBefore;
        int32_t carrier;
    } const rams[] = {
        {0.0f, 0, 0},    // both at rest: nothing
        {0.5f, 0, 1},    // any approach steals
        {-3.0f, 8, 1},   // a second ram within 2 s: nothing
        {-3.0f, 24, 0},  // after 2 s the carry goes back
    };
    for (const auto& r : rams) {
        Frames(r.framesBefore);
        mArena.mVelocities[BallId(1)] = COORD3(-r.blueSpeed, 0.0f, 0.0f);
        mBall->OnObjectsCollided(Word(BallId(0)), Word(BallId(1)), 0);
        EXPECT_EQ(mBall->mPlayerCarryingSurvivor, r.carrier) << r.blueSpeed;
    }
    // Balls at one point steal nothing; nor do two balls neither of which carries.
    Frames(40);
    mArena.mPositions[BallId(1)] = mArena.mPositions[BallId(0)];
    mBall->OnObjectsCollided(Word(BallId(1)), Word(BallId(0)), 0);
    EXPECT_EQ(mBall->mPlayerCarryingSurvivor, 0);
    mBall->OnBallContact(1, 2);
    EXPECT_EQ(mBall->mPlayerCarryingSurvivor, 0);
}

TEST_F(HamstroBallArena, WithNobodyCarryingAKindZeroObjectMakesTheToucherTheCarrierAndPaysHim) {
    AnnounceFirstCarrier();
    mBall->SetCarrier(cBall::NO_CARRIER);
    mBall->OnObjectsCollided(Word(BallId(1)), Word(KIND_1_OBJECT), 0);
    EXPECT_EQ(mBall->mPlayerCarryingSurvivor, cBall::NO_CARRIER);
    mBall->OnObjectsCollided(Word(BallId(1)), Word(KIND_0_OBJECT), 0);
    EXPECT_EQ(mBall->mPlayerCarryingSurvivor, 1);
    EXPECT_EQ(mBall->GetScore(1), 500);
    // With a carrier it changes nothing.
    mBall->OnObjectsCollided(Word(BallId(0)), Word(KIND_0_OBJECT), 0);
    EXPECT_EQ(mBall->mPlayerCarryingSurvivor, 1);
    EXPECT_EQ(mBall->GetScore(0), 0);
}

TEST_F(HamstroBallArena, TheLaunchPushesTheLocalBallFromTenSecondsUntilItIsLowAndTheLightFollowsTheCarrier) {
    AnnounceFirstCarrier();
    struct {
        float clock, height;
        size_t forces;
        uint8_t done;
    } const frames[] = {
        {9.0f, 5.0f, 0, 0}, {10.5f, 5.0f, 1, 0}, {11.0f, 4.0f, 2, 0}, {11.5f, 2.5f, 3, 1}, {12.0f, 5.0f, 3, 1},
    };
    for (const auto& f : frames) {
        mBall->mClock = f.clock;
        mArena.mPositions[BallId(0)] = COORD3(4.0f, f.height, 6.0f);
        Frames(1);
        EXPECT_EQ(mArena.mForces.size(), f.forces) << f.clock;
        EXPECT_EQ(mBall->mLaunchDone, f.done) << f.clock;
    }
    EXPECT_FLOAT_EQ(mArena.mForces[0].second.z, -6000.0f);
    EXPECT_EQ(mArena.mForces[0].first, BallId(0));
    ASSERT_FALSE(mArena.mLightMoves.empty());
    EXPECT_FLOAT_EQ(mArena.mLightMoves.back().z, 6.0f);
    EXPECT_EQ(mArena.mMovedLight, 7);
    // Stop takes every rider out of his ball, on this machine only; the clean-up removes the light.
    mArena.mRiding[0] = mArena.mRiding[1] = true;
    mArena.mAttached.clear();
    mBall->Stop();
    ASSERT_EQ(mArena.mAttached.size(), 2u);
    EXPECT_EQ(mArena.mAttached[1].mProp, BallId(1));
    EXPECT_EQ(mArena.mAttached[1].mMode, 2);
    EXPECT_EQ(mArena.mAttached[1].mRouting, BROADCAST_LOCAL_ONLY);
    mBall->Cleanup();
    EXPECT_EQ(mArena.mRemovedLight, 7);
    EXPECT_EQ(mBall->mPlayerCarryingSurvivor, cBall::NO_CARRIER);
}

TEST_F(HamstroBallArena, ALeavingCarrierHandsTheCarryOnOnlyToAPresentPlayer) {
    AnnounceFirstCarrier();
    struct {
        int32_t carrier, leaving;
        bool heirPresent;
        int32_t after;
    } const cases[] = {
        {0, 0, true, 1},   // player 0 leaves: player 1
        {1, 1, true, 0},   // another: player 0
        {0, 0, false, 4},  // an absent heir: nobody, so the next object hit takes it
        {0, 2, true, 0},   // not the carrier: unchanged
    };
    for (const auto& c : cases) {
        mBall->SetCarrier(c.carrier);
        const int32_t heir = c.leaving == 0 ? 1 : 0;
        Player(heir)->SetInactive(!c.heirPresent);
        mArena.mRemoved.clear();
        mBall->RemovePlayer(c.leaving);
        EXPECT_EQ(mBall->mPlayerCarryingSurvivor, c.after) << c.carrier << " " << c.leaving;
        EXPECT_EQ(mArena.mRemoved, std::vector<int32_t>{BallId(c.leaving)});
        EXPECT_EQ(mBall->mPlayers[c.leaving].mAssociatedBall, -1);
        Player(heir)->SetInactive(false);
        mBall->SetAssociatedBall(c.leaving, BallId(c.leaving));
    }
}

TEST_F(HamstroBallArena, EnteringTheBallWaitsForAFreeUsableBall) {
    struct {
        bool inMobileProp, usable;
        size_t attached;
    } const cases[] = {{true, true, 0}, {false, false, 0}, {false, true, 1}};
    for (const auto& c : cases) {
        mArena.mAttached.clear();
        mArena.mInMobileProp = c.inMobileProp;
        mArena.mUsable = c.usable;
        mBall->Setup();
        EXPECT_EQ(mArena.mAttached.size(), c.attached) << c.inMobileProp << c.usable;
    }
}

// ---- Two machines over loopback ----

int32_t gExplosions[2] = {};
void CountExplosionOnHost(cScene*, const tBroadcastMessage&, cBroadcastEvent*) { ++gExplosions[0]; }
void CountExplosionOnClient(cScene*, const tBroadcastMessage&, cBroadcastEvent*) { ++gExplosions[1]; }

class HamstroBallSession : public ::testing::Test {
protected:
    HamstroBallSession() {
        SetHamstroBallWorld(&mArena);
        for (int32_t machine : {0, 1}) {
            mSession.As(machine, [&] {
                cScene& scene = mSession.Scene(machine);
                testsupport::PrepareZombiePools(*scene.GetZombieManager());
                for (int32_t player = 0; player < 2; ++player) {
                    cPlayerActor* actor = scene.GetActorManager()->GetPlayer(player);
                    actor->ResetForPlayer(player);
                    actor->SetInactive(false);
                }
                scene.GetAIManager()->GetBroadcastManager()->SetHandler(
                    cZombieExplodeLimbsBroadcastEvent::TYPE, machine == 0 ? CountExplosionOnHost : CountExplosionOnClient);
            });
        }
        gExplosions[0] = gExplosions[1] = 0;
        gConfig.pause_minigame_timer = 1;
        mArena.mMesh = true;
        mArena.mRandom = 3;  // drawn among the two held indices: player 1 first
        for (int32_t machine : {0, 1}) {
            mArena.mMirror = machine == 0 ? &mSession.Scene(1) : nullptr;
            mSession.As(machine, [&] { mGames[machine] = StartBall(mSession.Scene(machine)); });
        }
        mSession.Pump();
        for (int32_t machine : {0, 1})
            for (int32_t player = 0; player < 2; ++player) mGames[machine]->SetAssociatedBall(player, BallId(player));
        mArena.mMirror = &mSession.Scene(1);
    }
    // A frame of each machine, and what they sent delivered.
    void Frames(int32_t count) {
        for (int32_t n = 0; n < count; ++n) {
            for (int32_t machine : {0, 1}) mSession.As(machine, [&] { mGames[machine]->UpdateFrame(STEP); });
            mSession.Pump();
        }
    }
    void Announce(int32_t machine, int32_t carrier) {
        cHamstroBallActionBroadcastEvent event;
        event.SetPlayer(carrier);
        mSession.Send(machine, event);
        mSession.Pump();
    }
    void Collide(int32_t machine, int32_t a, int32_t b) {
        mSession.As(machine, [&] { mGames[machine]->OnObjectsCollided(Word(a), Word(b), 0); });
        mSession.Pump();
    }

    tSavedState mSaved;
    cFixtureArena mArena;
    gametest::cTwoSceneSession mSession;
    cBall* mGames[2] = {};
};

TEST_F(HamstroBallSession, TheMachinesAgreeOnTheCarrierTheScoresAndTheBouncersCycle) {
    ASSERT_TRUE(mGames[0] != nullptr && mGames[1] != nullptr);
    // The host drew the first carrier among the held indices and kept the balls of held ones only.
    EXPECT_EQ(mArena.mRemoved, (std::vector<int32_t>{BallId(2), BallId(3)}));
    for (int32_t machine : {0, 1}) EXPECT_EQ(mGames[machine]->mPlayerCarryingSurvivor, 1) << machine;
    // The intro's two announcements; a client's word on the carrier counts for nothing.
    Announce(0, 1);
    Announce(0, 1);
    Announce(1, 0);
    for (int32_t machine : {0, 1}) {
        EXPECT_EQ(mGames[machine]->mPlayerCarryingSurvivor, 1) << machine;
        EXPECT_EQ(mGames[machine]->mAnnouncementsLeft, 0) << machine;
    }
    Frames(1);  // the host raises the first zombies, and both machines hear of them
    const int32_t riding = mGames[0]->mBouncers[2].mZombie;
    ASSERT_GE(riding, 0);
    EXPECT_EQ(mGames[1]->mBouncers[2].mZombie, riding);
    // The client's carrier rolls into bouncer 2: the host decides, both machines score and fire.
    mArena.mPositions[BallId(1)] = COORD3(21.0f, 1.0f, 0.0f);
    Collide(1, BallId(1), BouncerId(2));
    for (int32_t machine : {0, 1}) EXPECT_EQ(mGames[machine]->GetScore(1), 500) << machine;
    Frames(1);
    for (int32_t machine : {0, 1}) EXPECT_GT(mGames[machine]->mBouncers[2].mFireTimer, 0.9f) << machine;
    Frames(4);
    EXPECT_EQ(gExplosions[0], 1);
    EXPECT_EQ(gExplosions[1], 1);
    EXPECT_EQ(mArena.mThrown.size(), 1u) << "the host throws, once";
    Frames(12);
    const int32_t raised = mGames[0]->mBouncers[2].mZombie;
    ASSERT_GE(raised, 0);
    EXPECT_NE(raised, riding);
    EXPECT_EQ(mGames[1]->mBouncers[2].mZombie, raised);
    // The host's ball rams the carrier: the carry comes to the host's player on both machines; a
    // second ram within 2 s changes nothing.
    mArena.mPositions[BallId(0)] = COORD3(25.0f, 1.0f, 0.0f);
    mArena.mVelocities[BallId(0)] = COORD3(-2.0f, 0.0f, 0.0f);
    Collide(0, BallId(0), BallId(1));
    for (int32_t machine : {0, 1}) EXPECT_EQ(mGames[machine]->mPlayerCarryingSurvivor, 0) << machine;
    mArena.mVelocities[BallId(1)] = COORD3(4.0f, 0.0f, 0.0f);
    Frames(4);
    Collide(1, BallId(1), BallId(0));
    for (int32_t machine : {0, 1}) EXPECT_EQ(mGames[machine]->mPlayerCarryingSurvivor, 0) << machine;
    // The carrier leaves: the host gives the carry to player 1 on both machines.
    mSession.As(0, [&] { mGames[0]->RemovePlayer(0); });
    mSession.Pump();
    for (int32_t machine : {0, 1}) EXPECT_EQ(mGames[machine]->mPlayerCarryingSurvivor, 1) << machine;
}

// Out-of-table bouncers and players are refused even from the host.
TEST_F(HamstroBallSession, TheHostsBouncerAndCarrierWordsOutsideTheirTablesAreRefused) {
    ASSERT_TRUE(mGames[0] != nullptr && mGames[1] != nullptr);
    const int32_t before = mGames[1]->mPlayerCarryingSurvivor;
    Announce(0, 5);
    Announce(0, -1);
    EXPECT_EQ(mGames[1]->mPlayerCarryingSurvivor, before);
    for (int32_t index : {-1, 11}) {
        cHamstroBallActionBroadcastEvent fire;
        fire.SetBumper(index);
        mSession.Send(0, fire);
        cHamstroBallActionBroadcastEvent zombie;
        zombie.SetBumperZombie(index, nullptr);
        mSession.Send(0, zombie);
    }
    mSession.Pump();
    EXPECT_TRUE(mArena.mFired.empty());
    // A client's bouncer activation counts for nothing either.
    cHamstroBallActionBroadcastEvent fire;
    fire.SetBumper(3);
    mSession.Send(1, fire);
    mSession.Pump();
    EXPECT_TRUE(mArena.mFired.empty());
}

}  // namespace
