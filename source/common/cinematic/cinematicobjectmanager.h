// The cinematic event family: the events of the one cinematic being played, read from its own text
// file in the cinematic archives, which stay open while the cinematic manager lives.
#pragma once

#include <cstdint>

#include "library/systemlib/common/bigfile.h"
#include "library/systemlib/common/stringname.h"
#include "source/common/assets/assetclasses.h"
#include "source/common/assets/assetfactory.h"

// The part of a cinematic event that names an item: the name, and the two values the cinematic's item
// list gives it.
struct tCinematicItemLink {
    cStringName mItemName;
    uint32_t mValues[2] = {};
};

class cCinematic;

class cCinematicObjectManager : public cProtoAssetFactory {
public:
    static constexpr int32_t NAME_LENGTH = 256;

    // Opens the header of "data/cinematics/cinematics.big" and the whole of
    // "data/cinematics/permanent.big" and registers both; a missing archive stays closed.
    cCinematicObjectManager();
    ~cCinematicObjectManager() override;

    // Clears the family, then reads "<name>.txt" into it; false (the family left empty) when no
    // registered archive holds it, the name is no plain relative name, or the parse fails.
    bool Load(const char* name);
    // The same for a text in memory, shown in log lines as the path.
    bool LoadText(const char* text, const char* path);
    // The loaded object of that name, or null.
    using cProtoAssetFactory::FindByName;
    cAssetFactoryObject* FindByName(const char* name) { return FindByName(name, nullptr); }
    // The cinematic of a loaded file: the object "cinematic", else the one named like the file, else
    // the object "movie_placeholder" of the file of that name (which replaces the family); null when
    // none is a cinematic.
    cCinematic* FindCinematicOf(const char* name);
    // Destroys every loaded object.
    void Clear() { DeleteAll(); }
    // Clears the family and the item list.
    void Unload();

    // The items a cinematic's events name: a record per item name with the two values an event takes.
    static constexpr int32_t MAX_CINEMATIC_ITEMS = 275;
    struct tCinematicItemRecord {
        cStringName mName;
        uint32_t mValues[2] = {};
    };
    // False, after a log line, when the list is full or the name is empty.
    bool AddCinematicItem(const char* name, uint32_t first, uint32_t second);
    int32_t GetCinematicItemCount() const { return mCinematicItemCount; }
    // For a link with a non-empty item name, copies the values of the record of exactly that name;
    // false (the link unchanged) when there is none.
    bool ResolveCinematicItem(tCinematicItemLink& link) const;

    bool IsPermanentLoaded() const { return mPermanentRegistered; }
    bool IsCinematicsOpen() const { return mCinematicsRegistered; }

private:
    tCinematicItemRecord* mCinematicItems = nullptr;
    int32_t mCinematicItemCount = 0;
    cBigFile mPermanentArchive;
    cBigFile mCinematicsArchive;
    bool mPermanentRegistered = false;
    bool mCinematicsRegistered = false;
};
