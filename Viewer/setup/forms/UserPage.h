#pragma once
// The user page of the setup dialog: the accounts of the user table with Add, Edit and Delete,
// each written to the table at once through the user list. The built-in service account is not
// listed. A name that is "service" in any case, or another listed account's name in any case, is
// refused on Add and on Edit alike, since the table's operations by name would treat two such
// accounts as one.
#include <QGroupBox>
#include <functional>

#include "Viewer/setup/SignaturePicture.h"

class QPushButton;
class QTreeWidget;
class clsUser;

namespace userpage {
// True when sName may not be given to an account: "service" in any case, or the name of another
// row (rows compared without case; nOwnRow, 0-based, is the edited account's own row, -1 none).
[[nodiscard]] bool NameRefused(const QString& sName, const QStringList& rowNames, int nOwnRow);
}  // namespace userpage

class UserPage final : public QGroupBox {
    Q_OBJECT

public:
    // What the page reaches beyond itself, injected: the user editor on an account, modal over
    // owner, true after its OK with the signature change it asks for, which the page carries out
    // only once the name passed and the user table took the account (tests answer themselves; an
    // empty one changes nothing).
    struct Ports {
        std::function<bool(clsUser& user, signature::Edit& signatureEdit, QWidget* owner)> editUser;
    };
    // The real user editor.
    [[nodiscard]] static Ports RealPorts();

    explicit UserPage(QWidget* parent = nullptr, Ports ports = RealPorts());

    // Captions; with login off the page hides; enabled only for a database on this computer;
    // the list from the user table.
    void InitUserInfo();
    void cmdUserAdd_Click();
    void cmdUserEdit_Click();
    void cmdUserDel_Click();
    void UpdateUserButtons();
    // Writes the five columns of one row from an account.
    void ShowUserItem(int nRow, const clsUser& user);

    QTreeWidget* lsvUser;
    QPushButton* cmdUserAdd;
    QPushButton* cmdUserEdit;
    QPushButton* cmdUserDel;

private:
    [[nodiscard]] QStringList RowNames() const;
    // Opens the user editor; false when it was not confirmed.
    [[nodiscard]] bool EditUser(clsUser& user, signature::Edit& signatureEdit);

    Ports m_ports;
};
