// The game's answers to the info bar: the AI manager's queue and hub, the real-time clock, the local
// player's grab, the combo-card table and the pictures of "data/frontend/combocards.tex".
#pragma once

#include "library/systemlib/common/bigfile.h"
#include "source/common/fe/screen/custom/ig/feighudinfobar.h"

class cGameHudInfoBarWorld : public cHudInfoBarWorld {
public:
    cMissionTimerDisplay* GetQueue() override;
    void Listen(cAVListener* listener, bool on) override;
    float GetRealSeconds() override;
    bool IsPlayerGrabbed() override;
    tStruggle GetStruggle(eStruggle which) override;
    bool IsKeyboardPrompt() override;
    bool GetComboCard(int32_t index, char* name, size_t size, int32_t* nameString) override;
    int32_t LoadCardPicture(const char* file) override;
    void ReleaseCardPicture(int32_t* texture, bool drawsDone) override;
    // Lets the pictures' archive go; the next picture reads it again.
    void CloseCardArchive();

private:
    cBigFile* CardArchive();

    // Read once: its header stays, each picture is read from it when shown.
    cBigFile mCards;
    bool mCardsTried = false;
};

void InstallHudInfoBarWorld();
void RemoveHudInfoBarWorld();
