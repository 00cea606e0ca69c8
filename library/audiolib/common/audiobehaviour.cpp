// The registered classes of the sound behaviour beyond their identity: string substitution.
#include "library/audiolib/common/audiobehaviour.h"

#include <cstring>

#include "library/systemlib/common/hash.h"

// Copies a substitution's replacement text into a fixed buffer and later finds it by comparing
// name hashes, so the texts themselves are not compared and the first matching child wins.
void cStringSubEntry::SetValueForKey(const tAudioKey& key, const cTextSpan& value) {
    static const uint32_t OUTPUT_STRING = HashNameNoCase("OutputString");
    if (key.mNoCaseHash != OUTPUT_STRING) {
        cAudioObject::SetValueForKey(key, value);
        return;
    }
    int32_t length = value.GetText() != nullptr && value.GetLength() > 0 ? value.GetLength() : 0;
    // Leaves room for the terminator: a 70-character value keeps its first 63 characters.
    if (length > TEXT_SIZE - 1) length = TEXT_SIZE - 1;
    if (length > 0) std::memcpy(mOutputString, value.GetText(), static_cast<size_t>(length));
    mOutputString[length] = '\0';
}

// The result points into the entry's own buffer, so it lasts no longer than the entry and changes
// when its key is read again.
const char* cStringSubList::Find(const char* text) const {
    if (text == nullptr) return nullptr;
    const uint32_t hash = HashName(text);
    for (const cAudioObject* child = GetFirstChild(); child != nullptr; child = child->GetNextSibling())
        if (child->GetClassNameHash() == cStringSubEntry::CLASS_HASH && child->GetNameHash() == hash)
            return static_cast<const cStringSubEntry*>(child)->GetOutputString();
    return nullptr;
}
