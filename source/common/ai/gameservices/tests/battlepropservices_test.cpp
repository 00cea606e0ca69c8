// The boss battles' props in a started game scene with nothing faked: the hangman battle's rope rig
// with its real ropes takes the noose events through the broadcast manager and pins its ropes at the
// actors, and the helicopter's killing hit and its smoke run through the real effect spawner.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "library/physicslib/common/particlechainobject.h"
#include "library/renderlib/common/particleeffectmanager.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/battlemanager/battlehangman.h"
#include "source/common/ai/battlemanager/battlemanager.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/effectspawner/effectspawner.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/gameobjectfactory.h"
#include "source/common/ai/environmentmanager/hangmannooserig.h"
#include "source/common/ai/environmentmanager/helicopter.h"
#include "source/common/ai/environmentmanager/tests/testitems.h"
#include "source/common/ai/gameservices/tests/startedscene.h"
#include "source/common/assets/assetfactoryobjects/item/vehicleitems.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/tests/gametestworld.h"

namespace {

// One NaN or infinite coordinate is enough to fail the whole point.
bool IsFinite(const COORD3& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

// Returns the point by value so that it can stand directly inside an expectation; the rope itself
// fills it through an out parameter.
COORD3 PointOf(const cParticleChainObject& rope, int32_t index) {
    COORD3 out(0.0f, 0.0f, 0.0f);
    rope.GetParticlePosition(out, index);
    return out;
}

// The started scene comes from the base fixture; both tests reach their managers through Scene().
class BattlePropServicesTest : public gametest::cStartedSceneTest {
protected:
    // Goes through the world's broadcast manager instead of calling the rig, so a rig that is not
    // listening fails the test too.
    void Send(cBroadcastEvent& event) { mWorld->Broadcasts().Broadcast(event, __FILE__, __LINE__); }
};

TEST_F(BattlePropServicesTest, TheHangmansRigTakesItsEventsAndPinsItsRealRopesAtTheActors) {
    cBattleManager& battles = *Scene().GetAIManager()->GetBattleManager();
    cBattleHangman battle(&Scene());
    battle.OnStart();
    battle.RegisterBosses();  // the noose is made as the battle registers its boss
    battle.mState = cBattleInterface::STATE_RUNNING;
    // The manager's table now points at a battle on this test's stack, so the slot has to be
    // emptied before the function returns.
    battles.mBattles[cBattleManager::BATTLE_HANGMAN] = &battle;
    ASSERT_NE(battle.GetNooseRig(), nullptr);
    cHangmanNooseRig& rig = *battle.GetNooseRig();
    // Fatal on purpose: the loops further down dereference each rope without checking it again.
    for (int32_t i = 0; i < cHangmanNooseRig::NUM_ROPES; ++i) ASSERT_NE(rig.GetRope(i), nullptr) << i;

    // The event names its actors by their scene slots.
    cGameActor* holderActor = Scene().GetPlayer(0);
    cGameActor* targetActor = Scene().GetPlayer(1);
    ASSERT_NE(holderActor, nullptr);
    ASSERT_NE(targetActor, nullptr);
    cGameActor& holder = *holderActor;
    cGameActor& target = *targetActor;
    holder.SetPosition(COORD3(0.0f, 0.0f, 0.0f));
    // The actors stand three units apart, so a rope with both ends pinned at the same actor cannot
    // pass the two end checks below.
    target.SetPosition(COORD3(3.0f, 0.0f, 0.0f));
    cHangmanNooseActionBroadcastEvent enable;
    enable.Set(cHangmanNooseRig::ACTION_ENABLE);
    Send(enable);
    cHangmanNooseActionBroadcastEvent attach;
    attach.Set(cHangmanNooseRig::ACTION_ATTACH);
    // Index 0 is the actor that becomes the rig's holder and index 1 is the target; swapped, the
    // holder check and both end checks would fail.
    attach.mActors[0] = &holder;
    attach.mActors[1] = &target;
    Send(attach);
    EXPECT_EQ(rig.mMode, cHangmanNooseRig::MODE_TWIRLING);
    EXPECT_EQ(rig.mHolder, &holder);

    cHangmanNooseActionBroadcastEvent bind;
    bind.Set(cHangmanNooseRig::ACTION_ANCHOR_BOUND);
    Send(bind);
    EXPECT_EQ(rig.mMode, cHangmanNooseRig::MODE_BOUND);
    // Taken only after the bind event has been sent and the mode checked.
    const cParticleChainObject& bound = *rig.mBoundRope;
    EXPECT_EQ(PointOf(bound, 0), holder.GetPosition()) << "the first point at the holder's hand";
    EXPECT_EQ(PointOf(bound, bound.GetNumParticles() - 1), target.GetPosition()) << "the last at the target";
    // The running battle steps the rig and its ropes each frame; nothing runs off.
    for (int32_t frame = 0; frame < 10; ++frame) battles.Update(1.0f / 30.0f);
    // Each rope is asked for its own particle count. By now ten steps of 1/30 s have run, a third
    // of a second, so a point that diverges in that time is caught here.
    for (int32_t i = 0; i < cHangmanNooseRig::NUM_ROPES; ++i)
        for (int32_t p = 0; p < rig.GetRope(i)->GetNumParticles(); ++p)
            ASSERT_TRUE(IsFinite(PointOf(*rig.GetRope(i), p))) << "rope " << i << " point " << p;
    EXPECT_TRUE(IsFinite(rig.mHookPosition));

    // The battle is ended while its slot still points at it, and the slot is cleared afterwards.
    // In the reverse order the manager would find no battle at that index to end.
    battles.EndBattleByIndex(cBattleManager::BATTLE_HANGMAN);
    battles.mBattles[cBattleManager::BATTLE_HANGMAN] = nullptr;
}

TEST_F(BattlePropServicesTest, TheHelicoptersKillingHitAndItsSmokeRunThroughTheEffectSpawner) {
    cEffectSpawner* effects = Scene().GetAIManager()->GetEffectSpawner();
    ASSERT_NE(effects, nullptr);
    cParticleEffectManager& particles = effects->GetParticleManager();
    // Both definitions are added by name before the hit, the kill effect and the heavy smoke, and
    // a negative result stops the test here.
    for (int32_t id : {cHelicopter::KILL_EFFECT, cHelicopter::SMOKE_HEAVY})
        ASSERT_GE(particles.AddDefinition(cEffectSpawner::GetParticleName(id)), 0);
    auto item = testsupport::MakeItem<cHelicopterItem>("Gunship");
    tDynamicPropParams params;
    params.mItem = item.get();
    cDynamicProp* prop = Scene().GetAIManager()->GetEnvironmentManager()->CreateDynamicProp(params);
    ASSERT_NE(prop, nullptr);
    // A prop without an extension gives null here, so it fails the assertion below instead of
    // crashing.
    cHelicopter* helicopter = prop->GetExtension() != nullptr ? prop->GetExtension()->AsHelicopter() : nullptr;
    ASSERT_NE(helicopter, nullptr);
    // The bit is or-ed in, which leaves the prop's other flags as they were made.
    prop->mTransform->mFlag2 |= tPropFlags::FLAG2_READY;

    cPlayerActor shooter(&Scene(), 0, 0);
    // Counted before the hit, so effects that are already live do not disturb the comparison
    // below.
    const int32_t live = particles.GetLiveCount();
    // So little health is left that a single hit should bring it to zero or below; the check
    // allows overshoot.
    helicopter->mHealth = 1.0f;
    helicopter->OnBulletHit(&shooter, nullptr, COORD3(100.0f, 100.0f, 100.0f), 0.0f);
    EXPECT_LE(helicopter->GetHealth(), 0.0f);
    EXPECT_EQ(helicopter->GetKiller(), &shooter);
    // Checked before the helicopter's update, so exactly one new effect is expected from the hit
    // alone.
    EXPECT_EQ(particles.GetLiveCount(), live + 1) << "effect 52 at the rotor";
    helicopter->Update(1.0f / 30.0f);
    EXPECT_EQ(helicopter->GetSmokeEffectId(), cHelicopter::SMOKE_HEAVY);
    // The id checked above only says which smoke was chosen; a handle other than -1 shows that the
    // spawner really started it.
    EXPECT_NE(helicopter->mSmokeEffect, -1) << "the heavy smoke runs";
}

}  // namespace
