// The health plates over the world: the co-op partner's (with the revive count-down and the door
// icon), the NPCs of the registry, the party's held props, the missions' protected props and the other
// players of the show and the arena. A plate whose target is off screen becomes an edge marker with an
// arrow and a live portrait; party entries without a position stack in a corner list.
#pragma once

#include <cstdint>

#include "library/frontendlib/common/fescreen.h"
#include "library/systemlib/common/math.h"
#include "source/common/ai/avmanager/avevent.h"

class cFEText;
class cFEWidget;

// What the plates read of the game: one frame's targets with the answers of their rules, the camera's
// projection, the portraits' views and the partner's marker.
class cHudNpcWorld {
public:
    static constexpr int32_t NUM_NPCS = 10;
    static constexpr int32_t NUM_PROPS = 5;
    static constexpr int32_t NUM_PARTY_PROPS = 10;
    static constexpr int32_t NUM_PLAYERS = 4;

    struct tPartner {
        const void* mActor = nullptr;
        const char* mName = nullptr;  // the peer's name
        COORD3 mPosition{0.0f, 0.0f, 0.0f};
        COORD3 mHead{0.0f, 0.0f, 0.0f};
        bool mInView = false;  // inside the main camera's view
        float mHealth = 0.0f;
        float mMaxHealth = 0.0f;
        bool mDowned = false;
        float mRevive = 0.0f;
        // The local player's party exit: whether it applies and its answer.
        bool mExitApplies = false;
        bool mExitAnswer = false;
    };
    struct tNpc {
        const void* mActor = nullptr;
        bool mPresent = false;
        bool mActive = false;
        bool mDead = false;
        int32_t mStatusState = 0;
        int32_t mTypeId = 0;
        const char* mName = nullptr;  // the type's display name; null without one
        COORD3 mPosition{0.0f, 0.0f, 0.0f};
        COORD3 mHead{0.0f, 0.0f, 0.0f};
        bool mInView = false;
        bool mScreened = false;
        bool mPartyMember = false;
        bool mFollowsPlayer = false;
        bool mAtPartyExit = false;  // at an exit that needs the whole party
        float mBaseAlpha = 1.0f;
        // Ground-plane distances from the player over which the plate fades out.
        float mFadeStart = 1.0e9f;
        float mFadeOut = 1.0e9f;
        float mHealth = 0.0f;
        float mMaxHealth = 0.0f;
    };
    struct tPartyProp {
        const void* mProp = nullptr;
        const char* mName = nullptr;  // the type's display name
        float mHealth = 0.0f;
        float mMaxHealth = 0.0f;
    };
    struct tProp {
        const void* mProp = nullptr;
        const char* mItemName = nullptr;  // the prop's type name ("merc_van" and its damaged stage)
        const char* mName = nullptr;      // the prop's name string
        COORD3 mPosition{0.0f, 0.0f, 0.0f};
        float mHeight = 0.0f;
        float mHealth = 0.0f;
        float mMaxHealth = 0.0f;
        // The sphere test from the main camera to the prop met nothing.
        bool mSightClear = false;
    };
    struct tPlayer {
        const void* mActor = nullptr;
        const char* mName = nullptr;  // the minigame's display name for the player
        COORD3 mPosition{0.0f, 0.0f, 0.0f};
        COORD3 mHead{0.0f, 0.0f, 0.0f};
        bool mInView = false;
        bool mHidden = false;
    };
    struct tFrame {
        COORD3 mPlayerPosition{0.0f, 0.0f, 0.0f};
        int32_t mLevel = -1;
        // Battle 16's state: the special NPC 50310 shows while it is 1.
        int32_t mBattleState = 0;
        bool mOnlineCoop = false;
        tPartner mPartners[NUM_PLAYERS - 1];
        int32_t mPartnerCount = 0;
        tNpc mNpcs[NUM_NPCS];
        int32_t mNpcCount = 0;
        tPartyProp mPartyProps[NUM_PARTY_PROPS];
        int32_t mPartyPropCount = 0;
        tProp mProps[NUM_PROPS];
        int32_t mPropCount = 0;
        // The other players, by slot, for the show (minigame state 5) and the arena minigames.
        bool mShowRunning = false;
        bool mArena = false;
        tPlayer mPlayers[NUM_PLAYERS];
    };

    virtual ~cHudNpcWorld() = default;
    virtual void Listen(cAVListener* listener, bool on) = 0;
    // This frame's targets, kept by the world until its next call; null without a game to show.
    virtual const tFrame* GetFrame() = 0;
    // The point through the front end's camera: screen fractions x, y (y down), depth z and w.
    virtual void Project(const COORD3& point, float out[4]) = 0;
    virtual float GetSeconds() = 0;
    // Object view 5 + n is pointed at the subject and the look-at point; its texture, -1 without one.
    virtual int32_t SetPortrait(int32_t view, const void* subject, const COORD3& lookAt) = 0;
    // The partner's projected marker, or its flag cleared when the plate is off screen.
    virtual void SetHudMarker(const void* partner, const float position[4]) = 0;
    virtual void ClearHudMarker(const void* partner) = 0;
    // The NPC's type record is marked as seen on the HUD in the level.
    virtual void MarkSeenOnHud(const void* npc, int32_t level) = 0;
};

class cFEIGHudNPC : public cFECustomScreen, public cAVListener {
public:
    static constexpr int32_t SCREEN_ID = 46;  // layout "hud_npc"
    static constexpr int32_t NUM_NPC_PLATES = 10;
    static constexpr int32_t NUM_PROP_PLATES = 5;
    static constexpr int32_t NUM_ARROWS = 4;
    static constexpr int32_t MAX_PORTRAITS = 9;
    static constexpr int32_t FIRST_PORTRAIT_TARGET = 42;
    static constexpr int32_t FIRST_PORTRAIT_VIEW = 5;
    static constexpr int32_t NAME_LENGTH = 64;
    static constexpr float DRAIN_DELAY = 0.5f;
    static constexpr float DRAIN_RATE = 50.0f;
    static constexpr const char* MISSING_NAME = "Missing Name";

    enum eMode : int32_t { MODE_ON_SCREEN = 0, MODE_EDGE = 1, MODE_CORNER = 2 };
    enum eArrow : int32_t { ARROW_BOTTOM = 0, ARROW_RIGHT = 1, ARROW_LEFT = 2, ARROW_TOP = 3 };

    // One plate's placement.
    struct tPlateRecord {
        bool mIsPartner = false;
        bool mIsProp = false;
        int32_t mMode = MODE_ON_SCREEN;
        int32_t mIndex = 0;
        const char* mName = nullptr;
        float mX = 0.0f;
        float mY = 0.0f;
        float mZ = 0.0f;
        float mW = 1.0f;
        float mHealth = 100.0f;
        float mAlpha = 1.0f;
        const void* mTarget = nullptr;
        COORD3 mLookAt{0.0f, 0.0f, 0.0f};  // the portrait's look-at point
        bool mDoor = false;
        bool mDowned = false;
    };
    // A red meter falling after its value.
    struct tDrain {
        bool mDraining = false;
        float mStartTime = 0.0f;
        float mStartValue = 0.0f;
        float mLastValue = 0.0f;
    };
    struct tEdgePoint {
        float mX = 0.0f;
        float mY = 0.0f;
        int32_t mArrow = ARROW_BOTTOM;
    };

    cFEIGHudNPC() = default;
    ~cFEIGHudNPC() override;

    static void SetDefaultWorld(cHudNpcWorld* world) { sDefaultWorld = world; }

    bool Init() override;
    bool Update() override { return true; }
    void PreRender() override;
    void OnAVEvent(const tAVEvent* event) override;

    void DrawPlate(const tPlateRecord& record);
    // The point on the border rectangle 0.15..0.85 by 0.2..0.85 and the arrow towards the target.
    static tEdgePoint ClampToEdge(float x, float y, float z);
    // The point projected (x, y, depth, w into point) lies outside the screen or behind the camera.
    bool IsOffScreen(const COORD3& worldPos, float point[4]);
    // A player plate's alpha and an on-screen plate's lift by squared ground distance.
    static float DistanceAlpha(float d2);
    static float DistanceLift(float d2, float top);

    bool IsDowned() const { return mDowned; }
    float GetReviveThreshold() const { return mReviveThreshold; }
    int32_t GetPortraitCount() const { return mPortraitCount; }
    int32_t GetCornerCount() const { return mCornerCount; }
    float GetPlateHeight() const { return mPlateHeight; }
    // The target a plate shows this frame (null when hidden); -1 is the partner.
    const void* GetNpcTarget(int32_t plate) const;
    const void* GetPropTarget(int32_t plate) const;

private:
    struct tPlateWidgets {
        cFEWidget* mPlate = nullptr;
        cFEWidget* mRed = nullptr;
        cFEWidget* mMeter = nullptr;
        cFEText* mName = nullptr;
        cFEWidget* mArrows[NUM_ARROWS] = {};
        cFEWidget* mPortrait = nullptr;
        cFEWidget* mFrame = nullptr;
        cFEWidget* mDoor = nullptr;
        char mNameBuffer[NAME_LENGTH] = {};
        const char* mNameSource = nullptr;  // the text the buffer was last copied from
        tDrain mDrain;
        const void* mShown = nullptr;
        const void* mLast = nullptr;
        // The states this screen gave the plate: a state goes down the whole plate, so it is set only
        // when it changes.
        uint32_t mDisplayState = 0;
        bool mCorner = false;
    };

    void BindPlate(tPlateWidgets& plate, cFEWidget* root, bool portrait);
    void HideAll();
    static void SetDisplayState(tPlateWidgets& plate, uint32_t state);
    static void SetCorner(tPlateWidgets& plate, bool on);
    tPlateWidgets* PlateOf(const tPlateRecord& record);
    void SetMeters(tPlateWidgets& plate, const tPlateRecord& record, bool prop);
    void SetAnimations(bool playOnce, uint32_t finalState);
    void UpdatePartner(const cHudNpcWorld::tFrame& frame);
    void UpdateNpcs(const cHudNpcWorld::tFrame& frame);
    void UpdatePartyProps(const cHudNpcWorld::tFrame& frame);
    void UpdateProps(const cHudNpcWorld::tFrame& frame);
    void UpdateShowPlayers(const cHudNpcWorld::tFrame& frame);
    void UpdateArenaPlayers(const cHudNpcWorld::tFrame& frame);
    // The head through the camera, lifted and moved by the plate's half-height and quarter-width.
    void PlaceOverHead(const COORD3& head, float lift, float out[4]);
    void LiftOverHead(float lift, float point[4]) const;

    cHudNpcWorld* mWorld = nullptr;
    bool mListening = false;
    tPlateWidgets mPartner;
    cFEWidget* mReviveIcon = nullptr;
    cFEWidget* mAnimations[3] = {};
    cFEWidget* mHeart = nullptr;
    tPlateWidgets mNpcPlates[NUM_NPC_PLATES];
    tPlateWidgets mPropPlates[NUM_PROP_PLATES];
    bool mArenaTrimmed = false;

    float mPlateHeight = 0.0f;
    float mPlateHalfHeight = 0.0f;
    float mPlateQuarterWidth = 0.0f;
    int32_t mCornerCount = 0;
    int32_t mPortraitCount = 0;
    bool mDowned = false;
    float mReviveThreshold = 0.0f;

    static inline cHudNpcWorld* sDefaultWorld = nullptr;
};
