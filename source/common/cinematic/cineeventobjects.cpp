// The run-time steps of the picture and prop events: the backend movie, the prop copies, items, doors,
// zone geometry, effects and lights on the prop rig, the prop fades, the screen tint and the vignette.
#include "source/common/cinematic/cineeventobjects.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

#include "library/physicslib/common/physicslib.h"
#include "library/physicslib/common/physicsobject.h"
#include "library/renderlib/common/model.h"
#include "library/renderlib/common/renderobject.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/hash.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/avmanager/avevent.h"
#include "source/common/ai/avmanager/avmanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/dynamicpropphysics.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/propinstanceids.h"
#include "source/common/ai/environmentmanager/propspawnrequest.h"
#include "source/common/ai/npcai/util/bosssupport.h"
#include "source/common/ai/physics/worldphysics.h"
#include "source/common/ai/zonemanager/zone.h"
#include "source/common/ai/zonemanager/zonemanager.h"
#include "source/common/assets/gameactors/humanactor.h"
#include "source/common/assets/level.h"
#include "source/common/cinematic/cinematicevents.h"
#include "source/common/cinematic/cinematicmanager.h"
#include "source/common/cinematic/cinematicproprig.h"
#include "source/common/core/game.h"
#include "source/common/core/scene.h"
#include "source/common/render/backendmoviemanager.h"
#include "source/common/render/lightingsettings.h"
#include "source/common/render/protolightmanager.h"

// ---- Movies ----

bool cCineBackendMovieEvent::IsPlainMovieName(const char* name) {
    // The name is later appended to MOVIE_FOLDER, so anything that could lead out of that folder
    // is refused: separators, a drive colon, "." alone and ".." anywhere. "intro.mov" passes;
    // "sub/intro.mov", "c:intro.mov" and even "a..b" do not. A null or empty name fails too, and a
    // name of exactly MAX_MOVIE_NAME_LENGTH characters still passes.
    if (name == nullptr || name[0] == '\0') return false;
    const size_t length = std::strlen(name);
    if (length > static_cast<size_t>(MAX_MOVIE_NAME_LENGTH)) return false;
    if (std::strcmp(name, ".") == 0 || std::strstr(name, "..") != nullptr) return false;
    for (size_t i = 0; i < length; ++i) {
        const char c = name[i];
        // The cast matters where plain char is signed: a byte such as 0xC3 would be negative there
        // and count as a control character. With the cast only 0x00 to 0x1F are refused, and names
        // with bytes above 0x7F get through.
        if (c == '/' || c == '\\' || c == ':' || static_cast<unsigned char>(c) < 0x20) return false;
    }
    return true;
}

// Fills the buffer with the folder and the name and returns true only when the whole path fits. A
// null buffer, a zero size or a refused name returns false with the buffer untouched.
bool cCineBackendMovieEvent::GetMoviePath(char* buffer, size_t size) const {
    if (buffer == nullptr || size == 0 || !IsPlainMovieName(mMovieName.GetText())) return false;
    const int written = std::snprintf(buffer, size, "%s%s", MOVIE_FOLDER, mMovieName.GetText());
    // snprintf returns the length the full text needs, without the terminator. With a size of 16,
    // a path of 15 characters fits, while one of 16 returns 16 and counts as cut. The buffer is
    // then emptied so that a shortened path cannot be opened by mistake.
    if (written < 0 || static_cast<size_t>(written) >= size) {
        buffer[0] = '\0';
        return false;
    }
    return true;
}

// The movie is only queued here; OnStart sets it playing. The handle is reset first, so a refused
// name or a missing movie manager leaves NO_MOVIE, on which OnStart and OnEnd leave both the movie
// and the texture alone.
void cCineBackendMovieEvent::OnLevelLoaded() {
    mMovie = NO_MOVIE;
    mMovieNameValid = IsPlainMovieName(mMovieName.GetText());
    if (!mMovieNameValid) {
        dbLog("[CINEMATIC] Movie name \"%.64s\" is not a plain file name; not played\n", mMovieName.GetText());
        return;
    }
    char path[cBackendMovieManager::PATH_LENGTH];
    cBackendMovieManager* movies = GetBackendMovieManager();
    if (movies != nullptr && GetMoviePath(path, sizeof(path)))
        mMovie = movies->QueueMovie(path, 0, 0, mTextureWidth, mTextureHeight, false, false);
    // No decoder exists on this platform, so no movie opens: reported, and the cinematic runs on.
    if (mMovie == NO_MOVIE) dbAssert(false && "ERROR: Why is this movie not producing a handle?");
}

void cCineBackendMovieEvent::OnStart() {
    cBackendMovieManager* movies = GetBackendMovieManager();
    if (mMovie == NO_MOVIE || movies == nullptr) return;
    movies->StartMovie(mMovie);
    const int32_t texture = movies->GetMovieTexture(mMovie);
    // The movie is already started at this point. The early return keeps mMovie set, so OnEnd
    // still stops it although no texture was swapped in.
    if (texture < 0) {
        dbAssert(false && "ERROR: Why is this movie not producing a texture?");
        return;
    }
    // The level's current movie texture stands in for the named world texture.
    if (cLevel* level = cLevel::Instance()) level->SetPendingZoneName(mTextureName.GetText(), texture);
}

void cCineBackendMovieEvent::OnEnd() {
    // The world texture of that name takes its place again (none found: no texture).
    if (cLevel* level = cLevel::Instance(); level != nullptr && mMovie != NO_MOVIE)
        level->SetPendingZoneName(mTextureName.GetText(),
                                  cSubmitRender::Instance().FindTexture(mTextureName.GetText(), 0, 0));
    // The movie stops only after the world texture has been put back above, so the texture name
    // does not go on standing for a stopped movie. Clearing the handle last makes a second OnEnd
    // do nothing.
    cBackendMovieManager* movies = GetBackendMovieManager();
    if (mMovie != NO_MOVIE && movies != nullptr) movies->StopMovie(mMovie);
    mMovie = NO_MOVIE;
}

// ---- Props ----

void cCinePropTransparency::GetPropInstanceName(char* buffer, size_t size) const {
    // This has to build the same text as cCinePropEvent::GetCopyName, because OnStart finds the
    // copy by the hash of this name. "Crate" with the ID "01" gives "Crate_01" in both; a change
    // to one format without the other would leave the fade without a prop.
    if (buffer == nullptr || size == 0) return;
    std::snprintf(buffer, size, "%s_%s", mPropName.GetText(), mUniqueNameID.GetText());
}

namespace {

// Each link from the game to the environment manager may be absent, and one missing link gives
// null. Callers treat that as nothing to do, so the events can run without a game scene.
cEnvironmentManager* GameEnvironment() {
    cGame* game = cGame::Instance();
    cScene* scene = game != nullptr ? game->GetGameScene() : nullptr;
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    return ai != nullptr ? ai->GetEnvironmentManager() : nullptr;
}

// The world prop of exactly that name (its name hash), or null.
cDynamicProp* FindWorldProp(cEnvironmentManager& environment, const char* name) {
    // The manager's answer counts only if its name hash equals the hash of the wanted name; any
    // other prop it returns is treated as not found. Without this check an event could hide or
    // show a prop that merely resembles the one named.
    cDynamicProp* prop = environment.FindPropByNameString2(name);
    return prop != nullptr && prop->mNameHash == HashName(name) ? prop : nullptr;
}

cCinematicPropRig* EventRig() {
    cCinematicManager* cinematics = GetEventCinematicManager();
    return cinematics != nullptr ? cinematics->GetPropRig() : nullptr;
}

}  // namespace

void cCinePropEvent::GetCopyName(char* buffer, size_t size) const {
    std::snprintf(buffer, size, "%s_%s", mPropName.GetText(), mUniqueNameID.GetText());
}

// Swaps the world prop for a copy of its own that the rig can move. The original is hidden, a prop
// of the same name is spawned at the origin, renamed and attached to the rig. mInstanceId is set
// only once the copy exists, which is what tells OnEnd that there is something to undo.
void cCinePropEvent::OnLevelLoaded() {
    mInstanceId = NO_INSTANCE;
    // Bones are numbered from 1 in the event data and rig slots from 0, so bone 3 is slot 2. The
    // other rig events here subtract 1 in the same way.
    mPropSlot = mPropBone - 1;
    cEnvironmentManager* environment = GameEnvironment();
    if (environment == nullptr) return;
    // The original is looked up before the spawn request because the copy is requested under the
    // very same name; a lookup made after it could meet the copy instead.
    cDynamicProp* original = FindWorldProp(*environment, mPropName.GetText());
    if (original != nullptr) original->SetHidden(true, original->mScene, 0);
    tPropSpawnRequest request;
    request.Set(mPropName.GetText(), COORD3(0.0f, 0.0f, 0.0f), 0, 0);
    request.SetInstanceId(PROP_SHARED_OWNER, environment->PeekNextInstanceId(PROP_SHARED_OWNER));
    const int32_t id = environment->RequestSpawnProp(request, __FILE__, __LINE__);
    cDynamicProp* copy = id >= 0 ? environment->GetDynamicPropByInstanceId(id) : nullptr;
    if (copy == nullptr) {
        // No copy stands in for it: the world prop is not left hidden.
        if (original != nullptr) original->SetHidden(false, original->mScene, 0);
        return;
    }
    mInstanceId = id;
    char name[128];
    GetCopyName(name, sizeof(name));
    // The new name sets the copy apart from the world prop. cCinePropAnim and
    // cCinePropTransparency look for a name of this form by its hash, and OnEnd can find the
    // original by its plain name again.
    copy->SetName(name);
    if (cCinematicPropRig* rig = EventRig()) rig->AttachItem(copy, mPropSlot, false);
}

// Undoes OnLevelLoaded: the copy is destroyed and the world prop shown again. The instance ID
// serves as the flag that a copy was made, and clearing it at once makes a repeated call harmless.
void cCinePropEvent::OnEnd() {
    if (mInstanceId == NO_INSTANCE) return;
    mInstanceId = NO_INSTANCE;
    cCinematicPropRig* rig = EventRig();
    cEnvironmentManager* environment = GameEnvironment();
    // A filled slot lets the rig destroy the prop it holds. With no rig, or an empty slot, the
    // copy is searched for by its own name instead, so it does not stay behind in the level.
    if (rig != nullptr && rig->GetSlotProp(mPropSlot) != nullptr) {
        rig->DestroySlotProp(mPropSlot);
    } else if (environment != nullptr) {
        // Off the rig (a slot outside it): the copy goes by its name.
        char name[128];
        GetCopyName(name, sizeof(name));
        if (cDynamicProp* copy = environment->FindPropByName(HashName(name))) {
            copy->SetHidden(true, copy->mScene, 0);
            environment->DestroyPropByPointer(copy);
        }
    }
    if (environment == nullptr) return;
    // The original is found by name again instead of through a kept pointer, so a world prop that
    // has gone in the meantime is simply skipped.
    if (cDynamicProp* original = FindWorldProp(*environment, mPropName.GetText()))
        original->SetHidden(false, original->mScene, 0);
}

namespace {

cScene* EventScene() {
    cGame* game = cGame::Instance();
    return game != nullptr ? game->GetGameScene() : nullptr;
}

cDynamicProp* FindNamedProp(const char* name) {
    cEnvironmentManager* environment = GameEnvironment();
    // A null or empty name gives null without a search, so an event whose name was left blank
    // finds no prop instead of whatever the hash of an empty text might match.
    return environment != nullptr && name != nullptr && name[0] != '\0' ? environment->FindPropByName(HashName(name))
                                                                        : nullptr;
}

cDynamicProp* PropOfInstance(int32_t id) {
    cEnvironmentManager* environment = GameEnvironment();
    return environment != nullptr && id >= 0 ? environment->GetDynamicPropByInstanceId(id) : nullptr;
}

cZoneManager* LevelZones() {
    cLevel* level = cLevel::Instance();
    return level != nullptr ? level->GetZoneManager() : nullptr;
}

}  // namespace

void cCinePropAnim::OnStart() {
    // A set ID means the animation is already running, so a second OnStart does not restart it.
    if (mInstanceId != NO_INSTANCE) return;
    char name[128];
    GetCopyName(name, sizeof(name));
    cDynamicProp* copy = FindNamedProp(name);
    if (copy == nullptr) return;
    mInstanceId = copy->GetInstanceId();
    // If the animation cannot be played, the ID is dropped again. OnEnd then has nothing to pause,
    // and a later OnStart may try once more.
    if (!copy->PlayAnimation(cCinematicPropRig::RIG_ANIMATION_KEY, 1, 0, cProp::ANY_SECOND_KEY, false))
        mInstanceId = NO_INSTANCE;
}

void cCinePropAnim::OnEnd() {
    if (mInstanceId == NO_INSTANCE) return;
    // The copy is fetched by its ID again, since it may have been destroyed while the animation
    // ran; in that case only the ID is cleared.
    if (cDynamicProp* copy = PropOfInstance(mInstanceId))
        copy->PauseModelAnimation(cCinematicPropRig::RIG_ANIMATION_KEY, cProp::ANY_SECOND_KEY);
    mInstanceId = NO_INSTANCE;
}

// Borrows an item that already exists in the level instead of spawning one. Its position and
// rotation are saved before the rig takes hold of it, because afterwards the transform would be
// the rig's and the item could not be put back where it was.
void cCineSpawnItemEvent::OnStart() {
    if (mInstanceId != NO_INSTANCE) return;
    cDynamicProp* item = FindNamedProp(mMissionItemName.GetText());
    if (item == nullptr || item->mTransform == nullptr) return;
    mSavedPosition = item->mTransform->mPosition;
    mSavedRotation = item->mTransform->mRotation;
    mInstanceId = item->GetInstanceId();
    mItem = tPropHandle::Of(item);
    if (mInstanceId == NO_INSTANCE) return;
    if (cCinematicPropRig* rig = EventRig()) rig->AttachItem(item, mPropBone - 1, false);
}

void cCineSpawnItemEvent::OnEnd() {
    if (mInstanceId == NO_INSTANCE) return;
    mInstanceId = NO_INSTANCE;
    // The item is released before its transform is restored, so that the saved position and
    // rotation are the last ones written. The handle gives null if the item has gone, and then
    // only the slot is freed.
    if (cCinematicPropRig* rig = EventRig()) rig->ReleaseProp(mPropBone - 1);
    if (cDynamicProp* item = mItem.Get()) {
        item->SetPosition(mSavedPosition);
        item->SetRotation(mSavedRotation);
    }
    mItem.Clear();
}

// The ID is stored only when an item was found and hidden, so OnEnd shows nothing that this event
// did not hide.
void cCineHideItemEvent::OnStart() {
    cDynamicProp* item = FindNamedProp(mMissionItemName.GetText());
    if (item == nullptr) return;
    item->SetHidden(true, item->mScene, 0);
    mInstanceId = item->GetInstanceId();
}

void cCineHideItemEvent::OnEnd() {
    if (mInstanceId == NO_INSTANCE) return;
    cDynamicProp* item = PropOfInstance(mInstanceId);
    // Cleared before the checks below, so every early return leaves the event ready for its next
    // start.
    mInstanceId = NO_INSTANCE;
    if (item == nullptr) return;
    item->SetHidden(false, item->mScene, 0);
    const bool freePhysics = item->mTransform != nullptr && (item->mTransform->mFlag & FREE_PHYSICS_FLAG) != 0;
    cPhysicsObject* body = item->GetPhysicsObject();
    // The physics step applies only to an item that is flagged for free physics, has a body and is
    // neither held nor attached. An item in someone's hand is shown again, but its body is left as
    // it is.
    if (!freePhysics || body == nullptr || item->IsHeldOrAttached()) return;
    // Its physics given back: the body's motion, every body awake, its pairs found again.
    GetPropPhysicsKit().SetMotionType(*body, MOTION_FIXED);
    // The item's own scene comes first and the game's scene is the fallback. With neither, the
    // bodies are not woken, but the collision filter is still updated.
    cScene* scene = item->mScene != nullptr ? item->mScene : EventScene();
    if (cWorldPhysics* world = scene != nullptr ? scene->GetWorldPhysics() : nullptr) world->SetAllObjectsActive();
    if (gLibPhysics != nullptr) gLibPhysics->UpdateCollisionFilterOnEntity(body);
}

// All conditions are tested before anything is stored: the prop must exist, carry a door extension
// and have a transform. If one fails, no slot is recorded and OnEnd has no door to restore.
void cCineDoorEvent::OnStart() {
    cDynamicProp* door = FindNamedProp(mDoorName.GetText());
    cDynamicPropExtension* extension = door != nullptr ? door->GetExtension() : nullptr;
    if (extension == nullptr || extension->AsDoor() == nullptr || door->mTransform == nullptr) return;
    mDoor = tPropHandle::Of(door);
    mSavedPosition = door->mTransform->mPosition;
    // The rotation is read through the door's extension, not from the transform, and OnEnd writes
    // it back through the extension as well. The two must stay a pair, or the door could come back
    // turned differently.
    mSavedRotation = GetObjectRotation(extension);
    mSlot = mPropBone - 1;
    if (cCinematicPropRig* rig = EventRig()) rig->AttachProp(door, mSlot, false);
}

void cCineDoorEvent::OnEnd() {
    // Only the slot this event filled: with no door found it holds another event's prop.
    if (mSlot != NO_SLOT)
        if (cCinematicPropRig* rig = EventRig()) rig->ReleaseProp(mSlot);
    // The slot has been released by now, so the saved placement written here is not followed by
    // another from this event's rig slot. A door that has gone gives a null handle and only the
    // event's own state is reset.
    cDynamicProp* door = mDoor.Get();
    cDynamicPropExtension* extension = door != nullptr ? door->GetExtension() : nullptr;
    if (extension != nullptr) {
        extension->SetOwnerPosition(mSavedPosition);
        extension->SetOwnerRotation(mSavedRotation);
    }
    mDoor.Clear();
    mSlot = NO_SLOT;
}

void cCineHideGeo::OnStart() {
    // Nothing is remembered between start and end; both pass the same geometry name, so the name
    // alone ties the hiding to its undoing.
    if (cZoneManager* zones = LevelZones()) zones->SetInstanceHidden(mGeoName.GetText());
}

void cCineHideGeo::OnEnd() {
    if (cZoneManager* zones = LevelZones()) zones->ClearInstanceHidden(mGeoName.GetText());
}

// The bone decides who owns the effect. With NO_BONE the AI manager spawns it at the world
// position and the handle is the manager's; with a bone the rig starts it on that slot and the
// handle is the rig's.
void cCineParticleEvent::OnStart() {
    mHandle = -1;
    if (mPropBone == NO_BONE) {
        cScene* scene = EventScene();
        cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
        if (ai == nullptr) return;
        // The scene needs no check of its own here: ai can only be non-null when the scene was.
        const void* player = scene->GetPlayer(scene->GetLocalUserPlayer());
        mHandle = ai->SpawnNamedEffect(mEffectName.GetText(), player, mWorldPosition, mLoop ? 1 : 0);
        return;
    }
    if (cCinematicPropRig* rig = EventRig()) mHandle = rig->StartEffect(mEffectName.GetText(), mPropBone - 1, mLoop);
}

void cCineParticleEvent::OnEnd() {
    if (mHandle < 0) return;
    // The same test as in OnStart, since the handle has meaning only to the side that gave it out.
    // Asking the other side to stop it could end an unrelated effect or none.
    if (mPropBone == NO_BONE) {
        cScene* scene = EventScene();
        if (cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr) ai->StopEffect(mHandle);
    } else if (cCinematicPropRig* rig = EventRig()) {
        rig->StopEffect(mHandle);
    }
    mHandle = -1;
}

// The comparison ignores case, so "characters" gives APPLY_CHARACTERS. Null, empty and unknown
// texts fall through the table to APPLY_EVERYTHING, which means that a misspelt name lights more
// than intended, not less.
uint32_t cCinePointLight::ApplyToMask(const char* text) {
    struct tName {
        const char* mText;
        uint32_t mMask;
    };
    static constexpr tName NAMES[] = {{"Environment", APPLY_ENVIRONMENT},
                                      {"Dynamic Props", APPLY_DYNAMIC_PROPS},
                                      {"Characters", APPLY_CHARACTERS},
                                      {"Everything", APPLY_EVERYTHING}};
    for (const tName& name : NAMES)
        if (text != nullptr && strcasecmp(text, name.mText) == 0) return name.mMask;
    return APPLY_EVERYTHING;
}

bool cCinePointLight::Finalise() {
    // The text is turned into its mask once, so OnStart can hand over the number without comparing
    // names again.
    mApplyToMask = ApplyToMask(mApplyTo.GetText());
    return true;
}

void cCinePointLight::OnStart() {
    // A light that is still held is kept; adding another would overwrite its handle, and OnEnd
    // could then remove only the later one.
    if (mLight != NO_LIGHT) return;
    cCinematicPropRig* rig = EventRig();
    if (rig == nullptr) return;
    tCineLightParams params;
    params.mColour = COORD4(mStartColour.x, mStartColour.y, mStartColour.z, 1.0f);
    params.mAttenuationStart = mAttenuationStart;
    params.mAttenuationEnd = mAttenuationEnd;
    params.mApplyTo = mApplyToMask;
    mLight = rig->AddLight(params, mPropBone - 1);
}

void cCinePointLight::Update(float fraction) {
    cLevel* level = cLevel::Instance();
    cProtoLightManager* lights = level != nullptr ? level->GetLightManager() : nullptr;
    // A light the rig refused has nothing to colour.
    const tLightDesc* light = lights != nullptr && mLight != NO_LIGHT ? lights->GetLight(mLight) : nullptr;
    if (light == nullptr) return;
    const COORD3 at = light->mPosition;
    const float r = light->mRange;
    // The box is the cube around the light's range, lowest corner first. A light at (10, 2, 5)
    // with range 3 gives (7, -1, 2) to (13, 5, 8).
    const float box[6] = {at.x - r, at.y - r, at.z - r, at.x + r, at.y + r, at.z + r};
    const COORD4 colour = CineLerp3(mStartColour, mEndColour, fraction);
    lights->SetLightColour(mLight, colour.x, colour.y, colour.z, 1.0f);
    // The constants are built after the new colour is set, so that they carry this frame's colour
    // and not the previous one.
    lights->BuildLightConstantSet(mLight);
    // Everything in the light's box takes its lights again.
    level->OnLightingChanged(box);
}

void cCinePointLight::OnEnd() {
    if (mLight == NO_LIGHT) return;
    if (cCinematicPropRig* rig = EventRig()) rig->RemoveLight(mLight);
    mLight = NO_LIGHT;
}

// Searches the loaded zones in order and takes the first instance whose name matches, ignoring
// case. The zone and index are kept instead of a pointer because the prop may stream out while the
// event runs; SetAlpha fetches it afresh each time. A zone that loads after this call is not
// searched.
void cCineStaticPropTransparency::OnStart() {
    mZone = NONE;
    mInstance = NONE;
    cZoneManager* zones = LevelZones();
    const char* wanted = mStaticPropName.GetText();
    if (zones == nullptr || wanted[0] == '\0') return;
    for (int32_t zone = 0; zone < ZONE_MAX_ZONES; ++zone) {
        const cZone* loaded = zones->GetZone(zone);
        if (loaded == nullptr) continue;
        const auto& instances = loaded->GetContents().mInstances;
        for (int32_t i = 0; i < instances.mCount; ++i) {
            if (strncasecmp(instances[i].mInstanceName, wanted, ZONE_RECORD_NAME_SIZE) != 0) continue;
            mZone = zone;
            mInstance = i;
            return;
        }
    }
}

void cCineStaticPropTransparency::SetAlpha(float alpha) const {
    if (mZone == NONE) return;
    cLevel* level = cLevel::Instance();
    // An instance streamed out meanwhile is left alone.
    if (cProp* prop = level != nullptr ? level->GetZoneStaticProp(mZone, mInstance) : nullptr) prop->mFadeAlpha = alpha;
}

void cCineStaticPropTransparency::Update(float fraction) {
    SetAlpha(CineLerp(mTransparencyStart, mTransparencyEnd, fraction));
}

void cCineStaticPropTransparency::OnEnd() {
    // Full opacity is restored while the zone and index are still known; once they are cleared,
    // SetAlpha returns without touching a prop.
    SetAlpha(1.0f);
    mZone = NONE;
    mInstance = NONE;
}

void cCinePropTransparency::OnStart() {
    mProp.Clear();
    cGame* game = cGame::Instance();
    cScene* scene = game != nullptr ? game->GetGameScene() : nullptr;
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    cEnvironmentManager* environment = ai != nullptr ? ai->GetEnvironmentManager() : nullptr;
    if (environment == nullptr) return;
    char name[128];
    GetPropInstanceName(name, sizeof(name));
    // The prop is looked up once and kept as a handle, so Update fades nothing when no prop was
    // found or when it has gone since. The copy must already bear its joined name when this runs.
    mProp = tPropHandle::Of(environment->FindPropByName(HashName(name)));
}

void cCinePropTransparency::Update(float fraction) {
    if (cDynamicProp* prop = mProp.Get())
        prop->mFadeAlpha = CineLerp(mTransparencyStart, mTransparencyEnd, fraction);
}

// ---- The screen ----

void cCineScreenTint::Update(float fraction) {
    // The tint goes to two places: the manager's own value, whose fourth component is left as it
    // was, and the current lighting settings, which take the three colour components.
    COORD4& tint = cCinematicManager::GetScreenTint();
    tint.x = CineLerp(mStartColor.x, mEndColor.x, fraction);
    tint.y = CineLerp(mStartColor.y, mEndColor.y, fraction);
    tint.z = CineLerp(mStartColor.z, mEndColor.z, fraction);
    gCurrentLightingSettings.mTintColour = COORD3(tint.x, tint.y, tint.z);
}

void cCinePlaceholder::JoinTexts(char* buffer, size_t size) const {
    // The four texts are joined with nothing between them, so spaces have to be part of the texts
    // themselves. A result longer than the buffer is cut at its end.
    std::snprintf(buffer, size, "%s%s%s%s", mText1.GetText(), mText2.GetText(), mText3.GetText(), mText4.GetText());
}

void cCinePlaceholder::OnStart() {
    char text[MAX_TEXT_BYTES];
    JoinTexts(text, sizeof(text));
    tAVEventData card(AV_EVENT_PLACEHOLDER);
    card.mValues[0] = 1;
    std::snprintf(card.mText, sizeof(card.mText), "%s", mTitle.GetText());
    card.mLines[0] = text;
    card.mLines[1] = mImage.GetText();
    card.mLineCount = 2;
    cGame* game = cGame::Instance();
    cScene* scene = game != nullptr ? game->GetGameScene() : nullptr;
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    if (cAVManager* av = ai != nullptr ? ai->GetAVManager() : nullptr) av->DispatchEvent(card);
}

// An instant fade writes the end values on every update. Otherwise power and radius run ten times
// as fast as the colour: with a start radius of 0.8 and an end of 0, a fraction of 0.05 gives 0.4,
// and from 0.1 on the radius is 0.
void cCineFadeToBlack::Update(float fraction) {
    tVignetteSettings& vignette = cCinematicManager::GetVignetteSettings();
    if (mInstantFade) {
        vignette = mEnd;
        return;
    }
    // The picture closes in over the first tenth of the window, then darkens to black.
    const float closing = fraction * 10.0f;
    vignette.mPower = CineLerp(mStart.mPower, mEnd.mPower, closing);
    vignette.mRadius = CineLerp(mStart.mRadius, mEnd.mRadius, closing);
    // closing goes on past 1, up to 10 at the end of the window, so the values are held at zero
    // here. This also makes the exact comparison with 0.0f below dependable.
    if (vignette.mPower <= 0.0f) vignette.mPower = 0.0f;
    if (vignette.mRadius <= 0.0f) vignette.mRadius = 0.0f;
    vignette.mColour.x = CineLerp(mStart.mColour.x, mEnd.mColour.x, fraction);
    vignette.mColour.y = CineLerp(mStart.mColour.y, mEnd.mColour.y, fraction);
    vignette.mColour.z = CineLerp(mStart.mColour.z, mEnd.mColour.z, fraction);
    // The alpha moves only once the picture has closed completely. It uses the fraction of the
    // whole window, so from a start alpha of 0 to an end of 1 it is about 0.1 when closing
    // finishes and 1 at the end.
    if (vignette.mPower == 0.0f && vignette.mRadius == 0.0f)
        vignette.mColour.w = CineLerp(mStart.mColour.w, mEnd.mColour.w, fraction);
}

void cCineFadeOutOfBlack::Update(float fraction) {
    tVignetteSettings& vignette = cCinematicManager::GetVignetteSettings();
    if (mInstantFade) {
        vignette = mEnd;
        return;
    }
    vignette.mPower = CineLerp(mStart.mPower, mEnd.mPower, fraction);
    vignette.mRadius = CineLerp(mStart.mRadius, mEnd.mRadius, fraction);
    // The colour comes back over the first half of the window.
    if (fraction <= 0.5f) vignette.mColour = CineLerp(mStart.mColour, mEnd.mColour, fraction * 2.0f);
}

// ---- Lighting and post-processing ----

namespace {

// The shadow settings' override raised and its five values across the window, then into the cascades;
// the lighting and key-shadow events' groups share the member names.
template <typename tGroup>
void OverrideShadows(const tGroup& start, const tGroup& end, float fraction) {
    tCineShadowSettings& shadow = cCinematicManager::GetShadowSettings();
    shadow.mOverride = true;
    shadow.mQuantScale = CineLerp(start.mQuantScaleValue, end.mQuantScaleValue, fraction);
    shadow.mFadePercent = CineLerp(start.mFadePercent, end.mFadePercent, fraction);
    shadow.mSliceOverlap = CineLerp(start.mCascSliceOverlap, end.mCascSliceOverlap, fraction);
    shadow.mZeroNearPlane = CineLerp(start.mCascZeroNearPlane, end.mCascZeroNearPlane, fraction);
    shadow.mNearPlaneCull = CineLerp(start.mNearPlaneCull, end.mNearPlaneCull, fraction);
    // This comes after all five values are set, so that the cascades take one consistent set from
    // this frame.
    cCinematicManager::SetShadowTunables();
}

}  // namespace

void cCineBright::Update(float fraction) {
    cLightingSettings& settings = gCurrentLightingSettings;
    settings.mBrightThreshold = CineLerp(mThresholdStart, mThresholdEnd, fraction);
    settings.mBrightOffset = CineLerp(mOffsetStart, mOffsetEnd, fraction);
    settings.mMiddleGray = CineLerp(mMiddleGrayStart, mMiddleGrayEnd, fraction);
}

void cCineExposure::Update(float fraction) {
    gCurrentLightingSettings.mExposureMinimum = CineLerp(mStartMinimum, mEndMinimum, fraction);
    gCurrentLightingSettings.mExposureMaximum = CineLerp(mStartMaximum, mEndMaximum, fraction);
}

void cCineLum::Update(float fraction) {
    cLightingSettings& settings = gCurrentLightingSettings;
    settings.mLumScale = CineLerp(mScaleStart, mScaleEnd, fraction);
    settings.mMinLum = CineLerp(mMinStart, mMinEnd, fraction);
    settings.mAvgLum = CineLerp(mAvgStart, mAvgEnd, fraction);
    settings.mMaxLum = CineLerp(mMaxStart, mMaxEnd, fraction);
}

void cCineLightingEvent::OnStart() {
    // The manager takes over the lighting before the first Update writes the override values.
    if (cCinematicManager* cinematics = GetEventCinematicManager()) cinematics->TakeOverLighting();
}

void cCineLightingEvent::Update(float fraction) {
    tCinematicLightOverride& light = gCinematicLightOverride;
    // The override is raised again on every update. Unlike cCineKeyShadowEvent, which writes into
    // gCurrentLightingSettings, this event puts its values into a separate cinematic override.
    light.mOn = true;
    light.mKeyLightColour = CineLerp3(mStart.mRGB, mEnd.mRGB, fraction);
    light.mKeyLightMinSpecularColour = CineLerp3(mStart.mMinRGB, mEnd.mMinRGB, fraction);
    // CineLerp3 gives four components while the direction has three, so the result is copied over
    // by component. The same is done in cCineKeyShadowEvent.
    const COORD4 direction = CineLerp3(mStart.mDirection, mEnd.mDirection, fraction);
    light.mKeyLightDirection = COORD3(direction.x, direction.y, direction.z);
    light.mCSMMaxYHeight = CineLerp(mStart.mMaxYHeight, mEnd.mMaxYHeight, fraction);
    light.mCSMAttenuationParameters = CineLerp3(mStart.mAttenuation, mEnd.mAttenuation, fraction);
    light.mShadowDepthBiases = CineLerp(mStart.mDepthBias, mEnd.mDepthBias, fraction);
    light.mCascadedShadowDistances = CineLerp(mStart.mCascadeDist, mEnd.mCascadeDist, fraction);
    OverrideShadows(mStart, mEnd, fraction);
}

// Both shadow events end in OverrideShadows and share its one settings object, so if they overlap,
// the one updated later in the frame decides the shadow values.
void cCineKeyShadowEvent::Update(float fraction) {
    cLightingSettings& settings = gCurrentLightingSettings;
    settings.mKeyLightColour = CineLerp3(mStart.mKeyLightRGB, mEnd.mKeyLightRGB, fraction);
    const COORD4 direction = CineLerp3(mStart.mKeyLightDir, mEnd.mKeyLightDir, fraction);
    settings.mKeyLightDirection = COORD3(direction.x, direction.y, direction.z);
    settings.mCSMMaxYHeight = CineLerp(mStart.mMaxYHeight, mEnd.mMaxYHeight, fraction);
    settings.mCSMAttenuationParameters = CineLerp3(mStart.mAttenuation, mEnd.mAttenuation, fraction);
    settings.mShadowDepthBiases = CineLerp3(mStart.mDepthBias, mEnd.mDepthBias, fraction);
    settings.mCascadedShadowDistances = CineLerp(mStart.mCascadeDist, mEnd.mCascadeDist, fraction);
    OverrideShadows(mStart, mEnd, fraction);
}

void cCineDepthOfFieldEvent::Update(float fraction) {
    tPostProcessTunables& dof = gPostProcessTunables;
    // Both switches are set on each update, so the blur stays on and under the cinematic's control
    // even if something else turned them off between frames.
    dof.mDepthOfField = true;
    dof.mDOFCinematicControl = true;
    dof.mDOFNear = CineLerp(mStart.mNearBlurDepth, mEnd.mNearBlurDepth, fraction);
    dof.mDOFFocus = CineLerp(mStart.mFocalPlaneDepth, mEnd.mFocalPlaneDepth, fraction);
    dof.mDOFFar = CineLerp(mStart.mFarBlurDepth, mEnd.mFarBlurDepth, fraction);
    dof.mDOFAmount = CineLerp(mStart.mBlurCutOff, mEnd.mBlurCutOff, fraction);
    dof.mDOFBlurWidth = CineLerp(mStart.mBlurWidth, mEnd.mBlurWidth, fraction);
    dof.mDOFBlurDeviation = CineLerp(mStart.mBlurDeviation, mEnd.mBlurDeviation, fraction);
}

float cCineTimeOfDayEvent::HourAt(float fraction) const {
    // The hours are converted to float first, so the time moves smoothly between whole hours: from
    // 6 to 18, a fraction of 0.25 gives 9. The result is held between 0 and 24 and does not wrap,
    // so running from 22 to 2 goes backwards through the day.
    const float hour = CineLerp(static_cast<float>(mStartHour), static_cast<float>(mEndHour), fraction);
    return hour < 0.0f ? 0.0f : (hour > 24.0f ? 24.0f : hour);
}

void cCineTimeOfDayEvent::OnStart() {
    cCinematicManager* cinematics = GetEventCinematicManager();
    if (cinematics == nullptr) return;
    cinematics->SetLightingHour(cLightingManager::MODE_CINEMATIC, static_cast<float>(mStartHour) + 12.0f);
    // An empty context name leaves the present lighting context as it is; otherwise the context is
    // chosen by the checksum of its name.
    if (mContext.GetText()[0] != '\0') cinematics->SetLightingContext(HashTextCrc(mContext.GetText()));
}

void cCineTimeOfDayEvent::Update(float fraction) {
    if (cCinematicManager* cinematics = GetEventCinematicManager())
        cinematics->SetLightingHour(cLightingManager::MODE_CINEMATIC, HourAt(fraction));
}

void cCineTest::OnStart() {
    if (cCinematicManager* cinematics = GetEventCinematicManager()) cinematics->SetAlternateLighting(true);
}

void cCineTest::OnEnd() {
    if (cCinematicManager* cinematics = GetEventCinematicManager()) cinematics->SetAlternateLighting(false);
}

void cCineFog::Update(float fraction) {
    cLightingSettings& settings = gCurrentLightingSettings;
    settings.mFogColour = CineLerp(mStart.mColour, mEnd.mColour, fraction);
    settings.mFogStart = CineLerp(mStart.mNear, mEnd.mNear, fraction);
    settings.mFogEnd = CineLerp(mStart.mFar, mEnd.mFar, fraction);
    settings.mFogMax = CineLerp(mStart.mMax, mEnd.mMax, fraction);
}

void cCineSky::Update(float fraction) {
    cLightingSettings& settings = gCurrentLightingSettings;
    settings.mSkyMidPoint = CineLerp(mStart.mMidPoint, mEnd.mMidPoint, fraction);
    settings.mSkyColor1 = CineLerp3(mStart.mColour1, mEnd.mColour1, fraction);
    settings.mSkyColor2 = CineLerp3(mStart.mColour2, mEnd.mColour2, fraction);
    settings.mSkyColor3 = CineLerp3(mStart.mColour3, mEnd.mColour3, fraction);
}

void cCineFadeToBlack::RegisterProperties() {
    cCineEvent::RegisterProperties();
    RegisterDeclaredProperties(*this);
    // The default start is taken from the vignette as it is when the properties are registered,
    // not when the event begins. Only its power is replaced, by 0; the default end is opaque black
    // with no radius.
    const tVignetteSettings& current = cCinematicManager::GetVignetteSettings();
    mStart.mPower = 0.0f;
    mStart.mRadius = current.mRadius;
    mStart.mColour = current.mColour;
    mEnd = tVignetteSettings{0.0f, 0.0f, COORD4(0.0f, 0.0f, 0.0f, 1.0f)};
}

void cCineFadeOutOfBlack::RegisterProperties() {
    cCineEvent::RegisterProperties();
    RegisterDeclaredProperties(*this);
    // The mirror of cCineFadeToBlack: the default start equals that event's default end, so the
    // two can follow each other without a jump, and the default end is the vignette in force at
    // registration.
    mStart = tVignetteSettings{0.0f, 0.0f, COORD4(0.0f, 0.0f, 0.0f, 1.0f)};
    mEnd = cCinematicManager::GetVignetteSettings();
}

void cCineVignette::OnStart() { cCinematicManager::GetVignetteSettings() = mStart; }

// Finds the actor and the mesh and then hides the mesh, or shows it when mShowMeshInstead is set.
// mMeshIndex is cleared first and stays NO_MESH on each failure, which is the sign for Update to
// try again.
void cCineHideMeshEvent::Apply() {
    cNPCActor* actor = FindCinematicNPC(mActor.GetText());
    mFoundActor = tActorHandle::Of(actor);
    mMeshIndex = NO_MESH;
    if (actor == nullptr) {
        if (!gFinal) dbLog("Error retrieving actor to hide mesh");
        return;
    }
    cModel* model = actor->GetModel();
    // A missing model and an unknown mesh name both end as NO_MESH, so one check below covers them
    // and the model can be used without another test.
    mMeshIndex = model != nullptr ? model->FindMeshIndex(mMesh.GetText()) : NO_MESH;
    if (mMeshIndex < 0) {
        mMeshIndex = NO_MESH;
        if (!gFinal) dbLog("Error finding mesh");
        return;
    }
    if (mShowMeshInstead)
        model->ShowMesh(mMeshIndex);
    else
        model->HideMesh(mMeshIndex);
}

void cCineHideMeshEvent::Update(float) {
    // Repeats Apply on every update until the mesh is found, which covers an actor that only
    // appears after the event has begun. Once it is found, nothing more is done per frame.
    if (mMeshIndex != NO_MESH) return;
    if (!gFinal) dbLog("Trying to find mesh again on actor\n");
    Apply();
}

void cCineHideMeshEvent::OnEnd() {
    // Only Apply fills this handle, with the actor it found, and the cast relies on that. An actor
    // that has gone gives null, and its mesh is then not restored.
    auto* actor = static_cast<cHumanActor*>(mFoundActor.Get());
    cModel* model = actor != nullptr ? actor->GetModel() : nullptr;
    if (model != nullptr && mMeshIndex != NO_MESH) {
        // The opposite of what Apply did, on the same index, so a mesh shown for the event is
        // hidden again and a hidden one is shown.
        if (mShowMeshInstead)
            model->HideMesh(mMeshIndex);
        else
            model->ShowMesh(mMeshIndex);
    } else if (!gFinal) {
        dbLog("No mesh matching mesh name on actor - not able to restore.");
    }
    mFoundActor.Clear();
    mMeshIndex = NO_MESH;
}

#define GM_CINE_EVENT_CREATOR(cls) \
    cAssetFactoryObject* Create##cls() { return CreateAssetObject<cls>(); }
// Expands to one Create function for each class in the list, for example CreatecCineFog if
// cCineFog is listed, so a class added to the list gets its creator here without further code.
GM_CINE_EVENT_OBJECT_CLASSES(GM_CINE_EVENT_CREATOR)
#undef GM_CINE_EVENT_CREATOR
