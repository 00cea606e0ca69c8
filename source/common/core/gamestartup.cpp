// The game start-up, in its order; physics, animation and the flows join it as they are built.
#include "source/common/core/gamestartup.h"

#include "library/physicslib/common/physicslib.h"
#include "library/renderlib/common/transmodel.h"
#include "library/systemlib/common/asyncfilesystem.h"
#include "library/systemlib/common/debug.h"
#include "source/common/assets/gameactors/materialvariants.h"
#include "source/common/core/config.h"
#include "source/common/core/enginestartup.h"
#include "source/common/core/game.h"
#include "source/common/core/telemetry.h"
#include "source/common/flow/flow.h"
#include "source/common/online/online.h"

namespace {

// This platform has no system notifications to pass on.
bool NoNotifications(uint32_t*, uint32_t*) { return false; }

}  // namespace

bool GameStartUp() {
    TraceStartupStep("GameStartUp", "changelist");
    ReadChangelist();
    // The online object on its own heap; its start makes telemetry and starts it.
    TraceStartupStep("GameStartUp", "online");
    CreateOnline(ONLINE_HEAP_SIZE);
    InitOnline();
    TraceStartupStep("GameStartUp", "notification listener");
    cBlockingWait::CreateNotificationListener(NoNotifications);
    TraceStartupStep("GameStartUp", "physics memory");
    if (!CreateLibPhysics(PhysicsHeapSize(gConfig.CharacterPreviewMode != 0))) {
        dbPrintf("GameStartUp: the physics library cannot be made\n");
        return false;
    }
    // Model drawing reads the actor code's velocity pass switches through these.
    TraceStartupStep("GameStartUp", "velocity pass switches");
    static_assert(materialvariants::MAX_VELOCITY_MATRIX_SETS == modeldraw::MAX_VELOCITY_MATRIX_SETS);
    gVelocityPassSwitches = tVelocityPassSwitches{&gVelocitySkinningMode, &gVelocityMatrixMode, gVelocityMatrixSets};
    TraceStartupStep("GameStartUp", "game object");
    cGame::Create();
    // These values are forced whatever the settings files say.
    TraceStartupStep("GameStartUp", "configuration fields");
    gConfig.override_player_patch_table = 0;
    gConfig.use_nth_uniform = 0;
    gConfig.superride_player_patch_table = 1;
    gConfig.use_nth_uniform_for_host = 3;
    gConfig.use_nth_uniform_for_client = 0;
    TraceStartupStep("GameStartUp", "build id");
    BuildBuildIdText();
    if (gBuildIdText[0]) dbLog("%s\n", gBuildIdText);
    // Telemetry stays idle unless "enable_telemetry" is set (and never runs while gFinal is on).
    if (gChangelistRead) cTelemetry::SetChangeList(gChangelistText);
    return true;
}
