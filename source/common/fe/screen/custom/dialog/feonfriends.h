// The friends dialog: the active user's platform friends in the "Friends" table, the invite, view and
// party buttons, and the "no friends" text while the list is empty. It raises the synchroniser's
// friends-dialog flag while it is open and leaves while a cinematic plays in a level.
#pragma once

#include <cstdint>

#include "source/common/fe/fesynchronizer.h"
#include "source/common/fe/fetablesources.h"

class cFEWidget;
class cFETable;

// What the dialog reads of the game and the platform; the tests give their own.
class cFEFriendsDialogWorld {
public:
    virtual ~cFEFriendsDialogWorld() = default;
    virtual int32_t GetFlow();
    virtual bool IsCinematicActive();
    // The user's privilege to join a session or take an invitation.
    // The platform's privileges are not built: the one local user holds them.
    virtual bool HasJoinPrivilege() { return true; }  // neutral until online sessions
    virtual bool IsTestingPeerToPeer();
};

class cFEOnFriends : public cFESyncedScreen {
public:
    static constexpr int32_t INPUT_EXIT = 20;
    static constexpr int32_t INPUT_JOIN = 22;
    static constexpr int32_t INPUT_GAMERCARD = 23;
    // The exit request the dialog leaves by.
    static constexpr int32_t EXIT_CODE = 0;
    static constexpr int32_t EXIT_VALUE = 16;
    static constexpr int32_t SCREEN_IG_OVERLAY = 20;

    // The world the dialogs read; null puts back the game's.
    static void SetWorld(cFEFriendsDialogWorld* world);

    ~cFEOnFriends() override;
    bool Init() override;
    bool Update() override;
    bool HandleInput(int32_t inputCode, int32_t slot) override;
    bool HandleEvent(const tFEEventRecord& event, uint32_t flags) override;
    // The table's column sources: the "Friends" scope's columns, owned by the dialog.
    void* CreateDataProvider(uint32_t scope, uint32_t name, int32_t param) override;

    bool HasLeft() const { return mLeft; }

private:
    void Leave();

    cFETable* mTable = nullptr;
    cFEWidget* mSendInvite = nullptr;
    cFEWidget* mViewInvite = nullptr;
    cFEWidget* mViewInviteText = nullptr;
    cFEWidget* mPartyButton = nullptr;
    cFEWidget* mNoFriends = nullptr;
    // Counts the friends for the "no friends" text, whatever columns the layout binds.
    cFEFriendsColumnSource mCounter{cFEFriendsColumnSource::INDEX};
    cFEFriendsColumnSource* mSources[cFEFriendsColumnSource::NUM_COLUMNS] = {};
    bool mLeft = false;
};
