// The two-actor tests, the interaction weight and the follow speed, the scans of the zombies around an
// actor (touches, bump, attack targets, chasing zones) and a survivor's calls and fear, on a small
// fixture of zombies placed around a player and a survivor; the weapon prompt's checks, follower slots,
// heads, an NPC's interaction and the scoring of candidates.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "library/systemlib/common/timer.h"
#include "library/physicslib/common/physicsobject.h"
#include "library/renderlib/common/boneslots.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/tests/testprops.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/assets/assetfactoryobjects/item/actoritems.h"
#include "source/common/assets/assetmanagers/zombiemanager/zombiemanager.h"
#include "source/common/assets/gameactors/actorstatusinfo/npcaudio.h"
#include "source/common/assets/gameactors/actorstatusinfo/npcstatusinfo.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/assets/gameactors/tests/animstatefixture.h"
#include "source/common/core/config.h"
#include "source/common/core/scene.h"
#include "source/common/online/onlinesession.h"
#include "source/common/online/testing/onlinetesthook.h"

namespace {

// The time that ThreatClock hands out, in seconds. It moves only where a test sets it, so the age
// of a found threat is exact. The weapon prompt test also borrows its address as a pointer that is
// merely not null.
float gThreatClock = 0.0f;
// Stands in for the status info's clock through mClock. It ignores which actor asks, and time
// stands still between two calls unless a test moves gThreatClock.
float ThreatClock(const cActorStatusInfo&) { return gThreatClock; }

constexpr float DEG = 3.14159265358979f / 180.0f;

// Plays nothing: keeps what was said and answers the ranges it was given.
class tHeardAudio : public cNPCAudio {
public:
    // Minimum and maximum come back equal, so a delay drawn between them is a known number: 5 for
    // "SurvivorCallRange", 20 for another name. When it returns false, both references are left as
    // the caller had them.
    bool GetRange(const char* name, float& minimum, float& maximum) override {
        if (!mHasRanges) return false;
        minimum = std::string(name) == "SurvivorCallRange" ? 5.0f : 20.0f;
        maximum = minimum;
        return true;
    }
    // Keeps the names in the order they were played and drops the actor, so a test can check what
    // was said and how often, but not by whom.
    void Play(cGameActor*, const char* name) override { mSaid.emplace_back(name); }
    // Set to false by a test to run the caller's path for a range that cannot be found.
    bool mHasRanges = true;
    std::vector<std::string> mSaid;
};

// The player stands at the origin with heading 0, which looks along +z, and the NPC 1 m ahead of
// it. GoogleTest builds a new fixture for each test, so members need no resetting between tests;
// gConfig and the installed audio are global and do.
class Interaction : public ::testing::Test {
protected:
    // The size of both mZombies and mInfos. AddZombie takes the next index without a check, so a
    // test may add at most 12 zombies before it sets mZombieCount back.
    static constexpr int32_t NUM_ZOMBIES = 12;
    void SetUp() override {
        mSurvivorItem.SetName("srv_bob", 7);
        // The NPC works from this very item, so a test that later changes mSurvivorItem's name,
        // type or flags changes what the NPC's checks see, without setting the definition again.
        mNPC.SetCharacterDefinition(&mSurvivorItem);
        mPlayer.SetPosition(COORD3(0.0f, 0.0f, 0.0f));
        mPlayer.SetHeading(0.0f);
        mNPC.SetPosition(COORD3(0.0f, 0.0f, 1.0f));
        // Installed for the whole process, not for this fixture alone. TearDown has to take it out
        // again before mAudio is destroyed, or the next caller would reach a dead object.
        cNPCAudio::Install(&mAudio);
        // Saved because a test may switch settings in the global configuration, such as
        // zombies_ignore_all_humans, which would otherwise leak into the tests that run after it.
        mSavedConfig = gConfig;
    }
    // Both steps set fixed values, so running it more than once in a test ends in the same state.
    // After it the fixture's audio is no longer installed.
    void TearDown() override {
        cNPCAudio::Install(nullptr);
        gConfig = mSavedConfig;
    }
    // A living zombie of the body type at the position, chasing the actor when one is given.
    cZombieInfo* AddZombie(const COORD3& position, cGameActor* chases = nullptr, int32_t bodyType = 0) {
        // One index picks both the record and its update info, so mInfos[i] belongs to
        // mZombies[i]. Tests rely on this and address zombies by the order in which they were
        // added.
        const int32_t index = mZombieCount++;
        cZombieInfo* zombie = mZombies.TakeInUse(index, bodyType);
        zombie->StorePosition(position);
        zombie->mUpdateInfo = &mInfos[index];
        zombie->MarkUpdating(true);
        if (chases != nullptr) {
            // A target takes three writes that must agree: the entry itself, the number of
            // entries, and the index of the current one. GetCurrentTarget goes by that index, so
            // an entry alone would not make the zombie a chaser.
            mInfos[index].mTargets[0] = {tZombieTarget::KIND_ACTOR, chases, 0.0f};
            mInfos[index].mNumTargets = 1;
            mInfos[index].mCurrentTarget = 0;
        }
        // The scans are given the manager, not the record array, so a zombie has to be entered
        // here to be found by them.
        mManager.AddUpdatingZombie(zombie);
        return zombie;
    }
    cNPCStatusInfo& NPC() { return *mNPC.GetNPCStatusInfo(); }
    cHumanStatusInfo& Player() { return mPlayer.GetStatusInfo(); }

    cPlayerActor mPlayer{nullptr, 0, 1};
    cNPCActor mNPC{nullptr, 112, 48, 2, 32, 28};
    cSurvivorItem mSurvivorItem;
    cZombieRecordArray mZombies{NUM_ZOMBIES};
    tZombieUpdateInfo mInfos[NUM_ZOMBIES];
    // Declared after the records and the update infos, so it is destroyed before them and does not
    // outlive the zombies it lists.
    cZombieManager mManager{nullptr};
    int32_t mZombieCount = 0;
    tHeardAudio mAudio;
    tConfig mSavedConfig;
};

TEST_F(Interaction, FrontAndRangeHoldUpToTheirEdges) {
    // The two checks have different edges. Front includes 60 degrees to either side but ends
    // before 1.5 m; range ignores the angle and ends before 15 m. So 60 degrees passes and 61
    // fails, 1.4 m passes and 1.5 m fails, and 14.99 m passes while 15 m fails.
    const struct {
        float mAngleDegrees, mDistance;
        bool mFront, mRange;
    } cases[] = {
        {0.0f, 1.0f, true, true},    {59.9f, 1.0f, true, true},   {60.0f, 1.0f, true, true},
        {61.0f, 1.0f, false, true},  {-60.0f, 1.4f, true, true},  {0.0f, 1.5f, false, true},
        {180.0f, 0.5f, false, true}, {0.0f, 14.99f, false, true}, {0.0f, 15.0f, false, false},
    };
    for (const auto& c : cases) {
        const float a = c.mAngleDegrees * DEG;
        // The sine goes on x and the cosine on z because heading 0 looks along +z: 0 degrees is
        // straight ahead, 180 degrees behind.
        mNPC.SetPosition(COORD3(std::sin(a) * c.mDistance, 0.0f, std::cos(a) * c.mDistance));
        EXPECT_EQ(Player().IsInFrontOf(&mNPC), c.mFront) << c.mAngleDegrees << " " << c.mDistance;
        EXPECT_EQ(Player().IsInRange(&mNPC), c.mRange) << c.mAngleDegrees << " " << c.mDistance;
    }
    EXPECT_FALSE(Player().IsInFrontOf(nullptr));
    mNPC.SetPosition(COORD3(0.0f, 0.0f, 1.0f));
    // The NPC is back at 1 m straight ahead, where both checks held in the table, so the busy flag
    // alone makes them fail.
    Player().mBusy = 1;
    EXPECT_FALSE(Player().IsInFrontOf(&mNPC));
    EXPECT_FALSE(Player().IsInRange(&mNPC));
}

TEST_F(Interaction, TheInteractionWeightFavoursThePartnerAndLimitsTheOthersByAngleAndDistance) {
    // An accepted actor weighs its own distance in metres and a refused one 0. The limits depend
    // on the name and the party: "srv_bob" passes at 1.9 m but not at 2.1 m, nor at 61 degrees; as
    // a follower he passes at 1.1 m but not at 1.3 m. "srv_tundra" passes even behind the player,
    // at 3.5 m but not at 3.6 m.
    const struct {
        const char* mName;
        float mAngleDegrees, mDistance;
        bool mFollower;
        float mWeight;
    } cases[] = {
        {"srv_bob", 0.0f, 1.9f, false, 1.9f},     {"srv_bob", 0.0f, 2.1f, false, 0.0f},
        {"srv_bob", 61.0f, 1.0f, false, 0.0f},    {"srv_bob", 30.0f, 1.1f, true, 1.1f},
        {"srv_bob", 0.0f, 1.3f, true, 0.0f},      {"srv_tundra", 180.0f, 3.5f, false, 3.5f},
        {"srv_tundra", 90.0f, 3.6f, false, 0.0f}, {"srv_tundra", 0.0f, 1.0f, false, 1.0f},
    };
    for (const auto& c : cases) {
        mSurvivorItem.SetName(c.mName, static_cast<int32_t>(std::strlen(c.mName)));
        NPC().mSurvivor.mPartyState = c.mFollower ? 1 : 0;
        const float a = c.mAngleDegrees * DEG;
        mNPC.SetPosition(COORD3(std::sin(a) * c.mDistance, 0.0f, std::cos(a) * c.mDistance));
        // Starts at a value no angle can have, to show that the call writes it. The angle comes
        // back in radians and without its sign, also when the weight is 0.
        float angle = -1.0f;
        EXPECT_NEAR(NPC().GetInteractionWeight(&mPlayer, &angle), c.mWeight, 1e-4f) << c.mName << " " << c.mAngleDegrees;
        EXPECT_NEAR(angle, std::fabs(c.mAngleDegrees) * DEG, 1e-3f) << c.mName;
    }
    // The partner weighs 1 however far; a busy NPC nothing.
    mNPC.SetPosition(COORD3(0.0f, 0.0f, 40.0f));
    NPC().mPartner = tActorHandle::Of(&mPlayer);
    EXPECT_FLOAT_EQ(NPC().GetInteractionWeight(&mPlayer), 1.0f);
    // The partner's fixed weight would hide the busy check, so the handle is cleared first. The
    // name is still "srv_tundra" from the last row, which weighed 1 at this distance, so the 0
    // comes from mBusy.
    NPC().mPartner.Clear();
    mNPC.SetPosition(COORD3(0.0f, 0.0f, 1.0f));
    NPC().mBusy = 1;
    EXPECT_FLOAT_EQ(NPC().GetInteractionWeight(&mPlayer), 0.0f);
}

TEST_F(Interaction, TheFollowSpeedRisesWithTheLeadersDistanceAndNeverPassesThree) {
    // The factor is the base times a rise from 1 at 15 m to 1.5 at 50 m, and it stays at 1.5
    // beyond. At 32.5 m, halfway, (32.5 - 15) / 35 = 0.5 gives 1.25. With a base of 10 at 60 m the
    // product would be 15 and is cut to 3.
    const struct {
        float mDistance, mBase, mExpected;
    } cases[] = {{5.0f, 1.0f, 1.0f}, {15.0f, 1.0f, 1.0f}, {32.5f, 1.0f, 1.25f},
                 {50.0f, 1.0f, 1.5f}, {60.0f, 1.0f, 1.5f}, {60.0f, 10.0f, 3.0f}};
    NPC().mLeader = tActorHandle::Of(&mPlayer);
    for (const auto& c : cases) {
        mNPC.SetPosition(COORD3(0.0f, 0.0f, c.mDistance));
        EXPECT_NEAR(NPC().GetFollowSpeedFactor(c.mBase), c.mExpected, 1e-4f) << c.mDistance << " " << c.mBase;
    }
    // Without a leader there is no distance to go by, and the base comes back unchanged.
    NPC().mLeader.Clear();
    EXPECT_FLOAT_EQ(NPC().GetFollowSpeedFactor(2.0f), 2.0f);
    EXPECT_FLOAT_EQ(NPC().mCatchUp, 1.0f) << "the catch-up only moves while the leader runs";
}

TEST_F(Interaction, TheNearbyScanCountsTouchesKeepsTheLastBumpAndTurnsCloseZombiesOnTheActor) {
    // The order of adding matters, since the last zombie that qualifies becomes the bump. This one
    // is about 0.7 m away and near enough for a bump too, but a later one replaces it.
    cZombieInfo* touching = AddZombie(COORD3(0.5f, 0.0f, 0.5f));
    cZombieInfo* dead = AddZombie(COORD3(-0.5f, 0.0f, 0.0f));
    dead->mHealth = 0.0f;  // touches no more
    cZombieInfo* bump = AddZombie(COORD3(0.0f, 0.5f, 6.0f));
    // Added after the bump zombie on purpose: at 3 m it is well within 20 feet, but 1 m of height
    // is more than 3 feet (0.91 m), so it must not take the bump over. It is still made aware.
    cZombieInfo* high = AddZombie(COORD3(3.0f, 1.0f, 0.0f));
    cZombieInfo* far = AddZombie(COORD3(30.0f, 0.0f, 0.0f));
    AddZombie(COORD3(0.2f, 0.0f, 0.0f), nullptr, 23);  // a mercenary: never counted
    Player().UpdateNearbyZombies(&mManager, 0.1f);
    EXPECT_EQ(Player().mNearby.mTouchCount, 1);
    EXPECT_EQ(Player().mNearby.mBumpZombie.Get(), bump) << "the last one within 20 feet and 3 feet of height";
    EXPECT_EQ(touching->mAwareness, 2);
    EXPECT_EQ(high->mAwareness, 2);
    EXPECT_EQ(far->mAwareness, 0);
    EXPECT_TRUE(mInfos[0].GetCurrentTarget() != nullptr && mInfos[0].GetCurrentTarget()->mObject == &mPlayer);
    EXPECT_EQ(mInfos[3].GetCurrentTarget(), nullptr) << "3 m away: no attack";
    EXPECT_FLOAT_EQ(Player().mNearby.mTouchTime, 0.1f);
    // With the setting that makes zombies ignore humans nobody is taken as target.
    mInfos[0] = tZombieUpdateInfo{};
    gConfig.zombies_ignore_all_humans = true;
    Player().UpdateNearbyZombies(&mManager, 0.1f);
    EXPECT_EQ(mInfos[0].GetCurrentTarget(), nullptr);
    EXPECT_EQ(Player().mNearby.mTouchCount, 1);
}

TEST_F(Interaction, ChasersFillTheZonesNearestFirstUpToEachLimit) {
    // A distance on an edge belongs to the outer ring: 9.9 m is in zone 0, while 10.0 and 24.9 m
    // are in zone 1. Zone 0 takes six and zone 1 three. A chaser that finds its zone full gets
    // none and is not moved outwards, so 11 to 14 m gives three assigned out of four counted.
    const struct {
        const char* mWhat;
        std::vector<float> mDistances;
        int32_t mZoneCounts[4];
        int32_t mAssigned;
    } cases[] = {
        {"seven within 10 m: six in zone 0", {1, 2, 3, 4, 5, 6, 7}, {6, 0, 0, 0}, 6},
        {"each ring holds its own", {9.9f, 10.0f, 24.9f, 25.0f, 45.0f, 59.9f, 60.0f}, {1, 2, 1, 1}, 5},
        {"zone 1 holds three", {11, 12, 13, 14}, {0, 3, 0, 0}, 3},
    };
    for (const auto& c : cases) {
        Interaction::TearDown();
        // The cases add 8, 8 and 5 zombies, 21 in all, against 12 records, so the records are
        // taken again from index 0. The manager's list has to be emptied as well, or it would hold
        // the same zombies twice.
        mManager.ClearUpdatingZombies();
        mZombieCount = 0;
        for (auto& info : mInfos) info = tZombieUpdateInfo{};
        // Drops the player's chaser list from the case before. UpdateChasingZombies keeps a fresh
        // list, and every case passes the same time, so an old list could otherwise answer for the
        // new case.
        Player().Reset();
        for (float d : c.mDistances) AddZombie(COORD3(d, 0.0f, 0.0f), &mPlayer);
        // At 2 m it would easily earn a place in zone 0. It must be missing from mCount, because
        // its current target is the NPC and not the player.
        AddZombie(COORD3(2.0f, 0.0f, 0.0f), &mNPC);  // chases someone else
        Player().UpdateChasingZombies(&mManager, 1.0f);
        const tChasingZombies& chasers = Player().mChasers;
        EXPECT_EQ(chasers.mCount, static_cast<int32_t>(c.mDistances.size())) << c.mWhat;
        for (int32_t zone = 0; zone < 4; ++zone) EXPECT_EQ(chasers.mZoneCounts[zone], c.mZoneCounts[zone]) << c.mWhat;
        EXPECT_EQ(chasers.mAssigned, c.mAssigned) << c.mWhat;
        EXPECT_EQ(chasers.mAttackersAllowed, 11) << c.mWhat;
        // The list is sorted by squared distance, nearest first, and zones are handed out in that
        // order. This is why the nearest chasers get the places when a zone is too small for all.
        for (int32_t i = 1; i < chasers.mCount; ++i)
            EXPECT_LE(chasers.mEntries[i - 1].mDistanceSq, chasers.mEntries[i].mDistanceSq) << c.mWhat;
    }
    // The seventh of seven within 10 m has no zone and no rank.
    EXPECT_EQ(Player().mChasers.mEntries[6].mZone, -1);
}

TEST_F(Interaction, ChasersAreRankedAgainOnlyWhenTheListGoesStaleOrAMinuteHasPassed) {
    for (float d : {1.0f, 2.0f}) AddZombie(COORD3(d, 0.0f, 0.0f), &mPlayer);
    Player().UpdateChasingZombies(&mManager, 1.0f);
    ASSERT_EQ(Player().mChasers.mAssigned, 2);
    EXPECT_EQ(mZombies[0].mAttackerRank, 0);
    EXPECT_EQ(mZombies[1].mAttackerRank, 1);
    // Nearer than both ranked chasers, yet unknown to the list until it is built again. The list
    // was built at 1.0, so at 30.0 it is 29 seconds old and kept, and at 61.5 it is 60.5 seconds
    // old and replaced; then this zombie takes rank 0.
    AddZombie(COORD3(0.5f, 0.0f, 0.0f), &mPlayer);
    Player().UpdateChasingZombies(&mManager, 30.0f);
    EXPECT_EQ(Player().mChasers.mCount, 2) << "a fresh list is kept";
    Player().UpdateChasingZombies(&mManager, 61.5f);
    EXPECT_EQ(Player().mChasers.mCount, 3) << "a minute later it is built again";
    EXPECT_EQ(mZombies[2].mAttackerRank, 0);
    // A chaser that turns to another actor makes the list stale at once.
    mInfos[2].mTargets[0].mObject = &mNPC;
    Player().UpdateChasingZombies(&mManager, 62.0f);
    EXPECT_EQ(Player().mChasers.mCount, 2);
}

TEST_F(Interaction, AScaredSurvivorSpeaksAtSixCloseEntriesThenWaitsThreeSeconds) {
    cPerceptionList& list = NPC().GetPerceptionList();
    cZombieInfo* zombie = AddZombie(COORD3(0.0f, 0.0f, 0.0f));
    // The same zombie is entered again and again, since the check counts entries and not different
    // zombies. Five entries at 0.5 m and one at 4 m make six in the list but only five close ones,
    // so the survivor stays silent.
    for (int32_t i = 0; i < 5; ++i) list.AddZombie(zombie, 0.5f, 1.0f, COORD3());
    list.AddZombie(zombie, 4.0f, 1.0f, COORD3());  // beyond 1 m
    for (int32_t frame = 0; frame < 3; ++frame) NPC().UpdateSurvivorScared(0.1f);
    EXPECT_TRUE(mAudio.mSaid.empty()) << "five close entries are not enough";
    // Exactly 1 m still counts as close, which makes this the sixth close entry and sets off the
    // line in the next update.
    list.AddZombie(zombie, 1.0f, 1.0f, COORD3());
    NPC().UpdateSurvivorScared(0.1f);
    ASSERT_EQ(mAudio.mSaid, std::vector<std::string>{"SurvivorScared"});
    // The entries stay in the list, so only the wait holds the survivor back. After 2.9 s it is
    // still silent; another 0.2 s makes 3.1 s and it speaks a second time.
    NPC().UpdateSurvivorScared(2.9f);
    EXPECT_EQ(mAudio.mSaid.size(), 1u);
    NPC().UpdateSurvivorScared(0.2f);
    EXPECT_EQ(mAudio.mSaid.size(), 2u);
}

TEST_F(Interaction, ASurvivorCallsOnlyAPlayerFartherThanTenMetresButAlwaysDrawsANewDelay) {
    // Without a scene there is no player: the survivor stays silent yet takes the range's delay.
    NPC().mCallTimer = 0.0f;
    NPC().UpdateSurvivorCall(0.1f);
    EXPECT_TRUE(mAudio.mSaid.empty());
    EXPECT_FLOAT_EQ(NPC().mCallTimer, 5.0f);
    NPC().UpdateSurvivorCall(4.0f);
    EXPECT_FLOAT_EQ(NPC().mCallTimer, 1.0f) << "counting down";
    // A survivor in the party, or without the audio range, never calls.
    NPC().mSurvivor.mPartyState = 1;
    // Already below zero, so a survivor outside the party would be due to call. That the value is
    // unchanged after the update shows that a party member neither counts down nor draws a delay.
    NPC().mCallTimer = -1.0f;
    NPC().UpdateSurvivorCall(0.1f);
    EXPECT_FLOAT_EQ(NPC().mCallTimer, -1.0f);
    NPC().mSurvivor.mPartyState = 0;
    mAudio.mHasRanges = false;
    NPC().UpdateSurvivorCall(0.1f);
    EXPECT_TRUE(mAudio.mSaid.empty());
}

TEST_F(Interaction, AFullPendingAttachmentListRefusesTheNinthWithALogLine) {
    std::vector<std::unique_ptr<cDynamicProp>> props;
    // The test owns the props and the NPC's list holds plain pointers to them, as the last check
    // shows by comparing addresses. Nine are made for a list of eight places.
    for (int32_t i = 0; i < 9; ++i) props.push_back(std::make_unique<cDynamicProp>(nullptr, nullptr, i));
    for (int32_t i = 0; i < 8; ++i) EXPECT_TRUE(NPC().AddPendingAttachment(props[i].get()));
    // The capture starts after the first eight were accepted, so the text that is found can only
    // come from the refused ninth. The log is matched in two pieces, and what stands between them
    // is left open.
    testing::internal::CaptureStdout();
    EXPECT_FALSE(NPC().AddPendingAttachment(props[8].get()));
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("[npcstatusinfo]: failed to add "), std::string::npos) << log;
    EXPECT_NE(log.find("to pending attachment list"), std::string::npos) << log;
    EXPECT_EQ(NPC().GetPendingAttachmentCount(), 8);
    EXPECT_EQ(NPC().mPendingAttachments[7], props[7].get());
}

TEST_F(Interaction, TargetingPassengersAndFollowerSlotsFollowTheNPCsState) {
    // A reaction of -1 refuses. Outside the party, mission slot 2 also needs time left: 0 refuses,
    // 1 passes. In the party, or after leaving it, the mission slot is not looked at, which is why
    // the last row passes with slot 2 and no time. After leaving the party, reaction 10 refuses.
    const struct {
        const char* mWhat;
        int32_t mPartyState, mMissionSlot;
        float mMissionTimer;
        bool mLeftParty;
        int32_t mReaction;
        bool mExpected;
    } cases[] = {
        {"a reaction, no mission", 0, 9, 0.0f, false, 3, true},
        {"no reaction", 0, 9, 0.0f, false, -1, false},
        {"a mission slot whose time is up", 0, 2, 0.0f, false, 3, false},
        {"a mission slot still timed", 0, 2, 1.0f, false, 3, true},
        {"in the party the mission slot does not count", 1, 2, 0.0f, false, 3, true},
        {"left the party and vomiting", 0, 9, 0.0f, true, 10, false},
        {"left the party otherwise", 0, 2, 0.0f, true, 4, true},
    };
    for (const auto& c : cases) {
        tSurvivorStatus& s = NPC().mSurvivor;
        s.mPartyState = c.mPartyState, s.mMissionSlot = c.mMissionSlot, s.mMissionTimer = c.mMissionTimer;
        s.mLeftParty = c.mLeftParty, s.mEventReaction = c.mReaction;
        EXPECT_EQ(NPC().CanBeTargeted(), c.mExpected) << c.mWhat;
    }
    // A passenger: carried by the other actor in activity 4.
    EXPECT_FALSE(NPC().IsCarriedAsPassenger(&mPlayer));
    Player().mCarriedActor = tActorHandle::Of(&mNPC);
    NPC().mSurvivor.mActivity = 4;
    EXPECT_TRUE(NPC().IsCarriedAsPassenger(&mPlayer));
    // The player still carries the NPC and the activity is still 4, so this skeleton kind refuses
    // by itself.
    mNPC.mSkeletonKind = 7;
    EXPECT_FALSE(NPC().IsCarriedAsPassenger(&mPlayer));
    // The follower slots: no follower gives the NPC's own place; the first follower otherwise.
    NPC().mFollowerSlotCount = 3;
    EXPECT_FLOAT_EQ(NPC().GetRandomSlotPosition(nullptr).z, 1.0f);
    mPlayer.SetPosition(COORD3(5.0f, 0.0f, 0.0f));
    // The player is the only follower, in the middle slot, so the random choice has one possible
    // result and the empty slots around it must be skipped. Excluding the player leaves no
    // candidate, and the NPC's own place comes back, with z 1 instead of the player's 0.
    NPC().mFollowerSlots[1].mActor = tActorHandle::Of(&mPlayer);
    EXPECT_FLOAT_EQ(NPC().GetRandomSlotPosition(nullptr).x, 5.0f);
    EXPECT_FLOAT_EQ(NPC().GetRandomSlotPosition(&mPlayer).z, 1.0f) << "the excluded follower is no candidate";
}

TEST_F(Interaction, NearAndVisibleNeedsTheSightsClearLineWithinReach) {
    // A sight with a fixed answer. It also keeps the probe it was asked with, starting from -1, so
    // the later check for 4 shows both that the line was tested and with which probe.
    struct tSight : cAILogic {
        bool Execute(cGameActor*, tActorCommand*) override { return false; }
        bool IsClearLineBetween(const COORD3&, const COORD3&, int32_t probe, float) override {
            mProbe = probe;
            return mClear;
        }
        bool mClear = true;
        int32_t mProbe = -1;
    } sight;
    const struct {
        float mDistance;
        bool mClear, mExpected;
    } cases[] = {{1.0f, true, true}, {2.05f, true, true}, {2.2f, true, false}, {1.0f, false, false}};
    for (const auto& c : cases) {
        // The NPC stands at z 1, so adding the distance to 1 makes it the true gap between the
        // two. 2.05 m is still near and 2.2 m is not, even with a clear line.
        mPlayer.SetPosition(COORD3(0.0f, 0.0f, 1.0f + c.mDistance));
        sight.mClear = c.mClear;
        EXPECT_EQ(NPC().IsNearAndVisible(&mPlayer, &sight), c.mExpected) << c.mDistance << " " << c.mClear;
    }
    EXPECT_EQ(sight.mProbe, 4);
    EXPECT_FALSE(NPC().IsNearAndVisible(&mPlayer, nullptr));
    mPlayer.SetPosition(COORD3(0.0f, 0.0f, 2.0f));
    // The last row left the line blocked. It is cleared again so that the missing follower slots
    // are the only reason left for the refusal.
    sight.mClear = true;
    EXPECT_FALSE(NPC().IsLeadable(&mPlayer, &sight)) << "no follower slots";
    NPC().mFollowerSlotCount = 2;
    EXPECT_TRUE(NPC().IsLeadable(&mPlayer, &sight));
}

TEST_F(Interaction, TheWeaponPromptWaitsForTheFirstCheckThatHoldsInOrder) {
    using enum eWeaponPromptBlock;
    // Points at a float and not at a real extension, so it may be compared with null but not
    // followed. The check needs no more than that to see a prop in use.
    static cDynamicPropExtension* const SOME_SPECIAL_PROP = reinterpret_cast<cDynamicPropExtension*>(&gThreatClock);
    // A hint given exactly 1 s ago still holds the prompt back (5.0 - 4.0), and one of 1.1 s ago
    // does not. The last row shows why -1 must mean that none was given: at time 0, 0 - (-1) = 1
    // would otherwise count as a recent hint.
    const struct {
        const char* mWhat;
        void (*mSetUp)(cHumanStatusInfo&);
        float mNow;
        bool mPromptUp;
        eWeaponPromptBlock mExpected;
    } cases[] = {
        {"nothing holds it", [](cHumanStatusInfo&) {}, 5.0f, false, NONE},
        {"already up", [](cHumanStatusInfo&) {}, 5.0f, true, ALREADY_UP},
        {"a special prop in use", [](cHumanStatusInfo& s) { s.mInteractionProp = SOME_SPECIAL_PROP; }, 5.0f, false,
         ATTACHED},
        {"a grapple latch not settled", [](cHumanStatusInfo& s) { s.mPromptLatches[0] = 1; }, 5.0f, false, GRAPPLED},
        {"an animation latch not settled", [](cHumanStatusInfo& s) { s.mPromptLatches[3] = 1; }, 5.0f, false,
         ANIMATING},
        {"an animation request pending", [](cHumanStatusInfo& s) { s.mAnimRequest.mState = 5; }, 5.0f, false,
         ANIMATING},
        {"no weapons", [](cHumanStatusInfo& s) { s.mNoWeapons = true; }, 5.0f, false, NO_WEAPONS},
        {"the latch comes before no weapons",
         [](cHumanStatusInfo& s) {
             // Two reasons hold at once, and the expected answer is the grapple latch. The result
             // is the first check that holds, so changing the order of the checks changes what
             // callers are told.
             s.mNoWeapons = true;
             s.mPromptLatches[0] = 1;
         },
         5.0f, false, GRAPPLED},
        {"offered for use a second ago", [](cHumanStatusInfo& s) { s.mLastHintTime = 4.0f; }, 5.0f, false,
         RECENT_HINT},
        {"offered for use longer ago", [](cHumanStatusInfo& s) { s.mLastHintTime = 3.9f; }, 5.0f, false, NONE},
        {"never offered, early in the level", [](cHumanStatusInfo& s) { s.mLastHintTime = -1.0f; }, 0.0f, false,
         NONE},
    };
    // All the rows share one player, so every field that a row may set is put back before the next
    // one. A new row that sets another field needs a line here, or it will affect the rows after
    // it.
    const auto clear = [](cHumanStatusInfo& s) {
        s.mInteractionProp = nullptr;
        for (uint8_t& latch : s.mPromptLatches) latch = 0;
        s.mAnimRequest.mState = cActorStatusInfo::NO_ANIM_STATE;
        s.mNoWeapons = false;
        s.mLastHintTime = -1.0f;
    };
    for (const auto& c : cases) {
        clear(Player());
        c.mSetUp(Player());
        EXPECT_EQ(Player().FindWeaponPromptBlock(c.mNow, c.mPromptUp), c.mExpected) << c.mWhat;
    }
    clear(Player());
}

TEST_F(Interaction, TheNearbyScanSkipsForeignBodiesAndLeavesAZombifiedSurvivorsChaser) {
    cScene scene;
    // A zombie whose body another player's machine owns is neither counted nor turned.
    tZombieDeadReckonInfo network;
    cZombieInfo* foreign = AddZombie(COORD3(0.0f, 0.0f, 0.5f));
    // The scene and the dead reckoning info are set along with the owner so that the body counts
    // as another machine's. Later only the owner changes, at the same position, and the zombie is
    // counted and turned.
    foreign->mScene = &scene;
    foreign->mDeadReckonInfo = &network;
    foreign->SetOwner(1);
    Player().UpdateNearbyZombies(&mManager, 0.1f);
    EXPECT_EQ(Player().mNearby.mTouchCount, 0);
    EXPECT_EQ(foreign->GetUpdateInfo()->GetCurrentTarget(), nullptr);
    foreign->SetOwner(scene.GetLocalUserPlayer());
    Player().UpdateNearbyZombies(&mManager, 0.1f);
    EXPECT_EQ(Player().mNearby.mTouchCount, 1);
    ASSERT_NE(foreign->GetUpdateInfo()->GetCurrentTarget(), nullptr);
    EXPECT_EQ(foreign->GetUpdateInfo()->GetCurrentTarget()->mObject, &mPlayer);
    // A zombie chasing a zombified survivor keeps it even in the player's reach; others turn.
    mSurvivorItem.mNPCType = cNPCItem::NPC_TYPE_SURVIVOR;
    cZombieInfo* chaser = AddZombie(COORD3(0.5f, 0.0f, 0.0f), &mNPC);
    Player().UpdateNearbyZombies(&mManager, 0.1f);
    EXPECT_EQ(chaser->GetUpdateInfo()->GetCurrentTarget()->mObject, &mPlayer);
    // The scan turned the chaser by adding the player as a further target, so the NPC is still
    // entry 0. Setting the index back makes the zombie chase the NPC again before the NPC is
    // zombified.
    chaser->GetUpdateInfo()->mCurrentTarget = 0;
    NPC().mZombified = true;
    Player().UpdateNearbyZombies(&mManager, 0.1f);
    EXPECT_EQ(chaser->GetUpdateInfo()->GetCurrentTarget()->mObject, &mNPC);
    // The scene and the network info are locals of this test, while the zombie's record belongs to
    // the fixture and lives on until after the test body, so the pointers are taken out here.
    foreign->mDeadReckonInfo = nullptr;
    foreign->mScene = nullptr;
}

TEST_F(Interaction, InACoopSessionZombiesLeaveARemotePlayerWhoWantsCompanyForAWanderPoint) {
    struct tMesh : cP2PConnMesh {
        void BroadcastEventCallback(const tBroadcastMessage&, const uint8_t*, int32_t) override {}
    } mesh;
    mPlayer.mNotLocallyControlled = true;
    Player().mWantsCompany = true;
    tZombieBodyPart bodies[3];
    // Two zombies lie within 2.5 m of the player, at 2.0 and 2.2 m, and one beyond it at 3.0 m.
    // The third already has a wander point, to tell a kept point from a new one.
    const COORD3 places[] = {COORD3(0.0f, 0.0f, 2.0f), COORD3(0.0f, 0.0f, 3.0f), COORD3(0.0f, 0.0f, 2.2f)};
    cZombieInfo* zombies[3];
    for (int32_t i = 0; i < 3; ++i) {
        zombies[i] = AddZombie(places[i], &mPlayer);
        zombies[i]->mBodyPart = &bodies[i];
    }
    bodies[2].mWanderTarget = COORD3(9.0f, 0.0f, 9.0f);
    bodies[2].mHasWanderTarget = true;
    // Outside a session nothing changes.
    Player().UpdateNearbyZombies(&mManager, 0.1f);
    EXPECT_NE(zombies[0]->GetUpdateInfo()->GetCurrentTarget(), nullptr);
    SetOnlineSessionState(true, &mesh);
    Player().UpdateNearbyZombies(&mManager, 0.1f);
    // The mesh is a local of this test but the session state is global, so it is taken out
    // straight after the one scan that needs it.
    SetOnlineSessionState(true, nullptr);
    // Within 2.5 m the chase is dropped and a wander point 2 m off is given unless one is kept.
    EXPECT_EQ(zombies[0]->GetUpdateInfo()->GetCurrentTarget(), nullptr);
    EXPECT_EQ(zombies[0]->GetUpdateInfo()->mNumTargets, 0);
    // Only the length of the step and its height are checked, so the direction is free. The point
    // lies 2 m from the zombie, not from the player, and at the zombie's own height.
    EXPECT_NEAR((bodies[0].mWanderTarget - places[0]).Length(), 2.0f, 1e-4f);
    EXPECT_NEAR(bodies[0].mWanderTarget.y, places[0].y, 1e-6f);
    EXPECT_NE(zombies[1]->GetUpdateInfo()->GetCurrentTarget(), nullptr) << "3 m away it keeps chasing";
    EXPECT_FLOAT_EQ(bodies[1].mWanderTarget.LengthSquared(), 0.0f);
    EXPECT_EQ(zombies[2]->GetUpdateInfo()->GetCurrentTarget(), nullptr);
    EXPECT_FLOAT_EQ(bodies[2].mWanderTarget.x, 9.0f) << "a kept wander point stays";
    // The body parts are locals of this test and the zombies' records outlive them.
    for (cZombieInfo* zombie : zombies) zombie->mBodyPart = nullptr;
}

TEST_F(Interaction, AFollowerSlotIsClaimedFirstFreeOrNearestAndNamesTheLeader) {
    struct tSight : cAILogic {
        bool Execute(cGameActor*, tActorCommand*) override { return false; }
        bool IsClearLineBetween(const COORD3&, const COORD3&, int32_t, float) override { return mClear; }
        bool mClear = true;
    } sight;
    cNPCActor follower{nullptr, 113, 48, 2, 32, 28};
    cNPCStatusInfo& theirs = *follower.GetNPCStatusInfo();
    follower.SetPosition(COORD3(1.0f, 0.0f, 1.0f));
    NPC().mFollowerSlotCount = 3;
    // The player merely fills slot 0. Of the free slots, slot 1 is 6 m from the follower and slot
    // 2 is 1 m, so picking the nearest gives slot 2 although slot 1 comes first.
    NPC().mFollowerSlots[0].mActor = tActorHandle::Of(&mPlayer);
    NPC().mFollowerSlots[1].mPosition = COORD3(-5.0f, 0.0f, 1.0f);
    NPC().mFollowerSlots[2].mPosition = COORD3(2.0f, 0.0f, 1.0f);
    // The nearest free slot is taken and its place passed on.
    ASSERT_TRUE(NPC().ClaimSlotNear(&follower, false, &sight));
    EXPECT_EQ(NPC().mFollowerSlots[2].mActor.Get(), &follower);
    EXPECT_EQ(theirs.GetLeader(), &mNPC);
    EXPECT_FLOAT_EQ(theirs.mFollowPosition.x, 2.0f);
    EXPECT_FALSE(NPC().ClaimSlotNear(&follower, false, &sight)) << "one already led";
    // Take-first puts the follower's own place in the first free slot.
    theirs.mLeader.Clear();
    NPC().mFollowerSlots[2].mActor.Clear();
    ASSERT_TRUE(NPC().ClaimSlotNear(&follower, true, &sight));
    EXPECT_EQ(NPC().mFollowerSlots[1].mActor.Get(), &follower);
    EXPECT_FLOAT_EQ(theirs.mFollowPosition.x, 1.0f);
    // Refused: no free slot, out of sight, or a slot farther than 100 m.
    theirs.mLeader.Clear();
    // Slot 1 still names the follower from the claim before, slot 0 the player, and now slot 2 as
    // well, so no slot is free.
    NPC().mFollowerSlots[2].mActor = tActorHandle::Of(&mPlayer);
    EXPECT_FALSE(NPC().ClaimSlotNear(&follower, true, &sight));
    NPC().mFollowerSlots[2].mActor.Clear();
    NPC().mFollowerSlots[2].mPosition = COORD3(200.0f, 0.0f, 0.0f);
    EXPECT_FALSE(NPC().ClaimSlotNear(&follower, false, &sight));
    sight.mClear = false;
    EXPECT_FALSE(NPC().ClaimSlotNear(&follower, true, &sight));
    EXPECT_EQ(theirs.GetLeader(), nullptr);
}

TEST_F(Interaction, HeadsWithoutAPoseStandAboveTheActorByItsHeight) {
    COORD3 bone;
    EXPECT_FALSE(Player().GetHeadBonePosition(bone));
    mPlayer.SetPosition(COORD3(1.0f, 2.0f, 3.0f));
    // Without a pose there is no head bone to read, so the head is placed straight above the
    // position: x stays 1 and y becomes 2 plus the constant. An NPC adds its own height instead of
    // that constant.
    const COORD3 human = Player().GetHeadPosition();
    EXPECT_FLOAT_EQ(human.y, 2.0f + cHumanStatusInfo::HEAD_ABOVE_POSITION);
    EXPECT_FLOAT_EQ(human.x, 1.0f);
    const COORD3 npc = NPC().GetHeadPosition();
    EXPECT_FLOAT_EQ(npc.y, mNPC.GetHeight()) << "the NPC stands at height 0";
}

TEST_F(Interaction, AnNPCsInteractionIsFreeOnlyWithAnIdleComponentAndClearsBackToNone) {
    cNPCStatusInfo::tInteractionComponent component;
    // Free means having a component and not being busy. The query asks for more, that the
    // component is available too, so the third row is free but its query fails.
    const struct {
        bool mComponent, mAvailable;
        int32_t mBusy;
        bool mFree, mQueried;
    } cases[] = {
        {false, true, 0, false, false}, {true, true, 0, true, true},
        {true, false, 0, true, false},  {true, true, 1, false, false},
    };
    NPC().mSurvivor.mPartyState = 1;
    EXPECT_TRUE(NPC().IsFollowerOf(&mPlayer));
    for (const auto& c : cases) {
        component.mAvailable = c.mAvailable;
        NPC().mInteractionComponent = c.mComponent ? &component : nullptr;
        NPC().mBusy = c.mBusy;
        EXPECT_EQ(NPC().IsFree(), c.mFree) << c.mComponent << c.mAvailable << c.mBusy;
        EXPECT_EQ(NPC().QueryInteractionComponent(), c.mQueried) << c.mComponent << c.mAvailable << c.mBusy;
    }
    // Party state 1 made the NPC a follower before the table. With the busy mark gone and the last
    // row's component still set, the component is the only thing that can turn the answer to
    // false.
    NPC().mBusy = 0;
    EXPECT_FALSE(NPC().IsFollowerOf(&mPlayer)) << "an NPC offering an interaction follows nobody";
    // The component is a local of this test, so the NPC must not keep its address.
    NPC().mInteractionComponent = nullptr;
    NPC().mInteractionId = 7;
    NPC().mInteractionWeight = 0.5f;
    NPC().ClearInteraction();
    EXPECT_EQ(NPC().mInteractionId, -1);
    EXPECT_FLOAT_EQ(NPC().mInteractionWeight, -1.0f);
    EXPECT_EQ(NPC().mInteractionLink, nullptr);
}

TEST_F(Interaction, ScaredOrBlockedFollowsTheTimerTheKindAndTheDefinition) {
    // A running block timer answers true whatever the rest says, and so does an NPC that is no
    // survivor. A survivor otherwise needs no flag and a mode that is accepted. Group mode 0 is
    // looked up as bit 0 of the modes: ~0u has it set, and ~1u has every bit but that one.
    const struct {
        const char* mWhat;
        float mBlockTimer;
        int32_t mNPCType;
        uint8_t mUnblockable;
        uint32_t mModes;
        bool mExpected;
    } cases[] = {
        {"a survivor in an accepted mode", 0.0f, cNPCItem::NPC_TYPE_SURVIVOR, 0, ~0u, true},
        {"a flagged survivor", 0.0f, cNPCItem::NPC_TYPE_SURVIVOR, 1, ~0u, false},
        {"a survivor whose mode is not accepted", 0.0f, cNPCItem::NPC_TYPE_SURVIVOR, 0, ~1u, false},
        {"a block timer running", 0.5f, cNPCItem::NPC_TYPE_SURVIVOR, 1, ~0u, true},
        {"not a survivor", 0.0f, cNPCItem::NPC_TYPE_NON_INTERACTIVE, 1, 0u, true},
    };
    for (const auto& c : cases) {
        NPC().mBlockTimer = c.mBlockTimer;
        NPC().mGroupMode = 0;
        mSurvivorItem.mNPCType = c.mNPCType;
        mSurvivorItem.mUnblockable = c.mUnblockable;
        mSurvivorItem.mAcceptedGroupModes = c.mModes;
        EXPECT_EQ(NPC().IsScaredOrBlocked(), c.mExpected) << c.mWhat;
    }
}

TEST(CandidateScoring, TermsAddUpAndTheBestSortsFirst) {
    // The two range terms fall in a straight line from their weight at distance 0 to nothing at
    // the range, and do not go below 0. At 4 m of 10 the actor term is 1 - 0.4 = 0.6. The
    // alignment and facing terms do go negative, down to minus their weight for a candidate in the
    // opposite direction.
    tCandidateScoring scoring;
    scoring.mActorRange = 10.0f, scoring.mActorWeight = 1.0f;
    scoring.mTargetRange = 4.0f, scoring.mTargetWeight = 2.0f;
    scoring.mAlignmentWeight = 0.5f, scoring.mFacingWeight = 0.25f;
    const COORD3 target(0.0f, 0.0f, 4.0f), targetDirection(0.0f, 0.0f, 1.0f);
    const struct {
        COORD3 mAt;
        float mScore;
    } cases[] = {
        // Ahead 4 m, on the target: 0.6 + 2 + 0.5 + 0.25.
        {COORD3(0.0f, 0.0f, 4.0f), 3.35f},
        // Behind 2 m, 6 m from the target: 0.8 + 0 - 0.5 - 0.25.
        {COORD3(0.0f, 0.0f, -2.0f), 0.05f},
        // To the side 20 m: beyond both ranges, at right angles.
        {COORD3(20.0f, 0.0f, 0.0f), 0.0f},
    };
    std::vector<tScoredCandidate> candidates;
    for (const auto& c : cases) {
        tScoredCandidate candidate;
        candidate.mPosition = c.mAt;
        ScoreCandidate(candidate, scoring, COORD3(0.0f, 0.0f, 0.0f), 0.0f, target, targetDirection);
        EXPECT_NEAR(candidate.mScore, c.mScore, 1e-4f) << c.mAt.x << " " << c.mAt.z;
        candidates.push_back(candidate);
    }
    std::sort(candidates.begin(), candidates.end(), CandidateScoresHigher);
    EXPECT_FLOAT_EQ(candidates.front().mPosition.z, 4.0f);
    EXPECT_FLOAT_EQ(candidates.back().mPosition.x, 20.0f);
}

}  // namespace

TEST_F(Interaction, APlayerIsBusyForAnInteractionWhileGrappledEjectedOrInteracting) {
    const struct {
        const char* mWhat;
        void (*mSet)(cHumanStatusInfo&);
        bool mBusy;
    } cases[] = {
        {"idle", [](cHumanStatusInfo&) {}, false},
        {"grappled", [](cHumanStatusInfo& s) { s.mGrappled = true; }, true},
        {"ejected", [](cHumanStatusInfo& s) { s.mEjectState = 1; }, true},
        {"interacting", [](cHumanStatusInfo& s) { s.mInteractFlags[1] = 1; }, true},
        {"company without a flag", [](cHumanStatusInfo& s) { s.mWantsCompany = true; }, false},
    };
    for (const auto& c : cases) {
        // A new player for each row, so no flag has to be put back between them. A null player
        // counts as not busy.
        cPlayerActor player{nullptr, 0, 1};
        c.mSet(player.GetStatusInfo());
        EXPECT_EQ(IsPlayerBusyForInteraction(&player), c.mBusy) << c.mWhat;
    }
    EXPECT_FALSE(IsPlayerBusyForInteraction(nullptr));
}

TEST_F(Interaction, LeadingNeedsAnIdleFreeNPCInThePartyAndAPlainObjectInTheLeadersHand) {
    cEnvironmentManager props{nullptr};
    cPhysicsObject part;
    cDynamicProp* held = testsupport::MakeNamedProp(props, "held", COORD3(0.0f, 0.0f, 0.0f));
    held->mPhysicsObject = &part;
    cDynamicProp* exclusive = testsupport::MakeNamedProp(props, "exclusive", COORD3(0.0f, 0.0f, 0.0f));
    // The first row meets every condition, and each row after it changes one value, so a failing
    // row names the condition that broke. A new condition should be added in the same way.
    const struct {
        const char* mWhat;
        int32_t mState;
        bool mHolds, mHasPart, mInParty;
        int32_t mActivity, mSkeleton;
        uint8_t mNoLead;
        int32_t mNoFollow;
        bool mExclusive, mCanLead;
    } cases[] = {
        {"led", 37, true, true, true, 0, 1, 0, 0, false, true},
        {"not idle", 100, true, true, true, 0, 1, 0, 0, false, false},
        {"nothing held", 37, false, true, true, 0, 1, 0, 0, false, false},
        {"held without a part", 37, true, false, true, 0, 1, 0, 0, false, false},
        {"outside the party", 37, true, true, false, 0, 1, 0, 0, false, false},
        {"hugging", 37, true, true, true, 21, 1, 0, 0, false, false},
        {"skeleton 9", 37, true, true, true, 0, 9, 0, 0, false, false},
        {"no lead", 37, true, true, true, 0, 1, 1, 0, false, false},
        {"no follow", 37, true, true, true, 0, 1, 0, 1, false, false},
        {"exclusive", 37, true, true, true, 0, 1, 0, 0, true, false},
        {"reacting without a leader", 704, true, true, true, 0, 1, 0, 0, false, false},
    };
    for (const auto& c : cases) {
        PutInAnimState(mNPC, c.mState);
        // Emptied before each row, because the row with nothing held would otherwise still find
        // the prop from the row before.
        for (tPropHandle& slot : Player().mHoldSlots) slot.Clear();
        if (c.mHolds) Player().SetHeldObjectByBone(held, BONE_RIGHT_HAND_PROP);
        held->mPhysicsObject = c.mHasPart ? &part : nullptr;
        NPC().mSurvivor.mPartyState = c.mInParty ? 1 : 0;
        NPC().mSurvivor.mActivity = c.mActivity;
        mNPC.mSkeletonKind = c.mSkeleton;
        mSurvivorItem.mNoLead = c.mNoLead;
        mSurvivorItem.mNoFollow = c.mNoFollow;
        NPC().mAttachments.mExclusive = c.mExclusive ? tPropHandle::Of(exclusive) : tPropHandle();
        EXPECT_EQ(NPC().CanLeadActor(&mPlayer), c.mCanLead) << c.mWhat;
        // An actor whose graph cannot be given an object gets no interaction, and no item leads yet.
        EXPECT_FALSE(NPC().CanInteractWith(&mPlayer)) << c.mWhat;
        EXPECT_FALSE(NPC().CanFollowWithItem(&mPlayer)) << c.mWhat;
    }
    // The part is declared after the environment manager and so is destroyed before it. The prop
    // must not keep pointing at it.
    held->mPhysicsObject = nullptr;
}

TEST_F(Interaction, TheThreatFinderTakesTheNearestZombieAheadAndKeepsItWhileYoungOrStillAhead) {
    Player().mClock = ThreatClock;
    gThreatClock = 100.0f;
    // A near zombie may stand at a wide angle: about 72 degrees off at 3.2 m is found, while about
    // 73 degrees at 10.4 m is not. Straight ahead the reach is far longer, with 150 m found and
    // 181 m not.
    const struct {
        const char* mWhat;
        COORD3 mAt;
        bool mFound;
    } cases[] = {
        {"far ahead", COORD3(0.0f, 0.0f, 150.0f), true},   {"near and wide", COORD3(3.0f, 0.0f, 1.0f), true},
        {"wide but far", COORD3(10.0f, 0.0f, 3.0f), false}, {"behind", COORD3(0.0f, 0.0f, -2.0f), false},
        {"past the reach", COORD3(0.0f, 0.0f, 181.0f), false},
    };
    for (const auto& c : cases) {
        cZombieManager manager{nullptr};
        cZombieRecordArray records{1};
        cZombieInfo* zombie = records.TakeInUse(0, 0);
        zombie->StorePosition(c.mAt);
        zombie->MarkUpdating(true);
        manager.AddUpdatingZombie(zombie);
        // A new finder for each row, since a young find is kept and would hide what this row's
        // zombie does.
        Player().mThreat = tThreatFinder();
        Player().UpdateThreat(&manager, 0.016f);
        EXPECT_EQ(Player().mThreat.mKind, c.mFound ? tThreatFinder::KIND_ZOMBIE : tThreatFinder::KIND_NONE) << c.mWhat;
        EXPECT_EQ(Player().mThreat.mZombie.Get(), c.mFound ? zombie : nullptr) << c.mWhat;
    }

    // The nearer of two ahead is found; once it stands aside it is kept only while the find is young.
    cZombieInfo* nearer = AddZombie(COORD3(0.0f, 0.0f, 8.0f));
    AddZombie(COORD3(0.0f, 0.0f, 12.0f));
    Player().mThreat = tThreatFinder();
    Player().UpdateThreat(&mManager, 0.016f);
    ASSERT_EQ(Player().mThreat.mZombie.Get(), nearer);
    // Now at a right angle to the player's view. At clock 100.5 the find is half a second old and
    // is kept all the same; at 101.0 it is a second old, so the finder searches again, takes the
    // zombie at 12 m and stamps the find with the new time.
    nearer->StorePosition(COORD3(8.0f, 0.0f, 0.0f));
    gThreatClock += 0.5f;
    Player().UpdateThreat(&mManager, 0.5f);
    EXPECT_EQ(Player().mThreat.mZombie.Get(), nearer);
    gThreatClock += 0.5f;
    Player().UpdateThreat(&mManager, 0.5f);
    EXPECT_NE(Player().mThreat.mZombie.Get(), nearer);
    EXPECT_EQ(Player().mThreat.mKind, tThreatFinder::KIND_ZOMBIE);
    EXPECT_FLOAT_EQ(Player().mThreat.mFoundTime, gThreatClock);
}
