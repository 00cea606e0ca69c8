// Fuzz target of the vocal index tables: any bytes as a table through the record loader of each kind
// (kind A, kind B with its name table) and through the dispatcher's entry readers of both forms. The
// text is handed over without a terminator, as an archive's entry is.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz/fuzzsupport.h"
#include "library/audiolib/common/gaspindex.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::QuietStart();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    // A block of exactly the input's size, so that a read past it is seen.
    std::vector<char> text(data, data + size);
    static const cGaspIndexTable::eKind KINDS[] = {cGaspIndexTable::KIND_A, cGaspIndexTable::KIND_B,
                                                   cGaspIndexTable::KIND_ENTRY,
                                                   cGaspIndexTable::KIND_ENTRY_SECOND_FORM};
    for (cGaspIndexTable::eKind kind : KINDS) {
        cGaspIndexTable table;
        const int32_t count = table.LoadText(text.data(), static_cast<uint32_t>(text.size()), kind);
        for (int32_t i = 0; i < count; ++i) {
            if (const tGaspIndexRecord* record = table.GetRecord(i)) {
                for (int32_t k = 0; k <= record->GetCount(); ++k) (void)(record->GetEntry(k) + record->GetSecondEntry(k));
                if (kind == cGaspIndexTable::KIND_B)
                    (void)static_cast<const tGaspIndexRecordEx*>(record)->GetNameHash(0);
            }
            if (const tGaspIndexEntry* entry = table.GetEntry(i)) {
                for (int32_t k = 0; k < entry->mFirstCount && entry->mFirstList != nullptr; ++k) (void)entry->mFirstList[k];
                for (int32_t k = 0; k < entry->mSecondCount && entry->mSecondList != nullptr; ++k) (void)entry->mSecondList[k];
            }
        }
    }
    return 0;
}
