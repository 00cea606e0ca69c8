// Survivor zombification: the levels and players that allow it, the safe zone
// (only the nearest counts), the records the AV manager keeps, and the test that lets a survivor's
// death turn into its cutscene.
#include "source/common/ai/avmanager/zombification.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "library/systemlib/testing/testsupport.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/avmanager/avmanager.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/survivorsounds.h"
#include "source/common/ai/tests/lonezombie.h"
#include "source/common/ai/tests/zombiepools.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/assets/assetfactoryobjects/item/actoritems.h"
#include "source/common/assets/assetfactoryobjects/item/simpleitems.h"
#include "source/common/assets/assetmanagers/zombiemanager/zombiemanager.h"
#include "source/common/assets/gameactors/actorstatusinfo/npcstatusinfo.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/audio/audiomanager.h"
#include "source/common/cinematic/cinematic.h"
#include "source/common/core/actormanager.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/scene.h"
#include "source/common/core/tests/gametestworld.h"

namespace {

using namespace zombification;

// The players the checks look at, set up as a solo game: one standing local player who is also the
// killer, no co-op rules and no partner named. A test changes the one condition it is about and
// expects a different answer.
class ZombificationPlayers : public ::testing::Test {
protected:
    // The assertion recorder is static, so what an earlier test recorded has to go before this one
    // counts. The partner is marked as not locally controlled because ChooseSafeZone asserts that
    // a co-op partner is remote.
    void SetUp() override {
        testsupport::cAssertRecorder::Clear();
        mLocal.GetStatusInfo().SetHealth(1.0f);
        mPartner.GetStatusInfo().SetHealth(1.0f);
        mPartner.mNotLocallyControlled = true;
        mPlayers.mKiller = &mLocal;
        mPlayers.mLocal = &mLocal;
    }
    void TearDown() override { testsupport::cAssertRecorder::Clear(); }
    // Declared before the actors, which are built on its scene. Members are destroyed in reverse
    // order, so the actors go while the world still exists.
    gametest::cGameWorld mWorld;
    cGameActor mLocal{&mWorld.Scene()};
    cGameActor mPartner{&mWorld.Scene()};
    tPlayers mPlayers;
};

// Starts from a set of players that is allowed and breaks one condition at a time, putting it
// right again before the next, so that each refusal has a single cause.
TEST_F(ZombificationPlayers, OnlyFourLevelsWithoutABossBattleAndStandingPlayers) {
    for (int32_t level : {14, 15, 16, 39}) EXPECT_TRUE(PlayersAllow(level, false, mPlayers)) << level;
    EXPECT_FALSE(PlayersAllow(14, true, mPlayers));
    EXPECT_FALSE(PlayersAllow(13, false, mPlayers));
    // One player without health is enough to refuse, here the local player who is also the killer.
    mLocal.GetStatusInfo().SetHealth(0.0f);
    EXPECT_FALSE(PlayersAllow(14, false, mPlayers));
    mLocal.GetStatusInfo().SetHealth(1.0f);
    // Under co-op rules a partner is required as well. The same call is refused while mPartner is
    // null and allowed once a standing partner is given.
    mPlayers.mCoopRules = true;
    EXPECT_FALSE(PlayersAllow(14, false, mPlayers));  // no partner
    mPlayers.mPartner = &mPartner;
    EXPECT_TRUE(PlayersAllow(14, false, mPlayers));
    // None of the refusals above is an error: even the missing partner is an ordinary "no". The
    // missing local player in the next test does assert.
    EXPECT_TRUE(testsupport::cAssertRecorder::Take().empty());
}

// The killer is an actor of its own here, so that only the local player is missing. The call must
// record its assertion and still return false rather than read through the null pointer.
TEST_F(ZombificationPlayers, AMissingLocalPlayerFailsTheTestAfterItsAssertion) {
    cGameActor killer{&mWorld.Scene()};
    mPlayers.mKiller = &killer;
    mPlayers.mLocal = nullptr;
    EXPECT_FALSE(PlayersAllow(14, false, mPlayers));
    EXPECT_TRUE(testsupport::cAssertRecorder::Saw("local_actor"));
}

// ChooseSafeZone returns an index into the zones, or -1. It picks the nearest zone first and then
// tests that one, so a refused nearest zone is not replaced by another.
TEST_F(ZombificationPlayers, OnlyTheNearestSafeZoneCounts) {
    // From the origin the zones are 30, 16 and 14 m away, deliberately not in order of distance:
    // the answer has to be index 2, the last one.
    const tSafeZone zones[] = {{{30.0f, 0.0f, 0.0f}, 0.0f}, {{16.0f, 0.0f, 0.0f}, 1.0f}, {{0.0f, 0.0f, 14.0f}, 2.0f}};
    EXPECT_EQ(ChooseSafeZone({0, 0, 0}, zones, 3, mPlayers), 2);
    EXPECT_EQ(ChooseSafeZone({0, 0, 0}, zones, 2, mPlayers), -1);         // nearest at 16 m
    // The point is only 2 m from the third zone along z, so distance alone would accept it. The
    // 1.6 m of height between them is what refuses it.
    EXPECT_EQ(ChooseSafeZone({0, 1.6f, 12.0f}, zones, 3, mPlayers), -1);  // too far below
    EXPECT_EQ(ChooseSafeZone({0, 0, 0}, nullptr, 0, mPlayers), -1);

    mPlayers.mCoopRules = true;
    mPlayers.mPartner = &mPartner;
    // The partner may be farther off than the survivor: 16 m was too far for the survivor above,
    // yet a partner at 14 + 2.5 = 16.5 m is accepted.
    mPartner.SetPosition(COORD3(0.0f, 0.0f, -2.5f));  // 16.5 m from the zone
    EXPECT_EQ(ChooseSafeZone({0, 0, 0}, zones, 3, mPlayers), 2);
    // Now 14 + 3.5 = 17.5 m, past the partner's limit. The zone is refused although the survivor's
    // own distance has not changed.
    mPartner.SetPosition(COORD3(0.0f, 0.0f, -3.5f));
    EXPECT_EQ(ChooseSafeZone({0, 0, 0}, zones, 3, mPlayers), -1);
    EXPECT_TRUE(testsupport::cAssertRecorder::Take().empty());
    // The partner still stands at the distance that was just refused, so the -1 is the same as
    // before. What this step adds is the assertion about a partner who is not remote.
    mPartner.mNotLocallyControlled = false;
    EXPECT_EQ(ChooseSafeZone({0, 0, 0}, zones, 3, mPlayers), -1);
    EXPECT_TRUE(testsupport::cAssertRecorder::Saw("remote_actor && remote_actor->IsRemote()"));
}

// Both tables are filled up and then overfilled. The pending table answers with the number of
// records in use, the candidate table with whether the survivor was taken.
TEST(ZombificationRecords, PendingAndCandidateRecordsFillInOrderAndRefuseWhenFull) {
    testsupport::cAssertRecorder::Clear();
    cAVManager av(nullptr);
    char survivors[6];
    auto survivor = [&](int32_t i) { return reinterpret_cast<const cAssetFactoryObject*>(&survivors[i]); };
    // Zombie indices run from 10, so record 1 holds 11 and record 2 holds 12, which the forgetting
    // step below relies on.
    for (int32_t i = 0; i < cAVManager::NUM_PENDING_RECORDS; ++i)
        EXPECT_EQ(av.TrackZombifiedSurvivor(survivor(i), 10 + i, 32), i + 1);
    EXPECT_TRUE(testsupport::cAssertRecorder::Take().empty());
    // A full table leaves the count as it was and asserts. A null survivor gets the same answer,
    // which makes the two assertions taken below.
    EXPECT_EQ(av.TrackZombifiedSurvivor(survivor(4), 20, 32), cAVManager::NUM_PENDING_RECORDS);
    EXPECT_EQ(av.TrackZombifiedSurvivor(nullptr, 20, 32), cAVManager::NUM_PENDING_RECORDS);
    EXPECT_EQ(testsupport::cAssertRecorder::Take().size(), 2u);
    // Forgetting a zombie goes by its index, not by the record's place: 11 belongs to record 1,
    // whose index becomes -1, while its neighbour keeps 12.
    av.ForgetZombifiedZombie(11);
    EXPECT_EQ(av.GetPendingRecord(1).mZombieIndex, -1);
    EXPECT_EQ(av.GetPendingRecord(2).mZombieIndex, 12);

    // There is room for two candidates, and the third is refused. Each record keeps its own
    // turning flag and the position it was given, as the y of 5 in the second shows.
    EXPECT_TRUE(av.AddZombificationCandidate(survivor(0), true, {1, 2, 3}));
    EXPECT_TRUE(av.AddZombificationCandidate(survivor(1), false, {4, 5, 6}));
    EXPECT_FALSE(av.AddZombificationCandidate(survivor(2), false, {0, 0, 0}));
    EXPECT_TRUE(av.GetCandidateRecord(0).mTurns);
    EXPECT_FALSE(av.GetCandidateRecord(1).mTurns);
    EXPECT_FLOAT_EQ(av.GetCandidateRecord(1).mPosition.y, 5.0f);
    av.OnLevelTransitionFinishing();  // the game reset clears them all
    EXPECT_EQ(av.GetCandidateRecord(0).mSurvivor, nullptr);
    EXPECT_EQ(av.GetPendingRecord(0).mSurvivor, nullptr);
}

// What the cutscene sends, as its sender built it.
struct tSent {
    int32_t mType;
    std::string mText;  // the cutscene and the two actors of a swap, the survivor kind, the zombie's body
    // The event's routing mode, which tells whether it was sent to the host only.
    int32_t mValue;
};
// Global because the observer is a free function with no object to write into. Whoever installs
// RecordSent clears this first, or the events of an earlier test would be counted too.
std::vector<tSent> gSent;

// Copies the few fields the tests compare into text while the event is at hand. An event of
// another type is recorded as well, with empty text, so that the order and number of sends can
// still be checked.
void RecordSent(cScene*, const cBroadcastEvent& event) {
    tSent sent{event.mBroadcastType, "", event.mRoutingMode};
    if (event.mBroadcastType == cPlayCinematicBroadcastEvent::TYPE) {
        const auto& play = static_cast<const cPlayCinematicBroadcastEvent&>(event);
        sent.mText = std::string(play.mCinematicName) + "|" + play.mActorToSwap + "|" + play.mActorToSwapWith;
    } else if (event.mBroadcastType == cSurvivorEventDataBroadcastEvent::TYPE) {
        sent.mText = std::to_string(static_cast<const cSurvivorEventDataBroadcastEvent&>(event).mSurvivorType);
    } else if (event.mBroadcastType == cCreateZombieBroadcastEvent::TYPE) {
        const auto& create = static_cast<const cCreateZombieBroadcastEvent&>(event);
        // Only bit 0x100 of the flags is kept, which prints as 256 when set and 0 when not: body
        // 32 with the bit set reads "32/256".
        sent.mText = std::to_string(create.mBodyType) + "/" + std::to_string(create.mFlags & 0x100u);
    } else if (event.mBroadcastType == cZombieHealthChangeBroadcastEvent::TYPE) {
        sent.mText = std::to_string(static_cast<int32_t>(
            static_cast<const cZombieHealthChangeBroadcastEvent&>(event).mCurrentHealth));
    }
    gSent.push_back(sent);
}

// Drives the AV manager's cutscene calls directly, without the checks on level, players and zone
// that a real death goes through. What the calls did is read from the broadcasts and from the
// manager's records.
class ZombificationCutscene : public ::testing::Test {
protected:
    void SetUp() override {
        gSent.clear();
        mWorld.Broadcasts().SetSendObserver(RecordSent);
        // Ending a cutscene takes zombies from these pools. With empty pools no zombie is made and
        // the events that follow from one are not sent, as a later test shows.
        testsupport::PrepareZombiePools(*mWorld.Scene().GetZombieManager());
        av = mWorld.Scene().GetAIManager()->GetAVManager();
        // The second argument is the length of the name, 9 and 10 characters here, and has to
        // change with the text.
        mFirst.SetName("srv_first", 9);
        mSecond.SetName("srv_second", 10);
        mZone.mLocation = COORD3(5.0f, 0.0f, 5.0f);
        mZone.mHeading = 1.5f;
    }
    void TearDown() override {
        mWorld.Scene().GetZombieManager()->UnloadLevel();
        mWorld.Broadcasts().SetSendObserver(nullptr);
    }
    // The types of the sent events in order, so that one comparison checks which events went out,
    // how many and in what sequence.
    std::vector<int32_t> Types() const {
        std::vector<int32_t> types;
        for (const tSent& sent : gSent) types.push_back(sent.mType);
        return types;
    }
    gametest::cGameWorld mWorld;
    cAVManager* av = nullptr;
    cSurvivorItem mFirst;
    cSurvivorItem mSecond;
    tSafeZone mZone;
};

// Follows two deaths from start to end: the first turns, the second is brought back, and a third
// request finds both candidate records used.
TEST_F(ZombificationCutscene, TheChosenCutsceneSwapsInTheSurvivorAndASecondDeathJoinsIt) {
    EXPECT_FALSE(av->StartZombificationCutscene(&mFirst, 10, true, {}, mZone));  // no such row
    ASSERT_TRUE(av->StartZombificationCutscene(&mFirst, 0, true, {1.0f, 0.0f, 1.0f}, mZone));
    EXPECT_TRUE(av->IsZombificationCutsceneChosen());
    EXPECT_TRUE(av->GetCandidateRecord(0).mTurns);
    // Exactly one event so far, which also shows that the refused row 10 sent nothing.
    ASSERT_EQ(gSent.size(), 1u);
    EXPECT_EQ(gSent[0].mType, cPlayCinematicBroadcastEvent::TYPE);
    // The scene's own actor, srv_gordon, is the one to be swapped, and the dying survivor's name
    // is what it is swapped with.
    EXPECT_EQ(gSent[0].mText, "601_survivor_deaths|srv_gordon|srv_first");
    EXPECT_EQ(gSent[0].mValue, BROADCAST_HOST_ONLY);
    // The second survivor to die in it, of a row that does not turn, is only a candidate to restore.
    ASSERT_TRUE(av->StartZombificationCutscene(&mSecond, 4, true, {2.0f, 0.0f, 2.0f}, mZone));
    // The call passed true for the definition's permission, yet the flag is false: the row has to
    // allow turning as well.
    EXPECT_FALSE(av->GetCandidateRecord(1).mTurns);
    EXPECT_EQ(gSent.size(), 2u);
    EXPECT_FALSE(av->StartZombificationCutscene(&mSecond, 4, true, {}, mZone));  // both records used

    // The end turns the first and restores the second (no NPC plays it, so it is spawned again).
    gSent.clear();
    av->EndZombificationCutscene();
    // The order shows the two candidates handled one after the other: zombie, tracking and
    // survivor event for the one that turns, then survivor event and spawn for the one restored.
    EXPECT_EQ(Types(), (std::vector<int32_t>{cCreateZombieBroadcastEvent::TYPE, cTrackZombifiedSurvivorBroadcastEvent::TYPE,
                                             cSurvivorEventDataBroadcastEvent::TYPE, cSurvivorEventDataBroadcastEvent::TYPE,
                                             cSpawnNPCBroadcastEvent::TYPE}));
    EXPECT_EQ(gSent[0].mText, "32/256");
    EXPECT_EQ(gSent[1].mValue, BROADCAST_HOST_ONLY);
    // The survivor event carries 3 for the survivor who turned and 1, below, for the one who came
    // back.
    EXPECT_EQ(gSent[2].mText, "3");
    EXPECT_EQ(gSent[3].mText, "1");
    // The end also resets the choice and the candidate records, which is why a second end has
    // nothing to work on.
    EXPECT_FALSE(av->IsZombificationCutsceneChosen());
    EXPECT_EQ(av->GetCandidateRecord(0).mSurvivor, nullptr);
    gSent.clear();
    av->EndZombificationCutscene();  // nothing chosen: nothing happens
    EXPECT_TRUE(gSent.empty());
}

// A survivor the scene spared and whose NPC is still there keeps its NPC, which forgets what its logic
// aimed at and goes back to the party.
TEST_F(ZombificationCutscene, ARestoredSurvivorStartsAfreshAndGoesBackToTheParty) {
    mSecond.mNPCType = cNPCItem::NPC_TYPE_SURVIVOR;
    tSpawnNPCRequest request;
    request.mCharacter = &mSecond;
    request.mRequestedSlot = 3;
    cActorManager& actors = *mWorld.Scene().GetActorManager();
    cNPCActor* npc = actors.SpawnNPC(request);
    ASSERT_NE(npc, nullptr);
    cNPCStatusInfo& status = *npc->GetNPCStatusInfo();
    testsupport::cLoneZombie zombie;
    // The target, the frame phase and the hold are given values that differ from a fresh state.
    // Without that, the checks after the end could not show a reset.
    status.mAttackTarget.mRef.mZombie = tGrappleZombieRef::Of(&zombie);
    status.mTargetFramePhase = 4;
    status.mWaitingHold = true;
    ASSERT_TRUE(av->StartZombificationCutscene(&mSecond, 4, true, {}, mZone));
    gSent.clear();
    av->EndZombificationCutscene();
    // The survivor event alone: the NPC made from this definition was found, so no spawn is sent
    // that would put the same survivor in the scene twice.
    EXPECT_EQ(Types(), (std::vector<int32_t>{cSurvivorEventDataBroadcastEvent::TYPE})) << "no second NPC";
    EXPECT_FALSE(status.mAttackTarget.IsSet());
    EXPECT_EQ(status.mTargetFramePhase, -1);
    EXPECT_FALSE(status.mWaitingHold);
    EXPECT_TRUE(status.mReturnToParty);
    // The NPC was made from mSecond, which is destroyed before mWorld, so it has to leave the
    // scene while its definition still exists.
    actors.DespawnNPC(npc, 0);
}

// The counterpart of the first test: the same row 0 with the permission set to false. The cutscene
// still starts, but the survivor is kept as one to restore.
TEST_F(ZombificationCutscene, ARowThatTurnsNeedsTheDefinitionToAllowIt) {
    ASSERT_TRUE(av->StartZombificationCutscene(&mFirst, 0, false, {}, mZone));
    EXPECT_FALSE(av->GetCandidateRecord(0).mTurns);
}

// Pending records outlive the cutscene that made them. The end of a later cutscene goes through
// them and makes a zombie again for a record that has lost its own.
TEST_F(ZombificationCutscene, SurvivorsTurnedBeforeGetTheirZombiesBackWithTheirHealth) {
    tZombificationRecord& pending = av->GetPendingRecord(0);
    pending.mSurvivor = &mFirst;
    // A body type of -1 marks a record without a zombie. The health of 40 is what the newly made
    // zombie must be given.
    pending.mZombieBodyType = -1;
    pending.mHealth = 40;
    tZombificationRecord& alive = av->GetPendingRecord(1);  // its zombie still exists
    alive.mSurvivor = &mSecond;
    alive.mZombieBodyType = 32;
    // Row 4 does not turn its survivor, so the one zombie created at the end can only come from
    // the pending record.
    ASSERT_TRUE(av->StartZombificationCutscene(&mSecond, 4, true, {}, mZone));
    gSent.clear();
    av->EndZombificationCutscene();
    // The first two events restore the cutscene's own survivor. The other three serve the pending
    // record: the zombie first, then its health, then the tracking that ties the survivor to it.
    std::vector<int32_t> expected{cSurvivorEventDataBroadcastEvent::TYPE, cSpawnNPCBroadcastEvent::TYPE,
                                  cCreateZombieBroadcastEvent::TYPE, cZombieHealthChangeBroadcastEvent::TYPE,
                                  cTrackZombifiedSurvivorBroadcastEvent::TYPE};
    EXPECT_EQ(Types(), expected);
    EXPECT_EQ(gSent[3].mText, "40");
    EXPECT_EQ(av->GetPendingRecord(0).mSurvivor, nullptr);  // given to the zombie; tracking brings it back
    EXPECT_EQ(av->GetPendingRecord(1).mSurvivor, &mSecond);
    // No zombie made: no health and no tracking.
    for (int32_t pool = 0; pool < cZombieManager::NUM_POOLS; ++pool) mWorld.Scene().GetZombieManager()->EmptyPool(pool);
    // Cleared again so that the empty list below speaks for this one call only: it returns null
    // and sends not even the create event.
    gSent.clear();
    EXPECT_EQ(av->CreateZombifiedSurvivor(alive), nullptr);
    EXPECT_EQ(Types(), (std::vector<int32_t>{}));
}

// OnCinematicEnd tells cutscenes apart by the name they were played under, so plain cCinematic
// objects with only a name set are enough here.
TEST_F(ZombificationCutscene, ALevelCutscenesEndRunsTheZombificationsEnd) {
    cCinematic assemble;
    assemble.SetPlayedName("male_case_6_4_assemble");
    // The audio manager is a singleton that keeps earlier posts. Once it is cleared, entry 0 is
    // the first event posted from here on.
    cAudioManager::Instance().ClearPostedEvents();
    ASSERT_TRUE(av->StartZombificationCutscene(&mFirst, 0, true, {}, mZone));
    av->OnCinematicEnd(&assemble);
    EXPECT_TRUE(av->IsZombificationCutsceneChosen());  // not a level's cutscene
    ASSERT_NE(cAudioManager::Instance().GetPostedEvent(0), nullptr);
    EXPECT_STREQ(cAudioManager::Instance().GetPostedEvent(0)->GetName(), "VardoEmotePositive");
    // The end of the zombification scene the manager started is the zombification's end.
    zombification::tCutscene scene;
    // The name is read from row 0, the row started above, so the test still matches if that row's
    // scene is renamed.
    ASSERT_TRUE(zombification::GetCutscene(0, &scene));
    cCinematic zombifying;
    zombifying.SetPlayedName(scene.mScene);
    av->OnCinematicEnd(&zombifying);
    EXPECT_FALSE(av->IsZombificationCutsceneChosen());
}

// The test's view of the game: every answer allows a zombification until a case says otherwise.
class cScriptedZombification : public cZombificationServices {
public:
    bool IsCoopSessionConnected() const override { return mCoopConnected; }
    bool IsSwitchedOff() const override { return mSwitchedOff; }
    bool HasRoomForZombieBody() const override { return mRoom; }
    bool HoldsObject(const cGameActor*) const override { return mHolds; }
    int32_t GetLevelId() const override { return mLevel; }
    bool IsBossBattleActive() const override { return mBossBattle; }
    const cGameActor* GetLocalPlayer() const override { return mLocal; }
    // Writes at most max zones and returns how many it wrote, so the caller must not read beyond
    // that count. With no zone, or no room for one, the array is left untouched.
    int32_t GetSafeZones(tSafeZone* zones, int32_t max) const override {
        if (!mHasZone || max < 1) return 0;
        zones[0] = mZone;
        return 1;
    }
    int32_t CountZombiesNear(const COORD3&, float radius) const override {
        mCountRadius = radius;
        return mZombies;
    }
    // Removes nothing and only notes where and how widely the caller asked for clearing.
    void ClearZombies(const COORD3& location, float radius) override {
        mCleared = location;
        mClearedRadius = radius;
    }

    bool mCoopConnected = false;
    bool mSwitchedOff = false;
    bool mRoom = true;
    bool mHolds = false;
    int32_t mLevel = 14;
    bool mBossBattle = false;
    const cGameActor* mLocal = nullptr;
    bool mHasZone = true;
    // About 7 m from the origin, with a heading of 1.5 and a clearing radius of 6 m, which the
    // death test expects to see handed to ClearZombies.
    tSafeZone mZone{{5.0f, 0.0f, 5.0f}, 1.5f, 6.0f};
    int32_t mZombies = 1;
    // Mutable because the const query CountZombiesNear records the radius it was asked for.
    mutable float mCountRadius = 0.0f;
    COORD3 mCleared{-1.0f, -1.0f, -1.0f};
    float mClearedRadius = 0.0f;
};

// A survivor killed by the local player at the origin, in a scene whose game answers are scripted.
struct tSurvivorDeath {
    tSurvivorDeath() {
        gSent.clear();
        cAudioManager::Instance().ClearNamedPosts();
        mWorld.Broadcasts().SetSendObserver(RecordSent);
        av = mWorld.Scene().GetAIManager()->GetAVManager();
        // The game's own services are kept for the destructor. mGame is destroyed before mWorld,
        // so a manager left pointing at it would hold a dead object while the world shuts down.
        mGameServices = av->GetZombificationServices();
        av->SetZombificationServices(&mGame);
        killer = mWorld.Scene().GetPlayer(mWorld.Scene().GetLocalUserPlayer());
        mGame.mLocal = killer;
        mDefinition.SetName("srv_first", 9);
        mDefinition.mIsZombifiable = true;
        // The three survivors share one definition, so a case changes them all by changing
        // mDefinition. Their own characters are kept and put back at the end, and an empty slot is
        // skipped in both places.
        for (int32_t slot = 0; slot < 3; ++slot) {
            survivors[slot] = mWorld.Scene().GetNPC(slot);
            if (survivors[slot] == nullptr) continue;
            mCharacters[slot] = survivors[slot]->GetSpawnCharacter();
            survivors[slot]->SetSpawnCharacter(&mDefinition);
        }
    }
    ~tSurvivorDeath() {
        for (int32_t slot = 0; slot < 3; ++slot)
            if (survivors[slot] != nullptr) survivors[slot]->SetSpawnCharacter(mCharacters[slot]);
        av->SetZombificationServices(mGameServices);
        mWorld.Broadcasts().SetSendObserver(nullptr);
    }
    // Whether the survivor's ordinary death played: its sound is the one that always plays.
    static bool OrdinaryDeathPlayed() {
        const cAudioManager& audio = cAudioManager::Instance();
        // The list of posts ends at the first null entry.
        for (int32_t i = 0; audio.GetNamedPost(i) != nullptr; ++i)
            if (std::string(audio.GetNamedPost(i)->mName) == "SurvivorKilled") return true;
        return false;
    }
    // The recorded cutscenes joined by ";". An empty string means none was sent, and a cutscene
    // played twice would show as two entries instead of passing as one.
    std::string Cinematics() const {
        std::string sent;
        for (const tSent& event : gSent)
            if (event.mType == cPlayCinematicBroadcastEvent::TYPE) sent += (sent.empty() ? "" : ";") + event.mText;
        return sent;
    }
    gametest::cGameWorld mWorld;
    cScriptedZombification mGame;
    cSurvivorItem mDefinition;
    cAVManager* av = nullptr;
    cZombificationServices* mGameServices = nullptr;
    cGameActor* killer = nullptr;
    cNPCActor* survivors[3] = {};
    cNPCItem* mCharacters[3] = {};
};

// The first case meets every condition and the refusals each take one away, so a failure names the
// condition that broke. The cases for women check that the chosen scene depends on the body kind
// and on holding something.
TEST(ZombificationTest, ASurvivorsDeathTurnsIntoItsCutsceneOnlyWhenEverythingAllowsIt) {
    using tSetUp = void (*)(tSurvivorDeath&);
    const struct {
        const char* mName;
        tSetUp mSetUp;
        const char* mCinematic;  // empty: the ordinary death plays instead
    } cases[] = {
        {"everything allows it", [](tSurvivorDeath&) {}, "sd_male_a|srv_jared|srv_first"},
        {"a woman holding something",
         [](tSurvivorDeath& d) {
             d.mDefinition.mSkeletonSlot = tDeathSceneQuery::BODY_KIND_FEMALE;
             d.mGame.mHolds = true;
         },
         "609b_survivor_deaths_female|srv_lashawndra|srv_first"},
        {"a woman with empty hands and one zombie near has no scene",
         [](tSurvivorDeath& d) { d.mDefinition.mSkeletonSlot = tDeathSceneQuery::BODY_KIND_FEMALE; }, ""},
        {"no killer", [](tSurvivorDeath& d) { d.killer = nullptr; }, ""},
        {"a connected co-op session", [](tSurvivorDeath& d) { d.mGame.mCoopConnected = true; }, ""},
        {"switched off by a mission", [](tSurvivorDeath& d) { d.mGame.mSwitchedOff = true; }, ""},
        {"a definition that does not allow it", [](tSurvivorDeath& d) { d.mDefinition.mIsZombifiable = false; }, ""},
        {"no room for another zombie body", [](tSurvivorDeath& d) { d.mGame.mRoom = false; }, ""},
        {"another level", [](tSurvivorDeath& d) { d.mGame.mLevel = 13; }, ""},
        {"a boss battle", [](tSurvivorDeath& d) { d.mGame.mBossBattle = true; }, ""},
        {"no safe zone", [](tSurvivorDeath& d) { d.mGame.mHasZone = false; }, ""},
        {"the safe zone 16 m away", [](tSurvivorDeath& d) { d.mGame.mZone.mLocation = COORD3(16.0f, 0.0f, 0.0f); }, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mName);
        // A new world and new scripted answers for each case, so a chosen cutscene or a changed
        // answer cannot leak into the next. The case's own change is applied after this set-up and
        // before the death is reported.
        tSurvivorDeath death;
        ASSERT_NE(death.survivors[0], nullptr);
        // Moved off the origin so that the candidate's recorded position, checked at the end, can
        // be told from a default one.
        death.survivors[0]->SetPosition(COORD3(1.0f, 0.0f, 0.0f));
        c.mSetUp(death);
        death.av->OnNotify119(reinterpret_cast<tAIWord>(death.killer), death.survivors[0]);
        EXPECT_EQ(death.Cinematics(), c.mCinematic);
        // One expectation drives three checks: either the cutscene is sent and chosen and the
        // ordinary death stays silent, or the other way round. Both or neither would fail.
        const bool taken = *c.mCinematic != '\0';
        EXPECT_EQ(death.OrdinaryDeathPlayed(), !taken);
        EXPECT_EQ(death.av->IsZombificationCutsceneChosen(), taken);
        if (!taken) continue;
        // The zone is cleared of zombies before it plays; the scene's zombies are counted around the survivor.
        EXPECT_FLOAT_EQ(death.mGame.mCleared.z, 5.0f);
        EXPECT_FLOAT_EQ(death.mGame.mClearedRadius, 6.0f);
        // The zombies are counted within 10 m, a different radius from the zone's 6 m used for the
        // clearing.
        EXPECT_FLOAT_EQ(death.mGame.mCountRadius, 10.0f);
        EXPECT_FLOAT_EQ(death.av->GetCandidateRecord(0).mPosition.x, 1.0f);
    }
}

// Three deaths in a row against two candidate records: the first chooses the cutscene, the second
// joins it and the third falls back to the ordinary death.
TEST(ZombificationTest, LaterDeathsJoinTheChosenCutsceneUntilItsRecordsAreFull) {
    tSurvivorDeath death;
    ASSERT_NE(death.survivors[2], nullptr);
    const tAIWord killer = reinterpret_cast<tAIWord>(death.killer);
    death.av->OnNotify119(killer, death.survivors[0]);
    ASSERT_TRUE(death.av->IsZombificationCutsceneChosen());
    EXPECT_TRUE(death.av->GetCandidateRecord(0).mTurns);
    // Far from any zone, the second joins the cutscene as one to bring back.
    death.mGame.mHasZone = false;
    // With no zone this death could not have started a cutscene, as the table above shows. It is
    // accepted because one is already chosen.
    death.av->OnNotify119(killer, death.survivors[1]);
    // All survivors here share mDefinition, so this pointer equals the one in record 0. It shows
    // that a second record was filled, and the turning flag tells the two apart.
    EXPECT_EQ(death.av->GetCandidateRecord(1).mSurvivor, &death.mDefinition);
    EXPECT_FALSE(death.av->GetCandidateRecord(1).mTurns);
    EXPECT_FALSE(death.OrdinaryDeathPlayed());
    EXPECT_EQ(death.Cinematics(), "sd_male_a|srv_jared|srv_first");  // played once
    // The third finds no record left and dies as survivors do.
    death.av->OnNotify119(killer, death.survivors[2]);
    EXPECT_TRUE(death.OrdinaryDeathPlayed());
}

}  // namespace
