// The event base, the envelope, the name table and the event classes of this core; every class is
// constructed in the dispatch's rebuild buffer, so each must fit in it.
#include "source/common/core/broadcastevents.h"

#include <new>

#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/stringname.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/actormanager.h"
#include "source/common/core/scene.h"

namespace {

// clang-format off
const char* const kBroadcastTypeNames[NUM_BROADCAST_EVENT_TYPES] = {
    "NetMessage", "ZombieHitActorEvent", "PlayerEnterExitVehicle", "TriggerVolumeEntered", "DoorInteraction",
    "SwapPropState", "PlayerAttachToObjectData", "UpdatePropAttachmentData", "ReloadGun", "GunShotFired",
    "ExplosiveExplode", "ZombieTakingDamage", "ZombieKilledByBladcycle", "ZombieExplodeLimbs",
    "ZombieActorInteract", "VehicleFlip", "PlayerHealthChange", "PropCreationRequest", "MinigameAction",
    "MinigamePointsChange", "AttachPushableToPlayer", "AttachZombieToMoveable", "PlayerCycleItems",
    "InventorySync", "ProjectileIsCollidingWithZombie", "PropAction", "PropThrown", "StaticPropDestroyed",
    "PropBreakage", "PropIDFreed", "RecycleQueueSync", "LaunchProjectile", "AttachBasicMobilePropToPlayer",
    "ZombieConstraint", "SpawnNPC", "DestroyNPC", "AttachToNPC", "CreateZombie", "DestroyZombie",
    "BulkDestroyZombie", "HamstroBallAction", "MinigameHatPlaced", "ZombieTankHoseEvent", "MinigameTankAction",
    "MinigameWheelbarrowCollisionArbitration", "MinigameBountyHunterEvent", "CreateCombinationProp",
    "CreatePropAndAttachToPlayer", "PlayHighLevelEffects", "PlayerPutOnClothing",
    "PlayerInteractWithComboStation", "PlayCinematic", "VideoAction", "ZombieGrappledVictim", "KCEvent",
    "DivaMinigame", "KCFireworks", "BossMinigame", "CreateAndThrowProp", "CreateAndLaunchProp",
    "AttachPropToZombie", "DetachPropFromZombie", "CreatePropAndAttachToZombie", "PlayerHoldZombie",
    "CannonSetActive", "ShootingGalleryEvent", "PikeEvent", "LawnmowerEvent", "PlayerGainsMoney",
    "ActorHitActor", "BlobHitActor", "ActorClearPendingHit", "ActorScriptInfo", "ClearScriptInfo",
    "PartnerScriptInfo", "ClearPartnerScriptInfo", "ActorAnimPartner", "ActorClearAnimPartner",
    "ActorActorCollisionGroup", "PrepForPlayerPropAttachment", "DelayedActivationActivate", "LevelTransition",
    "ZombieInteractWithObject", "BossBattleAction", "StopCinematic", "SurvivorEventData",
    "TrackZombifiedSurvivor", "MicroGameActivate", "StartTestOfStrength", "DynamicPropTakeDamage",
    "MachineActivate", "SlotMachineHugeBlackjack", "SlotMachineHugeVideoPoker", "SlotMachineHugeSlots",
    "SlotMachineHugeRoulette", "PawnShopDisplayActivate", "PropEngagment", "BulletHitDynamicProp",
    "PokerAttachProp", "PokerAttachNpc", "PokerAction", "SetPropAudioADSRStatus", "HangmanNooseAction",
    "HangmanDisarm", "GrellPosedZombie", "UltimateFanAction", "ZombieHealthChange", "SyncPoint",
    "MissionTrigger", "MissionManage", "MissionActionExecute", "BulkMissionActionExecute",
    "MinigameZombieFactoryCreate", "ZombieStartFadeOut", "CharacterLoading", "PropWeaponAnimBankLoad",
    "TriggerVolumeAction", "TriggerVolumeCreation", "ZombieSpawnAttachedToProp", "SetNPCLogic", "PlayerKilled",
    "HostBoot", "QuitOnline", "PlayerAttachmentToVehicle", "PropSyncCheck", "ZombieSyncCheck", "PlayerRevival",
    "PlayerRevivalStep", "AudioOnVardo", "PropDroppedOverShoulder", "WalkieTalkie", "NPCPartyEvent",
    "NegotiateOperation", "DayNightTransition", "EnemyTargetChange", "ElkhornEvent", "DebugEvent",
    "SyncZombieDeadPoseEvent", "AutoVardoPropSyncCheck", "TimedEffectEvent", "TickerEvent", "PokerWinPercent",
    "GiantWheelSync", "GateHackSync", "SyncRandomSeeds", "MicrogameActivateConfirm",
    "SetActorAbsTransModePosition", "ComboGarageInteraction", "MicrogameAnimEvent", "GunshipDestroyGeo",
    "SlotMachineDetachZombie", "PropWeCareAbout", "BossStateChange", "MicroGameSetLevel",
    "PlayNPCAudioEventData", "PostWatchMovieInTheatre", "QueenBeeBehaviourChange", "RemotePlayerReady",
};
// clang-format on

const char* const kRoutingModeNames[] = {"Normal",    "Local-only",   "Net-only",
                                         "Host-only", "To-host-only", "Skip-Completely"};

static_assert(sizeof(cGenericBroadcastEvent) <= BROADCAST_EVENT_BUFFER_SIZE);
static_assert(sizeof(cPlayCinematicBroadcastEvent) <= BROADCAST_EVENT_BUFFER_SIZE);
static_assert(sizeof(cLevelTransitionBroadcastEvent) <= BROADCAST_EVENT_BUFFER_SIZE);
static_assert(sizeof(cSyncPointBroadcastEvent) <= BROADCAST_EVENT_BUFFER_SIZE);
static_assert(sizeof(cNPCPartyBroadcastEvent) <= BROADCAST_EVENT_BUFFER_SIZE);
static_assert(sizeof(cDayNightTransitionBroadcastEvent) <= BROADCAST_EVENT_BUFFER_SIZE);

}  // namespace

void tBroadcastMessage::Clear() {
    mWord = 0;
    mFlags = 0;
    mPosition[0] = mPosition[1] = mPosition[2] = 0.0f;
}

void tBroadcastMessage::Init(int32_t type, int32_t routingMode, uint32_t sendFlag, float x, float y, float z,
                             bool isHostOrOffline) {
    Clear();
    mFlags = ((static_cast<uint32_t>(type) << TYPE_SHIFT) & TYPE_MASK) | FLAG_TO_SCENE | FLAG_TO_ACTIVE_OBJECT;
    if (sendFlag & 1u) mFlags |= FLAG_FROM_SEND;
    switch (routingMode) {
        case BROADCAST_NORMAL: mFlags |= FLAG_TO_NETWORK; break;
        case BROADCAST_LOCAL_ONLY: mFlags &= ~FLAG_TO_NETWORK; break;
        case BROADCAST_NET_ONLY: mFlags |= FLAG_TO_NETWORK | FLAG_NO_LOCAL; break;
        case BROADCAST_HOST_ONLY:
            if (isHostOrOffline)
                mFlags |= FLAG_TO_NETWORK;
            else
                mFlags &= ~(FLAG_TO_NETWORK | FLAG_TO_SCENE | FLAG_TO_ACTIVE_OBJECT);
            break;
        case BROADCAST_TO_HOST_ONLY:
            if (isHostOrOffline)
                mFlags &= ~FLAG_TO_NETWORK;
            else
                mFlags |= FLAG_TO_NETWORK | FLAG_NO_LOCAL;
            break;
        case BROADCAST_SKIP_COMPLETELY: mFlags &= ~(FLAG_TO_NETWORK | FLAG_TO_SCENE | FLAG_TO_ACTIVE_OBJECT); break;
        default: break;
    }
    SetLength(0);
    if (x == 0.0f && y == 0.0f && z == 0.0f) mFlags |= FLAG_NO_POSITION;
    mPosition[0] = x;
    mPosition[1] = y;
    mPosition[2] = z;
}

void cBroadcastEvent::WriteHeader(cScene* scene, cPacketBuffer& buffer) {
    if (buffer.GetMode() == cPacketBuffer::MODE_TEXT) {
        buffer.WriteSmall("U", GetHeaderUser() + 1);
        buffer.WriteSmall("S", GetHeaderSequence());
    } else {
        buffer.WriteSmall("mPacked", static_cast<int32_t>(mPacked & 0xFF));
    }
    Write(scene, buffer);
}

void cBroadcastEvent::StampHeader(int32_t user, int32_t sequence) {
    dbAssert(user >= 0 && user < (1 << NUM_USER_BITS));
    dbAssert(sequence >= 0 && sequence < BROADCAST_SEQUENCE_COUNT);
    uint32_t header = ((static_cast<uint32_t>(user) & 0x3) << MAX_NUM_SEQ_BITS) |
                      (static_cast<uint32_t>(sequence) & (BROADCAST_SEQUENCE_COUNT - 1));
    mPacked = (mPacked & ~0xFFu) | header;
}

void cBroadcastEvent::CopyHeader(const cBroadcastEvent& other) {
    mRoutingMode = other.mRoutingMode;
    mBroadcastType = other.mBroadcastType;
    mPacked = other.mPacked;
}

const char* cBroadcastEvent::GetTypeName(uint32_t type) {
    return type < static_cast<uint32_t>(NUM_BROADCAST_EVENT_TYPES) ? kBroadcastTypeNames[type] : "invalid";
}

const char* cBroadcastEvent::GetModeName(int32_t mode) {
    return mode >= 0 && mode <= BROADCAST_SKIP_COMPLETELY ? kRoutingModeNames[mode] : "bad broadcast";
}

// ---- Actor references ----

void WriteActorRef(cScene* scene, cPacketBuffer& buffer, const cGameActor* actor) {
    cActorManager* actors = scene ? scene->GetActorManager() : nullptr;
    int32_t index = actors && actor ? actors->GetActorIndex(actor) : -1;
    if (index < 0) {
        buffer.WriteSmall("Actr", 255);
        return;
    }
    if (index < MAX_USER_PLAYERS) {
        buffer.WriteSmall("Actr", index);
        buffer.WriteSmall("Hmn", 0);
    } else {
        buffer.WriteSmall("Actr", index - MAX_USER_PLAYERS);
        buffer.WriteSmall("NPC", 1);
    }
}

cGameActor* ReadActorRef(cScene* scene, cPacketBuffer& buffer) {
    int32_t index = buffer.ReadByte();
    if (index == 255) return nullptr;
    int32_t kind = buffer.ReadByte();
    cActorManager* actors = scene ? scene->GetActorManager() : nullptr;
    if (!actors) return nullptr;
    if (kind == 0 && index < MAX_USER_PLAYERS) return actors->GetPlayer(index);
    if (kind == 1 && index < NUM_NPC_SLOTS) return actors->GetNPC(index);
    return nullptr;
}

// ---- PlayCinematic ----

cPlayCinematicBroadcastEvent::cPlayCinematicBroadcastEvent(int32_t playerId, const char* cinematicName, bool flag)
    : cBroadcastEvent(BROADCAST_TYPE_PLAY_CINEMATIC), mPlayerId(playerId), mFlag(flag) {
    SafeStrCopy(mCinematicName, cinematicName, NAME_LENGTH);
}

void cPlayCinematicBroadcastEvent::SetActorSwap(const char* actorToSwap, const char* actorToSwapWith,
                                                const COORD3& stageLocation, float stageRotation) {
    mPostAction = 2;
    SafeStrCopy(mActorToSwap, actorToSwap, NAME_LENGTH);
    SafeStrCopy(mActorToSwapWith, actorToSwapWith, NAME_LENGTH);
    mStageLocation = stageLocation;
    mStageRotation = stageRotation;
}

void cPlayCinematicBroadcastEvent::Write(cScene*, cPacketBuffer& buffer) {
    buffer.WriteSmall("mPlayerId", mPlayerId);
    buffer.WriteString("mCinematicName", mCinematicName, NAME_LENGTH);
    buffer.WriteSmall("mPostAction", mPostAction);
    if (mPostAction == 1) {
        buffer.WriteInt("DProp", mPropInstanceId);
    } else if (mPostAction == 2) {
        buffer.WriteString("mActorToSwap", mActorToSwap, NAME_LENGTH);
        buffer.WriteString("mActorToSwapWith", mActorToSwapWith, NAME_LENGTH);
        buffer.WriteVector3("mStageLocation", mStageLocation.x, mStageLocation.y, mStageLocation.z);
        buffer.WriteFloat("mStageRotation", mStageRotation);
    }
}

void cPlayCinematicBroadcastEvent::Read(cScene*, cPacketBuffer& buffer) {
    mPlayerId = buffer.ReadByte();
    buffer.ReadString(mCinematicName, NAME_LENGTH);
    mPostAction = buffer.ReadByte();
    if (mPostAction == 1) {
        mPropInstanceId = buffer.ReadInt();
    } else if (mPostAction == 2) {
        buffer.ReadString(mActorToSwap, NAME_LENGTH);
        buffer.ReadString(mActorToSwapWith, NAME_LENGTH);
        buffer.ReadVector3(mStageLocation.x, mStageLocation.y, mStageLocation.z);
        mStageRotation = buffer.ReadFloat();
    }
}

// ---- LevelTransition ----

void cLevelTransitionBroadcastEvent::Write(cScene*, cPacketBuffer& buffer) {
    buffer.WriteSmall("mAction", mAction);
    if (mAction == 0) {
        buffer.WriteInt("mCurrentLevel", mCurrentLevel);
        buffer.WriteBits("Bitfield", mFlags, 4);
        buffer.WriteInt("mLevelConditionalFlag", mLevelConditionalFlag);
        buffer.WriteString("name", mName, NAME_LENGTH);
    } else if (mAction == 1 || mAction == 2) {
        buffer.WriteBits("Bitfield", &mFlag, 1);
    }
}

void cLevelTransitionBroadcastEvent::Read(cScene*, cPacketBuffer& buffer) {
    mAction = buffer.ReadByte();
    if (mAction == 0) {
        mCurrentLevel = buffer.ReadInt();
        bool* outputs[4] = {&mFlags[0], &mFlags[1], &mFlags[2], &mFlags[3]};
        buffer.ReadBits(outputs, 4);
        mLevelConditionalFlag = buffer.ReadInt();
        buffer.ReadString(mName, NAME_LENGTH);
    } else if (mAction == 1 || mAction == 2) {
        bool* outputs[1] = {&mFlag};
        buffer.ReadBits(outputs, 1);
    }
}

// ---- SyncPoint ----

void cSyncPointBroadcastEvent::Write(cScene*, cPacketBuffer& buffer) {
    buffer.WriteSmall("mType", mType);
    buffer.WriteUInt64("mCallback", static_cast<uint32_t>(mCallback), static_cast<uint32_t>(mCallback >> 32));
    buffer.WriteUInt64("mUserPtr", static_cast<uint32_t>(mUserPtr), static_cast<uint32_t>(mUserPtr >> 32));
}

void cSyncPointBroadcastEvent::Read(cScene*, cPacketBuffer& buffer) {
    mType = buffer.ReadByte();
    mCallback = static_cast<uint64_t>(buffer.ReadInt64());
    mUserPtr = static_cast<uint64_t>(buffer.ReadInt64());
}

// ---- NPCPartyEvent ----

void cNPCPartyBroadcastEvent::SetPartyBuff(bool on) {
    mAction = ACTION_PARTY_BUFF;
    mIsPartyBuff = on;
}

void cNPCPartyBroadcastEvent::Write(cScene* scene, cPacketBuffer& buffer) {
    buffer.WriteSmall("mAction", mAction);
    switch (mAction) {
        case 1:
            WriteActorRef(scene, buffer, mActors[0]);
            WriteActorRef(scene, buffer, mActors[1]);
            break;
        case 2: WriteActorRef(scene, buffer, mActors[0]); break;
        case 4: buffer.WriteInt("mBitlist", mBitlist); break;
        case 5:
            WriteActorRef(scene, buffer, mActors[0]);
            buffer.WriteString("mNPCName", mNPCName, NAME_LENGTH);
            break;
        case 6: buffer.WriteInt("mActorName", mActorName); break;
        case 7: buffer.WriteChar("mIsPartyBuff", mIsPartyBuff ? 1 : 0); break;
        default: break;
    }
}

void cNPCPartyBroadcastEvent::Read(cScene* scene, cPacketBuffer& buffer) {
    mAction = buffer.ReadByte();
    switch (mAction) {
        case 1:
            mActors[0] = ReadActorRef(scene, buffer);
            mActors[1] = ReadActorRef(scene, buffer);
            break;
        case 2: mActors[0] = ReadActorRef(scene, buffer); break;
        case 4: mBitlist = buffer.ReadInt(); break;
        case 5:
            mActors[0] = ReadActorRef(scene, buffer);
            buffer.ReadString(mNPCName, NAME_LENGTH);
            break;
        case 6: mActorName = buffer.ReadInt(); break;
        case 7: mIsPartyBuff = buffer.ReadBool(); break;
        default: break;
    }
}

// ---- DayNightTransition ----

void cDayNightTransitionBroadcastEvent::Write(cScene*, cPacketBuffer& buffer) { buffer.WriteSmall("mAction", mAction); }

void cDayNightTransitionBroadcastEvent::Read(cScene*, cPacketBuffer& buffer) { mAction = buffer.ReadByte(); }

// ---- In-place construction ----

cBroadcastEvent* ConstructBroadcastEvent(int32_t type, void* buffer, size_t size) {
    if (type < 0 || type >= NUM_BROADCAST_EVENT_TYPES || !buffer || size < BROADCAST_EVENT_BUFFER_SIZE) return nullptr;
    switch (type) {
        case BROADCAST_TYPE_PLAY_CINEMATIC: return new (buffer) cPlayCinematicBroadcastEvent;
        case BROADCAST_TYPE_LEVEL_TRANSITION: return new (buffer) cLevelTransitionBroadcastEvent;
        case BROADCAST_TYPE_SYNC_POINT: return new (buffer) cSyncPointBroadcastEvent;
        case BROADCAST_TYPE_NPC_PARTY: return new (buffer) cNPCPartyBroadcastEvent;
        case BROADCAST_TYPE_DAY_NIGHT_TRANSITION: return new (buffer) cDayNightTransitionBroadcastEvent;
        default: return new (buffer) cGenericBroadcastEvent(type);
    }
}

void DestroyBroadcastEventInPlace(cBroadcastEvent* event) {
    if (event) event->~cBroadcastEvent();
}
