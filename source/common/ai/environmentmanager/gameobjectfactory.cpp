// The game object factory's size classes: the game's slot counts, with the game's 12 bytes of
// bookkeeping per slot. The slot's record and the back pointers hold 32-bit offsets from the block.
// Objects holding 8-byte pointers are larger than the game's, so the strides of the portable-prop
// classes are sized for the objects as built here.
#include "source/common/ai/environmentmanager/bullet.h"
#include "source/common/ai/environmentmanager/gameobjectfactory.h"

#include <cstdio>
#include <cstring>

#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/memory.h"
#include "source/common/ai/environmentmanager/appliance.h"
#include "source/common/ai/environmentmanager/bearsentrygun.h"
#include "source/common/ai/environmentmanager/bike.h"
#include "source/common/ai/environmentmanager/clothingprops.h"
#include "source/common/ai/environmentmanager/combostation.h"
#include "source/common/ai/environmentmanager/dispensers.h"
#include "source/common/ai/environmentmanager/door.h"
#include "source/common/ai/environmentmanager/dynamicpropextension.h"
#include "source/common/ai/environmentmanager/explosive.h"
#include "source/common/ai/environmentmanager/helicopter.h"
#include "source/common/ai/environmentmanager/launchers.h"
#include "source/common/ai/environmentmanager/microgame.h"
#include "source/common/ai/environmentmanager/pawnshopdisplay.h"
#include "source/common/ai/environmentmanager/playerweapon.h"
#include "source/common/ai/environmentmanager/pokertable.h"
#include "source/common/ai/environmentmanager/portableprop.h"
#include "source/common/ai/environmentmanager/pushable.h"
#include "source/common/ai/environmentmanager/queenbee.h"
#include "source/common/ai/environmentmanager/simpleworldobjects.h"
#include "source/common/ai/environmentmanager/slotmachine.h"
#include "source/common/ai/environmentmanager/slotmachinehuge.h"
#include "source/common/ai/environmentmanager/triggervolumeprop.h"
#include "source/common/ai/environmentmanager/vehicle.h"
#include "source/common/ai/environmentmanager/weaponizedvehicle.h"
#include "source/common/ai/environmentmanager/wheelchair.h"
#include "source/common/ai/environmentmanager/zombielure.h"
#include "source/common/ai/environmentmanager/zombietank.h"
#include "source/common/ai/environmentmanager/rideables.h"
#include "source/common/ai/environmentmanager/cannon.h"
#include "source/common/ai/environmentmanager/bouncable.h"
#include "source/common/ai/environmentmanager/rollable.h"
#include "source/common/ai/missionmanager/mission.h"
#include "source/common/ai/missionmanager/missioncameraactions.h"
#include "source/common/ai/missionmanager/missionpresentationactions.h"
#include "source/common/ai/missionmanager/missionpropactions.h"
#include "source/common/animation/dlcstategraphmanager.h"
#include "source/common/animation/stategraphclasstypes.h"
#include "source/common/assets/assetfactory.h"
#include "source/common/assets/assetfactoryobjects/item/actoritems.h"
#include "source/common/assets/assetfactoryobjects/item/baseitem.h"
#include "source/common/assets/assetfactoryobjects/item/infoitems.h"
#include "source/common/assets/assetfactoryobjects/item/simpleitems.h"
#include "source/common/assets/assetfactoryobjects/item/survivorbehaviours.h"
#include "source/common/assets/assetfactoryobjects/item/weapon/playerweaponitem.h"
#include "source/common/assets/assetfactoryobjects/item/weapon/weaponitems.h"
#include "source/common/assets/assetfactoryobjects/item/zombieitems.h"
#include "source/common/assets/layoutobjects.h"
#include "source/common/assets/layoutshapes.h"
#include "source/common/assets/levelobjects.h"
#include "source/common/assets/worldobjects.h"
#include "source/common/cinematic/cineeventobjects.h"
#include "source/common/cinematic/cinematicevents.h"
#include "source/common/cinematic/cinematic.h"
#include "source/common/cinematic/cinematicmanager.h"
#include "source/common/core/config.h"

// The one shared factory: CreateInstance sets it and DestroyInstance clears it again, so it is
// null before the first call and after the second.
cGameObjectFactory* cGameObjectFactory::mInstance = nullptr;

namespace {

// One size class, from which the constructor makes one pool of equal slots. A slot takes
// mLargestObject plus the bookkeeping bytes, so the 68-byte class has a stride of 80 with 12 bytes
// of overhead.
struct tPoolSize {
    int32_t mLargestObject;
    int32_t mSlots;
};

// The rows must stay sorted from small to large. Allocate takes the first class that fits, so a
// 100-byte object passes the 68-byte class and lands in the 132-byte one, and GetLargestObjectSize
// simply reads the last row. A change of size or count here also changes the total that is checked
// against TOTAL_MEMORY below.
constexpr tPoolSize POOL_SIZES[cGameObjectFactory::NUM_POOLS] = {
    {68, 800},   {132, 6710}, {196, 7110}, {260, 2510}, {308, 1000}, {516, 1300},
    // The carried props' class is 16 bytes larger than it was first sized: a self-propelled explosive
    // keeps its thrust's wandering spin.
    {1412, 700}, {1476, 25},  {1540, 50},  {2052, 572}, {3380, 4},
};

constexpr int32_t SLOT_OVERHEAD = cGameObjectFactory::SLOT_OVERHEAD;
// The gap in front of the first object holds that object's back pointer, in bytes 12 to 15, and
// keeps the object on a 16-byte boundary. It also means that no object ever sits at offset 0,
// which leaves 0 free to stand for none in the links.
constexpr int32_t FIRST_OBJECT_OFFSET = 16;
// The four bytes directly before an object hold the offset of its slot's record as a 32-bit
// number, not as a full pointer.
constexpr int32_t BACK_POINTER_SIZE = 4;

// Adds up what the constructor will carve out: the leading gap plus stride times slot count for
// each class. The first class gives 80 * 800 = 64000 bytes, the second 144 * 6710 = 966240. The
// sum is kept in 64 bits so that a larger table cannot overflow it before the check below compares
// it.
constexpr int64_t BlockSize() {
    int64_t total = FIRST_OBJECT_OFFSET;
    for (const tPoolSize& pool : POOL_SIZES)
        total += static_cast<int64_t>(pool.mLargestObject + SLOT_OVERHEAD) * pool.mSlots;
    return total;
}
// The constructor reserves TOTAL_MEMORY bytes but lays the slots out by the table. If the two
// disagreed, the last slots would run past the end of the block or bytes would be left over, so
// the constant has to be changed together with the table.
static_assert(BlockSize() == cGameObjectFactory::TOTAL_MEMORY);
// The overhead is exactly the record behind the object and the back pointer of the next slot. A
// new field in tFactoryData must raise SLOT_OVERHEAD too, or the record would overlap the
// following back pointer.
static_assert(sizeof(cGameObjectFactory::tFactoryData) + BACK_POINTER_SIZE == SLOT_OVERHEAD);
// Every stride is a multiple of 16 and the first object sits at +16: objects stay 16-byte aligned.
constexpr bool StridesKeepAlignment() {
    // For example 68 + 12 = 80 and 1412 + 12 = 1424 pass, while a class of 72 bytes would give 84
    // and be refused. This is why the object sizes in the table are each 4 more than a multiple of
    // 16.
    for (const tPoolSize& pool : POOL_SIZES)
        if ((pool.mLargestObject + SLOT_OVERHEAD) % 16 != 0) return false;
    return true;
}
static_assert(StridesKeepAlignment());

// The classes of the size report, in the report's order, each with the size of its class as built
// here (a downloaded state graph's classes as the types they are made as); a class not built yet
// reports the size of its least form: the game object base for the game objects, the cinematic event
// base for cinematic events, the item root for items and behaviours, the definition root for the rest.
// clang-format off
#define GM_FACTORY_CLASSES(X) \
    X(cBullet, sizeof(cAssetFactoryObject)) \
    X(cBaseItem, sizeof(cBaseItem)) \
    X(cMissionAction, sizeof(cMissionAction)) \
    X(cMissionAdjustZombieSpawn, sizeof(cMissionAdjustZombieSpawn)) \
    X(cMissionZombieRemoval, sizeof(cMissionZombieRemoval)) \
    X(cMissionChangeNPCState, sizeof(cMissionChangeNPCState)) \
    X(cMissionCinematic, sizeof(cMissionCinematic)) \
    X(cMissionSetMissionState, sizeof(cMissionSetMissionState)) \
    X(cMissionDialogue, sizeof(cMissionDialogue)) \
    X(cMissionDialogueCondition, sizeof(cMissionDialogueCondition)) \
    X(cMissionKillNPC, sizeof(cMissionKillNPC)) \
    X(cMissionPauseClock, sizeof(cMissionPauseClock)) \
    X(cMissionPhoneCall, sizeof(cMissionPhoneCall)) \
    X(cMissionCondition, sizeof(cMissionCondition)) \
    X(cMissionSetClock, sizeof(cMissionSetClock)) \
    X(cMissionSetVardoState, sizeof(cMissionSetVardoState)) \
    X(cMissionSetLevelFlags, sizeof(cMissionSetLevelFlags)) \
    X(cMissionSetCamera, sizeof(cMissionSetCamera)) \
    X(cMissionSetLookAtCamera, sizeof(cMissionSetLookAtCamera)) \
    X(cMissionSetNPCFollowItem, sizeof(cMissionSetNPCFollowItem)) \
    X(cMissionDisableTriggerVolume, sizeof(cMissionDisableTriggerVolume)) \
    X(cMissionSendAudioEvent, sizeof(cMissionSendAudioEvent)) \
    X(cMissionSetActiveAudioScene, sizeof(cMissionSetActiveAudioScene)) \
    X(cMissionSetAudioParam, sizeof(cMissionSetAudioParam)) \
    X(cMissionRaiseDialog, sizeof(cMissionRaiseDialog)) \
    X(cMissionShowCaseFileScreen, sizeof(cMissionShowCaseFileScreen)) \
    X(cMissionSpawnNPC, sizeof(cMissionSpawnNPC)) \
    X(cMissionDestroyNPC, sizeof(cMissionDestroyNPC)) \
    X(cMissionSpawnItem, sizeof(cMissionSpawnItem)) \
    X(cMissionSpawnZombieCrate, sizeof(cMissionSpawnZombieCrate)) \
    X(cMissionSpawnZombie, sizeof(cMissionSpawnZombie)) \
    X(cMissionSetNPCScriptedAction, sizeof(cMissionSetNPCScriptedAction)) \
    X(cMissionStartNotification, sizeof(cMissionStartNotification)) \
    X(cMissionTeleportPlayer, sizeof(cMissionTeleportPlayer)) \
    X(cMissionBossBattle, sizeof(cMissionBossBattle)) \
    X(cMissionLoadLevel, sizeof(cMissionLoadLevel)) \
    X(cMissionKXRMatch, sizeof(cMissionKXRMatch)) \
    X(cMissionDefinition, sizeof(cMissionDefinition)) \
    X(cMissionOnEnter, sizeof(cMissionOnEnter)) \
    X(cMissionOnEnd, sizeof(cMissionOnEnd)) \
    X(cMissionOnTrigger, sizeof(cMissionOnTrigger)) \
    X(cMissionOnTriggerCuboid, sizeof(cMissionOnTriggerCuboid)) \
    X(cMissionOnFail, sizeof(cMissionOnFail)) \
    X(cMissionOnSuccess, sizeof(cMissionOnSuccess)) \
    X(cMissionTimer, sizeof(cMissionTimer)) \
    X(cMissionNPCAmbientDialogSequencer, sizeof(cMissionNPCAmbientDialogSequencer)) \
    X(cMissionAmbientNPCDialog, sizeof(cMissionAmbientNPCDialog)) \
    X(cMissionOnPlayerKilled, sizeof(cMissionOnPlayerKilled)) \
    X(cMissionObjective, sizeof(cMissionObjective)) \
    X(cMissionPrereq, sizeof(cMissionPrereq)) \
    X(cMissionObjectiveBeAtLocation, sizeof(cMissionObjectiveBeAtLocation)) \
    X(cMissionObjectivePP, sizeof(cMissionObjectivePP)) \
    X(cMissionObjectiveOnTime, sizeof(cMissionObjectiveOnTime)) \
    X(cMissionObjectiveKillZombies, sizeof(cMissionObjectiveKillZombies)) \
    X(cMissionObjectiveKillBoss, sizeof(cMissionObjectiveKillBoss)) \
    X(cMissionObjectiveGiveItemToNPC, sizeof(cMissionObjectiveGiveItemToNPC)) \
    X(cMissionObjectiveSurvivorLives, sizeof(cMissionObjectiveSurvivorLives)) \
    X(cMissionObjectiveNPCJoin, sizeof(cMissionObjectiveNPCJoin)) \
    X(cMissionObjectiveEvent, sizeof(cMissionObjectiveEvent)) \
    X(cMissionObjectiveBringItem, sizeof(cMissionObjectiveBringItem)) \
    X(cMissionObjectiveMissionStatus, sizeof(cMissionObjectiveMissionStatus)) \
    X(cMissionObjectiveBringNPC, sizeof(cMissionObjectiveBringNPC)) \
    X(cMissionObjectiveItemDestroyed, sizeof(cMissionObjectiveItemDestroyed)) \
    X(cMissionSendCommandToProp, sizeof(cMissionSendCommandToProp)) \
    X(cMissionSendEvent, sizeof(cMissionSendEvent)) \
    X(cMissionFadeUp, sizeof(cMissionFadeUp)) \
    X(cMissionFadeDown, sizeof(cMissionFadeDown)) \
    X(cMissionStartEffect, sizeof(cMissionStartEffect)) \
    X(cMissionPropSpawnRestrictions, sizeof(cMissionPropSpawnRestrictions)) \
    X(cMissionLevelReady, sizeof(cMissionLevelReady)) \
    X(cMissionLevelLoading, sizeof(cMissionLevelLoading)) \
    X(cMissionOnEvent, sizeof(cMissionOnEvent)) \
    X(cMissionOnZombieEnterArea, sizeof(cMissionOnZombieEnterArea)) \
    X(cMissionZombieFactory, sizeof(cMissionZombieFactory)) \
    X(cMissionAdjustZombieTuning, sizeof(cMissionAdjustZombieTuning)) \
    X(cMissionPawnShopAddItem, sizeof(cMissionPawnShopAddItem)) \
    X(cMissionLoadAnimBank, sizeof(cMissionLoadAnimBank)) \
    X(cMissionSurvivorZombification, sizeof(cMissionSurvivorZombification)) \
    X(cCineAnim, sizeof(cCineAnim)) \
    X(cCineZombianceOff, sizeof(cCineZombianceOff)) \
    X(cCinePlaySFXEvent, sizeof(cCineEvent)) \
    X(cCineAudioEvent, sizeof(cCineEvent)) \
    X(cCineBackendMovieEvent, sizeof(cCineBackendMovieEvent)) \
    X(cCinePlaceholder, sizeof(cCinePlaceholder)) \
    X(cCineStreamAudioFile, sizeof(cCineEvent)) \
    X(cCineHUDEvent, sizeof(cCineEvent)) \
    X(cCineHeadPopEvent, sizeof(cCineHeadPopEvent)) \
    X(cCinePropEvent, sizeof(cCinePropEvent)) \
    X(cCinePropAnim, sizeof(cCineEvent)) \
    X(cCinePropTransparency, sizeof(cCinePropTransparency)) \
    X(cCineNPCTransparency, sizeof(cCineNPCTransparency)) \
    X(cCineZombieSetLoad, sizeof(cCineZombieSetLoad)) \
    X(cCineStaticPropTransparency, sizeof(cCineStaticPropTransparency)) \
    X(cCineDoorEvent, sizeof(cCineEvent)) \
    X(cCineDoorPropEvent, sizeof(cCineEvent)) \
    X(cCineScreenTint, sizeof(cCineScreenTint)) \
    X(cCineRimLight, sizeof(cCineRimLight)) \
    X(cCineLightingEvent, sizeof(cCineLightingEvent)) \
    X(cCineKeyShadowEvent, sizeof(cCineKeyShadowEvent)) \
    X(cCineParticleEvent, sizeof(cCineParticleEvent)) \
    X(cCineZombieAnim, sizeof(cCineZombieAnim)) \
    X(cCineSpecificZombieAnim, sizeof(cCineSpecificZombieAnim)) \
    X(cCineZombieSpawn, sizeof(cCineZombieSpawn)) \
    X(cCineZombieSpawnSpecific, sizeof(cCineZombieSpawnSpecific)) \
    X(cCineTimeOfDayEvent, sizeof(cCineTimeOfDayEvent)) \
    X(cCineDepthOfFieldEvent, sizeof(cCineDepthOfFieldEvent)) \
    X(cCineAnnotation, sizeof(cCineAnnotation)) \
    X(cCinePointLight, sizeof(cCineEvent)) \
    X(cCineHideMeshEvent, sizeof(cCineHideMeshEvent)) \
    X(cCineMovieEvent, sizeof(cCineEvent)) \
    X(cCineHideGeo, sizeof(cCineEvent)) \
    X(cCineBright, sizeof(cCineBright)) \
    X(cCineExposure, sizeof(cCineExposure)) \
    X(cCineFog, sizeof(cCineFog)) \
    X(cCineSky, sizeof(cCineSky)) \
    X(cCineLum, sizeof(cCineLum)) \
    X(cCineDisplayText, sizeof(cCineEvent)) \
    X(cCineSubtitle, sizeof(cCineEvent)) \
    X(cCineTitleCard, sizeof(cCineEvent)) \
    X(cCineFEOverlays, sizeof(cCineEvent)) \
    X(cCineVignette, sizeof(cCineVignette)) \
    X(cCineSkipFrames, sizeof(cCineEvent)) \
    X(cCineFadeToBlack, sizeof(cCineFadeToBlack)) \
    X(cCineShowHeldProps, sizeof(cCineShowHeldProps)) \
    X(cCineFadeOutOfBlack, sizeof(cCineFadeOutOfBlack)) \
    X(cCinePropLight, sizeof(cCinePropLight)) \
    X(cCineSpawnItemEvent, sizeof(cCineEvent)) \
    X(cCineHideItemEvent, sizeof(cCineEvent)) \
    X(cCineSH, sizeof(cCineEvent)) \
    X(cCineTest, sizeof(cCineTest)) \
    X(cCineClothesChangeEvent, sizeof(cCineClothesChangeEvent)) \
    X(cCineControllerVibrate, sizeof(cCineControllerVibrate)) \
    X(cCineZombieRedEyeEvent, sizeof(cCineZombieRedEyeEvent)) \
    X(cCinematic, sizeof(cCinematic)) \
    X(cSpawnPoint, sizeof(cSpawnPoint)) \
    X(cJoinPoint, sizeof(cJoinPoint)) \
    X(cWaypoint, sizeof(cWaypoint)) \
    X(cBossNode, sizeof(cBossNode)) \
    X(cPatrolPath, sizeof(cPatrolPath)) \
    X(cMarkedZone, sizeof(cMarkedZone)) \
    X(cZombieWarehouse, sizeof(cZombieWarehouse)) \
    X(cEnvironmentAcoustics, sizeof(cEnvironmentAcoustics)) \
    X(cEnvironmentVolume, sizeof(cEnvironmentVolume)) \
    X(cAudioMaterial, sizeof(cAudioMaterial)) \
    X(cGrapplingPoint, sizeof(cGrapplingPoint)) \
    X(cItemPlacement, sizeof(cItemPlacement)) \
    X(cItemWithAttachedPropsPlacement, sizeof(cItemWithAttachedPropsPlacement)) \
    X(cLineSegment, sizeof(cLineSegment)) \
    X(cPolygonLarge, sizeof(cAssetFactoryObject)) \
    X(cPolygonSmall, sizeof(cAssetFactoryObject)) \
    X(cCircle, sizeof(cCircle)) \
    X(cQuad, sizeof(cQuad)) \
    X(cTrapezoid, sizeof(cTrapezoid)) \
    X(cLightContextVolume, sizeof(cLightContextVolume)) \
    X(cNPCItem, sizeof(cNPCItem)) \
    X(cSurvivorItem, sizeof(cSurvivorItem)) \
    X(cSurvivorNatureItem, sizeof(cSurvivorNatureItem)) \
    X(cSurvivorNatureBehaviourItem, sizeof(cSurvivorNatureBehaviourItem)) \
    X(cSurvivorNatureEventReaction, sizeof(cSurvivorNatureEventReaction)) \
    X(cPhysicsItem, sizeof(cPhysicsItem)) \
    X(cPushableItem, sizeof(cBaseItem)) \
    X(cRollableItem, sizeof(cBaseItem)) \
    X(cCannonItem, sizeof(cBaseItem)) \
    X(cHelicopterItem, sizeof(cBaseItem)) \
    X(cKCTrainItem, sizeof(cBaseItem)) \
    X(cPortableItem, sizeof(cPortableItem)) \
    X(cBikeItem, sizeof(cBaseItem)) \
    X(cWheelchairBikeItem, sizeof(cBaseItem)) \
    X(cWheelchairTankItem, sizeof(cBaseItem)) \
    X(cZombieTankItem, sizeof(cBaseItem)) \
    X(cVehicleItem, sizeof(cBaseItem)) \
    X(cApplianceItem, sizeof(cBaseItem)) \
    X(cClothingDispenserItem, sizeof(cBaseItem)) \
    X(cItemDispenserItem, sizeof(cBaseItem)) \
    X(cButtonPropItem, sizeof(cBaseItem)) \
    X(cBlockingVolumeItem, sizeof(cBaseItem)) \
    X(cClothingItem, sizeof(cClothingItem)) \
    X(cComboStationItem, sizeof(cBaseItem)) \
    X(cMoneyItem, sizeof(cMoneyItem)) \
    X(cSimpleAgentItem, sizeof(cSimpleAgentItem)) \
    X(cFoodItem, sizeof(cFoodItem)) \
    X(cKnowledgeItem, sizeof(cKnowledgeItem)) \
    X(cToolItem, sizeof(cToolItem)) \
    X(cPlayerWeaponItem, sizeof(cPlayerWeaponItem)) \
    X(cNPCWeaponItem, sizeof(cNPCWeaponItem)) \
    X(cFirearmItem, sizeof(cFirearmItem)) \
    X(cChainsawItem, sizeof(cChainsawItem)) \
    X(cOarsawItem, sizeof(cOarsawItem)) \
    X(cProjectileLauncherItem, sizeof(cProjectileLauncherItem)) \
    X(cClusterLauncherItem, sizeof(cClusterLauncherItem)) \
    X(cWeaponizedVehicleItem, sizeof(cBaseItem)) \
    X(cSprayItem, sizeof(cSprayItem)) \
    X(cTriggerVolume, sizeof(cTriggerVolume)) \
    X(cWorldLocator, sizeof(cWorldLocator)) \
    X(cBankMachineItem, sizeof(cBankMachineItem)) \
    X(cSlotMachineItem, sizeof(cBaseItem)) \
    X(cSlotMachineHugeItem, sizeof(cBaseItem)) \
    X(cPawnShopDisplayItem, sizeof(cBaseItem)) \
    X(cPokerTableItem, sizeof(cBaseItem)) \
    X(cVendingMachineItem, sizeof(cBaseItem)) \
    X(cDoorItem, sizeof(cBaseItem)) \
    X(cExplosiveItem, sizeof(cExplosiveItem)) \
    X(cDelayedActivationItem, sizeof(cDelayedActivationItem)) \
    X(cCinematicsItem, sizeof(cCinematicsItem)) \
    X(cUtilityItem, sizeof(cUtilityItem)) \
    X(cKeyItem, sizeof(cKeyItem)) \
    X(cBumperItem, sizeof(cBaseItem)) \
    X(cPlayerItem, sizeof(cPlayerItem)) \
    X(cSurvivorBehaviourItem, sizeof(cSurvivorBehaviourItem)) \
    X(cHostileBehaviour, sizeof(cHostileBehaviour)) \
    X(cMeleeAttackBehaviour, sizeof(cBaseItem)) \
    X(cWanderBehaviour, sizeof(cBaseItem)) \
    X(cFriendBehaviour, sizeof(cBaseItem)) \
    X(cAnimationBehaviour, sizeof(cBaseItem)) \
    X(cGunAttackBehaviour, sizeof(cBaseItem)) \
    X(cFollowPlayerBehaviour, sizeof(cBaseItem)) \
    X(cGotoPointBehaviour, sizeof(cBaseItem)) \
    X(cFrightenedBehaviour, sizeof(cBaseItem)) \
    X(cReceiveItemBehaviour, sizeof(cBaseItem)) \
    X(cComboCardItem, sizeof(cComboCardItem)) \
    X(cZombieClassItem, sizeof(cZombieClassItem)) \
    X(cZombieBehaviourItem, sizeof(cZombieBehaviourItem)) \
    X(cZombieAnimSetItem, sizeof(cZombieAnimSetItem)) \
    X(cZombieLevelTuningItem, sizeof(cZombieLevelTuningItem)) \
    X(cDummyObjectItem, sizeof(cDummyObjectItem)) \
    X(cZombieLoadSet, sizeof(cZombieLoadSet)) \
    X(cZombieLoadSetEntry, sizeof(cZombieLoadSetEntry)) \
    X(cWeaponInfoExtensionItem, sizeof(cWeaponInfoExtensionItem)) \
    X(cAttackCameraInfoItem, sizeof(cAttackCameraInfoItem)) \
    X(cSecondaryPropInfoItem, sizeof(cSecondaryPropInfoItem)) \
    X(cWeaponBreakInfoItem, sizeof(cWeaponBreakInfoItem)) \
    X(cOverridePrimaryPropInfoItem, sizeof(cOverridePrimaryPropInfoItem)) \
    X(cBouncableInfoItem, sizeof(cBouncableInfoItem)) \
    X(cMicroGameItem, sizeof(cBaseItem)) \
    X(cZombieLureItem, sizeof(cZombieLureItem)) \
    X(cLimbDestroyInfoItem, sizeof(cLimbDestroyInfoItem)) \
    X(cAttachedToZombieInfoItem, sizeof(cAttachedToZombieInfoItem)) \
    X(cWeaponAimWarperInfoItem, sizeof(cWeaponAimWarperInfoItem)) \
    X(cPrestigePointInfoItem, sizeof(cPrestigePointInfoItem)) \
    X(cDoorPlacement, sizeof(cDoorPlacement)) \
    X(cAlternateTextureInfoItem, sizeof(cAlternateTextureInfoItem)) \
    X(cGunProjectileInfoItem, sizeof(cGunProjectileInfoItem)) \
    X(cQueenBeeItem, sizeof(cBaseItem)) \
    X(cPropHitZombieInfoItem, sizeof(cPropHitZombieInfoItem)) \
    X(cPropLifetimeInfoItem, sizeof(cPropLifetimeInfoItem)) \
    X(cRideableItem, sizeof(cBaseItem)) \
    X(cMissionEnableTriggerVolume, sizeof(cMissionEnableTriggerVolume)) \
    X(cMissionHideTriggerVolume, sizeof(cMissionHideTriggerVolume)) \
    X(cIdleAnimDisableInfoItem, sizeof(cIdleAnimDisableInfoItem)) \
    X(cWeaponImpactPoseWarperInfoItem, sizeof(cWeaponImpactPoseWarperInfoItem)) \
    X(cThemeItem, sizeof(cThemeItem)) \
    X(cEnhancedThemedItem, sizeof(cEnhancedThemedItem)) \
    X(cInsertStategraphAnimation, sizeof(cInsertStategraphAnimation)) \
    X(cAudioAnimEvent, sizeof(tStateGraphClassType<CLASS_cAudioAnimEvent>::tType)) \
    X(cAnimEvent, sizeof(tStateGraphClassType<CLASS_cAnimEvent>::tType)) \
    X(cDLCAnimRef, sizeof(cDLCAnimRef)) \
    X(cDLCChooserEntryInt, sizeof(cDLCChooserEntryInt)) \
    X(cDLCChooserEntryFloat, sizeof(cDLCChooserEntryFloat)) \
    X(cChooserEntryInt, sizeof(tStateGraphClassType<CLASS_cChooserEntryInt>::tType)) \
    X(cAttackEvent, sizeof(tStateGraphClassType<CLASS_cAttackEvent>::tType)) \
    X(cTurnOnWeaponEvent, sizeof(tStateGraphClassType<CLASS_cTurnOnWeaponEvent>::tType)) \
    X(cComboAcceptEvent, sizeof(tStateGraphClassType<CLASS_cComboAcceptEvent>::tType)) \
    X(cAutoAimEvent, sizeof(tStateGraphClassType<CLASS_cAutoAimEvent>::tType)) \
    X(cReleaseEvent, sizeof(tStateGraphClassType<CLASS_cReleaseEvent>::tType)) \
    X(cSpawnDynamicPropEvent, sizeof(tStateGraphClassType<CLASS_cSpawnDynamicPropEvent>::tType)) \
    X(cCameraEvent, sizeof(tStateGraphClassType<CLASS_cCameraEvent>::tType)) \
    X(cZombieSyncAnimEvent, sizeof(tStateGraphClassType<CLASS_cZombieSyncAnimEvent>::tType)) \
    X(cAnimationPartnerEvent, sizeof(tStateGraphClassType<CLASS_cAnimationPartnerEvent>::tType)) \
    X(cFireShotEvent, sizeof(tStateGraphClassType<CLASS_cFireShotEvent>::tType)) \
    X(cCanTurnEvent, sizeof(tStateGraphClassType<CLASS_cCanTurnEvent>::tType)) \
    X(cCategoryChooser, sizeof(tStateGraphClassType<CLASS_cCategoryChooser>::tType)) \
    X(cSetDurabilityEvent, sizeof(tStateGraphClassType<CLASS_cSetDurabilityEvent>::tType)) \
    X(cSliceLimbEvent, sizeof(tStateGraphClassType<CLASS_cSliceLimbEvent>::tType)) \
    X(cBodyEffectsEvent, sizeof(tStateGraphClassType<CLASS_cBodyEffectsEvent>::tType)) \
    X(cAwardPPEvent, sizeof(tStateGraphClassType<CLASS_cAwardPPEvent>::tType)) \
    X(cAppliance, sizeof(cAppliance)) \
    X(cBearSentryGun, sizeof(cBearSentryGun)) \
    X(cBike, sizeof(cBike)) \
    X(cWheelchairBike, sizeof(cWheelchairBike)) \
    X(cWheelchairTank, sizeof(cWheelchairTank)) \
    X(cBlockingVolume, sizeof(cBlockingVolume)) \
    X(cBumper, sizeof(cBumper)) \
    X(cBouncable, sizeof(cBouncable)) \
    X(cButtonProp, sizeof(cButtonProp)) \
    X(cCannon, sizeof(cCannon)) \
    X(cClothing, sizeof(cClothing)) \
    X(cClothingDispenser, sizeof(cClothingDispenser)) \
    X(cItemDispenser, sizeof(cItemDispenser)) \
    X(cComboStation, sizeof(cComboStation)) \
    X(cDoor, sizeof(cDoor)) \
    X(cDummyObject, sizeof(cDummyObject)) \
    X(cExplosive, sizeof(cExplosive)) \
    X(cProjectileLauncher, sizeof(cProjectileLauncher)) \
    X(cClusterLauncher, sizeof(cClusterLauncher)) \
    X(cFireworksBazooka, sizeof(cFireworksBazooka)) \
    X(cWeaponizedVehicle, sizeof(cWeaponizedVehicle)) \
    X(cDelayedActivation, sizeof(cDelayedActivation)) \
    X(cGun, sizeof(cGun)) \
    X(cHelicopter, sizeof(cHelicopter)) \
    X(cPlayerWeapon, sizeof(cPlayerWeapon)) \
    X(cPortableProp, sizeof(cPortableProp)) \
    X(cPokerTable, sizeof(cPokerTable)) \
    X(cPushable, sizeof(cPushable)) \
    X(cRollable, sizeof(cRollable)) \
    X(cKCTrain, sizeof(cKCTrain)) \
    X(cSlotMachine, sizeof(cSlotMachine)) \
    X(cSlotMachineHuge, sizeof(cSlotMachineHuge)) \
    X(cPawnShopDisplay, sizeof(cPawnShopDisplay)) \
    X(cVehicle, sizeof(cVehicle)) \
    X(cVendingMachine, sizeof(cVendingMachine)) \
    X(cZombieTank, sizeof(cZombieTank)) \
    X(cMicroGame, sizeof(cMicroGame)) \
    X(cZombieLure, sizeof(cZombieLure)) \
    X(cUtilityObject, sizeof(cUtilityObject)) \
    X(cProjectileLaunchingGun, sizeof(cProjectileLaunchingGun)) \
    X(cQueenBee, sizeof(cQueenBee)) \
    X(cRideable, sizeof(cRideable)) \
    X(cSafehouseGate, sizeof(cSafehouseGate)) \
    X(cWatchObject, sizeof(cWatchObject)) \
    X(cLevelEditorVolume, sizeof(cAssetFactoryObject)) \
    X(cLevelMissionProp, sizeof(cAssetFactoryObject)) \
    X(cLevelEnvironmentAcoustics, sizeof(cLevelEnvironmentAcoustics)) \
    X(cLevelEnvironmentVolume, sizeof(cLevelEnvironmentVolume)) \
    X(cLevelAudioMaterial, sizeof(cLevelAudioMaterial)) \
    X(cLevelGrapplingPoint, sizeof(cLevelGrapplingPoint)) \
    X(cLevelWaypoint, sizeof(cLevelWaypoint)) \
    X(cLevelWorldLocator, sizeof(cLevelWorldLocator)) \
    X(cLevelBossNode, sizeof(cAssetFactoryObject)) \
    X(cLevelPatrolPath, sizeof(cAssetFactoryObject)) \
    X(cLevelMarkedZone, sizeof(cAssetFactoryObject)) \
    X(cTriggerVolumeProp, sizeof(cTriggerVolumeProp)) \
    X(cLevelBankMachine, sizeof(cLevelBankMachine))
// clang-format on

struct tClassSize {
    // The macro turns the class name into a string literal, so the pointer stays valid for the
    // whole run and nobody frees it.
    const char* mName;
    int32_t mSize;
};
// The class list is expanded here into one name and size pair per class. The position in the list
// is the index that GetReportedClassName and GetReportedClassSize take, so inserting a class in
// the middle shifts the index of the ones after it.
constexpr tClassSize CLASS_SIZES[] = {
#define GM_FACTORY_CLASS_SIZE(name, size) {#name, static_cast<int32_t>(size)},
    GM_FACTORY_CLASSES(GM_FACTORY_CLASS_SIZE)
#undef GM_FACTORY_CLASS_SIZE
};
// NUM_REPORTED_CLASSES is the bound that the two report getters test an index against. Adding a
// class to the list without raising it fails here, before a getter could hide the last entry.
static_assert(sizeof(CLASS_SIZES) / sizeof(CLASS_SIZES[0]) == cGameObjectFactory::NUM_REPORTED_CLASSES);
// Every class the factory serves fits its largest size class.
#define GM_FACTORY_CLASS_FITS(name, size) static_assert((size) <= cGameObjectFactory::LARGEST_OBJECT_SIZE, #name);
// The same list is expanded a second time into one compile-time check per class, with the class
// name as the message. A class is covered only if it is in the list, and an entry that gives a
// base class's size is checked with that size.
GM_FACTORY_CLASSES(GM_FACTORY_CLASS_FITS)
#undef GM_FACTORY_CLASS_FITS

// The creators of the game object classes live with the classes (gameobjectcreators.cpp), so that
// the factory alone links without them.

}  // namespace

// A second call trips the assertion. With assertions silenced it returns the factory that already
// stands, so the pools and the objects in them are not replaced.
cGameObjectFactory* cGameObjectFactory::CreateInstance() {
    dbAssert(mInstance == nullptr && "The game object factory already exists");
    if (mInstance == nullptr) mInstance = new (MAP_AI, 0, MEM_PERM) cGameObjectFactory();
    return mInstance;
}

// Deleting a null pointer does nothing, so a call without a factory is harmless. The pointer is
// cleared afterwards, which lets CreateInstance build a new factory. Pointers to objects in the
// slots are dead after this, because their memory goes with the block.
void cGameObjectFactory::DestroyInstance() {
    delete mInstance;
    mInstance = nullptr;
}

// Reserves one block for all pools, cuts it into slots and chains the slots of each pool into a
// free list. Later allocations and releases only move slots on and off these lists and never go
// back to the memory manager for an object.
cGameObjectFactory::cGameObjectFactory() : mStringNamePool("cStringName") {
    // Strides and counts are set before the block is requested, so GetLargestObjectSize gives a
    // proper answer in the log line below even when the reservation fails.
    for (int32_t i = 0; i < NUM_POOLS; ++i) {
        mFactoryPools[i].mStride = POOL_SIZES[i].mLargestObject + SLOT_OVERHEAD;
        mFactoryPools[i].mMaxObjects = POOL_SIZES[i].mSlots;
    }
    mTotalMemory = TOTAL_MEMORY;
    // The block itself must start on a 16-byte boundary. Together with the first object at +16 and
    // strides that are multiples of 16, this is what aligns the objects in the slots.
    mRawData = new (MAP_AI, 0, MEM_PERM, 16) uint8_t[static_cast<size_t>(mTotalMemory)];
    // Without a block the factory still stands, but with a total and slot counts of 0. Owns then
    // answers false for any address, so ReleaseMemory refuses whatever it is given.
    if (mRawData == nullptr) {
        dbAssert(mRawData && "The game object factory could not reserve its block");
        mTotalMemory = 0;
        for (tFactoryPool& pool : mFactoryPools) pool.mMaxObjects = 0;
    } else {
        // The pools are laid out one after the other in table order, so their start addresses rise
        // with the index. ReleaseMemory depends on this order when it looks for the pool of an
        // address.
        uint8_t* position = mRawData + FIRST_OBJECT_OFFSET;
        for (tFactoryPool& pool : mFactoryPools) {
            pool.mFirstObject = position;
            // A class with no slots gets an empty list. Its start address would otherwise be taken
            // for a free slot although it already belongs to the next pool.
            pool.mFreeList = pool.mMaxObjects > 0 ? position : nullptr;
            // The bytes usable by an object, which is also the distance from the start of the
            // object to its record.
            const int32_t area = pool.mStride - SLOT_OVERHEAD;
            for (int32_t k = 0; k < pool.mMaxObjects; ++k) {
                // A slot is laid out as back pointer, object, record. In the first pool the first
                // object is at offset 16, its back pointer at 12 and its record at 16 + 68 = 84.
                // The record ends at 92, the next back pointer fills 92 to 95 and the second
                // object starts at 96.
                uint8_t* object = position + static_cast<size_t>(k) * pool.mStride;
                const uint32_t record = OffsetOf(object + area);
                // This must come before GetFactoryData is called for the slot, because that call
                // finds the record by reading the back pointer written here.
                std::memcpy(object - BACK_POINTER_SIZE, &record, sizeof(record));
                tFactoryData* data = GetFactoryData(object);
                data->mSize = 0;
                // Each free slot links to the one behind it, and the last one stores 0 as the end
                // of the list. In the first pool the slot at 16 links to 96, and the last slot, at
                // 16 + 799 * 80 = 63936, links to nothing.
                data->mNext = (k + 1 < pool.mMaxObjects) ? OffsetOf(object + pool.mStride) : 0;
            }
            // The next pool starts right behind the last slot of this one: the second pool begins
            // at 16 + 80 * 800 = 64016.
            position += static_cast<size_t>(pool.mStride) * pool.mMaxObjects;
        }
    }
    dbLog("Maximum game object size is %d bytes.\n", GetLargestObjectSize());
    dbLog("Total memory used by game object factory is %d bytes.\n", mTotalMemory);
    // The string names have a pool of their own, apart from the block, so it is set up whether or
    // not the block could be reserved.
    mStringNamePool.Init(STRING_NAME_POOL_SIZE, MAP_AI, 0);
}

// Frees the memory without running the destructors of objects still in their slots, so these have
// to be destroyed beforehand.
cGameObjectFactory::~cGameObjectFactory() {
    // With a global count of 0 the pool counts must all be 0 as well, and a pool that disagrees
    // points to broken counting. When objects are still out the comparison is skipped, since
    // nonzero pool counts are then expected.
    if (mTotalNumUsed == 0) {
        for (const tFactoryPool& pool : mFactoryPools)
            if (pool.mNumUsed != 0)
                dbAssert(pool.mNumUsed == 0 && "Per-pool object count got out of sync with the global count.");
    }
    mStringNamePool.Shutdown();
    delete[] mRawData;
    mRawData = nullptr;
}

// Depends on the last pool being the largest: its stride of 3392 less the 12 bytes of overhead
// gives 3380.
int32_t cGameObjectFactory::GetLargestObjectSize() const {
    return mFactoryPools[NUM_POOLS - 1].mStride - SLOT_OVERHEAD;
}

// Turns an address in the block into the 32-bit form used in back pointers and links, with null
// becoming 0. The address must lie in the block. The block is about 6.5 million bytes long, so the
// cast loses nothing.
uint32_t cGameObjectFactory::OffsetOf(const uint8_t* address) const {
    return address != nullptr ? static_cast<uint32_t>(address - mRawData) : 0;
}

// The inverse of OffsetOf: 0 comes back as null, which is how the end of a free list becomes an
// empty mFreeList.
uint8_t* cGameObjectFactory::AddressOf(uint32_t offset) const { return offset != 0 ? mRawData + offset : nullptr; }

// Follows the back pointer in front of the object to the slot's record. For the object at offset
// 96 the four bytes at 92 hold 96 + 68 = 164, where its record lies. Nothing is checked here: the
// argument must be the start of an object area, since any other address would have unrelated bytes
// read as an offset.
cGameObjectFactory::tFactoryData* cGameObjectFactory::GetFactoryData(const void* object) const {
    uint32_t record;
    std::memcpy(&record, static_cast<const uint8_t*>(object) - BACK_POINTER_SIZE, sizeof(record));
    return reinterpret_cast<tFactoryData*>(mRawData + record);
}

// A plain range test, with the start of the block included and its end excluded. An address in the
// middle of an object or in a record passes too, so a true result does not yet mean that
// GetFactoryData may be called on it.
bool cGameObjectFactory::Owns(const void* object) const {
    const uint8_t* address = static_cast<const uint8_t*>(object);
    return mRawData != nullptr && address >= mRawData && address < mRawData + mTotalMemory;
}

// Walks the classes from small to large and takes the head of the first free list whose slots are
// big enough. The memory returned is raw. Its record still has a size of 0 until NoteAllocatedSize
// fills it in.
void* cGameObjectFactory::Allocate(int32_t size) {
    for (tFactoryPool& pool : mFactoryPools) {
        // A class fits when its object area is at least the requested size: 132 bytes still go
        // into the 132-byte class, 133 bytes move on to the 196-byte one.
        if (pool.mStride - SLOT_OVERHEAD < size) continue;
        if (pool.mFreeList != nullptr) {
            uint8_t* object = pool.mFreeList;
            tFactoryData* data = GetFactoryData(object);
            // The link to the next free slot has to be read before mNext is overwritten below, or
            // the rest of the free list would be lost.
            pool.mFreeList = AddressOf(data->mNext);
            // A handed-out slot links to its own object, which no free slot does (the last free one
            // links to none), so every second release is recognised.
            data->mNext = OffsetOf(object);
            // The count is raised first and then compared, so the mark includes the object being
            // handed out. Releases lower the count but leave the mark, which keeps the peak use of
            // this class for tuning its slot count.
            if (++pool.mNumUsed > pool.mHighWaterMark) pool.mHighWaterMark = pool.mNumUsed;
            if (++mTotalNumUsed > mHighWaterMark) mHighWaterMark = mTotalNumUsed;
            // Adds up the requested sizes. ReleaseMemory does not subtract from it, so this is the
            // sum of all requests served so far and not the memory in use.
            mRunningTotal += size;
            return object;
        }
        // A full size class spills into the next larger one.
        if (pool.mNumUsed != pool.mMaxObjects) dbAssert(pool.mNumUsed == pool.mMaxObjects && "Logic error");
    }
    // Reached when no class could serve the request, either because the fitting ones are full or
    // because the size exceeds the largest. The report goes out before the assertion, so the log
    // shows how full each pool was.
    PrintClassSizes();
    dbLog("Requested size was %d\n", size);
    dbAssert(false &&
             "Game object factory is out of free objects. Every size class that could hold the "
             "object is full: raise the slot count of its pool.");
    // With assertions silenced the caller gets null and has to cope with having no object.
    return nullptr;
}

// Records how many bytes of the slot the object really uses and adds the rest to the waste. Call
// it exactly once for each allocated object: ReleaseMemory later subtracts area minus mSize, and
// the total balances only if the same amount was added here.
void cGameObjectFactory::NoteAllocatedSize(void* object, int32_t size) {
    tFactoryData* data = GetFactoryData(object);
    data->mSize = size;
    // The record lies directly behind the object area, so the distance between the two is the
    // area's size and no search for the pool is needed. An object of 100 bytes in a 132-byte area
    // adds 32 bytes of waste.
    const int32_t area = static_cast<int32_t>(reinterpret_cast<uint8_t*>(data) - static_cast<uint8_t*>(object));
    mWastedMemory += area - size;
}

// Puts a slot back on its pool's free list once three checks have passed: the address is in the
// block, it is the start of an object area, and the slot is handed out at the moment. No
// destructor is run here, so the object must already have been destroyed.
void cGameObjectFactory::ReleaseMemory(void* object) {
    uint8_t* address = static_cast<uint8_t*>(object);
    if (!Owns(address)) {
        dbAssert(object >= mRawData && object < (mRawData + mTotalMemory) &&
                 "This object was not allocated by this factory.");
        return;
    }
    // The slot's record is found through the back pointer in front of the object, so only the start
    // of an object area may be read as one: any other address in the block would be followed into
    // whatever bytes lie there.
    tFactoryPool* pool = nullptr;
    // The start addresses rise with the index, so going down from the last pool, the first start
    // that is not above the address names the right pool. Offset 64160 is below the starts of the
    // third and later pools and above 64016, so it belongs to the second. An address in the first
    // 16 bytes of the block finds none.
    for (int32_t i = NUM_POOLS - 1; i >= 0; --i) {
        if (mFactoryPools[i].mFirstObject <= address) {
            pool = &mFactoryPools[i];
            break;
        }
    }
    // The distance from the pool's start must be a whole number of strides. In the first pool
    // offset 176 gives 160, which is two strides of 80 and so the third object, while offset 100
    // gives 84 and is refused. The null test comes first because the division needs a pool.
    const bool atObject = pool != nullptr && (address - pool->mFirstObject) % pool->mStride == 0;
    if (!atObject) {
        dbAssert(atObject && "This address is not the start of an object of this factory.");
        return;
    }
    // The back pointer may be followed now, as the address is known to be the start of an object
    // area.
    tFactoryData* data = GetFactoryData(address);
    // With assertions silenced a refused release returns here: the free list, the counts and the
    // bytes stay as they were.
    if (data->mNext != OffsetOf(address)) {
        // A handed-out slot links to its own offset: the object at 96 has 96 in mNext. Once
        // released it holds the offset of another slot or 0, so a second release fails the test.
        // Writing past the end of the object area can change the record behind it and is then
        // caught here too.
        dbAssert(GetFactoryData(object)->mNext == OffsetOf(address) &&
                 "There is a memory stomp or you are trying to release the same object more than once.");
        return;
    }
    // With mr_clean set, the bytes the object used are overwritten, so a stale pointer reads the
    // fill pattern instead of plausible old values. This has to happen before mSize is set to 0
    // below, or nothing would be filled.
    if (gConfig.mr_clean) std::memset(address, 0xBC, static_cast<size_t>(data->mSize));
    // Takes back what NoteAllocatedSize added: for 100 bytes in a 132-byte area the waste falls by
    // 32 again. It also needs mSize before the reset.
    mWastedMemory -= (pool->mStride - SLOT_OVERHEAD) - data->mSize;
    --pool->mNumUsed;
    data->mSize = 0;
    // The slot goes to the front of the list, so the next allocation from this pool reuses it
    // first. Its link must take the old head before the head is replaced, and writing the link
    // also removes the mark of a handed-out slot.
    data->mNext = OffsetOf(pool->mFreeList);
    pool->mFreeList = address;
    --mTotalNumUsed;
}

// Logs the size of each listed class and then the state of the pools. Allocate calls it when it
// runs out, so that the sizes and the full pools can be compared in one place.
void cGameObjectFactory::PrintClassSizes() const {
    dbLog("---------------------------------------\n");
    dbLog("Game object factory class sizes:\n");
    char label[64];
    for (const tClassSize& entry : CLASS_SIZES) {
        // The name is wrapped into the label first, so that name and brackets are padded together
        // as one column. A label too long for the buffer would be cut, not written past its end.
        snprintf(label, sizeof(label), "sizeof(%s)", entry.mName);
        // The format pads and also cuts the label to 40 characters to keep the sizes in line. The
        // 41 characters of sizeof(cMissionNPCAmbientDialogSequencer) therefore print without the
        // closing bracket.
        dbLog("    %-40.40s = %d bytes\n", label, entry.mSize);
    }
    PrintPoolStats();
}

const char* cGameObjectFactory::GetReportedClassName(int32_t index) {
    // An index below 0 or past the last class gives null, so a caller can step through the names
    // from 0 until null comes back.
    return index >= 0 && index < NUM_REPORTED_CLASSES ? CLASS_SIZES[index].mName : nullptr;
}

int32_t cGameObjectFactory::GetReportedClassSize(int32_t index) {
    // An index outside the list gives 0, which no listed class can have as its size.
    return index >= 0 && index < NUM_REPORTED_CLASSES ? CLASS_SIZES[index].mSize : 0;
}

// Logs one row per pool and then the totals. The object count is added up again from the pools
// along the way, as a check on the global count kept by Allocate and ReleaseMemory.
void cGameObjectFactory::PrintPoolStats() const {
    dbLog(
        "\n\n---------------------------------------------------------------------------------------\n"
        "Game object factory pool\n");
    dbLog("%9s %11s %29s %15s %13s %10s\n", "PoolIndex", "MaxObjSize", "Stride(Obj Size + Overhead)", "Max # Objects",
          "HighWaterMark", "Current");
    // The sum is kept in 64 bits for the multiplication and the percentage. It cannot exceed the
    // size of the block, so the cast to 32 bits for the log line keeps the value.
    int64_t allocated = 0;
    int32_t totalUsed = 0;
    for (int32_t i = 0; i < NUM_POOLS; ++i) {
        const tFactoryPool& pool = mFactoryPools[i];
        dbLog("%9d %10dB %28dB %15d %13d %10d\n", i, pool.mStride - SLOT_OVERHEAD, pool.mStride, pool.mMaxObjects,
              pool.mHighWaterMark, pool.mNumUsed);
        // Counts whole slots, bookkeeping included: three objects in the first pool make 3 * 80 =
        // 240 bytes, however small the objects are.
        allocated += static_cast<int64_t>(pool.mNumUsed) * pool.mStride;
        totalUsed += pool.mNumUsed;
    }
    // Nothing allocated wastes nothing: the share is 0, not a division by zero.
    const double wastedShare =
        allocated > 0 ? static_cast<double>(mWastedMemory) * 100.0 / static_cast<double>(allocated) : 0.0;
    dbLog("---------------------------------------\n");
    dbLog("Game object factory stats:\n");
    dbLog("    Total mem in factory:                  %d bytes\n", mTotalMemory);
    dbLog("    Memory currently allocated in factory: %d bytes\n", static_cast<int32_t>(allocated));
    // The waste covers only the unused part of the object areas, while the share is taken of whole
    // slots. A single object of 100 bytes in the 132-byte class wastes 32 of 144 bytes and prints
    // as 22.2%.
    dbLog("    Memory currently wasted by factory:    %d bytes (%.1f%%)\n", mWastedMemory, wastedShare);
    dbLog("    Total # objects currently allocated:   %d\n", mTotalNumUsed);
    dbLog("    Highwater mark of # objects allocated: %d\n", mHighWaterMark);
    dbLog("---------------------------------------\n");
    // The comparison comes last, so the complete figures are already in the log when the assertion
    // stops the program.
    if (totalUsed != mTotalNumUsed)
        dbAssert(totalUsed == mTotalNumUsed && "Per-pool usage count out of sync with global usage count.");
}

// String names come from their own pool, not from the size classes, so they do not appear in the
// slot counts or the waste. They have to go back through ReleaseStringName, since ReleaseMemory
// accepts only addresses in the block.
cStringName* cGameObjectFactory::AllocateStringName() { return mStringNamePool.Allocate(); }

void cGameObjectFactory::ReleaseStringName(cStringName** name) {
    // A null argument and a pointer that is already null are both accepted and do nothing.
    if (name == nullptr || *name == nullptr) return;
    // The name goes back to its pool, but the caller's pointer is left as it is. The caller must
    // clear it or stop using it, because passing it in again would free the same name a second
    // time.
    mStringNamePool.Free(*name);
}
