#pragma once
// The process-wide objects both the viewer and Vido create first. Each program's own globals
// header includes this one and adds the program's further objects.
class clsAppEx;
class clsConfig;

extern clsConfig* gConfig;
extern clsAppEx* gAppEx;
