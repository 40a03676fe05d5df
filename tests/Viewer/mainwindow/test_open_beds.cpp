// Opening trace files and archive exams as beds of their own: the checks in their order and their
// messages, one file reached by two paths, the file bed's number from the tick, a file of the
// archive opened as its exam, exam paths that leave the archive folder, and the batch limit.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QMdiArea>
#include <QMimeData>
#include <QUrl>
#include <filesystem>

#include "Viewer/bed/BedFiles.h"
#include "Viewer/database/clsDB.h"
#include "Viewer/framework/mdlApp.h"
#include "Viewer/mainwindow/BedOpen.h"
#include "Viewer/recording/clsTrc.h"
#include "common/funlib/ErrorLog.h"
#include "common/funlib/FolderWalk.h"
#include "common/funlib/Tick.h"
#include "common/mdlDefine.h"
#include "tests/Viewer/mainwindow/MdiWorld.h"
#include "tests/support/QStringPrint.h"
#include "tests/support/ScopedGlobal.h"

namespace {

TEST(BedOpenRules, NumbersFileBedsFromTheTickWithoutWrapping) {
    const auto taken = [](std::vector<int32_t> nos) {
        return [nos](int32_t n) { return std::find(nos.begin(), nos.end(), n) != nos.end(); };
    };
    EXPECT_EQ(bedopen::NextFileNo(65535, taken({65535, 65536})), 65537);
    EXPECT_EQ(bedopen::NextFileNo(0, taken({})), 0);
    EXPECT_EQ(bedopen::NextFileNo(700, taken({700, 702})), 701);
}

TEST(BedOpenRules, TakesTraceNamesInAnyCase) {
    for (const auto& [name, bTrace] : std::vector<std::pair<QString, bool>>{{"a.trc", true},
                                                                            {"A.TRC", true},
                                                                            {".Trc", true},
                                                                            {"a.trc.bak", false},
                                                                            {"ab", false},
                                                                            {"", false},
                                                                            {"a.trcx", false},
                                                                            {"atrc", false}})
        EXPECT_EQ(bedopen::IsTraceName(name), bTrace) << name.toStdString();
}

class OpenBeds : public mditest::MainWindow {
protected:
    OpenBeds() {
        QDir().mkpath(env.DataDir());
        db = std::make_unique<clsDB>();
        gDB = db.get();
    }
    ~OpenBeds() override {
        mdi.reset();
        gDB = nullptr;
        db.reset();
    }
    // A trace file of n seconds at path.
    static QString Trace(const QString& path, int n = 60) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        clsDevice rec;
        rec.Init(9, 0, clsDevice::kArchive, true, path.chopped(4), QString());
        bedtest::FillRecording(rec, n, vb::MakeDate(2026, 3, 14, 8, 0, 0));
        EXPECT_TRUE(rec.SaveFile());
        return path;
    }
    QString Data(const QString& name) const { return env.DataDir() + u'/' + name; }
    // The texts of the message boxes shown since the last call.
    QStringList Messages() {
        QStringList out;
        for (const auto& m : env.msgBox.shown) {
            EXPECT_EQ(m.nStyle, 16);
            EXPECT_TRUE(m.sTitle.isEmpty());
            out << m.sPrompt;
        }
        env.msgBox.shown.clear();
        return out;
    }
    [[nodiscard]] QStringList Keys() const {
        QStringList k;
        for (clsDevice* d : *gDeviceList)
            k << mdlApp::DataSourceTag(d->nDataType) + QString::number(d->nDeviceNo);
        return k;
    }
    // An exam row whose trace file lies at sFilePath (relative to the archive folder, no extension).
    int32_t Exam(const QString& sFilePath, bool bWithFile = true) {
        clsExamInfo e;
        e.sName = QStringLiteral("Ruth");
        e.tStart = vb::MakeDate(2026, 3, 14, 8, 0, 0);
        e.sFilePath = sFilePath;
        EXPECT_EQ(db->Exam_Add(e, true), 1);
        // The row's path is the one given, not the one the archive would make of it.
        e.sFilePath = sFilePath;
        EXPECT_NE(db->Exam_Update(e), 0);
        if (bWithFile) Trace(db->sDBPath + u'/' + e.sFilePath + QStringLiteral(".trc"));
        return e.nExamID;
    }

    std::unique_ptr<clsDB> db;
};

// The checks in their order, each with the file name and its text.
TEST_F(OpenBeds, ChecksTheFileInOrderWithItsMessage) {
    Open();
    const QString good = Data("Upper.TRC");
    ASSERT_TRUE(QFile::rename(Trace(Data("Upper.trc")), good));
    // A folder under a trace file's name cannot be read.
    ASSERT_TRUE(QDir().mkpath(Data("folder.trc")));
    struct Case {
        QString sName;
        bool bOpens;
        int nText;
    };
    const std::vector<Case> cases = {
        {good, true, 0},
        {good + ".bak", false, 822},
        {"ab", false, 822},
        {Data("missing.trc"), false, 847},
        {Data("folder.trc"), false, 847},
        {good, false, 823},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(mdi->CMD_LoadFile(c.sName), c.bOpens) << c.sName.toStdString();
        const QStringList shown = Messages();
        if (c.nText == 0) {
            EXPECT_TRUE(shown.isEmpty());
        } else {
            ASSERT_EQ(shown.size(), 1) << c.sName.toStdString();
            EXPECT_EQ(shown[0], c.sName + "\r\n" + LangStr(c.nText)) << c.sName.toStdString();
        }
    }
    // The bed opened on the upper-case name holds its recording (file names keep their case here).
    const clsDevice* bed = nullptr;
    for (const clsDevice* d : *gDeviceList)
        if (d->nDataType == clsDevice::kFile) bed = d;
    ASSERT_NE(bed, nullptr);
    EXPECT_EQ(bed->MyTrc.sFileName, good);
    EXPECT_EQ(bed->CTG.Count(), 60);
    EXPECT_EQ(Keys().size(), 2);
}

// One file reached by a relative path or a link opens once: two beds would write one set of files.
TEST_F(OpenBeds, RefusesTheSameFileByAnotherPath) {
    Open();
    const QString file = Trace(Data("ward/one.trc"));
    ASSERT_TRUE(mdi->CMD_LoadFile(file));
    const QString link = Data("link.trc");
    ASSERT_TRUE(QFile::link(file, link));
    const QString relative = QDir::current().relativeFilePath(file);
    const QString dotted = Data("ward/../ward/one.trc");
    for (const QString& other : {link, relative, dotted}) {
        EXPECT_FALSE(mdi->CMD_LoadFile(other)) << other.toStdString();
        EXPECT_EQ(Messages(), QStringList{other + "\r\n" + LangStr(823)});
    }
}

// Dropped files open in order: the same file twice in one drop opens once; a name that is not a
// trace file is refused by the name test.
TEST_F(OpenBeds, OpensDroppedFilesInOrder) {
    Open();
    const QString a = Trace(Data("a.trc")), b = Trace(Data("b.trc"));
    QMimeData drop;
    drop.setUrls({QUrl::fromLocalFile(a), QUrl::fromLocalFile(Data("notes.txt")), QUrl::fromLocalFile(a),
                  QUrl::fromLocalFile(b)});
    mdi->MDIForm_OLEDragDrop(&drop);
    EXPECT_EQ(Messages(),
              (QStringList{Data("notes.txt") + "\r\n" + LangStr(822), a + "\r\n" + LangStr(823)}));
    QStringList files;
    for (clsDevice* d : *gDeviceList)
        if (d->nDataType == clsDevice::kFile) files << d->sFileName;
    EXPECT_EQ(files, (QStringList{Data("a"), Data("b")}));
    QMimeData text;
    text.setText("a.trc");
    mdi->MDIForm_OLEDragDrop(&text);
    EXPECT_TRUE(Messages().isEmpty());
}

// The number is the first free one from the tick: 65535 and 65536 open give 65537.
TEST_F(OpenBeds, NumbersTheFileBedFromTheTick) {
    Open();
    for (int32_t n : {65535, 65536}) {
        clsDevice* d = gDeviceList->Add("Fil" + QString::number(n));
        d->Init(n, 0, clsDevice::kFile, true, Data("other" + QString::number(n)), QString());
    }
    clock.SetMs(65535);
    ASSERT_EQ(mdlFunLib::TickCount(), 65535);
    ASSERT_TRUE(mdi->CMD_LoadFile(Trace(Data("c.trc"))));
    EXPECT_EQ(Keys().last(), "Fil65537");
    frmView* view = mdi->MDIs_FindView("Fil65537");
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->isVisible());
    EXPECT_EQ(view->Device->CTG.Count(), 60);
    EXPECT_EQ(view->Device->nAreaIndex, mdi->picStatus->CurAreaIndex());
}

// With 7 visible bed views a batch of three opens one, then shows text 272 once.
TEST_F(OpenBeds, StopsABatchAtTheViewLimit) {
    ASSERT_EQ(conMaxWinCount, 8);
    Open();
    QStringList six, three;
    for (int i = 0; i < 6; ++i) six << Trace(Data(QString("s%1.trc").arg(i)));
    for (int i = 0; i < 3; ++i) three << Trace(Data(QString("t%1.trc").arg(i)));
    mdi->LoadFiles(six);
    ASSERT_EQ(mdlApp::CountViews(mdlApp::kDataAll), 7);
    mdi->LoadFiles(three);
    EXPECT_EQ(Messages(), QStringList{LangStr(272)});
    EXPECT_EQ(mdlApp::CountViews(mdlApp::kDataAll), 8);
    EXPECT_NE(mdi->MDIs_FindView("Fil" + QString::number(gDeviceList->Item(gDeviceList->Count())->nDeviceNo)),
              nullptr);
    EXPECT_EQ(gDeviceList->Item(gDeviceList->Count())->sFileName, three[0].chopped(4));
    // A hidden live view does not count.
    mdi->MDIs_FindView("Dev255")->hide();
    mdi->LoadFiles({three[1]});
    EXPECT_TRUE(Messages().isEmpty());
    EXPECT_EQ(mdlApp::CountViews(mdlApp::kDataAll), 8);
}

// A file of the archive opens as its exam after text 852; again: the exam is open (81/121); a file
// of the archive without a row: only 852.
TEST_F(OpenBeds, OpensAFileOfTheArchiveAsItsExam) {
    Open();
    const int32_t nExam = Exam("2026/03/5-Ruth");
    const QString file = db->sDBPath + "/2026/03/5-Ruth.trc";
    EXPECT_FALSE(mdi->CMD_LoadFile(file));
    EXPECT_EQ(Messages(), QStringList{file + "\r\n" + LangStr(852)});
    const QString key = "Rec" + QString::number(nExam);
    ASSERT_TRUE(Keys().contains(key));
    clsDevice* bed = gDeviceList->Item(key);
    EXPECT_EQ(bed->sFileName, db->sDBPath + "/2026/03/5-Ruth");
    EXPECT_EQ(bed->ExamInfo.nExamID, nExam);
    EXPECT_EQ(bed->ExamInfo.sFilePath, "2026/03/5-Ruth");
    EXPECT_TRUE(bed->Writable());  // nModifyArchive -1 by default
    EXPECT_NE(mdi->MDIs_FindView(key), nullptr);

    EXPECT_FALSE(mdi->CMD_LoadFile(file));
    EXPECT_EQ(Messages(), (QStringList{file + "\r\n" + LangStr(852),
                                       LangStr(81) + QString::number(nExam) + "\r\n" + LangStr(121)}));
    const QString stray = Trace(db->sDBPath + "/2026/03/stray.trc");
    const int nBeds = gDeviceList->Count();
    EXPECT_FALSE(mdi->CMD_LoadFile(stray));
    EXPECT_EQ(Messages(), QStringList{stray + "\r\n" + LangStr(852)});
    EXPECT_EQ(gDeviceList->Count(), nBeds);
}

// The archive window's choice opens in order; an exam the setting keeps read-only is not writable;
// a missing file or a path that leaves the archive folder opens nothing.
TEST_F(OpenBeds, OpensArchiveExamsOnlyInsideTheArchiveFolder) {
    gAppAttr->nModifyArchive = 0;
    Open();
    const int32_t nGood = Exam("2026/03/7-Ann");
    const int32_t nMissing = Exam("2026/03/8-Bea", false);
    Trace(env.DataDir() + "/outside/x.trc");
    const int32_t nOutside = Exam("../outside/x", false);
    QDir().mkpath(db->sDBPath + "/2026/04");
    ASSERT_TRUE(QFile::link(env.DataDir() + "/outside/x.trc", db->sDBPath + "/2026/04/linked.trc"));
    const int32_t nLinked = Exam("2026/04/linked", false);
    {
        const testsupport::ScopedGlobal archive(maincmd::MainOpeners().archive, [&](QWidget*) {
            return QStringList{QString::number(nGood), QString::number(nMissing), QString::number(nOutside),
                               QString::number(nLinked), "424242"};
        });
        mdi->CMD_Archives();
    }
    const auto msg = [](int32_t n) { return LangStr(81) + QString::number(n) + "\r\n" + LangStr(124); };
    EXPECT_EQ(Messages(), (QStringList{msg(nMissing), msg(nOutside), msg(nLinked), msg(424242)}));
    EXPECT_EQ(Keys(), (QStringList{"Dev255", "Rec" + QString::number(nGood)}));
    EXPECT_FALSE(gDeviceList->Item("Rec" + QString::number(nGood))->Writable());
    QFile log(mdlFunLib::ErrorLogFile());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromLatin1(log.readAll()).contains("../outside/x"));
}

// An exam whose trace an older program left cut to zero, with its backup copy beside it, opens with
// the backup's recording, and the error log says where it was read from.
TEST_F(OpenBeds, AnArchiveExamWhoseTraceWasCutOpensFromItsBackup) {
    Open();
    const int32_t nExam = Exam("2026/03/9-Cara");
    const QString trc = db->sDBPath + "/2026/03/9-Cara.trc";
    ASSERT_TRUE(QFile::copy(trc, trc + ".08-15-00"));
    {
        QFile cut(trc);
        ASSERT_TRUE(cut.open(QIODevice::WriteOnly | QIODevice::Truncate));
    }
    {
        const testsupport::ScopedGlobal archive(
            maincmd::MainOpeners().archive, [&](QWidget*) { return QStringList{QString::number(nExam)}; });
        mdi->CMD_Archives();
    }
    EXPECT_EQ(Messages(), QStringList());
    const clsDevice* bed = gDeviceList->Item("Rec" + QString::number(nExam));
    ASSERT_NE(bed, nullptr);
    EXPECT_EQ(bed->CTG.Count(), 60);
    QFile log(mdlFunLib::ErrorLogFile());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromLatin1(log.readAll()).contains("read from " + trc + ".08-15-00"));
}

// Exams whose names a station from another code page left (Latin-1 bytes, no text) or that hold a
// backslash open from the archive window with their recordings, and save back under their own
// names: the row keeps the Latin-1 name the way a person reads it, the files keep their bytes.
TEST_F(OpenBeds, ExamsWhoseNamesAreNoTextOrHoldABackslashOpenAndSaveBack) {
    Open();
    const QByteArray latin =
        "/2026/03/7-Ren\xe9"
        "e M\xfc"
        "ller";
    struct Case {
        QString sRow;     // the row's path, as the rebuild writes it
        QByteArray file;  // the trace's name on disk, below the archive folder
    };
    // At the archive's top too, and a trace copied from FAT media with its extension in upper case.
    const Case cases[] = {{"2026/03/7-Ren\\xE9e M\\xFCller", latin + ".trc"},
                          {"2026/03/8-A\\B", "/2026/03/8-A\\B.trc"},
                          {"8-A\\B", "/8-A\\B.trc"},
                          {"7-Ren\\xE9e",
                           "/7-Ren\xe9"
                           "e.trc"},
                          {"2026/03/9-Upper", "/2026/03/9-Upper.TRC"}};
    QStringList numbers, keys{"Dev255"};
    for (const Case& c : cases) {
        const QByteArray file = mdlFunLib::PathBytes(db->sDBPath) + c.file,
                         written = file.chopped(4) + ".trc";
        Trace(mdlFunLib::PathText(written));
        if (file != written) ASSERT_EQ(::rename(written.constData(), file.constData()), 0);
        numbers << QString::number(Exam(c.sRow, false));
        keys << "Rec" + numbers.back();
    }
    {
        const testsupport::ScopedGlobal archive(maincmd::MainOpeners().archive,
                                                [&](QWidget*) { return numbers; });
        mdi->CMD_Archives();
    }
    EXPECT_EQ(Messages(), QStringList());
    ASSERT_EQ(Keys(), keys);
    for (qsizetype i = 0; i < numbers.size(); ++i) {
        clsDevice* bed = gDeviceList->Item(keys[i + 1]);
        EXPECT_EQ(bed->CTG.Count(), 60) << keys[i + 1].toStdString();
        EXPECT_EQ(bed->ExamInfo.sFilePath, cases[i].sRow);
        const QString trace = mdlBedFiles::CompanionFile(bed->sFileName, ".trc");
        EXPECT_EQ(mdlFunLib::PathBytes(trace), mdlFunLib::PathBytes(db->sDBPath) + cases[i].file);
        bed->ExamInfo.sName = QStringLiteral("Changed");
        bed->CTG.bSaveFlag = true;
        EXPECT_TRUE(bed->SaveFile());
        clsTrc back;
        clsExamInfo info;
        back.SetExamInfo(info);
        back.SetFileName(trace);
        EXPECT_TRUE(back.LoadFileHeadInfo());
        EXPECT_EQ(info.sName, QStringLiteral("Changed"));
    }
    EXPECT_FALSE(QFileInfo::exists(db->sDBPath + "/2026/03/9-Upper.trc"))
        << "a second trace beside the first";
    // Nothing was made under the readable form of the name.
    EXPECT_FALSE(QFileInfo::exists(db->sDBPath + "/2026/03/7-Ren\\xE9e M\\xFCller.trc"));
    // Qt's own clean-up cannot name these files.
    std::filesystem::remove_all((mdlFunLib::PathBytes(db->sDBPath) + "/2026").toStdString());
    for (const Case& c : cases)
        if (!c.file.startsWith("/2026/"))
            for (const char* ext : {".trc", ".TRC", ".mvs", ".nbp", ".lock"})
                ::unlink((mdlFunLib::PathBytes(db->sDBPath) + c.file.chopped(4) + ext).constData());
}

}  // namespace
