// The visible-facet list of the last hidden-surface pass.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

struct VisibleFacet;

extern struct VisibleFacet* pRenderFacet;
extern int iNbRenderFacet;

#ifdef __cplusplus
}
#endif
