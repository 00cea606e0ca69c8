#pragma once
// For tests of code that makes vertex buffers through the render object: the render object on the null
// device, what the device was asked for and holds of one buffer, and the shared debug sphere's check.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "library/renderlib/common/renderobject.h"
#include "library/renderlib/common/shaderconstantset.h"
#include "library/renderlib/common/vertexbuffermanager.h"
#include "library/systemlib/common/asyncfilesystem.h"
#include "library/systemlib/common/filesystem.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/memory.h"
#include "library/systemlib/common/thread.h"
#include "library/systemlib/testing/testsupport.h"
#include "platform/graphics/gldevice.h"
#include "platform/graphics/graphics.h"
#include "platform/window/window.h"
#include "tools/renderdata/renderdata.h"

namespace rendertesting {

// Writes the sample font as "data/system/arial.qzf" in the folder and loads it as the system font from
// there (the working folder is the folder's while it loads); call under ASSERT_NO_FATAL_FAILURE.
inline void LoadSampleSystemFont(cSubmitRender& render, const testsupport::cTempFolder& folder) {
    std::filesystem::create_directories(folder.File("data/system"));
    ASSERT_TRUE(renderdata::WriteFontFile(folder.File("data/system/arial.qzf"), renderdata::MakeSampleFont()));
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(folder.Path());
    render.LoadSystemFont();
    std::filesystem::current_path(previous);
}

// Whether the tests run under CI, where a GL device that cannot be made fails a test instead of
// skipping it.
inline bool RunningUnderCi() {
    const char* ci = std::getenv("CI");
    return ci && std::strcmp(ci, "true") == 0;
}

// What a test that runs whole frames through the render object needs around it: the working folder
// moved into the test's own (the sample data and the dumps land there), the headless window driver, the
// threads, the asynchronous file system and a texture heap. EndFrameTest puts it all back after the
// test has destroyed what it made on top.
inline void BeginFrameTest(const testsupport::cTempFolder& folder, const testsupport::cTestHeap& heap,
                           std::filesystem::path* savedFolder) {
    testsupport::cAssertRecorder::Clear();
    *savedFolder = std::filesystem::current_path();
    std::filesystem::current_path(folder.Path());
    window::SelectDriver(window::eDriver::Headless);
    gAfterEndOfSceneHook = nullptr;
    InitThreads();
    ASSERT_NE(CreateAsyncFileSystem(288), nullptr);
    ASSERT_GT(heap.Index(), 0);
    cMemSystem::PushResourceHeap(RENDER_TEXTURE_HEAP_STACK, heap.Index(), MEM_PERM);
    cSubmitRender::Instance().Clear();
}
inline void EndFrameTest(const std::filesystem::path& savedFolder) {
    cMemSystem::PopResourceHeap(RENDER_TEXTURE_HEAP_STACK);
    cFileSystem::Shutdown();
    ShutdownThreads();
    graphics::SelectDevice(graphics::eDeviceChoice::Automatic);
    window::SelectDriver(window::eDriver::Automatic);
    std::filesystem::current_path(savedFolder);
    testsupport::cAssertRecorder::Clear();
}

// A fresh render object on the null device while it lives, and none after it.
class cNullRenderObject {
public:
    cNullRenderObject() {
        cSubmitRender::Instance().Clear();
        mCreated = CreateRenderObject();
    }
    ~cNullRenderObject() {
        DestroyRenderObject();
        cSubmitRender::Instance().Clear();
    }
    cNullRenderObject(const cNullRenderObject&) = delete;
    cNullRenderObject& operator=(const cNullRenderObject&) = delete;
    bool IsCreated() const { return mCreated; }
    graphics::cNullDevice& Device() const {
        return *static_cast<graphics::cNullDevice*>(cSubmitRender::Instance().GetDevice());
    }

private:
    bool mCreated = false;
};

// A render object just made, on a scripted null interface with a display of that size; whether the
// device was created.
inline bool InitNullDisplay(cDrawRender& render, int32_t width, int32_t height) {
    render.SetInterface(new graphics::cNullInterface(graphics::tNullScript{}));
    tDisplaySettings settings;
    settings.mWidth = width;
    settings.mHeight = height;
    render.SetDisplaySettings(settings);
    return render.InitDevice(width, height, 0, 0, 0);
}

// A fresh render object on the scripted null display of that size, headless, with small viewport pools;
// call under ASSERT_NO_FATAL_FAILURE.
inline void CreateNullDisplayRender(int32_t width, int32_t height, cDrawRender** render) {
    testsupport::cAssertRecorder::Clear();
    window::SelectDriver(window::eDriver::Headless);
    cSubmitRender::Instance().Clear();
    ASSERT_TRUE(CreateRenderObject());
    *render = cDrawRender::DrawInstance();
    ASSERT_TRUE(InitNullDisplay(**render, width, height));
    ASSERT_TRUE((*render)->InitViewportPools(64, cSubmitRender::MAX_DRAW_NODES, 16, 64));
}

// A vertex buffer by its handle: its record, the size the device was given and the device's bytes.
struct tDeviceVertexBuffer {
    bool mValid = false;  // a valid handle whose device object is live
    std::string mName;
    int32_t mCount = 0;
    int32_t mElementSize = 0;
    uint32_t mCreatedBytes = 0;
    graphics::tObject mObject = 0;
    std::vector<uint8_t> mBytes;
};

inline tDeviceVertexBuffer ReadVertexBuffer(int32_t handle) {
    tDeviceVertexBuffer result;
    cSubmitRender& render = cSubmitRender::Instance();
    cVertexBufferManager* buffers = render.GetVertexBufferManager();
    auto* device = static_cast<graphics::cNullDevice*>(render.GetDevice());
    if (!buffers || !device || !buffers->IsValid(handle)) return result;
    const tVertexBufferRecord& record = buffers->GetObject(handle);
    result.mName = record.mName;
    result.mCount = record.mCount;
    result.mElementSize = record.mElementSize;
    result.mObject = record.mBuffer;
    for (const graphics::tCall& call : device->GetCalls())
        if (call.mCall == graphics::eCall::CreateVertexBuffer && call.mObject == record.mBuffer)
            result.mCreatedBytes = call.mArguments[0];
    result.mValid = device->IsLive(record.mBuffer);
    result.mBytes = device->GetBytes(record.mBuffer);
    return result;
}

// The device calls on one object, in order.
inline std::vector<graphics::eCall> CallsOn(graphics::tObject object) {
    std::vector<graphics::eCall> calls;
    auto* device = static_cast<graphics::cNullDevice*>(cSubmitRender::Instance().GetDevice());
    if (!device) return calls;
    for (const graphics::tCall& call : device->GetCalls())
        if (call.mObject == object) calls.push_back(call.mCall);
    return calls;
}

// The debug sphere of that name and radius: 760 vertices of 16 bytes (position, colour 0x88888888) on
// the sphere about the origin, from the pole at +z to the pole at -z.
inline void ExpectDebugSphere(int32_t handle, const char* name, float radius) {
    const tDeviceVertexBuffer buffer = ReadVertexBuffer(handle);
    ASSERT_TRUE(buffer.mValid) << name;
    EXPECT_EQ(buffer.mName, name);
    EXPECT_EQ(buffer.mCount, 760);
    EXPECT_EQ(buffer.mElementSize, 16);
    EXPECT_EQ(buffer.mCreatedBytes, 760u * 16u);
    ASSERT_EQ(buffer.mBytes.size(), 760u * 16u);
    auto vertex = [&](int32_t n, float position[3], uint32_t& colour) {
        std::memcpy(position, buffer.mBytes.data() + n * 16, 12);
        std::memcpy(&colour, buffer.mBytes.data() + n * 16 + 12, 4);
    };
    for (int32_t n = 0; n < 760; ++n) {
        float p[3];
        uint32_t colour = 0;
        vertex(n, p, colour);
        ASSERT_EQ(colour, 0x88888888u) << n;
        ASSERT_NEAR(std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]), radius, radius * 1e-5f) << n;
    }
    float p[3];
    uint32_t colour = 0;
    vertex(0, p, colour);  // the first strip starts at the top pole ...
    EXPECT_NEAR(p[2], radius, radius * 1e-6f);
    vertex(1, p, colour);  // ... and pairs it with the first step down, at longitude 0
    EXPECT_NEAR(p[0], radius * std::sin(3.14159265f / 19.0f), radius * 1e-5f);
    EXPECT_NEAR(p[1], 0.0f, radius * 1e-5f);
    vertex(759, p, colour);  // the last ends at the bottom pole
    EXPECT_NEAR(p[2], -radius, radius * 1e-5f);
}

// The value the set pushed last on the submit stack gives a constant (the set stays readable until the
// frame ends, popped or not); null when nothing was pushed or the set does not name it.
inline const COORD4* LastPushedConstant(const char* name) {
    cSubmitRender& render = cSubmitRender::Instance();
    const cShaderConstantSetStack* stack = render.GetShaderConstantSetStack();
    cShaderConstantNameRegistry* registry = render.GetShaderConstantNameRegistry();
    if (stack == nullptr || registry == nullptr || stack->GetNodeCount() == 0) return nullptr;
    const cShaderConstantSet* set = stack->GetManager().GetSet(stack->GetNode(stack->GetNodeCount() - 1)->mHandle);
    const int32_t index = registry->FindConstantIndex(HashTextCrc(name));
    for (uint16_t i = 0; set != nullptr && index != -1 && i < set->mCount; ++i)
        if (set->mPairs[i].mConstant == index) return set->mPairs[i].mData;
    return nullptr;
}

}  // namespace rendertesting
