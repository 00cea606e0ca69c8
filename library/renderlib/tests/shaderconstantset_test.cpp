/*
 * Traces a shader constant from its name to its current value. A name hash becomes a registry
 * index, pairs of index and value pointer are gathered into a set on the submit stack, pushing
 * that set records a node, and activating a node makes the registry apply the sets on the node's
 * chain. Nodes outlive the pop of their set, so a test can push, note the top node, pop, and
 * activate later. The failure cases rely on a recorder that collects assertions and on captured
 * standard output.
 */
#include "library/renderlib/common/shaderconstantset.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "library/renderlib/common/renderobject.h"
#include "library/renderlib/testing/rendertesting.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/testing/testsupport.h"

namespace {

using testsupport::cAssertRecorder;

// The render object's set table, registry and submit stack, with the registry reading the submit
// stack's nodes so that a test can activate what it has just pushed.
class ShaderConstantSetTest : public ::testing::Test {
protected:
    void SetUp() override {
        cAssertRecorder::Clear();
        ASSERT_TRUE(mObject.IsCreated());
        mRender = &cSubmitRender::Instance();
        mSets = mRender->GetShaderConstantSetManager();
        mStack = mRender->GetShaderConstantSetStack();
        mRegistry = mRender->GetShaderConstantNameRegistry();
        ASSERT_NE(mSets, nullptr);
        ASSERT_NE(mStack, nullptr);
        ASSERT_NE(mRegistry, nullptr);
        mRegistry->SetDrawStack(mStack);
    }
    void TearDown() override {
        // Unwinds the sets the registry has applied, then empties the stack. The loop pops with
        // one fixed id whatever was pushed; the mismatches this records are dropped by the Clear
        // that follows.
        mRegistry->SetActiveNode(-1);
        while (mStack->GetDepth() > 0) mStack->Pop(SCSID_VSH0);
        cAssertRecorder::Clear();
    }

    // Looking a name up this way registers it when it is new, so even a query can raise the
    // registry's count. FindConstantIndex is the lookup without that effect.
    int32_t Index(const char* name) { return mRegistry->GetConstantIndex(HashTextCrc(name)); }
    // A set of (constant, value) pairs, built on the submit stack.
    int32_t Set(std::initializer_list<std::pair<const char*, const COORD4*>> pairs) {
        mStack->BeginSet(__FILE__, __LINE__);
        // A pair keeps the address of its value, so the COORD4 passed in must outlive the set, and
        // tests can tell values apart by comparing pointers.
        for (const auto& [name, value] : pairs) mStack->SetConstant(HashTextCrc(name), Index(name), 1, value);
        return mStack->EndSet();
    }
    const COORD4* Value(const char* name) { return mRegistry->GetCurrentValue(Index(name)); }

    rendertesting::cNullRenderObject mObject;
    cSubmitRender* mRender = nullptr;
    cShaderConstantSetManager* mSets = nullptr;
    cShaderConstantSetStack* mStack = nullptr;
    cShaderConstantNameRegistry* mRegistry = nullptr;
    const COORD4 mA{1, 0, 0, 0}, mB{2, 0, 0, 0}, mC{3, 0, 0, 0}, mD{4, 0, 0, 0};
};

// The table is addressed by literal numbers, so an id inserted in the middle shifts the names
// after it and shows up here. 67 is the last named id; 68 just past it and -1 just below the range
// both give "unknown".
TEST(ShaderConstantSetIds, TableHoldsTheSixtyEightIdsInOrder) {
    const struct {
        int32_t mId;
        const char* mName;
    } cases[] = {{0, "SCSID_VSH0"},         {7, "SCSID_TRANSPARENCY"}, {9, "SCSID_DEBUG_RECT"},
                 {10, "SCSID_FINAL_GAMMA"}, {22, "SCSID_8x8_SAMPLE"},  {34, "SCSID_VELOCITY_MATRICES"},
                 {40, "SCSID_FE"},          {42, "SCSID_UV_OFFSETS"},  {46, "SCSID_EMITTER_PERMANENT_SHARED"},
                 {67, "SCSID_PRECALC_SH"},  {68, "unknown"},           {-1, "unknown"}};
    for (const auto& c : cases) EXPECT_STREQ(GetShaderConstantSetIdName(c.mId), c.mName) << c.mId;
    EXPECT_EQ(SCSID_TRANSPARENCY, 7);
    EXPECT_EQ(SCSID_UV_OFFSETS, 42);
    EXPECT_EQ(SCSID_PRECALC_SH, 67);
}

TEST_F(ShaderConstantSetTest, RegistryGivesOneIndexPerNameAndRefusesWhenFull) {
    const int32_t k = Index("gUVOffset01");
    ASSERT_GE(k, 0);
    EXPECT_EQ(Index("gUVOffset01"), k);
    EXPECT_EQ(mRegistry->GetRecord(k).mNameHash, HashTextCrc("gUVOffset01"));
    EXPECT_EQ(mRegistry->GetRecord(k).mIndex, k);
    EXPECT_EQ(mRegistry->FindConstantIndex(HashTextCrc("gUVOffset01")), k);
    EXPECT_EQ(mRegistry->FindConstantIndex(HashTextCrc("gNeverNamed")), -1);
    EXPECT_EQ(mRegistry->GetCount(), 1);  // finding registers nothing

    // Plain integers serve as hashes. The loop runs on the count rather than on the hash, so a
    // number that happened to equal the hash already registered would only cost one extra round.
    for (uint32_t hash = 1; mRegistry->GetCount() < mRegistry->GetCapacity(); ++hash)
        ASSERT_NE(mRegistry->GetConstantIndex(hash), -1);
    EXPECT_EQ(mRegistry->GetConstantIndex(HashTextCrc("gOneTooMany")), -1);
    EXPECT_EQ(mRegistry->FindConstantIndex(HashTextCrc("gOneTooMany")), -1);
    EXPECT_EQ(mRegistry->GetCount(), cShaderConstantNameRegistry::MAX_CONSTANTS);
    EXPECT_EQ(&mRegistry->GetRecord(100000), &mRegistry->GetRecord(0));
}

// Two ways of adding a pair are set side by side: SetConstant keeps the caller's pointer,
// SetConstantCopy moves the values into frame memory. They also overflow differently, the copy by
// returning false alone, the plain call with an assertion as well.
TEST_F(ShaderConstantSetTest, SetsHoldEightPairsAndCopiesTakeFrameMemory) {
    const int32_t k = Index("gTransparencyParameters");
    COORD4 values[2] = {{1, 2, 3, 4}, {5, 6, 7, 8}};
    mStack->BeginSet(__FILE__, __LINE__);
    EXPECT_TRUE(mStack->IsBuilding());
    EXPECT_TRUE(mStack->SetConstantCopy(0, k, 2, values));
    // Starts at 1 because the copy already holds pair 0, whatever its register count: 1 + 7 fills
    // the eight places.
    for (int32_t i = 1; i < cShaderConstantSetStack::MAX_PAIRS; ++i) EXPECT_TRUE(mStack->SetConstant(0, k, 1, values));
    EXPECT_EQ(cAssertRecorder::Count(), 0u);
    EXPECT_FALSE(mStack->SetConstantCopy(0, k, 1, values));  // dropped without a word
    EXPECT_EQ(cAssertRecorder::Count(), 0u);
    EXPECT_FALSE(mStack->SetConstant(0, k, 1, values));
    EXPECT_TRUE(cAssertRecorder::Saw("0 && \"Pair overflow.\""));
    const int32_t set = mStack->EndSet();
    EXPECT_FALSE(mStack->IsBuilding());
    ASSERT_GE(set, 0);
    EXPECT_EQ(mSets->GetObject(set).GetRefCount(), 1);

    const cShaderConstantSet* built = mSets->GetSet(set);
    ASSERT_NE(built, nullptr);
    EXPECT_EQ(built->mCount, 8);
    EXPECT_EQ(built->mPairs[1].mData, values);  // a plain pair points at the caller's values
    values[1].x = 99.0f;
    const COORD4* copy = built->mPairs[0].mData;
    ASSERT_NE(copy, values);
    EXPECT_EQ(copy[0], (COORD4{1, 2, 3, 4}));
    EXPECT_EQ(copy[1], (COORD4{5, 6, 7, 8}));
    // Two registers from the first copy; the refused one took no frame memory.
    EXPECT_EQ(mRender->GetUsedCOORD4s(), 2);
}

// Valid indices run from 0 to MAX_CONSTANTS - 1, so both neighbours of that range are tried. A set
// left empty by this still gets a handle from EndSet.
TEST_F(ShaderConstantSetTest, AConstantIndexOutsideTheRegistryAddsNothing) {
    mStack->BeginSet(__FILE__, __LINE__);
    EXPECT_FALSE(mStack->SetConstant(0, -1, 1, &mA));
    EXPECT_FALSE(mStack->SetConstant(0, cShaderConstantNameRegistry::MAX_CONSTANTS, 1, &mA));
    EXPECT_EQ(mStack->GetSetUnderConstruction().mCount, 0);
    EXPECT_EQ(mSets->GetSet(mStack->EndSet())->mCount, 0);
}

// The -1 handle in the middle is passed over and leaves no gap: 2 + 0 + 1 pairs give a count of 3,
// with gC in place 2. The merged pair still points at the caller's value.
TEST_F(ShaderConstantSetTest, MergeKeepsThePairsOfEverySetInOrder) {
    const int32_t first = Set({{"gA", &mA}, {"gB", &mB}});
    const int32_t second = Set({{"gC", &mC}});
    const int32_t handles[] = {first, -1, second};
    const cShaderConstantSet* merged = mSets->GetSet(mStack->MergeSets(handles, 3));
    ASSERT_NE(merged, nullptr);
    ASSERT_EQ(merged->mCount, 3);
    EXPECT_EQ(merged->mPairs[0].mConstant, Index("gA"));
    EXPECT_EQ(merged->mPairs[2].mConstant, Index("gC"));
    EXPECT_EQ(merged->mPairs[2].mData, &mC);
}

// The id given to Pop is only a check. On a mismatch the top set is popped and returned all the
// same, so the depth stays in step with the caller's pushes and pops.
TEST_F(ShaderConstantSetTest, PopReturnsThePushedSetAndNamesAMismatch) {
    const int32_t outer = Set({{"gA", &mA}});
    const int32_t inner = Set({{"gB", &mB}});
    EXPECT_EQ(mStack->Push(outer, SCSID_TRANSPARENCY), 1);
    EXPECT_EQ(mStack->Push(inner, SCSID_FINAL_GAMMA), 2);
    EXPECT_EQ(mStack->Pop(SCSID_FINAL_GAMMA), inner);
    EXPECT_EQ(cAssertRecorder::Count(), 0u);

    testing::internal::CaptureStdout();
    EXPECT_EQ(mStack->Pop(SCSID_UV_OFFSETS), outer);
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("Trying to pop SCSID_UV_OFFSETS but instead popping SCSID_TRANSPARENCY.\n"), std::string::npos);
    EXPECT_TRUE(cAssertRecorder::Saw("Mismatched cShaderConstantSetStack Push and Pop."));
    EXPECT_EQ(mStack->GetDepth(), 0);

    cAssertRecorder::Clear();
    EXPECT_EQ(mStack->Pop(SCSID_UV_OFFSETS), -1);
    EXPECT_TRUE(cAssertRecorder::Saw("mStackDepth > 0"));
    EXPECT_EQ(mStack->Push(-1, SCSID_UV_OFFSETS), 0);
    EXPECT_TRUE(cAssertRecorder::Saw("shader_constant_set_handle >= 0"));
    // Nodes count the accepted pushes: the pops gave none back and the refused push added none.
    EXPECT_EQ(mStack->GetNodeCount(), 2);
}

// A push returns the new depth. The condition mStackDepth < mMaxStackDepth - 1 keeps one level of
// MAX_DEPTH unused: the push at depth 16 gives 17, and at depth 17 the check 17 < 17 fails and 17
// comes back again.
TEST_F(ShaderConstantSetTest, SeventeenSetsFitAndTheEighteenthIsRefused) {
    const int32_t set = Set({{"gA", &mA}});
    for (int32_t i = 1; i <= cShaderConstantSetStack::MAX_DEPTH - 1; ++i) EXPECT_EQ(mStack->Push(set, SCSID_VSH0), i);
    EXPECT_EQ(cAssertRecorder::Count(), 0u);
    EXPECT_EQ(mStack->Push(set, SCSID_VSH0), 17);
    EXPECT_TRUE(cAssertRecorder::Saw("mStackDepth < mMaxStackDepth - 1"));
    EXPECT_EQ(mStack->GetNodeCount(), 17);
}

TEST_F(ShaderConstantSetTest, NodePoolAndReleaseListRefuseWhenFull) {
    const int32_t set = Set({{"gA", &mA}});
    // Each round uses up one node and one release entry but returns to depth 0, so both lists fill
    // without the depth limit getting in the way.
    for (int32_t i = 0; i < cShaderConstantSetManager::MAX_SETS; ++i) {
        mStack->Push(set, SCSID_VSH0);
        mStack->Pop(SCSID_VSH0);
        // A -1 handle takes a place in the release list too, which fills the list without giving
        // up the set under test.
        mStack->ReleaseSet(-1);
    }
    EXPECT_EQ(cAssertRecorder::Count(), 0u);
    EXPECT_EQ(mStack->Push(set, SCSID_VSH0), 0);
    EXPECT_TRUE(cAssertRecorder::Saw("mNodeCount < mMaxNodeCount"));
    // A refused release hands the handle back, as the caller still holds its reference.
    EXPECT_EQ(mStack->ReleaseSet(set), set);
    EXPECT_TRUE(cAssertRecorder::Saw("mReleaseCount < mMaxReleaseCount"));
    EXPECT_EQ(mStack->GetReleaseCount(), cShaderConstantSetManager::MAX_SETS);
    mStack->ResetFrame();
    EXPECT_EQ(mSets->GetObject(set).GetRefCount(), 1);  // the refused release dropped nothing
}

// The last free handle is still handed out after the report of where the live sets were built.
TEST_F(ShaderConstantSetTest, TheLastFreeHandleWritesTheLeakReportLargestFirst) {
    static const char* const SMALL = "small.cpp";
    static const char* const LARGE = "large.cpp";
    const int32_t capacity = mSets->GetCapacity();
    // The small group is built first and must also be the smaller one, so build order cannot pass
    // for sorting by size. That needs capacity - 1 - 4000 to exceed 4000, which means a capacity
    // above 8001.
    const int32_t smallCount = 4000;
    for (int32_t i = 0; i < capacity - 1; ++i) {
        mStack->BeginSet(i < smallCount ? SMALL : LARGE, i < smallCount ? 20 : 10);
        ASSERT_GE(mStack->EndSet(), 0);
    }
    EXPECT_EQ(cAssertRecorder::Count(), 0u);
    testing::internal::CaptureStdout();
    mStack->BeginSet(SMALL, 20);
    const int32_t last = mStack->EndSet();
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_GE(last, 0);
    const std::string expected =
        "Potential leak sources:\nlarge.cpp(10): " + std::to_string(capacity - 1 - smallCount) +
        "\nsmall.cpp(20): " + std::to_string(smallCount) + "\n";
    EXPECT_NE(log.find(expected), std::string::npos) << log;
    EXPECT_TRUE(cAssertRecorder::Saw("It looks like you either have a shader constant set leak"));

    cAssertRecorder::Clear();
    mStack->BeginSet(SMALL, 20);
    // An overflow yields -1 and still ends the construction. Pushing that -1 is then refused and
    // leaves the depth at 0.
    EXPECT_EQ(mStack->EndSet(), -1);
    EXPECT_TRUE(
        cAssertRecorder::Saw("INVALID_HANDLE != shader_constant_set_handle && \"Shader constant set overflow.\""));
    EXPECT_FALSE(mStack->IsBuilding());
    EXPECT_EQ(mStack->Push(-1, SCSID_VSH0), 0);
    mSets->ReleaseAll();
}

// Draws at one node activate once; a sibling changes only what differs; the innermost set wins.
TEST_F(ShaderConstantSetTest, ActivationFollowsTheChainOfTheNode) {
    const int32_t outer = Set({{"gK", &mA}});
    const int32_t inner = Set({{"gK", &mB}, {"gJ", &mC}});
    const int32_t sibling = Set({{"gJ", &mD}});
    mStack->Push(outer, SCSID_STATIC_PROP);
    // The top node has to be read while its set is on the stack. inner and sibling are both pushed
    // over outer, so both chains start with the outer set.
    const int32_t outerNode = mStack->GetTopNode();
    mStack->Push(inner, SCSID_UV_OFFSETS);
    const int32_t innerNode = mStack->GetTopNode();
    mStack->Pop(SCSID_UV_OFFSETS);
    mStack->Push(sibling, SCSID_UV_OFFSETS);
    const int32_t siblingNode = mStack->GetTopNode();
    mStack->Pop(SCSID_UV_OFFSETS);
    mStack->Pop(SCSID_STATIC_PROP);
    const int32_t k = Index("gK");

    mRegistry->SetActiveNode(innerNode);
    EXPECT_EQ(Value("gK"), &mB);
    EXPECT_EQ(Value("gJ"), &mC);
    EXPECT_EQ(Value("gUnnamed"), nullptr);
    EXPECT_EQ(mRegistry->GetAppliedSetCount(), 2);
    // The same node again changes nothing, not even values pushed since.
    const COORD4 viewport{9, 9, 9, 9};
    tShaderConstantSetPair pair{k, &viewport};
    cShaderConstantSet viewportPairs(&pair, 1);
    viewportPairs.mCount = 1;
    mRegistry->PushSetValues(viewportPairs);
    mRegistry->SetActiveNode(innerNode);
    EXPECT_EQ(Value("gK"), &viewport);
    // Has to come before the next node change. Values are stacked per constant, and a viewport
    // value left on top would be taken for the inner set's when that set is unwound.
    mRegistry->PopSetValues(viewportPairs);

    mRegistry->SetActiveNode(siblingNode);
    EXPECT_EQ(Value("gK"), &mA);  // the outer value returns once the inner set is gone
    EXPECT_EQ(Value("gJ"), &mD);
    EXPECT_EQ(mRegistry->GetRecord(k).mValueDepth, 1);
    mRegistry->SetActiveNode(outerNode);
    EXPECT_EQ(Value("gJ"), nullptr);
    EXPECT_EQ(mRegistry->GetAppliedSetCount(), 1);
    mRegistry->SetActiveNode(-1);
    EXPECT_EQ(Value("gK"), nullptr);
    EXPECT_EQ(mRegistry->GetRecord(k).mValueDepth, 0);
    EXPECT_EQ(mRegistry->GetActiveNode(), -1);
}

// Applied [A, B], then [C, B], all naming one constant: B stays the innermost set and wins.
TEST_F(ShaderConstantSetTest, AChangedOuterSetDoesNotHideTheInnerOne) {
    const int32_t a = Set({{"gK", &mA}});
    const int32_t b = Set({{"gK", &mB}});
    const int32_t c = Set({{"gK", &mC}});
    mStack->Push(a, SCSID_VSH0);
    mStack->Push(b, SCSID_VSH1);
    const int32_t first = mStack->GetTopNode();
    mStack->Pop(SCSID_VSH1);
    mStack->Pop(SCSID_VSH0);
    mStack->Push(c, SCSID_VSH0);
    mStack->Push(b, SCSID_VSH1);
    const int32_t second = mStack->GetTopNode();
    mStack->Pop(SCSID_VSH1);
    mStack->Pop(SCSID_VSH0);

    mRegistry->SetActiveNode(first);
    EXPECT_EQ(Value("gK"), &mB);
    // Only the outermost set differs between the two chains. Merely taking A's value off and
    // putting C's on would leave C above B, so B has to come out on top again, with a depth of 2
    // and not 3.
    mRegistry->SetActiveNode(second);
    EXPECT_EQ(Value("gK"), &mB);
    EXPECT_EQ(mRegistry->GetRecord(Index("gK")).mValueDepth, 2);
    mStack->Push(c, SCSID_VSH0);
    const int32_t third = mStack->GetTopNode();
    mStack->Pop(SCSID_VSH0);
    mRegistry->SetActiveNode(third);
    EXPECT_EQ(Value("gK"), &mC);
    EXPECT_EQ(mRegistry->GetRecord(Index("gK")).mValueDepth, 1);
}

// More values than the stack holds are counted, so that their pops keep the stack in step.
TEST_F(ShaderConstantSetTest, ValuesPastTheStackAreCountedNotStored) {
    const COORD4* values[8] = {&mA, &mA, &mA, &mA, &mA, &mA, &mA, &mB};
    mStack->BeginSet(__FILE__, __LINE__);
    // One constant fills the eight pairs, so a single push stacks eight values on it, mB being the
    // last.
    for (const COORD4* value : values) mStack->SetConstant(0, Index("gK"), 1, value);
    const int32_t eight = mStack->EndSet();
    const int32_t other = Set({{"gK", &mC}});
    mStack->Push(eight, SCSID_VSH0);
    const int32_t one = mStack->GetTopNode();
    mStack->Push(eight, SCSID_VSH1);
    mStack->Push(eight, SCSID_VSH2);
    mStack->Push(other, SCSID_VSH3);
    const int32_t deep = mStack->GetTopNode();
    for (int32_t id : {SCSID_VSH3, SCSID_VSH2, SCSID_VSH1, SCSID_VSH0}) mStack->Pop(id);

    testing::internal::CaptureStdout();
    // Overflows twice, with a return to a fitting depth in between, which would expose a message
    // that is repeated.
    mRegistry->SetActiveNode(deep);
    mRegistry->SetActiveNode(one);
    mRegistry->SetActiveNode(deep);
    const std::string log = testing::internal::GetCapturedStdout();
    const tShaderConstantRecord& record = mRegistry->GetRecord(Index("gK"));
    EXPECT_EQ(record.mValueDepth, 25);
    EXPECT_EQ(record.GetCurrentValue(), &mA);                              // the eighteenth value, the last one stored
    EXPECT_EQ(log.find("named more than"), log.rfind("named more than"));  // logged once
    EXPECT_NE(log.find("named more than"), std::string::npos);
    // Unwinds 17 values: 25 - 17 = 8, and the eighth is mB. Had the depth stopped at the 18
    // stored, it would land on 1 and show mA.
    mRegistry->SetActiveNode(one);
    EXPECT_EQ(record.mValueDepth, 8);
    EXPECT_EQ(record.GetCurrentValue(), &mB);
}

TEST_F(ShaderConstantSetTest, ConveniencePopsReleaseAndEmitterSetsPushInOrder) {
    const int32_t transparency = Set({{"gTransparencyParameters", &mA}});
    mStack->Push(transparency, SCSID_TRANSPARENCY);
    mRender->PopAndReleaseTransparency();
    EXPECT_EQ(mStack->GetDepth(), 0);
    EXPECT_EQ(mStack->GetReleaseCount(), 1);
    EXPECT_EQ(cAssertRecorder::Count(), 0u);

    // The gap is skipped when pushing, giving depth 2, but ReleaseEmitterSets adds an entry for it
    // as well: 1 + 3 = 4 releases. It also sets the three handles to -1, so the array no longer
    // refers to released sets.
    int32_t emitter[cSubmitRender::NUM_EMITTER_SETS] = {Set({{"gA", &mA}}), -1, Set({{"gB", &mB}})};
    mRender->PushEmitterSets(emitter);
    EXPECT_EQ(mStack->GetDepth(), 2);
    EXPECT_EQ(mStack->GetNode(mStack->GetTopNode())->mHandle, emitter[2]);
    EXPECT_EQ(mStack->Pop(SCSID_EMITTER_PERMANENT_SHARED), emitter[2]);
    EXPECT_EQ(mStack->Pop(SCSID_EMITTER_PERMANENT_SHARED), emitter[0]);
    mRender->ReleaseEmitterSets(emitter);
    for (int32_t handle : emitter) EXPECT_EQ(handle, -1);
    EXPECT_EQ(mStack->GetReleaseCount(), 4);
    mStack->ResetFrame();
    EXPECT_EQ(mSets->GetCount(), 0);
    EXPECT_EQ(cAssertRecorder::Count(), 0u);
}

// A set released in frame N is drawable in frame N and freed at the reset after frame N is drawn; the
// registry reads the nodes of the stack the draw thread has.
TEST_F(ShaderConstantSetTest, ReleasedSetsLiveUntilTheirFrameIsDrawn) {
    const int32_t set = Set({{"gK", &mA}});
    mStack->Push(set, SCSID_FRAME_GLOBALS);
    const int32_t node = mStack->GetTopNode();
    mStack->Pop(SCSID_FRAME_GLOBALS);
    mStack->ReleaseSet(set);
    // The first EndFrame turns the submit stack into the draw stack, with its nodes intact and the
    // release still waiting.
    mRender->EndFrame();
    EXPECT_EQ(mRegistry->GetDrawStack(), mStack);
    EXPECT_EQ(mRender->GetDrawShaderConstantSetStack(), mStack);
    ASSERT_NE(mSets->GetSet(set), nullptr);
    mRegistry->SetActiveNode(node);
    EXPECT_EQ(Value("gK"), &mA);
    // Unwinds before the second EndFrame, whose reset frees the set the registry would otherwise
    // still have applied.
    mRegistry->SetActiveNode(-1);
    mRender->EndFrame();
    EXPECT_EQ(mSets->GetSet(set), nullptr);
    EXPECT_EQ(mRegistry->GetDrawStack(), mRender->GetDrawShaderConstantSetStack());
    EXPECT_NE(mRegistry->GetDrawStack(), mStack);
    mRegistry->SetDrawStack(mStack);
}

}  // namespace
