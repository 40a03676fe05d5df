#pragma once
// The utility module every part of the viewer and the gateway calls.
#include "common/funlib/CommPorts.h"
#include "common/funlib/ErrorLog.h"
#include "common/funlib/Files.h"
#include "common/funlib/Ini.h"
#include "common/funlib/Modules.h"
#include "common/funlib/Settings.h"
#include "common/funlib/Text.h"
#include "common/funlib/Tick.h"
#include "common/funlib/Values.h"
#include "common/funlib/WholeFile.h"
