// The blend-choosing time warpers: each frame they choose which of the state's animations the
// workspace mixes, from the bike, board or rollable the actor rides.
#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>

#include "library/renderlib/common/debugrender.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/timer.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/rollable.h"
#include "source/common/ai/environmentmanager/vehicle.h"
#include "source/common/animation/animationmanager.h"
#include "source/common/animation/animstatecontroller.h"
#include "source/common/animation/animstates.h"
#include "source/common/animation/animstateworkspace.h"
#include "source/common/animation/animwarpers.h"
#include "source/common/assets/assetfactoryobjects/item/vehicleitems.h"
#include "source/common/assets/gameactors/actorcomponents.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/assets/gameactors/goals/rungoal.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/core/config.h"
#include "source/common/core/vehicleinputtable.h"
#include "source/common/core/scene.h"

namespace {

constexpr float CELL_EPSILON = 1e-20f;
constexpr float LEAN_SPEED = 2.8f;
constexpr float COLUMN_SCALE = 2.0f;
constexpr float COLUMN_OFFSET = 2.0f;
// Seven degrees in radians.
constexpr float WHEELIE_PITCH = 0.12217305f;
constexpr float ACCELERATE_SPEED = 57.0f;
constexpr float ACCELERATE_THROTTLE = 0.8f;
constexpr float GLIDE_SPEED = 7.0f;
constexpr float BRAKE_SPEED = 10.0f;
constexpr float CHILD_LEAN_SCALE = 3.33f;
constexpr int32_t DRIVE_WITH_CHILD_STATE = 133;
constexpr int32_t REMOTE_PING_STATE = 624;
constexpr int32_t REMOTE_PONG_STATE = 625;
constexpr int32_t SKATEBOARD_PRE_JUMP_STATE = 695;
constexpr float RUN_SYNC_LOW = 0.35f;
constexpr float RUN_SYNC_HIGH = 0.9f;
constexpr float RUN_SYNC_MIN_RANGE = 0.01f;
constexpr float RUN_SYNC_ROLLABLE_WEIGHT = 0.1f;
constexpr uint32_t RUN_SYNC_SLOW = 0x41b4fc8fu;
constexpr uint32_t RUN_SYNC_FAST = 0x89eb65b7u;

// Indexed by bike mode, so the order must match the mode constants, as must the mode rows of the
// table below.
const char* const MODE_NAMES[NUM_BIKE_MODES] = {"Wheelie", "Idle", "Accelerate", "Glide", "Brake"};

// Kind x mode x lean column; column 2 is upright.
constexpr uint32_t BIKE_TABLE[NUM_BIKE_KINDS][NUM_BIKE_MODES][NUM_BIKE_COLUMNS] = {
    {{0x6bc7455e, 0x6bc7455e, 0x6bc7455e, 0x6bc7455e, 0x6bc7455e},
     {0xcaa04cb6, 0xcaa04cb6, 0x15a34968, 0x6a8a76ed, 0x6a8a76ed},
     {0xd4efdf11, 0xd4efdf11, 0x1302082e, 0x546da18a, 0x546da18a},
     {0x72033698, 0x72033698, 0x1494865e, 0x893c6e63, 0x893c6e63},
     {0xfeec33d3, 0xfeec33d3, 0xfeec33d3, 0xfeec33d3, 0xfeec33d3}},
    {{0x70f39218, 0x0becd6a8, 0x0becd6a8, 0x0becd6a8, 0x663839e3},
     {0x70f39218, 0x70f39218, 0x478a2ede, 0x663839e3, 0x663839e3},
     {0x70f39218, 0x70f39218, 0x10f83c18, 0x663839e3, 0x663839e3},
     {0xab04c6ae, 0xab04c6ae, 0x0a3480e8, 0x8d893295, 0x8d893295},
     {0x478a2ede, 0x478a2ede, 0x478a2ede, 0x478a2ede, 0x478a2ede}},
    {{0x8b346c52, 0x8b346c52, 0xb4d2f38c, 0x499da7e9, 0x499da7e9},
     {0x8b346c52, 0x8b346c52, 0xb4d2f38c, 0x499da7e9, 0x499da7e9},
     {0x8b346c52, 0x8b346c52, 0xb4d2f38c, 0x499da7e9, 0x499da7e9},
     {0x8b346c52, 0x8b346c52, 0xb4d2f38c, 0x499da7e9, 0x499da7e9},
     {0xb4d2f38c, 0xb4d2f38c, 0xb4d2f38c, 0xb4d2f38c, 0xb4d2f38c}},
    {{0xbd32f2e2, 0x3f12431f, 0x3f12431f, 0x3f12431f, 0x7880d3d9},
     {0xbd32f2e2, 0xbd32f2e2, 0x3f12431f, 0x7880d3d9, 0x7880d3d9},
     {0xbd32f2e2, 0xbd32f2e2, 0x3f12431f, 0x7880d3d9, 0x7880d3d9},
     {0xbd32f2e2, 0xbd32f2e2, 0x3f12431f, 0x7880d3d9, 0x7880d3d9},
     {0x3f12431f, 0x3f12431f, 0x3f12431f, 0x3f12431f, 0x3f12431f}},
    {{0x10701d61, 0x7fb32c2e, 0x7fb32c2e, 0x7fb32c2e, 0xf172f9ba},
     {0xee8d7106, 0xee8d7106, 0x74b859d8, 0x195fa81d, 0x195fa81d},
     {0x10701d61, 0x10701d61, 0xc7e22a5e, 0xf172f9ba, 0xf172f9ba},
     {0x42dfd828, 0x42dfd828, 0x22615aee, 0xdd987453, 0xdd987453},
     {0x30ad14e3, 0x30ad14e3, 0x30ad14e3, 0x30ad14e3, 0x30ad14e3}},
    {{0x87ac5993, 0xb4c2c237, 0xb4c2c237, 0xb4c2c237, 0x5b28c608},
     {0x87ac5993, 0x87ac5993, 0xb4c2c237, 0x5b28c608, 0x5b28c608},
     {0x87ac5993, 0x87ac5993, 0xb4c2c237, 0x5b28c608, 0x5b28c608},
     {0x87ac5993, 0x87ac5993, 0xb4c2c237, 0x5b28c608, 0x5b28c608},
     {0xb4c2c237, 0xb4c2c237, 0xb4c2c237, 0xb4c2c237, 0xb4c2c237}},
};

// The child passenger's lean: player and NPC rows, at or below 0, upright, above 0.
constexpr uint32_t CHILD_TABLE[2][3] = {{0x12d3117d, 0x9d6ae47b, 0x0d647a66}, {0x4d686722, 0x4d686722, 0x4d686722}};

// A NaN passes through unchanged, so callers that may hold one test isfinite first.
float Clamp(float x, float lo, float hi) { return x < lo ? lo : (x > hi ? hi : x); }

// A fraction in [0, 1).
float RandomFraction() {
    // The 1.0 is added in double, so the largest random value cannot overflow an integer and the
    // quotient stays below 1 before the cast.
    return static_cast<float>(static_cast<double>(Rand(0)) / (static_cast<double>(RandMax(0)) + 1.0));
}

// The format attribute lets the compiler check the arguments against the format string. The sink
// may be null.
void Trace(std::string* sink, const char* format, ...) __attribute__((format(printf, 2, 3)));
void Trace(std::string* sink, const char* format, ...) {
    char text[256];
    va_list args;
    va_start(args, format);
    // Longer text is cut to fit the buffer, terminator included.
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    // The finished text goes through "%s", so a percent sign in it is not read as a format again.
    dbPrintfDisabled("%s", text);
    if (sink != nullptr) *sink += text;
}

cVehicle* VehicleOf(const tPropHandle& handle) {
    cDynamicProp* prop = handle.Get();
    cDynamicPropExtension* extension = prop != nullptr ? prop->GetExtension() : nullptr;
    return extension != nullptr ? extension->AsVehicle() : nullptr;
}

// The animation of the hash in the state the workspace plays, or, for the two remotely controlled
// states, in the state their record names.
const cAnimRef* FindStateAnim(const cAnimStateWorkspace& workspace, uint32_t hash) {
    const cStateGraphObject* node = workspace.mStateNode;
    if ((workspace.mState == REMOTE_PING_STATE || workspace.mState == REMOTE_PONG_STATE) &&
        workspace.mController != nullptr) {
        const int32_t slot =
            workspace.mState == REMOTE_PING_STATE ? tRemoteControlRequest::PING : tRemoteControlRequest::PONG;
        const int32_t named = workspace.mController->mRemoteControl.mSlots[slot].mSubState;
        const cAnimationManager* manager = cAnimationManager::Instance();
        // ANIMSTATE_MAX marks a slot that names no state. The lookup then gives null instead of
        // falling back to the node the workspace plays.
        if (named == ANIMSTATE_MAX || manager == nullptr) return nullptr;
        node = manager->GetStateNode(named);
    }
    return node != nullptr ? FindAnimRefByHash(node, hash) : nullptr;
}

// In both tables entry 0 is the centred pose, 1 the lean for positive values and 2 the lean for
// negative ones; ChooseBoardLayers relies on that order.
constexpr uint32_t BOARD_PRE_JUMP[3] = {0xd3fcc3dbu, 0x7362f548u, 0x74ea8dd6u};
constexpr uint32_t BOARD_STRAIGHT[3] = {0x77a0badau, 0x1b403c55u, 0x19fcc4cbu};

// The wheelchair bike's two riders share its seats; the wheelchair tank is the second kind of rider.
bool VehicleHasSharedSeats(cVehicle& vehicle) { return vehicle.VehicleAsWheelchairBike() != nullptr; }
bool VehicleHasSecondRiderKind(cVehicle& vehicle) { return vehicle.VehicleAsWheelchairTank() != nullptr; }

// The status holds the broken bike in one of its slots.
bool HasBrokenBike(const cHumanStatusInfo& status) {
    const uint32_t brokenBike = HashName("BrokenBike");
    for (const tPropHandle& slot : status.mHoldSlots) {
        const cDynamicProp* prop = slot.Get();
        if (prop != nullptr && prop->GetItemNameHash() == brokenBike) return true;
    }
    return false;
}

// The board's backward value: the pitch axis of the vehicle input of the actor's player slot (0 for a
// slot outside the table).
float BoardBackwardValue(const cGameActor& actor) {
    cScene* scene = actor.GetGameScene();
    const int32_t slot = actor.GetPlayerIndex();
    // The player index is used directly as an array index, so an actor without a valid slot must
    // stop here.
    if (scene == nullptr || slot < 0 || slot >= tVehicleInputTable::NUM_SLOTS) return 0.0f;
    return -scene->GetVehicleInputTable().mAxisY[slot];
}

float FrameTimeOf(const cGameActor& actor) {
    const cScene* scene = actor.GetGameScene();
    return scene != nullptr ? scene->GetFrameTime() : 0.0f;
}

}  // namespace

const char* GetBikeModeName(int32_t mode) { return mode >= 0 && mode < NUM_BIKE_MODES ? MODE_NAMES[mode] : "?"; }

int32_t GetBikeKind(uint32_t typeNameHash) {
    // Several names may share a kind. A name not listed falls to kind 0, which is also what the
    // chooser uses when the vehicle has no named item, so row 0 of the table has to suit an
    // unlisted bike.
    const struct {
        const char* mName;
        int32_t mKind;
    } kinds[] = {{"ChopperBikeSingle", 1}, {"ChopperBikeDouble", 1}, {"GirlsBike", 2}, {"WheelchairTank", 3},
                 {"KXRBikeGreenUF", 4},    {"KXRBike", 4},           {"SportsCar", 5}};
    for (const auto& k : kinds)
        if (typeNameHash == HashName(k.mName)) return k.mKind;
    return 0;
}

uint32_t GetBikeAnimHash(int32_t kind, int32_t mode, int32_t column) {
    // Each index is checked against its own dimension, and a bad one yields a hash of 0 instead of
    // a read past the table.
    if (kind < 0 || kind >= NUM_BIKE_KINDS || mode < 0 || mode >= NUM_BIKE_MODES || column < 0 ||
        column >= NUM_BIKE_COLUMNS)
        return 0;
    return BIKE_TABLE[kind][mode][column];
}

// Spreads the pose over two modes and two neighbouring lean columns. A lean of 0.25 gives e = 2.5,
// so columns 2 and 3 get half each; with a timer of 0.4 the current mode gets 0.2 in each column
// and the desired mode 0.3. The four weights add up to 1.
int32_t BikeLeanCells(float lean, int32_t current, int32_t desired, float timer, tBikeCell out[4]) {
    // Maps a lean of -1 to 1 onto columns 0 to 4, with 2 upright. A non-finite lean counts as
    // upright.
    const float e = Clamp(std::isfinite(lean) ? lean * COLUMN_SCALE + COLUMN_OFFSET : COLUMN_OFFSET, 0.0f, 4.0f);
    const int32_t c0 = std::min(static_cast<int32_t>(e), NUM_BIKE_COLUMNS - 1);
    // At full lean both columns are the last one, but the fraction for the second is then 0 and
    // its cells are dropped below.
    const int32_t c1 = std::min(c0 + 1, NUM_BIKE_COLUMNS - 1);
    const float t = 1.0f - (e - static_cast<float>(c0));
    // A timer above 1 still means the current mode alone. The desired mode fades in only while the
    // timer runs from 1 down to 0, so a longer timer is a hold before the fade.
    const float g = Clamp(std::isfinite(timer) ? timer : 0.0f, 0.0f, 1.0f);
    const tBikeCell walk[4] = {{current, c0, g * t},
                               {desired, c0, (1.0f - g) * t},
                               {current, c1, g * (1.0f - t)},
                               {desired, c1, (1.0f - g) * (1.0f - t)}};
    int32_t count = 0;
    for (const tBikeCell& cell : walk)
        if (cell.mWeight >= CELL_EPSILON) out[count++] = cell;
    return count;
}

int32_t NormaliseLayerRequests(tAnimLayerRequest* requests, int32_t count, int32_t capacity) {
    // Heaviest first, so that cutting to the capacity drops the lightest layers. The stable sort
    // keeps equal weights in the order they came, so equal layers do not trade places from frame
    // to frame.
    std::stable_sort(requests, requests + count,
                     [](const tAnimLayerRequest& a, const tAnimLayerRequest& b) { return a.mWeight > b.mWeight; });
    count = std::min(count, std::max(capacity, 0));
    float sum = 0.0f;
    for (int32_t i = 0; i < count; ++i) sum += requests[i].mWeight;
    if (sum > 0.0f)
        for (int32_t i = 0; i < count; ++i) requests[i].mWeight /= sum;
    return count;
}

// Keeps two modes: the one being left and the one wanted. Each call first makes at most one
// choice, by the order of the branches, then runs the timer down, and promotes the wanted mode
// when it reaches 0.
void StepBikeMode(tBikeLeanRecord& record, const tBikeModeInputs& in, std::string* trace) {
    const auto desire = [&](int32_t mode, float timer) {
        Trace(trace, "\tdesired %s -> %s\n", GetBikeModeName(record.mDesired), GetBikeModeName(mode));
        // Only the wanted mode changes here. The current one stays until the timer runs out, so
        // BikeLeanCells has both ends of the fade.
        record.mDesired = mode;
        record.mTimer = timer;
    };
    // Between 0 and 1 a fade is under way, and accelerate and brake wait for it to finish. A
    // wheelie does not wait.
    const bool timerFree = record.mTimer == 0.0f || record.mTimer >= 1.0f;
    // The brake pose needs all three: speed, movement along the backward axis, and the brake
    // itself.
    const bool braking = in.mSpeedKmh > BRAKE_SPEED && in.mBackwardSpeed > BRAKE_SPEED && in.mBrake;
    if (record.mDesired != BIKE_MODE_WHEELIE && in.mPitch > WHEELIE_PITCH) {
        desire(BIKE_MODE_WHEELIE, 1.0f);
    } else if (record.mDesired != BIKE_MODE_ACCELERATE && timerFree &&
               (in.mSpeedKmh > ACCELERATE_SPEED || in.mThrottle > ACCELERATE_THROTTLE)) {
        // A timer of 1 to 2.5, which runs down at 4 a second. At the top end the old pose holds
        // for about 0.375 s and then fades over 0.25 s.
        desire(BIKE_MODE_ACCELERATE, RandomFraction() * 1.5f + 1.0f);
    } else if (record.mDesired != BIKE_MODE_BRAKE && timerFree && braking) {
        desire(BIKE_MODE_BRAKE, 1.0f);
    } else if (record.mDesired != BIKE_MODE_GLIDE && in.mSpeedKmh > GLIDE_SPEED && record.mTimer == 0.0f &&
               !in.mBrake && !in.mAccelerate) {
        // A timer of 1 to 5 at 2 a second, so the change to gliding completes 0.5 to 2.5 s from
        // now, provided nothing interrupts it.
        desire(BIKE_MODE_GLIDE, RandomFraction() * 4.0f + 1.0f);
    } else if (record.mDesired != BIKE_MODE_IDLE &&
               ((record.mCurrent == BIKE_MODE_BRAKE && !braking) ||
                (record.mCurrent == BIKE_MODE_GLIDE && in.mSpeedKmh < GLIDE_SPEED) ||
                (record.mCurrent == BIKE_MODE_WHEELIE && in.mPitch <= WHEELIE_PITCH))) {
        // Idle is reached when the condition that kept the current brake, glide or wheelie ends.
        // Accelerate is not in that list; it is left through one of the branches above.
        desire(BIKE_MODE_IDLE, 1.0f);
    } else if (record.mTimer <= 0.0f && record.mCurrent != record.mDesired) {
        Trace(trace, "\tcurrent %s -> %s\n", GetBikeModeName(record.mCurrent), GetBikeModeName(record.mDesired));
        record.mCurrent = record.mDesired;
    }
    const float rate = record.mDesired == BIKE_MODE_IDLE || record.mDesired == BIKE_MODE_GLIDE ? 2.0f : 4.0f;
    const float dt = std::isfinite(in.mFrameTime) ? std::max(in.mFrameTime, 0.0f) : 0.0f;
    // Clamped to exactly 0, because the tests for a settled timer compare with 0 directly.
    record.mTimer = std::max(0.0f, record.mTimer - rate * dt);
    // Promoting in the same call means that a timer of 0 comes with equal modes, so the weights
    // worked out after this step already belong to the new mode.
    if (record.mTimer == 0.0f && record.mCurrent != record.mDesired) {
        Trace(trace, "\t(POST) current %s -> %s\n", GetBikeModeName(record.mCurrent),
              GetBikeModeName(record.mDesired));
        record.mCurrent = record.mDesired;
    }
}

// Moves at 2.8 a second, so going from full lean on one side to the other takes about 0.7 s. A gap
// within one step lands on the target exactly, and a non-finite target holds the present lean.
float StepBikeLeanValue(float lean, float target, float frameTime) {
    if (!std::isfinite(target)) return lean;
    const float step = LEAN_SPEED * std::max(frameTime, 0.0f);
    const float gap = target - lean;
    return std::fabs(gap) <= step ? target : lean + (gap > 0.0f ? step : -step);
}

float RunSyncWeight(float a) {
    if (!std::isfinite(a)) return 0.0f;
    // Rises from 0 at 0.35 to 1 at 0.9, so 0.625 gives 0.5. The floor on the range keeps the
    // division sound if the two limits are ever set close together.
    return Clamp((a - RUN_SYNC_LOW) / std::max(RUN_SYNC_HIGH - RUN_SYNC_LOW, RUN_SYNC_MIN_RANGE), 0.0f, 1.0f);
}

// The weights need not add up to 1; cRideableChooserWarper scales them over the animations it
// finds.
int32_t ChooseBoardLayers(float backward, bool preJump, float boardLean, bool straight, float tilt,
                          float relativeHeading, tBoardPair out[4]) {
    int32_t count = 0;
    const auto add = [&](float weight, uint32_t hash) {
        if (weight > 0.0f && count < 4) out[count++] = {weight, hash};
    };
    add(std::max(0.0f, backward), 0xbacb9ca4u);
    // Leaning back excludes the rest. Even a backward value of 0.1 is returned alone, and the
    // caller's scaling then makes it a full layer.
    if (count > 0) return count;
    if (preJump || straight) {
        // Pre-jump takes precedence over riding straight. When only straight holds, x is 0 and the
        // centred pose alone is added, with weight 1.
        const float x = preJump ? Clamp(boardLean, -1.0f, 1.0f) : 0.0f;
        const uint32_t* hashes = preJump ? BOARD_PRE_JUMP : BOARD_STRAIGHT;
        // The centred pose takes part only near the middle. At 0.2 the mix is 0.8 centred and 0.2
        // to the side; at 0.5 the side pose stands alone and is scaled up by the caller.
        if (std::fabs(x) < 0.3f) add(1.0f - std::fabs(x), hashes[0]);
        add(Clamp(x, 0.0f, 1.0f), hashes[1]);
        add(Clamp(-x, 0.0f, 1.0f), hashes[2]);
        return count;
    }
    // The factor is 6 / pi, so a tilt of 30 degrees along the actor's heading gives 1. At 15
    // degrees v is 0.5 and the centred and leaning poses share equally. The cosine removes the
    // part of the tilt that lies across the heading: at a right angle only the centred pose is
    // left.
    const float v = std::cos(relativeHeading) * tilt * 1.9098593f;
    add(std::max(0.0f, 1.0f - std::fabs(v)), 0x77a0badau);
    if (v < 0.0f)
        add(std::min(std::fabs(v), 1.0f), 0x2878b260u);
    else
        add(std::min(v, 1.0f), 0xd7b99ef7u);
    return count;
}

// ---- cBikeLeanChooserWarper ----

void cBikeLeanChooserWarper::OnGainFocus(cAnimStateWorkspace*, cGameActor* actor) {
    if (actor == nullptr) return;
    // Replaces the whole record: lean, modes and timer, and also the seat lag that cVehicleWarper
    // steps in it.
    actor->GetStatusInfo().mWarp.mPose.mBikeLean = tBikeLeanRecord{};
    Trace(nullptr, "cBikeLeanChooserWarper::OnGainFocus - clear vals\n");
}

void cBikeLeanChooserWarper::Apply(cAnimStateWorkspace* workspace, cGameActor* actor) {
    if (workspace == nullptr || actor == nullptr) return;
    cHumanStatusInfo& status = actor->GetStatusInfo();
    const float dt = FrameTimeOf(*actor);
    // Driving with the child on the broken bike has its own three poses. This branch returns
    // before the mode logic, so the modes and the timer stand still meanwhile.
    if (actor->GetCurrentAnimState(cGameActor::MAIN_ANIM_CONTROLLER) == DRIVE_WITH_CHILD_STATE &&
        HasBrokenBike(status)) {
        const cVehicle* vehicle = status.GetVehicle();
        const uint32_t* row = CHILD_TABLE[actor->IsSurvivorNPC() ? 1 : 0];
        const cAnimRef* upright = FindStateAnim(*workspace, row[1]);
        if (vehicle == nullptr) {
            const tAnimLayerRequest one{1.0f, upright};
            workspace->SetLayerRequests(1, &one);
            return;
        }
        // The steering angle is negated and scaled so that about 0.3 reaches full lean. An angle
        // of 0.15 gives x of about -0.5: half upright and half the pose for leaning at or below 0.
        const float x = Clamp(-(vehicle->mSteeringAngle * CHILD_LEAN_SCALE), -1.0f, 1.0f);
        const tAnimLayerRequest pairs[2] = {{1.0f - std::fabs(x), upright},
                                            {std::fabs(x), FindStateAnim(*workspace, x > 0.0f ? row[2] : row[0])}};
        workspace->SetLayerRequests(2, pairs);
        return;
    }
    cVehicle* vehicle = VehicleOf(status.mAttachedVehicle);
    if (vehicle == nullptr) return;
    // On a vehicle whose seats are shared, the driver alone chooses.
    if (VehicleHasSharedSeats(*vehicle) && !vehicle->IsDriver(actor)) return;
    // Any rider of a bike or of the second kind goes on, but in a sports car only the driver does.
    const bool rides = vehicle->VehicleAsBike() != nullptr || VehicleHasSecondRiderKind(*vehicle) ||
                       (vehicle->IsSportsCar() && vehicle->IsDriver(actor));
    if (!rides) return;
    tBikeLeanRecord& record = status.mWarp.mPose.mBikeLean;
    // The rider's lean input: the steering input the driving step keeps (-1..1).
    record.mLean = StepBikeLeanValue(record.mLean, vehicle->mSteerInput, dt);
    tBikeModeInputs in;
    in.mPitch = vehicle->GetPitch();
    in.mSpeedKmh = vehicle->GetSpeedKmh();
    in.mThrottle = vehicle->mThrottle;
    in.mBrake = vehicle->mNetBrake > 0.0f;
    in.mAccelerate = vehicle->mThrottle > 0.0f;
    cDynamicProp* owner = vehicle->GetOwner();
    if (owner != nullptr) {
        const MATRIX44 world = owner->GetWorldMatrix();
        const COORD3 backward = world.TransformVector(COORD3(0.0f, 0.0f, -1.0f));
        // Normalised to take the prop's scale out, so the product is a plain velocity component.
        in.mBackwardSpeed = Dot(vehicle->mLinearVelocity, COORD3::SafeNormalize(backward));
    }
    in.mFrameTime = dt;
    Trace(nullptr, "cBikeLeanChooserWarper(%s/%s): contrib=%4.2f vel=%4.2fKm/h thr=%4.2f OffGrnd:%c Brk:%c Acc:%c\n",
          GetBikeModeName(record.mCurrent), GetBikeModeName(record.mDesired), static_cast<double>(record.mTimer),
          static_cast<double>(in.mSpeedKmh), static_cast<double>(in.mThrottle),
          vehicle->HasAnyWheelContact() ? 'N' : 'Y', in.mBrake ? 'Y' : 'N', in.mAccelerate ? 'Y' : 'N');
    // The lean and the mode are stepped before the cells are built, so the weights use this
    // frame's values.
    StepBikeMode(record, in, nullptr);
    const cBaseItem* item = owner != nullptr ? owner->mItemDef : nullptr;
    const int32_t kind = item != nullptr && item->GetName() != nullptr ? GetBikeKind(HashName(item->GetName())) : 0;
    tBikeCell cells[4];
    const int32_t count = BikeLeanCells(record.mLean, record.mCurrent, record.mDesired, record.mTimer, cells);
    tAnimLayerRequest requests[4];
    int32_t kept = 0;
    record.mChosen = 0;
    for (int32_t i = 0; i < count; ++i) {
        const cAnimRef* ref = FindStateAnim(*workspace, GetBikeAnimHash(kind, cells[i].mMode, cells[i].mColumn));
        // A cell whose animation the state lacks is skipped, and its share goes to the others when
        // the weights are normalised.
        if (ref == nullptr) continue;
        requests[kept++] = {cells[i].mWeight, ref};
        record.mChosenMode[record.mChosen] = cells[i].mMode;
        record.mChosenColumn[record.mChosen] = cells[i].mColumn;
        // The record keeps the weights as they were before the cut and the scaling. LateUpdate
        // draws from these, not from the requests.
        record.mChosenWeight[record.mChosen++] = cells[i].mWeight;
    }
    // With no animation found, the layers the workspace already has are left as they are.
    if (kept == 0) return;
    kept = NormaliseLayerRequests(requests, kept, workspace->GetLayerCapacity());
    workspace->SetLayerRequests(kept, requests);
}

void cBikeLeanChooserWarper::LateUpdate(cAnimStateWorkspace* workspace, cGameActor* actor) {
    // Debug drawing only; it reads what Apply recorded and changes nothing in the pose.
    if (!gConfig.biker_warper_show_info || workspace == nullptr || actor == nullptr) return;
    const tBikeLeanRecord& record = actor->GetStatusInfo().mWarp.mPose.mBikeLean;
    cVehicle* vehicle = VehicleOf(actor->GetStatusInfo().mAttachedVehicle);
    cDebugRender* debug = GetDebugRender();
    if (vehicle == nullptr || vehicle->GetOwner() == nullptr || debug == nullptr) return;
    static const float GRID[4] = {0.6f, 0.6f, 0.6f, 1.0f};
    static const float BAR[4] = {1.0f, 0.8f, 0.1f, 1.0f};
    const MATRIX44 frame = vehicle->GetOwner()->GetWorldMatrix();
    const auto cell = [&](int32_t mode, int32_t column) {
        // The grid is laid out in the vehicle's own frame, 0.21 apart, with mode 2 and column 2 at
        // its origin, so it moves and turns with the vehicle.
        return frame.TransformPoint(COORD3((mode - 2) * -0.21f, 0.0f, (column - 2) * 0.21f));
    };
    for (int32_t mode = 0; mode < NUM_BIKE_MODES; ++mode)
        for (int32_t column = 0; column < NUM_BIKE_COLUMNS; ++column) debug->DrawCross(cell(mode, column), 0.02f, GRID, 0.0f, 0);
    const COORD3 up = frame.TransformVector(COORD3(0.0f, 1.0f, 0.0f));
    for (int32_t i = 0; i < record.mChosen; ++i) {
        const COORD3 bottom = cell(record.mChosenMode[i], record.mChosenColumn[i]);
        const COORD3 top = bottom + up * (record.mChosenWeight[i] * 0.84f);
        debug->DrawLineSimple(bottom, top, BAR, 0.0f, 0);
        // Wraps round so that the last bar joins the first. The loop does not run with mChosen at
        // 0, so the remainder is not taken by zero.
        const int32_t next = (i + 1) % record.mChosen;
        debug->DrawLineSimple(top, cell(record.mChosenMode[next], record.mChosenColumn[next]), BAR, 0.0f, 0);
    }
}

// ---- cRideableChooserWarper ----

void cRideableChooserWarper::Apply(cAnimStateWorkspace* workspace, cGameActor* actor) {
    if (workspace == nullptr || actor == nullptr) return;
    const cHumanStatusInfo& status = actor->GetStatusInfo();
    const cDynamicProp* held = status.GetHeldObject();
    const cBaseItem* item = held != nullptr ? held->mItemDef : nullptr;
    // Only a held item that answers the rideable query gets a mix from here.
    if (item == nullptr || item->AnswerQuery(ITEM_QUERY_RIDEABLE) == nullptr) return;
    const tWarperRecords& warp = status.mWarp;
    const bool preJump = actor->GetCurrentAnimState(cGameActor::MAIN_ANIM_CONTROLLER) == SKATEBOARD_PRE_JUMP_STATE;
    const COORD3& steer = warp.mSteeringDirection;
    // The steering direction leans from straight up: its tilt, and the heading it leans towards.
    const float horizontal = std::sqrt(steer.x * steer.x + steer.z * steer.z);
    // Measured from straight up: (0, 1, 0) gives 0, and equal horizontal and vertical parts give
    // 45 degrees.
    const float tilt = std::atan2(horizontal, steer.y);
    const bool straight = !warp.mSteering || std::fabs(tilt) < 0.01f;
    // Without a horizontal part there is no direction to lean in, so the heading is set to 0; the
    // tilt is then 0 too, unless the vector points down.
    const float heading = horizontal > 0.0f ? std::atan2(steer.x, steer.z) : 0.0f;
    tBoardPair pairs[4];
    const int32_t count = ChooseBoardLayers(std::max(0.0f, BoardBackwardValue(*actor)), preJump, warp.mPose.mBoardLean, straight, tilt,
                                            WrapTurnAngle(actor->GetHeading() - heading), pairs);
    tAnimLayerRequest requests[4];
    int32_t found = 0;
    float sum = 0.0f;
    for (int32_t i = 0; i < count; ++i) {
        const cAnimRef* ref = FindStateAnim(*workspace, pairs[i].mHash);
        // The sum counts only the animations found, so the scaling below makes up for the missing
        // ones.
        if (ref == nullptr) continue;
        requests[found++] = {pairs[i].mWeight, ref};
        sum += pairs[i].mWeight;
    }
    for (int32_t i = 0; i < found && sum > 0.0f; ++i) requests[i].mWeight /= sum;
    // Called even when nothing was found, with a count of 0, unlike the bike chooser, which
    // returns before it sets any layers.
    workspace->SetLayerRequests(found, requests);
}

// ---- cRunSyncWarper ----

void cRunSyncWarper::Apply(cAnimStateWorkspace* workspace, cGameActor* actor) {
    if (workspace == nullptr || actor == nullptr) return;
    cDynamicProp* prop = actor->GetStatusInfo().mAttachedRollable.Get();
    cDynamicPropExtension* extension = prop != nullptr ? prop->GetExtension() : nullptr;
    const cRollable* rollable = extension != nullptr ? extension->AsRollable() : nullptr;
    float a = 0.0f;
    if (rollable != nullptr) {
        // An attached rollable sets the pace by its own speed value, ahead of the run goal.
        a = rollable->GetSpeedValue();
    } else if (auto* human = dynamic_cast<cHumanActor*>(actor)) {
        cActorComponents* components = human->GetComponents();
        const auto* run = components != nullptr ? static_cast<const cRunGoal*>(components->GetGoal(GOAL_RUN)) : nullptr;
        if (run != nullptr) a = run->mParams.mSpeed;
    }
    const float w = RunSyncWeight(a);
    // A weight of 0.1 corresponds to a speed value of about 0.405. At or below it the workspace
    // keeps the layers it has.
    if (rollable != nullptr && w > RUN_SYNC_ROLLABLE_WEIGHT) {
        const cAnimRef* slow = FindStateAnim(*workspace, RUN_SYNC_SLOW);
        const cAnimRef* fast = FindStateAnim(*workspace, RUN_SYNC_FAST);
        // Both animations are needed, since the two weights add up to 1 only as a pair.
        if (slow != nullptr && fast != nullptr) {
            const tAnimLayerRequest pairs[2] = {{1.0f - w, slow}, {w, fast}};
            workspace->SetLayerRequests(2, pairs);
        }
    }
    // Adds this frame's advance a second time: from 0.40 to 0.42 the time becomes 0.44. The
    // comparison leaves out frames where the time stood still or went back, such as on a loop,
    // where the difference would not be a forward step.
    if (gConfig.double_players_run_speed && workspace->mTime > workspace->mPreviousTime)
        workspace->mTime += workspace->mTime - workspace->mPreviousTime;
}
