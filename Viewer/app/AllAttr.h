#pragma once
// Restoring and saving every settings object at once, in one fixed order (objects that do not
// exist are skipped). The print palette is not among them.

namespace mdlApp {

// Every settings object to its factory values in memory; nothing is written.
void DefaultAllAttr();
// Every settings object written to the settings store.
void SaveAllAttr();

}  // namespace mdlApp
