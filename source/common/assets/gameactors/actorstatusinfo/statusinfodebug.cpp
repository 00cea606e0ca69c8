// The status info's development display (its switched text blocks) and the two ground probes whose
// answers the display and the movement read. The display reads state only.
#include "source/common/assets/gameactors/actorstatusinfo/statusinfodebug.h"

#include <cmath>
#include <cstdio>

#include "library/renderlib/common/debugrender.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/timer.h"
#include "platform/physics/physics.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/vehicle.h"
#include "source/common/animation/animationmanager.h"
#include "source/common/assets/assetfactoryobjects/item/actoritems.h"
#include "source/common/assets/assetfactoryobjects/item/weapon/playerweaponitem.h"
#include "source/common/assets/gameactors/actorstatusinfo/actorstatusinfo.h"
#include "source/common/assets/gameactors/actorstatusinfo/humanstatusinfo.h"
#include "source/common/assets/gameactors/actorstatusinfo/npcstatusinfo.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/core/game.h"
#include "source/common/core/scene.h"
#include "source/common/debugmenu/debugswitches.h"
#include "library/frontendlib/common/festringtable.h"
#include "source/common/render/renderview.h"

namespace {

// The position in this table is the damage code, so a new name in the middle would relabel the
// codes after it. With six names to a row, code 9 reads "vehicle", 15 "explosion" and 35
// "jumpkick". The explicit size makes a surplus name a compile error, but a missing one would
// leave a null pointer at the end.
constexpr const char* DAMAGE_KIND_NAMES[NUM_DAMAGE_KINDS] = {
    "meleelight",    "meleemedium",   "meleeheavy",    "thrownprop",   "bullet",        "weaponlight",
    "weaponmedium",  "weaponheavy",   "heavybluntobj", "vehicle",      "stomp",         "rerodipath",
    "flatten",       "specialized",   "knockback",     "explosion",    "particle_blob", "zombiehitzombie",
    "handsoff",      "facebreaker",   "bellyflop",     "elbowdrop",    "dropkick",      "supermanpunch",
    "haymaker",      "electrified",   "frozen",        "pickupzombie", "autoexplode",   "pushoff",
    "weaponambient", "fieldgoalkick", "bloodloss",     "door",         "dummy",         "jumpkick"};

// Indexed by riding mode, so the order has to match the values in the lean record: its default
// mode 1 reads "Idle".
constexpr const char* LEAN_STATE_NAMES[] = {"Wheelie", "Idle", "Accelerate", "Glide", "Brake"};

const float WHITE[4] = {1.0f, 1.0f, 1.0f, 1.0f};

// The front-end strings the survivor interaction line shows.
constexpr int32_t STRING_FOLLOWING = 12611;
constexpr int32_t STRING_PASSENGER = 12612;
constexpr int32_t STRING_CAN_INTERACT = 12613;
// The animation events the weapon block looks for.
constexpr uint32_t EVENT_IGNORE_BUTTON = 0x71b489e9u;
constexpr uint32_t EVENT_COMBO_WINDOW = 0x70230e89u;
// The probes: the start height above the actor and the length of the ray down (100 feet).
constexpr float PROBE_START = 0.2f;
constexpr float PROBE_LENGTH = 30.48037f;
constexpr float GROUND_NO_HIT = 99999.0f;
// ProbeSurfaceAhead has its own no-hit value, ten times the other, so a caller has to compare with
// the one that belongs to the probe it called.
constexpr float SURFACE_NO_HIT = 999999.0f;

// One line at the cursor, 0.05 to its left; the cursor moves down a line.
void Line(float position[2], float lineHeight, const char* text, float alpha = 1.0f) {
    const float colour[4] = {1.0f, 1.0f, 1.0f, alpha};
    // The shift to the left goes into the draw call only. The caller's x stays as it was, so lines
    // drawn one after another share the same left edge.
    cDebugRender::DrawScreenText(position[0] - 0.05f, position[1], colour, 1.0f, text);
    // The cursor is the caller's own array. This step is what lets the blocks stack without
    // knowing each other's size.
    position[1] += lineHeight;
}

// A text at a fixed place of the screen; the cursor stays.
void At(float x, float y, const char* text) { cDebugRender::DrawScreenText(x, y, WHITE, 1.0f, text); }

// Never answers null, so the result can go straight to the text drawing. A character definition
// decides first, even for a player; "Player" appears just for a player without one.
const char* ActorName(const cGameActor* actor) {
    if (actor == nullptr) return "";
    if (const cNPCItem* definition = actor->GetCharacterDefinition())
        return definition->GetName() != nullptr ? definition->GetName() : "";
    return actor->IsPlayer() ? "Player" : "";
}

// The weapon's name in the damage log: its item's display name, or what says why there is none.
const char* WeaponName(const cActorStatusInfo& status, int32_t propId) {
    // The id -1 means the hit had no prop, which is kept apart from an id that no longer leads to
    // one.
    if (propId == -1) return "NULL PROP";
    cScene* scene = status.mActor != nullptr ? status.mActor->GetGameScene() : nullptr;
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    cEnvironmentManager* environment = ai != nullptr ? ai->GetEnvironmentManager() : nullptr;
    cProp* prop = environment != nullptr ? environment->GetPropByInstanceId(propId) : nullptr;
    // The lookups above pass null along, so a status without an actor, scene, AI manager or
    // environment ends here too and reads the same as a prop that is gone.
    if (prop == nullptr) return "DESTROYED";
    const cDynamicProp* dynamic = static_cast<const cDynamicProp*>(prop->AsDynamicProp());
    const cPhysicsItem* item =
        dynamic != nullptr && dynamic->mItemDef != nullptr ? dynamic->mItemDef->As<cPhysicsItem>() : nullptr;
    // A prop that exists but has no physics item passes the id 0 and so shows the "Missing Name"
    // text.
    return GetItemDisplayName(item != nullptr ? item->mDisplayName : 0);
}

// The durability's change: the props keep no earlier durability to compare with yet, so it reads 0.
float DurabilityChange(const cDynamicProp& prop) {
    (void)prop;
    return 0.0f;
}

// The frame clock of the main camera view in seconds; the status's clock without that view.
float MainViewSeconds(const cActorStatusInfo& status) {
    cGame* game = cGame::Instance();
    const cRenderView* view = game != nullptr ? game->GetViewport(cGame::MAIN_VIEWPORT) : nullptr;
    // The clock is read from the view and not stored, so the answer can change source between
    // calls if the main view appears or goes.
    return view != nullptr ? static_cast<float>(TicksToSeconds(view->mClocks[0])) : status.Now();
}

}  // namespace

const char* GetDamageKindName(int32_t kind) {
    // The range test comes before the indexing and short-circuits, so a code such as -1 or 36
    // never reaches the table.
    return kind >= 0 && kind < NUM_DAMAGE_KINDS ? DAMAGE_KIND_NAMES[kind] : UNKNOWN_DEBUG_NAME;
}

const char* GetLeanStateName(int32_t mode) {
    // Counted from the table itself, so the accepted range follows when a name is added or
    // removed. With the five names it is 0 to 4.
    constexpr int32_t count = static_cast<int32_t>(sizeof(LEAN_STATE_NAMES) / sizeof(LEAN_STATE_NAMES[0]));
    return mode >= 0 && mode < count ? LEAN_STATE_NAMES[mode] : UNKNOWN_DEBUG_NAME;
}

const char* GetAnimStateDebugName(int32_t state) {
    // The lookup reports an unknown id with null. Turning it into text here lets callers hand the
    // result to a %s format unchecked.
    const char* name = cAnimationManager::GetAnimStateName(state);
    return name != nullptr ? name : UNKNOWN_DEBUG_NAME;
}

const char* GetActorDisplayName(int32_t nameId) {
    // The id 0 stands for no name and is answered without asking the string table.
    return nameId == 0 ? cFEStringTable::MISSING_NAME : cFEStringTable::GetString(nameId);
}

const char* GetItemDisplayName(int32_t nameId) { return GetActorDisplayName(nameId); }

const char* GetItemDescription(int32_t descriptionId) {
    // Same rule as for names but with its own fallback text, which is why this doesn't forward to
    // GetActorDisplayName.
    return descriptionId == 0 ? cFEStringTable::MISSING_DESCRIPTION : cFEStringTable::GetString(descriptionId);
}

void cActorStatusInfo::DrawDamageLog(float position[2], float lineHeight) const {
    char line[160];
    // This heading may show another clock than the one the entries below are aged on, so its
    // number can't simply be subtracted from theirs.
    std::snprintf(line, sizeof(line), "damage log %.2f", static_cast<double>(MainViewSeconds(*this)));
    Line(position, lineHeight, line);
    // The entries are stamped with the status's clock, so their age is measured on it.
    const float now = Now();
    // Counts drawn lines only; entries skipped below don't use up the limit.
    int32_t shown = 0;
    for (const tHitEntry& entry : mDamageLog.mEntries) {
        if (shown == MAX_DAMAGE_LOG_LINES) break;
        // A time of 0 marks an entry with nothing to show. The negated comparison also drops an
        // entry stamped at this very moment or later, so a fresh hit appears once the clock has
        // moved on.
        if (entry.mTime == 0.0f || !(entry.mTime < now)) continue;
        // Fades a line out over five seconds: an entry 2.5 seconds old gets 1 - 2.5 * 0.2 = 0.5,
        // and from 5 seconds on the clamp holds it at 0.
        float alpha = 1.0f - (now - entry.mTime) * 0.2f;
        alpha = alpha < 0.0f ? 0.0f : alpha > 1.0f ? 1.0f : alpha;
        // The returned length is 10 with the prefix and 0 without. The next call writes from that
        // offset, over the terminator, and gets only the room that is left, so a long weapon name
        // is cut off instead of overrunning the buffer.
        const int length = std::snprintf(line, sizeof(line), "%s", entry.mVictim == nullptr ? "TO ZOMBIE " : "");
        std::snprintf(line + length, sizeof(line) - static_cast<size_t>(length),
                      "< %.2f > at < %.2f > from < %s > < %s > ", static_cast<double>(entry.mAmount),
                      static_cast<double>(entry.mTime), WeaponName(*this, entry.mWeaponId),
                      GetDamageKindName(entry.mKey));
        Line(position, lineHeight, line, alpha);
        ++shown;
    }
}

void cActorStatusInfo::DrawAttachments(float position[2], float lineHeight) const {
    char line[160];
    Line(position, lineHeight, "PLAYER 1");
    for (const tActorAttachments::tEntry& entry : mAttachments.mEntries) {
        if (!entry.IsUsed()) continue;
        const char* text = nullptr;
        switch (entry.mKind) {
            case tActorAttachments::KIND_ACTOR: text = "--> Actor"; break;
            case tActorAttachments::KIND_PROP: {
                const cDynamicProp* prop = entry.mProp.Get();
                const int length = std::snprintf(line, sizeof(line), "    ---> %s",
                                                 prop != nullptr && prop->GetName() != nullptr ? prop->GetName() : "");
                // A prop in both hands names the left: that slot is asked first.
                const char* hand = mHoldSlots[HOLD_LEFT_HAND].Get() == prop    ? " (left hand)"
                                   : mHoldSlots[HOLD_RIGHT_HAND].Get() == prop ? " (right hand)"
                                                                               : "";
                std::snprintf(line + length, sizeof(line) - static_cast<size_t>(length), "%s", hand);
                // Points into the shared buffer, which must not be written again until the line
                // has been drawn below.
                text = line;
                break;
            }
            case tActorAttachments::KIND_VEHICLE: text = "    --> Vehicle"; break;
            case tActorAttachments::KIND_PUSHABLE: text = "    --> Pushable"; break;
            case tActorAttachments::KIND_ROLLABLE: text = "    --> Rollable"; break;
            case tActorAttachments::KIND_CANNON: text = "    --> Cannon"; break;
            // Continues the loop over the entries, not the switch, so a kind without a text leaves
            // no stray connector line either.
            default: continue;
        }
        // Drawn only after the switch has settled on a text, so a connector always has an entry
        // under it.
        Line(position, lineHeight, "    |");
        Line(position, lineHeight, text);
    }
}

void cActorStatusInfo::DrawDebug(float position[2], float lineHeight) const {
    // Leaves the cursor where it was, so a caller drawing further text sees no gap.
    if (gFinal) return;
    char line[160];
    const tStatusInfoDebugSwitches& on = gStatusInfoDebug;
    // Null for a status that isn't a human's. The blocks below either drop out or print 0 in that
    // case.
    const cHumanStatusInfo* human = AsHumanStatusInfo();
    const cDynamicProp* attachedVehicle = mAttachedVehicle.Get();
    if (on.mBike && attachedVehicle != nullptr) {
        Line(position, lineHeight, "Biker Warper Info :");
        cDynamicPropExtension* extension = attachedVehicle->GetExtension();
        // The attached prop may have no extension, or one that isn't a vehicle. The block still
        // appears then, with both values at 0.0.
        const cVehicle* vehicle = extension != nullptr ? extension->AsVehicle() : nullptr;
        std::snprintf(line, sizeof(line), "Current Steering: %.1f",
                      static_cast<double>(vehicle != nullptr ? vehicle->mSteeringAngle : 0.0f));
        Line(position, lineHeight, line);
        std::snprintf(line, sizeof(line), "Current Throttle: %.1f",
                      static_cast<double>(vehicle != nullptr ? vehicle->mThrottle : 0.0f));
        Line(position, lineHeight, line);
    }
    if (on.mDamageLog) DrawDamageLog(position, lineHeight);
    if (on.mAttachments) DrawAttachments(position, lineHeight);
    if (on.mCombo && human != nullptr) {
        std::snprintf(line, sizeof(line), "COMBO SEQ: %d", human->mComboCount);
        // Placed at a fixed spot, so switching this text on or off doesn't move the stacked
        // blocks.
        At(0.5f, 0.5f, line);
    }
    // The edge block needs the actor's edge helper, which the edge detector gives the actor; an actor
    // without one shows no edge block.
    if (on.mHealth && human != nullptr) {
        std::snprintf(line, sizeof(line), "vardo health: %f", static_cast<double>(GetHealth()));
        At(0.5f, 0.5f, line);
    }
    if (on.mGrapple) {
        if (human != nullptr && human->mGrapple.GetState() != ZOMBIEGRAPPLE_SEQUENCE_NONE) {
            Line(position, lineHeight, "Grapple :");
            const char* name = GetGrappleStateName(human->mGrapple.GetState());
            // The state name can come back empty, which would leave a bare label; the first
            // character is tested to print "?" instead.
            std::snprintf(line, sizeof(line), "Sequence :%s", name[0] != '\0' ? name : UNKNOWN_DEBUG_NAME);
            Line(position, lineHeight, line);
        }
        // Stands outside the sequence test, so both counts are shown even while no grapple runs.
        std::snprintf(line, sizeof(line), "Zombies Attacking :%d", human != nullptr ? human->mNearby.mTouchCount : 0);
        Line(position, lineHeight, line);
        std::snprintf(line, sizeof(line), "Zombies Chasing :%d", mChaserCount);
        Line(position, lineHeight, line);
    }
    if (on.mVehicle && attachedVehicle != nullptr) {
        std::snprintf(line, sizeof(line), "Durability(curr/delta): %2.2f, %2.2f",
                      static_cast<double>(attachedVehicle->mDurability),
                      static_cast<double>(DurabilityChange(*attachedVehicle)));
        Line(position, lineHeight, line);
        Line(position, lineHeight, "Actor Vehicle Info:");
        Line(position, lineHeight, "Lean State");
        const tBikeLeanRecord& lean = mWarp.mPose.mBikeLean;
        // The timer is used as the weight of the desired mode and clamped, so the two percentages
        // add up to 100. A timer of 0.25 prints 75% for the current mode and 25% for the desired
        // one.
        const float blend = lean.mTimer < 0.0f ? 0.0f : lean.mTimer > 1.0f ? 1.0f : lean.mTimer;
        std::snprintf(line, sizeof(line), "Current: %s [%3.0f%%]", GetLeanStateName(lean.mCurrent),
                      static_cast<double>((1.0f - blend) * 100.0f));
        Line(position, lineHeight, line);
        std::snprintf(line, sizeof(line), "Desired: %s [%3.0f%%]", GetLeanStateName(lean.mDesired),
                      static_cast<double>(blend * 100.0f));
        Line(position, lineHeight, line);
        // Compares addresses only and reads nothing through the ridden prop. The null test is kept
        // in front so that riding nothing counts as not standing.
        const bool standing = mRiddenProp != nullptr && static_cast<const void*>(mRiddenProp) == attachedVehicle;
        Line(position, lineHeight, standing ? "Standing On Vehicle" : "Not Standing On Vehicle");
    }
    if (on.mWeapon) {
        // Only the durability line depends on a held prop; the combo, button and pending attack
        // lines follow with empty hands too.
        if (const cDynamicProp* held = GetHeldProp()) {
            std::snprintf(line, sizeof(line), "Durability(curr/delta): %2.2f, %2.2f",
                          static_cast<double>(held->mDurability), static_cast<double>(DurabilityChange(*held)));
            Line(position, lineHeight, line);
        }
        Line(position, lineHeight, "Weapon Current Combo Sequence :");
        std::snprintf(line, sizeof(line), "%d", human != nullptr ? human->mComboSeqCounter : 0);
        Line(position, lineHeight, line);
        Line(position, lineHeight, "Button press :");
        Line(position, lineHeight, HasAnimEvent(EVENT_IGNORE_BUTTON) ? "Ignore" : "Register");
        Line(position, lineHeight, "Combo Window :");
        Line(position, lineHeight, HasAnimEvent(EVENT_COMBO_WINDOW) ? "Active" : "Inactive");
        Line(position, lineHeight, "Pending Attack :");
        if (mItemAction != nullptr) {
            std::snprintf(line, sizeof(line), "To: [%s]", GetAnimStateDebugName(mItemAction->mDesiredState));
            Line(position, lineHeight, line);
        } else {
            Line(position, lineHeight, "None");
        }
    }
    if (on.mCarriedActor) {
        Line(position, lineHeight, "Attached Actor:");
        // Without a carried actor the name is empty, and the cursor still moves down a line below
        // the heading.
        Line(position, lineHeight, ActorName(mCarriedActor.Get()));
    }
}

void cHumanStatusInfo::DrawDebug(float position[2], float lineHeight) const {
    // The shared blocks go first and advance the same cursor, so the survivor's text lands below
    // them.
    cActorStatusInfo::DrawDebug(position, lineHeight);
    if (gFinal || !gStatusInfoDebug.mSurvivorInteraction) return;
    cGameActor* survivor = mInteractionSurvivor;
    if (survivor == nullptr || survivor->mFlagged) return;
    Line(position, lineHeight, "Survivor Interaction");
    const cNPCItem* definition = survivor->GetCharacterDefinition();
    Line(position, lineHeight, GetActorDisplayName(definition != nullptr ? definition->mDisplayName : 0));
    const cNPCStatusInfo* npc = survivor->GetStatusInfo().AsHumanStatusInfo() != nullptr
                                    ? survivor->GetStatusInfo().AsHumanStatusInfo()->AsNPCStatusInfo()
                                    : nullptr;
    // The three tests run in order of priority and at most one line is drawn: a follower who is
    // also a passenger reads as following, and CanInteractWith is asked only when neither applies.
    if (npc != nullptr && npc->IsFollowerOf(mActor)) {
        Line(position, lineHeight, cFEStringTable::GetString(STRING_FOLLOWING));
    } else if (npc != nullptr && npc->IsCarriedAsPassenger(mActor)) {
        Line(position, lineHeight, cFEStringTable::GetString(STRING_PASSENGER));
    } else if (CanInteractWith(survivor)) {
        Line(position, lineHeight, cFEStringTable::GetString(STRING_CAN_INTERACT));
    }
}

namespace {

// A ray down from the start point; the hit fraction, or a negative value without a hit.
float CastDown(const COORD3& start, physics::tRayHit& hit) {
    const physics::cWorld* world = physics::cWorld::Get();
    // A missing world counts as a miss, so both probes answer their no-hit value instead of
    // failing.
    if (world == nullptr) return -1.0f;
    const physics::tVector from{start.x, start.y, start.z};
    const physics::tVector to{start.x, start.y - PROBE_LENGTH, start.z};
    if (!world->CastRayClosest(from, to, &hit)) return -1.0f;
    return hit.fraction;
}

}  // namespace

// Turns a hit fraction into the drop below the actor's position plus its height. Ground level with
// the actor is 0.2 below the start, a fraction of about 0.00656, which leaves just the height; a
// fraction of 0.1 with a height of 1.8 gives 3.048 - 0.2 + 1.8 = 4.648.
float cActorStatusInfo::ProbeAnswer(float fraction) const {
    // Players and NPCs are the human actors.
    const cHumanActor* human =
        mActor != nullptr && mActor->mRole != ROLE_NONE ? static_cast<const cHumanActor*>(mActor) : nullptr;
    const float height = human != nullptr ? human->GetHeight() : cHumanActor::DEFAULT_HEIGHT;
    return fraction * PROBE_LENGTH - PROBE_START + height;
}

float cActorStatusInfo::ProbeGround() {
    if (mActor == nullptr) return GROUND_NO_HIT;
    // An NPC probes every second frame and answers the kept value in between.
    if (IsNPC()) {
        // The flag flips on each call: a probing call sets it, the next one clears it and answers
        // the kept value. Requiring an earlier probe as well keeps the first call from answering
        // before a ray was cast.
        if (mGroundProbe.mSkip && mGroundProbe.mProbed) {
            mGroundProbe.mSkip = false;
            return mGroundProbe.mAnswer;
        }
        mGroundProbe.mSkip = true;
    }
    const COORD3 position = mActor->GetPosition();
    physics::tRayHit hit;
    // Starting 0.2 above the position keeps ground that is level with the actor, or slightly
    // higher, under the start of the ray.
    const float fraction = CastDown(COORD3(position.x, position.y + PROBE_START, position.z), hit);
    // Set before the hit is judged, because a miss is an answer worth keeping for the next call
    // too.
    mGroundProbe.mProbed = true;
    if (fraction < 0.0f) {
        // Only the answer changes on a miss. The point, normal and plane distance stay those of
        // the last hit, so a reader has to check the answer before using them.
        mGroundProbe.mAnswer = GROUND_NO_HIT;
        return mGroundProbe.mAnswer;
    }
    mGroundProbe.mPoint = COORD3(hit.position.x, hit.position.y, hit.position.z);
    mGroundProbe.mNormal = COORD3(hit.normal.x, hit.normal.y, hit.normal.z);
    // The last term of the plane equation, so that normal · p + distance is 0 for points on the
    // ground plane. A level floor at height 3 has the normal (0, 1, 0) and gives -3.
    mGroundProbe.mPlaneDistance =
        -(mGroundProbe.mNormal.x * mGroundProbe.mPoint.x + mGroundProbe.mNormal.y * mGroundProbe.mPoint.y +
          mGroundProbe.mNormal.z * mGroundProbe.mPoint.z);
    mGroundProbe.mAnswer = ProbeAnswer(fraction);
    return mGroundProbe.mAnswer;
}

// Casts afresh on each call and leaves the kept ground probe untouched, so it can be called at any
// point between ground probes.
float cActorStatusInfo::ProbeSurfaceAhead() const {
    if (mActor == nullptr) return SURFACE_NO_HIT;
    const COORD3 position = mActor->GetPosition();
    const float heading = mActor->GetHeading();
    // A heading of 0 looks along +z and a quarter turn along +x, hence the sine on x and the
    // cosine on z. The height is still taken from the actor's own position, so the answer compares
    // directly with the one from ProbeGround.
    const COORD3 start(position.x + std::sin(heading) * sProbeAheadDistance, position.y + PROBE_START,
                       position.z + std::cos(heading) * sProbeAheadDistance);
    physics::tRayHit hit;
    const float fraction = CastDown(start, hit);
    return fraction < 0.0f ? SURFACE_NO_HIT : ProbeAnswer(fraction);
}
