// Fuzz target of the .qzf font loader: any bytes as a font archive on the null device. A refused
// archive must leave no font and no texture behind; a loaded font's index must only name its own
// glyphs, every glyph it finds must carry the code asked for, measuring text of every code must stay
// inside the tables, and releasing it (once the frame is over) must give back its record and texture.
#include <cstddef>
#include <cstdint>

#include "fuzz/renderfuzz.h"
#include "library/renderlib/common/fontmanager.h"
#include "library/renderlib/common/renderobject.h"
#include "library/renderlib/common/texturemanager.h"

namespace {

using fuzzsupport::Check;

constexpr int32_t TARGET = 2;

// Render target 2 drawing into a 64 x 64 colour target, so that measurements get a size.
cSubmitRender& FontRenderObject() {
    static cSubmitRender& render = []() -> cSubmitRender& {
        cSubmitRender& object = fuzzsupport::NullRenderObject();
        if (!object.InitViewportPools(16, cSubmitRender::MAX_DRAW_NODES, 4, 16)) __builtin_trap();
        object.InitRenderTarget(TARGET, 1, "fuzz");
        object.SetViewportInfo(TARGET, 0, 1, "fuzz");
        object.SetRenderTargetInfo(TARGET, 0, object.CreateRenderTarget(64, 64, 20, 0, 0, 0));
        return object;
    }();
    return render;
}

// Every low byte, a code above the byte range and a two-byte sequence.
const char MEASURED_TEXT[] = " !09AVaz~\x7F\xC3\xA9\xE2\x82\xAC\x01\n_";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    cSubmitRender& render = FontRenderObject();
    cFontManager& fonts = *render.GetFontManager();
    cTextureManager& textures = *render.GetTextureManager();
    const int32_t texturesBefore = textures.GetCount();
    int32_t font = fonts.LoadFontFromImage(data, size, "data/fonts/fuzz.qzf");
    if (font == -1) {
        Check(fonts.GetCount() == 0);
        Check(textures.GetCount() == texturesBefore);
        return 0;
    }
    const tFont* record = fonts.GetFont(font);
    Check(record != nullptr && record->mGlyphs.mCount >= 0 && record->mKerning.mCount >= 0);
    for (uint32_t code = 0; code < tFont::NUM_INDEX_ENTRIES; ++code) {
        const tFontCharacterIndex& entry = record->mIndex[code];
        Check(entry.mFirstGlyph == -1 || (entry.mFirstGlyph >= 0 && entry.mGlyphCount > 0 &&
                                          entry.mFirstGlyph + entry.mGlyphCount <= record->mGlyphs.mCount));
        for (uint32_t high : {0u, 0x100u, 0x2000u}) {
            const tFontGlyph* glyph = fonts.FindGlyph(font, code | high);
            Check(glyph == nullptr || glyph->mCode == (code | high));
        }
    }
    for (int32_t i = 0; i < record->mKerning.mCount; ++i) {
        const tFontKerning& pair = record->mKerning.mEntries[i];
        const tFontKerning* found = fonts.FindKerning(font, pair.mFirst, pair.mSecond);
        Check(found == nullptr || (found->mFirst == pair.mFirst && found->mSecond == pair.mSecond));
    }
    float output[2] = {};
    render.MeasureWholeString(TARGET, 0, font, MEASURED_TEXT, 1.0f, output);
    Check(render.ReleaseFont(&font) == 0);
    Check(fonts.GetCount() == 0);
    cDrawRender::WaitForAllDrawsFinished();  // the texture goes a frame later
    Check(textures.GetCount() == texturesBefore);
    return 0;
}
