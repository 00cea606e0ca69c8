// The theatre's movie schedule and the slide's end rules: which movie plays at a game-clock time,
// whether a movie was watched to its end, and where a nearby co-op partner lands after the slide.
#pragma once

#include <cstdint>

#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/math.h"

class cGameActor;
class cTriggerVolumeProp;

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

// What the theatre and slide actions ask of the rest of the game.
class cTheatreServices {
public:
    virtual ~cTheatreServices() = default;
    virtual void GetClock(int32_t& hour, int32_t& minute) = 0;
    // A PlayCinematic event for the player, sent Local-only.
    virtual void PlayCinematic(int32_t player, const char* cinematic, bool skippable) = 0;
    // The actor is turned away: the refusal notice, its held object stowed or dropped, the turn to
    // face away from the volume and the "DoorEvent" and "VardoEmoteNegative" sounds.
    virtual void TurnAway(cGameActor& actor, float awayHeading) = 0;
    virtual void PlaySlideSound(cGameActor& actor) = 0;
    virtual void SetVolumeTriggered(cTriggerVolumeProp& volume, bool triggered) = 0;
    // Bullets reset and the local player's active combo station left.
    virtual void OnExclusiveCinematic() = 0;
    virtual bool IsNetworkClient() = 0;
    // PostWatchMovieInTheatre, sent Normal.
    virtual void SendPostWatchMovie(bool watchedToEnd) = 0;
    virtual bool IsPausedForNetworkLoad() = 0;
    // Effect 64 above the actor, the one-time slide reward and the actor's movement state 3.
    virtual void FinishSlide(cGameActor& actor) = 0;
    // The co-op partner the slide takes along: only for a local actor, with a partner local to no
    // other machine; false otherwise.
    virtual bool GetSlidePartner(const cGameActor& actor, COORD3& partnerPosition) = 0;
    virtual void PlaceSlidePartner(const COORD3& position) = 0;
    virtual float RandomDegrees() = 0;  // 0 to 360
    virtual void FinishComboStationUse() = 0;
};

// The environment manager's theatre and slide interaction state and the trigger action and cinematic
// hooks that drive it.
class cTheatreActions {
public:
    explicit cTheatreActions(cTheatreServices& services) : mServices(services) {}
    void Reset();
    // Kinds 34 and 35; any other kind does nothing.
    void OnTriggerVolumeUsed(int32_t kind, cGameActor& actor, int32_t player, const COORD3& actorPosition,
                             float volumeHeading, cTriggerVolumeProp& volume);
    void OnCinematicStarts(uint32_t cinematicHash, bool exclusive);
    void OnCinematicEnds(uint32_t cinematicHash, bool exclusive, float elapsed, float length);

    int32_t GetCurrentMovie() const { return mCurrentMovie; }
    bool IsSlidePending() const { return mSlidePending; }
    uint32_t GetCurrentCinematic() const { return mCurrentCinematic; }
    uint32_t GetPreviousCinematic() const { return mPreviousCinematic; }

private:
    cTheatreServices& mServices;
    int32_t mCurrentMovie = -1;
    cGameActor* mActor = nullptr;
    float mVolumeHeading = 0.0f;
    COORD3 mActorPosition{0.0f, 0.0f, 0.0f};
    bool mSlidePending = false;
    uint32_t mCurrentCinematic = 0;
    uint32_t mPreviousCinematic = 0;
    cTriggerVolumeProp* mSlideVolume = nullptr;
};

