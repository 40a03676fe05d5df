#pragma once
// The alarm set of one bed: which alarms a bed has, in which order, with which language texts and
// which alarm setting gives their defaults.
class cltAlarm;

namespace mdlBedAlarm {

// Adds the bed's alarms to an emptied collection: 26 with two temperature channels, else 24.
void BuildAlarms(cltAlarm& list, bool bDualTemp);

}  // namespace mdlBedAlarm
