#pragma once
// What a probe that prints needs around a document: the settings objects and print globals the
// documents read, and a trace file's companions (.mvs, .nbp, .ptg beside it).
#include <QFileInfo>
#include <QString>
#include <memory>

#include "Viewer/framework/Globals.h"
#include "Viewer/framework/clsGUIAttr.h"
#include "Viewer/framework/clsRpt1Attr.h"
#include "Viewer/printing/Globals.h"
#include "Viewer/printing/clsPrnAttr.h"
#include "Viewer/recording/clsMVSTrend.h"
#include "Viewer/recording/clsNIBPList.h"
#include "Viewer/recording/clsPTG.h"
#include "tests/support/ChartSettings.h"

namespace probe {

// The settings objects and print globals a document reads, released in reverse.
struct PrintGlobals {
    testsupport::ChartSettings chart;
    std::unique_ptr<clsGUIAttr> paperColors = std::make_unique<clsGUIAttr>();
    std::unique_ptr<clsRpt1Attr> rpt1Attr = std::make_unique<clsRpt1Attr>();
    std::unique_ptr<clsPrnAttr> prnAttr = std::make_unique<clsPrnAttr>();
    PrintGlobals() {
        gPrnGUIAttr = paperColors.get();
        gRpt1Attr = rpt1Attr.get();
        gPrnAttr = prnAttr.get();
    }
    ~PrintGlobals() {
        gPrnAttr = nullptr;
        gRpt1Attr = nullptr;
        gPrnGUIAttr = nullptr;
    }
    PrintGlobals(const PrintGlobals&) = delete;
    PrintGlobals& operator=(const PrintGlobals&) = delete;
};

// The companions of a trace file, each loaded when it exists.
struct Companions {
    QString sStem;
    clsMVSTrend trend;
    clsNIBPList nibp;
    cltPTG ptg;
    explicit Companions(const QString& sTrc)
        : sStem(QFileInfo(sTrc).path() + u'/' + QFileInfo(sTrc).completeBaseName()) {
        trend.SetFileName(sStem + QStringLiteral(".mvs"));
        if (QFileInfo::exists(trend.sFileName)) (void)trend.LoadFile(false);
        nibp.SetFileName(sStem + QStringLiteral(".nbp"));
        if (QFileInfo::exists(nibp.sFileName)) (void)nibp.LoadFile(false);
        ptg.sFileName = sStem + QStringLiteral(".ptg");
        if (QFileInfo::exists(ptg.sFileName)) (void)ptg.LoadFile();
    }
};

}  // namespace probe
