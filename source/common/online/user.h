// One local player as the online side knows it: its account, its view of the session client, its
// friends, its matchmaker and its sync tracker, and whether the session it plays in is co-op.
#pragma once

#include <cstdint>

#include "source/common/online/on_events/eventbroadcaster.h"

class cP2PClient;
class cTimerManager;
class cUser;

// The active user's sync tracker: whether a prop sync check is pending and whether one failed.
class cSyncTracker {
public:
    // When no check is pending, marks one pending and starts it; false when one was pending. The
    // session's comparison of the machines' props is not built (online sessions): until it is, a
    // started check ends at once, and only a failure set from outside stands.
    bool RequestPropSyncCheck();
    bool IsPropSyncCheckPending() const { return mPending; }
    bool HasPropSyncFailed() const { return mFailed; }
    void SetPropSyncFailed(bool failed) { mFailed = failed; }
    void SetPropSyncCheckPending(bool pending) { mPending = pending; }
    void Reset() { mPending = mFailed = false; }

private:
    bool mPending = false;
    bool mFailed = false;
};

// A user's name and 64-bit id as the online service knows them.
struct tUserProfile {
    char mName[32] = {};
    uint64_t mId = 0;
};

// The user's account on the platform: its sign-in and its profile. The platform's sign-in is not
// built (online sessions): a local user is signed in locally, never to the online service.
class cUserAccount {
public:
    explicit cUserAccount(int32_t index) : mIndex(index) {}
    bool IsSignedInOnline() const { return mSignedInOnline; }
    bool IsSignedIn(bool allowLocal) const { return mSignedInOnline || (allowLocal && mSignedInLocally); }
    int32_t GetIndex() const { return mIndex; }
    void SetProfile(const tUserProfile& profile) { mProfile = profile; }
    const tUserProfile& GetProfile() const { return mProfile; }
    void OnSignOut() { mSignedInOnline = false; }

private:
    int32_t mIndex;
    bool mSignedInOnline = false;
    bool mSignedInLocally = true;
    tUserProfile mProfile;
};

// The user's friends. The platform's friends list is not built (online sessions): nobody is a friend.
class cFriendsManager {
public:
    void Start() { mRunning = true; }
    void Stop() { mRunning = false; }
    bool IsRunning() const { return mRunning; }
    // The friend whose offer to join is being answered; none until the platform's list exists.
    bool FindsOfferingFriend() const { return false; }

private:
    bool mRunning = false;
};

// The user's matchmaking: the platform game session it offers or joins and how others may join it.
class cMatchMaker : public cEventListener {
public:
    static constexpr uint32_t EVENT_MASK = 0x25;  // external, resource and timer events
    static constexpr int32_t GAME_TYPE_MINIGAME = 0;
    static constexpr int32_t GAME_TYPE_COOP = 1;
    static constexpr int32_t GAME_TYPE_NONE = 2;

    cMatchMaker(cUser* user, cEventBroadcaster* broadcaster, cTimerManager* timers);
    ~cMatchMaker() override;
    cMatchMaker(const cMatchMaker&) = delete;
    cMatchMaker& operator=(const cMatchMaker&) = delete;
    // It listens for the broadcaster's slot only: its own events change nothing.
    void HandleEvent(cNetEvent&) override {}
    // The platform side of a session ends: the lifetime of its platform game session is over.
    void HandleNormalClose();

    // The platform game session: none until the platform's sessions exist.
    bool HasGameSession() const { return mHasGameSession; }
    void SetGameSession(bool made) { mHasGameSession = made; }
    int32_t GetGameType() const { return mGameType; }
    void SetGameType(int32_t type) { mGameType = type; }
    int32_t GetJoinState() const { return mJoinState; }
    int32_t GetAccessState() const { return mAccessState; }
    void SetAccessState(int32_t state) { mAccessState = state; }
    int32_t GetSlotType() const { return mSlotType; }
    int32_t GetState() const { return mState; }

private:
    cUser* mUser;
    cEventBroadcaster* mBroadcaster;
    cTimerManager* mTimers;
    bool mHasGameSession = false;
    uint8_t mFlag = 0;
    int32_t mGameType = GAME_TYPE_NONE;
    int32_t mWord = -1;
    int32_t mJoinState = 0;
    uint8_t mSecondFlag = 0;
    int32_t mSecondWord = 0;
    int32_t mAccessState = 0;
    int32_t mSlotType = -1;
    int32_t mState = 3;
    int32_t mListenerSlot = -1;
};

// What the online object gives a user: its session client, the broadcaster and timers its matchmaker
// listens with, and the index of the active user.
struct tUserModules {
    cP2PClient* mClient = nullptr;
    cEventBroadcaster* mEventBroadcaster = nullptr;
    cTimerManager* mTimerManager = nullptr;
};

// A local user of the online service. The platform user derives from it and answers the platform's
// operations.
class cUser {
public:
    explicit cUser(int32_t index = 0) : mAccount(index) {}
    virtual ~cUser();
    cUser(const cUser&) = delete;
    cUser& operator=(const cUser&) = delete;

    // Its modules, each skipped everywhere when it cannot be made.
    void SetModules(const tUserModules& modules);
    // Its friends start once the online object has given it its modules.
    void Start();
    // Its frame: the account, the client's pulse while it is the active user, then its modules.
    virtual void Update(float seconds);
    // Before it goes: the client forgets it, a signed-in user signs out, its modules go.
    virtual void Release();
    // The user signed out: its friends and account stop, and the active user's session quits in the
    // next frame.
    virtual void OnSignOut();
    // The platform's access state 0, 1 or 2 becomes the matchmaker's 0, 2 or 1; a change in a session
    // of fewer than two players quits it when mayQuit is set.
    void SetAccessState(int32_t state, bool mayQuit);
    // Whether an offer to join this user's session can be taken, and whether this user can offer one.
    bool CanAcceptJoin() const;
    bool CanOfferJoin() const;

    bool IsSignedInOnline() const { return mAccount.IsSignedInOnline(); }
    bool IsSignedIn(bool allowLocal) const { return mAccount.IsSignedIn(allowLocal); }
    int32_t GetIndex() const { return mAccount.GetIndex(); }
    void SetProfile(const tUserProfile& profile) { mAccount.SetProfile(profile); }
    const tUserProfile& GetProfile() const { return mAccount.GetProfile(); }
    cP2PClient* GetP2PClient() const { return mClient; }
    void SetP2PClient(cP2PClient* client) { mClient = client; }
    cFriendsManager* GetFriendsManager() const { return mFriendsManager; }
    cMatchMaker* GetMatchMaker() const { return mMatchMaker; }
    cSyncTracker& GetSyncTracker() { return mSyncTracker; }

    // ---- Answered by the platform user ----
    virtual void FinishVoice() = 0;
    // The game type of the session the user takes part in; false when the platform does not know it.
    virtual bool GetSessionGameType(int32_t* type) = 0;

    bool IsCOOP() const { return mCoop; }
    void SetCOOP(bool coop) { mCoop = coop; }
    // The controller the user plays with (the one that pressed start, or took an invitation).
    int32_t GetControllerIndex() const { return mControllerIndex; }
    void SetControllerIndex(int32_t controller) { mControllerIndex = controller; }

private:
    bool IsActive() const;

    cUserAccount mAccount;
    cP2PClient* mClient = nullptr;
    cFriendsManager* mFriendsManager = nullptr;
    cMatchMaker* mMatchMaker = nullptr;
    cSyncTracker mSyncTracker;
    bool mCoop = false;
    int32_t mControllerIndex = 0;
};

// The one local user of a build without the platform's users: no voice to finish, no platform session
// to ask.
class cGenericUser final : public cUser {
public:
    using cUser::cUser;
    void FinishVoice() override {}
    bool GetSessionGameType(int32_t*) override { return false; }
};
