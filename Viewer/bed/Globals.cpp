/*
 * Holds the single definition of the bed tier's shared pointers, initially null.
 */
#include "Viewer/bed/Globals.h"

clsAlarmSound* gAlarmSound = nullptr;
cltDevice* gDeviceList = nullptr;
