// The zombie tank: grabs into the grinder and their release, the slide through it, the hits it
// passes on, the zombies beside it, the hose's requests, supply and spray, and the events a peer sends.
#include "source/common/ai/environmentmanager/zombietank.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "library/physicslib/common/physicsobject.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/tests/testitems.h"
#include "source/common/ai/hitinfo.h"
#include "source/common/ai/tests/lonezombie.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/assets/assetfactoryobjects/item/vehicleitems.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/tests/gametestworld.h"

namespace {

using testsupport::MakeItem;

// Zombies by index, and what the tank asks of them and of the game.
class cRecordingTankServices : public cZombieTankServices {
public:
    cZombieInfo* FindZombie(cScene*, int32_t index) override {
        auto found = mZombies.find(index);
        return found != mZombies.end() ? found->second : nullptr;
    }
    void SetZombiePosition(cZombieInfo& zombie, const COORD3& position) override {
        mPositions[zombie.mZombieIndex] = position;
    }
    void SliceZombie(cZombieInfo& zombie, const COORD3&, const COORD3& normal, float) override {
        mSliceNormals[zombie.mZombieIndex] = normal;
    }
    void SetZombiePhysicsLayer(cZombieInfo& zombie, int32_t layer) override {
        mLayers.push_back({zombie.mZombieIndex, layer});
    }
    void RefreshZombieBody(cZombieInfo&) override { ++mRefreshes; }
    // Reading with operator[] creates a missing entry as 0, so a zombie starts with no render
    // flags.
    uint32_t GetZombieRenderFlags(const cZombieInfo& zombie) override { return mRenderFlags[zombie.mZombieIndex]; }
    void SetZombieRenderFlags(cZombieInfo& zombie, uint32_t flags) override {
        mRenderFlags[zombie.mZombieIndex] = flags;
    }
    void ReleaseZombie(cScene*, cZombieInfo& zombie) override { mReleased.push_back(zombie.mZombieIndex); }
    int32_t ProcessHit(cScene*, tHitInfo& hit) override {
        mPassedOn.push_back(hit.mVictimZombie != nullptr ? hit.mVictimZombie->mZombieIndex : -1);
        return 0;
    }
    // Records the request and sends nothing, so no event comes back; a test that goes by way of a
    // request must deliver the event itself, as the hose test does with ReceiveHose.
    void SendGrab(cZombieTank&, cZombieInfo& zombie) override { mGrabsSent.push_back(zombie.mZombieIndex); }
    void SendHose(cZombieTank&, bool on) override { mHoseSent.push_back(on); }
    bool IsHoseButtonDown(const cGameActor&) override { return mButton; }
    void PostAudioEvent(cScene*, const char* name, const COORD3&) override { mAudio.push_back(name); }
    void StartItemEffect(cDynamicProp&, int32_t key) override { mItemEffects.push_back(key); }
    // A stop is stored as the negated key in the same list as the starts, which keeps the order of
    // the two.
    void StopItemEffect(cDynamicProp&, int32_t key) override { mItemEffects.push_back(-key); }
    int32_t SpawnEffect(cDynamicProp&, int32_t effectId, const COORD3& position) override {
        mSpawned.push_back(effectId);
        mEffectPosition = position;
        // A fixed handle, so the hose test can recognise it when the effect is stopped.
        return 77;
    }
    void StopEffect(cScene*, int32_t handle) override { mStopped.push_back(handle); }

    std::map<int32_t, cZombieInfo*> mZombies;
    std::map<int32_t, COORD3> mPositions;
    std::map<int32_t, COORD3> mSliceNormals;
    std::map<int32_t, uint32_t> mRenderFlags;
    std::vector<std::pair<int32_t, int32_t>> mLayers;
    int32_t mRefreshes = 0;
    std::vector<int32_t> mReleased, mPassedOn, mGrabsSent, mItemEffects, mSpawned, mStopped;
    std::vector<bool> mHoseSent;
    std::vector<std::string> mAudio;
    bool mButton = false;
    COORD3 mEffectPosition{0.0f, 0.0f, 0.0f};
};

class cSpeedKit : public cVehicleKit {
public:
    float GetSpeedKmh() const override { return mSpeed; }
    float mSpeed = 0.0f;
};

// The tank is built on a real prop but owned by the fixture, and it is not set as the prop's
// extension until a test does so. The services record what the tank asks for, and the kit sets its
// speed.
class ZombieTankTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetZombieTankServices(&mServices);
        mManager = std::make_unique<cEnvironmentManager>(&mWorld.Scene());
        mItem = MakeItem<cZombieTankItem>("ZombieTank");
        tDynamicPropParams params;
        params.mItem = mItem.get();
        mProp = mManager->CreateDynamicProp(params);
        mProp->mTransform->mFlag2 |= tPropFlags::FLAG2_READY;
        mTank = std::make_unique<cZombieTank>(mProp);
        mTank->SetKit(&mKit);
        mDriver = std::make_unique<cPlayerActor>(&mWorld.Scene(), 0, 0);
        for (int32_t i = 0; i < 40; ++i) {
            mZombies[i].mZombieIndex = i;
            // Each zombie has its own health, so a damage of 55 can only have come from zombie 5.
            mZombies[i].mHealth = 50.0f + static_cast<float>(i);
            mServices.mZombies[i] = &mZombies[i];
        }
    }
    void TearDown() override {
        // The event test lets the prop point to this tank. The link is cut before the tank is
        // deleted, and the tank goes before the manager, whose prop it works on.
        if (mProp->GetExtension() == mTank.get()) mProp->SetExtension(nullptr);
        mTank.reset();
        mManager.reset();
        SetZombieTankServices(nullptr);
    }
    // The driver answers as player 0, so tests pass 0 as the sender for events from the driver and
    // another number for anyone else; the input slot makes the driver the local one.
    void Drive() {
        mTank->AddPassenger(mDriver.get());
        mTank->mInputSlot = 0;
    }
    // The handler of the event's type, as if the event had come from the player.
    void Deliver(cBroadcastEvent& event, int32_t sender) {
        event.StampHeader(sender, 0);
        tBroadcastMessage envelope;
        // The type is shifted into place in the envelope's flags. The handler is then looked up by
        // the same type and called at once, so a type without a handler must not be given.
        envelope.mFlags = static_cast<uint32_t>(event.mBroadcastType) << tBroadcastMessage::TYPE_SHIFT;
        mWorld.Broadcasts().GetHandler(event.mBroadcastType)(&mWorld.Scene(), envelope, &event);
    }
    tHitInfo HitAt(int32_t zombie, const COORD3& position) {
        tHitInfo hit;
        hit.mVictimZombie = &mZombies[zombie];
        hit.mContactPoint = position;
        return hit;
    }

    // Declared first and so destroyed last: the driver, made on its scene, is not reset in
    // TearDown and dies with the other members.
    gametest::cGameWorld mWorld;
    cRecordingTankServices mServices;
    std::unique_ptr<cEnvironmentManager> mManager;
    std::unique_ptr<cZombieTankItem> mItem;
    cDynamicProp* mProp = nullptr;
    std::unique_ptr<cZombieTank> mTank;
    std::unique_ptr<cPlayerActor> mDriver;
    testsupport::cLoneZombie mZombies[40];
    cSpeedKit mKit;
};

TEST_F(ZombieTankTest, IsAVehicleOfItsOwnTypeThatLimitsItsPitch) {
    EXPECT_EQ(mTank->GetType(), GAMEOBJECT_ZOMBIE_TANK);
    // Pins the number as well as the name, so a shift in the enumeration is noticed.
    EXPECT_EQ(mTank->GetType(), 32);
    EXPECT_STREQ(mTank->GetTypeName(), "ZombieTank");
    EXPECT_EQ(mTank->AsZombieTank(), mTank.get());
    EXPECT_EQ(mTank->AsVehicle(), mTank.get());
    mTank->UpdateDriving();
    // The limit is in radians: 30 degrees, or pi / 6.
    EXPECT_FLOAT_EQ(mTank->mPitchLimit, 0.5235988f);
}

TEST_F(ZombieTankTest, GrabsNeedADriverAndStopAtThirty) {
    EXPECT_FALSE(mTank->GrabZombie(mZombies[0])) << "nobody drives";
    Drive();
    for (int32_t i = 0; i < 30; ++i) EXPECT_TRUE(mTank->GrabZombie(mZombies[i])) << i;
    EXPECT_FALSE(mTank->GrabZombie(mZombies[30])) << "the grinder is full";
    EXPECT_EQ(mTank->GetHeldCount(), 30);
    EXPECT_FLOAT_EQ(mTank->mHoseSupply, 1.0f) << "0.1 each, capped at 1";
    EXPECT_TRUE(mZombies[0].IsOwnershipLocked());
    EXPECT_NE(mServices.mRenderFlags[0] & cZombieTank::ZOMBIE_HELD_RENDER_FLAG, 0u);
    EXPECT_EQ(mServices.mAudio.front(), "MgIcegrinderGrind");
    EXPECT_EQ(mServices.mItemEffects.front(), cZombieTank::GRIND_ITEM_EFFECT);
    // The hold time starts below zero: it spends half a second climbing to 0 and runs out past
    // 1.0, one and a half seconds in all.
    EXPECT_FLOAT_EQ(mTank->GetHeld(0).mHoldTime, -0.5f);
}

TEST_F(ZombieTankTest, AHeldZombieSlidesBackAfterHalfASecondAndIsHandedBackAfterOneAndAHalf) {
    Drive();
    mZombies[3].StorePosition(COORD3(1.0f, 0.0f, 2.0f));
    ASSERT_TRUE(mTank->GrabZombie(mZombies[3]));
    mTank->Update(0.25f);
    EXPECT_FLOAT_EQ(mTank->GetHeld(0).mPosition.z, 2.0f) << "still for the first half second";
    EXPECT_FLOAT_EQ(mTank->GetHeld(0).mPosition.x, 0.8f);
    mTank->Update(0.25f);
    mTank->Update(0.25f);
    // The first step left z at 2.0 and the next two take it to 1.0, an average of 2 a second. The
    // sideways offset shrinks from the first step on: 1.0, 0.8, 0.64, 0.512.
    EXPECT_FLOAT_EQ(mTank->GetHeld(0).mPosition.z, 2.0f - 2.0f * 0.5f);
    EXPECT_FLOAT_EQ(mTank->GetHeld(0).mPosition.x, 0.512f) << "four fifths each frame";
    EXPECT_EQ(mServices.mSliceNormals[3], COORD3(0.0f, 0.0f, -1.0f));
    // Steps of 0.25 are exact in binary, so after six of them the hold time is precisely -0.5 +
    // 1.5 = 1.0 and the test can tell reaching 1.0 from passing it.
    for (int32_t i = 0; i < 3; ++i) mTank->Update(0.25f);
    EXPECT_EQ(mTank->GetHeldCount(), 1) << "hold time exactly 1.0 is not yet over";
    mTank->Update(0.01f);
    EXPECT_EQ(mTank->GetHeldCount(), 0);
    EXPECT_EQ(mServices.mReleased, (std::vector<int32_t>{3}));
    EXPECT_EQ(mServices.mItemEffects.back(), -cZombieTank::GRIND_ITEM_EFFECT);
}

TEST_F(ZombieTankTest, AHeldZombieNearTheMiddleIsCentred) {
    Drive();
    mZombies[4].StorePosition(COORD3(0.12f, 0.0f, 1.0f));
    ASSERT_TRUE(mTank->GrabZombie(mZombies[4]));
    mTank->Update(0.1f);
    // One step takes 0.12 to 0.096; without the snap to 0 it would only creep closer.
    EXPECT_FLOAT_EQ(mTank->GetHeld(0).mPosition.x, 0.0f) << "0.096 lies within 0.1";
}

TEST_F(ZombieTankTest, AZombieThatHasGoneOrWasReusedLeavesTheGrinder) {
    Drive();
    mTank->GrabZombie(mZombies[1]);
    mTank->GrabZombie(mZombies[2]);
    mTank->GrabZombie(mZombies[3]);
    mZombies[1].MarkFree();
    // Freed and handed out again as another zombie: the same record, a new generation.
    mZombies[3].MarkFree();
    mZombies[3].TakeInUse(0, 0);
    // One update drops both lost zombies, and the one that stays becomes entry 0. Neither is
    // handed back to the game, since the record of each is no longer the zombie that was grabbed.
    mTank->Update(0.01f);
    EXPECT_EQ(mTank->GetHeldCount(), 1);
    EXPECT_EQ(mTank->GetHeld(0).mZombie.Get(), &mZombies[2]);
    EXPECT_FALSE(mTank->IsHeld(&mZombies[3]));
    EXPECT_TRUE(mServices.mReleased.empty());
}

TEST_F(ZombieTankTest, HitsInFrontGoToTheGrinderAndOthersPassThrough) {
    Drive();
    // The tank's right axis is world x, so its front (-r.z, r.y, r.x) is world z.
    tHitInfo front = HitAt(5, COORD3(0.0f, 1.0f, 2.0f));
    mTank->OnHitZombie(front);
    EXPECT_EQ(mServices.mGrabsSent, (std::vector<int32_t>{5}));
    // The tank rewrites the caller's hit: the damage becomes the victim's health, 50 + 5, and the
    // direction the tank's own front.
    EXPECT_FLOAT_EQ(front.mDamage, 55.0f) << "the zombie's whole health";
    EXPECT_EQ(front.mImpactDirection, COORD3(0.0f, 0.0f, 1.0f));
    EXPECT_EQ(mServices.mPassedOn, (std::vector<int32_t>{5})) << "a grab is passed on standing still";

    tHitInfo side = HitAt(6, COORD3(2.0f, 0.0f, 0.0f));
    mTank->OnHitZombie(side);
    tHitInfo above = HitAt(7, COORD3(0.0f, 3.0f, 0.0f));
    mTank->OnHitZombie(above);
    EXPECT_EQ(mServices.mGrabsSent.size(), 1u) << "beside and straight above are not in front";
    EXPECT_EQ(mServices.mPassedOn.size(), 1u) << "standing still passes nothing on beside it";
    EXPECT_EQ(mTank->CountPassThrough(), 2);

    // Once the tank moves, a hit beside it is passed on as well.
    mKit.mSpeed = 2.0f;
    tHitInfo moving = HitAt(8, COORD3(-2.0f, 0.0f, 0.0f));
    mTank->OnHitZombie(moving);
    EXPECT_EQ(mServices.mPassedOn.back(), 8);

    // Only zombie 6 is given a physics object, so it alone shows in the layer list: first layer 0,
    // then the pass-through layer, with a refresh for each.
    mZombies[6].mPhysicsObject = reinterpret_cast<cPhysicsObject*>(&mZombies[6]);
    mTank->PostPhysicsUpdate(0.01f);
    EXPECT_EQ(mTank->CountPassThrough(), 0);
    EXPECT_EQ(mServices.mLayers,
              (std::vector<std::pair<int32_t, int32_t>>{{6, 0}, {6, cZombieTank::PASS_THROUGH_LAYER}}));
    EXPECT_EQ(mServices.mRefreshes, 2);
}

TEST_F(ZombieTankTest, AThirtyFirstPassThroughIsIgnoredAndOnlyTheLocalDriverHits) {
    tHitInfo nobody = HitAt(0, COORD3(2.0f, 0.0f, 0.0f));
    mTank->OnHitZombie(nobody);
    EXPECT_EQ(mTank->CountPassThrough(), 0) << "no driver";
    Drive();
    for (int32_t i = 0; i < 31; ++i) {
        tHitInfo side = HitAt(i, COORD3(2.0f, 0.0f, 0.0f));
        mTank->OnHitZombie(side);
    }
    EXPECT_EQ(mTank->CountPassThrough(), 30);
}

TEST_F(ZombieTankTest, TheHoseRequestsOnceInThreeQuartersOfASecondAndDrainsTheSupply) {
    Drive();
    mTank->mHoseSupply = 1.0f;
    mServices.mButton = true;
    mTank->Update(0.1f);
    EXPECT_EQ(mServices.mHoseSent, (std::vector<bool>{true}));
    mServices.mButton = false;
    mTank->Update(0.1f);
    mServices.mButton = true;
    // Only 0.2 seconds have passed since the first request, so this press is held back; the
    // release in between was sent without a wait.
    mTank->Update(0.1f);
    EXPECT_EQ(mServices.mHoseSent, (std::vector<bool>{true, false})) << "pressed again within 0.75 s";

    mTank->ReceiveHose(0, true);
    EXPECT_TRUE(mTank->mHoseOn);
    EXPECT_EQ(mServices.mAudio.back(), "MgIcegrinderSprayStart");
    // Read after the hose came on, so the difference is one second of spraying alone.
    const float before = mTank->mHoseSupply;
    mTank->Update(1.0f);
    EXPECT_FLOAT_EQ(before - mTank->mHoseSupply, 0.225f);
    EXPECT_EQ(mServices.mSpawned, (std::vector<int32_t>{172}));
    // The tank faces world z; the nozzle is the tank's origin without a model.
    EXPECT_EQ(mServices.mEffectPosition, COORD3(0.0f, 0.25f, 1.0f));
    // Five seconds in all would use 1.125; the supply stops at 0 and does not go negative.
    for (int32_t i = 0; i < 4; ++i) mTank->Update(1.0f);
    EXPECT_FLOAT_EQ(mTank->mHoseSupply, 0.0f) << "a full supply lasts about 4.44 s";
    mTank->ReceiveHose(0, false);
    mTank->Update(0.1f);
    // One stop in all, though the supply ran out and the hose was then turned off.
    EXPECT_EQ(mServices.mStopped, (std::vector<int32_t>{77}));
    EXPECT_FALSE(mTank->mSprayEffectRunning);
}

TEST_F(ZombieTankTest, PeerEventsAreTakenOnlyFromTheDrivingPlayer) {
    Drive();
    EXPECT_FALSE(mTank->ReceiveHose(2, true));
    EXPECT_FALSE(mTank->mHoseOn);
    EXPECT_FALSE(mTank->ReceiveGrab(2, &mZombies[0]));
    EXPECT_FALSE(mTank->ReceiveGrab(0, nullptr));
    // Two separate marks rule a zombie out, the render flag here and the ownership lock below;
    // either is enough by itself.
    mServices.mRenderFlags[1] = cZombieTank::ZOMBIE_TAKEN_RENDER_FLAG;
    EXPECT_FALSE(mTank->ReceiveGrab(0, &mZombies[1])) << "already taken";
    mZombies[2].GetDeadReckonInfo()->mFlags |= tZombieDeadReckonInfo::OWNERSHIP_LOCK;
    EXPECT_FALSE(mTank->ReceiveGrab(0, &mZombies[2])) << "already taken";
    EXPECT_TRUE(mTank->ReceiveGrab(0, &mZombies[3]));
    EXPECT_EQ(mTank->GetHeldCount(), 1);

    // Set by hand, as if the hose had been asked for. The release must clear the request and send
    // an off, or the peers would keep the hose running.
    mTank->mHoseRequest = true;
    mTank->ReleaseDamageStyle(nullptr, false, 0, 0);
    EXPECT_FALSE(mTank->mHoseRequest);
    EXPECT_EQ(mServices.mHoseSent, (std::vector<bool>{false}));
}

TEST_F(ZombieTankTest, TheGrabAndHoseEventsReachTheTankTheyName) {
    Drive();
    // The events name a prop, and the handler reaches the tank through the prop's extension;
    // without this line they would find no tank.
    mProp->SetExtension(mTank.get());
    cAttachZombieToMoveableBroadcastEvent grab;
    grab.mType = cZombieTank::GRAB_KIND;
    grab.mZombie = &mZombies[9];
    grab.mProp = mProp;
    Deliver(grab, 1);
    EXPECT_EQ(mTank->GetHeldCount(), 0) << "from a player who does not drive";
    Deliver(grab, 0);
    EXPECT_EQ(mTank->GetHeldCount(), 1);

    cDynamicPropBitfieldBroadcastEvent hose(cZombieTank::HOSE_EVENT);
    hose.Set(mProp, true);
    Deliver(hose, 0);
    EXPECT_TRUE(mTank->mHoseOn);
    // The off value matters here: had the event been applied, the hose would have stopped.
    hose.Set(nullptr, false);
    Deliver(hose, 0);
    EXPECT_TRUE(mTank->mHoseOn) << "an event naming no prop changes nothing";
}

}  // namespace
