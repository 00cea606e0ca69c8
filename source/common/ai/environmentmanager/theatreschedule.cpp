// The theatre's schedule and the slide's end rules.
#include "source/common/ai/environmentmanager/theatreschedule.h"

#include <cmath>

// Matches the game clock against the movie schedule and carries a theatre visit or a slide from
// the trigger volume to the end of its cinematic. OnTriggerVolumeUsed stores the movie or the
// pending slide with its actor and position, then starts the cinematic. OnCinematicEnds reads that
// state back to report the movie and finish the slide, so Reset in between drops both. The free
// functions hold the time and distance rules; effects on the game go through mServices.
int32_t FindPlayingMovie(int32_t hour, int32_t minute) {
    // The second modulo brings negative hours into 0..23 as well: 25 gives 1 and -1 gives 23. The
    // minute is not wrapped.
    const int32_t hourOfDay = ((hour % 24) + 24) % 24;
    const int32_t now = hourOfDay * 60 + minute;
    // The end minute is exclusive: at 14:29 now is 869 and the showing from 780 to 870 is found,
    // at 14:30 none is.
    for (int32_t i = 0; i < NUM_MOVIE_SHOWINGS; ++i)
        if (MOVIE_SCHEDULE[i].mStartMinute <= now && now < MOVIE_SCHEDULE[i].mEndMinute) return i;
    return -1;
}

bool IsWatchedToEnd(float elapsed, float length) { return std::fabs(length - elapsed) <= WATCHED_TO_END_TOLERANCE; }

bool IsPartnerNearSlideEnd(const COORD3& actor, const COORD3& partner) {
    COORD3 at = partner;
    if (std::fabs(at.y - actor.y) < SLIDE_PARTNER_RANGE) at.y = actor.y;
    return (at - actor).LengthSquared() < SLIDE_PARTNER_RANGE * SLIDE_PARTNER_RANGE;
}

COORD3 GetSlidePartnerPosition(const COORD3& actor, float angleDegrees) {
    // Degrees to radians. Angle 0 lands the partner along +z, 90 along +x, at the actor's height.
    const float angle = angleDegrees * 0.017453292f;
    return actor + COORD3(std::sin(angle) * SLIDE_PARTNER_RANGE, 0.0f, std::cos(angle) * SLIDE_PARTNER_RANGE);
}

void cTheatreActions::Reset() {
    mCurrentMovie = -1;
    mActor = nullptr;
    mVolumeHeading = 0.0f;
    mActorPosition = COORD3(0.0f, 0.0f, 0.0f);
    mSlidePending = false;
    mCurrentCinematic = 0;
    mPreviousCinematic = 0;
    mSlideVolume = nullptr;
}

void cTheatreActions::OnTriggerVolumeUsed(int32_t kind, cGameActor& actor, int32_t player,
                                          const COORD3& actorPosition, float volumeHeading,
                                          cTriggerVolumeProp& volume) {
    if (kind == THEATRE_ACTION_KIND) {
        int32_t hour = 0, minute = 0;
        mServices.GetClock(hour, minute);
        const int32_t movie = FindPlayingMovie(hour, minute);
        if (movie < 0) {
            mServices.TurnAway(actor, volumeHeading + PI);
            return;
        }
        mCurrentMovie = movie;
        mActor = &actor;
        mVolumeHeading = volumeHeading;
        mActorPosition = actorPosition;
        mServices.PlayCinematic(player, MOVIE_SCHEDULE[movie].mCinematic, true);
    } else if (kind == SLIDE_ACTION_KIND) {
        mSlideVolume = &volume;
        mServices.SetVolumeTriggered(volume, true);
        mSlidePending = true;
        mActor = &actor;
        mActorPosition = actorPosition;
        mServices.PlayCinematic(player, SLIDE_CINEMATIC, false);
        mServices.PlaySlideSound(actor);
    }
}

void cTheatreActions::OnCinematicStarts(uint32_t cinematicHash, bool exclusive) {
    mCurrentCinematic = cinematicHash;
    if (exclusive) mServices.OnExclusiveCinematic();
}

void cTheatreActions::OnCinematicEnds(uint32_t, bool exclusive, float elapsed, float length) {
    // The ending cinematic is the one OnCinematicStarts recorded; the hash passed in here is
    // ignored.
    mPreviousCinematic = mCurrentCinematic;
    mCurrentCinematic = 0;
    if (mCurrentMovie >= 0 && !mServices.IsNetworkClient())
        mServices.SendPostWatchMovie(IsWatchedToEnd(elapsed, length));
    if (mSlidePending) {
        // Cleared before the pause test, so a slide that ends during a network load is not
        // finished by a later cinematic.
        mSlidePending = false;
        if (!mServices.IsPausedForNetworkLoad()) {
            if (mActor != nullptr) {
                mServices.FinishSlide(*mActor);
                COORD3 partner;
                if (mServices.GetSlidePartner(*mActor, partner) && IsPartnerNearSlideEnd(mActorPosition, partner))
                    mServices.PlaceSlidePartner(GetSlidePartnerPosition(mActorPosition, mServices.RandomDegrees()));
            }
            if (mSlideVolume != nullptr) mServices.SetVolumeTriggered(*mSlideVolume, false);
            mSlideVolume = nullptr;
        }
    }
    if (!exclusive) mServices.FinishComboStationUse();
}

