// Text of bitmap fonts: glyph quads written into the frame's text buffer and drawn with the font's
// texture, and the measurement the front end lays its texts out with, which walks the glyphs with the
// same advance and kerning so that measured widths match drawn text.
#include <algorithm>
#include <cstring>

#include "library/renderlib/common/commandbuffer.h"
#include "library/renderlib/common/fontmanager.h"
#include "library/renderlib/common/renderdebugvariables.h"
#include "library/renderlib/common/renderlibshaderconstantmanager.h"
#include "library/renderlib/common/renderobject.h"
#include "library/renderlib/common/shaderconstantset.h"
#include "library/renderlib/common/texturemanager.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/memory.h"
#include "library/systemlib/common/utf8.h"

namespace {
// Turns UTF-8 text into textured quads and draws them, or works out the size of such text without
// drawing. The DrawText overloads for C strings end in the one that takes a character range; it
// writes quads into the free part of the text buffer, draws them and only then claims the space.
// The measuring functions all end in MeasureText, which puts the width in output[0] and the height
// in output[1], as fractions of the render target. In both paths font -1 means mSystemFont, so
// LoadSystemFont has to come first for such text.
constexpr uint32_t LINE_FEED = '\n';
constexpr uint32_t MISSING_CHARACTER = '_';

// The matrix is applied here on the CPU, so the buffer holds transformed positions. Position comes
// first, then the texture coordinates, and the vertex declaration set for the draw has to read
// them in that order.
void WriteTextVertex(uint8_t* vertex, const MATRIX44& matrix, float x, float y, float z, float u, float v) {
    const COORD3 position = matrix.TransformPoint({x, y, z});
    const float values[cSubmitRender::TEXT_VERTEX_FLOATS] = {position.x, position.y, position.z, u, v};
    std::memcpy(vertex, values, sizeof(values));
}
}  // namespace

// ---- Fonts ----

int32_t cSubmitRender::LoadFont(const char* path) {
    cFontManager* fonts = GetFontManager();
    return fonts != nullptr ? fonts->LoadFont(path) : -1;
}

// The handle is reset to -1, which makes a second release harmless and returns 0. DrawText and
// MeasureText read -1 as the system font, so a released handle passed to them selects that font.
int32_t cSubmitRender::ReleaseFont(int32_t* handle) {
    if (handle == nullptr) return 0;
    cFontManager* fonts = GetFontManager();
    const int32_t count = fonts != nullptr && *handle != -1 ? fonts->Release(*handle) : 0;
    *handle = -1;
    return count;
}

void cSubmitRender::LoadSystemFont() {
    cFontManager* fonts = GetFontManager();
    // Cleared first, so that no old handle remains when there is no font manager.
    mSystemFont = -1;
    if (fonts == nullptr) return;
    // The system font's tables live in the font heap for the whole run.
    cMemSystem::PushResourceHeap(CURRENT_ALLOCATION_HEAP_STACK, fonts->GetFontHeap(), MEM_PERM);
    mSystemFont = fonts->LoadFont(SYSTEM_FONT_PATH);
    // Popped before the result is tested, so a failed load also leaves the heap stack as it was.
    cMemSystem::PopResourceHeap(CURRENT_ALLOCATION_HEAP_STACK);
    if (mSystemFont == -1) dbPrintf("The system font %s could not be loaded: text is not drawn\n", SYSTEM_FONT_PATH);
}

void cSubmitRender::ReleaseSystemFont() { ReleaseFont(&mSystemFont); }

// ---- Text drawing ----

void cSubmitRender::DrawText(int32_t font, COORD3& pen, const float* colour, cUtf8String* text, int32_t first,
                             int32_t last, const tTextDrawArguments& arguments, float size, const MATRIX44& matrix,
                             float horizontalScale) {
    // The pen is in fractions of the render target and is moved along x past the drawn glyphs, so
    // a caller can go on with another string from there. Its y and z stay as they were.
    cFontManager* fonts = GetFontManager();
    if (fonts == nullptr || text == nullptr || text->GetStart() == nullptr || colour == nullptr) return;
    // A range beyond the text is cut to it: the walk below never passes the terminator.
    first = std::max(first, 0);
    // Also catches the empty string, which the overloads for C strings pass as last = -1.
    if (last < first) return;
    int32_t room = 0;
    // Room is counted in glyphs. Nothing is reserved until AllocateTextGlyphs at the end, so the
    // early returns below use up no space, and no other text may be written in between.
    uint8_t* vertices = GetFreeTextGlyphs(&room);
    if (vertices == nullptr || room <= 0) return;
    // Remembered before the handle is replaced, because the system font also ignores
    // horizontalScale and the viewport aspect.
    const bool systemFont = font == -1;
    if (systemFont) font = mSystemFont;
    const tTexture* texture = GetTexture(fonts->GetFontTexture(font));
    if (fonts->GetFont(font) == nullptr || texture == nullptr) return;

    const int32_t renderTarget = GetCurrentRenderTargetNumber();
    const tTargetSize targetSize = GetRenderTargetSize(renderTarget);
    if (targetSize.mWidth <= 0.0f || targetSize.mHeight <= 0.0f) return;
    float scale = horizontalScale;
    if (systemFont)
        scale = 1.0f;
    else if (scale == 0.0f)
        scale = GetViewportAspect(renderTarget, GetCurrentViewportNumber());
    const float px = 1.0f / targetSize.mWidth;
    const float py = 1.0f / targetSize.mHeight;
    // The size of the whole font texture on the target; a glyph's share of it follows from its
    // texture coordinates. With a 256 texel wide texture, a 1280 wide target and both scales 1
    // this is 0.2, and a glyph spanning 0.125 of the texture is 0.025 wide, or 32 pixels.
    const float boxWidth = static_cast<float>(texture->mHWTexture.mWidth) * scale * px * size;
    const float boxHeight = static_cast<float>(texture->mHWTexture.mHeight) * py * size;

    int32_t glyphs = 0;
    uint32_t previous = 0;
    const char* cursor = text->Offset(first);
    // The index counts characters, not glyphs, and last is included. Characters that draw nothing
    // still use up the range, and text that outgrows the room is cut off at the last glyph that
    // fits.
    for (int32_t i = first; i <= last && glyphs < room && *cursor != '\0'; ++i) {
        // Decoding also moves the cursor on, the only step in the loop that does, so it has to
        // come before each continue.
        const uint32_t code = DecodeUtf8Char(cursor);
        const tFontGlyph* glyph = fonts->FindGlyph(font, code);
        // A line feed without a glyph is skipped rather than drawn as "_". It starts no new line,
        // and previous keeps the character before it for the next kerning lookup.
        if (glyph == nullptr && code == LINE_FEED) continue;
        if (glyph == nullptr) glyph = fonts->FindGlyph(font, MISSING_CHARACTER);
        if (glyph == nullptr) continue;  // a font without "_" draws nothing for what it lacks
        // Applied before the corners are computed, so the adjustment shifts this glyph and those
        // after it. The lookup uses the text's own code even when "_" is drawn in its place.
        if (const tFontKerning* kerning = fonts->FindKerning(font, previous, code))
            pen.x += static_cast<float>(kerning->mAdjustment) * px * scale;
        previous = code;
        const float x0 = pen.x + static_cast<float>(glyph->mXOffset) * scale * px;
        const float y0 = pen.y + static_cast<float>(glyph->mYOffset) * py * size;
        const float x1 = x0 + (glyph->mRight - glyph->mLeft) * boxWidth;
        const float y1 = y0 + (glyph->mBottom - glyph->mTop) * boxHeight;
        // Four vertices per glyph, counted from the start of the free space. The corners run round
        // the outline of the quad, as a quad list needs.
        uint8_t* quad = vertices + static_cast<size_t>(glyphs) * 4 * TEXT_VERTEX_STRIDE;
        WriteTextVertex(quad, matrix, x0, y0, pen.z, glyph->mLeft, glyph->mTop);
        WriteTextVertex(quad + TEXT_VERTEX_STRIDE, matrix, x0, y1, pen.z, glyph->mLeft, glyph->mBottom);
        WriteTextVertex(quad + 2 * TEXT_VERTEX_STRIDE, matrix, x1, y1, pen.z, glyph->mRight, glyph->mBottom);
        WriteTextVertex(quad + 3 * TEXT_VERTEX_STRIDE, matrix, x1, y0, pen.z, glyph->mRight, glyph->mTop);
        pen.x += static_cast<float>(glyph->mAdvance) * scale * px * size;
        ++glyphs;
    }
    // Leaves before any render state is touched.
    if (glyphs == 0) return;

    // The glyphs already claimed give the position of the new ones in the buffer: with 100 claimed
    // and 5 written, the draw starts at vertex 400 and takes 20.
    const int32_t firstGlyph = GetTextGlyphCount();
    SetTexture(0, fonts->GetFontTexture(font));
    SetTextureState(0, 0);
    SetStreamSource(0, GetSubmitTextVertexBuffer());
    // The reference is held across the draw and given back after it; -1 means none was taken.
    int32_t declaration = AcquireVertexDeclaration(static_cast<uint32_t>(arguments.mShader), arguments.mPass);
    SetVertexDeclaration(declaration);
    // Only what was pushed is popped: a refused push would otherwise pop a caller's set.
    cShaderConstantSetStack* stack = GetShaderConstantSetStack();
    const bool transparency =
        PushedOnto(stack, [&] { PushTransparencyParameters({colour[0], colour[1], colour[2], colour[3]}); });
    bool gamma = false;
    if (cRenderLibShaderConstantManager* constants = GetRenderLibShaderConstantManager())
        gamma = PushedOnto(stack, [&] { constants->PushFinalGamma(gFinalGamma); });
    DrawPrimitives(PRIM_QUAD_LIST, firstGlyph * 4, glyphs * 4, arguments.mDrawStateA, arguments.mDrawStateB,
                   arguments.mShader, arguments.mPass, arguments.mAttach);
    // Popped in reverse order of the pushes, gamma first, as both sit on the same stack.
    if (gamma) PopAndReleaseFinalGamma();
    if (transparency) PopAndReleaseTransparency();
    if (declaration != -1) ReleaseVertexDeclaration(&declaration);
    // Claims the quads just written; without this the next text would overwrite them. It has to
    // follow the reading of firstGlyph, which would otherwise point past them.
    AllocateTextGlyphs(glyphs);
}

void cSubmitRender::DrawText(int32_t font, COORD3& pen, const float* colour, const char* text,
                             const tTextDrawArguments& arguments, float size, float horizontalScale) {
    if (text == nullptr) return;
    cUtf8String string(text);
    DrawText(font, pen, colour, &string, 0, string.CountChars() - 1, arguments, size, MATRIX44{}, horizontalScale);
}

void cSubmitRender::DrawText(int32_t font, COORD3& pen, const float* colour, const char* text, int32_t count,
                             const tTextDrawArguments& arguments, float size, const MATRIX44& matrix,
                             float horizontalScale) {
    if (text == nullptr) return;
    cUtf8String string(text);
    // The count is in characters, not bytes. Zero draws nothing, and too large a count ends at the
    // terminator.
    DrawText(font, pen, colour, &string, 0, count - 1, arguments, size, matrix, horizontalScale);
}

// ---- Text measurement ----

void cSubmitRender::MeasureText(int32_t renderTarget, int32_t viewport, int32_t font, cUtf8String* text, int32_t first,
                                int32_t last, const float* scale, float* output) {
    // Both ends are included, so 2 to 4 is three characters. An empty range returns before output
    // is cleared and leaves the caller's values in place.
    const int32_t count = last - first + 1;
    if (text == nullptr || text->GetStart() == nullptr || count <= 0 || scale == nullptr || output == nullptr) return;
    cFontManager* fonts = GetFontManager();
    float aspect = GetViewportAspect(renderTarget, viewport);
    if (font == -1) {
        font = mSystemFont;
        aspect = 1.0f;
    }
    output[0] = output[1] = 0.0f;
    const tTargetSize targetSize = GetRenderTargetSize(renderTarget);
    const tTexture* texture = fonts != nullptr ? GetTexture(fonts->GetFontTexture(font)) : nullptr;
    // A target without size (no colour target) or a font without texture measures as nothing.
    if (targetSize.mWidth <= 0.0f || targetSize.mHeight <= 0.0f || texture == nullptr) return;
    const float px = 1.0f / targetSize.mWidth;
    const float py = 1.0f / targetSize.mHeight;
    const float glyphHeight = static_cast<float>(texture->mHWTexture.mHeight) * py * scale[1];
    // The height starts from the digit "0", so text of low characters still gets a usual line
    // height. With "0" 32 texels high, an offset of 4 and a target 720 high, scale 1 gives (32 +
    // 8) / 720, about 0.056. A first character outside the text keeps this height with width 0.
    if (const tFontGlyph* zero = fonts->FindGlyph(font, '0'))
        output[1] = glyphHeight * (zero->mBottom - zero->mTop) + 2.0f * py * static_cast<float>(zero->mYOffset);
    // A first character before the text or past its end measures nothing.
    if (first < 0 || first >= text->CountChars()) return;
    const char* cursor = text->Offset(first);
    uint32_t previous = 0;
    for (int32_t i = 0; i < count && *cursor != '\0'; ++i) {
        const uint32_t code = DecodeUtf8Char(cursor);
        const tFontGlyph* glyph = fonts->FindGlyph(font, code);
        if (glyph == nullptr) continue;
        output[0] += static_cast<float>(glyph->mAdvance) * scale[0] * px * aspect;
        const float offset = static_cast<float>(glyph->mYOffset) * py;
        // The height is the largest over the glyphs, not a sum, so line feeds do not add lines.
        output[1] = std::max(output[1], (glyph->mBottom - (offset + glyph->mTop)) * glyphHeight + offset);
        // Added after the advance, while DrawText applies it before; the total is the same in
        // either order.
        if (const tFontKerning* kerning = fonts->FindKerning(font, previous, code))
            output[0] += static_cast<float>(kerning->mAdjustment) * px * aspect;
        previous = code;
    }
}

void cSubmitRender::MeasureTextRange(int32_t renderTarget, int32_t viewport, int32_t font, cUtf8String* text,
                                     int32_t first, int32_t last, float scale, float* output) {
    if (text == nullptr) return;
    const float pair[2] = {scale, scale};
    MeasureText(renderTarget, viewport, font, text, first, last, pair, output);
}

void cSubmitRender::MeasureString(int32_t renderTarget, int32_t viewport, int32_t font, const char* text,
                                  int32_t length, float scale, float* output) {
    const float pair[2] = {scale, scale};
    MeasureStringScaled(renderTarget, viewport, font, text, length, pair, output);
}

void cSubmitRender::MeasureStringScaled(int32_t renderTarget, int32_t viewport, int32_t font, const char* text,
                                        int32_t length, const float* scale, float* output) {
    if (text == nullptr) return;
    cUtf8String string(text);
    MeasureText(renderTarget, viewport, font, &string, 0, length - 1, scale, output);
}

void cSubmitRender::MeasureWholeString(int32_t renderTarget, int32_t viewport, int32_t font, const char* text,
                                       float scale, float* output) {
    if (text == nullptr) return;
    // The length is in bytes, which is never less than the number of characters, so the walk ends
    // at the terminator: "é" counts 2 but is decoded once.
    MeasureString(renderTarget, viewport, font, text, static_cast<int32_t>(std::strlen(text)), scale, output);
}
