// The zombie sprite manager: a sprite's appearance from its part mask, the cells' hide masks, the
// quads upright and lying, the cells of the sheet with their stand-ins, and what a frame with and
// without sprites renders.
#include "source/common/render/zombiespritemanager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <vector>

#include "library/renderlib/common/model.h"
#include "library/renderlib/common/renderobject.h"
#include "library/renderlib/testing/rendertesting.h"
#include "library/systemlib/testing/testsupport.h"
#include "source/common/core/config.h"
#include "source/common/render/renderview.h"

namespace {

using cSprites = cZombieSpriteManager;

TEST(ZombieSpriteManager, TheAppearanceIsTheFirstGarmentBitNotSetAndTheWidthGrowsWithTheCameraHeight) {
    struct tCase {
        uint64_t mMask;
        int32_t mAppearance;
    };
    const tCase cases[] = {
        {0, 0},
        {1ull << 30, 1},
        {3ull << 30, 2},
        {1ull << 31, 0},
        {0xFull << 30, 4},
        {0x3Full << 30, 0},  // all six set
        {0x1Full << 30, 5},
    };
    for (const tCase& c : cases)
        EXPECT_EQ(cSprites::AppearanceOf(static_cast<uint32_t>(c.mMask), static_cast<uint32_t>(c.mMask >> 32)),
                  c.mAppearance)
            << std::hex << c.mMask;
    const float heights[][2] = {{-5.0f, 0.35f}, {6.0f, 0.35f}, {28.0f, 0.475f}, {50.0f, 0.6f}, {90.0f, 0.6f}};
    for (const auto& h : heights) EXPECT_NEAR(cSprites::WidthFactor(h[0]), h[1], 1e-6f) << h[0];
    EXPECT_NEAR(cSprites::WidthFactor(std::nanf("")), 0.35f, 1e-6f);
}

TEST(ZombieSpriteManager, AnAppearanceHidesTheBlackenedPartsOtherAlternativesAndTheOtherGarments) {
    const uint64_t parts[] = {
        1ull << 2,                  // the whole body row: shown
        1ull << 15,                 // blackened: hidden
        1ull << 16,                 // the first head: shown
        1ull << 17,                 // the second head: hidden
        1ull << 30,                 // garment 0
        1ull << 32,                 // garment 2
        (1ull << 37) | (1ull << 2)  // the first trousers
    };
    EXPECT_EQ(cSprites::HideMaskOf(parts, 7, 0), (1u << 1) | (1u << 3) | (1u << 5));
    EXPECT_EQ(cSprites::HideMaskOf(parts, 7, 2), (1u << 1) | (1u << 3) | (1u << 4));
    EXPECT_EQ(cSprites::HideMaskOf(parts, 7, 5), (1u << 1) | (1u << 3) | (1u << 4) | (1u << 5));
    // Meshes beyond 32 are never hidden.
    std::vector<uint64_t> many(40, 1ull << 15);
    EXPECT_EQ(cSprites::HideMaskOf(many.data(), 40, 0), 0xFFFFFFFFu);
    EXPECT_EQ(cSprites::HideMaskOf(nullptr, 4, 0), 0u);
}

TEST(ZombieSpriteManager, AnUprightSpriteStandsOnItsPositionAndALyingOneLiesAlongTheRightVector) {
    const COORD3 forward(0.0f, 0.0f, 1.0f), up(0.0f, 1.0f, 0.0f);  // right = forward x up = -x
    const float rect[4] = {0.25f, 0.0f, 0.5f, 1.0f};
    const float s = cSprites::WidthFactor(28.0f);
    tZombieSprite sprite;
    sprite.mPosition = COORD3(10.0f, 2.0f, 5.0f);
    tZombieSpriteVertex quad[6];
    cSprites::BuildQuad(sprite, forward, up, s, rect, quad);
    const float half = cSprites::ZOMBIE_HEIGHT * s * 0.5f;
    float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
    for (const tZombieSpriteVertex& v : quad) {
        minX = std::fmin(minX, v.mPosition[0]), maxX = std::fmax(maxX, v.mPosition[0]);
        minY = std::fmin(minY, v.mPosition[1]), maxY = std::fmax(maxY, v.mPosition[1]);
        EXPECT_EQ(v.mPosition[2], 5.0f);
        // Upright: the cell's top at the head.
        EXPECT_EQ(v.mUV[1], v.mPosition[1] > 2.5f ? 0.0f : 1.0f);
        // The right vector is -x: the cell's left edge lies at +x.
        EXPECT_EQ(v.mUV[0], v.mPosition[0] > 10.0f ? 0.25f : 0.5f);
    }
    EXPECT_NEAR(minX, 10.0f - half, 1e-5f);
    EXPECT_NEAR(maxX, 10.0f + half, 1e-5f);
    EXPECT_NEAR(minY, 2.0f, 1e-5f);
    EXPECT_NEAR(maxY, 2.0f + cSprites::ZOMBIE_HEIGHT, 1e-5f);
    // Lying: twice 0.75 x the height along right, the cell turned a quarter (its height along the body).
    sprite.mUpright = 0;
    cSprites::BuildQuad(sprite, forward, up, s, rect, quad);
    minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
    for (const tZombieSpriteVertex& v : quad) {
        minX = std::fmin(minX, v.mPosition[0]), maxX = std::fmax(maxX, v.mPosition[0]);
        minY = std::fmin(minY, v.mPosition[1]), maxY = std::fmax(maxY, v.mPosition[1]);
        EXPECT_EQ(v.mUV[1], v.mPosition[0] < 10.0f ? 0.0f : 1.0f) << "the head end along right";
    }
    EXPECT_NEAR(maxX - minX, 2.0f * 0.75f * 1.828822f, 1e-5f);
    EXPECT_NEAR(maxY - minY, 0.75f * 1.828822f * s, 1e-5f);
}

// The manager on the null display: the sheet's cells, the sprites of a frame and their draws.
class ZombieSpriteManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(rendertesting::BeginFrameTest(mFolder, mHeap, &mSavedFolder));
        ASSERT_NO_FATAL_FAILURE(rendertesting::CreateNullDisplayRender(64, 64, &mRender));
        mRender->InitRenderTarget(cSprites::RENDER_TARGET, cSprites::MAX_NUM_VIEWPORTS, "Zombie Sprites");
        mRender->BeginFrame(1.0f / 60.0f);
    }
    void TearDown() override {
        gConfig.DisableZombieSprites = 0;
        testsupport::cAssertRecorder::Clear();
        DestroyRenderObject();
        cSubmitRender::Instance().Clear();
        rendertesting::EndFrameTest(mSavedFolder);
    }
    testsupport::cTempFolder mFolder;
    testsupport::cTestHeap mHeap{8u << 20, "zombie sprite heap"};
    std::filesystem::path mSavedFolder;
    cDrawRender* mRender = nullptr;
};

TEST_F(ZombieSpriteManagerTest, TheSheetsCellsAreHandedOutInOrderAndAMissingCellTakesItsStandIn) {
    // Too many cells are cut to 90; the low-sprite flag keeps four.
    {
        cSprites sheet(10, false);
        testing::internal::CaptureStdout();
        EXPECT_TRUE(sheet.Init(cSprites::RENDER_TARGET, 16, 64, 120, nullptr));
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(sheet.GetCellCount(), 90);
        EXPECT_TRUE(testsupport::cAssertRecorder::Saw("Increase cZombieSpriteManager::MAX_NUM_VIEWPORTS"));
    }
    cSprites sprites(3, true);
    testing::internal::CaptureStdout();
    ASSERT_TRUE(sprites.Init(cSprites::RENDER_TARGET, 16, 64, 12, nullptr));
    ASSERT_EQ(sprites.GetCellCount(), 4);
    // Set 5: two variations of two appearances fill the four cells; its third appearance has none.
    sprites.AddSetSprites(5, 2, 3, nullptr, -1, nullptr, 0);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(sprites.GetUsedCellCount(), 4);
    for (int32_t k = 0; k < 2; ++k)
        for (int32_t j = 0; j < 2; ++j) {
            const tZombieSpriteCell* cell = sprites.GetCell(5, k, j);
            const int32_t c = 2 * k + j;
            EXPECT_EQ(cell->mSpriteIndex, c);
            EXPECT_EQ(cell->mRect[0], static_cast<float>(c) / 4.0f);
            EXPECT_EQ(cell->mRect[2], static_cast<float>(c + 1) / 4.0f);
            EXPECT_EQ(cell->mRect[3], 1.0f);
        }
    EXPECT_EQ(sprites.GetCell(5, 2, 0)->mSpriteIndex, cSprites::INVALID_HANDLE);
    tZombieSprite own{{0.0f, 0.0f, 0.0f}, 5, 1, 1, 1};
    EXPECT_EQ(sprites.CellOf(own), sprites.GetCell(5, 1, 1));
    // (0 + 1)(2 + 1)(5 + 1) = 18, mod 4 = 2: the cell of appearance 1, variation 0.
    tZombieSprite missing{{0.0f, 0.0f, 0.0f}, 5, 0, 2, 1};
    EXPECT_EQ(sprites.CellOf(missing), sprites.GetCell(5, 1, 0));
    // A stand-in that was never handed out draws nothing.
    cSprites sparse(3, false);
    testing::internal::CaptureStdout();
    sparse.Init(cSprites::RENDER_TARGET, 16, 64, 8, nullptr);
    sparse.AddSetSprites(0, 1, 1, nullptr, -1, nullptr, 0);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(sparse.CellOf(tZombieSprite{{0.0f, 0.0f, 0.0f}, 0, 2, 0, 1}), nullptr);  // (3)(1)(1) mod 8 = 3
    EXPECT_TRUE(testsupport::cAssertRecorder::Saw("variation->mSpriteIndex != INVALID_HANDLE"));
}

TEST_F(ZombieSpriteManagerTest, AFramesQuadsAreEachSpritesOwnQuadFromItsCellOrStandIn) {
    cSprites sprites(16, false);
    testing::internal::CaptureStdout();
    ASSERT_TRUE(sprites.Init(cSprites::RENDER_TARGET, 16, 64, 10, nullptr));
    sprites.AddSetSprites(2, 2, 3, nullptr, -1, nullptr, 0);  // cells 0-5
    sprites.AddSetSprites(7, 1, 1, nullptr, -1, nullptr, 0);  // cell 6
    testing::internal::GetCapturedStdout();
    struct tCase {
        tZombieSprite mSprite;
        bool mDrawn;
    };
    const tCase cases[] = {
        {{{10.0f, 2.0f, 5.0f}, 2, 1, 2, 1}, true},     // own cell 5
        {{{-3.5f, 0.25f, 140.0f}, 2, 0, 0, 0}, true},  // own cell 0, lying
        {{{0.0f, 0.0f, 0.0f}, 7, 0, 0, 1}, true},      // own cell 6
        {{{1.0f, 1.0f, 1.0f}, 2, 0, 5, 0}, false},     // stand-in (1)(6)(3) mod 10 = 8 was never handed out
        {{{1.0f, 1.0f, 1.0f}, 2, 1, 4, 1}, true},      // stand-in (2)(5)(3) mod 10 = 0
        {{{4.0f, -2.0f, 9.0f}, 2, -1, 1, 1}, true},    // variation out of range: (0)(2)(3) mod 10 = 0
        {{{4.0f, -2.0f, 9.0f}, 7, 6, 0, 0}, true},     // (7)(1)(8) mod 10 = 6
        {{{5.0f, 0.0f, 2.0f}, 7, 3, 0, 1}, true},      // beyond the set's variations: (4)(1)(8) mod 10 = 2
        {{{7.0f, 3.0f, -8.0f}, 31, 0, 0, 1}, true},    // a set without cells: (1)(1)(32) mod 10 = 2
        {{{1e6f, -1e6f, 3.0f}, 2, 1, 1, 0}, true},     // own cell 3
    };
    std::vector<tZombieSprite> records;
    for (const tCase& c : cases) records.push_back(c.mSprite);
    const COORD3 forward(0.6f, -0.2f, 0.77f), up(0.1f, 0.97f, 0.2f);
    const float s = cSprites::WidthFactor(17.0f);
    std::vector<tZombieSpriteVertex> quads(6 * records.size() + 6);
    const int32_t written = sprites.WriteQuads(records.data(), static_cast<int32_t>(records.size()),
                                               cSprites::QuadFrameOf(forward, up, s), quads.data());
    int32_t expected = 0;
    for (const tCase& c : cases) {
        const tZombieSprite& sprite = c.mSprite;
        const tZombieSpriteCell* cell = sprites.CellOf(sprite);
        EXPECT_EQ(cell != nullptr, c.mDrawn) << sprite.mSet << " " << sprite.mAppearance << " " << sprite.mVariation;
        if (cell == nullptr) continue;
        tZombieSpriteVertex quad[6];
        cSprites::BuildQuad(sprite, forward, up, s, cell->mRect, quad);
        for (int32_t v = 0; v < 6; ++v) {
            const tZombieSpriteVertex& got = quads[6 * expected + v];
            for (int32_t i = 0; i < 3; ++i)
                EXPECT_EQ(got.mPosition[i], quad[v].mPosition[i]) << "sprite " << expected << " vertex " << v;
            EXPECT_EQ(got.mUV[0], quad[v].mUV[0]) << "sprite " << expected << " vertex " << v;
            EXPECT_EQ(got.mUV[1], quad[v].mUV[1]) << "sprite " << expected << " vertex " << v;
        }
        ++expected;
    }
    EXPECT_EQ(written, expected);
    EXPECT_TRUE(testsupport::cAssertRecorder::Saw("variation->mSpriteIndex != INVALID_HANDLE"));
}

TEST_F(ZombieSpriteManagerTest, SpritesAreAddedForZombieSetsOnlyAndAFrameWithoutThemRendersNothing) {
    cSprites sprites(2, true);
    testing::internal::CaptureStdout();
    ASSERT_TRUE(sprites.Init(cSprites::RENDER_TARGET, 16, 64, 4, nullptr));
    sprites.AddSetSprites(0, 1, 1, nullptr, -1, nullptr, 0);
    testing::internal::GetCapturedStdout();
    cRenderView main(cSprites::MAIN_VIEW, false), other(5, false);
    // No sprite: neither the sheet nor the quads.
    sprites.Render(main);
    EXPECT_EQ(sprites.GetSheetRenders(), 0);
    EXPECT_EQ(sprites.GetQuadDraws(), 0);
    // A survivor is never a sprite; 36 or more is refused; beyond the room a sprite is dropped.
    sprites.AddSprite(COORD3(0.0f, 0.0f, 130.0f), 33, 0, 0, 0, true);
    EXPECT_EQ(sprites.GetSpriteCount(), 0);
    sprites.AddSprite(COORD3(0.0f, 0.0f, 130.0f), 36, 0, 0, 0, true);
    EXPECT_TRUE(
        testsupport::cAssertRecorder::Saw("body_type < ZOMBIE_BODYTYPE_SURVIVOR_MAX && \"Invalid zombie type\""));
    sprites.AddSprite(COORD3(0.0f, 0.0f, 130.0f), 0, 0, 3u << 30, 0, true);
    sprites.AddSprite(COORD3(1.0f, 0.0f, 130.0f), 0, 0, 0, 0, false);
    sprites.AddSprite(COORD3(2.0f, 0.0f, 130.0f), 0, 0, 0, 0, true);
    ASSERT_EQ(sprites.GetSpriteCount(), 2);
    EXPECT_EQ(sprites.GetSprite(0)->mAppearance, 2);
    EXPECT_EQ(sprites.GetSprite(1)->mUpright, 0);
    EXPECT_EQ(sprites.GetDroppedCount(), 1);
    // Another view leaves the frame's sprites alone; the main view renders the sheet and clears them.
    sprites.Render(other);
    EXPECT_EQ(sprites.GetSpriteCount(), 2);
    testing::internal::CaptureStdout();
    sprites.Render(main);
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("Zombie sprites: 1 sprites beyond the room for 2 were dropped"), std::string::npos) << log;
    EXPECT_EQ(sprites.GetSheetRenders(), 1);
    EXPECT_EQ(sprites.GetSpriteCount(), 0);
    EXPECT_TRUE(sprites.GetRerender()) << "the keep-rendering flag is never cleared";
    // "DisableZombieSprites" adds and draws nothing.
    gConfig.DisableZombieSprites = 1;
    sprites.AddSprite(COORD3(0.0f, 0.0f, 130.0f), 0, 0, 0, 0, true);
    EXPECT_EQ(sprites.GetSpriteCount(), 0);
}

}  // namespace
