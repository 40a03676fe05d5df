#pragma once
// The viewer's process-wide objects of the framework tier. The start-up creates them in its fixed
// order and the shut-down deletes them (setting them back to null); a test creates only those it
// needs. An object that was never created is null.
class clsAppAttr;
class clsGUIAttr;
class clsCTGAttr;
class clsMOMAttr;
class clsExamInfoAttr;
class clsRpt1Attr;
class cltBioValue;
class clsAlarmSetting;

extern clsAppAttr* gAppAttr;
extern clsGUIAttr* gGUIAttr;     // the screen palette
extern clsGUIAttr* gPrnGUIAttr;  // the print palette
extern clsCTGAttr* gCTGAttr;
extern clsMOMAttr* gMOMAttr;
extern clsExamInfoAttr* gExamInfoAttr;
extern clsRpt1Attr* gRpt1Attr;
extern cltBioValue* gBioValueList;

// The twenty alarm settings, built by mdlDefine::LoadAlarmSetting in this order.
extern clsAlarmSetting* gAlarmSetting_FHR;
extern clsAlarmSetting* gAlarmSetting_USCable;
extern clsAlarmSetting* gAlarmSetting_USQuality;
extern clsAlarmSetting* gAlarmSetting_TOCOCable;
extern clsAlarmSetting* gAlarmSetting_DECGCable;
extern clsAlarmSetting* gAlarmSetting_DECGLeadStatus;
extern clsAlarmSetting* gAlarmSetting_DECGQuality;
extern clsAlarmSetting* gAlarmSetting_IUPCable;
extern clsAlarmSetting* gAlarmSetting_MHR;
extern clsAlarmSetting* gAlarmSetting_MSpO2;
extern clsAlarmSetting* gAlarmSetting_RR;
extern clsAlarmSetting* gAlarmSetting_Temp1;
extern clsAlarmSetting* gAlarmSetting_Temp2;
extern clsAlarmSetting* gAlarmSetting_MECGLeadStatus;
extern clsAlarmSetting* gAlarmSetting_SpO2Sensor;
extern clsAlarmSetting* gAlarmSetting_TempSensor;
extern clsAlarmSetting* gAlarmSetting_SYS;
extern clsAlarmSetting* gAlarmSetting_DIA;
extern clsAlarmSetting* gAlarmSetting_MAP;
extern clsAlarmSetting* gAlarmSetting_SOV;
