// The front end's two lookups beside plain maps of the same keys, in the same run: a string id through
// seventeen loaded tables (the sample's table 0 and sixteen downloaded tables of one string) beside a
// std::unordered_map of the same ids, and a texture name across nine loaded packs' texture sets beside a
// std::unordered_map of the names. Targets: the tables within 1.5 times the map, the packs within twice.
// And the layouts: a 1,000-widget layout read, created and attached beside the definition loader reading
// the same text into plain nodes (within 1.5 times), and one frame's render of that tree with a tenth of
// it dirty beside a flat loop multiplying the same matrices (within twice); the reference does the same
// parse work (tokens, class lookups, keys and values handed to each node) and keeps nothing. The load is
// measured again once the render object exists, beside the shapes' quads made directly, so that the
// renderer's share of it shows. And 500 bitmaps drawn a frame beside 500 direct draws of the same quads
// (within 1.2 times). And 200 wrapped texts of 100 characters laid out beside measuring the same words
// with the renderer in a plain loop (within 1.5 times). And 500 running animations of four channels each
// updated a frame beside a plain loop interpolating the same channels between the same key frames (within
// 1.5 times). And tables: a generic table of 30 rows and 8 columns refreshed from its sources beside a
// plain loop formatting the same values into the same buffers (within 1.5 times), and 1,000 rows sorted
// by a column beside std::sort of the same values (within 1.5 times). And one in-game HUD frame (the
// overlay, the message, player status and inventory HUDs and the fade updated and drawn with a message
// showing, a drink running and three items carried) beside drawing the same quads and
// texts in a plain loop (within 1.5 times, and under 0.5 ms); the same frame with the overlays HUD (a
// prompt and the markers over 27 candidates), the aiming reticle and the radar's 104 blips read into their
// places, under the same targets. And the overlays HUD's marker pass over 300 candidates (in sets of 25,
// the most its three lists hold: squared distances and the nine nearest) beside std::partial_sort of the
// same distances (within 1.5 times); and the health plates placed over ten NPCs, five props and the partner
// beside a plain loop projecting, clamping and fading the same points with the same camera (within 1.5
// times). And the game-show event display's frame beside a plain loop formatting the same scores and
// clock (within twice). "--game_heap" runs them all on the game's own heap.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numeric>
#include <string>
#include <system_error>
#include <unordered_map>
#include <vector>

#include "bench/timesreporter.h"
#include "library/frontendlib/common/feeventmanager.h"
#include "library/frontendlib/common/fepackmanager.h"
#include "library/frontendlib/common/fescreen.h"
#include "library/frontendlib/common/fescreenmanagerbase.h"
#include "library/frontendlib/common/festringformat.h"
#include "library/frontendlib/common/festringtable.h"
#include "library/frontendlib/common/fewidget.h"
#include "library/frontendlib/common/widget/feanim.h"
#include "library/frontendlib/common/widget/febitmap.h"
#include "library/frontendlib/common/widget/fetable.h"
#include "library/frontendlib/common/widget/fetext.h"
#include "library/frontendlib/testing/ferecordingmanager.h"
#include "library/renderlib/common/dynamicrenderer.h"
#include "library/renderlib/common/renderobject.h"
#include "library/systemlib/common/asyncfilesystem.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/memory.h"
#include "library/systemlib/common/textnode.h"
#include "library/systemlib/common/thread.h"
#include "platform/graphics/graphics.h"
#include "platform/window/window.h"
#include "source/common/ai/missiontimerdisplay/missiontimerdisplay.h"
#include "source/common/fe/fescreen.h"
#include "source/common/fe/screen/custom/ig/feighudnpc.h"
#include "source/common/fe/screen/custom/ig/feighudinventory.h"
#include "source/common/fe/screen/custom/ig/feighudmessages.h"
#include "source/common/fe/screen/custom/ig/feighudoverlays.h"
#include "source/common/fe/screen/custom/ig/feighudplayer.h"
#include "source/common/fe/screen/custom/ig/feighudradar.h"
#include "source/common/fe/screen/custom/ig/feighudreticle.h"
#include "source/common/fe/screen/custom/ig/feigscreenfade.h"
#include "source/common/fe/screen/custom/ig/feigoverlay.h"
#include "tools/fedata/fedata.h"
#include "tools/renderdata/renderdata.h"
#include "tools/shaderbuild/shaderarchive.h"
#include "tools/shaderbuild/shaderbuild.h"

namespace {

// The sample table's size, and the texture names each pack holds.
constexpr int32_t SAMPLE_STRINGS = 60;
constexpr int32_t TEXTURES_PER_PACK = 24;
constexpr int32_t PACKS = cFEPackManager::NUM_PACK_SLOTS;

struct tStrings {
    cFEStringTable mSet{0};
    std::vector<int32_t> mIds;
    std::unordered_map<int32_t, const char*> mMap;
    std::vector<std::string> mTexts;

    tStrings() {
        auto install = [&](int32_t index, const fedata::tStrings& strings) {
            fedata::tBytes image;
            if (!fedata::MakeStringTable(strings, &image)) std::abort();
            uint8_t* block = static_cast<uint8_t*>(operator new[](image.size(), MAP_FE, 0, MEM_PERM, 16));
            std::memcpy(block, image.data(), image.size());
            if (!mSet.InstallImage(index, block, static_cast<uint32_t>(image.size()))) std::abort();
        };
        fedata::tStrings base;
        for (int32_t i = 0; i < SAMPLE_STRINGS; ++i) base.emplace_back(1000 + 37 * i, "text " + std::to_string(i));
        install(0, base);
        for (int32_t table = 1; table < cFEStringTable::NUM_TABLES; ++table)
            install(table, {{90000 + table, "downloaded " + std::to_string(table)}});
        for (const auto& entry : base) mIds.push_back(entry.first);
        for (int32_t table = 1; table < cFEStringTable::NUM_TABLES; ++table) mIds.push_back(90000 + table);
        mTexts.reserve(mIds.size());
        for (int32_t id : mIds) mTexts.emplace_back(cFEStringTable::GetString(id));
        for (size_t i = 0; i < mIds.size(); ++i) mMap.emplace(mIds[i], mTexts[i].c_str());
    }
};

tStrings& Strings() {
    static tStrings strings;
    return strings;
}

void BM_StringTableLookups(benchmark::State& state) {
    tStrings& strings = Strings();
    size_t next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(cFEStringTable::GetString(strings.mIds[next]));
        next = next + 1 == strings.mIds.size() ? 0 : next + 1;
    }
}

void BM_StringMapLookups(benchmark::State& state) {
    tStrings& strings = Strings();
    size_t next = 0;
    for (auto _ : state) {
        auto found = strings.mMap.find(strings.mIds[next]);
        benchmark::DoNotOptimize(found != strings.mMap.end() ? found->second : cFEStringTable::NO_TEXT);
        next = next + 1 == strings.mIds.size() ? 0 : next + 1;
    }
}

// The working folder the packs are written into, once made; removed when the run ends.
std::filesystem::path gWorkFolder;

struct tPacks {
    std::filesystem::path mFolder;
    cFEPackManager* mManager = nullptr;
    std::vector<std::string> mNames;
    std::unordered_map<std::string, int32_t> mMap;

    tPacks() {
        gFinal = 1;
        InitThreads();
        if (CreateAsyncFileSystem(288) == nullptr) std::abort();
        mFolder = std::filesystem::temp_directory_path() / ("gm_bench_frontend_" + std::to_string(getpid()));
        std::filesystem::create_directories(mFolder / "data/frontend");
        gWorkFolder = mFolder;
        std::filesystem::current_path(mFolder);
        // The render object on the null device with the sample shaders, so that widgets make their quads.
        shaderbuild::tShaderBuild build;
        if (!shaderbuild::BuildShaders(GM_SAMPLE_SHADERS_DIR, &build) ||
            !shaderbuild::WriteShaderArchives(".", build.mArchives))
            std::abort();
        window::SelectDriver(window::eDriver::Headless);
        cSubmitRender::Instance().Clear();
        if (!CreateRenderObject()) std::abort();
        cDrawRender& render = *cDrawRender::DrawInstance();
        render.SetShaderArchiveNames(shaderbuild::gShaderArchiveNames);
        render.SetInterface(new graphics::cNullInterface(graphics::tNullScript{}));
        tDisplaySettings settings;
        settings.mWidth = 320;
        settings.mHeight = 180;
        render.SetDisplaySettings(settings);
        if (!render.InitDevice(320, 180, 0, 0, 0) ||
            !render.InitViewportPools(16, cSubmitRender::MAX_DRAW_NODES, 4, 16))
            std::abort();
        render.InitRenderTarget(0, 1, "bench");
        render.SetViewportInfo(0, 0, 4, "bench");
        render.SetRenderTargetInfo(0, 0, -1);
        render.SetRenderTargetTexture(0, -1);
        const fedata::tBytes picture = renderdata::QztBytes(
            renderdata::MakeTexture(renderdata::QZT_A8R8G8B8, 4, 4, renderdata::SolidPixels(4, 4, 0xff808080u)));
        mManager = cFEPackManager::Create(0, {});
        for (int32_t pack = 0; pack < PACKS; ++pack) {
            std::vector<renderdata::tNamedImage> images;
            for (int32_t n = 0; n < TEXTURES_PER_PACK; ++n) {
                const std::string name = "pack" + std::to_string(pack) + "_picture" + std::to_string(n);
                images.push_back({name + ".qzt", picture});
                mNames.push_back(name);
            }
            const std::string packName = "pack" + std::to_string(pack);
            if (!renderdata::WriteTextureSet("data/frontend/" + packName + ".tex", images)) std::abort();
            mManager->LoadPack(packName.c_str(), cFEPackManager::LOAD_TEXTURES, 0, MEM_PERM, 0, false);
        }
        for (const std::string& name : mNames) {
            int32_t texture = mManager->FindTexture(name.c_str());
            if (texture == -1) std::abort();
            mMap.emplace(name, texture);
            mManager->ReleaseTexture(&texture, 0);
        }
    }
};

tPacks& Packs() {
    static tPacks packs;
    return packs;
}

void BM_PackTextureLookups(benchmark::State& state) {
    tPacks& packs = Packs();
    // Each hit carries a reference: the first million are kept to be given back, the rest stay (the
    // count has room for them).
    std::vector<int32_t> found;
    found.reserve(1 << 20);
    size_t next = 0;
    for (auto _ : state) {
        const int32_t texture = packs.mManager->FindTexture(packs.mNames[next].c_str());
        benchmark::DoNotOptimize(texture);
        if (found.size() < found.capacity()) found.push_back(texture);
        next = next + 1 == packs.mNames.size() ? 0 : next + 1;
    }
    // The references the lookups took go back (after the timed loop).
    for (int32_t texture : found) packs.mManager->ReleaseTexture(&texture, 0);
}

void BM_TextureNameMapLookups(benchmark::State& state) {
    tPacks& packs = Packs();
    size_t next = 0;
    for (auto _ : state) {
        auto found = packs.mMap.find(packs.mNames[next]);
        benchmark::DoNotOptimize(found != packs.mMap.end() ? found->second : -1);
        next = next + 1 == packs.mNames.size() ? 0 : next + 1;
    }
}

// A screen of 100 groups of ten widgets (the shapes, texts and buttons screens are made of).
const std::string& LayoutText() {
    static const std::string text = [] {
        std::string t = "cFEScreen Bench {\n";
        for (int32_t g = 0; g < 100; ++g) {
            t += "  cFEWidget Group" + std::to_string(g) + " { X = 0.01 Y = 0.01 W = 0.9 H = 0.9\n";
            for (int32_t w = 0; w < 9; ++w) {
                const char* type = w % 3 == 0 ? "cFEShape" : w % 3 == 1 ? "cFEText" : "cFEButton";
                t += std::string("    ") + type + " W" + std::to_string(g) + "_" + std::to_string(w) +
                     " { X = 0.1 Y = 0.05 W = 0.5 H = 0.1 R = 0.5 A = 0.9 }\n";
            }
            t += "  }\n";
        }
        return t + "}\n";
    }();
    return text;
}

// The definition loader's node: it keeps nothing, as a reader of plain nodes does.
class cPlainNode : public cTextNode {};
cTextNode* CreatePlainNode(void*, int32_t, int32_t, int32_t) { return new cPlainNode; }
const tTextNodeType PLAIN_TYPES[] = {
    {&CreatePlainNode, HashName("cFEScreen"), "cFEScreen"}, {&CreatePlainNode, HashName("cFEWidget"), "cFEWidget"},
    {&CreatePlainNode, HashName("cFEShape"), "cFEShape"},   {&CreatePlainNode, HashName("cFEText"), "cFEText"},
    {&CreatePlainNode, HashName("cFEButton"), "cFEButton"},
};

void BM_LayoutLoad(benchmark::State& state) {
    gFinal = 1;
    const std::string& text = LayoutText();
    for (auto _ : state) {
        cFEWidget* root = LoadLayoutText(text.c_str(), static_cast<int32_t>(text.size()), "bench.txt", 0, MEM_TEMP);
        if (root == nullptr) std::abort();
        static_cast<cFEScreen*>(root)->Activate();
        delete root;
    }
}

void BM_PlainNodeLoad(benchmark::State& state) {
    const std::string& text = LayoutText();
    for (auto _ : state) {
        cTextDefinitionLoader loader(5, PLAIN_TYPES);
        if (!loader.ParseText(text.c_str(), static_cast<int32_t>(text.size()), "bench.txt", 0, 0)) std::abort();
        benchmark::DoNotOptimize(loader.GetFirstNode());
    }
}

// The same load once the render object exists, as it always does in the game: each shape's attach then
// makes its quad in the dynamic renderer, and its destruction releases it. Run after the plain cases, which
// read the layout before any benchmark has made the render object.
void BM_LayoutLoadWithRenderer(benchmark::State& state) {
    Packs();
    BM_LayoutLoad(state);
}

// What the renderer takes of that: the layout's 300 shape quads made and released directly, at the
// sizes and draw order the shapes give them.
void BM_LayoutShapeQuads(benchmark::State& state) {
    Packs();
    constexpr int32_t SHAPES = 300;
    const float corners[4] = {0.0f, 0.0f, 0.5f * 0.9f * FE_SCREEN_ASPECT, 0.1f * 0.9f};
    const float uvs[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    std::vector<cFEQuad> quads(SHAPES);
    for (auto _ : state) {
        for (int32_t i = 0; i < SHAPES; ++i)
            quads[static_cast<size_t>(i)].Make(corners, uvs, cFEShape::MATERIAL, i, false);
        for (cFEQuad& quad : quads) quad.Release();
    }
}

struct tTree {
    cFEScreen* mScreen = nullptr;
    std::vector<cFEWidget*> mWidgets;
    tTree() {
        const std::string& text = LayoutText();
        mScreen = static_cast<cFEScreen*>(
            LoadLayoutText(text.c_str(), static_cast<int32_t>(text.size()), "bench.txt", 0, MEM_TEMP));
        if (mScreen == nullptr) std::abort();
        mScreen->Activate();
        Collect(mScreen);
    }
    void Collect(cFEWidget* widget) {
        mWidgets.push_back(widget);
        for (cFEWidget* child = widget->FirstWidgetChild(); child != nullptr; child = cFEWidget::NextWidget(child))
            Collect(child);
    }
};

tTree& Tree() {
    static tTree tree;
    return tree;
}

const float WHITE[4] = {1.0f, 1.0f, 1.0f, 1.0f};

void BM_LayoutRenderTenthDirty(benchmark::State& state) {
    tTree& tree = Tree();
    const MATRIX44 identity;
    const size_t count = tree.mWidgets.size();
    // The widgets are visited in a stride that shares no factor with their count, so that each is moved
    // once in ten frames. A stride dividing the count (7 of the 1,001) would visit a seventh of them
    // only, the screen among them, which moved the whole tree in seven frames of ten.
    size_t stride = 7;
    while (std::gcd(stride, count) != 1) ++stride;
    size_t next = 0;
    for (auto _ : state) {
        // A tenth of the widgets moved this frame.
        for (size_t i = 0; i < count / 10; ++i) {
            tree.mWidgets[next]->mFlags |= cFEWidget::TRANSFORM_DIRTY;
            next = (next + stride) % count;
        }
        tree.mScreen->Render(identity, WHITE);
    }
}

void BM_FlatMatrixLoop(benchmark::State& state) {
    tTree& tree = Tree();
    // The same multiplications in a flat loop: each widget's parent world times its local transform.
    std::vector<MATRIX44> locals;
    std::vector<int32_t> parents;
    for (cFEWidget* w : tree.mWidgets) {
        locals.push_back(w->ComputeLocalTransform());
        int32_t parent = -1;
        for (size_t i = 0; i < tree.mWidgets.size(); ++i)
            if (tree.mWidgets[i] == w->mParent) parent = static_cast<int32_t>(i);
        parents.push_back(parent);
    }
    std::vector<MATRIX44> worlds(locals.size());
    const MATRIX44 identity;
    for (auto _ : state) {
        for (size_t i = 0; i < locals.size(); ++i)
            MATRIX44::Multiply(parents[i] < 0 ? identity : worlds[static_cast<size_t>(parents[i])], locals[i],
                               worlds[i]);
        benchmark::DoNotOptimize(worlds.data());
    }
}

// 500 bitmaps of one texture in a screen, drawn a frame at a time, beside the same quads drawn directly.
constexpr int32_t BITMAPS = 500;

struct tBitmaps {
    cFEScreen* mScreen = nullptr;
    std::vector<cFEBitmap*> mBitmaps;
    tBitmaps() {
        Packs();
        std::string text = "cFEScreen Bitmaps {\n";
        for (int32_t i = 0; i < BITMAPS; ++i)
            text += "  cFEBitmap B" + std::to_string(i) + " { X = 0.001 W = 0.1 H = 0.1 File = \"pack0_picture" +
                    std::to_string(i % TEXTURES_PER_PACK) + "\" }\n";
        text += "}\n";
        mScreen = static_cast<cFEScreen*>(
            LoadLayoutText(text.c_str(), static_cast<int32_t>(text.size()), "bitmaps.txt", 0, MEM_TEMP));
        if (mScreen == nullptr) std::abort();
        mScreen->Activate();
        for (cFEWidget* child = mScreen->FirstWidgetChild(); child != nullptr; child = cFEWidget::NextWidget(child)) {
            auto* bitmap = static_cast<cFEBitmap*>(child);
            if (bitmap->GetQuad().GetInstance() == -1 || bitmap->GetTexture() == -1) std::abort();
            mBitmaps.push_back(bitmap);
        }
    }
};

tBitmaps& Bitmaps() {
    static tBitmaps bitmaps;
    return bitmaps;
}

// One frame's draws are recorded between these, outside the timing.
void NextFrame(benchmark::State& state) {
    state.PauseTiming();
    cDrawRender& render = *cDrawRender::DrawInstance();
    render.EndFrame();
    render.BeginFrame(1.0f / 60.0f);
    render.SetRenderPass(0, 0, 0, 0, 0, 0, nullptr, nullptr);
    state.ResumeTiming();
}

void BM_BitmapDraws(benchmark::State& state) {
    tBitmaps& bitmaps = Bitmaps();
    const MATRIX44 identity;
    cDrawRender::DrawInstance()->BeginFrame(1.0f / 60.0f);
    cDrawRender::DrawInstance()->SetRenderPass(0, 0, 0, 0, 0, 0, nullptr, nullptr);
    for (auto _ : state) {
        bitmaps.mScreen->Render(identity, WHITE);
        NextFrame(state);
    }
    cDrawRender::DrawInstance()->EndFrame();
}

void BM_DirectQuadDraws(benchmark::State& state) {
    tBitmaps& bitmaps = Bitmaps();
    cDynamicRenderer& renderer = *cSubmitRender::Instance().GetDynamicRenderer();
    std::vector<int32_t> quads;
    std::vector<int32_t> textures;
    std::vector<MATRIX44> worlds;
    for (cFEBitmap* bitmap : bitmaps.mBitmaps) {
        quads.push_back(bitmap->GetQuad().GetInstance());
        textures.push_back(bitmap->GetTexture());
        worlds.push_back(bitmap->mWorld);
    }
    const COORD4 white{1.0f, 1.0f, 1.0f, 1.0f};
    cDrawRender::DrawInstance()->BeginFrame(1.0f / 60.0f);
    cDrawRender::DrawInstance()->SetRenderPass(0, 0, 0, 0, 0, 0, nullptr, nullptr);
    for (auto _ : state) {
        for (size_t i = 0; i < quads.size(); ++i) renderer.DrawWithMatrix(quads[i], textures[i], 0, white, worlds[i]);
        NextFrame(state);
    }
    cDrawRender::DrawInstance()->EndFrame();
}

// 200 wrapped texts of 100 characters in words of two to nine letters, laid out again each round, beside
// the words of the same texts measured one after another.
constexpr int32_t TEXTS = 200;
constexpr int32_t TEXT_LENGTH = 100;

struct tTexts {
    cFEScreen* mScreen = nullptr;
    std::vector<cFEText*> mTexts;
    std::vector<std::string> mStrings;
    int32_t mFont = -1;
    tTexts() {
        tPacks& packs = Packs();
        // The sample face at the display's snapped height.
        const int32_t height = cFEPackManager::GetSnappedHeight(180);
        if (!renderdata::WriteFontFile("data/system/" + std::to_string(height) + "/arialblk18.qzf",
                                       renderdata::MakeSampleFaceFont(1, {})))
            std::abort();
        packs.mManager->ReloadFonts(0, false);
        mFont = packs.mManager->FindFont(HashName("arialblk18", 0));
        if (mFont == -1) std::abort();
        uint32_t seed = 12345;
        for (int32_t i = 0; i < TEXTS; ++i) {
            std::string text;
            while (static_cast<int32_t>(text.size()) < TEXT_LENGTH) {
                seed = seed * 1103515245u + 12345u;
                const int32_t letters = 2 + static_cast<int32_t>((seed >> 16) % 8);
                for (int32_t n = 0; n < letters; ++n) text += static_cast<char>('a' + (seed >> (n + 3)) % 26);
                text += ' ';
            }
            text.resize(TEXT_LENGTH);
            mStrings.push_back(text);
        }
        std::string layout = "cFEScreen Texts {\n";
        for (int32_t i = 0; i < TEXTS; ++i)
            layout +=
                "  cFEText T" + std::to_string(i) + " { W = 0.5 H = 0.5 Font = \"arialblk18\" Wrap = \"true\" }\n";
        layout += "}\n";
        mScreen = static_cast<cFEScreen*>(
            LoadLayoutText(layout.c_str(), static_cast<int32_t>(layout.size()), "texts.txt", 0, MEM_TEMP));
        if (mScreen == nullptr) std::abort();
        mScreen->Activate();
        int32_t n = 0;
        for (cFEWidget* child = mScreen->FirstWidgetChild(); child != nullptr; child = cFEWidget::NextWidget(child)) {
            auto* text = static_cast<cFEText*>(child);
            text->SetText(mStrings[static_cast<size_t>(n++)].c_str());
            if (text->GetLineCount() < 2) std::abort();
            mTexts.push_back(text);
        }
    }
};

tTexts& Texts() {
    static tTexts texts;
    return texts;
}

void BM_WrappedTextLayout(benchmark::State& state) {
    tTexts& texts = Texts();
    for (auto _ : state) {
        for (cFEText* text : texts.mTexts) text->RelayoutText();
        benchmark::DoNotOptimize(texts.mTexts.data());
    }
}

void BM_WordMeasures(benchmark::State& state) {
    tTexts& texts = Texts();
    cSubmitRender& render = cSubmitRender::Instance();
    float size[2];
    for (auto _ : state) {
        for (const std::string& text : texts.mStrings) {
            const char* p = text.c_str();
            while (*p != '\0') {
                const char* end = std::strchr(p, ' ');
                const int32_t length =
                    end != nullptr ? static_cast<int32_t>(end - p) : static_cast<int32_t>(std::strlen(p));
                if (length > 0) render.MeasureString(0, 0, texts.mFont, p, length, 1.0f, size);
                benchmark::DoNotOptimize(size);
                p += length;
                if (*p == ' ') ++p;
            }
        }
    }
}

// One front-end frame over the sample "PressStart" screen as the screen manager shows it (the event
// manager's scan of a connected pad, the manager's update, the render traversal), beside a plain loop
// submitting the same quads and texts straight to the dynamic renderer and the text drawer. And a
// "Normal" transition between two nodes of a flow (the sample press-start and title screens, there and
// back) beside loading, attaching and destroying the same two layouts directly.
std::string SampleLayout(const char* name) {
    std::ifstream file(std::string(GM_SAMPLE_LAYOUTS_DIR) + "/mainmenu/" + name, std::ios::binary);
    if (!file) std::abort();
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The manager over the sample layouts, held in memory: what the game's manager does around a frame and
// a transition without the game. Its screens keep the names their layouts give them.
class cBenchScreenManager : public cFERecordingScreenManager {
public:
    cBenchScreenManager() {
        mLayouts.emplace("pressstart.txt", SampleLayout("pressstart.txt"));
        mLayouts.emplace("titlescreen.txt", SampleLayout("titlescreen.txt"));
    }
    cFEScreen* CreateScreen(const char* layout) override { return LoadSample(layout); }
    cFEScreen* LoadSample(const char* layout) const {
        if (mLayouts.count(layout) == 0) std::abort();
        cFEScreen* screen = LoadScreen(layout);
        if (screen == nullptr) std::abort();
        return screen;
    }
};

// One pad connected on slot 0, pressing nothing: the scan visits each of its actions every frame.
int32_t BenchConnection(int32_t slot) { return slot == 0 ? 1 : 0; }
bool BenchDeviceActive(int32_t slot) { return slot == 0; }
bool BenchPressed(int32_t, int32_t) { return false; }

struct tFrontEnd {
    cBenchScreenManager* mManager = nullptr;
    // What the screen draws, for the plain loop.
    struct tQuad {
        int32_t mInstance;
        int32_t mTexture;
        COORD4 mColour;
        MATRIX44 mWorld;
    };
    struct tText {
        int32_t mFont;
        std::string mText;
    };
    std::vector<tQuad> mQuads;
    std::vector<tText> mTexts;
    int32_t mTextShader = -1;

    tFrontEnd() {
        tPacks& packs = Packs();
        gFinal = 1;
        // The sample's fonts at the display's snapped height, and its picture in a pack of its own.
        for (const char* font : {"arialblk18", "arialblk46"}) {
            const int32_t height = cFEPackManager::GetSnappedHeight(180);
            if (!renderdata::WriteFontFile("data/system/" + std::to_string(height) + "/" + font + ".qzf",
                                           renderdata::MakeSampleFaceFont(1, {})))
                std::abort();
        }
        packs.mManager->ReloadFonts(0, false);
        const fedata::tBytes picture = renderdata::QztBytes(
            renderdata::MakeTexture(renderdata::QZT_A8R8G8B8, 4, 4, renderdata::SolidPixels(4, 4, 0xff4080c0u)));
        if (!renderdata::WriteTextureSet("data/frontend/benchmenu.tex", {{"mainmenu.qzt", picture}})) std::abort();
        packs.mManager->LoadPack("benchmenu", cFEPackManager::LOAD_TEXTURES, 0, MEM_PERM, 0, false);
        tFEInputHooks input;
        input.mConnectionState = &BenchConnection;
        input.mIsDeviceActive = &BenchDeviceActive;
        input.mPressed = &BenchPressed;
        cFEEventManager::SetHooks(input);
        mManager = new cBenchScreenManager;
        if (!mManager->GetFlow(cFEScreenManagerBase::MAIN_FLOW)
                 .ParseFlow(FLOW, static_cast<int32_t>(std::strlen(FLOW)), 0, "bench_flow.txt"))
            std::abort();
        mManager->GetFlow(cFEScreenManagerBase::MAIN_FLOW).FindNode(0);
        if (!mManager->JumpToNode(HashName("PressStart"), nullptr)) std::abort();
        cFEScreen* screen = mManager->GetCurrentScreen();
        // The sample's strings are not installed here: the texts are given theirs.
        const char* const words[] = {"Press Start", "Start", "Quit"};
        int32_t next = 0;
        Collect(screen, words, &next);
        // A first frame places every widget: the plain loop takes the quads it drew.
        const MATRIX44 identity;
        cDrawRender::DrawInstance()->BeginFrame(1.0f / 60.0f);
        cDrawRender::DrawInstance()->SetRenderPass(0, 0, 0, 0, 0, 0, nullptr, nullptr);
        mManager->Update(1.0f / 60.0f, true);
        mManager->Render(identity);
        cDrawRender::DrawInstance()->EndFrame();
        CollectQuads(screen, WHITE);
        if (mQuads.size() != 4 || mTexts.size() != 3) std::abort();
        mTextShader = static_cast<int32_t>(cSubmitRender::Instance().FindShaderDefinition(cFEText::SHADER));
    }
    void Collect(cFEWidget* widget, const char* const* words, int32_t* next) {
        if (widget->GetType() == FE_TYPE_TEXT) {
            auto* text = static_cast<cFEText*>(widget);
            text->SetText(words[(*next)++]);
            if (text->GetFont() == -1) std::abort();
            mTexts.push_back({text->GetFont(), text->GetText()});
        }
        for (cFEWidget* child = widget->FirstWidgetChild(); child != nullptr; child = cFEWidget::NextWidget(child))
            Collect(child, words, next);
    }
    // The quads as the first frame drew them.
    void CollectQuads(cFEWidget* widget, const float parent[4]) {
        const float colour[4] = {widget->mColour[0] * parent[0], widget->mColour[1] * parent[1],
                                 widget->mColour[2] * parent[2], widget->mColour[3] * parent[3]};
        if (widget->GetType() == FE_TYPE_SHAPE) {
            auto* shape = static_cast<cFEShape*>(widget);
            mQuads.push_back({shape->GetQuad().GetInstance(), shape->GetTexture(),
                              COORD4(colour[0], colour[1], colour[2], colour[3]), widget->mWorld});
        } else if (widget->GetType() == FE_TYPE_BITMAP) {
            auto* bitmap = static_cast<cFEBitmap*>(widget);
            mQuads.push_back({bitmap->GetQuad().GetInstance(), bitmap->GetTexture(),
                              COORD4(colour[0], colour[1], colour[2], colour[3]), widget->mWorld});
        }
        for (cFEWidget* child = widget->FirstWidgetChild(); child != nullptr; child = cFEWidget::NextWidget(child))
            CollectQuads(child, colour);
    }
    static constexpr const char* FLOW =
        "PressStart { File = \"pressstart.txt\" TitleScreen = \">TitleScreen\" }\n"
        "TitleScreen { File = \"titlescreen.txt\" Back = \"<PressStart\" }\n";
};

tFrontEnd& FrontEnd() {
    static tFrontEnd frontEnd;
    return frontEnd;
}

// Frames recorded between two frame ends: the pause around a frame end would otherwise weigh as much as
// the few draws of the screen.
constexpr int32_t FRAMES_PER_ROUND = 16;

void BM_FrontEndFrame(benchmark::State& state) {
    tFrontEnd& frontEnd = FrontEnd();
    const MATRIX44 identity;
    cDrawRender::DrawInstance()->BeginFrame(1.0f / 60.0f);
    cDrawRender::DrawInstance()->SetRenderPass(0, 0, 0, 0, 0, 0, nullptr, nullptr);
    for (auto _ : state) {
        for (int32_t frame = 0; frame < FRAMES_PER_ROUND; ++frame) {
            frontEnd.mManager->Update(1.0f / 60.0f, true);
            frontEnd.mManager->Render(identity);
        }
        NextFrame(state);
    }
    cDrawRender::DrawInstance()->EndFrame();
}

// The reference of a screen frame: the same quads and texts drawn straight through the renderer.
void DrawDirectly(benchmark::State& state, const std::vector<tFrontEnd::tQuad>& quads,
                  const std::vector<tFrontEnd::tText>& texts) {
    cDynamicRenderer& renderer = *cSubmitRender::Instance().GetDynamicRenderer();
    cSubmitRender& render = cSubmitRender::Instance();
    cSubmitRender::tTextDrawArguments arguments;
    arguments.mShader = FrontEnd().mTextShader;
    const float colour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    const MATRIX44 identity;
    cDrawRender::DrawInstance()->BeginFrame(1.0f / 60.0f);
    cDrawRender::DrawInstance()->SetRenderPass(0, 0, 0, 0, 0, 0, nullptr, nullptr);
    for (auto _ : state) {
        for (int32_t frame = 0; frame < FRAMES_PER_ROUND; ++frame) {
            for (const tFrontEnd::tQuad& quad : quads)
                renderer.DrawWithMatrix(quad.mInstance, quad.mTexture, 0, quad.mColour, quad.mWorld);
            for (const tFrontEnd::tText& text : texts) {
                COORD3 pen(0.1f, 0.1f, 0.0f);
                render.DrawText(text.mFont, pen, colour, text.mText.c_str(), static_cast<int32_t>(text.mText.size()),
                                arguments, 1.0f, identity, FE_SCREEN_ASPECT);
            }
        }
        NextFrame(state);
    }
    cDrawRender::DrawInstance()->EndFrame();
}

void BM_DirectFrontEndDraws(benchmark::State& state) {
    tFrontEnd& frontEnd = FrontEnd();
    DrawDirectly(state, frontEnd.mQuads, frontEnd.mTexts);
}

// There and back: two transitions an iteration.
void BM_NormalTransition(benchmark::State& state) {
    tFrontEnd& frontEnd = FrontEnd();
    cBenchScreenManager& manager = *frontEnd.mManager;
    for (auto _ : state) {
        manager.GoTo(HashName("TitleScreen"), nullptr);
        manager.GoBack(nullptr);
    }
    if (std::strcmp(manager.GetCurrentScreen()->GetName(), "PressStart") != 0) std::abort();
}

// The same two layouts loaded, attached and destroyed; with waitForDraws the draw thread is waited for
// before each goes, as every screen of the front end is (what the transition's clearing does).
void DirectLayoutLoads(benchmark::State& state, bool waitForDraws) {
    tFrontEnd& frontEnd = FrontEnd();
    cBenchScreenManager& manager = *frontEnd.mManager;
    for (auto _ : state) {
        for (const char* layout : {"titlescreen.txt", "pressstart.txt"}) {
            cFEScreen* screen = manager.LoadSample(layout);
            int32_t counter = 1;
            screen->Activate(nullptr, &counter, nullptr);
            if (waitForDraws) cDrawRender::WaitForAllDrawsFinished();
            screen->Exit();
            delete screen;
        }
    }
}

void BM_DirectLayoutLoads(benchmark::State& state) { DirectLayoutLoads(state, false); }
void BM_DirectLayoutLoadsAfterDraws(benchmark::State& state) { DirectLayoutLoads(state, true); }

// One in-game HUD frame: the sample "IGOverlay" layout with the message HUD read into its place, both
// custom screens running over worlds that answer as a quiet game does, a message showing (one is queued
// again whenever the queue runs dry), updated and drawn as the front end does a frame; beside a plain
// loop drawing the same quads and texts straight to the dynamic renderer and the text drawer.
std::string InGameLayout(const char* name) {
    std::ifstream file(std::string(GM_SAMPLE_LAYOUTS_DIR) + "/ingame/" + name, std::ios::binary);
    if (!file) std::abort();
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

class cBenchOverlayWorld : public cFEIGOverlayWorld {
public:
    void AddAVListener(cAVListener*) override {}
    void RemoveAVListener(cAVListener*) override {}
    void DispatchAVEvent(int32_t, int32_t) override {}
    void PostAVEvent(int32_t) override {}
    void PostAudioEvent(const char*) override {}
    float GetSceneTime() override { return mNow; }
    bool IsHudShown() override { return true; }
    void SetHudShown(bool) override {}
    bool IsExclusiveCinematicPlaying() override { return false; }
    bool IsLoadingActive() override { return false; }
    bool IsBlackUnderlayVisible() override { return false; }
    bool IsSettingOn(eSetting) override { return false; }
    bool HasMarker(eMarker) override { return false; }
    bool IsNetworkGame() override { return false; }
    bool IsHostOrOffline() override { return true; }
    bool IsActiveUserSignedIn() override { return true; }
    int32_t GetPlayerArea() override { return 0; }
    int32_t GetCurrentAreaId() override { return 0; }
    int32_t GetAreaBannerString(int32_t) override { return 0; }
    const char* GetString(int32_t) override { return ""; }
    int32_t GetCalendarDay() override { return 1; }
    bool IsAM() override { return true; }
    void ResetTutorialDisplay() override {}
    int32_t GetCurrentTutorial() override { return 0; }
    bool RequestTutorial(int32_t) override { return false; }
    void OnNewCaseFile() override {}
    void ClearHudQueuePause() override {}
    bool IsHudHiddenByQueue() override { return false; }
    bool AreAreaBannersOff() override { return false; }
    bool HasUnshownHudMessage() override { return false; }
    void QueueHudMessage(int32_t, int32_t, const char*, const char*, int32_t) override {}
    void BroadcastPause(bool) override {}
    bool IsGameStateBusy() override { return false; }
    void SetControllerState(int32_t) override {}
    void SuspendViewports(const char*) override {}
    bool IsBattleActive() override { return false; }
    bool IsPrologueGame() override { return false; }
    bool IsMissionSpecialState() override { return false; }
    void NotifyHudGone() override {}
    bool HasSpecialSkill() override { return false; }
    int32_t CountOwnedComboCards() override { return 0; }
    bool CheckStoryEnd() override { return false; }
    void SetPokerPause() override {}
    void SetHudScreenActive(bool) override {}
    float mNow = 100.0f;
};

class cBenchMessagesWorld : public cHudMessagesWorld {
public:
    cMissionTimerDisplay* GetQueue() override { return mQueue; }
    void Listen(cAVListener*, bool) override {}
    bool IsLoadingActive() override { return false; }
    bool IsExclusiveCinematicPlaying() override { return false; }
    float GetNow() override { return mNow; }
    int32_t GetCountdownSeconds(int32_t) override { return 0; }
    bool IsNetworkGameConnected() override { return false; }
    bool GetNetPlayerName(int32_t, char*, size_t) override { return false; }
    bool IsSurvivorConversation() override { return false; }
    bool GetSurvivorCard(const void*, char*, size_t, int32_t*) override { return false; }
    void PlayActorCue(const void*, const char*) override {}
    void DispatchAVEvent(int32_t, int32_t) override {}
    cMissionTimerDisplay* mQueue = nullptr;
    float mNow = 100.0f;
};

class cBenchQueueWorld : public cHudMessageWorld {
public:
    int32_t GetSecondsUntilStoryEnd() override { return 3600; }
    int32_t GetMinutesOfRemainingHour() override { return 0; }
    int32_t GetWholeSeconds() override { return 0; }
    int32_t GetCurrentLevel() override { return 0; }
    int32_t GetModule() override { return 0; }
    eMissionState GetMissionState(uint32_t) override { return MISSION_NONE; }
    bool GetSpecialMission(int32_t*, int32_t*) override { return false; }
    void PostCue(const char*) override {}
    void RaiseReaction(int32_t, int32_t) override {}
    bool RequestTutorial(int32_t) override { return false; }
    bool IsNetworkGameConnected() override { return false; }
    bool GetPartnerName(char*, size_t) override { return false; }
    bool IsRemotePlayer(const void*) override { return false; }
    bool IsDialoguePending() override { return false; }
    bool GetSurvivorName(const void*, char*, size_t) override { return false; }
};

// A full player with a drink running and a plank in the hand among three items.
class cBenchPlayerWorld : public cHudPlayerWorld, public cIGFadeWorld {
public:
    cBenchPlayerWorld() {
        mState.mHealth = 400.0f;
        mState.mHealthBlocks = 4;
        mState.mMoney = 12345;
        mState.mEffectIds[0] = 1;
        mState.mEffectSeconds[0] = 60.0f;
    }
    void Listen(cAVListener*, bool) override {}
    float GetNow() override { return mNow; }
    bool GetPlayerState(tPlayerState* out) override {
        *out = mState;
        return true;
    }
    int32_t GetLevelPoints(int32_t level) override { return level <= 1 ? 0 : (level - 1) * 1000; }
    const char* GetEffectName(int32_t) override { return "Quick feet"; }
    bool IsNetworkGameConnected() override { return false; }
    void SetControllerState(int32_t) override {}
    tPlayerState mState;
    float mNow = 100.0f;
};

class cBenchInventoryWorld : public cHudInventoryWorld {
public:
    cBenchInventoryWorld() {
        mInventory.mCount = 3;
        for (int32_t i = 0; i < 3; ++i) {
            tItem& item = mInventory.mSlots[i];
            item.mPresent = true;
            item.mIcon = "HUD_icon_plank";
            item.mAmount = AMOUNT_DURABILITY;
            item.mDurability = 80.0f;
            item.mHasWeaponRecord = true;
            item.mGlow = GLOW_WEAPON;
        }
    }
    void Listen(cAVListener*, bool) override {}
    float GetNow() override { return mNow; }
    bool GetInventory(tInventory* out) override {
        *out = mInventory;
        return true;
    }
    int32_t GetOwnedSlots() override { return 8; }
    int32_t GetMedicineCount() override { return 2; }
    bool HidesMedicineContainer() override { return false; }
    bool InMinigame(bool*) override { return false; }
    // The column stays out, so that every frame draws it.
    bool HoldsColumn() override { return true; }
    int32_t GetAttributeLevel(int32_t) override { return 1; }
    tInventory mInventory;
    float mNow = 100.0f;
};

// The overlays HUD's candidates: 25 a set (9 items, 8 locations, 8 props) at spread places about the player.
cHudOverlaysWorld::tMarkers MarkerSet(uint32_t* seed) {
    auto next = [seed]() {
        *seed = *seed * 1664525u + 1013904223u;
        return static_cast<float>(*seed >> 8) / static_cast<float>(1u << 24) * 40.0f - 20.0f;
    };
    static int gThings[27];
    cHudOverlaysWorld::tMarkers markers;
    markers.mPlayerPosition = {1.0f, 0.0f, -2.0f};
    cHudOverlaysWorld::tMarkerEntry* lists[3] = {markers.mItems, markers.mLocations, markers.mProps};
    int32_t* counts[3] = {&markers.mItemCount, &markers.mLocationCount, &markers.mPropCount};
    const int32_t sizes[3] = {9, 8, 8};
    for (int32_t kind = 0; kind < 3; ++kind) {
        for (int32_t i = 0; i < sizes[kind]; ++i) {
            cHudOverlaysWorld::tMarkerEntry& entry = lists[kind][i];
            entry.mObject = &gThings[kind * 9 + i];
            entry.mName = "thing";
            entry.mPosition = {next(), next() * 0.1f, next()};
            entry.mPoint = entry.mPosition;
            entry.mMarkable = true;
        }
        *counts[kind] = sizes[kind];
    }
    return markers;
}

class cBenchOverlaysWorld : public cHudOverlaysWorld {
public:
    cBenchOverlaysWorld() {
        uint32_t seed = 7u;
        mMarkers = MarkerSet(&seed);
        // The prompt at the nearest-listed item with a price, which then takes no marker.
        std::snprintf(mPrompt.mText, TEXT_LENGTH, "%s", "Use");
        mPrompt.mTarget = mMarkers.mItems[0].mObject;
        mPrompt.mTargetUsable = true;
        mPrompt.mTargetMarker = mMarkers.mItems[0];
        mPrompt.mTargetMarker.mName = "Vending machine";
        mPrompt.mTargetPoint = mMarkers.mItems[0].mPoint;
        mPrompt.mMoney = 500;
        mPrompt.mPrice = 50;
    }
    void Listen(cAVListener*, bool) override {}
    bool GetPrompt(tPrompt* out) override {
        *out = mPrompt;
        return true;
    }
    bool GetMarkers(tMarkers* out) override {
        *out = mMarkers;
        return true;
    }
    void NotifyPromptState(int32_t) override {}
    bool ShowsStrugglePrompt() override { return false; }
    bool SafeHouseBusy() override { return false; }
    void ClearQueueWaiting() override {}
    tPrompt mPrompt;
    tMarkers mMarkers;
};

class cBenchReticleWorld : public cHudReticleWorld {
public:
    bool GetAim(tAim* out) override {
        out->mAiming = true;
        out->mMode = 0;
        out->mX = 0.52f;
        out->mY = 0.47f;
        out->mAccuracy = mAccuracy;
        out->mMaxSpread = 8;
        mAccuracy = mAccuracy < 0.3f ? 1.0f : mAccuracy - 0.05f;
        return true;
    }
    bool PushEffectParams(float) override { return false; }
    void PopEffectParams() override {}
    float mAccuracy = 1.0f;
};

// Every object blip and one player shown, spread over the radar's area.
class cBenchRadarWorld : public cHudRadarWorld {
public:
    bool GetBlip(eList list, int32_t index, COORD3* position, int32_t* kind) override {
        if (list == eList::PLAYERS && index > 0) return false;
        const float spread = static_cast<float>(index % 10);
        *position = {spread * 9.0f - 45.0f, 0.0f, static_cast<float>(index / 10) * 13.0f - 65.0f};
        *kind = index % 3 == 0 ? 1 : 0;
        return true;
    }
};

struct tInGameHud {
    cBenchOverlayWorld mOverlayWorld;
    cBenchPlayerWorld mPlayerWorld;
    cBenchInventoryWorld mInventoryWorld;
    cBenchMessagesWorld mMessagesWorld;
    cBenchQueueWorld mQueueWorld;
    cBenchOverlaysWorld mOverlaysWorld;
    cBenchReticleWorld mReticleWorld;
    cBenchRadarWorld mRadarWorld;
    cMissionTimerDisplay mQueue{nullptr};
    cFEScreen* mScreen = nullptr;
    std::vector<tFrontEnd::tQuad> mQuads;
    std::vector<tFrontEnd::tText> mTexts;
    // The overlays HUD, the reticle and the radar are read into their places only in this HUD's frame.
    static inline bool sWithOverlays = false;

    explicit tInGameHud(bool overlays) {
        FrontEnd();  // the renderer, the fonts and the packs
        sWithOverlays = overlays;
        static std::string overlaysLayout = InGameLayout("hud_overlays.txt");
        static std::string reticle = InGameLayout("hud_reticle.txt");
        static std::string radar = InGameLayout("hud_radar.txt");
        static std::string overlay = InGameLayout("igoverlay.txt");
        static std::string messages = InGameLayout("hud_messages.txt");
        static std::string player = InGameLayout("hud_player.txt");
        static std::string inventory = InGameLayout("hud_inventory.txt");
        static std::string fade = InGameLayout("screenfade.txt");
        static std::string cinematic = InGameLayout("hud_cinematic.txt");
        static std::string plates = InGameLayout("hud_npc.txt");
        cFEScreenFactory::tTestHooks hooks;
        hooks.mLayoutText = [](const char* layout) -> const char* {
            if (std::strcmp(layout, "igoverlay.txt") == 0) return overlay.c_str();
            if (std::strcmp(layout, "hud_messages.txt") == 0) return messages.c_str();
            if (std::strcmp(layout, "hud_player.txt") == 0) return player.c_str();
            if (std::strcmp(layout, "hud_inventory.txt") == 0) return inventory.c_str();
            if (std::strcmp(layout, "screenfade.txt") == 0) return fade.c_str();
            if (std::strcmp(layout, "hud_cinematic.txt") == 0) return cinematic.c_str();
            if (std::strcmp(layout, "hud_npc.txt") == 0) return plates.c_str();
            if (!sWithOverlays) return nullptr;
            if (std::strcmp(layout, "hud_overlays.txt") == 0) return overlaysLayout.c_str();
            if (std::strcmp(layout, "hud_reticle.txt") == 0) return reticle.c_str();
            if (std::strcmp(layout, "hud_radar.txt") == 0) return radar.c_str();
            return nullptr;
        };
        cFEScreenFactory::SetTestHooks(hooks);
        tFEScreenHooks screenHooks = cFEScreen::GetHooks();
        screenHooks.mCreateScreen = cFEScreenFactory::CreateOwnedScreen;
        cFEScreen::SetHooks(screenHooks);
        mQueue.SetWorld(&mQueueWorld);
        mQueue.Init();
        mMessagesWorld.mQueue = &mQueue;
        cFEIGOverlay::SetDefaultWorld(&mOverlayWorld);
        cFEIGHudMessages::SetDefaultWorld(&mMessagesWorld);
        cFEIGHudPlayer::SetDefaultWorld(&mPlayerWorld);
        cFEIGScreenFade::SetDefaultWorld(&mPlayerWorld);
        cFEIGHudInventory::SetDefaultWorld(&mInventoryWorld);
        cFEIGHudOverlays::SetDefaultWorld(overlays ? &mOverlaysWorld : nullptr);
        cFEIGHudReticle::SetDefaultWorld(overlays ? &mReticleWorld : nullptr);
        cFEIGHudRadar::SetDefaultWorld(overlays ? &mRadarWorld : nullptr);
        mScreen = cFEScreenFactory::CreateScreen("igoverlay.txt", 0, MEM_PERM);
        if (mScreen == nullptr || mScreen->GetCustomScreen() == nullptr) std::abort();
        int32_t counter = 1;
        if (!mScreen->Activate(nullptr, &counter, nullptr)) std::abort();
        // The first frames show the message; the plain loop takes what they drew.
        const MATRIX44 identity;
        cDrawRender::DrawInstance()->BeginFrame(1.0f / 60.0f);
        cDrawRender::DrawInstance()->SetRenderPass(0, 0, 0, 0, 0, 0, nullptr, nullptr);
        for (int32_t frame = 0; frame < 10; ++frame) Frame(identity);
        cDrawRender::DrawInstance()->EndFrame();
        Collect(mScreen, WHITE);
        if (mQuads.empty() || mTexts.empty()) std::abort();
    }
    void Queue() {
        if (mQueue.GetMessages().Used() != 0) return;
        tHudMessage message;
        message.mShow = true;
        message.mDisplayKind = 0;
        message.mIcon = 0;
        std::snprintf(message.Text(), tHudMessage::TEXT_LENGTH, "%s", "Scoop!");
        mQueue.QueueMessage(message);
    }
    void Frame(const MATRIX44& identity) {
        Queue();
        mScreen->Update(1.0f / 60.0f);
        mScreen->Render(identity, WHITE);
        mOverlayWorld.mNow += 1.0f / 60.0f;
        mMessagesWorld.mNow += 1.0f / 60.0f;
        mPlayerWorld.mNow += 1.0f / 60.0f;
        mInventoryWorld.mNow += 1.0f / 60.0f;
    }
    // The visible quads and non-empty texts as the frame drew them.
    void Collect(cFEWidget* widget, const float parent[4]) {
        const float colour[4] = {widget->mColour[0] * parent[0], widget->mColour[1] * parent[1],
                                 widget->mColour[2] * parent[2], widget->mColour[3] * parent[3]};
        if (!widget->HasFlag(cFEWidget::VISIBLE) || colour[3] <= FE_MIN_ALPHA) return;
        if (widget->GetType() == FE_TYPE_SHAPE) {
            auto* shape = static_cast<cFEShape*>(widget);
            mQuads.push_back({shape->GetQuad().GetInstance(), shape->GetTexture(),
                              COORD4(colour[0], colour[1], colour[2], colour[3]), widget->mWorld});
        } else if (widget->GetType() == FE_TYPE_BITMAP) {
            auto* bitmap = static_cast<cFEBitmap*>(widget);
            mQuads.push_back({bitmap->GetQuad().GetInstance(), bitmap->GetTexture(),
                              COORD4(colour[0], colour[1], colour[2], colour[3]), widget->mWorld});
        } else if (widget->GetType() == FE_TYPE_TEXT) {
            auto* text = static_cast<cFEText*>(widget);
            if (text->GetText()[0] != '\0' && text->GetFont() != -1) mTexts.push_back({text->GetFont(), text->GetText()});
        }
        for (cFEWidget* child = widget->FirstWidgetChild(); child != nullptr; child = cFEWidget::NextWidget(child))
            Collect(child, colour);
    }
};

tInGameHud& InGameHud() {
    static tInGameHud hud(false);
    return hud;
}

tInGameHud& OverlaysHud() {
    static tInGameHud hud(true);
    return hud;
}

void RunHudFrames(benchmark::State& state, tInGameHud& hud) {
    const MATRIX44 identity;
    cDrawRender::DrawInstance()->BeginFrame(1.0f / 60.0f);
    cDrawRender::DrawInstance()->SetRenderPass(0, 0, 0, 0, 0, 0, nullptr, nullptr);
    for (auto _ : state) {
        for (int32_t frame = 0; frame < FRAMES_PER_ROUND; ++frame) hud.Frame(identity);
        NextFrame(state);
    }
    cDrawRender::DrawInstance()->EndFrame();
}

void DrawHudDirectly(benchmark::State& state, tInGameHud& hud) { DrawDirectly(state, hud.mQuads, hud.mTexts); }

void BM_OverlaysHudFrame(benchmark::State& state) { RunHudFrames(state, OverlaysHud()); }
void BM_DirectOverlaysHudDraws(benchmark::State& state) { DrawHudDirectly(state, OverlaysHud()); }

// 300 candidates in twelve sets of 25.
constexpr int32_t MARKER_SETS = 12;
const std::vector<cHudOverlaysWorld::tMarkers>& MarkerSets() {
    static const std::vector<cHudOverlaysWorld::tMarkers> sets = [] {
        std::vector<cHudOverlaysWorld::tMarkers> made;
        uint32_t seed = 11u;
        for (int32_t i = 0; i < MARKER_SETS; ++i) made.push_back(MarkerSet(&seed));
        return made;
    }();
    return sets;
}

// The pass on a copy of each set, as the HUD runs it on the lists it is handed each frame.
void BM_MarkerPass(benchmark::State& state) {
    const std::vector<cHudOverlaysWorld::tMarkers>& sets = MarkerSets();
    cHudOverlaysWorld::tMarkers work;
    for (auto _ : state) {
        for (const cHudOverlaysWorld::tMarkers& set : sets) {
            work = set;
            cFEIGHudOverlays::KeepNearest(&work);
            benchmark::DoNotOptimize(work.mItemCount);
        }
        benchmark::ClobberMemory();
    }
}

// The same copies, squared distances and nine nearest by std::partial_sort, written back by kind.
void BM_PartialSortOfTheDistances(benchmark::State& state) {
    const std::vector<cHudOverlaysWorld::tMarkers>& sets = MarkerSets();
    cHudOverlaysWorld::tMarkers work;
    struct tCandidate {
        const cHudOverlaysWorld::tMarkerEntry* mEntry;
        float mDistance;
        int32_t mKind;
    };
    for (auto _ : state) {
        for (const cHudOverlaysWorld::tMarkers& set : sets) {
            work = set;
            cHudOverlaysWorld::tMarkerEntry* lists[3] = {work.mItems, work.mLocations, work.mProps};
            int32_t* counts[3] = {&work.mItemCount, &work.mLocationCount, &work.mPropCount};
            tCandidate candidates[27];
            int32_t n = 0;
            for (int32_t kind = 0; kind < 3; ++kind)
                for (int32_t i = 0; i < *counts[kind]; ++i) {
                    const COORD3 d{lists[kind][i].mPosition.x - work.mPlayerPosition.x,
                                   lists[kind][i].mPosition.y - work.mPlayerPosition.y,
                                   lists[kind][i].mPosition.z - work.mPlayerPosition.z};
                    candidates[n++] = {&lists[kind][i], d.x * d.x + d.y * d.y + d.z * d.z, kind};
                }
            std::partial_sort(candidates, candidates + 9, candidates + n,
                              [](const tCandidate& a, const tCandidate& b) { return a.mDistance < b.mDistance; });
            cHudOverlaysWorld::tMarkerEntry kept[3][9];
            int32_t keptCount[3] = {};
            for (int32_t i = 0; i < 9; ++i) kept[candidates[i].mKind][keptCount[candidates[i].mKind]++] = *candidates[i].mEntry;
            for (int32_t kind = 0; kind < 3; ++kind) {
                std::copy(kept[kind], kept[kind] + keptCount[kind], lists[kind]);
                *counts[kind] = keptCount[kind];
            }
            benchmark::DoNotOptimize(work.mItemCount);
        }
        benchmark::ClobberMemory();
    }
}

// The health plates over ten NPCs, five protected props and the partner: the layout root's pre-draw
// placing them through one camera (projection, the edge clamp, the distance fade and lift), beside a
// plain loop projecting the same points with the same camera matrix (the heads, the raised prop points
// and the edge markers' points), clamping and fading them the same way into an array.
class cBenchNpcWorld : public cHudNpcWorld {
public:
    cBenchNpcWorld() {
        const MATRIX44 projection = MATRIX44::MakePerspective(60.0f, FE_SCREEN_ASPECT, 0.1f, 200.0f);
        // From behind the player along +z: look, up and side.
        const MATRIX44 view = MATRIX44::MakeRigidInverse(COORD3(0.0f, 2.0f, -6.0f), COORD3(0.0f, 0.0f, 1.0f),
                                                         COORD3(0.0f, 1.0f, 0.0f), COORD3(1.0f, 0.0f, 0.0f));
        MATRIX44::Multiply(projection, view, mCamera);
        mFrame.mLevel = 0;
        mFrame.mOnlineCoop = true;
        mFrame.mPartnerCount = 1;
        cHudNpcWorld::tPartner& partner = mFrame.mPartners[0];
        partner.mActor = &mTargets[15];
        partner.mName = "Partner";
        partner.mPosition = COORD3(2.0f, 0.0f, 8.0f);
        partner.mHead = COORD3(2.0f, 1.8f, 8.0f);
        partner.mInView = true;
        partner.mHealth = 400.0f;
        partner.mMaxHealth = 600.0f;
        mFrame.mNpcCount = NUM_NPCS;
        for (int32_t i = 0; i < NUM_NPCS; ++i) {
            tNpc& npc = mFrame.mNpcs[i];
            // Every third one a party member off to the side, an edge marker.
            const bool aside = i % 3 == 2;
            npc.mActor = &mTargets[i];
            npc.mPresent = npc.mActive = true;
            npc.mInView = !aside;
            npc.mPartyMember = aside;
            npc.mTypeId = 60000 + i;
            npc.mName = "Survivor";
            const float n = static_cast<float>(i);
            npc.mPosition = aside ? COORD3(-30.0f, 0.0f, n) : COORD3(n - 5.0f, 0.0f, 6.0f + n);
            npc.mHead = npc.mPosition + COORD3(0.0f, 1.8f, 0.0f);
            npc.mHealth = 100.0f + 5.0f * i;
            npc.mMaxHealth = 150.0f;
        }
        mFrame.mPropCount = NUM_PROPS;
        for (int32_t i = 0; i < NUM_PROPS; ++i) {
            tProp& prop = mFrame.mProps[i];
            prop.mProp = &mTargets[10 + i];
            prop.mItemName = i == 0 ? "merc_van" : "crate";
            prop.mName = "Prop";
            prop.mPosition = COORD3(static_cast<float>(i) * 2.0f - 4.0f, 0.0f, 12.0f);
            prop.mHeight = 1.0f;
            prop.mHealth = 30.0f + 10.0f * i;
            prop.mMaxHealth = 100.0f;
            prop.mSightClear = true;
        }
    }
    void Listen(cAVListener*, bool) override {}
    const tFrame* GetFrame() override { return &mFrame; }
    void Project(const COORD3& point, float out[4]) override {
        ProjectToScreenDepth(mCamera, FE_SCREEN_ASPECT, out, point);
    }
    float GetSeconds() override { return mNow; }
    int32_t SetPortrait(int32_t, const void*, const COORD3&) override { return -1; }
    void SetHudMarker(const void*, const float*) override {}
    void ClearHudMarker(const void*) override {}
    void MarkSeenOnHud(const void*, int32_t) override {}

    MATRIX44 mCamera;
    tFrame mFrame;
    float mNow = 1.0f;
    int mTargets[16] = {};
};

struct tNpcPlates {
    cBenchNpcWorld mWorld;
    cFEScreen* mScreen = nullptr;
    cFEIGHudNPC* mHud = nullptr;
    // The points the plates stand over, as the pass projects them.
    std::vector<COORD3> mPoints;

    tNpcPlates() {
        FrontEnd();
        static std::string plates = InGameLayout("hud_npc.txt");
        cFEScreenFactory::tTestHooks hooks;
        hooks.mLayoutText = [](const char* layout) -> const char* {
            return std::strcmp(layout, "hud_npc.txt") == 0 ? plates.c_str() : nullptr;
        };
        cFEScreenFactory::SetTestHooks(hooks);
        cFEIGHudNPC::SetDefaultWorld(&mWorld);
        mScreen = cFEScreenFactory::CreateScreen("hud_npc.txt", 0, MEM_PERM);
        if (mScreen == nullptr || mScreen->GetCustomScreen() == nullptr) std::abort();
        int32_t counter = 1;
        if (!mScreen->Activate(nullptr, &counter, nullptr)) std::abort();
        cFEIGHudNPC::SetDefaultWorld(nullptr);
        cFEScreenFactory::SetTestHooks({});
        mHud = static_cast<cFEIGHudNPC*>(mScreen->GetCustomScreen());
        const cHudNpcWorld::tFrame& frame = mWorld.mFrame;
        mPoints.push_back(frame.mPartners[0].mHead);
        for (int32_t i = 0; i < frame.mNpcCount; ++i) {
            mPoints.push_back(frame.mNpcs[i].mHead);
            // A party member out of view is marked at its position raised by the up vector.
            if (frame.mNpcs[i].mPartyMember && !frame.mNpcs[i].mInView)
                mPoints.push_back(frame.mNpcs[i].mPosition + COORD3(0.0f, 1.0f, 0.0f));
        }
        for (int32_t i = 0; i < frame.mPropCount; ++i)
            mPoints.push_back(frame.mProps[i].mPosition + COORD3(0.0f, frame.mProps[i].mHeight + 0.3f, 0.0f));
        mHud->PreRender();
        // Plates over NPCs and props, and edge markers with portraits: the pass does all of its work.
        if (mHud->GetNpcTarget(0) == nullptr || mHud->GetPropTarget(0) == nullptr || mHud->GetPortraitCount() == 0) {
            std::fprintf(stderr, "the plates' pass placed nothing: NPC %d, prop %d, portraits %d\n",
                         mHud->GetNpcTarget(0) != nullptr, mHud->GetPropTarget(0) != nullptr, mHud->GetPortraitCount());
            std::abort();
        }
    }
};

tNpcPlates& NpcPlates() {
    static tNpcPlates plates;
    return plates;
}

void BM_NpcPlatePass(benchmark::State& state) {
    tNpcPlates& plates = NpcPlates();
    for (auto _ : state) {
        plates.mHud->PreRender();
        plates.mWorld.mNow += 1.0f / 60.0f;
    }
}

void BM_PlainPlateProjection(benchmark::State& state) {
    tNpcPlates& plates = NpcPlates();
    const COORD3 player(0.0f, 0.0f, 0.0f);
    struct tPlaced {
        float mX, mY, mAlpha;
        int32_t mArrow;
    };
    std::vector<tPlaced> placed(plates.mPoints.size());
    for (auto _ : state) {
        for (size_t i = 0; i < plates.mPoints.size(); ++i) {
            const COORD3& point = plates.mPoints[i];
            float out[4];
            ProjectToScreenDepth(plates.mWorld.mCamera, FE_SCREEN_ASPECT, out, point);
            const bool off = out[0] < 0.0f || out[0] > 1.0f || out[1] < 0.0f || out[1] > 1.0f || out[2] > 1.0f;
            const float dx = point.x - player.x;
            const float dz = point.z - player.z;
            const float d2 = dx * dx + dz * dz;
            if (off) {
                const cFEIGHudNPC::tEdgePoint edge = cFEIGHudNPC::ClampToEdge(out[0], out[1], out[2]);
                placed[i] = {edge.mX, edge.mY, 1.0f, edge.mArrow};
            } else {
                placed[i] = {out[0], out[1] - cFEIGHudNPC::DistanceLift(d2, 0.03f), cFEIGHudNPC::DistanceAlpha(d2), -1};
            }
        }
        benchmark::DoNotOptimize(placed.data());
        benchmark::ClobberMemory();
    }
}

void BM_InGameHudFrame(benchmark::State& state) { RunHudFrames(state, InGameHud()); }
void BM_DirectInGameHudDraws(benchmark::State& state) { DrawHudDirectly(state, InGameHud()); }

// 500 widgets, each with a looping animation of X, Y, ScaleX and A over three linear key frames a second
// long, started at phases spread over the second so that frames are passed on every update.
constexpr int32_t ANIMATIONS = 500;
constexpr int32_t ANIM_CHANNELS = 4;
constexpr int32_t ANIM_FRAMES = 3;
constexpr float ANIM_STEP = 1.0f / 60.0f;
constexpr int32_t FRAME_TIMES[ANIM_FRAMES] = {0, 15, 30};

// The channel values of animation i's key frame k: X, Y, ScaleX, A.
float AnimValue(int32_t i, int32_t k, int32_t channel) {
    const float rest[ANIM_CHANNELS] = {0.001f * static_cast<float>(i), 0.1f, 1.0f, 1.0f};
    const float swing[ANIM_CHANNELS] = {0.2f, 0.05f * static_cast<float>(i % 7), 0.25f, -0.5f};
    return rest[channel] + (k == 1 ? swing[channel] : 0.0f);
}

struct tAnimations {
    cFEScreen* mScreen = nullptr;
    std::vector<cFEWidget*> mTargets;
    tAnimations() {
        gFinal = 1;
        const char* const names[ANIM_CHANNELS] = {"X", "Y", "ScaleX", "A"};
        std::string text = "cFEScreen Anims {\n";
        for (int32_t i = 0; i < ANIMATIONS; ++i) {
            text += "  cFEWidget T" + std::to_string(i) +
                    " { W = 0.1 H = 0.1\n    cFEAnim Move {"
                    " AnimateX = \"true\" AnimateY = \"true\" AnimateScaleX = \"true\" AnimateA = \"true\""
                    " StateNormal = \"true\" Loop = \"true\"\n";
            for (int32_t k = 0; k < ANIM_FRAMES; ++k) {
                text += "      cFEKeyFrame K" + std::to_string(k) + " { Time = " + std::to_string(FRAME_TIMES[k]);
                for (int32_t c = 0; c < ANIM_CHANNELS; ++c)
                    text += std::string(" ") + names[c] + " = " + std::to_string(AnimValue(i, k, c));
                text += " }\n";
            }
            text += "    }\n  }\n";
        }
        text += "}\n";
        mScreen = static_cast<cFEScreen*>(
            LoadLayoutText(text.c_str(), static_cast<int32_t>(text.size()), "anims.txt", 0, MEM_TEMP));
        if (mScreen == nullptr) std::abort();
        mScreen->Activate();
        int32_t i = 0;
        for (cFEWidget* target = mScreen->FirstWidgetChild(); target != nullptr;
             target = cFEWidget::NextWidget(target), ++i) {
            // Its state reaches the animation (which the traversal of widgets does not enter).
            target->SetState(FE_STATE_NORMAL);
            auto* anim = static_cast<cFEAnim*>(target->mFirstChild);
            if (anim == nullptr || !anim->IsPlaying()) std::abort();
            anim->SetFrame(i % FRAME_TIMES[ANIM_FRAMES - 1]);
            mTargets.push_back(target);
        }
        if (static_cast<int32_t>(mTargets.size()) != ANIMATIONS) std::abort();
        // The animations move their targets.
        const float before = mTargets[3]->mX;
        for (int32_t n = 0; n < 5; ++n) mScreen->Update(ANIM_STEP);
        if (mTargets[3]->mX == before) std::abort();
    }
};

tAnimations& Animations() {
    static tAnimations animations;
    return animations;
}

void BM_AnimationUpdates(benchmark::State& state) {
    tAnimations& animations = Animations();
    for (auto _ : state) animations.mScreen->Update(ANIM_STEP);
    benchmark::DoNotOptimize(animations.mTargets[0]->mX);
}

// The same key frames as plain arrays, played by a loop: the frame reached, the loop back to the start,
// t between the two frames and the four channels written into the target, marked moved.
void BM_PlainKeyFrameLoop(benchmark::State& state) {
    Animations();
    struct tKey {
        int32_t mFrame;
        float mSeconds;
        float mValues[ANIM_CHANNELS];
    };
    struct tPlaying {
        const tKey* mKeys;
        int32_t mCurrent;
        float mTime;
    };
    struct tTarget {
        float mValues[ANIM_CHANNELS];
        uint32_t mFlags;
    };
    std::vector<tKey> keys(static_cast<size_t>(ANIMATIONS * ANIM_FRAMES));
    std::vector<tPlaying> playing(ANIMATIONS);
    std::vector<tTarget> targets(ANIMATIONS);
    for (int32_t i = 0; i < ANIMATIONS; ++i) {
        for (int32_t k = 0; k < ANIM_FRAMES; ++k) {
            tKey& key = keys[static_cast<size_t>(i * ANIM_FRAMES + k)];
            key.mFrame = FRAME_TIMES[k];
            key.mSeconds = static_cast<float>(FRAME_TIMES[k]) / 30.0f;
            for (int32_t c = 0; c < ANIM_CHANNELS; ++c) key.mValues[c] = AnimValue(i, k, c);
        }
        const int32_t frame = i % FRAME_TIMES[ANIM_FRAMES - 1];
        playing[static_cast<size_t>(i)] = {&keys[static_cast<size_t>(i * ANIM_FRAMES)], frame < FRAME_TIMES[1] ? 0 : 1,
                                           static_cast<float>(frame) / 30.0f};
    }
    for (auto _ : state) {
        for (int32_t i = 0; i < ANIMATIONS; ++i) {
            tPlaying& p = playing[static_cast<size_t>(i)];
            const int32_t frame = static_cast<int32_t>(p.mTime * 30.0f);
            if (frame >= p.mKeys[p.mCurrent + 1].mFrame) ++p.mCurrent;
            if (p.mCurrent == ANIM_FRAMES - 1) {
                p.mCurrent = 0;
                p.mTime = 0.0f;
            }
            const tKey& a = p.mKeys[p.mCurrent];
            const tKey& b = p.mKeys[p.mCurrent + 1];
            float t = (p.mTime - a.mSeconds) / (b.mSeconds - a.mSeconds);
            t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
            tTarget& target = targets[static_cast<size_t>(i)];
            for (int32_t c = 0; c < ANIM_CHANNELS; ++c)
                target.mValues[c] = a.mValues[c] + (b.mValues[c] - a.mValues[c]) * t;
            target.mFlags |= cFEWidget::TRANSFORM_DIRTY;
            p.mTime += ANIM_STEP;
        }
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(targets[0].mValues[0]);
}

// ---- Tables ----

constexpr int32_t TABLE_ROWS = 30;
constexpr int32_t TABLE_COLUMNS = 8;
constexpr int32_t SORTED_ROWS = 1000;

// A column of values by row: integers, floats or names by the column, over as many rows as asked.
class cBenchColumn : public cFEDataSource {
public:
    cBenchColumn(int32_t column, int32_t rows) : mColumn(column), mRows(rows) {
        for (int32_t r = 0; r < 64; ++r) mNames.push_back("survivor " + std::to_string((r * 7919) % 1000));
    }
    int32_t GetCount() const override { return mRows; }
    tFEDataValue GetValue(int32_t index, int32_t) const override {
        tFEDataValue value;
        const int32_t mixed = (index * 7919 + mColumn * 104729) % 100003;
        value.mKind = mColumn % 3;
        value.mInteger = mixed;
        value.mFraction = static_cast<float>(mixed) / 100.0f;
        value.mText = mNames[static_cast<size_t>(mixed % 64)].c_str();
        return value;
    }
    int32_t mColumn;
    int32_t mRows;
    std::vector<std::string> mNames;
};

class cBenchTableScreen : public cFECustomScreen {
public:
    cBenchTableScreen(const char* scope, int32_t rows) : mScope(HashName(scope)) {
        for (int32_t c = 0; c < TABLE_COLUMNS; ++c) mColumns.emplace_back(c, rows);
    }
    void* CreateDataProvider(uint32_t scope, uint32_t name, int32_t) override {
        if (scope != mScope) return nullptr;
        for (int32_t c = 0; c < TABLE_COLUMNS; ++c)
            if (name == HashName(("c" + std::to_string(c)).c_str()))
                return static_cast<cFEDataSource*>(&mColumns[static_cast<size_t>(c)]);
        return nullptr;
    }
    uint32_t mScope;
    std::vector<cBenchColumn> mColumns;
};

// A generic table over the columns of its own scope (the registry binds each name to one source), the
// rows of its grid visible; sources of the given number of rows.
struct tBenchTable {
    cFEScreen* mScreen = nullptr;
    cFEGenericTable* mTable = nullptr;
    cBenchTableScreen* mCustom = nullptr;

    tBenchTable(const std::string& scope, int32_t rows, int32_t gridRows) {
        mCustom = new cBenchTableScreen(scope.c_str(), rows);
        cFETableConfigRegistry* registry = cFETableConfigRegistry::Instance();
        const char* names[TABLE_COLUMNS];
        std::vector<std::string> texts;
        for (int32_t c = 0; c < TABLE_COLUMNS; ++c) texts.push_back(scope + ":c" + std::to_string(c));
        for (int32_t c = 0; c < TABLE_COLUMNS; ++c) {
            names[c] = texts[static_cast<size_t>(c)].c_str();
            if (!registry->RegisterColumn(names[c], mCustom, 0, nullptr)) std::abort();
        }
        if (!registry->RegisterConfiguration(scope.c_str(), names, TABLE_COLUMNS)) std::abort();
        std::string layout = "cFEScreen s { cFEGenericTable Table { ConfigName = \"" + scope + "\" DataRow = \"" +
                             scope + ":c1\" VisibleRows = " + std::to_string(gridRows) + " cFEWidget header {";
        std::string cells;
        for (int32_t c = 0; c < TABLE_COLUMNS; ++c) {
            layout += " cFEWidget tc" + std::to_string(c) + " { cFEText text { } }";
            cells +=
                " cFEWidget tc" + std::to_string(c) + " { cFEText integer { } cFEText float { } cFEText text { } }";
        }
        layout += " } cFEWidget grid {";
        for (int32_t r = 0; r < gridRows; ++r) layout += " cFEWidget tr" + std::to_string(r) + " {" + cells + " }";
        layout += " } } }";
        cFEWidget* root = LoadLayoutText(layout.c_str(), static_cast<int32_t>(layout.size()), "table.txt", 0, MEM_PERM);
        if (root == nullptr || root->GetType() != FE_TYPE_SCREEN) std::abort();
        mScreen = static_cast<cFEScreen*>(root);
        mScreen->SetCustomScreen(mCustom, 0);
        mScreen->Activate();
        mTable = static_cast<cFEGenericTable*>(mScreen->FindChild(HashName("Table")));
        if (mTable == nullptr || mTable->GetGridRowCount() != gridRows || mTable->GetRows() != rows) std::abort();
    }
};

tBenchTable& RefreshedTable() {
    static tBenchTable table("refreshed", TABLE_ROWS, TABLE_ROWS);
    return table;
}

void BM_GenericTableRefresh(benchmark::State& state) {
    tBenchTable& table = RefreshedTable();
    for (auto _ : state) table.mTable->RefreshData(0);
    benchmark::DoNotOptimize(table.mTable->GetCellText(0, 0));
}

// The same values from the same sources formatted into cells of the same size, each the way its kind is.
void BM_PlainCellFormatting(benchmark::State& state) {
    tBenchTable& table = RefreshedTable();
    static char cells[TABLE_ROWS][TABLE_COLUMNS][cFETableBase::CELL_LENGTH];
    for (auto _ : state) {
        for (int32_t r = 0; r < TABLE_ROWS; ++r)
            for (int32_t c = 0; c < TABLE_COLUMNS; ++c) {
                const tFEDataValue value = table.mCustom->mColumns[static_cast<size_t>(c)].GetValue(r, 0);
                char* out = cells[r][c];
                if (value.mKind == tFEDataValue::TEXT)
                    FormatText(out, cFETableBase::CELL_LENGTH, "%s", {value.mText});
                else if (value.mKind == tFEDataValue::FRACTION)
                    FormatText(out, cFETableBase::CELL_LENGTH, "%f", {value.mFraction});
                else
                    FormatText(out, cFETableBase::CELL_LENGTH, "%d", {value.mInteger});
            }
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(cells[0][0][0]);
}

tBenchTable& SortedTable() {
    // A grid without rows: what a sort fills into the window again is the refresh's work, measured above.
    static tBenchTable table("sorted", SORTED_ROWS, 0);
    return table;
}

// Two sorts a round, up and down again, by an integer column.
void BM_GenericTableSort(benchmark::State& state) {
    tBenchTable& table = SortedTable();
    for (auto _ : state) {
        table.mTable->SortByColumn(3);
        table.mTable->SortByColumn(3);
    }
    benchmark::DoNotOptimize(table.mTable->GetSortDirection());
}

// The same values read from the same source before each sort (as the table reads them), sorted up and
// then down in a plain array.
void BM_StdSortOfTheValues(benchmark::State& state) {
    tBenchTable& table = SortedTable();
    const cFEDataSource& source = table.mCustom->mColumns[3];
    std::vector<int32_t> values(SORTED_ROWS);
    auto read = [&] {
        for (int32_t r = 0; r < SORTED_ROWS; ++r) values[static_cast<size_t>(r)] = source.GetValue(r, 0).mInteger;
    };
    for (auto _ : state) {
        read();
        std::sort(values.begin(), values.end());
        read();
        std::sort(values.begin(), values.end(), [](int32_t a, int32_t b) { return a > b; });
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(values[0]);
}

BENCHMARK(BM_LayoutLoad)->Name("LayoutLoad");
BENCHMARK(BM_PlainNodeLoad)->Name("PlainNodeLoad");
BENCHMARK(BM_LayoutRenderTenthDirty)->Name("LayoutRenderTenthDirty");
BENCHMARK(BM_FlatMatrixLoop)->Name("FlatMatrixLoop");
BENCHMARK(BM_BitmapDraws)->Name("BitmapDraws");
BENCHMARK(BM_DirectQuadDraws)->Name("DirectQuadDraws");
BENCHMARK(BM_StringTableLookups)->Name("StringTableLookups");
BENCHMARK(BM_StringMapLookups)->Name("StringMapLookups");
BENCHMARK(BM_PackTextureLookups)->Name("PackTextureLookups");
BENCHMARK(BM_TextureNameMapLookups)->Name("TextureNameMapLookups");
BENCHMARK(BM_WrappedTextLayout)->Name("WrappedTextLayout");
BENCHMARK(BM_WordMeasures)->Name("WordMeasures");
BENCHMARK(BM_LayoutLoadWithRenderer)->Name("LayoutLoadWithRenderer");
BENCHMARK(BM_LayoutShapeQuads)->Name("LayoutShapeQuads");
BENCHMARK(BM_FrontEndFrame)->Name("FrontEndFrame");
BENCHMARK(BM_DirectFrontEndDraws)->Name("DirectFrontEndDraws");
BENCHMARK(BM_InGameHudFrame)->Name("InGameHudFrame");
BENCHMARK(BM_DirectInGameHudDraws)->Name("DirectInGameHudDraws");
BENCHMARK(BM_OverlaysHudFrame)->Name("OverlaysHudFrame");
BENCHMARK(BM_DirectOverlaysHudDraws)->Name("DirectOverlaysHudDraws");
BENCHMARK(BM_MarkerPass)->Name("MarkerPass");
BENCHMARK(BM_PartialSortOfTheDistances)->Name("PartialSortOfTheDistances");
BENCHMARK(BM_NpcPlatePass)->Name("NpcPlatePass");
BENCHMARK(BM_PlainPlateProjection)->Name("PlainPlateProjection");
BENCHMARK(BM_NormalTransition)->Name("NormalTransition");
BENCHMARK(BM_DirectLayoutLoads)->Name("DirectLayoutLoads");
BENCHMARK(BM_DirectLayoutLoadsAfterDraws)->Name("DirectLayoutLoadsAfterDraws");
BENCHMARK(BM_AnimationUpdates)->Name("AnimationUpdates");
BENCHMARK(BM_PlainKeyFrameLoop)->Name("PlainKeyFrameLoop");
BENCHMARK(BM_GenericTableRefresh)->Name("GenericTableRefresh");
BENCHMARK(BM_PlainCellFormatting)->Name("PlainCellFormatting");
BENCHMARK(BM_GenericTableSort)->Name("GenericTableSort");
BENCHMARK(BM_StdSortOfTheValues)->Name("StdSortOfTheValues");

}  // namespace

int main(int argc, char** argv) {
    // "--game_heap": every allocation of the run (both loaders' nodes alike) from a primary heap, as the
    // running game has from its start. Without it the standard heap serves them, and it hands the
    // freed top of a tree larger than its trim threshold back to the system after each load.
    for (int32_t i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--game_heap") != 0) continue;
        constexpr size_t HEAP_SIZE = 64u << 20;
        static void* block = std::malloc(HEAP_SIZE);
        if (block == nullptr) return 1;
        cMemSystem::InitPrimaryHeap(block, HEAP_SIZE);
        for (int32_t j = i; j + 1 < argc; ++j) argv[j] = argv[j + 1];
        --argc;
        break;
    }
    const int result = RunBenchmarksThenSummary(argc, argv, [](const cTimesReporter& times) {
        const double tables = times.GetTime("StringTableLookups");
        const double map = times.GetTime("StringMapLookups");
        if (tables > 0.0 && map > 0.0)
            std::printf(
                "string ids through 17 tables: %.1f ns per lookup, the same ids in a map: %.1f ns, ratio %.2f\n",
                tables, map, tables / map);
        const double packs = times.GetTime("PackTextureLookups");
        const double names = times.GetTime("TextureNameMapLookups");
        if (packs > 0.0 && names > 0.0)
            std::printf(
                "texture names across 9 packs: %.1f ns per lookup, the same names in a map: %.1f ns, ratio %.2f\n",
                packs, names, packs / names);
        const double layout = times.GetTime("LayoutLoad");
        const double plain = times.GetTime("PlainNodeLoad");
        if (layout > 0.0 && plain > 0.0)
            std::printf(
                "a 1,000-widget layout read and attached: %.1f us, the same text as plain nodes: %.1f us, ratio %.2f\n",
                layout / 1000.0, plain / 1000.0, layout / plain);
        const double drawing = times.GetTime("LayoutLoadWithRenderer");
        const double quads = times.GetTime("LayoutShapeQuads");
        if (drawing > 0.0 && quads > 0.0 && plain > 0.0)
            std::printf(
                "the same layout with the render object: %.1f us, of which its 300 shape quads alone: %.1f us; "
                "ratio to the plain nodes %.2f, %.2f without the quads\n",
                drawing / 1000.0, quads / 1000.0, drawing / plain, (drawing - quads) / plain);
        const double layouts = times.GetTime("WrappedTextLayout");
        const double words = times.GetTime("WordMeasures");
        if (layouts > 0.0 && words > 0.0)
            std::printf(
                "200 wrapped texts of 100 characters laid out: %.1f us, their words measured: %.1f us, ratio %.2f\n",
                layouts / 1000.0, words / 1000.0, layouts / words);
        const double bitmapDraws = times.GetTime("BitmapDraws");
        const double directDraws = times.GetTime("DirectQuadDraws");
        if (bitmapDraws > 0.0 && directDraws > 0.0)
            std::printf("500 bitmaps a frame: %.1f us, the same quads drawn directly: %.1f us, ratio %.2f\n",
                        bitmapDraws / 1000.0, directDraws / 1000.0, bitmapDraws / directDraws);
        const double render = times.GetTime("LayoutRenderTenthDirty");
        const double flat = times.GetTime("FlatMatrixLoop");
        if (render > 0.0 && flat > 0.0)
            std::printf(
                "one frame's render, a tenth dirty: %.1f us, the matrices in a flat loop: %.1f us, ratio %.2f\n",
                render / 1000.0, flat / 1000.0, render / flat);
        const double frame = times.GetTime("FrontEndFrame");
        const double direct = times.GetTime("DirectFrontEndDraws");
        if (frame > 0.0 && direct > 0.0)
            std::printf(
                "one front-end frame over PressStart: %.0f ns, its quads and texts drawn directly: %.0f ns, "
                "ratio %.2f\n",
                frame / FRAMES_PER_ROUND, direct / FRAMES_PER_ROUND, frame / direct);
        const double hudFrame = times.GetTime("InGameHudFrame");
        const double hudDraws = times.GetTime("DirectInGameHudDraws");
        if (hudFrame > 0.0 && hudDraws > 0.0)
            std::printf(
                "one in-game HUD frame with a message, the player status and the inventory showing: %.0f ns, its quads and texts drawn directly: %.0f ns, "
                "ratio %.2f\n",
                hudFrame / FRAMES_PER_ROUND, hudDraws / FRAMES_PER_ROUND, hudFrame / hudDraws);
        const double overlaysFrame = times.GetTime("OverlaysHudFrame");
        const double overlaysDraws = times.GetTime("DirectOverlaysHudDraws");
        if (overlaysFrame > 0.0 && overlaysDraws > 0.0)
            std::printf(
                "the same frame with the overlays HUD's prompt and markers, the reticle and the radar: %.0f ns, its "
                "quads and texts drawn directly: %.0f ns, ratio %.2f\n",
                overlaysFrame / FRAMES_PER_ROUND, overlaysDraws / FRAMES_PER_ROUND, overlaysFrame / overlaysDraws);
        const double markerPass = times.GetTime("MarkerPass");
        const double partialSort = times.GetTime("PartialSortOfTheDistances");
        if (markerPass > 0.0 && partialSort > 0.0)
            std::printf("the marker pass over 300 candidates: %.2f us, std::partial_sort of the same distances: %.2f us, "
                        "ratio %.2f\n",
                        markerPass / 1000.0, partialSort / 1000.0, markerPass / partialSort);
        const double platePass = times.GetTime("NpcPlatePass");
        const double plainPlates = times.GetTime("PlainPlateProjection");
        if (platePass > 0.0 && plainPlates > 0.0)
            std::printf(
                "the health plates over 10 NPCs, 5 props and the partner placed: %.0f ns, the same points "
                "projected, clamped and faded in a plain loop: %.0f ns, ratio %.2f\n",
                platePass, plainPlates, platePass / plainPlates);
        const double transition = times.GetTime("NormalTransition");
        const double loads = times.GetTime("DirectLayoutLoads");
        if (transition > 0.0 && loads > 0.0)
            std::printf(
                "a Normal transition between two nodes: %.0f ns, the layout loaded directly: %.0f ns, "
                "ratio %.2f\n",
                transition / 2.0, loads / 2.0, transition / loads);
        const double waited = times.GetTime("DirectLayoutLoadsAfterDraws");
        if (transition > 0.0 && waited > 0.0)
            std::printf(
                "the layout loaded directly with the draw thread waited for before it goes: %.0f ns, "
                "ratio %.2f\n",
                waited / 2.0, transition / waited);
        const double animations = times.GetTime("AnimationUpdates");
        const double keyFrames = times.GetTime("PlainKeyFrameLoop");
        if (animations > 0.0 && keyFrames > 0.0)
            std::printf(
                "500 running animations of 4 channels updated: %.2f us, the same key frames in a plain "
                "loop: %.2f us, ratio %.2f\n",
                animations / 1000.0, keyFrames / 1000.0, animations / keyFrames);
        const double refresh = times.GetTime("GenericTableRefresh");
        const double formatting = times.GetTime("PlainCellFormatting");
        if (refresh > 0.0 && formatting > 0.0)
            std::printf(
                "a 30 x 8 generic table refreshed: %.2f us, its values formatted in a plain loop: %.2f us, "
                "ratio %.2f\n",
                refresh / 1000.0, formatting / 1000.0, refresh / formatting);
        const double scoreboard = times.GetTime("GSScoreboardUpdate");
        const double scoreTexts = times.GetTime("PlainScoreboardFormatting");
        if (scoreboard > 0.0 && scoreTexts > 0.0)
            std::printf(
                "the game-show event display's frame (clock, four rows, rank check): %.0f ns, the same scores and "
                "clock formatted in a plain loop: %.0f ns, ratio %.2f\n",
                scoreboard / 256.0, scoreTexts / 256.0, scoreboard / scoreTexts);
        const double sorts = times.GetTime("GenericTableSort");
        const double stdSorts = times.GetTime("StdSortOfTheValues");
        if (sorts > 0.0 && stdSorts > 0.0)
            std::printf("1,000 rows sorted by a column: %.2f us, std::sort of the same values: %.2f us, ratio %.2f\n",
                        sorts / 2000.0, stdSorts / 2000.0, sorts / stdSorts);
    });
    // What the run wrote goes with it (each run makes a folder of its own).
    if (!gWorkFolder.empty()) {
        std::error_code error;
        std::filesystem::current_path(std::filesystem::temp_directory_path(), error);
        std::filesystem::remove_all(gWorkFolder, error);
    }
    return result;
}
