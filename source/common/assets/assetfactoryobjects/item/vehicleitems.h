// The tuning definitions of everything a player drives or rides: cars and carts, vehicles with mounted
// weapons, bikes, the wheelchair bike and tank, the zombie tank, the helicopter, the train and boards.
// The vehicle game object reads them when it builds and drives its physics vehicle.
#pragma once

#include <cstddef>
#include <cstdint>

#include "library/systemlib/common/math.h"
#include "library/systemlib/common/stringname.h"
#include "source/common/assets/assetfactoryobjects/item/baseitem.h"
#include "source/common/assets/assetfactoryobjects/item/weapon/playerweaponitem.h"

// One set of wheel tuning; wheel i uses set i / NumberOfWheelsPerAxle.
struct tAxleSet {
    // The Declare member of this struct ties each field to a property name, and the initialiser of
    // each field equals the default in its row. The two values are written separately, so a change
    // to one must be made in the other as well.
    int32_t mAxle = 0;
    bool mDoesWheelSteer = false;
    float mBrakeMaxBreakingTorque = 0.0f;
    float mBrakeMinPedalInputToBlock = 0.0f;
    bool mBrakeIsConnectedToHandbrake = false;
    float mSuspensionStrength = 0.0f;
    bool mManualLength = false;
    float mSuspLength = 0.0f;
    float mSuspensionPadding = 0.0f;
    float mSuspensionDampingCompression = 0.0f;
    float mSuspensionDampingRelaxation = 0.0f;
    float mSuspensionAddLength = 0.0f;
    float mSuspensionAddPos = 0.0f;
    float mWheelsTorqueRatio = 0.0f;
    float mRadius = 0.0f;
    float mWidth = 0.0f;
    float mMass = 0.0f;
    float mViscosityFriction = 0.0f;
    float mFriction = 0.0f;
    float mMaxFriction = 0.0f;
    float mFrictionQuickSpin = 0.0f;
    float mFrictionDonut = 0.0f;
    float mSlipAngle = 0.0f;
    float mForceFeedbackMultiplier = 0.0f;

    // The 24 properties of set k, named base name + k.
    template <typename V>
    void Declare(V& v, int32_t k) {
        // The set number is joined to the end of each base name, so with k = 1 this row is "Axle1"
        // and the next one "DoesWheelSteer1". The caller counts k from 0, which makes the names of
        // the three sets end in 0, 1 and 2. These names are how a definition reaches the fields,
        // so the spelling matters more than the order of the rows.
        v(PROPERTY_INT, tIndexedName("Axle", k), mAxle, 0);
        v(PROPERTY_BOOL, tIndexedName("DoesWheelSteer", k), mDoesWheelSteer, false);
        v(PROPERTY_FLOAT, tIndexedName("Brake_MaxBreakingTorque", k), mBrakeMaxBreakingTorque, 0.0f);
        v(PROPERTY_FLOAT, tIndexedName("Brake_MinPedalInputToBlock", k), mBrakeMinPedalInputToBlock, 0.0f);
        v(PROPERTY_BOOL, tIndexedName("Brake_IsConnectedToHandbrake", k), mBrakeIsConnectedToHandbrake, false);
        v(PROPERTY_FLOAT, tIndexedName("Suspension_Strength", k), mSuspensionStrength, 0.0f);
        v(PROPERTY_BOOL, tIndexedName("ManualLength", k), mManualLength, false);
        v(PROPERTY_FLOAT, tIndexedName("Susp_Length", k), mSuspLength, 0.0f);
        v(PROPERTY_FLOAT, tIndexedName("Suspension_Padding", k), mSuspensionPadding, 0.0f);
        v(PROPERTY_FLOAT, tIndexedName("Suspension_DampingCompression", k), mSuspensionDampingCompression, 0.0f);
        v(PROPERTY_FLOAT, tIndexedName("Suspension_DampingRelaxation", k), mSuspensionDampingRelaxation, 0.0f);
        v(PROPERTY_FLOAT, tIndexedName("Suspension_AddLength", k), mSuspensionAddLength, 0.0f);
        v(PROPERTY_FLOAT, tIndexedName("Suspension_AddPos", k), mSuspensionAddPos, 0.0f);
        v(PROPERTY_FLOAT, tIndexedName("WheelsTorqueRatio", k), mWheelsTorqueRatio, 0.0f);
        v(PROPERTY_FLOAT, tIndexedName("Radius", k), mRadius, 0.0f);
        v(PROPERTY_FLOAT, tIndexedName("Width", k), mWidth, 0.0f);
        v(PROPERTY_FLOAT, tIndexedName("Mass", k), mMass, 0.0f);
        v(PROPERTY_FLOAT, tIndexedName("ViscosityFriction", k), mViscosityFriction, 0.0f);
        v(PROPERTY_FLOAT, tIndexedName("Friction", k), mFriction, 0.0f);
        v(PROPERTY_FLOAT, tIndexedName("MaxFriction", k), mMaxFriction, 0.0f);
        v(PROPERTY_FLOAT, tIndexedName("Friction_QuickSpin", k), mFrictionQuickSpin, 0.0f);
        v(PROPERTY_FLOAT, tIndexedName("Friction_Donut", k), mFrictionDonut, 0.0f);
        v(PROPERTY_FLOAT, tIndexedName("SlipAngle", k), mSlipAngle, 0.0f);
        v(PROPERTY_FLOAT, tIndexedName("ForceFeedbackMultiplier", k), mForceFeedbackMultiplier, 0.0f);
    }
};

// The flip and jump tuning the bike and the zombie tank each hold; the jump impulse is the vehicle's
// own field, which only these two register.
struct tFlipTuning {
    // The defaults in this block are repeated in the rows of Declare below, so both places have to
    // change together.
    bool mExtraGravityWhenDriving = false;
    // The single r in "Overide" is part of the property name as well as the field name. Correcting
    // only the property name would cut off definitions that use the present spelling.
    COORD3 mOverideExtraGravityWhenDriving{0.0f, 0.0f, 0.0f};
    float mDeltaPitchFactor = 0.02f;
    float mFlipImpulse = 3250.0f;
    float mDelayBeforeOtherFlip = 0.74f;
    float mImpulse360 = 2750.0f;
    float mDelayBeforeOther360 = 0.67f;

    // The jump impulse comes in by reference because its storage belongs to cVehicleItem, not to
    // this struct. Each holder passes its own mVehicleJumpImpulse, so the flip rows fill mFlip
    // while the "VehicleJumpImpulse" row fills the inherited field. The struct is a member and not
    // a base class, so the bike, which sits under the weaponized vehicle, and the zombie tank,
    // which sits directly under cVehicleItem, can share it.
    template <typename V>
    void Declare(V& v, COORD3& jumpImpulse) {
        v(PROPERTY_BOOL, "ExtraGravityWhenDriving", mExtraGravityWhenDriving, false);
        v(PROPERTY_VECTOR, "OverideExtraGravityWhenDriving", mOverideExtraGravityWhenDriving, COORD3(0.0f, 0.0f, 0.0f));
        // This row is the only one here that writes outside the struct. A vehicle class that never
        // calls this Declare has no such property, and its jump impulse stays at the zero it was
        // built with.
        v(PROPERTY_VECTOR, "VehicleJumpImpulse", jumpImpulse, COORD3(0.0f, 0.0f, 0.0f));
        v(PROPERTY_FLOAT, "DeltaPitchFactor", mDeltaPitchFactor, 0.02f);
        v(PROPERTY_FLOAT, "FlipImpulse", mFlipImpulse, 3250.0f);
        v(PROPERTY_FLOAT, "DelayBeforeOtherFlip", mDelayBeforeOtherFlip, 0.74f);
        v(PROPERTY_FLOAT, "Impulse360", mImpulse360, 2750.0f);
        v(PROPERTY_FLOAT, "DelayBeforeOther360", mDelayBeforeOther360, 0.67f);
    }
};

// The common base of the wheeled definitions: the constants set the table sizes, DeclareProperties
// ties property names to the fields, and Finalise limits and checks the loaded values. The wheel
// lookups rely on the counts that Finalise checks, so a new count that indexes a fixed table needs
// both its constant and a test there. The helicopter, the train and the rideables do not derive
// from this class and get none of these checks.
class cVehicleItem : public cPhysicsItem {
    GM_ITEM_CLASS(cVehicleItem, cPhysicsItem, "cVehicleItem", ITEM_QUERY_VEHICLE)

public:
    // GetLoadDistance below picks this constant up by name at compile time. A derived class that
    // only declares another DEFAULT_LOAD_DISTANCE would still get 100 from the inherited function;
    // it must override GetLoadDistance too, as the helicopter does for its own base.
    static constexpr float DEFAULT_LOAD_DISTANCE = 100.0f;
    // Sizes mAxleSets, sets how many groups of axle properties are declared, and caps both the
    // wheel count in Finalise and the result of GetAxleSetOfWheel. All of these follow a change of
    // the constant, but the failure message in Finalise spells out "three" and has to be edited by
    // hand.
    static constexpr int32_t NUM_AXLE_SETS = 3;
    // Sizes mGearRatio, sets how many "GearRatio" rows exist and is the highest gear count
    // Finalise accepts. The message for a failed check has the 5 written into its text.
    static constexpr int32_t NUM_GEAR_RATIOS = 5;
    // Used for doors as well as seats: the door positions, seat positions, locator types and
    // injury flags are all arrays of this length, and Finalise compares both NumberOfSeats and
    // NumberOfDoors with it.
    static constexpr int32_t NUM_SEATS = 4;
    // Each bone row formats its name into a 32-byte buffer. With a one-digit index the name takes
    // 15 characters and a terminator, so there is ample room for more bones.
    static constexpr int32_t NUM_ANIM_EVENT_BONES = 4;
    // The engine model that computes its constant from Engine_MaxRPM.
    static constexpr int32_t ELECTRIC_ENGINE_MODEL = 2;
    // The audio gear count is moved into this range rather than rejected: a definition that gives
    // 0 ends up with 1, and one that gives 5 ends up with 2.
    static constexpr int32_t MIN_AUDIO_GEARS = 1;
    static constexpr int32_t MAX_AUDIO_GEARS = 2;
    // The four audio volumes are limited to this range in Finalise, so -150 becomes -100 and 20
    // becomes 12. An out-of-range volume does not make the definition fail.
    static constexpr float MIN_AUDIO_VOLUME = -100.0f;
    static constexpr float MAX_AUDIO_VOLUME = 12.0f;

    GM_ITEM_PROPERTIES(cVehicleItem, cPhysicsItem)
    // The base step, then the sound values brought into range. A vehicle whose wheels, seats, doors,
    // gears or electric engine the vehicle object could not build from fails.
    bool Finalise() override;
    // The constant is only the starting distance; GetScaledLoadDistance has the last word on the
    // value returned.
    float GetLoadDistance() const override { return GetScaledLoadDistance(DEFAULT_LOAD_DISTANCE); }
    // Vehicles have no icon.
    const char* GetIconFilename() const override { return ""; }
    // The audio layer's sound event names: the item's "AudioItemName" (empty without one) followed by the
    // part, cut to fit the buffer; null for no buffer.
    const char* GetSuspensionSoundName(char* buffer, size_t size) const;
    // Writes into the caller's buffer and returns that same pointer, so the name lives only as
    // long as the buffer. If the audio item name were "Van", a large enough buffer would receive
    // "VanTransmission", while one of 8 bytes would receive "VanTran" and the terminator. A size
    // of 0 returns the buffer untouched, so its contents must not be read as a name in that case.
    const char* GetTransmissionSoundName(char* buffer, size_t size) const;
    // Every class of the vehicle subtree answers 1.
    virtual int32_t IsVehicleDefinition() const { return 1; }
    // Definitions that take no self-damage from their own collisions; none do yet.
    virtual bool TakesNoSelfDamage() const { return false; }
    // The axle set wheel index uses, or -1 for a wheel the definition does not describe.
    int32_t GetAxleSetOfWheel(int32_t wheel) const;
    // Returns a pointer into this item's own table, so it must not outlive the item, and callers
    // have to handle null. With 4 wheels and 2 per axle, wheel 3 gives 3 / 2 = 1 and so the
    // address of mAxleSets[1], while wheel 4 is past the last wheel and gives null.
    const tAxleSet* GetAxleSetForWheel(int32_t wheel) const {
        // The lookup returns -1 for a negative wheel, a wheel at or beyond NumberOfWheels, a
        // wheels-per-axle value of 0 or less, or a set beyond the table. Testing the sign is
        // therefore enough before indexing.
        const int32_t set = GetAxleSetOfWheel(wheel);
        return set >= 0 ? &mAxleSets[set] : nullptr;
    }

    // Each row passes the visitor a property kind, a name, the field itself and a default, so the
    // same list works for every visitor type that accepts those four arguments. To add a property,
    // add a row here and a field below with the same default. The function does not visit the rows
    // of cPhysicsItem; that base is named only in the GM_ITEM_PROPERTIES line above.
    template <typename V>
    void DeclareProperties(V& v) {
        v(PROPERTY_INT, "AnimSet", mAnimSet, 0);
        v(PROPERTY_BOOL, "IsOpen", mIsOpen, false);
        v(PROPERTY_BOOL, "IsConsideredACoolVehicle", mIsConsideredACoolVehicle, false);
        // The field is a plain int32_t, so only the property kind in this row marks it as a text
        // number and not an ordinary integer.
        v(PROPERTY_TEXT_NUMBER, "UnlockMessage", mUnlockMessage, 0);
        v(PROPERTY_STRING, "Key", mKey, "");
        v(PROPERTY_FLOAT, "Steering_MaxAngle", mSteeringMaxAngle, 0.0f);
        v(PROPERTY_FLOAT, "Steering_MaxSpeedFullAngle", mSteeringMaxSpeedFullAngle, 0.0f);
        v(PROPERTY_BOOL, "Steering_AdditionalControlPoint", mSteeringAdditionalControlPoint, false);
        v(PROPERTY_FLOAT, "Steering_AngleAtSpeedS", mSteeringAngleAtSpeedS, 0.0f);
        v(PROPERTY_FLOAT, "Steering_SpeedS", mSteeringSpeedS, 0.0f);
        v(PROPERTY_FLOAT, "Steering_AngularImpulseWhenFrontWheelUp", mSteeringAngularImpulseWhenFrontWheelUp, 0.0f);
        v(PROPERTY_FLOAT, "Steering_AngularImpulseWhenAllWheelsUp", mSteeringAngularImpulseWhenAllWheelsUp, 0.0f);
        v(PROPERTY_FLOAT, "Steering_PitchAngularImpulseInAir", mSteeringPitchAngularImpulseInAir, 0.0f);
        v(PROPERTY_FLOAT, "Steering_TiltAngularImpulseInAir", mSteeringTiltAngularImpulseInAir, 0.0f);
        v(PROPERTY_BOOL, "Steering_CanQuickSpin", mSteeringCanQuickSpin, false);
        v(PROPERTY_FLOAT, "CounterFrontSideImpulse", mCounterFrontSideImpulse, 0.0f);
        v(PROPERTY_BOOL, "QuickSpinAppPointAdjust", mQuickSpinAppPointAdjust, false);
        v(PROPERTY_FLOAT, "QuickSpinAppPointAdjustMag", mQuickSpinAppPointAdjustMag, 0.0f);
        // Three speed and impulse pairs, visited as speed 0, impulse 0, speed 1 and so on. The
        // names count from 0, unlike those of the gears, doors and seats, and the literal 3 must
        // match the length of both arrays.
        for (int32_t i = 0; i < 3; ++i) {
            v(PROPERTY_FLOAT, tIndexedName("Steering_DrivingSideImpulseSpeed", i), mSteeringDrivingSideImpulseSpeed[i],
              0.0f);
            v(PROPERTY_FLOAT, tIndexedName("Steering_DrivingSideImpulse", i), mSteeringDrivingSideImpulse[i], 0.0f);
        }
        v(PROPERTY_FLOAT, "Steering_QuickSpinSideImpulse", mSteeringQuickSpinSideImpulse, 0.0f);
        v(PROPERTY_FLOAT, "Steering_DonutSideImpulse", mSteeringDonutSideImpulse, 0.0f);
        v(PROPERTY_VECTOR, "Steering_QuickSpinFrontCounterImpulse", mSteeringQuickSpinFrontCounterImpulse,
          COORD3(0.0f, 0.0f, 0.0f));
        v(PROPERTY_BOOL, "Steering_QuickSpinDontBrakeOutTurnWindow", mSteeringQuickSpinDontBrakeOutTurnWindow, false);
        v(PROPERTY_FLOAT, "Steering_QuickSpinTurnWindow", mSteeringQuickSpinTurnWindow, 0.25f);
        v(PROPERTY_FLOAT, "Steering_QuickSpinMaxDuration", mSteeringQuickSpinMaxDuration, 1.0f);
        v(PROPERTY_FLOAT, "Steering_MaxSpeedForDonut", mSteeringMaxSpeedForDonut, 0.0f);
        v(PROPERTY_BOOL, "Steering_CanPivot", mSteeringCanPivot, false);
        v(PROPERTY_FLOAT, "Steering_MaxSpeedForPivotKMH", mSteeringMaxSpeedForPivotKMH, 0.0f);
        v(PROPERTY_VECTOR, "Steering_PivotTorque", mSteeringPivotTorque, COORD3(0.0f, 0.0f, 0.0f));
        // This is the only vector row in the class whose default is not zero. A definition that
        // wants no offset has to say so explicitly.
        v(PROPERTY_VECTOR, "CenterOfMassOffset", mCenterOfMassOffset, COORD3(0.0f, -0.143f, 0.0f));
        v(PROPERTY_FLOAT, "Lean_MaxLeanBack", mLeanMaxLeanBack, 0.0f);
        v(PROPERTY_FLOAT, "Lean_MaxLeanForward", mLeanMaxLeanForward, 0.0f);
        v(PROPERTY_FLOAT, "Lean_CenterOfMassYAdj", mLeanCenterOfMassYAdj, 0.0f);
        v(PROPERTY_FLOAT, "UnstuckImpulse", mUnstuckImpulse, 0.0f);
        v(PROPERTY_BOOL, "DoNotProjectImpulseOnXZ", mDoNotProjectImpulseOnXZ, false);
        v(PROPERTY_FLOAT, "Damage_Flat", mDamageFlat, 57.0f);
        v(PROPERTY_FLOAT, "Damage_PerKMH", mDamagePerKMH, 2.7f);
        v(PROPERTY_FLOAT, "Damage_HitReactionSpeedModifier", mDamageHitReactionSpeedModifier, 1.0f);
        v(PROPERTY_FLOAT, "Damage_HitReactionSpeedPadd", mDamageHitReactionSpeedPadd, 0.0f);
        v(PROPERTY_FLOAT, "DamageBOSS_Flat", mDamageBOSSFlat, 25.0f);
        v(PROPERTY_FLOAT, "DamageBOSS_PerKMH", mDamageBOSSPerKMH, 5.0f);
        v(PROPERTY_FLOAT, "DamageBOSS_MinSpeed", mDamageBOSSMinSpeed, 25.0f);
        v(PROPERTY_FLOAT, "DamageSURV_Flat", mDamageSURVFlat, 20.0f);
        v(PROPERTY_FLOAT, "DamageSURV_PerKMH", mDamageSURVPerKMH, 1.0f);
        v(PROPERTY_FLOAT, "DamageSURV_MinSpeed", mDamageSURVMinSpeed, 25.0f);
        v(PROPERTY_FLOAT, "SelfDamage_MinSpeedRequired", mSelfDamageMinSpeedRequired, 5.0f);
        v(PROPERTY_FLOAT, "SelfDamage_MaxDmgForStaticProps", mSelfDamageMaxDmgForStaticProps, 10.0f);
        v(PROPERTY_FLOAT, "SelfDamage_MaxDmgForDynamicProps", mSelfDamageMaxDmgForDynamicProps, 2.0f);
        v(PROPERTY_FLOAT, "SelfDamage_MaxDmgForOtherVehicles", mSelfDamageMaxDmgForOtherVehicles, 10.0f);
        v(PROPERTY_FLOAT, "SelfDamage_MaxDmgForZombies", mSelfDamageMaxDmgForZombies, 1.0f);
        // The property name has an m before "Max" that the neighbouring rows and the field do not
        // have. A definition must spell it this way to reach the field.
        v(PROPERTY_FLOAT, "SelfDamage_mMaxDmgForSurvivors", mSelfDamageMaxDmgForSurvivors, 1.0f);
        // The value 2 is ELECTRIC_ENGINE_MODEL and brings an extra condition: Finalise then
        // rejects a definition whose Engine_MaxRPM is exactly 0. Other models may have 0 there
        // without failing that check.
        v(PROPERTY_INT, "Engine_EngineModel", mEngineEngineModel, 0);
        v(PROPERTY_FLOAT, "Engine_MinRPM", mEngineMinRPM, 500.0f);
        v(PROPERTY_FLOAT, "Engine_OptRPM", mEngineOptRPM, 4500.0f);
        // The default of 6000 means that an electric vehicle which leaves this row out still
        // passes the zero check in Finalise; only an explicit 0 makes it fail.
        v(PROPERTY_FLOAT, "Engine_MaxRPM", mEngineMaxRPM, 6000.0f);
        v(PROPERTY_FLOAT, "Engine_TorqueFactorAtMinRPM", mEngineTorqueFactorAtMinRPM, 1.0f);
        v(PROPERTY_FLOAT, "Engine_MaxTorque", mEngineMaxTorque, 300.0f);
        v(PROPERTY_FLOAT, "Engine_TorqueFactorAtMaxRPM", mEngineTorqueFactorAtMaxRPM, 1.0f);
        v(PROPERTY_FLOAT, "Engine_ResistanceFactorAtMinRPM", mEngineResistanceFactorAtMinRPM, 0.05f);
        v(PROPERTY_FLOAT, "Engine_ResistanceFactorAtOptRPM", mEngineResistanceFactorAtOptRPM, 0.1f);
        v(PROPERTY_FLOAT, "Engine_ResistanceFactorAtMaxRPM", mEngineResistanceFactorAtMaxRPM, 0.3f);
        v(PROPERTY_VECTOR, "Engine_BackImpulseWhenFullTorque", mEngineBackImpulseWhenFullTorque,
          COORD3(0.0f, 0.0f, 0.0f));
        v(PROPERTY_FLOAT, "Engine_MaxVoltage", mEngineMaxVoltage, 48.0f);
        v(PROPERTY_INT, "Gears_TransmissionModel", mGearsTransmissionModel, 0);
        v(PROPERTY_BOOL, "Gears_TransmissionCompensateDeactivateAtFullStop",
          mGearsTransmissionCompensateDeactivateAtFullStop, true);
        // Finalise accepts up to 5 here, the number of "GearRatio" rows. A count of 6 fails the
        // load rather than letting the vehicle object run past its table.
        v(PROPERTY_INT, "Gears_NumberOfGears", mGearsNumberOfGears, 0);
        v(PROPERTY_FLOAT, "Gears_DownShiftRPM", mGearsDownShiftRPM, 2500.0f);
        v(PROPERTY_FLOAT, "Gears_UpShiftRPM", mGearsUpShiftRPM, 5300.0f);
        v(PROPERTY_FLOAT, "Gears_ClutchDelayTime", mGearsClutchDelayTime, 0.0f);
        // Reverse has its own field outside mGearRatio, so it does not use up one of the five
        // ratios.
        v(PROPERTY_FLOAT, "Gears_ReverseGearRatio", mGearsReverseGearRatio, 1.0f);
        v(PROPERTY_FLOAT, "Gears_ReverseGearTopSpeed", mGearsReverseGearTopSpeed, 10.0f);
        // Names count from 1 and the array from 0: "GearRatio1" fills mGearRatio[0] and
        // "GearRatio5" fills mGearRatio[4].
        for (int32_t i = 0; i < NUM_GEAR_RATIOS; ++i)
            v(PROPERTY_FLOAT, tIndexedName("GearRatio", i + 1), mGearRatio[i], 0.0f);
        v(PROPERTY_FLOAT, "Brake_WheelsMinTimeToBlock", mBrakeWheelsMinTimeToBlock, 0.0f);
        v(PROPERTY_FLOAT, "Brake_WhenNoInput", mBrakeWhenNoInput, 0.1f);
        v(PROPERTY_INT, "SuspensionModel", mSuspensionModel, 0);
        v(PROPERTY_INT, "WheelCollision_Model", mWheelCollisionModel, 0);
        v(PROPERTY_FLOAT, "AirDensity", mAirDensity, 0.0f);
        v(PROPERTY_FLOAT, "FrontalArea", mFrontalArea, 0.0f);
        v(PROPERTY_FLOAT, "DragCoefficient", mDragCoefficient, 0.0f);
        v(PROPERTY_FLOAT, "LiftCoefficient", mLiftCoefficient, 0.0f);
        v(PROPERTY_FLOAT, "WheelCollision_NormalClip", mWheelCollisionNormalClip, 0.1f);
        v(PROPERTY_VECTOR, "ExtraGravity", mExtraGravity, COORD3(0.0f, 0.0f, 0.0f));
        v(PROPERTY_FLOAT, "TorqueRollFactor", mTorqueRollFactor, 0.0f);
        v(PROPERTY_FLOAT, "TorquePitchFactor", mTorquePitchFactor, 0.0f);
        v(PROPERTY_FLOAT, "TorqueYawFactor", mTorqueYawFactor, 0.0f);
        v(PROPERTY_FLOAT, "ExtraTorqueFactor", mExtraTorqueFactor, 0.0f);
        v(PROPERTY_FLOAT, "ChassisUnitInertiaYaw", mChassisUnitInertiaYaw, 0.0f);
        v(PROPERTY_FLOAT, "ChassisUnitInertiaRoll", mChassisUnitInertiaRoll, 0.0f);
        v(PROPERTY_FLOAT, "ChassisUnitInertiaPitch", mChassisUnitInertiaPitch, 0.0f);
        v(PROPERTY_FLOAT, "MaxVelocityForPositionalFriction", mMaxVelocityForPositionalFriction, 0.0f);
        v(PROPERTY_INT, "VehicleControllerMode", mVehicleControllerMode, 0);
        v(PROPERTY_FLOAT, "SlopeChangePointX", mSlopeChangePointX, 0.0f);
        v(PROPERTY_FLOAT, "InitialSlope", mInitialSlope, 0.0f);
        v(PROPERTY_FLOAT, "DeadZone", mDeadZone, 0.0f);
        v(PROPERTY_BOOL, "AutoReverse", mAutoReverse, false);
        v(PROPERTY_FLOAT, "VehicleTopSpeed", mVehicleTopSpeed, 180.0f);
        // With the default of 0 no wheel is described, and GetAxleSetOfWheel answers -1 for every
        // index. A definition has to set the count before its axle sets can be reached through the
        // lookup.
        v(PROPERTY_INT, "NumberOfWheels", mNumberOfWheels, 0);
        // Must be at least 1, because both the vehicle object and GetAxleSetOfWheel divide by it.
        // It also limits the wheel count: at the default of 2, three axle sets cover 6 wheels, and
        // a definition with 7 fails in Finalise.
        v(PROPERTY_INT, "NumberOfWheelsPerAxle", mNumberOfWheelsPerAxle, 2);
        v(PROPERTY_FLOAT, "FrictionEqualizer", mFrictionEqualizer, 0.0f);
        v(PROPERTY_FLOAT, "NormalSpinDamping", mNormalSpinDamping, 0.0f);
        v(PROPERTY_FLOAT, "CollisionSpinDamping", mCollisionSpinDamping, 0.0f);
        v(PROPERTY_FLOAT, "CollisionThreshold", mCollisionThreshold, 0.0f);
        v(PROPERTY_FLOAT, "MinTyremarkEnergy", mMinTyremarkEnergy, 0.0f);
        v(PROPERTY_FLOAT, "MaxTyremarkEnergy", mMaxTyremarkEnergy, 0.0f);
        // The set number is passed on unchanged, so the properties of the first set end in 0. The
        // loops after this one add 1 to the index, which makes "Radius0" and "Seat1" both the
        // first of their kind.
        for (int32_t k = 0; k < NUM_AXLE_SETS; ++k) mAxleSets[k].Declare(v, k);
        // The door rows use the seat constant because mDoors has the same length as the seat
        // tables. "Door1" fills mDoors[0].
        for (int32_t i = 0; i < NUM_SEATS; ++i)
            v(PROPERTY_VECTOR, tIndexedName("Door", i + 1), mDoors[i], COORD3(0.0f, 0.0f, 0.0f));
        // The three seat loops fill parallel arrays: "Seat2", "SeatLocatorType2" and
        // "SeatCanBeInjured2" all land at index 1 and describe the same seat.
        for (int32_t i = 0; i < NUM_SEATS; ++i)
            v(PROPERTY_VECTOR, tIndexedName("Seat", i + 1), mSeats[i], COORD3(0.0f, 0.0f, 0.0f));
        for (int32_t i = 0; i < NUM_SEATS; ++i)
            v(PROPERTY_INT, tIndexedName("SeatLocatorType", i + 1), mSeatLocatorTypes[i], 0);
        for (int32_t i = 0; i < NUM_SEATS; ++i)
            v(PROPERTY_BOOL, tIndexedName("SeatCanBeInjured", i + 1), mSeatCanBeInjured[i], false);
        // A count above 4 makes Finalise fail. The count is separate from the rows above, so
        // filling in "Seat3" does not raise it.
        v(PROPERTY_INT, "NumberOfSeats", mNumberOfSeats, 0);
        // Checked separately from the seats, so a definition may have fewer doors than seats, but
        // neither count may be above 4.
        v(PROPERTY_INT, "NumberOfDoors", mNumberOfDoors, 0);
        v(PROPERTY_BOOL, "IgnoreWheelLocators", mIgnoreWheelLocators, false);
        v(PROPERTY_BOOL, "IgnoreSeatLocators", mIgnoreSeatLocators, false);
        v(PROPERTY_INT, "EngineRpmIncreasePerTick", mEngineRpmIncreasePerTick, 0);
        // Finalise also subtracts this from AudioUpShiftRPM to find the highest limiter it allows,
        // so raising it can lower the effective AudioLimiterRPM.
        v(PROPERTY_INT, "EngineRpmDecreasePerTick", mEngineRpmDecreasePerTick, 0);
        v(PROPERTY_INT, "TireSkidEnergyIncreasePerTick", mTireSkidEnergyIncreasePerTick, 0);
        v(PROPERTY_INT, "TireSkidEnergyDecreasePerTick", mTireSkidEnergyDecreasePerTick, 0);
        v(PROPERTY_INT, "NumberOfGearsForAudio", mNumberOfGearsForAudio, 1);
        v(PROPERTY_INT, "AudioUpShiftRPM", mAudioUpShiftRPM, 5000);
        v(PROPERTY_INT, "AudioDownShiftDeltaKMH", mAudioDownShiftDeltaKMH, 10);
        // The loaded number is an upper wish and not always the final value, because Finalise may
        // lower it to stay at or below the up-shift rpm less one tick of decrease.
        v(PROPERTY_INT, "AudioLimiterRPM", mAudioLimiterRPM, 4500);
        v(PROPERTY_INT, "AudioIdleRPM", mAudioIdleRPM, 500);
        v(PROPERTY_INT, "AudioHardBrakeDeltaRPM", mAudioHardBrakeDeltaRPM, 100);
        v(PROPERTY_INT, "AudioUpShiftKMperHourForGear1", mAudioUpShiftKMperHourForGear1, 40);
        v(PROPERTY_INT, "AudioUpShiftKMperHourForGear2", mAudioUpShiftKMperHourForGear2, 80);
        v(PROPERTY_FLOAT, "AudioDamageTrigger", mAudioDamageTrigger, 0.0f);
        v(PROPERTY_FLOAT, "AudioEngineVolume", mAudioEngineVolume, 0.0f);
        v(PROPERTY_FLOAT, "AudioTireVolume", mAudioTireVolume, 0.0f);
        v(PROPERTY_FLOAT, "AudioSuspensionVolume", mAudioSuspensionVolume, 0.0f);
        v(PROPERTY_FLOAT, "AudioTransmissionVolume", mAudioTransmissionVolume, 0.0f);
        v(PROPERTY_FLOAT, "SuspensionEquilibriumThreshold", mSuspensionEquilibriumThreshold, 0.1f);
        v(PROPERTY_FLOAT, "SuspensionBottomOutLimit", mSuspensionBottomOutLimit, 0.2f);
        v(PROPERTY_FLOAT, "TireNoiseScaler", mTireNoiseScaler, 1.0f);
        v(PROPERTY_BOOL, "UseBoostStart", mUseBoostStart, false);
        v(PROPERTY_FLOAT, "MinYRotationRequiredToBeFlipped", mMinYRotationRequiredToBeFlipped, 0.001f);
        v(PROPERTY_FLOAT, "MinVehicleSpeedToEjectPlayer", mMinVehicleSpeedToEjectPlayer, -1.0f);
        v(PROPERTY_FLOAT, "RelativeSpeedToEjectPlayer", mRelativeSpeedToEjectPlayer, -1.0f);
        v(PROPERTY_BOOL, "DrawSkidLines", mDrawSkidLines, false);
        v(PROPERTY_BOOL, "CameraCanLookAround", mCameraCanLookAround, false);
        // The double l belongs to the property name, so a definition has to use
        // "AllwaysDisplayDebugText" to switch this on.
        v(PROPERTY_BOOL, "AllwaysDisplayDebugText", mAllwaysDisplayDebugText, false);
        v(PROPERTY_BOOL, "HasSlicingWeapon", mHasSlicingWeapon, false);
        v(PROPERTY_FLOAT, "SlicingLength", mSlicingLength, 0.7f);
        v(PROPERTY_INT, "Anim_Category", mAnimCategory, 0);
        // These names carry their index in the middle, as in "Anim_Event0Bone", so tIndexedName,
        // which puts the number at the end, cannot build them and a formatter of their own is
        // used.
        for (int32_t i = 0; i < NUM_ANIM_EVENT_BONES; ++i) {
            // The buffer lives for one pass of the loop and is then gone. A visitor that needs the
            // name after its call returns has to copy it and not keep the pointer.
            char name[32];
            FormatAnimEventBoneName(name, sizeof(name), i);
            // The field receives a 32-bit hash and not the text, which is why the default is the
            // number 0u and not an empty string as in the PROPERTY_STRING rows.
            v(PROPERTY_HASHED_NAME, name, mAnimEventBones[i], 0u);
        }
        v(PROPERTY_FLOAT, "MinFiringImpulse", mMinFiringImpulse, 0.0f);
        v(PROPERTY_FLOAT, "MaxFiringImpulse", mMaxFiringImpulse, 0.0f);
        v(PROPERTY_FLOAT, "TimeToMaxImpulse", mTimeToMaxImpulse, 0.0f);
        v(PROPERTY_VECTOR, "FiringOffset", mFiringOffset, COORD3(0.0f, 0.0f, 0.0f));
        v(PROPERTY_INT, "NumDamageStates", mNumDamageStates, 0);
        v(PROPERTY_BOOL, "ApplyJumpBoostInTrainBattle", mApplyJumpBoostInTrainBattle, false);
        // Separate from the "VehicleJumpImpulse" property: this row exists for every class derived
        // from cVehicleItem, the other only for those that declare a tFlipTuning.
        v(PROPERTY_VECTOR, "JumpBoost", mJumpBoost, COORD3(0.0f, 0.0f, 0.0f));
    }

    // The rows without a default of their own start at 0 or false rather than whatever the memory held.
    int32_t mAnimSet = 0;
    // The initialisers from here on repeat the defaults of the rows above, so an item has usable
    // values even before a visitor has run over it. Keep each pair equal, or an item built in code
    // and one loaded from a definition would start out different.
    bool mIsOpen = false;
    bool mIsConsideredACoolVehicle = false;
    int32_t mUnlockMessage = 0;
    cStringName mKey;
    float mSteeringMaxAngle = 0.0f;
    float mSteeringMaxSpeedFullAngle = 0.0f;
    bool mSteeringAdditionalControlPoint = false;
    float mSteeringAngleAtSpeedS = 0.0f;
    float mSteeringSpeedS = 0.0f;
    float mSteeringAngularImpulseWhenFrontWheelUp = 0.0f;
    float mSteeringAngularImpulseWhenAllWheelsUp = 0.0f;
    float mSteeringPitchAngularImpulseInAir = 0.0f;
    float mSteeringTiltAngularImpulseInAir = 0.0f;
    bool mSteeringCanQuickSpin = false;
    float mCounterFrontSideImpulse = 0.0f;
    bool mQuickSpinAppPointAdjust = false;
    float mQuickSpinAppPointAdjustMag = 0.0f;
    // Entry i of this array belongs with entry i of the impulse array that follows; both are
    // declared together in one loop and must keep the same length.
    float mSteeringDrivingSideImpulseSpeed[3] = {};
    float mSteeringDrivingSideImpulse[3] = {};
    float mSteeringQuickSpinSideImpulse = 0.0f;
    float mSteeringDonutSideImpulse = 0.0f;
    COORD3 mSteeringQuickSpinFrontCounterImpulse{0.0f, 0.0f, 0.0f};
    bool mSteeringQuickSpinDontBrakeOutTurnWindow = false;
    float mSteeringQuickSpinTurnWindow = 0.25f;
    float mSteeringQuickSpinMaxDuration = 1.0f;
    float mSteeringMaxSpeedForDonut = 0.0f;
    bool mSteeringCanPivot = false;
    float mSteeringMaxSpeedForPivotKMH = 0.0f;
    COORD3 mSteeringPivotTorque{0.0f, 0.0f, 0.0f};
    COORD3 mCenterOfMassOffset{0.0f, -0.143f, 0.0f};
    float mLeanMaxLeanBack = 0.0f;
    float mLeanMaxLeanForward = 0.0f;
    float mLeanCenterOfMassYAdj = 0.0f;
    float mUnstuckImpulse = 0.0f;
    bool mDoNotProjectImpulseOnXZ = false;
    float mDamageFlat = 57.0f;
    float mDamagePerKMH = 2.7f;
    float mDamageHitReactionSpeedModifier = 1.0f;
    float mDamageHitReactionSpeedPadd = 0.0f;
    float mDamageBOSSFlat = 25.0f;
    float mDamageBOSSPerKMH = 5.0f;
    float mDamageBOSSMinSpeed = 25.0f;
    float mDamageSURVFlat = 20.0f;
    float mDamageSURVPerKMH = 1.0f;
    float mDamageSURVMinSpeed = 25.0f;
    float mSelfDamageMinSpeedRequired = 5.0f;
    float mSelfDamageMaxDmgForStaticProps = 10.0f;
    float mSelfDamageMaxDmgForDynamicProps = 2.0f;
    float mSelfDamageMaxDmgForOtherVehicles = 10.0f;
    float mSelfDamageMaxDmgForZombies = 1.0f;
    float mSelfDamageMaxDmgForSurvivors = 1.0f;
    int32_t mEngineEngineModel = 0;
    float mEngineMinRPM = 500.0f;
    float mEngineOptRPM = 4500.0f;
    float mEngineMaxRPM = 6000.0f;
    float mEngineTorqueFactorAtMinRPM = 1.0f;
    float mEngineMaxTorque = 300.0f;
    float mEngineTorqueFactorAtMaxRPM = 1.0f;
    float mEngineResistanceFactorAtMinRPM = 0.05f;
    float mEngineResistanceFactorAtOptRPM = 0.1f;
    float mEngineResistanceFactorAtMaxRPM = 0.3f;
    COORD3 mEngineBackImpulseWhenFullTorque{0.0f, 0.0f, 0.0f};
    float mEngineMaxVoltage = 48.0f;
    int32_t mGearsTransmissionModel = 0;
    bool mGearsTransmissionCompensateDeactivateAtFullStop = true;
    int32_t mGearsNumberOfGears = 0;
    float mGearsDownShiftRPM = 2500.0f;
    float mGearsUpShiftRPM = 5300.0f;
    float mGearsClutchDelayTime = 0.0f;
    float mGearsReverseGearRatio = 1.0f;
    float mGearsReverseGearTopSpeed = 10.0f;
    // Zero means that no ratio was given. Only the first Gears_NumberOfGears entries are described
    // as gears by the definition, and Finalise makes sure that number does not exceed the array.
    float mGearRatio[NUM_GEAR_RATIOS] = {};
    float mBrakeWheelsMinTimeToBlock = 0.0f;
    float mBrakeWhenNoInput = 0.1f;
    int32_t mSuspensionModel = 0;
    int32_t mWheelCollisionModel = 0;
    float mAirDensity = 0.0f;
    float mFrontalArea = 0.0f;
    float mDragCoefficient = 0.0f;
    float mLiftCoefficient = 0.0f;
    float mWheelCollisionNormalClip = 0.1f;
    COORD3 mExtraGravity{0.0f, 0.0f, 0.0f};
    float mTorqueRollFactor = 0.0f;
    float mTorquePitchFactor = 0.0f;
    float mTorqueYawFactor = 0.0f;
    float mExtraTorqueFactor = 0.0f;
    float mChassisUnitInertiaYaw = 0.0f;
    float mChassisUnitInertiaRoll = 0.0f;
    float mChassisUnitInertiaPitch = 0.0f;
    float mMaxVelocityForPositionalFriction = 0.0f;
    int32_t mVehicleControllerMode = 0;
    float mSlopeChangePointX = 0.0f;
    float mInitialSlope = 0.0f;
    float mDeadZone = 0.0f;
    bool mAutoReverse = false;
    float mVehicleTopSpeed = 180.0f;
    // The wheel count, not the axle count. Together with mNumberOfWheelsPerAxle it decides which
    // entries of mAxleSets are in use: 4 wheels at 2 per axle use sets 0 and 1 and leave set 2
    // unused.
    int32_t mNumberOfWheels = 0;
    int32_t mNumberOfWheelsPerAxle = 2;
    float mFrictionEqualizer = 0.0f;
    float mNormalSpinDamping = 0.0f;
    float mCollisionSpinDamping = 0.0f;
    float mCollisionThreshold = 0.0f;
    float mMinTyremarkEnergy = 0.0f;
    float mMaxTyremarkEnergy = 0.0f;
    // Indexed by axle set and not by wheel. Use GetAxleSetForWheel to get from a wheel to its
    // entry, because indexing directly with a wheel number would run past the end from wheel 3 on.
    tAxleSet mAxleSets[NUM_AXLE_SETS];
    // Entry i is the property "Door" followed by i + 1, and only the first mNumberOfDoors entries
    // are counted as doors.
    COORD3 mDoors[NUM_SEATS];
    COORD3 mSeats[NUM_SEATS];
    int32_t mSeatLocatorTypes[NUM_SEATS] = {};
    bool mSeatCanBeInjured[NUM_SEATS] = {};
    int32_t mNumberOfSeats = 0;
    int32_t mNumberOfDoors = 0;
    bool mIgnoreWheelLocators = false;
    bool mIgnoreSeatLocators = false;
    int32_t mEngineRpmIncreasePerTick = 0;
    int32_t mEngineRpmDecreasePerTick = 0;
    int32_t mTireSkidEnergyIncreasePerTick = 0;
    int32_t mTireSkidEnergyDecreasePerTick = 0;
    // After Finalise this is either 1 or 2. Before that it holds whatever number the definition
    // gave.
    int32_t mNumberOfGearsForAudio = 1;
    int32_t mAudioUpShiftRPM = 5000;
    int32_t mAudioDownShiftDeltaKMH = 10;
    // Finalise lowers this to AudioUpShiftRPM minus EngineRpmDecreasePerTick when it is above that
    // result. With an up-shift of 5000 and a decrease of 800 the bound is 4200, so the default
    // 4500 becomes 4200; with the default decrease of 0 the bound is 5000 and 4500 stays. The
    // subtraction is done in 64 bits so that extreme values cannot overflow, and the result is
    // kept from falling below the smallest int32_t.
    int32_t mAudioLimiterRPM = 4500;
    int32_t mAudioIdleRPM = 500;
    int32_t mAudioHardBrakeDeltaRPM = 100;
    int32_t mAudioUpShiftKMperHourForGear1 = 40;
    int32_t mAudioUpShiftKMperHourForGear2 = 80;
    float mAudioDamageTrigger = 0.0f;
    // Finalise limits this and the three volumes after it through a list of their addresses. A
    // further volume field would have to be added to that list to be kept in range.
    float mAudioEngineVolume = 0.0f;
    float mAudioTireVolume = 0.0f;
    float mAudioSuspensionVolume = 0.0f;
    float mAudioTransmissionVolume = 0.0f;
    // This and the next field are fractions that Finalise keeps between 0 and 1, so 1.5 becomes 1
    // and -0.2 becomes 0.
    float mSuspensionEquilibriumThreshold = 0.1f;
    float mSuspensionBottomOutLimit = 0.2f;
    float mTireNoiseScaler = 1.0f;
    bool mUseBoostStart = false;
    float mMinYRotationRequiredToBeFlipped = 0.001f;
    float mMinVehicleSpeedToEjectPlayer = -1.0f;
    float mRelativeSpeedToEjectPlayer = -1.0f;
    bool mDrawSkidLines = false;
    bool mCameraCanLookAround = false;
    bool mAllwaysDisplayDebugText = false;
    bool mHasSlicingWeapon = false;
    float mSlicingLength = 0.7f;
    int32_t mAnimCategory = 0;
    uint32_t mAnimEventBones[NUM_ANIM_EVENT_BONES] = {};
    float mMinFiringImpulse = 0.0f;
    float mMaxFiringImpulse = 0.0f;
    float mTimeToMaxImpulse = 0.0f;
    COORD3 mFiringOffset{0.0f, 0.0f, 0.0f};
    int32_t mNumDamageStates = 0;
    bool mApplyJumpBoostInTrainBattle = false;
    COORD3 mJumpBoost{0.0f, 0.0f, 0.0f};
    // Cleared here; the bike and the zombie tank register it.
    COORD3 mVehicleJumpImpulse{0.0f, 0.0f, 0.0f};

private:
    // "Anim_Event<k>Bone".
    static void FormatAnimEventBoneName(char* out, int32_t size, int32_t k);
};

// Adds only mounted-weapon data to a vehicle. It has no Finalise of its own, so the inherited
// vehicle step checks its wheels, seats and gears, and nothing extra happens for the launcher or
// firing fields.
class cWeaponizedVehicleItem : public cVehicleItem {
    // The quoted name is "cVehicleItem" and not this class's own, so that string does not tell it
    // apart from a plain vehicle; the class and query arguments do.
    GM_ITEM_CLASS(cWeaponizedVehicleItem, cVehicleItem, "cVehicleItem", ITEM_QUERY_WEAPONIZED_VEHICLE)

public:
    GM_ITEM_PROPERTIES(cWeaponizedVehicleItem, cVehicleItem)

    template <typename V>
    void DeclareProperties(V& v) {
        v(PROPERTY_INT, "LAUNCHER_NumberOfThrowables", mLauncherNumberOfThrowables, 0);
        v(PROPERTY_STRING, "LAUNCHER_PropToThrow", mLauncherPropToThrow, "");
        v(PROPERTY_STRING, "FIRE_WeaponToMimic", mFireWeaponToMimic, "");
        v(PROPERTY_INT, "GENERAL_FiringMode", mGeneralFiringMode, 0);
        // The default is 1 and not 0, so a definition that leaves this out still has one fire
        // point.
        v(PROPERTY_INT, "GENERAL_NumberOfFirePoints", mGeneralNumberOfFirePoints, 1);
        v(PROPERTY_BOOL, "GENERAL_IgnorePitch", mGeneralIgnorePitch, false);
    }

    int32_t mLauncherNumberOfThrowables = 0;
    cStringName mLauncherPropToThrow;
    cStringName mFireWeaponToMimic;
    int32_t mGeneralFiringMode = 0;
    int32_t mGeneralNumberOfFirePoints = 1;
    bool mGeneralIgnorePitch = false;
};

// A weaponized vehicle with its own lean, wheelie and endo tuning. Its two lean methods only
// compute an angle in radians from the fields and their arguments; they store nothing, so choosing
// between them and applying the result is up to the caller.
class cBikeItem : public cWeaponizedVehicleItem {
    // The query set is built by extending the parent's set with two bike queries, so a bike still
    // counts as everything its parent does. Starting from an empty set instead would lose the
    // vehicle queries. The prestige query is not added here; AnswerQuery handles it separately, by
    // searching the children.
    GM_ITEM_CLASS_WITH_QUERIES(cBikeItem, cWeaponizedVehicleItem, "cBikeItem", ITEM_QUERY_BIKE,
                               cWeaponizedVehicleItem::QUERIES.With(ITEM_QUERY_BIKE).With(ITEM_QUERY_BIKE_SECOND))

public:
    // Steering_Model that selects the bike's own steering.
    static constexpr int32_t BIKE_STEERING_MODEL = 1;

    GM_ITEM_PROPERTIES(cBikeItem, cWeaponizedVehicleItem)
    virtual int32_t GetFootDownMode() const { return mFootDownMode; }
    // The prestige query finds the bike's prestige info child.
    cBaseItem* AnswerQuery(eItemQuery query) override;
    // The lean at a stop, from the steering input x: degrees turned to radians and kept within
    // MaxLeaningAtStop.
    float GetLeanAtStop(float x) const;
    // The lean while moving, from the speed term s and the steering input x; a donut scales it.
    float GetLeanWhileMoving(float s, float x, bool inDonut) const;

    template <typename V>
    void DeclareProperties(V& v) {
        v(PROPERTY_INT, "Steering_Model", mSteeringModel, 0);
        v(PROPERTY_INT, "FootDownMode", mFootDownMode, 0);
        // In degrees, and the lean a standing bike has when the steering input is 0. The input
        // then takes LeaningFactorAtStop degrees off per unit, so with 10 here, a factor of 5 and
        // x = 1 the lean is 5 degrees, about 0.087 radians.
        v(PROPERTY_FLOAT, "LeaningAtStop", mLeaningAtStop, 0.0f);
        v(PROPERTY_FLOAT, "LeaningFactorAtStop", mLeaningFactorAtStop, 0.0f);
        // Compared with the lean after it has been turned to radians, so this number acts as
        // radians while the two rows above are in degrees. A limit of 0.05 cuts a lean of 0.087 to
        // 0.05. The sign is ignored, and the default of 0 holds the lean at 0 whatever the other
        // two values are.
        v(PROPERTY_FLOAT, "MaxLeaningAtStop", mMaxLeaningAtStop, 0.0f);
        // Multiplies the moving lean during a donut only; the default of 1 leaves it as it is.
        v(PROPERTY_FLOAT, "LeaningInDonut", mLeaningInDonut, 1.0f);
        // Degrees of lean per unit of speed term times steering input, with the sign turned round:
        // 30 here with s = 0.5 and x = 1 gives -15 degrees, about -0.262 radians, and a
        // LeaningInDonut of 2 doubles that to -0.524. MaxLeaningAtStop does not limit this lean,
        // and the default of 0 gives none at all.
        v(PROPERTY_FLOAT, "LeaningFactor", mLeaningFactor, 0.0f);
        v(PROPERTY_INT, "LeaningModel", mLeaningModel, 0);
        v(PROPERTY_FLOAT, "LeaningDampener", mLeaningDampener, 1.0f);
        v(PROPERTY_FLOAT, "LeaningSpeedup", mLeaningSpeedup, 0.0f);
        v(PROPERTY_FLOAT, "LeaningRestoreFactor", mLeaningRestoreFactor, 1.7f);
        v(PROPERTY_FLOAT, "LeaningInitSpeed", mLeaningInitSpeed, 0.0f);
        v(PROPERTY_FLOAT, "LeaningMaxSpeed", mLeaningMaxSpeed, 0.0f);
        v(PROPERTY_FLOAT, "LeaningEaseout", mLeaningEaseout, 0.0f);
        v(PROPERTY_FLOAT, "MinSpeedForFullTilt", mMinSpeedForFullTilt, 0.0f);
        v(PROPERTY_FLOAT, "TiltReverseFactor", mTiltReverseFactor, 0.2f);
        // Declares the eight flip and jump rows at this point of the list. Seven go into mFlip and
        // the jump impulse goes into the field inherited from cVehicleItem, so code that reads the
        // impulse must look there and not in mFlip.
        mFlip.Declare(v, mVehicleJumpImpulse);
        v(PROPERTY_FLOAT, "MinVehicleSpeedForWheeliesAndEndos", mMinVehicleSpeedForWheeliesAndEndos, 500.0f);
        v(PROPERTY_FLOAT, "MaxWheelieAngle", mMaxWheelieAngle, 45.0f);
        v(PROPERTY_FLOAT, "SteeringFactorInWheelie", mSteeringFactorInWheelie, 0.1f);
        v(PROPERTY_FLOAT, "WheelieExtraTorque", mWheelieExtraTorque, 0.0f);
        v(PROPERTY_INT, "WheeliePitchModel", mWheeliePitchModel, 2);
        v(PROPERTY_VECTOR, "WheelieImpulse", mWheelieImpulse, COORD3(0.0f, 0.0f, 0.0f));
        v(PROPERTY_FLOAT, "WheelieAngularImpulse", mWheelieAngularImpulse, 0.0f);
        v(PROPERTY_VECTOR, "WheelieEndImpulse", mWheelieEndImpulse, COORD3(0.0f, 0.0f, 0.0f));
        v(PROPERTY_FLOAT, "WheelieConstraintSpeed", mWheelieConstraintSpeed, 30.0f);
        v(PROPERTY_VECTOR, "WheelieContinueImpulse", mWheelieContinueImpulse, COORD3(0.0f, 0.0f, 0.0f));
        v(PROPERTY_INT, "EndoPitchModel", mEndoPitchModel, 3);
        v(PROPERTY_VECTOR, "EndoImpulse", mEndoImpulse, COORD3(0.0f, 0.0f, 0.0f));
        v(PROPERTY_FLOAT, "EndoAngularImpulse", mEndoAngularImpulse, 0.0f);
        v(PROPERTY_VECTOR, "EndoEndImpulse", mEndoEndImpulse, COORD3(0.0f, 0.0f, 0.0f));
        v(PROPERTY_VECTOR, "EndoContinueImpulse", mEndoContinueImpulse, COORD3(0.0f, 0.0f, 0.0f));
        v(PROPERTY_FLOAT, "WheelieEndoCounterImpulseFactor", mWheelieEndoCounterImpulseFactor, 0.0f);
        v(PROPERTY_FLOAT, "WheelieEndoCounterContinueImpulseFactor", mWheelieEndoCounterContinueImpulseFactor, 0.0f);
        v(PROPERTY_STRING, "DamageProp", mDamageProp, "");
        v(PROPERTY_BOOL, "CanBeModdable", mCanBeModdable, false);
    }

    int32_t mSteeringModel = 0;
    int32_t mFootDownMode = 0;
    float mLeaningAtStop = 0.0f;
    float mLeaningFactorAtStop = 0.0f;
    float mMaxLeaningAtStop = 0.0f;
    float mLeaningInDonut = 1.0f;
    float mLeaningFactor = 0.0f;
    int32_t mLeaningModel = 0;
    float mLeaningDampener = 1.0f;
    float mLeaningSpeedup = 0.0f;
    float mLeaningRestoreFactor = 1.7f;
    float mLeaningInitSpeed = 0.0f;
    float mLeaningMaxSpeed = 0.0f;
    float mLeaningEaseout = 0.0f;
    float mMinSpeedForFullTilt = 0.0f;
    float mTiltReverseFactor = 0.2f;
    // The zombie tank holds a separate member of the same name. The two classes share no base that
    // has it, so code working on a plain cVehicleItem cannot reach the flip tuning without knowing
    // which of the two it has.
    tFlipTuning mFlip;
    float mMinVehicleSpeedForWheeliesAndEndos = 500.0f;
    float mMaxWheelieAngle = 45.0f;
    float mSteeringFactorInWheelie = 0.1f;
    float mWheelieExtraTorque = 0.0f;
    int32_t mWheeliePitchModel = 2;
    COORD3 mWheelieImpulse{0.0f, 0.0f, 0.0f};
    float mWheelieAngularImpulse = 0.0f;
    COORD3 mWheelieEndImpulse{0.0f, 0.0f, 0.0f};
    float mWheelieConstraintSpeed = 30.0f;
    COORD3 mWheelieContinueImpulse{0.0f, 0.0f, 0.0f};
    int32_t mEndoPitchModel = 3;
    COORD3 mEndoImpulse{0.0f, 0.0f, 0.0f};
    float mEndoAngularImpulse = 0.0f;
    COORD3 mEndoEndImpulse{0.0f, 0.0f, 0.0f};
    COORD3 mEndoContinueImpulse{0.0f, 0.0f, 0.0f};
    float mWheelieEndoCounterImpulseFactor = 0.0f;
    float mWheelieEndoCounterContinueImpulseFactor = 0.0f;
    cStringName mDamageProp;
    bool mCanBeModdable = false;
};

// A bike with one more measurement. Leaning, the prestige lookup and the load checks are all
// inherited unchanged.
class cWheelchairBikeItem : public cBikeItem {
    GM_ITEM_CLASS(cWheelchairBikeItem, cBikeItem, "cBikeItem", ITEM_QUERY_WHEELCHAIR_BIKE)

public:
    GM_ITEM_PROPERTIES(cWheelchairBikeItem, cBikeItem)

    template <typename V>
    void DeclareProperties(V& v) {
        v(PROPERTY_FLOAT, "ChairBigWheelRadius", mChairBigWheelRadius, 0.4f);
    }

    float mChairBigWheelRadius = 0.4f;
};

// Adds no properties of its own; what sets it apart from its parent is the combo card that it
// finds among its children when it is finalised.
class cWheelchairTankItem : public cWeaponizedVehicleItem {
    GM_ITEM_CLASS(cWheelchairTankItem, cWeaponizedVehicleItem, "cVehicleItem", ITEM_QUERY_WHEELCHAIR_TANK)

public:
    // Keeps its first combo-card child, then runs the vehicle step.
    bool Finalise() override;
    // Gives null until Finalise has run, and also afterwards when no child is a combo card, so
    // callers must allow for null.
    cComboCardItem* GetComboCard() const override { return mComboCard; }

private:
    // Points at the child itself and not at a copy, so it is valid only while that child exists.
    // The search in Finalise goes through the children in sibling order and stops as soon as this
    // is set: with two cards the first wins, and a repeated Finalise keeps the one already found.
    // It is set before the vehicle checks run, so it can be filled even when Finalise returns
    // false.
    cComboCardItem* mComboCard = nullptr;
};

// Derives from cVehicleItem directly, so it has the flip tuning of the bike but neither the
// mounted-weapon properties nor the lean methods.
class cZombieTankItem : public cVehicleItem {
    // As with the bike, the parent's query set is extended and not replaced, so the item goes on
    // answering as a vehicle next to its two own queries.
    GM_ITEM_CLASS_WITH_QUERIES(cZombieTankItem, cVehicleItem, "cVehicleItem", ITEM_QUERY_ZOMBIE_TANK,
                               cVehicleItem::QUERIES.With(ITEM_QUERY_ZOMBIE_TANK).With(ITEM_QUERY_ZOMBIE_TANK_SECOND))

public:
    GM_ITEM_PROPERTIES(cZombieTankItem, cVehicleItem)

    template <typename V>
    void DeclareProperties(V& v) {
        // The whole property list of this class is the shared flip block, with the inherited jump
        // impulse passed in for the row that the block does not store itself.
        mFlip.Declare(v, mVehicleJumpImpulse);
    }

    tFlipTuning mFlip;
};

// Built on cPhysicsItem and not on cVehicleItem, so it has no wheels, seats or gears to check and
// code that expects a vehicle definition cannot treat it as one.
class cHelicopterItem : public cPhysicsItem {
    GM_ITEM_CLASS(cHelicopterItem, cPhysicsItem, "cHelicopterItem", ITEM_QUERY_HELICOPTER)

public:
    // Ten times the starting distance of the wheeled vehicles. The override below is needed for it
    // to take effect, since an inherited function would not see a constant declared here.
    static constexpr float DEFAULT_LOAD_DISTANCE = 1000.0f;

    GM_ITEM_PROPERTIES(cHelicopterItem, cPhysicsItem)
    float GetLoadDistance() const override { return GetScaledLoadDistance(DEFAULT_LOAD_DISTANCE); }

    template <typename V>
    void DeclareProperties(V& v) {
        v(PROPERTY_STRING, "CableAudioAsset", mCableAudioAsset, "");
        v(PROPERTY_STRING, "EngineAudioAsset", mEngineAudioAsset, "");
        v(PROPERTY_STRING, "TurbineAudioAsset", mTurbineAudioAsset, "");
        v(PROPERTY_STRING, "MainRotor1AudioAsset", mMainRotor1AudioAsset, "");
        v(PROPERTY_STRING, "MainRotor2AudioAsset", mMainRotor2AudioAsset, "");
        v(PROPERTY_STRING, "TailRotorAudioAsset", mTailRotorAudioAsset, "");
    }

    cStringName mCableAudioAsset;
    cStringName mEngineAudioAsset;
    cStringName mTurbineAudioAsset;
    cStringName mMainRotor1AudioAsset;
    cStringName mMainRotor2AudioAsset;
    cStringName mTailRotorAudioAsset;
};

// Like the helicopter, a physics item outside the vehicle subtree. It declares no
// DEFAULT_LOAD_DISTANCE, so the name in its GetLoadDistance refers to one from outside this class,
// and not to the 100 of cVehicleItem.
class cKCTrainItem : public cPhysicsItem {
    GM_ITEM_CLASS(cKCTrainItem, cPhysicsItem, "cKCTrainItem", ITEM_QUERY_KC_TRAIN)

public:
    GM_ITEM_PROPERTIES(cKCTrainItem, cPhysicsItem)
    float GetLoadDistance() const override { return GetScaledLoadDistance(DEFAULT_LOAD_DISTANCE); }

    template <typename V>
    void DeclareProperties(V& v) {
        v(PROPERTY_STRING, "WheelAudioAsset", mWheelAudioAsset, "");
    }

    cStringName mWheelAudioAsset;
};

// Boards and the like: ridden like a vehicle, carried like a weapon.
class cRideableItem : public cPlayerWeaponItem {
    // The base is the player weapon, so none of the vehicle properties or the checks in
    // cVehicleItem::Finalise apply. The riding and hit values it needs are declared anew below.
    GM_ITEM_CLASS(cRideableItem, cPlayerWeaponItem, "cRideableItem", ITEM_QUERY_RIDEABLE)

public:
    GM_ITEM_PROPERTIES(cRideableItem, cPlayerWeaponItem)

    template <typename V>
    void DeclareProperties(V& v) {
        v(PROPERTY_FLOAT, "InitialSpeed", mInitialSpeed, 0.0f);
        v(PROPERTY_FLOAT, "PushImpulse", mPushImpulse, 0.0f);
        // The only row of this class with a default other than 0; the initialiser of mMaxRideSpeed
        // repeats the 1 and has to follow any change.
        v(PROPERTY_FLOAT, "MaxRideSpeed", mMaxRideSpeed, 1.0f);
        v(PROPERTY_FLOAT, "MinStairSpeed", mMinStairSpeed, 0.0f);
        v(PROPERTY_FLOAT, "SpeedDecayRate", mSpeedDecayRate, 0.0f);
        v(PROPERTY_FLOAT, "TurningFriction", mTurningFriction, 0.0f);
        v(PROPERTY_FLOAT, "BrakingRate", mBrakingRate, 0.0f);
        v(PROPERTY_FLOAT, "EjectSpeed", mEjectSpeed, 0.0f);
        v(PROPERTY_FLOAT, "LeanRate", mLeanRate, 0.0f);
        v(PROPERTY_FLOAT, "RotationSpeed", mRotationSpeed, 0.0f);
        v(PROPERTY_FLOAT, "MaxRotationSpeed", mMaxRotationSpeed, 0.0f);
        v(PROPERTY_FLOAT, "BrakeRotationSpeed", mBrakeRotationSpeed, 0.0f);
        v(PROPERTY_FLOAT, "MinSpeedBrakeTurn", mMinSpeedBrakeTurn, 0.0f);
        // This and the two rows after it stand apart from the "Damage_" rows of cVehicleItem and
        // start at 0, where a vehicle starts at 57 flat and 2.7 per km/h. A rideable therefore has
        // to state its own hit values.
        v(PROPERTY_FLOAT, "ZombieBaseHitDamage", mZombieBaseHitDamage, 0.0f);
        v(PROPERTY_FLOAT, "ZombieDamagePerKMH", mZombieDamagePerKMH, 0.0f);
        v(PROPERTY_FLOAT, "ZombieHitReactionSpeedModifier", mZombieHitReactionSpeedModifier, 0.0f);
    }

    float mInitialSpeed = 0.0f;
    float mPushImpulse = 0.0f;
    float mMaxRideSpeed = 1.0f;
    float mMinStairSpeed = 0.0f;
    float mSpeedDecayRate = 0.0f;
    float mTurningFriction = 0.0f;
    float mBrakingRate = 0.0f;
    float mEjectSpeed = 0.0f;
    float mLeanRate = 0.0f;
    float mRotationSpeed = 0.0f;
    float mMaxRotationSpeed = 0.0f;
    float mBrakeRotationSpeed = 0.0f;
    float mMinSpeedBrakeTurn = 0.0f;
    float mZombieBaseHitDamage = 0.0f;
    float mZombieDamagePerKMH = 0.0f;
    float mZombieHitReactionSpeedModifier = 0.0f;
};
