#pragma once
// A printing test's world: a temporary program folder with the shipped files and texts, the
// settings objects the documents read, a fake printer list, the print surface drawing on a
// recording target, and an exam record.
#include <gtest/gtest.h>

#include <QSizeF>
#include <memory>

#include "Viewer/framework/Globals.h"
#include "Viewer/framework/clsAppAttr.h"
#include "Viewer/framework/clsBioValue.h"
#include "Viewer/framework/clsMOMAttr.h"
#include "Viewer/printing/Globals.h"
#include "Viewer/printing/Printers.h"
#include "Viewer/printing/clsPrnAttr.h"
#include "Viewer/printing/clsPrnRpt.h"
#include "Viewer/recording/clsExamInfo.h"
#include "common/Globals.h"
#include "common/clsAppEx.h"
#include "common/mdlDefine.h"
#include "tests/support/ScopedLang.h"
#include "tests/support/TestEnv.h"

// Texts in the messages of failed expectations.
inline std::ostream& operator<<(std::ostream& os, const QString& s) {
    return os << s.toStdString();
}

namespace printtest {

// Printers as a ward PC lists them; draws on a recording target, paper A4 unless set.
class FakePrinters final : public prn::PrinterSystem {
public:
    [[nodiscard]] QStringList Names() const override { return names; }
    [[nodiscard]] QString CurrentName() const override { return current; }
    bool MakeCurrent(const QString& sName) override {
        if (!names.contains(sName)) return false;
        current = sName;
        return true;
    }
    void SetOrientation(int nDirection) override { nOrientation = nDirection; }
    [[nodiscard]] QSizeF PaperTwips() const override {
        const QSizeF p = paperMm * prn::kTwipsPerMm;
        return nOrientation == 2 ? p.transposed() : p;
    }
    [[nodiscard]] int PaperSizeCode() const override { return 9; }
    prn::PrintTarget* Target() override {
        bOpen = true;
        return &page;
    }
    void NewPage() override {}
    void EndDoc() override { bOpen = false; }
    void AbortDoc() override {
        ++aborts;
        bOpen = false;
    }
    [[nodiscard]] bool Printing() const override { return bOpen; }

    QStringList names;
    QString current;
    QSizeF paperMm{210, 297};
    int nOrientation = 1;
    bool bOpen = false;
    int aborts = 0;
    prn::RecordingTarget page;
};

// Every character 1 mm wide and every line 4 mm high, at zoom 1.
inline prn::RecordingTarget FixedWidthTarget() {
    return prn::RecordingTarget(
        [](const QString& s, const prn::FontSpec&) { return s.size() * prn::kTwipsPerMm; },
        [](const QString&, const prn::FontSpec&) { return 4 * prn::kTwipsPerMm; });
}

class PrintWorld : public ::testing::Test {
protected:
    PrintWorld() {
        app.sProductName = QStringLiteral("Calvora");
        gAppEx = &app;
        gAppAttr = appAttr.get();
        gMOMAttr = mom.get();
        bio = std::make_unique<cltBioValue>();
        gBioValueList = bio.get();
        gPrnAttr = prnAttr.get();
        prn::SetPrinters(&printers);
        exam.sOrganize = QStringLiteral("Ward 3");
        exam.sName = QStringLiteral("Anna Berg");
        exam.sID = QStringLiteral("P-17");
    }
    ~PrintWorld() override {
        surface.reset();
        gPrnRpt = nullptr;
        prn::SetPrinters(nullptr);
        gPrnAttr = nullptr;
        gBioValueList = nullptr;
        gMOMAttr = nullptr;
        gAppAttr = nullptr;
        gAppEx = nullptr;
    }

    // The surface made now (it picks its printer when made), drawing on target.
    clsPrnRpt& Surface(prn::PrintTarget& target, bool bPreView = true) {
        surface = std::make_unique<clsPrnRpt>();
        gPrnRpt = surface.get();
        gPrnRpt->SetPrnCtrl(&target, bPreView);
        gPrnRpt->SetupPaper();
        return *gPrnRpt;
    }

    testsupport::TestEnv env{true};
    // The constants of the program folder, read before the texts (reading them sizes the table).
    struct Constants {
        Constants() { mdlDefine::LoadConst(); }
    } constants;
    testsupport::ScopedLang lang{testsupport::ScopedLang::Shipped{}};
    clsAppEx app;
    std::unique_ptr<clsAppAttr> appAttr = std::make_unique<clsAppAttr>();
    std::unique_ptr<clsMOMAttr> mom = std::make_unique<clsMOMAttr>();
    std::unique_ptr<cltBioValue> bio;
    std::unique_ptr<clsPrnAttr> prnAttr = std::make_unique<clsPrnAttr>();
    FakePrinters printers;
    std::unique_ptr<clsPrnRpt> surface;
    clsExamInfo exam;
};

}  // namespace printtest
