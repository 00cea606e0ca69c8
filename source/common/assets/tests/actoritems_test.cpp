// The people's definitions: the NPC's skeleton, scale and geometry rules, the survivor's completion
// and nature choice, nature inheritance and the event reactions' rules.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "library/systemlib/testing/testsupport.h"
#include "source/common/assets/assetfactoryobjects/item/actoritems.h"
#include "source/common/assets/itemmanager.h"
#include "source/common/assets/tests/itemstest.h"
#include "source/common/assets/tests/testfamily.h"
#include "source/common/core/config.h"

namespace {

using ActorItemsTest = testfamily::cItemsTest;

// Both names are needed for an NPC or survivor to load, so definitions that test something else
// splice this in. The space at the end lets the next property follow directly.
const char* const SKELETONS = "SkeletonSlotName = \"SkeletonPlayer\" CinematicSkeletonSlotName = \"SkeletonCinematicPlayer\" ";

TEST_F(ActorItemsTest, AnNPCTakesItsSkeletonsScaleGeometryCountAndHealthOnCompletion) {
    ASSERT_TRUE(Parse(
        "cNPCItem Tiger { SkeletonSlotName = \"SkeletonTiger\" CinematicSkeletonSlotName = \"SkeletonCinematicTiger\""
        " Height = 0.9144 HealthAmount = 40 GeoToDisable_1 = \"hat\" GeoToDisable_3 = \"bag\""
        " PokerAnimTypeStripFinal = 7 StripPokerProxyFinal = \"proxy\" StripPokerCamera5 = 3 }\n"
        "cNPCItem Shambler { SkeletonSlotName = \"SkeletonZombie\" CinematicSkeletonSlotName = \"SkeletonCinematicZombie\""
        " Height = 0.9144 }\n"));
    // The tiger and the zombie below share the Height 0.9144 yet get the factors 0.5 and 1.0, so
    // the scale depends on the skeleton as well as on the height.
    const cNPCItem* tiger = Find<cNPCItem>("Tiger");
    ASSERT_NE(tiger, nullptr);
    EXPECT_EQ(tiger->mSkeletonSlot, 9);
    EXPECT_EQ(tiger->mCinematicSkeletonSlot, 16);
    for (float factor : tiger->mScaleFactors) EXPECT_FLOAT_EQ(factor, 0.5f);
    // The count is of the names that are set, not the highest one used: names 1 and 3 give 2. The
    // getter's index starts at 0, so name 3 is at index 2 and the gap at index 1 reads as an empty
    // text. The count is therefore no upper bound for the index.
    EXPECT_EQ(tiger->mGeoToDisableCount, 2);
    EXPECT_STREQ(tiger->GetGeoToDisable(2), "bag");
    EXPECT_STREQ(tiger->GetGeoToDisable(1), "");
    EXPECT_FLOAT_EQ(tiger->mCurrentHealth, 40.0f);
    // The properties ending in Final fill the last element of their arrays, while numbered ones
    // start at 1, so StripPokerCamera5 is element 4. The proxy is kept as the hash of its name,
    // not as text.
    EXPECT_EQ(tiger->mPokerAnimTypes[cNPCItem::NUM_POKER_ANIMS - 1], 7);
    EXPECT_EQ(tiger->mStripPokerProxies[cNPCItem::NUM_STRIP_POKER_STAGES - 1], HashName("proxy"));
    EXPECT_EQ(tiger->mStripPokerCameras[4], 3);
    const cNPCItem* zombie = Find<cNPCItem>("Shambler");
    ASSERT_NE(zombie, nullptr);
    for (float factor : zombie->mScaleFactors) EXPECT_FLOAT_EQ(factor, 1.0f);
    // The shared names are emptied for the next definition.
    EXPECT_STREQ(cNPCItem::sSkeletonSlotName.GetText(), "");
    EXPECT_STREQ(cNPCItem::sCinematicSkeletonSlotName.GetText(), "");
}

TEST_F(ActorItemsTest, AnNPCWithAMissingOrInexactSkeletonNameFailsToLoad) {
    // In order: no cinematic name, no normal name, a name that differs in case alone, and a known
    // name with one letter too many. The last uses a survivor, which shows that the rule holds for
    // that class too.
    for (const char* text : {"cNPCItem A { SkeletonSlotName = \"SkeletonPlayer\" }\n",
                             "cNPCItem A { CinematicSkeletonSlotName = \"SkeletonCinematicPlayer\" }\n",
                             "cNPCItem A { SkeletonSlotName = \"skeletonplayer\" "
                             "CinematicSkeletonSlotName = \"SkeletonCinematicPlayer\" }\n",
                             "cSurvivorItem A { SkeletonSlotName = \"SkeletonPlayerX\" "
                             "CinematicSkeletonSlotName = \"SkeletonCinematicPlayer\" }\n"}) {
        // Whatever the failing parse prints is captured to keep it out of the test's output; its
        // wording is not checked.
        testing::internal::CaptureStdout();
        EXPECT_FALSE(Parse(text)) << text;
        testing::internal::GetCapturedStdout();
        // Each round defines an item named A, so the manager is emptied before the next one.
        mItems.DeleteAll();
    }
    // One bad definition leaves nothing behind for the next.
    EXPECT_TRUE(Parse(std::string("cNPCItem B { ") + SKELETONS + "}\n"));
}

TEST_F(ActorItemsTest, ASurvivorSetsItsCastFlagPreJoinTimesAndTheAwarenessSwitch) {
    // Starting from 0 shows that the 1 expected below was set by loading the survivors; neither
    // definition mentions the switch.
    gConfig.use_homogeneous_survivor_awareness = 0;
    ASSERT_TRUE(Parse(std::string("cSurvivorItem cast_x { ") + SKELETONS +
                      "PreJoinAnimLoopTimerMin = 4 PreJoinAnimLoopTimerMax = 2 StaysPutOnIdle = \"true\" }\n"
                      "cSurvivorItem cast_ { " +
                      SKELETONS + "PreJoinAnimLoopTimerMin = 1 PreJoinAnimLoopTimerMax = 3 }\n"));
    EXPECT_EQ(gConfig.use_homogeneous_survivor_awareness, 1);
    const cSurvivorItem* cast = Find<cSurvivorItem>("cast_x");
    ASSERT_NE(cast, nullptr);
    EXPECT_NE(AsItem<cNPCItem>(cast), nullptr);
    // The name decides the flag: cast_x has something after the prefix and is cast, while the bare
    // cast_ below is not.
    EXPECT_TRUE(cast->mIsCast);
    EXPECT_TRUE(cast->mStaysPutOnIdleCopy);
    // A minimum above the maximum is lowered to it: 4 and 2 become 2 and 2. The ordered pair 1 and
    // 3 of the second survivor keeps its minimum of 1.
    EXPECT_FLOAT_EQ(cast->mPreJoinAnimLoopTimerMin, 2.0f);
    EXPECT_FLOAT_EQ(cast->mPreJoinAnimLoopTimerMax, 2.0f);
    const cSurvivorItem* bare = Find<cSurvivorItem>("cast_");
    ASSERT_NE(bare, nullptr);
    EXPECT_FALSE(bare->mIsCast);
    EXPECT_FLOAT_EQ(bare->mPreJoinAnimLoopTimerMin, 1.0f);
}

TEST_F(ActorItemsTest, TheNatureIndexNamesTheNatureAndAnyIndexOutsideTheTableIsSad) {
    EXPECT_STREQ(cSurvivorItem::GetNatureWord(0), "Sad");
    EXPECT_STREQ(cSurvivorItem::GetNatureWord(4), "Calm");
    EXPECT_STREQ(cSurvivorItem::GetNatureWord(6), "Zaverud");
    // The table ends at index 6, so 7 is the first index past it; negative ones get the same
    // answer.
    EXPECT_STREQ(cSurvivorItem::GetNatureWord(7), "Sad");
    EXPECT_STREQ(cSurvivorItem::GetNatureWord(-3), "Sad");
    // The two natures are siblings in one container, which is where Nature_Calm finds its default.
    // Nature_Calm sets a hearing range alone, so an awareness range read through it has to come
    // from Nature_Sad.
    ASSERT_TRUE(Parse(std::string("cSurvivorNatureItem Natures { "
                                  "cSurvivorNatureItem Nature_Sad { IsDefault = \"true\" AwarenessRange = 12 } "
                                  "cSurvivorNatureItem Nature_Calm { HearingRange = 4 } } "
                                  "cSurvivorItem srv_a { ") +
                      SKELETONS + "Nature = 4 } cSurvivorItem srv_b { " + SKELETONS +
                      "Nature = 9 AwarenessRange = 30 }\n"));
    cSurvivorItem* calm = Find<cSurvivorItem>("srv_a");
    ASSERT_NE(calm, nullptr);
    // Index 4 gives the word Calm, and the nature chosen is the item named Nature_ followed by
    // that word.
    calm->SelectNature();
    ASSERT_EQ(calm->GetNature(), Find<cSurvivorNatureItem>("Nature_Calm"));
    // The survivor's unset range comes from the nature, which takes it from the default.
    EXPECT_FLOAT_EQ(calm->GetEffectiveAwarenessRange(), 12.0f);
    cSurvivorItem* own = Find<cSurvivorItem>("srv_b");
    own->SelectNature();
    // Index 9 is outside the table and so leads to Nature_Sad. The survivor's own range of 30
    // still wins over that nature's 12.
    EXPECT_EQ(own->GetNature(), Find<cSurvivorNatureItem>("Nature_Sad"));
    EXPECT_FLOAT_EQ(own->GetEffectiveAwarenessRange(), 30.0f);
}

TEST_F(ActorItemsTest, NaturesInheritUnsetValuesFromTheFirstDefaultAndKeepTheirOwnWithoutOne) {
    std::string text = "cSurvivorNatureItem WithDefault { "
                       "cSurvivorNatureItem Plain { HearingRange = 3 ";
    // Two reactions more than the list can hold, and then a container, make 33 children for a list
    // of 30.
    for (int32_t i = 0; i < cSurvivorNatureItem::MAX_BEHAVIOURS + 2; ++i)
        text += "cSurvivorNatureEventReaction R" + std::to_string(i) + " { } ";
    // First comes after Plain in the text, so Plain's fallback cannot be found until the whole
    // container has been parsed. First and Second are both defaults with different ranges, which
    // shows which of them is taken.
    text += "cSurvivorNatureBehaviourItem Box { } } "
            "cSurvivorNatureItem First { IsDefault = \"true\" AwarenessRange = 20 HearingRange = 9 } "
            "cSurvivorNatureItem Second { IsDefault = \"true\" AwarenessRange = 50 } } "
            "cSurvivorNatureItem WithoutDefault { cSurvivorNatureItem Alone { } }\n";
    ASSERT_TRUE(Parse(text));
    cSurvivorNatureItem* plain = Find<cSurvivorNatureItem>("Plain");
    ASSERT_NE(plain, nullptr);
    plain->Prepare();
    EXPECT_EQ(plain->GetFallback(), Find<cSurvivorNatureItem>("First"));
    EXPECT_EQ(Find<cSurvivorNatureItem>("Second")->GetFallback(), nullptr);
    // The value is 20 from First, not 50 from Second, and it is also stored in mInherited. The
    // hearing range stays at Plain's own 3 although First has 9. Gun accuracy is set by neither,
    // so it reads as -1, the mark of an unset value.
    EXPECT_FLOAT_EQ(plain->GetInheritedValue(cSurvivorNatureItem::INHERITED_AWARENESS_RANGE), 20.0f);
    EXPECT_FLOAT_EQ(plain->mInherited[cSurvivorNatureItem::INHERITED_AWARENESS_RANGE], 20.0f);
    EXPECT_FLOAT_EQ(plain->GetInheritedValue(cSurvivorNatureItem::INHERITED_HEARING_RANGE), 3.0f);
    EXPECT_FLOAT_EQ(plain->GetInheritedValue(cSurvivorNatureItem::INHERITED_GUN_ACCURACY), -1.0f);
    // The list keeps the first 30 of the reactions and the container below it.
    ASSERT_EQ(plain->GetBehaviourCount(), cSurvivorNatureItem::MAX_BEHAVIOURS);
    EXPECT_NE(plain->GetBehaviour(0)->AsEventReaction(), nullptr);
    // The container of this nature has no default, so there is no fallback and its unset range
    // stays at -1.
    cSurvivorNatureItem* alone = Find<cSurvivorNatureItem>("Alone");
    alone->Prepare();
    EXPECT_EQ(alone->GetFallback(), nullptr);
    EXPECT_FLOAT_EQ(alone->GetInheritedValue(cSurvivorNatureItem::INHERITED_AWARENESS_RANGE), -1.0f);
    EXPECT_EQ(Find<cSurvivorNatureBehaviourItem>("Box")->AsEventReaction(), nullptr);
}

TEST_F(ActorItemsTest, AnEventReactionPostsForAtLeastFiveSecondsAndTestsTheEventValue) {
    // Four filters: operation 2 with two values, operation 1 with one value, a number that is no
    // known operation, and no operation at all.
    ASSERT_TRUE(Parse("cSurvivorNatureEventReaction Short { TimeToPost = 3 DataFilterOp1 = 2 DataValue1 = 1 "
                      "DataValue2 = 3 }\n"
                      "cSurvivorNatureEventReaction Equal { DataFilterOp1 = 1 DataValue1 = 2 }\n"
                      "cSurvivorNatureEventReaction Odd { DataFilterOp1 = 5 }\n"
                      "cSurvivorNatureEventReaction Any { TimeToPost = 7 }\n"));
    const cSurvivorNatureEventReaction* between =
        Find<cSurvivorNatureBehaviourItem>("Short")->AsEventReaction();
    ASSERT_NE(between, nullptr);
    // The 3 seconds asked for are raised to 5, while the 7 of the last definition is above the
    // minimum and is kept.
    EXPECT_FLOAT_EQ(between->mTimeToPost, 5.0f);
    // Operation 2 passes what lies strictly between its two values: with 1 and 3, 2 passes and
    // both ends fail.
    EXPECT_TRUE(between->PassesDataFilter(2.0f));
    EXPECT_FALSE(between->PassesDataFilter(3.0f));
    EXPECT_FALSE(between->PassesDataFilter(1.0f));
    const cSurvivorNatureEventReaction* equal = Find<cSurvivorNatureBehaviourItem>("Equal")->AsEventReaction();
    EXPECT_TRUE(equal->PassesDataFilter(2.0f));
    // Operation 1 asks for equality; a difference of 0.001 is already too much.
    EXPECT_FALSE(equal->PassesDataFilter(2.001f));
    // An unknown operation lets nothing through here, in contrast to a missing one, which below
    // passes even -100.
    EXPECT_FALSE(Find<cSurvivorNatureBehaviourItem>("Odd")->AsEventReaction()->PassesDataFilter(0.0f));
    const cSurvivorNatureEventReaction* any = Find<cSurvivorNatureBehaviourItem>("Any")->AsEventReaction();
    EXPECT_FLOAT_EQ(any->mTimeToPost, 7.0f);
    EXPECT_TRUE(any->PassesDataFilter(-100.0f));
}

// Behaviours that record their calls and write the command when told to.
std::vector<std::string>& Calls() {
    // One list serves all recording behaviours, so the order of calls across different objects can
    // be compared. It lives until the program ends, so a test clears it before the calls it wants
    // to see.
    static std::vector<std::string> calls;
    return calls;
}
// The base is a parameter so that an ordinary and a hostile behaviour record in the same way. Any
// difference in how the survivor treats the two then comes from the base class.
template <typename tBase>
class cRecordingBehaviour : public tBase {
public:
    // This makes Writes settable from the definition text, so each object can be told there
    // whether its Execute reports a written command.
    void RegisterProperties() override { RegisterAssetProperty<PROPERTY_TYPE_BOOL>("Writes", &mWrites); }
    // GetName comes from a base that depends on the template parameter, so it is found only
    // through this->. The prefix tells a reset apart from an execution, which records the bare
    // name.
    void Reset(cGameActor*) override { Calls().push_back(std::string("reset ") + this->GetName()); }
    bool Execute(cGameActor*, tActorCommand*, cAILogic*) override {
        Calls().push_back(this->GetName());
        return mWrites;
    }
    bool mWrites = false;
};
using cTestBehaviour = cRecordingBehaviour<cSurvivorBehaviourItem>;
using cTestHostile = cRecordingBehaviour<cHostileBehaviour>;

// The manager of the test below creates objects from this table alone, so each class its text
// names needs a row. The count of 3 passed to the manager has to follow the number of rows.
const tAssetClass BEHAVIOUR_TEST_ITEMS[] = {
    {"cSurvivorItem", &CreateAssetObject<cSurvivorItem>},
    {"cTestBehaviour", &CreateAssetObject<cTestBehaviour>},
    {"cTestHostile", &CreateAssetObject<cTestHostile>},
};

TEST(SurvivorBehaviours, TheFirstHostileBehaviourRunsFirstInPlaceOfTheBuiltInOneAndTheListStopsAtTen) {
    // Declared before the manager, the fixture is destroyed after it and so is still there while
    // the manager's items go.
    testfamily::cFamilyFixture family;
    cItemManager items{BEHAVIOUR_TEST_ITEMS, 3};
    cItemManager::SetInstance(&items);
    std::string text = std::string("cSurvivorItem srv { ") + SKELETONS +
                       "cTestBehaviour A { } cTestBehaviour B { Writes = \"true\" } cTestHostile H { } "
                       "cTestHostile H2 { } ";
    // With these ten the survivor has 14 behaviours: A, B, H, H2 and X0 to X9. H moves to the
    // front and the others keep their order, so the list is H, A, B, H2 and X0 to X5, and the last
    // four find no room.
    for (int32_t i = 0; i < cSurvivorItem::MAX_BEHAVIOURS; ++i) text += "cTestBehaviour X" + std::to_string(i) + " { } ";
    text += "}\ncSurvivorItem plain { " + std::string(SKELETONS) + "cTestBehaviour C { } }\n";
    const char* cursor = text.c_str();
    ASSERT_TRUE(items.ParseFile(text.c_str(), &cursor, nullptr, 0, "behaviours_test.txt"));
    cSurvivorItem* survivor = AsItem<cSurvivorItem>(items.FindByName("srv", nullptr));
    ASSERT_NE(survivor, nullptr);
    Calls().clear();
    survivor->SetUpBehaviours(nullptr);
    // The second call shows that the list is rebuilt and not added to: it still holds ten, with H
    // in front. Both calls reset every listed behaviour, which makes the 20 recorded calls checked
    // below.
    survivor->SetUpBehaviours(nullptr);
    ASSERT_EQ(survivor->GetBehaviourCount(), cSurvivorItem::MAX_BEHAVIOURS);
    EXPECT_STREQ(survivor->GetBehaviour(0)->GetName(), "H");
    EXPECT_STREQ(survivor->GetBehaviour(1)->GetName(), "A");
    // Only the first hostile behaviour is moved; H2 stays in its place after B.
    EXPECT_STREQ(survivor->GetBehaviour(3)->GetName(), "H2");
    EXPECT_FALSE(survivor->mBuiltInHostileEnabled);
    EXPECT_EQ(Calls().size(), 2u * cSurvivorItem::MAX_BEHAVIOURS);
    EXPECT_EQ(Calls().front(), "reset H");
    Calls().clear();
    // The run stops at the first behaviour that returns true. H and A return false, B writes, and
    // H2 is never asked, so the last behaviour is index 2. The null arguments do no harm because
    // the recording behaviours ignore them.
    EXPECT_TRUE(survivor->RunBehaviours(nullptr, nullptr, nullptr));
    EXPECT_EQ(Calls(), (std::vector<std::string>{"H", "A", "B"}));
    EXPECT_EQ(survivor->mLastBehaviour, 2);
    // Without a hostile child the built-in one stays on; nothing that writes gives false.
    cSurvivorItem* plain = AsItem<cSurvivorItem>(items.FindByName("plain", nullptr));
    plain->SetUpBehaviours(nullptr);
    EXPECT_TRUE(plain->mBuiltInHostileEnabled);
    EXPECT_FALSE(plain->RunBehaviours(nullptr, nullptr, nullptr));
    // When no behaviour writes, there is no last one, and the index is -1, not that of the last
    // one tried.
    EXPECT_EQ(plain->mLastBehaviour, -1);
    // The manager is a local of this test, so the global pointer to it is cleared before it goes
    // out of scope.
    cItemManager::SetInstance(nullptr);
}

}  // namespace
