/*
 * Shows the print preview window over a report::ReportDialog, which holds the state. Widget
 * signals go to that object, and its changed port runs Sync, which copies the state back with the
 * widgets' signals blocked so that an update is not taken for a user's choice. A page is drawn off
 * screen: PreviewTarget opens a painter on m_picture, FinishPreview closes it, and the event
 * filter paints the picture onto picPaper. After construction, Prepare or Form_ShowEx hands over
 * the device.
 */
#include "Viewer/printing/forms/frmReport.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>

#include "Viewer/printing/PrintTarget.h"
#include "common/Globals.h"
#include "common/clsAppEx.h"
#include "common/forms/FormHelpers.h"
#include "common/mdlDefine.h"

namespace {

using mdlFunLib::PixelsToTwips;
using mdlFunLib::TwipsRect;
using mdlFunLib::TwipsToPixels;

constexpr int kOptionsWidth = 3900;  // both option frames and the command frame
// Height of one label-and-list row in twips; Layout sizes the option frames from it too, so four
// rows need 300 + 4 * 420 + 120 = 2100.
constexpr int kRow = 420;

// Fills a combo without letting its selection handler run.
void Fill(QComboBox* cbo, const QStringList& items, int nIndex) {
    const QSignalBlocker block(cbo);
    QStringList now;
    for (int i = 0; i < cbo->count(); ++i) now << cbo->itemText(i);
    // Sync comes through here on each update, so an unchanged list is left alone and only its
    // selection is set.
    if (now != items) {
        cbo->clear();
        cbo->addItems(items);
    }
    // An index past the end selects nothing: with 2 items, index 2 becomes -1.
    cbo->setCurrentIndex(nIndex < items.size() ? nIndex : -1);
}

}  // namespace

// Members are initialised in the header's order, so a frame has to be declared there before the
// widgets that take it as parent.
frmReport::frmReport(report::Ports ports, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      fraPreview(new QGroupBox(this)),
      picPaper(new QWidget(fraPreview)),
      VScroll(new QScrollBar(Qt::Vertical, fraPreview)),
      HScroll(new QScrollBar(Qt::Horizontal, fraPreview)),
      fraPrintOptions(new QGroupBox(this)),
      fraCTGOptions(new QGroupBox(this)),
      fraCommand(new QWidget(this)),
      lbls{new QLabel(fraPrintOptions), new QLabel(fraPrintOptions), new QLabel(fraPrintOptions),
           new QLabel(fraPrintOptions), new QLabel(fraCTGOptions),   new QLabel(fraCTGOptions),
           new QLabel(fraCTGOptions)},
      cboPrinter(new QComboBox(fraPrintOptions)),
      cboRatio(new QComboBox(fraPrintOptions)),
      cboPage(new QComboBox(fraPrintOptions)),
      cboRange(new QComboBox(fraPrintOptions)),
      cboRrnCTGDirection(new QComboBox(fraCTGOptions)),
      cboCTGWidthPerSect(new QComboBox(fraCTGOptions)),
      cboContents(new QComboBox(fraCTGOptions)),
      cmdPrint(new QPushButton(fraCommand)),
      cmdExport(new QPushButton(fraCommand)),
      cmdCancel(new QPushButton(fraCommand)),
      tmrRefresh(new QTimer(this)),
      tmrTessaroInit(new QTimer(this)),
      tmrTessaroTimeOut(new QTimer(this)) {
    setObjectName(QStringLiteral("frmReport"));
    setModal(true);
    // The window's own hooks must be set before the ports are moved into the logic object; they
    // replace whatever the caller put in these four.
    ports.changed = [this] { Sync(); };
    ports.doEvents = [] { QCoreApplication::processEvents(); };
    // Override cursors stack up in Qt, so switching off pops until none is left, however often the
    // busy cursor was set.
    ports.busyCursor = [](bool bBusy) {
        if (bBusy)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        else
            while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
    };
    ports.previewTarget = [this] { return PreviewTarget(); };
    m_logic = std::make_unique<report::ReportDialog>(std::move(ports));

    setWindowTitle(LangStr(65));
    fraPreview->setTitle(LangStr(230));
    picPaper->setAttribute(Qt::WA_OpaquePaintEvent);
    picPaper->installEventFilter(this);
    fraPrintOptions->setTitle(LangStr(239));
    fraCTGOptions->setTitle(LangStr(233));
    lbls[0]->setText(LangStr(240));
    lbls[1]->setText(LangStr(234));
    lbls[2]->setText(LangStr(235));
    lbls[3]->setText(LangStr(236));
    lbls[4]->setText(LangStr(570));
    lbls[5]->setText(LangStr(573));
    lbls[6]->setText(LangStr(245));
    cmdPrint->setText(LangStr(65));
    cmdExport->setText(LangStr(841));
    cmdCancel->setText(LangStr(7));
    // Buttons in a QDialog are auto-default, so one with the focus takes the Enter key; Cancel is
    // taken out of that.
    cmdCancel->setAutoDefault(false);

    // Rows of label and list inside the option frames.
    QComboBox* rows[] = {cboPrinter,         cboRatio,           cboPage,    cboRange,
                         cboRrnCTGDirection, cboCTGWidthPerSect, cboContents};
    // Rows 0 to 3 go into the print frame and 4 to 6 into the CTG frame, where counting restarts:
    // i = 5 gives r = 1, a list at 300 + 420 = 720 twips.
    for (int i = 0; i < 7; ++i) {
        const int r = i < 4 ? i : i - 4;
        lbls[static_cast<size_t>(i)]->setGeometry(TwipsRect(120, 300 + r * kRow + 60, 1500, 255));
        rows[i]->setGeometry(TwipsRect(1680, 300 + r * kRow, kOptionsWidth - 1800, 315));
    }
    cmdPrint->setGeometry(TwipsRect(0, 0, kOptionsWidth, 420));
    cmdExport->setGeometry(TwipsRect(0, 540, kOptionsWidth, 420));
    cmdCancel->setGeometry(TwipsRect(0, 1080, kOptionsWidth, 420));

    // The fixed lists are filled before the signals are connected, because the first item added to
    // an empty combo selects itself and would run the click handler.
    cboRatio->addItems(report::ReportDialog::kRatios);
    cboRange->addItems({LangStr(232), LangStr(231)});
    cboRrnCTGDirection->addItems({LangStr(571), LangStr(572)});
    for (int w : report::ReportDialog::kWidths)
        cboCTGWidthPerSect->addItem(QString::number(w) + QStringLiteral("cm"), w);
    cboContents->addItems({LangStr(246), LangStr(247)});

    auto& d = *m_logic;
    connect(cboRatio, &QComboBox::currentIndexChanged, this, [&d](int i) { d.cboRatio_Click(i); });
    connect(cboPage, &QComboBox::currentIndexChanged, this, [&d](int i) { d.cboPage_Click(i); });
    connect(cboRange, &QComboBox::currentIndexChanged, this, [&d](int i) { d.cboRange_Click(i); });
    // activated fires only on a user's choice, even of the item already selected;
    // currentIndexChanged also fires when code moves the index.
    connect(cboPrinter, &QComboBox::activated, this, [&d](int i) { d.cboPrinter_Click(i); });
    connect(cboRrnCTGDirection, &QComboBox::currentIndexChanged, this,
            [&d](int i) { d.cboRrnCTGDirection_Click(i); });
    connect(cboCTGWidthPerSect, &QComboBox::currentIndexChanged, this,
            [&d](int i) { d.cboCTGWidthPerSect_Click(i); });
    connect(cboContents, &QComboBox::currentIndexChanged, this, [&d](int i) { d.cboContents_Click(i); });
    connect(VScroll, &QScrollBar::valueChanged, this, [&d](int v) { d.VScroll_Change(v); });
    connect(HScroll, &QScrollBar::valueChanged, this, [&d](int v) { d.HScroll_Change(v); });
    connect(cmdPrint, &QPushButton::clicked, this, [&d] { d.cmdPrint_Click(); });
    connect(cmdExport, &QPushButton::clicked, this, [&d] { d.cmdExport_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { (void)close(); });

    // Only the intervals, in milliseconds, are set here; Sync starts and stops the timers.
    tmrRefresh->setInterval(500);
    tmrTessaroInit->setInterval(100);
    tmrTessaroTimeOut->setInterval(1000);
    connect(tmrRefresh, &QTimer::timeout, this, &frmReport::tmrRefresh_Timer);
    connect(tmrTessaroInit, &QTimer::timeout, this, &frmReport::tmrTessaroInit_Timer);
    connect(tmrTessaroTimeOut, &QTimer::timeout, this, &frmReport::tmrTessaroTimeOut_Timer);

    mdlFunLib::SetFormFont(this);
    resize(TwipsToPixels(12000), TwipsToPixels(9000));
    // Comes last because a change reported from here runs Sync, which needs the widgets, lists and
    // timers ready.
    m_logic->Form_Load();
}

frmReport::~frmReport() {
    // The target was built on the painter, and the painter paints on m_picture, so they are
    // released in that order.
    m_target.reset();
    m_painter.reset();
    // The surface must not keep the preview's target.
    m_logic.reset();
    while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
}

void frmReport::Prepare(const QString& sCaption, clsDevice* NewDevice, bool bFixContents) {
    setWindowTitle(LangStr(65) + QStringLiteral(" ( ") + sCaption + QStringLiteral(" )"));
    m_logic->Form_ShowEx(NewDevice, bFixContents);
    // Needed even if Sync found no frame to show or hide, as Layout also tells the logic the size
    // of the visible area.
    Layout();
}

void frmReport::Form_ShowEx(const QString& sCaption, clsDevice* NewDevice, bool bFixContents) {
    Prepare(sCaption, NewDevice, bFixContents);
    exec();
}

void frmReport::Sync() {
    // Layout below calls into the logic, and a change reported from there would enter Sync again;
    // the flag makes the nested call return at once.
    if (m_bSyncing) return;
    m_bSyncing = true;
    const auto& d = *m_logic;
    Fill(cboPrinter, d.cboPrinter, d.nPrinterIndex);
    Fill(cboPage, d.cboPage, d.nPageIndex);
    Fill(cboRatio, report::ReportDialog::kRatios, d.nRatioIndex);
    {
        const QSignalBlocker b1(cboRange), b2(cboRrnCTGDirection), b3(cboCTGWidthPerSect), b4(cboContents);
        cboRange->setCurrentIndex(d.nRangeIndex);
        cboRrnCTGDirection->setCurrentIndex(d.nDirectionIndex);
        cboCTGWidthPerSect->setCurrentIndex(d.nWidthIndex);
        cboContents->setCurrentIndex(d.nContentsIndex);
    }
    {
        // The range goes first because a scroll bar clamps its value: with an old maximum of 0, a
        // value of 300 would end as 0.
        const QSignalBlocker b1(VScroll), b2(HScroll);
        VScroll->setRange(0, d.VScrollMax);
        VScroll->setValue(d.VScroll);
        HScroll->setRange(0, d.HScrollMax);
        HScroll->setValue(d.HScroll);
    }
    cmdPrint->setEnabled(d.bPrintEnabled);
    cmdExport->setEnabled(d.bExportEnabled);
    fraPrintOptions->setEnabled(d.bControlsEnabled);
    fraCTGOptions->setEnabled(d.bControlsEnabled);
    fraCommand->setEnabled(d.bControlsEnabled);
    // Equal flags mean the frame is out of step: hidden but wanted, or shown but not wanted.
    // isVisible would not do, being false for a child until the window itself is shown.
    if (fraCTGOptions->isHidden() == d.bCTGOptionsVisible) {
        fraCTGOptions->setVisible(d.bCTGOptionsVisible);
        Layout();
    }
    // Starting a running QTimer restarts its interval, so frequent updates could keep the 500 ms
    // refresh from ever firing; only an idle timer is started.
    auto follow = [](QTimer* t, bool bOn) {
        if (bOn && !t->isActive()) t->start();
        if (!bOn && t->isActive()) t->stop();
    };
    follow(tmrRefresh, d.tmrRefresh);
    follow(tmrTessaroInit, d.tmrTessaroInit);
    follow(tmrTessaroTimeOut, d.tmrTessaroTimeOut);
    m_bSyncing = false;
}

void frmReport::Layout() {
    const int w = PixelsToTwips(width()), h = PixelsToTwips(height());
    // A window 12000 twips wide gives fw = 12000 - 3900 - 240 - 570 = 7290 and puts the option
    // column at 120 + 7290 + 180 = 7590. The floor of 1200 keeps the sizes below positive in a
    // small window.
    const int fw = std::max(1200, w - kOptionsWidth - 240 - 570), fh = std::max(1200, h - 660);
    fraPreview->setGeometry(TwipsRect(120, 120, fw, fh));
    const int pw = fw - 480, ph = fh - 600;
    picPaper->setGeometry(TwipsRect(120, 240, pw, ph));
    HScroll->setGeometry(TwipsRect(120, 240 + ph, pw, 255));
    VScroll->setGeometry(TwipsRect(120 + pw, 240, 255, ph));
    const int left = 120 + fw + 180;
    const int optH = 300 + 4 * kRow + 120, ctgH = 300 + 3 * kRow + 120;
    fraPrintOptions->setGeometry(TwipsRect(left, 120, kOptionsWidth, optH));
    // The command frame moves up when the CTG frame is hidden: its top is 2220 + 120 = 2340 then,
    // and 4020 + 120 = 4140 with both frames shown.
    int bottom = 120 + optH;
    if (!fraCTGOptions->isHidden()) {
        fraCTGOptions->setGeometry(TwipsRect(left, bottom + 120, kOptionsWidth, ctgH));
        bottom += 120 + ctgH;
    }
    fraCommand->setGeometry(TwipsRect(left, bottom + 120, kOptionsWidth, 1500));
    m_logic->SetViewSize(PixelsToTwips(picPaper->width()), PixelsToTwips(picPaper->height()));
}

// The logic draws into the target it gets from PreviewTarget; closing the painter afterwards
// brings the result to the screen. If no target was asked for, FinishPreview does nothing.
void frmReport::tmrRefresh_Timer() {
    m_logic->tmrRefresh_Timer();
    FinishPreview();
}

// The window keeps ownership of the returned target, which is valid until FinishPreview or the
// next call. An earlier painter must be closed first, because the image under it is replaced.
prn::PrintTarget* frmReport::PreviewTarget() {
    FinishPreview();
    // At least 1 by 1 pixel, since a painter cannot open on an empty image.
    m_picture = QImage(picPaper->size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    m_picture.fill(palette().color(QPalette::Window));
    m_painter = std::make_unique<QPainter>(&m_picture);
    m_painter->setRenderHint(QPainter::Antialiasing);
    // Only the visible part exists: the paper's drawing lands where the scroll position puts it.
    m_painter->translate(m_logic->PaperLeft() / mdlFunLib::kTwipsPerPixel,
                         m_logic->PaperTop() / mdlFunLib::kTwipsPerPixel);
    m_target = std::make_unique<prn::PainterTarget>(*m_painter);
    return m_target.get();
}

void frmReport::FinishPreview() {
    if (!m_painter) return;
    m_target.reset();
    m_painter->end();
    m_painter.reset();
    picPaper->update();
}

// picPaper is a plain QWidget, so its painting is done here, and returning true keeps the event
// from the widget itself. Until a first picture exists the area is filled with the window colour.
bool frmReport::eventFilter(QObject* watched, QEvent* event) {
    if (watched == picPaper && event->type() == QEvent::Paint) {
        QPainter p(picPaper);
        if (m_picture.isNull())
            p.fillRect(picPaper->rect(), palette().color(QPalette::Window));
        else
            p.drawImage(0, 0, m_picture);
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void frmReport::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    Layout();
}

void frmReport::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F1) {
        // F1 is consumed even when there is no application object to show the help.
        if (gAppEx) gAppEx->ShowHelp();
        return;
    }
    QDialog::keyPressEvent(event);
}

// QDialog's close event calls reject as well; when the logic refuses, the dialog stays visible and
// Qt ignores the close.
void frmReport::reject() {
    // Escape and the close box go through the same refusal as the Cancel button.
    if (m_logic->Form_QueryUnload()) QDialog::reject();
}
