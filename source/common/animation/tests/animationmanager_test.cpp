// The animation manager's tables and lookups: state names, the class table, the property registry,
// the class arrays and category lists, and the blender and transitioner lookups of a state.
#include "source/common/animation/animationmanager.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "library/systemlib/common/filesystem.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/testing/testsupport.h"
#include "source/common/animation/actiontreatment.h"
#include "source/common/animation/tests/animationtesting.h"
#include "source/common/animation/viewportshape.h"

namespace {

TEST(AnimStateNames, NameEveryStateByItsIdAndFindItWithoutRegardToCase) {
    struct tCase {
        int32_t mId;
        const char* mName;
    };
    // The sample takes in both ends of the id range, 0 and 890, and names that begin with a small
    // letter, since the table's own spelling must come back unchanged.
    const tCase cases[] = {{0, "AbilityGainedReaction"}, {20, "armyidle"},  {450, "NullState"},
                           {624, "RemoteControlPing"},   {812, "thugidle"}, {890, "ZombieWalk"}};
    for (const tCase& c : cases) {
        EXPECT_STREQ(cAnimationManager::GetAnimStateName(c.mId), c.mName) << c.mId;
        EXPECT_EQ(FindAnimStateNoCase(c.mName), c.mId);
    }
    EXPECT_EQ(FindAnimStateNoCase("remotecontrolPING"), 624);
    EXPECT_EQ(FindAnimStateNoCase("RunJumpCWithNPC"), 643);
    // The last two are one character too short and one too long, so a lookup that only compared a
    // common prefix would be caught.
    for (const char* unknown : {"", "NoSuchState", "RemoteControlPin", "RemoteControlPingg"})
        EXPECT_EQ(FindAnimStateNoCase(unknown), ANIMSTATE_MAX) << unknown;
    // A null name gets the same answer as an unknown one, so callers have a single value to test
    // for.
    EXPECT_EQ(FindAnimStateNoCase(nullptr), ANIMSTATE_MAX);
    // Ids come from files and peers: anything outside 0 to 890 has no name.
    for (int32_t id : {ANIMSTATE_MAX, -1, 5000, INT32_MIN}) EXPECT_EQ(cAnimationManager::GetAnimStateName(id), nullptr);
    // The id type folds values outside the range into ANIMSTATE_MAX when it is made, while 890,
    // the last real state, passes unchanged.
    EXPECT_EQ(tAnimStateId(891).Get(), ANIMSTATE_MAX);
    EXPECT_EQ(tAnimStateId(-7).Get(), ANIMSTATE_MAX);
    EXPECT_EQ(tAnimStateId(890).Get(), 890);
}

TEST(StateGraphClasses, KnowEachClassByIndexNameAndCategories) {
    struct tCase {
        int32_t mIndex;
        const char* mName;
        int32_t mLookup;
        int32_t mReported;
    };
    // The last two columns are eStateGraphCategory values, for example 4 for CATEGORY_ANIMSTATE.
    // They agree except for classes 67 and 73, which are looked up as a pose warper (11) and a
    // chooser (12) but both report CATEGORY_TIMEWARPER (9).
    const tCase cases[] = {
        {0, "cAnimRef", 0, 0},
        {2, "cGenericAnimState", 4, 4},
        {7, "cAnimEvent", 1, 1},
        {14, "cBoolTransitioner", 6, 6},
        {19, "cChooserEntryFloat", 15, 15},
        {26, "cViewportShape", 13, 13},
        {27, "cActionTreatment", 17, 17},
        {36, "cWheelBarrowDumpingPositionWarper", 10, 10},
        {59, "cRollableTimeWarper", 9, 9},
        {67, "cBikeLeanChooserWarper", 11, 9},
        {72, "cRideableWarper", 10, 10},
        {73, "cRideableChooserWarper", 12, 9},
        {85, "cAudioAnimEvent", 2, 2},
        {86, "cHashAudioAnimEvent", 3, 3},
        {130, "cZombieTimeScale", 1, 1},
        {156, "cAwardPPEvent", 1, 1},
    };
    for (const tCase& c : cases) {
        const tStateGraphClass* entry = GetStateGraphClass(c.mIndex);
        // An assertion rather than an expectation, because the lines after it dereference the
        // entry.
        ASSERT_NE(entry, nullptr) << c.mIndex;
        EXPECT_STREQ(entry->mName, c.mName);
        EXPECT_EQ(entry->mLookupCategory, c.mLookup) << c.mName;
        EXPECT_EQ(entry->mCategory, c.mReported) << c.mName;
        const int32_t length = static_cast<int32_t>(std::string(c.mName).size());
        EXPECT_EQ(cStateGraphObjectFactory::ClassIndexFromName(c.mName, length), c.mIndex);
    }
    // These are the first indices outside the table on either side, 156 being the last class.
    EXPECT_EQ(GetStateGraphClass(-1), nullptr);
    EXPECT_EQ(GetStateGraphClass(157), nullptr);
    // The hash is taken with the case kept, so only a hash of the right case finds a class; the text
    // is then compared without regard to case.
    EXPECT_EQ(cStateGraphObjectFactory::ClassIndexFromName("canimref", 8), -1);
    // The caller may hand in a hash it already has. With the hash of the correctly written name,
    // text in capitals still finds class 0, which shows that the hash and the text follow
    // different case rules.
    EXPECT_EQ(cStateGraphObjectFactory::ClassIndexFromName("CANIMREF", 8, HashName("cAnimRef")), 0);
    EXPECT_EQ(cStateGraphObjectFactory::ClassIndexFromName("cAnimRefX", 8), 0);  // the length decides
    EXPECT_EQ(cStateGraphObjectFactory::ClassIndexFromName("cAnimRe", 7), -1);
    EXPECT_FALSE(cStateGraphObjectFactory::IsStateGraphClassName("cNoSuchClass", 12, HashName("cNoSuchClass")));
}

TEST(PropertyRegistry, KeepsFiftyEntriesAndConvertsValuesByType) {
    // This test reads the log from standard output, so the switch is held at 0 here. The
    // state-graph loading test further down sets it to 1 to keep the log quiet.
    testsupport::cFinalSwitch logging(0);
    float numbers[51] = {};
    // The class index puts "cAnimRef" into the expected log line. That line comes once per class
    // in a process, so no earlier test may overflow the registry under this class.
    ResetPropertyRegistry(CLASS_cAnimRef);
    testing::internal::CaptureStdout();
    // Indices 0 to 49 fill the registry and index 50, named "Extra", is the one that finds it
    // full.
    for (int32_t i = 0; i < 51; ++i)
        RegisterAnimProperty(i == 50 ? "Extra" : "Entry", ANIM_PROPERTY_FLOAT, &numbers[i]);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "[ANIM] The property registry is full (50): cAnimRef drops its property \"Extra\" and those after it\n");
    // The refused 51st entry raises neither the count nor the high mark.
    EXPECT_EQ(GetAnimPropertyCount(), 50);
    EXPECT_EQ(GetAnimPropertyHighMark(), 50);
    ResetPropertyRegistry(CLASS_cAnimRef);
    EXPECT_EQ(GetAnimPropertyCount(), 0);
    // The high mark outlives the reset. As 50 is also the most it can reach, this holds whatever
    // ran before.
    EXPECT_EQ(GetAnimPropertyHighMark(), 50);

    bool flag = false;
    int32_t number = 0;
    float decimal = 0.0f;
    cStringName text;
    uint32_t hash = 0;
    RegisterAnimProperty("Looping", ANIM_PROPERTY_BOOL, &flag);
    RegisterAnimProperty("Dest", ANIM_PROPERTY_INT, &number);
    RegisterAnimProperty("Duration", ANIM_PROPERTY_FLOAT, &decimal);
    RegisterAnimProperty("AnimRefName", ANIM_PROPERTY_STRING, &text);
    RegisterAnimProperty("CustomAction", ANIM_PROPERTY_HASHED_TEXT, &hash);
    // Passes explicit lengths, as a reader does that points into the file's text.
    auto set = [](const char* name, const char* value) {
        return SetAnimProperty(name, static_cast<int32_t>(std::string(name).size()), value,
                               static_cast<int32_t>(std::string(value).size()));
    };
    struct tBool {
        const char* mValue;
        bool mSet;
    };
    for (const tBool& c : {tBool{"true", true}, tBool{"TRUE", true}, tBool{"tRuE", true}, tBool{"1", false},
                           tBool{"yes", false}, tBool{"tru", false}, tBool{"truer", false}}) {
        // The flag starts as the opposite of the expected result, so a call that stored nothing
        // would fail the check.
        flag = !c.mSet;
        EXPECT_TRUE(set("Looping", c.mValue));
        EXPECT_EQ(flag, c.mSet) << c.mValue;
    }
    struct tInt {
        const char* mValue;
        int32_t mNumber;
    };
    // The number of digits counts as well as the value: "000000000007" has 12 digits and so gives
    // the largest integer, although it spells 7. Text without a leading digit gives 0, and "12ab"
    // stops at the first letter.
    for (const tInt& c :
         {tInt{"636", 636}, tInt{"-12", -12}, tInt{"3000000000", 2147483647}, tInt{"-3000000000", INT32_MIN},
          tInt{"000000000007", 2147483647}, tInt{"12ab", 12}, tInt{"ab", 0}, tInt{"-", 0},
          tInt{"2147483647", 2147483647}, tInt{"-2147483648", INT32_MIN}}) {
        EXPECT_TRUE(set("Dest", c.mValue));
        EXPECT_EQ(number, c.mNumber) << c.mValue;
    }
    EXPECT_TRUE(set("duration", "-2.5e1"));  // names match without regard to case
    EXPECT_FLOAT_EQ(decimal, -25.0f);
    // The empty value has to replace the -25 left by the step before, not leave it standing.
    EXPECT_TRUE(set("Duration", ""));
    EXPECT_FLOAT_EQ(decimal, 0.0f);
    EXPECT_TRUE(set("AnimRefName", "Walk_Anim"));
    EXPECT_STREQ(text.GetText(), "Walk_Anim");
    EXPECT_TRUE(set("CustomAction", "Phone"));
    EXPECT_EQ(hash, HashName("Phone"));
    EXPECT_TRUE(set("CustomAction", ""));
    EXPECT_EQ(hash, 0u);
    // The 5 is a marker: neither a shortened nor a lengthened form of "Dest" may match the entry
    // and change it.
    number = 5;
    EXPECT_FALSE(set("Des", "7"));
    EXPECT_FALSE(set("Destination", "7"));
    EXPECT_EQ(number, 5);
}

TEST(PropertyRegistry, BelongsToTheMainThread) {
    // Makes this thread the owner if no earlier test has done so. Without it the second thread
    // could be the first to reset the registry and would claim it without an assertion.
    ResetPropertyRegistry();
    testsupport::cAssertRecorder::Clear();
    std::thread other([] { ResetPropertyRegistry(); });
    // Joining before the recorder is read means that the two threads do not use the registry or
    // the recorder at the same time.
    other.join();
    EXPECT_TRUE(testsupport::cAssertRecorder::Saw("main thread only"));
    // The assertion was expected, so it is removed and a later test does not find it.
    testsupport::cAssertRecorder::Clear();
}

TEST_F(cAnimationManagerTest, ASecondCreateGivesNullAndTheFirstManagerStays) {
    EXPECT_EQ(cAnimationManager::Create(), nullptr);
    EXPECT_EQ(cAnimationManager::Instance(), mManager);
    // Loading after the refused second Create shows that the first manager still works, not merely
    // that its pointer is unchanged.
    EXPECT_TRUE(Load("cViewportShape A\n{\n}\n"));
    EXPECT_NE(mManager->FindObjectByNameText(CATEGORY_VIEWPORT, "A"), nullptr);
}

TEST_F(cAnimationManagerTest, ListsAndDefaultArraysHaveTheirCapacities) {
    // Walks through all the categories, so one that gains a list or changes its capacity has to be
    // entered here. A capacity of 0 stands for a category without a list.
    for (int32_t category = 0; category < NUM_STATE_GRAPH_CATEGORIES; ++category) {
        const int32_t expected = category == CATEGORY_ANIMSTATE         ? 915
                                 : category == CATEGORY_VIEWPORT        ? 50
                                 : category == CATEGORY_TESTSTATE       ? 5
                                 : category == CATEGORY_ACTIONTREATMENT ? 20
                                                                        : 0;
        EXPECT_EQ(mManager->GetCategoryCapacity(category), expected) << STATE_GRAPH_CATEGORY_NAMES[category];
    }
    for (int32_t classIndex = 0; classIndex < NUM_STATE_GRAPH_CLASSES; ++classIndex) {
        // Viewport shapes and action treatments have arrays of 20 before a file announces a size.
        // The other classes have none until a directive comes.
        const bool preset = classIndex == CLASS_cViewportShape || classIndex == CLASS_cActionTreatment;
        EXPECT_EQ(mManager->GetClassArrayCount(classIndex), preset ? 20 : 0) << GetStateGraphClassName(classIndex);
    }
    EXPECT_EQ(mManager->GetStateNodeCount(), 0);
    EXPECT_EQ(mManager->GetStateNode(0), nullptr);
}

TEST_F(cAnimationManagerTest, ClassArraysHoldExactlyWhatWasAnnounced) {
    testsupport::cFinalSwitch logging(0);
    struct tCase {
        int32_t mCount;
        bool mAccepted;
    };
    // The order matters: the refused counts come first, then the largest allowed one, 65536, and
    // then 3, which replaces that array because no object has been made from it yet.
    for (const tCase& c : {tCase{0, false}, tCase{-1, false}, tCase{65537, false}, tCase{INT32_MAX, false},
                           tCase{65536, true}, tCase{3, true}}) {
        testing::internal::CaptureStdout();
        EXPECT_EQ(mManager->AllocateClassArray(CLASS_cAnimRef, c.mCount), c.mAccepted) << c.mCount;
        const std::string log = testing::internal::GetCapturedStdout();
        // A refusal must leave a log line and an accepted size must leave none.
        EXPECT_EQ(log.empty(), c.mAccepted) << log;
    }
    EXPECT_EQ(mManager->GetClassArrayCount(CLASS_cAnimRef), 3);
    cStateGraphObject* objects[3];
    for (cStateGraphObject*& object : objects) {
        object = mManager->CreateObject("cAnimRef", 8);
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->mClassIndex, CLASS_cAnimRef);
        EXPECT_EQ(object->GetCategory(), CATEGORY_ANIMREF);
    }
    EXPECT_NE(objects[0], objects[1]);
    testing::internal::CaptureStdout();
    // Two different refusals: the fourth cAnimRef exceeds the 3 announced, while cAnimGroup was
    // never announced at all. Each has its own log line below.
    EXPECT_EQ(mManager->CreateObject(CLASS_cAnimRef), nullptr);
    EXPECT_EQ(mManager->CreateObject(CLASS_cAnimGroup), nullptr);
    // Objects made stay where they are: no directive may move them.
    EXPECT_FALSE(mManager->AllocateClassArray(CLASS_cAnimRef, 10));
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "[ANIM] The array of cAnimRef is full: the file announced 3 objects\n"
              "[ANIM] No objects of cAnimGroup were announced: a size directive must come before the first\n"
              "[ANIM] A size directive for cAnimRef comes after 3 of its objects were made\n");
    // The refused creation and the refused directive leave the count of used objects as it was.
    EXPECT_EQ(mManager->GetClassUsedCount(CLASS_cAnimRef), 3);
    // An unused array, as the viewport shapes' first one, is replaced.
    EXPECT_TRUE(mManager->AllocateClassArray(CLASS_cViewportShape, 100));
    // The new size takes the place of the preset 20 and is not added to it.
    EXPECT_EQ(mManager->GetClassArrayCount(CLASS_cViewportShape), 100);
    // The two chooser warpers act as time warpers wherever objects are sorted by category.
    ASSERT_TRUE(mManager->AllocateClassArray(CLASS_cBikeLeanChooserWarper, 1));
    EXPECT_EQ(mManager->CreateObject(CLASS_cBikeLeanChooserWarper)->GetCategory(), CATEGORY_TIMEWARPER);
}

TEST_F(cAnimationManagerTest, AllTheArraysTogetherHoldABoundedNumberOfObjects) {
    testsupport::cFinalSwitch logging(0);
    // Three full arrays hold 3 x 65536 = 196608 objects. Classes 0 to 2 are used, which keeps
    // clear of the two classes with preset arrays.
    for (int32_t i = 0; i < 3; ++i) ASSERT_TRUE(mManager->AllocateClassArray(CLASS_cAnimRef + i, 65536));
    // 65496 more objects and the 40 preset ones bring the total to 262144, exactly the limit, so
    // this directive must still be accepted.
    ASSERT_TRUE(mManager->AllocateClassArray(CLASS_cAnimEvent, 65536 - 40));  // 40 shapes and treatments
    testing::internal::CaptureStdout();
    // A single further object makes 262145 and is refused, although its own class is far below the
    // limit for one array.
    EXPECT_FALSE(mManager->AllocateClassArray(CLASS_cGenericTransitioner, 1));
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "[ANIM] A size directive for cGenericTransitioner would make 262145 objects in all; at most 262144 are "
              "allowed\n");
    // A smaller array in the place of one not yet used makes room again.
    EXPECT_TRUE(mManager->AllocateClassArray(CLASS_cAnimEvent, 100));
    EXPECT_TRUE(mManager->AllocateClassArray(CLASS_cGenericTransitioner, 1));
}

TEST_F(cAnimationManagerTest, AFullListKeepsItsObjectsAndSaysSoOncePerClass) {
    testsupport::cFinalSwitch logging(0);
    // With room for 60 shapes in the class array, it is the category list of 50 that fills first.
    ASSERT_TRUE(mManager->AllocateClassArray(CLASS_cViewportShape, 60));
    testing::internal::CaptureStdout();
    // Shapes 0 to 49 enter the list and 50 to 54 are refused. Those five refusals together give
    // the single log line expected below.
    for (int32_t i = 0; i < 55; ++i) {
        cStateGraphObject* shape = mManager->CreateObject(CLASS_cViewportShape);
        shape->mNameOrNumber = static_cast<uint32_t>(i);
        EXPECT_EQ(mManager->AddToCategory(shape), i < 50) << i;
    }
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "[ANIM] The Viewport list is full (50): further top-level cViewportShape objects are not kept in it\n");
    EXPECT_EQ(mManager->GetCategoryCount(CATEGORY_VIEWPORT), 50);
    // Number 49 was the last one kept and sits at position 49. Number 52 was made as an object
    // too, but this lookup goes by the list and does not find it.
    EXPECT_EQ(mManager->FindObjectById(CATEGORY_VIEWPORT, 49), mManager->GetCategoryObject(CATEGORY_VIEWPORT, 49));
    EXPECT_EQ(mManager->FindObjectById(CATEGORY_VIEWPORT, 52), nullptr);
    // A category without a list keeps nothing, quietly.
    ASSERT_TRUE(mManager->AllocateClassArray(CLASS_cAnimRef, 1));
    testing::internal::CaptureStdout();
    // Unlike a full list, a category that has no list refuses the object without a log line.
    EXPECT_FALSE(mManager->AddToCategory(mManager->CreateObject(CLASS_cAnimRef)));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST_F(cAnimationManagerTest, CopiesAListSortedByNumberAsUnsignedValues) {
    // The states are listed in file order as 12, -1, 3 and 7. That order decides which ones a
    // short copy contains.
    ASSERT_TRUE(
        Load("#cGenericAnimState 4\ncGenericAnimState 12 {}\ncGenericAnimState -1 {}\n"
             "cGenericAnimState 3 {}\ncGenericAnimState 7 {}\n"));
    // Room for three of the four: the copy takes 12, -1 and 3 and sorts them afterwards, so 7 is
    // absent although it is smaller than 12. A signed comparison would have put -1 first.
    cStateGraphObject* sorted[3] = {};
    ASSERT_EQ(mManager->CopyCategorySorted(CATEGORY_ANIMSTATE, sorted, 3), 3);
    // The first three of the list, -1 being 0xFFFFFFFF.
    EXPECT_EQ(sorted[0]->mNameOrNumber, 3u);
    EXPECT_EQ(sorted[1]->mNameOrNumber, 12u);
    EXPECT_EQ(sorted[2]->mNameOrNumber, 0xFFFFFFFFu);
}

TEST_F(cAnimationManagerTest, AppendsAChildAtTheEndOfItsChainOnlyOnce) {
    ASSERT_TRUE(mManager->AllocateClassArray(CLASS_cAnimRef, 3));
    cStateGraphObject* a = mManager->CreateObject(CLASS_cAnimRef);
    cStateGraphObject* b = mManager->CreateObject(CLASS_cAnimRef);
    cStateGraphObject* c = mManager->CreateObject(CLASS_cAnimRef);
    // The first argument is the head of the sibling chain, not the parent. The result counts the
    // links followed to its end: none for b, one for c.
    EXPECT_EQ(cStateGraphObjectFactory::AppendChild(a, b), 0);
    EXPECT_EQ(cStateGraphObjectFactory::AppendChild(a, c), 1);
    // Linking c behind itself would make the chain endless for whoever walks it, so this call only
    // reports the two links it followed.
    EXPECT_EQ(cStateGraphObjectFactory::AppendChild(a, c), 2);  // already the last one: no loop
    EXPECT_EQ(a->mNextSibling, b);
    EXPECT_EQ(b->mNextSibling, c);
    EXPECT_EQ(c->mNextSibling, nullptr);
}

TEST_F(cAnimationManagerTest, FindsNamedObjectsOnlyByTheirExactNames) {
    // Two objects of different categories share one name, so the lookups below must keep the
    // categories apart.
    ASSERT_TRUE(
        Load("cViewportShape MainView_4x3\n{\n\tX = \"0\"\n\tY = \"0\"\n\tWidth = \"1\"\n\tHeight = \"1\"\n"
             "\tAspect = \"1.333\"\n}\ncActionTreatment MainView_4x3\n{\n}\n"));
    const cStateGraphObject* shape = mManager->FindObjectByNameText(CATEGORY_VIEWPORT, "MainView_4x3");
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->mClassIndex, CLASS_cViewportShape);
    EXPECT_FLOAT_EQ(static_cast<const cViewportShape*>(shape)->mAspect, 1.333f);
    // Case counts for object names, unlike the state names in the first test.
    EXPECT_EQ(mManager->FindObjectByNameText(CATEGORY_VIEWPORT, "mainview_4x3"), nullptr);
    EXPECT_EQ(mManager->FindObjectByNameText(CATEGORY_VIEWPORT, "MainView_4x"), nullptr);
    EXPECT_EQ(mManager->FindObjectByName(CATEGORY_VIEWPORT, "MainView_4x3", 12), shape);
    // Only the first 12 characters belong to the name, so the X behind them is ignored and the
    // same shape is found.
    EXPECT_EQ(mManager->FindObjectByName(CATEGORY_VIEWPORT, "MainView_4x3X", 12), shape);
    EXPECT_EQ(mManager->FindObjectByName(CATEGORY_VIEWPORT, "MainView_4x", 11), nullptr);
    // An object named by a word carries the word's hash as its number, so a lookup by id reaches
    // it as well.
    EXPECT_EQ(mManager->FindObjectById(CATEGORY_VIEWPORT, HashName("MainView_4x3")), shape);
    EXPECT_EQ(mManager->FindObjectByNameText(CATEGORY_ACTIONTREATMENT, "MainView_4x3")->mClassIndex,
              CLASS_cActionTreatment);
    // There are 19 categories, so 99 lies outside them and must give null rather than read past
    // the lists.
    EXPECT_EQ(mManager->FindObjectByNameText(99, "MainView_4x3"), nullptr);
}

// Walk (871) leaves for WalkToIdle (874) through two transitioners and blends there; it also has a
// transitioner towards Run (636).
const char* const WALK_STATES =
    "#cGenericAnimState 3\n#cGenericTransitioner 4\n#cImmediateTransitioner 1\n#cGenericBlender 2\n"
    "cGenericAnimState 871\n{\n"
    "\tcGenericTransitioner ToRun { Dest = \"636\" }\n"
    "\tcGenericTransitioner ToIdleA { Dest = \"874\" }\n"
    "\tcGenericBlender BlendRun { Dest = \"636\" }\n"
    "\tcImmediateTransitioner ToIdleB { Dest = \"874\" }\n"
    "\tcGenericTransitioner ToIdleC { Dest = \"874\" }\n"
    "\tcGenericTransitioner ToIdleD { Dest = \"874\" }\n"
    "\tcGenericBlender BlendIdle { Dest = \"874\" }\n"
    "}\n"
    "cGenericAnimState 874 {}\ncGenericAnimState 636 {}\n";

TEST_F(cAnimationManagerTest, FindsTheBlenderAndTransitionersOfAChangeOrTheDefaults) {
    testsupport::cTempFolder folder;
    const std::string path = folder.File("walk.txt");
    // LoadStateGraph takes a path, so the text is first written to a file in a temporary folder.
    ASSERT_TRUE(WriteWholeFile(path.c_str(), WALK_STATES, static_cast<uint32_t>(std::string(WALK_STATES).size())));
    {
        testsupport::cFinalSwitch quiet(1);  // most states have no node here
        ASSERT_TRUE(mManager->LoadStateGraph(path.c_str()));
    }
    // The node table and the category list must lead to the same object, not to two copies of
    // state 871.
    ASSERT_EQ(mManager->GetStateNode(871), mManager->FindObjectById(CATEGORY_ANIMSTATE, 871));
    ASSERT_NE(mManager->GetStateNode(871), nullptr);

    // BlendIdle is the last child of the state, so the search has to pass the transitioners and
    // also BlendRun, whose destination is 636.
    const cAnimStateBlender* toIdle = mManager->FindBlender(871, 874);
    // Checked first, because a failed search also gives a valid pointer, the default blender, and
    // not null.
    ASSERT_NE(toIdle, mManager->GetDefaultBlender());
    EXPECT_EQ(toIdle->mDest, 874);
    EXPECT_EQ(toIdle->mNameOrNumber, HashName("BlendIdle"));
    EXPECT_EQ(mManager->FindBlender(871, 636)->mNameOrNumber, HashName("BlendRun"));
    EXPECT_EQ(mManager->FindBlender(874, 871), mManager->GetDefaultBlender());  // no blender child
    EXPECT_EQ(mManager->FindBlender(871, 0), mManager->GetDefaultBlender());    // no node for 0
    // Ids outside the range, as source or as destination, lead to the default blender too, so
    // callers need no check of their own before asking.
    EXPECT_EQ(mManager->FindBlender(ANIMSTATE_MAX, 874), mManager->GetDefaultBlender());
    EXPECT_EQ(mManager->FindBlender(871, ANIMSTATE_MAX), mManager->GetDefaultBlender());
    EXPECT_EQ(mManager->FindBlender(-5, 100000), mManager->GetDefaultBlender());

    // The list holds three transitioners at most, in file order. ToIdleB is of another class than
    // its neighbours but keeps its place, since the category and the destination decide. ToRun is
    // skipped for its destination 636.
    const tTransitionerList idle = mManager->GetTransitioners(871, 874);
    ASSERT_EQ(idle.mCount, 3);  // the fourth is left out
    EXPECT_EQ(idle.mTransitioners[0]->mNameOrNumber, HashName("ToIdleA"));
    EXPECT_EQ(idle.mTransitioners[1]->mNameOrNumber, HashName("ToIdleB"));
    EXPECT_EQ(idle.mTransitioners[2]->mNameOrNumber, HashName("ToIdleC"));
    const tTransitionerList run = mManager->GetTransitioners(871, 636);
    ASSERT_EQ(run.mCount, 1);
    EXPECT_EQ(run.mTransitioners[0]->mNameOrNumber, HashName("ToRun"));
    // A state without transitioners, one without a node and ids outside the range give the same
    // answer: a list of one holding the default, so a caller does not meet an empty list here.
    for (int32_t state : {874, ANIMSTATE_MAX, 0, -1}) {
        const tTransitionerList none = mManager->GetTransitioners(state, 871);
        ASSERT_EQ(none.mCount, 1) << state;
        EXPECT_EQ(none.mTransitioners[0], mManager->GetDefaultTransitioner());
    }
    // The default's destination of 0 is also the id of a real state, so the default is recognised
    // by its pointer and not by mDest.
    EXPECT_EQ(mManager->GetDefaultTransitioner()->mDest, 0);
}

}  // namespace
