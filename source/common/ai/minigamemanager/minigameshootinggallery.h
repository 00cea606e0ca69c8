// The shooting gallery minigame: sixteen target stations along the arena open their doors and present
// a zombie hanging from a hook; the players shoot them with their ball launchers. The host (or the lone
// machine) decides which stations open, which are special (a jackpot, a gun jammer, an auto shot) and
// which hits score, and announces each as a ShootingGalleryEvent; every machine animates the stations
// from those events. What the gallery asks of the arena (its stations' objects, its zombies, the local
// player's launcher, buttons and aim) goes through the gallery world, which the game installs.
#pragma once

#include <cstdint>

#include "library/systemlib/common/hash.h"
#include "source/common/ai/minigamemanager/minigameinterface.h"

// What the gallery needs of the arena. Stations are numbered 0..15 here and 1..16 in the level; zombies
// are named by their index in the zombie manager's array, -1 for none.
class cGalleryWorld {
public:
    virtual ~cGalleryWorld() = default;
    // The player's status takes the gallery's marks: its minigame flag set and its minigame value 0.
    virtual void MarkPlayer(cScene* scene, int32_t player) = 0;
    // The level object "target_placement%i" (i = station + 1): false without one, else its position.
    virtual bool FindPlacement(cScene* scene, int32_t station, COORD3* position) = 0;
    // The props "target_door_L_%02d" and "target_door_R_%02d": false without the left door.
    virtual bool FindDoors(cScene* scene, int32_t station) = 0;
    // Both doors start their model animation 3, forwards to open and backwards to close.
    virtual void PlayDoors(cScene* scene, int32_t station, bool forwards) = 0;
    // The left door's current animation has reached its end; its time over its length (0..1).
    virtual bool DoorsAtEnd(cScene* scene, int32_t station) = 0;
    virtual float DoorProgress(cScene* scene, int32_t station) = 0;
    // The prop "hook%02d": false without one, else its position.
    virtual bool FindHook(cScene* scene, int32_t station, COORD3* position) = 0;
    virtual void PlaceHook(cScene* scene, int32_t station, const COORD3& position) = 0;
    // The prop "cage_%02d" and its special texture.
    virtual bool FindCage(cScene* scene, int32_t station) = 0;
    virtual void SetCageSpecial(cScene* scene, int32_t station, bool special) = 0;
    // A zombie of the body type made at once through the broadcast manager, hanging (state 14), with its
    // minigame flag set; -1 when none is made.
    virtual int32_t CreateZombie(cScene* scene, int32_t bodyType, const COORD3& position, float heading) = 0;
    // The special zombie's mark: the effect object "SGSpecialZombieEffect" attached to it.
    virtual void MarkSpecialZombie(cScene* scene, int32_t zombie) = 0;
    virtual void ClearZombieFlag(cScene* scene, int32_t zombie) = 0;
    // A held zombie hangs there (state 14 unless it is of the zombie kinds that keep their own).
    virtual void HangZombie(cScene* scene, int32_t zombie, const COORD3& position) = 0;
    // The prop the zombie wears gets its prop action; false when it wears none.
    virtual bool ActOnZombieProp(cScene* scene, int32_t zombie) = 0;
    // The worn prop pops in the shooter's colour (effect, detach, prop action, sound); false without one.
    virtual bool PopZombieProp(cScene* scene, int32_t zombie, int32_t shooter) = 0;
    // Out of the arena (removal mode 2).
    virtual void RemoveZombie(cScene* scene, int32_t zombie) = 0;
    // The prop that did the damage still exists.
    virtual bool PropExists(cScene* scene, int32_t propId) = 0;
    // The station whose left or right door the prop is; -1 for none.
    virtual int32_t StationOfDoor(cScene* scene, tAIWord prop) = 0;
    // A zombie touching a closing door loses its limbs.
    virtual void ExplodeLimbs(cScene* scene, tAIWord zombie) = 0;
    // One of the four projectiles owned by the local player: its spent mark, instance id, name hash and name.
    struct tProjectile {
        bool mSpent = false;
        int32_t mInstanceId = -1;
        uint32_t mNameHash = 0;
        const char* mName = "";
    };
    virtual bool IsLocalProjectile(cScene* scene, tAIWord object, tProjectile* out) = 0;
    // Kind 8 for the projectile: it hit something.
    virtual void SendProjectileHit(cScene* scene, tAIWord object) = 0;
    // The local player's launcher, attached to him; false without its item.
    virtual bool GiveLauncher(cScene* scene, int32_t player) = 0;
    // The fire setting of the weapon the local player holds; -1 without one.
    virtual int32_t GetFireSetting(cScene* scene) = 0;
    virtual void SetFireSetting(cScene* scene, int32_t setting) = 0;
    // The AI manager's aiming switch for the local player.
    virtual void SetAimMode(cScene* scene, bool on) = 0;
    // The local player plays the jammed animation (state 191).
    virtual void PlayJammedAnimation(cScene* scene) = 0;
    // The local player's action states are cleared.
    virtual void ClearActionStates(cScene* scene) = 0;
    // The local player's minigame buttons this frame: the highest pressed (0 A, 1 B, 2 X, 3 Y) and how
    // many are pressed.
    virtual void ReadButtons(cScene* scene, int32_t* pressed, int32_t* count) = 0;
    // The button screen shows the next button.
    virtual void ShowNextButton(int32_t) {}
};
void SetGalleryWorld(cGalleryWorld* world);
cGalleryWorld* GetGalleryWorld();

class cMiniGameShootingGallery : public cMiniGameInterface {
public:
    static constexpr int32_t TYPE = 0;
    static constexpr int32_t NUM_STATIONS = 16;
    static constexpr int32_t NUM_KINDS = 4;
    static constexpr int32_t NO_BUTTON = 4;
    static constexpr int32_t NO_KIND = 4;
    // Station kinds.
    enum : int32_t { KIND_NORMAL = 0, KIND_JACKPOT = 1, KIND_JAMMER = 2, KIND_AUTO_SHOT = 3 };
    // Door states.
    enum : int32_t { DOORS_OPENING = 0, DOORS_OPEN = 1, DOORS_CLOSING = 2, DOORS_CLOSED = 3 };
    // The ShootingGalleryEvent kinds.
    enum : int32_t {
        EVENT_OPEN = 0,
        EVENT_OPEN_SPECIAL = 1,
        EVENT_CLOSE = 2,
        EVENT_JAM = 3,
        EVENT_JACKPOT = 4,
        EVENT_RESTART_TIMERS = 5,
        EVENT_AUTO_SHOT = 6,
        EVENT_GUN_FREE = 7,
        EVENT_PROJECTILE_HIT = 8,
    };
    static constexpr int32_t KIND_POINTS[NUM_KINDS] = {400, 2000, 400, 400};
    static constexpr int32_t KIND_COUNTS[NUM_KINDS] = {0, 4, 2, 6};
    static constexpr float SPECIAL_INTERVAL = 10.0f;
    static constexpr float OPEN_SECONDS = 5.0f;
    static constexpr float SHOT_CLOSE_SECONDS = 1.0f;
    static constexpr float LAST_SPECIALS_SECONDS = 15.0f;
    static constexpr float JAM_SECONDS = 5.0f;
    static constexpr float WRONG_BUTTON_COOLDOWN = 1.0f;
    static constexpr int32_t JAM_PRESSES = 4;
    static constexpr float AUTO_SHOT_SECONDS = 5.0f;
    static constexpr int32_t AUTO_FIRE = 0;
    static constexpr float HOOK_TRAVEL = -1.2f;
    static constexpr float HANG_BELOW_HOOK = 2.0f;
    static constexpr int32_t BASE_STATIONS = 2;

    struct tStation {
        COORD3 mPlacement;
        bool mHasDoors = false;
        int32_t mDoorState = DOORS_CLOSED;
        int32_t mKind = NO_KIND;
        int32_t mZombie = -1;
        float mCloseTimer = 0.0f;
        bool mHasHook = false;
        COORD3 mHookRest;
        bool mHasCage = false;
        bool mCageSpecial = false;
    };

    cMiniGameShootingGallery(cScene* scene, int32_t type, int32_t category) : cMiniGameInterface(scene, type, category) {}

    uint32_t GetSplashScreen() const override { return HashName("SplashShootingGallery"); }
    int32_t GetTitleStringId() const override { return 13015; }
    void Reset() override;
    void Setup() override;
    void Cleanup() override;
    void StartPlay() override;
    void TimeUp() override;
    void UpdateIntro() override {}
    void UpdatePlay() override;
    void Render(int32_t) override {}
    // Every hit on a zombie is lethal.
    bool OnHit(tHitInfo& hit) override;
    void SetExtraTime() override { mExtraTime = 3.0f; }
    // The gallery's zombies leave with their stations: nothing is cleared after time up.
    void UpdateZombieClearing() override {}
    void OnZombieTakingDamage(const cZombieTakingDamageBroadcastEvent& event) override;
    void OnZombieTouchedProp(tAIWord zombie, tAIWord prop, tAIWord value, tAIWord point) override;
    void OnObjectsCollided(tAIWord object, tAIWord other, tAIWord contact) override;

    // ---- What the ShootingGalleryEvent handler runs on every machine ----
    void OpenOrCloseStation(int32_t station, bool close, int32_t bodyType, bool special);
    void OnJackpot(int32_t scorer);
    void OnJamGuns(int32_t scorer);
    void OnAutoShot(int32_t scorer);
    void OnGunFree(int32_t player);

    // ---- The host's schedule, open to the tests ----
    // Active stations wanted at this clock: 2 and one more for each sixth of the time limit gone.
    int32_t GetWantedStations() const;
    // The kind of the next opened station; its count goes down.
    int32_t ChooseKind();
    const tStation& GetStation(int32_t station) const { return mStations[station & (NUM_STATIONS - 1)]; }
    int32_t CountActiveStations() const;
    bool IsJammed(int32_t player) const { return player >= 0 && player < NUM_PLAYERS && mJammed[player] != 0; }

    tStation mStations[NUM_STATIONS];
    float mSpecialTimer = SPECIAL_INTERVAL;
    int32_t mRemovals[NUM_STATIONS] = {};
    int32_t mNumRemovals = 0;
    float mJamTimer = 0.0f;
    float mButtonCooldown = 0.0f;
    int32_t mExpectedButton = NO_BUTTON;
    int32_t mNextButton = NO_BUTTON;
    int32_t mCorrectPresses = 0;
    uint8_t mJammed[NUM_PLAYERS] = {};
    float mAutoShotTimer = 0.0f;
    int32_t mSavedFireSetting = -1;
    int32_t mRemaining[NUM_KINDS] = {};

private:
    void Send(int32_t kind, int32_t index, int32_t bodyType);
    void UpdateStations();
    void UpdateDoors(int32_t station);
    void PlaceHook(int32_t station);
    void Spawn(int32_t station);
    void UpdateJam();
    void EndJam();
    void SetSequenceCamera();
    int32_t LocalPlayer() const;
    int32_t DrawButtonOtherThan(int32_t button) const;
    int32_t StationOfZombie(int32_t zombie) const;
};
