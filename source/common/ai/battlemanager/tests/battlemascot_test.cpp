// The Mascot battle registers the mascot and its seven weapons (the two preloads grabbable) and hands
// five of them to it on the host, in its own order and with their flags.
#include "source/common/ai/battlemanager/battlemascot.h"

#include <gtest/gtest.h>

#include "source/common/ai/battlemanager/tests/battlecharacters.h"

#include <utility>
#include <vector>

#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/hitinfo.h"
#include "source/common/ai/tests/factoryscope.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/tests/gametestworld.h"

namespace {

std::vector<std::pair<const cDynamicProp*, bool>>& Given() {
    static std::vector<std::pair<const cDynamicProp*, bool>> given;
    return given;
}
void Record(cScene*, const cBroadcastEvent& event) {
    if (const auto* attach = dynamic_cast<const cPlayerAttachToObjectDataBroadcastEvent*>(&event))
        Given().emplace_back(attach->mProp, attach->mBitfield != 0);
}

TEST(BattleMascotTest, TheMascotTakesItsWeaponsInItsOwnOrderWithTheirFlags) {
    testsupport::tGameObjectFactoryScope factory;
    gametest::cGameWorld world;
    battletest::cCharacter definition(cBattleMascot::BOSS_NAME, 0);
    cGameActor* mascot = battletest::SpawnNPC(world, definition, 2, 2);
    ASSERT_NE(mascot, nullptr);
    cDynamicProp* props[cBattleMascot::NUM_WEAPONS] = {};
    // The water gun preload is not in the world at first: it is looked for again on the next call.
    auto make = [&](int32_t i) {
        props[i] = world.MakeProp(cBattleMascot::WEAPON_NAMES[i]);
        if (props[i] != nullptr && props[i]->mTransform != nullptr)
            props[i]->mTransform->mFlag &= ~cDynamicProp::FLAG_USABLE_BY_ACTORS;
    };
    for (int32_t i = 0; i < cBattleMascot::NUM_WEAPONS - 1; ++i) make(i);
    cBattleMascot battle(tBattleRecord{&world.Scene(), "Mascot", cBattleMascot::INDEX, 12});
    battle.RegisterBosses();
    EXPECT_EQ(battle.GetWeapon(6), nullptr);
    make(6);
    battle.RegisterBosses();
    for (int32_t i = 0; i < cBattleMascot::NUM_WEAPONS; ++i) {
        ASSERT_EQ(battle.GetWeapon(i), props[i]) << i;
        ASSERT_NE(props[i]->mTransform, nullptr);
        EXPECT_EQ((props[i]->mTransform->mFlag & cDynamicProp::FLAG_USABLE_BY_ACTORS) != 0, i >= 5) << i;
    }
    EXPECT_TRUE(battle.UsesGrappleMeter());
    EXPECT_FLOAT_EQ(battle.GetEndDelay(), 2.0f);
    Given().clear();
    world.Broadcasts().SetSendObserver(Record);
    battle.OnReadyHost();
    world.Broadcasts().SetSendObserver(nullptr);
    const std::vector<std::pair<const cDynamicProp*, bool>> expected = {
        {props[1], false}, {props[0], false}, {props[2], true}, {props[4], true}, {props[3], true}};
    EXPECT_EQ(Given(), expected);

    // Hits on the boss: its own are ignored; fire of the fire-proof attack codes does nothing to it.
    cGameActor* other = world.ActivePlayer(0);
    struct tCase {
        const char* mWhat;
        bool mFromBoss, mOnBoss;
        int32_t mType, mCode;
        bool mIgnored;
        int32_t mTypeAfter;
        bool mReaction;
    } cases[] = {
        {"its own blow", true, true, 16, 11, true, 16, true},
        {"fire, code 11", false, true, 16, 11, false, 13, false},
        {"fire, code 14", false, true, 16, 14, false, 13, false},
        {"fire, code 19", false, true, 16, 19, false, 13, false},
        {"fire, code 56", false, true, 16, 56, false, 13, false},
        {"fire, code 20", false, true, 16, 20, false, 16, true},
        {"fire, code 12", false, true, 16, 12, false, 16, true},
        {"fire on another", true, false, 16, 11, false, 16, true},
    };
    for (const tCase& c : cases) {
        tHitInfo hit;
        hit.Clear();
        hit.mAttacker = c.mFromBoss ? mascot : other;
        hit.mVictim = c.mOnBoss ? mascot : other;
        hit.mAttackType = c.mType;
        hit.mAttackId = c.mCode;
        hit.mCausesReaction = true;
        battle.OnHit(hit);
        EXPECT_EQ(hit.mIgnored, c.mIgnored) << c.mWhat;
        EXPECT_EQ(hit.mAttackType, c.mTypeAfter) << c.mWhat;
        EXPECT_EQ(hit.mCausesReaction, c.mReaction) << c.mWhat;
    }
    for (const cBattleMascot::tMaskedActor& entry : battle.mMaskedActors) {
        EXPECT_EQ(entry.mActor.Get(), nullptr);
        EXPECT_FLOAT_EQ(entry.mExpiry, -1.0f);
    }
}

}  // namespace
