// The vehicle definitions' completion: sound values brought into range, and the counts the vehicle
// object indexes its tables with checked, so a definition it cannot build fails at load.
#include "source/common/assets/assetfactoryobjects/item/vehicleitems.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <initializer_list>

#include "library/systemlib/common/debug.h"
#include "source/common/assets/assetfactoryobjects/item/infoitems.h"
#include "source/common/assets/assetfactoryobjects/item/simpleitems.h"

// ---- cVehicleItem ----

void cVehicleItem::FormatAnimEventBoneName(char* out, int32_t size, int32_t k) {
    std::snprintf(out, static_cast<size_t>(size), "Anim_Event%dBone", k);
}

bool cVehicleItem::Finalise() {
    const bool result = cPhysicsItem::Finalise();
    mSuspensionEquilibriumThreshold = std::clamp(mSuspensionEquilibriumThreshold, 0.0f, 1.0f);
    mSuspensionBottomOutLimit = std::clamp(mSuspensionBottomOutLimit, 0.0f, 1.0f);
    mNumberOfGearsForAudio = std::clamp(mNumberOfGearsForAudio, MIN_AUDIO_GEARS, MAX_AUDIO_GEARS);
    for (float* volume : {&mAudioEngineVolume, &mAudioTireVolume, &mAudioSuspensionVolume, &mAudioTransmissionVolume})
        *volume = std::clamp(*volume, MIN_AUDIO_VOLUME, MAX_AUDIO_VOLUME);
    const int64_t limiter = static_cast<int64_t>(mAudioUpShiftRPM) - mEngineRpmDecreasePerTick;
    if (limiter < mAudioLimiterRPM) mAudioLimiterRPM = static_cast<int32_t>(std::max<int64_t>(limiter, INT32_MIN));

    // The vehicle object divides by the wheels per axle, gives each set of wheels one of three axle
    // sets and fills fixed tables of seats, doors and gear ratios; the electric engine divides by
    // its top rpm.
    const char* fault = nullptr;
    if (mNumberOfWheelsPerAxle <= 0)
        fault = "NumberOfWheelsPerAxle must be at least 1";
    else if (mNumberOfWheels > static_cast<int64_t>(NUM_AXLE_SETS) * mNumberOfWheelsPerAxle)
        fault = "NumberOfWheels needs more than three axle sets";
    else if (mNumberOfSeats > NUM_SEATS)
        fault = "NumberOfSeats is above 4";
    else if (mNumberOfDoors > NUM_SEATS)
        fault = "NumberOfDoors is above 4";
    else if (mGearsNumberOfGears > NUM_GEAR_RATIOS)
        fault = "Gears_NumberOfGears is above 5";
    else if (mEngineEngineModel == ELECTRIC_ENGINE_MODEL && mEngineMaxRPM == 0.0f)
        fault = "Engine_MaxRPM is 0 for the electric engine";
    if (fault != nullptr) {
        dbLog("[LOAD] vehicle %s: %s\n", GetName(), fault);
        return false;
    }
    return result;
}

int32_t cVehicleItem::GetAxleSetOfWheel(int32_t wheel) const {
    if (wheel < 0 || wheel >= mNumberOfWheels || mNumberOfWheelsPerAxle <= 0) return -1;
    const int32_t set = wheel / mNumberOfWheelsPerAxle;
    return set < NUM_AXLE_SETS ? set : -1;
}

// ---- cBikeItem ----

cBaseItem* cBikeItem::AnswerQuery(eItemQuery query) {
    // The prestige rules of a bike are written as one of its children.
    if (query == ITEM_QUERY_PRESTIGE_POINT_INFO) return FindFirstChildOfKind<cPrestigePointInfoItem>(this);
    return cWeaponizedVehicleItem::AnswerQuery(query);
}

float cBikeItem::GetLeanAtStop(float x) const {
    const float lean = (mLeaningAtStop - mLeaningFactorAtStop * x) * DEGREES_TO_RADIANS;
    const float limit = std::abs(mMaxLeaningAtStop);
    return std::clamp(lean, -limit, limit);
}

float cBikeItem::GetLeanWhileMoving(float s, float x, bool inDonut) const {
    const float lean = -mLeaningFactor * s * x * DEGREES_TO_RADIANS;
    return inDonut ? lean * mLeaningInDonut : lean;
}

// ---- cWheelchairTankItem ----

bool cWheelchairTankItem::Finalise() {
    for (cAssetFactoryObject* child = GetFirstChild(); child != nullptr && mComboCard == nullptr;
         child = child->GetNextSibling())
        mComboCard = AsItem<cComboCardItem>(child);
    return cVehicleItem::Finalise();
}

namespace {
const char* FormatVehicleSoundName(const cVehicleItem& item, const char* part, char* buffer, size_t size) {
    if (buffer == nullptr) return nullptr;
    if (size == 0) return buffer;
    std::snprintf(buffer, size, "%s%s", PooledText(item.mAudioItemName), part);
    return buffer;
}
}  // namespace

const char* cVehicleItem::GetSuspensionSoundName(char* buffer, size_t size) const {
    return FormatVehicleSoundName(*this, "Suspension", buffer, size);
}

const char* cVehicleItem::GetTransmissionSoundName(char* buffer, size_t size) const {
    return FormatVehicleSoundName(*this, "Transmission", buffer, size);
}
