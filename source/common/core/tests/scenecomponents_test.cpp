// The scene's components and small operations: input snapshots per slot, the level start, the keyed
// record cursor, the frame clock, zone flags, flow path files, player ownership and the gameplay reset.
#include "source/common/core/scenecomponents.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "library/systemlib/testing/testsupport.h"
#include "library/systemlib/common/hash.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/cinematic/cinematicmanager.h"
#include "source/common/core/actormanager.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/tests/gametestworld.h"
#include "source/common/online/onlinesession.h"
#include "source/common/online/testing/onlinetesthook.h"
#include "source/common/storage/gamedata.h"

namespace {

using gametest::cCallRecorder;
using gametest::cGameWorld;

// ---- Input snapshots ----

class cScriptedSnapshot : public cSlotInputSnapshot {
public:
    using cSlotInputSnapshot::cSlotInputSnapshot;
    // Readings are keyed by action number. A test lists only the actions it needs.
    std::map<int32_t, float> mAnalog;
    std::map<int32_t, bool> mDigital;

protected:
    // The second argument is ignored, so all slots read the same values, and an action that is not
    // listed reads as 0. Slots can then differ only by their mode or overrides.
    float ReadAnalog(int32_t action, int32_t) const override {
        auto found = mAnalog.find(action);
        return found == mAnalog.end() ? 0.0f : found->second;
    }
    bool ReadDigital(int32_t action, int32_t) const override {
        auto found = mDigital.find(action);
        return found != mDigital.end() && found->second;
    }
};

// In split mode the sign of axis 163 picks the direction: -0.5 becomes 0.5 in mC with its flag
// set, while mD and its flag stay 0. mB, which holds this axis in the ordinary mode, is 0.
TEST(SlotInputSnapshot, SplitAxisModeTurnsAxis163IntoTwoDirections) {
    cScriptedSnapshot snapshot(nullptr);
    // The 9.0 on action 166 is a decoy. The ordinary mode would put it in mC, so a mode that was
    // ignored would show there.
    snapshot.mAnalog = {{162, 0.25f}, {163, -0.5f}, {166, 9.0f}};
    snapshot.mDigital = {{165, true}, {172, true}, {168, true}};
    snapshot.mSlots[3].mMode = cSlotInputSnapshot::MODE_SPLIT_AXIS;
    snapshot.Update(0.0f);
    const auto& slot = snapshot.mSlots[3];
    EXPECT_FLOAT_EQ(slot.mA, 0.25f);
    EXPECT_FLOAT_EQ(slot.mB, 0.0f);
    EXPECT_FLOAT_EQ(slot.mC, 0.5f);
    EXPECT_EQ(slot.mFlagC, 1);
    EXPECT_FLOAT_EQ(slot.mD, 0.0f);
    EXPECT_EQ(slot.mFlagD, 0);
    EXPECT_EQ(slot.mFlagX, 1);
    EXPECT_EQ(snapshot.mFlags[3].mE, 1);
}

TEST(SlotInputSnapshot, OverridesReplaceTheReadingsWhileXKeepsTheReadFlag) {
    cScriptedSnapshot snapshot(nullptr);
    snapshot.mAnalog = {{162, 0.25f}, {163, -0.5f}, {166, 0.125f}, {167, 0.75f}};
    snapshot.mDigital = {{164, true}, {165, false}, {172, true}};
    // A reference into the snapshot, so the overrides set through it are seen by Update and the
    // results can be read back from it.
    auto& slot = snapshot.mSlots[0];
    slot.mOverrideA = 1;
    slot.mOverrideValueA = 0.9f;
    slot.mOverrideD = 1;
    slot.mOverrideValueD = 0.3f;
    snapshot.Update(0.0f);
    EXPECT_FLOAT_EQ(slot.mA, 0.9f);
    // Without the split mode, axis 163 goes to mB with its sign kept, and mC comes from action
    // 166.
    EXPECT_FLOAT_EQ(slot.mB, -0.5f);
    EXPECT_EQ(slot.mFlagC, 1);
    EXPECT_FLOAT_EQ(slot.mC, 0.125f);
    // Digital 165 reads false, yet the override of D raises this flag. mFlagX keeps the plain
    // reading, so the two can differ.
    EXPECT_EQ(slot.mFlagD, 1);
    EXPECT_FLOAT_EQ(slot.mD, 0.3f);
    EXPECT_EQ(slot.mFlagX, 0);  // digital 165 as read
    // Without overrides every slot reads its own actions; reset zeroes everything.
    EXPECT_FLOAT_EQ(snapshot.mSlots[15].mD, 0.75f);
    // Reset clears the override switches as well as the readings, so an override has to be set
    // again afterwards.
    snapshot.Reset();
    EXPECT_EQ(snapshot.mSlots[0].mOverrideD, 0);
    EXPECT_FLOAT_EQ(snapshot.mSlots[15].mD, 0.0f);
}

// ---- Level start ----

struct tQueuedStart {
    // The scene is kept as a pointer only, to compare its address. The name is held as a string of
    // its own.
    cScene* mScene;
    int32_t mAction;
    int32_t mLevel;
    bool mFlags[4];
    int32_t mConditional;
    std::string mName;
};
// The hook is a plain function with no object behind it, so what it records lives in this static
// list. It outlasts each test and must be emptied before the next.
std::vector<tQueuedStart>& QueuedStarts() {
    static std::vector<tQueuedStart> starts;
    return starts;
}
// Copies the fields out of the event, so the checks made after the call do not depend on how long
// the event lives.
bool RecordStart(void*, cScene* scene, const cLevelTransitionBroadcastEvent& event) {
    QueuedStarts().push_back({scene,
                              event.mAction,
                              event.mCurrentLevel,
                              {event.mFlags[0], event.mFlags[1], event.mFlags[2], event.mFlags[3]},
                              event.mLevelConditionalFlag,
                              event.mName});
    return true;
}

// Puts a recording hook in place of the real level start and saves the global start level and
// name, which the tests overwrite. The destructor restores both.
class LevelStart : public ::testing::Test {
protected:
    LevelStart() {
        tGameStateHooks hooks;
        hooks.mQueueLevelStart = RecordStart;
        // The world's address only serves as a manager pointer that is not null. RecordStart never
        // looks at it.
        mWorld.Game().SetGameStateManager(&mWorld, hooks);
        QueuedStarts().clear();
        mSavedLevel = gStartLevelId;
        std::memcpy(mSavedName, gStartLevelName, sizeof(mSavedName));
    }
    ~LevelStart() override {
        // The destructor's body runs before the members are destroyed, so the world is still alive
        // when its hooks are taken out.
        mWorld.Game().SetGameStateManager(nullptr, tGameStateHooks{});
        gStartLevelId = mSavedLevel;
        std::memcpy(gStartLevelName, mSavedName, sizeof(mSavedName));
    }
    cLevelStartTrigger& Trigger() { return *mWorld.Scene().GetLevelStartTrigger(); }

    cGameWorld mWorld;
    int32_t mSavedLevel = 0;
    char mSavedName[64] = {};
};

// A global level of 0 is raised to 1, and the raised value is written back to the global as well
// as sent in the event.
TEST_F(LevelStart, WithoutAUserLevelTheGlobalLevelStartsAtLeastAtLevelOne) {
    gStartLevelId = 0;
    gStartLevelName[0] = '\0';
    cCallRecorder calls;
    Trigger().SetState(cLevelStartTrigger::STATE_START_LEVEL);
    // One step queues the start and returns the trigger to idle, keeping the state it came from as
    // the previous one.
    Trigger().Step();
    ASSERT_EQ(QueuedStarts().size(), 1u);
    const tQueuedStart& start = QueuedStarts()[0];
    EXPECT_EQ(start.mScene, &mWorld.Scene());
    EXPECT_EQ(start.mAction, 0);
    EXPECT_EQ(start.mLevel, 1);
    EXPECT_EQ(gStartLevelId, 1);
    const bool flags[4] = {false, true, false, false};
    EXPECT_TRUE(std::equal(flags, flags + 4, start.mFlags));
    EXPECT_EQ(start.mConditional, 0);
    EXPECT_EQ(start.mName, "");
    EXPECT_EQ(Trigger().GetState(), cLevelStartTrigger::STATE_IDLE);
    EXPECT_EQ(Trigger().GetPreviousState(), cLevelStartTrigger::STATE_START_LEVEL);
    // Ending idle, the asynchronous loads moved on.
    const std::vector<std::string> seen = calls.Take();
    EXPECT_NE(std::find(seen.begin(), seen.end(), "UpdateAsyncLoadManager"), seen.end());
}

TEST_F(LevelStart, TheUserRecordsLevelAndTheGlobalNameWin) {
    gStartLevelId = 7;
    std::strcpy(gStartLevelName, "Entrance");
    // The flag says that the user record holds a level. While it is set, level 12 wins over the
    // global 7, but the name still comes from the global.
    GetLocalUserRecord(0)->mHasStartLevel = true;
    GetLocalUserRecord(0)->mStartLevel = 12;
    Trigger().SetState(cLevelStartTrigger::STATE_START_LEVEL);
    Trigger().Step();
    ASSERT_EQ(QueuedStarts().size(), 1u);
    EXPECT_EQ(QueuedStarts()[0].mLevel, 12);
    EXPECT_EQ(QueuedStarts()[0].mName, "Entrance");
    // The record's level is used for this start only and is not written to the global, so the
    // second start finds 7 there.
    EXPECT_EQ(gStartLevelId, 7);
    // The user record's level is taken once; the next start is the global one.
    EXPECT_FALSE(GetLocalUserRecord(0)->mHasStartLevel);
    Trigger().SetState(cLevelStartTrigger::STATE_START_LEVEL);
    Trigger().Step();
    ASSERT_EQ(QueuedStarts().size(), 2u);
    EXPECT_EQ(QueuedStarts()[1].mLevel, 7);
}

TEST_F(LevelStart, OnlyASuccessfulNetworkWaitStartsTheLevelAndTheResetClearsTheTrigger) {
    Trigger().SetState(cLevelStartTrigger::STATE_WAITING_FOR_NETWORK);
    // A result of 0 queues nothing and leaves the trigger waiting, so a later success can still
    // start the level.
    Trigger().OnNetworkWaitComplete(0);
    EXPECT_TRUE(QueuedStarts().empty());
    EXPECT_EQ(Trigger().GetState(), cLevelStartTrigger::STATE_WAITING_FOR_NETWORK);
    Trigger().OnNetworkWaitComplete(1);
    EXPECT_EQ(QueuedStarts().size(), 1u);
    EXPECT_EQ(Trigger().GetState(), cLevelStartTrigger::STATE_IDLE);
    // A reset keeps the trigger only when asked to keep the zone state.
    Trigger().SetState(cLevelStartTrigger::STATE_WAITING_FOR_NETWORK);
    mWorld.Scene().PrepareReset(cSceneBase::RESET_KEEP_ZONE_STATE);
    EXPECT_EQ(Trigger().GetState(), cLevelStartTrigger::STATE_WAITING_FOR_NETWORK);
    // Byte 25 is only a marker. It shows that a reset without the keep flag clears the user tables
    // along with the trigger.
    mWorld.Scene().GetUserTableRecord(3)[25] = 9;
    mWorld.Scene().PrepareReset(0);
    EXPECT_EQ(Trigger().GetState(), cLevelStartTrigger::STATE_IDLE);
    EXPECT_EQ(mWorld.Scene().GetUserTableRecord(3)[25], 0);
    // The table holds records 0 to 3, and the next index gives null.
    EXPECT_EQ(mWorld.Scene().GetUserTableRecord(4), nullptr);
}

// ---- Keyed records ----

std::vector<uint8_t> Chain(std::initializer_list<std::pair<std::pair<uint32_t, uint32_t>, int32_t>> records) {
    std::vector<uint8_t> bytes;
    for (const auto& record : records) {
        tKeyedRecordHeader header{record.first.first, record.first.second, record.second, 0};
        const size_t at = bytes.size();
        // A negative link reserves no payload but is still stored in the header as given. New
        // bytes are zero.
        bytes.resize(at + sizeof(header) + static_cast<size_t>(std::max(record.second, 0)));
        // Copied byte by byte, since a payload of any length may leave the next header at an
        // unaligned address.
        std::memcpy(bytes.data() + at, &header, sizeof(header));
    }
    return bytes;
}

TEST(KeyedRecordCursor, SeekFollowsTheLinksToTheRecordWithBothKeys) {
    // The records start at 0, 24 and 44: 16 + 8 = 24, then 24 + 16 + 4 = 44. The chain ends at 60.
    const std::vector<uint8_t> chain = Chain({{{1, 2}, 8}, {{3, 4}, 4}, {{5, 6}, 0}});
    cKeyedRecordCursor cursor(chain.data(), static_cast<uint32_t>(chain.size()));
    EXPECT_EQ(cursor.GetCurrent()->mFirstKey, 1u);
    cursor.Seek(3, 4);
    ASSERT_NE(cursor.GetCurrent(), nullptr);
    EXPECT_EQ(cursor.GetCurrent()->mSecondKey, 4u);
    // The second record starts at 24 and its payload follows the 16-byte header, at 40.
    EXPECT_EQ(cursor.GetPayload(), chain.data() + 24 + 16);
    EXPECT_FALSE(cursor.IsAtEnd());
    // Keys no record has: the cursor stops on the last record.
    cursor.Seek(3, 5);
    EXPECT_EQ(cursor.GetCurrent()->mFirstKey, 5u);
    EXPECT_TRUE(cursor.IsAtEnd());
}

TEST(KeyedRecordCursor, ALinkPastTheChainOrBackwardsEndsTheWalk) {
    const std::vector<uint8_t> beyond = Chain({{{1, 2}, 1000}});
    cKeyedRecordCursor far(beyond.data(), static_cast<uint32_t>(beyond.size()));
    far.Seek(9, 9);
    EXPECT_EQ(far.GetCurrent()->mFirstKey, 1u);
    // From offset 0 the next record would start at 0 + 16 - 16 = 0, the same record again.
    // Following such a link would never end.
    const std::vector<uint8_t> backwards = Chain({{{1, 2}, -16}});
    cKeyedRecordCursor back(backwards.data(), static_cast<uint32_t>(backwards.size()));
    back.Seek(9, 9);
    EXPECT_EQ(back.GetCurrent()->mFirstKey, 1u);
    // A null chain counts as empty whatever size is given with it: no current record, and at its
    // end from the start.
    cKeyedRecordCursor empty(nullptr, 64);
    empty.Seek(1, 2);
    EXPECT_EQ(empty.GetCurrent(), nullptr);
    EXPECT_TRUE(empty.IsAtEnd());
}

// ---- Clock, flags and path files ----

TEST(SceneSupport, TheClockInFramesRoundsThirtiethsOfASecond) {
    cGameWorld world;
    cPlayerContext context(&world.Scene());
    // The two small values lie on either side of half a frame: 0.0166 * 30 = 0.498 rounds to 0,
    // and 0.017 * 30 = 0.51 rounds to 1.
    const std::pair<float, int32_t> cases[] = {{0.0f, 0}, {1.0f, 30}, {0.0166f, 0}, {0.017f, 1}, {2.5f, 75}};
    for (const auto& [seconds, frames] : cases) {
        world.Scene().SetElapsedSeconds(seconds);
        EXPECT_EQ(context.GetTimeInFrames(), frames) << seconds;
    }
}

TEST(SceneSupport, ZoneFlagsCountPerIndexAndNeverSetAnIndexOutsideTheTable) {
    cZoneFlags flags;
    flags.Add(3, 1);
    EXPECT_TRUE(flags.IsSet(3));
    EXPECT_FALSE(flags.IsSet(4));
    // Add changes a count, so a flag stays set until as much has been taken away as was added.
    flags.Add(3, -1);
    EXPECT_FALSE(flags.IsSet(3));
    // The switch makes all valid indices read as set without touching their counts. An index
    // outside the table still reads as not set.
    cZoneFlags::SetAllSet(true);
    EXPECT_TRUE(flags.IsSet(4));
    EXPECT_FALSE(flags.IsSet(-1));
    EXPECT_FALSE(flags.IsSet(cZoneFlags::NUM_INDICES));
    // The switch is static and shared by all flag objects, so it has to be off again before
    // another test reads a flag.
    cZoneFlags::SetAllSet(false);
}

TEST(SceneSupport, FlowPathFilesByFlowMode) {
    const std::pair<int32_t, const char*> cases[] = {
        {4, "path_fe.txt"},
        {7, "path_ig.txt"},
        {8, "path_tut1.txt"},
        {10, "path_gs.txt"},
        {1, ""},
        {2, ""},
        {3, ""},
        {5, ""},
        {6, ""},
        {9, ""},
        {0, "kept"},
        {11, "kept"},
    };
    for (const auto& [mode, expected] : cases) {
        // The buffer starts with a known word, which tells a mode that writes an empty name from
        // one that writes nothing. Modes 0 and 11 leave the caller's text as it was.
        char text[32] = "kept";
        GetFlowPathFileName(mode, text, sizeof(text));
        EXPECT_STREQ(text, expected) << mode;
    }
    EXPECT_EQ(GetFlowChangeHash(), HashName("FlowChange"));
}

// ---- Player ownership and the gameplay reset ----

class cNullMesh : public cP2PConnMesh {
public:
    // The callback has to be defined before a mesh can be created. It drops the messages, since
    // only the mesh's presence matters here.
    void BroadcastEventCallback(const tBroadcastMessage&, const uint8_t*, int32_t) override {}
};

TEST(SceneSupport, OwnershipGivesTheGameDatasControllerToTheLocalPlayerOnlyWhileConnected) {
    cGameWorld world;
    cGameData::Create();
    cScene& scene = world.Scene();
    // The second word of this record is the controller index that the local player should receive.
    const int32_t controller = cGameData::Instance()->GetTwoWordRecord()[1];
    // Player 2 starts without a controller, and the refresh marks it as not locally controlled.
    scene.GetPlayer(2)->mControllerIndex = -1;
    scene.RefreshPlayerOwnership();
    EXPECT_EQ(scene.GetPlayer(0)->mControllerIndex, controller);
    EXPECT_FALSE(scene.GetPlayer(0)->mNotLocallyControlled);
    EXPECT_TRUE(scene.GetPlayer(2)->mNotLocallyControlled);
    cNullMesh mesh;
    // Passing false together with a mesh puts the session in its connected state. Player 1, chosen
    // on the next line, is then the one who gets the controller.
    SetOnlineSessionState(false, &mesh);
    scene.SetLocalUserPlayer(1);
    scene.RefreshPlayerOwnership();
    // The controller moves rather than being shared: player 0, who held it before, is back to -1.
    EXPECT_EQ(scene.GetPlayer(0)->mControllerIndex, -1);
    EXPECT_EQ(scene.GetPlayer(1)->mControllerIndex, controller);
    for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(scene.GetPlayer(i)->mNotLocallyControlled, i != 1) << i;
    // The session holds a pointer to the local mesh, so it is withdrawn before the mesh goes out
    // of scope.
    SetOnlineSessionState(true, nullptr);
    cGameData::Destroy();
}

TEST(SceneSupport, TheGameplayResetStopsTheCinematicThenResetsThenClearsThenResetsTheActors) {
    cGameWorld world;
    gametest::cTestCinematics files(world, {{"playing.txt", "cCinematic cinematic { Duration = 1000 Exclusive = \"false\" }\n"}});
    // A cinematic has to be playing, so that the reset has one to stop.
    ASSERT_TRUE(world.Scene().GetCinematicManager()->StartCinematic(0, "playing"));
    cCallRecorder calls;
    world.Scene().ResetGameplay();
    std::vector<std::string> seen;
    // Other calls are skipped, so the reset may do more in between. The order of these four is
    // fixed, and one made twice would fail.
    for (const std::string& call : calls.Take()) {
        if (call == "cCinematicManager::StopCinematic" || call == "cAIManager::OnGameplayReset" ||
            call == "cAIManager::OnGameplayClear" || call == "cActorManager::ResetActors")
            seen.push_back(call);
    }
    const std::vector<std::string> expected = {"cCinematicManager::StopCinematic", "cAIManager::OnGameplayReset",
                                               "cAIManager::OnGameplayClear", "cActorManager::ResetActors"};
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(world.Scene().GetCinematicManager()->GetCurrentCinematic(), nullptr);
}

}  // namespace
