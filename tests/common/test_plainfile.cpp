// Files of the programs' own folders are read only when a regular file stands at the name itself:
// a named pipe would hold the program (the start, the per-second work) until someone writes into
// it, and a link would bring another file in under the program's name.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <functional>

#include "common/funlib/ErrorLog.h"
#include "common/funlib/Ini.h"
#include "common/funlib/PlainFile.h"
#include "common/funlib/Settings.h"
#include "common/funlib/WholeFile.h"
#include "tests/support/QStringPrint.h"
#include "tests/support/TestEnv.h"

namespace {

struct Kind {
    const char* what;  // as NotAFile says it; empty for a regular file
    std::function<bool(const QString& path, const QString& elsewhere)> make;
};

bool WriteFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

const QByteArray kIni = "[Dev]\nnValue=7\n";

// Every kind of entry a user or another program can leave at a name; elsewhere holds a readable
// ini file, a folder and a named pipe for the links to reach.
const std::vector<Kind>& Kinds() {
    static const std::vector<Kind> kinds{
        {"", [](const QString& p, const QString&) { return WriteFile(p, kIni); }},
        {"a folder", [](const QString& p, const QString&) { return QDir().mkdir(p); }},
        {"a named pipe",
         [](const QString& p, const QString&) {
             return ::mkfifo(QFile::encodeName(p).constData(), 0600) == 0;
         }},
        {"a socket",
         [](const QString& p, const QString&) {
             return ::mknod(QFile::encodeName(p).constData(), S_IFSOCK | 0600, 0) == 0;
         }},
        {"a link to a file",
         [](const QString& p, const QString& e) { return QFile::link(e + QStringLiteral("/file.cfg"), p); }},
        {"a link to a named pipe",
         [](const QString& p, const QString& e) { return QFile::link(e + QStringLiteral("/pipe"), p); }},
        {"a link to a folder", [](const QString& p, const QString& e) { return QFile::link(e, p); }},
        {"a link to nothing",
         [](const QString& p, const QString& e) { return QFile::link(e + QStringLiteral("/none"), p); }},
    };
    return kinds;
}

class PlainFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(QDir().mkpath(elsewhere));
        ASSERT_TRUE(WriteFile(elsewhere + QStringLiteral("/file.cfg"), kIni));
        ASSERT_EQ(::mkfifo(QFile::encodeName(elsewhere + QStringLiteral("/pipe")).constData(), 0600), 0);
    }
    static QString LogText() {
        QFile f(mdlFunLib::ErrorLogFile());
        return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
    }
    testsupport::TestEnv env{true};
    QString elsewhere = env.DataDir() + QStringLiteral("/elsewhere");
};

// A reader given any of these returns at once; only the regular file is read, and an ini value
// behind anything else reads as its default, the entry told once in the error log for what it is.
TEST_F(PlainFileTest, OnlyARegularFileAtTheNameItselfIsReadAndNothingWaits) {
    int n = 0;
    for (const Kind& k : Kinds()) {
        SCOPED_TRACE(k.what);
        const QString path = env.ProgramDir() + QStringLiteral("/dev%1.cfg").arg(++n);
        ASSERT_TRUE(k.make(path, elsewhere));
        const bool bFile = QLatin1String(k.what).isEmpty();
        EXPECT_EQ(mdlFunLib::NotAFile(path), QString::fromLatin1(k.what));
        QFile f;
        EXPECT_EQ(mdlFunLib::OpenPlainFile(path, f), bFile);
        EXPECT_EQ(f.isOpen(), bFile);
        EXPECT_EQ(mdlFunLib::ReadPlainFile(path).has_value(), bFile);
        for (int i = 0; i < 2; ++i)
            EXPECT_EQ(mdlFunLib::ReadIni(path, QStringLiteral("Dev"), QStringLiteral("nValue"),
                                         QStringLiteral("0")),
                      bFile ? QStringLiteral("7") : QStringLiteral("0"));
        const QString told =
            path + QStringLiteral(" is ") + QLatin1String(k.what) + QStringLiteral(", not a file");
        EXPECT_EQ(LogText().count(told), bFile ? 0 : 1) << LogText().toStdString();
    }
    EXPECT_EQ(mdlFunLib::NotAFile(env.ProgramDir() + QStringLiteral("/missing.cfg")), QString());
}

// Whatever stands at the settings file's name and is neither a file nor a link (a named pipe that
// would hold the first setting read for good, a folder that takes no write) is moved aside whole,
// told in the error log, and the settings are read and kept in a file of their own.
TEST_F(PlainFileTest, ASettingsFileThatIsNoFileIsMovedAsideAndTheSettingsWork) {
    const QString file = mdlFunLib::SettingsFile(QStringLiteral("Calvora"));
    ASSERT_TRUE(QDir().mkpath(env.ConfigDir()));
    for (const char* what : {"a named pipe", "a folder", "a socket"}) {
        SCOPED_TRACE(what);
        const Kind& k = *std::find_if(Kinds().begin(), Kinds().end(), [&](const Kind& c) {
            return QLatin1String(c.what) == QLatin1String(what);
        });
        ASSERT_TRUE(k.make(file, elsewhere));
        struct stat before {};
        ASSERT_EQ(::lstat(QFile::encodeName(file).constData(), &before), 0);
        EXPECT_EQ(mdlFunLib::MyGetSetting(QStringLiteral("Calvora"), QStringLiteral("AppAttr"),
                                          QStringLiteral("sKey"), QStringLiteral("none")),
                  QStringLiteral("none"));
        mdlFunLib::MySaveSetting(QStringLiteral("Calvora"), QStringLiteral("AppAttr"), QStringLiteral("sKey"),
                                 QStringLiteral("kept"));
        EXPECT_EQ(mdlFunLib::MyGetSetting(QStringLiteral("Calvora"), QStringLiteral("AppAttr"),
                                          QStringLiteral("sKey"), QStringLiteral("none")),
                  QStringLiteral("kept"));
        EXPECT_EQ(mdlFunLib::NotAFile(file), QString());
        const QStringList aside = QDir(env.ConfigDir())
                                      .entryList({QStringLiteral("Calvora.ini.not-a-file-*")},
                                                 QDir::AllEntries | QDir::System | QDir::Hidden);
        ASSERT_EQ(aside.size(), 1) << QDir(env.ConfigDir()).entryList().join(u' ').toStdString();
        struct stat after {};
        ASSERT_EQ(::lstat(QFile::encodeName(env.ConfigDir() + u'/' + aside.front()).constData(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino) << "not moved whole";
        EXPECT_TRUE(LogText().contains(file + QStringLiteral(" is ") + QLatin1String(what)));
        // The next kind starts from nothing.
        ASSERT_TRUE(QFile::remove(file));
        const QString moved = env.ConfigDir() + u'/' + aside.front();
        if (!QFile::remove(moved)) ASSERT_TRUE(QDir(moved).removeRecursively());
    }
}

// A fixed temporary name that something else took (a folder, which no unlink removes) does not
// cost the save: the file is written under a name of its own and put in place.
TEST_F(PlainFileTest, AFolderAtASavesTemporaryNameCostsNoSave) {
    const QString file = env.ProgramDir() + QStringLiteral("/dev255.trc");
    ASSERT_TRUE(QDir().mkpath(file + QStringLiteral(".saving/inside")));
    QString why;
    EXPECT_TRUE(mdlFunLib::WriteWhole(file, "recording", &why, -1, file + QStringLiteral(".saving")))
        << why.toStdString();
    EXPECT_EQ(mdlFunLib::ReadPlainFile(file).value_or("<none>"), "recording");
    EXPECT_TRUE(QDir(file + QStringLiteral(".saving/inside")).exists()) << "what stood there is kept";
    EXPECT_EQ(QDir(env.ProgramDir()).entryList({QStringLiteral(".calvora-*")}, QDir::Files | QDir::Hidden),
              QStringList());
}

// Moving aside never replaces what stands under the new name.
TEST_F(PlainFileTest, MovingAsideTakesAFreeName) {
    const QString file = env.ProgramDir() + QStringLiteral("/dev255.nbp");
    QStringList names;
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(WriteFile(file, QByteArray::number(i)));
        const QString aside = mdlFunLib::MoveAside(file, QStringLiteral("unreadable"));
        ASSERT_FALSE(aside.isEmpty());
        names << aside;
    }
    names.removeDuplicates();
    ASSERT_EQ(names.size(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(mdlFunLib::ReadPlainFile(names[i]).value_or("?"), QByteArray::number(i));
    EXPECT_TRUE(mdlFunLib::MoveAside(file, QStringLiteral("unreadable")).isEmpty()) << "nothing stands there";
}

}  // namespace
