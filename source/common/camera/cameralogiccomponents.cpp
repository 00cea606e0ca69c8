// The camera logic components: the base, the composite, the settings of every class and the registry.
#include "source/common/camera/cameralogiccomponents.h"

#include <iterator>

#include "library/renderlib/common/boneslots.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/memory.h"
#include "source/common/camera/camerafactory.h"
#include "source/common/render/postprocess.h"

namespace {

// Keys match without regard to case: the key record carries the no-case hash of its text.
bool KeyIs(const cTextKey& key, const char* name) { return key.mNoCaseHash == HashNameNoCase(name); }

float ToFloat(const cTextSpan& value) { return value.ToFloat(); }

}  // namespace

// ---- The base and the composite ----

void CameraBehaviorComponent::OnSnap(CameraBehaviorComponent*, tCameraLogicState&) {}

void CameraBehaviorComponent::Update(cCameraRecord&, CameraBehaviorComponent*, tCameraLogicState&) {}

// Nothing is freed by hand here. Members still linked go with the base class, which is why an
// owner of members built in place must call DetachMembers before this runs.
CameraBehavior::~CameraBehavior() = default;

void CameraBehavior::AddChild(cTextNode* child) {
    if (child == nullptr) return;
    // OnSnap and Update downcast each member with an unchecked static_cast; this test at the door
    // is what makes that valid.
    if (dynamic_cast<CameraBehaviorComponent*>(child) == nullptr) {
        dbLog("[CAMERA] A camera logic composite takes only components: a node of hash 0x%08X is dropped\n",
              child->mNameHash);
        delete child;
        return;
    }
    cTextNode::AddChild(child);
}

// Each member gets this composite as its parent, not the parent passed in, so inside nested
// composites a member sees the nearest one.
void CameraBehavior::OnSnap(CameraBehaviorComponent*, tCameraLogicState& state) {
    for (cTextNode* node = mFirstChild; node != nullptr; node = node->mNextSibling)
        static_cast<CameraBehaviorComponent*>(node)->OnSnap(this, state);
}

void CameraBehavior::Update(cCameraRecord& view, CameraBehaviorComponent*, tCameraLogicState& state) {
    // A cinematic's depth-of-field event keeps the switch while it holds it, as for every camera.
    if (!gPostProcessTunables.mDOFCinematicControl) gPostProcessTunables.mDepthOfField = false;
    // Members share one view and one state, so each works on what the earlier ones wrote; list
    // order is part of a camera's behaviour. A nested composite runs its whole list at its own
    // place.
    for (cTextNode* node = mFirstChild; node != nullptr; node = node->mNextSibling)
        static_cast<CameraBehaviorComponent*>(node)->Update(view, this, state);
}

// The next link is read before it is cleared, or the walk would end at the first member. The
// members are not deleted, and the composite can be filled again afterwards.
void CameraBehavior::DetachMembers() {
    cTextNode* node = mFirstChild;
    while (node != nullptr) {
        cTextNode* next = node->mNextSibling;
        node->mNextSibling = nullptr;
        node = next;
    }
    mFirstChild = nullptr;
}

// Counts direct members by walking the list; a nested composite counts as one.
int32_t CameraBehavior::GetMemberCount() const {
    int32_t count = 0;
    for (const cTextNode* node = mFirstChild; node != nullptr; node = node->mNextSibling) ++count;
    return count;
}

// ---- Settings ----

void StaticFOV::SetValueForKey(const cTextKey& key, const cTextSpan& value) {
    // The reader names a parenthesised value "param_1".
    if (KeyIs(key, "FOV") || KeyIs(key, "param_1")) {
        mFieldOfView = ToFloat(value);
        return;
    }
    // CameraBehaviorComponent has no handler of its own, so an unknown key reaches the one
    // inherited from cTextNode. The other classes here end their key chain the same way.
    CameraBehaviorComponent::SetValueForKey(key, value);
}

void TrackPlayer::SetValueForKey(const cTextKey& key, const cTextSpan& value) {
    if (KeyIs(key, "TargetBone")) {
        // Bone names match exactly; a name that is none leaves the bone.
        const uint32_t hash = value.ToHash();
        // Compares the hash of every slot's name in turn and stops at the first match. mTargetBone
        // holds the slot index, not the hash.
        for (int32_t bone = 0; bone < NUM_BONE_SLOTS; ++bone) {
            if (HashName(GetBoneName(bone)) == hash) {
                mTargetBone = bone;
                break;
            }
        }
        // Returns even when no bone matched: the key is known, so a bad value must not be passed
        // on as an unknown key.
        return;
    }
    if (KeyIs(key, "VerticalOffset")) {
        mVerticalOffset = ToFloat(value);
        return;
    }
    CameraBehaviorComponent::SetValueForKey(key, value);
}

void ThumbStickControl::SetValueForKey(const cTextKey& key, const cTextSpan& value) {
    if (KeyIs(key, "MinUserPitch")) {
        // Stored in degrees as read, like the defaults of -90 and 90.
        mMinUserPitch = ToFloat(value);
    } else if (KeyIs(key, "MaxUserPitch")) {
        mMaxUserPitch = ToFloat(value);
    } else if (KeyIs(key, "Dampening")) {
        mDampening = ToFloat(value);
    } else if (KeyIs(key, "StickToUse")) {
        // The key ignores case but the value does not: "LEFT" selects the left stick, while "left"
        // matches neither test and keeps the stick already set.
        const uint32_t hash = value.ToHash();
        if (hash == HashName("LEFT")) mStickToUse = STICK_LEFT;
        if (hash == HashName("RIGHT")) mStickToUse = STICK_RIGHT;
    } else {
        CameraBehaviorComponent::SetValueForKey(key, value);
    }
}

void MakePropsTransparent::SetValueForKey(const cTextKey& key, const cTextSpan& value) {
    if (KeyIs(key, "Opacity")) {
        mOpacity = ToFloat(value);
    } else if (KeyIs(key, "RayCastRadius")) {
        // The value has no effect on the fade, but the key is still taken here so that definitions
        // carrying it do not fall through to the base.
        mRayCastRadius = ToFloat(value);
    } else {
        CameraBehaviorComponent::SetValueForKey(key, value);
    }
}

void ReferenceBehavior::SetValueForKey(const cTextKey& key, const cTextSpan& value) {
    if (KeyIs(key, "Ref") || KeyIs(key, "param_1")) {
        // Only the hash is kept while the block is read; the node itself is looked up in
        // OnBlockEnd.
        mReference = value.ToHash();
        return;
    }
    CameraBehaviorComponent::SetValueForKey(key, value);
}

bool ReferenceBehavior::OnBlockEnd() {
    // The tree is searched once, at the end of this block, so a node that is not in it by then is
    // not found and the result is false. The pointer is borrowed: the tree keeps the node.
    mResolved = GetCameraComponentRegistry().FindByName(mReference);
    return mResolved != nullptr;
}

void UpdatePoleLengthRelativeToPlayerRunDir::SetValueForKey(const cTextKey& key, const cTextSpan& value) {
    if (KeyIs(key, "PoleLengthWhenPlayerRunsForward")) {
        mPoleLengthForward = ToFloat(value);
    } else if (KeyIs(key, "PoleLengthWhenPlayerRunsBackwards")) {
        mPoleLengthBackwards = ToFloat(value);
    } else if (KeyIs(key, "Dampening")) {
        mDampening = ToFloat(value);
    } else {
        CameraBehaviorComponent::SetValueForKey(key, value);
    }
}

void CollideWithEnvironment::SetValueForKey(const cTextKey& key, const cTextSpan& value) {
    if (KeyIs(key, "RayCastRadius")) {
        mRayCastRadius = ToFloat(value);
        return;
    }
    CameraBehaviorComponent::SetValueForKey(key, value);
}

void AnticipateEnvironmentCollisions::SetValueForKey(const cTextKey& key, const cTextSpan& value) {
    if (KeyIs(key, "RayCastRadius")) {
        mRayCastRadius = ToFloat(value);
    } else if (KeyIs(key, "PlayerSpeedSaturationPoint")) {
        mPlayerSpeedSaturationPoint = ToFloat(value);
    } else {
        CameraBehaviorComponent::SetValueForKey(key, value);
    }
}

void TurnAroundCorners::SetValueForKey(const cTextKey& key, const cTextSpan& value) {
    // The two rotation keys are spelled with the leading m in the text, unlike RayCastRadius.
    // Changing the spelling would send the values of existing definitions to the base.
    if (KeyIs(key, "mRotationSmoothingFactor")) {
        mRotationSmoothingFactor = ToFloat(value);
    } else if (KeyIs(key, "mRotationScaleFactor")) {
        mRotationScaleFactor = ToFloat(value);
    } else if (KeyIs(key, "RayCastRadius")) {
        mRayCastRadius = ToFloat(value);
    } else {
        CameraBehaviorComponent::SetValueForKey(key, value);
    }
}

void UseAimingReticle::SetValueForKey(const cTextKey& key, const cTextSpan& value) {
    if (KeyIs(key, "PointActorTowardsReticle")) {
        mPointActorTowardsReticle = value.ToBool();
        return;
    }
    CameraBehaviorComponent::SetValueForKey(key, value);
}

void PlaceBehindActor::SetValueForKey(const cTextKey& key, const cTextSpan& value) {
    if (KeyIs(key, "IdealDistance")) {
        // One value carries three numbers, in the order side, height, back.
        value.ToCOORD3(&mIdealDistance);
    } else if (KeyIs(key, "MakeActorTransparent")) {
        mMakeActorTransparent = value.ToBool();
    } else {
        CameraBehaviorComponent::SetValueForKey(key, value);
    }
}

bool PlaceBehindActor::OnBlockEnd() {
    cCameraFactory* factory = cCameraFactory::Instance();
    // No factory or no camera of that name leaves null. That does not fail the block, since the
    // override is optional; the pointer is borrowed from the factory.
    mWeaponOverrideCamera = factory != nullptr ? factory->FindCamera(WEAPON_OVERRIDE_CAMERA) : nullptr;
    return true;
}

// ---- The registry ----

namespace {

// One instance of this template per class gives the table a plain function pointer with a common
// signature; the first argument is not used.
template <typename T>
cTextNode* CreateComponent(void*, int32_t pool, int32_t heap, int32_t mode) {
    // The pool arrives as a plain integer, so it is checked before the cast: -1 or MAP_COUNT
    // becomes MAP_UNKNOWN.
    const eMemAnalysisPool analysis = pool >= 0 && pool < MAP_COUNT ? static_cast<eMemAnalysisPool>(pool) : MAP_UNKNOWN;
    return new (analysis, heap, static_cast<uint32_t>(mode)) T;
}

// Hash and text come from the same literal, so they cannot drift apart.
#define GM_COMPONENT_TYPE(name, type) \
    { &CreateComponent<type>, HashName(name), name }

// A class can be created from text only if it has a row here. The name need not be the class's
// own: the last row maps its name to the plain base, which does nothing per frame.
const tTextNodeType COMPONENT_TYPES[] = {
    GM_COMPONENT_TYPE("CameraBehaviorComponent", CameraBehaviorComponent),
    GM_COMPONENT_TYPE("CameraBehavior", CameraBehavior),
    GM_COMPONENT_TYPE("StaticFOV", StaticFOV),
    GM_COMPONENT_TYPE("UserDrivenFOV", UserDrivenFOV),
    GM_COMPONENT_TYPE("TrackPlayer", TrackPlayer),
    GM_COMPONENT_TYPE("ThumbStickControl", ThumbStickControl),
    GM_COMPONENT_TYPE("MakePropsTransparent", MakePropsTransparent),
    GM_COMPONENT_TYPE("ReferenceBehavior", ReferenceBehavior),
    GM_COMPONENT_TYPE("UpdatePoleLengthRelativeToPlayerRunDir", UpdatePoleLengthRelativeToPlayerRunDir),
    GM_COMPONENT_TYPE("CollideWithEnvironment", CollideWithEnvironment),
    GM_COMPONENT_TYPE("AnticipateEnvironmentCollisions", AnticipateEnvironmentCollisions),
    GM_COMPONENT_TYPE("TurnAroundCorners", TurnAroundCorners),
    GM_COMPONENT_TYPE("UseAimingReticle", UseAimingReticle),
    GM_COMPONENT_TYPE("PlaceBehindActor", PlaceBehindActor),
    GM_COMPONENT_TYPE("PropTarget", PropTarget),
    GM_COMPONENT_TYPE("Stage", Stage),
    // A name some definitions use that has no work of its own: a plain component.
    GM_COMPONENT_TYPE("AdjustPlacementPerSelectedWeapon", CameraBehaviorComponent),
};

#undef GM_COMPONENT_TYPE

}  // namespace

cTextNodeRegistry& GetCameraComponentRegistry() {
    // Built on the first call and shared by all later ones, so the tree that ReferenceBehavior
    // searches is the same one everywhere. The count follows the table by itself.
    static cTextNodeRegistry registry(COMPONENT_TYPES, static_cast<int32_t>(std::size(COMPONENT_TYPES)));
    return registry;
}
