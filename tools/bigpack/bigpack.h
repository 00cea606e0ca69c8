// bigpack: packs a folder or a list of files into a version-2 archive (per-entry alignment and
// compression), and lists or extracts an archive. Built on the game's own archive writer and reader.
#pragma once

namespace bigpack {

// The whole command line; 0 on success, 1 on a failure (reported on stderr), 2 on a usage error.
int Run(int argc, char** argv);

}  // namespace bigpack
