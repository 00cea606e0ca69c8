// The widget base's geometry, flags, traversals, projection and drags, and the layout reader.
#include "library/frontendlib/common/fewidget.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "library/frontendlib/common/femanager.h"
#include "library/frontendlib/common/fescreen.h"
#include "library/frontendlib/common/widget/feanim.h"
#include "library/systemlib/common/memory.h"

namespace {

// The text is measured with strlen, so it must be terminated. The caller owns the root that comes
// back and deletes it. A layout the reader refuses gives null, which is why most callers assert
// before they use the result.
cFEWidget* Load(const char* text, const char* name = "test.txt") {
    return LoadLayoutText(text, static_cast<int32_t>(std::strlen(text)), name, 0, MEM_TEMP);
}

// A widget that notes each draw by its name.
class cDrawRecorder : public cFEWidget {
public:
    // The base's mNameHash is set as well as the recorder's own mName, so the widget can be found
    // by its hash while the draws are listed in readable form.
    cDrawRecorder(std::vector<std::string>* draws, const char* name) : mDraws(draws), mName(name) {
        mNameHash = HashName(name);
    }
    // The matrix and colour are ignored. What counts is whether Render reaches this call at all,
    // and in which order.
    void Draw(const MATRIX44&, const float*) override { mDraws->push_back(mName); }

private:
    // Borrowed from the test. The vector has to outlive the tree, so the test declares it before
    // the root widget.
    std::vector<std::string>* mDraws;
    std::string mName;
};

const float WHITE[4] = {1.0f, 1.0f, 1.0f, 1.0f};

TEST(FEWidget, SizesBecomeAbsoluteAndARootScreenFillsTheViewWhateverItsLayoutSays) {
    // The screen's own X, Y, Z and W are deliberately odd values: if one of them survived
    // activation, the checks on the root would fail. The child's values are shares of its parent
    // and must survive.
    cFEWidget* root = Load("cFEScreen s { X = 3 Y = 4 Z = 5 W = 0.2 cFEWidget half { W = 0.5 X = 0.5 H = 0.25 } }");
    ASSERT_NE(root, nullptr);
    auto* screen = static_cast<cFEScreen*>(root);
    // The root's geometry and the child's absolute sizes are read after this call, since the
    // layout text alone gives shares and not sizes.
    screen->Activate();
    // The view is one unit high and 16:9 wide, with its origin in the middle, so the top left
    // corner lies at minus half of each size: -1.7777778 / 2 = -0.8888889 and -1 / 2 = -0.5.
    EXPECT_FLOAT_EQ(screen->mWidth, 1.7777778f);
    EXPECT_FLOAT_EQ(screen->mHeight, 1.0f);
    EXPECT_FLOAT_EQ(screen->mX, -0.8888889f);
    EXPECT_FLOAT_EQ(screen->mY, -0.5f);
    // The distance at which a height of 1 fills a 45 degree vertical field: half the height over
    // the tangent of half the angle, 0.5 / 0.41421 = about 1.2071.
    EXPECT_NEAR(screen->mZ, 0.5f / std::tan(3.14159265f / 8.0f), 1e-5f);
    cFEWidget* half = screen->FindChild(HashName("half"));
    ASSERT_NE(half, nullptr);
    // Half of the screen's 1.7777778. The height is a quarter of 1, and the pivot lies at half of
    // the widget's own width, 0.8888889 / 2 = 0.4444444.
    EXPECT_FLOAT_EQ(half->mWidth, 0.8888889f);
    EXPECT_FLOAT_EQ(half->mHeight, 0.25f);
    EXPECT_FLOAT_EQ(half->mPivot.x, 0.44444445f);
    // Rendering fills in mWorld, so the positions below can be compared only after it.
    screen->Render(MATRIX44(), WHITE);
    // "X" 0.5: the child's origin at the parent's horizontal middle.
    EXPECT_NEAR(half->mWorld.GetTranslation().x - screen->mWorld.GetTranslation().x, 0.8888889f, 1e-5f);
    delete root;
}

// The inheritance queries over a three-deep chain built by hand, so every field is the test's own.
TEST(FEWidget, RelativeSizesAndEffectiveColourAndScaleFollowTheParentChain) {
    // The three are linked by mParent alone and no parent lists a child. That is enough for these
    // queries, which walk upwards from the widget asked.
    cFEWidget root, middle, leaf;
    middle.mParent = &root;
    leaf.mParent = &middle;
    root.mWidth = 2.0f;
    root.mHeight = 1.0f;
    middle.mWidth = 1.0f;
    middle.mHeight = 0.5f;
    leaf.mWidth = 0.25f;
    leaf.mHeight = 0.1f;
    // Red, green, blue and alpha multiply down the chain. The leaf's alpha is 0.5 * 0.5 * 0.4 =
    // 0.1 and its green is 1.0 * 0.5 * 0.2 = 0.1.
    const float colours[3][4] = {{0.5f, 1.0f, 0.8f, 0.5f}, {0.5f, 0.5f, 1.0f, 0.5f}, {1.0f, 0.2f, 0.5f, 0.4f}};
    cFEWidget* chain[3] = {&root, &middle, &leaf};
    for (int32_t i = 0; i < 3; ++i) std::memcpy(chain[i]->mColour, colours[i], sizeof(colours[i]));
    // Scales multiply for each axis on its own, and an axis left unset counts as 1. The leaf gets
    // 2 * 1 * 0.5 = 1 across and 1 * 3 * -1 = -3 down, so a mirrored widget keeps its sign.
    root.mScaleX = 2.0f;
    middle.mScaleY = 3.0f;
    leaf.mScaleX = 0.5f;
    leaf.mScaleY = -1.0f;
    struct tCase {
        const cFEWidget* widget;
        float relativeWidth, relativeHeight, red, green, blue, alpha, scaleX, scaleY;
    };
    const tCase cases[] = {
        {&root, 2.0f, 1.0f, 0.5f, 1.0f, 0.8f, 0.5f, 2.0f, 1.0f},  // a root gives its own values
        {&middle, 0.5f, 0.5f, 0.25f, 0.5f, 0.8f, 0.25f, 2.0f, 3.0f},
        {&leaf, 0.25f, 0.2f, 0.25f, 0.1f, 0.4f, 0.1f, 1.0f, -3.0f},
    };
    // Relative sizes look at the direct parent and not at the whole chain: the leaf's height is
    // 0.1 / 0.5 = 0.2, although the root is 1 high.
    for (const tCase& c : cases) {
        EXPECT_FLOAT_EQ(c.widget->GetRelativeWidth(), c.relativeWidth);
        EXPECT_FLOAT_EQ(c.widget->GetRelativeHeight(), c.relativeHeight);
        EXPECT_FLOAT_EQ(c.widget->GetEffectiveRed(), c.red);
        EXPECT_FLOAT_EQ(c.widget->GetEffectiveGreen(), c.green);
        EXPECT_FLOAT_EQ(c.widget->GetEffectiveBlue(), c.blue);
        EXPECT_FLOAT_EQ(c.widget->GetEffectiveAlpha(), c.alpha);
        float sx = 0.0f, sy = 0.0f;
        c.widget->GetEffectiveScale(&sx, &sy);
        EXPECT_FLOAT_EQ(sx, c.scaleX);
        EXPECT_FLOAT_EQ(sy, c.scaleY);
    }
    // A parent of no height gives 0, not a division by zero.
    middle.mHeight = 0.0f;
    EXPECT_EQ(leaf.GetRelativeHeight(), 0.0f);
    // The links are cut before the three locals are destroyed, because no parent here holds its
    // child in a list.
    leaf.mParent = nullptr;
    middle.mParent = nullptr;
}

TEST(FEWidget, RotationKeysComposeAndCornerScalingKeepsTheLeftEdge) {
    // A repeated RotZ adds to the rotation and does not replace it, so two turns of 0.5 must read
    // back as one of 1 radian about Z. The other two widgets differ in the corner flag alone,
    // which makes their edges comparable.
    cFEWidget* root = Load(
        "cFEWidget r { cFEWidget spun { RotZ = 0.5 RotZ = 0.5 } cFEWidget corner { W = 0.5 ScaleX = 2 CornerScaling = "
        "\"TRUE\" }"
        " cFEWidget pivot { W = 0.5 ScaleX = 2 } }");
    ASSERT_NE(root, nullptr);
    int32_t counter = 0;
    // The outermost block is a plain widget and not a screen, so the test starts the tree through
    // Init, with no parent, where the screen tests call Activate.
    root->Init(nullptr, &counter);
    COORD3 axis;
    float angle = 0.0f;
    root->FindChild(HashName("spun"))->mRotation.ToAxisAngle(axis, angle);
    EXPECT_NEAR(angle, 1.0f, 1e-5f);
    EXPECT_NEAR(axis.z, 1.0f, 1e-5f);
    root->Render(MATRIX44(), WHITE);
    cFEWidget* corner = root->FindChild(HashName("corner"));
    cFEWidget* pivot = root->FindChild(HashName("pivot"));
    EXPECT_TRUE(corner->HasFlag(cFEWidget::CORNER_SCALING));
    // With corner scaling the origin is the fixed point: 0 * 2 = 0 and 0.5 * 2 = 1, so all the
    // growth goes to the right.
    EXPECT_NEAR(corner->mWorld.TransformPoint({0.0f, 0.0f, 0.0f}).x, 0.0f, 1e-6f) << "the left edge stays";
    EXPECT_NEAR(corner->mWorld.TransformPoint({0.5f, 0.0f, 0.0f}).x, 1.0f, 1e-6f);
    // About the pivot: both edges move out from the middle.
    EXPECT_NEAR(pivot->mWorld.TransformPoint({0.0f, 0.0f, 0.0f}).x, -0.25f, 1e-6f);
    // Without the flag the fixed point is the pivot at 0.25: the left edge goes to 0.25 - 0.25 * 2
    // = -0.25 and the right edge to 0.25 + 0.25 * 2 = 0.75.
    EXPECT_NEAR(pivot->mWorld.TransformPoint({0.5f, 0.0f, 0.0f}).x, 0.75f, 1e-6f);
    delete root;
}

TEST(FEWidget, HiddenOrTransparentSubtreesAreNotDrawnAndKeepTheirDirtyFlags) {
    std::vector<std::string> draws;
    cFEWidget root;
    auto* hidden = new cDrawRecorder(&draws, "hidden");
    auto* clear = new cDrawRecorder(&draws, "clear");
    auto* shown = new cDrawRecorder(&draws, "shown");
    // The recorders are made with new and handed to the tree here. The test does not delete them
    // itself.
    root.AddChild(hidden);
    root.AddChild(clear);
    root.AddChild(shown);
    auto* underHidden = new cDrawRecorder(&draws, "underHidden");
    auto* underClear = new cDrawRecorder(&draws, "underClear");
    hidden->AddChild(underHidden);
    clear->AddChild(underClear);
    hidden->SetValueForKey(cTextKey("Visible"), cTextSpan("false", 5));
    // Small but not zero: the renderer has to treat an alpha this low as transparent, so an exact
    // comparison with 0 would fail this test.
    clear->mColour[3] = 1e-20f;
    root.Render(MATRIX44(), WHITE);
    EXPECT_EQ(draws, std::vector<std::string>{"shown"});
    // A skipped subtree is not walked, so its world matrices are not brought up to date. The flag
    // has to stay set, or the widgets would appear with old matrices once they are shown again.
    EXPECT_TRUE(underHidden->HasFlag(cFEWidget::TRANSFORM_DIRTY));
    EXPECT_TRUE(underClear->HasFlag(cFEWidget::TRANSFORM_DIRTY));
    EXPECT_FALSE(shown->HasFlag(cFEWidget::TRANSFORM_DIRTY));
}

TEST(FEWidget, RunTimeValuesByHash) {
    struct tCase {
        const char* mKey;
        const char* mText;
        bool mAnswer;
        bool mVisible;
    };
    // The answer tells whether the key is known, not whether the text made sense: "xxxx" is
    // accepted and hides the widget. Only the whole word counts as true, in either case shown
    // here, so both "tru" and "trueish" hide it.
    const tCase cases[] = {
        {"Visible", "TRUE", true, true}, {"Visible", "tru", true, false},     {"Visible", "xxxx", true, false},
        {"Visible", "true", true, true}, {"Visible", "trueish", true, false}, {"Sparkle", "true", false, true},
    };
    for (const tCase& c : cases) {
        cFEWidget widget;
        // Start from the opposite of the expected state, so that a call which does nothing cannot
        // pass.
        widget.SetFlag(cFEWidget::VISIBLE, !c.mVisible);
        // An unknown key must leave the flag alone. It therefore starts visible here and is
        // expected to remain so.
        if (!c.mAnswer) widget.SetFlag(cFEWidget::VISIBLE, true);
        // The length -1 stands for a terminated string whose length the callee finds out itself.
        EXPECT_EQ(widget.SetValueByHash(HashName(c.mKey), c.mText, -1), c.mAnswer) << c.mKey << " " << c.mText;
        EXPECT_EQ(widget.HasFlag(cFEWidget::VISIBLE), c.mVisible) << c.mKey << " " << c.mText;
    }
    cFEWidget widget;
    // Fifteen decimals are more than a float holds. The long form must still be read to its end
    // and land on the nearest float, within the tolerance of the check.
    EXPECT_TRUE(widget.SetValueByHash(HashName("X"), "0.123456789012345", -1));
    EXPECT_FLOAT_EQ(widget.mX, 0.123456789012345f);
}

TEST(FEWidget, SearchesNeverEnterAnAnimationsKeyFrames) {
    cFEWidget* root = Load(
        "cFEScreen s { cFEWidget box { cFEAnim pulse { cFEKeyFrame target { } cFEKeyFrame k2 { } } } cFEButton b { }"
        " cFEText t { } cFEWidget target { } }");
    ASSERT_NE(root, nullptr);
    // Both a key frame and a widget are called "target", and the key frame comes first in the
    // text. The type check below tells which of the two the search returned.
    cFEWidget* found = root->FindChild(HashName("target"));
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->GetType(), FE_TYPE_WIDGET) << "the widget, not the key frame";
    EXPECT_EQ(root->FindChild(HashName("k2")), nullptr);
    EXPECT_EQ(root->FindChildOfType(FE_TYPE_KEY_FRAME), nullptr);
    EXPECT_EQ(root->FindChildOfType(FE_TYPE_TEXT)->mNameHash, HashName("t"));
    EXPECT_EQ(root->FindChildByNameAndType(HashName("b"), FE_TYPE_TEXT), nullptr);
    EXPECT_NE(root->FindChildByNameAndType(HashName("b"), FE_TYPE_BUTTON), nullptr);
    // The second argument is a type to leave out, not one to look for. Without the button the
    // screen's children are box, t and target, so index 1 is t and index 3 is past the end. With
    // -1 nothing is left out.
    EXPECT_EQ(root->GetNthChild(1, FE_TYPE_BUTTON)->mNameHash, HashName("t"));
    EXPECT_EQ(root->GetNthChild(3, FE_TYPE_BUTTON), nullptr);
    EXPECT_EQ(root->FindChild(HashName("pulse"))->GetNthChild(0, -1), nullptr);
    // s, box, pulse, b, t and the widget target make six. The two key frames are not counted.
    EXPECT_EQ(CountWidgets(root), 6);
    delete root;
}

TEST(FEWidget, AKeyFrameTakesTheCapturedValuesOfItsAnimatedChannelsOnly) {
    cFEWidget widget;
    widget.mX = 0.25f;
    widget.mColour[3] = 0.5f;
    cFEAnim anim;
    for (const char* key : {"AnimateX", "AnimateA"})
        anim.SetValueForKey(cTextKey(key, static_cast<int32_t>(std::strlen(key))), cTextSpan("true", 4));
    auto* frame = new cFEKeyFrame;
    // The frame must hang under its animation before the capture. CaptureKeyFrame is given the
    // frame alone, so the set of animated channels has to be reached through the frame's parent.
    anim.AddChild(frame);
    widget.CaptureKeyFrame(frame);
    EXPECT_FLOAT_EQ(frame->GetChannel(HashName("X")), 0.25f);
    EXPECT_FLOAT_EQ(frame->GetChannel(HashName("A")), 0.5f);
    EXPECT_FALSE(frame->HasChannel(HashName("R"))) << "R is not animated";
    // X and A, and nothing else, although the widget has a value for every channel.
    EXPECT_EQ(frame->GetChannelCount(), 2);
}

TEST(FEWidget, ADragStartsPastItsThresholdWithTheWidthScaled) {
    cFEWidget parent;
    auto* source = new cFEWidget;
    parent.AddChild(source);
    auto* clone = new cFEWidget;
    cFEDragTracker record;
    record.mState = cFEDragTracker::PRESSED;
    record.mStartX = 0.5f;
    record.mStartY = 0.5f;
    // The limit is per axis. The first move, by 0.005 and 0.009, stays under it on both axes, and
    // the second passes it with 0.02 on Y alone, which is enough to start the drag.
    record.mThresholdX = record.mThresholdY = 0.01f;
    record.mSource = source;
    record.mClone = clone;
    UpdateDrag(&record, 0.505f, 0.509f);
    EXPECT_EQ(record.mState, cFEDragTracker::PRESSED);
    EXPECT_FALSE(record.mDragging);
    UpdateDrag(&record, 0.5f, 0.52f);
    EXPECT_EQ(record.mState, cFEDragTracker::DRAGGING);
    EXPECT_TRUE(record.mDragging);
    EXPECT_NEAR(record.mOffsetY, 0.02f, 1e-6f);
    UpdateDrag(&record, 0.53f, 0.5f);
    // Offsets are measured from where the press began and not from the previous update. Across,
    // they are turned from screen shares into layout units: 0.03 * 1.7777778 = 0.0533. Down, the
    // view is 1 high and the share is used as it is.
    EXPECT_NEAR(record.mOffsetX, 0.03f * 1.7777778f, 1e-6f);
    EXPECT_EQ(clone->mNameHash, HashName("DraggingClone"));
    // When the drag starts, the clone is renamed and put beside its source under the same parent,
    // so the source needs a parent by then.
    EXPECT_EQ(clone->mParent, &parent);
    // Without a press, a movement of any size must leave the record idle.
    cFEDragTracker idle;
    UpdateDrag(&idle, 1.0f, 1.0f);
    EXPECT_EQ(idle.mState, cFEDragTracker::IDLE);
}

TEST(FEWidget, ProjectionOffTheBackAndOnAFourByThreeDisplay) {
    const float rootZ = cFEScreen::GetRootZ();
    float out[2];
    // A quarter of the screen's height below its middle: the layouts' Y runs down the screen.
    ProjectToScreen(out, {0.0f, 0.25f, rootZ}, false);
    EXPECT_NEAR(out[0], 0.5f, 1e-5f);
    EXPECT_NEAR(out[1], 0.75f, 1e-5f);
    // A point behind the camera gives -10000 on both axes when the last argument is false, a place
    // far off the screen. With true the point is projected all the same.
    ProjectToScreen(out, {0.0f, 0.25f, -1.0f}, false);
    EXPECT_EQ(out[0], -10000.0f);
    EXPECT_EQ(out[1], -10000.0f);
    ProjectToScreen(out, {0.0f, 0.25f, -1.0f}, true);
    EXPECT_NE(out[0], -10000.0f);
    // The display's aspect is kept in the manager, so one is needed from here on. The calls above
    // show that projection also works without a manager.
    ASSERT_NE(cFEManager::Create({}), nullptr);
    cFEManager::Instance()->SetDisplayAspect(4.0f / 3.0f);
    ProjectToScreen(out, {0.0f, 0.25f, rootZ}, false);
    // 4:3 over 16:9 is 0.75, and the height in clip space is divided by it: -0.5 / 0.75 = -0.6667,
    // which puts the point at 0.8333 down the screen instead of 0.75.
    EXPECT_NEAR(out[1], 1.0f - (-0.5f / 0.75f + 1.0f) * 0.5f, 1e-5f);
    // Destroyed before the round trip, so the 4:3 aspect affects neither the lines below nor later
    // tests.
    cFEManager::Destroy();
    // And back: the centre of the screen at the root plane's depth.
    const MATRIX44 camera = cFEManager::DefaultCameraMatrix();
    const COORD3 world = UnprojectFromScreen(0.5f, 0.25f, 0.0f, camera);
    float again[2];
    // The last argument is true so that a point counted as behind the camera could not come back
    // as -10000 and hide the real result.
    ProjectToScreen(again, world, true);
    EXPECT_NEAR(again[1], 0.25f, 1e-4f);
}

// The game hands over its view of the frame: world points go through it, and through the front end's
// own camera again once it is taken back.
TEST(FEWidget, WorldPointsProjectThroughTheGamesViewWhileOneIsHandedOver) {
    ASSERT_NE(cFEManager::Create({}), nullptr);
    cFEManager& manager = *cFEManager::Instance();
    MATRIX44 view;  // a point's clip position is the point with its x halved
    view.At(0, 0) = 0.5f;
    manager.SetWorldCamera(view);
    float out[2];
    ProjectToScreen(out, {0.4f, 0.2f, 0.5f}, false);
    // 0.4 is halved to 0.2 by the view, and clip space from -1 to 1 maps to 0 to 1: (0.2 + 1) / 2
    // = 0.6. Down the screen the sign turns, so a Y of 0.2 lands at 0.4.
    EXPECT_NEAR(out[0], (0.2f + 1.0f) * 0.5f, 1e-5f);
    EXPECT_NEAR(out[1], 1.0f - (0.2f + 1.0f) * 0.5f, 1e-5f);
    float depth[4];
    ProjectToScreenDepth(depth, {0.4f, 0.2f, 0.5f});
    EXPECT_NEAR(depth[0], out[0], 1e-5f);
    // The depth is the point's own Z, since this view leaves Z alone and its W is 1.
    EXPECT_NEAR(depth[2], 0.5f, 1e-5f);
    manager.ClearWorldCamera();
    const float rootZ = cFEScreen::GetRootZ();
    // The same point and result as in the test without a handed-over view, which shows that the
    // front end's camera is in use again.
    ProjectToScreen(out, {0.0f, 0.25f, rootZ}, false);
    EXPECT_NEAR(out[1], 0.75f, 1e-5f);
    cFEManager::Destroy();
}

TEST(FELayout, TheReadersRulesOnWholeLayouts) {
    struct tCase {
        const char* mText;
        bool mLoads;
        int32_t mRootType;
    };
    // A refused layout gives no root at all, not a partial tree. A misplaced key frame inside a
    // screen is milder: it is dropped and the rest loads.
    const tCase cases[] = {
        {"cFEWidget w { W = 0.5 }", true, FE_TYPE_WIDGET},  // the first block need not be a screen
        {"cFEScreen s { cFEButton b { onSelect = \"FWD:x\" } }", true, FE_TYPE_SCREEN},
        {"X = 1 cFEScreen s { }", false, 0},                  // a key at the root level
        {"cFEScreen s { cFEWidget w { } } X = 1", false, 0},  // after the root too
        {"cFEScreen s { X = abc }", false, 0},                // a value starting with a letter
        {"cFEScreen s { X = \"open }", false, 0},
        {"cFEKeyFrame k { }", false, 0},                                                  // a key frame is no widget
        {"cFEScreen s { cFEKeyFrame k { X = 1 } cFEText t { } }", true, FE_TYPE_SCREEN},  // nor a child of one
        {"cFEScreen s { cFEWidget w { } } cFEScreen second { W = 2 }", true, FE_TYPE_SCREEN},
        {"", false, 0},
    };
    for (const tCase& c : cases) {
        cFEWidget* root = Load(c.mText);
        EXPECT_EQ(root != nullptr, c.mLoads) << c.mText;
        if (root != nullptr) {
            EXPECT_EQ(root->GetType(), c.mRootType) << c.mText;
            EXPECT_EQ(root->mNextSibling, nullptr) << "later outermost blocks are not kept";
        }
        // A refused layout leaves null here, and deleting null does nothing.
        delete root;
    }
    cFEWidget* misplaced = Load("cFEScreen s { cFEKeyFrame k { X = 1 } cFEText t { } }");
    ASSERT_NE(misplaced, nullptr);
    EXPECT_EQ(CountWidgets(misplaced), 2) << "a key frame out of an animation is not in the tree";
    EXPECT_EQ(misplaced->GetNthChild(0, -1)->GetType(), FE_TYPE_TEXT);
    delete misplaced;
    cFEWidget* root = Load("cFEScreen averyveryverylongname { }");
    ASSERT_NE(root, nullptr);
    // The name keeps 15 characters, which with the terminator makes 16.
    EXPECT_STREQ(static_cast<cFEScreen*>(root)->GetName(), "averyveryverylo") << "cut to fit and terminated";
    delete root;
}

// Layouts a "Ref" names, read through the screen hook.
std::map<std::string, std::string> gLayouts;
// Called by the test for the outermost layout and by the reader for each Ref inside it, so nested
// layouts recurse through here. An unknown name gives null, and so does a root that is not a
// screen, which is deleted first because nobody else would own it.
cFEScreen* CreateReferenced(const char* layout, int32_t heap, uint32_t mode) {
    auto found = gLayouts.find(layout);
    if (found == gLayouts.end()) return nullptr;
    cFEWidget* root =
        LoadLayoutText(found->second.c_str(), static_cast<int32_t>(found->second.size()), layout, heap, mode);
    if (root != nullptr && root->GetType() == FE_TYPE_SCREEN) return static_cast<cFEScreen*>(root);
    delete root;
    return nullptr;
}

TEST(FELayout, RefsNestTheirScreensButAChainThatComesBackOrRunsTooDeepStops) {
    tFEScreenHooks hooks;
    hooks.mCreateScreen = CreateReferenced;
    // The hooks are shared by all screens. They must be set before the first layout with a Ref is
    // read, and the end of the test puts empty ones back.
    cFEScreen::SetHooks(hooks);
    gLayouts = {
        {"self.txt", "cFEScreen self { Ref = \"self.txt\" cFEButton after { } }"},
        {"a.txt", "cFEScreen a { Ref = \"b.txt\" }"},
        {"b.txt", "cFEScreen b { Ref = \"a.txt\" cFEButton inB { } }"},
    };
    // Twelve layouts, each naming the next, so that the depth limit is met well before the chain
    // runs out at l11.
    for (int32_t i = 0; i < 12; ++i)
        gLayouts["l" + std::to_string(i) + ".txt"] =
            "cFEScreen l" + std::to_string(i) + " { Ref = \"l" + std::to_string(i + 1) + ".txt\" }";

    cFEScreen* self = CreateReferenced("self.txt", 0, MEM_TEMP);
    ASSERT_NE(self, nullptr);
    ASSERT_NE(self->GetNthChild(0, -1), nullptr);
    EXPECT_EQ(self->GetNthChild(0, -1)->mNameHash, HashName("after")) << "no screen of itself, and the rest loads";
    EXPECT_EQ(self->GetNthChild(1, -1), nullptr);
    delete self;

    cFEScreen* a = CreateReferenced("a.txt", 0, MEM_TEMP);
    ASSERT_NE(a, nullptr);
    cFEWidget* b = a->GetNthChild(0, -1);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->mNameHash, HashName("b"));
    EXPECT_EQ(b->GetNthChild(0, -1)->mNameHash, HashName("inB")) << "b's Ref back to a adds nothing";
    a->Activate();
    delete a;

    cFEScreen* deep = CreateReferenced("l0.txt", 0, MEM_TEMP);
    ASSERT_NE(deep, nullptr);
    int32_t depth = 0;
    // Follows first children down from l0. Eight levels means l0 to l7 are there and the Ref in l7
    // added nothing.
    for (cFEWidget* w = deep; w != nullptr; w = w->GetNthChild(0, -1)) ++depth;
    EXPECT_EQ(depth, 8);
    delete deep;
    cFEScreen::SetHooks({});
}

// The common keys read their numbers through short tables: every short form reads to the same bits as
// the reader's own conversion, and so do the forms the tables leave to it.
TEST(FELayout, NumbersReadAsTheReaderConvertsThem) {
    std::vector<std::string> texts = {"",      "-",         ".",           "-.",         "1.2.3",     "0.5x",
                                      "007.5", "-0",        "-0.00",       "2147483648", "0.001",     "1000",
                                      "999.99", "12345678901", "123456789012", "-9.995",   "0.1234567", "5."};
    for (int32_t digits = 0; digits < 10000; ++digits) {
        const std::string whole = std::to_string(digits);
        for (int32_t fraction = 0; fraction <= 3; ++fraction) {
            // Skips a point that would have no digit before it: "12" gives "1.2" but not ".12". A
            // four-digit number such as 1234 also gives "123.4", "12.34" and "1.234", and each
            // form is repeated with a minus.
            if (fraction > 0 && static_cast<int32_t>(whole.size()) <= fraction) continue;
            std::string text = whole;
            if (fraction > 0) text.insert(text.size() - static_cast<size_t>(fraction), ".");
            texts.push_back(text);
            texts.push_back("-" + text);
        }
    }
    const char* const keys[] = {"X", "W", "A"};
    for (const std::string& text : texts) {
        const cTextSpan value(text.c_str(), static_cast<int32_t>(text.size()));
        const float expected = value.ToFloat();
        // A new widget for each text, so a value left from the previous one cannot pass for a
        // correct read.
        cFEWidget widget;
        widget.SetValueForKey(cTextKey("X"), value);
        widget.SetValueForKey(cTextKey("W"), value);
        widget.SetValueForKey(cTextKey("A"), value);
        // Three keys with different targets: a position, a size and a colour channel. The bits are
        // compared instead of the values, because 0 and -0 are equal as floats and "-0" must keep
        // its sign.
        const float read[] = {widget.mX, widget.mWidth, widget.mColour[3]};
        for (int32_t i = 0; i < 3; ++i)
            ASSERT_EQ(std::memcmp(&read[i], &expected, sizeof(float)), 0)
                << "\"" << text << "\" key " << keys[i] << ": " << read[i] << " against " << expected;
    }
}

}  // namespace
