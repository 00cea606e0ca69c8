// The hangman battle: the players against the hangman, who fights with a billy club and a gun, catches
// his victims with a noose and knocks weapons out of their hands. The battle registers the boss and his
// two weapons, owns the noose's rope rig while it runs, follows the noose grapple, reshapes the hits
// between the boss and the players and performs the disarm on every machine.
#pragma once

#include <vector>

#include "source/common/ai/battlemanager/battleinterface.h"

class cModel;

class cBattleHangman : public cBattleInterface {
public:
    static constexpr int32_t BOSS_SLOT = 0;
    static constexpr int32_t WEAPON_CLUB = 0;
    static constexpr int32_t WEAPON_GUN = 1;
    static constexpr int32_t NO_HIT_TYPE = 36;
    // A victim in this animation state takes half the boss's damage.
    static constexpr int32_t ANIM_STATE_HALF_DAMAGE = 480;
    static constexpr int32_t ANIM_STATE_DISARMED = 519;
    static constexpr int32_t DISARMED_ACTION_PRIORITY = 10;
    static constexpr int32_t DISARM_EFFECT = 43;
    static constexpr int32_t CAMERA_REACTION_MODE = 4;
    static constexpr int32_t GRAPPLE_STATE_HELD = 1;
    static constexpr int32_t BOSS_KIND = 5;
    // The noose's hold: the boss's and the victim's animations and the request's flags.
    static constexpr int32_t GRAPPLE_POSE_BOSS = 228;
    static constexpr int32_t GRAPPLE_POSE_VICTIM = 480;
    static constexpr int32_t GRAPPLE_POSE_FLAGS = 10;
    // How far back a non-player's grapple hit on the boss looks for the boss's other recent hits.
    static constexpr float RECENT_HIT_WINDOW = 2.0f;
    static constexpr float DISARM_PUSH = 5.0f;
    static constexpr float DISARM_LIFT = 4.0f;

    explicit cBattleHangman(cScene* scene);
    explicit cBattleHangman(const tBattleRecord& record);
    ~cBattleHangman() override;

    bool UsesGrappleMeter() override { return true; }
    bool UsesBattleCamera() override { return true; }
    void GetBattleCameraSettings(tBattleCameraParams* settings) override;
    // The boss, then each weapon whose prop is there yet; the noose once per start.
    void RegisterBosses() override;
    // The boss's slot is taken once he is found and his kind known once his AI has him: the battle
    // waits on both.
    bool CheckRegistration() override {
        return mBosses[BOSS_SLOT].mUsed && mBosses[BOSS_SLOT].mBossKind != tBattleBossSlot::KIND_NONE;
    }
    void OnReadyHost() override;
    void UpdateBattle(float dt) override;
    void PostUpdateBattle(float value) override;
    // The rig goes with the battle's end and with its suspension.
    void OnEnd() override;
    void OnSuspend() override;
    void OnHit(tHitInfo& hit) override;
    cHangmanNooseRig* GetNooseRig() override { return mNoose; }

    // The noose grapple as the boss minigame reports it; a boss other than the registered one is ignored.
    void OnBossGrappleStart(tAIWord victim, tAIWord boss) override;
    void OnBossGrappleEnd(tAIWord victim, tAIWord boss, tAIWord how) override;

    // ---- The disarm ----
    // The actor holds a weapon it could be disarmed of.
    static bool CanBeDisarmed(const cGameActor* actor);
    // Sends the disarm to every machine; false when the victim holds nothing (or, with the impulse,
    // nothing disarmable).
    bool RequestDisarm(cGameActor* victim, bool withImpulse);
    // The disarm as every machine performs it, from its event.
    void PerformDisarm(cGameActor* victim, const COORD3& impulse, bool withImpulse);
    // The push a disarmed weapon gets: forwards along the victim's heading and up.
    static COORD3 DisarmImpulse(float heading);

    cGameActor* GetGrappleVictim() const { return mGrappleVictim.Get(); }

    // ---- The noose steps the hangman's logic runs on his driver ----
    // How far back from his hand, against the pull, the noose holds its victim, and the turn within which
    // the victim is turned to face it.
    static constexpr float NOOSE_HOLD_BACK = 0.25f;
    static constexpr float NOOSE_TURN_LIMIT = 0.7853982f;
    // The point the noose holds its victim at: 0.25 back from the boss's right hand along the pull
    // direction; a pull of no length has no direction, and his facing stands for it.
    static COORD3 NooseHoldPoint(const COORD3& hand, const COORD3& pullDirection, float bossHeading);
    // Aligns the victim with the hold point: its pending scripted action takes the point's place across
    // the ground and, when the point lies within 45 degrees of the victim's heading, the heading towards
    // it. False without the boss, the victim or a pending scripted action of the victim.
    bool PositionVictimForNoose(cGameActor* victim, const COORD3& pullDirection);
    // The pull above which the victim is lifted, the rise over the boss at which it is disarmed, and the
    // boss's pulling animation.
    static constexpr float NOOSE_PULL_THRESHOLD = 50.0f;
    static constexpr float NOOSE_DISARM_RISE = 2.0f;
    static constexpr int32_t ANIM_BOSS_NOOSE_PULL = 244;
    enum eNoosePull : int32_t { PULL_NONE, PULL_LIFTING, PULL_ENDED };
    // While the pull is above 50: the victim's scripted position rises towards the gallows prop at the
    // rope's drag speed, the boss is asked for state 244 with the victim's heading, and a victim risen
    // more than 2 above the boss (or one the logic asks for) is disarmed once. When a pull ends, the
    // shoot cool-down restarts with "shoot_cooldown_time" and PULL_ENDED lets the logic choose its next
    // state.
    eNoosePull UpdateNoosePull(cGameActor* victim, float pull, float dt, bool disarmAsked);
    // The gallows prop the pull lifts towards, by instance id (-1: none).
    void SetGallowsProp(int32_t instanceId) { mGallowsPropId = instanceId; }

    // ---- What the hangman's logic takes from the battle ----
    static constexpr float NO_HIT_SECONDS = 1.0e20f;
    // The noose hangs from the billy club he is handed at the start; the gun is the prop he throws.
    cDynamicProp* GetNooseProp() const { return GetWeapon(WEAPON_CLUB); }
    cDynamicProp* GetThrowProp() const { return GetWeapon(WEAPON_GUN); }
    // Seconds since the last object hit on the boss; 1e20 without one (or once cleared).
    float TimeSinceBossHit() const;
    void ClearBossHitTime() { mLastObjectHitTime = -1.0f; }
    // The pair's grapple pose: only for the battle's own boss, and both actors given.
    bool StartGrapplePose(cGameActor* target, cGameActor* boss);

    // ---- The noose's drawing ----
    // Whether the draw mode (the noose's mode, 1 to 4; 0 while it only hangs from the hands) draws the
    // rope of that index: the hands rope and the loop always, the throw rope while launched, the twirl
    // rope while twirling, the bound rope while bound and the leash rope while leashed.
    static bool DrawModeDrawsRope(int32_t drawMode, int32_t rope);
    // Places a segment of the noose's width between each pair of adjacent points of the ropes its draw
    // mode draws (a rope's last link only with both ends drawn); none while the noose is hidden.
    // Answers the segments placed, kept in mNooseSegments.
    int32_t DrawNoose();
    const MATRIX44* GetNooseSegments() const { return mNooseSegments.data(); }
    // The shared segment model and its texture set, loaded with the hangman's level.
    static constexpr int32_t NOOSE_LINK_SHARED_MODEL = 90;
    static constexpr int32_t NOOSE_LINK_SHARED_TEXTURES = 7;
    // The placed segments as model instances, once a frame from the main view's draw, and once more into
    // each shadow cascade that draws this frame. Answers the instances drawn into the main view; nothing
    // while no render view draws or the segment model is not loaded.
    int32_t DrawNooseModels();
    int32_t GetNooseModelCount() const { return static_cast<int32_t>(mNooseModels.size()); }

    // ---- Fields ----
    cHangmanNooseRig* mNoose = nullptr;
    bool mGrappleActive = false;
    int32_t mGrappleFrames = 0;
    tActorHandle mGrappleVictim;
    // The boss's grapple of its victim: 0 none, 1 holding, then how it ended (3 or 4).
    int32_t mBossGrappleState = 0;
    int32_t mLastBossHitType = NO_HIT_TYPE;
    bool mKilledByType4 = false;
    // The scene time of the last object hit on the boss (the base's per-slot times pace the damage).
    float mLastObjectHitTime = -1.0f;
    // The noose pull: the gallows prop's instance id, whether a pull runs and whether it disarmed.
    int32_t mGallowsPropId = -1;
    bool mNoosePulling = false;
    bool mNoosePullDisarmed = false;
    // Whether the drawing takes each rope's last link too (the noose draws both ends); the segments of its
    // last drawing, with room for every link made with the noose.
    bool mNooseDrawBothEnds = true;
    int32_t mNooseSegmentCount = 0;
    std::vector<MATRIX44> mNooseSegments;
    // One instance of the segment model per link, made with the noose from the model of that id; the
    // shadow cascades the last main-view draw reached.
    std::vector<cModel*> mNooseModels;
    int32_t mNooseModelId = -1;
    const cModel* mNooseModelSource = nullptr;
    int32_t mNooseShadowPasses = 0;
    bool mNooseDrawLogged = false;

protected:
    void ResetBattle() override;

private:
    void PresetPlayerStart();
    void DestroyNoose();
    void MakeNooseModels(size_t links);
    void ReleaseNooseModels();
    bool IsBoss(const cGameActor* actor) const;
};
