// What the tests of the camera's users read of its shakes: while the probe lives the main view runs a
// logic camera of its own, so that the shakes its manager is given reach the view's evaluator.
#pragma once

#include "source/common/camera/cameralogiccomponents.h"
#include "source/common/camera/cameralogicevaluator.h"
#include "source/common/core/game.h"
#include "source/common/render/renderview.h"

namespace cameratest {

class cCameraShakeProbe {
public:
    // The game's main view, or the view given.
    explicit cCameraShakeProbe(cRenderView* view = nullptr) : mView(view) {
        if (cCameraLogicEvaluator* evaluator = Evaluator()) {
            evaluator->ReleaseModifiers();
            evaluator->SetActiveBehavior(&mCamera, tCameraBlend{});
        }
    }
    ~cCameraShakeProbe() {
        if (cCameraLogicEvaluator* evaluator = Evaluator()) {
            evaluator->ReleaseModifiers();
            if (evaluator->GetActiveBehavior() == &mCamera) evaluator->SetActiveBehavior(nullptr, tCameraBlend{});
        }
    }
    cCameraShakeProbe(const cCameraShakeProbe&) = delete;
    cCameraShakeProbe& operator=(const cCameraShakeProbe&) = delete;

    cCameraLogicEvaluator* Evaluator() const {
        cGame* game = cGame::Instance();
        cRenderView* view = mView != nullptr ? mView : game != nullptr ? game->GetViewport(cGame::MAIN_VIEWPORT) : nullptr;
        return view != nullptr ? view->GetCameraLogicEvaluator() : nullptr;
    }
    int32_t Count() const {
        const cCameraLogicEvaluator* evaluator = Evaluator();
        return evaluator != nullptr ? evaluator->GetModifierCount() : 0;
    }
    // The shake in the last taken slot; none without one.
    const cCameraShake* Last() const {
        const cCameraLogicEvaluator* evaluator = Evaluator();
        for (int32_t slot = cCameraLogicEvaluator::NUM_MODIFIERS - 1; evaluator != nullptr && slot >= 0; --slot)
            if (const auto* shake = dynamic_cast<const cCameraShake*>(evaluator->GetModifier(slot))) return shake;
        return nullptr;
    }

private:
    cRenderView* mView = nullptr;
    CameraBehavior mCamera;
};

}  // namespace cameratest
