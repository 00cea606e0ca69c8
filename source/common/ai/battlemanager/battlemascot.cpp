/*
 * Applies the rules of the mascot fight: whom the flame burns, which blows the boss notices, what
 * his charge and paintballs strike, and who wears his hat. Hits made here go out through the AI
 * manager, and what other machines must see goes out as broadcasts. mFeed is the shared record:
 * the flame's point and direction are read from it, and hit notices, charge results and the landed
 * hat are written to it. A hat goes on in MaskLands and comes off through Unmask, when the grapple
 * ends, the charge strikes or an NPC's time runs out; the end of the battle drops expired ones.
 */
#include "source/common/ai/battlemanager/battlemascot.h"

#include <cmath>

#include "library/systemlib/common/debug.h"
#include "library/physicslib/common/physicsproxyobject.h"
#include "library/systemlib/common/hash.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/dynamicpropextension.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/itemclassqueries.h"
#include "source/common/ai/environmentmanager/propqueries.h"
#include "source/common/ai/hitinfo.h"
#include "source/common/ai/npcai/bosstuning.h"
#include "source/common/ai/npcai/util/bossnodes.h"
#include "source/common/assets/assetfactoryobjects/item/baseitem.h"
#include "source/common/assets/gameactors/actorstatusinfo/npcstatusinfo.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/assets/itemmanager.h"
#include "source/common/core/actormanager.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/scene.h"
#include "source/common/online/onlinesession.h"

namespace {

// Hashed at compile time, so a prop is recognised by comparing one integer instead of a string.
constexpr uint32_t HAT_HASH = HashName(cBattleMascot::HAT_NAME);
constexpr uint32_t WATER_GUN_HASH = HashName("WaterGun");
constexpr uint32_t PAINTBALL_HASH = HashName(cBattleMascot::PAINTBALL_NAME);
constexpr float HALF_TURN = 3.14159265f;

// The heading is measured on the ground plane from +z towards +x, height ignored: a target
// straight along +z gives 0, one along +x gives about 1.57.
float Bearing(const cGameActor& from, const cGameActor& to) {
    const COORD3 a = from.GetPosition();
    const COORD3 b = to.GetPosition();
    return std::atan2(b.x - a.x, b.z - a.z);
}

// The vector turned about the up axis by the angle.
COORD3 TurnedAboutUp(const COORD3& v, float angle) {
    // Follows the same convention as Bearing: (0, 0, 1) turned by an angle becomes (sin, 0, cos),
    // which points along that heading. The height passes through unchanged.
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    return COORD3(v.x * c + v.z * s, v.y, -v.x * s + v.z * c);
}

// Carries a water gun: one of its attached props is a live "WaterGun".
bool CarriesWaterGun(const cGameActor* actor) {
    if (actor == nullptr) return false;
    // A handle whose prop is gone gives null and is passed over, so a gun that has been destroyed
    // no longer counts as carried.
    for (const tActorAttachments::tEntry& entry : actor->GetStatusInfo().mAttachments.mEntries) {
        const cDynamicProp* prop = entry.mProp.Get();
        if (prop != nullptr && prop->mItemDefHash == WATER_GUN_HASH) return true;
    }
    return false;
}

}  // namespace

// The position in this list is the weapon's index, used by the WEAPON_ constants, the partner
// slots and the two tables below. Moving a name changes which weapon they mean.
const char* const cBattleMascot::WEAPON_NAMES[NUM_WEAPONS] = {
    "MascotFlameThrowerLeft", "MascotFlameThrowerRight", "MascotMaskWeapon",         "MascotMurderballLauncher",
    "MascotMaskOnPlayer",     "MascotSpitballGunPreload", "MascotWaterGunPreload"};
// Lists the indices 0 to 6 once each. Only the order of registering differs from the names above;
// the weapons keep their own indices, so the right flamethrower is registered first but is still
// weapon 1.
const int32_t cBattleMascot::REGISTRATION_ORDER[NUM_WEAPONS] = {1, 0, 2, 4, 3, 5, 6};
// Each pair is a weapon index and the flag passed on with it. The order is that of the first five
// registrations; the two preload weapons, 5 and 6, are registered but not handed to the boss.
const cBattleMascot::tHandOver cBattleMascot::HAND_OVER[5] = {{1, false}, {0, false}, {2, true}, {4, true}, {3, true}};

cBattleMascot::cBattleMascot(const tBattleRecord& record) : cBattleInterface(record) {}

void cBattleMascot::RegisterBosses() {
    RegisterBoss(BOSS_NAME, BOSS_SLOT);
    // A weapon not in the world yet is looked for again on the next call; the others are kept.
    for (const int32_t weapon : REGISTRATION_ORDER)
        if (GetWeapon(weapon) == nullptr) RegisterBossWeapon(WEAPON_NAMES[weapon], weapon, IsGrabbable(weapon), false);
}

// Only forgets the hat records and takes no hat off anyone. The fresh feed keeps hit notices and
// charge results of the last fight from being read in the next one.
void cBattleMascot::InitBattleState() {
    for (tMaskedActor& entry : mMaskedActors) entry = tMaskedActor();
    mFlameTests = 0;
    mFeed = tMascotBattleFeed{};
}

// The range check guards both the partner slots and the name lookup in the log. Weapons past the
// partner range are logged but get no partner slot.
void cBattleMascot::OnWeaponRegistered(cDynamicProp* prop, int32_t index) {
    if (prop == nullptr || index < 0 || index >= NUM_WEAPONS) return;
    // The sprays, the mask and the launcher are what the mascot's animation events switch and fire.
    if (index < NUM_PARTNER_WEAPONS) mPartners[index] = tPropHandle::Of(prop);
    dbLog("[BATTLE] Battle %d weapon %d registered: %s\n", mIndex, index, WEAPON_NAMES[index]);
}

void cBattleMascot::OnReady() {
    // A battle started again keeps its registered weapons: their partner slots are filled anew.
    for (int32_t i = 0; i < NUM_PARTNER_WEAPONS; ++i) mPartners[i] = mWeapons[i];
}

// Only the partner handles are cleared. The registered weapons stay in mWeapons, from which
// OnReady fills the partners again.
void cBattleMascot::OnEnd() {
    DropExpiredHats();
    for (int32_t i = 0; i < NUM_PARTNER_WEAPONS; ++i) mPartners[i].Clear();
}

void cBattleMascot::OnReadyHost() {
    for (const tHandOver& give : HAND_OVER) GiveWeaponToBoss(BOSS_SLOT, give.mWeapon, give.mFlag);
}

// The leading colons call the global function; without them the method would call itself without
// end.
bool cBattleMascot::IsHostOrOffline() const { return ::IsHostOrOffline(); }

// Without a scene or an AI manager the hit is silently dropped.
void cBattleMascot::ProcessBattleHit(tHitInfo& hit) {
    cScene* scene = GetScene();
    if (cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr) ai->ProcessHit(hit);
}

// The line comes from the caller's __LINE__. Taken here it would be the same for all broadcasts
// and would not tell which one was sent.
void cBattleMascot::Broadcast(cBroadcastEvent& event, int32_t line) {
    if (cBroadcastManager* broadcasts = BattleBroadcasts(GetScene())) broadcasts->Broadcast(event, __FILE__, line);
}

// ---- The frame ----

void cBattleMascot::UpdateBattle(float) {
    // Neither the burning nor the hat timers move on while the boss has no actor or the battle is
    // not running. A hat that runs out in that time comes off at the first update afterwards.
    if (GetBossActor(BOSS_SLOT) == nullptr || mState != STATE_RUNNING) return;
    BurnPlayersInFlame();
    ExpireHats();
}

// Tests the four player slots against a flat sector that starts at the flame's point, and sends a
// fire hit for those standing in it. The result is the number of hits sent in this frame.
int32_t cBattleMascot::BurnPlayersInFlame() {
    const tMascotBattleFeed* record = &mFeed;
    cScene* scene = GetScene();
    cActorManager* actors = scene != nullptr ? scene->GetActorManager() : nullptr;
    if (actors == nullptr) return 0;
    // A registered right flamethrower whose flame is not burning burns no one this frame.
    const cDynamicProp* flamethrower = GetWeapon(WEAPON_FLAME_RIGHT);
    // A flamethrower that is not registered does not count as out: the test still runs, and the
    // hits then carry -1 as their attack id.
    const bool flameOut = flamethrower != nullptr && !flamethrower->IsCode5EffectRunning();
    tSectorZone zone;
    zone.mInnerRadius = 0.0f;
    zone.mOuterRadius = FLAME_OUTER_RADIUS;
    zone.mArcWidth = FLAME_ARC;
    zone.mHeading = 0.0f;
    // mHeading stays 0, so this offset alone aims the sector. A flame direction of (0, 0, 1) gives
    // 0 and (1, 0, 0) gives about 1.57, in line with Bearing.
    zone.mHeadingOffset = std::atan2(record->mFlameDirection.x, record->mFlameDirection.z);
    zone.mCentreX = record->mFlamePoint.x;
    zone.mBaseHeight = record->mFlamePoint.y;
    zone.mCentreZ = record->mFlamePoint.z;
    int32_t burnt = 0;
    // With the flame out the loop does not run, but the test counter and the log below carry on.
    for (int32_t i = 0; i < 4 && !flameOut; ++i) {
        cGameActor* player = actors->GetPlayer(i);
        if (player == nullptr) continue;
        const cHumanStatusInfo& status = player->GetStatusInfo();
        // Dead players are skipped before the zone test. A player inside the zone can still be
        // spared by the second animation state set.
        if (status.IsInAnimStateSet156() || !status.IsAlive()) continue;
        if (!zone.ContainsPoint(player->GetPosition(), 0.0f, 0.0f) || status.IsInAnimStateSet158()) continue;
        tHitInfo hit;
        hit.Clear();
        hit.mAttackType = HIT_FIRE;
        hit.mVictim = player;
        // No attacker is named, so OnHit's check for the boss as attacker does not match and
        // OnBossHitsVictim has no say in these burns.
        hit.mAttacker = nullptr;
        hit.mHitDirection = zone.mHeadingOffset;
        // The flamethrower's own id marks the burn, then its strength and a clear word.
        hit.mAttackId = flamethrower != nullptr ? flamethrower->GetInstanceId() : -1;
        hit.mContextWord = static_cast<int32_t>(FLAME_HIT_VALUE);
        ProcessBattleHit(hit);
        ++burnt;
    }
    // Logged at the first test and then once a second of tests.
    if (mFlameTests++ % 30 == 0)
        dbLog("[BATTLE] Battle %d flame zone test %d: at %.2f, %.2f, %.2f, heading %.2f, %d burnt\n", mIndex,
              mFlameTests, static_cast<double>(zone.mCentreX), static_cast<double>(zone.mBaseHeight),
              static_cast<double>(zone.mCentreZ), static_cast<double>(zone.mHeadingOffset), burnt);
    return burnt;
}

// ---- Hits ----

bool cBattleMascot::IsFireProofAttack(int32_t attackCode) {
    // The codes are 11, 14 to 19 with both ends included, 55 and 56: 13 and 20 are not fire-proof,
    // 14 and 19 are. Only fire hits on the boss are checked against them.
    return attackCode == 11 || (attackCode >= 14 && attackCode <= 19) || attackCode == 55 || attackCode == 56;
}

// Sorts a hit by the boss's part in it: his own blow on himself, someone's blow on him, or his
// blow on someone else. A hit on him without an attacker, and a hit between two others, leave here
// unchanged.
void cBattleMascot::OnHit(tHitInfo& hit) {
    cGameActor* boss = GetBossActor(BOSS_SLOT);
    if (boss == nullptr) return;
    // Has to come before the next test, which a blow of the boss on himself would also pass.
    if (hit.mVictim == boss && hit.mAttacker == boss) {
        hit.mIgnored = true;
        return;
    }
    if (hit.mVictim == boss && hit.mAttacker != nullptr) {
        tMascotBattleFeed* record = &mFeed;
        switch (hit.mAttackType) {
            case HIT_FIRE:
                // The fire-proof codes lose both effect and reaction; other fire goes through as
                // it came.
                if (IsFireProofAttack(hit.mAttackId)) {
                    hit.mAttackType = HIT_NO_EFFECT;
                    hit.mCausesReaction = false;
                }
                break;
            case tHitInfo::HIT_TYPE_GRAPPLE:
                // An attacker with a water gun cannot grapple the boss: the attempt is turned into
                // a hit without effect.
                if (CarriesWaterGun(hit.mAttacker)) hit.mAttackType = HIT_NO_EFFECT;
                break;
            case tHitInfo::HIT_TYPE_BLOCKABLE:
                // The boss does not flinch from the throw, but the feed records that he noticed it
                // and from which side. An attacker straight ahead of him gives an angle of 0.
                if (NoticesThrownWeapon(hit.mWeaponProp)) {
                    hit.mCausesReaction = false;
                    const float angle = AngleDifference(Bearing(*boss, *hit.mAttacker), boss->GetHeading());
                    record->mHitAngle = angle;
                    record->mHitNotice = true;
                }
                break;
            default:
                // Here the hit itself also gets the angle as its direction, which the thrown
                // weapon above does not. When hits do not count, or the attacker is in neither of
                // these cases, the hit passes without a notice.
                if (mHitCounts &&
                    (hit.mAttacker->GetStatusInfo().IsInAnimStateSet158() || hit.mAttackType == HIT_COUNTED)) {
                    const float angle = AngleDifference(Bearing(*boss, *hit.mAttacker), boss->GetHeading());
                    hit.mHitDirection = angle;
                    record->mHitAngle = angle;
                    record->mHitNotice = true;
                }
                break;
        }
        return;
    }
    if (hit.mAttacker == boss && hit.mVictim != nullptr) OnBossHitsVictim(hit);
}

bool cBattleMascot::NoticesThrownWeapon(cProp* weapon) {
    // A missing weapon, one that is not a dynamic prop, or one without a transform is not noticed.
    const auto* prop = weapon != nullptr ? static_cast<const cDynamicProp*>(weapon->AsDynamicProp()) : nullptr;
    if (prop == nullptr || prop->mTransform == nullptr) return false;
    // Hidden or disabled, still in a state of its own, or just hit: no blow to notice.
    if ((prop->mTransform->mFlag & THROWN_HIDDEN_FLAG) != 0) return false;
    const cDynamicPropExtension* extension = prop->GetExtension();
    if (extension != nullptr && extension->mStateFlags != 0) return false;
    if ((prop->mStateBits & cDynamicProp::STATE_RECENTLY_HIT) != 0) return false;
    // An ordinary pickup passes only if it is of the noticed kind; a prop that is no pickup
    // candidate passes in any case.
    return IsActorOfKind(prop, THROWN_NOTICED_KIND) || !IsPickupCandidate(prop);
}

// The apply flag decides only whether the prop attached to the victim is damaged, and whether the
// fire limits are looked at. It does not cancel the hit, so a blow with apply false still goes on
// to the victim.
void cBattleMascot::OnBossHitsVictim(tHitInfo& hit) {
    bool apply = mHitCounts;
    cGameActor* boss = GetBossActor(BOSS_SLOT);
    cHumanStatusInfo& victim = hit.mVictim->GetStatusInfo();
    // This comes first in the chain, so a victim in the boss's button game is not tested against
    // the fire limits. A knockdown is let through to the later cases.
    if (victim.mButtonMinigame.mBossGame && hit.mAttackType != HIT_KNOCKDOWN) {
        apply = false;
    } else if (hit.mAttackType == HIT_FIRE) {
        // A light lick of the stand-and-burn flame is no blow at all.
        if (hit.mDamage < 1.0f) apply = false;
        if (boss != nullptr && boss->GetStatusInfo().IsAlive() && IsInBossState(boss, BOSS_STATE_MELEE) && apply) {
            // What the boss has dealt the victim since the stand-and-burn began, by his targeting record.
            const float now = Now();
            // The window reaches back to the start of the state: at time 100, three seconds into
            // it, damage since 97 is summed.
            const float since = now - TimeInBossState(boss, BOSS_STATE_MELEE);
            const cNPCStatusInfo* npc = boss->GetNPCStatusInfo();
            const cBossTargeting* targeting = npc != nullptr ? &npc->mBossStateInfo.mTargeting : nullptr;
            const float total = targeting != nullptr ? targeting->SumRecentDamage(hit.mVictim, since, now) : 0.0f;
            const int32_t count = targeting != nullptr ? targeting->CountRecentDamage(hit.mVictim, since, now) : 0;
            const tMascotBossTuning& tuning = gMascotBossTuning;
            // Either limit is enough. The damage must go over its limit with this hit added: with
            // a limit of 10, 8 before and 2 now is not enough, 8 and 3 is. The count looks only at
            // hits already recorded, so with a limit of 3 the change comes once three are on
            // record.
            if (total + hit.mDamage > tuning.mMascotStopandburnDamage || count >= tuning.mMascotStopandburnHits) {
                mHitCounts = true;
                hit.mAttackType = HIT_HELD;
            }
        }
    } else if (hit.mAttackType == HIT_NO_EFFECT) {
        // This is the mask's kind of blow, which does no harm. The type is left alone because
        // MaskLands recognises the mask by it.
        hit.mCausesReaction = false;
        hit.mDamage = 0.0f;
    } else if (victim.IsInAnimStateSet158()) {
        apply = false;
    }
    if (!apply) return;
    // The object attached to the victim takes the blow as well.
    if (auto* attached = dynamic_cast<cDynamicProp*>(victim.mAttachedProp))
        attached->ApplyDamage(hit.mDamage, &hit.mContactPoint, 0);
}

// ---- The charge and the paintball ----

void cBattleMascot::OnBossContact(cGameActor* actor, tAIWord contact, const COORD3* position, const COORD3*) {
    cGameActor* boss = GetBossActor(BOSS_SLOT);
    // The contact word is the address of the physics object touched.
    const auto* other = reinterpret_cast<const cPhysicsObject*>(contact);
    if (mState != STATE_RUNNING || boss == nullptr || actor != boss || other == nullptr || position == nullptr) return;
    // The charge's first moments only start it moving; nothing it touches then is struck.
    if (!IsInBossState(boss, BOSS_STATE_CHARGE) || TimeInBossState(boss, BOSS_STATE_CHARGE) < CHARGE_CONTACT_DELAY)
        return;
    if (other->mType == CONTACT_WORLD) {
        // The floor and low edges are touched all through a charge, so only world contacts higher
        // than CHARGE_ABOVE_FEET over the boss's position are recorded, as result 0.
        if (position->y > boss->GetPosition().y + CHARGE_ABOVE_FEET) mFeed.mChargeContactResult = 0;
        return;
    }
    if (other->mType != CONTACT_PLAYER && other->mType != CONTACT_NPC) return;
    // Touching an actor is recorded as 1, even when no victim can be found from the contact below.
    mFeed.mChargeContactResult = 1;
    const auto* proxy = dynamic_cast<const cPhysicsProxyObject*>(other);
    // The static_cast checks nothing; it relies on the player or NPC contact type tested above to
    // mean that the owner is an actor.
    auto* victim = proxy != nullptr ? static_cast<cGameActor*>(proxy->mProxyOwner) : nullptr;
    if (victim != nullptr && victim != boss) ChargeStrikes(boss, victim, *position);
}

// Frees the victim from the hat first and knocks it down afterwards. The request is cleared in
// between because Unmask may just have queued the hat-off action, which would compete with the
// knockdown.
void cBattleMascot::ChargeStrikes(cGameActor* boss, cGameActor* victim, const COORD3& position) {
    cHumanStatusInfo& status = victim->GetStatusInfo();
    if (victim->IsPlayer() && status.mButtonMinigame.mBossGame) {
        // Ending the hat game unmasks the player through the grapple end that follows.
        cBossMinigameBroadcastEvent end(boss, victim, GAME_END, true, 0, 0.0f, true);
        Broadcast(end, __LINE__);
    } else {
        Unmask(victim);
    }
    // The queued boss action is the pending request: clearing it drops both.
    status.ClearAnimRequest();
    const tMascotBossTuning& tuning = gMascotBossTuning;
    const COORD3 at = victim->GetPosition();
    const COORD3 from = boss->GetPosition();
    tHitInfo hit;
    hit.Clear();
    hit.mAttacker = boss;
    hit.mVictim = victim;
    hit.mAttackType = HIT_KNOCKDOWN;
    hit.mContactPoint = position;
    hit.mReactionBlocked = true;
    hit.mCausesReaction = true;
    // The tuning is in feet and the hit in metres: 10 feet become about 3.05.
    hit.mRerodiHitDistance = tuning.mMascotChargeRerodiHitDistFt * METRES_PER_FOOT;
    hit.mRerodiHitAirTime = tuning.mMascotChargeRerodiHitAirtime;
    // Points from the boss to the victim, so the victim is thrown away from him.
    hit.mHitDirection = std::atan2(at.x - from.x, at.z - from.z);
    ProcessBattleHit(hit);
    dbLog("[BATTLE] Battle %d charge knocked down actor %d\n", mIndex, victim->mIndex);
}

void cBattleMascot::OnPropHitActors(cGameActor*, cProp* prop, cGameActor* const* actors, int32_t count, float) {
    cGameActor* boss = GetBossActor(BOSS_SLOT);
    // Props other than the paintball are left alone here.
    if (mState != STATE_RUNNING || boss == nullptr || actors == nullptr || count <= 0 ||
        !IsPropNamed(prop, PAINTBALL_HASH))
        return;
    const cBaseItem* item = GetPropItem(prop);
    const cWeaponItem* weapon = item != nullptr ? item->As<cWeaponItem>() : nullptr;
    for (int32_t i = 0; i < count; ++i) {
        cGameActor* victim = actors[i];
        if (victim == nullptr) continue;
        tHitInfo hit;
        hit.Clear();
        hit.mAttacker = boss;
        hit.mVictim = victim;
        hit.mSource = prop;
        hit.mAttackType = HIT_KNOCKDOWN;
        hit.mCausesReaction = true;
        // Set before the damage is worked out, since GetAttackDamage takes the hit and this point
        // as arguments.
        hit.mContactPoint = victim->GetPosition();
        // Without a weapon item behind the prop the damage is 0, but the knockdown is still sent.
        hit.mDamage = weapon != nullptr ? weapon->GetAttackDamage(tHitSource{tHitSource::KIND_ACTOR, boss}, &hit, prop,
                                                                  nullptr, hit.mContactPoint)
                                        : 0.0f;
        ProcessBattleHit(hit);
    }
}

// ---- The mask ----

void cBattleMascot::OnPlayerKnockedA(tAIWord attacker, tAIWord victim, tAIWord, tAIWord type, tAIWord,
                                     tAIWord point) {
    // The arguments arrive as plain words and are turned back into pointers here. The point falls
    // back to the victim's position, and to the origin when there is no victim either, a case
    // MaskLands turns away.
    const COORD3* at = reinterpret_cast<const COORD3*>(point);
    cGameActor* hit = ActorOf(victim);
    MaskLands(ActorOf(attacker), hit, static_cast<int32_t>(type),
              at != nullptr ? *at : (hit != nullptr ? hit->GetPosition() : COORD3(0.0f, 0.0f, 0.0f)));
}

void cBattleMascot::OnBossDamagedNPC(cGameActor* attacker, cGameActor* victim, cProp*, int32_t type, float,
                                     const COORD3* point) {
    // The victim is checked here and not left to MaskLands, because its position may be needed for
    // the missing point.
    if (victim == nullptr || victim == GetBossActor(BOSS_SLOT)) return;
    MaskLands(attacker, victim, type, point != nullptr ? *point : victim->GetPosition());
}

void cBattleMascot::MaskLands(cGameActor* attacker, cGameActor* victim, int32_t type, const COORD3& point) {
    cGameActor* boss = GetBossActor(BOSS_SLOT);
    // The attacker and the hit type together identify the mask: a blow of the boss with any other
    // type puts no hat on.
    if (mState != STATE_RUNNING || boss == nullptr || attacker != boss || victim == nullptr || type != HIT_NO_EFFECT)
        return;
    // The hat, the headwear and the wiggle game reach every machine through their broadcasts: only the
    // host (or an offline game) sends them, so that a co-op game gets one hat.
    const bool host = IsHostOrOffline();
    // Noted before the check for life, so a mask that strikes a dead victim still counts as landed
    // in the feed.
    if (host) mFeed.mHatLanded = true;
    cHumanStatusInfo& status = victim->GetStatusInfo();
    if (!status.IsAlive()) return;
    const tMascotBossTuning& tuning = gMascotBossTuning;
    if (host) {
        // Hides the mask the boss threw, since from here on the victim wears the hat in its place.
        cPlayerAttachToObjectDataBroadcastEvent hide;
        hide.Set(nullptr, GetWeapon(WEAPON_MASK), ATTACH_HIDE, true);
        Broadcast(hide, __LINE__);
        if (victim->IsPlayer()) {
            cPlayerPutOnClothingBroadcastEvent headwear;
            headwear.Set(victim, 0, -1, "base", true);
            Broadcast(headwear, __LINE__);
        }
        cBossMinigameBroadcastEvent game(boss, victim, GAME_START, true, tuning.mMascotChargeHatGameWiggles,
                                         tuning.mMascotChargeHatGameTime, true);
        Broadcast(game, __LINE__);
        cItemManager* items = cItemManager::Instance();
        cBaseItem* item = items != nullptr ? static_cast<cBaseItem*>(items->FindByName(HAT_NAME, nullptr)) : nullptr;
        cAIManager* ai = GetScene() != nullptr ? GetScene()->GetAIManager() : nullptr;
        cEnvironmentManager* environment = ai != nullptr ? ai->GetEnvironmentManager() : nullptr;
        if (item != nullptr && environment != nullptr) {
            cPropCreationParams params;
            // The id is taken once, on the host, and travels inside the request together with the
            // position and the item.
            params.mInstanceId = environment->NewPropInstanceId();
            params.mPosition = point;
            params.mItemDefinition = item;
            params.mName.Set(HAT_NAME);
            cPropCreationRequestBroadcastEvent request;
            request.SetFromParams(params);
            cCreatePropAndAttachToPlayerBroadcastEvent hat(victim, true, true, request, false);
            Broadcast(hat, __LINE__);
        } else {
            dbLog("[BATTLE] Battle %d: no \"%s\" to put on the masked actor\n", mIndex, HAT_NAME);
        }
    }
    // Outside the host check, so each machine that gets this far queues the action for its own
    // copy of the victim: the hat goes on first and the worn state follows.
    status.mAnimRequest.mState = REQUEST_HAT_ON;
    status.mAnimRequest.mSecondState = REQUEST_HAT_WORN;
    status.mAnimRequest.mFlags[0] = 1;
    status.mAnimRequest.mFlags[3] = 1;
    // Players need no timer, as their hat comes off when the hat game ends. Other actors are given
    // an expiry in the first free entry.
    if (victim->IsPlayer()) return;
    // With every entry taken the actor keeps its hat: nothing would take it off.
    for (tMaskedActor& entry : mMaskedActors) {
        if (entry.mActor.IsSet()) continue;
        entry.mActor = tActorHandle::Of(victim);
        entry.mExpiry = Now() + MASK_SECONDS;
        break;
    }
}

void cBattleMascot::OnBossGrappleEnd(tAIWord victim, tAIWord boss, tAIWord) {
    cGameActor* bossActor = ActorOf(boss);
    // Grapples of other actors end here without effect; only those of this battle's boss take a
    // hat off.
    if (bossActor == nullptr || bossActor != GetBossActor(BOSS_SLOT)) return;
    Unmask(ActorOf(victim));
}

cDynamicProp* cBattleMascot::WornHat(const cGameActor* actor) const {
    // The head slot can hold other headwear, which does not count as the hat.
    cDynamicProp* worn = actor != nullptr ? actor->GetStatusInfo().mHoldSlots[cActorStatusInfo::HOLD_HEAD].Get()
                                          : nullptr;
    return IsPropNamed(worn, HAT_HASH) ? worn : nullptr;
}

// The pending request is cleared even when no hat is worn, so calling this on an actor without one
// still cancels what was queued.
void cBattleMascot::Unmask(cGameActor* actor) {
    if (actor == nullptr) return;
    cHumanStatusInfo& status = actor->GetStatusInfo();
    status.ClearAnimRequest();
    cDynamicProp* hat = WornHat(actor);
    if (hat == nullptr) return;
    // A forced boss action lives in the pending request, reset above: the hat always flies off backwards.
    status.mAnimRequest.mState = REQUEST_HAT_OFF;
    status.mAnimRequest.mFlags[1] = 0;
    // With a heading of 0, (1, 3, 0) becomes (-1, 3, 0): the hat goes up three times as fast as it
    // goes out.
    const COORD3 direction = TurnedAboutUp(COORD3(1.0f, 3.0f, 0.0f), actor->GetHeading() + HALF_TURN);
    // The throw and the hat's end go out once, from the host, like the hat itself.
    if (!IsHostOrOffline()) return;
    cPropThrownBroadcastEvent thrown;
    thrown.mThrower.mKind = tEventObjectRef::KIND_ACTOR;
    thrown.mThrower.mActor = actor;
    thrown.mProp = hat;
    // The throw starts where the hat is, or at the actor when the hat has no transform.
    thrown.mPosition = hat->mTransform != nullptr ? hat->mTransform->mPosition : actor->GetPosition();
    thrown.mVelocity = direction;
    thrown.mSpin = COORD3(1.0f, 0.0f, 0.5f);
    Broadcast(thrown, __LINE__);
    // Comes after the broadcast, which still needs the hat and its position.
    hat->ApplyDamage(HAT_DESTROY_DAMAGE, nullptr, 0);
}

void cBattleMascot::ExpireHats() {
    const float now = Now();
    for (tMaskedActor& entry : mMaskedActors) {
        // The comparison is strict: an entry that expires at 50.0 is still kept at 50.0 and is
        // released by the first update after it.
        if (!entry.mActor.IsSet() || !(entry.mExpiry < now)) continue;
        // A despawned or dead actor is freed without a throw.
        cGameActor* actor = entry.mActor.Get();
        if (actor != nullptr && actor->GetStatusInfo().GetHealth() > 0.0f) Unmask(actor);
        // The entry is freed whether or not a hat was taken off, so that MaskLands can use it for
        // the next victim.
        entry = tMaskedActor();
    }
}

// The quieter counterpart of ExpireHats for the end of the battle: the hat is detached by a
// broadcast, without a throw or damage to it. Entries whose time has not yet passed are left as
// they are.
void cBattleMascot::DropExpiredHats() {
    const float now = Now();
    for (tMaskedActor& entry : mMaskedActors) {
        if (!entry.mActor.IsSet() || !(entry.mExpiry < now)) continue;
        cGameActor* actor = entry.mActor.Get();
        cDynamicProp* hat = WornHat(actor);
        // A hat whose actor is gone or has no health left gets no broadcast; its entry is freed
        // all the same.
        if (actor != nullptr && hat != nullptr && actor->GetStatusInfo().GetHealth() > 0.0f) {
            cPlayerAttachToObjectDataBroadcastEvent drop;
            drop.Set(actor, hat, ATTACH_DROP, true);
            Broadcast(drop, __LINE__);
        }
        entry = tMaskedActor();
    }
}
