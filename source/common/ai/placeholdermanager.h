// The empty gameplay manager: an empty initialisation and update and every notification left at its
// default. The AI manager keeps two of them in its lists, and a manager whose own reactions are not
// written yet starts from it.
#pragma once

#include "source/common/ai/aiinterface.h"

class cScene;

class cPlaceholderManager : public cAIInterface {
public:
    explicit cPlaceholderManager(cScene* scene) : mScene(scene) {}

    void Init() override {}
    void Update(float) override {}

    cScene* GetScene() const { return mScene; }
    void SetScene(cScene* scene) { mScene = scene; }

private:
    cScene* mScene;
};
