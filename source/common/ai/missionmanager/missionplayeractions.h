// The mission objects that speak to the player and change the player's world: raised dialogs and HUD
// messages, the bystanders' ambient remarks, and the numbered player-state switch.
#pragma once

#include <cstdint>

#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/math.h"
#include "library/systemlib/common/stringname.h"
#include "source/common/ai/missionmanager/missionactions.h"
#include "source/common/assets/assetproperty.h"

class cGameActor;

// One interface request: a named front-end dialog, a full-screen tutorial, or the first of the
// key-item, slate, time-slate, ticker and HUD-switch messages that is set.
class cMissionRaiseDialog : public cMissionAction {
public:
    GM_MISSION_ACTION_KIND(cMissionRaiseDialog, cMissionAction)
    static constexpr int32_t NO_TUTORIAL = 28;
    static constexpr int32_t AV_SAVE_REQUEST = 7;
    static constexpr int32_t AV_KEY_ITEM = 19;
    static constexpr int32_t AV_TIME_SLATE = 101;
    static constexpr int32_t AV_TICKER = 102;
    static constexpr int32_t AV_TIME_UNTIL_RESCUE = 105;
    static constexpr int32_t AV_SMALL_SLATE = 122;
    static constexpr int32_t AV_BIKE_PARTS_SCREEN = 153;
    static constexpr int32_t AV_HIDE_QUELLIX_COUNTER = 154;
    static constexpr int32_t FE_EVENT_DIALOG = 3;
    static constexpr int32_t FE_DIALOG_CHANNEL = 0;
    static constexpr int32_t TICKER_TUTORIAL = 21;

    void Execute(cScene* scene, const cMissionActionExecuteBroadcastEvent& record) override;

    template <typename V>
    void DeclareProperties(V& v) {
        v(PROPERTY_STRING, "DialogName", mDialogName, "");
        v(PROPERTY_INT, "FullScreen_TutorialID", mFullScreenTutorialID, NO_TUTORIAL);
        v(PROPERTY_INT, "Key_Item", mKeyItem, 0);
        v(PROPERTY_INT, "Mission_Message", mMissionMessage, 0);
        v(PROPERTY_INT, "Mission_Message_Color", mMissionMessageColor, 0);
        v(PROPERTY_BOOL, "Use_Small_Slate", mUseSmallSlate, false);
        v(PROPERTY_INT, "Time_slate", mTimeSlate, 0);
        v(PROPERTY_BOOL, "TriggerSave", mTriggerSave, false);
        v(PROPERTY_INT, "Mission_Ticker", mMissionTicker, 0);
        v(PROPERTY_INT, "Mission_Ticker_PC", mMissionTickerPC, 0);
        v(PROPERTY_BOOL, "TickerTutorial", mTickerTutorial, false);
        v(PROPERTY_FLOAT, "TickerTutorial_Time", mTickerTutorialTime, 0.0f);
        v(PROPERTY_BOOL, "Show_Black_Background", mShowBlackBackground, false);
        v(PROPERTY_BOOL, "Hide_Black_Background", mHideBlackBackground, false);
        v(PROPERTY_BOOL, "bring_up_bikeparts_screen", mBringUpBikePartsScreen, false);
        v(PROPERTY_BOOL, "hide_quellix_counter", mHideQuellixCounter, false);
        v(PROPERTY_BOOL, "show_time_until_rescue", mShowTimeUntilRescue, false);
    }
    cStringName mDialogName;
    int32_t mFullScreenTutorialID = NO_TUTORIAL;
    int32_t mKeyItem = 0;
    int32_t mMissionMessage = 0;
    int32_t mMissionMessageColor = 0;
    bool mUseSmallSlate = false;
    int32_t mTimeSlate = 0;
    bool mTriggerSave = false;
    int32_t mMissionTicker = 0;
    int32_t mMissionTickerPC = 0;
    bool mTickerTutorial = false;
    float mTickerTutorialTime = 0.0f;
    bool mShowBlackBackground = false;
    bool mHideBlackBackground = false;
    bool mBringUpBikePartsScreen = false;
    bool mHideQuellixCounter = false;
    bool mShowTimeUntilRescue = false;
};

// One background remark: a line and its speaker, timed by the length of its text.
class cMissionAmbientNPCDialog : public cMissionAction {
public:
    GM_MISSION_ACTION_KIND(cMissionAmbientNPCDialog, cMissionAction)
    static constexpr int32_t LINE_MODE = 4;
    // Only on the machine of the event's player: the line plays and its clock starts.
    void Execute(cScene* scene, const cMissionActionExecuteBroadcastEvent& record) override;
    // Called by the sequencer: the remark's clock; once past its duration it is finished.
    void UpdatePending(cScene* scene, float frameTime) override;
    // (characters / 6, whole) x 0.45 + 1 seconds.
    static float DurationOf(int32_t characters);

    template <typename V>
    void DeclareProperties(V& v) {
        v(PROPERTY_INT, "Dialogue0", mDialogue0, 0);
        v(PROPERTY_INT, "SpeakerID0", mSpeakerID0, 0);
    }
    int32_t mDialogue0 = 0;
    int32_t mSpeakerID0 = 0;
    int32_t mLine = 0;
    bool mFinished = false;
    float mDuration = 0.0f;
    float mElapsed = 0.0f;
};

// Plays the remarks of bystanders near a place, one at a time, to a player standing between the stop
// and start radii.
class cMissionNPCAmbientDialogSequencer : public cMissionAction {
public:
    GM_MISSION_ACTION_KIND(cMissionNPCAmbientDialogSequencer, cMissionAction)
    static constexpr int32_t NUM_PLAYERS = 4;
    static constexpr int32_t EVERY_PLAYER = 4;
    static constexpr float AUDIENCE_RADIUS = 10.0f;
    static constexpr int32_t PICK_TRIES = 3;
    static constexpr int32_t CHECKED_REMARKS = 16;
    static constexpr int32_t REMARK_ACTION = 5;
    static constexpr int32_t BUSY_ACTIVITY = 21;

    // Registers and becomes active. Children of another class are reported and skipped; a sequencer
    // without children is reported and plays nothing.
    void Execute(cScene* scene, const cMissionActionExecuteBroadcastEvent& record) override;
    void UpdatePending(cScene* scene, float frameTime) override;
    // The player's timer is zeroed and, on the player's own machine, the remark plays; index 4 does
    // this for every active player.
    void StartRemark(cScene* scene, cMissionAmbientNPCDialog* remark, int32_t player);
    // The remark children, in order.
    int32_t CountRemarks() const;
    cMissionAmbientNPCDialog* GetRemark(int32_t index) const;
    // Whether the speaker of every one of the first 16 remarks is present and free to talk.
    bool AreSpeakersAvailable(cScene* scene) const;

    template <typename V>
    void DeclareProperties(V& v) {
        v(PROPERTY_VECTOR, "Position", mPosition, COORD3());
        v(PROPERTY_FLOAT, "DialogStartRadius", mDialogStartRadius, 6.0f);
        v(PROPERTY_FLOAT, "DialogStopRadius", mDialogStopRadius, 3.0f);
        v(PROPERTY_FLOAT, "DialogCycleInterval", mDialogCycleInterval, 0.0f);
    }
    COORD3 mPosition;
    float mDialogStartRadius = 6.0f;
    float mDialogStopRadius = 3.0f;
    float mDialogCycleInterval = 0.0f;
    bool mActive = false;
    float mTimers[NUM_PLAYERS] = {};
    int32_t mDialogCount = 0;
    cMissionAmbientNPCDialog* mPlaying = nullptr;
    cMissionAmbientNPCDialog* mLastFinished = nullptr;

private:
    void StartPlaying(cScene* scene, cMissionAmbientNPCDialog* remark, int32_t player);
};

// The mission designers' general switch: "VardoState" picks one of 79 operations on the player, the
// progress record, the survivors, the safe house, the mission manager and program-wide switches.
class cMissionSetVardoState : public cMissionAction {
public:
    GM_MISSION_ACTION_KIND(cMissionSetVardoState, cMissionAction)
    static constexpr int32_t NUM_CODES = 79;
    static constexpr int32_t KEY_ITEM_WITH_SOUND = 85001;
    static constexpr int32_t AV_KEY_ITEM = 19;
    static constexpr int32_t CASUAL_IDLE_STATE = 62;
    static constexpr int32_t IDLE_LAYER = 3;
    static constexpr float REVIVED_HEALTH = 10.0f;
    static constexpr uint32_t TRANSFORM_HELD_ANIMATION = 0x4000000;
    static constexpr uint32_t TRANSFORM_HELD = 0x4000;
    static constexpr uint32_t TRANSFORM_LIVE = 0x80000;
    static constexpr uint32_t GIVE_FLAGS = 0x0001;
    static constexpr uint32_t GIVE_FLAGS_BROKEN_BIKE = 0x8001;
    static constexpr float PLAYER_FACTOR_SCALE = 0.01f;
    // Code 46: the garage's own bike and the mode it is made in.
    static constexpr const char* GARAGE_BIKE = "UltimateFanBike";
    static constexpr int32_t GARAGE_BIKE_MODE = 3;
    // Code 72: the grappling zombie's blow.
    static constexpr int32_t GRAPPLE_HIT_ATTACK = 29;
    static constexpr int32_t GRAPPLE_HIT_REACTION = 27;
    static constexpr float GRAPPLE_HIT_DAMAGE = 1.0f;
    // The tracker's ranges the size codes are held to.
    static constexpr int32_t MIN_HEALTH_BLOCKS = 4;
    static constexpr int32_t MAX_HEALTH_BLOCKS = 12;
    static constexpr int32_t MIN_INVENTORY_SLOTS = 4;
    static constexpr int32_t MAX_INVENTORY_SLOTS = 12;
    static constexpr int32_t MIN_ATTACK_BARS = 1;
    static constexpr int32_t MAX_ATTACK_BARS = 7;
    static constexpr int32_t MIN_RANGED_BARS = 1;
    static constexpr int32_t MAX_RANGED_BARS = 5;

    void Execute(cScene* scene, const cMissionActionExecuteBroadcastEvent& record) override;
    // Code 17 only: seats player L in the vehicle of the prop named by "Item", then leaves the table.
    void UpdatePending(cScene* scene, float frameTime) override;

    // The event code 61 sends for the current item's name (none: "NoPartsPlaced").
    static const char* BikePartEvent(const char* itemName);
    // The locator a placed gift moves to, by its item name.
    static const char* GiftLocator(const char* itemName);

    template <typename V>
    void DeclareProperties(V& v) {
        v(PROPERTY_INT, "VardoState", mVardoState, 0);
        v(PROPERTY_INT, "Value", mValue, 0);
        v(PROPERTY_STRING, "Item", mItem, "");
    }
    int32_t mVardoState = 0;
    int32_t mValue = 0;
    cStringName mItem;

private:
    void GiveItem(cScene* scene, cGameActor* player);
    void PlaceGift(cScene* scene, cGameActor* player);
    void AbandonStory(cScene* scene);
    void SendBikePartEvent(cScene* scene, cGameActor* player);
    // Code 17: the player takes a free seat of the named prop's vehicle, letting go of a carried NPC.
    void SeatInVehicle(cScene* scene, cGameActor* player);
};

