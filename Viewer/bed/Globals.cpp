#include "Viewer/bed/Globals.h"

clsAlarmSound* gAlarmSound = nullptr;
