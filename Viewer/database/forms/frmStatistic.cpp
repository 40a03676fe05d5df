/*
 * Asks for the two dates that bound a statistic. One clsVarCtrl holds the format and limits for
 * both boxes; the guard checks a box when it is left, and cmdOK_Click checks both again before it
 * hands the dates over with bOK.
 */
#include "Viewer/database/forms/frmStatistic.h"

#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "Viewer/database/forms/DbForms.h"
#include "Viewer/framework/Globals.h"
#include "Viewer/framework/clsAppAttr.h"
#include "Viewer/framework/forms/ValidateOnLeave.h"
#include "Viewer/framework/forms/clsVarCtrl.h"
#include "common/forms/FormHelpers.h"
#include "common/mdlDefine.h"
#include "common/mdlFunLib.h"

namespace {

using mdlFunLib::TwipsRect;
using mdlFunLib::TwipsToPixels;

constexpr int kFormWidth = 4545;
constexpr int kFormHeight = 2505;

}  // namespace

frmStatistic::frmStatistic(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint),
      fraStatistic(new QGroupBox(this)),
      lbls{new QLabel(fraStatistic), new QLabel(fraStatistic)},
      txtDate{new QLineEdit(fraStatistic), new QLineEdit(fraStatistic)},
      cmdOK(new QPushButton(this)),
      cmdCancel(new QPushButton(this)),
      m_date(std::make_unique<clsVarCtrl>()),
      m_guard(new ValidateOnLeave(this)) {
    setObjectName(QStringLiteral("frmStatistic"));
    txtDate[0]->setObjectName(QStringLiteral("txtDate0"));
    txtDate[1]->setObjectName(QStringLiteral("txtDate1"));
    setModal(true);
    fraStatistic->setGeometry(TwipsRect(120, 60, 4305, 1455));
    // Each row sits 540 twips below the one before: the labels at 420 and 960, the boxes at 360
    // and 900. The offset of 60 lines the label text up with its box.
    for (int i = 0; i < 2; ++i) {
        lbls[i]->setGeometry(TwipsRect(240, 420 + i * 540, 1560, 255));
        txtDate[i]->setGeometry(TwipsRect(1920, 360 + i * 540, 2145, 315));
    }
    cmdOK->setGeometry(TwipsRect(600, 1740, 1335, 420));
    cmdCancel->setGeometry(TwipsRect(2610, 1740, 1335, 420));
    cmdOK->setDefault(true);

    setWindowTitle(LangStr(262));
    lbls[0]->setText(LangStr(270));
    lbls[1]->setText(LangStr(271));
    cmdOK->setText(LangStr(1));
    cmdCancel->setText(LangStr(2));
    const QString sFormat = gAppAttr ? gAppAttr->sDateFormat : QStringLiteral("yyyy-mm-dd");
    // The upper limit is taken once, here. A dialog left open past midnight still ends at the day
    // it was built.
    m_date->InitDate(LangStr(127), sFormat, vb::DateSerial(2000, 1, 1), vb::DatePart(mdlFunLib::Now()),
                     false);
    // The index is captured by value, since the guard calls these checks long after the loop
    // variable is gone.
    for (int i = 0; i < 2; ++i) m_guard->Watch(txtDate[i], [this, i] { return txtDate_Validate(i); });
    m_guard->Exclude(cmdCancel);
    connect(cmdOK, &QPushButton::clicked, this, &frmStatistic::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    mdlFunLib::SetFormFont(this);
    setFixedSize(TwipsToPixels(kFormWidth), TwipsToPixels(kFormHeight));
    dbforms::CentreOnScreen(this);
}

frmStatistic::~frmStatistic() = default;

bool frmStatistic::txtDate_Validate(int nIndex) {
    return CheckBoxText(txtDate[nIndex], *m_date);
}

// Collects the dates in a local array first, so a refused second box leaves tStartDate, tEndDate
// and bOK untouched.
void frmStatistic::cmdOK_Click() {
    // Both boxes in order; the first refusal keeps the focus in its box.
    std::array<vb::Date, 2> t{};
    for (int i = 0; i < 2; ++i) {
        if (!txtDate_Validate(i)) return;
        (void)m_date->SetVar(txtDate[i]->text());
        // m_date serves both boxes, so its value has to be read out before the next pass
        // overwrites it.
        t[i] = m_date->Value().toDouble();
    }
    tStartDate = t[0];
    tEndDate = t[1];
    bOK = true;
    accept();
}

void frmStatistic::keyPressEvent(QKeyEvent* event) {
    if (dbforms::HelpKey(event)) return;
    // A key taken by EnterToTab must not reach QDialog, whose own handling of Enter would press
    // the default button and so OK.
    if (mdlFunLib::EnterToTab(this, event->key())) return;
    QDialog::keyPressEvent(event);
}
