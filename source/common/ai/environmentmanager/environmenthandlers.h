// The environment manager's answers to the AI's notifications about players and props: marks of a
// player who left, the reset of every prop, region and per-frame hooks, highlights and pick-ups, and
// the theatre's showings that its sign and the end of a movie read.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"
#include "source/common/ai/environmentmanager/theatreschedule.h"

class cDynamicProp;
class cEnvironmentManager;
class cGameActor;

inline constexpr int32_t MOVIE_SIGN_FIRST_TEXT = 2973;
inline constexpr int32_t MOVIE_SIGN_OTHER_TEXT = 50733;
inline constexpr int32_t MOVIE_SIGN_NOTHING_TEXT = 50764;
// The text of the theatre's sign for a showing index (-1: nothing shows).
int32_t GetMovieSignTextId(int32_t showing);
// The minutes the story clock moves on to reach the showing's end; never back, even on a clock that
// has run past 24.
int32_t GetMinutesToMovieEnd(const tMovieShowing& showing, int32_t clockHour, int32_t clockMinute);

// The showing being watched: who watches it, and where and which way that actor stood before.
struct tTheatreVisit {
    const tMovieShowing* mShowing = nullptr;  // null while no movie is watched
    cGameActor* mActor = nullptr;
    float mHeading = 0.0f;
    COORD3 mPosition{0.0f, 0.0f, 0.0f};
};
inline constexpr float MOVIE_END_CAMERA_PITCH = 0.5f;
inline constexpr int32_t MOVIE_END_AV_EVENT = 109;
// The camera listener's kind that takes mode 1 after a movie; every other kind takes mode 3.
inline constexpr int32_t MOVIE_END_LISTENER_KIND = 11;

// What the handlers ask of managers and game objects that are not the environment manager's own;
// tests install their own. The game answers the players, their index and placement, the minigame
// slot and the AV events (gameservices); every other neutral answer names the subsystem that will
// give it.
class cEnvironmentEventServices {
public:
    virtual ~cEnvironmentEventServices() = default;
    virtual cGameActor* GetPlayerActor(int32_t) { return nullptr; }
    // The combo station the actor's status records in use is left: its combination is given up.
    virtual void EndComboStationUse(cGameActor& actor);
    virtual cGameActor* GetHolder(const cDynamicProp& prop);
    // The prop forgets the actor that holds it.
    virtual void ForgetHolder(cDynamicProp&) {}
    // A use record of the game object in state 3 goes back to 0. No game object keeps a use record
    // yet: the minigame rules' props answer this.
    // The game object's reset; a portable prop held by a zombie is let go first.
    virtual void ResetGameObject(cDynamicProp& prop);
    // Every zone's static props restored: hidden parts cleared, bodies back in the world.
    virtual void RestoreZoneInstances() {}
    // A slot machine's meshes follow the Zovuzir power flag.
    virtual void RefreshPoweredLook(cDynamicProp& prop);
    // The prop's cached visibility is dropped and its model's visibility box computed again.
    virtual void RefreshVisibility(cDynamicProp&) {}
    // The player's highlighted prop: the player answers this.
    virtual cDynamicProp* GetHighlightedProp(int32_t) { return nullptr; }
    // Whether the minigame manager's active slot is in use.
    virtual bool IsMinigameSlotInUse() { return false; }
    // The player and flag a game object is told: the weapon family's animation bank request.
    virtual void SendExtensionCommand(cDynamicProp&, int32_t player, int32_t flag) { (void)player, (void)flag; }
    virtual int32_t GetPlayerIndex(const cGameActor*) { return -1; }
    // The local player's current trigger volume action, and its prompt: the player answers these.
    virtual int32_t GetLocalTriggerAction() { return -1; }
    virtual void SetLocalTriggerPrompt(int32_t) {}
    // The story clock's hour (past 24 after midnight) and minute; false while there is no clock. The
    // story clock answers these two.
    virtual bool GetStoryClock(int32_t& hour, int32_t& minute) { (void)hour, (void)minute; return false; }
    virtual void AdvanceStoryClock(int32_t days, int32_t hours, int32_t minutes, int32_t seconds) {
        (void)days, (void)hours, (void)minutes, (void)seconds;
    }
    // The end of a movie.
    virtual void PlaceActor(cGameActor&, const COORD3& position, float heading) { (void)position, (void)heading; }
    // The prestige points of a watched movie: its one-time award.
    virtual void RecordMovieWatched(cGameActor&, const tMovieShowing&) {}
    // The actor's own incapacitated query; the game answers this.
    virtual bool IsIncapacitated(const cGameActor&) { return false; }
    // The camera and its listener: the cameras answer these.
    virtual void SnapCamera(float heading, float pitch) { (void)heading, (void)pitch; }
    virtual int32_t GetCameraListenerKind() { return 0; }
    virtual int32_t GetCameraListenerMode() { return 0; }
    virtual void SetCameraListenerMode(int32_t mode, int32_t previous) { (void)mode, (void)previous; }
    virtual void DispatchAVEvent(int32_t) {}
};
void SetEnvironmentEventServices(cEnvironmentEventServices* services);
cEnvironmentEventServices& GetEnvironmentEventServices();

// A player left: props forget that player as holder, and lose the player's marks.
void ClearPlayerMarks(cEnvironmentManager& environment, int32_t player);
// Every prop that is neither kept through resets (FLAG 0x200000) nor debris is reset.
void ResetAllProps(cEnvironmentManager& environment);
// Placed props whose bounding cube overlaps the box look again at whether they are seen.
void OnRegionChanged(cEnvironmentManager& environment, const COORD3& boxMin, const COORD3& boxMax);
void RefreshSlotMachinePower(cEnvironmentManager& environment);
// The player's highlighted prop shows that player's mark alone.
void RefreshHighlight(cEnvironmentManager& environment, int32_t player);
void OnActorPickedUpProp(cGameActor* actor, cDynamicProp* prop);
void OnActorLetGoOfProp(cGameActor* actor, cDynamicProp* prop);
// The prop's game object is told the actor's player (4 with flag 1 while a minigame holds the slot).
void TellPropActorPlayer(cGameActor* actor, cDynamicProp* prop);
// The theatre sign's prompt, unless a movie is being watched.
void UpdateMovieSign(int32_t hour, int32_t minute, bool watching);
// The movie ends (finished: watched to its end): the actor stands where it stood, the camera looks
// its way, a finished movie moves the story clock on to the showing's end; the visit is over.
void EndMovie(tTheatreVisit& visit, bool finished);
