// The speech set-up: the speech dispatcher made (or the one there kept), the speech archive "gasp.big"
// under the audio root loaded and kept, and the global parameter reader made when it loads. The tables
// and voice sets read from the archive come with speech selection.
#pragma once

#include <cstdint>

class cBigFile;
class cGaspDispatcherEx;

// True when the archive loaded (the global parameter reader then exists); the dispatcher exists either
// way. A second call keeps what the first made.
bool GaspSetup(const char* root, int32_t heap);
// The speech dispatcher, null before the set-up and after the shutdown; made when there is none.
cGaspDispatcherEx* GetGaspDispatcher();
cGaspDispatcherEx* GetOrCreateGaspDispatcher(int32_t heap);
// The global parameter reader, then the dispatcher, destroyed and forgotten; the archive released.
void GaspShutdown();
// The speech selection's per-frame step: nothing is suppressed until sentences are chosen.
inline void UpdateSuppressions(float /*seconds*/) {}
