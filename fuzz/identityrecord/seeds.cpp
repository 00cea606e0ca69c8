// Writes the identity record fuzz target's seeds: a local and an online profile's records.
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>

#include "fuzz/fuzzsupport.h"
#include "platform/online/service.h"

// Each seed starts as a filled tIdentity, passes through WriteIdentityRecord into a fixed-size
// buffer and lands byte for byte in a file named after the seed.
int main(int argc, char** argv) {
    const std::string folder = fuzzsupport::SeedFolder(argc, argv, "fuzz_identityrecord_seeds");
    if (folder.empty()) return 2;
    struct tSeed {
        const char* mName;
        uint32_t mState;
        const char* mTag;
    };
    for (const tSeed& seed : {tSeed{"local", 1, "Player"}, tSeed{"online", 2, "A15characterTag"}}) {
        online::tIdentity identity;
        identity.mSigninState = seed.mState;
        // Copies at most MAX_GAMER_TAG - 1 characters, so the array's last byte stays as tIdentity
        // set it up.
        std::strncpy(identity.mGamerTag, seed.mTag, online::MAX_GAMER_TAG - 1);
        identity.mUserId = online::USER_ID_CLASS | 0x1234u;
        identity.mPrivileges = online::PRIVILEGES_DEFAULT;
        identity.mInstanceAddress = 0x7F000002u;
        uint8_t record[online::IDENTITY_RECORD_SIZE];
        online::WriteIdentityRecord(identity, record);
        // The temporary stream closes at the end of this statement, which flushes the record.
        std::ofstream(folder + "/" + seed.mName, std::ios::binary)
            .write(reinterpret_cast<const char*>(record), sizeof(record));
    }
    return 0;
}
