// Notes on the chart of a test bed, seen in the trace file the bed saves: adding (padded to 60
// characters, at the clicked dot, the moment it is added), editing, deleting, the refusals, the
// note limit, and a note that changed behind the dialog or the question.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QPushButton>
#include <QTimer>
#include <functional>

#include "Viewer/bed/forms/frmEventEdit.h"
#include "Viewer/recording/clsCTG.h"
#include "Viewer/recording/clsEventList.h"
#include "Viewer/recording/clsExamInfo.h"
#include "Viewer/recording/clsTrc.h"
#include "common/Globals.h"
#include "tests/Viewer/panes/PaneBed.h"
#include "tests/support/QStringPrint.h"

namespace {

struct Saved {
    int32_t nID;
    vb::Date tTime;
    int32_t nDot;
    QString sText;
};

class Notes : public panetest::PaneBed {
protected:
    void SetUp() override {
        PaneBed::SetUp();
        AddDots(700);
        Tick(1000);  // drawn: the pane shows dots 100 to 699
    }
    // The next dialog gets this text and OK (or Cancel); what it offered first is kept.
    void Answer(const QString& text, bool bOK = true, const std::function<void()>& meanwhile = {}) {
        QTimer::singleShot(0, [this, text, bOK, meanwhile] {
            frmEventEdit& d = frmEventEdit::Form();
            dialogShown = true;
            offered = d.cboInput->currentText();
            d.cboInput->setEditText(text);
            if (meanwhile) meanwhile();
            (bOK ? d.cmdOK : d.cmdCancel)->click();
        });
    }
    // A dialog that should not open is closed at once and recorded.
    void NoDialogExpected() {
        QTimer::singleShot(0, [this] {
            frmEventEdit& d = frmEventEdit::Form();
            if (d.isVisible()) {
                dialogShown = true;
                d.reject();
            }
        });
    }
    std::vector<Saved> SavedMarks() const {
        clsCTG ctg(100000);
        clsEventList events(2000);
        clsExamInfo exam;
        clsTrc trc;
        trc.SetCTG(ctg);
        trc.SetEventList(events);
        trc.SetExamInfo(exam);
        trc.SetFileName(stem + QStringLiteral(".trc"));
        std::vector<Saved> out;
        if (!trc.LoadFile(false)) return out;
        for (int32_t i = 0; i < events.Count(); ++i) {
            Saved s{};
            (void)events.GetData(i, s.nID, s.tTime, s.nDot, s.sText);
            out.push_back(s);
        }
        return out;
    }
    // A note added at column x of the chart.
    void AddAt(int x, const QString& text) {
        ASSERT_TRUE(pic.Event_AddEnabled(x, 100));
        Answer(text);
        pic.Event_Add();
    }
    // Redraws and points at the first drawn note.
    bool PointAtNote() {
        pic.Refresh();
        Tick(500);
        if (pic.DrawCTG.Marks().empty()) return false;
        const ChartMark m = pic.DrawCTG.Marks().front();
        return pic.Event_EditEnabled(m.nX, m.nY);
    }
    [[nodiscard]] bool Locked() const { return QFile::exists(stem + QStringLiteral(".lock")); }

    bool dialogShown = false;
    QString offered;
};

TEST_F(Notes, AddEditDeleteAreSavedInTheTraceFile) {
    const QString s30 = QStringLiteral("Position change to left side.");
    ASSERT_EQ(s30.size() + 1, 30);
    const QString text = s30 + QStringLiteral("!");
    AddAt(50, text);
    ASSERT_TRUE(dialogShown);
    EXPECT_EQ(host.adjusts, 1);
    EXPECT_FALSE(Locked());
    EXPECT_TRUE(pic.bDrawAllCTG);
    std::vector<Saved> saved = SavedMarks();
    ASSERT_EQ(saved.size(), 1U);
    EXPECT_EQ(saved[0].nID, 3);
    EXPECT_EQ(saved[0].nDot, 150);
    EXPECT_EQ(saved[0].tTime, mdlFunLib::Now());
    EXPECT_EQ(saved[0].sText, text + QString(30, u' '));  // blank-padded to 60

    // Editing starts from the stored text, trimmed; dot and time stay.
    ASSERT_TRUE(PointAtNote());
    const vb::Date tAdded = saved[0].tTime;
    clock.AdvanceMs(60000);
    Answer(QStringLiteral("Turned"));
    pic.Event_Edit(true);
    EXPECT_EQ(offered, text);
    saved = SavedMarks();
    ASSERT_EQ(saved.size(), 1U);
    EXPECT_EQ(saved[0].sText.trimmed(), "Turned");
    EXPECT_EQ(saved[0].sText.size(), 60);
    EXPECT_EQ(saved[0].nDot, 150);
    EXPECT_EQ(saved[0].tTime, tAdded);

    // Deleting asks; No keeps the note, Yes removes it from the file.
    ASSERT_TRUE(PointAtNote());
    env.msgBox.answer = 7;
    pic.Event_Del();
    EXPECT_EQ(SavedMarks().size(), 1U);
    EXPECT_EQ(env.msgBox.shown.back().sPrompt, "Delete this note?");
    EXPECT_EQ(env.msgBox.shown.back().nStyle, 36);
    env.msgBox.answer = 6;
    pic.Event_Del();
    EXPECT_TRUE(SavedMarks().empty());
    EXPECT_FALSE(Locked());
}

TEST_F(Notes, CancelledDialogChangesNothing) {
    ASSERT_TRUE(pic.Event_AddEnabled(50, 100));
    Answer(QStringLiteral("never"), false);
    pic.Event_Add();
    EXPECT_TRUE(dialogShown);
    EXPECT_EQ(bed->EventList.Count(), 0);
    EXPECT_FALSE(QFile::exists(stem + QStringLiteral(".trc")));
    EXPECT_FALSE(Locked());
    EXPECT_TRUE(pic.bDrawAllCTG);
}

enum class Refusal { UserWithoutRights, ReadOnlyBed, LockedByAnotherStation };

class NoteRefusals : public Notes, public ::testing::WithParamInterface<Refusal> {};

TEST_P(NoteRefusals, NoDialogAndNothingSaved) {
    ASSERT_TRUE(pic.Event_AddEnabled(50, 100));
    switch (GetParam()) {
        case Refusal::UserWithoutRights:
            users->SetClass(0);
            break;
        case Refusal::ReadOnlyBed:
            bed->bWritable = false;
            break;
        case Refusal::LockedByAnotherStation: {
            QFile f(stem + QStringLiteral(".lock"));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("OTHER-STATION\r\n");
            break;
        }
    }
    pic.bDrawAllCTG = false;
    NoDialogExpected();
    pic.Event_Add();
    QCoreApplication::processEvents();
    EXPECT_FALSE(dialogShown);
    EXPECT_EQ(bed->EventList.Count(), 0);
    EXPECT_FALSE(QFile::exists(stem + QStringLiteral(".trc")));
    EXPECT_FALSE(pic.bDrawAllCTG);
}

std::string RefusalName(const ::testing::TestParamInfo<Refusal>& info) {
    switch (info.param) {
        case Refusal::UserWithoutRights:
            return "UserWithoutRights";
        case Refusal::ReadOnlyBed:
            return "ReadOnlyBed";
        case Refusal::LockedByAnotherStation:
            return "LockedByAnotherStation";
    }
    return "Unknown";
}

INSTANTIATE_TEST_SUITE_P(Cases, NoteRefusals,
                         ::testing::Values(Refusal::UserWithoutRights, Refusal::ReadOnlyBed,
                                           Refusal::LockedByAnotherStation),
                         RefusalName);

TEST_F(Notes, NoNoteRightOfTheDataOrBesideAnother) {
    // Column 599 shows dot 699, the last one; with the data cut to 300 dots, column 350 (dot 450)
    // lies right of it.
    EXPECT_TRUE(pic.Event_AddEnabled(599, 100));
    bed->CTG.SetCount(300);
    EXPECT_FALSE(pic.Event_AddEnabled(350, 100));
    bed->CTG.SetCount(700);
    AddAt(50, QStringLiteral("first"));
    pic.Refresh();
    Tick(500);
    const ChartMark m = pic.DrawCTG.Marks().front();
    EXPECT_FALSE(pic.Event_AddEnabled(m.nX + 8, 100));
    EXPECT_TRUE(pic.Event_AddEnabled(m.nX + 9, 100));
}

TEST_F(Notes, The1024thNoteIsTakenThe1025thRefused) {
    const vb::Date t = mdlFunLib::Now();
    for (int i = 0; i < 1023; ++i) ASSERT_EQ(bed->EventList.AddData(2, t, 0, QString()), 1);
    AddAt(50, QStringLiteral("last one"));
    EXPECT_EQ(bed->EventList.Count(), 1024);
    dialogShown = false;
    ASSERT_TRUE(pic.Event_AddEnabled(60, 100));
    NoDialogExpected();
    pic.Event_Add();
    QCoreApplication::processEvents();
    EXPECT_FALSE(dialogShown);
    ASSERT_FALSE(env.msgBox.shown.empty());
    EXPECT_EQ(env.msgBox.shown.back().sPrompt, "No more notes can be added.");
    EXPECT_EQ(env.msgBox.shown.back().nStyle, 16);
    EXPECT_EQ(bed->EventList.Count(), 1024);
    EXPECT_FALSE(Locked());
    EXPECT_EQ(SavedMarks().size(), 1024U);
}

// Answers the question after the event list changed under it (another window's work).
class ChangingBox final : public platform::MsgBoxPort {
public:
    int MsgBoxEx(const QString&, int, const QString&) override {
        if (meanwhile) meanwhile();
        return 6;
    }
    std::function<void()> meanwhile;
};

TEST_F(Notes, ANoteThatChangedBehindTheQuestionOrDialogIsLeftAlone) {
    AddAt(50, QStringLiteral("keep me"));
    ASSERT_TRUE(PointAtNote());
    // While the question is open a mark is inserted before the note: the index now names that mark.
    ChangingBox box;
    box.meanwhile = [this] {
        (void)bed->EventList.InsertEvent(clsEventList::kMarkFetalMovement, mdlFunLib::Now(), 10, QString());
    };
    platform::SetMsgBoxPort(&box);
    pic.Event_Del();
    platform::SetMsgBoxPort(&env.msgBox);
    ASSERT_EQ(bed->EventList.Count(), 2);
    std::vector<Saved> marks;
    for (int i = 0; i < 2; ++i) {
        Saved s{};
        (void)bed->EventList.GetData(i, s.nID, s.tTime, s.nDot, s.sText);
        marks.push_back(s);
    }
    EXPECT_EQ(marks[0].nID, 2);
    EXPECT_EQ(marks[1].sText.trimmed(), "keep me");

    // The same while the edit dialog is open: the text is not written over the other mark.
    ASSERT_TRUE(PointAtNote());
    Answer(QStringLiteral("changed"), true, [this] {
        (void)bed->EventList.InsertEvent(clsEventList::kMarkFetalMovement, mdlFunLib::Now(), 5, QString());
    });
    pic.Event_Edit(true);
    int notes = 0;
    for (int i = 0; i < bed->EventList.Count(); ++i) {
        Saved s{};
        (void)bed->EventList.GetData(i, s.nID, s.tTime, s.nDot, s.sText);
        if (s.nID == 3) {
            ++notes;
            EXPECT_EQ(s.sText.trimmed(), "keep me");
        } else {
            EXPECT_TRUE(s.sText.trimmed().isEmpty());
        }
    }
    EXPECT_EQ(notes, 1);
    EXPECT_FALSE(Locked());
}

}  // namespace
