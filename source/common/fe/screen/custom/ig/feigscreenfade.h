// The full-screen fades to and from black the game asks for, and the holding screen between game states
// that hands over to the in-game overlay once the game is ready.
#pragma once

#include <cstdint>

#include "library/frontendlib/common/fescreen.h"
#include "source/common/ai/avmanager/avevent.h"

class cFEWidget;

// What the fade and the transition ask of the game: the hub and the controller's state.
class cIGFadeWorld {
public:
    virtual ~cIGFadeWorld() = default;
    virtual void Listen(cAVListener* listener, bool on) = 0;
    virtual void SetControllerState(int32_t state) = 0;
};

class cFEIGScreenFade : public cFECustomScreen, public cAVListener {
public:
    static constexpr int32_t SCREEN_ID = 21;  // layout "ScreenFade"
    static constexpr int32_t NUM_FADES = 5;

    cFEIGScreenFade() = default;
    ~cFEIGScreenFade() override;

    static void SetDefaultWorld(cIGFadeWorld* world) { sDefaultWorld = world; }

    bool Init() override;
    void OnAVEvent(const tAVEvent* event) override;

private:
    cIGFadeWorld* mWorld = nullptr;
    bool mListening = false;
    cFEWidget* mFades[NUM_FADES] = {};

    static inline cIGFadeWorld* sDefaultWorld = nullptr;
    friend class cFEIGTransition;
};

class cFEIGTransition : public cFECustomScreen, public cAVListener {
public:
    static constexpr int32_t SCREEN_ID = 31;  // layout "IGTransition"
    static constexpr int32_t AV_GAME_READY = 3;
    static constexpr int32_t CONTROLLER_STATE_GAMEPLAY = 1;

    cFEIGTransition() = default;
    ~cFEIGTransition() override;

    static constexpr int32_t CONTROLLER_STATE_FRONT_END = 4;

    bool Init() override;
    bool Update() override;
    void OnAVEvent(const tAVEvent* event) override;

    // The screens the transition can hand over to instead of the overlay; each leaves this screen.
    void GoToWatch();
    void GoToPokerTable();
    void GoToGameOver();
    void GoToWatchPage(uint32_t pageHash);
    bool IsLeaving() const { return mLeaving; }

private:
    void Navigate(const char* target, const tFENavParams* params);

    cIGFadeWorld* mWorld = nullptr;
    bool mListening = false;
    bool mReady = false;
    bool mLeaving = false;
    cFEWidget* mText = nullptr;
};
