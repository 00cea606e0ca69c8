// The Windows build's half of cController: the platform's input interface, device enumeration into
// the slots with their control-map files, and the devices' release.

#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/filesystem.h"
#include "library/systemlib/common/memory.h"
#include "platform/input/input.h"
#include "source/common/core/controller.h"
#include "source/pc/core/pcinputdevices.h"

namespace {

constexpr const char* PAD_MAP_FILE = "data/controls/padmap.txt";
constexpr const char* KEY_MAP_FILE = "data/controls/keymap.txt";
constexpr const char* MOUSE_MAP_FILE = "data/controls/mousemap.txt";
constexpr int32_t FIRST_PAD_SLOTS = 4;  // slots 0..3 are for the first pad model
// The most instances one class can report in a pass; the array in Enumerate has this size.
constexpr int32_t MAX_ENUMERATED = 32;

// Tells DestroyDevices whether there is an input interface to shut down.
bool gInputCreated = false;

// A map that cannot be read is only logged: the device stays in its slot without that map.
void LoadMapFile(int32_t slot, const char* path) {
    char* text = cFileSystem::LoadTextFile(path, MAP_TEMP, 0, MEM_TEMP, 4);
    if (!text) {
        dbLog("[CONTROLLER] Could not read the control map %s\n", path);
        return;
    }
    cController::LoadControlMap(slot, text);
    // The text belongs to this function and goes away here, so LoadControlMap has to be finished
    // with it when it returns.
    delete[] text;
}

bool IsFirstPadModel(const input::tDeviceInstance& instance) {
    return instance.mVendorId == input::FIRST_PAD_VENDOR && instance.mProductId == input::FIRST_PAD_PRODUCT;
}

bool IsSecondPadModel(const input::tDeviceInstance& instance) {
    return instance.mVendorId == input::SECOND_PAD_VENDOR && instance.mProductId == input::SECOND_PAD_PRODUCT;
}

// Both ends are included, so slots 0 to 3 are searched with first 0 and last 3.
int32_t FindFreeSlot(int32_t first, int32_t last) {
    for (int32_t slot = first; slot <= last; ++slot)
        if (!cController::GetDeviceInSlot(slot)) return slot;
    return cController::NO_SLOT;
}

// The first slot of 4..15 that holds a joined keyboard and mouse, else NO_SLOT.
int32_t FindJoinedSlot() {
    for (int32_t slot = FIRST_PAD_SLOTS; slot < cController::MAX_SLOTS; ++slot)
        if (cController::GetDeviceKind(slot) == DEVICE_KIND_KEYBOARD_MOUSE) return slot;
    return cController::NO_SLOT;
}

// A keyboard or a mouse joins the joined device, or starts one in the free slot.
int32_t JoinKeyboardOrMouse(int32_t freeSlot, cKeyboardDevice* keyboard, cMouseDevice* mouse) {
    // The callers pass one device and null for the other. The device handed in ends up in the
    // joined one, or is deleted here when no joined device can be made.
    int32_t slot = FindJoinedSlot();
    if (slot == cController::NO_SLOT) {
        slot = freeSlot;
        cKeyboardMouseDevice* joined = new (MAP_SYSTEM, 0, MEM_PERM) cKeyboardMouseDevice(keyboard, mouse);
        if (!joined) {
            delete keyboard;
            delete mouse;
            return cController::NO_SLOT;
        }
        joined->EndFrame();
        cController::SetDeviceInSlot(slot, joined);
        return slot;
    }
    // The cast holds because FindJoinedSlot returns only slots whose kind is keyboard and mouse.
    cKeyboardMouseDevice* joined = static_cast<cKeyboardMouseDevice*>(cController::GetDeviceInSlot(slot));
    if (keyboard) joined->SetKeyboard(keyboard);
    if (mouse) joined->SetMouse(mouse);
    return slot;
}

// Matches one enumerated device against the slots and, if it is new, creates it, places it and
// loads its map. present[slot] tells RefreshDevices that the slot's device was seen in this pass.
void ConsiderDevice(const input::tDeviceInstance& instance, bool present[cController::MAX_SLOTS]) {
    const tDeviceIdentifier identifier = cHardwareInputDevice::ToIdentifier(instance.mInstance);
    for (int32_t slot = 0; slot < cController::MAX_SLOTS; ++slot) {
        const cInputDevice* device = cController::GetDeviceInSlot(slot);
        // A device already in a slot is only marked, so it is neither created twice nor given its
        // map again.
        if (device && device->IsSameDevice(identifier)) {
            present[slot] = true;
            return;
        }
    }
    // The first pad model may use slots 0 to 3 only, and everything else 4 and up. With its range
    // full a device is ignored, even if the other range has room.
    const int32_t freeSlot = IsFirstPadModel(instance) ? FindFreeSlot(0, FIRST_PAD_SLOTS - 1)
                                                       : FindFreeSlot(FIRST_PAD_SLOTS, cController::MAX_SLOTS - 1);
    if (freeSlot == cController::NO_SLOT) return;
    // A reference, so the flags set below last beyond this call and decide what later refreshes
    // look for.
    cController::tFoundDevices& found = cController::GetFoundDevices();
    int32_t slot = cController::NO_SLOT;
    const char* mapFile = nullptr;
    switch (instance.mType) {
        case input::DEVICE_TYPE_MOUSE: {
            cMouseDevice* mouse =
                cMouseDevice::Create(instance, cController::GetWindowWidth(), cController::GetWindowHeight());
            // Returning before the flag is set means the next refresh tries the mouse again.
            if (!mouse) return;
            mouse->EndFrame();
            slot = JoinKeyboardOrMouse(freeSlot, nullptr, mouse);
            found.mMouse = true;
            mapFile = MOUSE_MAP_FILE;
            break;
        }
        case input::DEVICE_TYPE_KEYBOARD: {
            cKeyboardDevice* keyboard = cKeyboardDevice::Create(instance);
            if (!keyboard) return;
            keyboard->EndFrame();
            slot = JoinKeyboardOrMouse(freeSlot, keyboard, nullptr);
            found.mKeyboard = true;
            mapFile = KEY_MAP_FILE;
            break;
        }
        case input::DEVICE_TYPE_JOYSTICK:
        case input::DEVICE_TYPE_GAMEPAD:
        case input::DEVICE_TYPE_FIRSTPERSON: {
            cInputDevice* pad = nullptr;
            // One pad of each model is taken. A further pad, or one of another model, leaves pad
            // null and is dropped below.
            if (IsFirstPadModel(instance) && !found.mXInputPad) {
                // The pad's user index is its slot.
                pad = new (MAP_SYSTEM, 0, MEM_PERM) cXInputPad(freeSlot, false, identifier);
                if (pad) found.mXInputPad = true;
            } else if (IsSecondPadModel(instance) && !found.mDirectInputPad) {
                pad = cDirectInputPad::Create(instance);
                if (pad) found.mDirectInputPad = true;
            }
            if (!pad) return;
            pad->EndFrame();
            // From here the slot owns the pad; RefreshDevices or DestroyDevices deletes it.
            cController::SetDeviceInSlot(freeSlot, pad);
            slot = freeSlot;
            mapFile = PAD_MAP_FILE;
            break;
        }
        default: return;
    }
    if (slot == cController::NO_SLOT) return;
    present[slot] = true;
    dbLog("[CONTROLLER] %s (%04X:%04X) in slot %d\n", instance.mName, instance.mHardwareVendorId,
          instance.mHardwareProductId, slot);
    // Keyboard and mouse share a slot but have a map file each, so a joined slot gets two loads,
    // one as each part arrives.
    LoadMapFile(slot, mapFile);
}

void Enumerate(input::eDeviceClass deviceClass, bool present[cController::MAX_SLOTS]) {
    input::tDeviceInstance instances[MAX_ENUMERATED];
    const int32_t count = input::EnumerateDevices(deviceClass, instances, MAX_ENUMERATED);
    for (int32_t i = 0; i < count; ++i) ConsiderDevice(instances[i], present);
}

}  // namespace

// Has to run before the first RefreshDevices, which pumps and enumerates through the interface
// started here.
void cController::InitDirectInput(int32_t windowWidth, int32_t windowHeight) {
    input::Startup();
    gInputCreated = true;
    SetWindowSize(windowWidth, windowHeight);
}

void cController::RefreshDevices() {
    // Held for the whole pass, because slots are filled, deleted and cleared below.
    cMutexLock lock(mControllerUpdateMutex);
    input::Pump();
    bool present[MAX_SLOTS] = {};
    const tFoundDevices& found = GetFoundDevices();
    // A class is enumerated only while something in it is still to be found. Game controllers are
    // searched until both pad models are there.
    if (!(found.mXInputPad && found.mDirectInputPad)) Enumerate(input::eDeviceClass::GameController, present);
    if (!found.mMouse && IsMouseEnumerationOn()) Enumerate(input::eDeviceClass::Pointer, present);
    if (!found.mKeyboard && IsKeyboardEnumerationOn()) Enumerate(input::eDeviceClass::Keyboard, present);
    for (int32_t slot = 0; slot < MAX_SLOTS; ++slot) {
        cInputDevice* device = GetDeviceInSlot(slot);
        // An unmarked slot does not prove that the device is gone, since its class may have been
        // skipped above. The found flags decide: a pad that was found earlier has its flag still
        // on and is kept.
        if (!device || present[slot]) continue;
        bool drop = false;
        switch (device->GetKind()) {
            case DEVICE_KIND_KEYBOARD:
            case DEVICE_KIND_MOUSE:
            // The joined device stays while either of its halves counts as found.
            case DEVICE_KIND_KEYBOARD_MOUSE: drop = !found.mMouse && !found.mKeyboard; break;
            case DEVICE_KIND_PAD:
                // The pad with motors is the first model's kind.
                drop = device->GetMotorCount() == cXInputPad::MOTOR_COUNT ? !found.mXInputPad : !found.mDirectInputPad;
                break;
            default: break;
        }
        if (!drop) continue;
        delete device;
        // The slot is emptied straight after the delete, so no one who takes the lock next finds
        // the old pointer.
        SetDeviceInSlot(slot, nullptr);
    }
}

void cController::DestroyDevices() {
    for (int32_t slot = 0; slot < MAX_SLOTS; ++slot) {
        cInputDevice* device = GetDeviceInSlot(slot);
        if (!device) continue;
        // The motors are stopped while the device object still exists to do it.
        device->StopMotors();
        delete device;
        SetDeviceInSlot(slot, nullptr);
    }
    // Comes after the loop, so the devices are gone before the interface they were created
    // through.
    if (gInputCreated) input::Shutdown();
    gInputCreated = false;
    ResetStaticState();
}
