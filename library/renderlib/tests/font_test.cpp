// Fonts: the .qzf loader's checks and character index, glyph and kerning lookups, releases, the glyph
// quads text drawing writes into the frame's text buffer, and text measurement.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "library/renderlib/common/commandbuffer.h"
#include "library/renderlib/common/fontmanager.h"
#include "library/renderlib/common/renderobject.h"
#include "library/renderlib/common/shaderconstantset.h"
#include "library/renderlib/common/texturemanager.h"
#include "library/renderlib/testing/rendertesting.h"
#include "library/systemlib/common/asyncfilesystem.h"
#include "library/systemlib/common/filesystem.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/thread.h"
#include "library/systemlib/common/utf8.h"
#include "library/systemlib/testing/testsupport.h"
#include "tools/renderdata/renderdata.h"

namespace {

using renderdata::tBytes;
using renderdata::tFontFile;
using testsupport::cAssertRecorder;

// Runs the font code on a null device, so results are read back from memory instead of from a
// screen. Most tests build a font image in memory, load it through the font manager and then look
// up, draw or measure with the handle they get. Drawn quads are copied out of the frame's text
// buffer and compared with boxes worked out from the sample font's cell grid. The fixture opens a
// frame and selects a pass before the test body runs, and gtest builds a new fixture for each
// test. Positions are fractions of the target: an advance of 6 texels is 6 / 640 = 0.009375.
constexpr float TARGET_WIDTH = 640.0f;
constexpr float TARGET_HEIGHT = 320.0f;
constexpr float PX = 1.0f / TARGET_WIDTH;
constexpr float PY = 1.0f / TARGET_HEIGHT;
// Converts texels to texture coordinates, whereas PX and PY convert them to fractions of the
// render target; the two units must not be mixed.
constexpr float TEXEL = 1.0f / renderdata::SAMPLE_FONT_TEXTURE_SIZE;

// The sample font's glyph box of a code in texture coordinates: left, top, right, bottom.
struct tBox {
    float mLeft, mTop, mRight, mBottom;
};
// Cells run 16 to a row, starting at code 32. 'V' is 86, so its cell is 54: column 6, row 3. A
// code below 32 would give a negative cell, so callers pass printable codes.
tBox SampleBox(uint32_t code) {
    const int32_t cell = static_cast<int32_t>(code) - 32;
    const float left = static_cast<float>((cell % 16) * renderdata::SAMPLE_FONT_CELL_WIDTH);
    const float top = static_cast<float>((cell / 16) * renderdata::SAMPLE_FONT_CELL_HEIGHT);
    return {left * TEXEL, top * TEXEL, (left + renderdata::SAMPLE_FONT_BOX_WIDTH) * TEXEL,
            (top + renderdata::SAMPLE_FONT_BOX_HEIGHT) * TEXEL};
}

// One glyph vertex as the text buffer holds it.
struct tTextVertex {
    // Draw copies buffer bytes straight into this struct, so the field order and the tight packing
    // matter: five floats make 20 bytes, and four such vertices make one glyph.
    float mX, mY, mZ, mU, mV;
};

// A render object on the null device with render target 2 drawing into a 640 x 320 colour target
// through one viewport of four layers, the pass (2, 0, 0) selected and the text buffers made.
class FontTest : public ::testing::Test {
protected:
    // The recorder is cleared first so that an assert left over from earlier is not counted
    // against this test. In gtest a failed ASSERT here skips the test body, but TearDown still
    // runs.
    void SetUp() override {
        cAssertRecorder::Clear();
        ASSERT_TRUE(mObject.IsCreated());
        mRender = cDrawRender::DrawInstance();
        mFonts = mRender->GetFontManager();
        ASSERT_NE(mFonts, nullptr);
        ASSERT_TRUE(mRender->InitViewportPools(64, cSubmitRender::MAX_DRAW_NODES, 16, 64));
        mRender->InitRenderTarget(2, 1, "text");
        mRender->SetViewportInfo(2, 0, 4, "screen");
        mRender->SetRenderTargetInfo(2, 0, mRender->CreateRenderTarget(640, 320, 20, 0, 0, 0));
        InitThreads();
        ASSERT_TRUE(mRender->Init());
        // The frame stays open for the whole test body, so glyph counts and free room carry over
        // from one draw to the next within a test.
        mRender->BeginFrame(0.016f);
        ASSERT_TRUE(mRender->SetRenderPass(2, 0, 0, 0, 0, 0, nullptr, nullptr));
    }
    // Undoes SetUp in reverse: the renderer was initialised after the threads, so it is shut down
    // before them.
    void TearDown() override {
        mRender->Shutdown();
        ShutdownThreads();
        cAssertRecorder::Clear();
    }

    // Returns -2 when the image itself cannot be built, which keeps that apart from the loader's
    // own -1. A test expecting a refusal therefore cannot pass because of a broken image.
    int32_t Load(const tFontFile& font) {
        tBytes image;
        if (!renderdata::MakeFontImage(font, &image)) return -2;
        return mFonts->LoadFontFromImage(image.data(), image.size(), "data/fonts/test.qzf");
    }
    // Takes raw archive entries instead of a font description, so a test can drop or damage a
    // single entry. The path differs from the one in Load so that the log can be searched for it.
    int32_t LoadEntries(const std::vector<renderdata::tNamedImage>& entries) {
        tBytes image;
        if (!renderdata::MakeTextureSetImage(entries, &image)) return -2;
        return mFonts->LoadFontFromImage(image.data(), image.size(), "data/fonts/bad.qzf");
    }
    // Draws with a font loaded from the sample and returns the vertices written.
    std::vector<tTextVertex> Draw(int32_t font, COORD3& pen, const char* text, int32_t first, int32_t last,
                                  float horizontalScale = 1.0f, const MATRIX44& matrix = MATRIX44{}) {
        // The write position and the glyph count are taken before drawing, because the draw moves
        // both on. Afterwards the difference in count, times four, says how many vertices to copy
        // from the old position.
        int32_t room = 0;
        const uint8_t* staging = mRender->GetFreeTextGlyphs(&room);
        const int32_t before = mRender->GetTextGlyphCount();
        cUtf8String string(text);
        const float colour[4] = {1.0f, 0.5f, 0.25f, 1.0f};
        // The pen is passed on by reference, so the caller sees where the text ended.
        mRender->DrawText(font, pen, colour, &string, first, last, cSubmitRender::tTextDrawArguments{}, 1.0f, matrix,
                          horizontalScale);
        // Each draw through this helper also checks that the renderer raised no assert, even when
        // it is expected to write nothing.
        EXPECT_EQ(cAssertRecorder::Take(), std::vector<std::string>{});
        std::vector<tTextVertex> vertices(static_cast<size_t>(mRender->GetTextGlyphCount() - before) * 4);
        if (!vertices.empty()) std::memcpy(vertices.data(), staging, vertices.size() * sizeof(tTextVertex));
        return vertices;
    }
    // The four vertices of a glyph box at (x0, y0) of the given size in texels.
    static void ExpectQuad(const tTextVertex* quad, float x0, float y0, float z, const tBox& box, float width,
                           float height) {
        // Corners go top left, bottom left, bottom right, top right, with y growing downwards in
        // step with v. The positions get a tolerance of 1e-6 because they are sums of rounded
        // steps; one texel is 1 / 640 = 0.0015625, so an error of a whole texel still fails.
        const float x1 = x0 + width, y1 = y0 + height;
        const tTextVertex expected[4] = {{x0, y0, z, box.mLeft, box.mTop},
                                         {x0, y1, z, box.mLeft, box.mBottom},
                                         {x1, y1, z, box.mRight, box.mBottom},
                                         {x1, y0, z, box.mRight, box.mTop}};
        for (int32_t i = 0; i < 4; ++i) {
            EXPECT_NEAR(quad[i].mX, expected[i].mX, 1e-6f) << i;
            EXPECT_NEAR(quad[i].mY, expected[i].mY, 1e-6f) << i;
            EXPECT_FLOAT_EQ(quad[i].mZ, expected[i].mZ) << i;
            EXPECT_FLOAT_EQ(quad[i].mU, expected[i].mU) << i;
            EXPECT_FLOAT_EQ(quad[i].mV, expected[i].mV) << i;
        }
    }

    // Owns the render object. The two pointers below are borrowed from it in SetUp and are not
    // deleted here.
    rendertesting::cNullRenderObject mObject;
    cDrawRender* mRender = nullptr;
    cFontManager* mFonts = nullptr;
};

// ---- Loading ----

TEST_F(FontTest, SampleFontIndexesItsPrintableCodesOnly) {
    const int32_t font = Load(renderdata::MakeSampleFont());
    ASSERT_GE(font, 0);
    const tFont* record = mFonts->GetFont(font);
    ASSERT_NE(record, nullptr);
    // Codes 32 to 126 inclusive make 126 - 32 + 1 = 95 glyphs, so the glyph for a code sits at
    // code - 32.
    EXPECT_EQ(record->mGlyphs.mCount, 95);
    for (int32_t code = 0; code < 256; ++code) {
        const tFontCharacterIndex& entry = record->mIndex[code];
        if (code < 32 || code > 126) {
            EXPECT_EQ(entry.mFirstGlyph, -1) << code;
            EXPECT_EQ(entry.mGlyphCount, 0) << code;
        } else {
            EXPECT_EQ(entry.mFirstGlyph, code - 32) << code;
            EXPECT_EQ(entry.mGlyphCount, 1) << code;
        }
        EXPECT_EQ(entry.mReserved[0] | entry.mReserved[1], 0) << code;
    }
    const tFontGlyph* a = mFonts->FindGlyph(font, 'A');
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->mCode, static_cast<uint32_t>('A'));
    EXPECT_FLOAT_EQ(a->mLeft, SampleBox('A').mLeft);
    EXPECT_FLOAT_EQ(a->mBottom, SampleBox('A').mBottom);
    EXPECT_EQ(a->mAdvance, renderdata::SAMPLE_FONT_ADVANCE);
    // The low byte finds the entry; the whole code must match.
    EXPECT_EQ(mFonts->FindGlyph(font, 0x141), nullptr);
    // Code 200 fails in another way than 0x141: its index entry is empty, so there is no glyph to
    // compare with.
    EXPECT_EQ(mFonts->FindGlyph(font, 200), nullptr);
    ASSERT_NE(mFonts->FindKerning(font, 'A', 'V'), nullptr);
    EXPECT_EQ(mFonts->FindKerning(font, 'A', 'V')->mAdjustment, -1);
    // Pairs are ordered: the adjustment for "A" then "V" says nothing about "V" then "A".
    EXPECT_EQ(mFonts->FindKerning(font, 'V', 'A'), nullptr);
    const tTexture* texture = mRender->GetTexture(mFonts->GetFontTexture(font));
    ASSERT_NE(texture, nullptr);
    // The texture takes its name from the font's path, without folder and extension:
    // "data/fonts/test.qzf" gives "test".
    EXPECT_STREQ(texture->mName, "test");
    EXPECT_EQ(texture->mHWTexture.mWidth, renderdata::SAMPLE_FONT_TEXTURE_SIZE);
}

TEST_F(FontTest, CodesSharingTheirLowByteShareOneIndexEntry) {
    tFontFile font = renderdata::MakeSampleFont();
    // 0x41 and 0x141 share the low byte 0x41 and stand next to each other, because an index entry
    // is a first glyph and a count and so can describe just one unbroken run. Different advances
    // (6, 7, 8) show which glyph a lookup returned.
    font.mGlyphs = {{0x41, 0.0f, 0.0f, 0.1f, 0.1f, 6, 0, 0},
                    {0x141, 0.2f, 0.0f, 0.3f, 0.1f, 7, 1, 2},
                    {0x42, 0.4f, 0.0f, 0.5f, 0.1f, 8, 0, 0}};
    font.mKerning.clear();
    const int32_t handle = Load(font);
    ASSERT_GE(handle, 0);
    const tFont* record = mFonts->GetFont(handle);
    EXPECT_EQ(record->mIndex[0x41].mFirstGlyph, 0);
    EXPECT_EQ(record->mIndex[0x41].mGlyphCount, 2);
    EXPECT_EQ(record->mIndex[0x42].mFirstGlyph, 2);
    EXPECT_EQ(record->mIndex[0x42].mGlyphCount, 1);
    ASSERT_NE(mFonts->FindGlyph(handle, 0x141), nullptr);
    // Both glyphs are reached through entry 0x41, so the lookup has to walk the run and compare
    // whole codes; stopping at the first glyph would give 6 here.
    EXPECT_EQ(mFonts->FindGlyph(handle, 0x141)->mAdvance, 7);
    EXPECT_EQ(mFonts->FindGlyph(handle, 0x141)->mYOffset, 2);
    EXPECT_EQ(mFonts->FindGlyph(handle, 0x41)->mAdvance, 6);
    // No pairs: the kerning data is neither there nor needed.
    EXPECT_EQ(record->mKerning.mCount, 0);
    EXPECT_EQ(record->mKerning.mEntries, nullptr);
    EXPECT_EQ(mFonts->FindKerning(handle, 0x41, 0x42), nullptr);
}

TEST_F(FontTest, MalformedArchivesLoadNothingAndKeepNoRecord) {
    // Each bad archive is this good one with a single entry removed or replaced, so a refusal can
    // be put down to that one change.
    const std::vector<renderdata::tNamedImage> good = renderdata::FontEntries(renderdata::MakeSampleFont());
    auto without = [&](const char* name) {
        std::vector<renderdata::tNamedImage> entries;
        for (const renderdata::tNamedImage& entry : good)
            if (entry.mName != name) entries.push_back(entry);
        return entries;
    };
    auto with = [&](const char* name, tBytes bytes) {
        std::vector<renderdata::tNamedImage> entries = good;
        for (renderdata::tNamedImage& entry : entries)
            if (entry.mName == name) entry.mBytes = bytes;
        return entries;
    };
    // Headers are two little-endian 32-bit words with the count first. Four 0xFF bytes read as -1,
    // which as an unsigned number would look like a huge count.
    const tBytes negative = {0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0};
    // One more than the 95 glyphs present, so the data falls one record short.
    const tBytes tooMany = {96, 0, 0, 0, 0, 0, 0, 0};
    const tBytes twoPairs = {2, 0, 0, 0, 0, 0, 0, 0};
    tBytes notFinite;
    for (const renderdata::tNamedImage& entry : good)
        if (entry.mName == "_FONTDATA_") notFinite = entry.mBytes;
    // Guards the copy below, which overwrites bytes 4 to 7 of the glyph data.
    ASSERT_GE(notFinite.size(), 8u);
    // These bytes are 0x7FC00000 in little-endian order, a quiet NaN. They go in at offset 4, just
    // behind the glyph's 32-bit code.
    const uint8_t nan[4] = {0x00, 0x00, 0xC0, 0x7F};  // the first glyph's left edge
    std::copy(nan, nan + 4, notFinite.begin() + 4);
    const struct {
        const char* mName;
        std::vector<renderdata::tNamedImage> mEntries;
    } cases[] = {
        {"no texture", without("_TEXTURE_")},
        {"no font header", without("_FONTHEADER_")},
        {"a one-word font header", with("_FONTHEADER_", {95, 0, 0, 0})},
        {"a negative glyph count", with("_FONTHEADER_", negative)},
        {"glyph data shorter than its count", with("_FONTHEADER_", tooMany)},
        {"no font data", without("_FONTDATA_")},
        {"no kerning header", without("_KERNINGHEADER_")},
        {"a negative kerning count", with("_KERNINGHEADER_", negative)},
        {"kerning data shorter than its count", with("_KERNINGHEADER_", twoPairs)},
        {"no kerning data for its count", without("_KERNINGDATA_")},
        {"a glyph rectangle that is not finite", with("_FONTDATA_", notFinite)},
    };
    // Counted before the loop because the renderer may hold textures of its own. A failed load
    // must bring the count back to this figure at once.
    const int32_t textures = mRender->GetTextureManager()->GetCount();
    for (const auto& test : cases) {
        // The output is captured to check that the log names the file that was refused.
        testing::internal::CaptureStdout();
        EXPECT_EQ(LoadEntries(test.mEntries), -1) << test.mName;
        EXPECT_NE(testing::internal::GetCapturedStdout().find("data/fonts/bad.qzf"), std::string::npos) << test.mName;
        EXPECT_EQ(mFonts->GetCount(), 0) << test.mName;
        EXPECT_EQ(mRender->GetTextureManager()->GetCount(), textures) << test.mName;
    }
    // The counterpart to the failures: a kerning count of zero is valid even with kerning data
    // still in the archive. Handle 0 also shows that the refused loads used up no slot.
    EXPECT_EQ(LoadEntries(with("_KERNINGHEADER_", {0, 0, 0, 0, 0, 0, 0, 0})), 0);
}

TEST_F(FontTest, ReleaseFreesTheTablesAndTheTextureAFrameLater) {
    const int32_t first = Load(renderdata::MakeSampleFont());
    ASSERT_GE(first, 0);
    // The font now has two references, so the first release below returns 1 and leaves the record
    // in place.
    mFonts->AddReference(first);
    int32_t handle = first;
    const int32_t texture = mFonts->GetFontTexture(first);
    EXPECT_EQ(mRender->ReleaseFont(&handle), 1);
    EXPECT_EQ(handle, -1);
    EXPECT_NE(mFonts->GetFont(first), nullptr);
    const int32_t queued = mRender->GetTextureReleaseCount();
    // The release set the caller's handle to -1, so it has to be restored before the second
    // reference can be given back.
    handle = first;
    EXPECT_EQ(mRender->ReleaseFont(&handle), 0);
    EXPECT_EQ(mFonts->GetFont(first), nullptr);
    EXPECT_EQ(mFonts->FindGlyph(first, 'A'), nullptr);
    // The draw thread may still draw this frame's text with it.
    EXPECT_EQ(mRender->GetTextureReleaseCount(), queued + 1);
    EXPECT_NE(mRender->GetTexture(texture), nullptr);
    cDrawRender::WaitForAllDrawsFinished();
    EXPECT_EQ(mRender->GetTexture(texture), nullptr);
    EXPECT_EQ(mRender->ReleaseFont(&handle), 0);  // -1 does nothing
}

TEST_F(FontTest, TableOfSixteenFontsRefusesTheSeventeenth) {
    const tFontFile sample = renderdata::MakeSampleFont();
    // The same image under the same path takes a new record on each load, so sixteen loads fill
    // the table.
    for (int32_t i = 0; i < 16; ++i) ASSERT_GE(Load(sample), 0) << i;
    testing::internal::CaptureStdout();
    EXPECT_EQ(Load(sample), -1);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(mFonts->GetCount(), 16);
}

TEST_F(FontTest, SystemFontLoadsFromTheDataFolderUnderTheFontHeap) {
    ASSERT_NE(CreateAsyncFileSystem(288), nullptr);
    testsupport::cTempFolder folder;
    // An ASSERT inside the helper returns from the helper alone; this wrapper ends the test as
    // well, before it uses a font that did not load.
    ASSERT_NO_FATAL_FAILURE(rendertesting::LoadSampleSystemFont(*mRender, folder));
    const int32_t font = mRender->GetSystemFont();
    ASSERT_GE(font, 0);
    const tFont* record = mFonts->GetFont(font);
    // Both tables have to come from the font heap, not from whichever heap is current while the
    // file is read.
    EXPECT_TRUE(cMemSystem::IsInHeap(mFonts->GetFontHeap(), record->mGlyphs.mEntries));
    EXPECT_TRUE(cMemSystem::IsInHeap(mFonts->GetFontHeap(), record->mKerning.mEntries));
    EXPECT_EQ(cMemSystem::GetHeapSize(mFonts->GetFontHeap()), cFontManager::FONT_HEAP_BYTES);
    EXPECT_STREQ(cMemSystem::GetHeapName(mFonts->GetFontHeap()), "Render Font Heap");
    // Font -1 is the system font.
    COORD3 pen{0.0f, 0.0f, 0.0f};
    EXPECT_EQ(Draw(-1, pen, "A", 0, 0).size(), 4u);
    // It measures with the aspect 1 whatever the viewport's shape (2 here).
    float output[2] = {};
    mRender->MeasureWholeString(2, 0, -1, "AB", 1.0f, output);
    // Two advances of 6 texels give 12. With the viewport's aspect of 2 applied the width would be
    // 24.
    EXPECT_NEAR(output[0], 12.0f * PX, 1e-6f);
    mRender->ReleaseSystemFont();
    EXPECT_EQ(mRender->GetSystemFont(), -1);
    // Without the file: -1, logged.
    testing::internal::CaptureStdout();
    mRender->LoadSystemFont();
    EXPECT_NE(testing::internal::GetCapturedStdout().find("arial.qzf"), std::string::npos);
    EXPECT_EQ(mRender->GetSystemFont(), -1);
    // Neither the released font nor the failed load leaves a record behind.
    EXPECT_EQ(mFonts->GetCount(), 0);
    cFileSystem::Shutdown();
}

// ---- Drawing ----

TEST_F(FontTest, GlyphQuadsFollowThePenWithAdvanceAndKerning) {
    const int32_t font = Load(renderdata::MakeSampleFont());
    ASSERT_GE(font, 0);
    COORD3 pen{0.1f, 0.2f, 0.5f};
    // Two glyphs must end up in a single draw node, so the count is taken before the draw and may
    // grow by one.
    const int32_t nodes = mRender->GetDrawNodeCount();
    const std::vector<tTextVertex> vertices = Draw(font, pen, "AV", 0, 1);
    ASSERT_EQ(vertices.size(), 8u);
    const float width = 6.0f * PX, height = 8.0f * PY;
    ExpectQuad(&vertices[0], 0.1f, 0.2f, 0.5f, SampleBox('A'), width, height);
    // ("A", "V") moves the pen one texel back before "V".
    ExpectQuad(&vertices[4], 0.1f + 5.0f * PX, 0.2f, 0.5f, SampleBox('V'), width, height);
    // 6 for "A", -1 for the pair, 6 for "V" make 11 texels. The pen's y is compared exactly
    // because drawing a line must not touch it.
    EXPECT_NEAR(pen.x, 0.1f + 11.0f * PX, 1e-6f);
    EXPECT_EQ(pen.y, 0.2f);
    EXPECT_EQ(mRender->GetDrawNodeCount(), nodes + 1);

    // The horizontal scale widens boxes, advances and kerning; the matrix moves the vertices. The draw
    // takes its quads from the frame's first free glyph.
    pen = {0.0f, 0.0f, 0.0f};
    // Remembers where the second draw's commands begin, so the walk below does not pick up those
    // of the first.
    const uint32_t from = mRender->GetCommandBuffer()->GetWritePosition();
    const std::vector<tTextVertex> wide = Draw(font, pen, "AV", 0, 1, 2.0f, MATRIX44::MakeTranslation({1, 2, 3}));
    ASSERT_EQ(wide.size(), 8u);
    const uint32_t* words = mRender->GetCommandBuffer()->GetSubmitBuffer();
    std::vector<uint32_t> draws;
    // Steps from one command header to the next by the length stored in each, since stepping word
    // by word could take an argument for a header.
    for (uint32_t at = from; at < mRender->GetCommandBuffer()->GetWritePosition(); at += GetCommandLength(words[at]))
        if (CommandOpcode(words[at]) == CMD_DRAW)
            draws.insert(draws.end(), {CommandArgument(words[at]), words[at + 1], words[at + 2]});
    // The first draw filled vertices 0 to 7, so this one starts at vertex 8 and covers 8 vertices.
    // Comparing the whole list also proves that there was exactly one draw.
    EXPECT_EQ(draws, (std::vector<uint32_t>{PRIM_QUAD_LIST, 8, 8}));
    // "V" starts at (6 - 1) * 2 = 10 texels, moved by the matrix to x = 1. The box is twice as
    // wide, but its height keeps its size.
    ExpectQuad(&wide[4], 1.0f + 10.0f * PX, 2.0f, 3.0f, SampleBox('V'), 2.0f * width, height);
    // The pen stays in text space: (6 - 1 + 6) * 2 = 22 texels, without the matrix's translation.
    EXPECT_NEAR(pen.x, 22.0f * PX, 1e-6f);
}

TEST_F(FontTest, MissingCharactersDrawTheUnderscoreAndLineFeedsNothing) {
    const int32_t font = Load(renderdata::MakeSampleFont());
    COORD3 pen{0.0f, 0.0f, 0.0f};
    // "é" has no glyph: "_" stands in; the line feed moves nothing.
    const std::vector<tTextVertex> vertices = Draw(font, pen, "\xC3\xA9\nB", 0, 2);
    ASSERT_EQ(vertices.size(), 8u);
    EXPECT_FLOAT_EQ(vertices[0].mU, SampleBox('_').mLeft);
    ExpectQuad(&vertices[4], 6.0f * PX, 0.0f, 0.0f, SampleBox('B'), 6.0f * PX, 8.0f * PY);
    EXPECT_NEAR(pen.x, 12.0f * PX, 1e-6f);

    // A font without "_" skips what it lacks.
    tFontFile sparse = renderdata::MakeSampleFont();
    sparse.mGlyphs.erase(sparse.mGlyphs.begin() + ('_' - 32));
    const int32_t without = Load(sparse);
    pen = {0.0f, 0.0f, 0.0f};
    EXPECT_EQ(Draw(without, pen, "_A", 0, 1).size(), 4u);
    // A skipped character does not advance the pen either, so just the 6 texels of "A" remain.
    EXPECT_NEAR(pen.x, 6.0f * PX, 1e-6f);
}

TEST_F(FontTest, RangesAreCutToTheTextAndEmptyOnesDrawNothing) {
    const int32_t font = Load(renderdata::MakeSampleFont());
    // Both ends of a range are inclusive, so 1..1 is one glyph. A first of -5 is moved up to 0 and
    // a last of 100 down to 2, while a reversed range or one starting past the end draws nothing.
    const struct {
        const char* mText;
        int32_t mFirst, mLast;
        size_t mGlyphs;
    } cases[] = {
        {"ABC", 0, 2, 3}, {"ABC", 1, 1, 1}, {"ABC", 0, 100, 3}, {"ABC", -5, 0, 1},
        {"ABC", 2, 1, 0}, {"ABC", 3, 5, 0}, {"", 0, 0, 0},
    };
    for (const auto& test : cases) {
        COORD3 pen{0.0f, 0.0f, 0.0f};
        EXPECT_EQ(Draw(font, pen, test.mText, test.mFirst, test.mLast).size(), test.mGlyphs * 4)
            << test.mText << " " << test.mFirst << ".." << test.mLast;
    }
    COORD3 pen{0.0f, 0.0f, 0.0f};
    const float colour[4] = {1, 1, 1, 1};
    const int32_t glyphs = mRender->GetTextGlyphCount();
    // The cast picks the overload taking a cUtf8String, as a bare nullptr would fit the plain text
    // form too. Draw cannot be used here because it builds a string from its text.
    mRender->DrawText(font, pen, colour, static_cast<cUtf8String*>(nullptr), 0, 1, {}, 1.0f, MATRIX44{}, 1.0f);
    mRender->DrawText(7, pen, colour, "AB", {}, 1.0f, 1.0f);  // no such font
    EXPECT_EQ(mRender->GetTextGlyphCount(), glyphs);
}

TEST_F(FontTest, ScaleZeroIsTheViewportsAspect) {
    const int32_t font = Load(renderdata::MakeSampleFont());
    mRender->GetViewportInfo(2, 0)->mRect[3] = 0.5f;  // 640 x 160 of the target: aspect 4
    COORD3 pen{0.0f, 0.0f, 0.0f};
    ASSERT_EQ(Draw(font, pen, "A", 0, 0, 0.0f).size(), 4u);
    // The zero is replaced by 4, so the advance becomes 6 * 4 = 24 texels. Halving the viewport's
    // height tells this apart from the whole target's aspect of 2, which would give 12.
    EXPECT_NEAR(pen.x, 24.0f * PX, 1e-6f);
}

TEST_F(FontTest, FrameCapacityStopsTheGlyphs) {
    const int32_t font = Load(renderdata::MakeSampleFont());
    int32_t room = 0;
    mRender->GetFreeTextGlyphs(&room);
    // Leaves room for exactly one more glyph, so the next draw hits the limit in the middle of its
    // text.
    const std::string text(static_cast<size_t>(room) - 1, 'A');
    COORD3 pen{0.0f, 0.0f, 0.0f};
    EXPECT_EQ(Draw(font, pen, text.c_str(), 0, room).size(), static_cast<size_t>(room - 1) * 4);
    // "B" takes the last place; "C" and "D" are dropped without an assert.
    EXPECT_EQ(Draw(font, pen, "BCD", 0, 2).size(), 4u);
    const float advanced = pen.x;
    EXPECT_TRUE(Draw(font, pen, "E", 0, 0).empty());
    // A glyph that does not fit leaves the pen alone as well.
    EXPECT_EQ(pen.x, advanced);
    EXPECT_EQ(mRender->GetTextGlyphCount(), room);
    EXPECT_GE(mRender->GetTextGlyphHighWaterMark(), room);
}

// ---- Measuring ----

TEST_F(FontTest, MeasuresWidthWithAdvanceAndKerningAndHeightFromTheTallestGlyph) {
    tFontFile sample = renderdata::MakeSampleFont();
    const int32_t font = Load(sample);
    const float scale[2] = {2.0f, 3.0f};
    // A glyph's height in texture coordinates times this factor gives its height on the target;
    // the 3 is the vertical scale.
    const float glyphHeight = 128.0f * PY * 3.0f;  // V
    const float zeroHeight = glyphHeight * 8.0f * TEXEL;
    const struct {
        const char* mText;
        int32_t mFirst, mLast;
        float mWidth;
    } cases[] = {
        // Kerning is not scaled; a character without a glyph adds nothing and is skipped for pairs.
        {"AV", 0, 1, 24.0f * PX - 1.0f * PX},
        {"A\xC3\xA9V", 0, 2, 24.0f * PX - 1.0f * PX},
        {"A", 0, 50, 12.0f * PX},  // the walk stops at the terminator
        {"ABC", -1, 1, 0.0f},      // a first before the text measures nothing
        {"ABC", 3, 4, 0.0f},       // and so does one past its end
    };
    for (const auto& test : cases) {
        cUtf8String string(test.mText);
        // Starting at -1 shows that both values are written even when the width is 0.
        float output[2] = {-1.0f, -1.0f};
        mRender->MeasureText(2, 0, font, &string, test.mFirst, test.mLast, scale, output);
        EXPECT_NEAR(output[0], test.mWidth * 2.0f /* the viewport's aspect */, 1e-6f) << test.mText;
        // The height is expected even for ranges that hold no character, because it starts from
        // the font's "0" glyph and not from the text.
        EXPECT_NEAR(output[1], zeroHeight, 1e-6f) << test.mText;
    }
}

TEST_F(FontTest, MeasuringLeavesTheOutputAloneForNothingToMeasure) {
    const int32_t font = Load(renderdata::MakeSampleFont());
    cUtf8String string("AB");
    // Marker values that measuring would not produce, so an untouched output can be told from one
    // set to zero.
    float output[2] = {7.0f, 8.0f};
    mRender->MeasureText(2, 0, font, &string, 1, 0, nullptr, output);
    mRender->MeasureTextRange(2, 0, font, nullptr, 0, 1, 1.0f, output);
    mRender->MeasureString(2, 0, font, nullptr, 2, 1.0f, output);
    mRender->MeasureWholeString(2, 0, font, nullptr, 1.0f, output);
    EXPECT_EQ(output[0], 7.0f);
    EXPECT_EQ(output[1], 8.0f);
    // A render target without size measures (0, 0).
    mRender->InitRenderTarget(3, 1, "empty");
    mRender->SetViewportInfo(3, 0, 1, "v");
    mRender->MeasureWholeString(3, 0, font, "AB", 1.0f, output);
    EXPECT_EQ(output[0], 0.0f);
    EXPECT_EQ(output[1], 0.0f);
}

TEST_F(FontTest, HeightStartsAtZeroWithoutAZeroGlyphAndGrowsToTheTallestGlyph) {
    tFontFile font = renderdata::MakeSampleFont();
    font.mGlyphs.erase(font.mGlyphs.begin() + ('0' - 32));
    // Removing "0" moved each later glyph down by one, so "A" is now at 'A' - 33 = 32 instead of
    // 33.
    font.mGlyphs['A' - 33].mYOffset = 2;  // "A" reaches two texels lower than the rest
    const int32_t handle = Load(font);
    ASSERT_GE(handle, 0);
    ASSERT_EQ(mFonts->FindGlyph(handle, '0'), nullptr);
    const float scale[2] = {1.0f, 1.0f};
    const float glyphHeight = 128.0f * PY;
    float output[2] = {-1.0f, -1.0f};
    cUtf8String plain("BB");
    mRender->MeasureText(2, 0, handle, &plain, 0, 1, scale, output);
    // With no "0" to start from, the height comes from "B" alone.
    EXPECT_NEAR(output[1], 8.0f * TEXEL * glyphHeight, 1e-6f);
    cUtf8String string("BA");
    mRender->MeasureText(2, 0, handle, &string, 0, 1, scale, output);
    const float offset = 2.0f * PY;
    // The offset is taken off before scaling and added back unscaled. With glyphHeight = 128 / 320
    // = 0.4, "A" adds 2 * PY * (1 - 0.4) = 0.00375 to the height of "B", far above the tolerance.
    EXPECT_NEAR(output[1], (8.0f * TEXEL - offset) * glyphHeight + offset, 1e-6f);
    EXPECT_NEAR(output[0], 12.0f * PX * 2.0f, 1e-6f);
    cUtf8String none("\xC3\xA9");
    mRender->MeasureText(2, 0, handle, &none, 0, 0, scale, output);
    // Measuring does not put "_" in place of a missing character as drawing does, so with no "0"
    // either, both values are zero.
    EXPECT_EQ(output[0], 0.0f);
    EXPECT_EQ(output[1], 0.0f);

    // The MeasureString forms measure the first characters of plain text.
    mRender->MeasureString(2, 0, handle, "BAB", 1, 1.0f, output);
    // The argument 1 is a count, not a last index: one "B" of 6 texels, doubled by the aspect.
    EXPECT_NEAR(output[0], 6.0f * PX * 2.0f, 1e-6f);
}

}  // namespace
