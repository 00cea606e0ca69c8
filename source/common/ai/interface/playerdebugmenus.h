// The player debug menus: the quick menu, a four-page developer's menu on the hand-to-hand buttons that
// the player interface runs for each slot, and the material probe, a spinning fan of rays from the
// target finder that marks the collision materials around the player. Both draw through the debug
// renderer, and nothing of either runs while gFinal is on. Settings change in memory only.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"

class cDebugRender;
class cScene;
struct cRayCastHit;

// What the quick menu does to the game: the debug menu's actions and the quick step of the walking speed.
// Tests record them in place of the game's.
class cQuickMenuActions {
public:
    virtual ~cQuickMenuActions() = default;
    virtual void SpawnZombie(cScene* scene);
    virtual void SpawnGasZombie(cScene* scene);
    virtual void ToggleDebugLines();
    virtual bool AreDebugLinesOn() const;
    virtual void LookAtPreviousNPC(cScene* scene);
    virtual void LookAtPlayer(cScene* scene);
    virtual void LookAtNextNPC(cScene* scene);
    // On: the walking speed becomes its speed level's, the speed before it kept; off: the kept speed
    // comes back.
    virtual void ToggleQuickStep();
    virtual bool IsQuickStepOn() const { return mQuickStep; }

private:
    bool mQuickStep = false;
    float mStoredSpeed = 0.0f;
};
// Process wide; null restores the game's.
void SetQuickMenuActions(cQuickMenuActions* actions);
cQuickMenuActions& GetQuickMenuActions();

class cPlayerQuickMenu {
public:
    static constexpr int32_t NUM_PAGES = 4;
    static constexpr int32_t ACTION_OPEN = 91;
    static constexpr int32_t ACTION_PAGE_BACK = 92;
    static constexpr int32_t ACTION_PAGE_FORWARD = 93;
    // The hand-to-hand press actions the entries answer, and the drop that doubles a spawn.
    static constexpr int32_t BUTTON_Y = 79;
    static constexpr int32_t BUTTON_X = 80;
    static constexpr int32_t BUTTON_B = 81;
    static constexpr int32_t BUTTON_A = 82;
    static constexpr int32_t ACTION_DROP = 2;
    static constexpr float TEXT_X = 0.45f;
    static constexpr float TITLE_Y = 0.3f;
    static constexpr float PAGE_Y = 0.312f;
    static constexpr float ENTRY_Y = 0.34f;
    static constexpr float ENTRY_STEP = 0.018f;
    static constexpr const char* TITLE = "Quickie Menu v0.21";
    static constexpr const char* PAGE_LINE = "----------------------------------------- page %d/%d --";
    static constexpr float TITLE_COLOUR[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    static constexpr float ENTRY_COLOUR[4] = {0.7f, 0.8f, 1.0f, 1.0f};
    static constexpr float HIGHLIGHT_COLOUR[4] = {1.0f, 1.0f, 0.0f, 1.0f};

    // The frame's start, before the slots: the menu counts as shut until a slot holds it open.
    void BeginFrame() {
        // A menu that was not on screen last frame saw no button let go: the next press counts.
        if (!mShown)
            for (bool& held : mButtonHeld) held = false;
        mOpen = false;
        mShown = false;
    }
    // One slot's step, from the pressed bytes of its 95 actions: while the open action is held (behind
    // the debug-features lock, both settings and gFinal off) the menu is open; the first slot that
    // holds it in a frame steps the page, draws it and answers its buttons.
    void Update(const uint8_t* pressed, cScene* scene);
    static bool IsAllowed();
    bool IsOpen() const { return mOpen; }
    int32_t GetPage() const { return mPage; }
    void SetPage(int32_t page) {
        if (page >= 0 && page < NUM_PAGES) mPage = page;
    }

private:
    // An entry answers the frame its button goes down, not every frame it stays held (a held X would
    // spawn a zombie a frame and a held toggle flip a frame).
    bool IsNewPress(const uint8_t* pressed, int32_t button);

    int32_t mPage = 0;
    bool mOpen = false;
    bool mShown = false;
    // The entry buttons (Y, X, B, A) as the menu last saw them.
    bool mButtonHeld[4] = {};
};
// The one menu of every slot.
cPlayerQuickMenu& GetPlayerQuickMenu();

// The material probe of the target finder: off until enabled.
class cMaterialProbe {
public:
    static constexpr int32_t NUM_COLUMNS = 24;
    static constexpr int32_t NUM_ROWS = 24;
    // The ray's length at scale 1; the scale stretches it.
    static constexpr float RAY_LENGTH = 10.0f;
    static constexpr float ORIGIN_RAISE = 1.5f;
    static constexpr float MARK_SIZE = 0.01f;
    static constexpr float NORMAL_LENGTH = 0.05f;
    static constexpr float LEGEND_X = 0.1f;
    static constexpr float LEGEND_NONE_Y = 0.2f;
    static constexpr float LEGEND_Y = 0.225f;
    static constexpr float LEGEND_STEP = 0.025f;
    // Materials 0 to 13 have colours of their own; the others, and "None", the default colour.
    static constexpr int32_t NUM_COLOURED_MATERIALS = 14;
    static const float DEFAULT_COLOUR[4];
    static const float MATERIAL_COLOURS[NUM_COLOURED_MATERIALS][4];
    static const float* ColourOf(bool hasMaterial, int32_t material);

    // Degrees and degrees per second.
    float mAngle = 0.0f;
    float mSpinRate = 120.0f;
    float mHorizontalFan = 10.0f;
    float mVerticalFan = 90.0f;
    float mScale = 1.0f;
    bool mEnabled = false;
    bool mSpinning = true;
    bool mFromCamera = false;
    // 1 and 2 choose the world's first two query sets; any other value the third.
    int32_t mQuerySet = 0;

    // The turn of one frame: the angle advances by the spin rate, kept within 0..360.
    void Turn(float dt);
    // The unit direction of a ray of the fan around the forward direction: columns spread over the
    // horizontal fan around the current angle, rows over the vertical fan.
    COORD3 RayDirection(int32_t column, int32_t row, const COORD3& forward) const;
    float RayLength() const { return RAY_LENGTH * mScale; }
    void DrawLegend(cDebugRender& render) const;
    // A hit at the point: a small mark in the material's colour and a short line along the normal.
    void DrawHit(cDebugRender& render, const COORD3& point, const cRayCastHit& hit) const;
};
