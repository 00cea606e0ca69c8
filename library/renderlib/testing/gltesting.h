// The start of a GL read-back test: the sample data and shaders written into the test's folder and a
// render object on the GL device (llvmpipe where Mesa picks) of the frame's size.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "library/renderlib/common/renderobject.h"
#include "platform/graphics/gldevice.h"
#include "platform/graphics/graphics.h"
#include "tools/renderdata/renderdata.h"
#include "tools/shaderbuild/shaderarchive.h"
#include "tools/shaderbuild/shaderbuild.h"

namespace rendertesting {

// The device, or null when no GL device could be made (the caller then fails under CI or skips); a
// sample that cannot be written or built is a test failure and also gives null. The built shaders come
// back in `build`.
inline graphics::cGlDevice* StartSampleGlRender(const char* shaders, int32_t width, int32_t height,
                                                shaderbuild::tShaderBuild* build) {
    setenv("GALLIUM_DRIVER", "llvmpipe", 0);
    graphics::SelectDevice(graphics::eDeviceChoice::Gl);
    if (!renderdata::WriteSampleData(".") || !shaderbuild::BuildShaders(shaders, build) ||
        !shaderbuild::WriteShaderArchives(".", build->mArchives) || !CreateRenderObject()) {
        ADD_FAILURE() << "the sample data or shaders could not be written, or no render object was made";
        return nullptr;
    }
    cDrawRender& render = *cDrawRender::DrawInstance();
    render.SetShaderArchiveNames(shaderbuild::gShaderArchiveNames);
    tDisplaySettings settings;
    settings.mWidth = width;
    settings.mHeight = height;
    render.SetDisplaySettings(settings);
    if (!render.InitDevice(width, height, 0, 0, 0)) return nullptr;
    auto* device = dynamic_cast<graphics::cGlDevice*>(render.GetDevice());
    if (device == nullptr) return nullptr;
    if (!render.InitViewportPools(64, cSubmitRender::MAX_DRAW_NODES, 16, 64)) {
        ADD_FAILURE() << "the viewport pools could not be made";
        return nullptr;
    }
    return device;
}

// An end-of-scene hook that keeps the GL device's back buffer of that size in `pixels` (left empty on
// another device).
template <std::vector<uint32_t>& pixels, int32_t width, int32_t height>
void ReadBackFrame() {
    auto* device = dynamic_cast<graphics::cGlDevice*>(cDrawRender::DrawInstance()->GetDevice());
    pixels.clear();
    if (device) device->ReadBackBuffer(0, 0, width, height, &pixels);
}

}  // namespace rendertesting
