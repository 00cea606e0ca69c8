/*
 * Passes three moments of the render device's life to the online service and reports each failure
 * to the debug output: a refused start returns false, a failed render is only logged, and a failed
 * reset raises an assertion yet still returns its code.
 */
#include "library/networklib2/pc/hwutil.h"

#include "library/systemlib/common/debug.h"
#include "platform/graphics/graphics.h"
#include "platform/online/service.h"
#include "platform/shell/shell.h"

namespace {

constexpr int32_t S_OK = 0;

}  // namespace

bool PlatformInitialise(window::cWindow* window, graphics::tPresentParameters& parameters, graphics::cDevice* device) {
    parameters.mDeviceWindow = window;
    online::tOverlayInitRecord record;
    record.mDevice = device;
    record.mPresentParameters = &parameters;
    record.mLanguage = static_cast<uint16_t>(shell::GetUserDefaultLanguageId());
    const int32_t hr = online::OverlayInitialise(record, online::OVERLAY_VERSION);
    // Only a negative code is a failure here, so a positive one still counts as a start; the
    // render and the reset below take everything but S_OK as a failure.
    if (hr < 0) {
        if (static_cast<uint32_t>(hr) == online::ERROR_DEBUGGER_PRESENT)
            dbPrintf(
                "XLiveInitialize failed due to debugger present. Probably trying to attach a debugger to a secure "
                "enabled build\n");
        else
            dbPrintf("XLiveInitialize failed err code %x\n", static_cast<uint32_t>(hr));
        return false;
    }
    dbPrintf("XLiveInitialize success.\n");
    return true;
}

void PlatformRender() {
    const int32_t hr = online::OverlayRender();
    if (hr != S_OK) dbPrintf("XLiveRender failed err code %x\n", static_cast<uint32_t>(hr));
}

int32_t PlatformDeviceReset(const graphics::tPresentParameters& parameters) {
    const int32_t hr = online::OverlayDeviceReset(&parameters);
    // Reported where the platform's own start-up code reports it.
    if (hr != S_OK) dbAssertFailed("S_OK == hr", "library/networklib2/pc/hwutil", 202);
    return hr;
}
