// The theatre's movie schedule and the slide's end rules: which movie plays at a game-clock time,
// whether a movie was watched to its end, and where a nearby co-op partner lands after the slide.
#pragma once

#include <cstdint>

#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/math.h"

struct tMovieShowing {
    int32_t mStartMinute;  // of the day
    int32_t mEndMinute;
    int32_t mPoints;
    const char* mCinematic;
    uint32_t mCinematicHash;
};

inline constexpr int32_t NUM_MOVIE_SHOWINGS = 6;
inline constexpr tMovieShowing MOVIE_SCHEDULE[NUM_MOVIE_SHOWINGS] = {
    {13 * 60, 14 * 60 + 30, 2000, "watch_movie_comedy", HashName("watch_movie_comedy")},
    {15 * 60, 16 * 60 + 30, 2000, "watch_movie_romance_drama", HashName("watch_movie_romance_drama")},
    {17 * 60, 18 * 60 + 30, 2000, "watch_movie_action", HashName("watch_movie_action")},
    {19 * 60, 20 * 60 + 30, 2000, "watch_movie_scifi", HashName("watch_movie_scifi")},
    {21 * 60, 22 * 60 + 30, 2000, "watch_movie_horror", HashName("watch_movie_horror")},
    {0, 60 + 30, 10000, "watch_movie_timeshare", HashName("watch_movie_timeshare")},
};

inline constexpr int32_t THEATRE_ACTION_KIND = 34;
inline constexpr int32_t SLIDE_ACTION_KIND = 35;
inline constexpr const char* SLIDE_CINEMATIC = "enviro_pp_grotto_slide";
inline constexpr float WATCHED_TO_END_TOLERANCE = 0.02f;
inline constexpr float SLIDE_PARTNER_RANGE = 2.0f;
inline constexpr int32_t SLIDE_END_EFFECT = 64;
inline constexpr int32_t SLIDE_REWARD = 10000;
inline constexpr int32_t SLIDE_REWARD_STRING = 2937;

// The showing at hour and minute (hours from 24 on count from 0 again); -1 when none plays.
int32_t FindPlayingMovie(int32_t hour, int32_t minute);
// Whether the cinematic ended within 0.02 seconds of its length.
bool IsWatchedToEnd(float elapsed, float length);
// Whether a partner at that position is near enough to be taken along: less than 2.0 from the actor,
// the heights counting as one when they differ by less than 2.0.
bool IsPartnerNearSlideEnd(const COORD3& actor, const COORD3& partner);
// Where the partner lands: 2.0 from the actor, turned about the vertical axis by the angle (degrees).
COORD3 GetSlidePartnerPosition(const COORD3& actor, float angleDegrees);
