// The info bar answered by the game scene, the item manager's combo cards and the front end's packs.
#include "source/common/ai/gameservices/hudinfobarworld.h"

#include "library/frontendlib/common/femanager.h"
#include "library/frontendlib/common/fepackmanager.h"
#include "library/renderlib/common/renderobject.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/memory.h"
#include "library/systemlib/common/stringname.h"
#include "library/systemlib/common/timer.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/gameservices/gamescene.h"
#include "source/common/assets/assetfactoryobjects/item/simpleitems.h"
#include "source/common/assets/gameactors/actorstatusinfo/humanstatusinfo.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/assets/itemmanager.h"
#include "source/common/core/scene.h"

namespace {

cGameHudInfoBarWorld gHudInfoBar;
constexpr const char* CARD_TEXTURES = "data/frontend/combocards.tex";

}  // namespace

cMissionTimerDisplay* cGameHudInfoBarWorld::GetQueue() {
    cAIManager* ai = GetGameServicesAI();
    return ai != nullptr ? ai->GetMissionTimerDisplay() : nullptr;
}

void cGameHudInfoBarWorld::Listen(cAVListener* listener, bool on) { ListenToGameEventHub(listener, on); }

float cGameHudInfoBarWorld::GetRealSeconds() { return GetSecondsSinceStart(); }

bool cGameHudInfoBarWorld::IsPlayerGrabbed() {
    cScene* scene = GetGameServicesScene();
    const cGameActor* player = scene != nullptr ? scene->GetPlayer(scene->GetLocalUserPlayer()) : nullptr;
    return player != nullptr && player->GetStatusInfo().mGrappled;
}

// The scene keeps no struggle counters yet (the grab's button set and presses, the battle button's
// count and time, the two other struggles): until it does no prompt shows.
cHudInfoBarWorld::tStruggle cGameHudInfoBarWorld::GetStruggle(eStruggle) { return {}; }  // neutral until struggle counters

bool cGameHudInfoBarWorld::IsKeyboardPrompt() { return cFEPackManager::GetPCIcons(); }

// A card's picture is named by the card's definition; its name string is the card's label.
bool cGameHudInfoBarWorld::GetComboCard(int32_t index, char* name, size_t size, int32_t* nameString) {
    cItemManager* items = cItemManager::Instance();
    cComboCardTracker* cards = items != nullptr ? items->GetComboCardTracker() : nullptr;
    const cComboCardTracker::tCardEntry* entry = cards != nullptr ? cards->GetEntry(index) : nullptr;
    const auto* card = entry != nullptr ? dynamic_cast<const cComboCardItem*>(entry->mCard) : nullptr;
    if (card == nullptr || card->GetName() == nullptr) return false;
    SafeStrCopy(name, card->GetName(), size);
    if (nameString != nullptr) *nameString = card->mCardLabel;
    return true;
}

cBigFile* cGameHudInfoBarWorld::CardArchive() {
    if (!mCardsTried) {
        mCardsTried = true;
        // Read in play: the front end's heap and its allocation mode, as its other objects are.
        const cFEManager* fe = cFEManager::Instance();
        const int32_t heap = fe != nullptr ? fe->GetHeap() : 0;
        const uint32_t mode = fe != nullptr ? fe->GetAllocationMode() : MEM_PERM;
        if (!mCards.LoadHeader(CARD_TEXTURES, MAP_FE_TEXTURE, heap, mode))
            dbPrintf("[FE] combo card pictures \"%s\" not loaded\n", CARD_TEXTURES);
    }
    return mCards.GetNumFiles() > 0 ? &mCards : nullptr;
}

void cGameHudInfoBarWorld::CloseCardArchive() {
    mCards.Release();
    mCardsTried = false;
}

int32_t cGameHudInfoBarWorld::LoadCardPicture(const char* file) {
    cFEPackManager* packs = cFEPackManager::Instance();
    cBigFile* archive = CardArchive();
    if (packs == nullptr || archive == nullptr) return -1;
    // The picture's image is read in play: into the front end's heap, with its allocation mode.
    const cFEManager* fe = cFEManager::Instance();
    cMemSystem::PushResourceHeap(RENDER_TEXTURE_HEAP_STACK, fe != nullptr ? fe->GetHeap() : 0,
                                 fe != nullptr ? fe->GetAllocationMode() : MEM_PERM);
    const int32_t texture = packs->LoadTextureFile(archive, file);
    cMemSystem::PopResourceHeap(RENDER_TEXTURE_HEAP_STACK);
    return texture;
}

// A frame's delay, as the bitmaps' own, while the draw thread may still hold a draw of the picture; at
// once when its draws are done, so that a level's end finds none of it left.
void cGameHudInfoBarWorld::ReleaseCardPicture(int32_t* texture, bool drawsDone) {
    if (cFEPackManager* packs = cFEPackManager::Instance()) {
        packs->ReleaseTexture(texture, drawsDone ? 0 : 1);
    } else if (texture != nullptr) {
        *texture = -1;
    }
}

void InstallHudInfoBarWorld() { cFEIGHudInfoBar::SetDefaultWorld(&gHudInfoBar); }

void RemoveHudInfoBarWorld() {
    cFEIGHudInfoBar::SetDefaultWorld(nullptr);
    gHudInfoBar.CloseCardArchive();
}
