// The hangman battle: the players against the hangman, who catches his victims with a noose. The
// battle owns the noose's rope rig for as long as it runs; the "HangmanNooseAction" event drives it.
#pragma once

#include "source/common/ai/battlemanager/battleinterface.h"

class cBattleHangman : public cBattleInterface {
public:
    explicit cBattleHangman(cScene* scene) : cBattleInterface(scene) {}
    explicit cBattleHangman(const tBattleRecord& record) : cBattleInterface(record) {}
    ~cBattleHangman() override;

    // Makes the rope rig once, switched off and with no actors until the boss logic takes it up.
    void OnStart() override;
    // The rig steps every frame while it exists.
    void UpdateBattle(float dt) override;
    // The rig goes with the battle's end.
    void OnEnd() override;
    cHangmanNooseRig* GetNooseRig() override { return mNoose; }

private:
    void DestroyNoose();

    cHangmanNooseRig* mNoose = nullptr;
};
