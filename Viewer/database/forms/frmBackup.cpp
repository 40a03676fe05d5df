/*
 * Shows the backup settings and runs the backup on the window's own thread. cmdBackup both starts
 * and stops: m_bStop tells which, and m_run points at the run while StartBackup is inside it. The
 * progress callback handles pending events, so clicks and close requests arrive in the middle of a
 * run. The settings, including the time of the last complete backup, are stored when the window
 * closes, not when they are changed.
 */
#include "Viewer/database/forms/frmBackup.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <algorithm>

#include "Viewer/database/BackupRun.h"
#include "Viewer/database/clsDB.h"
#include "Viewer/database/forms/DbForms.h"
#include "Viewer/framework/Globals.h"
#include "Viewer/framework/clsAppAttr.h"
#include "common/forms/FormHelpers.h"
#include "common/mdlDefine.h"
#include "common/mdlFunLib.h"
#include "common/platform/Paths.h"
#include "common/vb/Format.h"

namespace {

using mdlFunLib::TwipsRect;
using mdlFunLib::TwipsToPixels;

constexpr int kFormWidth = 6495;
constexpr int kFormHeight = 3900;
// The bar counts in percent; the progress callback scales to this value.
constexpr int kBarMax = 100;

}  // namespace

frmBackup::frmBackup(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint),
      fraSetting(new QGroupBox(this)),
      txtBackupPath(new QLineEdit(fraSetting)),
      cmdBrowseBackupPath(new QPushButton(QStringLiteral("..."), fraSetting)),
      cboBackupRemind(new QComboBox(fraSetting)),
      lblBackupTime(new QLabel(fraSetting)),
      lbls{new QLabel(fraSetting), new QLabel(fraSetting), new QLabel(fraSetting)},
      fraBackup(new QGroupBox(this)),
      cmdBackup(new QPushButton(fraBackup)),
      pgbBackup(new QProgressBar(fraBackup)),
      cmdCancel(new QPushButton(this)) {
    setObjectName(QStringLiteral("frmBackup"));
    cboBackupRemind->setObjectName(QStringLiteral("cboBackupRemind"));
    setModal(true);
    fraSetting->setGeometry(TwipsRect(120, 60, 6255, 1815));
    for (int i = 0; i < 3; ++i) lbls[i]->setGeometry(TwipsRect(240, 420 + i * 480, 1800, 255));
    txtBackupPath->setGeometry(TwipsRect(2100, 360, 3435, 315));
    cmdBrowseBackupPath->setGeometry(TwipsRect(5595, 360, 420, 315));
    cboBackupRemind->setGeometry(TwipsRect(2100, 840, 1335, 315));
    lblBackupTime->setGeometry(TwipsRect(2100, 1320, 3915, 315));
    lblBackupTime->setFrameShape(QFrame::Panel);
    lblBackupTime->setFrameShadow(QFrame::Sunken);
    // The user changes the path only through the browse button, which asks the picker to test that
    // the folder can be written.
    txtBackupPath->setReadOnly(true);
    txtBackupPath->setStyleSheet(QStringLiteral("background-color: #d4d0c8;"));
    fraBackup->setGeometry(TwipsRect(120, 1935, 6255, 975));
    cmdBackup->setGeometry(TwipsRect(240, 360, 1335, 420));
    pgbBackup->setGeometry(TwipsRect(1740, 420, 4275, 300));
    pgbBackup->setRange(0, kBarMax);
    pgbBackup->setValue(0);
    cmdCancel->setGeometry(TwipsRect(2580, 3180, 1335, 420));

    setWindowTitle(LangStr(832));
    cmdCancel->setText(LangStr(7));
    cmdBackup->setText(LangStr(836));
    fraSetting->setTitle(LangStr(68));
    lbls[0]->setText(LangStr(833));
    lbls[1]->setText(LangStr(834));
    lbls[2]->setText(LangStr(835));
    // The item data is the number kept in nBackupRemind, 0 for this first entry;
    // ShowBackupSettings finds the entry by it and ApplyBackupSettings reads it back.
    cboBackupRemind->addItem(LangStr(12), 0);
    for (const int n : {7, 14, 30, 60}) cboBackupRemind->addItem(QString::number(n), n);
    connect(cmdBrowseBackupPath, &QPushButton::clicked, this, &frmBackup::cmdBrowseBackupPath_Click);
    connect(cmdBackup, &QPushButton::clicked, this, &frmBackup::cmdBackup_Click);
    // Goes through closeEvent, so this button stores the settings too, and is refused while a
    // backup runs.
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::close);
    // True means that no backup is under way, so the first click on cmdBackup starts one.
    m_bStop = true;
    ShowBackupSettings();
    mdlFunLib::SetFormFont(this);
    setFixedSize(TwipsToPixels(kFormWidth), TwipsToPixels(kFormHeight));
}

frmBackup::~frmBackup() = default;

void frmBackup::Form_ShowEx() {
    dbforms::CentreOnScreen(this);
    exec();
}

void frmBackup::ShowBackupSettings() {
    if (!gAppAttr) return;
    // The box shows the mapped path; on saving, FolderSettingText gets both the stored text and
    // the shown one to settle what is kept.
    txtBackupPath->setText(platform::MapWindowsPath(gAppAttr->sBackupPath));
    cboBackupRemind->setCurrentIndex(
        mdlFunLib::FindComboItem(gAppAttr->nBackupRemind, cboBackupRemind, true));
    lblBackupTime->setText(gAppAttr->BackupTime());
}

void frmBackup::ApplyBackupSettings() {
    if (!gAppAttr) return;
    gAppAttr->sBackupPath =
        platform::FolderSettingText(gAppAttr->sBackupPath, mdlFunLib::TrimEx(txtBackupPath->text()));
    // A stored period that matches no entry left the list without a selection: it is kept.
    if (cboBackupRemind->currentIndex() >= 0)
        gAppAttr->nBackupRemind = cboBackupRemind->currentData().toInt();
    // The label is the only holder of a new backup time: StartBackup writes it there after a
    // complete run, and otherwise the old text goes back.
    gAppAttr->SetBackupTime(lblBackupTime->text());
    gAppAttr->SaveAttr();
}

void frmBackup::cmdBrowseBackupPath_Click() {
    QString sPath = mdlFunLib::TrimEx(txtBackupPath->text());
    // The picker may have been replaced by an empty function, and calling that would throw. If no
    // folder is chosen, sPath keeps the old path and the box stays the same.
    if (const auto& browse = dbforms::BrowseFolder()) browse(sPath, this, true);
    txtBackupPath->setText(sPath);
}

void frmBackup::cmdBackup_Click() {
    if (m_bStop)
        StartBackup();
    else
        StopBackup();
}

// Only asks the run to end. StartBackup is still waiting in Run() further up the call stack, and
// it resets the button once that returns.
void frmBackup::StopBackup() {
    m_bStop = true;
    if (m_run) m_run->Stop();
}

void frmBackup::StartBackup() {
    if (!gDB) return;
    const QString sDest = mdlFunLib::TrimEx(txtBackupPath->text());
    // Refused before the write test, which would make the folder.
    if (db::BackupRun::InsideArchive(gDB->sDBPath, sDest)) {
        mdlFunLib::MyMsgBox(sDest + QStringLiteral("\r\n") + LangStr(968), msgbox::kExclamation);
        return;
    }
    if (!mdlFunLib::FolderWritable(sDest)) {
        mdlFunLib::MyMsgBox(sDest + QStringLiteral("\r\n") + LangStr(846), msgbox::kExclamation);
        return;
    }
    // The run lives on this function's stack, so m_run must not outlast the call.
    db::BackupRun run(gDB->sDBPath, sDest);
    // The database is copied through its own connection: the viewer's timers may archive an exam
    // while the walk goes on, and the copy still holds one state of it.
    run.CopyDatabaseThrough(*gDB);
    pgbBackup->setValue(0);
    const QString sFormat = gAppAttr ? gAppAttr->sDateFormat_hhmm : QStringLiteral("yyyy-mm-dd hh:nn");
    // Taken before the copy begins, so an exam archived while it runs is not older than the
    // recorded backup time. In the format, nn stands for minutes.
    const QString sStarted = vb::FormatDate(mdlFunLib::Now(), sFormat);
    cmdBackup->setText(LangStr(837));
    m_bStop = false;
    m_run = &run;
    run.progress = [this](int64_t nDone, int64_t nTotal) {
        // 1 of 3 gives 100 * 1 / 3 = 33. The product is 64-bit, so large totals do not overflow; a
        // total of 0 shows a full bar, and the minimum holds it at 100 if more is done than was
        // counted.
        const int64_t v = nTotal > 0 ? std::min<int64_t>(kBarMax, kBarMax * nDone / nTotal) : kBarMax;
        pgbBackup->setValue(static_cast<int>(v));
        // Where a click on Stop (and the viewer's timers) get their turn.
        QCoreApplication::processEvents();
    };
    const db::BackupRun::Outcome outcome = run.Run();
    // Cleared before the message boxes below, which handle events of their own, and before run
    // goes out of scope.
    m_run = nullptr;
    // The file is not held open after the run.
    gDB->CloseConnect();
    cmdBackup->setText(LangStr(836));
    m_bStop = true;
    // Only a run that copied everything is a backup the reminder may count from.
    if (outcome == db::BackupRun::Outcome::kDone) {
        // Changes the label only; closeEvent stores it through ApplyBackupSettings.
        lblBackupTime->setText(sStarted);
        mdlFunLib::MyMsgBox(LangStr(839), msgbox::kInformation);
    } else if (outcome == db::BackupRun::Outcome::kRefused) {
        mdlFunLib::MyMsgBox(sDest + QStringLiteral("\r\n") + LangStr(968), msgbox::kExclamation);
    } else if (run.FilesFailed() > 0) {
        // Reached when the run was stopped or incomplete: failed files are listed, while a stop
        // without failures ends with no message.
        mdlFunLib::MyMsgBox(run.FailureText(), msgbox::kExclamation);
    }
}

void frmBackup::closeEvent(QCloseEvent* event) {
    if (!m_bStop) {
        if (mdlFunLib::BoxesAfterStep::NobodyAnswers()) {
            // The system ends the program: the run stops as if cancelled (not complete, no backup
            // time set) and the window closes once the walk has returned.
            mdlFunLib::LogError(
                QStringLiteral("frmBackup.Form_Unload"), txtBackupPath->text(), 0,
                {0, QStringLiteral("backup stopped: the program ends on the system's request")});
            StopBackup();
        } else {
            mdlFunLib::MyMsgBox(LangStr(838), msgbox::kCritical);
        }
        // Both branches keep the window open, because StartBackup is still on the stack and uses
        // its widgets after the run.
        event->ignore();
        return;
    }
    ApplyBackupSettings();
    QDialog::closeEvent(event);
}

void frmBackup::keyPressEvent(QKeyEvent* event) {
    if (dbforms::HelpKey(event)) return;
    if (event->key() == Qt::Key_Escape) {
        // Handled here so that Escape takes the same way as the Cancel button and closeEvent can
        // refuse or save.
        close();
        return;
    }
    QDialog::keyPressEvent(event);
}
