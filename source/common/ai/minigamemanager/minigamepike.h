// The pike minigame: launchers fire zombies into the air, each announces a drop point on the arena's
// floor, the players plant their pikes there and race through button sequences, and the best at a drop
// point catches the falling zombie. The host (or the lone machine) makes every random choice and every
// verdict and announces it as a PikeEvent; every machine applies the events in OnPikeEvent and reports
// only its own player. What the pike asks of the arena (its volumes, launchers, zombies, actors, input
// and markers) goes through the pike world, which the game installs.
#pragma once

#include <cstdint>

#include "library/systemlib/common/hash.h"
#include "source/common/ai/minigamemanager/minigameinterface.h"

// What the pike needs of the arena: the nine drop point volumes, the ten launchers, the zombies it
// launches, drops and catches, the players' actors, the local player's buttons and the two markers.
// Zombies are named by their index in the zombie manager's array, -1 for none.
class cPikeWorld {
public:
    // A zombie's ragdoll as the pike sees it.
    static constexpr int32_t RAGDOLL_GONE = -1;  // no zombie (freed, or never made)
    static constexpr int32_t RAGDOLL_NONE = 0;   // an active zombie without a ragdoll
    static constexpr int32_t RAGDOLL_WAITING = 2;  // a zombie not posed yet: no ragdoll can start from it
    static constexpr int32_t RAGDOLL_STARTED = 1;
    static constexpr int32_t RAGDOLL_ACTIVE = 3;

    virtual ~cPikeWorld() = default;
    // The volume "drop_point%02d" of the index: false without one, else its position.
    virtual bool FindDropPoint(cScene* scene, int32_t index, COORD3* position) = 0;
    // The volume moves there; an inactive volume holds no drop.
    virtual void PlaceDropPoint(cScene* scene, int32_t index, const COORD3& position, bool active) = 0;
    virtual bool DropPointContains(cScene* scene, int32_t index, const COORD3& point) = 0;
    // The prop "zombie_launcher%02d" of the index exists.
    virtual bool FindLauncher(cScene* scene, int32_t index) = 0;
    // The launcher plays its firing animation; its launch node's position and +z axis go out.
    virtual bool FireLauncher(cScene* scene, int32_t index, COORD3* node, COORD3* forward) = 0;
    // A randomized zombie of the body type at the position, held by the minigame; -1 when none is made.
    virtual int32_t CreateZombie(cScene* scene, int32_t bodyType, const COORD3& position) = 0;
    virtual void SetZombieHeld(cScene* scene, int32_t zombie, bool held) = 0;
    virtual int32_t GetRagdollState(cScene* scene, int32_t zombie) = 0;
    // The zombie stops and goes limp (its record marked ragdolled); then the ragdoll is activated.
    virtual void StartRagdoll(cScene* scene, int32_t zombie) = 0;
    virtual void ActivateRagdoll(cScene* scene, int32_t zombie) = 0;
    // Where the zombie is and its ragdoll's squared linear speed; false without the zombie.
    virtual bool GetZombieMotion(cScene* scene, int32_t zombie, COORD3* position, float* speedSq) = 0;
    virtual void ApplyImpulse(cScene* scene, int32_t zombie, const COORD3& linear, const COORD3& angular) = 0;
    // The limb of the zombie's limb table that the point strikes, 0 to 7; 8 for none.
    virtual int32_t ApplyLimbHit(cScene* scene, int32_t zombie, const COORD3& point) = 0;
    // The zombie's limbs of the bits burst off.
    virtual void ExplodeLimbs(cScene* scene, int32_t zombie, uint32_t limbBits) = 0;
    // Back to the zombie manager.
    virtual void ReleaseZombie(cScene* scene, int32_t zombie) = 0;
    // The zombie goes onto the winner's pike: updating, drawn, attached, the winner's grappled zombie,
    // and the winner asked for the catch.
    virtual void CatchZombie(cScene* scene, int32_t zombie, int32_t winner) = 0;
    // The winner's per-player attribute record counts a won drop point.
    virtual void CountWin(cScene* scene, int32_t winner) = 0;
    // A losing participant turns to the winner.
    virtual void ReactToWinner(cScene* scene, int32_t player, int32_t winner) = 0;
    // The player's human status holds its minigame blend at 0 while the pike runs.
    virtual void HoldPlayerBlend(cScene* scene, int32_t player) = 0;
    // The player's actor's position; false without an actor.
    virtual bool GetPlayerPosition(cScene* scene, int32_t player, COORD3* out) = 0;
    // What the verdict's reaction left in the actor's status goes.
    virtual void ClearReaction(cScene* scene, cGameActor* actor) = 0;
    // The actor has an animation request still waiting.
    virtual bool HasPendingAnimation(cScene* scene, int32_t player) = 0;
    // The local player's minigame buttons this frame: the highest pressed (0 A, 1 B, 2 X, 3 Y) and how
    // many are pressed.
    virtual void ReadButtons(cScene* scene, int32_t* pressed, int32_t* count) = 0;
    // The front end's screen hears a correct press.
    virtual void ShowPikeSuccess() {}
    // The local player gets a pike of the item "MinigamePike" in its colour on every machine; false
    // without the item.
    virtual bool GivePike(cScene* scene, int32_t colourIndex) = 0;
    // The two markers' model instances: made at setup, released at cleanup, drawn each render.
    virtual void CreateMarkers(cScene* scene) = 0;
    virtual void ReleaseMarkers(cScene* scene) = 0;
    virtual void DrawMarker(cScene* scene, int32_t marker, const COORD3& position, float scale, float spinA,
                            float spinB) = 0;
};
void SetPikeWorld(cPikeWorld* world);
cPikeWorld* GetPikeWorld();

class cMiniGamePike : public cMiniGameInterface {
public:
    static constexpr int32_t TYPE = 9;
    static constexpr int32_t NUM_DROP_POINTS = 9;
    static constexpr int32_t NUM_MARKERS = 2;
    static constexpr int32_t NUM_LAUNCHERS = 10;
    static constexpr int32_t SEQUENCE_LENGTH = 5;
    static constexpr int32_t NO_BUTTON = 4;
    // The PikeEvent kinds.
    enum : int32_t {
        EVENT_DROP_SCHEDULED = 0,
        EVENT_VERDICT = 1,
        EVENT_PLAYER_JOINED = 2,
        EVENT_CORRECT_BUTTON = 3,
        EVENT_LAUNCHER_FIRES = 4,
        EVENT_DROP_POINT_CLOSES = 5,
        EVENT_FINAL_SCORE = 6,
        EVENT_PLAYER_READY = 7,
    };
    // Kind 0's target offsets, in hundredths of a metre, each within [-150, 150).
    static constexpr int32_t OFFSET_LIMIT = 150;
    static constexpr float START_TIMER = 10.0f;
    static constexpr float LATER_TIMER = 5.0f;
    static constexpr float JOIN_TIME = 2.0f;
    static constexpr float LAST_JOIN_TIME = 1.0f;
    static constexpr int32_t START_SCORE = 10;
    static constexpr float LOCKOUT = 0.5f;
    static constexpr float RING_DISTANCE = 1.5f;
    static constexpr int32_t POINTS_PER_PARTICIPANT = 1000;

    struct tDropPoint {
        bool mHasVolume = false;
        COORD3 mPosition;     // where the level put it
        COORD3 mVolumePosition;  // where the volume stands now
        bool mVolumeActive = false;
        int32_t mMarkerSlot = -1;
        float mTimer = 0.0f;
        int32_t mScores[NUM_PLAYERS] = {};
        int32_t mParticipants = 0;
        int32_t mOrder[NUM_PLAYERS] = {NO_PLAYER, NO_PLAYER, NO_PLAYER, NO_PLAYER};
        bool mLocked = false;
        bool mResultReceived[NUM_PLAYERS] = {};
    };
    struct tMarker {
        COORD3 mTarget;
        float mScale = 1.0f;
        float mSpinA = 0.0f;
        float mSpinB = 0.0f;
        bool mActive = false;
        int32_t mDropPoint = -1;
    };
    struct tWinner {
        int32_t mPlayer = NO_PLAYER;
        int32_t mZombie = -1;
        int32_t mParticipants = 0;
        float mDelay = 0.0f;
    };

    cMiniGamePike(cScene* scene, int32_t type, int32_t category) : cMiniGameInterface(scene, type, category) {}

    uint32_t GetSplashScreen() const override { return HashName("SplashPike"); }
    int32_t GetTitleStringId() const override { return 13058; }
    void Reset() override;
    void Setup() override;
    void Cleanup() override;
    void StartIntro() override;
    void TimeUp() override;
    void UpdateIntro() override;
    void UpdatePlay() override;
    void Render(int32_t) override;
    void OnActorStateReset(cGameActor* actor) override;
    // A falling zombie's ragdoll strikes the floor: a hard landing bursts the limb it lands on, and a
    // zombie of a drop is let go (and the host fires the next launcher).
    using cMiniGameInterface::OnObjectsCollided;
    void OnObjectsCollided(const tMinigameCollision& collision) override;
    // The pike leaves the arena's zombies where they lie after time up.
    void UpdateZombieClearing() override {}
    void SetExtraTime() override { mExtraTime = 1.0f; }

    // One PikeEvent, as every machine applies it (the broadcast handler has checked its source).
    void OnPikeEvent(int32_t kind, int32_t dropPoint, int32_t player, int32_t extra);
    // A zombie of a drop landed on the floor: it is let go and the host fires the next launcher.
    void OnDroppedZombieLanded(int32_t zombie);

    // ---- The drop points as the player's logics and the game-show player read the pike zones ----
    // A zone is a drop point: its object flag the volume's inactive flag, its value the timer, its
    // occupied byte the lock.
    const tPikeZone* GetPikeZone(int32_t zone) const override;
    bool IsPikeZoneFree(int32_t zone) const override { return zone >= 0 && zone < NUM_DROP_POINTS && mDropPoints[zone].mVolumeActive && CanJoinDropPoint(zone); }
    int32_t FindPlayerZone(int32_t player) const override { return FindDropPointOfPlayer(player); }
    bool IsPlayerActive(int32_t zone) const override { return CanJoinDropPoint(zone); }
    COORD3 GetPlayerLocatorPosition(int32_t zone) const override { return GetDropPointPosition(zone); }
    void StartPikeZone(int32_t zone, int32_t player) override { StartSequence(zone, player); }
    bool IsPikeInProgress() const override { return mSequenceActive; }

    // ---- What the player's logic, the cameras and the warpers ask ----
    // The first active drop point whose volume holds the player, -1 for none.
    int32_t FindDropPointOfPlayer(int32_t player) const;
    COORD3 GetDropPointPosition(int32_t dropPoint) const;
    bool CanJoinDropPoint(int32_t dropPoint) const;
    // The local player plants the pike: its sequence starts and it tells every machine.
    void StartSequence(int32_t dropPoint, int32_t player);
    // The player's spot on the ring around the drop point; the player's adjusting flag.
    bool GetRingPosition(int32_t dropPoint, int32_t player, COORD3* out);
    bool IsAdjusting(int32_t player) const { return player >= 0 && player < NUM_PLAYERS && mAdjusting[player]; }
    int32_t GetResultPose(int32_t player) const {
        return player >= 0 && player < NUM_PLAYERS ? mResultPoses[player] : 0;
    }
    const tDropPoint* GetDropPoint(int32_t dropPoint) const {
        return dropPoint >= 0 && dropPoint < NUM_DROP_POINTS ? &mDropPoints[dropPoint] : nullptr;
    }
    const tMarker& GetMarker(int32_t marker) const { return mMarkers[marker & 1]; }
    const tWinner& GetWinner(int32_t record) const { return mWinners[record & 1]; }

    // ---- The host's choices, open to the tests ----
    // The drop point a new drop may take, drawn once among those that qualify; -1 when none does.
    int32_t ChooseDropPoint();
    // The launcher to fire, never the last one while another is present; -1 with none present.
    int32_t ChooseLauncher();
    // The result poses of a verdict: the winner's and, walking backwards round the order, the others'.
    static void AssignResultPoses(const int32_t order[NUM_PLAYERS], int32_t participants, int32_t winner,
                                  int32_t poses[NUM_PLAYERS]);
    // The participants (score above 0) of the drop point sorted by their heading around it.
    void SortParticipants(int32_t dropPoint);

    int32_t mSequence[SEQUENCE_LENGTH] = {NO_BUTTON, NO_BUTTON, NO_BUTTON, NO_BUTTON, NO_BUTTON};
    bool mSequenceActive = false;
    float mLockout = 0.0f;
    int32_t mSequenceDropPoint = -1;
    int32_t mLastWinner = NO_PLAYER;
    int32_t mLastParticipants = 0;
    tDropPoint mDropPoints[NUM_DROP_POINTS];
    tMarker mMarkers[NUM_MARKERS];
    tWinner mWinners[NUM_MARKERS];
    int32_t mLaunchedZombies[2] = {-1, -1};
    bool mLaunchers[NUM_LAUNCHERS] = {};
    int32_t mLastLauncher = 0;
    int32_t mDropCounter = 0;
    int32_t mDroppedZombies[2] = {-1, -1};
    int32_t mResultPoses[NUM_PLAYERS] = {};
    bool mAdjusting[NUM_PLAYERS] = {true, true, true, true};
    int32_t mLastDropPoint = -1;
    bool mPlayerReady[NUM_PLAYERS] = {};
    // The end-of-game sync this machine added and has not removed yet.
    bool mEndSyncPending = false;

private:
    void Send(int32_t kind, int32_t dropPoint, int32_t player, int32_t extra);
    void ScheduleDrop();
    void FireLauncher();
    void UpdateLaunchedZombies();
    void UpdateDroppedZombies();
    void UpdateDropPoints();
    void UpdateButtons();
    void UpdateWinners();
    void UpdateEndSync();
    void GiveVerdict(int32_t dropPoint);
    void ApplyVerdict(int32_t dropPoint, int32_t winner, int32_t participants);
    void ApplyDropScheduled(int32_t dropPoint, int32_t xOffset, int32_t zOffset);
    void ApplyPlayerJoined(int32_t dropPoint, int32_t player, int32_t startScore);
    void ApplyDropPointCloses(int32_t dropPoint);
    // The ragdoll start shared by launched and dropped zombies: true once the ragdoll is active.
    bool StartsRagdoll(int32_t zombie);
    // A held zombie in an active ragdoll, with where it is and its squared speed; a freed one leaves
    // its place (-1).
    bool InActiveRagdoll(int32_t& zombie, COORD3* position, float* speedSq);
    void DrawNextButton(int32_t at);
    void AddEndSync();
    void RemoveEndSync();
    int32_t LocalPlayer() const;
    bool Decides() const;
    bool FullyConnected() const;
    void SetDropPointIdle(int32_t dropPoint);
    // Each participant's ring spot, drop point and adjusting flag go to the manager's pike record,
    // which the approach warpers and the plant-pike goal read.
    void PublishRing();
    mutable tPikeZone mZoneView;
};
