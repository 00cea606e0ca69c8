// The combo garage manager: the combo vehicles, and the garage that one player at a time uses.
#pragma once

#include <cstdint>

#include "source/common/ai/placeholdermanager.h"

class cDynamicProp;

class cComboGarageManager : public cPlaceholderManager {
public:
    static constexpr int32_t STATE_FREE = 0;
    static constexpr int32_t STATE_IN_USE = 2;
    static constexpr int32_t STATE_RESERVED = 3;

    using cPlaceholderManager::cPlaceholderManager;

    int32_t GetState() const { return mState; }
    void SetState(int32_t state) { mState = state; }
    // The vehicle parked in the garage, or none.
    cDynamicProp* GetVehicle() const { return mVehicle; }
    void SetVehicle(cDynamicProp* vehicle) { mVehicle = vehicle; }

private:
    int32_t mState = STATE_FREE;
    cDynamicProp* mVehicle = nullptr;
};
