/*
 * Offers the live beds other than the source as targets and moves the source bed's recording to
 * the one chosen. The list carries device numbers, not bed pointers, so OK looks both beds up
 * again in gDeviceList before it locks the target and starts the move. ShowEx sets the source and
 * clears bMoveBed, which the opener reads once the dialog has closed.
 */
#include "Viewer/mainwindow/frmMoveBed.h"

#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include "Viewer/bed/Globals.h"
#include "Viewer/bed/MoveBed.h"
#include "Viewer/bed/clsDevice.h"
#include "Viewer/bed/cltDevice.h"
#include "common/forms/FormHelpers.h"
#include "common/mdlDefine.h"

namespace {

using mdlFunLib::TwipsRect;
using mdlFunLib::TwipsToPixels;

// The outer size in twips; the constructor takes off 90 and 405, which leaves a client area of
// 4560 by 3300.
constexpr int kFormWidth = 4650, kFormHeight = 3705;

clsDevice* LiveBed(int32_t nDeviceNo) {
    return gDeviceList ? gDeviceList->Item(QStringLiteral("Dev") + QString::number(nDeviceNo)) : nullptr;
}

}  // namespace

frmMoveBed::frmMoveBed(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      lbls1(new QLabel(this)),
      lstIn(new QListWidget(this)),
      cmdOK(new QPushButton(this)),
      cmdCancel(new QPushButton(this)) {
    setObjectName(QStringLiteral("frmMoveBed"));
    setModal(true);
    setWindowTitle(LangStr(63));
    lbls1->setText(LangStr(151));
    lbls1->setTextFormat(Qt::PlainText);
    lbls1->setGeometry(TwipsRect(240, 240, 2535, 255));
    lstIn->setObjectName(QStringLiteral("lstIn"));
    lstIn->setGeometry(TwipsRect(240, 480, 2535, 2985));
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdOK->setGeometry(TwipsRect(3000, 480, 1455, 375));
    cmdCancel->setGeometry(TwipsRect(3000, 960, 1455, 375));
    cmdOK->setText(LangStr(1));
    cmdCancel->setText(LangStr(2));
    connect(cmdOK, &QPushButton::clicked, this, &frmMoveBed::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    mdlFunLib::SetFormFont(this);
    // The client area: the form less its frame and title bar.
    setFixedSize(TwipsToPixels(kFormWidth - 90), TwipsToPixels(kFormHeight - 405));
}

frmMoveBed::~frmMoveBed() = default;

void frmMoveBed::ShowEx(int32_t nNewSourceDevNo, const QString& sCaption, bool bModal) {
    // The source must be set before the list is filled, since TargetList_Init leaves that bed out.
    nSourceDevNo = nNewSourceDevNo;
    bMoveBed = false;
    TargetList_Init();
    setWindowTitle(windowTitle() + QStringLiteral(" ( ") + sCaption + QStringLiteral(" )"));
    if (bModal)
        exec();
    else
        show();
}

void frmMoveBed::TargetList_Init() {
    lstIn->clear();
    if (gDeviceList) {
        for (const clsDevice* bed : *gDeviceList) {
            if (bed->nDataType != clsDevice::kLive || bed->nDeviceNo == nSourceDevNo) continue;
            auto* item = new QListWidgetItem(QString::number(bed->nDeviceNo), lstIn);
            // The number is kept as data beside the text, so OK needs no parsing of what the row
            // shows.
            item->setData(Qt::UserRole, bed->nDeviceNo);
        }
    }
    if (lstIn->count() > 0)
        lstIn->setCurrentRow(0);
    else
        cmdOK->setEnabled(false);
}

// Each early return leaves the dialog open with bMoveBed still false, so the user can pick another
// bed or cancel.
void frmMoveBed::cmdOK_Click() {
    const QListWidgetItem* item = lstIn->currentItem();
    if (item == nullptr) return;
    clsDevice* source = LiveBed(nSourceDevNo);
    clsDevice* target = LiveBed(static_cast<uint8_t>(item->data(Qt::UserRole).toInt()));
    if (source == nullptr || target == nullptr) return;
    // A target locked elsewhere: the lock shows who holds it, and the user may choose again.
    if (!target->LockDevice()) return;
    // The result is stored rather than acted on, so the unlock runs whether or not the move
    // succeeded. The dialog is accepted in both cases, and only bMoveBed tells them apart.
    bMoveBed = movebed::MoveBed(*source, *target);
    (void)target->UnlockDevice();
    accept();
}

void frmMoveBed::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F1) {
        mdlFunLib::ShowFormHelp();
        return;
    }
    QDialog::keyPressEvent(event);
}
