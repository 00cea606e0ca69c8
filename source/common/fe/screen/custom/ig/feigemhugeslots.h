// The giant three-reel machine's face: it takes the bets, draws the spin, sends every move to each
// machine of the session, turns its reels to the spin's symbols and pays the spinning player.
#pragma once

#include <cstdint>

#include "source/common/fe/screen/custom/ig/fecasinoscreen.h"
#include "source/common/fe/screen/custom/ig/feslotreels.h"

class cFEIGEMHugeSlots : public cFEIGEMMachineScreen {
public:
    static constexpr int32_t SCREEN_ID = 43;
    static constexpr int32_t AV_EVENT_MOVE = 47;
    enum eMove : int32_t { MOVE_BET_ONE = 0, MOVE_BET_MAX = 1, MOVE_SPIN = 2 };
    static constexpr int32_t NUM_REELS = 3;
    static constexpr int32_t STRIP = 8;
    static constexpr int32_t WILD = 7;
    static constexpr float REST_SPEED = 2.0f;
    static constexpr float SPEED_STEP = 0.5f;
    static constexpr int32_t FIRST_PART = 17;
    static constexpr int32_t LAST_PART = 19;

    // The symbol 0..7 of a reel (0..2) in a spin value.
    static int32_t Symbol(uint32_t spin, int32_t reel) { return static_cast<int32_t>((spin >> (8 * reel)) & 7u); }
    // The bet's multiplier of three symbols: 0 for a losing spin.
    static int32_t Multiplier(int32_t a, int32_t b, int32_t c);
    static int32_t Multiplier(uint32_t spin) { return Multiplier(Symbol(spin, 0), Symbol(spin, 1), Symbol(spin, 2)); }

    ~cFEIGEMHugeSlots() override;
    bool Init() override;
    bool HandleEvent(const tFEEventRecord& event, uint32_t flags) override;
    void OnAVEvent(const tAVEvent* event) override;

    bool IsSpinning() const { return mSpinning; }
    int32_t GetBet() const { return mBet; }
    const cFESlotReels& GetReels() const { return mReels; }

private:
    void Sound(const char* name);
    void SendMove(int32_t move, uint32_t spin, int32_t bet);
    void SetStopFrames(uint32_t spin);
    void Result();
    void EnableParts(bool enabled);

    cFESlotReels mReels;
    uint32_t mSpin = 0;
    int32_t mBet = 0;
    int32_t mTheme = -1;
    // The player whose spin runs: the win is theirs.
    int32_t mSpinUser = -1;
    bool mSpinning = false;
};
