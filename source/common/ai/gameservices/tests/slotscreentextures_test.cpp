// The machines' faces on their props: around a prop's render steps the render texture its screen layer
// draws into is the texture the prop samples as "gSelfIllumTexture", and the pop puts back what was below.
#include <gtest/gtest.h>

#include <cstdint>

#include "library/renderlib/common/dynamictextureset.h"
#include "library/renderlib/common/renderobject.h"
#include "library/renderlib/testing/rendertesting.h"
#include "library/systemlib/common/hash.h"
#include "platform/window/window.h"
#include "source/common/ai/gameservices/slotmachineservices.h"

namespace {

constexpr int32_t COLOUR_FORMAT = 20;
// Slot i draws into viewport FIRST_SLOT + i, so FIRST_SLOT + NUM_SCREEN_SLOTS is the first number
// past the slot screens.
constexpr int32_t FIRST_SLOT = cSlotMachine::FIRST_SCREEN_VIEWPORT;

class SlotScreenTextures : public ::testing::Test {
protected:
    void SetUp() override {
        cDrawRender* draw = nullptr;
        // A fatal assertion inside the helper only returns from the helper; this wrapper makes it
        // stop the set-up as well.
        ASSERT_NO_FATAL_FAILURE(rendertesting::CreateNullDisplayRender(640, 360, &draw));
        cSubmitRender& render = cSubmitRender::Instance();
        // Builder() dereferences this pointer without a check, so it is asserted once here.
        ASSERT_NE(render.GetDynamicTextureSetBuilder(), nullptr);
        // Every screen gets a render target of its own, so the sampled texture's number tells
        // which screen was bound.
        mGiant = render.CreateRenderTarget(512, 256, COLOUR_FORMAT, 0, 0, 0);
        for (int32_t& slot : mSlots) slot = render.CreateRenderTarget(128, 64, COLOUR_FORMAT, 0, 0, 0);
        Bind(cSlotMachineHuge::SCREEN_VIEWPORT, mGiant);
        for (int32_t i = 0; i < cSlotMachine::NUM_SCREEN_SLOTS; ++i) Bind(FIRST_SLOT + i, mSlots[i]);
    }
    void TearDown() override {
        // The render object goes before the submit side is cleared, and the driver choice is left
        // on Automatic for the tests that follow.
        DestroyRenderObject();
        cSubmitRender::Instance().Clear();
        window::SelectDriver(window::eDriver::Automatic);
    }
    static void Bind(int32_t target, int32_t texture) {
        cSubmitRender::Instance().SetRenderTargetInfo(target, 0, texture);
    }
    static cDynamicTextureSetBuilder& Builder() { return *cSubmitRender::Instance().GetDynamicTextureSetBuilder(); }
    // The lookup starts at the top node of the stack and, as the tests below rely on, also finds a
    // texture bound by a node further down. It answers -1 if none binds the name.
    static int32_t Sampled() { return Builder().FindTexture(Builder().GetTopNode(), HashTextCrc("gSelfIllumTexture")); }

    cGameSlotMachineServices mServices;
    int32_t mGiant = -1;
    int32_t mSlots[cSlotMachine::NUM_SCREEN_SLOTS] = {};
};

TEST_F(SlotScreenTextures, EachScreenViewportsTargetIsSampledUntilItsPopAndNestedPushesUnwindInOrder) {
    ASSERT_GE(mGiant, 0);
    const struct {
        int32_t mViewport;
        int32_t mTexture;
    } cases[] = {{cSlotMachineHuge::SCREEN_VIEWPORT, mGiant},
                 {FIRST_SLOT, mSlots[0]},
                 {FIRST_SLOT + 1, mSlots[1]},
                 {FIRST_SLOT + 2, mSlots[2]},
                 {FIRST_SLOT + 3, mSlots[3]}};
    // Depths are compared with this starting value, so the test does not depend on the stack being
    // empty.
    const int32_t depth = Builder().GetDepth();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mViewport);
        // A failed target would be -1, the same number Sampled() gives when nothing is bound, and
        // the comparison below could then pass for the wrong reason.
        ASSERT_GE(c.mTexture, 0);
        mServices.PushScreenTexture(c.mViewport);
        EXPECT_EQ(Builder().GetDepth(), depth + 1);
        EXPECT_EQ(Sampled(), c.mTexture);
        mServices.PopScreenTexture();
        EXPECT_EQ(Builder().GetDepth(), depth);
        EXPECT_EQ(Sampled(), -1);
    }
    // A booth's lit screen drawn inside a machine's push: the inner texture, then the outer one again.
    mServices.PushScreenTexture(FIRST_SLOT + 1);
    mServices.PushScreenTexture(cSlotMachineHuge::SCREEN_VIEWPORT);
    EXPECT_EQ(Sampled(), mGiant);
    mServices.PopScreenTexture();
    // The inner pop must uncover the slot's texture, mSlots[1], and not clear the name altogether.
    EXPECT_EQ(Sampled(), mSlots[1]);
    mServices.PopScreenTexture();
    EXPECT_EQ(Builder().GetDepth(), depth);
}

TEST_F(SlotScreenTextures, AViewportThatIsNoMachineScreenBindsNothingAndItsPopTakesOnlyItsOwnPush) {
    mServices.PushScreenTexture(cSlotMachineHuge::SCREEN_VIEWPORT);
    // Taken after the outer push, so this depth already includes the machine's own node.
    const int32_t depth = Builder().GetDepth();
    // The list covers a negative number, numbers below the slot range, the first one past the last
    // slot and one far beyond.
    for (int32_t viewport : {-1, 0, 22, FIRST_SLOT + cSlotMachine::NUM_SCREEN_SLOTS, 1000}) {
        SCOPED_TRACE(viewport);
        mServices.PushScreenTexture(viewport);
        // A push for an unknown viewport still adds a node. Without it the matching pop would
        // remove the machine's node, and the last check in the loop would find -1 instead of the
        // giant screen.
        EXPECT_EQ(Builder().GetDepth(), depth + 1);
        // The node holds no set of its own: the machine's screen below is still what is sampled.
        EXPECT_EQ(Sampled(), mGiant);
        mServices.PopScreenTexture();
        EXPECT_EQ(Builder().GetDepth(), depth);
        EXPECT_EQ(Sampled(), mGiant);
    }
    mServices.PopScreenTexture();
    // One pop is enough to reach the unbound state, which shows that the five inner pairs left
    // nothing behind.
    EXPECT_EQ(Sampled(), -1);
}

}  // namespace
