// The static props' draw and the level's static props of the zones' instances.
#include "source/common/ai/gameservices/staticpropservices.h"
#include "source/common/ai/gameservices/maincameraview.h"

#include <new>

#include "library/renderlib/common/model.h"
#include "library/renderlib/common/renderobject.h"
#include "library/renderlib/common/shaderconstantset.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/hash.h"
#include "source/common/ai/zonemanager/streamingworldtexturemanager.h"
#include "source/common/ai/zonemanager/zone.h"
#include "source/common/ai/zonemanager/zonefile.h"
#include "source/common/assets/level.h"
#include "source/common/render/protolightmanager.h"

namespace {
// Draws static props through the shared render stacks and keeps a fixed table with one prop for
// each zone instance that draws by itself. A draw brackets the model submission with a tint and a
// light set. Each push records at its depth whether it reached the stack, so the matching pop
// undoes exactly that. The table makes a prop in place on its first request, finds it later by
// zone and instance, and destroys it by hand, as the storage belongs to the slot. The texture set
// calls do nothing without a level or with a negative handle.
const char* const TINT_CONSTANT = "gDiffuseColour";
constexpr int32_t ALL_SUB_PASSES = 5;  // the model draw's pass type that runs each of its sub-passes
}  // namespace

// ---- The draw ----

void cGameStaticPropServices::PushTint(float r, float g, float b, float a) {
    // The tint travels as a one-entry constant set: built between BeginSet and EndSet, then pushed
    // under SCSID_STATIC_PROP. EndSet gives -1 when no set came out, and then there is nothing to
    // push or release.
    cSubmitRender& render = cSubmitRender::Instance();
    cShaderConstantSetStack* stack = render.GetShaderConstantSetStack();
    cShaderConstantNameRegistry* names = render.GetShaderConstantNameRegistry();
    bool pushed = false;
    if (stack != nullptr && names != nullptr) {
        static const uint32_t hash = HashTextCrc(TINT_CONSTANT);
        const COORD4 tint(r, g, b, a);
        stack->BeginSet(__FILE__, __LINE__);
        stack->SetConstantCopy(hash, names->GetConstantIndex(hash), 1, &tint);
        const int32_t set = stack->EndSet();
        if (set != -1) pushed = PushedOnto(stack, [&] { stack->Push(set, SCSID_STATIC_PROP); });
        // A set the stack refused has no pop to release it later, so it is released here.
        if (set != -1 && !pushed) stack->ReleaseSet(set);
    }
    if (mTintDepth < MAX_TINT_DEPTH) mTintPushed[mTintDepth] = pushed;
    // The depth grows even when nothing was pushed. PopTint lowers it once per call, so a failed
    // push still needs its pop, and an outer tint is not popped in its place.
    ++mTintDepth;
}

void cGameStaticPropServices::PopTint() {
    if (mTintDepth <= 0) return;
    --mTintDepth;
    const bool pushed = mTintDepth < MAX_TINT_DEPTH && mTintPushed[mTintDepth];
    cShaderConstantSetStack* stack = cSubmitRender::Instance().GetShaderConstantSetStack();
    // Pop hands back the set that PushTint built, and the release ends its use. Popping without
    // the release would leave the set allocated.
    if (pushed && stack != nullptr) stack->ReleaseSet(stack->Pop(SCSID_STATIC_PROP));
}

// Builds one lit set from at most three light ids; ids after the third are ignored. Every call
// needs its UnbindLights, whether or not a set was pushed.
void cGameStaticPropServices::BindLights(const int32_t* ids, int32_t count) {
    const cLevel* level = cLevel::Instance();
    cProtoLightManager* lights = level != nullptr ? level->GetLightManager() : nullptr;
    bool pushed = false;
    bool merged = false;
    if (lights != nullptr && ids != nullptr) {
        int32_t sets[3];
        int32_t used = 0;
        for (int32_t i = 0; i < count && i < 3; ++i) {
            const int32_t set = lights->GetLightConstantSet(0, ids[i]);
            // Lights without a constant set are skipped and the rest close up. Ids whose sets are
            // 7, -1 and 9 give sets {7, 9} with used at 2.
            if (set != -1) sets[used++] = set;
        }
        const int32_t lit = lights->GetLitSet(0.0f, sets, used, nullptr, false);
        // Only two or more lights make a new set that this draw owns. With a single light the
        // result is that light's own set, which must not be released here.
        merged = used > 1 && lit != -1;
        pushed = lit != -1 && cProtoLightManager::PushLightManager(lit);
        // A merged set that was refused would never reach UnbindLights' release, so it goes now.
        if (merged && !pushed) cProtoLightManager::ReleaseLightSet(lit);
    }
    if (mLightDepth < MAX_TINT_DEPTH) {
        mLightsPushed[mLightDepth] = pushed;
        mLightsMerged[mLightDepth] = merged;
    }
    ++mLightDepth;
}

void cGameStaticPropServices::UnbindLights() {
    if (mLightDepth <= 0) return;
    --mLightDepth;
    if (mLightDepth >= MAX_TINT_DEPTH || !mLightsPushed[mLightDepth]) return;
    // A light's own set stays the light's; one merged for the draw goes with the frame.
    const int32_t set = cProtoLightManager::PopLightManager();
    if (mLightsMerged[mLightDepth]) cProtoLightManager::ReleaseLightSet(set);
}

// The draw runs every sub-pass of the instance's model: one for a plain model, two while it fades, and
// a translucent group's depth lay-down, colour and blends. The one sub-pass a draw mode (2 opaque, 3
// translucent) taken as the pass type would run draws neither a group's other meshes nor a fading
// prop's solid strips, and shows no group by itself. The translucent draw differs by the tint the prop
// pushes for it.
void cGameStaticPropServices::Submit(cTransModel& instance, const MATRIX44& matrix, int32_t) {
    instance.DrawWithMatrix(matrix, false, 0, 0, 0, false, ALL_SUB_PASSES);
}

// Draws with the pose held in the instance's own buffer instead of one matrix. The mode is ignored
// as in Submit, and every sub-pass runs.
void cGameStaticPropServices::SubmitPose(cTransModel& instance, int32_t) {
    instance.Draw(instance.GetPoseBuffer(), 0, false, 0, 0, false, 0, ALL_SUB_PASSES, 0);
}

// ---- The zones' static props ----

cZoneStaticProps::~cZoneStaticProps() { RemoveAll(); }

// Linear search over the slots below mEnd, live ones only. The pair of zone and instance is the
// key, since instance numbers alone do not tell zones apart.
cZoneStaticProps::tEntry* cZoneStaticProps::Find(int32_t zone, int32_t instance) {
    for (int32_t i = 0; i < mEnd; ++i)
        if (mEntries[i].mProp != nullptr && mEntries[i].mZone == zone && mEntries[i].mInstance == instance)
            return &mEntries[i];
    return nullptr;
}

// The record and state are read only when the prop is made. A later call for the same zone and
// instance returns the existing prop unchanged, so new values need a Remove first.
cStaticProp* cZoneStaticProps::Obtain(cScene* scene, int32_t zone, int32_t instance,
                                      const tModelInstanceRecord& record, const tZonePropState& state) {
    tEntry* entry = Find(zone, instance);
    if (entry != nullptr) return entry->mProp;
    // Takes the first free slot, so holes left by Release are filled before the used range grows.
    for (int32_t i = 0; i < MAX_PROPS && entry == nullptr; ++i)
        if (mEntries[i].mProp == nullptr) entry = &mEntries[i];
    if (entry == nullptr) {
        if (!mFullLogged) dbLog("[LOAD] zone %d: static prop table full at %d props\n", zone, MAX_PROPS);
        // The message is logged once per table, not for every refused instance on every frame.
        mFullLogged = true;
        return nullptr;
    }
    entry->mZone = zone;
    entry->mInstance = instance;
    // A reused slot still holds the last prop's transform and flags, so it is reset before it is
    // filled.
    entry->mTransform = tPropTransform{};
    entry->mTransform.mPosition = COORD3(record.mPosition[0], record.mPosition[1], record.mPosition[2]);
    entry->mTransform.mRotation =
        QUAT(record.mRotation[0], record.mRotation[1], record.mRotation[2], record.mRotation[3]);
    // Built inside the slot, with a pointer to the slot's own transform. The transform has to be
    // filled before this and must stay in place as long as the prop lives.
    cStaticProp* prop = new (entry->mStorage) cStaticProp(scene, &entry->mTransform);
    entry->mProp = prop;
    prop->mModelHandle = state.mModel;
    prop->mTextureSetHandle = state.mTextureSet;
    prop->mWorldMatrix = MATRIX44::FromQuatTranslation(entry->mTransform.mRotation, entry->mTransform.mPosition);
    // The zone has its model and textures in: the prop is loaded as it is made. An instance the
    // pools cannot give draws nothing but keeps its slot, so it is not tried again every frame.
    entry->mTransform.mFlag2 |=
        cProp::FLAG2_MODEL_LOADED | cProp::FLAG2_TEXTURE_SET_LOADED | cProp::FLAG2_PHYSICS_CREATED;
    prop->Instantiate(zone);
    const int32_t index = static_cast<int32_t>(entry - mEntries);
    // With slots 0 to 2 used and mEnd at 3, a new prop takes slot 3 and mEnd becomes 4. If slot 1
    // was free, it is taken instead and mEnd stays 3.
    if (index >= mEnd) mEnd = index + 1;
    ++mCount;
    return prop;
}

bool cZoneStaticProps::Draw(cScene* scene, int32_t zone, int32_t instance, const tModelInstanceRecord& record,
                            const tZonePropState& state) {
    cStaticProp* prop = Obtain(scene, zone, instance, record, state);
    if (prop == nullptr) return false;
    prop->Render(scene);
    return true;
}

// Compares addresses only and never reads through the given prop. Either output may be null, and
// neither is written when the result is false.
bool cZoneStaticProps::Locate(const cProp* prop, int32_t* zone, int32_t* instance) const {
    if (prop == nullptr) return false;
    for (int32_t i = 0; i < mEnd; ++i) {
        if (mEntries[i].mProp == nullptr || mEntries[i].mProp != prop) continue;
        if (zone != nullptr) *zone = mEntries[i].mZone;
        if (instance != nullptr) *instance = mEntries[i].mInstance;
        return true;
    }
    return false;
}

// Deinstantiates first, while the prop is still whole, then calls the destructor directly because
// placement new has no matching delete. An empty slot is left alone, so callers need not check.
// mEnd is not lowered here; the loops step over the hole.
void cZoneStaticProps::Release(tEntry& entry) {
    if (entry.mProp == nullptr) return;
    entry.mProp->Deinstantiate(entry.mProp->mScene, 0, 0);
    entry.mProp->~cStaticProp();
    entry.mProp = nullptr;
    entry.mZone = entry.mInstance = -1;
    --mCount;
}

void cZoneStaticProps::Remove(int32_t zone, int32_t instance) {
    if (tEntry* entry = Find(zone, instance)) Release(*entry);
}

void cZoneStaticProps::TickZone(int32_t zone, float seconds) {
    for (int32_t i = 0; i < mEnd; ++i)
        if (mEntries[i].mProp != nullptr && mEntries[i].mZone == zone)
            mEntries[i].mProp->Tick(seconds, zone, mEntries[i].mInstance);
}

void cZoneStaticProps::RemoveZone(int32_t zone) {
    for (int32_t i = 0; i < mEnd; ++i)
        if (mEntries[i].mZone == zone) Release(mEntries[i]);
}

// The one place where mEnd falls back to 0, which holds because every slot below it has just been
// emptied.
void cZoneStaticProps::RemoveAll() {
    for (int32_t i = 0; i < mEnd; ++i) Release(mEntries[i]);
    mEnd = 0;
}

void cZoneStaticProps::RestoreAll() {
    for (int32_t i = 0; i < mEnd; ++i)
        if (mEntries[i].mProp != nullptr) mEntries[i].mProp->RestoreParts();
}

void cGameStaticPropServices::MoveTextureSet(int32_t handle, int32_t fromState, int32_t toState) {
    cStreamingWorldTextureManager* textures = mLevel != nullptr ? mLevel->GetTextureManager() : nullptr;
    if (textures != nullptr && handle >= 0) textures->ChangeSetLevel(handle, fromState, toState);
}

void cGameStaticPropServices::RegisterTextureSet(int32_t handle, int32_t state) {
    cStreamingWorldTextureManager* textures = mLevel != nullptr ? mLevel->GetTextureManager() : nullptr;
    if (textures != nullptr && handle >= 0) textures->AddTextureSetReferences(handle, state, 0xFFFFFFFFu);
}

// The state has to be the one the set's user stands at now: after a move from 1 to 2, that is 2.
void cGameStaticPropServices::UnregisterTextureSet(int32_t handle, int32_t state) {
    cStreamingWorldTextureManager* textures = mLevel != nullptr ? mLevel->GetTextureManager() : nullptr;
    if (textures != nullptr && handle >= 0) textures->ReleaseTextureSetReferences(handle, state);
}

bool cGameStaticPropServices::GetLevelCameraPosition(COORD3& out) {
    // The view call fills a direction too; it is dropped here, and only the eye and the success
    // result go back.
    COORD3 forward(0.0f, 0.0f, 1.0f);
    return GetMainCameraView(out, forward);
}
