#pragma once
// Tessaro's window: the handshake with the viewer through the settings store (application
// "Tessaro", section "PDFCreator"), the PDF printer it starts and closes, and a running record of
// every value it writes. The viewer finds and closes it by its title "Tessaro".
#include <QWidget>

class QGroupBox;
class QListWidget;
class QTimer;

namespace platform {
class InstanceLock;
class TitledWindow;
}  // namespace platform

namespace tessaro {

class clsPDFCreator;

class frmTessaro final : public QWidget {
    Q_OBJECT
public:
    explicit frmTessaro(QWidget* parent = nullptr);
    ~frmTessaro() override;

    // Form_Load: false when another Tessaro runs (this one then ends at once, writing nothing).
    bool Form_Load();

    void SetInfo(const QString& sKey, const QString& sValue);
    [[nodiscard]] static QString GetInfo(const QString& sKey, const QString& sDefault);

    void TaskRun();
    void PrintPDF_Init();
    void PrintPDF_Start();
    void PrintPDF_Over();

    QGroupBox* fraInfo;
    QListWidget* lstInfo;
    QTimer* tmrTaskRun;
    clsPDFCreator* myPDFCreator = nullptr;
    bool bPDFStarted = false;
    int32_t nCLoseDelay = 200;

signals:
    // After Form_Unload: the program ends.
    void finished();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void myPDFCreator_eReady();
    void myPDFCreator_eError();
    void Form_Unload();

    std::unique_ptr<platform::InstanceLock> m_instance;
    platform::TitledWindow* m_title = nullptr;
    bool m_bUnloaded = false;
};

}  // namespace tessaro
