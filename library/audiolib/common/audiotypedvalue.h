// A small tagged number for settings and parameter values that pass between parts of the library which
// agree on a name but not on a type: an integer, a boolean or a float, and one rule for storing a float.
#pragma once

#include <cstdint>

enum class eAudioValueKind : int32_t { NONE = 0, INTEGER = 1, BOOLEAN = 2, FLOAT = 3 };

class cAudioTypedValue {
public:
    // Values this close to 0 count as false.
    static constexpr float BOOL_EPSILON = 1e-20f;

    cAudioTypedValue() = default;
    explicit cAudioTypedValue(eAudioValueKind kind) : mKind(kind) {}
    explicit cAudioTypedValue(bool value) : mKind(eAudioValueKind::BOOLEAN) { mValue.mBool = value; }
    explicit cAudioTypedValue(float value) : mKind(eAudioValueKind::FLOAT) { mValue.mFloat = value; }
    explicit cAudioTypedValue(int32_t value) : mKind(eAudioValueKind::INTEGER) { mValue.mInt = value; }
    virtual ~cAudioTypedValue() = default;
    cAudioTypedValue(const cAudioTypedValue&) = default;
    cAudioTypedValue& operator=(const cAudioTypedValue&) = default;

    // Stores x by the kind already held; the kind never changes, and a value of no kind takes nothing.
    void SetFromFloat(float x);

    eAudioValueKind GetKind() const { return mKind; }
    int32_t GetInt() const { return mValue.mInt; }
    bool GetBool() const { return mValue.mBool; }
    float GetFloat() const { return mValue.mFloat; }
    void SetInt(int32_t value) { mValue.mInt = value; }
    void SetBool(bool value) { mValue.mBool = value; }
    void SetFloat(float value) { mValue.mFloat = value; }

    static bool IsNonZero(float x) { return x <= -BOOL_EPSILON || x >= BOOL_EPSILON; }

private:
    eAudioValueKind mKind = eAudioValueKind::NONE;
    union {
        int32_t mInt;
        bool mBool;
        float mFloat;
    } mValue{0};
};
