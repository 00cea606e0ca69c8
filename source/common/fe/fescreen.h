// The front end's screens as the game side drives them: screens
// made by the factory from their layout file, activated and put into a numbered layer, and the event
// records the game hands a screen. The layouts and what a screen draws are the front end's; these
// screens keep every event they are handed, in order, so that what the game told them can be read.
#pragma once

#include <cstdint>

#include "library/systemlib/common/stringname.h"

// An event record for a screen: kind 3 carries a message name and a value.
struct tFEEventRecord {
    static constexpr int32_t KIND_MESSAGE = 3;
    static constexpr int32_t NAME_LENGTH = 32;
    int32_t mKind = KIND_MESSAGE;
    char mName[NAME_LENGTH] = {};
    int32_t mValue = 0;
};

class cFEScreen {
public:
    static constexpr int32_t NAME_LENGTH = 64;
    // The events kept; later ones are counted but not kept.
    static constexpr int32_t EVENT_CAPACITY = 64;

    explicit cFEScreen(const char* layout);

    const char* GetName() const { return mName; }
    void Activate() { mActive = true; }
    bool IsActive() const { return mActive; }
    // The screen's event handler.
    void HandleEvent(const tFEEventRecord& record);
    // A kind-3 message with its value.
    void SendMessage(const char* name, int32_t value);

    int32_t GetEventCount() const { return mEventCount; }
    // Null outside the events kept.
    const tFEEventRecord* GetEvent(int32_t index) const;

private:
    char mName[NAME_LENGTH] = {};
    bool mActive = false;
    int32_t mEventCount = 0;
    tFEEventRecord mEvents[EVENT_CAPACITY];
};

class cFEScreenFactory {
public:
    // A new screen of the layout; the caller owns it and gives it back to DestroyScreen. Null without a
    // layout name.
    static cFEScreen* CreateScreen(const char* layout);
    static void DestroyScreen(cFEScreen* screen);
    // The screens made and not yet destroyed.
    static int32_t GetLiveScreenCount() { return mLiveScreens; }

private:
    static inline int32_t mLiveScreens = 0;
};

class cFEScreenManagerBase {
public:
    static constexpr int32_t NUM_LAYERS = 32;
    // False for a layer outside 0..31; a screen already in the layer is replaced.
    static bool SetLayerScreen(int32_t layer, cFEScreen* screen);
    static cFEScreen* GetLayerScreen(int32_t layer);
    // Takes the screen out of every layer that holds it.
    static void RemoveScreen(const cFEScreen* screen);

private:
    static inline cFEScreen* mLayers[NUM_LAYERS] = {};
};
