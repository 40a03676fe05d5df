#include "pdfexport/clsPDFCreator.h"

#include <QFile>
#include <QTimer>

#include "common/PrintSpool.h"
#include "common/platform/Instance.h"
#include "common/platform/WindowTitles.h"
#include "pdfexport/ExportFile.h"

namespace tessaro {

namespace {
const QString kName = QString::fromLatin1(spool::kPrinterName);
}

clsPDFCreator::clsPDFCreator(QObject* parent) : QObject(parent) {}

clsPDFCreator::~clsPDFCreator() {
    (void)cClose();
}

bool clsPDFCreator::cProgramIsRunning() const {
    if (Started()) return true;
    platform::InstanceLock probe(kName);
    const auto r = probe.TryLock();
    return r == platform::InstanceLock::Result::HeldByOther;
}

bool clsPDFCreator::cStart(const QString& sParams, bool bForce) {
    (void)sParams;
    if (Started()) return true;
    m_lock = std::make_unique<platform::InstanceLock>(kName);
    const auto r = m_lock->TryLock();
    if (r == platform::InstanceLock::Result::HeldByOther ||
        (r == platform::InstanceLock::Result::Unavailable && !bForce)) {
        m_lock.reset();
        return false;
    }
    m_window = new platform::TitledWindow(kName, this);
    m_bStopped = true;
    return true;
}

void clsPDFCreator::cClearCache() {
    for (const QString& s : spool::Jobs()) QFile::remove(s);
}

void clsPDFCreator::cPrinterStop(bool bStop) {
    m_bStopped = bStop;
    if (bStop || !Started() || m_bBusy) return;
    m_bBusy = true;
    QTimer::singleShot(0, this, &clsPDFCreator::Convert);
}

void clsPDFCreator::Convert() {
    m_bBusy = false;
    if (m_bStopped || !Started()) return;
    QString sJob;
    for (const QString& s : spool::Jobs())
        if (!m_done.contains(s)) {
            sJob = s;
            break;
        }
    // A released queue without a job waits for one, as a printer does.
    if (sJob.isEmpty()) return;
    m_done.insert(sJob);
    ExportResult res;
    {
        // The job is read where it lies, a page at a time; its size and page count are checked
        // before anything of it is trusted.
        // Only a regular file of this user, never through a link, and never waiting on a FIFO.
        QFile f;
        QString sWhy;
        if (spool::OpenOwnFile(sJob, f, &sWhy))
            res = WriteExport(f, m_options.AutosaveDirectory, m_options.AutosaveFilename,
                              m_options.AutosaveFormat);
        else
            res = {kNoJob, QStringLiteral("The print job \"%1\" cannot be opened: %2.").arg(sJob, sWhy), {}};
    }
    QFile::remove(sJob);
    if (res.nError == kOk) {
        emit eReady();
    } else {
        m_error = {res.nError, res.sDescription};
        emit eError();
    }
}

bool clsPDFCreator::cClose() {
    if (!Started()) return false;
    delete m_window;
    m_window = nullptr;
    m_lock.reset();
    return true;
}

}  // namespace tessaro
