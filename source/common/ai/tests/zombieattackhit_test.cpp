// A zombie's blow in the started game, answered by the game's own state rules: the blow of an open hit
// window lands on an actor the zombie faces or stands behind, and misses one it stands exactly beside.
#include <gtest/gtest.h>

#include "source/common/ai/tests/zombietestworld.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/ai/zombiestatemachine.h"
#include "source/common/ai/zombiestaterules.h"
#include "source/common/assets/gameactors/gameactor.h"

namespace {

TEST(ZombieAttackHit, TheHitWindowLandsUnlessTheZombieStandsExactlyBesideItsVictim) {
    struct tCase {
        const char* mName;
        COORD3 mOffset;  // from the victim, who faces +z
        bool mLands;
    };
    const tCase cases[] = {
        {"in front", COORD3(0.0f, 0.0f, 0.8f), true},
        {"behind, a little aside", COORD3(0.3f, 0.0f, -0.8f), true},
        {"exactly beside", COORD3(0.8f, 0.0f, 0.0f), false},
    };
    for (const tCase& c : cases) {
        zombietest::cZombieTestWorld world;
        world.SetLocalPlayer(0);
        SetZombieStateServices(nullptr);
        cScene& scene = world.Scene();
        cGameActor* victim = scene.GetPlayer(0);
        ASSERT_NE(victim, nullptr);
        victim->SetHeading(0.0f);

        cZombieInfo& zombie = world.Spawn(3);
        const COORD3 at = victim->GetPosition();
        zombie.StorePosition(COORD3(at.x + c.mOffset.x, at.y, at.z + c.mOffset.z));
        EXPECT_EQ(GetZombieStateServices().AttackHitTest(zombie, victim), c.mLands) << c.mName;
    }
}

}  // namespace
