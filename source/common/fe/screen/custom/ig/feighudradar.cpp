// The flat radar: the blip list's objects, zombies and players placed over the radar's area each frame.
#include "source/common/fe/screen/custom/ig/feighudradar.h"

#include "library/frontendlib/common/fewidget.h"
#include "library/systemlib/common/debug.h"
#include "source/common/fe/screen/custom/ig/feighudwidgets.h"

namespace {

using feighud::Child;
using feighud::PartOf;
using feighud::Show;

// The blip containers' numbered children, as many as the layout gives up to the radar's count.
template <int32_t N>
int32_t BindBlips(cFEWidget* container, cFEWidget* (&blips)[N]) {
    int32_t bound = 0;
    for (int32_t i = 0; i < N; ++i) {
        blips[i] = PartOf(container, i);
        if (blips[i] != nullptr) ++bound;
    }
    return bound;
}

}  // namespace

void cFEIGHudRadar::ToRadar(const COORD3& position, float out[2]) {
    out[0] = 1.0f - (position.x + AREA_WIDTH * 0.5f) / AREA_WIDTH;
    out[1] = (position.z + AREA_DEPTH * 0.5f) / AREA_DEPTH;
}

bool cFEIGHudRadar::Init() {
    mWorld = sDefaultWorld;
    cFEWidget* root = mScreen;
    const int32_t objects = BindBlips(Child(root, "object_blips"), mObjectBlips);
    const int32_t players = BindBlips(Child(root, "player_blips"), mPlayerBlips);
    if (objects < NUM_OBJECT_BLIPS || players < NUM_PLAYER_BLIPS)
        dbPrintf("[FE] hud_radar: %d of %d object blips and %d of %d player blips in the layout\n", objects,
                 NUM_OBJECT_BLIPS, players, NUM_PLAYER_BLIPS);
    for (cFEWidget* blip : mObjectBlips) Show(blip, false);
    for (cFEWidget* blip : mPlayerBlips) Show(blip, false);
    mShownObjects = mShownPlayers = 0;
    mLoggedObjects = mLoggedPlayers = -1;
    return true;
}

void cFEIGHudRadar::Place(cFEWidget* blip, const COORD3& position, int32_t kind) {
    if (blip == nullptr) return;
    blip->SetState(kind == KIND_DISABLED ? FE_STATE_DISABLE : kind == KIND_FOCUS ? FE_STATE_FOCUS : FE_STATE_NORMAL);
    float at[2];
    ToRadar(position, at);
    blip->mX = at[0];
    blip->mY = at[1];
    blip->mZ = 0.0f;
    blip->SetFlag(cFEWidget::VISIBLE | cFEWidget::TRANSFORM_DIRTY, true);
}

bool cFEIGHudRadar::Update() {
    mShownObjects = mShownPlayers = 0;
    using eList = cHudRadarWorld::eList;
    for (int32_t i = 0; i < NUM_OBJECT_BLIPS; ++i) {
        COORD3 position{0.0f, 0.0f, 0.0f};
        int32_t kind = cHudRadarWorld::KIND_HIDDEN;
        // The listed objects come first; a blip without one shows the zombie of its index.
        bool shown = mWorld != nullptr && i < NUM_LISTED_OBJECTS && mWorld->GetBlip(eList::OBJECTS, i, &position, &kind) &&
                     kind != cHudRadarWorld::KIND_HIDDEN;
        if (!shown)
            shown = mWorld != nullptr && mWorld->GetBlip(eList::ZOMBIES, i, &position, &kind) &&
                    kind != cHudRadarWorld::KIND_HIDDEN;
        if (shown) {
            Place(mObjectBlips[i], position, kind);
            ++mShownObjects;
        } else {
            Show(mObjectBlips[i], false);
        }
    }
    for (int32_t j = 0; j < NUM_PLAYER_BLIPS; ++j) {
        COORD3 position{0.0f, 0.0f, 0.0f};
        int32_t kind = cHudRadarWorld::KIND_HIDDEN;
        if (mWorld != nullptr && mWorld->GetBlip(eList::PLAYERS, j, &position, &kind) &&
            kind != cHudRadarWorld::KIND_HIDDEN) {
            Place(mPlayerBlips[j], position, kind);
            ++mShownPlayers;
        } else {
            Show(mPlayerBlips[j], false);
        }
    }
    Log();
    return true;
}

void cFEIGHudRadar::Log() {
    if (mShownObjects == mLoggedObjects && mShownPlayers == mLoggedPlayers) return;
    mLoggedObjects = mShownObjects;
    mLoggedPlayers = mShownPlayers;
    dbLog("[FE] hud_radar: %d object blips, %d player blips\n", mShownObjects, mShownPlayers);
}
