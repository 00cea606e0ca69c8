// The golf booth microgame.
#include "source/common/ai/economyai/mggolfbooth.h"

#include <algorithm>
#include <cmath>

#include "library/renderlib/common/renderobject.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/hash.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/economyai/economyai.h"
#include "source/common/ai/economyai/microgamehandlerservices.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/microgame.h"
#include "source/common/ai/environmentmanager/playerweapon.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/scene.h"
#include "library/frontendlib/common/fepackmanager.h"
#include "source/common/fe/fescreen.h"

namespace {

cAIManager* AIOf(cScene* scene) { return scene != nullptr ? scene->GetAIManager() : nullptr; }

cEnvironmentManager* EnvironmentOf(cScene* scene) {
    cAIManager* ai = AIOf(scene);
    return ai != nullptr ? ai->GetEnvironmentManager() : nullptr;
}

void PlaySound(const char* name) { GetMicroGameHandlerServices().PostAudioEvent(name, nullptr, 0); }

// The screen's animation of each grade.
constexpr const char* GRADE_ANIMATIONS[] = {"BadAnim", "OKAnim", "GoodAnim", "HoleInOne"};

}  // namespace

// Intervals include both ends, so a value on a shared bound takes the grade of the earlier one. A
// value in no interval is graded bad. The loop stops one short of NUM_BOUNDS because each interval
// also reads the next bound.
int32_t cGolfBoothHandler::GradeOf(int32_t level, float meter) {
    const float* row = TIMING[std::clamp(level, 0, 2)];
    // The first interval that holds the value: level 1's row is not ascending at q8 and q9, and the
    // first interval still decides there.
    for (int32_t i = 0; i + 1 < NUM_BOUNDS; ++i)
        if (row[i] <= meter && meter <= row[i + 1]) return GRADES[i];
    return GRADE_BAD;
}

// The bands climb from 0 to 5 and fall back to 0 across the row. Bound 6 is left out because it
// lies within the top band, between bounds 5 and 7. Upper bounds are exclusive here, unlike in
// GradeOf, and the top level has no bands, so it reports 0.
int32_t cGolfBoothHandler::BandOf(int32_t level, float meter) {
    if (level >= TOP_LEVEL) return 0;
    const float* q = TIMING[std::max(level, 0)];
    if (meter < q[1]) return 0;
    if (meter < q[2]) return 1;
    if (meter < q[3]) return 2;
    if (meter < q[4]) return 3;
    if (meter < q[5]) return 4;
    if (meter < q[7]) return 5;
    if (meter < q[8]) return 4;
    if (meter < q[9]) return 3;
    if (meter < q[10]) return 2;
    if (meter < q[11]) return 1;
    return 0;
}

// Without an economy the level is 0.
int32_t cGolfBoothHandler::GetLevel() const {
    // A kept value from a save or a peer is clamped before it indexes the tables.
    return std::clamp(mEconomy != nullptr ? mEconomy->GetMicroGameValue(cEconomyAI::KIND_GOLF_BOOTH) : 0, 0, TOP_LEVEL);
}

void cGolfBoothHandler::Reset() {
    // This must come before the assignment, which wipes the screen pointer and the pack flag;
    // afterwards the screen could not be destroyed nor the pack unloaded.
    ReleaseScreen();
    *this = cGolfBoothHandler();
}

void cGolfBoothHandler::Start(cEconomyAI& economy, cDynamicProp* prop, cGameActor* actor) {
    cMicroGameHandler::Start(economy, prop, actor);
    // The previous game's club is dropped first because SpawnClub can return without setting
    // either member, for a remote actor or a missing item.
    mClub.Clear();
    mClubId = -1;
    if (actor != nullptr) SpawnClub(*actor);
    mShot = 0;
    // Set even when no club was requested; Update then finds none and the game runs on without it.
    mClubPending = true;
    mFirstStart = true;
    mSwingState = SWING_READY;
    std::fill(std::begin(mMeter), std::end(mMeter), 0.0f);
    std::fill(std::begin(mGrade), std::end(mGrade), 0);
    std::fill(std::begin(mBand), std::end(mBand), 0);
    SendHud(prop, "", 0);
    dbLog("[GolfBooth] %s: three shots at level %d\n", MicroGamePropName(prop), GetLevel());
}

// The instance id is allocated before the request is sent, so this machine knows which prop to
// look for even if the club does not exist yet when the call returns.
void cGolfBoothHandler::SpawnClub(cGameActor& actor) {
    // The club is made once, by the actor's own machine: its request makes it on every machine.
    if (actor.IsRemote()) return;
    cEnvironmentManager* environment = EnvironmentOf(GetScene());
    cBaseItem* item = environment != nullptr ? environment->FindItemToSpawn(CLUB_ITEM) : nullptr;
    if (item == nullptr) return;
    cPropCreationParams params;
    params.mInstanceId = environment->AllocateLocalInstanceId();
    params.mPosition = actor.GetPosition();
    params.mRotation = QUAT(0.0f, 0.0f, 0.0f, 1.0f);
    params.mItemDefinition = item;
    params.mName.Set(CLUB_ITEM);
    params.mFlags = CLUB_REQUEST_FLAGS;
    cPropCreationRequestBroadcastEvent request;
    request.SetFromParams(params);
    environment->SendCreationRequest(request, __FILE__, __LINE__);
    mClubId = params.mInstanceId;
    mClub = tPropHandle::Of(environment->GetDynamicPropByInstanceId(mClubId));
}

void cGolfBoothHandler::Update(cEconomyAI&, cDynamicProp* prop, float) {
    cGameActor* actor = mActor.Get();
    if (actor == nullptr) return;
    if (mClubPending) {
        // A request handled later than it was sent leaves the club to be found by its id.
        if (mClub.Get() == nullptr && mClubId != -1)
            if (cEnvironmentManager* environment = EnvironmentOf(GetScene()))
                mClub = tPropHandle::Of(environment->GetDynamicPropByInstanceId(mClubId));
        cDynamicProp* club = mClub.Get();
        cAIManager* ai = AIOf(GetScene());
        // The club is handed over only once it reports itself loaded. Until then the flag stays
        // set and the test is repeated each frame, without holding up the swing below.
        if (club != nullptr && ai != nullptr && club->CheckFlag2(cPlayerWeapon::FLAG2_LOADED)) {
            ai->OnPlayerTookObject(actor, club);
            mClubPending = false;
            dbLog("[GolfBooth] The club is in the hands\n");
        }
    }
    // Only the actor's own machine reads its pad.
    if (actor->IsRemote() || !GetMicroGameHandlerServices().IsMashPressed(*actor)) return;
    // The first press starts the swing and the second takes the shot. In SWING_TAKEN presses do
    // nothing until StartGame sets SWING_READY again.
    if (mSwingState == SWING_READY) {
        SetPropState(prop, cMicroGame::STATE_PLAYING);
        mSwingState = SWING_SWINGING;
        SendScreen("SwingingOn", 0);
        PlaySound("MicroGameGolfBoothSwing");
        PlaySound("HudCorrectButtonGolf");
        SendHud(prop, "ShowButton", 0);
        if (mPromptShown) PlaySound("MicroGameGolfBoothButtonHide");
    } else if (mSwingState == SWING_SWINGING) {
        PlaySound("HudCorrectButtonGolf");
        TakeShot(prop);
    }
}

// Reached by the player's second press and by the "ForcePress" event. The timing value is the
// progress of the actor's animation at this moment, or 0 without an actor.
void cGolfBoothHandler::TakeShot(cDynamicProp* prop) {
    // Three shots a game: a press or a forced press after the third changes nothing.
    if (!IsShot(mShot)) return;
    cGameActor* actor = mActor.Get();
    const float meter = actor != nullptr ? GetMicroGameHandlerServices().GetAnimationProgress(*actor) : 0.0f;
    const int32_t level = GetLevel();
    // mShot is not advanced here: the "swingcomplete" and "TriggerGolfAnim" events still read this
    // shot's band and grade from the same slot.
    mMeter[mShot] = meter;
    mBand[mShot] = BandOf(level, meter);
    mGrade[mShot] = GradeOf(level, meter);
    mSwingState = SWING_TAKEN;
    SendScreen("SwingingOff", mGrade[mShot]);
    SendHud(prop, "ShowButton", 0);
    if (mPromptShown) PlaySound("MicroGameGolfBoothButtonHide");
    dbLog("[GolfBooth] Shot %d at %.3f: grade %d, band %d\n", mShot + 1, static_cast<double>(meter), mGrade[mShot],
            mBand[mShot]);
}

void cGolfBoothHandler::OnEvent(cDynamicProp* prop, uint32_t name, int32_t) {
    if (name == HashName("LoadEmbeddedScreen")) {
        // The screen is loaded first because StartGame sends it "SetMeter", and SendScreen drops
        // messages while there is no screen.
        LoadScreen(prop);
        StartGame(prop, false);
    } else if (name == HashName("StartGame")) {
        StartGame(prop, false);
    } else if (name == HashName("StartGame2")) {
        StartGame(prop, true);
    } else if (name == HashName("swingcomplete")) {
        if (!IsShot(mShot)) return;
        // Sent before the increment, which would otherwise point at the next shot's empty band.
        SendScreen("PrintOutShot", mBand[mShot]);
        ++mShot;
        // After the first and second shots the count is 1 or 2 and the prop goes idle for another
        // swing; at 3 the game is scored. Further events are stopped by the IsShot test above.
        if (mShot == NUM_SHOTS)
            Score(prop);
        else
            SetPropState(prop, cMicroGame::STATE_IDLE);
    } else if (name == HashName("TriggerGolfAnim")) {
        // When this event follows the third "swingcomplete", mShot is already 3, and the clamp
        // brings it back to 2, the last shot. The grade is limited to the four entries of
        // GRADE_ANIMATIONS.
        const int32_t shot = std::clamp(mShot, 0, NUM_SHOTS - 1);
        SendScreen(GRADE_ANIMATIONS[std::clamp(mGrade[shot], 0, 3)], shot);
        PlaySound("MicroGameGolfBoothBallHit");
    } else if (name == HashName("GameComplete")) {
        Finish(prop);
    } else if (name == HashName("ForcePress")) {
        TakeShot(prop);
    }
}

// Both forms make the booth ready for a swing; the second form leaves the prompt and the
// first-start flag alone. After the start from "LoadEmbeddedScreen" has used up that flag, a
// "StartGame" event shows the button.
void cGolfBoothHandler::StartGame(cDynamicProp* prop, bool secondForm) {
    if (!secondForm) {
        // The game's first start shows no button prompt.
        if (mFirstStart) {
            mFirstStart = false;
        } else {
            SendHud(prop, "ShowButton", 1);
            // The sound accompanies only the first showing, as the flag is set right after it.
            if (!mPromptShown) PlaySound("MicroGameGolfBoothButtonShow");
            mPromptShown = true;
        }
    }
    SetPropState(prop, cMicroGame::STATE_IDLE);
    SendScreen("SetMeter", 0);
    mSwingState = SWING_READY;
}

void cGolfBoothHandler::Score(cDynamicProp* prop) {
    SendScreen("ButtonOff", 0);
    SendHud(prop, "StopAnimation", 0);
    // One hole in one among the three shots wins the game, whatever the other two grades are.
    const bool holeInOne = std::find(std::begin(mGrade), std::end(mGrade), GRADE_HOLE_IN_ONE) != std::end(mGrade);
    cGameActor* actor = mActor.Get();
    const cMicroGame* booth = cEconomyAI::GetMicroGame(prop);
    // For a remote actor only the screen is updated; money, prestige and the level belong to that
    // player's own machine.
    if (actor != nullptr && actor->IsRemote()) {
        SendScreen(holeInOne ? "WonMoney" : "TryAgain", 0);
    } else if (actor != nullptr && holeInOne) {
        // However many holes in one the game had, it pays once.
        GetMicroGameHandlerServices().AwardPlayerMoney(GetScene(), actor, HOLE_IN_ONE_MONEY);
        // A booth already used still pays the money above, but gives no prestige and does not
        // raise the level. A prop without a microgame counts as unused.
        if (booth == nullptr || !booth->IsUsed()) {
            // The level is read once before it is raised, so the prestige is that of the level
            // just played: a win at level 0 pays entry 0 and then stores 1. At TOP_LEVEL the
            // stored value stays.
            const int32_t level = GetLevel();
            if (mEconomy != nullptr && PRESTIGE_BY_LEVEL[level] > 0)
                mEconomy->AwardMicroGamePrestige(PRESTIGE_BY_LEVEL[level]);
            SendScreen("WonMoney", 0);
            if (mEconomy != nullptr && level < TOP_LEVEL)
                mEconomy->SetMicroGameValue(cEconomyAI::KIND_GOLF_BOOTH, level + 1);
        }
    }
    SetPropState(prop, holeInOne ? cMicroGame::STATE_WON : cMicroGame::STATE_LOST);
    dbLog("[GolfBooth] %s: grades %d %d %d, %s\n", MicroGamePropName(prop), mGrade[0], mGrade[1], mGrade[2],
            holeInOne ? "a hole in one" : "no hole in one");
}

// Without a screen the message is dropped, so shots and scoring work the same when the layout
// could not be made.
void cGolfBoothHandler::SendScreen(const char* name, int32_t value) const {
    if (mScreen != nullptr) mScreen->SendMessage(name, value);
}

// Repeated calls are harmless: a loaded pack and an existing screen are kept. If the screen could
// not be created, the pointer stays null and the next call tries again with the pack already
// loaded.
void cGolfBoothHandler::LoadScreen(cDynamicProp* prop) {
    if (!mPackLoaded) mPackLoaded = cFEPackManager::LoadPack(PACK);
    if (mScreen != nullptr) return;
    mScreen = cFEScreenFactory::CreateScreen(SCREEN_LAYOUT);
    if (mScreen == nullptr) return;
    mScreen->Activate();
    cFEScreenManagerBase::SetLayerScreen(SCREEN_LAYER, mScreen);
    if (cMicroGame* booth = cEconomyAI::GetMicroGame(prop)) booth->SetScreenOn(true);
}

void cGolfBoothHandler::ReleaseScreen() {
    if (mScreen != nullptr) {
        // Draws still under way may use the screen, so they must finish before it is removed and
        // destroyed. The pack is unloaded only after the screen is gone.
        cDrawRender::WaitForAllDrawsFinished();
        cFEScreenManagerBase::RemoveScreen(mScreen);
        cFEScreenFactory::DestroyScreen(mScreen);
        mScreen = nullptr;
    }
    if (mPackLoaded) cFEPackManager::UnloadPack(PACK);
    mPackLoaded = false;
}

void cGolfBoothHandler::Finish(cDynamicProp* prop) {
    HideHud();
    cMicroGame* booth = cEconomyAI::GetMicroGame(prop);
    // The booth's screen is switched off before ReleaseScreen destroys what it shows.
    if (booth != nullptr) booth->SetScreenOn(false);
    ReleaseScreen();
    cGameActor* actor = mActor.Get();
    cScene* scene = GetScene();
    if (cDynamicProp* club = mClub.Get()) {
        cAIManager* ai = AIOf(scene);
        // The release is reported only for a club that was actually taken, which a cleared
        // mClubPending shows. It has to come before the club is destroyed.
        if (ai != nullptr && actor != nullptr && !mClubPending) ai->NotifyPropReleased(actor, club, 0);
        // A club that never reached the hands goes as well: it would stay in the booth otherwise.
        if (cEnvironmentManager* environment = EnvironmentOf(scene)) environment->DestroyPropByPointer(club);
    }
    mClub.Clear();
    mClubId = -1;
    mClubPending = false;
    if (actor != nullptr && prop != nullptr && prop->mTransform != nullptr) {
        // The actor is put at the booth's exit node before it is handed over. The physics sync
        // follows the move so that the body does not stay at the old place.
        const MATRIX44 node = prop->GetNodeMatrix(EXIT_NODE, cProp::ANY_NAME, nullptr, false);
        actor->SetPosition(node.GetTranslation());
        actor->SyncPhysicsToTransform();
        // The heading is the node's third axis seen in the ground plane: elements 0 and 1 give a
        // heading of 0, elements 1 and 0 give pi / 2.
        actor->SetHeading(std::atan2(node.At(0, 2), node.At(2, 2)));
    }
    HandOverActor(prop);
}
