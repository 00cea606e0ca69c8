// The human actor's facing direction from its shoulders, a survivor's sight test, and the root matrix
// its pose is drawn from.
#include <cmath>

#include "library/renderlib/common/boneslots.h"
#include "source/common/animation/animstateworkspace.h"
#include "source/common/assets/assetfactoryobjects/item/actoritems.h"
#include "source/common/assets/assetfactoryobjects/item/survivorbehaviours/survivorworld.h"
#include "source/common/core/config.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/ai/pathfinding/clearline.h"

namespace {

constexpr float SIGHT_DEGREES_TO_RADIANS = 0.017453292f;
constexpr int32_t STATE_RERODI_HIT_LAND = 593;
constexpr int32_t STATE_RERODI_HIT_REACTION = 594;
// Definitions name their parents; a chain that loops back on itself must still end.
constexpr int32_t MAX_DEFINITION_DEPTH = 32;

// The first value above 0 up the definition's parent chain; 0 when none has one.
float SightValue(const cNPCItem* definition, float cNPCItem::*field) {
    const cAssetFactoryObject* object = definition;
    for (int32_t depth = 0; object != nullptr && depth < MAX_DEFINITION_DEPTH; ++depth) {
        const auto* item = dynamic_cast<const cBaseItem*>(object);
        const auto* npc = item != nullptr ? static_cast<const cNPCItem*>(item->AnswerQuery(ITEM_QUERY_NPC)) : nullptr;
        if (npc != nullptr && npc->*field > 0.0f) return npc->*field;
        object = object->GetParent();
    }
    return 0.0f;
}

}  // namespace

bool SurvivorSeesPoint(const cGameActor* actor, const COORD3& point) {
    if (actor == nullptr) return false;
    // The sight test reads (and caches) the shoulder bones; the survivors ask it of their own actor.
    auto* human = dynamic_cast<cHumanActor*>(const_cast<cGameActor*>(actor));
    return human != nullptr && human->CanSeePoint(point, false);
}

COORD3 cHumanActor::GetHeadingVector() {
    if (!mHeadingCacheValid) {
        const int32_t bones[2] = {FindBoneIndex(BONE_LEFT_CLAVICLE), FindBoneIndex(BONE_RIGHT_CLAVICLE)};
        for (int32_t side = 0; side < 2; ++side) {
            MATRIX44 world;
            world.SetTranslation(GetPosition());
            GetObjectNodeWorldMatrix(world, bones[side], false, 2);
            mHeadingCache[side] = world.GetTranslation();
        }
        mHeadingCacheValid = true;
    }
    const COORD3 u = mHeadingCache[0] - mHeadingCache[1];
    return COORD3(-u.z, 0.0f, u.x);
}

void cHumanActor::GetSightValues(float& viewAngle, float& farRadius, float& nearRadius) const {
    viewAngle = DEFAULT_VIEW_ANGLE;
    farRadius = DEFAULT_FAR_RADIUS;
    nearRadius = DEFAULT_NEAR_RADIUS;
    if (!gConfig.use_homogeneous_survivor_awareness) return;
    const cNPCItem* definition = GetCharacterDefinition();
    viewAngle = SightValue(definition, &cNPCItem::mSightViewAngle);
    farRadius = SightValue(definition, &cNPCItem::mSightFarRadius);
    nearRadius = SightValue(definition, &cNPCItem::mSightNearRadius);
}

bool cHumanActor::CanSeePoint(const COORD3& point, bool checkLine) {
    if (!IsSurvivorNPC()) return false;
    float viewAngle = 0.0f, farRadius = 0.0f, nearRadius = 0.0f;
    GetSightValues(viewAngle, farRadius, nearRadius);
    const COORD3 position = GetPosition();
    const COORD3 d = point - position;
    const float distanceSquared = d.x * d.x + d.y * d.y + d.z * d.z;
    bool seen = nearRadius * nearRadius > distanceSquared;
    if (!seen) {
        if (farRadius * farRadius <= distanceSquared) return false;
        const COORD3 heading = GetHeadingVector();
        const float facing = std::atan2(heading.x, heading.z);
        const float toPoint = std::atan2(point.x - position.x, point.z - position.z);
        seen = std::fabs(AngleDifference(facing, toPoint)) < viewAngle * 0.5f * SIGHT_DEGREES_TO_RADIANS;
    }
    // A point in sight is seen when the way to it over the navigation mesh is clear.
    if (!seen || !checkLine) return seen;
    return IsClearLineBetween(GetGameScene(), position, point, CLEAR_LINE_NAV_MESH);
}

MATRIX44 cHumanActor::GetWorldRootMatrix() {
    const int32_t state = GetCurrentAnimState(MAIN_ANIM_CONTROLLER);
    COORD3 up = mRenderUpAxis;
    if (up.LengthSquared() <= 0.0f) up = COORD3(0.0f, 0.0f, 1.0f);
    up.Normalize();
    if (state == STATE_RERODI_HIT_LAND || state == STATE_RERODI_HIT_REACTION) {
        // The body turns about its spine instead of its feet: no scale.
        const QUAT q = QUAT::FromAxisAngle(up, mRenderHeading, false);
        MATRIX44 spine;
        spine.SetTranslation(mRenderPosition);
        GetObjectNodeWorldMatrix(spine, FindBoneIndex(BONE_SPINE), false, 2);
        const COORD3 p = spine.GetTranslation();
        return MATRIX44::FromQuatTranslation(q, p + q.RotateVector(mRenderPosition - p));
    }
    // Busy with an interaction, the render heading turns the actor about its up axis; the status
    // info's interaction query is the interaction goals' and answers no until they do.
    const QUAT q = QUAT::FromAxisAngle(COORD3(0.0f, 1.0f, 0.0f), mRenderAnimHeading, false);
    return MATRIX44::FromScaleQuatTranslation(GetScale(), q, mRenderPosition);
}

void cGameActor::GetBoneMatrixAtEventStart(MATRIX44& out, int32_t boneIndex, uint32_t eventKey, MATRIX44* rootMotion,
                                           bool computeModelMatrices) {
    const cAnimStateController* main = GetAnimController(MAIN_ANIM_CONTROLLER);
    const cAnimStateWorkspace* workspace = main != nullptr ? main->GetCurrentWorkspace() : nullptr;
    float start = 0.0f, length = 0.0f;
    if (workspace == nullptr || !workspace->GetEventWindow(eventKey, &start, &length)) start = 0.0f;
    SamplePoseAtTime(out, boneIndex, start, rootMotion, computeModelMatrices);
}
