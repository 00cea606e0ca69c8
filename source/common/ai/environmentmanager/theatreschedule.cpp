// The theatre's schedule and the slide's end rules.
#include "source/common/ai/environmentmanager/theatreschedule.h"

#include <cmath>

int32_t FindPlayingMovie(int32_t hour, int32_t minute) {
    const int32_t hourOfDay = ((hour % 24) + 24) % 24;
    const int32_t now = hourOfDay * 60 + minute;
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
    const float angle = angleDegrees * 0.017453292f;
    return actor + COORD3(std::sin(angle) * SLIDE_PARTNER_RANGE, 0.0f, std::cos(angle) * SLIDE_PARTNER_RANGE);
}
