/*
 * Writes a folder of sample recordings to disk and returns the lists a test compares a database
 * rebuild against. Content fills the channels and takes its head edit from Fields; a builder turns
 * that into file bytes, and Put stores them below the archive folder. Exams that must give a row
 * go through the local exam function, which also notes the patient's name, while left-out files
 * and copies are listed separately. The copies are made last, because they duplicate files that
 * must already be on disk.
 */
#include "tests/support/WardArchive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "tests/support/TraceBuilders.h"

namespace testsupport {

namespace {

// Days since 1899-12-30 of a date and time.
double Ole(int y, int mo, int d, int h, int mi, int s) {
    const QDate base(1899, 12, 30);
    // Whole days plus the time as a fraction of a day: 2019-05-01 08:00:00 gives 43586 + 28800 /
    // 86400, about 43586.333. The divisor is a double, so the fraction isn't lost to integer
    // division.
    return static_cast<double>(base.daysTo(QDate(y, mo, d))) + (h * 3600 + mi * 60 + s) / 86400.0;
}

struct Head {
    QByteArray name;
    double tStart = 2.0;
    int32_t nDevNo = -1;
    QByteArray station;
};

// The exam fields a version's head holds; the others stay as the builder left them.
std::function<void(QByteArray&)> Fields(const Head& h, int nVer) {
    // The head is captured by value because the function runs later inside a builder, when the
    // temporary Head passed in is gone.
    return [h, nVer](QByteArray& f) {
        PutText(f, trcoff::kName, 60, h.name);
        PutText(f, trcoff::kID, 40, "ID-" + h.name.left(8));
        PutDate(f, trcoff::kStart2, h.tStart);
        PutLong(f, trcoff::kTimeLen, 40);
        // Below 26 the bed and station are not written, so the -1 and "" passed for those versions
        // have no effect.
        if (nVer >= 26) {
            PutLong(f, trcoff::kDevNo, h.nDevNo);
            PutText(f, trcoff::kStation, 40, h.station);
        }
    };
}

TrcContent Content(int seed, const std::function<void(QByteArray&)>& head) {
    TrcContent c;
    // Flags count only for the flagged layouts (2.6, 2.7, 3.0), which get FHR1 and UA here. Four
    // channels are filled all the same, since the block layouts write theirs without looking at
    // flags.
    c.flags = {1, 0, 1, 0, 0, 0};
    c.channels[0] = Pattern(80, seed);
    c.channels[1] = Pattern(80, seed + 1);
    c.channels[2] = Pattern(80, seed + 2);
    c.channels[3] = Pattern(80, seed + 3);
    c.editHead = head;
    return c;
}

void Put(const QString& sArchive, const QString& rel, const QByteArray& bytes) {
    const QString path = sArchive + u'/' + rel;
    QDir().mkpath(QFileInfo(path).path());
    WriteFile(path, bytes);
}

void CopyFolder(const QString& from, const QString& to) {
    QDir().mkpath(to);
    // Takes the files directly in the folder, not its subfolders. QFile::copy doesn't overwrite,
    // so a file already at the target stays as it is.
    for (const QString& f : QDir(from).entryList(QDir::Files)) QFile::copy(from + u'/' + f, to + u'/' + f);
}

}  // namespace

WardArchive WriteWardArchive(const QString& sArchive) {
    WardArchive w;
    const auto exam = [&](const QString& rel, const QByteArray& bytes, const QString& name) {
        Put(sArchive, rel, bytes);
        // One entry per exam in writing order; the 0.9 exams add an empty string each, so the
        // list's length is still the number of rows expected.
        w.names << name;
    };
    // Version 0.9: no start, bed, station or patient in the head; three exams of one day.
    for (int n : {11, 12, 13})
        exam(QStringLiteral("2024/03/%1-Patient %1-20240305.trc").arg(n),
             BuildTrc09(Pattern(100, n), Pattern(100, n + 50)), QString());
    // An old station's folder: version 2.0, two patients started in the same second.
    const double t2019 = Ole(2019, 5, 1, 8, 0, 0);
    exam("old-station/Lea.trc", BuildTrcBlocks(20, Content(20, Fields({"Lea Roth", t2019, -1, ""}, 20))),
         "Lea Roth");
    exam("old-station/Mia.trc", BuildTrcBlocks(20, Content(21, Fields({"Mia Stein", t2019, -1, ""}, 20))),
         "Mia Stein");
    // Traces at the top, as the oldest stations kept them.
    exam("Nora.trc", BuildTrcBlocks(10, Content(30, Fields({"Nora", Ole(2017, 2, 3, 9, 0, 0), -1, ""}, 10))),
         "Nora");
    exam("Olga.trc", BuildTrcBlocks(21, Content(31, Fields({"Olga", Ole(2018, 2, 3, 9, 0, 0), -1, ""}, 21))),
         "Olga");
    exam("2018/03/Pia.trc",
         BuildTrcBlocks(22, Content(32, Fields({"Pia", Ole(2018, 3, 3, 9, 0, 0), -1, ""}, 22))), "Pia");
    exam("2018/04/Rita.trc",
         BuildTrcBlocks(24, Content(33, Fields({"Rita", Ole(2018, 4, 3, 9, 0, 0), -1, ""}, 24))), "Rita");
    // Versions that name the bed and the station.
    const double t2021 = Ole(2021, 6, 1, 10, 0, 0);
    // The builder takes the minor version alone but Fields takes the version times ten: 6 goes
    // with 26 here, and 7 with 27 below.
    exam("2021/06/5-Sara-20210601.trc",
         BuildTrc2627(6, Content(34, Fields({"Sara", t2021, 2, "ward-a"}, 26))), "Sara");
    exam("2021/06/6-Tina-20210601.trc",
         BuildTrc2627(7, Content(35, Fields({"Tina", t2021, 3, "ward-a"}, 27))), "Tina");
    const double t2024 = Ole(2024, 4, 2, 11, 0, 0);
    exam("2024/04/1-Uta-20240402.trc", BuildTrc30(Content(36, Fields({"Uta", t2024, 4, "ward-b"}, 30))),
         "Uta");
    // The same bed and second at another station: another monitoring.
    exam("2024/04/2-Vera-20240402.trc", BuildTrc30(Content(37, Fields({"Vera", t2024, 4, "ward-c"}, 30))),
         "Vera");
    // Recordings the rebuild reads no exam record from.
    Put(sArchive, "2019/07/Wilma.trc",
        BuildTrc23("W1", "Wilma", PackedDate(2019, 7, 1, 8, 0, 0), 40,
                   {Pattern(80, 40), Pattern(80, 41), Pattern(80, 42), Pattern(80, 43)}, {}));
    w.leftOut << "2019/07/Wilma.trc";
    Put(sArchive, "2019/08/headless.trc", BuildTrc00(Pattern(600, 44), Pattern(600, 45), Pattern(600, 46)));
    w.leftOut << "2019/08/headless.trc";
    // Copies made by hand.
    CopyFolder(sArchive + "/2024/03", sArchive + "/2024/03-copy");
    CopyFolder(sArchive + "/old-station", sArchive + "/old-station - Kopie");
    QFile::copy(sArchive + "/Nora.trc", sArchive + "/Nora - Copy.trc");
    QFile::copy(sArchive + "/2024/04/1-Uta-20240402.trc", sArchive + "/2024/04/1-Uta-20240402 (2).trc");
    // These names are read back from the copied folder; the other copies are listed by hand and
    // must follow any renaming above.
    for (const QString& f : QDir(sArchive + "/2024/03-copy").entryList(QDir::Files))
        w.copies << "2024/03-copy/" + f;
    w.copies << "old-station - Kopie/Lea.trc"
             << "old-station - Kopie/Mia.trc"
             << "Nora - Copy.trc"
             << "2024/04/1-Uta-20240402 (2).trc";
    return w;
}

QByteArray UserRecord(const QByteArray& sName, const QByteArray& sPassword, int32_t nProfession,
                      int32_t nClass) {
    // The fields fill the record exactly: 40 + 20 + 20 bytes of text and two 4-byte numbers make
    // 88. Longer texts are cut at their width, so they can't run into the next field.
    QByteArray r(88, ' ');
    PutText(r, 0, 40, sName);
    PutText(r, 40, 20, sName.left(3));
    PutText(r, 60, 20, sPassword);
    PutLong(r, 80, nProfession);
    PutLong(r, 84, nClass);
    return r;
}

}  // namespace testsupport
