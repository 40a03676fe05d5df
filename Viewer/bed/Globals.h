#pragma once
// The viewer's process-wide objects of the bed tier, created and released by the start-up and the
// shut-down in their fixed order; null until then. A test creates only those it needs.
class clsAlarmSound;
class cltDevice;

extern clsAlarmSound* gAlarmSound;
// Every bed; made after the login and the start of the gateway.
extern cltDevice* gDeviceList;
