#pragma once
// The PDF printer program Tessaro drives, here a part of Tessaro itself: while started it owns the
// printer "PDFCreator" (its instance lock and a window of that title, so the viewer sees it
// running), and when its queue is released it turns the oldest spooled job into the export file
// its options name. Its events come from the event loop, never from inside the call that caused
// them, as an outside program's would.
#include <QObject>
#include <QSet>
#include <QString>
#include <memory>

namespace platform {
class InstanceLock;
class TitledWindow;
}  // namespace platform

namespace tessaro {

struct PDFCreatorOptions {
    QString AutosaveDirectory;
    QString AutosaveFilename;
    int UseAutosave = 0;
    int UseAutosaveDirectory = 0;
    int AutosaveFormat = 0;
};

struct PDFCreatorError {
    int32_t Number = 0;
    QString Description;
};

class clsPDFCreator final : public QObject {
    Q_OBJECT
public:
    explicit clsPDFCreator(QObject* parent = nullptr);
    ~clsPDFCreator() override;

    // The program runs already (another process holds the printer).
    [[nodiscard]] bool cProgramIsRunning() const;
    void cVisible(bool bVisible) { m_bVisible = bVisible; }
    // Takes the printer; false when another process holds it. The parameter text is kept for the
    // record; a forced start takes over a lock that no running process holds.
    bool cStart(const QString& sParams, bool bForce);
    [[nodiscard]] PDFCreatorOptions cOptions() const { return m_options; }
    void cSetOptions(const PDFCreatorOptions& options) { m_options = options; }
    // Empties the queue of jobs spooled before this run (they belong to no export).
    void cClearCache();
    // False releases the queue: the oldest job is converted and eReady or eError follows; true holds it.
    void cPrinterStop(bool bStop);
    bool cClose();
    [[nodiscard]] PDFCreatorError cError() const { return m_error; }
    [[nodiscard]] bool Started() const { return m_window != nullptr; }

signals:
    void eReady();
    void eError();

private:
    void Convert();

    std::unique_ptr<platform::InstanceLock> m_lock;
    platform::TitledWindow* m_window = nullptr;
    PDFCreatorOptions m_options;
    PDFCreatorError m_error;
    QSet<QString> m_done;  // jobs already taken, so a held "Go" converts one job once
    bool m_bVisible = false;
    bool m_bStopped = true;
    bool m_bBusy = false;
};

}  // namespace tessaro
