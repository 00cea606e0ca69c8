// The safe house: the survivor records built from the character definitions, their lookups and state
// rules, the save record in both forms, the rescue sequence of a visit and the staging of the rooms.
#include "source/common/ai/safehousemanager/safehousemanager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/hash.h"
#include "source/common/ai/aistreams.h"
#include "source/common/assets/assetfactoryobjects/item/actoritems.h"
#include "source/common/assets/itemmanager.h"
#include "source/common/assets/tests/testfamily.h"

namespace {

// The class names are the words the definition texts begin with, and the item manager below is
// given this table with a count of 2. A new row needs that count raised too.
const tAssetClass CHARACTER_CLASSES[] = {
    {"cNPCItem", &CreateAssetObject<cNPCItem>},
    {"cSurvivorItem", &CreateAssetObject<cSurvivorItem>},
};

// The count is global and outlives a test, so SetUp clears it. Counting instead of stopping lets a
// test go through the asserted paths and check both the result and how many asserts were raised.
int gAsserts = 0;
void CountAssert(const char*, const char*, int) { ++gAsserts; }

// The scripted world: a level, the party's deliverable members, NPCs by name with their seats, the
// locators that exist, and a log of what the manager asked for.
class cFakeSafeHouseWorld : public cSafeHouseWorld {
public:
    struct tActor {
        cNPCItem* mItem = nullptr;
        int32_t mKind = 0;
        COORD3 mPosition{0.0f, 0.0f, 0.0f};
        float mHeading = 0.0f;
        bool mHasSeat = false;
        COORD3 mSeat{0.0f, 0.0f, 0.0f};
        // A destroyed actor is only flagged and stays in the list, so handles held by a test or by
        // the manager still point at a valid record.
        bool mAlive = true;
    };
    // The manager treats actors as opaque handles, so the fake can pass its own records off as
    // game actors. Such a handle must never be used as a real cGameActor; it may only be turned
    // back with Of.
    static cGameActor* Handle(tActor& actor) { return reinterpret_cast<cGameActor*>(&actor); }
    static tActor& Of(cGameActor* actor) { return *reinterpret_cast<tActor*>(actor); }

    // The tests treat level 40 as a safe house and level 12 as an ordinary level. Together with
    // the intact story and the empty party, this default is what the first empty visit relies on.
    int32_t mLevel = 40;
    bool mStoryIntact = true;
    int32_t mScreen = 20;
    int32_t mHour = 12;
    int32_t mDay = 0;
    bool mSeatVisible = false;
    std::vector<cGameActor*> mParty;
    // Each actor has its own allocation, so its address, which is its handle, does not move when
    // the vector grows.
    std::vector<std::unique_ptr<tActor>> mActors;
    std::map<std::string, tSafeHouseLocator> mLocators;
    std::vector<std::string> mLog;
    int32_t mSyncPoints = 0;
    int32_t mPlayer = 0;

    cGameActor* Add(cNPCItem* item, int32_t kind = 0) {
        mActors.push_back(std::make_unique<tActor>());
        mActors.back()->mItem = item;
        mActors.back()->mKind = kind;
        return Handle(*mActors.back());
    }
    void Say(const std::string& line) { mLog.push_back(line); }
    bool Logged(const std::string& line) const {
        for (const std::string& entry : mLog)
            if (entry == line) return true;
        return false;
    }
    int32_t CountLogged(const std::string& prefix) const {
        int32_t count = 0;
        // Searching backwards from position 0 can only match at the very start, so this counts the
        // lines that begin with the prefix.
        for (const std::string& entry : mLog) count += entry.rfind(prefix, 0) == 0 ? 1 : 0;
        return count;
    }

    int32_t GetLevelId() override { return mLevel; }
    bool IsPrologueNoteBook() override { return false; }
    // The player's handle is the address of a plain integer, good for identity only. It does not
    // point at a tActor and must not be passed to Of.
    cGameActor* GetLocalPlayer() override { return reinterpret_cast<cGameActor*>(&mPlayer); }
    int32_t GetPlayerIndex(cGameActor*) override { return 0; }
    // Unlike the other lookups through Of, this one accepts a null actor and answers with a null
    // item.
    cNPCItem* GetCharacterItem(cGameActor* actor) override { return actor != nullptr ? Of(actor).mItem : nullptr; }
    int32_t GetActorKind(cGameActor* actor) override { return Of(actor).mKind; }
    cGameActor* GetFirstDeliverable() override { return mParty.empty() ? nullptr : mParty.front(); }
    // GetFirstDeliverable reads the front of the party, so a member has to be dropped before the
    // next one can come up.
    void DropFromParty(cGameActor* actor) override {
        for (size_t i = 0; i < mParty.size(); ++i)
            if (mParty[i] == actor) mParty.erase(mParty.begin() + static_cast<std::ptrdiff_t>(i));
    }
    void RequestAnimState(cGameActor* actor, int32_t state, int32_t) override {
        Say("anim " + std::string(Of(actor).mItem->GetName()) + " " + std::to_string(state));
    }
    void SetActivity(cGameActor*, int32_t) override {}
    void SetRescueScene(bool on) override { Say(on ? "rescue scene on" : "rescue scene off"); }
    bool IsStoryIntact() override { return mStoryIntact; }
    int32_t GetStoryModule() override { return 0; }
    void SetClockPaused(bool) override {}
    int32_t GetClockHour() override { return mHour; }
    int32_t GetClockDay() override { return mDay; }
    bool IsMinigameArena() override { return false; }
    bool IsCoopClientWaitingForPeers() override { return false; }
    int32_t GetFrontEndScreen() override { return mScreen; }
    void SetCameraMode(int32_t mode, bool) override { Say("camera " + std::to_string(mode)); }
    int32_t GetCameraViewKind() override { return 0; }
    void PlayCinematic(const char* name, bool) override { Say(std::string("cinematic ") + name); }
    void DispatchAVEvent(int32_t) override {}
    void PostAVResetEvent() override {}
    void PostGiftQuote(cNPCItem* item, cGameActor*) override { Say(std::string("gift ") + item->GetName()); }
    bool QueueGiftNotification(int32_t kind, cNPCItem*) override {
        Say("notice " + std::to_string(kind));
        return true;
    }
    void HandOverGift(cNPCItem* item, cGameActor*) override { Say(std::string("handed ") + item->GetName()); }
    void SendRescueDoneSyncPoint() override { ++mSyncPoints; }
    // The name must match exactly and the actor must be alive, so a destroyed NPC is no longer
    // found by its name.
    cGameActor* FindNPC(const char* name) override {
        for (auto& actor : mActors)
            if (actor->mAlive && actor->mItem != nullptr && std::strcmp(actor->mItem->GetName(), name) == 0)
                return Handle(*actor);
        return nullptr;
    }
    int32_t CountNPCs() override {
        int32_t count = 0;
        for (auto& actor : mActors) count += actor->mAlive ? 1 : 0;
        return count;
    }
    // Slots number the living actors only, because the index advances only past a living one.
    // Destroying the actor in slot 0 moves the former slot 1 into its place, so a loop that
    // destroys while it counts upwards would skip one.
    cGameActor* GetNPCSlot(int32_t slot) override {
        int32_t index = 0;
        for (auto& actor : mActors)
            if (actor->mAlive && index++ == slot) return Handle(*actor);
        return nullptr;
    }
    cProtoAssetFactory* mItems = nullptr;
    // The spawn is logged before the name is looked up, so the log shows exactly what was asked
    // for. The actor takes its item from mItems, which SetUp must have set.
    void SpawnNPC(const char* name, const COORD3& position, float heading, int32_t behaviour) override {
        Say(std::string("spawn ") + name + " " + std::to_string(behaviour));
        cNPCItem* item = AsItem<cNPCItem>(mItems->FindByName(name, nullptr));
        cGameActor* actor = Add(item);
        Of(actor).mPosition = position;
        Of(actor).mHeading = heading;
    }
    void DestroyNPC(cGameActor* actor) override {
        Say(std::string("destroy ") + Of(actor).mItem->GetName());
        Of(actor).mAlive = false;
    }
    // The output is written only when the locator exists; on false the caller's value stays as it
    // was.
    bool FindLocator(const char* name, tSafeHouseLocator* out) override {
        auto found = mLocators.find(name);
        if (found == mLocators.end()) return false;
        *out = found->second;
        return true;
    }
    void SetSeat(cGameActor* actor, const COORD3& position, int32_t kind, float) override {
        Of(actor).mHasSeat = true;
        Of(actor).mSeat = position;
        Say(std::string("seat ") + Of(actor).mItem->GetName() + " " + std::to_string(kind));
    }
    bool GetSeat(cGameActor* actor, COORD3* position, float* heading) override {
        if (!Of(actor).mHasSeat) return false;
        *position = Of(actor).mSeat;
        *heading = 0.0f;
        return true;
    }
    COORD3 GetActorPosition(cGameActor* actor) override { return Of(actor).mPosition; }
    void PlaceActor(cGameActor* actor, const COORD3& position, float) override { Of(actor).mPosition = position; }
    // One switch answers for every sphere, whatever its position and radius.
    bool IsSphereInMainView(const COORD3&, float) override { return mSeatVisible; }
    bool AreCharacterAssetsLoaded(cNPCItem*) override { return true; }
    bool AreAllCharactersLoaded() override { return true; }
    void SendAreaChange(int32_t player, int32_t toEmpty, int32_t toFill) override {
        Say("area " + std::to_string(player) + " " + std::to_string(toEmpty) + " " + std::to_string(toFill));
    }
    int32_t GetMissionSurvivorNames(char (*)[32], int32_t) override { return 0; }
    void RemoveMissionNPCs() override { Say("remove mission npcs"); }
    void RerunMissionSpawns() override {}
    int32_t GetPokerOpponentValue(const char*) override { return 0; }
    // A hash cannot be turned back into its text, so the known names are hashed and compared one
    // by one. The results are string literals and stay valid after the call.
    const char* FindCharacterName(uint32_t nameHash) override {
        for (const char* name : {"srv_cora_0", "srv_jack"})
            if (HashName(name) == nameHash) return name;
        return nullptr;
    }
    bool MoveToBoilerRoom() override {
        Say("boiler room");
        return true;
    }
    // The volume word is simply the address of its name. A test passes a cast string literal, and
    // no volume objects are needed.
    const char* GetVolumeName(tAIWord volume) override { return reinterpret_cast<const char*>(volume); }
};

class SafeHouseTest : public ::testing::Test {
protected:
    // The room capacity is static, like the assert handler and the item manager instance. SetUp
    // and TearDown both put it back to 10, because the partner-joining test leaves it at 5.
    void SetUp() override {
        cItemManager::SetInstance(&mItems);
        mSavedAssert = gAssertHandler;
        gAssertHandler = CountAssert;
        gAsserts = 0;
        mWorld.mItems = &mItems;
        mManager = std::make_unique<cSafeHouseManager>(nullptr);
        mManager->SetWorld(&mWorld);
        cSafeHouseManager::SetRoomCapacity(10);
    }
    void TearDown() override {
        gAssertHandler = mSavedAssert;
        cItemManager::SetInstance(nullptr);
        cSafeHouseManager::SetRoomCapacity(10);
    }
    // Definitions made with AddNpc before this call come ahead of the parsed ones, which decides
    // their record indices. A failed ASSERT in a helper leaves only the helper, so the test would
    // go on without records.
    void Build(const std::string& text) {
        const char* cursor = text.c_str();
        ASSERT_TRUE(mItems.ParseFile(text.c_str(), &cursor, nullptr, 0, "safehouse_test.txt"));
        mManager->BuildRecords(&mItems);
    }
    cNPCItem* Item(const char* name) { return AsItem<cNPCItem>(mItems.FindByName(name, nullptr)); }
    cNPCPersistentInfo* Record(const char* name) { return mManager->FindPersistentInfo(name); }
    static std::string Character(const char* kind, const std::string& name, const std::string& body) {
        return std::string(kind) + " " + name +
               " { SkeletonSlotName = \"SkeletonPlayer\" CinematicSkeletonSlotName = \"SkeletonCinematicPlayer\" " +
               body + " }\n";
    }
    static std::string Survivor(const char* name, const std::string& body) { return Character("cSurvivorItem", name, body); }
    // A bystander definition made in place, as the factory makes one.
    cNPCItem* AddNpc(const std::string& name, int32_t displayName, bool inNoteBook, int32_t npcType = 1) {
        // The item goes straight into the manager without a text to parse. Records are only made
        // by BuildRecords, so that call has to come afterwards.
        cNPCItem* item = AsItem<cNPCItem>(mItems.Create(name.c_str(), "cNPCItem"));
        if (item == nullptr) return nullptr;
        item->mDisplayName = displayName;
        item->mShowUpInNoteBook = inNoteBook;
        item->mNPCType = npcType;
        return item;
    }
    // Despite the name, the text sets no state; it only describes a character who belongs in the
    // notebook. Tests that need a rescued survivor change the record's state themselves or deliver
    // the actor.
    static std::string Rescued(const char* name, int32_t id, const std::string& extra = "") {
        return Survivor(name, "ShowUpInNoteBook = \"true\" NPCType = 0 DisplayName = " + std::to_string(id) + " " + extra);
    }

    // Members are destroyed in reverse order, so the manager goes before the world and the items
    // it points to. Keep it declared after them.
    testfamily::cFamilyFixture mFamily;
    cItemManager mItems{CHARACTER_CLASSES, 2};
    cFakeSafeHouseWorld mWorld;
    std::unique_ptr<cSafeHouseManager> mManager;
    tAssertHook mSavedAssert = nullptr;
};

// Serialise runs twice with the same flags: first against a counting stream to learn the size,
// then into a buffer of exactly that size. If the two passes took different paths, the buffer
// would not fit.
std::vector<uint8_t> Write(cSafeHouseManager& manager, uint32_t flags) {
    cAICountingStream counter;
    uint32_t counted = 0;
    manager.Serialise(&counter, &counted, flags);
    std::vector<uint8_t> bytes(counted);
    cAIMemoryStream stream(bytes.data(), counted, false);
    uint32_t cursor = 0;
    EXPECT_TRUE(manager.Serialise(&stream, &cursor, flags));
    return bytes;
}

// The bytes are taken by value because the stream wants a writable pointer, so a test can hand in
// a const save and use it again. The size given to the stream is the vector's own, which is how a
// shortened save is tried.
bool Read(cSafeHouseManager& manager, std::vector<uint8_t> bytes, uint32_t flags) {
    cAIMemoryStream stream(bytes.data(), static_cast<uint32_t>(bytes.size()), true);
    uint32_t cursor = 0;
    return manager.Serialise(&stream, &cursor, flags);
}

// ---- The records ----

// Both definitions of a character in the notebook get a record each; a proxy of the same name joins
// the first; a proxy of 1600 to 1605 without a record gets one beyond the counted ones; any other
// proxy gets none.
TEST_F(SafeHouseTest, RecordsComeFromTheNotebookDefinitionsAndTheirProxies) {
    ASSERT_NE(AddNpc("npc_a", 5001, true), nullptr);
    AddNpc("stranger", 7777, false);
    Build(Survivor("srv_a", "ShowUpInNoteBook = \"true\" DisplayName = 5001 Nature = 2 HealthState = 1") +
          Survivor("srv_a_proxy", "DisplayName = 5001 HealthState = 0 Nature = 5") +
          Survivor("srv_own", "DisplayName = 1601 Nature = 4") + Survivor("srv_none", "DisplayName = 1700"));
    // npc_a and srv_a share the id 5001 and still make two records. srv_own has a record as well,
    // but it is not part of this count.
    EXPECT_EQ(mManager->GetRecordCount(), 2);
    cNPCPersistentInfo* npc = mManager->GetPersistentInfo(0);
    cNPCPersistentInfo* survivor = mManager->GetPersistentInfo(1);
    EXPECT_EQ(npc->mNameId, 5001);
    EXPECT_EQ(npc->mNPCType, 1);
    EXPECT_EQ(npc->mAliasCount, 2) << "the proxy joins the first record of its name";
    EXPECT_EQ(npc->GetAlias(1), Item("srv_a_proxy"));
    // The nature comes from the proxy's definition, so joining a record can change it and not
    // merely lengthen its alias list.
    EXPECT_EQ(npc->mNatureIndex, 5) << "a survivor proxy copies its nature";
    EXPECT_EQ(Item("srv_a_proxy")->mPersistentInfo, npc);
    EXPECT_EQ(survivor->mNatureIndex, 2);
    EXPECT_EQ(survivor->mHealthState, 1);
    EXPECT_EQ(survivor->mState, cNPCPersistentInfo::STATE_NEVER_CHANGED);
    EXPECT_EQ(std::string(survivor->mFollowItemName), "INVALID_PROPNAME");
    // Index 2 is past the record count and still answers, because the getter is bound by the table
    // of 256 and not by the count. A loop up to GetRecordCount never meets this record.
    EXPECT_EQ(Record("srv_own"), mManager->GetPersistentInfo(2)) << "its own record after the counted ones";
    EXPECT_EQ(Record("srv_none"), nullptr);
    EXPECT_EQ(Record("stranger"), nullptr);
    EXPECT_EQ(mManager->FindPersistentInfoById(1601), Record("srv_own"));
    EXPECT_EQ(mManager->FindPersistentInfoById(0), nullptr);
    EXPECT_EQ(mManager->FindPersistentInfoById(4242), nullptr);
    // Out of range: asserted, null.
    EXPECT_EQ(mManager->GetPersistentInfo(256), nullptr);
    EXPECT_EQ(npc->GetAlias(2), nullptr);
    // The two asserts come from index 256 and alias 2. The lookups by unknown name or id return
    // null without asserting, so a miss there is a normal answer.
    EXPECT_EQ(gAsserts, 2);
    Record("srv_own")->mState = cNPCPersistentInfo::STATE_RESCUED;
    EXPECT_EQ(mManager->CountRescued(), 0) << "the extra record is never counted";
    // The survivor behaviours read the same record.
    EXPECT_EQ(GetSurvivorHealthState(Item("srv_a"), false), 1);
    // The same survivor answers 1 or 0 depending on the second argument, and an item without a
    // record gives 0 either way it is asked here.
    EXPECT_EQ(GetSurvivorHealthState(Item("srv_a"), true), 0);
    EXPECT_EQ(GetSurvivorHealthState(Item("srv_none"), false), 0);
}

// More records than the table holds, or more aliases than a record holds: asserted and not made.
TEST_F(SafeHouseTest, RecordsAndAliasesStopAtTheirTables) {
    // 258 definitions meet a table of 256, so n256 and n257 each raise an assert. Every p
    // definition shares the id of n0, whose record already counts itself as one alias: p0 to p14
    // bring it to 16 and p15 raises the third assert.
    for (int32_t i = 0; i < 258; ++i) AddNpc("n" + std::to_string(i), 9000 + i, true);
    for (int32_t i = 0; i < 16; ++i) AddNpc("p" + std::to_string(i), 9000, false);
    mManager->BuildRecords(&mItems);
    EXPECT_EQ(mManager->GetRecordCount(), 256);
    EXPECT_EQ(Record("n257"), nullptr);
    EXPECT_EQ(Record("n0")->mAliasCount, 16);
    EXPECT_EQ(Record("p15"), nullptr);
    EXPECT_EQ(gAsserts, 3);
}

// The state rules: the pair dies together, leaving the party keeps a removed or dead state, spawning
// depends on the state and the level, the menus' count leaves the listed ids out.
TEST_F(SafeHouseTest, StateRulesOfTheEvents) {
    Build(Rescued("srv_p1", 50247) + Rescued("srv_p2", 50248) + Rescued("srv_x", 50051) + Rescued("srv_y", 6001) +
          Rescued("srv_z", 6002));
    // Only the second of the pair is killed, yet the first is also marked dead, met and first met.
    // The ids 50247 and 50248 tie them together, not their names.
    mManager->OnNPCDamageKilled(mWorld.Add(Item("srv_p2")));
    EXPECT_EQ(Record("srv_p1")->mState, cNPCPersistentInfo::STATE_DEAD);
    EXPECT_EQ(Record("srv_p2")->mState, cNPCPersistentInfo::STATE_DEAD);
    EXPECT_EQ(Record("srv_p1")->mMet, 1);
    EXPECT_EQ(Record("srv_p1")->mFirstMet, 1);

    struct tLeave {
        int32_t mFrom;
        int32_t mTo;
    };
    // States 3 and 6 stay as they are, while 5 and the untouched -1 both become 4. The actor is
    // null here, so the record has to be found by the name alone.
    for (const tLeave& row : {tLeave{3, 3}, tLeave{6, 6}, tLeave{5, 4}, tLeave{-1, 4}}) {
        Record("srv_y")->mState = row.mFrom;
        mManager->OnNPCLeftParty(nullptr, "srv_y");
        EXPECT_EQ(Record("srv_y")->mState, row.mTo) << "from " << row.mFrom;
    }

    struct tSpawn {
        int32_t mState;
        int32_t mLevel;
        bool mCan;
    };
    // State 5 may spawn on levels 40 and 18 but not on 12. States 2, 3, 4 and 6 are refused even
    // on level 40, while 7 and -1 may spawn on level 12.
    for (const tSpawn& row : {tSpawn{5, 40, true}, tSpawn{5, 18, true}, tSpawn{5, 12, false}, tSpawn{2, 40, false},
                              tSpawn{3, 40, false}, tSpawn{4, 40, false}, tSpawn{6, 40, false}, tSpawn{7, 12, true},
                              tSpawn{-1, 12, true}}) {
        Record("srv_y")->mState = row.mState;
        mWorld.mLevel = row.mLevel;
        EXPECT_EQ(mManager->CanSpawnSurvivor("srv_y"), row.mCan) << row.mState << " on " << row.mLevel;
    }
    // A name without a record is allowed to spawn, so a misspelt name is not stopped here.
    EXPECT_TRUE(mManager->CanSpawnSurvivor("srv_nobody"));

    Record("srv_y")->mState = -1;
    mManager->MarkRescued("srv_y");
    mManager->MarkRescued("srv_x");
    mManager->OnSurvivorDelivered(mWorld.Add(Item("srv_z")), true);
    EXPECT_EQ(Record("srv_z")->mState, cNPCPersistentInfo::STATE_RESCUED);
    EXPECT_EQ(mManager->GetArrivalCount(), 0) << "skip-queue";
    EXPECT_EQ(mManager->CountRescued(), 3);
    // Three survivors are rescued, but the id of srv_x, 50051, is on the list the menus leave out,
    // so this count is one lower. Both pair members are dead and appear in neither count.
    EXPECT_EQ(mManager->CountRescuedForStats(), 2);
    EXPECT_EQ(mManager->GetSurvivorState(HashName("srv_y")), cNPCPersistentInfo::STATE_RESCUED);
    EXPECT_FALSE(mManager->SetSurvivorState(HashName("srv_nobody"), 5));
    // This is a second actor made from the same definition. The record still turns dead, because
    // it is reached through the item and not through the actor that was delivered.
    mManager->OnActorKilled(nullptr, nullptr, mWorld.Add(Item("srv_z")));
    EXPECT_EQ(Record("srv_z")->mState, cNPCPersistentInfo::STATE_DEAD);
}

// ---- The save record ----

TEST_F(SafeHouseTest, TheSaveRecordRoundTripsInBothFormsWithNamesAsText) {
    Build(Rescued("srv_y", 6001) + Rescued("srv_z", 6002));
    cNPCPersistentInfo* record = Record("srv_y");
    record->mState = 5;
    record->mBudget = 250.5f;
    record->mMet = 1;
    // Longer than a name holds inline: saved as its text all the same, cut at 35 characters.
    cNPCPersistentInfo::SetName(record->mDestinationName, "GoToPoint_Upstairs_Corridor_Window_North");
    const std::vector<uint8_t> save = Write(*mManager, 0);
    // The save has 5 leading bytes and then all 256 records of 136 bytes, used or not: 34821 bytes
    // here. Its size does not depend on how many survivors the definitions give.
    EXPECT_EQ(save.size(), 5u + 256u * 136u);
    const std::vector<uint8_t> coop = Write(*mManager, cSafeHouseManager::SERIALISE_COOP);
    EXPECT_EQ(coop.size(), save.size() + 168u);

    // This manager has never built records, so whatever it holds afterwards came from the save.
    // That is why its alias count of 0 shows that aliases are not restored.
    cSafeHouseManager other(nullptr);
    other.SetWorld(&mWorld);
    ASSERT_TRUE(Read(other, coop, cSafeHouseManager::SERIALISE_COOP));
    EXPECT_EQ(other.GetPersistentInfo(0)->mState, 5);
    EXPECT_EQ(other.GetPersistentInfo(0)->mBudget, 250.5f);
    EXPECT_EQ(std::string(other.GetPersistentInfo(0)->mDestinationName), "GoToPoint_Upstairs_Corridor_Window_");
    EXPECT_EQ(other.GetPersistentInfo(0)->mAliasCount, 0) << "the aliases are this build's own";
    record->mState = 2;
    // Loading writes into the existing records, so the pointer taken before the load still sees
    // the restored state.
    ASSERT_TRUE(Read(*mManager, coop, cSafeHouseManager::SERIALISE_COOP));
    EXPECT_EQ(record->mState, 5);
    EXPECT_EQ(Write(*mManager, cSafeHouseManager::SERIALISE_COOP), coop);

    // A malformed record refuses the whole save and changes nothing.
    const size_t first = 5;
    struct tFault {
        const char* mWhat;
        size_t mOffset;
        std::vector<uint8_t> mBytes;
    };
    const float nan = std::nanf("");
    std::vector<uint8_t> nanBytes(4);
    std::memcpy(nanBytes.data(), &nan, 4);
    for (const tFault& fault : {tFault{"state 9", first + 4, {9, 0, 0, 0}},
                                tFault{"alias count 17", first + 30, {17, 0, 0, 0}},
                                tFault{"budget not a number", first + 80, nanBytes},
                                tFault{"name unterminated", first + 34, std::vector<uint8_t>(36, 'x')}}) {
        // Each pass starts from an intact copy, so exactly one field is wrong at a time and a
        // refusal can only come from that field.
        std::vector<uint8_t> bad = save;
        std::memcpy(bad.data() + fault.mOffset, fault.mBytes.data(), fault.mBytes.size());
        cSafeHouseManager target(nullptr);
        // The target is written out in full before and after the refused load. Equal bytes show
        // that nothing had been stored by the time the fault was found.
        const std::vector<uint8_t> before = Write(target, 0);
        EXPECT_FALSE(Read(target, bad, 0)) << fault.mWhat;
        EXPECT_EQ(Write(target, 0), before) << fault.mWhat;
    }
    // Record 0 runs from byte 5 to byte 141, so 100 bytes end in the middle of it.
    EXPECT_FALSE(Read(other, std::vector<uint8_t>(save.begin(), save.begin() + 100), 0)) << "cut short";

    // The profile's first-met flags: one byte a record.
    record->mFirstMet = 1;
    std::vector<uint8_t> flags(256);
    cAIMemoryStream out(flags.data(), 256, false);
    uint32_t cursor = 0;
    ASSERT_TRUE(mManager->SerialiseFirstMetFlags(&out, &cursor));
    EXPECT_EQ(flags[0], 1);
    EXPECT_EQ(flags[1], 0);
}

// ---- The visit ----

// The three delivered survivors: the money giver, the giver of 85001 and one without a gift. About 5 s
// after the delivery the sort puts the 85001 giver in front; it steps forward on the next frame, the
// money giver 5 s later, both are sorted out 5 s after that, and the sync point follows a second on.
TEST_F(SafeHouseTest, TheRescueSequenceHandsTheGiftsOverInOrderAndEndsAtTheSyncPoint) {
    Build(Rescued("srv_money", 6001, "GiftQuote = 11 GiftMoney = 500") +
          Rescued("srv_key", 6002, "GiftQuote = 12 Gift = 85001") + Rescued("srv_plain", 6003));
    cGameActor* money = mWorld.Add(Item("srv_money"));
    cGameActor* key = mWorld.Add(Item("srv_key"));
    cGameActor* plain = mWorld.Add(Item("srv_plain"));
    mWorld.mParty = {money, key, plain};
    // The arrival takes the whole party in one call: all three are queued, marked rescued and
    // dropped from the party.
    mManager->OnWorldReady();
    EXPECT_EQ(mManager->GetArrivalCount(), 3);
    EXPECT_TRUE(mWorld.mParty.empty());
    EXPECT_EQ(Record("srv_key")->mState, cNPCPersistentInfo::STATE_RESCUED);
    EXPECT_TRUE(mWorld.Logged("camera 30"));

    // Half a second is exact in binary floating point, and so are its sums. The comparisons of
    // time with 5.0 and 16.5 below depend on that; a frame of 0.1 would drift and miss them.
    const float frame = 0.5f;
    float time = 0.0f;
    std::vector<std::pair<float, std::string>> events;
    // Starting at the current end of the log leaves out what the arrival itself wrote, so only
    // lines from Update get a time.
    size_t seen = mWorld.mLog.size();
    // The limit of 20 s ends the loop if the sync point never comes, and the checks below then
    // fail instead of the test hanging.
    while (time < 20.0f && mWorld.mSyncPoints == 0) {
        mManager->Update(frame);
        time += frame;
        for (; seen < mWorld.mLog.size(); ++seen)
            if (mWorld.mLog[seen].rfind("gift ", 0) == 0) events.emplace_back(time, mWorld.mLog[seen]);
        // One of the three is already leaving at this point, and the giver of 85001 stands in
        // front although it was delivered second. No gift has been given yet; the first follows
        // one frame later, at 5.5.
        if (time == 5.0f) {
            EXPECT_EQ(mManager->GetLeavingCount(), 1);
            EXPECT_EQ(mManager->GetGiftFront(), key);
        }
    }
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0], std::make_pair(5.5f, std::string("gift srv_key")));
    EXPECT_EQ(events[1], std::make_pair(10.5f, std::string("gift srv_money")));
    EXPECT_TRUE(mWorld.Logged("notice 0"));
    EXPECT_TRUE(mWorld.Logged("notice 2"));
    EXPECT_EQ(time, 16.5f) << "sorted out at 15.5, the sync point a second on";
    EXPECT_EQ(mManager->GetLeavingCount(), 3);
    // Being sorted out does not destroy anyone. The three stay on the leaving list until this
    // call, which destroys them and empties the list.
    mManager->OnRescueSequenceDone();
    EXPECT_EQ(mManager->GetLeavingCount(), 0);
    EXPECT_EQ(mWorld.CountLogged("destroy "), 3);
}

// No deliverable member with the story intact: the first visit plays its cinematic once and the
// next cinematic end moves the player into the boiler room; a second visit does neither.
TEST_F(SafeHouseTest, TheFirstEmptyVisitPlaysItsCinematicOnceThenTheBoilerRoomEntry) {
    Build(Rescued("srv_y", 6001));
    // The cinematic also needs this switch; an intact story and an empty party come from the
    // fake's defaults.
    mManager->SetArrivalStoryEnabled(true);
    mManager->OnWorldReady();
    EXPECT_EQ(mWorld.CountLogged("cinematic 021_vodevida"), 1);
    EXPECT_TRUE(mManager->IsBoilerRoomEntryPending());
    // The end of a cinematic moves the player only while the boiler room entry is pending. The
    // second call below finds nothing pending and does nothing.
    mManager->OnCinematicEnd(nullptr);
    EXPECT_TRUE(mWorld.Logged("boiler room"));
    mManager->OnCinematicEnd(nullptr);
    mManager->OnWorldReady();
    EXPECT_EQ(mWorld.CountLogged("cinematic 021_vodevida"), 1);
    EXPECT_EQ(mWorld.CountLogged("boiler room"), 1);
    // The story is enabled again before and after the unload, so a story that was switched off is
    // not what keeps the cinematic away here.
    mWorld.mLevel = 12;
    mManager->SetArrivalStoryEnabled(true);
    mManager->OnWorldUnload();
    mManager->SetArrivalStoryEnabled(true);
    mManager->OnWorldReady();
    EXPECT_EQ(mWorld.CountLogged("cinematic 021_vodevida"), 1) << "not a safe-house level";
}

// A survivor spawned hidden is moved into its seat only while the seat is out of the main view.
TEST_F(SafeHouseTest, AHiddenNPCTakesItsSeatOnlyUnseen) {
    Build(Rescued("srv_y", 6001));
    cGameActor* npc = mWorld.Add(Item("srv_y"));
    // The height of -100 is what makes this NPC count as hidden. The seat is set directly in the
    // world, so no room has to be filled first.
    cFakeSafeHouseWorld::Of(npc).mPosition = COORD3(0.0f, -100.0f, 0.0f);
    mWorld.SetSeat(npc, COORD3(3.0f, 1.0f, 2.0f), 0, 0.0f);
    mWorld.mSeatVisible = true;
    mManager->Update(0.1f);
    EXPECT_EQ(cFakeSafeHouseWorld::Of(npc).mPosition.y, -100.0f);
    mWorld.mSeatVisible = false;
    mManager->Update(0.1f);
    // The first Update only postponed the move. The same NPC is tried again on the next one and
    // then takes its seat.
    EXPECT_EQ(cFakeSafeHouseWorld::Of(npc).mPosition.x, 3.0f);
}

// ---- The rooms ----

TEST(SafeHouseRooms, SeatKindChoice) {
    struct tRow {
        const char* mName;
        int32_t mHealth;
        bool mNotUpSkirtSafe;
        bool mNight;
        int32_t mBonus;
        int32_t mCounts[6];
        int32_t mKind;
    };
    // By day kind 0 takes five: a count of 4 still gives 0, and 5 sends srv_bob on to kind 1, or
    // to 2 when that one is barred to the survivor. At night kind 0 is already full at 3 without a
    // bonus, but takes a fifth with a bonus of 2. A health state of 1 gives srv_bob kind 3 and
    // srv_tammy kind 5, while srv_curtis keeps kind 0.
    const tRow rows[] = {
        {"srv_tammy", 1, false, false, 0, {}, 5},
        {"srv_bob", 1, false, false, 0, {}, 3},
        {"srv_bob", 0, false, false, 0, {4, 0, 0, 0, 0, 0}, 0},
        {"srv_bob", 0, false, false, 0, {5, 0, 0, 0, 0, 0}, 1},
        {"srv_bob", 0, true, false, 0, {5, 0, 0, 0, 0, 0}, 2},
        {"srv_bob", 0, false, true, 2, {4, 0, 0, 0, 0, 0}, 0},
        {"srv_bob", 0, false, true, 2, {5, 0, 0, 0, 0, 0}, 1},
        {"srv_bob", 0, false, true, 0, {3, 0, 0, 0, 0, 0}, 1},
        {"srv_curtis", 1, false, false, 0, {}, 0},
        {"srv_lashawndra", 0, false, false, 0, {5, 1, 1, 0, 0, 0}, 0},
        {"srv_richard", 0, false, true, 0, {3, 4, 1, 5, 0, 0}, 0},
    };
    for (const tRow& row : rows) {
        cSafeHouseManager::tSeatChoice choice;
        choice.mName = row.mName;
        choice.mHealthState = row.mHealth;
        choice.mNotUpSkirtSafe = row.mNotUpSkirtSafe;
        choice.mNight = row.mNight;
        choice.mBonus = row.mBonus;
        int32_t counts[6];
        std::memcpy(counts, row.mCounts, sizeof(counts));
        EXPECT_EQ(cSafeHouseManager::ChooseSeatKind(choice, counts), row.mKind) << row.mName;
    }
    // No kind has room: the name's hash and its sixth character decide; five characters or fewer count
    // as at or below "m".
    const int32_t full[6] = {9, 9, 9, 9, 9, 9};
    for (const char* name : {"abcde", "abcdz1", "abcda1", "srv_zed", "srv_amy", "x", "srv_oo"}) {
        cSafeHouseManager::tSeatChoice day;
        day.mName = name;
        const bool odd = (HashName(name) & 1u) != 0;
        // Index 5 is the sixth character. In srv_amy it is the m itself, which does not count as
        // late, and in srv_oo it is o, which does. The length test comes first so that short names
        // are never read past their end.
        const bool late = std::strlen(name) > 5 && name[5] > 'm';
        // By day an odd hash gives 1 for a late name and 2 otherwise, and an even one gives 2 or
        // 4. At night, for a survivor barred from kind 1, the odd side becomes 3 whatever the
        // letter, and the even side does not change.
        const int32_t expected = odd ? (late ? 1 : 2) : (late ? 2 : 4);
        EXPECT_EQ(cSafeHouseManager::ChooseSeatKind(day, full), expected) << name;
        day.mNight = true;
        day.mNotUpSkirtSafe = true;
        EXPECT_EQ(cSafeHouseManager::ChooseSeatKind(day, full), odd ? 3 : (late ? 2 : 4)) << name << " at night";
    }
}

TEST(SafeHouseRooms, SeatOrdersAreasAndPokerSeats) {
    // The sequence holds each seat from 0 to 13 once, so 14 positions in a row reach every seat
    // without a repeat, wherever they start.
    const int32_t sequence[14] = {6, 3, 8, 1, 12, 2, 13, 9, 10, 4, 0, 5, 7, 11};
    struct tOrder {
        int32_t mCursor, mRotation, mKind, mPosition;
    };
    // The four arguments are simply added before the wrap. For 255, 9999, 3 and 7 the sum is
    // 10264, which leaves 2 after division by 14 and so picks seat 8.
    for (const tOrder& row : {tOrder{0, 0, 0, 0}, tOrder{0, 0, 5, 13}, tOrder{255, 9999, 3, 7}, tOrder{13, 1, 0, 0}})
        EXPECT_EQ(cSafeHouseManager::SeatOrder(row.mCursor, row.mRotation, row.mKind, row.mPosition),
                  sequence[(row.mCursor + row.mRotation + row.mKind + row.mPosition) % 14]);
    EXPECT_EQ(cSafeHouseManager::AreaOfVolume("Upstairs"), 0);
    EXPECT_EQ(cSafeHouseManager::AreaOfVolume("Poker"), 3);
    // The names are case-sensitive, and a name that is not known gives 4, the value that also
    // stands for no area in the changes below.
    EXPECT_EQ(cSafeHouseManager::AreaOfVolume("upstairs"), 4);
    struct tWalk {
        bool mCoop;
        int32_t mOther, mOld, mNew, mEmpty, mFill;
    };
    // With a partner in the room being entered, that room is already filled, so the fill becomes
    // 4. With a partner still in the room being left, it must not be emptied, so the empty becomes
    // 4. A partner in a third room changes neither.
    for (const tWalk& row : {tWalk{false, 0, 0, 1, 0, 1}, tWalk{true, 1, 0, 1, 0, 4}, tWalk{true, 0, 0, 1, 4, 1},
                             tWalk{true, 2, 0, 1, 0, 1}}) {
        // Starting from -1, which no row expects, shows that both outputs are written every time.
        int32_t toEmpty = -1, toFill = -1;
        cSafeHouseManager::ChooseAreaChange(row.mCoop, row.mOther, row.mOld, row.mNew, &toEmpty, &toFill);
        EXPECT_EQ(toEmpty, row.mEmpty);
        EXPECT_EQ(toFill, row.mFill);
    }
    struct tSeat {
        const char* mName;
        const char* mLocator;
    };
    // The bare srv_cora has no seat, but srv_coral has one, because it begins with the same text
    // and goes on. For srv_jack the ending matters too: _2 has a seat and _6 has none.
    for (const tSeat& row : {tSeat{"srv_coral", "PokerCora"}, tSeat{"srv_cora_5", "PokerCora"}, tSeat{"srv_cora", nullptr},
                             tSeat{"srv_woodrow", "PokerWoodrow"}, tSeat{"srv_kristin_0", "PokerKristin"},
                             tSeat{"srv_trixielynn_3", "PokerTrixieLynn"}, tSeat{"srv_jack_2", "PokerJack"},
                             tSeat{"srv_jack", nullptr}, tSeat{"srv_jack_6", nullptr}}) {
        const char* seat = cSafeHouseManager::PokerSeatOf(row.mName);
        // A string cannot be built from a null pointer, so a missing seat is compared as empty
        // text on both sides.
        EXPECT_EQ(seat != nullptr ? std::string(seat) : "", row.mLocator != nullptr ? row.mLocator : "") << row.mName;
    }
}

// Walking from upstairs to the first downstairs room sends the area event; its arrival at every
// machine empties area 0 and fills area 1. A second filling starts where the first stopped, so nobody
// is seated twice in one pass; a refill keeps the seated ones tracked.
TEST_F(SafeHouseTest, WalkingBetweenRoomsEmptiesTheOldOneAndFillsTheNew) {
    std::string text;
    for (int32_t i = 0; i < 6; ++i) text += Rescued(("srv_r" + std::to_string(i)).c_str(), 6100 + i);
    Build(text);
    for (int32_t i = 0; i < 6; ++i) mManager->GetPersistentInfo(i)->mState = cNPCPersistentInfo::STATE_RESCUED;
    for (int32_t area = 0; area < 3; ++area)
        for (int32_t seat = 1; seat <= 14; ++seat)
            mWorld.mLocators["Survivor_Room_" + std::to_string(area) + "_" + std::to_string(seat)] = {};
    mManager->OnWorldReady();
    EXPECT_EQ(mWorld.CountLogged("spawn "), 5) << "room capacity 10 less area 0's reserve of 5";
    // Placements hold record indices. The first filling seats records 0 to 4 in order, so the
    // fifth place holds record 4 and record 5 is the only one left over.
    EXPECT_EQ(mManager->GetPlacement(0, 4), 4);

    // This volume belongs to no area, so no event is sent and the player still counts as upstairs.
    // The next event therefore names area 0 as the one to empty.
    mManager->OnTriggerVolumeEntered(0, reinterpret_cast<tAIWord>("Somewhere"));
    mManager->OnTriggerVolumeEntered(0, reinterpret_cast<tAIWord>("Downstairs1"));
    ASSERT_TRUE(mWorld.Logged("area 0 0 1"));
    EXPECT_EQ(mWorld.CountLogged("area "), 1);
    EXPECT_EQ(mManager->GetPlayerArea(0), 1);
    // The fake only logs the area event, so the test plays its arrival by calling this itself.
    // Until then nobody in either room has moved.
    mManager->SetAreaPopulation(0, 0, 1);
    EXPECT_EQ(mWorld.CountLogged("destroy "), 5);
    EXPECT_TRUE(mWorld.Logged("remove mission npcs"));
    EXPECT_EQ(mManager->GetPlacement(0, 0), -1);
    // The second filling went on from record 5 and stopped where the first started.
    EXPECT_EQ(mWorld.CountLogged("spawn "), 6);
    EXPECT_EQ(mManager->GetPlacement(1, 0), 5);
    EXPECT_EQ(mManager->GetPlacement(1, 1), -1);
    EXPECT_EQ(mManager->GetStopIndex(), 5);
    mManager->SetAreaPopulation(0, 9, 1);
    EXPECT_EQ(mWorld.CountLogged("spawn "), 6) << "an area outside 0 to 4 is dropped";

    // A partner joining: the capacity halves and the local player's room empties.
    mManager->OnSinglePlayerToMultiPlayer(0);
    EXPECT_EQ(cSafeHouseManager::GetRoomCapacity(), 5);
    // The room the player stands in is now area 1, and its only survivor brings the destroyed
    // count from 5 to 6.
    EXPECT_EQ(mManager->GetPlacement(1, 0), -1);
    EXPECT_EQ(mWorld.CountLogged("destroy "), 6);
}

// The poker room seats its rescued strip-poker opponents at their names' seats, the capacity at most.
TEST_F(SafeHouseTest, ThePokerRoomSeatsItsOpponents) {
    // StripPokerProxy1 names the definition that is actually spawned. srv_cora is sent as
    // srv_cora_0, while srv_jack names itself, and that bare name maps to no seat.
    Build(Rescued("srv_cora", 6001, "StripPokerCharacter = \"true\" StripPokerProxy1 = \"srv_cora_0\"") +
          Rescued("srv_jack", 6002, "StripPokerCharacter = \"true\" StripPokerProxy1 = \"srv_jack\"") +
          Rescued("srv_cora_0", 6003) + Rescued("srv_jack_0", 6004));
    // Only the main characters are marked rescued; the proxies keep their untouched state. The
    // opponent is chosen by the main character's record.
    for (const char* name : {"srv_cora", "srv_jack"}) Record(name)->mState = cNPCPersistentInfo::STATE_RESCUED;
    mWorld.mLocators["PokerCora"] = {COORD3(1.0f, 0.0f, 1.0f), 0.5f};
    mWorld.mLocators["PokerJack"] = {};
    mManager->SetAreaPopulation(0, 4, 3);
    // The PokerJack locator exists, so a missing locator is not the reason srv_jack is left out.
    EXPECT_EQ(mWorld.CountLogged("spawn "), 1);
    EXPECT_TRUE(mWorld.Logged("spawn srv_cora_0 23"));
    EXPECT_EQ(mManager->GetPokerPlacementCount(), 1) << "\"srv_jack\" without a number has no seat";
}

}  // namespace
