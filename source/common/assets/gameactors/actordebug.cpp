// The actors' development display: what a human or NPC actor shows about itself behind the settings
// keys of "master.ini" and "user.ini". It reads state only.
#include <cmath>
#include <cstdio>

#include "library/renderlib/common/debugrender.h"
#include "library/systemlib/common/debug.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/dynamicpropextension.h"
#include "source/common/ai/environmentmanager/vehicle.h"
#include "source/common/animation/animstatecontroller.h"
#include "source/common/animation/animstateworkspace.h"
#include "source/common/assets/assetfactoryobjects/item/actoritems.h"
#include "source/common/assets/gameactors/actorcomponents.h"
#include "source/common/assets/gameactors/actorstatusinfo/animstatesets.h"
#include "source/common/assets/gameactors/actorstatusinfo/humanstatusinfo.h"
#include "source/common/ai/npcai/bossstates/npcaibossstateinfo.h"
#include "source/common/assets/gameactors/actorstatusinfo/npcstatusinfo.h"
#include "source/common/assets/gameactors/actorstatusinfo/statusinfodebug.h"
#include "source/common/assets/gameactors/bufftable.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/core/config.h"
#include "source/common/debugmenu/debugswitches.h"

namespace {

const float LABEL_COLOUR[4] = {1.0f, 1.0f, 0.0f, 1.0f};
const float VALUE_COLOUR[4] = {1.0f, 1.0f, 1.0f, 1.0f};
const float LINE_COLOUR[4] = {0.0f, 1.0f, 0.0f, 1.0f};
// Both offsets are added to the caller's x, so a label and its value share one x and still stand
// apart: with x at 0.06 the label starts at 0.01 and the value at 0.21.
constexpr float LABEL_OFFSET = -0.05f;
constexpr float VALUE_OFFSET = 0.15f;
constexpr float RADIANS_TO_DEGREES = 57.29578f;
constexpr float GRAPPLE_WINDOW_LENGTH = 1.3f;
// Read with the same index that goes to GetAnimController, so the order here has to follow the
// controller numbering. Too few entries would still compile and leave null pointers at the end.
constexpr const char* CONTROLLER_LABELS[cGameActor::NUM_ANIM_CONTROLLERS] = {"UPPER:", "FACIAL:", "HAND:", "MAIN:"};

// The raw action status is the index, so a new status needs its name at the matching place: 0
// gives NPC_ACTION_NONE and 4 gives NPC_ACTION_MELEE. The array size comes from the constant, so a
// forgotten name compiles as a null entry.
constexpr const char* NPC_ACTION_STATUS_NAMES[animstatesets::NUM_NPC_ACTION_STATUS] = {"NPC_ACTION_NONE",
                                                                                       "NPC_ACTION_IDLE",
                                                                                       "NPC_ACTION_RUN",
                                                                                       "NPC_ACTION_LOCOMOTION",
                                                                                       "NPC_ACTION_MELEE",
                                                                                       "NPC_ACTION_DODGE",
                                                                                       "NPC_ACTION_CHARGE",
                                                                                       "NPC_ACTION_HITREACTION",
                                                                                       "NPC_ACTION_DEAD",
                                                                                       "NPC_ACTION_SHOOT",
                                                                                       "NPC_ACTION_SHOOTIDLE",
                                                                                       "NPC_ACTION_TAUNT",
                                                                                       "NPC_ACTION_CLEAROUT",
                                                                                       "NPC_ACTION_THROW",
                                                                                       "NPC_ACTION_BLOCK",
                                                                                       "NPC_ACTION_RELOAD",
                                                                                       "NPC_ACTION_PIVOT",
                                                                                       "NPC_ACTION_VULNERABLE",
                                                                                       "NPC_ACTION_VULNERABLE_HITREACT",
                                                                                       "NPC_ACTION_TRANSITION",
                                                                                       "NPC_ACTION_SCRIPTED",
                                                                                       "NPC_ACTION_WINDUP",
                                                                                       "NPC_ACTION_RELENT",
                                                                                       "NPC_ACTION_JUMP",
                                                                                       "NPC_ACTION_JUMPLOOP",
                                                                                       "NPC_ACTION_JUMPLANDING"};

void Label(float x, float y, const char* text) {
    cDebugRender::DrawScreenText(x + LABEL_OFFSET, y, LABEL_COLOUR, 1.0f, text);
}
void Value(float x, float y, const char* text) {
    cDebugRender::DrawScreenText(x + VALUE_OFFSET, y, VALUE_COLOUR, 1.0f, text);
}

// Draws in the world between two points, unlike Label and Value, which take screen coordinates.
// Without a debug renderer it does nothing, so callers need no check of their own.
void DrawWorldLine(const COORD3& from, const COORD3& to) {
    cDebugRender* render = GetDebugRender();
    if (render == nullptr) return;
    // Lines are switched on before each draw and are not switched off again here.
    render->SetLinesEnabled(true);
    render->DrawLineSimple(from, to, LINE_COLOUR, 0.0f, 0);
}

// The unit vector; a zero vector stays zero.
COORD3 UnitOf(const COORD3& v) {
    // Normalize works in place, so it is given a copy and the caller's vector keeps its length.
    COORD3 unit = v;
    unit.Normalize();
    return unit;
}

}  // namespace

// The zombie grapple window angle in degrees: the zombies' tuning gives it once they keep it; until
// then the window has no width and its lines lie at a quarter turn either side.
float gZombieGrappleWindowDegrees = 0.0f;

// The status is signed, so both ends are tested before it is used as an index; -1 and
// NUM_NPC_ACTION_STATUS both give UNKNOWN_DEBUG_NAME.
const char* GetNPCActionStatusName(int32_t status) {
    return status >= 0 && status < animstatesets::NUM_NPC_ACTION_STATUS ? NPC_ACTION_STATUS_NAMES[status]
                                                                        : UNKNOWN_DEBUG_NAME;
}

// The position array is a text cursor that the caller shares: x stays put while y moves on by s
// for each row, and on return y is where the next text can go. Each block is behind its own
// setting and advances y only for what it draws, so blocks that are switched off leave no gap.
void cHumanActor::DrawDebug(float position[2], float s) {
    if (gFinal) return;
    const float x = position[0];
    // A reference, so that each "y += s" also moves position[1]. The calls below that take the
    // whole array then start on the current row; with a plain copy they would draw over earlier
    // rows.
    float& y = position[1];
    char text[128];
    if (gConfig.player_render_position != 0) {
        const COORD3 p = GetPosition();
        Label(x, y, "Position:");
        std::snprintf(text, sizeof(text), " %.2f, %.2f, %.2f ", static_cast<double>(p.x), static_cast<double>(p.y),
                      static_cast<double>(p.z));
        Value(x, y, text);
        y += s;
        Label(x, y, "Rotation:");
        // The heading is held in radians and shown in degrees: 1.5707964 prints as 90.00.
        std::snprintf(text, sizeof(text), " %.2f", static_cast<double>(GetHeading() * RADIANS_TO_DEGREES));
        Value(x, y, text);
        y += s;
        // Together with the two steps above, this block uses four rows, two of text and two blank;
        // an s of 0.02 moves y by 0.08.
        y += 2.0f * s;
    }
    // Drawn at a fixed place on the screen, outside the cursor's flow, so y is left alone. Several
    // actors drawing it put the same text on the same spot.
    if (gDebugGodMode) cDebugRender::DrawScreenText(0.06f, 0.26f, VALUE_COLOUR, 1.0f, "God Mode:ON");
    const cAnimStateController* main = GetAnimController(MAIN_ANIM_CONTROLLER);
    if (gConfig.animation_show_states != 0 && main != nullptr) {
        Label(x, y, "Current Anim State:");
        Value(x, y, GetAnimStateDebugName(main->mCurrentState));
        y += 2.0f * s;
        Label(x, y, "Dest Anim State:");
        Value(x, y, GetAnimStateDebugName(main->mDesiredState));
        y += 2.0f * s;
    }
    const bool allControllers = gConfig.animation_show_info != 0;
    for (int32_t i = 0; i < NUM_ANIM_CONTROLLERS; ++i) {
        // With animation_show_info on, all controllers are listed; with only
        // animation_show_main_info on, just the main one; with both off, none.
        if (!allControllers && !(gConfig.animation_show_main_info != 0 && i == MAIN_ANIM_CONTROLLER)) continue;
        // The label is drawn before the controller is looked up, so a controller that is missing
        // or has no workspace still shows its name with nothing below it.
        Label(x, y, CONTROLLER_LABELS[i]);
        y += s;
        const cAnimStateController* controller = GetAnimController(i);
        const cAnimStateWorkspace* workspace = controller != nullptr ? controller->GetCurrentWorkspace() : nullptr;
        // The workspace gets x and y by themselves and hands back the new y, which has to be
        // stored or the next label would land on its text.
        if (workspace != nullptr) y = workspace->DebugDraw(x, y, s, false);
    }
    if (allControllers) y += s;
    const cHumanStatusInfo& status = GetStatusInfo();
    // An NPC's status display follows its name lines (cNPCActor::DrawDebug); drawn here too it would
    // show twice.
    if (!IsNPC()) status.DrawDebug(position, s);
    if (cActorComponents* components = GetComponents()) components->DrawGoalDebug(x, y, s);
    if (gConfig.render_props_info != 0) {
        Label(x, y, "Attached Props:");
        y += s;
        for (int32_t i = 0; i < tActorAttachments::NUM_ENTRIES; ++i) {
            const tActorAttachments::tEntry& entry = status.mAttachments.mEntries[i];
            // The kind is tested first, so an entry marked KIND_NONE is skipped whatever its prop
            // handle still holds.
            cDynamicProp* prop = entry.mKind != tActorAttachments::KIND_NONE ? entry.mProp.Get() : nullptr;
            if (prop == nullptr || !prop->IsReady() || prop->CheckFlag2(tPropFlags::FLAG2_HIDDEN)) continue;
            // The number is the attachment slot and not a running count, so skipped entries show
            // as gaps: with only slots 0 and 3 filled, the list reads Prop[0]: and Prop[3]:.
            std::snprintf(text, sizeof(text), "Prop[%d]:", i);
            Label(x, y, text);
            y += s;
            prop->DebugDraw(position, s);
        }
    }
    if (gConfig.vehicle_show_info != 0) {
        // The first hold slot wins, and the hand slot is asked only when that one is empty. The
        // number shown is the durability of this held prop, not of the vehicle handled in the next
        // block.
        const cDynamicProp* held = status.mHoldSlots[0].Get();
        if (held == nullptr) held = status.mAttachments.mHandSlot.Get();
        if (held != nullptr) {
            Label(x, y, "Weird Vehicle Health");
            std::snprintf(text, sizeof(text), "%3.2f", static_cast<double>(held->mDurability));
            Value(x, y, text);
            y += s;
        }
    }
    // vehicle_show_info controls only the seat and caption rows; the vehicle's own DebugDraw is
    // called for any vehicle the status returns.
    if (cVehicle* vehicle = status.GetVehicle()) {
        if (gConfig.vehicle_show_info != 0) {
            const int32_t seat = vehicle->GetSeatOfActor(this);
            std::snprintf(text, sizeof(text), "Seat # : %0d", seat);
            Label(x, y, text);
            y += s;
            // The first caption needs both the status' mVehicle to be this vehicle and the actor
            // to be inside. GetVehicle can return a vehicle for which one of these fails, and that
            // gets the second caption.
            Label(x, y,
                  status.mVehicle == vehicle && IsInVehicle() ? "Vehicle Actor Is In:"
                                                              : "Vehicle Actor Would Like To Go In:");
            y += s;
        }
        vehicle->DebugDraw(position, s);
    }
    // The grappling zombie's own read-out comes with the zombies' display; the label shows the link.
    if (gConfig.zombie_show_debug_info != 0 && status.mGrapple.GetGrapplingZombie() != nullptr) {
        Label(x, y, "Grappling Zombie:");
        y += s;
    }
    // Both kinds of line start from the heading vector, so neither is drawn while the heading
    // cache is not valid.
    if (mHeadingCacheValid) {
        const COORD3 from = GetPosition();
        const COORD3 heading = GetHeadingVector();
        // The heading is brought to length one, so the line is one world unit long whatever the
        // vector's size. A zero heading gives a line of no length.
        if (gConfig.actor_render_shoulder_facing_dir != 0) DrawWorldLine(from, from + UnitOf(heading));
        if (gConfig.zombie_render_grapple_windows != 0) {
            // Taking x before z measures the angle from the z axis towards x, which matches sin
            // for x and cos for z further down. A heading of (1, 0, 0) gives a quarter turn, and
            // sin and cos of that give the same direction back.
            const float a = std::atan2(heading.x, heading.z);
            const float w = gZombieGrappleWindowDegrees * 0.017453292f;
            // The first sign picks the side, a quarter turn either way from the heading; the
            // second picks which edge of that side's window to draw. With the heading at 0 and a
            // window of 60 degrees, the four lines lie at -120, -60, 120 and 60 degrees.
            constexpr int32_t SIDES[4][2] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};
            for (const auto& side : SIDES) {
                const float angle =
                    a + static_cast<float>(side[0]) * 1.5707964f + static_cast<float>(side[1]) * w * 0.5f;
                // The y part is zero, so the lines stay level at the height of the actor's
                // position.
                DrawWorldLine(from, from + COORD3(std::sin(angle), 0.0f, std::cos(angle)) * GRAPPLE_WINDOW_LENGTH);
            }
        }
    }
    if (gConfig.show_active_buffs != 0) {
        if (const cBuffTable* buffs = cBuffTable::ForPlayer(GetPlayerIndex())) buffs->DrawDebug();
    }
}

// The human display comes first and moves the cursor, and the NPC rows continue below it. It is
// drawn even when npc_show_debug_info is off, since that setting is tested only afterwards.
void cNPCActor::DrawDebug(float position[2], float s) {
    cHumanActor::DrawDebug(position, s);
    if (gFinal || gConfig.npc_show_debug_info == 0) return;
    // The rerodipath partner's read-out is its boss state info's.
    if (IsRerodipathNPC())
        if (const cNPCStatusInfo* npcStatus = GetNPCStatusInfo()) npcStatus->mBossStateInfo.DebugDisplay();
    const float x = position[0];
    float& y = position[1];
    char text[128];
    const cNPCItem* definition = GetCharacterDefinition();
    // An NPC without a character definition loses the name, behaviour, slot and action rows, but
    // its status info at the end is still drawn.
    if (definition != nullptr) {
        cDebugRender::DrawScreenText(x, y, VALUE_COLOUR, 1.0f, GetActorDisplayName(definition->mDisplayName));
        y += s;
        // A null name must not reach "%s", so a null or empty one is replaced by
        // UNKNOWN_DEBUG_NAME.
        std::snprintf(text, sizeof(text), "Behaviour : %s",
                      definition->GetName() != nullptr && definition->GetName()[0] != '\0' ? definition->GetName()
                                                                                           : UNKNOWN_DEBUG_NAME);
        cDebugRender::DrawScreenText(x, y, VALUE_COLOUR, 1.0f, text);
        y += s;
        // Both start at zero because the hook may not be installed. The heap size then stays zero
        // and the slot row is left out.
        uint32_t heap = 0;
        uint32_t geometry = 0;
        const uint32_t used = gActorSlotUsage != nullptr ? gActorSlotUsage(this, &heap, &geometry) : 0;
        if (heap != 0) {
            // Sizes are shown in units of 1024; dividing by a double keeps the fraction, so 1536
            // prints as 1.5K.
            std::snprintf(text, sizeof(text), "Slot : %.1fK of %.1fK, geometry %.1fK", used / 1024.0,
                          heap / 1024.0, geometry / 1024.0);
            cDebugRender::DrawScreenText(x, y, VALUE_COLOUR, 1.0f, text);
            y += s;
        }
        std::snprintf(text, sizeof(text), "Action Status: %s",
                      GetNPCActionStatusName(GetStatusInfo().mNPCActionStatus));
        cDebugRender::DrawScreenText(x, y, VALUE_COLOUR, 1.0f, text);
        y += s;
        y += s;
    }
    mNPCStatusInfo.DrawDebug(position, s);
}
