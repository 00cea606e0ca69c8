// The definitions of the people of the game other than zombies: every NPC, the rescuable survivors
// with their natures and event reactions, the player and the small animal-like agents.
#pragma once

#include <cstdint>

#include "library/systemlib/common/math.h"
#include "library/systemlib/common/stringname.h"
#include "source/common/assets/assetfactoryobjects/item/baseitem.h"
#include "source/common/assets/assetfactoryobjects/item/survivorbehaviours.h"

struct cNPCPersistentInfo;

class cNPCItem : public cBaseItem {
    GM_ITEM_CLASS(cNPCItem, cBaseItem, "cNPCItem", ITEM_QUERY_NPC)

public:
    static constexpr int32_t NUM_SKELETON_SLOTS = 17;
    static constexpr int32_t NUM_GEO_TO_DISABLE = 5;
    static constexpr int32_t NUM_POKER_ANIMS = 39;
    static constexpr int32_t NUM_STRIP_POKER_STAGES = 6;
    static constexpr int32_t NO_SKELETON_SLOT = -1;
    static constexpr float STANDARD_HEIGHT = 1.8288f;
    // The kinds of NPCType.
    static constexpr int32_t NPC_TYPE_SURVIVOR = 0;
    static constexpr int32_t NPC_TYPE_NON_INTERACTIVE = 1;
    static constexpr int32_t NPC_TYPE_BOSS_RERODIPATH = 2;

    cNPCItem() { ApplyPropertyDefaults(*this); }
    // Whether a player may lead the NPC, and whether it follows one holding a plain object; set by the
    // definition's owner, no property of their own.
    uint8_t mNoLead = 0;
    int32_t mNoFollow = 0;
    // A flag that keeps the NPC from being scared or blocked, and the group modes (bit per mode) it
    // accepts; set by the definition's owner like the two above.
    uint8_t mUnblockable = 0;
    uint32_t mAcceptedGroupModes = ~0u;
    // How a carrier takes the NPC (1 over the shoulder, 2 led beside the carrier, 3 to 5 further
    // carries, 0 none); set by the definition's owner like the flags above.
    int32_t mCarryKind = 0;
    // The type's activity-21 record: whether it has one and its enable flag; set by the definition's
    // owner like the flags above.
    bool mHasActivity21Record = false;
    bool mActivity21Enabled = false;
    // Waiting survivors of the type form no groups; the type's placement has greeted its rescuer. Set
    // by the definition's owner like the flags above.
    bool mNoGathering = false;
    bool mPlacementGreeted = false;
    // The type's tether record: the prop a tethered survivor of the type keeps near and how far it
    // may stray from it (no prop: no tether). Set by the definition's owner like the flags above.
    cStringName mTetherPropName;
    float mTetherDistance = 0.0f;
    // The character's persistent record across levels (null: none), set when the safe house builds
    // its records; and the byte the rescue sequence marks while the character's gift is still to be
    // handed over.
    cNPCPersistentInfo* mPersistentInfo = nullptr;
    uint8_t mGiftPending = 0;
    bool AcceptsGroupMode(int32_t mode) const {
        return mode >= 0 && mode < 32 && (mAcceptedGroupModes & (1u << mode)) != 0;
    }
    ~cNPCItem() override;
    void RegisterProperties() override;
    bool Finalise() override;

    // The mesh names to switch off, for index 0 to 4; null for any other index.
    const char* GetGeoToDisable(int32_t index) const {
        return index >= 0 && index < NUM_GEO_TO_DISABLE ? PooledText(mGeoToDisable[index]) : nullptr;
    }
    // The camera of strip-poker stage 0 to 4, then the final stage 5; 0 for any other stage.
    int32_t GetStripPokerCamera(int32_t stage) const {
        return stage >= 0 && stage < NUM_STRIP_POKER_STAGES ? mStripPokerCameras[stage] : 0;
    }

    // The character's reaction to poker event type 0 to 38; 0 for any other type.
    int32_t GetPokerReaction(int32_t type) const {
        return type >= 0 && type < NUM_POKER_ANIMS ? mPokerAnimTypes[type] : 0;
    }

    template <typename V>
    void DeclareProperties(V& v) {
        v(PROPERTY_STRING, "AssetFilename", mAssetFilename, "");
        v(PROPERTY_TEXT_NUMBER, "DisplayName", mDisplayName, 0);
        v(PROPERTY_TEXT_NUMBER, "FullName", mFullName, 0);
        v(PROPERTY_TEXT_NUMBER, "Description", mDescription, 0);
        v.Pooled("PortraitTextureName", mPortraitTextureName);
        v(PROPERTY_TEXT_NUMBER, "RescueQuote", mRescueQuote, 0);
        v(PROPERTY_TEXT_NUMBER, "GiftQuote", mGiftQuote, 0);
        v(PROPERTY_TEXT_NUMBER, "Gift", mGift, 0);
        v(PROPERTY_INT, "GiftMoney", mGiftMoney, 0);
        v(PROPERTY_INT, "GiftComboCard", mGiftComboCard, 0);
        v(PROPERTY_INT, "Age", mAge, 0);
        // No default of its own: 0 rather than whatever the memory held.
        v(PROPERTY_INT, "NPCType", mNPCType, 0);
        v(PROPERTY_INT, "BossType", mBossType, 25);
        v(PROPERTY_INT, "VoiceType", mVoiceType, 112);
        v(PROPERTY_INT, "AudioShoeType", mAudioShoeType, 0);
        v(PROPERTY_INT, "AudioChestFoleyType", mAudioChestFoleyType, 2);
        v(PROPERTY_INT, "AudioLegFoleyType", mAudioLegFoleyType, 4);
        v(PROPERTY_FLOAT, "AudioTauntThreshold", mAudioTauntThreshold, 9999.0f);
        v(PROPERTY_FLOAT, "AudioTauntInterval", mAudioTauntInterval, 9999.0f);
        v(PROPERTY_VECTOR, "PickupOffset", mPickupOffset, COORD3(0.0f, 0.0f, 0.0f));
        v(PROPERTY_INT, "NPCAnimationChooser", mNPCAnimationChooser, 0);
        v(PROPERTY_STRING, "SkeletonSlotName", sSkeletonSlotName, "");
        v(PROPERTY_STRING, "CinematicSkeletonSlotName", sCinematicSkeletonSlotName, "");
        v(PROPERTY_FLOAT, "CinematicScale", mCinematicScale, 1.0f);
        v(PROPERTY_INT, "Tier", mTier, 0);
        v(PROPERTY_INT, "MoneyPacksForRescue", mMoneyPacksForRescue, 0);
        v(PROPERTY_INT, "MoneyPacksForBeingDefeated", mMoneyPacksForBeingDefeated, 0);
        v(PROPERTY_BOOL, "UsesTerrainScanner", mUsesTerrainScanner, true);
        v(PROPERTY_FLOAT, "HealthAmount", mHealthAmount, 100.0f);
        v(PROPERTY_FLOAT, "Height", mHeight, STANDARD_HEIGHT);
        v(PROPERTY_FLOAT, "ModelOffsetToGround", mModelOffsetToGround, 0.0f);
        v(PROPERTY_FLOAT, "ModelOffsetForwards", mModelOffsetForwards, 0.0f);
        v(PROPERTY_FLOAT, "PreviewerModelOffsetToGround", mPreviewerModelOffsetToGround, 0.0f);
        v(PROPERTY_FLOAT, "FootIKSurfaceHeightOffset", mFootIKSurfaceHeightOffset, -0.015f);
        v(PROPERTY_FLOAT, "FootIKFootOffsetFromGround", mFootIKFootOffsetFromGround, 0.11f);
        v(PROPERTY_FLOAT, "FootIKToeOffsetFromGround", mFootIKToeOffsetFromGround, 0.02f);
        v(PROPERTY_FLOAT, "FootIKToeAngleLimit", mFootIKToeAngleLimit, -0.775f);
        v(PROPERTY_FLOAT, "DamagePerMeleeAttack", mDamagePerMeleeAttack, 10.0f);
        for (int32_t i = 0; i < NUM_GEO_TO_DISABLE; ++i) v.Pooled(tIndexedName("GeoToDisable_", i + 1), mGeoToDisable[i]);
        v(PROPERTY_INT, "SafeHouseRoom", mSafeHouseRoom, 11);
        for (int32_t i = 0; i < NUM_POKER_ANIMS; ++i) v(PROPERTY_INT, POKER_ANIM_NAMES[i], mPokerAnimTypes[i], 0);
        v(PROPERTY_INT, "PokerStripCharacterIndex", mPokerStripCharacterIndex, 0);
        for (int32_t i = 0; i < NUM_STRIP_POKER_STAGES - 1; ++i)
            v(PROPERTY_HASHED_NAME, tIndexedName("StripPokerProxy", i + 1), mStripPokerProxies[i], 0u);
        v(PROPERTY_HASHED_NAME, "StripPokerProxyFinal", mStripPokerProxies[NUM_STRIP_POKER_STAGES - 1], 0u);
        for (int32_t i = 0; i < NUM_STRIP_POKER_STAGES - 1; ++i)
            v(PROPERTY_INT, tIndexedName("StripPokerCamera", i + 1), mStripPokerCameras[i], 0);
        v(PROPERTY_INT, "StripPokerCameraFinal", mStripPokerCameras[NUM_STRIP_POKER_STAGES - 1], 0);
        v(PROPERTY_FLOAT, "PokerCharacterSizeOffset", mPokerCharacterSizeOffset, 0.0f);
        v(PROPERTY_BOOL, "StripPokerCharacter", mStripPokerCharacter, false);
        v(PROPERTY_BOOL, "UseNavMesh", mUseNavMesh, false);
        v(PROPERTY_INT, "PsychpathDeathPrestigePoints", mPsychpathDeathPrestigePoints, 0);
        v(PROPERTY_BOOL, "ShowUpInNoteBook", mShowUpInNoteBook, false);
        v(PROPERTY_BOOL, "ShowUpInPrologueNoteBook", mShowUpInPrologueNoteBook, false);
    }

    cStringName mAssetFilename;
    int32_t mDisplayName = 0;
    // The HUD showed a plate of this type, last in that level (-1 never).
    bool mSeenOnHud = false;
    int32_t mSeenOnHudLevel = -1;
    int32_t mFullName = 0;
    int32_t mDescription = 0;
    cStringName* mPortraitTextureName = nullptr;
    int32_t mRescueQuote = 0;
    int32_t mGiftQuote = 0;
    int32_t mGift = 0;
    int32_t mGiftMoney = 0;
    int32_t mGiftComboCard = 0;
    int32_t mAge = 0;
    int32_t mNPCType = 0;
    int32_t mBossType = 25;
    int32_t mVoiceType = 112;
    int32_t mAudioShoeType = 0;
    int32_t mAudioChestFoleyType = 2;
    int32_t mAudioLegFoleyType = 4;
    float mAudioTauntThreshold = 9999.0f;
    float mAudioTauntInterval = 9999.0f;
    COORD3 mPickupOffset{0.0f, 0.0f, 0.0f};
    int32_t mNPCAnimationChooser = 0;
    float mCinematicScale = 1.0f;
    int32_t mTier = 0;
    int32_t mMoneyPacksForRescue = 0;
    int32_t mMoneyPacksForBeingDefeated = 0;
    bool mUsesTerrainScanner = true;
    float mHealthAmount = 100.0f;
    float mHeight = STANDARD_HEIGHT;
    float mModelOffsetToGround = 0.0f;
    float mModelOffsetForwards = 0.0f;
    float mPreviewerModelOffsetToGround = 0.0f;
    float mFootIKSurfaceHeightOffset = -0.015f;
    // The survivor's sight: view angle in degrees, far and near radius; 0 or less takes the parent
    // definition's value.
    float mSightViewAngle = 0.0f;
    float mSightFarRadius = 0.0f;
    float mSightNearRadius = 0.0f;
    float mFootIKFootOffsetFromGround = 0.11f;
    float mFootIKToeOffsetFromGround = 0.02f;
    float mFootIKToeAngleLimit = -0.775f;
    float mDamagePerMeleeAttack = 10.0f;
    cStringName* mGeoToDisable[NUM_GEO_TO_DISABLE] = {};
    int32_t mSafeHouseRoom = 11;
    int32_t mPokerAnimTypes[NUM_POKER_ANIMS] = {};
    int32_t mPokerStripCharacterIndex = 0;
    uint32_t mStripPokerProxies[NUM_STRIP_POKER_STAGES] = {};
    int32_t mStripPokerCameras[NUM_STRIP_POKER_STAGES] = {};
    float mPokerCharacterSizeOffset = 0.0f;
    bool mStripPokerCharacter = false;
    bool mUseNavMesh = false;
    int32_t mPsychpathDeathPrestigePoints = 0;
    bool mShowUpInNoteBook = false;
    bool mShowUpInPrologueNoteBook = false;

    // Set on completion.
    int32_t mSkeletonSlot = NO_SKELETON_SLOT;
    int32_t mCinematicSkeletonSlot = NO_SKELETON_SLOT;
    int32_t mGeoToDisableCount = 0;
    float mScaleFactors[3] = {1.0f, 1.0f, 1.0f};
    float mCurrentHealth = 100.0f;
    float mFixedAngle = 0.785398f;
    float mFixedFactor = 1.219120f;

    // The poker animation property names in registration order.
    static const char* const POKER_ANIM_NAMES[NUM_POKER_ANIMS];
    // The two skeleton names are read into strings all NPC definitions share and emptied on completion.
    static inline cStringName sSkeletonSlotName;
    static inline cStringName sCinematicSkeletonSlotName;
};

class cSurvivorNatureItem;
class cGameActor;

// A game event a survivor perceives: its kind, the NPC, the other actor involved, a reference the
// posted reaction carries on, and a value the reactions may test.
struct tSurvivorNatureEvent {
    int32_t mKind = 0;
    cGameActor* mNPC = nullptr;
    cGameActor* mOther = nullptr;
    const void* mReference = nullptr;
    float mValue = 0.0f;
};

class cSurvivorItem : public cNPCItem {
    GM_ITEM_CLASS(cSurvivorItem, cNPCItem, "cSurvivorItem", ITEM_QUERY_SURVIVOR)

public:
    static constexpr int32_t MAX_BEHAVIOURS = 10;
    static constexpr int32_t NUM_NATURES = 7;
    static constexpr int32_t NUM_DIALOG_LINES = 4;
    // The word a nature index names its nature with: "Nature_" + word. Any index outside the table
    // (a save can hold one) is "Sad".
    static const char* GetNatureWord(int32_t index);

    // The seven perception and combat values a survivor can take from its nature.
    struct tPerception {
        float mAwarenessArc = -1.0f;
        float mAwarenessRange = -1.0f;
        float mHearingRange = -1.0f;
        float mMeleeAttackDistance = -1.0f;
        float mMaxDamageToPlayer = -1.0f;
        float mRunSpeedFactor = -1.0f;
        float mGunAccuracy = -1.0f;
    };

    // Any survivor definition makes the perception code use the per-survivor values.
    cSurvivorItem();
    void RegisterProperties() override {
        cNPCItem::RegisterProperties();
        RegisterDeclaredProperties(*this);
    }
    bool Finalise() override;

    // Copies the survivor's own values into the effective ones and finds and prepares the nature of
    // the index (Nature when none is given).
    void SelectNature();
    void SelectNature(int32_t natureIndex);
    // Keeps the index in the survivor's persistent record and selects that nature; nothing without
    // a record.
    void SetNatureIndex(int32_t natureIndex);
    cSurvivorNatureItem* GetNature() const { return mChosenNature; }
    // Hands the event to the chosen nature's reactions.
    void DispatchEvent(const tSurvivorNatureEvent& event);
    // The effective value: the survivor's own when above 0, else the nature's, kept once taken.
    float GetEffectiveAwarenessRange();
    float GetEffectiveMeleeAttackDistance();
    float GetEffectiveGunAccuracy();
    // The chosen nature's value (a cSurvivorNatureItem::eInherited), inherited from the default
    // nature; -1 without a nature.
    float GetNatureValue(int32_t which);

    // Once per definition, lists its behaviour children (at most 10, in tree order) with the first
    // hostile behaviour moved to the front in place of the built-in one; at every call, selects the
    // nature, resets each listed behaviour for the actor and fills the actor's targeting settings.
    void SetUpBehaviours(cGameActor* actor);
    // The survivor whose targeting range is 10: he picks his targets close.
    static constexpr const char* CLOSE_TARGETING_SURVIVOR = "srv_bob";
    static constexpr int32_t CLOSE_TARGETING_PRIORITY = 10;
    // The built-in hostile behaviour first when it is enabled (its result does not count), then the
    // listed ones until one writes the command: true, remembering which, or false when none does.
    bool RunBehaviours(cGameActor* actor, tActorCommand* command, cAILogic* logic);
    int32_t GetBehaviourCount() const { return mBehaviourCount; }
    cSurvivorBehaviourItem* GetBehaviour(int32_t index) const {
        return index >= 0 && index < mBehaviourCount ? mBehaviours[index] : nullptr;
    }
    // The survivor notifications the NPC manager forwards, handed to each listed behaviour in order.
    void OnSurvivorKilled(cGameActor* killer, cGameActor* victim);
    void OnSurvivorAngered(cGameActor* actor, int32_t value);
    void OnSurvivorEvent(cGameActor* actor, int32_t value);
    void OnSurvivorNotification(cGameActor* actor, tAIWord a, tAIWord b, tAIWord c, tAIWord d, tAIWord e);
    void OnSelf(cGameActor* npc);
    // When the survivors' persistent records are restored.
    void OnRestore();

    // How a carrier puts this survivor down: 1 turns the put-down direction a quarter, 3 reverses it,
    // anything else keeps it. No definition key sets it: every survivor keeps the direction.
    int32_t mPutDownMode = 0;

    template <typename V>
    void DeclareProperties(V& v) {
        v(PROPERTY_BOOL, "CanFollow", mCanFollow, true);
        v(PROPERTY_BOOL, "CanDefect", mCanDefect, true);
        v(PROPERTY_BOOL, "StaysOnlyOnThisLevel", mStaysOnlyOnThisLevel, false);
        v(PROPERTY_BOOL, "NoHUDorPP", mNoHUDorPP, false);
        v(PROPERTY_BOOL, "AttackZombiesAndBosses", mAttackZombiesAndBosses, true);
        v(PROPERTY_BOOL, "SubmitsSurvivorCall", mSubmitsSurvivorCall, true);
        v(PROPERTY_BOOL, "SubmitsSurvivorHelp", mSubmitsSurvivorHelp, false);
        v(PROPERTY_BOOL, "IsZombifiable", mIsZombifiable, false);
        v(PROPERTY_INT, "IdleChooser", mIdleChooser, 0);
        v(PROPERTY_FLOAT, "AwarenessArc", mOwn.mAwarenessArc, -1.0f);
        v(PROPERTY_FLOAT, "AwarenessRange", mOwn.mAwarenessRange, -1.0f);
        v(PROPERTY_FLOAT, "HearingRange", mOwn.mHearingRange, -1.0f);
        v(PROPERTY_FLOAT, "MeleeAttackDistance", mOwn.mMeleeAttackDistance, -1.0f);
        v(PROPERTY_FLOAT, "MaxDamageToPlayer", mOwn.mMaxDamageToPlayer, -1.0f);
        v(PROPERTY_FLOAT, "RunSpeedFactor", mOwn.mRunSpeedFactor, -1.0f);
        v(PROPERTY_FLOAT, "GunAccuracy", mOwn.mGunAccuracy, -1.0f);
        v(PROPERTY_INT, "LocatedPrestigePoints", mLocatedPrestigePoints, 5000);
        v(PROPERTY_INT, "SavedPrestigePoints", mSavedPrestigePoints, 10000);
        v(PROPERTY_INT, "Nature", mNature, 0);
        v(PROPERTY_INT, "AssistType", mAssistType, 0);
        v(PROPERTY_INT, "HealthState", mHealthState, 0);
        v(PROPERTY_BOOL, "ShoppingSpreeBehavior", mShoppingSpreeBehavior, false);
        v(PROPERTY_BOOL, "SpecialMeleeAttacks", mSpecialMeleeAttacks, false);
        v(PROPERTY_TEXT_NUMBER, "HostileDialog", mHostileDialog[0], 0);
        for (int32_t i = 1; i < NUM_DIALOG_LINES; ++i)
            v(PROPERTY_TEXT_NUMBER, tIndexedName("HostileDialog", i + 1), mHostileDialog[i], 0);
        for (int32_t i = 0; i < NUM_DIALOG_LINES; ++i)
            v(PROPERTY_TEXT_NUMBER, tIndexedName("ItemDamagedDialog", i + 1), mItemDamagedDialog[i], 0);
        for (int32_t i = 0; i < NUM_DIALOG_LINES; ++i)
            v(PROPERTY_TEXT_NUMBER, tIndexedName("ItemDestroyedDialog", i + 1), mItemDestroyedDialog[i], 0);
        v(PROPERTY_BOOL, "DoesNotAcceptItems", mDoesNotAcceptItems, false);
        v(PROPERTY_BOOL, "IsNOTUpSkirtSafe", mIsNOTUpSkirtSafe, false);
        v(PROPERTY_STRING, "PreciousItem", mPreciousItem, "");
        v(PROPERTY_TEXT_NUMBER, "ItemRejectionDialogue", mItemRejectionDialogue, 0);
        v(PROPERTY_INT, "ItemRejectionReaction", mItemRejectionReaction, -1);
        v(PROPERTY_FLOAT, "PreJoinAnimLoopTimerMin", mPreJoinAnimLoopTimerMin, 0.0f);
        v(PROPERTY_FLOAT, "PreJoinAnimLoopTimerMax", mPreJoinAnimLoopTimerMax, 0.0f);
        v(PROPERTY_FLOAT, "VehicleShootMinAngle", mVehicleShootMinAngle, -45.0f);
        v(PROPERTY_FLOAT, "VehicleShootMaxAngle", mVehicleShootMaxAngle, 15.0f);
        v(PROPERTY_BOOL, "DefectsCowardly", mDefectsCowardly, false);
        v(PROPERTY_BOOL, "ClearPrejoinWhenHitByPlayer", mClearPrejoinWhenHitByPlayer, false);
        // No default of its own: 0 rather than whatever the memory held.
        v(PROPERTY_FLOAT, "TalkingDistanceToLowerGuns", mTalkingDistanceToLowerGuns, 0.0f);
        v(PROPERTY_BOOL, "KnockedDownByGuns", mKnockedDownByGuns, false);
        v(PROPERTY_BOOL, "IsNotAutoFacing", mIsNotAutoFacing, false);
        v(PROPERTY_BOOL, "StaysPutOnIdle", mStaysPutOnIdle, false);
        // The survivor gathers hurt and anger and may lose heart and leave the party.
        v(PROPERTY_BOOL, "MoraleEnabled", mMoraleEnabled, false);
        v(PROPERTY_BOOL, "UseInvertedMeleeLogicWithGuns", mUseInvertedMeleeLogicWithGuns, false);
        v(PROPERTY_BOOL, "IsBossSurvivor", mIsBossSurvivor, false);
        v(PROPERTY_FLOAT, "HeadTrackingRange", mHeadTrackingRange, 80.0f);
    }

    bool mCanFollow = true;
    bool mCanDefect = true;
    bool mStaysOnlyOnThisLevel = false;
    bool mNoHUDorPP = false;
    bool mAttackZombiesAndBosses = true;
    bool mSubmitsSurvivorCall = true;
    bool mSubmitsSurvivorHelp = false;
    bool mIsZombifiable = false;
    bool mShoppingSpreeBehavior = false;
    bool mSpecialMeleeAttacks = false;
    bool mDoesNotAcceptItems = false;
    bool mIsNOTUpSkirtSafe = false;
    bool mDefectsCowardly = false;
    bool mClearPrejoinWhenHitByPlayer = false;
    bool mMoraleEnabled = false;
    int32_t mIdleChooser = 0;
    tPerception mOwn;
    int32_t mLocatedPrestigePoints = 5000;
    int32_t mSavedPrestigePoints = 10000;
    int32_t mNature = 0;
    int32_t mAssistType = 0;
    int32_t mHealthState = 0;
    int32_t mHostileDialog[NUM_DIALOG_LINES] = {};
    int32_t mItemDamagedDialog[NUM_DIALOG_LINES] = {};
    int32_t mItemDestroyedDialog[NUM_DIALOG_LINES] = {};
    int32_t mItemRejectionDialogue = 0;
    cStringName mPreciousItem;
    int32_t mItemRejectionReaction = -1;
    float mPreJoinAnimLoopTimerMin = 0.0f;
    float mPreJoinAnimLoopTimerMax = 0.0f;
    float mVehicleShootMinAngle = -45.0f;
    float mVehicleShootMaxAngle = 15.0f;
    float mTalkingDistanceToLowerGuns = 0.0f;
    bool mKnockedDownByGuns = false;
    bool mIsNotAutoFacing = false;
    bool mStaysPutOnIdle = false;
    bool mUseInvertedMeleeLogicWithGuns = false;
    bool mIsBossSurvivor = false;
    // Set by code (kept beside the flags above so the record packs).
    bool mIsCast = false;
    bool mStaysPutOnIdleCopy = false;
    float mHeadTrackingRange = 80.0f;
    // What the survivor logic reads of the survivor besides its properties; no property sets these.
    // The attitude (0..5 and above; 5 when asked with the always-face flag), whether it may act on it
    // alone, the tether switch and the knowledge record's call and calm distances.
    int32_t mAttitudeMode = 0;
    bool mIndependentBehaviour = false;
    bool mTetherSwitch = false;
    float mCallDistance = 10.0f;
    // The reaction timer's range in seconds, whether the behaviours run at all, and whether they run
    // for party members and independent survivors.
    float mMinReactionTime = 0.0f;
    float mMaxReactionTime = 0.0f;
    bool mBehavioursEnabled = true;
    bool mBehavioursForMembers = true;
    float mCalmDistance = 10.0f;
    int32_t GetAttitudeMode(bool alwaysFace) const { return alwaysFace ? 5 : mAttitudeMode; }

    // The tuning values the NPC's status and goals read: the own value when above 0, else the first
    // value above 0 up the chain of parent survivor definitions, kept in the own field once found.
    enum eTuning : int32_t {
        TUNING_MELEE_INTERVAL,
        TUNING_MELEE_RANGE,
        TUNING_HEARING_RANGE,
        TUNING_AWARENESS_RANGE,
        TUNING_AWARENESS_ARC,
        TUNING_SPEED,
        TUNING_STEP_SPEED,
        // Seconds between the NPC's notices of what it perceives.
        TUNING_NOTICE_INTERVAL,
        TUNING_COUNT
    };
    // Definition data can link a parent chain into a loop: the walk stops after this many parents.
    static constexpr int32_t MAX_TUNING_DEPTH = 32;
    // 0 when no definition of the chain sets the value (or for an unknown one).
    float GetTuning(eTuning which);
    // The own values; those a definition property gives are read from it while these are 0.
    float mTuning[TUNING_COUNT] = {};
    // Set once the depth cap cut a parent chain (logged the first time).
    bool mTuningChainCut = false;

    // Set by code.
    tPerception mEffective;
    int32_t mLastBehaviour = -1;
    bool mBuiltInHostileEnabled = true;
    bool mBehavioursCollected = false;

private:
    void CollectBehaviours();
    float OwnTuning(eTuning which) const;

    cSurvivorNatureItem* mChosenNature = nullptr;
    cSurvivorBehaviourItem* mBehaviours[MAX_BEHAVIOURS] = {};
    int32_t mBehaviourCount = 0;
    cHostileBehaviour mBuiltInHostile;
};

class cPlayerItem : public cBaseItem {
    GM_ITEM_CLASS(cPlayerItem, cBaseItem, "cPlayerItem", ITEM_QUERY_PLAYER)

public:
    cPlayerItem() { ApplyPropertyDefaults(*this); }
    void RegisterProperties() override { RegisterDeclaredProperties(*this); }

    template <typename V>
    void DeclareProperties(V& v) {
        v(PROPERTY_INT, "MaxHealth", mMaxHealth, 600);
        v(PROPERTY_INT, "MaxHealthBars", mMaxHealthBars, 10);
    }

    int32_t mMaxHealth = 600;
    int32_t mMaxHealthBars = 10;
};

class cSimpleAgentItem : public cPortableItem {
    GM_ITEM_CLASS(cSimpleAgentItem, cPortableItem, "cSimpleAgentItem", ITEM_QUERY_SIMPLE_AGENT)

public:
    cSimpleAgentItem() { ApplyPropertyDefaults(*this); }
    void RegisterProperties() override {
        cPortableItem::RegisterProperties();
        RegisterDeclaredProperties(*this);
    }
    template <typename V>
    void DeclareProperties(V& v) {
        v(PROPERTY_FLOAT, "AttackDamage", mAttackDamage, 0.0f);
    }

    float mAttackDamage = 0.0f;
};

// A container of the nature's tree; the event reactions share its reported type.
class cSurvivorNatureEventReaction;
class cSurvivorNatureBehaviourItem : public cBaseItem {
    GM_ITEM_CLASS(cSurvivorNatureBehaviourItem, cBaseItem, "cSurvivorNatureBehaviourItem",
                  ITEM_QUERY_SURVIVOR_NATURE_BEHAVIOUR)

public:
    // The family's own query: the definition as an event reaction, or null.
    virtual cSurvivorNatureEventReaction* AsEventReaction() { return nullptr; }
};

// Reports its base's type and answers its base's queries; it is told apart by AsEventReaction.
class cSurvivorNatureEventReaction : public cSurvivorNatureBehaviourItem {
public:
    using tBase = cSurvivorNatureBehaviourItem;
    static constexpr eItemQuery QUERY = ITEM_QUERY_NONE;
    cSurvivorNatureEventReaction* AsEventReaction() override { return this; }
    // The idle states' set, which OnlyIfIdling asks for.
    static constexpr int32_t IDLE_STATE_SET = 37;
    // Whether the reaction answers the event.
    bool Matches(const tSurvivorNatureEvent& event) const;
    // Posts the reaction on the NPC's status, maybe turning it hostile or giving it a new activity.
    void Apply(const tSurvivorNatureEvent& event) const;
    // It reports its base's type, but the class tests by name still see it.
    bool IsOfClass(uint32_t classNameHash) const override {
        return classNameHash == HashName("cSurvivorNatureEventReaction") || tBase::IsOfClass(classNameHash);
    }
    static constexpr float MIN_TIME_TO_POST = 5.0f;
    static constexpr int32_t FILTER_NONE = 0;
    static constexpr int32_t FILTER_EQUAL = 1;
    static constexpr int32_t FILTER_BETWEEN = 2;

    cSurvivorNatureEventReaction() { ApplyPropertyDefaults(*this); }
    void RegisterProperties() override { RegisterDeclaredProperties(*this); }
    // A reaction posted for less than 5 seconds is posted for 5.
    bool Finalise() override;
    // The event value test: none, equal to DataValue1, or strictly between the two values; any other
    // test never matches.
    bool PassesDataFilter(float value) const;

    template <typename V>
    void DeclareProperties(V& v) {
        v(PROPERTY_BOOL, "IsActive", mIsActive, true);
        v(PROPERTY_BOOL, "OnlyIfIdling", mOnlyIfIdling, false);
        v(PROPERTY_INT, "Event", mEvent, 0);
        v(PROPERTY_INT, "DataFilterOp1", mDataFilterOp1, 0);
        v(PROPERTY_FLOAT, "DataValue1", mDataValue1, 0.0f);
        v(PROPERTY_FLOAT, "DataValue2", mDataValue2, 0.0f);
        v(PROPERTY_BOOL, "IsArmedWithGun", mIsArmedWithGun, false);
        v(PROPERTY_INT, "ReactionAnim", mReactionAnim, -1);
        v(PROPERTY_INT, "ReactionLevel", mReactionLevel, 3);
        v(PROPERTY_BOOL, "RotateToFaceEvent", mRotateToFaceEvent, true);
        v(PROPERTY_FLOAT, "TimeToPost", mTimeToPost, 10.0f);
        v(PROPERTY_BOOL, "BecomeHostile", mBecomeHostile, false);
        v(PROPERTY_FLOAT, "HostileTimer", mHostileTimer, 2.5f);
        v(PROPERTY_BOOL, "SetNewBehaviour", mSetNewBehaviour, false);
        // No default of its own: 0 rather than whatever the memory held.
        v(PROPERTY_INT, "Behaviour", mBehaviour, 0);
    }

    bool mIsActive = true;
    bool mOnlyIfIdling = false;
    int32_t mEvent = 0;
    int32_t mDataFilterOp1 = 0;
    float mDataValue1 = 0.0f;
    float mDataValue2 = 0.0f;
    bool mIsArmedWithGun = false;
    int32_t mReactionAnim = -1;
    int32_t mReactionLevel = 3;
    bool mRotateToFaceEvent = true;
    float mTimeToPost = 10.0f;
    bool mBecomeHostile = false;
    float mHostileTimer = 2.5f;
    bool mSetNewBehaviour = false;
    int32_t mBehaviour = 0;
};

class cSurvivorNatureItem : public cBaseItem {
    GM_ITEM_CLASS(cSurvivorNatureItem, cBaseItem, "cSurvivorNatureItem", ITEM_QUERY_SURVIVOR_NATURE)

public:
    static constexpr int32_t MAX_BEHAVIOURS = 30;

    // The values a nature that is not the default may leave to it.
    enum eInherited : int32_t {
        INHERITED_AWARENESS_ARC,
        INHERITED_AWARENESS_RANGE,
        INHERITED_HEARING_RANGE,
        INHERITED_MELEE_ATTACK_DISTANCE,
        INHERITED_DELAY_BETWEEN_MELEE_ATTACKS,
        INHERITED_MINIMUM_DELAY_BETWEEN_MELEE_ATTACKS,
        INHERITED_MIN_SHOT_INTERVAL,
        INHERITED_MAX_SHOT_INTERVAL,
        INHERITED_RANGED_ENGAGEMENT_DISTANCE,
        INHERITED_RANGED_ATTACK_DISTANCE,
        INHERITED_MAX_DAMAGE_TO_PLAYER,
        INHERITED_RUN_SPEED_FACTOR,
        INHERITED_GUN_ACCURACY,
        INHERITED_COUNT
    };

    cSurvivorNatureItem() { ApplyPropertyDefaults(*this); }
    void RegisterProperties() override { RegisterDeclaredProperties(*this); }

    // Once: lists the nature behaviours and event reactions below it (at most 30), and gives every
    // nature of its parent's subtree that is not the default the first default one as its fallback.
    void Prepare();
    // The value when above 0; else the fallback's (inherited the same way), kept from then on. A
    // nature without a fallback keeps its own value.
    float GetInheritedValue(eInherited which);
    // Applies every listed event reaction that matches the event.
    void DispatchEvent(const tSurvivorNatureEvent& event);
    cSurvivorNatureItem* GetFallback() const { return mFallback; }
    int32_t GetBehaviourCount() const { return mBehaviourCount; }
    cSurvivorNatureBehaviourItem* GetBehaviour(int32_t index) const {
        return index >= 0 && index < mBehaviourCount ? mBehaviours[index] : nullptr;
    }

    template <typename V>
    void DeclareProperties(V& v) {
        v(PROPERTY_BOOL, "IsDefault", mIsDefault, false);
        v(PROPERTY_FLOAT, "AwarenessArc", mInherited[INHERITED_AWARENESS_ARC], -1.0f);
        v(PROPERTY_FLOAT, "AwarenessRange", mInherited[INHERITED_AWARENESS_RANGE], -1.0f);
        v(PROPERTY_FLOAT, "HearingRange", mInherited[INHERITED_HEARING_RANGE], -1.0f);
        v(PROPERTY_FLOAT, "MeleeAttackDistance", mInherited[INHERITED_MELEE_ATTACK_DISTANCE], -1.0f);
        v(PROPERTY_FLOAT, "DelayBetweenMeleeAttacks", mInherited[INHERITED_DELAY_BETWEEN_MELEE_ATTACKS], -1.0f);
        v(PROPERTY_FLOAT, "MinimumDelayBetweenMeleeAttacks",
          mInherited[INHERITED_MINIMUM_DELAY_BETWEEN_MELEE_ATTACKS], -1.0f);
        v(PROPERTY_FLOAT, "MinShotInterval", mInherited[INHERITED_MIN_SHOT_INTERVAL], -1.0f);
        v(PROPERTY_FLOAT, "MaxShotInterval", mInherited[INHERITED_MAX_SHOT_INTERVAL], -1.0f);
        v(PROPERTY_FLOAT, "RangedEngagementDistance", mInherited[INHERITED_RANGED_ENGAGEMENT_DISTANCE], -1.0f);
        v(PROPERTY_FLOAT, "RangedAttackDistance", mInherited[INHERITED_RANGED_ATTACK_DISTANCE], -1.0f);
        v(PROPERTY_FLOAT, "MaxDamageToPlayer", mInherited[INHERITED_MAX_DAMAGE_TO_PLAYER], -1.0f);
        v(PROPERTY_FLOAT, "RunSpeedFactor", mInherited[INHERITED_RUN_SPEED_FACTOR], -1.0f);
        v(PROPERTY_FLOAT, "GunAccuracy", mInherited[INHERITED_GUN_ACCURACY], -1.0f);
        v(PROPERTY_FLOAT, "TimeBetweenEmote", mTimeBetweenEmote, 1.0f);
        v(PROPERTY_FLOAT, "DistressDist", mDistressDist, 10.0f);
        v(PROPERTY_FLOAT, "TimeForReactionWhenTargeted", mTimeForReactionWhenTargeted, 15.0f);
        v(PROPERTY_FLOAT, "DamagePctForDefection", mDamagePctForDefection, 25.0f);
        v(PROPERTY_FLOAT, "DamageTimeForDefection", mDamageTimeForDefection, 30.0f);
        v(PROPERTY_FLOAT, "EnemyProximityToEmote", mEnemyProximityToEmote, 5.0f);
    }

    bool mIsDefault = false;
    float mInherited[INHERITED_COUNT] = {};
    float mTimeBetweenEmote = 1.0f;
    float mDistressDist = 10.0f;
    float mTimeForReactionWhenTargeted = 15.0f;
    float mDamagePctForDefection = 25.0f;
    float mDamageTimeForDefection = 30.0f;
    float mEnemyProximityToEmote = 5.0f;
    float mFixedValue = 60.0f;

private:
    cSurvivorNatureItem* mFallback = nullptr;
    cSurvivorNatureBehaviourItem* mBehaviours[MAX_BEHAVIOURS] = {};
    int32_t mBehaviourCount = 0;
    bool mPrepared = false;
};
