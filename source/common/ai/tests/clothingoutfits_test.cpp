// The clothing manager's outfits: the outfit file and database readers, downloadable packages, the
// put-on event on two machines, outfit matching, shoe types and the clothing save.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "library/audiolib/testing/audiotesting.h"
#include "library/audiolib/common/audioevent.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/memory.h"
#include "source/common/ai/aistreams.h"
#include "source/common/ai/clothingmanager/clothingdatabase.h"
#include "source/common/ai/clothingmanager/clothingmanager.h"
#include "source/common/ai/clothingmanager/clothingmodelslots.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/pokergamemanager/pokergamemanager.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/audio/audiomanager.h"
#include "source/common/cinematic/cinematicmanager.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/tests/twoscenesession.h"
#include "source/common/storage/guardedstream.h"
#include "source/common/storage/playerdatatracker.h"

namespace {

std::string DefaultLine(const char* name) {
    return std::string(name) + ",0,base,naked,NONE,default,Banana_Hammock,default,Default_Riding_Boots_under";
}

uint32_t Parse(cClothingTable& table, const std::string& text, uint8_t source = 0) {
    return static_cast<uint32_t>(table.ParseOutfits(text.c_str(), static_cast<uint32_t>(text.size()), source));
}

TEST(ClothingOutfitFile, ReadsLinesAsTheTableRules) {
    cClothingManager manager(nullptr);
    cClothingTable& table = manager.GetOutfitTable();
    const std::string text =
        "# a comment, OUTFIT_NAKED,0,a,b,c,d,e,f,g\r\n"
        " OUTFIT_COWBOY , x , hat ,cowboy, NONE ,vest,gloves,jeans,boots\r\n"
        "OUTFIT_NOT_IN_THE_TABLE,0,a,b,c,d,e,f,g\n"
        "OUTFIT_COWBOY,0,a,b,c,d,e,f,g\n"      // the first definition wins
        "OUTFIT_DEFAUL,0,a,b,c,d,e,f,g\n"      // a cut name matches nothing
        "OUTFIT_NAKED,0,a,b,../c,d,e,f,g\n" +  // not a clothing name: skipped
        DefaultLine("OUTFIT_DEFAULT") +
        "\n" +
        "OUTFIT_KXR,0,a,b,,d,e,f,g\n"  // an empty part ends the file
        "OUTFIT_VOSK,0,a,b,c,d,e,f,g\n";
    EXPECT_EQ(Parse(table, text), 2u);
    EXPECT_EQ(table.GetCount(), 2);
    const tOutfitEntry* cowboy = table.GetEntry(1);
    const char* expected[7] = {"hat", "cowboy", "NONE", "vest", "gloves", "jeans", "boots"};
    for (int32_t part = 0; part < 7; ++part) {
        EXPECT_STREQ(cowboy->mParts[part].GetText(), expected[part]);
        EXPECT_EQ(cowboy->mPartHashes[part], HashName(expected[part]));
    }
    EXPECT_EQ(cowboy->mDefined, 1);
    EXPECT_STREQ(table.GetEntry(0)->mParts[6].GetText(), "Default_Riding_Boots_under");
    for (int32_t outfit : {2, 5, 6}) EXPECT_EQ(table.GetEntry(outfit)->mDefined, 0) << outfit;
    // A line without a name ends the file too.
    EXPECT_EQ(Parse(table, ",0,a,b,c,d,e,f,g\n" + DefaultLine("OUTFIT_KXR")), 0u);
}

// A suffix of 31 characters at the end of its token, with more text after it on the line, keeps
// exactly its own characters; 32 characters break the name rule.
TEST(ClothingOutfitFile, ALongSuffixIsTerminatedAtItsTokenAndLongerOnesAreRefused) {
    cClothingManager manager(nullptr);
    cClothingTable& table = manager.GetOutfitTable();
    const std::string longest(31, 'a');
    EXPECT_EQ(Parse(table, "OUTFIT_COWBOY,0," + longest + ",b,c,d,e,f,gggggggggggggggggggggggggggggggg\n"), 0u);
    EXPECT_EQ(Parse(table, "OUTFIT_COWBOY,0,b,c,d,e,f,g," + longest + ",tail_after_it\n"), 1u);
    EXPECT_STREQ(table.GetEntry(1)->mParts[6].GetText(), longest.c_str());
    EXPECT_EQ(table.GetEntry(1)->mPartHashes[6], HashName(longest.c_str()));
}

TEST(ClothingOutfitFile, PackagesNameTwoOutfitsEachUntilTheSlotsRunOut) {
    cClothingManager manager(nullptr);
    cClothingTable& table = manager.GetOutfitTable();
    EXPECT_EQ(table.RegisterDlcOutfit("Pack"), 159);
    EXPECT_EQ(table.RegisterDlcOutfit("Pack_UNDER"), 160);
    EXPECT_STREQ(table.GetName(160), "Pack_UNDER");
    EXPECT_STREQ(table.GetName(161), "DLC not loaded");
    EXPECT_EQ(table.Find("Pack", 4), 159);
    EXPECT_EQ(Parse(table, DefaultLine("Pack_UNDER"), cClothingTable::SOURCE_PACKAGE), 1u);
    EXPECT_EQ(table.GetEntry(160)->mSource, 1);
    for (int32_t i = 2; i < cClothingTable::NUM_DLC_OUTFITS; ++i) EXPECT_GE(table.RegisterDlcOutfit("More"), 0);
    EXPECT_EQ(table.RegisterDlcOutfit("OneTooMany"), -1);
    table.ResetDlcOutfits();
    EXPECT_EQ(table.GetDlcOutfitCount(), 0);
    for (int32_t i = cClothingTable::FIRST_DLC_OUTFIT; i < cClothingTable::NUM_OUTFITS; ++i)
        EXPECT_STREQ(table.GetName(i), "DLC not loaded") << i;
    EXPECT_EQ(table.GetEntry(160)->mDefined, 0);
    EXPECT_EQ(table.GetCount(), 0);
}

// ---- The database ----

std::string DatabaseLine(const std::string& name, const std::string& cells, const std::string& type) {
    return name + "," + cells + "," + type + "\r\n";
}

TEST(ClothingDatabase, SizesAndReadsItsLines) {
    cClothingDatabase database;
    const std::string empty15 = ",,,,,,,,,,,,,,";
    // Chest cells 3 to 5 marked, a legs cell merely filled, another started by a blank (not read).
    const std::string chestAndLegs = ",,,X,x,X,,,yes,,, no,,,";
    const std::string text = "part,regions...,type\r\n" + DatabaseLine("chest_jacket", chestAndLegs, "cloth_heavy") +
                             DatabaseLine("feet_boots", ",,,,,,,,,,,,,X,X", "boots") +
                             DatabaseLine("odd_name", empty15, "");
    ASSERT_TRUE(database.Parse(text.c_str(), static_cast<uint32_t>(text.size())));
    EXPECT_EQ(database.GetSize(), 2 * 3 + 61);
    EXPECT_EQ(database.GetCount(), 3);
    const tClothingDatabaseEntry* chest = database.Find("chest_jacket");
    ASSERT_NE(chest, nullptr);
    EXPECT_EQ(chest->mCoverage, (1u << 3 | 1u << 4 | 1u << 5) | (1u << 19 | 1u << 20 | 1u << 21 | 1u << 24));
    EXPECT_EQ(chest->mPart, 3);
    EXPECT_EQ(chest->mModelSlot, CLOTHING_PART_CHEST);
    EXPECT_EQ(chest->mTypeHash, HashName("cloth_heavy"));
    EXPECT_EQ(database.Find("feet_boots")->mModelSlot, CLOTHING_PART_FEET);
    EXPECT_EQ(database.Find("odd_name")->mPart, 13);
    EXPECT_EQ(database.Find("odd_name")->mTypeHash, 0u);
    EXPECT_EQ(database.Find("chest_unknown"), nullptr);
    // A header alone is an empty database.
    ASSERT_TRUE(database.Parse("header\r\n", 8));
    EXPECT_EQ(database.GetSize(), 0);
    EXPECT_EQ(database.Find("chest_jacket"), nullptr);
}

// Names whose hash has the top bit set (negative as a signed index) and whose hash is all ones are
// found like any other; a package's lines join those already read.
TEST(ClothingDatabase, EveryHashValueIsFoundAndPackagesAppend) {
    std::string high, text = "header\n";
    for (int32_t i = 0; high.empty() && i < 1000; ++i) {
        const std::string name = "chest_" + std::to_string(i);
        if (HashName(name.c_str()) >= 0x80000000u) high = name;
    }
    ASSERT_FALSE(high.empty());
    text += DatabaseLine(high, ",,,X,,,,,,,,,,,", "a");
    cClothingDatabase database;
    ASSERT_TRUE(database.Parse(text.c_str(), static_cast<uint32_t>(text.size())));
    EXPECT_NE(database.Find(high.c_str()), nullptr);
    const std::string package = "header\n" + DatabaseLine("feet_pack", ",,,,,,,,,,,,,X,", "sandals");
    ASSERT_TRUE(database.Append(package.c_str(), static_cast<uint32_t>(package.size())));
    EXPECT_EQ(database.GetCount(), 2);
    EXPECT_EQ(database.GetSize(), 2 * 2 + 61);
    EXPECT_NE(database.Find(high.c_str()), nullptr);
    EXPECT_EQ(database.Find("feet_pack")->mTypeHash, HashName("sandals"));
    EXPECT_EQ(database.FindHash(0xffffffffu), nullptr);
}

TEST(ClothingModelSlots, PartsResolveToTheSlotThatSpansTheirRegions) {
    struct tCase {
        int32_t mPart;
        uint32_t mCoverage;
        int32_t mSlot;
    };
    const tCase cases[] = {
        {3, 0x38, CLOTHING_PART_CHEST},         // fits its own slot
        {3, 0x38 | 0x1f00, CLOTHING_GROUP_CL},  // chest and legs
        {3, 0x7f38, CLOTHING_GROUP_FeCL},       // chest, legs and feet
        {5, 0x1f00 | 0x8, CLOTHING_GROUP_CL},   // legs with a chest region
        {6, 0x6000, CLOTHING_PART_FEET},
        {0, 0x3, CLOTHING_PART_HEADWEAR},  // the head's region is not beside the headwear's
        {13, 0x1, CLOTHING_PART_NONE},
    };
    for (const tCase& c : cases)
        EXPECT_EQ(ResolveClothingModelSlot(c.mPart, c.mCoverage), c.mSlot) << c.mPart << " " << c.mCoverage;
    EXPECT_STREQ(GetClothingModelSlotInfo(CLOTHING_GROUP_FeCL).mName, "CLOTHING_GROUP_FeCL");
}

// ---- Names, defaults and shoes ----

TEST(ClothingParts, PrefixesDefaultsAndShoeTypes) {
    char name[64];
    EXPECT_TRUE(cClothingManager::BuildPartName("default", 5, name, sizeof(name)));
    EXPECT_STREQ(name, "leg_default");
    EXPECT_FALSE(cClothingManager::BuildPartName("x", 7, name, sizeof(name)));
    EXPECT_FALSE(cClothingManager::BuildPartName("too_long_for_the_buffer", 0, name, 10));
    EXPECT_STREQ(name, "");
    EXPECT_STREQ(cClothingManager::GetDefaultSuffix(2), "");
    EXPECT_STREQ(cClothingManager::GetDefaultSuffix(6), "Default_Riding_Boots_under");
    struct tShoe {
        const char* mFeet;
        int32_t mType;
    };
    for (const tShoe& c : {tShoe{"feet_naked_over", 44}, tShoe{"feet_Yellow_Sneakers_under", 42},
                           tShoe{"feet_White_Low_heels", 41}, tShoe{"feet_Flip_Flops", 43},
                           tShoe{"feet_Default_Riding_Boots_under", 40}, tShoe{"feet_unknown", 40}, tShoe{"", 40}})
        EXPECT_EQ(cClothingManager::GetShoeTypeOfName(c.mFeet), c.mType) << c.mFeet;
    for (const char* text : {"ok_Name-1", ""}) EXPECT_TRUE(IsValidClothingSuffix(text)) << text;
    for (const char* text : {"a/b", "..", "a b", "name.big"}) EXPECT_FALSE(IsValidClothingSuffix(text)) << text;
}

// ---- Two machines ----

// A host and a client, each with its own clothing manager holding the scene's four players, in co-op.
class ClothingSession : public ::testing::Test {
protected:
    // The events read back are messages: their fields come from these pools.
    cAudioMessagingScope mAudioPools{GameEventTestPools()};

    void SetUp() override {
        for (int32_t machine : {HOST, CLIENT}) {
            cClothingManager& clothing = mClothing[machine];
            mSession.As(machine,
                        [&] { ASSERT_TRUE(mSession.Scene(machine).GetAIManager()->AdoptClothingManager(&clothing)); });
            const std::string outfits = DefaultLine("OUTFIT_DEFAULT") + "\n" +
                                        "OUTFIT_COWBOY,0,hat,NONE,NONE,vest,NONE,jeans,cowboy_boots\n" +
                                        "OUTFIT_PELLOR,0,NONE,NONE,NONE,pellor_over,NONE,NONE,NONE\n" +
                                        "OUTFIT_KXR,0,NONE,NONE,mask,NONE,NONE,NONE,NONE\n" +
                                        "OUTFIT_VOSK,0,NONE,NONE,NONE,NONE,NONE,NONE,NONE\n";
            Parse(clothing.GetOutfitTable(), outfits);
            clothing.SetMode(cClothingManager::MODE_COOP);
        }
    }
    std::string Worn(int32_t machine, int32_t slot) const {
        std::string worn;
        for (int32_t part = 0; part < 7; ++part)
            worn += std::string(part ? "," : "") + mClothing[machine].GetPartName(slot, part)->GetText();
        return worn;
    }
    cGameActor* Player(int32_t machine, int32_t index) { return mSession.Scene(machine).GetPlayer(index); }

    static constexpr int32_t HOST = gametest::cTwoSceneSession::HOST;
    static constexpr int32_t CLIENT = gametest::cTwoSceneSession::CLIENT;
    cClothingManager mClothing[2] = {cClothingManager(nullptr), cClothingManager(nullptr)};
    gametest::cTwoSceneSession mSession;
};

TEST_F(ClothingSession, AnOutfitGoesOnPartByPartOnBothMachines) {
    mSession.As(HOST, [&] { mClothing[HOST].ApplyOutfit(1, 0, false); });
    mSession.Pump();
    const std::string outfit =
        "headwear_base,head_naked,,chest_default,hands_Banana_Hammock,leg_default,feet_Default_Riding_Boots_under";
    for (int32_t machine : {HOST, CLIENT}) {
        SCOPED_TRACE(machine);
        EXPECT_EQ(Worn(machine, 1), outfit);
        EXPECT_EQ(Worn(machine, 0), ",,,,,,");
        EXPECT_STREQ(Player(machine, 1)->GetStatusInfo().GetClothingPart(3)->mSuffix, "default");
        EXPECT_TRUE(mClothing[machine].IsWearingOutfit(Player(machine, 1), 0));
        EXPECT_EQ(mClothing[machine].GetWornOutfit(Player(machine, 1), 0), 0);
        EXPECT_EQ(mClothing[machine].GetShoeType(1), 40);
        EXPECT_EQ(mClothing[machine].GetRequestedOutfit(1), machine == HOST ? 0 : -1);
    }
    // A "NONE" part stays as it was; the cowboy outfit's parts replace the default's.
    mSession.As(HOST, [&] { mClothing[HOST].ApplyOutfit(1, 1, true); });
    mSession.Pump();
    EXPECT_EQ(Worn(CLIENT, 1), "headwear_hat,head_naked,,chest_vest,hands_Banana_Hammock,leg_jeans,feet_cowboy_boots");
    EXPECT_EQ(cClothingManager::GetChangeVariant(), 1);
    EXPECT_TRUE(mClothing[CLIENT].IsChangeInProgress());
    EXPECT_FALSE(mClothing[CLIENT].IsWearingOutfit(Player(CLIENT, 1), 0));
    EXPECT_EQ(mClothing[CLIENT].GetShoeType(1), 40);
    // A slot outside the two in co-op, and an outfit above 190, do nothing.
    mSession.As(HOST, [&] {
        mClothing[HOST].ApplyOutfit(2, 0, false);
        mClothing[HOST].ApplyOutfit(0, 191, false);
    });
    EXPECT_EQ(mSession.Pump(), 0);
}

// A wardrobe cinematic: what the player wears is kept, the defaults go on, and at the end every kept
// part comes back on both machines (an empty part stays as the defaults left it).
TEST_F(ClothingSession, AWardrobeCinematicKeepsThePlayersClothesAndGivesThemBack) {
    mSession.As(HOST, [&] { mClothing[HOST].ApplyOutfit(0, 0, false); });
    mSession.Pump();
    mSession.As(HOST, [&] { mClothing[HOST].ApplyOutfit(0, 1, false); });
    mSession.Pump();
    const std::string cowboy = "headwear_hat,head_naked,,chest_vest,hands_Banana_Hammock,leg_jeans,feet_cowboy_boots";
    ASSERT_EQ(Worn(HOST, 0), cowboy);
    cStringName saved[CINE_CLOTHING_PARTS];
    cScene* host = &mSession.Scene(HOST);
    mSession.As(HOST, [&] {
        SaveCinematicClothes(host, 0, saved);
        DressForWardrobeCinematic(host, 0);
    });
    mSession.Pump();
    EXPECT_STREQ(saved[0].GetText(), "headwear_hat");
    EXPECT_STREQ(saved[2].GetText(), "");
    const std::string defaults =
        "headwear_base,head_naked,,chest_default,hands_Banana_Hammock,leg_default,feet_Default_Riding_Boots_under";
    EXPECT_EQ(Worn(HOST, 0), defaults);
    EXPECT_EQ(gConfig.override_player_patch_table, 1);
    EXPECT_EQ(gConfig.use_nth_uniform, 3);
    mSession.As(HOST, [&] { RestoreCinematicClothes(host, 0, saved); });
    mSession.Pump();
    for (int32_t machine : {HOST, CLIENT}) EXPECT_EQ(Worn(machine, 0), cowboy) << machine;
    // A player the scene does not have keeps nothing.
    mSession.As(HOST, [&] { SaveCinematicClothes(host, 4, saved); });
    EXPECT_STREQ(saved[0].GetText(), "");
}

// At the poker table the player strips the first part of 2, 1, 6, 0, 4, 3, 5 not worn as a default:
// the feet to "naked_over" and the legs to "naked" on both machines, the chest taken off by the
// clothing manager here; with none left the answer is 13, as for any actor not a player.
TEST_F(ClothingSession, ThePokerStripTakesOffThePlayersNextPartUntilNoneIsLeft) {
    mSession.As(HOST, [&] { mClothing[HOST].ApplyOutfit(0, 0, false); });
    mSession.Pump();
    cPokerGameManager& poker = *mSession.Scene(HOST).GetAIManager()->GetPokerGameManager();
    cGameActor* player = Player(HOST, 0);
    struct tStep {
        int32_t mPart;
        const char* mHost;
        const char* mClient;
    };
    const tStep steps[] = {
        {6, "headwear_base,head_naked,,chest_default,hands_Banana_Hammock,leg_default,feet_naked_over",
         "headwear_base,head_naked,,chest_default,hands_Banana_Hammock,leg_default,feet_naked_over"},
        {3, "headwear_base,head_naked,,,hands_Banana_Hammock,leg_default,feet_naked_over",
         "headwear_base,head_naked,,chest_default,hands_Banana_Hammock,leg_default,feet_naked_over"},
        {5, "headwear_base,head_naked,,,hands_Banana_Hammock,leg_naked,feet_naked_over",
         "headwear_base,head_naked,,chest_default,hands_Banana_Hammock,leg_naked,feet_naked_over"},
    };
    for (const tStep& step : steps) {
        int32_t next = -1;
        mSession.As(HOST, [&] {
            next = poker.NextPlayerStripPart(player);
            poker.UpdatePlayerOutfit(player, next);
        });
        mSession.Pump();
        EXPECT_EQ(next, step.mPart);
        EXPECT_EQ(Worn(HOST, 0), step.mHost) << step.mPart;
        EXPECT_EQ(Worn(CLIENT, 0), step.mClient) << step.mPart;
    }
    mSession.As(HOST, [&] {
        EXPECT_EQ(poker.NextPlayerStripPart(player), 13);
        EXPECT_EQ(poker.NextPlayerStripPart(nullptr), 13);
        poker.UpdatePlayerOutfit(player, 13);  // no such part: nothing goes out
    });
    EXPECT_EQ(mSession.Pump(), 0);
}

TEST_F(ClothingSession, TheFacewearComesOffForANoneFacewearAndTheResetPutsDefaultsOn) {
    mSession.As(HOST, [&] { mClothing[HOST].ApplyOutfit(0, 5, false); });
    mSession.Pump();
    EXPECT_STREQ(mClothing[CLIENT].GetPartName(0, 2)->GetText(), "facewear_mask");
    EXPECT_FALSE(mClothing[CLIENT].IsPartDefault(0, 2));
    mSession.As(HOST, [&] { mClothing[HOST].ApplyOutfit(0, 0, false); });
    mSession.Pump();
    for (int32_t machine : {HOST, CLIENT}) {
        EXPECT_STREQ(mClothing[machine].GetPartName(0, 2)->GetText(), "") << machine;
        EXPECT_STREQ(Player(machine, 0)->GetStatusInfo().GetClothingPart(2)->mSuffix, "") << machine;
        EXPECT_TRUE(mClothing[machine].IsPartDefault(0, 2));
        EXPECT_TRUE(mClothing[machine].IsPartDefault(0, 4));   // hands_Banana_Hammock
        EXPECT_FALSE(mClothing[machine].IsPartDefault(0, 3));  // chest_default is not among them
    }
    mSession.As(HOST, [&] { mClothing[HOST].ApplyOutfit(0, 1, false); });
    mSession.Pump();
    mSession.As(HOST, [&] { mClothing[HOST].ResetToDefaults(0); });
    mSession.Pump();
    EXPECT_EQ(
        Worn(CLIENT, 0),
        "headwear_base,head_naked,,chest_default,hands_Banana_Hammock,leg_default,feet_Default_Riding_Boots_under");
}

// A peer's event is held to the rules before anything is loaded: the actor, the part and the name.
TEST_F(ClothingSession, AReceivedPutOnWithABadPartOrNameChangesNothing) {
    struct tCase {
        int32_t mPart;
        const char* mName;
    };
    for (const tCase& c : {tCase{7, "hat"}, tCase{-1, "hat"}, tCase{0, "../../etc/passwd"}, tCase{0, "a.big"}}) {
        cPlayerPutOnClothingBroadcastEvent event;
        event.Set(Player(HOST, 1), c.mPart, -1, c.mName, true);
        mSession.Send(HOST, event);
    }
    mSession.Pump();
    EXPECT_EQ(Worn(HOST, 1), ",,,,,,");
    EXPECT_EQ(Worn(CLIENT, 1), ",,,,,,");
    // A name filling all 32 bytes, unterminated, travels cut to the 31 characters a name may have.
    cPlayerPutOnClothingBroadcastEvent unterminated;
    unterminated.Set(Player(HOST, 1), 1, -1, "", true);
    std::memset(unterminated.mClothingName, 'a', sizeof(unterminated.mClothingName));
    mSession.Send(HOST, unterminated);
    mSession.Pump();
    for (int32_t machine : {HOST, CLIENT})
        EXPECT_EQ(mClothing[machine].GetPartName(1, 1)->GetText(), "head_" + std::string(31, 'a')) << machine;
    // The same part with a sound name goes on everywhere.
    cPlayerPutOnClothingBroadcastEvent good;
    good.Set(Player(HOST, 1), 0, -1, "Wild_Frontier-Hat", true);
    mSession.Send(HOST, good);
    mSession.Pump();
    EXPECT_STREQ(mClothing[CLIENT].GetPartName(1, 0)->GetText(), "headwear_Wild_Frontier-Hat");
}

TEST_F(ClothingSession, OutfitsMatchOverTheirComparedPartsOnly) {
    cGameActor* actor = Player(HOST, 0);
    cHumanStatusInfo& status = actor->GetStatusInfo();
    for (int32_t part = 0; part < 7; ++part) status.SetClothingPart(part, "x", 0, 0);
    // The all-"NONE" outfit (6) compares nothing and matches nobody.
    EXPECT_FALSE(mClothing[HOST].IsWearingOutfit(actor, 6));
    status.SetClothingPart(3, "pellor_under", 0, 0);
    EXPECT_TRUE(mClothing[HOST].IsWearingOutfit(actor, 10));
    status.SetClothingPart(3, "pellor_over", 0, 0);
    EXPECT_TRUE(mClothing[HOST].IsWearingOutfit(actor, 10));
    // The cowboy outfit worn but for the head: the head never fails.
    for (auto [part, suffix] : {std::pair{0, "hat"}, {3, "vest"}, {5, "jeans"}, {6, "cowboy_boots"}})
        status.SetClothingPart(part, suffix, 0, 0);
    status.SetClothingPart(1, "someone_elses_head", 0, 0);
    EXPECT_TRUE(mClothing[HOST].IsWearingOutfit(actor, 1));
    EXPECT_EQ(mClothing[HOST].CountWornOutfits(actor), 1);
    status.SetClothingPart(6, "sandals", 0, 0);
    EXPECT_FALSE(mClothing[HOST].IsWearingOutfit(actor, 1));
    EXPECT_EQ(mClothing[HOST].GetWornOutfit(actor, 0), -1);
    EXPECT_FALSE(mClothing[HOST].IsWearingOutfit(nullptr, 1));
    EXPECT_FALSE(mClothing[HOST].IsWearingOutfit(actor, 191));
}

// The save keeps each part's suffix as zero-padded text in its 36-byte field; what a save gives back
// is held to the name rule.
TEST_F(ClothingSession, TheSaveCarriesThePartsAsTextAndRefusesBadNames) {
    mSession.As(HOST, [&] { mClothing[HOST].ApplyOutfit(0, 1, false); });
    mSession.Pump();
    constexpr uint32_t SIZE = 7 * (12 + 36) + 4 + 8 * 4;
    uint8_t buffer[SIZE + 8] = {};
    uint32_t cursor = 0;
    cAIMemoryStream writer(buffer, sizeof(buffer), false);
    mSession.As(HOST, [&] { ASSERT_TRUE(mClothing[HOST].Serialise(&writer, &cursor, 0)); });
    EXPECT_EQ(cursor, SIZE);
    const uint8_t* chest = buffer + 3 * 48 + 12;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(chest)), "vest");
    for (int32_t i = 4; i < 36; ++i) EXPECT_EQ(chest[i], 0) << i;
    // Read back into the client's local player, with the headwear's field made a path.
    std::memcpy(buffer + 12, "../../x", 8);
    cursor = 0;
    cAIMemoryStream reader(buffer, sizeof(buffer), true);
    mSession.As(CLIENT, [&] { ASSERT_TRUE(mClothing[CLIENT].Serialise(&reader, &cursor, 0)); });
    const cHumanStatusInfo& status = Player(CLIENT, 1)->GetStatusInfo();
    EXPECT_STREQ(status.GetClothingPart(3)->mSuffix, "vest");
    EXPECT_STREQ(status.GetClothingPart(0)->mSuffix, "");
    EXPECT_EQ(status.GetClothingPart(0)->mSuffixHash, HashName("NONE"));
    // A stream that ends early fails.
    cursor = 0;
    cAIMemoryStream shortReader(buffer, SIZE - 1, true);
    mSession.As(CLIENT, [&] { EXPECT_FALSE(mClothing[CLIENT].Serialise(&shortReader, &cursor, 0)); });
}

// The status record's stream (the player data tracker's clothing sub-stream): the same shape written
// and read, a name breaking the rule cleared, and an empty player's shape as long as a dressed one's.
TEST_F(ClothingSession, TheStatusRecordsClothingStreamRoundTrips) {
    mSession.As(HOST, [&] { mClothing[HOST].ApplyOutfit(0, 1, false); });
    mSession.Pump();
    uint8_t area[1024] = {};
    cGuardedStream writer = cGuardedStream::Writing(area, sizeof(area));
    ASSERT_TRUE(Player(HOST, 0)->GetStatusInfo().SerialiseClothing(writer));
    const size_t written = writer.GetPosition();
    EXPECT_EQ(written, 7u * (12 + 64) + 8);
    // The headwear's name field (after its three words) made a path.
    std::memcpy(area + 12, "../x", 5);
    cGuardedStream reader = cGuardedStream::Reading(area, written);
    cHumanStatusInfo& target = Player(HOST, 3)->GetStatusInfo();
    ASSERT_TRUE(target.SerialiseClothing(reader));
    EXPECT_STREQ(target.GetClothingPart(3)->mSuffix, "vest");
    EXPECT_EQ(target.GetClothingPart(6)->mSuffixHash, HashName("cowboy_boots"));
    EXPECT_STREQ(target.GetClothingPart(0)->mSuffix, "");
    cGuardedStream shortReader = cGuardedStream::Reading(area, written - 1);
    EXPECT_FALSE(target.SerialiseClothing(shortReader));
}

// In a network game the host puts the default under outfit on both players; the second player's
// chest becomes the co-op one.
TEST_F(ClothingSession, TheLevelStartOfANetworkGameDressesBothPlayersOnTheHost) {
    for (int32_t machine : {HOST, CLIENT})
        Parse(mClothing[machine].GetOutfitTable(),
              "OUTFIT_DEFAULT_UNDER,0,base,naked,NONE,under_chest,Banana_Hammock,default,Default_Riding_Boots_under\n"
              "OUTFIT_COOP_DEFAULT_UNDER,0,NONE,NONE,NONE,coop_chest,NONE,NONE,NONE\n");
    cPlayerDataTracker tracker;
    mSession.As(HOST, [&] { mClothing[HOST].ApplyLevelStartClothing(false, &tracker); });
    mSession.Pump();
    for (int32_t machine : {HOST, CLIENT}) {
        SCOPED_TRACE(machine);
        EXPECT_EQ(Worn(machine, 0),
                  "headwear_base,head_naked,,chest_under_chest,hands_Banana_Hammock,leg_default,"
                  "feet_Default_Riding_Boots_under");
        EXPECT_EQ(Worn(machine, 1),
                  "headwear_base,head_naked,,chest_coop_chest,hands_Banana_Hammock,leg_default,"
                  "feet_Default_Riding_Boots_under");
        EXPECT_EQ(mClothing[machine].GetMode(), 2);
    }
    // The client's own level start dresses nobody.
    mSession.As(CLIENT, [&] { mClothing[CLIENT].ApplyLevelStartClothing(false, &tracker); });
    EXPECT_EQ(mSession.Pump(), 0);
}

// The chest's cloth sound plays for any player, the shoe sound for the local player only; each names
// the part's type from the database and the actor's audio context, as the parts load and unload.
TEST_F(ClothingSession, ChestAndShoeSoundsFollowThePartsWithATypeInTheDatabase) {
    const std::string chest = ",,,X,X,X,,,,,,,,,", feet = ",,,,,,,,,,,,,X,X";
    const std::string database = "part,regions...,type\r\n" + DatabaseLine("chest_default", chest, "cloth_light") +
                                 DatabaseLine("chest_vest", chest, "") +
                                 DatabaseLine("feet_Default_Riding_Boots_under", feet, "boots") +
                                 DatabaseLine("feet_cowboy_boots", feet, "spurs");
    for (int32_t machine : {HOST, CLIENT})
        ASSERT_TRUE(mClothing[machine].GetDatabase().Parse(database.data(), uint32_t(database.size())));
    cAudioManager& audio = cAudioManager::Instance();
    struct tHeard {
        std::string mName;
        uint32_t mType;
        uint32_t mContext;
    };
    auto heard = [&] {
        std::vector<tHeard> events;
        for (int32_t i = 0; i < audio.GetPostedEventCount(); ++i) {
            const cAudioEvent* event = audio.GetPostedEvent(i);
            if (event == nullptr) continue;
            const cAudioEvent::tVariable* type =
                event->FindVariable(std::strncmp(event->GetName(), "Shoe", 4) == 0 ? "ShoeType" : "ClothFoleyType");
            const cAudioEvent::tVariable* context = event->FindVariable("ContextInstance");
            events.push_back({event->GetName(), type != nullptr ? uint32_t(type->AsInt()) : 0u,
                              context != nullptr ? context->AsHash() : 0u});
        }
        audio.ClearPostedEvents();
        return events;
    };
    audio.ClearPostedEvents();
    // The host's player 0 is its local player; on the client it is the peer's.
    Player(CLIENT, 0)->mNotLocallyControlled = true;

    mSession.As(HOST, [&] { mClothing[HOST].ApplyOutfit(0, 0, false); });
    std::vector<tHeard> events = heard();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].mName, "FoleyLoad");
    EXPECT_EQ(events[0].mType, HashName("cloth_light"));
    EXPECT_EQ(events[0].mContext, HashName("Player"));
    EXPECT_EQ(events[1].mName, "ShoeLoad");
    EXPECT_EQ(events[1].mType, HashName("boots"));
    // On the client the same player is remote: its chest is heard, its shoes are not.
    mSession.Pump();
    events = heard();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].mName, "FoleyLoad");

    // The cowboy's vest has no type: the default chest is heard going, the vest not coming.
    mSession.As(HOST, [&] { mClothing[HOST].ApplyOutfit(0, 1, false); });
    events = heard();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].mName, "FoleyUnload");
    EXPECT_EQ(events[0].mType, HashName("cloth_light"));
    EXPECT_EQ(events[1].mName, "ShoeUnload");
    EXPECT_EQ(events[1].mType, HashName("boots"));
    EXPECT_EQ(events[2].mName, "ShoeLoad");
    EXPECT_EQ(events[2].mType, HashName("spurs"));
    EXPECT_EQ(mClothing[HOST].GetShoeType(0), 40);
    mSession.Pump();
    events = heard();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].mName, "FoleyUnload");
}

// ---- Packages ----

class ClothingPackage : public ::testing::Test {
protected:
    void SetUp() override {
        mFolder = std::filesystem::temp_directory_path() /
                  ("clothingpackage_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(mFolder);
    }
    void TearDown() override { std::filesystem::remove_all(mFolder); }
    void Write(const std::string& name, const std::string& text) {
        std::ofstream(mFolder / name, std::ios::binary) << text;
    }
    void WritePackage(const std::string& description) {
        Write("clothing-metadata.txt", "pack.txt\r\n");
        Write("pack.txt", description);
        Write("packoutfits.csv", DefaultLine("Pack_Suit_UNDER") + "\n");
        Write("packdatabase.csv", "header\nchest_pack,,,X,X,X,,,,,,,,,,,foley\n");
    }
    std::filesystem::path mFolder;
    cClothingManager mClothing{nullptr};
};

TEST_F(ClothingPackage, APackageAddsItsTwoOutfitsItsLinesAndItsDatabase) {
    WritePackage("Pack_Suit\npackoutfits.csv\npackdatabase.csv\n");
    ASSERT_TRUE(mClothing.ReadClothingPackage(mFolder.c_str(), true));
    const cClothingTable& table = mClothing.GetOutfitTable();
    EXPECT_STREQ(table.GetName(159), "Pack_Suit");
    EXPECT_STREQ(table.GetName(160), "Pack_Suit_UNDER");
    EXPECT_EQ(table.GetEntry(160)->mDefined, 1);
    EXPECT_EQ(table.GetEntry(160)->mSource, 1);
    EXPECT_EQ(mClothing.GetFoleyType("pack", 3), HashName("foley"));
    EXPECT_STREQ(mClothing.GetPackageString(0, 0), "Pack_Suit");
    EXPECT_STREQ(mClothing.GetPackageString(0, 1), mFolder.c_str());
    mClothing.ResetPackages();
    EXPECT_STREQ(table.GetName(159), "DLC not loaded");
    EXPECT_EQ(mClothing.GetPackageCount(), 0);
    EXPECT_EQ(mClothing.GetFoleyType("pack", 3), 0u);
}

// Names a package gives stay inside its folder; a package is refused whole when its two outfits do
// not both find a slot.
TEST_F(ClothingPackage, APackageNamingFilesOutsideItsFolderOrWithoutSlotsIsRefused) {
    for (const char* description :
         {"Pack_Suit\n../packoutfits.csv\npackdatabase.csv\n", "Pack_Suit\npackoutfits.csv\n/etc/passwd\n",
          "Pack/Suit\npackoutfits.csv\npackdatabase.csv\n", "Pack_Suit\npackoutfits.csv\n"}) {
        WritePackage(description);
        EXPECT_FALSE(mClothing.ReadClothingPackage(mFolder.c_str(), true)) << description;
    }
    Write("clothing-metadata.txt", "../pack.txt\n");
    EXPECT_FALSE(mClothing.ReadClothingPackage(mFolder.c_str(), true));
    EXPECT_EQ(mClothing.GetOutfitTable().GetDlcOutfitCount(), 0);
    for (int32_t i = 0; i < cClothingTable::NUM_DLC_OUTFITS - 1; ++i) mClothing.GetOutfitTable().RegisterDlcOutfit("X");
    WritePackage("Pack_Suit\npackoutfits.csv\npackdatabase.csv\n");
    EXPECT_FALSE(mClothing.ReadClothingPackage(mFolder.c_str(), true));
    EXPECT_EQ(mClothing.GetOutfitTable().GetDlcOutfitCount(), cClothingTable::NUM_DLC_OUTFITS - 1);
}

}  // namespace

namespace {

// The slot tree's heaps: the root spans the seven parts' memory and the block overheads of the twelve
// slots below it, within the player's block; one or two player slots are built as the mode asks, and
// every heap goes again with the manager.
TEST(ClothingModelSlotHeaps, TheTreeOfHeapsFitsThePlayerBlockAndFollowsTheMode) {
    EXPECT_EQ(cClothingManager::GetSlotHeapSize(CLOTHING_GROUP_ALL), 1678u * 1024 + 12 * 36);
    EXPECT_EQ(cClothingManager::GetSlotHeapSize(CLOTHING_GROUP_ALL), 1718704u);
    EXPECT_LE(cClothingManager::GetSlotHeapSize(CLOTHING_GROUP_ALL) + 36, cClothingManager::PLAYER_BLOCK_SIZE);
    EXPECT_EQ(cClothingManager::GetSlotHeapSize(CLOTHING_GROUP_CL), (296u + 229) * 1024 + 2 * 36);
    EXPECT_EQ(cClothingManager::GetSlotHeapSize(CLOTHING_PART_HEAD), 174u * 1024);
    int32_t heaps[2][NUM_CLOTHING_MODEL_SLOTS] = {};
    {
        cClothingManager clothing(nullptr);
        ASSERT_TRUE(clothing.BuildModelSlots());
        EXPECT_EQ(clothing.GetBuiltPlayerSlots(), 1);
        EXPECT_STREQ(cMemSystem::GetHeapName(clothing.GetControlHeap(0)), "Clothing heap control 0");
        EXPECT_STREQ(cMemSystem::GetHeapName(clothing.GetControlHeap(1)), "Clothing heap control 1");
        const tClothingModelSlot* root = clothing.GetModelSlot(0, CLOTHING_GROUP_ALL);
        EXPECT_EQ(cMemSystem::GetHeapParent(root->mHeap), clothing.GetControlHeap(0));
        for (int32_t slot = 0; slot < NUM_CLOTHING_MODEL_SLOTS; ++slot) {
            const tClothingModelSlot* record = clothing.GetModelSlot(0, slot);
            EXPECT_STREQ(cMemSystem::GetHeapName(record->mHeap), "Clothing heap") << slot;
            EXPECT_EQ(record->mHeapSize, cClothingManager::GetSlotHeapSize(slot)) << slot;
            const int32_t parent = GetClothingModelSlotInfo(slot).mParent;
            if (parent != CLOTHING_PART_NONE) {
                EXPECT_EQ(cMemSystem::GetHeapParent(record->mHeap), clothing.GetModelSlot(0, parent)->mHeap) << slot;
            }
            EXPECT_EQ(clothing.GetModelSlot(1, slot)->mHeap, -1) << slot;
        }
        // The legs have no sibling; the chest's is the legs.
        EXPECT_EQ(clothing.GetModelSlot(0, CLOTHING_PART_CHEST)->mNext, clothing.GetModelSlot(0, CLOTHING_PART_LEGS));
        EXPECT_EQ(clothing.GetModelSlot(0, CLOTHING_PART_LEGS)->mNext, nullptr);
        clothing.SetMode(cClothingManager::MODE_COOP);
        EXPECT_EQ(clothing.GetBuiltPlayerSlots(), 2);
        for (int32_t player = 0; player < 2; ++player)
            for (int32_t slot = 0; slot < NUM_CLOTHING_MODEL_SLOTS; ++slot) {
                heaps[player][slot] = clothing.GetModelSlot(player, slot)->mHeap;
                EXPECT_GT(heaps[player][slot], 0) << player << " " << slot;
            }
        EXPECT_EQ(cMemSystem::GetHeapParent(heaps[1][CLOTHING_GROUP_ALL]), clothing.GetControlHeap(1));
        clothing.SetMode(0);
        EXPECT_EQ(clothing.GetBuiltPlayerSlots(), 1);
        EXPECT_EQ(clothing.GetModelSlot(1, CLOTHING_GROUP_ALL)->mHeap, -1);
    }
    // Gone with the manager: a fresh manager's heaps take the same table entries again.
    cClothingManager again(nullptr);
    ASSERT_TRUE(again.BuildModelSlots());
    EXPECT_GT(again.GetModelSlot(0, CLOTHING_GROUP_ALL)->mHeap, 0);
}

}  // namespace
