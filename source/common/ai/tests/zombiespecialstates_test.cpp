// The special states headless: fake worlds answer the state rules' and the special states' questions,
// and the real handlers play, hold and leave each state. Tables give the expected states, keys and
// requests.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "source/common/ai/tests/zombietestworld.h"
#include "source/common/ai/zombiespecialstates.h"
#include "source/common/ai/zombiestatemachine.h"
#include "source/common/ai/zombiestaterules.h"
#include "source/common/assets/assetfactoryobjects/item/zombieitems.h"
#include "source/common/assets/assetmanagers/zombieassetphysicsmanager.h"
#include "source/common/assets/gameactors/actorstatusinfo/grapple.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/core/tests/gametestworld.h"

using namespace zombiespecial;

namespace {

// Scripted answers for the state rules. Each answer comes from a field or is a constant, and the
// fixture holds one instance, so a value set for one table row stays in force for the next row
// until it is written again.
class cFakeRules : public cZombieStateServices {
public:
    // mRandom is the fraction of the range, so with 0.5 a roll over 2 gives 1 and a roll over 1
    // gives 0.5.
    float RandomFloat(float range) override { return range * mRandom; }
    // The range is ignored, so the test has to pick a value that makes sense to the handler it
    // drives.
    int32_t RandomInt(int32_t) override { return mRandomInt; }
    bool IsLowFrequencyPick(const cZombieInfo&, int32_t) override { return true; }
    bool IsZombieCalm() override { return false; }
    // The state is written on every call, whatever the return value. With the defaults a follow
    // reports ZOMBIESTATE_NONE and ends the frame.
    bool FollowRemoteState(cZombieInfo&, cScene*, int32_t* state) override {
        ++mFollows;
        *state = mRemoteState;
        return mFollowEndsFrame;
    }
    // The template is copied first and the validity and position are overwritten after it, so a
    // test can set flags such as mDead without placing the actor. The other order would lose both
    // values. The address is cast back from void, so it must have been a cGameActor pointer when
    // it was handed over. A null actor leaves the view untouched.
    bool DescribeActor(const cZombieInfo&, const void* actor, tZombieActorView* view) override {
        if (actor == nullptr) return false;
        *view = mActor;
        view->mValid = true;
        view->mPosition = static_cast<const cGameActor*>(actor)->GetPosition();
        return true;
    }
    bool CanAttackActor(const cZombieInfo&, const void*, float) override { return mCanAttack; }
    bool IsSpecialAnimSetOfKind(const cZombieInfo&, int32_t) override { return false; }
    bool CinematicForbidsAttacks(const cZombieInfo&) override { return false; }
    bool HoldsCarriedObjectItem(const cZombieInfo&) override { return mCarrying; }
    void ProcessHit(cZombieInfo&, tHitInfo&) override {}

    float mRandom = 0.0f;
    int32_t mRandomInt = 0;
    int32_t mFollows = 0;
    bool mFollowEndsFrame = true;
    int32_t mRemoteState = ZOMBIESTATE_NONE;
    bool mCanAttack = false;
    bool mCarrying = false;
    tZombieActorView mActor;
};

// Answers the special states' questions and records what they ask for: mAttackers keeps the last
// count, while mGrappleSteps and mReleases add up over the calls. The actor arguments are mostly
// ignored, so a test with several actors tells them apart through mPlayers and mSecondaryOf.
class cFakeSpecial : public cZombieSpecialStateServices {
public:
    int32_t GetGrappleKind(const cGameActor*) override { return mGrappleKind; }
    const cZombieInfo* GetGrappledZombie(const cGameActor*) override { return mGrappled; }
    void SetAttackerCount(cGameActor*, int32_t count) override { mAttackers = count; }
    // A step moves the grapple to the kind the test has queued, so a handler that reads the kind
    // again after stepping sees the new one. Further steps stay on that kind until
    // mNextGrappleKind changes.
    void UpdateGrappleState(cGameActor*) override {
        ++mGrappleSteps;
        mGrappleKind = mNextGrappleKind;
    }
    uint32_t GetActorAnimKey(const cGameActor*) override { return mActorKey; }
    float GetActorAnimTime(const cGameActor*) override { return 0.0f; }
    bool ListsSecondaryGrappler(const cGameActor* actor, const cZombieInfo*) override { return actor == mSecondaryOf; }
    // There are two player places, and an index from 2 up answers null.
    cGameActor* GetPlayer(cScene*, int32_t player) override { return player < 2 ? mPlayers[player] : nullptr; }
    int32_t GetActorAnimState(const cGameActor*) override { return mAnimState; }
    bool HoldsImpalingProp(const cGameActor*) override { return mImpaling; }
    bool GetTimeSinceEvent(const cGameActor*, uint32_t, float*) override { return false; }
    float GetHeldZombieLerpFactor() override { return mLerp; }
    const cZombieInfo* GetActorGrappledZombie(const cGameActor*) override { return mActorGrappled; }
    void BroadcastReleaseRequest(cScene*, cZombieInfo*, cGameActor*) override { ++mReleases; }
    // A seat that is not ready leaves both outputs untouched, so the caller has to go by the
    // return value.
    bool GetSlotSeat(cDynamicProp*, MATRIX44* node, COORD3* owner) override {
        if (!mSeatReady) return false;
        *node = mSeat;
        *owner = mOwner;
        return true;
    }
    bool IsCarriedObjectItem(const cDynamicProp*) override { return true; }
    // The position is written even when the answer is no, so a refusal rests on the return value
    // and not on a missing position.
    bool IsPickUpCandidate(const void*, COORD3* position) override {
        *position = mPropPosition;
        return mCandidate;
    }
    float SystemRandom() override { return mSystemRandom; }

    int32_t mGrappleKind = 0;
    int32_t mNextGrappleKind = 0;
    const cZombieInfo* mGrappled = nullptr;
    // Starts at -1 so that a count of 0 can be told from no call at all.
    int32_t mAttackers = -1;
    int32_t mGrappleSteps = 0;
    uint32_t mActorKey = 0;
    const cGameActor* mSecondaryOf = nullptr;
    cGameActor* mPlayers[2] = {};
    int32_t mAnimState = -1;
    bool mImpaling = false;
    float mLerp = 0.0f;
    int32_t mReleases = 0;
    bool mSeatReady = true;
    MATRIX44 mSeat;
    COORD3 mOwner{0.0f, 0.0f, 10.0f};
    bool mCandidate = true;
    COORD3 mPropPosition{0.0f, 0.0f, 0.0f};
    float mSystemRandom = 0.0f;
    const cZombieInfo* mActorGrappled = nullptr;
};

// Wires one fake world, one target actor and one animation slot to the handlers. GoogleTest builds
// a new fixture for each test, so nothing set here leaks between tests, but it does carry over
// between the rows of a table.
class ZombieSpecialStatesTest : public ::testing::Test {
public:
    ZombieSpecialStatesTest() : mActor(&mWorld.Scene()) {
        SetZombieStateServices(&mRules);
        SetZombieSpecialStateServices(&mSpecial);
        // With a length of one second, the times that Finish writes are the end and the middle of
        // the animation.
        mAnimation.mDuration = 1.0f;
        mAnimInfo.mSlots[0].mResource = &mAnimation;
        mActor.SetPosition(COORD3(0.0f, 0.0f, 1.0f));
    }
    ~ZombieSpecialStatesTest() override {
        // The zombies live in mWorld, which is declared first and so destroyed last, while mBody
        // is gone before it. Clearing the proxies keeps the world from being torn down with
        // pointers to a dead body.
        for (int32_t i = 0; i < zombietest::NUM_ZOMBIES; ++i) mWorld.Zombie(i).mPhysicsProxy = nullptr;
        // The services are plain pointers to members of this fixture and would dangle once it is
        // gone.
        SetZombieSpecialStateServices(nullptr);
        SetZombieStateServices(nullptr);
    }

    // A locally owned zombie at the origin facing +z in the state, with the actor as its target.
    cZombieInfo& Make(int32_t state, int32_t bodyType = 0, int32_t index = 1) {
        cZombieInfo& zombie = mWorld.Spawn(index, bodyType);
        // All zombies made here share this one slot, so Finish acts on each of them, and making a
        // second zombie also rewinds the first one's animation.
        zombie.mAnimInfo = &mAnimInfo;
        zombie.mAnimSlotFinished = false;
        zombie.mActiveAnimEventCount = 0;
        zombie.mAnimSetItem = &mAnimSet;
        zombie.mBehaviourItem = &mBehaviour;
        zombie.mPhysicsProxy = &mBody;
        zombie.GetPriorityCalcInfo()->SetState(state);
        // State and desired state start out equal, so an unchanged desired state after an update
        // means that the handler asked for nothing.
        zombie.mDesiredState = static_cast<int8_t>(state);
        tZombieUpdateInfo& info = *zombie.GetUpdateInfo();
        // The cast to cGameActor comes before the pointer is stored because DescribeActor in the
        // fake rules casts its void pointer back to exactly that type.
        info.mTargets[0] = tZombieTarget(tZombieTarget::KIND_ACTOR, static_cast<cGameActor*>(&mActor), 1.0f);
        info.mNumTargets = 1;
        info.mCurrentTarget = 0;
        info.mReachable = true;
        Finish(false);
        return zombie;
    }
    // Moves the time of the shared slot to the full length or to half of it. mAnimSlotFinished is
    // not touched and stays false as Make left it.
    void Finish(bool finished) { mAnimInfo.mSlots[0].mTime = finished ? 1.0f : 0.5f; }
    cScene* Scene() { return &mWorld.Scene(); }
    // Reads the current animation key. Some states are checked through GetGenericAnim instead, so
    // the two are not interchangeable in the tests below.
    static uint32_t Key(const cZombieInfo& zombie) { return zombie.GetUpdateInfo()->mCurrentAnimation; }

    // A player actor that is made active on construction, so it can serve as a target straight
    // away.
    class cTargetActor : public cPlayerActor {
    public:
        explicit cTargetActor(cScene* scene) : cPlayerActor(scene, 0, 0) { SetInactive(false); }
    };
    // The world has to stay ahead of mActor, because the actor is constructed from the world's
    // scene and must be destroyed before it.
    zombietest::cZombieTestWorld mWorld;
    cTargetActor mActor;
    cFakeRules mRules;
    cFakeSpecial mSpecial;
    tAnimation mAnimation;
    tZombieAnimInfo mAnimInfo;
    cZombieAnimSetItem mAnimSet;
    cZombieBehaviourItem mBehaviour;
    tZombiePhysicsEntry mBody;
};

// Runs without the fixture, so it installs its own services and has to remove them before the
// local object goes out of scope.
TEST(ZombieSpecialStepsTest, TheGrappleReleaseKindsAndTheHangingWeights) {
    // The range goes one step past each end of the table, whose last row is 38, so -1 and 39 must
    // come out as no release.
    for (int32_t kind = -1; kind <= 39; ++kind) {
        const bool release = kind == 3 || kind == 7 || kind == 11 || kind == 17 || kind == 20 || kind == 21 ||
                             kind == 22 || kind == 26 || kind == 30 || kind == 35 || kind == 38;
        EXPECT_EQ(IsGrappleReleaseKind(kind), release) << kind;
    }
    cFakeSpecial special;
    SetZombieSpecialStateServices(&special);
    // The rolls sample four bands. The first key still holds at 0.9099, the second appears at
    // 0.92, the third at 0.95 and the fourth at 0.98. A roll of 1.5 lies beyond the last band and
    // falls back to the first key.
    const struct {
        float mRandom;
        uint32_t mKey;
    } cases[] = {{0.0f, 0xD5FC8100}, {0.9099f, 0xD5FC8100}, {0.92f, 0xD60D7083}, {0.95f, 0xD61E7082},
                 {0.98f, 0xD5A78105}, {0.99999f, 0xD5A78105}, {1.5f, 0xD5FC8100}};
    for (const auto& c : cases) {
        special.mSystemRandom = c.mRandom;
        EXPECT_EQ(PickHangingAnimation(), c.mKey) << c.mRandom;
    }
    SetZombieSpecialStateServices(nullptr);
}

TEST_F(ZombieSpecialStatesTest, GrappleEnterPlaysTheTableKeyAndClearsTheAttackers) {
    // Kind 0 plays the engage key, kinds 5 and 38 take theirs from their table rows, and 39 and -1
    // lie outside the table and give no key. The attacker count is cleared in all five rows, even
    // in those without a key.
    const struct {
        int32_t mKind;
        uint32_t mKey;
    } cases[] = {{0, GRAPPLE_ENGAGE_KEY}, {5, GetGrappleTableRow(5)->mActorHash}, {38, GetGrappleTableRow(38)->mActorHash},
                 {39, 0u}, {-1, 0u}};
    for (const auto& c : cases) {
        cZombieInfo& zombie = Make(ZOMBIESTATE_GRAPPLE);
        zombie.GetUpdateInfo()->mGrabbingActor = &mActor;
        mSpecial.mGrappleKind = c.mKind;
        // A count other than 0 beforehand makes the clearing visible.
        mSpecial.mAttackers = 3;
        ZombieGrappleEnter(&zombie, Scene(), nullptr);
        EXPECT_EQ(Key(zombie), c.mKey) << c.mKind;
        EXPECT_EQ(mSpecial.mAttackers, 0) << c.mKind;
    }
    // A zombie another machine owns leaves its entry to the snapshots.
    cZombieInfo& remote = Make(ZOMBIESTATE_GRAPPLE);
    // Another owner makes the zombie remote. Its entry must then neither play a key nor touch the
    // count, which is why 3 is expected to survive.
    remote.SetOwner(3);
    remote.GetUpdateInfo()->mGrabbingActor = &mActor;
    mSpecial.mAttackers = 3;
    ZombieGrappleEnter(&remote, Scene(), nullptr);
    EXPECT_EQ(Key(remote), 0u);
    EXPECT_EQ(mSpecial.mAttackers, 3);
}

TEST_F(ZombieSpecialStatesTest, GrappleUpdateFollowsTheActorAndEndsWhenItMovesOn) {
    cZombieInfo& zombie = Make(ZOMBIESTATE_GRAPPLE);
    tZombieUpdateInfo& info = *zombie.GetUpdateInfo();
    info.mGrabbingActor = &mActor;
    mSpecial.mGrappled = &zombie;
    // The two kinds differ so that the key shows which one was used: after the step it must come
    // from row 2, not row 1.
    mSpecial.mGrappleKind = 1;
    mSpecial.mNextGrappleKind = 2;
    ZombieGrappleUpdate(&zombie, Scene());
    // The animation is at its middle, so the grapple does not advance yet. The turn towards the
    // actor does not wait for that.
    EXPECT_EQ(mSpecial.mGrappleSteps, 0);
    EXPECT_NEAR(zombie.mDesiredHeading, 0.0f, 1e-5f);  // turned towards the actor ahead
    // At the end of the animation a single step moves kind 1 to kind 2, and the new row's key is
    // blended in while the state stays the same.
    Finish(true);
    ZombieGrappleUpdate(&zombie, Scene());
    EXPECT_EQ(mSpecial.mGrappleSteps, 1);
    EXPECT_FLOAT_EQ(info.mBlendTime, GRAPPLE_BLEND_TIME);
    EXPECT_EQ(Key(zombie), GetGrappleTableRow(2)->mActorHash);
    EXPECT_EQ(zombie.GetDesiredState(), ZOMBIESTATE_GRAPPLE);
    // The actor took another zombie: this one lets go and idles.
    cZombieInfo& other = Make(ZOMBIESTATE_IDLE, 0, 2);
    // Making the second zombie has rewound the shared slot to 0.5, so this also shows that letting
    // go does not wait for the animation to end.
    mSpecial.mGrappled = &other;
    ZombieGrappleUpdate(&zombie, Scene());
    EXPECT_EQ(zombie.GetDesiredState(), ZOMBIESTATE_IDLE);
    EXPECT_EQ(info.mGrabbingActor, nullptr);
    // Leaving clears bit 15 of the state word.
    zombie.GetPriorityCalcInfo()->Set(tZombiePriorityCalcInfo::BURNING, true);
    ZombieGrappleExit(&zombie, Scene());
    EXPECT_FALSE(zombie.GetPriorityCalcInfo()->Has(tZombiePriorityCalcInfo::BURNING));
}

TEST_F(ZombieSpecialStatesTest, ARemoteGrapplerPlaysTheKeyMatchingTheActorsAnimation) {
    cZombieInfo& zombie = Make(ZOMBIESTATE_GRAPPLE);
    zombie.SetOwner(3);
    zombie.GetUpdateInfo()->mGrabbingActor = &mActor;
    mSpecial.mGrappled = &zombie;
    mRules.mRemoteState = ZOMBIESTATE_NONE;
    // The remote follow answers first; when it ends the frame nothing else happens.
    ZombieGrappleUpdate(&zombie, Scene());
    EXPECT_EQ(mRules.mFollows, 1);
    EXPECT_EQ(Key(zombie), 0u);
    // Otherwise the actor's animation names the zombie's through the table's last column.
    mRules.mFollowEndsFrame = false;
    // The actor's key is looked up in the mZombieHash column, and the zombie plays the mActorHash
    // of the same row, here row 7 for both.
    mSpecial.mActorKey = GetGrappleTableRow(7)->mZombieHash;
    mSpecial.mAttackers = 3;
    ZombieGrappleUpdate(&zombie, Scene());
    EXPECT_EQ(Key(zombie), GetGrappleTableRow(7)->mActorHash);
    EXPECT_FLOAT_EQ(zombie.GetUpdateInfo()->mBlendTime, GRAPPLE_BLEND_TIME);
    EXPECT_EQ(mSpecial.mAttackers, 0);
    // The remote path clears the attackers but does not advance the grapple.
    EXPECT_EQ(mSpecial.mGrappleSteps, 0);
}

TEST_F(ZombieSpecialStatesTest, TheHeldKeyComesFromTheHolderOrTheTossingAttacker) {
    // With a holder, the actor states 305, 461, 816 and 878 each have a key and 100 has none.
    // Without a holder the last attacker is asked instead: 816 gives the same key as before, 305
    // gives none, and an impaling prop suppresses the key of 816.
    const struct {
        bool mHolder;
        int32_t mAnimState;
        bool mImpaling;
        uint32_t mKey;
    } cases[] = {
        {true, 305, false, 0xA8166277}, {true, 461, false, 0x2E380CC7}, {true, 816, false, 0x2AB8EEE8},
        {true, 878, false, 0x5ECA5A22}, {true, 100, false, 0u},         {true, 100, true, 0u},
        {false, 816, true, 0u}, {false, 816, false, 0x2AB8EEE8}, {false, 305, false, 0u},
    };
    for (const auto& c : cases) {
        cZombieInfo& zombie = Make(ZOMBIESTATE_HELDBYACTOR);
        tZombieUpdateInfo& info = *zombie.GetUpdateInfo();
        // Holder and last attacker are the same actor, so mAnimState answers for both, and whether
        // mHoldingActor is set decides which way is taken.
        if (c.mHolder) info.mHoldingActor = &mActor;
        info.mLastAttackerKind = tZombieBodyPart::ATTACKER_ACTOR;
        info.mLastAttacker = &mActor;
        mSpecial.mAnimState = c.mAnimState;
        mSpecial.mImpaling = c.mImpaling;
        EXPECT_EQ(ChooseHeldAnimation(&zombie), c.mKey) << c.mHolder << " " << c.mAnimState << " " << c.mImpaling;
    }
    // The toss without a holder weighs the reaction by the held-zombie tuning.
    const struct {
        float mLerp, mWeight;
    } weights[] = {{0.0f, 1.0f}, {0.5f, 1.025f}, {1.0f, 2.0f}};
    for (const auto& w : weights) {
        cZombieInfo& zombie = Make(ZOMBIESTATE_HELDBYACTOR);
        zombie.GetUpdateInfo()->mLastAttackerKind = tZombieBodyPart::ATTACKER_ACTOR;
        zombie.GetUpdateInfo()->mLastAttacker = &mActor;
        mSpecial.mAnimState = 816;
        mSpecial.mImpaling = false;
        mSpecial.mLerp = w.mLerp;
        // The returned key is dropped on purpose, since the weight is written as a side effect of
        // choosing it.
        ChooseHeldAnimation(&zombie);
        EXPECT_NEAR(zombie.GetUpdateInfo()->mReactionWeight, w.mWeight, 1e-5f) << w.mLerp;
    }
}

TEST_F(ZombieSpecialStatesTest, AHeldZombieWithoutAKeyAsksForItsRelease) {
    // The request comes from the owning machine, so the remote row without a key stays at 0
    // releases. In the last row 816 would give ChooseHeldAnimation a key, yet an update without a
    // holder asks for the release and leaves the key at 0.
    const struct {
        const char* mName;
        bool mHolder;
        int32_t mAnimState;
        bool mLocal;
        int32_t mReleases;
        uint32_t mKey;
    } cases[] = {
        {"held", true, 305, true, 0, 0xA8166277},
        {"no key", true, 100, true, 1, 0u},
        {"no key, remote", true, 100, false, 0, 0u},
        {"no holder, not limp", false, 816, true, 1, 0u},
    };
    for (const auto& c : cases) {
        cZombieInfo& zombie = Make(ZOMBIESTATE_HELDBYACTOR);
        if (!c.mLocal) zombie.SetOwner(3);
        tZombieUpdateInfo& info = *zombie.GetUpdateInfo();
        if (c.mHolder) info.mHoldingActor = &mActor;
        info.mLastAttackerKind = tZombieBodyPart::ATTACKER_ACTOR;
        info.mLastAttacker = &mActor;
        mSpecial.mAnimState = c.mAnimState;
        // The counter adds up over the calls, so each row has to start again from 0.
        mSpecial.mReleases = 0;
        // The rows with a holder test the entry and the row without one tests the update, so both
        // handlers are shown to ask for the release.
        if (c.mHolder)
            ZombieHeldByActorEnter(&zombie, Scene(), nullptr);
        else
            ZombieHeldByActorUpdate(&zombie, Scene());
        EXPECT_EQ(mSpecial.mReleases, c.mReleases) << c.mName;
        EXPECT_EQ(Key(zombie), c.mKey) << c.mName;
    }
    // A holder that changes its hold state changes the key; the holder becomes the last attacker.
    cZombieInfo& zombie = Make(ZOMBIESTATE_HELDBYACTOR);
    tZombieUpdateInfo& info = *zombie.GetUpdateInfo();
    info.mHoldingActor = &mActor;
    mSpecial.mAnimState = 305;
    ZombieHeldByActorEnter(&zombie, Scene(), nullptr);
    // The hold changes from 305 to 878 while the animation is still at its middle, so the update
    // has to choose the key again without waiting for the end.
    mSpecial.mAnimState = 878;
    ZombieHeldByActorUpdate(&zombie, Scene());
    EXPECT_EQ(Key(zombie), 0x5ECA5A22u);
    EXPECT_EQ(info.mLastAttacker, &mActor);
    EXPECT_EQ(info.mLastAttackerKind, tZombieBodyPart::ATTACKER_ACTOR);
}

TEST_F(ZombieSpecialStatesTest, HangingReplaysAPickedKeyAndTheSecondaryGrapplerFacesItsPlayer) {
    cZombieInfo& zombie = Make(ZOMBIESTATE_HANGING);
    ZombieHangingEnter(&zombie, Scene(), nullptr);
    EXPECT_EQ(Key(zombie), HANGING_ENTER_KEY);
    // A roll of 0.95 falls in the third band of the hanging weights. The first update still keeps
    // the entry key, because the roll matters once the animation has ended.
    mSpecial.mSystemRandom = 0.95f;
    ZombieHangingUpdate(&zombie, Scene());
    EXPECT_EQ(Key(zombie), HANGING_ENTER_KEY);
    Finish(true);
    ZombieHangingUpdate(&zombie, Scene());
    EXPECT_EQ(Key(zombie), 0xD61E7082u);
    EXPECT_EQ(zombie.GetDesiredState(), ZOMBIESTATE_HANGING);

    cZombieInfo& secondary = Make(ZOMBIESTATE_GRAPPLESECONDARY, 0, 2);
    ZombieGrappleSecondaryEnter(&secondary, Scene(), nullptr);
    EXPECT_EQ(secondary.GetGenericAnim(), SECONDARY_KEY);
    cTargetActor other(Scene());
    other.SetPosition(COORD3(3.0f, 0.0f, 0.0f));
    mSpecial.mPlayers[0] = &mActor;
    mSpecial.mPlayers[1] = &other;
    // The second player lists this zombie and the first does not, so the update has to look past
    // player 0. Facing (3, 0, 0) from the origin is a quarter turn, about 1.5708, while facing
    // mActor straight ahead would give 0.
    mSpecial.mSecondaryOf = &other;
    ZombieGrappleSecondaryUpdate(&secondary, Scene());
    EXPECT_NEAR(secondary.GetFacing(), 1.5707964f, 1e-5f);
}

TEST_F(ZombieSpecialStatesTest, ASlotZombieIsSeatedOnceAndKeepsReplayingItsKey) {
    // The key follows the zombie's index modulo 3: index 3 takes the first, 4 the second and 5 the
    // third.
    const uint32_t keys[3] = {0x14338BA9, 0x570CE3E4, 0x5741F365};
    for (int32_t index = 3; index <= 5; ++index) {
        cZombieInfo& zombie = Make(ZOMBIESTATE_SLOTFONDLING, 0, index);
        // The seat is set anew on each pass, because the end of the previous one moved it to (9,
        // 0, 9).
        mSpecial.mSeat = MATRIX44();
        mSpecial.mSeat.SetTranslation(COORD3(2.0f, 0.0f, 3.0f));
        ZombieSlotFondlingEnter(&zombie, Scene(), nullptr);
        EXPECT_EQ(Key(zombie), keys[index % 3]) << index;
        EXPECT_TRUE(zombie.GetUpdateInfo()->mSlotPlaced);
        // 0.4 back along the node's x axis, facing the machine.
        EXPECT_NEAR(zombie.GetPosition().x, 1.6f, 1e-5f);
        EXPECT_NEAR(zombie.GetPosition().z, 3.0f, 1e-5f);
        // The machine moves after the seating. A second seating would put the zombie at x 8.6
        // instead of 1.6.
        mSpecial.mSeat.SetTranslation(COORD3(9.0f, 0.0f, 9.0f));
        Finish(true);
        ZombieSlotFondlingUpdate(&zombie, Scene());
        EXPECT_NEAR(zombie.GetPosition().x, 1.6f, 1e-5f);  // seated once
        EXPECT_EQ(zombie.GetGenericAnim(), keys[index % 3]);
        EXPECT_EQ(zombie.GetDesiredState(), ZOMBIESTATE_SLOTFONDLING);
        // Leaving clears the mark, so that the next entry seats the zombie again.
        ZombieSlotFondlingExit(&zombie, Scene());
        EXPECT_FALSE(zombie.GetUpdateInfo()->mSlotPlaced);
    }
    // A machine whose model is not ready seats on a later frame.
    cZombieInfo& zombie = Make(ZOMBIESTATE_SLOTFONDLING);
    // The entry finds no seat and leaves the mark clear, and the update then tries again. Without
    // that retry a zombie that entered too early would stay unseated.
    mSpecial.mSeatReady = false;
    ZombieSlotFondlingEnter(&zombie, Scene(), nullptr);
    EXPECT_FALSE(zombie.GetUpdateInfo()->mSlotPlaced);
    mSpecial.mSeatReady = true;
    ZombieSlotFondlingUpdate(&zombie, Scene());
    EXPECT_TRUE(zombie.GetUpdateInfo()->mSlotPlaced);
    EXPECT_TRUE(AllowsCanLeave(ZOMBIESTATE_IDLE, &zombie, nullptr, Scene()));
}

TEST_F(ZombieSpecialStatesTest, AFeedingZombieKeepsFeedingNearAndGetsUpBeyondOnePointTwoMetres) {
    // These two answers hold for all rows and for the check after the loop, since DescribeActor
    // copies them into each view.
    mRules.mActor.mDead = true;
    mRules.mActor.mAnimState = 663;
    // At 1.1 m a plain zombie's key follows the pick, while a gas zombie has its own key even with
    // pick 5. At 1.3 m the zombie asks to get up and the approach key is left as it was.
    const struct {
        float mDistance;
        int32_t mBodyType;
        int32_t mPick;
        int32_t mDesired;
        uint32_t mKey;
    } cases[] = {
        {1.1f, 0, 0, ZOMBIESTATE_FEASTING, 0xBC825BC7},
        {1.1f, 0, 5, ZOMBIESTATE_FEASTING, 0xC22132C9},
        {1.1f, BODYTYPE_GAS_ZOMBIE, 5, ZOMBIESTATE_FEASTING, 0x6D7165A0},
        {1.3f, 0, 0, ZOMBIESTATE_GETUP, FEAST_APPROACH_KEY},
    };
    for (const auto& c : cases) {
        mActor.SetPosition(COORD3(0.0f, 0.0f, c.mDistance));
        mRules.mRandomInt = c.mPick;
        cZombieInfo& zombie = Make(ZOMBIESTATE_FEASTING, c.mBodyType);
        ZombieFeastingEnter(&zombie, Scene(), nullptr);
        EXPECT_EQ(Key(zombie), FEAST_APPROACH_KEY);
        EXPECT_FLOAT_EQ(zombie.GetUpdateInfo()->mSpeedFactor, c.mBodyType == BODYTYPE_GAS_ZOMBIE ? GAS_FEED_SPEED : 1.0f);
        Finish(true);
        ZombieFeastingUpdate(&zombie, Scene());
        EXPECT_EQ(zombie.GetDesiredState(), c.mDesired) << c.mDistance << " " << c.mPick;
        EXPECT_EQ(Key(zombie), c.mKey) << c.mDistance << " " << c.mPick;
    }
    // A feeding key in the list is kept.
    mActor.SetPosition(COORD3(0.0f, 0.0f, 1.0f));
    cZombieInfo& zombie = Make(ZOMBIESTATE_FEASTING);
    // The pick is still 0 from the last row and would give 0xBC825BC7, so finding this key
    // afterwards shows that it was kept and not drawn again.
    zombie.GetUpdateInfo()->mCurrentAnimation = 0xC254434A;
    Finish(true);
    ZombieFeastingUpdate(&zombie, Scene());
    EXPECT_EQ(Key(zombie), 0xC254434Au);
}

TEST_F(ZombieSpecialStatesTest, FeastingRefusesFeastingThroughTheStateMachine) {
    cZombieInfo& zombie = Make(ZOMBIESTATE_FEASTING);
    tZombieTransition transition;
    // The state refuses to be left for itself. Leaving for GETUP is allowed and also fills the
    // transition.
    EXPECT_FALSE(ZombieFeastingCanLeave(ZOMBIESTATE_FEASTING, &zombie, &transition, Scene()));
    EXPECT_TRUE(ZombieFeastingCanLeave(ZOMBIESTATE_GETUP, &zombie, &transition, Scene()));
    EXPECT_EQ(transition.mFilled, 1);
    // This key differs from the approach key that the entry plays, so a restart of the state would
    // show in the final check.
    zombie.GetUpdateInfo()->mCurrentAnimation = 0xC254434A;
    zombie.GetPriorityCalcInfo()->SetState(ZOMBIESTATE_FEASTING);
    // Clears the request that Make left, so the one below is what the state machine has to judge.
    zombie.mDesiredState = ZOMBIESTATE_NONE;
    RequestState(&zombie, ZOMBIESTATE_FEASTING);
    zombie.UpdateStateMachine(Scene());
    EXPECT_EQ(zombie.GetState(), ZOMBIESTATE_FEASTING);
    EXPECT_EQ(Key(zombie), 0xC254434Au);  // not restarted
}

TEST_F(ZombieSpecialStatesTest, TheCarryingZombieChasesOnlyANearActor) {
    // At 5 m the carrier goes for the actor and the pick-up key stays. At 7 m it remains in PICKUP
    // and changes to its idle key, which differs for the gas zombie. A zombie that carries nothing
    // idles, even with the actor 1 m away.
    const struct {
        bool mCarrying;
        float mDistance;
        int32_t mBodyType;
        int32_t mDesired;
        uint32_t mKey;
    } cases[] = {
        {true, 5.0f, 0, ZOMBIESTATE_CHASE, PICKUP_KEY},
        {true, 7.0f, 0, ZOMBIESTATE_PICKUP, CARRY_IDLE_KEY},
        {true, 7.0f, BODYTYPE_GAS_ZOMBIE, ZOMBIESTATE_PICKUP, GAS_CARRY_IDLE_KEY},
        {false, 1.0f, 0, ZOMBIESTATE_IDLE, PICKUP_KEY},
    };
    for (const auto& c : cases) {
        mRules.mCarrying = c.mCarrying;
        mActor.SetPosition(COORD3(0.0f, 0.0f, c.mDistance));
        cZombieInfo& zombie = Make(ZOMBIESTATE_PICKUP, c.mBodyType);
        ZombiePickupEnter(&zombie, Scene(), nullptr);
        Finish(true);
        ZombiePickupUpdate(&zombie, Scene());
        EXPECT_EQ(zombie.GetDesiredState(), c.mDesired) << c.mDistance;
        EXPECT_EQ(Key(zombie), c.mKey) << c.mDistance;
    }
}

TEST_F(ZombieSpecialStatesTest, ThePickUpTestTakesOnlyAPropRightInFront) {
    cDynamicProp* const prop = reinterpret_cast<cDynamicProp*>(&mBody);  // only its identity is read
    // A distance of 0.6 is still accepted and 0.61 is not. Height limits one side only: 0.31 above
    // is refused while 2 below is taken. That prop is more than 2 m away in space, so the distance
    // test cannot include the height.
    const struct {
        const char* mName;
        COORD3 mProp;
        bool mCandidate;
        bool mHolding;
        bool mTaken;
    } cases[] = {
        {"ahead", COORD3(0.0f, 0.0f, 0.6f), true, false, true},
        {"too far", COORD3(0.0f, 0.0f, 0.61f), true, false, false},
        {"too high", COORD3(0.0f, 0.31f, 0.3f), true, false, false},
        {"lower", COORD3(0.0f, -2.0f, 0.3f), true, false, true},
        {"behind", COORD3(0.0f, 0.0f, -0.3f), true, false, false},
        {"not a carried item", COORD3(0.0f, 0.0f, 0.3f), false, false, false},
        {"holds a prop", COORD3(0.0f, 0.0f, 0.3f), true, true, false},
    };
    for (const auto& c : cases) {
        cZombieInfo& zombie = Make(ZOMBIESTATE_CHASE);
        tZombieUpdateInfo& info = *zombie.GetUpdateInfo();
        // Replaces the actor that Make set as target 0, which stays the current target.
        info.mTargets[0] = tZombieTarget(tZombieTarget::KIND_PROP, prop, 1.0f);
        if (c.mHolding) info.mHeldProp = prop;
        mSpecial.mPropPosition = c.mProp;
        mSpecial.mCandidate = c.mCandidate;
        EXPECT_EQ(ZombiePickUpTest(&zombie), c.mTaken) << c.mName;
    }
}

TEST_F(ZombieSpecialStatesTest, LedgesPlayTheBandKeyAndRestoreTheBody) {
    // A plain zombie has a key for each of the bands 0 to 2, and a gas zombie has keys of its own,
    // checked here at both ends.
    const struct {
        int32_t mBand;
        int32_t mBodyType;
        uint32_t mKey;
    } cases[] = {{0, 0, 0x38FA8123}, {1, 0, 0x5169AC40}, {2, 0, 0xEF6166F6},
                 {0, BODYTYPE_GAS_ZOMBIE, 0x7791C789}, {2, BODYTYPE_GAS_ZOMBIE, 0xAABE09DC}};
    for (const auto& c : cases) {
        cZombieInfo& zombie = Make(ZOMBIESTATE_LEDGE, c.mBodyType);
        zombie.GetUpdateInfo()->mTripBand = c.mBand;
        zombie.mHeightOffset = 0.7f;
        // Set again for each row, because leaving the ledge overwrites it. The entry turns 0x100
        // into 0x141, which means that 0x41 is added while the bit already there remains.
        mBody.SetCollisionFilter(0x100);
        ZombieLedgeEnter(&zombie, Scene(), nullptr);
        EXPECT_EQ(Key(zombie), c.mKey);
        EXPECT_FLOAT_EQ(zombie.GetUpdateInfo()->mLedgeReferenceHeight, 0.7f);
        EXPECT_EQ(mBody.GetCollisionFilter(), 0x141u);
        Finish(true);
        ZombieLedgeUpdate(&zombie, Scene());
        EXPECT_EQ(zombie.GetDesiredState(), ZOMBIESTATE_CHASE);
        ZombieLedgeExit(&zombie, Scene());
        EXPECT_EQ(mBody.GetCollisionFilter(), LEDGE_EXIT_FILTER);
    }
}

TEST_F(ZombieSpecialStatesTest, ReachingUpPicksByTheBlockDistanceAndIdlesOnceFree) {
    // At 0.3 the pick chooses between two keys for the plain zombie, while at 0.5 another key is
    // played. Both distances are checked for the gas zombie's own keys too.
    const struct {
        int32_t mBodyType;
        float mDistance;
        int32_t mPick;
        uint32_t mKey;
    } cases[] = {
        {0, 0.5f, 1, 0xB7E43B0C}, {0, 0.3f, 0, 0xE8E368B9}, {0, 0.3f, 1, 0xCEC640F4},
        {BODYTYPE_GAS_ZOMBIE, 0.5f, 1, 0xC48DD62B}, {BODYTYPE_GAS_ZOMBIE, 0.3f, 0, 0xD167DA93},
    };
    for (const auto& c : cases) {
        cZombieInfo& zombie = Make(ZOMBIESTATE_REACHUP, c.mBodyType);
        zombie.GetUpdateInfo()->mLedgeBlockedDistance = c.mDistance;
        zombie.GetUpdateInfo()->mProbeStatus = tZombieUpdateInfo::PROBE_LEDGE_BLOCKED;
        mRules.mRandomInt = c.mPick;
        ZombieReachUpEnter(&zombie, Scene(), nullptr);
        EXPECT_EQ(zombie.GetGenericAnim(), c.mKey) << c.mBodyType << " " << c.mDistance << " " << c.mPick;
        ZombieReachUpUpdate(&zombie, Scene());
        EXPECT_EQ(zombie.GetDesiredState(), ZOMBIESTATE_REACHUP);
        // Clearing the probe status is enough to send the zombie to IDLE. The animation is still
        // at its middle, so the state does not wait for its end.
        zombie.GetUpdateInfo()->mProbeStatus = 0;
        ZombieReachUpUpdate(&zombie, Scene());
        EXPECT_EQ(zombie.GetDesiredState(), ZOMBIESTATE_IDLE);
    }
}

TEST_F(ZombieSpecialStatesTest, BlockedDecidesWhenItsAnimationEndsOrAGasZombieAfterThreeSeconds) {
    // Time alone does not free a plain zombie, which stays blocked after 5 s while its animation
    // plays. For the gas zombie 2 s is too short and 3.5 s is enough, without the animation
    // ending. The decision is then attack if possible, otherwise chase, or idle with the target
    // 100 m away.
    const struct {
        const char* mName;
        int32_t mBodyType;
        float mTime;
        bool mFinished;
        bool mCanAttack;
        float mDistance;
        int32_t mDesired;
    } cases[] = {
        {"playing", 0, 5.0f, false, true, 1.0f, ZOMBIESTATE_BLOCKED},
        {"finished, attack", 0, 0.0f, true, true, 1.0f, ZOMBIESTATE_ATTACK},
        {"finished, chase", 0, 0.0f, true, false, 1.0f, ZOMBIESTATE_CHASE},
        {"finished, out of sight", 0, 0.0f, true, false, 100.0f, ZOMBIESTATE_IDLE},
        {"gas, 2 s", BODYTYPE_GAS_ZOMBIE, 2.0f, false, true, 1.0f, ZOMBIESTATE_BLOCKED},
        {"gas, 3.5 s", BODYTYPE_GAS_ZOMBIE, 3.5f, false, true, 1.0f, ZOMBIESTATE_ATTACK},
    };
    for (const auto& c : cases) {
        mRules.mCanAttack = c.mCanAttack;
        mActor.SetPosition(COORD3(0.0f, 0.0f, c.mDistance));
        cZombieInfo& zombie = Make(ZOMBIESTATE_BLOCKED, c.mBodyType);
        ZombieBlockedEnter(&zombie, Scene(), nullptr);
        // Written after the entry, so the update sees this time whatever the entry does to the
        // timer.
        zombie.GetUpdateInfo()->mBlockedTime = c.mTime;
        Finish(c.mFinished);
        ZombieBlockedUpdate(&zombie, Scene());
        EXPECT_EQ(zombie.GetDesiredState(), c.mDesired) << c.mName;
    }
    // An actor busy with a grapple, or whose grappled zombie somebody else holds, keeps the zombie
    // waiting: the key replays and a gas zombie's wait starts over.
    const struct {
        bool mGrappling;
        bool mHeldElsewhere;
        int32_t mDesired;
    } waits[] = {{true, false, ZOMBIESTATE_BLOCKED}, {false, true, ZOMBIESTATE_BLOCKED}, {false, false, ZOMBIESTATE_ATTACK}};
    for (const auto& w : waits) {
        mRules.mCanAttack = true;
        mRules.mActor.mGrapplingZombie = w.mGrappling;
        cZombieInfo& grappled = Make(ZOMBIESTATE_GRAPPLE, 0, 2);
        // The zombie the actor grapples counts as held elsewhere as soon as it has a holding
        // actor.
        grappled.GetUpdateInfo()->mHoldingActor = w.mHeldElsewhere ? &mActor : nullptr;
        mSpecial.mActorGrappled = &grappled;
        cZombieInfo& zombie = Make(ZOMBIESTATE_BLOCKED, BODYTYPE_GAS_ZOMBIE);
        ZombieBlockedEnter(&zombie, Scene(), nullptr);
        zombie.GetUpdateInfo()->mBlockedTime = 3.5f;
        ZombieBlockedUpdate(&zombie, Scene());
        EXPECT_EQ(zombie.GetDesiredState(), w.mDesired) << w.mGrappling << w.mHeldElsewhere;
        if (w.mDesired == ZOMBIESTATE_BLOCKED) {
            EXPECT_FLOAT_EQ(zombie.GetUpdateInfo()->mBlockedTime, 0.0f);
        }
    }
    mRules.mActor.mGrapplingZombie = false;
    mSpecial.mActorGrappled = nullptr;
    // The blocked keys, the slow key's speed, and the blend towards CHASE.
    mAnimSet.mReachIdleAnimation = static_cast<int32_t>(BLOCKED_SLOW_KEY);
    cZombieInfo& zombie = Make(ZOMBIESTATE_BLOCKED);
    ZombieBlockedEnter(&zombie, Scene(), nullptr);
    EXPECT_EQ(Key(zombie), BLOCKED_SLOW_KEY);
    EXPECT_FLOAT_EQ(zombie.GetUpdateInfo()->mSpeedFactor, BLOCKED_SLOW_SPEED);
    // Asking to leave for CHASE has a side effect: it sets the blend time, so the check is not a
    // pure question.
    EXPECT_TRUE(ZombieBlockedCanLeave(ZOMBIESTATE_CHASE, &zombie, nullptr, Scene()));
    EXPECT_FLOAT_EQ(zombie.GetUpdateInfo()->mBlendTime, BLOCKED_TO_CHASE_BLEND);
    // The animation set still names the slow key, so these results show that the gas zombie uses
    // its own list, indexed by the pick.
    for (int32_t pick = 0; pick < 3; ++pick) {
        mRules.mRandomInt = pick;
        cZombieInfo& gas = Make(ZOMBIESTATE_BLOCKED, BODYTYPE_GAS_ZOMBIE);
        ZombieBlockedEnter(&gas, Scene(), nullptr);
        EXPECT_EQ(Key(gas), GAS_BLOCKED_KEYS[pick]);
    }
}

TEST_F(ZombieSpecialStatesTest, TheGasZombieTurnsByTheAngleAndDiesByItsEventKind) {
    // The zombie stands at the origin facing +z, so the targets lie at 0, +90, -90 and about +169
    // and -169 degrees. The last two are both nearly behind it, yet the sign of the angle gives
    // them different keys.
    const struct {
        COORD3 mTarget;
        uint32_t mKey;
    } turns[] = {
        {COORD3(0.0f, 0.0f, 5.0f), 0x8637ED13}, {COORD3(5.0f, 0.0f, 0.0f), 0x8095D1E9},
        {COORD3(-5.0f, 0.0f, 0.0f), 0xD775A885}, {COORD3(1.0f, 0.0f, -5.0f), 0xFE5C17F9},
        {COORD3(-1.0f, 0.0f, -5.0f), 0x72232895},
    };
    for (const auto& t : turns) {
        mActor.SetPosition(t.mTarget);
        cZombieInfo& zombie = Make(ZOMBIESTATE_GASIDLE2CHASE, BODYTYPE_GAS_ZOMBIE);
        ZombieGasIdle2ChaseEnter(&zombie, Scene(), nullptr);
        EXPECT_EQ(Key(zombie), t.mKey) << t.mTarget.x << " " << t.mTarget.z;
        Finish(true);
        ZombieGasIdle2ChaseUpdate(&zombie, Scene());
        EXPECT_EQ(zombie.GetDesiredState(), ZOMBIESTATE_CHASE);
    }
    // Kind 2 has two keys and 0.5 already belongs to the second. Kind 1 has three, sampled at 0.2,
    // 0.5 and 0.7. Kind 3 gets the last of these even with a roll of 0.1, so its key does not come
    // from kind 1's bands.
    const struct {
        int32_t mKind;
        float mRandom;
        uint32_t mKey;
    } deaths[] = {{2, 0.4f, 0x832022CE}, {2, 0.5f, 0x11144B43}, {1, 0.2f, 0x429EAF1B},
                  {1, 0.5f, 0x42AFAF1A}, {1, 0.7f, 0xB7274B16}, {3, 0.1f, 0xB7274B16}};
    for (const auto& d : deaths) {
        cZombieInfo& zombie = Make(ZOMBIESTATE_GASDEATH, BODYTYPE_GAS_ZOMBIE);
        zombie.GetUpdateInfo()->mAnimEventKind = d.mKind;
        // Set beforehand so that the entry can be seen to clear it.
        zombie.GetUpdateInfo()->mGasCarrier = true;
        mRules.mRandom = d.mRandom;
        ZombieGasDeathEnter(&zombie, Scene(), nullptr);
        EXPECT_EQ(Key(zombie), d.mKey) << d.mKind << " " << d.mRandom;
        EXPECT_FALSE(zombie.GetUpdateInfo()->mGasCarrier);
        Finish(true);
        ZombieGasDeathUpdate(&zombie, Scene());
        EXPECT_EQ(zombie.GetDesiredState(), ZOMBIESTATE_DEAD);
    }
}

TEST_F(ZombieSpecialStatesTest, RidingAndTheCageFollowHitsAndTheRemoteState) {
    cZombieInfo& rider = Make(ZOMBIESTATE_RIDINGPUSHABLE);
    ZombieRidingPushableUpdate(&rider, Scene());
    EXPECT_EQ(rider.GetDesiredState(), ZOMBIESTATE_RIDINGPUSHABLE);
    // Without a pending hit the update above left the rider alone, and now the same call has to
    // turn to TAKINGDAMAGE.
    rider.GetUpdateInfo()->mMoveRequest.mPendingHit = true;
    ZombieRidingPushableUpdate(&rider, Scene());
    EXPECT_EQ(rider.GetDesiredState(), ZOMBIESTATE_TAKINGDAMAGE);
    cZombieInfo& remote = Make(ZOMBIESTATE_RIDINGPUSHABLE, 0, 2);
    remote.SetOwner(3);
    mRules.mRemoteState = ZOMBIESTATE_IDLE;
    ZombieRidingPushableUpdate(&remote, Scene());
    EXPECT_EQ(remote.GetDesiredState(), ZOMBIESTATE_IDLE);
    // The cage follows the snapshot but keeps its state.
    cZombieInfo& caged = Make(ZOMBIESTATE_HAMSTROBALLCAGE, 0, 3);
    caged.SetOwner(3);
    // The remote state is still IDLE from the rider above, so keeping the cage state shows that
    // the answer was asked for and not taken over.
    ZombieHamstroBallCageUpdate(&caged, Scene());
    EXPECT_EQ(caged.GetDesiredState(), ZOMBIESTATE_HAMSTROBALLCAGE);
    // One follow comes from the remote rider and one from the cage. The two updates of the locally
    // owned rider must not ask for the remote state.
    EXPECT_EQ(mRules.mFollows, 2);
}

}  // namespace
