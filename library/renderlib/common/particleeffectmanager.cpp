// The particle effect manager: definitions by name, the shared instance pool with its reserve and
// overrides, bursts, movement, the per-frame update and the draw entry.
#include "library/renderlib/common/particleeffectmanager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "library/renderlib/common/debugrender.h"
#include "library/renderlib/common/model.h"
#include "library/renderlib/common/particleblobmanager.h"
#include "library/renderlib/common/particleemitter.h"
#include "library/renderlib/common/renderdebugvariables.h"
#include "library/renderlib/common/renderobject.h"
#include "library/renderlib/common/shaderconstantset.h"
#include "library/renderlib/common/texturemanager.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/memory.h"
#include "library/systemlib/common/stringname.h"
#include "library/systemlib/common/timer.h"

namespace {

// The one pool of every manager. It lives as long as the program, so that a slot's generation only
// ever moves on and a handle kept across any reset or reload never matches a later instance.
tParticleEffectInstance gInstances[NUM_PARTICLE_EFFECT_INSTANCES];
// Stays true once AllocateInstance has found neither a free slot nor one to override. Nothing here
// clears it, not even ResetAll, so it tells whether the pool ever ran out and not whether it is
// full now.
bool gOutOfInstances = false;
// Null selects RenderRandom01. ParticleRandom01 looks at this on every call, so a source can be
// put in or taken out at any time.
tParticleRandomSource gRandomSource = nullptr;
cParticleEffectManager* gSecondManager = nullptr;

// Compared with squared lengths, so it stands for a distance of 0.001. A smaller move leaves the
// stored position as it was, and small steps add up: with steps of 0.0004 along a line the third,
// 0.0012 away, is taken.
constexpr float MIN_MOVE_SQUARED = 1.0e-6f;
constexpr float DEBUG_NAME_DISTANCE = 15.0f;
// Generations run 1 to 0x7FFF and wrap: a handle is then always a positive value and never -1.
constexpr uint32_t MAX_GENERATION = 0x7FFF;

// The render library's own stream: effects run on each machine by itself, so drawing from a stream
// co-op peers keep in step would move it apart. Tests put their own source in its place.
float RenderRandom01() { return static_cast<float>(RenderRand()) / static_cast<float>(RANDOM_MAX); }

int32_t RandomSeed() { return static_cast<int32_t>(ParticleRandom01() * 4095.0f + 0.5f); }

// The particle life in whole frames, rounded to the nearest; 0 without a definition. This is how
// long after its last move an instance still needs its motion history, because particles born
// during the move live that long.
int32_t MotionFrames(const cParticleEffect* definition) {
    return definition != nullptr ? static_cast<int32_t>(definition->mParticleLife * PARTICLE_FRAMES_PER_SECOND + 0.5f)
                                 : 0;
}

float BurstSeconds(const cParticleEffect& definition) {
    return static_cast<float>(definition.mBurstLength) / PARTICLE_FRAMES_PER_SECOND;
}

// The instance of a current handle, else null.
tParticleEffectInstance* Resolve(int32_t handle) {
    // A handle holds the slot in its low 16 bits and the slot's generation above them: 0x00030005
    // is slot 5 in generation 3. Work on the unsigned value keeps the shift below free of sign
    // bits, so -1 yields generation 0xFFFF, which AdvanceGeneration never produces.
    const uint32_t bits = static_cast<uint32_t>(handle);
    const uint32_t slot = bits & 0xFFFFu;
    // A slot beyond the pool is stale too, whatever its generation says.
    if (slot >= static_cast<uint32_t>(NUM_PARTICLE_EFFECT_INSTANCES)) return nullptr;
    tParticleEffectInstance& instance = gInstances[slot];
    // A matching generation does not mean that the instance is alive. Generations move on when a
    // slot is allocated, reset or loses its table, not when its instance dies, so callers that
    // care must also look at mBurstCount, as IsAlive does.
    if ((bits >> 16) != instance.mGeneration) return nullptr;
    return &instance;
}

int32_t SlotOf(const tParticleEffectInstance& instance) { return static_cast<int32_t>(&instance - gInstances); }

void AdvanceGeneration(tParticleEffectInstance& instance) {
    // Goes from 0x7FFF back to 1 and leaves out 0. With at most 15 bits the sign bit of the handle
    // stays clear.
    instance.mGeneration = instance.mGeneration >= MAX_GENERATION ? 1 : instance.mGeneration + 1;
}

// The previous transform becomes the current one, with no motion over it.
void CaptureTransform(tParticleEffectInstance& instance) {
    instance.mPreviousPosition = instance.mPosition;
    for (int32_t axis = 0; axis < 3; ++axis) instance.mPreviousAxes[axis] = instance.mAxes[axis];
    instance.mLastFrameMotion = COORD3(0.0f, 0.0f, 0.0f);
    // Tells RecordMotion that the next frame it records must restart the stream from this
    // transform, instead of adding one step to a history that no longer applies.
    instance.mFlags |= tParticleEffectInstance::FLAG_TRANSFORM_CAPTURED;
}

void MarkMoved(tParticleEffectInstance& instance) {
    instance.mFlags |= tParticleEffectInstance::FLAG_MOVED;
    // Each move starts the countdown again from a full particle life. RecordMotion counts it down
    // only over frames without a move and gives the stream back when it reaches 0.
    instance.mMotionFramesRemaining = MotionFrames(instance.mDefinition);
}

bool MovePosition(tParticleEffectInstance& instance, const COORD3& position) {
    // Measured against the position stored last, not the one asked for last. A refused move
    // changes nothing, and SetPosition reports it to its caller as -1.
    if ((position - instance.mPosition).LengthSquared() <= MIN_MOVE_SQUARED) return false;
    instance.mPosition = position;
    MarkMoved(instance);
    return true;
}

void TurnAxis(tParticleEffectInstance& instance, int32_t axis, const COORD3& value) {
    if ((value - instance.mAxes[axis]).LengthSquared() <= MIN_MOVE_SQUARED) return;
    instance.mAxes[axis] = value;
    // Before the first burst the turn is where the effect starts, not a motion.
    if (instance.IsStartPending())
        instance.mPreviousAxes[axis] = value;
    else
        MarkMoved(instance);
}

// Unlinks the slot from its definition's instance list.
void UnlinkInstance(cParticleEffect& definition, int32_t slot) {
    // Walks the addresses of the links rather than the slots, so the head in the definition and a
    // link in the middle are changed by the same assignment. A slot that is not in the list leaves
    // the list unchanged.
    int32_t* link = &definition.mFirstInstance;
    while (*link != -1) {
        if (*link == slot) {
            *link = gInstances[slot].mNextInstance;
            break;
        }
        link = &gInstances[*link].mNextInstance;
    }
    // The slot's own link is cleared last, since the loop still needs it to join the two
    // neighbours.
    gInstances[slot].mNextInstance = -1;
}

// The slot leaves its definition: no bursts, not looping, and the definition leaves the active list
// with its last instance. A definition of another manager leaves that manager's list at its next
// update, which finds it without instances.
void ReleaseInstance(cParticleEffectManager& manager, int32_t slot) {
    tParticleEffectInstance& instance = gInstances[slot];
    cParticleEffect* definition = instance.mDefinition;
    // A dead slot keeps its definition but was counted out of it when it died.
    const bool live = instance.mBurstCount > 0;
    // The stream goes back whether or not the instance is live, so the slot cannot be handed on
    // while it still holds one.
    ReleaseEffectDataStream(instance);
    instance.mBurstCount = 0;
    instance.mFlags &= static_cast<uint8_t>(~tParticleEffectInstance::FLAG_LOOPING);
    // Without this return a dead slot that is being overridden would lower its old definition's
    // live count a second time, and the count could reach 0 while other instances still run.
    if (definition == nullptr || !live) return;
    UnlinkInstance(*definition, slot);
    if (definition->mLiveCount > 0) --definition->mLiveCount;
    // Only the manager that owns the definition has it in its list, hence the ownership test: the
    // pool is shared, so the slot may belong to a definition of another manager.
    if (definition->mLiveCount == 0 && manager.OwnsDefinition(definition)) manager.RemoveFromActiveList(definition);
}

// Every instance of a table's definitions ends and its handles go stale, before the table goes.
void ReleaseInstancesOf(const cParticleEffect* table, int32_t count) {
    if (table == nullptr) return;
    // The addresses are compared as integers because the definition of an instance may lie in
    // another table, and ordering pointers of different arrays with < is not specified by the
    // language. A null definition becomes 0 and falls below the range.
    const uintptr_t first = reinterpret_cast<uintptr_t>(table);
    const uintptr_t end = reinterpret_cast<uintptr_t>(table + count);
    for (tParticleEffectInstance& instance : gInstances) {
        const uintptr_t definition = reinterpret_cast<uintptr_t>(instance.mDefinition);
        if (definition < first || definition >= end) continue;
        ReleaseEffectDataStream(instance);
        instance.mBurstCount = 0;
        instance.mFlags &= static_cast<uint8_t>(~tParticleEffectInstance::FLAG_LOOPING);
        instance.mDefinition = nullptr;
        // The instance lists are not unlinked one by one, as their heads lie in the table that is
        // about to go.
        instance.mNextInstance = -1;
        // Makes the handles callers still hold stale, so that Resolve refuses them instead of
        // returning an instance without a definition.
        AdvanceGeneration(instance);
    }
}

// Among all slots, the one whose definition has the lowest priority not above the new one's; the
// lowest slot among equals; -1 for none.
int32_t FindOverrideSlot(int8_t priority) {
    int32_t chosen = -1;
    int32_t lowest = 0;
    for (int32_t slot = 0; slot < NUM_PARTICLE_EFFECT_INSTANCES; ++slot) {
        const cParticleEffect* definition = gInstances[slot].mDefinition;
        // Slots without a definition are passed over. The comparison lets an equal priority
        // through, so a new effect may replace one of its own rank but never one above it.
        if (definition == nullptr || definition->mPriority > priority) continue;
        // The strict comparison keeps the first slot found among equals. For a new priority of 2
        // and slots with priorities 3, 1 and 1, slot 0 is refused, slot 1 is chosen and slot 2
        // does not replace it.
        if (chosen == -1 || definition->mPriority < lowest) {
            chosen = slot;
            lowest = definition->mPriority;
        }
    }
    return chosen;
}

int32_t AllocateInstance(cParticleEffectManager& manager, cParticleEffect& definition, const COORD3& position,
                         int32_t flags, int32_t userValue, const void* owner) {
    // The last PARTICLE_EFFECT_INSTANCE_RESERVE slots are searched only for callers that name an
    // owner; the others get the pool without its reserve. The limit holds for the search for a
    // free slot, while FindOverrideSlot below looks at the whole pool.
    const int32_t limit = owner == PARTICLE_NO_OWNER ? NUM_PARTICLE_EFFECT_INSTANCES - PARTICLE_EFFECT_INSTANCE_RESERVE
                                                     : NUM_PARTICLE_EFFECT_INSTANCES;
    int32_t slot = -1;
    for (int32_t i = 0; i < limit && slot == -1; ++i) {
        // A free slot has neither bursts nor the looping flag. Every path that ends an instance
        // clears both, and one that left the looping flag set would keep its slot out of use.
        if (gInstances[i].mBurstCount == 0 && !gInstances[i].IsLooping()) slot = i;
    }
    if (slot >= NUM_PARTICLE_EFFECT_INSTANCES - PARTICLE_EFFECT_INSTANCE_RESERVE)
        dbPrintf("We dipped into our effect instances reserve pool. Please report this.\n");
    if (slot == -1) {
        slot = FindOverrideSlot(definition.mPriority);
        if (slot == -1) {
            dbPrintf(
                "We ran out of effect instances and we were not able to find a suitable slot to override! Please "
                "report this.\n");
            // Reached only when each slot with a definition has a higher priority than the new
            // effect. The caller gets -1 and the pool is left as it was.
            gOutOfInstances = true;
            return -1;
        }
        // The old instance must leave its definition's list before the slot's link is overwritten
        // below, or the rest of that list would be lost.
        ReleaseInstance(manager, slot);
    }
    tParticleEffectInstance& instance = gInstances[slot];
    // New instances go to the head of the list. The slot number is the link, so the list stays
    // valid when AddDefinition moves the definition to another table.
    instance.mNextInstance = definition.mFirstInstance;
    definition.mFirstInstance = slot;
    ++definition.mLiveCount;
    if (definition.mLiveCount > definition.mMaxLiveCount) definition.mMaxLiveCount = definition.mLiveCount;
    instance.mDefinition = &definition;
    instance.mBlobParam = 0.0f;
    instance.mUserValue = userValue;
    instance.mOwner = owner;
    instance.mPosition = position;
    instance.mPreviousPosition = position;
    instance.mStartPosition = position;
    instance.mLightVolume = -1;
    instance.mEmitterShapeModifier.mEnabled = 0;
    instance.mEmitterShapeModifier.mShaderConstantSetHandle = -1;

    // Run after the position is set, since it copies it. The flag it sets makes the first recorded
    // frame fill the whole stream, so nothing from the slot's former use remains in it.
    CaptureTransform(instance);
    for (int32_t burst = 0; burst < MAX_PARTICLE_BURSTS; ++burst) {
        // An end time of 0 in burst 0 means that the instance has not started yet. StopEffect,
        // SetStopRepeatTime and RecordMotion test for exactly this value.
        instance.mBurstStartTime[burst] = 0.0f;
        instance.mBurstEndTime[burst] = 0.0f;
        instance.mBurstLife[burst] = definition.mParticleLife;
        instance.mBurstSeed[burst] = 0;
        instance.mBurstLifeReset[burst] = 1;
    }
    instance.mBurstSeed[0] = RandomSeed();
    instance.mStopRepeatTime = PARTICLE_TIME_NEVER;
    // Only these two flags survive from before, the first of them just set by CaptureTransform.
    // Everything else goes, such as a stop request meant for the slot's former instance.
    uint8_t kept =
        instance.mFlags & (tParticleEffectInstance::FLAG_TRANSFORM_CAPTURED | tParticleEffectInstance::FLAG_MOVED);
    // Bit 0 of the caller's flags asks for looping; the other bits are not used here.
    if (flags & 1) kept |= tParticleEffectInstance::FLAG_LOOPING;
    // The time is not known here, so the start is left pending and the next UpdateInstances sets
    // the real times through Restart. The second flag holds blobs back until RecordMotion has
    // dealt with the instance.
    instance.mFlags =
        kept | tParticleEffectInstance::FLAG_START_PENDING | tParticleEffectInstance::FLAG_MOTION_NOT_RECORDED;
    instance.mSecondFlags = 0;
    instance.mBurstStart = 0;
    // From here on the slot counts as taken, for the search above as well as for the live count.
    instance.mBurstCount = 1;
    instance.mNextMotionFrame = 0;
    instance.mMotionFramesRemaining = 0;
    instance.mSceneLink = -1;

    // Done for every allocation, so a handle to the slot's former instance stops resolving at the
    // moment the slot is reused.
    AdvanceGeneration(instance);
    return static_cast<int32_t>((instance.mGeneration << 16) | static_cast<uint32_t>(slot));
}

// The instance dies: its stream goes back and it leaves the definition's list.
void KillInstance(cParticleEffect& definition, tParticleEffectInstance& instance) {
    // The generation stays, so the handle still resolves to the dead slot until it is reused. The
    // active list is not touched either: this runs inside UpdateInstances, whose false result
    // makes Update unlink the definition.
    ReleaseEffectDataStream(instance);
    instance.mBurstCount = 0;
    instance.mFlags &= static_cast<uint8_t>(~tParticleEffectInstance::FLAG_LOOPING);
    UnlinkInstance(definition, SlotOf(instance));
    if (definition.mLiveCount > 0) --definition.mLiveCount;
}

void CallStartCallback(const cParticleEffect& definition, tParticleEffectInstance& instance) {
    // At most one call per burst. The flag is cleared when a slot is allocated and again when
    // UpdateInstances adds a repeat burst.
    if (definition.mStartCallback == nullptr ||
        (instance.mSecondFlags & tParticleEffectInstance::SECOND_FLAG_START_CALLED))
        return;
    // Set before the call, so an update that happened from within the callback would not call it
    // again for the same burst.
    instance.mSecondFlags |= tParticleEffectInstance::SECOND_FLAG_START_CALLED;
    definition.mStartCallback(instance.mPosition, definition.mStartCallbackData);
}

}  // namespace

tParticleEffectInstance* GetParticleEffectInstancePool() { return gInstances; }
bool HasRunOutOfParticleEffectInstances() { return gOutOfInstances; }
void SetParticleRandomSource(tParticleRandomSource source) { gRandomSource = source; }
float ParticleRandom01() { return gRandomSource != nullptr ? gRandomSource() : RenderRandom01(); }

// ---- Definitions ----

bool cParticleEffect::UpdateInstances(float time, cParticleBlobManager* blobs) {
    bool anyAlive = false;
    int32_t slot = mFirstInstance;
    while (slot != -1) {
        tParticleEffectInstance& instance = gInstances[slot];
        // Read before anything else because KillInstance sets the slot's own link to -1, which
        // would end the walk early.
        const int32_t next = instance.mNextInstance;
        bool startedNow = false;
        if (instance.IsStartPending()) {
            if (instance.mEffectDataStream != -1)
                dbAssertFailed("instance_data.mEffectDataStream.GetStreamIndex() == INVALID_HANDLE", __FILE__,
                               __LINE__);
            // Restart reads the looping flag to choose between an endless and a finite burst, so
            // it must run before the stop request below clears that flag.
            Restart(slot, time);
            instance.mFlags &= static_cast<uint8_t>(~tParticleEffectInstance::FLAG_START_PENDING);
            startedNow = true;
        }
        if (instance.mFlags & tParticleEffectInstance::FLAG_STOP_REQUESTED) {
            // The request is used up here. Dropping the looping flag with it prevents further
            // bursts, while particles already emitted live out their time.
            instance.mFlags &= static_cast<uint8_t>(
                ~(tParticleEffectInstance::FLAG_STOP_REQUESTED | tParticleEffectInstance::FLAG_LOOPING));
            const int32_t newest = instance.GetNewestBurst();
            // Restart has just written the end time. A finite burst is left as it is: an effect
            // started and stopped between two updates still plays once instead of vanishing.
            if (startedNow && instance.mBurstEndTime[0] != 0.0f) {
                // Stopped before it ever played: the first burst plays whole. One that would never end
                // gets the length of one burst, or it would hold its slot for good.
                if (instance.mBurstEndTime[0] >= PARTICLE_TIME_NEVER) {
                    instance.mBurstEndTime[0] = instance.mBurstStartTime[0] + BurstSeconds(*this);
                    instance.mFlags |= tParticleEffectInstance::FLAG_FINITE_BURST;
                }
            } else if (instance.mBurstEndTime[newest] > time) {
                // An end is only ever moved earlier. A burst that is already over keeps its end,
                // or its particles' time would be counted afresh from now.
                instance.mBurstEndTime[newest] = time;
            }
        }
        if (instance.mBurstCount > 0) {
            if (instance.IsLooping()) {
                const int32_t newest = instance.GetNewestBurst();
                const float end = instance.mBurstEndTime[newest];
                // A repeat is due once the newest burst is over, and only if that burst ended
                // before the stop time. An endless burst does not get here, as its end lies at
                // PARTICLE_TIME_NEVER.
                if (time >= end && end < instance.mStopRepeatTime) {
                    // The bursts form a ring. Until it is full the count grows; after that the
                    // start moves on by one and the new burst takes the slot of the oldest.
                    if (instance.mBurstCount < MAX_PARTICLE_BURSTS)
                        ++instance.mBurstCount;
                    else
                        instance.mBurstStart = (instance.mBurstStart + 1) % MAX_PARTICLE_BURSTS;
                    const int32_t added = instance.GetNewestBurst();
                    // A random number of frames between the two limits: with 10 and 30 and a
                    // random value of 0.25 it is 0.25 * 20 + 10 = 15 frames.
                    const float delay =
                        ParticleRandom01() * static_cast<float>(mRetriggerDelayMax - mRetriggerDelayMin) +
                        static_cast<float>(mRetriggerDelayMin);
                    // The delay counts from this update, not from the end of the previous burst,
                    // so the time between that end and this update is added to the pause.
                    instance.mBurstStartTime[added] = time + delay / PARTICLE_FRAMES_PER_SECOND;
                    instance.mBurstLife[added] = mParticleLife;
                    instance.mBurstEndTime[added] = instance.mBurstStartTime[added] + BurstSeconds(*this);
                    instance.mBurstSeed[added] = RandomSeed();
                    instance.mSecondFlags &= static_cast<uint8_t>(~tParticleEffectInstance::SECOND_FLAG_START_CALLED);
                }
            }
            const int32_t newest = instance.GetNewestBurst();
            // A repeat burst may lie in the future because of its delay. The callback waits until
            // its start has come, so it may run several updates after the burst was added.
            if (time >= instance.mBurstStartTime[newest]) CallStartCallback(*this, instance);
            // A particle emitted at the very end of a burst lives for mParticleLife more, so the
            // slot is kept that long. A looping instance has just been given a newer burst with a
            // later end and therefore does not die here.
            if (time > instance.mBurstEndTime[newest] + mParticleLife) {
                KillInstance(*this, instance);
                slot = next;
                continue;
            }
            anyAlive = true;
            // Blobs are spawned only after RecordMotion, called from the draw, has handled the
            // instance once. In its first update a new instance therefore spawns none.
            if (blobs != nullptr && !(instance.mFlags & tParticleEffectInstance::FLAG_MOTION_NOT_RECORDED))
                SpawnParticleBlobs(*blobs, *this, instance, time);
            instance.mLastUpdateTime = time;
        }
        slot = next;
    }
    return anyAlive;
}

void cParticleEffect::Restart(int32_t slot, float time) {
    tParticleEffectInstance& instance = gInstances[slot];
    // Moves made before the start only choose where the effect begins. Clearing the flag and the
    // countdown and making the previous transform equal to the current one keeps them from being
    // played as motion.
    instance.mFlags &= static_cast<uint8_t>(~tParticleEffectInstance::FLAG_MOVED);
    instance.mStartTime = time;
    instance.mRestartTime = time;
    instance.mMotionFramesRemaining = 0;
    instance.mPreviousPosition = instance.mPosition;
    for (int32_t axis = 0; axis < 3; ++axis) instance.mPreviousAxes[axis] = instance.mAxes[axis];
    instance.mBurstStartTime[0] = time;
    instance.mBurstLife[0] = mParticleLife;
    // With a retrigger maximum of 0 the definition has no pause between bursts, so looping means
    // one burst that never ends. With a pause, each burst is finite and UpdateInstances adds the
    // next.
    if (instance.IsLooping() && mRetriggerDelayMax == 0) {
        instance.mBurstEndTime[0] = PARTICLE_TIME_NEVER;
        instance.mFlags &= static_cast<uint8_t>(~tParticleEffectInstance::FLAG_FINITE_BURST);
    } else {
        instance.mBurstEndTime[0] = time + BurstSeconds(*this);
        instance.mFlags |= tParticleEffectInstance::FLAG_FINITE_BURST;
    }
    // Called last, when the times of the burst are in place. The call marks the burst as
    // announced, so the later check in the same update does not repeat it.
    CallStartCallback(*this, instance);
}

namespace {

// The lit switch of the manager whose definitions are drawing.
bool gDrawingManagerLit = true;

// One motion frame into the instance's effect data stream: its slot of a stream of `frames` frames, the
// position, its step over one frame and the two axes; a restart fills every slot with it.
void QueueMotionRecord(const tParticleEffectInstance& instance, int32_t slot, int32_t frames, const COORD3& position,
                       const COORD3& step, const COORD3& axis2, const COORD3& axis1, bool restart) {
    // An instance that got no stream records nothing, but RecordMotion still advances its frame
    // counters as if it had.
    if (!RenderObjectExists() || instance.mEffectDataStream == -1) return;
    // The order within a record is position, step, axis 2, axis 1. Axis 0 is not sent.
    const COORD3 values[4] = {position, step, axis2, axis1};
    cSubmitRender::Instance().AddParticleEmitterDataNode(GetEffectDataStreamVertexBuffer(instance.mEffectDataStream),
                                                         static_cast<uint32_t>(slot), static_cast<uint32_t>(frames),
                                                         values, restart);
}

// A stream for the instance's history, or none (logged once per definition) when none is long enough
// or free: without one of its own the instance would write into another's.
void TakeEffectDataStream(const cParticleEffect& definition, tParticleEffectInstance& instance) {
    instance.mEffectDataStream = AllocateEffectDataStream(&instance, definition.mParticleLife, definition.mLatestStart);
}

// The frames of the instance's motion since the last recording, each a step of the way from the position
// recorded last to the current one.
void RecordMotion(cParticleEffect& definition, tParticleEffectInstance& instance, float time) {
    // The current frame counted from the restart. The small addition guards against float error
    // before the cut to an integer: a product of 2.9999 means frame 3 and would otherwise become
    // 2.
    const int32_t frame = static_cast<int32_t>((time - instance.mRestartTime) * PARTICLE_FRAMES_PER_SECOND + 0.001f);
    const int32_t next = instance.mNextMotionFrame;
    bool recorded = false;
    // History is kept only for a started instance that has moved within the last particle life and
    // whose definition needs it. Everything else takes the cheaper branch at the end.
    if (instance.mBurstEndTime[0] != 0.0f && instance.mMotionFramesRemaining > 0 && definition.mNeedsMotionHistory) {
        const int32_t newest = instance.GetNewestBurst();
        // The last frame in which the newest burst can still emit: its end, put back by the latest
        // start of the emitters. Motion after that has no new particles to place.
        const int32_t last = static_cast<int32_t>(
            std::ceil((instance.mBurstEndTime[newest] + definition.mLatestStart - instance.mRestartTime) *
                      PARTICLE_FRAMES_PER_SECOND));
        // The distance in frames between the first start and the last restart, added to every slot
        // number. Restart sets both times to the same value, which makes it 0.
        const int32_t base =
            static_cast<int32_t>(std::ceil((instance.mRestartTime - instance.mStartTime) * PARTICLE_FRAMES_PER_SECOND));
        // The stream's length is a modulus: at least one frame.
        const int32_t length =
            std::max(static_cast<int32_t>(std::ceil(definition.mParticleLife * PARTICLE_FRAMES_PER_SECOND)), 1);
        if (last >= next) {
            const int32_t until = std::min(frame, last);
            // A jump is spread evenly over the frames due up to now, even those past the last recorded
            // one; none due, no step.
            const int32_t due = frame - next + 1;
            // A move of 3 units with next frame 10 and current frame 12 has 3 frames due, so each
            // gets a step of 1 unit. Without a due frame the division is avoided and the step is
            // zero.
            const COORD3 step =
                due > 0 ? (instance.mPosition - instance.mPreviousPosition) * (1.0f / static_cast<float>(due))
                        : COORD3();
            COORD3 position = instance.mPreviousPosition;
            // Runs once for each frame since the last recording, so a slow draw fills several
            // slots and a draw within the same frame fills none.
            for (int32_t k = next; k <= until; ++k) {
                instance.mFlags &= static_cast<uint8_t>(~tParticleEffectInstance::FLAG_MOTION_NOT_RECORDED);
                // The countdown stands still while the instance moves, as MarkMoved has just
                // filled it up. Once the instance rests, each recorded frame takes one off.
                if (!(instance.mFlags & tParticleEffectInstance::FLAG_MOVED) && instance.mMotionFramesRemaining > 0)
                    --instance.mMotionFramesRemaining;
                position += step;
                if (instance.mFlags & tParticleEffectInstance::FLAG_TRANSFORM_CAPTURED) {
                    // The stream starts again from the transform captured last.
                    if (instance.mEffectDataStream == -1) TakeEffectDataStream(definition, instance);
                    // The restart record holds the captured transform with a zero step and is
                    // written to every slot. All particles then see an effect that was at rest
                    // before this frame, and the next frame of the loop continues with normal
                    // records.
                    QueueMotionRecord(instance, static_cast<int32_t>(static_cast<int64_t>(base) % length), length,
                                      instance.mPreviousPosition, COORD3(), instance.mPreviousAxes[2],
                                      instance.mPreviousAxes[1], true);
                    instance.mFlags &= static_cast<uint8_t>(~tParticleEffectInstance::FLAG_TRANSFORM_CAPTURED);
                } else {
                    // The stream is a ring of one particle life, so a slot is overwritten only
                    // when the particles that used it are dead. With 60 frames, frame 130 goes to
                    // slot 10. The sum is made in 64 bits so that it cannot overflow before the
                    // modulus.
                    const int32_t slot = static_cast<int32_t>((static_cast<int64_t>(k) + base) % length);
                    QueueMotionRecord(instance, slot, length, position, step, instance.mAxes[2], instance.mAxes[1],
                                      false);
                }
                recorded = true;
            }
            // Stops at the last frame that was written, which may be earlier than the current one,
            // so no frame is recorded twice.
            instance.mNextMotionFrame = until + 1;
        }
        // The instance has rested for a whole particle life, so no living particle depends on the
        // history. The stream goes back for others to use, and a later move starts a new one from
        // the transform captured here.
        if (instance.mMotionFramesRemaining <= 0) {
            CaptureTransform(instance);
            ReleaseEffectDataStream(instance);
        }
    } else {
        if (instance.mMotionFramesRemaining <= 0 || !definition.mNeedsMotionHistory) {
            CaptureTransform(instance);
            ReleaseEffectDataStream(instance);
        }
        // Nothing has to be recorded for such an instance, so its blobs need not wait any longer.
        instance.mFlags &= static_cast<uint8_t>(~tParticleEffectInstance::FLAG_MOTION_NOT_RECORDED);
        // Keeps the counter at the present while the instance rests. Otherwise its next move would
        // be spread over all the frames it stood still.
        instance.mNextMotionFrame = frame;
    }
    // The flag covers the moves since the last recording only. The next move sets it again.
    instance.mFlags &= static_cast<uint8_t>(~tParticleEffectInstance::FLAG_MOVED);
    // Only when a frame was written does the previous transform catch up. If none was due, the
    // move stays open and is spread over the frames of a later call.
    if (recorded) {
        instance.mLastFrameMotion = instance.mPosition - instance.mPreviousPosition;
        instance.mPreviousPosition = instance.mPosition;
        for (int32_t axis = 0; axis < 3; ++axis) instance.mPreviousAxes[axis] = instance.mAxes[axis];
    }
}

}  // namespace

void cParticleEffect::DrawInstances(float time, const tParticleCameraView&, uint8_t replay) {
    // A replayed pass draws only the definitions that every pass draws, and records no motion.
    if (replay && !mDrawnInEveryPass) return;
    if (!replay) {
        for (int32_t slot = mFirstInstance; slot != -1; slot = gInstances[slot].mNextInstance) {
            tParticleEffectInstance& instance = gInstances[slot];
            // An instance that has not been started has no valid restart time yet, and a time
            // before the restart would give negative frame numbers.
            if (instance.IsStartPending() || time < instance.mRestartTime) continue;
            RecordMotion(*this, instance, time);
        }
    }
    // Lit definitions of a lit manager fade out from the debug size; the others never do.
    const float keyLightW = mLit && gDrawingManagerLit ? static_cast<float>(gParticlesFadeOutStartSize) : 100.0f;
    DrawParticleEffectInstances(*this, time, keyLightW);
}

void cParticleEffect::DrawDebugNames(const tParticleCameraView& view, int32_t& labels) const {
    // Off by default use costs one test, and the label counter stays as it was.
    if (!gRenderEffectAnimInfo) return;
    cDebugRender* debug = GetDebugRender();
    for (int32_t slot = mFirstInstance; slot != -1; slot = gInstances[slot].mNextInstance) {
        const tParticleEffectInstance& instance = gInstances[slot];
        if (instance.mBurstCount <= 0) continue;
        if ((instance.mPosition - view.mPosition).Length() >= DEBUG_NAME_DISTANCE) continue;
        // Labels of effects close together are staggered in height so that they stay readable.
        const float raise = static_cast<float>(labels % 5 - 2) * 0.1f;
        // Counted across all definitions of one draw. The fifth label after this one gets the same
        // height again, the five heights running from -0.2 to 0.2.
        ++labels;
        if (debug != nullptr)
            debug->DrawText3D(mName, instance.mPosition.x, instance.mPosition.y + raise, instance.mPosition.z, 0.0f,
                              1.0f, 1.0f, 1.0f, nullptr);
    }
}

// ---- The manager ----

cParticleEffectManager& cParticleEffectManager::Instance() {
    // Never destroyed: its definitions may live in a heap that is gone by the time statics are.
    alignas(cParticleEffectManager) static unsigned char storage[sizeof(cParticleEffectManager)];
    static cParticleEffectManager* manager = ::new (static_cast<void*>(storage)) cParticleEffectManager;
    return *manager;
}

cParticleEffectManager* cParticleEffectManager::GetManager(int32_t kind) {
    // Any kind other than GAME_MANAGER means the second manager, which is null until
    // RecreateSecondManager has run, so callers must test the result.
    return kind == GAME_MANAGER ? &Instance() : gSecondManager;
}

cParticleEffectManager* cParticleEffectManager::RecreateSecondManager() {
    // The old manager goes first, since its destructor ends its instances in the shared pool
    // before the new one takes any.
    DestroySecondManager();
    gSecondManager = new (MAP_RENDER_PARTICLES, 0, MEM_PERM) cParticleEffectManager;
    return gSecondManager;
}

void cParticleEffectManager::DestroySecondManager() {
    delete gSecondManager;
    gSecondManager = nullptr;
}

cParticleEffectManager::cParticleEffectManager() = default;

cParticleEffectManager::~cParticleEffectManager() { DestroyDefinitions(); }

void cParticleEffectManager::LoadDefinitions(cBigFile& archive) {
    int32_t count = 0;
    cParticleEffect* table = LoadParticleEffects(archive, &count);
    // A null table means that the archive brought no definitions. The present ones then stay, with
    // their running instances.
    if (table != nullptr) SetDefinitions(table, count);
    UpdateDefaultDefinition();
}

void cParticleEffectManager::SetDefinitions(cParticleEffect* table, int32_t count) {
    // Setting the table already in use must do nothing: the next step would destroy the very table
    // that is to be kept.
    if (table == mDefinitions) return;
    DestroyDefinitions();
    if (table == nullptr || count < 1) {
        // The manager owns the table from the call on, so one it cannot use is destroyed here and
        // not left to the caller. The manager is then without definitions.
        DestroyParticleEffects(table);
        return;
    }
    mDefinitions = table;
    mDefinitionCount = count;
}

bool cParticleEffectManager::OwnsDefinition(const cParticleEffect* definition) const {
    const uintptr_t address = reinterpret_cast<uintptr_t>(definition);
    return mDefinitions != nullptr && address >= reinterpret_cast<uintptr_t>(mDefinitions) &&
           address < reinterpret_cast<uintptr_t>(mDefinitions + mDefinitionCount);
}

void cParticleEffectManager::DestroyDefinitions() {
    // Nothing of the shared pool may keep pointing at a definition that is gone.
    ReleaseInstancesOf(mDefinitions, mDefinitionCount);
    DestroyParticleEffects(mDefinitions);
    mDefinitions = nullptr;
    mDefinitionCount = 0;
    // The list runs through the destroyed definitions, so its head must go with them.
    mActiveList = nullptr;
    mDefaultDefinition = -1;
    // Blobs may have come from the definitions just destroyed, so none are carried over.
    if (mBlobManager != nullptr) mBlobManager->Reset();
}

int32_t cParticleEffectManager::AddDefinition(const char* name) {
    if (name == nullptr || name[0] == '\0') return -1;
    const int32_t count = mDefinitionCount + 1;
    cParticleEffect* table = CreateParticleEffects(count);
    // The new table is made before the old one is touched, so a failed allocation leaves the
    // manager working as before.
    if (table == nullptr) return -1;
    // The running instances move with their definitions into the new table.
    for (int32_t i = 0; i < mDefinitionCount; ++i) {
        cParticleEffect& from = mDefinitions[i];
        cParticleEffect& to = table[i];
        std::memcpy(to.mName, from.mName, sizeof(to.mName));
        to.mPriority = from.mPriority;
        to.mBurstLength = from.mBurstLength;
        to.mRetriggerDelayMin = from.mRetriggerDelayMin;
        to.mRetriggerDelayMax = from.mRetriggerDelayMax;
        to.mBurstCut = from.mBurstCut;
        to.mParticleLife = from.mParticleLife;
        to.mLatestStart = from.mLatestStart;
        to.mNeedsMotionHistory = from.mNeedsMotionHistory;
        to.mHasBlobLife = from.mHasBlobLife;
        to.mHasEmitterMotion = from.mHasEmitterMotion;
        to.mHasOrientedEmitter = from.mHasOrientedEmitter;
        to.mBoundsMin = from.mBoundsMin;
        to.mBoundsMax = from.mBoundsMax;
        // The emitter array itself changes hands and its emitters stay where they are in memory.
        // Their constant sets, which refer to values inside the emitters, therefore stay valid and
        // need no rebuilding.
        to.mEmitters = from.mEmitters;
        to.mNumEmitters = from.mNumEmitters;
        // The emitters point back at their definition, which now lies in the new table.
        for (int32_t e = 0; e < to.mNumEmitters; ++e) to.mEmitters[e].mOwner = &to;
        // The old definition must forget the array, or destroying the old table would release the
        // emitters that the new one uses.
        from.mEmitters = nullptr;
        from.mNumEmitters = 0;
        to.mFirstInstance = from.mFirstInstance;
        to.mLiveCount = from.mLiveCount;
        to.mMaxLiveCount = from.mMaxLiveCount;
        to.mInActiveList = from.mInActiveList;
        to.mDrawnInEveryPass = from.mDrawnInEveryPass;
        to.mLit = from.mLit;
        to.mStartCallback = from.mStartCallback;
        to.mStartCallbackData = from.mStartCallbackData;
        from.mFirstInstance = -1;
        // The whole pool is searched and not just the definition's list, because dead slots keep a
        // definition pointer as well and would otherwise point into the old table.
        for (tParticleEffectInstance& instance : gInstances)
            if (instance.mDefinition == &from) instance.mDefinition = &to;
    }
    for (int32_t i = 0; i < mDefinitionCount; ++i) {
        const cParticleEffect* next = mDefinitions[i].mNextActive;
        // The links are turned into indexes of the old table and back into pointers of the new
        // one, so the active list keeps its order. The old table must still exist for this.
        table[i].mNextActive = next != nullptr ? &table[next - mDefinitions] : nullptr;
    }
    cParticleEffect* active = mActiveList != nullptr ? &table[mActiveList - mDefinitions] : nullptr;
    DestroyParticleEffects(mDefinitions);
    mDefinitions = table;
    mActiveList = active;
    SafeStrCopy(table[count - 1].mName, name, cParticleEffect::NAME_LENGTH);
    mDefinitionCount = count;
    // The new definition is the last, so indexes that callers already hold keep their meaning.
    // Pointers to definitions do not survive the call.
    return count - 1;
}

int32_t cParticleEffectManager::FindEffect(const char* name) {
    ++mSearches;
    if (name == nullptr) return mDefaultDefinition;
    for (int32_t i = 0; i < mDefinitionCount; ++i) {
        // The comparison is exact, case included, and the first of several definitions with the
        // same name wins.
        if (std::strcmp(mDefinitions[i].mName, name) == 0) return i;
    }
    const char* extension = std::strstr(name, ".qzp");
    const size_t length = std::strlen(name);
    if (extension != nullptr && length >= 4) {
        char shorter[cParticleEffect::NAME_LENGTH];
        // Drops the last four characters and limits the rest to the buffer with its terminator:
        // "fire.qzp" has 8 characters, 4 are kept and the search goes on for "fire".
        const size_t kept = length - 4 < sizeof(shorter) - 1 ? length - 4 : sizeof(shorter) - 1;
        std::memcpy(shorter, name, kept);
        shorter[kept] = '\0';
        // The call below counts itself, so this count is taken back and one request counts as one
        // search. Each round is four characters shorter, which ends the recursion.
        --mSearches;
        return FindEffect(shorter);
    }
    return mDefaultDefinition;
}

cParticleEffect* cParticleEffectManager::GetDefinition(int32_t index) const {
    return index >= 0 && index < mDefinitionCount ? &mDefinitions[index] : nullptr;
}

void cParticleEffectManager::UpdateDefaultDefinition() {
    // FindEffect falls back to this index when it finds nothing. Cleared first, it makes a failed
    // search give -1 instead of the old default, which may belong to a former table.
    mDefaultDefinition = -1;
    mDefaultDefinition = FindEffect("missing_effect");
    // An internal lookup, so it is not left in the search statistics.
    --mSearches;
}

void cParticleEffectManager::SetAlwaysDrawn(int32_t index, bool alwaysDrawn) {
    if (cParticleEffect* definition = GetDefinition(index)) definition->mDrawnInEveryPass = alwaysDrawn;
}

bool cParticleEffectManager::IsAlwaysDrawn(int32_t index) const {
    const cParticleEffect* definition = GetDefinition(index);
    // An index outside the table answers true, the same as the default of a new definition.
    return definition == nullptr || definition->mDrawnInEveryPass;
}

void cParticleEffectManager::SetStartCallback(int32_t index, tParticleStartCallback callback, int32_t userData) {
    if (cParticleEffect* definition = GetDefinition(index)) {
        definition->mStartCallback = callback;
        definition->mStartCallbackData = userData;
    }
}

void cParticleEffectManager::ResolveTextures() {
    for (int32_t i = 0; i < mDefinitionCount; ++i) ResolveTextures(i);
}

void cParticleEffectManager::ResolveTextures(int32_t index) {
    cParticleEffect* definition = GetDefinition(index);
    if (definition == nullptr) return;
    for (int32_t e = 0; e < definition->mNumEmitters; ++e) ResolveTexture(definition->mEmitters[e]);
}

void cParticleEffectManager::ResolveTexture(cParticleEmitter& emitter) {
    // Without a render object nothing can be resolved. The emitter keeps its handle and name, so a
    // later call can still do it.
    if (cDrawRender::DrawInstance() == nullptr) return;
    tTextureReference reference;
    SafeStrCopy(reference.mName, emitter.mTextureName, tTextureReference::NAME_LENGTH);
    // The reference held from an earlier resolve goes back first, so a second resolve holds one.
    if (emitter.mTexture != -1) emitter.ReleaseTexture();
    cSubmitRender::Instance().ResolveTextureReference(reference,
                                                      emitter.mOwner != nullptr ? emitter.mOwner->mName : nullptr);
    emitter.mTexture = reference.mHandle;
}

// Safe to call for a definition that is not listed: the flag answers that without a walk, and it
// must always agree with the list.
void cParticleEffectManager::RemoveFromActiveList(cParticleEffect* definition) {
    if (definition == nullptr || !definition->mInActiveList) return;
    cParticleEffect** link = &mActiveList;
    while (*link != nullptr && *link != definition) link = &(*link)->mNextActive;
    if (*link == definition) *link = definition->mNextActive;
    definition->mNextActive = nullptr;
    definition->mInActiveList = 0;
}

// ---- Instances ----

int32_t cParticleEffectManager::StartEffect(int32_t index, const void* owner, const COORD3& position, const COORD3&,
                                            int32_t flags, int32_t userValue) {
    if (index < 0 || index >= mDefinitionCount) return INVALID_HANDLE;
    // A debug setting: unless it is -1, only the effect with this index may start.
    const int32_t only = gSingleEffectToPlayHandle;
    if (only != -1 && index != only) return INVALID_HANDLE;
    cParticleEffect& definition = mDefinitions[index];
    const int32_t handle = AllocateInstance(*this, definition, position, flags, userValue, owner);
    if (handle == INVALID_HANDLE) return INVALID_HANDLE;
    // Tested after the allocation on purpose. If that overrode this definition's own last
    // instance, ReleaseInstance took the definition off the active list, and it must be put back
    // here or its new instance would never be updated.
    if (!definition.mInActiveList) {
        definition.mNextActive = mActiveList;
        mActiveList = &definition;
        definition.mInActiveList = 1;
    }
    return handle;
}

int32_t cParticleEffectManager::StartEffectAt(int32_t index, const void* owner, const COORD3& position, int32_t flags,
                                              int32_t userValue) {
    if (index == -1) return INVALID_HANDLE;
    const COORD3 direction(0.0f, 0.0f, 0.0f);
    return StartEffect(index, owner, position, direction, flags, userValue);
}

void cParticleEffectManager::StopEffect(int32_t handle) {
    if (mDefinitionCount == 0) return;
    tParticleEffectInstance* instance = Resolve(handle);
    if (instance == nullptr) return;
    // Only a mark is set; the next UpdateInstances does the stopping, as it knows the time. An
    // instance still waiting to start may be stopped too.
    if (instance->mBurstEndTime[0] != 0.0f || instance->IsStartPending())
        instance->mFlags |= tParticleEffectInstance::FLAG_STOP_REQUESTED;
}

int32_t cParticleEffectManager::SetPosition(int32_t handle, const COORD3& position) {
    tParticleEffectInstance* instance = Resolve(handle);
    if (instance == nullptr) return -1;
    // Returns 0 only when the position really changed. A stale handle and a move too small to
    // count both give -1.
    return MovePosition(*instance, position) ? 0 : -1;
}

void cParticleEffectManager::SetTransform(int32_t handle, const COORD3& position, const COORD3 axes[3]) {
    tParticleEffectInstance* instance = Resolve(handle);
    if (instance == nullptr) return;
    MovePosition(*instance, position);
    // Every axis is tested by itself, so a turn about one axis leaves that axis as it was and
    // changes the other two.
    for (int32_t axis = 0; axis < 3; ++axis) TurnAxis(*instance, axis, axes[axis]);
}

void cParticleEffectManager::SetTransform(int32_t handle, const COORD3& position, const MATRIX44& axes) {
    // Transforming the three unit vectors yields the axes of the matrix without relying on how it
    // stores its elements.
    const COORD3 columns[3] = {axes.TransformVector(COORD3(1.0f, 0.0f, 0.0f)),
                               axes.TransformVector(COORD3(0.0f, 1.0f, 0.0f)),
                               axes.TransformVector(COORD3(0.0f, 0.0f, 1.0f))};
    SetTransform(handle, position, columns);
}

void cParticleEffectManager::SetPositionAndDirection(int32_t handle, const COORD3& position, const COORD3& direction) {
    tParticleEffectInstance* instance = Resolve(handle);
    if (instance == nullptr) return;
    MovePosition(*instance, position);
    static const float COS_5_DEGREES = std::cos(5.0f * 3.14159265f / 180.0f);
    const COORD3 up(0.0f, 1.0f, 0.0f);
    COORD3 d = direction;
    d.Normalize();
    instance->mAxes[2] = d;
    // Within 5 degrees of vertical the cross product with up is close to zero and its direction
    // unreliable, so the old side axis is used there. Otherwise a direction of (0, 0, 1) gives
    // side (1, 0, 0) and second axis (0, 1, 0).
    if (std::fabs(Dot(d, up)) < COS_5_DEGREES) {
        COORD3 side = Cross(up, d);
        side.Normalize();
        instance->mAxes[0] = side;
        instance->mAxes[1] = Cross(d, side);
    } else {
        // Nearly straight up or down: the previous roll is kept.
        COORD3 second = Cross(d, instance->mAxes[0]);
        second.Normalize();
        instance->mAxes[1] = second;
        // Computed last from the two axes that are already at right angles, so the three are
        // perpendicular even if the old axis 0 was not perpendicular to the new direction. For (0,
        // 1, 0) and an old axis 0 of (1, 0, 0), axis 0 stays the same.
        instance->mAxes[0] = Cross(second, d);
    }
}

void cParticleEffectManager::SetShapeModifierScale(int32_t handle, const tEmitterShapeModifier& modifier) {
    tParticleEffectInstance* instance = Resolve(handle);
    if (instance == nullptr) return;
    instance->mEmitterShapeModifier = modifier;
    // These two fields are the manager's: whatever the caller had in them, the modifier is
    // switched on and starts without a constant set.
    instance->mEmitterShapeModifier.mEnabled = 1;
    instance->mEmitterShapeModifier.mShaderConstantSetHandle = -1;
}

void cParticleEffectManager::SetStopRepeatTime(int32_t handle, float value) {
    if (mDefinitionCount == 0) return;
    tParticleEffectInstance* instance = Resolve(handle);
    if (instance == nullptr) return;
    if (instance->mBurstEndTime[0] == 0.0f && !instance->IsStartPending()) return;
    const cParticleEffect* definition = instance->mDefinition;
    // A repeating effect only gets a limit: the running burst plays to its end, and no other
    // follows a burst that ends at or after this time.
    if (instance->IsLooping() && definition != nullptr && definition->mRetriggerDelayMax != 0) {
        instance->mStopRepeatTime = value;
        return;
    }
    // Without repeats the value becomes the end of the newest burst itself. Looping is dropped so
    // that UpdateInstances lets the instance die after that end.
    instance->mBurstEndTime[instance->GetNewestBurst()] = value;
    instance->mFlags &=
        static_cast<uint8_t>(~(tParticleEffectInstance::FLAG_LOOPING | tParticleEffectInstance::FLAG_FINITE_BURST));
}

// The pointer leads into the shared pool and can belong to a dead instance. It should not be kept,
// as the slot may be given to another effect.
tParticleEffectInstance* cParticleEffectManager::GetEffect(int32_t handle) const { return Resolve(handle); }

bool cParticleEffectManager::IsAlive(int32_t handle) const {
    const tParticleEffectInstance* instance = Resolve(handle);
    return instance != nullptr && instance->mBurstCount > 0;
}

void cParticleEffectManager::SetBlobParam(int32_t handle, float value) {
    if (tParticleEffectInstance* instance = Resolve(handle)) instance->mBlobParam = value;
}

void cParticleEffectManager::SetClipPlane(int32_t handle, const float plane[4]) {
    tParticleEffectInstance* instance = Resolve(handle);
    if (instance == nullptr) return;
    for (int32_t i = 0; i < 4; ++i) instance->mClipPlane[i] = plane[i];
    instance->mSecondFlags |= tParticleEffectInstance::SECOND_FLAG_CLIP_PLANE;
    // Belongs to the plane set before, so it must not be used with the new one.
    instance->mClipPlaneClipSpace = nullptr;
}

void cParticleEffectManager::ClearClipPlane(int32_t handle) {
    if (tParticleEffectInstance* instance = Resolve(handle))
        instance->mSecondFlags &= static_cast<uint8_t>(~tParticleEffectInstance::SECOND_FLAG_CLIP_PLANE);
}

bool cParticleEffectManager::GetWorldBounds(int32_t handle, COORD3& minimum, COORD3& maximum) const {
    const tParticleEffectInstance* instance = Resolve(handle);
    // A dead slot keeps its definition, so it still reports bounds at its last position until the
    // slot is reused.
    if (instance == nullptr || instance->mDefinition == nullptr) return false;
    instance->mDefinition->GetWorldBounds(instance->mPosition, minimum, maximum);
    return true;
}

void cParticleEffectManager::ClearAttachments() {
    for (tParticleEffectInstance& instance : gInstances) instance.mSceneLink = -1;
}

void cParticleEffectManager::ResetAll() {
    // The pool is shared: the definitions of every manager that have instances in it lose them, not only
    // those of this manager's active list.
    for (tParticleEffectInstance& instance : gInstances) {
        cParticleEffect* definition = instance.mDefinition;
        if (definition == nullptr) continue;
        definition->mFirstInstance = -1;
        definition->mLiveCount = 0;
    }
    for (cParticleEffect* definition = mActiveList; definition != nullptr;) {
        // Read before the link is cleared two lines down, or the walk would end after the first
        // definition.
        cParticleEffect* next = definition->mNextActive;
        definition->mNextActive = nullptr;
        definition->mInActiveList = 0;
        definition->mFirstInstance = -1;
        definition->mLiveCount = 0;
        definition = next;
    }
    mActiveList = nullptr;
    // Every slot starts afresh, its generation moved on rather than restarted, so that no handle of
    // before names a slot afterwards.
    for (tParticleEffectInstance& instance : gInstances) {
        // Saved over the assignment, which sets every field back to its default, the generation
        // included.
        const uint32_t generation = instance.mGeneration;
        instance = tParticleEffectInstance{};
        instance.mGeneration = generation;
        AdvanceGeneration(instance);
    }
    if (mBlobManager != nullptr) mBlobManager->Reset();
    // Comes after the slots are wiped: none of them refers to a stream any more, so all streams
    // can be taken back at once.
    ResetEffectDataStreams();
}

void cParticleEffectManager::Clear() {
    DestroyDefinitions();
    mSearches = 0;
}

int32_t cParticleEffectManager::GetLiveCount() const {
    int32_t count = 0;
    // The pool holds the instances of every manager, so each one is counted only if its definition
    // lies in this manager's table.
    for (const tParticleEffectInstance& instance : gInstances)
        if (instance.mBurstCount > 0 && OwnsDefinition(instance.mDefinition)) ++count;
    return count;
}

bool cParticleEffectManager::IsHandleValid(int32_t handle) { return Resolve(handle) != nullptr; }

int32_t cParticleEffectManager::GetSlot(int32_t handle) {
    return Resolve(handle) != nullptr ? static_cast<int32_t>(static_cast<uint32_t>(handle) & 0xFFFFu) : -1;
}

int32_t cParticleEffectManager::MakeHandle(int32_t slot) {
    if (slot < 0 || slot >= NUM_PARTICLE_EFFECT_INSTANCES) return INVALID_HANDLE;
    // Built from the slot's present generation, so it resolves even if the slot is dead.
    return static_cast<int32_t>((gInstances[slot].mGeneration << 16) | static_cast<uint32_t>(slot));
}

const COORD3* cParticleEffectManager::GetPositionPtr(int32_t handle) {
    const tParticleEffectInstance* instance = Resolve(handle);
    // Never null: a stale handle yields the position of slot 0, which says nothing about the
    // effect asked for. Callers that must know the difference have to check the handle first.
    return &(instance != nullptr ? *instance : gInstances[0]).mPosition;
}

tParticleEffectInstance* cParticleEffectManager::GetInstanceOfSlot(int32_t slot) {
    return slot >= 0 && slot < NUM_PARTICLE_EFFECT_INSTANCES ? &gInstances[slot] : nullptr;
}

// ---- Frames ----

void cParticleEffectManager::Update(float time) {
    cParticleEffect** link = &mActiveList;
    while (*link != nullptr) {
        cParticleEffect* definition = *link;
        // A definition without living instances is unlinked during the walk. The link then already
        // names the next one and is not advanced; StartEffect lists the definition again when it
        // is needed.
        if (definition->UpdateInstances(time, mBlobManager)) {
            link = &definition->mNextActive;
            continue;
        }
        *link = definition->mNextActive;
        definition->mNextActive = nullptr;
        definition->mInActiveList = 0;
    }
    // Runs after the instances, so the blobs they have just spawned are part of this update.
    if (mBlobManager != nullptr) mBlobManager->Update(time);
}

void cParticleEffectManager::BuildSharedSet(const tParticleCameraView& view) {
    // Cleared before the early returns, so that Draw never pops or releases a set that was not
    // built this time.
    mSharedSetHandle = -1;
    if (cDrawRender::DrawInstance() == nullptr) return;
    cSubmitRender& render = cSubmitRender::Instance();
    cShaderConstantSetStack* stack = render.GetShaderConstantSetStack();
    cShaderConstantNameRegistry* names = render.GetShaderConstantNameRegistry();
    const MATRIX44* projection = render.GetProjectionMatrix();
    const MATRIX44* viewMatrix = render.GetViewMatrix();
    if (stack == nullptr || names == nullptr || projection == nullptr || viewMatrix == nullptr) return;
    const COORD3 right = Cross(view.mForward, view.mUp);
    // The fourth component is free in a direction and carries the first element of the projection
    // matrix. The size parameters below are elements 8 to 11 of the view matrix.
    const COORD4 up4(view.mUp.x, view.mUp.y, view.mUp.z, projection->m[0]);
    const COORD4 right4(right.x, right.y, right.z, 0.0f);
    const COORD4 sizeParams(viewMatrix->m[8], viewMatrix->m[9], viewMatrix->m[10], viewMatrix->m[11]);
    const uint32_t hashes[] = {GetParticleConstantHash(PARTICLE_UP_VECTOR),
                               GetParticleConstantHash(PARTICLE_RIGHT_VECTOR),
                               GetParticleConstantHash(PARTICLE_SIZE_CALC_PARAMS)};
    const COORD4* values[] = {&up4, &right4, &sizeParams};
    stack->BeginSet("library/renderlib/common/particleeffectmanager", __LINE__);
    // The values are local to this function and the set is used after it returns, so they are
    // copied into the set and not referred to.
    for (int32_t i = 0; i < 3; ++i) stack->SetConstantCopy(hashes[i], names->GetConstantIndex(hashes[i]), 1, values[i]);
    mSharedSetHandle = stack->EndSet();
    // Pushed only if the set was made. Draw must pop it again after the last definition, and tells
    // from the handle whether there is anything to pop.
    if (mSharedSetHandle != -1) stack->Push(mSharedSetHandle, SCSID_SHARED_EFFECT);
}

void cParticleEffectManager::Draw(float time, const tParticleCameraView& view, uint8_t replay) {
    if (gDrawParticles) {
        gParticleDebugTextLine = 0.255f;
        // DrawInstances has no access to its manager, so the lit switch is passed through this
        // variable. It must be set before the first definition draws.
        gDrawingManagerLit = mLit;
        BuildSharedSet(view);
        int32_t labels = 0;
        for (cParticleEffect* definition = mActiveList; definition != nullptr; definition = definition->mNextActive) {
            definition->DrawInstances(time, view, replay);
            definition->DrawDebugNames(view, labels);
        }
        if (mSharedSetHandle != -1) {
            cShaderConstantSetStack* stack = cSubmitRender::Instance().GetShaderConstantSetStack();
            // Popped before it is released, so that the stack never holds a set that is already
            // gone.
            stack->Pop(SCSID_SHARED_EFFECT);
            stack->ReleaseSet(mSharedSetHandle);
        }
        mSharedSetHandle = -1;
    }
    // Blobs have a switch of their own and are drawn even when particles are switched off.
    if (mBlobManager != nullptr && gDrawParticleBlobs) {
        if (replay) mBlobManager->Update(time);
        mBlobManager->Draw();
    }
}

void cParticleEffectManager::DrawMemoryReport() const {
    static const float TEXT_COLOUR[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    static const float WARNING_COLOUR[4] = {1.0f, 0.0f, 0.0f, 1.0f};
    const int32_t data = static_cast<int32_t>(cMemSystem::GetPoolTotal(MAP_RENDER_PARTICLES));
    const int32_t textures = static_cast<int32_t>(cMemSystem::GetPoolTotal(MAP_RENDER_PARTICLES_TEX));
    const int32_t total = data + textures;
    const float percent = static_cast<float>(total) * 100.0f / static_cast<float>(MEMORY_BUDGET);
    char line[96];
    std::snprintf(line, sizeof(line), "Particle data memory usage: %d bytes ", data);
    cDebugRender::DrawScreenText(0.3f, 0.045f, TEXT_COLOUR, 1.0f, line);
    std::snprintf(line, sizeof(line), "Particle texture memory usage: %d bytes ", textures);
    cDebugRender::DrawScreenText(0.3f, 0.07f, TEXT_COLOUR, 1.0f, line);
    std::snprintf(line, sizeof(line), "Total Particle memory usage: %d bytes of %d", total, MEMORY_BUDGET);
    cDebugRender::DrawScreenText(0.3f, 0.095f, TEXT_COLOUR, 1.0f, line);
    std::snprintf(line, sizeof(line), "Percentage used %.2f%%", static_cast<double>(percent));
    // Exactly 100 percent is still within the budget; the line turns red only above it.
    cDebugRender::DrawScreenText(0.3f, 0.12f, percent > 100.0f ? WARNING_COLOUR : TEXT_COLOUR, 1.0f, line);
}
