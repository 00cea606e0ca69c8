// The AV manager's reactions to AI notifications and to the direct calls of minigames, battles,
// props and combat: HUD sounds, audio events, pad rumble, camera modes and AV events.
#include <cstdio>
#include <cstring>

#include "library/audiolib/common/audioevent.h"
#include "library/frontendlib/common/festringtable.h"
#include "library/systemlib/common/stringname.h"
#include "source/common/cinematic/cinematic.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/avmanager/actoraudio.h"
#include "source/common/ai/avmanager/aveffects.h"
#include "source/common/ai/avmanager/avmanager.h"
#include "source/common/ai/avmanager/avmanager_local.h"
#include "source/common/ai/broadcasthandlers.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/combatmanager/combatmanager.h"
#include "source/common/ai/environmentmanager/door.h"
#include "source/common/ai/environmentmanager/dynamicpropextension.h"
#include "source/common/ai/environmentmanager/prop.h"
#include "source/common/ai/environmentmanager/vehicle.h"
#include "source/common/ai/minigamemanager/minigamemanager.h"
#include "source/common/ai/missionmanager/mission.h"
#include "source/common/ai/npcai/npcai.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/assets/assetfactoryobjects/item/actoritems.h"
#include "source/common/assets/assetfactoryobjects/item/simpleitems.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/assets/level.h"
#include "source/common/audio/audiomanager.h"
#include "source/common/camera/cameradirector.h"
#include "source/common/cinematic/cinematicmanager.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/rumble.h"
#include "source/common/core/scene.h"
#include "source/common/online/onlinesession.h"
#include "source/common/render/animatedpostfxmanager.h"

// Most handlers follow one pattern: they check the pointers and whether the actor belongs to this
// machine, then pass the news on as AV events, audio events, pad rumble or camera calls. Zombie
// hit and blast effects are not spawned directly but packed into one word and broadcast. Many
// notifications deliver pointers as plain words, so a handler's casts must match what the sender
// put in. A few members carry state between calls: the completed outfit, the pending zombification
// scene, and the last blast and contact times. mCameraDirector is used without a check, so it must
// be set before camera handlers run.
bool gDeathSequenceEnabled = true;
// One flag for the whole game: OnActorEnteredVehicle raises it whoever enters, and OnNotify37
// lowers it. The bit FLAG2_HELD_FOR_CAMERA is the per-prop counterpart and is cleared separately,
// in OnNotify38.
bool gPropHeldForCamera = false;
float gElectricArcStep = 1.0f;
// Seconds between two blasts that ZombieBlastEffect lets through. There is a single time stamp for
// all zombies, so a blast at 10.0 holds back one on another zombie until 10.5.
float gZombieBlastInterval = 0.5f;

namespace {

// The replicated blast on a zombie: its effects on impact and on the body, and its sound kind.
constexpr int32_t BLAST_IMPACT_EFFECT = 34;
constexpr int32_t BLAST_BODY_EFFECT = 13;
constexpr int32_t BLAST_SOUND_KIND = 1;
// A zombie blow of hit type 9 has effects only with a weapon; hit type 33 also sounds on the body;
// hit type 1 always shows on bone 14.
constexpr int32_t HIT_TYPE_NO_WEAPON_EFFECTS = 9;
constexpr int32_t HIT_TYPE_BODY_SOUND = 33;
constexpr int32_t HIT_TYPE_1_BONE = 14;

// Minigame banks by kind, used by the team scores.
constexpr const char* MINIGAME_BANKS[] = {"fx_shootinggallery", "fx_lawnmow", "fx_rumble",     "fx_hamstroball",
                                          "fx_hattrick",        "fx_lawnmow", "fx_defendarea", "fx_tank",
                                          "fx_defendarea",      "fx_pike",    "fx_stickit"};
// Counted from the table, so a bank added there widens the range GetMinigameBank accepts. With
// eleven entries the valid kinds are 0 to 10, and the order of the entries is the kind's meaning.
constexpr int32_t NUM_MINIGAME_BANKS = static_cast<int32_t>(sizeof(MINIGAME_BANKS) / sizeof(MINIGAME_BANKS[0]));
// The string ids of the skill notices.
constexpr int32_t STRING_SKILL_FIRST = 12946;
constexpr int32_t STRING_SKILL_SECOND = 12947;
constexpr int32_t STRING_SKILL_TEXT = 12945;
constexpr int32_t STRING_COOP_TOO_FAR = 4063;
constexpr int32_t NOTICE_VALUE_SPECIAL = 928;
constexpr float PLAYER_DOWN_FLASH = 0.2f;
constexpr float PLAYER_DOWN_HEALTH = 100.0f;
constexpr uint32_t FLAG2_HELD_FOR_CAMERA = 0x1000000;
// Camera modes the reactions switch to or test.
constexpr int32_t MODE_VEHICLE = 9;
constexpr int32_t MODE_POSTER = 12;
constexpr int32_t MODE_COMBO_BIKE = 14;
constexpr int32_t LEVEL_WITH_SUB_LEVELS = 4;
constexpr int32_t LEVEL_WITHOUT_VEHICLE_VOICE = 14;
constexpr int32_t VEHICLE_RUMBLE = 4;
constexpr int32_t BIKE_KIND_OWN_RUMBLE = 4;

// A null actor counts as not remote. A handler that dereferences the actor after this test
// therefore still needs its own null check.
bool IsRemote(const cGameActor* actor) { return actor != nullptr && actor->IsRemote(); }

// A notice keeps its own copy of the table's text.
void CopyStringText(char* out, size_t size, int32_t id) { SafeStrCopy(out, cFEStringTable::GetString(id), size); }

}  // namespace

// ---- Helpers ----

cGameActor* cAVManager::GetLocalPlayer() const {
    // Null without a scene, and whatever the scene returns for the local user's slot otherwise, so
    // callers must allow for no local player.
    return mScene != nullptr ? mScene->GetPlayer(mScene->GetLocalUserPlayer()) : nullptr;
}

// The null test matters: without it a null actor would equal a missing local player and pass as
// local. A true result thus also proves the actor non-null, which callers rely on when they
// dereference it right after.
bool cAVManager::IsLocalPlayer(const cGameActor* actor) const { return actor != nullptr && actor == GetLocalPlayer(); }

void cAVManager::RumbleActor(const cGameActor* actor, int32_t kind) {
    // Takes any actor, so callers need no checks of their own: null, NPCs, players of other
    // machines and players without a pad (index -1) are dropped here.
    if (actor == nullptr || !actor->IsPlayer() || IsRemote(actor) || actor->mControllerIndex == -1) return;
    StartRumble(actor->mControllerIndex, kind, false);
}

void cAVManager::PostAudio(const cAudioEvent& event, int32_t category) {
    cAudioManager::Instance().PostEvent(event, category);
}

// The survivor is only passed along as an opaque pointer and never read here, so it may be null;
// OnNotify118 posts before it checks its survivor.
void cAVManager::PostSurvivorEvent(const void* survivor, int32_t kind) {
    tAVEventData event(AV_EVENT_SURVIVOR);
    event.mObjects[0] = survivor;
    event.mValues[0] = kind;
    DispatchEvent(event);
}

const char* cAVManager::GetMinigameBank(int32_t kind) {
    // An unknown kind gives an empty string, not null, so the result can go straight into
    // SetAsset. The -1 that stands for no minigame manager elsewhere in this file would also end
    // here.
    return kind >= 0 && kind < NUM_MINIGAME_BANKS ? MINIGAME_BANKS[kind] : "";
}

// ---- Notifications ----

void cAVManager::OnInteractionTargetChanged(cGameActor*, tAIWord special, tAIWord) {
    PostEvent(special != 0 ? AV_EVENT_VEHICLE_SPECIAL : AV_EVENT_VEHICLE);
}

void cAVManager::OnActorEnteredVehicle(cGameActor* actor, cProp* prop) {
    if (prop == nullptr) return;
    // The bit is set whoever gets in, remote actors and NPCs included, while the AV event below is
    // kept for this machine's local player. OnNotify38 takes the bit off again when the occupant
    // of seat 0 leaves.
    if (prop->mTransform != nullptr) prop->mTransform->mFlag2 |= FLAG2_HELD_FOR_CAMERA;
    gPropHeldForCamera = true;
    if (actor != nullptr && actor->IsPlayer() && !IsRemote(actor) && IsLocalPlayer(actor))
        PostEvent(AV_EVENT_PROP_PICKED_UP);
}

// Two independent halves: the camera change is for the local player, while the voice further down
// plays for any actor, with a flag telling whether it is remote. An early return in the voice part
// must stay below the camera part.
void cAVManager::OnNotify36(cGameActor* actor, cVehicle* vehicle) {
    if (IsLocalPlayer(actor) && !IsRemote(actor)) {
        const int32_t mode = mCameraDirector->GetMode();
        // Modes 5, 6 and 7 are left in charge, and a camera already in the vehicle mode is not
        // switched into it a second time.
        if (mode != 5 && mode != 6 && mode != 7 && mode != MODE_VEHICLE) mCameraDirector->SwitchMode(MODE_VEHICLE);
    }
    // The getting-in voice: not in the level that has its own, nor during a minigame, nor for a
    // vehicle whose driver seat is not taken.
    if (actor == nullptr || vehicle == nullptr || vehicle->GetOwner() == nullptr) return;
    const tPropTransform* record = vehicle->GetOwner()->mTransform;
    if (record == nullptr || (record->mFlag2 & cVehicle::FLAG2_DRIVER_SEAT_TAKEN) == 0) return;
    const cLevel* level = cLevel::Instance();
    if (level != nullptr && level->GetLevelId() == LEVEL_WITHOUT_VEHICLE_VOICE) return;
    const cAIManager* ai = mScene ? mScene->GetAIManager() : nullptr;
    const cMiniGameManager* minigames = ai ? ai->GetMiniGameManager() : nullptr;
    // No minigame manager counts as no minigame, so the voice still plays then.
    if (minigames != nullptr && minigames->GetCurrentMiniGame() != cMiniGameManager::MINIGAME_NONE) return;
    cAudioEvent event("VardoVehicle");
    event.SetBool("IsRemote", IsRemote(actor));
    event.SetPosition(actor->GetPosition());
    PostAudio(event);
}

void cAVManager::OnNotify37(tAIWord, tAIWord) { gPropHeldForCamera = false; }

void cAVManager::OnNotify38(cGameActor* actor, cVehicle* vehicle, int32_t seat) {
    // In mode 5 nothing here is touched: neither the return blend, nor the mode, nor the post
    // effect. Otherwise the blend is set before the switch, so that it is already in place when
    // the default mode takes over.
    if (IsLocalPlayer(actor) && mCameraDirector->GetMode() != 5) {
        mCameraDirector->SetReturnBlend(1.0f);
        mCameraDirector->SwitchToDefaultMode();
        // The vehicle's post effect ends with the ride.
        StopPlayingPostEffect(1);
    }
    if (!IsRemote(actor)) PostEvent(AV_EVENT_PROP_DROPPED);
    // The driver has already left the seat: the seat it had tells that it drove.
    if (seat == 0 && vehicle != nullptr && vehicle->GetOwner() != nullptr && vehicle->GetOwner()->mTransform != nullptr)
        vehicle->GetOwner()->mTransform->mFlag2 &= ~FLAG2_HELD_FOR_CAMERA;
}

void cAVManager::OnNotify39(cProp* prop) {
    if (prop == nullptr || prop->mTransform == nullptr) return;
    cAudioEvent event("CollisionEvent");
    event.SetAsset("FlameWhoosh", "fx_main");
    event.SetPosition(prop->mTransform->mPosition);
    PostAudio(event);
}

// The arguments arrive as words: the first two are actors, the weapon is a prop and may be null,
// and the hit type is a plain number. The sound needs both actors, but the hit event goes out even
// when one is missing. Unlike OnPlayerKnockedB this moves no camera and rumbles no pad.
void cAVManager::OnPlayerKnockedA(tAIWord attackerWord, tAIWord victimWord, tAIWord weapon, tAIWord hitType, tAIWord,
                                  tAIWord) {
    auto* attacker = reinterpret_cast<cGameActor*>(attackerWord);
    auto* victim = reinterpret_cast<cGameActor*>(victimWord);
    if (attacker != nullptr && victim != nullptr)
        PlayHitBodySound(attacker, avsounds::HeadOf(victim->GetPosition()),
                         avsounds::AsDynamic(reinterpret_cast<const cProp*>(weapon)), static_cast<int32_t>(hitType),
                         true);
    PostEvent(AV_EVENT_PLAYER_HIT);
}

void cAVManager::OnPlayerKnockedB(cGameActor* attacker, cGameActor* victim, cProp* weapon, int32_t hitType,
                                  float damage) {
    mCameraDirector->OnHit(attacker, victim, true, damage);
    if (victim != nullptr)
        PlayHitBodySound(attacker, avsounds::HeadOf(victim->GetPosition()),
                         avsounds::AsDynamic(weapon), hitType, false);
    // The attacker feels the blow, not the victim; RumbleActor ignores an attacker that is null,
    // an NPC or remote.
    RumbleActor(attacker, 7);
    // The broadcast is sent by the machine that owns the victim, so several machines seeing the
    // same hit do not each send it. Hits on oneself and hits on NPCs send nothing.
    if (victim != nullptr && victim != attacker && victim->IsPlayer() && !IsRemote(victim)) {
        cAIManager* ai = mScene ? mScene->GetAIManager() : nullptr;
        if (cBroadcastManager* broadcasts = ai ? ai->GetBroadcastManager() : nullptr) {
            cAudioOnVardoBroadcastEvent event(victim, 2);
            broadcasts->Broadcast(event, __FILE__, __LINE__);
        }
    }
    PostEvent(AV_EVENT_PLAYER_HIT);
}

void cAVManager::OnActorKilled(cGameActor*, cProp*, cGameActor* actor) {
    // The third argument is the one who died. Only players matter here; an NPC's death must not
    // stop the rumble or raise the down state below.
    if (actor == nullptr || actor->IsNPC()) return;
    StopAllRumble();
    // With the death sequence switched off and no connected mesh, the player is kept standing: a
    // health of 100 is broadcast, the down flag is cleared, and the return skips the down state,
    // the flash and the camera change. If no broadcast manager is found, the flag is still
    // cleared.
    if (GetConnectedMesh() == nullptr && !gDeathSequenceEnabled) {
        cAIManager* ai = mScene ? mScene->GetAIManager() : nullptr;
        if (cBroadcastManager* broadcasts = ai ? ai->GetBroadcastManager() : nullptr) {
            cPlayerHealthChangeBroadcastEvent event;
            event.mActor = actor;
            event.mCurrentHealth = PLAYER_DOWN_HEALTH;
            broadcasts->Broadcast(event, __FILE__, __LINE__);
        }
        actor->mDown = false;
        return;
    }
    // This applies to remote players too and is told which case it is. The camera, in contrast,
    // returns to its default only for a player of this machine.
    SetPlayerDown(IsRemote(actor));
    gFlashIntensity = PLAYER_DOWN_FLASH;
    if (!IsRemote(actor)) mCameraDirector->SwitchToDefaultMode();
}

void cAVManager::OnNotify55(cGameActor* actor, int32_t hitKind, const COORD3* point) {
    if (actor == nullptr) return;
    // The fall's height is measured from where the actor stood when the hit came.
    ShakeCameraForFall(hitKind, 0.0f);
    // The shake above is tried for every hit kind and ComputeCameraShake decides whether there is
    // one. The effect at the point and the rumble belong to kinds 10 and 21 alone.
    if (hitKind != 10 && hitKind != 21) return;
    if (point != nullptr && mScene != nullptr) {
        // The effect needs a point, a scene and an AI manager. If one is missing, the rumble below
        // still follows.
        if (cAIManager* ai = mScene->GetAIManager())
            ai->SpawnEffect(166, actor, -1, point->x, point->y, point->z, actor->mIndex, -1);
    }
    if (!IsRemote(actor)) RumbleActor(actor, aveffects::GetHitTypeRumble(hitKind));
}

void cAVManager::OnNotify78(tAIWord, tAIWord) { mCameraDirector->SwitchToDefaultMode(); }

void cAVManager::OnBossGrappleEnd(tAIWord, tAIWord, tAIWord) {
    const int32_t mode = mCameraDirector->GetMode();
    // Only the two grapple modes are left. If another mode has taken over in the meantime, it
    // stays.
    if (mode == 21 || mode == 22) mCameraDirector->SwitchToDefaultMode();
}

void cAVManager::OnNotify92(cGameActor* actor, tAIWord status) {
    if (actor == nullptr || IsRemote(actor) || status == 0) return;
    PostEvent(AV_EVENT_ATTACK_WINDOW);
}

void cAVManager::OnNotify118(cGameActor* survivor, bool silent) {
    // Posted before the silent test, so listeners learn of a silent rescue as well and only the
    // reward is withheld. OnNotify117 treats its silent word differently: there the event itself
    // is suppressed.
    PostSurvivorEvent(survivor, SURVIVOR_RESCUED);
    if (silent || survivor == nullptr) return;
    const cNPCItem* character = survivor->GetSpawnCharacter();
    // The value is an amount in dollars that DropRewardMoney divides by 100, dropping the rest:
    // 250 gives two bills. With false each bill lands up to 2 units sideways along each axis and
    // up to 5 units higher.
    if (character != nullptr) DropRewardMoney(survivor->GetPosition(), character->mMoneyPacksForRescue, false);
}

void cAVManager::OnBossKilledByPlayer(tAIWord, tAIWord, cGameActor* actor) {
    if (actor == nullptr) return;
    const cNPCItem* character = actor->GetSpawnCharacter();
    // The true selects the tighter scatter, up to 1 unit sideways and 3 upwards. An amount below
    // 100 drops nothing.
    if (character != nullptr) DropRewardMoney(actor->GetPosition(), character->mMoneyPacksForBeingDefeated, true);
}

void cAVManager::OnPlayerHurt(cZombieInfo* zombie, cGameActor* victim, int32_t hitType, float strength) {
    // The zombie is not a game actor, so the camera is given no attacker; the zombie itself is
    // used only for the bite sound.
    mCameraDirector->OnHit(nullptr, victim, false, strength);
    PostEvent(AV_EVENT_PLAYER_HIT);
    PlayBiteSound(zombie, victim, hitType);
}

void cAVManager::OnPhoneInterruptA(cGameActor* actor, cZombieInfo*, int32_t) {
    // The scream comes before the local test because it is meant for NPCs, which that test would
    // turn away.
    if (actor != nullptr && actor->IsNPC()) cNPCAI::PlayVoice(actor, "SurvivorScream");
    if (!IsLocalPlayer(actor)) return;
    // The bite's camera is the grapple's, which its own notifications start.
    const cAIManager* ai = mScene ? mScene->GetAIManager() : nullptr;
    const cMiniGameManager* minigames = ai ? ai->GetMiniGameManager() : nullptr;
    // Without a minigame manager this is -1, which matches none of the minigames below, so no
    // sound plays.
    const int32_t minigame = minigames ? minigames->GetCurrentMiniGame() : -1;
    if (minigame == 2 || minigame == 4) {
        PostAudio(cAudioEvent("MinigameZombieBitesUser"));
    } else if (minigame == 10) {
        cAudioEvent crowd("CrowdOh");
        crowd.SetInt("Type", 2);
        PostAudio(crowd);
    }
}

void cAVManager::OnActorFreedFromZombie(cGameActor* actor, cZombieInfo*) {
    // Goes out for any actor that is freed. The sound and the camera's release below are for the
    // local player, whose grapple view OnPhoneInterruptB or OnNotify97 started.
    PostEvent(AV_EVENT_GRAPPLE_END);
    if (!IsLocalPlayer(actor)) return;
    const cAIManager* ai = mScene ? mScene->GetAIManager() : nullptr;
    const cMiniGameManager* minigames = ai ? ai->GetMiniGameManager() : nullptr;
    const int32_t minigame = minigames ? minigames->GetCurrentMiniGame() : -1;
    if (minigame == 2 || minigame == 4) PostAudio(cAudioEvent("MinigameUserRepelZombie"));
    mCameraDirector->OnGrappleEnd(actor);
}

void cAVManager::OnNotify112(cGameActor*) {
    tAVEventData event(AV_EVENT_FOLLOWER);
    // Follower events tell their two cases apart by this value: 0 here, 1 in OnNotify113, which
    // can also carry a target position.
    event.mValues[0] = 0;
    DispatchEvent(event);
}

void cAVManager::OnNotify113(cGameActor*, tAIWord target) {
    tAVEventData event(AV_EVENT_FOLLOWER);
    event.mValues[0] = 1;
    // The word is a pointer to a position. If it is null, the event keeps the position it was
    // constructed with.
    if (const auto* position = reinterpret_cast<const COORD3*>(target)) event.mPosition = *position;
    DispatchEvent(event);
}

void cAVManager::OnNotify117(tAIWord survivor, tAIWord silent) {
    if (silent == 0) PostSurvivorEvent(reinterpret_cast<const void*>(survivor), SURVIVOR_LEFT);
}

void cAVManager::OnNotify119(tAIWord actor, cGameActor* survivor) {
    // A death taken over by a zombification plays as its cutscene and nothing else.
    if (TestZombification(reinterpret_cast<cGameActor*>(actor), survivor)) return;
    PostSurvivorEvent(survivor, SURVIVOR_KILLED);
    cNPCAI::PlayVoice(reinterpret_cast<const cGameActor*>(actor), "VardoReactsToSurvivorDeath");
    cAudioManager::Instance().PostEventByName("SurvivorKilled");
    if (survivor != nullptr) ActorAudioEvent(survivor, 5, "SurvivorDeathOverlay", -1);
}

void cAVManager::OnNotify121(tAIWord survivor) {
    PostSurvivorEvent(reinterpret_cast<const void*>(survivor), SURVIVOR_TIMED_OUT);
    cAudioManager::Instance().PostEventByName("SurvivorMissionTimeout");
}

void cAVManager::OnActorsUnpairedB(cGameActor*, cGameActor*) {
    cAudioManager::Instance().PostEventByName("CharVocalsInterrupt");
}

void cAVManager::OnLevelTransitionFinishing() {
    // Borrowed for its effect, not because a cinematic was interrupted: it posts the combo bike
    // exit and drops that ride's camera mode. It ignores its actor, so null is fine.
    OnCinematicInterrupt(nullptr);
    // The audio manager's level side shuts down here, so it hears no AV events until the next
    // level is ready and links it again.
    cAudioManager& audio = cAudioManager::Instance();
    // Unlinks only if the audio manager still points to this object; a link to another AV manager
    // is left alone. The listener is removed before the hub is cleared, and both must happen, or
    // this manager would go on calling the listener.
    if (audio.GetAVHub() == this) {
        RemoveListener(&audio.GetAVListener());
        audio.SetAVHub(nullptr);
    }
    // No post effect of the level plays on into the next one.
    if (cAnimatedPostFXManager* postFX = cAnimatedPostFXManager::Instance()) postFX->StopAllEvents();
    // StopAllEvents works on the effect manager, so this manager's own record of the playing
    // effect has to be reset to -1 by hand. That is done even when there is no effect manager.
    mPostEffects.mPlaying[0] = -1;
    ClearZombificationRecords();
}

int32_t cAVManager::ChooseAudioLevelContext(int32_t levelId, int32_t subLevel) {
    // Only level 4 is split up. Level 4 with sub-level 2 gives context 2, level 4 with sub-level 0
    // gives 4, and level 7 gives 7 whatever the sub-level is.
    if (levelId != LEVEL_WITH_SUB_LEVELS) return levelId;
    return subLevel != 0 ? subLevel : LEVEL_WITH_SUB_LEVELS;
}

void cAVManager::OnLevelRestart() {
    const cLevel* level = cLevel::Instance();
    // Without a level the id is 0, and without a scene the sub-level is 0, so the context is then
    // 0 or the plain level id.
    cAudioManager::Instance().SetLevelContext(
        ChooseAudioLevelContext(level ? level->GetLevelId() : 0, mScene ? mScene->GetSubLevel() : 0));
}

void cAVManager::RumbleOccupants(const cVehicle& vehicle) {
    // Every seat is passed on unchecked, because RumbleActor sorts out null occupants, NPCs and
    // remote players.
    for (int32_t seat = 0; seat < vehicle.GetNumSeats(); ++seat)
        RumbleActor(vehicle.GetSeatOccupant(seat), VEHICLE_RUMBLE);
}

void cAVManager::OnNotify151(cVehicle* vehicle, tAIWord, tAIWord) {
    if (vehicle != nullptr) RumbleOccupants(*vehicle);
}

void cAVManager::OnVehicleHitActor(cVehicle* vehicle, cGameActor* actor, tAIWord) {
    // The dirt bike has a rumble of its own.
    if (vehicle == nullptr || vehicle->GetDriver() == nullptr || vehicle->GetBikeKindIndex() == BIKE_KIND_OWN_RUMBLE)
        return;
    // Written as a negated comparison so that a speed that is not a number also stops here. A
    // speed exactly at the limit does rumble.
    if (!(vehicle->GetSpeedKmh() >= VEHICLE_RUMBLE_KMH)) return;
    RumbleOccupants(*vehicle);
    // The struck actor feels it as well as those in the vehicle, if it is a player of this machine
    // with a pad.
    RumbleActor(actor, VEHICLE_RUMBLE);
}

void cAVManager::OnNotify164(cGameActor* actor, float oldHealth, float newHealth) {
    if (actor == nullptr || IsRemote(actor) || actor->mControllerIndex == -1) return;
    // The sound needs a real gain that leaves the actor alive: 40 to 60 plays it, 60 to 40 does
    // not. The health event below follows in both cases, so the display is told of losses too.
    if (newHealth > oldHealth && newHealth > 0.0f) cAudioManager::Instance().PostEventByName("HealthGained");
    PostEvent(AV_EVENT_HEALTH);
}

void cAVManager::PostSkillLines(cGameActor*, const char* first, const char* second) {
    tAVEventData event(AV_EVENT_SKILL_LINES);
    event.mLines[0] = first;
    event.mLines[1] = second;
    // A null second line makes this a one-line notice; listeners should go by the count and not
    // read the second line without it.
    event.mLineCount = second != nullptr ? 2 : 1;
    DispatchEvent(event);
    cAudioManager::Instance().PostEventByName("AcquiredNewSkill");
}

void cAVManager::OnNotify165(cGameActor* actor) {
    // The record arrives in place of the actor: the skill or outfit that completed.
    const auto* record = reinterpret_cast<const tAVSkillRecord*>(actor);
    if (record == nullptr || record->mState != tAVSkillRecord::STATE_ACQUIRED) return;
    // Remembered for OnNotify166: once it is set, that handler shows its second text alone in
    // place of both. Nothing in this file sets it back.
    mOutfitComplete = true;
    PostSkillLines(nullptr, "COWBOY OUTFIT COMPLETE!", nullptr);
}

void cAVManager::OnNotify166(cGameActor* actor) {
    const auto* record = reinterpret_cast<const tAVSkillRecord*>(actor);
    if (record == nullptr || record->mState != tAVSkillRecord::STATE_ACQUIRED) return;
    // Static, so the texts are still there after this call returns, as the event is given pointers
    // to them. The next notice overwrites both buffers, so they hold just the latest texts.
    static char first[tAVEventData::TEXT_LENGTH];
    static char second[tAVEventData::TEXT_LENGTH];
    CopyStringText(first, sizeof(first), STRING_SKILL_FIRST);
    CopyStringText(second, sizeof(second), STRING_SKILL_SECOND);
    if (mOutfitComplete) {
        PostSkillLines(nullptr, second, nullptr);
    } else {
        PostSkillLines(nullptr, first, second);
    }
}

void cAVManager::OnNotify167(cGameActor* actor) {
    const auto* record = reinterpret_cast<const tAVSkillRecord*>(actor);
    if (record == nullptr || record->mState != tAVSkillRecord::STATE_ACQUIRED) return;
    tAVEventData event(AV_EVENT_SKILL_TEXT);
    // This text goes into the event's own buffer, so it needs no static storage as the lines in
    // OnNotify166 do.
    CopyStringText(event.mText, sizeof(event.mText), STRING_SKILL_TEXT);
    DispatchEvent(event);
    cAudioManager::Instance().PostEventByName("AcquiredNewSkill");
}

void cAVManager::OnMinigamePlayerFreed() {
    const cAIManager* ai = mScene ? mScene->GetAIManager() : nullptr;
    const cMiniGameManager* minigames = ai ? ai->GetMiniGameManager() : nullptr;
    const int32_t type = minigames ? minigames->GetCurrentMiniGame() : -1;
    cAudioEvent event("MinigameTimeOver");
    event.SetInt("minigameGameType", type);
    // Type 11 sends the event without a player parameter. Every other type sends player 0, and so
    // does -1 when there is no minigame manager.
    if (type != 11) event.SetInt("minigamePlayer", 0);
    PostAudio(event);
}

void cAVManager::OnNotify171() { mCameraDirector->OnCameraReset(); }

void cAVManager::OnMinigameFinished() { PostEvent(AV_EVENT_MINIGAME_FINISHED); }

void cAVManager::OnNotify175(tAIWord mission) {
    const auto* info = reinterpret_cast<const cMission*>(mission);
    if (info == nullptr) return;
    tAVEventData event(AV_EVENT_MISSION);
    std::snprintf(event.mText, sizeof(event.mText), "%d Activated", info->mNumber);
    // The first value tells the mission events apart: 1 for an activation, 2 for the end in
    // OnMissionStateChanged. Mission number 7 reads "7 Activated".
    event.mValues[0] = 1;
    event.mValues[1] = (info->mKind == 2 || info->mKind == 14) ? 1 : 0;
    event.mObjects[0] = info;
    DispatchEvent(event);
}

void cAVManager::OnMissionStateChanged(tAIWord mission, bool success, bool notify) {
    const auto* info = reinterpret_cast<const cMission*>(mission);
    // Without notify the change is silent altogether: no event, no text and no failure sound.
    if (!notify || info == nullptr) return;
    tAVEventData event(AV_EVENT_MISSION);
    // These kinds get a text and set the second value to 1. The others leave the event's text as
    // constructed and make themselves heard only when they fail. The event is dispatched in both
    // cases.
    if (info->mKind == 1 || info->mKind == 2 || info->mKind == 14) {
        if (success) {
            std::snprintf(event.mText, sizeof(event.mText), "%d Completed", info->mNumber);
        } else {
            std::snprintf(event.mText, sizeof(event.mText), "%s", "You have failed to clear your name!");
        }
        event.mValues[1] = 1;
    } else if (!success) {
        cAudioManager::Instance().PostEventByName("MissionFailed");
    }
    event.mValues[0] = 2;
    event.mObjects[0] = info;
    DispatchEvent(event);
}

void cAVManager::OnNotify177(tAIWord) { PostEvent(AV_EVENT_NOTIFY_177); }

void cAVManager::OnCinematicStartingAlt(bool interrupt, cGameActor* actor) {
    if (actor != nullptr) {
        cAudioEvent event("ExternalCelPhoneHangup");
        event.SetBool("IsRemote", IsRemote(actor));
        event.SetPosition(actor->GetPosition());
        PostAudio(event);
    }
    // The hang-up sound above is independent of this flag. Only an interrupting cinematic also
    // cuts the voices and sends the reset event.
    if (!interrupt) return;
    cAudioManager::Instance().PostEventByName("CharVocalsInterrupt");
    PostResetEvent();
}

void cAVManager::OnCinematicStart(const cCinematic*) { PostEvent(AV_EVENT_CUTSCENE_START); }

void cAVManager::OnCinematicEnd(const cCinematic* cutscene) {
    if (cutscene == nullptr) return;
    cGameActor* local = GetLocalPlayer();
    // The name may be null. Then neither the cheer nor the end of a zombification applies, as both
    // are recognised by name.
    const char* name = cutscene->GetPlayedName();
    if (local != nullptr && name != nullptr && std::strcmp(name, "male_case_6_4_assemble") == 0) {
        cAudioEvent cheer("VardoEmotePositive");
        cheer.SetBool("IsRemote", IsRemote(local));
        cheer.SetPosition(local->GetPosition());
        PostAudio(cheer);
    }
    // Only the end of the zombification scene this manager started closes the zombification.
    if (mZombificationCinematic == 0 || name == nullptr || HashName(name) != mZombificationCinematic) return;
    // Cleared before the event and the closing call, so that another cinematic end arriving while
    // they run returns at the test above and does not close the zombification twice.
    mZombificationCinematic = 0;
    PostEvent(AV_EVENT_CUTSCENE_END);
    EndZombificationCutscene();
}

void cAVManager::OnComboStationUsed(cGameActor*, cProp* station) {
    // A combination made at a station keeps the camera; only a raise without one snaps it back.
    if (station != nullptr) return;
    // The view is snapped to the heading and pitch it already has, so the direction of sight is
    // kept when the default mode takes over. The snap therefore comes before the switch, here as
    // in OnRopeAttach.
    mCameraDirector->SnapView(mCameraDirector->GetHeading(), mCameraDirector->GetPitch());
    mCameraDirector->SwitchToDefaultMode();
}

void cAVManager::OnRopeAttach(tAIWord, bool flag) {
    if (flag) {
        mCameraDirector->SwitchMode(MODE_POSTER);
        return;
    }
    mCameraDirector->SnapView(mCameraDirector->GetHeading(), mCameraDirector->GetPitch());
    mCameraDirector->SwitchToDefaultMode();
}

void cAVManager::OnNotify193(cGameActor* actor) {
    if (actor == nullptr || !actor->IsPlayer() || IsRemote(actor)) return;
    // The order is the point: the camera changes between the fade to black and the fade back. The
    // fades are for any player of this machine, the camera change for the local player.
    PostEvent(AV_EVENT_FADE_TO_BLACK);
    if (IsLocalPlayer(actor)) mCameraDirector->SwitchToDefaultMode();
    PostEvent(AV_EVENT_FADE_BACK);
}

void cAVManager::OnNotify194(cGameActor* actor) { OnNotify193(actor); }

// The machine's bank for the HUD sounds: its item's `AudioFilename`.
static const char* MachineBank(const cProp* machine) {
    const cDynamicProp* prop = machine && machine->IsDynamic() ? static_cast<const cDynamicProp*>(machine) : nullptr;
    const cPhysicsItem* item = avsounds::SoundItem(prop);
    // Null means the machine has no physics item at all, while an item without a file name gives
    // an empty string. OnPokerTableLeft depends on the difference: it stays quiet on null but
    // still posts with an empty name.
    return item ? avsounds::Text(item->mAudioFilename) : nullptr;
}

void cAVManager::OnPokerSeatTaken(cGameActor* actor, cProp* machine, int32_t) {
    if (actor == nullptr || IsRemote(actor) || machine == nullptr) return;
    PostEvent(AV_EVENT_HUD_OPEN);
    cAudioEvent event("LegacyEvent");
    const char* bank = MachineBank(machine);
    // Opening always sounds for this machine's player, with an empty bank if the machine has none,
    // whereas closing without an item plays nothing.
    event.SetAsset("GHudOpen", bank ? bank : "");
    PostAudio(event);
}

void cAVManager::OnPokerTableLeft(cGameActor*, cProp* machine) {
    PostEvent(AV_EVENT_HUD_CLOSE);
    const char* bank = MachineBank(machine);
    if (bank == nullptr) return;
    cAudioEvent event("LegacyEvent");
    event.SetAsset("GHudClose", bank);
    PostAudio(event);
}

void cAVManager::OnNotify198(cGameActor* actor) {
    tAVEventData event(AV_EVENT_COOP_TOO_FAR);
    // The event carries the id of the text, not the text itself. It is sent even without an actor;
    // the sound and the broadcast below need an actor owned by this machine.
    event.mValues[0] = STRING_COOP_TOO_FAR;
    event.mValues[1] = 2;
    DispatchEvent(event);
    if (actor == nullptr || IsRemote(actor)) return;
    cAudioManager::Instance().PostEventByName("HudCoopPlayerTooFarAway");
    cAIManager* ai = mScene ? mScene->GetAIManager() : nullptr;
    if (cBroadcastManager* broadcasts = ai ? ai->GetBroadcastManager() : nullptr) {
        cAudioOnVardoBroadcastEvent broadcast(actor, 1);
        broadcasts->Broadcast(broadcast, __FILE__, __LINE__);
    }
}

void cAVManager::OnNotify199(cProp*, cGameActor*) { PostEvent(AV_EVENT_COMBO_STATION); }

void cAVManager::OnComboStationDone(cGameActor*, tAIWord) { PostEvent(AV_EVENT_COMBO_STATION_DONE); }

void cAVManager::OnNotify201(int32_t value, tAIWord) {
    // Stored before the event is posted, because the event carries no value: a listener has to be
    // able to read the new one from here. The value 928 raises a second event after the first.
    mLastNoticeValue = value;
    PostEvent(AV_EVENT_NOTICE_VALUE);
    if (value == NOTICE_VALUE_SPECIAL) PostEvent(AV_EVENT_NOTICE_SPECIAL);
}

void cAVManager::OnNotify205(tAIWord) { PostEvent(4); }

void cAVManager::OnNotify206(tAIWord) { PostEvent(5); }

void cAVManager::OnIncomingCall(cGameActor*) { PostEvent(AV_EVENT_PHONE); }

void cAVManager::OnNotify208(cGameActor*) {
    PostEvent(AV_EVENT_CAMERA_DEFAULT);
    mCameraDirector->SwitchToDefaultMode();
}

void cAVManager::OnWatchModeEnter(cGameActor*) {
    PostEvent(AV_EVENT_WATCH_ENTER);
    // Tested first so that a camera already in this mode is not set into it again.
    // OnCinematicInterrupt is what leaves the mode.
    if (mCameraDirector->GetMode() != MODE_COMBO_BIKE) mCameraDirector->SetMode(MODE_COMBO_BIKE);
}

void cAVManager::OnCinematicInterrupt(cGameActor*) {
    PostEvent(AV_EVENT_COMBO_BIKE_EXIT);
    // The ride's own camera mode is kept only while the bike still carries the player.
    if (mCameraDirector->GetMode() == MODE_COMBO_BIKE) mCameraDirector->SwitchToDefaultMode();
}

// ---- Direct calls ----

void cAVManager::MinigameTeamScored(int32_t kind, int32_t team, const char* teamName, int32_t points) {
    tAVEventData event(AV_EVENT_TEAM_SCORED);
    event.mValues[0] = team;
    event.mValues[1] = points;
    DispatchEvent(event);
    char name[cAudioEvent::NAME_LENGTH];
    // The parts form an asset name: team name "Red" with 3 points gives "SIWRedTeamScores", while
    // zero or negative points give "SIWRedTeamLoosesPoint". The odd spelling is part of the name
    // that is looked up, so it must match the sound bank.
    std::snprintf(name, sizeof(name), "SIW%sTeam%s", teamName ? teamName : "", points > 0 ? "Scores" : "LoosesPoint");
    cAudioEvent sound("LegacyEvent");
    sound.SetAsset(name, GetMinigameBank(kind));
    PostAudio(sound);
}

void cAVManager::MinigameTimerBeep() { cAudioManager::Instance().PostEventByName("TimerBeep"); }

void cAVManager::MinigameLeadChanged(int32_t player) {
    tAVEventData event(AV_EVENT_MINIGAME_LEAD);
    event.mValues[0] = player;
    DispatchEvent(event);
}

void cAVManager::MinigameZombieCleared(const cZombieInfo* zombie) {
    cAIManager* ai = mScene != nullptr ? mScene->GetAIManager() : nullptr;
    if (zombie == nullptr || ai == nullptr) return;
    const COORD3 at = zombie->GetPosition();
    ai->SpawnEffect(ZOMBIE_CLEARED_EFFECT, zombie, -1, at.x, at.y + ZOMBIE_HEAD_HEIGHT, at.z, 0, -1);
}

void cAVManager::LawnMowerBonus() {
    PostEvent(AV_EVENT_LAWN_MOWER_BONUS);
    cAudioManager::Instance().PostEventByName("MinigameLawnMowBonusAppear");
}

void cAVManager::HamstroBallContact(cGameActor* a, cGameActor* b) {
    const cGameActor* local = GetLocalPlayer();
    if (local != nullptr) {
        cAudioEvent contact("HamstroBallOnBallContact");
        contact.SetPosition(local->GetPosition());
        const bool aLocal = a != nullptr && a == local;
        const bool bLocal = b != nullptr && b == local;
        // True when exactly one of the two is the local player. A contact between two others makes
        // no sound or rumble here, though the AV event below is still sent.
        if (aLocal != bLocal) {
            cGameActor* other = aLocal ? b : a;
            RumbleActor(local, 30);
            PostAudio(contact);
            // The order of the arguments decides the outcome: the local player as the first actor
            // loses power, as the second gains it. The sound is placed at the other actor, or at
            // the local player if that actor is null.
            cAudioEvent power(aLocal ? "MinigameHamstroballPowerDown" : "MinigameHamstroballPowerUp");
            power.SetPosition(other != nullptr ? other->GetPosition() : local->GetPosition());
            PostAudio(power);
        }
    }
    tAVEventData event(AV_EVENT_HAMSTRO_CONTACT);
    event.mObjects[0] = b;
    DispatchEvent(event);
}

void cAVManager::HamstroBallBouncerFired(const cGameActor* localCarrier, const COORD3& bouncer) {
    constexpr int32_t BOUNCER_FEEDBACK = 9;
    // The rumble needs a local carrier, but the sound plays without one, so a bouncer fired by
    // someone else is still heard.
    if (localCarrier != nullptr) RumbleActor(localCarrier, BOUNCER_FEEDBACK);
    cAudioEvent crusher("CrusherActivated");
    crusher.SetPosition(bouncer);
    PostAudio(crusher);
}

bool cAVManager::TakeHamstroContact(float sceneSeconds) {
    constexpr float FRAMES_PER_SECOND = 30.0f;
    constexpr int32_t CONTACT_FRAMES = 15;
    // Time is counted in whole frames of a thirtieth of a second, and 15 of them make half a
    // second. After a contact at 10.0 s (frame 300), one at 10.4 s (frame 312) is refused and one
    // at 10.5 s (frame 315) is taken.
    const int32_t frame = static_cast<int32_t>(sceneSeconds * FRAMES_PER_SECOND);
    if (frame - mLastHamstroContactFrame < CONTACT_FRAMES) return false;
    // Moved only when a contact is taken, so refused ones do not prolong the wait. A true result
    // uses up the contact, so ask only when ready to act on it.
    mLastHamstroContactFrame = frame;
    return true;
}

void cAVManager::BossBattleStarts(const char* battleName) {
    PostEvent(AV_EVENT_BATTLE_START);
    char name[cAudioManager::NAME_LENGTH];
    // Builds the event name from the battle's: "Clown" gives "ClownBattleStart", and
    // BossBattleEnds makes "ClownBattleEnd" the same way. A null name leaves "BattleStart", and a
    // name too long for the buffer is cut off.
    std::snprintf(name, sizeof(name), "%sBattle%s", battleName ? battleName : "", "Start");
    cAudioManager::Instance().PostEventByName(name);
}

void cAVManager::BossBattleEnds(const char* battleName) {
    PostEvent(AV_EVENT_BATTLE_END);
    char name[cAudioManager::NAME_LENGTH];
    std::snprintf(name, sizeof(name), "%sBattle%s", battleName ? battleName : "", "End");
    cAudioManager::Instance().PostEventByName(name);
}

void cAVManager::PropPickedUp(cGameActor* actor, cProp* prop) {
    if (IsLocalPlayer(actor)) {
        tAVEventData event(AV_EVENT_PICKED_UP_BY);
        event.mObjects[0] = actor;
        event.mObjects[1] = prop;
        DispatchEvent(event);
    }
    // Runs for every actor, while the event above is for the local player only.
    OnPlayerTookObject(actor, prop);
}

void cAVManager::PostBodyEffectSound(const char* asset, const char* subMixPostfix, const COORD3& position) {
    cAudioEvent event("LegacyEvent");
    event.SetAsset(asset, "fx_main");
    event.SetSubMixPostfix(subMixPostfix);
    event.SetPosition(position);
    PostAudio(event);
}

void cAVManager::PlaySoundAt(const char* asset, const char* bank, const COORD3& position) {
    // A missing or empty sound name is a normal case and means silence, so callers can pass an
    // item's name as it is.
    if (asset == nullptr || asset[0] == '\0') return;
    cAudioEvent event("LegacyEvent");
    event.SetAsset(asset, bank);
    event.SetPosition(position);
    PostAudio(event);
}

void cAVManager::BodyFreeze(const COORD3& zombiePosition) {
    PostBodyEffectSound("BodyFreeze", "Zombie", zombiePosition);
}

void cAVManager::BodyElectrify(const COORD3& zombiePosition) {
    PostBodyEffectSound("BodyElectrify", "Zombie", zombiePosition);
}

void cAVManager::BodyElectrifyLong(const COORD3& position) {
    PostBodyEffectSound("BodyElectrifyLong.sfx", "Zombie", position);
}

void cAVManager::GlassBreak(const COORD3& point, float sizeA, float sizeB) {
    cAudioEvent event("GlassBreak");
    // The size is the area of the pane: sides of 2 and 1.5 give 3.
    event.SetFloat("GlassSize", sizeA * sizeB);
    event.SetPosition(point);
    PostAudio(event);
}

// ---- Effects ----

bool cAVManager::ZombieBlastEffect(const cZombieInfo* zombie, int32_t value) {
    // The value becomes the body locator of the broadcast, and 1 is refused. False means that
    // nothing was sent, be it for this, for the interval or for a missing manager.
    if (zombie == nullptr || value == 1 || mScene == nullptr) return false;
    const float now = mScene->GetElapsedSeconds();
    if (now - mLastBlastTime < gZombieBlastInterval) return false;
    cAIManager* ai = mScene->GetAIManager();
    cBroadcastManager* broadcasts = ai ? ai->GetBroadcastManager() : nullptr;
    if (broadcasts == nullptr) return false;
    broadcasthandlers::tPlayHighLevelEffectsWord word;
    word.mZombieIndex = zombie->mZombieIndex;
    word.mBodyLocator = value;
    word.mSoundKind = BLAST_SOUND_KIND;
    word.mImpactEffect = BLAST_IMPACT_EFFECT;
    word.mBodyEffect = BLAST_BODY_EFFECT;
    cPlayHighLevelEffectsBroadcastEvent event;
    event.mImpactPosition = zombie->GetPosition();
    event.mPackedDataU64 = broadcasthandlers::PackHighLevelEffects(word);
    broadcasts->Broadcast(event, __FILE__, __LINE__);
    // Stamped only after the broadcast went out, so a call that failed for lack of a manager does
    // not block the next one.
    mLastBlastTime = now;
    return true;
}

bool cAVManager::PlayZombieHitEffects(const tZombieHit& hit) {
    cZombieInfo* zombie = hit.mZombie;
    if (zombie == nullptr || mScene == nullptr) return false;
    if (hit.mHitType == HIT_TYPE_NO_WEAPON_EFFECTS && hit.mWeapon == nullptr) return false;
    cAIManager* ai = mScene->GetAIManager();
    cBroadcastManager* broadcasts = ai ? ai->GetBroadcastManager() : nullptr;
    if (broadcasts == nullptr) return false;
    // A weapon somebody rides is a bike: its name chooses the effects, its rider's blow lands on the
    // zombie's bone nearest the point.
    cDynamicPropExtension* extension = hit.mWeapon != nullptr ? hit.mWeapon->GetExtension() : nullptr;
    const cVehicle* ride = extension != nullptr ? extension->AsVehicle() : nullptr;
    // A vehicle without a driver counts as an ordinary weapon: its name is then withheld from the
    // choice of effects and the reported bone is kept.
    const bool ridden = ride != nullptr && ride->GetDriver() != nullptr;
    aveffects::tZombieHitEffectQuery query;
    query.mHitType = hit.mHitType;
    query.mRiddenBike = ridden ? hit.mWeapon->GetName() : nullptr;
    query.mHasAttacker = hit.mAttacker != nullptr;
    query.mRerodiAttacker = hit.mAttacker != nullptr && hit.mAttacker->IsRerodipathNPC();
    // Held means that an actor is the weapon's parent. A weapon that is present but has none, such
    // as one that is lying or flying free, counts as not held.
    query.mWeaponHeld = hit.mWeapon != nullptr && hit.mWeapon->GetParentAsActor() != nullptr;
    query.mHasZombie = true;
    query.mZombieBodyType = zombie->mBodyType;
    const tHitEffectChoice choice = aveffects::ChooseZombieHitEffects(query);
    int32_t bone = hit.mHitType == 1 ? HIT_TYPE_1_BONE : hit.mBone;
    // Comes after the rule for hit type 1 and overrides it: a ridden bike hits the bone nearest
    // the point even with that type.
    if (ridden) bone = cCombatManager::FindNearestBone(zombie, hit.mPoint);

    // The weapon's side (which of its two attach points is nearer) stays 0: only the weapon's own prop
    // effect reads it, and that waits for the weapons.
    broadcasthandlers::tPlayHighLevelEffectsWord word;
    word.mZombieIndex = zombie->mZombieIndex;
    word.mBodyLocator = bone;
    word.mSoundKind = choice.mKind;
    // The chosen ids have fixed places: impact, body, then weapon prop. Swapping them would play
    // each effect at the wrong spot.
    word.mImpactEffect = choice.mIds[0];
    word.mBodyEffect = choice.mIds[1];
    word.mPropEffect = choice.mIds[2];
    // A blow without an attacker is credited to the local player's index, so the word still names
    // an actor.
    word.mActorIndex = hit.mAttacker != nullptr ? broadcasthandlers::GetEffectActorIndex(mScene, hit.mAttacker)
                                                : mScene->GetLocalUserPlayer();
    cPlayHighLevelEffectsBroadcastEvent event;
    event.mImpactPosition = hit.mPoint;
    // The raise moves only the broadcast position. The body sound further down uses the hit point
    // itself.
    event.mImpactPosition.y += choice.mRaise;
    event.mDirection = hit.mDirection;
    // The prop travels by instance id, since a pointer means nothing on another machine; -1 stands
    // for no weapon.
    event.mPropIndex = hit.mWeapon != nullptr ? hit.mWeapon->GetInstanceId() : -1;
    event.mPackedDataU64 = broadcasthandlers::PackHighLevelEffects(word);
    broadcasts->Broadcast(event, __FILE__, __LINE__);
    if (hit.mHitType == HIT_TYPE_BODY_SOUND)
        PlayHitBodySound(hit.mAttacker, hit.mPoint, hit.mWeapon, hit.mHitType, false);
    return true;
}

bool cAVManager::ShakeCameraForFall(int32_t hitKind, float fallHeight) {
    aveffects::tCameraShake shake;
    // The shake's values are read only after a true result; a false one means that this kind and
    // height cause no shake.
    if (!aveffects::ComputeCameraShake(hitKind, fallHeight, &shake)) return false;
    mCameraDirector->Shake(shake.mAmplitude, shake.mDuration, 0.1f);
    return true;
}

int32_t cAVManager::ElectricArc(const COORD3& from, const COORD3& to, int32_t effectId, int32_t player) {
    COORD3 points[aveffects::MAX_ARC_POINTS];
    // The array's size is passed along to bound the number of points, and a count of zero ends the
    // call before any direction is worked out.
    const int32_t count = aveffects::ComputeArcPoints(from, to, gElectricArcStep, points, aveffects::MAX_ARC_POINTS);
    if (count == 0) return 0;
    // Each point's effect faces along the arc, its right and up taken against the world's up.
    COORD3 front;
    (to - from).GetNormalized(front);
    COORD3 right = Cross(COORD3(0.0f, 1.0f, 0.0f), front);
    // An arc straight up or down runs parallel to the world's up, so the cross product is zero and
    // has no direction. The x axis stands in: a front of (0, 1, 0) then gives an up of (0, 0, -1).
    // A level front of (0, 0, 1) needs no help and gives (1, 0, 0) as its right.
    if (right.Normalize() == 0.0f) right = COORD3(1.0f, 0.0f, 0.0f);
    const COORD3 up = Cross(front, right);
    cAIManager* ai = mScene ? mScene->GetAIManager() : nullptr;
    for (int32_t i = 0; i < count; ++i) {
        // Counted before the test for the AI manager, so the counter and the returned count cover
        // the arc's points, whether or not effects were spawned for them.
        ++mArcLights;
        if (ai == nullptr) continue;
        MATRIX44 axes;
        const COORD3 columns[3] = {right, up, front};
        // Each direction fills one column of the matrix: right in 0, up in 1, front in 2.
        for (int32_t column = 0; column < 3; ++column) {
            axes.At(0, column) = columns[column].x;
            axes.At(1, column) = columns[column].y;
            axes.At(2, column) = columns[column].z;
        }
        axes.SetTranslation(points[i]);
        ai->SpawnEffectWithAxes(effectId, nullptr, -1, player, -1, axes);
    }
    return count;
}

int32_t cAVManager::SpawnReflectedEffect(int32_t effectId, int32_t player, const COORD3& position,
                                         const COORD3& incoming, const COORD3& normal) {
    // Valid ids run from 1 to MAX_EFFECT_ID inclusive. Zero as a result means that no effect was
    // requested.
    if (effectId <= 0 || effectId > aveffects::MAX_EFFECT_ID) return 0;
    cAIManager* ai = mScene ? mScene->GetAIManager() : nullptr;
    if (ai == nullptr) return 0;
    const int32_t handle = ai->SpawnEffect(effectId, nullptr, -1, position.x, position.y, position.z, player, -1);
    // Only a positive handle stands for a live effect that can be turned. Any other result goes
    // back to the caller unchanged.
    if (handle > 0) {
        MATRIX44 axes;
        const COORD3 direction = aveffects::ReflectDirection(incoming, normal);
        // The reflected direction goes into column 2, the same one that holds the front in
        // ElectricArc.
        axes.At(0, 2) = direction.x;
        axes.At(1, 2) = direction.y;
        axes.At(2, 2) = direction.z;
        ai->SetEffectTransform(handle, position, axes);
    }
    return handle;
}

// ---- The game object's switched pairs ----

namespace {

// The handlers that attach a prop use the first pair; those that detach one, and OnNotify23, use
// the second. A detach with an actor therefore switches the second pair on and does not switch the
// first one off.
constexpr int32_t FIRST_PAIR = 0;
constexpr int32_t SECOND_PAIR = 1;
constexpr int32_t MODE_CARRIED_PROP = 17;

// On with an actor, off without one; props without a game object have nothing to switch.
void SwitchPair(cProp* prop, int32_t pair, cGameActor* actor) {
    // The cast is valid only for dynamic props, so the test must come first. Null and static props
    // end up as no object and are ignored.
    cDynamicPropExtension* object = prop != nullptr && prop->IsDynamic() ? static_cast<cDynamicProp*>(prop)->GetExtension()
                                                                         : nullptr;
    if (object == nullptr) return;
    if (actor != nullptr) {
        object->SwitchOn(pair, actor);
    } else {
        object->SwitchOff(pair);
    }
}

// The heading a prop faces: its rotation's angle, turned the other way when the axis points down.
float PropHeading(const cProp& prop) {
    if (prop.mTransform == nullptr) return 0.0f;
    COORD3 axis;
    float angle = 0.0f;
    prop.mTransform->mRotation.ToAxisAngle(axis, angle);
    // A quarter turn can come out as 90 degrees about (0, 1, 0) or, the other way round, about (0,
    // -1, 0). Flipping the sign for the second puts both on the same scale. The result is a true
    // heading only for a prop turned about the vertical.
    return axis.y < 0.0f ? -angle : angle;
}

}  // namespace

void cAVManager::OnNotify23(cGameActor* actor, cProp* prop) { SwitchPair(prop, SECOND_PAIR, actor); }

void cAVManager::OnPushableAttached(cGameActor* actor, cProp* prop) {
    mCameraDirector->OnPushStart(actor);
    SwitchPair(prop, FIRST_PAIR, actor);
}

void cAVManager::OnPushableDetached(cGameActor* actor, cProp* prop) {
    mCameraDirector->OnPushEnd(actor);
    SwitchPair(prop, SECOND_PAIR, actor);
}

void cAVManager::OnMobilePropAttached(cGameActor* actor, cProp* prop) {
    mCameraDirector->OnRollableEnter(actor);
    PostEvent(AV_EVENT_MOBILE_ATTACHED);
    SwitchPair(prop, FIRST_PAIR, actor);
}

void cAVManager::OnMobilePropDetached(cGameActor* actor, cProp* prop) {
    mCameraDirector->OnRollableLeave(actor, true);
    PostEvent(AV_EVENT_MOBILE_DETACHED);
    SwitchPair(prop, SECOND_PAIR, actor);
}

void cAVManager::OnCarriedPropAttached(cGameActor* actor, cProp* prop) {
    // The local player turns to face the way the prop does and the camera settles behind it.
    if (IsLocalPlayer(actor) && prop != nullptr) {
        // Must come before the camera call, which reads the actor's new heading. The snap then
        // works on the base just set, and the mode is switched last.
        actor->SetHeading(PropHeading(*prop));
        mCameraDirector->SetBaseHeadingPitch(actor->GetHeading(), mCameraDirector->GetPitch(), false);
        mCameraDirector->SnapView(mCameraDirector->GetHeading(), mCameraDirector->GetPitch());
        mCameraDirector->SwitchMode(MODE_CARRIED_PROP);
    }
    SwitchPair(prop, FIRST_PAIR, actor);
}

void cAVManager::OnCarriedPropDetached(cGameActor* actor, cProp* prop) {
    // The carried prop's end matches no camera reaction: the camera stays with the player.
    SwitchPair(prop, SECOND_PAIR, actor);
}

// ---- Handed on to the camera director ----

void cAVManager::OnNotify56(tAIWord actor, tAIWord player, tAIWord direction, tAIWord, tAIWord) {
    // The word points to a direction; without one the battle is framed along the z axis.
    const auto* towards = reinterpret_cast<const COORD3*>(direction);
    mCameraDirector->FrameBattleFixed(reinterpret_cast<cGameActor*>(actor), reinterpret_cast<cGameActor*>(player),
                                      towards != nullptr ? *towards : COORD3(0.0f, 0.0f, 1.0f));
}

// No camera reaction takes these arguments: the battle manager has its own.
void cAVManager::OnNotify77(tAIWord, tAIWord, tAIWord) {}

void cAVManager::OnBossGrappleStart(tAIWord player, tAIWord other) {
    mCameraDirector->UpdateBattleCamera(reinterpret_cast<cGameActor*>(player), reinterpret_cast<cGameActor*>(other));
}

void cAVManager::OnPhoneInterruptB(cGameActor* actor, tAIWord value) {
    // While a grapple is active, a further notification is ignored, so neither the camera nor the
    // post effect starts over. OnNotify97 has the same guard, so whichever of the two arrives
    // first wins.
    if (!IsLocalPlayer(actor) || !actor->IsPlayer() || mCameraDirector->GetGrapplePlayer().IsActive()) return;
    mCameraDirector->OnGrappleStart(actor, static_cast<intptr_t>(value));
    PlayPostEffect(tAVPostEffectNames::GRAPPLE);
}

void cAVManager::OnNotify97(cGameActor* actor, cZombieInfo* zombie) {
    if (!IsLocalPlayer(actor) || !actor->IsPlayer() || mCameraDirector->GetGrapplePlayer().IsActive()) return;
    // The camera takes the zombie as a plain number here, in the same parameter through which
    // OnPhoneInterruptB passes its own value.
    mCameraDirector->OnGrappleStart(actor, reinterpret_cast<intptr_t>(zombie));
    PlayPostEffect(tAVPostEffectNames::GRAPPLE);
}

// A revival moves no camera: no camera reaction takes two actors.
void cAVManager::OnNotify98(cGameActor*, cGameActor*) {}

// A blob's hit moves no camera: no camera reaction takes the actor alone.
void cAVManager::OnNotify99(cGameActor*) {}

void cAVManager::OnNotify100(cGameActor* actor, tAIWord flag) {
    // The player's special camera request, with its flag.
    if (IsLocalPlayer(actor) && actor->IsPlayer()) mCameraDirector->SetPlayerSpecialMode(actor, flag != 0);
}

// The aim mode: the weapon view starts with a mode and ends without one.
void cAVManager::OnPauseChanged(int32_t mode) { mCameraDirector->OnWeaponView(GetLocalPlayer(), mode != 0); }

// A microgame starts at its prop and ends without one; only the local player's moves the camera.
void cAVManager::OnActorUsesObject(cGameActor* actor, tAIWord prop, tAIWord kind) {
    if (!IsLocalPlayer(actor)) return;
    if (prop != 0) {
        // The word must hold a cDynamicProp, as it is cast without a test. The kind is given at
        // the end as well as at the start.
        mCameraDirector->OnMicroGameStart(reinterpret_cast<cDynamicProp*>(prop), static_cast<int32_t>(kind));
    } else {
        mCameraDirector->OnMicroGameEnd(static_cast<int32_t>(kind));
    }
}

void cAVManager::OnDoorUsed(tAIWord actorWord, tAIWord doorWord) {
    auto* actor = reinterpret_cast<cGameActor*>(actorWord);
    // The cast relies on the sender passing a dynamic prop. One without an extension, or whose
    // extension is not a door, is ignored below.
    auto* prop = reinterpret_cast<cDynamicProp*>(doorWord);
    cDynamicPropExtension* extension = prop != nullptr ? prop->GetExtension() : nullptr;
    cDoor* door = extension != nullptr ? extension->AsDoor() : nullptr;
    if (door == nullptr) return;
    // The use's kind is the door's move: the state it moves in, or, before the move starts, the one the
    // use starts (a locked door does not move).
    int32_t kind = door->GetState();
    // A door already moving reports its own state. At rest, a locked one gives 0, a closed one the
    // positive opening, and any other state, such as open, gives closing.
    if (kind != cDoor::STATE_CLOSING && kind != cDoor::STATE_OPENING_NEGATIVE && kind != cDoor::STATE_OPENING_POSITIVE &&
        kind != cDoor::STATE_SLIDING_OPEN) {
        kind = kind == cDoor::STATE_LOCKED   ? 0
               : kind == cDoor::STATE_CLOSED ? cDoor::STATE_OPENING_POSITIVE
                                             : cDoor::STATE_CLOSING;
    }
    mCameraDirector->OnDoorUsed(actor, door, kind);
}

void cAVManager::OnNotify203(tAIWord objectWord) {
    // The player is placed behind the actor: the camera settles behind it.
    mCameraDirector->OnPlacedBehindActor(reinterpret_cast<cGameActor*>(objectWord));
}

// No camera reaction takes seven arguments: the notification moves no camera.
void cAVManager::OnNotify218(tAIWord, tAIWord, tAIWord, tAIWord, tAIWord, tAIWord, tAIWord) {}

// ---- Voices ----

void cAVManager::OnCharacterRegistered(cGameActor* actor) {
    // Only NPCs get a context here, whereas OnNotify116 releases for any actor that is not null,
    // players included.
    if (actor != nullptr && actor->IsNPC()) cAudioManager::Instance().RegisterActorContext(actor);
}

void cAVManager::OnNotify116(cGameActor* actor) {
    if (actor != nullptr) cAudioManager::Instance().UnregisterActorContext(actor);
}
