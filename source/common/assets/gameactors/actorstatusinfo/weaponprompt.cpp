// The weapon prompt: offered to the local player once the weapons accept it, unless what the player is
// doing leaves no hand or moment for a weapon.
#include <algorithm>
#include <iterator>

#include "source/common/ai/aimanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/camera/cameradirector.h"
#include "source/common/core/config.h"
#include "source/common/core/scene.h"

namespace {

constexpr int32_t BLOCKING_STATES[] = {476, 513, 481, 485, 249};
constexpr uint32_t PICKUP_TIME_EVENT = 0x94560f4bu;
constexpr float HINT_SECONDS = 1.0f;

// A test and the latches the weapons logic keeps for it: blocked while the test holds or a latch has
// not caught up with it yet.
bool BlockedWithLatches(bool test, const uint8_t* latches, int32_t count) {
    if (test) return true;
    for (int32_t i = 0; i < count; ++i)
        if ((latches[i] != 0) != test) return true;
    return false;
}

}  // namespace

eWeaponPromptBlock cHumanStatusInfo::FindWeaponPromptBlock(float now, bool promptUp) const {
    using enum eWeaponPromptBlock;
    if (FindNearbyPlayerWithFlag() != nullptr) return COMPANY;
    if (mAttachedRollable.Get() != nullptr || mAttachedPushable.Get() != nullptr || IsInAnimState598() ||
        mAttachedCannon.Get() != nullptr || mAttachedProp != nullptr || mInteractionProp != nullptr ||
        mRiddenProp != nullptr || IsInAnimStateSet22())
        return ATTACHED;
    if (mGrapple.GetHeldZombie() != nullptr || IsInAnimStateSet305() || IsInAnimState816() || IsInAnimStateSet173() ||
        IsInAnimState159())
        return HOLDING;
    if (BlockedWithLatches(IsInAnimStateSet491() || mGrapple.GetGrapplingZombie() != nullptr, mPromptLatches, 1))
        return GRAPPLED;
    if (BlockedWithLatches(IsInAnimStateSet21() || HasAnimRequest(), mPromptLatches, NUM_PROMPT_LATCHES) ||
        IsAirborne() || IsInAnimStateSet661())
        return ANIMATING;
    if (IsInAnimStateSet746() || IsInAnimStateSet123()) return BLOCKING_STATE;
    // The AI manager's modes and their entries (which ask for a held weapon) come with the AI modes;
    // until then no mode holds the prompt back.
    if (mNoWeapons) return NO_WEAPONS;
    const cDynamicProp* held = GetHeldObject();
    if (held != nullptr && held->GetExtension() != nullptr && IsInAnimStateSet686()) return EXTENSION_STATE;
    const int32_t state = GetCurrentAnimState();
    if (std::find(std::begin(BLOCKING_STATES), std::end(BLOCKING_STATES), state) != std::end(BLOCKING_STATES))
        return CURRENT_STATE;
    if (IsInAnimStateSet31()) return STATE_SET_31;
    if (IsInAnimState458() && HasAnimEvent(PICKUP_TIME_EVENT)) return PICKING_UP;
    // Only an offer that was made (its time stamped) holds the prompt back.
    if (mLastHintTime > 0.0f && now - mLastHintTime <= HINT_SECONDS) return RECENT_HINT;
    if (IsFalling()) return FALLING;
    if (promptUp) return ALREADY_UP;
    return NONE;
}

void UpdateWeaponPrompt(cScene& scene) {
    if (!gWeaponPromptEnabled) return;
    cAIManager* ai = scene.GetAIManager();
    cPlayerActor* player = scene.GetPlayer(scene.GetLocalUserPlayer());
    if (ai == nullptr || player == nullptr) return;
    const cHumanStatusInfo& status = player->GetStatusInfo();
    const bool promptUp = ai->IsWeaponPromptUp();
    if (ai->WeaponsAcceptPlayer(player) && status.mAttachedVehicle.Get() == nullptr) {
        if (status.FindWeaponPromptBlock(scene.GetElapsedSeconds(), promptUp) != eWeaponPromptBlock::NONE) return;
        if (!gConfig.ranged_camera_snaps_to_player) {
            if (cCameraDirector* camera = scene.GetCameraDirector()) camera->SnapView(player->GetHeading(), camera->GetPitch());
        }
        ai->OnWeaponPromptChanged(true);
        return;
    }
    // The soak test keeps the prompt up in its own AI mode; that mode comes with the AI modes.
    if (promptUp) ai->OnWeaponPromptChanged(false);
}
