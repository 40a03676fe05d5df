/*
 * Asks for a device number and a caption in a dialog that can be opened repeatedly. The
 * constructor builds what stays the same, and Prepare makes two new clsVarCtrl fields and resets
 * the boxes for each opening. The guard checks a box against the current field when the focus
 * leaves it. OK repeats the checks, stores both texts in the fields and only then copies them to
 * the public results.
 */
#include "Viewer/bed/forms/frmDeviceAdd.h"

#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <cmath>

#include "Viewer/framework/forms/ValidateOnLeave.h"
#include "Viewer/framework/forms/clsVarCtrl.h"
#include "common/forms/FormHelpers.h"
#include "common/mdlDefine.h"

namespace {

using mdlFunLib::TwipsRect;
using mdlFunLib::TwipsToPixels;

// In twips; used both for the fixed size and for centring in Prepare.
constexpr int kFormWidth = 4545;
constexpr int kFormHeight = 2745;

}  // namespace

frmDeviceAdd::frmDeviceAdd(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      fraDevice(new QFrame(this)),
      lblDeviceNo(new QLabel(fraDevice)),
      txtDeviceNo(new QLineEdit(fraDevice)),
      lblCaption(new QLabel(fraDevice)),
      txtCaption(new QLineEdit(fraDevice)),
      cmdOK(new QPushButton(this)),
      cmdCancel(new QPushButton(this)),
      m_guard(new ValidateOnLeave(this)) {
    setObjectName(QStringLiteral("frmDeviceAdd"));
    txtDeviceNo->setObjectName(QStringLiteral("txtDeviceNo"));
    txtCaption->setObjectName(QStringLiteral("txtCaption"));
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    setModal(true);
    fraDevice->setFrameShape(QFrame::StyledPanel);
    fraDevice->setGeometry(TwipsRect(240, 240, 4095, 1695));
    lblDeviceNo->setGeometry(TwipsRect(240, 240, 2055, 255));
    txtDeviceNo->setGeometry(TwipsRect(240, 480, 2055, 285));
    lblCaption->setGeometry(TwipsRect(240, 960, 2055, 255));
    txtCaption->setGeometry(TwipsRect(240, 1200, 2055, 285));
    cmdOK->setGeometry(TwipsRect(480, 2160, 1455, 375));
    cmdCancel->setGeometry(TwipsRect(2640, 2160, 1455, 375));
    // No default button: Enter moves on to the next box.
    cmdOK->setAutoDefault(false);
    // A push button in a QDialog is auto-default from the start, so either one left that way could
    // be pressed by the dialog's own Enter handling.
    cmdCancel->setAutoDefault(false);
    setTabOrder(txtDeviceNo, txtCaption);
    setTabOrder(txtCaption, cmdOK);
    setTabOrder(cmdOK, cmdCancel);
    connect(cmdOK, &QPushButton::clicked, this, &frmDeviceAdd::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Each box is checked by the field of the current opening when the focus leaves it.
    m_guard->Watch(txtDeviceNo, [this] { return !m_number || CheckBoxText(txtDeviceNo, *m_number); });
    // The lambda looks up m_caption at each call, because Prepare replaces the field and a stored
    // pointer would go stale. Before the first Prepare there is no field, and the check passes.
    m_guard->Watch(txtCaption, [this] { return !m_caption || CheckBoxText(txtCaption, *m_caption); });
    m_guard->Exclude(cmdCancel);
    mdlFunLib::SetFormFont(this);
    setFixedSize(TwipsToPixels(kFormWidth), TwipsToPixels(kFormHeight));
}

frmDeviceAdd::~frmDeviceAdd() = default;

// nDeviceNo and sCaption are not reset here and keep the values of an earlier OK, so they count
// only when bOK is true.
void frmDeviceAdd::Prepare(int32_t nNewDeviceNo) {
    // Every opening loads the dialog afresh: captions, new fields, no result.
    setWindowTitle(LangStr(623));
    lblDeviceNo->setText(LangStr(332));
    lblCaption->setText(LangStr(126));
    cmdOK->setText(LangStr(1));
    cmdCancel->setText(LangStr(2));
    m_number = std::make_unique<clsVarCtrl>();
    m_number->InitNumber(LangStr(332), QString(), QString(), 1, 99, -1, false);
    m_caption = std::make_unique<clsVarCtrl>();
    m_caption->InitString(LangStr(126), 10, true);
    bOK = false;
    m_number->SetValue(static_cast<double>(nNewDeviceNo));
    txtDeviceNo->setText(m_number->ShowText());
    txtCaption->clear();
    // Half of the space left over, worked out in twips before the conversion: a screen 24545 wide
    // puts the left edge at 10000.
    move(TwipsToPixels((mdlFunLib::ScreenWidthTwips() - kFormWidth) / 2),
         TwipsToPixels((mdlFunLib::ScreenHeightTwips() - kFormHeight) / 2));
    txtDeviceNo->setFocus();
}

// The return value of exec() is not used; the caller learns the outcome from bOK.
void frmDeviceAdd::Form_ShowEx(int32_t nNewDeviceNo) {
    Prepare(nNewDeviceNo);
    exec();
}

void frmDeviceAdd::cmdOK_Click() {
    if (!m_number || !m_caption) return;
    // OK runs both checks again, so it never returns an invalid number or caption.
    if (!m_guard->CheckBox(txtDeviceNo) || !m_guard->CheckBox(txtCaption)) return;
    // Both fields must take their text before a result is written, so a refused caption cannot
    // leave a new number behind.
    if (!m_number->SetVar(txtDeviceNo->text()) || !m_caption->SetVar(txtCaption->text())) return;
    // The field gives a double; trunc drops any fraction, so 12.7 would become 12.
    nDeviceNo = static_cast<int32_t>(std::trunc(m_number->Value().toDouble()));
    sCaption = m_caption->Value().toString();
    bOK = true;
    accept();
}

// Enter is offered to EnterToTab before QDialog sees it. Keys not handled here, such as Escape,
// which rejects the dialog, go on to the base class.
void frmDeviceAdd::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F1) {
        mdlFunLib::ShowFormHelp();
        return;
    }
    if (mdlFunLib::EnterToTab(this, event->key())) return;
    QDialog::keyPressEvent(event);
}
