// cProp: the five resources of a world prop in their load and release order, its keyed and node
// animations, its effect slots, and the model pools and item kind queries.
#include "source/common/ai/environmentmanager/prop.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "library/renderlib/common/factorypools.h"
#include "library/physicslib/common/physicsobject.h"
#include "library/renderlib/common/animationposer.h"
#include "library/renderlib/common/debugrender.h"
#include "library/renderlib/common/renderobject.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/fade.h"
#include "library/systemlib/common/hash.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/propnametables.h"
#include "source/common/ai/physics/physicsobjectfactory.h"
#include "source/common/ai/physics/shapefactory.h"
#include "source/common/ai/physics/worldphysics.h"
#include "source/common/ai/zonemanager/zonemanager.h"
#include "source/common/assets/assetmanagers.h"
#include "source/common/cinematic/cinematicmanager.h"
#include "source/common/core/game.h"
#include "source/common/core/scene.h"
#include "source/common/render/renderview.h"

// Carries a world prop from loaded handles to a drawn, animated and physical object and back
// again. Physics objects are built from gathered collision descriptions, and a model instance is
// drawn from the level's pools; the flags on the shared transform record which of these steps have
// been done, and later methods test them. Locator lookups on the instance then feed grips and
// effect positions, while the animation updates write the instance's player and joints. Fades and
// node animation read their time from one replaceable set of clocks. Resources go in the reverse
// direction: effects and instance first, then the texture, texture set and model handles.
tPropDebugDisplay gPropDebugDisplay;

// ---- Clocks ----

namespace {
// The main viewport carries the clock of procedural node animation.
constexpr int32_t NODE_ANIMATION_VIEWPORT = 14;

// The fades run on the game's own steps, as the main viewport's clock counts them: on the timer they
// would hang on the pace of the frames, and a frame drawn at a fixed step would not come out the same.
tTicks MainViewportTicks() {
    // Without a game or that viewport the clock reads 0, so fades and node animation still get a
    // defined time.
    cGame* game = cGame::Instance();
    cRenderView* view = game ? game->GetViewport(NODE_ANIMATION_VIEWPORT) : nullptr;
    return view ? view->mClocks[0] : 0;
}
tTicks NoFadeReference() { return 0; }
float MainViewportSeconds() { return TicksToSeconds(MainViewportTicks()); }
float SceneHours(const cScene* scene) { return scene ? scene->GetHour() : 0.0f; }

const tPropClocks kGameClocks{MainViewportTicks, NoFadeReference, MainViewportSeconds, SceneHours};
tPropClocks gClocks = kGameClocks;
}  // namespace

// The table is copied, so the caller's own need not live on. Its functions are called without a
// test, so each must be set; null restores the game's clocks.
void SetPropClocks(const tPropClocks* clocks) { gClocks = clocks ? *clocks : kGameClocks; }
const tPropClocks& GetPropClocks() { return gClocks; }

// ---- Construction ----

cProp::cProp(cScene* scene, int32_t kind, tPropTransform* transform)
    : mScene(scene), mTransform(transform), mPropKind(kind) {
    // The transform may be null, which is why the methods below test it before they touch its
    // flags. A prop starts out inactive.
    if (mTransform) mTransform->mFlag2 &= ~FLAG2_ACTIVE;
}

// This gives back the model instance alone. Physics objects and the texture and model handles are
// returned through Unload and ReleaseVisuals.
cProp::~cProp() { ReleaseInstance(); }

int32_t cProp::Reset() {
    // A handle of -1 marks an empty slot. The old handles are dropped without stopping what they
    // name, so running effects have to be stopped before a reset.
    for (int32_t& handle : mEffectHandles) handle = -1;
    mBaseRotation = QUAT();
    mProxyContactTimes = tProxyContactTimes();
    mLastTimedDamageTime = -1000.0f;
    return -1;
}

void cProp::SetName(const char* name) {
    mName.Set(name ? name : "");
    // Hashed from the stored text and not from the argument, so the hash agrees with what mName
    // holds and a null name hashes as the empty one.
    mNameHash = HashName(mName.GetText());
}

// ---- Physics objects ----

namespace {
cPhysicsObjectFactory* FactoryOf(cScene* scene) {
    // The scene's own physics world comes first; the global factory answers only when there is no
    // scene or the scene has no world.
    cWorldPhysics* world = scene ? scene->GetWorldPhysics() : nullptr;
    return world ? world->GetObjectFactory() : GetPhysicsObjectFactory();
}
}  // namespace

cPhysicsObject* cProp::GetPhysicsObjectAt(int32_t index) const {
    // A single object answers for whatever index is asked, even one out of range; the index
    // matters only for a prop built from several shapes.
    if (mPhysicsObject) return mPhysicsObject;
    // Only the array's own entries answer: an index past the count names no object.
    if (mPhysicsObjects == nullptr || index < 0 || index >= mNumPhysicsObjects) return nullptr;
    return mPhysicsObjects[index];
}

COORD3 cProp::GetLinearVelocity() const {
    // For a prop of several objects the first array entry speaks for the whole. If it is null the
    // velocity is zero.
    const cPhysicsObject* object = mPhysicsObject ? mPhysicsObject : GetPhysicsObjectAt(0);
    return object ? object->GetLinearVelocity() : COORD3(0.0f, 0.0f, 0.0f);
}

COORD3 cProp::GetAngularVelocity() const {
    const cPhysicsObject* object = mPhysicsObject ? mPhysicsObject : GetPhysicsObjectAt(0);
    return object ? object->GetAngularVelocity() : COORD3(0.0f, 0.0f, 0.0f);
}

namespace {
// The single object, or every object of the array.
template <typename tVisit>
void ForEachPhysicsObject(cPhysicsObject* single, cPhysicsObject** array, int32_t count, tVisit visit) {
    // The single object shuts out the array, so a visit never reaches both. Array entries may be
    // null, since a shape that could not be built leaves a gap.
    if (single) {
        visit(*single);
        return;
    }
    for (int32_t i = 0; array && i < count; ++i)
        if (array[i]) visit(*array[i]);
}
}  // namespace

void cProp::SetLinearVelocity(const COORD3& velocity) {
    ForEachPhysicsObject(mPhysicsObject, mPhysicsObjects, mNumPhysicsObjects,
                         [&](cPhysicsObject& object) { object.SetLinearVelocity(velocity); });
}

void cProp::SetAngularVelocity(const COORD3& velocity) {
    ForEachPhysicsObject(mPhysicsObject, mPhysicsObjects, mNumPhysicsObjects,
                         [&](cPhysicsObject& object) { object.SetAngularVelocity(velocity); });
}

void cProp::SetPosition(const COORD3& position) {
    ForEachPhysicsObject(mPhysicsObject, mPhysicsObjects, mNumPhysicsObjects,
                         [&](cPhysicsObject& object) { object.SetPosition(position); });
    // The transform is kept in step because GetWorldMatrix reads it whenever there is no single
    // physics object.
    if (mTransform) mTransform->mPosition = position;
}

void cProp::SetRotation(const QUAT& rotation) {
    ForEachPhysicsObject(mPhysicsObject, mPhysicsObjects, mNumPhysicsObjects,
                         [&](cPhysicsObject& object) { object.SetRotation(rotation); });
    if (mTransform) mTransform->mRotation = rotation;
}

void cProp::SetPhysicsPartVelocity(int32_t key, const COORD3& velocity) {
    ForEachPhysicsObject(mPhysicsObject, mPhysicsObjects, mNumPhysicsObjects, [&](cPhysicsObject& object) {
        // The velocity goes to the objects whose part key matches; with no match nothing changes
        // and the caller is not told.
        if (object.mPartKey == key) object.mPartVelocity = velocity;
    });
}

void cProp::ApplyLinearImpulse(const COORD3& impulse) {
    if (cPhysicsObject* object = GetPhysicsObject()) object->ApplyLinearImpulse(impulse);
}

void cProp::ApplyAngularImpulse(const COORD3& impulse) {
    if (cPhysicsObject* object = GetPhysicsObject()) object->ApplyAngularImpulse(impulse);
}

bool cProp::HasActivePhysics() const {
    bool active = false;
    ForEachPhysicsObject(mPhysicsObject, mPhysicsObjects, mNumPhysicsObjects,
                         [&](cPhysicsObject& object) { active = active || object.IsInWorld(); });
    return active;
}

MATRIX44 cProp::GetWorldMatrix() const {
    MATRIX44 matrix;
    // A single physics object decides where the prop is, since the simulation moves it. Props with
    // an object array, or with none, use the transform, and without a transform the default matrix
    // is returned.
    if (mPhysicsObject) {
        mPhysicsObject->GetTransform(matrix);
        return matrix;
    }
    if (mTransform) matrix = MATRIX44::FromQuatTranslation(mTransform->mRotation, mTransform->mPosition);
    return matrix;
}

void cProp::SetPhysicsObjectArray(int32_t count, cPhysicsObject** array) {
    if (count != 0) {
        mNumPhysicsObjects = count;
        mPhysicsObjects = array;
        return;
    }
    if (array == nullptr) delete[] mPhysicsObjects;
    mPhysicsObjects = array;
    mNumPhysicsObjects = 0;
}

const tCollisionDefinition* cProp::FindCollisionDefinition() const {
    // The index wins over the stored pointer, and -1 means there is no index. With an index but no
    // level the answer is null; the pointer is not tried instead.
    if (mCollisionDefIndex != -1) {
        const cLevel* level = cLevel::Instance();
        return level ? level->GetCollisionDefinition(mCollisionDefIndex) : nullptr;
    }
    return mCollisionDef;
}

// Writes to out, which must have room for MAX_COLLISION_DESCRIPTIONS entries, and returns how many
// were filled. The sources are tried in order: the collision definition, the model's bounding box,
// then, for static props, the meshes that carry collision. A definition that is found settles it
// even when it has no shapes, so the model is then not looked at.
int32_t cProp::GatherCollisionDescriptions(tCollisionDescription* out) const {
    int32_t count = 0;
    auto add = [&](int32_t shapeType, const void* source, int32_t mesh) {
        tCollisionDescription& description = out[count++];
        description = tCollisionDescription{};
        description.mShapeType = shapeType;
        // The source is a pointer into the definition or the model, not a copy, so a description
        // must not outlive them.
        description.mSource = source;
        description.mMeshIndex = mesh;
        if (mTransform) {
            description.mPosition = mTransform->mPosition;
            description.mRotation = mTransform->mRotation;
        }
    };
    if (const tCollisionDefinition* definition = FindCollisionDefinition()) {
        int32_t shapes = definition->mShapes ? definition->mShapeCount : 0;
        // The level data sets the count; the gather has room for no more than its 64.
        if (shapes > MAX_COLLISION_DESCRIPTIONS) {
            dbPrintf("Collision definition of %s has %d shapes: only the first %d are used\n", mName.GetText(), shapes,
                     MAX_COLLISION_DESCRIPTIONS);
            shapes = MAX_COLLISION_DESCRIPTIONS;
        }
        for (int32_t i = 0; i < shapes; ++i) add(COLLISION_SHAPE_DEFINITION, &definition->mShapes[i], i);
        return count;
    }
    // The instance's model is preferred; before instantiation the model comes from the renderer by
    // handle, so physics can be created first.
    const cModel* model =
        mModelInstance ? mModelInstance->GetModel() : cSubmitRender::Instance().GetModel(mModelHandle);
    // A missing or skinned model yields no descriptions, and the prop then gets no physics
    // objects.
    if (model == nullptr || (model->mFlags & cModel::FLAG_SKINNED) != 0) return 0;
    if ((model->mFlags & cModel::FLAG_BOUNDING_BOX) != 0) {
        add(COLLISION_SHAPE_BOX, &model->mBoxHalfExtents, -1);
        return count;
    }
    if (mPropKind == KIND_STATIC) {
        for (int32_t i = 0; i < model->GetNumMeshes() && count < MAX_COLLISION_DESCRIPTIONS; ++i)
            if (model->GetMesh(i)->mCollision) add(COLLISION_SHAPE_MESH, model->GetMesh(i), i);
    }
    return count;
}

cPhysicsObject* cProp::CreatePhysicsObject(uint32_t name, const tCollisionDescription& description) {
    // Only shapes of a collision definition are built yet; the others make no object.
    if (description.mShapeType != COLLISION_SHAPE_DEFINITION) return nullptr;
    cPhysicsObjectFactory* factory = FactoryOf(mScene);
    cPhysicsObject* object = factory ? factory->CreateDynamicObject(name, description, false) : nullptr;
    // The owner link leads from a physics object back to its prop.
    if (object) object->SetOwner(this);
    return object;
}

void cProp::CreatePhysics(cScene* world, const char* name, int32_t index) {
    // The world is remembered because ReleasePhysics falls back to mScene when it is given none,
    // and an object has to return to the factory that made it.
    if (world) mScene = world;
    if (name == nullptr) name = mName.GetText();
    tCollisionDescription descriptions[MAX_COLLISION_DESCRIPTIONS];
    const int32_t count = GatherCollisionDescriptions(descriptions);
    char objectName[96];
    // The object's name depends on the number of shapes. A prop "crate" with one shape and index 2
    // is hashed as "crate@2"; with three shapes its objects are "crate#0", "crate#1" and
    // "crate#2". Names too long for the buffer are cut.
    if (count == 1) {
        std::snprintf(objectName, sizeof(objectName), "%s@%d", name, index);
        mPhysicsObject = CreatePhysicsObject(HashName(objectName), descriptions[0]);
        if (mPhysicsObject) mNumPhysicsObjects = 1;
    } else if (count > 1) {
        SetPhysicsObjectArray(count, new cPhysicsObject*[count]);
        for (int32_t i = 0; i < count; ++i) {
            std::snprintf(objectName, sizeof(objectName), "%s#%d", name, i);
            // A shape that builds no object leaves null in its place, so entry i still belongs to
            // description i.
            mPhysicsObjects[i] = CreatePhysicsObject(HashName(objectName), descriptions[i]);
        }
    }
    // Set whether or not an object came out, so the flag says that creation has run and does not
    // prove that a physics object exists.
    if (mTransform) mTransform->mFlag2 |= FLAG2_PHYSICS_CREATED;
}

void cProp::ReleasePhysics(cScene* world, bool freeArray) {
    cPhysicsObjectFactory* factory = FactoryOf(world ? world : mScene);
    auto release = [&](cPhysicsObject* object) {
        // The factory is told whether the object is still in the world at the moment of release.
        // Without a factory nothing is released, though the pointers are dropped all the same.
        if (factory) factory->ReleaseObject(object, object->IsInWorld());
    };
    if (mPhysicsObject) {
        release(mPhysicsObject);
        mPhysicsObject = nullptr;
        mNumPhysicsObjects = 0;
    } else if (mPhysicsObjects) {
        for (int32_t i = 0; i < mNumPhysicsObjects; ++i) {
            if (mPhysicsObjects[i]) release(mPhysicsObjects[i]);
            mPhysicsObjects[i] = nullptr;
        }
        if (freeArray) {
            delete[] mPhysicsObjects;
            mNumPhysicsObjects = 0;
        }
    }
    mPhysicsObjects = nullptr;
    if (mTransform) mTransform->mFlag2 &= ~FLAG2_PHYSICS_CREATED;
}

// ---- Model, texture set and instance ----

void cProp::ReleaseInstance() {
    if (mModelInstance == nullptr) return;
    // The instance goes back to the level it was taken from, which was remembered for this
    // purpose; the current level might be another one by now.
    if (mInstanceLevel) mInstanceLevel->ReleaseModel(mModelInstance);
    mModelInstance = nullptr;
    mInstanceLevel = nullptr;
}

bool cProp::HasRenderModel() const { return mModelInstance && mModelInstance->HasRenderData(); }

// The zone's own material animation is not handed over: the zone manager keeps no material animation
// per zone yet. The prop's texture set gives the instance's materials their textures and re-patches its
// strips' draws.
void cProp::ApplyMaterialAnimations(int32_t /*zone*/) {
    // Both an instance and a texture set are needed. Either can arrive first, so Instantiate and
    // SetTextureSet each call this once their own half is in place.
    if (mModelInstance == nullptr || mTextureSetHandle == -1) return;
    mModelInstance->mTextureSet = mTextureSetHandle;
    mModelInstance->SetTextureSet(mTextureSetHandle);
}

// Needs a transform, a loaded model and a level, and returns false without them. The instance
// comes first, then its pose buffer, bounds and textures, and last the animations, which look at
// the new instance's records.
bool cProp::Instantiate(int32_t zone) {
    if (mTransform == nullptr) return false;
    // Cleared up front because PlayModelAnimation below sets it again when the model has matching
    // node animation records; a flag from an earlier model must not linger.
    mTransform->mFlag &= ~FLAG_NODE_ANIMATED;
    const cModel* model = cSubmitRender::Instance().GetModel(mModelHandle);
    cLevel* level = cLevel::Instance();
    if (model == nullptr || level == nullptr) return false;
    // The old instance returns to its pool before the new one is drawn, so instantiating again
    // does not need two slots. When the model or level is missing the method has already returned,
    // and the old instance stays.
    ReleaseInstance();
    mModelInstance = (mTransform->mFlag & FLAG_INSTANCED_MODEL) != 0 ? TakeInstModel(*level, *model)
                                                                     : TakeTransModel(*level, *model);
    if (mModelInstance == nullptr) return false;
    mInstanceLevel = level;
    if (MATRIX44* buffer = GetRenderTransformBuffer()) {
        // A buffer too small for the nodes would be written past its end: the instance keeps its own pose.
        if (GetRenderTransformCount() < mModelInstance->GetNumNodes()) {
            cZoneManager::PushLoadLogName("Your render transform buffer is too small.");
            dbAssert(0 && "Your render transform buffer is too small.");
        } else {
            mModelInstance->SetPoseBuffer(buffer);
        }
    }
    UpdateBoundingRadius();
    ApplyMaterialAnimations(zone);
    mTransform->mFlag2 |= FLAG2_INSTANTIATED;
    // The fade factors measure from this moment, so a prop instantiated again fades in again.
    mFadeStartTicks = gClocks.mWorldClock();
    // Starts the records with key 1 whatever their second key; models without such records simply
    // stay still.
    PlayModelAnimation(1, 1, 0, ANY_SECOND_KEY, false);
    mTransform->mFlag |= FLAG_INSTANCE_READY;
    if (AsStaticProp() && mModelInstance->HasRenderData()) {
        mTransform->mFlag2 |= FLAG2_PHYSICS_ACTIVE;
        // The count is 1 for a single object, and GetPhysicsObjectAt answers for both forms.
        // Objects of a drawn static prop become keyframed, so they are moved by code and not
        // pushed by the simulation.
        for (int32_t i = 0; i < mNumPhysicsObjects; ++i) {
            if (cPhysicsObject* object = GetPhysicsObjectAt(i)) object->SetMotionType(MOTION_KEYFRAMED);
            mTransform->mFlag2 |= FLAG2_SUB_PHYSICS;
        }
    }
    return true;
}

void cProp::Deinstantiate(cScene* /*scene*/, uint32_t /*flagsA*/, uint32_t /*flagsB*/) {
    // Effects stop before the instance goes, because their positions are read from its locators.
    StopAllEffects();
    ReleaseInstance();
    if (mTransform) {
        mTransform->mFlag2 &= ~FLAG2_INSTANTIATED;
        mTransform->mFlag &= ~FLAG_ANIMATING;
    }
}

void cProp::Unload(cScene* world, bool force, uint32_t flagsA, uint32_t flagsB) {
    // Without force only a dynamic prop with an object in the world loses its physics. A static
    // prop, or a dynamic one whose objects are all outside the world, keeps them and gives up only
    // its visuals.
    if (force || (IsDynamic() && HasActivePhysics())) {
        ReleasePhysics(world, true);
        mNumPhysicsObjects = 0;
    }
    ReleaseVisuals(world, flagsA, flagsB);
}

void cProp::ReleaseVisuals(cScene* world, uint32_t flagsA, uint32_t flagsB) {
    cSubmitRender& render = cSubmitRender::Instance();
    // The instance refers to the model and the texture set, so it goes before their handles are
    // released. The set and model handles then become -1, which makes a second call pass them by.
    Deinstantiate(world, flagsA, flagsB);
    if (mTextureHandle != -1) render.ReleaseTexture(&mTextureHandle, 1);
    if (mTextureSetHandle != -1) {
        OnTextureSetDetached(mTextureSetHandle, flagsA);
        render.ReleaseTextureSetDeferred(mTextureSetHandle, 2);
        mTextureSetHandle = -1;
        if (mTransform) mTransform->mFlag2 &= ~FLAG2_TEXTURE_SET_LOADED;
    }
    if (mModelHandle != -1) {
        render.ReleaseDeferred(eRenderResourceKind::Model, mModelHandle, 2);
        mModelHandle = -1;
        if (mTransform) mTransform->mFlag2 &= ~FLAG2_MODEL_LOADED;
    }
}

int32_t cProp::SetTextureSet(int32_t handle, uint32_t flags) {
    if (mTextureSetHandle != -1) {
        // Bits 16 to 20 of the flags go to the detach call: 0x00230005 shifts to 0x23 and is
        // masked to 0x03.
        OnTextureSetDetached(mTextureSetHandle, (flags >> 16) & 0x1F);
        cSubmitRender::Instance().ReleaseTextureSetDeferred(mTextureSetHandle, 2);
        if (mTransform) mTransform->mFlag2 &= ~FLAG2_TEXTURE_SET_LOADED;
    }
    // Stored before the instance is updated, because ApplyMaterialAnimations reads the member and
    // not an argument.
    mTextureSetHandle = handle;
    if (mModelInstance) ApplyMaterialAnimations(-1);
    const int32_t result = OnTextureSetAttached(handle, flags);
    if (mTransform) mTransform->mFlag2 |= FLAG2_TEXTURE_SET_LOADED;
    return result;
}

void cProp::SetModelHandle(int32_t handle) {
    // Setting the handle already held releases nothing; otherwise the prop would give up the model
    // it is about to keep.
    if (mModelHandle != -1 && mModelHandle != handle)
        cSubmitRender::Instance().ReleaseDeferred(eRenderResourceKind::Model, mModelHandle, 2);
    mModelHandle = handle;
    if (mTransform == nullptr) return;
    if (handle != -1)
        mTransform->mFlag2 |= FLAG2_MODEL_LOADED;
    else
        mTransform->mFlag2 &= ~FLAG2_MODEL_LOADED;
}

void cProp::SetTexture(int32_t handle) {
    if (mTextureHandle != -1) cSubmitRender::Instance().ReleaseTexture(&mTextureHandle, 1);
    mTextureHandle = handle;
}

// ---- State ----

bool cProp::SetState(int32_t value) {
    // Compared before the store, so that the caller learns whether the state really changed; the
    // new value is kept either way.
    const bool changed = mState != value;
    mState = value;
    return changed;
}

void cProp::SetHighlighted(bool on) {
    if (mTransform == nullptr) return;
    if (!on) {
        mTransform->mFlag &= ~FLAG_HIGHLIGHTED;
        return;
    }
    mTransform->mFlag |= FLAG_HIGHLIGHTED;
    // The start time is taken on each switch-on, so highlighting an already highlighted prop
    // starts its time afresh. Switching off leaves the old time in place.
    mHighlightTime = mScene ? mScene->GetElapsedSeconds() : 0.0f;
}

void cProp::Withdraw() {
    if (mTransform == nullptr) return;
    // Withdrawing takes the active flag away in the same step, so a prop never leaves here both
    // active and withdrawn.
    mTransform->mFlag2 &= ~FLAG2_ACTIVE;
    mTransform->mFlag2 |= FLAG2_WITHDRAWN;
}

// ---- Locators ----

const tModelLocator* cProp::FindModelNode(int32_t type, uint32_t nameHash) const {
    return mModelInstance && mModelInstance->GetModel() ? mModelInstance->GetModel()->FindLocator(type, nameHash)
                                                        : nullptr;
}

// Combines a locator's own offset with its bone, or with the whole prop when it has no bone, in
// the given world frame or the prop's own when world is null. An unknown locator gives the prop's
// world matrix.
MATRIX44 cProp::GetLocatorMatrix(int32_t locator, const MATRIX44* world, bool /*force*/) {
    const cModel* model = mModelInstance ? mModelInstance->GetModel() : nullptr;
    const tModelLocator* record = model ? model->GetLocator(locator) : nullptr;
    const MATRIX44 own = GetWorldMatrix();
    if (record == nullptr) return own;
    const MATRIX44 local = MATRIX44::FromQuatTranslation(record->mRotation, record->mTranslation);
    MATRIX44 result;
    // A bone index outside the instance's nodes is treated as no bone, which also keeps the pose
    // lookup below within its array.
    if (record->mBone < 0 || record->mBone >= mModelInstance->GetNumNodes()) {
        // A locator on no bone is read in the frame asked for as well, not always in the prop's own.
        MATRIX44::Multiply(world ? *world : own, local, result);
        return result;
    }
    // The pose is rebuilt every time it is asked for, so the bone is always this frame's.
    mModelInstance->SetWorldMatrix(world ? *world : own);
    MATRIX44::Multiply(mModelInstance->GetPose()[record->mBone], local, result);
    return result;
}

MATRIX44 cProp::GetNodeMatrix(int32_t type, uint32_t nameHash, const MATRIX44* world, bool force) {
    const cModel* model = mModelInstance ? mModelInstance->GetModel() : nullptr;
    const int32_t index = model ? model->FindLocatorIndex(type, nameHash) : -1;
    // A missing node gives the prop's own matrix and no error, so callers who must tell the two
    // apart ask FindModelNode first.
    return index >= 0 ? GetLocatorMatrix(index, world, force) : GetWorldMatrix();
}

COORD3 cProp::GetNodeWorldPosition(int32_t type, uint32_t nameHash) {
    return GetNodeMatrix(type, nameHash, nullptr, false).GetTranslation();
}

bool cProp::GetNodeWorldRotation(int32_t type, uint32_t nameHash, float out[9]) {
    // Checked separately because GetNodeMatrix hides a missing node behind the prop's own matrix;
    // out is left untouched on false.
    if (FindModelNode(type, nameHash) == nullptr) return false;
    const MATRIX44 matrix = GetNodeMatrix(type, nameHash, nullptr, false);
    // The arguments of At are swapped against the output order: out[1] comes from At(1, 0) and
    // out[3] from At(0, 1).
    for (int32_t row = 0; row < 3; ++row)
        for (int32_t column = 0; column < 3; ++column) out[3 * row + column] = matrix.At(column, row);
    return true;
}

MATRIX44 cProp::GetNodeGripMatrix(int32_t type, uint32_t nameHash) {
    // With the identity as the world frame the locator comes out relative to the prop, wherever
    // the prop stands.
    const MATRIX44 identity;
    return GripFromLocator(GetNodeMatrix(type, nameHash, &identity, true));
}

MATRIX44 cProp::GripFromLocator(const MATRIX44& locator) const {
    MATRIX44 grip = locator;
    const cModel* model = mModelInstance ? mModelInstance->GetModel() : nullptr;
    if (model && (model->mFlags & cModel::FLAG_AXES) == 0) {
        // Models without their axes flag hold their locators a quarter turn about x from the hand's frame.
        const MATRIX44 turn =
            MATRIX44::FromQuatTranslation(QUAT(-0.70710677f, 0.0f, 0.0f, 0.70710677f), COORD3(0.0f, 0.0f, 0.0f));
        MATRIX44::Multiply(locator, turn, grip);
    }
    // The inverse maps the locator's frame onto the origin: placing the prop by hand matrix times
    // grip brings its locator to the hand. A locator 2 units along x gives a grip of -2 along x.
    grip.Invert();
    return grip;
}

bool cProp::HasHoldLocator() const {
    // The hold locator's type and name are kept by dynamic props; other props use type 0, the
    // default layer and name 0. GetHoldGripMatrix picks in the same way, and the two must stay
    // alike, or this test would speak of another locator.
    const cDynamicProp* dynamic = dynamic_cast<const cDynamicProp*>(this);
    const int32_t key = dynamic != nullptr ? dynamic->mAttachLocatorType : 0;
    const int32_t layer = dynamic != nullptr ? dynamic->mCarryKind : cDynamicProp::LAYER_DEFAULT;
    const uint32_t name = dynamic != nullptr ? dynamic->mAttachLocatorName : 0;
    return FindModelNode(GetHoldLocatorType(key, layer), name) != nullptr;
}

MATRIX44 cProp::GetHoldGripMatrix() {
    const cDynamicProp* dynamic = dynamic_cast<const cDynamicProp*>(this);
    const int32_t key = dynamic != nullptr ? dynamic->mAttachLocatorType : 0;
    const int32_t layer = dynamic != nullptr ? dynamic->mCarryKind : cDynamicProp::LAYER_DEFAULT;
    const uint32_t name = dynamic != nullptr ? dynamic->mAttachLocatorName : 0;
    return GetNodeGripMatrix(GetHoldLocatorType(key, layer), name);
}

// ---- Effects ----

namespace {
cAIManager* AIManagerOf(const cScene* scene) { return scene ? scene->GetAIManager() : nullptr; }
}  // namespace

void cProp::StopAllEffects() {
    for (int32_t& handle : mEffectHandles) StopEffect(handle, 0.0f);
}

// With a positive time the effect is given an end time on the scene's clock and the handle stays,
// so the slot still counts as in use and its transform is still updated. Otherwise the effect
// stops at once and the slot becomes free.
void cProp::StopEffect(int32_t& handle, float seconds) {
    if (handle == -1) return;
    cAIManager* ai = AIManagerOf(mScene);
    if (seconds > 0.0f) {
        // The manager is found through mScene, so a non-null manager means that the scene can be
        // read here.
        if (ai) ai->SetEffectParam(handle, mScene->GetElapsedSeconds() + seconds);
        return;
    }
    if (ai) ai->StopEffect(handle);
    handle = -1;
}

int32_t* cProp::GetEffectHandle(int32_t slot) {
    return slot >= 0 && slot < NUM_EFFECT_SLOTS ? &mEffectHandles[slot] : nullptr;
}

int32_t cProp::GetEffectId(int32_t slot) const {
    if (!IsReady()) return 0;
    // The slot number itself serves as the locator's name hash; the effect is then looked up by
    // the text name in that locator.
    const tModelLocator* locator = FindModelNode(LOCATORTYPE_PARTICLE_EFFECT_POSITION, static_cast<uint32_t>(slot));
    cAIManager* ai = AIManagerOf(mScene);
    if (locator == nullptr || locator->mName[0] == '\0' || ai == nullptr) return 0;
    // One byte longer than the locator's name field and filled with zeros, so a name that uses the
    // whole field still ends in a terminator.
    char name[tModelLocator::NAME_LENGTH + 1] = {};
    std::memcpy(name, locator->mName, tModelLocator::NAME_LENGTH);
    return ai->FindEffectId(name);
}

void cProp::UpdateEffectTransforms() {
    if (mTransform == nullptr || (mTransform->mFlag2 & FLAG2_HIDDEN) != 0) return;
    cAIManager* ai = AIManagerOf(mScene);
    for (int32_t slot = 0; slot < NUM_EFFECT_SLOTS; ++slot) {
        if (mEffectHandles[slot] == -1) continue;
        QUAT orientation;
        // Three sources in rising order of preference: the transform's position, the centre of the
        // physics bounds, and the slot's locator on the model. Only the locator also gives an
        // orientation; the others leave the default one.
        COORD3 position = mTransform->mPosition;
        if (const cPhysicsObject* object = mPhysicsObject ? mPhysicsObject : GetPhysicsObjectAt(0)) {
            float box[6];
            object->GetAabb(box, 0.05f);
            // The first three values are one corner and the last three the opposite one: -1 and 3
            // on an axis give a centre of 1.
            position = COORD3((box[0] + box[3]) * 0.5f, (box[1] + box[4]) * 0.5f, (box[2] + box[5]) * 0.5f);
        }
        const cModel* model = mModelInstance ? mModelInstance->GetModel() : nullptr;
        const int32_t locator =
            model ? model->FindLocatorIndex(GetEffectLocatorType(slot), GetEffectLocatorName(slot)) : -1;
        if (locator >= 0) {
            const MATRIX44 matrix = GetLocatorMatrix(locator, nullptr, false);
            position = matrix.GetTranslation();
            orientation = matrix.ToQuat();
        }
        if (ai) ai->SetEffectTransform(mEffectHandles[slot], orientation, position);
    }
}

// ---- Keyed and node animation ----

bool cProp::PlayModelAnimation(uint32_t key, int32_t value, int32_t animation, uint32_t secondKey, bool finishFirst) {
    if (mModelInstance == nullptr || mTransform == nullptr) return false;
    // Animations carry no length yet: finishing the running one is one last update at its end.
    if (finishFirst && (mTransform->mFlag & FLAG_ANIMATING) != 0) UpdateModelAnimation(0.0f);
    const cModel* model = mModelInstance->GetModel();
    bool started = false;
    for (int32_t i = 0; model && i < model->GetNumAnimationRecords(); ++i) {
        const tModelAnimationRecord& record = *model->GetAnimationRecord(i);
        if (!record.mEnabled || record.mKey != key) continue;
        if (secondKey != ANY_SECOND_KEY && record.mSecondKey != secondKey) continue;
        switch (record.mKind) {
            case 1: mTransform->mFlag |= FLAG_ANIM_FLAG_KIND; break;
            case 3:
                if (tModelAnimationPlayer* player = mModelInstance->GetAnimationPlayer()) {
                    player->mAnimation = animation;
                    // Several matching records share one player, so only the first resets the time
                    // and takes the base rotation.
                    if (!started) {
                        mBaseRotation = mTransform->mRotation;
                        mTransform->mFlag |= FLAG_ANIMATING;
                        player->mValue = value;
                        player->mTime = 0.0f;
                        started = true;
                    }
                }
                break;
            case 5:
            case 6:
            case 7:
            case 9:
            case 10: mTransform->mFlag |= FLAG_NODE_ANIMATED; break;
            default: break;
        }
    }
    // A pause survives a call that started no keyed animation; a real start lifts it.
    if (started) mTransform->mFlag &= ~FLAG_ANIM_PAUSED;
    return started;
}

namespace {
// Whether the instance's model has an enabled animation record that carries both keys.
bool HasKeyedAnimation(const cTransModel* instance, uint32_t key, uint32_t secondKey) {
    const cModel* model = instance ? instance->GetModel() : nullptr;
    for (int32_t i = 0; model && i < model->GetNumAnimationRecords(); ++i) {
        const tModelAnimationRecord& record = *model->GetAnimationRecord(i);
        // Both keys must match exactly. ANY_SECOND_KEY is no wildcard here, unlike in
        // PlayModelAnimation.
        if (record.mEnabled && record.mKey == key && record.mSecondKey == secondKey) return true;
    }
    return false;
}
}  // namespace

void cProp::ResumeModelAnimation(uint32_t key, uint32_t secondKey) {
    if (mTransform && HasKeyedAnimation(mModelInstance, key, secondKey)) mTransform->mFlag &= ~FLAG_ANIM_PAUSED;
}

void cProp::PauseModelAnimation(uint32_t key, uint32_t secondKey) {
    // The keys only decide whether the pause applies. The flag itself is one for the whole prop,
    // so it halts the keyed animation and the node animations together.
    if (mTransform && HasKeyedAnimation(mModelInstance, key, secondKey)) mTransform->mFlag |= FLAG_ANIM_PAUSED;
}

bool cProp::GetModelAnimationTimes(float* time, float* length) const {
    const tModelAnimationPlayer* player = mModelInstance != nullptr ? mModelInstance->GetAnimationPlayer() : nullptr;
    const cAnimationPoser* poser = mModelInstance != nullptr ? mModelInstance->GetPoser() : nullptr;
    const tAnimation* animation = poser != nullptr ? poser->GetAnimation() : nullptr;
    // The length comes from the poser's animation and the time from the player, so both are
    // needed. On false neither output is written, and either pointer may be null.
    if (player == nullptr || !player->HasAnimation() || animation == nullptr) return false;
    if (time != nullptr) *time = player->mTime;
    if (length != nullptr) *length = animation->mDuration;
    return true;
}

void cProp::UpdateModelAnimation(float seconds) {
    if (mModelInstance == nullptr || mTransform == nullptr || (mTransform->mFlag & FLAG_ANIMATING) == 0) return;
    tModelAnimationPlayer* player = mModelInstance->GetAnimationPlayer();
    if (player == nullptr || !player->HasAnimation()) return;
    if ((mTransform->mFlag & FLAG_ANIM_PAUSED) != 0) return;
    // While a cinematic runs, its current time replaces the player's own, so the prop follows a
    // cinematic that jumps or stands still. Afterwards the time runs on from the last value taken.
    cCinematicManager* cinematics = mScene ? mScene->GetCinematicManager() : nullptr;
    if (const cCinematic* cinematic = cinematics ? cinematics->GetCurrentCinematic() : nullptr)
        player->mTime = cinematic->mCurrentTime;
    else
        player->mTime += seconds;
    // The pose follows: the instance's poser samples its animation at the player's time, and the next
    // pose update turns the joints into matrices.
    if (cAnimationPoser* poser = mModelInstance->GetPoser(); poser != nullptr && poser->GetAnimation() != nullptr) {
        poser->mTime = player->mTime;
        poser->Update();
    }
}

void cProp::UpdateNodeAnimations() {
    if (mModelInstance == nullptr || mTransform == nullptr || (mTransform->mFlag & FLAG_NODE_ANIMATED) == 0) return;
    const cModel* model = mModelInstance->GetModel();
    if (model == nullptr) return;
    const bool alternate = (model->mFlags & cModel::FLAG_ALTERNATE_AXIS) != 0;
    const float t = gClocks.mNodeAnimationSeconds();
    const float hours = gClocks.mGameClockHours(mScene);
    tModelPoseJoint* joints = mModelInstance->GetJoints();
    for (int32_t i = 0; i < model->GetNumAnimationRecords(); ++i) {
        // A paused prop keeps its joints as they were last set, but the pose is still refreshed
        // with the current world matrix below, so it can move while its nodes stand still.
        if ((mTransform->mFlag & FLAG_ANIM_PAUSED) != 0) break;
        const tModelAnimationRecord& record = *model->GetAnimationRecord(i);
        // These are the node kinds that PlayModelAnimation flags: 5, 6, 7, 9 and 10.
        if (!record.mEnabled || record.mKind < 5 || record.mKind > 10 || record.mKind == 8) continue;
        if (record.mNode < 0 || record.mNode >= mModelInstance->GetNumNodes()) continue;
        // A rate of 600 is one full turn per second, so a rate of 300 after one second gives half
        // a turn. The angle follows from the clock and is not added up frame by frame, so skipped
        // frames cause no drift.
        const float spin = static_cast<float>(record.mRate) / 600.0f * t * TWO_PI;
        float angle = spin;
        COORD3 axis(1.0f, 0.0f, 0.0f);
        switch (record.mKind) {
            case 6: axis = alternate ? COORD3(0.0f, 1.0f, 0.0f) : COORD3(0.0f, 0.0f, 1.0f); break;
            case 7: axis = alternate ? COORD3(0.0f, 0.0f, 1.0f) : COORD3(0.0f, -1.0f, 0.0f); break;
            // Twelve hours make a full turn, and the sign sets its direction: 3.0 hours gives
            // -1.5708, a quarter turn.
            case 9: angle = hours * -0.5235988f; break;                         // an hour hand
            // Only the fraction of the hour counts: 3.25 hours leaves 0.25 and gives -1.5708, a
            // quarter turn.
            case 10: angle = (hours - std::floor(hours)) * -6.2831855f; break;  // a minute hand
            default: break;
        }
        const tModelNode* node = model->GetNode(record.mNode);
        const QUAT bind = node ? node->mBindRotation : QUAT();
        // The turn is applied on top of the bind rotation each time and replaces the joint's
        // rotation, so whatever was there before is lost.
        joints[record.mNode].mRotation = QUAT::Multiply(bind, QUAT::FromAxisAngle(axis, angle, false));
    }
    mModelInstance->SetWorldMatrix(GetWorldMatrix());
}

// ---- Fades ----

float cProp::GetFadeSeconds() const {
    const tTicks clock = gClocks.mWorldClock();
    // The clock is never taken as earlier than half a second past the reference, which is 0 with
    // the game's clocks. A prop instantiated at 0.1 s on that clock therefore reads 0.4 s at once.
    const tTicks reference = gClocks.mFadeReference() + SecondsToTicks(0.5f);
    return TicksToSeconds((clock > reference ? clock : reference) - mFadeStartTicks);
}

void cProp::FadeTowards(float target, float seconds) {
    if (mTransform == nullptr) return;
    // The flag on the transform carries the fade's state from one call to the next, so it is read
    // before the step and written back after it.
    const bool fading = (mTransform->mFlag & tPropFlags::FLAG_FADE_HELD) != 0;
    const bool held = FadeActorTowards(mFadeAlpha, fading, target, seconds);
    if (held)
        mTransform->mFlag |= tPropFlags::FLAG_FADE_HELD;
    else
        mTransform->mFlag &= ~tPropFlags::FLAG_FADE_HELD;
}

// Half a second takes the factor from 0 to 1: 0.25 s gives 0.5. mFadeAlpha sets the ceiling, so a
// prop faded to 0.3 never shows more than that.
float cProp::GetFadeInFactor() const { return ClampF(MinF(mFadeAlpha, 2.0f * GetFadeSeconds()), 0.0f, 1.0f); }

// The mirror of the fade in: 0.25 s gives 0.5 and half a second gives 0, after which the clamp
// stops it from going negative.
float cProp::GetFadeOutFactor() const { return ClampF(MinF(mFadeAlpha, 1.0f - 2.0f * GetFadeSeconds()), 0.0f, 1.0f); }

// Looks at the time alone and not at mFadeAlpha, so it can be true while the prop is still partly
// transparent.
bool cProp::IsFadeInDone() const { return 2.0f * GetFadeSeconds() >= 1.0f; }

// ---- Debug read-out ----

void cProp::DebugDraw(float cursor[2], float lineHeight) {
    if (!gPropDebugDisplay.mPropInfo) return;
    // A radius of zero or less counts as unset and becomes 8. Props at or beyond the radius draw
    // nothing and leave the cursor where it was.
    const float radius = gPropDebugDisplay.mPropInfoRadius > 0.0f ? gPropDebugDisplay.mPropInfoRadius : 8.0f;
    if (mCameraDistance >= radius) return;
    static const float kWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    cDebugRender::DrawScreenText(cursor[0], cursor[1], kWhite, 1.0f, "Prop Info");
    cursor[1] += lineHeight;
    char text[160];
    std::snprintf(text, sizeof(text), "Instance Name : %s\nDurability: %.2f", mName.GetText(), GetDebugDurability());
    cDebugRender::DrawScreenText(cursor[0], cursor[1], kWhite, 1.0f, text);
    // The text takes two lines and the third step leaves a gap before the next block. With the
    // title, a line height of 10 moves the cursor by 40.
    cursor[1] += 3.0f * lineHeight;
}

// ---- Model pools and item kinds ----

namespace {
// The pool hands out an empty model object; it becomes an instance of this model in place, with its
// own per-material values or sharing the model's.
cTransModel* BuildInstance(cTransModel* object, const cModel& model, bool ownMaterialData) {
    // The pool's object is ended and built again in the same storage, so the pointer stays the
    // pool's own and goes back to it later. The heap scope below lasts until the return and so
    // covers what the constructor allocates.
    object->~cTransModel();
    // Props are instanced while their level plays too, and their pose goes with them: a top-end block.
    cModelHeapScope heap(0, MEM_TEMP);
    return new (object) cTransModel(&model, true, ownMaterialData);
}
}  // namespace

cTransModel* TakeTransModel(cLevel& level, const cModel& model) {
    // These instances get their own per-material values, while those of TakeInstModel share the
    // model's. An empty pool is logged and asserted, and the null return makes Instantiate fail.
    if (cTransModel* object = level.AllocTransModel()) return BuildInstance(object, model, true);
    cZoneManager::PushLoadLogName("cTransModel pool is sold out!");
    dbAssert(0 && "cTransModel pool is sold out!");
    return nullptr;
}

cTransModel* TakeInstModel(cLevel& level, const cModel& model) {
    if (cTransModel* object = level.AllocInstModel()) return BuildInstance(object, model, false);
    cZoneManager::PushLoadLogName("cInstModel pool is sold out!");
    dbAssert(0 && "cInstModel pool is sold out!");
    return nullptr;
}

namespace {
const cProp* ItemPropOf(const cProp* prop) {
    if (prop == nullptr) return nullptr;
    const cProp* carried = prop->GetCarriedItemProp();
    // A prop that carries an item is judged by that item, and any other prop by itself.
    return carried ? carried : prop;
}
}  // namespace

bool IsItem(const cProp* prop, int32_t kind) {
    const cProp* item = ItemPropOf(prop);
    return item != nullptr && IsItemNameOfKind(item->GetItemNameHash(), kind);
}

uint32_t GetPropKindFlag(const cProp* prop) {
    if (prop == nullptr) return 0;
    // Picks out bit 1 of the kind flags as 0 or 1: flags of 6 shift to 3 and give 1, flags of 4
    // shift to 2 and give 0. The prop's own name is used here, not that of a carried item.
    return (GetItemKindFlags(prop->GetItemNameHash()) >> 1) & 1u;
}

void AssignInstanceRenderType(cProp& prop, const cLevel& level) {
    const int32_t type = FindUVAnimatedModel(prop.GetItemNameHash());
    // The type must be found before the level is asked, since a negative type means that the name
    // is not listed. The stored type and the transform's flag change together, so a set flag goes
    // with a type of 0 or more.
    const bool inUse = type >= 0 && level.IsPropInstanceTypeInUse(type);
    prop.mInstanceRenderType = inUse ? type : -1;
    if (prop.mTransform == nullptr) return;
    if (inUse)
        prop.mTransform->mFlag2 |= cProp::FLAG2_INSTANCE_RENDER_TYPE;
    else
        prop.mTransform->mFlag2 &= ~cProp::FLAG2_INSTANCE_RENDER_TYPE;
}
