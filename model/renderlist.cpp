// The visible-facet list of model/visiblefacet.h; the renderers of views/
// fill it.
#include "model/visiblefacet.h"

struct VisibleFacet* pRenderFacet = nullptr;
int iNbRenderFacet = 0;
