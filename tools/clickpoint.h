// The picked-point record lives with the rest of the state the running tool
// shares with the drawing window.
#pragma once

#include "model/toolstate.h"
