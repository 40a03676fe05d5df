/*
 * Asks the user for a destination folder and remembers it for the next time. Ask builds the dialog
 * on the stack, Form_ShowEx fills it through Prepare and runs the modal loop, and cmdOK_Click is
 * the one place that sets bOK, after the folder has passed the write check. sFilePath carries the
 * folder through all of this: loaded from the setting, changed by the picker, confirmed by OK.
 */
#include "Viewer/database/forms/frmCopyTo.h"

#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "Viewer/database/forms/DbForms.h"
#include "Viewer/framework/Globals.h"
#include "Viewer/framework/clsAppAttr.h"
#include "common/forms/FormHelpers.h"
#include "common/mdlDefine.h"
#include "common/mdlFunLib.h"
#include "common/platform/Paths.h"

namespace {

using mdlFunLib::TwipsRect;
using mdlFunLib::TwipsToPixels;

constexpr int kFormWidth = 6495;
constexpr int kFormHeight = 1980;

}  // namespace

frmCopyTo::frmCopyTo(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint),
      fraCopyTo(new QGroupBox(this)),
      txtFilePath(new QLineEdit(fraCopyTo)),
      cmdBrowsePath(new QPushButton(QStringLiteral("..."), fraCopyTo)),
      lblPath(new QLabel(fraCopyTo)),
      cmdOK(new QPushButton(this)),
      cmdCancel(new QPushButton(this)) {
    setObjectName(QStringLiteral("frmCopyTo"));
    txtFilePath->setObjectName(QStringLiteral("txtFilePath"));
    setModal(true);
    fraCopyTo->setGeometry(TwipsRect(120, 60, 6255, 975));
    lblPath->setGeometry(TwipsRect(240, 420, 1200, 255));
    txtFilePath->setGeometry(TwipsRect(1440, 360, 4095, 315));
    cmdBrowsePath->setGeometry(TwipsRect(5595, 360, 420, 315));
    txtFilePath->setReadOnly(true);
    txtFilePath->setStyleSheet(QStringLiteral("background-color: #d4d0c8;"));
    cmdOK->setGeometry(TwipsRect(1560, 1260, 1335, 420));
    cmdCancel->setGeometry(TwipsRect(3600, 1260, 1335, 420));
    cmdOK->setDefault(true);

    setWindowTitle(LangStr(848));
    lblPath->setText(LangStr(843));
    cmdOK->setText(LangStr(1));
    cmdCancel->setText(LangStr(2));
    connect(cmdBrowsePath, &QPushButton::clicked, this, &frmCopyTo::cmdBrowsePath_Click);
    connect(cmdOK, &QPushButton::clicked, this, &frmCopyTo::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    mdlFunLib::SetFormFont(this);
    setFixedSize(TwipsToPixels(kFormWidth), TwipsToPixels(kFormHeight));
}

// bOK is cleared on each call, so a dialog shown a second time can't report the OK of the first.
// Without gAppAttr the path starts empty. The focus goes to OK, so Enter takes the stored folder
// as it stands.
void frmCopyTo::Prepare() {
    bOK = false;
    sFilePath = gAppAttr ? platform::MapWindowsPath(gAppAttr->sCopyTo) : QString();
    txtFilePath->setText(sFilePath);
    dbforms::CentreOnScreen(this);
    cmdOK->setFocus();
}

void frmCopyTo::Form_ShowEx() {
    Prepare();
    exec();
}

bool frmCopyTo::Ask(QString& sFolder, QWidget* owner) {
    frmCopyTo dlg(owner);
    dlg.Form_ShowEx();
    // Any way out other than an accepted OK leaves the caller's sFolder as it was.
    if (!dlg.bOK) return false;
    sFolder = dlg.sFilePath;
    return true;
}

void frmCopyTo::cmdBrowsePath_Click() {
    // The picker writes straight into sFilePath, before any check and before OK. After a cancel
    // sFilePath may therefore hold a folder that was never confirmed, and bOK has to be read
    // first. With no picker set the path stays the same.
    if (const auto& browse = dbforms::BrowseFolder()) browse(sFilePath, this, true);
    txtFilePath->setText(sFilePath);
}

void frmCopyTo::cmdOK_Click() {
    const QString sFolder = mdlFunLib::TrimEx(txtFilePath->text());
    // A refused folder is named in the message and the dialog stays open with bOK still false, so
    // another folder can be picked.
    if (!mdlFunLib::FolderWritable(sFolder)) {
        mdlFunLib::MyMsgBox(sFolder + QStringLiteral("\r\n") + LangStr(846), msgbox::kExclamation);
        return;
    }
    sFilePath = sFolder;
    if (gAppAttr) {
        // The old setting goes in along with the new folder, and Prepare reads the setting back
        // through MapWindowsPath. The stored text and the path used here need not be equal, so
        // neither should be used in place of the other.
        gAppAttr->sCopyTo = platform::FolderSettingText(gAppAttr->sCopyTo, sFilePath);
        gAppAttr->SaveAttr();
    }
    bOK = true;
    accept();
}

void frmCopyTo::keyPressEvent(QKeyEvent* event) {
    if (dbforms::HelpKey(event)) return;
    QDialog::keyPressEvent(event);
}
