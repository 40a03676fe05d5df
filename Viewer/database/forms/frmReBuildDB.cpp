/*
 * Runs a long database job inside a modal window that shows its progress. RebuildWindow holds the
 * shared sequence: the timer's first tick calls the virtual Run, the job reports back through
 * ShowProgress, and the window accepts itself at the end. The two derived windows supply only the
 * caption and the gDB call.
 */
#include "Viewer/database/forms/frmReBuildDB.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QTimer>

#include "Viewer/database/clsDB.h"
#include "Viewer/database/forms/DbForms.h"
#include "common/forms/FormHelpers.h"
#include "common/mdlDefine.h"

namespace {

using mdlFunLib::TwipsRect;
using mdlFunLib::TwipsToPixels;

constexpr int kFormWidth = 7200;
constexpr int kFormHeight = 1095;

}  // namespace

RebuildWindow::RebuildWindow(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      lblMsg(new QLabel(this)),
      tmrMain(new QTimer(this)) {
    setModal(true);
    lblMsg->setObjectName(QStringLiteral("lblMsg"));
    lblMsg->setGeometry(TwipsRect(240, 300, 6720, 495));
    lblMsg->setWordWrap(true);
    tmrMain->setInterval(100);
    connect(tmrMain, &QTimer::timeout, this, &RebuildWindow::tmrMain_Timer);
    // Started in the constructor, but the tick needs an event loop, so Run is not called before
    // the derived object is complete.
    tmrMain->start();
    mdlFunLib::SetFormFont(this);
    setFixedSize(TwipsToPixels(kFormWidth), TwipsToPixels(kFormHeight));
}

// The job blocks the event loop, so the label is painted at once and waiting events are handled
// here. User input is held back, so that no click or key acts in the middle of the job.
void RebuildWindow::ShowProgress(const QString& sText) {
    lblMsg->setText(sText);
    lblMsg->repaint();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// Stopping the timer makes this a single run, and m_bRunning also bars a tick that arrives through
// processEvents. The window accepts on failure too, so the outcome is in Succeeded(), not in the
// dialog's result code. Without gDB, Run is skipped and the result is false.
void RebuildWindow::tmrMain_Timer() {
    tmrMain->stop();
    if (m_bRunning) return;
    m_bRunning = true;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_bResult = gDB != nullptr && Run();
    QApplication::restoreOverrideCursor();
    m_bRunning = false;
    accept();
}

void RebuildWindow::closeEvent(QCloseEvent* event) {
    // The window has no close box; the window manager's close waits for the end of the work.
    if (m_bRunning) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void RebuildWindow::keyPressEvent(QKeyEvent* event) {
    // Esc must not leave a rebuild half done: the window closes itself.
    event->ignore();
}

frmReBuildDB::frmReBuildDB(QWidget* parent) : RebuildWindow(parent) {
    setObjectName(QStringLiteral("frmReBuildDB"));
    setWindowTitle(LangStr(643));
    dbforms::CentreOnScreen(this);
}

bool frmReBuildDB::Run() {
    return gDB->RebuildDB([this](const QString& s) { ShowProgress(s); });
}

frmChangeDBType::frmChangeDBType(QWidget* parent) : RebuildWindow(parent) {
    setObjectName(QStringLiteral("frmChangeDBType"));
}

void frmChangeDBType::Prepare(int nDestDBType) {
    // Run reads this on the first tick, so Prepare has to come before the modal loop, as in
    // Form_ShowEx.
    nNewDBType = nDestDBType;
    if (gDB)
        setWindowTitle(QStringLiteral("Change Database Type : ") + gDB->DBTypeStr(gDB->nDBType) +
                       QStringLiteral(" -> ") + gDB->DBTypeStr(nNewDBType));
    dbforms::CentreOnScreen(this);
}

void frmChangeDBType::Form_ShowEx(int nDestDBType) {
    Prepare(nDestDBType);
    exec();
}

bool frmChangeDBType::Run() {
    return gDB->ChangeDBType(nNewDBType, [this](const QString& s) { ShowProgress(s); });
}
