/*
 * Shows a modal message and returns the button chosen. Prepare measures the text, has
 * MsgBoxLayoutFor work out positions in twips and applies them in pixels; exec then runs until
 * Answer or reject calls done. The answer lives in m_nResult, which Prepare presets to the value
 * for closing without a button, so Prepare must come before exec. Key presses reach MsgBoxKey
 * through the event filter before the buttons handle them.
 */
#include "common/forms/frmMsgBox.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStringList>
#include <QStyle>
#include <algorithm>
#include <climits>

#include "common/forms/FormHelpers.h"
#include "common/funlib/ErrorLog.h"
#include "common/funlib/Values.h"
#include "common/mdlDefine.h"

namespace {

using mdlFunLib::PixelsToTwips;
using mdlFunLib::TwipsToPixels;

// The window frame around the designed area (title bar and borders), in twips.
constexpr int kFrameWidth = 90;
// Prepare takes both frame sizes off the form's size, because setFixedSize sets the area inside
// the window frame.
constexpr int kFrameHeight = 450;

QStyle::StandardPixmap IconFor(int nIconId) {
    switch (nIconId) {
        case 901:
            return QStyle::SP_MessageBoxCritical;
        case 902:
            return QStyle::SP_MessageBoxQuestion;
        case 903:
            return QStyle::SP_MessageBoxWarning;
        default:
            return QStyle::SP_MessageBoxInformation;
    }
}

// A word wider than the label (a long path) may break anywhere, so that it wraps instead of
// running past the label's edge: a zero-width space after each of its characters lets it.
QString BreakLongWords(const QString& text, const QFontMetrics& fm, int width) {
    QString out;
    out.reserve(text.size());
    qsizetype start = 0;
    // Copies the word from start up to end, unchanged if it fits the width, otherwise with break
    // points between its characters.
    auto flush = [&](qsizetype end) {
        const QString word = text.mid(start, end - start);
        if (fm.horizontalAdvance(word) <= width) {
            out += word;
            return;
        }
        for (qsizetype i = 0; i < word.size(); ++i) {
            out += word[i];
            // Keep surrogate pairs together.
            if (i + 1 < word.size() && !word[i + 1].isLowSurrogate()) out += QChar(0x200B);
        }
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u' ' || text[i] == u'\n') {
            flush(i);
            // The space or line feed is copied as it is, so existing line breaks survive.
            out += text[i];
            start = i + 1;
        }
    }
    // The last word has no separator after it and would be lost without this call.
    flush(text.size());
    return out;
}

}  // namespace

MsgBoxLayout MsgBoxLayoutFor(int nStyle, const MsgBoxMeasure& m) {
    MsgBoxLayout lay;
    // The style is read in groups of four bits: the lowest choose the buttons, the next the icon,
    // and the third the starting focus, where zero in a Yes/No box means No.
    lay.bYesNo = (nStyle & 0xF) == msgbox::kYesNo;
    lay.nResult = lay.bYesNo ? msgbox::kNo : msgbox::kOK;
    lay.bFocusNo = lay.bYesNo && (nStyle & 0xF00) == 0;
    switch (nStyle & 0xF0) {
        case msgbox::kCritical:
            lay.nIconId = 901;
            break;
        case msgbox::kQuestion:
            lay.nIconId = 902;
            break;
        case msgbox::kExclamation:
            lay.nIconId = 903;
            break;
        default:
            lay.nIconId = 904;
            break;
    }
    // A one-line text stands in the middle of the icon's band.
    lay.nLabelTop = 240;
    // A label 225 high moves down by 75 to 315; the buttons then start at 375 + 315 + 120 = 810
    // and the form is 375 + 810 + 600 = 1785 high.
    if (m.nLabelHeight < kMsgButtonHeight) lay.nLabelTop += (kMsgButtonHeight - m.nLabelHeight) / 2;
    lay.nButtonsTop = std::max(m.nLabelHeight, kMsgButtonHeight) + lay.nLabelTop + 120;
    lay.nFormHeight = kMsgButtonHeight + lay.nButtonsTop + 600;
    // The text width is held between the minimum and the label's width. For 3000 the form is 960 +
    // 3000 + 240 = 4200 wide, Yes starts at 2100 - 1215 - 120 = 765 and No at 2220, which leaves a
    // gap of 240 between them.
    const int w = mdlFunLib::LimitVar(m.nTextWidth, kMsgMinTextWidth, kMsgLabelWidth);
    lay.nFormWidth = kMsgLabelLeft + w + 240;
    lay.nYesLeft = lay.nFormWidth / 2 - kMsgButtonWidth - 120;
    lay.nNoLeft = lay.nFormWidth / 2 + 120;
    lay.nOKLeft = (lay.nFormWidth - kMsgButtonWidth) / 2;
    lay.nLeft = (m.nScreenWidth - lay.nFormWidth) / 2;
    lay.nTop = (m.nScreenHeight - lay.nFormHeight) / 2;
    return lay;
}

// Esc leaves *nResult untouched, so the caller must fill it with the current answer beforehand. In
// an OK box the letters are ignored.
bool MsgBoxKey(bool bYesNo, int nKey, int* nResult) {
    if (nKey == Qt::Key_Escape) return true;
    if (!bYesNo) return false;
    if (nKey == Qt::Key_Y) {
        *nResult = msgbox::kYes;
        return true;
    }
    if (nKey == Qt::Key_N) {
        *nResult = msgbox::kNo;
        return true;
    }
    return false;
}

// The labels and buttons are children of the dialog, which deletes them. The window hints ask for
// a title bar without a close button.
frmMsgBox::frmMsgBox(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      img(new QLabel(this)),
      lblMsg(new QLabel(this)),
      cmdYes(new QPushButton(this)),
      cmdOK(new QPushButton(this)),
      cmdNo(new QPushButton(this)) {
    setObjectName(QStringLiteral("frmMsgBox"));
    img->setObjectName(QStringLiteral("img"));
    lblMsg->setObjectName(QStringLiteral("lblMsg"));
    cmdYes->setObjectName(QStringLiteral("cmdYes"));
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdNo->setObjectName(QStringLiteral("cmdNo"));
    setModal(true);
    lblMsg->setTextFormat(Qt::PlainText);
    lblMsg->setWordWrap(true);
    lblMsg->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    img->setGeometry(TwipsToPixels(240), TwipsToPixels(240), TwipsToPixels(495), TwipsToPixels(495));
    img->setAlignment(Qt::AlignCenter);
    for (QPushButton* b : {cmdOK, cmdYes, cmdNo}) {
        b->setDefault(false);
        // A key press goes to the focused button first, so the filter has to sit on the buttons
        // too; the one on the dialog catches keys sent to the dialog itself.
        b->installEventFilter(this);
    }
    setTabOrder(cmdOK, cmdYes);
    setTabOrder(cmdYes, cmdNo);
    installEventFilter(this);
    connect(cmdOK, &QPushButton::clicked, this, [this] { Answer(msgbox::kOK); });
    connect(cmdYes, &QPushButton::clicked, this, [this] { Answer(msgbox::kYes); });
    connect(cmdNo, &QPushButton::clicked, this, [this] { Answer(msgbox::kNo); });

    cmdOK->setText(LangStr(1));
    cmdYes->setText(LangStr(13));
    cmdNo->setText(LangStr(14));
    mdlFunLib::SetFormFont(this);
}

void frmMsgBox::Prepare(const QString& sPrompt, int nStyle, const QString& sTitle) {
    QString text = sPrompt;
    // Pairs go first: replacing single carriage returns earlier would turn each pair into two line
    // breaks.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(u'\r', u'\n');
    const int labelWidth = TwipsToPixels(kMsgLabelWidth);
    const QFontMetrics fmLabel(lblMsg->font());
    // Done before measuring, so that the height below belongs to the very text the label shows.
    text = BreakLongWords(text, fmLabel, labelWidth);
    lblMsg->setText(text);

    // The huge height leaves the wrapped text unbounded downwards. An empty prompt still gets the
    // height of one line.
    const int labelHeight =
        std::max(fmLabel.boundingRect(QRect(0, 0, labelWidth, INT_MAX / 2), Qt::TextWordWrap, text).height(),
                 fmLabel.height());
    // The width of the text on one line; of the widest line when it has several.
    const QFontMetrics fmForm(font());
    int textWidth = 0;
    const QStringList lines = text.split(u'\n');
    for (const QString& line : lines) textWidth = std::max(textWidth, fmForm.horizontalAdvance(line));

    MsgBoxMeasure m;
    m.nTextWidth = PixelsToTwips(textWidth);
    m.nLabelHeight = PixelsToTwips(labelHeight);
    m.nScreenWidth = mdlFunLib::ScreenWidthTwips();
    m.nScreenHeight = mdlFunLib::ScreenHeightTwips();
    m_layout = MsgBoxLayoutFor(nStyle, m);
    // Resets the answer, so that a box used again does not start with the previous one.
    m_nResult = m_layout.nResult;

    setWindowTitle(sTitle.isEmpty() ? LangStr(6) : sTitle);
    lblMsg->setGeometry(TwipsToPixels(kMsgLabelLeft), TwipsToPixels(m_layout.nLabelTop), labelWidth,
                        labelHeight);
    const int bw = TwipsToPixels(kMsgButtonWidth);
    const int bh = TwipsToPixels(kMsgButtonHeight);
    const int top = TwipsToPixels(m_layout.nButtonsTop);
    cmdYes->setGeometry(TwipsToPixels(m_layout.nYesLeft), top, bw, bh);
    cmdNo->setGeometry(TwipsToPixels(m_layout.nNoLeft), top, bw, bh);
    cmdOK->setGeometry(TwipsToPixels(m_layout.nOKLeft), top, bw, bh);
    cmdOK->setVisible(!m_layout.bYesNo);
    cmdYes->setVisible(m_layout.bYesNo);
    cmdNo->setVisible(m_layout.bYesNo);
    if (m_layout.bFocusNo) {
        // Tab then moves from No to Yes, following the starting focus.
        setTabOrder(cmdNo, cmdYes);
        cmdNo->setFocus();
    } else {
        (m_layout.bYesNo ? cmdYes : cmdOK)->setFocus();
    }

    const int iconSize = TwipsToPixels(495);
    img->setPixmap(style()->standardIcon(IconFor(m_layout.nIconId)).pixmap(iconSize, iconSize));
    // A form of 4200 by 1785 twips gives (4200 - 90) / 15 = 274 by (1785 - 450) / 15 = 89 pixels.
    setFixedSize(TwipsToPixels(m_layout.nFormWidth - kFrameWidth),
                 TwipsToPixels(m_layout.nFormHeight - kFrameHeight));
    move(TwipsToPixels(m_layout.nLeft), TwipsToPixels(m_layout.nTop));
}

int frmMsgBox::MsgBoxEx(const QString& sPrompt, int nStyle, const QString& sTitle) {
    Prepare(sPrompt, nStyle, sTitle);
    exec();
    // Taken from m_nResult rather than from exec, so a box ended by a direct done(Rejected) still
    // gives its preset answer instead of 0.
    return m_nResult;
}

// QDialog's own reject would end the loop with 0; this one ends it with the current answer, No or
// OK unless something else was chosen.
void frmMsgBox::reject() {
    done(m_nResult);
}

void frmMsgBox::Answer(int nResult) {
    m_nResult = nResult;
    done(nResult);
}

bool frmMsgBox::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Starts from the current answer because Esc does not write one.
        int result = m_nResult;
        if (MsgBoxKey(m_layout.bYesNo, key->key(), &result)) {
            Answer(result);
            // Swallows the key, so the button does not act on it as well. Other keys, such as Tab,
            // Space and Enter, go on to their usual handling.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
