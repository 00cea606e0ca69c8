// The render library's handle tables and fixed-count pools: their table of instances with the game's
// sizes, the pools' start-up order and report, and the small-array and texture-set allocators.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "library/renderlib/common/dynamicdrawnodes.h"
#include "library/renderlib/common/factorypools.h"
#include "library/renderlib/common/refmanagertable.h"
#include "library/renderlib/common/renderobject.h"
#include "library/systemlib/templates/refmanager.h"
#include "library/systemlib/testing/testsupport.h"

namespace {

using testsupport::cAssertRecorder;

// Adds no data to the base class, so the manager templates can be instantiated for each row of the
// table without the real record types.
struct tCountOnly : cRefCounted {};

// The capacities graphics start-up writes, restored afterwards.
class RefTableTest : public ::testing::Test {
protected:
    // The setters write a global, so without this the sizes one test chooses would still apply in
    // the next.
    void TearDown() override { gRenderCapacities = mSaved; }
    // Copied while the fixture is constructed, which is before the test body runs, so it holds the
    // capacities from before the test changed any.
    tRenderCapacities mSaved = gRenderCapacities;
};

TEST_F(RefTableTest, TablesHaveTheLibraryDefaultsAndTheGameSizes) {
    // Puts the fields back to their initial values, because the first loop compares against the
    // library defaults and an earlier caller may have changed the global.
    gRenderCapacities = tRenderCapacities{};
    // One row for each table: mDefault is the capacity right after the reset, mGame the capacity
    // once the setters below have run. The two are equal where no setter applies or where the
    // setter writes the default again, as for fonts with 16.
    struct tCase {
        eRefTable mTable;
        const char* mName;
        int32_t mDefault;
        int32_t mGame;
        bool mNamed;
    };
    const tCase cases[] = {
        {eRefTable::Textures, "cTextureManager", 1024, 4096, false},
        {eRefTable::TextureSets, "cTextureSetManager", 64, 800, false},
        {eRefTable::TextureStates, "cTextureStateManager", 256, 256, false},
        {eRefTable::VertexBuffers, "cVertexBufferManager", 2304, 6144, false},
        {eRefTable::IndexBuffers, "cIndexBufferManager", 1024, 2560, false},
        {eRefTable::Fonts, "cFontManager", 16, 16, false},
        {eRefTable::ModelRecords, "cModelRecordManager", 256, 1024, false},
        {eRefTable::DynamicRenderer, "cDynamicRenderer", 1024, 1216, false},
        {eRefTable::DynamicDrawNodes, "cDynamicDrawNodeManager", 128, 128, false},
        {eRefTable::DynamicTextureSets, "cDynamicTextureSetManager", 128, 128, false},
        {eRefTable::CompiledShaderDefinitions, "cCompiledShaderDefinitionManager", 128, 228, true},
        {eRefTable::CompiledVertexShaderDefinitions, "cCompiledVertexShaderDefinitionManager", 192, 192, true},
        {eRefTable::CompiledPixelShaderDefinitions, "cCompiledPixelShaderDefinitionManager", 420, 1300, true},
        {eRefTable::BoundShaderConstantSets, "cBoundShaderConstantSetManager", 768, 768, true},
        {eRefTable::VertexShaders, "cVertexShaderManager", 192, 192, true},
        {eRefTable::PixelShaders, "cPixelShaderManager", 384, 1300, true},
        {eRefTable::ShaderConstantSets, "cShaderConstantSetManager", 13824, 13824, false},
        {eRefTable::VirtualShaderConstantRegisters, "virtual shader constant register records", 256, 256, false},
        {eRefTable::VertexDeclarations, "vertex declaration records", 128, 128, false},
        {eRefTable::ClipInfos, "cClipInfoManager", 80, 80, false},
    };
    // A table added to the enum without a row here stops the test. Only the number of rows is
    // compared, so a duplicated row has to be noticed by eye.
    ASSERT_EQ(std::size(cases), static_cast<size_t>(NUM_REF_TABLES));
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mName);
        EXPECT_STREQ(GetRefTableInfo(c.mTable).mName, c.mName);
        EXPECT_EQ(GetRefTableInfo(c.mTable).mNamed, c.mNamed);
        // This has to run before the setters below, which overwrite the defaults it reads.
        EXPECT_EQ(GetRefTableCapacity(c.mTable), c.mDefault);
    }
    // What graphics start-up sets before the render object exists.
    struct tSetting {
        void (*mSetter)(int32_t);
        int32_t mValue;
    };
    // Setter names and table names differ in places: SetMaxModels sizes ModelRecords, and
    // SetMaxDynamicRendererEntries sizes DynamicRenderer.
    const tSetting game[] = {
        {cSubmitRender::SetMaxModels, 1024},
        {cSubmitRender::SetMaxTextures, 4096},
        {cSubmitRender::SetMaxTextureSets, 800},
        {cSubmitRender::SetMaxFonts, 16},
        {cSubmitRender::SetMaxTextureStates, 256},
        {cSubmitRender::SetMaxVertexBuffers, 6144},
        {cSubmitRender::SetMaxIndexBuffers, 2560},
        {cSubmitRender::SetMaxDynamicRendererEntries, 1216},
        {cSubmitRender::SetMaxCompiledShaderDefinitions, 228},
        {cSubmitRender::SetMaxCompiledPixelShaderDefinitions, 1300},
        {cSubmitRender::SetMaxPixelShaders, 1300},
        {cSubmitRender::SetMaxDynamicDrawNodes, 128},
    };
    for (const tSetting& setting : game) setting.mSetter(setting.mValue);
    // Goes over all the rows again, not just those with a setter, so a setter that wrote into a
    // neighbouring field would show up. VertexShaders, for instance, must still read 192 after
    // PixelShaders has gone from 384 to 1300.
    for (const tCase& c : cases) EXPECT_EQ(GetRefTableCapacity(c.mTable), c.mGame) << c.mName;
    EXPECT_EQ(GetRefTableInfo(eRefTable::Fonts).mRecordBytes, 4424);
    EXPECT_EQ(GetRefTableInfo(eRefTable::ShaderConstantSets).mPool, MAP_RENDER_SHADERS);
    EXPECT_EQ(GetRefTableInfo(eRefTable::ModelRecords).mPool, MAP_RENDER);
}

TEST_F(RefTableTest, EveryTableIsBuiltFromItsRow) {
    // Uses the capacities as they stand, without a reset, because only the agreement between a row
    // and the manager built from it matters here.
    for (int32_t i = 0; i < NUM_REF_TABLES; ++i) {
        const eRefTable table = static_cast<eRefTable>(i);
        const tRefTableInfo& info = GetRefTableInfo(table);
        SCOPED_TRACE(info.mName);
        const int32_t capacity = GetRefTableCapacity(table);
        // mNamed selects the manager template. The named kind also keeps a table of pairs, which
        // must have as many places as there are handles, or some records could not be given a
        // name.
        if (info.mNamed) {
            cNamedRefManager<tCountOnly> records(capacity, info.mPool, info.mName);
            EXPECT_EQ(records.GetCapacity(), capacity);
            EXPECT_EQ(records.GetPairs().GetCapacity(), capacity);
            // The manager keeps at most 31 characters of the name.
            // "cCompiledShaderDefinitionManager" has 32, so it is stored without its final "r";
            // shorter names come back whole.
            EXPECT_STREQ(records.GetName(), std::string(info.mName).substr(0, 31).c_str());
        } else {
            cRefManager<tCountOnly> records(capacity, info.mPool, info.mName);
            EXPECT_EQ(records.GetCapacity(), capacity);
            // The first handle of a new table is 0, so 0 is a valid handle and cannot be used to
            // mean "none".
            EXPECT_EQ(records.AllocateHandle(), 0);
            EXPECT_STREQ(records.GetName(), std::string(info.mName).substr(0, 31).c_str());
        }
    }
    // Checked once after the loop, so an assertion raised while building or destroying one of the
    // managers is still counted.
    EXPECT_EQ(cAssertRecorder::Count(), 0u);
}

TEST_F(RefTableTest, ATableThatHoldsNothingFailsStartUp) {
    // A table of capacity 0 (its record block could not be made) hands out nothing: the render object
    // must not report that it started.
    void (*const setters[])(int32_t) = {cSubmitRender::SetMaxTextureSets, cSubmitRender::SetMaxDynamicDrawNodes};
    for (void (*setter)(int32_t) : setters) {
        // Undoes the previous round, so that exactly one table is empty each time. Otherwise the
        // second round would fail because of the texture sets and prove nothing about the draw
        // nodes.
        gRenderCapacities = mSaved;
        // The capacity must be written before CreateRenderObject, which builds the tables from it.
        setter(0);
        cSubmitRender::Instance().Clear();
        // The failure is reported on standard output as well as by the return value, and both are
        // checked.
        testing::internal::CaptureStdout();
        const bool created = CreateRenderObject();
        const std::string log = testing::internal::GetCapturedStdout();
        EXPECT_FALSE(created);
        EXPECT_FALSE(RenderObjectExists());
        EXPECT_NE(log.find("The render object could not be created"), std::string::npos) << log;
        // Reached only when the expectation above has failed. It keeps a live render object from
        // spoiling the next round.
        if (created) DestroyRenderObject();
    }
    gRenderCapacities = mSaved;
    // Creation works again once the capacities are back, so a failed start leaves nothing behind
    // that blocks a later one.
    ASSERT_TRUE(CreateRenderObject());
    EXPECT_GT(cSubmitRender::Instance().GetDynamicDrawNodeManager()->GetCapacity(), 0);
    DestroyRenderObject();
    cSubmitRender::Instance().Clear();
}

// Each test starts the pools from the settings it writes and shuts them down again.
class RenderPoolsTest : public ::testing::Test {
protected:
    // The recorder is shared between tests, so it is emptied here to make the counts below cover
    // this test alone.
    void SetUp() override { cAssertRecorder::Clear(); }
    // Shutdown also runs after a test that has already shut the pools down and after one that
    // never started them, so it has to accept both. The recorder is cleared last so that anything
    // shutdown asserts does not reach the next test.
    void TearDown() override {
        ShutdownRenderLibraryPools();
        gRenderPoolSettings = mSaved;
        cAssertRecorder::Clear();
    }
    // The values are matched to the settings by position, so a field inserted in the struct shifts
    // those after it. The order is not that of the pools: 4200, the mesh count, stands fourth here
    // although the mesh pool starts last.
    static void UseGameSettings() {
        gRenderPoolSettings = {3300, 1024, 1750, 4200, 1024, 1536, 576,  4300,
                               3000, 20,   16,   2560, 255,  1860, 1024, 1152};
    }
    tRenderPoolSettings mSaved = gRenderPoolSettings;
};

TEST_F(RenderPoolsTest, PoolsStartInTheTableOrderWithTheGameCountsAndMeshesLast) {
    UseGameSettings();
    // Other pools may already be registered, so positions and counts are taken relative to this
    // number.
    const int32_t before = cFactoryRegistry::GetCount();
    InitRenderLibraryPools();
    ASSERT_TRUE(AreRenderLibraryPoolsInitialised());
    struct tCase {
        const char* mName;
        int32_t mCount;
        uint32_t mObjectBytes;
    };
    // Row n describes the pool whose eRenderPool value is n, so the rows must keep the enum's
    // order. The pointer pools scale with the platform: 32 pointers take 256 bytes where a pointer
    // has 8. The 512 of the mid buffers is not among the settings written above.
    const tCase order[] = {
        {"tHWDrawInfo", 3300, 512},
        {"tHWMaterial ptr", 1024, 32 * sizeof(void*)},
        {"Copied data in Mesh", 1750, 1024},
        {"cModel", 1024, 492},
        {"tHWDrawInfo ptr", 1536, 32 * sizeof(void*)},
        {"cRenderMesh ptr", 576, 16 * sizeof(void*)},
        {"cAnimationPoser", 4300, ANIMATION_POSER_POOL_BYTES},
        {"cAnimationPoseBuffer", 3000, ANIMATION_POSE_BUFFER_POOL_BYTES},
        {"ParametricBonesMap", 20, 80},
        {"cAnimatedGeometryManager", 16, ANIMATED_GEOMETRY_POOL_BYTES},
        {"gFactory_BufForTextureSet", 1152, 64},
        {"gFactory_MidBufForTextureSet", 512, 256},
        {"cNextGenMesh", 4200, 132},
    };
    // An assertion rather than an expectation, since the loop below indexes the registry up to
    // this count.
    ASSERT_EQ(cFactoryRegistry::GetCount(), before + NUM_RENDER_POOLS);
    for (int32_t n = 0; n < NUM_RENDER_POOLS; ++n) {
        SCOPED_TRACE(order[n].mName);
        const FactoryPool& pool = GetRenderPool(static_cast<eRenderPool>(n));
        // Compares addresses, which ties the registration order to the enum order and not merely
        // to equal names.
        EXPECT_EQ(cFactoryRegistry::GetPool(before + n), &pool);
        EXPECT_STREQ(pool.GetName(), order[n].mName);
        EXPECT_EQ(pool.GetMaxCount(), order[n].mCount);
        EXPECT_EQ(pool.GetObjectSize(), order[n].mObjectBytes);
    }
    InitRenderLibraryPools();  // a second start changes nothing
    EXPECT_EQ(cFactoryRegistry::GetCount(), before + NUM_RENDER_POOLS);

    ShutdownRenderLibraryPools();
    EXPECT_EQ(cFactoryRegistry::GetCount(), before);
    for (int32_t n = 0; n < NUM_RENDER_POOLS; ++n) {
        // The pool objects can still be fetched after shutdown, but they have neither slots nor
        // storage.
        const FactoryPool& pool = GetRenderPool(static_cast<eRenderPool>(n));
        EXPECT_EQ(pool.GetMaxCount(), 0) << order[n].mName;
        EXPECT_EQ(pool.GetFirstObject(), nullptr) << order[n].mName;
    }
}

TEST_F(RenderPoolsTest, AnEmptyPoolPrintsTheFactoryReportAssertsAndGivesNull) {
    // A single slot is enough: the first allocation takes it and the second finds the pool empty.
    gRenderPoolSettings.mParametricBonesMaps = 1;
    InitRenderLibraryPools();
    FactoryPool& maps = GetRenderPool(eRenderPool::ParametricBonesMap);
    void* only = maps.Allocate();
    ASSERT_NE(only, nullptr);
    testsupport::cFinalSwitch final(0);
    // The capture covers only the failing call, so the text examined is the report that call
    // printed.
    testing::internal::CaptureStdout();
    EXPECT_EQ(maps.Allocate(), nullptr);
    const std::string report = testing::internal::GetCapturedStdout();
    EXPECT_NE(report.find("Factory info"), std::string::npos);
    EXPECT_NE(report.find("ParametricBonesMap"), std::string::npos);
    EXPECT_NE(report.find("cNextGenMesh"), std::string::npos) << "the report lists every pool";
    const std::vector<std::string> seen = cAssertRecorder::Take();
    ASSERT_EQ(seen.size(), 1u);
    // The recorded text is the asserted expression itself, variable name included, so renaming
    // mToAllocate changes this string.
    EXPECT_EQ(seen[0], "mToAllocate && \"No more slot to allocate! Increase the max count!\"");
    maps.Free(only);
    EXPECT_EQ(maps.GetCurrent(), 0);
    // The watermark keeps the highest use, so it stays at 1 after the slot is freed. The failed
    // allocation did not raise it to 2.
    EXPECT_EQ(maps.GetWatermark(), 1);
}

TEST_F(RenderPoolsTest, TextureSetBuffersComeFromTheMidPoolWhileTheSmallOneHasNoCount) {
    InitRenderLibraryPools();  // the library defaults: no small texture-set buffers
    cSmallBlockAllocator& allocator = GetTextureSetBufferAllocator();
    const FactoryPool& mid = GetRenderPool(eRenderPool::MidBufForTextureSet);
    EXPECT_EQ(GetRenderPool(eRenderPool::BufForTextureSet).GetMaxCount(), 0);
    // The sizes sit on both sides of the small pool's 64-byte limit. Sizes 1 and 64 would fit
    // there but find no slots and move on, 65 is too big for it, and 256 exactly fills a mid
    // buffer.
    for (const uint32_t size : {1u, 64u, 65u, 256u}) {
        void* block = allocator.Allocate(size);
        EXPECT_TRUE(mid.Contains(block)) << size;
        EXPECT_TRUE(allocator.Free(block));
    }
    // One byte more than a mid buffer holds. The answer is null without an assertion, which the
    // count below confirms.
    EXPECT_EQ(allocator.Allocate(257), nullptr);
    EXPECT_EQ(mid.GetCurrent(), 0);
    EXPECT_EQ(cAssertRecorder::Count(), 0u);
}

TEST_F(RenderPoolsTest, TextureSetBuffersFillTheSmallPoolFirstThenTheMidOneThenNone) {
    // One small buffer, so that the second 64-byte request already has to go to the mid pool.
    gRenderPoolSettings.mTextureSetBuffers = 1;
    InitRenderLibraryPools();
    cTextureSetBufferAllocator allocator;
    const FactoryPool& small = GetRenderPool(eRenderPool::BufForTextureSet);
    const FactoryPool& mid = GetRenderPool(eRenderPool::MidBufForTextureSet);
    void* first = allocator.Allocate(64);
    EXPECT_TRUE(small.Contains(first));
    void* second = allocator.Allocate(64);  // the small pool is empty
    EXPECT_TRUE(mid.Contains(second));
    // The mid pool has 512 buffers and one is held by the block above, so 511 more use it up. At
    // 200 bytes each they are too large for the small pool.
    void* mids[511];
    for (void*& block : mids) block = allocator.Allocate(200);
    EXPECT_TRUE(mid.Contains(mids[510]));
    EXPECT_EQ(allocator.Allocate(8), nullptr) << "both pools empty: the caller uses the heap";
    EXPECT_EQ(cAssertRecorder::Count(), 0u) << "a texture-set buffer never reports an empty pool";

    // Free by address: the storage's first and last byte both belong to it; the heap's blocks do not.
    EXPECT_TRUE(allocator.Free(first));
    EXPECT_EQ(small.GetCurrent(), 0);
    // The last byte of the last slot: it lies within the pool's storage but is not the start of an
    // object.
    const unsigned char* lastByte = mid.GetLastObject() + mid.GetStride() - 1;
    EXPECT_TRUE(mid.InStorage(lastByte));
    // Free answers true because the address belongs to the pool, although the pool then refuses
    // it. The one assertion and the unchanged count of 512 show that nothing was released.
    EXPECT_TRUE(allocator.Free(const_cast<unsigned char*>(lastByte)));
    EXPECT_EQ(cAssertRecorder::Count(), 1u) << "an address inside an object is not freed twice over";
    cAssertRecorder::Clear();
    EXPECT_EQ(mid.GetCurrent(), 512);
    unsigned char heapBlock[16];
    // False tells the caller that the block is not from these pools and is still its own to
    // release. A local array serves as such an outside address.
    EXPECT_FALSE(allocator.Free(heapBlock));
    EXPECT_FALSE(allocator.Free(nullptr));
    EXPECT_TRUE(allocator.Free(second));
    for (void* block : mids) EXPECT_TRUE(allocator.Free(block));
    EXPECT_EQ(mid.GetCurrent(), 0);
    // The base allocator serves nothing and owns nothing.
    cSmallBlockAllocator none;
    EXPECT_EQ(none.Allocate(4), nullptr);
    EXPECT_FALSE(none.Free(heapBlock));
}

TEST_F(RenderPoolsTest, SmallArraysComeFromTheirPoolsUpToTheirLimits) {
    InitRenderLibraryPools();
    struct tCase {
        ePointerArray mKind;
        eRenderPool mPool;
        int32_t mLimit;
    };
    // The limits match the pools' object sizes, for example 16 pointers in each render mesh slot.
    const tCase cases[] = {
        {ePointerArray::HWMaterial, eRenderPool::HWMaterialPointers, 32},
        {ePointerArray::HWDrawInfo, eRenderPool::HWDrawInfoPointers, 32},
        {ePointerArray::RenderMesh, eRenderPool::RenderMeshPointers, 16},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mLimit);
        const FactoryPool& pool = GetRenderPool(c.mPool);
        EXPECT_EQ(GetMaxPooledPointers(c.mKind), c.mLimit);
        void** pooled = AllocatePointerArray(c.mKind, c.mLimit);
        // One pointer over the limit is enough to leave the pool: 16 render mesh pointers are
        // pooled, 17 come from the heap.
        void** heap = AllocatePointerArray(c.mKind, c.mLimit + 1);
        EXPECT_TRUE(pool.Contains(pooled));
        ASSERT_NE(heap, nullptr);
        EXPECT_FALSE(pool.InStorage(heap));
        // Both arrays are written up to their last element, so a block shorter than requested
        // would be overrun here. The heap loop runs one step further because that array has one
        // more pointer.
        for (int32_t i = 0; i < c.mLimit; ++i) pooled[i] = &pooled[i];
        for (int32_t i = 0; i <= c.mLimit; ++i) heap[i] = nullptr;
        EXPECT_EQ(pool.GetCurrent(), 1);
        // Freeing is given the kind and the address but no length, and still has to return each
        // array to where it came from.
        FreePointerArray(c.mKind, pooled);
        FreePointerArray(c.mKind, heap);
        EXPECT_EQ(pool.GetCurrent(), 0);
        // A count of zero gives null and takes no slot.
        EXPECT_EQ(AllocatePointerArray(c.mKind, 0), nullptr);
    }
    const FactoryPool& infos = GetRenderPool(eRenderPool::HWDrawInfo);
    void* pooled = AllocateDrawInfoArray(32);
    void* heap = AllocateDrawInfoArray(33);
    EXPECT_TRUE(infos.Contains(pooled));
    EXPECT_FALSE(infos.InStorage(heap));
    // Touches the 33rd record too, which would lie outside a block sized for 32.
    std::memset(heap, 0, 33 * DRAW_INFO_BYTES);
    FreeDrawInfoArray(pooled);
    FreeDrawInfoArray(heap);
    EXPECT_EQ(infos.GetCurrent(), 0);
    EXPECT_EQ(cAssertRecorder::Count(), 0u);
}

TEST_F(RenderPoolsTest, AnEmptyArrayPoolReportsAndFallsBackToTheHeap) {
    // Before start-up every pool is empty: the array still comes, from the heap, after the report.
    testing::internal::CaptureStdout();
    // Four pointers are within the limit of 16, so the pool is asked first and its assertion is
    // raised before the heap takes over.
    void** pointers = AllocatePointerArray(ePointerArray::RenderMesh, 4);
    testing::internal::GetCapturedStdout();
    ASSERT_NE(pointers, nullptr);
    EXPECT_TRUE(cAssertRecorder::Saw("No more slot to allocate!"));
    cAssertRecorder::Clear();
    pointers[3] = nullptr;
    // Works without any pool started: an address that lies in no pool goes back to the heap.
    FreePointerArray(ePointerArray::RenderMesh, pointers);
}

TEST_F(RenderPoolsTest, MeshDataCopiesServeOnlyAlignmentsTheirObjectsKeep) {
    // Two slots, which first and second use up, so that third meets an empty pool.
    gRenderPoolSettings.mMeshDataCopies = 2;
    InitRenderLibraryPools();
    const FactoryPool& copies = GetRenderPool(eRenderPool::MeshDataCopies);
    void* first = AllocateMeshDataCopy(1024, 256, MAP_RENDER);
    EXPECT_TRUE(copies.Contains(first));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(first) % 256, 0u);
    // The size would fit a slot but the alignment is not guaranteed there: an address such as 768
    // is a multiple of 256 and not of 512.
    void* wide = AllocateMeshDataCopy(512, 512, MAP_RENDER);
    EXPECT_FALSE(copies.InStorage(wide));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(wide) % 512, 0u);
    // One byte over the 1024 of a slot, so it goes to the heap even though the alignment is one
    // the pool can serve.
    void* large = AllocateMeshDataCopy(1025, 256, MAP_RENDER);
    EXPECT_FALSE(copies.InStorage(large));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(large) % 256, 0u);
    void* second = AllocateMeshDataCopy(16, 4, MAP_RENDER);
    EXPECT_TRUE(copies.Contains(second));
    void* third = AllocateMeshDataCopy(16, 256, MAP_RENDER);  // the pool is empty: no report, the heap
    EXPECT_FALSE(copies.InStorage(third));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(third) % 256, 0u);
    EXPECT_EQ(cAssertRecorder::Count(), 0u);
    // One function takes back pooled and heap blocks alike, so callers need not remember which
    // they received.
    for (void* block : {first, wide, large, second, third}) FreeMeshDataCopy(block);
    EXPECT_EQ(copies.GetCurrent(), 0);
    EXPECT_EQ(AllocateMeshDataCopy(0, 256, MAP_RENDER), nullptr);
}

}  // namespace
