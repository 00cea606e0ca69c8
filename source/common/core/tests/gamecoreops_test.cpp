// The start-up name hashes and the small game-core operations: dialogue contexts, the limb test,
// view bands, depth states, timed spheres and the scene object's attach.
#include "source/common/core/gamecoreops.h"

#include <gtest/gtest.h>

#include <memory>

#include "source/common/core/scene.h"
#include "source/common/core/sceneobject.h"

namespace {

TEST(StartupNames, HashesAreTheGamesNameHashOfTheirTexts) {
    // h = h * 33 ^ c from 0.
    uint32_t merc = 0;
    // The product is taken before the xor, so "Merc" starts 0 * 33 ^ 77 = 77, then 77 * 33 ^ 101 =
    // 2440. Each character is sign-extended before the xor, which changes nothing for plain ASCII
    // letters like these.
    for (const char* c = "Merc"; *c; ++c) merc = merc * 33u ^ uint32_t(int32_t(*c));
    EXPECT_EQ(HASH_MERC, merc);
    EXPECT_EQ(GetZombieDialogueContextHash(22), HASH_LOOTER);
    EXPECT_EQ(GetZombieDialogueContextHash(23), HASH_MERC);
    EXPECT_EQ(GetZombieDialogueContextHash(24), HASH_MERC);
    EXPECT_EQ(GetZombieDialogueContextHash(21), 0u);
    for (const char* limb : {"LeftArm", "RightArm", "LeftLeg", "RightLeg", "Head"})
        EXPECT_TRUE(IsSeveredLimbName(HashName(limb))) << limb;
    EXPECT_FALSE(IsSeveredLimbName(HashName("Torso")));
    // The hash is taken over the exact letters, so case counts: "Head" is a limb name and "head"
    // is not.
    EXPECT_FALSE(IsSeveredLimbName(HashName("head")));
}

TEST(GameCoreOperations, AViewBandIsOneShareOfTheWidth) {
    // The left edge is index / count and the right edge is (index + 1) / count: 2 of 4 gives 0.5
    // to 0.75. An index equal to the count is not clamped, so 4 of 4 lies wholly past the width,
    // at 1.0 to 1.25.
    struct tCase {
        int32_t mIndex, mCount;
        float mLeft, mRight;
    } cases[] = {{2, 4, 0.5f, 0.75f}, {4, 4, 1.0f, 1.25f}, {0, 1, 0.0f, 1.0f}, {1, 2, 0.5f, 1.0f}};
    for (const tCase& c : cases) {
        tViewBand band;
        // The index has to be in the band before the call, because SetViewBand is passed only the
        // count.
        band.mIndex = c.mIndex;
        SetViewBand(band, c.mCount);
        EXPECT_FLOAT_EQ(band.mLeft, c.mLeft) << c.mIndex << "/" << c.mCount;
        EXPECT_FLOAT_EQ(band.mRight, c.mRight) << c.mIndex << "/" << c.mCount;
        EXPECT_FLOAT_EQ(band.mTop, 0.0f);
        EXPECT_FLOAT_EQ(band.mBottom, 1.0f);
    }
}

TEST(GameCoreOperations, DepthStatesFollowTheDefaultPairOnlyWhileOn) {
    tDepthStates states;
    SetDepthStates(states, true, 0xFFFFFFFFu, 0u);
    EXPECT_EQ(states.mPairs[0][0], 0xFFFF0880u);
    EXPECT_EQ(states.mPairs[0][1], 0xFF23u);
    EXPECT_EQ(states.mPairs[1][0], 0xFFFFF190u);
    EXPECT_EQ(states.mPairs[1][1], 0x42u);
    EXPECT_EQ(states.mPairs[2][0], 0xFFFFF990u);
    EXPECT_EQ(states.mPairs[2][1], 0x41u);
    // No change of the switch, no change of the pairs.
    SetDepthStates(states, true, 0u, 0u);
    // The second call brought a different default pair, so the unchanged word shows that the pairs
    // were not rebuilt.
    EXPECT_EQ(states.mPairs[0][0], 0xFFFF0880u);
    // Switching off gives all three slots one fixed pair, which is not the 0, 0 passed in.
    SetDepthStates(states, false, 0u, 0u);
    for (const auto& pair : states.mPairs) {
        EXPECT_EQ(pair[0], 0xFFFFFFu);
        EXPECT_EQ(pair[1], 0xFFFFFFFFu);
    }
}

TEST(GameCoreOperations, TheLastLiveSphereAroundThePointAnswers) {
    tTimedSphere spheres[4];
    spheres[0] = {{0.0f, 0.0f, 0.0f}, 2.0f, 10.0f, 11, 1};
    spheres[1] = {{0.0f, 0.0f, 0.0f}, 2.0f, 10.0f, 12, 0};  // inactive
    spheres[2] = {{0.0f, 0.0f, 0.0f}, 2.0f, 5.0f, 13, 1};   // expires at 5
    spheres[3] = {{5.0f, 0.0f, 0.0f}, 1.0f, 10.0f, 14, 1};  // too far
    // Spheres 11 and 13 both hold the point at time 4; the later slot wins.
    EXPECT_EQ(FindSphereHit(spheres, 4, COORD3(1.0f, 0.0f, 0.0f), 4.0f), 13);
    // A sphere is already dead at its expiry time, so 13 drops out at exactly 5 and the search
    // falls back to 11.
    EXPECT_EQ(FindSphereHit(spheres, 4, COORD3(1.0f, 0.0f, 0.0f), 5.0f), 11);
    EXPECT_EQ(FindSphereHit(spheres, 4, COORD3(2.0f, 0.0f, 0.0f), 1.0f), -1);  // on the surface
    EXPECT_EQ(FindSphereHit(spheres, 4, COORD3(1.0f, 0.0f, 0.0f), 10.0f), -1);
}

class cAttachScene : public cSceneBase {
public:
    int32_t GetObjectIndex() const override { return 0; }
};

TEST(GameCoreOperations, AttachKeepsTheObjectAndMarksItAttached) {
    // Declared first so that it is destroyed last, since the objects are built with its address.
    cAttachScene scene;
    cSceneObject holder(&scene, 0);
    cSceneObject held(&scene, 2);
    cSceneObject other(&scene, 0);
    EXPECT_EQ(holder.GetAttachedObject(), nullptr);
    EXPECT_FALSE(held.IsAttached());
    holder.Attach(&held);
    EXPECT_EQ(holder.GetAttachedObject(), &held);
    EXPECT_TRUE(held.IsAttached());
    EXPECT_FALSE(holder.IsAttached()) << "the holder is not attached to anything";
    holder.Attach(&other);
    EXPECT_EQ(holder.GetAttachedObject(), &other);
    EXPECT_FALSE(held.IsAttached()) << "let go by the re-attach";
    EXPECT_TRUE(other.IsAttached());
    holder.Attach(nullptr);
    EXPECT_EQ(holder.GetAttachedObject(), nullptr);
    EXPECT_FALSE(other.IsAttached()) << "let go by attaching nothing";
}

TEST(GameCoreOperations, AnAttachedObjectThatLeavesTheSceneReadsBackAsNull) {
    cAttachScene scene;
    cSceneObject holder(&scene, 0);
    // Held on the heap so that it can be destroyed while its holder lives on.
    auto held = std::make_unique<cSceneObject>(&scene, 0);
    holder.Attach(held.get());
    ASSERT_EQ(holder.GetAttachedObject(), held.get());
    held.reset();
    // A new object may take the old one's memory; it is not the attached one.
    cSceneObject newcomer(&scene, 0);
    EXPECT_EQ(holder.GetAttachedObject(), nullptr);
    // Detaching after the object has died must not reach through the old address, where the
    // newcomer may now live.
    holder.Attach(nullptr);
    EXPECT_FALSE(newcomer.IsAttached());
}

}  // namespace
