// Settings of the wireframe-plus-facets render mode, read by the render-mode
// step of the paint and by the facet painter, and their dialog.
#include "views/render/filaire.h"

#include <iterator>

#include "platform/windows.h"

#include "model/utils.h"

#include "views/dialogbox.h"

int iWireFacetFlags =
    WIREFACET_REAL_EDGES | WIREFACET_VIRTUAL_EDGES | WIREFACET_OPEN_CONTOURS | WIREFACET_BSP | WIREFACET_REVERSED;

namespace {

// Check boxes of dialog 374 with the bit each shows.
constexpr Utils_FlagBox kBoxes[] = {{1402, WIREFACET_REAL_EDGES},
                                    {1403, WIREFACET_VIRTUAL_EDGES},
                                    {1404, WIREFACET_OPEN_CONTOURS},
                                    {1405, WIREFACET_BSP},
                                    {1406, WIREFACET_REVERSED}};

}  // namespace

int Filaire_EditSettings(void)
{
    return Utils_FlagsDialog(374, kBoxes, static_cast<int>(std::size(kBoxes)), &iWireFacetFlags);
}
