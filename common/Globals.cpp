/*
 * Defines two process-wide pointers, both null until something assigns them.
 */
#include "common/Globals.h"

clsConfig* gConfig = nullptr;
clsAppEx* gAppEx = nullptr;
