// One screen behind the save prompt, the retry menus, game over and the pause menu's save-and-quit
// dialog: a title and up to four options that save, load, start a new game plus, quit to the title or
// boot the co-op partner, by its mode. Game over plays its animation first. The menu holds the viewports
// while it shows, except behind the game-over animation, and settles every hold it took as it goes.
#pragma once

#include <cstdint>

#include "library/frontendlib/common/fescreen.h"
#include "source/common/fe/fesynchronizer.h"
#include "source/common/fe/screen/custom/ig/feigpausemaster.h"

class cFEText;
class cFEWidget;

class cFEIGAutoSave : public cFESyncedScreen {
public:
    static constexpr int32_t SCREEN_ID_AUTO_SAVE = 33;  // layout "IGAutoSave"
    static constexpr int32_t SCREEN_ID_GAME_OVER = 34;  // layout "IGGameOver"
    static constexpr int32_t TEXT_LENGTH = 128;
    static constexpr const char* VIEWPORT_NAME = "cFEIGAutoSave";
    static constexpr float RESUSPEND_SECONDS = 5.0f;
    static constexpr int32_t INPUT_BACK = 20;
    // The dialog factory's block names the pause menu's dialog by its first word.
    static constexpr int32_t DIALOG_BLOCK = 4;
    static constexpr int32_t EXIT_VALUE = 16;
    enum eMode : int32_t {
        MODE_SAVE = 0,
        MODE_RETRY = 1,
        MODE_GAME_OVER = 2,
        MODE_GAME_OVER_STILL = 3,
        MODE_PAUSE_DIALOG = 4,
        MODE_RETRY_OTHER = 5,
        MODE_NONE = 6
    };
    static constexpr int32_t NUM_OPTIONS = 4;

    static void SetDefaultWorld(cIGPauseWorld* world) { sDefaultWorld = world; }

    // Suspends the viewports under "cFEIGAutoSave".
    cFEIGAutoSave();
    ~cFEIGAutoSave() override;

    bool Init() override { return true; }
    bool Enter(const tFENavParams* params) override;
    bool Update() override;
    bool HandleInput(int32_t code, int32_t slot) override;
    bool HandleEvent(const tFEEventRecord& event, uint32_t flags) override;

    void CloseWithoutBoot();
    void QuitFromFail();
    void ResumeAfterCommit();

    int32_t GetMode() const { return mMode; }
    int32_t GetLastOption() const { return mLastOption; }
    bool IsAnimating() const { return mAnimating; }
    bool IsResuspendPending() const { return mResuspendPending; }
    const char* GetDialogueText() const { return mDialogueText; }

private:
    void BuildMenu();
    void BuildGameOverMessage(const char** title);
    void Option(int32_t n);
    void Navigate(const char* target, int32_t a, int32_t b);
    void ShowDialog(uint32_t key, const char* text = nullptr);
    void SetDescription(int32_t id);
    bool IsNetworkClient() const;
    bool IsGameOver() const { return mMode == MODE_GAME_OVER || mMode == MODE_GAME_OVER_STILL; }
    bool IsRetry() const { return mMode == MODE_RETRY || mMode == MODE_RETRY_OTHER; }
    const char* String(int32_t id) const;

    cIGPauseWorld* mWorld = nullptr;
    int32_t mMode = MODE_NONE;
    int32_t mLastOption = NUM_OPTIONS;
    cFEWidget* mOptions[NUM_OPTIONS] = {};
    cFEText* mOptionTexts[NUM_OPTIONS] = {};
    cFEText* mDialogue = nullptr;
    cFEText* mDescText = nullptr;
    cFEWidget* mBack = nullptr;
    bool mAnimating = false;
    bool mNewGamePlusCommitted = false;
    bool mTimeUp = false;
    bool mResuspendPending = false;
    float mEnterTime = 0.0f;
    char mMessageText[TEXT_LENGTH] = {};
    char mDialogueText[TEXT_LENGTH] = {};
    char mBootText[TEXT_LENGTH] = {};

    static inline cIGPauseWorld* sDefaultWorld = nullptr;
};
