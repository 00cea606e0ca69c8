// The acoustic world's records, lists, room lookup and listener, the choice and blending of the reverb
// of the listener's place, the occlusion pass, and the two preset sets.
#include "library/audiolib/common/audioacoustics.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "library/audiolib/common/audioevent.h"
#include "library/audiolib/common/audioinstance.h"
#include "library/audiolib/common/audiolog.h"
#include "library/audiolib/common/audiomessagekinds.h"
#include "library/audiolib/common/audiopresets.h"
#include "library/audiolib/common/audiostore.h"
#include "library/audiolib/xaudio2/hwoutput.h"
#include "library/audiolib/xaudio2/hwpositional.h"
#include "library/audiolib/xaudio2/hwreverb.h"
#include "library/systemlib/common/hash.h"

namespace {
// A null name gives NONE, the same value Reset puts in a record that has no name.
uint32_t NameHashOf(const char* name) {
    return name != nullptr ? HashString(name, static_cast<int32_t>(std::strlen(name)), 33)
                           : tSurroundEnvironment::NONE;
}

// The suffix is the fixed number 0, so every blend goes to one and the same preset. A new blend
// replaces the last, and its values must be copied out before the next is made.
uint32_t BlendTargetHash() {
    char name[cAudioPresets::NAME_SIZE];
    std::snprintf(name, sizeof(name), "%s%d", cAudioPresets::BLEND_ACOUSTICS, 0);
    return NameHashOf(name);
}

// Compares exactly, without a tolerance: it is meant for recognising copies of a stored value, not
// for points that lie close together.
bool SameVector(const COORD3& a, const COORD3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
}  // namespace

// Reset has to come first, as it sets both hashes to NONE and would wipe them if it ran after the
// assignments.
tSurroundEnvironment::tSurroundEnvironment(const char* environment, const char* acoustics) {
    Reset();
    mAcousticsHash = NameHashOf(acoustics);
    mNameHash = NameHashOf(environment);
}

// The defaults let everything through while active (transmit 1, low pass 0) and nothing while
// inactive (0 and 1). The adjacent indices themselves are not cleared: a count of 0 keeps them
// from being read.
void tSurroundEnvironment::Reset() {
    mBox.SetInfinite();
    mLevelMin = 0.0f;
    mLevelMax = 1.0f;
    mDirectionalBias = 0.0f;
    mTransmitRatio = 1.0f;
    mDeactiveTransmitRatio = 0.0f;
    mLPFRatio = 0.0f;
    mDeactiveLPFRatio = 1.0f;
    mAcousticsHash = NONE;
    mNameHash = NONE;
    mMaterials = 0;
    mAdjacentCount = 0;
    mKeyword = NONE;
    mActive = true;
}

// Equal means the same name and exactly the same box, centre, half extents and axes.
// RemoveVolumeEntry finds its entry with this.
bool tEmitterVolume::operator==(const tEmitterVolume& other) const {
    if (mNameHash != other.mNameHash || !SameVector(mBox.mCentre, other.mBox.mCentre)) return false;
    for (int32_t k = 0; k < 3; ++k)
        if (mBox.mHalfExtents[k] != other.mBox.mHalfExtents[k] || !SameVector(mBox.mAxes[k], other.mBox.mAxes[k]))
            return false;
    return true;
}

int32_t cSurroundEnvironmentManager::tList::IndexOf(uint32_t nameHash) const {
    for (int32_t i = 0; i < mCount; ++i)
        if (mRecords[i].mNameHash == nameHash) return i;
    return -1;
}

// Fills the gap with the last record, so the order is not kept. Removing index 1 of 5 moves record
// 4 to index 1 and resets slot 4. Indices held elsewhere, such as mCurrent, may then name another
// record and must be found again.
bool cSurroundEnvironmentManager::tList::Remove(uint32_t nameHash) {
    const int32_t index = IndexOf(nameHash);
    if (index < 0) return false;
    mRecords[index] = mRecords[mCount - 1];
    mRecords[--mCount].Reset();
    return true;
}

// The capacity stays 0 until the array exists. After a failed allocation the list is therefore
// simply full, and Add logs an error instead of writing through null.
void cSurroundEnvironmentManager::MakeList(tList& list, int32_t capacity) {
    list.mCapacity = 0;
    list.mCount = 0;
    list.mRecords = capacity > 0 ? new (MAP_AUDIO, GetAudioHeap(), MEM_PERM) tSurroundEnvironment[capacity] : nullptr;
    if (list.mRecords == nullptr) {
        if (capacity > 0)
            AudioLibLog(AUDIOLOG_GENERAL, AUDIOLOG_ERROR, "Error: the acoustic world's list of %d cannot be made.",
                        capacity);
        return;
    }
    list.mCapacity = capacity;
}

// The other lists get a share of the room capacity, rounded down: 64 rooms give 16 occluders, 16
// zones and 32 emitter volumes. With fewer than 4 rooms there is no space for occluders or zones,
// while the emitter volumes can still grow later.
cSurroundEnvironmentManager::cSurroundEnvironmentManager(int32_t roomCapacity) {
    MakeList(mRooms, roomCapacity);
    MakeList(mOccluders, roomCapacity / 4);
    MakeList(mZones, roomCapacity / 4);
    if (roomCapacity / 2 > 0) {
        mVolumes = new (MAP_AUDIO, GetAudioHeap(), MEM_PERM) tEmitterVolume[roomCapacity / 2];
        mVolumeCapacity = mVolumes != nullptr ? roomCapacity / 2 : 0;
    }
}

// A list that could not be made holds null, on which delete[] does nothing.
cSurroundEnvironmentManager::~cSurroundEnvironmentManager() {
    delete[] mRooms.mRecords;
    delete[] mOccluders.mRecords;
    delete[] mZones.mRecords;
    delete[] mVolumes;
}

// Each kind is handled in full before the reply at the end. Unknown kinds and messages that change
// nothing are answered as well.
void cSurroundEnvironmentManager::HandleMessage(cAudioMessage& message) {
    switch (message.GetKind()) {
        case AUDIOMSG_SET_LEVEL_BOUNDS:
            mLevelMin = message.GetCoord3("LevelMinPoint", COORD3(0.0f, 0.0f, 0.0f));
            mLevelMax = message.GetCoord3("LevelMaxPoint", COORD3(0.0f, 0.0f, 0.0f));
            break;
        case AUDIOMSG_ADD_ENVIRONMENT: Add(message); break;
        case AUDIOMSG_RESET_ACOUSTICS: Clear(); break;
        case AUDIOMSG_APPLY_ACOUSTICS: ApplyEnvironmentAcoustics(); break;
        case AUDIOMSG_SET_SURROUND_STATE: {
            // The old state is kept so that only the change from stopped to running (nonzero to 0)
            // looks at the listener. The new state must be stored before that, since FindRoomsAt
            // finds nothing unless mState is 0.
            const int32_t old = mState;
            mState = message.GetInt("State", mState);
            // Sound behaviour's listener update finds the rooms of a world that starts to run; until it
            // lands the world looks at its listener itself.
            if (old != 0 && mState == 0) EvaluateListener(true);
            break;
        }
        case AUDIOMSG_REMOVE_ENVIRONMENT: Remove(message); break;
        case AUDIOMSG_SET_LISTENER: UpdateListener(message); break;
        default: break;
    }
    message.ReplyComplete();
}

// Hands over the settings that ApplyEnvironmentAcoustics left behind, which marks them by setting
// mReverbApplied to 0. While the world is stopped they wait.
void cSurroundEnvironmentManager::Update(int64_t /*startTicks*/) {
    if (mState != 0 || mReverbApplied != 0) return;
    // Sound behaviour moves the main reverb towards the current settings step by step; until it lands
    // the world hands them over at once, one time after each change.
    if (HWSetMainReverb(mReverbSettings) != 1) return;
    // Set only after the hardware took the settings, so a failed hand-over is tried again at the
    // next update.
    mReverbApplied = 1;
    char name[cAudioPresets::NAME_SIZE] = "?";
    cAudioPresets::CopyReverbName(mReverbPresetHash, name);
    AudioLibLog(AUDIOLOG_SURROUND, AUDIOLOG_INFO,
                "Surround Environment - Main reverb takes the acoustics \"%s\" (%d rooms, %d zones)", name,
                mRooms.mCount, mZones.mCount);
}

// Fields the message lacks keep what the record holds, so the caller must put it into a known
// state first. The three hashes are the exception: without a value they become -1, all bits set.
void cSurroundEnvironmentManager::ReadEnvironment(const cAudioMessage& message, tSurroundEnvironment& record) {
    record.mNameHash = static_cast<uint32_t>(message.GetInt("Name", -1));
    record.mAcousticsHash = static_cast<uint32_t>(message.GetInt("AcousticsNameHash", -1));
    record.mKeyword = static_cast<uint32_t>(message.GetInt("AudioEventHash", -1));
    record.mLevelMin = message.GetFloat("ReverbScalers.LevelMin", record.mLevelMin);
    record.mLevelMax = message.GetFloat("ReverbScalers.LevelMax", record.mLevelMax);
    record.mDirectionalBias = message.GetFloat("ReverbScalers.DirectionalBias", record.mDirectionalBias);
    record.mTransmitRatio = message.GetFloat("TransmitRatio", record.mTransmitRatio);
    record.mDeactiveTransmitRatio = message.GetFloat("DeactiveTransmitRatio", record.mDeactiveTransmitRatio);
    record.mLPFRatio = message.GetFloat("LPFRatio", record.mLPFRatio);
    record.mDeactiveLPFRatio = message.GetFloat("DeactiveLPFRatio", record.mDeactiveLPFRatio);
    cBox& box = record.mBox;
    box.mCentre = message.GetCoord3("Obb.C", box.mCentre);
    box.mAxes[0] = message.GetCoord3("Obb.U0", box.mAxes[0]);
    box.mAxes[1] = message.GetCoord3("Obb.U1", box.mAxes[1]);
    box.mAxes[2] = message.GetCoord3("Obb.U2", box.mAxes[2]);
    // The half extents are an array in the box but a vector in the message, so the present values
    // are wrapped as the default and written back through the setter.
    const COORD3 extents =
        message.GetCoord3("Obb.E", COORD3(box.mHalfExtents[0], box.mHalfExtents[1], box.mHalfExtents[2]));
    box.SetHalfExtentsFrom(extents);
    // The flag is only ever cleared here. That a room is active comes from Reset.
    if ((message.GetInt("VolumeType", 0) & VOLUME_ROOM_INACTIVE) != 0) record.mActive = false;
}

// The volume type is a set of bits, so one message may put the same name into several lists. A
// message without a name is dropped.
void cSurroundEnvironmentManager::Add(const cAudioMessage& message) {
    int32_t name = -1;
    if (!message.FindInt("Name", &name)) return;
    const int32_t type = message.GetInt("VolumeType", 0);
    const uint32_t hash = static_cast<uint32_t>(name);
    // The box is read through a temporary environment record to share ReadEnvironment. Just the
    // box and the name are kept from it.
    if ((type & VOLUME_EMITTER) != 0) {
        tSurroundEnvironment read;
        read.mBox.Clear();
        ReadEnvironment(message, read);
        tEmitterVolume volume;
        volume.mBox = read.mBox;
        volume.mNameHash = hash;
        AddEmitterVolume(volume);
        // Other bits beside the emitter's mean that the name goes into the lists below too.
        if (type == VOLUME_EMITTER) return;
    }
    // Tested once over all three lists before anything is appended. A name with both the occluder
    // and the zone bit thus enters both, while a later message with that name is refused.
    if (mRooms.Holds(hash) || mOccluders.Holds(hash) || mZones.Holds(hash)) {
        AudioLibLog(AUDIOLOG_SURROUND, AUDIOLOG_WARNING,
                    "Surround Warning: Attempt to add duplicate environment hash %d ignored.", name);
        return;
    }
    bool roomsChanged = false;
    // Writes into the first slot past the count. A full list logs its error and leaves
    // roomsChanged alone, so an add that changed nothing does not evaluate the listener.
    auto append = [&](tList& list, const char* error) {
        if (list.mCount >= list.mCapacity) {
            AudioLibLog(AUDIOLOG_SURROUND, AUDIOLOG_ERROR, "%s", error);
            return;
        }
        tSurroundEnvironment& record = list.mRecords[list.mCount++];
        // Sets the defaults for fields the message may lack. The infinite box that comes with them
        // is cleared next, before the message's own box is read.
        record.Reset();
        record.mBox.Clear();
        ReadEnvironment(message, record);
        roomsChanged = true;
    };
    if ((type & VOLUME_OCCLUDER) != 0) append(mOccluders, "Surround Error: Out of occlude environment space.");
    if ((type & VOLUME_ZONE) != 0) append(mZones, "Surround Error: Out of occlude environment space.");
    if ((type & (VOLUME_ROOM | VOLUME_ROOM_INACTIVE)) != 0) append(mRooms, "Surround Error: Out of environment space.");
    if (!roomsChanged) return;
    AudioLibLog(AUDIOLOG_SURROUND, AUDIOLOG_INFO, "Surround Environment - Added environment %d: %d rooms, %d zones",
                name, mRooms.mCount, mZones.mCount);
    // Sound behaviour's listener update finds the listener's rooms again; until it lands a change of
    // the rooms does.
    EvaluateListener(false);
}

// A known name only gets its box replaced, so names stay unique. Otherwise the volume is appended,
// and a full array grows first.
void cSurroundEnvironmentManager::AddEmitterVolume(const tEmitterVolume& volume) {
    for (int32_t i = 0; i < mVolumeCount; ++i) {
        if (mVolumes[i].mNameHash != volume.mNameHash) continue;
        mVolumes[i].mBox = volume.mBox;
        return;
    }
    if (mVolumeCount >= mVolumeCapacity) {
        const int32_t capacity = mVolumeCapacity + VOLUME_GROWTH;
        // The old array is released only after its entries are copied. If the allocation fails,
        // the existing volumes stay as they are and just the new one is lost.
        tEmitterVolume* grown = new (MAP_AUDIO, GetAudioHeap(), MEM_PERM) tEmitterVolume[capacity];
        if (grown == nullptr) {
            AudioLibLog(AUDIOLOG_SURROUND, AUDIOLOG_ERROR, "Surround Error: Out of emitter volume space.");
            return;
        }
        for (int32_t i = 0; i < mVolumeCount; ++i) grown[i] = mVolumes[i];
        delete[] mVolumes;
        mVolumes = grown;
        mVolumeCapacity = capacity;
    }
    mVolumes[mVolumeCount++] = volume;
}

// The pointer goes into the array: an add may move the array and a removal may put another volume
// in its place, so it must not be kept across either.
const tEmitterVolume* cSurroundEnvironmentManager::FindEmitterVolume(uint32_t nameHash) const {
    for (int32_t i = 0; i < mVolumeCount; ++i)
        if (mVolumes[i].mNameHash == nameHash) return &mVolumes[i];
    return nullptr;
}

void cSurroundEnvironmentManager::RemoveVolumeEntry(const tEmitterVolume& volume) {
    for (int32_t i = 0; i < mVolumeCount; ++i) {
        if (!(mVolumes[i] == volume)) continue;
        // The values are swapped, so the removed ones lie past the count.
        std::swap(mVolumes[i], mVolumes[mVolumeCount - 1]);
        --mVolumeCount;
        return;
    }
}

// An emitter volume goes by its name alone, whatever the type bits say. The three lists are
// touched only where their bit is set.
void cSurroundEnvironmentManager::Remove(const cAudioMessage& message) {
    int32_t name = -1;
    if (!message.FindInt("Name", &name)) return;
    const uint32_t hash = static_cast<uint32_t>(name);
    const int32_t type = message.GetInt("VolumeType", 0);
    if (const tEmitterVolume* volume = FindEmitterVolume(hash)) {
        // Copied because the removal swaps entries of the very array that the pointer leads into.
        const tEmitterVolume copy = *volume;
        RemoveVolumeEntry(copy);
    }
    bool removed = false;
    if ((type & VOLUME_OCCLUDER) != 0) removed |= mOccluders.Remove(hash);
    if ((type & VOLUME_ZONE) != 0) removed |= mZones.Remove(hash);
    if ((type & (VOLUME_ROOM | VOLUME_ROOM_INACTIVE)) != 0) removed |= mRooms.Remove(hash);
    // Removing just an emitter volume ends here, as those volumes play no part in the listener's
    // reverb.
    if (!removed) return;
    AudioLibLog(AUDIOLOG_SURROUND, AUDIOLOG_INFO, "Surround Environment - Removed environment %d: %d rooms, %d zones",
                name, mRooms.mCount, mZones.mCount);
    // Forced, because the last record may have moved to the removed index: slot 0 could still read
    // 1 and yet mean another room, which comparing indices would not show.
    EvaluateListener(true);
}

// Empties rooms, occluders and zones but leaves the emitter volumes. The slots and zone indices
// are reset with them, and the forced evaluation then brings back the default record's acoustics.
void cSurroundEnvironmentManager::Clear() {
    for (tList* list : {&mRooms, &mOccluders, &mZones}) {
        for (int32_t i = 0; i < list->mCount; ++i) list->mRecords[i].Reset();
        list->mCount = 0;
    }
    for (int32_t& slot : mCurrent) slot = -1;
    mCurrentCount = 0;
    mPrevZone = -1;
    mCurZone = -1;
    AudioLibLog(AUDIOLOG_SURROUND, AUDIOLOG_INFO, "Surround Environment - Environments cleared: %d rooms, %d zones",
                mRooms.mCount, mZones.mCount);
    EvaluateListener(true);
}

// Returns the rooms in list order and stops at max, so with more overlapping rooms than that the
// later ones are left out. A stopped world reports none.
int32_t cSurroundEnvironmentManager::FindRoomsAt(const COORD3& point, int32_t* indices, int32_t max,
                                                 bool activeOnly) const {
    if (mState != 0 || max < 1 || indices == nullptr) return 0;
    int32_t found = 0;
    for (int32_t i = 0; i < mRooms.mCount && found < max; ++i) {
        const tSurroundEnvironment& room = mRooms.mRecords[i];
        if (activeOnly && !room.mActive) continue;
        if (room.mBox.ContainsPoint(point)) indices[found++] = i;
    }
    return found;
}

void cSurroundEnvironmentManager::UpdateListener(const cAudioMessage& message) {
    // A copy, not a reference, because SetPosition is about to change the value it is compared
    // with.
    const COORD3 old = mListener.GetPosition();
    mListener.SetPosition(message.GetCoord3("Position", old));
    mListener.SetVelocity(message.GetCoord3("Velocity", mListener.GetVelocity()));
    mListener.SetOrientation(message.GetCoord3("Front", mListener.GetFront()),
                             message.GetCoord3("Top", mListener.GetTop()));
    const COORD3& position = mListener.GetPosition();
    // Steps of up to 1e-10 count as standing still. Turning or a new velocity is stored but does
    // not look for rooms again unless ForceUpdate asks for it.
    if ((old - position).LengthSquared() <= 1e-20f && !message.GetBool("ForceUpdate", false)) return;
    EvaluateListener(false);
}

// Finds the active rooms and the zone around the listener, compares them with the last ones
// applied, and passes on to ApplyEnvironmentAcoustics only if the result can differ.
void cSurroundEnvironmentManager::EvaluateListener(bool force) {
    const COORD3& position = mListener.GetPosition();
    int32_t rooms[MAX_CURRENT];
    mCurrentCount = FindRoomsAt(position, rooms, MAX_CURRENT, true);
    // Unused slots are set to -1, so that the comparison with mLast below also sees a room that
    // was left.
    for (int32_t slot = 0; slot < MAX_CURRENT; ++slot) mCurrent[slot] = slot < mCurrentCount ? rooms[slot] : -1;
    mPrevZone = mCurZone;
    mCurZone = -1;
    // The first zone in the list that contains the listener wins. Where zones overlap, their order
    // in the list decides.
    for (int32_t i = 0; i < mZones.mCount; ++i) {
        if (!mZones.mRecords[i].mBox.ContainsPoint(position)) continue;
        mCurZone = i;
        break;
    }
    bool changed = false;
    for (int32_t slot = 0; slot < MAX_CURRENT; ++slot) changed |= mCurrent[slot] != mLast[slot];
    // Inside one unchanged room a move changes nothing. With two or more rooms the blend weights
    // depend on the position, so each move is applied even when the slots are the same.
    if (!force && !changed && mCurrentCount < 2 && mCurZone == mPrevZone) return;
    if (changed)
        AudioLibLog(AUDIOLOG_SURROUND, AUDIOLOG_INFO,
                    "Surround Environment - Current=(%d,%d,%d,%d), Last=(%d,%d,%d,%d)", mCurrent[0], mCurrent[1],
                    mCurrent[2], mCurrent[3], mLast[0], mLast[1], mLast[2], mLast[3]);
    ApplyEnvironmentAcoustics();
}

// Falls back to the default record's preset when the record's own is not registered. False means
// that neither exists, and preset must then not be used.
bool cSurroundEnvironmentManager::FindPreset(const tSurroundEnvironment& record, tReverbPreset& preset) const {
    return cAudioPresets::CopyReverb(record.mAcousticsHash, &preset) ||
           cAudioPresets::CopyReverb(mDefaultRecord.mAcousticsHash, &preset);
}

// Picks one record by rank: zone, single room, blend of several rooms, default. It then looks up
// that record's preset and leaves the settings for the next Update to hand over.
void cSurroundEnvironmentManager::ApplyEnvironmentAcoustics() {
    // Noted before the preset is looked up, so a missing preset is not searched for again at each
    // move within the same room.
    std::copy(mCurrent, mCurrent + MAX_CURRENT, mLast);
    // An acoustic zone the listener stands in decides; then the rooms.
    const tSurroundEnvironment* chosen = GetZoneRecord(mCurZone);
    if (chosen == nullptr) {
        if (mCurrentCount <= 0) {
            chosen = &mDefaultRecord;
        } else if (mCurrentCount == 1) {
            const tSurroundEnvironment* room = GetRoomRecord(mCurrent[0]);
            if (room != nullptr) mBlendRecord = *room;
            chosen = room != nullptr ? &mBlendRecord : &mDefaultRecord;
        } else {
            // Besides filling the record, this registers the blended reverb under the hash the
            // record names. The FindPreset below reads it back, so the two must stay in this
            // order.
            BlendRooms(mListener.GetPosition(), mCurrent, mCurrentCount, mBlendRecord);
            chosen = &mBlendRecord;
        }
    }
    tReverbPreset preset;
    // Without any preset the reverb in use stays, and nothing is marked for Update.
    if (!FindPreset(*chosen, preset)) return;
    mReverbSettings = preset.mReverb;
    mReverbPresetHash = static_cast<uint32_t>(preset.mNameHash);
    // Tells Update that there are new settings to hand over.
    mReverbApplied = 0;
    // The further reverb submixes follow the room's neighbours; the graph has only the main one.
    const tSurroundEnvironment* room = mCurrentCount == 1 ? GetRoomRecord(mCurrent[0]) : nullptr;
    if (room == nullptr || GetZoneRecord(mCurZone) != nullptr) return;
    // Neighbours beyond the number of submixes get none.
    const int32_t submixes = std::min(room->mAdjacentCount, HWGetSubmixCount(1));
    for (int32_t t = 0; t < submixes; ++t) {
        // Blends the listener's room with one neighbour at a time. The blends share one preset, so
        // each must reach its voice before the next turn overwrites it.
        const int32_t pair[2] = {mCurrent[0], room->mAdjacent[t]};
        tSurroundEnvironment blend;
        BlendRooms(mListener.GetPosition(), pair, 2, blend);
        tReverbPreset neighbour;
        // Shifted by one, since voice 0 is passed over: the first neighbour goes to submix 1.
        if (FindPreset(blend, neighbour)) HWSetReverbParams(HWGetSubmixVoice(t + 1), &neighbour.mReverb);
    }
}

// Weights each room by the listener's distance to its surface, as a share of the sum: distances 3
// and 1 give 0.75 and 0.25. The deeper the listener stands in a room, the more that room counts.
void cSurroundEnvironmentManager::BlendRooms(const COORD3& point, const int32_t* rooms, int32_t count,
                                             tSurroundEnvironment& out) const {
    if (rooms == nullptr || count <= 0) return;
    const uint32_t target = BlendTargetHash();
    // Set before the early return, so if the blend preset does not exist the record still names it
    // and FindPreset turns to the default.
    out.mAcousticsHash = target;
    tReverbPreset blended;
    // Checks that the shared preset exists and gives blended its starting values, which the first
    // room overwrites below.
    if (!cAudioPresets::CopyReverb(target, &blended)) return;
    float weights[MAX_CURRENT] = {};
    const int32_t n = std::min(count, MAX_CURRENT);
    float sum = 0.0f;
    for (int32_t i = 0; i < n; ++i) {
        const tSurroundEnvironment* room = GetRoomRecord(rooms[i]);
        // A missing room weighs 0, so it does not lessen the shares of the others.
        weights[i] = room != nullptr ? room->mBox.DistanceToSurface(point) : 0.0f;
        sum += weights[i];
    }
    // Avoids a division by zero when all distances are 0. The shares then come out as 0 instead of
    // NaN, and the negated test catches a NaN sum too.
    if (!(sum > 0.0f)) sum = 1e-20f;
    bool first = true;
    for (int32_t i = 0; i < n; ++i) {
        const tSurroundEnvironment* room = GetRoomRecord(rooms[i]);
        tReverbPreset preset;
        if (room == nullptr || !FindPreset(*room, preset)) continue;
        const float f = weights[i] / sum;
        // The first usable room overwrites and the later ones add. If all of them added, the
        // previous blend still held in blended and out would be mixed in.
        if (first) {
            I3DL2Scale(blended.mReverb, preset.mReverb, f);
            out.mLevelMin = room->mLevelMin * f;
            out.mLevelMax = room->mLevelMax * f;
            out.mDirectionalBias = room->mDirectionalBias * f;
            first = false;
        } else {
            I3DL2Accumulate(blended.mReverb, preset.mReverb, f);
            out.mLevelMin += room->mLevelMin * f;
            out.mLevelMax += room->mLevelMax * f;
            out.mDirectionalBias += room->mDirectionalBias * f;
        }
    }
    // Clamped once after the last room, not after each one, so that partial sums do not distort
    // the result.
    I3DL2Clamp(blended.mReverb);
    cAudioPresets::RegisterReverbByHash(target, blended.mReverb);
}

// With 0 walls and a thickness of 0, EvaluateOcclusion takes its short branch and leaves gain and
// low pass as they came in. The materials are not written, which is right for a count of 0.
int32_t cSurroundEnvironmentManager::TraceSegment(const COORD3& /*a*/, const COORD3& /*b*/, int32_t* /*materials*/,
                                                  int32_t /*max*/, float* thickness) const {
    // neutral until sound behaviour: no walls are known, the path is clear.
    if (thickness != nullptr) *thickness = 0.0f;
    return 0;
}

int32_t cSurroundEnvironmentManager::CollectOccluderMaterials(const COORD3& /*a*/, const COORD3& /*b*/,
                                                              int32_t* /*materials*/, int32_t /*max*/) const {
    // neutral until sound behaviour: no occluder faces are met.
    return 0;
}

// The outputs are set even without a route, so a caller that reads them gets -1 for both rooms and
// a length of 0.
bool cSurroundEnvironmentManager::BuildRoute(const COORD3& /*emitter*/, const COORD3& /*listener*/,
                                             int32_t* emitterRoom, int32_t* listenerRoom, float* length,
                                             COORD3* /*point*/, float /*maxDistance*/) {
    // neutral until sound behaviour: no diffraction search, no route.
    if (emitterRoom != nullptr) *emitterRoom = -1;
    if (listenerRoom != nullptr) *listenerRoom = -1;
    if (length != nullptr) *length = 0.0f;
    return false;
}

const tEnvironmentPair* cSurroundEnvironmentManager::GetPair(int32_t /*a*/, int32_t /*b*/) const {
    // neutral until sound behaviour: no pair table, no portals.
    return nullptr;
}

// Works out how much sound comes straight through walls and occluders and how much bends round
// them, then keeps the stronger path. gain is multiplied and lowPass added to, so the caller must
// give both a starting value.
void cSurroundEnvironmentManager::EvaluateOcclusion(const cAudioEmitter& emitter, tHWOcclusionState& state,
                                                    float& gain, float& lowPass) {
    const COORD3& e = emitter.mPosition;
    const COORD3& l = mListener.GetPosition();
    const float r = emitter.mCurveDistanceScaler;
    float transmission = 1.0f, occlusion = 0.0f, blocked = 0.0f;
    int32_t materials[MAX_SURFACES] = {};
    // Clamped because the count is used as an offset into materials: the occluders are appended
    // behind the walls and get only the space that is left.
    const int32_t walls = std::clamp(TraceSegment(e, l, materials, MAX_SURFACES, &blocked), 0, MAX_SURFACES);
    const int32_t occluders =
        std::clamp(CollectOccluderMaterials(e, l, materials + walls, MAX_SURFACES - walls), 0, MAX_SURFACES - walls);
    for (int32_t i = 0; i < walls + occluders; ++i) {
        tAcousticMaterial m;
        // A material that is not registered neither dampens nor muffles.
        if (!cAudioPresets::CopyMaterialAt(materials[i], &m)) continue;
        // With absorption 0.3, reflection 0.2 and impact 0.5, h is 0.7 and the two candidates are
        // 0.5 and 0.2, so t is 0.5. A low frequency ratio of 0.4 makes the occlusion 0.2. A second
        // such surface halves the transmission to 0.25, and the occlusion keeps its maximum of
        // 0.2.
        const float h = 1.0f - m.mAbsorptionRatio;
        const float t = std::max(std::clamp(h - m.mReflectionRatio, 0.0f, 1.0f), std::clamp(h - m.mImpactRatio, 0.0f, 1.0f));
        transmission *= t;
        occlusion = std::max(occlusion, transmission * m.mLowFreqRatio);
    }
    // An emitter without a radius has no distance term (data may give 0).
    if (r > 0.0f) transmission *= 1.0f - blocked / r;
    // Occluders alone only dampen. The search for a way round is made just for paths that meet a
    // wall.
    if (walls == 0) {
        state.mDiffracted = false;
        gain *= transmission;
        lowPass += occlusion;
        return;
    }
    // These stay 0 without a route, which makes the diffracted path below count as silent.
    float a1 = 0.0f, a2 = 0.0f;
    int32_t emitterRoom = -1, listenerRoom = -1;
    float length = 0.0f;
    COORD3 point(0.0f, 0.0f, 0.0f);
    // A route that ends in the emitter's own room leads round nothing, so it is not treated as
    // diffraction.
    if (BuildRoute(e, l, &emitterRoom, &listenerRoom, &length, &point, r) && emitterRoom != listenerRoom) {
        if (const tEnvironmentPair* pair = GetPair(emitterRoom, listenerRoom)) {
            state.mZone = emitterRoom;
            COORD3 u;
            (point - l).GetNormalized(u);  // (0, 0, 1) for a point at the listener
            const float d = (point - l).Length();
            // Moves the apparent source out along the line from the listener through the bend
            // until its distance equals the whole route. With the bend 2 away and a route of 5, it
            // is pushed 3 further and lies 5 away.
            state.mPosition = point + u * (length - d);
            state.mDiffracted = true;
            // Grows with the route up to a limit: a length of 75 gives 1, and 150 or more gives 2.
            state.mSpread = std::min(length * 2.0f / 150.0f, 2.0f);
            // The pair stores percentages, so 80 becomes 0.8.
            a1 = static_cast<float>(pair->GetTransmission()) * 0.01f;
            a2 = static_cast<float>(pair->GetLowPass()) * 0.01f;
        }
    }
    // Both paths are compared after distance falloff. With a radius of 10, a direct distance of 4
    // at transmission 0.5 gives 0.3, while a route of 5 at 0.8 gives 0.4, so the diffracted path
    // wins.
    const float direct = (r > 0.0f ? 1.0f - (l - e).Length() / r : 1.0f) * transmission;
    const float diffracted = (r > 0.0f ? 1.0f - (l - state.mPosition).Length() / r : 1.0f) * a1;
    if (direct > diffracted) {
        state.mDiffracted = false;
        gain *= transmission;
        lowPass += occlusion;
    } else {
        // Only the path's own loss is applied. The distance term served the comparison and is not
        // part of the gain.
        gain *= a1;
        lowPass += a2;
    }
}

// The kinds with a meaning of their own are tested before the range, so what remains between the
// first reverb kind and the reset registers settings under a hash. Every message is answered,
// known or not.
void cAudioReverbSet::HandleMessage(cAudioMessage& message) {
    const uint32_t kind = message.GetKind();
    if (kind == AUDIOMSG_RESET_REVERBS) {
        cAudioPresets::ClearReverbs();
        // The chosen preset is gone with the others, so its hash is dropped too.
        mCurrent = 0;
    } else if (kind == AUDIOMSG_REVERB_LAST) {
        cAudioPresets::RenameReverb(static_cast<uint32_t>(message.GetInt("OldNameHash", 0)),
                                    static_cast<uint32_t>(message.GetInt("NewNameHash", 0)));
    } else if (kind == AUDIOMSG_REVERB_LAST - 1) {
        mCurrent = static_cast<uint32_t>(message.GetInt("NameHash", 0));
    } else if (kind >= AUDIOMSG_REVERB_FIRST && kind < AUDIOMSG_RESET_REVERBS) {
        tI3DL2Reverb reverb;
        ReadReverbSettings(message, reverb);
        cAudioPresets::RegisterReverbByHash(static_cast<uint32_t>(message.GetInt("NameHash", 0)), reverb);
    }
    message.ReplyComplete();
}

// The first two kinds both register a material by name and the third clears them all. A material
// without a name is skipped but still answered.
void cAudioMaterialSet::HandleMessage(cAudioMessage& message) {
    const uint32_t kind = message.GetKind();
    if (kind == AUDIOMSG_MATERIAL_FIRST || kind == AUDIOMSG_MATERIAL_FIRST + 1) {
        char name[tAudioStringRecord::TEXT_SIZE];
        if (message.FindString("Name", name)) {
            tAcousticMaterial material;
            ReadAcousticRatios(message, material);
            cAudioPresets::RegisterMaterial(name, material);
        }
    } else if (kind == AUDIOMSG_MATERIAL_FIRST + 2) {
        cAudioPresets::ClearMaterials();
    }
    message.ReplyComplete();
}

// Looks at the first slot only: with several rooms that is the earliest in the list, and a zone is
// not considered. The reference leads into the room list or to the default, so it should not be
// kept past a change of the rooms.
const tSurroundEnvironment& cSurroundEnvironmentManager::GetCurrentRecord() const {
    const tSurroundEnvironment* record = GetRoomRecord(mCurrent[0]);
    return record != nullptr ? *record : mDefaultRecord;
}

// Without an acoustic world or without the hardware's calculation it returns the same error in
// both cases, with params and state untouched.
int32_t CalculatePositional(const cAudioEmitter& emitter, cAudioPlayParams& params, tHWOcclusionState& state) {
    cSurroundEnvironmentManager* world = GetRequestAcousticWorld();
    if (world == nullptr || HWHasPositionalCalc() == 0) return AudioResult::ERROR_NOT_IMPLEMENTED;
    return HWCalculatePositional(emitter, *world, params, state);
}
