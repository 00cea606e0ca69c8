// A zombie's labelled debug block at a screen position, and the awareness ranges of mercenaries and
// looters; it reads the records and changes nothing.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "library/renderlib/common/animdecompressionbuffer.h"
#include "library/renderlib/common/debugrender.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/zombiedebugtext.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/ai/zombiesquad.h"
#include "source/common/ai/zombiestates.h"
#include "source/common/animation/zombieanimnodes.h"
#include "source/common/assets/assetfactoryobjects/item/actoritems.h"
#include "source/common/assets/assetfactoryobjects/item/zombieitems.h"
#include "source/common/assets/assetmanagers/zombieassetphysicsmanager.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/core/scene.h"

namespace {

// Each colour is red, green, blue and alpha, from 0 to 1; Put hands the four floats to DrawText
// one by one.
constexpr float LABEL_COLOUR[4] = {1.0f, 1.0f, 0.0f, 1.0f};
constexpr float VALUE_COLOUR[4] = {1.0f, 1.0f, 1.0f, 1.0f};
constexpr float SIGHT_ARC_COLOUR[4] = {1.0f, 0.5f, 0.0f, 1.0f};
constexpr float HEARING_COLOUR[4] = {0.0f, 0.5f, 1.0f, 1.0f};
// 180 / pi to four decimals. Headings are held in radians and shown in degrees, so 1.5708 is
// printed as 90.00.
constexpr float DEGREES_PER_RADIAN = 57.2958f;
constexpr float RADIANS_PER_DEGREE = 3.14159265f / 180.0f;
// The near-target time above which an ordinary zombie counts as set on the local player.
constexpr float PISSED_OFF_TIME = 0.1f;
// The physics proxy's support answer for standing on ground.
constexpr int32_t SUPPORTED = 2;
// The size of a text buffer with its terminator; snprintf cuts anything past 127 characters
// instead of writing on.
constexpr int32_t TEXT_LENGTH = 128;

// Raised once for each block that found a debug renderer, including the short blocks of zombies
// that are not updating.
int32_t gDebugTextCount = 0;

// Lines down the screen from a position: each moves y by the line height, a gap line by twice it.
class cDebugTextWriter {
public:
    // y is kept by reference, so the caller's own y moves down with every line and can start the
    // next block below this one.
    cDebugTextWriter(cDebugRender* debug, float x, float& y, float lineHeight)
        : mDebug(debug), mX(x), mY(y), mLineHeight(lineHeight) {}

    void Label(const char* text, bool gap = false) { Put(LABEL_COLOUR, text, gap); }
    void Value(const char* text, bool gap = false) { Put(VALUE_COLOUR, text, gap); }
    // The arguments go straight into snprintf, so each must match its format letter: int32_t for
    // %d and a double for %f, which is why callers cast their floats.
    template <typename... tArgs>
    void ValueF(bool gap, const char* format, tArgs... args) {
        char text[TEXT_LENGTH];
        std::snprintf(text, sizeof(text), format, args...);
        Put(VALUE_COLOUR, text, gap);
    }

private:
    // The text is drawn at the present y and y moves afterwards, so a gap falls below its own
    // line. With a line height of 10, a gap line at 100 puts the next one at 120.
    void Put(const float* colour, const char* text, bool gap) {
        mDebug->DrawText(mX, mY, colour[0], colour[1], colour[2], colour[3], text, 0.0f, false, 1.0f);
        mY += gap ? 2.0f * mLineHeight : mLineHeight;
    }

    cDebugRender* mDebug;
    float mX;
    float& mY;
    float mLineHeight;
};

// The long state name; a number outside the name table is shown as the number.
void WriteStateName(cDebugTextWriter& out, int32_t state, bool gap) {
    // The range test comes before the lookup, so a number outside the table never reaches
    // GetZombieStateName.
    if (state >= 0 && state < NUM_ZOMBIE_STATE_NAMES)
        out.ValueF(gap, "%s", GetZombieStateName(state));
    else
        out.ValueF(gap, "%d", state);
}

// Writes two lines for one slot: weight and name, then the timing. It reads slot.mResource without
// a test, so the caller must pass slots that have one.
void WriteAnimationSlot(cDebugTextWriter& out, const tZombieAnimSlot& slot) {
    char name[TEXT_LENGTH];
    // The node's row names its animation; a key without a row is shown as the key.
    if (slot.mEntry != nullptr && slot.mEntry->mBankName != nullptr)
        std::snprintf(name, sizeof(name), "%s", slot.mEntry->mBankName);
    else
        std::snprintf(name, sizeof(name), "%#x", slot.mAnimation);
    // A weight out of all measure (or not a number) is shown at its bound, so the name always fits.
    const float percent = slot.mWeight * 100.0f;
    // A weight of 0.256 is shown as 26 and one of 50 stops at 999. The finite test has to come
    // first because lround has no defined result for NaN; a value that is not finite is shown as
    // 0.
    const int32_t shown =
        std::isfinite(percent) ? static_cast<int32_t>(std::lround(std::clamp(percent, -999.0f, 999.0f))) : 0;
    // The longest line is "-999% ", 110 characters of name, a space and the terminator: 118 bytes
    // of the 128 in ValueF's buffer.
    out.ValueF(false, "%d%% %.110s ", shown, name);
    const double time = slot.mTime;
    const double length = slot.mResource->mDuration;
    const double frames = static_cast<double>(slot.mResource->mNumFrames);
    // The brackets hold frames over time played, frames over length, and the part played. 60
    // frames at 0.5 s of a 2 s animation print 120.0, 30.0 and 0.250.
    out.ValueF(false, "      %0.2fs/%0.2fs (%0.1f/%0.1f=%.3f) %s", time, length, frames / time, frames / length,
               time / length, slot.mLooping ? "(looping)" : "");
}

// A player gets a fixed name and any other actor the name in its character record. A missing
// record or name gives an empty string, so the caller always has text to draw. The actor itself
// must not be null.
const char* ActorTargetName(const cGameActor* actor) {
    if (actor->IsPlayer()) return "Vardo";
    const cNPCItem* record = actor->GetCharacterDefinition();
    return record != nullptr && record->GetName() != nullptr ? record->GetName() : "";
}

}  // namespace

int32_t GetZombieDebugTextCount() { return gDebugTextCount; }

// Draws the block from the top down, moving y as it goes; x is only read. It stops early without a
// renderer, and after index and address for a zombie that is not updating.
void cZombieInfo::WriteDebugText(float& x, float& y, float lineHeight) {
    cDebugRender* debug = GetDebugRender();
    if (debug == nullptr) return;
    ++gDebugTextCount;
    cDebugTextWriter out(debug, x, y, lineHeight);
    out.Label("Bulk Actor Index : ");
    out.ValueF(false, "%d", mZombieIndex);
    out.Label("Address : ");
    out.ValueF(true, "%p", static_cast<const void*>(this));
    if (!GetUpdating()) return;

    const bool squadMember = IsMercenaryOrLooter();
    const float poseHeading = GetPoseHeading();
    // The ranges come from the behaviour item, so a mercenary or looter without one draws no
    // circles but still gets its text.
    if (squadMember && mBehaviourItem != nullptr) {
        // The arc is centred on the pose heading by starting half of it earlier: 90 degrees become
        // 1.571 radians, starting 0.785 before the heading.
        const float arc = mBehaviourItem->mAwareOfActorToPursueAngle * RADIANS_PER_DEGREE;
        const float fullCircle = -1.0f;
        const COORD3 position = GetPosition();
        debug->DrawCircle(position, poseHeading - arc * 0.5f, mBehaviourItem->mAwareOfActorToPursueLOSDistance, &arc,
                          SIGHT_ARC_COLOUR, 0.0f, 0);
        debug->DrawCircle(position, poseHeading, mBehaviourItem->mAwareOfActorToPursueHearingDistance, &fullCircle,
                          HEARING_COLOUR, 0.0f, 0);
    }

    // A zombie lent no update info shows that record's starting values.
    static const tZombieUpdateInfo NO_UPDATE_INFO;
    // From here on info is valid whether or not the zombie has a record, so the lines below read
    // it without a null test.
    const tZombieUpdateInfo& info = mUpdateInfo != nullptr ? *mUpdateInfo : NO_UPDATE_INFO;

    out.Label("Current State : ");
    WriteStateName(out, GetState(), false);
    out.Label("Desired State : ");
    WriteStateName(out, mDesiredState, true);
    out.Label("Animations: ");
    // Slots lacking a resource or an instance are passed over; WriteAnimationSlot depends on the
    // resource being there.
    if (mAnimInfo != nullptr)
        for (const tZombieAnimSlot& slot : mAnimInfo->mSlots)
            if (slot.mResource != nullptr && slot.mInstance != nullptr) WriteAnimationSlot(out, slot);
    const COORD3 position = GetPosition();
    out.Label("Position: ");
    out.ValueF(false, "%3.2f %3.2f %3.2f", static_cast<double>(position.x), static_cast<double>(position.y),
               static_cast<double>(position.z));
    out.Label("Heading: ");
    out.ValueF(false, "Body: %3.2f deg", static_cast<double>(mHeading * DEGREES_PER_RADIAN));
    // The head line shows the pose heading, the same angle the sight arc is centred on, while the
    // body line shows mHeading.
    out.ValueF(true, "Head: %3.2f deg", static_cast<double>(poseHeading * DEGREES_PER_RADIAN));
    out.Label("Health : ");
    out.ValueF(true, "%.1f", static_cast<double>(mHealth));
    out.Label("Supported : ");
    // A zombie without a physics proxy counts as unsupported, as does any support answer other
    // than 2.
    out.Value(mPhysicsProxy != nullptr && mPhysicsProxy->CheckSupport() == SUPPORTED ? "Yes" : "No");
    // The two probe bits are tested apart, so both lines, one or neither may appear.
    if ((info.mProbeStatus & tZombieUpdateInfo::PROBE_WILL_FALL) != 0) out.Value("will fall");
    if ((info.mProbeStatus & tZombieUpdateInfo::PROBE_LEDGE_AHEAD) != 0) out.Value("would ledge");
    out.ValueF(true, "Ledge Height %.3f", static_cast<double>(info.mStepHeight));
    out.Label("Ambient Time Remaining : ");
    out.ValueF(true, "%5.1f", static_cast<double>(info.mStateTimer));

    out.Label("Target");
    // No target at all and a target of kind NONE end up in the same branch, because kind starts as
    // NONE when the pointer is null.
    const tZombieTarget* target = info.GetCurrentTarget();
    const int32_t kind = target != nullptr ? target->mKind : tZombieTarget::KIND_NONE;
    const void* object = target != nullptr ? target->mObject : nullptr;
    if (kind == tZombieTarget::KIND_NONE) {
        out.Value("None");
    } else if (kind == tZombieTarget::KIND_ACTOR) {
        // mObject is an untyped pointer, and mKind is what tells which class to cast it to. A null
        // object prints an empty line so the layout stays the same.
        out.Value(object != nullptr ? ActorTargetName(static_cast<const cGameActor*>(object)) : "");
    } else if (kind == tZombieTarget::KIND_PROP) {
        const cDynamicProp* prop = static_cast<const cDynamicProp*>(object);
        out.Value(prop != nullptr && prop->GetName() != nullptr ? prop->GetName() : "");
    } else if (kind == tZombieTarget::KIND_LOCATION) {
        // A location record carries a point and a value but no name text.
        out.Value("");
    }
    if (IsLooter()) out.Value((info.mSquadFlags & zombiesquad::AWARE) != 0 ? "Aware of target" : "Unaware of target");
    out.Value((info.mProbeStatus & tZombieUpdateInfo::PROBE_HEARD) != 0 ? "Can Hear : Yes" : "Can Hear : No");
    out.Value((info.mProbeStatus & tZombieUpdateInfo::PROBE_IN_VIEW) != 0 ? "Can See : Yes" : "Can See : No");
    out.Value(info.mReachable ? "Can Travel : Yes" : "Can Travel : No");
    // Without a scene the clock reads 0. With the clock at 120 and the last retarget at 95.5 the
    // line shows 24.5 seconds.
    const float now = mScene != nullptr ? mScene->GetElapsedSeconds() : 0.0f;
    out.ValueF(false, "not seen since %5.1f seconds", static_cast<double>(now - info.mLastRetargetTime));
    if (mBehaviourItem != nullptr)
        out.ValueF(true, "Behaviour : %s", mBehaviourItem->GetName() != nullptr ? mBehaviourItem->GetName() : "");
    if ((info.mFlagByte2 & tZombieUpdateInfo::FLAG2_PUSH_BACK) != 0) out.Value("Push back on", true);

    // Looters are tested first, then body types 23 to 26; every other zombie gets the ordinary
    // block with swipe and cool-down values.
    if (IsLooter()) {
        out.Label("Looter Info :");
    } else if (IsBodyType23To26()) {
        out.Label("Merc Info :");
        out.Label("Clear Line of Fire : ");
        // A negative blocker means that nothing stands in the line of fire; zero and above prints
        // "No".
        out.Value(info.mLineOfFireBlocker < 0 ? "Yes" : "No", true);
        out.Label("Number Of Burst Before Reload");
        out.ValueF(false, "%i", info.mBurstCounter);
        out.Label("Number Of Burst Before Gesture");
        out.ValueF(true, "%i", info.mGestureCounter);
    } else {
        out.Label("Zombie Info :");
        const cPlayerActor* local = mScene != nullptr ? mScene->GetPlayer(mScene->GetLocalUserPlayer()) : nullptr;
        // The local player is converted to cGameActor before the comparison because mObject is
        // read as a cGameActor everywhere here, and a base pointer may differ from the derived
        // one.
        if (info.mNearTargetTime > PISSED_OFF_TIME && kind == tZombieTarget::KIND_ACTOR && local != nullptr &&
            object == static_cast<const cGameActor*>(local))
            out.Value("Pissed of at local player", true);
        // The likelihood is a fraction shown as a percentage, so 0.35 prints 35.
        out.ValueF(false, "Likelyhood of Swipe : %.0f", static_cast<double>(info.mSwipeLikelihood * 100.0f));
        out.ValueF(true, "Cool down  : %.0f s", static_cast<double>(info.mAttackCooldown));
    }
}
