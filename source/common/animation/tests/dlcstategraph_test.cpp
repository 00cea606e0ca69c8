// Downloaded state graphs: a package's file inserts animation references and chooser entries under
// the main graph's states, the seventeenth file is refused, and a file that does not read inserts and
// keeps nothing.
#include "source/common/animation/dlcstategraphmanager.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/testing/testsupport.h"
#include "source/common/ai/environmentmanager/gameobjectfactory.h"
#include "source/common/animation/animchoosers.h"
#include "source/common/animation/animstateworkspace.h"
#include "source/common/animation/chooseractorquery.h"
#include "source/common/animation/tests/animationtesting.h"

namespace {

// The skeleton kind the category chooser reads, and the animations that are loaded.
class cSkeletonQuery : public cChooserActorQuery {
public:
    bool GetWord(const cGameActor*, eChooserWord word, int32_t* value) const override {
        if (word != CHOOSER_WORD_SKELETON_KIND) return false;
        *value = mSkeleton;
        return true;
    }
    bool IsAnimationLoaded(uint32_t hash) const override { return mLoaded.count(hash) != 0; }

    int32_t mSkeleton = 1;  // a category value of 2
    std::set<uint32_t> mLoaded;
};

// State 10 holds reference 1 and a category chooser by skeleton whose only entry (0) names it; state
// 11 has no chooser. Records name them by their state names.
const char* const MAIN_GRAPH =
    "cGenericAnimState 10 {\n"
    "  cAnimRef 1 { File = \"100\" }\n"
    "  cCategoryChooser BySkeleton { ChooserType = \"SKELETON\"\n"
    "    cChooserEntryInt Default { Anim = \"1\" Value = \"0\" }\n"
    "  }\n"
    "}\n"
    "cGenericAnimState 11 { cAnimRef 1 { File = \"200\" } }\n";

const std::string STATE_10 = ANIMSTATE_NAMES[10];
const std::string STATE_11 = ANIMSTATE_NAMES[11];

std::string Record(const std::string& state, const std::string& children) {
    return "cInsertStategraphAnimation Insert { AnimStateName = \"" + state + "\"\n" + children + "}\n";
}

// The package's reference 7, named by text, and the entry that makes it the choice for value 2.
const std::string WAVE_REF = "  cDLCAnimRef 7 { AnimRefName = \"dlc_wave.anm\" Looping = \"true\" }\n";
const std::string WAVE_ENTRY = "  cDLCChooserEntryInt WaveEntry { Anim = \"7\" Value = \"2\" }\n";

int32_t ChainLength(const cStateGraphObject* first, int32_t limit = 1000) {
    int32_t count = 0;
    for (const cStateGraphObject* link = first; link != nullptr && count <= limit; link = link->mNextSibling) ++count;
    return count;
}

class DLCStateGraph : public cAnimationManagerTest {
protected:
    void SetUp() override {
        ASSERT_NE(cGameObjectFactory::CreateInstance(), nullptr);
        cAnimationManagerTest::SetUp();
        SetChooserActorQuery(&mQuery);
        mQuery.mLoaded = {100, HashName("dlc_wave.anm")};
        ASSERT_TRUE(LoadGraph(MAIN_GRAPH));
        mState = static_cast<cAnimState*>(mManager->GetStateNode(10));
        ASSERT_NE(mState, nullptr);
        ASSERT_NE(mState->mChooser, nullptr);
        mWorkspace.mState = 10;
        mWorkspace.mStateNode = mState;
        mBaseline = cGameObjectFactory::Instance()->GetTotalNumUsed();
    }
    void TearDown() override {
        SetChooserActorQuery(nullptr);
        cAnimationManagerTest::TearDown();
        // Every downloaded object went back to the factory with the animation manager.
        EXPECT_EQ(cGameObjectFactory::Instance()->GetTotalNumUsed(), 0);
        cGameObjectFactory::DestroyInstance();
    }
    // The file written into the test's folder, loaded through the animation manager.
    bool LoadPackageFile(const std::string& text, const std::string& name = "graph.txt") {
        const std::string path = mFolder.File(name);
        std::ofstream(path, std::ios::binary) << text;
        return mManager->LoadDLCStateGraph(path.c_str());
    }
    int32_t Choose() {
        tChooserOutput outputs[NUM_CHOOSER_OUTPUTS] = {};
        mState->mChooser->Choose(nullptr, outputs, &mWorkspace, true);
        return outputs[0].mAnim;
    }

    testsupport::cTempFolder mFolder;
    cSkeletonQuery mQuery;
    cAnimStateWorkspace mWorkspace;
    cAnimState* mState = nullptr;
    int32_t mBaseline = 0;
};

TEST_F(DLCStateGraph, APackageReferenceAndItsEntryBecomeChoosableAndASecondLoadAppendsAgain) {
    EXPECT_EQ(Choose(), 1);  // value 2 has no entry yet: the default entry's animation
    const std::string file = Record(STATE_10, WAVE_REF + WAVE_ENTRY);
    testsupport::cFinalSwitch logging(0);
    testing::internal::CaptureStdout();
    ASSERT_TRUE(LoadPackageFile(file));
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("state 10 " + STATE_10 + " takes 1 animation references and 1 chooser entries"),
              std::string::npos)
        << log;
    EXPECT_EQ(Choose(), 7);
    const cAnimRef* wave = FindAnimRefById(mState, 7);
    ASSERT_NE(wave, nullptr);
    EXPECT_EQ(wave->mAnimHash, HashName("dlc_wave.anm"));  // the name's hash, not "File"
    EXPECT_TRUE(wave->IsLooping());
    cDLCStateGraphManager& first = *mManager->GetDLCStateGraphManager(0);
    EXPECT_TRUE(first.IsLoaded());
    EXPECT_EQ(first.GetObjectCount(), 3);

    // The same file again takes the next manager and appends its own two objects behind the first.
    ASSERT_TRUE(LoadPackageFile(file));
    EXPECT_TRUE(mManager->GetDLCStateGraphManager(1)->IsLoaded());
    EXPECT_EQ(ChainLength(mState->mChooser->mFirstChild), 3);
    EXPECT_EQ(ChainLength(mState->mFirstChild), 4);  // reference 1, the chooser, reference 7 twice
    EXPECT_EQ(Choose(), 7);

    // Peers and replays name the downloaded references by their places after the class's own two.
    const cStateGraphObject* second = mManager->GetDLCStateGraphManager(1)->GetObject(1);
    ASSERT_EQ(second->GetCategory(), CATEGORY_ANIMREF);
    const struct {
        const cStateGraphObject* mObject;
        uint32_t mReference;
    } places[] = {{wave, uint32_t(CLASS_cAnimRef) << 16 | 2}, {second, uint32_t(CLASS_cAnimRef) << 16 | 3},
                  {mManager->GetClassObject(CLASS_cAnimRef, 1), uint32_t(CLASS_cAnimRef) << 16 | 1},
                  {first.GetObject(0), NO_STATE_GRAPH_REFERENCE}};  // the record has no class
    for (const auto& p : places) {
        EXPECT_EQ(GetStateGraphReference(p.mObject), p.mReference);
        if (p.mReference != NO_STATE_GRAPH_REFERENCE) {
            EXPECT_EQ(FindStateGraphReference(p.mReference), p.mObject);
        }
    }
    EXPECT_EQ(FindStateGraphReference(uint32_t(CLASS_cAnimRef) << 16 | 4), nullptr);
}

// Children entry, entry, reference: each joins its list alone, so the chooser's entries do not run on
// into the reference and no list loops; a chooser holding one entry gives that entry, and a state
// without a chooser takes references only.
TEST_F(DLCStateGraph, InsertedChildrenJoinTheirListsUnlinkedAndOnce) {
    const std::string file =
        Record(STATE_10, "  cDLCChooserEntryInt A { Anim = \"1\" Value = \"5\" }\n" + WAVE_ENTRY + WAVE_REF +
                           "  cCategoryChooser Holder { ChooserType = \"SKELETON\" cDLCChooserEntryFloat B { Anim = \"7\" Value = \"6\" } "
                           "cChooserEntryInt C { Anim = \"7\" Value = \"9\" } }\n"
                           "  cAnimEvent Ignored { }\n") +
        Record(STATE_11, WAVE_REF) + Record("NoSuchState", WAVE_REF);
    ASSERT_TRUE(LoadPackageFile(file));
    const cStateGraphObject* entries = mState->mChooser->mFirstChild;
    ASSERT_EQ(ChainLength(entries), 4);  // Default, A, WaveEntry, B
    for (const cStateGraphObject* entry = entries; entry != nullptr; entry = entry->mNextSibling)
        EXPECT_EQ(entry->GetCategory(), CATEGORY_CHOOSERENTRY);
    EXPECT_EQ(ChainLength(mState->mFirstChild), 3);  // reference 1, the chooser, reference 7
    const cStateGraphObject* run = mManager->GetStateNode(11);
    EXPECT_EQ(ChainLength(run->mFirstChild), 2);
    EXPECT_EQ(Choose(), 7);
}

TEST_F(DLCStateGraph, ARecordInsertsAtMostItsFirst102Children) {
    std::string refs;
    for (int32_t i = 0; i < 105; ++i) refs += "  cDLCAnimRef " + std::to_string(20 + i) + " { }\n";
    ASSERT_TRUE(LoadPackageFile(Record(STATE_10, refs)));
    EXPECT_EQ(ChainLength(mState->mFirstChild), 2 + 102);
    EXPECT_NE(FindAnimRefById(mState, 20 + 101), nullptr);
    EXPECT_EQ(FindAnimRefById(mState, 20 + 102), nullptr);
}

// A file that does not read inserts nothing and keeps nothing: its manager stays free for the next.
TEST_F(DLCStateGraph, ARefusedFileInsertsNothingAndReleasesItsObjects) {
    std::string events;
    for (int32_t i = 0; i < 31; ++i) events += "    cAnimEvent " + std::to_string(i) + " { }\n";
    std::string deep;
    for (int32_t i = 0; i < 40; ++i) deep += "cCategoryChooser c" + std::to_string(i) + " { ";
    const std::string good = Record(STATE_10, WAVE_REF + WAVE_ENTRY);
    const struct {
        const char* mWhat;
        std::string mText;
        const char* mLogged;
    } cases[] = {
        {"31 events", good + Record(STATE_10, "  cDLCAnimRef Crowded {\n" + events + "  }\n"),
         "Something has gone wrong parsing [Crowded] in file "},
        {"a text cut after a class name", good + "cDLCAnimRef",
         "the text ends inside an object"},
        {"a chooser of no type", good + Record(STATE_10, "  cCategoryChooser Untyped { }\n"),
         "Something has gone wrong parsing [Untyped] in file pkg/graph.txt"},
        {"a size directive", "#cDLCAnimRef 4\n" + good, "takes no size directive"},
        {"a main-graph class", good + "cAnimRef 3 { }\n", "names no class"},
        {"a class name in another case", "cdlcanimref 3 { }\n" + good, "names no class"},
        {"nesting beyond the limit", good + deep, "nest too deep"},
        {"an unclosed block", good + "cInsertStategraphAnimation Open { AnimStateName = \"" + STATE_10 + "\"\n",
         "ends inside a block"},
        {"a bare word value", good + Record(STATE_10, "  cDLCAnimRef 8 { AnimRefName = wave }\n"),
         "must be a number or quoted"},
        {"a closing brace at the top", good + "}\n", "outside any block"},
        {"a zero byte", good + std::string(1, '\0') + good, "zero byte"},
    };
    testsupport::cFinalSwitch logging(0);
    for (const auto& c : cases) {
        testing::internal::CaptureStdout();
        const bool loaded =
            mManager->GetDLCStateGraphManager(0)->LoadText(c.mText.c_str(), static_cast<uint32_t>(c.mText.size()),
                                                           "pkg/graph.txt");
        const std::string log = testing::internal::GetCapturedStdout();
        EXPECT_FALSE(loaded) << c.mWhat;
        EXPECT_NE(log.find(c.mLogged), std::string::npos) << c.mWhat << "\n" << log;
        EXPECT_NE(log.find("pkg/graph.txt was refused"), std::string::npos) << c.mWhat;
        EXPECT_FALSE(mManager->GetDLCStateGraphManager(0)->IsLoaded()) << c.mWhat;
        EXPECT_EQ(mManager->GetDLCStateGraphManager(0)->GetObjectCount(), 0) << c.mWhat;
        EXPECT_EQ(cGameObjectFactory::Instance()->GetTotalNumUsed(), mBaseline) << c.mWhat;
        EXPECT_EQ(ChainLength(mState->mFirstChild), 2) << c.mWhat;
        EXPECT_EQ(ChainLength(mState->mChooser->mFirstChild), 1) << c.mWhat;
    }
    // The failed Finish is reported only while logging is on.
    {
        testsupport::cFinalSwitch silenced(1);
        testing::internal::CaptureStdout();
        EXPECT_FALSE(mManager->GetDLCStateGraphManager(0)->LoadText(cases[0].mText.c_str(),
                                                                    static_cast<uint32_t>(cases[0].mText.size()),
                                                                    "pkg/graph.txt"));
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    }
    // A file that cannot be read changes nothing either; the next good file takes the first manager.
    EXPECT_FALSE(mManager->LoadDLCStateGraph(mFolder.File("absent.txt").c_str()));
    ASSERT_TRUE(LoadPackageFile(good));
    EXPECT_TRUE(mManager->GetDLCStateGraphManager(0)->IsLoaded());
    EXPECT_EQ(Choose(), 7);
    // A loaded manager takes no second file, so a refused one cannot release what it inserted.
    EXPECT_FALSE(mManager->GetDLCStateGraphManager(0)->LoadText(cases[0].mText.c_str(),
                                                                static_cast<uint32_t>(cases[0].mText.size()),
                                                                "pkg/graph.txt"));
    EXPECT_EQ(mManager->GetDLCStateGraphManager(0)->GetObjectCount(), 3);
    EXPECT_EQ(Choose(), 7);
}

TEST_F(DLCStateGraph, TheSeventeenthGraphIsRefused) {
    for (int32_t i = 0; i < cAnimationManager::NUM_DLC_STATE_GRAPHS; ++i)
        ASSERT_TRUE(LoadPackageFile("// nothing to insert\n")) << i;
    EXPECT_FALSE(LoadPackageFile(Record(STATE_10, WAVE_REF + WAVE_ENTRY)));
    EXPECT_EQ(Choose(), 1);
}

// The classes are exactly the 23 names; a backslash in a value is reported and the value kept.
TEST_F(DLCStateGraph, ClassNamesAreExactAndABackslashIsReportedButKept) {
    cDLCStateGraphManager& manager = *mManager->GetDLCStateGraphManager(0);
    ASSERT_EQ(manager.GetClassCount(), 23);
    EXPECT_STREQ(manager.GetClassName(0), "cInsertStategraphAnimation");
    EXPECT_STREQ(manager.GetClassName(22), "cAwardPPEvent");
    EXPECT_EQ(manager.GetClassName(23), nullptr);
    const struct {
        const char* mToken;
        int32_t mClass;
    } names[] = {{"cDLCAnimRef", 1}, {"cCameraEvent", 14}, {"cDLCAnimRefs", -1}, {"cDLCAnim", -1},
                 {"CDLCAnimRef", -1}, {"cAnimRef", -1}};
    for (const auto& n : names)
        EXPECT_EQ(manager.FindClass(n.mToken, static_cast<int32_t>(std::string(n.mToken).size())), n.mClass)
            << n.mToken;

    testsupport::cFinalSwitch logging(0);
    testsupport::cAssertRecorder::Clear();
    mQuery.mLoaded.insert(HashName("dlc\\wave.anm"));
    ASSERT_TRUE(LoadPackageFile(Record(STATE_10, "  cDLCAnimRef 7 { AnimRefName = \"dlc\\wave.anm\" }\n" + WAVE_ENTRY)));
    EXPECT_TRUE(testsupport::cAssertRecorder::Saw("backslashes are not allowed, use a forward slash"));
    testsupport::cAssertRecorder::Clear();
    const cAnimRef* wave = FindAnimRefById(mState, 7);
    ASSERT_NE(wave, nullptr);
    EXPECT_EQ(wave->mAnimHash, HashName("dlc\\wave.anm"));
}

// Thirty events stay with the reference, sorted by start time, in the reference itself.
TEST_F(DLCStateGraph, AReferenceKeepsUpToThirtyEventsInItself) {
    std::string events;
    for (int32_t i = 0; i < 30; ++i)
        events += "    cAnimEvent " + std::to_string(i) + " { Time = \"" + std::to_string(30 - i) + "\" }\n";
    ASSERT_TRUE(LoadPackageFile(Record(STATE_10, "  cDLCAnimRef 7 {\n" + events + "  }\n")));
    const auto* wave = dynamic_cast<const cDLCAnimRef*>(FindAnimRefById(mState, 7));
    ASSERT_NE(wave, nullptr);
    ASSERT_EQ(wave->GetEventCount(), 30);
    EXPECT_EQ(wave->mEvents, wave->mFixedEvents);
    EXPECT_EQ(wave->GetEvent(0)->mNameOrNumber, 29u);  // the latest written starts first
}


// A package entry appended to a random chooser counts in its total weight: before, the chooser kept
// the weight of its own entries and the appended one could never be drawn.
class DLCRandomChooser : public cAnimationManagerTest {
protected:
    void SetUp() override {
        ASSERT_NE(cGameObjectFactory::CreateInstance(), nullptr);
        cAnimationManagerTest::SetUp();
        ASSERT_TRUE(LoadGraph(
            "cGenericAnimState 10 {\n"
            "  cAnimRef 1 { File = \"100\" }\n"
            "  cRandomChooser Dice {\n"
            "    cChooserEntryFloat One { Anim = \"1\" Value = \"1\" }\n"
            "  }\n"
            "}\n"));
    }
    void TearDown() override {
        cAnimationManagerTest::TearDown();
        cGameObjectFactory::DestroyInstance();
    }
    testsupport::cTempFolder mFolder;
};

TEST_F(DLCRandomChooser, AnAppendedEntryJoinsTheTotalWeight) {
    auto* state = static_cast<cAnimState*>(mManager->GetStateNode(10));
    ASSERT_NE(state, nullptr);
    auto* dice = static_cast<cRandomChooser*>(state->mChooser);
    ASSERT_NE(dice, nullptr);
    EXPECT_FLOAT_EQ(dice->mTotalWeight, 1.0f);
    const std::string path = mFolder.File("graph.txt");
    std::ofstream(path, std::ios::binary)
        << Record(STATE_10, "  cDLCAnimRef 7 { AnimRefName = \"dlc_wave.anm\" }\n"
                            "  cDLCChooserEntryFloat Wave { Anim = \"7\" Value = \"3\" }\n");
    ASSERT_TRUE(mManager->LoadDLCStateGraph(path.c_str()));
    EXPECT_FLOAT_EQ(dice->mTotalWeight, 4.0f);
    // A draw in the upper three quarters now lands on the package's entry.
    const cChooserEntry* pick = dice->PickEntry(0.9f);
    ASSERT_NE(pick, nullptr);
    EXPECT_EQ(pick->mAnim, 7);
}

}  // namespace
