// The partogram window, its record editor and the move-bed dialog, offscreen: the editor's checks
// of each field, adding, changing and deleting records with the file following at once, a file that
// cannot be read or written, the move-bed dialog's target list and its move, and pictures of all
// three windows with a partogram of several hours.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>

#include "Viewer/bed/Globals.h"
#include "Viewer/bed/cltDevice.h"
#include "Viewer/framework/clsAppAttr.h"
#include "Viewer/mainwindow/frmMoveBed.h"
#include "Viewer/mainwindow/frmPTGEdit.h"
#include "Viewer/mainwindow/frmPartogram.h"
#include "common/vb/Format.h"
#include "tests/Viewer/mainwindow/ViewWorld.h"
#include "tests/support/QStringPrint.h"
#include "tests/support/ScopedGlobal.h"

namespace {

// Drives the forms through their own handlers and checks the results in the widgets, in the
// message boxes recorded by env.msgBox and in the .ptg file on disk. PartogramWorld supplies one
// live bed and the path of its file; a test that needs records writes that file first and then
// calls Open, because the window reads it while opening. Where the window would call the record
// editor or the printer, a test passes in a function that notes what it was given. MoveBedDialog
// adds a device list behind gDeviceList, from which the dialog takes its targets.
constexpr int kYes = 6;

class PartogramWorld : public viewtest::ViewWorld {
protected:
    void SetUp() override {
        ViewWorld::SetUp();
        ASSERT_TRUE(QDir().mkpath(env.DataDir()));
        // Dates typed and shown the ISO way, whatever the machine's settings.
        gAppAttr->sDateFormat_hhmm = QStringLiteral("yyyy-mm-dd hh:mm");
        bed = Bed(clsDevice::kLive, 3, QStringLiteral("dev3"));
        // The window reads and writes this path by itself, so a test that prepares or checks the
        // file has to use the same name: the bed's file name plus .ptg.
        ptgFile = bed->sFileName + QStringLiteral(".ptg");
    }
    void TearDown() override {
        // The forms go before the base class tears down. Left to the fixture's destructor they
        // would outlive that step, and the window was opened on *bed.
        win.reset();
        edit.reset();
        ViewWorld::TearDown();
    }
    [[nodiscard]] QString TimeText(vb::Date t) const { return vb::FormatDate(t, gAppAttr->sDateFormat_hhmm); }
    // Copies the prompts without clearing them, so they add up over a whole test. A count
    // therefore covers everything since the start, and back() picks out the latest.
    [[nodiscard]] std::vector<QString> Shown() const {
        std::vector<QString> out;
        for (const auto& s : env.msgBox.shown) out.push_back(s.sPrompt);
        return out;
    }
    // A labour of several hours: dilatation from 2 to 9 cm, the head descending.
    void Labour(cltPTG& list) const {
        // One row of the table below. The time is given as minutes after tLabour, so the records
        // keep their spacing if the start is moved.
        struct R {
            int nMinutes;
            float fDil, fSta;
            const char* sBP;
            int nFHR;
            const char* sCon;
            const char* sRem;
        };
        const R rows[] = {{0, 2.0F, -3.0F, "120/80", 138, "2/10 min", "admitted"},
                          {90, 3.0F, -2.5F, "125/80", 142, "3/10 min", "membranes intact"},
                          {210, 4.5F, -2.0F, "130/85", 145, "3/10 min", ""},
                          {330, 5.5F, -1.0F, "130/85", 150, "4/10 min", "ARM, clear liquor"},
                          {450, 7.0F, 0.0F, "135/85", 140, "4/10 min", "epidural"},
                          {540, 8.5F, 1.0F, "130/80", 135, "5/10 min", ""},
                          {600, 9.0F, 2.0F, "128/80", 132, "5/10 min", "pushing"}};
        for (const R& r : rows) {
            clsPTG* p = list.Add();
            // The LL suffix makes the product a 64-bit number of seconds. The last row, 600
            // minutes after 23:00, falls at 09:00 the next morning, so the list crosses midnight
            // but stays within one day.
            p->tTime = vb::AddSeconds(tLabour, r.nMinutes * 60LL);
            p->fDilatation = r.fDil;
            p->fStation = r.fSta;
            p->sBP = QString::fromLatin1(r.sBP);
            p->nFHR = r.nFHR;
            p->sContraction = QString::fromLatin1(r.sCon);
            p->sRemarks = QString::fromLatin1(r.sRem);
            p->sDoctor = QStringLiteral("Dr. Hale");
        }
    }
    // The window with the test's record editor (none: nothing is edited).
    frmPartogram& Open(bool bWritable = true, frmPartogram::Ports ports = {}) {
        // A second call replaces the window, and the reference returned by the first call is then
        // dead; go through win afterwards.
        win = std::make_unique<frmPartogram>(nullptr, std::move(ports));
        win->Form_ShowEx(*bed, QStringLiteral("Bed 3"), bWritable, false);
        return *win;
    }
    [[nodiscard]] int Rows() const { return win->lsvPartogram->topLevelItemCount(); }
    // Counts from 1, as cltPTG::Item does. With no current row indexOfTopLevelItem gives -1, so
    // the result is 0.
    [[nodiscard]] int Current() const {
        return win->lsvPartogram->indexOfTopLevelItem(win->lsvPartogram->currentItem()) + 1;
    }

    testsupport::ScopedLang shipped{testsupport::ScopedLang::Shipped{}};
    const vb::Date tLabour = vb::MakeDate(2026, 3, 13, 23, 0, 0);
    // Not owned here: the fixture gets it from Bed() and does not delete it.
    clsDevice* bed = nullptr;
    QString ptgFile;
    std::unique_ptr<frmPartogram> win;
    std::unique_ptr<frmPTGEdit> edit;
};

// --- the record editor ---

struct FieldCase {
    // Becomes the last part of the test's name, so it must be unique and hold only letters, digits
    // and underscores.
    const char* name;
    int nField;
    const char* sTyped;
    bool bOK;
    const char* sShown;  // the text afterwards when accepted
    // How many message boxes the check may show. It is 2 where one text breaks two rules.
    int nMessages;
};

// Adds the parameter to the ordinary fixture. GoogleTest builds a new fixture for each case, so
// messages from one case do not count in the next.
class PTGEditField : public PartogramWorld, public ::testing::WithParamInterface<FieldCase> {};

TEST_P(PTGEditField, ChecksTheFieldOnLeaving) {
    const FieldCase& c = GetParam();
    clsPTG rec;
    rec.tTime = vb::MakeDate(2026, 3, 14, 8, 0, 0);
    edit = std::make_unique<frmPTGEdit>();
    // The record's time lies in the middle of the allowed range, 07:00 to 09:00, so the time cases
    // can reach past both ends.
    edit->Form_ShowEx(rec, vb::MakeDate(2026, 3, 14, 7, 0, 0), vb::MakeDate(2026, 3, 14, 9, 0, 0), false);
    edit->SetText(c.nField, QString::fromUtf8(c.sTyped));
    // Calls the check directly instead of moving the focus. The check also rewrites an accepted
    // text in its final form, which is why the text is compared only after it.
    EXPECT_EQ(edit->Field_Validate(c.nField), c.bOK);
    if (c.bOK) {
        EXPECT_EQ(edit->Text(c.nField), QString::fromUtf8(c.sShown));
    }
    EXPECT_EQ(static_cast<int>(env.msgBox.shown.size()), c.nMessages);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PTGEditField,
    ::testing::Values(
        FieldCase{"DilatationRoundedToOneDecimal", frmPTGEdit::kDilatation, "10.04", true, "10.0", 0},
        FieldCase{"DilatationRoundedPastTheTop", frmPTGEdit::kDilatation, "10.06", false, "", 1},
        FieldCase{"DilatationEmpty", frmPTGEdit::kDilatation, "  ", false, "", 1},
        FieldCase{"StationAtTheBottom", frmPTGEdit::kStation, "-5.0", true, "-5.0", 0},
        FieldCase{"StationBelowTheBottom", frmPTGEdit::kStation, "-5.1", false, "", 1},
        FieldCase{"HeartRateCutToWhole", frmPTGEdit::kFHR, "140.9", true, "140", 0},
        FieldCase{"HeartRateZero", frmPTGEdit::kFHR, "0", true, "0", 0},
        FieldCase{"HeartRateAboveTheTop", frmPTGEdit::kFHR, "241", false, "", 1},
        FieldCase{"BloodPressureOfTen", frmPTGEdit::kBP, "120/80 sit", true, "120/80 sit", 0},
        FieldCase{"BloodPressureOfEleven", frmPTGEdit::kBP, "120/80 lyin", false, "", 1},
        FieldCase{"DoctorWithSlash", frmPTGEdit::kDoctor, "Dr.A/Hale", false, "", 1},
        FieldCase{"DoctorTooLongWithSlash", frmPTGEdit::kDoctor, "Dr.An/Hale1", false, "", 2},
        FieldCase{"DoctorOfTen", frmPTGEdit::kDoctor, "Dr. Hale 1", true, "Dr. Hale 1", 0},
        FieldCase{"TimeAtTheEarliest", frmPTGEdit::kTime, "2026-03-14 07:00", true, "2026-03-14 07:00", 0},
        FieldCase{"TimeAtTheLatest", frmPTGEdit::kTime, "2026-03-14 09:00", true, "2026-03-14 09:00", 0},
        FieldCase{"TimeAMinuteEarly", frmPTGEdit::kTime, "2026-03-14 06:59", false, "", 1},
        FieldCase{"TimeAMinuteLate", frmPTGEdit::kTime, "2026-03-14 09:01", false, "", 1},
        FieldCase{"TimeSecondsDropped", frmPTGEdit::kTime, "2026-03-14 08:10:30", true, "2026-03-14 08:10",
                  0}),
    [](const auto& p) { return std::string(p.param.name); });

// OK is all or nothing: one bad field leaves the caller's record as it was, including the fields
// that were valid.
TEST_F(PartogramWorld, EditorWritesTheRecordOnlyWhenEveryFieldIsValid) {
    clsPTG rec;
    rec.tTime = vb::MakeDate(2026, 3, 14, 8, 0, 0);
    edit = std::make_unique<frmPTGEdit>();
    edit->Form_ShowEx(rec, vb::MakeDate(2026, 3, 14, 7, 0, 0), vb::MakeDate(2026, 3, 14, 9, 0, 0), false);
    // A new record shows only its time; the rest is empty.
    EXPECT_EQ(edit->Text(frmPTGEdit::kTime), "2026-03-14 08:00");
    EXPECT_EQ(edit->Text(frmPTGEdit::kDilatation), "");
    EXPECT_EQ(edit->Text(frmPTGEdit::kFHR), "");
    // Indexed by the editor's field constants, so the order must follow them. The loop runs to
    // kFields, so a new field needs a text here too.
    const char* texts[] = {"2026-03-14 08:30", "4.5",     "-1.5", "120/80", "142", "3/10",
                           "clear liquor",     "Dr. Hale"};
    for (int i = 0; i < frmPTGEdit::kFields; ++i) {
        if (i == frmPTGEdit::kBP) continue;
        edit->SetText(i, QString::fromLatin1(texts[i]));
    }
    edit->cmdOK_Click();
    // The empty blood pressure stops OK: nothing written.
    EXPECT_FALSE(edit->bOK);
    // -99 is what a new clsPTG holds for a dilatation not yet entered, which the editor shows as
    // empty. Finding it here proves that the valid "4.5" was not written ahead of the failed
    // check.
    EXPECT_EQ(rec.fDilatation, -99.0F);
    // Only the missing field is filled in; the other texts must have survived the refused OK.
    edit->SetText(frmPTGEdit::kBP, QStringLiteral("120/80"));
    edit->cmdOK_Click();
    ASSERT_TRUE(edit->bOK);
    EXPECT_EQ(rec.tTime, vb::MakeDate(2026, 3, 14, 8, 30, 0));
    EXPECT_EQ(rec.fDilatation, 4.5F);
    EXPECT_EQ(rec.fStation, -1.5F);
    EXPECT_EQ(rec.sBP, "120/80");
    EXPECT_EQ(rec.nFHR, 142);
    EXPECT_EQ(rec.sContraction, "3/10");
    EXPECT_EQ(rec.sRemarks, "clear liquor");
    EXPECT_EQ(rec.sDoctor, "Dr. Hale");
    // The remark and the doctor are remembered for the next record.
    frmPTGEdit again;
    // This editor was never given a record through Form_ShowEx, so the remembered entries are
    // already there after construction.
    EXPECT_EQ(again.cboRemarks->itemText(0), "clear liquor");
    EXPECT_EQ(again.cboDoctor->itemText(0), "Dr. Hale");
}

// --- the window ---

TEST_F(PartogramWorld, WithoutFileOnlyAddIsEnabled) {
    frmPartogram& w = Open();
    EXPECT_EQ(w.windowTitle(), LangStr(75) + " ( Bed 3 )");
    EXPECT_EQ(Rows(), 0);
    // A missing file is the normal start of a partogram, not an error, so the window stays
    // writable. The other buttons need a record to work on.
    EXPECT_TRUE(w.cmdAdd->isEnabled());
    EXPECT_FALSE(w.cmdEdit->isEnabled());
    EXPECT_FALSE(w.cmdDel->isEnabled());
    EXPECT_FALSE(w.cmdPrint->isEnabled());
}

TEST_F(PartogramWorld, AddChangeAndDeleteFollowTheFileAtOnce) {
    std::vector<std::pair<vb::Date, vb::Date>> bounds;
    // Captured by reference: changing it between clicks changes what the same editor function
    // enters next.
    float fDil = 2.0F;
    // Stands for the editor closed with OK. It leaves rec.tTime alone, so each new record keeps
    // the time the window proposed, which is the current time.
    frmPartogram& w = Open(true, {.editRecord = [&](clsPTG& rec, vb::Date tMin, vb::Date tMax, QWidget*) {
                               bounds.emplace_back(tMin, tMax);
                               rec.fDilatation = fDil;
                               rec.fStation = -2.0F;
                               return true;
                           }});
    const vb::Date tNow = mdlFunLib::Now();  // 2026-03-14 09:00:00 on the fake clock
    w.cmdAdd_Click();
    ASSERT_EQ(Rows(), 1);
    // With no records yet, the earliest time is the fixed date 2000-01-01 and the latest is now.
    EXPECT_EQ(bounds.back(), std::make_pair(vb::MakeDate(2000, 1, 1), tNow));
    clock.AdvanceMs(90 * 60 * 1000);
    fDil = 3.5F;
    w.cmdAdd_Click();
    ASSERT_EQ(Rows(), 2);
    EXPECT_EQ(Current(), 2);
    EXPECT_EQ(w.lsvPartogram->topLevelItem(1)->text(1), "3.5");
    // The list drops the empty decimal, while the editor keeps it: -2.0 shows here as "-2".
    EXPECT_EQ(w.lsvPartogram->topLevelItem(1)->text(2), "-2");
    EXPECT_TRUE(w.cmdEdit->isEnabled());
    EXPECT_TRUE(w.cmdPrint->isEnabled());
    {
        // A separate list reads the file back, so this checks what is on disk and not what the
        // window holds in memory. No save was asked for; each Add had already written.
        cltPTG onDisk;
        onDisk.sFileName = ptgFile;
        ASSERT_TRUE(onDisk.LoadFile());
        EXPECT_EQ(onDisk.Count(), 2);
        EXPECT_EQ(onDisk.Item(2)->tTime, vb::AddSeconds(tNow, 90 * 60));
    }
    // Changing the first of two: from one day before the last to a minute before the second.
    w.lsvPartogram->setCurrentItem(w.lsvPartogram->topLevelItem(0));
    fDil = 2.5F;
    w.cmdEdit_Click();
    // The last record is at 10:30 on 14 March, so the range runs from 10:30 on 13 March to 10:29
    // on 14 March. The lower end keeps the whole partogram within one day, the upper end keeps the
    // records in order.
    EXPECT_EQ(bounds.back(),
              std::make_pair(vb::AddSeconds(tNow, 90 * 60 - 86400), vb::AddSeconds(tNow, 89 * 60)));
    EXPECT_EQ(w.lsvPartogram->topLevelItem(0)->text(1), "2.5");
    // Deleting the last row selects the new last row; deleting the only one removes the file.
    env.msgBox.answer = kYes;
    w.lsvPartogram->setCurrentItem(w.lsvPartogram->topLevelItem(1));
    // Deleting asks first with text 273; the answer kYes lets it go on.
    w.cmdDel_Click();
    EXPECT_EQ(Rows(), 1);
    EXPECT_EQ(Current(), 1);
    EXPECT_TRUE(QFileInfo::exists(ptgFile));
    // No row is chosen again: the first deletion already made the remaining row current.
    w.cmdDel_Click();
    EXPECT_EQ(Rows(), 0);
    EXPECT_FALSE(QFileInfo::exists(ptgFile));
    EXPECT_FALSE(w.cmdEdit->isEnabled());
    EXPECT_FALSE(w.cmdDel->isEnabled());
    EXPECT_FALSE(w.cmdPrint->isEnabled());
    // These are all the messages of the test, so adding, changing and removing the emptied file
    // were silent.
    EXPECT_EQ(Shown(), (std::vector<QString>{LangStr(273), LangStr(273)}));
}

TEST_F(PartogramWorld, DeletingAMiddleRowSelectsTheRowThatTookItsPlace) {
    cltPTG list;
    list.sFileName = ptgFile;
    Labour(list);
    ASSERT_TRUE(list.SaveFile());
    frmPartogram& w = Open();
    // Opening a file with records selects the last one.
    EXPECT_EQ(Current(), 7);
    env.msgBox.answer = kYes;
    w.lsvPartogram->setCurrentItem(w.lsvPartogram->topLevelItem(2));
    w.cmdDel_Click();
    EXPECT_EQ(Rows(), 6);
    EXPECT_EQ(Current(), 3);
    // topLevelItem(2) counts from 0 and was the third record, 4.5 cm. The record of 330 minutes
    // with 5.5 cm has moved up into its place.
    EXPECT_EQ(w.List().Item(3)->fDilatation, 5.5F);
}

TEST_F(PartogramWorld, AddIsRefusedWhenFullOrWithoutRoomInTheDay) {
    cltPTG list;
    list.sFileName = ptgFile;
    for (int i = 0; i < conMaxPartogramCount; ++i) list.Add()->tTime = vb::AddSeconds(tLabour, i * 60LL);
    ASSERT_TRUE(list.SaveFile());
    int opened = 0;
    // Counts its calls and answers as OK would. The count must stay 0, because the refusal has to
    // come before the editor opens.
    const frmPartogram::Ports counting{
        .editRecord = [&](clsPTG&, vb::Date, vb::Date, QWidget*) { return ++opened, true; }};
    frmPartogram& w = Open(true, counting);
    w.cmdAdd_Click();
    EXPECT_EQ(opened, 0);
    EXPECT_EQ(Shown(), std::vector<QString>{LangStr(143)});
    // Two records a day apart leave no time for a third.
    list.Clear();
    list.Add()->tTime = tLabour;
    list.Add()->tTime = vb::AddSeconds(tLabour, 86400);
    ASSERT_TRUE(list.SaveFile());
    // Loads the rewritten file into a new window. The reference w belonged to the old one, hence
    // win in the next line.
    Open(true, counting);
    win->cmdAdd_Click();
    EXPECT_EQ(opened, 0);
    EXPECT_EQ(Shown().back(), LangStr(144));
    EXPECT_EQ(Rows(), 2);
}

TEST_F(PartogramWorld, AnUnreadableFileOpensReadOnlyAndStaysAsItWas) {
    const QByteArray damaged(700, 'z');
    {
        QFile f(ptgFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The block closes the file, so all the bytes are on disk before the window reads them.
        f.write(damaged);
    }
    frmPartogram& w = Open();
    // The window was asked to open writable and turned that down itself. Otherwise the next save
    // would replace a file whose contents it could not read.
    EXPECT_FALSE(w.Writable());
    EXPECT_FALSE(w.cmdAdd->isEnabled());
    ASSERT_EQ(Shown().size(), 1U);
    // Only the start is compared, as the message may go on after text 498.
    EXPECT_TRUE(Shown().front().startsWith(LangStr(498)));
    // Called directly, since a disabled button stops only the user's click and not the handler.
    w.cmdAdd_Click();
    QFile f(ptgFile);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), damaged);
}

TEST_F(PartogramWorld, AWriteFailureIsToldAndTheChangeStaysShown) {
    ASSERT_TRUE(QDir().mkpath(ptgFile));  // a folder where the file should be: no write succeeds
    frmPartogram& w = Open(true, {.editRecord = [](clsPTG& rec, vb::Date, vb::Date, QWidget*) {
                               rec.fDilatation = 3.0F;
                               return true;
                           }});
    w.cmdAdd_Click();
    // The record stays in the window although it never reached the disk, so the user does not lose
    // what was entered.
    EXPECT_EQ(Rows(), 1);
    // One message in all: opening on the folder said nothing, only the failed write did.
    ASSERT_EQ(Shown().size(), 1U);
    EXPECT_EQ(Shown().front(), LangStr(499) + "\r\n" + ptgFile);
}

TEST_F(PartogramWorld, PrintHandsTheRecordsToThePrintOpener) {
    cltPTG list;
    list.sFileName = ptgFile;
    Labour(list);
    ASSERT_TRUE(list.SaveFile());
    frmPartogram& w = Open();
    viewcmd::PrintJob got;
    QString sCaption;
    {
        // The print opener is replaced for this block only, so the click has to come inside it.
        const testsupport::ScopedGlobal printer(
            viewcmd::ViewOpeners().print, [&](clsDevice&, const viewcmd::PrintJob& job, const QString& s) {
                got = job;
                sCaption = s;
            });
        w.cmdPrint_Click();
    }
    EXPECT_EQ(got.sKind, "Partogram");
    // Read after the click has returned, so the list must outlive the call; the window is still
    // open here.
    ASSERT_NE(got.PTGList, nullptr);
    EXPECT_EQ(got.PTGList->Count(), 7);
    EXPECT_EQ(sCaption, "Bed 3");
}

TEST_F(PartogramWorld, PicturesOfTheWindowAndTheEditor) {
    cltPTG list;
    list.sFileName = ptgFile;
    Labour(list);
    ASSERT_TRUE(list.SaveFile());
    frmPartogram& w = Open();
    w.resize(1000, 700);
    // Lets the layout follow the new size before the picture is taken.
    QCoreApplication::processEvents();
    EXPECT_TRUE(w.grab().save(QStringLiteral("frmPartogram.png")));
    // A copy, so the editor works on its own record and not on the window's list.
    clsPTG rec = *w.List().Item(4);
    edit = std::make_unique<frmPTGEdit>();
    // Record 4 is at 04:30 and its neighbours at 02:30 and 06:30; the range stops one minute short
    // of each.
    edit->Form_ShowEx(rec, vb::MakeDate(2026, 3, 14, 2, 31, 0), vb::MakeDate(2026, 3, 14, 6, 29, 0), false);
    edit->txtDilatation->setFocus();
    QCoreApplication::processEvents();
    EXPECT_TRUE(edit->grab().save(QStringLiteral("frmPTGEdit.png")));
}

// --- the move-bed dialog ---

class MoveBedDialog : public PartogramWorld {
protected:
    void SetUp() override {
        PartogramWorld::SetUp();
        devices = std::make_unique<cltDevice>();
        gDeviceList = devices.get();
        for (int no : {1, 3, 7}) {
            clsDevice* d = devices->Add(QStringLiteral("Dev%1").arg(no));
            d->Init(no, 0, clsDevice::kLive, true, env.DataDir() + QStringLiteral("/dev%1").arg(no),
                    QString());
        }
        // A trace file's bed, there to show that the dialog leaves it out.
        clsDevice* file = devices->Add(QStringLiteral("Fil1"));
        file->Init(9, 0, clsDevice::kFile, true, env.DataDir() + QStringLiteral("/file9"), QString());
    }
    void TearDown() override {
        // The dialog goes first, then the global pointer is cleared before the list it points to
        // is destroyed, so it never points at a dead list.
        dlg.reset();
        gDeviceList = nullptr;
        devices.reset();
        PartogramWorld::TearDown();
    }
    std::unique_ptr<cltDevice> devices;
    std::unique_ptr<frmMoveBed> dlg;
};

TEST_F(MoveBedDialog, OffersTheOtherLiveBedsAndMovesToTheChosenOne) {
    clsDevice* source = devices->Item("Dev3");
    charttest::AddDots(source->CTG, 120);
    (void)source->EventList.AddData(clsEventList::kMarkRecordStart, vb::MakeDate(2026, 3, 14, 8, 0, 0), 0,
                                    QStringLiteral("start"));
    dlg = std::make_unique<frmMoveBed>();
    dlg->ShowEx(3, QStringLiteral("Bed 3"), false);
    EXPECT_EQ(dlg->windowTitle(), LangStr(63) + " ( Bed 3 )");
    // The collection's own live bed 255 comes first; the trace file and the source are not offered.
    ASSERT_EQ(dlg->lstIn->count(), 3);
    EXPECT_EQ(dlg->lstIn->item(0)->text(), "255");
    EXPECT_EQ(dlg->lstIn->item(1)->text(), "1");
    EXPECT_EQ(dlg->lstIn->item(2)->text(), "7");
    EXPECT_EQ(dlg->lstIn->currentRow(), 0);
    EXPECT_TRUE(dlg->grab().save(QStringLiteral("frmMoveBed.png")));
    // A target locked elsewhere: the dialog stays, nothing moves.
    clsDevice* target = devices->Item("Dev7");
    // Row 2 is bed 7, the target that is locked next.
    dlg->lstIn->setCurrentRow(2);
    ASSERT_TRUE(target->LockDevice());
    dlg->cmdOK_Click();
    EXPECT_FALSE(dlg->bMoveBed);
    EXPECT_TRUE(dlg->isVisible());
    ASSERT_TRUE(target->UnlockDevice());
    // The choice survived the refused attempt, so OK works as soon as the lock is gone.
    dlg->cmdOK_Click();
    EXPECT_TRUE(dlg->bMoveBed);
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_EQ(target->CTG.Count(), 180);
    EXPECT_EQ(source->CTG.Count(), 0);
    // Whatever lock the move takes on the target must be released again, or the bed would stay
    // blocked.
    EXPECT_FALSE(target->IsLocked());
}

TEST_F(MoveBedDialog, WithoutAnotherLiveBedOKIsDisabled) {
    // Bed 255 has to go too, since it comes with the collection. What remains is the source bed 3
    // and the trace file, and neither is a target.
    for (const char* key : {"Dev1", "Dev7", "Dev255"}) ASSERT_TRUE(devices->Remove(QString::fromLatin1(key)));
    dlg = std::make_unique<frmMoveBed>();
    dlg->ShowEx(3, QStringLiteral("Bed 3"), false);
    EXPECT_EQ(dlg->lstIn->count(), 0);
    EXPECT_FALSE(dlg->cmdOK->isEnabled());
}

}  // namespace
