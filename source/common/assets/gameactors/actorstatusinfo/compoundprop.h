// Compound props: props made of parts, where holding a part is holding the compound. The compound
// props themselves belong to the props and environment, which do not build them yet; their owner
// installs the query that names a part's compound. Until one is installed, no prop is a part.
#pragma once

class cDynamicProp;

// The compound prop the prop is a part of; null for a prop that is no part.
using tCompoundParentQuery = cDynamicProp* (*)(const cDynamicProp* prop);
// A null query puts back the default, under which no prop is a part.
void SetCompoundParentQuery(tCompoundParentQuery query);
cDynamicProp* GetCompoundParent(const cDynamicProp* prop);
