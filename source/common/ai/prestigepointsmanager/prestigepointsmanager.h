// The prestige points manager: the players' prestige.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"
#include "source/common/ai/placeholdermanager.h"
#include "source/common/ai/prestigepointsmanager/giantdicethrownforpp.h"

class cAssetFactoryObject;
class cBaseItem;
class cDynamicProp;
class cGameActor;
class cPlayerDataTracker;
class cProtoAssetFactory;
class cPrestigePointInfoItem;
class cVehicle;
class cZombieInfo;
struct tBulletHitRecord;
struct tHitInfo;

// The debug pages: the prestige page and the giant dice page.
extern bool gPrestigeDebug;
extern bool gGiantDiceDebug;

// One zombie hit as the award rules read it: who struck, with what, the hit's kind and sub-kind, and
// the hit record the weapon's own evaluation reads.
struct tPrestigeKill {
    cGameActor* mAttacker = nullptr;
    cProp* mWeapon = nullptr;
    cZombieInfo* mZombie = nullptr;
    int32_t mKind = 0;
    int32_t mSubKind = 0;
    const tHitInfo* mHit = nullptr;
};

// What the attacker is doing when its kill counts as a skill move.
struct tSkillMoveStanding {
    bool mFreefallLanding = false;  // animation state 159 or 160 with its landing event
    bool mFreefallEnding = false;   // animation state 161 with its ending event
    bool mState152 = false;
    bool mSkillEvent = false;  // the skill move's own animation event is active
    int32_t mActivityKind = 0;
};

// What the award rules ask of the game: the actors, the zombie's body and what it carries, the
// vehicles and the weapons' holders, the combo cards, and the progress record that pays.
class cPrestigeAwardWorld {
public:
    virtual ~cPrestigeAwardWorld() = default;
    // The minigame arena level or the bike tutorial minigame: no kill pays.
    virtual bool AreKillAwardsRefused() = 0;
    virtual bool IsPlayer(const cGameActor* actor) = 0;
    virtual bool IsLocalPlayer(const cGameActor* actor) = 0;
    virtual int32_t GetBodyType(const cZombieInfo* zombie) = 0;
    virtual bool HasBody(const cZombieInfo* zombie) = 0;
    virtual COORD3 GetPosition(const cZombieInfo* zombie) = 0;
    virtual COORD3 GetActorPosition(const cGameActor* actor) = 0;
    virtual const cBaseItem* GetItem(const cProp* prop) = 0;
    // The item of the object whose prop id the zombie's body records; none when it records none.
    virtual const cBaseItem* GetRecordedItem(const cZombieInfo* zombie) = 0;
    virtual bool IsBurning(const cZombieInfo* zombie) = 0;
    virtual const cBaseItem* GetFireItem(const cZombieInfo* zombie) = 0;
    // The items of the props stuck to the zombie's body, the weapon left out; their count.
    virtual int32_t GetAttachedItems(const cZombieInfo* zombie, const cProp* weapon, const cBaseItem** out,
                                     int32_t capacity) = 0;
    // The local player's weapon-kill attribute, scaled; 0 while inactive.
    virtual float GetWeaponKillBonus() = 0;
    virtual bool OwnsComboCard(int32_t card) = 0;
    // The vehicle and special weapons' questions.
    virtual bool IsRidingNamed(const cGameActor* actor, const char* vehicle) = 0;
    virtual bool IsGrappledByHolderOf(const cZombieInfo* zombie, const cGameActor* actor, const char* item) = 0;
    virtual bool HasLocalDriver(const cProp* weapon) = 0;
    virtual bool IsVehicleWeapon(const cProp* weapon) = 0;
    virtual bool IsHeldBy(const cProp* weapon, const cGameActor* actor) = 0;
    virtual bool IsInFlight(const cProp* prop) = 0;
    // The weapon's own kill evaluation: its amount, whether it shows as a combo award, and its delay.
    // With ownItem the item itself is the weapon definition the evaluation reads its combo card from.
    virtual int32_t EvaluateWeaponKill(const cBaseItem* item, const tPrestigeKill& kill, bool ownItem, bool* combo,
                                       float* delay) = 0;
    // The item of the object the zombie's body holds by its grapple link, when the link is set and its
    // holder is local; none otherwise.
    virtual const cBaseItem* GetGrappleLinkedItem(const cZombieInfo* zombie) = 0;
    virtual tSkillMoveStanding GetSkillMoveStanding(const cGameActor* attacker) = 0;
    // The points shown at a place; the combo flag travels with them.
    virtual void Pay(int32_t amount, const COORD3& position, bool combo) = 0;
    // A delayed award that the level's end pays without a place.
    virtual void PayPending(int32_t amount) = 0;
    // The rerodi kills of the body types that pay their own way.
    virtual void PayRerodiKill(int32_t bodyType) = 0;
    // The local player's kill: AV event 1 (the kill's tally is the zombie's own).
    virtual void CountKill(const tPrestigeKill& kill) = 0;
    // The animation state of the attacker's current item action; -1 for none.
    virtual int32_t GetActionAnimState(const cGameActor* attacker) = 0;
    // The world position of the prop's model node of that type; false without the node.
    virtual bool GetNodePosition(const cProp* prop, int32_t node, COORD3* at) = 0;
    // The debug switch's grant at the end of play: every combo card owned.
    virtual void GrantAllComboCards() = 0;
    // StartTestOfStrength (88) to every machine.
    virtual void SendStartTestOfStrength(cGameActor* attacker, const cProp* machine, const cProp* weapon,
                                         const COORD3& point) = 0;
};

// The first prestige rules among the definition's children (first child, then each next sibling);
// null for no definition or when no child carries any.
const cPrestigePointInfoItem* FindChildPrestigeRule(const cAssetFactoryObject* record);

// Points awarded per item, keyed by item id, with their sum.
struct tPrestigeTally {
    static constexpr int32_t MAX_ENTRIES = 16;
    struct tEntry {
        int32_t mKey = -1;
        int32_t mCount = 0;
    };
    tEntry mEntries[MAX_ENTRIES];
    int32_t mNumEntries = 0;
    int32_t mTotal = 0;

    // Adds to the entry of the key and to the total; a key with no entry adds nothing.
    void Add(int32_t key, int32_t amount) {
        for (int32_t n = 0; n < mNumEntries && n < MAX_ENTRIES; ++n) {
            if (mEntries[n].mKey != key) continue;
            mEntries[n].mCount += amount;
            mTotal += amount;
            return;
        }
    }
};

class cPrestigePointsManager : public cPlaceholderManager {
public:
    using cPlaceholderManager::cPlaceholderManager;

    // ---- The award rules ----
    // Every item one kill can name: the set is emptied at the start of each kill evaluation.
    static constexpr int32_t PAID_SET_SIZE = 32;
    static constexpr int32_t NUM_PUSHED_RECORDS = 20;
    static constexpr int32_t MAX_ATTACHED_ITEMS = 8;
    static constexpr int32_t CONDITION_VEHICLE_EXIT = 5;
    static constexpr int32_t CONDITION_FIRE = 12;
    static constexpr int32_t CONDITION_RECORDED = 9;
    static constexpr int32_t CONDITION_ATTACHED = 11;
    static constexpr int32_t CONDITION_PUSHED = 14;
    static constexpr int32_t CONDITION_GRAPPLE = 8;
    // The skill moves' fixed amounts.
    static constexpr int32_t SKILL_LANDING_AMOUNT = 50;
    static constexpr int32_t SKILL_MINOR_AMOUNT = 25;
    static constexpr int32_t SKILL_ACTIVITY_MAJOR = 21;
    static constexpr int32_t SKILL_ACTIVITY_MAJOR_AMOUNT = 100;
    static constexpr int32_t SKILL_ACTIVITY_MINOR = 22;
    static constexpr int32_t SKILL_ACTIVITY_MINOR_AMOUNT = 50;
    static int32_t GetSkillMoveAmount(const tSkillMoveStanding& standing);
    // The beer hat's points, shown this far above the actor.
    static constexpr int32_t BEER_HAT_AMOUNT = 150;
    static constexpr float BEER_HAT_RISE = 0.5f;
    static constexpr int32_t CONDITION_BLOCKED_WEAPON = 4;
    static constexpr int32_t SUB_KIND_BLOCKED = 3;
    static constexpr int32_t SUB_KIND_VEHICLE = 4;
    static constexpr int32_t HIT_KIND_ONE = 1;
    static constexpr float COMBO_SHOWN_ABOVE = 1.1f;
    struct tPendingAward {
        int32_t mAmount = 0;
        float mDelay = 0.0f;
        COORD3 mPosition{0.0f, 0.0f, 0.0f};
        const cZombieInfo* mZombie = nullptr;
        bool mCombo = false;
    };
    struct tPushedRecord {
        const cZombieInfo* mZombie = nullptr;
        const cBaseItem* mItem = nullptr;
    };

    static void SetDefaultWorld(cPrestigeAwardWorld* world) { sDefaultWorld = world; }
    void SetWorld(cPrestigeAwardWorld* world) { mWorld = world; }
    cPrestigeAwardWorld* GetWorld() const { return mWorld != nullptr ? mWorld : sDefaultWorld; }

    void Init() override;
    void Update(float frameTime) override;
    void DebugText(int32_t viewKind, tDebugTextCursor* cursor, float step) override;
    // The prestige page's lines, "Current Level : %d" to "Total PP : %d", drawn 0.016 apart.
    static constexpr float DEBUG_LINE_STEP = 0.016f;
    static void FormatDebugLines(const cPlayerDataTracker& tracker, char (&lines)[11][128]);
    // A zombie damaged by an actor: the kill rules and, for the local player, the weapon rule.
    void EvaluateKill(const tPrestigeKill& kill);
    // The zombie-hit notification: the hit's kind, its sub-kind from the damage event, and the record
    // the weapon's own evaluation reads.
    void OnMeleeHit(cGameActor* attacker, cZombieInfo* zombie, cProp* prop, int32_t kind, float strength,
                    tAIWord hit) override;
    // A passenger left a vehicle.
    void OnNotify38(cGameActor* actor, cVehicle* vehicle, int32_t seat) override;
    // A vehicle strikes a prop, or two props collide: a die struck by anything but the other die no
    // longer lies as it was thrown.
    void OnVehiclePropHit(tAIWord vehicle, tAIWord prop, tAIWord report, tAIWord) override;
    void OnPropHitActor(tAIWord first, tAIWord second, tAIWord report) override;
    // A prop leaves the world: a giant die gone ends the dice feat.
    void OnNotify46(cProp* prop) override { mDice.OnPropDestroyed(prop); }
    // The gameplay clear ends the level's play: the flush, and the dice are looked for again.
    void OnLevelTransitionFinishing() override;
    // Every other award of the game's handlers: the points shown at a place, for the local player.
    void AwardAt(const cGameActor* actor, int32_t amount, const COORD3& position);
    // The item-use animation event: the held item's (or its theme owner's) item-use amount, doubled
    // for a combo item, shown at the place given (the actor or the zombie it holds).
    void AwardItemUse(const cBaseItem* item, const cBaseItem* themeOwner, const COORD3& at);
    // The beer hat's animation event: 150 times the hat's combo multiplier, above the actor.
    void AwardBeerHat(const cBaseItem* hat, const COORD3& actorAt);
    // A passenger leaves a vehicle: the vehicle item's condition-5 amount.
    void OnVehicleLeft(const cProp* vehicle, const cGameActor* actor);
    // A pushed or rolled object hits a zombie.
    void OnPushedObjectHitZombie(const cGameActor* actor, const cProp* object, cZombieInfo* zombie, float health);
    // A prop struck: the sledgehammer's blow on the test-of-strength machine's sweet spot starts the
    // feat on every machine; then the spar dummies' rule.
    static constexpr int32_t TEST_OF_STRENGTH_ANIM_STATE = 352;
    static constexpr int32_t TEST_OF_STRENGTH_NODE = 42;
    static constexpr float TEST_OF_STRENGTH_REACH_SQ = 0.2f;
    void OnPropHit(cGameActor* attacker, cDynamicProp* prop, const cProp* weapon, const COORD3& direction,
                   const COORD3& point);
    // The test-of-strength half of a prop hit; whether the feat was started.
    bool StartTestOfStrength(cGameActor* attacker, const cProp* prop, const cProp* weapon, const COORD3& point);
    // The level's play ends: a pending award pays at once, the records are cleared.
    void FlushAtPlayEnd();

    // The rule object of an item: the first of its component places that has one.
    static const cPrestigePointInfoItem* GetRuleObject(const cBaseItem* item);
    // The largest amount of the rules for the condition whose requirements are all "any", with that
    // rule's delay; 0 when none applies.
    static int32_t GetRuleAmount(const cBaseItem* item, int32_t condition, float* delay);
    // The item's combo card multiplier when the player owns its card, else 1; the card's ownership.
    float GetComboMultiplier(const cBaseItem* item, bool* owned) const;

    // The launchers of the items they fire, so that a projectile's kill pays by its launcher's rules:
    // each projectile and cluster launcher's "PropToThrow", and each bike with rules of its own and a
    // launched item ("LAUNCHER_PropToThrow"), while fewer than ten pairs exist.
    static constexpr int32_t MAX_LAUNCHER_PAIRS = 10;
    struct tLauncherPair {
        const cBaseItem* mProjectile = nullptr;
        const cBaseItem* mLauncher = nullptr;
    };
    void BuildLauncherMap(cProtoAssetFactory* items);
    const cBaseItem* FindLauncher(const cBaseItem* projectile) const;
    int32_t GetLauncherPairCount() const { return mNumLauncherPairs; }

    int32_t GetPushedRecordCount() const { return mNumPushed; }
    int32_t GetPaidCount() const { return mNumPaid; }

    // The props whose fate the manager follows, each with the two values that depend on it.
    static constexpr int32_t NUM_TRACKED_PROPS = 2;
    struct tTrackedProp {
        const cDynamicProp* mProp = nullptr;
        float mValues[2] = {};
    };
    // A tracked prop thrown about no longer counts for what the manager noted of it.
    static constexpr float SPAR_DUMMY_IMPULSE = 150000.0f;
    // A prop struck by melee: its points (the definitions carry none yet) and, when tracked, forgotten.
    void OnPropStruckByMelee(const cDynamicProp* prop, const COORD3& impact);
    // Points of an award kind at a place, with the player's attribute bonus; the awards are counted.
    void AwardPointsWithAttributeBonus(int32_t kind, const COORD3& position);
    // A mission's reward for the player (0..3); the points' own bookkeeping comes with the prestige
    // points, until then each player's sum is kept. The rewards come from the mission files: the sum
    // stops at the 32-bit limit rather than wrapping, as the progress record's points do.
    void AddMissionPoints(int32_t player, int32_t points) {
        if (player < 0 || player >= 4 || points <= 0) return;
        const int64_t sum = static_cast<int64_t>(mMissionPoints[player]) + points;
        mMissionPoints[player] = sum > INT32_MAX ? INT32_MAX : static_cast<int32_t>(sum);
    }
    int32_t GetMissionPoints(int32_t player) const { return player >= 0 && player < 4 ? mMissionPoints[player] : 0; }
    // A mission's reward paid into this machine's progress record (message 3144), then AV event 31;
    // whether the points were added.
    bool AwardMissionPoints(int32_t amount);
    // A spar dummy struck: its 20th hit pays it, and the dummy then takes portable command 1.
    static constexpr int32_t PAID_SPAR_DUMMY_COMMAND = 1;
    void OnSparDummyStruck(cDynamicProp* prop);
    int32_t mMissionPoints[4] = {};
    int32_t GetMeleeStrikes() const { return mMeleeStrikes; }
    void ForgetTrackedProp(const cDynamicProp* prop) {
        if (prop == nullptr) return;
        for (tTrackedProp& tracked : mTracked)
            if (tracked.mProp == prop) tracked.mValues[0] = tracked.mValues[1] = 0.0f;
    }
    // A bullet that hits one of the followed props cancels what was noted of it, once a prop is
    // followed; the hit prop is named by instance id in the hit record.
    void OnBulletHitProp(tAIWord shooter, tAIWord hitRecord) override;
    void OnBulletHitDynamicProp(const void* shooter, const tBulletHitRecord* hit);
    // A utility object that starts is followed: it takes the first free place, once; a full pair
    // follows no more. The pointer is only compared, never followed.
    bool TrackProp(const cDynamicProp* prop) {
        if (prop == nullptr) return false;
        mArmed = true;
        for (const tTrackedProp& tracked : mTracked)
            if (tracked.mProp == prop) return true;
        for (tTrackedProp& tracked : mTracked)
            if (tracked.mProp == nullptr) {
                tracked = tTrackedProp();
                tracked.mProp = prop;
                return true;
            }
        return false;
    }
    tTrackedProp mTracked[NUM_TRACKED_PROPS];
    bool mArmed = false;
    int32_t mMeleeStrikes = 0;
    int32_t mLastAwardKind = -1;
    int32_t mAwards = 0;

private:
    bool IsPaid(const cBaseItem* item) const;
    void MarkPaid(const cBaseItem* item);
    // Pays an item's amount for this kill once: at the zombie, into its statistics and the paid set.
    void PayItem(const cBaseItem* item, int32_t amount, const COORD3& at, bool combo);
    void PayConditionRule(const cBaseItem* item, int32_t condition, const COORD3& at, float bonus);
    void PayVehicleRules(const tPrestigeKill& kill, const COORD3& at, float bonus);
    void PayPushedRecords(const cZombieInfo* zombie, const COORD3& at, float bonus);
    void PayWeaponRule(const tPrestigeKill& kill, const COORD3& at, float bonus);

    static inline cPrestigeAwardWorld* sDefaultWorld = nullptr;
    cPrestigeAwardWorld* mWorld = nullptr;
    tPendingAward mPending;
    bool mHasPending = false;
    tPushedRecord mPushed[NUM_PUSHED_RECORDS];
    int32_t mNumPushed = 0;
    const cBaseItem* mPaid[PAID_SET_SIZE] = {};
    int32_t mNumPaid = 0;
    tLauncherPair mLaunchers[MAX_LAUNCHER_PAIRS];
    int32_t mNumLauncherPairs = 0;
    // An item's own rules, else its launcher's: the item whose rules a kill with it reads.
    const cBaseItem* RuledItem(const cBaseItem* item) const;
    cGiantDiceThrownForPP mDice;

public:
    // The items' usage statistics: what each registered item has paid.
    void AddStatistics(const cBaseItem* item, int32_t amount);
    tPrestigeTally mStatistics;
    // The points an item's use pays (the held-item points event): its rule object's item-use
    // condition, 0 for an item without one.
    static constexpr int32_t CONDITION_ITEM_USE = 18;
    static int32_t GetItemPointsValue(const cBaseItem* itemDefinition) {
        return GetRuleAmount(itemDefinition, CONDITION_ITEM_USE, nullptr);
    }
};
