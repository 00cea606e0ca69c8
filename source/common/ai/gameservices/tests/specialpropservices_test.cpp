// The special props' services are the game's while a scene has its services, and the neutral ones
// after: the process-wide answers go in with the first scene and out with the last, the combo
// garage's with its own scene.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "source/common/ai/aimanager.h"
#include "source/common/ai/combogaragemanager/combogaragemanager.h"
#include "source/common/ai/gameservices/dynamicpropservices.h"
#include "source/common/ai/gameservices/environmenteventservices.h"
#include "source/common/ai/gameservices/gameobjectservices.h"
#include "source/common/ai/gameservices/gameservices.h"
#include "source/common/ai/gameservices/helicopterservices.h"
#include "source/common/ai/gameservices/playerweaponservices.h"
#include "source/common/ai/gameservices/propeffectservices.h"
#include "source/common/ai/gameservices/zombielureservices.h"
#include "source/common/ai/gameservices/zombietankservices.h"
#include "source/common/core/tests/gametestworld.h"

namespace {

// Checks which implementation answers behind eight process-wide getters at three moments: before a
// scene exists, while one lives and after it is destroyed. Each table entry pairs a name for the
// failure message with a check that calls its getter afresh on every run, so the same table sees
// the answers change as the world comes and goes.
struct tInterface {
    const char* mName;
    std::function<bool()> mIsGames;
};

// Casting the address rather than the reference makes a mismatch give null, so the check returns
// false instead of throwing. The caller names tGame; tBase is deduced from the getter.
template <typename tGame, typename tBase>
bool Is(tBase& services) {
    return dynamic_cast<tGame*>(&services) != nullptr;
}

TEST(SpecialPropServicesTest, TheGamesAnswersAreInWhileASceneHasItsServices) {
    const tInterface interfaces[] = {
        {"zombie tank", [] { return Is<cGameZombieTankServices>(GetZombieTankServices()); }},
        {"helicopter", [] { return Is<cGameHelicopterServices>(GetHelicopterServices()); }},
        {"zombie lure", [] { return Is<cGameZombieLureServices>(GetZombieLureServices()); }},
        {"game object", [] { return Is<cGameGameObjectServices>(GetGameObjectServices()); }},
        {"dynamic prop", [] { return Is<cGameDynamicPropServices>(GetDynamicPropServices()); }},
        {"prop effect", [] { return Is<cGamePropEffectServices>(GetPropEffectServices()); }},
        {"player weapon", [] { return Is<cGamePlayerWeaponServices>(GetPlayerWeaponServices()); }},
        {"environment event", [] { return Is<cGameEnvironmentEventServices>(GetEnvironmentEventServices()); }},
    };
    // Holds only when no other scene is alive in the process, so a world left over by an earlier
    // test would fail here.
    for (const tInterface& i : interfaces) EXPECT_FALSE(i.mIsGames()) << i.mName << " before any scene";
    // Held by pointer so that the scene can end in the middle of the test.
    auto world = std::make_unique<gametest::cGameWorld>();
    for (const tInterface& i : interfaces) EXPECT_TRUE(i.mIsGames()) << i.mName;
    world.reset();
    for (const tInterface& i : interfaces) EXPECT_FALSE(i.mIsGames()) << i.mName << " after the last scene";
}

}  // namespace
