// The level: its heaps and streaming components, the load state machine, the streaming focus, the
// settled-load test, the static world's render and the unload.
#include "source/common/assets/level.h"
#include "source/common/assets/assetmanager.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <new>
#include <string>

#include "library/audiolib/common/audiomessagehandler.h"
#include "library/renderlib/common/debugrender.h"
#include "library/renderlib/common/renderobject.h"
#include "library/systemlib/common/datafilemanager.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/filesystem.h"
#include "library/systemlib/common/memory.h"
#include "library/systemlib/common/textscan.h"
#include "library/systemlib/common/timer.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/aistreams.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/environmentmanager/dynamicprop.h"
#include "source/common/ai/environmentmanager/environmentmanager.h"
#include "source/common/ai/environmentmanager/icongroupmanager.h"
#include "source/common/ai/environmentmanager/proprenderpass.h"
#include "source/common/ai/environmentmanager/triggervolumeprop.h"
#include "source/common/ai/gameservices/staticpropservices.h"
#include "source/common/ai/gameservices/zonebodies.h"
#include "source/common/ai/physics/worldphysics.h"
#include "source/common/ai/zonemanager/propdefmanager.h"
#include "source/common/ai/zonemanager/streamingworld.h"
#include "source/common/ai/zonemanager/zoneasyncloader.h"
#include "source/common/ai/zonemanager/zonemanager.h"
#include "source/common/assets/assetfactoryobjects/item/baseitem.h"
#include "source/common/assets/itemmanager.h"
#include "source/common/assets/assetmanager.h"
#include "source/common/assets/assetmanagers/zombiemanager/zombiemanager.h"
#include "source/common/assets/levelobjectmanagers.h"
#include "source/common/assets/levelobjects.h"
#include "source/common/assets/loadtiming.h"
#include "source/common/assets/worldobjects.h"
#include "source/common/audio/audiomanager.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/calltrace.h"
#include "source/common/core/game.h"
#include "source/common/core/profilecounter.h"
#include "source/common/core/scene.h"
#include "source/common/render/decalmanager.h"
#include "source/common/online/onlinesession.h"
#include "source/common/render/charactermanager.h"
#include "source/common/render/lightingmanager.h"
#include "source/common/render/protolightmanager.h"
#include "source/common/render/renderview.h"
#include "source/common/render/spritecrowd.h"
#include "source/common/render/viewportarray.h"
#include "source/common/render/zombierenderer.h"

namespace {

// The two streaming passes of UpdateLoad move on only while the async loader has fewer requests
// queued than this, so that a pass does not end on top of a long backlog.
constexpr int32_t PENDING_LOADER_REQUESTS = 16;
constexpr float FOCUS_MOVE = 0.1f;
constexpr double FOCUS_SAMPLE_SECONDS = 0.2;
constexpr float VELOCITY_KEEP = 0.8f;
constexpr float SPEED_FACTOR_STILL = 0.01f;
constexpr int32_t PATH_SIZE = 256;

// Resource heap stacks: 0 the streaming world, 1 the copied data, 2 the primary heap, 3 the textures.
constexpr int32_t STACK_STREAMING_WORLD = 0;
constexpr int32_t STACK_COPIED_DATA = 1;
constexpr int32_t STACK_PRIMARY = 2;
constexpr int32_t STACK_TEXTURE = 3;
// The asset manager's shared sky model of outdoor levels and its texture set.
constexpr int32_t SKY_SHARED_MODEL = 1;
constexpr int32_t SKY_SHARED_RESOURCE = 1;

float Length(const COORD3& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

void OnLevelPeerLost(void* level) {
    if (level != nullptr) static_cast<cLevel*>(level)->OnPeerLost();
}

template <typename T, typename... tArgs>
T* MakeOn(int32_t heap, tArgs&&... args) {
    // The placement arguments send the object to the given heap. DestroyComponents gives these
    // objects back with a plain delete, and that must happen before DestroyHeaps takes the heap
    // away.
    return new (MAP_RENDER_CODE_RELATED, heap, MEM_PERM, 16) T(static_cast<tArgs&&>(args)...);
}

}  // namespace

const char* GetLevelNavMeshPath(int32_t levelId, char* path, int32_t size) {
    // An unusable buffer gives an empty string rather than null, so the result can be passed on as
    // a path without a check.
    if (path == nullptr || size <= 0) return "";
    char lower[64] = {};
    const char* name = GetLevelShortName(levelId);
    // Only A to Z are lowered, by hand and so without regard to the locale. The buffer starts
    // zeroed and the loop stops one short of its size, so a name of 64 or more characters is cut
    // to 63 and still terminated. A short name "Ab1" gives nm_ab1.txt.
    for (int32_t i = 0; name[i] != '\0' && i < static_cast<int32_t>(sizeof(lower)) - 1; ++i)
        lower[i] = (name[i] >= 'A' && name[i] <= 'Z') ? static_cast<char>(name[i] - 'A' + 'a') : name[i];
    std::snprintf(path, static_cast<size_t>(size), "data/datafile/nav_mesh/nm_%s.txt", lower);
    return path;
}

tLevelSettings& cLevel::StartupSettings() {
    // One set for the whole process, made at the first call. The reference lets a caller change it
    // in place, and later calls see the change.
    static tLevelSettings settings;
    return settings;
}

// ---- Construction ----

cLevel::cLevel()
    : mTransModelPool("cTransModel"),
      mInstModelPool("cInstModel"),
      mCustomUVAnimInfoPool("tCustomUVAnimationInfo"),
      mPropRotTransInfoPool("tPropRotTransInfo") {
    for (int32_t& id : mPropInstanceIds) id = -1;
    mHeaps[HEAP_LOAD_AND_DECOMP].mName = "Load & Decomp heap";
    mHeaps[HEAP_STREAMING_WORLD].mName = "Streaming world heap";
    mHeaps[HEAP_SW_TEXTURE].mName = "SW Texture heap";
    mHeaps[HEAP_SW_COPIED_DATA].mName = "SW copied data heap";
    mHeaps[HEAP_PROP_AUDIO].mName = "Prop audio heap";
    Init();
}

cLevel::cLevel(cScene* scene, const tLevelSettings& settings) : cLevel() {
    mScene = scene;
    mSettings = settings;
    if (mSettings.mCreateStreamingWorld) {
        // The components live in the streaming world heap, so they are made only once all four
        // heaps stand. If a heap fails, CreateHeaps has already taken the others down and the
        // level stays without a streaming world.
        if (CreateHeaps()) CreateComponents();
        // The first level made this way becomes the shared instance; a second one made beside it
        // leaves the pointer alone, and the destructor clears it only for the level it names.
        if (mInstance == nullptr) mInstance = this;
    }
}

cLevel::~cLevel() {
    if (mInstance == this) mInstance = nullptr;
    // Both callbacks were registered with this level as their context, so they go before anything
    // they could reach is torn down. A level that borrowed the loader registered neither.
    if (mOwnsAsyncLoader) {
        cSyncPointBroadcastEvent::UnregisterCallback(SYNC_POINT_TOKEN);
        SetPeerLostHandler(nullptr, nullptr);
    }
    // A load cut short leaves no stack naming a heap that goes now.
    while (mHeapPushes > 0) PopResourceHeaps();
    DestroySpriteCrowd();
    DestroyComponents();
    ShutdownOctreePools();
    ShutdownModelPools();
    // This heap was cut out of the streaming world heap or the texture heap, so it is released
    // before DestroyHeaps frees its parent.
    ReleaseHeap(mHeaps[HEAP_PROP_AUDIO]);
    DestroyHeaps();
}

bool cLevel::CreateHeap(tLevelHeap& heap, const char* name, uint32_t size, int32_t parent, uint32_t mode) {
    heap.mName = name;
    heap.mSize = size;
    heap.mBlock = cMemSystem::Allocate(size, mode, parent, MAP_SYSTEM, name, __FILE__, __LINE__, 16);
    if (heap.mBlock == nullptr) {
        dbLog("cLevel: the %s (%u bytes) cannot be made\n", name, size);
        return false;
    }
    heap.mHeap = cMemSystem::RegisterHeap(heap.mBlock, size, name, parent);
    // An id of 0 or below counts as a failure. The block is handed back and the entry reset to
    // null and -1, the same state ReleaseHeap leaves, so a later release finds nothing to do.
    if (heap.mHeap <= 0) {
        dbLog("cLevel: the %s cannot be registered\n", name);
        cMemSystem::Free(heap.mBlock);
        heap.mBlock = nullptr;
        heap.mHeap = -1;
        return false;
    }
    return true;
}

void cLevel::ReleaseHeap(tLevelHeap& heap) {
    // The registration goes before the memory it describes. The fields are reset afterwards, so a
    // second call does nothing, which RemainingLoadStep1 relies on when it releases the audio heap
    // without knowing whether there is one.
    if (heap.mHeap > 0) cMemSystem::UnregisterHeap(heap.mHeap);
    if (heap.mBlock != nullptr) cMemSystem::Free(heap.mBlock);
    heap.mBlock = nullptr;
    heap.mHeap = -1;
    heap.mSize = 0;
}

bool cLevel::CreateHeaps() {
    const int32_t parent = mSettings.mParentHeap;
    // Each later step is guarded by made, so the first failure stops the rest from being tried and
    // DestroyHeaps below clears whatever had been made.
    bool made =
        CreateHeap(mHeaps[HEAP_LOAD_AND_DECOMP], "Load & Decomp heap", LOAD_AND_DECOMP_HEAP_SIZE, parent, MEM_PROTO);
    if (made) cMemSystem::SetBestFit(mHeaps[HEAP_LOAD_AND_DECOMP].mHeap, true, LOAD_AND_DECOMP_BEST_FIT);
    made = made &&
           CreateHeap(mHeaps[HEAP_STREAMING_WORLD], "Streaming world heap",
                      mSettings.mCharacterPreviewMode ? STREAMING_WORLD_HEAP_SIZE_PREVIEW : STREAMING_WORLD_HEAP_SIZE,
                      parent, MEM_PERM);
    made = made &&
           CreateHeap(mHeaps[HEAP_SW_TEXTURE], "SW Texture heap",
                      mSettings.mEnableDevFeatures ? SW_TEXTURE_HEAP_SIZE_DEV : SW_TEXTURE_HEAP_SIZE, parent, MEM_PERM);
    // This one is a child of the streaming world heap rather than of the parent heap, so it can
    // only be made after that heap has its id.
    made = made && CreateHeap(mHeaps[HEAP_SW_COPIED_DATA], "SW copied data heap", SW_COPIED_DATA_HEAP_SIZE,
                              mHeaps[HEAP_STREAMING_WORLD].mHeap, MEM_PERM);
    if (!made) DestroyHeaps();
    return made;
}

void cLevel::DestroyHeaps() {
    // Counting down releases the copied data heap first, since its block came out of the streaming
    // world heap. The prop audio heap is not part of this run: it belongs to a single load and is
    // released by Unload, the next load or the destructor.
    for (int32_t heap = HEAP_SW_COPIED_DATA; heap >= HEAP_LOAD_AND_DECOMP; --heap) ReleaseHeap(mHeaps[heap]);
}

// What the zones hand to the level: their octree entries and the level id of their object ids.
class cLevelZoneServices : public cZoneServices {
public:
    explicit cLevelZoneServices(cLevel& level) : mLevel(level) {
        // A body that goes takes the decals projected onto it along.
        mBodies.SetReleaseHook(
            [](cPhysicsObject* object, void* context) {
                cScene* scene = static_cast<cLevel*>(context)->GetScene();
                if (cDecalManager* decals = scene != nullptr ? scene->GetDecalManager() : nullptr)
                    decals->RemoveDecalsOnObject(object);
            },
            &mLevel);
    }
    int32_t AddOctreeEntry(int32_t kind, uint32_t flags, uint32_t key, const float (&box)[6]) override {
        // The octree's unsigned code becomes a signed handle, with -1 for an entry that found no
        // place. Removal takes the same kind and key again beside the handle, so a caller must
        // keep all three.
        const uint32_t code = mLevel.GetOctree().AddObject(box, kind, key, static_cast<uint8_t>(flags));
        return code == OCTREE_NO_NODE ? -1 : static_cast<int32_t>(code);
    }
    void RemoveOctreeEntry(int32_t handle, int32_t kind, uint32_t key) override {
        if (handle >= 0) mLevel.GetOctree().RemoveObject(static_cast<uint32_t>(handle), kind, key);
    }
    uint32_t GetLevelId() override { return static_cast<uint32_t>(mLevel.GetLevelId()); }
    // The level's big-level streaming flag: every dynamic record spawns, whatever its distance.
    bool IsLoadEverything() override { return mLevel.IsBigLevel(); }

    // ---- Lights and probes ----
    int32_t AddProbe(const float* coefficients, const float (&position)[3]) override {
        cProtoLightManager* lights = mLevel.GetLightManager();
        if (lights == nullptr || coefficients == nullptr) return -1;
        // The 48 coefficients are the red, green and blue matrices, row by row.
        MATRIX44 matrices[3];
        for (int32_t m = 0; m < 3; ++m)
            for (int32_t i = 0; i < 16; ++i) matrices[m].m[i] = coefficients[16 * m + i];
        const int32_t id = lights->AddSHProbe(COORD3(position[0], position[1], position[2]), matrices);
        if (id != -1) TouchProbe(position);
        return id;
    }
    void RemoveProbe(int32_t id) override {
        cProtoLightManager* lights = mLevel.GetLightManager();
        if (lights == nullptr || !lights->IsProbeActive(id)) return;
        // The position is copied out before the removal, because the probe's record is not to be
        // read afterwards and TouchProbe still needs it.
        const COORD3 position = lights->GetSHProbe(id)->mPosition;
        lights->RemoveSHProbe(id);
        TouchProbe({position.x, position.y, position.z});
    }
    int32_t AddLight(const tZoneLightRecord& light) override {
        // The bit cast hands on the exact bits of mCopied as an unsigned word; an ordinary cast
        // would convert the value instead.
        return mLevel.AddZoneLight(light.mNameHash, COORD3(light.mPosition[0], light.mPosition[1], light.mPosition[2]),
                                   COORD4(light.mColour[0], light.mColour[1], light.mColour[2], light.mColour[3]),
                                   light.mPacked, light.mRadius, std::bit_cast<uint32_t>(light.mCopied),
                                   light.mColourOverride);
    }
    void RemoveLight(uint32_t nameHash) override {
        // The zone took its box out of the octree itself.
        cProtoLightManager* lights = mLevel.GetLightManager();
        // Zones know their lights by name hash and the light manager by id, so the hash is looked
        // up first. The bounds are then copied out, as the record is gone once the light is
        // removed.
        const int32_t id = lights != nullptr ? lights->FindLight(nameHash) : -1;
        if (id == -1) return;
        float box[6];
        std::memcpy(box, lights->GetLight(id)->mBounds, sizeof(box));
        lights->RemoveLight(id);
        mLevel.OnLightingChanged(box);
    }
    // Zones that took their lights along when they unloaded: the props look for their lights again.
    void OnLightingChanged(const float (&box)[6]) override { mLevel.OnLightingChanged(box); }

    // ---- Dynamic instances ----
    // A zone's dynamic instance spawns once it scores above 0 from the level's streaming position.
    float StreamingScore(const tModelInstanceRecord& record) override {
        const int32_t level = mLevel.GetLevelId();
        const COORD3 position(record.mPosition[0], record.mPosition[1], record.mPosition[2]);
        return static_cast<float>(ComputeStreamingDistanceScore(
            position, 0.0f, record.mStreamDistance, mLevel.GetFocus(), cLevel::GetTuningA(level),
            cLevel::GetTuningB(level), cLevel::GetTuningC(level), tStreamingView{}, DEFAULT_STREAM_DISTANCE));
    }
    // A dynamic record names its item; without the item definitions loaded there is nothing to miss.
    bool HasItem(const char* name) override {
        cItemManager* items = cItemManager::Instance();
        return items == nullptr || (name != nullptr && items->FindByName(name, nullptr) != nullptr);
    }
    // An unknown item of a dynamic record: a definition of that name (the factory's default class) whose
    // model is the record's model file, so the record still spawns.
    void MakeDefaultItem(const char* name, const char* model) override {
        cItemManager* items = cItemManager::Instance();
        if (items == nullptr || name == nullptr || name[0] == '\0') return;
        auto* made = static_cast<cBaseItem*>(items->Create(name, nullptr));
        cPhysicsItem* item = made != nullptr ? made->As<cPhysicsItem>() : nullptr;
        if (item == nullptr || model == nullptr) return;
        // The definition names its model without the archive's extension.
        std::string base(model);
        // "crate.big" becomes "crate". The size test keeps a bare ".big" whole, so that the item
        // is not left with an empty model name.
        if (base.size() > 4 && base.compare(base.size() - 4, 4, ".big") == 0) base.resize(base.size() - 4);
        item->mAssetFilename.Set(base.c_str());
    }
    bool IsHostOrOffline() override { return ::IsHostOrOffline(); }
    // Zone instances take the shared owner's ids, so every machine names them alike.
    int32_t AllocateDynamicPropInstanceId() override {
        cEnvironmentManager* environment = Environment();
        return environment != nullptr ? environment->AllocateSharedInstanceId() : -1;
    }
    void BroadcastPropCreation(const tZonePropCreation& request) override {
        cEnvironmentManager* environment = Environment();
        cBaseItem* item = environment != nullptr ? environment->FindItemToSpawn(request.mItemName) : nullptr;
        // Without an environment manager, a known item or a shared instance id nothing is sent:
        // every machine has to name the prop by the same id, so there is no sending first and
        // numbering later.
        if (item == nullptr || request.mInstanceId == -1) return;
        cPropCreationParams params;
        params.mInstanceId = request.mInstanceId;
        params.mPosition = COORD3(request.mPosition[0], request.mPosition[1], request.mPosition[2]);
        params.mRotation = QUAT(request.mRotation[0], request.mRotation[1], request.mRotation[2], request.mRotation[3]);
        params.mItemDefinition = item;
        params.mName.Set(request.mInstanceName != nullptr ? request.mInstanceName : "");
        // The request's flags say which of the optional fields travel: the item's kind, the visible
        // distance (-1: the item's own) and the record's flags.
        params.mFlags = request.mFlags;
        cPropCreationRequestBroadcastEvent event;
        event.SetFromParams(params);
        // These fields are written after SetFromParams so that they have the last word over what
        // the parameters gave.
        event.mSubType = item->GetTextureSubType();
        event.mVisibleDistance = -1.0f;
        event.mAttribute = static_cast<int32_t>(request.mRecordFlags);
        environment->SendCreationRequest(event, __FILE__, __LINE__);
        // Heard at once on this machine: the prop stands now unless its creation refused it.
        dbLog("[LOAD] Zone instance %s (%s): instance 0x%x, %s\n", params.mName.GetText(), item->GetName(),
              static_cast<uint32_t>(request.mInstanceId),
              environment->GetPropByInstanceId(request.mInstanceId) != nullptr ? "made" : "not made");
    }

    // ---- Streaming ----
    void GetStreamingPosition(float (&position)[3]) override {
        const COORD3& focus = mLevel.GetFocus();
        position[0] = focus.x, position[1] = focus.y, position[2] = focus.z;
    }
    int32_t GetUnloadThreshold() override {
        return mLevel.GetUnloader() != nullptr ? mLevel.GetUnloader()->GetThreshold() : 0;
    }
    int32_t GetStreamedPropPriority(int32_t id) override {
        // Without a streaming world the answer is one above the unload threshold, so the prop
        // counts as wanted. With no unloader either, the threshold is 0 and the answer 1.
        return mLevel.GetStreamingWorld() != nullptr ? GetStreamingObjectPriority(*mLevel.GetStreamingWorld(), 0, id)
                                                     : GetUnloadThreshold() + 1;
    }
    void AddToStreamingLoader(int32_t zone, int32_t instance, int32_t priority) override {
        // The zone registered the prop's box itself.
        if (mLevel.GetStreamingLoader() != nullptr)
            mLevel.GetStreamingLoader()->Add(zone, instance, priority, false, true);
    }
    void PushToUnloader(int32_t zone, int32_t instance, int32_t priority) override {
        if (mLevel.GetUnloader() != nullptr) mLevel.GetUnloader()->Push(zone, instance, priority);
    }
    bool RemoveFromUnloader(int32_t zone, int32_t instance) override {
        return mLevel.GetUnloader() != nullptr && mLevel.GetUnloader()->Remove(zone, instance);
    }
    void RemoveFromStreamingLoader(int32_t zone, int32_t instance) override {
        if (mLevel.GetStreamingLoader() != nullptr) mLevel.GetStreamingLoader()->Remove(zone, instance, true, true);
    }
    void OnPropTexturesReady(int32_t, int32_t, uint32_t globalId, int32_t textureSet, int32_t level) override {
        // The references are counted per detail level. ReleasePropResources gives them back at the
        // level the zone then reports, and a change in between goes through
        // OnPropTextureLevelChanged.
        if (mLevel.GetTextureManager() != nullptr)
            mLevel.GetTextureManager()->AddTextureSetReferences(textureSet, level, globalId);
    }
    void OnPropTextureLevelChanged(int32_t zone, int32_t instance, uint32_t globalId, int32_t textureSet, int32_t from,
                                   int32_t to) override {
        cStreamingWorldTextureManager* textures = mLevel.GetTextureManager();
        // A reload is asked for only when the texture manager says that the set's level really
        // changed, so several props sharing one set do not each queue the same reload.
        if (textures == nullptr || !textures->ChangeSetLevel(textureSet, from, to)) return;
        dbLog("Streaming world textures: prop %d of zone %d wants detail level %d\n", instance, zone, to);
        textures->AddReloadRequest(globalId, to, false);
    }
    void ReleasePropResources(int32_t zone, int32_t instance, int32_t model, int32_t textureSet) override {
        // The prop gives its instance of the model back before the model goes.
        mStaticProps.Remove(zone, instance);
        const cZone* owner = mLevel.GetZoneManager() != nullptr ? mLevel.GetZoneManager()->GetZone(zone) : nullptr;
        // The texture references were taken under the instance's detail level, so the zone is
        // asked for its present one before they are returned. Level 0 stands in when the zone is
        // already gone.
        const int32_t level = owner != nullptr ? owner->GetTextureLevel(instance) : 0;
        if (mLevel.GetTextureManager() != nullptr && textureSet >= 0)
            mLevel.GetTextureManager()->ReleaseTextureSetReferences(textureSet, level);
        cSubmitRender::Instance().ReleaseModel(model);
        cSubmitRender::Instance().ReleaseTextureSet(textureSet, true);
    }
    int32_t FindBulkType(const char* model) override {
        return mLevel.GetPropInstanceRenderer() != nullptr ? mLevel.GetPropInstanceRenderer()->FindType(model) : -1;
    }
    void AddBulkInstance(int32_t type, uint32_t viewportMask, const tZonePropState& state) override {
        if (mLevel.GetPropInstanceRenderer() != nullptr)
            mLevel.GetPropInstanceRenderer()->AddInstance(type, &state, viewportMask, -1, 0, 0xFFFFFFFFu, 0, 0);
    }
    // A stand ("__tapes_" instances) samples the crowd's sheets by its texture names.
    void AddToCrowdSprites(int32_t zone, int32_t instance) override {
        cSpriteCrowd* crowd = mLevel.GetSpriteCrowd();
        cZone* owner = mLevel.GetZoneManager() != nullptr ? mLevel.GetZoneManager()->GetZone(zone) : nullptr;
        // The instance indexes both the zone's records and its prop states, so it is checked
        // against the record count before either is read.
        if (crowd == nullptr || owner == nullptr || instance < 0 || instance >= owner->GetContents().mInstances.mCount)
            return;
        const int32_t handle = owner->GetPropState(instance).mModel;
        cModel* model = handle >= 0 && RenderObjectExists() ? cSubmitRender::Instance().GetModel(handle) : nullptr;
        if (model == nullptr) return;
        const int32_t bound = crowd->BindSheets(*model);
        if (!gFinal)
            dbLog("Sprite crowd: %.*s samples the sheets (%d meshes bound)\n", ZONE_RECORD_NAME_SIZE,
                  owner->GetContents().mInstances[instance].mInstanceName, bound);
    }
    void DrawStaticProp(int32_t zone, int32_t instance) override {
        cZone* owner = mLevel.GetZoneManager() != nullptr ? mLevel.GetZoneManager()->GetZone(zone) : nullptr;
        if (owner == nullptr || instance < 0 || instance >= owner->GetContents().mInstances.mCount) return;
        const tModelInstanceRecord& record = owner->GetContents().mInstances[instance];
        // Obtain gives the static prop kept for this zone and instance, made from the record and
        // the present state if there is none yet. It may fail, and then nothing is drawn this
        // time.
        cStaticProp* prop =
            mStaticProps.Obtain(mLevel.GetScene(), zone, instance, record, owner->GetPropState(instance));
        if (prop == nullptr) return;
        // The prop's lights are chosen where it draws: its record is checked each draw and chosen
        // again for the instance's box when the lights it names went or the lighting changed.
        mLevel.RefreshPropLights(*prop, record.mBox);
        prop->Render(mLevel.GetScene());
    }
    void TickStaticProps(int32_t zone, float seconds) override { mStaticProps.TickZone(zone, seconds); }
    // The static prop of a loaded zone's streamed-in instance, made before its first draw when it has
    // none yet; null otherwise.
    cProp* GetStaticProp(int32_t zone, int32_t instance) {
        cZone* owner = mLevel.GetZoneManager() != nullptr ? mLevel.GetZoneManager()->GetZone(zone) : nullptr;
        if (owner == nullptr || !owner->IsFullyLoaded(instance)) return nullptr;
        return mStaticProps.Obtain(mLevel.GetScene(), zone, instance, owner->GetContents().mInstances[instance],
                                   owner->GetPropState(instance));
    }
    bool LocateStaticProp(const cProp* prop, int32_t* zone, int32_t* instance) const {
        return mStaticProps.Locate(prop, zone, instance);
    }
    void RestoreInstances() {
        mStaticProps.RestoreAll();
        mBodies.RestoreAll();
    }
    void AddVolumes(const tConvexVolume* shapes, const tVolumeRecord* records, int32_t count) override {
        if (mLevel.GetVolumeManager() != nullptr) mLevel.GetVolumeManager()->SetVolumes(count, shapes, records);
    }
    void ClearVolumes() override {
        if (mLevel.GetVolumeManager() != nullptr) mLevel.GetVolumeManager()->Clear();
    }
    // A zone's common textures live in the texture heap; their records are pinned at full detail.
    int32_t CreateTextureSet(const char* name, const void* data, uint32_t size) override {
        cMemSystem::PushResourceHeap(RENDER_TEXTURE_HEAP_STACK, mLevel.GetHeapIndex(cLevel::HEAP_SW_TEXTURE), MEM_PERM);
        // The zone keeps its archive's bytes; the textures are uploaded before this returns.
        const int32_t set = data != nullptr && size > 0 ? cSubmitRender::Instance().LoadTextureSet(
                                                              const_cast<void*>(data), size, name, MAP_RENDER_MISC_TEX,
                                                              16, cSubmitRender::TEXTURE_SET_KEEP_IMAGE)
                                                        : -1;
        // The pop stands after both outcomes of the load, since a heap left on the stack would
        // catch the textures of whatever loads next.
        cMemSystem::PopResourceHeap(RENDER_TEXTURE_HEAP_STACK);
        return set;
    }
    int32_t MergeTextureSets(const char* name, const int32_t* parts, int32_t count) override {
        return cSubmitRender::Instance().CreateCombinedTextureSet(name, parts, count);
    }
    void ReleaseTextureSet(int32_t set) override {
        // Gives back the references OnZoneLoaded took on the zone's common set, at the same level
        // 0, before the renderer's own hold on the set is released.
        if (mLevel.GetTextureManager() != nullptr) mLevel.GetTextureManager()->ReleaseTextureSetReferences(set, 0);
        cSubmitRender::Instance().ReleaseTextureSet(set, true);
    }
    // ---- Physics ----
    uint32_t PlaceStaticProp(const tZoneStaticBody& body, uint32_t flags) override {
        cWorldPhysics* world = mLevel.GetScene() != nullptr ? mLevel.GetScene()->GetWorldPhysics() : nullptr;
        // Without world physics the factory passed on is null. The flags go back to the zone as
        // they came.
        mBodies.Place(world != nullptr ? world->GetObjectFactory() : nullptr, body);
        return flags;
    }
    void RemoveStaticProp(int32_t zone, int32_t instance) override { mBodies.Remove(zone, instance); }

    void OnZoneLoaded(int32_t zone) override {
        dbLog("[LOAD] zone %d: %d static bodies\n", zone, mBodies.CountZone(zone));
        if (const cProtoLightManager* lights = mLevel.GetLightManager())
            dbLog("[LOAD] zone %d: the light manager holds %d lights and %d probes\n", zone, lights->GetLightCount(),
                  lights->GetProbeCount());
        cZoneManager* zones = mLevel.GetZoneManager();
        if (zones == nullptr) return;
        // The loader keeps the pointer to the zone's archive and may read from it until
        // OnZoneUnloaded sets it back to null.
        if (mLevel.GetAsyncLoader() != nullptr)
            mLevel.GetAsyncLoader()->SetZoneArchive(zone, zones->GetZoneArchive(zone));
        const int32_t common = zones->GetCommonTextureSet(zone);
        if (common >= 0 && mLevel.GetTextureManager() != nullptr)
            mLevel.GetTextureManager()->AddTextureSetReferences(common, 0, 0xFFFFFFFFu);
    }
    void OnZoneUnloaded(int32_t zone) override {
        mStaticProps.RemoveZone(zone);
        // A zone takes every body it placed with it; one left behind would stand in the next zone.
        if (const int32_t left = mBodies.CountZone(zone); left > 0) {
            dbLog("[LOAD] zone %d: %d static bodies left after unloading\n", zone, left);
            mBodies.RemoveZone(zone);
        }
        // The loader, the streaming list and the unloader know the zone by its number alone.
        // Whatever they still hold is dropped here, or the next zone loaded under that number
        // would inherit the old one's archive and entries.
        if (mLevel.GetAsyncLoader() != nullptr) mLevel.GetAsyncLoader()->SetZoneArchive(zone, nullptr);
        if (mLevel.GetStreamingLoader() != nullptr) mLevel.GetStreamingLoader()->RemoveZone(zone);
        if (mLevel.GetUnloader() != nullptr) mLevel.GetUnloader()->RemoveZone(zone);
    }

private:
    void TouchProbe(const float (&position)[3]) {
        float box[6];
        // Boxes are laid out as three minimums followed by three maximums, so axis a has its
        // limits at a and 3 + a.
        for (int32_t a = 0; a < 3; ++a) {
            box[a] = position[a] - ZONE_PROBE_HALF_SIZE;
            box[3 + a] = position[a] + ZONE_PROBE_HALF_SIZE;
        }
        mLevel.OnLightingChanged(box);
    }
    // A record without a distance of its own streams in as a prop does by default.
    static constexpr float DEFAULT_STREAM_DISTANCE = 100.0f;
    cEnvironmentManager* Environment() {
        cScene* scene = mLevel.GetScene();
        cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
        return ai != nullptr ? ai->GetEnvironmentManager() : nullptr;
    }
    cLevel& mLevel;
    cZoneStaticBodies mBodies;
    cZoneStaticProps mStaticProps;
};

// What the streaming components ask of the level.
class cLevelStreamingServices : public cStreamingWorldServices {
public:
    explicit cLevelStreamingServices(cLevel& level) : mLevel(level) {}
    // Only the low seven bits go out, so the answer lies in 0 to 127 whatever the id: 44 stays 44,
    // and -1 would read as 127.
    uint32_t GetLevelId() override { return static_cast<uint32_t>(mLevel.GetLevelId()) & 0x7Fu; }
    uint32_t GetLevelCounter() override { return static_cast<uint32_t>(mLevel.GetLevelId()) & 0x7Fu; }
    bool IsVacatingLoadHeap() override { return mLevel.IsLoadAndDecompHeapVacating(); }
    bool IsPrioritySwitchOn() override { return mLevel.IsPrioritySwitchOn(); }
    // The big-level streaming flag: the loader issues every request regardless of priority.
    bool IsLoadEverything() override { return mLevel.IsBigLevel(); }
    int32_t GetModelHeap() override { return mLevel.GetHeapIndex(cLevel::HEAP_STREAMING_WORLD); }
    int32_t GetTextureHeap() override { return mLevel.GetHeapIndex(cLevel::HEAP_SW_TEXTURE); }
    void OnColourCubeLoaded(uint32_t id, const void* data, uint32_t size) override {
        cScene* scene = mLevel.GetScene();
        cLightingManager* lighting = scene != nullptr ? scene->GetLightingManager() : nullptr;
        if (lighting != nullptr) lighting->OnCubeLoaded(id, data, size);
    }
    int32_t GetCopiedDataHeap() override { return mLevel.GetHeapIndex(cLevel::HEAP_SW_COPIED_DATA); }
    uint64_t GetTextureHeapSize() override { return mLevel.GetHeap(cLevel::HEAP_SW_TEXTURE).mSize; }
    const char* GetLevelBaseName(int32_t levelId) override { return ::GetLevelBaseName(levelId); }
    // A bulk type's files come from the item definition of its name: the model base name, and the
    // merged archive unless the item says it has none.
    bool GetItemFiles(const char* itemName, tStreamedPropFiles* files) override {
        cItemManager* items = cItemManager::Instance();
        if (files == nullptr || items == nullptr || itemName == nullptr || itemName[0] == '\0') return false;
        auto* found = static_cast<cBaseItem*>(items->FindByName(itemName, nullptr));
        const cPhysicsItem* item = found != nullptr ? found->As<cPhysicsItem>() : nullptr;
        if (item == nullptr) return false;
        // Only the model, the item name and the merged archive are written here; the other fields
        // keep what the caller had in them. GetStreamedPropFiles, in contrast, starts from an
        // empty record.
        std::snprintf(files->mModel, sizeof(files->mModel), "%s", item->mAssetFilename.GetText());
        std::snprintf(files->mItemName, sizeof(files->mItemName), "%s", itemName);
        SetMergedVisual(*item, itemName, eMergedFileCheck::FILE_SYSTEM, *files);
        return true;
    }
    // ---- Streamed props ----
    // A streamed prop definition's files come from its item: the model, the texture set of the
    // variant its value names (else the model's own), the icon, and the merged archive unless the
    // item says it has none. False for an item without a model.
    bool GetStreamedPropFiles(const tStreamedPropDefinition& definition, tStreamedPropFiles* files) override {
        const auto* base = reinterpret_cast<const cBaseItem*>(definition.mItemDefinition);
        const cPhysicsItem* item = base != nullptr ? base->As<cPhysicsItem>() : nullptr;
        const char* model = item != nullptr ? item->mAssetFilename.GetText() : nullptr;
        if (files == nullptr || model == nullptr || model[0] == '\0') return false;
        // The loader's threads ask too, so nothing here waits on the file system: the file information
        // cache (the game's data folder) answers whether the model is there at all. A model that is
        // not streams nothing, rather than the missing-prop stand-in over the prop's own look.
        char path[tStreamedPropFiles::NAME_SIZE + 8];
        std::snprintf(path, sizeof(path), "%s.big", model);
        // The check is made only when there is a file information cache to ask. Without one the
        // definition goes through, and a missing model shows itself when the load is tried.
        if (cFileSystem::GetFileInfoCache() != nullptr && !cFileSystem::DoesFileExist(path, true)) return false;
        *files = tStreamedPropFiles{};
        std::snprintf(files->mModel, sizeof(files->mModel), "%s", model);
        // A value above 0 picks one of the item's alternate texture sets. With value 3 and a name
        // for it, the set is that name and the flags are 3 with the streamed prop bit; with no
        // name for it, the set is the model's own and the flags are 0.
        const char* variant = definition.mValue > 0 ? item->GetAlternateTextureName(definition.mValue) : nullptr;
        const bool named = variant != nullptr && variant[0] != '\0';
        std::snprintf(files->mTextureSet, sizeof(files->mTextureSet), "%s", named ? variant : model);
        files->mFlags = named ? static_cast<uint32_t>(definition.mValue) | cPropDefManager::STREAMED_PROP_ID_BIT : 0u;
        const char* icon = item->GetIconFilename();
        if (icon != nullptr) std::snprintf(files->mIcon, sizeof(files->mIcon), "%s", icon);
        const char* itemName = item->GetName() != nullptr ? item->GetName() : "";
        std::snprintf(files->mItemName, sizeof(files->mItemName), "%s", itemName);
        // The archive's presence is asked of the cache alone, for the same reason.
        SetMergedVisual(*item, itemName, eMergedFileCheck::CACHE_ONLY, *files);
        return true;
    }
    // The streaming score the prop pass keeps in the prop's record; a definition without a prop is
    // wanted just above the unload threshold.
    int32_t GetStreamedPropPriority(const tStreamedPropDefinition& definition) override {
        if (definition.mPropDef != nullptr && definition.mPropDef->mTransform != nullptr)
            return definition.mPropDef->mTransform->mStreamPriority;
        return mLevel.GetUnloader() != nullptr ? mLevel.GetUnloader()->GetThreshold() + 1 : 1;
    }
    // The streamed files become the prop's look: its model (an instance made when it has none) and
    // texture set, and an icon group when it has none. What the prop cannot hold, or a prop that went
    // while its files loaded, gives its references back.
    void SetStreamedPropVisuals(uint32_t propId, const tStreamedPropVisuals& visuals) override {
        cSubmitRender& render = cSubmitRender::Instance();
        cProp* prop = StreamedProp(propId);
        // The second texture set and the single icon texture have no place in a prop, so their
        // references go back at once, whether or not the prop is still there.
        if (visuals.mTextureSet2 >= 0) render.ReleaseTextureSet(visuals.mTextureSet2, true);
        if (visuals.mIcon >= 0) {
            // The release takes the handle by address, and the visuals are constant, so a copy is
            // handed over.
            int32_t icon = visuals.mIcon;
            render.ReleaseTexture(&icon, 0);
        }
        auto* dynamic = prop != nullptr && prop->mPropKind == cProp::KIND_DYNAMIC ? static_cast<cDynamicProp*>(prop)
                                                                                  : nullptr;
        if (visuals.mIconGroup >= 0) {
            // The group is handed to a dynamic prop whose slot is free. In every other case, a
            // static prop, a prop with a group or a prop that is gone, it is released so that it
            // does not stay allocated without an owner.
            if (dynamic != nullptr && dynamic->mIconGroup == -1) {
                dynamic->mIconGroup = visuals.mIconGroup;
            } else if (cIconGroupManager* groups = IconGroups()) {
                groups->ReleaseIconGroup(visuals.mIconGroup);
            }
        }
        // The prop went while its files loaded. Nobody else will release the model and texture
        // set, so both go back here before returning.
        if (prop == nullptr) {
            if (visuals.mModel >= 0) render.ReleaseModel(visuals.mModel);
            if (visuals.mTextureSet >= 0) render.ReleaseTextureSet(visuals.mTextureSet, true);
            return;
        }
        if (visuals.mModel >= 0) {
            // A prop that kept its model takes no second reference to it.
            if (visuals.mModel == prop->mModelHandle)
                render.ReleaseModel(visuals.mModel);
            else
                prop->SetModelHandle(visuals.mModel);
        }
        if (visuals.mTextureSet >= 0) prop->SetTextureSet(visuals.mTextureSet, 0);
        // Done last, when the model and texture set are in place. A prop that already has an
        // instance keeps it.
        if (prop->mModelInstance == nullptr && prop->mModelHandle != -1) prop->Instantiate(-1);
        dbLog("[STREAM] Streamed prop 0x%x (%s) in: model %d, texture set %d\n", propId, prop->mName.GetText(),
              prop->mModelHandle, prop->mTextureSetHandle);
    }
    // The finished alternate texture set of a prop that is still there; its load is over.
    bool SetPropAlternateTextureSet(uint32_t propId, int32_t textureSet) override {
        cProp* prop = StreamedProp(propId);
        // False tells the caller that nobody took the set. A negative set with a living prop is
        // different: the look stays as it is, but the load still counts as over and the answer is
        // true.
        if (prop == nullptr) return false;
        if (textureSet >= 0) prop->SetTextureSet(textureSet, 0);
        // The queued-load bit goes with the load, or the prop could never switch its texture again.
        if (prop->mPropKind == cProp::KIND_DYNAMIC) {
            auto* dynamic = static_cast<cDynamicProp*>(prop);
            dynamic->mStateBits = static_cast<uint8_t>(dynamic->mStateBits & ~TEXTURE_LOAD_QUEUED);
        }
        dbLog("[STREAM] Streamed prop 0x%x (%s) takes texture set %d\n", propId, prop->mName.GetText(), textureSet);
        return true;
    }
    // The unloader's least wanted streamed prop gives its look back (its body stays in the world); it
    // streams in again once it is wanted. No manager hears of it: no AI event carries a streamed-out
    // object.
    void StreamOutStreamedProp(uint32_t propId) override {
        cProp* prop = StreamedProp(propId);
        if (prop == nullptr) return;
        // A prop an actor carries goes where the actor goes: its look stays until it is let go.
        if (cProp* dynamic = prop->AsDynamicProp()) {
            const auto* carried = static_cast<const cDynamicProp*>(dynamic);
            // Either sign of a carrier is enough: the parent pointer, or the flag in the prop's
            // transform. Letting the look go here would leave an actor holding nothing visible.
            if (carried->GetParentAsActor() != nullptr ||
                (carried->mTransform != nullptr && (carried->mTransform->mFlag2 & cDynamicProp::FLAG2_PARENT_IS_ACTOR) != 0))
                return;
        }
        prop->ReleaseVisuals(mLevel.GetScene(), 0, 0);
        dbLog("[STREAM] Streamed prop 0x%x (%s) out\n", propId, prop->mName.GetText());
    }
    int32_t AddOctreeEntry(int32_t kind, uint32_t flags, uint32_t key, const float (&box)[6]) override {
        const uint32_t code = mLevel.GetOctree().AddObject(box, kind, key, static_cast<uint8_t>(flags));
        return code == OCTREE_NO_NODE ? -1 : static_cast<int32_t>(code);
    }
    void RemoveOctreeEntry(int32_t handle, int32_t kind, uint32_t key) override {
        if (handle >= 0) mLevel.GetOctree().RemoveObject(static_cast<uint32_t>(handle), kind, key);
    }
    bool AttachSlotModel(int32_t player, int32_t slot, const char* name) override {
        cAssetManager* assets = cAssetManager::Instance();
        // With no asset manager nothing is attached, and the answer is still true, so the request
        // is not reported as failed.
        if (assets == nullptr) return true;
        // The local player is passed on first, so that the attachment below is made with the
        // player of this scene and not with one left from earlier.
        if (const cScene* scene = mLevel.GetScene()) assets->SetLocalSlotPlayer(scene->GetLocalUserPlayer());
        return assets->AttachSlotModel(slot, name, player) != nullptr;
    }
    void SetSlotModelState(int32_t slot, int32_t state) override {
        if (cAssetManager* assets = cAssetManager::Instance()) assets->SetSlotModelState(slot, state);
    }
    // A character request's files, in the slot its tag names (tier, heap); the character manager's
    // registrations and then the level's zombie renderer hear of the slot once its model is in (they take
    // instances) and once the request is whole (the texture set, its last file: deregistrations deferred
    // on the slot complete).
    int32_t SetCharacterModel(int32_t model, int32_t tier, int32_t heap) override {
        cCharacterSlotManager* slots = cAssetManager::GetCharacterSlotManager();
        const int32_t slot = slots != nullptr ? slots->ModelLoaded(model, tier, heap) : -1;
        // A negative slot means the files matched no slot. Then neither the character manager nor
        // the renderer is told, as there is no slot for them to take instances from.
        if (slot >= 0) {
            if (cCharacterManager* characters = cAssetManager::GetCharacterManager())
                characters->AssignModelToActors(tier, slot);
            if (cZombieRenderer* renderer = ZombieRenderer()) renderer->OnCharacterSlotLoaded(tier, slot);
        }
        return slot;
    }
    int32_t SetCharacterTextureSet(int32_t textureSet, int32_t tier, int32_t heap) override {
        cCharacterSlotManager* slots = cAssetManager::GetCharacterSlotManager();
        const int32_t slot = slots != nullptr ? slots->TexturesLoaded(textureSet, tier, heap) : -1;
        if (slot >= 0) {
            if (cCharacterManager* characters = cAssetManager::GetCharacterManager())
                characters->ProcessDeferredDeregistrations(tier, slot);
            if (cZombieRenderer* renderer = ZombieRenderer()) renderer->OnCharacterSlotReady(tier, slot);
        }
        return slot;
    }
    // A weapon bank streamed for an item model slot fills the asset manager's row that asked for it.
    bool LoadWeaponAnimationBank(int32_t player, int32_t slot, const void* buffer, uint32_t size) override {
        cAssetManager* assets = cAssetManager::Instance();
        return assets != nullptr && assets->LoadWeaponAnimBankData(player, slot, buffer, size);
    }
    void ReleaseWeaponAnimationBank(int32_t slot) override {
        if (cAssetManager* assets = cAssetManager::Instance()) assets->ReleaseWeaponAnimBankOfSlot(slot);
    }
    void BumpWeaponAnimationSlot(int32_t slot) override {
        if (cAssetManager* assets = cAssetManager::Instance()) assets->BumpWeaponAnimSlotChanges(slot);
    }
    // The icon groups live in the scene's environment manager; none without it.
    int32_t CreateIconGroup(const int32_t* textures, int32_t count) override {
        cIconGroupManager* groups = IconGroups();
        // The upper limit protects the fixed icon array of the description. A count of 0 passes
        // and makes an empty group.
        if (groups == nullptr || textures == nullptr || count < 0 || count > tIconGroup::MAX_ICONS) return -1;
        tIconGroupDesc desc;
        for (int32_t i = 0; i < count; ++i) desc.mIcons[i] = textures[i];
        desc.mIconCount = count;
        return groups->AddIconGroup(desc);
    }
    void ReleaseIconGroup(int32_t group) override {
        if (cIconGroupManager* groups = IconGroups()) groups->ReleaseIconGroup(group);
    }
    // The environment manager's current player is the scene's local one.
    int32_t GetCurrentPlayer() override {
        const cScene* scene = mLevel.GetScene();
        return scene != nullptr ? scene->GetLocalUserPlayer() : 0;
    }
    // The stand-ins for files that could not be loaded are the asset manager's shared missing-prop
    // model and default texture set; each answer takes a reference that the row's release gives back.
    int32_t TakeMissingPropModel() override {
        const cAssetManager* assets = cAssetManager::Instance();
        const int32_t model = assets != nullptr ? assets->GetSharedModelId(MISSING_PROP_MODEL) : -1;
        if (model >= 0) cSubmitRender::Instance().AddReference(model);
        return model;
    }
    int32_t TakeDefaultTextureSet() override {
        const cAssetManager* assets = cAssetManager::Instance();
        const int32_t set = assets != nullptr ? assets->GetSharedResourceId(MISSING_PROP_TEXTURES) : -1;
        if (set >= 0) cSubmitRender::Instance().AddTextureSetReference(set);
        return set;
    }
    // The default icon is the first texture of the shared weapon texture set: an icon pair holds a
    // single texture, and is released as one.
    int32_t TakeDefaultIcon() override {
        const cAssetManager* assets = cAssetManager::Instance();
        const int32_t set = assets != nullptr ? assets->GetSharedResourceId(DEFAULT_ICON_TEXTURES) : -1;
        cSubmitRender& render = cSubmitRender::Instance();
        const int32_t icon =
            set >= 0 && render.GetTextureSetTextureCount(set) > 0 ? render.GetTextureSetTexture(set, 0) : -1;
        if (icon >= 0) render.AddTextureReference(icon);
        return icon;
    }

private:
    static constexpr int32_t MISSING_PROP_MODEL = 2;
    static constexpr int32_t MISSING_PROP_TEXTURES = 2;
    static constexpr uint32_t TEXTURE_LOAD_QUEUED = 0x8;  // a dynamic prop's state bit
    static constexpr int32_t DEFAULT_ICON_TEXTURES = 4;
    // How a missing merged archive is found out (and logged while logging is on): by the services' own
    // file query, which may wait on the file system, or by the file information cache alone, which is
    // all the streaming loader's threads may ask (a wait there dead-locks the loader).
    enum class eMergedFileCheck { FILE_SYSTEM, CACHE_ONLY };
    // The item's merged archive, kept without its extension (the renderer adds it back); none when
    // the item says it has none.
    void SetMergedVisual(const cPhysicsItem& item, const char* itemName, eMergedFileCheck check,
                         tStreamedPropFiles& files) {
        tMergedFileItem merged;
        merged.mItemName = itemName;
        merged.mMergedFilename = PooledText(item.mMergedFilename);
        merged.mMergedFileNotUsed = item.mMergedFileNotUsed;
        char name[tStreamedPropFiles::NAME_SIZE];
        // Cleared before the first way out, so an item without a merged archive leaves an empty
        // name and not an earlier one.
        files.mMergedVisual[0] = '\0';
        const bool cacheOnly = check == eMergedFileCheck::CACHE_ONLY;
        if (!cPropDefManager::ResolveMergedFileName(merged, name, sizeof(name), cacheOnly ? nullptr : this)) return;
        if (cacheOnly && !gFinal && cFileSystem::GetFileInfoCache() != nullptr &&
            !cFileSystem::DoesFileExist(name, true)) {
            dbLog("Merged file (%s) cannot be read! Define build rule or Set MergedFileNotUsed true for (%s)!\n", name,
                  itemName);
            dbLog("For cinematic props...  check to make sure the prop names match up in the data files.\n");
            dbAssert(0);
        }
        // Drops the four characters of the extension: "crate.big" has 9, so 5 are kept and the
        // result is "crate". A name of four characters or fewer is kept whole.
        const size_t length = std::strlen(name);
        std::snprintf(files.mMergedVisual, sizeof(files.mMergedVisual), "%.*s",
                      static_cast<int>(length > 4 ? length - 4 : length), name);
    }
    cProp* StreamedProp(uint32_t propId) const {
        const cPropDefManager* definitions = mLevel.GetPropDefManager();
        return definitions != nullptr ? definitions->GetProp(static_cast<int32_t>(propId)) : nullptr;
    }
    cIconGroupManager* IconGroups() const {
        const cScene* scene = mLevel.GetScene();
        const cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
        const cEnvironmentManager* environment = ai != nullptr ? ai->GetEnvironmentManager() : nullptr;
        return environment != nullptr ? environment->GetIconGroupManager() : nullptr;
    }
    cZombieRenderer* ZombieRenderer() const {
        const cScene* scene = mLevel.GetScene();
        const cZombieManager* zombies = scene != nullptr ? scene->GetZombieManager() : nullptr;
        return zombies != nullptr ? zombies->GetRenderer() : nullptr;
    }

    cLevel& mLevel;
};

// ---- Point lights and probes ----

namespace {

// The light manager's lights and probes as the level's box query reads them.
class cManagerLightSource : public cLightProbeSource {
public:
    explicit cManagerLightSource(const cProtoLightManager& lights) : mLights(lights) {}
    const tLevelLight* GetLight(uint32_t key) const override {
        const tLightDesc* desc = mLights.GetLight(static_cast<int32_t>(key));
        if (desc == nullptr) return nullptr;
        // The answer points into this source's single light record, which the next call
        // overwrites, so a caller must finish with one light before it asks for another. The probe
        // record below works the same way.
        mLight.mKey = key;
        mLight.mPosition = desc->mPosition;
        mLight.mRadius = desc->mRange;
        mLight.mFlags = desc->mFlags;
        mLight.mBoxMin = COORD3(desc->mBounds[0], desc->mBounds[1], desc->mBounds[2]);
        mLight.mBoxMax = COORD3(desc->mBounds[3], desc->mBounds[4], desc->mBounds[5]);
        return &mLight;
    }
    const tLevelProbe* GetProbe(uint32_t key) const override {
        const tSHProbe* probe = mLights.GetSHProbe(static_cast<int32_t>(key));
        if (probe == nullptr) return nullptr;
        mProbe.mPosition = probe->mPosition;
        return &mProbe;
    }

private:
    const cProtoLightManager& mLights;
    mutable tLevelLight mLight;
    mutable tLevelProbe mProbe;
};

// Entries are found again by kind and key, so lights must be added and removed under this same
// kind, with the light's id as the key.
constexpr int32_t OCTREE_LIGHT_KIND = 3;
constexpr uint8_t OCTREE_RENDER_FLAG = 4;

tLightDesc MakeLightDesc(uint32_t nameHash, const COORD3& position, const COORD4& colour, float parameter, float range,
                         uint32_t flags) {
    tLightDesc desc;
    desc.mNameHash = nameHash;
    desc.mPosition = position;
    desc.mBaseColour = colour;
    desc.mColour = colour;
    desc.mParameter = parameter;
    desc.mRange = range;
    desc.mFlags = flags;
    // The box is the cube around the light's range. A light at (10, 0, 5) with a range of 4 gives
    // a minimum of (6, -4, 1) and a maximum of (14, 4, 9).
    const float bounds[6] = {position.x - range, position.y - range, position.z - range,
                             position.x + range, position.y + range, position.z + range};
    std::memcpy(desc.mBounds, bounds, sizeof(bounds));
    return desc;
}

}  // namespace

int32_t cLevel::AddPointLight(uint32_t nameHash, const COORD3& position, const COORD4& colour, float parameter,
                              float range, uint32_t flags) {
    if (mLightManager == nullptr) return -1;
    // The light goes into the manager first because its id is the octree key. The octree's handle
    // is then written back into the record, where RemovePointLight and MovePointLight find it.
    const int32_t id = mLightManager->AddLight(MakeLightDesc(nameHash, position, colour, parameter, range, flags));
    if (id == -1) return -1;
    tLightDesc* light = mLightManager->GetLightForUpdate(id);
    const uint32_t code =
        mOctree.AddObject(light->mBounds, OCTREE_LIGHT_KIND, static_cast<uint32_t>(id), OCTREE_RENDER_FLAG);
    light->mSpatialHandle = code == OCTREE_NO_NODE ? -1 : static_cast<int32_t>(code);
    mLightManager->BuildLightConstantSet(id);
    OnLightingChanged(light->mBounds);
    return id;
}

int32_t cLevel::AddZoneLight(uint32_t nameHash, const COORD3& position, const COORD4& colour, float packed,
                             float radius, uint32_t copied, int32_t colourOverride) {
    if (mLightManager == nullptr) return -1;
    // NaN or infinity in the position or radius would spread into the bounds and from there into
    // every box test, so such a light is left out altogether.
    if (!std::isfinite(radius) || radius < 0.0f || !std::isfinite(position.x) || !std::isfinite(position.y) ||
        !std::isfinite(position.z)) {
        dbLog("cLevel: zone light 0x%08x has no finite place or radius; it is left out\n", nameHash);
        return -1;
    }
    tLightDesc desc = MakeLightDesc(nameHash, position, colour, packed, radius, copied);
    desc.mUnread = copied;
    // A flicker type outside 0 to NUM_FLICKER_TYPES costs the light only its flicker: it is still
    // added, with FLICKER_NONE.
    if (colourOverride < 0 || colourOverride > NUM_FLICKER_TYPES) {
        dbLog("cLevel: zone light 0x%08x names flicker type %d; it stays steady\n", nameHash, colourOverride);
        colourOverride = FLICKER_NONE;
    }
    desc.mFlickerType = colourOverride;
    const int32_t id = mLightManager->AddLight(desc);
    if (id == -1) return -1;
    // No octree entry is made here, unlike in AddPointLight: the zone registers the light's box
    // itself and takes it out again.
    mLightManager->BuildLightConstantSet(id);
    OnLightingChanged(desc.mBounds);
    return id;
}

void cLevel::RemovePointLight(int32_t id) {
    if (mLightManager == nullptr || !mLightManager->IsLightActive(id)) return;
    const tLightDesc* light = mLightManager->GetLight(id);
    float box[6];
    // The box is copied while the record still exists. The octree entry goes next, by the handle
    // in the record, and the record last.
    std::memcpy(box, light->mBounds, sizeof(box));
    if (light->mSpatialHandle >= 0)
        mOctree.RemoveObject(static_cast<uint32_t>(light->mSpatialHandle), OCTREE_LIGHT_KIND,
                             static_cast<uint32_t>(id));
    mLightManager->RemoveLight(id);
    OnLightingChanged(box);
}

void cLevel::MovePointLight(int32_t id, const COORD3& position) {
    if (mLightManager == nullptr || !mLightManager->IsLightActive(id)) return;
    tLightDesc* light = mLightManager->GetLightForUpdate(id);
    if (light == nullptr) return;
    float before[6];
    std::memcpy(before, light->mBounds, sizeof(before));
    // The old entry is taken out before the bounds and the handle change. Once the new handle is
    // stored, nothing remembers where the old entry was.
    if (light->mSpatialHandle >= 0)
        mOctree.RemoveObject(static_cast<uint32_t>(light->mSpatialHandle), OCTREE_LIGHT_KIND, static_cast<uint32_t>(id));
    light->mPosition = position;
    const float r = light->mRange;
    const float after[6] = {position.x - r, position.y - r, position.z - r, position.x + r, position.y + r, position.z + r};
    std::memcpy(light->mBounds, after, sizeof(after));
    const uint32_t code = mOctree.AddObject(light->mBounds, OCTREE_LIGHT_KIND, static_cast<uint32_t>(id), OCTREE_RENDER_FLAG);
    light->mSpatialHandle = code == OCTREE_NO_NODE ? -1 : static_cast<int32_t>(code);
    mLightManager->BuildLightConstantSet(id);
    // Both places are announced: props around the old one have lost the light, and props around
    // the new one may have gained it.
    OnLightingChanged(before);
    OnLightingChanged(after);
}

int32_t cLevel::SelectLights(const float (&box)[6], int32_t* lights, int32_t capacity, int32_t* probe) const {
    // Set before the first way out, so that the caller reads -1 for no probe even when the level
    // has no light manager.
    if (probe != nullptr) *probe = -1;
    if (mLightManager == nullptr) return 0;
    const cManagerLightSource source(*mLightManager);
    return SelectLevelLights(mOctree, source, COORD3(box[0], box[1], box[2]), COORD3(box[3], box[4], box[5]), lights,
                             capacity, probe);
}

void cLevel::OnLightingChanged(const float (&)[6]) {
    // Every record is checked against the stamp when it next draws; records far from the box simply
    // find the same lights again.
    ++mLightingStamp;
}

void cLevel::RefreshPropLights(cProp& prop, const float (&box)[6]) const {
    if (mLightManager == nullptr) return;
    // The chosen lights are kept only if three things hold: nothing in the lighting changed since,
    // the list was chosen by the level, and the lights it names are still active. Otherwise all
    // three places are chosen afresh, which spares an octree query on most draws of an unchanged
    // scene.
    if (prop.mLightStamp[0] == mLightingStamp && prop.mLightStamp[1] == 1 &&
        mLightManager->CheckLightList(prop.mLightCount, prop.mLightIds))
        return;
    // Places that the selection does not fill stay at -1, so no id of an earlier choice survives
    // in the prop.
    int32_t ids[3] = {-1, -1, -1};
    int32_t probe = -1;
    prop.mLightCount = SelectLights(box, ids, 3, &probe);
    for (int32_t i = 0; i < 3; ++i) prop.mLightIds[i] = ids[i];
    prop.mLightStamp[0] = mLightingStamp;
    prop.mLightStamp[1] = 1;  // chosen by the level
}

cProp* cLevel::GetZoneStaticProp(int32_t zone, int32_t instance) {
    // The zone services exist only between CreateComponents and DestroyComponents; a level without
    // a streaming world answers null here, and false in LocateZoneStaticProp.
    return mZoneServices != nullptr ? mZoneServices->GetStaticProp(zone, instance) : nullptr;
}

bool cLevel::LocateZoneStaticProp(const cProp* prop, int32_t* zone, int32_t* instance) const {
    return mZoneServices != nullptr && mZoneServices->LocateStaticProp(prop, zone, instance);
}

void cLevel::NotifyExplosion(const COORD3& point, float radius) {
    mExplosion.mPoint = point;
    mExplosion.mRadius = radius;
    // Only the latest explosion is kept. The count is what tells a second one of the same place
    // and radius from the first.
    ++mExplosion.mCount;
    dbLog("cLevel: an explosion of radius %.2f at (%.2f, %.2f, %.2f)\n", radius, point.x, point.y, point.z);
}

void cLevel::RestoreZoneInstances() {
    if (mZoneServices != nullptr) mZoneServices->RestoreInstances();
}

void cLevel::CreateComponents() {
    const int32_t heap = mHeaps[HEAP_STREAMING_WORLD].mHeap;
    mZoneManager = MakeOn<cZoneManager>(heap);
    mZoneServices = MakeOn<cLevelZoneServices>(heap, *this);
    mZoneManager->SetServices(mZoneServices);
    mStaticPropServices = MakeOn<cGameStaticPropServices>(heap, this);
    SetStaticPropServices(mStaticPropServices);
    mZoneManager->SetHeap(heap);
    mStreamingLoader = MakeOn<cZoneStreamingLoader>(heap);
    // There is one async loader per process. The level that finds none makes it and owns it, and
    // with it the audio bridge, the clothing archive, the sync point callback and the lost-peer
    // handler.
    if (cZoneAsyncLoader::Instance() == nullptr) {
        tZoneAsyncLoaderSettings loaderSettings;
        loaderSettings.mStreamingHeap = heap;
        loaderSettings.mStartThreads = mSettings.mStartLoaderThreads;
        loaderSettings.mReadAtOnce = mSettings.mLoadAtOnce;
        mAsyncLoader = cZoneAsyncLoader::Create(loaderSettings);
        // A failed creation leaves the flag false, so none of the owner's steps below run and
        // DestroyComponents does not try to take down a loader that is not there.
        mOwnsAsyncLoader = mAsyncLoader != nullptr;
        if (mOwnsAsyncLoader) {
            // The audio store's loads read through the loader while the level streams.
            mStreamingBridge = MakeOn<cZoneStreamingBridge>(heap);
            mStreamingBridge->Attach(mAsyncLoader);
            SetAudioStreamingSystem(mStreamingBridge);
        }
    } else {
        // A second level (a second scene of a test) shares the one loader.
        mAsyncLoader = cZoneAsyncLoader::Instance();
    }
    mObjectCreator = MakeOn<cAsyncObjectCreator>(heap);
    mUnloader = MakeOn<cZoneUnloader>(heap);
    mStreamRateMeter = MakeOn<cStreamRateMeter>(heap);
    mPropInstanceRenderer = MakeOn<cPropInstanceRenderer>(heap);
    mTextureManager = MakeOn<cStreamingWorldTextureManager>(heap);
    mVolumeManager = MakeOn<cVolumeManager>(heap);
    mPropDefManager = MakeOn<cPropDefManager>(heap);
    mLightManager = MakeOn<cProtoLightManager>(heap, LIGHT_CAPACITY);
    mStreamingServices = MakeOn<cLevelStreamingServices>(heap, *this);
    // The table of components that the streaming parts share. It is filled by position, so the
    // order has to match the structure's members, and it can only be filled once each component
    // named in it has been made.
    mStreamingWorld = MakeOn<tStreamingWorld>(heap);
    *mStreamingWorld =
        tStreamingWorld{mStreamingServices, mZoneManager,    mAsyncLoader,    mStreamingLoader, mUnloader,
                        mObjectCreator,     mTextureManager, mPropDefManager, mVolumeManager,   mPropInstanceRenderer};
    // These five keep the pointer to the table, so the table has to outlive them;
    // DestroyComponents deletes it after they are gone.
    mStreamingLoader->SetWorld(mStreamingWorld);
    mUnloader->SetWorld(mStreamingWorld);
    mObjectCreator->SetWorld(mStreamingWorld);
    mTextureManager->SetWorld(mStreamingWorld);
    mPropInstanceRenderer->SetWorld(mStreamingWorld);
    mLoaderOwner = MakeOn<cStreamingWorldLoaderOwner>(heap, *mStreamingWorld);
    // Only the level that owns the loader hands its loads to its streaming world.
    if (mOwnsAsyncLoader) AttachStreamingWorldToLoader(*mStreamingWorld, *mLoaderOwner);
    // The archive is a member of this level and the loader gets its address, which is why
    // DestroyComponents clears it in the loader before releasing the archive.
    if (mOwnsAsyncLoader && cFileSystem::GetFileLength(CLOTHING_ARCHIVE, true) > 0) {
        if (mClothingArchive.LoadHeader(CLOTHING_ARCHIVE, MAP_MISC, heap, MEM_PERM))
            mAsyncLoader->SetClothingArchive(&mClothingArchive);
        else
            dbLog("cLevel: the clothing archive %s cannot be read; clothing loads loose files only\n", CLOTHING_ARCHIVE);
    }
    InitModelPools(heap);
    if (!InitOctreePools(OCTREE_NODE_COUNT, heap))
        dbLog("cLevel: no room for the octree's %d nodes; its entries stay in the root\n", OCTREE_NODE_COUNT);
    mQueryResults = new (MAP_RENDER_STATIC_GEO, heap, MEM_PERM, 16) tOctreeEntry[QUERY_CAPACITY];
    // The sampling clock starts now. Left at its old value, the first focus sample would be
    // divided by a time that has nothing to do with the level.
    mLastSampleTime = Now();
    mStatsSecond = mLastSampleTime;
    // The first level (the game's) owns the loader, the sync point token and the lost-peer path.
    if (mOwnsAsyncLoader) {
        cSyncPointBroadcastEvent::RegisterCallback(SYNC_POINT_TOKEN, OnSyncPoint, this);
        SetPeerLostHandler(OnLevelPeerLost, this);
    }
}

void cLevel::DestroyComponents() {
    // The loader is cut off from the streaming world before any component goes, so that a
    // finishing load is not delivered into one that has been deleted.
    if (mStreamingWorld != nullptr && mOwnsAsyncLoader) DetachStreamingWorldFromLoader(*mStreamingWorld);
    // The zone manager holds a pointer to the zone services, so it is deleted first and they
    // follow.
    delete mZoneManager;
    mZoneManager = nullptr;
    delete mZoneServices;
    mZoneServices = nullptr;
    // Another level's services, installed since, stay.
    if (&GetStaticPropServices() == mStaticPropServices) SetStaticPropServices(nullptr);
    delete mStaticPropServices;
    mStaticPropServices = nullptr;
    // Cleared while the loader still exists and before the archive is released, or the loader
    // would hold the address of an empty archive.
    if (mOwnsAsyncLoader && mAsyncLoader != nullptr) mAsyncLoader->SetClothingArchive(nullptr);
    mClothingArchive.Release();
    if (mStreamingBridge != nullptr) {
        // The audio side may have been given another streaming system since. It is reset only if
        // it still names this bridge, which is about to be deleted.
        if (GetAudioStreamingSystem() == mStreamingBridge) SetAudioStreamingSystem(nullptr);
        delete mStreamingBridge;
        mStreamingBridge = nullptr;
    }
    // Only the owner destroys the shared loader. A level that borrowed it merely forgets the
    // pointer.
    if (mOwnsAsyncLoader) cZoneAsyncLoader::Destroy();
    mAsyncLoader = nullptr;
    mOwnsAsyncLoader = false;
    delete mObjectCreator;
    mObjectCreator = nullptr;
    delete mUnloader;
    mUnloader = nullptr;
    delete mStreamingLoader;
    mStreamingLoader = nullptr;
    delete mStreamRateMeter;
    mStreamRateMeter = nullptr;
    delete mPropInstanceRenderer;
    mPropInstanceRenderer = nullptr;
    delete mTextureManager;
    mTextureManager = nullptr;
    delete mVolumeManager;
    mVolumeManager = nullptr;
    delete mPropDefManager;
    mPropDefManager = nullptr;
    delete mLightManager;
    mLightManager = nullptr;
    delete mLoaderOwner;
    mLoaderOwner = nullptr;
    // The shared table goes after the parts that point at it, and the services it names go after
    // the table.
    delete mStreamingWorld;
    mStreamingWorld = nullptr;
    delete mStreamingServices;
    mStreamingServices = nullptr;
    delete[] mQueryResults;
    mQueryResults = nullptr;
    // The octree nodes and the model pools were taken from the streaming world heap, so they are
    // shut down here, while that heap still stands.
    ShutdownOctreePools();
    ShutdownModelPools();
}

void cLevel::SetServices(const tLevelServices& services) {
    mServices = services;
    // The services may bring their own clock, which need not start where the old one did. Both
    // time marks are taken again from the new clock so that no difference is formed across the
    // two.
    mLastSampleTime = Now();
    mStatsSecond = mLastSampleTime;
}

void cLevel::Init() {
    mInfo = tLevelInfo{};
    mLevelSet = false;
}

// ---- Clock and log ----

double cLevel::Now() const {
    return mServices.mClock != nullptr ? mServices.mClock(mServices.mContext) : GetSecondsSinceStart();
}

float cLevel::GameTime() const {
    // Three sources in order: the service, the AI manager's game clock and the level's own clock.
    // Unlike Now, the second can stand still or run differently from real time, so the two should
    // not be mixed in one difference.
    if (mServices.mGameTime != nullptr) return mServices.mGameTime(mServices.mContext);
    cAIManager* ai = mScene != nullptr ? mScene->GetAIManager() : nullptr;
    return ai != nullptr ? ai->GetGameClockSeconds() : static_cast<float>(Now());
}

void cLevel::LogTiming(const char* label) { LogLoadTimeAt(label, Now()); }

void cLevel::Waiting(const char* format, ...) const {
    if (!mSettings.mVerboseWaiting || gFinal) return;
    char text[256];
    va_list arguments;
    va_start(arguments, format);
    // Text beyond 255 characters is cut. The finished line is printed through "%s" below, so a
    // percent sign in it is not taken for a format.
    std::vsnprintf(text, sizeof(text), format, arguments);
    va_end(arguments);
    dbPrintf("%s", text);
}

void cLevel::AddWarning(const char* text) {
    // Once the list is full further warnings are dropped, and the earliest ones stay. The text is
    // copied and cut to the row's size, so the caller's string need not last.
    if (gFinal || text == nullptr || mWarningCount >= MAX_WARNINGS) return;
    std::snprintf(mWarnings[mWarningCount++], WARNING_SIZE, "%s", text);
}

const char* cLevel::GetWarning(int32_t index) const {
    return index >= 0 && index < mWarningCount ? mWarnings[index] : "";
}

// ---- Level and tables ----

bool cLevel::SetLevel(int32_t levelId, int32_t timeOfDay, int32_t zoneMask, int32_t appliedZoneMask, uint32_t flags) {
    if (!IsLevelIdInTable(levelId)) {
        dbLog("cLevel::SetLevel: level %d is not in the level table; ignored\n", levelId);
        return false;
    }
    mInfo = tLevelInfo{levelId, timeOfDay, zoneMask, appliedZoneMask, flags};
    mLevelSet = true;
    // Any load under way is forgotten. SetLevel alone does not start one: StartTransition sets the
    // transition state after this call.
    mLoadState = LEVEL_LOAD_IDLE;
    if (mServices.mGetCurrentMinigameLevel != nullptr &&
        IsArenaMinigameLevel(mServices.mGetCurrentMinigameLevel(mServices.mContext)) &&
        mServices.mGetMinigameZoneMask != nullptr) {
        // When the current minigame level is an arena one, the minigame's zone mask replaces the
        // caller's. This happens only if both services are there.
        mInfo.mZoneMask = mServices.mGetMinigameZoneMask(mServices.mContext);
    }
    return true;
}

bool cLevel::StartTransition(int32_t levelId, bool hasZoneMask, int32_t zoneMask, uint32_t flags) {
    if (!IsLevelIdInTable(levelId)) {
        dbLog("cLevel: a level transition to level %d is outside the level table; ignored\n", levelId);
        return false;
    }
    // Without a zone mask of its own, an arena minigame level is loaded as the shared arena
    // minigames level. A caller that gives a mask gets exactly the level it named.
    const int32_t level = (!hasZoneMask && IsArenaMinigameLevel(levelId)) ? LEVEL_ARENA_MINIGAMES : levelId;
    const int32_t hour = mServices.mGetClockHour != nullptr ? mServices.mGetClockHour(mServices.mContext) : 12;
    // Night is from 19 to 6 inclusive: 18 and 7 are still day. The arena minigames level counts as
    // day at every hour, and without a clock the hour is 12.
    const bool night = level != LEVEL_ARENA_MINIGAMES && (hour > 18 || hour < 7);
    int32_t mask = zoneMask;
    if (!hasZoneMask)
        mask = mServices.mGetDefaultZoneMask != nullptr ? mServices.mGetDefaultZoneMask(mServices.mContext, level) : -1;
    if (!SetLevel(level, night ? 2 : 1, mask, -1, flags)) return false;
    // Set after SetLevel, which puts the state back to idle. The next UpdateLoad picks the
    // transition up from here.
    mLoadState = LEVEL_LOAD_TRANSITION;
    return true;
}

bool cLevel::IsCasinoWithoutCinematic() const {
    if (!IsCasinoLevel(mInfo.mLevelId)) return false;
    // A level without a scene has no cinematic that could run, so it counts as being without one.
    return mScene == nullptr || !mScene->IsCinematicActive();
}

uint32_t cLevel::GetPropAudioHeapSize(int32_t levelId, bool* fromTextureHeap) {
    const bool large =
        levelId == LEVEL_X_GAMEPLAY_METRICS_BOX || levelId == LEVEL_X_GAMEPLAY_ZOO || levelId == LEVEL_X_AUDIO_ZOO;
    // The flag tells the caller which heap has to carry the block: RemainingLoadStep1 takes the
    // large size from the texture heap and the normal size from the streaming world heap.
    if (fromTextureHeap != nullptr) *fromTextureHeap = large;
    if (!large) return PROP_AUDIO_HEAP_SIZE;
    dbLog("Prop Audio heap size is %dK for this level.\n", static_cast<int32_t>(PROP_AUDIO_HEAP_SIZE_LARGE / 1024));
    return PROP_AUDIO_HEAP_SIZE_LARGE;
}

float cLevel::GetTuningA(int32_t) { return 70.0f; }

float cLevel::GetTuningB(int32_t levelId) {
    // Of the three tuning values this is the one that differs between levels. All three go into
    // the distance score that decides whether a zone's dynamic instance spawns.
    switch (levelId) {
        case 1:
        case 2:
        case 6:
        case 12:
        case 28:
        case 29:
        case 34:
        case 38:
        case 39:
        case 40:
        case 41:
        case 42:
        case 43:
        case 47: return 2.5f;
        default: return 1.0f;
    }
}

float cLevel::GetTuningC(int32_t) { return 1.0f; }

void cLevel::SetPendingZoneName(const char* name, int32_t value) {
    // Null is kept as an empty name here, while the zone manager gets the pointer as it was given.
    std::snprintf(mPendingZoneName, sizeof(mPendingZoneName), "%s", name != nullptr ? name : "");
    mPendingZoneValue = value;
    if (mZoneManager != nullptr) mZoneManager->SetPendingZoneName(name, value);
}

bool cLevel::Serialise(cSerializeStream* stream, uint32_t* position, uint32_t flags) {
    if (stream == nullptr || position == nullptr) return false;
    // The id passes through a local word, so reading a record does not change the level that is
    // running.
    uint32_t level = static_cast<uint32_t>(mInfo.mLevelId);
    if (!SerializeWord(*stream, *position, level)) return false;
    if (!stream->IsReading()) return true;
    // A cinematic's snapshot and the state carried across a level change are read back into the
    // running scene: the id they hold is the level already loaded (or none, in a scene before its
    // first level), never one to load, so it is passed over and the rest of the record still reads.
    const bool restoresInPlace =
        (flags & cAIManager::GAME_MODE_RECORD) == 0 || (flags & SERIALISE_ARRIVING_PARTY) != 0;
    if (restoresInPlace) return true;
    // A save names a real level: 0 is none and 83 is past the table, and neither can be loaded. The
    // level running now is not the saved one; the id waits in the user record for the next load.
    const int32_t id = static_cast<int32_t>(level);
    if (id < 1 || id >= LEVEL_COUNT) {
        dbLog("cLevel: a saved level id %u is outside the level table\n", level);
        return false;
    }
    // A read without the apply flag checks the record and changes nothing.
    if ((flags & cAIManager::SERIALISE_APPLY) == 0) return true;
    if (tLocalUserRecord* user = GetLocalUserRecord(0)) {
        user->mStartLevel = id;
        user->mHasStartLevel = true;
    }
    return true;
}

void cLevel::OnInteractionTargetChanged(cGameActor* actor, tAIWord, tAIWord object) {
    // An object of 0 means that the actor has no target any more, and there is no volume to act
    // on.
    if (object == 0 || mScene == nullptr) return;
    cAIManager* ai = mScene->GetAIManager();
    const cEnvironmentManager* environment = ai != nullptr ? ai->GetEnvironmentManager() : nullptr;
    const cBattleAssetManager* battle = mScene->GetBattleAssetManager();
    // The object is one of the registry's volumes, one the running battle spawned, or something else:
    // compared, never cast.
    cTriggerVolumeProp* volume = nullptr;
    for (int32_t i = 0; environment != nullptr && volume == nullptr && i < cEnvironmentManager::MAX_TRIGGER_VOLUMES; ++i) {
        cTriggerVolumeProp* candidate = environment->GetTriggerVolume(i);
        if (candidate != nullptr && reinterpret_cast<tAIWord>(candidate) == object) volume = candidate;
    }
    if (volume == nullptr && battle != nullptr) {
        const tSpawnedList& spawned = battle->GetList(cBattleAssetManager::SPAWNED_TRIGGER_VOLUMES);
        for (int32_t i = 0; volume == nullptr && i < spawned.mCount; ++i)
            if (reinterpret_cast<tAIWord>(spawned.mObjects[i]) == object)
                volume = static_cast<cTriggerVolumeProp*>(spawned.mObjects[i]);
    }
    if (volume == nullptr) return;
    // A volume with an action that is switched on acts as soon as it becomes the target, unless it
    // waits for the use button: the press runs that action, and acting here too would run it twice.
    const cTriggerVolume* definition = volume->GetTriggerDefinition();
    if (definition != nullptr && definition->mActionType != 0 && volume->IsActive() && !definition->mInteractButton)
        volume->ExecuteAction(mScene, actor);
}

// ---- Heap stacks ----

void cLevel::PushResourceHeaps() {
    // Loads that name no heap of their own take the top of these stacks. The four are pushed as
    // one set and counted once, so that a load cut short can be unwound by the destructor or
    // Unload.
    cMemSystem::PushResourceHeap(STACK_STREAMING_WORLD, mHeaps[HEAP_STREAMING_WORLD].mHeap, MEM_PERM);
    cMemSystem::PushResourceHeap(STACK_PRIMARY, mSettings.mParentHeap, MEM_PERM);
    cMemSystem::PushResourceHeap(STACK_TEXTURE, mHeaps[HEAP_SW_TEXTURE].mHeap, MEM_PERM);
    cMemSystem::PushResourceHeap(STACK_COPIED_DATA, mHeaps[HEAP_SW_COPIED_DATA].mHeap, MEM_PERM);
    ++mHeapPushes;
}

void cLevel::PopResourceHeaps() {
    // A pop without a matching push does nothing, or it would take away a heap that somebody else
    // had pushed.
    if (mHeapPushes == 0) return;
    for (int32_t stack : {STACK_COPIED_DATA, STACK_TEXTURE, STACK_PRIMARY, STACK_STREAMING_WORLD})
        cMemSystem::PopResourceHeap(stack);
    --mHeapPushes;
}

// ---- Load state machine ----

bool cLevel::UpdateZoneManager() {
    if (mZoneManager == nullptr) return false;
    // The zone manager updates the applied mask through the pointer. It is written back at once,
    // because IsLoadComplete compares it with the wanted mask to tell whether the zones have
    // caught up.
    uint32_t applied = static_cast<uint32_t>(mInfo.mAppliedZoneMask);
    const bool working = mZoneManager->UpdateZones(0, static_cast<uint32_t>(mInfo.mZoneMask), &applied);
    mInfo.mAppliedZoneMask = static_cast<int32_t>(applied);
    return working;
}

bool cLevel::UpdateLoad() {
    if (mAsyncLoader != nullptr) mAsyncLoader->CheckLowMemory();
    if (mObjectCreator != nullptr) mObjectCreator->Update();
    // No load state advances while the level runs. A transition set on a running level therefore
    // waits until the flag is cleared, as Unload does.
    if (mRunning) return false;
    if (!HasStreamingWorld()) {
        // Nothing streams: the load has nothing to wait for.
        if (IsLoadInProgress()) {
            mLoadState = LEVEL_LOAD_FINISHED;
            mRunning = true;
            LightLoadedLevel();
        }
        return false;
    }
    switch (mLoadState) {
        case LEVEL_LOAD_TRANSITION:
            // The load starts only when the loader's first queue has run empty, so that requests
            // of the level before do not land in the new one.
            if (mAsyncLoader == nullptr || mAsyncLoader->GetQueueCount(0) == 0) StartLoad();
            break;
        case LEVEL_LOAD_FIRST_STEP_DONE:
            if (mAsyncLoader == nullptr || mAsyncLoader->IsIdle()) ZombieAssetsStep();
            break;
        case LEVEL_LOAD_ZOMBIE_ASSETS:
            // Without a service to ask, the zombie set counts as loaded, so a level on its own
            // does not wait here for ever.
            if (mServices.mIsZombieSetLoaded == nullptr ||
                mServices.mIsZombieSetLoaded(mServices.mContext, mInfo.mLevelId))
                RemainingLoadStep1();
            break;
        case LEVEL_LOAD_INITIAL_ZONES:
            // UpdateZoneManager answers true while zones are still coming in. Streaming starts in
            // the first call that has no more zone work.
            if (!UpdateZoneManager()) StartZoneStreaming();
            break;
        case LEVEL_LOAD_PASS_1:
        case LEVEL_LOAD_PASS_2: {
            const int32_t pass = mLoadState == LEVEL_LOAD_PASS_1 ? 1 : 2;
            const bool fewPending = mAsyncLoader == nullptr || mAsyncLoader->GetNumQueued() < PENDING_LOADER_REQUESTS;
            // The increment rests on the order of the states: the first pass leads to the second,
            // and the second to the wait for an idle loader. A state put between them would have
            // to be handled here as well.
            if (fewPending && !mStreamingLoader->HasPassWork(pass, IsBigLevel())) ++mLoadState;
            break;
        }
        default: break;
    }
    // A shortage ends the load early, but only while streaming: from the states after it the load must
    // settle, or a lasting shortage would send the load round states 8 to 10 again and again.
    if (mLoadState >= LEVEL_LOAD_PASS_1 && mLoadState <= LEVEL_LOAD_LOADER_IDLE) {
        mUnloader->Update();
        if (mUnloader->GetOutOfMemoryLevel() > 1) {
            AddWarning("WE RAN OUT OF MEMORY!!!");
            dbLog("WE RAN OUT OF MEMORY!!!\n");
            // The work still listed is dropped before the jump. The loader may not be idle at this
            // point, but the settle state does not ask for that.
            mStreamingLoader->DropWork(IsBigLevel());
            mLoadState = LEVEL_LOAD_SETTLE;
        }
    }
    // A second switch, so that a state reached above, such as settling after a memory shortage, is
    // carried on in the same call.
    switch (mLoadState) {
        case LEVEL_LOAD_LOADER_IDLE:
            if (mAsyncLoader == nullptr || mAsyncLoader->IsIdle()) mLoadState = LEVEL_LOAD_SETTLE;
            break;
        case LEVEL_LOAD_SETTLE:
            cDrawRender::WaitForAllDrawsFinished();
            if (mServices.mFinishZombieLevelSetup != nullptr) mServices.mFinishZombieLevelSetup(mServices.mContext);
            // Advanced before falling through. If a client then has to wait for its host and the
            // function returns, the next call comes in at the network step and does not repeat the
            // settling.
            mLoadState = LEVEL_LOAD_NETWORK_READY;
            [[fallthrough]];
        case LEVEL_LOAD_NETWORK_READY:
            if (mServices.mHasReadyClient != nullptr && mServices.mHasReadyClient(mServices.mContext)) {
                if (mServices.mClientWaitsForHost != nullptr && mServices.mClientWaitsForHost(mServices.mContext))
                    return true;
                if (mServices.mSendClientReady != nullptr) mServices.mSendClientReady(mServices.mContext);
            }
            // Set before the sync point is sent. With no one to send it to, the answer comes back
            // inside the call, and OnSyncPoint accepts it only in this state.
            mLoadState = LEVEL_LOAD_SYNC_SENT;
            if (mServices.mCompleteZombieLevelStart != nullptr) {
                mServices.mCompleteZombieLevelStart(mServices.mContext);
                mServices.mCompleteZombieLevelStart(mServices.mContext);
            }
            SendLevelSyncPoint();
            break;
        default: break;
    }
    // Reached in the same call when the sync point was answered at once, or in a later one when it
    // came from outside through OnSyncPoint or OnPeerLost.
    if (mLoadState >= LEVEL_LOAD_SYNC_REACHED) {
        mLoadState = LEVEL_LOAD_FINISHED;
        mRunning = true;
        LightLoadedLevel();
        if (mServices.mDestroyPreloadedProps != nullptr) mServices.mDestroyPreloadedProps(mServices.mContext);
        if (mHeaps[HEAP_SW_TEXTURE].mHeap > 0)
            cMemSystem::SetBestFit(mHeaps[HEAP_SW_TEXTURE].mHeap, true, SW_TEXTURE_BEST_FIT);
        if (cGame* game = cGame::Instance()) game->NotifyViewportsLevelLoaded();
        return false;
    }
    // True means that the load still goes on. The call that finishes it has returned false above.
    return true;
}

void cLevel::SendLevelSyncPoint() {
    if (mServices.mSendSyncPoint != nullptr) {
        mServices.mSendSyncPoint(mServices.mContext, SYNC_POINT_LEVEL_LOADED);
        return;
    }
    // A broadcast that could not be sent would leave the load waiting for an answer for ever, so
    // the level then takes the sync point as reached by itself.
    if (!BroadcastSyncPoint(mScene, SYNC_POINT_LEVEL_LOADED, SYNC_POINT_TOKEN, __FILE__, __LINE__))
        OnSyncPoint(SYNC_POINT_LEVEL_LOADED, this);
}

void cLevel::OnSyncPoint(int32_t kind, void* level) {
    cLevel* self = static_cast<cLevel*>(level);
    if (self == nullptr || kind != SYNC_POINT_LEVEL_LOADED) return;
    // A sync point that comes before this level sent its own, or after the load has finished,
    // changes nothing.
    if (self->mLoadState == LEVEL_LOAD_SYNC_SENT) self->mLoadState = LEVEL_LOAD_SYNC_REACHED;
}

void cLevel::OnPeerLost() {
    // Only these two states wait for another machine. In any other the load goes its normal way,
    // and a jump from there would skip steps.
    if (mLoadState != LEVEL_LOAD_NETWORK_READY && mLoadState != LEVEL_LOAD_SYNC_SENT) return;
    dbLog("cLevel: the peer left while the load waited for it; the load goes on alone\n");
    mLoadState = LEVEL_LOAD_SYNC_REACHED;
}

void cLevel::StartLoad() {
    // Volumes, unloader and streaming list are emptied before the first step begins to fill them,
    // so nothing of an earlier level is carried into the new one.
    if (mZoneManager != nullptr) mZoneManager->PrepareLoad();
    UpdateStreamingFocus();
    if (mVolumeManager != nullptr) mVolumeManager->Clear();
    if (mUnloader != nullptr) mUnloader->Reset();
    if (mStreamingLoader != nullptr) mStreamingLoader->Reset();
    if (mVolumeManager != nullptr) mVolumeManager->Init();
    mRunning = false;
    LevelLoadStep1();
}

void cLevel::LevelLoadStep1() {
    LogTiming("[LOAD] <Dummy>");
    cDrawRender::WaitForAllDrawsFinished();
    // These heaps stay pushed after the function returns, because the loads started here finish
    // later. ZombieAssetsStep pops them once the loader is idle.
    PushResourceHeaps();
    if (mPropInstanceRenderer != nullptr) mPropInstanceRenderer->LoadBulkModels(mInfo.mLevelId);
    if (mServices.mLoadLevelAssets != nullptr) mServices.mLoadLevelAssets(mServices.mContext, mInfo.mLevelId);
    CreateSpriteCrowd();
    if (mZoneManager != nullptr) {
        float box[6];
        // A level without its zone list still loads, with the zone manager's stand-in bounds.
        if (mInfo.mLevelId != LEVEL_NONE) mZoneManager->LoadZoneList(GetLevelZoneListFile(mInfo.mLevelId), box);
        mZoneManager->GetLevelBounds(mLevelBounds);
    }
    float root[6];
    for (int32_t axis = 0; axis < 3; ++axis) {
        // The octree's root is an eighth larger than the level on each side: bounds from 0 to 80
        // give a margin of 10 and a root from -10 to 90. Objects that stand slightly outside the
        // bounds still find a node.
        const float margin = (mLevelBounds[axis + 3] - mLevelBounds[axis]) / 8.0f;
        root[axis] = mLevelBounds[axis] - margin;
        root[axis + 3] = mLevelBounds[axis + 3] + margin;
    }
    mOctree.CreateRoot(root);
    sExteriorCull = mInfo.mLevelId == LEVEL_GLIMMER_EXTERIOR || mInfo.mLevelId == LEVEL_CROWN_POINT;
    if (mTextureManager != nullptr) mTextureManager->mPriorityWord = IsBigLevel() ? 0 : -1;
    // The entries found by the last query belong to the former octree and must not be drawn from
    // any more.
    mQueryCount = 0;
    if (mScene != nullptr && mScene->GetLayoutObjectManager() != nullptr)
        mScene->GetLayoutObjectManager()->LoadLayout(mInfo.mLevelId);
    LogTiming("[LOAD] <Beginning of cLevel::LevelLoadStep1>");
    // From here UpdateLoad waits for the loader to fall idle before it takes the next step.
    mLoadState = LEVEL_LOAD_FIRST_STEP_DONE;
}

// The arena, minigame and battle levels whose stands show spectators.
constexpr int32_t SPRITE_CROWD_LEVELS[] = {3, 4, 5, 7, 8, 9, 10, 11, 13, 19, 20, 21, 22, 23, 44};

bool cLevel::HasSpriteCrowd(int32_t levelId) {
    return std::find(std::begin(SPRITE_CROWD_LEVELS), std::end(SPRITE_CROWD_LEVELS), levelId) !=
           std::end(SPRITE_CROWD_LEVELS);
}

namespace {
cModel* CrowdSharedModel(void*, int32_t index) {
    // The asset manager is looked up at each call and not kept, so the crowd gets null rather than
    // a dangling pointer once the manager is gone.
    cAssetManager* assets = cAssetManager::Instance();
    return assets != nullptr ? assets->GetSharedModel(index) : nullptr;
}
int32_t CrowdSharedTextureSet(void*, int32_t index) {
    const cAssetManager* assets = cAssetManager::Instance();
    return assets != nullptr ? assets->GetSharedResourceId(index) : -1;
}
}  // namespace

void cLevel::CreateSpriteCrowd() {
    // A crowd of an earlier load goes first, so that a level never holds two and the mood hook
    // does not outlive the crowd it was set for.
    DestroySpriteCrowd();
    cSubmitRender& render = cSubmitRender::Instance();
    const cAssetManager* assets = cAssetManager::Instance();
    // Without an asset manager the switch counts as on, and the level id alone decides.
    const bool crowdSwitch = assets == nullptr || assets->IsSpriteCrowdEnabled();
    if (!HasSpriteCrowd(mInfo.mLevelId) || !crowdSwitch) {
        // Without a crowd its sheets' render targets stay off.
        render.DisableRenderLayer(cSpriteCrowd::FIRST_RENDER_TARGET);
        render.DisableRenderLayer(cSpriteCrowd::FIRST_RENDER_TARGET + cSpriteCrowd::NUM_VIEWS);
        return;
    }
    render.EnableRenderLayer(cSpriteCrowd::FIRST_RENDER_TARGET);
    render.EnableRenderLayer(cSpriteCrowd::FIRST_RENDER_TARGET + cSpriteCrowd::NUM_VIEWS);
    tSpriteCrowdAssets crowdAssets;
    crowdAssets.mModel = CrowdSharedModel;
    crowdAssets.mTextureSet = CrowdSharedTextureSet;
    // A level made without its heaps puts the crowd into heap 0.
    const int32_t heap = mHeaps[HEAP_STREAMING_WORLD].mHeap > 0 ? mHeaps[HEAP_STREAMING_WORLD].mHeap : 0;
    mSpriteCrowd = new (MAP_RENDER_CODE_RELATED, heap, MEM_PERM, 16) cSpriteCrowd(mScene, crowdAssets, heap);
    if (mSpriteCrowd != nullptr) mSpriteCrowd->Init(cSpriteCrowd::FIRST_RENDER_TARGET);
    // The hook captures nothing and looks for the current crowd each time it is called, so a
    // change of mood with no crowd present simply has no effect.
    cAudioManager::Instance().SetCrowdMoodHook([](int32_t mood) {
        if (cSpriteCrowd* crowd = cSpriteCrowd::Current()) crowd->SetMood(mood);
    });
}

void cLevel::DestroySpriteCrowd() {
    // The audio side lets go of the hook before the crowd is deleted. A level that had no crowd
    // leaves the hook alone, as it may be another level's.
    if (mSpriteCrowd != nullptr) cAudioManager::Instance().SetCrowdMoodHook(nullptr);
    delete mSpriteCrowd;
    mSpriteCrowd = nullptr;
}

void cLevel::ZombieAssetsStep() {
    // Ends the push of LevelLoadStep1, so the zombie assets go to the heaps that were on the
    // stacks before and not into the level's own.
    PopResourceHeaps();
    if (mServices.mLoadZombieAssets != nullptr) mServices.mLoadZombieAssets(mServices.mContext, mInfo.mLevelId);
    LogTiming("[LOAD] <Zombie assets>");
    mLoadState = LEVEL_LOAD_ZOMBIE_ASSETS;
}

void cLevel::RemainingLoadStep1() {
    bool fromTexture = false;
    const uint32_t audioSize = GetPropAudioHeapSize(mInfo.mLevelId, &fromTexture);
    // A heap left from an earlier load goes first. Its size and parent depend on the level, so it
    // cannot be used again as it is.
    ReleaseHeap(mHeaps[HEAP_PROP_AUDIO]);
    const int32_t audioParent = mHeaps[fromTexture ? HEAP_SW_TEXTURE : HEAP_STREAMING_WORLD].mHeap;
    // The audio side hears of the heap only if it was made. A failure here is logged by CreateHeap
    // and does not stop the load.
    if (CreateHeap(mHeaps[HEAP_PROP_AUDIO], "Prop audio heap", audioSize, audioParent, MEM_PERM) &&
        mServices.mSetAudioHeap != nullptr)
        mServices.mSetAudioHeap(mServices.mContext, PROP_AUDIO_HEAP_SLOT, mHeaps[HEAP_PROP_AUDIO].mHeap);
    PushResourceHeaps();
    if (mScene != nullptr && mScene->GetWorldObjectManager() != nullptr)
        mScene->GetWorldObjectManager()->LoadWaypoints(mInfo.mLevelId);
    LogTiming("[LOAD] <Load Level Assets>");
    if (mServices.mResetPropPool != nullptr) mServices.mResetPropPool(mServices.mContext);
    // The mesh is loaded only when the services report that there is one and can also load it. The
    // path is built in a local buffer, so it is valid just for the length of this call.
    if (mServices.mHasNavMesh != nullptr && mServices.mHasNavMesh(mServices.mContext) &&
        mServices.mLoadNavMesh != nullptr) {
        char path[PATH_SIZE];
        mServices.mLoadNavMesh(mServices.mContext, GetLevelNavMeshPath(mInfo.mLevelId, path, sizeof(path)));
    }
    LogTiming("[LOAD] <Waypoint>");
    SetLevelKindTunables();
    COORD3 start(0.0f, 0.0f, 0.0f);
    if (mServices.mGetStartPosition != nullptr) mServices.mGetStartPosition(mServices.mContext, &start);
    mFocus = start;
    mFocusTime = GameTime();
    // The last sample is placed on the focus as well, so the jump to the start position does not
    // count as movement and give a false speed.
    mLastSample = mFocus;
    PopResourceHeaps();
    cDrawRender::WaitForAllDrawsFinished();
    if (cGame* game = cGame::Instance()) game->CreateShadowTargets(true);
    // Started after the heaps are popped and the draws have finished. It moves the state on
    // itself, so no state is set in this function.
    StartInitialLoad();
    LogTiming("[LOAD] <Remaining cLevel::LevelLoadStep1>");
}

void cLevel::SetLevelKindTunables() {
    const int32_t level = mInfo.mLevelId;
    // The defaults are written first, so that a plain level loaded after an arena does not keep
    // the arena's distances.
    mLodDistanceBase = 30.0f;
    mLoadDistanceScale = 1.0f;
    bool big = false;
    // LEVEL_ARENA_KCOT is left out on purpose of the test: it is treated as a plain level although
    // it counts as an arena.
    if (level != LEVEL_ARENA_KCOT && IsArenaLevel(level)) {
        mLodDistanceBase = 40.0f;
        mLoadDistanceScale = 25.0f;
        big = true;
    } else if (level == LEVEL_BOSSBATTLE_TRAIN) {
        big = true;
    } else if (level == LEVEL_SAFEHOUSE) {
        mLodDistanceBase = 40.0f;
    }
    const int32_t mode = mServices.mGetGameMode != nullptr ? mServices.mGetGameMode(mServices.mContext) : 0;
    // These two game modes make a level big whatever its id, but leave the two distances as the
    // level set them.
    if (mode == 6 || mode == 7) big = true;
    // The low byte is replaced as a whole and the higher bits are kept: flags of 0x1205 become
    // 0x1201 for a big level and 0x1200 for any other. StreamingStep reads this byte.
    mInfo.mFlags = (mInfo.mFlags & ~0xFFu) | (big ? 1u : 0u);
}

void cLevel::StartInitialLoad() {
    const double start = Now();
    // The loader's queues start empty for the new level; its streaming system reads through it again.
    if (mAsyncLoader != nullptr) mAsyncLoader->Shutdown();
    if (mStreamingBridge != nullptr && !mStreamingBridge->IsAttached()) mStreamingBridge->Attach(mAsyncLoader);
    // Speed, velocity and look-ahead are set back together, so streaming begins around the start
    // position and not ahead of it in the direction the last level was left in.
    mSpeed = 0.0f;
    mVelocity = COORD3(0.0f, 0.0f, 0.0f);
    mLookAhead = mFocus;
    mLastSampleTime = Now();
    dbLog("SW Initial load happens at (%.3f, %.3f, %.3f)\n", static_cast<double>(mFocus.x),
          static_cast<double>(mFocus.y), static_cast<double>(mFocus.z));
    mLoadState = LEVEL_LOAD_INITIAL_ZONES;
    // The answer of this first call is not needed. The state is already set, and UpdateLoad asks
    // again in each call until the zones are in.
    UpdateZoneManager();
    dbLog("cLevel::StartInitialLoad : %f seconds\n", Now() - start);
}

void cLevel::StartZoneStreaming() {
    mVolumeManager->Reset();
    // The state moves on before the lists are filled, so the next UpdateLoad already works on the
    // first pass.
    mLoadState = LEVEL_LOAD_PASS_1;
    mStreamingLoader->StartPass();
    // The zones are in: the streaming list takes their priorities afresh, and their dynamic instances
    // near the streaming position come now rather than with the first frame.
    mStreamingLoader->ReprioritiseAll();
    mZoneManager->SpawnDynamicInstancesAll(false);
    mZoneManager->ApplyZones();
    if (mServices.mSpawnItemPlacements != nullptr) mServices.mSpawnItemPlacements(mServices.mContext);
    PreloadProps();
}

void cLevel::PreloadProps() {
    const char* dataFile = GetLevelDataFileName(mInfo.mLevelId);
    // A level without a data file has an empty name, and a game without the file manager has
    // nothing to read from. Preloading is an extra, so both simply end here, as a missing file
    // does.
    if (dataFile[0] == '\0' || !cDataFileManager::HasInstance()) return;
    char path[PATH_SIZE];
    std::snprintf(path, sizeof(path), "data/datafile/preloaded_props/pp_%s", dataFile);
    cDataFileManager* files = cDataFileManager::Instance();
    if (!files->FileExists(path)) return;
    char* text = files->LoadFile(path, MAP_TEMP, 0, MEM_TEMP, 16);
    if (text == nullptr) return;
    char word[PATH_SIZE];
    // The file is a plain list of names parted by white space: "crate  barrel" gives two. Blanks
    // are skipped before each name, so a trailing line break does not produce an empty one.
    for (const char* cursor = SkipWhitespace(text); *cursor != '\0'; cursor = SkipWhitespace(cursor)) {
        const char* end = SkipToBlank(cursor);
        // A name too long for the buffer is cut to what fits.
        const size_t length = std::min(static_cast<size_t>(end - cursor), sizeof(word) - 1);
        std::memcpy(word, cursor, length);
        word[length] = '\0';
        // The cursor moves past the whole name even if only part of it fitted the buffer;
        // otherwise the rest would be read as a further name.
        cursor = end;
        dbLog("Preloading prop: %s\n", word);
        if (mServices.mPreloadProp != nullptr) mServices.mPreloadProp(mServices.mContext, word);
    }
    // The text was allocated by LoadFile and belongs to this function. The service had each name
    // in the local buffer, which is overwritten for the next.
    delete[] text;
}

// ---- Settled load ----

void cLevel::SetLoadAndDecompHeapVacatingMode(bool on) {
    mLoadAndDecompHeapVacatingMode = on;
    // The loader gets its own copy of the mode, so both have to be switched here and not one
    // alone. IsLoadComplete warns if a load is awaited while the mode is on.
    if (mAsyncLoader != nullptr) mAsyncLoader->SetLoadAndDecompHeapVacating(on);
}

bool cLevel::IsLoadComplete(bool waitForTextures, bool acceptOutOfMemory, bool assertNotVacating) {
    if (assertNotVacating && mLoadAndDecompHeapVacatingMode && !gFinal) {
        // clang-format off
        dbAssert(!mLoadAndDecompHeapVacatingMode && "this could lead to hangs. We cannot finish loading while we're trying to vacate the load and decomp heap! We can't do both at once.");
        // clang-format on
    }
    // The cheapest test comes first: as long as the zones applied are not the zones wanted, more
    // work is certain to follow, however idle the loader looks.
    if (mInfo.mZoneMask != mInfo.mAppliedZoneMask) return false;
    if (mStreamingLoader != nullptr && !mStreamingLoader->CheckIfPrioritiesAreUpToDate()) {
        Waiting("WAITING: cLevel - mStreamingLoader->CheckIfPrioritiesAreUpToDate failed!\n");
        return false;
    }
    if (mUnloader != nullptr && !mUnloader->CheckIfPrioritiesAreUpToDate()) {
        Waiting("WAITING: cLevel - mUnloader->CheckIfPrioritiesAreUpToDate failed!\n");
        return false;
    }
    // Accepted only after both priority checks, so a shortage is judged on an up-to-date list. The
    // caller then gets true although some of the work was not done.
    if (acceptOutOfMemory && mUnloader != nullptr && mUnloader->GetOutOfMemoryLevel() > 1) return true;
    // A part that does not exist counts as idle, so a level without streaming components is
    // complete once its zone masks agree.
    const bool loaderIdle = mAsyncLoader == nullptr || mAsyncLoader->IsIdle();
    const bool unloaderIdle = mUnloader == nullptr || mUnloader->IsIdle();
    if (loaderIdle && unloaderIdle) {
        const bool texturesIdle = mTextureManager == nullptr || mTextureManager->IsIdle();
        if (!waitForTextures || texturesIdle) return true;
        Waiting("WAITING: cLevel - wait_for_tex_lod = %c, lazy = %c\n", 'Y', texturesIdle ? 'Y' : 'N');
        return false;
    }
    Waiting("WAITING: cLevel - mAsyncLoader lazy = %c, mUnloader lazy = %c\n", loaderIdle ? 'Y' : 'N',
            unloaderIdle ? 'Y' : 'N');
    return false;
}

// ---- Streaming focus ----

void cLevel::UpdateStreamingFocus() {
    // The automatic test moves the focus itself.
    if (mAutoTest && !gFinal) return;
    COORD3 target(0.0f, 0.0f, 0.0f);
    if (mServices.mGetCamera != nullptr) {
        mServices.mGetCamera(mServices.mContext, &mCameraForward, &target);
    } else if (cGame* game = cGame::Instance()) {
        // Without a camera service the focus follows the main view's camera.
        if (const cRenderView* view = game->GetViewport(cGame::MAIN_VIEWPORT)) {
            mCameraForward = view->GetCamera().mLook;
            target = view->GetCamera().mPosition;
        }
    }
    // The comparison is with the focus and not with the last frame's camera. Slow drift therefore
    // adds up and is followed in steps, while trembling of less than the threshold does not
    // disturb the priorities.
    const float moved =
        std::fabs(target.x - mFocus.x) + std::fabs(target.y - mFocus.y) + std::fabs(target.z - mFocus.z);
    if (moved > FOCUS_MOVE) {
        mFocus = target;
        mFocusTime = GameTime();
    }
    mPlayerCount = 0;
    if (mServices.mGetPlayerPositions != nullptr) {
        const int32_t count = mServices.mGetPlayerPositions(mServices.mContext, mPlayerPositions, MAX_PLAYERS);
        // The service's count is held to 0 to MAX_PLAYERS, so a wrong answer cannot lead a reader
        // past the array.
        mPlayerCount = count < 0 ? 0 : count > MAX_PLAYERS ? MAX_PLAYERS : count;
    }
    const double now = Now();
    const double elapsed = now - mLastSampleTime;
    // Samples lie at least this far apart. In shorter frames the distance would be mostly noise,
    // so speed and velocity keep their last values until the next sample.
    if (elapsed >= FOCUS_SAMPLE_SECONDS) {
        const COORD3 d(mFocus.x - mLastSample.x, mFocus.y - mLastSample.y, mFocus.z - mLastSample.z);
        const float dist = Length(d);
        mSpeed = static_cast<float>(dist / elapsed);
        const float scaled = dist / mSettings.mSmoothingDivisor;
        // Normally each sample adds a fifth of the movement divided by the minimum. With a divisor
        // of 10 and a minimum of 1, a move of 5 scales to 0.5, k is 1 and 1 is added; a move of 50
        // scales to 5, k is 0.2 and 2 is added. So a sudden jump cannot add more than a fifth of
        // the divisor.
        const float k = 1.0f / (scaled > mSettings.mSmoothingMinimum ? scaled : mSettings.mSmoothingMinimum);
        const float step = (1.0f - VELOCITY_KEEP) * k;
        mVelocity = COORD3(VELOCITY_KEEP * mVelocity.x + step * d.x, VELOCITY_KEEP * mVelocity.y + step * d.y,
                           VELOCITY_KEEP * mVelocity.z + step * d.z);
        mLastSample = mFocus;
        mLastSampleTime = now;
    }
    const float ahead = mSettings.mLookAheadFactor;
    mLookAhead = COORD3(mFocus.x + ahead * mVelocity.x, mFocus.y + ahead * mVelocity.y, mFocus.z + ahead * mVelocity.z);
    float f = mSettings.mSpeedFactorScale * Length(mVelocity);
    // The unlimited factor is kept for the test for standing still and for the debug text; the
    // clamp applies only to the local copy. With a clamp of 4, a factor of 6 gives an inverse of
    // 0.25 and a half value of 2.5.
    mSpeedFactor = f;
    if (f > 1.0f) {
        if (f > mSettings.mSpeedFactorClamp) f = mSettings.mSpeedFactorClamp;
        mSpeedFactorInverse = 1.0f / f;
        mSpeedFactorHalf = (f + 1.0f) / 2.0f;
    }
    // When the focus hardly moves the facing is fixed along x, so that turning the camera on the
    // spot does not reorder anything that depends on it.
    if (mSpeedFactor < SPEED_FACTOR_STILL) {
        mFacing = COORD3(1.0f, 0.0f, 0.0f);
    } else {
        const float horizontal = std::sqrt(mCameraForward.x * mCameraForward.x + mCameraForward.z * mCameraForward.z);
        // The view direction is flattened and brought to length 1. Looking straight up or down
        // leaves nothing horizontal, and the z axis stands in to avoid a division by 0.
        mFacing = horizontal > 0.0f ? COORD3(mCameraForward.x / horizontal, 0.0f, mCameraForward.z / horizontal)
                                    : COORD3(0.0f, 0.0f, 1.0f);
    }
}

// ---- Automatic test ----

namespace {

bool Inside(const COORD3& p, const float (&bounds)[6]) {
    // Only x and z are tested and the edges count as inside, so the height of the test position
    // does not matter.
    return p.x >= bounds[0] && p.x <= bounds[3] && p.z >= bounds[2] && p.z <= bounds[5];
}

}  // namespace

void cLevel::StartAutomaticTest(float step) {
    mAutoTest = true;
    mAutoTestStep = step;
    mAutoTestStart = Now();
    // The test begins at the corner of the largest x and z, halfway up. The bounds hold the
    // minimums at 0 to 2 and the maximums at 3 to 5.
    mAutoTestPosition = COORD3(std::floor(mLevelBounds[3]), std::floor((mLevelBounds[1] + mLevelBounds[4]) / 2.0f),
                               std::floor(mLevelBounds[5]));
    mFocus = mAutoTestPosition;
    dbLog("-------------- Streaming World Automatic Test (%f) --------------\n", mAutoTestStart);
}

void cLevel::AutomaticTestStep() {
    // The position stays until everything around it has loaded, textures included. A memory
    // shortage is not accepted as complete, so the figures below describe a full load.
    if (!IsLoadComplete(true, false, true)) return;
    const int32_t used = mUnloader != nullptr ? mUnloader->GetUsedKilobytes() : 0;
    const int32_t available = mUnloader != nullptr ? mUnloader->GetAvailableKilobytes() : 0;
    dbLog("( %d, %d, %d) %dkb/%dkb\n", static_cast<int32_t>(mAutoTestPosition.x),
          static_cast<int32_t>(mAutoTestPosition.y), static_cast<int32_t>(mAutoTestPosition.z), used, available);
    const float step = std::floor(mAutoTestStep);
    mAutoTestPosition.x -= step;
    // The sweep goes down in x and, at the end of a row, back to the largest x and one step down
    // in z. Bounds of 0 to 20 in x and 0 to 10 in z with a step of 10 give six stops in two rows.
    if (!Inside(mAutoTestPosition, mLevelBounds)) {
        mAutoTestPosition.x = std::floor(mLevelBounds[3]);
        mAutoTestPosition.z -= step;
    }
    // The test ends when z leaves the bounds. A step below 1 rounds down to 0 and would stay on
    // one spot for ever, so it ends the test as well.
    if (!Inside(mAutoTestPosition, mLevelBounds) || step <= 0.0f) {
        mAutoTest = false;
        dbLog("-------------- The end (%f) --------------\n", Now() - mAutoTestStart);
        return;
    }
    mFocus = mAutoTestPosition;
}

// ---- Frame ----

void cLevel::Update(float dt) {
    // While a level loads, UpdateLoad drives the same components. Updating them here too would
    // interfere with its states.
    if (!mRunning || IsLoadInProgress() || !HasStreamingWorld()) return;
    if (mSpriteCrowd != nullptr) mSpriteCrowd->Update(dt);
    if (mAutoTest && !gFinal) AutomaticTestStep();
    // The focus comes first because the volumes, the priorities and the zones below all measure
    // from it. During the automatic test it returns at once and the test's own position stands.
    UpdateStreamingFocus();
    mVolumeManager->Update();
    const float view[3] = {mFocus.x, mFocus.y, mFocus.z};
    mVolumeManager->UpdateInside(view);
    StreamingStep();
    mZoneManager->Update(dt);
    mTextureManager->Update();
}

void cLevel::StreamingStep() {
    const double now = Now();
    if (now - mStatsSecond >= 1.0) mStatsSecond = now;
    UpdateZoneManager();
    mUnloader->Update();
    // Any bit of the low flag byte makes the loader take every request regardless of distance;
    // SetLevelKindTunables sets it for big levels.
    mStreamingLoader->Update((mInfo.mFlags & 0xFF) != 0);
    if (mAsyncLoader != nullptr) mAsyncLoader->CheckLowMemory();
    mObjectCreator->Update();
    if (!IsBigLevel()) mStreamRateMeter->Update(now);
}

// The props and instance groups among the octree's entries draw in the bound pass: each prop on its own,
// or collected for its bulk type's one draw. Gives the count drawn on their own and the passes named.
static int32_t DrawFoundProps(cZoneManager& zones, const tOctreeEntry* found, int32_t count, int32_t viewKind,
                              uint32_t passes, uint32_t& viewports) {
    int32_t rendered = 0;
    for (int32_t i = 0; i < count; ++i) {
        // Props on their own (kind 0) and instance groups (kind 5), whose loaded members draw with them.
        const tOctreeEntry& entry = found[i];
        // Only into the passes being drawn that may see it.
        const uint32_t mask = (entry.mViewMask != 0 ? entry.mViewMask : 1u) & passes;
        // An entry without a view mask counts as seen by the first pass. A mask of binary 110 in
        // passes 011 leaves 010, so the prop draws only there; with nothing left it is skipped.
        if (mask == 0) continue;
        const uint32_t type = GLOBALOBJ_GET_TYPE(entry.mKey);
        // Both the octree kind and the type inside the key have to agree, so lights, probes and
        // other entries of the same tree are passed over.
        const bool prop = entry.mKind == ZONE_OCTREE_PROP && type == GLOBALOBJTYPE_STATICGEOMETRY;
        const bool group = entry.mKind == ZONE_OCTREE_GROUP && type == GLOBALOBJTYPE_INSTANCEGROUP;
        if (!prop && !group) continue;
        // The entries come from an earlier query, and the zone may have gone since; its slot then
        // gives null.
        cZone* zone = zones.GetZone(static_cast<int32_t>(GLOBALOBJ_GET_ZONEID(entry.mKey)));
        if (zone == nullptr) continue;
        // Gathered for the bulk draw that follows: members that are only collected here are drawn
        // later, in one go, for the passes named in this mask.
        viewports |= mask;
        const int32_t index = static_cast<int32_t>(GLOBALOBJ_GET_INDEX(entry.mKey));
        if (group)
            rendered += zone->RenderGroup(viewKind, index, mask);
        else if (zone->RenderInstance(viewKind, index, mask))
            ++rendered;
    }
    return rendered;
}

void cLevel::Render(int32_t viewKind) {
    if (!mRunning || !HasStreamingWorld()) return;
    const double start = Now();
    if (mSettings.mOctreeDebug) {
        cDebugRenderBoxDrawer drawer;
        DrawOctreeDebug(mOctree, mOctreeDebugCounter, drawer);
    }
    if (!mSettings.mStaticWorld) return;
    const uint32_t passes = QueryPassEntries(nullptr);
    cSubmitRender& render = cSubmitRender::Instance();
    if (mSettings.mDrawSky) {
        tSkyPass passes[cViewportArray::CAPACITY];
        mSky.DrawSkyAndSun(passes, CollectSkyPasses(passes, cViewportArray::CAPACITY));
    }
    AddSubmitMilliseconds("Static Props Enumerated(num)", static_cast<float>(mQueryCount));
    render.PushViewRenderState(viewKind);
    // The static props found: each draws on its own, or is collected for its bulk type's one draw.
    uint32_t viewports = 0;
    const int32_t rendered = DrawFoundProps(*mZoneManager, mQueryResults, mQueryCount, viewKind, passes, viewports);
    if (rendered > 0) AddSubmitMilliseconds("Static Props Rendered(num)", static_cast<float>(rendered));
    // Has to follow DrawFoundProps, which collects the bulk instances that this call draws. The
    // mask limits the draw to the passes in which something was found.
    mPropInstanceRenderer->DrawAll(viewports, true);
    mZoneManager->Render(viewKind);
    if (mSettings.mStreamingDebug > 0 && !gFinal) RenderStreamingDebug();
    // Matches the push above. There is no way out between the two, and one added later would have
    // to pop as well.
    render.PopViewRenderState();
    AddSubmitMilliseconds("cLevel::Render(ms)", static_cast<float>((Now() - start) * 1000.0));
}

int32_t cLevel::CollectSkyPasses(tSkyPass* passes, int32_t capacity) const {
    const cGame* game = cGame::Instance();
    if (game == nullptr || passes == nullptr || !RenderObjectExists()) return 0;
    const cViewportArray& array = game->GetViewportArray();
    const int32_t target = cSubmitRender::Instance().GetCurrentRenderTargetNumber();
    int32_t count = 0;
    // The passes are bits of a 32-bit word, so an entry from 32 on has no bit to test, and
    // shifting by that much would not be defined.
    for (int32_t e = 0; e < array.GetEntryCount() && e < 32 && count < capacity; ++e) {
        if ((mFramePasses & (1u << e)) == 0) continue;
        const tViewportEntry& entry = array.GetEntry(e);
        // The shadow, object and follower passes never show the sky; each pass of a view is drawn while
        // its own target is current, so the others of the same view wait for their turn.
        if (entry.mView == nullptr || (entry.mKind != 0 && entry.mKind != 2 && entry.mKind != 3) ||
            entry.mRenderTarget != target)
            continue;
        const cCameraRecord& camera = entry.mView->GetCamera();
        tSkyPass& pass = passes[count++];
        pass.mRenderTarget = entry.mRenderTarget;
        pass.mViewport = entry.mViewport;
        pass.mCamera = entry.mCamera;
        pass.mCameraPosition = camera.mPosition;
        pass.mCameraForward = camera.mLook;
        pass.mDrawsSky = entry.mFlags[2] != 0;
        pass.mPose = entry.mView->GetPoseBuffer(0);
    }
    return count;
}

void cLevel::RenderStreamingDebug(tTextDrawer drawer) {
    // Without a drawer of the caller's the text goes to the debug renderer's screen text.
    if (drawer == nullptr) drawer = cDebugRender::DrawScreenText;
    static constexpr float WHITE[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    static constexpr float STATE_COLOURS[3][4] = {
        {0.5f, 1.0f, 0.5f, 1.0f}, {1.0f, 1.0f, 0.5f, 1.0f}, {1.0f, 0.5f, 0.5f, 1.0f}};
    static const char* const STATE_WORDS[3] = {"Pleasant", "OK", "Caution"};
    constexpr float X = 0.05f;
    constexpr float STEP = 0.025f;
    float y = 0.1f;
    char line[256];
    auto put = [&](const float* colour) {
        drawer(X, y, colour, 1.0f, line);
        y += STEP;
    };
    auto usedKilobytes = [](const tLevelHeap& heap) {
        // Used space is worked out from the heap's size less its free space. A heap that was not
        // made has no id to ask with and reads as 0.
        return heap.mHeap > 0 ? static_cast<int32_t>((heap.mSize - cMemSystem::GetTotalFree(heap.mHeap)) / 1024) : 0;
    };
    const tLevelHeap& audio = mHeaps[HEAP_PROP_AUDIO];
    std::snprintf(line, sizeof(line), "MEM : %dkb", usedKilobytes(audio));
    put(WHITE);
    const tLevelHeap& world = mHeaps[HEAP_STREAMING_WORLD];
    const int32_t used = usedKilobytes(world);
    const int32_t total = static_cast<int32_t>(world.mSize / 1024);
    // Under half full is the first state, under four fifths the second and the rest the third, all
    // in whole numbers: of 1000, 499 is still "Pleasant", 500 to 799 are "OK" and 800 is
    // "Caution". A heap of size 0 counts as full.
    const int32_t state = total == 0 ? 2 : used * 2 < total ? 0 : used * 5 < total * 4 ? 1 : 2;
    std::snprintf(line, sizeof(line), "SW Heap : %dkb / %dkb (%s))", used, total, STATE_WORDS[state]);
    put(STATE_COLOURS[state]);
    std::snprintf(line, sizeof(line), "SW Audio : %dkb / %dkb", usedKilobytes(audio),
                  static_cast<int32_t>(audio.mSize / 1024));
    put(WHITE);
    const bool decompressing = mAsyncLoader != nullptr && mAsyncLoader->GetDecompressCount() > 0;
    std::snprintf(line, sizeof(line), "%s", decompressing ? "Decomp[E]" : "Decomp[ ]");
    put(WHITE);
    if (!IsLoadComplete(true, true, true)) {
        std::snprintf(line, sizeof(line), "LOADING");
        put(STATE_COLOURS[2]);
    }
    if (mSettings.mStreamingDebug >= 2) {
        const tOctreeStats& stats = mOctree.GetStats();
        for (int32_t pass = 0; pass < 2; ++pass) {
            const int32_t count = pass == 0 ? stats.mNodeCount : stats.mEntryCount;
            int32_t length = std::snprintf(line, sizeof(line), pass == 0 ? "Nodes : %d (" : "Objects : %d (", count);
            // The formatter returns the length the text would have had, so length can run past the
            // line. The loop stops there, before the remaining size would go below 0.
            for (int32_t depth = 0;
                 depth <= OCTREE_MAX_DEPTH && length > 0 && length < static_cast<int32_t>(sizeof(line)); ++depth) {
                const int32_t value = pass == 0 ? stats.mNodesPerDepth[depth] : stats.mEntriesPerDepth[depth];
                length += std::snprintf(line + length, sizeof(line) - static_cast<size_t>(length), " %d,", value);
            }
            // Needs room for the bracket and the terminator. A line that was cut off goes without
            // its bracket.
            if (length > 0 && length < static_cast<int32_t>(sizeof(line)) - 1) std::strcat(line, ")");
            put(WHITE);
        }
    }
    if (mSettings.mStreamingDebug >= 3) {
        // Shown in tenths without rounding: a factor of 1.25 reads as 12, and a speed of 3.47 as
        // 3.4.
        const int32_t pace = static_cast<int32_t>(mSpeedFactor * 10.0f);
        std::snprintf(line, sizeof(line), "Pace : %d, Speed : %d.%d", pace, static_cast<int32_t>(mSpeed),
                      static_cast<int32_t>(mSpeed * 10.0f) % 10);
        put(WHITE);
        const double time = Now();
        std::snprintf(line, sizeof(line), "Time : %d.%d", static_cast<int32_t>(time),
                      static_cast<int32_t>(time * 10.0) % 10);
        put(WHITE);
    }
}

void cLevel::SetFrameViews(const tViewList* views) {
    // Only the pointer is kept, so the list has to last as long as the frame draws from it.
    // Clearing the flag makes the first pass of the new frame run the query again.
    mFrameViews = views;
    mFrameQueried = false;
    if (views != nullptr && mPropInstanceRenderer != nullptr) mPropInstanceRenderer->ResetCounters();
}

uint32_t cLevel::QueryPassEntries(const cFrustum* ownFrustum) {
    if (mQueryResults == nullptr) {
        mQueryCount = 0;
        return 0;
    }
    if (mFrameViews != nullptr && mFrameViews->mCount > 0) {
        // The frame's passes draw one after another from the same entries.
        if (!mFrameQueried) {
            // One bit for each view: three views give binary 111. For 32 views the shift would be
            // undefined, so the full word is written out.
            const uint32_t all = mFrameViews->mCount >= 32 ? 0xFFFFFFFFu : (1u << mFrameViews->mCount) - 1u;
            mQueryCount = mOctree.QueryFrustums(*mFrameViews, 0, all, mQueryResults, QUERY_CAPACITY, 1);
            mFrameQueried = true;
        }
        // The frame's one query holds entries of all its views, so the caller still has to compare
        // each entry's mask with the passes now being drawn.
        return mFramePasses;
    }
    if (ownFrustum != nullptr) {
        static tViewList pass;  // main thread only; too large for the stack frame
        pass.mCount = 1;
        pass.mViews[0] = *ownFrustum;
        mQueryCount = mOctree.QueryFrustums(pass, 0, 1u, mQueryResults, QUERY_CAPACITY, 1);
    } else {
        // With neither a view list nor a frustum nothing can be culled, and all entries are taken
        // up to the array's capacity.
        mQueryCount = mOctree.CollectAll(mQueryResults, QUERY_CAPACITY, 1);
    }
    // The results were made for this pass alone, so no bit is held back from the caller.
    return ALL_FRAME_PASSES;
}

void cLevel::RenderOverlayPass(int32_t viewKind) {
    TraceServiceCall("cLevel::RenderOverlayPass");
    // A shadow pass: the static props its pass may see cast into its tile, drawing the meshes that take a
    // depth pass.
    if (!mRunning || !HasStreamingWorld() || !mSettings.mStaticWorld || mQueryResults == nullptr) return;
    cSubmitRender& render = cSubmitRender::Instance();
    const cFrustum* frustum = render.GetFrustum();
    // A shadow pass needs the bound frustum to know what falls into its tile. Without it the query
    // would collect the whole level.
    if (frustum == nullptr) return;
    // When the frame has its view list, that list's shared entries are used and the frustum passed
    // here plays no part.
    const uint32_t passes = QueryPassEntries(frustum);
    render.PushViewRenderState(viewKind);
    uint32_t viewports = 0;
    DrawFoundProps(*mZoneManager, mQueryResults, mQueryCount, viewKind, passes, viewports);
    // Bulk types take part in the shadow as well; they were only collected above and would be
    // missing without this.
    mPropInstanceRenderer->DrawAll(viewports, true);
    render.PopViewRenderState();
}

// ---- Unload ----

void cLevel::LightLoadedLevel() {
    // The sky of an outdoor level: the asset manager's shared sky model, dressed with its texture set.
    if (cAssetManager* assets = cAssetManager::Instance())
        mSky.Load(assets->GetSharedModel(SKY_SHARED_MODEL), assets->GetSharedResourceId(SKY_SHARED_RESOURCE));
    // Comes before the shadow targets below, which are sized from the tables that are read here.
    if (cLightingManager* lighting = mScene != nullptr ? mScene->GetLightingManager() : nullptr) lighting->LoadLevel();
    // The atlas was laid out before the lighting tables were read: it takes their cascade count now.
    cGame* game = cGame::Instance();
    if (game != nullptr && game->AreCascadeTilesFromLevel()) {
        cDrawRender::WaitForAllDrawsFinished();
        game->CreateShadowTargets(true);
    }
}

void cLevel::Unload() {
    // Its instances go before the shared model they were made from.
    mSky.Release();
    DestroySpriteCrowd();
    // The volumes' shapes go with the layout below.
    if (cLightingManager* lighting = mScene != nullptr ? mScene->GetLightingManager() : nullptr)
        lighting->UnloadLevel();
    cGame* game = cGame::Instance();
    if (game != nullptr) game->ReleaseLevelRender();
    if (mHeaps[HEAP_SW_TEXTURE].mHeap > 0) cMemSystem::SetBestFit(mHeaps[HEAP_SW_TEXTURE].mHeap, false, 0);
    // Cleared early, so that an Update or Render during the rest of the teardown returns at once.
    mRunning = false;
    mQueryCount = 0;
    mExplosion = tExplosionNotice();
    SetLoadAndDecompHeapVacatingMode(false);
    while (mHeapPushes > 0) PopResourceHeaps();
    if (mScene != nullptr) {
        if (cLayoutObjectManager* layout = mScene->GetLayoutObjectManager()) layout->Clear();
        // The trigger volumes and the other registries keep no definition of the emptied forest.
        if (cWorldObjectManager* world = mScene->GetWorldObjectManager()) world->UnloadWaypoints();
    }
    // What stands above is done in any case. The rest needs a loaded level, and since the id is
    // set to none further down, a second Unload stops here.
    if (mInfo.mLevelId == LEVEL_NONE || !HasStreamingWorld()) return;
    mUnloader->Reset();
    // Everything that could still deliver into a zone is stopped or emptied before ReleaseZones,
    // so no finished load looks for a zone that has gone.
    if (mAsyncLoader != nullptr) mAsyncLoader->Shutdown();
    mObjectCreator->Reset();
    mStreamingLoader->Reset();
    mZoneManager->ReleaseZones();
    mPropInstanceRenderer->ReleaseModels();
    mVolumeManager->Init();
    if (mLightManager != nullptr) mLightManager->Clear();
    // The lights were cleared, so props that outlive the level have to choose again and must not
    // rely on ids that the next level gives to other lights.
    ++mLightingStamp;
    // The root and its entries were made by this level's load, in its memory: the next load makes its own.
    mOctree.DestroyRoot();
    if (mServices.mReleaseLevelAssets != nullptr) mServices.mReleaseLevelAssets(mServices.mContext);
    mTextureManager->Reset();
    mInfo.mLevelId = LEVEL_NONE;
    mLoadState = LEVEL_LOAD_IDLE;
    mPendingZoneValue = -1;
    // The audio side is told to forget the heap first, and only then is the heap released.
    if (mServices.mSetAudioHeap != nullptr) mServices.mSetAudioHeap(mServices.mContext, PROP_AUDIO_HEAP_SLOT, -1);
    ReleaseHeap(mHeaps[HEAP_PROP_AUDIO]);
    mWarningCount = 0;
}

void cLevel::ShutdownStreaming() {
    cAIManager* ai = mScene != nullptr ? mScene->GetAIManager() : nullptr;
    // The actor manager is only tested for, not used here: without actors there are no NPCs to
    // remove, and the broadcast is skipped.
    if (ai != nullptr && mScene->GetActorManager() != nullptr && ai->GetBroadcastManager() != nullptr) {
        // Kind 1 with the bit clear removes every NPC the level spawned.
        cDestroyNPCBroadcastEvent destroy;
        destroy.mAction = 1;
        // The event stays on this machine, so a player who leaves does not remove the NPCs of the
        // others.
        destroy.mRoutingMode = BROADCAST_LOCAL_ONLY;
        ai->GetBroadcastManager()->Broadcast(destroy, __FILE__, __LINE__);
    }
    if (mServices.mResetAssetMember != nullptr) mServices.mResetAssetMember(mServices.mContext);
    // Deregistrations that wait for a character's load see it finish while the loader still runs.
    if (cCharacterManager* characters = cAssetManager::GetCharacterManager()) characters->AsyncLoaderTerminated();
    // The loader stops before the object creator is reset, so no finished load hands it new work
    // after it has been emptied.
    if (mAsyncLoader != nullptr) mAsyncLoader->Shutdown();
    if (mObjectCreator != nullptr) mObjectCreator->Reset();
}

// ---- Prop pools ----

bool cLevel::InitModelPools(int32_t heap, int32_t transModels, int32_t instModels, int32_t customUVAnimInfos,
                            int32_t propRotTransInfos) {
    bool made = mTransModelPool.Init(transModels, MAP_RENDER_DYNAMIC_PROP, heap);
    // The call stands before made in the test, so each pool is set up even if an earlier one
    // failed. Written the other way round, the first failure would skip the pools after it. The
    // answer is true only if all four were made.
    made = mInstModelPool.Init(instModels, MAP_RENDER_DYNAMIC_PROP, heap) && made;
    made = mCustomUVAnimInfoPool.Init(customUVAnimInfos, MAP_RENDER_STATIC_GEO, heap) && made;
    made = mPropRotTransInfoPool.Init(propRotTransInfos, MAP_AI, heap) && made;
    return made;
}

void cLevel::ShutdownModelPools() {
    // The pools are shut down in the reverse order of their setup.
    mPropRotTransInfoPool.Shutdown();
    mCustomUVAnimInfoPool.Shutdown();
    mInstModelPool.Shutdown();
    mTransModelPool.Shutdown();
}

void cLevel::ReleaseModel(cTransModel* object) {
    if (object == nullptr) return;
    // Routed by address alone: the object may be a stray pointer that the pool then refuses.
    if (mTransModelPool.InBlock(object))
        mTransModelPool.Free(object);
    else
        mInstModelPool.Free(object);
}
