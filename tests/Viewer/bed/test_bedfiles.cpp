// A bed's files on disk as a crash, a cut copy or another program leave them: a trend or NIBP list
// that is not what a save writes never wins over a readable copy and is kept aside unchanged, and
// whatever stands at a bed file's name that is no file goes aside so that every save still lands.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstring>
#include <functional>
#include <memory>

#include "Viewer/bed/clsDevice.h"
#include "Viewer/recording/RecordingFile.h"
#include "common/funlib/Files.h"
#include "common/funlib/Tick.h"
#include "tests/Viewer/bed/AlarmFixture.h"
#include "tests/support/ListFileBuilder.h"
#include "tests/support/QStringPrint.h"
#include "tests/support/TraceStores.h"

namespace {

class BedFileKinds : public bedtest::AlarmWorld {
protected:
    QString stem = env.ProgramDir() + QStringLiteral("/dev255");

    std::unique_ptr<clsDevice> LiveBed(bool bWritable = true) const {
        auto bed = std::make_unique<clsDevice>();
        bed->Init(255, 0, clsDevice::kLive, bWritable, stem, QString());
        return bed;
    }
    static QByteArray Bytes(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static void Put(const QString& path, const QByteArray& bytes, int nAgeS = 0) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(f.write(bytes), bytes.size());
        // Flushed before the time is set: a later flush would set it to now.
        ASSERT_TRUE(f.flush());
        if (nAgeS != 0)
            ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addSecs(-nAgeS),
                                      QFileDevice::FileModificationTime));
    }
    // The names in the program folder that begin with name.
    QStringList Beside(const QString& name) const {
        return QDir(env.ProgramDir())
            .entryList({name + u'*'}, QDir::AllEntries | QDir::System | QDir::Hidden);
    }
    void EmptyFolder() const {
        for (const QString& f : QDir(env.ProgramDir()).entryList({QStringLiteral("dev255.*")}, QDir::Files))
            ASSERT_TRUE(QFile::remove(env.ProgramDir() + u'/' + f));
    }
};

// One list file, as the bed's store holds it: entry i checked at 08:00 + i minutes.
QByteArray ListFile(int nEntries, int nValues, int nFirstValue) {
    std::vector<testsupport::ListEntry> entries;
    for (int i = 0; i < nEntries; ++i)
        entries.push_back(
            {vb::MakeDate(2024, 3, 5, 8, i, 0),
             std::vector<uint8_t>(static_cast<size_t>(nValues), static_cast<uint8_t>(nFirstValue + i))});
    return testsupport::BuildListFile(entries);
}

// The trend and the NIBP list damaged on disk, beside a copy: random bytes, a cut file, a head
// zeroed, a cut temporary file (a save killed while writing it) beside a readable file or a
// zeroed one; each with the copy older, as old and newer than the file. The bed reads the
// readable copy or nothing, never the damaged bytes; the damaged file is kept aside byte for byte
// and named in the bed's line; a broken temporary file never takes the file's place.
TEST_F(BedFileKinds, ADamagedTrendOrNibpListNeverWinsOverAReadableCopy) {
    struct List {
        const char* ext;
        int nValues;
        std::function<int32_t(const clsDevice&)> count;
        std::function<vb::Date(const clsDevice&)> last;
    };
    const List lists[] = {
        {".mvs", 8, [](const clsDevice& b) { return b.MVSTrend.Count(); },
         [](const clsDevice& b) { return b.MVSTrend.GetEndTime(); }},
        {".nbp", 3, [](const clsDevice& b) { return b.NIBPList.Count(); },
         [](const clsDevice& b) { return b.NIBPList.GetEndTime(); }},
    };
    QByteArray random(5000, '\0');
    uint32_t x = 977;
    for (char& c : random) c = static_cast<char>((x = x * 1103515245U + 12345U) >> 24);
    for (const List& list : lists) {
        const QString file = stem + QLatin1String(list.ext);
        const QByteArray good9 = ListFile(9, list.nValues, 60);  // 144 bytes for the trend
        const QByteArray good5 = ListFile(5, list.nValues, 90);
        QByteArray zeroHead = good9;
        zeroHead.replace(0, 16, QByteArray(16, '\0'));
        struct Case {
            const char* what;
            QByteArray file;
            const char* copyName;
            QByteArray copy;
            int32_t nRead;  // entries the bed holds after its start
        };
        const Case cases[] = {
            {"random bytes, readable backup", random, ".10-20-30", good5, 5},
            {"cut to half, readable backup", good9.left(good9.size() / 2), ".10-20-30", good5, 5},
            {"zeroed head, readable backup", zeroHead, ".10-20-30", good5, 5},
            {"zeroed head, readable temporary file", zeroHead, ".saving", good5, 5},
            {"zeroed head, cut temporary file", zeroHead, ".saving", good9.left(67), 0},
            {"readable file, cut temporary file", good9, ".saving", good5.left(good5.size() - 3), 9},
        };
        for (const Case& c : cases) {
            for (const int nCopyAge : {-60, 0, 60}) {
                SCOPED_TRACE(std::string(list.ext) + ": " + c.what + ", copy " + std::to_string(nCopyAge) +
                             " s");
                EmptyFolder();
                Put(file, c.file, 120);
                const QString copy = file + QLatin1String(c.copyName);
                Put(copy, c.copy, 120 - nCopyAge);
                const bool bFileReads = c.file == good9;
                auto bed = LiveBed();
                EXPECT_EQ(list.count(*bed), c.nRead);
                if (c.nRead > 0)
                    EXPECT_EQ(list.last(*bed), vb::MakeDate(2024, 3, 5, 8, c.nRead - 1, 0))
                        << "not the copy's entries";
                const QStringList aside =
                    Beside(QStringLiteral("dev255%1.unreadable-").arg(QLatin1String(list.ext)));
                if (bFileReads) {
                    EXPECT_TRUE(aside.isEmpty());
                    EXPECT_EQ(Bytes(file), c.file) << "a broken temporary file took the file's place";
                    continue;
                }
                ASSERT_EQ(aside.size(), 1) << Beside(QStringLiteral("dev255")).join(u' ').toStdString();
                const QString kept = env.ProgramDir() + u'/' + aside.front();
                EXPECT_EQ(Bytes(kept), c.file);
                EXPECT_TRUE(bed->LoadFault().contains(kept));
                if (c.nRead == 0) {
                    // Nothing readable: the broken temporary file is not the file either.
                    EXPECT_NE(Bytes(file), c.copy);
                } else if (QLatin1String(c.copyName) == QLatin1String(".saving")) {
                    // Read from the temporary file: it is the file now, where no save removes it.
                    EXPECT_EQ(Bytes(file), c.copy);
                } else {
                    EXPECT_EQ(Bytes(copy), c.copy);
                }
            }
        }
    }
}

// Whatever stands at the name of the bed's trace, trend or NIBP file, or at its save's temporary
// name, that is no file of the bed's own (a folder with files in it, a named pipe, a socket, a link
// to another recording, to nothing or to a folder) is moved aside whole at the bed's start and told
// once with what it is; the bed's saves then land under the name. The start neither waits on a pipe
// nor follows a link: another recording never becomes this bed's.
TEST_F(BedFileKinds, AnEntryThatIsNoFileAtABedsFileNameCostsNoSave) {
    struct Kind {
        const char* what;
        std::function<bool(const QString&)> make;
    };
    const QString elsewhere = env.DataDir() + QStringLiteral("/elsewhere");
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    const Kind kinds[] = {
        {"a folder",
         [](const QString& p) {
             if (!QDir().mkdir(p)) return false;
             QFile f(p + QStringLiteral("/inside"));
             return f.open(QIODevice::WriteOnly) && f.write("kept") == 4;
         }},
        {"a named pipe",
         [](const QString& p) { return ::mkfifo(QFile::encodeName(p).constData(), 0600) == 0; }},
        {"a socket",
         // The socket's entry as a socket leaves it, made without opening one.
         [](const QString& p) { return ::mknod(QFile::encodeName(p).constData(), S_IFSOCK | 0600, 0) == 0; }},
        {"a link to nothing",
         [](const QString& p) { return QFile::link(QStringLiteral("/nonexistent/dev255"), p); }},
        {"a link to a folder", [&elsewhere](const QString& p) { return QFile::link(elsewhere, p); }},
        {"a link to a file",
         [&elsewhere](const QString& p) { return QFile::link(elsewhere + QStringLiteral("/other.trc"), p); }},
    };
    {
        // Another bed's recording, which a link must not bring in.
        testsupport::TraceStores other(elsewhere + QStringLiteral("/other.trc"));
        for (int i = 0; i < 300; ++i) other.ctg.AddData(150, 255, 20, 255, 255, 255);
        ASSERT_TRUE(other.trc.SaveFile());
    }
    const QByteArray otherBytes = Bytes(elsewhere + QStringLiteral("/other.trc"));
    for (const char* ext : {".trc", ".mvs", ".nbp", ".trc.saving", ".mvs.saving", ".nbp.saving"}) {
        const QString file = stem + QLatin1String(ext);
        const QString saved = stem + QLatin1String(ext).left(4);
        for (const Kind& k : kinds) {
            SCOPED_TRACE(std::string(ext) + ": " + k.what);
            for (const QString& f : Beside(QStringLiteral("dev255")))
                if (!QFile::remove(env.ProgramDir() + u'/' + f))
                    ASSERT_TRUE(QDir(env.ProgramDir() + u'/' + f).removeRecursively());
            ASSERT_TRUE(k.make(file));
            struct stat before {};
            ASSERT_EQ(::lstat(QFile::encodeName(file).constData(), &before), 0);
            auto bed = LiveBed();
            // Told once, in the bed's line, with what it is and where it went.
            const QStringList aside = Beside(QStringLiteral("dev255%1.not-a-file-").arg(QLatin1String(ext)));
            ASSERT_EQ(aside.size(), 1) << Beside(QStringLiteral("dev255")).join(u' ').toStdString();
            const QString kept = env.ProgramDir() + u'/' + aside.front();
            EXPECT_TRUE(bed->LoadFault().contains(QLatin1String(k.what)));
            EXPECT_TRUE(bed->LoadFault().contains(kept));
            EXPECT_EQ(bed->LoadFault().count(file + QStringLiteral(" (")), 1);
            // Moved whole, the entry itself (a link is not followed).
            struct stat after {};
            ASSERT_EQ(::lstat(QFile::encodeName(kept).constData(), &after), 0);
            EXPECT_EQ(after.st_ino, before.st_ino);
            EXPECT_EQ(after.st_mode, before.st_mode);
            if (QLatin1String(k.what) == QLatin1String("a folder"))
                EXPECT_EQ(Bytes(kept + QStringLiteral("/inside")), "kept");
            EXPECT_EQ(QDir(elsewhere).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                      QStringList{QStringLiteral("other.trc")});
            EXPECT_EQ(bed->CTG.Count(), 0) << "another recording was read through the link";
            // Every save lands: the trace's own, and the lists' (the bed-move and the archive).
            bed->EventList.AddData(clsEventList::kMarkEvent, mdlFunLib::Now(), 0, QStringLiteral("x"));
            EXPECT_TRUE(bed->SaveFile());
            EXPECT_FALSE(bed->HasSaveFault());
            EXPECT_TRUE(QFileInfo(stem + QStringLiteral(".trc")).isFile());
            (void)bed->MVSTrend.AddData(mdlFunLib::Now(), 80, 98, 120, 80, 90, 16, 37, 255);
            (void)bed->NIBPList.AddData(mdlFunLib::Now(), 120, 80, 90);
            EXPECT_TRUE(bed->MVSTrend.SaveFile());
            EXPECT_TRUE(bed->NIBPList.SaveFile());
            EXPECT_TRUE(QFileInfo(saved).isFile() && !QFileInfo(saved).isSymLink());
            EXPECT_EQ(Bytes(elsewhere + QStringLiteral("/other.trc")), otherBytes);
            bed.reset();
            // The next start finds its files and nothing more to move.
            auto again = LiveBed();
            EXPECT_GE(again->EventList.Count(), 1);
            EXPECT_TRUE(again->LoadFault().isEmpty()) << again->LoadFault().toStdString();
        }
    }
    // A bed opened for viewing changes nothing in the folder.
    for (const QString& f : Beside(QStringLiteral("dev255")))
        if (!QFile::remove(env.ProgramDir() + u'/' + f))
            ASSERT_TRUE(QDir(env.ProgramDir() + u'/' + f).removeRecursively());
    ASSERT_TRUE(QDir().mkdir(stem + QStringLiteral(".trc")));
    auto reader = LiveBed(false);
    EXPECT_TRUE(QFileInfo(stem + QStringLiteral(".trc")).isDir());
    EXPECT_TRUE(Beside(QStringLiteral("dev255.trc.not-a-file-")).isEmpty());
}

}  // namespace
