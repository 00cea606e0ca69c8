// The cannon's user, camera and session, as the game has them.
#include "source/common/ai/gameservices/cannonservices.h"

#include "source/common/ai/attachmentmanager/attachmentmanager.h"
#include "source/common/ai/gameservices/mountedproxy.h"
#include "source/common/ai/inventorymanager/inventorymanager.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/game.h"
#include "source/common/online/onlinesession.h"
#include "source/common/render/renderview.h"

namespace {

// Answers what the cannon asks about its user, the main view's camera and the session by
// forwarding each question to the actor, its managers or the game. This one instance holds no
// state of its own, so it can serve every cannon at once. InstallCannonServices hands it to the
// cannon code and RemoveCannonServices withdraws it.
cGameCannonServices gCannonServices;

// A camera axis is used as a direction; a degenerate one is no camera.
bool Normalised(const COORD3& axis, COORD3& out) {
    const float length = axis.Length();
    // The test is written as a negation so that a NaN length fails too. It also keeps the division
    // below away from zero.
    if (!(length > 1.0e-6f)) return false;
    out = axis * (1.0f / length);
    return true;
}

}  // namespace

int32_t cGameCannonServices::GetPlayerIndex(const cGameActor& actor) {
    return actor.IsPlayer() && actor.mIndex >= 0 && actor.mIndex < cCannon::OWNER_SHARED ? actor.mIndex
                                                                                         : cCannon::OWNER_SHARED;
}

// The leading :: picks the free function; without it the method would call itself without end.
bool cGameCannonServices::IsNetworkGameConnected() { return ::IsNetworkGameConnected(); }

COORD3 cGameCannonServices::GetActorPosition(const cGameActor& actor) { return actor.GetPosition(); }

float cGameCannonServices::GetActorHeading(const cGameActor& actor) { return actor.GetHeading(); }

void cGameCannonServices::SetProxyCollision(cGameActor& actor, uint32_t filter, bool manning) {
    SetMountedProxyCollision(actor, filter, manning);
}

bool cGameCannonServices::GetCamera(COORD3& secondAxis, COORD3& view) {
    cGame* game = cGame::Instance();
    const cRenderView* main = game != nullptr ? game->GetViewport(cCannon::CAMERA_VIEWPORT) : nullptr;
    if (main == nullptr) return false;
    COORD3 up, look;
    // Both axes are worked out in locals first, so the caller's vectors stay untouched when either
    // one is degenerate.
    if (!Normalised(main->GetCamera().mUp, up) || !Normalised(main->GetCamera().mLook, look)) return false;
    secondAxis = up;
    view = look;
    return true;
}

cDynamicProp* cGameCannonServices::GetHeldProp(const cGameActor& actor) { return actor.GetStatusInfo().GetHeldProp(); }

void cGameCannonServices::RefreshHeldItem(cGameActor& actor) {
    if (cInventoryManager* inventory = ActorInventory(&actor)) inventory->RefreshHeldItem(&actor);
}

void cGameCannonServices::DetachHeldObject(cGameActor& actor) {
    if (cAttachmentManager* attachments = ActorAttachments(&actor)) attachments->DetachHeldObject(&actor);
}

void InstallCannonServices() { SetCannonServices(&gCannonServices); }

void RemoveCannonServices() {
    // Withdraws only its own instance; services that someone else has installed since are left in
    // place.
    if (&GetCannonServices() == &gCannonServices) SetCannonServices(nullptr);
}
