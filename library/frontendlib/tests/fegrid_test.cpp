// Three-grids keep their caps' widths and stretch the middle, lock boxes anchor to an edge of a narrower
// display (the same however often they are rebuilt), and nine-grids rebuild their parts before a draw.
#include "library/frontendlib/common/widget/fegrid.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "library/frontendlib/common/femanager.h"
#include "library/frontendlib/common/fescreen.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/memory.h"

namespace {

// Returns a screen that the caller must delete, or null. A layout whose root is some other widget
// is deleted here, which is what makes the cast at the end valid.
cFEScreen* Load(const char* text) {
    cFEWidget* root = LoadLayoutText(text, static_cast<int32_t>(std::strlen(text)), "grid.txt", 0, MEM_TEMP);
    if (root == nullptr || root->GetType() != FE_TYPE_SCREEN) {
        delete root;
        return nullptr;
    }
    return static_cast<cFEScreen*>(root);
}

const float WHITE[4] = {1.0f, 1.0f, 1.0f, 1.0f};

// Widths in the layout are fractions: 0.5625 of a screen 16/9 wide gives a grid of 1.0, and the
// parts' 0.1, 0.8 and 0.1 are then fractions of that grid.
TEST(FEGrid, AThreeGridKeepsItsCapsAndStretchesItsMiddle) {
    // The grid 1.0 wide (0.5625 of the 16:9 screen), its caps 0.1.
    cFEScreen* screen = Load(
        "cFEScreen s { cFEThreeGrid g { W = 0.5625 cFEWidget l { W = 0.1 } cFEWidget m { X = 0.1 W = 0.8 } "
        "cFEWidget r { X = 0.9 W = 0.1 } } }");
    ASSERT_NE(screen, nullptr);
    screen->Activate();
    auto* grid = static_cast<cFEThreeGrid*>(screen->FindChild(HashName("g")));
    ASSERT_FLOAT_EQ(grid->mWidth, 1.0f);
    EXPECT_FLOAT_EQ(grid->GetLeftCap(), 0.1f);
    EXPECT_FLOAT_EQ(grid->GetRightCap(), 0.1f);
    // Doubling the width leaves the caps at 0.1 each, so the middle gets 2.0 - 0.1 - 0.1 = 1.8 and
    // the right cap starts at 0.1 + 1.8 = 1.9.
    grid->SetWidth(2.0f);
    cFEWidget* left = screen->FindChild(HashName("l"));
    cFEWidget* middle = screen->FindChild(HashName("m"));
    cFEWidget* right = screen->FindChild(HashName("r"));
    EXPECT_FLOAT_EQ(left->mWidth, 0.1f);
    EXPECT_FLOAT_EQ(right->mWidth, 0.1f);
    EXPECT_FLOAT_EQ(middle->mWidth, 1.8f);
    screen->Render(MATRIX44(), WHITE);
    // Positions are taken relative to the grid's own, so the place of the grid on the screen does
    // not enter the result.
    const float origin = grid->mWorld.GetTranslation().x;
    EXPECT_NEAR(middle->mWorld.GetTranslation().x - origin, 0.1f, 1e-5f);
    EXPECT_NEAR(right->mWorld.GetTranslation().x - origin, 1.9f, 1e-5f);
    // No width to divide by: the parts stay where they are.
    grid->SetWidth(0.0f);
    EXPECT_FLOAT_EQ(middle->mWidth, 1.8f);
    delete screen;
}

TEST(FEGrid, ALockBoxAnchorsToAnEdgeOfANarrowerDisplay) {
    struct tCase {
        const char* mKeys;
        float mAspect;
        float mX;
        float mY;
        bool mVisible;
    };
    // The vertical shift for a 4:3 display: 16/9 over 4/3 is 1.3333, less 1 is 0.3333, times 0.4
    // is about 0.1333, so LockToTop moves Y from 0.5 to about 0.3667.
    const float shift = (1.7777778f / 1.3333334f - 1.0f) * 0.4f;
    // A lock keeps the distance to its edge, scaled by 4/3 on the narrower display. Right: 0.9 is
    // 0.1 from the edge, which becomes 0.1333, so X is 0.8667. Left: 0.3 becomes 0.4. With both
    // locks set the left one wins, and at 16/9 nothing moves. WidescreenOnly hides the box but
    // leaves its position alone.
    const tCase cases[] = {
        {"LockRight = \"true\" X = 0.9", 1.3333334f, 0.8666667f, 0.5f, true},
        {"LockRight = \"true\" X = 0.9", 1.7777778f, 0.9f, 0.5f, true},
        {"LockLeft = \"true\" X = 0.3", 1.3333334f, 0.4f, 0.5f, true},
        {"LockLeft = \"true\" LockRight = \"true\" X = 0.3", 1.3333334f, 0.4f, 0.5f, true},
        {"X = 0.3", 1.3333334f, 0.3f, 0.5f, true},
        {"X = 0.3 ARMode = \"LockToTop\"", 1.3333334f, 0.3f, 0.5f - shift, true},
        {"X = 0.3 ARMode = \"WidescreenOnly\"", 1.3333334f, 0.3f, 0.5f, false},
    };
    tFEStartupWords words;
    cFEManager* manager = cFEManager::Create(words);
    ASSERT_NE(manager, nullptr);
    for (const tCase& c : cases) {
        // The aspect has to be set before the screen is loaded and activated, since the first pass
        // below checks the box before any explicit rebuild.
        manager->SetDisplayAspect(c.mAspect);
        const std::string text = std::string("cFEScreen s { cFELockBox b { Y = 0.5 ") + c.mKeys + " } }";
        cFEScreen* screen = Load(text.c_str());
        ASSERT_NE(screen, nullptr) << c.mKeys;
        screen->Activate();
        cFEWidget* box = screen->FindChild(HashName("b"));
        // The second pass checks the box after one more rebuild. A correction applied to the
        // already corrected X would turn 0.4 into 0.5333, so the rebuild has to start from the
        // layout's value.
        for (int32_t rebuild = 0; rebuild < 2; ++rebuild) {
            EXPECT_NEAR(box->mX, c.mX, 1e-6f) << c.mKeys << " " << c.mAspect << " rebuild " << rebuild;
            EXPECT_NEAR(box->mY, c.mY, 1e-6f) << c.mKeys << " " << c.mAspect;
            EXPECT_EQ(box->HasFlag(cFEWidget::VISIBLE), c.mVisible) << c.mKeys;
            box->RebuildGeometry();
        }
        EXPECT_FLOAT_EQ(box->mPivot.x, box->mWidth * 0.5f);
        delete screen;
    }
    cFEManager::Destroy();
}

// Counts the calls and does not pass them on to the base class, so the part's own geometry is
// never rebuilt.
class cRebuildCounter : public cFEWidget {
public:
    void RebuildGeometry() override { ++mRebuilds; }
    int32_t mRebuilds = 0;
};

TEST(FEGrid, ANineGridRebuildsItsPartsBeforeTheyDrawWhenItsLayoutChanged) {
    cFEScreen* screen = Load("cFEScreen s { cFENineGrid g { } }");
    ASSERT_NE(screen, nullptr);
    cFEWidget* grid = screen->FindChild(HashName("g"));
    auto* part = new cRebuildCounter;
    grid->AddChild(part);
    screen->Activate();
    // Adding the part and activating the screen may already have rebuilt it, so the checks below
    // count from here and not from 0.
    const int32_t attached = part->mRebuilds;
    screen->Render(MATRIX44(), WHITE);
    // The first draw finds a rebuild due and makes one. It also clears the request, so the second
    // draw adds none until SetNeedsRebuild asks again.
    EXPECT_EQ(part->mRebuilds, attached + 1);
    screen->Render(MATRIX44(), WHITE);
    EXPECT_EQ(part->mRebuilds, attached + 1);
    grid->SetNeedsRebuild(true);
    screen->Render(MATRIX44(), WHITE);
    EXPECT_EQ(part->mRebuilds, attached + 2);
    delete screen;
}

}  // namespace
