// Rumble definitions, the 100-entry playing table and the per-frame priority mix. Everything here runs
// on the main thread; the mix runs inside cController::Update.
#include "source/common/core/rumble.h"

#include "library/systemlib/common/memory.h"
#include "source/common/core/controller.h"
#include "source/common/core/inputdevice.h"

namespace {

// Mixes the playing effects into two motor levels per controller slot. Starting an effect claims a
// free table entry, which points at a shared definition and carries its own countdown.
// UpdateRumble frees finished entries, evaluates the rest, sends each slot's winning levels to its
// device and only then counts down. Nothing can start until the definitions are created, and
// destroying them empties the table first. The off switch blocks new starts, while pausing or
// suspending halts the mix and freezes the countdowns.
struct tRumbleEntry {
    int32_t mRemaining = -1;
    uint8_t mLooping = 0;
    int32_t mSlot = -1;
    const cRumbleEffect* mEffect = nullptr;  // null when the entry is free
};

cRumbleEffect* gDefinitions[NUM_RUMBLE_EFFECTS] = {};
tRumbleEntry gEntries[NUM_RUMBLE_ENTRIES];
bool gRumbleOff = true;
bool gRumblePaused = false;
bool gRumbleSuspended = false;
bool gStopMotorsWhenPaused = false;

// Effects 1..30: constants then ramps from 0, each over three durations and five levels.
constexpr int32_t DURATIONS[] = {3, 5, 15};
constexpr float LEVELS[] = {0.1f, 0.2f, 0.3f, 0.4f, 1.0f};

void FreeEntry(tRumbleEntry& entry) { entry = tRumbleEntry{}; }

void StopEveryDevicesMotors() {
    for (int32_t slot = 0; slot < cController::MAX_SLOTS; ++slot)
        if (cInputDevice* device = cController::GetDeviceInSlot(slot)) device->StopMotors();
}

// Drives at most two motors, since only two levels are mixed; a device with fewer gets just the
// levels it has motors for.
void SendMotors(cInputDevice* device, const float values[2]) {
    const int32_t motors = device->GetMotorCount() < 2 ? device->GetMotorCount() : 2;
    for (int32_t motor = 0; motor < motors; ++motor) device->SetMotor(motor, values[motor]);
    device->ApplyMotors();
}

}  // namespace

cRumbleEffect::cRumbleEffect(int32_t priority, float level0, float level1, int32_t duration0, int32_t duration1)
    : mPriority(priority), mLevel{level0, level1}, mDuration{duration0, duration1} {
    // The effect lasts as long as its longer motor, and negative durations count as 0: durations 3
    // and 5 give a total of 5.
    const int32_t first = duration0 > 0 ? duration0 : 0;
    mTotal = first > duration1 ? first : duration1;
}

float cRumbleConstant::Evaluate(int32_t motor, int32_t remaining) const {
    if (motor < 0 || motor > 1) return 0.0f;
    // Elapsed starts at 0 on an entry's first update. With durations 3 and 15, motor 0 falls
    // silent while motor 1 plays on.
    const int32_t elapsed = mTotal - remaining;
    return mDuration[motor] >= elapsed ? mLevel[motor] : 0.0f;
}

cRumbleRamp::cRumbleRamp(int32_t priority, float start0, float start1, float end0, float end1, int32_t duration0,
                         int32_t duration1)
    : cRumbleEffect(priority, start0, start1, duration0, duration1) {
    mEndLevel[0] = end0;
    mEndLevel[1] = end1;
}

float cRumbleRamp::Evaluate(int32_t motor, int32_t remaining) const {
    // The check on the total also keeps the division below from dividing by zero.
    if (motor < 0 || motor > 1 || mTotal <= 0) return 0.0f;
    const int32_t elapsed = mTotal - remaining;
    if (mDuration[motor] < elapsed) return 0.0f;
    // The slope runs over the whole effect's total, not the motor's own duration. A ramp from 0 to
    // 1.0 over 5 updates sends 0, 0.2, 0.4, 0.6 and 0.8.
    return mLevel[motor] +
           (mEndLevel[motor] - mLevel[motor]) * static_cast<float>(elapsed) / static_cast<float>(mTotal);
}

void CreateRumbleDefinitions() {
    // Clearing first lets this be called again without leaking the earlier definitions or leaving
    // entries that point at them.
    DestroyRumbleDefinitions();
    // Effect 0 has a total of 0, so an entry playing it is freed at the next mix without being
    // evaluated, even when looping.
    gDefinitions[0] = new (MAP_SYSTEM, 0, MEM_PERM) cRumbleConstant(0, 0.0f, 0.0f, 0, 0);
    // Ids run by kind, then duration, then level: 1 to 15 are constants, 16 to 30 ramps. Effect 8
    // is the constant of duration 5 and level 0.3 (1 + 5 + 2).
    int32_t id = 1;
    for (int32_t ramp = 0; ramp < 2; ++ramp) {
        for (int32_t duration : DURATIONS) {
            for (float level : LEVELS) {
                if (ramp)
                    gDefinitions[id++] =
                        new (MAP_SYSTEM, 0, MEM_PERM) cRumbleRamp(1, 0.0f, 0.0f, level, level, duration, duration);
                else
                    gDefinitions[id++] =
                        new (MAP_SYSTEM, 0, MEM_PERM) cRumbleConstant(1, level, level, duration, duration);
            }
        }
    }
}

void DestroyRumbleDefinitions() {
    StopAllRumble();  // entries must not outlive the definitions they point at
    for (cRumbleEffect*& definition : gDefinitions) {
        delete definition;
        definition = nullptr;
    }
}

const cRumbleEffect* GetRumbleDefinition(int32_t effect) {
    if (effect < 0 || effect >= NUM_RUMBLE_EFFECTS) return nullptr;
    return gDefinitions[effect];
}

void StartRumble(int32_t slot, int32_t effect, bool looping) {
    if (gRumbleOff) return;
    // Ids and slots come from game code; ones outside the tables are ignored rather than followed.
    const cRumbleEffect* definition = GetRumbleDefinition(effect);
    if (!definition || slot < 0 || slot >= cController::MAX_SLOTS) return;
    for (const tRumbleEntry& entry : gEntries)
        if (entry.mEffect == definition && entry.mSlot == slot) return;  // not restarted
    // Takes the first free entry; when all 100 are taken the request is dropped.
    for (tRumbleEntry& entry : gEntries) {
        if (entry.mEffect) continue;
        entry.mRemaining = definition->mTotal;
        entry.mLooping = looping ? 1 : 0;
        entry.mSlot = slot;
        entry.mEffect = definition;
        return;
    }
}

// Only the entry is freed here. The motors change at the next mix, which sends 0 to a slot with
// nothing left playing.
void StopRumble(int32_t slot, int32_t effect) {
    const cRumbleEffect* definition = GetRumbleDefinition(effect);
    if (!definition) return;
    for (tRumbleEntry& entry : gEntries)
        if (entry.mEffect == definition && entry.mSlot == slot) FreeEntry(entry);
}

void StopAllRumble() {
    for (tRumbleEntry& entry : gEntries) FreeEntry(entry);
}

bool IsRumblePlaying(int32_t slot, int32_t effect) {
    const cRumbleEffect* definition = GetRumbleDefinition(effect);
    if (!definition) return false;
    for (const tRumbleEntry& entry : gEntries)
        if (entry.mEffect == definition && entry.mSlot == slot) return true;
    return false;
}

// Entries already playing are left alone: they run out, or loop until stopped.
void SetRumbleOff(bool off) { gRumbleOff = off; }
bool IsRumbleOff() { return gRumbleOff; }

// The entries stay in the table, so effects carry on from the same point once the pause ends.
void SetRumblePaused(bool paused) {
    gRumblePaused = paused;
    if (paused) StopEveryDevicesMotors();
}

void SetRumbleStopMotorsWhenPaused(bool stop) { gStopMotorsWhenPaused = stop; }

void SetRumbleSuspended(bool suspended) {
    gRumbleSuspended = suspended;
    if (suspended) StopEveryDevicesMotors();
}

bool IsRumbleSuspended() { return gRumbleSuspended; }

void UpdateRumble() {
    // While suspended no motor speed is sent; the motors were stopped as it began.
    if (gRumbleSuspended) return;
    if (gRumblePaused) {
        if (gStopMotorsWhenPaused) StopEveryDevicesMotors();
        return;
    }
    int32_t best[cController::MAX_SLOTS];
    float values[cController::MAX_SLOTS][2];
    for (int32_t slot = 0; slot < cController::MAX_SLOTS; ++slot) {
        // -1 marks a slot with no effect yet, so priorities must not be negative. The zero levels
        // are still sent, which silences a slot whose last effect has ended.
        best[slot] = -1;
        values[slot][0] = values[slot][1] = 0.0f;
    }
    for (tRumbleEntry& entry : gEntries) {
        if (!entry.mEffect) continue;
        if (entry.mRemaining == 0) {
            FreeEntry(entry);
            continue;
        }
        if (entry.mSlot < 0 || entry.mSlot >= cController::MAX_SLOTS) continue;
        const int32_t priority = entry.mEffect->mPriority;
        int32_t& slotBest = best[entry.mSlot];
        float* slotValues = values[entry.mSlot];
        const float motor0 = entry.mEffect->Evaluate(0, entry.mRemaining);
        const float motor1 = entry.mEffect->Evaluate(1, entry.mRemaining);
        // A smaller priority number replaces both motor levels, even with weaker ones. Equal
        // priorities keep the stronger level per motor: {0.4, 0.1} and {0.2, 0.3} mix to {0.4,
        // 0.3}.
        if (slotBest == -1 || slotBest > priority) {
            slotValues[0] = motor0;
            slotValues[1] = motor1;
            slotBest = priority;
        } else if (slotBest == priority) {
            if (motor0 > slotValues[0]) slotValues[0] = motor0;
            if (motor1 > slotValues[1]) slotValues[1] = motor1;
        }
    }
    for (int32_t slot = 0; slot < cController::MAX_SLOTS; ++slot) {
        cInputDevice* device = cController::GetDeviceInSlot(slot);
        if (!device) continue;
        SendMotors(device, values[slot]);
        // Redirection adds a second receiver; the slot's own device has already been sent the same
        // levels.
        if (!cController::IsRedirectEnabled()) continue;
        const int32_t target = cController::GetRedirect(slot);
        if (target < cController::MAX_SLOTS && cController::IsDeviceActive(target))
            if (cInputDevice* targetDevice = cController::GetDeviceInSlot(target))
                SendMotors(targetDevice, values[slot]);
    }
    // Counting down after the mix lets a new entry be evaluated at its full total. A duration of 3
    // plays at 3, 2 and 1 remaining, then is freed by the next mix. A looping entry is refilled on
    // reaching 0, so that mix does not free it.
    for (tRumbleEntry& entry : gEntries) {
        if (!entry.mEffect || entry.mRemaining <= 0) continue;
        if (--entry.mRemaining == 0 && entry.mLooping) entry.mRemaining = entry.mEffect->mTotal;
    }
}
