// The poker table's props: where chairs and cards stand and how they turn, the 136 props in spawn
// order, the shared ids wrapping at 8191, failed spawns skipped, the reaction table and the skill.
#include "source/common/ai/environmentmanager/pokertablesetup.h"

#include <gtest/gtest.h>

#include "library/physicslib/common/physicsproxyobject.h"
#include "source/common/storage/gamedata.h"
#include "source/common/storage/playerdatatracker.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "library/systemlib/common/hash.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/propspawnrequest.h"
#include "source/common/ai/environmentmanager/tests/testitems.h"
#include "source/common/ai/environmentmanager/tests/testprops.h"
#include "source/common/ai/pokergamemanager/characternames.h"
#include "source/common/ai/pokergamemanager/pokergamemanager.h"
#include "source/common/ai/safehousemanager/safehousemanager.h"
#include "source/common/assets/assetfactoryobjects/item/actoritems.h"
#include "source/common/assets/assetfactoryobjects/item/simpleitems.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/broadcastevents.h"

namespace {

// Works on one table at 10, 1, -5, so every expected number is the table's own coordinate plus a
// fixed offset: seat 4 stands 1.069 lower in x and 0.4567 above the table, and chair 0 stands at z
// -5 - 0.9 = -5.9. Three different table coordinates keep a swapped axis from passing unnoticed.
TEST(PokerTableSetUp, LayoutRaisesChairsAndTurnsCardsAboutTheSeatAxis) {
    const COORD3 table{10.0f, 1.0f, -5.0f};
    const tPokerTableLayout layout = ComputePokerTableLayout(table);
    EXPECT_FLOAT_EQ(layout.mAnchorPoints[3].z, -5.35f);
    EXPECT_FLOAT_EQ(layout.mSeatPoints[4].x, 10.0f - 1.069f);
    EXPECT_FLOAT_EQ(layout.mSeatPoints[4].y, 1.4567f);
    EXPECT_FLOAT_EQ(layout.mCardPoints[1][1].x, 10.94f);
    // -0.45 below the table, raised by the 0.16 correction.
    EXPECT_FLOAT_EQ(layout.mChairPoints[0].y, 1.0f - 0.45f + 0.16f);
    EXPECT_FLOAT_EQ(layout.mChairPoints[0].z, -5.9f);
    // Seat 2 faces 180 degrees about the vertical axis.
    EXPECT_NEAR(layout.mChairRotations[2].y, 1.0f, 1e-5f);
    // A quaternion holds the sine and cosine of half its angle, so a half turn gives y = sin(90°)
    // = 1 and w = cos(90°) = 0. The float angle is only close to pi, which leaves w a tiny
    // remainder; hence a tolerance instead of an exact comparison.
    EXPECT_NEAR(layout.mChairRotations[2].w, 0.0f, 1e-5f);
    // Chair 0's full heading is 6.06327 radians, so its y is the sine of half of that, about 0.11.
    // This is the same heading the manager gives an actor sitting in seat 0, which keeps chair and
    // sitter aligned.
    EXPECT_FLOAT_EQ(layout.mChairRotations[0].y, std::sin(6.06327f * 0.5f));
    // Seat 3's axis is (0, 0, 1); seat 0's (3.9, 0, 1) normalised.
    const float s = std::sin(1.5707963705f);
    // Cards turn by about pi, so the half angle is about pi / 2: s is close to 1 and w close to 0.
    // Seat 3's axis has no x part, so the whole sine lands in z.
    EXPECT_FLOAT_EQ(layout.mCardRotations[3].x, 0.0f);
    EXPECT_FLOAT_EQ(layout.mCardRotations[3].z, s);
    EXPECT_FLOAT_EQ(layout.mCardRotations[3].w, std::cos(1.5707963705f));
    // The axis must have unit length or the quaternion would scale as well as turn. For seat 0 the
    // length is sqrt(15.21 + 1), about 4.026, which leaves roughly 0.969 in x and 0.248 in z
    // before the sine is applied.
    const float length = std::sqrt(3.9f * 3.9f + 1.0f);
    EXPECT_FLOAT_EQ(layout.mCardRotations[0].x, 3.9f / length * s);
    EXPECT_FLOAT_EQ(layout.mCardRotations[0].z, 1.0f / length * s);
}

// The 136 entries are 1 button, 5 seats times 4 colours of seat stacks, and 5 seats times 23
// props. Entry numbers follow from that: a seat stack is at 1 + 4 * seat + colour, and a seat's
// block starts at 21 + 23 * seat, so the last block begins at 113 and ends at 135.
TEST(PokerTableSetUp, PlanSpawnsTheButtonSeatStacksThenEachSeatsChairCardsAndRows) {
    const tPokerTableLayout layout = ComputePokerTableLayout({0.0f, 0.0f, 0.0f});
    tPokerTablePropSpawn plan[NUM_POKER_TABLE_PROPS];
    ASSERT_EQ(BuildPokerTableSpawnPlan(layout, plan), 136);
    EXPECT_STREQ(plan[0].mItemName, "poker_dealer_button");
    EXPECT_EQ(plan[0].mAttachKind, 2);
    EXPECT_STREQ(plan[1].mItemName, "poker_whitechipstack");
    EXPECT_EQ(plan[1].mAttachKind, 4);
    EXPECT_STREQ(plan[20].mItemName, "poker_blackchipstack");
    // What an index slot means depends on the attach kind. A seat stack holds its colour first and
    // its seat second, while chairs, cards and row stacks put the seat first. Code that reads
    // mIndices has to look at mAttachKind before it.
    EXPECT_EQ(plan[20].mIndices[0], 3);  // colour
    EXPECT_EQ(plan[20].mIndices[1], 4);  // seat
    // Seat 0 from entry 21: chair, two cards, twenty row stacks; seat 1 from 44.
    EXPECT_STREQ(plan[21].mItemName, "Chair_8");
    EXPECT_TRUE(plan[21].mRotated);
    EXPECT_FLOAT_EQ(plan[21].mPosition.y, -0.45f + 0.16f);
    EXPECT_STREQ(plan[23].mItemName, "poker_card");
    // The second index of a card is its number within the seat, so entry 23 is card 1 and entry 22
    // is card 0.
    EXPECT_EQ(plan[23].mIndices[1], 1);
    EXPECT_FLOAT_EQ(plan[23].mPosition.x, 0.92f);
    // Seat 0's row stacks fill entries 24 to 43, four for each of five rows, which makes entry 43
    // the final stack of row 4.
    EXPECT_EQ(plan[43].mAttachKind, 3);
    EXPECT_EQ(plan[43].mIndices[0], 0);
    EXPECT_EQ(plan[43].mIndices[2], 4);  // the last row
    EXPECT_STREQ(plan[44].mItemName, "Chair_8");
    EXPECT_EQ(plan[44].mIndices[0], 1);
    // Counts entries per attach kind: 0 is a chair, 1 a card, 2 the button, 3 a row stack and 4 a
    // seat stack. The counts 5, 10, 1, 100 and 20 add up to 136, so an entry given the wrong kind
    // shows up in two of them.
    int32_t kinds[5] = {};
    for (const tPokerTablePropSpawn& entry : plan) {
        ++kinds[entry.mAttachKind];
        // Only chairs and cards carry a rotation of their own. The button and the chip stacks
        // leave the position at zero here, since they are announced with a kind and indices for
        // attaching.
        EXPECT_EQ(entry.mRotated, entry.mAttachKind <= 1);
        if (entry.mAttachKind >= 2) {
            EXPECT_EQ(entry.mPosition.x, 0.0f);
        }
    }
    EXPECT_EQ(kinds[0], 5);
    EXPECT_EQ(kinds[1], 10);
    EXPECT_EQ(kinds[2], 1);
    EXPECT_EQ(kinds[3], 100);
    EXPECT_EQ(kinds[4], 20);
}

// Skill values are looked up by the number of skill flags a player has, 0 to 3. They reach the
// table as the human player's deal bias: three flags give the 95 and none the 55 seen in the
// set-up tests below.
TEST(PokerTableSetUp, SkillAndReactionTable) {
    EXPECT_EQ(GetPokerSkillValue(0), 55);
    EXPECT_EQ(GetPokerSkillValue(1), 63);
    EXPECT_EQ(GetPokerSkillValue(2), 75);
    EXPECT_EQ(GetPokerSkillValue(3), 95);

    int32_t reactions[NUM_POKER_REACTION_TYPES] = {};
    // The id limits depend on the reaction type. Type 5 takes neither 0 nor 1187 but does take
    // 1186, while the strip types from 33 on take 0 and even 5000. Type 39 lies past the last
    // slot, 38, and is refused whatever the id.
    EXPECT_FALSE(StorePokerReaction(reactions, 5, 0));
    EXPECT_FALSE(StorePokerReaction(reactions, 5, 1187));
    EXPECT_TRUE(StorePokerReaction(reactions, 5, 1186));
    EXPECT_TRUE(StorePokerReaction(reactions, 33, 0));
    EXPECT_TRUE(StorePokerReaction(reactions, 38, 5000));
    EXPECT_FALSE(StorePokerReaction(reactions, 39, 10));
    EXPECT_EQ(reactions[5], 1186);
    EXPECT_EQ(reactions[38], 5000);

    // The array starts zeroed, so the 0 expected for type 33 means the high-roller table puts no
    // strip reaction there. Types absent from the expected list, such as 1 and 3, are not
    // compared.
    int32_t highRoller[NUM_POKER_REACTION_TYPES] = {};
    WritePokerReactions(highRoller, POKER_TABLE_HIGH_ROLLER);
    const std::map<int32_t, int32_t> expected = {{0, 21},  {2, 176}, {4, 177}, {6, 26},  {10, 185}, {11, 53},
                                                 {15, 19}, {16, 17}, {17, 14}, {19, 10}, {20, 60},  {21, 184},
                                                 {23, 1},  {24, 96}, {31, 77}, {32, 35}, {33, 0}};
    for (const auto& [type, id] : expected) EXPECT_EQ(highRoller[type], id) << type;
    int32_t strip[NUM_POKER_REACTION_TYPES] = {};
    WritePokerReactions(strip, POKER_TABLE_STRIP);
    // Type 32 has the same id, 35, at both tables; the strip table differs from 33 upward, where
    // the six strip types all get 178.
    EXPECT_EQ(strip[32], 35);
    for (int32_t type = 33; type < NUM_POKER_REACTION_TYPES; ++type) EXPECT_EQ(strip[type], 178);
}

// The environment spawns what it has items for; the props stand in for the created ones.
class cPokerEnvironment : public cEnvironmentManager {
public:
    cPokerEnvironment() : cEnvironmentManager(nullptr) {}
    // Returns the first item with exactly this name, or null. A null answer is how a test makes a
    // spawn fail: leaving a name out of AddItem is enough.
    cBaseItem* FindSpawnItem(const char* name) const override {
        for (const std::unique_ptr<cPhysicsItem>& item : mItems)
            if (std::string(item->GetName()) == name) return item.get();
        return nullptr;
    }
    // Keeps a copy of each request instead of passing it on, so no prop is created and the ids can
    // be read after the spawn loop has finished with its own event.
    void SendPropCreationRequest(cPropCreationRequestBroadcastEvent& event, const char*, int32_t) override {
        mSent.push_back(event);
    }
    void AddItem(const char* name) {
        mItems.push_back(std::make_unique<cPhysicsItem>());
        mItems.back()->SetName(name, static_cast<int32_t>(std::string(name).size()));
    }
    // The items are held through unique_ptr so that the raw pointers handed out by FindSpawnItem
    // stay valid when a later AddItem makes the vector grow.
    std::vector<std::unique_ptr<cPhysicsItem>> mItems;
    std::vector<cPropCreationRequestBroadcastEvent> mSent;
};

// Replaces the three steps after a spawn request: finding the prop by its id, turning it and
// announcing it. The spawn loop itself runs unchanged, and what it did can be read from mRotations
// and mAnnounced.
class cRecordingTableProps : public cPokerTableProps {
public:
    using cPokerTableProps::cPokerTableProps;
    // Creates a prop at the first lookup of an id and returns the same one afterwards, so a
    // rotation recorded by pointer can be matched to a later announcement. The lost id is answered
    // before the map is touched and so never gains an entry.
    cDynamicProp* FindProp(int32_t id) override {
        if (id == mLostId) return nullptr;
        cDynamicProp*& prop = mProps[id];
        if (prop == nullptr) prop = testsupport::MakeNamedProp(mEnvironment, "table_prop", {0.0f, 0.0f, 0.0f});
        return prop;
    }
    void SetRotation(cDynamicProp& prop, const QUAT& rotation) override { mRotations[&prop] = rotation; }
    void Announce(cPokerAttachPropBroadcastEvent& event) override { mAnnounced.push_back(event); }
    int32_t mLostId = -1;
    std::map<int32_t, cDynamicProp*> mProps;
    std::map<cDynamicProp*, QUAT> mRotations;
    std::vector<cPokerAttachPropBroadcastEvent> mAnnounced;
};

// Follows one spawn run through two different failures. A card has no item, so it sends no request
// and uses up no id; the lost prop does send a request and use an id, but is then not found, so it
// is neither counted nor announced.
TEST(PokerTableSetUp, SpawnsLocalSharedIdsThatWrapAndSkipsFailedSpawns) {
    cPokerEnvironment environment;
    environment.Init();
    for (const char* name : {"poker_dealer_button", "poker_whitechipstack", "poker_redchipstack",
                             "poker_greenchipstack", "poker_blackchipstack", "Chair_8"})
        environment.AddItem(name);  // no "poker_card": its spawns fail and use no id
    // Moves the shared owner's counter on so that the next id is 8190. The wrap then falls within
    // the first three spawns: 8190, 8191, 0.
    environment.AllocateInstanceId(PROP_SHARED_OWNER, 8189);
    cRecordingTableProps props(environment);
    props.mLostId = MakePropInstanceId(PROP_SHARED_OWNER, 0);  // spawned but never found

    const tPokerTableLayout layout = ComputePokerTableLayout({1.0f, 2.0f, 3.0f});
    // The return value counts props that were found, not requests that were sent: 126 requests go
    // out and 125 props are counted.
    EXPECT_EQ(SpawnPokerTableProps(layout, props), 136 - 10 - 1);
    ASSERT_EQ(environment.mSent.size(), 126u);
    EXPECT_EQ(environment.mSent[0].mParams.mInstanceId, MakePropInstanceId(PROP_SHARED_OWNER, 8190));
    EXPECT_EQ(environment.mSent[1].mParams.mInstanceId, MakePropInstanceId(PROP_SHARED_OWNER, 8191));
    EXPECT_EQ(environment.mSent[2].mParams.mInstanceId, MakePropInstanceId(PROP_SHARED_OWNER, 0));
    // Two requests use 8190 and 8191 and the other 124 use 0 to 123, so request 125 has id 123 and
    // the counter is left at 124. If a failed card took an id, both numbers would be 10 higher.
    EXPECT_EQ(environment.mSent[125].mParams.mInstanceId, MakePropInstanceId(PROP_SHARED_OWNER, 123));
    for (const cPropCreationRequestBroadcastEvent& sent : environment.mSent)
        EXPECT_EQ(sent.mRoutingMode, BROADCAST_LOCAL_ONLY);
    EXPECT_EQ(environment.PeekNextInstanceId(PROP_SHARED_OWNER), 124);

    ASSERT_EQ(props.mAnnounced.size(), 125u);
    EXPECT_EQ(props.mAnnounced[0].mPropType, 2);
    EXPECT_EQ(props.mAnnounced[0].mRoutingMode, BROADCAST_LOCAL_ONLY);
    // The lost prop was the second seat stack of seat 0 (red); the announcements go on with green.
    EXPECT_EQ(props.mAnnounced[2].mPropType, 4);
    // Colours run white 0, red 1, green 2, black 3. With red lost, announcement 2 is green, and
    // every later announcement sits one place before its entry in the plan: the chair at entry 21
    // is announcement 20.
    EXPECT_EQ(props.mAnnounced[2].mIndices[0], 2);
    // Seat 0's chair follows the twenty seat stacks and is turned; seat 0's row stacks follow it.
    const cPokerAttachPropBroadcastEvent& chair = props.mAnnounced[20];
    EXPECT_EQ(chair.mPropType, 0);
    ASSERT_EQ(props.mRotations.count(chair.mProp), 1u);
    EXPECT_EQ(props.mRotations[chair.mProp], layout.mChairRotations[0]);
    EXPECT_EQ(props.mAnnounced[21].mPropType, 3);
    // Five rotations are the five chairs. The ten cards would have been turned too, but they were
    // never spawned, and the chip stacks are not turned at all.
    EXPECT_EQ(props.mRotations.size(), 5u);
}

// The game around the set-up: players, NPCs and survivors by name, the session's answers, and what
// the set-up asked and sent.
class cRecordingTableServices : public cPokerTableServices {
public:
    // Both player actors exist from the start, whatever the session; GetPlayerActor decides
    // whether the second is visible. The table stands at 10, 0, 20, the base of the seat and spawn
    // coordinates expected in the tests that follow.
    explicit cRecordingTableServices(cEnvironmentManager& environment)
        : cPokerTableServices(environment), mManager(nullptr) {
        for (int32_t i = 0; i < 2; ++i) mPlayers[i] = std::make_unique<cGameActor>(nullptr);
        mTable = testsupport::MakeNamedProp(environment, "pokertable_strip", {10.0f, 0.0f, 20.0f});
    }
    // The vector owns the actor and the returned pointer stays valid as more are added. Adding a
    // name twice keeps both actors, but the name then leads to the newer one.
    cGameActor* AddNpc(const std::string& name) {
        mNpcs.push_back(std::make_unique<cGameActor>(nullptr));
        mNpcNames[name] = mNpcs.back().get();
        return mNpcs.back().get();
    }
    cPokerGameManager* GetPokerGameManager() override { return &mManager; }
    bool IsHostOrOffline() override { return mHost; }
    bool IsCoopSession() override { return mCoop; }
    bool IsOnlineSession() override { return mOnline; }
    int32_t GetLocalPlayer() override { return mLocal; }
    // Player 1 is reported only in a co-op session, and an index outside 0 to 1 gives null. In a
    // single-player run the set-up therefore meets a null second player, which it must leave out
    // of the seating.
    cGameActor* GetPlayerActor(int32_t player) override {
        return player >= 0 && player < 2 && (player == 0 || mCoop) ? mPlayers[player].get() : nullptr;
    }
    // Calls of very different kinds share one log, so comparing the whole vector checks the order
    // between them, such as dialogue being flushed before the camera changes.
    void DefuseHeldExplosive() override { mLog.push_back("defuse"); }
    void FlushDialogueQueue() override { mLog.push_back("flush"); }
    void SetAnimState(cGameActor* actor, int32_t state, int32_t mode) override {
        // Packs state and mode into one number to keep the comparison short: state 536 with mode 3
        // is stored as 5363. This stays unambiguous as long as the mode is a single digit.
        mAnimStates.push_back({actor, state * 10 + mode});
    }
    void SetCameraMode(int32_t mode) override { mLog.push_back("camera " + std::to_string(mode)); }
    void PlayAudioEvent(const char* name) override { mLog.push_back(name); }
    // Gives the two players different skills, 3 flags and none, so a test can tell whose skill
    // ended up in which seat: 95 for player 0 and 55 for player 1.
    int32_t CountSkillFlags(int32_t player) override { return player == 0 ? 3 : 0; }
    const char* GetOnlineUserName(int32_t player) override { return player == 0 ? "HostUser" : "GuestUser"; }
    int32_t CountPokerCandidates() override { return mCandidates; }
    // Copies the opponents in the order the test listed them, which is also the order in which
    // they are offered seats. A test must list no more than MAX_STRIP_OPPONENTS, the size of out.
    int32_t PickPokerOpponents(tPokerOpponent (&out)[MAX_STRIP_OPPONENTS]) override {
        int32_t n = 0;
        for (const tPokerOpponent& opponent : mOpponents) out[n++] = opponent;
        return n;
    }
    // Writes at most max actors, in the order they were added, and returns how many were written.
    // Actors added by a spawn event appear in later calls too.
    int32_t GetRegisteredNpcs(cGameActor** out, int32_t max) override {
        int32_t n = 0;
        for (const std::unique_ptr<cGameActor>& npc : mNpcs)
            if (n < max) out[n++] = npc.get();
        return n;
    }
    int32_t FindFreeNpcSlot() override { return mFreeSlot; }
    bool IsPokerPlayer(cGameActor* npc) override {
        // The count check comes first because operator[] on the map would insert a null actor for
        // an opponent that has no NPC, such as "srv_missing" in the strip test.
        for (const tPokerOpponent& opponent : mOpponents)
            if (mNpcNames.count(opponent.mName) && mNpcNames[opponent.mName] == npc) return true;
        return false;
    }
    cGameActor* FindNpcByName(const char* name) override {
        auto found = mNpcNames.find(name);
        return found != mNpcNames.end() ? found->second : nullptr;
    }
    // An actor has an entry here only once it has been switched on or off. Tests use that to tell
    // an NPC set inactive from one never touched: at() throws when there is no entry, and count()
    // gives 0.
    void SetNpcActive(cGameActor* npc, bool active) override { mActive[npc] = active; }
    bool IsSurvivorPokerFlagSet(int32_t index) override { return mSurvivorFlags[index]; }
    void TellMissions(const char* name) override { mLog.push_back(name); }
    void MoveToLocator(cGameActor* npc, const char* name) override { mLocators[npc] = name; }
    // Records the type and the line number passed with each event, which tells apart two places
    // that send the same type. The attach and spawn events are then opened further; the type tag
    // is what makes the downcast valid.
    void SendEvent(cBroadcastEvent& event, int32_t line) override {
        mEvents.push_back({event.mBroadcastType, line});
        if (event.mBroadcastType == cPokerAttachNpcBroadcastEvent::TYPE) {
            auto& attach = static_cast<cPokerAttachNpcBroadcastEvent&>(event);
            // Seat and action in one number: 10 is seat 1 with action 0, the opponent itself, and
            // 11 is seat 1 with action 1, one of its outfit part NPCs.
            mAttached.push_back({attach.mActor, attach.mSeatIndex * 10 + attach.mAction});
        }
        if (event.mBroadcastType == cSpawnNPCBroadcastEvent::TYPE) {
            auto& spawn = static_cast<cSpawnNPCBroadcastEvent&>(event);
            mSpawnHeights.push_back(spawn.mPosition.y);
            mSpawnSlots.push_back(spawn.mIndexToUse);
            // Answers the spawn at once by adding an actor under the requested name, so a
            // FindNpcByName right after the event succeeds and the part can be attached in the
            // same set-up call.
            AddNpc(spawn.mName);
        }
    }
    // No prop is ever found here, and the fixture's environment is given no items, so these tests
    // look at seating and events without any table props being turned or announced.
    cDynamicProp* FindProp(int32_t) override { return nullptr; }
    void SetSessionState(int32_t state) override { mLog.push_back("session " + std::to_string(state)); }

    cPokerGameManager mManager;
    cDynamicProp* mTable = nullptr;
    std::unique_ptr<cGameActor> mPlayers[2];
    std::vector<std::unique_ptr<cGameActor>> mNpcs;
    std::map<std::string, cGameActor*> mNpcNames;
    std::vector<tPokerOpponent> mOpponents;
    // The defaults describe a single player offline, who counts as the host. Tests for co-op
    // switch on mCoop and mOnline together and choose the host side themselves.
    bool mHost = true, mCoop = false, mOnline = false;
    bool mSurvivorFlags[3] = {};
    int32_t mLocal = 0;
    int32_t mCandidates = 3;
    int32_t mFreeSlot = 4;
    std::vector<std::string> mLog;
    std::vector<std::pair<cGameActor*, int32_t>> mAnimStates;
    std::vector<std::pair<int32_t, int32_t>> mEvents;        // type, line
    std::vector<std::pair<cGameActor*, int32_t>> mAttached;  // actor, seat * 10 + action
    std::vector<float> mSpawnHeights;
    std::vector<int32_t> mSpawnSlots;
    std::map<cGameActor*, bool> mActive;
    std::map<cGameActor*, std::string> mLocators;
};

// Supplies an initialised environment with no items. It clears the global in-use flag on both
// sides of each test, because SetUpPokerTable raises the flag and it would otherwise still be up
// when the next test starts.
class PokerTableSetUpSteps : public ::testing::Test {
protected:
    void SetUp() override {
        mEnvironment.Init();
        gPokerTableInUse = false;
    }
    void TearDown() override { gPokerTableInUse = false; }
    // Gives the manager a table of the chosen kind with player 0 at it. This has to come before a
    // full set-up: without a table, SetUpPokerTable(services, false) stops early and returns
    // false.
    void Sit(cRecordingTableServices& services, int32_t kind) {
        services.mManager.EnterTable(kind, services.mTable, services.mPlayers[0].get());
    }
    cPokerEnvironment mEnvironment;
};

// With the refresh argument true the call succeeds although no table has been entered, raises the
// in-use flag and touches no animation. The same state with false returns false after the same two
// log entries.
TEST_F(PokerTableSetUpSteps, RefreshOnlyPutsOutExplosivesAndDeliversDialogue) {
    cRecordingTableServices services(mEnvironment);
    EXPECT_TRUE(SetUpPokerTable(services, true));
    EXPECT_TRUE(gPokerTableInUse);
    EXPECT_EQ(services.mLog, (std::vector<std::string>{"defuse", "flush"}));
    EXPECT_TRUE(services.mAnimStates.empty());
    // Without a table the full set-up stops after the first two steps.
    services.mLog.clear();
    EXPECT_FALSE(SetUpPokerTable(services, false));
    EXPECT_EQ(services.mLog, (std::vector<std::string>{"defuse", "flush"}));
}

// Runs the whole opening through OpenPokerTable for one offline player. A survivor flag that is
// set costs a seat: one player and three survivors make four, and Jessica's flag brings that to
// three.
TEST_F(PokerTableSetUpSteps, HighRollerSeatsThePlayerAndTheSurvivorsWhoseFlagsAreClear) {
    cRecordingTableServices services(mEnvironment);
    cGameActor* follower = services.AddNpc("npc_follower");
    cGameActor* nevada = services.AddNpc("srv_nevada");
    cGameActor* jacob = services.AddNpc("srv_jacob");
    // Nevada's definition names a few reactions: an idle, a big win, one left out and a strip one.
    auto nevadaDefinition = testsupport::MakeItem<cSurvivorItem>("srv_nevada");
    nevadaDefinition->mPokerAnimTypes[0] = 40;
    nevadaDefinition->mPokerAnimTypes[8] = 300;
    nevadaDefinition->mPokerAnimTypes[33] = 7;
    nevadaDefinition->mPokerCharacterSizeOffset = 0.125f;
    nevada->SetSpawnCharacter(nevadaDefinition.get());
    services.AddNpc("srv_jessica");
    services.mSurvivorFlags[1] = true;  // Jessica was beaten: one seat fewer, and she does not play
    Sit(services, POKER_TABLE_HIGH_ROLLER);
    // Leaves a close request over from before, to check that opening the table clears it;
    // otherwise the new game would begin with a close already waiting.
    services.mManager.SetClosePending(true);
    ASSERT_TRUE(OpenPokerTable(services));
    EXPECT_FALSE(services.mManager.IsClosePending());

    EXPECT_EQ(services.mLog, (std::vector<std::string>{"defuse", "flush", "camera 24",
                                                       "HighRollerPokerEnter", "DestroyPokerZombies"}));
    const cPokerGame& game = services.mManager.GetTableGame();
    EXPECT_EQ(game.GetSeatCount(), 3);
    EXPECT_EQ(game.GetGameState(), 1);
    EXPECT_EQ(game.GetTableKind(), POKER_TABLE_HIGH_ROLLER);
    // AllSeated looks only at seats within the seat count. Seat 3 is empty, yet with a count of 3
    // the table is complete.
    EXPECT_TRUE(game.AllSeated());
    EXPECT_EQ(game.GetSeatPlayer(3), nullptr);
    EXPECT_FLOAT_EQ(game.mSeatPoints[4].x, 10.0f - 1.069f);
    // The tells of the seat layout.
    const cPokerPlayer* human = game.GetSeatPlayer(0);
    ASSERT_NE(human, nullptr);
    EXPECT_EQ(human->mTells[0].mOrder, 5);
    EXPECT_EQ(human->mTells[4].mOrder, 1);
    EXPECT_EQ(human->mTells[4].mValue, 25);
    EXPECT_STREQ(human->mName, "Vardo");
    // The 95 comes from the three skill flags reported for player 0. Computer players do not go
    // through that lookup and get DEFAULT_DEAL_BIAS instead.
    EXPECT_EQ(human->mDealBias, 95);
    EXPECT_FALSE(human->mComputer);
    EXPECT_EQ(human->mReactions[0], 21);
    EXPECT_EQ(human->mReactions[33], cPokerPlayer::NO_REACTION);
    EXPECT_EQ(game.GetSeatActor(0), services.mPlayers[0].get());

    // The one player that exists sits; every NPC waits at the followers' locator, seated and inactive.
    ASSERT_GE(services.mAnimStates.size(), 1u);
    EXPECT_EQ(services.mAnimStates[0], std::make_pair(services.mPlayers[0].get(), 5363));
    EXPECT_EQ(services.mLocators[follower], "FollowersDuringPoker");
    // at() makes the test fail if the follower was never given an active state, where operator[]
    // would insert false and pass.
    EXPECT_FALSE(services.mActive.at(follower));
    // Seats 1 and 2 take Nevada and then Jacob, skipping Jessica.
    ASSERT_EQ(services.mAttached.size(), 2u);
    // Nevada was added before Jacob and Jessica after them, but seats follow the survivors' own
    // order, Nevada, Jessica, Jacob. With Jessica out, Jacob moves up to seat 2 instead of leaving
    // a gap.
    EXPECT_EQ(services.mAttached[0], std::make_pair(nevada, 10));
    EXPECT_EQ(services.mAttached[1], std::make_pair(jacob, 20));
    EXPECT_EQ(services.mEvents.back(), std::make_pair(99, 632));
    EXPECT_EQ(game.GetSeatActor(2), jacob);
    // Each seated survivor plays its seat as the computer, under its name, dealt with the neutral bias.
    for (const auto& [seat, name] : {std::make_pair(1, "srv_nevada"), std::make_pair(2, "srv_jacob")}) {
        const cPokerPlayer* opponent = game.GetSeatPlayer(seat);
        ASSERT_NE(opponent, nullptr);
        EXPECT_TRUE(opponent->mComputer) << seat;
        EXPECT_STREQ(opponent->mName, name);
        EXPECT_EQ(opponent->mDealBias, cPokerPlayer::DEFAULT_DEAL_BIAS) << seat;
    }
    // Nevada's reactions are her definition's; the one it leaves out and the strip one (at the
    // high-roller table) are none, as is every reaction of Jacob, who has no definition.
    const cPokerPlayer& nevadaSeat = *game.GetSeatPlayer(1);
    // Types 0 and 8 pass through from the definition. Type 20 was not filled in and type 33 was
    // set to 7, yet both read 1186, the value for no reaction: strip types are dropped at this
    // table even when the definition has them.
    for (const auto& [type, id] : {std::make_pair(0, 40), std::make_pair(8, 300), std::make_pair(20, 1186),
                                   std::make_pair(33, 1186)})
        EXPECT_EQ(nevadaSeat.mReactions[type], id) << type;
    for (int32_t type = 0; type < cPokerPlayer::NUM_REACTIONS; ++type)
        EXPECT_EQ(game.GetSeatPlayer(2)->mReactions[type], cPokerPlayer::NO_REACTION) << type;
    // Nevada's seat keeps her model and size offset; Jacob, without a definition, has neither.
    EXPECT_STREQ(game.GetSeatModelName(1), "srv_nevada");
    EXPECT_FLOAT_EQ(game.GetSizeOffset(1), 0.125f);
    EXPECT_STREQ(game.GetSeatModelName(2), "");
    EXPECT_FLOAT_EQ(game.GetSizeOffset(2), 0.0f);
    // The definition was declared after services and so is destroyed first. Detaching it here
    // keeps the actor from holding a pointer to a destroyed item while services is torn down.
    nevada->SetSpawnCharacter(nullptr);
    EXPECT_TRUE(gPokerTableInUse);
}

// Covers one opponent who is present and one who is only listed. "srv_missing" has no NPC, so it
// gets no attach event, while the bystander, who is on nobody's list, is removed.
TEST_F(PokerTableSetUpSteps, StripTableRemovesOtherNpcsAndSpawnsTheOpponentsLaterOutfitParts) {
    cRecordingTableServices services(mEnvironment);
    cGameActor* bystander = services.AddNpc("npc_bystander");
    cGameActor* cora = services.AddNpc("srv_cora_0");
    // At the strip table her definition's strip reactions come too.
    auto coraDefinition = testsupport::MakeItem<cSurvivorItem>("srv_cora_0");
    coraDefinition->mPokerAnimTypes[35] = 5;
    // Gives the stages the cameras 10, 15, 20, 25, 30 and 35, all different, so a stage that reads
    // its neighbour's camera is noticed.
    for (int32_t stage = 0; stage < 6; ++stage) coraDefinition->mStripPokerCameras[stage] = 10 + 5 * stage;
    cora->SetSpawnCharacter(coraDefinition.get());
    tPokerOpponent opponent;
    opponent.mName = "srv_cora_0";
    const char* parts[6] = {"srv_cora_0", "srv_cora_1", "srv_cora_2", nullptr, "srv_cora_4", "srv_cora_5"};
    for (int32_t i = 0; i < 6; ++i) opponent.mOutfitParts[i] = parts[i];
    // Progress 2 means the first two stages are already behind her. Of the parts from stage 2 on,
    // stage 3 is null, which leaves stages 2, 4 and 5: the three spawns and three part attachments
    // counted below.
    opponent.mProgress = 2;
    services.mOpponents = {opponent, tPokerOpponent{"srv_missing", {}, 0}};
    services.mCandidates = 1;  // two seats fewer than the four
    Sit(services, POKER_TABLE_STRIP);
    ASSERT_TRUE(SetUpPokerTable(services, false));

    EXPECT_EQ(services.mManager.GetTableGame().GetSeatCount(), 2);
    EXPECT_EQ(services.mLog,
              (std::vector<std::string>{"defuse", "flush", "camera 24", "StripPokerEnter"}));
    const cPokerPlayer* human = services.mManager.GetTableGame().GetSeatPlayer(0);
    ASSERT_NE(human, nullptr);
    EXPECT_EQ(human->mReactions[38], 178);
    // The bystander goes; Cora is seated inactive, then her parts from stage 2 on (3 has none) are
    // spawned 8 above seat 1's point and attached as the seat's part NPCs.
    ASSERT_GE(services.mEvents.size(), 2u);
    // The removal of the bystander must come first, and Cora's own attach event must come before
    // any of her parts, since the parts belong to the seat she has taken.
    EXPECT_EQ(services.mEvents[0], std::make_pair(35, 483));
    EXPECT_EQ(services.mEvents[1], std::make_pair(99, 545));
    EXPECT_EQ(std::count(services.mEvents.begin(), services.mEvents.end(), std::make_pair(34, 574)), 3);
    EXPECT_EQ(std::count(services.mEvents.begin(), services.mEvents.end(), std::make_pair(99, 581)), 3);
    ASSERT_EQ(services.mSpawnHeights.size(), 3u);
    // The table is at height 0, the seat point 0.4567 above it, and the part NPC another 8 above
    // that.
    EXPECT_FLOAT_EQ(services.mSpawnHeights[0], 0.4567f + 8.0f);
    // Each into the NPC slot the host found free.
    EXPECT_EQ(services.mSpawnSlots, (std::vector<int32_t>{4, 4, 4}));
    EXPECT_EQ(services.mAttached[0], std::make_pair(cora, 10));
    EXPECT_EQ(services.mAttached[1].second, 11);
    EXPECT_FALSE(services.mActive.at(cora));
    // No entry at all shows that the bystander was removed by an event and not merely set inactive
    // like the seated opponent.
    EXPECT_EQ(services.mActive.count(bystander), 0u);
    EXPECT_STREQ(services.mManager.GetTableGame().GetOutfitPart(1, 4), "srv_cora_4");
    // Her stages name their models from the character names (stage 3 has none) with her cameras.
    const cPokerGame& game = services.mManager.GetTableGame();
    for (int32_t stage = 0; stage < 6; ++stage) {
        const char* model = game.GetStripStageModel(1, stage);
        if (parts[stage] == nullptr) {
            EXPECT_EQ(model, nullptr) << stage;
        } else {
            ASSERT_NE(model, nullptr) << stage;
            EXPECT_STREQ(model, parts[stage]);
        }
        // The camera is stored for every stage, also for stage 3 without a model, where it is 25.
        // A camera value therefore does not prove that the stage can be shown.
        EXPECT_EQ(game.GetStripPartValue(1, stage), 10 + 5 * stage) << stage;
    }
    // Cora plays her seat; her part NPCs take no seat record of their own.
    const cPokerPlayer* seated = services.mManager.GetTableGame().GetSeatPlayer(1);
    ASSERT_NE(seated, nullptr);
    EXPECT_TRUE(seated->mComputer);
    EXPECT_STREQ(seated->mName, "srv_cora_0");
    EXPECT_EQ(services.mManager.GetTableGame().GetSeatActor(1), cora);
    // The same kind of strip reaction that is dropped at the high-roller table is kept here,
    // because the table kind decides whether types from 33 on are taken over.
    EXPECT_EQ(seated->mReactions[35], 5);
    cora->SetSpawnCharacter(nullptr);
}

// Runs the same co-op game once as each machine would see it. Names, skills and seats must come
// out the same on both, or the two games would disagree; only the NPC work differs.
TEST_F(PokerTableSetUpSteps, CoopSeatsTheHostFirstAndOnlyTheHostSeatsOpponents) {
    for (const bool host : {true, false}) {
        cPokerEnvironment environment;
        environment.Init();
        cRecordingTableServices services(environment);
        services.AddNpc("srv_nevada");
        services.mCoop = services.mOnline = true;
        services.mHost = host;
        services.mLocal = host ? 0 : 1;
        Sit(services, POKER_TABLE_HIGH_ROLLER);
        ASSERT_TRUE(SetUpPokerTable(services, false));
        const cPokerGame& game = services.mManager.GetTableGame();
        // Two players and three survivors with clear flags fill all five seats. The count is the
        // same on the guest, although the guest seats no survivor itself.
        EXPECT_EQ(game.GetSeatCount(), 5);
        // Player 0 hosts: it takes seat 0 on both machines, under its online name and its own skill.
        EXPECT_STREQ(game.GetSeatPlayer(0)->mName, "HostUser");
        EXPECT_EQ(game.GetSeatPlayer(0)->mDealBias, 95);
        EXPECT_STREQ(game.GetSeatPlayer(1)->mName, "GuestUser");
        EXPECT_EQ(game.GetSeatPlayer(1)->mDealBias, 55);
        EXPECT_EQ(game.GetSeatActor(0), services.mPlayers[0].get());
        EXPECT_EQ(game.GetSeatActor(1), services.mPlayers[1].get());
        EXPECT_EQ(services.mAnimStates.size(), host ? 3u : 2u);  // both players, and on the host the NPC
        EXPECT_EQ(services.mAttached.size(), host ? 1u : 0u);
        EXPECT_EQ(services.mLog.back(), "session 6");
        // The partner is the player who is not local: player 1 on the host and player 0 on the
        // guest.
        EXPECT_EQ(services.mManager.GetPartner(), services.mPlayers[host ? 1 : 0].get());
    }
}

// Safe-house records made by the test: each survivor in a record of its own, at the given index.
class cTestSafehouseRecords : public cSafehouseRecords {
public:
    // Appends to the record at this index, creating it on first use. Names are kept only as
    // hashes, so whoever picks opponents has to find the text again in a name table. At most
    // MAX_ENTRIES entries may be added to one record.
    void Add(int32_t index, const char* name, int32_t kind, int32_t pokerRecord) {
        tSafehouseRecord& record = mRecords[index];
        tSafehouseEntry& entry = record.mEntries[record.mCount++];
        entry.mNameHash = HashName(name);
        entry.mKind = kind;
        entry.mPokerRecord = pokerRecord;
    }
    // Null for an index with no record, so the counting has to step over gaps, such as those
    // between 0, 3, 7 and 255 in the test below.
    const tSafehouseRecord* GetRecord(int32_t index) const override {
        auto found = mRecords.find(index);
        return found != mRecords.end() ? &found->second : nullptr;
    }
    std::map<int32_t, tSafehouseRecord> mRecords;
};

// Poker records 0 to 4 count as candidates, while 5 and -1 do not. Woodrow, Kristin and Jack give
// the 3, and Jack at index 255 shows that the scan reaches that far.
TEST(PokerTableSetUp, CandidatesAreKindFiveSurvivorsWhosePokerRecordIsSetAndNotFive) {
    cTestSafehouseRecords records;
    records.Add(0, "srv_woodrow", 5, 0);
    records.Add(0, "srv_kristin", 5, 4);
    records.Add(3, "srv_coral", 5, 5);        // stripped to the last stage
    records.Add(3, "srv_trixielynn", 5, -1);  // no poker record
    records.Add(7, "srv_nevada", 2, 1);       // not a poker survivor
    records.Add(255, "srv_jack_0", 5, 2);
    EXPECT_EQ(CountPokerCandidates(records), 3);
    EXPECT_EQ(CountPokerCandidates(cSafehouseRecords()), 0);
    // A record's count beyond its sixteen entries reads only the sixteen.
    cTestSafehouseRecords full;
    for (int32_t i = 0; i < tSafehouseRecord::MAX_ENTRIES; ++i) full.Add(1, "srv_woodrow", 5, 1);
    // Sets the count to 40 while only sixteen entries exist. The scan must limit itself to the
    // array and not rely on mCount, or it would read past the record.
    full.mRecords[1].mCount = 40;
    EXPECT_EQ(CountPokerCandidates(full), tSafehouseRecord::MAX_ENTRIES);
}

// Opponents come out in record order, each with the stage stored for them. An entry must pass two
// checks: its record must qualify, which drops the first Coral, and its name must be in the table,
// which drops the unknown survivor.
TEST(PokerTableSetUp, PickedOpponentsCarryTheirStageModelsAndStoredStage) {
    cTestSafehouseRecords records;
    records.Add(0, "srv_coral", 5, 5);  // not a candidate
    records.Add(2, "srv_coral", 5, 2);
    records.Add(2, "srv_unknown", 5, 1);  // a name the table does not know
    records.Add(9, "srv_jack_0", 5, 0);
    tPokerOpponent out[MAX_STRIP_OPPONENTS];
    ASSERT_EQ(PickPokerOpponents(records, GetCharacterNameTable(), out), 2);
    EXPECT_STREQ(out[0].mName, "srv_coral");
    EXPECT_EQ(out[0].mProgress, 2);
    // The stage models are built on a different stem from the character's own name: "srv_coral"
    // leads to "srv_cora_0" up to "srv_cora_5". Joining a number to the stored name would not find
    // them.
    EXPECT_STREQ(out[0].mOutfitParts[0], "srv_cora_0");
    EXPECT_STREQ(out[0].mOutfitParts[5], "srv_cora_5");
    EXPECT_STREQ(out[1].mName, "srv_jack_0");
    EXPECT_STREQ(out[1].mOutfitParts[3], "srv_jack_3");

    // A stage model the table lacks stays empty; no more than five are picked.
    const char* const fewNames[] = {"srv_woodrow", "srv_woodrow_1"};
    // A table with only the character and its stage 1. The opponent is still picked, since the
    // name is known, but stage 0 has to be null and must not be filled with the next model found.
    const tCharacterNameTable few{fewNames, 2};
    cTestSafehouseRecords many;
    for (int32_t i = 0; i < 8; ++i) many.Add(i, "srv_woodrow", 5, 1);
    ASSERT_EQ(PickPokerOpponents(many, few, out), MAX_STRIP_OPPONENTS);
    EXPECT_EQ(out[4].mOutfitParts[0], nullptr);
    EXPECT_STREQ(out[4].mOutfitParts[1], "srv_woodrow_1");
}

// The strip table gives up one seat for every candidate short of three, and never goes below zero:
// 5 seats with 0 candidates give 2, 2 seats with 0 give 0 and not -1, and 7 candidates still give
// 5.
TEST(PokerTableSetUp, SeatCountsAndSeatLayout) {
    EXPECT_EQ(GetStripPokerSeatCount(5, 3), 5);
    EXPECT_EQ(GetStripPokerSeatCount(5, 7), 5);
    EXPECT_EQ(GetStripPokerSeatCount(5, 0), 2);
    EXPECT_EQ(GetStripPokerSeatCount(2, 0), 0);
    cPokerGameManager manager(nullptr);
    // Seating only while the game is in its seating state; seats above the count stay empty.
    const tPokerTableLayout layout = ComputePokerTableLayout({0.0f, 0.0f, 0.0f});
    EXPECT_EQ(ApplyPokerSeats(manager, layout, 3), 0);
    // Both the state and the seat count must be set before seats are applied. The call above, made
    // before that, seats nobody.
    manager.GetTableGame().SetGameState(cPokerGame::STATE_SEATING);
    manager.GetTableGame().SetSeatCount(3);
    EXPECT_EQ(ApplyPokerSeats(manager, layout, 3), 3);
    EXPECT_TRUE(manager.GetTableGame().AllSeated());
    EXPECT_EQ(ApplyPokerSeats(manager, layout, 3), 0);  // taken seats refuse a second sitting
    // Seat 3 is free, but with a count of 3 only seats 0 to 2 are in play, so sitting there is
    // refused.
    EXPECT_FALSE(manager.GetTableGame().SitDown(manager.GetPokerPlayer(3), 3));
}

// The manager's seating at a strip table 10, 0, 20: refusals, the second actor, clearing, and where
// each seat and the single spot put their actor and which way it faces.
class PokerSeating : public PokerTableSetUpSteps {
protected:
    // The base set-up runs first because the services build their table in the environment it
    // initialises. Each actor then gets the shared definition and a collision proxy of its own, so
    // filter changes can be followed per actor.
    void SetUp() override {
        PokerTableSetUpSteps::SetUp();
        mServices = std::make_unique<cRecordingTableServices>(mEnvironment);
        Sit(*mServices, POKER_TABLE_STRIP);
        Manager().GetTableGame().SetTableKind(cPokerGame::TABLE_STRIP);
        mDefinition = testsupport::MakeItem<cSurvivorItem>("srv_kristin_0");
        mDefinition->mPokerCharacterSizeOffset = 0.05f;
        for (int32_t i = 0; i < 6; ++i) {
            mActors.push_back(std::make_unique<cGameActor>(nullptr));
            mActors.back()->SetSpawnCharacter(mDefinition.get());
            mProxies.push_back(std::make_unique<cActorProxyObject>(8, 0x131F9DB, 0));
            mActors.back()->mProxy = mProxies.back().get();
        }
    }
    // The actors hold plain pointers to the definition and the proxies. The proxies are declared
    // last and so destroyed before the actors, which is why both pointers are cleared while
    // everything still exists.
    void TearDown() override {
        for (auto& actor : mActors) {
            actor->SetSpawnCharacter(nullptr);
            actor->mProxy = nullptr;
        }
        PokerTableSetUpSteps::TearDown();
    }
    // Brings a heading into the range -pi to pi, so two headings a whole turn apart compare equal:
    // 6.063274 becomes about -0.22. At pi itself the sign can go either way, which is why the
    // single spot's check takes the absolute value.
    static float Wrapped(float heading) { return std::remainder(heading, 6.2831853f); }
    cPokerGameManager& Manager() { return mServices->mManager; }
    std::unique_ptr<cRecordingTableServices> mServices;
    std::unique_ptr<cSurvivorItem> mDefinition;
    std::vector<std::unique_ptr<cGameActor>> mActors;
    std::vector<std::unique_ptr<cActorProxyObject>> mProxies;
};

// The cases run in order on the same seat and depend on each other: the first actor must be in
// seat 2 before another can be refused there, or be accepted as the second actor.
TEST_F(PokerSeating, SeatActorRefusalsAndTheSecondActor) {
    cGameActor* first = mActors[0].get();
    cGameActor* other = mActors[1].get();
    cGameActor bare(nullptr);  // no opponent definition
    struct tCase {
        cGameActor* mActor;
        int32_t mSeat;
        bool mAttach;
        bool mAccepted;
    };
    const tCase cases[] = {
        {first, -1, false, false}, {first, 5, false, false}, {first, 2, false, true},
        {other, 2, false, false},  // the seat keeps its actor
        {&bare, 2, true, false},   // a second actor needs a definition
        {other, 2, true, true},
    };
    for (const tCase& c : cases)
        EXPECT_EQ(Manager().SeatActor(c.mActor, c.mSeat, c.mAttach, true), c.mAccepted) << c.mSeat << c.mAttach;
    const cPokerGame& game = Manager().GetTableGame();
    EXPECT_EQ(game.GetSeatActor(2), first);
    EXPECT_EQ(game.GetSeatOpponent(2), other);
    EXPECT_STREQ(game.GetSeatModelName(2), "srv_kristin_0");
    EXPECT_FLOAT_EQ(game.GetSizeOffset(2), 0.05f);
    EXPECT_TRUE(other->GetStatusInfo().mPokerSeat.mAttached);
    EXPECT_FALSE(first->GetStatusInfo().mPokerSeat.mAttached);
    // Seated: the collision filter's seated bits toggled.
    EXPECT_EQ(mProxies[0]->mMask, 0x131F9DBu ^ cPokerGameManager::SEATED_FILTER_TOGGLE);
    // The seat's player record plays the character under its name.
    EXPECT_TRUE(Manager().GetPokerPlayer(2)->mComputer);
    EXPECT_STREQ(Manager().GetPokerPlayer(2)->mName, "srv_kristin_0");
    // A null actor clears the seat's actor, or its second actor.
    EXPECT_TRUE(Manager().SeatActor(nullptr, 2, true, true));
    EXPECT_EQ(game.GetSeatOpponent(2), nullptr);
    EXPECT_EQ(game.GetSeatActor(2), first);
    EXPECT_TRUE(Manager().SeatActor(nullptr, 2, false, true));
    EXPECT_EQ(game.GetSeatActor(2), nullptr);
}

TEST_F(PokerSeating, PlacementTableAndTheSingleSpot) {
    struct tCase {
        int32_t mSeat;
        COORD3 mPosition;
        float mHeading;
    };
    const tCase cases[] = {
        {0, {10.95f, -0.45f, 19.1f}, 6.063274f},  {1, {11.15f, -0.45f, 20.7f}, 3.7699115f},
        {2, {10.22f, -0.45f, 20.78f}, 3.1415927f}, {3, {9.45f, -0.45f, 20.78f}, 2.9216812f},
        {4, {8.5f, -0.45f, 20.68f}, 2.4504423f},
    };
    for (const tCase& c : cases) {
        cGameActor* actor = mActors[c.mSeat].get();
        ASSERT_TRUE(Manager().SeatActor(actor, c.mSeat, false, true));
        EXPECT_NEAR(actor->GetPosition().x, c.mPosition.x, 1e-4f) << c.mSeat;
        EXPECT_NEAR(actor->GetPosition().y, c.mPosition.y, 1e-4f) << c.mSeat;
        EXPECT_NEAR(actor->GetPosition().z, c.mPosition.z, 1e-4f) << c.mSeat;
        EXPECT_NEAR(Wrapped(actor->GetHeading()), Wrapped(c.mHeading), 1e-4f) << c.mSeat;
    }
    // Not seated: the single spot, facing pi.
    cGameActor* waiting = mActors[5].get();
    // With the last argument false the actor does not take the chair's place but goes to the
    // waiting spot, 3.05, -0.4 and 1 from the table, even though seat 1 is named.
    ASSERT_TRUE(Manager().SeatActor(waiting, 1, true, false));
    EXPECT_NEAR(waiting->GetPosition().x, 13.05f, 1e-4f);
    EXPECT_NEAR(waiting->GetPosition().y, -0.4f, 1e-4f);
    EXPECT_NEAR(waiting->GetPosition().z, 21.0f, 1e-4f);
    EXPECT_NEAR(std::fabs(Wrapped(waiting->GetHeading())), 3.1415927f, 1e-4f);
}

TEST_F(PokerSeating, PlaceSeatActorsRaisesBySizeAndHidesTheFullyStripped) {
    cPokerGame& game = Manager().GetTableGame();
    game.SetSeatCount(3);
    for (int32_t seat = 0; seat < 3; ++seat) ASSERT_TRUE(Manager().SeatActor(mActors[seat].get(), seat, false, true));
    ASSERT_TRUE(Manager().SeatActor(mActors[3].get(), 1, true, true));
    // Stage 5 is the last one. The actor in seat 2 stays seated there but gets a presentation
    // weight of 0, so it is not shown.
    game.SetSeatValue(2, tPokerSeat::LAST_STRIP_STAGE);
    // This is the step that adds the size offset: seat 1 goes from -0.45 to -0.40. It also assigns
    // PLACED_FILTER outright, replacing the mask that seating had toggled.
    Manager().PlaceSeatActors();
    EXPECT_NEAR(mActors[1]->GetPosition().y, -0.45f + 0.05f, 1e-4f);
    EXPECT_EQ(mProxies[1]->mMask, cPokerGameManager::PLACED_FILTER);
    EXPECT_FLOAT_EQ(mActors[1]->GetStatusInfo().mPokerSeat.mPresentationWeight, 1.0f);
    EXPECT_FLOAT_EQ(mActors[2]->GetStatusInfo().mPokerSeat.mPresentationWeight, 0.0f);
    // The second actor waits at the single spot, unseen.
    EXPECT_NEAR(mActors[3]->GetPosition().x, 13.05f, 1e-4f);
    EXPECT_FLOAT_EQ(mActors[3]->GetStatusInfo().mPokerSeat.mPresentationWeight, 0.0f);
    EXPECT_EQ(Manager().GetLastPresentedSeat(), -1);
}

// One seat holds an actor and a second actor, so it can be seen that leaving in mode 0 releases
// both, while mode 1 leaves the seat as it was.
TEST_F(PokerSeating, ExitPokerModes) {
    cPokerGame& game = Manager().GetTableGame();
    ASSERT_TRUE(Manager().SeatActor(mActors[1].get(), 1, false, true));
    ASSERT_TRUE(Manager().SeatActor(mActors[2].get(), 1, true, false));
    // Another mode only clears the in-use flag.
    gPokerTableInUse = true;
    Manager().ExitPoker(1);
    EXPECT_FALSE(gPokerTableInUse);
    EXPECT_EQ(game.GetSeatActor(1), mActors[1].get());
    // Mode 0: the seats given back, the table game reset.
    gPokerTableInUse = true;
    game.SetSeatCount(3);
    Manager().ExitPoker(cPokerGameManager::EXIT_RESTORE);
    EXPECT_FALSE(gPokerTableInUse);
    EXPECT_EQ(game.GetSeatActor(1), nullptr);
    EXPECT_EQ(game.GetSeatOpponent(1), nullptr);
    // Compares with a newly made game, so the check keeps holding if the default seat count
    // changes.
    EXPECT_EQ(game.GetSeatCount(), cPokerGame().GetSeatCount());
    // The actor has its own record of the seat besides the game's. Both sides have to be cleared,
    // or the actor would still count as sitting at a table.
    EXPECT_EQ(mActors[2]->GetStatusInfo().mPokerSeat.mTable, nullptr);
    EXPECT_FALSE(mActors[2]->GetStatusInfo().mPokerSeat.mAttached);
}

// A strip takes the waiting second actor into the seat, at its seat; at stage 5, at another table or
// with no later stage model nothing changes.
TEST_F(PokerSeating, StripNextPartSeatsTheWaitingActorAndStopsAtTheLastStage) {
    cPokerGame& game = Manager().GetTableGame();
    game.SetSeatCount(2);
    cGameActor* dressed = mActors[0].get();
    cGameActor* waiting = mActors[1].get();
    // Empties both places before filling them, because SeatActor refuses a seat that is already
    // taken. Afterwards one actor sits in the chair and the other waits at the single spot.
    const auto seat = [&] {
        game.SetSeatActor(1, nullptr);
        game.SetSeatOpponent(1, nullptr);
        ASSERT_TRUE(Manager().SeatActor(dressed, 1, false, true));
        ASSERT_TRUE(Manager().SeatActor(waiting, 1, true, false));
    };
    seat();
    // Stage 2 is the only stage with a model. From stage 0 there is thus something to move on to,
    // past the empty stage 1, while from stage 2 there is nothing left.
    game.SetStripStageModel(1, 2, HashName("srv_kristin_2"));
    struct tCase {
        int32_t mTableKind, mStage;
    };
    // Each case fails one condition only: the last stage reached, a table of another kind, no
    // later model. Both actors must be where they were, so the three can run one after another
    // without seating again.
    for (const tCase& c : {tCase{cPokerGame::TABLE_STRIP, 5}, tCase{0, 0}, tCase{cPokerGame::TABLE_STRIP, 2}}) {
        game.SetTableKind(c.mTableKind);
        game.SetSeatValue(1, c.mStage);
        Manager().StripNextPart(1);
        EXPECT_EQ(game.GetSeatActor(1), dressed) << c.mTableKind << " " << c.mStage;
        EXPECT_EQ(game.GetSeatOpponent(1), waiting) << c.mTableKind << " " << c.mStage;
    }
    game.SetTableKind(cPokerGame::TABLE_STRIP);
    game.SetSeatValue(1, 0);
    Manager().StripNextPart(1);
    EXPECT_EQ(game.GetSeatActor(1), waiting);
    EXPECT_EQ(game.GetSeatOpponent(1), nullptr);
    // The waiting actor moves from the spot at x 13.05 to seat 1 at 11.15 and is no longer marked
    // as attached: it is now the seat's own actor.
    EXPECT_NEAR(waiting->GetPosition().x, 11.15f, 1e-4f);
    EXPECT_FALSE(waiting->GetStatusInfo().mPokerSeat.mAttached);
}

// Leaving the table: the players back to their normal states, the local player at its exit locator
// (the host's or the client's), the strip survivors at their own locators by any of their names, and
// after the high-roller table every NPC active again.
TEST_F(PokerTableSetUpSteps, RestoringTheWorldSendsEveryoneToTheirLocators) {
    struct tNpc {
        const char* mCharacter;
        const char* mLocator;  // after the strip table; "" for none
    };
    const tNpc npcs[] = {{"srv_coral", "PokerCora"},         {"srv_cora_3", "PokerCora"},
                         {"srv_trixielynn_5", "PokerTrixieLynn"}, {"srv_kristin", "PokerKristin"},
                         {"srv_woodrow_0", "PokerWoodrow"},    {"srv_jack_5", "PokerJack"},
                         {"srv_nevada", ""}};
    struct tCase {
        int32_t mKind;
        bool mHost;
        const char* mExit;
    };
    for (const tCase& c : {tCase{POKER_TABLE_STRIP, true, "PokerHostExit"},
                           tCase{POKER_TABLE_HIGH_ROLLER, false, "PokerClientExit"}}) {
        cRecordingTableServices services(mEnvironment);
        services.mHost = c.mHost;
        std::vector<std::unique_ptr<cSurvivorItem>> characters;
        for (const tNpc& npc : npcs) {
            characters.push_back(testsupport::MakeItem<cSurvivorItem>(npc.mCharacter));
            // AddNpc appends, so the actor at index i belongs to npcs[i]; the checks below rely on
            // that pairing.
            services.AddNpc(npc.mCharacter)->SetSpawnCharacter(characters.back().get());
        }
        RestorePokerWorld(services, c.mKind);
        EXPECT_EQ(services.mLocators[services.mPlayers[0].get()], c.mExit) << c.mKind;
        for (size_t i = 0; i < std::size(npcs); ++i) {
            cGameActor* npc = services.mNpcs[i].get();
            // Only the strip table sends its survivors to locators. After the high-roller table
            // the expected locator is empty for everyone, the strip characters included.
            const std::string expected = c.mKind == POKER_TABLE_STRIP ? npcs[i].mLocator : "";
            EXPECT_EQ(services.mLocators.count(npc) ? services.mLocators[npc] : "", expected) << npcs[i].mCharacter;
            // The high-roller table held every NPC back; the strip table's seats release their own.
            EXPECT_EQ(services.mActive.count(npc) == 1 && services.mActive[npc], c.mKind == POKER_TABLE_HIGH_ROLLER)
                << npcs[i].mCharacter;
            // The characters are declared after services and go first at the end of each round, so
            // every actor has to let go of its own before that.
            npc->SetSpawnCharacter(nullptr);
        }
    }
}

// The set-up's own answers: the level's locators, the NPCs the strip table keeps and the tracker's
// survivor flags.
TEST_F(PokerTableSetUpSteps, TheSetUpAnswersFromTheLocatorsTheCharactersAndTheTracker) {
    cPokerTableServices services(mEnvironment);
    auto exit = testsupport::MakeItem<cSurvivorItem>("PokerHostExit");
    exit->SetNameHash(HashName("PokerHostExit"));
    ASSERT_TRUE(mEnvironment.RegisterWorldLocator(exit.get(), COORD3(3.0f, 1.0f, -2.0f)));
    cGameActor walker(nullptr);
    services.MoveToLocator(&walker, "PokerHostExit");
    EXPECT_NEAR(walker.GetPosition().x, 3.0f, 1e-4f);
    EXPECT_NEAR(walker.GetPosition().z, -2.0f, 1e-4f);
    services.MoveToLocator(&walker, "PokerClientExit");  // none in the level: the actor stays
    EXPECT_NEAR(walker.GetPosition().x, 3.0f, 1e-4f);
    // A null actor is accepted and nothing happens.
    services.MoveToLocator(nullptr, "PokerHostExit");

    auto flagged = testsupport::MakeItem<cSurvivorItem>("srv_someone");
    flagged->mStripPokerCharacter = true;
    auto stage = testsupport::MakeItem<cSurvivorItem>("srv_kristin_2");
    auto other = testsupport::MakeItem<cSurvivorItem>("srv_nevada");
    cGameActor seated(nullptr);
    seated.SetSpawnCharacter(other.get());
    // Any pointer that is not null will do: the answer depends on the table link being set, and
    // the object behind it is not used as a table in this test.
    seated.GetStatusInfo().mPokerSeat.mTable = reinterpret_cast<cSceneObject*>(&walker);
    struct tCase {
        cSurvivorItem* mCharacter;
        bool mPokerPlayer;
    };
    // Either sign is enough on its own: the definition's strip flag with an unlisted name, or a
    // known stage name without the flag. A character with neither, or no character at all, is not
    // a poker player.
    for (const tCase& c : {tCase{flagged.get(), true}, tCase{stage.get(), true}, tCase{other.get(), false},
                           tCase{nullptr, false}}) {
        cGameActor npc(nullptr);
        npc.SetSpawnCharacter(c.mCharacter);
        EXPECT_EQ(services.IsPokerPlayer(&npc), c.mPokerPlayer) << (c.mCharacter ? c.mCharacter->GetName() : "none");
        npc.SetSpawnCharacter(nullptr);
    }
    // This actor has Nevada's definition, which was just answered with false. The link to a table
    // alone makes it a poker player, so someone already seated is kept.
    EXPECT_TRUE(services.IsPokerPlayer(&seated));  // already at a table
    EXPECT_FALSE(services.IsPokerPlayer(nullptr));
    seated.SetSpawnCharacter(nullptr);

    // The game data is a shared instance. The test creates it only when there is none and destroys
    // only what it created; otherwise it puts the three flags back, so other tests find them
    // unchanged.
    const bool ownData = cGameData::Instance() == nullptr;
    if (ownData) cGameData::Create();
    cPlayerDataTracker& tracker = *cGameData::Instance()->GetTracker();
    const uint8_t saved[3] = {tracker.mPokerFlags[0], tracker.mPokerFlags[1], tracker.mPokerFlags[2]};
    tracker.mPokerFlags[0] = 0;
    tracker.mPokerFlags[1] = 1;
    tracker.mPokerFlags[2] = 0;
    // Flags -1 and 3 lie outside the three survivors and are answered with false. Only flag 1, the
    // one that was set, is true.
    for (int32_t flag : {-1, 0, 1, 2, 3}) EXPECT_EQ(services.IsSurvivorPokerFlagSet(flag), flag == 1) << flag;
    // Four seats for one player and three survivors, less the one whose flag is set.
    EXPECT_EQ(services.GetPokerSeatCount(POKER_TABLE_HIGH_ROLLER), 3);
    for (int32_t i = 0; i < 3; ++i) tracker.mPokerFlags[i] = saved[i];
    if (ownData) cGameData::Destroy();
}

// The five countdowns drop by one a frame to 0; an index outside them is ignored.
TEST(PokerCountdowns, DropByOneAFrameWhilePositive) {
    cPokerGameManager manager(nullptr);
    manager.SetCountdown(0, 2);
    manager.SetCountdown(4, 1);
    // Valid countdowns are 0 to 4. Setting 5 or -1 has no effect, and reading 5 later gives 0.
    manager.SetCountdown(5, 9);
    manager.SetCountdown(-1, 9);
    const int32_t expected[3][2] = {{1, 0}, {0, 0}, {0, 0}};
    for (const auto& frame : expected) {
        // Each call takes off exactly one, whatever the time step passed in: 2 goes to 1, then 0,
        // and stays there instead of turning negative.
        manager.Update(0.1f);
        EXPECT_EQ(manager.GetCountdown(0), frame[0]);
        EXPECT_EQ(manager.GetCountdown(4), frame[1]);
    }
    EXPECT_EQ(manager.GetCountdown(5), 0);
    manager.SetCountdown(2, 7);
    // Init clears countdowns that are still running, here one at 7.
    manager.Init();
    EXPECT_EQ(manager.GetCountdown(2), 0);
}

TEST(PokerTracker, OpponentValuesByCharacterName) {
    cPlayerDataTracker tracker;
    // Gives every slot its index plus one, so the value returned tells which slot was read: 1 for
    // the first, 2 for the second.
    for (int32_t i = 0; i < cPlayerDataTracker::NUM_POKER_OPPONENTS; ++i) tracker.mPokerOpponentValues[i] = i + 1;
    // Cora, Woodrow, Kristin, TrixieLynn and Jack in the tracker's order.
    const std::pair<const char*, int32_t> cases[] = {
        {"srv_coral", 1},      {"srv_cora_0", 1},       {"srv_cora_5", 1},        {"srv_woodrow", 2},
        {"srv_woodrow_3", 2},  {"srv_kristin", 3},      {"SRV_KRISTIN_1", 3},     {"srv_trixielynn", 4},
        {"srv_trixielynn_5", 4}, {"srv_jack_0", 5},     {"srv_jack_5", 5},        {"srv_jack", 6},
        {"srv_nevada", 6},     {"srv_cora_6", 6},       {nullptr, 6},
    };
    // Names match without regard to case, and stages 0 to 5 lead to the same slot as the
    // character. Whatever is not listed gives 6: a stage 6, a null name, and also "srv_jack",
    // since Jack is known only by his stage names.
    for (const auto& [name, value] : cases)
        EXPECT_EQ(tracker.GetPokerOpponentValue(name), value) << (name != nullptr ? name : "null");
}

}  // namespace
