// The game's answers to a combo station, in a started game scene with nothing faked: the stove's
// flame over a heated pan is a real effect that stops when the pan is taken off; an explosive's fuse
// is what the station reads and resets; the scene's actors answer for themselves.
#include "source/common/ai/gameservices/combostationservices.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "library/audiolib/testing/audiotesting.h"
#include "library/frontendlib/common/festringtable.h"
#include "library/frontendlib/testing/festringtesting.h"
#include "library/renderlib/common/particleeffectmanager.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/avmanager/avevent.h"
#include "source/common/ai/avmanager/avmanager.h"
#include "source/common/ai/effectspawner/effectspawner.h"
#include "source/common/ai/environmentmanager/combostation.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/explosive.h"
#include "source/common/ai/environmentmanager/gameobjectfactory.h"
#include "source/common/ai/environmentmanager/tests/testitems.h"
#include "source/common/assets/assetfactoryobjects/item/gameobjectitems.h"
#include "source/common/assets/assetfactoryobjects/item/simpleitems.h"
#include "source/common/assets/assetfactoryobjects/item/weapon/weaponitems.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/assets/gameactors/tests/animstatefixture.h"
#include "source/common/audio/audiomanager.h"
#include "source/common/core/tests/gametestworld.h"

namespace {

// Passed to GetParticleName to find the particle definition the stove test registers before it
// places the pan.
constexpr int32_t STOVE_FLAME = 163;

// The effects that burn: alive and not asked to stop (a stopped one dies out over its particles).
int32_t BurningEffects() {
    int32_t count = 0;
    // The walk ends at the first slot for which the manager returns null, so no slot count is
    // needed here. The count is not narrowed to one kind of effect, so a caller has to compare it
    // with a figure taken beforehand.
    for (int32_t slot = 0; const tParticleEffectInstance* instance = cParticleEffectManager::GetInstanceOfSlot(slot);
         ++slot)
        if (instance->mBurstCount > 0 && (instance->mFlags & tParticleEffectInstance::FLAG_STOP_REQUESTED) == 0)
            ++count;
    return count;
}

// Member order matters on destruction, which runs from the last member to the first: mWorld goes
// before mOwned, so items outlive the world whose props were made from them, and the message
// pools, declared first, go last.
class ComboStationServicesTest : public ::testing::Test {
protected:
    // The events read back are messages: their fields come from these pools.
    cAudioMessagingScope mAudioPools{GameEventTestPools()};

    void SetUp() override {
        // The factory is a singleton that may already exist. The flag records whether this fixture
        // created it, so TearDown destroys only its own. It is created before the world.
        mOwnFactory = cGameObjectFactory::Instance() == nullptr;
        if (mOwnFactory) cGameObjectFactory::CreateInstance();
        mWorld = std::make_unique<gametest::cGameWorld>();
    }
    void TearDown() override {
        // Environment() reaches through mWorld, so the props must go while the world still stands;
        // the world follows and the factory comes last. mProps holds raw pointers: a test that
        // destroyed a prop from Make itself would leave a stale one here.
        for (cDynamicProp* prop : mProps) Environment()->DestroyPropByPointer(prop);
        mWorld.reset();
        if (mOwnFactory) cGameObjectFactory::DestroyInstance();
    }
    cScene& Scene() { return mWorld->Scene(); }
    cEnvironmentManager* Environment() { return Scene().GetAIManager()->GetEnvironmentManager(); }
    template <typename T>
    T* Own(const char* name) {
        std::unique_ptr<T> item = testsupport::MakeItem<T>(name);
        T* raw = item.get();
        // Ownership moves into the vector, while the raw pointer returned stays valid: growth of
        // the vector moves the unique_ptr, not the item it points to.
        mOwned.push_back(std::move(item));
        return raw;
    }
    cDynamicProp* Make(const cBaseItem& item, const COORD3& at) {
        tDynamicPropParams params;
        params.mItem = &item;
        params.mName = item.GetName();
        params.mPosition = at;
        cDynamicProp* prop = Environment()->CreateDynamicProp(params);
        // A failed creation is returned as null and not recorded, so TearDown sees only real props
        // and the test's own ASSERT_NE reports the failure.
        if (prop == nullptr) return nullptr;
        mProps.push_back(prop);
        prop->mTransform->mPosition = at;
        // No frame runs in this helper, so the ready bit is set by hand, and the |= keeps the
        // other bits of the word.
        prop->mTransform->mFlag2 |= tPropFlags::FLAG2_READY;
        return prop;
    }

    bool mOwnFactory = false;
    std::vector<std::unique_ptr<cBaseItem>> mOwned;
    std::unique_ptr<gametest::cGameWorld> mWorld;
    std::vector<cDynamicProp*> mProps;
};

TEST_F(ComboStationServicesTest, AHeatedPanOnTheStoveBurnsARealFlameThatGoesOutWhenThePanIsTakenOff) {
    cParticleEffectManager& particles = Scene().GetAIManager()->GetEffectSpawner()->GetParticleManager();
    // The definition is added to this scene's own particle manager before the pan is placed. A
    // negative result stops the test here, ahead of the counts that depend on the flame.
    ASSERT_GE(particles.AddDefinition(cEffectSpawner::GetParticleName(STOVE_FLAME)), 0);
    cComboStationItem* stoveItem = Own<cComboStationItem>("Stove");
    // The type is set on the item before Make, so the prop is created from an item that already
    // says it is a stove.
    stoveItem->mPropType = cComboStation::TYPE_STOVE;
    cDynamicProp* stove = Make(*stoveItem, COORD3(2.0f, 0.0f, 2.0f));
    cDynamicProp* pan = Make(*Own<cPhysicsItem>("Pan_heat"), COORD3(0.0f, 0.0f, 0.0f));
    ASSERT_NE(stove, nullptr);
    ASSERT_NE(pan, nullptr);
    cComboStation* station = stove->GetExtension() != nullptr ? stove->GetExtension()->AsComboStation() : nullptr;
    ASSERT_NE(station, nullptr);
    // Taken before the pan is placed, so both later checks are relative. With 0 effects burning
    // the figures run 0, 1, 0; with 2 already burning they would run 2, 3, 2.
    const int32_t burning = BurningEffects();
    station->OnItemPlaced(Scene().GetPlayer(0), 0, pan);
    EXPECT_EQ(BurningEffects(), burning + 1) << "the flame burns under the pan";
    station->ReleaseSlot(0);
    // The drop shows at once, without running frames, because BurningEffects skips an instance
    // whose stop has been requested even if its particles are still dying out.
    EXPECT_EQ(BurningEffects(), burning) << "and goes out with it";
}

TEST_F(ComboStationServicesTest, TheStationReadsAndResetsAnExplosivesFuseAndTheActorsAnswerForThemselves) {
    cDynamicProp* grenade = Make(*Own<cExplosiveItem>("Grenade"), COORD3(0.0f, 0.0f, 0.0f));
    cDynamicProp* crate = Make(*Own<cPhysicsItem>("Crate"), COORD3(1.0f, 0.0f, 0.0f));
    ASSERT_NE(grenade, nullptr);
    ASSERT_NE(crate, nullptr);
    cExplosive* explosive = grenade->GetExtension() != nullptr ? grenade->GetExtension()->AsExplosive() : nullptr;
    ASSERT_NE(explosive, nullptr);
    cComboStationServices& services = GetComboStationServices();
    EXPECT_EQ(services.GetFireState(*grenade), cExplosive::FUSE_IDLE);
    explosive->Ignite(5.0f);
    EXPECT_GT(services.GetFireState(*grenade), 0) << "lit";
    services.ResetFireState(*grenade);
    // Read from the explosive itself and not through the services, which proves that the reset
    // reached the real fuse.
    EXPECT_EQ(explosive->GetFuseState(), cExplosive::FUSE_IDLE);
    EXPECT_EQ(services.GetFireState(*crate), 0) << "a crate has no fuse";

    cGameActor* player = Scene().GetPlayer(0);
    ASSERT_NE(player, nullptr);
    EXPECT_TRUE(services.IsLocal(*player));
    // The flag is a negative: true means the player is driven elsewhere, so IsLocal has to return
    // its opposite. It is put back before the animation checks on the same player.
    player->mNotLocallyControlled = true;
    EXPECT_FALSE(services.IsLocal(*player)) << "another machine's player";
    player->mNotLocallyControlled = false;
    PutInAnimState(player, 74);
    EXPECT_TRUE(services.IsInAnimState(*player, 74));
    EXPECT_FALSE(services.IsInAnimState(*player, 75));
}

// The build animation entered reaches the audio-visual manager as its combo station notice.
TEST_F(ComboStationServicesTest, TheBuildStartedReachesTheAudioVisualManager) {
    struct cRecorder : cAVListener {
        // Only the id is copied out; the event pointer is not kept beyond the call.
        void OnAVEvent(const tAVEvent* event) override { mIds.push_back(event->mId); }
        std::vector<int32_t> mIds;
    } recorder;
    cAVManager* av = Scene().GetAIManager()->GetAVManager();
    ASSERT_NE(av, nullptr);
    av->AddListener(&recorder);
    cDynamicProp* bench = Make(*Own<cPhysicsItem>("Bench"), COORD3(0.0f, 0.0f, 0.0f));
    cGameActor* player = Scene().GetPlayer(0);
    ASSERT_NE(bench, nullptr);
    ASSERT_NE(player, nullptr);
    GetComboStationServices().NotifyBuildStarted(*player, *bench);
    // The manager was given the address of a local object, so the recorder is taken off before it
    // goes out of scope.
    av->RemoveListener(&recorder);
    // The notice has to be among the recorded ids but need not be alone, so other events raised by
    // the same call do not fail the test.
    EXPECT_NE(std::find(recorder.mIds.begin(), recorder.mIds.end(), static_cast<int32_t>(cAVManager::AV_EVENT_COMBO_STATION)),
              recorder.mIds.end());
}

}  // namespace

// The station's prompt texts come from the front end's string table, the prompt's one lookup.
TEST_F(ComboStationServicesTest, TheStationsTextsComeFromTheFrontEndsStringTable) {
    const tFEStringEntry table[] = {{COMBO_TEXT_COMBINE, "Combine"}, {COMBO_TEXT_PLACE, "Place"}};
    ASSERT_TRUE(festringtesting::SetTable(table, 2));
    cGameComboStationServices services;
    EXPECT_STREQ(services.GetString(COMBO_TEXT_PLACE), "Place");
    EXPECT_STREQ(services.GetString(COMBO_TEXT_COMBINE), "Combine");
    // An id without an entry, here 0 and 99999999, yields a single space, neither null nor an
    // empty string.
    EXPECT_STREQ(services.GetString(0), " ");
    EXPECT_STREQ(services.GetString(99999999), " ");
    // The table is a local array, so the front end is pointed away from it before the test
    // returns.
    festringtesting::SetTable(nullptr, 0);
}

// The station's voice line is the actor's character sound event.
TEST_F(ComboStationServicesTest, TheStationsSpeechIsTheActorsCharacterSound) {
    cGameActor* player = Scene().GetPlayer(0);
    ASSERT_NE(player, nullptr);
    // The audio manager is a singleton, so events posted earlier would break the count of exactly
    // one below. The clearing at the end does the same service for whatever runs next.
    cAudioManager::Instance().ClearPostedEvents();
    GetComboStationServices().PlaySpeech(*player, "VardoComboFail");
    ASSERT_EQ(cAudioManager::Instance().GetPostedEventCount(), 1);
    const cAudioEvent* line = cAudioManager::Instance().GetPostedEvent(0);
    EXPECT_STREQ(line->GetName(), "VardoComboFail");
    EXPECT_EQ(line->FindVariable("characterNameID")->AsInt(), 1);
    cAudioManager::Instance().ClearPostedEvents();
}
