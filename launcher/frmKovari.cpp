/*
 * Shows the fixed-size launcher window and passes its button presses to kovari::Launcher, whose
 * two ports it fills with the language dialog and the real program start. The constructor does the
 * setup in order: buttons, ports, then fonts. The background is drawn once into a pixmap that each
 * paint copies.
 */
#include "launcher/frmKovari.h"

#include <QDir>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScreen>
#include <cmath>

#include "launcher/frmLang.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 360;
constexpr int kButtonWidth = 260;
constexpr int kButtonHeight = 44;

// The window's picture: a calm blue field with a trace across it and the product's name.
QPixmap Background() {
    QPixmap pic(kWidth, kHeight);
    QPainter p(&pic);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, kWidth, kHeight);
    sky.setColorAt(0.0, QColor(18, 52, 96));
    sky.setColorAt(1.0, QColor(62, 128, 170));
    p.fillRect(pic.rect(), sky);
    QPainterPath trace;
    for (int x = 0; x <= kWidth; x += 4) {
        // The curve swings at most 14 + 6 = 20 around 309.6, so it stays between about 289 and
        // 330, below the last button's end at 288.
        const double y = kHeight * 0.86 + 14 * std::sin(x / 23.0) + 6 * std::sin(x / 7.0);
        if (x == 0)
            trace.moveTo(x, y);
        else
            trace.lineTo(x, y);
    }
    p.setPen(QPen(QColor(255, 255, 255, 90), 2));
    p.drawPath(trace);
    QFont title(QStringLiteral("Sans Serif"), 30, QFont::Bold);
    p.setFont(title);
    p.setPen(QColor(255, 255, 255, 230));
    // The title area is 320 wide and ends at x = 352, exactly where the buttons begin.
    p.drawText(QRect(32, 36, kWidth - kButtonWidth - 60, 60), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Calvora"));
    return pic;
}

}  // namespace

frmKovari::frmKovari(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint),
      launcher(QDir::currentPath(), {}),
      m_background(Background()) {
    setWindowTitle(QStringLiteral("Install"));
    setFixedSize(kWidth, kHeight);
    setBackgroundRole(QPalette::Window);  // the desktop's colour under the picture
    const int x = kWidth - kButtonWidth - 28;
    for (size_t i = 0; i < cmdSetup.size(); ++i) {
        auto* b = new QPushButton(QLatin1String(kovari::kSetupButtons[i].sCaption), this);
        b->setObjectName(QStringLiteral("cmdSetup%1").arg(i));
        // The buttons' tops lie at 120, 182 and 244, a step of 44 + 18.
        b->setGeometry(x, 120 + static_cast<int>(i) * (kButtonHeight + 18), kButtonWidth, kButtonHeight);
        const int nIndex = static_cast<int>(i);
        connect(b, &QPushButton::clicked, this, [this, nIndex] { cmdSetup_Click(nIndex); });
        cmdSetup[i] = b;
    }
    // The launcher was built with empty ports because these calls need the finished window; until
    // they are set, no setup can start.
    launcher.ports.askLanguage = [this](const QString& sLangFile) { return AskLanguage(sLangFile); };
    launcher.ports.start = [](const QString& sProgram, const QString& sFolder) {
        return kovari::StartSetup(sProgram, sFolder);
    };
    // Comes after the buttons are created, since AdjustFont reaches only children that already
    // exist.
    AdjustFont(this);
}

void frmKovari::AdjustFont(QWidget* frm) {
    const kovari::FontSettings s = kovari::ReadFontSettings();
    if (s.sName.isEmpty()) return;
    frm->setFont(kovari::ApplyFontSettings(frm->font(), s));
    // Each child's own font is the starting point, so whatever the settings leave open stays as it
    // was for that widget.
    for (QWidget* w : frm->findChildren<QWidget*>()) w->setFont(kovari::ApplyFontSettings(w->font(), s));
}

void frmKovari::cmdSetup_Click(int nIndex) {
    m_lastOutcome = launcher.cmdSetup_Click(nIndex);
}

bool frmKovari::AskLanguage(const QString& sLangFile) {
    frmLang dlg(this);
    dlg.sLangFile = sLangFile;
    dlg.exec();
    // The answer is read from the dialog's own flag after exec() returns, not from exec()'s
    // result.
    return dlg.bOK;
}

void frmKovari::paintEvent(QPaintEvent* event) {
    QWidget::paintEvent(event);
    QPainter p(this);
    p.drawPixmap(0, 0, m_background);
}

void frmKovari::showEvent(QShowEvent* event) {
    // Centres on the first show only, so a window that is hidden and shown again stays where the
    // user moved it.
    if (!m_bCentred) {
        m_bCentred = true;
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            move(screen->availableGeometry().center() - rect().center());
    }
    QWidget::showEvent(event);
}
