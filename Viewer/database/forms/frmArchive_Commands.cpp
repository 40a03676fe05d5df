// The archive window's commands: query, statistics, load, copy to, delete, backup, the menu.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTreeWidget>

#include "Viewer/bed/Globals.h"
#include "Viewer/bed/clsDevice.h"
#include "Viewer/bed/cltDevice.h"
#include "Viewer/database/ArchiveFiles.h"
#include "Viewer/database/clsDB.h"
#include "Viewer/database/forms/ArchivePaging.h"
#include "Viewer/database/forms/DbForms.h"
#include "Viewer/database/forms/frmArchive.h"
#include "Viewer/framework/forms/ValidateOnLeave.h"
#include "Viewer/framework/forms/clsVarCtrl.h"
#include "Viewer/framework/mdlApp.h"
#include "common/mdlDefine.h"
#include "common/mdlFunLib.h"

namespace {

// The list's cell that holds the exam's archive stem (sFilePath).
constexpr int kFilePathColumn = 14;

}  // namespace

void frmArchive::DoQuery() {
    if (cboField->currentIndex() < 0) return;
    const int nField = cboField->currentData().toInt();
    if (nField < 0 || nField >= static_cast<int>(std::size(archivequery::kFields))) return;
    const archivequery::Field& field = archivequery::kFields[nField];
    const QString sField = QLatin1String(field.name);
    // The field is remembered even when the key is refused.
    if (gDB && gDB->sQueryItem != sField) {
        gDB->sQueryItem = sField;
        gDB->SaveAttr();
    }
    // The checks write the trimmed (a date: reformatted) key back and keep a refused key selected
    // in the box; no character of conDisabledChar reaches the query.
    const bool ok = field.nDataType == 2 ? CheckBoxText(txtQueryKey, *m_queryDate)
                                         : CheckBoxText(txtQueryKey, *m_queryKey, true, [](const QString& s) {
                                               return mdlApp::CheckDisabledChar(s);
                                           });
    if (!ok) return;
    lsvExam->clear();
    int32_t n = 0;
    if (gDB) {
        dbforms::TreeRows rows(lsvExam);
        n = gDB->Exam_Query(sField, txtQueryKey->text(), field.nDataType, rows);
    }
    if (lsvExam->topLevelItemCount() == 0 || n == 0)
        mdlFunLib::MyMsgBox(LangStr(274), msgbox::kInformation);
    else
        SelectFirstRow();
    RefreshExamState(false);
    ShowResultMode();
}

void frmArchive::cmdStatistic_Click() {
    const auto range = m_ports.askStatistic ? m_ports.askStatistic(this) : std::nullopt;
    if (!range) return;
    lsvExam->clear();
    if (gDB) {
        dbforms::TreeRows rows(lsvExam);
        (void)gDB->Exam_Statistic(range->first, range->second, rows);
    }
    if (lsvExam->topLevelItemCount() == 0)
        mdlFunLib::MyMsgBox(LangStr(274), msgbox::kCritical);
    else
        SelectFirstRow();
    RefreshExamState(false);
    ShowResultMode();
}

void frmArchive::CollectSelected() {
    if (!m_records) return;
    for (int i = 0; i < lsvExam->topLevelItemCount(); ++i)
        if (const QTreeWidgetItem* it = lsvExam->topLevelItem(i); it->isSelected())
            m_records->append(it->text(0));
}

void frmArchive::cmdLoad_Click() {
    if (lsvExam->topLevelItemCount() == 0) return;
    CollectSelected();
    accept();
}

void frmArchive::cmdBackup_Click() {
    if (m_ports.openBackup) m_ports.openBackup(this);
}

bool frmArchive::lsvExam_MouseDown(Qt::MouseButton button, const QPoint& pos) {
    if (button != Qt::RightButton || lsvExam->topLevelItemCount() == 0) return false;
    mnuExamPopup->popup(lsvExam->viewport()->mapToGlobal(pos));
    return true;
}

void frmArchive::mnuExamDelete_Click() {
    if (lsvExam->topLevelItemCount() == 0) return;
    QTreeWidgetItem* current = lsvExam->currentItem();
    if (current == nullptr) return;
    if (mdlFunLib::MyMsgBox(LangStr(273), msgbox::kYesNoQuestion) != msgbox::kYes) return;
    bool bNumber = false;
    const int32_t nExamID = current->text(0).toInt(&bNumber);
    if (!bNumber) return;
    // An exam open for review stays: its view would write it back when it closes.
    if (gDeviceList && gDeviceList->FindDevice(nExamID, clsDevice::kArchive)) {
        mdlFunLib::MyMsgBox(LangStr(831), msgbox::kExclamation);
        return;
    }
    if (!gDB || gDB->Exam_Del(nExamID) != 1) return;
    --nExamRecCount;
    const int at = lsvExam->indexOfTopLevelItem(current);
    delete lsvExam->takeTopLevelItem(at);
    if (const int n = lsvExam->topLevelItemCount(); n > 0) {
        // The row now in its place (or the new last row) joins the selection; the others stay.
        QTreeWidgetItem* next = lsvExam->topLevelItem(std::min(at, n - 1));
        lsvExam->setCurrentItem(next, 0, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    RefreshExamState(true);
    lsvExam->setFocus();
}

void frmArchive::mnuExamCopyTo_Click() {
    const std::optional<QString> sDest = m_ports.askCopyTo ? m_ports.askCopyTo(this) : std::nullopt;
    if (!sDest || !gDB) return;
    QStringList stems;
    for (int i = 0; i < lsvExam->topLevelItemCount(); ++i)
        if (const QTreeWidgetItem* it = lsvExam->topLevelItem(i); it->isSelected())
            stems << it->text(kFilePathColumn);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const int nCopied = db::CopyExamFiles(gDB->sDBPath, stems, *sDest);
    QApplication::restoreOverrideCursor();
    // Each file that failed is in the error log; a copy with nothing to show is told.
    if (nCopied <= 0) mdlFunLib::MyMsgBox(LangStr(982), msgbox::kExclamation);
}
