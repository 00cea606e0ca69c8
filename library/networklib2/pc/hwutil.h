// The platform start-up hooks: the game's start-up installs them into the render back end, which calls
// them when its device is made, once per presented frame and after each device reset. They call only
// the platform's online service.
#pragma once

#include <cstdint>

namespace window {
class cWindow;
}  // namespace window

namespace graphics {
struct tPresentParameters;
class cDevice;
}  // namespace graphics

// Starts the service over the new device; the window becomes the parameters' device window. False,
// logged, when the service refuses.
bool PlatformInitialise(window::cWindow* window, graphics::tPresentParameters& parameters, graphics::cDevice* device);
// The service's overlay for the frame being presented.
void PlatformRender();
// Tells the service that the device was reset with these parameters; the service's answer.
int32_t PlatformDeviceReset(const graphics::tPresentParameters& parameters);
