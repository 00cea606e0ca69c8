// cPlayerWeapon: the base of every prop a player character wields (guns, launchers, explosives, the
// sentry gun, bouncables, pushables, rideables, micro games): its active state, the props that travel
// with it, pick-up, release and hiding, its break pieces, its animation bank and the bounce of a free
// projectile. The delayed activation is its smallest derived class.
#pragma once

#include <cstdint>

#include "source/common/ai/environmentmanager/portableprop.h"

class cPlayerWeaponItem;
class cGameActor;
class cZombieInfo;
struct tAttackInfo;

// A free projectile weapon's touch of an actor: the point on its sweep, the unit normal from the
// actor's segment to it and their squared distance.
struct tWeaponContact {
    COORD3 mPoint{0.0f, 0.0f, 0.0f};
    COORD3 mNormal{0.0f, 1.0f, 0.0f};
    float mDistanceSq = 0.0f;
};

// What the weapon base asks of the actors, the attachments, the AI manager and the weapon side, with
// neutral answers until those are built; tests install their own.
class cAssetManager;

class cPlayerWeaponServices {
public:
    virtual ~cPlayerWeaponServices() = default;
    // Whether the scene's AI manager has a weapon manager: item tests answer false without one.
    virtual bool HasWeaponManager(const cScene& scene);
    // The actor's animation-group query (the value the weapon's bank is requested with): the game
    // answers it with the bank rows' half, the pending move with the actor's status. Combat's weapon
    // animations answer the hit notice below; the player's hold answers the detach and the release. The
    // game answers the breakable spawns (gameservices).
    virtual int32_t GetAnimationGroup(const cGameActor&) { return 0; }
    // The actor's pending weapon move becomes -1.
    virtual void ClearPendingWeaponMove(cGameActor&) {}
    // The actor lets go of a prop it carried along with the weapon (its attachment entries).
    virtual void DetachFromActor(cGameActor&, cDynamicProp&) {}
    // The prop leaves the actor's hold slots.
    virtual void ReleaseHeldObject(cGameActor&, cDynamicProp&) {}
    // The actor takes the prop into its attachment entries and the hold slot of its attach bone.
    virtual void AttachItemToActor(cGameActor&, cDynamicProp&) {}
    // The actor slot the hit sweep looks at (0..13): null for an empty slot or an inactive actor.
    virtual cGameActor* GetSweepActor(const cScene& scene, int32_t slot);
    virtual COORD3 GetActorPosition(const cGameActor& actor);
    virtual float GetActorHeight(const cGameActor& actor);
    // The AI manager hears that the prop touched the actor.
    virtual void OnPropTouchedActor(cDynamicProp&, cGameActor&, const tWeaponContact&) {}
    // The name of a breakable spawn category, -1 for none.
    virtual int32_t PickBreakableSpawnName(int32_t) { return -1; }
    // The item of a picked name, from the asset manager's item table.
    virtual const cBaseItem* GetBreakableItem(int32_t) { return nullptr; }
    // The minigame running now; -1 for none.
    virtual int32_t GetRunningMinigame() { return -1; }
    // Where the sounds are heard from: the guns' fly-by and shot distance.
    virtual COORD3 GetListenerPosition() { return COORD3(0.0f, 0.0f, 0.0f); }  // neutral until game audio
    // A rumble of the pattern on the actor's controller.
    virtual void StartRumble(const cGameActor&, int32_t) {}
};
void SetPlayerWeaponServices(cPlayerWeaponServices* services);
cPlayerWeaponServices& GetPlayerWeaponServices();

class cPlayerWeapon : public cPortableProp {
    GM_BUILT_GAMEOBJECT_CLASS(cPlayerWeapon, cPortableProp, GAMEOBJECT_PLAYER_WEAPON)

public:
    // mWeaponFlags.
    static constexpr uint8_t WEAPON_TIP_PAUSE = 0x1;           // pause the animation when tipped over
    static constexpr uint8_t WEAPON_ACTIVATION_PENDING = 0x2;  // Activate waits for the owner to load
    static constexpr uint8_t WEAPON_TAKES_PAINT = 0x4;
    static constexpr uint8_t WEAPON_ACTIVE = 0x8;
    static constexpr int32_t ACTIVE_TIMER = 15;
    static constexpr uint32_t ACTIVE_FILTER_BIT = 0x10;
    static constexpr uint32_t PICKUP_FILTER_KEPT = 0x400000;
    static constexpr uint32_t PICKUP_FILTER_ADDED = 0x250000;
    static constexpr uint32_t HIDDEN_FILTER_ADDED = 0x50000;
    static constexpr uint32_t FLAG2_LOADED = 0x1F;
    static constexpr uint32_t FLAG2_SWEEPS = 0x200000;  // a free weapon sweeps for actors while set
    static constexpr uint32_t FLAG3_ANIMS_REQUESTED = 0x100;
    // A linked prop follows only once it is farther than 1.0 from where it belongs.
    static constexpr float LINKED_PROP_DISTANCE_SQ = 1.0f;
    // Below this vertical part of its up axis the weapon counts as tipped over.
    static constexpr float TIPPED_UP = 0.9f;
    static constexpr float ATTRACTION_RADIUS_SQ = 225.0f;
    static constexpr int32_t ATTRACTION_WEIGHT = 100;
    // An attack window that triggers the held weapon instead of striking asks it to fire with its
    // attack record: a launcher queues the shot; guns fire through the shot event their holder's logic
    // sends, and other weapons have no firing, so the base does nothing.
    virtual void FireAttack(cGameActor* actor, const tAttackInfo& attack) { (void)actor, (void)attack; }
    // The holder's attack gains focus and loses it: a weapon that follows its own swings (a charged
    // blow, a combo counter) hears both; the weapon classes that do give their own.
    virtual void OnAttackStarted(cGameActor& actor, const tAttackInfo& attack) { (void)actor, (void)attack; }
    virtual void OnAttackEnded(cGameActor& actor, const tAttackInfo& attack) { (void)actor, (void)attack; }
    static constexpr int32_t NUM_SWEEP_ACTORS = 14;
    static constexpr float BOUNCE_MINIMUM = -0.05f;
    static constexpr int32_t NUM_PIECE_RECORDS = 16;

    // The item kinds the base names (entries of the start-up item-name table).
    enum : int32_t {
        ITEM_LEAF_BLOWER = 223,
        ITEM_RC_HELICOPTER = 253,
        ITEM_GEM_BLOWER = 259,
        ITEM_HELI_BLADE = 261,
        ITEM_FOUNTAIN_LIZARD = 265,
        ITEM_PARA_BLOWER = 266,
        ITEM_ZOMBIE_THROWER = 301,
        ITEM_DRILLER = 323,
    };

    explicit cPlayerWeapon(cDynamicProp* owner, int32_t type = TYPE_ID);
    // A weapon that asked for its bank gives its use of it back.
    ~cPlayerWeapon() override;

    // ---- Operations the weapon classes replace or extend ----
    void Update(float seconds) override;
    const cBaseItem* SetItemDefinition(const cBaseItem* definition) override;
    void OnModelReady() override;
    void OnPickedUp(cGameActor* actor) override;
    void OnReleased(cGameActor* actor) override;
    void SpawnAttachments(int32_t argument) override;
    void Expire() override;
    float GetHealthFraction() const override;
    void OnHiddenChanged(bool hidden) override;
    // The portable prop's children, then the child, partner and parent ids (-1 for none). A reading
    // stream links only ids that name another prop of the scene.
    bool SerializeChildren(cSerializeStream& stream, uint32_t& cursor, int32_t argument) override;
    // The peers' record: a partner is reported by its parent, a weapon with both a parent and a partner
    // reports its parent's, any other its own active state with the portable prop's.
    void FillNetworkInfo(tNetworkInfo& out) const override;
    // A peer's active state activates the weapon, then the portable prop's record applies.
    bool ApplyNetworkInfo(const tNetworkInfo& info) override;

    // ---- What the base adds ----
    // The owner prop is put in the hand: its hold node on the hand matrix, turned with it.
    void AlignToHand(const MATRIX44& hand);
    // While an actor holds the weapon: the held body and the holder's proxy share a collision group, so
    // the body never pushes its holder, and the prop follows the holder's hold bone; without the bone
    // (or while a cinematic plays) it stands at the holder's position. False when no actor holds it.
    bool FollowHolder();
    static constexpr float HOLDER_GROUP_SECONDS = 5.0f;
    virtual void Activate();
    virtual void Deactivate();
    // The weapon's animation bank; the request itself belongs to the weapon classes.
    virtual void RequestAnimations(int32_t group, int32_t value);
    virtual void ReleaseAnimations();
    // The local player near the weapon asks for its animation bank; gone again, he gives it back.
    void OnProximityEnter(cGameActor* actor, int32_t value) override;
    void OnProximityLeave() override { ReleaseAnimations(); }
    // The item model slot of the weapon's name: a held one counts one more use, else one is taken and
    // the claim broadcast; the drop gives the use back.
    void ClaimModelSlot(cAssetManager& assets, int32_t player, const char* name);
    void ReleaseModelSlot();
    virtual bool AreAnimationsLoaded(int32_t group) const;
    virtual bool AreAnimationsLoading(int32_t group) const;
    virtual void AddPaint();
    virtual void SetBreakableCategory(int32_t category);
    // The item a broken part becomes, its holder's locator id and whether the piece may not break
    // again; false (item none): the piece is a copy of this weapon.
    bool GetPieceItem(int32_t part, const cBaseItem*& item, uint32_t& value, bool& flag) override;
    // What the weapon adds once the portable prop's attachment to a zombie took: an explosive whose
    // stick information says so is lit with its default fuse.
    void OnAttachedToZombie() override;
    // The weapon's own spawn steps: the partner its item names, then the child (held by the partner).
    virtual void SpawnOwnAttachments(int32_t) {
        SpawnPartner();
        SpawnChild();
    }
    // The weapon goes away: a pending leftover is spawned.
    virtual void LeaveBehind() { SpawnLeftover(); }
    // A prop of the pending leftover's item is requested a little above the weapon and the leftover is
    // forgotten; nothing without one.
    void SpawnLeftover();
    void SetPendingLeftover(const cBaseItem* item) { mPendingLeftover = item; }
    const cBaseItem* GetPendingLeftover() const { return mPendingLeftover; }
    static constexpr float LEFTOVER_HEIGHT = 0.3048037f;
    static constexpr uint32_t LEFTOVER_REQUEST_FLAGS = 5;
    // The actor lets go of the partner it took and leaves it to the world.
    virtual void ReleaseLinkedProp(cGameActor* actor) { TakePartnerFromActor(actor); }

    // ---- The linked props: the parent this weapon is part of, the child and the partner ----
    // The prop of the item's first linked-prop name becomes the child, placed at its holder (the partner,
    // else this weapon); a child that is a weapon takes the partner and this weapon as its parent.
    void SpawnChild();
    // The prop of the item's second linked-prop name becomes the partner, placed at this weapon.
    void SpawnPartner();
    // The partner link; a partner that is a weapon records this weapon as its parent.
    void SetPartner(cDynamicProp* partner);
    void ClearPartner();
    // The actor takes the partner into its hands, or lets go of it and leaves it to the world.
    void GivePartnerToActor(cGameActor* actor);
    void TakePartnerFromActor(cGameActor* actor);
    cDynamicProp* GetParentProp() const { return GetLinkedPropA(); }
    cDynamicProp* GetChildProp() const { return GetLinkedPropB(); }
    cDynamicProp* GetPartnerProp() const { return GetHeldProp(); }
    // A partner the actor took stays out of the physics world until it is released.
    static constexpr uint32_t FLAG_PARTNER_KEPT = 0x100000;

    // ---- Stuck in zombies ----
    // Where a weapon struck a zombie: the point, the direction it travelled and the struck bone as the
    // contact gives it (six bits).
    struct tStickContact {
        COORD3 mPoint{0.0f, 0.0f, 0.0f};
        COORD3 mDirection{0.0f, 0.0f, 1.0f};
        int32_t mBone = 0;
    };
    static constexpr int32_t STRUCK_BONE = 30;  // the item's attach bone that keeps the struck one
    static constexpr int32_t HEAD_BONE = 15;
    static constexpr int32_t HAT_FREE_MINIGAME = 11;
    static constexpr float STICK_BOUND_MODE_3 = 2.0943952f;
    static constexpr float BLEED_KILL_DAMAGE = 100.0f;
    static constexpr int32_t BLEED_HIT_TYPE = 30;
    static constexpr int32_t BLEED_REACTION = 50;
    // Whether the weapon may go into the zombie; a stuck or component-less weapon only as an intestine.
    bool CanStickInZombie(cZombieInfo* zombie, const cGameActor* attacker);
    // The side the weapon sticks on (-1 refuses) and its place on the bone. The bone comes in as the
    // struck one; a weapon that attaches to bones walks it up to one whose class it accepts.
    int32_t ComputeStickTransform(const cZombieInfo& zombie, const tStickContact& contact, QUAT& rotation,
                                  COORD3& position, int32_t& bone) const;
    // Whether the weapon's bone class mode lets it go on a bone of that class: mode 1 every class, mode 0
    // the body's main bones, any other none.
    bool AcceptsBoneClass(int32_t boneClass) const;
    static constexpr int32_t PAST_ROOT_BONE = 4;
    // Sends the attachment to every machine when the weapon may stick: true when it went.
    bool TryStickInZombie(cZombieInfo* zombie, cGameActor* attacker, const tStickContact& contact);
    // The attack code's call when a prop strikes a zombie (swung or thrown): a player weapon tries to
    // stick where it struck; false for any other prop.
    static bool TryStickStrikingProp(cProp* prop, cZombieInfo* zombie, cGameActor* attacker, const COORD3& point,
                                     const COORD3& direction, int32_t bone);
    // A stuck weapon's damage over time; at 0 health the kill goes through the hit processing.
    void BleedStuckZombie(cZombieInfo* zombie, float seconds);

    // The weapon struck a zombie in the hand of the actor: the torch's touches and the air horn's and the
    // power guitar's blasts count towards the zombie's reactions to them.
    void OnHitZombie(cGameActor* actor, cZombieInfo* zombie);

    // Whether the owner's item is entry index of the item-name table; false without a weapon manager.
    bool IsItem(int32_t index) const;
    bool IsProjectileItem() const;
    bool IsSpecialGroupItem() const;
    bool HeldPropLinksBack() const;
    bool IsActiveWeapon() const { return (mWeaponFlags & WEAPON_ACTIVE) != 0; }
    bool IsActivationPending() const { return (mWeaponFlags & WEAPON_ACTIVATION_PENDING) != 0; }
    void UpdatePaintFlag();

    const cPlayerWeaponItem* GetWeaponItem() const { return mWeaponItem; }
    cDynamicProp* GetHeldProp() const { return mHeldProp.Get(); }
    cDynamicProp* GetLinkedPropA() const { return mLinkedPropA.Get(); }
    cDynamicProp* GetLinkedPropB() const { return mLinkedPropB.Get(); }
    void SetHeldProp(cDynamicProp* prop) { mHeldProp = tPropHandle::Of(prop); }
    void SetLinkedPropA(cDynamicProp* prop) { mLinkedPropA = tPropHandle::Of(prop); }
    void SetLinkedPropB(cDynamicProp* prop) { mLinkedPropB = tPropHandle::Of(prop); }
    // The launcher that fires this weapon as its projectile, recorded before each fire. Kept by its
    // instance id, so the weapon classes keep within their pools; null once the launcher is gone.
    void SetLauncherProp(const cDynamicProp* launcher) { mLauncherId = launcher != nullptr ? launcher->GetInstanceId() : -1; }
    int32_t GetBreakableCategory() const { return mBreakableCategory; }
    const cBaseItem* GetBreakableItem() const { return mBreakableItem; }

    uint8_t mWeaponFlags = 0;
    // Kept for the weapon classes; the "RomanCandle" keeps its effect cycle in the value and the time.
    int32_t mWeaponValue = 0;
    float mWeaponTime = 0.0f;
    int32_t mWeaponCounter = 0;
    int32_t mBreakableCategory = -1;
    int32_t mLauncherId = -1;

protected:
    // The hit sweep of a free projectile weapon over the frame.
    void SweepForActors(float seconds);
    // Adds bits to the main body's collision filter word, or keeps only some, and re-evaluates it.
    void ChangeCollisionFilter(uint32_t keep, uint32_t add);

private:
    bool IsHeliItem() const { return IsItem(ITEM_RC_HELICOPTER) || IsItem(ITEM_HELI_BLADE); }
    // A linked prop is shown and hidden with the weapon only while it is not a stand-in's companion.
    bool LinkedPropFollowsWeapon() const;
    bool IsTippedOver() const;

    const cPlayerWeaponItem* mWeaponItem = nullptr;
    tPropHandle mHeldProp;
    tPropHandle mLinkedPropB;
    tPropHandle mLinkedPropA;
    const cBaseItem* mBreakableItem = nullptr;
    const cBaseItem* mPendingLeftover = nullptr;
};

// A prop that, armed in a zombie's hands, counts as that zombie's until the zombie falls.
class cDelayedActivation : public cPlayerWeapon {
    GM_BUILT_GAMEOBJECT_CLASS(cDelayedActivation, cPlayerWeapon, GAMEOBJECT_DELAYED_ACTIVATION)

public:
    static constexpr uint32_t ZOMBIE_FALLEN = 0x2000;
    static constexpr int32_t ARMING_TIMER = 1;

    explicit cDelayedActivation(cDynamicProp* owner) : cPlayerWeapon(owner, TYPE_ID) {}
    void Init() override {
        mArmed = false;
        cPlayerWeapon::Init();
    }
    void Update(float seconds) override;
    void Arm() { mArmed = true; }
    bool IsArmed() const { return mArmed; }

private:
    bool mArmed = false;
};
