// The cinematic object's finishing step: its events gathered in time order.
#include "source/common/cinematic/cinematic.h"

#include <algorithm>
#include <cmath>

#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/memory.h"
#include "source/common/cinematic/cinematicevents.h"

namespace {

// Times and durations come from the file: a value that is not a finite non-negative number would make
// the time order no order at all, so it reads as 0.
bool MendTime(float& value) {
    if (std::isfinite(value) && value >= 0.0f) return false;
    value = 0.0f;
    return true;
}

}  // namespace

cCinematic::~cCinematic() { delete[] mEvents; }

bool cCinematic::Finalise() {
    delete[] mEvents;
    mEvents = nullptr;
    mEventCount = 0;
    bool mended = MendTime(mDuration);
    int32_t count = 0;
    for (cAssetFactoryObject* child = GetFirstChild(); child != nullptr; child = child->GetNextSibling())
        if (child->GetType() == cCineEvent::CINE_EVENT_TYPE) ++count;
    if (count > 0) {
        // Cinematics load while a level plays, when the primary heap takes no permanent blocks.
        mEvents = new (MAP_CINEMATIC, 0, MEM_TEMP) cCineEvent*[count];
        if (mEvents == nullptr) {
            dbLog("[CINEMATIC] No room for the %d events of a cinematic; it plays without them\n", count);
            count = 0;
        }
    }
    int32_t filled = 0;
    for (cAssetFactoryObject* child = GetFirstChild(); child != nullptr && filled < count;
         child = child->GetNextSibling()) {
        if (child->GetType() != cCineEvent::CINE_EVENT_TYPE) continue;
        cCineEvent* event = static_cast<cCineEvent*>(child);
        mended = MendTime(event->mTime) || mended;
        mended = MendTime(event->mDuration) || mended;
        mEvents[filled++] = event;
    }
    mEventCount = filled;
    if (mended) dbLog("[CINEMATIC] A time or duration that is negative or no number reads as 0\n");
    std::stable_sort(mEvents, mEvents + mEventCount,
                     [](const cCineEvent* a, const cCineEvent* b) { return a->mTime < b->mTime; });
    return true;
}

void cCinematic::CopyValuesFrom(const cCinematic& other) {
    mDuration = other.mDuration;
    mExclusive = other.mExclusive;
    mHideZombies = other.mHideZombies;
    mRelativeCamera = other.mRelativeCamera;
    mFlushAudio = other.mFlushAudio;
    mLoop = other.mLoop;
    mSkippable = other.mSkippable;
    mIgnore = other.mIgnore;
    mIdle = other.mIdle;
    mLoadingScreenName.Set(other.mLoadingScreenName.GetText());
    mPreferedLevel.Set(other.mPreferedLevel.GetText());
    mIsStreamingWorldFixed = other.mIsStreamingWorldFixed;
    mStreamingWorldFixedPos = other.mStreamingWorldFixedPos;
    mStreamingWorldOn = other.mStreamingWorldOn;
    mCurrentTime = other.mCurrentTime;
    mPreviousTime = other.mPreviousTime;
    SetNameHash(other.GetNameHash());
    mPlayedName.Set(other.mPlayedName.GetText());
}

cAssetFactoryObject* CreateCinematic() { return CreateAssetObject<cCinematic>(); }
