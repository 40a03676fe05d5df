// The archive window on a real embedded database: paging, the query's field and key rules, load,
// delete and copy-to with the exams' files, and pictures of it with a few hundred exams.
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>

#include "Viewer/bed/Globals.h"
#include "Viewer/bed/clsDevice.h"
#include "Viewer/bed/cltDevice.h"
#include "Viewer/database/forms/frmArchive.h"
#include "common/funlib/ErrorLog.h"
#include "tests/Viewer/database/forms/DbFormsWorld.h"
#include "tests/support/ScopedGlobal.h"

namespace {

// Drives the archive window against a real embedded database and checks what it shows, hands over,
// deletes and copies. A test fills the database first, then calls Open, which prepares and shows
// the window; Select and Query act on it as a user would, and Ids, SelectedIds and LastPrompt read
// the outcome back. The handlers are called directly, so no event loop is needed. Questions are
// answered by env.msgBox.answer, which stays in force until changed, and env.msgBox.shown gathers
// prompts until a test clears it. Row numbers count from 0 while exam IDs from Fill count from 1,
// so on a full first page row 8 is exam 9.
class ArchiveWindow : public dbformstest::World {
protected:
    // The base goes first because it creates the database and settings the window works on. The
    // ports are replaced before any Open, which passes them to the window's constructor.
    void SetUp() override {
        World::SetUp();
        // The copy-to dialog answers with copyTo (nothing: cancelled); paging does not wait.
        ports.askCopyTo = [this](QWidget*) { return copyTo; };
        ports.pause = [](int) {};
    }
    // The window has to go before the base takes down gDB, gAppAttr and gExamInfoAttr. Left to the
    // fixture's destructor, it would outlive all three.
    void TearDown() override {
        form.reset();
        World::TearDown();
    }
    // Prepare gets the fixture's chosen list, which a later load fills. A second call replaces the
    // window, and the old one is destroyed only after the new one has been constructed. The
    // default height fixes how many rows make a page.
    frmArchive& Open(int nWidthPx = 900, int nHeightPx = 600) {
        form = std::make_unique<frmArchive>(nullptr, ports);
        form->resize(nWidthPx, nHeightPx);
        form->Prepare(chosen);
        form->show();
        return *form;
    }
    // Column 0 holds the exam ID, so this is the visible page from top to bottom, not the whole
    // archive.
    [[nodiscard]] QStringList Ids() const {
        QStringList out;
        for (int i = 0; i < form->lsvExam->topLevelItemCount(); ++i)
            out << form->lsvExam->topLevelItem(i)->text(0);
        return out;
    }
    [[nodiscard]] QStringList SelectedIds() const {
        QStringList out;
        for (int i = 0; i < form->lsvExam->topLevelItemCount(); ++i)
            if (form->lsvExam->topLevelItem(i)->isSelected()) out << form->lsvExam->topLevelItem(i)->text(0);
        return out;
    }
    // Sets selection and current row separately, as delete works on the current row and load and
    // copy on the selected ones. Each row must exist on the page, since topLevelItem gives null
    // past the end.
    void Select(std::initializer_list<int> rows, int current) const {
        form->lsvExam->clearSelection();
        for (int r : rows) form->lsvExam->topLevelItem(r)->setSelected(true);
        // NoUpdate moves the current row without touching the selection just made; the default
        // would change it.
        form->lsvExam->setCurrentItem(form->lsvExam->topLevelItem(current), 0, QItemSelectionModel::NoUpdate);
    }
    // Chooses the query field by its item data and runs the query with the key.
    void Query(int nField, const QString& key) const {
        // A field that is not offered gives -1 from findData, which leaves the combo box without a
        // choice.
        form->cboField->setCurrentIndex(form->cboField->findData(nField));
        form->txtQueryKey->setText(key);
        form->DoQuery();
    }
    // Gives an empty string when nothing was shown, so a check that some text is absent also
    // passes with no prompt at all.
    [[nodiscard]] QString LastPrompt() const {
        return env.msgBox.shown.empty() ? QString() : env.msgBox.shown.back().sPrompt;
    }

    std::unique_ptr<frmArchive> form;
    QStringList chosen;
    // Starts from the real ports, so whatever SetUp does not replace behaves as in the program.
    frmArchive::Ports ports = frmArchive::RealPorts();
    std::optional<QString> copyTo;
};

TEST_F(ArchiveWindow, AnEmptyArchiveOffersNothing) {
    Open();
    EXPECT_EQ(form->lblExamMove->text(), "0/0");
    EXPECT_FALSE(form->picExamMove->isEnabled());
    EXPECT_FALSE(form->cmdQuery->isEnabled());
    EXPECT_FALSE(form->cmdBackup->isEnabled());
    EXPECT_FALSE(form->cmdLoad->isEnabled());
    EXPECT_FALSE(form->mnuExamCopyTo->isEnabled());
    EXPECT_FALSE(form->mnuExamDelete->isEnabled());
    EXPECT_FALSE(form->lsvExam_MouseDown(Qt::RightButton, QPoint(10, 10)));
    EXPECT_FALSE(form->mnuExamPopup->isVisible());
}

TEST_F(ArchiveWindow, PagesStepThroughTheRowsAndTheSizeFollowsTheWindow) {
    Fill(100);
    Open();
    const int P = form->nExamRecPerPage;
    // The page size comes from the window's height, so the test reads it instead of assuming it.
    // It must stay below 100, or there would be nothing to page through.
    ASSERT_GT(P, 5);
    ASSERT_LT(P, 100);
    // The last page, its last row selected.
    EXPECT_EQ(form->lsvExam->topLevelItemCount(), P);
    // The label counts from 1: with 20 rows a page the last page starts at pointer 80 and reads
    // 81/100.
    EXPECT_EQ(form->lblExamMove->text(), QStringLiteral("%1/100").arg(100 - P + 1));
    EXPECT_EQ(SelectedIds(), QStringList{"100"});
    EXPECT_TRUE(form->picExamMove->isVisible());
    EXPECT_FALSE(form->lblExamCount->isVisible());

    form->cmdExamMove_Click(0);
    EXPECT_EQ(form->lblExamMove->text(), QStringLiteral("1/100"));
    EXPECT_EQ(Ids().first(), "1");
    form->cmdExamMove_Click(2);
    // Same rounding as the paging table, half to even: 25 rows give 22.5 and a step of 22. The
    // pointer lands exactly there only while step plus page fits into the 100 rows; beyond that it
    // is capped.
    const int step = static_cast<int>(std::nearbyint(0.9 * P));
    EXPECT_EQ(form->nExamRecPtr, step);
    EXPECT_EQ(Ids().first(), QString::number(step + 1));
    form->cmdExamMove_Click(1);
    EXPECT_EQ(form->nExamRecPtr, 0);
    form->cmdExamMove_Click(3);
    EXPECT_EQ(form->nExamRecPtr, 100 - P);
    EXPECT_EQ(Ids().last(), "100");
    EXPECT_TRUE(form->cmdExamMove[0]->isEnabled());

    // The user cannot resize the window; given a taller size, it reads more rows a page.
    EXPECT_EQ(form->minimumSize(), form->maximumSize());
    form->setFixedSize(900, 900);
    EXPECT_GT(form->nExamRecPerPage, P);
}

TEST_F(ArchiveWindow, QueryFieldsFollowTheExamSettingsAndTheRememberedField) {
    Fill(3);
    // The settings and the remembered field are put in place before Open, and the second half uses
    // a new window to see a changed remembered field.
    gExamInfoAttr->nID = 0;
    gExamInfoAttr->nInHospID = -1;
    gExamInfoAttr->nClinicID = 0;
    database->sQueryItem = "sClinicID";  // not offered: the first entry
    Open();
    QList<int> fields;
    for (int i = 0; i < form->cboField->count(); ++i) fields << form->cboField->itemData(i).toInt();
    EXPECT_EQ(fields, (QList<int>{1, 2, 4}));
    EXPECT_EQ(form->cboField->currentIndex(), 0);
    form.reset();
    database->sQueryItem = "tStart";
    Open();
    EXPECT_EQ(form->cboField->currentData().toInt(), 4);
}

TEST_F(ArchiveWindow, TextKeysAreCheckedBeforeTheQueryAndTheFieldIsRememberedAnyway) {
    Fill(30);
    Open();
    const int nPage = form->lsvExam->topLevelItemCount();
    // A value none of the queries below would store, so finding sName afterwards shows that even
    // the refused ones recorded their field.
    database->sQueryItem = "sBaseID";
    struct Case {
        QString key;
        QString prompt;
    };
    // Blanks alone count as no value, and 21 characters is one over the limit.
    const Case refused[] = {
        {"", "Please enter a value."},
        {"   ", "Please enter a value."},
        {QString(21, u'a'), "Maximum length in characters: 20"},
        {"Anna%", "Names may not contain these characters:"},
        {"a'b", "Names may not contain these characters:"},
    };
    for (const Case& c : refused) {
        env.msgBox.shown.clear();
        Query(1, c.key);
        ASSERT_FALSE(env.msgBox.shown.empty()) << c.key.toStdString();
        EXPECT_TRUE(LastPrompt().startsWith(c.prompt)) << LastPrompt().toStdString();
        EXPECT_EQ(form->lsvExam->topLevelItemCount(), nPage) << "the page stays";
        EXPECT_TRUE(form->picExamMove->isVisible());
    }
    EXPECT_EQ(database->sQueryItem, "sName");
    // 20 characters pass; blanks around the key go.
    env.msgBox.shown.clear();
    Query(1, "  " + testsupport::FillName(7) + "  ");
    EXPECT_EQ(form->txtQueryKey->text(), testsupport::FillName(7));
    EXPECT_EQ(Ids(), QStringList{"7"});
    EXPECT_TRUE(env.msgBox.shown.empty());
    EXPECT_FALSE(form->picExamMove->isVisible());
    EXPECT_TRUE(form->lblExamCount->isVisible());
    EXPECT_EQ(form->lblExamCount->text(), "1");
    // Twenty characters is still within the limit, so this key reaches the database and fails only
    // for lack of a match.
    Query(1, QString(20, u'z'));
    EXPECT_EQ(LastPrompt(), "Nothing was found.");
    EXPECT_EQ(env.msgBox.shown.back().nStyle, 64);
    EXPECT_FALSE(form->cmdLoad->isEnabled());
    // A paging button reads a page again.
    form->cmdExamMove_Click(3);
    EXPECT_TRUE(form->picExamMove->isVisible());
    EXPECT_FALSE(form->lblExamCount->isVisible());
}

TEST_F(ArchiveWindow, DateKeysLieFrom2000UpToToday) {
    Fill(30);
    Open();
    // Exam 2 started on 2023-01-01 10:00.
    struct Case {
        const char* key;
        bool ok;
    };
    // Today is 2024-06-02 on the fake clock, so that day passes and the next is refused.
    // 2023-02-30 has the right form but is no calendar date.
    const Case cases[] = {{"1999-12-31", false}, {"2000-01-01", true},  {"2024-06-02", true},
                          {"2024-06-03", false}, {"2023-02-30", false}, {"", false}};
    for (const Case& c : cases) {
        env.msgBox.shown.clear();
        Query(4, QString::fromLatin1(c.key));
        if (c.ok) {
            // An accepted date may still find no exams and say so; only the range message is ruled
            // out.
            EXPECT_FALSE(LastPrompt().startsWith("Allowed dates")) << c.key;
        } else {
            ASSERT_FALSE(env.msgBox.shown.empty()) << c.key;
            EXPECT_EQ(env.msgBox.shown.front().nStyle, 16);
            // For the empty key only the refusal and its style are checked, not the wording.
            if (*c.key != 0) {
                EXPECT_EQ(LastPrompt(), "Allowed dates: 2000-01-01 - 2024-06-02") << c.key;
            }
        }
    }
    Query(4, "2023-01-01");
    EXPECT_EQ(Ids().size(), 15);  // exams 1..15 start on the first day
    EXPECT_EQ(SelectedIds(), QStringList{Ids().first()});
    EXPECT_EQ(database->sQueryItem, "tStart");
}

TEST_F(ArchiveWindow, LoadHandsOverTheSelectedRowsTopToBottom) {
    Fill(20);
    Open();
    // Rows are selected out of order on purpose: 5, 2, 9 must come back as 2, 5, 9.
    Select({5, 2, 9}, 9);
    form->cmdLoad_Click();
    EXPECT_FALSE(form->isVisible());
    const QStringList ids = Ids();
    EXPECT_EQ(chosen, (QStringList{ids[2], ids[5], ids[9]}));
    // With rows but none selected the window still closes, handing over nothing.
    chosen.clear();
    Open();
    // Opening selects the last row, so the selection has to be cleared to reach this case.
    form->lsvExam->clearSelection();
    form->cmdLoad_Click();
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(chosen.isEmpty());
}

TEST_F(ArchiveWindow, DeleteRemovesTheCurrentRowAndExactlyItsFiles) {
    Fill(10);
    const QString stem = Archive() + "/" + testsupport::FillStem(9);
    for (const char* ext : {".trc", ".rpt1", ".mvs", ".nbp"}) Touch(stem + ext);
    // Not its files: another exam's stem that begins the same, a spare copy, a lock.
    for (const QString& other : {stem + "0.trc", stem + ".trc.bak", stem + ".lock"}) Touch(other);
    Open();
    ASSERT_EQ(Ids().size(), 10);
    // Exams 3 and 6 are selected as well but not current, so they must survive.
    Select({2, 8, 5}, 8);  // exam 9 is current
    env.msgBox.answer = 7;
    form->mnuExamDelete_Click();
    EXPECT_EQ(Ids().size(), 10) << "No keeps the exam";
    env.msgBox.answer = 6;
    form->mnuExamDelete_Click();
    EXPECT_EQ(Ids(), (QStringList{"1", "2", "3", "4", "5", "6", "7", "8", "10"}));
    for (const char* ext : {".trc", ".rpt1", ".mvs", ".nbp"}) EXPECT_FALSE(QFile::exists(stem + ext)) << ext;
    for (const QString& other : {stem + "0.trc", stem + ".trc.bak", stem + ".lock"})
        EXPECT_TRUE(QFile::exists(other)) << other.toStdString();
    clsExamInfo gone;
    EXPECT_FALSE(database->Exam_GetOne(9, gone));
    EXPECT_EQ(form->nExamRecCount, 9);
    EXPECT_EQ(form->lblExamMove->text(), "1/9");
    // The others stay selected and the row now in its place joins them.
    EXPECT_EQ(SelectedIds(), (QStringList{"3", "6", "10"}));
    // The last row: the new last row is selected.
    Select({8}, 8);
    form->mnuExamDelete_Click();
    EXPECT_EQ(SelectedIds(), QStringList{"8"});
}

TEST_F(ArchiveWindow, AnExamOpenInABedWindowIsNotDeleted) {
    Fill(3);
    cltDevice beds;
    // Declared after beds, so gDeviceList gets its old value back before beds is destroyed.
    const testsupport::ScopedGlobal setBeds(gDeviceList, &beds);
    clsDevice* rec = gDeviceList->Add("Rec2");
    // Here the number is that of the open exam: 2, the one in row 1.
    rec->nDeviceNo = 2;
    rec->nDataType = clsDevice::kArchive;
    Open();
    Select({1}, 1);
    // The answer is Yes, so only the open bed window can keep the exam.
    env.msgBox.answer = 6;
    form->mnuExamDelete_Click();
    EXPECT_EQ(LastPrompt(), "This exam is open in a bed window. Close that window first.");
    EXPECT_EQ(Ids().size(), 3);
    clsExamInfo kept;
    EXPECT_TRUE(database->Exam_GetOne(2, kept));
}

TEST_F(ArchiveWindow, DeletingTheOnlyRowLeavesNothingToLoad) {
    Fill(1);
    Open();
    env.msgBox.answer = 6;
    form->mnuExamDelete_Click();
    EXPECT_TRUE(Ids().isEmpty());
    EXPECT_FALSE(form->cmdLoad->isEnabled());
    EXPECT_FALSE(form->mnuExamDelete->isEnabled());
    EXPECT_FALSE(form->lsvExam_MouseDown(Qt::RightButton, QPoint(5, 5)));
}

TEST_F(ArchiveWindow, CopyToTakesEachSelectedExamsOwnFiles) {
    Fill(6);
    for (int i : {2, 4}) {
        const QString stem = Archive() + "/" + testsupport::FillStem(i);
        // The contents name the exam, so a mix-up between the two stems would show in the copy.
        Touch(stem + ".trc", "trace " + QByteArray::number(i));
        Touch(stem + ".rpt1");
        Touch(stem + ".trc.bak");
        Touch(stem + ".lock");
    }
    const QString dest = env.Root() + "/stick/Exams";
    copyTo = dest;
    Open();
    Select({1, 3, 5}, 3);  // exams 2 and 4 have files, 6 has none
    form->mnuExamCopyTo_Click();
    EXPECT_EQ(QDir(dest).entryList(QDir::Files, QDir::Name),
              (QStringList{"exam2.rpt1", "exam2.trc", "exam4.rpt1", "exam4.trc"}));
    QFile t(dest + "/exam4.trc");
    ASSERT_TRUE(t.open(QIODevice::ReadOnly));
    EXPECT_EQ(t.readAll(), "trace 4");
    // Exam 6 has no files, but as others were copied the user sees no message; it only goes to the
    // error log.
    EXPECT_TRUE(env.msgBox.shown.empty());
    EXPECT_TRUE(dbformstest::ErrorLog().contains(testsupport::FillStem(6) + ".* Copy to "));
    // Copying again asks before replacing; No keeps the file there.
    env.msgBox.answer = 7;
    // Different contents from the source, so an unwanted replacement would be noticed.
    Touch(dest + "/exam2.trc", "mine");
    Select({1}, 1);
    form->mnuExamCopyTo_Click();
    ASSERT_FALSE(env.msgBox.shown.empty());
    QFile mine(dest + "/exam2.trc");
    ASSERT_TRUE(mine.open(QIODevice::ReadOnly));
    EXPECT_EQ(mine.readAll(), "mine");
}

TEST_F(ArchiveWindow, CopyOfExamsWithoutFilesLeavesTheDestinationUntouchedAndSaysSo) {
    Fill(3);
    const QString dest = env.Root() + "/stick";
    copyTo = dest;
    Open();
    Select({0, 1, 2}, 0);
    form->mnuExamCopyTo_Click();
    EXPECT_FALSE(QFileInfo::exists(dest));
    // The user is told that nothing was copied.
    ASSERT_EQ(env.msgBox.shown.size(), 1U);
    EXPECT_EQ(env.msgBox.shown[0].sPrompt, LangStr(982));
    // Without this, a missing text would let the comparison above pass on two empty strings.
    ASSERT_FALSE(LangStr(982).isEmpty());
    // Cancel in the dialog copies nothing either, and asks nothing more.
    copyTo.reset();
    // The port reads copyTo at each click, so the reset works on the window already open.
    form->mnuExamCopyTo_Click();
    EXPECT_FALSE(QFileInfo::exists(dest));
    EXPECT_EQ(env.msgBox.shown.size(), 1U);
}

TEST_F(ArchiveWindow, RendersForTheEyeWithAFewHundredExams) {
    Fill(340);
    Open(1100, 700);
    Select({form->lsvExam->topLevelItemCount() - 3, form->lsvExam->topLevelItemCount() - 1},
           form->lsvExam->topLevelItemCount() - 1);
    // Only the saving is checked; the pictures are for looking at, in CALVORA_RENDER_DIR or else
    // the temporary folder.
    EXPECT_TRUE(form->grab().save(RenderDir() + "/frmArchive.png"));
    Query(1, testsupport::FillName(12).left(4));
    EXPECT_TRUE(form->grab().save(RenderDir() + "/frmArchive_query.png"));
    // Returns from the query result to the first page, so the right click falls on a list with
    // rows.
    form->cmdExamMove_Click(0);
    EXPECT_TRUE(form->lsvExam_MouseDown(Qt::RightButton, QPoint(40, 30)));
    EXPECT_TRUE(form->mnuExamPopup->grab().save(RenderDir() + "/frmArchive_menu.png"));
    form->mnuExamPopup->hide();
}

}  // namespace
