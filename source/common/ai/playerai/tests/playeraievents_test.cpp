// The player AI's reactions to AI events raised through the AI manager: what makes a player drop the
// held item, the weapon break, watch mode, the end of a use, poker seats, phone interruptions and the
// walkie-talkie's end; the ride record across a save (round trip, damaged reads, give-ups) and the
// saved state block of a prop.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "library/physicslib/common/contactlistener.h"
#include "library/physicslib/common/physicsobject.h"
#include "source/common/cinematic/cinematic.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/propflags.h"
#include "source/common/ai/environmentmanager/pushable.h"
#include "source/common/ai/environmentmanager/savestream.h"
#include "source/common/ai/environmentmanager/tests/testitems.h"
#include "source/common/ai/playerai/playerai.h"
#include "source/common/ai/tests/lonezombie.h"
#include "source/common/ai/weaponmanager/weaponmanager.h"
#include "source/common/assets/assetfactoryobjects/item/baseitem.h"
#include "source/common/assets/assetfactoryobjects/item/simpleitems.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/audio/audiomanager.h"
#include "source/common/core/actormanager.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/config.h"
#include "source/common/core/scene.h"
#include "source/common/core/tests/gametestworld.h"

namespace {

using gametest::cGameWorld;
using gametest::cNamed;
using tReattach = cHumanStatusInfo::tPendingReattach;

// The player AI with the world's answers in the test's hands.
class cTestPlayerAI : public cPlayerAI {
public:
    using cPlayerAI::cPlayerAI;
    int32_t mGameType = 0;
    float mRandom = 0.0f;
    bool mRayHits = false;
    bool mConnected = false;

protected:
    int32_t GetGameType() const override { return mGameType; }
    float RandomUnit() override { return mRandom; }
    bool CastWatchRay(const COORD3&, const COORD3&) const override { return mRayHits; }
    bool IsSessionFullyConnectedHere() const override { return mConnected; }
};

// What the player AI sent, as its sender built it.
struct tSent {
    int32_t mType = 0;
    const cGameActor* mActor = nullptr;
    const cDynamicProp* mProp = nullptr;
    int32_t mMode = -1;
};
std::vector<tSent>& Sent() {
    static std::vector<tSent> sent;
    return sent;
}
void Observe(cScene*, const cBroadcastEvent& event) {
    tSent sent;
    sent.mType = event.mBroadcastType;
    if (sent.mType == cPlayerAttachToObjectDataBroadcastEvent::TYPE) {
        const auto& attach = static_cast<const cPlayerAttachToObjectDataBroadcastEvent&>(event);
        sent = {sent.mType, attach.mActor, attach.mProp, attach.mState * 10 + attach.mBitfield};
    } else if (sent.mType == 20 || sent.mType == 32) {
        const auto& attach = static_cast<const cAttachPropToPlayerBroadcastEvent&>(event);
        sent = {sent.mType, attach.mActor, attach.mProp, attach.mAttachType};
    }
    Sent().push_back(sent);
}

class PlayerAIEvents : public ::testing::Test {
protected:
    PlayerAIEvents() {
        cItemManager::SetInstance(&mItems);
        for (const char* name : {"Crate", "Grenade", "MinigameElkHorn", "MascotMaskHat", "VodevidaFlare_PlayerVersion",
                                 "VardoWalkieTalkie", "LooseBox"}) {
            mItemStore.push_back(testsupport::MakeItem<cPortableItem>(name));
            // Interaction type 1: held, not a pick-up candidate, unless a case says so.
            mItemStore.back()->mInventoryInteractionType = 1;
            mItems.AddTopLevel(mItemStore.back().get());
        }
        for (int32_t i = 0; i < cPlayerAI::NUM_PLAYERS; ++i) {
            cPlayerActor* player = Player(i);
            player->ResetForPlayer(i);
            player->SetInactive(false);
        }
        AI().GetBroadcastManager()->SetSendObserver(Observe);
        Sent().clear();
        cAudioManager::Instance().ClearNamedPosts();
    }
    ~PlayerAIEvents() override {
        AI().GetBroadcastManager()->SetSendObserver(nullptr);
        cItemManager::SetInstance(nullptr);
        gAutomatedPlayerEnabled = false;
    }

    cAIManager& AI() { return *mWorld.Scene().GetAIManager(); }
    cEnvironmentManager& Environment() { return *AI().GetEnvironmentManager(); }
    cPlayerActor* Player(int32_t i) { return mWorld.Scene().GetActorManager()->GetPlayer(i); }
    const cBaseItem* Item(const char* name) {
        for (const auto& item : mItemStore)
            if (std::strcmp(item->GetName(), name) == 0) return item.get();
        return nullptr;
    }
    cDynamicProp* Make(const char* name, bool withDefinition = true) {
        cDynamicProp* prop = mWorld.MakeProp(name, withDefinition ? Item(name) : nullptr);
        EXPECT_NE(prop, nullptr) << name;
        return prop;
    }
    static void Hold(cGameActor* actor, cDynamicProp* prop) {
        actor->GetStatusInfo().mHoldSlots[cActorStatusInfo::HOLD_RIGHT_HAND] = tPropHandle::Of(prop);
    }
    // The let-go events ("PlayerAttachToObjectData" mode 4, flag 1) sent for the prop.
    static int32_t LetGoCount(const cDynamicProp* prop) {
        int32_t count = 0;
        for (const tSent& sent : Sent())
            count +=
                sent.mType == cPlayerAttachToObjectDataBroadcastEvent::TYPE && sent.mProp == prop && sent.mMode == 41;
        return count;
    }

    cGameWorld mWorld;
    testsupport::cBorrowedItems mItems;
    std::vector<std::unique_ptr<cPortableItem>> mItemStore;
};

}  // namespace

// The held-item test of the knocks and the grab, in its order of refusals.
TEST_F(PlayerAIEvents, DroppableHeldItemRefusesInItsOrder) {
    cTestPlayerAI ai(&mWorld.Scene());
    cPlayerActor* player = Player(0);
    struct tCase {
        const char* mName;
        const char* mProp;  // null: nothing held
        bool mDefinition;
        bool mCandidate;
        bool mRemote;
        bool mAutomated;
        bool mExpected;
    };
    const tCase cases[] = {
        {"automated player", "Crate", true, false, false, true, false},
        {"nothing held", nullptr, true, false, false, false, false},
        {"walkie-talkie", "VardoWalkieTalkie", true, false, false, false, false},
        {"pick-up candidate", "Crate", true, true, false, false, false},
        {"no definition", "LooseBox", false, false, false, false, false},
        {"grenade", "Grenade", true, false, false, false, false},
        {"elk horn", "MinigameElkHorn", true, false, false, false, false},
        {"mascot mask", "MascotMaskHat", true, false, false, false, false},
        {"flare", "VodevidaFlare_PlayerVersion", true, false, false, false, false},
        {"crate", "Crate", true, false, false, false, true},
        {"remote player", "Crate", true, false, true, false, false},
    };
    for (const tCase& c : cases) {
        cDynamicProp* prop = c.mProp != nullptr ? Make(c.mProp, c.mDefinition) : nullptr;
        if (c.mCandidate) {
            const_cast<cPortableItem*>(static_cast<const cPortableItem*>(prop->mItemDef))->mInventoryInteractionType =
                0;
            prop->mTransform->mFlag |= cDynamicProp::FLAG_MAY_BE_PICKED_UP;
        }
        Hold(player, prop);
        gAutomatedPlayerEnabled = c.mAutomated;
        if (c.mRemote) player->MarkRemote();
        EXPECT_EQ(ai.IsDroppableHeldItem(player), c.mExpected) << c.mName;
        if (c.mCandidate)
            const_cast<cPortableItem*>(static_cast<const cPortableItem*>(prop->mItemDef))->mInventoryInteractionType =
                1;
    }
    EXPECT_FALSE(ai.IsDroppableHeldItem(nullptr));
}

// Hurts, knocks and grabs raised on the AI manager: what is let go of, what is sent instead.
TEST_F(PlayerAIEvents, HurtsKnocksAndGrabsDropTheHeldItemThroughTheAIManager) {
    cPlayerActor* player = Player(0);
    cGameActor* attacker = Player(2);
    const auto word = [](const void* p) { return reinterpret_cast<tAIWord>(p); };
    struct tCase {
        const char* mName;
        const char* mHeld;
        bool mPushable;
        int32_t mSlot;
        int32_t mDrops;
        int32_t mPushableLetGo;
    };
    const tCase cases[] = {
        {"hurt holding a crate", "Crate", false, 49, 1, 0},
        {"hurt holding a grenade (the name is not asked)", "Grenade", false, 49, 1, 0},
        {"knock A holding a grenade", "Grenade", false, 51, 0, 0},
        {"knock B holding a crate", "Crate", false, 52, 1, 0},
        {"knock C holding a crate", "Crate", false, 67, 1, 0},
        {"grab holding a crate", "Crate", false, 57, 1, 0},
        {"hurt while pushing", "Crate", true, 49, 0, 1},
        {"knock while pushing", "Crate", true, 51, 0, 1},
        {"grab while pushing drops anyway", "Crate", true, 57, 1, 0},
    };
    cDynamicProp* cart = Make("LooseBox", false);
    for (const tCase& c : cases) {
        Sent().clear();
        cDynamicProp* held = Make(c.mHeld);
        Hold(player, held);
        player->GetStatusInfo().mAttachedPushable = c.mPushable ? tPropHandle::Of(cart) : tPropHandle();
        switch (c.mSlot) {
            case 49: AI().OnPlayerHurt(nullptr, player, 0, 5.0f); break;
            case 51: AI().OnPlayerKnockedA(word(attacker), word(player), 0, 0, 0, 0); break;
            case 52: AI().OnPlayerKnockedB(attacker, player, nullptr, 0, 5.0f); break;
            case 57: {
                cGameActor* record[1] = {player};
                AI().OnPlayerGrabbedByZombie(word(record));
                break;
            }
            case 67: AI().OnPlayerKnockedC(word(attacker), word(player), 0, 0, 0, 0); break;
            default: break;
        }
        EXPECT_EQ(LetGoCount(held), c.mDrops) << c.mName;
        int32_t letGo = 0;
        for (const tSent& sent : Sent()) letGo += sent.mType == 20 && sent.mProp == cart && sent.mMode == 1;
        EXPECT_EQ(letGo, c.mPushableLetGo) << c.mName;
    }
}

// The hurt of a seated player leaves the seat (and lets zombies attack again) and drops nothing; in
// the game-show types half the hurts drop.
TEST_F(PlayerAIEvents, ASeatedPlayerLeavesItsSeatAndGameShowHurtsDropByChance) {
    cPlayerActor* player = Player(0);
    cDynamicProp* crate = Make("Crate");
    cDynamicProp* table = Make("LooseBox", false);
    Hold(player, crate);
    AI().OnPokerSeatTaken(player, table, 0);
    EXPECT_EQ(gConfig.zombie_attack_disabled, 1);
    ASSERT_NE(player->GetStatusInfo().mSeat, nullptr);
    Sent().clear();
    AI().OnPlayerHurt(nullptr, player, 0, 5.0f);
    EXPECT_EQ(player->GetStatusInfo().mSeat, nullptr);
    EXPECT_EQ(gConfig.zombie_attack_disabled, 0);
    EXPECT_EQ(LetGoCount(crate), 0);

    cTestPlayerAI ai(&mWorld.Scene());
    Hold(player, crate);
    const struct {
        int32_t mGameType;
        float mRandom;
        int32_t mDrops;
    } cases[] = {{6, 0.49f, 1}, {6, 0.5f, 0}, {7, 0.0f, 1}, {7, 0.99f, 0}, {5, 0.99f, 1}};
    for (const auto& c : cases) {
        Sent().clear();
        ai.mGameType = c.mGameType;
        ai.mRandom = c.mRandom;
        ai.OnPlayerHurt(nullptr, player, 0, 0.0f);
        EXPECT_EQ(LetGoCount(crate), c.mDrops) << c.mGameType << " " << c.mRandom;
    }
}

// A breaking weapon plays the break sound and animation; only one without health left expires.
TEST_F(PlayerAIEvents, AWeaponBreakPostsItsSoundsAndAsksForTheBreakAnimation) {
    cPlayerActor* player = Player(0);
    cPlayerAI& ai = *cPlayerAI::Of(AI());
    for (const float durability : {5.0f, 0.0f}) {
        cAudioManager::Instance().ClearNamedPosts();
        cDynamicProp* weapon = Make("Crate");
        weapon->mDurability = durability;
        player->GetStatusInfo().ClearAnimRequest();
        ai.HandlePropExpired(player, weapon);
        std::vector<std::string> posts;
        for (int32_t i = 0; i < cAudioManager::Instance().GetNamedPostCount(); ++i)
            if (const auto* post = cAudioManager::Instance().GetNamedPost(i)) posts.push_back(post->mName);
        const std::vector<std::string> expected = durability > 0.0f
                                                      ? std::vector<std::string>{"VardoWeaponBreak"}
                                                      : std::vector<std::string>{"VardoWeaponBreak", "PropExpired"};
        EXPECT_EQ(posts, expected) << durability;
        EXPECT_EQ(player->GetStatusInfo().mAnimRequest.mState, 881);
    }
    // An actor without an interface slot breaks nothing.
    cAudioManager::Instance().ClearNamedPosts();
    player->mIndex = 7;
    ai.HandlePropExpired(player, Make("Crate"));
    EXPECT_EQ(cAudioManager::Instance().GetNamedPostCount(), 0);
    player->mIndex = 0;
}

// Watch mode: a wall a step ahead moves the player 1.1 back along its facing; leaving clears it.
TEST_F(PlayerAIEvents, EnteringWatchModeBeforeAWallStepsBack) {
    cTestPlayerAI ai(&mWorld.Scene());
    cPlayerActor* player = Player(0);
    for (const bool wall : {false, true}) {
        player->SetPosition(COORD3(10.0f, 0.0f, 20.0f));
        player->SetHeading(0.0f);  // facing +z
        ai.mRayHits = wall;
        ai.OnWatchModeEnter(player);
        EXPECT_TRUE(player->GetStatusInfo().mEvents.mInWatchMode);
        EXPECT_NEAR(player->GetPosition().z, wall ? 20.0f - 1.1f : 20.0f, 1e-5f) << wall;
        EXPECT_NEAR(player->GetPosition().x, 10.0f, 1e-5f);
        ai.OnWatchModeLeave(player);
        EXPECT_FALSE(player->GetStatusInfo().mEvents.mInWatchMode);
    }
}

// The end of a use restarts the protection timer and clears the pending hit for the actor.
TEST_F(PlayerAIEvents, TheEndOfAUseProtectsThePlayerAndClearsItsPendingHit) {
    cPlayerActor* player = Player(0);
    player->GetStatusInfo().mProtectionTimer = 0.0f;
    AI().OnActorUsesObject(player, 0, 0);
    EXPECT_FLOAT_EQ(player->GetStatusInfo().mProtectionTimer, 4.5f);
    bool cleared = false;
    for (const tSent& sent : Sent()) cleared = cleared || sent.mType == 71;
    EXPECT_TRUE(cleared);
}

// Seats: the partner of a connected two-player session sits too, only for local players 0 and 1;
// leaving clears only the leaver's seat.
TEST_F(PlayerAIEvents, APokerSeatSeatsThePartnerOnlyForPlayersZeroAndOne) {
    cTestPlayerAI ai(&mWorld.Scene());
    ai.mConnected = true;
    cDynamicProp* table = Make("LooseBox", false);
    const int32_t locals[] = {0, 1, 2, 3};
    for (const int32_t local : locals) {
        for (int32_t i = 0; i < 4; ++i) Player(i)->GetStatusInfo().mSeat = nullptr;
        mWorld.Scene().SetLocalUserPlayer(local);
        ai.OnPokerSeatTaken(Player(local), table, 1);
        int32_t seated = 0;
        for (int32_t i = 0; i < 4; ++i) seated += Player(i)->GetStatusInfo().mSeat != nullptr;
        EXPECT_EQ(seated, local <= 1 ? 2 : 1) << local;
        EXPECT_NE(Player(local)->GetStatusInfo().mSeat, nullptr);
        ai.OnPokerTableLeft(Player(local), table);
        EXPECT_EQ(Player(local)->GetStatusInfo().mSeat, nullptr);
        if (local <= 1) {
            EXPECT_NE(Player(1 - local)->GetStatusInfo().mSeat, nullptr) << local;
        }
        EXPECT_EQ(gConfig.zombie_attack_disabled, 0);
    }
    mWorld.Scene().SetLocalUserPlayer(0);
}

// Phone interruptions end a call only for a player on the phone; the walkie-talkie's end clears the
// forced-call flag always and the remote player's phone byte.
TEST_F(PlayerAIEvents, PhoneInterruptionsAndTheWalkieTalkieEndClearTheCall) {
    cPlayerActor* player = Player(0);
    cHumanStatusInfo& status = player->GetStatusInfo();
    status.mOnPhone = true;
    AI().OnPhoneInterruptA(player, nullptr, 0);
    EXPECT_FALSE(status.mOnPhone);
    status.mOnPhone = false;
    AI().OnPhoneInterruptB(player, 0);  // nobody on the phone: nothing to end
    EXPECT_FALSE(status.mOnPhone);

    cPlayerAI& ai = *cPlayerAI::Of(AI());
    ai.mForcedCall = true;
    status.mOnPhone = true;
    EXPECT_FALSE(ai.EndWalkieTalkieCall(0));
    EXPECT_TRUE(status.mOnPhone);
    EXPECT_FALSE(ai.mForcedCall);
    player->MarkRemote();
    ai.mForcedCall = true;
    EXPECT_TRUE(ai.EndWalkieTalkieCall(0));
    EXPECT_FALSE(status.mOnPhone);
    EXPECT_FALSE(ai.mForcedCall);
    ai.mForcedCall = true;
    EXPECT_FALSE(ai.EndWalkieTalkieCall(9));
    EXPECT_FALSE(ai.mForcedCall);
}

// ---- The ride record ----

namespace {

// One player's record as the save holds it.
struct tRideBytes {
    COORD3 mPosition{0.0f, 0.0f, 0.0f};
    float mHeading = 0.0f;
    uint32_t mNameHash = 0;
    int32_t mHolder = -1;
    int32_t mSeat = -1;
};
void PutWord(std::vector<uint8_t>& out, uint32_t word) {
    for (int32_t i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(word >> (8 * i)));
}
void PutFloat(std::vector<uint8_t>& out, float value) {
    uint32_t word;
    std::memcpy(&word, &value, 4);
    PutWord(out, word);
}
void PutRide(std::vector<uint8_t>& out, const tRideBytes& ride) {
    PutFloat(out, ride.mPosition.x);
    PutFloat(out, ride.mPosition.y);
    PutFloat(out, ride.mPosition.z);
    PutFloat(out, ride.mHeading);
    PutWord(out, 0);  // component value
    PutWord(out, ride.mNameHash);
    PutWord(out, static_cast<uint32_t>(-1));  // texture
    PutFloat(out, 0.0f);
    out.insert(out.end(), 256, 0);
    PutWord(out, static_cast<uint32_t>(ride.mHolder));
    PutWord(out, static_cast<uint32_t>(ride.mSeat));
}
constexpr uint32_t LOAD_APPLY = 0x40000;
constexpr size_t RIDE_RECORD_SIZE = 296;

}  // namespace

TEST_F(PlayerAIEvents, TheRideRecordRoundTripsAndADamagedReadAppliesNothingOfThatPlayer) {
    cPlayerAI& ai = *cPlayerAI::Of(AI());
    Player(0)->SetPosition(COORD3(1.0f, 2.0f, 3.0f));
    Player(0)->SetHeading(0.5f);
    Player(1)->SetPosition(COORD3(4.0f, 5.0f, 6.0f));
    std::vector<uint8_t> bytes(2 * RIDE_RECORD_SIZE + 16, 0);
    cSaveStream writer = cSaveStream::Writing(bytes.data(), bytes.size());
    uint32_t written = 0;
    ASSERT_TRUE(ai.Serialise(&writer, &written, 0));
    EXPECT_EQ(written, 2 * RIDE_RECORD_SIZE);
    Player(0)->SetPosition(COORD3(0.0f, 0.0f, 0.0f));
    Player(1)->SetPosition(COORD3(0.0f, 0.0f, 0.0f));

    // Without the load flag nothing is applied.
    cSaveStream quiet = cSaveStream::Reading(bytes.data(), written);
    uint32_t cursor = 0;
    ASSERT_TRUE(ai.Serialise(&quiet, &cursor, 0));
    EXPECT_FLOAT_EQ(Player(0)->GetPosition().x, 0.0f);

    // Cut inside player 1's record: player 0 is applied, player 1 keeps its place.
    cSaveStream cut = cSaveStream::Reading(bytes.data(), written - 1);
    cursor = 0;
    EXPECT_FALSE(ai.Serialise(&cut, &cursor, LOAD_APPLY));
    EXPECT_FLOAT_EQ(Player(0)->GetPosition().z, 3.0f);
    EXPECT_FLOAT_EQ(Player(0)->GetHeading(), 0.5f);
    EXPECT_FLOAT_EQ(Player(1)->GetPosition().x, 0.0f);

    cSaveStream whole = cSaveStream::Reading(bytes.data(), written);
    cursor = 0;
    EXPECT_TRUE(ai.Serialise(&whole, &cursor, LOAD_APPLY));
    EXPECT_FLOAT_EQ(Player(1)->GetPosition().y, 5.0f);
    // On foot, without a ride: no re-seat waits.
    EXPECT_EQ(Player(1)->GetStatusInfo().mEvents.mReattach.mState, tReattach::NONE);
}

// Saved values the record holds: a place that is no number, a holder or seat outside -1..3, a ride
// name no item has, a holder whose vehicle never comes.
TEST_F(PlayerAIEvents, TheRideRecordsSavedValuesAreCheckedAndTheReseatGivesUp) {
    cPlayerAI& ai = *cPlayerAI::Of(AI());
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct tCase {
        const char* mName;
        tRideBytes mRide;
        bool mKeepsPlace;
        int32_t mState;       // right after the load
        int32_t mStateLater;  // after 4500 frames more
    };
    const tCase cases[] = {
        {"on foot", {{7.0f, 0.0f, 7.0f}, 1.0f, 0, -1, -1}, false, tReattach::NONE, tReattach::NONE},
        {"no number", {{nan, 0.0f, 7.0f}, 1.0f, 0, -1, -1}, true, tReattach::NONE, tReattach::NONE},
        {"heading no number", {{7.0f, 0.0f, 7.0f}, nan, 0, -1, -1}, true, tReattach::NONE, tReattach::NONE},
        {"unknown ride", {{7.0f, 0.0f, 7.0f}, 1.0f, 0x1234567u, -1, -1}, false, tReattach::NONE, tReattach::NONE},
        {"holder 7", {{7.0f, 0.0f, 7.0f}, 1.0f, 0, 7, 1}, false, tReattach::GIVEN_UP, tReattach::GIVEN_UP},
        {"seat 4", {{7.0f, 0.0f, 7.0f}, 1.0f, 0, 0, 4}, false, tReattach::GIVEN_UP, tReattach::GIVEN_UP},
        {"holder without a vehicle",
         {{7.0f, 0.0f, 7.0f}, 1.0f, 0, 0, 1},
         false,
         tReattach::PENDING,
         tReattach::GIVEN_UP},
    };
    for (const tCase& c : cases) {
        cHumanStatusInfo& status = Player(1)->GetStatusInfo();
        status.mEvents.mReattach = tReattach{};
        Player(1)->SetPosition(COORD3(1.0f, 1.0f, 1.0f));
        Player(1)->SetHeading(0.0f);
        std::vector<uint8_t> bytes;
        PutRide(bytes, tRideBytes{Player(0)->GetPosition(), Player(0)->GetHeading(), 0, -1, -1});
        PutRide(bytes, c.mRide);
        cSaveStream reader = cSaveStream::Reading(bytes.data(), bytes.size());
        uint32_t cursor = 0;
        ASSERT_TRUE(ai.Serialise(&reader, &cursor, LOAD_APPLY)) << c.mName;
        EXPECT_EQ(Player(1)->GetPosition().x == 1.0f, c.mKeepsPlace) << c.mName;
        EXPECT_TRUE(std::isfinite(Player(1)->GetHeading())) << c.mName;
        EXPECT_EQ(status.mEvents.mReattach.mState, c.mState) << c.mName;
        for (int32_t frame = 0; frame < 4500; ++frame) ai.ProcessPendingReattach();
        EXPECT_EQ(status.mEvents.mReattach.mState, c.mState) << c.mName << " gives up only after 4500 frames";
        ai.ProcessPendingReattach();
        EXPECT_EQ(status.mEvents.mReattach.mState, c.mStateLater) << c.mName;
    }
}

// The saved state block: the prop's state back from its own block; a block of another kind, with a
// count that does not match, a value that is no number or bytes after the state is refused whole.
TEST_F(PlayerAIEvents, ThePropsSavedStateBlockIsAppliedOnlyWhenItsReaderAcceptsIt) {
    cDynamicProp* prop = Make("Crate");
    prop->SetPosition(COORD3(3.0f, 4.0f, 5.0f));
    uint8_t block[cDynamicProp::SAVED_STATE_BLOCK_SIZE];
    prop->WriteSavedStateBlock(block);
    EXPECT_EQ(block[0], cDynamicProp::SAVED_STATE_PROP);
    prop->SetPosition(COORD3(0.0f, 0.0f, 0.0f));
    ASSERT_TRUE(prop->ApplySavedStateBlock(block));
    EXPECT_FLOAT_EQ(prop->mTransform->mPosition.y, 4.0f);

    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct tDamage {
        const char* mName;
        int32_t mAt;
        uint8_t mBytes[4];
    };
    uint8_t nanBytes[4];
    std::memcpy(nanBytes, &nan, 4);
    const tDamage damages[] = {
        {"vehicle kind", 0, {2, 0, 0, 0}},
        {"count", 4, {53, 0, 0, 0}},
        {"position no number", 8 + 2, {nanBytes[0], nanBytes[1], nanBytes[2], nanBytes[3]}},
        {"bytes after the state", 255, {0, 0, 0, 0}},
    };
    for (const tDamage& d : damages) {
        uint8_t damaged[cDynamicProp::SAVED_STATE_BLOCK_SIZE];
        std::memcpy(damaged, block, sizeof(damaged));
        if (d.mAt == 255)
            damaged[255] = 1;
        else
            std::memcpy(damaged + d.mAt, d.mBytes, 4);
        prop->SetPosition(COORD3(9.0f, 9.0f, 9.0f));
        EXPECT_FALSE(prop->ApplySavedStateBlock(damaged)) << d.mName;
        EXPECT_FLOAT_EQ(prop->mTransform->mPosition.y, 9.0f) << d.mName;
    }
}

// Carrying works on the carried actor's NPC part: a carried player (no NPC part) changes nothing,
// and a pair of actors links and unlinks both ways.
TEST_F(PlayerAIEvents, CarryingNeedsAnNPCAndPairsLinkBothWays) {
    cPlayerAI& ai = *cPlayerAI::Of(AI());
    cPlayerActor* carrier = Player(0);
    cPlayerActor* carried = Player(1);
    carrier->GetStatusInfo().mEvents.mCarryMode = 3;
    AI().OnActorCarryStart(carrier, carried);
    EXPECT_EQ(carrier->GetStatusInfo().mEvents.mCarryMode, 3);
    EXPECT_FLOAT_EQ(carried->GetStatusInfo().mEvents.mSecondCarryFactor, 1.0f);
    AI().OnActorCarryEnd(carrier, carried);
    EXPECT_EQ(carrier->GetStatusInfo().mEvents.mCarryMode, 3);

    ai.OnActorsPaired(carrier, carried);
    EXPECT_EQ(carrier->GetStatusInfo().mEvents.mLinkedPartner.Get(), carried);
    EXPECT_EQ(carried->GetStatusInfo().mEvents.mLinkedPartner.Get(), carrier);
    AI().OnActorsUnpairedB(carrier, nullptr);  // the second form needs both
    EXPECT_EQ(carrier->GetStatusInfo().mEvents.mLinkedPartner.Get(), carried);
    AI().OnActorsUnpairedA(carrier, nullptr);
    EXPECT_EQ(carrier->GetStatusInfo().mEvents.mLinkedPartner.Get(), nullptr);
    EXPECT_EQ(carried->GetStatusInfo().mEvents.mLinkedPartner.Get(), carrier);
}

// A cinematic sets back the animation of players in the set-138 states for the five named ones; any
// other makes a rider let go of its mobile prop.
TEST_F(PlayerAIEvents, CinematicsResetNamedOnesAndMakeRidersLetGoOfOthers) {
    cPlayerActor* player = Player(0);
    cDynamicProp* skateboard = Make("LooseBox", false);
    AI().OnMobilePropAttached(player, skateboard);
    ASSERT_EQ(player->GetStatusInfo().mEvents.mMobileProp.Get(), skateboard);
    struct tCase {
        const char* mName;
        int32_t mLetGo;
    };
    const tCase cases[] = {{"workbench1", 0},      {"621_combo_bike_1", 0}, {"622_combo_bike_2", 0},
                           {"615_mirel_turns", 0}, {"028_nightdead", 0},    {"100_some_other", 1}};
    for (const tCase& c : cases) {
        cCinematic cinematic;
        cinematic.SetPlayedName(c.mName);
        Sent().clear();
        AI().OnCinematicStart(&cinematic);
        int32_t letGo = 0;
        for (const tSent& sent : Sent()) letGo += sent.mType == 32 && sent.mProp == skateboard && sent.mMode == 2;
        EXPECT_EQ(letGo, c.mLetGo) << c.mName;
    }
}

// A zombie riding a pushable takes a hit from the side (|n.x| or |n.z| above 0.9), or one off the
// level (n.y below 0.99) more than 0.15240185 above or below it or forced; it then interacts with
// the pushable's prop.
TEST_F(PlayerAIEvents, AZombieOnAPushableTakesSideHitsAndHitsOffItsHeight) {
    cPlayerAI& ai = *cPlayerAI::Of(AI());
    cDynamicProp* prop = Make("LooseBox", false);
    auto pushable = std::make_unique<cPushable>(prop);
    prop->SetExtension(pushable.get());
    testsupport::cLoneZombie zombie(&mWorld.Scene());
    zombie.SetPosition(COORD3(0.0f, 1.0f, 0.0f), false);
    pushable->mRider = &zombie;
    struct tCase {
        COORD3 mNormal;
        float mHeight;  // of the contact
        bool mForce;
        int32_t mInteractions;
    };
    const tCase cases[] = {
        {{0.91f, 0.4f, 0.0f}, 1.0f, false, 1},   {{0.0f, 0.3f, -0.95f}, 1.0f, false, 1},
        {{0.9f, 0.43f, 0.0f}, 1.0f, false, 0},   {{0.0f, 1.0f, 0.0f}, 1.5f, false, 0},
        {{0.5f, 0.8f, 0.0f}, 1.16f, false, 1},   {{0.5f, 0.8f, 0.0f}, 0.84f, false, 1},
        {{0.5f, 0.8f, 0.0f}, 1.15f, false, 0},   {{0.5f, 0.8f, 0.0f}, 1.0f, true, 1},
        {{0.0f, 0.995f, 0.1f}, 1.0f, true, 0},
    };
    for (const tCase& c : cases) {
        Sent().clear();
        tCollisionReport contact;
        contact.mNormal = c.mNormal;
        contact.mPosition = COORD3(0.0f, c.mHeight, 0.0f);
        ai.HandlePropImpact(pushable.get(), &contact, c.mForce);
        int32_t interactions = 0;
        for (const tSent& sent : Sent()) interactions += sent.mType == 82;
        EXPECT_EQ(interactions, c.mInteractions) << c.mNormal.x << "," << c.mNormal.y << " at " << c.mHeight;
    }
    pushable->mRider = nullptr;
    prop->SetExtension(nullptr);
}

// The ride comes back through the environment's creation requests, 1.2192148 above the player and
// turned to its heading; nothing for a player on a mobile prop, for no name or an unknown one.
TEST_F(PlayerAIEvents, TheRideIsSpawnedAgainAboveThePlayer) {
    cPlayerAI& ai = *cPlayerAI::Of(AI());
    cPlayerActor* player = Player(0);
    player->SetPosition(COORD3(5.0f, 2.0f, -1.0f));
    player->SetHeading(0.5f);
    EXPECT_EQ(ai.RespawnRiddenVehicle(0, player, 1.0f, false), -1);
    EXPECT_EQ(ai.RespawnRiddenVehicle(0x1234567u, player, 1.0f, false), -1);
    cDynamicProp* board = Make("LooseBox", false);
    AI().OnMobilePropAttached(player, board);
    EXPECT_EQ(ai.RespawnRiddenVehicle(HashName("Crate"), player, 1.0f, false), -1);
    AI().OnMobilePropDetached(player, board);
    const int32_t id = ai.RespawnRiddenVehicle(HashName("Crate"), player, 7.0f, false);
    ASSERT_NE(id, -1);
    cProp* spawned = Environment().GetPropByInstanceId(id);
    ASSERT_NE(spawned, nullptr);
    EXPECT_NEAR(spawned->mTransform->mPosition.y, 2.0f + 1.2192148f, 1e-5f);
    EXPECT_FLOAT_EQ(static_cast<cDynamicProp*>(spawned->AsDynamicProp())->mDurability, 7.0f);
}

namespace {
// A body whose speed the test sets.
class cMovingBody : public cPhysicsObject {
public:
    COORD3 GetLinearVelocity() const override { return mVelocity; }
    COORD3 mVelocity{0.0f, 0.0f, 0.0f};
};
}  // namespace

// A hit on a pushable goes on to its impact only when the other object is fast (at least 100), still
// (exactly 0), active, or a pushable somebody drives; a slow idle object is left alone.
TEST_F(PlayerAIEvents, APushableHitPassesFastStillActiveOrDrivenObjectsOnly) {
    cPlayerAI& ai = *cPlayerAI::Of(AI());
    cDynamicProp* other = Make("LooseBox", false);
    cMovingBody body;
    auto pushable = std::make_unique<cPushable>(other);
    testsupport::cLoneZombie zombie(&mWorld.Scene());
    struct tCase {
        const char* mName;
        bool mBody;
        float mSpeed;
        bool mActive;
        bool mRidden;
        bool mPasses;
    };
    const tCase cases[] = {
        {"no body", false, 50.0f, false, false, true},
        {"still", true, 0.0f, false, false, true},
        {"exactly 100", true, 100.0f, false, false, true},
        {"fast", true, 150.0f, false, false, true},
        {"just below 100", true, 99.9f, false, false, false},
        {"slow", true, 0.5f, false, false, false},
        {"slow but active", true, 50.0f, true, false, true},
        {"slow but a ridden pushable", true, 50.0f, false, true, true},
    };
    for (const tCase& c : cases) {
        other->mPhysicsObject = c.mBody ? &body : nullptr;
        body.mVelocity = COORD3(0.0f, 0.0f, c.mSpeed);
        if (c.mActive)
            other->mTransform->mFlag |= cDynamicProp::FLAG_ITEM_ACTIVE;
        else
            other->mTransform->mFlag &= ~cDynamicProp::FLAG_ITEM_ACTIVE;
        other->SetExtension(c.mRidden ? pushable.get() : nullptr);
        pushable->mRider = c.mRidden ? &zombie : nullptr;
        EXPECT_EQ(ai.PassesPushableHitFilter(other, false), c.mPasses) << c.mName;
    }
    EXPECT_TRUE(ai.PassesPushableHitFilter(nullptr, false));
    pushable->mRider = nullptr;
    other->SetExtension(nullptr);
    other->mPhysicsObject = nullptr;
}

// The slots the table names after their raisers reach the player AI's steps: a peer's player going
// down ends the local watch mode, the resume clears the fire timer (and the weapons keep the value as
// their aim mode), a combination started at a station makes it the actor's station.
TEST_F(PlayerAIEvents, KillsPausesAndComboStationsRaisedOnTheAIManagerReachThePlayerAI) {
    cPlayerAI& ai = *cPlayerAI::Of(AI());
    cPlayerActor* local = Player(0);
    cPlayerActor* peer = Player(1);
    peer->MarkRemote();
    ai.OnWatchModeEnter(local);
    ASSERT_TRUE(local->GetStatusInfo().mEvents.mInWatchMode);
    AI().OnActorKilled(nullptr, nullptr, local);  // the local player's own fall does not interrupt
    EXPECT_TRUE(local->GetStatusInfo().mEvents.mInWatchMode);
    AI().OnActorKilled(nullptr, nullptr, peer);
    EXPECT_FALSE(local->GetStatusInfo().mEvents.mInWatchMode);

    auto* weapons = dynamic_cast<cWeaponManager*>(AI().GetMember(AI_MEMBER_WEAPON_MANAGER));
    ASSERT_NE(weapons, nullptr);
    local->GetStatusInfo().mEvents.mFireTimer = 2.0f;
    AI().OnPauseChanged(1);
    EXPECT_FLOAT_EQ(local->GetStatusInfo().mEvents.mFireTimer, 2.0f);
    EXPECT_EQ(weapons->GetAimMode(), 1);
    AI().OnPauseChanged(0);
    EXPECT_FLOAT_EQ(local->GetStatusInfo().mEvents.mFireTimer, -1.0f);
    EXPECT_EQ(weapons->GetAimMode(), 0);

    cDynamicProp* station = Make("LooseBox", false);
    AI().OnComboStationUsed(local, station);
    EXPECT_EQ(local->GetStatusInfo().mComboStation.Get(), station);
    AI().OnComboStationUsed(local, nullptr);
    EXPECT_EQ(local->GetStatusInfo().mComboStation.Get(), nullptr);
}

namespace {
// The player AI with a calling object and its caller.
class cCallingPlayerAI : public cTestPlayerAI {
public:
    using cTestPlayerAI::cTestPlayerAI;
    cGameActor* mCalling = nullptr;
    cGameActor* mCaller = nullptr;

protected:
    cGameActor* GetIncomingCaller(cGameActor* object) const override {
        return object != nullptr && object == mCalling ? mCaller : nullptr;
    }
};
}  // namespace

// An incoming call starts the caller's phone call; an object that does not call starts nothing.
TEST_F(PlayerAIEvents, AnIncomingCallStartsTheCallersPhoneCall) {
    cCallingPlayerAI ai(&mWorld.Scene());
    ai.mForcedCall = true;
    cPlayerActor* caller = Player(0);
    cPlayerActor* object = Player(2);
    ai.mCalling = object;
    ai.mCaller = caller;
    ai.OnIncomingCall(Player(3));
    EXPECT_FALSE(caller->GetStatusInfo().mOnPhone);
    ai.OnIncomingCall(object);
    EXPECT_TRUE(caller->GetStatusInfo().mOnPhone);
    // Without the phone's answer nobody calls.
    caller->GetStatusInfo().mOnPhone = false;
    cPlayerAI::Of(AI())->OnIncomingCall(object);
    EXPECT_FALSE(caller->GetStatusInfo().mOnPhone);
}
