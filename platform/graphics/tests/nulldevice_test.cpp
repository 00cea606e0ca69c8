/*
 * Exercises the recording graphics device and the interface that creates it, checking both what
 * calls return and what they leave behind in the log. Each device test builds its own device, so
 * scripted outcomes, handles and logged calls do not carry over from one test to another. The
 * common path is to script an outcome or create an object, call the device as a renderer would,
 * then read the effect back through the call log, the stored bytes or the live object count. An
 * object handle of 0 means the creation was refused, so handles are checked against 0 before the
 * steps that depend on them. The last test covers the format and result-name helpers, which need
 * no device.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/graphics/graphics.h"

namespace {

using graphics::cNullDevice;
using graphics::eCall;

TEST(NullDevice, LogsCallsInOrderWithTheirArguments) {
    cNullDevice device;
    device.BeginScene();
    device.Clear(graphics::D3DCLEAR_TARGET | graphics::D3DCLEAR_ZBUFFER, 0xFF00FF00u, 1.0f, 0);
    device.EndScene();
    device.Present();
    // TakeCalls hands the log over and empties it, which is why the second TakeCalls at the end
    // finds nothing. GetCalls reads the same log and leaves it in place.
    const std::vector<graphics::tCall> calls = device.TakeCalls();
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0].mCall, eCall::BeginScene);
    EXPECT_EQ(calls[1].mCall, eCall::Clear);
    // The two clear flags are logged as one combined word, 1 | 2 = 3.
    EXPECT_EQ(calls[1].mArguments[0], 3u);
    EXPECT_EQ(calls[1].mArguments[1], 0xFF00FF00u);
    // A float argument is logged as its bit pattern, not converted to an integer: the depth 1.0f
    // becomes 0x3F800000, where a conversion would have given 1.
    EXPECT_EQ(calls[1].mArguments[2], 0x3F800000u);
    EXPECT_EQ(calls[3].mCall, eCall::Present);
    EXPECT_TRUE(device.TakeCalls().empty());
}

// A device that is never read (the headless game) or a huge draw keeps its log bounded.
TEST(NullDevice, TheLogKeepsItsFirstCallsAndCountsTheRest) {
    cNullDevice device;
    // Goes three calls past the limit, so the log stops at MAX_LOGGED_CALLS and the dropped count
    // reads 3.
    for (size_t i = 0; i < cNullDevice::MAX_LOGGED_CALLS + 3; ++i) device.BeginScene();
    EXPECT_EQ(device.GetCalls().size(), cNullDevice::MAX_LOGGED_CALLS);
    EXPECT_EQ(device.GetDroppedCallCount(), 3u);
    // Taking the log also resets the dropped count, so anyone who needs that count has to read it
    // before the take.
    EXPECT_EQ(device.TakeCalls().size(), cNullDevice::MAX_LOGGED_CALLS);
    EXPECT_EQ(device.GetDroppedCallCount(), 0u);
    device.Present();
    EXPECT_EQ(device.CountCalls(eCall::Present), 1);
}

TEST(NullDevice, BufferLocksKeepWrittenBytesAndRefuseRangesPastTheEnd) {
    cNullDevice device;
    const graphics::tObject buffer = device.CreateVertexBuffer(16, 0, 0, 0);
    ASSERT_NE(buffer, 0u);
    // The returned pointer is already moved by the lock's offset: bytes[0] of this lock at offset
    // 4 is byte 4 of the buffer, as the GetBytes check below shows.
    auto* bytes = static_cast<uint8_t*>(device.LockBuffer(buffer, 4, 4, graphics::D3DLOCK_DISCARD));
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(device.LockBuffer(buffer, 0, 0, 0), nullptr);  // already locked
    bytes[0] = 7;
    EXPECT_EQ(device.UnlockBuffer(buffer), graphics::D3D_OK);
    EXPECT_EQ(device.GetBytes(buffer)[4], 7);
    // 12 + 8 = 20 runs past the 16 bytes, so the lock is refused whole rather than shortened to
    // the 4 bytes that remain.
    EXPECT_EQ(device.LockBuffer(buffer, 12, 8, 0), nullptr);
    // A size of 0 means the rest of the buffer, and at offset 16 nothing is left to lock.
    EXPECT_EQ(device.LockBuffer(buffer, 16, 0, 0), nullptr);
    // The two refused locks left the buffer unlocked, so there is nothing for this call to unlock.
    EXPECT_EQ(device.UnlockBuffer(buffer), graphics::D3DERR_INVALIDCALL);
    device.Release(buffer);
    EXPECT_FALSE(device.IsLive(buffer));
    EXPECT_EQ(device.GetLiveObjectCount(), 0);
}

// The back buffer and the depth-stencil surface are the device's own: every frame asks for them
// again, and a device that made (and zero-filled) a desktop-sized surface each time would spend the
// headless frame on that. They are made once and live while a caller holds them.
TEST(NullDevice, KeepsItsBackBufferAndDepthSurfaceAcrossFrames) {
    cNullDevice device;
    // Both getters go through one table, so the two surfaces are held to the same lifetime rules.
    // The lambdas capture nothing, which lets them convert to the plain function pointer mGet.
    struct {
        const char* mWhat;
        graphics::tObject (*mGet)(cNullDevice&);
        int32_t mFormat;
    } surfaces[] = {
        {"back buffer", [](cNullDevice& d) { return d.GetRenderTarget(0); }, graphics::D3DFMT_X8R8G8B8},
        {"depth surface", [](cNullDevice& d) { return d.GetDepthStencilSurface(); }, graphics::D3DFMT_D24S8},
    };
    for (const auto& surface : surfaces) {
        SCOPED_TRACE(surface.mWhat);
        const graphics::tObject first = surface.mGet(device);
        ASSERT_NE(first, 0u);
        graphics::tSurfaceDesc desc;
        ASSERT_EQ(device.GetLevelDesc(first, 0, desc), graphics::D3D_OK);
        // 1280 by 960 is the size a device gets when it is made without a script.
        EXPECT_EQ(desc.mWidth, 1280u);
        EXPECT_EQ(desc.mHeight, 960u);
        EXPECT_EQ(desc.mFormat, surface.mFormat);
        device.Release(first);
        EXPECT_FALSE(device.IsLive(first)) << "released by its one holder";
        EXPECT_EQ(device.GetLiveObjectCount(), 0);
        // The surface had no holder left after the release above, yet each get returns the same
        // handle, live again. Ordinary resources differ: once released, their handles stay dead.
        for (int32_t frame = 0; frame < 3; ++frame) {
            const graphics::tObject again = surface.mGet(device);
            EXPECT_EQ(again, first) << "frame " << frame;
            device.Release(again);
        }
        // Two holders: it lives until both have released it.
        const graphics::tObject a = surface.mGet(device);
        const graphics::tObject b = surface.mGet(device);
        EXPECT_EQ(a, b);
        device.Release(a);
        EXPECT_TRUE(device.IsLive(b));
        // The count is of objects, not of holders: one surface held through a and b counts once.
        EXPECT_EQ(device.GetLiveObjectCount(), 1);
        device.Release(b);
        EXPECT_FALSE(device.IsLive(b));
    }
    EXPECT_EQ(device.GetLiveObjectCount(), 0);
    // Each surface is fetched once at first, three times in the frame loop and twice for the two
    // holders, which makes 6 gets. Each get is paired with one release, so the two surfaces
    // together make 12 releases.
    EXPECT_EQ(device.CountCalls(eCall::GetRenderTarget), 6);  // still recorded, every one
    EXPECT_EQ(device.CountCalls(eCall::Release), 12);
}

TEST(NullDevice, ScriptsFailuresPollsPitchAndLoss) {
    cNullDevice device;
    // The script is used up one creation at a time: the first CreateTexture returns 0 and the
    // identical second call succeeds.
    device.ScriptCreationFailures(1);
    EXPECT_EQ(device.CreateTexture(4, 4, 1, 0, 21, 0), 0u);
    const graphics::tObject texture = device.CreateTexture(4, 4, 1, 0, 21, 0);
    ASSERT_NE(texture, 0u);
    device.ScriptPitch(64);
    int32_t pitch = 0;
    EXPECT_NE(device.LockTexture(texture, 0, 0, &pitch), nullptr);
    EXPECT_EQ(pitch, 64);
    EXPECT_EQ(device.LockTexture(texture, 1, 0, &pitch), nullptr);  // one level only
    device.UnlockTexture(texture, 0);
    // Palette textures are never made, whichever way they are asked for.
    EXPECT_EQ(device.CreateTexture(4, 4, 1, 0, graphics::D3DFMT_P8, 1), 0u);
    EXPECT_EQ(device.CreateCubeTexture(4, 1, 0, graphics::D3DFMT_P8, 1), 0u);
    EXPECT_EQ(device.D3DXCreateTexture(4, 4, 1, 0, graphics::D3DFMT_P8, 1), 0u);

    // Two polls answer S_FALSE before the third reports the query as done, so code that waits on
    // an event query can be made to loop a known number of times.
    device.ScriptQueryPolls(2);
    const graphics::tObject query = device.CreateQuery(graphics::D3DQUERYTYPE_EVENT);
    device.IssueQuery(query, graphics::D3DISSUE_END);
    EXPECT_EQ(device.GetQueryData(query, graphics::D3DGETDATA_FLUSH), graphics::S_FALSE);
    EXPECT_EQ(device.GetQueryData(query, graphics::D3DGETDATA_FLUSH), graphics::S_FALSE);
    EXPECT_EQ(device.GetQueryData(query, graphics::D3DGETDATA_FLUSH), graphics::D3D_OK);

    device.ScriptLost(true);
    EXPECT_EQ(device.TestCooperativeLevel(), graphics::D3DERR_DEVICELOST);
    // Ending the loss does not make the device usable at once. It moves to the not-reset state,
    // and it takes a successful Reset to bring TestCooperativeLevel back to D3D_OK.
    device.ScriptLost(false);
    EXPECT_EQ(device.TestCooperativeLevel(), graphics::D3DERR_DEVICENOTRESET);
    graphics::tPresentParameters parameters;
    EXPECT_EQ(device.Reset(parameters), graphics::D3D_OK);
    EXPECT_EQ(device.TestCooperativeLevel(), graphics::D3D_OK);
}

// A wide scripted pitch: rows written at the locked pitch land tightly in the level, and each lock is
// logged with the pitch it gave.
TEST(NullDevice, AWidePitchLocksRowsThatFarApart) {
    cNullDevice device;
    const graphics::tObject texture = device.CreateTexture(2, 3, 1, 0, graphics::D3DFMT_A8R8G8B8, 1);
    const graphics::tObject cube = device.CreateCubeTexture(2, 1, 0, graphics::D3DFMT_L8, 1);
    ASSERT_NE(texture, 0u);
    ASSERT_NE(cube, 0u);
    device.ScriptPitch(32);
    // Pass 0 uses the texture and pass 1 uses face 5 of the cube, so both kinds of lock go through
    // the same steps.
    for (int pass = 0; pass < 2; ++pass) {
        int32_t pitch = 0;
        auto* rows = static_cast<uint8_t*>(pass == 0 ? device.LockTexture(texture, 0, 0, &pitch)
                                                     : device.LockCubeTexture(cube, 5, 0, 0, &pitch));
        ASSERT_NE(rows, nullptr);
        ASSERT_EQ(pitch, 32);
        // Two 4-byte texels make an 8-byte row, and the texture has 3 rows. Two 1-byte texels make
        // a 2-byte row, and the cube face has 2 rows. Both are far narrower than the pitch of 32.
        const uint32_t rowBytes = pass == 0 ? 8 : 2, height = pass == 0 ? 3 : 2;
        // Row n starts at n * 32 and is filled with n + 1. Only rowBytes of it are written, and
        // the padding up to the next row is left alone because it is not part of the level.
        for (uint32_t row = 0; row < height; ++row)
            std::memset(rows + row * pitch, static_cast<int>(row + 1), rowBytes);
        EXPECT_EQ(pass == 0 ? device.UnlockTexture(texture, 0) : device.UnlockCubeTexture(cube, 5, 0),
                  graphics::D3D_OK);
        // The stored level has no padding: the texture holds eight 1s, eight 2s and eight 3s, 24
        // bytes in all, and the cube face holds 1, 1, 2, 2. The comparison comes after the unlock,
        // once the rows have been packed.
        std::vector<uint8_t> expected;
        for (uint32_t row = 0; row < height; ++row)
            expected.insert(expected.end(), rowBytes, static_cast<uint8_t>(row + 1));
        EXPECT_EQ(device.GetLevelBytes(pass == 0 ? texture : cube, pass == 0 ? 0 : 5, 0), expected) << pass;
    }
    // Without a scripted pitch the lock is the level itself, its pitch the row.
    device.ScriptPitch(0);
    int32_t pitch = 0;
    ASSERT_NE(device.LockTexture(texture, 0, graphics::D3DLOCK_READONLY, &pitch), nullptr);
    EXPECT_EQ(pitch, 8);
    device.UnlockTexture(texture, 0);
    // The logged pitch is argument 2 of a texture lock but argument 3 of a cube lock, whose face
    // takes one more place in front of it. In call order that gives 32 for the texture, 32 for the
    // cube and 8 for the last, unscripted lock.
    std::vector<uint32_t> pitches;
    for (const graphics::tCall& call : device.GetCalls()) {
        if (call.mCall == eCall::LockTexture) pitches.push_back(call.mArguments[2]);
        if (call.mCall == eCall::LockCubeTexture) pitches.push_back(call.mArguments[3]);
    }
    EXPECT_EQ(pitches, (std::vector<uint32_t>{32, 32, 8}));
}

TEST(NullDevice, KeepsTheBalanceOfNamedEvents) {
    cNullDevice device;
    device.BeginEvent("Frame");
    device.BeginEvent("Shadows");
    EXPECT_EQ(device.GetEventDepth(), 2);
    device.EndEvent();
    device.EndEvent();
    EXPECT_EQ(device.GetEventDepth(), 0);
    // Names are recorded as events begin and stay after they end, so an unbalanced pair shows in
    // the depth and not in this list.
    EXPECT_EQ(device.GetEventNames(), (std::vector<std::string>{"Frame", "Shadows"}));
}

TEST(NullInterface, ListsModesOfAFormatAndScriptsCapsChecksAndCreation) {
    graphics::tNullScript script;
    script.mModes = {{1024, 768, 60, graphics::D3DFMT_X8R8G8B8},
                     {1024, 768, 75, graphics::D3DFMT_R5G6B5},
                     {1280, 720, 60, graphics::D3DFMT_UNKNOWN}};
    // Only the pixel shader version is scripted. The vertex shader version keeps its default,
    // which is why its major number is still 3 further down.
    script.mCaps.mPixelShaderVersion = graphics::D3DPS_VERSION(2, 0);
    // One result is scripted, so it goes to the first CreateDevice. With the list used up, the
    // second creation succeeds.
    script.mCreateResults = {graphics::D3DERR_INVALIDCALL};
    graphics::cNullInterface direct3d(script);

    // A mode scripted with D3DFMT_UNKNOWN matches the format asked for, while the R5G6B5 mode is
    // left out: 1 exact match + 1 unknown = 2.
    EXPECT_EQ(direct3d.GetAdapterModeCount(0, graphics::D3DFMT_X8R8G8B8), 2u);
    EXPECT_EQ(direct3d.GetAdapterModeCount(1, graphics::D3DFMT_X8R8G8B8), 0u);  // one adapter
    graphics::tDisplayMode mode;
    // The index runs over the matching modes, not over the scripted list, so index 1 is the third
    // scripted entry. Its unknown format is reported as the format that was asked for, and index 2
    // is already past the end.
    ASSERT_EQ(direct3d.EnumAdapterModes(0, graphics::D3DFMT_X8R8G8B8, 1, mode), graphics::D3D_OK);
    EXPECT_EQ(mode.mWidth, 1280u);
    EXPECT_EQ(mode.mFormat, graphics::D3DFMT_X8R8G8B8);
    EXPECT_EQ(direct3d.EnumAdapterModes(0, graphics::D3DFMT_X8R8G8B8, 2, mode), graphics::D3DERR_INVALIDCALL);

    graphics::tCaps caps;
    // The device type in the caps is the one passed in, here the reference device, while the
    // shader versions come from the script.
    ASSERT_EQ(direct3d.GetDeviceCaps(0, graphics::D3DDEVTYPE_REF, caps), graphics::D3D_OK);
    EXPECT_EQ(caps.mDeviceType, graphics::D3DDEVTYPE_REF);
    EXPECT_EQ(graphics::D3DSHADER_VERSION_MAJOR(caps.mPixelShaderVersion), 2u);
    EXPECT_EQ(graphics::D3DSHADER_VERSION_MAJOR(caps.mVertexShaderVersion), 3u);

    EXPECT_EQ(direct3d.CheckDeviceFormat(0, graphics::D3DDEVTYPE_HAL, graphics::D3DFMT_X8R8G8B8,
                                         graphics::D3DUSAGE_RENDERTARGET, graphics::D3DRTYPE_TEXTURE,
                                         graphics::D3DFMT_A16B16G16R16F),
              graphics::D3D_OK);
    EXPECT_EQ(
        direct3d.CheckDeviceFormat(0, graphics::D3DDEVTYPE_HAL, graphics::D3DFMT_X8R8G8B8,
                                   graphics::D3DUSAGE_RENDERTARGET, graphics::D3DRTYPE_TEXTURE, graphics::D3DFMT_A8),
        graphics::D3DERR_NOTAVAILABLE);
    // Two samples are accepted and report one quality level, while eight are refused. The refused
    // call passes null for the quality, so a caller may leave that output out.
    uint32_t quality = 0;
    EXPECT_EQ(
        direct3d.CheckDeviceMultiSampleType(0, graphics::D3DDEVTYPE_HAL, graphics::D3DFMT_A8R8G8B8, true, 2, &quality),
        graphics::D3D_OK);
    EXPECT_EQ(quality, 1u);
    EXPECT_EQ(
        direct3d.CheckDeviceMultiSampleType(0, graphics::D3DDEVTYPE_HAL, graphics::D3DFMT_A8R8G8B8, true, 8, nullptr),
        graphics::D3DERR_NOTAVAILABLE);

    graphics::tPresentParameters parameters;
    parameters.mBackBufferWidth = 1024;
    parameters.mBackBufferHeight = 768;
    parameters.mPresentationInterval = graphics::D3DPRESENT_INTERVAL_IMMEDIATE;
    // Starts as a non-null pointer that must not be followed, so the null check after the failed
    // creation proves that CreateDevice cleared it and did not merely leave it alone.
    graphics::cDevice* device = reinterpret_cast<graphics::cDevice*>(1);
    const uint32_t hardware = graphics::D3DCREATE_MULTITHREADED | graphics::D3DCREATE_HARDWARE_VERTEXPROCESSING;
    EXPECT_EQ(direct3d.CreateDevice(0, graphics::D3DDEVTYPE_HAL, nullptr, hardware, parameters, &device),
              graphics::D3DERR_INVALIDCALL);
    EXPECT_EQ(device, nullptr);
    ASSERT_EQ(direct3d.CreateDevice(0, graphics::D3DDEVTYPE_HAL, nullptr, 0x24, parameters, &device), graphics::D3D_OK);
    ASSERT_NE(device, nullptr);
    // Failed attempts are recorded as well as successful ones, each with its own flags and result.
    // The first holds the two hardware flags combined, 0x44, and the second holds the 0x24 of the
    // retry.
    const std::vector<graphics::cNullInterface::tCreation> creations = direct3d.GetCreations();
    ASSERT_EQ(creations.size(), 2u);
    EXPECT_EQ(creations[0].mArguments.mBehaviorFlags, 0x44u);
    EXPECT_EQ(creations[0].mResult, graphics::D3DERR_INVALIDCALL);
    EXPECT_EQ(creations[1].mArguments.mBehaviorFlags, 0x24u);
    EXPECT_EQ(creations[1].mParameters.mPresentationInterval, graphics::D3DPRESENT_INTERVAL_IMMEDIATE);
    EXPECT_EQ(direct3d.GetLastDevice(), device);
    // The created device takes its caps from the interface's script, so it reports the same pixel
    // shader version as the interface did.
    device->GetDeviceCaps(caps);
    EXPECT_EQ(graphics::D3DSHADER_VERSION_MAJOR(caps.mPixelShaderVersion), 2u);
    // The caller owns the device that CreateDevice returned. GetLastDevice gave the same pointer,
    // so neither may be used after this.
    delete device;
}

TEST(NullDevice, ScriptsTheCooperativeLevelsAndResetResultsAndRecordsResetsAndPresents) {
    cNullDevice device;
    // Each TestCooperativeLevel takes the next scripted level and each Reset takes the next
    // scripted result. When a list runs out, the device answers from its own state.
    device.ScriptCooperativeLevels({graphics::D3DERR_DEVICELOST, graphics::D3DERR_DEVICENOTRESET});
    device.ScriptResetResults({graphics::D3DERR_OUTOFVIDEOMEMORY});
    EXPECT_EQ(device.TestCooperativeLevel(), graphics::D3DERR_DEVICELOST);
    EXPECT_EQ(device.TestCooperativeLevel(), graphics::D3DERR_DEVICENOTRESET);
    graphics::tPresentParameters parameters;
    parameters.mBackBufferWidth = 800;
    parameters.mBackBufferHeight = 600;
    EXPECT_EQ(device.Reset(parameters), graphics::D3DERR_OUTOFVIDEOMEMORY);
    EXPECT_EQ(device.TestCooperativeLevel(), graphics::D3DERR_DEVICENOTRESET);  // a failed reset is owed
    parameters.mWindowed = false;
    EXPECT_EQ(device.Reset(parameters), graphics::D3D_OK);
    EXPECT_EQ(device.TestCooperativeLevel(), graphics::D3D_OK);
    // A failed reset is recorded too, with the parameters as they stood at that call. Changing
    // mWindowed afterwards does not alter the first entry, which still shows the default of
    // windowed.
    const std::vector<graphics::tPresentParameters> resets = device.GetResets();
    ASSERT_EQ(resets.size(), 2u);
    EXPECT_TRUE(resets[0].mWindowed);
    EXPECT_FALSE(resets[1].mWindowed);
    EXPECT_EQ(resets[1].mBackBufferWidth, 800u);

    // The third number is the right edge, not the width: the rectangle runs from 320 to 2240 and
    // is 1920 wide.
    const graphics::tRect destination{320, 0, 2240, 1080};
    device.Present(nullptr, &destination);
    device.Present();
    // Each present notes which rectangles it was given, so a null source or destination can be
    // told apart from a rectangle of zeroes.
    const std::vector<cNullDevice::tPresentRects> presents = device.GetPresents();
    ASSERT_EQ(presents.size(), 2u);
    EXPECT_TRUE(presents[0].mHasDestination);
    EXPECT_FALSE(presents[0].mHasSource);
    EXPECT_EQ(presents[0].mDestination.mRight, 2240);
    EXPECT_FALSE(presents[1].mHasDestination);

    device.EvictManagedResources();
    EXPECT_EQ(device.GetEvictionCount(), 1);
}

TEST(NullDevice, TimestampQueriesAdvanceByTheScriptedStepAtTheScriptedFrequency) {
    graphics::tNullScript script;
    // At 25,000,000 ticks a second, the step of 500 ticks stands for 20 microseconds between one
    // timestamp and the next.
    script.mTimestampFrequency = 25000000;
    script.mTimestampStep = 500;
    cNullDevice device(script);
    const graphics::tObject frequency = device.CreateQuery(graphics::D3DQUERYTYPE_TIMESTAMPFREQ);
    device.IssueQuery(frequency, graphics::D3DISSUE_END);
    uint64_t value = 0;
    ASSERT_EQ(device.GetQueryData(frequency, &value, sizeof(value), graphics::D3DGETDATA_FLUSH), graphics::D3D_OK);
    EXPECT_EQ(value, 25000000u);

    const graphics::tObject start = device.CreateQuery(graphics::D3DQUERYTYPE_TIMESTAMP);
    const graphics::tObject end = device.CreateQuery(graphics::D3DQUERYTYPE_TIMESTAMP);
    device.IssueQuery(start, graphics::D3DISSUE_END);
    device.IssueQuery(end, graphics::D3DISSUE_END);
    uint64_t first = 0;
    uint64_t second = 0;
    uint32_t tooSmall = 0;
    // A timestamp is 8 bytes, so a 4-byte destination is refused. The refusal does not use up the
    // result: the same query is read properly on the next line.
    EXPECT_EQ(device.GetQueryData(start, &tooSmall, sizeof(tooSmall), 0), graphics::D3DERR_INVALIDCALL);
    device.GetQueryData(start, &first, sizeof(first), 0);
    device.GetQueryData(end, &second, sizeof(second), 0);
    // The difference is compared rather than either value, because the script fixes the step and
    // not where the clock starts.
    EXPECT_EQ(second - first, 500u);

    const graphics::tObject event = device.CreateQuery(graphics::D3DQUERYTYPE_EVENT);
    device.IssueQuery(event, graphics::D3DISSUE_END);
    // An event query writes a 4-byte flag instead of a timestamp. With no polls scripted, it is
    // done at the first read.
    int32_t done = 0;
    EXPECT_EQ(device.GetQueryData(event, &done, sizeof(done), graphics::D3DGETDATA_FLUSH), graphics::D3D_OK);
    EXPECT_EQ(done, 1);
}

TEST(NullDevice, DeclarationsReadBackWithTheirEndAndRefuseBadElements) {
    cNullDevice device;
    const graphics::tVertexElement elements[] = {
        {0, 0, graphics::D3DDECLTYPE_FLOAT3, 0, graphics::D3DDECLUSAGE_POSITION, 0},
        {0, 12, graphics::D3DDECLTYPE_D3DCOLOR, 0, graphics::D3DDECLUSAGE_COLOR, 4},
        graphics::D3DDECL_END,
    };
    const graphics::tObject declaration = device.CreateVertexDeclaration(elements);
    ASSERT_NE(declaration, 0u);
    uint32_t count = 0;
    // A null array asks for the count alone, which lets a caller size its array first. The end
    // marker is included: two elements + the end = 3.
    ASSERT_EQ(device.GetDeclaration(declaration, nullptr, &count), graphics::D3D_OK);
    EXPECT_EQ(count, 3u);
    graphics::tVertexElement readBack[3];
    // The count goes in as the room the caller has. Room for 2 is refused, not filled in part, and
    // it is set to 3 again before the retry.
    uint32_t room = 2;
    EXPECT_EQ(device.GetDeclaration(declaration, readBack, &room), graphics::D3DERR_INVALIDCALL);
    room = 3;
    ASSERT_EQ(device.GetDeclaration(declaration, readBack, &room), graphics::D3D_OK);
    EXPECT_EQ(readBack[1].mOffset, 12);
    EXPECT_EQ(readBack[1].mUsageIndex, 4);
    EXPECT_TRUE(graphics::IsDeclarationEnd(readBack[2]));

    // An unused type is valid in the end marker but not in an element before it. This declaration
    // and a null one both give handle 0.
    const graphics::tVertexElement bad[] = {{0, 0, graphics::D3DDECLTYPE_UNUSED, 0, 0, 0}, graphics::D3DDECL_END};
    EXPECT_EQ(device.CreateVertexDeclaration(bad), 0u);
    EXPECT_EQ(device.CreateVertexDeclaration(nullptr), 0u);
    device.SetVertexDeclaration(declaration);
    EXPECT_EQ(device.GetCurrentDeclaration(), declaration);
    // Three floats of 4 bytes take 12, which is also why the colour element above starts at offset
    // 12.
    EXPECT_EQ(graphics::GetDeclarationTypeSize(graphics::D3DDECLTYPE_FLOAT3), 12u);
    EXPECT_EQ(graphics::GetDeclarationTypeSize(graphics::D3DDECLTYPE_UNUSED), 0u);

    const char code[] = "void main() {}";
    // sizeof counts the terminating zero, so 15 bytes are handed over for 14 characters, and the
    // device keeps all of them.
    const graphics::tObject shader = device.CreateVertexShader(code, sizeof(code));
    ASSERT_NE(shader, 0u);
    EXPECT_EQ(device.GetShaderCode(shader).size(), sizeof(code));
    EXPECT_EQ(device.CreatePixelShader(nullptr, 4), 0u);
}

TEST(NullDevice, CubeFacesKeepTheirOwnBytesAndSurfacesCopyThroughStretchRect) {
    cNullDevice device;
    const graphics::tObject cube =
        device.CreateCubeTexture(4, 1, graphics::D3DUSAGE_RENDERTARGET, graphics::D3DFMT_A8R8G8B8, 0);
    ASSERT_NE(cube, 0u);
    int32_t pitch = 0;
    auto* face =
        static_cast<uint8_t*>(device.LockCubeTexture(cube, graphics::D3DCUBEMAP_FACE_NEGATIVE_Z, 0, 0, &pitch));
    ASSERT_NE(face, nullptr);
    // Four texels of 4 bytes give a row of 16.
    EXPECT_EQ(pitch, 16);
    EXPECT_EQ(device.LockCubeTexture(cube, 0, 0, 0, &pitch), nullptr);  // one lock at a time
    face[0] = 9;
    // An unlock must name the face that was locked. This one fails and leaves the lock in place,
    // so the correct unlock on the next line still succeeds.
    EXPECT_EQ(device.UnlockCubeTexture(cube, 0, 0), graphics::D3DERR_INVALIDCALL);
    EXPECT_EQ(device.UnlockCubeTexture(cube, graphics::D3DCUBEMAP_FACE_NEGATIVE_Z, 0), graphics::D3D_OK);
    EXPECT_EQ(device.GetLevelBytes(cube, 5, 0)[0], 9);
    EXPECT_EQ(device.GetLevelBytes(cube, 0, 0)[0], 0);
    // Faces are numbered 0 to 5, so 6 is refused although nothing is locked any more.
    EXPECT_EQ(device.LockCubeTexture(cube, 6, 0, 0, &pitch), nullptr);

    const graphics::tObject texture =
        device.CreateTexture(4, 4, 1, graphics::D3DUSAGE_RENDERTARGET, graphics::D3DFMT_A8R8G8B8, 0);
    // These surfaces are views of a cube face and a texture level, not copies of them. The
    // StretchRect between them therefore shows in the texture's own bytes, where the 9 written to
    // the face turns up.
    const graphics::tObject from = device.GetCubeMapSurface(cube, graphics::D3DCUBEMAP_FACE_NEGATIVE_Z, 0);
    const graphics::tObject to = device.GetSurfaceLevel(texture, 0);
    ASSERT_NE(from, 0u);
    ASSERT_NE(to, 0u);
    EXPECT_EQ(device.GetSurfaceLevel(texture, 1), 0u);
    EXPECT_EQ(device.StretchRect(from, nullptr, to, nullptr, graphics::D3DTEXF_NONE), graphics::D3D_OK);
    EXPECT_EQ(device.GetBytes(texture)[0], 9);
    graphics::tSurfaceDesc desc;
    // A surface is described as a level 0 of its own, whichever level of the texture it stands
    // for.
    ASSERT_EQ(device.GetLevelDesc(to, 0, desc), graphics::D3D_OK);
    EXPECT_EQ(desc.mWidth, 4u);
    EXPECT_EQ(desc.mFormat, graphics::D3DFMT_A8R8G8B8);
    EXPECT_EQ(device.SetRenderTarget(0, to), graphics::D3D_OK);
    EXPECT_EQ(device.GetCurrentRenderTarget(0), to);
    EXPECT_EQ(device.SetRenderTarget(0, 0), graphics::D3DERR_INVALIDCALL);  // target 0 is never unbound
}

// A texture's levels take their storage when first touched: until then they read as zeroes of the
// level's size, and what a lock wrote is there for the next lock and for readers.
TEST(NullDevice, TextureLevelsReadAsZeroesUntilWrittenAndKeepWhatALockWrote) {
    cNullDevice device;
    // A level count of 0 asks for the whole chain. At 4 bytes a texel, 8x8, 4x4, 2x2 and 1x1 take
    // 256, 64, 16 and 4 bytes, the sizes listed below.
    const graphics::tObject texture = device.CreateTexture(8, 8, 0, 0, graphics::D3DFMT_A8R8G8B8, 0);
    const graphics::tObject compressed = device.CreateTexture(8, 8, 2, 0, graphics::D3DFMT_DXT1, 0);
    ASSERT_NE(texture, 0u);
    ASSERT_NE(compressed, 0u);
    const size_t sizes[] = {256, 64, 16, 4};
    for (uint32_t level = 0; level < 4; ++level)
        EXPECT_EQ(device.GetLevelBytes(texture, 0, level), std::vector<uint8_t>(sizes[level])) << level;
    EXPECT_EQ(device.GetLevelBytes(compressed, 0, 1), std::vector<uint8_t>(8));  // one 4x4 block
    // GetBytes of a texture gives its first level alone: 256 bytes, not the 340 of the whole
    // chain.
    EXPECT_EQ(device.GetBytes(texture).size(), 256u);

    int32_t pitch = 0;
    auto* texels = static_cast<uint8_t*>(device.LockTexture(texture, 2, 0, &pitch));
    ASSERT_NE(texels, nullptr);
    // Level 2 is 2x2, so a row is 8 bytes and the level is 16, the exact range read and written
    // through texels below.
    EXPECT_EQ(pitch, 8);
    EXPECT_EQ(std::vector<uint8_t>(texels, texels + 16), std::vector<uint8_t>(16));
    for (int i = 0; i < 16; ++i) texels[i] = static_cast<uint8_t>(i + 1);
    ASSERT_EQ(device.UnlockTexture(texture, 2), graphics::D3D_OK);
    texels = static_cast<uint8_t*>(device.LockTexture(texture, 2, 0, &pitch));
    ASSERT_NE(texels, nullptr);
    EXPECT_EQ(texels[0], 1);
    EXPECT_EQ(texels[15], 16);
    ASSERT_EQ(device.UnlockTexture(texture, 2), graphics::D3D_OK);
    EXPECT_EQ(device.GetLevelBytes(texture, 0, 2)[15], 16);
    // The neighbouring level still reads as zeroes, so writing level 2 did not spill into level 1.
    EXPECT_EQ(device.GetLevelBytes(texture, 0, 1), std::vector<uint8_t>(64));

    // A surface of a level never locked copies its zeroes over what another level held.
    const graphics::tObject other = device.CreateTexture(2, 2, 1, 0, graphics::D3DFMT_A8R8G8B8, 0);
    const graphics::tObject from = device.GetSurfaceLevel(other, 0);
    const graphics::tObject to = device.GetSurfaceLevel(texture, 2);
    ASSERT_EQ(device.StretchRect(from, nullptr, to, nullptr, graphics::D3DTEXF_NONE), graphics::D3D_OK);
    EXPECT_EQ(device.GetLevelBytes(texture, 0, 2), std::vector<uint8_t>(16));
}

// Resources are found by their handle among many, and a released one is gone for every call while the
// rest still answer.
TEST(NullDevice, FindsEveryLiveResourceAndForgetsReleasedOnes) {
    cNullDevice device;
    std::vector<graphics::tObject> objects;
    for (int i = 0; i < 64; ++i)
        objects.push_back(i % 2 ? device.CreateVertexBuffer(16, 0, 0, 0)
                                : device.CreateTexture(4, 4, 1, 0, graphics::D3DFMT_A8R8G8B8, 0));
    // Even places hold textures and odd places hold buffers, so a step of 4 releases only
    // textures: 16 of the 64 objects, leaving 48.
    for (size_t i = 0; i < objects.size(); i += 4) device.Release(objects[i]);
    EXPECT_EQ(device.GetLiveObjectCount(), 48);
    int32_t pitch = 0;
    for (size_t i = 0; i < objects.size(); ++i) {
        const bool live = i % 4 != 0;
        EXPECT_EQ(device.IsLive(objects[i]), live) << i;
        // Half of the textures are gone, and for those both the lock and the unlock must fail.
        // None of the buffers was released, so each still gives its 16 bytes.
        if (i % 2 == 0) {
            void* texels = device.LockTexture(objects[i], 0, 0, &pitch);
            EXPECT_EQ(texels != nullptr, live) << i;
            EXPECT_EQ(device.UnlockTexture(objects[i], 0), live ? graphics::D3D_OK : graphics::D3DERR_INVALIDCALL);
        } else {
            EXPECT_EQ(device.GetBytes(objects[i]).size(), 16u) << i;
        }
    }
    const graphics::tObject next = device.CreateVertexBuffer(8, 0, 0, 0);
    EXPECT_GT(next, objects.back());  // handles are never handed out twice
    EXPECT_FALSE(device.IsLive(objects[0]));
    EXPECT_EQ(device.GetLiveObjectCount(), 49);
}

// The device keeps the last object it looked up and the entries of released small buffers for the next
// ones: neither may bring back a released buffer or its bytes, and every call is still logged.
TEST(NullDevice, ABufferMadeAfterOneIsReleasedIsNewAndZeroedAndTheReleasedOneStaysGone) {
    cNullDevice device;
    const graphics::tObject first = device.CreateVertexBuffer(16, 0, 0, graphics::D3DPOOL_MANAGED);
    auto* bytes = static_cast<uint8_t*>(device.LockBuffer(first, 0, 0, 0));
    ASSERT_NE(bytes, nullptr);
    // A size of 0 locked the whole buffer, so all 16 bytes can be filled. The value is non-zero so
    // that any byte carried over into a later buffer fails the zero check below.
    std::memset(bytes, 0xAB, 16);
    ASSERT_EQ(device.UnlockBuffer(first), graphics::D3D_OK);
    device.Release(first);
    EXPECT_EQ(device.LockBuffer(first, 0, 0, 0), nullptr);  // the object just looked up, released
    EXPECT_EQ(device.UnlockBuffer(first), graphics::D3DERR_INVALIDCALL);
    EXPECT_FALSE(device.IsLive(first));

    // One size below, one equal to and one above the released buffer's 16 bytes, so an entry used
    // again with its old size or contents would show.
    for (const uint32_t size : {12u, 16u, 20u}) {
        SCOPED_TRACE(size);
        const graphics::tObject next = device.CreateIndexBuffer(size, 8, graphics::D3DFMT_INDEX16, 1);
        ASSERT_NE(next, 0u);
        EXPECT_NE(next, first);
        EXPECT_EQ(device.GetBytes(next), std::vector<uint8_t>(size));
        EXPECT_NE(device.LockBuffer(next, size - 4, 0, 0), nullptr);
        EXPECT_EQ(device.UnlockBuffer(next), graphics::D3D_OK);
        EXPECT_EQ(device.LockBuffer(next, size, 0, 0), nullptr);  // its own size, not the old entry's
        EXPECT_EQ(device.GetLiveObjectCount(), 1);
        device.Release(next);
    }
    EXPECT_FALSE(device.IsLive(first));
    EXPECT_EQ(device.GetLiveObjectCount(), 0);
    EXPECT_EQ(device.CountCalls(eCall::CreateVertexBuffer), 1);
    EXPECT_EQ(device.CountCalls(eCall::CreateIndexBuffer), 3);
    EXPECT_EQ(device.CountCalls(eCall::Release), 4);
    // Refused locks are logged as well: two on the first buffer, then a good one and a refused one
    // for each of the three sizes, 2 + 3 * 2 = 8.
    EXPECT_EQ(device.CountCalls(eCall::LockBuffer), 8);
}

TEST(NullDevice, HelperTexturesGetTheirChainFitToTheCapsAndFilterDown) {
    graphics::tNullScript script;
    script.mCaps.mMaxTextureWidth = 8;
    cNullDevice device(script);
    // The width of 16 is cut to the scripted limit of 8, the height of 0 becomes 1 and the level
    // count of 0 becomes a full chain.
    const graphics::tObject texture =
        device.D3DXCreateTexture(16, 0, 0, 0, graphics::D3DFMT_A8R8G8B8, graphics::D3DPOOL_MANAGED);
    ASSERT_NE(texture, 0u);
    graphics::tSurfaceDesc desc;
    ASSERT_EQ(device.GetLevelDesc(texture, 0, desc), graphics::D3D_OK);
    EXPECT_EQ(desc.mWidth, 8u);
    EXPECT_EQ(desc.mHeight, 1u);
    EXPECT_EQ(device.GetLevelDesc(texture, 3, desc), graphics::D3D_OK);  // 8, 4, 2, 1
    EXPECT_EQ(device.GetLevelDesc(texture, 4, desc), graphics::D3DERR_INVALIDCALL);
    EXPECT_EQ(device.GetLevelCount(texture), 4u);

    int32_t pitch = 0;
    auto* texels = static_cast<uint8_t*>(device.LockTexture(texture, 0, 0, &pitch));
    ASSERT_NE(texels, nullptr);
    // Writes one byte of each 4-byte texel, giving 0, 10, 20 and so on up to 70. The row is only
    // one texel high, so the filter counts it twice.
    for (int i = 0; i < 8; ++i) texels[i * 4] = static_cast<uint8_t>(i * 10);
    device.UnlockTexture(texture, 0);
    EXPECT_EQ(device.D3DXFilterTexture(texture, graphics::D3DX_DEFAULT, graphics::D3DX_DEFAULT), graphics::D3D_OK);
    EXPECT_EQ(device.GetLevelBytes(texture, 0, 1)[0], 5);   // (0 + 10 + 0 + 10) / 4 rounded
    // Each level is filtered from the one above it: 5, 25, 45, 65, then 15, 55, then 35.
    EXPECT_EQ(device.GetLevelBytes(texture, 0, 3)[0], 35);  // the mean of all eight
    // The chain has levels 0 to 3, so there is no level 4 to filter from.
    EXPECT_EQ(device.D3DXFilterTexture(texture, 4, 0), graphics::D3DERR_INVALIDCALL);
}

TEST(NullDevice, KeepsStatesConstantsAndClipPlanesAsTheyWereSet) {
    cNullDevice device;
    EXPECT_EQ(device.GetRenderState(graphics::D3DRS_COLORWRITEENABLE), 0xFu);  // the device default
    device.SetRenderState(graphics::D3DRS_BLENDFACTOR, 0x80FF00FFu);
    device.SetSamplerState(3, graphics::D3DSAMP_MINFILTER, graphics::D3DTEXF_ANISOTROPIC);
    device.SetSamplerState(graphics::D3DVERTEXTEXTURESAMPLER0 + 1, graphics::D3DSAMP_ADDRESSU, 3);
    device.SetTextureStageState(0, graphics::D3DTSS_COLOROP, graphics::D3DTOP_MODULATE);
    const float constants[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    device.SetVertexShaderConstantF(254, constants, 2);
    // The part that fits is still stored: register 255 changes from 5, 6, 7, 8 to 1, 2, 3, 4, and
    // the rest is dropped. That is why its last value reads 4 below and not 8.
    device.SetVertexShaderConstantF(255, constants, 2);  // the second register is past the end
    device.SetPixelShaderConstantF(0, constants, 1);
    const float plane[4] = {0, 1, 0, -2};
    device.SetClipPlane(5, plane);
    device.SetClipPlane(6, plane);  // ignored
    EXPECT_EQ(device.GetRenderState(graphics::D3DRS_BLENDFACTOR), 0x80FF00FFu);
    EXPECT_EQ(device.GetSamplerState(3, graphics::D3DSAMP_MINFILTER), graphics::D3DTEXF_ANISOTROPIC);
    EXPECT_EQ(device.GetSamplerState(graphics::D3DVERTEXTEXTURESAMPLER0 + 1, graphics::D3DSAMP_ADDRESSU), 3u);
    EXPECT_EQ(device.GetTextureStageState(0, graphics::D3DTSS_COLOROP), graphics::D3DTOP_MODULATE);
    float values[4];
    device.GetVertexShaderConstant(254, values);
    EXPECT_EQ(values[0], 1.0f);
    device.GetVertexShaderConstant(255, values);
    EXPECT_EQ(values[3], 4.0f);
    device.GetPixelShaderConstant(0, values);
    EXPECT_EQ(values[2], 3.0f);
    device.GetClipPlane(5, values);
    EXPECT_EQ(values[3], -2.0f);
    // Reading state back is not logged. The first entry is therefore SetRenderState, although a
    // GetRenderState came before it, and the reads above add nothing after the last SetClipPlane.
    // The ignored plane 6 is logged all the same.
    const std::vector<graphics::tCall> calls = device.GetCalls();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.front().mCall, eCall::SetRenderState);
    EXPECT_EQ(calls.front().mArguments[0], graphics::D3DRS_BLENDFACTOR);
    EXPECT_EQ(calls.back().mCall, eCall::SetClipPlane);
    EXPECT_EQ(calls.back().mObject, 6u);
}

TEST(GraphicsFormats, RowBytesAndResultNamesFollowTheDeviceTables) {
    struct tCase {
        int32_t mFormat;
        uint32_t mWidth;
        uint32_t mHeight;
        uint32_t mRowBytes;
        uint32_t mRows;
    };
    // Block formats count in 4x4 blocks, rounded up. A 5x5 DXT1 image is 2 blocks wide at 8 bytes
    // each, so 16 bytes a row and 2 stored rows; a 4x1 DXT5 image is a single 16-byte block. The
    // other formats are width times texel size: 5 * 4 = 20.
    const tCase cases[] = {
        {graphics::D3DFMT_A8R8G8B8, 5, 3, 20, 3},      {graphics::D3DFMT_R5G6B5, 5, 3, 10, 3},
        {graphics::D3DFMT_A16B16G16R16F, 2, 2, 16, 2}, {graphics::D3DFMT_DXT1, 5, 5, 16, 2},
        {graphics::D3DFMT_DXT5, 4, 1, 16, 1},          {graphics::D3DFMT_L8, 7, 1, 7, 1},
    };
    for (const tCase& c : cases) {
        EXPECT_EQ(graphics::GetRowBytes(c.mFormat, c.mWidth), c.mRowBytes) << c.mFormat;
        EXPECT_EQ(graphics::GetStoredRows(c.mFormat, c.mHeight), c.mRows) << c.mFormat;
    }
    EXPECT_STREQ(graphics::GetResultName(graphics::D3DERR_DEVICEREMOVED), "D3DERR_DEVICEREMOVED");
    // A code that is not in the table still gets a printable name, so callers can put the result
    // straight into a message.
    EXPECT_STREQ(graphics::GetResultName(12345), "UNKNOWN");
}

}  // namespace
