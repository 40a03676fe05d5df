/*
 * Shows the accounts of gUserList in a list and carries out Add, Edit and Delete on them.
 * InitUserInfo fills the list; after that each command changes the user table first and touches
 * its row only when the table reports 1, so list and table stay in step without a reload. Add and
 * Edit take the same path: the editor, the name check, the table, the signature, then
 * ShowUserItem. Column 0 holds the account name, which is the key for lookups, deletion and the
 * duplicate check.
 */
#include "Viewer/setup/forms/UserPage.h"

#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <utility>

#include "Viewer/database/clsDB.h"
#include "Viewer/database/forms/DbForms.h"
#include "Viewer/framework/Globals.h"
#include "Viewer/framework/clsAppAttr.h"
#include "Viewer/setup/cltUser.h"
#include "Viewer/setup/forms/frmUserEdit.h"
#include "common/forms/FormHelpers.h"
#include "common/mdlDefine.h"
#include "common/mdlFunLib.h"

namespace {

using mdlFunLib::TwipsRect;
using mdlFunLib::TwipsToPixels;

constexpr int kColumns = 5;
constexpr int kSignatureColumn = 4;

}  // namespace

namespace userpage {

bool NameRefused(const QString& sName, const QStringList& rowNames, int nOwnRow) {
    // Checked apart from the rows because the service account is not listed, so the loop below
    // could not find it.
    if (sName.compare(cltUser::ServiceName(), Qt::CaseInsensitive) == 0) return true;
    // Skipping the own row lets an edit keep its name or change only its letter case. Add passes
    // -1, which matches no row.
    for (int i = 0; i < rowNames.size(); ++i)
        if (i != nOwnRow && rowNames[i].compare(sName, Qt::CaseInsensitive) == 0) return true;
    return false;
}

}  // namespace userpage

UserPage::Ports UserPage::RealPorts() {
    Ports p;
    p.editUser = [](clsUser& user, signature::Edit& signatureEdit, QWidget* owner) {
        frmUserEdit dlg(owner);
        dlg.Form_ShowEx(user);
        // Copied out after a cancel too; the callers drop it when the result is false.
        signatureEdit = dlg.signatureEdit;
        return dlg.bOK;
    };
    return p;
}

UserPage::UserPage(QWidget* parent, Ports ports)
    : QGroupBox(parent),
      lsvUser(new QTreeWidget(this)),
      cmdUserAdd(new QPushButton(this)),
      cmdUserEdit(new QPushButton(this)),
      cmdUserDel(new QPushButton(this)),
      m_ports(std::move(ports)) {
    setObjectName(QStringLiteral("fraUserInfo"));
    lsvUser->setObjectName(QStringLiteral("lsvUser"));
    cmdUserAdd->setObjectName(QStringLiteral("cmdUserAdd"));
    cmdUserEdit->setObjectName(QStringLiteral("cmdUserEdit"));
    cmdUserDel->setObjectName(QStringLiteral("cmdUserDel"));
    lsvUser->setGeometry(TwipsRect(120, 300, 7740, 5400));
    cmdUserAdd->setGeometry(TwipsRect(8040, 300, 1335, 420));
    cmdUserEdit->setGeometry(TwipsRect(8040, 840, 1335, 420));
    cmdUserDel->setGeometry(TwipsRect(8040, 1380, 1335, 420));
    lsvUser->setRootIsDecorated(false);
    lsvUser->setSelectionMode(QAbstractItemView::SingleSelection);
    lsvUser->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lsvUser->setUniformRowHeights(true);
    connect(cmdUserAdd, &QPushButton::clicked, this, &UserPage::cmdUserAdd_Click);
    connect(cmdUserEdit, &QPushButton::clicked, this, &UserPage::cmdUserEdit_Click);
    connect(cmdUserDel, &QPushButton::clicked, this, &UserPage::cmdUserDel_Click);
}

void UserPage::InitUserInfo() {
    setTitle(LangStr(610));
    cmdUserAdd->setText(LangStr(8));
    cmdUserEdit->setText(LangStr(10));
    cmdUserDel->setText(LangStr(9));
    // With login off the list is never filled, but the captions above are already set.
    if (!gAppAttr || gAppAttr->nClassifiedUser == 0) {
        hide();
        return;
    }
    // Only the controls are disabled for a database elsewhere; the list is still filled below.
    setEnabled(gDB && gDB->IsLocalDB(gDB->nDBType));
    lsvUser->clear();
    lsvUser->setColumnCount(kColumns);
    lsvUser->setHeaderLabels({LangStr(350), LangStr(349), LangStr(607), LangStr(352), LangStr(608)});
    // In twips, turned into pixels below. Column 1 is hidden but keeps its place, so the column
    // numbers in ShowUserItem match the headers.
    const int widths[kColumns] = {1500, 0, 1500, 1500, 3000};
    for (int i = 0; i < kColumns; ++i) lsvUser->setColumnWidth(i, TwipsToPixels(widths[i]));
    lsvUser->setColumnHidden(1, true);
    if (gUserList) {
        dbforms::TreeRows rows(lsvUser);
        (void)gUserList->GetAllList(rows);
    }
    UpdateUserButtons();
}

// Goes by the number of rows, not by the selection, so Edit and Delete test for a current item
// themselves. Call it after each change in the number of rows.
void UserPage::UpdateUserButtons() {
    const bool bRows = lsvUser->topLevelItemCount() > 0;
    cmdUserEdit->setEnabled(bRows);
    cmdUserDel->setEnabled(bRows);
}

void UserPage::ShowUserItem(int nRow, const clsUser& user) {
    // A row number outside the list gives a null item, and nothing is written.
    QTreeWidgetItem* item = lsvUser->topLevelItem(nRow);
    if (!item || !gUserList) return;
    item->setText(0, user.sUserName);
    item->setText(1, user.sAbbr);
    item->setText(2, gUserList->ShowProfession(user.nProfession));
    item->setText(3, gUserList->ShowClass(user.nClass));
    // Looked up by the account's name, so Add and Edit save the signature before they call this;
    // otherwise the column would show the state before the change.
    item->setText(kSignatureColumn, gUserList->CheckSignatureFile(user.sUserName));
}

QStringList UserPage::RowNames() const {
    QStringList names;
    for (int i = 0; i < lsvUser->topLevelItemCount(); ++i) names << lsvUser->topLevelItem(i)->text(0);
    return names;
}

bool UserPage::EditUser(clsUser& user, signature::Edit& signatureEdit) {
    // Without an editor the answer is false, which the callers treat as a cancel.
    return m_ports.editUser && m_ports.editUser(user, signatureEdit, this);
}

void UserPage::cmdUserAdd_Click() {
    if (!gUserList) return;
    if (lsvUser->topLevelItemCount() >= conMaxUserCount) {
        mdlFunLib::MyMsgBox(LangStr(614), msgbox::kCritical);
        return;
    }
    clsUser user;
    signature::Edit edit;
    // Only OK adds: a cancelled editor never stores an account nor a signature.
    if (!EditUser(user, edit)) return;
    // Checked before the table is touched: a refused name leaves table, signature and list as they
    // were, and the entries made in the editor are dropped.
    if (userpage::NameRefused(user.sUserName, RowNames(), -1)) {
        mdlFunLib::MyMsgBox(user.sUserName + QStringLiteral("\r\n") + LangStr(615), msgbox::kCritical);
        return;
    }
    // The account must be in the table before its signature is saved; any result but 1 ends here
    // without a new row.
    if (gUserList->AddEx(user) != 1) return;
    (void)gUserList->SaveSignature(user.sUserName, edit);
    // An empty row goes in first because ShowUserItem only writes to a row that exists.
    lsvUser->addTopLevelItem(new QTreeWidgetItem(QStringList(QString())));
    const int nLast = lsvUser->topLevelItemCount() - 1;
    ShowUserItem(nLast, user);
    lsvUser->setCurrentItem(lsvUser->topLevelItem(nLast));
    lsvUser->scrollToItem(lsvUser->topLevelItem(nLast));
    UpdateUserButtons();
}

void UserPage::cmdUserEdit_Click() {
    if (!gUserList || lsvUser->topLevelItemCount() == 0 || !lsvUser->currentItem()) return;
    // Found before the editor opens; it marks the account's own row for the name check and is the
    // row rewritten at the end.
    const int nRow = lsvUser->indexOfTopLevelItem(lsvUser->currentItem());
    clsUser user;
    user.sUserName = lsvUser->currentItem()->text(0);
    // The editor works on the account as the table holds it, not on the row's texts; if the lookup
    // fails, it does not open.
    if (gUserList->QueryEx(user) != 1) return;
    // Kept apart because the editor may change user.sUserName, and EditEx is given both the new
    // name and the old one.
    QString sOldName = lsvUser->currentItem()->text(0);
    signature::Edit edit;
    if (!EditUser(user, edit)) return;
    if (userpage::NameRefused(user.sUserName, RowNames(), nRow)) {
        mdlFunLib::MyMsgBox(user.sUserName + QStringLiteral("\r\n") + LangStr(615), msgbox::kCritical);
        return;
    }
    // The user table first: the picture moves with a new name, then the editor's change lands.
    if (gUserList->EditEx(user, sOldName) != 1) return;
    (void)gUserList->SaveSignature(user.sUserName, edit);
    ShowUserItem(nRow, user);
}

void UserPage::cmdUserDel_Click() {
    if (!gUserList || lsvUser->topLevelItemCount() == 0 || !lsvUser->currentItem()) return;
    const int nRow = lsvUser->indexOfTopLevelItem(lsvUser->currentItem());
    const QString sName = lsvUser->currentItem()->text(0);
    // The account that is logged in cannot be deleted; this is settled before the confirmation is
    // asked.
    if (sName == gUserList->UserName()) {
        mdlFunLib::MyMsgBox(LangStr(616), msgbox::kQuestion);
        return;
    }
    if (mdlFunLib::MyMsgBox(LangStr(273), msgbox::kYesNoQuestion) != msgbox::kYes) return;
    if (gUserList->DelEx(sName) != 1) return;
    // takeTopLevelItem hands the item over to the caller, so it has to be deleted here.
    delete lsvUser->takeTopLevelItem(nRow);
    const int nCount = lsvUser->topLevelItemCount();
    // Selects the account that moved up into the gap, or the new last one. Of 5 rows, deleting row
    // 1 selects row 1 again; deleting row 4 leaves 4 rows and selects min(4, 3) = 3.
    if (nCount > 0) lsvUser->setCurrentItem(lsvUser->topLevelItem(std::min(nRow, nCount - 1)));
    UpdateUserButtons();
}
