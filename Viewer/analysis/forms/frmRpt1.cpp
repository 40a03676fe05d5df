// The scoring report's controls, the channel and mode choices, and the record shown and read back.
#include "Viewer/analysis/forms/frmRpt1.h"

#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include "Viewer/analysis/clsCTGExpert.h"
#include "Viewer/framework/forms/FieldHints.h"
#include "Viewer/analysis/forms/Rpt1Logic.h"
#include "Viewer/bed/clsDevice.h"
#include "Viewer/framework/Globals.h"
#include "Viewer/framework/clsCTGAttr.h"
#include "Viewer/framework/clsRpt1Attr.h"
#include "Viewer/framework/forms/ValidateOnLeave.h"
#include "Viewer/framework/forms/clsAutoRemember.h"
#include "Viewer/framework/forms/clsVarCtrl.h"
#include "Viewer/framework/mdlApp.h"
#include "Viewer/panes/PaneWidgets.h"
#include "Viewer/panes/clsDrawCTG.h"
#include "Viewer/recording/clsRpt1.h"
#include "common/forms/FormHelpers.h"
#include "common/funlib/Text.h"
#include "common/funlib/Tick.h"
#include "common/mdlDefine.h"

namespace {

using mdlFunLib::TwipsRect;
using mdlFunLib::TwipsToPixels;

// Sizes and positions in this form are twips and pass through TwipsRect or TwipsToPixels before
// they reach a widget.
constexpr int kFormWidth = 15210;
constexpr int kFormHeight = 5880;
constexpr int kColLabel = 7200, kColBox = 8640, kLabelW = 1455, kBoxW = 1695;
constexpr int kItemLabelLeft = 10800, kItemBoxLeft = 12240, kItemBoxW = 855, kItemTop = 240;

QRect LabelAt(int top) {
    return TwipsRect(kColLabel, top, kLabelW, 255);
}

// A box the user can read but not type in; its text is set by the form and some of it is read back
// by GetResult. The name must begin with "txt", since SetEntryEnabled finds the boxes by that
// prefix.
QLineEdit* LockedBox(QWidget* parent, const char* name, int top) {
    auto* t = new QLineEdit(parent);
    t->setObjectName(QString::fromLatin1(name));
    t->setReadOnly(true);
    t->setGeometry(TwipsRect(kColBox, top, kBoxW, 285));
    return t;
}

// The name must begin with "cbo" for SetEntryEnabled to find the box. In an editable box NoInsert
// keeps Enter from adding the typed text to the list.
QComboBox* Combo(QWidget* parent, const char* name, int top, bool bEditable) {
    auto* c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    c->setEditable(bEditable);
    if (bEditable) c->setInsertPolicy(QComboBox::NoInsert);
    c->setGeometry(TwipsRect(kColBox, top, kBoxW, 315));
    return c;
}

}  // namespace

frmRpt1::frmRpt1(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      fraDiagnose(new QFrame(this)),
      picGrade(new PanePicture(fraDiagnose)),
      txtStartTime(LockedBox(fraDiagnose, "txtStartTime", 240)),
      txtTimeLen(LockedBox(fraDiagnose, "txtTimeLen", 600)),
      cboExamStyle(Combo(fraDiagnose, "cboExamStyle", 960, true)),
      cboExamResult(Combo(fraDiagnose, "cboExamResult", 1320, true)),
      cboGradeStdStyle(Combo(fraDiagnose, "cboGradeStdStyle", 1680, false)),
      txtGradeTime(LockedBox(fraDiagnose, "txtGradeTime", 2040)),
      txtTotalGrade(LockedBox(fraDiagnose, "txtTotalGrade", 2400)),
      cboDoctor(Combo(fraDiagnose, "cboDoctor", 2760, true)),
      cboDiagnose(Combo(fraDiagnose, "cboDiagnose", 3120, true)),
      lblTips(new QLabel(fraDiagnose)),
      fraFHROption(new QGroupBox(this)),
      fraNewOldOption(new QGroupBox(this)),
      cmdCTGExpert(new QPushButton(this)),
      cmdPrint(new QPushButton(this)),
      cmdSave(new QPushButton(this)),
      cmdCancel(new QPushButton(this)),
      picCTGBack(new QWidget(this)),
      picCTG(new PanePicture(picCTGBack)),
      tmrRefresh(new QTimer(this)),
      m_rpt(std::make_unique<clsRpt1>()),
      m_draw(std::make_unique<clsDrawCTG>()),
      m_guard(new ValidateOnLeave(this)),
      m_hints(new FieldHints(this, lblTips)) {
    setObjectName(QStringLiteral("frmRpt1"));
    setModal(true);
    fraDiagnose->setObjectName(QStringLiteral("fraDiagnose"));
    fraDiagnose->setFrameShape(QFrame::StyledPanel);
    fraDiagnose->setGeometry(TwipsRect(120, 0, 13215, 4215));
    picGrade->setObjectName(QStringLiteral("picGrade"));
    picGrade->setGeometry(TwipsRect(120, 240, 6975, 3855));
    lblTips->setObjectName(QStringLiteral("lblTips"));
    lblTips->setGeometry(TwipsRect(kColLabel, 3600, 3135, 495));
    lblTips->setFrameShape(QFrame::Box);
    lblTips->setWordWrap(true);
    lblTips->setTextFormat(Qt::PlainText);
    // The order is that of the captions in Captions_Init, not top to bottom. Label 0 stands at
    // 3120 beside cboDiagnose, label 4 at 960 beside cboExamStyle, so the two arrays must be
    // changed together.
    const std::array<int, 9> labelTop{3120, 2760, 2400, 1680, 960, 1320, 240, 600, 2040};
    for (size_t i = 0; i < lbls.size(); ++i) {
        lbls[i] = new QLabel(fraDiagnose);
        lbls[i]->setGeometry(LabelAt(labelTop[i]));
    }
    const std::array<std::pair<QGroupBox*, int>, 2> frames{std::pair{fraFHROption, 0}, {fraNewOldOption, 960}};
    for (size_t f = 0; f < frames.size(); ++f) {
        QGroupBox* fra = frames[f].first;
        fra->setGeometry(TwipsRect(13440, frames[f].second, 1695, 855));
        auto& opts = f == 0 ? optFHR : optNewOld;
        for (size_t i = 0; i < opts.size(); ++i) {
            opts[i] = new QRadioButton(fra);
            opts[i]->setObjectName(QStringLiteral("%1%2").arg(f == 0 ? "optFHR" : "optNewOld").arg(i));
            opts[i]->setGeometry(TwipsRect(120, i == 0 ? 180 : 480, 1455, 255));
        }
    }
    fraFHROption->setObjectName(QStringLiteral("fraFHROption"));
    fraNewOldOption->setObjectName(QStringLiteral("fraNewOldOption"));
    const std::array<std::pair<QPushButton*, int>, 4> buttons{
        std::pair{cmdCTGExpert, 2400}, {cmdPrint, 2880}, {cmdSave, 3360}, {cmdCancel, 3840}};
    for (const auto& [b, top] : buttons) b->setGeometry(TwipsRect(13800, top, 1095, 375));
    cmdCTGExpert->setObjectName(QStringLiteral("cmdCTGExpert"));
    cmdPrint->setObjectName(QStringLiteral("cmdPrint"));
    cmdSave->setObjectName(QStringLiteral("cmdSave"));
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    picCTGBack->setObjectName(QStringLiteral("picCTGBack"));
    picCTGBack->setAutoFillBackground(true);
    QPalette pal = picCTGBack->palette();
    pal.setColor(QPalette::Window, QColor(255, 255, 232));
    picCTGBack->setPalette(pal);
    picCTG->setObjectName(QStringLiteral("picCTG"));
    // A new size changes the chart's geometry, so Chart_Init runs at once, while the drawing
    // itself is only marked as due. The scoring table below needs no more than its mark.
    picCTG->onResized = [this] {
        Chart_Init();
        m_bChartRedraw = true;
    };
    picGrade->onResized = [this] { m_bTableRedraw = true; };

    // Controls_Init must come first, because the other two use the label and edit boxes it
    // creates.
    Controls_Init();
    Captions_Init();
    Binders_Init();

    // Connected after the lists are filled. A combo box without typing selects its first entry as
    // soon as entries are added, and the handler would otherwise run while the form is still being
    // built.
    connect(cboGradeStdStyle, &QComboBox::currentIndexChanged, this, [this] { cboGradeStdStyle_Click(); });
    connect(cboExamStyle, &QComboBox::currentIndexChanged, this, [this] { cboExamStyle_Click(); });
    connect(cboExamResult, &QComboBox::currentIndexChanged, this, [this] { Diagnose_AutoFill(); });
    // Switching a pair of radio buttons raises toggled on both, once off and once on. Acting on
    // the "on" signal alone loads the record once for each switch.
    for (int i = 0; i < 2; ++i) {
        connect(optFHR[static_cast<size_t>(i)], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on) optFHR_Click(i);
        });
        connect(optNewOld[static_cast<size_t>(i)], &QRadioButton::toggled, this, [this](bool on) {
            if (on) LoadResult();
        });
    }
    connect(cmdCTGExpert, &QPushButton::clicked, this, &frmRpt1::cmdCTGExpert_Click);
    connect(cmdPrint, &QPushButton::clicked, this, &frmRpt1::cmdPrint_Click);
    connect(cmdSave, &QPushButton::clicked, this, &frmRpt1::cmdSave_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    m_guard->Exclude(cmdCancel);

    m_nLastRefresh = mdlFunLib::TickAdd(mdlFunLib::TickCount(), -1000);
    tmrRefresh->setInterval(250);
    connect(tmrRefresh, &QTimer::timeout, this, &frmRpt1::Refresh_TaskRun);
    tmrRefresh->start();
    mdlFunLib::SetFormFont(this);
    resize(TwipsToPixels(kFormWidth - 90), TwipsToPixels(kFormHeight - 405));
}

frmRpt1::~frmRpt1() = default;

// Fills the fixed lists and creates the result, grade and further-value boxes. The result and
// grade boxes get a provisional place at 0, 0, as their final one depends on the size of the table
// and the number of graded items.
void frmRpt1::Controls_Init() {
    cboGradeStdStyle->addItems({LangStr(179), LangStr(180), LangStr(181), LangStr(182)});
    cboExamStyle->addItems({QStringLiteral("NST"), QStringLiteral("OCT"), QStringLiteral("CST")});
    // No exam style is preselected, so an unset style does not look like NST.
    cboExamStyle->setCurrentIndex(-1);
    for (size_t i = 0; i < txtResult.size(); ++i) {
        txtResult[i] = new QLineEdit(picGrade);
        txtResult[i]->setObjectName(QStringLiteral("txtResult%1").arg(i));
        txtResult[i]->setGeometry(TwipsRect(0, 0, 855, 285));
        txtGrade[i] = new QLineEdit(picGrade);
        txtGrade[i]->setObjectName(QStringLiteral("txtGrade%1").arg(i));
        txtGrade[i]->setGeometry(TwipsRect(0, 0, 855, 285));
        // Typing a grade stamps the grading time; the form's own writes do not.
        connect(txtGrade[i], &QLineEdit::textChanged, this, [this] {
            if (m_bGradeStamp) StampGradeTime();
        });
    }
    // Has to run before the tab order is put together, since the order copies the txtItem pointers
    // created here.
    Items_Init();
    // The tab order: results, grades, the middle column, the further values, options, buttons.
    std::vector<QWidget*> order(txtResult.begin(), txtResult.end());
    order.insert(order.end(), txtGrade.begin(), txtGrade.end());
    for (QWidget* w : std::initializer_list<QWidget*>{cboExamStyle, cboExamResult, cboGradeStdStyle, cboDoctor,
                                                      cboDiagnose})
        order.push_back(w);
    order.insert(order.end(), txtItem.begin(), txtItem.end());
    for (QWidget* w : std::initializer_list<QWidget*>{optFHR[0], optFHR[1], optNewOld[0], optNewOld[1],
                                                      cmdCTGExpert, cmdPrint, cmdSave, cmdCancel})
        order.push_back(w);
    for (size_t i = 1; i < order.size(); ++i) setTabOrder(order[i - 1], order[i]);
    for (QWidget* w : std::initializer_list<QWidget*>{picGrade, picCTG, picCTGBack, txtStartTime, txtTimeLen,
                                                      txtGradeTime, txtTotalGrade})
        w->setFocusPolicy(Qt::NoFocus);
}

// Box k belongs to row k - 1 of rpt1::ItemRows, so there is one box more than there are rows.
// Boxes of hidden groups are created too, which lets ShowResult and GetResult run over every row
// without asking what is shown. When no report settings are loaded, a default-constructed
// clsRpt1Attr decides which groups appear.
void frmRpt1::Items_Init() {
    const clsRpt1Attr defaults;
    const clsRpt1Attr& attr = gRpt1Attr ? *gRpt1Attr : defaults;
    const auto tops = rpt1::ItemTops(kItemTop, attr);
    const auto& rows = rpt1::ItemRows();
    for (int k = 0; k <= rpt1::kItemRows; ++k) {
        auto* lbl = new QLabel(fraDiagnose);
        auto* box = new QLineEdit(fraDiagnose);
        box->setObjectName(QStringLiteral("txtItem%1").arg(k));
        lblItem[static_cast<size_t>(k)] = lbl;
        txtItem[static_cast<size_t>(k)] = box;
        // Element 0 is the hidden template the rows are laid out from.
        const bool shown = k > 0 && rpt1::GroupShown(rows[static_cast<size_t>(k - 1)].nGroup, attr);
        // The template would need tops[-1], so it takes the starting height instead.
        const int top = k == 0 ? kItemTop : tops[static_cast<size_t>(k - 1)];
        lbl->setGeometry(TwipsRect(kItemLabelLeft, top, kItemBoxLeft - kItemLabelLeft, 255));
        box->setGeometry(TwipsRect(kItemBoxLeft, top, kItemBoxW, 285));
        lbl->setVisible(shown);
        box->setVisible(shown);
    }
    // Display only: the short-term variability comes from the analysis.
    txtItem[2]->setEnabled(false);
}

void frmRpt1::Captions_Init() {
    setWindowTitle(LangStr(64));
    const std::array<QString, 9> captions{LangStr(327), LangStr(249), LangStr(198), LangStr(196), LangStr(199),
                                          LangStr(169), LangStr(320), LangStr(321), LangStr(197)};
    for (size_t i = 0; i < lbls.size(); ++i) lbls[i]->setText(captions[i]);
    for (int k = 1; k <= rpt1::kItemRows; ++k) lblItem[static_cast<size_t>(k)]->setText(rpt1::ItemLabel(k - 1));
    optFHR[0]->setText(LangStr(360));
    optFHR[1]->setText(LangStr(361));
    optNewOld[0]->setText(LangStr(205));
    optNewOld[1]->setText(LangStr(206));
    cmdCTGExpert->setText(LangStr(204));
    cmdPrint->setText(LangStr(65));
    cmdSave->setText(LangStr(214));
    cmdCancel->setText(LangStr(7));
    cmdCTGExpert->setVisible(gCTGExpert && gCTGExpert->nEnabled != 0);
    // The automatic diagnosis is made from the exam style and result, not typed.
    const bool bAutoFill = gRpt1Attr && gRpt1Attr->nAutoFillDiagnose != 0;
    // The box is hidden but stays in use: Diagnose_AutoFill writes its text and WriteDiagnosis
    // reads it.
    lbls[0]->setVisible(!bAutoFill);
    cboDiagnose->setVisible(!bAutoFill);
}

// Creates the rule objects first and then hands raw pointers to them to m_guard and m_hints. The
// objects must therefore not be replaced while those two still hold the pointers.
void frmRpt1::Binders_Init() {
    bSave = false;
    m_rpt->ResetInfo();
    const auto text = [](const QString& sCaption, int nMax) {
        auto v = std::make_unique<clsVarCtrl>();
        v->InitString(sCaption, nMax, true);
        return v;
    };
    m_varDiagnose = text(LangStr(327), 20);
    m_varDoctor = text(LangStr(249), 30);
    m_varExamStyle = text(LangStr(199), 10);
    m_varExamResult = text(LangStr(169), 10);
    m_varResult = text(LangStr(184), 10);
    m_varGrade = std::make_unique<clsVarCtrl>();
    // Grades run from 0 to 2, with -1 for an empty one. ShowResult uses the same range when it
    // decides whether a grade is shown.
    m_varGrade->InitNumber(LangStr(185), QString(), QString(), 0, 2, -1, true);
    m_varItems = std::make_unique<cltVarCtrl>();
    // The rules are added under their keys but later fetched by position with Item(k), counted
    // from 1. They must be added in the order of ItemRows, so that Item(1) checks row 0 and
    // belongs to txtItem[1].
    for (int k = 0; k < rpt1::kItemRows; ++k) {
        const rpt1::ItemRow& r = rpt1::ItemRows()[static_cast<size_t>(k)];
        m_varItems->Add(QString::fromLatin1(r.sKey))
            ->InitNumber(rpt1::ItemLabel(k), QString::fromLatin1(r.sFormat), QString(), 0, r.nMax, -1, true);
    }
    m_rememberDiagnose = std::make_unique<clsAutoRemember>();
    m_rememberDiagnose->Init(QStringLiteral("Diagnose"));
    m_rememberDiagnose->LoadList(cboDiagnose);
    m_rememberDoctor = std::make_unique<clsAutoRemember>();
    m_rememberDoctor->Init(QStringLiteral("Doctor"));
    m_rememberDoctor->LoadList(cboDoctor);

    // Checks on leaving a box, and the hint while it has the focus.
    const auto tip = [](clsVarCtrl* v) { return [v] { return v->sTips; }; };
    const auto disabledChars = [](const QString& s) { return mdlApp::CheckDisabledChar(s); };
    m_guard->Watch(cboExamStyle, m_varExamStyle.get());
    m_guard->Watch(cboExamResult, m_varExamResult.get());
    m_guard->Watch(cboDoctor, m_varDoctor.get(), disabledChars);
    // The diagnosis and the grades go through Validate instead of a plain rule: an unedited
    // diagnosis must pass unchecked, and an accepted grade must bring the total up to date.
    m_guard->Watch(cboDiagnose, [this] { return Validate(cboDiagnose); });
    // cboGradeStdStyle offers fixed choices and has no rule, so it is registered with an empty
    // function in place of a hint.
    for (QComboBox* c : {cboExamStyle, cboExamResult, cboGradeStdStyle, cboDoctor, cboDiagnose}) {
        clsVarCtrl* v = c == cboExamStyle    ? m_varExamStyle.get()
                        : c == cboExamResult ? m_varExamResult.get()
                        : c == cboDoctor     ? m_varDoctor.get()
                        : c == cboDiagnose   ? m_varDiagnose.get()
                                             : nullptr;
        m_hints->Add(c, v ? std::function<QString()>(tip(v)) : std::function<QString()>());
    }
    for (size_t i = 0; i < txtResult.size(); ++i) {
        m_guard->Watch(txtResult[i], m_varResult.get());
        m_hints->Add(txtResult[i], tip(m_varResult.get()));
        m_guard->Watch(txtGrade[i], [this, i] { return Validate(txtGrade[i]); });
        m_hints->Add(txtGrade[i], tip(m_varGrade.get()));
    }
    for (int k = 1; k <= rpt1::kItemRows; ++k) {
        clsVarCtrl* v = m_varItems->Item(k);
        m_guard->Watch(txtItem[static_cast<size_t>(k)], v);
        m_hints->Add(txtItem[static_cast<size_t>(k)], tip(v));
    }
}

// Prepares the shared analysis record and the chart for one bed, then lets the heart rate option
// load the data. The order matters: the bed, the section and the file name must be set before the
// first optFHR_Click, which leads on to LoadResult. The bed is kept by pointer and has to outlive
// the dialog.
void frmRpt1::Form_ShowEx(clsDevice& NewDevice, int32_t nNewShowPtr, int32_t nNewShowLen, const QString& sCaption,
                          bool bNewWritable, bool bModal) {
    m_bWritable = bNewWritable;
    SetEntryEnabled();
    m_bed = &NewDevice;
    m_draw->SetCTG(NewDevice.CTG, NewDevice.EventList, NewDevice.ExamInfo);
    m_nShowPtr = nNewShowPtr;
    m_nShowLen = nNewShowLen;
    m_sCaption = sCaption;
    m_sFileStem = NewDevice.sFileName;
    // The report object is given the expert's own record and peak list, so a later LoadFile on
    // m_rpt fills what the rest of this form reads through gCTGExpert. Both are emptied first, so
    // nothing of the bed shown before remains.
    if (gCTGExpert) {
        gCTGExpert->CTGExpInfo.Reset();
        m_rpt->SetCTGExpInfo(gCTGExpert->CTGExpInfo);
        m_rpt->SetFileInfo();
        gCTGExpert->CTGPeakList.Clear();
        m_rpt->SetCTGPeakList(gCTGExpert->CTGPeakList);
    }
    // Either source is enough: the exam's stored flag or the bed's present numbers. Without a
    // second heart rate both options are disabled, and the first one stays chosen.
    const bool bFHR2 = NewDevice.ExamInfo.nFHR2Exist != 0 || NewDevice.RTNum.FHR2Exist() != 0;
    for (QRadioButton* o : optFHR) o->setEnabled(bFHR2);
    // These settings are global and shared with the other users of gCTGAttr. They must be saved
    // before the option below is applied, because optFHR_Click overwrites both show flags.
    if (gCTGAttr) {
        m_nSavedShowFHR1 = gCTGAttr->nShowFHR1;
        m_nSavedShowFHR2 = gCTGAttr->nShowFHR2;
        m_nSavedFHR2Offset = gCTGAttr->nFHR2Offset;
        gCTGAttr->nFHR2Offset = 0;
    }
    // Opens the gate in optFHR_Click and LoadResult. If it were set after the options below, their
    // first load would return without doing anything.
    m_bShown = true;
    optFHR[1]->setChecked(false);
    // Checking a button that is already checked raises no signal, so in that case the handler is
    // called directly. Otherwise the signal calls it, and either way the load runs.
    if (optFHR[0]->isChecked())
        optFHR_Click(0);
    else
        optFHR[0]->setChecked(true);
    QString sTitle = LangStr(64) + QStringLiteral(" ( ") + sCaption + QStringLiteral(" )");
    if (gCTGExpert && gCTGExpert->nEnabled != 0) sTitle += QStringLiteral(" - ") + LangStr(222);
    setWindowTitle(sTitle);
    Chart_Init();
    if (bModal)
        exec();
    else
        show();
}

// Each heart rate has its own result file, told apart by the extension. Switching shows that trace
// alone, selects its file, and goes back to a new analysis.
void frmRpt1::optFHR_Click(int nIndex) {
    if (!m_bShown) return;
    if (gCTGAttr) {
        gCTGAttr->nShowFHR1 = nIndex == 0 ? -1 : 0;
        gCTGAttr->nShowFHR2 = nIndex == 1 ? -1 : 0;
    }
    // The bed's own analysis: beside a case twin, the one spelled in its trace's case.
    const QString sExt = nIndex == 0 ? QStringLiteral(".rpt1") : QStringLiteral(".rpt12");
    m_rpt->Init(m_bed != nullptr ? m_bed->OwnFile(sExt) : m_sFileStem + sExt);
    // The load serves to learn whether a stored result exists. What it puts into the shared record
    // does not last, since LoadResult below resets it for the new analysis.
    const bool bStored = gCTGExpert && m_rpt->LoadFile();
    // With no stored result there is nothing to switch to, so both mode options are disabled.
    for (QRadioButton* o : optNewOld) o->setEnabled(bStored);
    // Same pattern as for the heart rate option: the call is made by hand when the button is
    // already checked and no signal would come.
    if (optNewOld[0]->isChecked())
        LoadResult();
    else
        optNewOld[0]->setChecked(true);
}

// Asks whether the stored result is not chosen. This makes it true before either button has been
// checked, as on the first showing, when Form_ShowEx sets the entry state ahead of the options.
bool frmRpt1::NewAnalysisMode() const {
    return !optNewOld[1]->isChecked();
}

// Puts the record for the chosen mode in place, then the chart section, then the boxes. A new
// analysis starts from an empty record, while the stored mode reads the file again and so drops
// what was in the record before.
void frmRpt1::LoadResult() {
    if (!m_bShown || !gCTGExpert || !m_bed) return;
    clsCTGExpInfo& info = gCTGExpert->CTGExpInfo;
    // The box shows the exam's diagnosis in both modes; it is written back only by a save.
    m_varDiagnose->SetValue(m_bed->ExamInfo.sDiagnose);
    if (NewAnalysisMode()) {
        info.Reset();
        gCTGExpert->CTGPeakList.Clear();
    } else {
        (void)m_rpt->LoadFile();
    }
    // A stored record without a start time also gets the section the dialog was opened with, as it
    // could not be placed on the chart otherwise.
    if (NewAnalysisMode() || info.tStart == vb::kNullDate) {
        info.nStartDotPtr = m_nShowPtr;
        info.tStart = m_bed->EventList.GetRealTime(m_nShowPtr, 0);
        // Whole seconds are kept and the rest is dropped. At 4 dots per second, 2403 dots would
        // become 600 seconds, and ChartEnd would then put the end 2400 dots after the start.
        info.nTimeLen = m_nShowLen / conCTGDotPerSecond;
    }
    m_draw->nShowPtr = info.nStartDotPtr;
    m_draw->nEndPtr = rpt1::ChartEnd(info.nStartDotPtr, info.nTimeLen, conCTGDotPerSecond);
    SetEntryEnabled();
    ShowResult();
    m_bChartRedraw = true;
}

// Finds the entry boxes by the prefix of their object names, at any depth, so a new box named
// otherwise would stay enabled in a read-only showing. The mode options are left out, so the user
// can still switch back from the stored result.
void frmRpt1::SetEntryEnabled() {
    const bool on = m_bWritable && NewAnalysisMode();
    for (QWidget* w : findChildren<QWidget*>()) {
        const QString name = w->objectName();
        if (name.startsWith(QLatin1String("cbo")) || name.startsWith(QLatin1String("txt"))) w->setEnabled(on);
    }
    cmdCTGExpert->setEnabled(on);
    cmdSave->setEnabled(on);
    // The prefix search has just treated this box like the others. It is set again because its
    // value is never typed.
    txtItem[2]->setEnabled(false);
}

// Copies the record into the boxes. Several of these writes run the same handlers as the user's
// own input, so the order below and the two values saved at the start keep those handlers from
// leaving their own text behind.
void frmRpt1::ShowResult() {
    if (!gCTGExpert || !m_bed) return;
    const clsCTGExpInfo& info = gCTGExpert->CTGExpInfo;
    // Each setText on a grade box that changes its text would otherwise enter the present time as
    // the grading time.
    m_bGradeStamp = false;
    // This is the text DiagnosisEdited compares with, so it has to be the text the box really
    // starts from.
    m_sShownDiagnose = m_varDiagnose->ShowText();
    cboDiagnose->setCurrentIndex(-1);
    cboDiagnose->setEditText(m_sShownDiagnose);
    m_varDoctor->SetValue(m_bed->ExamInfo.sDoctor);
    cboDoctor->setCurrentIndex(-1);
    cboDoctor->setEditText(m_varDoctor->ShowText());
    for (int i = 0; i < clsCTGExpInfo::kItemCount; ++i) {
        txtResult[static_cast<size_t>(i)]->setText(info.GetResult(i));
        const int32_t g = info.GetGrade(i);
        // An unset grade of -1, or a number outside 0 to 2, leaves the box empty and so does not
        // count in a later total.
        txtGrade[static_cast<size_t>(i)]->setText(g >= 0 && g <= 2 ? QString::number(g) : QString());
    }
    txtStartTime->setText(clsCTGExpInfo::ShowDate(info.tStart));
    txtTimeLen->setText(info.ShowTimeLen());
    // A standard outside the list is ignored and the current choice stays. The handler is called
    // by hand because setting the same index raises no signal. When the index did change, the
    // second call finds the standard already set and just lays out the boxes again.
    if (info.nGradeStandard >= 0 && info.nGradeStandard < cboGradeStdStyle->count()) {
        cboGradeStdStyle->setCurrentIndex(info.nGradeStandard);
        cboGradeStdStyle_Click();
    }
    const QString sStyle = info.sExamStyle, sResult = info.sExamResult;
    const int nStyle = cboExamStyle->findText(sStyle);
    cboExamStyle->setCurrentIndex(nStyle);
    // A style typed by the user is not in the list. Its text must be set after the index, as index
    // -1 clears the edit text.
    if (nStyle < 0) cboExamStyle->setEditText(sStyle);
    cboExamStyle_Click();
    // Comes after the style, because cboExamStyle_Click rebuilds the result list and selects its
    // first entry. Set earlier, the stored result would be lost.
    const int nResult = cboExamResult->findText(sResult);
    if (nResult >= 0)
        cboExamResult->setCurrentIndex(nResult);
    else
        cboExamResult->setEditText(sResult);
    // The total shown is the stored one, not a new sum of the grades.
    txtTotalGrade->setText(clsCTGExpInfo::ShowLong(info.nTotalGrade));
    txtGradeTime->setText(clsCTGExpInfo::ShowDate(info.tDoGrade));
    // k counts boxes and rules from 1, while the record functions count rows from 0.
    for (int k = 1; k <= rpt1::kItemRows; ++k) {
        clsVarCtrl* v = m_varItems->Item(k);
        v->SetValue(rpt1::ItemValue(info, k - 1));
        txtItem[static_cast<size_t>(k)]->setText(v->ShowText());
    }
    // A date longer than its box shows from its start.
    for (QLineEdit* t : {txtStartTime, txtGradeTime}) t->setCursorPosition(0);
    // Showing a record puts back what was typed, the diagnosis included.
    cboDiagnose->setEditText(m_sShownDiagnose);
    m_bGradeStamp = true;
}

// Compares with the text that was shown, not with the exam's own diagnosis, so a text that the box
// displays differently does not count as edited.
bool frmRpt1::DiagnosisEdited() const {
    return cboDiagnose->currentText() != m_sShownDiagnose;
}

// Writes the exam's diagnosis only when it was edited and passes its rule. Afterwards the written
// text becomes the shown one, so a second call does nothing until the next edit.
void frmRpt1::WriteDiagnosis() {
    if (!m_bed || !DiagnosisEdited() || !m_varDiagnose->SetVar(cboDiagnose->currentText())) return;
    m_bed->ExamInfo.sDiagnose = m_varDiagnose->Value().toString();
    m_sShownDiagnose = cboDiagnose->currentText();
}

// The reverse of ShowResult, except for the diagnosis, which WriteDiagnosis stores. Where a rule
// refuses a text, the old value stays in the record and the remaining boxes are still read.
void frmRpt1::GetResult() {
    if (!gCTGExpert || !m_bed) return;
    clsCTGExpInfo& info = gCTGExpert->CTGExpInfo;
    clsExamInfo& exam = m_bed->ExamInfo;
    m_rememberDiagnose->AutoRemember(cboDiagnose, cboDiagnose->currentText());
    if (m_varDoctor->SetVar(cboDoctor->currentText())) exam.sDoctor = m_varDoctor->Value().toString();
    m_rememberDoctor->AutoRemember(cboDoctor, cboDoctor->currentText());
    for (int i = 0; i < clsCTGExpInfo::kItemCount; ++i) {
        if (m_varResult->SetVar(txtResult[static_cast<size_t>(i)]->text()))
            (void)info.SetResult(i, m_varResult->Value().toString());
        if (m_varGrade->SetVar(txtGrade[static_cast<size_t>(i)]->text()))
            (void)info.SetGrade(i, vb::CLng(m_varGrade->Value().toDouble()));
    }
    info.nGradeStandard = cboGradeStdStyle->currentIndex();
    info.sExamStyle = cboExamStyle->currentText();
    info.sExamResult = cboExamResult->currentText();
    // The total and the grading time are taken from the texts of their locked boxes and not worked
    // out again here. They are right only if TotalGrade_Refresh and StampGradeTime have followed
    // the latest edits.
    info.nTotalGrade = clsCTGExpInfo::GetLong(txtTotalGrade->text());
    info.tDoGrade = clsCTGExpInfo::GetDate(txtGradeTime->text());
    // Hidden and disabled rows are read as well, so their boxes must already hold the record's
    // values, which ShowResult sees to.
    for (int k = 1; k <= rpt1::kItemRows; ++k) {
        clsVarCtrl* v = m_varItems->Item(k);
        if (v->SetVar(txtItem[static_cast<size_t>(k)]->text())) rpt1::SetItemValue(info, k - 1, v->Value().toDouble());
    }
}

// The record and the table are touched only when the standard really changes. The boxes are
// arranged every time, and the item count is read after the new standard has been set.
void frmRpt1::cboGradeStdStyle_Click() {
    if (!gCTGExpert) return;
    const int n = cboGradeStdStyle->currentIndex();
    if (n < 0) return;
    if (n != gCTGExpert->GradeStandard()) {
        gCTGExpert->SetGradeStandard(n);
        gCTGExpert->CTGExpInfo.nGradeStandard = n;
        m_bTableRedraw = true;
    }
    GradeBoxes_Show(gCTGExpert->nGradeItemCount);
}

// Typing NST, OCT or CST in full is compared exactly, letter case included. "OCT" offers four
// results and selects the first; a free text such as "ABC" offers none, so the index becomes -1.
// Refilling the list may already run Diagnose_AutoFill through the signals of cboExamResult, with
// the list half built; the call at the end sets the final text.
void frmRpt1::cboExamStyle_Click() {
    cboExamResult->clear();
    cboExamResult->addItems(rpt1::ExamResults(cboExamStyle->currentText()));
    cboExamResult->setCurrentIndex(cboExamResult->count() > 0 ? 0 : -1);
    Diagnose_AutoFill();
}

// Replaces the whole text of the diagnosis box when the setting is on. It does not touch the exam,
// so the text counts as an edit until WriteDiagnosis stores it or ShowResult puts the shown one
// back.
void frmRpt1::Diagnose_AutoFill() {
    if (!gRpt1Attr || gRpt1Attr->nAutoFillDiagnose == 0) return;
    cboDiagnose->setEditText(rpt1::AutoFillText(cboExamStyle->currentText(), cboExamResult->currentText(),
                                                txtTotalGrade->text(), LangStr(183)));
}

// Asks isHidden and not isVisible, because isVisible is false for every box while the dialog
// itself is not on the screen. A box hidden on its own account is left out of the sum even if it
// still holds a text.
void frmRpt1::TotalGrade_Refresh() {
    std::vector<QString> counted;
    for (QLineEdit* g : txtGrade)
        if (!g->isHidden()) counted.push_back(g->text());
    txtTotalGrade->setText(clsCTGExpInfo::ShowLong(rpt1::TotalGrade(counted)));
}

void frmRpt1::StampGradeTime() {
    txtGradeTime->setText(clsCTGExpInfo::ShowDate(mdlFunLib::Now()));
    txtGradeTime->setCursorPosition(0);
}

// Answers whether the focus may leave the box. Boxes without special treatment fall through to the
// rule registered with m_guard.
bool frmRpt1::Validate(QWidget* box) {
    if (box == cboDiagnose) {
        // The exam's diagnosis as shown stays whole, even beyond the box's length, until edited.
        if (!DiagnosisEdited()) return true;
        return CheckBoxText(box, *m_varDiagnose, true, [](const QString& s) { return mdlApp::CheckDisabledChar(s); });
    }
    for (QLineEdit* g : txtGrade) {
        if (box != g) continue;
        // The check may write the tidied text back into the box. That is not a new grade, so the
        // time stamp is held off until it is done.
        m_bGradeStamp = false;
        const bool ok = CheckBoxText(box, *m_varGrade);
        m_bGradeStamp = true;
        // Summed only after the grade was accepted, so a refused entry does not get into the
        // total.
        if (ok) TotalGrade_Refresh();
        return ok;
    }
    return m_guard->CheckBox(box);
}
