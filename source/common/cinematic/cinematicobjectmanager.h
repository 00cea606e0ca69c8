// The cinematic event family: the events of the one cinematic being played, read from its own text
// file in the cinematic archives, which stay open while the cinematic manager lives.
#pragma once

#include <cstdint>

#include "library/systemlib/common/bigfile.h"
#include "source/common/assets/assetclasses.h"
#include "source/common/assets/assetfactory.h"

class cCinematicObjectManager : public cProtoAssetFactory {
public:
    static constexpr int32_t NAME_LENGTH = 256;

    // Opens the header of "data/cinematics/cinematics.big" and the whole of
    // "data/cinematics/permanent.big" and registers both; a missing archive stays closed.
    cCinematicObjectManager();
    ~cCinematicObjectManager() override;

    // Reads "<name>.txt" into the family; false when no registered archive holds it, the name is no
    // plain relative name, or the parse fails.
    bool LoadCinematic(const char* name);
    void Unload();

    bool IsPermanentLoaded() const { return mPermanentRegistered; }
    bool IsCinematicsOpen() const { return mCinematicsRegistered; }

private:
    cBigFile mPermanentArchive;
    cBigFile mCinematicsArchive;
    bool mPermanentRegistered = false;
    bool mCinematicsRegistered = false;
};
