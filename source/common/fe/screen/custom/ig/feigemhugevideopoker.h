// The giant video poker machine's face: five cards with their holds, the win message and the win and
// lose effects; the draw and the holds are sent to every machine of the session, and each machine pays
// its own player's bet.
#pragma once

#include <cstdint>

#include "source/common/ai/casinostate/casinostate.h"
#include "source/common/fe/screen/custom/ig/fecasinoscreen.h"

class cFEIGEMHugeVideoPoker : public cFEIGEMMachineScreen {
public:
    static constexpr int32_t SCREEN_ID = 41;
    static constexpr int32_t AV_EVENT_MOVE = 46;
    static constexpr int32_t MOVE_DRAW = 5;
    static constexpr int32_t NUM_CARDS = tHugeVideoPoker::NUM_CARDS;
    static constexpr int32_t ANIM_WIN = 703;
    static constexpr int32_t ANIM_LOSE = 701;
    static constexpr int32_t PART_DRAW = 2;
    static constexpr int32_t PART_FIRST_HOLD = 3;
    static constexpr int32_t PROMPT_DRAW = 0x1590;
    static constexpr int32_t PROMPT_DEAL = 0x164E;

    bool Init() override;
    bool Update() override;
    bool HandleEvent(const tFEEventRecord& event, uint32_t flags) override;
    void OnAVEvent(const tAVEvent* event) override;

    int32_t GetTheme() const { return mTheme; }
    float GetSoundPosition(int32_t axis) const { return axis >= 0 && axis < 3 ? mPosition[axis] : 0.0f; }
    int32_t GetLastPayout() const { return mLastPayout; }

private:
    tHugeVideoPoker* Machine() const;
    void Sound(const char* name);
    void SendMove(int32_t move);
    bool Draw(int32_t bet);
    void Payout(tHugeVideoPoker& machine);

    cFEWidget* mCards[NUM_CARDS] = {};
    cFEWidget* mHolds[NUM_CARDS] = {};
    cFEWidget* mWin = nullptr;
    cFEWidget* mLose = nullptr;
    cFEWidget* mMessage = nullptr;
    int32_t mTheme = -1;
    float mPosition[3] = {};
    int32_t mLastPayout = 0;
    // The finished hand has been settled: a later redraw of it pays nothing again.
    bool mSettled = false;
    bool mRedraw = false;
};
