// The token tests both state-graph readers share: the main graph's and the downloadable packages'.
#pragma once

#include <algorithm>
#include <cstdint>

namespace stategraphtokens {

constexpr int32_t LOGGED_TOKEN_LENGTH = 64;

inline bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }
inline bool IsWord(const char* token, int32_t length) { return length > 0 && IsLetter(token[0]); }
// Values, numbered names and directive counts begin with a quote, a minus sign or a digit.
inline bool IsValue(const char* token, int32_t length) {
    return length > 0 && (token[0] == '"' || token[0] == '-' || IsDigit(token[0]));
}
inline bool IsChar(const char* token, int32_t length, char c) { return length == 1 && token[0] == c; }

// One trailing, then one leading double quote come off a value.
inline void StripQuotes(const char** value, int32_t* length) {
    if (*length > 0 && (*value)[*length - 1] == '"') --*length;
    if (*length > 0 && (*value)[0] == '"') {
        ++*value;
        --*length;
    }
}

inline int32_t LineOf(const char* text, const char* at) {
    return 1 + static_cast<int32_t>(std::count(text, at, '\n'));
}

}  // namespace stategraphtokens
