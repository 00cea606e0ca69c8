// The body sound rules: zombie ranges, unarmed hit sounds, falls, deaths, held-item and vocal names,
// the random motion divisor and the subtitle time.
#include "source/common/ai/avmanager/actoraudio.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using namespace actoraudio;

// Tests the body sound rules on plain values first, then through the AV manager in a small game
// world. In the second half a call such as ActorAudioEvent or OnMeleeHit ends in events posted to
// the shared audio manager, which the tests read back as name, asset and bank. Whole lists are
// compared, so the fixture empties the log before a test, and tests that use it twice clear it in
// between. Attack rumble and zombie audio also rest on global switches, which are put back after
// use.
TEST(ActorAudio, ZombiesAreHeardByBodyTypeAndFootstepsCloser) {
    EXPECT_FALSE(IsZombieEventAudible(AUDIOEVENT_FOOTSTEP, 1, 6.0f));  // an ordinary zombie
    EXPECT_TRUE(IsZombieEventAudible(AUDIOEVENT_FOOTSTEP, 22, 6.0f));  // a looter
    // The limit is inclusive: type 1 is heard at exactly 5.0 but not at 6.0, and its motion sounds
    // at 10.0 but not at 10.5.
    EXPECT_TRUE(IsZombieEventAudible(AUDIOEVENT_FOOTSTEP, 1, 5.0f));
    EXPECT_FALSE(IsZombieEventAudible(AUDIOEVENT_FOOTSTEP, 26, 15.5f));
    EXPECT_TRUE(IsZombieEventAudible(AUDIOEVENT_MOTION, 1, 10.0f));
    EXPECT_FALSE(IsZombieEventAudible(AUDIOEVENT_MOTION, 1, 10.5f));
    EXPECT_TRUE(IsZombieEventAudible(AUDIOEVENT_VOCALFX, 24, 25.0f));
    EXPECT_FALSE(IsZombieEventAudible(AUDIOEVENT_VOCALFX, 27, 25.0f));
    // This kind has no range limit, so 1000 is still heard.
    EXPECT_TRUE(IsZombieEventAudible(AUDIOEVENT_VOICEGASP, 1, 1000.0f));
    EXPECT_FALSE(IsZombieEventAudible(AUDIOEVENT_INWATER, 1, 1.0f));  // types above 5 are not a zombie's
    // Comparisons with NaN are false, so "distance <= range" rejects it, whereas a test written as
    // "not farther than range" would let it through.
    EXPECT_FALSE(IsZombieEventAudible(AUDIOEVENT_MOTION, 1, std::numeric_limits<float>::quiet_NaN()));
}

TEST(ActorAudio, UnarmedHitBodySoundByHitType) {
    struct tCase {
        int32_t mHitType;
        bool mAttacker;
        const char* mSound;
    };
    // The attacker flag changes the sound of type 0: a light punch with one, a swipe without.
    // Types without a sound give null, and so do the values -1 and 86.
    const tCase cases[] = {{0, true, "ZombieImpactLightPunch"},
                           {0, false, "ZombieImpactSwipe"},
                           {1, true, "ZombieImpactHeavyPunch"},
                           {2, false, "ZombieImpactHeavyPunch"},
                           {10, true, "CrunchZombieBack"},
                           {11, true, "ZombieImpactRoundhouse"},
                           {14, true, "ZombieImpactRoundhouse"},
                           {22, true, "ZombieImpactRoundhouse"},
                           {35, true, "ZombieImpactRoundhouse"},
                           {17, true, "ZombieHitZombie"},
                           {33, true, "ZombieHitZombie"},
                           {21, true, "ZombieImpactSpecialPunch"},
                           {23, true, "ZombieImpactSpecialPunch"},
                           {24, true, "ZombieImpactSpecialPunch"},
                           {25, true, "BodySpark"},
                           {3, true, nullptr},
                           {-1, true, nullptr},
                           {86, true, nullptr}};
    for (const tCase& c : cases) {
        const char* sound = GetUnarmedHitBodySound(c.mHitType, c.mAttacker);
        // Null is the expected answer for a silent type, so the pointer itself is checked here
        // rather than a text.
        if (c.mSound == nullptr) {
            EXPECT_EQ(sound, nullptr) << c.mHitType;
        } else {
            EXPECT_STREQ(sound, c.mSound) << c.mHitType;
        }
    }
}

TEST(ActorAudio, FallsDeathsAndTheDeathBigChance) {
    // The limit is exclusive: -6.0 is silent and -6.1 sounds.
    EXPECT_EQ(GetBodyFallName(-6.0f, 0), nullptr);
    EXPECT_STREQ(GetBodyFallName(-6.1f, 0), "BodyFall");
    // The second argument moves the limit and picks the name: 3 is still silent at -39, 1 gives
    // the head sound at -41, and 5 changes between -19 and -21.
    EXPECT_EQ(GetBodyFallName(-39.0f, 3), nullptr);
    EXPECT_STREQ(GetBodyFallName(-41.0f, 1), "BodyFallHead");
    EXPECT_EQ(GetBodyFallName(-19.0f, 5), nullptr);
    EXPECT_STREQ(GetBodyFallName(-21.0f, 5), "BodyFallHead");
    EXPECT_FALSE(IsZombieDeathAudible(17.9f));
    // Unlike the fall limit, this one is inclusive, so exactly 18.0 is heard.
    EXPECT_TRUE(IsZombieDeathAudible(18.0f));
    // The chance is zero below 16, 0.45 from 16 to just under 144, and 0.2 from 144 on, so a
    // higher value lowers it again.
    EXPECT_FLOAT_EQ(GetDeathBigChance(15.9f), 0.0f);
    EXPECT_FLOAT_EQ(GetDeathBigChance(16.0f), 0.45f);
    EXPECT_FLOAT_EQ(GetDeathBigChance(143.9f), 0.45f);
    EXPECT_FLOAT_EQ(GetDeathBigChance(144.0f), 0.2f);
    // Both values fit 0.66 seconds plus 0.04 for each unit of length: 10 * 0.04 + 0.66 = 1.06 and
    // 35 * 0.04 + 0.66 = 2.06.
    EXPECT_FLOAT_EQ(GetSubtitleSeconds(10), 1.06f);
    EXPECT_FLOAT_EQ(GetSubtitleSeconds(35), 2.06f);
    EXPECT_STREQ(GetFootstepSurfaceName(7), "Grass");
    EXPECT_STREQ(GetFootstepSurfaceName(33), "Cement");
    // A negative surface must get a name too and must not be used as a table index.
    EXPECT_STREQ(GetFootstepSurfaceName(-4), "Cement");
}

TEST(ActorAudio, TheRandomMotionDivisorIsClampedAndAStandingActorGetsTheLargest) {
    // The second argument halves the largest divisor from 30 to 15. Moving faster lowers the
    // divisor, 16 at 2.5 and 3 at 10.
    EXPECT_EQ(GetMotionRandomDivisor(0.0f, false), 30);
    EXPECT_EQ(GetMotionRandomDivisor(0.0f, true), 15);
    EXPECT_EQ(GetMotionRandomDivisor(1.0f, false), 30);
    EXPECT_EQ(GetMotionRandomDivisor(2.5f, false), 16);
    EXPECT_EQ(GetMotionRandomDivisor(10.0f, false), 3);
    EXPECT_EQ(GetMotionRandomDivisor(10.0f, true), 2);
    // Dividing by a speed this small gives a number far beyond int32_t, and converting such a
    // float to an integer is undefined in C++, so the limit of 30 has to apply before the
    // conversion.
    EXPECT_EQ(GetMotionRandomDivisor(1e-20f, false), 30);
    // NaN passes through comparisons as false, so it needs an answer of its own; it gets that of a
    // standing actor.
    EXPECT_EQ(GetMotionRandomDivisor(std::numeric_limits<float>::quiet_NaN(), false), 30);
}

TEST(ActorAudio, VocalNamesSplitAtTheFirstMinus) {
    char bank[NAME_LENGTH];
    char asset[NAME_LENGTH];
    ASSERT_TRUE(SplitVocalFXName("fx_vocals-Grunt-2", bank, asset));
    EXPECT_STREQ(bank, "fx_vocals");
    // Splitting at the first minus leaves later ones in the asset name.
    EXPECT_STREQ(asset, "Grunt-2");
    // The buffers still hold the previous result. On failure the asset comes back empty, so a
    // caller does not go on with "Grunt-2".
    EXPECT_FALSE(SplitVocalFXName("Grunt", bank, asset));
    EXPECT_STREQ(asset, "");
}

TEST(ActorAudio, HeldItemNamesTakeTheItemsSoundAndCarryNeedsItsBit) {
    char asset[NAME_LENGTH];
    char bank[NAME_LENGTH];
    // The name asks for a carry sound, but 0x100 lacks the 0x2 bit, so nothing is resolved. With
    // 0x2 the text after the prefix joins the item's stem: "Bat" + "Carry".
    EXPECT_FALSE(ResolveHeldItemSound("-helditem-Carry", AUDIOEVENT_MOTION, "Bat", "fx_bat", 0x100, asset, bank));
    ASSERT_TRUE(ResolveHeldItemSound("-helditem-Carry", AUDIOEVENT_MOTION, "Bat", "fx_bat", 0x2, asset, bank));
    EXPECT_STREQ(asset, "BatCarry");
    // The held-motion event takes the item's bank with "_p" added, while plain motion, two calls
    // further on, takes the bank unchanged.
    ASSERT_TRUE(ResolveHeldItemSound("-helditem-Swing", AUDIOEVENT_MOTION_HELD, "Bat", "fx_bat", 0x100, asset, bank));
    EXPECT_STREQ(asset, "BatSwing");
    EXPECT_STREQ(bank, "fx_bat_p");
    ASSERT_TRUE(ResolveHeldItemSound("-helditem-Swing", AUDIOEVENT_MOTION, "Bat", "fx_bat", 0x100, asset, bank));
    EXPECT_STREQ(bank, "fx_bat");
    // Without the "-helditem-" prefix the name is not a held item's, and the function declines it.
    EXPECT_FALSE(ResolveHeldItemSound("Swing", AUDIOEVENT_MOTION, "Bat", "fx_bat", 0, asset, bank));
}

TEST(ActorAudio, BodyDestroyedSounds) {
    // With 0 as its first argument there is a sound only when the frozen flag is set; otherwise
    // the value decides between head, whole body (32 and 128) and limb.
    EXPECT_EQ(GetBodyDestroyedSound(0, false), nullptr);
    EXPECT_STREQ(GetBodyDestroyedSound(0, true), "BodyFrozenShatter");
    EXPECT_STREQ(GetBodyDestroyedSound(1, false), "HeadExplode");
    EXPECT_STREQ(GetBodyDestroyedSound(32, false), "BodyExplode");
    EXPECT_STREQ(GetBodyDestroyedSound(128, false), "BodyExplode");
    EXPECT_STREQ(GetBodyDestroyedSound(4, false), "LimbExplode");
}

}  // namespace

// ---- The AV manager's body sounds ----

#include <bit>
#include <string>
#include <vector>

#include "library/audiolib/testing/audiotesting.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/avmanager/avmanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/vehicle.h"
#include "source/common/ai/tests/lonezombie.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/assets/assetfactoryobjects/item/actoritems.h"
#include "source/common/assets/assetfactoryobjects/item/baseitem.h"
#include "source/common/assets/gameactors/actorstatusinfo/npcstatusinfo.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/audio/audiomanager.h"
#include "source/common/core/actormanager.h"
#include "source/common/core/rumble.h"
#include "source/common/core/tests/gametestworld.h"

namespace {

// Adds nothing to its base and serves as a plain item the tests can fill in: the bat of the
// fixture, and the bike of a rumble test.
class cHeldItem : public cPhysicsItem {};

// Hands the actor a held prop, as the actor's logic will.
class cHoldingAVManager : public cAVManager {
public:
    using cAVManager::cAVManager;
    // Ignores which actor asks and returns the prop the test has set; null stands for empty hands.
    const cDynamicProp* FindHeldProp(const cGameActor*) const override { return mHeld; }
    const cDynamicProp* mHeld = nullptr;
};

// Gives the tests below a world, a player at the origin, an AV manager and a bat that can be held.
// Members are built in the order they are declared and destroyed in reverse: the pools come first
// and so outlive the rest, and mAV takes the address of the scene in mWorld, so it must follow it.
class BodySounds : public ::testing::Test {
protected:
    // The events read back are messages: their fields come from these pools.
    cAudioMessagingScope mAudioPools{GameEventTestPools()};

    void SetUp() override {
        cAudioManager::Instance().ClearPostedEvents();
        cAudioManager::Instance().ClearNamedPosts();
        // The item keeps pointers to these two names, so they are members of the fixture and not
        // locals of SetUp.
        mItem.mAudioItemName = &mStem;
        mItem.mAudioFilename = &mBank;
        // Has no 0x2 bit, so this bat has no carry sound, which the motion test relies on.
        mItem.mAudioActionBits = 0x100;
        mHeldProp.mItemDef = &mItem;
        player = mWorld.Scene().GetPlayer(mWorld.Scene().GetLocalUserPlayer());
        ASSERT_NE(player, nullptr);
        // With the player at the origin, a zombie's x coordinate is also its distance from the
        // player.
        player->SetPosition({0.0f, 0.0f, 0.0f});
    }
    // One test turns zombie audio off globally; it is turned on again here so later tests still
    // hear zombies.
    void TearDown() override { gZombieAudioEnabled = true; }
    // Kind, asset and bank of each posted event.
    static std::vector<std::string> Events() {
        std::vector<std::string> out;
        const cAudioManager& audio = cAudioManager::Instance();
        // The loop ends at the first null, which GetPostedEvent returns past the last event.
        for (int32_t i = 0; const cAudioEvent* event = audio.GetPostedEvent(i); ++i)
            out.push_back(std::string(event->GetName()) + ":" + event->GetAsset() + ":" + event->GetBank());
        return out;
    }
    gametest::cGameWorld mWorld;
    cHoldingAVManager mAV{&mWorld.Scene()};
    cStringName mStem{"Bat"};
    cStringName mBank{"fx_bat"};
    cHeldItem mItem;
    cDynamicProp mHeldProp{nullptr, nullptr, 0};
    cPlayerActor* player = nullptr;
};

TEST_F(BodySounds, MotionNamesHeldItemsAndVocals) {
    // A plain motion name goes to the "fx_main" bank.
    mAV.ActorAudioEvent(player, AUDIOEVENT_MOTION, "ClothRustle", -1);
    mAV.ActorAudioEvent(player, AUDIOEVENT_MOTION, "", -1);                 // nothing
    mAV.ActorAudioEvent(player, AUDIOEVENT_MOTION, "-helditem-Swing", -1);  // nothing held
    mAV.mHeld = &mHeldProp;
    mAV.ActorAudioEvent(player, AUDIOEVENT_MOTION_HELD, "-helditem-Swing", -1);
    mAV.ActorAudioEvent(player, AUDIOEVENT_MOTION, "-helditem-Carry", -1);  // the item has no carry sound
    mAV.ActorAudioEvent(player, AUDIOEVENT_VOCALFX, "fx_vocals-Grunt", -1);
    // Has no minus to split at, yet an event is still posted, with asset and bank empty.
    mAV.ActorAudioEvent(player, AUDIOEVENT_VOCALFX, "Grunt", -1);
    // Seven calls leave four events: the empty name, the held-item name with empty hands and the
    // carry name add none.
    EXPECT_EQ(Events(), (std::vector<std::string>{"Motion:ClothRustle:fx_main", "Motion:BatSwing:fx_bat_p",
                                                  "VocalFX:Grunt:fx_vocals", "VocalFX::"}));
    int32_t category = -1;
    cAudioManager::Instance().GetPostedEvent(0, &category);
    EXPECT_EQ(category, 6);
    const cAudioEvent* vocal = cAudioManager::Instance().GetPostedEvent(2);
    // The player stands at height 0, so the event's y is the head height alone.
    EXPECT_FLOAT_EQ(vocal->GetPosition().y, HEAD_HEIGHT);

    // A global name goes to the list of named posts and not to the events, which is why the count
    // at the end is still four.
    mAV.ActorAudioEvent(player, AUDIOEVENT_GLOBAL, "CharVocalsInterrupt", -1);
    ASSERT_NE(cAudioManager::Instance().GetNamedPost(0), nullptr);
    EXPECT_STREQ(cAudioManager::Instance().GetNamedPost(0)->mName, "CharVocalsInterrupt");
    mAV.ActorAudioEvent(player, AUDIOEVENT_NONE, "Nothing", -1);
    mAV.ActorAudioEvent(nullptr, AUDIOEVENT_MOTION, "ClothRustle", -1);
    EXPECT_EQ(cAudioManager::Instance().GetPostedEventCount(), 4);
}

TEST_F(BodySounds, AFootstepNamesSurfaceAndShoe) {
    mAV.ActorAudioEvent(player, AUDIOEVENT_FOOTSTEP, "FootStep", -1);
    const cAudioEvent* step = cAudioManager::Instance().GetPostedEvent(0);
    ASSERT_NE(step, nullptr);
    EXPECT_STREQ(step->GetName(), "FootStep");
    // The variable holds a name hash, so the expected text is hashed for the comparison.
    EXPECT_EQ(step->FindVariable("ShoeType")->AsHash(), HashName("LeatherShoe"));
    EXPECT_EQ(step->FindVariable("SurfaceType")->AsHash(), HashName("Generic"));
    EXPECT_EQ(step->FindVariable("IsFootstep")->AsInt(), 1);
}

TEST_F(BodySounds, ZombiesAreHeardWithinTheirRange) {
    tZombieAudioSource zombie;
    zombie.mPosition = COORD3(6.0f, 0.0f, 0.0f);
    // At 6 m body type 1 is beyond its footstep range of 5, while type 23 at the same place is
    // heard.
    zombie.mBodyType = 1;
    mAV.ZombieAudioEvent(zombie, AUDIOEVENT_FOOTSTEP, "Shuffle", -1);  // an ordinary zombie at 6 m
    zombie.mBodyType = 23;                                             // a mercenary
    mAV.ZombieAudioEvent(zombie, AUDIOEVENT_FOOTSTEP, "Shuffle", -1);
    zombie.mBodyType = 1;
    zombie.mPosition = COORD3(500.0f, 0.0f, 0.0f);
    mAV.ZombieAudioEvent(zombie, AUDIOEVENT_VOCALFX, "Moan", -1);     // out of range
    mAV.ZombieAudioEvent(zombie, AUDIOEVENT_VOICEGASP, "Groan", -1);  // at any range
    // The silent flag, and after it the global switch, is tried with the event that has no range
    // limit, so distance cannot be what mutes it.
    zombie.mSilent = true;
    mAV.ZombieAudioEvent(zombie, AUDIOEVENT_VOICEGASP, "Groan", -1);
    zombie.mSilent = false;
    gZombieAudioEnabled = false;
    mAV.ZombieAudioEvent(zombie, AUDIOEVENT_VOICEGASP, "Groan", -1);
    // Six calls give two events: the footstep of type 23 and the groan from 500 m.
    EXPECT_EQ(Events(), (std::vector<std::string>{"FootStep:ShuffleBootsCementLite:fx_ftsplite", "Groan::"}));
    EXPECT_EQ(cAudioManager::Instance().GetPostedEvent(1)->FindVariable("IsZombieDialog")->AsInt(), 1);
}

TEST_F(BodySounds, HitBodySoundsByWeaponAndHitType) {
    EXPECT_TRUE(mAV.PlayHitBodySound(player, {1, 1, 1}, nullptr, 0, true));
    // Without an attacker, hit type 0 falls back to the swipe, although the other arguments are
    // those of the call above.
    EXPECT_TRUE(mAV.PlayHitBodySound(nullptr, {1, 1, 1}, nullptr, 0, true));
    EXPECT_FALSE(mAV.PlayHitBodySound(player, {1, 1, 1}, nullptr, 3, true));
    // With a weapon the sound is built from its stem, "Bat" + "BulletHitBody", and comes from its
    // own bank. Type 0 has no weapon sound and does not fall back to the unarmed one.
    EXPECT_TRUE(mAV.PlayHitBodySound(player, {1, 1, 1}, &mHeldProp, 4, true));
    EXPECT_TRUE(mAV.PlayHitBodySound(player, {1, 1, 1}, &mHeldProp, 14, true));
    EXPECT_FALSE(mAV.PlayHitBodySound(player, {1, 1, 1}, &mHeldProp, 0, true));
    EXPECT_EQ(Events(), (std::vector<std::string>{
                            "LegacyEvent:ZombieImpactLightPunch:fx_main", "LegacyEvent:ZombieImpactSwipe:fx_main",
                            "LegacyEvent:BatBulletHitBody:fx_bat", "LegacyEvent:BatHitBodyKnockBack:fx_bat"}));
    int32_t category = -1;
    cAudioManager::Instance().GetPostedEvent(0, &category);
    // Hits are posted in category 4, motion sounds in category 6.
    EXPECT_EQ(category, 4);
}

TEST_F(BodySounds, DeathsFallsAndDestroyedBodies) {
    tZombieAudioSource zombie;
    zombie.mPosition = COORD3(1.0f, 0.0f, 0.0f);
    zombie.mBodyType = 7;
    EXPECT_FALSE(mAV.PlayZombieDeathCry(zombie, {17.9f, 0.0f, 0.0f}));
    // The length of the velocity counts and not its sign: (0, -18, 0) has speed 18, which is just
    // enough.
    EXPECT_TRUE(mAV.PlayZombieDeathCry(zombie, {0.0f, -18.0f, 0.0f}));
    EXPECT_FALSE(mAV.PlayBodyDestroyedSound(zombie, 0, false));
    EXPECT_TRUE(mAV.PlayBodyDestroyedSound(zombie, 1, false));
    EXPECT_FALSE(mAV.PlayBodyFall(zombie, -30.0f, 2));
    EXPECT_TRUE(mAV.PlayBodyFall(zombie, -7.0f, 0));
    // Below 16 the chance is zero, so this result does not depend on the random draw.
    EXPECT_FALSE(mAV.PlayRiddenDeathCry(zombie, 15.0f));
    EXPECT_EQ(Events(),
              (std::vector<std::string>{"Death::", "LegacyEvent:HeadExplode:fx_main", "Motion:BodyFall:fx_main"}));
    EXPECT_EQ(cAudioManager::Instance().GetPostedEvent(0)->FindVariable("BodyType")->AsInt(), 7);
    // Over many kills at low speed the big cry comes about 45 times in a hundred.
    int32_t cries = 0;
    for (int32_t i = 0; i < 1000; ++i) cries += mAV.PlayRiddenDeathCry(zombie, 100.0f) ? 1 : 0;
    // At a chance of 0.45, 1000 tries give about 450 cries with a standard deviation near 16, so
    // limits 100 away on either side leave more than six deviations of room.
    EXPECT_GT(cries, 350);
    EXPECT_LT(cries, 550);
}

// An NPC's blow on a player that its logic meant for another target: after the blow's sound the NPC
// says sorry, unless the one survivor who means it in his special state struck.
TEST_F(BodySounds, AnNPCsBlowOnAPlayerItDidNotAimAtIsFollowedByItsApology) {
    // The notification takes its actors as plain words, so the pointers are converted to that type
    // first.
    const auto word = [](const void* object) { return reinterpret_cast<tAIWord>(object); };
    gametest::cNamed<cSurvivorItem> stuart("srv_stuart");
    stuart.mNPCType = cNPCItem::NPC_TYPE_SURVIVOR;
    tSpawnNPCRequest request;
    request.mCharacter = &stuart;
    request.mRequestedSlot = 6;
    cActorManager& actors = *mWorld.Scene().GetActorManager();
    cNPCActor* stuartNPC = actors.SpawnNPC(request);
    cNPCActor* npc = mWorld.Scene().GetNPC(0);
    ASSERT_NE(npc, nullptr);
    ASSERT_NE(stuartNPC, nullptr);
    cPlayerActor other(&mWorld.Scene(), 1, 1);
    testsupport::cLoneZombie zombie;
    struct tCase {
        const char* mName;
        cNPCActor* mAttacker;
        int32_t mTarget;  // 0 none, 1 the victim, 2 another actor, 3 a zombie
        float mDamage;
        bool mBusy;
        bool mApology;
    };
    // The two last rows differ in the busy flag alone, which shows that the name by itself does
    // not suppress the apology. The row without damage shows that a wrong target is not enough
    // either.
    const tCase cases[] = {
        {"no target", npc, 0, 5.0f, false, false},
        {"aimed at the player it hit", npc, 1, 5.0f, false, false},
        {"aimed at another actor", npc, 2, 5.0f, false, true},
        {"aimed at a zombie", npc, 3, 5.0f, false, true},
        {"no damage", npc, 3, 0.0f, false, false},
        {"the survivor who means it", stuartNPC, 3, 5.0f, true, false},
        {"the same survivor out of his special state", stuartNPC, 3, 5.0f, false, true},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.mName);
        cAudioManager::Instance().ClearPostedEvents();
        cNPCStatusInfo& status = *c.mAttacker->GetNPCStatusInfo();
        // Actor and zombie are separate fields of the target, so the old one is cleared before one
        // is set; otherwise a row could have two targets.
        status.mAttackTarget.Clear();
        if (c.mTarget == 1) status.mAttackTarget.mRef.mActor = tActorHandle::Of(player);
        if (c.mTarget == 2) status.mAttackTarget.mRef.mActor = tActorHandle::Of(&other);
        if (c.mTarget == 3) status.mAttackTarget.mRef.mZombie = tGrappleZombieRef::Of(&zombie);
        c.mAttacker->mBusy = c.mBusy;
        // The damage travels as the raw bits of a float: 5.0f becomes 0x40A00000. A plain
        // conversion would pass the integer 5, which read back as a float is almost zero.
        mAV.OnPlayerKnockedC(word(c.mAttacker), word(player), 0, 1, std::bit_cast<uint32_t>(c.mDamage), 0);
        bool apology = false;
        const cAudioManager& audio = cAudioManager::Instance();
        // Searches the whole log, because the blow's own sound is posted before the apology.
        for (int32_t i = 0; const cAudioEvent* event = audio.GetPostedEvent(i); ++i)
            apology = apology || std::string(event->GetName()) == "SurvivorApology";
        EXPECT_EQ(apology, c.mApology);
        // The target may refer to the local actor or zombie, so it is cleared before those go out
        // of scope.
        status.mAttackTarget.Clear();
        c.mAttacker->mBusy = false;
    }
    // The actor was spawned from an item local to this test, so it is removed while that item
    // still exists.
    actors.DespawnNPC(stuartNPC, 0);
}

TEST_F(BodySounds, CombatResultsSoundAtTheZombieOrWhereTheBlowLanded) {
    const auto word = [](const void* object) { return reinterpret_cast<tAIWord>(object); };
    testsupport::cLoneZombie zombie;
    zombie.StorePosition(COORD3(2.0f, 0.0f, 0.0f));
    cPlayerActor victim(&mWorld.Scene(), 0, 1);
    victim.SetPosition({5.0f, 0.0f, 0.0f});
    const COORD3 point(7.0f, 1.0f, 0.0f);
    mAV.OnMeleeHit(player, &zombie, nullptr, 0, 5.0f, 0);             // an actor's punch
    mAV.OnNotify60(0, word(&zombie), 0, 1, 0, 0);                     // another zombie's blow
    mAV.OnBossDamagedNPC(player, &victim, nullptr, 10, 0.0f, &point);  // no damage, no sound
    // The same kind of blow as above but with damage, so it sounds, and at the given point rather
    // than at the victim.
    mAV.OnNotify66(player, &victim, nullptr, 10, 2.0f, &point);
    mAV.OnWeaponHitObjectA(word(player), word(&victim), 0, 1, std::bit_cast<uint32_t>(3.0f), 0);
    // A missing attacker silences this notification, whereas the zombie's blow above sounds with
    // an attacker of 0.
    mAV.OnBossHitByNPC(nullptr, &victim, nullptr, 10, 2.0f, &point);  // no attacker
    mAV.OnMeleeHit(player, nullptr, nullptr, 0, 5.0f, 0);
    // Four of the seven calls sound. The ones without damage, without an attacker and without a
    // zombie add nothing.
    EXPECT_EQ(Events(), (std::vector<std::string>{
                            "LegacyEvent:ZombieImpactLightPunch:fx_main", "LegacyEvent:ZombieImpactHeavyPunch:fx_main",
                            "LegacyEvent:CrunchZombieBack:fx_main", "LegacyEvent:ZombieImpactHeavyPunch:fx_main"}));
    const cAudioManager& audio = cAudioManager::Instance();
    // The first two events are both at the zombie, but an actor's punch is placed a little higher
    // than another zombie's blow.
    EXPECT_FLOAT_EQ(audio.GetPostedEvent(0)->GetPosition().y, 1.3716f);
    EXPECT_FLOAT_EQ(audio.GetPostedEvent(1)->GetPosition().y, 1.2192f);
    EXPECT_FLOAT_EQ(audio.GetPostedEvent(2)->GetPosition().x, 7.0f);
    EXPECT_FLOAT_EQ(audio.GetPostedEvent(3)->GetPosition().x, 5.0f);  // without a point, at the victim
    // A zombie's death cry at its death speed.
    cAudioManager::Instance().ClearPostedEvents();
    const COORD3 slow(17.9f, 0.0f, 0.0f);
    const COORD3 fast(0.0f, 18.0f, 0.0f);
    mAV.OnNotify160(&zombie, &slow);
    mAV.OnNotify160(&zombie, &fast);
    mAV.OnNotify160(&zombie, nullptr);
    // Just the call with speed 18 sounds; 17.9 is too slow, and a null velocity is ignored.
    EXPECT_EQ(Events(), (std::vector<std::string>{"Death::"}));
}

TEST_F(BodySounds, AnAttackFromTheDirtBikeRumblesAsTheBike) {
    // The pattern definitions have to exist and rumble has to be on before a hit, or there is
    // nothing for IsRumblePlaying to find.
    CreateRumbleDefinitions();
    SetRumbleOff(false);
    player->mControllerIndex = 1;
    cHeldItem bike;
    bike.SetName("KXRBike", 7);
    tDynamicPropTransform transform;
    cDynamicProp owner(nullptr, &transform, 1);
    owner.mItemDef = &bike;
    cVehicle vehicle(&owner);
    // The bike is reached from the player through the vehicle, its owner prop and that prop's
    // item, whose name selects the pattern.
    player->GetStatusInfo().mVehicle = &vehicle;
    testsupport::cLoneZombie zombie;
    mAV.OnMeleeHit(player, &zombie, nullptr, 48, 5.0f, 0);
    // The vehicle is local to this test, so the player lets go of it before the test ends.
    player->GetStatusInfo().mVehicle = nullptr;
    EXPECT_TRUE(IsRumblePlaying(1, 9));
    // Pattern 2 is what hit type 48 gives on foot, so it must be absent when the bike's pattern 9
    // plays.
    EXPECT_FALSE(IsRumblePlaying(1, 2));
    StopAllRumble();
    SetRumbleOff(true);
    DestroyRumbleDefinitions();
}

// A survivor who became a zombie is no longer tracked by it once that zombie is killed.
TEST_F(BodySounds, AKilledZombieForgetsTheSurvivorItWas) {
    // Just the address matters: it serves as a distinct identity for the survivor, and the test
    // compares it as a pointer.
    char record = 0;
    const auto* survivor = reinterpret_cast<const cAssetFactoryObject*>(&record);
    ASSERT_EQ(mAV.TrackZombifiedSurvivor(survivor, 12, 32), 1);
    testsupport::cLoneZombie zombie;
    // Must equal the index given to TrackZombifiedSurvivor, as the kill finds the record by it.
    zombie.mZombieIndex = 12;
    mAV.OnNotify61(player, nullptr, nullptr, &zombie, 0);
    // The record loses its zombie but keeps its survivor, so the link is cut without dropping the
    // entry.
    EXPECT_EQ(mAV.GetPendingRecord(0).mZombieIndex, -1);
    EXPECT_EQ(mAV.GetPendingRecord(0).mSurvivor, survivor);
}

TEST_F(BodySounds, TheSurvivorSubtitleLastsByItsLength) {
    // The subtitle box reads the line's text from its data and its object word as an actor.
    struct cLineRecorder : cAVListener {
        void OnAVEvent(const tAVEvent* event) override {
            // Other event kinds fail the cast and are skipped. A copy is kept, so the checks do
            // not depend on the event outliving the call.
            if (const auto* line = dynamic_cast<const tAVSubtitleEvent*>(event)) mLines.push_back(*line);
        }
        std::vector<tAVSubtitleEvent> mLines;
    } recorder;
    mAV.AddListener(&recorder);
    mAV.ShowSurvivorSubtitle(3, 1234, 35);
    // The recorder is a local object, so it is taken off the list before it goes out of scope.
    mAV.RemoveListener(&recorder);
    EXPECT_FLOAT_EQ(mAV.GetSubtitleTimer(), 2.06f);
    ASSERT_EQ(recorder.mLines.size(), 1u);
    EXPECT_EQ(recorder.mLines[0].mSpeaker, 3);
    EXPECT_EQ(recorder.mLines[0].mData, 1234);
    // The line's number travels in the data word, and the object stays null so that a listener
    // does not take the number for an actor.
    EXPECT_EQ(recorder.mLines[0].mObject, nullptr);
    EXPECT_FALSE(recorder.mLines[0].mClear);
}

TEST_F(BodySounds, AttackRumbleByHitTypeVehicleAndPattern) {
    CreateRumbleDefinitions();
    SetRumbleOff(false);
    player->mControllerIndex = 1;
    // With 32 as the last argument the hit type and vehicle choose the pattern: 48 gives 2, or 9
    // on the bike. The value 5 further down is played as the pattern itself.
    mAV.RumbleForAttack(player, 48, nullptr, 32);
    EXPECT_TRUE(IsRumblePlaying(1, 2));
    mAV.RumbleForAttack(player, 48, "KXRBike", 32);
    EXPECT_TRUE(IsRumblePlaying(1, 9));
    mAV.RumbleForAttack(player, 48, nullptr, 5);
    EXPECT_TRUE(IsRumblePlaying(1, 5));
    // A player controlled elsewhere must not shake a local controller, so the next call starts
    // nothing.
    player->mNotLocallyControlled = true;
    mAV.RumbleForAttack(player, 1, nullptr, 32);
    EXPECT_FALSE(IsRumblePlaying(1, 8));
    StopAllRumble();
    SetRumbleOff(true);
    DestroyRumbleDefinitions();
}

}  // namespace

TEST_F(BodySounds, ACharacterVoiceLineCarriesTheActorsContextAndPlace) {
    // Three different coordinates, so a mixed-up axis would show in the checks below.
    player->SetPosition({4.0f, 1.0f, -2.0f});
    PlayCharacterAudioEvent("VardoComboFail", player);
    // A missing name or a missing actor posts nothing, so the count stays at one.
    PlayCharacterAudioEvent(nullptr, player);            // nothing
    PlayCharacterAudioEvent("VardoComboFail", nullptr);  // nothing
    ASSERT_EQ(cAudioManager::Instance().GetPostedEventCount(), 1);
    const cAudioEvent* line = cAudioManager::Instance().GetPostedEvent(0);
    EXPECT_STREQ(line->GetName(), "VardoComboFail");
    EXPECT_EQ(line->FindVariable("ContextInstance")->AsHash(), HashName("Player"));
    EXPECT_EQ(line->FindVariable("characterNameID")->AsInt(), 1);
    EXPECT_EQ(line->FindVariable("IsRemote")->AsInt(), 0);
    EXPECT_TRUE(line->HasPosition());
    EXPECT_FLOAT_EQ(line->GetPosition().x, 4.0f);
    EXPECT_FLOAT_EQ(line->GetPosition().z, -2.0f);
}

// The remote flag marks a remote player only; an NPC owned by another machine is not one.
TEST_F(BodySounds, ACharacterVoiceLineIsRemoteOnlyForARemotePlayer) {
    cNPCActor* npc = mWorld.Scene().GetNPC(0);
    ASSERT_NE(npc, nullptr);
    cPlayerActor other(&mWorld.Scene(), 1, 1);
    npc->SetOwner(other);
    // Confirms the setup first: the NPC does count as remote, so the 0 expected for its line is
    // not just the answer for a local actor.
    ASSERT_TRUE(npc->IsRemote());
    PlayCharacterAudioEvent("VardoComboFail", npc);
    player->mNotLocallyControlled = true;
    PlayCharacterAudioEvent("VardoComboFail", player);
    ASSERT_EQ(cAudioManager::Instance().GetPostedEventCount(), 2);
    EXPECT_EQ(cAudioManager::Instance().GetPostedEvent(0)->FindVariable("IsRemote")->AsInt(), 0);
    // The player's line gives 1 after mNotLocallyControlled is set, while the remote NPC's line
    // gives 0.
    EXPECT_EQ(cAudioManager::Instance().GetPostedEvent(1)->FindVariable("IsRemote")->AsInt(), 1);
}
