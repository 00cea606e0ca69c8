// The choosers: what the random, linear, matrix and category choosers pick from their entries, and
// the category types' values for an actor whose facts a scripted query gives.
#include "source/common/animation/animchoosers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/timer.h"
#include "source/common/animation/animstates.h"
#include "source/common/animation/animstateworkspace.h"
#include "source/common/animation/chooseractorquery.h"
#include "source/common/animation/tests/animationtesting.h"

namespace {

// The actor's facts as a test sets them; absent facts are answered as missing.
class cScriptedChooserQuery : public cChooserActorQuery {
public:
    // The actor is ignored here and in the other answers, which is why the tests can pass a null
    // actor and still have facts to choose by.
    bool HasActiveEvent(const cGameActor*, uint32_t hash) const override { return mEvents.count(hash) != 0; }
    // Kept apart from the actor's own events, so a rule that asks the wrong side of a partnered
    // animation gets a different answer.
    bool HasPartnerEvent(const cGameActor*, uint32_t hash) const override { return mPartnerEvents.count(hash) != 0; }
    // An absent word is answered with false and leaves *value untouched, so "absent" and "present
    // with 0" are different facts. CLIMBORHANG depends on it: CHOOSER_WORD_FALL_THIRD_BYTE set to
    // 0 gives 1, while the word not being set gives 0.
    bool GetWord(const cGameActor*, eChooserWord word, int32_t* value) const override {
        auto found = mWords.find(word);
        if (found == mWords.end()) return false;
        *value = found->second;
        return true;
    }
    // Follows the same rule as GetWord. An absent height is not a height of 0: LANDINGTYPE with a
    // height of 9 but no fall start height is expected to give 0.
    bool GetFloat(const cGameActor*, eChooserFloat which, float* value) const override {
        auto found = mFloats.find(which);
        if (found == mFloats.end()) return false;
        *value = found->second;
        return true;
    }
    // Hands out a copy of the whole object, so a rule sees just the fields the test filled in and
    // the defaults of the rest.
    bool GetObject(const cGameActor*, eChooserObject which, tChooserObject* object) const override {
        auto found = mObjects.find(which);
        if (found == mObjects.end()) return false;
        *object = found->second;
        return true;
    }
    // Notes the index before it is checked, so a test can see that a read was tried at all. An
    // index outside the table gives -777, which no case expects, so such a read cannot pass for a
    // proper value.
    int32_t GetPikeTableWord(const cGameActor*, int32_t index) const override {
        mPikeReads.push_back(index);
        return index >= 0 && index < static_cast<int32_t>(mPike.size()) ? mPike[static_cast<size_t>(index)] : -777;
    }
    // The hash is the number in the File property of an animation reference: Refs(2) makes the
    // references 100 and 200, and mLoaded = {100} then leaves the second one unloaded.
    bool IsAnimationLoaded(uint32_t hash) const override { return mLoaded.count(hash) != 0; }
    int32_t ChooseBossLocomotion(cGameActor*) override { return mBossChoice; }
    // Records the change and leaves the facts alone. A rule that clears the event reaction still
    // finds the word afterwards, and the order of the changes can be compared.
    void Apply(cGameActor*, eChooserChange change) override { mChanges.push_back(change); }

    std::set<uint32_t> mEvents;
    std::set<uint32_t> mPartnerEvents;
    std::map<eChooserWord, int32_t> mWords;
    std::map<eChooserFloat, float> mFloats;
    std::map<eChooserObject, tChooserObject> mObjects;
    std::vector<int32_t> mPike;
    // Mutable because GetPikeTableWord is const in the interface but has to note its reads.
    mutable std::vector<int32_t> mPikeReads;
    std::set<uint32_t> mLoaded;
    int32_t mBossChoice = 0;
    // In the order they were asked for; the comparisons with expected lists depend on that order.
    std::vector<eChooserChange> mChanges;
};

// Fixture for choosers read from text or built by hand. The choosers reach the actor's facts
// through one global query, which points at mQuery from SetUp to TearDown. A test may assign a new
// value to mQuery between cases, since its address stays the same.
class Choosers : public cAnimationManagerTest {
protected:
    void SetUp() override {
        cAnimationManagerTest::SetUp();
        SetChooserActorQuery(&mQuery);
    }
    void TearDown() override {
        // mQuery goes away with the fixture, so the global pointer must not outlast the test.
        SetChooserActorQuery(nullptr);
        // Reset here and not in the test that sets it, because a failed ASSERT leaves the test
        // body early and the switch would stay on for later tests.
        gSilenceChooserHashLog = false;
        cAnimationManagerTest::TearDown();
    }
    // The chooser of state 10 after reading the body of the state; the workspace plays the state.
    cAnimChooser* LoadChooser(const std::string& body) {
        // A text that cannot be read gives null, so the callers assert on the result before they
        // use it.
        if (!LoadGraph("cGenericAnimState 10 {\n" + body + "}\n")) return nullptr;
        auto* state = static_cast<cAnimState*>(mManager->GetStateNode(10));
        if (state == nullptr) return nullptr;
        // Both the number and the node are set, so that the workspace looks like one that really
        // plays the state. After the manager is made anew this has to run again, as mStateNode
        // would otherwise still point at the old node.
        mWorkspace.mState = 10;
        mWorkspace.mStateNode = state;
        return state->mChooser;
    }
    // Choose into fresh outputs.
    std::vector<tChooserOutput> Pick(cAnimChooser& chooser) {
        // New outputs at each call: a slot that the chooser leaves alone then shows its initial
        // value and not the pick of the call before.
        std::vector<tChooserOutput> outputs(NUM_CHOOSER_OUTPUTS);
        chooser.Choose(nullptr, outputs.data(), &mWorkspace, true);
        return outputs;
    }
    // References are numbered from 1 and their files are a hundred times the number, so Refs(3)
    // gives 1, 2 and 3 with the files 100, 200 and 300. The tests put those file numbers into
    // mLoaded.
    static std::string Refs(int32_t count) {
        std::string text;
        for (int32_t i = 1; i <= count; ++i)
            text += "  cAnimRef " + std::to_string(i) + " { File = \"" + std::to_string(100 * i) + "\" }\n";
        return text;
    }
    // Entry i plays animation i + 1 and carries values[i]. For {"0", "2"} that is e0 with
    // animation 1 and value 0, and e1 with animation 2 and value 2. Zero is thus free to mean "no
    // animation" in the results. An empty list gives an empty text.
    static std::string Entries(const char* kind, const std::vector<std::string>& values) {
        std::string text;
        for (size_t i = 0; i < values.size(); ++i)
            text += std::string("    ") + kind + " e" + std::to_string(i) + " { Anim = \"" + std::to_string(i + 1) +
                    "\" Value = \"" + values[i] + "\" }\n";
        return text;
    }

    cScriptedChooserQuery mQuery;
    cAnimStateWorkspace mWorkspace;
};

// The draw is scaled by the total weight and walked along the entries. The weights 1, 1 and 2 end
// at 1, 2 and 4: a draw of 0.6 lands at 2.4 and picks the third entry.
TEST_F(Choosers, ARandomChooserWalksItsWeightsWithinTheMargin) {
    cAnimChooser* chooser =
        LoadChooser(Refs(3) + "  cRandomChooser r {\n" + Entries("cChooserEntryFloat", {"1", "1", "2"}) + "  }\n");
    ASSERT_NE(chooser, nullptr);
    auto& random = *static_cast<cRandomChooser*>(chooser);
    EXPECT_FLOAT_EQ(random.mTotalWeight, 4.0f);
    // A draw of 0.5 lands exactly on 2, the end of the second entry, and still belongs to it;
    // 0.499 lands at 1.996, just before. The draws 0 and 0.999 check the two ends of the walk.
    const struct {
        float mDraw;
        int32_t mAnim;
    } cases[] = {{0.0f, 1}, {0.5f, 2}, {0.4990f, 2}, {0.6f, 3}, {0.999f, 3}};
    for (const auto& c : cases) {
        const cChooserEntry* entry = random.PickEntry(c.mDraw);
        ASSERT_NE(entry, nullptr) << c.mDraw;
        EXPECT_EQ(entry->mAnim, c.mAnim) << c.mDraw;
    }
    // Seeded draws of generator 0 pick as their fractions say.
    for (uint32_t seed : {1u, 77u, 123456u}) {
        SeedRand(0, seed);
        // The same fraction that Choose is expected to make from its first number of generator 0.
        // Dividing by RandMax + 1 in double keeps even the largest number below 1.
        const float r = static_cast<float>(static_cast<double>(Rand(0)) / (static_cast<double>(RandMax(0)) + 1.0));
        // Seeded again because the line above used up the first number; without this Pick would
        // draw the second one.
        SeedRand(0, seed);
        const std::vector<tChooserOutput> outputs = Pick(random);
        // The expected entry comes from PickEntry, checked above with fixed draws, so the test
        // does not depend on the numbers a seed yields.
        EXPECT_EQ(outputs[0].mAnim, random.PickEntry(r)->mAnim) << seed;
        EXPECT_FLOAT_EQ(outputs[0].mWeight, 1.0f);
    }
}

// With Dice set to perNpc the draw is not random but the character's follow value, so the same
// character keeps getting the same entry. A value of 0.6 times the total weight 4 is 2.4, in the
// third entry.
TEST_F(Choosers, APerNPCRandomChooserUsesTheFollowValueAndAnEmptyOnePlaysNothing) {
    cAnimChooser* chooser = LoadChooser(Refs(3) + "  cRandomChooser r { Dice = \"perNpc\"\n" +
                                        Entries("cChooserEntryFloat", {"1", "1", "2"}) + "  }\n");
    ASSERT_NE(chooser, nullptr);
    EXPECT_TRUE(static_cast<cRandomChooser*>(chooser)->mPerNPC);
    mQuery.mFloats[CHOOSER_FLOAT_FOLLOW_VALUE] = 0.6f;
    EXPECT_EQ(Pick(*chooser)[0].mAnim, 3);
    // Without NPC data the draw is 0.
    mQuery.mFloats.clear();
    EXPECT_EQ(Pick(*chooser)[0].mAnim, 1);

    // Built by hand, with no children. Finish must give a total of 0, and Choose must cope with
    // having nothing to pick: the first weight stays 0, which is how "plays nothing" looks to the
    // caller.
    cRandomChooser empty;
    empty.Finish();
    EXPECT_FLOAT_EQ(empty.mTotalWeight, 0.0f);
    std::vector<tChooserOutput> outputs(NUM_CHOOSER_OUTPUTS);
    empty.Choose(nullptr, outputs.data(), &mWorkspace, false);
    EXPECT_FLOAT_EQ(outputs[0].mWeight, 0.0f);
}

// The entries stand at 0, 2 and 5. A measure of 3 is 1 away from the entry at 2 and 2 away from
// the one at 5, over a gap of 3, so blending weighs them 2/3 and 1/3: the nearer one gets the
// larger share. Without blending the nearer one plays alone, which at a measure of 4 is the entry
// at 5.
TEST_F(Choosers, ALinearChooserBlendsTheTwoNearestOrPicksTheNearer) {
    const struct {
        const char* mBlend;
        float mMeasure;
        tChooserOutput mFirst;
        tChooserOutput mSecond;
    } cases[] = {
        {"true", 3.0f, {2, 2.0f / 3.0f}, {3, 1.0f / 3.0f}},
        {"false", 3.0f, {2, 1.0f}, {0, 0.0f}},
        {"false", 4.0f, {3, 1.0f}, {0, 0.0f}},
        // Only entries above, or only below: the nearest alone, even with blend.
        {"true", -1.0f, {1, 1.0f}, {0, 0.0f}},
        {"true", 9.0f, {3, 1.0f}, {0, 0.0f}},
    };
    for (const auto& c : cases) {
        // Each case reads state 10 with a different Blend value, so it starts from an empty
        // manager. The last manager is destroyed by TearDown.
        cAnimationManager::Destroy();
        mManager = cAnimationManager::Create();
        cAnimChooser* chooser =
            LoadChooser(Refs(3) + "  cLinearChooser l { ChooserType = \"STRAFEDIRECTION\" Blend = \"" + c.mBlend +
                        "\"\n" + Entries("cChooserEntryFloat", {"0", "2", "5"}) + "  }\n");
        ASSERT_NE(chooser, nullptr);
        mQuery.mFloats[CHOOSER_FLOAT_STRAFE_DIRECTION] = c.mMeasure;
        const std::vector<tChooserOutput> outputs = Pick(*chooser);
        EXPECT_EQ(outputs[0].mAnim, c.mFirst.mAnim) << c.mMeasure << c.mBlend;
        EXPECT_NEAR(outputs[0].mWeight, c.mFirst.mWeight, 1e-6f);
        // The second slot is checked as well: when one entry plays alone it must hold animation 0
        // with weight 0, not a leftover neighbour.
        EXPECT_EQ(outputs[1].mAnim, c.mSecond.mAnim);
        EXPECT_NEAR(outputs[1].mWeight, c.mSecond.mWeight, 1e-6f);
    }
}

// The entries are in degrees and the angles wrap round. A plain difference would put -170 nearest
// to -90, 80 degrees away; the short way round it is 10 degrees from 180, so the fourth entry
// plays.
TEST_F(Choosers, ALinearHitDirectionComparesAnglesTheShortWayRound) {
    cAnimChooser* chooser = LoadChooser(Refs(4) + "  cLinearChooser l { ChooserType = \"HITDIRECTION\"\n" +
                                        Entries("cChooserEntryFloat", {"-90", "0", "90", "180"}) + "  }\n");
    ASSERT_NE(chooser, nullptr);
    const struct {
        float mDegrees;
        int32_t mAnim;
    } cases[] = {{170.0f, 4}, {-170.0f, 4}, {10.0f, 2}, {-80.0f, 1}, {100.0f, 3}};
    for (const auto& c : cases) {
        // The query gives the direction in radians, so the degrees of the table are converted
        // first.
        mQuery.mFloats[CHOOSER_FLOAT_LAST_HIT_DIRECTION] = c.mDegrees * 0.017453292f;
        EXPECT_EQ(Pick(*chooser)[0].mAnim, c.mAnim) << c.mDegrees;
    }
}

// The run speeds and the jump value pass through unchanged. The two turns change from radians to
// degrees and flip their sign: a wanted turn of half pi measures -90, and a reticle turn of minus
// a quarter pi measures 45. Type 0 and the number past the last measure give 0, even with a fact
// present.
TEST_F(Choosers, LinearMeasuresReadTheirFacts) {
    cLinearChooser chooser;
    const struct {
        int32_t mType;
        eChooserFloat mFact;
        float mValue;
        float mMeasure;
    } cases[] = {
        {LINEAR_RUNSPEED, CHOOSER_FLOAT_TARGET_A_WEIGHT, 0.75f, 0.75f},
        {LINEAR_CPURUNSPEED, CHOOSER_FLOAT_RUN_SPEED, 0.5f, 0.5f},
        {LINEAR_JUMPHEIGHT, CHOOSER_FLOAT_JUMP_VALUE, 2.0f, 2.0f},
        {LINEAR_TURNDIRECTION, CHOOSER_FLOAT_WANTED_TURN, 0.5f * 3.14159265f, -90.0f},
        {LINEAR_ACTORTORETICLE, CHOOSER_FLOAT_RETICLE_TURN, -0.25f * 3.14159265f, 45.0f},
        {0, CHOOSER_FLOAT_STEERING, 1.0f, 0.0f},
        {NUM_LINEAR_MEASURES, CHOOSER_FLOAT_STEERING, 1.0f, 0.0f},
    };
    for (const auto& c : cases) {
        // Replaces the whole map, so the one fact named by the case is present. A measure that
        // read some other fact would find nothing and miss the expected value.
        mQuery.mFloats = {{c.mFact, c.mValue}};
        chooser.mMeasureType = c.mType;
        EXPECT_NEAR(chooser.Measure(nullptr), c.mMeasure, 1e-3f) << c.mType;
    }
    // A turn with an animation partner reads the partner's events instead.
    chooser.mMeasureType = LINEAR_TURNDIRECTION;
    // The loop left just the steering fact behind, so the wanted turn is absent here and the
    // results below cannot come from it.
    mQuery.mWords[CHOOSER_WORD_HAS_ANIM_PARTNER] = 1;
    // A partner without any of the events still gives a turn: -90 is the value when none of them
    // is active.
    EXPECT_FLOAT_EQ(chooser.Measure(nullptr), -90.0f);
    mQuery.mPartnerEvents = {cLinearChooser::PARTNER_EVENT_BACK_LEFT};
    EXPECT_FLOAT_EQ(chooser.Measure(nullptr), -180.0f);
    // Inserted beside the back-left event, not in place of it: with both active the right turn
    // decides and gives 90, so the order in which the events are asked matters.
    mQuery.mPartnerEvents.insert(cLinearChooser::PARTNER_EVENT_RIGHT);
    EXPECT_FLOAT_EQ(chooser.Measure(nullptr), 90.0f);
}

// The value picks the entry with the same number; if there is none, or its animation is not
// loaded, the entry with value 0 is tried, and that one must be loaded too. Kind 1 gives value 2
// and so animation 2, but with just file 100 loaded it falls back to animation 1. Kind 6 gives 4,
// which no entry has, and with just file 200 loaded nothing is left but animation 0.
TEST_F(Choosers, ACategoryChooserFallsBackToItsZeroEntryAndNeedsTheAnimationLoaded) {
    cAnimChooser* chooser = LoadChooser(Refs(2) + "  cCategoryChooser c { ChooserType = \"SKELETON\"\n" +
                                        Entries("cChooserEntryInt", {"0", "2"}) + "  }\n");
    ASSERT_NE(chooser, nullptr);
    mQuery.mLoaded = {100, 200};
    const struct {
        int32_t mSkeleton;  // kind 1 gives 2, kind 6 gives 4
        std::set<uint32_t> mLoaded;
        int32_t mAnim;
    } cases[] = {{1, {100, 200}, 2}, {6, {100, 200}, 1}, {1, {100}, 1}, {6, {200}, 0}, {0, {}, 0}};
    for (const auto& c : cases) {
        mQuery.mWords[CHOOSER_WORD_SKELETON_KIND] = c.mSkeleton;
        mQuery.mLoaded = c.mLoaded;
        const std::vector<tChooserOutput> outputs = Pick(*chooser);
        EXPECT_EQ(outputs[0].mAnim, c.mAnim) << c.mSkeleton;
        // The weight is 1 even when no animation was found, so a weight above 0 does not prove
        // that there is something to play; mAnim has to be looked at too.
        EXPECT_FLOAT_EQ(outputs[0].mWeight, 1.0f);
    }
}

// For a type like CUSTOM_IDLE the value is the hash of an animation and is compared with the files
// of the references, not with the values of the entries. Both entries therefore have the value 0
// and still differ: 555 finds the first by its file. 777 matches neither, so a line is logged and
// the entry with the fallback file plays.
TEST_F(Choosers, HashModeLogsAMissAndTriesTheFallbackAnimation) {
    // Made signed because it goes into the text as a File number, as the other references are
    // written.
    const int32_t fallback = static_cast<int32_t>(cCategoryChooser::FALLBACK_HASH);
    cAnimChooser* chooser =
        LoadChooser("  cAnimRef 1 { File = \"555\" }\n  cAnimRef 2 { File = \"" + std::to_string(fallback) +
                    "\" }\n  cCategoryChooser c { ChooserType = \"CUSTOM_IDLE\"\n" +
                    Entries("cChooserEntryInt", {"0", "0"}) + "  }\n");
    ASSERT_NE(chooser, nullptr);
    const struct {
        int32_t mHash;
        int32_t mAnim;
        bool mLogged;
    } cases[] = {{555, 1, false}, {777, 2, true}};
    for (const auto& c : cases) {
        // Entry 7 of the survivor's animation table is the one CUSTOM_IDLE reads. mLoaded stays
        // empty in this test, so a match by hash is seen to work without the loaded check that the
        // plain category lookup makes.
        mQuery.mWords[static_cast<eChooserWord>(CHOOSER_WORD_SURVIVOR_ANIM_0 + 7)] = c.mHash;
        testsupport::cFinalSwitch logging(0);
        testing::internal::CaptureStdout();
        const std::vector<tChooserOutput> outputs = Pick(*chooser);
        const std::string log = testing::internal::GetCapturedStdout();
        EXPECT_EQ(outputs[0].mAnim, c.mAnim) << c.mHash;
        // The log is searched for part of its text, so whatever else the read of the facts may
        // print around it does not matter.
        EXPECT_EQ(log.find("Failed to find anim ref hashID309 look at the actors mCategory") != std::string::npos,
                  c.mLogged)
            << log;
    }
    // Without the fallback either: (0, 1.0); the switch silences the line.
    cAnimationManager::Destroy();
    // A new manager, because state 10 is read again, this time without a reference that has the
    // fallback file.
    mManager = cAnimationManager::Create();
    chooser = LoadChooser(Refs(1) + "  cCategoryChooser c { ChooserType = \"CUSTOM_IDLE\"\n" +
                          Entries("cChooserEntryInt", {"0"}) + "  }\n");
    ASSERT_NE(chooser, nullptr);
    gSilenceChooserHashLog = true;
    testsupport::cFinalSwitch logging(0);
    testing::internal::CaptureStdout();
    const std::vector<tChooserOutput> outputs = Pick(*chooser);
    // The captured text has to be fetched in any case, as that is what ends the capture. The hash
    // word still has no match here, so the line would be due if the switch were off.
    EXPECT_EQ(testing::internal::GetCapturedStdout().find("Failed to find"), std::string::npos);
    EXPECT_EQ(outputs[0].mAnim, 0);
    EXPECT_FLOAT_EQ(outputs[0].mWeight, 1.0f);
}

// The names map to their place in the table, and a name not found gives NUM_CHOOSER_CATEGORIES,
// which is 147. Case and length both count: "landingtype" and "LANDINGTYPE " with a space at its
// end are as unknown as an empty name. No fixture is needed, since nothing is read from a graph.
TEST(ChooserTypes, NamesAreMatchedExactlyAndAnUnknownCategoryFailsItsFinish) {
    const struct {
        const char* mName;
        int32_t mType;
    } cases[] = {{"NONE", 0},
                 {"LANDINGTYPE", 3},
                 {"LANDTOIDLERUNSPLAT", 41},
                 {"KXR_PLAYER_ID", 97},
                 {"RIDEABLE_GETOFF", 146},
                 {"landingtype", 147},
                 {"LANDINGTYPE ", 147},
                 {"", 147}};
    for (const auto& c : cases) {
        EXPECT_EQ(FindChooserCategory(c.mName), c.mType) << c.mName;
        cCategoryChooser chooser;
        // SetAnimProperty is given no chooser and writes through the registry. Without the reset
        // the registry would still describe the chooser of the pass before, which no longer
        // exists.
        ResetPropertyRegistry();
        chooser.RegisterProperties();
        // The name is passed with its length; 11 is the length of "ChooserType".
        ASSERT_TRUE(SetAnimProperty("ChooserType", 11, c.mName, static_cast<int32_t>(std::strlen(c.mName))));
        // Finish is what turns the name into a number, and its result is the one sign a reader of
        // the file gets that the name was not known.
        EXPECT_EQ(chooser.Finish(), c.mType != NUM_CHOOSER_CATEGORIES) << c.mName;
        EXPECT_EQ(chooser.mCategoryType, c.mType);
        // An unknown type computes 0.
        if (c.mType == NUM_CHOOSER_CATEGORIES) {
            EXPECT_EQ(chooser.ComputeValue(nullptr, nullptr).mValue, 0);
        }
    }
    cLinearChooser linear;
    // The registry still describes the last category chooser of the loop, and both classes have a
    // property named ChooserType, so it is emptied before the linear chooser registers its own.
    ResetPropertyRegistry();
    linear.RegisterProperties();
    ASSERT_TRUE(SetAnimProperty("ChooserType", 11, "runspeed", 8));
    linear.Finish();
    // A lower-case name is not matched here either. The type past the last measure is harmless, as
    // Measure gives 0 for it.
    EXPECT_EQ(linear.mMeasureType, NUM_LINEAR_MEASURES);
}

// Finish is expected to leave one cell for each child, in the order of the file. XValue is 0.5 in
// the first child, and a cell starts with the value 999. Choose fills in nothing, so all the
// weights stay 0.
TEST_F(Choosers, AMatrixChooserKeepsATableOfItsChildrenAndPlaysNothing) {
    cAnimChooser* chooser =
        LoadChooser(Refs(2) + "  cMatrixChooser m { ChooserType = \"GRID\"\n" + Entries("cChooserEntry2DFloat", {}) +
                    "    cChooserEntry2DFloat a { Anim = \"1\" XValue = \"0.5\" }\n"
                    "    cChooserEntry2DFloat b { Anim = \"2\" }\n  }\n");
    ASSERT_NE(chooser, nullptr);
    auto& matrix = *static_cast<cMatrixChooser*>(chooser);
    EXPECT_EQ(matrix.mMatrixType, 1);
    // An ASSERT, because the two lines after it read the cells 0 and 1.
    ASSERT_EQ(matrix.mChildCount, 2);
    EXPECT_FLOAT_EQ(static_cast<cChooserEntry2DFloat*>(matrix.mCells[0].mChild)->mXValue, 0.5f);
    EXPECT_FLOAT_EQ(matrix.mCells[1].mValue, 999.0f);
    const std::vector<tChooserOutput> outputs = Pick(matrix);
    for (const tChooserOutput& output : outputs) EXPECT_FLOAT_EQ(output.mWeight, 0.0f);
}

// ---- The category types ----

using tSetup = std::function<void(cScriptedChooserQuery&)>;
// One row: the type's name, the facts to set and the value expected. mHash tells whether the value
// is an animation's hash, to be matched against files, or a plain number, to be matched against
// the entries.
struct tCategoryCase {
    const char* mType;
    tSetup mSetup;
    int32_t mValue;
    bool mHash = false;
};

// An object that counts as a real item: it has a physics part and an item. The fill function runs
// last, so a case can also take these away again, as the SWINGTYPE case without an item does.
// Without a function the bare item is returned.
tChooserObject Item(std::function<void(tChooserObject&)> fill = nullptr) {
    tChooserObject object;
    object.mHasPhysicsPart = true;
    object.mHasItem = true;
    if (fill) fill(object);
    return object;
}

// The map is captured by copy, since the setup runs long after the temporary in the table is gone.
// The words are added one by one and do not replace the map, so two setups can be joined with
// Both.
tSetup Words(std::map<eChooserWord, int32_t> words) {
    return [words](cScriptedChooserQuery& q) {
        for (const auto& [word, value] : words) q.mWords[word] = value;
    };
}
// Adds to the facts already there, like Words, so heights and distances can be joined with words
// in one case.
tSetup Floats(std::map<eChooserFloat, float> floats) {
    return [floats](cScriptedChooserQuery& q) {
        for (const auto& [which, value] : floats) q.mFloats[which] = value;
    };
}
// The object in the actor's hands, the one that the hold, throw and weapon types look at first.
tSetup Held(tChooserObject object) {
    return [object](cScriptedChooserQuery& q) { q.mObjects[CHOOSER_OBJECT_HELD] = object; };
}
// Replaces the whole set of events, unlike Words and Floats: two of these joined with Both would
// leave just the second set.
tSetup Events(std::set<uint32_t> events) {
    return [events](cScriptedChooserQuery& q) { q.mEvents = events; };
}
// Runs a and then b, so where both set the same fact, b wins. The QUICKTHROWTYPE case gives two
// different objects this way, a held one with throw 2 and a theme owner with throw 9, and expects
// the owner's 9.
tSetup Both(tSetup a, tSetup b) {
    return [a, b](cScriptedChooserQuery& q) {
        a(q);
        b(q);
    };
}
// The combo station as the target of a script, which is what placing a prop needs: the same held
// item with a putdown of 4 gives 4 with this target and 0 without it.
tSetup ComboTarget() {
    return [](cScriptedChooserQuery& q) {
        tChooserObject station;
        station.mComboStation = true;
        q.mObjects[CHOOSER_OBJECT_SCRIPT_TARGET] = station;
    };
}
// The station as something the actor may use, which is what picking a prop up from it needs. It is
// a different object query from the script target, so a rule that asks for the wrong one finds
// nothing.
tSetup ComboOffered() {
    return [](cScriptedChooserQuery& q) {
        tChooserObject station;
        station.mComboStation = true;
        q.mObjects[CHOOSER_OBJECT_USE_TARGET] = station;
    };
}
// The prop lying in the station. With the station offered but no prop in the slot,
// PICKUPPROPCOMBOSTATION gives 0.
tSetup ComboSlot(tChooserObject prop) {
    return [prop](cScriptedChooserQuery& q) { q.mObjects[CHOOSER_OBJECT_COMBO_SLOT] = prop; };
}
// No facts at all. It shows what a type gives for an actor about whom nothing is known, which is
// not always 0: IDLEHOLDTYPE gives -1, and VEHICLEEXIT and COMBINEPROPS give 1.
const tSetup NOTHING = [](cScriptedChooserQuery&) {};
// Entry n of the survivor's animation table as a word; the table's words follow one another, so
// ANIM(7) is the one CUSTOM_IDLE reads.
constexpr eChooserWord ANIM(int32_t entry) { return static_cast<eChooserWord>(CHOOSER_WORD_SURVIVOR_ANIM_0 + entry); }

// Where a rule has a limit, the rows sit close to it. LANDINGTYPE goes by the fall, start height
// minus height: 2.4 - 1.0 = 1.4 gives 0, 2.5 - 1.0 = 1.5 gives 1, and 4.0 - 1.0 = 3 gives 2.
// CATACTION needs a squared distance above 10, so 10.5 gives 1 and 10.0 gives 0. Pairs of rows
// that differ in one fact show which fact wins: a running minigame turns HITREACTIONTYPE for goal
// 12 from 2 into 0.
TEST_F(Choosers, CategoryTypesGiveTheirValues) {
    const tCategoryCase cases[] = {
        // Events.
        {"RIGHTFOOTDOWN", Events({0xa22817e0u}), 1},
        {"RIGHTFOOTDOWN", NOTHING, 0},
        {"USEMOMENTUMSTOP", Events({0x56991ad3u}), 1},
        {"GETUP", Events({0x3aaae6ffu}), 1},
        {"ONBELLY", Events({0x3aaae6ffu}), 1},
        {"RIGHTFOOTSTOP", Events({0xa21efecau}), 1},
        {"ELKHORN_MINIGAME_CHARGE", NOTHING, 1},
        {"ELKHORN_MINIGAME_CHARGE", Events({0x4d27b65fu}), 0},
        // Goals.
        {"PICKUPHEIGHT", Words({{CHOOSER_WORD_PICKUP_GOAL, 3}}), 3},
        {"PICKUPHEIGHT", NOTHING, 0},
        {"LANDINGTYPE", Floats({{CHOOSER_FLOAT_FALL_START_HEIGHT, 2.4f}, {CHOOSER_FLOAT_HEIGHT, 1.0f}}), 0},
        {"LANDINGTYPE", Floats({{CHOOSER_FLOAT_FALL_START_HEIGHT, 2.5f}, {CHOOSER_FLOAT_HEIGHT, 1.0f}}), 1},
        {"LANDINGTYPE", Floats({{CHOOSER_FLOAT_FALL_START_HEIGHT, 4.0f}, {CHOOSER_FLOAT_HEIGHT, 1.0f}}), 2},
        {"LANDINGTYPE", Floats({{CHOOSER_FLOAT_HEIGHT, 9.0f}}), 0},
        {"HITREACTIONTYPE", Words({{CHOOSER_WORD_HITREACTION_GOAL, 6}}), 1},
        {"HITREACTIONTYPE", Words({{CHOOSER_WORD_HITREACTION_GOAL, 27}}), 2},
        {"HITREACTIONTYPE", Words({{CHOOSER_WORD_HITREACTION_GOAL, 12}}), 2},
        {"HITREACTIONTYPE", Words({{CHOOSER_WORD_HITREACTION_GOAL, 12}, {CHOOSER_WORD_MINIGAME_RUNNING, 1}}), 0},
        {"HITREACTIONTYPE", Words({{CHOOSER_WORD_HITREACTION_GOAL, 36}}), 0},
        {"DODGETYPE", Words({{CHOOSER_WORD_DODGE_GOAL, 2}}), 2},
        {"PIVOTTYPE", Words({{CHOOSER_WORD_PIVOT_GOAL, 4}}), 4},
        {"SHOOTTYPE", Words({{CHOOSER_WORD_SHOOT_SECOND, 5}}), 5},
        {"SHOOTTYPE", Words({{CHOOSER_WORD_SHOOT_SECOND, 6}}), 0},
        {"STRAFETYPE", Words({{CHOOSER_WORD_SHOOT_SECOND, 6}}), 3},
        {"STRAFETYPE", Words({{CHOOSER_WORD_SHOOT_SECOND, 5}}), 0},
        {"ENTERBEHINDWALLSIDE", Words({{CHOOSER_WORD_IDLE_SIDE, 2}}), 1},
        {"EXITBEHINDWALLSIDE", Words({{CHOOSER_WORD_SHOOT_THIRD, 2}}), 1},
        {"RUNFWDORBWD",
         Both(Words({{CHOOSER_WORD_RUN_SET_HEADING, 1}}),
              Floats({{CHOOSER_FLOAT_RUN_HEADING, 3.0f}, {CHOOSER_FLOAT_RUN_DIRECTION_HEADING, 0.0f}})),
         1},
        {"RUNFWDORBWD",
         Both(Words({{CHOOSER_WORD_RUN_SET_HEADING, 1}}),
              Floats({{CHOOSER_FLOAT_RUN_HEADING, 1.5f}, {CHOOSER_FLOAT_RUN_DIRECTION_HEADING, 0.0f}})),
         0},
        {"CLIMBORHANG", Words({{CHOOSER_WORD_FALL_THIRD_BYTE, 0}}), 1},
        {"CLIMBORHANG", NOTHING, 0},
        {"FREEFALLATTACKTYPE", Words({{CHOOSER_WORD_FALL_KIND, 2}}), 2},
        {"FREEFALLATTACKTYPE", Words({{CHOOSER_WORD_FALL_KIND, 3}}), 0},
        {"FREEFALLATTACKTYPE", Words({{CHOOSER_WORD_HAS_ITEM_ACTION, 1}}), 2},
        {"LEADERAHEAD", Words({{CHOOSER_WORD_IDLE_LEADER_AHEAD, 1}}), 1},
        // Held items.
        {"IDLEHOLDTYPE", NOTHING, -1},
        {"IDLEHOLDTYPE", Held(Item([](tChooserObject& o) { o.mIdle = 7; })), 7},
        {"WALKRUNHOLDTYPE", NOTHING, -1},
        {"JUMPHOLDTYPE", NOTHING, 0},
        {"JUMPHOLDTYPE", Held(Item([](tChooserObject& o) { o.mJump = 3; })), 3},
        {"THROWTYPE", Held(Item([](tChooserObject& o) { o.mThrow = 2; })), 2},
        {"QUICKTHROWTYPE",
         Both(Held(Item([](tChooserObject& o) { o.mThrow = 2; })),
              [](cScriptedChooserQuery& q) { q.mObjects[CHOOSER_OBJECT_THEME_OWNER] = Item([](tChooserObject& o) { o.mThrow = 9; }); }),
         9},
        {"HANDTYPE", NOTHING, 0},
        {"HANDTYPE", Held(Item()), 1},
        {"HANDTYPE", Both(Held(Item()), Words({{CHOOSER_WORD_FORCED_HAND_TYPE, 4}})), 4},
        {"FACETYPE", Held(Item([](tChooserObject& o) { o.mHand = 5; })), 0},
        {"FIREARMTYPE", Held(Item([](tChooserObject& o) { o.mHasFirearm = true, o.mFirearmValue = 4; })), 4},
        {"FIREARMTYPE",
         Both(Words({{CHOOSER_WORD_MAIN_DESIRED_STATE, 458}}),
              [](cScriptedChooserQuery& q) {
                  // Nothing is held here. With the desired state 458 the firearm is taken from the
                  // object of the pickup goal, so the type already fits the item about to be
                  // picked up.
                  q.mObjects[CHOOSER_OBJECT_PICKUP_GOAL] = Item([](tChooserObject& o) { o.mHasFirearm = true, o.mFirearmValue = 6; });
              }),
         6},
        {"EATDRINKTYPE", Held(Item([](tChooserObject& o) { o.mHasFood = true, o.mFoodValue = 2; })), 2},
        {"INPUSHABLETYPE", Held(Item([](tChooserObject& o) { o.mInPushable = true; })), 1},
        {"SWINGTYPE", Held(Item([](tChooserObject& o) { o.mHandlingStyle = 0; })), 1},
        {"SWINGTYPE", Held(Item([](tChooserObject& o) { o.mHandlingStyle = 0, o.mPartNameHash = HashName("HardHat"); })), 0},
        {"SWINGTYPE", Held(Item([](tChooserObject& o) { o.mHasItem = false, o.mHandlingStyle = -1; })), 0},
        {"WEAPONON", Held(Item([](tChooserObject& o) { o.mWeaponOn = true; })), 1},
        {"HANDLINGSTYLE", Held(Item([](tChooserObject& o) { o.mHasFirearm = true, o.mTwoHands = true; })), 1},
        {"WALKWITHZOMBIETYPE", Held(Item([](tChooserObject& o) { o.mListedKind = 322; })), 2},
        {"ENHANCEDTYPE",
         Both(Held(Item([](tChooserObject& o) { o.mEnhanced = 8; })),
              Words({{CHOOSER_WORD_IS_PLAYER, 1}, {CHOOSER_WORD_ENHANCED_PAIR, 1}})),
         8},
        {"ENHANCEDTYPE", Both(Held(Item([](tChooserObject& o) { o.mEnhanced = 8; })), Words({{CHOOSER_WORD_IS_PLAYER, 1}})),
         0},
        {"ATTACKWEAPONTYPE", Words({{CHOOSER_WORD_HAS_ITEM_ACTION, 1}, {CHOOSER_WORD_ITEM_ACTION_VALUE, 12}}), 12},
        {"ATTACKWEAPONTYPE",
         Both(Held(Item([](tChooserObject& o) { o.mActionValue = 5; })), Words({{CHOOSER_WORD_ATTACHED_PUSHABLE, 1}})), 0},
        {"ATTACKWEAPONTYPE", Held(Item([](tChooserObject& o) { o.mActionValue = 5; })), 5},
        {"PICKUPTYPE",
         [](cScriptedChooserQuery& q) { q.mObjects[CHOOSER_OBJECT_PICKUP_GOAL] = Item([](tChooserObject& o) { o.mPickup = 3; }); },
         3},
        {"PUTDOWNTYPE",
         Both(Words({{CHOOSER_WORD_PUTDOWN_GOAL, 1}}),
              Held(Item([](tChooserObject& o) { o.mPartNameHash = HashName("UtilityCart"), o.mPutdown = 4; }))),
         4},
        {"PHONEJUMPHOLDTYPE", Words({{CHOOSER_WORD_IS_PLAYER, 1}, {CHOOSER_WORD_ON_PHONE, 1}}), 15},
        {"PHONEJUMPHOLDTYPE", Words({{CHOOSER_WORD_IS_PLAYER, 1}}), -1},
        {"KICKATTACKTYPE", Words({{CHOOSER_WORD_KICK_STAGE, 1}}), 10},
        {"KICKATTACKTYPE", Both(Words({{CHOOSER_WORD_KICK_STAGE, 2}}), Held(Item([](tChooserObject& o) { o.mHandlingStyle = 1; }))),
         22},
        {"KICKATTACKTYPE",
         Both(Words({{CHOOSER_WORD_KICK_STAGE, 0}}),
              Held(Item([](tChooserObject& o) { o.mHandlingStyle = 1, o.mObjectState = 2; }))),
         0},
        {"KICKATTACKTYPE", Words({{CHOOSER_WORD_IS_PLAYER, 1}, {CHOOSER_WORD_ON_PHONE, 1}}), 99},
        {"CANPLAYAMBIENTIDLES", Floats({{CHOOSER_FLOAT_SCENE_TIME, 20.0f}, {CHOOSER_FLOAT_IDLE_TIME, 3.0f}}), 1},
        {"CANPLAYAMBIENTIDLES", Floats({{CHOOSER_FLOAT_SCENE_TIME, 9.0f}, {CHOOSER_FLOAT_IDLE_TIME, 3.0f}}), 0},
        {"CANPLAYAMBIENTIDLES",
         Both(Floats({{CHOOSER_FLOAT_SCENE_TIME, 20.0f}, {CHOOSER_FLOAT_IDLE_TIME, 3.0f}}),
              Held(Item([](tChooserObject& o) { o.mHandlingStyle = 1; }))),
         0},
        {"CANPLAYAMBIENTIDLES",
         Both(Floats({{CHOOSER_FLOAT_SCENE_TIME, 20.0f}, {CHOOSER_FLOAT_IDLE_TIME, 3.0f}}),
              Words({{CHOOSER_WORD_CHARACTER_NEAR, 1}})),
         0},
        // Combo stations.
        {"PLACEPROPSCOMBOSTATION", Both(ComboTarget(), Held(Item([](tChooserObject& o) { o.mPartNameHash = HashName("Lawnmower"); }))), 9},
        {"PLACEPROPSCOMBOSTATION", Both(ComboTarget(), Held(Item([](tChooserObject& o) { o.mPutdown = 11; }))), 6},
        {"PLACEPROPSCOMBOSTATION", Both(ComboTarget(), Held(Item([](tChooserObject& o) { o.mPutdown = 12; }))), 3},
        {"PLACEPROPSCOMBOSTATION", Both(ComboTarget(), Held(Item([](tChooserObject& o) { o.mPutdown = 13; }))), 0},
        {"PLACEPROPSCOMBOSTATION", Both(ComboTarget(), Held(Item([](tChooserObject& o) { o.mPutdown = 4; }))), 4},
        {"PLACEPROPSCOMBOSTATION", Held(Item([](tChooserObject& o) { o.mPutdown = 4; })), 0},
        {"PICKUPPROPCOMBOSTATION", Both(ComboOffered(), ComboSlot(Item([](tChooserObject& o) { o.mPartNameHash = HashName("BullSkull"); }))), 14},
        {"PICKUPPROPCOMBOSTATION", Both(ComboOffered(), ComboSlot(Item([](tChooserObject& o) { o.mPickup = 4; }))), 4},
        {"PICKUPPROPCOMBOSTATION", ComboOffered(), 0},
        // Status words.
        {"OBJECTHOLDTYPE", Words({{CHOOSER_WORD_FE_SCREEN, 74}}), 6},
        {"OBJECTHOLDTYPE", Words({{CHOOSER_WORD_STATUS_TIMER_OR_TIMED, 1}}), 4},
        {"INJURED", Words({{CHOOSER_WORD_STATUS_TIMER_OR_TIMED, 1}}), 1},
        {"SICK", Words({{CHOOSER_WORD_TIMED_KIND, 2}}), 1},
        {"IDLEAWARENESSTYPE", Words({{CHOOSER_WORD_BUMP_ZOMBIE, 1}}), 1},
        {"MOTIONSTATE", Words({{CHOOSER_WORD_IN_RUN_SET, 1}}), 2},
        {"MOTIONSTATE", Words({{CHOOSER_WORD_IN_RUN_SET, 1}, {CHOOSER_WORD_IN_WALK_SET, 1}}), 1},
        {"ZOMBIEGRAPPLE", Words({{CHOOSER_WORD_GRAPPLE_STAGE, 3}}), 3},
        {"WEAPONIMPACT", Words({{CHOOSER_WORD_WEAPON_IMPACT, 7}}), 7},
        {"VEHICLEEXIT", Words({{CHOOSER_WORD_VEHICLE_EXIT, 1}}), 0},
        {"VEHICLEEXIT", NOTHING, 1},
        {"VEHICLEEJECTIONIMPACT", Words({{CHOOSER_WORD_EJECT_STATE, 3}}), 1},
        {"SHOVESIDE", Words({{CHOOSER_WORD_SHOVE_SIDE, 1}}), 1},
        {"SKELETON", Words({{CHOOSER_WORD_SKELETON_KIND, 8}}), 5},
        {"SKELETON", Words({{CHOOSER_WORD_SKELETON_KIND, 3}}), 0},
        {"POKERSPECIALIDLE", Words({{CHOOSER_WORD_POKER_ACTION, 1186}}), 21},
        {"POKERSTRIP", Words({{CHOOSER_WORD_POKER_ACTION, 40}}), 40},
        {"POKERIDLE", Words({{CHOOSER_WORD_POKER_IDLE, 1186}}), 21},
        {"POKERIDLETOLEANBACK", Words({{CHOOSER_WORD_POKER_IDLE, 999}}), 33},
        {"POKERIDLETOLEANBACK", Words({{CHOOSER_WORD_POKER_IDLE, 1000}}), 1033},
        {"POKERLEANBACKIDLE", Words({{CHOOSER_WORD_POKER_IDLE, 1000}}), 1022},
        {"POKERLEANBACKTOIDLE", Words({{CHOOSER_WORD_POKER_IDLE, 3}}), 25},
        {"FREEFALLING", Words({{CHOOSER_WORD_FALLING, 1}}), 1},
        {"CLOTHING", Words({{CHOOSER_WORD_IS_PLAYER, 1}, {CHOOSER_WORD_OUTFIT_VALUE, 13}}), 1},
        {"CLOTHING", Words({{CHOOSER_WORD_IS_PLAYER, 1}, {CHOOSER_WORD_OUTFIT_VALUE, 12}}), 12},
        {"CLOTHING", Words({{CHOOSER_WORD_OUTFIT_VALUE, 5}}), 1},
        {"LANDTOIDLEORSPLAT", Floats({{CHOOSER_FLOAT_JUMP_HEIGHT, 3.7f}, {CHOOSER_FLOAT_HEIGHT, 1.0f}}), 1},
        {"LANDTOIDLEORSPLAT", Floats({{CHOOSER_FLOAT_JUMP_HEIGHT, 3.6f}, {CHOOSER_FLOAT_HEIGHT, 1.0f}}), 0},
        {"DROPKICKLANDTYPE", Floats({{CHOOSER_FLOAT_DROPKICK_HEIGHT, 1.6f}}), 1},
        {"SPRAYTURN", Words({{CHOOSER_WORD_AIMING, 1}, {CHOOSER_WORD_AIM_RIGHT_LIMIT, 1}}), 2},
        {"SPRAYTURN", Words({{CHOOSER_WORD_AIM_LEFT_LIMIT, 1}}), 0},
        {"PUSHABLESTATE", Words({{CHOOSER_WORD_IN_STATE_606, 1}}), 1},
        {"RERODIHITANIM", Words({{CHOOSER_WORD_RERODI_HIT, 1}}), 1},
        {"PUSHABLETYPE", Words({{CHOOSER_WORD_PUSHABLE_KIND, 2}}), 2},
        {"PUSHABLEATTACHTYPE", Words({{CHOOSER_WORD_PUSHABLE_KIND, 2}, {CHOOSER_WORD_PUSHABLE_IS_DOLLY, 1}}), 3},
        {"GRABZOMBIEATTACKTYPE", Words({{CHOOSER_WORD_GRAB_ZOMBIE_ATTACK, 13}}), 2},
        {"GRABZOMBIEATTACKSIDE", Words({{CHOOSER_WORD_GRAB_ZOMBIE_ATTACK_SIDE, 1}}), 1},
        {"HUGPARENTCHILD", NOTHING, 1},
        {"HUGPARENTCHILD", Words({{CHOOSER_WORD_HAS_ANIM_PARTNER, 1}}), 0},
        {"TOSSOVERSHOULDER", Words({{CHOOSER_WORD_TOSS_OVER_SHOULDER, 1}}), 1},
        {"COMBINEPROPS", Words({{CHOOSER_WORD_ANIM_REQUEST_HELD, 1}}), 0},
        {"COMBINEPROPS", NOTHING, 1},
        {"PENDINGLANDREACTION", Words({{CHOOSER_WORD_PENDING_LAND_REACTION, 1}}), 1},
        {"RIDEABLE_GETOFF", Floats({{CHOOSER_FLOAT_RIDEABLE_VALUE, 1.7f}}), 1},
        {"RIDEABLE_GETOFF", Floats({{CHOOSER_FLOAT_RIDEABLE_VALUE, 1.6f}}), 0},
        {"FITNESSBIKE_ENTERONSIDE",
         Both(Words({{CHOOSER_WORD_HAS_INTERACTION_PROP, 1}}), Floats({{CHOOSER_FLOAT_INTERACTION_SIDE, 0.0f}})), 1},
        {"DOORACTIONTYPE", Words({{CHOOSER_WORD_SCRIPT_GOAL, 1}, {CHOOSER_WORD_LINKED_OBJECT_TYPE, 34}}), 6},
        {"DOORACTIONTYPE", Words({{CHOOSER_WORD_SCRIPT_GOAL, 1}}), 7},
        {"DOORACTIONTYPE",
         Words({{CHOOSER_WORD_SCRIPT_GOAL, 1}, {CHOOSER_WORD_SCRIPT_TARGET, 1}, {CHOOSER_WORD_DOOR_TYPE, 2},
                {CHOOSER_WORD_DOOR_STATE_NEXT, 1}}),
         4},
        {"DOORACTIONTYPE", Words({{CHOOSER_WORD_SCRIPT_GOAL, 1}, {CHOOSER_WORD_SCRIPT_TARGET, 1}, {CHOOSER_WORD_DOOR_TYPE, 3}}),
         1},
        {"DOORACTIONTYPE", NOTHING, 0},
        {"TRIGGERVOLUMETYPE", Words({{CHOOSER_WORD_LINKED_OBJECT_TYPE, 4}, {CHOOSER_WORD_LINKED_VOLUME_TYPE, 6}}), 6},
        {"TRIGGERVOLUMETYPE", Words({{CHOOSER_WORD_LOCAL_USER_WORD, 2}, {CHOOSER_WORD_LINKED_VOLUME_TYPE, 6}}), 2},
        // Vehicles.
        {"ENTEREXITVEHICLETYPE", Words({{CHOOSER_WORD_IS_SURVIVOR_NPC, 1}}), 1},
        {"ENTEREXITVEHICLETYPE",
         Both(Words({{CHOOSER_WORD_VEHICLE_IS_BIKE, 1}}), Floats({{CHOOSER_FLOAT_BIKE_SIDE, -0.5f}})), 1},
        {"ENTEREXITVEHICLETYPE", Words({{CHOOSER_WORD_VEHICLE_IS_BIKE, 0}, {CHOOSER_WORD_VEHICLE_SEAT, 2}}), 2},
        {"VEHICLETYPE", Words({{CHOOSER_WORD_VEHICLE_IS_BIKE, 0}, {CHOOSER_WORD_VEHICLE_ANIM_CATEGORY, 3}}), 3},
        {"VEHICLETYPE", Words({{CHOOSER_WORD_VEHICLE_IS_BIKE, 0}, {CHOOSER_WORD_VEHICLE_ANIM_CATEGORY, 5}}), 0},
        {"VEHICLESTEERING", Both(Words({{CHOOSER_WORD_VEHICLE_IS_BIKE, 1}}), Floats({{CHOOSER_FLOAT_LEAN_INPUT, 0.05f}})), 1},
        {"SPECIFICVEHICLE", Words({{CHOOSER_WORD_VEHICLE_BIKE_KIND, 4}}), 4},
        // NPCs.
        {"CHARACTERTYPE", Words({{CHOOSER_WORD_NPC_ANIMATION_CHOOSER, 3}}), 3},
        {"CARRYNPCTYPE", Words({{CHOOSER_WORD_SUBJECT_ASSIST_TYPE, 1}}), 4},
        {"CARRYNPCTYPE", Words({{CHOOSER_WORD_SUBJECT_ASSIST_TYPE, 3}}), 0},
        {"SURVIVORATTACK", Words({{CHOOSER_WORD_SURVIVOR_ATTACK_CHOOSER, 2}}), 2},
        {"BOSSTYPE", Words({{CHOOSER_WORD_BOSS_TYPE, 17}}), 17},
        {"BOSSANIM_SECONDARY", Words({{CHOOSER_WORD_BOSS_ANIM_SECONDARY, 5}}), 5},
        {"CHARACTER_FACIAL", Words({{CHOOSER_WORD_IS_RERODIPATH_NPC, 1}, {CHOOSER_WORD_BOSS_TYPE, 17}}), 1},
        {"SURVIVORDISPOSITION", Words({{CHOOSER_WORD_HAS_SURVIVOR_BEHAVIOUR, 1}, {CHOOSER_WORD_HEALTH_STATE, 1}}), 1},
        {"SURVIVORDISPOSITION",
         Both(Words({{CHOOSER_WORD_HAS_SURVIVOR_BEHAVIOUR, 1}}), Floats({{CHOOSER_FLOAT_ALARM, 36.0f}})), 3},
        {"SURVIVORDISPOSITION",
         Both(Words({{CHOOSER_WORD_HAS_SURVIVOR_BEHAVIOUR, 1}, {CHOOSER_WORD_GROUP_MODE, 1}}),
              Floats({{CHOOSER_FLOAT_ALARM, 36.0f}})),
         0},
        {"SURVIVORDISPOSITION",
         Words({{CHOOSER_WORD_HAS_SURVIVOR_BEHAVIOUR, 1}, {CHOOSER_WORD_MAIN_DESIRED_STATE, 704},
                {CHOOSER_WORD_MAIN_CURRENT_STATE, 677}, {CHOOSER_WORD_CAN_BE_TARGETED, 1}}),
         4},
        {"SURVIVORCLASS", Words({{CHOOSER_WORD_HAS_SURVIVOR_BEHAVIOUR, 1}, {CHOOSER_WORD_NATURE, 4}}), 4},
        {"SURVIVORCLASS", Words({{CHOOSER_WORD_HAS_SURVIVOR_BEHAVIOUR, 1}, {CHOOSER_WORD_GROUP_MODE, 1}}), 5},
        {"SURVIVORCLASS",
         Both(Words({{CHOOSER_WORD_HAS_SURVIVOR_BEHAVIOUR, 1}, {CHOOSER_WORD_NATURE, 0}}),
              Floats({{CHOOSER_FLOAT_SEARCH_DISTANCE, 8.0f}})),
         3},
        {"SURVIVOR_HAS_ONE_HANDED_PROP", Both(Words({{CHOOSER_WORD_HAS_SURVIVOR_BEHAVIOUR, 1}}), Held(Item())), 1},
        {"SURVIVORMORALELEVEL", Words({{CHOOSER_WORD_MORALE_LEVEL, 2}}), 2},
        {"SURVIVORREACTIONLEVEL", Words({{CHOOSER_WORD_REACTION_LEVEL, 3}}), 0},
        {"SURVIVORREACTIONLEVEL", Words({{CHOOSER_WORD_REACTION_LEVEL, 2}}), 2},
        {"SURVIVORPREJOIN", Words({{CHOOSER_WORD_MISSION_SLOT, 2}, {ANIM(2), 1234}}), 1234, true},
        {"SURVIVORPREJOIN", Words({{CHOOSER_WORD_MISSION_SLOT, 9}, {ANIM(2), 1234}}), 0, true},
        {"SURVIVORCUSTOM", Words({{CHOOSER_WORD_EVENT_REACTION, 15}, {ANIM(1), 4321}}), 4321, true},
        {"SURVIVORCUSTOM", Words({{CHOOSER_WORD_EVENT_REACTION, 23}, {ANIM(8), 88}}), 88, true},
        {"SURVIVORCUSTOM", Words({{CHOOSER_WORD_EVENT_REACTION, 3}, {ANIM(8), 88}}), 0, true},
        {"SURVIVOREVENTREACTION", Words({{CHOOSER_WORD_EVENT_REACTION, 15}}), -1},
        {"SURVIVOREVENTREACTION", Words({{CHOOSER_WORD_EVENT_REACTION, 4}}), 4},
        {"SURVIVOREVENTREACTION", Words({{CHOOSER_WORD_EVENT_REACTION, 4}, {CHOOSER_WORD_SKELETON_KIND, 9}}), 22},
        {"SURVIVOREVENTREACTION", Words({{CHOOSER_WORD_EVENT_REACTION, -1}}), 0},
        {"SURVIVORTARGETDISTANCE", Both(Words({{CHOOSER_WORD_AI_TARGET, 1}}), Floats({{CHOOSER_FLOAT_TARGET_DISTANCE, 1.3f}})), 1},
        {"SURVIVORTARGETDISTANCE", Floats({{CHOOSER_FLOAT_TARGET_DISTANCE, 1.3f}}), 0},
        {"SURVIVORTARGETDISTANCE",
         Both(Words({{CHOOSER_WORD_AI_TARGET, 1}, {CHOOSER_WORD_SKELETON_KIND, 9}}),
              Floats({{CHOOSER_FLOAT_TARGET_DISTANCE, 1.3f}, {CHOOSER_FLOAT_FORWARD_Z, 1.0f}, {CHOOSER_FLOAT_TARGET_X, 1.0f},
                      {CHOOSER_FLOAT_TARGET_Z, 0.0f}})),
         3},
        {"SURVIVORSAFEHOUSE", Words({{CHOOSER_WORD_HAS_SURVIVOR_BEHAVIOUR, 1}}), 0, true},
        {"SURVIVORSAFEHOUSE", NOTHING, 0},
        {"SURVIVORORHUMAN", Words({{CHOOSER_WORD_IS_SURVIVOR_NPC, 1}}), 1},
        {"SURVIVORDEFECT", Words({{CHOOSER_WORD_NATURE, 1}}), 2},
        {"SURVIVORDEFECT", Words({{CHOOSER_WORD_NATURE, 5}}), 0},
        {"SURVIVORDEFECT", Words({{CHOOSER_WORD_NATURE, 6}}), 3},
        {"SURVIVORCUSTOMPREJOIN",
         [](cScriptedChooserQuery& q) {
             // The mission slot names entry 3, whose animation 9 is not loaded, but entry 0 holds
             // 50, which is. That is enough for 1; the next case has the same words with nothing
             // loaded and expects 0.
             q.mWords = {{CHOOSER_WORD_MISSION_SLOT, 3}, {ANIM(3), 9}, {ANIM(0), 50}};
             q.mLoaded = {50};
         },
         1},
        {"SURVIVORCUSTOMPREJOIN", Words({{CHOOSER_WORD_MISSION_SLOT, 3}, {ANIM(3), 9}, {ANIM(0), 50}}), 0},
        {"DETERMINE_CUSTOM_HITREACTION", Words({{CHOOSER_WORD_HIT_SLOT, 4}, {CHOOSER_WORD_MERMAID, 1}}), 2},
        {"DETERMINE_CUSTOM_HITREACTION",
         [](cScriptedChooserQuery& q) {
             // The slot word is 4 and so is the table entry that CUSTOM_HITREACTION reads. With
             // that entry's animation loaded the result is 1, whereas the case above gets 2 from
             // the mermaid word without needing an animation.
             q.mWords = {{CHOOSER_WORD_HIT_SLOT, 4}, {ANIM(4), 60}};
             q.mLoaded = {60};
         },
         1},
        {"DETERMINE_CUSTOM_HITREACTION",
         [](cScriptedChooserQuery& q) {
             // The facts of the case before plus the hold byte, which alone turns the result from
             // 1 to 0 although the animation is loaded.
             q.mWords = {{CHOOSER_WORD_HIT_SLOT, 4}, {ANIM(4), 60}, {CHOOSER_WORD_HOLD_BYTE, 1}};
             q.mLoaded = {60};
         },
         0},
        {"DETERMINE_CUSTOM_DEATH_REACTION",
         [](cScriptedChooserQuery& q) {
             // The mermaid and party words are set on purpose: unlike the hit reaction, where the
             // mermaid word gives 2, the death reaction still gives 1 when its slot is 5 and the
             // animation of entry 5 is loaded.
             q.mWords = {{CHOOSER_WORD_DEATH_SLOT, 5}, {ANIM(5), 61}, {CHOOSER_WORD_PARTY_STATE, 1}, {CHOOSER_WORD_MERMAID, 1}};
             q.mLoaded = {61};
         },
         1},
        {"DETERMINE_CUSTOM_DEAD_REACTION",
         [](cScriptedChooserQuery& q) {
             // The animation of entry 6, the one CUSTOM_DEAD_REACTION reads, is loaded, but the
             // slot word is 9, so the result is 0. A loaded animation is not enough without the
             // right slot.
             q.mWords = {{CHOOSER_WORD_DEAD_SLOT, 9}, {ANIM(6), 62}};
             q.mLoaded = {62};
         },
         0},
        {"DETERMINE_CUSTOM_IDLE",
         [](cScriptedChooserQuery& q) {
             // Slot and table entry agree on 7 and the animation is loaded, so CUSTOM_IDLE would
             // have something to play and the result is 1.
             q.mWords = {{CHOOSER_WORD_IDLE_SLOT, 7}, {ANIM(7), 63}};
             q.mLoaded = {63};
         },
         1},
        {"CUSTOM_HITREACTION", Words({{ANIM(4), 70}}), 70, true},
        {"CUSTOM_DEATH_REACTION", Words({{ANIM(5), 71}}), 71, true},
        {"CUSTOM_DEAD_REACTION", Words({{ANIM(6), 72}}), 72, true},
        {"CUSTOM_IDLE", Words({{ANIM(7), 73}}), 73, true},
        {"ISMERMAID", Words({{CHOOSER_WORD_SUBJECT_MERMAID, 1}}), 1},
        {"SPECIAL_MELEE_ATTACK", Words({{CHOOSER_WORD_SPECIAL_MELEE, 1}}), 1},
        {"CATACTION", Both(Words({{CHOOSER_WORD_ACTIVITY, 2}}), Floats({{CHOOSER_FLOAT_HOLD_DISTANCE_SQ, 10.5f}})), 1},
        {"CATACTION", Both(Words({{CHOOSER_WORD_ACTIVITY, 2}}), Floats({{CHOOSER_FLOAT_HOLD_DISTANCE_SQ, 10.0f}})), 0},
        {"MOURNINGSTYLE", Words({{CHOOSER_WORD_MOURNING_STYLE, 2}}), 2},
        {"SURVIVORENEMYAWARE", Words({{CHOOSER_WORD_PARTY_STATE, 0}, {CHOOSER_WORD_AI_TARGET, 1}}), 1},
        {"SURVIVORENEMYAWARE", Words({{CHOOSER_WORD_PARTY_STATE, 0}, {CHOOSER_WORD_MERMAID, 1}, {CHOOSER_WORD_AI_TARGET, 1}}), 0},
        {"SAFEHOUSEIDLEMODE", Words({{CHOOSER_WORD_SAFEHOUSE_IDLE_MODE, 3}}), 3},
        {"BOSSLOCOMOTION", [](cScriptedChooserQuery& q) { q.mBossChoice = 6; }, 6},
        // The world.
        {"BUTTONTYPE", Words({{CHOOSER_WORD_MINIGAME_INDEX, 2}, {CHOOSER_WORD_MINIGAME_STATE, 1}}), 2},
        {"BUTTONTYPE",
         Both(Words({{CHOOSER_WORD_MINIGAME_INDEX, 2}, {CHOOSER_WORD_MINIGAME_STATE, 3}}),
              Floats({{CHOOSER_FLOAT_STATION_DISTANCE_SQ, 1.0f}})),
         1},
        {"BUTTONTYPE", Words({{CHOOSER_WORD_MINIGAME_INDEX, 2}, {CHOOSER_WORD_MINIGAME_STATE, 4}}), 3},
        {"BUTTONTYPE", Words({{CHOOSER_WORD_MINIGAME_INDEX, 4}}), 0},
        {"CATLOCATION", Words({{CHOOSER_WORD_LEVEL_ID, 40}}), 1},
        {"CATLOCATION", Words({{CHOOSER_WORD_LEVEL_ID, 3}}), 0},
        {"GAMETIME_DAYNIGHT", Words({{CHOOSER_WORD_NIGHT, 1}}), 1},
        {"ELKHORN_MINIGAME_SWING_IDLE",
         Both(Words({{CHOOSER_WORD_MINIGAME2_ENTITY, 1}}), Floats({{CHOOSER_FLOAT_MINIGAME2_ENTITY_X, -1.0f}})), 0},
        {"ELKHORN_MINIGAME_SWING_A",
         Both(Words({{CHOOSER_WORD_MINIGAME2_ENTITY, 1}}), Floats({{CHOOSER_FLOAT_MINIGAME2_ENTITY_X, 1.0f}})), 1},
        {"ELKHORN_MINIGAME_SWING_A",
         Both(Words({{CHOOSER_WORD_MINIGAME2_ENTITY, 1}, {CHOOSER_WORD_VARDO_HERO_STATE, 5}}),
              Floats({{CHOOSER_FLOAT_MINIGAME2_ENTITY_X, 1.0f}})),
         0},
        {"PLANT_PIKE", [](cScriptedChooserQuery& q) { q.mWords = {{CHOOSER_WORD_ACTOR_INDEX, 1}, {CHOOSER_WORD_PIKE_TABLE_SIZE, 2}}, q.mPike = {5, 6}; }, 6},
        {"KXR_PLAYER_ID", Words({{CHOOSER_WORD_ONLINE_LOCAL_SLOT, 2}, {CHOOSER_WORD_ACTOR_INDEX, 2}}), 0},
        {"KXR_PLAYER_ID", Words({{CHOOSER_WORD_ONLINE_LOCAL_SLOT, 2}, {CHOOSER_WORD_ACTOR_INDEX, 0}}), 2},
        {"KXR_PLAYER_ID", Words({{CHOOSER_WORD_ONLINE_LOCAL_SLOT, 2}, {CHOOSER_WORD_ACTOR_INDEX, 1}}), 1},
        {"KXR_PLAYER_ID", Words({{CHOOSER_WORD_ACTOR_INDEX, 3}}), 3},
        // Debug switches and the types that always give 0.
        {"SFATTACK", NOTHING, 0},
        {"POSEVIEWER", NOTHING, 0},
        {"FACIALTEST", NOTHING, 0},
        {"NONE", Words({{CHOOSER_WORD_SKELETON_KIND, 1}}), 0},
        {"ZOMBIERUNTYPE", NOTHING, 0},
        {"ZOMBIEDEATHPOSE", NOTHING, 0},
        {"HEIGHTATTACKTYPE", NOTHING, 0},
        {"CINEMATICS", NOTHING, 0},
        {"TERRAININTERACTIONTYPE", NOTHING, 0},
        {"SPRAY", NOTHING, 0},
        {"MOVIETHEATRE_MOVIETYPE", NOTHING, 0},
        {"SKATEBOARDRIDE", NOTHING, 0},
        {"SKATEBOARDJUMP", NOTHING, 0},
        {"RIDEABLERIDE", NOTHING, 0},
        {"RIDEABLEJUMP", NOTHING, 0},
    };
    for (const tCategoryCase& c : cases) {
        // Starts each case without facts, as the setups mostly add to what is there. The global
        // pointer stays valid, because the object is assigned to and not replaced.
        mQuery = cScriptedChooserQuery();
        c.mSetup(mQuery);
        cCategoryChooser chooser;
        // Set directly, without the registry and Finish, since just the computing of the value is
        // under test.
        chooser.mCategoryType = FindChooserCategory(c.mType);
        // Needed because of the many cases that expect 0: a misspelt name would give the unknown
        // type, which computes 0 as well, and the case would pass without testing anything.
        ASSERT_LT(chooser.mCategoryType, NUM_CHOOSER_CATEGORIES) << c.mType;
        // The actor is null; whatever the rules learn about it comes from mQuery.
        const tCategoryValue value = chooser.ComputeValue(nullptr, &mWorkspace);
        EXPECT_EQ(value.mValue, c.mValue) << c.mType;
        // The flag can differ where the value does not: SURVIVORSAFEHOUSE gives 0 both with and
        // without the survivor behaviour, but with it the 0 is a hash.
        EXPECT_EQ(value.mHash, c.mHash) << c.mType;
    }
}

// Computing a value is mostly reading, but a few types also change the actor. Running all the
// types over the same facts catches a change that creeps into another one, and the exact lists
// catch one that is lost, doubled or out of order.
TEST_F(Choosers, OnlyTheListedCategoryTypesChangeTheActor) {
    // Every type over facts that lead each rule to its changes.
    auto fill = [](cScriptedChooserQuery& q) {
        q.mWords = {{CHOOSER_WORD_EVENT_REACTION, 4}, {CHOOSER_WORD_AMBIENT_BLOCK, 1}, {CHOOSER_WORD_HEAVY_FALL, 1}};
        // The last contact lies 200 seconds before the scene time. A recent contact would decide
        // LANDTOIDLERUNSPLAT, type 41, before the heavy fall is looked at, and its landing flags
        // would then not be cleared.
        q.mFloats = {{CHOOSER_FLOAT_SCENE_TIME, 100.0f}, {CHOOSER_FLOAT_CONTACT_TIME, -100.0f}};
    };
    // The keys are places in the table of type names, so a name put in the middle of that table
    // moves them. Types not listed here must make no change.
    const std::map<int32_t, std::vector<eChooserChange>> expected = {
        {41, {CHOOSER_CHANGE_CLEAR_LANDING_FLAGS}},
        {63, {CHOOSER_CHANGE_RESET_REPEAT_COUNT}},
        {77, {CHOOSER_CHANGE_CLEAR_EVENT_REACTION, CHOOSER_CHANGE_RESET_ANIM_REQUEST}},
        {80, {CHOOSER_CHANGE_CLEAR_EVENT_REACTION}},
        {96, {CHOOSER_CHANGE_SET_AMBIENT_COMPANION}},
    };
    // Runs up to and including NUM_CHOOSER_CATEGORIES, so the unknown type is also shown to change
    // nothing.
    for (int32_t type = 0; type <= NUM_CHOOSER_CATEGORIES; ++type) {
        // Also empties mChanges, so that each type is judged by its own changes.
        mQuery = cScriptedChooserQuery();
        fill(mQuery);
        cCategoryChooser chooser;
        chooser.mCategoryType = type;
        chooser.ComputeValue(nullptr, &mWorkspace);
        auto found = expected.find(type);
        EXPECT_EQ(mQuery.mChanges, found != expected.end() ? found->second : std::vector<eChooserChange>{}) << type;
    }
    // A custom reaction stays for the custom type; the landing flags clear only when they decide.
    mQuery = cScriptedChooserQuery();
    // The same type as above, with reaction 15 in place of 4. The animation request is still
    // reset, but the reaction is not cleared, so that SURVIVORCUSTOM, which gives entry 1's
    // animation for reaction 15, can still read it.
    mQuery.mWords = {{CHOOSER_WORD_EVENT_REACTION, 15}};
    cCategoryChooser reaction;
    reaction.mCategoryType = 77;
    reaction.ComputeValue(nullptr, &mWorkspace);
    EXPECT_EQ(mQuery.mChanges, std::vector<eChooserChange>{CHOOSER_CHANGE_RESET_ANIM_REQUEST});
}

TEST_F(Choosers, LandToIdleRunSplatFollowsItsSteps) {
    const struct {
        std::map<eChooserWord, int32_t> mWords;
        float mJumpHeight;
        float mContactTime;
        int32_t mValue;
    } cases[] = {
        {{}, 1.0f, 99.8f, 1},  // a contact just now
        {{}, 1.0f, 0.0f, 0},   // no warp, no assist
        {{{CHOOSER_WORD_HEAVY_FALL, 1}}, 1.0f, 0.0f, 3},
        {{{CHOOSER_WORD_SNAP_GROUND, 1}}, 0.5f, 0.0f, 4},  // h = -0.5
        {{}, 3.8f, 0.0f, 2},                               // h = 2.8
        {{{CHOOSER_WORD_WARP_MOVE, 1}, {CHOOSER_WORD_HAS_TARGET_A, 1}}, 1.2f, 0.0f, 1},
        {{{CHOOSER_WORD_HAS_TARGET_A, 1}, {CHOOSER_WORD_ASSIST, 1}}, 1.2f, 0.0f, 4},
        {{{CHOOSER_WORD_HAS_TARGET_A, 1}, {CHOOSER_WORD_ASSIST, 1}}, 1.6f, 0.0f, 1},
        {{{CHOOSER_WORD_HAS_TARGET_A, 1}, {CHOOSER_WORD_ASSIST, 1}}, 2.6f, 0.0f, 0},  // h = 1.6
    };
    for (const auto& c : cases) {
        mQuery = cScriptedChooserQuery();
        mQuery.mWords = c.mWords;
        // The height stays at 1 and the scene time at 100 in all the cases, so a contact time of 0
        // means 100 seconds ago, far too long to count as recent.
        mQuery.mFloats = {{CHOOSER_FLOAT_HEIGHT, 1.0f},
                          {CHOOSER_FLOAT_JUMP_HEIGHT, c.mJumpHeight},
                          {CHOOSER_FLOAT_SCENE_TIME, 100.0f},
                          {CHOOSER_FLOAT_CONTACT_TIME, c.mContactTime}};
        cCategoryChooser chooser;
        chooser.mCategoryType = FindChooserCategory("LANDTOIDLERUNSPLAT");
        EXPECT_EQ(chooser.ComputeValue(nullptr, &mWorkspace).mValue, c.mValue) << c.mJumpHeight;
    }
}

// The index must be at least 0 and below the size that the query reports. Index 3 of size 3 is one
// past the end, and size 0 rules out even index 0. In all these cases the result is 0.
TEST_F(Choosers, PlantPikeReadsOnlyInsideItsTable) {
    const struct {
        int32_t mIndex;
        int32_t mSize;
        int32_t mValue;
    } cases[] = {{0, 3, 10}, {2, 3, 12}, {3, 3, 0}, {-1, 3, 0}, {0, 0, 0}};
    for (const auto& c : cases) {
        mQuery = cScriptedChooserQuery();
        mQuery.mWords = {{CHOOSER_WORD_ACTOR_INDEX, c.mIndex}, {CHOOSER_WORD_PIKE_TABLE_SIZE, c.mSize}};
        // Always three words, whatever size the case reports. With size 0 and index 0 a read would
        // therefore succeed and give 10, so it is the reported size that has to stop it.
        mQuery.mPike = {10, 11, 12};
        cCategoryChooser chooser;
        chooser.mCategoryType = FindChooserCategory("PLANT_PIKE");
        EXPECT_EQ(chooser.ComputeValue(nullptr, &mWorkspace).mValue, c.mValue) << c.mIndex;
        // No word of the table is 0, so a value of 0 can stand for "not read". The check shows
        // that the table was left alone, not just that a bad result was dropped afterwards.
        EXPECT_EQ(mQuery.mPikeReads.empty(), c.mValue == 0) << c.mIndex;
    }
}

// This type does not look for an equal value but for the largest one not above the hour: at 13 the
// entry of 12 plays, and at 23 the one of 20. At 5 none has begun, and the result is 0; the search
// does not wrap round to the last entry of the evening.
TEST_F(Choosers, GameTimeHoursPlaysTheLatestEntryBegun) {
    cAnimChooser* chooser = LoadChooser(Refs(3) + "  cCategoryChooser c { ChooserType = \"GAMETIME_HRS\"\n" +
                                        Entries("cChooserEntryInt", {"6", "12", "20"}) + "  }\n");
    ASSERT_NE(chooser, nullptr);
    // All three files count as loaded, so an animation of 0 can come from the hour alone.
    mQuery.mLoaded = {100, 200, 300};
    const struct {
        int32_t mHours;
        int32_t mAnim;
    } cases[] = {{6, 1}, {13, 2}, {23, 3}, {5, 0}};
    for (const auto& c : cases) {
        // The hour is the one fact that changes between the cases, so the chooser is read once and
        // asked four times.
        mQuery.mWords[CHOOSER_WORD_CLOCK_HOURS] = c.mHours;
        EXPECT_EQ(Pick(*chooser)[0].mAnim, c.mAnim) << c.mHours;
    }
}

}  // namespace
