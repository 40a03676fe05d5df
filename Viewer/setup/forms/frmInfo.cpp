/*
 * Lists facts about the installation in a modal window and gathers them again at each refresh. The
 * constructor lays out the controls and starts a one-shot timer; its timeout and the Refresh
 * button both lead to RefreshInfo. That method calls the injected gather function, has
 * info::BuildRows turn the facts into text pairs and appends them through AddInfoRow. ShowInfo
 * builds a new form for each opening, so no rows carry over.
 */
#include "Viewer/setup/forms/frmInfo.h"

#include <QApplication>
#include <QHeaderView>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <utility>

#include "common/forms/FormHelpers.h"
#include "common/mdlFunLib.h"

namespace {

using mdlFunLib::TwipsRect;
using mdlFunLib::TwipsToPixels;

constexpr int kFormWidth = 7200;
constexpr int kFormHeight = 7200;
constexpr int kFirstFillMs = 100;

}  // namespace

// The time is read inside the lambda, so each refresh works with the current time, not with that
// of the opening.
frmInfo::Ports frmInfo::RealPorts() {
    return {[] { return info::Gather(mdlFunLib::Now()); }};
}

frmInfo::frmInfo(QWidget* parent, Ports ports)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      lsvInfo(new QTreeWidget(this)),
      tmrMain(new QTimer(this)),
      cmdRefresh(new QPushButton(QStringLiteral("Refresh"), this)),
      cmdCancel(new QPushButton(QStringLiteral("Return"), this)),
      m_ports(std::move(ports)) {
    setObjectName(QStringLiteral("frmInfo"));
    lsvInfo->setObjectName(QStringLiteral("lsvInfo"));
    cmdRefresh->setObjectName(QStringLiteral("cmdRefresh"));
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    setWindowTitle(QStringLiteral("Info"));
    setModal(true);
    // The list ends at 120 + 6360 = 6480 twips, which leaves 120 above the buttons at 6600.
    lsvInfo->setGeometry(TwipsRect(120, 120, kFormWidth - 240, kFormHeight - 840));
    cmdRefresh->setGeometry(TwipsRect(kFormWidth - 3000, kFormHeight - 600, 1335, 420));
    cmdCancel->setGeometry(TwipsRect(kFormWidth - 1560, kFormHeight - 600, 1335, 420));
    lsvInfo->setColumnCount(2);
    lsvInfo->setHeaderLabels({QStringLiteral("Item"), QStringLiteral("Value")});
    lsvInfo->setRootIsDecorated(false);
    lsvInfo->setSelectionMode(QAbstractItemView::SingleSelection);
    lsvInfo->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lsvInfo->setUniformRowHeights(true);
    cmdCancel->setAutoDefault(false);
    cmdRefresh->setAutoDefault(false);

    // The timer fires only in a running event loop: a form built without exec stays empty until
    // RefreshInfo is called directly.
    tmrMain->setInterval(kFirstFillMs);
    tmrMain->setSingleShot(true);
    connect(tmrMain, &QTimer::timeout, this, &frmInfo::RefreshInfo);
    connect(cmdRefresh, &QPushButton::clicked, this, &frmInfo::RefreshInfo);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    mdlFunLib::SetFormFont(this);
    setFixedSize(TwipsToPixels(kFormWidth), TwipsToPixels(kFormHeight));
    tmrMain->start();
}

// The second column takes the remainder, so rounding leaves no gap: a viewport of 473 pixels gives
// 141 and 332.
void frmInfo::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    const int w = lsvInfo->viewport()->width();
    lsvInfo->setColumnWidth(0, w * 3 / 10);
    lsvInfo->setColumnWidth(1, w - w * 3 / 10);
}

void frmInfo::AddInfoRow(const QString& sItem, const QString& sValue) {
    lsvInfo->addTopLevelItem(new QTreeWidgetItem(QStringList{sItem, sValue}));
}

// Stopping the timer drops a first fill still pending when Refresh is clicked early, which would
// otherwise gather twice.
void frmInfo::RefreshInfo() {
    tmrMain->stop();
    // Override cursors stack, so every path out of here must reach the restore below.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    lsvInfo->clear();
    if (m_ports.gather) {
        for (const info::Row& r : info::BuildRows(m_ports.gather())) AddInfoRow(r.first, r.second);
    }
    QApplication::restoreOverrideCursor();
}

namespace info {

// The form has its fixed size from the constructor, so it can be centred before it is shown. With
// no widget given, its placement is left to Qt.
void ShowInfo(QWidget* over) {
    frmInfo form(over);
    if (over) {
        const QPoint centre = over->mapToGlobal(over->rect().center());
        form.move(centre - QPoint(form.width() / 2, form.height() / 2));
    }
    form.exec();
}

}  // namespace info
