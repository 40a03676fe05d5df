#pragma once
// An archive folder as a ward has it after years of use: traces of every version the readers take,
// written byte by byte by the builders (no production code), in old flat layouts (traces at the
// top, an old station's folder), with month folders and traces copied by hand beside them.
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace testsupport {

struct WardArchive {
    QStringList names;    // the patient of each exam that must get a row ("" for a head without one)
    QStringList leftOut;  // archive paths the rebuild must name in the log as left out
    QStringList copies;   // archive paths of copies that give no row of their own
};

// Writes the archive below sArchive (which exists). Exams of versions 0.9 (three, no exam record
// in their heads), 1.0, 2.0 (two patients started in the same second, in an old station's folder),
// 2.1, 2.2, 2.4, 2.6, 2.7 and 3.0 (two of one bed in one second, other patients); a version 2.3
// file and a headerless recording the rebuild cannot take a record from; a copy of a month folder,
// of the old station's folder and of two traces beside themselves.
WardArchive WriteWardArchive(const QString& sArchive);

// One 88-byte record of Users.100 (clear password, as an older station wrote it).
[[nodiscard]] QByteArray UserRecord(const QByteArray& sName, const QByteArray& sPassword, int32_t nProfession,
                                    int32_t nClass);

}  // namespace testsupport
