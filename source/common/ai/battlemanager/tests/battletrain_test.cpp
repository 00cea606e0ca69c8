// The three train battles and the animated set piece they ride on: the chase's speed rules on a
// scripted loop (modes, cruise cycle, easy time, steps, the on-train test), the set piece sampling the
// train's clip from a bank our tools wrote and carrying props on its bones, the host's speed events and a
// client's follow, the chase's saved record, and the board's tunnels scrolling and wrapping.
#include "source/common/ai/battlemanager/battletrainb.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "library/physicslib/common/physicsobject.h"
#include "library/renderlib/common/animbankmanager.h"
#include "library/renderlib/common/animdecompressionbuffer.h"
#include "library/renderlib/common/model.h"
#include "library/renderlib/common/renderobject.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/aistreams.h"
#include "source/common/ai/animatedsetpiece/animatedsetpiece.h"
#include "source/common/ai/battlemanager/battlemanager.h"
#include "source/common/ai/battlemanager/battletraina.h"
#include "source/common/ai/battlemanager/battletrainc.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/propcontrolword.h"
#include "source/common/ai/environmentmanager/tests/testgameobject.h"
#include "source/common/ai/environmentmanager/vehicle.h"
#include "source/common/ai/hitinfo.h"
#include "source/common/ai/npcai/bosstuning.h"
#include "source/common/ai/tests/factoryscope.h"
#include "source/common/assets/assetfactoryobjects/item/actoritems.h"
#include "source/common/assets/level.h"
#include "source/common/core/actormanager.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/rumble.h"
#include "source/common/core/tests/gametestworld.h"
#include "source/common/core/tests/twoscenesession.h"
#include "source/common/online/onlinesession.h"
#include "source/common/online/testing/onlinetesthook.h"
#include "tools/renderdata/renderdata.h"

namespace {

constexpr float PI_F = 3.14159265f;

using cChase = cBattleTrainB;

// The chase's train actor.
class cTrainCharacter : public cNPCItem {
public:
    cTrainCharacter() {
        SetName("Train1", 6);
        SetNameHash(HashName("Train1"));
        mBossType = 1;
    }
};

// ---- The chase's rules ----

// A loop of 20 zones with the train in zone 10 and car 0 at the origin facing -x (its forward axis).
cChase::tChaseFrame Loop() {
    cChase::tChaseFrame frame;
    frame.mZoneCount = 20;
    frame.mTrainZone = 10;
    frame.mCarForward = COORD3(-1.0f, 0.0f, 0.0f);
    frame.mElapsed = 10.0f;
    return frame;
}
// A player on the ground (below the in-air height), d zones behind, at an angle from the train's
// forward axis and a horizontal distance from car 0.
cChase::tChasePlayer Player(int32_t d, float degrees, float distance, float height = -8.5f) {
    const float angle = degrees * PI_F / 180.0f;
    return {true, ((10 - d) % 20 + 20) % 20, COORD3(-std::cos(angle) * distance, height, std::sin(angle) * distance)};
}

TEST(TrainChaseRules, TheZoneDifferenceIsBehindOrMinusTheShorterWayAhead) {
    struct tCase {
        int32_t mTrain, mPlayer, mCount, mExpected;
    } cases[] = {{10, 8, 20, 2}, {10, 12, 20, -2}, {0, 19, 20, 1}, {19, 0, 20, -1}, {10, 0, 20, 10},
                 {3, 3, 20, 0},  {5, 4, 1, 0},      {5, 4, 0, 0}};
    for (const tCase& c : cases)
        EXPECT_EQ(cChase::SignedZoneDifference(c.mTrain, c.mPlayer, c.mCount), c.mExpected)
            << c.mTrain << " " << c.mPlayer << " " << c.mCount;
}

TEST(TrainChaseRules, TheModeIsTheFirstRuleThatMatches) {
    const tTrainBossTuning saved = gTrainBossTuning;
    struct tCase {
        const char* mName;
        std::vector<cChase::tChasePlayer> mPlayers;
        bool mRamp;
        float mElapsed;
        bool mLoseFlag;
        int32_t mMode;
        float mTarget;  // < 0: lost
        bool mSetsLoseFlag;
    } cases[] = {
        {"two behind and far back", {Player(2, 180, 30)}, false, 10, false, TRAIN_SPEED_DEFAULT, 1.21f, false},
        {"one behind in the band's near end", {Player(1, 180, 20)}, false, 10, false, TRAIN_SPEED_DEFAULT, 1.41f, false},
        {"half way through the band", {Player(1, 180, 25)}, false, 10, false, TRAIN_SPEED_DEFAULT, 1.31f, false},
        {"ahead the shorter way round", {Player(-1, 180, 30)}, false, 10, false, TRAIN_SPEED_VERY_FAST, 1.95f, false},
        {"alongside", {Player(0, 90, 5)}, false, 10, false, TRAIN_SPEED_VERY_FAST, 1.95f, false},
        {"a zone behind at 120 degrees", {Player(1, 120, 10)}, false, 10, false, TRAIN_SPEED_FAST, 1.6f, false},
        {"in the air a zone behind", {Player(1, 180, 10, -6.9f)}, false, 10, false, TRAIN_SPEED_IN_AIR, 1.16f, false},
        {"in the air two behind", {Player(2, 180, 10, -6.9f)}, false, 10, false, TRAIN_SPEED_DEFAULT, 1.41f, false},
        {"five behind", {Player(5, 180, 60)}, false, 10, false, TRAIN_SPEED_VERY_FAR_BEHIND, 0.35f, false},
        {"three behind", {Player(3, 180, 60)}, false, 10, false, TRAIN_SPEED_FAR_BEHIND, 0.55f, false},
        {"four behind", {Player(4, 180, 60)}, false, 10, false, TRAIN_SPEED_FAR_BEHIND, 0.55f, false},
        {"two behind past the cruise distance", {Player(2, 180, 46)}, false, 10, false, TRAIN_SPEED_BEHIND, 0.85f, false},
        {"on a ramp after 15 s", {Player(1, 180, 30)}, true, 16, false, TRAIN_SPEED_RAMP, 1.175f, false},
        {"on a ramp before 15 s", {Player(1, 180, 30)}, true, 14, false, TRAIN_SPEED_DEFAULT, 1.21f, false},
        {"nine behind with another two behind", {Player(9, 180, 90), Player(2, 180, 30)}, false, 10, false,
         TRAIN_SPEED_LOSE, 3.5f, true},
        {"the lose flag stays", {Player(2, 180, 30)}, false, 10, true, TRAIN_SPEED_LOSE, 3.5f, false},
        {"everybody six or more behind", {Player(6, 180, 90), Player(-7, 180, 90)}, false, 10, true, 0, -1.0f, false},
        {"the nearest pick is the one fewest zones behind", {Player(4, 180, 60), Player(2, 180, 30)}, false, 10, false,
         TRAIN_SPEED_DEFAULT, 1.21f, false},
        // Zones first, whatever the slot order: a player nearer the car but more zones behind is not the pick.
        {"the nearer player further behind comes second", {Player(2, 180, 30), Player(4, 180, 25)}, false, 10, false,
         TRAIN_SPEED_DEFAULT, 1.21f, false},
        {"the nearer player further behind comes first", {Player(4, 180, 25), Player(2, 180, 30)}, false, 10, false,
         TRAIN_SPEED_DEFAULT, 1.21f, false},
        {"of two as many zones behind the nearer", {Player(1, 180, 30), Player(1, 180, 20)}, false, 10, false,
         TRAIN_SPEED_DEFAULT, 1.41f, false},
        {"a player without a zone takes no part", {{true, -1, COORD3(0, 0, 0)}, Player(5, 180, 60)}, false, 10, false,
         TRAIN_SPEED_VERY_FAR_BEHIND, 0.35f, false},
    };
    for (const tCase& c : cases) {
        cChase::tChaseFrame frame = Loop();
        frame.mRampFlag = c.mRamp;
        frame.mElapsed = c.mElapsed;
        for (size_t i = 0; i < c.mPlayers.size(); ++i) frame.mPlayers[i] = c.mPlayers[i];
        const cChase::tChaseChoice choice = cChase::ChooseMode(frame, c.mLoseFlag);
        EXPECT_EQ(choice.mLost, c.mTarget < 0.0f) << c.mName;
        EXPECT_EQ(choice.mSetLoseFlag, c.mSetsLoseFlag) << c.mName;
        if (c.mTarget < 0.0f) continue;
        EXPECT_EQ(choice.mMode, c.mMode) << c.mName;
        EXPECT_NEAR(choice.mTarget, c.mTarget, 1e-4f) << c.mName;
    }
    // The switch keeps the chase undecided for ever: no lose flag, never lost.
    gTrainBossTuning.mDisableWinOrLoseBattle = true;
    cChase::tChaseFrame frame = Loop();
    frame.mPlayers[0] = Player(9, 180, 90);
    const cChase::tChaseChoice choice = cChase::ChooseMode(frame, false);
    EXPECT_FALSE(choice.mLost);
    EXPECT_FALSE(choice.mSetLoseFlag);
    EXPECT_EQ(choice.mMode, TRAIN_SPEED_VERY_FAR_BEHIND);
    // Without a train zone there is no zone arithmetic: nobody is lost.
    gTrainBossTuning = saved;
    frame.mTrainZone = -1;
    EXPECT_FALSE(cChase::ChooseMode(frame, false).mLost);
    frame.mZoneCount = 0;
    EXPECT_FALSE(cChase::ChooseMode(frame, false).mLost);
}

TEST(TrainChaseRules, EasyTimeStepsAndTheMeasuredSpeed) {
    const tTrainBossTuning saved = gTrainBossTuning;
    struct tEasy {
        float mRel;
        int32_t mMode;
        float mElapsed;
        float mFactor;
    } easy[] = {{1.0f, TRAIN_SPEED_DEFAULT, 90, 1.0f},  {1.0f, TRAIN_SPEED_RAMP, 200, 1.0f},
                {0.5f, TRAIN_SPEED_DEFAULT, 60, 1.0f},  {0.5f, TRAIN_SPEED_DEFAULT, 90, 0.75f},
                {0.5f, TRAIN_SPEED_IN_AIR, 120, 0.5f},  {0.5f, TRAIN_SPEED_SLOWDOWN, 150, 0.5f},
                {0.5f, TRAIN_SPEED_RAMP, 105, 0.625f},  {0.5f, TRAIN_SPEED_VERY_FAST, 90, 1.0f},
                {0.5f, TRAIN_SPEED_LOSE, 120, 1.0f},    {0.5f, TRAIN_SPEED_DEFAULT, 30, 1.0f}};
    for (const tEasy& c : easy) {
        gTrainBossTuning.mEasyRelSpeed = c.mRel;
        EXPECT_NEAR(cChase::EasyFactor(c.mMode, c.mElapsed), c.mFactor, 1e-5f) << c.mRel << " " << c.mMode << " "
                                                                               << c.mElapsed;
    }
    gTrainBossTuning = saved;
    EXPECT_FLOAT_EQ(cChase::SpeedStep(TRAIN_SPEED_RAMP, TRAIN_SPEED_DEFAULT), 0.01f);
    EXPECT_FLOAT_EQ(cChase::SpeedStep(TRAIN_SPEED_DEFAULT, TRAIN_SPEED_RAMP), 0.005f);
    EXPECT_FLOAT_EQ(cChase::SpeedStep(TRAIN_SPEED_FAST, TRAIN_SPEED_DEFAULT), 0.005f);
    // A frame of no time keeps the last measure rather than divide by it.
    EXPECT_FLOAT_EQ(cChase::MeasuredSpeed(COORD3(0, 0, 0), COORD3(3, 0, 4), 0.5f, 7.0f), 10.0f);
    EXPECT_FLOAT_EQ(cChase::MeasuredSpeed(COORD3(0, 0, 0), COORD3(3, 0, 4), 0.0f, 7.0f), 7.0f);
    EXPECT_FLOAT_EQ(cChase::MeasuredSpeed(COORD3(0, 0, 0), COORD3(3, 0, 4), -1.0f, 7.0f), 7.0f);
}

// The car stands with its floor 2.5 below its place (its ride lift); heights are above that floor.
TEST(TrainChaseRules, TheOnTrainTestHoldsItsRectanglesAndHeights) {
    const COORD3 car(10.0f, 2.5f, 5.0f);
    struct tCase {
        float mAlong, mAcross, mAboveFloor;
        bool mOn;
    } cases[] = {
        {0.0f, 0.0f, 2.0f, true},     // on the roof inside the 0.975 rectangle
        {0.0f, 0.0f, 8.0f, false},    // above the ceiling
        {7.5f, 2.4f, 0.5f, true},     // low, inside the 0.85 rectangle
        {7.8f, 0.0f, 0.5f, false},    // low, outside it
        {9.5f, 0.0f, 2.0f, false},    // outside 0.975 and not above 2.5
        {9.5f, 0.0f, 3.0f, true},     // inside 1.2 and above 2.5
        {10.9f, 0.0f, 3.0f, false},   // outside every rectangle
        {0.0f, 3.3f, 3.0f, true},     // across, inside 1.2
        {0.0f, 0.0f, 0.0f, false},    // on the floor: not above it
        {0.0f, 0.0f, 7.5f, false},    // at the ceiling
    };
    for (const tCase& c : cases) {
        const COORD3 at = car + COORD3(c.mAlong, c.mAboveFloor - 2.5f, c.mAcross);
        EXPECT_EQ(cChase::IsOnTrain(at, car, QUAT()), c.mOn) << c.mAlong << " " << c.mAcross << " " << c.mAboveFloor;
    }
    // A car turned a quarter about the up axis has its length along the world's z.
    const QUAT turned = QUAT::FromAxisAngle(COORD3(0, 1, 0), 0.5f * PI_F, false);
    EXPECT_TRUE(cChase::IsOnTrain(car + COORD3(0.0f, 0.5f, 8.0f), car, turned));
    EXPECT_FALSE(cChase::IsOnTrain(car + COORD3(8.0f, 0.5f, 0.0f), car, turned));
}

// The throwers ride car 0 at their offsets turned with the car, facing its heading plus their own turn.
TEST(TrainChaseRules, TheThrowersStandAtTheirOffsetsTurnedWithTheCar) {
    const COORD3 car(10.0f, 2.0f, -4.0f);
    const QUAT quarter = QUAT::FromAxisAngle(COORD3(0, 1, 0), 0.5f * PI_F, false);
    struct tCase {
        QUAT mRotation;
        COORD3 mOffset, mAt;
        float mHeading;
    } cases[] = {{QUAT(), COORD3(7.4f, -1.3f, 2.1f), COORD3(17.4f, 0.7f, -1.9f), 0.0f},
                 {quarter, COORD3(7.4f, -1.3f, 2.1f), COORD3(12.1f, 0.7f, -11.4f), 0.5f * PI_F},
                 {quarter, COORD3(0.0f, 0.0f, 1.0f), COORD3(11.0f, 2.0f, -4.0f), 0.5f * PI_F}};
    for (const tCase& c : cases) {
        const COORD3 at = cChase::OnCar(car, c.mRotation, c.mOffset);
        EXPECT_NEAR(at.x, c.mAt.x, 1e-4f);
        EXPECT_NEAR(at.y, c.mAt.y, 1e-4f);
        EXPECT_NEAR(at.z, c.mAt.z, 1e-4f);
        EXPECT_NEAR(cChase::CarHeading(c.mRotation), c.mHeading, 1e-5f);
    }
}

// ---- The set piece and the battles on a game scene ----

void RecordSent(cScene*, const cBroadcastEvent& event);
std::vector<cBossBattleActionBroadcastEvent>& SentSpeeds() {
    static std::vector<cBossBattleActionBroadcastEvent> sent;
    return sent;
}
std::vector<int32_t>& SentOthers() {
    static std::vector<int32_t> sent;
    return sent;
}
void RecordSent(cScene*, const cBroadcastEvent& event) {
    const auto* action = dynamic_cast<const cBossBattleActionBroadcastEvent*>(&event);
    if (action != nullptr && action->mAction == 9)
        SentSpeeds().push_back(*action);
    else if (action != nullptr && action->mAction == 4)
        SentOthers().push_back(action->mMessageType == 4 ? -4 : -1);
    else if (const auto* ticker = dynamic_cast<const cTickerBroadcastEvent*>(&event))
        SentOthers().push_back(ticker->mDuration == 3.0f ? ticker->mString : -1);
}

class TrainBattles : public ::testing::Test {
protected:
    void SetUp() override {
        mSavedTuning = gTrainBossTuning;
        GetAnimDecompressionBufferManager().CreateSizePool(4, 4096);
        renderdata::tBytes model;
        ASSERT_TRUE(renderdata::MakeModelImage(renderdata::SampleOnePartSkeleton("prop"), &model));
        cSubmitRender& render = cSubmitRender::Instance();
        mSkeleton = render.GetModel(render.CreateModel(model.data(), static_cast<uint32_t>(model.size()), "prop.big", 0, 0));
        ASSERT_NE(mSkeleton, nullptr);
        ASSERT_TRUE(renderdata::MakeSampleTrainBank(&mBank));
        mBanks.Init(tAnimBankBudgets());
        ASSERT_TRUE(mBanks.Load("kc_train_b.big", 0, 0, 0, 0, nullptr, mBank.data(), static_cast<uint32_t>(mBank.size()),
                                nullptr));
        SetPiece().SetAnimBanks(&mBanks);
        SetPiece().SetModel(mSkeleton);
        SentSpeeds().clear();
        SentOthers().clear();
        mWorld.Broadcasts().SetSendObserver(RecordSent);
    }
    void TearDown() override {
        mWorld.Broadcasts().SetSendObserver(nullptr);
        SetOnlineSessionState(true, nullptr);
        SetPiece().Reset();
        SetPiece().SetAnimBanks(nullptr);
        SetPiece().SetModel(nullptr);
        gTrainBossTuning = mSavedTuning;
        cSubmitRender::Instance().Clear();
        GetAnimDecompressionBufferManager().Clear();
    }
    cAnimatedSetPiece& SetPiece() { return *mWorld.Scene().GetAIManager()->GetAnimatedSetPiece(); }
    cBattleManager& Battles() { return *mWorld.Scene().GetAIManager()->GetBattleManager(); }
    template <typename tBattle>
    tBattle& Battle(int32_t index) {
        return *static_cast<tBattle*>(Battles().mBattles[index]);
    }
    void Frame(float dt) {
        mWorld.Scene().SetElapsedSeconds(mWorld.Scene().GetElapsedSeconds() + dt);
        Battles().Update(dt);
        SetPiece().UpdateAnimatedSetPiece(dt);
    }
    // Where the clip carries the root at a time: round the loop about the origin.
    static COORD3 LoopAt(float seconds) {
        const float angle = 2.0f * PI_F * seconds / renderdata::SAMPLE_TRAIN_LOOP_SECONDS;
        return COORD3(std::sin(angle), 0.0f, std::cos(angle)) * renderdata::SAMPLE_TRAIN_LOOP_RADIUS;
    }
    static void ExpectNear(const COORD3& a, const COORD3& b, float tolerance, const char* what) {
        EXPECT_NEAR(a.x, b.x, tolerance) << what;
        EXPECT_NEAR(a.y, b.y, tolerance) << what;
        EXPECT_NEAR(a.z, b.z, tolerance) << what;
    }

    testsupport::tGameObjectFactoryScope mFactory;
    gametest::cGameWorld mWorld;
    tTrainBossTuning mSavedTuning;
    renderdata::tBytes mBank;
    cAnimBankManager mBanks;
    const cModel* mSkeleton = nullptr;
};

// The clip our tools wrote plays on the prop skeleton: its length comes from the bank, a looping player
// wraps and a held one stops just short of the end, the slots' props take their bone's place (by the
// slot's flags), a bone outside the skeleton is skipped and a sixth object finds no slot.
TEST_F(TrainBattles, TheSetPieceSamplesTheTrainClipAndCarriesPropsOnItsBones) {
    cAnimatedSetPiece& piece = SetPiece();
    EXPECT_FALSE(piece.BindAnimation(1, "no_such_clip.anm", 0.0f, true));
    EXPECT_FLOAT_EQ(piece.GetLength(1), 0.0f);
    ASSERT_TRUE(piece.BindAnimation(0, renderdata::SAMPLE_TRAIN_CLIP, 50.0f, true));
    EXPECT_NEAR(piece.GetLength(0), renderdata::SAMPLE_TRAIN_LOOP_SECONDS, 1e-3f);
    EXPECT_NEAR(piece.GetCurrentTime(0), piece.GetLength(0), 1e-3f) << "the time is kept within the clip";
    piece.SetTime(0, 2.0f);

    cDynamicProp* root = mWorld.MakeProp("root");
    cDynamicProp* offset = mWorld.MakeProp("offset");
    cDynamicProp* stored = mWorld.MakeProp("stored");
    cDynamicProp* outside = mWorld.MakeProp("outside");
    root->SetPosition(COORD3(100, 0, 0));
    offset->SetPosition(COORD3(0, 1, 0));
    stored->SetPosition(COORD3(7, 7, 7));
    outside->SetPosition(COORD3(-5, 0, 0));
    ASSERT_TRUE(piece.AttachToSetPiece(root, 0, 0, 0));
    ASSERT_TRUE(piece.AttachToSetPiece(offset, 0, 1, cAnimatedSetPiece::SLOT_APPLY_OFFSET));
    ASSERT_TRUE(piece.AttachToSetPiece(stored, 0, 0, cAnimatedSetPiece::SLOT_STORED_TRANSFORM));
    ASSERT_TRUE(piece.AttachToSetPiece(outside, 0, renderdata::SAMPLE_PROP_SKELETON_BONES, 0));
    EXPECT_TRUE(piece.AttachToSetPiece(root, 0, 0, 0)) << "its own slot again";
    EXPECT_EQ(root->mPhysicsRecordFlags & cDynamicProp::PHYSICS_RECORD_IN_RIG, cDynamicProp::PHYSICS_RECORD_IN_RIG);
    EXPECT_FLOAT_EQ(root->mPhysicsRecordValue, cDynamicProp::PHYSICS_RECORD_RIG_VALUE);
    EXPECT_NE(root->GetDynamicTransform()->mFlag3 & cAnimatedSetPiece::FLAG3_ON_SET_PIECE, 0u);
    cDynamicProp* last = mWorld.MakeProp("last car");
    EXPECT_TRUE(piece.AttachToSetPiece(last, 0, renderdata::SAMPLE_PROP_SKELETON_BONES - 1, 0));
    EXPECT_FALSE(piece.AttachToSetPiece(mWorld.MakeProp("sixth"), 0, 0, 0)) << "five slots";

    piece.SetSpeed(2.0f);
    piece.UpdateAnimatedSetPiece(0.5f);
    EXPECT_NEAR(piece.GetCurrentTime(0), 3.0f, 1e-4f);
    ExpectNear(root->mTransform->mPosition, LoopAt(3.0f), 0.05f, "the root bone");
    // Facing along the loop: the forward axis (local -x) is the way the root goes.
    const COORD3 forward = root->mTransform->mRotation.RotateVector(COORD3(-1, 0, 0));
    const COORD3 along = LoopAt(3.1f) - LoopAt(2.9f);
    EXPECT_GT(Dot(forward, along) / std::sqrt(Dot(along, along)), 0.99f);
    ExpectNear(offset->mTransform->mPosition,
               LoopAt(3.0f) + root->mTransform->mRotation.RotateVector(COORD3(0, 1, 0)), 0.05f, "the offset on its bone");
    ExpectNear(stored->mTransform->mPosition, COORD3(7, 7, 7), 1e-4f, "the stored transform");
    const float behind = renderdata::SAMPLE_TRAIN_CAR_SPACING * (renderdata::SAMPLE_PROP_SKELETON_BONES - 2);
    ExpectNear(last->mTransform->mPosition,
               LoopAt(3.0f) + root->mTransform->mRotation.RotateVector(COORD3(behind, 0, 0)), 0.05f,
               "the last car behind the first");
    ExpectNear(outside->mTransform->mPosition, COORD3(-5, 0, 0), 1e-4f, "a bone outside the skeleton");

    piece.UpdateAnimatedSetPiece(9.0f);
    EXPECT_NEAR(piece.GetCurrentTime(0), 1.0f, 1e-3f) << "21 s wraps to 1 s";
    ASSERT_TRUE(piece.BindAnimation(2, renderdata::SAMPLE_TRAIN_CLIP, 19.0f, false));
    piece.UpdateAnimatedSetPiece(1.0f);
    EXPECT_NEAR(piece.GetCurrentTime(2), piece.GetLength(2), 1e-4f) << "held at its end";
    EXPECT_LE(piece.GetCurrentTime(2), piece.GetLength(2));

    piece.Reset();
    EXPECT_FLOAT_EQ(piece.GetLength(0), 0.0f);
    EXPECT_EQ(piece.GetSlot(0).mProp.Get(), nullptr);
    EXPECT_EQ(root->GetDynamicTransform()->mFlag3 & cAnimatedSetPiece::FLAG3_ON_SET_PIECE, 0u);
    EXPECT_EQ(root->mPhysicsRecordFlags & cDynamicProp::PHYSICS_RECORD_IN_RIG, 0u);
}

// The chase on its level: its cars ride the set piece on the train's clip from its start time; the host
// sends its speed at once and again after a second, its set piece plays at the speed it sends; the
// chase's record carries its time and speed and refuses what is no number.
TEST_F(TrainBattles, TheChaseCarriesItsCarsOnTheClipAndSendsItsSpeed) {
    mWorld.Scene().GetAIManager()->GetLevel()->SetLevel(46, 0, 0, 0, 0);
    cChase& chase = Battle<cChase>(cBattleManager::BATTLE_TRAIN_CHASE);
    EXPECT_NEAR(chase.mSpeed, 0.21f, 1e-6f);
    EXPECT_NEAR(chase.mAnimTime, 1.2f, 1e-6f);
    EXPECT_FLOAT_EQ(chase.mRumbleTimer.mLimit, 5.0f);
    EXPECT_EQ(chase.GetPlayersOutcome(), cBattleInterface::OUTCOME_UNDECIDED);
    EXPECT_FLOAT_EQ(chase.GetEndDelay(), 0.0f);
    const char* names[] = {"KCTrain01", "KCTrain02", "KCTrain03", "KCTrain04", "KCTrain05"};
    cDynamicProp* cars[5];
    for (int32_t i = 0; i < 5; ++i) {
        cars[i] = mWorld.MakeProp(names[i]);
        cars[i]->mTransform->mFlag2 |= cBattleInterface::WEAPON_CREATED_BITS;
        ASSERT_NE(cars[i]->mControl, nullptr);
        *cars[i]->mControl |= 0x3u << 9;  // another player's mark, which the chase clears
    }
    // The train actor, a boss as registered.
    tSpawnNPCRequest request;
    cTrainCharacter trainDefinition;
    request.mCharacter = &trainDefinition;
    request.mRequestedSlot = 2;
    cNPCActor* train = mWorld.Scene().GetActorManager()->SpawnNPC(request);
    ASSERT_NE(train, nullptr);
    train->mControlState = 2;
    // The local player well away from the train, which is then never boarded.
    mWorld.ActivePlayer(0)->SetPosition(COORD3(200.0f, 0.0f, 200.0f));
    Battles().StartBattle(cBattleManager::BATTLE_TRAIN_CHASE, 1);
    Frame(0.0f);
    ASSERT_TRUE(chase.mReady);
    ASSERT_EQ(chase.GetBossActor(0), train);
    EXPECT_EQ(train->mControlState, cChase::TRAIN_CONTROL_STATE) << "riding the set piece";
    for (int32_t i = 0; i < 5; ++i) {
        EXPECT_EQ(chase.GetCar(i), cars[i]);
        // Drawn as the local player's, whatever marks the car had.
        EXPECT_EQ(*cars[i]->mControl & CONTROL_MARK_BITS, 0x10u << (2 * mWorld.Scene().GetLocalUserPlayer())) << i;
    }
    EXPECT_NEAR(SetPiece().GetLength(0), renderdata::SAMPLE_TRAIN_LOOP_SECONDS, 1e-3f);
    EXPECT_NEAR(SetPiece().GetCurrentTime(0), 1.2f, 1e-4f);
    ExpectNear(cars[0]->mTransform->mPosition, LoopAt(1.2f), 0.05f, "car 0 on the root at the start time");
    EXPECT_TRUE(SentSpeeds().empty()) << "a small change within the first second stays home";
    Frame(0.5f);
    EXPECT_TRUE(SentSpeeds().empty());
    Frame(0.5f);
    ASSERT_EQ(SentSpeeds().size(), 1u) << "and goes out once a second has passed";
    const cBossBattleActionBroadcastEvent first = SentSpeeds()[0];
    EXPECT_EQ(first.mBattleType, 18);
    EXPECT_FLOAT_EQ(first.mTime, chase.mAnimTime);
    EXPECT_GT(first.mTime, 1.2f);
    EXPECT_NEAR(first.mSpeed, chase.mSpeed * 0.7f, 1e-6f);
    EXPECT_NEAR(first.mTargetSpeed, chase.mTargetSpeed * 0.7f, 1e-6f);
    EXPECT_NEAR(SetPiece().GetSpeed(), first.mSpeed, 1e-6f) << "the host's own set piece plays at what it sends";
    Frame(0.5f);
    EXPECT_EQ(SentSpeeds().size(), 1u);
    // A change above 0.1 goes out at once.
    chase.mSpeed += 0.5f;
    chase.mLastSpeedEventTime = mWorld.Scene().GetElapsedSeconds();
    Frame(0.1f);
    EXPECT_EQ(SentSpeeds().size(), 1u) << "the step toward the target is small";
    chase.mTargetSpeed = 0.0f;
    gTrainBossTuning.mDefaultAccel = 0.2f;
    Frame(0.1f);
    EXPECT_EQ(SentSpeeds().size(), 2u) << "a large step goes out at once";
    EXPECT_EQ(chase.GetPlayersOutcome(), cBattleInterface::OUTCOME_UNDECIDED);

    // The record: the base's, then the time and the speed.
    chase.mAnimTime = 4.5f;
    chase.mSpeed = 0.9f;
    uint8_t bytes[cBattleInterface::RECORD_SIZE + 8] = {};
    cAIMemoryStream out(bytes, sizeof(bytes), false);
    uint32_t cursor = 0;
    ASSERT_TRUE(chase.Serialise(&out, &cursor, 0));
    EXPECT_EQ(cursor, static_cast<uint32_t>(cBattleInterface::RECORD_SIZE + 8));
    float written[2];
    std::memcpy(written, bytes + cBattleInterface::RECORD_SIZE, sizeof(written));
    EXPECT_FLOAT_EQ(written[0], 4.5f);
    EXPECT_FLOAT_EQ(written[1], 0.9f);
    chase.mAnimTime = 0.0f;
    chase.mSpeed = 0.0f;
    cAIMemoryStream in(bytes, sizeof(bytes), true);
    cursor = 0;
    ASSERT_TRUE(chase.Serialise(&in, &cursor, cBattleInterface::APPLY_FLAG));
    EXPECT_FLOAT_EQ(chase.mAnimTime, 4.5f);
    EXPECT_FLOAT_EQ(chase.mSpeed, 0.9f);
    const float nan = std::nanf("");
    std::memcpy(bytes + cBattleInterface::RECORD_SIZE, &nan, sizeof(nan));
    cAIMemoryStream broken(bytes, sizeof(bytes), true);
    cursor = 0;
    EXPECT_FALSE(chase.Serialise(&broken, &cursor, cBattleInterface::APPLY_FLAG));
    EXPECT_FLOAT_EQ(chase.mAnimTime, 4.5f) << "a time that is no number is not taken";
    Battles().EndBattleByIndex(cBattleManager::BATTLE_TRAIN_CHASE);
}

// A client follows the host's time: a gap of 2 s jumps the set piece to it, a gap of 1 s is made up by at
// most 0.75 of speed; its own speed moves toward the target by the acceleration and its time wraps at the
// clip's length. The receiver takes all three values on a client and only the speed on the host.
TEST_F(TrainBattles, AClientFollowsTheHostsAnimationTime) {
    cChase& chase = Battle<cChase>(cBattleManager::BATTLE_TRAIN_CHASE);
    ASSERT_TRUE(SetPiece().BindAnimation(0, renderdata::SAMPLE_TRAIN_CLIP, 5.0f, true));
    struct tCase {
        float mHostTime, mSpeed, mTarget;
        bool mJumps;
        float mSetPieceSpeed;
    } cases[] = {{7.0f, 1.0f, 1.0f, true, 1.0f},   {6.0f, 1.0f, 1.0f, false, 1.75f}, {4.0f, 1.0f, 1.0f, false, 0.25f},
                 {5.5f, 1.0f, 1.0f, false, 1.5f},  {3.0f, 0.0f, 0.0f, true, cAnimatedSetPiece::MIN_SPEED},
                 {5.0f, 0.0f, 0.0f, false, cAnimatedSetPiece::MIN_SPEED}};
    SetOnlineSessionState(false, nullptr);
    for (const tCase& c : cases) {
        SetPiece().SetTime(0, 5.0f);
        chase.SetTiming(c.mHostTime, c.mSpeed, c.mTarget);
        EXPECT_FLOAT_EQ(chase.mAnimTime, c.mHostTime);
        chase.UpdateClientSpeed(0.0f);
        EXPECT_NEAR(SetPiece().GetCurrentTime(0), c.mJumps ? c.mHostTime : 5.0f, 1e-4f) << c.mHostTime;
        EXPECT_NEAR(SetPiece().GetSpeed(), c.mSetPieceSpeed, 1e-5f) << c.mHostTime;
    }
    // Toward the target by the step, and round the loop at its end.
    chase.SetTiming(19.9f, 1.0f, 2.0f);
    chase.UpdateClientSpeed(0.5f);
    EXPECT_NEAR(chase.mSpeed, 1.005f, 1e-6f);
    EXPECT_NEAR(chase.mAnimTime, 19.9f + 1.005f * 0.5f - 20.0f, 1e-4f);
    // Values that are no number are not taken.
    chase.SetTiming(std::nanf(""), 1.0f, 1.0f);
    EXPECT_NEAR(chase.mAnimTime, 0.4025f, 1e-4f);
    // On the host the receiver only sets the set piece's speed, never below the least.
    SetOnlineSessionState(true, nullptr);
    chase.SetTiming(12.0f, -3.0f, 9.0f);
    EXPECT_NEAR(chase.mAnimTime, 0.4025f, 1e-4f);
    EXPECT_FLOAT_EQ(SetPiece().GetSpeed(), cAnimatedSetPiece::MIN_SPEED);
}

// The host's ticker and far-behind message go out when their timers run out and start again with
// their intervals; a client sends neither. A knock pushes the player's vehicle sideways and away from
// the hit, harder for an explosion, at most once in five seconds; the thugs' hits are ignored and a hit
// whose second kind is an explosion becomes one.
TEST_F(TrainBattles, TheHostsMessagesAndTheKnockOffsKeepToTheirTimers) {
    cChase& chase = Battle<cChase>(cBattleManager::BATTLE_TRAIN_CHASE);
    chase.mTickerTimer = {10.0f, 10.0f};
    chase.mFarBehindTimer = {15.0f, 15.0f};
    chase.mSparksTimer = {0.0f, 1.0f};
    chase.UpdateEffects();
    ASSERT_EQ(SentOthers().size(), 2u);
    EXPECT_TRUE(SentOthers()[0] == 85518 || SentOthers()[0] == 85519) << SentOthers()[0];
    EXPECT_EQ(SentOthers()[1], -4) << "message 4, the far-behind one";
    EXPECT_FLOAT_EQ(chase.mTickerTimer.mLimit, 10.0f);
    EXPECT_FLOAT_EQ(chase.mFarBehindTimer.mLimit, 15.0f);
    chase.UpdateEffects();
    EXPECT_EQ(SentOthers().size(), 2u) << "until they run out again";
    SetOnlineSessionState(false, nullptr);
    chase.mTickerTimer = {10.0f, 10.0f};
    chase.UpdateEffects();
    EXPECT_EQ(SentOthers().size(), 2u) << "a client sends no ticker";
    SetOnlineSessionState(true, nullptr);

    // Away from the point, plus the side at right angles to that, flipped for a heading that is not
    // negative: from -z the push is +z (heading 0) with its side +x; from -x it is +x with its side -z.
    struct tCase {
        COORD3 mFrom;
        int32_t mType;
        COORD3 mImpulse;
    } cases[] = {{COORD3(0, 0, -10), 15, COORD3(2000, 0, 600)},
                 {COORD3(0, 0, -10), 3, COORD3(1000, 0, 300)},
                 {COORD3(-10, 0, 0), 3, COORD3(300, 0, -1000)},
                 {COORD3(0, 0, 0), 3, COORD3(1000, 0, 0)}};
    for (const tCase& c : cases) {
        const COORD3 impulse = cChase::KnockImpulse(c.mFrom, COORD3(0, 0, 0), c.mType);
        ExpectNear(impulse, c.mImpulse, 0.5f, "impulse");
    }
    cPlayerActor* player = mWorld.ActivePlayer(0);
    EXPECT_EQ(Dot(chase.KnockOff(0, 3, COORD3(0, 0, 0)), COORD3(1, 1, 1)), 0.0f) << "on foot: nothing to knock";
    cDynamicProp* bike = mWorld.MakeProp("bike");
    cPhysicsObject body;
    bike->mPhysicsObject = &body;
    cVehicle vehicle(bike);
    player->GetController().SetVehicle(&vehicle);
    const COORD3 at = player->GetPosition() - COORD3(0, 0, 10);
    // An explosion also shakes the local player's pad.
    CreateRumbleDefinitions();
    SetRumbleOff(false);
    player->mControllerIndex = 1;
    EXPECT_GT(chase.KnockOff(0, 15, at).Length(), 1000.0f);
    EXPECT_TRUE(IsRumblePlaying(1, cChase::KNOCK_RUMBLE));
    StopAllRumble();
    SetRumbleOff(true);
    DestroyRumbleDefinitions();
    EXPECT_EQ(chase.KnockOff(0, 15, at).Length(), 0.0f) << "within the cooldown";
    chase.mKnockOffTimer[0].Advance(4.9f);
    EXPECT_EQ(chase.KnockOff(0, 3, at).Length(), 0.0f);
    chase.mKnockOffTimer[0].Advance(0.1f);
    EXPECT_GT(chase.KnockOff(0, 3, at).Length(), 1000.0f) << "five seconds on";
    gTrainBossTuning.mDisableKnockoff = true;
    chase.mKnockOffTimer[0].Advance(5.0f);
    EXPECT_EQ(chase.KnockOff(0, 3, at).Length(), 0.0f) << "switched off";
    // The jump boost's timer starts over while the player is on the ground; in the air a vehicle that
    // does not move gets no push.
    player->SetPosition(COORD3(0.0f, -8.0f, 0.0f));
    chase.mJumpBoostTimer[0] = {9.0f, 3.0f};
    EXPECT_EQ(chase.JumpBoost().Length(), 0.0f);
    EXPECT_FLOAT_EQ(chase.mJumpBoostTimer[0].mElapsed, 0.0f);
    EXPECT_FLOAT_EQ(chase.mJumpBoostTimer[0].mLimit, 3.0f);
    player->SetPosition(COORD3(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(chase.JumpBoost().Length(), 0.0f) << "standing still";
    EXPECT_FLOAT_EQ(chase.mJumpBoostTimer[0].mElapsed, 0.0f) << "kept running in the air";

    // A prop that strikes the vehicle knocks its driver only when it carries the knocking flag and an
    // actor in control state 2 holds it.
    gTrainBossTuning.mDisableKnockoff = false;
    EXPECT_TRUE(vehicle.SetPassengerSeat(player, 0));
    cDynamicProp* club = mWorld.MakeProp("club");
    ASSERT_NE(club, nullptr);
    testsupport::cTestGameObject clubObject(club);
    club->SetExtension(&clubObject);
    cPlayerActor* holder = mWorld.ActivePlayer(1);
    tCollisionReport report;
    report.mPosition = at;
    struct tHeldCase {
        bool mFlag;
        bool mHeld;
        int32_t mControlState;
        bool mKnocks;
    } held[] = {{true, true, 2, true}, {false, true, 2, false}, {true, false, 2, false}, {true, true, 0, false}};
    for (const tHeldCase& c : held) {
        club->mTransform->mFlag = c.mFlag ? cChase::PROP_HELD_KNOCKS : 0u;
        club->GetExtension()->mParentLink.mParent.Clear();
        if (c.mHeld) club->GetExtension()->mParentLink.mParent.SetActor(holder);
        holder->mControlState = c.mControlState;
        chase.mKnockOffTimer[0] = tIntervalTimer();
        chase.OnVehiclePropHit(reinterpret_cast<tAIWord>(&vehicle), reinterpret_cast<tAIWord>(club),
                               reinterpret_cast<tAIWord>(&report), 0);
        EXPECT_EQ(chase.mKnockOffTimer[0].mLimit > 0.0f, c.mKnocks)
            << "flag " << c.mFlag << ", held " << c.mHeld << ", state " << c.mControlState;
    }
    club->SetExtension(nullptr);
    holder->mControlState = 0;
    player->GetController().SetVehicle(nullptr);
    bike->mPhysicsObject = nullptr;

    tHitInfo hit{};
    hit.mAttackType = 2;
    hit.mSecondKind = 15;
    chase.OnHit(hit);
    EXPECT_EQ(hit.mAttackType, 15);
    EXPECT_FALSE(hit.mIgnored);
}

// The host's ready wakes the throwers on the train: updating, rendered and held in place.
TEST_F(TrainBattles, TheHostsReadyWakesTheThrowersHeldInPlace) {
    cZombieManager& zombies = *mWorld.Scene().GetZombieManager();
    ASSERT_TRUE(testsupport::PrepareZombiePools(zombies));
    cZombieInfo* thrower = testsupport::MakePoolZombie(zombies, &mWorld.Scene(), COORD3(), 24, false);
    ASSERT_NE(thrower, nullptr);
    cChase& chase = Battle<cChase>(cBattleManager::BATTLE_TRAIN_CHASE);
    chase.mWorldEnemies[0] = tZombieHandle::Of(thrower);
    chase.OnReadyHost();
    EXPECT_NE(thrower->mFlags & cZombieInfo::FLAG_GRAPPLING, 0u);
    EXPECT_NE(thrower->GetUpdateInfo(), nullptr) << "updating";
    chase.mWorldEnemies[0] = tZombieHandle();
}

// The cruise cycle, frame by frame on a scripted run: nothing before 30 s (and a ramp is the default),
// then cruise, slowdown and cruise again while the mode stays a cruising one; any other mode ends it.
TEST_F(TrainBattles, TheCruiseCycleTogglesAfterThirtySeconds) {
    cChase& chase = Battle<cChase>(cBattleManager::BATTLE_TRAIN_CHASE);
    struct tStep {
        float mElapsed, mDt;
        int32_t mMode, mRecorded;
        int32_t mPhase, mResult;
    } steps[] = {
        {10.0f, 0.0f, TRAIN_SPEED_RAMP, TRAIN_SPEED_DEFAULT, 0, TRAIN_SPEED_DEFAULT},
        {31.0f, 0.0f, TRAIN_SPEED_DEFAULT, TRAIN_SPEED_DEFAULT, 1, TRAIN_SPEED_DEFAULT},
        {40.0f, 9.0f, TRAIN_SPEED_DEFAULT, TRAIN_SPEED_DEFAULT, 1, TRAIN_SPEED_DEFAULT},
        {40.5f, 0.5f, TRAIN_SPEED_DEFAULT, TRAIN_SPEED_DEFAULT, 2, TRAIN_SPEED_SLOWDOWN},
        {48.0f, 7.5f, TRAIN_SPEED_FAST, TRAIN_SPEED_SLOWDOWN, 2, TRAIN_SPEED_SLOWDOWN},
        {48.5f, 0.5f, TRAIN_SPEED_DEFAULT, TRAIN_SPEED_SLOWDOWN, 1, TRAIN_SPEED_DEFAULT},
        {49.0f, 0.5f, TRAIN_SPEED_FAST, TRAIN_SPEED_FAST, 0, TRAIN_SPEED_FAST},
        {50.0f, 1.0f, TRAIN_SPEED_RAMP, TRAIN_SPEED_RAMP, 1, TRAIN_SPEED_RAMP},
    };
    for (const tStep& s : steps) {
        chase.mCruiseTimer.Advance(s.mDt);
        cChase::tChaseChoice choice;
        choice.mMode = s.mMode;
        choice.mTarget = cChase::ModeSpeed(s.mMode);
        chase.ApplyCruiseCycle(choice, s.mRecorded, s.mElapsed);
        EXPECT_EQ(chase.mCruisePhase, s.mPhase) << s.mElapsed;
        EXPECT_EQ(choice.mMode, s.mResult) << s.mElapsed;
        EXPECT_FLOAT_EQ(choice.mTarget, cChase::ModeSpeed(s.mResult)) << s.mElapsed;
    }
}

// The board: it waits for its five tunnels by their very names, places them a length apart from the
// start, scrolls them at the tunnel speed and wraps the first by a length once it has run one; a trigger
// volume wins it at once.
TEST_F(TrainBattles, TheBoardsTunnelsScrollAndWrapUntilItsTriggerVolume) {
    mWorld.Scene().GetAIManager()->GetLevel()->SetLevel(27, 0, 0, 0, 0);
    cBattleTrainC& board = Battle<cBattleTrainC>(19);
    EXPECT_FLOAT_EQ(board.GetEndDelay(), 0.0f);
    EXPECT_FLOAT_EQ(Battle<cBattleTrainA>(17).GetEndDelay(), 0.0f);
    cPhysicsObject bodies[5];
    cDynamicProp* tunnels[5];
    cDynamicProp* decoy = mWorld.MakeProp("Tunnel10");
    decoy->mPhysicsObject = &bodies[0];
    for (int32_t k = 0; k < 4; ++k) {
        const std::string name = "Tunnel" + std::to_string(k + 1);
        tunnels[k] = mWorld.MakeProp(name.c_str());
        tunnels[k]->mPhysicsObject = &bodies[k];
    }
    Battles().StartBattle(19, 1);
    Frame(0.1f);
    EXPECT_FALSE(board.mReady) << "tunnel 5 is missing";
    EXPECT_FALSE(board.CheckRegistration());
    tunnels[4] = mWorld.MakeProp("Tunnel5");
    tunnels[4]->mPhysicsObject = &bodies[4];
    Frame(0.1f);
    ASSERT_TRUE(board.mReady);
    for (int32_t k = 0; k < 5; ++k) {
        EXPECT_EQ(board.GetTunnel(k), tunnels[k]);
        EXPECT_FLOAT_EQ(tunnels[k]->mPhysicsRecordValue, cBattleTrainC::TUNNEL_RECORD_VALUE);
        EXPECT_EQ(tunnels[k]->mTransform->mFlag & cBattleTrainC::TUNNEL_CLEARED_FLAG, 0u);
    }
    // The ready frame starts the scroll from the start.
    EXPECT_NEAR(tunnels[0]->mTransform->mPosition.x, -300.0f + 31.3f * 0.1f, 1e-3f);
    EXPECT_NEAR(tunnels[3]->mTransform->mPosition.x, -300.0f + 360.0f + 31.3f * 0.1f, 1e-3f);
    EXPECT_NEAR(tunnels[3]->mTransform->mPosition.y, -0.35f, 1e-5f);
    EXPECT_NEAR(tunnels[3]->mTransform->mPosition.z, 1.5f, 1e-5f);
    struct tCase {
        float mFirstX, mExpected;
    } cases[] = {{-250.0f, -250.0f + 3.13f}, {-180.0f, -180.0f + 3.13f}, {-179.0f, -299.0f + 3.13f}};
    for (const tCase& c : cases) {
        tunnels[0]->mTransform->mPosition.x = c.mFirstX;
        Frame(0.1f);
        EXPECT_NEAR(tunnels[0]->mTransform->mPosition.x, c.mExpected, 1e-3f) << c.mFirstX;
        EXPECT_NEAR(tunnels[4]->mTransform->mPosition.x, c.mExpected + 480.0f, 1e-3f) << c.mFirstX;
    }
    EXPECT_EQ(board.GetPlayersOutcome(), cBattleInterface::OUTCOME_UNDECIDED);
    gTrainBossTuning.mTraincEnableBlur = true;
    EXPECT_EQ(board.DrawTunnelBlur(), 0) << "no view is being drawn";
    gTrainBossTuning.mTraincEnableBlur = false;
    Battles().OnTriggerVolume(0, 0);
    EXPECT_EQ(board.GetPlayersOutcome(), cBattleInterface::OUTCOME_WON);
    Battles().EndBattleByIndex(19);
    for (cDynamicProp* tunnel : tunnels) tunnel->mPhysicsObject = nullptr;
    decoy->mPhysicsObject = nullptr;
}

// Two machines over loopback: the host's speed events keep the client's set piece within the
// resynchronisation threshold of the host's through a run of frames; a client 2 s behind jumps to the
// host's time at the next event, one 1 s behind catches up by speed alone.
TEST(TrainChaseSession, TheHostsSpeedEventsKeepTheClientsTrainInStep) {
    GetAnimDecompressionBufferManager().CreateSizePool(4, 4096);
    renderdata::tBytes model, bank;
    ASSERT_TRUE(renderdata::MakeModelImage(renderdata::SampleOnePartSkeleton("prop"), &model));
    ASSERT_TRUE(renderdata::MakeSampleTrainBank(&bank));
    cSubmitRender& render = cSubmitRender::Instance();
    const cModel* skeleton =
        render.GetModel(render.CreateModel(model.data(), static_cast<uint32_t>(model.size()), "prop.big", 0, 0));
    ASSERT_NE(skeleton, nullptr);
    cAnimBankManager banks;
    banks.Init(tAnimBankBudgets());
    ASSERT_TRUE(banks.Load("kc_train_b.big", 0, 0, 0, 0, nullptr, bank.data(), static_cast<uint32_t>(bank.size()), nullptr));
    {
        gametest::cTwoSceneSession session;
        using gametest::cTwoSceneSession;
        cAnimatedSetPiece* pieces[2];
        cChase* chases[2];
        for (int32_t machine : {cTwoSceneSession::HOST, cTwoSceneSession::CLIENT}) {
            cAIManager* ai = session.Scene(machine).GetAIManager();
            pieces[machine] = ai->GetAnimatedSetPiece();
            pieces[machine]->SetAnimBanks(&banks);
            pieces[machine]->SetModel(skeleton);
            ASSERT_TRUE(pieces[machine]->BindAnimation(0, renderdata::SAMPLE_TRAIN_CLIP, 1.2f, true));
            chases[machine] = static_cast<cChase*>(ai->GetBattleManager()->mBattles[cBattleManager::BATTLE_TRAIN_CHASE]);
        }
        cChase& host = *chases[cTwoSceneSession::HOST];
        cChase& client = *chases[cTwoSceneSession::CLIENT];
        float seconds = 0.0f;
        const auto frame = [&](float dt) {
            seconds += dt;
            session.As(cTwoSceneSession::HOST, [&] {
                session.Scene(cTwoSceneSession::HOST).SetElapsedSeconds(seconds);
                host.UpdateHostSpeed(dt);
                pieces[cTwoSceneSession::HOST]->UpdateAnimatedSetPiece(dt);
            });
            session.Pump();
            session.As(cTwoSceneSession::CLIENT, [&] {
                client.UpdateClientSpeed(dt);
                pieces[cTwoSceneSession::CLIENT]->UpdateAnimatedSetPiece(dt);
            });
        };
        const auto gap = [&] {
            return pieces[cTwoSceneSession::HOST]->GetCurrentTime(0) - pieces[cTwoSceneSession::CLIENT]->GetCurrentTime(0);
        };
        client.mSpeed = client.mTargetSpeed = 0.0f;
        for (int32_t i = 0; i < 90; ++i) {
            frame(1.0f / 30.0f);
            EXPECT_LT(std::fabs(gap()), cChase::RESYNC_THRESHOLD) << "frame " << i;
        }
        EXPECT_NEAR(client.mTargetSpeed, host.mTargetSpeed * gTrainBossTuning.mAnimSpeed, 1e-5f)
            << "the client took the host's speeds";
        EXPECT_GT(client.mSpeed, 0.0f);
        // 2 s behind: the next event jumps the client to the host's time.
        pieces[cTwoSceneSession::CLIENT]->SetTime(0, pieces[cTwoSceneSession::HOST]->GetCurrentTime(0) - 2.0f);
        host.mLastSpeedEventTime = -1.0f;
        frame(1.0f / 30.0f);
        EXPECT_LT(std::fabs(gap()), 0.1f) << "jumped";
        // 1 s behind: the client plays faster by at most 0.75 until it has caught up.
        pieces[cTwoSceneSession::CLIENT]->SetTime(0, pieces[cTwoSceneSession::HOST]->GetCurrentTime(0) - 1.0f);
        host.mLastSpeedEventTime = -1.0f;
        frame(1.0f / 30.0f);
        EXPECT_GT(gap(), 0.9f) << "no jump for a second's gap";
        EXPECT_LE(pieces[cTwoSceneSession::CLIENT]->GetSpeed(), client.mSpeed + cChase::RESYNC_CORRECTION + 1e-5f);
        EXPECT_GT(pieces[cTwoSceneSession::CLIENT]->GetSpeed(), client.mSpeed + 0.5f);
        for (int32_t machine : {cTwoSceneSession::HOST, cTwoSceneSession::CLIENT}) {
            pieces[machine]->Reset();
            pieces[machine]->SetAnimBanks(nullptr);
            pieces[machine]->SetModel(nullptr);
        }
    }
    render.Clear();
    GetAnimDecompressionBufferManager().Clear();
}

}  // namespace

// The board's motion blur: the previous view moves back along x by the tunnels' run over the frame, so a
// point the tunnel now covers was seen that far behind; the two tunnels nearest the player draw again.
TEST(TrainBoardBlur, ThePreviousViewRunsBackAlongTheScrollAndTheTwoNearestTunnelsDraw) {
    MATRIX44 view = MATRIX44::MakeTranslation(COORD3(1.0f, 2.0f, 3.0f));
    const MATRIX44 moved = cBattleTrainC::BlurPreviousView(view, 0.1f);
    const COORD3 seen = moved.TransformPoint(COORD3(10.0f, 0.0f, 0.0f));
    EXPECT_NEAR(seen.x, 10.0f - 3.13f + 1.0f, 1e-4f);
    EXPECT_NEAR(seen.y, 2.0f, 1e-5f);
    EXPECT_NEAR(seen.z, 3.0f, 1e-5f);
    EXPECT_TRUE(cBattleTrainC::BlurPreviousView(view, 0.0f).Equals(view)) << "no frame time, no run";

    const COORD3 at[5] = {{-300, 0, 0}, {-180, 0, 0}, {-60, 0, 0}, {60, 0, 0}, {180, 0, 0}};
    struct tCase {
        const char* mWhat;
        bool mPresent[5];
        float mX;
        int32_t mFirst, mSecond;
    } cases[] = {
        {"all present", {true, true, true, true, true}, 50.0f, 3, 2},
        {"nearest later in the list", {true, true, true, true, true}, 170.0f, 4, 3},
        {"the nearest missing", {true, true, true, false, true}, 50.0f, 2, 4},
        {"one present", {false, true, false, false, false}, 50.0f, 1, -1},
        {"none", {false, false, false, false, false}, 50.0f, -1, -1},
    };
    for (const tCase& c : cases) {
        const COORD3* centres[5] = {};
        for (int32_t k = 0; k < 5; ++k) centres[k] = c.mPresent[k] ? &at[k] : nullptr;
        int32_t nearest[2];
        cBattleTrainC::NearestTwoTunnels(centres, COORD3(c.mX, 0.0f, 0.0f), nearest);
        EXPECT_EQ(nearest[0], c.mFirst) << c.mWhat;
        EXPECT_EQ(nearest[1], c.mSecond) << c.mWhat;
    }
}
