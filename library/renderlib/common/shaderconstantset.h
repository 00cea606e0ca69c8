// Shader constant sets: game code names the values a draw needs (functional constants) in sets, pushes
// the sets on a stack around its draws, and every draw captures the stack node it was issued at. The draw
// thread rebuilds from that node which value each constant name has; the uploader copies into registers
// only what the bound shaders declare. A set released during a frame is freed when its stack is next
// reset, after the draw thread drew the frame.
#pragma once

#include <cstdint>

#include "library/renderlib/common/framesetstack.h"
#include "library/systemlib/common/math.h"

// The keys sets are pushed and popped under, in their fixed order (the Pop message names them).
#define SHADER_CONSTANT_SET_IDS(X)      \
    X(SCSID_VSH0)                       \
    X(SCSID_VSH1)                       \
    X(SCSID_VSH2)                       \
    X(SCSID_VSH3)                       \
    X(SCSID_MEAT_PASS)                  \
    X(SCSID_BLOB)                       \
    X(SCSID_PARTICLES)                  \
    X(SCSID_TRANSPARENCY)               \
    X(SCSID_TRANSPARENCY2)              \
    X(SCSID_DEBUG_RECT)                 \
    X(SCSID_FINAL_GAMMA)                \
    X(SCSID_DIFFUSE_COLOUR)             \
    X(SCSID_DIFFUSE_COLOUR2)            \
    X(SCSID_MIRROR)                     \
    X(SCSID_LOCAL_SH_MATRICES)          \
    X(SCSID_DEBUG_SH_CONSTS)            \
    X(SCSID_PERMANENT_SH_MATRICES)      \
    X(SCSID_FOG_PARAMS)                 \
    X(SCSID_SPRITE_CROWD)               \
    X(SCSID_SKYBOX)                     \
    X(SCSID_SPRITE_ZOMBIES)             \
    X(SCSID_SAMPLE)                     \
    X(SCSID_8x8_SAMPLE)                 \
    X(SCSID_BLUR)                       \
    X(SCSID_COMBINED_DOF_VELOCITY_BLUR) \
    X(SCSID_DOF)                        \
    X(SCSID_DOF_SCREEN)                 \
    X(SCSID_KAWASE)                     \
    X(SCSID_KAWASE_APPLICATION)         \
    X(SCSID_POST_FX1)                   \
    X(SCSID_POST_FX2)                   \
    X(SCSID_INVERSE_PROJECTION_MATRIX)  \
    X(SCSID_BLEND_FACTOR)               \
    X(SCSID_SCREEN_DECAL)               \
    X(SCSID_VELOCITY_MATRICES)          \
    X(SCSID_DECAL_PROJECTION_MATRIX)    \
    X(SCSID_LUMINANCE_TO_EXPOSURE)      \
    X(SCSID_COLOR_BLEND_FACTOR)         \
    X(SCSID_EFFECT_PARAMS)              \
    X(SCSID_BLOOM_SCALE_OFFSET)         \
    X(SCSID_FE)                         \
    X(SCSID_FE_SC_MANAGER)              \
    X(SCSID_UV_OFFSETS)                 \
    X(SCSID_TRANS_MODEL_MATERIAL)       \
    X(SCSID_SHARED_EFFECT)              \
    X(SCSID_EMITTER_INSTANCE_SPECIFIC)  \
    X(SCSID_EMITTER_PERMANENT_SHARED)   \
    X(SCSID_BULKRENDERER_MATERIAL)      \
    X(SCSID_BULKRENDERER_CUT_SURFACE)   \
    X(SCSID_BULKRENDERER_INSTANCE)      \
    X(SCSID_BULKRENDERER_INSTANCE2)     \
    X(SCSID_BULKRENDERER_PATCH)         \
    X(SCSID_DYNAMIC_RENDERER)           \
    X(SCSID_STATIC_PROP)                \
    X(SCSID_DYNAMIC_PROP)               \
    X(SCSID_GAME_ACTOR)                 \
    X(SCSID_DECAL_MANAGER)              \
    X(SCSID_ZOMBIFIED_SURVIVOR)         \
    X(SCSID_LIGHT_MANAGER)              \
    X(SCSID_FRAME_GLOBALS)              \
    X(SCSID_TOOLS)                      \
    X(SCSID_CINELIGHT)                  \
    X(SCSID_HAIR)                       \
    X(SCSID_PARTICLE_SHADOW)            \
    X(SCSID_LIGHTNING)                  \
    X(SCSID_ACTOR_AMBIENT)              \
    X(SCSID_HALF_PIXEL)                 \
    X(SCSID_PRECALC_SH)

enum eShaderConstantSetId : int32_t {
#define SCSID_ENUM(name) name,
    SHADER_CONSTANT_SET_IDS(SCSID_ENUM)
#undef SCSID_ENUM
        NUM_SCSIDS
};
static_assert(NUM_SCSIDS == 68, "the stacks know 68 set ids");

// The id's name as the Pop message prints it; "unknown" outside the table.
const char* GetShaderConstantSetIdName(int32_t id);

// What the uploader records as the last shader constant to declare a constant; loaded with the shaders.
struct tShaderConstantDescriptor;

// One pair of a set: the constant's registry index and the first of consecutive COORD4s. How many
// registers are read is the shader's business, not the pair's.
struct tShaderConstantSetPair {
    int32_t mConstant = 0;
    const COORD4* mData = nullptr;
};

// A list of pairs over storage it does not own: the set under construction, the pairs of a set in the
// manager and a viewport's sort-node record all have this shape.
class cShaderConstantSet {
public:
    const char* mSourceFile = nullptr;
    uint16_t mSourceLine = 0;
    tShaderConstantSetPair* mPairs = nullptr;
    uint16_t mCapacity = 0;
    uint16_t mCount = 0;

    cShaderConstantSet() = default;
    cShaderConstantSet(tShaderConstantSetPair* pairs, uint16_t capacity) : mPairs(pairs), mCapacity(capacity) {}

    // True when added. A full set asserts "Pair overflow." and adds nothing; so does a constant index
    // outside the registry, which would otherwise feed its value to another constant. The name hash is
    // not kept: the index names the constant.
    bool AddPair(uint32_t nameHash, int32_t count, const COORD4* data, int32_t constantIndex);
    // The same over a copy of count COORD4s in the frame's constant memory; false without a message when
    // the set is full or the frame's memory has no room.
    bool AddPairCopy(uint32_t nameHash, int32_t count, const COORD4* data, int32_t constantIndex);
    // Appends every pair of the other set, as AddPair would.
    void AddPairsOf(const cShaderConstantSet& set);
};

// A set as the manager keeps it: the count and the 8 pairs of its own block.
struct tShaderConstantSetRecord : cRefCounted {
    static constexpr int32_t MAX_PAIRS = 8;
    tShaderConstantSetPair mPairStorage[MAX_PAIRS];
    cShaderConstantSet mSet{mPairStorage, MAX_PAIRS};

    tShaderConstantSetRecord() = default;
    tShaderConstantSetRecord(const tShaderConstantSetRecord&) = delete;
    tShaderConstantSetRecord& operator=(const tShaderConstantSetRecord&) = delete;
};

// The reference-counted table of sets; a handle is the set's index, -1 none.
class cShaderConstantSetManager : public cRefManager<tShaderConstantSetRecord> {
public:
    static constexpr int32_t MAX_SETS = 13824;
    static constexpr int32_t MAX_PAIRS = tShaderConstantSetRecord::MAX_PAIRS;
    // The leak report groups live sets by where they were built, at most this many places.
    static constexpr int32_t MAX_LEAK_GROUPS = 2048;

    explicit cShaderConstantSetManager(int32_t capacity = MAX_SETS);
    ~cShaderConstantSetManager() override;

    // The pairs of a live set, or null.
    const cShaderConstantSet* GetSet(int32_t handle) const;
    // A new set holding a copy of the given pairs, source and line, with one reference; -1 when no
    // handle is left (asserted). Handing out the last free handle first prints the leak report.
    int32_t CreateSet(const cShaderConstantSet& source);
    // "Potential leak sources:" and one "file(line): count" line per place that built live sets,
    // largest first.
    void WriteLeakReport() const;
};

class cShaderConstantSetStack;

// One record per distinct constant name: the values in force on the draw side, as a stack of 18 (the
// deepest set chain). The current value is the top entry, or entry 0 (null once all is popped).
struct tShaderConstantRecord : cRefCounted {
    static constexpr int32_t MAX_VALUE_DEPTH = 18;
    uint32_t mNameHash = 0;
    int32_t mIndex = -1;
    const COORD4* mValues[MAX_VALUE_DEPTH] = {};
    // May pass MAX_VALUE_DEPTH: pushes beyond the stack are counted, not stored, so pops stay in step.
    int32_t mValueDepth = 0;
    const tShaderConstantDescriptor* mLastReader = nullptr;

    const COORD4* GetCurrentValue() const {
        if (mValueDepth <= 0) return mValues[0];
        return mValues[(mValueDepth < MAX_VALUE_DEPTH ? mValueDepth : MAX_VALUE_DEPTH) - 1];
    }
};

// The constant name registry, keyed by the name's HashTextCrc. Names are registered on the main thread;
// the value stacks belong to the draw thread.
class cShaderConstantNameRegistry : public cNamedRefManager<tShaderConstantRecord> {
public:
    static constexpr int32_t MAX_CONSTANTS = 256;
    static constexpr int32_t MAX_VALUE_DEPTH = tShaderConstantRecord::MAX_VALUE_DEPTH;

    explicit cShaderConstantNameRegistry(const cShaderConstantSetManager& sets, int32_t capacity = MAX_CONSTANTS);
    ~cShaderConstantNameRegistry() override;

    // The index of the name, registered on first use; -1 (logged) when every record is taken.
    int32_t GetConstantIndex(uint32_t nameHash);
    // The index of a registered name, or -1; registers nothing.
    int32_t FindConstantIndex(uint32_t nameHash);
    // The record of an index; record 0 for an index outside the table.
    const tShaderConstantRecord& GetRecord(int32_t index) const { return GetObject(index); }
    // The current value of the index's record; null outside the table.
    const COORD4* GetCurrentValue(int32_t index) const;
    // The uploader's note of the last shader constant that declared the constant.
    void SetLastReader(int32_t index, const tShaderConstantDescriptor* descriptor);
    // Null when none declared it yet, or for an index outside the table.
    const tShaderConstantDescriptor* GetLastReader(int32_t index) const;
    // Entry 0 of the index's value stack: what the record reads when no set on the chain names it, until
    // a set naming it is applied or the frame ends (the residual range constants live there).
    void SetBaseValue(int32_t index, const COORD4* value);

    // The stack whose nodes the draw thread reads this frame (set at every frame boundary).
    void SetDrawStack(const cShaderConstantSetStack* stack) { mDrawStack = stack; }
    const cShaderConstantSetStack* GetDrawStack() const { return mDrawStack; }
    // Makes the value stacks reflect the chain of sets from the root to the node of the draw stack; -1
    // empties every value stack. The same node again does nothing.
    void SetActiveNode(int32_t node);
    int32_t GetActiveNode() const { return mActiveNode; }
    int32_t GetAppliedSetCount() const { return mAppliedCount; }
    // Push every pair's data onto its record, or pop one value from every pair's record.
    void PushSetValues(const cShaderConstantSet& set);
    void PopSetValues(const cShaderConstantSet& set);

private:
    void PushSet(int32_t handle);
    void PopSet(int32_t handle);
    void EmptyValueStacks();

    const cShaderConstantSetManager& mSets;
    const cShaderConstantSetStack* mDrawStack = nullptr;
    // The sets applied for the active node, root first, and the scratch list for the next one.
    int32_t mApplied[MAX_VALUE_DEPTH] = {};
    int32_t mScratch[MAX_VALUE_DEPTH] = {};
    int32_t mAppliedCount = 0;
    int32_t mActiveNode = -1;
    bool mValueOverflowLogged = false;
};

// The submit side's builder of sets and stack of pushed sets. Two exist and swap roles at every frame
// boundary: nodes live until this stack is reset, so a draw may name the node it was issued at.
class cShaderConstantSetStack {
public:
    static constexpr int32_t MAX_DEPTH = 18;
    static constexpr int32_t MAX_PAIRS = cShaderConstantSetManager::MAX_PAIRS;
    using tNode = cFrameSetStack<cShaderConstantSetManager>::tNode;

    cShaderConstantSetStack(cShaderConstantSetManager& manager, int32_t maxDepth, int32_t maxNodes);
    virtual ~cShaderConstantSetStack() = default;
    cShaderConstantSetStack(const cShaderConstantSetStack&) = delete;
    cShaderConstantSetStack& operator=(const cShaderConstantSetStack&) = delete;

    bool IsValid() const { return mStack.IsValid(); }

    // ---- Building a set ----
    void BeginSet(const char* sourceFile, int32_t sourceLine);
    // A pair over the caller's values, which live until the frame is drawn; a ninth asserts
    // "Pair overflow." and is dropped.
    bool SetConstant(uint32_t nameHash, int32_t constantIndex, int32_t count, const COORD4* values);
    // A pair over a copy in the frame's constant memory; a ninth is dropped without a message.
    bool SetConstantCopy(uint32_t nameHash, int32_t constantIndex, int32_t count, const COORD4* values);
    // Every pair of an existing set, same records and data.
    void AddSetConstants(int32_t handle);
    // The new set's handle with one reference, or -1.
    int32_t EndSet();
    // One new set of the pairs of every handle that is not -1.
    int32_t MergeSets(const int32_t* handles, int32_t count);
    bool IsBuilding() const { return mBuilding; }

    // ---- The stack ----
    // The new depth; a refused push (asserted: full stack or node pool, no set) leaves it.
    int32_t Push(int32_t handle, int32_t id);
    // The top set's handle; -1 on an empty stack. Another id than the pushed one is logged and
    // asserted, and the set is popped all the same.
    int32_t Pop(int32_t id);
    // Queues one reference of the set to be dropped when this stack is reset; the handle.
    int32_t ReleaseSet(int32_t handle);
    // Drops the queued references and empties stack, nodes and list.
    void ResetFrame();

    int32_t GetTopNode() const { return mStack.GetTopNode(); }
    const tNode* GetNode(int32_t node) const { return mStack.GetNode(node); }
    int32_t GetDepth() const { return mStack.GetDepth(); }
    int32_t GetMaxDepth() const { return mStack.GetMaxDepth(); }
    int32_t GetNodeCount() const { return mStack.GetNodeCount(); }
    int32_t GetReleaseCount() const { return mStack.GetReleaseCount(); }
    cShaderConstantSetManager& GetManager() const { return mStack.GetManager(); }
    const cShaderConstantSet& GetSetUnderConstruction() const { return mBuild; }

private:
    cFrameSetStack<cShaderConstantSetManager> mStack;
    tShaderConstantSetPair mBuildPairs[MAX_PAIRS];
    cShaderConstantSet mBuild{mBuildPairs, MAX_PAIRS};
    bool mBuilding = false;
};

// Whether the push grew the stack: a refused push (full stack or node pool, no set) leaves the depth, and
// popping after it would take off whatever set lies below.
template <typename tPush>
bool PushedOnto(const cShaderConstantSetStack* stack, tPush push) {
    const int32_t depth = stack ? stack->GetDepth() : 0;
    push();
    return stack && stack->GetDepth() > depth;
}
