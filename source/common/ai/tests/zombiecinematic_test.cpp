// The game scene's playing cinematic as the zombies' attack rules see it: one its zombies ignore
// ("Ignore") forbids every engagement while it is current.
#include <gtest/gtest.h>

#include "source/common/ai/tests/lonezombie.h"
#include "source/common/ai/zombiedamage.h"
#include "source/common/ai/zombiestaterules.h"
#include "source/common/cinematic/cinematicmanager.h"
#include "source/common/core/tests/gametestworld.h"

namespace {

// Walks one scene through no cinematic, a watched one, an ignored one and a stopped one, asking
// the same question after each change.
TEST(ZombieCinematic, OnlyACurrentCinematicItsZombiesIgnoreForbidsTheirAttacks) {
    gametest::cGameWorld world;
    // The two texts differ only in Ignore, so nothing else can explain a different answer.
    // StartCinematic takes the file name without its extension.
    gametest::cTestCinematics cinematics(
        world, {{"ignored.txt", "cCinematic cinematic { Duration = 1000 Exclusive = \"false\" Ignore = \"true\" }\n"},
                {"watched.txt", "cCinematic cinematic { Duration = 1000 Exclusive = \"false\" }\n"}});
    ASSERT_TRUE(cinematics.IsRegistered());
    cCinematicManager* manager = world.Scene().GetCinematicManager();
    ASSERT_NE(manager, nullptr);
    testsupport::cLoneZombie zombie(&world.Scene());
    testsupport::cLoneZombie sceneless;
    cZombieHitServices& hits = GetZombieHitServices();
    cZombieStateServices states;

    EXPECT_FALSE(hits.CinematicForbidsAttacks(zombie)) << "no cinematic";
    ASSERT_TRUE(manager->StartCinematic(0, "watched"));
    // Without this check the false below could also mean that no cinematic was running.
    ASSERT_NE(manager->GetCurrentCinematic(), nullptr);
    EXPECT_FALSE(hits.CinematicForbidsAttacks(zombie)) << "a cinematic the zombies watch";
    manager->StopCinematic();
    ASSERT_TRUE(manager->StartCinematic(0, "ignored"));
    ASSERT_NE(manager->GetCurrentCinematic(), nullptr);
    EXPECT_TRUE(hits.CinematicForbidsAttacks(zombie));
    // The state rules have a service of their own and must agree with the hit rules.
    EXPECT_TRUE(states.CinematicForbidsAttacks(zombie));
    // Asked while the ignored cinematic is still current, so the missing scene decides the answer.
    EXPECT_FALSE(hits.CinematicForbidsAttacks(sceneless)) << "a zombie of no scene";
    manager->StopCinematic();
    EXPECT_FALSE(hits.CinematicForbidsAttacks(zombie)) << "stopped";
}

}  // namespace
