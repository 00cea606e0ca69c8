#pragma once
// For tests of the drawing widgets: the render object on the null device with the sample shaders, a
// frame's pass selected so that draws are recorded, and a pack of small textures loaded by name.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "library/frontendlib/common/femanager.h"
#include "library/frontendlib/common/fepackmanager.h"
#include "library/frontendlib/common/fescreen.h"
#include "library/frontendlib/common/fewidget.h"
#include "library/renderlib/common/dynamicrenderer.h"
#include "library/renderlib/common/renderobject.h"
#include "library/renderlib/testing/rendertesting.h"
#include "library/systemlib/common/memory.h"
#include "library/systemlib/testing/testsupport.h"
#include "tools/renderdata/renderdata.h"
#include "tools/shaderbuild/shaderarchive.h"
#include "tools/shaderbuild/shaderbuild.h"

class FEDrawTest : public ::testing::Test {
protected:
    static constexpr int32_t TARGET = 0;
    // The pack's textures: a 4x4 picture each.
    static constexpr const char* TEXTURES[] = {"blank", "pic",  "pic2", "icon0", "icon1",
                                               "icon2", "left", "mid",  "right"};

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(rendertesting::BeginFrameTest(mFolder, mHeap, &mSavedFolder));
        ASSERT_TRUE(shaderbuild::BuildShaders(GM_SAMPLE_SHADERS_DIR, &mBuild));
        ASSERT_TRUE(shaderbuild::WriteShaderArchives(".", mBuild.mArchives));
        ASSERT_TRUE(CreateRenderObject());
        mRender = cDrawRender::DrawInstance();
        mRender->SetShaderArchiveNames(shaderbuild::gShaderArchiveNames);
        ASSERT_TRUE(rendertesting::InitNullDisplay(*mRender, mDisplayWidth, mDisplayHeight));
        ASSERT_TRUE(mRender->InitViewportPools(64, cSubmitRender::MAX_DRAW_NODES, 16, 64));
        mRender->InitRenderTarget(TARGET, 1, "fe");
        mRender->SetViewportInfo(TARGET, 0, 4, "fe");
        mRender->SetRenderTargetInfo(TARGET, 0, -1);
        mRender->SetRenderTargetTexture(TARGET, -1);
        std::filesystem::create_directories("data/frontend");
        std::vector<renderdata::tNamedImage> images;
        for (const char* name : TEXTURES)
            images.push_back({std::string(name) + ".qzt",
                              renderdata::QztBytes(renderdata::MakeTexture(
                                  renderdata::QZT_A8R8G8B8, 4, 4, renderdata::SolidPixels(4, 4, 0xff808080u)))});
        ASSERT_TRUE(renderdata::WriteTextureSet("data/frontend/widgets.tex", images));
        mPacks = cFEPackManager::Create(0, {});
        ASSERT_NE(mPacks, nullptr);
        mPacks->LoadPack("widgets", cFEPackManager::LOAD_TEXTURES, 0, MEM_PERM, 0, false);
        if (mTextBuffers) {
            // Made by the start of the draw thread, which is then stopped: the frames stay on this thread.
            ASSERT_TRUE(mRender->Init());
            mRender->Shutdown();
        }
        mRender->BeginFrame(1.0f / 60.0f);
        ASSERT_TRUE(mRender->SetRenderPass(TARGET, 0, 0, 0, 0, 0, nullptr, nullptr));
    }
    void TearDown() override {
        mRender->EndFrame();
        cFEPackManager::DestroyGlobal();
        cFEManager::Destroy();
        DestroyRenderObject();
        cSubmitRender::Instance().Clear();
        rendertesting::EndFrameTest(mSavedFolder);
    }

    static cFEScreen* Load(const char* text) {
        cFEWidget* root = LoadLayoutText(text, static_cast<int32_t>(std::strlen(text)), "draw.txt", 0, MEM_TEMP);
        if (root == nullptr || root->GetType() != FE_TYPE_SCREEN) {
            delete root;
            return nullptr;
        }
        auto* screen = static_cast<cFEScreen*>(root);
        screen->Activate();
        return screen;
    }
    template <typename T>
    static T* Find(cFEWidget* root, const char* name) {
        return static_cast<T*>(root->FindChild(HashName(name)));
    }
    // The handle of a pack texture without keeping a reference.
    int32_t TextureOf(const char* name) {
        int32_t texture = mPacks->FindTexture(name);
        const int32_t handle = texture;
        if (texture != -1) cSubmitRender::Instance().ReleaseTexture(&texture, 0);
        return handle;
    }
    int32_t References(int32_t texture) const {
        const tTexture* record = cSubmitRender::Instance().GetTexture(texture);
        return record != nullptr ? record->GetRefCount() : 0;
    }
    // Renders the tree and counts the draws it recorded.
    int32_t RenderCount(cFEScreen* screen) {
        static const float WHITE[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        const int32_t before = mRender->GetDrawNodeCount();
        screen->Render(MATRIX44(), WHITE);
        return mRender->GetDrawNodeCount() - before;
    }
    cDynamicRenderer& Renderer() { return *mRender->GetDynamicRenderer(); }

    // The null display's back buffer; a fixture may ask for another before its SetUp.
    int32_t mDisplayWidth = 64;
    int32_t mDisplayHeight = 36;
    // The frame's text buffers, for the texts' glyphs.
    bool mTextBuffers = false;
    testsupport::cTempFolder mFolder;
    testsupport::cTestHeap mHeap{16u << 20, "front-end draw heap"};
    std::filesystem::path mSavedFolder;
    shaderbuild::tShaderBuild mBuild;
    cDrawRender* mRender = nullptr;
    cFEPackManager* mPacks = nullptr;
};
