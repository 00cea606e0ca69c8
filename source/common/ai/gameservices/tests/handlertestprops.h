// Props with their game objects in a started game scene, for the tests of the handler services'
// game answers: each prop is made by the scene's environment manager under the instance id asked
// for, and its game object and the prop go again with the keeper.
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "source/common/ai/aimanager.h"
#include "source/common/ai/avmanager/avmanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/dynamicpropextension.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/propinstanceids.h"
#include "source/common/core/scene.h"

namespace handlertest {

class cPropKeeper {
public:
    explicit cPropKeeper(cScene& scene) : mScene(scene) {}
    ~cPropKeeper() { Clear(); }
    cPropKeeper(const cPropKeeper&) = delete;
    cPropKeeper& operator=(const cPropKeeper&) = delete;

    cEnvironmentManager& Environment() { return *mScene.GetAIManager()->GetEnvironmentManager(); }
    cDynamicProp* Make(const cBaseItem* item, const COORD3& at, int32_t rawId, float health = 10.0f,
                       const char* name = nullptr) {
        tDynamicPropParams params;
        params.mItem = item;
        params.mName = name;
        params.mPosition = at;
        params.mInstanceId = MakePropInstanceId(0, rawId);
        cDynamicProp* prop = Environment().CreateDynamicProp(params);
        if (prop == nullptr) return nullptr;
        prop->mTransform->mPosition = at;
        prop->mDurability = health;
        mProps.push_back(prop);
        return prop;
    }
    // The prop's game object of that class, kept until the keeper clears.
    template <typename T>
    T& Extend(cDynamicProp& prop) {
        auto object = std::make_unique<T>(&prop);
        T& made = *object;
        mExtensions.push_back(std::move(object));
        prop.SetExtension(&made);
        return made;
    }
    void Clear() {
        for (cDynamicProp* prop : mProps) prop->SetExtension(nullptr);
        mExtensions.clear();
        for (cDynamicProp* prop : mProps) Environment().DestroyPropByPointer(prop);
        mProps.clear();
    }

private:
    cScene& mScene;
    std::vector<cDynamicProp*> mProps;
    std::vector<std::unique_ptr<cDynamicPropExtension>> mExtensions;
};

// What the AV manager's hub dispatches, while it listens.
class cAVRecorder : public cAVListener {
public:
    struct tNotice {
        int32_t mId = 0;
        int32_t mValues[tAVEventData::NUM_VALUES] = {};
        COORD3 mPosition{0.0f, 0.0f, 0.0f};
        const void* mObject = nullptr;
    };
    explicit cAVRecorder(cScene& scene) : mAV(scene.GetAIManager()->GetAVManager()) {
        if (mAV != nullptr) mAV->AddListener(this);
    }
    ~cAVRecorder() override {
        if (mAV != nullptr) mAV->RemoveListener(this);
    }
    void OnAVEvent(const tAVEvent* event) override {
        tNotice notice;
        notice.mId = event->mId;
        if (const tAVEventData* data = event->GetData()) {
            for (int32_t i = 0; i < tAVEventData::NUM_VALUES; ++i) notice.mValues[i] = data->mValues[i];
            notice.mPosition = data->mPosition;
            notice.mObject = data->mObjects[0];
        }
        mNotices.push_back(notice);
    }
    // The notices of that id.
    std::vector<tNotice> Of(int32_t id) const {
        std::vector<tNotice> found;
        for (const tNotice& notice : mNotices)
            if (notice.mId == id) found.push_back(notice);
        return found;
    }

    cAVManager* mAV;
    std::vector<tNotice> mNotices;
};

}  // namespace handlertest
