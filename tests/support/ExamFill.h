#pragma once
// Many exam rows straight into an embedded database file in one transaction, for windows looked at
// with a real archive and for the benchmarks. Exam i (from nFirst) gets a name of a small set of
// first and last names (the same name every 997 exams), ID "ID<i>", a start i hours after
// 2023-01-01 08:00 and the archive stem "<year>/<month>/exam<i>".
#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

#include "Viewer/database/NameKey.h"

namespace testsupport {

[[nodiscard]] inline QString FillName(int i) {
    static const char* const first[] = {"Anna",  "Berta", "Clara", "Dora",  "Eva", "Frieda", "Greta",
                                        "Hanna", "Ida",   "Jana",  "Karin", "Lea", "Mia"};
    static const char* const last[] = {"Adler",  "Bauer", "Ćosić",   "Dietz", "Ebner", "Fuchs", "Graf",
                                       "Huber",  "Iles",  "Jovanov", "Kern",  "Lang",  "Moser", "Novak",
                                       "Oswald", "Pohl",  "Quast",   "Roth",  "Sauer", "Thal",  "Ulrich"};
    const int k = i % 997;
    return QString::fromUtf8(first[k % 13]) + u' ' + QString::fromUtf8(last[(k / 13) % 21]);
}

[[nodiscard]] inline QDateTime FillStart(int i) {
    return QDateTime(QDate(2023, 1, 1), QTime(8, 0, 0)).addSecs(3600LL * i);
}

[[nodiscard]] inline QString FillStem(int i) {
    return FillStart(i).toString(QStringLiteral("yyyy/MM/")) + QStringLiteral("exam%1").arg(i);
}

inline bool FillExamFile(const QString& file, int nCount, int nFirst = 1) {
    const QString conn = QStringLiteral("exam-fill");
    bool ok = false;
    {
        QSqlDatabase c = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), conn);
        c.setDatabaseName(file);
        // The file's name indexes need the collation every connection of the program gives it.
        if (c.open() && db::RegisterNameCompare(c.driver()->handle())) {
            QSqlQuery q(c);
            ok = q.exec(QStringLiteral("BEGIN")) &&
                 q.prepare(QStringLiteral(
                     "Insert Into Exam Values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"));
            const QString iso = QStringLiteral("yyyy-MM-dd HH:mm:ss");
            for (int i = nFirst; ok && i < nFirst + nCount; ++i) {
                const QVariant values[] = {
                    i,
                    QStringLiteral("ID%1").arg(i),
                    FillName(i),
                    QStringLiteral("1990-03-%1 00:00:00").arg(i % 28 + 1, 2, 10, QChar(u'0')),
                    20 + i % 20,
                    1 + i % 3,
                    i % 2,
                    QStringLiteral("2024-08-01 00:00:00"),
                    30 + i % 12,
                    i % 7,
                    QStringLiteral("H%1").arg(i % 500),
                    QString::number(i % 40 + 1),
                    QStringLiteral("C%1").arg(i % 90),
                    QStringLiteral("NST"),
                    FillStart(i).toString(iso),
                    1200 + i % 1800,
                    FillStem(i),
                    QStringLiteral("Dr. Lind"),
                    QStringLiteral("1900-01-01 00:00:00"),
                    QStringLiteral("Tech"),
                    QStringLiteral("1900-01-01 00:00:00"),
                    QStringLiteral("FM-20"),
                    i % 16 + 1,
                    QStringLiteral("ward-pc")};
                for (const QVariant& v : values) q.addBindValue(v);
                ok = q.exec();
            }
            ok = q.exec(QStringLiteral("COMMIT")) && ok;
            q.finish();
            c.close();
        }
    }
    QSqlDatabase::removeDatabase(conn);
    return ok;
}

}  // namespace testsupport
