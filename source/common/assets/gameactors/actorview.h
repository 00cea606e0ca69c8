// What an actor's render preparation and draws need of the view they draw into: the view's number
// (14 the main view, 15 the velocity pass), its frustum, the subjects of an object view, the render
// frame and the view's clock. The actor manager fills it from the render view; the actors do not
// depend on the scene renderer.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"

class cFrustum;

struct tActorView {
    static constexpr int32_t OBJECT_VIEW_KIND = 4;
    static constexpr int32_t MAIN_VIEW = 14;
    static constexpr int32_t VELOCITY_PASS = 15;
    static constexpr int32_t MAX_SUBJECTS = 2;
    // The view's number (the pass the draw goes to) and its kind (4: an object view of its subjects).
    int32_t mNumber = -1;
    int32_t mKind = 0;
    const cFrustum* mFrustum = nullptr;  // null: everything is in view
    const void* mSubjects[MAX_SUBJECTS] = {};
    uint32_t mFrameNumber = 0;
    float mSeconds = 0.0f;
    MATRIX44 mCamera;  // the camera's placement, for the previous view matrix
    bool IsMain() const { return mNumber == MAIN_VIEW; }
    bool HasSubject(const void* object) const { return mSubjects[0] == object || mSubjects[1] == object; }
};

// The model instance an actor draws with, as the character manager hands it out: null while it has
// none yet (pending set while a request is under way). Installed by the actor manager; without one an
// actor has no model and draws nothing.
class cModel;
class cGameActor;
using tActorModelRequest = cModel* (*)(const cGameActor* actor, bool* pending);
extern tActorModelRequest gActorModelRequest;
// The bytes the actor's registered character slot uses, with its heap size and geometry bytes (0 for an
// actor without one), for the actor debug display; set by the game beside the model request.
using tActorSlotUsage = uint32_t (*)(const cGameActor* actor, uint32_t* heapSize, uint32_t* geometryBytes);
extern tActorSlotUsage gActorSlotUsage;
