// The zombie debug text block, read back from the debug renderer's queued text and lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "library/renderlib/common/animdecompressionbuffer.h"
#include "library/renderlib/common/debugrender.h"
#include "source/common/ai/tests/zombietestworld.h"
#include "source/common/ai/zombiesquad.h"
#include "source/common/animation/zombieanimnodes.h"
#include "source/common/assets/assetfactoryobjects/item/zombieitems.h"
#include "source/common/assets/assetmanagers/zombieassetanimmanager.h"

namespace {

// The line height handed to WriteDebugText. Positions are checked in this unit: neighbouring lines
// stand one LINE apart, and a gap makes the step two.
constexpr float LINE = 0.05f;

// One queued text record cut down to what the tests compare. mLabel is true for yellow text and
// false for white; a record in any other colour already fails inside Write.
struct tLine {
    std::string mText;
    bool mLabel = false;
    float mY = 0.0f;
};

// Each test spawns a zombie from the test world, sets the fields the block reports, calls Write
// and compares what came back. Text and lines are both read from block 0 of a debug renderer that
// is made and destroyed around each test.
class ZombieDebugText : public ::testing::Test, public zombietest::cZombieTestWorld {
protected:
    void SetUp() override {
        mDebug = CreateDebugRender();
        // The block may already hold lines when the renderer is new, so the tests count from here
        // and not from zero.
        mFirstLine = mDebug->GetBlock(0).mLineCount;
    }
    void TearDown() override { DestroyDebugRender(); }

    // What WriteDebugText queued, and where it left y.
    std::vector<tLine> Write(cZombieInfo& zombie, float* endY = nullptr) {
        // Records are appended to the block, so those from this count on belong to this call. That
        // lets one test call Write several times without seeing earlier output again.
        const int32_t first = mDebug->GetBlock(0).mTextCount;
        float x = 0.1f, y = 0.2f;
        // The call moves y down as it writes, so endY can only be taken afterwards.
        zombie.WriteDebugText(x, y, LINE);
        if (endY != nullptr) *endY = y;
        std::vector<tLine> lines;
        const tDebugPrimitiveBlock& block = mDebug->GetBlock(0);
        for (int32_t n = first; n < block.mTextCount; ++n) {
            const tDebugTextRecord& record = block.mTexts[n];
            // These hold for every record of the block: one column, one scale, full opacity. They
            // are EXPECTs, so a bad record is reported and the rest are still gathered.
            EXPECT_FLOAT_EQ(record.mX, 0.1f);
            EXPECT_FLOAT_EQ(record.mScale, 1.0f);
            // Exact comparison works here because 0 and 1 have exact float values.
            const bool label = record.mColour[0] == 1.0f && record.mColour[1] == 1.0f && record.mColour[2] == 0.0f;
            const bool value = record.mColour[0] == 1.0f && record.mColour[1] == 1.0f && record.mColour[2] == 1.0f;
            EXPECT_TRUE(label || value) << record.mText;
            EXPECT_FLOAT_EQ(record.mColour[3], 1.0f);
            lines.push_back({record.mText, label, record.mY});
        }
        return lines;
    }
    // Drops colour and height, so a whole block can be compared in one step and a failure prints
    // both lists.
    static std::vector<std::string> Texts(const std::vector<tLine>& lines) {
        std::vector<std::string> texts;
        for (const tLine& line : lines) texts.push_back(line.mText);
        return texts;
    }
    static std::string Address(const cZombieInfo& zombie) {
        char text[32];
        // How %p looks is up to the C library, so the expected text is formatted from the pointer
        // and not written out.
        std::snprintf(text, sizeof(text), "%p", static_cast<const void*>(&zombie));
        return text;
    }

    // The line text of the time since the last retarget at 0, as the clock stands.
    std::string NotSeenSince(float lastRetarget) {
        char text[64];
        // The width of five pads short times on the left: six seconds reads "  6.0", with two
        // spaces before the digit.
        std::snprintf(text, sizeof(text), "not seen since %5.1f seconds",
                      static_cast<double>(Scene().GetElapsedSeconds() - lastRetarget));
        return text;
    }

    cDebugRender* mDebug = nullptr;
    int32_t mFirstLine = 0;
};

// MarkUpdating(false) cuts the block down to two pairs of label and value.
TEST_F(ZombieDebugText, AZombieThatDoesNotUpdateShowsOnlyItsIndexAndAddress) {
    cZombieInfo& zombie = Spawn(3);
    zombie.MarkUpdating(false);
    float endY = 0.0f;
    const std::vector<tLine> lines = Write(zombie, &endY);
    ASSERT_EQ(Texts(lines), (std::vector<std::string>{"Bulk Actor Index : ", "3", "Address : ", Address(zombie)}));
    EXPECT_TRUE(lines[0].mLabel);
    EXPECT_FALSE(lines[1].mLabel);
    EXPECT_TRUE(lines[2].mLabel);
    EXPECT_FALSE(lines[3].mLabel);
    // The four lines stand at 0.20, 0.25, 0.30 and 0.35. The next would go to 0.40, and the gap
    // moves y on to 0.45.
    for (size_t n = 0; n < lines.size(); ++n) EXPECT_FLOAT_EQ(lines[n].mY, 0.2f + LINE * static_cast<float>(n));
    // A gap follows the address.
    EXPECT_FLOAT_EQ(endY, 0.2f + 5.0f * LINE);
    // No awareness range is drawn either, so the line count is still the one from SetUp.
    EXPECT_EQ(mDebug->GetBlock(0).mLineCount, mFirstLine);
}

// An ordinary zombie's whole block: the desired state outside the name table is shown as its number,
// an animation without a name as its key, a zombie target with no value line.
TEST_F(ZombieDebugText, AnOrdinaryZombiesBlockHoldsItsLinesInOrder) {
    cZombieInfo& zombie = Spawn(1);
    cZombieInfo& other = Spawn(2);
    tZombieUpdateInfo& info = UpdateInfo(1);
    zombie.mDesiredState = 99;
    zombie.mHeading = 0.5f;
    // 42.25 is exact in binary, so printing one decimal is a tie. The expected text takes the even
    // digit, 42.2.
    zombie.mHealth = 42.25f;
    zombie.SetPosition(COORD3(1.0f, 2.5f, -3.0f), false);
    // The sight bit is left out on purpose to show both answers: "Can Hear : Yes" but "Can See :
    // No". The other two bits give "will fall" and "would ledge".
    info.mProbeStatus =
        tZombieUpdateInfo::PROBE_HEARD | tZombieUpdateInfo::PROBE_WILL_FALL | tZombieUpdateInfo::PROBE_LEDGE_AHEAD;
    info.mStepHeight = 0.4f;
    info.mStateTimer = 2.5f;
    info.mReachable = true;
    info.mFlagByte2 = tZombieUpdateInfo::FLAG2_PUSH_BACK;
    // Shown as a percentage, so 0.35 reads 35.
    info.mSwipeLikelihood = 0.35f;
    info.mAttackCooldown = 3.0f;
    // The clock has to move past the retarget time set next, or the time since then would not be
    // positive. The block and NotSeenSince both read this clock.
    AdvanceClock(10.0f);
    info.mLastRetargetTime = 4.0f;
    info.mTargets[0] = tZombieTarget(tZombieTarget::KIND_ZOMBIE, &other, 4.0f);
    info.mNumTargets = 1;
    // An index into mTargets, so it must stay below mNumTargets.
    info.mCurrentTarget = 0;
    // Slot 0 plays a node's named animation; slot 1 a key without a row; a slot without an instance
    // shows nothing.
    tAnimation resource;
    // Both animation lines follow from these two values. 60 frames over 2 s give the 30.0; 60
    // frames over the slot's time give 120.0 at 0.5 s and 60.0 at 1 s; time over duration gives
    // 0.250 and 0.500.
    resource.mDuration = 2.0f;
    resource.mNumFrames = 60;
    tZombieNodeAnimation row;
    // This key must not show up in the text, because the row also has a bank name and the name
    // wins.
    row.mKey = 0x1234;
    row.mBankName = "z_walk";
    tZombieAnimController instance;
    tZombieAnimInfo anim;
    anim.mSlots[0].mResource = &resource;
    anim.mSlots[0].mInstance = &instance;
    anim.mSlots[0].mEntry = &row;
    anim.mSlots[0].mWeight = 0.75f;
    anim.mSlots[0].mTime = 0.5f;
    anim.mSlots[0].mLooping = true;
    anim.mSlots[1].mResource = &resource;
    anim.mSlots[1].mInstance = &instance;
    // With no mEntry there is no name to show, so the key is printed in hex. The weight is left at
    // its start value, which reads 100%.
    anim.mSlots[1].mAnimation = 0xbeef;
    anim.mSlots[1].mTime = 1.0f;
    zombie.mAnimInfo = &anim;

    float endY = 0.0f;
    const std::vector<tLine> lines = Write(zombie, &endY);
    // anim lives in this function while the zombie belongs to the fixture. The pointer is cleared
    // before the first ASSERT, which could leave the function early.
    zombie.mAnimInfo = nullptr;
    char body[32], head[32];
    // The heading of 0.5 is in radians: 0.5 * 57.2958 = 28.65 degrees. The head line uses the pose
    // heading, which is asked from the zombie.
    std::snprintf(body, sizeof(body), "Body: %3.2f deg", 0.5 * 57.2958f);
    std::snprintf(head, sizeof(head), "Head: %3.2f deg", static_cast<double>(zombie.GetPoseHeading() * 57.2958f));
    const std::vector<std::string> expected = {"Bulk Actor Index : ",
                                               "1",
                                               "Address : ",
                                               Address(zombie),
                                               "Current State : ",
                                               GetZombieStateName(zombie.GetState()),
                                               "Desired State : ",
                                               "99",
                                               "Animations: ",
                                               "75% z_walk ",
                                               "      0.50s/2.00s (120.0/30.0=0.250) (looping)",
                                               "100% 0xbeef ",
                                               "      1.00s/2.00s (60.0/30.0=0.500) ",
                                               "Position: ",
                                               "1.00 2.50 -3.00",
                                               "Heading: ",
                                               body,
                                               head,
                                               "Health : ",
                                               "42.2",
                                               "Supported : ",
                                               "No",
                                               "will fall",
                                               "would ledge",
                                               "Ledge Height 0.400",
                                               "Ambient Time Remaining : ",
                                               "  2.5",
                                               "Target",
                                               "Can Hear : Yes",
                                               "Can See : No",
                                               "Can Travel : Yes",
                                               NotSeenSince(4.0f),
                                               "Push back on",
                                               "Zombie Info :",
                                               "Likelyhood of Swipe : 35",
                                               "Cool down  : 3 s"};
    // An ASSERT, because the checks below look lines up by text and use lines.back(), which needs
    // a block that is not empty.
    ASSERT_EQ(Texts(lines), expected);
    // Labels yellow, values white.
    for (const char* label :
         {"Bulk Actor Index : ", "Address : ", "Current State : ", "Desired State : ", "Animations: ", "Position: ",
          "Heading: ", "Health : ", "Supported : ", "Ambient Time Remaining : ", "Target", "Zombie Info :"})
        for (const tLine& line : lines) {
            // A text that is absent would pass unnoticed here, but the comparison above has
            // already shown that each label is there.
            if (line.mText == label) {
                EXPECT_TRUE(line.mLabel) << label;
            }
        }
    for (const tLine& line : lines) {
        if (line.mText == "99" || line.mText == "Can Hear : Yes" || line.mText == "Cool down  : 3 s") {
            EXPECT_FALSE(line.mLabel) << line.mText;
        }
    }
    // The gaps: after the address, the desired state, the head heading, the health, the ledge height,
    // the ambient time, the push-back line and the cool-down line.
    int32_t gaps = 0;
    // Starts at 1 because a step is measured from the line before.
    for (size_t n = 1; n < lines.size(); ++n) {
        const float step = lines[n].mY - lines[n - 1].mY;
        // The limit lies halfway between a plain step of 0.05 and a gap of 0.10, so rounding in y
        // cannot turn one into the other.
        if (step > 1.5f * LINE) {
            ++gaps;
            EXPECT_NEAR(step, 2.0f * LINE, 1e-4f) << lines[n].mText;
        }
    }
    // Seven of the eight gaps lie between two lines. The one after the cool-down has no line below
    // it and is found through endY instead.
    EXPECT_EQ(gaps, 7);
    EXPECT_NEAR(endY, lines.back().mY + 2.0f * LINE, 1e-4f);
}

// Mercenaries and looters draw their awareness ranges and end with their own group.
TEST_F(ZombieDebugText, MercenariesAndLootersDrawTheirRangesAndTheirOwnGroup) {
    cZombieBehaviourItem behaviour;
    behaviour.SetName("SampleMercenary", 15);
    // The two distances differ so that the end of a drawn line tells which shape it belongs to: 10
    // for sight, 3 for hearing.
    behaviour.mAwareOfActorToPursueAngle = 90.0f;
    behaviour.mAwareOfActorToPursueLOSDistance = 10.0f;
    behaviour.mAwareOfActorToPursueHearingDistance = 3.0f;

    cZombieInfo& merc = Spawn(4, BODYTYPE_FIRST_MERCENARY);
    merc.mBehaviourItem = &behaviour;
    // Anything but an empty blocker makes the line of fire read "No".
    UpdateInfo(4).mLineOfFireBlocker = 2;
    UpdateInfo(4).mBurstCounter = 3;
    UpdateInfo(4).mGestureCounter = 1;
    const std::vector<std::string> mercLines = Texts(Write(merc));
    // Eight lines: the behaviour name, the group heading and three pairs of label and value.
    const std::vector<std::string> mercTail(mercLines.end() - 8, mercLines.end());
    EXPECT_EQ(mercTail,
              (std::vector<std::string>{"Behaviour : SampleMercenary", "Merc Info :", "Clear Line of Fire : ", "No",
                                        "Number Of Burst Before Reload", "3", "Number Of Burst Before Gesture", "1"}));
    // The sight arc closes with its two radii; the hearing circle does not. Both stand on the zombie.
    const tDebugPrimitiveBlock& block = mDebug->GetBlock(0);
    ASSERT_GT(block.mLineCount, mFirstLine + 4);
    const COORD3 centre = merc.GetPosition();
    int32_t fromCentre = 0;
    for (int32_t n = mFirstLine; n < block.mLineCount; ++n) {
        const tDebugLineRecord& line = block.mLines[n];
        // Only the end point is measured. A radius starts on the zombie and ends on the arc, so
        // its end passes too, while a line drawn towards the zombie would measure 0 and fail.
        const float dx = line.mEnd.x - centre.x, dz = line.mEnd.z - centre.z;
        const float radius = std::sqrt(dx * dx + dz * dz);
        EXPECT_TRUE(std::fabs(radius - 10.0f) < 1e-3f || std::fabs(radius - 3.0f) < 1e-3f) << radius;
        // Compared exactly, so a line counts as a radius only if it starts at the zombie's very
        // position.
        if (line.mStart.x == centre.x && line.mStart.z == centre.z) ++fromCentre;
    }
    EXPECT_EQ(fromCentre, 2);

    cZombieInfo& looter = Spawn(5, BODYTYPE_LOOTER);
    looter.mBehaviourItem = &behaviour;
    UpdateInfo(5).mSquadFlags = zombiesquad::AWARE;
    const std::vector<std::string> looterLines = Texts(Write(looter));
    // The iterators below step back eight lines, which must exist.
    ASSERT_GE(looterLines.size(), 8u);
    EXPECT_EQ(looterLines.back(), "Looter Info :");
    // Six lines, stopping short of the looter heading and the line before it. "None" is the
    // target's value, as this looter was given no target.
    const std::vector<std::string> afterTarget(looterLines.end() - 8, looterLines.end() - 2);
    EXPECT_EQ(afterTarget, (std::vector<std::string>{"None", "Aware of target", "Can Hear : No", "Can See : No",
                                                     "Can Travel : No", NotSeenSince(0.0f)}));
    // The same looter is written again with the flag cleared. The text is searched for and not
    // taken by position, as only the awareness line matters here.
    UpdateInfo(5).mSquadFlags = 0;
    const std::vector<std::string> unaware = Texts(Write(looter));
    EXPECT_NE(std::find(unaware.begin(), unaware.end(), "Unaware of target"), unaware.end());
}

}  // namespace
