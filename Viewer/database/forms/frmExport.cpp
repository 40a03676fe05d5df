/*
 * Asks for the name, format and folder of an export and hands back a name fit for the file system.
 * Prepare loads the proposal and the stored settings, each change to a box refreshes the path
 * preview, and the name check runs both when the name box is left and again on OK. cmdOK_Click
 * then tests the folder, saves folder and format in gAppAttr, and sets sFileName and bOK for the
 * caller. The preview, the check and the result all pass the name through spool::SafeExportName,
 * so the three agree.
 */
#include "Viewer/database/forms/frmExport.h"

#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>

#include "Viewer/database/forms/DbForms.h"
#include "Viewer/framework/Globals.h"
#include "Viewer/framework/clsAppAttr.h"
#include "Viewer/framework/forms/ValidateOnLeave.h"
#include "Viewer/framework/forms/clsVarCtrl.h"
#include "Viewer/framework/mdlApp.h"
#include "common/PrintSpool.h"
#include "common/forms/FormHelpers.h"
#include "common/mdlDefine.h"
#include "common/mdlFunLib.h"
#include "common/platform/Paths.h"

namespace {

using mdlFunLib::TwipsRect;
using mdlFunLib::TwipsToPixels;

constexpr int kFormWidth = 6495;
constexpr int kFormHeight = 3495;
// This limit goes to the name check, while the room in the file system is tested apart from it in
// bytes: 100 CJK characters already come to 300 bytes.
constexpr int kMaxName = 100;

// The entries of the format list and the codes the PDF export passes on.
struct Format {
    const char* text;
    int code;
};
// The code travels as the item's data and is what gets stored, so it must not be mixed up with the
// position in the list: .tif stands at index 2 but has the code 5. Entries can be reordered
// without changing the meaning of a stored format.
constexpr Format kFormats[] = {{".pdf", 0}, {".jpg", 2}, {".tif", 5}};

}  // namespace

frmExport::frmExport(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint),
      fraExport(new QGroupBox(this)),
      txtFilename(new QLineEdit(fraExport)),
      cboFormat(new QComboBox(fraExport)),
      txtFilePath(new QLineEdit(fraExport)),
      cmdBrowsePath(new QPushButton(QStringLiteral("..."), fraExport)),
      lblFilePath(new QLabel(fraExport)),
      lbls{new QLabel(fraExport), new QLabel(fraExport), new QLabel(fraExport)},
      cmdOK(new QPushButton(this)),
      cmdCancel(new QPushButton(this)),
      m_name(std::make_unique<clsVarCtrl>()),
      m_guard(new ValidateOnLeave(this)) {
    setObjectName(QStringLiteral("frmExport"));
    txtFilename->setObjectName(QStringLiteral("txtFilename"));
    cboFormat->setObjectName(QStringLiteral("cboFormat"));
    txtFilePath->setObjectName(QStringLiteral("txtFilePath"));
    setModal(true);
    fraExport->setGeometry(TwipsRect(120, 60, 6255, 2475));
    lbls[0]->setGeometry(TwipsRect(240, 360, 1200, 255));
    txtFilename->setGeometry(TwipsRect(1440, 300, 3540, 315));
    cboFormat->setGeometry(TwipsRect(5040, 300, 975, 315));
    lbls[1]->setGeometry(TwipsRect(240, 840, 1200, 255));
    txtFilePath->setGeometry(TwipsRect(1440, 780, 4095, 315));
    cmdBrowsePath->setGeometry(TwipsRect(5595, 780, 420, 315));
    lbls[2]->setGeometry(TwipsRect(240, 1320, 1200, 255));
    lblFilePath->setGeometry(TwipsRect(1440, 1260, 4575, 975));
    lblFilePath->setFrameShape(QFrame::Panel);
    lblFilePath->setFrameShadow(QFrame::Sunken);
    lblFilePath->setWordWrap(true);
    lblFilePath->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    txtFilePath->setReadOnly(true);
    txtFilePath->setStyleSheet(QStringLiteral("background-color: #d4d0c8;"));
    cmdOK->setGeometry(TwipsRect(1560, 2760, 1335, 420));
    cmdCancel->setGeometry(TwipsRect(3600, 2760, 1335, 420));
    cmdOK->setDefault(true);

    setWindowTitle(LangStr(841));
    lbls[0]->setText(LangStr(842));
    lbls[1]->setText(LangStr(843));
    lbls[2]->setText(LangStr(844));
    cmdOK->setText(LangStr(1));
    cmdCancel->setText(LangStr(2));
    for (const Format& f : kFormats) cboFormat->addItem(QLatin1String(f.text), f.code);
    m_name->InitString(LangStr(842), kMaxName, false);
    m_guard->Watch(txtFilename, [this] { return txtFilename_Validate(); });
    // Cancel is left out of the guard, so a name that fails the check can't keep the user in the
    // dialog.
    m_guard->Exclude(cmdCancel);
    // activated comes only from a choice made by the user, not from setCurrentIndex, which is why
    // Prepare calls ShowFilePath itself.
    connect(cboFormat, &QComboBox::activated, this, &frmExport::ShowFilePath);
    // The path shown is always the one the name in the box would give, also while typing.
    connect(txtFilename, &QLineEdit::textChanged, this, &frmExport::ShowFilePath);
    connect(cmdBrowsePath, &QPushButton::clicked, this, &frmExport::cmdBrowsePath_Click);
    connect(cmdOK, &QPushButton::clicked, this, &frmExport::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    mdlFunLib::SetFormFont(this);
    setFixedSize(TwipsToPixels(kFormWidth), TwipsToPixels(kFormHeight));
}

// Defined here because the header only forward-declares clsVarCtrl, and the unique_ptr needs the
// complete type to delete it.
frmExport::~frmExport() = default;

// Fills the dialog anew for one document. Setting the name already fires textChanged, and so a
// preview built from the old format and folder; the ShowFilePath call after the folder is set
// gives the valid one.
void frmExport::Prepare(const QString& sProposedName, int nDocPages) {
    bOK = false;
    sFileName.clear();
    // A count of zero or less is taken as one page, so the byte check in txtFilename_Validate
    // always works with a real page count.
    nPages = std::max(1, nDocPages);
    txtFilename->setText(sProposedName);
    cboFormat->setCurrentIndex(gAppAttr ? mdlFunLib::FindComboItem(gAppAttr->nExportFormat, cboFormat, true)
                                        : 0);
    txtFilePath->setText(gAppAttr ? platform::MapWindowsPath(gAppAttr->sExportPath) : QString());
    ShowFilePath();
    dbforms::CentreOnScreen(this);
    txtFilename->setFocus();
}

void frmExport::Form_ShowEx(const QString& sProposedName, int nDocPages) {
    Prepare(sProposedName, nDocPages);
    exec();
}

// Joins folder, cleaned name and extension. With .jpg chosen, a name typed as "..ward" shows as
// "ward.jpg" behind the folder. The page number that a JPEG export of several pages adds to its
// names is not part of the preview.
void frmExport::ShowFilePath() {
    // The name as the file will carry it (leading dots and what could leave the folder taken out).
    lblFilePath->setText(platform::JoinPath(
        txtFilePath->text(), spool::SafeExportName(txtFilename->text()) + cboFormat->currentText()));
}

// Runs the name through CheckBoxText with three further tests in order: disabled characters, a
// name of which nothing is left after cleaning, and the length in bytes. The first failure ends
// the check, so the later tests see only names that passed the earlier ones.
bool frmExport::txtFilename_Validate() {
    const bool ok = CheckBoxText(txtFilename, *m_name, true, [this](const QString& s) {
        if (!mdlApp::CheckDisabledChar(s)) return false;
        // Dots alone name no file: nothing of such a name would be left to write.
        if (!s.isEmpty() && spool::SafeExportName(s).isEmpty()) {
            (void)mdlFunLib::MyMsgBox(LangStr(20), msgbox::kExclamation);
            return false;
        }
        // The file system counts a name in bytes (a CJK character takes three), with the extension
        // and a page number: a name it cannot hold would fail only after the export was made.
        const spool::NameBytes bytes =
            spool::ExportNameBytes(mdlFunLib::TrimEx(txtFilePath->text()), spool::SafeExportName(s),
                                   cboFormat->currentData().toInt(), nPages);
        // The message shows the bytes needed against the bytes allowed, for instance "312 / 255",
        // so the user can judge how much to shorten. The numbers count bytes and can be larger
        // than the characters typed.
        if (!bytes.Fits()) {
            (void)mdlFunLib::MyMsgBox(
                LangStr(975) + QStringLiteral("\r\n%1 / %2").arg(bytes.nBytes).arg(bytes.nLimit),
                msgbox::kExclamation);
            return false;
        }
        return true;
    });
    if (ok) ShowFilePath();
    return ok;
}

void frmExport::cmdBrowsePath_Click() {
    // The picker works on a copy of the path, which then goes back into the box; the box is what
    // the preview, the byte check and OK read.
    QString sPath = mdlFunLib::TrimEx(txtFilePath->text());
    if (const auto& browse = dbforms::BrowseFolder()) browse(sPath, this, true);
    txtFilePath->setText(sPath);
    ShowFilePath();
}

// Checks first, stores second: a refused name or folder returns before gAppAttr or sFileName is
// touched. The name check is also due again because folder and format both enter the byte count
// and may have changed since the name box was left.
void frmExport::cmdOK_Click() {
    // Enter presses OK without leaving the name box, so its check runs here as well.
    if (!m_guard->CheckAll()) return;
    const QString sFolder = mdlFunLib::TrimEx(txtFilePath->text());
    if (!mdlFunLib::FolderWritable(sFolder)) {
        mdlFunLib::MyMsgBox(sFolder + QStringLiteral("\r\n") + LangStr(846), msgbox::kExclamation);
        return;
    }
    if (gAppAttr) {
        // Folder and format are saved before the dialog is accepted, so a caller that sees bOK
        // finds both up to date in gAppAttr.
        gAppAttr->sExportPath = platform::FolderSettingText(gAppAttr->sExportPath, sFolder);
        // No entry chosen (a stored format that matches none) keeps the stored format.
        if (cboFormat->currentIndex() >= 0) gAppAttr->nExportFormat = cboFormat->currentData().toInt();
        gAppAttr->SaveAttr();
    }
    // The name goes out cleaned, but without folder or extension.
    sFileName = spool::SafeExportName(txtFilename->text());
    bOK = true;
    accept();
}

void frmExport::keyPressEvent(QKeyEvent* event) {
    if (dbforms::HelpKey(event)) return;
    QDialog::keyPressEvent(event);
}
