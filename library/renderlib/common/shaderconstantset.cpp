// Shader constant sets: the set table, the constant name registry with the draw side's value stacks,
// and the submit side's set stacks.
#include "library/renderlib/common/shaderconstantset.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "library/renderlib/common/renderobject.h"
#include "library/systemlib/common/debug.h"

namespace {

// Carries shader constant values from the code that sets them to the draws that read them. The
// submit side gathers pairs of constant index and value pointer in a builder, copies them into a
// counted record of the set table, and pushes its handle on a stack whose nodes link to their
// parents. The draw side names such a node; the registry walks from it towards the root and pushes
// the sets' values on per-constant stacks, popping what the previous node no longer shares. Sets
// store pointers, not vectors, so the memory behind them must outlast the draws.
const char* const SCSID_NAMES[NUM_SCSIDS] = {
#define SCSID_NAME(name) #name,
    SHADER_CONSTANT_SET_IDS(SCSID_NAME)
#undef SCSID_NAME
};

// The stacks' checks report the texts the game's own assertions carry; the check's result decides
// whether the operation goes on.
bool Check(bool condition, const char* expression, int line) {
    if (!condition) dbAssertFailed(expression, __FILE__, line);
    return condition;
}

constexpr const char* LEAK_ASSERTION =
    "(false && \"It looks like you either have a shader constant set leak or you're drawing a ridiculous amount "
    "of stuff.  I'd check the output to see a list of where all your shader constants sets are being used.  "
    "Good luck with that.\\n\")";

}  // namespace

const char* GetShaderConstantSetIdName(int32_t id) { return id >= 0 && id < NUM_SCSIDS ? SCSID_NAMES[id] : "unknown"; }

// ---- Pair lists ----

bool cShaderConstantSet::AddPair(uint32_t, int32_t, const COORD4* data, int32_t constantIndex) {
    if (mCount >= mCapacity) {
        Check(false, "0 && \"Pair overflow.\"", __LINE__);
        return false;
    }
    // Also turns away the -1 that GetConstantIndex returns when the registry is full.
    if (!Check(constantIndex >= 0 && constantIndex < cShaderConstantNameRegistry::MAX_CONSTANTS,
               "constant index outside the registry", __LINE__))
        return false;
    mPairs[mCount].mConstant = constantIndex;
    // Only the pointer is kept; the name hash and the count are dropped. The vectors must stay in
    // place as long as the set is used.
    mPairs[mCount].mData = data;
    ++mCount;
    return true;
}

bool cShaderConstantSet::AddPairCopy(uint32_t nameHash, int32_t count, const COORD4* data, int32_t constantIndex) {
    // Tested before the allocation, so a full set takes no constant memory. Unlike AddPair, this
    // refuses without a report.
    if (mCount >= mCapacity || count <= 0 || data == nullptr) return false;
    COORD4* copy = cSubmitRender::Instance().AllocateCOORD4s(count);
    if (copy == nullptr) return false;
    std::memcpy(static_cast<void*>(copy), data, static_cast<size_t>(count) * sizeof(COORD4));
    return AddPair(nameHash, count, copy, constantIndex);
}

void cShaderConstantSet::AddPairsOf(const cShaderConstantSet& set) {
    // The new pairs share the other set's vectors, and AddPair ignores the 0 and the 1. A constant
    // already present is added again, and when the set is pushed the later pair lands on top.
    for (uint16_t i = 0; i < set.mCount; ++i) AddPair(0, 1, set.mPairs[i].mData, set.mPairs[i].mConstant);
}

// ---- The set table ----

cShaderConstantSetManager::cShaderConstantSetManager(int32_t capacity)
    : cRefManager<tShaderConstantSetRecord>(capacity, MAP_RENDER_SHADERS, "cShaderConstantSetManager") {}

cShaderConstantSetManager::~cShaderConstantSetManager() = default;

const cShaderConstantSet* cShaderConstantSetManager::GetSet(int32_t handle) const {
    return IsValid(handle) && mRecords[handle].GetRefCount() > 0 ? &mRecords[handle].mSet : nullptr;
}

int32_t cShaderConstantSetManager::CreateSet(const cShaderConstantSet& source) {
    // The last free handle is still handed out: the report only says where the live sets come from.
    if (GetCount() == GetCapacity() - 1) {
        WriteLeakReport();
        Check(false, LEAK_ASSERTION, __LINE__);
    }
    const int32_t handle = AllocateHandle();  // counts the set's one reference
    if (!Check(handle != INVALID_HANDLE,
               "INVALID_HANDLE != shader_constant_set_handle && \"Shader constant set overflow.\"", __LINE__))
        return INVALID_HANDLE;
    cShaderConstantSet& set = mRecords[handle].mSet;
    set.mCount = std::min(source.mCount, set.mCapacity);
    for (uint16_t i = 0; i < set.mCount; ++i) set.mPairs[i] = source.mPairs[i];
    set.mSourceFile = source.mSourceFile;
    set.mSourceLine = source.mSourceLine;
    return handle;
}

void cShaderConstantSetManager::WriteLeakReport() const {
    struct tGroup {
        const char* mFile;
        uint16_t mLine;
        uint16_t mCount;
        int32_t mFirstSeen;
    };
    tGroup* groups = new (std::nothrow) tGroup[MAX_LEAK_GROUPS];
    if (groups == nullptr) return;
    int32_t groupCount = 0;
    for (int32_t position = 0; position < GetCount(); ++position) {
        const cShaderConstantSet& set = mRecords[GetHandleAt(position)].mSet;
        // Places are matched by the address of the file name, not by its text.
        int32_t g = 0;
        while (g < groupCount && (groups[g].mFile != set.mSourceFile || groups[g].mLine != set.mSourceLine)) ++g;
        if (g == groupCount) {
            // With the group table full, sets from new places are left out, while known places are
            // still counted.
            if (groupCount == MAX_LEAK_GROUPS) continue;
            groups[groupCount++] = {set.mSourceFile, set.mSourceLine, 0, g};
        }
        ++groups[g].mCount;
    }
    // Largest first; places of equal count in the order they were first seen.
    std::sort(groups, groups + groupCount, [](const tGroup& a, const tGroup& b) {
        // std::sort does not keep the order of equal elements, so mFirstSeen has to break the tie.
        return a.mCount != b.mCount ? a.mCount > b.mCount : a.mFirstSeen < b.mFirstSeen;
    });
    dbPrintf("Potential leak sources:\n");
    for (int32_t g = 0; g < groupCount; ++g)
        dbPrintf("%s(%i): %i\n", groups[g].mFile != nullptr ? groups[g].mFile : "", static_cast<int>(groups[g].mLine),
                 static_cast<int>(groups[g].mCount));
    delete[] groups;
}

// ---- The constant name registry ----

cShaderConstantNameRegistry::cShaderConstantNameRegistry(const cShaderConstantSetManager& sets, int32_t capacity)
    : cNamedRefManager<tShaderConstantRecord>(capacity, MAP_RENDER_SHADERS, "virtual shader constant register records"),
      mSets(sets) {}

cShaderConstantNameRegistry::~cShaderConstantNameRegistry() = default;

// Finds the name's record or registers it. The record's handle serves as the constant's index, so
// asking twice gives the same one.
int32_t cShaderConstantNameRegistry::GetConstantIndex(uint32_t nameHash) {
    const int32_t found = FindHandle(nameHash);
    if (found != -1) return found;
    const int32_t index = AllocateHandle(nameHash);
    if (index == -1) {
        dbLog("cShaderConstantNameRegistry: no record left for the constant 0x%08x\n", nameHash);
        return -1;
    }
    tShaderConstantRecord& record = mRecords[index];
    record.mNameHash = nameHash;
    record.mIndex = index;
    for (const COORD4*& value : record.mValues) value = nullptr;
    record.mValueDepth = 0;
    record.mLastReader = nullptr;
    return index;
}

int32_t cShaderConstantNameRegistry::FindConstantIndex(uint32_t nameHash) { return FindHandle(nameHash); }

const COORD4* cShaderConstantNameRegistry::GetCurrentValue(int32_t index) const {
    return IsInTable(index) ? mRecords[index].GetCurrentValue() : nullptr;
}

void cShaderConstantNameRegistry::SetLastReader(int32_t index, const tShaderConstantDescriptor* descriptor) {
    if (IsInTable(index)) mRecords[index].mLastReader = descriptor;
}

const tShaderConstantDescriptor* cShaderConstantNameRegistry::GetLastReader(int32_t index) const {
    return IsInTable(index) ? mRecords[index].mLastReader : nullptr;
}

void cShaderConstantNameRegistry::SetBaseValue(int32_t index, const COORD4* value) {
    if (IsInTable(index)) mRecords[index].mValues[0] = value;
}

void cShaderConstantNameRegistry::EmptyValueStacks() {
    // The entries go too: a value left behind would point into constant memory of a frame long drawn.
    // Every record is walked, not the ones in use: the main thread may be registering a name meanwhile.
    for (int32_t index = 0; index < GetCapacity(); ++index) {
        tShaderConstantRecord& record = mRecords[index];
        record.mValueDepth = 0;
        for (const COORD4*& value : record.mValues) value = nullptr;
    }
}

void cShaderConstantNameRegistry::PushSetValues(const cShaderConstantSet& set) {
    for (uint16_t i = 0; i < set.mCount; ++i) {
        const tShaderConstantSetPair& pair = set.mPairs[i];
        if (!IsInTable(pair.mConstant)) continue;
        tShaderConstantRecord& record = mRecords[pair.mConstant];
        // The depth rises even when the value has no slot, so that pushes and pops stay balanced.
        // At a depth of MAX_VALUE_DEPTH, a push stores nothing and makes it one more; its pop
        // brings it back and clears no slot.
        if (record.mValueDepth < MAX_VALUE_DEPTH) {
            record.mValues[record.mValueDepth] = pair.mData;
        } else if (!mValueOverflowLogged) {
            mValueOverflowLogged = true;
            dbLog("cShaderConstantNameRegistry: constant 0x%08x named more than %d times on one chain\n",
                  record.mNameHash, MAX_VALUE_DEPTH);
        }
        ++record.mValueDepth;
    }
}

void cShaderConstantNameRegistry::PopSetValues(const cShaderConstantSet& set) {
    for (uint16_t i = set.mCount; i-- > 0;) {
        const tShaderConstantSetPair& pair = set.mPairs[i];
        if (!IsInTable(pair.mConstant)) continue;
        tShaderConstantRecord& record = mRecords[pair.mConstant];
        // A stack emptied since the push has nothing left to pop; without this test the depth
        // would go negative and index before the array.
        if (record.mValueDepth <= 0) continue;
        --record.mValueDepth;
        if (record.mValueDepth < MAX_VALUE_DEPTH) record.mValues[record.mValueDepth] = nullptr;
    }
}

// Push and pop each look the set up by handle, so it must stay alive and unchanged between them.
// Otherwise the pop would miss values the push left behind.
void cShaderConstantNameRegistry::PushSet(int32_t handle) {
    if (const cShaderConstantSet* set = mSets.GetSet(handle)) PushSetValues(*set);
}

void cShaderConstantNameRegistry::PopSet(int32_t handle) {
    if (const cShaderConstantSet* set = mSets.GetSet(handle)) PopSetValues(*set);
}

void cShaderConstantNameRegistry::SetActiveNode(int32_t node) {
    // Here -1 drops everything at once. No pops are needed, since emptying the stacks covers each
    // record, and the applied handles need not name live sets any more.
    if (node == -1) {
        mAppliedCount = 0;
        EmptyValueStacks();
        mActiveNode = -1;
        return;
    }
    // Compares the number only, so a caller must pass -1 before a node number comes to stand for
    // another chain.
    if (node == mActiveNode) return;
    // The chain from the node to the root; a node the draw stack does not hold has none.
    int32_t count = 0;
    const cShaderConstantSetStack::tNode* walk = mDrawStack != nullptr ? mDrawStack->GetNode(node) : nullptr;
    while (walk != nullptr && count < MAX_VALUE_DEPTH) {
        mScratch[count++] = walk->mHandle;
        walk = mDrawStack->GetNode(walk->mParent);
    }
    // The walk collects handles from the node up; reversed, they line up with mApplied, root
    // first, and values nearer the node end on top.
    std::reverse(mScratch, mScratch + count);
    // Everything from the first difference on is popped, top first, and pushed again: a set kept in
    // place above a changed one would otherwise have its values popped by the changed set.
    int32_t same = 0;
    while (same < count && same < mAppliedCount && mScratch[same] == mApplied[same]) ++same;
    // With 3, 5, 7 applied and 3, 6, 7 wanted, same is 1: 7 and 5 are popped, then 6 and 7 pushed.
    for (int32_t i = mAppliedCount; i-- > same;) PopSet(mApplied[i]);
    for (int32_t i = same; i < count; ++i) PushSet(mScratch[i]);
    std::copy(mScratch, mScratch + count, mApplied);
    mAppliedCount = count;
    mActiveNode = node;
}

// ---- The set stack ----

cShaderConstantSetStack::cShaderConstantSetStack(cShaderConstantSetManager& manager, int32_t maxDepth, int32_t maxNodes)
    : mStack(manager, maxDepth, maxNodes, manager.GetCapacity()) {}

void cShaderConstantSetStack::BeginSet(const char* sourceFile, int32_t sourceLine) {
    mBuilding = true;
    // There is one builder per stack, so sets cannot be nested: a second BeginSet throws away the
    // pairs gathered so far.
    mBuild.mCount = 0;
    mBuild.mSourceFile = sourceFile;
    mBuild.mSourceLine = static_cast<uint16_t>(sourceLine);
}

bool cShaderConstantSetStack::SetConstant(uint32_t nameHash, int32_t constantIndex, int32_t count,
                                          const COORD4* values) {
    // The index and the count change places here; both are int32_t, so the compiler would not
    // notice a mix-up.
    return mBuild.AddPair(nameHash, count, values, constantIndex);
}

bool cShaderConstantSetStack::SetConstantCopy(uint32_t nameHash, int32_t constantIndex, int32_t count,
                                              const COORD4* values) {
    return mBuild.AddPairCopy(nameHash, count, values, constantIndex);
}

void cShaderConstantSetStack::AddSetConstants(int32_t handle) {
    if (const cShaderConstantSet* set = GetManager().GetSet(handle)) mBuild.AddPairsOf(*set);
}

int32_t cShaderConstantSetStack::EndSet() {
    const int32_t handle = GetManager().CreateSet(mBuild);
    mBuilding = false;
    return handle;
}

int32_t cShaderConstantSetStack::MergeSets(const int32_t* handles, int32_t count) {
    // Uses the shared builder, so it must not be called between BeginSet and EndSet. The leak
    // report counts all merged sets under this one place.
    BeginSet(__FILE__, __LINE__);
    for (int32_t i = 0; handles != nullptr && i < count; ++i)
        if (handles[i] != -1) AddSetConstants(handles[i]);
    return EndSet();
}

int32_t cShaderConstantSetStack::Push(int32_t handle, int32_t id) {
    const int32_t depth = mStack.GetDepth();
    bool accepted = Check(depth >= 0, "mStackDepth >= 0", __LINE__);
    // One below the limit is the deepest a push may reach: with a maximum of 16, the last one
    // accepted starts at depth 14 and leaves 15. The checks are joined by &= and not &&, so each
    // broken rule is reported.
    accepted &= Check(depth < mStack.GetMaxDepth() - 1, "mStackDepth < mMaxStackDepth - 1", __LINE__);
    accepted &= Check(mStack.GetNodeCount() < mStack.GetMaxNodes(), "mNodeCount < mMaxNodeCount", __LINE__);
    accepted &= Check(handle >= 0, "shader_constant_set_handle >= 0", __LINE__);
    // A refused push returns the depth unchanged, and the caller must not follow it with a Pop.
    if (!accepted || !mStack.IsValid()) return depth;
    return mStack.Push(handle, id);
}

int32_t cShaderConstantSetStack::Pop(int32_t id) {
    const int32_t depth = mStack.GetDepth();
    bool accepted = Check(depth > 0, "mStackDepth > 0", __LINE__);
    accepted &= Check(depth < mStack.GetMaxDepth(), "mStackDepth < mMaxStackDepth", __LINE__);
    if (!accepted) return -1;
    const int32_t pushed = mStack.GetTopId();
    // A wrong id is reported, yet the top is still popped, so the depth stays in step with the
    // number of pushes.
    if (pushed != id) {
        dbLog("Trying to pop %s but instead popping %s.\n", GetShaderConstantSetIdName(id),
              GetShaderConstantSetIdName(pushed));
        Check(
            false,
            "false && \"Mismatched cShaderConstantSetStack Push and Pop. Bad things will start happening very soon.\"",
            __LINE__);
    }
    return mStack.Pop();
}

int32_t cShaderConstantSetStack::ReleaseSet(int32_t handle) {
    if (Check(mStack.GetReleaseCount() < mStack.GetMaxReleases(), "mReleaseCount < mMaxReleaseCount", __LINE__))
        mStack.AddRelease(handle);
    return handle;
}

void cShaderConstantSetStack::ResetFrame() {
    // Sets left on the stack are reported, and the reset goes ahead regardless.
    Check(mStack.GetDepth() == 0,
          "mStackDepth == 0 && \"You have probably tried to push a set across multiple frames which is no longer "
          "supported.  Sorry.\"",
          __LINE__);
    mStack.ResetFrame();
}
