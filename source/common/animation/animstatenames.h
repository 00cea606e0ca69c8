// The names of the state graph's 891 animation states, indexed by state id: logs print states by them
// and data files (weapon definitions, downloadable state graphs) name states by them.
#pragma once

#include <cstdint>
#include <iterator>

#include "library/systemlib/common/hash.h"

// Ties each animation state's number to its name: the id is the position in ANIMSTATE_NAMES, from
// 0 for AbilityGainedReaction to 890 for ZombieWalk. Numbers from outside pass through
// IsAnimStateId, directly or inside tAnimStateId, before they may index the table.
// FindAnimStateName goes from id to name and FindAnimStateNoCase from name to id, and both have an
// answer for no state. Two checks during compilation guard the table's length and the uniqueness
// of its names. Inserting or moving a name renumbers the states behind it, so numeric ids stored
// elsewhere would then mean other states.
constexpr int32_t ANIMSTATE_MAX = 891;  // the number of states, and the id that means no state

// clang-format off
inline constexpr const char* ANIMSTATE_NAMES[] = {
    "AbilityGainedReaction", "AddPropToPushable", "AnswerHeadSet", "BastienBlock", "BastienBlockBullet",
    "BastienClearout", "BastienClearoutZombie", "BastienEat", "BastienFatalHitReaction", "BastienHitReaction",
    "BastienLocomotion", "BastienMelee", "BastienPullOut", "BastienPutAway", "BastienThrow", "BastienThrowFinish",
    "BastienThrowFinishFromBack", "BastienThrowPlayer", "BastienThrowPlayerFromBack", "BastienThrowTransition",
    "armyidle", "PellorArmorLoss", "AttackChargeDown", "AttackChargeIdle", "AttackChargeUp", "AttackFiniteCharge",
    "AttackLoop", "AttackSequence", "AttackWithNPC", "BikeAttack", "BotanyPlantHolding", "GrellDead", "GrellDodge",
    "GrellFatalHitReaction", "GrellFireAtPlayerOnGround", "GrellFireAtZombieOnGround", "GrellHitReaction",
    "GrellIdle", "GrellIdleToShoot", "GrellKneelingIdle", "GrellKneelingReload", "GrellKneelingTaunt",
    "GrellKneelToRun", "GrellKneelToStand", "GrellMadnessShoot", "GrellMadnessShootUp", "GrellMelee",
    "GrellPickupThrowPlayer", "GrellReload", "GrellShoot", "GrellShootToIdle", "GrellStompZombie", "GrellTaunt",
    "GrellThrow", "GrellToKneel", "BullRiding", "BullRidingEjected", "BullRidingEnter", "BullRidingExit",
    "BullRidingStandUp", "BumpIntoZombie", "CartPivot", "CasualIdle", "CasualIdleWithNPC", "CasualIdleWithPhone",
    "CasualToInjuredIdle", "CasualToInjuredIdleWithPhone", "ChargeRun", "ChargeRunTo", "ClimbFromShinLevel",
    "ClothingPose", "CombatDead", "CombatIdle", "CombinePropsNegativeReaction", "CombinePropsWorkbench",
    "CowardIdle", "Crouch", "CrouchToIdle", "Dead", "DeviantBrideDeath", "DeviantBrideHitReaction",
    "DeviantBrideIdle", "DeviantBrideIdleToKissing", "DeviantBrideKissing", "DeviantBrideKissingToIdle",
    "DeviantDead", "DeviantFatalHitReaction", "DeviantHitReaction", "DeviantIdleToInhaler", "DeviantIdleToKissing",
    "DeviantInhaler", "DeviantInhalerToLocomotion", "DeviantInhalerToVulnerableIdle", "DeviantKissingLoop",
    "DeviantKissingToIdle", "DeviantLocomotion", "DeviantLocomotionToAttack", "DeviantLocomotionToInhaler",
    "DeviantMeleeChainsaw_Front", "DeviantMeleeChainsaw_Side", "DeviantMeleeClearout", "DeviantTaunt",
    "DeviantVulnerableHitReaction", "DeviantVulnerableIdle", "DeviantVulnerableIdleToIdle", "DirectSurvivor",
    "DismountFitnessBike", "DivaAngry", "DivaBow", "DivaSinging", "DivaSinging_Cough", "DivaSinging_StandStill",
    "DivaWireLift", "DivaWireLoop", "DivaWireLower", "DLCAttackChargeDown", "DLCAttackChargeIdle",
    "DLCAttackChargeUp", "DLCAttackFiniteCharge", "DLCAttackLoop", "DLCToAttackFiniteCharge", "DLCWeaponImpact",
    "DLCWeaponSequence", "Dodge", "DonutIdle", "DonutSteering", "Dragged", "DragIdle", "DragonPunch", "DrinkCheers",
    "Drive", "DriveIdle", "DriveReverse", "DriveWithChild", "DriveWithChildIdle", "DriveWithChildReverse",
    "EatDrink", "EnterVehicle", "ExitVehicle", "F_Ambient", "F_ChildAmbient", "F_Dead", "F_FacialTest",
    "F_FightFace", "F_LargeSkeleton", "F_LongCloak", "F_OpenMouth", "F_Standee", "F_Tiger", "FatalHitReaction",
    "Feeding", "FF_Ambient", "FieldGoalKick", "FinalCombo1", "FirePitEnter", "FirePitThrow", "FlattenHitReaction",
    "Freefall", "FreefallAttack", "FreefallAttackLand", "FreefallAttackToGround", "FreefallAttackToIdle",
    "FreefallLand", "GateHackAssembly", "GateHackEnter", "GateHackFail", "GateHackPress", "GateHackStandUp",
    "GATERATTLERS", "GetInPushable", "GetOffActor", "GetOnActor", "GetOutPushable", "Getup", "GiantWheelEnter",
    "GiantWheelLose", "GiantWheelSpin", "GiantWheelWatch", "GiantWheelWin", "GiveObject", "GolfBoothBackToIdle",
    "GolfBoothEnter", "GolfBoothIdle", "GolfBoothLose", "GolfBoothPostSwingIdle", "GolfBoothSwing", "GolfBoothWin",
    "GrabZombie", "GrabZombieAttack", "GrabZombieAttackMiss", "GroundKick", "GunJammed", "GurneyBitten",
    "GurneyLying", "GurneySitting", "GurneySittingGesture", "GyroscopeEnter", "GyroscopeExitLose",
    "GyroscopeExitWin", "GyroscopeGetUp", "GyroscopeIdle", "GyroscopeIdleMoving", "GyroscopeMove",
    "GyroscopeMovingToIdle", "GyroscopeTumble", "H_ChildIdle", "H_Deviant", "H_FistPose", "H_FrontGrapple",
    "H_FrontStruggle", "H_FrontStruggleBite", "H_FrontStrugglePushoff", "H_HoldClippers", "H_HoldGuitar",
    "H_HoldPoleRight", "H_HoldProp", "H_Idle", "H_Override", "H_PokerIdle", "H_ShotgunPose", "H_TwoHandGrip",
    "H_TwoHandSpread", "Palmflare", "PalmflareCharge", "HangIdleOnLedge", "HangIdleOnLedgeToStand",
    "HangmanAttackAfterChoke", "HangmanChokeBreakout", "HangmanChokePlayer", "HangmanClearout",
    "HangmanClearoutZombie", "HangmanClubTaunt", "HangmanClubToNoose", "HangmanDead", "HangmanDragPlayer",
    "HangmanFatalHitReaction", "HangmanHitReaction", "HangmanLocomotion", "HangmanMelee", "HangmanNoosePickup",
    "HangmanNoosePickupPlayer", "HangmanNooseTwirl", "HangmanPullPlayer", "HangmanRelent", "HangmanShoot",
    "HangmanTaunt", "HangmanTauntMad", "HangmanThrow", "HangupHeadSet", "HeavyHitReaction", "HeavyKick",
    "HeavyWeaponAttack", "HeavyWeaponAttackMiss", "HF_Idle", "HighBomberChargeFinish", "HighBomberChargeLoop",
    "HighBomberChargeStart", "HighBomberCheer", "HighBomberClearout", "HighBomberFatalHitReaction",
    "HighBomberHitReaction", "HighBomberJeer", "HighBomberJeerBoss", "HighBomberKnockDown",
    "HighBomberKnockDownIdle", "HighBomberKnockDownRecover", "HighBomberLocomotion", "HighBomberMelee",
    "HighBomberPlayerBlinded", "HighBomberSearch", "HighBomberShoot", "HighBomberShootFinish",
    "HighBomberShootReady", "HighChaserBlinded", "HighChaserCheer", "HighChaserClearout", "HighChaserDummy",
    "HighChaserFatalHitReaction", "HighChaserHitReaction", "HighChaserJeer", "HighChaserJeerBoss",
    "HighChaserLocomotion", "HighChaserMelee", "HighChaserMeleeGash", "HighChaserMeleeSlashFest", "HighChaserTaunt",
    "HitReaction", "HitReactionWithNPC", "HKC_Idle", "HoldZombie", "HurricaneKick", "IdleAimGun", "IdleAimGunToIdle",
    "IdleAimShootGun", "IdleGunToIdleAimGun", "IdleToCrouch", "IdleToHang", "IdleToPlantPike", "IdleToRun",
    "IdleToRunWithNPC", "IdleToRunWithPhone", "IdleToThrowIdle", "IdleToWalk", "IdleToWalkWithPhone",
    "IdleTurnToWalk", "IdleWithZombie", "InAirHitReaction", "InAirHitReactionFallLoop", "InAirHitReactionLanding",
    "InjuredIdle", "InjuredIdleWithPhone", "InPushableShoot", "InteractWithButton", "InteractWithDoor",
    "InteractWithMachine", "IrwinRunThroughDoor", "JumpA", "JumpB", "JumpC", "MirelComforted", "MirelExcited",
    "MirelIdle", "MirelSick", "MirelSitting", "MirelSitting2", "MirelSitting3", "MirelSittingGameboy",
    "MirelSleeping", "MirelToSick", "KCCasualIdle", "KCCharge", "KCChargeGrab", "KCChargeStun", "KCChargeTelegraph",
    "KCClearout", "KCDead", "KCGrabRun", "KCGrabSmash", "KCHeavyHitReaction", "KCHitReaction", "KCHolsterGun",
    "KCMirelHangLoop", "KCKickStun", "KCKickWinch", "KCKnockdownStun", "KCKnockdownTaunt", "KCLeapOff", "KCLeapOn",
    "KCLocomotion", "KCMelee", "KCMinigameAnim", "KCMinigameLose", "KCMinigameTie", "KCMinigameWin", "KCRelent",
    "KCShoot", "KCShootFinishTransition", "KCShootIdle", "KCRavedeHangLoop", "KCStartFireworks", "KCStun", "KCTaunt",
    "KCThugDead", "KCThugFatalHitReaction", "KCThugHitReaction", "KCThugLocomotion", "KCThugShoot", "KCUnholsterGun",
    "KCWinchMinigameFailPress", "KCWinchMinigameLoop", "KCWinchMinigameLose", "KCWinchMinigameStart",
    "KCWinchMinigameStartFromBack", "KCWinchMinigameWin", "KCWinchTaunt", "Kick", "KnockBackHitReactionBounce",
    "KnockBackHitReactionFreeFall", "KnockBackHitReactionLand", "KnockBackHitReactionLandFromFreeFall",
    "KnockBackHitReactionLaunch", "KnockBackHitReactionLoop", "KnockBackHitReactionToFreeFall", "KnockedOut",
    "KnockedOutToDeath", "KnowledgeGainedReaction", "LeftHaymaker", "LeftHookPunch", "LightWeaponAttack",
    "LoadProgress", "LookAtTool", "Looter", "MascotBackpeddle", "MascotChargeLoop", "MascotChargeToIdle",
    "MascotDeath", "MascotDeathBlossom", "MascotFallLanding", "MascotFallLoop", "MascotFireMurderBall",
    "MascotFlameOut", "MascotHatTrickAttack", "MascotHitReaction", "MascotHitReactionOnGround", "MascotIdleConsole",
    "MascotIdleToCharge", "MascotIdleToVulnerableIdle", "MascotJump", "MascotJumpLanding", "MascotJumpLoop",
    "MascotLineUpForClimb", "MascotLocomotion", "MascotLocomotionToStopAndBurn", "MascotSkateUpStairs",
    "MascotStopAndBurn", "MascotVulnerableIdle", "MascotVulnerableIdleToIdle", "Merc", "MermaidIdle",
    "MermaidSHThanks", "MilitiaClearout", "MilitiaDeath", "MilitiaGrabAndStab", "MilitiaGrabAndStabFail",
    "MilitiaHitReaction", "MilitiaIdleToShoot", "MilitiaLocomotion", "MilitiaMelee", "MilitiaReload", "MilitiaShoot",
    "MilitiaShootHitReaction", "MilitiaShootReady", "MilitiaShootToIdle", "MilitiaSidestep", "MilitiaSwapWeapons",
    "MilitiaTaunt", "MilitiaTurnAndShoot", "MissionScript", "MixDrinks", "MoneyGrab", "MoneyGrabEnter",
    "MoneyGrabExit", "MoneyGrabFinishHappy", "MoneyGrabFinishNeutral", "MoneyGrabIdle", "MoneyGrabStart",
    "MountFitnessBike", "MovieTheatreEnter", "TallowinBegin", "TallowinEnd", "NullState", "OutfitPose", "OutOfRange",
    "PawnshopLooterIdle", "PeepShowEnter", "PeepShowFinishHappy", "PeepShowIdle", "PF_Ambient", "Pickup",
    "PickupPhone", "PickupPropComboStation", "PickupZombie", "PikeFailure", "PikeLoop", "PikeMiss",
    "PikeShuffleLoop", "PikeSuccess", "Pivot", "PivotWithNPC", "PivotWithPhone", "PlacePropOnZombie",
    "PlacePropsComboStation", "PlayerBreakOutFromChoke", "PlayerCrankLoop", "PlayerCrankToIdle",
    "PlayerDeathFromChoke", "PlayerEscapeBastienThrow", "PlayerEscapeBastienThrowFromBack", "PlayerFailureReaction",
    "PlayerGetChargeGrabByKC", "PlayerGetChoked", "PlayerGetFiredAtOnGround", "PlayerGetFiredAtOnGroundFromBelly",
    "PlayerGetGrabRunByKC", "PlayerGetGrabSmashByKC", "PlayerGetPickupTossed", "PlayerGetPickupTossedFromBelly",
    "PlayerGetPulledByHangman", "PlayerGetTossedByBastien", "PlayerGetTossedByBastienFromBack",
    "PlayerGetTossedByVodevida", "PlayerGrappledToGround", "PlayerGroundGrappleBitten", "PlayerGroundGrapplePushoff",
    "PlayerGroundGrappleStruggle", "PlayerHatGameInto", "PlayerHatGameLoop", "PlayerHatGameOutOf", "PlayerHit",
    "PlayerIceGameInto", "PlayerIceGameLoop", "PlayerIceGameOutOf", "PlayerIdleToCrank", "PlayerKCMinigameAnim",
    "PlayerKCMinigameLose", "PlayerKCMinigameTie", "PlayerKCMinigameWin", "PlayerLyingOnGround",
    "PlayerMilitiaGrabAndStabReaction", "PlayerNooseFromVehicleBack", "PlayerNooseFromVehicleFront",
    "PlayerOnGroundByBastien", "PlayerOnGroundByBastienFromBack", "PlayerOnGroundByGrell",
    "PlayerReactToHitFromChoke", "PlayerReactToNooseCollision", "PlayerReactToNooseCollisionFromBack",
    "PlayerReactToNooseFalling", "PlayerReactToNooseImpact", "PlayerReactToShotOutOfHand", "PlayerRubFace",
    "PlayerTundraHighPounceReaction", "PlayerTundraMaulReaction", "PlayerTundraPounceReaction",
    "PlayerStruggleWithZombie", "PlayerStruggleWithZombieBitten", "PlayerStruggleWithZombieDetach",
    "PlayerStruggleWithZombieEngaged", "PlayerSuccessReaction", "PlayerWinchMinigameFailPress",
    "PlayerWinchMinigameLoop", "PlayerWinchMinigameLose", "PlayerWinchMinigameStart",
    "PlayerWinchMinigameStartFromBack", "PlayerWinchMinigameWin", "PokerAction", "PokerIdle", "PokerIdleToLeanBack",
    "PokerIdleToPhone", "PokerKnockedOut", "PokerLeanBackIdle", "PokerLeanBackToIdle", "PokerLose", "PokerPhoneIdle",
    "PokerPhoneToIdle", "PokerRegularIdle", "PokerSpecialIdle", "PokerStrip", "PokerTellLeaningBackInChair",
    "PokerTellLookingAroundTheTableL", "PokerTellLookingAroundTheTableL2", "PokerTellLookingAroundTheTableR",
    "PokerTellLookingAroundTheTableR2", "PokerWin", "PoseViewer", "PostmanClearout", "PostmanDeath", "PostmanDodge",
    "PostmanGetup", "PostmanHitReaction", "PostmanLocomotion", "PostmanMelee", "PostmanReload", "PostmanShoot",
    "PostmanShootReady", "PostmanTaunt", "PowerSlide", "ProtesterAmbushIdle", "ProtesterAmbushIdleToIdle",
    "ProtesterCharge", "ProtesterClearout", "ProtesterDeath", "ProtesterDodge", "ProtesterDummy",
    "ProtesterHitReaction", "ProtesterIdleToAmbushIdle", "ProtesterJumpAttack", "ProtesterJumpAttackFail",
    "ProtesterJumpAttackSuccess", "ProtesterLeap", "ProtesterLeapFail", "ProtesterLeapOnBackStabbed",
    "ProtesterLeapOnFrontStabbed", "ProtesterLeapPlayerGetUp", "ProtesterLeapPlayerGetUpFront",
    "ProtesterLeapPlayerOnBackIdle", "ProtesterLeapSuccess", "ProtesterLeapSuccessOnBack", "ProtesterLocomotion",
    "ProtesterMelee", "ProtesterRetreat", "ProtesterStallJumpStart", "ProtesterTaunt", "RerodiHitLand",
    "RerodiHitReaction", "PushableAlternateCharge", "PushableAlternateChargeToIdle",
    "PushableAlternateChargeToPushForward", "PushableAttachTo", "PushableCharge", "PushableDetachFrom",
    "PushableDump", "PushableIdle", "PushableIdleToAlternateCharge", "PushableIdleToPushForward",
    "PushableIdleToReverse", "PushablePushForward", "PushablePushForwardToAlternateCharge",
    "PushablePushForwardToIdle", "PushableReverse", "PushableReverseToIdle", "PushableTurnLeft", "PushableTurnRight",
    "Putdown", "PutdownPhone", "ReadMagazine", "ZaverudBreachIdle", "ZaverudConsoleIdle", "ZaverudFilmInto",
    "ZaverudFilmLoop", "ZaverudFilmOut", "ZaverudLoungingIdle", "ReceiveObject", "ReleaseZombie",
    "RemoteControlPing", "RemoteControlPong", "RemovePropFromZombie", "Revival", "RideFitnessBike", "RightHaymaker",
    "RightHookPunch", "RollableIdle", "RollableIdleMoving", "RollableMove", "RollableMovingToIdle",
    "RollingUppercut", "Run", "Run180LeftFoot", "Run180RightFoot", "RunJumpA", "RunJumpB", "RunJumpBWithNPC",
    "RunJumpC", "RunJumpCWithNPC", "RunningClimbUp", "RunningLedgeJump", "RunningLedgeJumpHang", "RunningStepUp",
    "RunningVault", "RunningVaultToFreefall", "RunPushAside", "RunPushWithNPC", "RunToIdle", "RunToIdleWithNPC",
    "RunToIdleWithPhone", "RunToPlantPike", "RunWithNPC", "RunWithPhone", "SaveProgress", "SBoundProne",
    "SCatLounging", "SClimb", "SCryForHelp", "SDead", "SDriveIdle", "SEat", "SEnterPushable", "SEnterVehicle",
    "SExitPushable", "SExitVehicle", "SFatalHitReaction", "SGettingEaten", "SGetUp", "SGiveObject",
    "SHeavyHitReaction", "SHitReaction", "SHUG", "SIdle", "SIdleAimGun", "SIdleAimGunToIdle", "SIdleAimShootGun",
    "SIdleHandMelee", "SIdleToIdleAimGun", "SIdleToRun", "SIntoWeepingOverBody", "Sit", "SkateboardBrake",
    "SkateboardCrouch", "SkateboardDownStairs", "SkateboardEject", "SkateboardFreefall", "SkateboardGetOff",
    "SkateboardGetOn", "SkateboardJump", "SkateboardLand", "SkateboardPreJump", "SkateboardPump", "SkateboardRide",
    "SkateboardUpStairs", "SLand", "SlotMachineIdle", "SlotMachineLose", "SlotMachinePush", "SlotMachineWin",
    "SNatureEventReaction", "TundraCringe", "TundraDead", "TundraEatFood", "TundraHighPounce", "TundraHighPounceHit",
    "TundraHitReaction", "TundraIdleToLounge", "TundraLocomotion", "TundraLounge", "TundraLoungeToIdle",
    "TundraMaul", "TundraMelee", "TundraPounce", "TundraPounceHit", "TundraRoar", "TundraSniffFood",
    "SOutOfWeepingOverBody", "Spit", "SPivot", "Spray", "SPreJoin", "SPushThrough", "SReceiveObject", "SRescuedIdle",
    "SRideInPushableIdle", "SRun", "SRunToIdle", "SSafehouseBreach", "SSafehouseIdle", "SScaredDefection", "SSit",
    "SStepBack", "SStepToIdle", "SStraightFreeFall", "SVodevidaPace", "SVodevidaSit", "SVodevidaSit2",
    "RavedeComfort", "StandeeEnter", "StandingClimbDown", "StandingClimbUp", "StandingVault", "StartCharge",
    "StepToIdle", "StepToIdleWithNPC", "StepToIdleWithPhone", "SThankPlayer", "Stomp", "Strafe", "Strafe135Left",
    "Strafe135Right", "Strafe45Left", "Strafe45Right", "StrafeBackward", "StrafeForward", "StrafeLeft",
    "StrafeRight", "StrafeRun135Left", "StrafeRun135Right", "StrafeRun45Left", "StrafeRun45Right",
    "StrafeRunBackward", "StrafeRunForward", "StrafeRunLeft", "StrafeRunRight", "StraightFreefall", "VodevidaAim",
    "VodevidaAimToIdle", "VodevidaBlockIdle", "VodevidaClearout", "VodevidaDeathReaction",
    "VodevidaDeathReaction_FromShooting", "VodevidaDeathReaction_FromVulnerable", "VodevidaDodgeRoll",
    "VodevidaHitReaction", "VodevidaIdleInteraction", "VodevidaIdleInteractionToIdle", "VodevidaIdleToAim",
    "VodevidaIdleToIdleInteraction", "VodevidaKickProp", "VodevidaLocomotion", "VodevidaMelee",
    "VodevidaMeleeLocomotion", "VodevidaMeleeSpecial", "VodevidaReload", "VodevidaShoot", "VodevidaTauntConsole",
    "VodevidaTauntRadio", "VodevidaThrowFlare", "VodevidaThrowSuccess", "VodevidaVulnerableIdle",
    "VodevidaVulnerableIdleToIdle", "SurvivorLightWeaponAttack", "SurvivorStruggleWithZombie",
    "SurvivorStruggleWithZombieDetach", "SurvivorStruggleWithZombieEngaged", "SWaveAtPlayer", "SWeepingOverBody",
    "SwingKick", "SwingThrough", "Throw", "ThrowAttackIdle", "ThrowCharge", "ThrowIdle", "ThrowIdleToIdle",
    "ThrowQuick", "ThrowQuickCharge", "thugidle", "ToAttackFiniteCharge", "ToCowardIdle", "ToKnockedOut",
    "TossZombie", "TrainThugDrop", "TrainThugIdle", "TrainThugIdleToShoot", "TrainThugReload", "TrainThugShoot",
    "TrainThugShootIdle", "TrainThugShootToIdle", "TrainThugThrow", "TwinsCharge", "TwinsClearout", "TwinsDeath",
    "TwinsDodge", "TwinsDummyAnimState", "TwinsFlipAttack", "TwinsFlipAttackFail", "TwinsFlipAttackFinish",
    "TwinsFlipAttackStart", "TwinsFlipAttackSuccess", "TwinsHitReaction", "TwinsKnockDown", "TwinsKnockDownFinish",
    "TwinsKnockDownHit", "TwinsKnockDownIdle", "TwinsLocomotion", "TwinsMelee", "TwinsMeleeTransition",
    "TwinsP1Taunt", "TwinsPaintingBreakout", "TwinsPaintingHitReaction", "TwinsPaintingIdle", "TwinsPlayerGetUp",
    "TwinsPlayerOnBackIdle", "TwinsSlash", "TwinsStomp", "TwinsStompIdle", "TwinsStompIdlePlayer",
    "TwinsStompPlayer", "UB_AimAtReticle", "UB_HoldProp", "UB_Primed", "UB_PushThroughCrowd", "UB_RunAimShootGun",
    "UB_StartCharge", "UB_Throw", "UB_WalkAimShootGun", "UltimateFanDrive", "UltimateFanHitReaction",
    "UltimateFanStop", "Untie", "VehicleEjection_Eject", "VehicleEjection_Fly", "VehicleEjection_Impact",
    "VendingMachineEnter", "Vomit", "Walk", "WalkStepToIdle", "WalkStepToIdleWithPhone", "WalkToIdle",
    "WalkToIdleWithPhone", "WalkToPlantPike", "WalkWithPhone", "WalkWithZombie", "WaveAtPlayer", "WeaponImpact",
    "WeaponLost", "WeaponStomp", "WeaponTurnOn", "ZoltarMachineEnter", "Zombie", "ZombieBreakFree", "ZombieDead",
    "ZombieHitReaction", "ZombieIdle", "ZombieWalk",
};
// clang-format on

namespace animstatenames_detail {
// No two names may be equal without regard to case, or a lookup by name would reach only the first.
constexpr bool NamesAreDistinctNoCase() {
    // Hashing each name once lets the pair loop below compare 32-bit numbers instead of text,
    // which keeps down the work the compiler does when it evaluates this function. The initializer
    // is needed even though every element is overwritten: before C++20 a constexpr function may
    // not define a local variable without initializing it.
    uint32_t hashes[ANIMSTATE_MAX] = {};
    // The loop runs to ANIMSTATE_MAX, not to the table's own length. A shorter table would make it
    // read past the end, which a constant expression does not allow, and a longer one would leave
    // its last names unhashed. The length assertion below rules out both.
    for (int32_t id = 0; id < ANIMSTATE_MAX; ++id) {
        // Every name is hashed with the same arguments, since only hashes made alike can be
        // compared. The check rests on HashLoop<true> giving one number for names that differ only
        // in case; if that changed, such names would pass unnoticed.
        hashes[id] = hashloop::HashLoop<true>(0, ANIMSTATE_NAMES[id], 0, 33);
    }
    // Starting b at a + 1 visits each pair once and never compares a name with itself, which would
    // always match. For 891 names that makes 891 * 890 / 2 = 396,495 comparisons. The work grows
    // with the square of the number of states, and compilers limit how much they evaluate in one
    // constant expression, so a much larger table could run into that limit.
    for (int32_t a = 0; a < ANIMSTATE_MAX; ++a)
        for (int32_t b = a + 1; b < ANIMSTATE_MAX; ++b)
            if (hashes[a] == hashes[b]) return false;
    // Reaching this point means that no two hashes are equal, so no name repeats another. The
    // reverse does not hold: two different names can share a 32-bit hash, and the function then
    // returns false although neither repeats the other. A failure after a name is added therefore
    // means either a repeat or a chance collision, and in both cases the build stops until a name
    // or the hash changes.
    return true;
}
}  // namespace animstatenames_detail

// The table's length comes from its initializer, so this line is what ties it to ANIMSTATE_MAX,
// and adding a state means changing both. It also catches a lost comma, because C++ joins adjacent
// string literals: Dodge and DonutIdle would become the one name DodgeDonutIdle, leaving 890
// entries and moving every later id down by one. It does not notice two names that trade places,
// or one removed while another is added: the length stays 891 while ids change their meaning.
static_assert(std::size(ANIMSTATE_NAMES) == ANIMSTATE_MAX, "one name per state id");
// This lets FindAnimStateNoCase stop at its first match without looking for a second. Adding a
// state named dodge beside Dodge would stop the build here; otherwise data that names the later
// one would get the id of the earlier one with no error. The assertion stands in the header, so
// the comparison is evaluated again for each source file that includes it, and costs nothing at
// run time.
static_assert(animstatenames_detail::NamesAreDistinctNoCase(), "state names differ without regard to case");

// Whether a number from a file or a peer is a state id (0 to 890); ANIMSTATE_MAX and every other
// value are no state.
constexpr bool IsAnimStateId(int32_t id) { return id >= 0 && id < ANIMSTATE_MAX; }

// A state id checked where it enters: any value outside 0 to 890 becomes ANIMSTATE_MAX, no state.
class tAnimStateId {
public:
    // An object made without an id holds no state, not state 0. Zero is a real id,
    // AbilityGainedReaction, so it cannot serve as the empty value, and memory merely cleared to
    // zero would read as that state.
    constexpr tAnimStateId() = default;
    // Being explicit, the constructor keeps a plain number from turning into a checked id
    // unnoticed. The range test comes before the value is stored, so mId is 0 to 891: 0 and 890
    // are kept, while -1, 891 and 40000 all become 891. The number passed in is then lost. Code
    // that has to log a bad id, or to tell the -1 of a transitioner without a destination from
    // other values, must look at the number before wrapping it.
    constexpr explicit tAnimStateId(int32_t id) : mId(IsAnimStateId(id) ? id : ANIMSTATE_MAX) {}
    // The result can be 891 as well as 0 to 890, so it may not index a table of ANIMSTATE_MAX
    // entries unchecked: for no state it would point one past the end of ANIMSTATE_NAMES. Either
    // test IsNone first or hand the value to FindAnimStateName, which answers null for 891.
    constexpr int32_t Get() const { return mId; }
    // One comparison is enough because the constructor turns every number outside the range into
    // ANIMSTATE_MAX, so no negative or larger value can be stored.
    constexpr bool IsNone() const { return mId == ANIMSTATE_MAX; }

private:
    // It is private and has no setter, so it changes only when another tAnimStateId is assigned,
    // whose value went through the same check. A new constructor or method that writes it must
    // keep the range 0 to ANIMSTATE_MAX, because IsNone tests for that one value alone. The
    // initializer here serves the default constructor; the other one sets the member itself.
    int32_t mId = ANIMSTATE_MAX;
};

// The name of a state, null for no state.
constexpr const char* FindAnimStateName(int32_t id) { return IsAnimStateId(id) ? ANIMSTATE_NAMES[id] : nullptr; }

// The id of the state of that name, without regard to case; ANIMSTATE_MAX for none or an empty text.
int32_t FindAnimStateNoCase(const char* text);
