// The base of every gameplay manager, zone, boss battle, boss logic and of the world physics: 221
// operations with defaults, so a class overrides only what it reacts to. The virtuals, the AI
// manager's deliveries and the tests' recording listener all come from the one slot table below.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"

// Expands one list of rows twice, into a constant descriptor array and into the virtual functions
// of cAIInterface, so the number, name, default and delivery of an operation cannot drift apart.
// The default column picks the macro that declares each virtual, while the delivery column is
// plain data that AIDelivery looks up by slot. That lookup indexes the array directly, which is
// why a compile-time check ties each row's position to its number. Interface objects share one
// static debug buffer, whose size also says whether it exists, and chain through mNext into the AI
// manager's list.
class cGameActor;
// Where these types appear in the rows it is as pointers, so declarations are enough and the
// header does not pull in their definitions. An override that looks inside an argument has to
// include that type's own header.
class cProp;
class cZombieInfo;
class cVehicle;
class cPhysicsObject;
class cSerializeStream;
class cCinematicsItem;
class cCinematic;
struct tPhysicsContact;
struct tAttackInfo;

// Where the next line of debug text goes: the position on screen and two further words.
struct tDebugTextCursor {
    // Slot 4 passes the cursor by pointer, so a callee that writes to it moves the place where
    // whoever receives the same cursor next will start.
    float mX = 0.0f;
    float mY = 0.0f;
    float mZ = 0.0f;
    // Starts at 1 where the other members start at 0. Because these are member initialisers, a
    // partial list keeps them: tDebugTextCursor{10.0f, 20.0f} has mZ 0 and mW 1.
    float mW = 1.0f;
};

// An argument whose meaning its raisers and overriders have not fixed yet: wide enough for a pointer
// as well as a 32-bit value, so nothing is cut whichever it turns out to be.
using tAIWord = intptr_t;

// What the base class does for an operation.
enum class eAIDefault : uint8_t {
    // The enumerator names are also macro suffixes: AI_DECLARE_DEFAULT pastes the row's default
    // onto AI_DECLARE_DEFAULT_. A new kind of default therefore needs both an enumerator here and
    // a declaring macro of the same name. This one declares nothing, as the class writes its
    // destructor by hand.
    DESTRUCTOR,    // slot 0
    // Init and Update are the rows that use this. They make cAIInterface abstract, so a class that
    // leaves either one out cannot be instantiated.
    PURE,          // the derived class must provide it
    // Used by the three serialisers, slots 6 to 8. For slot 6 a false would end the walk over the
    // members, so a default of false would make every class without saved state stop the save for
    // those after it.
    RETURNS_TRUE,  // returns true, so managers without saved state take part without code
    // These operations return void, so a listener cannot report back or halt a delivery through
    // the return value.
    NOTHING,       // returns without effect
};

// What the AI manager's own override does with an operation raised on it.
enum class eAIDelivery : uint8_t {
    // Row 0 alone. It fills the column so that the destructor has a descriptor like the other
    // rows; there is nothing to pass on to listeners.
    OwnDestructor,
    FanOut,               // the same call on every listener, in list order
    // Kept apart from FanOut because the steps belong to the slot: code that generated a plain
    // walk of the list for these rows would lose them.
    FanOutWithSteps,      // a walk of the list with the manager's own steps before or after it
    FixedOrderUpdate,     // the manager's update order
    FixedOrderRender,     // the manager's render order
    // Slot 6. The members share one stream and one position, so their order is part of the saved
    // format: moving a member changes where the data of those after it lies.
    StopsAtFirstFalse,    // the save order, stopped by the first member that fails
    SectionedSave,        // the sectioned save stream
    JoinData,             // the co-op join data
    // Slot 9, measured against AI_GUARD_SECONDS. The limit itself still drops: a guard time 1.0 s
    // old blocks the call, one 1.1 s old lets it through.
    GuardThrottled,       // dropped while the actor's guard time is at most 1 s old
    // Slots 207 to 210, grouped by AI_THROTTLE_PAIRS and measured against AI_THROTTLE_SECONDS. A
    // row given this delivery also needs a place in that pair list, because the row itself does
    // not say whose stamp it shares.
    Throttled,            // dropped within 0.5 s of its pair's last delivery for the same actor
    FixedOrder,           // delivered in an order of its own, not by walking the list
    // Slot 23 alone. It is kept apart from FanOut so that code which treats rows by their delivery
    // does not add a second path to the listeners.
    PropReleased,         // only through the manager's NotifyPropReleased, in its order
    // Slot 147 alone. Its three arguments are pointers and the call comes later than the event, so
    // what they point to has to stay alive, or be copied, until the delivery.
    Queued,               // queued from the physics threads, delivered after the update
    // Slot 213 alone. Another listener may override OnNotify213, but raising the slot on the
    // manager does not reach it.
    MinigameManagerOnly,  // the minigame manager alone
    // Also the answer of AIDelivery for a number outside the table. Overriding such a slot is
    // still legal, but the override runs only when someone calls it on that object directly.
    NotForwarded,         // raising it on the manager reaches nobody
};

// The operations in slot order: X(slot, name, default, delivery, parameter types...). Parameters are
// typed where the game fixes what they are; the AI manager passes them on unchanged. The serialisers
// (6 to 8) take the stream, its position (advanced by what goes through) and the flags. Render (3) and
// the debug text (4) take the render context as its view kind, as the scene hands it over.
#define AI_INTERFACE_SLOTS(X)                                                                                    \
    X(0, ~cAIInterface, DESTRUCTOR, OwnDestructor)                                                               \
    X(1, Init, PURE, FanOut)                                                                                     \
    X(2, Update, PURE, FixedOrderUpdate, float)                                                                  \
    X(3, Render, NOTHING, FixedOrderRender, int32_t)                                                             \
    X(4, DebugText, NOTHING, NotForwarded, int32_t, tDebugTextCursor*, float)                                    \
    X(5, OnLevelReady, NOTHING, FanOut)                                                                          \
    X(6, Serialise, RETURNS_TRUE, StopsAtFirstFalse, cSerializeStream*, uint32_t*, uint32_t)                     \
    X(7, SerialiseSections, RETURNS_TRUE, SectionedSave, cSerializeStream*, uint32_t*, uint32_t)                 \
    X(8, SerialiseJoinData, RETURNS_TRUE, JoinData, int32_t, cSerializeStream*, uint32_t*, uint32_t)             \
    X(9, OnInteractionTargetChanged, NOTHING, GuardThrottled, cGameActor*, tAIWord, tAIWord)                     \
    X(10, OnNotify10, NOTHING, FanOut, tAIWord, tAIWord, tAIWord)                                                \
    X(11, OnNotify11, NOTHING, FanOut, tAIWord, tAIWord, tAIWord)                                                \
    X(12, OnActorCarryStart, NOTHING, FanOut, cGameActor*, cGameActor*)                                          \
    X(13, OnPlayerTookObject, NOTHING, FixedOrder, cGameActor*, cProp*)                                          \
    X(14, OnNotify14, NOTHING, FanOut, tAIWord, tAIWord)                                                         \
    X(15, OnNotify15, NOTHING, FanOut, tAIWord, tAIWord)                                                         \
    X(16, OnPushableGrabbed, NOTHING, FanOut, tAIWord, tAIWord)                                                  \
    X(17, OnNotify17, NOTHING, FanOut, tAIWord, tAIWord)                                                         \
    X(18, OnNotify18, NOTHING, FanOut, tAIWord, tAIWord)                                                         \
    X(19, OnNotify19, NOTHING, FanOut, cProp*, cProp*)                                                           \
    X(20, OnNotify20, NOTHING, FanOut, cGameActor*, cProp*, cZombieInfo*)                                        \
    X(21, OnZombieLimbSevered, NOTHING, FanOut, cGameActor*, cGameActor*, cZombieInfo*)                          \
    X(22, OnActorCarryEnd, NOTHING, FanOut, cGameActor*, cGameActor*)                                            \
    X(23, OnNotify23, NOTHING, PropReleased, cGameActor*, cProp*)                                                \
    X(24, OnNotify24, NOTHING, FanOut, tAIWord, tAIWord)                                                         \
    X(25, OnNotify25, NOTHING, FanOut, tAIWord, tAIWord)                                                         \
    X(26, OnPushableReleased, NOTHING, FanOut, tAIWord, tAIWord)                                                 \
    X(27, OnNotify27, NOTHING, FanOut, tAIWord, tAIWord)                                                         \
    X(28, OnNotify28, NOTHING, FanOut, tAIWord, tAIWord)                                                         \
    X(29, OnNotify29, NOTHING, FanOut, tAIWord, tAIWord)                                                         \
    X(30, OnNotify30, NOTHING, FanOut, tAIWord, tAIWord)                                                         \
    X(31, OnPropLeftZombie, NOTHING, FanOut, cProp*, cZombieInfo*)                                               \
    X(32, OnZombieShedProps, NOTHING, FanOut, cZombieInfo*, tAIWord)                                             \
    X(33, OnNotify33, NOTHING, FanOut, cZombieInfo*, cProp*)                                                     \
    X(34, OnNotify34, NOTHING, FanOut, cZombieInfo*, cProp*)                                                     \
    X(35, OnActorEnteredVehicle, NOTHING, FanOut, cGameActor*, cProp*)                                           \
    X(36, OnNotify36, NOTHING, FanOut, cGameActor*, cVehicle*)                                                   \
    X(37, OnNotify37, NOTHING, FanOut, tAIWord, tAIWord)                                                         \
    X(38, OnNotify38, NOTHING, FanOut, cGameActor*, cVehicle*, int32_t)                                          \
    X(39, OnNotify39, NOTHING, FanOut, cProp*)                                                                   \
    X(40, OnPushableAttached, NOTHING, FanOut, cGameActor*, cProp*)                                              \
    X(41, OnPushableDetached, NOTHING, FanOut, cGameActor*, cProp*)                                              \
    X(42, OnMobilePropAttached, NOTHING, FanOut, cGameActor*, cProp*)                                            \
    X(43, OnMobilePropDetached, NOTHING, FanOut, cGameActor*, cProp*)                                            \
    X(44, OnCarriedPropAttached, NOTHING, FanOut, cGameActor*, cProp*)                                           \
    X(45, OnCarriedPropDetached, NOTHING, FanOut, cGameActor*, cProp*)                                           \
    X(46, OnNotify46, NOTHING, FanOut, cProp*)                                                                   \
    X(47, OnNotify47, NOTHING, FanOut, cProp*)                                                                   \
    X(48, OnNotify48, NOTHING, FanOut, cGameActor*, const tAttackInfo*)                                          \
    X(49, OnPlayerHurt, NOTHING, FanOut, cZombieInfo*, cGameActor*, int32_t, float)                              \
    X(50, OnNPCHurt, NOTHING, FanOut, cZombieInfo*, cGameActor*, int32_t)                                        \
    X(51, OnPlayerKnockedA, NOTHING, FanOut, tAIWord, tAIWord, tAIWord, tAIWord, tAIWord, tAIWord)               \
    X(52, OnPlayerKnockedB, NOTHING, FanOut, cGameActor*, cGameActor*, cProp*, int32_t, float)                   \
    X(53, OnActorKilled, NOTHING, FanOut, cGameActor*, cProp*, cGameActor*)                                      \
    X(54, OnObjectCollision, NOTHING, FanOut, tAIWord, tAIWord, tAIWord)                                         \
    X(55, OnNotify55, NOTHING, FanOut, cGameActor*, int32_t, const COORD3*)                                      \
    X(56, OnNotify56, NOTHING, FanOut, tAIWord, tAIWord, tAIWord, tAIWord, tAIWord)                              \
    X(57, OnPlayerGrabbedByZombie, NOTHING, FanOut, tAIWord)                                                     \
    X(58, OnNotify58, NOTHING, FanOut, tAIWord, tAIWord)                                                         \
    X(59, OnMeleeHit, NOTHING, FanOut, cGameActor*, cZombieInfo*, cProp*, int32_t, float, tAIWord)               \
    X(60, OnNotify60, NOTHING, FanOut, tAIWord, tAIWord, tAIWord, tAIWord, tAIWord, tAIWord)                     \
    X(61, OnNotify61, NOTHING, FanOut, cGameActor*, cZombieInfo*, cProp*, cZombieInfo*, tAIWord)                 \
    X(62, OnNotify62, NOTHING, FanOut, tAIWord, tAIWord, tAIWord)                                                \
    X(63, OnNotify63, NOTHING, FanOut, cGameActor*, cZombieInfo*, cProp*, tAIWord)                               \
    X(64, OnBossDamagedNPC, NOTHING, FanOut, cGameActor*, cGameActor*, cProp*, int32_t, float, const COORD3*)    \
    X(65, OnWeaponHitObjectA, NOTHING, FanOut, tAIWord, tAIWord, tAIWord, tAIWord, tAIWord, tAIWord)             \
    X(66, OnNotify66, NOTHING, FanOut, cGameActor*, cGameActor*, cProp*, int32_t, float, const COORD3*)          \
    X(67, OnPlayerKnockedC, NOTHING, FanOut, tAIWord, tAIWord, tAIWord, tAIWord, tAIWord, tAIWord)               \
    X(68, OnBossHitByNPC, NOTHING, FanOut, cGameActor*, cGameActor*, cProp*, int32_t, float, const COORD3*)      \
    X(69, OnNotify69, NOTHING, FanOut, cGameActor*, const tAttackInfo*)                                          \
    X(70, OnWeaponHitObjectB, NOTHING, FanOut, cGameActor*, cGameActor*, cProp*, int32_t, float, const COORD3*)  \
    X(71, OnBossHitByBoss, NOTHING, FanOut, tAIWord, tAIWord, tAIWord, tAIWord, tAIWord, tAIWord)                \
    X(72, OnNotify72, NOTHING, FanOut, cGameActor*, cGameActor*, void*, int32_t, float)                          \
    X(73, OnBossKilledByPlayer, NOTHING, FanOut, tAIWord, tAIWord, cGameActor*)                                  \
    X(74, OnActorKilledByZombie, NOTHING, FanOut, tAIWord, tAIWord, tAIWord)                                     \
    X(75, OnBossKilledByBoss, NOTHING, FanOut, tAIWord, tAIWord, tAIWord)                                        \
    X(76, OnBossKilledByNPC, NOTHING, NotForwarded, tAIWord, tAIWord, tAIWord)                                   \
    X(77, OnNotify77, NOTHING, FanOut, tAIWord, tAIWord, tAIWord)                                                \
    X(78, OnNotify78, NOTHING, FanOut, tAIWord, tAIWord)                                                         \
    X(79, OnKCStarted, NOTHING, FanOut, cGameActor*)                                                             \
    X(80, OnKCStopped, NOTHING, FanOut, cGameActor*)                                                             \
    X(81, OnKCTimeLeft, NOTHING, FanOut, cGameActor*, int32_t)                                                   \
    X(82, OnKCPairStarted, NOTHING, FanOut, cGameActor*, cGameActor*)                                            \
    X(83, OnKCPairEnded, NOTHING, FanOut, cGameActor*, cGameActor*, int32_t)                                     \
    X(84, OnKCPairResult, NOTHING, FanOut, cGameActor*, cGameActor*, int32_t)                                    \
    X(85, OnFireworks, NOTHING, FanOut, tAIWord, tAIWord)                                                        \
    X(86, OnDivaMinigameAction0, NOTHING, FanOut, tAIWord, tAIWord)                                              \
    X(87, OnDivaMinigameAction2, NOTHING, FanOut, tAIWord, tAIWord)                                              \
    X(88, OnDivaMinigameAction1, NOTHING, FanOut, tAIWord, tAIWord)                                              \
    X(89, OnBossGrappleStart, NOTHING, FanOut, tAIWord, tAIWord)                                                 \
    X(90, OnBossGrappleEnd, NOTHING, FanOut, tAIWord, tAIWord, tAIWord)                                          \
    X(91, OnBossBattleComplete, NOTHING, FanOut, int32_t, int32_t, tAIWord)                                      \
    X(92, OnNotify92, NOTHING, FanOutWithSteps, cGameActor*, tAIWord)                                            \
    X(93, OnNotify93, NOTHING, FanOut, tAIWord, tAIWord)                                                         \
    X(94, OnPhoneInterruptA, NOTHING, FanOut, cGameActor*, cZombieInfo*, int32_t)                                \
    X(95, OnPhoneInterruptB, NOTHING, FanOut, cGameActor*, tAIWord)                                              \
    X(96, OnActorFreedFromZombie, NOTHING, FanOut, cGameActor*, cZombieInfo*)                                    \
    X(97, OnNotify97, NOTHING, FanOut, cGameActor*, cZombieInfo*)                                                \
    X(98, OnNotify98, NOTHING, FanOut, cGameActor*, cGameActor*)                                                 \
    X(99, OnNotify99, NOTHING, FanOut, cGameActor*)                                                              \
    X(100, OnNotify100, NOTHING, FanOut, cGameActor*, tAIWord)                                                   \
    X(101, OnNotify101, NOTHING, FanOut, tAIWord, tAIWord, tAIWord, tAIWord, tAIWord, tAIWord, tAIWord, tAIWord) \
    X(102, OnNotify102, NOTHING, FanOut, tAIWord, tAIWord, tAIWord, tAIWord, tAIWord, tAIWord)                   \
    X(103, OnNotify103, NOTHING, FanOut, tAIWord, tAIWord, tAIWord, tAIWord, tAIWord, tAIWord)                   \
    X(104, OnNotify104, NOTHING, FanOut, tAIWord, tAIWord, tAIWord, tAIWord, tAIWord)                            \
    X(105, OnNotify105, NOTHING, FanOut, tAIWord, tAIWord, tAIWord)                                              \
    X(106, OnNotify106, NOTHING, FanOut, tAIWord, tAIWord, tAIWord, tAIWord)                                     \
    X(107, OnNotify107, NOTHING, FanOut, tAIWord)                                                                \
    X(108, OnNotify108, NOTHING, FanOut, tAIWord)                                                                \
    X(109, OnNotify109, NOTHING, FanOut, tAIWord)                                                                \
    X(110, OnNotify110, NOTHING, FanOut, tAIWord)                                                                \
    X(111, OnActorFreedFromVehicle, NOTHING, FanOut, tAIWord)                                                    \
    X(112, OnNotify112, NOTHING, FanOut, cGameActor*)                                                            \
    X(113, OnNotify113, NOTHING, FanOut, cGameActor*, tAIWord)                                                   \
    X(114, OnNotify114, NOTHING, FanOut, tAIWord, tAIWord, tAIWord, tAIWord)                                     \
    X(115, OnCharacterRegistered, NOTHING, FanOut, cGameActor*)                                                  \
    X(116, OnNotify116, NOTHING, FanOut, cGameActor*)                                                            \
    X(117, OnNotify117, NOTHING, FanOut, tAIWord, tAIWord)                                                       \
    X(118, OnNotify118, NOTHING, FanOut, cGameActor*, bool)                                                      \
    X(119, OnNotify119, NOTHING, FanOut, tAIWord, cGameActor*)                                                   \
    X(120, OnNotify120, NOTHING, FanOut, cGameActor*, int32_t)                                                   \
    X(121, OnNotify121, NOTHING, FanOut, tAIWord)                                                                \
    X(122, OnMissionTriggerSet, NOTHING, FanOut, tAIWord, tAIWord, tAIWord, tAIWord)                             \
    X(123, OnMissionTriggerCleared, NOTHING, FanOut, tAIWord, tAIWord, tAIWord, tAIWord)                         \
    X(124, OnActorsUnpairedA, NOTHING, FanOut, cGameActor*, cGameActor*)                                         \
    X(125, OnActorsUnpairedB, NOTHING, FanOut, cGameActor*, cGameActor*)                                         \
    X(126, OnActorTookObject, NOTHING, FanOut, tAIWord, tAIWord)                                                 \
    X(127, OnKeyItemUsed, NOTHING, FanOut, tAIWord, tAIWord, tAIWord, tAIWord)                                   \
    X(128, OnPauseChanged, NOTHING, FanOut, int32_t)                                                             \
    X(129, OnNotify129, NOTHING, FanOut, tAIWord, tAIWord, tAIWord, tAIWord, tAIWord)                            \
    X(130, OnBulletHitProp, NOTHING, FanOut, tAIWord, tAIWord)                                                   \
    X(131, OnNotify131, NOTHING, FanOut, cGameActor*, cProp*)                                                    \
    X(132, OnNotify132, NOTHING, FanOut, tAIWord, tAIWord)                                                       \
    X(133, OnPropThrown, NOTHING, FanOut, tAIWord, tAIWord)                                                      \
    X(134, OnNotify134, NOTHING, FanOutWithSteps, cGameActor*, tAIWord)                                          \
    X(135, OnNotify135, NOTHING, FanOut, tAIWord)                                                                \
    X(136, OnNotify136, NOTHING, FanOut, tAIWord)                                                                \
    X(137, OnNotify137, NOTHING, NotForwarded, tAIWord, tAIWord)                                                 \
    X(138, OnNotify138, NOTHING, NotForwarded, tAIWord, tAIWord)                                                 \
    X(139, OnNotify139, NOTHING, FanOut)                                                                         \
    X(140, OnLevelTransitionFinishing, NOTHING, FixedOrder)                                                      \
    X(141, OnProfileReset, NOTHING, FanOutWithSteps)                                                             \
    X(142, OnLevelRestart, NOTHING, FixedOrder)                                                                  \
    X(143, OnNotify143, NOTHING, FanOutWithSteps)                                                                \
    X(144, OnNotify144, NOTHING, FanOut)                                                                         \
    X(145, OnNotify145, NOTHING, FanOut)                                                                         \
    X(146, OnStaticPropDestroyed, NOTHING, FanOut, tAIWord, tAIWord, tAIWord)                                    \
    X(147, OnNotify147, NOTHING, Queued, cPhysicsObject*, cPhysicsObject*, const tPhysicsContact*)               \
    X(148, OnPropHitProp, NOTHING, FanOut, tAIWord, tAIWord, tAIWord, tAIWord)                                   \
    X(149, OnVehiclePropHit, NOTHING, FanOut, tAIWord, tAIWord, tAIWord, tAIWord)                                \
    X(150, OnPropHitStatic, NOTHING, FanOut, cVehicle*, cVehicle*, const tPhysicsContact*)                       \
    X(151, OnNotify151, NOTHING, FanOut, cVehicle*, tAIWord, tAIWord)                                            \
    X(152, OnVehicleHitActor, NOTHING, FanOut, cVehicle*, cGameActor*, tAIWord)                                  \
    X(153, OnPropHitWorld, NOTHING, FanOut, tAIWord, tAIWord, tAIWord, tAIWord)                                  \
    X(154, OnPropHitActor, NOTHING, FanOut, tAIWord, tAIWord, tAIWord)                                           \
    X(155, OnNotify155, NOTHING, FanOut, cProp*, cZombieInfo*, tAIWord)                                          \
    X(156, OnNotify156, NOTHING, FanOut, tAIWord, tAIWord, tAIWord, tAIWord)                                     \
    X(157, OnNotify157, NOTHING, FanOut, tAIWord, tAIWord, tAIWord)                                              \
    X(158, OnNotify158, NOTHING, FanOut, tAIWord, tAIWord)                                                       \
    X(159, OnNotify159, NOTHING, FanOut, tAIWord, tAIWord)                                                       \
    X(160, OnNotify160, NOTHING, FanOut, cZombieInfo*, const COORD3*)                                            \
    X(161, OnNotify161, NOTHING, FanOut, tAIWord, tAIWord)                                                       \
    X(162, OnNotify162, NOTHING, FanOut, tAIWord, tAIWord)                                                       \
    X(163, OnNotify163, NOTHING, FanOut, tAIWord, tAIWord)                                                       \
    X(164, OnNotify164, NOTHING, FanOut, cGameActor*, float, float)                                              \
    X(165, OnNotify165, NOTHING, FanOut, cGameActor*)                                                            \
    X(166, OnNotify166, NOTHING, FanOut, cGameActor*)                                                            \
    X(167, OnNotify167, NOTHING, FanOut, cGameActor*)                                                            \
    X(168, OnMoneyCollected, NOTHING, FanOut, cGameActor*, int32_t, int32_t)                                     \
    X(169, OnNotify169, NOTHING, FanOut, tAIWord, tAIWord)                                                       \
    X(170, OnTriggerVolumeEntered, NOTHING, FanOut, tAIWord, tAIWord)                                            \
    X(171, OnNotify171, NOTHING, FanOut)                                                                         \
    X(172, OnMinigamePlayerFreed, NOTHING, FanOut)                                                               \
    X(173, OnMinigameEnded, NOTHING, FanOut)                                                                     \
    X(174, OnMinigameFinished, NOTHING, FanOut)                                                                  \
    X(175, OnNotify175, NOTHING, FanOut, tAIWord)                                                                \
    X(176, OnMissionStateChanged, NOTHING, FanOut, tAIWord, bool, bool)                                          \
    X(177, OnNotify177, NOTHING, FanOut, tAIWord)                                                                \
    X(178, OnCinematicStarting, NOTHING, FanOut, tAIWord, tAIWord)                                               \
    X(179, OnCinematicStartingAlt, NOTHING, FanOut, bool, cGameActor*)                                           \
    X(180, OnCinematicStart, NOTHING, FanOut, const cCinematic*)                                                 \
    X(181, OnCinematicEnd, NOTHING, FanOutWithSteps, const cCinematic*)                                          \
    X(182, OnPropCreated, NOTHING, FanOut, tAIWord, tAIWord)                                                     \
    X(183, OnNotify183, NOTHING, FanOut, void*)                                                                  \
    X(184, OnNotify184, NOTHING, NotForwarded, tAIWord, tAIWord)                                                 \
    X(185, OnNotify185, NOTHING, NotForwarded, tAIWord, tAIWord, tAIWord)                                        \
    X(186, OnNotify186, NOTHING, FanOut, tAIWord)                                                                \
    X(187, OnNotify187, NOTHING, NotForwarded, tAIWord, tAIWord)                                                 \
    X(188, OnComboStationUsed, NOTHING, FanOut, cGameActor*, cProp*)                                             \
    X(189, OnActorUsesObject, NOTHING, FanOut, cGameActor*, tAIWord, tAIWord)                                    \
    X(190, OnRopeAttach, NOTHING, FanOut, tAIWord, bool)                                                         \
    X(191, OnNotify191, NOTHING, FanOut, tAIWord, tAIWord)                                                       \
    X(192, OnNotify192, NOTHING, FanOut, tAIWord, tAIWord)                                                       \
    X(193, OnNotify193, NOTHING, FanOut, cGameActor*)                                                            \
    X(194, OnNotify194, NOTHING, FanOut, cGameActor*)                                                            \
    X(195, OnPokerSeatTaken, NOTHING, FanOut, cGameActor*, cProp*, int32_t)                                      \
    X(196, OnPokerTableLeft, NOTHING, FanOut, cGameActor*, cProp*)                                               \
    X(197, OnDoorUsed, NOTHING, FanOut, tAIWord, tAIWord)                                                        \
    X(198, OnNotify198, NOTHING, FanOut, cGameActor*)                                                            \
    X(199, OnNotify199, NOTHING, FanOut, cProp*, cGameActor*)                                                    \
    X(200, OnComboStationDone, NOTHING, FanOut, cGameActor*, tAIWord)                                            \
    X(201, OnNotify201, NOTHING, FanOut, int32_t, tAIWord)                                                       \
    X(202, OnNotify202, NOTHING, FanOut, tAIWord)                                                                \
    X(203, OnNotify203, NOTHING, FanOut, tAIWord)                                                                \
    X(204, OnObjectsSwapped, NOTHING, FanOut, tAIWord)                                                           \
    X(205, OnNotify205, NOTHING, FanOut, tAIWord)                                                                \
    X(206, OnNotify206, NOTHING, FanOut, tAIWord)                                                                \
    X(207, OnIncomingCall, NOTHING, Throttled, cGameActor*)                                                      \
    X(208, OnNotify208, NOTHING, Throttled, cGameActor*)                                                         \
    X(209, OnWatchModeEnter, NOTHING, Throttled, cGameActor*)                                                    \
    X(210, OnCinematicInterrupt, NOTHING, Throttled, cGameActor*)                                                \
    X(211, OnNotify211, NOTHING, FanOut)                                                                         \
    X(212, OnPlayerJoined, NOTHING, FanOutWithSteps, int32_t)                                                    \
    X(213, OnNotify213, NOTHING, MinigameManagerOnly, int32_t)                                                   \
    X(214, OnNotify214, NOTHING, FanOutWithSteps, int32_t)                                                       \
    X(215, OnSinglePlayerToMultiPlayer, NOTHING, FanOut, int32_t)                                                \
    X(216, OnNotify216, NOTHING, FanOut, tAIWord)                                                                \
    X(217, OnNotify217, NOTHING, FanOut, cZombieInfo*)                                                           \
    X(218, OnNotify218, NOTHING, FanOut, tAIWord, tAIWord, tAIWord, tAIWord, tAIWord, tAIWord, tAIWord)          \
    X(219, OnNotify219, NOTHING, FanOut, tAIWord, tAIWord, tAIWord)                                              \
    X(220, OnNotify220, NOTHING, FanOut)

// Helpers over a row's parameter types: AI_PARAMETERS names them a0, a1 ... for a definition,
// AI_ARGUMENTS passes those names on, AI_ARGUMENT_COUNT counts them (at most 8).
#define AI_ARGUMENT_COUNT(...) AI_ARGUMENT_COUNT_I(__VA_ARGS__ __VA_OPT__(, ) 8, 7, 6, 5, 4, 3, 2, 1, 0)
// Picks the ninth argument. The caller puts the row's types in front of 8, 7 ... 0, so each type
// pushes the numbers one place to the right: with two types the ninth argument is 2, with none it
// is 0. With nine types the ninth would itself be a type, hence the limit of 8, which slot 101
// reaches.
#define AI_ARGUMENT_COUNT_I(_1, _2, _3, _4, _5, _6, _7, _8, N, ...) N
// The extra step matters: operands of ## are pasted before they are expanded. Going through this
// macro first turns AI_ARGUMENT_COUNT(...) into its number, so that the paste gives
// AI_PARAMETERS_2 and not a name made of AI_PARAMETERS_ and the unexpanded macro.
#define AI_SLOT_CAT(a, b) AI_SLOT_CAT_I(a, b)
#define AI_SLOT_CAT_I(a, b) a##b
// Counts the types and hands them to the numbered macro of that size. For slot 31,
// AI_PARAMETERS(cProp*, cZombieInfo*) becomes cProp* a0, cZombieInfo* a1. The __VA_OPT__ makes an
// empty list expand to nothing, which is why there is no variant numbered 0.
#define AI_PARAMETERS(...) __VA_OPT__(AI_SLOT_CAT(AI_PARAMETERS_, AI_ARGUMENT_COUNT(__VA_ARGS__))(__VA_ARGS__))
// Takes the same type list as AI_PARAMETERS and so arrives at the same count and names. A
// forwarding function built from one row can use both: for slot 31 this gives a0, a1.
#define AI_ARGUMENTS(...) __VA_OPT__(AI_SLOT_CAT(AI_ARGUMENTS_, AI_ARGUMENT_COUNT(__VA_ARGS__))(__VA_ARGS__))
// The name is simply written after the type, so a row's type must be one that allows this, as
// const COORD3* does. An array or function pointer type needs an alias first, and so does a
// template type with a comma in it, which the preprocessor would count as two arguments.
#define AI_PARAMETERS_1(t0) t0 a0
#define AI_PARAMETERS_2(t0, t1) t0 a0, t1 a1
#define AI_PARAMETERS_3(t0, t1, t2) t0 a0, t1 a1, t2 a2
#define AI_PARAMETERS_4(t0, t1, t2, t3) t0 a0, t1 a1, t2 a2, t3 a3
#define AI_PARAMETERS_5(t0, t1, t2, t3, t4) t0 a0, t1 a1, t2 a2, t3 a3, t4 a4
#define AI_PARAMETERS_6(t0, t1, t2, t3, t4, t5) t0 a0, t1 a1, t2 a2, t3 a3, t4 a4, t5 a5
#define AI_PARAMETERS_7(t0, t1, t2, t3, t4, t5, t6) t0 a0, t1 a1, t2 a2, t3 a3, t4 a4, t5 a5, t6 a6
// The largest size. A row with nine parameters would need a ninth variant here and among the
// AI_ARGUMENTS macros, and one more place in AI_ARGUMENT_COUNT and its helper.
#define AI_PARAMETERS_8(t0, t1, t2, t3, t4, t5, t6, t7) t0 a0, t1 a1, t2 a2, t3 a3, t4 a4, t5 a5, t6 a6, t7 a7
// The types serve only to choose the variant and are dropped; the names must stay the same as
// those AI_PARAMETERS gives, or forwarded calls will not compile.
#define AI_ARGUMENTS_1(t0) a0
#define AI_ARGUMENTS_2(t0, t1) a0, a1
#define AI_ARGUMENTS_3(t0, t1, t2) a0, a1, a2
#define AI_ARGUMENTS_4(t0, t1, t2, t3) a0, a1, a2, a3
#define AI_ARGUMENTS_5(t0, t1, t2, t3, t4) a0, a1, a2, a3, a4
#define AI_ARGUMENTS_6(t0, t1, t2, t3, t4, t5) a0, a1, a2, a3, a4, a5
#define AI_ARGUMENTS_7(t0, t1, t2, t3, t4, t5, t6) a0, a1, a2, a3, a4, a5, a6
#define AI_ARGUMENTS_8(t0, t1, t2, t3, t4, t5, t6, t7) a0, a1, a2, a3, a4, a5, a6, a7
// The last slot number, 220, plus one. It has to change together with the table: one row too many
// does not fit the array and stops the build, and one too few is caught by AISlotsAreInOrder.
constexpr int32_t AI_SLOT_COUNT = 221;

// One row of the table as constant data, for code that needs to know about an operation without
// calling it. The members follow the order in which AI_DESCRIBE_SLOT fills them, so reordering
// them means changing that macro too.
struct tAISlot {
    int32_t mSlot;
    // The row's name turned into a string literal, so it lives for the whole program and needs no
    // freeing. For slot 0 it includes the tilde.
    const char* mName;
    eAIDefault mDefault;
    eAIDelivery mDelivery;
    // Counts the declared parameters without the object itself: 6 for slot 59, 4 for slot 8, 0 for
    // slot 220.
    int32_t mArgumentCount;
};

// Turns a row into one initialiser. The name is made a string, the default and delivery words
// become enumerators, so a misspelt word in the table fails to compile, and the types are used
// only for their number. The comma at the end separates the rows; the one left after the last row
// is allowed in an initialiser list.
#define AI_DESCRIBE_SLOT(slot, name, def, delivery, ...) \
    tAISlot{slot, #name, eAIDefault::def, eAIDelivery::delivery, AI_ARGUMENT_COUNT(__VA_ARGS__)},
// Being inline, this is a single array shared by all sources that include the header. The explicit
// size means that missing rows would not shrink it but leave zeroed entries at its end, with mSlot
// 0.
inline constexpr tAISlot AI_SLOTS[AI_SLOT_COUNT] = {AI_INTERFACE_SLOTS(AI_DESCRIBE_SLOT)};
#undef AI_DESCRIBE_SLOT

// Proves that AI_SLOTS[n] describes slot n, which AIDelivery relies on when it indexes without
// searching. It also finds a short table: with 220 rows the last entry is zero-filled, and its
// mSlot of 0 differs from 220.
constexpr bool AISlotsAreInOrder() {
    for (int32_t i = 0; i < AI_SLOT_COUNT; ++i) {
        // A swap, a repeat or a gap shows at the first row out of place. If rows 12 and 13 changed
        // places, the loop would read 13 at index 12 and fail there.
        if (AI_SLOTS[i].mSlot != i) return false;
    }
    return true;
}
// Runs at each compile, so a table edited out of order cannot be built. To insert an operation in
// the middle, all later rows have to be renumbered, along with slot numbers written out elsewhere,
// such as those in AI_THROTTLE_PAIRS.
static_assert(AISlotsAreInOrder(), "the slot table lists every slot once, in order");

// How the AI manager delivers a slot; slots outside the table are not forwarded.
constexpr eAIDelivery AIDelivery(int32_t slot) {
    // The range is tested before the array is read, so -1 and 221 give NotForwarded without
    // touching memory outside the table. Inside it the row decides: 147 gives Queued and 220 gives
    // FanOut.
    return slot >= 0 && slot < AI_SLOT_COUNT ? AI_SLOTS[slot].mDelivery : eAIDelivery::NotForwarded;
}

// The throttled notifications come in pairs that share one stamp per actor.
struct tAIThrottlePair {
    // Both members are slot numbers as used in AI_SLOTS, not positions within the pair list.
    int32_t mFirst;
    int32_t mSecond;
};
// These are the four rows marked Throttled, and the two places must be kept in step. Sharing works
// within a pair only: for one actor, a delivery of 207 holds back 208 for a while but has no
// bearing on 209 or 210.
inline constexpr tAIThrottlePair AI_THROTTLE_PAIRS[] = {{207, 208}, {209, 210}};
// Measured from the pair's last delivery. If 207 goes out for an actor at 10.0 s, a 208 for the
// same actor at 10.3 s is dropped and one at 10.6 s goes through.
constexpr float AI_THROTTLE_SECONDS = 0.5f;
// Separate from the throttle time: it applies to slot 9, and is compared with the age of the
// actor's guard time instead of a pair's stamp.
constexpr float AI_GUARD_SECONDS = 1.0f;

// The shared debug-draw buffer: a debug outline around the origin that every interface may draw.
constexpr uint32_t AI_DEBUG_BUFFER_SIZE = 760;
// Passed to the renderer when the buffer is created. With a radius of 1, scaling the drawing by r
// gives an outline of radius r, so one buffer can serve every size.
constexpr float AI_DEBUG_BUFFER_RADIUS = 1.0f;
constexpr int32_t AI_DEBUG_BUFFER_SEGMENTS = 20;
// All four bytes are 0x88, or 136, so the value reads the same in whatever order the colour
// channels are stored.
constexpr uint32_t AI_DEBUG_BUFFER_COLOUR = 0x88888888u;
constexpr char AI_DEBUG_BUFFER_NAME[] = "cAIInterface";

// Expands to nothing on purpose. The class already declares its destructor, and a second
// declaration from row 0 would not compile.
#define AI_DECLARE_DEFAULT_DESTRUCTOR(name, ...)
// The semicolon is part of the macro because the rows follow one another with nothing between
// them. For slot 2 the result is virtual void Update(float) = 0;
#define AI_DECLARE_DEFAULT_PURE(name, ...) virtual void name(__VA_ARGS__) = 0;
// The parameters stay unnamed, since the body does not use them. An override must return bool as
// well; returning void would not compile.
#define AI_DECLARE_DEFAULT_RETURNS_TRUE(name, ...) \
    virtual bool name(__VA_ARGS__) { return true; }
// The empty body makes it harmless to raise an operation on a class that has no interest in it, so
// callers need not ask first.
#define AI_DECLARE_DEFAULT_NOTHING(name, ...) \
    virtual void name(__VA_ARGS__) {}
// Selects the declaring macro by the row's default; slot number and delivery are dropped, as they
// do not affect the declaration. Row 6 becomes AI_DECLARE_DEFAULT_RETURNS_TRUE with the name
// Serialise and its three types, and that gives a virtual bool function returning true.
#define AI_DECLARE_DEFAULT(slot, name, def, delivery, ...) AI_DECLARE_DEFAULT_##def(name, __VA_ARGS__)

// Derived classes should mark their functions override. A parameter list that differs from the
// row, for example int32_t where a 64-bit build has tAIWord, otherwise declares a new function
// that hides the base one, and the default goes on running without a word. The same happens to
// unmarked overrides when a row's types change.
class cAIInterface {
public:
    // Makes the shared buffer if there is none, so every derived object does this before its own
    // constructor body runs. Further constructions leave an existing buffer alone.
    cAIInterface();
    // Virtual, so deleting through a cAIInterface pointer runs the derived destructor first. It
    // releases the shared buffer but does not touch the listener list: an object still linked has
    // to be taken out before it is destroyed, or the mNext before it keeps pointing at freed
    // memory.
    virtual ~cAIInterface();
    // A copy would take over mNext and so claim a place in the list it was never linked into.
    // Declaring this also keeps the compiler from supplying a move, so interfaces are held by
    // pointer or reference.
    cAIInterface(const cAIInterface&) = delete;
    // Assigning would overwrite the target's mNext, cutting off the listeners behind it or joining
    // two parts of the list wrongly.
    cAIInterface& operator=(const cAIInterface&) = delete;

    // Declares the virtuals for rows 1 to 220, in slot order and after the destructor of row 0.
    // There is no semicolon because each row's macro brings its own ending. They are public, so
    // the manager and other raisers can call them through a base pointer.
    AI_INTERFACE_SLOTS(AI_DECLARE_DEFAULT)

    // The following interface in the AI manager's listener list; only the AI manager links it.
    cAIInterface* mNext = nullptr;

    // The shared debug-draw buffer's handle, or -1 while there is none. Any interface's destruction
    // releases the buffer while others live on, so drawing code asks here each time and never keeps
    // a copy of the handle.
    static int32_t GetDebugDrawBuffer() { return mDebugBufferSize != 0 ? mDebugBuffer : -1; }
    // Either 0 or AI_DEBUG_BUFFER_SIZE. It is 0 exactly when GetDebugDrawBuffer returns -1, so
    // testing either one is enough before drawing.
    static uint32_t GetDebugDrawBufferSize() { return mDebugBufferSize; }

private:
    // Called only while the size is 0. Calling it with a buffer in place would overwrite the
    // handle, and the old buffer could no longer be released.
    static void CreateDebugDrawBuffer();
    // Called only while the size is not 0. Setting the size back to 0 is what lets the next
    // construction make a new buffer and stops a second destruction from releasing again.
    static void ReleaseDebugDrawBuffer();

    // The flag for the whole buffer, not a count of its users. With A and B built, the size is
    // 760; destroying A sets it to 0 although B lives on, destroying B then does nothing, and
    // building C brings it back to 760. There is no lock, so interfaces must be built and
    // destroyed on one thread at a time.
    static inline uint32_t mDebugBufferSize = 0;
    // Valid only while mDebugBufferSize is not 0, which is why the getter tests the size and not
    // this value. The release passes its address to the renderer, so nothing should rely on what
    // it holds afterwards.
    static inline int32_t mDebugBuffer = -1;
};

#undef AI_DECLARE_DEFAULT
#undef AI_DECLARE_DEFAULT_DESTRUCTOR
#undef AI_DECLARE_DEFAULT_PURE
#undef AI_DECLARE_DEFAULT_RETURNS_TRUE
#undef AI_DECLARE_DEFAULT_NOTHING
