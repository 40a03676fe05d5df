/*
 * Lets the user edit an exam's diagnosis, its two names and their signature days, and writes them
 * to the caller's record only on OK. Form_ShowEx runs Form_Load to build fresh rules and lists,
 * then fills the boxes from the record. From then on a changed name passes through Name_Change,
 * which stamps or clears its day, and a box being left passes through Validate. m_bLoading and
 * m_nBusy silence Name_Change while the form itself writes to the name boxes. cmdOK_Click checks
 * everything again before the first field is stored.
 */
#include "Viewer/analysis/forms/frmDiagnose.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "Viewer/framework/forms/FieldHints.h"
#include "Viewer/framework/Globals.h"
#include "Viewer/framework/clsAppAttr.h"
#include "Viewer/framework/forms/BoxText.h"
#include "Viewer/framework/forms/ValidateOnLeave.h"
#include "Viewer/framework/forms/clsAutoRemember.h"
#include "Viewer/framework/forms/clsVarCtrl.h"
#include "Viewer/framework/mdlApp.h"
#include "Viewer/recording/clsExamInfo.h"
#include "Viewer/setup/cltUser.h"
#include "common/forms/FormHelpers.h"
#include "common/funlib/Text.h"
#include "common/funlib/Tick.h"
#include "common/mdlDefine.h"

namespace {

using mdlFunLib::TwipsRect;
using mdlFunLib::TwipsToPixels;

constexpr int kFormWidth = 7545;
constexpr int kFormHeight = 4680;
constexpr int kDoctorProfession = 4;

// The fixed format serves when no application settings are loaded.
QString DateFormat() {
    return gAppAttr ? gAppAttr->sDateFormat : QStringLiteral("yyyy-mm-dd");
}

}  // namespace

// Only builds and connects the widgets. Texts, rules and name lists come with Form_Load, so
// callbacks set up here can run while the m_var pointers are still null and have to test for that.
// fraUserInfo is declared before the boxes that take it as parent, and lblTips before m_hints,
// which uses it.
frmDiagnose::frmDiagnose(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      fraUserInfo(new QFrame(this)),
      txtDiagnose(new QPlainTextEdit(fraUserInfo)),
      cboDiagnose(new QComboBox(fraUserInfo)),
      cboDoctor(new QComboBox(fraUserInfo)),
      cboTech(new QComboBox(fraUserInfo)),
      lblTips(new QLabel(this)),
      cmdOK(new QPushButton(this)),
      cmdCancel(new QPushButton(this)),
      m_guard(new ValidateOnLeave(this)),
      m_hints(new FieldHints(this, lblTips)) {
    setObjectName(QStringLiteral("frmDiagnose"));
    setModal(true);
    fraUserInfo->setFrameShape(QFrame::StyledPanel);
    fraUserInfo->setGeometry(TwipsRect(120, 120, 5415, 3735));
    const std::array<QRect, 5> labelAt{TwipsRect(240, 240, 1815, 255), TwipsRect(240, 2160, 2535, 255),
                                       TwipsRect(240, 2880, 2535, 255), TwipsRect(3000, 2160, 2535, 255),
                                       TwipsRect(3000, 2880, 2535, 255)};
    for (size_t i = 0; i < lbls.size(); ++i) {
        lbls[i] = new QLabel(fraUserInfo);
        lbls[i]->setGeometry(labelAt[i]);
    }
    txtDiagnose->setGeometry(TwipsRect(240, 480, 4815, 1215));
    txtDiagnose->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtDiagnose->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Enter and Tab move on, as in every box of the dialog.
    txtDiagnose->setTabChangesFocus(true);
    cboDiagnose->setGeometry(TwipsRect(240, 1680, 4815, 315));
    cboDoctor->setGeometry(TwipsRect(240, 2400, 2055, 315));
    cboTech->setGeometry(TwipsRect(3000, 2400, 2055, 315));
    for (size_t i = 0; i < txtSignatureTime.size(); ++i) {
        txtSignatureTime[i] = new QLineEdit(fraUserInfo);
        txtSignatureTime[i]->setObjectName(QStringLiteral("txtSignatureTime%1").arg(i));
        txtSignatureTime[i]->setGeometry(TwipsRect(i == 0 ? 240 : 3000, 3120, 2055, 285));
    }
    lblTips->setGeometry(TwipsRect(120, 3960, 5415, 495));
    lblTips->setFrameShape(QFrame::Box);
    lblTips->setWordWrap(true);
    lblTips->setTextFormat(Qt::PlainText);
    cmdOK->setGeometry(TwipsRect(5880, 240, 1455, 375));
    cmdCancel->setGeometry(TwipsRect(5880, 720, 1455, 375));
    txtDiagnose->setObjectName(QStringLiteral("txtDiagnose"));
    cboDiagnose->setObjectName(QStringLiteral("cboDiagnose"));
    cboDoctor->setObjectName(QStringLiteral("cboDoctor"));
    cboTech->setObjectName(QStringLiteral("cboTech"));
    lblTips->setObjectName(QStringLiteral("lblTips"));
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    setTabOrder(txtDiagnose, cboDiagnose);
    setTabOrder(cboDiagnose, cboDoctor);
    setTabOrder(cboDoctor, cboTech);
    setTabOrder(cboTech, txtSignatureTime[0]);
    setTabOrder(txtSignatureTime[0], txtSignatureTime[1]);
    setTabOrder(txtSignatureTime[1], cmdOK);
    setTabOrder(cmdOK, cmdCancel);

    m_guard->Watch(txtDiagnose, [this] { return Validate(txtDiagnose); });
    m_guard->Watch(cboDoctor, [this] { return Validate(cboDoctor); });
    m_guard->Watch(cboTech, [this] { return Validate(cboTech); });
    for (QLineEdit* t : txtSignatureTime) m_guard->Watch(t, [this, t] { return Validate(t); });
    // Cancel is kept out of the checks, so a box with a bad entry does not hold the user in the
    // dialog.
    m_guard->Exclude(cmdCancel);
    // The inner lambda refers to the unique_ptr member itself, not to the object it holds now. The
    // pointers are null at this point and are replaced by each Form_Load, so a copied raw pointer
    // would be null or dangling.
    const auto tipOf = [](const std::unique_ptr<clsVarCtrl>& v) {
        return [&v] { return v ? v->sTips : QString(); };
    };
    m_hints->Add(txtDiagnose, tipOf(m_varDiagnose));
    m_hints->Add(cboDiagnose, tipOf(m_varDiagnose));
    m_hints->Add(cboDoctor, tipOf(m_varDoctor));
    m_hints->Add(cboTech, tipOf(m_varTech));
    for (QLineEdit* t : txtSignatureTime) m_hints->Add(t, tipOf(m_varDate));

    // Typing and choosing arrive by different signals, and one choice can raise more than one of
    // them. Name_Change drops the repeats because the text then equals the name it accepted last.
    for (int who = 0; who < 2; ++who) {
        QComboBox* cbo = NameBox(who);
        connect(cbo, &QComboBox::editTextChanged, this, [this, who] { Name_Change(who, false); });
        connect(cbo, &QComboBox::activated, this, [this, who] { Name_Change(who, true); });
        // A list without typing reports only its choice.
        connect(cbo, &QComboBox::currentIndexChanged, this, [this, who, cbo] {
            if (!cbo->isEditable()) Name_Change(who, true);
        });
    }
    connect(cboDiagnose, &QComboBox::activated, this, &frmDiagnose::cboDiagnose_Click);
    connect(cmdOK, &QPushButton::clicked, this, &frmDiagnose::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    setFixedSize(TwipsToPixels(kFormWidth - 90), TwipsToPixels(4560));
}

// Defined here, where the types held by the unique_ptr members are complete; the header only
// declares them.
frmDiagnose::~frmDiagnose() = default;

// Runs at each showing, so rules, lists and bOK start afresh and settings changed in between take
// effect. It must run before any value is shown, since ShowName and Form_ShowEx use the rule
// objects made here.
void frmDiagnose::Form_Load() {
    setWindowTitle(LangStr(64));
    lbls[0]->setText(LangStr(327));
    lbls[1]->setText(LangStr(249));
    lbls[2]->setText(LangStr(250));
    lbls[3]->setText(LangStr(251));
    lbls[4]->setText(LangStr(250));
    cmdOK->setText(LangStr(1));
    cmdCancel->setText(LangStr(2));
    bOK = false;

    m_varDiagnose = std::make_unique<clsVarCtrl>();
    m_varDiagnose->InitString(LangStr(327), 60, true);
    m_varDoctor = std::make_unique<clsVarCtrl>();
    m_varDoctor->InitString(LangStr(249), 20, true);
    m_varTech = std::make_unique<clsVarCtrl>();
    m_varTech->InitString(LangStr(251), 20, true);
    // The latest signature day allowed is fixed for this showing: tomorrow, seen from now.
    m_varDate = std::make_unique<clsVarCtrl>();
    m_varDate->InitDate(LangStr(250), DateFormat(), vb::DateSerial(2000, 1, 1), mdlFunLib::Now() + 1, true);

    m_rememberDiagnose = std::make_unique<clsAutoRemember>();
    m_rememberDiagnose->Init(QStringLiteral("Diagnose"));
    m_rememberDoctor = std::make_unique<clsAutoRemember>();
    m_rememberDoctor->Init(QStringLiteral("Doctor"));
    m_rememberTech = std::make_unique<clsAutoRemember>();
    m_rememberTech->Init(QStringLiteral("Technologist"));
    cboDiagnose->clear();
    m_rememberDiagnose->LoadList(cboDiagnose);
    // Leaves no entry chosen, so the list does not suggest that the first remembered diagnosis
    // belongs to this exam.
    cboDiagnose->setCurrentIndex(-1);

    m_bLoginNames = gAppAttr && gAppAttr->nClassifiedUser != 0;
    for (QComboBox* cbo : {cboDoctor, cboTech}) {
        cbo->clear();
        cbo->setEditable(!m_bLoginNames);
        // Without NoInsert, Enter would add the typed name to the list directly; new entries are
        // left to the clsAutoRemember objects.
        if (cbo->isEditable()) cbo->setInsertPolicy(QComboBox::NoInsert);
    }
    if (!m_bLoginNames) {
        m_rememberDoctor->LoadList(cboDoctor);
        m_rememberTech->LoadList(cboTech);
    }
    // setEditable can create or delete the line edit inside a combo box, so the hints have to be
    // attached again after the mode is settled.
    for (QComboBox* cbo : {cboDoctor, cboTech}) m_hints->Rewatch(cbo);
    mdlFunLib::SetFormFont(this);
}

// Expects a cleared box, as Form_Load leaves it. Without a user list the box still offers the
// empty entry and the stored name.
void frmDiagnose::FillUserNames(QComboBox* cbo, int nProfession, const QString& sCurrent) {
    // Clearing a name is picking the empty entry.
    cbo->addItem(QString());
    db::ComboItems names;
    if (gUserList) (void)gUserList->GetNameList(names, nProfession, false);
    for (const auto& [sName, nData] : names.items) cbo->addItem(sName, nData);
    // A name stored before (a user since removed, or typed while login was off) stays as it was
    // until another is chosen.
    if (!sCurrent.isEmpty() && cbo->findText(sCurrent) < 0) cbo->addItem(sCurrent);
}

// The doctor box is limited to one profession, while the technologist box passes 0. In login mode
// the list must be filled before the name is looked up in it. In typed mode the index is reset
// first, because setting it to -1 also clears the edit text. Storing the name as the last one
// makes Name_Change treat it as unchanged.
void frmDiagnose::ShowName(int nWho, const QString& sName, const QString& sSignature) {
    clsVarCtrl& var = nWho == 0 ? *m_varDoctor : *m_varTech;
    QComboBox* cbo = NameBox(nWho);
    var.SetValue(sName);
    if (m_bLoginNames) {
        FillUserNames(cbo, nWho == 0 ? kDoctorProfession : 0, sName);
        cbo->setCurrentIndex(cbo->findText(var.ShowText()));
    } else {
        cbo->setCurrentIndex(-1);
        cbo->setEditText(var.ShowText());
    }
    // A signature day shows only beside a name.
    txtSignatureTime[static_cast<size_t>(nWho)]->setText(sName.isEmpty() ? QString() : sSignature);
    m_sLastName[static_cast<size_t>(nWho)] = sName;
}

// Keeps a pointer to NewExamInfo until OK, so the record must outlive the dialog; with bModal
// false this call returns while the dialog is still open.
void frmDiagnose::Form_ShowEx(clsExamInfo& NewExamInfo, const QString& sCaption, bool bNewWritable, bool bModal) {
    // Filling the name boxes raises their change signals. Without this flag, Name_Change would
    // take them for input and replace the stored signature days with the present time.
    m_bLoading = true;
    Form_Load();
    m_bWritable = bNewWritable;
    for (QWidget* w : std::initializer_list<QWidget*>{txtDiagnose, cboDiagnose, cboDoctor, cboTech,
                                                      txtSignatureTime[0], txtSignatureTime[1], cmdOK})
        w->setEnabled(bNewWritable);
    m_exam = &NewExamInfo;
    m_varDiagnose->SetValue(NewExamInfo.sDiagnose);
    txtDiagnose->setPlainText(m_varDiagnose->ShowText());
    ShowName(0, NewExamInfo.sDoctor, NewExamInfo.ShowDoctorSignatureTime());
    ShowName(1, NewExamInfo.sTechnologist, NewExamInfo.ShowTechSignatureTime());
    // Form_Load has just set the bare title, so captions do not pile up over several showings.
    setWindowTitle(windowTitle() + QStringLiteral(" ( ") + sCaption + QStringLiteral(" )"));
    move(TwipsToPixels((mdlFunLib::ScreenWidthTwips() - kFormWidth) / 2),
         TwipsToPixels((mdlFunLib::ScreenHeightTwips() - kFormHeight) / 2));
    lblTips->clear();
    m_bLoading = false;
    (bNewWritable ? static_cast<QWidget*>(txtDiagnose) : static_cast<QWidget*>(cmdCancel))->setFocus();
    if (bModal)
        exec();
    else
        show();
}

// Takes over a changed name: check it, make it the last accepted one, then stamp the matching
// signature box. A refused name is replaced by the one accepted before, and its signature day
// stays as it was.
void frmDiagnose::Name_Change(int nWho, bool bClick) {
    if (m_bLoading || m_nBusy > 0 || !m_varDate) return;
    QComboBox* cbo = NameBox(nWho);
    clsVarCtrl& var = nWho == 0 ? *m_varDoctor : *m_varTech;
    QString& sLast = m_sLastName[static_cast<size_t>(nWho)];
    // Leaving a name box also leads here through Validate. Without this test, merely tabbing
    // through the box would move an old signature to today.
    if (cbo->currentText() == sLast) return;
    // Both the check and the restoring of the old name can write to the box, and its change signal
    // would call this method again from within.
    ++m_nBusy;
    const bool ok = var.CheckVarEx(cbo, bClick);
    if (!ok) {
        // The name accepted last comes back.
        if (cbo->isEditable())
            cbo->setEditText(var.ShowText());
        else
            cbo->setCurrentIndex(cbo->findText(var.ShowText()));
    }
    --m_nBusy;
    if (!ok) return;
    // Read again, because the check may have rewritten the text.
    const QString sName = cbo->currentText();
    (void)var.SetVar(sName);
    sLast = sName;
    // The single m_varDate object serves both signature boxes, here as a formatter. Its value
    // therefore says nothing lasting about either box; the texts in the boxes are what cmdOK_Click
    // reads.
    m_varDate->SetValue(sName.isEmpty() ? vb::kNullDate : mdlFunLib::Now());
    txtSignatureTime[static_cast<size_t>(nWho)]->setText(m_varDate->ShowText());
}

// A picked entry replaces the whole diagnosis text, it is not appended.
void frmDiagnose::cboDiagnose_Click(int nIndex) {
    if (nIndex >= 0) txtDiagnose->setPlainText(cboDiagnose->itemText(nIndex));
}

bool frmDiagnose::Validate(QWidget* box) {
    if (!m_varDate) return true;
    if (box == txtDiagnose) return CheckBoxText(box, *m_varDiagnose);
    if (box == cboDoctor || box == cboTech) {
        ++m_nBusy;  // the trimmed name written back is the same name
        const bool ok = CheckBoxText(box, box == cboDoctor ? *m_varDoctor : *m_varTech, true,
                                     [](const QString& s) { return mdlApp::CheckDisabledChar(s); });
        --m_nBusy;
        // The trim was written back while m_nBusy was raised, so Name_Change did not see it. If
        // "Ann " was accepted while typing and the check made it "Ann", this call brings the last
        // accepted name in line with the box.
        if (ok) Name_Change(box == cboDoctor ? 0 : 1, true);
        return ok;
    }
    return CheckBoxText(box, *m_varDate);
}

void frmDiagnose::cmdOK_Click() {
    // Enter presses OK without leaving the box: every box is checked here as well.
    if (!m_exam || !m_varDate || !m_guard->CheckAll()) return;
    // Both dates are parsed into locals before the record is touched, so a date that fails leaves
    // the exam unchanged. The first must be copied out before the second is parsed, as both go
    // through m_varDate.
    if (!m_varDate->SetVar(txtSignatureTime[0]->text())) return;
    const vb::Date tDoctor = m_varDate->Value().toDouble();
    if (!m_varDate->SetVar(txtSignatureTime[1]->text())) return;
    const vb::Date tTech = m_varDate->Value().toDouble();
    (void)m_varDiagnose->SetVar(txtDiagnose->toPlainText());
    (void)m_varDoctor->SetVar(cboDoctor->currentText());
    (void)m_varTech->SetVar(cboTech->currentText());
    m_exam->sDiagnose = m_varDiagnose->Value().toString();
    m_exam->sDoctor = m_varDoctor->Value().toString();
    m_exam->sTechnologist = m_varTech->Value().toString();
    m_exam->tDoctorSignature = tDoctor;
    m_exam->tTechSignature = tTech;
    m_rememberDiagnose->AutoRemember(cboDiagnose, txtDiagnose->toPlainText());
    // Remembering a name gets the combo box itself and may change its list or text. The counter
    // keeps Name_Change from answering that with a new signature day.
    ++m_nBusy;
    m_rememberDoctor->AutoRemember(cboDoctor, cboDoctor->currentText());
    m_rememberTech->AutoRemember(cboTech, cboTech->currentText());
    --m_nBusy;
    // Set on this path alone; after Cancel, bOK keeps the false given by Form_Load, which is how
    // the caller tells the two apart.
    bOK = true;
    accept();
}
