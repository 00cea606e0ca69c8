// The environment manager's notification handlers over its props, and the theatre's showings.
#include "source/common/ai/environmentmanager/environmenthandlers.h"

#include <algorithm>

#include "source/common/ai/aimanager.h"
#include "source/common/ai/environmentmanager/combostation.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/propcontrolword.h"
#include "source/common/ai/environmentmanager/prophitreactions.h"
#include "source/common/ai/environmentmanager/slotmachinehuge.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/core/scene.h"

namespace {

// Answers notifications about props, either by walking the manager's slots or by acting on the one
// prop named, and reaches players, cameras and the story clock through one replaceable services
// object. The notification methods at the end turn raw words into pointers and hand over to the
// free functions above them. Those functions share gServices, so a replacement has to be installed
// before the calls it should answer. The theatre code reads the story clock for the sign, and ends
// a visit by placing the actor, turning the camera and moving the clock on.
cEnvironmentEventServices gDefaultServices;
cEnvironmentEventServices* gServices = &gDefaultServices;

constexpr uint32_t FLAG_KEPT_THROUGH_RESET = 0x200000;
constexpr int32_t MINUTES_PER_DAY = 24 * 60;

// Each slot is read only when it is reached, so a visit that empties a later slot does no harm to
// the walk. The IsDynamic test is what permits the downcast.
template <typename F>
void ForEachProp(cEnvironmentManager& environment, F&& visit) {
    for (int32_t slot = 0; slot < cEnvironmentManager::NUM_PROP_SLOTS; ++slot) {
        cProp* prop = environment.GetPropInSlot(slot);
        if (prop != nullptr && prop->IsDynamic()) visit(*static_cast<cDynamicProp*>(prop));
    }
}

// Null and non-dynamic props both come back as null, which leaves callers a single case to test.
cDynamicProp* DynamicOf(cProp* prop) {
    return prop != nullptr && prop->IsDynamic() ? static_cast<cDynamicProp*>(prop) : nullptr;
}
// The word has to hold a cProp address: the cast checks nothing, and IsDynamic is then called
// through it.
cDynamicProp* DynamicOf(tAIWord word) { return DynamicOf(reinterpret_cast<cProp*>(word)); }

// The double remainder also brings negative hours into the day: hour 25 becomes 1, hour -1 becomes
// 23. So 25:30 gives 90.
int32_t MinuteOfDay(int32_t hour, int32_t minute) { return (((hour % 24) + 24) % 24) * 60 + minute; }

}  // namespace

// Showing 2 gives text 2975; an index at or past the end of the table gives the text for other
// showings.
int32_t GetMovieSignTextId(int32_t showing) {
    if (showing < 0) return MOVIE_SIGN_NOTHING_TEXT;
    return showing < NUM_MOVIE_SHOWINGS ? MOVIE_SIGN_FIRST_TEXT + showing : MOVIE_SIGN_OTHER_TEXT;
}

int32_t GetMinutesToMovieEnd(const tMovieShowing& showing, int32_t clockHour, int32_t clockMinute) {
    // The clock counts hours past 24 after midnight; the showings count from 0 again, so the clock's
    // hour is taken within the day, and a clock already past the end does not move back.
    const int32_t minutes = showing.mEndMinute - MinuteOfDay(clockHour, clockMinute);
    // With an end at minute 120, a clock at 25:30 leaves 120 - 90 = 30 minutes; a clock at 2:30
    // gives -30, which becomes 0.
    return std::clamp(minutes, 0, MINUTES_PER_DAY);
}

cGameActor* cEnvironmentEventServices::GetHolder(const cDynamicProp& prop) { return prop.GetParentAsActor(); }

void cEnvironmentEventServices::ResetGameObject(cDynamicProp& prop) {
    if (cDynamicPropExtension* extension = prop.GetExtension()) extension->Reset();
}

void cEnvironmentEventServices::RefreshPoweredLook(cDynamicProp& prop) {
    cDynamicPropExtension* extension = prop.GetExtension();
    if (extension == nullptr) return;
    if (cSlotMachine* machine = extension->AsSlotMachine()) machine->RefreshMeshes();
    if (cSlotMachineHuge* huge = extension->AsSlotMachineHuge()) huge->RefreshMeshes();
}

// The remembered station, its extension or the combo station kind may each be missing, and then
// nothing is cancelled.
void cEnvironmentEventServices::EndComboStationUse(cGameActor& actor) {
    cDynamicProp* station = GetComboStationServices().GetRememberedStation(actor);
    cDynamicPropExtension* extension = station != nullptr ? station->GetExtension() : nullptr;
    if (cComboStation* combo = extension != nullptr ? extension->AsComboStation() : nullptr) combo->CancelCombination();
}

// The pointer is kept, not owned: an installed object must outlive its use here. Null brings the
// default back.
void SetEnvironmentEventServices(cEnvironmentEventServices* services) {
    gServices = services != nullptr ? services : &gDefaultServices;
}
cEnvironmentEventServices& GetEnvironmentEventServices() { return *gServices; }

// Without an actor for the index no holder is forgotten, but the player's marks are still cleared.
void ClearPlayerMarks(cEnvironmentManager& environment, int32_t player) {
    cGameActor* actor = gServices->GetPlayerActor(player);
    if (actor != nullptr) gServices->EndComboStationUse(*actor);
    ForEachProp(environment, [&](cDynamicProp& prop) {
        if (actor != nullptr && gServices->GetHolder(prop) == actor) gServices->ForgetHolder(prop);
        // Each player has two bits from bit 3 up: player 1 clears bits 5 and 6, mask 0x60. The
        // range test keeps the shift within those four pairs.
        if (prop.mControl != nullptr && player >= 0 && player < 4) {
            *prop.mControl &= ~(0x3u << (3 + 2 * player));
            RecomputeDominantPlayer(*prop.mControl);
        }
    });
}

// The flag stays raised until the zone instances are restored, so code reached from either step
// can tell a full reset from a single one.
void ResetAllProps(cEnvironmentManager& environment) {
    environment.mResettingAllProps = true;
    const cDebrisLimiter& debris = environment.GetDebrisLimiter();
    ForEachProp(environment, [&](cDynamicProp& prop) {
        if (prop.mTransform == nullptr || (prop.mTransform->mFlag & FLAG_KEPT_THROUGH_RESET) != 0) return;
        // The count test spares every prop a search while there is no live debris.
        if (debris.mLiveCount != 0 && debris.Contains(&prop)) return;
        gServices->ResetGameObject(prop);
    });
    gServices->RestoreZoneInstances();
    environment.mResettingAllProps = false;
}

void OnRegionChanged(cEnvironmentManager& environment, const COORD3& boxMin, const COORD3& boxMax) {
    ForEachProp(environment, [&](cDynamicProp& prop) {
        const tDynamicPropTransform* transform = prop.GetDynamicTransform();
        if (transform == nullptr || (transform->mFlag2 & cDynamicProp::FLAG2_IN_WORLD) == 0) return;
        const COORD3& at = transform->mPosition;
        const float r = transform->mBoundingRadius;
        // The radius serves as half a cube's edge: a prop at x 12 with radius 3 spans 9 to 15 and
        // meets a box ending at 10. The comparisons are strict, so touching counts as overlap.
        if (at.x + r < boxMin.x || at.x - r > boxMax.x || at.y + r < boxMin.y || at.y - r > boxMax.y ||
            at.z + r < boxMin.z || at.z - r > boxMax.z)
            return;
        gServices->RefreshVisibility(prop);
    });
}

void RefreshSlotMachinePower(cEnvironmentManager& environment) {
    ForEachProp(environment, [&](cDynamicProp& prop) {
        const cDynamicPropExtension* extension = prop.GetExtension();
        if (extension != nullptr &&
            (extension->Is(GAMEOBJECT_SLOT_MACHINE) || extension->Is(GAMEOBJECT_SLOT_MACHINE_HUGE)))
            gServices->RefreshPoweredLook(prop);
    });
}

void RefreshHighlight(cEnvironmentManager&, int32_t player) {
    cDynamicProp* prop = gServices->GetHighlightedProp(player);
    if (prop == nullptr || prop->mControl == nullptr) return;
    if ((*prop->mControl & CONTROL_OWNER_BITS) == static_cast<uint32_t>(CONTROL_NOBODY_PLAYER)) return;
    SetRenderLayerBits(*prop->mControl, player, 2, true);
}

// mHighlight is read after OnTaken, so a change made there decides whether the highlight is
// applied.
void OnActorPickedUpProp(cGameActor* actor, cDynamicProp* prop) {
    if (prop == nullptr) return;
    prop->OnTaken(actor);
    if (prop->mHighlight) prop->SetHighlighted(true);
}

void OnActorLetGoOfProp(cGameActor* actor, cDynamicProp* prop) {
    if (prop == nullptr) return;
    prop->ResetCarryState(actor);
    prop->SetHighlighted(false);
}

// Outside a minigame the index goes out as GetPlayerIndex gives it, -1 included.
void TellPropActorPlayer(cGameActor* actor, cDynamicProp* prop) {
    if (actor == nullptr || prop == nullptr) return;
    if (gServices->IsMinigameSlotInUse())
        gServices->SendExtensionCommand(*prop, CONTROL_NOBODY_PLAYER, 1);
    else
        gServices->SendExtensionCommand(*prop, gServices->GetPlayerIndex(actor), 0);
}

void UpdateMovieSign(int32_t hour, int32_t minute, bool watching) {
    if (watching || gServices->GetLocalTriggerAction() != THEATRE_ACTION_KIND) return;
    gServices->SetLocalTriggerPrompt(GetMovieSignTextId(FindPlayingMovie(hour, minute)));
}

// A visit without an actor skips placement and camera, yet a finished one still moves the clock.
void EndMovie(tTheatreVisit& visit, bool finished) {
    if (cGameActor* actor = visit.mActor) {
        gServices->PlaceActor(*actor, visit.mPosition, visit.mHeading);
        if (finished && visit.mShowing != nullptr) gServices->RecordMovieWatched(*actor, *visit.mShowing);
        if (!gServices->IsIncapacitated(*actor)) {
            gServices->SnapCamera(visit.mHeading, MOVIE_END_CAMERA_PITCH);
            const int32_t mode = gServices->GetCameraListenerKind() == MOVIE_END_LISTENER_KIND ? 1 : 3;
            const int32_t old = gServices->GetCameraListenerMode();
            // The listener is told only of a real change, together with the mode it leaves.
            if (mode != old) gServices->SetCameraListenerMode(mode, old);
        }
    }
    int32_t hour = 0;
    int32_t minute = 0;
    // Without a story clock the AV event is not sent either.
    if (finished && visit.mShowing != nullptr && gServices->GetStoryClock(hour, minute)) {
        const int32_t minutes = GetMinutesToMovieEnd(*visit.mShowing, hour, minute);
        // 95 minutes go out as 1 hour and 35 minutes.
        gServices->AdvanceStoryClock(0, minutes / 60, minutes % 60, 0);
        gServices->DispatchAVEvent(MOVIE_END_AV_EVENT);
    }
    // Cleared last, because the steps above read the showing; a null showing lets the sign update
    // again.
    visit = tTheatreVisit{};
}

// EndOfFrame calls this each frame; without a clock the prompt stays as it was.
void cEnvironmentManager::UpdateTheatreSign() {
    int32_t hour = 0;
    int32_t minute = 0;
    if (gServices->GetStoryClock(hour, minute)) UpdateMovieSign(hour, minute, mTheatre.mShowing != nullptr);
}

// ---- The AI's notifications ----

void cEnvironmentManager::OnPlayerTookObject(cGameActor* actor, cProp* prop) { OnActorPickedUpProp(actor, DynamicOf(prop)); }

void cEnvironmentManager::OnNotify23(cGameActor* actor, cProp* prop) { OnActorLetGoOfProp(actor, DynamicOf(prop)); }

// Only the zombie is tested here: a missing prop or AI manager reaches AttachProp as null.
void cEnvironmentManager::OnNotify20(cGameActor*, cProp* prop, cZombieInfo* zombie) {
    if (zombie == nullptr) return;
    cAIManager* ai = GetScene() != nullptr ? GetScene()->GetAIManager() : nullptr;
    zombie->AttachProp(DynamicOf(prop), ai);
}

void cEnvironmentManager::OnZombieShedProps(cZombieInfo* zombie, tAIWord all) {
    if (zombie != nullptr) zombie->ShedAttachedProps(all != 0);
}

void cEnvironmentManager::OnPropLeftZombie(cProp* prop, cZombieInfo* zombie) {
    if (zombie != nullptr) zombie->DetachProp(DynamicOf(prop));
}

// The word is the address of a hit record, which must stay valid for the whole call.
void cEnvironmentManager::OnNotify109(tAIWord hit) {
    if (const auto* record = reinterpret_cast<const tPropHitRecord*>(hit)) ReactToPropHit(*record);
}

void cEnvironmentManager::OnNotify110(tAIWord hit) {
    if (const auto* record = reinterpret_cast<const tPropHitRecord*>(hit)) ReactToStaticPartHit(*record);
}

void cEnvironmentManager::OnActorTookObject(tAIWord actor, tAIWord prop) {
    TellPropActorPlayer(reinterpret_cast<cGameActor*>(actor), DynamicOf(prop));
}

void cEnvironmentManager::OnNotify132(tAIWord thrower, tAIWord gameObject) {
    // The game object stands for the prop that explodes.
    const auto* object = reinterpret_cast<const cDynamicPropExtension*>(gameObject);
    if (object != nullptr) ReactToExplosion(reinterpret_cast<cGameActor*>(thrower), object->GetOwner());
}

void cEnvironmentManager::OnRopeAttach(tAIWord actor, bool drop) {
    ReactToItemUse(reinterpret_cast<cGameActor*>(actor), drop);
}

// The index arrives unchecked; ClearPlayerMarks tests its range before shifting by it.
void cEnvironmentManager::OnNotify214(int32_t player) { ClearPlayerMarks(*this, player); }
