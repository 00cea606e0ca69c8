// Fuzz target of the credits' styled text: any text split at its first NUL into a styles text and a
// lines text, each also read as the other, parsed, then every style and line looked at.
// At most five styles with ids of the five names, at most 2000 lines each with a style of a block and a
// text terminated within its record.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz/fuzzsupport.h"
#include "source/common/fe/festyledtext.h"

namespace {

using fuzzsupport::Check;

void CheckRecords(const cFEStyledText& text) {
    Check(text.GetStyleCount() >= 0 && text.GetStyleCount() <= cFEStyledText::NUM_STYLES);
    for (int32_t id = -1; id <= cFEStyledText::NUM_STYLES; ++id) {
        tStyledTextStyle style;
        const bool found = text.FindStyle(id, &style);
        Check(!found || (id >= 0 && id < cFEStyledText::NUM_STYLES && style.mId == id));
        Check(std::memchr(style.mFont, 0, sizeof(style.mFont)) != nullptr);
    }
    Check(text.GetLineCount() >= 0 && text.GetLineCount() <= cFEStyledText::MAX_LINES);
    for (int32_t n = 0; n < text.GetLineCount(); ++n) {
        const tStyledTextLine* line = text.GetLine(n);
        Check(line != nullptr && line->mStyle >= 0 && line->mStyle < cFEStyledText::NUM_STYLES);
        Check(std::memchr(line->mText, 0, sizeof(line->mText)) != nullptr);
    }
    Check(text.GetLine(text.GetLineCount()) == nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::QuietStart();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 16)) return 0;
    const std::vector<char> text = fuzzsupport::TerminatedText(data, size);
    const char* styles = text.data();
    const char* lines = styles + std::strlen(styles);
    if (static_cast<size_t>(lines - styles) < size) ++lines;  // past the NUL that split them
    cFEStyledText styled(0);
    styled.Parse(styles, lines);
    CheckRecords(styled);
    styled.Parse(lines, styles);
    CheckRecords(styled);
    return 0;
}
