// The hamstro ball minigame: every player rolls about the arena in a ball; one of them carries, and
// only the carrier scores, by rolling into the eleven bouncers. A bouncer that the carrier hits pays him
// the score accumulator, fires, throws the zombie riding on it and raises a new one a second later.
// Another player takes the carry by ramming the carrier's ball. The host decides carrier changes,
// bouncer hits, the bouncers' zombies and the limb explosions; contacts come from the machine that owns
// a ball involved. What the hamstro ball asks of the arena goes through the hamstro ball world, which
// the game installs.
#pragma once

#include <cstdint>

#include "library/systemlib/common/hash.h"
#include "source/common/ai/minigamemanager/minigameinterface.h"

class cDynamicProp;
class cZombieInfo;

// What the hamstro ball needs of the arena. Props (the balls, the bouncers, what a ball touches) are
// named by their instance ids, which resolve to nothing once a prop is gone, and zombies by their
// index in the zombie manager's array; -1 names none.
class cHamstroBallWorld {
public:
    virtual ~cHamstroBallWorld() = default;
    // ---- Props ----
    // The level prop of the name.
    virtual int32_t FindProp(cScene* scene, const char* name) = 0;
    virtual int32_t PropId(tAIWord prop) = 0;
    // The prop of an id, none once it is gone.
    virtual cDynamicProp* GetProp(cScene* scene, int32_t prop) = 0;
    virtual bool GetPosition(cScene* scene, int32_t prop, COORD3* out) = 0;
    virtual COORD3 GetVelocity(cScene* scene, int32_t prop) = 0;
    virtual void ApplyImpulse(cScene* scene, int32_t prop, const COORD3& impulse) = 0;
    virtual void ApplyForce(cScene* scene, int32_t prop, const COORD3& force) = 0;
    // The object kind of the prop's definition (0, 1, or 2 for a bouncer); -1 without a game object or
    // a definition.
    virtual int32_t ObjectKind(cScene* scene, int32_t prop) = 0;
    virtual void RemoveProp(cScene* scene, int32_t prop) = 0;
    // The point where a contact touched; false without one.
    virtual bool ContactPoint(tAIWord contact, COORD3* out) = 0;
    // ---- Bouncers ----
    // The bouncer's body takes the flag 0x400.
    virtual void MarkBouncer(cScene* scene, int32_t bouncer) = 0;
    virtual void SetBouncerColour(cScene* scene, int32_t bouncer, int32_t colour) = 0;
    // Push strength 0.3 and animation 0 (its animated transform reset when none runs).
    virtual void FireBouncer(cScene* scene, int32_t bouncer) = 0;
    // ---- Balls and riders ----
    virtual void SetCarrierGlow(cScene* scene, int32_t ball, bool on) = 0;
    // The ball has its rollable part and that part is usable.
    virtual bool IsBallUsable(cScene* scene, int32_t ball) = 0;
    // The actor uses a mobile prop or sits in a rollable.
    virtual bool IsInMobileProp(cScene* scene, cGameActor* actor) = 0;
    // The rollable the actor sits in.
    virtual int32_t RiddenRollable(cScene* scene, cGameActor* actor) = 0;
    virtual void SetHeading(cGameActor* actor, float heading) = 0;
    // AttachBasicMobilePropToPlayer with the actor, the ball and the mode, on the routing.
    virtual void SendAttach(cScene* scene, cGameActor* actor, int32_t ball, int32_t mode, int32_t routing) = 0;
    // ---- Zombies ----
    // A zombie of the body type at the position, on this machine.
    virtual int32_t CreateZombie(cScene* scene, int32_t bodyType, const COORD3& position) = 0;
    virtual cZombieInfo* GetZombie(cScene* scene, int32_t zombie) = 0;
    virtual void SetZombieState(cScene* scene, int32_t zombie, int32_t state) = 0;
    // The zombie bound to the bouncer's body; false when the zombie has no body.
    virtual bool ConstrainZombie(cScene* scene, int32_t zombie, int32_t bouncer, float strength) = 0;
    virtual void PlaceZombie(cScene* scene, int32_t zombie, const COORD3& position) = 0;
    // ZombieExplodeLimbs for the zombie with the mask, the source actor and ball when there is one.
    virtual void ExplodeLimbs(cScene* scene, int32_t zombie, int32_t mask, cGameActor* source, int32_t ball) = 0;
    // ---- Effects, light and session ----
    virtual void PlayEffect(cScene* scene, int32_t effect, const COORD3& position) = 0;
    virtual int32_t AddLight(cScene* scene, const char* name, const COORD3& position, const COORD4& colour,
                             float parameter, float range, uint32_t kind) = 0;
    virtual void MoveLight(cScene* scene, int32_t light, const COORD3& position) = 0;
    virtual void RemoveLight(cScene* scene, int32_t light) = 0;
    // A connected network game with its session mesh.
    virtual bool IsMeshConnected() = 0;
    // A machine of the session holds the player index.
    virtual bool PeerHolds(cScene* scene, int32_t player) = 0;
    // The time-seeded generator's next value.
    virtual uint32_t TimeRandom() = 0;
};
void SetHamstroBallWorld(cHamstroBallWorld* world);
cHamstroBallWorld* GetHamstroBallWorld();

class cMiniGameHamstroBall : public cMiniGameInterface {
public:
    static constexpr int32_t TYPE = 3;
    static constexpr int32_t NUM_BOUNCERS = 11;
    static constexpr int32_t NO_CARRIER = 4;
    static constexpr int32_t ACCUMULATOR_START = 500;
    static constexpr int32_t CARRIER_BONUS = 200;
    static constexpr float TIME_LIMIT = 120.0f;
    static constexpr float STEAL_COOLDOWN = 2.0f;
    static constexpr float FIRE_SECONDS = 1.0f;
    static constexpr float THROW_MARK = 0.75f;
    static constexpr float EFFECT_MARK = 0.95f;
    static constexpr float RISE_TOP = 2.1f;
    static constexpr float RISE_BOTTOM = 3.0f;
    static constexpr float CONSTRAINT_STRENGTH = 2.0f;
    static constexpr float PUSH_STRENGTH = 0.3f;
    static constexpr float BOUNCE_HEIGHT = 4.0f;
    static constexpr float BOUNCE_MIN = 5.0f;
    static constexpr float BOUNCE_MAX = 12.0f;
    static constexpr float BOUNCE_NON_CARRIER = 0.2f;
    static constexpr float LAUNCH_SECONDS = 10.0f;
    static constexpr float LAUNCH_FORCE = -6000.0f;
    static constexpr float LAUNCH_HEIGHT = 3.0f;
    static constexpr float OFFENSE_SECONDS = 8.0f;
    static constexpr int32_t ZOMBIE_STATE_BOUNCER = 20;
    static constexpr int32_t POPULATION = 80;
    static constexpr int32_t FIRE_EFFECT = 111;
    static constexpr int32_t CONTACT_EFFECT = 322;
    static constexpr int32_t LIMB_STREAM = 3;
    static constexpr int32_t BOUNCE_STREAM = 0;
    static constexpr int32_t NO_LIMBS_MASK = 128;
    static constexpr int32_t ATTACH_ENTER = 1;
    static constexpr int32_t ATTACH_EXIT = 2;
    static constexpr int32_t KIND_BOUNCER = 2;

    struct tPlayerEntry {
        int32_t mAssociatedBall = -1;
        int32_t mPlayerIndex = 0;
        COORD3 mPendingImpulse{0.0f, 0.0f, 0.0f};
    };
    struct tBouncer {
        int32_t mBouncer = -1;
        int32_t mZombie = -1;
        float mFireTimer = 0.0f;
        float mRise = 0.0f;
        uint8_t mNeedsZombie = 0;
        uint8_t mSendActivation = 0;
        uint8_t mConstrained = 0;
    };

    cMiniGameHamstroBall(cScene* scene, int32_t type, int32_t category) : cMiniGameInterface(scene, type, category) {}

    uint32_t GetSplashScreen() const override { return HashName("SplashHamstroBall"); }
    int32_t GetTitleStringId() const override { return 13007; }
    void Reset() override;
    void Stop() override;
    void RemovePlayer(int32_t player) override;
    void PrepareIntro() override;
    bool IsReadyForIntro() const override;
    void Setup() override;
    void Cleanup() override;
    void UpdateIntro() override {}
    void UpdatePlay() override;
    void UpdateResults() override { UpdateBouncers(); }
    void Render(int32_t) override {}
    void OnObjectsCollided(tAIWord object, tAIWord other, tAIWord contact) override;
    virtual void AddCarrierBonus(cGameActor* actor);

    // The player's ball, or none (-1), as he enters or leaves a rollable.
    void SetAssociatedBall(int32_t player, int32_t ball);
    // The handlers of HamstroBallAction 4, 0, 1, 2 and 3.
    void SetCarrier(int32_t player);
    void OnBumperHit(int32_t object, int32_t player, int32_t accumulator);
    void OnBallContact(int32_t offense, int32_t defense);
    void SetBouncerZombie(int32_t bouncer, cZombieInfo* zombie);
    void ActivateBouncer(int32_t bouncer);
    void GetBouncerPosition(COORD3* out, int32_t bouncer) const;
    // The player whose ball it is, -1 for none.
    int32_t PlayerOfBall(int32_t ball) const;
    // Whether the prop is one of the players' balls.
    bool IsPlayersBall(int32_t ball) const { return ball >= 0 && PlayerOfBall(ball) >= 0; }
    // The limb mask of a throw: each of the eight bits when its draw modulo 1001 exceeds 750, 128 when
    // none came up.
    static int32_t LimbMask(const uint32_t draws[8]);
    // The share of the relative velocity along the axis between the balls; 0 for balls at one point.
    static float ApproachSpeed(const COORD3& carrierPosition, const COORD3& carrierVelocity,
                               const COORD3& challengerPosition, const COORD3& challengerVelocity);

    int32_t mScoreAccumulator = ACCUMULATOR_START;
    int32_t mPlayerCarryingSurvivor = NO_CARRIER;
    tPlayerEntry mPlayers[NUM_PLAYERS];
    int32_t mAnnouncementsLeft = 0;
    float mStealCooldown = 0.0f;
    float mStealSpeedThreshold = 0.0f;
    int32_t mArenaLight = -1;
    uint8_t mLaunchDone = 0;
    tBouncer mBouncers[NUM_BOUNCERS];

private:
    void EnterBall();
    void OnBallsTouched(int32_t a, int32_t b, tAIWord contact);
    void OnBallHitObject(int32_t ball, int32_t object);
    void UpdateBouncers();
    void UpdateBouncer(int32_t i, float dt);
    void ScorePoints(int32_t player, int32_t points);
    void SendCarrier(int32_t player) const;
    void CarrierReaction(int32_t previous, int32_t carrier);
    void BouncerReaction(int32_t i);
    int32_t LocalPlayer() const;
    bool TimeLeft() const { return mTimeLimit - mClock > 0.0f; }
};
