#pragma once
// The user list: item 1 the user logged in now, item 2 the built-in "Service" account. Every other
// account lives in the database's user table; this list is the only road to it. It logs users in
// and out, keeps login.log for the current run, and answers the one rights question of the viewer:
// is the current user's class at least n?
#include <QString>
#include <array>
#include <cstdint>

#include "Viewer/database/ListSinks.h"
#include "Viewer/setup/SignaturePicture.h"
#include "Viewer/setup/clsUser.h"

class cltUser {
public:
    // Login results.
    static constexpr int32_t kLoginOK = 0;
    static constexpr int32_t kUnknownUser = -1;
    static constexpr int32_t kWrongPassword = -2;
    static constexpr int32_t kLoginFailed = -3;

    cltUser();
    ~cltUser();
    cltUser(const cltUser&) = delete;
    cltUser& operator=(const cltUser&) = delete;

    [[nodiscard]] int Count() const { return 2; }
    // 1 the current user, 2 the service account; null for any other index.
    [[nodiscard]] clsUser* Item(int nIndex);

    [[nodiscard]] QString ShowClass(int32_t nNewClass) const;
    [[nodiscard]] QString ShowProfession(int32_t nNewProfession) const;

    int32_t GetNameList(db::ComboSink& cbo, int32_t nNewProfession, bool bService);
    int32_t GetAllList(db::ListSink& lsv);
    // The signature picture follows its account: a new account starts without one (a picture left
    // under its name belongs to nobody), a renamed account's moves to the new name, a deleted
    // account's is removed. Each only after the user table took the change.
    int32_t AddEx(const clsUser& NewUser);
    int32_t EditEx(const clsUser& NewUser, QString& sOldUserName);
    int32_t DelEx(const QString& sNewUserName);
    int32_t QueryEx(clsUser& NewUser);

    // 0 logged in, -1 no such user, -2 wrong password, -3 the user table failed. Only 0 changes
    // the current user, the login log and the last user name.
    int32_t Login(const QString& sLoginUserName, const QString& sLoginPassword);
    void Logout();
    void SaveLog(const QString& sAction);
    void ShowLog(db::ListSink& lsv);

    [[nodiscard]] bool Over(int32_t nDestClass) const { return m_items[0].nClass >= nDestClass; }
    [[nodiscard]] QString UserName() const { return m_items[0].sUserName; }
    [[nodiscard]] int32_t Class() const { return m_items[0].nClass; }
    void SetClass(int32_t nClass) { m_items[0].nClass = nClass; }
    [[nodiscard]] QString LastUserName() const;
    void SetLastUserName(const QString& sName);

    [[nodiscard]] QString GetSignatureFile(const QString& sNewUserName) const;
    [[nodiscard]] QString CheckSignatureFile(const QString& sNewUserName) const;
    // Carries out the user editor's signature change for the account of that name; false, with the
    // message shown, when a chosen picture could not be stored.
    bool SaveSignature(const QString& sUserName, const signature::Edit& edit) const;

    [[nodiscard]] QString LogFile() const { return m_sLogFile; }
    // The built-in account's name.
    [[nodiscard]] static QString ServiceName() { return QStringLiteral("Service"); }

private:
    std::array<clsUser, 2> m_items;
    std::array<QString, 4> m_sClassName;
    std::array<QString, 6> m_sProfessionName;
    QString m_sLogFile;
};

// The viewer's user list; null until the start-up makes it.
extern cltUser* gUserList;
