// Human actor rendering: the mesh groups, pass kinds and costume colour slots; and on the null device,
// fourteen actors of the sample character prepared once a frame and drawn into the main view with the
// actors' stencil and draw modes, faded, hidden at opacity 0 only in the main view, and in the
// velocity pass with the velocity switches set around the draw.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "library/renderlib/common/animationposebuffer.h"
#include "library/renderlib/common/commandbuffer.h"
#include "library/renderlib/common/drawstate.h"
#include "library/renderlib/common/factorypools.h"
#include "library/renderlib/common/frustum.h"
#include "library/renderlib/common/model.h"
#include "library/renderlib/common/modelarchive.h"
#include "library/renderlib/common/renderobject.h"
#include "library/renderlib/common/shaderconstantset.h"
#include "library/renderlib/testing/rendertesting.h"
#include "library/systemlib/common/bigfile.h"
#include "source/common/ai/environmentmanager/tests/testprops.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/assets/gameactors/materialvariants.h"
#include "source/common/core/config.h"
#include "source/common/render/protoshaderconstantmanager.h"
#include "tools/renderdata/renderdata.h"

namespace {

// Matching a pattern adds its group bit to 0x80, which each non-null name here gets, so
// "geo_hat01" gives 0x81 and "other" just 0x80. The X names show the difference between a starred
// pattern and an exact one: "geo_lhandX" still gets 0x20, while "geo_rhandX" falls back to 0x80
// because the right hand item has no star. A null name gives 0, without even the 0x80.
TEST(HumanActorMeshGroups, EachPatternListMatchesItsMeshesAndAnItemWithoutAStarOnlyItself) {
    struct {
        const char* mName;
        uint32_t mGroups;
    } cases[] = {
        {"geo_hat01", 0x01 | 0x80},  {"geo_head", 0x02 | 0x80},     {"geo_torso_a", 0x04 | 0x80},
        {"geo_vest", 0x08 | 0x80},   {"geo_rhand", 0x10 | 0x80},    {"geo_rhandX", 0x80},
        {"geo_rarm_l", 0x10 | 0x80}, {"geo_lhandX", 0x20 | 0x80},   {"geo_legs", 0x40 | 0x80},
        {"geo_sheriffpants", 0x40 | 0x80}, {"other", 0x80},
    };
    for (const auto& c : cases) EXPECT_EQ(cHumanActor::GetMeshGroupMask(c.mName), c.mGroups) << c.mName;
    EXPECT_EQ(cHumanActor::GetMeshGroupMask(nullptr), 0u);
}

// A player of a test: local or not, and its opacity as the update would leave it.
class cRenderPlayer : public cPlayerActor {
public:
    explicit cRenderPlayer(int32_t index) : cPlayerActor(nullptr, 0, index) {}
    bool IsLocalPlayer() const override { return mLocal; }
    void SetOpacity(float opacity) { mOpacity = opacity; }
    // Writes the render position directly, past SetPosition and CaptureRenderState, so a test can
    // plant a value such as a NaN there.
    void SetRenderPosition(const COORD3& position) { mRenderPosition = position; }
    bool mLocal = false;
};

// The pass kinds are single bits that depend on the actor's class and, for a player, on
// IsLocalPlayer. The plain cHumanActor is built with BUILD_KIND_NPC and still gives 0, so the
// build kind alone does not make an actor count as an NPC.
TEST(HumanActorPasses, PassKindsAndCostumeColourSlots) {
    cRenderPlayer local(0), other(3);
    local.mLocal = true;
    cNPCActor npc(nullptr, 0, nullptr, nullptr, nullptr, 0);
    cHumanActor plain(nullptr, cGameActor::BUILD_KIND_NPC, 0, false);
    EXPECT_EQ(local.GetPassKind(), 4);
    EXPECT_EQ(other.GetPassKind(), 8);
    EXPECT_EQ(npc.GetPassKind(), 16);
    EXPECT_EQ(plain.GetPassKind(), 0);

    // The slot rules read the global gConfig, so it is copied here and put back after the table.
    // The checks inside the loop are non-fatal, which means a failing row cannot skip the restore.
    const tConfig saved = gConfig;
    struct {
        int32_t mPlayer, mNth, mNthHost;
        bool mArena, mOverride, mSuperride;
        // The expected slot, where -1 means no recolouring. With nth 3 in the arena, player 3 gets
        // slot 0, player 0 gets slot 3 and player 2 stays at 2. Under the override, player 2 with
        // nth 1 gets slot 1, and nth 9 gives -1.
        int32_t mSlot;
    } cases[] = {
        {3, 3, 0, true, false, false, 0},    // the nth player and player 0 swap
        {0, 3, 0, true, false, false, 3},
        {2, 3, 0, true, false, false, 2},
        {2, 7, 0, true, false, false, 2},    // a value outside 0..3 swaps nothing
        {2, 1, 0, false, true, false, 1},    // the override takes the nth slot
        {2, 9, 0, false, true, false, -1},   // ... when it is a slot
        {2, 1, 2, false, false, true, 2},    // the host's slot
        {2, 1, 5, false, false, true, -1},
        {2, 1, 2, false, false, false, -1},  // otherwise the parts keep their colours
    };
    for (const auto& c : cases) {
        cRenderPlayer player(c.mPlayer);
        // The role has to be set by hand, as the slot is given to players and the NPC further down
        // gets -1 even with the arena flag on.
        player.mRenderKind = ROLE_PLAYER;
        gConfig.use_nth_uniform = c.mNth;
        gConfig.use_nth_uniform_for_host = c.mNthHost;
        gConfig.override_player_patch_table = c.mOverride;
        gConfig.superride_player_patch_table = c.mSuperride;
        EXPECT_EQ(player.GetCostumeColourSlot(c.mArena), c.mSlot) << c.mPlayer << " " << c.mNth;
    }
    gConfig = saved;
    // Only players are recoloured.
    npc.mRenderKind = ROLE_NPC;
    EXPECT_EQ(npc.GetCostumeColourSlot(true), -1);
}

// PreparePasses returns a mask in which the bit's position is the view's mNumber. The main view is
// number 14 and the cascade number 2, so an actor seen by both gives 0x4000 | 0x4 = 0x4004.
TEST(HumanActorPasses, APassMaskBitForEachViewInSightAndPlainViewsLeaveOutTheHiddenAndTheirLoad) {
    cRenderPlayer actor(0), carrier(1);
    actor.SetInactive(false);
    actor.CaptureRenderState();
    tActorView views[3];
    views[0].mNumber = tActorView::MAIN_VIEW;
    views[1].mNumber = 2;
    views[1].mKind = 1;  // a shadow cascade
    views[2].mNumber = 16;
    // An object view takes just the actors listed in its mSubjects. The list is empty at first, so
    // bit 16 stays clear until the actor is entered there.
    views[2].mKind = tActorView::OBJECT_VIEW_KIND;  // of other subjects
    EXPECT_EQ(actor.PreparePasses(views, 3), (1u << 14) | (1u << 2));
    // Hiding takes the actor out of the plain main view but not out of the shadow cascade, so its
    // shadow is still drawn.
    actor.mHiddenInPasses = true;
    EXPECT_EQ(actor.PreparePasses(views, 3), 1u << 2);
    actor.mHiddenInPasses = false;
    carrier.mHiddenInPasses = true;
    // The actor's own flag is clear again here, and its partner's is set. Being linked to a hidden
    // carrier is enough to drop the carried actor from the plain view.
    actor.GetStatusInfo().mPartner = tActorHandle::Of(&carrier);
    EXPECT_EQ(actor.PreparePasses(views, 3), 1u << 2);
    // A view that names the actor as its subject draws it even while its carrier is hidden: bit 16
    // appears although bit 14 is still missing.
    views[2].mSubjects[0] = &actor;
    EXPECT_EQ(actor.PreparePasses(views, 3), (1u << 2) | (1u << 16));
}

TEST(HumanActorPasses, ThePoseOffsetEasesAndStopsOnceItsTargetIsNoLongerSet) {
    cRenderPlayer actor(0);
    actor.mPoseOffsetActive = true;
    actor.mPoseOffsetTarget = COORD3(1.0f, 0.0f, 0.0f);
    MATRIX44 root;
    // One call moves the offset from 0 towards the target 1 by four tenths of the gap and adds the
    // result to the matrix's translation. It also zeroes the target, so a caller that wants to
    // hold the offset must set the target before each call.
    actor.EasePoseOffset(root);
    EXPECT_NEAR(actor.mPoseOffset.x, 0.4f, 1e-6f);
    EXPECT_NEAR(root.GetTranslation().x, 0.4f, 1e-6f);
    EXPECT_EQ(actor.mPoseOffsetTarget, COORD3(0.0f, 0.0f, 0.0f)) << "the target is set again each frame";
    int32_t frames = 0;
    // With the target left at zero the offset shrinks until its squared length is under the stop
    // limit, and the active flag then clears. The cap of 100 turns an offset that never settles
    // into a failed check instead of an endless loop.
    while (actor.mPoseOffsetActive && frames < 100) {
        // A fresh matrix each round keeps the eased offsets from adding up in one translation.
        MATRIX44 frame;
        actor.EasePoseOffset(frame);
        ++frames;
    }
    EXPECT_FALSE(actor.mPoseOffsetActive);
    EXPECT_LT(actor.mPoseOffset.LengthSquared(), cHumanActor::POSE_OFFSET_STOP_SQUARED);
    EXPECT_LT(frames, 20);
}

TEST(HumanActorHeldProps, WeaponClassPropsDrawOnceTwiceWhenFadingAndAHiddenOneInvalidatesItsHistory) {
    cEnvironmentManager props{nullptr};
    cRenderPlayer actor(0);
    actor.mSkeletonKind = 0;
    cDynamicProp* bat = testsupport::MakeNamedProp(props, "bat", COORD3(0.0f, 0.0f, 0.0f));
    cHumanStatusInfo& status = actor.GetStatusInfo();
    // A held prop needs two entries: the attachment list says that the actor carries it, and the
    // hold slot set next says which bone it hangs from. The last case below clears the slots alone
    // and nothing is drawn.
    ASSERT_TRUE(status.mAttachments.Add(tActorAttachments::KIND_PROP, tPropHandle::Of(bat), tActorHandle{}));
    status.SetHeldObjectByBone(bat, BONE_RIGHT_HAND_PROP);
    // The item flag lookup is a static hook shared by all human actors, so the previous one is
    // kept and put back at the end.
    const auto saved = cHumanActor::sItemFlags;
    cHumanActor::sItemFlags = [](const cDynamicProp*) { return 0xFu; };
    tActorView main;
    main.mNumber = tActorView::MAIN_VIEW;
    // A fading prop takes two draws, but the velocity pass takes one even at opacity 0.5, so the
    // count depends on the pass as well as the opacity.
    struct {
        float mOpacity;
        bool mVelocity;
        int32_t mDraws;
    } cases[] = {{1.0f, false, 1}, {0.5f, false, 2}, {0.5f, true, 1}};
    for (const auto& c : cases) {
        actor.SetOpacity(c.mOpacity);
        EXPECT_EQ(actor.DrawHeldProps(main, c.mVelocity), c.mDraws) << c.mOpacity << " " << c.mVelocity;
        EXPECT_TRUE(actor.mPrevAttachValid[0]);
    }
    // Never drawn, and seeded again when it next is.
    bat->mTransform->mFlag2 |= 0x100000u;
    EXPECT_EQ(actor.DrawHeldProps(main, false), 0);
    EXPECT_FALSE(actor.mPrevAttachValid[0]);
    // Cleared again so that the zero in the next case can come from the item flags alone.
    bat->mTransform->mFlag2 &= ~0x100000u;
    // Not a weapon-class item: not drawn held.
    cHumanActor::sItemFlags = [](const cDynamicProp*) { return 0x7u; };
    EXPECT_EQ(actor.DrawHeldProps(main, false), 0);
    // Out of the hold slots the prop has no bone to hang from.
    cHumanActor::sItemFlags = [](const cDynamicProp*) { return 0xFu; };
    for (tPropHandle& slot : status.mHoldSlots) slot.Clear();
    EXPECT_EQ(actor.DrawHeldProps(main, false), 0);
    cHumanActor::sItemFlags = saved;
}

TEST(HumanActorHeldProps, AttachmentKeysZeroToSixMapToTheirDecalLayers) {
    // Indexed by key: 1, 2 and 3 go to layers 3, 1 and 2, while 0 and 4 to 6 keep their own
    // number. Keys outside 0 to 6, on either side, give -1.
    const int32_t expected[] = {0, 3, 1, 2, 4, 5, 6, -1};
    for (int32_t key = 0; key < 8; ++key) EXPECT_EQ(cHumanActor::GetAttachmentDecalLayer(key), expected[key]) << key;
    EXPECT_EQ(cHumanActor::GetAttachmentDecalLayer(-1), -1);
}

// ---- On the null device ----

constexpr int32_t TARGET = 2;
// Players come first in mActors, so indices 0 to 3 can be cast to cRenderPlayer and 4 to 13 are
// NPCs. The tests below pick their actors by this split.
constexpr int32_t PLAYERS = 4;
constexpr int32_t NPCS = 10;

// The sample character's body instances, one per actor, as the character manager would hand them out.
std::vector<std::unique_ptr<cModel>>* gInstances = nullptr;
const cModel* gBody = nullptr;
// Stands in for the model request hook. Each successful call makes a new instance that gInstances
// owns and hands back a plain pointer, so the length of that list also counts the requests.
// Pending is set to false because the answer is ready at once.
cModel* TestModelRequest(const cGameActor*, bool* pending) {
    if (pending != nullptr) *pending = false;
    if (gBody == nullptr || gInstances == nullptr) return nullptr;
    gInstances->emplace_back(gBody->CreateInstance(true));
    return gInstances->back().get();
}

class HumanActorDrawTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(rendertesting::CreateNullDisplayRender(640, 480, &mRender));
        InitRenderLibraryPools();
        mRender->InitRenderTarget(TARGET, 1, "scene");
        mRender->SetViewportInfo(TARGET, 0, 4, "scene");
        mRender->BeginFrame(0.0f);
        mFrustum.mNear = 0.5f;
        mFrustum.mFar = 200.0f;
        ASSERT_TRUE(mRender->SetRenderPass(TARGET, 0, 0, 0, 0, 0, nullptr, &mFrustum));
        mRender->SetCameraProjectionMatrix(MATRIX44{});
        renderdata::tModelFile rigs[renderdata::NUM_SAMPLE_CHARACTER_PARTS];
        ASSERT_TRUE(renderdata::SampleCharacterRigs(0, rigs));
        ASSERT_TRUE(renderdata::MakeModelImage(rigs[renderdata::SAMPLE_PART_FULL_BODY], &mImage));
        ASSERT_TRUE(mArchive.SetBuffer("body.big", mImage.data(), mImage.size(), false, false));
        testing::internal::CaptureStdout();
        const bool loaded =
            LoadModelResource(mBody, mArchive, MAP_RENDER, nullptr, 0, nullptr, modelarchive::LOAD_CALLER_KEEPS_MEMORY);
        // The capture ends before the result is asserted, because a fatal failure returns from
        // SetUp immediately and would leave standard output captured.
        testing::internal::GetCapturedStdout();
        ASSERT_TRUE(loaded);
        mRender->BuildQueuedMaterials();
        // The body and the instance list are set before the hook is installed, since the hook
        // returns null without them.
        gBody = &mBody;
        gInstances = &mInstances;
        gActorModelRequest = TestModelRequest;
        // Just the first rig has a model; the other entries stay null.
        const cModel* models[cGameActor::NUM_RIGS] = {&mBody, nullptr, nullptr, nullptr, nullptr};
        for (int32_t i = 0; i < PLAYERS + NPCS; ++i) {
            std::unique_ptr<cHumanActor> actor;
            if (i < PLAYERS)
                actor = std::make_unique<cRenderPlayer>(i);
            else
                actor = std::make_unique<cNPCActor>(nullptr, 0, nullptr, nullptr, nullptr, 0);
            actor->BindModels(0, models);
            actor->SetInactive(false);
            // In a row in front of the camera, which looks down +z.
            actor->SetPosition(COORD3(static_cast<float>(i) - 7.0f, -1.0f, 12.0f));
            // Captured last, once the position and the active state are in place.
            actor->CaptureRenderState();
            mActors.push_back(std::move(actor));
        }
        mView.mNumber = tActorView::MAIN_VIEW;
        mView.mFrameNumber = mRender->GetFrameNumber();
    }
    void TearDown() override {
        // Torn down from user to owner: the actors point at the instances, and the instances were
        // created from mBody. The hook's globals are cleared before the body they refer to goes.
        mActors.clear();
        mInstances.clear();
        gActorModelRequest = nullptr;
        gBody = nullptr;
        gInstances = nullptr;
        // Emptied here by hand, because as a member it would otherwise be destroyed after the
        // pools and the render object are gone.
        mBody = cModel{};
        ShutdownRenderLibraryPools();
        DestroyRenderObject();
        cSubmitRender::Instance().Clear();
        window::SelectDriver(window::eDriver::Automatic);
        testsupport::cAssertRecorder::Take();
    }
    // The nodes added since the count was taken, and whether every one carries the actors' stencil.
    int32_t NodesSince(int32_t first, bool* allStenciled) {
        const cViewportInfo* record = mRender->GetViewportInfo(TARGET, 0);
        const int32_t count = mRender->GetDrawNodeCount();
        // This early return leaves allStenciled as it was, so callers must initialise it before
        // the call.
        if (record == nullptr || record->mLastNode == nullptr || count <= first) return 0;
        // The nodes lie next to each other and the viewport keeps the last one, so the first is
        // count - 1 back. With 5 nodes, base is the last minus 4 and base[4] is the last again.
        const tDrawNode* base = record->mLastNode - (count - 1);
        const cDrawState expected(1, STENCIL_KEEP, STENCIL_KEEP, cHumanActor::STENCIL_OPERATION,
                                  cHumanActor::STENCIL_COMPARE, cHumanActor::STENCIL_REFERENCE,
                                  cHumanActor::STENCIL_READ_MASK, cHumanActor::STENCIL_WRITE_MASK, 0, STENCIL_KEEP,
                                  STENCIL_KEEP, STENCIL_KEEP, cHumanActor::STENCIL_COMPARE,
                                  cHumanActor::STENCIL_REFERENCE, cHumanActor::STENCIL_READ_MASK,
                                  cHumanActor::STENCIL_WRITE_MASK);
        *allStenciled = true;
        const uint32_t* words = mRender->GetCommandBuffer()->GetSubmitBuffer();
        for (int32_t n = first; n < count; ++n) {
            bool stenciled = false;
            // Walks one node's commands from its start to the far reference that ends it. One
            // matching stencil command is enough to count the node as stenciled.
            for (uint32_t at = DrawNodeWordOffset(base[n]);;) {
                const uint32_t length = GetCommandLength(words[at]);
                // The command's argument carries the low 24 bits of the first state word, and the
                // next two words carry the rest. The length check keeps those two reads inside the
                // command.
                if (CommandOpcode(words[at]) == CMD_SET_STENCIL && length >= 3)
                    stenciled = stenciled || (CommandArgument(words[at]) == (expected.mWords[0] & 0xFFFFFFu) &&
                                              words[at + 1] == expected.mWords[1] && words[at + 2] == expected.mWords[2]);
                // A zero length would never advance the walk, so it ends there too.
                if (CommandOpcode(words[at]) == CMD_REF_FAR || length == 0) break;
                at += length;
            }
            *allStenciled = *allStenciled && stenciled;
        }
        return count - first;
    }

    // Counts the texture locks since the null device began counting, so callers compare two
    // readings. The cast is unchecked and relies on SetUp having chosen the null device.
    static int32_t Locks() {
        return static_cast<graphics::cNullDevice*>(cSubmitRender::Instance().GetDevice())
            ->CountCalls(graphics::eCall::LockTexture);
    }

    cDrawRender* mRender = nullptr;
    cFrustum mFrustum;
    // Declared before the archive and the body, and so destroyed after them: the model was loaded
    // on the promise that the caller keeps this memory.
    renderdata::tBytes mImage;
    cBigFile mArchive;
    cModel mBody;
    std::vector<std::unique_ptr<cModel>> mInstances;
    std::vector<std::unique_ptr<cHumanActor>> mActors;
    tActorView mView;
};

// Shows the order a frame needs: PreparePasses fills the mask, PrepareRender builds the pose, and
// DrawIntoView uses both.
TEST_F(HumanActorDrawTest, FourteenActorsArePreparedOnceAFrameAndDrawnWithTheirStencilAndModes) {
    for (auto& actor : mActors) {
        ASSERT_EQ(actor->PreparePasses(&mView, 1), 1u << tActorView::MAIN_VIEW);
        ASSERT_TRUE(actor->PrepareRender(mView));
        ASSERT_NE(actor->GetModel(), nullptr);
        const int32_t builds = actor->GetPoseBuildCount();
        // A second view of the same frame finds the actor prepared.
        tActorView second = mView;
        // The view number changes but the frame number does not, and it is the frame number that
        // decides whether the pose is built again.
        second.mNumber = 15;
        EXPECT_TRUE(actor->PrepareRender(second));
        EXPECT_EQ(actor->GetPoseBuildCount(), builds);
        // Counted right before the draw so that NodesSince looks at this actor's nodes alone.
        const int32_t first = mRender->GetDrawNodeCount();
        EXPECT_EQ(actor->DrawIntoView(mView), 1);
        bool stenciled = false;
        EXPECT_GT(NodesSince(first, &stenciled), 0) << "the body's strips are drawn";
        EXPECT_TRUE(stenciled);
        EXPECT_EQ(actor->mLastDrawMode, cHumanActor::DRAW_MODE_OPAQUE);
    }
    // One instance per actor: the second PrepareRender did not ask for another model.
    EXPECT_EQ(mInstances.size(), static_cast<size_t>(PLAYERS + NPCS));

    // Faded in the main view: mode 3; at opacity 0 nothing there, but full opacity in another view.
    auto& player = static_cast<cRenderPlayer&>(*mActors[0]);
    // No new PrepareRender is needed after this, as the opacity is read when the actor is drawn.
    player.SetOpacity(0.5f);
    EXPECT_EQ(player.DrawIntoView(mView), 1);
    EXPECT_EQ(player.mLastDrawMode, cHumanActor::DRAW_MODE_FADING);
    player.SetOpacity(0.0f);
    EXPECT_EQ(player.DrawIntoView(mView), 0);
    tActorView other = mView;
    other.mNumber = 3;
    // PreparePasses was given the main view alone, so the bit for view 3 is added by hand.
    player.mPassMask |= 1u << 3;
    EXPECT_EQ(player.DrawIntoView(other), 1);
    EXPECT_EQ(player.mLastDrawMode, cHumanActor::DRAW_MODE_OPAQUE);

    // The velocity pass draws in mode 1 with the switches set only around it.
    EXPECT_FALSE(gVelocitySkinningMode);
    player.RenderSecondPass(&mView);
    EXPECT_EQ(player.mLastDrawMode, cHumanActor::DRAW_MODE_VELOCITY);
    EXPECT_FALSE(gVelocitySkinningMode);
    EXPECT_FALSE(gVelocityMatrixMode);
}

TEST_F(HumanActorDrawTest, TheFollowCamerasOffsetAndHideFlagHoldForOneFrame) {
    cHumanActor& actor = *mActors[2];
    // Runs one whole frame and returns where bone 0 ended up together with the draw count. The
    // translation is copied out before the draw, and the view is passed by value, so each call
    // uses the frame number it had at that moment.
    const auto frame = [&](tActorView view) {
        EXPECT_NE(actor.PreparePasses(&view, 1), 0u);
        EXPECT_TRUE(actor.PrepareRender(view));
        const MATRIX44* bone = actor.FindBoneMatrix(0);
        EXPECT_NE(bone, nullptr);
        return std::pair{bone != nullptr ? bone->GetTranslation() : COORD3(), actor.DrawIntoView(view)};
    };
    tActorView view = mView;
    const auto [plain, drawn] = frame(view);
    EXPECT_EQ(drawn, 1);
    actor.mCameraOffset = COORD3(0.0f, 0.0f, 0.3f);
    actor.mCameraOffsetSet = true;
    actor.mHiddenFromCamera = true;
    // Without a new frame number the actor would count as already prepared, and neither the offset
    // nor the hide flag would be picked up.
    ++view.mFrameNumber;
    const auto [moved, hidden] = frame(view);
    EXPECT_NEAR(moved.z - plain.z, 0.3f, 1e-4f) << "the pose moves by the offset";
    EXPECT_EQ(hidden, 0) << "kept out of the main view";
    // Both flags are used up by the frame that applies them, so a camera that wants them to last
    // has to set them again each frame.
    EXPECT_FALSE(actor.mCameraOffsetSet);
    EXPECT_FALSE(actor.mHiddenFromCamera);
    ++view.mFrameNumber;
    const auto [back, again] = frame(view);
    EXPECT_NEAR(back.z, plain.z, 1e-4f) << "one frame only";
    EXPECT_EQ(again, 1);
}

TEST_F(HumanActorDrawTest, ABadRenderPositionDrawsAtTheOriginAndAnActorOutOfViewIsNotPrepared) {
    auto& actor = static_cast<cRenderPlayer&>(*mActors[1]);
    // Just x is bad, yet the whole position is replaced: the valid z of 12 becomes 0 as well.
    actor.SetRenderPosition(COORD3(std::nanf(""), 0.0f, 12.0f));
    EXPECT_TRUE(actor.PrepareRender(mView));
    EXPECT_EQ(actor.GetRenderPosition(), COORD3(0.0f, 0.0f, 0.0f));

    // A frustum that sees nothing near the actor: not prepared, so not drawn.
    cHumanActor& far = *mActors[6];
    // Looking down +z from the origin, 0.5 to 5 deep.
    const cFrustum away(COORD3(0.0f, 0.0f, 0.0f), COORD3(0.0f, 0.0f, 1.0f), 30.0f, 1.0f, 0.5f, 5.0f,
                        MATRIX44::MakePerspective(30.0f, 1.0f, 0.5f, 5.0f));
    tActorView view = mView;
    view.mFrameNumber = mView.mFrameNumber + 1;
    view.mFrustum = &away;
    // Far behind a frustum that starts at the origin and looks the other way, and captured again
    // so that the render side sees the move.
    far.SetPosition(COORD3(0.0f, 0.0f, -500.0f));
    far.CaptureRenderState();
    EXPECT_FALSE(far.PrepareRender(view));
    EXPECT_EQ(far.DrawIntoView(view), 0);
}

TEST_F(HumanActorDrawTest, WithBoneTexturesThePaletteGoesIntoThisFramesTexture) {
    cHumanActor& actor = *mActors[2];
    const int32_t texture = mRender->CreateTexture(16, 128, 1, 22, 0, 0, "bones", 0);
    ASSERT_GE(texture, 0);
    actor.mUseBoneTextures = true;
    // The actor alternates between two textures by frame number. Giving both entries the same one
    // lets the test work whether the current frame is odd or even.
    actor.mBoneTextures[0] = actor.mBoneTextures[1] = texture;
    const int32_t locks = Locks();
    ASSERT_TRUE(actor.PrepareRender(mView));
    // Exactly one lock: the palette is written once, while the actor is being prepared.
    EXPECT_EQ(Locks(), locks + 1);
    actor.DrawIntoView(mView);
    // The index is the frame number's remainder by 2, so frame 6 uses entry 0 and frame 7 entry 1.
    EXPECT_EQ(actor.mBoneTextureIndex, static_cast<int32_t>(mView.mFrameNumber % 2));
}

// A state object that notes each call: which controller's, with which workspace.
struct tStateCall {
    int32_t mController;
    bool mDraw;
    // Compared by address, to tell which of the controller's workspaces was passed in.
    const cAnimStateWorkspace* mWorkspace;
};
class cRecordingStateObject : public cAnimStateObject {
public:
    cRecordingStateObject(std::vector<tStateCall>& calls, int32_t controller) : mCalls(calls), mController(controller) {}
    void Update(cGameActor* actor, cAnimStateWorkspace* workspace) override {
        mActor = actor;
        mCalls.push_back({mController, false, workspace});
    }
    void Draw(cGameActor* actor, cAnimStateWorkspace* workspace) override {
        mActor = actor;
        mCalls.push_back({mController, true, workspace});
    }
    // A reference to the test's own list, which must outlive the object. Two objects share it, so
    // the order of calls across controllers can be read from one place.
    std::vector<tStateCall>& mCalls;
    int32_t mController;
    cGameActor* mActor = nullptr;
};

TEST_F(HumanActorDrawTest, StateObjectsDrawWithTheSecondPairInTheMainViewMainControllerFirst) {
    cHumanActor& actor = *mActors[4];
    cAnimStateController* main = actor.GetAnimController(cGameActor::MAIN_ANIM_CONTROLLER);
    ASSERT_NE(main, nullptr);
    std::vector<tStateCall> calls;
    cRecordingStateObject second(calls, 3);
    // No state objects: nothing is called.
    main->DrawStateObjects();
    EXPECT_TRUE(calls.empty());
    // Only the second set: only it, with workspace 1 of the second pair.
    main->SetStateObject(1, &second);
    main->DrawStateObjects();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_TRUE(calls[0].mDraw);
    EXPECT_EQ(calls[0].mWorkspace, main->GetRemoteWorkspace(1));
    EXPECT_EQ(second.mActor, &actor);
    // The update calls it before the draw, with the first pair's workspace.
    calls.clear();
    // Even a step of zero time reaches the state object.
    main->Update(0.0f);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_FALSE(calls[0].mDraw);
    EXPECT_EQ(calls[0].mWorkspace, main->GetLocalWorkspace(1));

    // The actor's draw: the main controller's, then the upper body's, only into the main view.
    cAnimStateController* upper = actor.GetAnimController(cGameActor::UPPER_BODY_ANIM_CONTROLLER);
    cRecordingStateObject first(calls, 0);
    // The upper body controller may be missing, so the checks on it are conditional and the
    // expected count drops to one.
    if (upper != nullptr) upper->SetStateObject(0, &first);
    ASSERT_EQ(actor.PreparePasses(&mView, 1), 1u << tActorView::MAIN_VIEW);
    ASSERT_TRUE(actor.PrepareRender(mView));
    // Cleared after preparing so that what follows records the draws alone.
    calls.clear();
    tActorView other = mView;
    other.mNumber = 3;
    actor.mPassMask |= 1u << 3;
    actor.DrawIntoView(other);
    EXPECT_TRUE(calls.empty());
    actor.DrawIntoView(mView);
    ASSERT_EQ(calls.size(), upper != nullptr ? 2u : 1u);
    // The order goes by controller and not by slot: the main controller's object in slot 1 comes
    // before the upper body's in slot 0.
    EXPECT_EQ(calls[0].mController, 3);
    if (upper != nullptr) {
        EXPECT_EQ(calls[1].mController, 0);
        EXPECT_EQ(calls[1].mWorkspace, upper->GetRemoteWorkspace(0));
    }
    // The recording objects are locals while the actors live until TearDown, so the controllers
    // must let go of them here.
    main->SetStateObject(1, nullptr);
    if (upper != nullptr) upper->SetStateObject(0, nullptr);
}

TEST_F(HumanActorDrawTest, TheClosingStepTakesBackWhatTheOpeningStepPushedWhateverTheLights) {
    ASSERT_NE(cProtoShaderConstantManager::Create(), nullptr);
    cShaderConstantSetStack* stack = mRender->GetShaderConstantSetStack();
    ASSERT_NE(stack, nullptr);
    int32_t lightSets[3];
    for (int32_t& set : lightSets) {
        const COORD4 value(1.0f, 0.5f, 0.25f, 1.0f);
        stack->BeginSet(__FILE__, __LINE__);
        stack->SetConstantCopy(0x1234u, 0, 1, &value);
        set = stack->EndSet();
        ASSERT_NE(set, -1);
    }
    // A light with no set is marked by -1. It is skipped and not pushed, so two lights here give
    // one push.
    const int32_t withGap[2] = {lightSets[0], -1};
    const struct {
        const char* mWhat;
        const int32_t* mSets;
        int32_t mCount, mPushed;
        uint32_t mFlag;
    } cases[] = {
        {"three lights", lightSets, 3, 3, 1}, {"no lights", nullptr, 0, 0, 0}, {"a light without a set", withGap, 2, 1, 1}};
    cHumanActor& actor = *mActors[5];
    tDrawSubmitSettings& settings = mRender->GetDrawSubmitSettings();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mWhat);
        // Depths are compared with this starting value, as the stack need not be empty. Three
        // lights raise it by 4, the light with a gap by 2 and no lights by 1.
        const int32_t depth = stack->GetDepth();
        actor.BeginDraw(c.mSets, c.mCount, tSHProbeBlend::DEFAULT_MATRICES);
        // Each light's set, then the local SH set.
        EXPECT_EQ(stack->GetDepth(), depth + c.mPushed + 1);
        EXPECT_EQ(actor.GetDrawLightsPushed(), c.mPushed);
        EXPECT_EQ(settings.mShaderContextFlag, c.mFlag);
        EXPECT_TRUE(settings.mShaderContextBit14);
        // Changed on purpose between the two steps, so that finding the default state afterwards
        // proves that EndDraw restores it.
        mRender->SetBaseDrawState(1u, 2u, 3u);
        // BeginDraw records how many light sets it really pushed, and that count, not the number
        // of lights passed in, is what has to come off along with the local set. It then returns
        // to 0.
        actor.EndDraw();
        EXPECT_EQ(stack->GetDepth(), depth);
        EXPECT_EQ(actor.GetDrawLightsPushed(), 0);
        EXPECT_EQ(settings.mShaderContextFlag, 0u);
        EXPECT_FALSE(settings.mShaderContextBit14);
        for (int32_t w = 0; w < 3; ++w) EXPECT_EQ(settings.mBaseStencil.mWords[w], gBaseDrawStateDefault.mWords[w]);
    }
    // The whole draw leaves the stack as it found it.
    ASSERT_EQ(actor.PreparePasses(&mView, 1), 1u << tActorView::MAIN_VIEW);
    ASSERT_TRUE(actor.PrepareRender(mView));
    const int32_t depth = stack->GetDepth();
    EXPECT_EQ(actor.DrawIntoView(mView), 1);
    EXPECT_EQ(stack->GetDepth(), depth);
    EXPECT_FALSE(settings.mShaderContextBit14);
    // Released after the last draw, when the depth check has shown that nothing pushed is left on
    // the stack.
    for (const int32_t set : lightSets) stack->ReleaseSet(set);
    cProtoShaderConstantManager::Destroy();
}

}  // namespace
