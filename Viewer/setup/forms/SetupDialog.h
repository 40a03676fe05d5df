#pragma once
// The frame both setup dialogs share: the pages under a tab strip, shown and enabled by the current
// user's class; F1 and the two hidden keys; OK (field checks, every Apply, every setting saved) and
// Cancel; the layout; the archive-folder, rebuild and demo commands; and the groups' bound controls
// (SetupBindings.h), with the field checks of their text boxes.
//
// A dialog builds its pages and groups in its constructor and ends it with FinishBuild; it says
// which tabs it has, when a page is shown and enabled, what its hidden keys do and how its groups
// are loaded and applied.
#include <QDialog>
#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "Viewer/setup/forms/SetupBindings.h"
#include "Viewer/setup/forms/SetupHost.h"

class QFrame;
class QLineEdit;
class QPushButton;
class QTabBar;
class ValidateOnLeave;
class clsVarCtrl;

class SetupDialog : public QDialog {
    Q_OBJECT

public:
    // What the dialog reaches beyond itself, injected (an empty entry does nothing): the program's
    // part (the opener adds what the main window does; tests answer themselves), the service-code
    // question over owner with its caption's text number and most characters (nothing when
    // cancelled), the rebuild window (modal over owner) and the demo switch of the live beds.
    struct Ports {
        setupdlg::Host host;
        std::function<std::optional<QString>(TextNo caption, int nLength, QWidget* owner)> askServiceCode;
        std::function<void(QWidget* owner)> runRebuild;
        std::function<void()> startDemo;
    };
    // SetupHost() and the real windows.
    [[nodiscard]] static Ports RealPorts();

    ~SetupDialog() override;

    // Prepare, then the modal loop.
    void Form_ShowEx();
    // Form_Load and the pages enabled by the current class, without the modal loop.
    virtual void Prepare();

    void Form_Load();
    void InitTabs();
    void tabMain_Click();
    void EnableByUserClass();
    // A key the form sees before its controls: true when it was taken (F1, the hidden keys).
    bool Form_KeyDown(int nKey, Qt::KeyboardModifiers modifiers);
    void cmdOK_Click();
    void cmdCancel_Click();
    void Form_Resize();

    virtual void ShowAllGroups() = 0;
    virtual void ApplyAllGroups() = 0;

    void cmdBrowseDBPath_Click();
    void cmdReBuildDB_Click();
    void cmdDemo_Click();

    bool bOK = false;
    int32_t nToBeDone = 0;

    QTabBar* tabMain;
    QFrame* fraTabBox;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;

    // The archive folder and its commands, built by the dialog on its page.
    QLineEdit* txtDBPath = nullptr;
    QPushButton* cmdBrowseDBPath = nullptr;
    QPushButton* cmdReBuildDB = nullptr;
    QPushButton* cmdDemo = nullptr;

protected:
    // A page or a frame button: its object name and its caption's text number.
    struct Named {
        const char* name;
        TextNo caption;
    };
    struct Frame {
        setupbind::Dialog dialog;
        const char* name;  // the form's object name
        int nInnerWidth;   // twips
        int nInnerHeight;
        std::vector<Named> pages;  // in tab order; each page's tag is its name
        // The frame's buttons after OK and Cancel, each left of the one before.
        std::vector<Named> moreButtons;
        // The service-code question: its window caption and the most characters of the code.
        TextNo codeCaption;
        int nCodeLength;
    };
    SetupDialog(const Frame& frame, QWidget* parent, Ports ports);

    [[nodiscard]] QFrame* Page(const char* sTag) const;
    [[nodiscard]] QPushButton* FrameButton(const char* sName) const;
    // Connects the commands, excludes the buttons that run no field check, lets the form see
    // every key and fixes the size. The constructor's last step.
    void FinishBuild(std::initializer_list<QWidget*> uncheckedButtons);

    [[nodiscard]] const QList<QFrame*>& Pages() const { return m_pages; }
    // The tabs' keys in their order.
    [[nodiscard]] virtual std::vector<QString> TabKeys() const = 0;
    // Whether the page of the selected tab shows its contents at nClass.
    [[nodiscard]] virtual bool PageShown(const QString& sTag, int32_t nClass) const;
    // The lowest class that may change the page's settings.
    [[nodiscard]] virtual int32_t PageClass(const QString& sTag) const = 0;
    // The groups' Init procedures in their order.
    virtual void InitAllGroups() = 0;
    // What the load resets besides bOK and nToBeDone.
    virtual void ResetResults() {}
    // After every setting was saved at OK, before the dialog closes.
    virtual void AfterSave() {}
    virtual void ServiceKey() = 0;
    virtual void MonitorLinkKey() = 0;
    // After the class was raised: the pages enabled and shown again.
    void ShowServiceLevel();

    // The bound controls below group (SetupBindings.h); InitGroup also readies their field checks.
    void InitGroup(QWidget* group);
    // Watches the bound text boxes below group with their field checks (in the order of the table).
    void CheckBoundTexts(QWidget* group);
    [[nodiscard]] bool ApplyGroup(QWidget* group);

    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

    ValidateOnLeave* m_guard;
    Ports m_ports;
    // The service-code question of this dialog.
    [[nodiscard]] std::optional<QString> AskServiceCode();
    // The rebuild window over this dialog.
    [[nodiscard]] std::function<void()> Rebuild();

private:
    setupbind::Dialog m_dialog;
    int m_nInnerWidth;
    int m_nInnerHeight;
    TextNo m_codeCaption;
    int m_nCodeLength;
    QList<QFrame*> m_pages;
    QList<QPushButton*> m_frameButtons;  // from the right
    std::vector<std::pair<QWidget*, TextNo>> m_captions;
    std::vector<std::pair<const setupbind::Binding*, std::unique_ptr<clsVarCtrl>>> m_checks;
};
