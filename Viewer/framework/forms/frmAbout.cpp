/*
 * Shows a frameless window with logo, product texts and a message line in the middle of the
 * screen. The constructor fixes the layout; Form_Show fills in the branding through Form_Load,
 * shows the window and waits, but does not close it when the wait ends. One event filter takes the
 * clicks and keys of the window and its labels, and m_nMode decides whether they close it.
 */
#include "Viewer/framework/forms/frmAbout.h"

#include <QEvent>
#include <QLabel>
#include <QPixmap>

#include "common/forms/FormHelpers.h"
#include "common/funlib/Files.h"
#include "common/funlib/PlainFile.h"
#include "common/funlib/Tick.h"
#include "common/mdlDefine.h"

namespace {

using mdlFunLib::TwipsToPixels;

// Sizes and positions are in twips; at 15 twips a pixel (96 dpi) the window is 472 by 371 pixels.
constexpr int kWidth = 7080;
constexpr int kHeight = 5565;

// Red is in the lowest byte, then green, then blue: 0x0000FF is red and 0xFF0000 is blue.
QColor ColorOf(uint32_t n) {
    return {static_cast<int>(n & 0xFF), static_cast<int>((n >> 8) & 0xFF),
            static_cast<int>((n >> 16) & 0xFF)};
}

}  // namespace

frmAbout::frmAbout(QWidget* parent)
    : QFrame(parent, Qt::SplashScreen | Qt::FramelessWindowHint),
      imgLogo(new QLabel(this)),
      lblMsg(new QLabel(this)) {
    setObjectName(QStringLiteral("frmAbout"));
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setLineWidth(2);
    setFixedSize(TwipsToPixels(kWidth), TwipsToPixels(kHeight));
    setAutoFillBackground(true);
    setFocusPolicy(Qt::StrongFocus);
    imgLogo->setObjectName(QStringLiteral("imgLogo"));
    imgLogo->setGeometry(TwipsToPixels(480), TwipsToPixels(360), TwipsToPixels(6015), TwipsToPixels(1575));
    imgLogo->setScaledContents(true);
    // Entry 0 only fills the place, so that the index equals the label's number, which starts at
    // 1.
    static const int tops[7] = {0, 2160, 2760, 3120, 3480, 3720, 4200};
    for (int i = 1; i <= 6; ++i) {
        lbls[i] = new QLabel(this);
        lbls[i]->setObjectName(QStringLiteral("lbls%1").arg(i));
        lbls[i]->setTextFormat(Qt::PlainText);
        lbls[i]->move(TwipsToPixels(360), TwipsToPixels(tops[i]));
    }
    // The warning wraps inside a fixed area, so Form_Load leaves it out when it fits the other
    // labels to their texts.
    lbls[6]->setWordWrap(true);
    lbls[6]->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lbls[6]->setGeometry(TwipsToPixels(360), TwipsToPixels(4200), TwipsToPixels(6255), TwipsToPixels(1215));
    lblMsg->setObjectName(QStringLiteral("lblMsg"));
    lblMsg->setTextFormat(Qt::PlainText);
    // The message line changes while the window is shown, so it takes the width to the right edge.
    lblMsg->setGeometry(TwipsToPixels(360), TwipsToPixels(3960), TwipsToPixels(kWidth - 2 * 360),
                        TwipsToPixels(240));
    installEventFilter(this);
    // Reaches only the children that exist by now, so a widget added to the constructor must be
    // created above this line.
    for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);
}

void frmAbout::Form_Load(const AboutBranding& b) {
    QPalette pal = palette();
    pal.setColor(QPalette::Window, ColorOf(b.nBackColor));
    setPalette(pal);
    lbls[1]->setText(b.sProductName);
    lbls[2]->setText(QStringLiteral("V") + conVersion);
    lbls[3]->setText(b.sCopyright + u' ' + b.sCompanyName);
    lbls[4]->setText(b.sWWW);
    lbls[5]->setText(b.sEmail);
    lbls[6]->setText(b.sWarning);
    imgLogo->clear();
    // The logo of the program folder, only the regular file at its name (never through a link).
    QPixmap logo;
    // A file that is missing or is no readable picture leaves the logo empty, and the window still
    // opens.
    if (const auto bytes = mdlFunLib::ReadPlainFile(b.sLogoFile); bytes && logo.loadFromData(*bytes))
        imgLogo->setPixmap(logo);
    lblMsg->clear();
    // In mode 0 the event filter swallows clicks and keys without closing the window.
    m_nMode = 0;

    // The common font is set first and the two larger bold ones after it, so that they are not
    // overwritten. adjustSize comes last because it measures each text in its final font.
    mdlFunLib::SetFormFont(this);
    QFont f = lbls[1]->font();
    f.setBold(true);
    f.setPointSize(24);
    lbls[1]->setFont(f);
    f = lbls[2]->font();
    f.setBold(true);
    f.setPointSize(12);
    lbls[2]->setFont(f);
    for (int i = 1; i <= 5; ++i) lbls[i]->adjustSize();

    for (QLabel* l : findChildren<QLabel*>()) {
        if (l == imgLogo) continue;
        QPalette lp = l->palette();
        lp.setColor(QPalette::WindowText, ColorOf(b.nForeColor));
        l->setPalette(lp);
        // Without a fill of its own, a label lets the window's background colour show through.
        l->setAutoFillBackground(false);
    }
}

void frmAbout::Form_Show(int32_t nDelay, const AboutBranding& branding, const std::function<bool()>& bStop) {
    Form_Load(branding);
    // Centred in twips, then converted: on a screen 28800 twips wide, (28800 - 7080) / 2 = 10860,
    // or 724 pixels at 15 twips each.
    move(TwipsToPixels((mdlFunLib::ScreenWidthTwips() - kWidth) / 2),
         TwipsToPixels((mdlFunLib::ScreenHeightTwips() - kHeight) / 2));
    show();
    // Paints at once instead of waiting for the event loop, so the window is complete before the
    // delay starts.
    repaint();
    // Events run while waiting so that the window stays painted; clicks and keys do nothing in
    // the splash mode.
    mdlFunLib::Delay(nDelay, true, bStop);
}

bool frmAbout::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type t = event->type();
    if (t == QEvent::MouseButtonPress || t == QEvent::KeyPress) {
        if (m_nMode == 1) close();
        // The event is taken in either mode, so no label or the window itself acts on it.
        return true;
    }
    return QFrame::eventFilter(watched, event);
}
