// Storage of the visible-facet list; the renderers fill it.
#include "model/visiblefacet.h"

struct VisibleFacet* pRenderFacet = nullptr;
int iNbRenderFacet = 0;
