// The acoustic world's records, lists, room lookup and listener, and the two preset sets.
#include "library/audiolib/common/audioacoustics.h"

#include "library/audiolib/common/audioevent.h"
#include "library/audiolib/common/audiolog.h"
#include "library/audiolib/common/audiomessagekinds.h"
#include "library/audiolib/common/audiopresets.h"
#include "library/audiolib/common/audiostore.h"

namespace {
constexpr uint32_t AUDIOMSG_ADD_ENVIRONMENT = 785;
constexpr uint32_t AUDIOMSG_SET_SURROUND_STATE = 790;
}  // namespace

void tSurroundEnvironment::Reset() {
    const tSurroundEnvironment defaults;
    mBox = defaults.mBox;
    mBox.Clear();
    mLevelMin = defaults.mLevelMin;
    mLevelMax = defaults.mLevelMax;
    mDirectionalBias = defaults.mDirectionalBias;
    mTransmitRatio = defaults.mTransmitRatio;
    mDeactiveTransmitRatio = defaults.mDeactiveTransmitRatio;
    mLPFRatio = defaults.mLPFRatio;
    mDeactiveLPFRatio = defaults.mDeactiveLPFRatio;
    mAcousticsHash = NONE;
    mNameHash = NONE;
    mMaterials = 0;
    mAdjacentCount = 0;
    mKeyword = NONE;
    mActive = true;
}

bool cSurroundEnvironmentManager::tList::Holds(uint32_t nameHash) const {
    for (int32_t i = 0; i < mCount; ++i)
        if (mRecords[i].mNameHash == nameHash) return true;
    return false;
}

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
    for (int32_t i = 0; i < capacity; ++i) list.mRecords[i].Reset();
}

cSurroundEnvironmentManager::cSurroundEnvironmentManager(int32_t roomCapacity) {
    MakeList(mRooms, roomCapacity);
    MakeList(mOccluders, roomCapacity / 4);
    MakeList(mZones, roomCapacity / 4);
}

cSurroundEnvironmentManager::~cSurroundEnvironmentManager() {
    delete[] mRooms.mRecords;
    delete[] mOccluders.mRecords;
    delete[] mZones.mRecords;
}

void cSurroundEnvironmentManager::HandleMessage(cAudioMessage& message) {
    switch (message.GetKind()) {
        case AUDIOMSG_SET_LEVEL_BOUNDS:
            mLevelMin = message.GetCoord3("LevelMinPoint", COORD3(0.0f, 0.0f, 0.0f));
            mLevelMax = message.GetCoord3("LevelMaxPoint", COORD3(0.0f, 0.0f, 0.0f));
            break;
        case AUDIOMSG_ADD_ENVIRONMENT: Add(message); break;
        case AUDIOMSG_RESET_ACOUSTICS: Clear(); break;
        case AUDIOMSG_SET_SURROUND_STATE: mState = message.GetInt("State", mState); break;
        case AUDIOMSG_SET_LISTENER: UpdateListener(message); break;
        default: break;
    }
    message.ReplyComplete();
}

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
    const COORD3 extents =
        message.GetCoord3("Obb.E", COORD3(box.mHalfExtents[0], box.mHalfExtents[1], box.mHalfExtents[2]));
    box.SetHalfExtentsFrom(extents);
    if ((message.GetInt("VolumeType", 0) & VOLUME_ROOM_INACTIVE) != 0) record.mActive = false;
}

void cSurroundEnvironmentManager::Add(const cAudioMessage& message) {
    int32_t name = -1;
    if (!message.FindInt("Name", &name)) return;
    const int32_t type = message.GetInt("VolumeType", 0);
    const uint32_t hash = static_cast<uint32_t>(name);
    if (mRooms.Holds(hash) || mOccluders.Holds(hash) || mZones.Holds(hash)) {
        AudioLibLog(AUDIOLOG_GENERAL, AUDIOLOG_WARNING,
                    "Surround Warning: Attempt to add duplicate environment hash %d ignored.", name);
        return;
    }
    auto append = [&](tList& list, const char* error) {
        if (list.mCount >= list.mCapacity) {
            AudioLibLog(AUDIOLOG_GENERAL, AUDIOLOG_ERROR, "%s", error);
            return;
        }
        ReadEnvironment(message, list.mRecords[list.mCount++]);
    };
    if ((type & VOLUME_OCCLUDER) != 0) append(mOccluders, "Surround Error: Out of occlude environment space.");
    if ((type & VOLUME_ZONE) != 0) append(mZones, "Surround Error: Out of occlude environment space.");
    if ((type & (VOLUME_ROOM | VOLUME_ROOM_INACTIVE)) != 0) append(mRooms, "Surround Error: Out of environment space.");
}

void cSurroundEnvironmentManager::Clear() {
    for (tList* list : {&mRooms, &mOccluders, &mZones}) {
        for (int32_t i = 0; i < list->mCount; ++i) list->mRecords[i].Reset();
        list->mCount = 0;
    }
    for (int32_t& slot : mCurrent) slot = -1;
    mPrevZone = -1;
    mCurZone = -1;
}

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
    const COORD3 old = mListener.GetPosition();
    mListener.SetPosition(message.GetCoord3("Position", old));
    mListener.SetVelocity(message.GetCoord3("Velocity", mListener.GetVelocity()));
    mListener.SetOrientation(message.GetCoord3("Front", mListener.GetFront()),
                             message.GetCoord3("Top", mListener.GetTop()));
    const COORD3& position = mListener.GetPosition();
    if ((old - position).LengthSquared() <= 1e-20f && !message.GetBool("ForceUpdate", false)) return;
    int32_t rooms[MAX_CURRENT];
    const int32_t count = FindRoomsAt(position, rooms, MAX_CURRENT, true);
    for (int32_t slot = 0; slot < MAX_CURRENT; ++slot) mCurrent[slot] = slot < count ? rooms[slot] : -1;
    mPrevZone = mCurZone;
    mCurZone = -1;
    for (int32_t i = 0; i < mZones.mCount; ++i) {
        if (!mZones.mRecords[i].mBox.ContainsPoint(position)) continue;
        mCurZone = i;
        break;
    }
}

void cAudioReverbSet::HandleMessage(cAudioMessage& message) {
    const uint32_t kind = message.GetKind();
    if (kind == AUDIOMSG_RESET_REVERBS) {
        cAudioPresets::ClearReverbs();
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

const tSurroundEnvironment& cSurroundEnvironmentManager::GetCurrentRecord() const {
    const tSurroundEnvironment* record = GetRoomRecord(mCurrent[0]);
    return record != nullptr ? *record : mDefaultRecord;
}

int32_t CalculatePositional(const cAudioEmitter& /*emitter*/, cAudioPlayParams& /*params*/,
                            tAudioOcclusionState& /*state*/) {
    return AudioResult::ERROR_NOT_IMPLEMENTED;
}
