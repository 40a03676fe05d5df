#include "Viewer/setup/cltUser.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include "Viewer/bed/BedFiles.h"
#include "Viewer/database/PasswordHash.h"
#include "Viewer/database/clsDB.h"
#include "Viewer/framework/AttrTable.h"
#include "Viewer/framework/Globals.h"
#include "Viewer/framework/clsAppAttr.h"
#include "common/funlib/PlainFile.h"
#include "common/funlib/WholeFile.h"
#include "common/mdlDefine.h"
#include "common/mdlFunLib.h"
#include "common/platform/Paths.h"
#include "common/vb/CodePage.h"
#include "common/vb/Format.h"

cltUser* gUserList = nullptr;

namespace {

bool LoginSwitchedOn() {
    if (gAppAttr) return gAppAttr->nClassifiedUser != 0;
    return mdlFunLib::GetSettingLong(QStringLiteral("AppAttr"), QStringLiteral("nClassifiedUser"), 0,
                                     INT32_MIN, INT32_MAX) != 0;
}

// Adds the signature picture of each row's user as its fifth cell.
class WithSignature final : public db::ListSink {
public:
    WithSignature(db::ListSink& to, const cltUser& users) : m_to(to), m_users(users) {}
    [[nodiscard]] int Count() const override { return m_to.Count(); }
    void AddRow(const QStringList& cells, bool bAppend) override {
        QStringList c = cells;
        c << m_users.CheckSignatureFile(cells.value(0));
        m_to.AddRow(c, bAppend);
    }

private:
    db::ListSink& m_to;
    const cltUser& m_users;
};

}  // namespace

cltUser::cltUser() {
    m_sClassName = {QStringLiteral("Guest"), LangStr(612), LangStr(613), QStringLiteral("Super")};
    m_sProfessionName = {QString(), LangStr(602), LangStr(603), LangStr(604), LangStr(605), LangStr(606)};
    m_sLogFile = platform::JoinPath(platform::ProgramFolder(), QStringLiteral("login.log"));
    if (QFileInfo::exists(m_sLogFile)) (void)mdlFunLib::DelFileEx(m_sLogFile, true);
    m_items[0].ResetUser();
    if (!LoginSwitchedOn()) m_items[0].nClass = 2;
    clsUser& service = m_items[1];
    service.sUserName = ServiceName();
    service.sAbbr = ServiceName();
    // Kept in memory only, and only as a hash, made when the account is first asked for.
    service.nClass = 3;
    service.nProfession = 5;
}

cltUser::~cltUser() {
    if (LoginSwitchedOn()) Logout();
}

clsUser* cltUser::Item(int nIndex) {
    return nIndex == 1 || nIndex == 2 ? &m_items[static_cast<size_t>(nIndex - 1)] : nullptr;
}

QString cltUser::ShowClass(int32_t nNewClass) const {
    return nNewClass >= 0 && nNewClass < 4 ? m_sClassName[static_cast<size_t>(nNewClass)] : QString();
}

QString cltUser::ShowProfession(int32_t nNewProfession) const {
    return nNewProfession >= 0 && nNewProfession < 6 ? m_sProfessionName[static_cast<size_t>(nNewProfession)]
                                                     : QString();
}

int32_t cltUser::GetNameList(db::ComboSink& cbo, int32_t nNewProfession, bool bService) {
    const int32_t n = gDB ? gDB->User_GetNameList(cbo, nNewProfession) : 0;
    if (nNewProfession == 0 && bService) cbo.AddItem(ServiceName(), 0);
    return n;
}

int32_t cltUser::GetAllList(db::ListSink& lsv) {
    if (!gDB) return 0;
    WithSignature sink(lsv, *this);
    return gDB->User_GetAllList(
        sink, [this](int32_t n) { return ShowProfession(n); }, [this](int32_t n) { return ShowClass(n); });
}

int32_t cltUser::AddEx(const clsUser& NewUser) {
    const int32_t n = gDB ? gDB->User_Add(NewUser) : 0;
    if (n == 1) (void)signature::Move(QString(), GetSignatureFile(NewUser.sUserName));
    return n;
}

int32_t cltUser::EditEx(const clsUser& NewUser, QString& sOldUserName) {
    const QString sOld = sOldUserName;
    const int32_t n = gDB ? gDB->User_Update(NewUser, sOldUserName) : 0;
    if (n == 1 && sOld != NewUser.sUserName)
        (void)signature::Move(GetSignatureFile(sOld), GetSignatureFile(NewUser.sUserName));
    return n;
}

int32_t cltUser::DelEx(const QString& sNewUserName) {
    const int32_t n = gDB ? gDB->User_Del(sNewUserName) : 0;
    if (n == 1) (void)signature::Move(GetSignatureFile(sNewUserName), QString());
    return n;
}

int32_t cltUser::QueryEx(clsUser& NewUser) {
    return gDB ? gDB->User_Query(NewUser) : -1;
}

int32_t cltUser::Login(const QString& sLoginUserName, const QString& sLoginPassword) {
    clsUser candidate;
    int32_t found = -1;
    const bool bService = sLoginUserName == ServiceName();
    if (bService) {
        // The built-in account works without the database.
        if (m_items[1].sPassword.isEmpty()) m_items[1].sPassword = db::HashPassword(conSetupPassword);
        candidate = m_items[1];
        found = 1;
    } else {
        // The table finds the account by its own comparison of names and gives its stored name,
        // which the log, the last user and the signature use from here on.
        candidate.sUserName = sLoginUserName;
        found = QueryEx(candidate);
    }
    int32_t result = kLoginFailed;
    if (found == 0) result = kUnknownUser;
    if (found == 1)
        result = db::CheckPassword(sLoginPassword, candidate.sPassword) ? kLoginOK : kWrongPassword;
    if (result == kLoginOK && !bService && db::NeedsRehash(candidate.sPassword)) {
        // An older or cheaper stored form is replaced now that the clear text is known.
        clsUser upgraded = candidate;
        upgraded.sPassword = db::HashPassword(sLoginPassword);
        QString sOld = candidate.sUserName;
        if (EditEx(upgraded, sOld) == 1) candidate.sPassword = upgraded.sPassword;
    }
    if (result == kLoginOK) {
        m_items[0].Equal(candidate);
        SaveLog(QStringLiteral("Login"));
        SetLastUserName(m_items[0].sUserName);
    }
    return result;
}

void cltUser::Logout() {
    SaveLog(QStringLiteral("Logout"));
    m_items[0].ResetUser();
}

void cltUser::SaveLog(const QString& sAction) {
    const QString line = QStringLiteral("\"%1\",\"%2\",\"%3\"\r\n")
                             .arg(vb::GeneralDate(mdlFunLib::Now()), m_items[0].sUserName, sAction);
    // Who logged in when is personal data: the log is owner-only, also one left by an older run. The
    // program folder may be written by others: the log is never written through a link planted there.
    if (!mdlFunLib::AppendToLog(m_sLogFile, vb::ToAnsi(line), 0600))
        mdlFunLib::LogError(QStringLiteral("cltUser.SaveLog"), m_sLogFile + QStringLiteral(" Write Fail!"),
                            1);
}

void cltUser::ShowLog(db::ListSink& lsv) {
    QFile f;
    if (!mdlFunLib::OpenPlainFile(m_sLogFile, f)) {
        mdlFunLib::LogError(QStringLiteral("cltUser.ShowLog"), m_sLogFile + QStringLiteral(" Read Fail!"), 1);
        return;
    }
    const QStringList lines = vb::FromAnsi(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    for (const QString& line : lines) {
        QStringList fields = line.split(QStringLiteral("\",\""));
        for (QString& s : fields) s.remove(u'"');
        while (fields.size() < 3) fields << QString();
        lsv.AddRow(fields.mid(0, 3), true);
    }
}

QString cltUser::LastUserName() const {
    return mdlFunLib::MyGetSetting(attr::App(), QStringLiteral("User"), QStringLiteral("sLastUserName"), "");
}

void cltUser::SetLastUserName(const QString& sName) {
    mdlFunLib::MySaveSetting(attr::App(), QStringLiteral("User"), QStringLiteral("sLastUserName"), sName);
}

QString cltUser::GetSignatureFile(const QString& sNewUserName) const {
    // A name that would lead out of the signature folder, or whose file name would hold control
    // characters, has no picture.
    if (sNewUserName.isEmpty() || !gDB || mdlBedFiles::SafeFilePart(sNewUserName) != sNewUserName)
        return QString();
    return gDB->sSignatureFolder + u'/' + sNewUserName + QStringLiteral(".bmp");
}

QString cltUser::CheckSignatureFile(const QString& sNewUserName) const {
    const QString f = GetSignatureFile(sNewUserName);
    // A link at the name is no signature of this user, whatever it leads to.
    return !f.isEmpty() && QFileInfo(f).isFile() && !QFileInfo(f).isSymLink() ? f : QString();
}

bool cltUser::SaveSignature(const QString& sUserName, const signature::Edit& edit) const {
    const QString sTarget = GetSignatureFile(sUserName);
    switch (edit.kind) {
        case signature::Edit::kKeep:
            return true;
        case signature::Edit::kDrop:
            return signature::Move(sTarget, QString());
        case signature::Edit::kStore:
            if (!sTarget.isEmpty() &&
                signature::Store(edit.picture, sTarget, QStringLiteral("frmUserEdit.Signature_Trans")))
                return true;
            mdlFunLib::MyMsgBox(edit.sSource + QStringLiteral("\r\n") + LangStr(609), msgbox::kCritical);
            return false;
    }
    return false;
}
