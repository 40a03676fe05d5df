/*
 * Runs the export side of a handshake held in shared settings. Form_Load takes the instance lock,
 * clears old answers and starts the PDF printer; "Ready" in Info then invites a job. A timer polls
 * Info for "Go" and releases the printer's queue, and the printer's events answer with "Success",
 * or with "Fail" and a reason in Error. Form_Unload undoes this in an order that keeps a late
 * result and the next instance's values intact.
 */
#include "pdfexport/frmTessaro.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGroupBox>
#include <QListWidget>
#include <QLocale>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

#include "common/PrintSpool.h"
#include "common/funlib/Settings.h"
#include "common/funlib/Tick.h"
#include "common/platform/Clock.h"
#include "common/platform/Instance.h"
#include "common/platform/Paths.h"
#include "common/platform/WindowTitles.h"
#include "common/vb/Convert.h"
#include "pdfexport/clsPDFCreator.h"

namespace tessaro {

namespace {

const QString kApp = QString::fromLatin1(spool::kTessaro);
const QString kSection = QString::fromLatin1(spool::kHandshakeSection);

// A whole number from its text, to the nearest integer (halves to even).
int32_t WholeOf(const QString& s) {
    // Example: "2.5" gives 2 and "3.5" gives 4.
    return static_cast<int32_t>(std::nearbyint(vb::Val(s)));
}

}  // namespace

frmTessaro::frmTessaro(QWidget* parent) : QWidget(parent) {
    setWindowTitle(kApp);
    fraInfo = new QGroupBox(QStringLiteral("Information"), this);
    lstInfo = new QListWidget(fraInfo);
    auto* inner = new QVBoxLayout(fraInfo);
    inner->addWidget(lstInfo);
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(fraInfo);
    resize(480, 320);
    tmrTaskRun = new QTimer(this);
    // A "Go" is noticed after about a tenth of a second while the event loop runs.
    tmrTaskRun->setInterval(100);
    connect(tmrTaskRun, &QTimer::timeout, this, &frmTessaro::TaskRun);
}

frmTessaro::~frmTessaro() {
    // Covers a window destroyed without a close event. Without m_instance the form never loaded or
    // was refused, and unloading would wipe the values of the instance that is running.
    if (!m_bUnloaded && m_instance) Form_Unload();
}

bool frmTessaro::Form_Load() {
    m_instance = std::make_unique<platform::InstanceLock>(kApp);
    // This comes before any SetInfo, since the settings belong to whoever holds the lock. Only a
    // lock held by another process refuses the start; other results go on.
    if (m_instance->TryLock() == platform::InstanceLock::Result::HeldByOther) {
        m_instance.reset();
        return false;
    }
    m_title = new platform::TitledWindow(kApp, this);
    // Queued: the close runs the close delay's event loop and takes the title away, which must not
    // happen inside the title's own request handler.
    connect(
        m_title, &platform::TitledWindow::closeRequested, this, [this] { (void)close(); },
        Qt::QueuedConnection);
    setVisible(WholeOf(GetInfo(QStringLiteral("nFormVisible"), QStringLiteral("0"))) != 0);
    nCLoseDelay = WholeOf(GetInfo(QStringLiteral("nCLoseDelay"), QStringLiteral("200")));
    // Answers left from an earlier run are cleared before the printer starts, so that nobody takes
    // them for this run's.
    SetInfo(QStringLiteral("Info"), QString());
    SetInfo(QStringLiteral("Error"), QString());
    tmrTaskRun->stop();
    PrintPDF_Init();
    return true;
}

void frmTessaro::SetInfo(const QString& sKey, const QString& sValue) {
    // The setting is the message to the other side; the list line below is just a log for the
    // window.
    mdlFunLib::MySaveSetting(kApp, kSection, sKey, sValue);
    const QString sNow = QLocale().toString(platform::clock().Now(), QLocale::ShortFormat);
    lstInfo->addItem(sNow + QStringLiteral(", ") + sKey + QStringLiteral(", ") + sValue);
    lstInfo->scrollToBottom();
}

QString frmTessaro::GetInfo(const QString& sKey, const QString& sDefault) {
    return mdlFunLib::MyGetSetting(kApp, kSection, sKey, sDefault);
}

void frmTessaro::PrintPDF_Init() {
    bPDFStarted = false;
    const bool bVisible = WholeOf(GetInfo(QStringLiteral("nVisible"), QStringLiteral("0"))) != 0;
    // Without values the file is "temppdf" in the program folder; the name alone is kept, since a
    // name is never allowed to carry a folder.
    const QString sFileName = GetInfo(QStringLiteral("sFileName"), QStringLiteral("temppdf"));
    const QString sExportPath = GetInfo(QStringLiteral("sExportPath"), platform::ProgramFolder());
    const int nExportFormat = WholeOf(GetInfo(QStringLiteral("nExportFormat"), QStringLiteral("0")));
    myPDFCreator = new clsPDFCreator(this);
    connect(myPDFCreator, &clsPDFCreator::eReady, this, &frmTessaro::myPDFCreator_eReady);
    connect(myPDFCreator, &clsPDFCreator::eError, this, &frmTessaro::myPDFCreator_eError);
    if (myPDFCreator->cProgramIsRunning()) {
        // The reason first, as with every failure: a viewer that sees "Fail" finds it there.
        SetInfo(QStringLiteral("Error"), QStringLiteral("ProgramIsRunning"));
        SetInfo(QStringLiteral("Info"), QStringLiteral("Fail"));
        bPDFStarted = false;
        return;
    }
    myPDFCreator->cVisible(bVisible);
    const QString sParams = QStringLiteral("/NoProcessingAtStartup");
    if (!myPDFCreator->cStart(sParams, false)) {
        // The first try also gives up when the lock is unavailable; the forced one goes on in that
        // case, but still refuses a printer held by another process.
        if (!myPDFCreator->cStart(sParams, true)) return;
        myPDFCreator->cVisible(bVisible);
    }
    PDFCreatorOptions options = myPDFCreator->cOptions();
    // The queue is emptied before "Ready" is set: a job spooled in reply to "Ready" would
    // otherwise be deleted with the old ones.
    myPDFCreator->cClearCache();
    bPDFStarted = true;
    options.AutosaveDirectory = sExportPath;
    options.AutosaveFilename = sFileName;
    options.UseAutosave = 1;
    options.UseAutosaveDirectory = 1;
    options.AutosaveFormat = nExportFormat;
    // cOptions returned a copy, so the changes take effect only with this call, which must also
    // come before "Ready".
    myPDFCreator->cSetOptions(options);
    SetInfo(QStringLiteral("Info"), QStringLiteral("Ready"));
    tmrTaskRun->start();
}

void frmTessaro::TaskRun() {
    // Info stays "Go" until a result replaces it, so several ticks may release the queue. The
    // printer ignores a release while one is pending and never takes the same job twice; a job
    // that arrives after "Go" is found by a later tick.
    if (GetInfo(QStringLiteral("Info"), QString()) == u"Go") PrintPDF_Start();
}

void frmTessaro::PrintPDF_Start() {
    if (myPDFCreator) myPDFCreator->cPrinterStop(false);
}

void frmTessaro::myPDFCreator_eReady() {
    // The queue is held before the result is announced, so a job spooled in answer to it waits for
    // the next "Go".
    myPDFCreator->cPrinterStop(true);
    SetInfo(QStringLiteral("Info"), QStringLiteral("Success"));
}

void frmTessaro::myPDFCreator_eError() {
    const PDFCreatorError e = myPDFCreator->cError();
    // Example: a three-page job sent to JPEG gives "Error[4]: A JPEG file holds one page; the
    // print job has 3."
    SetInfo(QStringLiteral("Error"),
            QStringLiteral("Error[") + QString::number(e.Number) + QStringLiteral("]: ") + e.Description);
    SetInfo(QStringLiteral("Info"), QStringLiteral("Fail"));
}

void frmTessaro::PrintPDF_Over() {
    if (bPDFStarted && myPDFCreator) {
        // Events keep running while waiting, so a job that finishes now is still reported.
        mdlFunLib::Delay(std::max(0, nCLoseDelay), true);
        (void)myPDFCreator->cClose();
    }
    // Events still queued are delivered while the printer object exists; after cClose a pending
    // conversion returns without touching a job.
    QCoreApplication::processEvents();
    delete myPDFCreator;
    myPDFCreator = nullptr;
}

void frmTessaro::Form_Unload() {
    // Set first, because the wait in PrintPDF_Over runs events: a second close request during it
    // must not unload again.
    m_bUnloaded = true;
    tmrTaskRun->stop();
    PrintPDF_Over();
    // Cleared after the wait, since a job that finishes during it still writes its result here.
    SetInfo(QStringLiteral("Info"), QString());
    SetInfo(QStringLiteral("Error"), QString());
    if (m_title) m_title->deleteLater();
    m_title = nullptr;
    // The lock goes after the settings are cleared; released earlier, it would let a new instance
    // start and have its "Ready" erased.
    m_instance.reset();
    emit finished();
}

void frmTessaro::closeEvent(QCloseEvent* event) {
    if (!m_bUnloaded && m_instance) Form_Unload();
    event->accept();
}

}  // namespace tessaro
