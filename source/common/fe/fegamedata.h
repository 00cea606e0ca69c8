// The front end's own game data: the controller the front end follows (16 while none has claimed it)
// and the save-slot summaries the slot screens show, which are the options record's slot headers (the
// save fills them) and the other edition's headers a transfer read.
#pragma once

#include <cstdint>

struct tSaveSlotSummaryEntry;

class cFEGameData {
public:
    static constexpr int32_t NO_CONTROLLER = 16;
    static constexpr int32_t NUM_SLOTS = 3;
    static constexpr int32_t NO_SLOT = 3;

    static int32_t GetActiveController() { return mActiveController; }
    // A slot outside 0..15 is none.
    static void SetActiveController(int32_t slot) { mActiveController = slot >= 0 && slot < 16 ? slot : NO_CONTROLLER; }
    // Set while the options are being put back to their defaults for a new profile.
    static void SetOptionsResetFlag(bool on) { mOptionsReset = on; }

    // The summary of save slot 0..2 and of the other edition's slot 0..2; null outside or without an
    // options record.
    static const tSaveSlotSummaryEntry* GetSlotSummary(int32_t slot);
    static const tSaveSlotSummaryEntry* GetPrologueSummary(int32_t slot);
    // Every summary marked empty; the chosen and remembered slots become none.
    static void ForgetSlotSummaries();
    // The slot's summary money grows by the amount; nothing for a slot outside 0..2.
    static void AddMoney(int32_t slot, int32_t amount);
    // The slot the next save or load takes (3 for none), the slot last loaded, the other edition's
    // chosen slot; a value outside 0..2 is none.
    static int32_t GetChosenSlot();
    static void SetChosenSlot(int32_t slot);
    static int32_t GetRememberedLoadSlot();
    static int32_t GetChosenPrologueSlot();
    static void SetChosenPrologueSlot(int32_t slot);
    // The gamer tag the options record holds, "" without one.
    static const char* GetGamerTag();

private:
    static inline int32_t mActiveController = NO_CONTROLLER;
    static inline bool mOptionsReset = false;
};
