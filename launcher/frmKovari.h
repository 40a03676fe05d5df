#pragma once
// The launcher's window: three buttons, each starting the setup program of one folder of the
// installation medium; the viewer's setup asks for the language first when the medium lists them.
#include <QPixmap>
#include <QString>
#include <QWidget>
#include <array>

#include "launcher/KovariLogic.h"

class QPushButton;

class frmKovari final : public QWidget {
    Q_OBJECT

public:
    // The medium's base folder is the current folder at the start.
    explicit frmKovari(QWidget* parent = nullptr);

    // Applies the "Common" font settings to a window and every control on it.
    static void AdjustFont(QWidget* frm);

    std::array<QPushButton*, 3> cmdSetup{};
    void cmdSetup_Click(int nIndex);
    // What the last press did.
    [[nodiscard]] kovari::Outcome LastOutcome() const { return m_lastOutcome; }

    // The buttons' steps; tests point the ports elsewhere and change the base folder.
    kovari::Launcher launcher;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // The modal language dialog over the list file; true on OK.
    bool AskLanguage(const QString& sLangFile);

    QPixmap m_background;
    kovari::Outcome m_lastOutcome = kovari::Outcome::NoButton;
    bool m_bCentred = false;
};
