// The slot machines' questions answered by the game data, the actors and the props.
#include "source/common/ai/gameservices/slotmachineservices.h"

#include "library/frontendlib/common/fepackmanager.h"
#include "library/frontendlib/common/fescreen.h"
#include "library/frontendlib/common/fescreenmanagerbase.h"
#include "library/physicslib/common/collisiongroupmanager.h"
#include "library/renderlib/common/dynamictextureset.h"
#include "library/renderlib/common/renderobject.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/stringname.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/propcontrolword.h"
#include "source/common/ai/environmentmanager/proputilities.h"
#include "source/common/ai/gameservices/maincameraview.h"
#include "source/common/ai/thememanager/thememanager.h"
#include "source/common/ai/zombieinfo.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/core/game.h"
#include "source/common/core/playerattributes.h"
#include "source/common/core/scene.h"
#include "source/common/fe/fescreen.h"
#include "source/common/storage/gamedata.h"
#include "source/common/storage/playerdatatracker.h"

namespace {

// The definitions carry no launch value of their own yet: an item leaves as a blender's juice does.
constexpr float DISPENSE_TOSS_STRENGTH = 1.0f;
constexpr int32_t NUM_CLAIMING_PLAYERS = 4;

cGameSlotMachineServices gSlotMachineServices;

// The index into this table is the handle that callers hold, and a null entry is a free handle.
cFEScreen* gScreens[cGameSlotMachineServices::MAX_SCREENS] = {};
// A hash of 0 marks a free record. The name is kept beside the hash because callers unload by hash
// while the pack manager unloads by name.
struct tPack {
    uint32_t mHash = 0;
    char mName[32] = {};
};
tPack gPacks[cGameSlotMachineServices::MAX_PACKS];

const cGameActor* LocalPlayer() {
    const cScene* scene = cGame::CurrentGameScene();
    return scene != nullptr ? scene->GetPlayer(scene->GetLocalUserPlayer()) : nullptr;
}

}  // namespace

float cGameSlotMachineServices::GetPlayerHealth() {
    const cGameData* data = cGameData::Instance();
    const cPlayerDataTracker* tracker = data != nullptr ? data->GetTracker() : nullptr;
    return tracker != nullptr ? tracker->mHealth : 0.0f;
}

bool cGameSlotMachineServices::IsZovuzirPowerOn() {
    const cGameData* data = cGameData::Instance();
    const cPlayerDataTracker* tracker = data != nullptr ? data->GetTracker() : nullptr;
    return tracker != nullptr && tracker->IsZovuzirPowerOn();
}

bool cGameSlotMachineServices::IsLocalPlayer(const cGameActor* actor) {
    // The null test matters without a scene: LocalPlayer() is then null as well, and a null actor
    // would otherwise compare equal to it.
    return actor != nullptr && actor == LocalPlayer();
}

bool cGameSlotMachineServices::IsRemote(const cGameActor* actor) { return actor != nullptr && actor->IsRemote(); }

// The 0 for a null or non-player actor is also the first player's index, so the result alone does
// not tell the two apart.
int32_t cGameSlotMachineServices::GetPlayerIndex(const cGameActor* actor) {
    return actor != nullptr && actor->IsPlayer() ? actor->mIndex : 0;
}

int32_t cGameSlotMachineServices::GetLocalPlayerIndex() {
    const cScene* scene = cGame::CurrentGameScene();
    return scene != nullptr ? scene->GetLocalUserPlayer() : 0;
}

int32_t cGameSlotMachineServices::GetLocalControllerSlot() {
    const cGameActor* player = LocalPlayer();
    return player != nullptr ? player->mControllerIndex : -1;
}

void cGameSlotMachineServices::SetPropNetworkClaim(cDynamicProp& prop, int32_t player, int32_t claim,
                                                   bool clearOthers) {
    // A player outside 0..3 or a prop without a control word leaves every claim as it was.
    if (player < 0 || player >= NUM_CLAIMING_PLAYERS || prop.mControl == nullptr) return;
    SetRenderLayerBits(*prop.mControl, player, static_cast<uint32_t>(claim), clearOthers);
}

void cGameSlotMachineServices::EjectItemFromProp(cDynamicProp& machine, cDynamicProp& item) {
    EjectDispensedProp(&machine, &item, DISPENSE_TOSS_STRENGTH);
}

// ---- Front end ----

void cGameSlotMachineServices::LoadPack(const char* name, bool) {
    // The pack is loaded before it is recorded, so a failed load takes up no record.
    if (name == nullptr || name[0] == '\0' || !cFEPackManager::LoadPack(name)) return;
    const uint32_t hash = HashName(name);
    tPack* free = nullptr;
    for (tPack& pack : gPacks) {
        if (pack.mHash == hash) return;
        // The first free record is only noted here, because the same hash may still stand further
        // on. Taking it at once could record one pack twice.
        if (pack.mHash == 0 && free == nullptr) free = &pack;
    }
    if (free == nullptr) {
        dbLog("[SLOTS] No room to remember the pack %s; it stays loaded\n", name);
        return;
    }
    free->mHash = hash;
    SafeStrCopy(free->mName, name, sizeof(free->mName));
}

void cGameSlotMachineServices::UnloadPack(uint32_t nameHash) {
    for (tPack& pack : gPacks) {
        // Free records carry hash 0, so a request for 0 would match one of them and unload an
        // empty name.
        if (pack.mHash != nameHash || nameHash == 0) continue;
        // Draws already submitted may still use the pack's contents, so they have to finish before
        // it is unloaded.
        cDrawRender::WaitForAllDrawsFinished();
        cFEPackManager::UnloadPack(pack.mName);
        pack = tPack();
        return;
    }
}

int32_t cGameSlotMachineServices::CreateScreen(const char* layout, int32_t) {
    // Takes the lowest free handle: with 0 and 1 in use and 2 empty, the screen gets 2. A
    // destroyed screen's handle is given out again this way.
    int32_t handle = 0;
    while (handle < MAX_SCREENS && gScreens[handle] != nullptr) ++handle;
    if (handle == MAX_SCREENS || layout == nullptr) return -1;
    // A failed creation stores null, which leaves the handle free for the next call.
    gScreens[handle] = cFEScreenFactory::CreateScreen(layout);
    return gScreens[handle] != nullptr ? handle : -1;
}

cFEScreen* cGameSlotMachineServices::GetScreen(int32_t handle) {
    // The -1 of a failed CreateScreen comes out as null here, so showing, sending to or destroying
    // that handle does nothing.
    return handle >= 0 && handle < MAX_SCREENS ? gScreens[handle] : nullptr;
}

void cGameSlotMachineServices::ShowScreen(int32_t handle, int32_t layer, int32_t viewport) {
    cFEScreen* screen = GetScreen(handle);
    cFEScreenManagerBase* screens = cFEScreenManagerBase::Instance();
    if (screen == nullptr) return;
    // The root draws its content: the machine's face is a layer of its own.
    screen->SetFlag(cFEWidget::VISIBLE, true);
    screen->Activate();
    // Without a screen manager the screen is still made visible and activated, but it is put in no
    // layer.
    if (screens != nullptr) screens->SetLayerScreen(layer, screen, viewport, cFEScreenManagerBase::DEFAULT_RENDER_SLOT);
}

void cGameSlotMachineServices::SendScreenValue(int32_t handle, uint32_t name, int32_t value) {
    cFEScreen* screen = GetScreen(handle);
    if (screen == nullptr) return;
    tFEEventRecord event;
    event.mNameHash = name;
    event.mValue = value;
    screen->HandleEvent(event, 0);
}

void cGameSlotMachineServices::DestroyScreen(int32_t handle, int32_t layer) {
    cFEScreen* screen = GetScreen(handle);
    if (screen == nullptr) return;
    // The layer is emptied only if it still holds this screen; another screen shown there in the
    // meantime stays.
    if (cFEScreenManagerBase::GetLayerScreen(layer) == screen) cFEScreenManagerBase::SetLayerScreen(layer, nullptr);
    cFEScreenManagerBase::RemoveScreen(screen);
    // The order matters: the screen first leaves its layer and the manager so that no new draw
    // picks it up, then the draws under way finish, and only then is it destroyed. The handle is
    // freed last.
    cDrawRender::WaitForAllDrawsFinished();
    cFEScreenFactory::DestroyScreen(screen);
    gScreens[handle] = nullptr;
}

uint32_t cGameSlotMachineServices::GetScreenTextureName() {
    // The name is hashed on the first call only; later calls return the stored value.
    static const uint32_t name = HashTextCrc("gSelfIllumTexture");
    return name;
}

// Each push needs one PopRenderTargetConstant after the prop's draw. Both return early on the same
// two conditions, a missing render object or builder, so a skipped push is matched by a skipped
// pop as long as neither changes in between.
void PushRenderTargetConstant(uint32_t name, int32_t renderTarget) {
    if (!RenderObjectExists()) return;
    cSubmitRender& render = cSubmitRender::Instance();
    cDynamicTextureSetBuilder* builder = render.GetDynamicTextureSetBuilder();
    if (builder == nullptr) return;
    // An empty push keeps the pops balanced when there is nothing to bind.
    if (renderTarget < 0) {
        builder->PushHandle(-1);
        return;
    }
    builder->Begin();
    builder->Add(name, render.GetRenderTargetValue(renderTarget, 0));
    // The built set's handle goes on the stack, where the matching pop finds it and hands it on
    // for release.
    builder->PushHandle(builder->Build());
}

void PopRenderTargetConstant() {
    if (!RenderObjectExists()) return;
    cDynamicTextureSetBuilder* builder = cSubmitRender::Instance().GetDynamicTextureSetBuilder();
    if (builder == nullptr) return;
    const int32_t set = builder->PopHandle();
    // A handle of -1 comes from an empty push, which built no set, so there is nothing to release.
    if (set >= 0) builder->AddRelease(set);
}

void cGameSlotMachineServices::PushScreenTexture(int32_t viewport) {
    // With the targets numbered as in the header, viewport 24 passes as a slot machine's screen,
    // while 22 fails both tests and turns into -1, an empty push. The pop can then follow whatever
    // the viewport was.
    const bool screenViewport = viewport == cSlotMachineHuge::SCREEN_VIEWPORT ||
                                (viewport >= cSlotMachine::FIRST_SCREEN_VIEWPORT &&
                                 viewport < cSlotMachine::FIRST_SCREEN_VIEWPORT + cSlotMachine::NUM_SCREEN_SLOTS);
    PushRenderTargetConstant(GetScreenTextureName(), screenViewport ? viewport : -1);
}

void cGameSlotMachineServices::PopScreenTexture() { PopRenderTargetConstant(); }

void InstallSlotMachineServices() { SetSlotMachineServices(&gSlotMachineServices); }

void RemoveSlotMachineServices() {
    // Another set installed since then is left alone.
    if (&GetSlotMachineServices() == &gSlotMachineServices) SetSlotMachineServices(nullptr);
}

bool cGameSlotMachineServices::JoinCollisionGroup(cZombieInfo& zombie, cDynamicProp& machine) {
    cPhysicsObject* body = zombie.mPhysicsObject;
    cPhysicsObject* own = machine.GetPhysicsObject();
    if (gCollisionGroupManager == nullptr || body == nullptr || own == nullptr) return false;
    // The pair is made without an expiry, so it does not lapse by time and ReleaseCollisionGroup
    // has to end it. On a false return nothing was grouped.
    gCollisionGroupManager->GetGroupForPair(body, own, cCollisionGroupManager::NO_EXPIRY, nullptr);
    return true;
}

void cGameSlotMachineServices::ReleaseCollisionGroup(cZombieInfo& zombie, cDynamicProp&) {
    // The release goes by the zombie's body alone; the machine plays no part in it.
    if (gCollisionGroupManager != nullptr && zombie.mPhysicsObject != nullptr)
        gCollisionGroupManager->Release(zombie.mPhysicsObject);
}

COORD3 cGameSlotMachineServices::GetViewPosition() {
    COORD3 eye(0.0f, 0.0f, 0.0f), forward(0.0f, 0.0f, 1.0f);
    // The eye starts at the origin, and that is what the caller gets if the view call leaves it
    // unwritten. The forward direction is required by the call but not used.
    GetMainCameraView(eye, forward);
    return eye;
}

int32_t cGameSlotMachineServices::CountGamblingAttributes() {
    const cScene* scene = cGame::CurrentGameScene();
    const cPlayerAttributes* attributes =
        scene != nullptr ? scene->GetPlayerAttributes(scene->GetLocalUserPlayer()) : nullptr;
    return attributes != nullptr ? attributes->CountSkillFlags() : 0;
}

float cGameSlotMachineServices::SumGamblingBonus() {
    const cScene* scene = cGame::CurrentGameScene();
    const cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    const cThemeManager* themes = ai != nullptr ? ai->GetThemeManager() : nullptr;
    // The scene, its AI manager or the theme manager may each be missing, and the bonus is then 0,
    // the same as no increase.
    return themes != nullptr ? themes->GetGamblingBonus() : 0.0f;
}
