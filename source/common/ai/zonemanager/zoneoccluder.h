// The zone's occluders as the render library's occlusion builder reads them: a mesh made from each
// occluder record's convex volume, and the occluder's entry, whose word is the record's render word.
#pragma once

#include "library/renderlib/common/occluder.h"
#include "source/common/ai/zonemanager/zonefile.h"

// Every face slot of the volume is copied and the face count as read, so the builder's own limits
// decide about a volume the zone reader let through.
void MakeOccluderMesh(const tConvexVolume& volume, tOccluderMesh* mesh);
void MakeOccluderEntry(const tOccluderRecord& record, const tOccluderMesh* mesh, tOccluderEntry* entry);
