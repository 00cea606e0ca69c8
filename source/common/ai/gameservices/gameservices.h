// The game's answers to the seams its subsystems meet each other through: one implementation of each
// services or world interface, made with the game scene and installed at one point of its start-up
// (after its AI manager), taken out again in reverse as the scene goes. Each answer comes from the
// built subsystem that owns it; an answer left neutral names the subsystem, not built yet, that will
// give it.
#pragma once

#include <cstdint>

class cScene;
class cGameWorldCollisionServices;
class cGameBulkActorWorld;
class cGameEventReferences;
class cGameHitServices;
class cGameHandlerServices;
class cPlayerZombieMeter;
class cGameZombificationServices;
class cGameComboGarageServices;
class cGameDecalServices;
class cGameMiniGameServices;
class cDecalManager;

class cGameServices {
public:
    explicit cGameServices(cScene& scene);
    ~cGameServices();
    cGameServices(const cGameServices&) = delete;
    cGameServices& operator=(const cGameServices&) = delete;

    // How many scenes have their services in: the process-wide seams stay in while any does.
    static int32_t GetInstalledCount();
    // The scene's player zombie meter, answered by the game; the scene owns it.
    cPlayerZombieMeter* CreateZombieMeter() const;
    // The scene's decal manager, made after the services, asks the game whether splats reach the lens.
    void AnswerDecals(cDecalManager& decals);

private:
    cScene& mScene;
    cGameWorldCollisionServices* mWorldCollision = nullptr;
    cGameBulkActorWorld* mBulkActorWorld = nullptr;
    cGameEventReferences* mEventReferences = nullptr;
    cGameHitServices* mHitServices = nullptr;
    cGameHandlerServices* mHandlerServices = nullptr;
    cGameZombificationServices* mZombification = nullptr;
    cGameComboGarageServices* mComboGarage = nullptr;
    cGameDecalServices* mDecals = nullptr;
    cGameMiniGameServices* mMiniGames = nullptr;
};
