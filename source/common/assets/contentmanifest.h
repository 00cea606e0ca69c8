// Downloaded content: the one check of every path formed from text a package or a definition gives,
// and the reader of a package's content manifest, whose entries add state graphs, items and banks.
#pragma once

#include <cstdint>

// A name that stays inside the folder it is read from: not empty, not absolute, no drive mark, no
// parent step, no empty folder part and no control character. Either separator counts.
bool IsRelativeGamePath(const char* name);
// Joins a name given by data to its folder as "%s/%s". False (nothing written) for an empty,
// absolute or drive-marked name, a parent step, an empty folder part, a control character or a
// path that does not fit: data names only files inside its own folder.
bool ResolvePackageFile(const char* root, const char* name, char* out, uint32_t outSize);

// One manifest entry with its resolved path: "stategraph" loads a state graph, "items" an item
// file, "anim" an animation bank of the downloaded category; other keys do nothing.
void LoadContentEntry(const char* key, const char* path);

// Reads the manifest from the file system and loads each entry from the content folder. A line
// beginning "//" is skipped; a key ends at "=" or at the line end and is known only when it is the
// whole of a known key; an empty key ends the reading.
// False when the manifest cannot be read.
bool ReadContentManifest(const char* manifestPath, const char* contentFolder);
