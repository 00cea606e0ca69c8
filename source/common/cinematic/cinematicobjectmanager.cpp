// Loading a cinematic's events from the cinematic archives.
#include "source/common/cinematic/cinematicobjectmanager.h"

#include <cstdio>
#include <cstring>

#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/filesystem.h"
#include "source/common/assets/contentmanifest.h"
#include "source/common/cinematic/cinematic.h"

namespace {

// Opens the two cinematic archives for the shared big-file lookup, parses one text at a time into
// the object family inherited from the factory, and searches that family for the cinematic to
// play. Load and LoadText both empty the family before parsing and again when the parse fails, so
// object pointers taken earlier do not outlive either call. The item list has a life of its own:
// AddCinematicItem fills it, ResolveCinematicItem copies from it, and loading another cinematic
// leaves it alone until Unload frees it.
constexpr const char* CINEMATICS_ARCHIVE = "data/cinematics/cinematics.big";
constexpr const char* PERMANENT_ARCHIVE = "data/cinematics/permanent.big";
// The file and object played when a file holds no usable cinematic.
constexpr const char* PLACEHOLDER_CINEMATIC = "movie_placeholder";

}  // namespace

cCinematicObjectManager::cCinematicObjectManager() : cProtoAssetFactory(CINEMATIC_CLASSES, CINEMATIC_CLASS_COUNT) {
    if (FileExistsOnDisk(CINEMATICS_ARCHIVE) &&
        mCinematicsArchive.LoadHeader(CINEMATICS_ARCHIVE, MAP_CINEMATIC, 0, MEM_PERM))
        mCinematicsRegistered = RegisterLoadedBigFile(&mCinematicsArchive);
    if (FileExistsOnDisk(PERMANENT_ARCHIVE) && mPermanentArchive.Load(PERMANENT_ARCHIVE, MAP_CINEMATIC, 0, MEM_PERM))
        mPermanentRegistered = RegisterLoadedBigFile(&mPermanentArchive);
}

cCinematicObjectManager::~cCinematicObjectManager() {
    Unload();
    // Each flag is true only after a successful registration, so an archive that was missing or
    // failed to load is not unregistered. This must happen here, before the archive members
    // themselves are destroyed, because the registry was given their addresses.
    if (mPermanentRegistered) UnregisterLoadedBigFile(&mPermanentArchive);
    if (mCinematicsRegistered) UnregisterLoadedBigFile(&mCinematicsArchive);
}

bool cCinematicObjectManager::Load(const char* name) {
    DeleteAll();
    // The name comes from mission and trigger data: it names one file of the archives, nothing else.
    if (!IsRelativeGamePath(name)) {
        dbLog("cinematic \"%s\" is no file name of the cinematic archives\n", name != nullptr ? name : "");
        return false;
    }
    char fileName[NAME_LENGTH];
    const int written = std::snprintf(fileName, sizeof(fileName), "%s.txt", name);
    // snprintf returns the length the whole text needs, so 256 or more means the name was cut. The
    // longest name accepted is 251 characters: 251 + 4 for ".txt" + 1 for the terminator = 256.
    if (written < 0 || written >= static_cast<int>(sizeof(fileName))) return false;
    tBigFileInfo info;
    if (!FindInLoadedBigFiles(fileName, &info)) return false;
    if (LoadFile(fileName, 0, false, true)) return true;
    // What a broken file left half read is never played.
    DeleteAll();
    return false;
}

bool cCinematicObjectManager::LoadText(const char* text, const char* path) {
    DeleteAll();
    if (text == nullptr) return false;
    const char* cursor = text;
    if (ParseFile(text, &cursor, nullptr, 0, path)) return true;
    DeleteAll();
    return false;
}

cCinematic* cCinematicObjectManager::FindCinematicOf(const char* name) {
    // Only a cinematic object is ever handed out: an event that a file names "cinematic" is not one.
    auto cinematicNamed = [this](const char* objectName) -> cCinematic* {
        const uint32_t hash = HashName(objectName);
        for (cAssetFactoryObject* object = FindByHash(hash, nullptr); object != nullptr;) {
            // The type test is what makes the static_cast valid. An object of another type under
            // the same hash is stepped over and the walk goes on behind it.
            if (object->GetType() == cCinematic::TYPE) return static_cast<cCinematic*>(object);
            // A null start is the root again: the walk ends at the forest's last object.
            cAssetFactoryObject* next = NextInWalk(object, nullptr);
            object = next != nullptr ? FindByHash(hash, next) : nullptr;
        }
        return nullptr;
    };
    if (cCinematic* cinematic = cinematicNamed("cinematic")) return cinematic;
    if (name != nullptr && name[0] != '\0')
        if (cCinematic* cinematic = cinematicNamed(name)) return cinematic;
    // Load empties the family first, so from here on all objects of the searched file are gone,
    // even when the result is null.
    if (!Load(PLACEHOLDER_CINEMATIC)) return nullptr;
    return cinematicNamed(PLACEHOLDER_CINEMATIC);
}

void cCinematicObjectManager::Unload() {
    DeleteAll();
    delete[] mCinematicItems;
    mCinematicItems = nullptr;
    mCinematicItemCount = 0;
}

bool cCinematicObjectManager::AddCinematicItem(const char* name, uint32_t first, uint32_t second) {
    if (name == nullptr || name[0] == '\0') return false;
    // The whole block of 275 records is allocated at the first item and never grows. Unload nulls
    // the pointer, so the next item allocates it again.
    if (mCinematicItems == nullptr) {
        mCinematicItems = new (MAP_CINEMATIC, 0, MEM_TEMP) tCinematicItemRecord[MAX_CINEMATIC_ITEMS];
        if (mCinematicItems == nullptr) return false;
    }
    if (mCinematicItemCount >= MAX_CINEMATIC_ITEMS) {
        dbLog("cinematic item list is full (%d); %s is not kept\n", MAX_CINEMATIC_ITEMS, name);
        return false;
    }
    tCinematicItemRecord& record = mCinematicItems[mCinematicItemCount++];
    record.mName.Set(name);
    record.mValues[0] = first;
    record.mValues[1] = second;
    return true;
}

bool cCinematicObjectManager::ResolveCinematicItem(tCinematicItemLink& link) const {
    const char* name = link.mItemName.GetText();
    if (name[0] == '\0') return false;
    // The first match wins and AddCinematicItem does not look for duplicates: after adding "key"
    // with 1, 2 and then "key" with 3, 4, a link gets 1, 2. With a count of 0 the null list is
    // never read.
    for (int32_t i = 0; i < mCinematicItemCount; ++i) {
        if (std::strcmp(mCinematicItems[i].mName.GetText(), name) != 0) continue;
        link.mValues[0] = mCinematicItems[i].mValues[0];
        link.mValues[1] = mCinematicItems[i].mValues[1];
        return true;
    }
    return false;
}
