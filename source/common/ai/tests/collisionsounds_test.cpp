// The contact sound rules: surface names and classes (also for indices from peers outside the table),
// banks, the size sound and which props break static parts.
#include "source/common/ai/avmanager/collisionsounds.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace {

using namespace collisionsounds;

// The table runs from 0 to 32, and 14 is a real entry although its text says otherwise. Outside
// the table the name is null, so a caller has to check it, but the class is still a usable string.
TEST(CollisionSounds, SurfaceNamesAndClassesAndIndicesOutsideTheTable) {
    EXPECT_STREQ(GetSurfaceName(0), "Generic");
    EXPECT_STREQ(GetSurfaceName(14), "--Invalid--");
    EXPECT_STREQ(GetSurfaceName(32), "BankMachine");
    // 33 is the first index past the end and -1 the last before the start; the two extremes catch
    // a bounds check that overflows or looks at one side only.
    for (int32_t surface : {33, -1, INT_MIN, INT_MAX}) {
        EXPECT_EQ(GetSurfaceName(surface), nullptr) << surface;
        EXPECT_STREQ(GetSurfaceClass(surface), "HardSurface") << surface;
    }
    for (int32_t soft : {4, 5, 7, 18, 28}) EXPECT_STREQ(GetSurfaceClass(soft), "SoftSurface") << soft;
    EXPECT_STREQ(GetSurfaceClass(11), "Water");
    for (int32_t hard : {0, 6, 10, 27, 32}) EXPECT_STREQ(GetSurfaceClass(hard), "HardSurface") << hard;
}

// The suffix depends on the AUDIO_P_BANK bit alone; another bit such as AUDIO_SOFT leaves the name
// as it is.
TEST(CollisionSounds, BanksTakeThePVariantAndEmptyOrUnderscoreNamesAreMissing) {
    char bank[BANK_NAME_LENGTH];
    EXPECT_TRUE(FormatBankName("fx_chair", AUDIO_P_BANK, bank));
    EXPECT_STREQ(bank, "fx_chair_p");
    EXPECT_TRUE(FormatBankName("fx_chair", AUDIO_SOFT, bank));
    EXPECT_STREQ(bank, "fx_chair");
    // The cast gives the null the same type as the literals, which the braced list needs in order
    // to deduce one element type.
    for (const char* missing : {"_none", "", static_cast<const char*>(nullptr)}) {
        EXPECT_FALSE(FormatBankName(missing, AUDIO_P_BANK, bank));
        // The buffer still held "fx_chair" from the call above, so a failed call has to empty it
        // or a caller would go on with the old bank.
        EXPECT_STREQ(bank, "");
    }
    const std::string longName(200, 'a');
    EXPECT_TRUE(FormatBankName(longName.c_str(), AUDIO_P_BANK, bank));
    // A name that is too long is cut to fit with its terminator and still reported as success.
    EXPECT_EQ(std::string(bank).size(), static_cast<size_t>(BANK_NAME_LENGTH - 1));
}

// The volume is taken with 0.1 added to each side: 1.1 x 1.1 x 0.6 = 0.726 is medium, and 0.3 x
// 0.3 x 0.3 = 0.027 is small. The 0.95 cube is large at 1.05^3 = 1.158, where its bare volume
// would be 0.857.
TEST(CollisionSounds, TheSizeSoundGoesByVolumeOnGrassAndGlassOnly) {
    char name[BANK_NAME_LENGTH];
    ASSERT_TRUE(FormatSizeSound(SURFACE_GRASS, 1.0f, 1.0f, 0.5f, name));
    EXPECT_STREQ(name, "MediumPropHitGrass");
    ASSERT_TRUE(FormatSizeSound(SURFACE_GLASS, 0.95f, 0.95f, 0.95f, name));  // 1.05^3 with the margin
    EXPECT_STREQ(name, "LargePropHitGlass");
    ASSERT_TRUE(FormatSizeSound(SURFACE_GRASS, 0.2f, 0.2f, 0.2f, name));
    EXPECT_STREQ(name, "SmallPropHitGrass");
    // A surface inside the table but neither grass nor glass is refused in the same way as one
    // outside it.
    EXPECT_FALSE(FormatSizeSound(1, 1.0f, 1.0f, 1.0f, name));
    EXPECT_FALSE(FormatSizeSound(99, 1.0f, 1.0f, 1.0f, name));
}

// The second argument is the weight and the third the speed. A weight of 5 fails even at speed 10,
// while 6 passes at 4.01 but not at exactly 4, so the speed has to be above the limit.
TEST(CollisionSounds, ListedPropsBreakPartsAtAnySpeedOthersNeedWeightAndSpeed) {
    EXPECT_TRUE(BreaksStaticPart("Golfball", 0.1f, 0.0f));
    EXPECT_TRUE(BreaksStaticPart("BowlingPin", 1.0f, 0.0f));
    EXPECT_FALSE(BreaksStaticPart("Chair", 5.0f, 10.0f));
    EXPECT_TRUE(BreaksStaticPart("Chair", 6.0f, 4.01f));
    EXPECT_FALSE(BreaksStaticPart("Chair", 6.0f, 4.0f));
    // A null name has to get past the lookup in the list; a weight of 1 then fails despite the
    // speed.
    EXPECT_FALSE(BreaksStaticPart(nullptr, 1.0f, 100.0f));
}

// Both the bit and a non-empty name are needed; lacking either gives "Generic".
TEST(CollisionSounds, BulletTypeIsTheItemsOnlyWithItsBit) {
    EXPECT_STREQ(GetBulletType("Keg", AUDIO_BULLET_TYPE), "Keg");
    EXPECT_STREQ(GetBulletType("Keg", 0), "Generic");
    EXPECT_STREQ(GetBulletType("", AUDIO_BULLET_TYPE), "Generic");
}

}  // namespace

// ---- The AV manager's contact sounds ----

#include "library/audiolib/testing/audiotesting.h"
#include "library/systemlib/testing/testsupport.h"
#include "source/common/ai/avmanager/avmanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/vehicle.h"
#include "source/common/ai/environmentmanager/tests/testgameobject.h"
#include "source/common/assets/assetfactoryobjects/item/baseitem.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/audio/audiomanager.h"

namespace {

class cSoundItem : public cPhysicsItem {};

// Two props, a pillow and a teddy, are dressed with sound items and fed to the AV manager. The
// tests then read back what it asked of the audio manager, so no sound has to be played.
class ContactSounds : public ::testing::Test {
protected:
    // The events read back are messages: their fields come from these pools.
    cAudioMessagingScope mAudioPools{GameEventTestPools()};

    void SetUp() override {
        // The audio manager is one instance for the whole process, so requests and events left by
        // an earlier test would be counted in this one.
        cAudioManager::Instance().ClearPropAudio();
        cAudioManager::Instance().ClearPostedEvents();
        Dress(mItemA, mStemA, mBankA, AUDIO_SOFT);
        Dress(mItemB, mStemB, mBankB, AUDIO_SOFT | AUDIO_P_BANK);
        mA.mItemDef = &mItemA;
        mB.mItemDef = &mItemB;
    }
    // The item keeps pointers to the fixture's names, not copies, so a later Set on a bank name
    // changes the item's bank at once.
    static void Dress(cSoundItem& item, cStringName& stem, cStringName& bank, uint32_t bits) {
        item.mAudioItemName = &stem;
        item.mAudioFilename = &bank;
        item.mAudioActionBits = static_cast<int32_t>(bits);
    }
    // Gives the requests in the order they were made, as "name@bank". The loop ends at the first
    // index for which the audio manager returns null.
    static std::vector<std::string> Played() {
        std::vector<std::string> played;
        const cAudioManager& audio = cAudioManager::Instance();
        for (int32_t i = 0; const tPropAudioRequest* request = audio.GetPropAudio(i); ++i) {
            played.push_back(std::string(request->mName) + "@" + request->mBank);
            // The hash has to be made from the final bank name, suffix included, or it would not
            // match the bank that is asked for.
            EXPECT_EQ(request->mFileHash, cAudioManager::CreateFileHash(request->mName, request->mBank));
        }
        return played;
    }
    cAVManager mAV{nullptr};
    cStringName mStemA{"Pillow"};
    cStringName mBankA{"fx_pillow"};
    cStringName mStemB{"Teddy"};
    cStringName mBankB{"fx_teddy"};
    cSoundItem mItemA;
    cSoundItem mItemB;
    cDynamicProp mA{nullptr, nullptr, 0};
    cDynamicProp mB{nullptr, nullptr, 1};
};

// Each sound joins a prop's own stem to the class of what it struck, so a prop's softness shows in
// the other one's sound.
TEST_F(ContactSounds, TwoSoftPropsEachPlayTheirSoftSound) {
    mAV.DynamicPropCollidedWithDynamicProp(&mA, &mB, {0, 0, 0});
    EXPECT_EQ(Played(), (std::vector<std::string>{"PillowHitSoftSurface@fx_pillow", "TeddyHitSoftSurface@fx_teddy_p"}));
    // Clearing all bits makes the teddy hard and drops its bank suffix. The pillow now sounds
    // hard, while the teddy, still striking a soft pillow, keeps its soft sound.
    mItemB.mAudioActionBits = 0;
    cAudioManager::Instance().ClearPropAudio();
    mAV.DynamicPropCollidedWithDynamicProp(&mA, &mB, {0, 0, 0});
    EXPECT_EQ(Played(), (std::vector<std::string>{"PillowHitHardSurface@fx_pillow", "TeddyHitSoftSurface@fx_teddy"}));
}

TEST_F(ContactSounds, APropWithoutABankPlaysNothing) {
    // Only the pillow falls silent; a missing bank on one side must not stop the other side's
    // sound.
    mBankA.Set("_none");
    mAV.DynamicPropCollidedWithDynamicProp(&mA, &mB, {0, 0, 0});
    EXPECT_EQ(Played(), (std::vector<std::string>{"TeddyHitSoftSurface@fx_teddy_p"}));
    // Without an item there is neither stem nor bank, and the call returns false instead of
    // reading through the null.
    mA.mItemDef = nullptr;
    EXPECT_FALSE(mAV.PlayPropContactSound(&mA, "HardSurface", {0, 0, 0}, "test"));
}

// A prop touches many times a second: a prop without a bank is said once for its item, not at every
// contact; its item said, another item without a bank is still said.
TEST_F(ContactSounds, APropWithoutABankIsSaidOnceForItsItem) {
    testsupport::cFinalSwitch logging(0);
    mBankA.Set("_none");
    testing::internal::CaptureStdout();
    for (int32_t contact = 0; contact < 5; ++contact) mAV.DynamicPropCollidedWithDynamicProp(&mA, &mB, {0, 0, 0});
    mBankB.Set("_none");
    // The pillow has now failed ten times and the teddy five, and the log must hold two lines, one
    // for each item.
    for (int32_t contact = 0; contact < 5; ++contact) mAV.DynamicPropCollidedWithDynamicProp(&mA, &mB, {0, 0, 0});
    const std::string log = testing::internal::GetCapturedStdout();
    const auto count = [&log](const std::string& text) {
        size_t n = 0;
        for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++n;
        return n;
    };
    EXPECT_EQ(count("No AudioFileName for prop = "), 2u) << log;
}

// Grass gives two requests, the class sound from the prop's own bank and the size sound from
// fx_main. Surface 99 gets the hard sound and no size sound, even with a box passed in.
TEST_F(ContactSounds, StaticContactsSoundByClassAndGrassAddsTheSizeSound) {
    const float box[3] = {1.0f, 1.0f, 0.5f};
    mAV.DynamicPropCollidedWithStaticProp(&mA, SURFACE_GRASS, {0, 0, 0}, &box);
    mAV.DynamicPropCollidedWithStaticProp(&mA, 99, {0, 0, 0}, &box);  // a surface from outside the table
    // The box may be null for a surface that has no size sound.
    mAV.DynamicPropCollidedWithStaticProp(&mA, SURFACE_WATER, {0, 0, 0}, nullptr);
    EXPECT_EQ(Played(), (std::vector<std::string>{"PillowHitSoftSurface@fx_pillow", "MediumPropHitGrass@fx_main",
                                                  "PillowHitHardSurface@fx_pillow", "PillowHitWater@fx_pillow"}));
}

// Surface 10 has a name and -7 has none; the second call also has no prop, so its bullet type
// falls back to "Generic".
TEST_F(ContactSounds, BulletImpactsNameTheSurfaceOnlyWhenItHasAName) {
    mItemA.mAudioActionBits = static_cast<int32_t>(AUDIO_BULLET_TYPE);
    mAV.PlayBulletImpactSound(&mA, 10, {1, 2, 3});
    mAV.PlayBulletImpactSound(nullptr, -7, {1, 2, 3});
    mAV.BulletHitOnMetal({0, 0, 0});
    const cAudioManager& audio = cAudioManager::Instance();
    ASSERT_EQ(audio.GetPostedEventCount(), 3);
    const cAudioEvent* first = audio.GetPostedEvent(0);
    EXPECT_STREQ(first->GetName(), "BulletHit");
    // Variables hold hashes and not text, so the expected names are hashed before comparing.
    EXPECT_EQ(first->FindVariable("SurfaceType")->AsHash(), HashName("MetalSolid"));
    EXPECT_EQ(first->FindVariable("BulletType")->AsHash(), HashName("Pillow"));
    const cAudioEvent* second = audio.GetPostedEvent(1);
    // The variable is left out altogether, not sent with an empty value.
    EXPECT_EQ(second->FindVariable("SurfaceType"), nullptr);
    EXPECT_EQ(second->FindVariable("BulletType")->AsHash(), HashName("Generic"));
    EXPECT_FLOAT_EQ(audio.GetPostedEvent(2)->GetVolume(), 1.5f);
    EXPECT_EQ(audio.GetPostedEvent(2)->FindVariable("BulletType")->AsHash(), HashName("SixShooter"));
}

// Six calls make five events, since the first detach has no attach bit and stays silent. The big
// body hit uses the bank without its suffix although the P bit is set.
TEST_F(ContactSounds, PickUpAttachDetachAndDetonationSounds) {
    mItemA.mAudioActionBits = static_cast<int32_t>(AUDIO_P_BANK);
    tDynamicPropTransform transform;
    transform.mPosition = COORD3(1.0f, 2.0f, 3.0f);
    cDynamicProp prop(nullptr, &transform, 2);
    prop.mItemDef = &mItemA;
    cGameActor actor(nullptr);
    mAV.OnPlayerTookObject(&actor, &prop);
    mAV.OnNotify131(&actor, &prop);
    mAV.OnNotify20(&actor, &prop, nullptr);  // no attach bit: the big body hit, raw bank
    mAV.OnPropLeftZombie(&prop, nullptr);    // no attach bit: silent
    // This replaces the bits and does not add to them, so the P bit is gone and the last two banks
    // have no suffix either.
    mItemA.mAudioActionBits = static_cast<int32_t>(AUDIO_BODY_ATTACH);
    mAV.OnNotify20(&actor, &prop, nullptr);
    mAV.OnPropLeftZombie(&prop, nullptr);
    std::vector<std::string> posted;
    const cAudioManager& audio = cAudioManager::Instance();
    for (int32_t i = 0; const cAudioEvent* event = audio.GetPostedEvent(i); ++i)
        posted.push_back(std::string(event->GetName()) + ":" + event->GetAsset() + ":" + event->GetBank());
    EXPECT_EQ(posted, (std::vector<std::string>{
                          "PropEvent:PillowPickup.sfx:fx_pillow_p", "PropEvent:PillowDetonate:fx_pillow_p",
                          "PropEvent:PillowHitBodyBig:fx_pillow", "PropEvent:PillowAttachBody:fx_pillow",
                          "PropEvent:PillowDetachBody:fx_pillow"}));
    // Event 1 is the detonation, which has to sound where the prop is.
    EXPECT_FLOAT_EQ(audio.GetPostedEvent(1)->GetPosition().z, 3.0f);
}

TEST_F(ContactSounds, VehiclesSoundHardAgainstWhatIsNotSoft) {
    // Assigning the P bit alone also removes AUDIO_SOFT, which leaves the pillow as the one soft
    // side.
    mItemB.mAudioActionBits = static_cast<int32_t>(AUDIO_P_BANK);  // the teddy is hard now
    tDynamicPropTransform transformA;
    tDynamicPropTransform transformB;
    cDynamicProp a(nullptr, &transformA, 2);
    cDynamicProp b(nullptr, &transformB, 3);
    a.mItemDef = &mItemA;
    b.mItemDef = &mItemB;
    // A vehicle's sound comes from the item of the prop it is built on, so these two sound as
    // pillow and teddy.
    cVehicle vehicleA(&a);
    cVehicle vehicleB(&b);
    // Each side sounds unless the other is soft.
    mAV.OnPropHitStatic(&vehicleA, &vehicleB, nullptr);
    EXPECT_EQ(Played(), (std::vector<std::string>{"PillowHitHardSurface@fx_pillow"}));
    cAudioManager::Instance().ClearPropAudio();
    // With nothing on the other side there is no softness to judge, and no sound is made.
    mAV.OnPropHitStatic(&vehicleA, nullptr, nullptr);
    EXPECT_TRUE(Played().empty());
    // A vehicle against a prop: the prop's hard sound, then the vehicle's unless the prop is soft.
    const auto word = [](const void* object) { return reinterpret_cast<tAIWord>(object); };
    mAV.OnVehiclePropHit(word(&vehicleA), word(&b), 0, 0);
    EXPECT_EQ(Played(), (std::vector<std::string>{"TeddyHitHardSurface@fx_teddy_p", "PillowHitHardSurface@fx_pillow"}));
    cAudioManager::Instance().ClearPropAudio();
    // The prop's sound does not depend on what it is itself, so the soft pillow still plays its
    // hard sound. It is the vehicle that stays silent, because what it struck is soft.
    mAV.OnVehiclePropHit(word(&vehicleB), word(&a), 0, 0);
    EXPECT_EQ(Played(), (std::vector<std::string>{"PillowHitHardSurface@fx_pillow"}));
}

// The game object told of pick-ups, and services that say who holds what.
class cPickUpObject : public testsupport::cTestGameObject {
public:
    using cTestGameObject::cTestGameObject;
    void OnPickedUp(cGameActor* actor) override { mTakers.push_back(actor); }
    std::vector<cGameActor*> mTakers;
};
class cHoldingServices : public cDynamicPropServices {
public:
    // The same answer for every prop and actor, so a test switches "already held" on and off with
    // one field.
    bool IsHeldBy(const cDynamicProp&, const cGameActor&) override { return mHeld; }
    bool mHeld = false;
};

// A throw restarts the prop's effects keyed 4, an attach to a body those keyed 8; no others.
TEST_F(ContactSounds, ThrowsAndBodyAttachesRestartTheirKeyedEffects) {
    // Slot 0 is keyed to the throw and slot 1 to the attach; slot 2 gets no key and has to stay
    // still through both.
    mItemA.mPropEffects[0].mOnCondition = 4;
    mItemA.mPropEffects[1].mOnCondition = 8;
    tDynamicPropTransform transform;
    cDynamicProp prop(nullptr, &transform, 2);
    prop.mItemDef = &mItemA;
    cGameActor actor(nullptr);
    mAV.OnPropThrown(0, reinterpret_cast<tAIWord>(&prop));
    EXPECT_EQ(prop.mEffectStates[0].mTriggered, 1);
    // Checked before the attach, since afterwards slot 1 is triggered and could no longer show
    // that the throw left it alone.
    EXPECT_EQ(prop.mEffectStates[1].mTriggered, 0);
    mAV.OnNotify20(&actor, &prop, nullptr);
    EXPECT_EQ(prop.mEffectStates[1].mTriggered, 1);
    EXPECT_EQ(prop.mEffectStates[2].mTriggered, 0);
    // A null prop leaves nothing to read back; the call just has to return.
    mAV.OnPropThrown(0, 0);
}

// Four calls give one sound and one notice to the game object: a missing actor, a missing prop and
// a prop already held each add nothing.
TEST_F(ContactSounds, APickUpSoundsAndTellsTheGameObjectUnlessTheActorHoldsThePropAlready) {
    tDynamicPropTransform transform;
    cDynamicProp prop(nullptr, &transform, 2);
    prop.mItemDef = &mItemA;
    cPickUpObject object(&prop);
    prop.SetExtension(&object);
    cGameActor actor(nullptr);
    cHoldingServices services;
    // This sets a pointer shared by all props to a local object, so it has to be put back before
    // the test returns.
    SetDynamicPropServices(&services);
    const auto word = [](auto* pointer) { return reinterpret_cast<tAIWord>(pointer); };
    mAV.OnActorTookObject(word(&actor), word(&prop));
    mAV.OnActorTookObject(0, word(&prop));
    mAV.OnActorTookObject(word(&actor), 0);
    services.mHeld = true;
    mAV.OnActorTookObject(word(&actor), word(&prop));
    SetDynamicPropServices(nullptr);
    // The object is declared after the prop and is destroyed first, so the prop must let go of it.
    // Both resets come before the ASSERT, which may leave the test early.
    prop.SetExtension(nullptr);
    const cAudioManager& audio = cAudioManager::Instance();
    ASSERT_EQ(audio.GetPostedEventCount(), 1);
    EXPECT_STREQ(audio.GetPostedEvent(0)->GetAsset(), "PillowPickup.sfx");
    EXPECT_EQ(object.mTakers, (std::vector<cGameActor*>{&actor}));
}

}  // namespace
