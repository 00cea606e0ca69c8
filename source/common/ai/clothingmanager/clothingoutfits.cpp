// The clothing manager's outfits and parts: the data files and packages, applying outfits through
// "PlayerPutOnClothing" and handling it, outfit matching, shoe types, the default dispensers and the
// clothing save.
#include <cstdio>
#include <cstring>
#include <utility>

#include "library/audiolib/common/audioevent.h"
#include "library/systemlib/common/datafilemanager.h"
#include "library/systemlib/common/debug.h"
#include "library/systemlib/common/dlcmanager.h"
#include "library/systemlib/common/hash.h"
#include "library/systemlib/common/memory.h"
#include "platform/files/files.h"
#include "source/common/ai/aimanager.h"
#include "source/common/ai/aistreams.h"
#include "source/common/ai/avmanager/avmanager.h"
#include "source/common/ai/broadcasthandlers.h"
#include "source/common/ai/broadcastmanager.h"
#include "source/common/ai/clothingmanager/clothingmanager.h"
#include "source/common/ai/thememanager/thememanager.h"
#include "source/common/ai/zonemanager/zoneasyncloader.h"
#include "source/common/ai/zonemanager/zonestreamingloader.h"
#include "library/renderlib/common/factorypools.h"
#include "library/renderlib/common/model.h"
#include "library/renderlib/common/renderobject.h"
#include "source/common/assets/assetfactoryobjects/item/gameobjectitems.h"
#include "source/common/assets/contentmanifest.h"
#include "source/common/assets/gameactors/actorstatusinfo/humanstatusinfo.h"
#include "source/common/assets/gameactors/gameactor.h"
#include "source/common/assets/itemmanager.h"
#include "source/common/audio/audiomanager.h"
#include "source/common/core/broadcastevents.h"
#include "source/common/core/game.h"
#include "source/common/core/scene.h"
#include "source/common/online/onlinesession.h"
#include "source/common/storage/gamedata.h"
#include "source/common/storage/guardedstream.h"
#include "source/common/storage/playerdatatracker.h"

// Turns requests for outfits into worn clothing parts for the player slots, and keeps names,
// sounds, shoe types and saved records in step with them. An outfit is sent as one broadcast event
// per part; HandlePutOnClothing checks the name, and LoadClothingPart picks a model slot and asks
// the streaming loader for a model file and a texture file. Both files come back through
// OnClothingLoadComplete and wait in one queue shared by all player slots, until the pair is made
// into a piece and AttachClothingPart turns the pending name into the worn one. While a part has a
// pending name, further put-on events for it are dropped. The loader, save and status hooks are
// tied to the one manager, so they are set after it is built and taken back before it is deleted.
cClothingManager* cClothingManager::sInstance = nullptr;
// Shared by all players: the emote id of the last change event, where -1 marks the end of a
// change. ApplyOutfit sends it with its animation event and Serialise stores it.
int32_t cClothingManager::sChangeVariant = 1;

namespace {

// The index is the part number, 0 to 6. Prefix and suffix together make the full name, which is
// both the key in the clothing database and the stem of the file names: part 3 with "default"
// gives "chest_default".
constexpr const char* PART_PREFIXES[cClothingManager::NUM_PARTS] = {"headwear_", "head_", "facewear_", "chest_",
                                                                    "hands_",    "leg_",  "feet_"};
// Put on when an event brings an empty suffix and when the files of a requested part cannot be
// found. Facewear has no default part, so ResetToDefaults unloads it instead.
constexpr const char* DEFAULT_SUFFIXES[cClothingManager::NUM_PARTS] = {
    "base", "naked", "", "default", "Banana_Hammock", "default", "Default_Riding_Boots_under"};
// In an outfit entry this marks a part the outfit does not set. It is compared as exact text, so
// another spelling would be taken for a real suffix.
constexpr const char* NONE_PART = "NONE";

// The names that count as a default or empty part, per part; null ends a row.
constexpr const char* DEFAULT_PART_NAMES[cClothingManager::NUM_PARTS][5] = {
    {"headwear_naked", "headwear_base", "headwear_NONE", nullptr},
    {"head_naked", "head_base", "head_NONE", nullptr},
    {"facewear_naked", "facewear_NONE", nullptr},
    {"chest_naked", "chest_NONE", nullptr},
    {"hands_naked", "hands_base", "hands_NONE", "hands_Banana_Hammock", nullptr},
    {"leg_naked", "leg_NONE", "legs_naked", "legs_NONE", nullptr},
    {"feet_naked", "feet_naked_over", "feet_NONE", nullptr},
};

// The shoe types by the first piece of the feet part's name that matches, in this order.
struct tShoeType {
    // Searched for anywhere in the full feet name, with case counting.
    const char* mPiece;
    int32_t mType;
};
// The first row that matches wins. A new piece that contains an existing one, such as
// "feet_naked_over", has to stand above "feet_naked", or its row is never reached.
constexpr tShoeType SHOE_TYPES[] = {
    {"feet_default", 40},
    {"feet_cowboy", 40},
    {"feet_voltboyx", 40},
    {"feet_mallpatrol", 40},
    {"feet_naked", 44},
    {"feet_kxr_outfit", 40},
    {"feet_tourist_outfit", 40},
    {"feet_brasswing", 40},
    {"feet_vosk", 44},
    {"feet_Bare_Feet_Vardo", 44},
    {"feet_Yellow_Sneakers", 42},
    {"feet_Basketball_High_Tops", 42},
    {"feet_Black_Canvas_Sneakers", 42},
    {"feet_White_Low_heels", 41},
    {"feet_Hooker_Boots", 41},
    {"feet_Sandals_White_Socks", 43},
    {"feet_Kids_Super_Hero_Boots", 40},
    {"feet_Bunny_Slippers", 43},
    {"feet_Knight_Boots", 40},
    {"feet_Bare_Feet_Hollin", 44},
    {"feet_Flip_Flops", 43},
    {"feet_Black_Military_Boots", 40},
    {"feet_Cleats", 42},
    {"feet_Black_Dress_Shoes", 40},
    {"feet_White_Cowboy_Boots", 40},
    {"feet_Black_Cowboy_Boots", 40},
    {"feet_White_Tennis_Shoes_Socks", 40},
};

// The index is also the first index of mDefaultDispensers, whose values Serialise writes in that
// order. Reordering the names would attach the values of existing saves to other dispensers.
constexpr const char* DEFAULT_DISPENSER_NAMES[cClothingManager::NUM_DEFAULT_DISPENSERS] = {
    "DefaultVardoBootsDispenser", "DefaultVardoFaceDispenser", "DefaultVardoHairDispenser",
    "DefaultVardoOutfitDispenser"};

// The save's suffix field: the text zero-padded, never the name's memory.
constexpr uint32_t SAVED_SUFFIX_SIZE = 36;

// A data file through the data file manager: the text (freed with delete[]) and its length.
char* LoadDataText(const char* path, uint32_t* length) {
    *length = 0;
    // Without the manager the file counts as missing: the callers test for null and carry on.
    if (!cDataFileManager::HasInstance()) return nullptr;
    char* text = cDataFileManager::Instance()->LoadFile(path, MAP_TEMP, 0, MEM_TEMP, 4, length);
    if (text == nullptr) *length = 0;
    return text;
}

// A file of a package folder, through the one check of names a package gives.
char* LoadPackageText(const char* folder, const char* name, uint32_t* length) {
    *length = 0;
    char path[cClothingManager::PACKAGE_STRING_SIZE];
    if (!ResolvePackageFile(folder, name, path, sizeof(path))) {
        dbLog("cClothingManager: the package %s names \"%s\", which is not a file of its folder\n", folder, name);
        return nullptr;
    }
    // A package's files are small texts: one larger than this is refused rather than read whole.
    constexpr long MAX_PACKAGE_FILE = 1 << 20;
    std::FILE* file = files::OpenStream(path, "rb");
    // Stays -1 when the open or the seek fails, and ftell gives -1 on failure too, so the one
    // range test below covers all three cases.
    long size = -1;
    if (file != nullptr && std::fseek(file, 0, SEEK_END) == 0) size = std::ftell(file);
    char* text = nullptr;
    // The size was found by seeking to the end, so the read needs the seek back to the start. The
    // limit itself is still accepted: a file of 1048576 bytes is read, one byte more is refused.
    if (size >= 0 && size <= MAX_PACKAGE_FILE && std::fseek(file, 0, SEEK_SET) == 0) {
        // The extra byte holds the terminator. An empty file therefore gives a valid empty text of
        // length 0 and not null, which would mean a failure.
        text = new (MAP_TEMP, 0, MEM_TEMP) char[static_cast<size_t>(size) + 1];
        // A short read is a failure, since the rest of the block would hold bytes that were never
        // written.
        if (text != nullptr && std::fread(text, 1, static_cast<size_t>(size), file) != static_cast<size_t>(size)) {
            delete[] text;
            text = nullptr;
        }
    }
    if (file != nullptr) std::fclose(file);
    if (text == nullptr) {
        dbLog("cClothingManager: the package file %s cannot be read\n", path);
        return nullptr;
    }
    // The index is in range: text is non-null only when the size passed the range test above.
    text[size] = '\0';
    *length = static_cast<uint32_t>(size);
    return text;
}

// The first line of [text, text + length) into out, without its line end; false when it is empty or
// does not fit.
bool CopyLine(const char*& text, const char* end, char* out, size_t size) {
    // The cursor moves past the line even when the line is refused. With "ab\r\ncd" the first call
    // copies "ab" and leaves the cursor on "cd".
    const char* line = text;
    while (text < end && *text != '\n' && *text != '\0') ++text;
    const char* lineEnd = text;
    // A zero byte ends the line as well but is not stepped over, so every later call finds an
    // empty line there and returns false.
    if (text < end && *text == '\n') ++text;
    if (lineEnd > line && lineEnd[-1] == '\r') --lineEnd;
    const size_t length = static_cast<size_t>(lineEnd - line);
    // A line as long as the buffer is refused too, because the terminator needs a byte of its own.
    // Nothing is ever cut to fit, as a cut file name would name another file.
    if (length == 0 || length >= size) return false;
    std::memcpy(out, line, length);
    out[length] = '\0';
    return true;
}

// The player data tracker's clothing sub-stream: the local player's clothing record, of one size whoever
// wears it. Without a player the fields still travel, empty, so that the stream keeps its shape.
constexpr size_t CLOTHING_RECORD_SIZE = cHumanStatusInfo::NUM_CLOTHING_PARTS * (12 + cGuardedStream::NAME_FIELD_SIZE) + 8;
// Holds one whole record between the read and the commit. Its bytes mean something only while
// gHasStagedClothing is true.
uint8_t gStagedClothing[CLOTHING_RECORD_SIZE];
bool gHasStagedClothing = false;

// Looked up anew on each call, as the scene and its player come and go. Null when there is no
// game, no game scene or no local player in it, so callers test the result.
cGameActor* LocalPlayer() {
    const cGame* game = cGame::Instance();
    cScene* scene = game != nullptr ? game->GetGameScene() : nullptr;
    return scene != nullptr ? scene->GetPlayer(scene->GetLocalUserPlayer()) : nullptr;
}

// A read leaves the player untouched, so a save section that is given up later has not changed
// what is worn. A write takes the record straight from the player's status.
bool SerialiseLocalClothing(cGuardedStream& stream, uint32_t) {
    if (stream.IsReading()) {
        // A read is held whole and goes to the player only with its section (CommitLocalClothing).
        gHasStagedClothing = false;
        // The flag is lowered before this read: a short read may overwrite part of the buffer, and
        // the mix of old and new bytes must not be committed.
        if (!stream.Bytes(gStagedClothing, sizeof(gStagedClothing))) {
            dbLog("[CLOTHING] The saved clothing record is short: nothing of it is read\n");
            return false;
        }
        gHasStagedClothing = true;
        return true;
    }
    if (cGameActor* player = LocalPlayer()) return player->GetStatusInfo().SerialiseClothing(stream);
    // Zero bytes of the same length take the place of the record, so whatever follows in the
    // stream keeps its position.
    uint8_t empty[CLOTHING_RECORD_SIZE] = {};
    return stream.Bytes(empty, sizeof(empty));
}

void CommitLocalClothing(bool apply) {
    // The flag is taken and lowered whatever apply says, so a staged record is used at most once.
    // With apply false it is simply dropped.
    const bool staged = gHasStagedClothing;
    gHasStagedClothing = false;
    cGameActor* player = staged && apply ? LocalPlayer() : nullptr;
    if (player == nullptr) return;
    // The staged bytes go through the same SerialiseClothing that writes them, this time with a
    // reading stream, so there is one definition of the field order.
    cGuardedStream reader = cGuardedStream::Reading(gStagedClothing, sizeof(gStagedClothing));
    player->GetStatusInfo().SerialiseClothing(reader);
}

// The shoe and cloth sounds follow the parts worn: an event names the database's type of the part
// and the actor's audio context.
void PostClothingAudio(int32_t player, const char* name, const char* field, uint32_t type, const cGameActor* actor) {
    cAudioEvent event(name);
    event.SetInt(field, static_cast<int32_t>(type));
    // The context is passed as the hash of the actor's audio role. The callers make sure there is
    // an actor before they get here.
    event.SetHash("ContextInstance", HashName(cAudioManager::GetActorAudioRole(actor)));
    cAudioManager::Instance().PostEvent(event, 0);
    dbLog("[CLOTHING] Player slot %d posts %s (%s 0x%08x)\n", player, name, field, type);
}

bool IsLocalPlayer(const cGameActor* actor) { return actor != nullptr && actor->IsPlayer() && !actor->IsRemote(); }

}  // namespace

// ---- The one manager ----

cClothingManager* cClothingManager::CreateInstance() {
    // A second call returns the existing manager and repeats none of the set-up below.
    if (sInstance != nullptr) return sInstance;
    sInstance = new (MAP_AI, 0, MEM_PERM) cClothingManager(nullptr);
    if (sInstance == nullptr) return nullptr;
    sInstance->LoadDataFiles();
    sInstance->BuildModelSlots();
    // Set after BuildModelSlots, because a finished piece is written straight into a model slot.
    // The instance is passed as the context that OnPieceLoaded casts back.
    cZoneStreamingLoader::SetClothingPieceHandler(OnPieceLoaded, sInstance);
    if (cDLCManager* content = GetDLCManager()) {
        tMetaDataLibraryEntry* registered = nullptr;
        // Looked up first, so that a manager created again does not register the callbacks twice.
        // They are static and find the manager through sInstance, and do nothing while there is
        // none.
        if (!content->FindMetadataEntry(METADATA_FILE, &registered))
            content->RegisterMetadataFile(METADATA_FILE, OnMetadataRegistered, OnPackagesReset);
    }
    // Both hooks are needed: the first only stages a record it reads, the second hands it to the
    // player or drops it.
    cGameData::SetSubStream(cGameData::eSubStream::CLOTHING, SerialiseLocalClothing);
    cGameData::SetSubStreamCommit(cGameData::eSubStream::CLOTHING, CommitLocalClothing);
    // Lets the status info ask what an actor wears without holding a pointer to the manager.
    cHumanStatusInfo::sWearsOutfit = [](const cGameActor* actor, int32_t outfit) {
        return sInstance != nullptr && sInstance->IsWearingOutfit(actor, outfit);
    };
    return sInstance;
}

void cClothingManager::DestroyInstance() {
    if (sInstance == nullptr) return;
    // Taken back before the delete: the loader holds the manager as a plain pointer, and a piece
    // finishing later would be handed to freed memory.
    cZoneStreamingLoader::SetClothingPieceHandler(nullptr, nullptr);
    // A function that answers no stays in place of the old one, so a caller does not find a null
    // pointer here.
    cHumanStatusInfo::sWearsOutfit = [](const cGameActor*, int32_t) { return false; };
    cGameData::SetSubStream(cGameData::eSubStream::CLOTHING, nullptr);
    cGameData::SetSubStreamCommit(cGameData::eSubStream::CLOTHING, nullptr);
    delete sInstance;
    sInstance = nullptr;
}

// ---- Data files ----

bool cClothingManager::LoadDataFiles() {
    // The two files are independent: when one is missing it is logged and the other is still read.
    // The result is true only when both were there.
    uint32_t length = 0;
    char* outfits = LoadDataText(OUTFITS_FILE, &length);
    if (outfits != nullptr) {
        const int32_t defined = mOutfits.ParseOutfits(outfits, length, cClothingTable::SOURCE_BASE);
        dbLog("cClothingManager: %d outfits from %s\n", defined, OUTFITS_FILE);
    } else {
        dbLog("cClothingManager: %s is missing\n", OUTFITS_FILE);
    }
    // The text goes as soon as it is parsed, so nothing the table keeps may point into it. The
    // same holds for the database below.
    delete[] outfits;
    char* database = LoadDataText(DATABASE_FILE, &length);
    if (database != nullptr) {
        mDatabase.Parse(database, length);
        dbLog("cClothingManager: %d parts from %s\n", mDatabase.GetCount(), DATABASE_FILE);
    } else {
        dbLog("cClothingManager: %s is missing\n", DATABASE_FILE);
    }
    delete[] database;
    return outfits != nullptr && database != nullptr;
}

// Follows a chain of files in the folder. The first line of the metadata file names the
// description, whose three lines give the outfit name, the outfits file and the database file.
// Everything is read and checked before the first table is changed, so a refused package leaves no
// half of itself behind.
bool cClothingManager::ReadClothingPackage(const char* folder, bool fromPackage) {
    // The folder is later copied into a package string of this size, where a longer one would be
    // cut and lead to the wrong files.
    if (folder == nullptr || folder[0] == '\0' || std::strlen(folder) >= PACKAGE_STRING_SIZE) return false;
    // Each package registers two outfits: refused whole when they do not both fit.
    if (mPackageCount >= MAX_PACKAGES || cClothingTable::NUM_DLC_OUTFITS - mOutfits.GetDlcOutfitCount() < 2) {
        dbLog("cClothingManager: no downloadable outfit slots left for the package %s\n", folder);
        return false;
    }
    uint32_t length = 0;
    char* metadata = LoadPackageText(folder, METADATA_FILE, &length);
    if (metadata == nullptr) return false;
    char description[PACKAGE_STRING_SIZE];
    const char* cursor = metadata;
    const bool named = CopyLine(cursor, metadata + length, description, sizeof(description));
    delete[] metadata;
    if (!named) {
        dbLog("cClothingManager: the package %s names no description file\n", folder);
        return false;
    }
    char* text = LoadPackageText(folder, description, &length);
    if (text == nullptr) return false;
    char lines[3][PACKAGE_STRING_SIZE];
    cursor = text;
    bool complete = true;
    for (char(&line)[PACKAGE_STRING_SIZE] : lines)
        complete = complete && CopyLine(cursor, text + length, line, sizeof(line));
    delete[] text;
    // The outfit name becomes a name of the table and, with "_UNDER", of its second slot.
    char under[PACKAGE_STRING_SIZE];
    // complete is tested first, because the lines hold text only when all three were copied. The
    // test also fills under: snprintf returns the length it needed, so a result of the buffer size
    // or more means a cut name. With the six characters of "_UNDER" and the terminator, the
    // longest outfit name that passes has PACKAGE_STRING_SIZE - 7 characters.
    if (!complete || !IsValidClothingSuffix(lines[0]) ||
        std::snprintf(under, sizeof(under), "%s_UNDER", lines[0]) >= static_cast<int>(sizeof(under)) ||
        !IsRelativeGamePath(lines[1]) || !IsRelativeGamePath(lines[2])) {
        dbLog("cClothingManager: the package %s has a malformed description %s\n", folder, description);
        return false;
    }
    // length now belongs to the outfits text. The database has a count of its own, because both
    // texts are alive until the parsing below.
    char* outfits = LoadPackageText(folder, lines[1], &length);
    uint32_t databaseLength = 0;
    char* database = outfits != nullptr ? LoadPackageText(folder, lines[2], &databaseLength) : nullptr;
    // One of the two may have been read, so both are freed; delete[] on null does nothing.
    if (outfits == nullptr || database == nullptr) {
        delete[] outfits;
        delete[] database;
        return false;
    }
    // The name and its "_UNDER" twin take one slot each, which is the room for two that was
    // checked at the top.
    const int32_t index = mOutfits.RegisterDlcOutfit(lines[0]);
    mOutfits.RegisterDlcOutfit(under);
    // The source tells the table whether the text comes from a package or counts as base data.
    // OnMetadataRegistered takes the choice from the flag stored with the folder.
    mOutfits.ParseOutfits(outfits, length, fromPackage ? cClothingTable::SOURCE_PACKAGE : cClothingTable::SOURCE_BASE);
    mDatabase.Append(database, databaseLength);
    delete[] outfits;
    delete[] database;
    // The row is taken only here, after every refusal is behind, so a failed package uses none.
    // String 0 is the outfit name that FindPackagePiece compares with the table, and string 1 is
    // the folder it builds the paths from.
    char(&strings)[4][PACKAGE_STRING_SIZE] = mPackageStrings[mPackageCount++];
    SafeStrCopy(strings[0], lines[0], PACKAGE_STRING_SIZE);
    SafeStrCopy(strings[1], folder, PACKAGE_STRING_SIZE);
    SafeStrCopy(strings[2], mOutfits.GetName(index), PACKAGE_STRING_SIZE);
    SafeStrCopy(strings[3], folder, PACKAGE_STRING_SIZE);
    dbLog("cClothingManager: package %s adds outfit %s (%d)\n", folder, lines[0], index);
    return true;
}

// which runs from 0 to 3: the outfit name from the description, the folder, the outfit's name as
// the table holds it, and the folder again. Anything outside the packages read so far gives null.
const char* cClothingManager::GetPackageString(int32_t package, int32_t which) const {
    if (package < 0 || package >= mPackageCount || which < 0 || which >= 4) return nullptr;
    return mPackageStrings[package][which];
}

// Rebuilds the packages from the whole folder list. The earlier ones are dropped first, since
// reading the list again on top of them would register the same outfits a second time.
void cClothingManager::OnMetadataRegistered() {
    cDLCManager* content = GetDLCManager();
    tMetaDataLibraryEntry* entry = nullptr;
    if (sInstance == nullptr || content == nullptr || !content->FindMetadataEntry(METADATA_FILE, &entry) ||
        entry == nullptr)
        return;
    sInstance->ResetPackages();
    // Bounded by the count and by the size of the array. A package that is refused does not stop
    // those after it, as the result is not looked at.
    for (int32_t i = 0; i < entry->mCount && i < tMetaDataLibraryEntry::MAX_FOLDERS; ++i)
        if (entry->mRootPath[i] != nullptr) sInstance->ReadClothingPackage(entry->mRootPath[i], entry->mFlags[i] != 0);
}

void cClothingManager::OnPackagesReset() {
    if (sInstance != nullptr) sInstance->ResetPackages();
}

void cClothingManager::ResetPackages() {
    // With no package row and no downloadable outfit the tables are still as the base files left
    // them, and the reread below is spared.
    if (mPackageCount == 0 && mOutfits.GetDlcOutfitCount() == 0) return;
    mOutfits.ResetDlcOutfits();
    mPackageCount = 0;
    std::memset(mPackageStrings, 0, sizeof(mPackageStrings));
    uint32_t length = 0;
    // Append mixed the package parts into the database, so the base state is restored by parsing
    // the base file again. If that file cannot be read the database is emptied, and no package
    // part survives either way.
    char* database = LoadDataText(DATABASE_FILE, &length);
    if (database != nullptr)
        mDatabase.Parse(database, length);
    else
        mDatabase.Clear();
    delete[] database;
}

// ---- Part names ----

const char* cClothingManager::GetPartPrefix(int32_t part) {
    return part >= 0 && part < NUM_PARTS ? PART_PREFIXES[part] : "";
}

// Null for a part outside 0 to 6, where GetPartPrefix gives an empty text: an empty suffix is a
// possible answer here, and the two stay distinguishable.
const char* cClothingManager::GetDefaultSuffix(int32_t part) {
    return part >= 0 && part < NUM_PARTS ? DEFAULT_SUFFIXES[part] : nullptr;
}

// A name that does not fit is refused and out is left empty. A shortened name would be a different
// database key and a different file.
bool cClothingManager::BuildPartName(const char* suffix, int32_t part, char* out, int32_t size) {
    if (out == nullptr || size <= 0) return false;
    out[0] = '\0';
    if (part < 0 || part >= NUM_PARTS || suffix == nullptr) return false;
    const int written = std::snprintf(out, static_cast<size_t>(size), "%s%s", PART_PREFIXES[part], suffix);
    // snprintf returns the length without the terminator, so a result equal to size has already
    // lost a character. In a buffer of 64 the full name may have 63: after "chest_" that leaves 57
    // for the suffix.
    if (written < 0 || written >= size) {
        out[0] = '\0';
        return false;
    }
    return true;
}

// Compares the full worn name with a list of its own, not with DEFAULT_SUFFIXES: "chest_default",
// which ResetToDefaults puts on, does not count as default here.
bool cClothingManager::IsPartDefault(int32_t player, int32_t part) const {
    const cStringName* name = GetPartName(player, part);
    // Leaves before part is used as an index into the name table below.
    if (name == nullptr) return false;
    if (name->GetText()[0] == '\0') return true;
    for (const char* candidate : DEFAULT_PART_NAMES[part]) {
        if (candidate == nullptr) break;
        if (std::strcmp(candidate, name->GetText()) == 0) return true;
    }
    return false;
}

// The type hash of the part in the database, or 0 when the name is too long or unknown.
// PostPartAudio takes a type of 0 as nothing to play.
uint32_t cClothingManager::GetFoleyType(const char* suffix, int32_t part) const {
    char full[64];
    if (!BuildPartName(suffix, part, full, sizeof(full))) return 0;
    const tClothingDatabaseEntry* entry = mDatabase.Find(full);
    return entry != nullptr ? entry->mTypeHash : 0;
}

// The search finds a piece inside a longer name: "feet_naked_over" contains "feet_naked" and gives
// 44. Null, empty and unmatched names give the default type.
int32_t cClothingManager::GetShoeTypeOfName(const char* feetName) {
    if (feetName == nullptr) return SHOE_TYPE_DEFAULT;
    for (const tShoeType& shoe : SHOE_TYPES)
        if (std::strstr(feetName, shoe.mPiece) != nullptr) return shoe.mType;
    return SHOE_TYPE_DEFAULT;
}

// Works from the worn name, so it has to run after mPartNames has changed, as AttachClothingPart
// and UnloadClothingPart do. After an unload the name is empty and the type falls back to the
// default.
int32_t cClothingManager::UpdateShoeType(int32_t player) {
    if (player < 0 || player >= NUM_PLAYERS) return SHOE_TYPE_DEFAULT;
    mShoeTypes[player] = GetShoeTypeOfName(mPartNames[player][PART_FEET].GetText());
    return mShoeTypes[player];
}

// Gives an empty text and never null, so HandlePutOnClothing can look at the first character even
// when the actor has no valid player slot.
const char* cClothingManager::GetPendingName(int32_t player, int32_t part) const {
    if (player < 0 || player >= NUM_PLAYERS || part < 0 || part >= NUM_PARTS) return "";
    return mPendingNames[player][part].GetText();
}

// ---- Outfits ----

cGameActor* cClothingManager::GetPlayerActor(int32_t player) const {
    // The slots keep the actors read-only; the events and records they feed take them as they are.
    return player >= 0 && player < NUM_PLAYERS ? const_cast<cGameActor*>(mPlayerActors[player]) : nullptr;
}

// Without a scene, an AI manager or a broadcast manager the event is dropped silently, and the
// clothing stays as it is.
void cClothingManager::Send(cBroadcastEvent& event, int32_t line) {
    cScene* scene = GetScene();
    cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
    cBroadcastManager* broadcasts = ai != nullptr ? ai->GetBroadcastManager() : nullptr;
    if (broadcasts != nullptr) broadcasts->Broadcast(event, "clothingmanager", line);
}

// Only sends events: the parts change when HandlePutOnClothing receives them. mRequestedOutfits
// therefore tells what was asked for last, which may differ from what is worn.
void cClothingManager::ApplyOutfit(int32_t player, int32_t outfit, bool withAnimation, bool putOn,
                                   int32_t routingMode) {
    const tOutfitEntry* entry = mOutfits.GetEntry(outfit);
    if (player < 0 || player >= GetPlayerSlotCount() || entry == nullptr) return;
    mRequestedOutfits[player] = outfit;
    cGameActor* actor = GetPlayerActor(player);
    for (int32_t part = 0; part < NUM_PARTS; ++part) {
        const char* suffix = entry->mParts[part].GetText();
        if (std::strcmp(suffix, NONE_PART) == 0) {
            // A "NONE" facewear takes the facewear off; other "NONE" parts stay as they are, except on
            // the statistics walk, which takes them off to measure the outfit alone.
            if (part != PART_FACEWEAR && !sStatisticsWalk) continue;
            // For facewear, and for any part during the statistics walk, an empty suffix makes
            // HandlePutOnClothing unload the part instead of loading its default.
            suffix = "";
        }
        cPlayerPutOnClothingBroadcastEvent event;
        event.Set(actor, part, -1, suffix, putOn);
        event.mRoutingMode = routingMode;
        Send(event, LINE_APPLY_PART);
    }
    if (!withAnimation) return;
    cPlayerPutOnClothingBroadcastEvent change;
    // Sent after the part events and carrying no part itself: it starts the change animation, with
    // the variant shared by all players.
    change.SetKind1(actor, sChangeVariant);
    change.mRoutingMode = routingMode;
    Send(change, LINE_APPLY_ANIMATION);
}

// Puts on a single part of an outfit and leaves mRequestedOutfits alone. Unlike ApplyOutfit it
// skips "NONE" for facewear too, so it never takes a part off.
void cClothingManager::ApplyOutfitPart(int32_t player, int32_t outfit, int32_t part, bool putOn) {
    const tOutfitEntry* entry = mOutfits.GetEntry(outfit);
    if (entry == nullptr || part < 0 || part >= NUM_PARTS || player < 0 || player >= NUM_PLAYERS) return;
    const char* suffix = entry->mParts[part].GetText();
    if (std::strcmp(suffix, NONE_PART) == 0) return;
    cPlayerPutOnClothingBroadcastEvent event;
    event.Set(GetPlayerActor(player), part, -1, suffix, putOn);
    Send(event, LINE_OUTFIT_PART);
}

void cClothingManager::ResetToDefaults(int32_t player) {
    if (player < 0 || player >= NUM_PLAYERS) return;
    cGameActor* actor = GetPlayerActor(player);
    for (int32_t part = 0; part < NUM_PARTS; ++part) {
        if (DEFAULT_SUFFIXES[part][0] == '\0') continue;
        cPlayerPutOnClothingBroadcastEvent event;
        event.Set(actor, part, -1, DEFAULT_SUFFIXES[part], true);
        Send(event, LINE_RESET_PART);
    }
    // Done directly and not through an event, because there is no default suffix to send. The
    // other parts go through the broadcast like any change.
    UnloadClothingPart(player, PART_FACEWEAR);
}

void cClothingManager::RestoreOutfit(int32_t player, const cPlayerDataTracker& tracker) {
    // Carries the manager and the actor through the tracker's plain callback, which cannot capture
    // them. It lives on this stack frame, so the callbacks must all run before the tracker
    // returns.
    struct tContext {
        cClothingManager* mManager;
        cGameActor* mActor;
    } context{this, GetPlayerActor(player)};
    tracker.RestoreOutfit(
        [](void* data, int32_t part, const char* suffix) {
            const tContext& c = *static_cast<const tContext*>(data);
            cPlayerPutOnClothingBroadcastEvent event;
            event.Set(c.mActor, part, -1, suffix, true);
            c.mManager->Send(event, LINE_APPLY_PART);
        },
        &context);
}

// The cases are tried in order: game show or tutorial, then a connected session, then a single
// game. The first that fits decides both the mode and the outfits.
void cClothingManager::ApplyLevelStartClothing(bool gameShowOrTutorial, const cPlayerDataTracker* tracker) {
    // A mode already in place stands: the outfits still go on, so every level starts dressed.
    if (gameShowOrTutorial) {
        SetMode(MODE_SINGLE);
        ApplyOutfit(0, OUTFIT_KXR, false);
        dbLog("[CLOTHING] Level start: outfit %d on player slot 0\n", OUTFIT_KXR);
        return;
    }
    if (GetConnectedMesh() != nullptr) {
        SetMode(MODE_COOP);
        // A client takes over the mode but sends nothing; the host sends the outfits for both
        // player slots.
        if (!IsHostOrOffline()) return;
        ApplyOutfit(0, OUTFIT_DEFAULT_UNDER, false);
        ApplyOutfit(1, OUTFIT_DEFAULT_UNDER, false);
        // Goes on second, so the parts the co-op outfit marks "NONE" keep what the first outfit
        // asked for. It is also the one left in mRequestedOutfits for slot 1.
        ApplyOutfit(1, OUTFIT_COOP_DEFAULT_UNDER, false);
        dbLog("[CLOTHING] Level start: the co-op outfits on player slots 0 and 1\n");
        return;
    }
    SetMode(0);
    // A stored outfit is used only when it is complete: every part but the facewear needs a name.
    // If just the hands are missing, the whole default outfit goes on and not a mix of the two.
    bool stored = tracker != nullptr;
    for (int32_t part = 0; part < NUM_PARTS && stored; ++part) {
        const char* name = tracker->GetOutfitPartName(part);
        stored = part == PART_FACEWEAR || (name != nullptr && name[0] != '\0');
    }
    if (stored) {
        RestoreOutfit(0, *tracker);
        dbLog("[CLOTHING] Level start: the stored outfit on player slot 0\n");
    } else {
        ApplyOutfit(0, OUTFIT_DEFAULT_UNDER, false);
        dbLog("[CLOTHING] Level start: outfit %d on player slot 0\n", OUTFIT_DEFAULT_UNDER);
    }
}

// Compares the name hashes of the outfit's parts with those in the actor's status. Parts the
// outfit marks "NONE" are left out, so several outfits can match the same actor.
bool cClothingManager::OutfitMatchesActor(int32_t outfit, const cGameActor* actor) const {
    const tOutfitEntry* entry = mOutfits.GetEntry(outfit);
    if (entry == nullptr || actor == nullptr) return false;
    static constexpr uint32_t NONE_HASH = HashName("NONE");
    static constexpr uint32_t PELLOR_OVER_HASH = HashName("pellor_over");
    static constexpr uint32_t PELLOR_UNDER_HASH = HashName("pellor_under");
    const cHumanStatusInfo& status = actor->GetStatusInfo();
    // Stays false for an outfit made of "NONE" parts alone, which would otherwise match everybody.
    bool compared = false;
    for (int32_t part = 0; part < NUM_PARTS; ++part) {
        const uint32_t wanted = entry->mPartHashes[part];
        if (wanted == NONE_HASH) continue;
        compared = true;
        const uint32_t worn = status.mClothing[part].mSuffixHash;
        // A different head never spoils the match. It still counts as compared, so an outfit that
        // sets the head alone matches whatever is worn.
        if (wanted == worn || part == 1) continue;
        // Works one way only: an outfit asking for the over variant accepts the under variant, but
        // not the reverse.
        if (wanted == PELLOR_OVER_HASH && worn == PELLOR_UNDER_HASH) continue;
        return false;
    }
    return compared;
}

bool cClothingManager::IsWearingOutfit(const cGameActor* actor, int32_t outfit) const {
    return outfit >= 0 && outfit < cClothingTable::NUM_OUTFITS && OutfitMatchesActor(outfit, actor);
}

int32_t cClothingManager::CountWornOutfits(const cGameActor* actor) const {
    int32_t count = 0;
    for (int32_t outfit = 0; outfit < cClothingTable::NUM_OUTFITS; ++outfit)
        if (OutfitMatchesActor(outfit, actor)) ++count;
    return count;
}

// n counts the matches from 0 and goes down only on a match. If outfits 4 and 9 match, n = 0 gives
// 4, n = 1 gives 9 and n = 2 gives -1; a negative n gives -1 as well.
int32_t cClothingManager::GetWornOutfit(const cGameActor* actor, int32_t n) const {
    for (int32_t outfit = 0; outfit < cClothingTable::NUM_OUTFITS; ++outfit)
        if (OutfitMatchesActor(outfit, actor) && n-- == 0) return outfit;
    return -1;
}

// ---- Modes, events and parts ----

bool cClothingManager::SetMode(int32_t mode) {
    // False means that nothing changed, not that the change failed.
    if (mode == mMode) return false;
    // The slot count depends on the mode, so it is taken before the switch and compared after it.
    // When it stays the same, the loaded parts and their names are kept.
    const int32_t slotsBefore = GetPlayerSlotCount();
    mMode = mode;
    if (GetPlayerSlotCount() != slotsBefore) {
        // The slots are rebuilt for the new count: what they held is gone, once the draw side has let
        // go of it.
        if (mBuiltPlayerSlots > 0) {
            cDrawRender::WaitForAllDrawsFinished();
            BuildModelSlots();
        }
        for (int32_t player = 0; player < NUM_PLAYERS; ++player)
            for (int32_t part = 0; part < NUM_PARTS; ++part) {
                // The names are emptied directly and not through UnloadClothingPart, so this posts
                // no sounds and does not touch the records of the actors. The current model slot
                // goes back to the part's own, which has the same number.
                mPartNames[player][part].Set("");
                mPendingNames[player][part].Set("");
                mCurrentModelSlots[player][part] = part;
            }
        // Loads still under way are forgotten here. If one finishes later it finds the count at 0,
        // and OnClothingLoadComplete does not take it below that.
        mLoadsInFlight = 0;
        ClearCompletionQueue();
    }
    return true;
}

// Action 0 puts on one part, action 1 starts or ends the change animation, and action 2 switches
// to co-op. Other values are ignored.
void cClothingManager::HandlePutOnClothing(const cPlayerPutOnClothingBroadcastEvent& event) {
    cGameActor* actor = event.mActor;
    switch (event.mAction) {
        case 0: {
            const int32_t part = event.mBodyPart;
            if (actor == nullptr || part < 0 || part >= NUM_PARTS) return;
            // The name may come from a peer: terminated here and held to the clothing name rule.
            char suffix[cPlayerPutOnClothingBroadcastEvent::NAME_LENGTH];
            // Checked on the event's own array: the local copy is bounded by its buffer and would
            // hide that the name had no end.
            const bool terminated = std::memchr(event.mClothingName, '\0', sizeof(event.mClothingName)) != nullptr;
            SafeStrCopy(suffix, event.mClothingName, sizeof(suffix));
            if (!terminated || !IsValidClothingSuffix(suffix)) {
                dbLog("cClothingManager: \"%s\" is no clothing name; the part is not put on\n", suffix);
                return;
            }
            const int32_t player = GetPlayerSlotOfActor(actor);
            // One load per part at a time: a second event for a part that is still loading is
            // dropped, not queued. The pending name is emptied again when the part is attached.
            if (GetPendingName(player, part)[0] != '\0') return;
            NoteClothingChange();
            // Only facewear, and any part during the statistics walk, is taken off by an empty
            // name. For the other parts LoadClothingPart replaces it with the default.
            if (suffix[0] == '\0' && (part == PART_FACEWEAR || sStatisticsWalk))
                UnloadClothingPart(player, part);
            else
                LoadClothingPart(player, part, suffix, false);
            ReportCollectedClothing(actor, player, part);
            // The themes worn follow the parts worn.
            if (cThemeManager* themes = cThemeManager::Get()) themes->RequestRecompute();
            return;
        }
        case 1:
            sChangeVariant = event.mEmoteId;
            if (event.mEmoteId == -1) {
                // The change is over: what the hands hold shows again.
                if (actor != nullptr) broadcasthandlers::SetPropHidden(actor->GetStatusInfo().GetHeldProp(), false);
                mChangeInProgress = false;
                return;
            }
            // Tested after the end case above, because an end that comes without an actor must
            // still clear mChangeInProgress.
            if (actor == nullptr) return;
            actor->RequestAnimState(CHANGE_ANIMATION, cGameActor::MAIN_ANIM_CONTROLLER);
            // From now on Update watches for the end of the animation. The seen flag starts at
            // false, since the requested state may not be entered by the next frame and would
            // otherwise look finished already.
            mChangeInProgress = true;
            mChangeAnimationSeen = false;
            return;
        case 2:
            if (mMode != MODE_COOP) SetMode(MODE_COOP);
            return;
        default: return;
    }
}

// Settles the suffix first, then attaches at once when there is no loader, or asks for two files.
// fallback marks the second try with the default suffix: with it set there is no further retry, so
// the recursion is one level deep.
void cClothingManager::LoadClothingPart(int32_t player, int32_t part, const char* suffix, bool fallback) {
    if (player < 0 || player >= NUM_PLAYERS || part < 0 || part >= NUM_PARTS || suffix == nullptr ||
        !IsValidClothingSuffix(suffix))
        return;
    // An empty part puts the part's default on (the facewear's default is no part at all).
    if (suffix[0] == '\0') suffix = DEFAULT_SUFFIXES[part];
    // True when the default itself is empty: there is nothing to load, and what is worn comes off.
    if (suffix[0] == '\0') {
        UnloadClothingPart(player, part);
        return;
    }
    if (std::strcmp(suffix, NONE_PART) == 0) return;
    // Co-op: the two default outfits differ in the chest only, one per player slot.
    if (part == PART_CHEST) {
        const tOutfitEntry* single = mOutfits.GetEntry(OUTFIT_DEFAULT_UNDER);
        const tOutfitEntry* coop = mOutfits.GetEntry(OUTFIT_COOP_DEFAULT_UNDER);
        // The swap needs both outfits. With them, player slot 1 asking for the single outfit's
        // chest gets the co-op chest, and slot 0 asking for the co-op chest gets the single one.
        // Only the suffix decides, so it applies to any request naming one of these two chests.
        const bool both = single->mDefined != 0 && coop->mDefined != 0;
        if (both && player != 0 && std::strcmp(suffix, single->mParts[PART_CHEST].GetText()) == 0)
            suffix = coop->mParts[PART_CHEST].GetText();
        else if (both && player == 0 && std::strcmp(suffix, coop->mParts[PART_CHEST].GetText()) == 0)
            suffix = single->mParts[PART_CHEST].GetText();
        // Tested again, as the chest swapped in may itself be "NONE".
        if (std::strcmp(suffix, NONE_PART) == 0) return;
    }
    char full[64];
    if (!BuildPartName(suffix, part, full, sizeof(full))) return;
    // Without an asynchronous loader (a scene with no level) there is nothing to stream the pieces
    // through: the part counts as loaded at once.
    if (cZoneAsyncLoader::Instance() == nullptr) {
        // As a finished load: the part held goes first.
        if (mModelSlots[player][mCurrentModelSlots[player][part]].mLoadedPart != tClothingModelSlot::HEAP_STATE_NONE)
            UnloadClothingPart(player, part);
        // AttachClothingPart takes the suffix from the pending name and empties it, so the name is
        // set even though nothing is loaded.
        mPendingNames[player][part].Set(suffix);
        AttachClothingPart(player, part, part);
        PostPartAudio(player, part, full, true);
        return;
    }
    const tClothingDatabaseEntry* entry = mDatabase.Find(full);
    // The database can send a part to a group slot. An unknown part, or a slot number out of
    // range, falls back to the part's own slot, whose number equals the part's.
    int32_t modelSlot = entry != nullptr ? entry->mModelSlot : part;
    if (modelSlot < 0 || modelSlot >= NUM_CLOTHING_MODEL_SLOTS) modelSlot = part;
    // Both files are requested under this one id; they are told apart by their kind.
    const uint32_t id = MakeLoadId(modelSlot, 0, 1, part, player);
    char model[LOAD_NAME_SIZE], textures[LOAD_NAME_SIZE];
    std::snprintf(model, sizeof(model), "%s%s.big", CLOTHING_FOLDER, full);
    std::snprintf(textures, sizeof(textures), "%s%s.tex", CLOTHING_FOLDER, full);
    const bool hasModel = cZoneStreamingLoader::IsClothingFilePresent(model);
    const bool hasTextures = cZoneStreamingLoader::IsClothingFilePresent(textures);
    // A part is usable only with both files. The packages are searched only when neither file lies
    // in the clothing folder; a single one goes straight to the default.
    bool found = hasModel && hasTextures;
    if (!hasModel && !hasTextures) found = FindPackagePiece(part, suffix, full, model, textures);
    if (!found) {
        const char* fallbackSuffix = DEFAULT_SUFFIXES[part];
        // The name comparison keeps a missing default from being looked up a second time under the
        // same name.
        if (!fallback && std::strcmp(fallbackSuffix, suffix) != 0) {
            LoadClothingPart(player, part, fallbackSuffix, true);
            return;
        }
        dbLog("Couldn't find %s\n", fallbackSuffix[0] != '\0' ? fallbackSuffix : full);
        dbLog("Please tell the clothing artist which part was asked for, and on which level.\n");
        return;
    }
    RequestPieces(player, part, suffix, id, model, textures);
}

// Bits 0-15 hold the model slot, 16-19 the file, 20 the pieces, 21-24 the part, 25-27 the player
// and 29-30 the value 3, which OnClothingLoadComplete checks. Slot 3, file 0, pieces 1, part 3 and
// player 1 give 0x62700003. A value too large for its field loses its upper bits.
uint32_t cClothingManager::MakeLoadId(int32_t modelSlot, int32_t file, int32_t pieces, int32_t part, int32_t player) {
    return (static_cast<uint32_t>(modelSlot) & 0xFFFFu) | ((static_cast<uint32_t>(file) & 0xFu) << 16) |
           ((static_cast<uint32_t>(pieces) & 1u) << 20) | ((static_cast<uint32_t>(part) & 0xFu) << 21) |
           ((static_cast<uint32_t>(player) & 7u) << 25) | (3u << 29);
}

// Finds a downloadable outfit that uses this suffix for the part, then the package that registered
// its name. Both output buffers must hold LOAD_NAME_SIZE characters. On false they may contain the
// paths of a candidate that was not there.
bool cClothingManager::FindPackagePiece(int32_t part, const char* suffix, const char* full, char* model,
                                        char* textures) const {
    for (int32_t outfit = cClothingTable::FIRST_DLC_OUTFIT; outfit < cClothingTable::NUM_OUTFITS; ++outfit) {
        const tOutfitEntry* entry = mOutfits.GetEntry(outfit);
        const char* name = mOutfits.GetName(outfit);
        if (entry == nullptr || name == nullptr || std::strcmp(entry->mParts[part].GetText(), suffix) != 0) continue;
        for (int32_t package = 0; package < mPackageCount; ++package) {
            if (std::strcmp(mPackageStrings[package][0], name) != 0) continue;
            // The folder was checked when the package was read; the name is held to the clothing rule.
            char base[LOAD_NAME_SIZE - 4];
            // base is four characters shorter than the outputs, which leaves exactly the room for
            // ".big" or ".tex". A path that does not fit skips this package and the search goes
            // on.
            const int32_t written = std::snprintf(base, sizeof(base), "%s/%s", mPackageStrings[package][1], full);
            if (written <= 0 || written >= static_cast<int32_t>(sizeof(base))) continue;
            std::snprintf(model, LOAD_NAME_SIZE, "%s.big", base);
            std::snprintf(textures, LOAD_NAME_SIZE, "%s.tex", base);
            if (cZoneStreamingLoader::IsClothingFilePresent(model) &&
                cZoneStreamingLoader::IsClothingFilePresent(textures))
                return true;
        }
    }
    return false;
}

void cClothingManager::RequestPieces(int32_t player, int32_t part, const char* suffix, uint32_t id, const char* model,
                                     const char* textures) {
    // Set first: a loader that reads at once finishes the pieces inside the requests.
    mPendingNames[player][part].Set(suffix);
    const char* files[2] = {model, textures};
    // Kind 1 is the model file and kind 2 the texture set; OnClothingLoadComplete sorts the
    // finished files by it.
    const int32_t kinds[2] = {1, 2};
    for (int32_t i = 0; i < 2; ++i) {
        // Counted before the request, since a loader that reads at once calls
        // OnClothingLoadComplete inside it, and that takes the count down again.
        ++mLoadsInFlight;
        if (cZoneStreamingLoader::RequestClothingPiece(files[i], id, kinds[i])) continue;
        --mLoadsInFlight;
        dbLog("cClothingManager: the loader refused %s; the part is not loaded\n", files[i]);
        // Emptied so that later events for this part are accepted. The queue goes too: if the
        // second file is refused, the model may already wait there and would be paired with the
        // next part.
        mPendingNames[player][part].Set("");
        ClearCompletionQueue();
        return;
    }
}

// The queue owns the bytes of its entries, so setting the count to 0 alone would leak them.
// Pending names and the number of loads in flight are left to the caller.
void cClothingManager::ClearCompletionQueue() {
    for (int32_t i = 0; i < mNumCompleted; ++i) {
        delete[] mCompleted[i].mData;
        mCompleted[i] = tClothingPieceLoad{};
    }
    mNumCompleted = 0;
}

// A plain function for the loader to call; the context is the manager that CreateInstance
// registered.
void cClothingManager::OnPieceLoaded(void* context, tClothingPieceLoad& load) {
    if (context != nullptr) static_cast<cClothingManager*>(context)->OnClothingLoadComplete(load);
}

// Receives one file per call. The first of a pair is queued and the call returns; the second makes
// the model and texture set, takes off the old part, fills the model slot and attaches the new
// part. load.mData is null on every return, because the bytes were either queued or freed.
void cClothingManager::OnClothingLoadComplete(tClothingPieceLoad& load) {
    // The manager owns the file from here on: every path below keeps it in the queue or frees it.
    if (mLoadsInFlight > 0) --mLoadsInFlight;
    const uint32_t id = load.mId;
    const int32_t player = static_cast<int32_t>((id >> 25) & 7u);
    const int32_t part = static_cast<int32_t>((id >> 21) & 0xFu);
    const int32_t modelSlot = static_cast<int32_t>(id & 0xFFFFu);
    const int32_t pieces = static_cast<int32_t>((id >> 20) & 1u);
    // The fields can hold more than the arrays do, as four bits of part reach 15 while there are
    // seven parts. The test comes before any of them is used as an index, including those in the
    // error paths below.
    if (player >= NUM_PLAYERS || part >= NUM_PARTS || modelSlot >= NUM_CLOTHING_MODEL_SLOTS || ((id >> 29) & 3u) != 3u) {
        dbLog("cClothingManager: a clothing load with the id 0x%08x names no slot; dropped\n", id);
        delete[] load.mData;
        load.mData = nullptr;
        return;
    }
    if (mNumCompleted >= MAX_QUEUED_COMPLETED_ASYNC_LOADS) {
        dbAssertFailed("mNumCompletedAsyncLoadOps < MAX_QUEUED_COMPLETED_ASYNC_LOADS", __FILE__, __LINE__);
        dbLog("cClothingManager: only one clothing part may load at a time; %s dropped\n", load.mName);
        delete[] load.mData;
        load.mData = nullptr;
        mPendingNames[player][part].Set("");
        return;
    }
    if (load.mStatus == ASYNCFILESTATUS_ERROR || load.mData == nullptr) {
        // A load the loader cancelled has not failed: the part is dropped the same way, unreported.
        if (load.mStatus == ASYNCFILESTATUS_CANCELLED)
            dbLog("cClothingManager: the load of %s was cancelled; dropped\n", load.mName);
        else
            dbAssertFailed("The load has failed. Did you remove a memory unit?", __FILE__, __LINE__);
        delete[] load.mData;
        load.mData = nullptr;
        mPendingNames[player][part].Set("");
        // The other file of the pair is of no use alone, so a queued one is freed with it.
        ClearCompletionQueue();
        return;
    }
    // The mask covers bits 20 to 27: pieces, part and player. With 0x60700003 queued, the same
    // chest for player 1 comes as 0x62700003; the two differ by 0x02000000, so the newcomer is
    // dropped and the queued file stays.
    if (mNumCompleted > 0 && ((mCompleted[0].mId ^ id) & 0x0FF00000u) != 0) {
        dbAssertFailed("More than one multi-piece clothing item is loading at the same time", __FILE__, __LINE__);
        dbLog("cClothingManager: %s belongs to another part than the one loading; dropped\n", load.mName);
        delete[] load.mData;
        load.mData = nullptr;
        return;
    }
    // The copy shares the pointer, so the caller's is cleared to leave the queue as the only
    // owner.
    mCompleted[mNumCompleted++] = load;
    load.mData = nullptr;
    // With pieces at 1 two files are needed: the first leaves here, the second goes on.
    if (mNumCompleted < 2 * pieces) return;

    // What is worn comes off only now, with the new files in hand, so the old part stays visible
    // while they load. Its model slot may differ from the one the new part goes to.
    const int32_t current = mCurrentModelSlots[player][part];
    if (current >= 0 && current < NUM_CLOTHING_MODEL_SLOTS &&
        mModelSlots[player][current].mLoadedPart != tClothingModelSlot::HEAP_STATE_NONE)
        // The character renderer's part-change notice waits for the scene's character drawing.
        UnloadClothingPart(player, part);

    tClothingModelSlot& slot = mModelSlots[player][modelSlot];
    cSubmitRender& render = cSubmitRender::Instance();
    // A part is the player slot's, worn from level to level: its file, model and instance lie in the
    // model slot's own heap (the primary heap's top end when the slot has none), never in a level's.
    const int32_t heap = slot.mHeap > 0 ? slot.mHeap : 0;
    // The scope lasts to the end of the function, so it covers the making of the model, its
    // texture set and its instance.
    const cModelHeapScope modelHeap(heap, MEM_TEMP);
    int32_t model = -1, textureSet = -1;
    uint8_t* modelData = nullptr;
    char modelFile[tClothingPieceLoad::NAME_SIZE] = {};
    // The files may arrive in either order, so the kind decides what each becomes. A second file
    // of the same kind is freed unused.
    for (int32_t i = 0; i < mNumCompleted; ++i) {
        tClothingPieceLoad& piece = mCompleted[i];
        const char* bare = cZoneAsyncLoader::BareName(piece.mName);
        if (piece.mKind == 1 && model == -1) {
            std::snprintf(modelFile, sizeof(modelFile), "%s", piece.mName);
            // The model is read in place: the file it keeps moves into the slot's heap first.
            if (heap != 0) {
                uint8_t* own = new (MAP_RENDER, heap, MEM_TEMP) uint8_t[piece.mSize];
                // If the slot's heap has no room, the model is made from the loader's block
                // instead. Either way piece.mData is the block it will read.
                if (own != nullptr) {
                    std::memcpy(own, piece.mData, piece.mSize);
                    delete[] piece.mData;
                    piece.mData = own;
                }
            }
            model = render.CreateModel(piece.mData, piece.mSize, bare, 0, 0);
            // On success the file passes to modelData and has to live as long as the model. On
            // failure the pointer stays and the delete below frees it.
            if (model >= 0) {
                modelData = piece.mData;
                piece.mData = nullptr;
            }
        } else if (piece.mKind == 2 && textureSet == -1) {
            // The set's textures are uploaded before this returns: the file stays ours and goes now.
            textureSet = render.LoadTextureSet(piece.mData, piece.mSize, bare, MAP_RENDER_MISC_TEX, 0,
                                               TEXTURE_SET_FLAGS | cSubmitRender::TEXTURE_SET_KEEP_IMAGE);
        }
        delete[] piece.mData;
        piece = tClothingPieceLoad{};
    }
    mNumCompleted = 0;
    // A part needs both, so whichever was made is undone. The model is released before its file is
    // freed, because it reads its meshes from it.
    if (model < 0 || textureSet < 0) {
        dbLog("cClothingManager: the pieces of %s could not be made (model %d, texture set %d); the part is not "
              "loaded\n",
              mPendingNames[player][part].GetText(), model, textureSet);
        if (model >= 0) render.ReleaseModel(model);
        if (textureSet >= 0) render.ReleaseTextureSet(textureSet, true);
        delete[] modelData;
        mPendingNames[player][part].Set("");
        return;
    }
    // Normally 0: taking off the old part has reset the count of the slot it was in. A slot whose
    // 16 pieces are used up starts at 0 again.
    const int32_t n = slot.mNumPieces < tClothingModelSlot::NUM_PIECES ? slot.mNumPieces : 0;
    slot.mModels[n] = model;
    slot.mTextureSets[n] = textureSet;
    slot.mPieceData[n] = modelData;
    slot.mInstances[n] = render.CreateModelInstance(model);
    if (slot.mInstances[n] != nullptr) slot.mInstances[n]->SetTextureSet(textureSet);
    slot.mNumPieces = n + 1;
    // Logged before the attachment, which empties the pending name printed here.
    dbLog("[CLOTHING] Player slot %d loads %s%s into %s from %s\n", player, GetPartPrefix(part),
          mPendingNames[player][part].GetText(), GetClothingModelSlotInfo(modelSlot).mName, modelFile);
    AttachClothingPart(player, part, modelSlot);
    // Comes after the attachment, since that is what puts the full name into slot.mName.
    PostPartAudio(player, part, slot.mName.GetText(), true);
}

// Only the chest and the feet have sounds. The chest event is posted for any actor in the player
// slot, the shoe event only for a local player. A part without a type in the database stays
// silent.
void cClothingManager::PostPartAudio(int32_t player, int32_t part, const char* fullName, bool loaded) {
    if (part != PART_CHEST && part != PART_FEET) return;
    const tClothingDatabaseEntry* entry = fullName != nullptr ? mDatabase.Find(fullName) : nullptr;
    const uint32_t type = entry != nullptr ? entry->mTypeHash : 0;
    const cGameActor* actor = GetPlayerActor(player);
    // The sounds play in the actor's audio context: without an actor there is none.
    if (type == 0 || actor == nullptr) return;
    if (part == PART_CHEST) {
        PostClothingAudio(player, loaded ? "FoleyLoad" : "FoleyUnload", "ClothFoleyType", type, actor);
    } else if (IsLocalPlayer(actor)) {
        // The player slot's shoe type follows in the attachment and the unload.
        PostClothingAudio(player, loaded ? "ShoeLoad" : "ShoeUnload", "ShoeType", type, actor);
    }
}

void cClothingManager::AttachClothingPart(int32_t player, int32_t part, int32_t modelSlot) {
    // This points at the pending name's own text, so that name must not be emptied before the last
    // use of suffix.
    const char* suffix = mPendingNames[player][part].GetText();
    char full[64];
    if (!BuildPartName(suffix, part, full, sizeof(full))) return;
    tClothingModelSlot& slot = mModelSlots[player][modelSlot];
    slot.mLoadedPart = part;
    slot.mName.Set(full);
    mCurrentModelSlots[player][part] = modelSlot;
    mPartNames[player][part].Set(full);
    if (cGameActor* actor = GetPlayerActor(player)) {
        actor->GetStatusInfo().SetClothingPart(part, suffix, 0, GetFoleyType(suffix, part));
        ActivateOutfitItemPairs(actor);
        // A local player hears the change: the armour outfit has a sound of its own.
        cScene* scene = GetScene();
        cAIManager* ai = scene != nullptr ? scene->GetAIManager() : nullptr;
        // The choice of sound reads the actor's status, so it has to follow SetClothingPart above;
        // before it, the previous outfit would be judged.
        if (ai != nullptr && ai->GetAVManager() != nullptr && actor->IsPlayer() && !actor->IsRemote())
            ai->GetAVManager()->PostEvent(IsWearingOutfit(actor, OUTFIT_PELLOR) ? AV_EVENT_PELLOR_CHANGE
                                                                                : AV_EVENT_CHANGE);
    }
    if (part == PART_FEET) UpdateShoeType(player);
    dbLog("[CLOTHING] Player slot %d puts on %s\n", player, full);
    // From here on events for this part are accepted again.
    mPendingNames[player][part].Set("");
    ArmFireball(player);
}

void cClothingManager::UnloadClothingPart(int32_t player, int32_t part) {
    if (player < 0 || player >= NUM_PLAYERS || part < 0 || part >= NUM_PARTS) return;
    // The record is cleared even when no piece is loaded, so the status never names a part that
    // was taken off.
    if (cGameActor* actor = GetPlayerActor(player)) actor->GetStatusInfo().ClearClothingPart(part);
    const int32_t current = mCurrentModelSlots[player][part];
    if (current >= 0 && current < NUM_CLOTHING_MODEL_SLOTS) {
        tClothingModelSlot& slot = mModelSlots[player][current];
        // A group slot can serve several parts. If another part is loaded there by now, its pieces
        // are left alone and only the names of this part are reset.
        if (slot.mLoadedPart == part) {
            // Posted before the release, which empties slot.mName.
            PostPartAudio(player, part, slot.mName.GetText(), false);
            // The draw side may still read the pieces of the frames in flight.
            cDrawRender::WaitForAllDrawsFinished();
            // Must come between the wait and the release. The release frees the slot's model file,
            // and a player slot still using the shared model would be left reading freed memory.
            HandOverSharedModel(player, current);
            ReleaseClothingModelSlotPieces(&slot);
        }
    }
    mCurrentModelSlots[player][part] = part;
    // With no name there was nothing on, so the log line and the shoe type are skipped.
    if (mPartNames[player][part].GetText()[0] == '\0') return;
    dbLog("[CLOTHING] Player slot %d takes off %s\n", player, mPartNames[player][part].GetText());
    mPartNames[player][part].Set("");
    if (part == PART_FEET) UpdateShoeType(player);
}

// Only the first piece decides whether a model is shared, and only the same model slot of the
// other players is searched. The first one found takes over the file.
void cClothingManager::HandOverSharedModel(int32_t player, int32_t modelSlot) {
    tClothingModelSlot& leaving = mModelSlots[player][modelSlot];
    const int32_t model = leaving.mModels[0];
    cSubmitRender& render = cSubmitRender::Instance();
    // With one reference left, the leaving slot is the only user and may take the model with it.
    if (model < 0 || render.GetReferences(model) <= 1) return;
    for (int32_t other = 0; other < NUM_PLAYERS; ++other) {
        tClothingModelSlot& staying = mModelSlots[other][modelSlot];
        if (other == player || staying.mLoadedPart == tClothingModelSlot::HEAP_STATE_NONE ||
            staying.mModels[0] != model)
            continue;
        // The staying user's instances are made anew, and it takes the leaving slot's file: the shared
        // model was made from it. The heap blocks stay where they are: each is cut from its own player
        // slot's tree, which is released as a whole.
        for (int32_t piece = 0; piece < staying.mNumPieces && piece < tClothingModelSlot::NUM_PIECES; ++piece) {
            cModel* fresh = render.CreateModelInstance(staying.mModels[piece]);
            if (fresh != nullptr && staying.mTextureSets[piece] >= 0) fresh->SetTextureSet(staying.mTextureSets[piece]);
            delete staying.mInstances[piece];
            staying.mInstances[piece] = fresh;
            // A swap and not a copy, so each file keeps one owner: the staying slot gets the file
            // the model was made from, and its own spare file is freed when the leaving slot is
            // released.
            std::swap(staying.mPieceData[piece], leaving.mPieceData[piece]);
        }
        dbLog("cClothingManager: player slot %d keeps the model %s it shared with player slot %d\n", other,
              staying.mName.GetText(), player);
        return;
    }
}

// ---- Every frame ----

void cClothingManager::ReadDefaultDispensers() {
    cItemManager* items = cItemManager::Instance();
    // Leaves mDefaultDispensersRead false, so Update tries again on the next frame.
    if (items == nullptr) return;
    for (int32_t which = 0; which < NUM_DEFAULT_DISPENSERS; ++which) {
        // The item manager's family holds item classes only.
        auto* object = static_cast<cBaseItem*>(items->FindByName(DEFAULT_DISPENSER_NAMES[which], nullptr));
        // A name that is not found or has another class keeps its previous values. The flag at the
        // end is raised all the same, so it is not looked up again.
        if (object == nullptr || !object->IsA("cClothingDispenserItem")) continue;
        const int32_t value = static_cast<cClothingDispenserItem*>(object)->mDispenserValue;
        mDefaultDispensers[which][0] = value;
        mDefaultDispensers[which][1] = value;
    }
    mDefaultDispensersRead = true;
}

void cClothingManager::WatchChangeAnimation() {
    cScene* scene = GetScene();
    const cGameActor* local = scene != nullptr ? scene->GetPlayer(scene->GetLocalUserPlayer()) : nullptr;
    // Without a local player there is no animation to wait for, and the change would otherwise
    // stay in progress for good.
    if (local == nullptr) {
        mChangeInProgress = false;
        return;
    }
    const bool playing = local->GetStatusInfo().IsInAnimState722();
    if (playing) mChangeAnimationSeen = true;
    // Ends the change once the state has been entered and left. Over four frames with playing at
    // false, true, true, false the change ends on the fourth, not on the first.
    if (mChangeAnimationSeen && !playing) mChangeInProgress = false;
}

// Polls rather than waits: the dispensers are looked up until the item manager exists, and the
// change animation is watched only while a change is in progress.
void cClothingManager::Update(float seconds) {
    StepStatisticsWalk();
    if (!mDefaultDispensersRead) ReadDefaultDispensers();
    UpdateFireballs(seconds);
    if (mChangeInProgress) WatchChangeAnimation();
}

// ---- Save games ----

bool cClothingManager::Serialise(cSerializeStream* stream, uint32_t* cursor, uint32_t) {
    // One path serves both directions, so the order of the calls is the save format. Each part
    // takes three 32-bit words and a 36-byte suffix, 48 bytes in all. Reading restores the
    // player's record only and loads no models.
    if (stream == nullptr || cursor == nullptr) return false;
    const bool reading = stream->IsReading();
    cScene* scene = GetScene();
    cGameActor* local = scene != nullptr ? scene->GetPlayer(scene->GetLocalUserPlayer()) : nullptr;
    cHumanStatusInfo* status = local != nullptr ? &local->GetStatusInfo() : nullptr;
    for (int32_t part = 0; part < NUM_PARTS; ++part) {
        // The zeros are what gets written for a part without a dispenser, or for every part when
        // there is no local player.
        uint32_t dispenserHash = 0, dispenserValue = 0, statusValue = 0;
        uint8_t suffix[SAVED_SUFFIX_SIZE] = {};
        if (!reading && status != nullptr) {
            const cHumanStatusInfo::tClothingPart& record = status->mClothing[part];
            if (record.mDispenser != nullptr) {
                // The dispenser is saved by the hash of its name, as a pointer means nothing in
                // the next run.
                dispenserHash = record.mDispenser->GetNameHash();
                dispenserValue = static_cast<uint32_t>(record.mDispenser->mDispenserValue);
            }
            statusValue = static_cast<uint32_t>(record.mStatusValue);
            SafeStrCopy(reinterpret_cast<char*>(suffix), record.mSuffix, SAVED_SUFFIX_SIZE);
        }
        if (!SerializeWord(*stream, *cursor, dispenserHash) || !SerializeWord(*stream, *cursor, dispenserValue) ||
            !SerializeWord(*stream, *cursor, statusValue) ||
            !stream->SerializeBlock(*cursor, suffix, SAVED_SUFFIX_SIZE, 0))
            return false;
        // Reached after the fields were read, so without a player the stream still moves past them
        // to the next part.
        if (!reading || status == nullptr) continue;
        char text[SAVED_SUFFIX_SIZE];
        // The 36 bytes come from the save and may have no terminator; the copy supplies one.
        SafeStrCopy(text, reinterpret_cast<const char*>(suffix), SAVED_SUFFIX_SIZE);
        cClothingDispenserItem* dispenser = nullptr;
        if (dispenserHash != 0 && cItemManager::Instance() != nullptr) {
            auto* object = static_cast<cBaseItem*>(cItemManager::Instance()->FindByHash(dispenserHash, nullptr));
            // The hash may now belong to an item of another class, so the class is checked before
            // the cast. Without a match the saved value is dropped and the link becomes null.
            if (object != nullptr && object->IsA("cClothingDispenserItem")) {
                dispenser = static_cast<cClothingDispenserItem*>(object);
                dispenser->mDispenserValue = static_cast<int32_t>(dispenserValue);
            }
        }
        status->SetClothingDispenser(part, dispenser);
        // A saved name is held to the same rule as one from an event. An empty or refused one
        // clears the part, so nothing of the earlier record remains.
        if (text[0] == '\0' || !IsValidClothingSuffix(text)) {
            if (text[0] != '\0') dbLog("cClothingManager: the saved part %d \"%s\" is no clothing name\n", part, text);
            status->ClearClothingPart(part);
            continue;
        }
        // The foley type is looked up anew and not saved, so it follows the database loaded now.
        status->SetClothingPart(part, text, static_cast<int32_t>(statusValue), GetFoleyType(text, part));
    }
    // Goes through an unsigned word and back, so -1 travels as 0xFFFFFFFF and returns as -1.
    uint32_t variant = static_cast<uint32_t>(sChangeVariant);
    if (!SerializeWord(*stream, *cursor, variant)) return false;
    if (reading) sChangeVariant = static_cast<int32_t>(variant);
    for (auto& values : mDefaultDispensers)
        for (int32_t& value : values) {
            // When writing, the value gets back the word it was made from and does not change.
            // When reading, a stream that ends early leaves the values before that point replaced.
            uint32_t word = static_cast<uint32_t>(value);
            if (!SerializeWord(*stream, *cursor, word)) return false;
            value = static_cast<int32_t>(word);
        }
    return true;
}
