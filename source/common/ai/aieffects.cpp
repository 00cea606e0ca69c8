// The AI manager's effect services: the ways game code starts, moves and stops particle effects
// through the effect spawner and the particle manager it runs on, and the point lights battles ask for.
#include <cmath>
#include <cstring>

#include "library/renderlib/common/particleeffectmanager.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/hash.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/avmanager/avmanager.h"
#include "source/common/ai/dialoguemanager/dialoguemanager.h"
#include "source/common/ai/effectspawner/effectspawner.h"
#include "source/common/ai/effectspawner/effecttable.h"
#include "source/common/assets/level.h"
#include "source/common/render/protolightmanager.h"

// Starts, moves and stops effects by looking up the effect spawner on every call and passing the
// work to it or to its particle manager. Spawning gives a handle that the later position,
// transform, stop and parameter calls take. A missing spawner makes spawns return -1 and the other
// handle calls do nothing. Lights take a separate path, through the AI manager's own light manager
// or else the level's, and their ids are not effect handles.
cEffectSpawner* cAIManager::GetEffectSpawner() const { return GameMember<cEffectSpawner>(AI_MEMBER_EFFECT_SPAWNER); }
cAVManager* cAIManager::GetAVManager() const { return GameMember<cAVManager>(AI_MEMBER_AV_MANAGER); }
cDialogueManager* cAIManager::GetDialogueManager() const {
    return GameMember<cDialogueManager>(AI_MEMBER_DIALOGUE_MANAGER);
}

int32_t cAIManager::SpawnEffect(int32_t effectId, const void* owner, int32_t soundEvent, float x, float y, float z,
                                int32_t spawnWord, int32_t propInstanceId) {
    // An id above the table gives 0, while a missing spawner gives -1, so callers can meet two
    // different values for no effect. Zero and negative ids go on to the spawner.
    if (effectId > cEffectSpawner::NUM_EFFECTS) return 0;
    cEffectSpawner* effects = GetEffectSpawner();
    return effects ? effects->Spawn(effectId, owner, soundEvent, x, y, z, spawnWord, propInstanceId) : -1;
}

int32_t cAIManager::SpawnEffectWithAxes(int32_t effectId, const void* owner, int32_t soundEvent, int32_t spawnWord,
                                        int32_t propInstanceId, const MATRIX44& axes) {
    // Unlike SpawnEffect, id 0 is turned away here, before the spawner is looked up.
    if (effectId == 0 || effectId > cEffectSpawner::NUM_EFFECTS) return 0;
    cEffectSpawner* effects = GetEffectSpawner();
    if (effects == nullptr) return -1;
    // The image of the origin is the matrix's translation, so a matrix that moves by (5, 0, 2)
    // spawns the effect at (5, 0, 2).
    const COORD3 position = axes.TransformPoint(COORD3(0.0f, 0.0f, 0.0f));
    const int32_t handle =
        effects->Spawn(effectId, owner, soundEvent, position.x, position.y, position.z, spawnWord, propInstanceId);
    // Without a valid handle there is no instance to orient, so the transform step is skipped.
    if (handle == -1) return -1;
    // The instance's axes are the matrix's images of the unit vectors.
    const COORD3 x = axes.TransformVector(COORD3(1.0f, 0.0f, 0.0f));
    const COORD3 y = axes.TransformVector(COORD3(0.0f, 1.0f, 0.0f));
    const COORD3 z = axes.TransformVector(COORD3(0.0f, 0.0f, 1.0f));
    // Spawn takes only a position, so the orientation has to be applied afterwards, through the
    // handle.
    effects->GetParticleManager().SetTransform(handle, position, MATRIX44::FromAxes(x, y, z, position));
    return handle;
}

// SpawnTimed serves several kinds of target; here the zombie is filled in, and the prop, attach
// mode and hit arguments get neutral values.
int32_t cAIManager::SpawnEffectOnZombie(int32_t effectId, uint32_t owner, cZombieInfo* zombie, int32_t attachIndex,
                                        const COORD3& offset, bool follow, int32_t propInstanceId) {
    cEffectSpawner* effects = GetEffectSpawner();
    return effects ? effects->SpawnTimed(effectId, owner, zombie, nullptr, nullptr, attachIndex, offset, follow, 0, -1,
                                         nullptr, propInstanceId)
                   : -1;
}

// The counterpart for props: attach point, mode and hit are passed on, while the attach index is
// -1, the offset zero and following off.
int32_t cAIManager::SpawnEffectOnProp(int32_t effectId, uint32_t owner, cProp* prop, int32_t attachPoint,
                                      int32_t attachMode, const tHitInfo* hit) {
    cEffectSpawner* effects = GetEffectSpawner();
    return effects ? effects->SpawnTimed(effectId, owner, nullptr, nullptr, prop, -1, COORD3(0.0f, 0.0f, 0.0f), false,
                                         attachPoint, attachMode, hit, -1)
                   : -1;
}

int32_t cAIManager::SpawnNamedEffect(const char* name, const void* object, const COORD3& position,
                                     int32_t spawnWord) {
    cEffectSpawner* effects = GetEffectSpawner();
    // A null name gives the same -1 as a missing spawner.
    return effects != nullptr && name != nullptr ? effects->SpawnByName(name, object, position, spawnWord, -1) : -1;
}

void cAIManager::SetEffectPosition(int32_t handle, const COORD3& position) {
    if (cEffectSpawner* effects = GetEffectSpawner()) effects->GetParticleManager().SetPosition(handle, position);
}

void cAIManager::SetEffectTransform(int32_t handle, const COORD3& position, const MATRIX44& axes) {
    if (cEffectSpawner* effects = GetEffectSpawner())
        effects->GetParticleManager().SetTransform(handle, position, axes);
}

void cAIManager::SetEffectTransform(int32_t handle, const QUAT& orientation, const COORD3& position) {
    // The position goes in twice, once inside the matrix and once as the separate argument the
    // other overload takes.
    SetEffectTransform(handle, position, MATRIX44::FromQuatPosition(orientation, position));
}

// A static lookup, so it works even when no spawner exists.
int32_t cAIManager::FindEffectId(const char* name) { return cEffectSpawner::FindEffectId(name); }

void cAIManager::StopEffect(int32_t handle) {
    if (cEffectSpawner* effects = GetEffectSpawner()) effects->GetParticleManager().StopEffect(handle);
}

void cAIManager::SetEffectParam(int32_t handle, float value) {
    // The value is a stop-repeat time; no other parameter can be reached through this call.
    if (cEffectSpawner* effects = GetEffectSpawner()) effects->GetParticleManager().SetStopRepeatTime(handle, value);
}

namespace {
// A requested light shines as the debug light does: no kind names a colour or reach of its own yet.
constexpr float REQUESTED_LIGHT_PARAMETER = 10.0f;
constexpr float REQUESTED_LIGHT_RANGE = 10.0f;
}  // namespace

// The orientation is ignored, as a point light shines the same in all directions. Every failure
// gives a negative id, which RemoveLight accepts.
int32_t cAIManager::RequestLight(int32_t kind, const COORD3& position, const QUAT&) {
    // The range tests must come first, since kind indexes the name table; entries without a name
    // are refused too.
    if (kind < 1 || kind > cEffectSpawner::NUM_EFFECTS || EFFECT_PARTICLE_NAMES[kind] == nullptr) return -1;
    // A NaN or infinite coordinate is refused before it can reach either light manager.
    if (!std::isfinite(position.x) || !std::isfinite(position.y) || !std::isfinite(position.z)) return -1;
    const uint32_t name = HashName(EFFECT_PARTICLE_NAMES[kind]);
    const COORD4 white(1.0f, 1.0f, 1.0f, 1.0f);
    int32_t id = -1;
    // The AI manager's own light manager takes precedence. If it is present but cannot add the
    // light, the level is not tried instead.
    if (mLightManager != nullptr) {
        tLightDesc desc;
        desc.mNameHash = name;
        desc.mPosition = position;
        desc.mBaseColour = desc.mColour = white;
        desc.mParameter = REQUESTED_LIGHT_PARAMETER;
        desc.mRange = REQUESTED_LIGHT_RANGE;
        id = mLightManager->AddLight(desc);
        // The constant set is built only for a light that was really added.
        if (id >= 0) mLightManager->BuildLightConstantSet(id);
    } else if (cLevel* level = GetLevel(); level != nullptr && level->GetLightManager() != nullptr) {
        id = level->AddPointLight(name, position, white, REQUESTED_LIGHT_PARAMETER, REQUESTED_LIGHT_RANGE, 0);
    }
    // Also reached when no manager took the light, in which case the logged id is -1.
    dbLog("[AI] light of kind %d at %.2f, %.2f, %.2f: id %d\n", kind, position.x, position.y, position.z, id);
    return id;
}

// Chooses the manager in the same order as RequestLight, because an id means something only to the
// manager that issued it. mLightManager must therefore not appear or vanish between the two calls.
void cAIManager::RemoveLight(int32_t id) {
    if (id < 0) return;
    if (mLightManager != nullptr) {
        mLightManager->RemoveLight(id);
        return;
    }
    cLevel* level = GetLevel();
    if (level != nullptr) level->RemovePointLight(id);
}
