#pragma once
// The borderless window with the product's branding: the splash shown while the viewer starts,
// whose message line shows the progress of work done meanwhile (a database rebuild), and which can
// also serve as an about box that any click or key closes.
#include <QFrame>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>

class QLabel;

// The branding the window shows (the application object's members); colours are red + 256 x green
// + 65536 x blue.
struct AboutBranding {
    QString sProductName;
    QString sCopyright;
    QString sCompanyName;
    QString sWWW;
    QString sEmail;
    QString sWarning;
    QString sLogoFile;
    uint32_t nBackColor = 0xFFFFFF;
    uint32_t nForeColor = 0;
};

class frmAbout final : public QFrame {
    Q_OBJECT

public:
    explicit frmAbout(QWidget* parent = nullptr);

    // Fills the window from the branding; the mode goes back to the splash.
    void Form_Load(const AboutBranding& branding);
    // Loads the window, centres it, shows it without blocking other windows, paints it and waits
    // nDelay milliseconds, or until bStop says the wait is over. The window stays shown until its
    // owner closes it.
    void Form_Show(int32_t nDelay, const AboutBranding& branding, const std::function<bool()>& bStop = {});
    // 0 splash (clicks and keys do nothing), 1 about box (any click or key closes the window).
    void SetRunMode(int32_t nMode) { m_nMode = nMode; }
    [[nodiscard]] int32_t RunMode() const { return m_nMode; }

    QLabel* imgLogo;
    std::array<QLabel*, 7> lbls{};  // lbls[1] .. lbls[6]; lbls[0] is unused
    QLabel* lblMsg;                 // the message line others write to while the window is shown

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int32_t m_nMode = 0;
};
