// The photo standee's reward: the hat check in the standee camera, then the used mark and the award.
#include "source/common/ai/clothingmanager/standeereward.h"

#include <cstring>

#include "library/systemlib/common/debug.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/clothingmanager/clothingmanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/microgame.h"
#include "source/common/assets/assetfactoryobjects/item/baseitem.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/camera/cameradirector.h"
#include "source/common/core/scene.h"
#include "source/common/storage/gamedata.h"
#include "source/common/storage/playerdatatracker.h"

namespace {

// The headwear the clothing manager has on the actor's player slot; null without the manager.
const char* HeadwearOf(const cGameActor& actor) {
    const cScene* scene = actor.GetGameScene();
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    const auto* clothing =
        ai != nullptr ? static_cast<const cClothingManager*>(ai->GetMember(AI_MEMBER_CLOTHING_MANAGER)) : nullptr;
    // Part 0 is the headwear. Each missing link on the way gives null, which Update treats as no
    // hat to make room for.
    const cStringName* name =
        clothing != nullptr ? clothing->GetPartName(clothing->GetPlayerSlotOfActor(&actor), 0) : nullptr;
    return name != nullptr ? name->GetText() : nullptr;
}

}  // namespace

// Keeps handles instead of pointers, since the actor or the prop may go away before the wait is
// over. Without an actor nothing runs; without a prop the timer still does.
void cStandeeReward::Start(cGameActor* actor, cDynamicProp* prop, float now) {
    mActor = tActorHandle::Of(actor);
    mProp = tPropHandle::Of(prop);
    mStartTime = now;
    mRunning = actor != nullptr;
    mPlaced = false;
}

bool cStandeeReward::Update(float now) {
    if (!mRunning) return false;
    cGameActor* actor = mActor.Get();
    cDynamicProp* prop = mProp.Get();
    // The actor is gone: the reward ends without marking the standee or awarding anything.
    if (actor == nullptr) {
        mRunning = false;
        return false;
    }
    const cScene* scene = actor->GetGameScene();
    const cCameraDirector* camera = scene != nullptr ? scene->GetCameraDirector() : nullptr;
    // Waits for the standee camera and then acts once. If that camera never comes, the timer below
    // still finishes the reward.
    if (!mPlaced && camera != nullptr && camera->GetMode() == CAMERA_MODE) {
        const char* headwear = HeadwearOf(*actor);
        if (prop != nullptr && headwear != nullptr && std::strcmp(headwear, BASE_HEADWEAR) != 0) {
            // The offset lies along the prop's own z axis, so it is turned into world space to
            // suit however the standee is placed.
            actor->SetPosition(actor->GetPosition() +
                               prop->GetWorldMatrix().TransformVector(COORD3(0.0f, 0.0f, HAT_OFFSET)));
            // Brings the physics to the new position after the direct move.
            actor->SyncPhysicsToTransform();
        }
        // Set without a hat as well, so the check is not repeated each frame.
        mPlaced = true;
    }
    if (now - mStartTime < SECONDS) return false;
    mRunning = false;
    cMicroGame* booth =
        prop != nullptr && prop->GetExtension() != nullptr ? prop->GetExtension()->AsMicroGame() : nullptr;
    // The first visit of this standee only.
    if (booth != nullptr && booth->IsUsed()) return true;
    // Marked before the award and whoever the actor is, so a visit by a remote player also uses up
    // the standee.
    if (booth != nullptr) booth->MarkUsed();
    cGameData* data = cGameData::Instance();
    cPlayerDataTracker* tracker = data != nullptr ? data->GetTracker() : nullptr;
    const char* definition = prop != nullptr && prop->mItemDef != nullptr ? prop->mItemDef->GetName() : nullptr;
    // The award call comes last, so it is reached only for a local player.
    if (tracker != nullptr && actor->IsPlayer() && !actor->IsRemote() && tracker->AwardStandee(definition))
        dbLog("[CLOTHING] The standee %s awards %d prestige points\n", definition,
              cPlayerDataTracker::STANDEE_AWARD_POINTS);
    // True comes once, on the update that finishes; later calls stop at mRunning.
    return true;
}
