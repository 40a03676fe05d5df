// The patient data dialog on the real embedded database, offscreen: OK only after a change, the
// automatic ID with the question on closing, only changed boxes written, the gestation week checked
// before it is stored, the type-ahead copy of an earlier patient, and a picture.
#include <gtest/gtest.h>

#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "Viewer/database/clsDB.h"
#include "Viewer/framework/clsAppAttr.h"
#include "Viewer/framework/clsExamInfoAttr.h"
#include "Viewer/mainwindow/frmPatient.h"
#include "common/funlib/Tick.h"
#include "common/vb/Format.h"
#include "tests/Viewer/mainwindow/ViewWorld.h"
#include "tests/support/EndRequest.h"
#include "tests/support/QStringPrint.h"
#include "tests/support/ScopedLang.h"

namespace {

constexpr int kYes = 6, kNo = 7;

class PatientDialog : public viewtest::ViewWorld {
protected:
    void SetUp() override {
        ViewWorld::SetUp();
        for (const auto& [n, t] :
             std::initializer_list<std::pair<int, const char*>>{{62, "Patient Information"},
                                                                {140, "Close without saving?"},
                                                                {307, "Reason"},
                                                                {308, "EDC"},
                                                                {309, "Birthday"},
                                                                {310, "Patient ID"},
                                                                {311, "Name"},
                                                                {312, "Gestation"},
                                                                {313, "Days"},
                                                                {314, "Gravida"},
                                                                {315, "Para"},
                                                                {316, "Age"},
                                                                {317, "Clinic ID"},
                                                                {318, "Admission ID"},
                                                                {319, "Bed"},
                                                                {324, "Memo"},
                                                                {330, "G/P"}})
            gLangStr[static_cast<size_t>(n)] = QString::fromUtf8(t);
        gExamInfoAttr = new clsExamInfoAttr();
        database = std::make_unique<clsDB>();
        ASSERT_TRUE(database->bInitOK);
        gDB = database.get();
    }
    void TearDown() override {
        dlg.reset();
        gDB = nullptr;
        database.reset();
        delete gExamInfoAttr;
        gExamInfoAttr = nullptr;
        ViewWorld::TearDown();
    }
    frmPatient& Open(clsExamInfo& e, int32_t nDataType, int32_t nAutoCreateID = 0) {
        dlg = std::make_unique<frmPatient>();
        dlg->ShowEx(e, QStringLiteral("Bed 1"), true, nAutoCreateID, nDataType, false);
        return *dlg;
    }
    [[nodiscard]] QString DateText(vb::Date d) const { return vb::FormatDate(d, gAppAttr->sDateFormat); }
    // Types into a box and leaves it.
    bool Enter(const char* key, const QString& text) {
        dlg->Box(QString::fromLatin1(key))->setText(text);
        const int i = static_cast<int>(
            std::find(dlg->txts.begin(), dlg->txts.end(), dlg->Box(QString::fromLatin1(key))) -
            dlg->txts.begin());
        return dlg->txts_Validate(i);
    }
    [[nodiscard]] QString Text(const char* key) const { return dlg->Box(QString::fromLatin1(key))->text(); }

    std::unique_ptr<clsDB> database;
    std::unique_ptr<frmPatient> dlg;
};

TEST_F(PatientDialog, ClosingUnchangedLeavesTheRecordAlone) {
    clsExamInfo e;
    e.sName = QStringLiteral("Anna");
    e.nAge = 120;  // outside the row's range: an empty box
    frmPatient& d = Open(e, clsDevice::kLive);
    EXPECT_EQ(d.windowTitle(), "Patient Information ( Bed 1 )");
    EXPECT_EQ(Text("sName"), "Anna");
    EXPECT_EQ(Text("nAge"), "");
    EXPECT_FALSE(d.cmdOK->isEnabled());
    d.reject();
    EXPECT_TRUE(env.msgBox.shown.empty());
    EXPECT_FALSE(d.bUpdateFlag);
    EXPECT_EQ(e.nAge, 120);
}

// The automatic ID counts as a change: closing asks first, OK writes the ID and nothing else.
TEST_F(PatientDialog, AnAutomaticIdIsAChangeThatOkWrites) {
    clsExamInfo e;
    e.sName = QStringLiteral("Anna");
    e.nAge = 120;
    e.sMemo = QStringLiteral("hidden memo");  // a hidden row
    e.tBirthday = vb::MakeDate(1990, 6, 15, 10, 30, 0);
    frmPatient& d = Open(e, clsDevice::kLive, -1);
    const QString sID = Text("sID");
    EXPECT_EQ(sID.size(), 14) << sID.toStdString();
    EXPECT_TRUE(d.cmdOK->isEnabled());
    env.msgBox.answer = kNo;
    d.reject();
    ASSERT_EQ(env.msgBox.shown.size(), 1U);
    EXPECT_EQ(env.msgBox.shown[0].sPrompt, "Close without saving?");
    EXPECT_EQ(env.msgBox.shown[0].nStyle, 36);
    EXPECT_TRUE(d.isVisible());
    d.cmdOK_Click();
    EXPECT_TRUE(d.bUpdateFlag);
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(e.sID, sID);
    // What the boxes could not show or did not change is kept as stored.
    EXPECT_EQ(e.nAge, 120);
    EXPECT_EQ(e.sMemo, "hidden memo");
    EXPECT_EQ(e.tBirthday, vb::MakeDate(1990, 6, 15, 10, 30, 0));
    EXPECT_EQ(e.sName, "Anna");
}

TEST_F(PatientDialog, CancelAfterAChangeAsksAndYesLeavesTheRecord) {
    clsExamInfo e;
    frmPatient& d = Open(e, clsDevice::kFile);
    ASSERT_TRUE(Enter("sName", QStringLiteral("  Berta ")));
    EXPECT_EQ(Text("sName"), "Berta");
    env.msgBox.answer = kYes;
    d.reject();
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(e.sName, "");
    EXPECT_FALSE(d.bUpdateFlag);
}

// At the system's end request typed text is dropped without a question: nobody is there to answer,
// and a question would hold the end.
TEST_F(PatientDialog, TheSystemsEndRequestClosesAChangedRecordWithoutAsking) {
    clsExamInfo e;
    frmPatient& d = Open(e, clsDevice::kFile);
    ASSERT_TRUE(Enter("sName", QStringLiteral("Berta")));
    const testsupport::ScopedEndRequest ending;
    d.reject();
    EXPECT_FALSE(d.isVisible());
    EXPECT_TRUE(env.msgBox.shown.empty());
    EXPECT_EQ(e.sName, "");
}

// The EDC derives the gestation; a derived week below the week row's range is not stored.
TEST_F(PatientDialog, DerivedGestationIsCheckedBeforeItIsStored) {
    clsExamInfo e;
    frmPatient& d = Open(e, clsDevice::kLive);
    const vb::Date today = vb::DatePart(mdlFunLib::Now());
    ASSERT_TRUE(Enter("tEDC", DateText(today + 278)));
    EXPECT_EQ(Text("nGesWeek"), "0");
    EXPECT_EQ(Text("nGesDay"), "2");
    d.cmdOK_Click();
    EXPECT_TRUE(d.isVisible());
    EXPECT_FALSE(d.bUpdateFlag);
    EXPECT_EQ(e.nGesWeek, -1);
    EXPECT_FALSE(env.msgBox.shown.empty());  // the week row's range
    ASSERT_TRUE(Enter("tEDC", DateText(today + 70)));
    EXPECT_EQ(Text("nGesWeek"), "30");
    ASSERT_TRUE(Enter("tBirthday", DateText(vb::DateSerial(1990, 6, 15))));
    EXPECT_FALSE(Text("nAge").isEmpty());
    d.cmdOK_Click();
    EXPECT_TRUE(d.bUpdateFlag);
    EXPECT_EQ(e.nGesWeek, 30);
    EXPECT_EQ(e.nGesDay, 0);
    EXPECT_EQ(e.tEDC, today + 70);
}

// A trace file's dialog is a plain editor: no derived values, no look-up.
TEST_F(PatientDialog, ATraceFileDerivesAndLooksUpNothing) {
    clsExamInfo old;
    old.sName = QStringLiteral("Anna Berg");
    old.tStart = mdlFunLib::Now() - 1;
    ASSERT_EQ(database->Exam_Add(old, true), 1);
    clsExamInfo e;
    (void)Open(e, clsDevice::kFile);
    ASSERT_TRUE(Enter("tEDC", DateText(vb::DatePart(mdlFunLib::Now()) + 70)));
    EXPECT_EQ(Text("nGesWeek"), "");
    dlg->Box(QStringLiteral("sName"))->setText(QStringLiteral("Ann"));
    EXPECT_EQ(dlg->cboQuery->count(), 0);
}

// Typing a name offers the earlier patient; choosing her takes her data and carries her gestation
// forward, and the boxes not taken keep what they hold.
TEST_F(PatientDialog, TypeAheadCopiesTheEarlierPatient) {
    gExamInfoAttr->nMemo = -1;
    clsExamInfo old;
    old.sName = QStringLiteral("Anna Berg");
    old.sID = QStringLiteral("P-7");
    old.tBirthday = vb::DateSerial(1990, 6, 15);
    old.nGesWeek = 30;
    old.nGesDay = 0;
    old.sMemo = QStringLiteral("old memo");
    old.tStart = mdlFunLib::Now() - 10;
    ASSERT_EQ(database->Exam_Add(old, true), 1);
    clsExamInfo e;
    e.sMemo = QStringLiteral("mine");
    e.sReason = QStringLiteral("why");
    frmPatient& d = Open(e, clsDevice::kLive);
    d.Box(QStringLiteral("sName"))->setText(QStringLiteral("An%"));  // the wildcard is a letter
    EXPECT_EQ(d.cboQuery->count(), 0);
    d.Box(QStringLiteral("sName"))->setText(QStringLiteral("Ann"));
    ASSERT_EQ(d.cboQuery->count(), 1);
    EXPECT_EQ(d.cboQuery->item(0)->text(), "Anna Berg");
    EXPECT_TRUE(d.cboQuery->isVisible());
    const QLineEdit* name = d.Box(QStringLiteral("sName"));
    EXPECT_EQ(d.cboQuery->geometry().top(), name->mapTo(&d, QPoint(0, name->height())).y());
    d.cboQuery_Click(0);
    EXPECT_FALSE(d.cboQuery->isVisible());
    EXPECT_EQ(Text("sName"), "Anna Berg");
    EXPECT_EQ(Text("sID"), "P-7");
    EXPECT_EQ(Text("tBirthday"), DateText(vb::DateSerial(1990, 6, 15)));
    EXPECT_EQ(Text("nGesWeek"), "31");
    EXPECT_EQ(Text("nGesDay"), "3");
    EXPECT_EQ(Text("sMemo"), "mine");
    d.cmdOK_Click();
    EXPECT_TRUE(d.bUpdateFlag);
    EXPECT_EQ(e.sName, "Anna Berg");
    EXPECT_EQ(e.sID, "P-7");
    EXPECT_EQ(e.nGesWeek, 31);
    EXPECT_EQ(e.nGesDay, 3);
    EXPECT_EQ(e.sMemo, "mine");
    EXPECT_EQ(e.sReason, "why");
}

// Read-only: every box disabled, OK stays off; Esc with the list open hides it and closes.
TEST_F(PatientDialog, ReadOnlyBoxesAndEscape) {
    clsExamInfo old;
    old.sName = QStringLiteral("Anna Berg");
    old.tStart = mdlFunLib::Now() - 1;
    ASSERT_EQ(database->Exam_Add(old, true), 1);
    clsExamInfo e;
    dlg = std::make_unique<frmPatient>();
    dlg->ShowEx(e, QStringLiteral("Bed 1"), false, 0, clsDevice::kLive, false);
    for (const QLineEdit* box : dlg->txts) EXPECT_FALSE(box->isEnabled());
    EXPECT_FALSE(dlg->cmdOK->isEnabled());
    dlg->reject();
    dlg = std::make_unique<frmPatient>();
    dlg->ShowEx(e, QStringLiteral("Bed 1"), true, 0, clsDevice::kLive, false);
    QLineEdit* name = dlg->Box(QStringLiteral("sName"));
    name->setText(QStringLiteral("Ann"));
    ASSERT_TRUE(dlg->cboQuery->isVisible());
    env.msgBox.answer = kYes;
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(name, &esc);
    EXPECT_FALSE(dlg->cboQuery->isVisible());
    EXPECT_FALSE(dlg->isVisible());
    ASSERT_EQ(env.msgBox.shown.size(), 1U);  // asked, since the name was typed
    EXPECT_EQ(e.sName, "");
}

// Every caption is shown whole in the shipped language ("Expected date of delivery" is the widest).
TEST_F(PatientDialog, EveryCaptionIsShownWhole) {
    const testsupport::ScopedLang shipped{testsupport::ScopedLang::Shipped{}};
    for (int32_t nMemo : {0, -1}) {
        gExamInfoAttr->nMemo = nMemo;
        clsExamInfo e;
        frmPatient& d = Open(e, clsDevice::kLive);
        int nShown = 0;
        for (const QLabel* lbl : d.lbls) {
            if (!lbl->isVisibleTo(&d) || lbl->text().isEmpty()) continue;
            ++nShown;
            EXPECT_LE(lbl->fontMetrics().horizontalAdvance(lbl->text()), lbl->contentsRect().width())
                << lbl->text().toStdString();
        }
        EXPECT_GE(nShown, 8);
        EXPECT_TRUE(std::any_of(d.lbls.begin(), d.lbls.end(), [](const QLabel* l) {
            return l->text() == QStringLiteral("Expected date of delivery");
        }));
        EXPECT_TRUE(d.grab().save(qEnvironmentVariable("CALVORA_RENDER_DIR", QDir::tempPath()) +
                                  QStringLiteral("/patient_shipped%1.png").arg(nMemo)));
    }
}

TEST_F(PatientDialog, RendersForTheEye) {
    gExamInfoAttr->nMemo = -1;
    clsExamInfo e;
    e.sName = QStringLiteral("Anna Berg");
    e.sID = QStringLiteral("P-7");
    e.tBirthday = vb::DateSerial(1990, 6, 15);
    e.nAge = 35;
    e.nFetationTimes = 2;
    e.nLaborTimes = 1;
    e.nGesWeek = 38;
    e.nGesDay = 4;
    frmPatient& d = Open(e, clsDevice::kLive);
    d.lblTips->setText(QStringLiteral("1 - 99"));
    EXPECT_TRUE(d.grab().save(QStringLiteral("patient.png")));
}

}  // namespace
