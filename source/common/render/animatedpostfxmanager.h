// Animated post effects: key-framed animations of the colour grading, vignette and camera blur values (an
// explosion's flash, a hit's desaturation, a cinematic's tint), defined in a text definition file and
// started by name, up to four at once. Main thread only.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"

class cTextNode;
class cAnimatedPostFXEvent;

// While set (it is at start), the combined camera blur's base is a fixed 0.2 rather than the lighting
// settings' own.
extern bool gFixedCombinedCameraBlur;

// The screen vignette scene rendering draws: how hard it falls off, how far out it starts and its
// colour. The cinematics move it; it is the base of the animated effects' vignette values.
struct tVignetteSettings {
    float mPower = 1.0f;
    float mRadius = 1.414f;
    COORD4 mColour{0.0f, 0.0f, 0.0f, 0.4f};
};
extern tVignetteSettings gVignetteSettings;

class cAnimatedPostFXManager {
public:
    static constexpr int32_t NUM_SLOTS = 4;
    static constexpr int32_t NO_SLOT = 0xFFFF;
    static constexpr int32_t INVALID_HANDLE = -1;
    static constexpr const char* EVENTS_PATH = "data/datafile/animated_postfx_events.txt";

    // The variables, in the order of their names ("saturation" ... "combined_camera_blur_scale", then
    // "tint" and "vignette_tint"); a juncture or clamp object names one of them.
    enum eFloatVariable : int32_t {
        SATURATION,
        CONTRAST,
        CONTRAST_MIDPOINT,
        VIGNETTE_POWER,
        VIGNETTE_RADIUS,
        VIGNETTE_ALPHA,
        COMBINED_CAMERA_BLUR_SCALE,
        NUM_FLOAT_VARIABLES
    };
    enum eCOORD3Variable : int32_t { TINT, VIGNETTE_TINT, NUM_COORD3_VARIABLES };
    // The variable slot a name binds to, -1 when it names none.
    static int32_t FindFloatVariable(uint32_t nameHash);
    static int32_t FindCOORD3Variable(uint32_t nameHash);

    using tCompletionCallback = void (*)(void* argument);

    // The one manager (the game state manager makes it at start-up).
    static cAnimatedPostFXManager* Create();
    static void Destroy();
    static cAnimatedPostFXManager* Instance() { return mInstance; }

    cAnimatedPostFXManager();
    ~cAnimatedPostFXManager();
    cAnimatedPostFXManager(const cAnimatedPostFXManager&) = delete;
    cAnimatedPostFXManager& operator=(const cAnimatedPostFXManager&) = delete;

    // Replaces every event with those of the file (read through the data file manager); false when it
    // cannot be read or has a syntax error (the events read before the error stay). Slots playing are
    // freed first.
    bool Load(const char* path);
    // The same over a text in memory, terminated at or after length.
    bool LoadText(const char* text, int32_t length, const char* path);
    // Checks every track: its junctures bound, of one class, to one variable and in time order. A track
    // that fails is asserted (the three checks) or logged (the order) and is not played.
    void UpdateForRender();

    // Starts the event whose name hashes (HashName) to the argument at the scene clock: played once
    // through, or held (its held section repeats until StopEvent). The play handle, -1 for no such
    // event, a handle whose lower half is NO_SLOT when all four slots play.
    int32_t PlayEvent(uint32_t nameHash);
    int32_t PlayEventHeld(uint32_t nameHash);
    // Releases a held event; the no-slot handle and a handle of an earlier play of the slot are ignored.
    void StopEvent(int32_t handle);
    // Frees every slot at once, calling no callback; the generations stay.
    void StopAllEvents();
    // Called with its argument when the play runs out; ignored like StopEvent.
    void SetCompletionCallback(int32_t handle, tCompletionCallback callback, void* argument);

    // The frame's values at the view's time in seconds (the clock the plays started on).
    void Evaluate(float time);
    // The colour matrix of the current values, for column vectors: contrast about the midpoint, then
    // saturation, then the tint.
    void BuildColourMatrix(MATRIX44& out) const;

    float GetFloat(int32_t variable) const;
    COORD3 GetCOORD3(int32_t variable) const;
    // A clamp object's range: every event's values of that variable stay within it.
    void SetFloatClamp(int32_t variable, float minimum, float maximum);
    void SetCOORD3Clamp(int32_t variable, const COORD3& minimum, const COORD3& maximum);

    int32_t GetEventCount() const;
    // The name hash of the n-th event of the file, 0 past the last.
    uint32_t GetEventName(int32_t n) const;
    // The event a slot plays (null when free) and whether it plays released.
    const cAnimatedPostFXEvent* GetSlotEvent(int32_t slot) const;
    // The name hash of the event a slot plays, 0 when it is free.
    uint32_t GetSlotEventName(int32_t slot) const;
    bool IsSlotReleased(int32_t slot) const;

private:
    struct tFloatVariable {
        float mValue = 0.0f;
        float mMin = 0.0f;
        float mMax = 1.0f;
        uint8_t mSet = 0;
    };
    struct tCOORD3Variable {
        COORD3 mValue{0.0f, 0.0f, 0.0f};
        COORD3 mMin{0.0f, 0.0f, 0.0f};
        COORD3 mMax{1.0f, 1.0f, 1.0f};
        uint8_t mSet = 0;
    };
    struct tSlot {
        const cAnimatedPostFXEvent* mEvent = nullptr;
        float mStartTime = 0.0f;
        int32_t mGeneration = 0;
        tCompletionCallback mCallback = nullptr;
        void* mArgument = nullptr;
        uint8_t mReleased = 0;
    };

    static void CollectNode(void* manager, cTextNode* node, int32_t depth);
    void DestroyEvents();
    int32_t Play(uint32_t nameHash, bool released);
    // The slot of a live handle, or -1.
    int32_t SlotOf(int32_t handle) const;
    void FreeSlot(tSlot& slot);
    void RestoreBaseValues();
    void EvaluateSlot(tSlot& slot, float time);

    tFloatVariable mFloats[NUM_FLOAT_VARIABLES];
    tCOORD3Variable mCOORD3s[NUM_COORD3_VARIABLES];
    tSlot mSlots[NUM_SLOTS];
    cAnimatedPostFXEvent* mEvents = nullptr;  // a chain through their sibling links
    cTextNode* mParsed = nullptr;             // the top-level objects of the file being read

    static cAnimatedPostFXManager* mInstance;
};
