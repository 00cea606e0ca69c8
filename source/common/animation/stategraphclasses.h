// The state-graph object factory's 157 classes, in class-index order: each with its name, the category
// in which the reader looks for an existing object of the class, the category its objects report,
// and the type the class's array is made of. A class whose own behaviour is not built yet is a plain
// object of its category, so that every class loads with the base behaviour from the start.
#pragma once

#include <cstddef>
#include <cstdint>

#include "source/common/animation/animchoosers.h"
#include "source/common/animation/animwarpers.h"
#include "source/common/animation/events/animevent.h"
#include "source/common/animation/events/attackevent.h"
#include "source/common/animation/events/turnwarpersyncevent.h"
#include "source/common/animation/stategraphobjects.h"

// The prop, combat and zombie event families.
#include "source/common/animation/events/combatevents.h"
#include "source/common/animation/events/propevents.h"
#include "source/common/animation/events/zombieevents.h"

// The hand, movement, boss and game-flow event families.
#include "source/common/animation/events/bossevents.h"
#include "source/common/animation/events/gameflowevents.h"
#include "source/common/animation/events/handevents.h"
#include "source/common/animation/events/movementevents.h"

// The camera and feedback, character-state and zombie-attack event families.
#include "source/common/animation/events/characterstateevents.h"
#include "source/common/animation/events/feedbackevents.h"
#include "source/common/animation/events/zombieattackevents.h"

// X(class name, lookup category, reported category, object type)
// clang-format off
#define STATE_GRAPH_CLASSES(X) \
    X(cAnimRef, CATEGORY_ANIMREF, CATEGORY_ANIMREF, cAnimRef) \
    X(cAnimGroup, CATEGORY_ANIMGROUP, CATEGORY_ANIMGROUP, cAnimGroup) \
    X(cGenericAnimState, CATEGORY_ANIMSTATE, CATEGORY_ANIMSTATE, cGenericAnimState) \
    X(cTallowinState, CATEGORY_ANIMSTATE, CATEGORY_ANIMSTATE, cTallowinState) \
    X(cNPCAIAnimationState, CATEGORY_ANIMSTATE, CATEGORY_ANIMSTATE, cNPCAIAnimationState) \
    X(cNullState, CATEGORY_ANIMSTATE, CATEGORY_ANIMSTATE, cNullState) \
    X(cRemoteControlAnimState, CATEGORY_ANIMSTATE, CATEGORY_ANIMSTATE, cRemoteControlAnimState) \
    X(cAnimEvent, CATEGORY_ANIMEVENT, CATEGORY_ANIMEVENT, cAnimEventOf<CATEGORY_ANIMEVENT>) \
    X(cGenericTransitioner, CATEGORY_TRANSITIONER, CATEGORY_TRANSITIONER, cGenericTransitioner) \
    X(cGenericFootTransitioner, CATEGORY_TRANSITIONER, CATEGORY_TRANSITIONER, cGenericFootTransitioner) \
    X(cImmediateTransitioner, CATEGORY_TRANSITIONER, CATEGORY_TRANSITIONER, cImmediateTransitioner) \
    X(cEventBasedTransitioner, CATEGORY_TRANSITIONER, CATEGORY_TRANSITIONER, cEventBasedTransitioner) \
    X(cTallowinTransitioner, CATEGORY_TRANSITIONER, CATEGORY_TRANSITIONER, cTallowinTransitioner) \
    X(cRemoteControlAnimTransitioner, CATEGORY_TRANSITIONER, CATEGORY_TRANSITIONER, cRemoteControlAnimTransitioner) \
    X(cBoolTransitioner, CATEGORY_TRANSITIONER, CATEGORY_TRANSITIONER, cBoolTransitioner) \
    X(cGenericBlender, CATEGORY_BLENDER, CATEGORY_BLENDER, cGenericBlender) \
    X(cBossLocomotionBlender, CATEGORY_BLENDER, CATEGORY_BLENDER, cBossLocomotionBlender) \
    X(cWeaponActionBlender, CATEGORY_BLENDER, CATEGORY_BLENDER, cWeaponActionBlender) \
    X(cTransitionHint, CATEGORY_TRANSITIONHINT, CATEGORY_TRANSITIONHINT, cTransitionHint) \
    X(cChooserEntryFloat, CATEGORY_CHOOSERENTRY, CATEGORY_CHOOSERENTRY, cChooserEntryFloat) \
    X(cChooserEntry2DFloat, CATEGORY_CHOOSERENTRY, CATEGORY_CHOOSERENTRY, cChooserEntry2DFloat) \
    X(cChooserEntryInt, CATEGORY_CHOOSERENTRY, CATEGORY_CHOOSERENTRY, cChooserEntryInt) \
    X(cRandomChooser, CATEGORY_CHOOSER, CATEGORY_CHOOSER, cRandomChooser) \
    X(cLinearChooser, CATEGORY_CHOOSER, CATEGORY_CHOOSER, cLinearChooser) \
    X(cCategoryChooser, CATEGORY_CHOOSER, CATEGORY_CHOOSER, cCategoryChooser) \
    X(cMatrixChooser, CATEGORY_CHOOSER, CATEGORY_CHOOSER, cMatrixChooser) \
    X(cViewportShape, CATEGORY_VIEWPORT, CATEGORY_VIEWPORT, cViewportShape) \
    X(cActionTreatment, CATEGORY_ACTIONTREATMENT, CATEGORY_ACTIONTREATMENT, cActionTreatment) \
    X(cRunSyncWarper, CATEGORY_TIMEWARPER, CATEGORY_TIMEWARPER, cRunSyncWarper) \
    X(cHoldFrameTimeWarper, CATEGORY_TIMEWARPER, CATEGORY_TIMEWARPER, cHoldFrameTimeWarper) \
    X(cRunAccelTimeWarper, CATEGORY_TIMEWARPER, CATEGORY_TIMEWARPER, cRunAccelTimeWarper) \
    X(cAnimationTimeWarper, CATEGORY_TIMEWARPER, CATEGORY_TIMEWARPER, cAnimationTimeWarper) \
    X(cBossRunSpeedTimeWarper, CATEGORY_TIMEWARPER, CATEGORY_TIMEWARPER, cBossRunSpeedTimeWarper) \
    X(cTallowinTimeWarper, CATEGORY_TIMEWARPER, CATEGORY_TIMEWARPER, cTimeWarper) \
    X(cThrowIdleTimeWarper, CATEGORY_TIMEWARPER, CATEGORY_TIMEWARPER, cThrowIdleTimeWarper) \
    X(cDesyncTimeWarper, CATEGORY_TIMEWARPER, CATEGORY_TIMEWARPER, cDesyncTimeWarper) \
    X(cWheelBarrowDumpingPositionWarper, CATEGORY_POSITIONWARPER, CATEGORY_POSITIONWARPER, cWheelBarrowDumpingPositionWarper) \
    X(cWheelBarrowPushingTimeWarper, CATEGORY_TIMEWARPER, CATEGORY_TIMEWARPER, cWheelBarrowPushingTimeWarper) \
    X(cAnimationPartnerWarper, CATEGORY_POSITIONWARPER, CATEGORY_POSITIONWARPER, cAnimationPartnerWarper) \
    X(cAnimationPartnerTimeWarper, CATEGORY_TIMEWARPER, CATEGORY_TIMEWARPER, cAnimationPartnerTimeWarper) \
    X(cBossTurnPositionWarper, CATEGORY_POSITIONWARPER, CATEGORY_POSITIONWARPER, cBossTurnPositionWarper) \
    X(cBossJumpPositionWarper, CATEGORY_POSITIONWARPER, CATEGORY_POSITIONWARPER, cBossJumpPositionWarper) \
    X(cClimbWarper, CATEGORY_POSITIONWARPER, CATEGORY_POSITIONWARPER, cPositionWarper) \
    X(cPosWarper, CATEGORY_POSITIONWARPER, CATEGORY_POSITIONWARPER, cPosWarper) \
    X(cPikePosWarper, CATEGORY_POSITIONWARPER, CATEGORY_POSITIONWARPER, cPikePosWarper) \
    X(cSimplePosWarper, CATEGORY_POSITIONWARPER, CATEGORY_POSITIONWARPER, cSimplePosWarper) \
    X(cLedgeWarper, CATEGORY_POSITIONWARPER, CATEGORY_POSITIONWARPER, cLedgeWarper) \
    X(cLoopTransYWarper, CATEGORY_POSITIONWARPER, CATEGORY_POSITIONWARPER, cLoopTransYWarper) \
    X(cTurnWarper, CATEGORY_POSITIONWARPER, CATEGORY_POSITIONWARPER, cTurnWarper) \
    X(cRidingMicrogameWarper, CATEGORY_POSITIONWARPER, CATEGORY_POSITIONWARPER, cRidingMicrogameWarper) \
    X(cTrackingTurnWarper, CATEGORY_POSITIONWARPER, CATEGORY_POSITIONWARPER, cTrackingTurnWarper) \
    X(cAttackTurnWarper, CATEGORY_POSITIONWARPER, CATEGORY_POSITIONWARPER, cPositionWarper) \
    X(cSwingWarper, CATEGORY_POSITIONWARPER, CATEGORY_POSITIONWARPER, cSwingWarper) \
    X(cStrafeBlenderPositionWarper, CATEGORY_POSITIONWARPER, CATEGORY_POSITIONWARPER, cPositionWarper) \
    X(cRerodiHitWarper, CATEGORY_POSITIONWARPER, CATEGORY_POSITIONWARPER, cRerodiHitWarper) \
    X(cVehicleWarper, CATEGORY_POSITIONWARPER, CATEGORY_POSITIONWARPER, cVehicleWarper) \
    X(cPropPushActorWarper, CATEGORY_POSITIONWARPER, CATEGORY_POSITIONWARPER, cPropPushActorWarper) \
    X(cStrafeDirWarper, CATEGORY_POSITIONWARPER, CATEGORY_POSITIONWARPER, cStrafeDirWarper) \
    X(cRollableWarper, CATEGORY_POSITIONWARPER, CATEGORY_POSITIONWARPER, cRollableWarper) \
    X(cRollableTimeWarper, CATEGORY_TIMEWARPER, CATEGORY_TIMEWARPER, cRollableTimeWarper) \
    X(cPushableAttachWarper, CATEGORY_POSITIONWARPER, CATEGORY_POSITIONWARPER, cPushableAttachWarper) \
    X(cHeadTrackingPoseWarper, CATEGORY_POSEWARPER, CATEGORY_POSEWARPER, cPoseWarper) \
    X(cSurvivorHeadTrackingPoseWarper, CATEGORY_POSEWARPER, CATEGORY_POSEWARPER, cSurvivorHeadTrackingPoseWarper) \
    X(cAimGunPoseWarper, CATEGORY_POSEWARPER, CATEGORY_POSEWARPER, cAimGunPoseWarper) \
    X(cGunStrafeUBMaskPoseWarper, CATEGORY_POSEWARPER, CATEGORY_POSEWARPER, cGunStrafeUBMaskPoseWarper) \
    X(cLeanPoseWarper, CATEGORY_POSEWARPER, CATEGORY_POSEWARPER, cPoseWarper) \
    X(cBikePoseWarper, CATEGORY_POSEWARPER, CATEGORY_POSEWARPER, cBikePoseWarper) \
    X(cBikeLeanChooserWarper, CATEGORY_POSEWARPER, CATEGORY_TIMEWARPER, cBikeLeanChooserWarper) \
    X(cUpperbodyBlendWarper, CATEGORY_POSEWARPER, CATEGORY_POSEWARPER, cUpperbodyBlendWarper) \
    X(cPropWristWarper, CATEGORY_POSEWARPER, CATEGORY_POSEWARPER, cPropWristWarper) \
    X(cSpineAimWarper, CATEGORY_POSEWARPER, CATEGORY_POSEWARPER, cSpineAimWarper) \
    X(cWeaponImpactPoseWarper, CATEGORY_POSEWARPER, CATEGORY_POSEWARPER, cWeaponImpactPoseWarper) \
    X(cRideableWarper, CATEGORY_POSITIONWARPER, CATEGORY_POSITIONWARPER, cRideableWarper) \
    X(cRideableChooserWarper, CATEGORY_CHOOSER, CATEGORY_TIMEWARPER, cRideableChooserWarper) \
    X(cSwapShapeEvent, CATEGORY_ANIMEVENT, CATEGORY_ANIMEVENT, cSwapShapeEvent) \
    X(cAttackEvent, CATEGORY_ANIMEVENT, CATEGORY_ANIMEVENT, cAttackEvent) \
    X(cClearVarEvent, CATEGORY_ANIMEVENT, CATEGORY_ANIMEVENT, cClearVarEvent) \
    X(cAttachEvent, CATEGORY_ANIMEVENT, CATEGORY_ANIMEVENT, cAttachEvent) \
    X(cDropPropEvent, CATEGORY_ANIMEVENT, CATEGORY_ANIMEVENT, cDropPropEvent) \
    X(cAttachPropToNPCEvent, CATEGORY_ANIMEVENT, CATEGORY_ANIMEVENT, cAttachPropToNPCEvent) \
    X(cCameraEvent, CATEGORY_ANIMEVENT, CATEGORY_ANIMEVENT, cCameraEvent) \
    X(cFECustomActionEvent, CATEGORY_ANIMEVENT, CATEGORY_ANIMEVENT, cFECustomActionEvent) \
    X(cSliceLimbEvent, CATEGORY_ANIMEVENT, CATEGORY_ANIMEVENT, cSliceLimbEvent) \
    X(cReleaseEvent, CATEGORY_ANIMEVENT, CATEGORY_ANIMEVENT, cReleaseEvent) \
    X(cFootFallEvent, CATEGORY_ANIMEVENT, CATEGORY_ANIMEVENT, cFootFallEvent) \
    X(cAudioAnimEvent, CATEGORY_AUDIOEVENT, CATEGORY_AUDIOEVENT, cAudioAnimEvent) \
    X(cHashAudioAnimEvent, CATEGORY_HASHAUDIOEVENT, CATEGORY_HASHAUDIOEVENT, cHashAudioAnimEvent) \
    X(cFireShotEvent, CATEGORY_ANIMEVENT, CATEGORY_ANIMEVENT, cFireShotEvent) \
    X(cCollisionInfoChangeEvent, CATEGORY_ANIMEVENT, CATEGORY_ANIMEVENT, cCollisionInfoChangeEvent) \
    X(cNPCStatusChangeEvent, CATEGORY_ANIMEVENT, CATEGORY_ANIMEVENT, cNPCStatusChangeEvent) \
    X(cControllerVibrateEvent, CATEGORY_ANIMEVENT, CATEGORY_ANIMEVENT, cControllerVibrateEvent) \
    X(cGainedSkillEvent, CATEGORY_ANIMEVENT, CATEGORY_ANIMEVENT, cGainedSkillEvent) \
    X(cKillZombieProxyEvent, CATEGORY_ANIMEVENT, CATEGORY_ANIMEVENT, cAnimEventOf<CATEGORY_ANIMEVENT>) \
    X(cHealthEvent, CATEGORY_ANIMEVENT, CATEGORY_ANIMEVENT, cHealthEvent) \
    X(cVomitEvent, CATEGORY_ANIMEVENT, CATEGORY_ANIMEVENT, cVomitEvent) \
    X(cCameraShakeEvent, CATEGORY_ANIMEVENT, CATEGORY_ANIMEVENT, cCameraShakeEvent) \
    X(cMinigameRagdollDirectionEvent, CATEGORY_ANIMEVENT, CATEGORY_ANIMEVENT, cMinigameRagdollDirectionEvent) \
    X(cSpawnDynamicPropEvent, CATEGORY_ANIMEVENT, CATEGORY_ANIMEVENT, cSpawnDynamicPropEvent) \
    X(cAttachPropToZombieEvent, CATEGORY_ANIMEVENT, CATEGORY_ANIMEVENT, cAttachPropToZombieEvent) \
    X(cPutOnClothingEvent, CATEGORY_ANIMEVENT, CATEGORY_ANIMEVENT, cPutOnClothingEvent) \
    X(cSwitchPropBoneEvent, CATEGORY_ANIMEVENT, CATEGORY_ANIMEVENT, cSwitchPropBoneEvent) \
    X(cAutoAimEvent, CATEGORY_ANIMEVENT, CATEGORY_ANIMEVENT, cAutoAimEvent) \
    X(cHeadTrackEvent, CATEGORY_ANIMEVENT, CATEGORY_ANIMEVENT, cHeadTrackEvent) \
    X(cVehicleEvent, CATEGORY_ANIMEVENT, CATEGORY_ANIMEVENT, cVehicleEvent) \
    X(cCarryEvent, CATEGORY_ANIMEVENT, CATEGORY_ANIMEVENT, cCarryEvent) \
    X(cScaleSurvivorEvent, CATEGORY_ANIMEVENT, CATEGORY_ANIMEVENT, cScaleSurvivorEvent) \
    X(cFlyingEvent, CATEGORY_ANIMEVENT, CATEGORY_ANIMEVENT, cFlyingEvent) \
    X(cJumpEvent, CATEGORY_ANIMEVENT, CATEGORY_ANIMEVENT, cJumpEvent) \
    X(cTogglePropEvent, CATEGORY_ANIMEVENT, CATEGORY_ANIMEVENT, cTogglePropEvent) \
    X(cReadMagazineAnimEvent, CATEGORY_ANIMEVENT, CATEGORY_ANIMEVENT, cReadMagazineAnimEvent) \
    X(cSlamGroundEvent, CATEGORY_ANIMEVENT, CATEGORY_ANIMEVENT, cSlamGroundEvent) \
    X(cCheckForBreakableEvent, CATEGORY_ANIMEVENT, CATEGORY_ANIMEVENT, cCheckForBreakableEvent) \
    X(cExplodeZombieLimbsEvent, CATEGORY_ANIMEVENT, CATEGORY_ANIMEVENT, cExplodeZombieLimbsEvent) \
    X(cSmashZombieOnEnviroEvent, CATEGORY_ANIMEVENT, CATEGORY_ANIMEVENT, cSmashZombieOnEnviroEvent) \
    X(cSurroundingHitReactionEvent, CATEGORY_ANIMEVENT, CATEGORY_ANIMEVENT, cSurroundingHitReactionEvent) \
    X(cZombieGrappleEvent, CATEGORY_ANIMEVENT, CATEGORY_ANIMEVENT, cZombieGrappleEvent) \
    X(cZombieGrappleEnableEvent, CATEGORY_ANIMEVENT, CATEGORY_ANIMEVENT, cZombieGrappleEnableEvent) \
    X(cCanTurnEvent, CATEGORY_ANIMEVENT, CATEGORY_ANIMEVENT, cCanTurnEvent) \
    X(cPhoneEvent, CATEGORY_ANIMEVENT, CATEGORY_ANIMEVENT, cPhoneEvent) \
    X(cSprayEvent, CATEGORY_ANIMEVENT, CATEGORY_ANIMEVENT, cSprayEvent) \
    X(cPropAnimEvent, CATEGORY_ANIMEVENT, CATEGORY_ANIMEVENT, cPropAnimEvent) \
    X(cComboStationEvent, CATEGORY_ANIMEVENT, CATEGORY_ANIMEVENT, cComboStationEvent) \
    X(cAttachPropToHandEvent, CATEGORY_ANIMEVENT, CATEGORY_ANIMEVENT, cAttachPropToHandEvent) \
    X(cHandEvent, CATEGORY_ANIMEVENT, CATEGORY_ANIMEVENT, cHandEvent) \
    X(cFacialEvent, CATEGORY_ANIMEVENT, CATEGORY_ANIMEVENT, cFacialEvent) \
    X(cBossThrowEvent, CATEGORY_ANIMEVENT, CATEGORY_ANIMEVENT, cBossThrowEvent) \
    X(cBossLocomotionEvent, CATEGORY_ANIMEVENT, CATEGORY_ANIMEVENT, cBossLocomotionEvent) \
    X(cStartChargeEvent, CATEGORY_ANIMEVENT, CATEGORY_ANIMEVENT, cStartChargeEvent) \
    X(cBodyEffectsEvent, CATEGORY_ANIMEVENT, CATEGORY_ANIMEVENT, cBodyEffectsEvent) \
    X(cZombiePushBackEvent, CATEGORY_ANIMEVENT, CATEGORY_ANIMEVENT, cZombiePushBackEvent) \
    X(cZombieTimeScale, CATEGORY_ANIMEVENT, CATEGORY_ANIMEVENT, cZombieTimeScale) \
    X(cZombieEarlyGetupEvent, CATEGORY_ANIMEVENT, CATEGORY_ANIMEVENT, cZombieEarlyGetupEvent) \
    X(cZombieTagEvent, CATEGORY_ANIMEVENT, CATEGORY_ANIMEVENT, cZombieTagEvent) \
    X(cZombieFallToGroundEvent, CATEGORY_ANIMEVENT, CATEGORY_ANIMEVENT, cZombieFallToGroundEvent) \
    X(cReleaseZombieConstraintEvent, CATEGORY_ANIMEVENT, CATEGORY_ANIMEVENT, cReleaseZombieConstraintEvent) \
    X(cLyingOnGroundEvent, CATEGORY_ANIMEVENT, CATEGORY_ANIMEVENT, cLyingOnGroundEvent) \
    X(cComboAcceptEvent, CATEGORY_ANIMEVENT, CATEGORY_ANIMEVENT, cComboAcceptEvent) \
    X(cIKEnableEvent, CATEGORY_ANIMEVENT, CATEGORY_ANIMEVENT, cIKEnableEvent) \
    X(cCustomDeviantEvent, CATEGORY_ANIMEVENT, CATEGORY_ANIMEVENT, cCustomDeviantEvent) \
    X(cCustomVodevidaEvent, CATEGORY_ANIMEVENT, CATEGORY_ANIMEVENT, cCustomVodevidaEvent) \
    X(cCustomMascotEvent, CATEGORY_ANIMEVENT, CATEGORY_ANIMEVENT, cCustomMascotEvent) \
    X(cZombieSyncAnimEvent, CATEGORY_ANIMEVENT, CATEGORY_ANIMEVENT, cZombieSyncAnimEvent) \
    X(cAnimationPartnerEvent, CATEGORY_ANIMEVENT, CATEGORY_ANIMEVENT, cAnimationPartnerEvent) \
    X(cHatTrickButtonPressEvent, CATEGORY_ANIMEVENT, CATEGORY_ANIMEVENT, cHatTrickButtonPressEvent) \
    X(cSliceZombieEvent, CATEGORY_ANIMEVENT, CATEGORY_ANIMEVENT, cSliceZombieEvent) \
    X(cWeaponEffectsEvent, CATEGORY_ANIMEVENT, CATEGORY_ANIMEVENT, cWeaponEffectsEvent) \
    X(cTurnWarperSyncEvent, CATEGORY_ANIMEVENT, CATEGORY_ANIMEVENT, cTurnWarperSyncEvent) \
    X(cSpawnSecondaryPropEvent, CATEGORY_ANIMEVENT, CATEGORY_ANIMEVENT, cAnimEventOf<CATEGORY_ANIMEVENT>) \
    X(cTurnOnWeaponEvent, CATEGORY_ANIMEVENT, CATEGORY_ANIMEVENT, cTurnOnWeaponEvent) \
    X(cForceRagdollEvent, CATEGORY_ANIMEVENT, CATEGORY_ANIMEVENT, cForceRagdollEvent) \
    X(cPushableDumpEvent, CATEGORY_ANIMEVENT, CATEGORY_ANIMEVENT, cPushableDumpEvent) \
    X(cFirePitThrowMoneyEvent, CATEGORY_ANIMEVENT, CATEGORY_ANIMEVENT, cFirePitThrowMoneyEvent) \
    X(cRideableEvent, CATEGORY_ANIMEVENT, CATEGORY_ANIMEVENT, cRideableEvent) \
    X(cSaveLoadEvent, CATEGORY_ANIMEVENT, CATEGORY_ANIMEVENT, cSaveLoadEvent) \
    X(cSetDurabilityEvent, CATEGORY_ANIMEVENT, CATEGORY_ANIMEVENT, cSetDurabilityEvent) \
    X(cMicroGameEvent, CATEGORY_ANIMEVENT, CATEGORY_ANIMEVENT, cMicroGameEvent) \
    X(cAwardPPEvent, CATEGORY_ANIMEVENT, CATEGORY_ANIMEVENT, cAwardPPEvent)
// clang-format on

enum eStateGraphClass : int32_t {
// Each enumerator is made from the class name, not from the object type, so cClimbWarper gets
// CLASS_cClimbWarper although its objects are plain cPositionWarper ones. Counting starts at 0
// with cAnimRef, and a class's value is simply its place in the list. A new line in the middle
// therefore renumbers the classes after it: one put ahead of cSwapShapeEvent would move that class
// from 74 to 75.
#define STATE_GRAPH_CLASS_INDEX(name, lookup, category, type) CLASS_##name,
    // The enumerator after the expansion takes the next value, 157. It is the number of classes
    // and one past the last valid index, so it serves as the bound of loops and range checks and
    // must not be used as a class index itself. The enumeration is unscoped and stands on int32_t,
    // so its values compare directly with the class index an object carries.
    STATE_GRAPH_CLASSES(STATE_GRAPH_CLASS_INDEX)
#undef STATE_GRAPH_CLASS_INDEX
        NUM_STATE_GRAPH_CLASSES
};

// What the factory knows of a class. The allocator functions work on the elements of a class array:
// construct or destroy count objects in place, and reach the object at an index.
struct tStateGraphClass {
    // The class's name as the list spells it, made by turning the list's first column into a
    // string literal. It lives as long as the program and is not to be freed. It can differ from
    // the C++ type of the objects: the entry for cTallowinTimeWarper has this name while its
    // objects are cTimeWarper. To tell classes apart, go by the name or the index and not by the
    // type.
    const char* mName;
    // Where to search for an object that already exists, which is not always what the object
    // reports. For two classes the categories differ: cBikeLeanChooserWarper is looked up among
    // the pose warpers and cRideableChooserWarper among the choosers, yet both report themselves
    // as time warpers. Searching for either by mCategory would look in the wrong place. For the
    // other classes the two fields are equal, which is checked when the table is built.
    int32_t mLookupCategory;
    // What the objects report and so what decides the base class they may be cast to. An object
    // that reports CATEGORY_POSITIONWARPER must derive from cPositionWarper, one that reports any
    // of the three event categories from cAnimEvent, and so on. The compiler checks this for each
    // entry of a category with a family base, so a new class with the wrong category or type does
    // not build. Cast by this field and not by the lookup category.
    int32_t mCategory;
    // Worked out while compiling, so no hashing of the table is needed at run time. Lookups
    // compare this value before the name, and for that reason the build fails if two classes share
    // one. Since the case is kept, a word has to be spelled with the same capitals as the list to
    // be found. Renaming a class changes its hash, so words stored under the old name no longer
    // match.
    uint32_t mNameHash;  // HashName of the name, case kept
    // The size in bytes of one element, taken from the type the array is made of and not from the
    // family's base. An array needs the count times this size: three objects of 48 bytes take 144.
    // A C++ size already includes the padding up to the type's alignment, so elements follow one
    // another without extra gaps. Classes that share a type share this value too.
    size_t mObjectSize;
    // The alignment the first element's address must have, a power of two. The storage handed to
    // mConstruct has to meet it, because the construction works in place and neither allocates nor
    // moves anything to a better address. Once the first element is aligned the others are as
    // well, since the object size is a multiple of this value. When arrays of several classes
    // share one block, round the offset up to it before each array.
    size_t mObjectAlignment;
    // Expects raw storage for count objects, with the size and alignment given above, and fills it
    // with default-constructed ones. The class index is stored in each object without being
    // checked, so pass the index of this very entry: another one would make the objects pass for a
    // different class. A count of 0 does nothing. Calling it on storage that holds live objects
    // would overwrite them without running their destructors.
    void (*mConstruct)(void* elements, int32_t count, int32_t classIndex);
    // Runs the destructors of count objects and leaves the storage to its owner, to be released or
    // used again afterwards. Pass the same count that was constructed: a smaller one leaves
    // objects undestroyed, a larger one runs destructors on memory that holds none. It goes with
    // mConstruct of the same entry, since the element type is known only inside these functions
    // and a void pointer says nothing about it.
    void (*mDestroy)(void* elements, int32_t count);
    // Reaches one element as its common base. Use this and do not step through the array with a
    // cStateGraphObject pointer, because the elements are as large as their own type and such a
    // pointer would land inside an object from index 1 on. The index is not checked against the
    // count, which the table does not know. The pointer refers into the array and is good only
    // until the objects are destroyed.
    cStateGraphObject* (*mObject)(void* elements, int32_t index);
};

// The class of that index, null outside 0 to 156.
const tStateGraphClass* GetStateGraphClass(int32_t classIndex);
// The class's name, null outside 0 to 156.
const char* GetStateGraphClassName(int32_t classIndex);
