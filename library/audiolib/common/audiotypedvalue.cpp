// Typed values.
#include "library/audiolib/common/audiotypedvalue.h"

#include "library/audiolib/common/audiovariant.h"

void cAudioTypedValue::SetFromFloat(float x) {
    switch (mKind) {
        // Settings come from data: a NaN or a value beyond 32 bits must not reach an undefined conversion.
        case eAudioValueKind::INTEGER: mValue.mInt = cAudioVariant::SafeTruncate(x); break;
        case eAudioValueKind::BOOLEAN: mValue.mBool = IsNonZero(x); break;
        case eAudioValueKind::FLOAT: mValue.mFloat = x; break;
        case eAudioValueKind::NONE: break;
    }
}
