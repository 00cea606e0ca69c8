// The players' buff levels and their development display.
#include "source/common/assets/gameactors/bufftable.h"

#include <cstdio>

#include "library/renderlib/common/debugrender.h"
#include "source/common/core/config.h"

namespace {

struct tBuffRow {
    const char* mName;
    float mUnit;
    bool mShownWithValue;
};

constexpr tBuffRow BUFF_ROWS[NUM_BUFFS] = {
#define GM_BUFF_ROW(name, unit, valued) {#name, unit, valued},
    GM_BUFFS(GM_BUFF_ROW)
#undef GM_BUFF_ROW
};

bool IsBuff(int32_t buff) { return buff >= 0 && buff < NUM_BUFFS; }

// One table per user player. The player's progress record fills it once the economy keeps buffs;
// until then every level is 0.
cBuffTable gPlayerBuffs[4];

}  // namespace

float GetStatusFactorForKind(int32_t buff) { return IsBuff(buff) ? BUFF_ROWS[buff].mUnit : 1.0f; }

cBuffTable* cBuffTable::ForPlayer(int32_t playerIndex) {
    return playerIndex >= 0 && playerIndex < 4 ? &gPlayerBuffs[playerIndex] : nullptr;
}

int32_t cBuffTable::GetLevel(int32_t buff) const { return IsBuff(buff) ? mLevels[buff] : 0; }

void cBuffTable::SetLevel(int32_t buff, int32_t level) {
    if (IsBuff(buff)) mLevels[buff] = level;
}

void cBuffTable::Clear() { *this = cBuffTable{}; }

void cBuffTable::DrawDebug() const {
    static const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    cDebugRender::DrawScreenText(0.8f, 0.27f, white, 1.0f, "Buffs:");
    const bool everything = gConfig.missions_everything_unlocked != 0;
    float y = 0.3f;
    char line[96];
    for (int32_t buff = 0; buff < NUM_BUFFS; ++buff) {
        int32_t level = mLevels[buff];
        if (level <= 0 && !everything) continue;
        const tBuffRow& row = BUFF_ROWS[buff];
        if (row.mShownWithValue) {
            // With everything unlocked every buff counts as at least level 1 in its value.
            const int32_t counted = everything && level < 1 ? 1 : level;
            std::snprintf(line, sizeof(line), "%s: %d [%f]", row.mName, level,
                          static_cast<double>(row.mUnit * static_cast<float>(counted)));
        } else {
            std::snprintf(line, sizeof(line), "%s: %d", row.mName, level);
        }
        cDebugRender::DrawScreenText(0.8f, y, white, 1.0f, line);
        y += 0.015f;
    }
}
