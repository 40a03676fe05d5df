// The rebuild and change-of-kind windows: each runs its work once, shows its progress and closes
// itself; a change of kind that fails goes back to the old kind, whose database still answers.
#include <QLabel>
#include <QTimer>

#include "Viewer/database/forms/frmReBuildDB.h"
#include "Viewer/recording/clsCTG.h"
#include "Viewer/recording/clsEventList.h"
#include "Viewer/recording/clsExamInfo.h"
#include "Viewer/recording/clsTrc.h"
#include "common/funlib/Ini.h"
#include "tests/Viewer/database/forms/DbFormsWorld.h"

namespace {

// Runs the rebuild and change-of-kind windows on an archive folder and a database, and reads the
// outcome from Succeeded(), the label and the rows. WriteTrace puts traces in the archive for a
// rebuild to find, and Names lists what the database then holds. exec() returns only when the
// window has closed, so the checks after it see finished work.
class Rebuild : public dbformstest::World {
protected:
    // A trace file in the archive whose head names the patient and start.
    void WriteTrace(const QString& rel, const QString& sName, const QDateTime& tStart) {
        // Recording and events stay empty; the tests look only at what the head gives the row.
        clsCTG ctg;
        clsEventList events;
        clsExamInfo e;
        e.sName = sName;
        e.sID = QStringLiteral("ID-") + sName;
        e.tStart = vb::FromQDateTime(tStart);
        e.nTimeLen = 600;
        clsTrc trc;
        trc.SetCTG(ctg);
        trc.SetEventList(events);
        trc.SetExamInfo(e);
        const QString path = Archive() + "/" + rel;
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
        ASSERT_TRUE(trc.SaveToFile(path));
    }
    [[nodiscard]] QStringList Names() const {
        db::ListRows rows;
        // One page of at most 100 rows is read, so Names() never gives more than 100.
        int32_t ptr = 0, count = 0;
        (void)database->Exam_GetOnePage(rows, ptr, 100, count, clsDB::PageFrom::kFirst);
        QStringList out;
        // Joins columns 0 and 2, number and name, as in "1:Anna".
        for (const QStringList& r : rows.rows) out << r[0] + ":" + r[2];
        return out;
    }
};

TEST_F(Rebuild, TheRebuildWindowFillsTheDatabaseFromTheTracesAndCloses) {
    Fill(5);  // rows that have no trace file go
    // Written in the order c, a, b, yet numbered Anna, Berta, Clara: the order of writing does not
    // count. File names and start times sort alike here, so the test does not tell which decides.
    WriteTrace("2024/05/c.trc", "Clara", QDateTime(QDate(2024, 5, 3), QTime(9, 0)));
    WriteTrace("2024/05/a.trc", "Anna", QDateTime(QDate(2024, 5, 1), QTime(9, 0)));
    WriteTrace("2024/05/b.trc", "Berta", QDateTime(QDate(2024, 5, 2), QTime(9, 0)));
    frmReBuildDB form;
    form.exec();  // closes itself after the rebuild
    EXPECT_TRUE(form.Succeeded());
    EXPECT_EQ(form.windowTitle(), LangStr(643));
    EXPECT_EQ(form.lblMsg->text(), "Exam : Add Records = 3 (100.0%)");
    EXPECT_EQ(Names(), (QStringList{"1:Anna", "2:Berta", "3:Clara"}));
}

TEST_F(Rebuild, AFailedChangeOfKindGoesBackToTheOldKind) {
    // A MySQL server that is not there.
    mdlFunLib::WriteIni(env.ProgramDir() + "/db.cfg", "MySQL", "Init",
                        "Provider=QMYSQL;Server=localhost;User ID=root;Socket=" + env.Root() +
                            "/no-server.sock;Database=calvora_none");
    // The same missing socket without a database name, so neither connection string reaches a
    // server.
    mdlFunLib::WriteIni(
        env.ProgramDir() + "/db.cfg", "MySQL", "BasicInit",
        "Provider=QMYSQL;Server=localhost;User ID=root;Socket=" + env.Root() + "/no-server.sock");
    Fill(4);
    frmChangeDBType form;
    form.Prepare(2);
    EXPECT_EQ(form.windowTitle(), "Change Database Type : Access -> MySQL");
    form.exec();
    EXPECT_FALSE(form.Succeeded());
    EXPECT_EQ(database->nDBType, 0);
    EXPECT_EQ(Names().size(), 4) << "the old database still answers";
}

TEST_F(Rebuild, RendersForTheEye) {
    // Spread over twelve month folders, an hour apart: t0 goes to 2024/01, t13 to 2024/02.
    for (int i = 0; i < 300; ++i)
        WriteTrace(QStringLiteral("2024/%1/t%2.trc").arg(i % 12 + 1, 2, 10, QChar(u'0')).arg(i),
                   testsupport::FillName(i), QDateTime(QDate(2024, 1, 1), QTime(8, 0)).addSecs(3600LL * i));
    frmReBuildDB form;
    form.exec();
    EXPECT_TRUE(form.Succeeded());
    EXPECT_TRUE(form.grab().save(RenderDir() + "/frmReBuildDB.png"));
    frmChangeDBType change;
    change.Prepare(2);
    change.lblMsg->setText("Exam : Get Files = 120, " + Archive() + "/2024/05/t120.trc");
    // With the timer stopped, the text set above stays for the picture.
    change.tmrMain->stop();
    change.show();
    EXPECT_TRUE(change.grab().save(RenderDir() + "/frmChangeDBType.png"));
    // The page size of Names(), not the number of exams; 300 traces were written.
    EXPECT_EQ(Names().size(), 100);
}

}  // namespace
