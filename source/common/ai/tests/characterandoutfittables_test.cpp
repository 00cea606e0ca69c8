// The outfit table's names by index and its entries' "NONE" parts; the character name lookups and
// the strip survivors' names.
#include <gtest/gtest.h>

#include <cstring>

#include "library/systemlib/common/hash.h"
#include "source/common/ai/clothingmanager/clothingmanager.h"
#include "source/common/ai/clothingmanager/clothingtable.h"
#include "source/common/ai/pokergamemanager/characternames.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/online/onlinesession.h"
#include "source/common/online/testing/onlinetesthook.h"

namespace {

// The pinned names are the ends of runs, so an entry added or removed between two of them shifts
// the later one and fails here. The under variants lie 18 places after their partners: 95 + 18 =
// 113 and 112 + 18 = 130.
TEST(ClothingTable, NamesLieAtTheirFixedIndices) {
    struct tCase {
        const char* mName;
        int32_t mIndex;
    };
    const tCase cases[] = {
        {"OUTFIT_DEFAULT", 0},
        {"OUTFIT_NAKED", 2},
        {"OUTFIT_PELLOR", 10},
        {"OUTFIT_BARE_FEET_VARDO", 95},
        {"OUTFIT_WHITE_TENNIS_SHOES_SOCKS", 112},
        // The under variants of 95 to 112 follow in the same order.
        {"OUTFIT_BARE_FEET_VARDO_UNDER", 113},
        {"OUTFIT_WHITE_TENNIS_SHOES_SOCKS_UNDER", 130},
        {"OUTFIT_DEFAULT_UNDER", 131},
        {"OUTFIT_SHOCK_COLLAR", 143},
        {"OUTFIT_DEMO_FIRST_DEFAULT", 148},
        {"OUTFIT_COOP_DEFAULT_UNDER", 158},
        // Every downloadable slot starts unloaded: the first answers.
        {"DLC not loaded", 159},
        // Compared as text: case counts and a prefix is not the name.
        {"outfit_default", -1},
        {"OUTFIT_DEFAUL", -1},
        {"", -1},
        {nullptr, -1},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mName != nullptr ? c.mName : "(null)");
        EXPECT_EQ(cClothingTable::FindByName(c.mName), c.mIndex);
    }
    // Index 190 still carries the placeholder text, though a search for that text answers 159, the
    // first entry that has it.
    EXPECT_STREQ(cClothingTable::GetOutfitName(190), "DLC not loaded");
    // Entry 144 exists but has an empty name. The search for "" above must still answer -1, so an
    // empty text never selects this entry.
    EXPECT_STREQ(cClothingTable::GetOutfitName(144), "");
    // Null marks an index outside 0 to 190, which keeps it distinct from the empty name of a valid
    // index.
    EXPECT_EQ(cClothingTable::GetOutfitName(191), nullptr);
    EXPECT_EQ(cClothingTable::GetOutfitName(-1), nullptr);
}

TEST(ClothingTable, EntriesStartWithEveryPartNoneAndStopAt190) {
    cClothingManager manager(nullptr);
    const cClothingTable& table = manager.GetOutfitTable();
    // The count covers defined outfits, not the room in the table: it is 0 here while entry 190
    // can already be fetched.
    EXPECT_EQ(table.GetCount(), 0);
    ASSERT_NE(table.GetEntry(190), nullptr);
    EXPECT_EQ(table.GetEntry(191), nullptr);
    EXPECT_EQ(table.GetEntry(-1), nullptr);
    const tOutfitEntry* entry = table.GetEntry(0);
    // This has to stop the test on failure, since the loop below reads through the pointer.
    ASSERT_NE(entry, nullptr);
    for (int32_t part = 0; part < tOutfitEntry::NUM_PARTS; ++part) {
        EXPECT_STREQ(entry->mParts[part].GetText(), "NONE");
        // Each part holds its hash beside its text, and the two must agree from the start, before
        // any outfit file is read.
        EXPECT_EQ(entry->mPartHashes[part], HashName("NONE"));
    }
    EXPECT_EQ(entry->mDefined, 0);
    EXPECT_EQ(entry->mSource, 0);
}

// The four player slots: a fifth player is refused, a freed slot is taken again, and the slot counts
// only in co-op.
TEST(ClothingPlayers, FourPlayerSlotsTakeTheFirstFreeAndTheSlotCountsOnlyInCoop) {
    // The lookup below takes a session with a mesh as co-op, so an object that ignores its
    // messages is enough.
    class cMesh : public cP2PConnMesh {
    public:
        void BroadcastEventCallback(const tBroadcastMessage&, const uint8_t*, int32_t) override {}
    };
    cClothingManager manager(nullptr);
    cGameActor actors[5] = {cGameActor(nullptr), cGameActor(nullptr), cGameActor(nullptr), cGameActor(nullptr),
                            cGameActor(nullptr)};
    for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(manager.RegisterPlayerActor(&actors[i]), i);
    EXPECT_EQ(manager.RegisterPlayerActor(&actors[4]), -1);
    EXPECT_EQ(manager.RegisterPlayerActor(&actors[1]), -1);  // already registered
    EXPECT_EQ(manager.RegisterPlayerActor(nullptr), -1);
    // Releasing the actor of slot 1 empties slot 1 only; an actor in no slot changes nothing.
    EXPECT_TRUE(manager.ReleasePlayerSlot(&actors[1]));
    EXPECT_EQ(manager.GetRegisteredPlayerActor(1), nullptr);
    for (int32_t slot : {0, 2, 3}) EXPECT_EQ(manager.GetRegisteredPlayerActor(slot), &actors[slot]) << slot;
    EXPECT_FALSE(manager.ReleasePlayerSlot(&actors[1]));
    EXPECT_FALSE(manager.ReleasePlayerSlot(&actors[4]));
    // Slot 1 is empty at this point, so a null actor must not be matched against the null it
    // holds.
    EXPECT_FALSE(manager.ReleasePlayerSlot(nullptr));
    for (int32_t slot : {0, 2, 3}) EXPECT_EQ(manager.GetRegisteredPlayerActor(slot), &actors[slot]) << slot;
    // The actor refused while all four slots were taken now gets slot 1, the only free one.
    EXPECT_EQ(manager.RegisterPlayerActor(&actors[4]), 1);
    struct tCase {
        const cGameActor* mActor;
        int32_t mOffline, mCoop;
    };
    cMesh mesh;
    // Actor 4 sits in slot 1, so it answers 0 without a mesh and 1 with one. Actor 1 was released
    // and answers 0 even in co-op, as does null: a 0 alone does not tell a caller that the actor
    // holds slot 0.
    for (const tCase& c : {tCase{&actors[0], 0, 0}, tCase{&actors[4], 0, 1}, tCase{&actors[3], 0, 3},
                           tCase{&actors[1], 0, 0}, tCase{nullptr, 0, 0}}) {
        SetOnlineSessionState(true, nullptr);
        EXPECT_EQ(manager.GetPlayerSlotOfActor(c.mActor), c.mOffline);
        SetOnlineSessionState(true, &mesh);
        EXPECT_EQ(manager.GetPlayerSlotOfActor(c.mActor), c.mCoop);
    }
    // The mesh is a local of this test, so the session is set back to having none before the mesh
    // is destroyed.
    SetOnlineSessionState(true, nullptr);
}

TEST(CharacterNames, LookupsAnswerTheTablesOwnEntry) {
    const tCharacterNameTable& table = GetCharacterNameTable();
    const char* found = FindCharacterName(table, "SRV_Woodrow_3");
    ASSERT_NE(found, nullptr);
    EXPECT_STREQ(found, "srv_woodrow_3");
    // Compares addresses, not text: both lookups must lead to the same stored string.
    EXPECT_EQ(FindCharacterNameByHash(table, HashName("srv_woodrow_3")), found);
    EXPECT_EQ(FindCharacterName(table, "srv_nobody"), nullptr);
    EXPECT_EQ(FindCharacterName(table, nullptr), nullptr);
    // The text lookup ignores case but the hash lookup does not, so a caller must hash the name as
    // the table spells it, in lower case.
    EXPECT_EQ(FindCharacterNameByHash(table, HashName("SRV_WOODROW_3")), nullptr);
    // The table keeps the game's alphabetical order.
    for (int32_t i = 1; i < table.mCount; ++i) EXPECT_LT(std::strcmp(table.mNames[i - 1], table.mNames[i]), 0);
}

TEST(CharacterNames, StripSurvivorsAreKnownByTheirNamesAndStageModels) {
    const tStripSurvivor* cora = FindStripSurvivor("srv_coral");
    ASSERT_NE(cora, nullptr);
    // A stage model leads to the same record as the survivor's name, whichever stage it belongs
    // to.
    EXPECT_EQ(FindStripSurvivor("srv_cora_4"), cora);
    EXPECT_STREQ(cora->mStageModels[0], "srv_cora_0");
    const tStripSurvivor* jack = FindStripSurvivor("SRV_JACK_5");
    ASSERT_NE(jack, nullptr);
    EXPECT_STREQ(jack->mStageModels[5], "srv_jack_5");
    // The start of a stage model's name is not enough: "srv_jack_5" is found, "srv_jack" is not.
    EXPECT_EQ(FindStripSurvivor("srv_jack"), nullptr);
    EXPECT_EQ(FindStripSurvivor("srv_nevada"), nullptr);
    EXPECT_EQ(FindStripSurvivor(nullptr), nullptr);
    // Every stage model is a name the table knows.
    for (const tStripSurvivor& survivor : STRIP_SURVIVORS)
        for (const char* model : survivor.mStageModels)
            EXPECT_NE(FindCharacterName(GetCharacterNameTable(), model), nullptr) << model;
}

}  // namespace
