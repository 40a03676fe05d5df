// Texts in the database the same on every kind: names compared and ordered without case and
// accents, texts cut to their columns at a character boundary, the calendar's last day searched to
// its end, and the files holding patient data and password hashes kept from other users.
#include <QFile>
#include <QFileInfo>

#include "Viewer/database/NameKey.h"
#include "tests/Viewer/database/DbFixture.h"

namespace {

using dbtest::At;
using dbtest::DbKindTest;
using dbtest::Exam;

QStringList Names(const db::ListRows& list, int cell) {
    QStringList out;
    for (const QStringList& r : list.rows) out << r.value(cell);
    return out;
}

db::UserRecord User(const QString& name) {
    db::UserRecord u;
    u.sUserName = name;
    u.sPassword = QStringLiteral("pw");
    u.nClass = 1;
    u.nProfession = 4;
    return u;
}

TEST(NameKey, FoldsCaseAndDropsAccents) {
    const struct {
        QString a, b;
        bool same;
    } cases[] = {
        {"Anna", "anna", true},         {"Jérôme", "jerome", true}, {"ÇELIK", "celik", true},
        {"Zoë", "ZOE", true},           {"Anna", "Anne", false},    {"Jérôme", "Jerom", false},
        {"Ångström", "angstrom", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(db::NameKey(c.a) == db::NameKey(c.b), c.same) << c.a.toStdString() << " " << c.b.toStdString();
}

TEST_P(DbKindTest, NamesAreFoundAndOrderedWithoutCaseAndAccents) {
    for (const char* name : {"Zoe", "anna", "Jérôme", "Bert"}) ASSERT_GT(Add(Exam(QString::fromUtf8(name))), 0);
    const struct {
        int32_t option;
        QString key;
        QStringList found;
    } cases[] = {
        {1, "ANNA", {"anna"}},   {1, "jerome", {"Jérôme"}}, {1, "JÉRÔME", {"Jérôme"}},
        {0, "ERO", {"Jérôme"}},  {0, "rô", {"Jérôme"}},     {0, "zo", {"Zoe"}},
        {1, "Jérôm", {}},        {0, "%", {}},
    };
    for (const auto& c : cases) {
        gdb->nQueryOption = c.option;
        db::ListRows list;
        gdb->Exam_Query(QStringLiteral("sName"), c.key, 1, list);
        EXPECT_EQ(Names(list, 2), c.found) << c.option << " " << c.key.toStdString();
    }

    for (const char* name : {"Zoe", "anna", "Émile", "Bert"})
        ASSERT_EQ(gdb->User_Add(User(QString::fromUtf8(name))), 1);
    db::ComboItems combo;
    ASSERT_EQ(gdb->User_GetNameList(combo, 0), 4);
    QStringList order;
    for (const auto& [text, id] : combo.items) order << text;
    EXPECT_EQ(order, (QStringList{"anna", "Bert", "Émile", "Zoe"}));

    // The account is found by the typed name and reports the name it is stored under.
    db::UserRecord typed;
    typed.sUserName = QStringLiteral("EMILE");
    ASSERT_EQ(gdb->User_Query(typed), 1);
    EXPECT_EQ(typed.sUserName, QStringLiteral("Émile"));
    typed.sUserName = QStringLiteral("Emil");
    EXPECT_EQ(gdb->User_Query(typed), 0);

    // The type-ahead of the embedded kind still matches the beginning with its letter case.
    if (GetParam() == 0) {
        db::ComboItems ahead;
        EXPECT_EQ(gdb->Exam_FollowQuery(QStringLiteral("sName"), QStringLiteral("an"), ahead), 1);
        EXPECT_EQ(gdb->Exam_FollowQuery(QStringLiteral("sName"), QStringLiteral("An"), ahead), 0);
    }
}

TEST_P(DbKindTest, TextsAreCutToTheirColumnsBetweenCharacters) {
    const QString face = QString::fromUtf8("\U0001F600");  // two UTF-16 units
    clsExamInfo e = Exam(QString(59, u'N') + face);
    e.sBedNo = QString(9, u'7') + face;
    ASSERT_EQ(gdb->Exam_Add(e, true), 1);
    EXPECT_TRUE(e.sFilePath.isValidUtf16());
    clsExamInfo back;
    ASSERT_TRUE(gdb->Exam_GetOne(e.nExamID, back));
    EXPECT_EQ(back.sName, QString(59, u'N'));
    EXPECT_EQ(back.sBedNo, QString(9, u'7'));
    EXPECT_EQ(back.sFilePath, e.sFilePath);

    // The archive path gives the name what is left of its 100 characters, whole characters only.
    clsExamInfo longName = Exam(QString(80, u'L') + face + QStringLiteral("tail"));
    ASSERT_EQ(gdb->Exam_Add(longName, true), 1);
    EXPECT_TRUE(longName.sFilePath.isValidUtf16()) << longName.sFilePath.toStdString();
    EXPECT_EQ(longName.sFilePath, QStringLiteral("2024/05/2-") + QString(80, u'L') + QStringLiteral("-20240602"));

    ASSERT_EQ(gdb->User_Add(User(QString(59, u'U') + face)), 1);
    db::ComboItems combo;
    ASSERT_EQ(gdb->User_GetNameList(combo, 0), 1);
    EXPECT_EQ(combo.items.front().first, QString(59, u'U'));
}

TEST_P(DbKindTest, TheCalendarsLastDayIsSearchedToItsEnd) {
    ASSERT_GT(Add(Exam(QStringLiteral("Last"), At(9999, 12, 31, 23, 59, 59))), 0);
    ASSERT_GT(Add(Exam(QStringLiteral("Before"), At(9999, 12, 30, 23, 59, 59))), 0);
    db::ListRows list;
    EXPECT_EQ(gdb->Exam_Query(QStringLiteral("tStart"), QStringLiteral("9999-12-31"), 2, list), 1);
    EXPECT_EQ(Names(list, 2), QStringList{"Last"});
    db::ListRows stat;
    EXPECT_EQ(gdb->Exam_Statistic(At(9999, 12, 31), At(9999, 12, 31), stat), 1);
    EXPECT_EQ(Names(stat, 2), QStringList{"Last"});
}

// The kinds are instantiated with the exam rows' tests.

bool OwnerOnly(const QString& file) {
    const QFileDevice::Permissions p = QFileInfo(file).permissions();
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                            QFileDevice::ReadOther | QFileDevice::WriteOther;
    return QFileInfo::exists(file) && (p & others) == 0 && (p & QFileDevice::ReadOwner);
}

TEST(DbFiles, TheEmbeddedFileAndTheUserMirrorAreTheOwnersOnly) {
    testsupport::TestEnv env{true};
    auto gdb = std::make_unique<clsDB>();
    ASSERT_TRUE(gdb->bInitOK);
    ASSERT_EQ(gdb->User_Add(User(QStringLiteral("Anna"))), 1);
    const QString exam = gdb->sDBPath + u'/' + clsDB::EmbeddedFileName();
    const QString users = gdb->UserFile();
    EXPECT_TRUE(OwnerOnly(exam));
    EXPECT_TRUE(OwnerOnly(users));
    gdb.reset();

    // Files an older version left readable by everybody are closed at the next start.
    for (const QString& f : {exam, users})
        ASSERT_TRUE(QFile::setPermissions(f, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                 QFileDevice::ReadGroup | QFileDevice::ReadOther));
    gdb = std::make_unique<clsDB>();
    ASSERT_TRUE(gdb->bInitOK);
    EXPECT_TRUE(OwnerOnly(exam));
    ASSERT_EQ(gdb->User_Add(User(QStringLiteral("Bert"))), 1);
    EXPECT_TRUE(OwnerOnly(users));
}

}  // namespace
