// The effect spawner: the id table and its variants, the cached lookups, the refusal of ids outside
// the table, the instance handles and the timed slots, over a particle manager of its own.
#include "source/common/ai/effectspawner/effectspawner.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "library/renderlib/common/particleeffectmanager.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/environmentmanager/prop.h"
#include "source/common/ai/tests/lonezombie.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/audio/audiomanager.h"
#include "source/common/core/tests/gametestworld.h"

namespace {

using gametest::cGameWorld;

// The hook lambdas capture nothing and read these two instead. SetUp puts the paint back to -1 but
// leaves the draw as the last case set it, so a case that depends on the draw sets it first.
float gRandom = 0.0f;
int32_t gPaintVariant = -1;

class EffectSpawner : public ::testing::Test {
protected:
    void SetUp() override {
        mSpawner.SetParticleManager(mParticles.get());
        tEffectAttachHooks hooks;
        hooks.mRandom = [] { return gRandom; };
        hooks.mPaintVariant = [](int32_t) { return gPaintVariant; };
        mSpawner.SetAttachHooks(hooks);
        gPaintVariant = -1;
        mZombie.mUpdateInfo = &mUpdate;
        // The pool is shared by every manager: each case starts on an empty one.
        mParticles->ResetAll();
    }
    // Every effect's definition; a burst lasts 10 s and its particles 1 s more, so that only stopped
    // effects end within a case.
    void RegisterAll() {
        // Ids are one-based, so the loop includes NUM_EFFECTS itself. Starting at 0 would pass
        // AddDefinition the null that GetParticleName gives for id 0.
        for (int32_t id = 1; id <= cEffectSpawner::NUM_EFFECTS; ++id) {
            cParticleEffect* definition =
                mParticles->GetDefinition(mParticles->AddDefinition(cEffectSpawner::GetParticleName(id)));
            definition->mBurstLength = 300;
            definition->mParticleLife = 1.0f;
        }
    }
    // The particle name the instance of a handle plays.
    std::string Started(int32_t handle) {
        // A dead or refused handle yields a readable "none", so a comparison fails with a message
        // instead of a null dereference. PositionOf has no such check and needs a live handle.
        const tParticleEffectInstance* instance = mParticles->GetEffect(handle);
        if (instance == nullptr) return "none";
        return instance->mDefinition->mName;
    }
    COORD3 PositionOf(int32_t handle) { return mParticles->GetEffect(handle)->mPosition; }
    // Update takes the running clock, not a step. Tick(0.0f) therefore runs an update without
    // moving time, which is enough to start bursts that are waiting.
    void Tick(float seconds) {
        mClock += seconds;
        mParticles->Update(mClock);
    }
    // Long enough for a stopped effect's last particles to go, well short of a running burst's end.
    void RunStoppedOut() {
        // Together the steps advance 2 s, more than the 1 s a particle lives and far less than the
        // 10 s of a burst. A case can run this twice, 4 s in all, and its unstopped effects are
        // still alive.
        Tick(0.5f);
        Tick(1.5f);
    }
    // Starts effect 5 with key 0, no bone and no offset. The result is a slot index or -1, not a
    // particle handle: the particle itself starts at the next Render, which fills the slot's
    // mInstance.
    int32_t Timed(cZombieInfo* zombie, cProp* prop, bool follow) {
        return mSpawner.SpawnTimed(5, 0, zombie, nullptr, prop, -1, COORD3(0.0f, 0.0f, 0.0f), follow, 0, -1, nullptr,
                                   -1);
    }

    cGameWorld mWorld;
    std::unique_ptr<cParticleEffectManager> mParticles = std::make_unique<cParticleEffectManager>();
    // The spawner takes the scene at construction, so mWorld has to be declared above it. Being
    // declared after mWorld and mParticles, it is also destroyed before both of them.
    cEffectSpawner mSpawner{&mWorld.Scene()};
    testsupport::cLoneZombie mZombie;
    tZombieUpdateInfo mUpdate;
    float mClock = 0.0f;
};

TEST_F(EffectSpawner, TheTableNamesEachIdsParticle) {
    const struct {
        int32_t mId;
        const char* mName;
    } cases[] = {{1, "bucketdrill_bld_c_4_unq"},
                 {154, "sparksdeath_env_bs_2_unq"},
                 {190, "electhunder_wpn_c_2"},
                 {269, "spraypaintgrn_wpn_dc_1"},
                 {370, "streetlight_env_c_2"}};
    for (const auto& c : cases) EXPECT_STREQ(cEffectSpawner::GetParticleName(c.mId), c.mName) << c.mId;
    // The table covers 1 to 370, so these ids fall just below it, just above it, and further out
    // on either side.
    for (int32_t id : {0, 371, -1, 511}) EXPECT_EQ(cEffectSpawner::GetParticleName(id), nullptr) << id;
    EXPECT_EQ(cEffectSpawner::FindEffectId("electhunder_wpn_c_2"), 190);
    EXPECT_EQ(cEffectSpawner::FindEffectId("streetlight_env_c_2"), 370);
    // A failed search gives 0, which can't be mistaken for a result because no effect has id 0.
    EXPECT_EQ(cEffectSpawner::FindEffectId("no_such_effect"), 0);
    EXPECT_EQ(cEffectSpawner::FindEffectId(nullptr), 0);
}

TEST_F(EffectSpawner, VariantsFollowTheDrawOrThePropsPaint) {
    RegisterAll();
    // In the first two rows of cases the draw picks the variant, whichever member of the group was
    // asked for: 176 with a draw of 0.6 plays 175. In the spray group the prop's paint decides
    // instead: 273 with paint 3 plays 269, and paint -1 leaves 271 as it is. Id 190 belongs to no
    // group, so neither the draw of 0.9 nor paint 2 changes it.
    const struct {
        int32_t mId;
        float mRandom;
        int32_t mPaint;
        int32_t mExpected;
    } cases[] = {
        {173, 0.1f, -1, 173}, {173, 0.3f, -1, 174}, {176, 0.6f, -1, 175}, {174, 0.9f, -1, 176},
        {189, 0.1f, -1, 198}, {189, 0.3f, -1, 197}, {189, 0.6f, -1, 196}, {189, 0.9f, -1, 208},
        {270, 0.0f, 0, 269},  {273, 0.0f, 3, 269},  {269, 0.0f, 1, 270},  {269, 0.0f, 2, 271},
        {269, 0.0f, 4, 273},  {269, 0.0f, 5, 272},  {271, 0.0f, -1, 271}, {190, 0.9f, 2, 190},
    };
    for (const auto& c : cases) {
        gRandom = c.mRandom;
        gPaintVariant = c.mPaint;
        // The last argument is the prop whose paint is asked for. The hook installed by SetUp
        // ignores it and answers with gPaintVariant, so 77 needs no real prop behind it.
        const int32_t handle = mSpawner.Spawn(c.mId, nullptr, -1, 0.0f, 0.0f, 0.0f, 0, 77);
        // Started returns a std::string, so this compares the characters of the names and not two
        // pointers.
        EXPECT_EQ(Started(handle), cEffectSpawner::GetParticleName(c.mExpected)) << c.mId << " " << c.mRandom;
    }
    // Without a prop the spray keeps its colour.
    gPaintVariant = 5;
    EXPECT_EQ(Started(mSpawner.Spawn(270, nullptr, -1, 0.0f, 0.0f, 0.0f, 0, -1)), "spraypaintred_wpn_dc_1");
}

TEST_F(EffectSpawner, OnlyTheSparksDeathCarriesItsSound) {
    RegisterAll();
    // This fixture does not clear the audio manager, which other cases share, so the counts are
    // compared with the value found here.
    const int32_t before = cAudioManager::Instance().GetPostedSoundCount();
    const int32_t sparks = mSpawner.Spawn(154, nullptr, -1, 1.0f, 2.0f, 3.0f, 0, -1);
    ASSERT_NE(sparks, -1);
    EXPECT_EQ(mParticles->GetEffect(sparks)->mDefinition->mStartCallbackData, 8);
    // The sound plays as the burst starts, at the next particle update.
    EXPECT_EQ(cAudioManager::Instance().GetPostedSoundCount(), before);
    // No time passes, but the update starts the burst and with it the definition's start callback.
    Tick(0.0f);
    EXPECT_EQ(cAudioManager::Instance().GetPostedSoundCount(), before + 1);
    EXPECT_EQ(cAudioManager::Instance().GetLastPostedSound(), 8);
    EXPECT_EQ(cAudioManager::Instance().GetLastPostedSoundPosition(), COORD3(1.0f, 2.0f, 3.0f));
    const int32_t other = mSpawner.Spawn(155, nullptr, -1, 0.0f, 0.0f, 0.0f, 0, -1);
    // The callback belongs to the definition. Effect 155 has none, so the next update leaves the
    // count at before + 1.
    EXPECT_EQ(mParticles->GetEffect(other)->mDefinition->mStartCallback, nullptr);
    EXPECT_EQ(mParticles->GetEffect(other)->mDefinition->mStartCallbackData, -1);
    Tick(0.1f);
    EXPECT_EQ(cAudioManager::Instance().GetPostedSoundCount(), before + 1);
    // A sound event given with the spawn plays at the effect's position.
    mSpawner.Spawn(155, nullptr, 31, 4.0f, 5.0f, 6.0f, 0, -1);
    // There is no Tick in between: a sound passed to Spawn is posted during the call, unlike the
    // one carried by the definition, which waits for the burst.
    EXPECT_EQ(cAudioManager::Instance().GetLastPostedSound(), 31);
    EXPECT_EQ(cAudioManager::Instance().GetLastPostedSoundPosition(), COORD3(4.0f, 5.0f, 6.0f));
}

TEST_F(EffectSpawner, AMissingParticleIsLookedForOnceButByNameEveryTime) {
    // Nothing is registered in this case, so the first spawn searches and fails. The failure is
    // remembered for the id, and the second spawn returns -1 without another search.
    EXPECT_EQ(mSpawner.Spawn(5, nullptr, -1, 0.0f, 0.0f, 0.0f, 0, -1), -1);
    EXPECT_EQ(mSpawner.Spawn(5, nullptr, -1, 0.0f, 0.0f, 0.0f, 0, -1), -1);
    EXPECT_EQ(mParticles->GetSearchCount(), 1);
    EXPECT_EQ(mSpawner.SpawnByName("victim_bld_bs_3", nullptr, COORD3(0.0f, 0.0f, 0.0f), 0, -1), -1);
    EXPECT_EQ(mSpawner.SpawnByName("victim_bld_bs_3", nullptr, COORD3(0.0f, 0.0f, 0.0f), 0, -1), -1);
    // The spawn by name keeps no such memory: 1 search from the ids plus 2 from the two calls by
    // name makes 3.
    EXPECT_EQ(mParticles->GetSearchCount(), 3);
}

TEST_F(EffectSpawner, IdsOutsideTheTableAreRefusedBeforeAnyLookup) {
    RegisterAll();
    for (int32_t id : {0, -1, -300, 371, 511, 0x7fffffff}) {
        EXPECT_EQ(mSpawner.Spawn(id, nullptr, -1, 0.0f, 0.0f, 0.0f, 0, -1), -1) << id;
        // Slot 0 on each round shows that the refused id before it took no slot.
        EXPECT_EQ(Timed(nullptr, nullptr, false), 0);  // a valid one still gets a slot
        EXPECT_EQ(mSpawner.SpawnTimed(id, 0, nullptr, nullptr, nullptr, -1, COORD3(0.0f, 0.0f, 0.0f), false, 0, -1,
                                      nullptr, -1),
                  -1)
            << id;
        // Empties the slot just taken, so that the next round can expect slot 0 again.
        mSpawner.Init();
    }
    // The valid timed spawns don't search either, because their particle is not looked up until
    // Render, and this case never renders.
    EXPECT_EQ(mParticles->GetSearchCount(), 0);
}

TEST_F(EffectSpawner, TheManagersWrappersScreenIdsAndForwardToTheParticles) {
    cAIManager& ai = *mWorld.Scene().GetAIManager();
    ASSERT_NE(ai.GetEffectSpawner(), nullptr);
    // The scene has an effect spawner of its own, separate from mSpawner. It is pointed at the
    // fixture's particles so that the results can be inspected here.
    ai.GetEffectSpawner()->SetParticleManager(mParticles.get());
    RegisterAll();
    // The two refusals differ. An id above the table is turned away by the wrapper with 0, while
    // id 0 comes back as -1. The wrapper taking axes answers 0 for id 0, so a caller can't test
    // for -1 alone.
    EXPECT_EQ(ai.SpawnEffect(371, nullptr, -1, 0.0f, 0.0f, 0.0f, 0, -1), 0);
    EXPECT_EQ(ai.SpawnEffect(0, nullptr, -1, 0.0f, 0.0f, 0.0f, 0, -1), -1);
    EXPECT_EQ(ai.SpawnEffectWithAxes(0, nullptr, -1, 0, -1, MATRIX44{}), 0);
    const MATRIX44 axes = MATRIX44::MakeTranslation(COORD3(1.0f, 2.0f, 3.0f));
    const int32_t handle = ai.SpawnEffectWithAxes(190, nullptr, -1, 0, -1, axes);
    ASSERT_NE(handle, -1);
    EXPECT_EQ(PositionOf(handle), COORD3(1.0f, 2.0f, 3.0f));
    ai.SetEffectTransform(handle, QUAT(), COORD3(4.0f, 5.0f, 6.0f));
    EXPECT_EQ(PositionOf(handle), COORD3(4.0f, 5.0f, 6.0f));
    ai.SetEffectParam(handle, 2.5f);
    const tParticleEffectInstance& instance = *mParticles->GetEffect(handle);
    // The parameter ends up as the end time of the newest burst.
    EXPECT_EQ(instance.mBurstEndTime[instance.GetNewestBurst()], 2.5f);
    Tick(0.0f);
    ai.StopEffect(handle);
    EXPECT_TRUE(mParticles->IsAlive(handle));  // its last particles still fly
    RunStoppedOut();
    // The clock has reached 2.0, short of the 2.5 set as the end time, so it is the stop that
    // ended the effect.
    EXPECT_FALSE(mParticles->IsAlive(handle));
    // An owner is told by its address alone; the value behind it plays no part.
    const int owner = 0;
    const int32_t named =
        ai.SpawnNamedEffect(cEffectSpawner::GetParticleName(190), &owner, COORD3(7.0f, 8.0f, 9.0f), 0);
    ASSERT_NE(named, -1);
    EXPECT_EQ(mParticles->GetEffect(named)->mOwner, &owner);
    EXPECT_EQ(mParticles->GetEffect(named)->mUserValue, -1);  // on no prop
    EXPECT_EQ(ai.SpawnNamedEffect("no_such_particle", &owner, COORD3(), 0), -1);
    EXPECT_EQ(ai.SpawnNamedEffect(nullptr, &owner, COORD3(), 0), -1);
    // The world is declared before mParticles and so outlives it. The scene's spawner must let go
    // of the manager before the fixture destroys it.
    ai.GetEffectSpawner()->SetParticleManager(nullptr);
}

TEST_F(EffectSpawner, HandlesCarryTheIndexLowAndTheGenerationHigh) {
    RegisterAll();
    const int32_t first = mSpawner.Spawn(10, nullptr, -1, 0.0f, 0.0f, 0.0f, 0, -1);
    EXPECT_EQ(first & 0xFFFF, 0);
    // The generation is not pinned to 1, since resetting the pool need not restart the numbering.
    // It has to be above 0.
    EXPECT_GT(first >> 16, 0);
    const int32_t second = mSpawner.Spawn(10, nullptr, -1, 0.0f, 0.0f, 0.0f, 0, -1);
    EXPECT_EQ(second & 0xFFFF, 1);
    Tick(0.0f);
    mParticles->StopEffect(first);
    RunStoppedOut();
    EXPECT_FALSE(mParticles->IsAlive(first));
    const int32_t again = mSpawner.Spawn(10, nullptr, -1, 0.0f, 0.0f, 0.0f, 0, -1);
    EXPECT_EQ(again & 0xFFFF, 0);
    // Generation 1 is followed by 2, and 0x7FFF by 0x7FFF % 0x7FFF + 1 = 1. Staying within 1 to
    // 0x7FFF keeps the top bit clear, so a valid handle is positive and can't equal -1.
    EXPECT_EQ(again >> 16, (first >> 16) % 0x7FFF + 1);  // generations wrap, skipping 0
    mParticles->StopEffect(first);                       // stale: ignored
    Tick(0.0f);
    RunStoppedOut();
    EXPECT_TRUE(mParticles->IsAlive(again));
    EXPECT_TRUE(mParticles->IsAlive(second));
}

TEST_F(EffectSpawner, SlotsStartOnTheRoundedTickAndAreTakenOverOnlyWhenOlder) {
    // There are 30 ticks to a second, rounded to the nearest: 0.0166 s is 0.498 ticks and gives 0,
    // 0.0167 s is 0.501 and gives 1, and 2.51 s is 75.3 and gives 75.
    const struct {
        float mSeconds;
        int32_t mTick;
    } ticks[] = {{0.0f, 0}, {0.0166f, 0}, {0.0167f, 1}, {1.0f, 30}, {2.51f, 75}};
    for (const auto& t : ticks) {
        mWorld.Scene().SetElapsedSeconds(t.mSeconds);
        EXPECT_EQ(mSpawner.GetSlot(Timed(nullptr, nullptr, false)).mStartTick, t.mTick) << t.mSeconds;
        mSpawner.Init();
    }
    mWorld.Scene().SetElapsedSeconds(10.0f);
    for (int32_t i = 0; i < cEffectSpawner::NUM_SLOTS; ++i) EXPECT_EQ(Timed(nullptr, nullptr, false), i);
    // All slots started on tick 300, the current one. None is older than the newcomer, so none may
    // be taken over.
    EXPECT_EQ(Timed(nullptr, nullptr, false), -1);
    // One tick later, at 301, slot 0 is older and gets replaced. It now starts on 301 itself, so
    // the next spawn passes it and takes slot 1.
    mWorld.Scene().SetElapsedSeconds(10.0f + 1.0f / 30.0f);
    EXPECT_EQ(Timed(nullptr, nullptr, false), 0);
    EXPECT_EQ(Timed(nullptr, nullptr, false), 1);
}

TEST_F(EffectSpawner, AnEffectOnAZombieThatGoesInactiveStopsThenFreesItsSlot) {
    RegisterAll();
    mZombie.StorePosition(COORD3(4.0f, 0.0f, 2.0f));
    const int32_t slot = Timed(&mZombie, nullptr, true);
    // The slot has no particle until this call, so its instance must be read afterwards.
    mSpawner.Render(0);
    const int32_t instance = mSpawner.GetSlot(slot).mInstance;
    ASSERT_NE(instance, -1);
    EXPECT_EQ(PositionOf(instance), COORD3(4.0f, 0.0f, 2.0f));
    mSpawner.Update(0.0f);
    Tick(0.0f);
    EXPECT_FALSE(mSpawner.GetSlot(slot).mStopped);

    mZombie.MarkFree();
    // The update notices the inactive zombie and asks the particle to stop, but keeps the slot
    // while the instance is alive. Freeing it now would lose the handle of an effect that is still
    // visible.
    mSpawner.Update(0.0f);
    EXPECT_TRUE(mSpawner.GetSlot(slot).mActive);
    EXPECT_TRUE(mSpawner.GetSlot(slot).mStopped);
    // The looping effect stops emitting at once and ends with its last particles.
    RunStoppedOut();
    EXPECT_FALSE(mParticles->IsAlive(instance));
    // A further update is needed after the particle's death: it finds the instance gone and frees
    // the slot.
    mSpawner.Update(0.0f);
    EXPECT_FALSE(mSpawner.GetSlot(slot).mActive);
}

TEST_F(EffectSpawner, NotificationsClearTheirSlots) {
    RegisterAll();
    tPropTransform transforms[2];
    cProp propA(&transforms[0]);
    cProp propB(&transforms[1]);
    // The four slots cover the differences the notifications look at: two different props, and one
    // zombie both followed and not followed.
    const int32_t onA = Timed(nullptr, &propA, false);
    const int32_t onB = Timed(nullptr, &propB, false);
    const int32_t follows = Timed(&mZombie, nullptr, true);
    const int32_t still = Timed(&mZombie, nullptr, false);
    mSpawner.Render(0);
    Tick(0.0f);
    EXPECT_EQ(mParticles->GetLiveCount(), 4);

    // Matches by prop, so propB's slot and the two on the zombie stay.
    mSpawner.OnNotify47(&propA);
    EXPECT_FALSE(mSpawner.GetSlot(onA).mActive);
    EXPECT_TRUE(mSpawner.GetSlot(onB).mActive);
    RunStoppedOut();
    EXPECT_EQ(mParticles->GetLiveCount(), 3);

    // Both slots on the zombie are open here and the one that follows it is spared, so following
    // is what decides.
    mSpawner.OnCinematicStart(nullptr);
    EXPECT_FALSE(mSpawner.GetSlot(onB).mActive);
    EXPECT_FALSE(mSpawner.GetSlot(still).mActive);
    EXPECT_TRUE(mSpawner.GetSlot(follows).mActive);

    const int32_t again = Timed(nullptr, &propA, false);
    mSpawner.OnLevelTransitionFinishing();
    EXPECT_FALSE(mSpawner.GetSlot(follows).mActive);
    EXPECT_FALSE(mSpawner.GetSlot(again).mActive);
    // No Tick comes between the transition and this count. The transition removes the particles at
    // once, where the earlier stops let the last ones fly out.
    EXPECT_EQ(mParticles->GetLiveCount(), 0);
}

}  // namespace

namespace {

TEST_F(EffectSpawner, SlotsAreFoundByKeyAndPersistentOnesOutliveTheTransientStop) {
    RegisterAll();
    EXPECT_EQ(cEffectSpawner::FindEffectId("streetlight_env_c_2"), 370);
    EXPECT_EQ(cEffectSpawner::FindEffectId("no_such_effect"), 0);
    EXPECT_EQ(mSpawner.GetEffectCachedIndex(0), -1);
    EXPECT_EQ(mSpawner.GetEffectCachedIndex(371), -1);
    // -1 covers both an id outside the table and one whose particle has not been searched for yet.
    EXPECT_EQ(mSpawner.GetEffectCachedIndex(5), -1);  // not looked up yet
    // The second argument is the slot's key. Here it is 9, while the slots made by Timed have key
    // 0.
    const int32_t keyed =
        mSpawner.SpawnTimed(5, 9, &mZombie, nullptr, nullptr, -1, COORD3(0.0f, 0.0f, 0.0f), false, 0, -1, nullptr, -1);
    const int32_t kept = Timed(nullptr, nullptr, false);
    const int32_t transient = Timed(nullptr, nullptr, false);
    mSpawner.SetSlotPersistent(kept, true);
    mSpawner.Render(0);
    Tick(0.0f);
    // Render has looked the particle up by now, and its index is kept for the id.
    EXPECT_GE(mSpawner.GetEffectCachedIndex(5), 0);
    EXPECT_EQ(mSpawner.GetEffectSlotKey(keyed), 9u);
    // A slot index out of range gives all bits set rather than 0, because 0 is what a slot started
    // without a key holds.
    EXPECT_EQ(mSpawner.GetEffectSlotKey(45), ~tEffectOwnerKey{0});
    EXPECT_EQ(mSpawner.FindEffectSlotZombie(9), &mZombie);
    EXPECT_EQ(mSpawner.FindEffectSlotZombie(8), nullptr);
    // Slots 0, 1 and 2 are taken, so the lowest free one is 3.
    EXPECT_EQ(mSpawner.FindFreeEffectSlot(), 3);

    mSpawner.StopEffectsOfKey(0);  // no key stops nothing
    EXPECT_TRUE(mSpawner.GetSlot(kept).mActive);
    mSpawner.StopEffectsOfKey(9);
    EXPECT_FALSE(mSpawner.GetSlot(keyed).mActive);
    mSpawner.StopTransientEffects();
    EXPECT_TRUE(mSpawner.GetSlot(kept).mActive);
    EXPECT_FALSE(mSpawner.GetSlot(transient).mActive);
    // Persistence protects a slot from the transient stop but not from this one.
    mSpawner.StopAllEffects();
    EXPECT_FALSE(mSpawner.GetSlot(kept).mActive);
    RunStoppedOut();
    EXPECT_EQ(mParticles->GetLiveCount(), 0);
}

TEST_F(EffectSpawner, AnOwnerStopsOnlyTheSlotsItStarted) {
    RegisterAll();
    // Both hold the same value on purpose: the owners must be told apart by address.
    const int first = 0, second = 0;
    auto start = [&](const void* owner) {
        return mSpawner.SpawnTimed(5, EffectOwnerKeyOf(owner), &mZombie, nullptr, nullptr, -1, COORD3(), false, 0, -1,
                                   nullptr, -1);
    };
    const int32_t a = start(&first);
    const int32_t b = start(&first);
    const int32_t c = start(&second);
    const int32_t unowned = start(nullptr);
    mSpawner.Render(0);
    Tick(0.0f);
    ASSERT_EQ(mParticles->GetLiveCount(), 4);
    EXPECT_EQ(mSpawner.GetEffectSlotKey(c), EffectOwnerKeyOf(&second));  // the whole address is kept
    // A null owner matches nothing, not even the slot that was started with a null owner.
    mSpawner.StopEffectsOfOwner(nullptr);
    EXPECT_TRUE(mSpawner.GetSlot(unowned).mActive);
    mSpawner.StopEffectsOfOwner(&first);
    EXPECT_FALSE(mSpawner.GetSlot(a).mActive);
    EXPECT_FALSE(mSpawner.GetSlot(b).mActive);
    EXPECT_TRUE(mSpawner.GetSlot(c).mActive);
    RunStoppedOut();
    // Of four effects, a and b have died out; c and the unowned one are left.
    EXPECT_EQ(mParticles->GetLiveCount(), 2);
}

}  // namespace

namespace {

int32_t gZombieState = 0;
// Only bone 3 exists here. Its frame turns x to -z and sits at x = 10, so an offset applied
// without the rotation, or without the translation, gives a visibly wrong position.
bool ZombieBoneFrame(const cZombieInfo*, int32_t bone, MATRIX44* frame) {
    if (bone != 3) return false;
    *frame = MATRIX44::FromAxes(COORD3(0.0f, 0.0f, -1.0f), COORD3(0.0f, 1.0f, 0.0f), COORD3(1.0f, 0.0f, 0.0f),
                                COORD3(10.0f, 0.0f, 0.0f));
    return true;
}
// Only node 7 exists. It is turned a quarter about z, x going to y and y to -x, so that swapped
// rows and columns show up in the transform test.
bool PropNodeFrame(const cProp*, int32_t point, int32_t, MATRIX44* frame) {
    if (point != 7) return false;
    *frame = MATRIX44::FromAxes(COORD3(0.0f, 1.0f, 0.0f), COORD3(-1.0f, 0.0f, 0.0f), COORD3(0.0f, 0.0f, 1.0f),
                                COORD3(1.0f, 2.0f, 3.0f));
    return true;
}

class EffectSlotFrames : public EffectSpawner {
protected:
    void SetUp() override {
        // The base goes first because it installs its own hooks, which the set built below has to
        // follow.
        EffectSpawner::SetUp();
        tEffectAttachHooks hooks;
        hooks.mZombieState = [](const cZombieInfo*) { return gZombieState; };
        hooks.mZombiePartFrame = ZombieBoneFrame;
        hooks.mPropNodeFrame = PropNodeFrame;
        mSpawner.SetAttachHooks(hooks);
        gZombieState = 0;
        mZombie.StorePosition(COORD3(4.0f, 5.0f, 6.0f));
    }
    // The offset is not zero, so that the bone's rotation can be seen in the result.
    int32_t OnZombieBone(int32_t bone) {
        return mSpawner.SpawnTimed(5, 0, &mZombie, nullptr, nullptr, bone, COORD3(1.0f, 0.0f, 0.0f), true, 0, -1,
                                   nullptr, -1);
    }
    int32_t OnPropNode(cProp* prop, int32_t point) {
        return mSpawner.SpawnTimed(5, 0, nullptr, nullptr, prop, -1, COORD3(), true, point, 0, nullptr, -1);
    }
};

TEST_F(EffectSlotFrames, ThePositionFollowsTheBoneOrTheNodeOrStays) {
    tPropTransform transform;
    cProp prop(&transform);
    const COORD3 untouched(-9.0f, -9.0f, -9.0f);
    // The slots are taken while this array is built, before the loop sets any zombie state. For
    // bone 3 the offset (1, 0, 0) turns into (0, 0, -1), and adding (10, 0, 0) gives (10, 0, -1).
    // A prop without node 8, or no prop at all, still answers true but writes nothing, so a true
    // answer doesn't prove that the position was set.
    const struct {
        int32_t mSlot;
        int32_t mZombieState;
        bool mAnswer;
        COORD3 mPosition;
    } cases[] = {
        // The offset goes through the bone's rotation and translation.
        {OnZombieBone(3), 0, true, COORD3(10.0f, 0.0f, -1.0f)},
        // Without that bone, the zombie's own position.
        {OnZombieBone(4), 0, true, COORD3(4.0f, 5.0f, 6.0f)},
        {OnZombieBone(3), cEffectSpawner::ZOMBIE_STATE_UNPLACED, false, untouched},
        {OnPropNode(&prop, 7), 0, true, COORD3(1.0f, 2.0f, 3.0f)},
        {OnPropNode(&prop, 8), 0, true, untouched},
        {OnPropNode(nullptr, 7), 0, true, untouched},
        {cEffectSpawner::NUM_SLOTS, 0, false, untouched},
    };
    for (const auto& c : cases) {
        gZombieState = c.mZombieState;
        // Reset for each case, so that a call that writes nothing can be recognised.
        COORD3 position = untouched;
        EXPECT_EQ(mSpawner.GetEffectSlotPosition(c.mSlot, position), c.mAnswer) << c.mSlot;
        EXPECT_EQ(position, c.mPosition) << c.mSlot;
    }
}

TEST_F(EffectSlotFrames, TheTransformIsTheNodesAxesAtThePositionAndMarksOnce) {
    tPropTransform transform;
    cProp prop(&transform);
    const int32_t onNode = OnPropNode(&prop, 7);
    const int32_t free = Timed(nullptr, nullptr, false);
    float rows[3][4] = {};
    ASSERT_TRUE(mSpawner.GetEffectSlotTransform(onNode, COORD3(7.0f, 8.0f, 9.0f), rows));
    // The node's axes stand in the columns: x, which became (0, 1, 0), is read down the first one.
    // The last column is the position passed in, not the node's own (1, 2, 3).
    const float expected[3][4] = {{0.0f, -1.0f, 0.0f, 7.0f}, {1.0f, 0.0f, 0.0f, 8.0f}, {0.0f, 0.0f, 1.0f, 9.0f}};
    for (int32_t row = 0; row < 3; ++row)
        for (int32_t column = 0; column < 4; ++column) EXPECT_EQ(rows[row][column], expected[row][column]);
    // A slot attached to nothing gets unrotated axes. The buffer still holds the previous result,
    // with 0 in the first cell and -1 in the second, so the checks below prove that it was
    // rewritten.
    ASSERT_TRUE(mSpawner.GetEffectSlotTransform(free, COORD3(1.0f, 1.0f, 1.0f), rows));
    EXPECT_EQ(rows[0][0], 1.0f);
    EXPECT_EQ(rows[0][1], 0.0f);
    EXPECT_EQ(rows[2][3], 1.0f);
    EXPECT_FALSE(mSpawner.GetEffectSlotTransform(-1, COORD3(), rows));

    // The attached mark is spent only while the effect debug view shows it.
    EXPECT_TRUE(mSpawner.GetSlot(onNode).mAttached);
    // The flag is global, so it is switched off again right after the one call that needs it.
    gEffectDebug = true;
    mSpawner.GetEffectSlotTransform(onNode, COORD3(), rows);
    gEffectDebug = false;
    EXPECT_FALSE(mSpawner.GetSlot(onNode).mAttached);
}

TEST_F(EffectSpawner, EndTimesReachTheParticleAndStopsSetTheDebugTiming) {
    RegisterAll();
    const int32_t slot = Timed(nullptr, nullptr, false);
    mSpawner.Render(0);
    const int32_t handle = mSpawner.GetSlot(slot).mInstance;
    ASSERT_NE(handle, -1);
    // The timing is a global that earlier stops may have changed, so it is zeroed before each
    // check.
    gParticleDebugTiming = 0.0f;
    mSpawner.SetEffectEndTime(handle, 12.5f);
    const tParticleEffectInstance& instance = *mParticles->GetEffect(handle);
    EXPECT_EQ(instance.mBurstEndTime[instance.GetNewestBurst()], 12.5f);
    EXPECT_EQ(gParticleDebugTiming, 0.0f);  // the switch is off

    // With the debug switch on, stopping the effects also writes the debug timing. The switch goes
    // off straight after, to keep it out of later cases.
    gParticleDebug = true;
    mSpawner.StopAllEffects();
    gParticleDebug = false;
    EXPECT_EQ(gParticleDebugTiming, cEffectSpawner::DEBUG_PARTICLE_TIMING);
    gParticleDebugTiming = 0.0f;

    mSpawner.ShowLastEffectId();  // draws nothing without a drawer, but must not fail
    const int32_t again = Timed(nullptr, nullptr, false);
    mSpawner.ResetEffectSlot(again);
    EXPECT_FALSE(mSpawner.GetSlot(again).mActive);
    mSpawner.ResetEffectSlot(cEffectSpawner::NUM_SLOTS);  // ignored
}

}  // namespace
