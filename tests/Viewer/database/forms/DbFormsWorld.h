#pragma once
// The database windows' world: a temporary program folder, settings and archive, the shipped
// texts, an embedded exam database as gDB, the application and exam-field settings, a fake clock
// (2024-06-02 10:00) and the folder picker answered by the test.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <memory>

#include "Viewer/database/clsDB.h"
#include "Viewer/database/forms/DbForms.h"
#include "Viewer/framework/Globals.h"
#include "Viewer/framework/clsAppAttr.h"
#include "Viewer/framework/clsExamInfoAttr.h"
#include "common/funlib/ErrorLog.h"
#include "tests/support/ExamFill.h"
#include "tests/support/FakeClock.h"
#include "tests/support/ScopedLang.h"
#include "tests/support/TestEnv.h"

namespace dbformstest {

inline QString ErrorLog() {
    QFile f(mdlFunLib::ErrorLogFile());
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

class World : public ::testing::Test {
protected:
    void SetUp() override {
        gAppAttr = new clsAppAttr();
        gAppAttr->SetDateFormat(3);
        gExamInfoAttr = new clsExamInfoAttr();
        database = std::make_unique<clsDB>();
        ASSERT_TRUE(database->bInitOK);
        gDB = database.get();
        savedPicker = dbforms::BrowseFolder();
        dbforms::BrowseFolder() = [this](QString& sPath, QWidget*, bool) {
            if (!picked.isEmpty()) sPath = picked;
        };
        clock.SetStep(50);
    }
    void TearDown() override {
        dbforms::BrowseFolder() = savedPicker;
        gDB = nullptr;
        database.reset();
        delete gExamInfoAttr;
        gExamInfoAttr = nullptr;
        delete gAppAttr;
        gAppAttr = nullptr;
    }

    [[nodiscard]] QString Archive() const { return database->sDBPath; }
    // n exams in the database (IDs from nFirst), without files.
    void Fill(int n, int nFirst = 1) const {
        ASSERT_TRUE(testsupport::FillExamFile(Archive() + QStringLiteral("/exam.sqlite"), n, nFirst));
    }
    // A file with some bytes, its folders made.
    static void Touch(const QString& path, const QByteArray& bytes = "x") {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    [[nodiscard]] static QString RenderDir() {
        return qEnvironmentVariable("CALVORA_RENDER_DIR", QDir::tempPath());
    }

    testsupport::TestEnv env{true};
    testsupport::ScopedLang lang{testsupport::ScopedLang::Shipped{}};
    testsupport::FakeClock clock{QDateTime(QDate(2024, 6, 2), QTime(10, 0, 0))};
    std::unique_ptr<clsDB> database;
    dbforms::FolderPicker savedPicker;
    QString picked;  // what the folder picker answers; empty: cancelled
};

}  // namespace dbformstest
