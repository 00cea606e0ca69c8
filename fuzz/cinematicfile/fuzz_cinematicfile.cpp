// Fuzz target of the cinematic file: arbitrary text through the definition parser into the cinematic
// family's class table (registration, the value checks, the events gathered and put in time order),
// then the cinematic of the file looked up as the cinematic manager does.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz/fuzzsupport.h"
#include "source/common/ai/environmentmanager/gameobjectfactory.h"
#include "source/common/assets/assetproperty.h"
#include "source/common/cinematic/cinematic.h"
#include "source/common/cinematic/cinematicevents.h"
#include "source/common/cinematic/cinematicobjectmanager.h"

namespace {

bool IsOrderable(float value) { return std::isfinite(value) && value >= 0.0f; }

cCinematicObjectManager* gCinematics = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::QuietStart();
    cGameObjectFactory::CreateInstance();
    // No archive is on disk where the target runs: only the texts it is given are read.
    gCinematics = new cCinematicObjectManager;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    std::vector<char> text = fuzzsupport::TerminatedText(data, size);
    gCinematics->LoadText(text.data(), "fuzz.txt");
    for (cAssetFactoryObject* object = gCinematics->GetRoot(); object != nullptr;
         object = cProtoAssetFactory::NextInWalk(object, nullptr)) {
        if (object->GetType() != cCinematic::TYPE) continue;
        const cCinematic* cinematic = static_cast<const cCinematic*>(object);
        fuzzsupport::Check(IsOrderable(cinematic->mDuration));
        for (int32_t i = 0; i < cinematic->GetEventCount(); ++i) {
            const cCineEvent* event = cinematic->GetEvent(i);
            fuzzsupport::Check(event != nullptr && event->GetType() == cCineEvent::CINE_EVENT_TYPE);
            fuzzsupport::Check(event->GetParent() == cinematic);
            fuzzsupport::Check(IsOrderable(event->mTime) && IsOrderable(event->mDuration));
            if (i > 0) fuzzsupport::Check(cinematic->GetEvent(i - 1)->mTime <= event->mTime);
        }
    }
    const cCinematic* found = gCinematics->FindCinematicOf("fuzz");
    fuzzsupport::Check(found == nullptr || found->GetType() == cCinematic::TYPE);
    gCinematics->Clear();
    ClearAssetProperties();
    return 0;
}
