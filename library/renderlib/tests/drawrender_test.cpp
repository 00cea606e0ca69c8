// The draw side's shader binds on the null device: the pass code a node's runtime state makes, the pass
// it selects, the bind that skips what the device already holds and refuses what it cannot bind, and
// the remembered sampler with its job.
#include "library/renderlib/pc/drawrender.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <vector>

#include "library/renderlib/common/commandbuffer.h"
#include "library/renderlib/common/renderdebugvariables.h"
#include "library/renderlib/common/renderobject.h"
#include "library/renderlib/nextgen/shaderarchives.h"
#include "library/renderlib/pc/devicestatecache.h"
#include "library/renderlib/testing/rendertesting.h"
#include "library/systemlib/common/jobmanager.h"
#include "library/systemlib/common/memory.h"
#include "library/systemlib/common/thread.h"
#include "library/systemlib/testing/testsupport.h"
#include "platform/graphics/gldevice.h"
#include "platform/graphics/graphics.h"
#include "platform/graphics/shaderprogram.h"
#include "tools/shaderbuild/shaderarchive.h"

namespace {

using graphics::eCall;
using testsupport::cAssertRecorder;

// ---- The runtime pass code ----

struct tCodeCase {
    const char* mName;
    uint32_t mContext;
    uint32_t mRuntimePass;
    int32_t mPointLights;
    bool mBulk;
    uint32_t mBulkByte;
    int32_t mCascadePass;
    bool mForceVariant;
    bool mForceFullCascades;
    uint32_t mCode;
    bool mExactKind;
};

TEST(RuntimePassCode, FollowsTheContextKindLightsAndVariants) {
    const tCodeCase cases[] = {
        {"kind 1 is code 1", 0x1u | 0x40u, 3, -1, false, 0, -1, false, false, 0x1, false},
        {"kind 2 is 0x12, exact", 0x2u, 0, -1, false, 0, -1, false, false, 0x12, true},
        {"kind 2 with bit 14 is not flagged", 0x2u | 0x4000u, 0, -1, false, 0, -1, false, false, 0x2, true},
        {"kind 4 is exact", 0x4u | 0x200u, 2, -1, false, 0, -1, false, false, 0x4, true},
        {"kind 6 is exact", 0x6u, 0, -1, false, 0, -1, false, false, 0x6, true},
        {"kind 3 keeps pass and flag", 0x3u, 1, -1, false, 0, -1, false, false, 0x13, false},
        {"a lit flagged cascade keeps the full one", 0x0u | 0x40u, 1, 2, false, 0, -1, false, false, 0x430, false},
        {"lights of the context when none are counted", 0x5u | 0x600u, 0, -1, false, 0, -1, false, false, 0x605, false},
        {"the light count replaces the context's", 0x0u | 0x600u, 0, 1, false, 0, -1, false, false, 0x200, false},
        {"a count above the field is its most", 0x7u, 0, 7, false, 0, -1, false, false, 0x607, false},
        {"a flagged single cascade stays", 0x3u | 0x40u, 1, -1, false, 0, -1, false, false, 0x53, false},
        {"full cascades forced", 0x3u | 0x40u, 1, -1, false, 0, -1, false, true, 0x33, false},
        {"two cascades become the full one", 0x3u | 0xC0u, 1, -1, false, 0, -1, false, false, 0x33, false},
        {"the full one clears single ones", 0x3u | 0x120u, 1, -1, false, 0, -1, false, false, 0x33, false},
        {"unflagged drops cascades", 0x3u | 0x40u, 0, -1, false, 0, -1, false, false, 0x3, false},
        {"bit 14 unflags", 0x13u | 0x4000u | 0x40u, 0, -1, false, 0, -1, false, false, 0x3, false},
        {"the force-variant flag", 0x3u, 0, -1, false, 0, -1, true, false, 0x23, false},
        {"the force-variant flag over a cascade", 0x3u | 0x80u, 1, -1, false, 0, -1, true, false, 0x33, false},
        {"0x1000 without bulk", 0x3u | 0x1000u, 0, -1, false, 0, -1, false, false, 0x1003, false},
        {"bulk variants come from the cascade pass", 0x13u | 0x80u, 0, -1, true, 1, 0x40, false, false, 0x53, false},
        {"0x1000 not with a bulk byte", 0x3u, 0, -1, true, 1, 0x1000, false, false, 0x3, false},
        {"bulk before a cascade pass has none", 0x13u | 0x40u, 0, -1, true, 1, -1, false, false, 0x13, false},
    };
    for (const tCodeCase& c : cases) {
        tCommandRuntimeState state;
        state.mShaderContext = c.mContext;
        state.mPointLights = c.mPointLights;
        state.mBulk = c.mBulk;
        state.mBulkByte = c.mBulkByte;
        state.mCascadePass = c.mCascadePass;
        const tRuntimePassCode code = MakeRuntimePassCode(state, c.mRuntimePass, c.mForceVariant, c.mForceFullCascades);
        EXPECT_EQ(code.mCode, c.mCode) << c.mName << std::hex << " got 0x" << code.mCode;
        EXPECT_EQ(code.mExactKind, c.mExactKind) << c.mName;
    }
}

// ---- Selection and binds on the render object ----

constexpr uint32_t VERTEX_A = 0x1001u, VERTEX_B = 0x1002u;
constexpr uint32_t PIXEL_A = 0x2001u, PIXEL_B = 0x2002u;
// Passes: kind 0; kind 1 with its own pixel shader; code 3 without a pixel shader; code 3 with variant 0x20.
constexpr uint32_t SHADER = 0xC0100Eu;
constexpr uint32_t ONLY_KIND_ONE = 0xC0200Eu;  // one pass of kind 1
constexpr uint32_t NO_VERTEX = 0xC0300Eu;      // its vertex definition is not loaded
constexpr uint32_t UNKNOWN = 0xBADu;

shaderbuild::tCompiledShaderPass Pass(uint32_t code, uint32_t vertex, uint32_t pixel) {
    shaderbuild::tCompiledShaderPass pass;
    pass.mCode = code;
    pass.mVertexShaderDefinitionHash = vertex;
    pass.mPixelShaderDefinitionHash = pixel;
    return pass;
}

class DrawRenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        cAssertRecorder::Clear();
        ASSERT_TRUE(mObject.IsCreated());
        mDraw = cDrawRender::DrawInstance();
        ASSERT_NE(mDraw, nullptr);
        cShaderArchives& archives = *mDraw->GetShaderArchives();
        auto load = [&](eShaderArchive archive, uint32_t hash, const shaderbuild::tBytes& bytes) {
            ASSERT_TRUE(archives.LoadEntry(archive, shaderbuild::HashEntryName(hash).c_str(), bytes.data(),
                                           static_cast<uint32_t>(bytes.size()), false));
        };
        for (uint32_t hash : {VERTEX_A, VERTEX_B}) {
            shaderbuild::tCompiledVertexShaderDefinition vertex;
            vertex.mElements = {{0, 0, graphics::D3DDECLTYPE_FLOAT3, 0, graphics::D3DDECLUSAGE_POSITION, 0},
                                shaderbuild::END_VERTEX_ELEMENT};
            vertex.mDescriptorBlock.mProgramHash = hash + 0x10000u;
            load(eShaderArchive::VertexDefinitions, hash, shaderbuild::CompiledVertexShaderDefinitionBytes(vertex));
            load(eShaderArchive::VertexShaders, hash + 0x10000u,
                 shaderbuild::ShaderProgramBytes(graphics::SHADER_PROGRAM_STAGE_VERTEX, "void main() {}\n"));
        }
        for (uint32_t hash : {PIXEL_A, PIXEL_B}) {
            shaderbuild::tCompiledPixelShaderDefinition pixel;
            pixel.mDescriptorBlock.mProgramHash = hash + 0x10000u;
            load(eShaderArchive::PixelDefinitions, hash, shaderbuild::CompiledPixelShaderDefinitionBytes(pixel));
            load(eShaderArchive::PixelShaders, hash + 0x10000u,
                 shaderbuild::ShaderProgramBytes(graphics::SHADER_PROGRAM_STAGE_PIXEL, "void main() {}\n"));
        }
        auto define = [&](uint32_t id, const char* name, std::vector<shaderbuild::tCompiledShaderPass> passes) {
            shaderbuild::tCompiledShaderDefinition definition;
            definition.mId = id;
            definition.mName = name;
            definition.mPasses = std::move(passes);
            load(eShaderArchive::Definitions, id, shaderbuild::CompiledShaderDefinitionBytes(definition));
        };
        define(SHADER, "Lit",
               {Pass(0x0, VERTEX_A, PIXEL_A), Pass(0x21, VERTEX_A, PIXEL_B), Pass(0x3, VERTEX_B, 0),
                Pass(0x23, VERTEX_B, PIXEL_B)});
        define(ONLY_KIND_ONE, "OnlyKindOne", {Pass(0x21, VERTEX_B, PIXEL_B)});
        define(NO_VERTEX, "NoVertex", {Pass(0x0, 0x1999u, PIXEL_A)});
        archives.Link(false);
        Device().TakeCalls();
    }
    void TearDown() override {
        gForceFullCascades = false;
        cAssertRecorder::Clear();
    }

    graphics::cNullDevice& Device() { return mObject.Device(); }
    graphics::tObject ShaderObject(bool vertex, uint32_t definitionHash) {
        cShaderArchives& archives = *mDraw->GetShaderArchives();
        const int32_t handle = vertex ? archives.GetVertexDefinitions().FindByHash(definitionHash)->GetDeviceShader()
                                      : archives.GetPixelDefinitions().FindByHash(definitionHash)->GetDeviceShader();
        return (vertex ? archives.GetVertexShaders() : archives.GetPixelShaders()).GetObject(handle).mObject;
    }
    // The shaders the device was given since the last look, as (vertex?, object) in order.
    std::vector<std::pair<bool, graphics::tObject>> ShaderCalls() {
        std::vector<std::pair<bool, graphics::tObject>> calls;
        for (const graphics::tCall& call : Device().TakeCalls()) {
            if (call.mCall == eCall::SetVertexShader) calls.emplace_back(true, call.mObject);
            if (call.mCall == eCall::SetPixelShader) calls.emplace_back(false, call.mObject);
        }
        return calls;
    }
    int32_t Select(uint32_t shader, uint32_t context, uint32_t runtimePass) {
        tCommandRuntimeState state;
        state.mShaderContext = context;
        return mDraw->SelectRuntimePass(shader, runtimePass, state);
    }

    rendertesting::cNullRenderObject mObject;
    cDrawRender* mDraw = nullptr;
};

TEST_F(DrawRenderTest, RuntimePassFallsBackToCodeZeroAndAssertsWhenNothingServes) {
    EXPECT_EQ(Select(SHADER, 0x1, 5), 1);  // kind 1 selects code 1: the kind-1 pass
    EXPECT_EQ(Select(SHADER, 0x3, 0), 2);  // code 3 exactly
    mDraw->SetForceShaderVariant(true);    // as while a cinematic plays
    EXPECT_EQ(Select(SHADER, 0x3, 0), 3);
    mDraw->SetForceShaderVariant(false);
    EXPECT_EQ(Select(SHADER, 0x7, 1), 0);  // code 0x17 serves nothing: code 0 does
    EXPECT_EQ(cAssertRecorder::Count(), 0u);
    EXPECT_EQ(Select(ONLY_KIND_ONE, 0x3, 1), -1);
    EXPECT_TRUE(cAssertRecorder::Saw("pass_index != -1"));
    EXPECT_TRUE(ShaderCalls().empty());  // selecting binds nothing
}

TEST_F(DrawRenderTest, AnUnknownShaderIsReportedOnceAndNeverBound) {
    testing::internal::CaptureStdout();
    EXPECT_EQ(Select(UNKNOWN, 0x3, 0), -1);
    EXPECT_FALSE(mDraw->BindShaderPass(UNKNOWN, 0, -1, -1));
    EXPECT_FALSE(mDraw->BindShaderPass(UNKNOWN, 1, -1, -1));
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("0x00000BAD"), std::string::npos);
    const std::string list = "<cCompiledShaderDefinitionManager shader definition list>";
    ASSERT_NE(log.find(list), std::string::npos);
    EXPECT_EQ(log.find(list, log.find(list) + 1), std::string::npos) << log;
    EXPECT_NE(log.find("0x00C0100E : Lit"), std::string::npos);
    EXPECT_TRUE(ShaderCalls().empty());
    EXPECT_FALSE(mDraw->IsShaderPassBound());
}

TEST_F(DrawRenderTest, ABindSetsOnlyTheShadersTheDeviceLacksAndSkipsAnUnchangedOne) {
    const graphics::tObject vertexA = ShaderObject(true, VERTEX_A), vertexB = ShaderObject(true, VERTEX_B);
    const graphics::tObject pixelA = ShaderObject(false, PIXEL_A), pixelB = ShaderObject(false, PIXEL_B);
    using tCalls = std::vector<std::pair<bool, graphics::tObject>>;
    ASSERT_TRUE(mDraw->BindShaderPass(SHADER, 0, -1, -1));
    EXPECT_EQ(ShaderCalls(), (tCalls{{true, vertexA}, {false, pixelA}}));
    // The same four values within the frame reach nothing, not even the constant upload.
    ASSERT_TRUE(mDraw->BindShaderPass(SHADER, 0, -1, -1));
    EXPECT_TRUE(Device().TakeCalls().empty());
    // Pass 1 shares the vertex shader; pass 2 has no pixel shader, so the device's is taken away.
    ASSERT_TRUE(mDraw->BindShaderPass(SHADER, 1, -1, -1));
    EXPECT_EQ(ShaderCalls(), (tCalls{{false, pixelB}}));
    ASSERT_TRUE(mDraw->BindShaderPass(SHADER, 2, -1, -1));
    EXPECT_EQ(ShaderCalls(), (tCalls{{true, vertexB}, {false, 0}}));
    // A pass beyond the count is pass 0.
    ASSERT_TRUE(mDraw->BindShaderPass(SHADER, 9, -1, -1));
    EXPECT_EQ(ShaderCalls(), (tCalls{{true, vertexA}, {false, pixelA}}));
    // After the device-side caches are reset the same bind reaches the device again.
    EXPECT_TRUE(mDraw->IsShaderPassBound());
    mDraw->ResetDeviceStateCache();
    EXPECT_FALSE(mDraw->IsShaderPassBound());
    ASSERT_TRUE(mDraw->BindShaderPass(SHADER, 9, -1, -1));
    EXPECT_EQ(ShaderCalls(), (tCalls{{true, vertexA}, {false, pixelA}}));
    // So it does after the draw side unbinds the device's resources.
    mDraw->UnbindDeviceResources();
    Device().TakeCalls();
    ASSERT_TRUE(mDraw->BindShaderPass(SHADER, 9, -1, -1));
    EXPECT_EQ(ShaderCalls(), (tCalls{{true, vertexA}, {false, pixelA}}));
    EXPECT_EQ(cAssertRecorder::Count(), 0u);
}

TEST_F(DrawRenderTest, APassThatCannotBeBoundBindsNothing) {
    ASSERT_TRUE(mDraw->BindShaderPass(SHADER, 0, -1, -1));
    Device().TakeCalls();
    EXPECT_TRUE(mDraw->IsShaderPassBound());
    EXPECT_FALSE(mDraw->BindShaderPass(SHADER, -1, -1, -1));
    EXPECT_FALSE(mDraw->IsShaderPassBound());  // the previous pass's shaders are not drawn with
    EXPECT_FALSE(mDraw->BindShaderPass(NO_VERTEX, 0, -1, -1));
    EXPECT_TRUE(cAssertRecorder::Saw("wasn't found in the table"));
    EXPECT_TRUE(Device().TakeCalls().empty());
    // The bind that failed is not remembered: the earlier pair binds again.
    ASSERT_TRUE(mDraw->BindShaderPass(SHADER, 1, -1, -1));
    EXPECT_EQ(ShaderCalls().size(), 1u);
    EXPECT_TRUE(mDraw->IsShaderPassBound());
}

// ---- Texture states and the remembered sampler ----

std::atomic<int32_t> gJobRuns{0};
void CountJobRun(const tJobTaskData*) { ++gJobRuns; }

TEST_F(DrawRenderTest, TextureStatesSetOnlyTheSamplerValuesThatChange) {
    mDraw->ResetDeviceStateCache();
    Device().TakeCalls();
    mDraw->ApplyTextureState(3, 2);  // clamp, clamp, anisotropic magnification, linear, linear
    std::vector<std::pair<uint32_t, uint32_t>> set;
    for (const graphics::tCall& call : Device().TakeCalls())
        if (call.mCall == eCall::SetSamplerState && call.mArguments[0] == 3)
            set.emplace_back(call.mArguments[1], call.mArguments[2]);
    // Without the device's anisotropic magnification that filter is lowered to linear; the mip filter
    // was linear already.
    const std::vector<std::pair<uint32_t, uint32_t>> expected = {{graphics::D3DSAMP_ADDRESSU, 3},
                                                                 {graphics::D3DSAMP_ADDRESSV, 3},
                                                                 {graphics::D3DSAMP_MAGFILTER, 2},
                                                                 {graphics::D3DSAMP_MINFILTER, 2}};
    EXPECT_EQ(set, expected);
    mDraw->ApplyTextureState(3, 2);
    mDraw->ApplyTextureState(3, 77);  // not a state
    mDraw->ApplyTextureState(16, 1);  // not a sampler
    EXPECT_EQ(Device().CountCalls(eCall::SetSamplerState), 0);
}

TEST_F(DrawRenderTest, TheRememberedSamplerWaitsForItsJobAndBindsWithStateOneThenTextureZero) {
    cSubmitRender& render = cSubmitRender::Instance();
    const int32_t first = render.CreateRenderTarget(16, 16, 20, 1, 0, 0);
    const int32_t remembered = render.CreateRenderTarget(16, 16, 20, 1, 0, 0);
    ASSERT_EQ(first, 0);
    ASSERT_GT(remembered, 0);
    const graphics::tObject firstObject = render.GetTexture(first)->mHWTexture.mDeviceTexture;
    const graphics::tObject rememberedObject = render.GetTexture(remembered)->mHWTexture.mDeviceTexture;

    Device().TakeCalls();
    // Nothing remembered: neither callback touches the device.
    cDrawRender::RestoreRememberedSampler();
    cDrawRender::ClearRememberedSampler();
    mDraw->SetRememberedSampler(5, -1);
    cDrawRender::RestoreRememberedSampler();
    EXPECT_TRUE(Device().TakeCalls().empty());

    InitThreads();
    CreateJobManager(2, 4, 1);
    cJobManager& jobs = *GetJobManager();
    const int32_t thread = jobs.AddThread(0, "JobThread0");
    const int32_t queue = jobs.AddQueue(1, &thread, 4);
    jobs.StartThreads();
    const int32_t job = jobs.AllocateJob();
    ASSERT_GE(job, 0);
    jobs.GetJob(job)->Init("remembered", 1, CountJobRun, queue);
    gJobRuns = 0;
    mDraw->SetRememberedSampler(5, remembered);
    mDraw->SetRememberedSamplerJob(jobs.Submit(job, 1, 0));
    mDraw->ResetDeviceStateCache();
    Device().TakeCalls();
    cDrawRender::RestoreRememberedSampler();
    EXPECT_EQ(gJobRuns, 1);
    EXPECT_EQ(mDraw->GetDrawShaderState().mRememberedJob, -1);
    EXPECT_EQ(jobs.GetTasksInUse(), 0);
    DestroyJobManager();
    ShutdownThreads();

    std::vector<graphics::tCall> calls = Device().TakeCalls();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls[0].mCall, eCall::SetTexture);
    EXPECT_EQ(calls[0].mObject, rememberedObject);
    EXPECT_EQ(calls[0].mArguments[0], 5u);
    int32_t pointFilters = 0;  // texture state 1 samples clamped and with point filters
    for (const graphics::tCall& call : calls)
        if (call.mCall == eCall::SetSamplerState && call.mArguments[2] == graphics::D3DTEXF_POINT) ++pointFilters;
    EXPECT_EQ(pointFilters, 3);
    EXPECT_EQ(mDraw->GetDeviceStateCache().mTextures[5], remembered);
    EXPECT_EQ(mDraw->GetDeviceStateCache().mTextureStates[5], 1);

    cDrawRender::ClearRememberedSampler();
    calls = Device().TakeCalls();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls[0].mCall, eCall::SetTexture);
    EXPECT_EQ(calls[0].mObject, firstObject);
    EXPECT_EQ(mDraw->GetDeviceStateCache().mTextures[5], 0);
    EXPECT_EQ(mDraw->GetDeviceStateCache().mTextureStates[5], 0);
}

}  // namespace

// The GL device's once-only log keeps its texts on the system heap. Its callers (the drawing thread's
// state restores) hold no system memory scope, and a block of the game's heap made there would be
// judged by whatever nanny region the main thread has entered meanwhile. Run in a fresh process with a
// primary heap of its own, so the log has not yet seen its text and plain new would take the game's heap.
TEST(GlDeviceMemory, TheOnceOnlyLogTakesNoBlockOfTheGamesHeap) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    setenv("GALLIUM_DRIVER", "llvmpipe", 0);
    // Rasterise on the drawing thread: worker threads still running at exit raced the leak
    // checker's stop of the world, which then crashed after a passing test.
    setenv("LP_NUM_THREADS", "0", 0);
    EXPECT_EXIT(
        {
            static uint8_t heap[1024 * 1024] alignas(64);
            cMemSystem::InitPrimaryHeap(heap, sizeof(heap));
            graphics::tGlDeviceOptions options;
            options.mWidth = 16;
            options.mHeight = 16;
            graphics::cGlDevice* device = graphics::cGlDevice::Create(options, nullptr);
            if (device == nullptr) std::_Exit(rendertesting::RunningUnderCi() ? 2 : 0);
            const uint64_t before = cMemSystem::GetTotalUsed(0);
            device->SetTextureStageState(0, 0, 0);
            device->SetTransform(0, nullptr);
            std::_Exit(cMemSystem::GetTotalUsed(0) == before ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}
