// The combo station's rules: the juice recipe reader (rows it keeps, rows that end the read, files
// that end mid-row), the unordered first-match lookup, the highest free slot, the pan's glow and
// where a workbench sets a vehicle down.
#include "source/common/ai/environmentmanager/combostation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "library/physicslib/common/physicsobject.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/aistreams.h"
#include "source/common/ai/avmanager/avevent.h"
#include "source/common/ai/avmanager/avmanager.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/environmentmanager/environmenthandlers.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/gameobjectfactory.h"
#include "source/common/ai/environmentmanager/tests/testitems.h"
#include "source/common/ai/gameservices/combostationservices.h"
#include "source/common/ai/gameservices/handlerservices.h"
#include "source/common/ai/handlerservices.h"
#include "source/common/assets/assetfactoryobjects/item/gameobjectitems.h"
#include "source/common/assets/assetfactoryobjects/item/simpleitems.h"
#include "source/common/assets/assetfactoryobjects/item/weapon/weaponitems.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/assets/itemmanager.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/tests/gametestworld.h"
#include "source/common/storage/gamedata.h"
#include "source/common/storage/playerdatatracker.h"

namespace {

// One complete row: the result, then each ingredient followed by the four numbers of its rotation,
// and the closing comma that the reader insists on. It ends in a line break, so copies can be
// joined into longer texts.
constexpr const char* ROW = "Juice, Apple, 0.5, 0, 0, 1, Pear, 0, 0.25, 0, 1,\n";

struct tReadResult {
    int32_t mCount = -1;
    std::vector<tComboRecipe> mRecipes;
};

// The table is sized to the capacity before the call, because the reader writes straight into it.
// The count is set to 0 first, since the reader leaves it untouched when there is no text.
tReadResult Read(const std::string& text, int32_t capacity = 8) {
    tReadResult result;
    result.mRecipes.resize(static_cast<size_t>(capacity));
    result.mCount = 0;
    ReadJuiceRecipes(text.c_str(), &result.mCount, capacity, result.mRecipes.data());
    return result;
}

TEST(JuiceRecipes, ReadsAWellFormedRow) {
    const tReadResult read = Read(ROW);
    ASSERT_EQ(read.mCount, 1);
    const tComboRecipe& recipe = read.mRecipes[0];
    EXPECT_EQ(recipe.mResult, HashName("Juice"));
    EXPECT_EQ(recipe.mIngredientA, HashName("Apple"));
    EXPECT_EQ(recipe.mIngredientB, HashName("Pear"));
    // The numbers arrive in the order x, y, z, w: "0.5, 0, 0, 1" becomes QUAT(0.5, 0, 0, 1).
    EXPECT_EQ(recipe.mRotationA, QUAT(0.5f, 0.0f, 0.0f, 1.0f));
    EXPECT_EQ(recipe.mRotationB, QUAT(0.0f, 0.25f, 0.0f, 1.0f));
}

TEST(JuiceRecipes, CountsRowsByLayout) {
    struct tCase {
        const char* mName;
        std::string mText;
        int32_t mCount;
    };
    // A row that breaks the layout ends the read and is not skipped: good, bad, good counts 1, not
    // 2. A name needs a blank after its comma, while numbers may follow each other without one.
    // Comment lines neither count nor stop the read, and a row cut off by the end of the text is
    // dropped without harming the rows before it.
    const tCase cases[] = {
        {"empty file", "", 0},
        {"comment lines only", "# one\n#two\r\n  # three", 0},
        {"no closing comma", "Juice, Apple, 0, 0, 0, 1, Pear, 0, 0, 0, 1\n", 0},
        {"numbers without blanks", "Juice, Apple, 0.5,0,0,1, Pear, 0,0.25,0,1,\n", 1},
        {"quoted names", "\"Juice\", \"Apple\", 0, 0, 0, 1, \"Pear\", 0, 0, 0, 1, tail\n", 1},
        {"no blank after a name's comma", "Juice,Apple, 0, 0, 0, 1, Pear, 0, 0, 0, 1,\n", 0},
        {"blank before a comma", "Juice , Apple, 0, 0, 0, 1, Pear, 0, 0, 0, 1,\n", 0},
        {"comment before and between rows", std::string("// note\n") + ROW + "# skip\n" + ROW, 2},
        {"bad row keeps the rows before it", std::string(ROW) + "Bad , x\n" + ROW, 1},
        {"file ends inside a row", std::string(ROW) + "Juice, Apple, 0, 0", 1},
        {"file ends behind a name", std::string(ROW) + "Juice,", 1},
        {"file ends in a quoted name", std::string(ROW) + "\"Jui", 1},
        {"last row without line end", std::string(ROW) + "J, A, 0, 0, 0, 1, B, 0, 0, 0, 1,", 2},
    };
    for (const tCase& c : cases) {
        EXPECT_EQ(Read(c.mText).mCount, c.mCount) << c.mName;
    }
}

TEST(JuiceRecipes, StopsAtCapacityAndLeavesANullTextAlone) {
    std::string text;
    // Five good rows for a table of three: the reader has to stop at the capacity, as a fourth row
    // would be written past the end of the vector.
    for (int i = 0; i < 5; ++i) text += ROW;
    EXPECT_EQ(Read(text, 3).mCount, 3);

    // Starts at an odd value so that an untouched count can be told from one that was set to 0.
    int32_t count = 7;
    tComboRecipe table[1];
    ReadJuiceRecipes(nullptr, &count, 1, table);
    EXPECT_EQ(count, 7);
}

TEST(JuiceRecipes, NumbersReadTheirDecimalPrefixOnly) {
    // Each number keeps the part that reads as a plain decimal: "1.5x" gives 1.5, ".5" gives 0.5
    // and "3e-1" gives 0.3. "nan", "inf" and "0x8" give 0, as does 1e99, which does not fit a
    // float. None of them ends the row.
    const tReadResult read = Read("J, A, 1.5x, nan, inf, 1e99, B, 0x8, -2, .5, 3e-1,\n");
    ASSERT_EQ(read.mCount, 1);
    EXPECT_EQ(read.mRecipes[0].mRotationA, QUAT(1.5f, 0.0f, 0.0f, 0.0f));
    EXPECT_EQ(read.mRecipes[0].mRotationB, QUAT(0.0f, -2.0f, 0.5f, 0.3f));
}

TEST(ComboRecipes, LookupIsUnorderedAndTheFirstMatchWins) {
    tComboRecipe table[3];
    table[0] = {HashName("First"), HashName("Apple"), HashName("Pear"), {}, {}};
    // The same pair as the record above in reverse order. As the lookup ignores the order, this
    // record can never be reached, and the pair gives "First" whichever way round it is asked for.
    table[1] = {HashName("Second"), HashName("Pear"), HashName("Apple"), {}, {}};
    table[2] = {HashName("Mayo"), gCondimentHash, HashName("Egg"), {}, {}};
    EXPECT_EQ(FindRecipeResult(table, 3, HashName("Pear"), HashName("Apple")), HashName("First"));
    EXPECT_EQ(FindRecipeResult(table, 3, HashName("Egg"), gCondimentHash), HashName("Mayo"));
    EXPECT_EQ(FindRecipeResult(table, 3, HashName("Kiwi"), HashName("Apple")), gRandomizerJuiceHash);
    // The count bounds the search: with 1, the egg recipe in the third record is not seen and the
    // pair falls back to the randomizer juice, just like an unknown pair.
    EXPECT_EQ(FindRecipeResult(table, 1, HashName("Egg"), gCondimentHash), gRandomizerJuiceHash);
}

// Makes one card. A null result or alternative becomes hash 0, which stands for "none" in the
// table builder. The fixed x values 0.1 and 0.2 show later which side of which card a borrowed
// rotation came from.
tComboCardRecipe Card(const char* result, const char* a, const char* b, const char* alt = nullptr,
                      const char* alt2 = nullptr) {
    tComboCardRecipe card;
    card.mResult = result != nullptr ? HashName(result) : 0;
    card.mWeapon1 = HashName(a);
    card.mWeapon2 = HashName(b);
    card.mAltItem = alt != nullptr ? HashName(alt) : 0;
    card.mAltItem2 = alt2 != nullptr ? HashName(alt2) : 0;
    card.mRotation1 = QUAT(0.1f, 0.0f, 0.0f, 1.0f);
    card.mRotation2 = QUAT(0.2f, 0.0f, 0.0f, 1.0f);
    return card;
}

TEST(ComboRecipes, AlternativesAddRecordsAndBorrowRotations) {
    tComboCardRecipe cards[] = {
        Card("Spear", "Pole", "Knife"),
        Card(nullptr, "Skip", "Me", "Skip"),  // no result: no records
        Card("Club", "Bat", "Nails", "Pole", "Knife"),
        Card("Mop", "Rag", "Broom", "M16", "Unknown"),
    };
    // Gives the third card a rotation of its own, so that 0.1 in one of its records can only have
    // been borrowed from the first card.
    cards[2].mRotation1 = QUAT(0.3f, 0.0f, 0.0f, 1.0f);
    auto table = std::make_unique<tComboRecipeTable<COMBO_RECIPE_COUNT>>();
    BuildComboRecipes(cards, 4, table.get());
    // The spear gives one record and the card without a result gives none. The club and the mop
    // give three each: the card's own pair and one for each alternative, which takes the place of
    // ingredient A. That makes 1 + 0 + 3 + 3 = 7.
    ASSERT_EQ(table->mCount, 7);
    const tComboRecipe* r = table->mRecipes;
    EXPECT_EQ(r[2].mResult, HashName("Club"));
    EXPECT_EQ(r[2].mIngredientA, HashName("Pole"));
    EXPECT_EQ(r[2].mIngredientB, HashName("Nails"));
    EXPECT_EQ(r[2].mRotationA, QUAT(0.1f, 0.0f, 0.0f, 1.0f));  // record 0 uses "Pole" as A
    EXPECT_EQ(r[3].mRotationA, QUAT(0.2f, 0.0f, 0.0f, 1.0f));  // record 0 uses "Knife" as B
    // No record uses "M16" as a main ingredient, so there is no rotation to borrow; this one comes
    // from the builder's knowledge of the name. "Unknown" in the next record has neither source
    // and gets the default rotation.
    EXPECT_EQ(r[5].mRotationA, QUAT(0.5f, -0.5f, -0.5f, 0.5f));  // known by name
    EXPECT_EQ(r[6].mRotationA, QUAT());
    // Ingredient B is not replaced by an alternative, so it keeps the rotation its own card gives
    // it.
    EXPECT_EQ(r[6].mRotationB, QUAT(0.2f, 0.0f, 0.0f, 1.0f));

    // The search looks at both sides of the records: "Bat" is found as an ingredient A with 0.3,
    // "Knife" as an ingredient B with 0.2. A name in no record gives the default rotation.
    EXPECT_EQ(GetIngredientRotation(*table, HashName("Bat")), QUAT(0.3f, 0.0f, 0.0f, 1.0f));
    EXPECT_EQ(GetIngredientRotation(*table, HashName("Knife")), QUAT(0.2f, 0.0f, 0.0f, 1.0f));
    EXPECT_EQ(GetIngredientRotation(*table, HashName("Nothing")), QUAT());
}

TEST(ComboRecipes, BuildStopsAtTheFirstRecordThatDoesNotFit) {
    // Two records a card: card 27's first record is the 55th and its alternative does not fit.
    std::vector<tComboCardRecipe> cards(50, Card("Result", "A", "B", "Alt"));
    cards[27] = Card("Edge", "A", "B", "Alt");
    cards[28] = Card("Never", "A", "B");
    auto table = std::make_unique<tComboRecipeTable<COMBO_RECIPE_COUNT>>();
    BuildComboRecipes(cards.data(), 50, table.get());
    EXPECT_EQ(table->mCount, COMBO_RECIPE_COUNT);
    // Cards 0 to 26 fill records 0 to 53 with two each, which leaves record 54 for card 27. Its
    // alternative would be the 56th record, so the build ends there and "Never" is not reached.
    EXPECT_EQ(table->mRecipes[54].mResult, HashName("Edge"));
    EXPECT_EQ(table->mRecipes[54].mIngredientA, HashName("A"));  // its alternative did not fit
}

TEST(ComboStation, FreeSlotIsTheHighestEmptyOne) {
    struct tCase {
        uint32_t mOccupied;
        int32_t mSlotCount;
        int32_t mSlot;
    };
    // Each case holds the occupied slots as bits, the slot count and the expected slot. With bit 1
    // set in two slots, slot 0 is left; with both set the answer is -1, as it is for a station
    // without slots. A count of 9 still gives 4, so no slot past the fifth is handed out.
    const tCase cases[] = {
        {0x0, 2, 1}, {0x2, 2, 0}, {0x3, 2, -1}, {0x1, 2, 1}, {0x0, 1, 0}, {0x1, 1, -1}, {0x0, 0, -1}, {0x0, 9, 4},
    };
    for (const tCase& c : cases)
        EXPECT_EQ(FindFreeSlot(c.mOccupied, c.mSlotCount), c.mSlot) << c.mOccupied << " of " << c.mSlotCount;
}

TEST(ComboStation, PanGlowGrowsOverFourSeconds) {
    // The argument is the time left, not the time passed: 4 s left means cold, 2 s left means 1 -
    // 2/4 = 0.5, and 0 means full glow.
    const float cases[][2] = {{4.0f, 0.0f}, {2.0f, 0.5f}, {0.0f, 1.0f}};
    for (const auto& c : cases) EXPECT_FLOAT_EQ(PanHeatGlow(c[0]), c[1]) << c[0];
}

TEST(ComboStation, ResultIsSetDownInFrontOfTheStandPosition) {
    const COORD3 stand(1.0f, 2.0f, 3.0f);
    // The direction runs from the second point to the stand position with the height left out: (1,
    // 1) to (1, 3) in x and z is straight along +z. The result lands 1.9812241 further on and 0.6
    // higher, with a heading of 0.
    tComboDropPlace place = ComputeComboDropPlace(stand, COORD3(1.0f, 5.0f, 1.0f), COORD3(1.0f, 0.0f, 0.0f));
    EXPECT_FLOAT_EQ(place.mPosition.x, 1.0f);
    EXPECT_FLOAT_EQ(place.mPosition.y, 2.6f);
    EXPECT_FLOAT_EQ(place.mPosition.z, 3.0f + 1.9812241f);
    EXPECT_FLOAT_EQ(place.mHeading, 0.0f);

    // Without the locators the two points coincide: the station's forward axis gives the direction.
    place = ComputeComboDropPlace(stand, stand, COORD3(-1.0f, 0.5f, 0.0f));
    EXPECT_FLOAT_EQ(place.mPosition.x, 1.0f - 1.9812241f);
    EXPECT_FLOAT_EQ(place.mPosition.z, 3.0f);
    EXPECT_FLOAT_EQ(place.mHeading, std::atan2(-1.0f, 0.0f));
    // Both points and the axis give no direction at all here. The heading still has to be a finite
    // number, as a division by a zero length would put NaN into the placed prop.
    EXPECT_TRUE(std::isfinite(ComputeComboDropPlace(stand, stand, COORD3()).mHeading));
}

// Gives its tests a world, a manager and makers for stations and props. Item definitions are kept
// as members, so they last until TearDown has ended the manager whose props were made from them.
class ComboStationTest : public ::testing::Test {
protected:
    void SetUp() override {
        cGameObjectFactory::CreateInstance();
        mManager = std::make_unique<cEnvironmentManager>(&mWorld.Scene());
        mPanItem = testsupport::MakeItem<cPhysicsItem>("Pan");
        mOtherItem = testsupport::MakeItem<cPhysicsItem>("Spoon");
    }
    void TearDown() override {
        mManager.reset();
        cGameObjectFactory::DestroyInstance();
    }
    // Makes a station of the given type on a real prop. The type is written into the item before
    // the prop is created, because the station takes its kind from there. Null means that no prop
    // or no station came of it, which callers check before use.
    cComboStation* MakeStation(int32_t type) {
        mStationItems.push_back(testsupport::MakeItem<cComboStationItem>("Station"));
        mStationItems.back()->mPropType = type;
        tDynamicPropParams params;
        params.mItem = mStationItems.back().get();
        cDynamicProp* prop = mManager->CreateDynamicProp(params);
        if (prop != nullptr) prop->mTransform->mInstanceId = mNextId++;
        return prop != nullptr && prop->GetExtension() != nullptr ? prop->GetExtension()->AsComboStation() : nullptr;
    }
    cDynamicProp* MakeProp(const cPhysicsItem* item) {
        tDynamicPropParams params;
        params.mItem = item;
        cDynamicProp* prop = mManager->CreateDynamicProp(params);
        if (prop != nullptr) prop->mTransform->mInstanceId = mNextId++;
        return prop;
    }
    // Each prop gets an instance id of its own, counting up from 100. The stream tests depend on
    // this, as a station's stream names its props by id.
    int32_t mNextId = 100;

    gametest::cGameWorld mWorld;
    std::unique_ptr<cEnvironmentManager> mManager;
    std::unique_ptr<cPhysicsItem> mPanItem, mOtherItem;
    std::vector<std::unique_ptr<cComboStationItem>> mStationItems;
};

TEST_F(ComboStationTest, ItemsFillTheHighestFreeSlotFirstAndSlotsOutsideTheStationAreRefused) {
    cComboStation* bench = MakeStation(cComboStation::TYPE_WORKBENCH);
    ASSERT_NE(bench, nullptr);
    EXPECT_EQ(bench->GetSlotCount(), 2);
    cDynamicProp* first = MakeProp(mOtherItem.get());
    cDynamicProp* second = MakeProp(mOtherItem.get());
    // With both slots free the search gives slot 1, then 0 and, once the bench is full, -1.
    EXPECT_EQ(bench->FindFreeSlot(), 1);
    bench->OnItemPlaced(bench->FindFreeSlot(), first);
    EXPECT_EQ(bench->GetSlotProp(1), first);
    EXPECT_EQ(bench->FindFreeSlot(), 0);
    // A workbench has the slots 0 and 1. Slot 2 is ignored without an error, so the count stays at
    // 1 and the prop can still be laid into slot 0.
    bench->OnItemPlaced(2, second);  // beyond the two slots in use
    EXPECT_EQ(bench->CountItems(), 1);
    bench->OnItemPlaced(0, second);
    EXPECT_EQ(bench->FindFreeSlot(), -1);
    bench->ReleaseAllSlots();
    EXPECT_EQ(bench->CountItems(), 0);
    EXPECT_EQ(MakeStation(cComboStation::TYPE_STOVE)->GetSlotCount(), 1);
    // A definition of no known kind leaves the station inert.
    for (int32_t type : {0, 4}) {
        cComboStation* inert = MakeStation(type);
        ASSERT_NE(inert, nullptr);
        EXPECT_EQ(inert->GetStationType(), 0) << type;
        uint8_t bytes[4] = {};
        cAIMemoryStream writer(bytes, sizeof(bytes), false);
        uint32_t cursor = 0;
        EXPECT_TRUE(inert->SerializeChildren(writer, cursor, 0));
        EXPECT_EQ(cursor, 0u) << "nothing streams";
    }
}

TEST(ComboStationItem, AStationOfNoKnownTypeIsReportedAtLoadAndStillLoads) {
    for (int32_t type : {-1, 4}) {
        cComboStationItem item;
        item.SetName("OddStation", 10);
        item.mPropType = type;
        // Captures the load message. Each capture has to be ended by GetCapturedStdout before the
        // next one starts, which is why the text is fetched inside the loop.
        testing::internal::CaptureStdout();
        EXPECT_TRUE(item.Finalise()) << type;
        // The check looks for the item's name, so the message tells which definition is odd. The
        // load itself still succeeds, and a stove, which has a known type, prints no such line.
        EXPECT_NE(testing::internal::GetCapturedStdout().find("OddStation has Type"), std::string::npos) << type;
    }
    cComboStationItem stove;
    stove.mPropType = cComboStation::TYPE_STOVE;
    testing::internal::CaptureStdout();
    EXPECT_TRUE(stove.Finalise());
    EXPECT_EQ(testing::internal::GetCapturedStdout().find("has Type"), std::string::npos);
}

TEST_F(ComboStationTest, AStoveHeatsAPanForFourSecondsAndFinishesOnce) {
    cComboStation* stove = MakeStation(cComboStation::TYPE_STOVE);
    ASSERT_NE(stove, nullptr);
    cDynamicProp* pan = MakeProp(mPanItem.get());
    stove->OnItemPlaced(0, pan);
    EXPECT_FLOAT_EQ(stove->GetHeatTime(), cComboStation::PAN_HEAT_SECONDS);
    EXPECT_FALSE(stove->UpdateStove(0.0f)) << "a frame time of 0";
    EXPECT_FALSE(stove->UpdateStove(3.5f));
    // After 3.5 of the 4 seconds 0.5 s are left: 1 - 0.5/4 = 0.875.
    EXPECT_FLOAT_EQ(PanHeatGlow(stove->GetHeatTime()), 0.875f);
    // The pan is done in the frame in which the time runs out, here with half a second to spare.
    // True is given for this one frame, so the finish cannot be triggered twice.
    EXPECT_TRUE(stove->UpdateStove(1.0f));
    EXPECT_FALSE(stove->UpdateStove(1.0f)) << "tried once";

    // While a remote player uses the stove the host does not finish it.
    cComboStation* remote = MakeStation(cComboStation::TYPE_STOVE);
    remote->OnItemPlaced(0, MakeProp(mPanItem.get()));
    // Both this stove and the next get 5 s, longer than the heating takes, so the time cannot be
    // what holds them back.
    remote->SetAccessState(cComboStation::ACCESS_REMOTE);
    EXPECT_FALSE(remote->UpdateStove(5.0f));

    // Anything but a pan does not heat.
    cComboStation* other = MakeStation(cComboStation::TYPE_STOVE);
    other->OnItemPlaced(0, MakeProp(mOtherItem.get()));
    EXPECT_FALSE(other->UpdateStove(5.0f));
}

TEST_F(ComboStationTest, TheHandlerSeamActsOnTheStation) {
    cComboStation* bench = MakeStation(cComboStation::TYPE_WORKBENCH);
    ASSERT_NE(bench, nullptr);
    cDynamicProp* station = bench->GetOwner();
    cDynamicProp* item = MakeProp(mOtherItem.get());
    cHandlerServices services;
    EXPECT_EQ(services.GetExtension(station), ePropExtension::COMBO_STATION);
    EXPECT_EQ(services.GetExtension(item), ePropExtension::NONE);
    EXPECT_EQ(services.GetStationKind(station), cComboStation::TYPE_WORKBENCH);
    EXPECT_EQ(services.GetStationSlotCount(station), 2);
    services.SetStationState(station, cComboStation::ACCESS_REMOTE);
    EXPECT_EQ(bench->GetAccessState(), cComboStation::ACCESS_REMOTE);
    services.SetStationBusy(station, true);
    EXPECT_TRUE(services.IsStationBusy(station));
    // A null actor is accepted, as laying down needs just the station, the prop and the slot. The
    // station bit is set on the prop itself, so other code can see that the prop lies on a station
    // without knowing which one.
    services.PlaceInStation(station, nullptr, item, 1);
    EXPECT_NE(item->mStateBits & COMBO_STATE_ON_STATION, 0);
    EXPECT_EQ(bench->GetSlotProp(1), item);
    services.TakeFromStation(station, item, 1);
    // Taking the prop has to clear both sides: the bit on the prop and the station's slot.
    EXPECT_EQ(item->mStateBits & COMBO_STATE_ON_STATION, 0);
    EXPECT_EQ(bench->CountItems(), 0);
    // Anything that is not a station answers the neutral values.
    EXPECT_EQ(services.GetStationSlotCount(item), 0);
    EXPECT_EQ(services.GetStationSlotCount(nullptr), 0);
}

// The station's players, hands and sounds, and every event it sends, as its sender built it.
class cFakeComboServices : public cComboStationServices {
public:
    // The map adds a null entry for an actor it does not know, so an actor nobody gave anything to
    // has empty hands. GetRememberedStation below works the same way.
    cDynamicProp* GetHeldObject(cGameActor& actor) override { return mHeld[&actor]; }
    cGameActor* GetLocalPlayer() override { return mLocal; }
    int32_t GetLocalPlayerIndex() override { return mLocalIndex; }
    cGameActor* GetPlayer(int32_t index) override { return index == 0 ? mLocal : nullptr; }
    // Adds to both lists, while speech, front-end sounds and the other notes go into mSounds
    // alone. The lists therefore do not line up by index once such notes are mixed in.
    void PlaySound(const cDynamicProp&, const char* name, const char* bank, bool) override {
        mSounds.push_back(name);
        mBanks.push_back(bank);
    }
    void PlayFrontEndSound(const char* name) override { mSounds.push_back(std::string("FE:") + name); }
    void PlaySpeech(cGameActor&, const char* line) override { mSounds.push_back(std::string("speech:") + line); }
    void RequestTutorial(int32_t message) override { mSounds.push_back("tutorial:" + std::to_string(message)); }
    // Handles count up from 1, so a later StopEffect can be matched to the effect it ends: handle
    // 1 is the first one spawned.
    int32_t SpawnEffect(int32_t effect, cGameActor*, const COORD3&) override {
        mEffects.push_back(effect);
        return ++mNextEffect;
    }
    void StopEffect(int32_t handle) override { mStopped.push_back(handle); }
    cDynamicProp* GetRememberedStation(cGameActor& actor) override { return mRemembered[&actor]; }
    void SetRememberedStation(cGameActor& actor, cDynamicProp* station) override { mRemembered[&actor] = station; }
    // True for the one state held in mAnimState. A test moves a build along by changing that field
    // between two updates.
    bool IsInAnimState(const cGameActor&, int32_t state) override { return state == mAnimState; }
    void ClearAnimRequest(cGameActor&) override { mSounds.push_back("clear request"); }
    void SetAnimRequest(cGameActor&, int32_t state, cDynamicProp* target, const COORD3&, float,
                        int32_t flags) override {
        // Replaces the earlier request, so a test sees the latest one: the state first, then the
        // flags.
        mRequest = {state, flags};
        mRequestTarget = target;
    }
    void PlaceActor(cGameActor&, const COORD3& position, float) override {
        ++mPlaced;
        mPlacedAt = position;
    }
    // The ray is recorded before the result is decided, so a miss can be checked too. A negative
    // mRayFraction plays the miss and leaves the output unwritten.
    bool CastRay(const COORD3& from, const COORD3& to, float* fraction) override {
        mRays.push_back({from, to});
        if (mRayFraction < 0.0f) return false;
        *fraction = mRayFraction;
        return true;
    }
    bool IsLocal(const cGameActor&) override { return mLocalActor; }
    void NotifyBuildStarted(cGameActor&, cDynamicProp&) override { mSounds.push_back("build started"); }
    // The length is fixed at 2 s, so a test brings the mix to its end by moving mAnimTime alone.
    bool GetAnimationTimes(const cDynamicProp&, float* time, float* length) override {
        *time = mAnimTime;
        *length = 2.0f;
        return true;
    }
    // 5 stands for the plain pan and 2 for the rest, null included. The heated pan has another
    // name and so another hash, which is how the stove test tells the two apart.
    int32_t GetItemIconKind(const cBaseItem* item) override {
        return item != nullptr && item->GetNameHash() == HashName("Pan") ? 5 : 2;
    }

    std::map<cGameActor*, cDynamicProp*> mHeld;
    std::map<cGameActor*, cDynamicProp*> mRemembered;
    int32_t mAnimState = 0;
    float mAnimTime = 0.0f;
    std::vector<int32_t> mRequest;
    cDynamicProp* mRequestTarget = nullptr;
    int32_t mPlaced = 0;
    COORD3 mPlacedAt;
    float mRayFraction = -1.0f;  // a miss
    std::vector<std::pair<COORD3, COORD3>> mRays;
    bool mLocalActor = true;
    cGameActor* mLocal = nullptr;
    int32_t mLocalIndex = 0;
    std::vector<std::string> mSounds, mBanks;
    std::vector<int32_t> mEffects, mStopped;
    int32_t mNextEffect = 0;
};

// A flat copy of the fields the tests look at. One struct serves three event types, so -1, 0 or
// null marks a field that the event at hand does not carry. The pointers own nothing.
struct tSentEvent {
    int32_t mType = -1;
    int32_t mAction = -1;
    cDynamicProp* mItem = nullptr;
    cDynamicProp* mStation = nullptr;
    cGameActor* mActor = nullptr;
    int32_t mSlot = -1;
    uint32_t mResult = 0;
    int32_t mSubType = 0;
    int32_t mPropState = 0;
};
// Global because the observer is a plain function that gets no fixture. SetUp of ComboStationUse
// empties it before each test.
std::vector<tSentEvent> gSent;

// Plays the network: it keeps a copy of each event of interest and runs the station's part of the
// handler. Events of other types return before they are recorded, so the counts in the tests cover
// just these three types.
void ObserveSent(cScene*, const cBroadcastEvent& event) {
    tSentEvent sent;
    sent.mType = event.mBroadcastType;
    // The type decides which class the event is cast to, so each cast has to stay below the test
    // of its own type.
    if (sent.mType == cPlayerInteractWithComboStationBroadcastEvent::TYPE) {
        const auto& interact = static_cast<const cPlayerInteractWithComboStationBroadcastEvent&>(event);
        sent.mAction = interact.mAction;
        sent.mItem = interact.mItem;
        sent.mStation = interact.mStation;
        sent.mActor = interact.mActor;
        sent.mSlot = interact.mSlotInComboStation;
    } else if (sent.mType == cCreateCombinationPropBroadcastEvent::TYPE) {
        const auto& create = static_cast<const cCreateCombinationPropBroadcastEvent&>(event);
        sent.mAction = create.mAction;
        sent.mItem = create.mResultProp;
        const cBaseItem* result = create.mRequest.mParams.mItemDefinition;
        // A creation event may carry no result, as when a station is merely handed back; its hash
        // is then 0.
        sent.mResult = result != nullptr ? result->GetNameHash() : 0;
        sent.mSubType = create.mRequest.mSubType;
        sent.mPropState = create.mRequest.mPropState;
    } else if (sent.mType == cPropActionBroadcastEvent::TYPE) {
        sent.mItem = static_cast<const cPropActionBroadcastEvent&>(event).mProp;
    } else {
        return;
    }
    // Recorded before the station acts, so events that the station sends from inside the switch
    // below come later in the list, in the order in which they were caused.
    gSent.push_back(sent);
    // The local handler runs before the send returns: its station operations act at once.
    if (sent.mType != cPlayerInteractWithComboStationBroadcastEvent::TYPE) return;
    cHandlerServices services;
    // The action picks the station operation: 0 lays an item down, 1 takes it back, 2 ends the
    // heating and 3 ends the mix. An unlisted action is recorded but changes no station.
    switch (sent.mAction) {
        case 0: services.PlaceInStation(sent.mStation, sent.mActor, sent.mItem, sent.mSlot); break;
        case 1: services.TakeFromStation(sent.mStation, sent.mItem, sent.mSlot); break;
        case 2: services.OnStationPanHeated(sent.mStation); break;
        case 3: services.OnStationMixComplete(sent.mStation); break;
        default: break;
    }
}

// Stations on real props: what a station sends as event 50 comes back to it at once through the
// handler's station operations, as on every machine (the handler's own checks are the handler tests').
class ComboStationUse : public ComboStationTest {
protected:
    void SetUp() override {
        ComboStationTest::SetUp();
        // The recipe tables are global and shared with the other tests of the program. They are
        // copied here and written back in TearDown, so the small tables below do not leak into a
        // later test.
        mSavedCombo = std::make_unique<tComboRecipeTable<COMBO_RECIPE_COUNT>>(gComboRecipeTable);
        mSavedJuice = std::make_unique<tComboRecipeTable<JUICE_RECIPE_COUNT>>(gJuiceRecipeTable);
        // Loaded, so that a station's reset keeps them.
        gComboRecipeTable.mLoaded = gJuiceRecipeTable.mLoaded = true;
        gComboRecipeTable.mCount = 1;
        gComboRecipeTable.mRecipes[0] = {HashName("Spiked"), HashName("Bat"), HashName("Nails"), QUAT(), QUAT()};
        gJuiceRecipeTable.mCount = 1;
        // The condiment's side of the recipe is gCondimentHash and not the hash of "Ketchup": one
        // recipe serves items that are marked as condiments.
        gJuiceRecipeTable.mRecipes[0] = {HashName("Sweet"), HashName("Apple"), gCondimentHash, QUAT(), QUAT()};
        mActor = std::make_unique<cGameActor>(&mWorld.Scene());
        mServices.mLocal = mActor.get();
        SetComboStationServices(&mServices);
        gSent.clear();
        // Set after gSent is emptied and taken out first in TearDown, so events sent while the
        // manager ends are not recorded.
        mWorld.Broadcasts().SetSendObserver(ObserveSent);
        for (const char* name : {"Bat", "Nails", "Spiked", "Sweet", "RandomizerJuice", "Pan_heat", "Rock"})
            mItems.push_back(testsupport::MakeItem<cPhysicsItem>(name));
        mApple = testsupport::MakeItem<cFoodItem>("Apple");
        mPear = testsupport::MakeItem<cFoodItem>("Pear");
        mKetchup = testsupport::MakeItem<cSprayItem>("Ketchup");
        mKetchup->mIsCondiment = true;
        // A recipe knows its result by hash only. "Spiked", "Sweet" and "RandomizerJuice" are
        // registered here so that the creation event can carry a definition for them.
        for (auto& item : mItems) mManager->RegisterItemDefinition(item.get());
    }
    void TearDown() override {
        mWorld.Broadcasts().SetSendObserver(nullptr);
        SetComboStationServices(nullptr);
        gComboRecipeTable = *mSavedCombo;
        gJuiceRecipeTable = *mSavedJuice;
        ComboStationTest::TearDown();
    }
    const cPhysicsItem* Item(const char* name) const {
        for (const auto& item : mItems)
            if (item->GetNameHash() == HashName(name)) return item.get();
        return nullptr;
    }
    // Puts a new prop into the actor's hands, or empties them when the item is null, which is also
    // what Item gives for an unknown name. It replaces what was held before without dropping it.
    cDynamicProp* Hold(const cPhysicsItem* item) {
        cDynamicProp* prop = item != nullptr ? MakeProp(item) : nullptr;
        mServices.mHeld[mActor.get()] = prop;
        return prop;
    }
    void Act(cComboStation* station) { station->Combine(mActor.get()); }
    void ClearSent() { gSent.clear(); }
    std::vector<int32_t> Types() const {
        std::vector<int32_t> types;
        for (const tSentEvent& sent : gSent) types.push_back(sent.mType);
        return types;
    }

    cFakeComboServices mServices;
    std::unique_ptr<cGameActor> mActor;
    std::vector<std::unique_ptr<cPhysicsItem>> mItems;
    std::unique_ptr<cFoodItem> mApple, mPear;
    std::unique_ptr<cSprayItem> mKetchup;
    std::unique_ptr<tComboRecipeTable<COMBO_RECIPE_COUNT>> mSavedCombo;
    std::unique_ptr<tComboRecipeTable<JUICE_RECIPE_COUNT>> mSavedJuice;
};

TEST_F(ComboStationUse, AWorkbenchTakesIngredientsHighestSlotFirstAndRefusesWhatDoesNotCombine) {
    cComboStation* bench = MakeStation(cComboStation::TYPE_WORKBENCH);
    ASSERT_NE(bench, nullptr);
    bench->SetAccessState(cComboStation::ACCESS_LOCAL);

    Hold(Item("Rock"));
    Act(bench);
    EXPECT_TRUE(gSent.empty()) << "a rock is no ingredient";
    // A refusal gives the spoken line first and then the station's reject sound, and it sends no
    // event.
    EXPECT_EQ(mServices.mSounds, (std::vector<std::string>{"speech:VardoComboFail", "Reject"}));
    // The refused use also gives up the access that was set above, so the next player is not
    // locked out.
    EXPECT_EQ(bench->GetAccessState(), cComboStation::ACCESS_FREE);

    cDynamicProp* bat = Hold(Item("Bat"));
    Act(bench);
    ASSERT_EQ(gSent.size(), 1u);
    EXPECT_EQ(gSent[0].mType, cPlayerInteractWithComboStationBroadcastEvent::TYPE);
    EXPECT_EQ(gSent[0].mAction, 0);
    EXPECT_EQ(gSent[0].mSlot, 1);
    EXPECT_EQ(bench->GetSlotProp(1), bat) << "the handler laid it down";
    EXPECT_NE(bat->mStateBits & COMBO_STATE_ON_STATION, 0);

    // With the bat down only its partner fits; empty hands take the bat back.
    Hold(Item("Bat"));
    ClearSent();
    Act(bench);
    EXPECT_TRUE(gSent.empty());
    mServices.mHeld[mActor.get()] = nullptr;
    Act(bench);
    // With empty hands the same call takes the item off: action 1, and the handler clears both the
    // slot and the bit on the bat.
    ASSERT_EQ(gSent.size(), 1u);
    EXPECT_EQ(gSent[0].mAction, 1);
    EXPECT_EQ(gSent[0].mItem, bat);
    EXPECT_EQ(bench->CountItems(), 0);
    EXPECT_EQ(bat->mStateBits & COMBO_STATE_ON_STATION, 0);

    // The joining player hands the station back to the host.
    mServices.mLocalIndex = 1;
    ClearSent();
    Hold(Item("Rock"));
    Act(bench);
    // On the host the same refusal sent nothing, as it could free the station directly. Player 1
    // has to tell the host, which it does with a creation event whose action is 4.
    ASSERT_EQ(gSent.size(), 1u);
    EXPECT_EQ(gSent[0].mType, cCreateCombinationPropBroadcastEvent::TYPE);
    EXPECT_EQ(gSent[0].mAction, 4);
}

TEST_F(ComboStationUse, TwoIngredientsMakeTheRecipesResultAndTheSecondStaysOnTheBench) {
    cComboStation* bench = MakeStation(cComboStation::TYPE_WORKBENCH);
    ASSERT_NE(bench, nullptr);
    cDynamicProp* bat = Hold(Item("Bat"));
    Act(bench);
    cDynamicProp* nails = Hold(Item("Nails"));
    // The bat lies on the bench already, and "Nails" is its partner in the one recipe of the
    // table.
    EXPECT_TRUE(bench->CanCombineWith(nails));
    ClearSent();
    Act(bench);
    // The place (event 50), then the creation (event 46), whose handler makes the result.
    ASSERT_GE(gSent.size(), 2u);
    EXPECT_EQ(gSent[0].mType, cPlayerInteractWithComboStationBroadcastEvent::TYPE);
    EXPECT_EQ(gSent[1].mType, cCreateCombinationPropBroadcastEvent::TYPE);
    EXPECT_EQ(gSent[1].mAction, 0);
    EXPECT_EQ(gSent[1].mResult, HashName("Spiked"));
    EXPECT_EQ(gSent[1].mPropState, -2);

    // The created result goes to the station, which keeps the second ingredient on the bench.
    cDynamicProp* result = MakeProp(Item("Spiked"));
    cCreateCombinationPropBroadcastEvent event;
    event.mIngredients[0] = bat;
    event.mIngredients[1] = nails;
    ClearSent();
    bench->OnCombinationCreated(mActor.get(), event, result);
    EXPECT_TRUE(bench->IsBusy());
    EXPECT_EQ(bench->GetBuildState(), 1);
    EXPECT_EQ(bench->GetResult(), result);
    // The result exists from now on but stays out of sight while the builder works.
    EXPECT_EQ(result->IsHidden(), 1);
    // The bat took slot 1 as the highest free one and the nails took slot 0. The nails stay
    // visible there during the build, while the bat is removed by the event checked below.
    EXPECT_EQ(bench->GetSlotProp(0), nails);
    EXPECT_EQ(mServices.mRequest, (std::vector<int32_t>{cComboStation::ANIM_STATE_COMBINE, 6}));
    EXPECT_EQ(mServices.mRequestTarget, result);
    EXPECT_EQ(mServices.mPlaced, 1) << "the builder stands at the bench";
    ASSERT_EQ(gSent.size(), 1u) << "only the first ingredient leaves the world";
    EXPECT_EQ(gSent[0].mType, cPropActionBroadcastEvent::TYPE);
    EXPECT_EQ(gSent[0].mItem, bat);
}

TEST_F(ComboStationUse, ABlenderMixesFoodAndCondimentsAndAnUnknownPairMakesRandomizerJuice) {
    cComboStation* blender = MakeStation(cComboStation::TYPE_BLENDER);
    ASSERT_NE(blender, nullptr);
    // A blender takes food and condiments. The rock is neither, so no event is sent.
    Hold(Item("Rock"));
    Act(blender);
    EXPECT_TRUE(gSent.empty());

    cDynamicProp* apple = MakeProp(mApple.get());
    mServices.mHeld[mActor.get()] = apple;
    Act(blender);
    EXPECT_EQ(blender->GetSlotProp(1), apple);
    EXPECT_EQ(apple->IsHidden(), 1) << "inside the jug";
    cDynamicProp* ketchup = MakeProp(mKetchup.get());
    mServices.mHeld[mActor.get()] = ketchup;
    ClearSent();
    Act(blender);
    ASSERT_EQ(Types(), (std::vector<int32_t>{cPlayerInteractWithComboStationBroadcastEvent::TYPE,
                                             cCreateCombinationPropBroadcastEvent::TYPE}));
    EXPECT_EQ(gSent[1].mResult, HashName("Sweet")) << "the condiment is looked up as \"Condiment\"";
    // Unlike the workbench, the blender keeps no ingredient: both slots are empty as soon as the
    // creation has been sent, which lets the next pair start below.
    EXPECT_EQ(blender->CountItems(), 0);

    mServices.mHeld[mActor.get()] = MakeProp(mApple.get());
    Act(blender);
    mServices.mHeld[mActor.get()] = MakeProp(mPear.get());
    ClearSent();
    Act(blender);
    ASSERT_EQ(gSent.size(), 2u);
    // Apple and pear are both accepted, but the table's one recipe needs a condiment with the
    // apple. The pair falls back to the randomizer juice and is not refused.
    EXPECT_EQ(gSent[1].mResult, gRandomizerJuiceHash);

    // The mix ends once: the juice comes out and the blender is free.
    cDynamicProp* juice = MakeProp(Item("Sweet"));
    cCreateCombinationPropBroadcastEvent event;
    blender->OnCombinationCreated(mActor.get(), event, juice);
    // During the mix the juice itself lies in slot 0. The end of the mix takes it out again, shows
    // it and clears the busy state.
    EXPECT_EQ(blender->GetSlotProp(0), juice);
    EXPECT_TRUE(blender->IsBusy());
    blender->OnMixComplete();
    EXPECT_FALSE(blender->IsBusy());
    EXPECT_EQ(blender->CountItems(), 0);
    EXPECT_EQ(juice->IsHidden(), 0);
    // Emptied so that the second call can be judged alone: without a mix running it has to do
    // nothing, or the end sound would play twice.
    mServices.mSounds.clear();
    blender->OnMixComplete();
    EXPECT_TRUE(mServices.mSounds.empty()) << "only while mixing";
}

TEST_F(ComboStationUse, TheHostSendsTheHeatedPanOnceAndThePanTurnsIntoItsReplacement) {
    cComboStation* stove = MakeStation(cComboStation::TYPE_STOVE);
    ASSERT_NE(stove, nullptr);
    Hold(Item("Rock"));
    Act(stove);
    EXPECT_EQ(mServices.mSounds, (std::vector<std::string>{"FE:FEError"}));

    cDynamicProp* pan = Hold(mPanItem.get());
    cDynamicProp* heated = MakeProp(Item("Pan_heat"));
    // The pan carries its replacement as its linked prop. The stove has nothing else to swap in,
    // so the link is made before the pan is laid down.
    pan->SetLinked(heated);
    Act(stove);
    EXPECT_EQ(stove->GetSlotProp(0), pan);
    EXPECT_FLOAT_EQ(stove->GetHeatTime(), cComboStation::PAN_HEAT_SECONDS);
    ClearSent();
    stove->Update(2.0f);
    // 2 of the 4 seconds are left, which is half the glow, and the event is still to come.
    EXPECT_FLOAT_EQ(stove->GetPanGlow(), 0.5f);
    EXPECT_TRUE(gSent.empty());
    stove->Update(2.5f);
    // The frame before used up the time. This one runs on a stove that has finished and must not
    // send the event again.
    stove->Update(1.0f);
    ASSERT_EQ(gSent.size(), 1u) << "sent once";
    EXPECT_EQ(gSent[0].mAction, 2);
    // Its handler swaps the pan for the heated one, which gets the flame.
    EXPECT_EQ(stove->GetSlotProp(0), heated);
    EXPECT_EQ(stove->GetHeatTime(), 0.0f);
    EXPECT_EQ(mServices.mEffects, (std::vector<int32_t>{COMBO_STOVE_EFFECT}));
    // 2 and not 5: the icon now comes from the heated pan, whose name is not "Pan".
    EXPECT_EQ(stove->GetHudIconKind(), 2);
    // Taking it off puts the flame out.
    mServices.mHeld[mActor.get()] = nullptr;
    Act(stove);
    EXPECT_EQ(stove->CountItems(), 0);
    // Handle 1 is the flame, the first effect the recorder gave out. It has to be stopped when the
    // slot empties, as it would burn on without a pan.
    EXPECT_EQ(mServices.mStopped, (std::vector<int32_t>{1}));
}

TEST_F(ComboStationUse, ThePromptFollowsTheStationAndTheHeldItem) {
    cComboStation* bench = MakeStation(cComboStation::TYPE_WORKBENCH);
    ASSERT_NE(bench, nullptr);
    bench->UpdatePrompt();
    // Empty hands show the prompt in full.
    EXPECT_EQ(bench->GetPromptAlpha(), 1.0f);
    Hold(Item("Rock"));
    bench->UpdatePrompt();
    EXPECT_EQ(bench->GetPromptTextId(), COMBO_TEXT_PLACE);
    // The text stays the same for an item that does not fit; the dimmed alpha alone tells the
    // player that it will be refused.
    EXPECT_FLOAT_EQ(bench->GetPromptAlpha(), COMBO_PROMPT_DIMMED) << "a rock is no ingredient";
    Hold(Item("Bat"));
    bench->UpdatePrompt();
    EXPECT_FLOAT_EQ(bench->GetPromptAlpha(), 1.0f);
    Act(bench);
    // The bat took one slot, so the icon now asks for the partner, and nails in the hands change
    // the text from placing to combining.
    EXPECT_EQ(bench->GetHudIconKind(), COMBO_ICON_COMBINE) << "one free slot left";
    Hold(Item("Nails"));
    bench->UpdatePrompt();
    EXPECT_EQ(bench->GetPromptTextId(), COMBO_TEXT_COMBINE);

    // Pairs of an index and its text id. 0 and 3 share one text, and an index outside 0 to 5,
    // negative ones included, gives 0 for no text.
    const int32_t spray[][2] = {{0, 50804}, {1, 50800}, {2, 50801}, {3, 50804},
                                {4, 50803}, {5, 50802}, {6, 0},     {-1, 0}};
    for (const auto& c : spray) EXPECT_EQ(GetSpraypaintPromptTextId(c[0]), c[1]) << c[0];
}

TEST_F(ComboStationUse, TheSlotPropTravelsThroughTheStreamAndAStrangeIdLaysNothing) {
    struct tCase {
        int32_t mType;
        uint32_t mBytes;
    };
    // A station streams the 32-bit id of the prop it holds, which is 4 bytes. A blender adds one
    // byte for its busy state.
    for (const tCase& c : {tCase{cComboStation::TYPE_WORKBENCH, 4}, tCase{cComboStation::TYPE_BLENDER, 5},
                           tCase{cComboStation::TYPE_STOVE, 4}}) {
        cComboStation* from = MakeStation(c.mType);
        cComboStation* to = MakeStation(c.mType);
        ASSERT_NE(to, nullptr);
        cDynamicProp* item = MakeProp(Item("Bat"));
        from->OnItemPlaced(0, item);
        from->ReleaseSlot(1);
        if (c.mType == cComboStation::TYPE_BLENDER) from->SetBusy(true);
        uint8_t bytes[8] = {};
        cAIMemoryStream writer(bytes, sizeof(bytes), false);
        uint32_t cursor = 0;
        ASSERT_TRUE(from->SerializeChildren(writer, cursor, 0));
        EXPECT_EQ(cursor, c.mBytes) << c.mType;
        // The sender lets the prop go before the other station reads the stream. A prop that a
        // station still holds is refused, as the last part of this loop shows.
        from->ReleaseAllSlots();
        // The stream gets just the bytes that were written, so a reader that asks for more than
        // the writer gave would fail here.
        cAIMemoryStream reader(bytes, cursor, true);
        cursor = 0;
        ASSERT_TRUE(to->SerializeChildren(reader, cursor, 0));
        EXPECT_EQ(to->GetSlotProp(0), item) << c.mType;
        EXPECT_EQ(to->IsBusy(), c.mType == cComboStation::TYPE_BLENDER);

        // An id of nothing, a short stream and the station itself lay nothing.
        cComboStation* other = MakeStation(c.mType);
        // The id bytes run from low to high: these give 0x5555, or 21845, far above the ids handed
        // out from 100. The fifth byte is read by the blender alone.
        uint8_t unknown[5] = {0x55, 0x55, 0x00, 0x00, 1};
        cAIMemoryStream strange(unknown, c.mBytes, true);
        cursor = 0;
        // An id without a prop is no error: the read succeeds and the slot stays empty. One byte
        // too few is an error and returns false.
        EXPECT_TRUE(other->SerializeChildren(strange, cursor, 0));
        cAIMemoryStream shortStream(unknown, c.mBytes - 1, true);
        cursor = 0;
        EXPECT_FALSE(other->SerializeChildren(shortStream, cursor, 0));
        const uint32_t self = static_cast<uint32_t>(other->GetOwner()->GetInstanceId());
        // The station's own id in the same byte order. The id is valid and the read succeeds, but
        // a station must not end up in its own slot.
        uint8_t own[5] = {uint8_t(self), uint8_t(self >> 8), uint8_t(self >> 16), uint8_t(self >> 24), 0};
        cAIMemoryStream selfStream(own, c.mBytes, true);
        cursor = 0;
        EXPECT_TRUE(other->SerializeChildren(selfStream, cursor, 0));
        EXPECT_EQ(other->CountItems(), 0) << c.mType;
        // A prop another station holds stays there.
        cAIMemoryStream heldStream(bytes, c.mBytes, true);
        cursor = 0;
        // Here the prop exists but lies on the other station. The read fails and takes nothing
        // away, so one prop cannot lie in two slots.
        EXPECT_FALSE(other->SerializeChildren(heldStream, cursor, 0));
        EXPECT_EQ(other->CountItems(), 0) << c.mType;
        EXPECT_EQ(to->GetSlotProp(0), item);
    }
}

TEST_F(ComboStationUse, AWorkbenchBuildFollowsTheAnimationAndTheCinematicThenHandsTheResultOver) {
    cComboStation* bench = MakeStation(cComboStation::TYPE_WORKBENCH);
    ASSERT_NE(bench, nullptr);
    cDynamicProp* station = bench->GetOwner();
    station->mTransform->mFlag2 |= tPropFlags::FLAG2_READY;
    cDynamicProp* bat = MakeProp(Item("Bat"));
    cDynamicProp* nails = MakeProp(Item("Nails"));
    cDynamicProp* result = MakeProp(Item("Spiked"));
    cCreateCombinationPropBroadcastEvent created;
    created.mIngredients[0] = bat;
    created.mIngredients[1] = nails;
    bench->OnCombinationCreated(mActor.get(), created, result);
    // The builder still remembers this station, so the build runs its normal course. Without this
    // the first update would finish it at once.
    mServices.mRemembered[mActor.get()] = station;
    ClearSent();

    bench->Update(0.1f);
    EXPECT_EQ(bench->GetBuildState(), 1) << "waiting for the build animation";
    // The builder's animation has reached the mix. This moves the build from state 1 to state 2
    // and announces its start once.
    mServices.mAnimState = cComboStation::ANIM_STATE_MIX;
    bench->Update(0.1f);
    EXPECT_EQ(bench->GetBuildState(), 2);
    EXPECT_EQ(mServices.mSounds, (std::vector<std::string>{"build started"}));
    bench->Update(0.1f);
    EXPECT_EQ(bench->GetBuildState(), 2) << "no build cinematic yet";
    // Set by hand in place of a cinematic that started. With none running the next update sees it
    // as over and goes back to state 0.
    bench->SetBuildState(3);
    bench->Update(0.1f);
    EXPECT_EQ(bench->GetBuildState(), 0) << "the cinematic is over";
    // The end of the cinematic and the finishing event lie one frame apart. The event, with action
    // 1 and the result, goes out in the update below.
    EXPECT_TRUE(gSent.empty());
    bench->Update(0.1f);
    ASSERT_EQ(gSent.size(), 1u);
    EXPECT_EQ(gSent[0].mType, cCreateCombinationPropBroadcastEvent::TYPE);
    EXPECT_EQ(gSent[0].mAction, 1);
    EXPECT_EQ(gSent[0].mItem, result);
    EXPECT_FALSE(bench->IsBusy());
    bench->Update(0.1f);
    EXPECT_EQ(gSent.size(), 1u) << "finished once";

    // The handover frees the station: the kept ingredient leaves the world with it.
    ClearSent();
    // Called by hand, as the observer does not carry out creation events. The nails had stayed on
    // the bench for the whole build; now a prop action event removes them together with the
    // station's hold on the result.
    bench->ReleaseResult(mActor.get());
    EXPECT_EQ(bench->GetResult(), nullptr);
    EXPECT_EQ(bench->CountItems(), 0);
    ASSERT_EQ(gSent.size(), 1u);
    EXPECT_EQ(gSent[0].mType, cPropActionBroadcastEvent::TYPE);
    EXPECT_EQ(gSent[0].mItem, nails);
}

TEST_F(ComboStationUse, ARemoteBuilderAtAStationNotReadyHereKeepsItsPlace) {
    cComboStation* bench = MakeStation(cComboStation::TYPE_WORKBENCH);
    ASSERT_NE(bench, nullptr);
    // The builder belongs to another machine and the station's ready flag is not set yet. The
    // animation is asked for all the same, but the actor is not moved to the bench.
    mServices.mLocalActor = false;
    cCreateCombinationPropBroadcastEvent created;
    bench->OnCombinationCreated(mActor.get(), created, MakeProp(Item("Spiked")));
    EXPECT_EQ(mServices.mPlaced, 0);
    EXPECT_EQ(mServices.mRequest, (std::vector<int32_t>{cComboStation::ANIM_STATE_COMBINE, 6}));
    // With the flag set, the same call places the remote builder too.
    bench->GetOwner()->mTransform->mFlag2 |= tPropFlags::FLAG2_READY;
    bench->OnCombinationCreated(mActor.get(), created, MakeProp(Item("Spiked")));
    EXPECT_EQ(mServices.mPlaced, 1);
}

TEST_F(ComboStationUse, ABuilderWhoLostTheStationIsFinishedAtOnce) {
    cComboStation* bench = MakeStation(cComboStation::TYPE_WORKBENCH);
    ASSERT_NE(bench, nullptr);
    bench->GetOwner()->mTransform->mFlag2 |= tPropFlags::FLAG2_READY;
    cCreateCombinationPropBroadcastEvent created;
    bench->OnCombinationCreated(mActor.get(), created, MakeProp(Item("Spiked")));
    // The animation is still in the combine state, where a normal build would wait. The actor
    // remembers no station, though, so one update runs the build to its end, gives the station
    // back to the actor and sends the finishing event.
    mServices.mAnimState = cComboStation::ANIM_STATE_COMBINE;
    ClearSent();
    bench->Update(0.1f);
    EXPECT_EQ(bench->GetBuildState(), 0);
    EXPECT_EQ(mServices.mRemembered[mActor.get()], bench->GetOwner()) << "the player has the station again";
    EXPECT_FALSE(bench->IsBusy());
    ASSERT_EQ(gSent.size(), 1u);
    EXPECT_EQ(gSent[0].mAction, 1);
}

TEST_F(ComboStationUse, ACancelledBuildKeepsOneIngredientAndRemovesTheRest) {
    cComboStation* bench = MakeStation(cComboStation::TYPE_WORKBENCH);
    ASSERT_NE(bench, nullptr);
    cDynamicProp* result = MakeProp(Item("Spiked"));
    cCreateCombinationPropBroadcastEvent created;
    // The event carries no ingredients, so the bench starts out empty and the two props below can
    // be laid into chosen slots.
    bench->OnCombinationCreated(mActor.get(), created, result);
    cDynamicProp* first = MakeProp(Item("Bat"));
    cDynamicProp* second = MakeProp(Item("Nails"));
    bench->OnItemPlaced(0, first);
    bench->OnItemPlaced(1, second);
    ClearSent();
    bench->CancelCombination();
    // The item in the lower slot stays on the bench. The result and the other ingredient leave the
    // world, in this order, and the bench is free again.
    EXPECT_EQ(bench->GetSlotProp(0), first);
    EXPECT_EQ(bench->CountItems(), 1);
    EXPECT_EQ(bench->GetResult(), nullptr);
    EXPECT_FALSE(bench->IsBusy());
    // The cancel clears the build but not the kind of station, so the bench can be used again
    // right away.
    EXPECT_EQ(bench->GetStationType(), cComboStation::TYPE_WORKBENCH);
    ASSERT_EQ(gSent.size(), 2u);
    EXPECT_EQ(gSent[0].mItem, result);
    EXPECT_EQ(gSent[1].mItem, second);

    // A player who drops out gives up the build of the station it remembers.
    bench->OnCombinationCreated(mActor.get(), created, MakeProp(Item("Spiked")));
    mServices.mRemembered[mActor.get()] = bench->GetOwner();
    // The services find the station through the actor's memory of it, so it has to be remembered
    // before this call.
    GetEnvironmentEventServices().EndComboStationUse(*mActor);
    EXPECT_EQ(bench->GetResult(), nullptr);
}

TEST_F(ComboStationUse, TheBlendersMixEndsNearTheEndOfItsAnimation) {
    cComboStation* blender = MakeStation(cComboStation::TYPE_BLENDER);
    ASSERT_NE(blender, nullptr);
    blender->GetOwner()->mTransform->mFlag2 |= tPropFlags::FLAG2_READY;
    cDynamicProp* juice = MakeProp(Item("Sweet"));
    cCreateCombinationPropBroadcastEvent created;
    blender->OnCombinationCreated(mActor.get(), created, juice);
    // The last time is within 0.35 s of the 2 s animation; its event reaches the blender through the handler.
    const float times[][2] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {1.64f, 0.0f}, {1.66f, 1.0f}};
    for (const auto& t : times) {
        ClearSent();
        mServices.mAnimTime = t[0];
        // A frame time of 0 shows that the animation's time alone decides and not the time the
        // blender has been running.
        blender->Update(0.0f);
        EXPECT_EQ(gSent.size(), t[1] != 0.0f ? 1u : 0u) << t[0];
    }
    EXPECT_FALSE(blender->IsBusy()) << "the handler cleared it";
    EXPECT_EQ(juice->IsHidden(), 0);
}

// A body that is a box about its position: what an item on a bench is lifted by.
class cMovingBox : public cPhysicsObject {
public:
    void SetPosition(const COORD3& position) override { mAt = position; }
    // The six values are the lowest x, y and z followed by the highest. The box reaches 0.2 up and
    // down from its position, and the tolerance widens it on each side.
    void GetAabb(float* out, float tolerance) const override {
        const float box[6] = {mAt.x - 0.1f - tolerance, mAt.y - 0.2f - tolerance, mAt.z - 0.1f - tolerance,
                              mAt.x + 0.1f + tolerance, mAt.y + 0.2f + tolerance, mAt.z + 0.1f + tolerance};
        for (int32_t i = 0; i < 6; ++i) out[i] = box[i];
    }
    COORD3 mAt;
};

TEST_F(ComboStationUse, ABenchLaysItsItemsTurnedAtTheItemLocatorJustBelowItsHeight) {
    // Gives the nails a quarter turn about z, so that the recipe's rotation shows in the result
    // beside the station's own quarter turn about y.
    gComboRecipeTable.mRecipes[0].mRotationB = QUAT(0.0f, 0.0f, 0.70710677f, 0.70710677f);  // "Nails"
    cComboStation* bench = MakeStation(cComboStation::TYPE_WORKBENCH);
    ASSERT_NE(bench, nullptr);
    cDynamicProp* station = bench->GetOwner();
    station->SetPosition(COORD3(2.0f, 1.0f, 3.0f));
    station->SetRotation(QUAT(0.0f, 0.70710677f, 0.0f, 0.70710677f));
    // The station's rotation comes first and the recipe's second. Quaternion products depend on
    // the order: the other way round the item would turn about the world's axes and not the
    // station's.
    const QUAT expected = QUAT::Multiply(station->mTransform->mRotation, gComboRecipeTable.mRecipes[0].mRotationB);

    // Without a body the item moves only when forced.
    cDynamicProp* nails = MakeProp(Item("Nails"));
    // Neither forced nor given a body, so the nails stay at x = 0. Laying them down on the next
    // line does force the move.
    bench->PositionItemOnBench(nails, false, false);
    EXPECT_FLOAT_EQ(nails->mTransform->mPosition.x, 0.0f);
    bench->OnItemPlaced(0, nails);
    EXPECT_FLOAT_EQ(nails->mTransform->mPosition.x, 2.0f);
    EXPECT_FLOAT_EQ(nails->mTransform->mRotation.z, expected.z);
    EXPECT_FLOAT_EQ(nails->mTransform->mRotation.w, expected.w);

    // A body is lifted so that its lowest point lies just below the target, and meets nothing there.
    cMovingBox box;
    // Any value but 0 will do: the check further down shows that laying the bat on the bench
    // clears the collision mask.
    box.mMask = 0x1234;
    cDynamicProp* bat = MakeProp(Item("Bat"));
    bat->mPhysicsObject = &box;
    bench->OnItemPlaced(1, bat);
    float aabb[6];
    // Measured with a tolerance of 0.05, the box's lowest point lies 0.25 below its position. That
    // point, not the position, has to end just below the station's height of 1.
    box.GetAabb(aabb, 0.05f);
    EXPECT_NEAR(aabb[1], 1.0f - cComboStation::BENCH_ITEM_SINK, 1e-5f);
    EXPECT_FLOAT_EQ(box.mAt.x, 2.0f);
    EXPECT_EQ(box.mMask, 0u);
    // Each frame of a ready station puts it back.
    station->mTransform->mFlag2 |= tPropFlags::FLAG2_READY;
    // Moves the body away as a push would. The update has to bring it back even with a frame time
    // of 0, so the position is set anew and not eased over time.
    box.mAt = COORD3(9.0f, 9.0f, 9.0f);
    bench->Update(0.0f);
    EXPECT_FLOAT_EQ(box.mAt.x, 2.0f);
    EXPECT_NEAR(box.mAt.y - 0.25f, 1.0f - cComboStation::BENCH_ITEM_SINK, 1e-5f);
    bench->ReleaseAllSlots();
    // The box is a local of this test and ends before the manager does, so the prop has to give up
    // its pointer first.
    bat->mPhysicsObject = nullptr;
}

TEST_F(ComboStationUse, AStovesPanLiesAQuarterTurnFromTheStation) {
    cComboStation* stove = MakeStation(cComboStation::TYPE_STOVE);
    ASSERT_NE(stove, nullptr);
    stove->GetOwner()->SetPosition(COORD3(-1.0f, 0.5f, 4.0f));
    cMovingBox box;
    cDynamicProp* pan = MakeProp(mPanItem.get());
    pan->mPhysicsObject = &box;
    stove->OnItemPlaced(0, pan);
    EXPECT_FLOAT_EQ(box.mAt.x, -1.0f);
    EXPECT_FLOAT_EQ(box.mAt.z, 4.0f);
    // The station has no rotation of its own here, so the pan shows the bare quarter turn about y:
    // half of -90 degrees is -45, whose sine is -0.70710677.
    EXPECT_FLOAT_EQ(pan->mTransform->mRotation.y, -0.70710677f);
    EXPECT_FLOAT_EQ(pan->mTransform->mRotation.w, 0.70710677f);
    stove->ReleaseAllSlots();
    pan->mPhysicsObject = nullptr;
}

TEST_F(ComboStationUse, TheBuilderStandsOnTheSurfaceBelowTheStandPosition) {
    cComboStation* bench = MakeStation(cComboStation::TYPE_WORKBENCH);
    ASSERT_NE(bench, nullptr);
    bench->GetOwner()->SetPosition(COORD3(1.0f, 2.0f, 3.0f));
    cCreateCombinationPropBroadcastEvent created;
    // A miss keeps the stand position itself.
    bench->OnCombinationCreated(mActor.get(), created, MakeProp(Item("Spiked")));
    EXPECT_FLOAT_EQ(mServices.mPlacedAt.y, 2.0f);
    ASSERT_EQ(mServices.mRays.size(), 1u);
    EXPECT_FLOAT_EQ(mServices.mRays[0].first.y, 2.0f + cComboStation::SURFACE_RAY_RAISE);
    EXPECT_FLOAT_EQ(mServices.mRays[0].second.y,
                    2.0f + cComboStation::SURFACE_RAY_RAISE - cComboStation::SURFACE_RAY_LENGTH);
    // A hit halfway down.
    mServices.mRayFraction = 0.5f;
    bench->OnCombinationCreated(mActor.get(), created, MakeProp(Item("Spiked")));
    // The height is the ray's start less the part of its length that was travelled. Only y is
    // taken from the hit: x stays at the station's 1.
    EXPECT_FLOAT_EQ(mServices.mPlacedAt.y,
                    2.0f + cComboStation::SURFACE_RAY_RAISE - 0.5f * cComboStation::SURFACE_RAY_LENGTH);
    EXPECT_FLOAT_EQ(mServices.mPlacedAt.x, 1.0f);
}

TEST_F(ComboStationUse, SoundsAreNamedByThePropsAudioAndBank) {
    cComboStation* bench = MakeStation(cComboStation::TYPE_WORKBENCH);
    ASSERT_NE(bench, nullptr);
    cStringName audio;
    // The second argument is the length of the text, so it has to change along with the name.
    audio.Set("Bench", 5);
    mStationItems.back()->mAudioItemName = &audio;
    Hold(Item("Rock"));
    Act(bench);
    // The secondary bank adds "_p" to the bank's name and leaves the sound's own name alone. The
    // spoken line goes through another call and so does not show up among the banks.
    mStationItems.back()->mAudioActionBits = static_cast<int32_t>(cDynamicProp::ITEM_AUDIO_SECONDARY_BANK);
    Act(bench);
    EXPECT_EQ(mServices.mSounds, (std::vector<std::string>{"speech:VardoComboFail", "BenchReject",
                                                           "speech:VardoComboFail", "BenchReject"}));
    EXPECT_EQ(mServices.mBanks, (std::vector<std::string>{"Bench", "Bench_p"}));
    // The name is a local of this test while the item lives in the fixture, so the pointer is
    // cleared before the name ends.
    mStationItems.back()->mAudioItemName = nullptr;
}

TEST_F(ComboStationUse, AnActorRemembersItsStationAndTheFlagStaysWhileTheBenchHoldsAnItem) {
    SetComboStationServices(nullptr);  // the actor's own status
    cComboStation* bench = MakeStation(cComboStation::TYPE_WORKBENCH);
    ASSERT_NE(bench, nullptr);
    cDynamicProp* station = bench->GetOwner();
    cHumanStatusInfo& status = mActor->GetStatusInfo();
    cHandlerServices handlers;
    // Marking stores the station in the actor's status and raises the flag for the display. With
    // no services installed, the query below reads that same status.
    handlers.MarkStation(mActor.get(), station, true);
    EXPECT_EQ(GetComboStationServices().GetRememberedStation(*mActor), station);
    EXPECT_TRUE(status.mComboHudFlag);

    bench->OnItemPlaced(0, MakeProp(Item("Bat")));
    handlers.MarkStation(mActor.get(), station, false);
    EXPECT_EQ(status.mComboStation.Get(), nullptr);
    EXPECT_TRUE(status.mComboHudFlag) << "the bat still lies on the bench";

    // Remembers the station again so that it can be forgotten once more, this time with an empty
    // bench: now the flag drops together with the station.
    cActorController::SetComboStation(status, station);
    bench->ReleaseAllSlots();
    cActorController::SetComboStation(status, nullptr);
    EXPECT_FALSE(status.mComboHudFlag);
    // Anything but a station is not remembered.
    handlers.MarkStation(mActor.get(), MakeProp(Item("Rock")), true);
    EXPECT_EQ(status.mComboStation.Get(), nullptr);
}

// The item forest of a card list: each card a child of the weapon it makes.
class ComboCards : public ComboStationUse {
protected:
    void SetUp() override {
        ComboStationUse::SetUp();
        cItemManager::SetInstance(&mItemManager);
        // The base class marks the tables as loaded. This undoes it for the workbench table, so
        // that LoadRecipeTables really builds it from the cards.
        gComboRecipeTable.mLoaded = false;
    }
    void TearDown() override {
        // The instance pointer refers to a member of this fixture and has to be cleared before
        // that member ends.
        cItemManager::SetInstance(nullptr);
        ComboStationUse::TearDown();
    }
    // Makes a card and hangs it below its weapon. The parent decides what the card makes, and both
    // it and the names are set before Finalise runs. A null weapon gives a card without a result.
    cComboCardItem* AddCard(int32_t index, cBaseItem* weapon, const char* a, const char* b, const char* alt = "") {
        mCards.push_back(std::make_unique<cComboCardItem>());
        cComboCardItem* card = mCards.back().get();
        card->mCardIndexNumber = index;
        card->mWeapon1.Set(a, static_cast<int32_t>(std::strlen(a)));
        card->mWeapon2.Set(b, static_cast<int32_t>(std::strlen(b)));
        card->mAltItem.Set(alt, static_cast<int32_t>(std::strlen(alt)));
        card->mComboStationRotation1 = QUAT(0.5f, 0.0f, 0.0f, 0.5f);
        if (weapon != nullptr) weapon->AddChild(card);
        card->Finalise();
        return card;
    }

    cItemManager mItemManager;
    std::vector<std::unique_ptr<cComboCardItem>> mCards;
};

TEST_F(ComboCards, TheWorkbenchTableIsBuiltFromTheCardsOfTheirWeapons) {
    auto spiked = testsupport::MakeItem<cPhysicsItem>("Spiked");
    auto mace = testsupport::MakeItem<cPhysicsItem>("Mace");
    AddCard(3, spiked.get(), "Bat", "Nails", "Pole");
    AddCard(1, mace.get(), "Ball", "Chain");
    AddCard(2, nullptr, "Lone", "Card");  // belongs to no weapon: makes nothing
    cComboStation::LoadRecipeTables();
    ASSERT_TRUE(gComboRecipeTable.mLoaded);
    // The cards come in the order 3, 1, 2 but are read by index. Card 1 gives the mace, card 2
    // gives nothing, and card 3 gives two records, its own pair and the one with "Pole".
    ASSERT_EQ(gComboRecipeTable.mCount, 3);
    const tComboRecipe* r = gComboRecipeTable.mRecipes;
    EXPECT_EQ(r[0].mResult, HashName("Mace")) << "card-index order";
    EXPECT_EQ(r[1].mResult, HashName("Spiked"));
    EXPECT_EQ(r[1].mIngredientA, HashName("Bat"));
    EXPECT_EQ(r[1].mRotationA, QUAT(0.5f, 0.0f, 0.0f, 0.5f));
    EXPECT_EQ(r[2].mIngredientA, HashName("Pole"));
    EXPECT_EQ(r[2].mIngredientB, HashName("Nails"));
    EXPECT_EQ(mCards[2]->GetResultName(), std::string());

    // Once loaded, a station's construction builds nothing again.
    gComboRecipeTable.mCount = 1;
    ASSERT_NE(MakeStation(cComboStation::TYPE_WORKBENCH), nullptr);
    EXPECT_EQ(gComboRecipeTable.mCount, 1);
}

TEST_F(ComboCards, ALocalBuilderCountsABuildOnTheCardOfTheResult) {
    auto spiked = testsupport::MakeItem<cPhysicsItem>("Spiked");
    AddCard(3, spiked.get(), "Bat", "Nails");
    cComboCardTracker* tracker = mItemManager.GetComboCardTracker();
    tracker->SetScene(&mWorld.Scene());
    EXPECT_EQ(tracker->FindEntryByName("Spiked"), tracker->GetEntry(3));
    EXPECT_EQ(tracker->FindEntryByName("Mace"), nullptr);

    cComboStation* bench = MakeStation(cComboStation::TYPE_WORKBENCH);
    ASSERT_NE(bench, nullptr);
    // Builds are counted for the scene's own local player. The fixture's mActor is a separate
    // actor and serves below as the one that must not count.
    cGameActor* local = mWorld.Scene().GetPlayer(mWorld.Scene().GetLocalUserPlayer());
    ASSERT_NE(local, nullptr);
    // The station has no result yet, so the tracker cannot tell which card was built and counts
    // nothing.
    tracker->OnCombinationFinished(local, bench->GetOwner());
    EXPECT_EQ(tracker->GetEntry(3)->mTimesCreated, 0) << "no result on the station";
    cCreateCombinationPropBroadcastEvent created;
    bench->OnCombinationCreated(local, created, MakeProp(Item("Spiked")));
    tracker->OnCombinationFinished(mActor.get(), bench->GetOwner());
    EXPECT_EQ(tracker->GetEntry(3)->mTimesCreated, 0) << "not the local player";
    // The pointer is turned into a cProp pointer before it becomes a plain word. The word carries
    // no type, so sender and reader have to agree on the class, as a base class can lie at another
    // address than the derived one.
    tracker->OnComboStationDone(local, reinterpret_cast<tAIWord>(static_cast<cProp*>(bench->GetOwner())));
    EXPECT_EQ(tracker->GetEntry(3)->mTimesCreated, 1);
}

// The game's answers of the two card unlocks: a finished build marks its card built in this machine's
// game data once, with the first-build reaction 104 and the card number past 100, never for card 49 or
// a card already unlocked nor for a remote builder; the "WingMan_card" a result hands over unlocks by
// its name for the local player alone.
class cReactionListener : public cAVListener {
public:
    void OnAVEvent(const tAVEvent* event) override {
        // An event without data is kept with -1, so it can be told from one that carries a card
        // number.
        const tAVEventData* data = event->GetData();
        mHeard.emplace_back(event->mId, data != nullptr ? data->mValues[0] : -1);
    }
    std::vector<std::pair<int32_t, int32_t>> mHeard;
};

TEST_F(ComboCards, TheGameMarksABuiltCardOnceAndUnlocksTheWingManCardForTheLocalPlayer) {
    // Game data that is already there is used and left standing. Data made by this test is
    // destroyed at its end, and ResetAll runs at both ends so that no card state passes to another
    // test.
    const bool ownData = cGameData::Instance() == nullptr;
    if (ownData) cGameData::Create();
    cPlayerDataTracker& data = *cGameData::Instance()->GetTracker();
    data.ResetAll();
    auto spiked = testsupport::MakeItem<cPhysicsItem>("Spiked");
    auto last = testsupport::MakeItem<cPhysicsItem>("Last");
    auto coloured = testsupport::MakeItem<cPhysicsItem>("Coloured");
    AddCard(3, spiked.get(), "Bat", "Nails");
    AddCard(49, last.get(), "Rope", "Hook");
    AddCard(7, coloured.get(), "Pan", "Oil");
    // Unlocks card 7 before it is built, which makes it the case of a build that no longer changes
    // its state.
    ASSERT_TRUE(data.UnlockComboCard(7, true));
    cComboCardItem* wingMan = AddCard(12, nullptr, "Wing", "Man");
    wingMan->SetName("WingMan_card", 12);
    cAVManager* av = mWorld.Scene().GetAIManager()->GetAVManager();
    ASSERT_NE(av, nullptr);
    cReactionListener listener;
    av->AddListener(&listener);

    cScene& scene = mWorld.Scene();
    cGameActor* local = scene.GetPlayer(scene.GetLocalUserPlayer());
    ASSERT_NE(local, nullptr);
    cGameComboStationServices services;
    services.MarkComboCardBuilt(*local, *MakeProp(Item("Spiked")));
    services.MarkComboCardBuilt(*local, *MakeProp(Item("Spiked")));
    EXPECT_TRUE(data.IsComboCardBuilt(3));
    // Two finished builds of card 3 give one reaction: event 104 with the value 100 + 3 = 103.
    EXPECT_EQ(listener.mHeard, (std::vector<std::pair<int32_t, int32_t>>{{104, 103}})) << "the first build only";
    for (const char* name : {"Last", "Coloured"}) {
        mItems.push_back(testsupport::MakeItem<cPhysicsItem>(name));
        services.MarkComboCardBuilt(*local, *MakeProp(mItems.back().get()));
    }
    EXPECT_FALSE(data.IsComboCardBuilt(49));
    EXPECT_FALSE(data.IsComboCardBuilt(7)) << "unlocked already";
    EXPECT_EQ(listener.mHeard.size(), 1u);

    cGameHandlerServices handlers;
    handlers.mScene = &scene;
    // With two players, one minus the local index is the other one.
    cGameActor* other = scene.GetPlayer(1 - scene.GetLocalUserPlayer());
    handlers.UnlockComboCard(other, "WingMan_card");
    EXPECT_EQ(data.GetComboCardState(12), 0) << "another player's card unlocks on its own machine";
    handlers.UnlockComboCard(local, "WingMan_card");
    EXPECT_EQ(data.GetComboCardState(12), 1);
    // The name belongs to no card, so the call has to come back without doing harm.
    handlers.UnlockComboCard(local, "NoSuch_card");
    // The listener is a local of this test, so it leaves the manager's list before it ends.
    av->RemoveListener(&listener);
    data.ResetAll();
    if (ownData) cGameData::Destroy();
}

// The tracker lives with the item manager, the scenes come and go: the first scene made while it is
// free lists it, its end frees it again, and a tracker that ends first leaves the list behind clean.
TEST_F(ComboCards, TheTrackerHearsTheNotificationsOfTheSceneThatListsIt) {
    auto spiked = testsupport::MakeItem<cPhysicsItem>("Spiked");
    AddCard(3, spiked.get(), "Bat", "Nails");
    cComboCardTracker* tracker = mItemManager.GetComboCardTracker();
    tracker->SetScene(&mWorld.Scene());
    cComboStation* bench = MakeStation(cComboStation::TYPE_WORKBENCH);
    ASSERT_NE(bench, nullptr);
    cGameActor* local = mWorld.Scene().GetPlayer(mWorld.Scene().GetLocalUserPlayer());
    cCreateCombinationPropBroadcastEvent created;
    bench->OnCombinationCreated(local, created, MakeProp(Item("Spiked")));
    const auto station = reinterpret_cast<tAIWord>(static_cast<cProp*>(bench->GetOwner()));
    EXPECT_EQ(tracker->GetManager(), nullptr) << "made before the items, the world's scene does not list it";

    // This scene is made after the items while the tracker is free, so it takes the tracker into
    // its list and its member slot. The world's scene came too early for that.
    auto scene = std::make_unique<cScene>();
    cAIManager* ai = scene->GetAIManager();
    EXPECT_EQ(tracker->GetManager(), ai);
    EXPECT_EQ(ai->GetMember(AI_MEMBER_ASSET_LISTENER), tracker);
    // The notification now travels through the scene's manager to the tracker, which counts the
    // build the bench still holds.
    ai->OnComboStationDone(local, station);
    EXPECT_EQ(tracker->GetEntry(3)->mTimesCreated, 1);
    {
        cScene second;
        EXPECT_EQ(second.GetAIManager()->GetMember(AI_MEMBER_ASSET_LISTENER), nullptr) << "one list at a time";
        // The tracker is not in this manager's list, so the notification does not reach it and the
        // count stays at 1.
        second.GetAIManager()->OnComboStationDone(local, station);
        EXPECT_EQ(tracker->GetEntry(3)->mTimesCreated, 1);
    }
    EXPECT_EQ(tracker->GetManager(), ai);
    scene.reset();
    EXPECT_EQ(tracker->GetManager(), nullptr);
    // A link left over from the ended scene would point into its freed list, so the tracker has to
    // come out fully unlinked before another scene can take it.
    EXPECT_EQ(tracker->mNext, nullptr);

    scene = std::make_unique<cScene>();
    EXPECT_EQ(tracker->GetManager(), scene->GetAIManager()) << "the next scene takes it";
    scene.reset();

    // Items that end before the scene take their tracker out of its list and member slot.
    auto items = std::make_unique<cItemManager>();
    // A scene takes the tracker of the item manager that is the instance at that moment, so the
    // new manager is set before the third scene is made.
    cItemManager::SetInstance(items.get());
    cScene third;
    EXPECT_EQ(items->GetComboCardTracker()->GetManager(), third.GetAIManager());
    // The instance goes back to the fixture's manager before the other one is freed, so it does
    // not point at a manager that has ended.
    cItemManager::SetInstance(&mItemManager);
    items.reset();
    EXPECT_EQ(third.GetAIManager()->GetMember(AI_MEMBER_ASSET_LISTENER), nullptr);
    third.GetAIManager()->OnComboStationDone(local, station);  // walks no freed listener
}

}  // namespace
