// Severed limbs and slicing: a limb torn off as a second zombie falling as a partial ragdoll, the
// refusals and the fall-backs to a bloody removal, and the plane cut over the skeleton of the sample
// ragdoll files and of the sample zombie model, into the clip records the zombie manager keeps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "library/renderlib/common/animationposebuffer.h"
#include "library/renderlib/common/animbankmanager.h"
#include "library/renderlib/common/animdecompressionbuffer.h"
#include "library/renderlib/common/clipinfomanager.h"
#include "library/renderlib/common/model.h"
#include "library/renderlib/common/renderobject.h"
#include "library/systemlib/testing/testsupport.h"
#include "source/common/ai/physics/zombieragdoll.h"
#include "source/common/ai/tests/zombiepools.h"
#include "source/common/ai/zombiedamage.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/assets/assetmanagers/zombieassetanimmanager.h"
#include "source/common/assets/assetmanagers/zombieassetphysicsmanager.h"
#include "source/common/assets/assetmanagers/zombiemanager/zombiemanager.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/core/scene.h"
#include "source/common/core/tests/gametestworld.h"
#include "tools/ragdollwrite/ragdollwrite.h"
#include "tools/renderdata/renderdata.h"

namespace {

using testsupport::cAssertRecorder;

// The skeleton of the sample ragdoll files as a model's nodes, standing at the origin: its world
// matrices are the bones' model-space translations.
class cRagdollSkeleton {
public:
    cRagdollSkeleton() {
        const physics::cSkeleton skeleton = ragdollwrite::MakeZombieSkeleton();
        const int32_t bones = skeleton.GetNumBones();
        mNodes.resize(static_cast<size_t>(bones));
        mMatrices.resize(static_cast<size_t>(bones));
        for (int32_t b = 0; b < bones; ++b) {
            mNodes[b].mParent = skeleton.GetParent(b);
            const physics::tVector& t = skeleton.mReferencePose[b].translation;
            COORD3 position(t.x, t.y, t.z);
            if (mNodes[b].mParent >= 0) position = position + mMatrices[mNodes[b].mParent].GetTranslation();
            mMatrices[b] = MATRIX44::MakeTranslation(position);
        }
        mModel.SetNodes(mNodes.data(), bones);
    }
    const cModel& Model() const { return mModel; }
    const MATRIX44* Matrices() const { return mMatrices.data(); }
    int32_t Count() const { return static_cast<int32_t>(mMatrices.size()); }
    COORD3 Position(int32_t bone) const { return mMatrices[bone].GetTranslation(); }

private:
    std::vector<tModelNode> mNodes;
    std::vector<MATRIX44> mMatrices;
    cModel mModel;
};

constexpr uint64_t PART_MASK_BIT1 = 0x2;
uint64_t AllSegmentBits() {
    uint64_t bits = 0;
    for (const tZombieBodySegment& segment : ZombieBodySegmentTable) bits |= segment.mPartMaskBits;
    return bits;
}

TEST(ZombieSlicing, TheCutWidthIsTheSegmentsDefaultOrTheNarrowerSlantedWidth) {
    struct tCase {
        int32_t mSegment;
        float mCosine;
        float mWidth;
    };
    const tCase cases[] = {
        {0, 1.0f, 0.32f},                        // 0.4 / 1 x 0.5 + 0.12
        {0, 0.3f, 0.6f},                         // 0.787 is wider than the torso's 0.6
        {1, 1.0f, 0.195f},                       // 0.15 x 0.5 + 0.12
        {1, 0.5f, 0.2f},                         // 0.27, held to the head's 0.2
        {2, 0.6f, 0.15f / 0.6f * 0.5f + 0.12f},  // 0.245 under the arm's 0.25
        {4, std::cos(1.0f), 0.15f / std::cos(1.0f) * 0.5f + 0.12f},
    };
    for (const tCase& c : cases)
        EXPECT_NEAR(cZombieInfo::GetCutWidth(c.mSegment, c.mCosine), c.mWidth, 1e-5f) << c.mSegment << " " << c.mCosine;
}

// The cut search over the sample ragdoll skeleton (32 bones: the pelvis 1 m up, the arms out along x at
// 1.5 m). Each segment walks the chains the game names by bone number, up to the segment's root bone or
// the skeleton's root, whichever comes first.
TEST(ZombieSlicing, TheCutSearchFindsCrossingsNearBonesAndWholeSegmentsOnTheSampleSkeleton) {
    const cRagdollSkeleton skeleton;
    ASSERT_EQ(skeleton.Count(), 32);
    struct tCase {
        const char* mName;
        COORD3 mPoint;
        COORD3 mNormal;
        int32_t mSegment;
        int32_t mCut;
        int32_t mChosen;
        bool mFullyCut;
        float mWidth;
    };
    const float slanted = std::cos(1.0f);  // the unit bone direction along the normal: cos(|1|)
    const tCase cases[] = {
        // The head's chain is the single pair (15, 14): 15 at x -0.73, 14 at x -0.48. The plane at x -0.61
        // crosses it; 15 lies nearer (0.12 against 0.13); nothing lies within 0.05.
        {"crossing",
         {-0.61f, 0.0f, 0.0f},
         {1.0f, 0.0f, 0.0f},
         1,
         14,
         15,
         false,
         std::min(0.2f, 0.15f / slanted * 0.5f + 0.12f)},
        // The "left leg" chain 5, 4 (its root): the plane at 1.47 m crosses between 5 (1.55) and 4 (1.4),
        // 4 the nearer; no bone within 0.05.
        {"crossing kept", {0.0f, 1.47f, 0.0f}, {0.0f, 1.0f, 0.0f}, 5, 4, 4, false, 0.15f / slanted * 0.5f + 0.12f},
        // At 1.52 m bone 5 lies 0.03 from the plane: the near bone replaces the crossing, with the
        // segment's fallback bone (5) and its default width.
        {"near bone", {0.0f, 1.52f, 0.0f}, {0.0f, 1.0f, 0.0f}, 5, 5, 5, false, 0.5f},
        // A plane above the whole body, normal up: every bone lies behind it, farther than 0.4.
        {"behind", {0.0f, 3.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, 0, -1, -1, true, 0.0f},
        {"behind, head", {0.0f, 3.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, 1, -1, -1, true, 0.0f},
        // The same plane facing down misses: every bone lies in front of it.
        {"missed", {0.0f, 3.0f, 0.0f}, {0.0f, -1.0f, 0.0f}, 0, -1, -1, false, 0.0f},
        {"missed, leg", {0.0f, 3.0f, 0.0f}, {0.0f, -1.0f, 0.0f}, 5, -1, -1, false, 0.0f},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mName);
        cZombieInfo::tSliceCuts cuts;
        cZombieInfo::FindSliceCuts(skeleton.Model(), skeleton.Matrices(), skeleton.Count(), c.mNormal, c.mPoint, cuts);
        EXPECT_EQ(cuts.mCutBone[c.mSegment], c.mCut);
        EXPECT_EQ(cuts.mChosenBone[c.mSegment], c.mChosen);
        EXPECT_EQ(cuts.mFullyCut[c.mSegment], c.mFullyCut);
        EXPECT_NEAR(cuts.mWidth[c.mSegment], c.mWidth, 1e-5f);
    }
}

// Parent indices are the model file's: a loop, a parent past the table or a chain end the skeleton lacks
// (the sample zombie model has three nodes) never read past it, and a segment it cannot walk is neither
// cut nor hidden.
TEST(ZombieSlicing, TheCutSearchStaysWithinMalformedAndSmallSkeletons) {
    renderdata::tBytes image;
    ASSERT_TRUE(renderdata::MakeModelImage(renderdata::SampleCharacter(), &image));
    cSubmitRender::Instance().Clear();
    const int32_t handle =
        cSubmitRender::Instance().CreateModel(image.data(), static_cast<uint32_t>(image.size()), "zombie.big", 0, 0);
    cModel* sample = cSubmitRender::Instance().CreateModelInstance(handle);
    ASSERT_NE(sample, nullptr);
    ASSERT_EQ(sample->GetNumNodes(), 3);
    const MATRIX44 standing[3] = {MATRIX44::MakeTranslation(COORD3(0.0f, 1.0f, 0.0f)),
                                  MATRIX44::MakeTranslation(COORD3(0.0f, 1.4f, 0.0f)),
                                  MATRIX44::MakeTranslation(COORD3(0.0f, 1.9f, 0.0f))};
    cZombieInfo::tSliceCuts cuts;
    cZombieInfo::FindSliceCuts(*sample, standing, 3, COORD3(0.0f, 1.0f, 0.0f), COORD3(0.0f, 3.0f, 0.0f), cuts);
    for (int32_t s = 0; s < NUM_ZOMBIE_BODY_SEGMENTS; ++s) {
        EXPECT_EQ(cuts.mCutBone[s], -1) << s;
        EXPECT_FALSE(cuts.mFullyCut[s]) << s;
    }
    delete sample;
    cSubmitRender::Instance().Clear();

    // Thirty bones whose parents run on round the table, with bones 13 and 14 each other's parent (the
    // torso's chain from 14 never meets its root) and bone 20's parent past the table.
    std::vector<tModelNode> nodes(30);
    std::vector<MATRIX44> matrices(30);
    for (int32_t b = 0; b < 30; ++b) {
        nodes[b].mParent = b == 14 ? 13 : b == 13 ? 14 : b == 20 ? 1000 : (b + 1) % 30;
        matrices[b] = MATRIX44::MakeTranslation(COORD3(0.0f, 0.05f * static_cast<float>(b), 0.0f));
    }
    cModel broken;
    broken.SetNodes(nodes.data(), 30);
    cZombieInfo::FindSliceCuts(broken, matrices.data(), 30, COORD3(0.0f, 1.0f, 0.0f), COORD3(0.0f, 0.7f, 0.0f), cuts);
    for (int32_t s = 0; s < NUM_ZOMBIE_BODY_SEGMENTS; ++s) {
        EXPECT_GE(cuts.mCutBone[s], -1) << s;
        EXPECT_LT(cuts.mCutBone[s], 30) << s;
    }
    // Fewer matrices than nodes: only the posed bones are walked.
    cZombieInfo::FindSliceCuts(broken, matrices.data(), 4, COORD3(0.0f, 1.0f, 0.0f), COORD3(0.0f, 0.7f, 0.0f), cuts);
    for (int32_t s = 0; s < NUM_ZOMBIE_BODY_SEGMENTS; ++s) EXPECT_LT(cuts.mCutBone[s], 4) << s;
}

// The scene's zombie manager over the sample zombie bank and model, with zombies that update, render
// and hold poses, and the ragdoll pool of the manager.
class ZombieSevering : public ::testing::Test {
protected:
    void SetUp() override {
        cSubmitRender::Instance().Clear();
        GetAnimDecompressionBufferManager().Clear();
        GetAnimDecompressionBufferManager().CreateSizePool(16, 4096);
        renderdata::tBytes bank;
        ASSERT_TRUE(renderdata::MakeAnimBankImage(renderdata::SampleZombieBank(), &bank));
        mBanks.Init(tAnimBankBudgets());
        ASSERT_TRUE(
            mBanks.Load("zombies.big", 0, 0, 0, 0, nullptr, bank.data(), static_cast<uint32_t>(bank.size()), nullptr));
        Zombies().SetAnimBanks(&mBanks);
        ASSERT_TRUE(renderdata::MakeModelImage(renderdata::SampleCharacter(), &mModelImage));
        const int32_t handle = cSubmitRender::Instance().CreateModel(
            mModelImage.data(), static_cast<uint32_t>(mModelImage.size()), "zombie.big", 0, 0);
        mSkeleton = cSubmitRender::Instance().CreateModelInstance(handle);
        ASSERT_NE(mSkeleton, nullptr);
        Zombies().GetAnimManager()->SetSkeleton(mSkeleton);
        ASSERT_TRUE(testsupport::PrepareZombiePools(Zombies(), 0));
        mStates.Install(Zombies());
        cAssertRecorder::Clear();
    }
    void TearDown() override {
        for (cZombieInfo* zombie : mMade) zombie->SetUpdating(false, &Scene());
        for (cZombieInfo* zombie : mMade) zombie->SetRendered(false);
        Zombies().SetStateHandlers(nullptr);
        Zombies().GetAnimManager()->SetSkeleton(nullptr);
        Zombies().SetAnimBanks(nullptr);
        delete mSkeleton;
        cSubmitRender::Instance().Clear();
        GetAnimDecompressionBufferManager().Clear();
        cAssertRecorder::Clear();
    }
    cScene& Scene() { return mWorld.Scene(); }
    cZombieManager& Zombies() { return *mWorld.Scene().GetZombieManager(); }
    cZombieAssetPhysicsManager& Ragdolls() { return *Zombies().GetPhysicsManager(); }
    // A zombie that updates, renders and holds its own pose.
    cZombieInfo& Make(int32_t bodyType = 0) {
        tZombieCreateRequest request;
        request.mPool = cZombieManager::SHARED_POOL;
        request.mSet = bodyType;
        request.mPosition = COORD3(static_cast<float>(mMade.size()), 0.0f, 0.0f);
        cZombieInfo* zombie = Zombies().CreateZombie(request);
        EXPECT_NE(zombie, nullptr);
        zombie->SetUpdating(true, &Scene());
        zombie->SetRendered(true);
        EXPECT_NE(zombie->AcquirePoseBuffer(), nullptr);
        Zombies().AddUpdatingZombie(zombie);
        mMade.push_back(zombie);
        return *zombie;
    }
    // The piece the last severing made, if it made one.
    cZombieInfo* LastCreated(int32_t before) {
        return Zombies().GetCreatedCount() > before ? Zombies().GetCreatedZombie(Zombies().GetCreatedCount() - 1)
                                                    : nullptr;
    }
    static void NoteCallback(cZombieInfo* parent, cZombieInfo* piece) {
        sCallbackParent = parent;
        sCallbackPiece = piece;
    }
    static inline cZombieInfo* sCallbackParent = nullptr;
    static inline cZombieInfo* sCallbackPiece = nullptr;

    gametest::cGameWorld mWorld;
    cAnimBankManager mBanks;
    renderdata::tBytes mModelImage;
    cModel* mSkeleton = nullptr;
    std::vector<cZombieInfo*> mMade;
    testsupport::tQuietZombieStates mStates;
    cPlayerActor mSource{&mWorld.Scene(), 0, 0};
};

TEST_F(ZombieSevering, AnArmComesOffAsASecondZombieFallingAsAPartialRagdollAndSeparatesOnRelease) {
    cZombieInfo& zombie = Make();
    const uint64_t mask = zombie.mPartMask;
    const int32_t freeArms = Ragdolls().GetRagdollPoolFreeCount(1);
    const int32_t created = Zombies().GetCreatedCount();
    sCallbackParent = sCallbackPiece = nullptr;
    // The piece starts at the height of whoever severed it when that is higher.
    mSource.SetPosition(COORD3(0.0f, 1.25f, 0.0f));
    zombie.SpawnSeveredLimb(&mSource, ZOMBIE_LIMB_LEFT_ARM, NoteCallback, nullptr);
    cZombieInfo* piece = LastCreated(created);
    ASSERT_NE(piece, nullptr);
    ASSERT_NE(piece, &zombie);
    mMade.push_back(piece);
    EXPECT_NE(zombie.GetUpdateInfo()->mFlagByte2 & tZombieUpdateInfo::FLAG2_LIMB_CUT, 0) << "the cut mark";
    EXPECT_EQ(piece->GetUpdateInfo()->mFlagByte2 & tZombieUpdateInfo::FLAG2_LIMB_CUT, 0);
    // The piece: at the zombie, as it looks, rendered and updating, in a left-arm ragdoll from the pool.
    EXPECT_EQ(piece->mBodyType, zombie.mBodyType);
    EXPECT_EQ(piece->mPartMask, mask);
    EXPECT_TRUE(piece->GetRendered());
    EXPECT_TRUE(piece->GetUpdating());
    EXPECT_NEAR(piece->GetPosition().x, zombie.GetPosition().x, 1e-6f);
    EXPECT_NEAR(piece->GetPosition().y, 1.25f, 1e-6f);
    EXPECT_EQ(zombie.mLastSeveringActor, &mSource);
    ASSERT_NE(piece->GetRagdoll(), nullptr);
    EXPECT_EQ(piece->GetRagdoll()->mCategory, 1);
    EXPECT_EQ(Ragdolls().GetRagdollPoolFreeCount(1), freeArms - 1);
    EXPECT_EQ(piece->GetDesiredState(), ZOMBIESTATE_RAGDOLL);
    EXPECT_EQ(piece->GetSeveredParent(), &zombie);
    EXPECT_EQ(piece->GetUpdateInfo()->mSeveredRow, ZOMBIE_LIMB_LEFT_ARM);
    // Until the separation the zombie keeps its arm.
    EXPECT_EQ(zombie.mRemovedLimbs, 0);

    piece->ReleaseSeveredPiece();
    EXPECT_TRUE(zombie.IsLeftArmRemoved());
    EXPECT_NE(zombie.mPartMask & ZombieBodySegmentTable[3].mPartMaskBits, 0u) << "the arm hidden on the zombie";
    // The piece shows only the arm.
    EXPECT_EQ(piece->mPartMask & ZombieBodySegmentTable[3].mPartMaskBits, 0u);
    EXPECT_EQ(piece->mPartMask & (AllSegmentBits() & ~ZombieBodySegmentTable[3].mPartMaskBits),
              AllSegmentBits() & ~ZombieBodySegmentTable[3].mPartMaskBits);
    EXPECT_EQ(sCallbackParent, &zombie);
    EXPECT_EQ(sCallbackPiece, piece);
    EXPECT_EQ(piece->GetSeveredParent(), nullptr);
    EXPECT_EQ(piece->GetUpdateInfo()->mSeveredRow, tZombieUpdateInfo::NO_SEVERED_ROW);
    // Severed once: the limb is missing and a second severing does nothing.
    const int32_t after = Zombies().GetCreatedCount();
    zombie.SpawnSeveredLimb(nullptr, ZOMBIE_LIMB_LEFT_ARM, nullptr, nullptr);
    EXPECT_EQ(Zombies().GetCreatedCount(), after);
}

TEST_F(ZombieSevering, TheFlingPushesThePieceSidewaysFromItsZombieAndThePinNeedsARiddenProp) {
    cZombieInfo& zombie = Make();
    const int32_t created = Zombies().GetCreatedCount();
    zombie.SpawnSeveredLimb(&mSource, ZOMBIE_LIMB_LEFT_ARM, nullptr, nullptr);
    cZombieInfo* piece = LastCreated(created);
    ASSERT_NE(piece, nullptr);
    mMade.push_back(piece);
    cZombieRagdoll* ragdoll = piece->GetRagdoll();
    ASSERT_NE(ragdoll, nullptr);
    // This world's pool slots have no physics object: the push waits on the slot for its bodies.
    struct tCase {
        float mHeading;
        COORD3 mDirection;  // the forward axis turned by the heading less a quarter turn
    };
    const float pi = 3.14159265f;
    for (const tCase& c : {tCase{pi / 2.0f, COORD3(0.0f, 0.0f, 1.0f)}, tCase{pi, COORD3(1.0f, 0.0f, 0.0f)},
                           tCase{0.0f, COORD3(-1.0f, 0.0f, 0.0f)}}) {
        zombie.SetHeading(c.mHeading);
        ragdoll->mPush = COORD3(0.0f, 0.0f, 0.0f);
        ragdoll->mPushPending = false;
        cZombieInfo::SeveredLimbFlingCallback(&zombie, piece);
        EXPECT_TRUE(ragdoll->mPushPending) << c.mHeading;
        EXPECT_NEAR(ragdoll->mPush.x, 150.0f * c.mDirection.x, 1e-3f) << c.mHeading;
        EXPECT_NEAR(ragdoll->mPush.y, 0.0f, 1e-3f) << c.mHeading;
        EXPECT_NEAR(ragdoll->mPush.z, 150.0f * c.mDirection.z, 1e-3f) << c.mHeading;
    }
    // A zombie that no longer updates flings nothing; one that rides nothing pins nothing.
    ragdoll->mPushPending = false;
    zombie.MarkUpdating(false);
    cZombieInfo::SeveredLimbFlingCallback(&zombie, piece);
    EXPECT_FALSE(ragdoll->mPushPending);
    zombie.MarkUpdating(true);
    cZombieInfo::SeveredLimbPinCallback(&zombie, piece);
    EXPECT_EQ(ragdoll->mPinBody, nullptr);
    cZombieInfo::SeveredLimbFlingCallback(nullptr, piece);
    cZombieInfo::SeveredLimbPinCallback(&zombie, nullptr);
    piece->ReleaseSeveredPiece();
}

TEST_F(ZombieSevering, APieceWhoseParentWasFreedOnlyDropsItsLink) {
    cZombieInfo& zombie = Make();
    const int32_t created = Zombies().GetCreatedCount();
    zombie.SpawnSeveredLimb(nullptr, ZOMBIE_LIMB_RIGHT_LEG, NoteCallback, nullptr);
    cZombieInfo* piece = LastCreated(created);
    ASSERT_NE(piece, nullptr);
    mMade.push_back(piece);
    const int32_t index = zombie.GetZombieIndex();
    zombie.SetUpdating(false, &Scene());
    zombie.SetRendered(false);
    Zombies().DestroyZombieNow(index);
    Zombies().FreeZombie(index);
    EXPECT_EQ(piece->GetSeveredParent(), nullptr) << "a freed record is nobody's parent";
    sCallbackParent = sCallbackPiece = nullptr;
    piece->ReleaseSeveredPiece();
    EXPECT_EQ(sCallbackParent, nullptr);
    EXPECT_EQ(zombie.mRemovedLimbs, 0);
    EXPECT_EQ(piece->GetUpdateInfo()->mSeveredParent, nullptr);
}

TEST_F(ZombieSevering, RefusedLimbsAndBodiesAndRowsWithoutAPiece) {
    struct tCase {
        const char* mName;
        int32_t mBodyType;
        int32_t mRow;
        bool mMissing;
        bool mMarked;  // the source and the cut mark are recorded
    };
    const tCase cases[] = {
        {"limb already gone", 0, ZOMBIE_LIMB_LEFT_ARM, true, false},
        {"the looter", 22, ZOMBIE_LIMB_LEFT_ARM, false, false},
        {"a mercenary", 26, ZOMBIE_LIMB_RIGHT_ARM, false, false},
        {"body type 32", 32, ZOMBIE_LIMB_HEAD, false, false},
        {"no row", 0, 8, false, false},
        {"the upper body has no piece", 0, ZOMBIE_LIMB_UPPER_BODY, false, true},
        {"the whole body has no piece", 0, ZOMBIE_LIMB_WHOLE_BODY, false, true},
    };
    cGameActor* source = &mSource;
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mName);
        cZombieInfo& zombie = Make(c.mBodyType);
        if (c.mMissing) zombie.mRemovedLimbs = static_cast<uint8_t>(1u << c.mRow);
        const uint8_t removed = zombie.mRemovedLimbs;
        const uint64_t mask = zombie.mPartMask;
        const int32_t created = Zombies().GetCreatedCount();
        zombie.SpawnSeveredLimb(source, c.mRow, nullptr, nullptr);
        EXPECT_EQ(Zombies().GetCreatedCount(), created);
        EXPECT_EQ(zombie.mRemovedLimbs, removed);
        EXPECT_EQ(zombie.mPartMask, mask);
        EXPECT_EQ(zombie.mLastSeveringActor == source, c.mMarked);
        EXPECT_EQ((zombie.GetUpdateInfo()->mFlagByte2 & tZombieUpdateInfo::FLAG2_LIMB_CUT) != 0, c.mMarked);
        zombie.mLastSeveringActor = nullptr;
    }
}

// Without room for a piece the limb still comes off, with blood instead of a flying piece.
TEST_F(ZombieSevering, WithoutRoomForAPieceTheLimbIsRemovedWithBlood) {
    enum eShortage { UPDATING_FULL, NO_RAGDOLL, NO_POSE };
    for (eShortage shortage : {UPDATING_FULL, NO_RAGDOLL, NO_POSE}) {
        SCOPED_TRACE(static_cast<int32_t>(shortage));
        cZombieInfo& zombie = Make();
        std::vector<cZombieRagdoll*> taken;
        if (shortage == UPDATING_FULL) {
            // The list counts entries: the zombie itself fills it.
            while (Zombies().GetUpdatingCount() < gMaxUpdatingZombies)
                ASSERT_TRUE(Zombies().AddUpdatingZombie(&zombie));
        } else if (shortage == NO_RAGDOLL) {
            const int32_t kind = ZombieLimbPartTable[ZOMBIE_LIMB_HEAD].mRagdollKind;
            while (Ragdolls().GetRagdollPoolFreeCount(kind) > 0) {
                cZombieRagdoll* ragdoll = Ragdolls().AcquireRagdoll(kind);
                ASSERT_NE(ragdoll, nullptr);
                taken.push_back(ragdoll);
            }
        } else {
            zombie.ReleasePoseBuffer();
        }
        const int32_t created = Zombies().GetCreatedCount();
        zombie.SpawnSeveredLimb(nullptr, ZOMBIE_LIMB_HEAD, nullptr, nullptr);
        EXPECT_EQ(Zombies().GetCreatedCount(), created) << "no piece";
        EXPECT_TRUE(zombie.IsHeadRemoved());
        EXPECT_NE(zombie.mPartMask & ZombieBodySegmentTable[1].mPartMaskBits, 0u);
        for (cZombieRagdoll* ragdoll : taken) Ragdolls().ReleaseRagdoll(ragdoll);
        Zombies().ClearUpdatingZombies();
    }
}

TEST_F(ZombieSevering, ASliceFillsTheClipRecordOfCrossedSegmentsAndHidesTheOnesBehindThePlane) {
    const cRagdollSkeleton skeleton;
    cZombieInfo& zombie = Make();
    cClipInfoManager& clips = *Zombies().GetClipInfoManager();
    ASSERT_EQ(clips.GetCapacity(), 80);
    struct tCase {
        const char* mName;
        COORD3 mNormal;  // as the caller passes it: the cut takes it reversed
        uint64_t mHidden;
        int32_t mCutSegments;
    };
    const uint64_t all = AllSegmentBits();
    const tCase cases[] = {
        // Above the body: with the normal up the cut faces down, every bone in front of it.
        {"missed", {0.0f, 1.0f, 0.0f}, 0u, 0},
        // Reversed, every bone lies behind it: all six hidden, no entry.
        {"reversed", {0.0f, -1.0f, 0.0f}, all, 0},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mName);
        zombie.mPartMask = PART_MASK_BIT1;
        ASSERT_TRUE(zombie.SliceWithPlane(COORD3(0.0f, 3.0f, 0.0f), c.mNormal, false, &skeleton.Model(),
                                          skeleton.Matrices(), skeleton.Count(), true, 0.001f));
        EXPECT_EQ(zombie.mPartMask, c.mHidden) << "bit 1 cleared";
        const tClipInfoRecord* record = clips.FindRecord(zombie.GetClipInfoHandle());
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->mCount, 6);
        EXPECT_EQ(record->mMode, 1u);
        EXPECT_EQ(record->mOwner, &zombie);
        for (const tClipInfoEntry& entry : record->mEntries) EXPECT_EQ(entry.mCutBone, -1);
    }
    EXPECT_EQ(clips.GetCount(), 1) << "the zombie's record was overwritten";
    EXPECT_EQ(Zombies().GetClipZombieCount(), 1);

    // A cut across the head's pair (15 at x -0.73, 14 at x -0.48) through x -0.61, normal -x as passed:
    // the entry is expressed in bone 14's space.
    zombie.mPartMask = 0;
    ASSERT_TRUE(zombie.SliceWithPlane(COORD3(-0.61f, 0.0f, 0.0f), COORD3(-1.0f, 0.0f, 0.0f), false, &skeleton.Model(),
                                      skeleton.Matrices(), skeleton.Count(), true, 0.001f));
    const tClipInfoRecord* record = clips.FindRecord(zombie.GetClipInfoHandle());
    ASSERT_NE(record, nullptr);
    const tClipInfoEntry& head = record->mEntries[1];
    EXPECT_EQ(head.mCutBone, 14);
    EXPECT_EQ(head.mPlaneAttachedBone, 15);
    EXPECT_NEAR(head.mPlanePoint.x, -0.61f - skeleton.Position(14).x, 1e-5f);
    EXPECT_NEAR(head.mPlanePoint.y, -skeleton.Position(14).y, 1e-5f);
    EXPECT_NEAR(head.mPlaneNormal.x, 1.0f, 1e-6f);
    EXPECT_NEAR(head.mEdgeDirection.x, 1.0f, 1e-5f) << "from bone 15 toward 14";
    EXPECT_EQ(zombie.mPartMask & ZombieBodySegmentTable[1].mPartMaskBits, 0u) << "a cut segment is clipped, not hidden";

    // The render entry and the render record carry the handle.
    tZombieRenderEntry entry;
    ASSERT_TRUE(zombie.BuildRenderEntry(entry, false, nullptr, 1));
    EXPECT_EQ(entry.mClipInfoHandle, zombie.GetClipInfoHandle());

    // Destroyed, the zombie gives its record back.
    zombie.SetUpdating(false, &Scene());
    zombie.SetRendered(false);
    Zombies().DestroyZombieNow(zombie.GetZombieIndex());
    EXPECT_EQ(clips.GetCount(), 0);
    EXPECT_EQ(Zombies().GetClipZombieCount(), 0);
}

TEST_F(ZombieSevering, AnEmptyClipPoolAssertsAndTheWhollyCutSegmentsStayHidden) {
    const cRagdollSkeleton skeleton;
    cZombieInfo& zombie = Make();
    cClipInfoManager& clips = *Zombies().GetClipInfoManager();
    while (clips.TakeRecord() >= 0) {
    }
    cAssertRecorder::Clear();
    EXPECT_FALSE(zombie.SliceWithPlane(COORD3(0.0f, 3.0f, 0.0f), COORD3(0.0f, -1.0f, 0.0f), false, &skeleton.Model(),
                                       skeleton.Matrices(), skeleton.Count(), true, 0.001f));
    EXPECT_TRUE(cAssertRecorder::Saw("Increase max number of clip info handles!"));
    EXPECT_EQ(zombie.GetClipInfoHandle(), -1);
    EXPECT_EQ(zombie.mPartMask & AllSegmentBits(), AllSegmentBits());
    cAssertRecorder::Clear();
    clips.Reset();
}

// A record handed back and taken by another body is not the first zombie's to overwrite.
TEST_F(ZombieSevering, AStaleHandleIsNotOverwritten) {
    const cRagdollSkeleton skeleton;
    cZombieInfo& zombie = Make();
    cClipInfoManager& clips = *Zombies().GetClipInfoManager();
    ASSERT_TRUE(zombie.SliceWithPlane(COORD3(0.0f, 3.0f, 0.0f), COORD3(0.0f, 1.0f, 0.0f), false, &skeleton.Model(),
                                      skeleton.Matrices(), skeleton.Count(), true, 0.001f));
    const int32_t stale = zombie.GetClipInfoHandle();
    clips.ReleaseOwner(&zombie);
    // Another body takes the freed record.
    std::vector<int32_t> others;
    int32_t got = clips.TakeRecord();
    for (; got >= 0 && got != stale; got = clips.TakeRecord()) others.push_back(got);
    ASSERT_EQ(got, stale);
    tClipInfoRecord foreign;
    foreign.Clear();
    foreign.mOwner = &skeleton;
    clips.SetRecord(stale, foreign);
    for (int32_t handle : others) clips.Release(handle);
    ASSERT_TRUE(zombie.SliceWithPlane(COORD3(0.0f, 3.0f, 0.0f), COORD3(0.0f, -1.0f, 0.0f), false, &skeleton.Model(),
                                      skeleton.Matrices(), skeleton.Count(), true, 0.001f));
    EXPECT_NE(zombie.GetClipInfoHandle(), stale);
    EXPECT_EQ(clips.FindRecord(stale)->mOwner, &skeleton);
    EXPECT_EQ(clips.GetCount(), 2);
}

}  // namespace
