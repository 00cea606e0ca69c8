// The quick menu's pages and actions, and the material probe's fan, legend and marks.
#include "source/common/ai/interface/playerdebugmenus.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "library/renderlib/common/debugrender.h"
#include "library/systemlib/common/debug.h"
#include "source/common/ai/physics/worldphysics.h"
#include "source/common/ai/playerai/playerai.h"
#include "source/common/core/config.h"
#include "source/common/debugmenu/debugmenu.h"
#include "source/common/storage/playerdatatracker.h"

// ---- Actions ----

void cQuickMenuActions::SpawnZombie(cScene* scene) { DebugSpawnZombieInFrontOfCamera(scene); }
void cQuickMenuActions::SpawnGasZombie(cScene* scene) { DebugSpawnGasZombie(scene); }
void cQuickMenuActions::ToggleDebugLines() { DebugToggleLines(); }

// Reads the state from the renderer instead of keeping a copy, so the menu's text also follows a
// change made elsewhere. Without a renderer the lines count as off.
bool cQuickMenuActions::AreDebugLinesOn() const {
    const cDebugRender* render = GetDebugRender();
    return render != nullptr && render->AreLinesEnabled();
}

void cQuickMenuActions::LookAtPreviousNPC(cScene* scene) { DebugCameraLookAtPreviousNPC(scene); }
void cQuickMenuActions::LookAtPlayer(cScene* scene) { DebugCameraLookAtPlayer(scene); }
void cQuickMenuActions::LookAtNextNPC(cScene* scene) { DebugCameraLookAtNextNPC(scene); }

// Switches between the player's own speed and the one from GetSpeedLevelSpeed. The own speed has
// to be stored before it is overwritten, since switching off puts back exactly that value; a speed
// set by other code in the meantime is lost then.
void cQuickMenuActions::ToggleQuickStep() {
    mQuickStep = !mQuickStep;
    if (mQuickStep) {
        mStoredSpeed = cPlayerDataTracker::GetPlayerSpeed();
        cPlayerDataTracker::SetPlayerSpeed(cPlayerDataTracker::GetSpeedLevelSpeed());
    } else {
        cPlayerDataTracker::SetPlayerSpeed(mStoredSpeed);
    }
}

namespace {

cQuickMenuActions gGameQuickMenuActions;
// Never null: SetQuickMenuActions puts the game's own object back when it is given null, so
// GetQuickMenuActions can dereference it unchecked.
cQuickMenuActions* gQuickMenuActions = &gGameQuickMenuActions;
cPlayerQuickMenu gPlayerQuickMenu;

// ---- The pages as data ----

// What an entry shows after its label: nothing, a setting (plain or inverted), or an action's state.
enum class eEntryState : int32_t { NONE, SETTING, INVERTED_SETTING, QUICK_STEP, LINES };
// What its button does.
enum class eEntryEffect : int32_t {
    SPAWN,
    SPAWN_SECOND,  // only with the drop held as well
    SPAWN_GAS,
    TOGGLE,  // the setting, and the paired one set to the same value
    QUICK_STEP,
    LINES,
    LOOK_PREVIOUS,
    LOOK_PLAYER,
    LOOK_NEXT,
};

using tSetting = uint8_t tConfig::*;

// One line of the menu. mText needs exactly one %s when mState is not NONE, because the text is
// then used as a format with StateText as its argument. mSetting must be set for the two setting
// states and for TOGGLE, which read through it without a check; mPaired may be null.
struct tEntry {
    int32_t mPage;
    int32_t mButton;
    const char* mText;
    eEntryState mState;
    eEntryEffect mEffect;
    tSetting mSetting;
    tSetting mPaired;
};

constexpr int32_t X = cPlayerQuickMenu::BUTTON_X;
constexpr int32_t Y = cPlayerQuickMenu::BUTTON_Y;
constexpr int32_t A = cPlayerQuickMenu::BUTTON_A;
constexpr int32_t B = cPlayerQuickMenu::BUTTON_B;

// Entries are drawn in table order within their page, so moving one moves its row. Two entries may
// share a button, and both then run: on page 0, X with the drop held picks the first two entries
// and spawns twice.
const tEntry ENTRIES[] = {
    {0, X, "[X] SPAWN ZOMBIE", eEntryState::NONE, eEntryEffect::SPAWN, nullptr, nullptr},
    {0, X, "[X+DD] SPAWN LOTSA ZOMBIES", eEntryState::NONE, eEntryEffect::SPAWN_SECOND, nullptr, nullptr},
    {0, Y, "[Y] IGNORE HUMANS: %s", eEntryState::SETTING, eEntryEffect::TOGGLE, &tConfig::zombies_ignore_all_humans,
     nullptr},
    {0, A, "[A] ATTACKS: %s", eEntryState::INVERTED_SETTING, eEntryEffect::TOGGLE, &tConfig::zombie_attack_disabled,
     nullptr},
    {0, B, "[B] GRAPPLES: %s", eEntryState::INVERTED_SETTING, eEntryEffect::TOGGLE, &tConfig::zombie_grapples_disabled,
     nullptr},
    {1, X, "[X] SPAWN GAS ZOMBIE", eEntryState::NONE, eEntryEffect::SPAWN_GAS, nullptr, nullptr},
    {1, Y, "[Y] QUICK STEP: %s", eEntryState::QUICK_STEP, eEntryEffect::QUICK_STEP, nullptr, nullptr},
    {1, A, "[A] GHOST MODE: %s", eEntryState::SETTING, eEntryEffect::TOGGLE, &tConfig::vardo_ghost_mode, nullptr},
    {1, B, "[B] MASSIVE BOSS DAMAGE: %s", eEntryState::SETTING, eEntryEffect::TOGGLE, &tConfig::massive_boss_damage,
     nullptr},
    {2, X, "[X] SKILL MOVES: %s", eEntryState::SETTING, eEntryEffect::TOGGLE, &tConfig::enable_all_skill_moves,
     nullptr},
    {2, Y, "[Y] ANIM INFO: %s", eEntryState::SETTING, eEntryEffect::TOGGLE, &tConfig::animation_show_states,
     &tConfig::animation_show_info},
    {2, A, "[A] EDGE DETECTOR DETAILS: %s", eEntryState::SETTING, eEntryEffect::TOGGLE,
     &tConfig::draw_edge_detector_lines, &tConfig::display_terrain_interaction_info},
    {2, B, "[B] DEBUG LINES: %s", eEntryState::LINES, eEntryEffect::LINES, nullptr, nullptr},
    {3, X, "[X] CAMERA LOOK AT PREVIOUS NPC", eEntryState::NONE, eEntryEffect::LOOK_PREVIOUS, nullptr, nullptr},
    {3, A, "[A] CAMERA LOOK AT VARDO", eEntryState::NONE, eEntryEffect::LOOK_PLAYER, nullptr, nullptr},
    {3, B, "[B] CAMERA LOOK AT NEXT NPC", eEntryState::NONE, eEntryEffect::LOOK_NEXT, nullptr, nullptr},
};

// Gives the raw state, before any inversion; StateText does the inverting. An entry without a
// state counts as off.
bool IsOn(const tEntry& entry) {
    switch (entry.mState) {
        case eEntryState::SETTING:
        case eEntryState::INVERTED_SETTING: return gConfig.*entry.mSetting != 0;
        case eEntryState::QUICK_STEP: return GetQuickMenuActions().IsQuickStepOn();
        case eEntryState::LINES: return GetQuickMenuActions().AreDebugLinesOn();
        case eEntryState::NONE: break;
    }
    return false;
}

// "Enabled" or "Disabled" after the state; a "disabled" setting reads "Disabled" when it is set.
const char* StateText(const tEntry& entry) {
    const bool on = IsOn(entry);
    // The label names the feature while the setting turns it off, so the answer is flipped: with
    // zombie_attack_disabled at 1, the line reads "ATTACKS: Disabled".
    const bool enabled = entry.mState == eEntryState::INVERTED_SETTING ? !on : on;
    return enabled ? "Enabled" : "Disabled";
}

// Carries out an entry's effect once. The calls go through GetQuickMenuActions, so a replacement
// object receives them as well, while settings are written straight to gConfig.
void Run(const tEntry& entry, cScene* scene) {
    cQuickMenuActions& actions = GetQuickMenuActions();
    switch (entry.mEffect) {
        case eEntryEffect::SPAWN:
        case eEntryEffect::SPAWN_SECOND: actions.SpawnZombie(scene); break;
        case eEntryEffect::SPAWN_GAS: actions.SpawnGasZombie(scene); break;
        case eEntryEffect::TOGGLE: {
            // Any value other than 0 counts as on and becomes 0, so the setting holds just 0 or 1
            // after a toggle.
            const uint8_t value = gConfig.*entry.mSetting != 0 ? 0 : 1;
            gConfig.*entry.mSetting = value;
            // The pair takes the new value and is not flipped by itself, so two settings that
            // differ come back into step: 0 and 1 both become 1.
            if (entry.mPaired != nullptr) gConfig.*entry.mPaired = value;
            break;
        }
        case eEntryEffect::QUICK_STEP: actions.ToggleQuickStep(); break;
        case eEntryEffect::LINES: actions.ToggleDebugLines(); break;
        case eEntryEffect::LOOK_PREVIOUS: actions.LookAtPreviousNPC(scene); break;
        case eEntryEffect::LOOK_PLAYER: actions.LookAtPlayer(scene); break;
        case eEntryEffect::LOOK_NEXT: actions.LookAtNextNPC(scene); break;
    }
}

void Draw(cDebugRender* render, float y, const float* colour, const char* text) {
    // Without a renderer the text is skipped, but the menu's buttons still do their work.
    if (render != nullptr)
        render->DrawText(cPlayerQuickMenu::TEXT_X, y, colour[0], colour[1], colour[2], colour[3], text, 0.0f, false,
                         1.0f);
}

}  // namespace

// Keeps only the pointer, so the object passed in must outlive its use here, or be replaced by a
// call with null first.
void SetQuickMenuActions(cQuickMenuActions* actions) {
    gQuickMenuActions = actions != nullptr ? actions : &gGameQuickMenuActions;
}

cQuickMenuActions& GetQuickMenuActions() { return *gQuickMenuActions; }

cPlayerQuickMenu& GetPlayerQuickMenu() { return gPlayerQuickMenu; }

// ---- The quick menu ----

bool cPlayerQuickMenu::IsAllowed() {
    // All four conditions must hold. Update asks on every call, so a change to one of them takes
    // effect without restarting the menu.
    return !gFinal && gDebugFeaturesLock == 0 && gConfig.enable_dev_only_debug_tiwwchnt != 0 &&
           gConfig.enable_quickie_debug_menu != 0;
}

// Turns a button that is down into a single press by comparing it with the state stored at the
// last call. Ask once per button and frame: a second call finds the button already held and
// answers false. Buttons outside BUTTON_Y to BUTTON_A have no stored state, and their value is
// passed on as it is.
bool cPlayerQuickMenu::IsNewPress(const uint8_t* pressed, int32_t button) {
    if (button < BUTTON_Y || button > BUTTON_A) return pressed[button] != 0;
    bool& held = mButtonHeld[button - BUTTON_Y];
    const bool down = pressed[button] != 0;
    const bool fresh = down && !held;
    held = down;
    return fresh;
}

// Handles the input and the drawing in one pass, and only while the open action is active in
// pressed. The array is indexed by action and button numbers, so it must reach as far as the
// highest one used here.
void cPlayerQuickMenu::Update(const uint8_t* pressed, cScene* scene) {
    if (pressed == nullptr || !IsAllowed() || !pressed[ACTION_OPEN]) return;
    mOpen = true;
    // One menu is on screen: a second slot holding it this frame only keeps it open.
    if (mShown) return;
    mShown = true;
    // Going back adds NUM_PAGES - 1 instead of taking 1 away, which keeps the left side of the %
    // from being negative: with four pages, page 0 goes to (0 + 3) % 4 = 3. If both directions are
    // pressed, back wins.
    if (pressed[ACTION_PAGE_BACK])
        mPage = (mPage + NUM_PAGES - 1) % NUM_PAGES;
    else if (pressed[ACTION_PAGE_FORWARD])
        mPage = (mPage + 1) % NUM_PAGES;
    cDebugRender* render = GetDebugRender();
    char line[96];
    Draw(render, TITLE_Y, TITLE_COLOUR, TITLE);
    // Pages count from 0 inside and from 1 on screen.
    std::snprintf(line, sizeof(line), PAGE_LINE, mPage + 1, NUM_PAGES);
    Draw(render, PAGE_Y, TITLE_COLOUR, line);
    bool fresh[4];
    // Read once before the loop, because entries can share a button and a second IsNewPress would
    // answer false. It also keeps the held state right for a button with no entry on this page,
    // such as Y on page 3.
    for (int32_t button = BUTTON_Y; button <= BUTTON_A; ++button) fresh[button - BUTTON_Y] = IsNewPress(pressed, button);
    int32_t row = 0;
    for (const tEntry& entry : ENTRIES) {
        if (entry.mPage != mPage) continue;
        const bool down = entry.mButton >= BUTTON_Y && entry.mButton <= BUTTON_A ? fresh[entry.mButton - BUTTON_Y]
                                                                                 : pressed[entry.mButton] != 0;
        const bool chosen = down && (entry.mEffect != eEntryEffect::SPAWN_SECOND || pressed[ACTION_DROP]);
        // Runs before the text is made, so the line already shows the new state in the frame of
        // the press.
        if (chosen) Run(entry, scene);
        if (entry.mState != eEntryState::NONE) {
            std::snprintf(line, sizeof(line), entry.mText, StateText(entry));
        } else {
            std::snprintf(line, sizeof(line), "%s", entry.mText);
        }
        // row counts only the entries of this page, so they are drawn without gaps wherever they
        // stand in the table.
        Draw(render, ENTRY_Y + ENTRY_STEP * static_cast<float>(row++), chosen ? HIGHLIGHT_COLOUR : ENTRY_COLOUR, line);
    }
}

// ---- The material probe ----

const float cMaterialProbe::DEFAULT_COLOUR[4] = {1.0f, 1.0f, 1.0f, 1.0f};
// Indexed by material number, so the order of the rows matters: a new material needs its row at
// its own number.
const float cMaterialProbe::MATERIAL_COLOURS[NUM_COLOURED_MATERIALS][4] = {
    {0.5f, 0.5f, 0.5f, 1.0f},    // Generic
    {0.8f, 0.8f, 0.75f, 1.0f},   // Cement
    {0.9f, 0.9f, 1.0f, 1.0f},    // Ceramic
    {0.55f, 0.35f, 0.2f, 1.0f},  // Dirt
    {0.8f, 0.3f, 0.8f, 1.0f},    // Fabric
    {0.2f, 0.6f, 0.2f, 1.0f},    // Foliage
    {0.6f, 0.9f, 1.0f, 1.0f},    // Glass
    {0.3f, 0.9f, 0.3f, 1.0f},    // Grass
    {0.7f, 0.6f, 0.5f, 1.0f},    // Gravel
    {0.3f, 0.4f, 0.9f, 1.0f},    // MetalHollow
    {0.1f, 0.2f, 0.6f, 1.0f},    // MetalSolid
    {0.0f, 0.5f, 1.0f, 1.0f},    // Water
    {0.9f, 0.6f, 0.2f, 1.0f},    // WoodHollow
    {0.6f, 0.4f, 0.1f, 1.0f},    // WoodSolid
};

// The pointer returned is to a static table and stays valid. No material, a negative number or one
// past the table gives the default white, so callers need no range check.
const float* cMaterialProbe::ColourOf(bool hasMaterial, int32_t material) {
    if (!hasMaterial || material < 0 || material >= NUM_COLOURED_MATERIALS) return DEFAULT_COLOUR;
    return MATERIAL_COLOURS[material];
}

void cMaterialProbe::Turn(float dt) {
    // A dt that is not finite would make mAngle NaN, and no later turn could bring it back.
    if (!mSpinning || !std::isfinite(dt)) return;
    // fmod keeps the sign of its first argument, hence the correction on the next line. From 350,
    // a step of 18 gives 368 and then 8; from 10, a step of -18 gives -8 and then 352.
    mAngle = std::fmod(mAngle + mSpinRate * dt, 360.0f);
    if (mAngle < 0.0f) mAngle += 360.0f;
}

// Builds a ray of the fan by turning forward into yaw and pitch, adding the offsets of the column
// and row, and turning the angles back into a vector. The result has length 1 whatever the length
// of forward.
COORD3 cMaterialProbe::RayDirection(int32_t column, int32_t row, const COORD3& forward) const {
    constexpr float RADIANS = 3.14159265f / 180.0f;
    const float length = forward.Length();
    // A forward of zero length has no direction to scale, so the fan then points along +z.
    const COORD3 unit = length > 0.0f ? forward * (1.0f / length) : COORD3(0.0f, 0.0f, 1.0f);
    const float baseYaw = std::atan2(unit.x, unit.z);
    // Rounding can leave unit.y a little above 1 or below -1, where asin would give NaN.
    const float basePitch = std::asin(std::clamp(unit.y, -1.0f, 1.0f));
    // Runs from -0.5 at the first column to 0.5 at the last, so the fan is centred on forward.
    // With five columns and a fan of 60 degrees, column 0 lies at -30, column 2 at 0 and column 4
    // at 30. There must be at least two columns, and two rows for the line below, or the division
    // is by zero.
    const float across = static_cast<float>(column) / static_cast<float>(NUM_COLUMNS - 1) - 0.5f;
    const float up = static_cast<float>(row) / static_cast<float>(NUM_ROWS - 1) - 0.5f;
    // The spin is added to the yaw alone, so the fan turns about the vertical axis and keeps its
    // pitch.
    const float yaw = baseYaw + (mAngle + mHorizontalFan * across) * RADIANS;
    const float pitch = basePitch + mVerticalFan * up * RADIANS;
    return COORD3(std::cos(pitch) * std::sin(yaw), std::sin(pitch), std::cos(pitch) * std::cos(yaw));
}

void cMaterialProbe::DrawLegend(cDebugRender& render) const {
    // The same colour that ColourOf gives a hit without a material, so this row explains those
    // marks.
    render.DrawText(LEGEND_X, LEGEND_NONE_Y, DEFAULT_COLOUR[0], DEFAULT_COLOUR[1], DEFAULT_COLOUR[2], DEFAULT_COLOUR[3],
                    "None", 0.0f, false, 1.0f);
    for (int32_t material = 0; material < NUM_GROUND_MATERIALS; ++material) {
        // Taken from ColourOf, as in DrawHit, so the legend and the marks cannot differ; a
        // material without a colour of its own is listed in white.
        const float* colour = ColourOf(true, material);
        render.DrawText(LEGEND_X, LEGEND_Y + LEGEND_STEP * static_cast<float>(material), colour[0], colour[1],
                        colour[2], colour[3], GroundMaterialName(material), 0.0f, false, 1.0f);
    }
}

// Marks a hit with a cross at the point and a line along the surface normal, both in the colour of
// the material.
void cMaterialProbe::DrawHit(cDebugRender& render, const COORD3& point, const cRayCastHit& hit) const {
    const float* colour = ColourOf(hit.mHasMaterial, hit.mMaterial);
    render.DrawCross(point, MARK_SIZE, colour, 0.0f, 0);
    // The excluding-materials query leaves the kit's normal as it is.
    const float length = hit.mNormal.Length();
    // Scaled to length 1 so that the line is NORMAL_LENGTH long for any normal: (0, 2, 0) becomes
    // (0, 1, 0). A zero normal is drawn along +z instead of being divided by 0.
    const COORD3 normal = length > 0.0f ? hit.mNormal * (1.0f / length) : COORD3(0.0f, 0.0f, 1.0f);
    render.DrawLineSimple(point, point + normal * NORMAL_LENGTH, colour, 0.0f, 0);
}
