// The audio-visual reaction manager: owner of the camera director, the sequencer, the post-effect
// names, the flash ramp, the subtitle timer, the movie textures, the zombie effect ids and the
// zombification records, and the hub that hands numbered AV events to HUD screens and the audio manager.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"
#include "source/common/ai/aiinterface.h"
#include "source/common/ai/avmanager/aveffects.h"
#include "source/common/ai/avmanager/avevent.h"
#include "source/common/ai/avmanager/zombification.h"

class cAssetFactoryObject;
class cAudioEvent;
class cCameraDirector;
class cDynamicProp;
class cScene;
class cSequencer;

// What the skill notices read of a skill or outfit record.
struct tAVSkillRecord {
    static constexpr int32_t STATE_ACQUIRED = 1;
    int32_t mState = 0;
};

// The global switch of the death sequence: off when "disable_death_sequence" is set at start-up or
// the minigame screens turn it off; a player going down then stands up at once.
extern bool gDeathSequenceEnabled;
// What the zombie sounds read of a zombie: where it is and was, its body and its state.
struct tZombieAudioSource {
    COORD3 mPosition{0.0f, 0.0f, 0.0f};
    COORD3 mPreviousPosition{0.0f, 0.0f, 0.0f};
    int32_t mBodyType = 0;
    bool mActive = true;
    bool mSilent = false;  // flagged silent, or its body part is of the silent type
    bool mGasZombie = false;
};
// The tuning of electric arcs: metres between their points.
extern float gElectricArcStep;
// The tuning of zombie blasts: the fewest seconds of scene time between two.
extern float gZombieBlastInterval;
// The global zombie-audio switch.
extern bool gZombieAudioEnabled;

// Set while the camera follows a prop a player holds (notifications 35 and 37).
extern bool gPropHeldForCamera;

// The screen's flash intensity, read by the renderer: others set it low for a flash or blackout and
// it recovers towards 1 each frame.
extern float gFlashIntensity;

struct tAVPostEffectNames {
    static constexpr int32_t NUM_NAMES = 7;
    static constexpr int32_t NUM_PLAYING = 3;
    // The names, in their order.
    enum : int32_t {
        NEAR_DEATH,
        BLINDING_EXPLOSION,
        EXPLOSION_SMALL,
        EXPLOSION_LARGE,
        GRAPPLE,
        MINIGAME_TRANSITION,
        WEAPONIZED_VEHICLE,
    };
    uint32_t mNames[NUM_NAMES] = {};
    int32_t mPlaying[NUM_PLAYING] = {-1, -1, -1};
};

struct tZombificationRecord {
    const cAssetFactoryObject* mSurvivor = nullptr;  // null: free
    bool mTurns = false;
    COORD3 mPosition{0.0f, 0.0f, 0.0f};
    int32_t mZombieIndex = -1;
    int32_t mZombieBodyType = -1;
    int32_t mHealth = 0;
};

// A character's voice line: the event named so, with the actor's audio context ("ContextInstance"),
// "characterNameID" 1, "IsRemote" and the actor's position, handed to the audio manager. A null name
// or actor plays nothing.
void PlayCharacterAudioEvent(const char* name, const cGameActor* actor);

class cAVManager : public cAIInterface {
public:
    static constexpr int32_t NUM_ZOMBIE_EFFECTS = 4;
    static constexpr int32_t NUM_CANDIDATE_RECORDS = 2;
    static constexpr int32_t NUM_PENDING_RECORDS = 4;
    static constexpr int32_t MOVIE_WIDTH = 512;
    static constexpr int32_t MOVIE_HEIGHT = 256;
    static constexpr int32_t AV_EVENT_INIT = 3;
    static constexpr int32_t AV_EVENT_PLAYER_DOWN = 6;
    static constexpr int32_t AV_EVENT_LEVEL_READY = 109;
    // The ids the reactions post (the listeners know their payloads).
    enum eAVEventId : int32_t {
        AV_EVENT_SKILL_LINES = 9,
        AV_EVENT_SKILL_TEXT = 10,
        AV_EVENT_MONEY_COLLECTED = 11,
        AV_EVENT_PHONE = 12,
        AV_EVENT_CAMERA_DEFAULT = 13,
        AV_EVENT_WATCH_ENTER = 14,
        AV_EVENT_COMBO_BIKE_EXIT = 15,
        AV_EVENT_HUD_OPEN = 16,
        AV_EVENT_HUD_CLOSE = 17,
        AV_EVENT_ATTACK_WINDOW = 18,
        AV_EVENT_MISSION = 21,
        AV_EVENT_NOTICE_VALUE = 23,
        AV_EVENT_NOTICE_SPECIAL = 25,
        AV_EVENT_HEALTH = 26,
        AV_EVENT_VEHICLE = 27,
        AV_EVENT_VEHICLE_SPECIAL = 28,
        AV_EVENT_PLAYER_HIT = 32,
        AV_EVENT_PROP_PICKED_UP = 33,
        AV_EVENT_PROP_DROPPED = 34,
        AV_EVENT_COMBO_STATION = 35,
        AV_EVENT_COMBO_STATION_DONE = 36,
        AV_EVENT_MOBILE_ATTACHED = 37,
        AV_EVENT_MOBILE_DETACHED = 38,
        AV_EVENT_MINIGAME_NOTICE = 54,
        AV_EVENT_TEAM_SCORED = 56,
        AV_EVENT_MINIGAME_LEAD = 57,
        AV_EVENT_MINIGAME_FINISHED = 62,
        AV_EVENT_MINIGAME_JACKPOT = 63,
        AV_EVENT_BATTLE_START = 64,
        AV_EVENT_BATTLE_END = 65,
        AV_EVENT_HAMSTRO_CONTACT = 81,
        AV_EVENT_LAWN_MOWER_BONUS = 83,
        AV_EVENT_PICKED_UP_BY = 89,
        AV_EVENT_NOTIFY_177 = 90,
        AV_EVENT_SURVIVOR = 99,
        AV_EVENT_COOP_TOO_FAR = 103,
        AV_EVENT_CUTSCENE_START = 107,
        AV_EVENT_CUTSCENE_END = 108,
        AV_EVENT_FADE_TO_BLACK = 113,
        AV_EVENT_FADE_BACK = 114,
        AV_EVENT_FOLLOWER = 131,
        AV_EVENT_GRAPPLE_END = 155,
    };
    // The survivor kinds of AV event 99.
    static constexpr int32_t SURVIVOR_LEFT = 0;
    static constexpr int32_t SURVIVOR_KILLED = 1;
    static constexpr int32_t SURVIVOR_RESCUED = 2;
    static constexpr int32_t SURVIVOR_TIMED_OUT = 5;
    // Money: the bills largest first, and the payout kind whose hundreds are gambling chips.
    static constexpr int32_t NUM_BILLS = 3;
    static constexpr int32_t BILL_VALUES[NUM_BILLS] = {10000, 1000, 100};
    static constexpr int32_t PAYOUT_BILLS = 0;
    static constexpr int32_t PAYOUT_CASINO = 1;
    static constexpr uint32_t STORED_MONEY_MASK = 0x3FF;
    // Notification 152 rumbles from this speed, in km/h.
    static constexpr float VEHICLE_RUMBLE_KMH = 10.0f;
    static constexpr const char* ZOMBIE_EFFECTS_FILE = "data/datafile/zombie_effects.txt";
    // The keys of the zombie effects file, in the order they are read.
    static constexpr const char* ZOMBIE_EFFECT_KEYS[NUM_ZOMBIE_EFFECTS] = {
        "EFFECT_CONDITION_SWIPE_AT_PLAYER", "EFFECT_CONDITION_FINISHING_SWIPE_AT_PLAYER",
        "EFFECT_CONDITION_SWIPE_AT_SURVIVOR", "EFFECT_CONDITION_ZOMBIE_FOLLOW_THROUGH"};
    // Resolves a saved survivor id to its definition; null when there is none.
    using tSurvivorResolver = const cAssetFactoryObject* (*)(uint32_t id);

    explicit cAVManager(cScene* scene);
    ~cAVManager() override;
    cAVManager(const cAVManager&) = delete;
    cAVManager& operator=(const cAVManager&) = delete;

    void Init() override;
    void Update(float dt) override;
    // The streaming hold: the level is ready, so the audio manager hears the AV events from now on.
    void OnNotify143() override;
    // Entering the front end (operation 220): the sequencer goes idle and the director takes the
    // main-menu camera mode, keeping the mode it had unless that already was the main-menu one.
    void OnNotify220() override { EnterMainMenuCamera(); }
    void EnterMainMenuCamera();
    // The two saved sections: the camera view, then the zombified survivors.
    bool Serialise(cSerializeStream* stream, uint32_t* position, uint32_t flags) override;
    bool SerialiseSections(cSerializeStream* stream, uint32_t* position, uint32_t flags) override;

    // ---- Notification reactions ----
    void OnInteractionTargetChanged(cGameActor* actor, tAIWord special, tAIWord) override;
    void OnPlayerTookObject(cGameActor* actor, cProp* prop) override;  // 13: the pick-up sound
    void OnPropThrown(tAIWord thrower, tAIWord prop) override;         // 133: the prop's thrown timer
    void OnActorTookObject(tAIWord actor, tAIWord prop) override;      // 126: the pick-up sound, then the pick-up
    void OnNotify20(cGameActor* actor, cProp* prop, cZombieInfo*) override;
    void OnPropLeftZombie(cProp* prop, cZombieInfo*) override;  // 31
    void OnNotify131(cGameActor* actor, cProp* prop) override;
    void OnActorEnteredVehicle(cGameActor* actor, cProp* prop) override;  // 35
    void OnNotify36(cGameActor* actor, cVehicle* vehicle) override;
    void OnNotify37(tAIWord, tAIWord) override;
    void OnNotify38(cGameActor* actor, cVehicle* vehicle, int32_t seat) override;
    void OnNotify39(cProp* prop) override;
    void OnMobilePropAttached(cGameActor* actor, cProp* prop) override;  // 42
    void OnMobilePropDetached(cGameActor* actor, cProp* prop) override;  // 43
    void OnPlayerKnockedA(tAIWord, tAIWord, tAIWord, tAIWord, tAIWord, tAIWord) override;
    void OnPlayerKnockedB(cGameActor* attacker, cGameActor* victim, cProp* weapon, int32_t hitType,
                          float damage) override;
    void OnActorKilled(cGameActor* object, cProp*, cGameActor* actor) override;  // 53: player down
    void OnNotify55(cGameActor* actor, int32_t hitKind, const COORD3* point) override;
    void OnBossKilledByPlayer(tAIWord, tAIWord, cGameActor* actor) override;
    void OnNotify78(tAIWord, tAIWord) override;
    void OnBossGrappleEnd(tAIWord, tAIWord, tAIWord) override;
    void OnNotify92(cGameActor* actor, tAIWord status) override;
    void OnPlayerHurt(cZombieInfo* zombie, cGameActor* victim, int32_t hitType, float value) override;
    void OnPhoneInterruptA(cGameActor* actor, cZombieInfo* zombie, int32_t value) override;
    void OnActorFreedFromZombie(cGameActor* actor, cZombieInfo* zombie) override;  // 96
    void OnNotify112(cGameActor* survivor) override;
    void OnNotify113(cGameActor* survivor, tAIWord target) override;
    void OnNotify117(tAIWord survivor, tAIWord silent) override;
    void OnNotify118(cGameActor* survivor, bool silent) override;
    void OnNotify119(tAIWord actor, cGameActor* survivor) override;
    void OnNotify121(tAIWord survivor) override;
    void OnActorsUnpairedB(cGameActor*, cGameActor*) override;
    void OnLevelTransitionFinishing() override;  // 140: game reset
    void OnLevelRestart() override;
    // A vehicle against a prop (149) or another vehicle (150): each side's hard contact sound; the
    // second also rumbles everyone aboard either.
    void OnVehiclePropHit(tAIWord vehicle, tAIWord prop, tAIWord contact, tAIWord) override;
    void OnPropHitStatic(cVehicle* a, cVehicle* b, const tPhysicsContact* contact) override;
    // A prop against static geometry (153: prop, static prop, collision report, part) and against
    // another prop (154: both props, collision report): each prop's own contact step, then the sounds.
    void OnPropHitWorld(tAIWord prop, tAIWord staticProp, tAIWord contact, tAIWord part) override;
    void OnPropHitActor(tAIWord first, tAIWord second, tAIWord contact) override;
    // A finished getting-in rumbles everyone aboard; so does a driven vehicle at speed (152).
    void OnNotify151(cVehicle* vehicle, tAIWord actor, tAIWord seat) override;
    void OnVehicleHitActor(cVehicle* vehicle, cGameActor* actor, tAIWord) override;
    void OnNotify164(cGameActor* actor, float oldHealth, float newHealth) override;
    void OnNotify165(cGameActor* actor) override;
    void OnNotify166(cGameActor* actor) override;
    void OnNotify167(cGameActor* actor) override;
    void OnMoneyCollected(cGameActor* actor, int32_t amount, int32_t value) override;  // 168
    void OnMinigamePlayerFreed() override;                                             // 172: time over
    void OnNotify171() override;
    void OnMinigameFinished() override;  // 174
    void OnNotify175(tAIWord mission) override;
    void OnMissionStateChanged(tAIWord mission, bool success, bool notify) override;  // 176
    void OnNotify177(tAIWord) override;
    void OnCinematicStartingAlt(bool interrupt, cGameActor* actor) override;  // 179
    void OnCinematicStart(const cCinematic* cutscene) override;
    // A cutscene ended: the assembly scene's cheer, and after a level's cutscene the zombification's end.
    void OnCinematicEnd(const cCinematic* cutscene) override;
    void OnComboStationUsed(cGameActor*, cProp* station) override;  // 188
    void OnRopeAttach(tAIWord, bool flag) override;
    void OnNotify193(cGameActor* actor) override;
    void OnNotify194(cGameActor* actor) override;
    void OnPokerSeatTaken(cGameActor* actor, cProp* machine, int32_t) override;
    void OnPokerTableLeft(cGameActor* actor, cProp* machine) override;  // 196: HUD closed
    void OnNotify198(cGameActor* actor) override;
    void OnNotify199(cProp* station, cGameActor* actor) override;
    void OnComboStationDone(cGameActor* actor, tAIWord) override;  // 200
    void OnNotify201(int32_t value, tAIWord) override;
    void OnNotify205(tAIWord) override;
    void OnNotify206(tAIWord) override;
    void OnIncomingCall(cGameActor* actor) override;
    void OnNotify208(cGameActor* actor) override;
    // The watch raised: the watch HUD opens on AV 14 and the camera turns to the watch.
    void OnWatchModeEnter(cGameActor* actor) override;      // 209
    void OnCinematicInterrupt(cGameActor* actor) override;  // 210

    // Combat results: the hit-body sound of a blow on a zombie by an actor (59, with the attacker's
    // rumble) or by a zombie (60), and of a blow on an actor (64 to 68; 64 is direct).
    void OnMeleeHit(cGameActor* attacker, cZombieInfo* zombie, cProp* weapon, int32_t hitType, float damage,
                    tAIWord record) override;
    void OnNotify60(tAIWord, tAIWord zombie, tAIWord weapon, tAIWord hitType, tAIWord, tAIWord) override;
    void OnNotify61(cGameActor* killer, cZombieInfo* other, cProp* weapon, cZombieInfo* zombie,
                    tAIWord record) override;
    void OnBossDamagedNPC(cGameActor* attacker, cGameActor* victim, cProp* weapon, int32_t hitType, float damage,
                          const COORD3* point) override;
    void OnWeaponHitObjectA(tAIWord attacker, tAIWord victim, tAIWord weapon, tAIWord hitType, tAIWord damage,
                            tAIWord point) override;
    void OnNotify66(cGameActor* attacker, cGameActor* victim, cProp* weapon, int32_t hitType, float damage,
                    const COORD3* point) override;
    void OnPlayerKnockedC(tAIWord attacker, tAIWord victim, tAIWord weapon, tAIWord hitType, tAIWord damage,
                          tAIWord point) override;
    void OnBossHitByNPC(cGameActor* attacker, cGameActor* victim, cProp* weapon, int32_t hitType, float damage,
                        const COORD3* point) override;
    void OnNotify160(cZombieInfo* zombie, const COORD3* velocity) override;  // zombie death cry
    // A blow on an actor (70), a zombie's swipe (50) and the sound of a zombie's body torn apart (63).
    void OnWeaponHitObjectB(cGameActor* attacker, cGameActor* victim, cProp* weapon, int32_t hitType, float damage,
                            const COORD3* point) override;
    void OnNPCHurt(cZombieInfo* zombie, cGameActor* victim, int32_t hitType) override;
    void OnNotify63(cGameActor*, cZombieInfo* zombie, cProp*, tAIWord record) override;

    // ---- The game object's switched pairs ----
    // Let go of a held prop (23): the second pair. Pushables (40, 41), mobile props (42, 43) and
    // carried props (44, 45): on with an actor, off without one.
    void OnNotify23(cGameActor* actor, cProp* prop) override;
    void OnPushableAttached(cGameActor* actor, cProp* prop) override;     // 40
    void OnPushableDetached(cGameActor* actor, cProp* prop) override;     // 41
    void OnCarriedPropAttached(cGameActor* actor, cProp* prop) override;  // 44
    void OnCarriedPropDetached(cGameActor* actor, cProp* prop) override;  // 45

    // ---- Handed on to the camera director ----
    void OnNotify56(tAIWord, tAIWord, tAIWord, tAIWord, tAIWord) override;
    void OnNotify77(tAIWord, tAIWord, tAIWord) override;
    void OnBossGrappleStart(tAIWord, tAIWord) override;
    // A grapple's focus on the local player (95 gained, 97 changed).
    void OnPhoneInterruptB(cGameActor* actor, tAIWord value) override;
    void OnNotify97(cGameActor* actor, cZombieInfo* zombie) override;
    void OnNotify98(cGameActor* player, cGameActor* reviver) override;
    void OnNotify99(cGameActor* actor) override;
    void OnNotify100(cGameActor* actor, tAIWord) override;
    void OnPauseChanged(int32_t aimMode) override;
    void OnActorUsesObject(cGameActor* actor, tAIWord, tAIWord) override;
    void OnDoorUsed(tAIWord, tAIWord) override;  // 197
    // The combo garage: back to the stored mode, looking at the object from just off its heading.
    void OnNotify203(tAIWord object) override;
    void OnNotify218(tAIWord, tAIWord, tAIWord, tAIWord, tAIWord, tAIWord, tAIWord) override;
    // The audio context of an actor's character (115 registered, 116 removed).
    void OnCharacterRegistered(cGameActor* actor) override;
    void OnNotify116(cGameActor* actor) override;

    // ---- Reactions other subsystems call ----
    void MinigameNotice() { PostEvent(AV_EVENT_MINIGAME_NOTICE); }
    // The team's name is the minigame's own ("Red", "Home"): its sounds are named after it.
    void MinigameTeamScored(int32_t kind, int32_t team, const char* teamName, int32_t points);
    void MinigameTimerBeep();
    // A player took a minigame's lead: the screens announce him.
    void MinigameLeadChanged(int32_t player);
    // A zombie the minigame cleared away after time up: effect 30 at its head.
    void MinigameZombieCleared(const cZombieInfo* zombie);
    static constexpr int32_t ZOMBIE_CLEARED_EFFECT = 30;
    // The head of a zombie stands this far above its position.
    static constexpr float ZOMBIE_HEAD_HEIGHT = 1.524f;
    void LawnMowerBonus();
    void BossBattleStarts(const char* battleName);
    void BossBattleEnds(const char* battleName);
    void PropPickedUp(cGameActor* actor, cProp* prop);
    // Two players' hamstro balls touched: the local player's side rumbles and hears its power change.
    void HamstroBallContact(cGameActor* a, cGameActor* b);
    // Whether a ball contact at this scene time gets its reaction: at most one every 15 frames of a
    // 30-per-second clock.
    bool TakeHamstroContact(float sceneSeconds);
    // Two props touched: when both are rollables while the hamstro ball runs, their riders' contact
    // reaction, at most once in fifteen frames.
    void HamstroBallsTouched(cDynamicProp* a, cDynamicProp* b);
    // A hamstro bouncer fired: the local carrier's pad plays feedback 9, and "CrusherActivated" sounds
    // at the bouncer.
    void HamstroBallBouncerFired(const cGameActor* localCarrier, const COORD3& bouncer);
    void BodyFreeze(const COORD3& zombiePosition);
    void BodyElectrify(const COORD3& zombiePosition);
    // The long electrocution of a zombie the electric chair throws off.
    void BodyElectrifyLong(const COORD3& position);
    void GlassBreak(const COORD3& point, float sizeA, float sizeB);
    // A prop breaking or dying with its effects: its break effect, then its break sound, which sounds
    // once per prop.
    void PropBreakEffect(cDynamicProp* prop);
    void PropBreakSound(cDynamicProp* prop);
    // The level's audio context: its id, except the level made of several, which takes the loaded
    // part's number (its own id while none is loaded).
    static int32_t ChooseAudioLevelContext(int32_t levelId, int32_t subLevel);
    // The sound bank of a minigame kind; empty for kinds without one.
    static const char* GetMinigameBank(int32_t kind);

    // ---- Money ----
    // Pays an amount in hundreds out of the prop as bills; only the machine that owns the prop pays.
    void PlayMoneyReaction(cDynamicProp* prop, int32_t amount, bool eject, int32_t kind);
    // A prop's stored money (a cash register pays a random part of it) paid out and cleared.
    void PlayCashRegisterMoney(cDynamicProp* prop, bool eject);
    // One "OneHundredDollars" per full 100 scattered around the position; the defeated scatter is
    // the smaller one.
    void DropRewardMoney(const COORD3& position, int32_t money, bool defeated);
    // The bills of an amount in hundreds, largest first.
    static void CountMoneyBills(int32_t amount, int32_t (&counts)[NUM_BILLS]);
    static const char* GetBillName(int32_t bill, int32_t kind);

    // ---- Contact sounds ----
    // Each prop's "%sHit<class>" from its item; true when it played (false without an item or bank).
    bool PlayPropContactSound(const cDynamicProp* prop, const char* surfaceClass, const COORD3& position,
                              const char* warningSource);
    // Both props sound against the other: soft when the other's item is soft, else hard.
    void DynamicPropCollidedWithDynamicProp(const cDynamicProp* a, const cDynamicProp* b, const COORD3& contact);
    // The prop against static geometry by the surface's class, then the size sound on grass and
    // glass for a prop with physics (its body's extents).
    void DynamicPropCollidedWithStaticProp(const cDynamicProp* prop, int32_t surface, const COORD3& contact,
                                           const float (*extents)[3]);
    // A "PropEvent" named by the format from the prop's `AudioItemName`, in its bank ("%s_p" with
    // bit 0x100 unless the raw bank is asked); false without an item or bank.
    bool PlayPropEvent(const cProp* prop, const char* format, bool rawBank, const COORD3& position,
                       const char* subMixPostfix);
    // A sound of a bank at a world position, as the cinematics play their sound effects.
    void PlaySoundAt(const char* asset, const char* bank, const COORD3& position);
    // "%sHitHardSurface%s" of the prop, ending in the suffix for what the other side is made of.
    bool PlayHardContactAgainst(const cDynamicProp* prop, const cDynamicProp* other, const COORD3& position,
                                const char* warningSource);
    void PlayBulletImpactSound(const cDynamicProp* prop, int32_t surface, const COORD3& point);
    void BulletHitOnMetal(const COORD3& target);

    // ---- Decals ----
    // A player's step: the lower foot leaves a print through the decal manager.
    void LeaveFootprint(cGameActor* actor);
    // The foot that stepped last for each player: 1 the left, 2 the right, 0 none known.
    static constexpr int32_t NUM_FOOTPRINT_PLAYERS = 4;
    int32_t GetFootprintFoot(int32_t player) const {
        return player >= 0 && player < NUM_FOOTPRINT_PLAYERS ? mFootprintFoot[player] : 0;
    }
    // A world ray from start to end; on a hit a decal of the kind at the hit point (laid at the scene's
    // time plus the offset, half the size, the texture argument its colour, the data its forward), and
    // the audio manager told the kind and the point. The decal's slot, or -1.
    int32_t DecalAlongRay(const COORD3& from, const COORD3& to, const COORD3& data, int32_t kind, float size,
                          const COORD4& texture, float timeOffset);

    // ---- Body sounds ----
    // A sound of an actor's body or voice by audio event type; a file hash other than -1 replaces
    // the name as the asset.
    virtual void ActorAudioEvent(cGameActor* actor, int32_t type, const char* name, int32_t fileHash);
    // The same for a zombie, heard only within its range of the listener (the local player).
    virtual void ZombieAudioEvent(const tZombieAudioSource& zombie, int32_t type, const char* name, int32_t fileHash);
    // A zombie's death cry at its death speed (silent below 18), its body's destruction and its fall.
    bool PlayZombieDeathCry(const tZombieAudioSource& zombie, const COORD3& velocity);
    bool PlayBodyDestroyedSound(const tZombieAudioSource& zombie, uint32_t kind, bool frozen);
    bool PlayBodyFall(const tZombieAudioSource& zombie, float verticalSpeed, int32_t partKind);
    // "DeathBig" for a zombie killed by a ridden or carried weapon of that squared speed, by chance.
    bool PlayRiddenDeathCry(const tZombieAudioSource& zombie, float weaponSpeedSquared);
    // A scared survivor's subtitle: its time grows with the text, then the subtitle event goes out.
    void ShowSurvivorSubtitle(int32_t speaker, int32_t textId, int32_t textLength);
    // The rumble of an attack on a zombie: by hit type, a "KXRBike" gives 9, a weapon's own pattern
    // (other than 32) wins.
    void RumbleForAttack(const cGameActor* attacker, int32_t hitType, const char* vehicleName, int32_t pattern);
    // The sound of a blow on a body; false when the blow has none.
    bool PlayHitBodySound(const cGameActor* attacker, const COORD3& point, const cDynamicProp* weapon, int32_t hitType,
                          bool direct);
    // A zombie's bite or grab on an actor: the blow's sound at the victim.
    void PlayBiteSound(const cZombieInfo* zombie, const cGameActor* victim, int32_t hitType);

    // What the zombie sounds read of a zombie record.
    static tZombieAudioSource GetZombieAudioSource(const cZombieInfo& zombie);

    // ---- Zombification ----
    // The TrackZombifiedSurvivor pair in the first free pending record; the number of pending
    // records after it (asserting when an argument is missing or no record is free).
    int32_t TrackZombifiedSurvivor(const cAssetFactoryObject* survivor, int32_t zombieIndex, int32_t bodyType);
    // A dying survivor joins the chosen cutscene in the first free candidate record; false when both
    // are used.
    bool AddZombificationCandidate(const cAssetFactoryObject* survivor, bool turns, const COORD3& position);
    // A killed zombie that a survivor became is no longer tracked by index.
    void ForgetZombifiedZombie(int32_t zombieIndex);
    // The chosen cutscene (a row of the survivor death scenes) starts for a dying survivor: it joins
    // as a candidate (turning when the row turns and its definition allows it), the row and the safe
    // zone are kept, and the cutscene is sent unless a second turning candidate already plays in it.
    // False when the survivor cannot join.
    bool StartZombificationCutscene(const cAssetFactoryObject* survivor, int32_t entry, bool turnAllowed,
                                    const COORD3& position, const zombification::tSafeZone& zone);
    bool IsZombificationCutsceneChosen() const { return mZombificationChoice != nullptr; }
    // Whether the survivor's death is taken over by a zombification: it joins a cutscene already
    // chosen, or one is chosen for it at the safe zone near its killer and played.
    bool TestZombification(cGameActor* killer, cGameActor* survivor);
    // What the test reads of the game; null restores the answers of a game where nobody zombifies.
    void SetZombificationServices(zombification::cZombificationServices* services) {
        mZombificationServices = services != nullptr ? services : &mOwnZombificationServices;
    }
    zombification::cZombificationServices* GetZombificationServices() const { return mZombificationServices; }
    // The cutscene ended: the turning candidates become zombies, the others come back, the choice is
    // forgotten, and survivors turned before whose zombies are gone get them again.
    void EndZombificationCutscene();
    // A record's survivor made a zombie where the record says, given its health and tracked; null
    // when no zombie was made.
    cZombieInfo* CreateZombifiedSurvivor(const tZombificationRecord& record);
    const tZombificationRecord& GetCandidateRecord(int32_t index) const {
        return mCandidateRecords[index >= 0 && index < NUM_CANDIDATE_RECORDS ? index : 0];
    }

    // ---- Effects ----
    // The camera shake of a fall by hit kind; false when the kind does not shake.
    bool ShakeCameraForFall(int32_t hitKind, float fallHeight);
    // An electric arc drawn as effects along the line, each with a light; the number of points.
    int32_t ElectricArc(const COORD3& from, const COORD3& to, int32_t effectId, int32_t player);
    int32_t GetArcLightCount() const { return mArcLights; }
    // The replicated blast on a zombie (impact 34, body 13, sound kind 1) on the value's body locator;
    // nothing for value 1 or within the blast interval of the last one. Whether it was sent.
    bool ZombieBlastEffect(const cZombieInfo* zombie, int32_t value);
    // A blow on a zombie: what hit it, where and on which bone.
    struct tZombieHit {
        cGameActor* mAttacker = nullptr;
        cDynamicProp* mWeapon = nullptr;
        int32_t mHitType = 0;
        cZombieInfo* mZombie = nullptr;
        COORD3 mPoint{0.0f, 0.0f, 0.0f};
        int32_t mBone = 0;
        COORD3 mDirection{0.0f, 0.0f, 0.0f};
    };
    // The blow's replicated effects, chosen by hit type, weapon and attacker and sent to every
    // machine; hit type 33 also sounds on the body. Nothing without a zombie, nor for hit type 9
    // without a weapon. Whether they were sent.
    bool PlayZombieHitEffects(const tZombieHit& hit);
    // An effect whose direction mirrors the incoming one about the surface; the handle, 0 for none.
    int32_t SpawnReflectedEffect(int32_t effectId, int32_t player, const COORD3& position, const COORD3& incoming,
                                 const COORD3& normal);

    // ---- The hub ----
    void AddListener(cAVListener* listener);
    void RemoveListener(cAVListener* listener);
    // Every listener in registration order; one that changes the list ends this dispatch after its call.
    void DispatchEvent(const tAVEvent& event);
    void PostEvent(int32_t id);
    void PostEventWithData(int32_t speaker, const void* object, int32_t data, int32_t kind);
    // Clears the subtitle; the current speech is forgotten unless a line waits.
    void PostResetEvent();

    // ---- Movies ----
    int32_t StartMovieTexture(const char* movieFile, const char* textureName, bool loop);
    void StopMovieTexture(int32_t movie, const char* textureName);

    // ---- Zombie effects ----
    void LoadZombieEffects();
    // Reads the four keys in order from one cursor; a key whose token does not match stays -1.
    static void ParseZombieEffects(const char* text, int32_t (&ids)[NUM_ZOMBIE_EFFECTS]);
    int32_t GetZombieEffectId(int32_t index) const {
        return index >= 0 && index < NUM_ZOMBIE_EFFECTS ? mZombieEffectIds[index] : -1;
    }

    // ---- Saved state ----
    bool SaveCameraView(cSerializeStream* stream, uint32_t* position);
    bool SaveZombifiedSurvivors(cSerializeStream* stream, uint32_t* position);
    void SetSurvivorResolver(tSurvivorResolver resolver) { mSurvivorResolver = resolver; }
    tZombificationRecord& GetPendingRecord(int32_t index) { return mPendingRecords[index]; }

    cCameraDirector* GetCameraDirector() const { return mCameraDirector; }
    cSequencer* GetSequencer() const { return mSequencer; }
    cScene* GetScene() const { return mScene; }
    const tAVPostEffectNames& GetPostEffectNames() const { return mPostEffects; }
    // The animated post effect of one of its names, played once through or held (its held section
    // repeats until it is stopped); its handle, -1 when there is no such event or no post-effect manager.
    int32_t PlayPostEffect(int32_t name, bool held = false);
    // The explosion near the local player: the large flash close by, the small one further away.
    int32_t PlayExplosionPostEffect(bool near);
    // Before a microgame: every explosive whose fuse has not gone off, the local player's held one among
    // them, is put out (back to idle, unlit, its fuse and use timers stopped).
    void ResetExplosives();
    // Keeps a playing effect's handle in one of the three places, and stops and forgets it.
    void SetPlayingPostEffect(int32_t place, int32_t handle);
    void StopPlayingPostEffect(int32_t place);
    void SetSubtitleTimer(float seconds) { mSubtitleTimer = seconds; }
    float GetSubtitleTimer() const { return mSubtitleTimer; }
    void SetPlayerDown(bool remote) {
        mPlayerDown[0] = true;
        mPlayerDown[1] = remote;
    }
    bool IsPlayerDownPending() const { return mPlayerDown[0]; }
    // The last notice value the missions sent (928: the state that holds the inventory column out).
    int32_t GetLastNoticeValue() const { return mLastNoticeValue; }
    int32_t GetScoreboardMovie() const { return mScoreboardMovie; }
    // The game show's scoreboard loop on the world's movie surface, started when none runs; stopping
    // answers 0, or -1 when none ran.
    void StartScoreboardMovie();
    int32_t StopScoreboardMovie();
    void SetScoreboardMovie(int32_t movie) { mScoreboardMovie = movie; }

protected:
    // The prop the actor holds (its hold slots), whose item the "-helditem-" sounds use.
    virtual const cDynamicProp* FindHeldProp(const cGameActor* actor) const;
    // Requests a money prop through the environment manager; the prop once it exists, else null.
    virtual cDynamicProp* RequestMoneyProp(const char* name, const COORD3& position);
    // Launches a new money prop out of the prop that paid it.
    virtual void LaunchMoneyFromProp(cDynamicProp& source, cDynamicProp& money);

private:
    void ClearZombificationRecords();
    // The scene's local player actor, or null.
    cGameActor* GetLocalPlayer() const;
    bool IsLocalPlayer(const cGameActor* actor) const;
    // A local player with a controller: the rumble goes to it.
    void RumbleActor(const cGameActor* actor, int32_t kind);
    void RumbleOccupants(const cVehicle& vehicle);
    // The hit-body sound of a blow that did damage, at the point (the victim without one).
    void PlayActorHitBodySound(cGameActor* attacker, cGameActor* victim, cProp* weapon, int32_t hitType, float damage,
                               const COORD3* point, bool direct);
    void PostAudio(const cAudioEvent& event, int32_t category = 0);
    void PostSurvivorEvent(const void* survivor, int32_t kind);
    void PostSkillLines(cGameActor* actor, const char* first, const char* second);
    void PostBodyEffectSound(const char* asset, const char* subMixPostfix, const COORD3& position);

    tAVPostEffectNames mPostEffects;
    cScene* mScene;
    cCameraDirector* mCameraDirector = nullptr;
    cSequencer* mSequencer = nullptr;
    cAVListener* mListeners = nullptr;
    bool mContinue = false;
    bool mDispatching = false;
    int32_t mCounter = 0;
    float mLastBlastTime = 0.0f;
    bool mPlayerDown[2] = {};
    int32_t mSavedValues[2] = {};
    int32_t mLastNoticeValue = 1;
    const void* mPendingVehicleEffectProp = nullptr;
    int32_t mZombieEffectIds[NUM_ZOMBIE_EFFECTS] = {-1, -1, -1, -1};
    int32_t mScoreboardMovie = -1;
    bool mEffectsLoaded = false;
    tZombificationRecord mCandidateRecords[NUM_CANDIDATE_RECORDS];
    tZombificationRecord mPendingRecords[NUM_PENDING_RECORDS];
    const void* mZombificationChoice = nullptr;
    // The name hash of the zombification scene started, 0 when none.
    uint32_t mZombificationCinematic = 0;
    const void* mSafeZoneChoice = nullptr;
    zombification::tSafeZone mSafeZone;
    zombification::cZombificationServices mOwnZombificationServices;
    zombification::cZombificationServices* mZombificationServices = &mOwnZombificationServices;
    float mSubtitleTimer = 0.0f;
    tSurvivorResolver mSurvivorResolver;
    cPropStateTracker mPropStateTracker;
    bool mOutfitComplete = false;
    int32_t mArcLights = 0;
    int32_t mLastHamstroContactFrame = -1000;  // lights the arcs added, until there is a light manager to add them to
    int32_t mFootprintFoot[NUM_FOOTPRINT_PLAYERS] = {};
    // The items whose props had no sound to name at a contact: a prop touches many times a second, so
    // each item is said once (until the manager starts again), and further items once the list is full
    // are not said.
    static constexpr int32_t NUM_SILENT_ITEMS = 32;
    const void* mSilentItems[NUM_SILENT_ITEMS] = {};
    int32_t mSilentItemCount = 0;
    bool IsFirstSilence(const void* item);
};
